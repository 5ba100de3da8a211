// The ribbon's drop-down menus that act on the selected cells: number
// formats, borders, text orientation, merging, cell styles, conditional
// formats, filling and clearing, row and column sizes. Each item runs one command of the
// spreadsheet engine on the selection (Application::run_on_sheet), so each
// successful click is one undo step and a click without a selected cell
// only says so in the status line.
//
// The menus are tables; the drawing needs a current ImGui frame inside the
// open drop-down, the tables do not. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sheet/engine/json.h"
#include "src/grid/state.h"

namespace tavix {

class Application;

// One line of a menu.
struct CellMenuEntry {
  enum class Kind : uint8_t { Command, Separator, Heading };
  Kind kind = Kind::Command;
  std::string_view label;    // Italian, translated when shown unless `keep_label`
  std::string_view command;  // the engine command of a Command line
  std::string_view args;     // its argument object, as JSON text
  bool keep_label = false;   // shown as written in both languages
  std::string_view tooltip = {};

  static constexpr CellMenuEntry separator() { return {Kind::Separator, {}, {}, {}}; }
  static constexpr CellMenuEntry heading(std::string_view l) { return {Kind::Heading, l, {}, {}}; }
};

enum class CellMenu : uint8_t {
  Currency,           // "€"
  Borders,            // "▣ Bordi"
  TextOrientation,    // "⟲"
  Merge,              // "⊞ Unisci"
  CellStyles,         // "▦ Stili cella", before its theme-colour submenu
  ConditionalFormat,  // "▥ Formattazione condizionale"
  Fill,               // "⬇ Riempi"
  Clear,              // "⌫ Cancella"
  TableStyles,        // "▤ Tabella": formats the selection as a table
};

std::span<const CellMenuEntry> cell_menu_entries(CellMenu menu);

// The style name and the label of one button of the theme-colour rows:
// accent 1 to 6, shade 0 to 3 (20%, 40%, 60%, 100%).
std::string accent_style_name(int accent, int shade);
std::string accent_style_label(int accent, int shade, bool english);

// The selection's rows as "3:7" (1-based) and its columns as "B:D", the
// corners put in order first.
std::string selection_rows_text(const grid::GridSelection& selection);
std::string selection_columns_text(const grid::GridSelection& selection);

// Selects the cell or range `reference` names ("B5", "Listino!A2:F10",
// "'Prima nota'!C3"), on the block and page that show its sheet; without a
// sheet name, on the selected cell's sheet. A range is cut to the area the
// block shows. "Riferimento non valido: {text}" or "Foglio inesistente:
// {name}" otherwise, and the selection stays.
void go_to_reference(Application& app, std::string_view reference);

// Runs one Command line on the selection.
void run_cell_menu_entry(Application& app, const CellMenuEntry& entry);

// "Evidenzia celle" of the conditional formats: a rule with a value of the
// user's own ("maggiore di 100"), as the arguments of "home.conditionalFormat".
// A value typed as a number in the interface's language (Italian "1.234,5")
// is the number, anything else the text; `look` picks one of
// `cell_rule_looks`. None when a value the operator needs is empty.
enum class CellRuleOp : uint8_t { Greater, Less, Equal, Between };
struct CellRuleLook {
  std::string_view label;   // in Italian, translated when shown
  std::string_view preset;  // the engine's name of the look
};
std::span<const CellRuleLook> cell_rule_looks();
std::optional<JsonValue> cell_rule_args(CellRuleOp op, std::string_view a, std::string_view b, std::size_t look,
                                        bool italian);

// --- drawing, inside the open drop-down; a click runs the line and closes it

void draw_cell_menu(Application& app, CellMenu menu);
// One row of theme-colour styles: the four shades of `accent` (1 to 6); a
// click applies the style to the selection and closes the menu.
void draw_accent_style_row(int accent, Application& app);
// The six rows, accent 1 to 6.
void draw_accent_style_rows(Application& app);
// The go-to box: a field bound to `goto_text`, 150 wide, and "Vai"; the
// button, or Enter in the field, goes to the reference and closes the menu.
void draw_goto_box(Application& app);
// "🔍": Find, Replace, and the go-to box (a field and "Vai"; Enter in the
// field goes too).
void draw_find_menu(Application& app);
// "▤ Formato": row height and column width, fitting, hiding and showing
// rows and columns, renaming the sheet. Without a selected cell only a
// label says to select some.
void draw_cell_size_menu(Application& app);

// The menu's size fields start from the first selected row's height and
// column's width as the grid draws them (a row 17 pixels high reads 17,
// not the built-in 20); a hidden one gives the sheet's default.
void load_cell_size_inputs(Application& app);

// A small ribbon button that opens `menu` below itself; `label` and
// `tooltip` are Italian, the label is shown with "⏷" after it.
void cell_menu_button(Application& app, std::string_view label, std::string_view tooltip, CellMenu menu);

}  // namespace tavix
