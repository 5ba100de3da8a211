/*
 * Draws the drop-down menus for the selected cells and turns a click into an engine command name
 * with JSON arguments, sent through Application::run_on_sheet. Fixed items live in constant
 * tables: cell_menu_button opens the popup, draw_cell_menu walks the table that cell_menu_entries
 * returns, and run_cell_menu_entry parses the clicked line's arguments. Where the arguments depend
 * on typed text or on the selection, they are built in code instead. The drawing functions record
 * a click, finish their widgets, close the popup and then act, because the action may change the
 * state being drawn. Going to a reference, finding and renaming a sheet work on the application's
 * state without run_on_sheet.
 */
#include "src/pageview/cell_menus.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "sheet/core/conventions.h"
#include "sheet/core/ref.h"
#include "sheet/core/text.h"
#include "sheet/engine/params.h"
#include "src/app/app.h"
#include "src/app/find.h"
#include "src/shell/look.h"
#include "src/app/translate.h"
#include "src/ribbon/widgets.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/field_numbers.h"

namespace tavix {

namespace {

using E = CellMenuEntry;

// The first line sets a number format code, while those under the heading pass a symbol to a
// separate accounting command. The second euro line sets `keep_label`, so its text skips
// translation.
constexpr E kCurrency[] = {
    {E::Kind::Command, "€ Euro (valuta)", "home.numberFormat", R"({"code": "#,##0.00 €"})"},
    E::separator(),
    E::heading("Contabilità"),
    {E::Kind::Command, "€ Euro", "home.accounting", R"({"symbol": "€"})", true},
    {E::Kind::Command, "$ Dollaro", "home.accounting", R"({"symbol": "$"})"},
    {E::Kind::Command, "£ Sterlina", "home.accounting", R"({"symbol": "£"})"},
    {E::Kind::Command, "CHF Franco svizzero", "home.accounting", R"({"symbol": "CHF"})"},
};

// The preset words are identifiers sent to the engine, so they stay the same whatever language the
// labels are shown in.
constexpr E kBorders[] = {
    {E::Kind::Command, "Bordo inferiore", "home.borders", R"({"preset": "bottom"})"},
    {E::Kind::Command, "Bordo superiore", "home.borders", R"({"preset": "top"})"},
    {E::Kind::Command, "Bordo sinistro", "home.borders", R"({"preset": "left"})"},
    {E::Kind::Command, "Bordo destro", "home.borders", R"({"preset": "right"})"},
    {E::Kind::Command, "Tutti i bordi", "home.borders", R"({"preset": "all"})"},
    {E::Kind::Command, "Bordi esterni", "home.borders", R"({"preset": "outside"})"},
    {E::Kind::Command, "Bordo esterno spesso", "home.borders", R"({"preset": "thickOutside"})"},
    {E::Kind::Command, "Bordo inferiore doppio", "home.borders", R"({"preset": "doubleBottom"})"},
    {E::Kind::Command, "Bordo superiore e inferiore", "home.borders", R"({"preset": "topBottom"})"},
    {E::Kind::Command, "Nessun bordo", "home.borders", R"({"preset": "none"})"},
};

// Angles are in degrees, positive for counterclockwise: 45 tilts the text upward and -45 downward.
// The last line returns to horizontal by sending 0.
constexpr E kOrientation[] = {
    {E::Kind::Command, "Testo in senso antiorario (45°)", "home.orientation", R"({"angle": 45})"},
    {E::Kind::Command, "Testo in senso orario (−45°)", "home.orientation", R"({"angle": -45})"},
    {E::Kind::Command, "Ruota verso l'alto (90°)", "home.orientation", R"({"angle": 90})"},
    {E::Kind::Command, "Ruota verso il basso (−90°)", "home.orientation", R"({"angle": -90})"},
    {E::Kind::Command, "Orizzontale", "home.orientation", R"({"angle": 0})"},
};

// These commands take no options, yet the argument text must still be a JSON object:
// run_cell_menu_entry drops a line whose text does not parse.
constexpr E kMerge[] = {
    {E::Kind::Command, "Unisci e allinea al centro", "home.mergeCenter", "{}"},
    {E::Kind::Command, "Unisci in orizzontale", "home.mergeAcross", "{}"},
    {E::Kind::Command, "Unisci celle", "home.mergeCells", "{}"},
    {E::Kind::Command, "Separa celle", "home.unmergeCells", "{}"},
};

// The label is what the user reads and `name` is the style the engine looks up, so the English
// names must not be translated: "Valore valido" sends "Good". The theme-colour styles are not in
// this table; draw_accent_style_rows builds them.
constexpr E kCellStyles[] = {
    E::heading("Buono, cattivo e neutro"),
    {E::Kind::Command, "Normale", "home.cellStyle", R"({"name": "Normal"})"},
    {E::Kind::Command, "Valore valido", "home.cellStyle", R"({"name": "Good"})"},
    {E::Kind::Command, "Valore non valido", "home.cellStyle", R"({"name": "Bad"})"},
    {E::Kind::Command, "Neutrale", "home.cellStyle", R"({"name": "Neutral"})"},
    E::separator(),
    E::heading("Dati e modello"),
    {E::Kind::Command, "Calcolo", "home.cellStyle", R"({"name": "Calculation"})"},
    {E::Kind::Command, "Cella da controllare", "home.cellStyle", R"({"name": "Check Cell"})"},
    {E::Kind::Command, "Testo esplicativo", "home.cellStyle", R"({"name": "Explanatory Text"})"},
    {E::Kind::Command, "Input", "home.cellStyle", R"({"name": "Input"})", true},
    {E::Kind::Command, "Cella collegata", "home.cellStyle", R"({"name": "Linked Cell"})"},
    {E::Kind::Command, "Nota", "home.cellStyle", R"({"name": "Note"})"},
    {E::Kind::Command, "Output", "home.cellStyle", R"({"name": "Output"})", true},
    {E::Kind::Command, "Testo di avviso", "home.cellStyle", R"({"name": "Warning Text"})"},
    E::separator(),
    E::heading("Titoli"),
    {E::Kind::Command, "Titolo", "home.cellStyle", R"({"name": "Title"})"},
    {E::Kind::Command, "Titolo 1", "home.cellStyle", R"({"name": "Heading 1"})"},
    {E::Kind::Command, "Titolo 2", "home.cellStyle", R"({"name": "Heading 2"})"},
    {E::Kind::Command, "Titolo 3", "home.cellStyle", R"({"name": "Heading 3"})"},
    {E::Kind::Command, "Titolo 4", "home.cellStyle", R"({"name": "Heading 4"})"},
    {E::Kind::Command, "Totale", "home.cellStyle", R"({"name": "Total"})"},
};

// Rules whose arguments are fixed. "Sotto la media" is the above-average rule with `below` set,
// not a type of its own. Rules that compare with a typed value come from draw_cell_rule_form.
constexpr E kConditional[] = {
    {E::Kind::Command, "Barre dei dati", "home.conditionalFormat", R"({"rule": {"type": "dataBar", "color": "#638EC6"}})"},
    {E::Kind::Command, "Scala di colori (rosso → verde)", "home.conditionalFormat",
     R"({"rule": {"type": "colorScale", "colors": ["#F8696B", "#FFEB84", "#63BE7B"]}})"},
    {E::Kind::Command, "Sopra la media", "home.conditionalFormat", R"({"rule": {"type": "aboveAverage"}})"},
    {E::Kind::Command, "Sotto la media", "home.conditionalFormat",
     R"({"rule": {"type": "aboveAverage", "below": true}})"},
    {E::Kind::Command, "Primi 10%", "home.conditionalFormat",
     R"({"rule": {"type": "top10", "rank": 10, "percent": true}})"},
    {E::Kind::Command, "Valori duplicati", "home.conditionalFormat", R"({"rule": {"type": "duplicate"}})"},
    E::separator(),
    {E::Kind::Command, "Cancella regole dalle celle", "home.clearRules", "{}"},
};

// The series lines share one command and differ in type, date unit and step. In the first of them
// `false` is the default of `keep_label`, written out only to reach the tooltip that follows it.
constexpr E kFill[] = {
    {E::Kind::Command, "In basso (Ctrl+D)", "edit.fillDown", "{}"},
    {E::Kind::Command, "A destra (Ctrl+R)", "edit.fillRight", "{}"},
    {E::Kind::Command, "In alto", "edit.fillUp", "{}"},
    {E::Kind::Command, "A sinistra", "edit.fillLeft", "{}"},
    E::separator(),
    {E::Kind::Command, "Serie lineare (+1)", "edit.fillSeries", R"({"type": "linear", "step": 1})", false,
     "Seleziona l'intervallo: parte dal primo valore"},
    {E::Kind::Command, "Serie di date (un mese)", "edit.fillSeries",
     R"({"type": "date", "dateUnit": "month", "step": 1})"},
    {E::Kind::Command, "Serie di giorni lavorativi", "edit.fillSeries",
     R"({"type": "date", "dateUnit": "weekday", "step": 1})"},
};

constexpr E kClear[] = {
    {E::Kind::Command, "Tutto", "edit.clearAll", "{}"},
    {E::Kind::Command, "Contenuto", "edit.clearContents", "{}"},
    {E::Kind::Command, "Formati", "edit.clearFormats", "{}"},
};

// The lines differ only in the style name; all of them ask for a header row.
constexpr E kTableStyles[] = {
    E::heading("Formatta come tabella"),
    {E::Kind::Command, "Blu", "home.formatAsTable", R"({"style": "TableStyleMedium2", "header": true})"},
    {E::Kind::Command, "Arancione", "home.formatAsTable", R"({"style": "TableStyleMedium3", "header": true})"},
    {E::Kind::Command, "Grigio", "home.formatAsTable", R"({"style": "TableStyleMedium1", "header": true})"},
    {E::Kind::Command, "Verde", "home.formatAsTable", R"({"style": "TableStyleMedium7", "header": true})"},
    {E::Kind::Command, "Azzurro chiaro", "home.formatAsTable", R"({"style": "TableStyleLight9", "header": true})"},
    {E::Kind::Command, "Scuro", "home.formatAsTable", R"({"style": "TableStyleDark1", "header": true})"},
};

// Indexed by shade, 0 to 3, in step with kShadePrefixes: a change of order or length must be made
// in both arrays.
constexpr std::string_view kShades[] = {"20%", "40%", "60%", "100%"};
// The separator is part of the prefix, so accent_style_name can join it straight to the accent's
// name.
constexpr std::string_view kShadePrefixes[] = {"20% - ", "40% - ", "60% - ", ""};

// Returns an owned string because ImGui wants a null-terminated text, which a string_view does not
// promise.
std::string shown_label(const CellMenuEntry& e) {
  return e.keep_label ? std::string(e.label) : std::string(translate_ui_text(e.label));
}

// The font is popped under the same condition as it was pushed; without a bold font the heading is
// drawn in the current one and ImGui's font stack stays balanced.
void heading_label(std::string_view italian) {
  ImFont* bold = ui_fonts().bold;
  if (bold != nullptr) ImGui::PushFont(bold);
  const std::string t(translate_ui_text(italian));
  ImGui::TextUnformatted(t.c_str());
  if (bold != nullptr) ImGui::PopFont();
}

}  // namespace

// The span points into constant tables with static lifetime, so callers may keep pointers to its
// entries, as draw_cell_menu does with the clicked one.
std::span<const CellMenuEntry> cell_menu_entries(CellMenu menu) {
  switch (menu) {
    case CellMenu::Currency: return kCurrency;
    case CellMenu::Borders: return kBorders;
    case CellMenu::TextOrientation: return kOrientation;
    case CellMenu::Merge: return kMerge;
    case CellMenu::CellStyles: return kCellStyles;
    case CellMenu::ConditionalFormat: return kConditional;
    case CellMenu::Fill: return kFill;
    case CellMenu::Clear: return kClear;
    case CellMenu::TableStyles: return kTableStyles;
  }
  // Reached by a value without a case above: such a menu has no lines and draws nothing from a
  // table.
  return {};
}

// Both indices are used as given, so `shade` must be 0 to 3. Accent 3 with shade 1 gives "40% -
// Accent3", the name sent to the engine and therefore the same in both languages.
std::string accent_style_name(int accent, int shade) {
  return std::string(kShadePrefixes[shade]) + "Accent" + std::to_string(accent);
}

// The text on the button, apart from the style's name: accent 3 with shade 1 reads "40% colore 3",
// or "40% color 3" in English.
std::string accent_style_label(int accent, int shade, bool english) {
  return std::string(kShades[shade]) + (english ? " color " : " colore ") + std::to_string(accent);
}

// Rows are stored from 0 and written from 1: stored rows 2 to 6 give "3:7". A single row gives
// both ends too, as in "3:3".
std::string selection_rows_text(const grid::GridSelection& s) {
  const RangeRef r = s.range();
  return std::to_string(r.start.row + 1) + ":" + std::to_string(r.end.row + 1);
}

// A single column is written with both ends as well, such as "B:B", so the commands receive one
// form.
std::string selection_columns_text(const grid::GridSelection& s) {
  const RangeRef r = s.range();
  return column_letters(r.start.col) + ":" + column_letters(r.end.col);
}

// Works in two halves: the reference is checked first, and only a valid one commits the pending
// edit, switches the page and moves the selection. A refused reference therefore leaves the edit
// in the cell untouched.
void go_to_reference(Application& app, std::string_view reference) {
  const std::string text(trim_unicode(reference));
  auto invalid = [&] { app.status_text = std::string(translate_ui_text("Riferimento non valido: ")) + text; };
  const SheetReference parts = split_sheet_reference(text);
  const std::string_view cells = parts.rest;
  std::string sheet;
  if (parts.sheet) {
    sheet = *parts.sheet;
    // A sheet part that is present but empty is an error; it must not fall back to the selected
    // sheet, as a reference without a sheet part does.
    if (sheet.empty()) return invalid();
  } else if (app.sheet_selection) {
    sheet = app.sheet_selection->sheet;
  }
  const std::optional<RangeRef> range = parse_range_ref(cells);
  // `sheet` is still empty here when the reference names none and nothing is selected, so "B5"
  // alone is refused in that case.
  if (!range || sheet.empty()) return invalid();
  // The sheet has to exist and also be placed on a page, since the selection is set on the block
  // that shows it.
  const std::optional<std::size_t> page = app.document.page_of_sheet(sheet);
  if (app.document.find_sheet(sheet) == nullptr || !page) {
    app.status_text = std::string(translate_ui_text("Foglio inesistente: ")) + sheet;
    return;
  }
  // Has to come before the selection moves, so that the typed text goes to the cell it was typed
  // in.
  app.commit_cell_edit();
  // A refusal of an earlier reference says nothing of this one.
  app.status_text.clear();
  app.switch_page(*page);
  // Looked up after the page switch. When no block shows the sheet, the function stops with the
  // page already switched and sets no selection.
  const std::optional<Application::ShownSheet> shown = app.block_showing(sheet);
  if (!shown) return;
  doc::WorkbookBlock& block = *app.document.blocks[shown->block].sheet();
  // A block can hold several sheets; the one referred to is brought to the front before its view
  // is changed.
  block.active = shown->view;
  doc::SheetView& view = block.sheets[shown->view];
  // Every cell can be reached: the block shows rows and columns down to the
  // range. Whole rows or columns end at the edge of what it shows.
  const bool whole_columns = range->start.row == 0 && range->end.row == kMaxRow;
  // Whole columns span every row and whole rows every column. Without these two tests, going to
  // "B:B" would grow the view to the sheet's last row.
  const bool whole_rows = range->start.col == 0 && range->end.col == kMaxCol;
  // Ends are stored from 0 and sizes are counts: for "A2:F10" the view grows to at least 10 rows
  // and 6 columns. It is never made smaller.
  if (!whole_columns) view.rows = std::max(view.rows, range->end.row + 1);
  if (!whole_rows) view.cols = std::max(view.cols, range->end.col + 1);
  // The sizes are unsigned, so a view with no rows or columns is counted as one; subtracting from
  // 0 would wrap to a huge index.
  const uint32_t last_row = std::max<uint32_t>(view.rows, 1) - 1, last_col = std::max<uint32_t>(view.cols, 1) - 1;
  // Only whole rows and columns can still reach past the view here. With 50 rows shown, "B:B"
  // selects stored rows 0 to 49.
  const uint32_t r1 = std::min(range->start.row, last_row), c1 = std::min(range->start.col, last_col);
  const uint32_t r2 = std::min(range->end.row, last_row), c2 = std::min(range->end.col, last_col);
  // The active cell is the range's first one.
  app.sheet_selection = ActiveSelection{sheet, r2, c2, r1, c1};
  app.sheet_active = true;
  app.current_block = shown->block;
  // Comes after the new selection is set, because the cell text is loaded from the selected cell.
  app.reload_cell_text();
  app.follow_active_cell = kFollowFrames;
}

// Meant for Command lines. The text is parsed at each click, with exceptions turned off, so a bad
// text comes back as a discarded value.
void run_cell_menu_entry(Application& app, const CellMenuEntry& entry) {
  // The argument texts are constants of the tables above, checked by the
  // tests; a text that did not read would run nothing.
  JsonValue args = JsonValue::parse(entry.args, nullptr, false);
  if (args.is_discarded()) return;
  app.run_on_sheet(entry.command, std::move(args));
}

namespace {

// A look is chosen by its position here, both in the form's saved choice and in cell_rule_args.
// The last entry also stands in for an index past the end.
constexpr CellRuleLook kCellRuleLooks[] = {
    {"Riempimento rosso chiaro con testo rosso scuro", "lightRedFillDarkRedText"},
    {"Riempimento giallo con testo giallo scuro", "yellowFillDarkYellowText"},
    {"Riempimento verde con testo verde scuro", "greenFillDarkGreenText"},
    {"Testo rosso", "redText"},
};

// A value as the rule compares it: a number when the text reads as one the
// way a cell reads what is typed into it in the interface's language (in
// Italian "1.234,5", never "2.5" for two and a half), else the text as typed.
JsonValue rule_value(std::string_view typed, bool italian) {
  // Trimmed before the number test, so a value that stays text also loses its outer spaces.
  const std::string_view text = trim_unicode(typed);
  // In Italian "1.234,5" becomes 1234.5. A number that is not finite falls through and is kept as
  // text, since JSON has no way to write it. Below 1e15 a whole double is exact and fits in
  // int64_t, so the cast loses nothing.
  if (const std::optional<double> number = parse_number_text_in(
          text, false, italian ? TextConventions::Italian : TextConventions::English);
      number && std::isfinite(*number))
    // A whole number goes as one: the rule's operand reads "3", not "3.0".
    return std::trunc(*number) == *number && std::fabs(*number) < 1e15 ? JsonValue(static_cast<int64_t>(*number))
                                                                         : JsonValue(*number);
  return std::string(text);
}

// Draws the operator, one or two values and the look, then hands them to cell_rule_args on Enter
// or "Applica". The command runs from here, not through the `chosen` entry of draw_cell_menu.
void draw_cell_rule_form(Application& app) {
  // Kept for the next opening; main thread only.
  static int op = 0;
  static int look = 0;
  static std::string a, b;
  // The positions are cast to CellRuleOp below, so this order must match the enum; index 3 is
  // Between, the one operator with a second value.
  const char* ops[] = {"maggiore di", "minore di", "uguale a", "tra"};
  const std::string op_label(translate_ui_text(ops[op]));
  ImGui::SetNextItemWidth(140);
  if (ImGui::BeginCombo("##cf_op", op_label.c_str())) {
    for (int k = 0; k < 4; ++k)
      if (ImGui::Selectable(translate_ui_text(ops[k]), k == op)) op = k;
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  ImGui::SetNextItemWidth(110);
  bool go = ImGui::InputText("##cf_a", &a, ImGuiInputTextFlags_EnterReturnsTrue);
  if (op == 3) {
    ImGui::SameLine();
    ImGui::TextUnformatted(translate_ui_text("e"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(110);
    // The field is called before `|| go`: the other way round, Enter in the first field would
    // short-circuit and the second would not be drawn that frame.
    go = ImGui::InputText("##cf_b", &b, ImGuiInputTextFlags_EnterReturnsTrue) || go;
  }
  const std::string look_label(translate_ui_text(kCellRuleLooks[look].label));
  ImGui::SetNextItemWidth(370);
  if (ImGui::BeginCombo("##cf_look", look_label.c_str())) {
    for (int k = 0; k < int(std::size(kCellRuleLooks)); ++k)
      if (ImGui::Selectable(std::string(translate_ui_text(kCellRuleLooks[k].label)).c_str(), k == look)) look = k;
    ImGui::EndCombo();
  }
  if (ImGui::Button(translate_ui_text("Applica"))) go = true;
  if (!go) return;
  // The typed texts are read in the interface's language, the same one the user sees the form in.
  std::optional<JsonValue> args =
      cell_rule_args(static_cast<CellRuleOp>(op), a, b, static_cast<std::size_t>(look), !app.english());
  // The popup stays open with its values kept, so the missing one can be filled in.
  if (!args) {
    app.status_text = std::string(translate_ui_text("Scrivi il valore con cui confrontare le celle."));
    return;
  }
  ImGui::CloseCurrentPopup();
  app.run_on_sheet("home.conditionalFormat", std::move(*args));
}

}  // namespace

std::span<const CellRuleLook> cell_rule_looks() { return kCellRuleLooks; }

// Needs no ImGui frame or application state: the rule depends on the arguments alone. For example
// Greater with "100" gives type "cellIs", operator "greater" and the number 100.
std::optional<JsonValue> cell_rule_args(CellRuleOp op, std::string_view a, std::string_view b, std::size_t look,
                                        bool italian) {
  // `b` matters only for Between; with the other operators it may hold a leftover from an earlier
  // choice and is ignored.
  if (trim_unicode(a).empty() || (op == CellRuleOp::Between && trim_unicode(b).empty())) return std::nullopt;
  // Indexed by CellRuleOp without a range check, so the words must follow the enum's order and a
  // new operator needs a word here.
  static constexpr std::string_view kOperators[] = {"greater", "less", "equal", "between"};
  JsonValue rule = JsonValue::object();
  rule["type"] = "cellIs";
  rule["operator"] = kOperators[static_cast<std::size_t>(op)];
  rule["value"] = rule_value(a, italian);
  if (op == CellRuleOp::Between) rule["value2"] = rule_value(b, italian);
  // An index past the end takes the last look instead of reading outside the table: with four
  // looks, 9 becomes 3.
  rule["preset"] = kCellRuleLooks[std::min(look, std::size(kCellRuleLooks) - 1)].preset;
  JsonValue args = JsonValue::object();
  args["rule"] = std::move(rule);
  return args;
}

// Draws the table's lines in order and, for two of the menus, a submenu after them. The submenus
// run their own commands, so `chosen` stays null for a click inside them.
void draw_cell_menu(Application& app, CellMenu menu) {
  // The click is run after the menu is drawn: the command may change what
  // the menu would draw next.
  const CellMenuEntry* chosen = nullptr;
  int id = 0;
  for (const CellMenuEntry& e : cell_menu_entries(menu)) {
    switch (e.kind) {
      case CellMenuEntry::Kind::Separator: ImGui::Separator(); break;
      case CellMenuEntry::Kind::Heading: heading_label(e.label); break;
      case CellMenuEntry::Kind::Command: {
        // A running number as ID keeps two buttons apart even if their translated labels turn out
        // equal.
        ImGui::PushID(id++);
        if (ImGui::Button(shown_label(e).c_str())) chosen = &e;
        if (!e.tooltip.empty()) ribbon::item_tooltip(translate_ui_text(e.tooltip));
        ImGui::PopID();
        break;
      }
    }
  }
  // The menu is tested first, so the other menus never submit this submenu to ImGui.
  if (menu == CellMenu::ConditionalFormat && ImGui::BeginMenu(translate_ui_text("Evidenzia celle"))) {
    draw_cell_rule_form(app);
    ImGui::EndMenu();
  }
  if (menu == CellMenu::CellStyles && ImGui::BeginMenu(translate_ui_text("Colori tema"))) {
    draw_accent_style_rows(app);
    ImGui::EndMenu();
  }
  if (chosen != nullptr) {
    ImGui::CloseCurrentPopup();
    run_cell_menu_entry(app, *chosen);
  }
}

// Draws four buttons side by side and remembers the style name of the clicked one until the row is
// complete.
void draw_accent_style_row(int accent, Application& app) {
  std::string chosen;
  ImGui::PushID(accent);
  for (int shade = 0; shade < 4; ++shade) {
    if (shade > 0) ImGui::SameLine();
    const std::string label = accent_style_label(accent, shade, app.english());
    if (ImGui::Button(label.c_str())) chosen = accent_style_name(accent, shade);
  }
  ImGui::PopID();
  // A style name contains at least "Accent" and a number, so an empty string means that no button
  // was clicked.
  if (chosen.empty()) return;
  ImGui::CloseCurrentPopup();
  JsonValue args = JsonValue::object();
  args["name"] = chosen;
  app.run_on_sheet("home.cellStyle", std::move(args));
}

void draw_accent_style_rows(Application& app) {
  for (int accent = 1; accent <= 6; ++accent) draw_accent_style_row(accent, app);
}

void draw_goto_box(Application& app) {
  ImGui::SetNextItemWidth(150);
  ImGui::InputText("##goto", &app.goto_text);
  // Leaving the field by Tab or by a click elsewhere also deactivates it, so the Enter key is
  // tested as well. The test refers to the last item drawn and must stay right after the field.
  bool go = ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter));
  ImGui::SameLine();
  if (ImGui::Button(translate_ui_text("Vai"))) go = true;
  if (!go) return;
  ImGui::CloseCurrentPopup();
  // Passes a copy, so the text stays valid whatever the call does to `goto_text`.
  go_to_reference(app, std::string(app.goto_text));
}

// The go-to box closes the menu and acts by itself; the code after it deals with the two buttons
// only.
void draw_find_menu(Application& app) {
  bool find = false, replace = false;
  if (ImGui::Button(translate_ui_text("Trova… (Ctrl+F)"))) find = true;
  if (ImGui::Button(translate_ui_text("Sostituisci… (Ctrl+H)"))) replace = true;
  ImGui::Separator();
  ImGui::TextUnformatted(translate_ui_text("Vai a (es. B5, Listino!A2:F10)"));
  draw_goto_box(app);
  if (!find && !replace) return;
  ImGui::CloseCurrentPopup();
  // One call serves both buttons: `replace` is false when Find was clicked.
  open_find(app, replace);
}

// Without a selection, or when its sheet no longer exists, the inputs keep their earlier values.
// Rows and columns after the first selected one are not looked at, even if their sizes differ.
void load_cell_size_inputs(Application& app) {
  if (!app.sheet_selection) return;
  const Sheet* sheet = app.document.find_sheet(app.sheet_selection->sheet);
  if (sheet == nullptr) return;
  const RangeRef r = app.sheet_selection->range();
  const float height = sheet->row_height(r.start.row);
  const float width = sheet->column_width(r.start.col);
  // A size of 0 is no useful starting value for the field, so the sheet's default takes its place.
  app.row_height_input = height > 0 ? height : sheet->default_row_height;
  app.col_width_input = width > 0 ? width : sheet->default_col_width;
}

// Shows the sizes held in `row_height_input` and `col_width_input`; load_cell_size_inputs is what
// fills them from the sheet, and this function does not call it.
void draw_cell_size_menu(Application& app) {
  if (!app.sheet_selection) {
    ImGui::TextUnformatted(translate_ui_text("Seleziona delle celle."));
    return;
  }
  const std::string rows = selection_rows_text(*app.sheet_selection);
  const std::string cols = selection_columns_text(*app.sheet_selection);
  // What was clicked runs after the drawing: a command may end the selection.
  std::optional<std::pair<std::string_view, JsonValue>> chosen;
  bool rename = false;
  heading_label("Dimensioni celle");
  // A size row: the label, the value dragged or typed within its limits,
  // "Applica"; then the button that fits the size to the contents.
  auto size_rows = [&](std::string_view label, float& value, float max, std::string_view set_command,
                       std::string_view key, const std::string& text, std::string_view value_key,
                       std::string_view fit_label, std::string_view fit_command) {
    // Both rows use the IDs "##value" and "Applica"; the label's ID scope keeps them apart, so
    // that a click in one is not taken for the other.
    ImGui::PushID(label.data(), label.data() + label.size());
    ImGui::AlignTextToFramePadding();
    const std::string shown(translate_ui_text(label));
    ImGui::TextUnformatted(shown.c_str());
    ImGui::SameLine();
    // A text field: a click gives it the keyboard, so typed keys never
    // reach the selected cells; Enter sets the size, Escape leaves it. It
    // reads and shows numbers as the dialogs' number fields do: the
    // decimal comma (and the point) in the Italian interface.
    ImGui::SetNextItemWidth(90);
    const bool comma = ui_language() == FormulaLang::It;
    const std::string number = word::ui::dialog_number_text(value, 2, comma);
    std::string field = number;
    const bool entered = ImGui::InputText("##value", &field, ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
    ImGui::SameLine();
    // The field's text is read when it is applied: a text that is no
    // number sets nothing and says so.
    if (ImGui::Button(translate_ui_text("Applica")) || entered) {
      // An unchanged text takes the stored number instead of being read back, so rounding in the
      // displayed text cannot alter the size.
      const std::optional<double> typed =
          field == number ? std::optional<double>(value) : word::ui::parse_dialog_number(field, comma);
      if (typed) {
        // Values outside the limits are moved to the nearest one, not refused: for a row height, 2
        // becomes 4 and 500 becomes 400. The result goes back to the application's input, so the
        // field shows what was sent.
        value = std::clamp(static_cast<float>(*typed), 4.0f, max);
        chosen.emplace(set_command, JsonValue{{key, text}, {value_key, static_cast<double>(value)}});
      } else {
        app.status_text = format_ui_text("«{}» non è un numero.", {field});
      }
    }
    // Also covers a size loaded from the sheet: a row 2 high is shown as 2 in the first frame,
    // because the text was made above, and as 4 from the next.
    value = std::clamp(value, 4.0f, max);
    const std::string fit(translate_ui_text(fit_label));
    if (ImGui::Button(fit.c_str())) chosen.emplace(fit_command, JsonValue{{key, text}});
    ImGui::PopID();
  };
  size_rows("Altezza righe", app.row_height_input, 400.0f, "home.rowHeight", "rows", rows, "height",
            "Adatta altezza righe", "home.autofitRowHeight");
  size_rows("Larghezza colonne", app.col_width_input, 1200.0f, "home.columnWidth", "cols", cols, "width",
            "Adatta larghezza colonne", "home.autofitColumnWidth");
  ImGui::Separator();
  heading_label("Visibilità");
  if (ImGui::Button(translate_ui_text("Nascondi righe"))) chosen.emplace("home.hideRows", JsonValue{{"rows", rows}});
  if (ImGui::Button(translate_ui_text("Nascondi colonne")))
    chosen.emplace("home.hideColumns", JsonValue{{"cols", cols}});
  // Sends the same row text as hiding does, so hidden row 5 is covered by a selection such as
  // "3:7"; hence the label's advice to select around it.
  if (ImGui::Button(translate_ui_text("Scopri righe (selezionale attorno)")))
    chosen.emplace("home.unhideRows", JsonValue{{"rows", rows}});
  if (ImGui::Button(translate_ui_text("Scopri colonne (selezionale attorno)")))
    chosen.emplace("home.unhideColumns", JsonValue{{"cols", cols}});
  ImGui::Separator();
  if (ImGui::Button(translate_ui_text("Rinomina foglio"))) rename = true;
  if (!chosen && !rename) return;
  ImGui::CloseCurrentPopup();
  if (rename) {
    // Both fields start as the current name, so the edit begins from it. The selection is still
    // there: no command has run since it was checked at the top.
    app.sheet_rename = grid::SheetRename{app.sheet_selection->sheet, app.sheet_selection->sheet};
    app.rename_focus_request = true;
    return;
  }
  app.run_on_sheet(chosen->first, std::move(chosen->second));
}

// Call it every frame: the button only opens the popup, and the BeginPopup below has to run in
// later frames to keep drawing it.
void cell_menu_button(Application& app, std::string_view label, std::string_view tooltip, CellMenu menu) {
  // The ID comes from the enum's value, so Merge gives "cell_menu_3". Two buttons for one menu in
  // the same ID scope would share a popup.
  const std::string popup = "cell_menu_" + std::to_string(static_cast<int>(menu));
  const std::string shown = std::string(translate_ui_text(label)) + " \u23F7";
  if (ribbon::ribbon_button(shown, false, translate_ui_text(tooltip))) {
    // Reads the rectangle of the last item, so nothing may be drawn between the button and this
    // line. The position applies to the next window begun, which is the popup opened here, and
    // puts its top left corner at the button's bottom left.
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y));
    ImGui::OpenPopup(popup.c_str());
  }
  if (ImGui::BeginPopup(popup.c_str())) {
    draw_cell_menu(app, menu);
    ImGui::EndPopup();
  }
}

}  // namespace tavix
