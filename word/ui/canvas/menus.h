// The canvas context menu: for a misspelt word under the pointer its
// spelling suggestions first, then the clipboard entries, the synonyms of
// the word, "Font…" and "Paragraph…", the entries of a selected picture or
// object with its "Wrap Text" submenu, and inside a table the table
// entries with the "Insert", "Delete" and "AutoFit" submenus. The canvas
// decides when the menu opens and where (`Canvas::menu_open`,
// `Canvas::menu_pos`); this draws it and runs what is chosen through the
// editor's door. A submenu opens beside its row when the pointer rests on
// the row (or clicks it) and closes with the menu.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "word/engine/session.h"
#include "word/ui/canvas/canvas.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui {

// The word around the caret, when the proofing library finds it misspelt,
// with at most five suggestions.
struct MisspeltWord {
  tavix::word::Pos start, end;
  std::string word;
  std::vector<std::string> suggestions;
};
std::optional<MisspeltWord> misspelt_word_at_caret(const Session& session);

struct ContextEntry {
  std::string label;    // English, or a suggestion as it stands
  std::string command;  // empty: a heading that does nothing
  JsonValue args = JsonValue::object();
  bool translate = true;
  bool separator_before = false;
  ContextSubmenu submenu = ContextSubmenu::none;  // a row that opens this submenu
  bool enabled = true;  // false: shown greyed whatever the command allows
};
// The entries of the menu for the caret where the right click put it.
std::vector<ContextEntry> context_menu_entries(const Editor& editor);

// The synonyms of the word at the caret, for the menu about to open
// (`review.thesaurus`); none when the engine finds none.
void refresh_synonyms(Editor& editor);

// How a table selection is shaped, for the table entries of the menu.
enum class TableSelectionShape : std::uint8_t { one_cell, several_cells, whole_rows, whole_columns, whole_table };
TableSelectionShape table_selection_shape(const Session& session);

// Runs an entry: a suggestion replaces the misspelt word.
void run_context_entry(Editor& editor, const ContextEntry& entry);

// Draws the open menu and acts on it; a press outside or Escape closes it.
void draw_canvas_context_menu(Ui& ui, Editor& editor);
// Where a menu of `width` by `height` opens from `anchor` (a button, or a
// point for a menu at the pointer): below it and rightward, or above it
// and leftward where `window` ends, never past its top-left corner.
Rect place_menu_panel(const Rect& anchor, const Rect& window, float width, float height);

}  // namespace tavix::word::ui
