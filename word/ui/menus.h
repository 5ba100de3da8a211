// The canvas context menu: for a misspelt word under the pointer its
// spelling suggestions first, then the clipboard entries, then "Font…" and
// "Paragraph…". The canvas decides when the menu opens and where
// (`Canvas::menu_open`, `Canvas::menu_pos`); this draws it and runs what is
// chosen through the editor's door.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "word/engine/session.h"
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
};
// The entries of the menu for the caret where the right click put it.
std::vector<ContextEntry> context_menu_entries(const Editor& editor);

// Runs an entry: a suggestion replaces the misspelt word.
void run_context_entry(Editor& editor, const ContextEntry& entry);

// Draws the open menu and acts on it; a press outside or Escape closes it.
void draw_canvas_context_menu(Ui& ui, Editor& editor);

}  // namespace tavix::word::ui
