// The submenus of the canvas context menu: the table submenus "Insert",
// "Delete" and "AutoFit", "Synonyms" and "Wrap Text", and the menu rows
// they are made of. The context menu (menus.h) decides which submenus it
// offers and where their panels go; these draw a submenu's rows into an
// open panel at `Ui::cursor`, one under the other.
//
// Every row is rebuilt each frame the menu is open and keeps nothing. A
// chosen row runs its command through `Editor::run_command`, drops the
// answer (a failure shows in the status line as any failure does), hands
// the keyboard focus back to the canvas unless the command is one of the
// editor's own "ui." ones, and closes the whole menu.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "word/engine/session.h"
#include "word/ui/canvas/canvas.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui {

class Editor;

// The width of a submenu panel's rows, in pixels.
inline constexpr float kSubmenuRowWidth = 252;

// One row for an engine command: the translated label with the command's
// shortcut beside it, greyed while the command cannot run; a click runs
// `command` with `args` and closes the menu.
void menu_command_item(Ui& ui, Editor& editor, std::string_view label, std::string_view command, JsonValue args);

// The rows of the three table submenus.
void table_insert_entries(Ui& ui, Editor& editor);
void table_delete_entries(Ui& ui, Editor& editor);
void table_autofit_entries(Ui& ui, Editor& editor);

// One row per string of `synonyms` (other elements are skipped), always
// enabled, untranslated; choosing one replaces the word at the caret.
void synonym_entries(const JsonValue& synonyms, Editor& editor, Ui& ui);
// The word at the caret, without the white space `select.word` takes after
// it, replaced by `synonym`.
void replace_word_with_synonym(Editor& editor, std::string_view synonym);

// What the Wrap Text submenu ticks for the first selected object: its
// stored wrap kind (`WrapKind` as a number) and whether it moves with its
// paragraph or is fixed on the page. Nothing is ticked without an object;
// no anchor entry for an object in line with the text.
enum class ObjectAnchor : std::uint8_t { none, moves, fixed };
struct WrapTicks {
  std::optional<std::uint8_t> wrap;
  ObjectAnchor anchor = ObjectAnchor::none;
  friend bool operator==(const WrapTicks&, const WrapTicks&) = default;
};
WrapTicks wrap_ticks(const Session& session);

// One row with a tick column: the tick shows when `ticked`.
void ticked_menu_item(Ui& ui, Editor& editor, std::string_view label, bool ticked, std::string_view command,
                      JsonValue args);
// The seven wrap rows, a separator, "Move with Text" and "Fix Position on Page".
void wrap_text_menu(Ui& ui, Editor& editor);

// The rows of a submenu, and the height of the panel they need (4 pixels
// of margin above and below).
void context_submenu_entries(Ui& ui, Editor& editor, ContextSubmenu submenu);
float context_submenu_height(const Editor& editor, ContextSubmenu submenu);

}  // namespace tavix::word::ui
