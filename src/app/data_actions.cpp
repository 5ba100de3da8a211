// The application's side of filtering and sorting: opening a column's
// filter popup from the engine's value list, carrying out its answer, the
// filter and sort entries of the menus, and the sort window's range and
// command. Each change is one undo step through run_on_named_sheet or
// run_on_sheet.
#include <algorithm>
#include <string>

#include "sheet/core/input.h"
#include "sheet/engine/queries.h"
#include "src/app/app.h"
#include "src/app/translate.h"
#include "src/formula_it/formula_it.h"

namespace tavix {

namespace {

// The rows the filters of `sheet` hide now.
uint64_t filtered_rows(const Sheet& sheet) {
  // A row must be both marked hidden and held back by the filter: a hidden row the filter does not
  // account for stays out of the count.
  uint64_t n = 0;
  for (const auto& [row, info] : sheet.rows)
    if (info.hidden && sheet.row_filtered(row)) ++n;
  return n;
}

std::string hidden_rows_text(uint64_t n) {
  return format_ui_text("Righe nascoste dal filtro: {}.", {std::to_string(n)});
}

}  // namespace

// SortLevel::custom_list indexes this list, and run_sort_dialog builds it anew when the command is
// made, so the order must stay fixed. With n Italian lists, the English days are at n, the months
// at n + 1 and the workbook's first list at n + 2.
std::vector<std::vector<std::string>> sort_custom_lists(const Workbook& workbook) {
  const std::span<const std::vector<std::string>> italian = italian_name_lists();
  std::vector<std::vector<std::string>> lists(italian.begin(), italian.end());
  lists.insert(lists.end(), {
      {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
      {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
       "November", "December"},
  });
  for (const std::vector<std::string>& l : *workbook.custom_lists) lists.push_back(l);
  return lists;
}

void Application::open_column_filter(std::string_view sheet_name, uint32_t column, float x, float y) {
  const Sheet* sheet = document.find_sheet(sheet_name);
  if (sheet == nullptr || !sheet->autofilter) return;
  const RangeRef range = sheet->autofilter->range;
  // `column` counts from the sheet's first column, not the filter's, and both ends of the range
  // belong to it: for C1:E9 the columns 2, 3 and 4 pass.
  if (column < range.start.col || column > range.end.col) return;
  // Committed only after the checks above, so a request for a column outside the filter leaves an
  // open cell edit alone.
  commit_cell_edit();
  const Workbook& wb = document.workbook();
  ColumnFilterList list = column_filter_values(wb, *sheet, range, column);
  ColumnFilterPopup popup;
  popup.sheet = std::string(sheet_name);
  popup.column = column;
  popup.header = cell_display_text(wb, *sheet, range.start.row, column);
  popup.values = std::move(list.values);
  // Left unset without blank cells; filter_popup_command then treats the blanks as ticked when it
  // tests whether everything is chosen.
  if (list.has_blanks) popup.blanks = list.blanks_included;
  popup.fill_colours = std::move(list.fill_colours);
  popup.font_colours = std::move(list.font_colours);
  popup.x = x;
  popup.y = y;
  // Number filters when most values are numbers (dates included).
  std::size_t numbers = 0;
  for (const FilterValue& v : popup.values) {
    const std::optional<double> n = parse_number_text(v.text);
    if (v.date || n) ++numbers;
  }
  // A strict majority of the list's entries, the blanks entry not among them: 4 numbers of 6 give
  // 8 > 6 and number filters, 3 of 6 give 6 > 6, which fails, and text filters.
  popup.numbers = !popup.values.empty() && numbers * 2 > popup.values.size();
  column_filter_popup = std::move(popup);
}

void Application::answer_column_filter(const ColumnFilterPopup& popup, const FilterChoice& choice) {
  const Sheet* sheet = document.find_sheet(popup.sheet);
  if (sheet == nullptr) return;
  std::optional<RangeRef> autofilter;
  if (sheet->autofilter) autofilter = sheet->autofilter->range;
  // filter_popup_command answers a refused value with no command and no reason, so the message has
  // to be set here first.
  if (choice.answer == FilterAnswer::Custom)
    if (std::optional<std::string> refused = custom_filter_refusal(popup)) {
      status_text = std::move(*refused);
      return;
    }
  std::optional<SheetCommand> command = filter_popup_command(popup, choice, autofilter);
  if (!command) return;
  // Both flags are read before the arguments are moved into the run below. Ticking everything
  // yields a "clear" command, which hides nothing by choice, so it gets the plain count without
  // the sentence about unchosen values.
  const bool values = choice.answer == FilterAnswer::Ok && !command->args.contains("clear");
  const bool sort = command->command == "data.sort";
  if (!run_on_named_sheet(popup.sheet, command->command, std::move(command->args))) return;
  reload_cell_text();
  if (sort) {
    status_text = std::string(translate_ui_text("Ordinato."));
    return;
  }
  // Looked up again because the command has just run on the document; a sheet no longer found
  // counts as zero hidden rows.
  const Sheet* after = document.find_sheet(popup.sheet);
  const std::string count = hidden_rows_text(after != nullptr ? filtered_rows(*after) : 0);
  status_text = values ? format_ui_text("Filtro su «{}»: righe nascoste quelle non scelte.", {popup.header}) + " " +
                             count
                       : count;
}

void Application::filter_by_cell_value() {
  if (!sheet_selection) {
    status_text = std::string(translate_ui_text("Seleziona una cella della tabella da filtrare."));
    return;
  }
  // A copy, so the commands below cannot shift the sheet and cell this method works on.
  const ActiveSelection sel = *sheet_selection;
  const Sheet* sheet = document.find_sheet(sel.sheet);
  if (sheet == nullptr) return;
  const bool inside = sheet->autofilter && sheet->autofilter->range.contains({sel.row, sel.col});
  if (!inside && !run_on_sheet("data.filter", JsonValue::object())) return;
  // The filter command may have run since the first lookup, so the sheet is found anew before its
  // cell is read.
  sheet = document.find_sheet(sel.sheet);
  if (sheet == nullptr) return;
  // The engine's filter keeps the rows whose text is one of `values`: the
  // active cell's shown text is that one value.
  const std::string text = cell_display_text(document.workbook(), *sheet, sel.row, sel.col);
  JsonValue args{{"column", column_letters(sel.col)}};
  // Blanks are not part of `values` but have their own flag: an empty cell sends an empty array
  // with "blanks" true, a cell showing "Roma" sends ["Roma"] and no flag.
  if (text.empty()) {
    args["values"] = JsonValue::array();
    args["blanks"] = true;
  } else {
    args["values"] = JsonValue::array({text});
  }
  if (!run_on_sheet("data.filterBy", std::move(args))) return;
  if (const Sheet* after = document.find_sheet(sel.sheet)) status_text = hidden_rows_text(filtered_rows(*after));
}

void Application::toggle_filter() {
  if (!sheet_selection) {
    status_text = std::string(translate_ui_text("Seleziona una cella della tabella da filtrare."));
    return;
  }
  JsonValue result;
  JsonValue args = JsonValue::object();
  // A selection of several cells is the range to filter.
  const RangeRef r = sheet_selection->range();
  // For a single cell no range is sent, which leaves its choice to the engine's command.
  if (r.rows() > 1 || r.cols() > 1) args["range"] = r.to_a1();
  const Sheet* sheet = document.find_sheet(sheet_selection->sheet);
  // An existing filter is removed whatever is selected, so a range gathered above is dropped
  // again.
  if (sheet != nullptr && sheet->autofilter) args = JsonValue::object();  // switching it off
  if (!run_on_sheet("data.filter", std::move(args), &result)) return;
  // The message follows what the engine reports, not what was asked. A result without "filter"
  // sets neither flag, and the status line stays as it was.
  const bool on = result.is_object() && result.value("filter", false);
  const bool off = result.is_object() && result.contains("filter") && !on;
  if (on) status_text = std::string(translate_ui_text("Filtro attivato: usa ▾ sulle intestazioni delle colonne."));
  if (off) status_text = std::string(translate_ui_text("Filtro tolto."));
}

void Application::open_custom_sort() {
  if (!sheet_selection) {
    status_text = std::string(translate_ui_text("Seleziona una cella della tabella da ordinare."));
    return;
  }
  commit_cell_edit();
  const ActiveSelection& sel = *sheet_selection;
  // Starts from a fresh record so levels, range and requests of an earlier sort do not carry over.
  sort_dialog = SortDialog{};
  sort_dialog.open = true;
  sort_dialog.levels.push_back(SortLevel{static_cast<int32_t>(sel.col), false});
  const RangeRef r = sel.range();
  // Must be set before sort_target is called below, since that prefers this range to the region
  // around the cell.
  if (r.rows() > 1 || r.cols() > 1) sort_dialog.range = r;
  // A first row of texts reads as headers; a number, date or truth value
  // in it says the data starts there.
  if (const std::optional<std::pair<std::string, RangeRef>> target = sort_target()) {
    if (const Sheet* sheet = document.find_sheet(target->first)) {
      const RangeRef& r = target->second;
      // A single row is never taken as a header, as nothing would be left to sort.
      bool texts = r.rows() > 1;
      for (uint32_t c = r.start.col; texts; ++c) {
        const Value v = sheet->value_at(r.start.row, c);
        // Empty cells do not speak against a header: "Nome", blank, "Città" passes, while "Nome",
        // 2024 stops at the second cell. A wholly empty first row passes too.
        texts = v.is_empty() || v.is_text();
        if (c == r.end.col) break;
      }
      sort_dialog.header = texts;
    }
  }
}

// Used both to guess the header when the window opens and to build the command, so the two follow
// the same rule. Without a stored range the region is worked out at each call from the selection
// of that moment.
std::optional<std::pair<std::string, RangeRef>> Application::sort_target() const {
  if (!sheet_selection) return std::nullopt;
  const Sheet* sheet = document.find_sheet(sheet_selection->sheet);
  if (sheet == nullptr) return std::nullopt;
  if (sort_dialog.range) return std::pair{sheet_selection->sheet, *sort_dialog.range};
  return std::pair{sheet_selection->sheet, current_region(*sheet, sheet_selection->row, sheet_selection->col)};
}

bool Application::run_sort_dialog() {
  const std::optional<std::pair<std::string, RangeRef>> target = sort_target();
  std::optional<RangeRef> range;
  // Without a target the arguments carry no "range" key.
  if (target) range = target->second;
  const JsonValue args = sort_arguments(sort_dialog, range, sort_custom_lists(document.workbook()));
  sheet_active = true;
  if (!run_on_sheet("data.sort", args)) return false;
  status_text = std::string(translate_ui_text("Ordinato."));
  return true;
}

}  // namespace tavix
