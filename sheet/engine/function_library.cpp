/*
 * Builds the function list for the insert-function dialog, answers the commands that list or
 * insert functions, and writes AutoSum totals. list_functions merges the registry with the local
 * table of special entries, and functions_command turns the result into JSON narrowed by category
 * and search. The category commands hold no list of their own: they run "formulas.functions" with
 * a category filled in. AutoSum takes one of two paths: a single cell gets one formula, through
 * "cell.set" or the cell editor, while a larger box gets its totals in one edit session.
 */
#include "sheet/engine/detail/function_library.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "common/text/ascii_upper.h"
#include "sheet/core/text.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/review_helpers.h"
#include "sheet/engine/detail/calc_options.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/params.h"
#include "sheet/functions/registry.h"
#include "sheet/engine/list_helpers.h"

namespace tavix {

namespace {

// The views point at string literals, which live as long as the program, so the table needs no
// storage of its own and list_functions can keep views of the names while it runs.
struct SpecialEntry {
  std::string_view name;
  std::string_view category;
  std::string_view signature;
  std::string_view description;
};

// The functions the evaluator handles itself; the registry does not list
// them, yet the dialog must offer them. Kept in this order so that a
// registry entry of the same name wins.
constexpr std::array<SpecialEntry, 33> kSpecialEntries{{
    {"IF", "Logical", "IF(logical_test, [value_if_true], [value_if_false])",
     "Returns one value if a condition is true and another if it's false."},
    {"IFS", "Logical", "IFS(test1, value1, ...)", "Returns the value of the first true condition."},
    {"IFERROR", "Logical", "IFERROR(value, value_if_error)", "Returns a fallback when a value is an error."},
    {"IFNA", "Logical", "IFNA(value, value_if_na)", "Returns a fallback when a value is #N/A."},
    {"CHOOSE", "Lookup", "CHOOSE(index_num, value1, [value2], ...)", "Picks a value from a list by position."},
    {"SWITCH", "Logical", "SWITCH(expression, value1, result1, ..., [default])",
     "Matches a value against a list of cases."},
    {"ROW", "Lookup", "ROW([reference])", "Row number of a reference."},
    {"COLUMN", "Lookup", "COLUMN([reference])", "Column number of a reference."},
    {"ROWS", "Lookup", "ROWS(array)", "Number of rows in a reference or array."},
    {"COLUMNS", "Lookup", "COLUMNS(array)", "Number of columns in a reference or array."},
    {"OFFSET", "Lookup", "OFFSET(reference, rows, cols, [height], [width])",
     "A reference shifted from a starting point."},
    {"INDIRECT", "Lookup", "INDIRECT(ref_text, [a1])", "The reference named by a text string."},
    {"INDEX", "Lookup", "INDEX(array, row_num, [column_num], [area_num])", "The value or reference at a position."},
    {"SUBTOTAL", "MathTrig", "SUBTOTAL(function_num, ref1, ...)", "A subtotal that can skip hidden rows."},
    {"AGGREGATE", "MathTrig", "AGGREGATE(function_num, options, ref1, ...)",
     "An aggregate that can skip hidden rows and errors."},
    {"TEXT", "Text", "TEXT(value, format_text)", "Formats a number as text."},
    {"LET", "Logical", "LET(name1, value1, ..., calculation)", "Names intermediate results."},
    {"LAMBDA", "Logical", "LAMBDA([parameter1, ...], calculation)", "Creates a reusable custom function."},
    {"MAP", "Logical", "MAP(array1, ..., lambda)", "Applies a LAMBDA to each value."},
    {"REDUCE", "Logical", "REDUCE(initial_value, array, lambda)", "Accumulates an array into one value."},
    {"SCAN", "Logical", "SCAN(initial_value, array, lambda)", "Running accumulation of an array."},
    {"BYROW", "Logical", "BYROW(array, lambda)", "Applies a LAMBDA to each row."},
    {"BYCOL", "Logical", "BYCOL(array, lambda)", "Applies a LAMBDA to each column."},
    {"MAKEARRAY", "Logical", "MAKEARRAY(rows, cols, lambda)", "Builds an array from a LAMBDA."},
    {"CELL", "Information", "CELL(info_type, [reference])", "Information about a cell."},
    {"ISREF", "Information", "ISREF(value)", "TRUE for references."},
    {"ISFORMULA", "Information", "ISFORMULA(reference)", "TRUE when the cell has a formula."},
    {"FORMULATEXT", "Lookup", "FORMULATEXT(reference)", "The formula of a cell as text."},
    {"SHEET", "Information", "SHEET([value])", "Sheet number."},
    {"SHEETS", "Information", "SHEETS([reference])", "Number of sheets."},
    {"AREAS", "Lookup", "AREAS(reference)", "Number of areas in a reference."},
    {"TRIMRANGE", "Lookup", "TRIMRANGE(range, [trim_rows], [trim_cols])",
     "A range or array without its blank outer rows and columns."},
    {"ISOMITTED", "Information", "ISOMITTED(argument)", "TRUE when a LAMBDA argument was left out."},
}};

}  // namespace

// Registry entries go in first and their names are remembered, then the special entries fill the
// gaps, and the joined list is sorted by name. The list is built afresh on each call, and its
// entries own their strings, so a caller may keep or change them.
std::vector<FunctionEntry> list_functions() {
  std::vector<FunctionEntry> out;
  std::unordered_set<std::string_view> names;
  for (const FunctionSpec& spec : FunctionRegistry::global().entries()) {
    out.push_back(FunctionEntry{std::string(spec.name), std::string(function_category_name(spec.category)),
                                std::string(spec.signature), std::string(spec.description)});
    names.insert(spec.name);
  }
  for (const SpecialEntry& e : kSpecialEntries) {
    // insert reports false when the name is already in the set, so a special entry gives way to
    // the registry's version. A name repeated inside the table would also be listed only once.
    if (!names.insert(e.name).second) continue;
    out.push_back(FunctionEntry{std::string(e.name), std::string(e.category), std::string(e.signature),
                                std::string(e.description)});
  }
  // Names compare byte by byte, so IF comes before IFERROR and ROW before ROWS. The sort is
  // stable, and the registry loop does not check for repeats, so two registry entries of one name
  // would keep their registry order.
  std::stable_sort(out.begin(), out.end(),
                   [](const FunctionEntry& a, const FunctionEntry& b) { return a.name < b.name; });
  return out;
}

// The assignment order here does not reach the output: the JSON object sorts its keys, so an entry
// is written as category, description, name, signature.
JsonValue function_entry_json(const FunctionEntry& entry) {
  JsonValue out = JsonValue::object();
  out["name"] = entry.name;
  out["category"] = entry.category;
  out["signature"] = entry.signature;
  out["description"] = entry.description;
  return out;
}

CommandResult functions_command(EngineState&, const JsonValue& params) {
  // Both filters are lowered into strings of their own, so nothing here depends on the text inside
  // params. A missing parameter stays nullopt and is not turned into an empty string; the two must
  // stay distinct because a category that is present but empty lists nothing.
  const std::optional<std::string> category =
      param_str(params, "category").transform([](std::string_view s) { return ascii_lower(s); });
  const std::optional<std::string> search =
      param_str(params, "search").transform([](std::string_view s) { return ascii_lower(s); });
  const std::vector<JsonValue> catalogue = function_catalogue_entries(list_functions());
  JsonValue out = JsonValue::array();
  for (JsonValue& entry : filter_catalog_entries(catalogue, category, search)) out.push_back(std::move(entry));
  return out;
}

// Leaves the workbook alone and only queues a request for the user interface. Without a name it
// asks for the dialog; with one it starts a cell edit, so "sum" becomes the edit text "=SUM(",
// with the bracket left open for the arguments.
CommandResult insert_function_command(EngineState& state, const JsonValue& params) {
  const std::optional<std::string_view> name = param_str(params, "name");
  if (!name) {
    state.ui_requests.push_back(UiRequest::dialog("insertFunction"));
    return JsonValue();
  }
  // The name is not checked against the registry: the cell editor is where
  // the user sees it, and the formula is checked on entry.
  std::string text = "=";
  text += ascii::uppered(*name);
  text += "(";
  state.ui_requests.push_back(UiRequest::start_edit(std::move(text)));
  return JsonValue();
}

namespace {

// Runs the listing as a command instead of calling functions_command directly, so the category
// buttons return just what "formulas.functions" returns, errors included.
CommandResult list_category(EngineState& state, std::string_view category) {
  JsonValue params = JsonValue::object();
  params["category"] = std::string(category);
  return execute_command(state, "formulas.functions", std::move(params));
}

// The category is a template argument, so each instantiation is a plain function with the
// handler's signature and carries no captured state. Such an argument must be a named array with
// static storage; a string literal in its place would not compile, hence the constants below.
template <const char* Category>
CommandResult category_command(EngineState& state, const JsonValue&) {
  return list_category(state, Category);
}

// The spelling has to agree with the category text the entries carry. kSpecialEntries uses
// Logical, Text, Lookup and MathTrig; it has no entry under Financial or DateTime, so those two
// lists draw on the registry alone.
constexpr char kFinancial[] = "Financial";
constexpr char kLogical[] = "Logical";
constexpr char kText[] = "Text";
constexpr char kDateTime[] = "DateTime";
constexpr char kLookup[] = "Lookup";
constexpr char kMathTrig[] = "MathTrig";

// A text `category` is passed on even when empty (which lists nothing).
CommandResult more_functions_command(EngineState& state, const JsonValue& params) {
  return list_category(state, param_str(params, "category").value_or("Statistical"));
}

}  // namespace

// The ids, labels and parameter texts passed to rec are string literals, so the views stay valid
// after this function returns. A text built at run time would need an owner that outlives the
// records.
std::vector<CommandRecord> function_category_records() {
  const std::vector<std::string_view> menu{"Formulas", "Function Library"};
  auto rec = [&](std::string_view id, std::string_view label, std::string_view params, CommandHandler handler) {
    return CommandRecord{std::nullopt, id, label, menu, params, always_available, handler, false, false};
  };
  return {
      rec("formulas.financial", "Financial", "{}", category_command<kFinancial>),
      rec("formulas.logical", "Logical", "{}", category_command<kLogical>),
      rec("formulas.text", "Text", "{}", category_command<kText>),
      rec("formulas.dateTime", "Date & Time", "{}", category_command<kDateTime>),
      rec("formulas.lookupReference", "Lookup & Reference", "{}", category_command<kLookup>),
      rec("formulas.mathTrig", "Math & Trig", "{}", category_command<kMathTrig>),
      rec("formulas.moreFunctions", "More Functions",
          "{category?: Statistical|Engineering|Information|Database|Compatibility|Web|Cube}", more_functions_command),
  };
}

bool is_number_cell(const Sheet& sheet, uint32_t row, uint32_t col) { return sheet.value_at(row, col).is_number(); }

namespace {

constexpr std::string_view kAutoSum = "formulas.autoSum";

// The argument of a one-cell total: the numbers above (bridging single
// empty cells between numbers), else the run of numbers to the left.
std::optional<RangeRef> single_cell_sum_range(const Sheet& sheet, CellRef cell) {
  const uint32_t r = cell.row;
  const uint32_t c = cell.col;
  // A number directly above decides for the column, even if a longer run lies to the left. If the
  // cell above is not a number, figures further up are ignored and the row is tried instead.
  if (r > 0 && is_number_cell(sheet, r - 1, c)) {
    uint32_t start = r - 1;
    // On each pass start is a number cell, so the range never begins with a blank. With the total
    // in row 5 (counted from 0), numbers in rows 0, 1, 3 and 4 and row 2 empty, start goes 4, 3,
    // 1, 0 and the range is rows 0 to 4. Two blanks in a row, or a text, end the run.
    while (start > 0) {
      if (is_number_cell(sheet, start - 1, c)) {
        // The test for start >= 2 in the next branch keeps the unsigned start - 2 from wrapping
        // when only row 0 is left above.
        --start;
      } else if (start >= 2 && sheet.value_at(start - 1, c).is_empty() && is_number_cell(sheet, start - 2, c)) {
        start -= 2;
      } else {
        break;
      }
    }
    return RangeRef::from_corners(start, c, r - 1, c);
  }
  // Gaps are not bridged in this direction: for a total in column 4 with numbers in columns 0, 1
  // and 3, only column 3 is summed.
  if (c > 0 && is_number_cell(sheet, r, c - 1)) {
    uint32_t start = c - 1;
    while (start > 0 && is_number_cell(sheet, r, start - 1)) --start;
    return RangeRef::from_corners(r, start, r, c - 1);
  }
  return std::nullopt;
}

}  // namespace

// Picks the target box, then handles one cell and a larger box separately. The function name is
// upper-cased and used as given, without a check against the function list. A single cell returns
// the formula it placed or offered; the other successful paths return null.
CommandResult auto_sum_command(EngineState& state, const JsonValue& params) {
  const std::string function = ascii::uppered(param_str(params, "function").value_or("SUM"));
  const WorkbookWindow* window = state.active_window();
  if (!window) return no_workbook();
  const std::size_t si = window->workbook->active_sheet;
  const Sheet* sheet = window->workbook->sheet(si);
  if (!sheet) return no_workbook();

  // With several selected ranges only the last one counts, and with none the active cell stands
  // in. A "range" parameter overrides both, and there the first range is taken.
  RangeRef target = window->selection.empty() ? RangeRef::single(window->active_cell) : window->selection.back();
  if (param_str(params, "range")) {
    auto ranges = param_range_or_selection(state, params);
    if (!ranges) return std::unexpected(std::move(ranges.error()));
    if (!ranges->empty()) target = ranges->front();
  }
  // The code below reads box.start as the top left corner and box.end as the bottom right one.
  const RangeRef box = RangeRef::from_corners(target.start.row, target.start.col, target.end.row, target.end.col);

  if (box.rows() * box.cols() == 1) {
    const std::optional<RangeRef> sum = single_cell_sum_range(*sheet, box.start);
    if (!sum) {
      state.ui_requests.push_back(UiRequest::start_edit("=" + function + "()"));
      return JsonValue();
    }
    const std::string formula = "=" + function + "(" + sum->to_a1() + ")";
    // Only an explicit false leaves the formula in the editor for the user to confirm. A missing
    // "enter" compares unequal to false, so the formula is written to the cell at once.
    if (param_bool(params, "enter") == std::optional<bool>(false)) {
      state.ui_requests.push_back(UiRequest::start_edit(formula));
    } else {
      JsonValue set = JsonValue::object();
      set["cell"] = box.start.to_a1();
      set["input"] = formula;
      auto done = execute_command(state, "cell.set", std::move(set));
      if (!done) return std::unexpected(std::move(done.error()));
    }
    JsonValue out = JsonValue::object();
    out["formula"] = formula;
    return out;
  }

  const std::optional<RangeRef> used = sheet->cells.extent();
  if (!used) return JsonValue();
  // Columns past the used area are left out, so selecting whole rows does not walk or total
  // thousands of blank columns. If the box starts to the right of the used area, the loops below
  // do not run and no column is collected.
  const uint32_t last_col = std::min(box.end.col, used->end.col);
  const uint32_t r1 = box.start.row;
  const uint32_t r2 = box.end.row;
  // An empty last row in the selection is taken as the place for the totals; otherwise they go one
  // row below. For rows 0 to 4 with row 4 empty, totals go in row 4 over data rows 0 to 3; with
  // row 4 filled, they go in row 5 over rows 0 to 4.
  bool last_row_empty = true;
  for (uint32_t c = box.start.col; c <= last_col && last_row_empty; ++c) {
    last_row_empty = sheet->value_at(r2, c).is_empty();
  }
  // Computed in 64 bits so that adding one cannot wrap before the check against kMaxRow, and
  // narrowed again only after that check has passed.
  const uint64_t totals_row = last_row_empty ? r2 : uint64_t(r2) + 1;
  // The test for row 0 keeps the unsigned subtraction from wrapping to a huge row number.
  const uint32_t last_data = last_row_empty ? (r2 == 0 ? 0 : r2 - 1) : r2;
  if (totals_row > kMaxRow) return command_message("There's no room below the selection for the totals.");

  std::vector<uint32_t> columns;
  for (uint32_t c = box.start.col; c <= last_col; ++c) columns.push_back(c);
  std::vector<AutoSumEntry> entries;
  entries.reserve(columns.size());
  // The formulas are worked out before the edit starts, so the edit itself only has to place them.
  for (PlacedFormula& f : autosum_formulas(uint32_t(totals_row), r1, last_data, function, columns)) {
    entries.push_back(AutoSumEntry{f.row, f.col, std::move(f.text)});
  }
  auto done = run_edit(state, [&](EditSession& s) -> CommandResult {
    // The edit works on the session's workbook, so the sheet is looked up there by index and the
    // pointer taken earlier is not used inside the edit.
    if (!s.workbook.sheet(si)) return invalid_params(kAutoSum, "no such sheet");
    return apply_autosum_entries(s, si, entries);
  });
  if (!done) return done;
  return JsonValue();
}

}  // namespace tavix
