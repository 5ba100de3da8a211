/*
 * Turns typed text into cell content and writes it through edit sessions. `parse_cell_entry`
 * decides whether the text clears the cell, is verbatim text, a formula or a constant, and settles
 * the style that goes with it; it may add styles to the workbook but does not write the cell. The
 * commands check their parameters, then parse, write and mark cells as changed inside the body
 * handed to `run_edit`. Single cells, array formulas and blocks of JSON values share this parser,
 * except that JSON booleans and numbers in a block skip it.
 */
#include "sheet/engine/detail/cell_entry.h"

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "sheet/core/input.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/params.h"
#include "sheet/numfmt/format.h"
#include "sheet/formula/language.h"
#include "sheet/formula/walk.h"
#include "sheet/functions/registry.h"
#include "sheet/model/formula_language.h"

namespace tavix {

// ---------------------------------------------------------------------------
// Styles

StyleId style_with_number_format(StyleTable& styles, StyleId id, std::string_view code) {
  // Works on a copy of the style and interns the result, because other cells may use the same id;
  // changing the table's entry in place would restyle them too.
  Style style = styles.get(id);
  style.num_fmt = shared_str_from(code);
  return styles.intern(std::move(style));
}

StyleId style_with_wrap_text(StyleTable& styles, StyleId id) {
  Style style = styles.get(id);
  style.align.wrap = true;
  return styles.intern(std::move(style));
}

// ---------------------------------------------------------------------------
// The parser

namespace {

bool is_ascii_letter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The formula body of the text, or none when the text is no formula: "="
// and the rest; or a sign followed by "(" or a letter, when the whole text
// is not a number ("-A1" and "+SUM(A1:A2)" keep their sign).
std::optional<std::string_view> formula_body(std::string_view text) {
  // The text must not be empty, since front() needs a character; `parse_cell_entry` handles empty
  // text before it calls this.
  if (text.front() == '=') return text.substr(1);
  // A sign before a digit is left to the constant parser, so "-5" is no formula. A lone "-" is too
  // short to count as one.
  if (text.size() > 1 && (text[0] == '-' || text[0] == '+') && (text[1] == '(' || is_ascii_letter(text[1])) &&
      !parse_number_text(text)) {
    return text;
  }
  return std::nullopt;
}

// Parses the body; when that fails, again with one more ")" each time, up
// to kMaxAutoClosedParens of them. The error is the last attempt's.
std::expected<std::unique_ptr<FormulaTree>, std::string> parse_with_closing(std::string_view body) {
  std::string attempt(body);
  auto parsed = parse_formula_text(attempt);
  // "SUM(A1:A2" fails as typed and succeeds after one added parenthesis. Text that is wrong in
  // some other way is parsed once as typed and once more for each added parenthesis before it is
  // given up.
  for (int added = 0; !parsed && added < kMaxAutoClosedParens; ++added) {
    attempt.push_back(')');
    parsed = parse_formula_text(attempt);
  }
  if (!parsed) return std::unexpected("There's a problem with this formula: " + parsed.error());
  return parsed;
}

// The first call of a known function, in walk order, whose argument count
// that function does not take.
std::optional<std::string> argument_count_error(const FormulaTree& tree) {
  const FormulaExpr* root = formula_expr(&tree);
  if (!root) return std::nullopt;
  std::optional<std::string> error;
  for_each_node(*root, [&](const FormulaExpr& node) {
    // The walk goes on after the first finding, so later nodes must be skipped or they would
    // replace the message.
    if (error || !node.is(ExprKind::Function)) return;
    const FunctionNode& call = node.as_function();
    const FunctionSpec* spec = FunctionRegistry::global().lookup(call.name.view());
    // An unknown function name is no entry error here; the formula is accepted without a count
    // check.
    if (!spec) return;
    const uint64_t n = call.args.size();
    // The limit of 255 arguments holds even for a function whose own maximum is higher. A call
    // with 256 arguments then gets the "too many" message.
    if (n < 256 && spec->min_args <= n && n <= spec->max_args) return;
    std::string message(spec->name);
    message += n < spec->min_args ? " has too few arguments. Use " : " has too many arguments. Use ";
    message += spec->signature;
    error = std::move(message);
  });
  return error;
}

// The format a General cell takes for a formula that starts with a date or
// time function; only the beginning counts, so "=DATE(2024,1,1)+7" matches
// and "=1+NOW()" does not.
std::optional<std::string_view> formula_number_format(std::string_view printed) {
  // The opening parenthesis is part of each prefix, so "DATEVALUE(A1)" does not match "DATE(". The
  // text is matched without its equals sign and with ASCII letters in either case.
  struct Prefix {
    std::string_view start;
    std::string_view code;
  };
  static constexpr std::array<Prefix, 7> kPrefixes{{
      {"DATE(", "m/d/yyyy"},
      {"TODAY(", "m/d/yyyy"},
      {"EDATE(", "m/d/yyyy"},
      {"EOMONTH(", "m/d/yyyy"},
      {"WORKDAY(", "m/d/yyyy"},
      {"NOW(", "m/d/yyyy h:mm"},
      {"TIME(", "h:mm AM/PM"},
  }};
  for (const Prefix& p : kPrefixes) {
    if (printed.size() < p.start.size()) continue;
    bool match = true;
    for (std::size_t i = 0; i < p.start.size() && match; ++i) {
      char c = printed[i];
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
      match = c == p.start[i];
    }
    if (match) return p.code;
  }
  return std::nullopt;
}

bool is_general(const StyleTable& styles, StyleId id) { return styles.get(id).num_fmt.view() == "General"; }

// A date moved by a number of days is a date: "=A6+30", "=A6-7" and
// "=30+A6" over a cell of this sheet shown as a date take that cell's date
// format. Any other formula (two dates subtracted, a product) keeps General.
std::optional<SharedStr> shifted_date_format(std::string_view printed, const Sheet& sheet, const StyleTable& styles) {
  const auto date_code_of = [&](std::string_view ref) -> std::optional<SharedStr> {
    const std::optional<CellRef> cell = parse_cell_ref(ref);
    if (!cell) return std::nullopt;
    const SharedStr& code = styles.get(sheet.style_id_at(cell->row, cell->col)).num_fmt;
    const Shared<ParsedFormat> format = parse_cached(code.view());
    if (!format || !has_date_section(*format)) return std::nullopt;
    return code;
  };
  const auto is_days = [](std::string_view t) { return !t.empty() && parse_plain_number(t).has_value(); };
  // The search starts at the second character so that a leading sign is not taken for the
  // operator. Exactly one plus or minus may follow: "A6+30" splits into "A6" and "30", while
  // "A6+30-1" has two and gets no date format.
  const size_t op = printed.find_first_of("+-", 1);
  if (op == std::string_view::npos || printed.find_first_of("+-", op + 1) != std::string_view::npos) return std::nullopt;
  const std::string_view left = printed.substr(0, op);
  const std::string_view right = printed.substr(op + 1);
  if (is_days(right)) return date_code_of(left);
  // Only a sum may have the number on the left. "30+A6" takes the format of A6, but "30-A6" is not
  // a date moved by days and falls through.
  if (printed[op] == '+' && is_days(left)) return date_code_of(right);
  return std::nullopt;
}

}  // namespace

// The order of the cases matters: empty text clears even a text-formatted cell, and the text
// format is tested before formulas, so "=A1" typed there stays text. `workbook` must be the
// caller's working copy, because its style table may grow here. A missing sheet is tolerated and
// gives the default style.
std::expected<ParsedEntry, std::string> parse_cell_entry(std::string_view text, std::size_t sheet_index,
                                                         uint32_t row, uint32_t col, Workbook& workbook) {
  const Sheet* sheet = workbook.sheet(sheet_index);
  StyleId style = sheet ? sheet->style_id_at(row, col) : kDefaultStyleId;

  if (text.empty()) {
    // Only a cell with the default style can be removed outright. Any other becomes an empty cell
    // that keeps its style, so clearing a value does not lose the formatting.
    if (style == kDefaultStyleId) return ParsedEntry{true, {}};
    return ParsedEntry{false, Cell::from_value(Value(), style)};
  }

  // Text format: whatever is typed is the text, verbatim.
  if (workbook.styles->get(style).num_fmt.view() == "@") {
    return ParsedEntry{false, Cell::from_value(Value::text_from_str(text), style)};
  }

  if (std::optional<std::string_view> body = formula_body(text)) {
    auto parsed = parse_with_closing(*body);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    std::unique_ptr<FormulaTree> tree = workbook.respell_lambda_calls(std::move(*parsed));
    // Must run before the next line, which hands the tree over to the Formula.
    if (std::optional<std::string> error = argument_count_error(*tree)) return std::unexpected(std::move(*error));
    Formula formula = Formula::from_tree(std::move(tree));
    // A format already chosen for the cell wins; only General gives way to one derived from the
    // formula. A leading date or time function is tried first, and a shifted date cell only when
    // that finds nothing.
    if (is_general(*workbook.styles, style)) {
      if (std::optional<std::string_view> code = formula_number_format(formula.text)) {
        style = style_with_number_format(workbook.styles.mut(), style, *code);
      } else if (sheet) {
        if (std::optional<SharedStr> date = shifted_date_format(formula.text, *sheet, *workbook.styles))
          style = style_with_number_format(workbook.styles.mut(), style, date->view());
      }
    }
    Cell cell = Cell::from_formula(std::move(formula));
    cell.style = style;
    return ParsedEntry{false, std::move(cell)};
  }

  // The date system is passed along because the same date has a different serial number in the
  // 1900 and 1904 systems.
  CellInput input = parse_cell_input(text, workbook.date_system == DateSystem::D1904);
  // The format recognized in the typed text is taken on the same terms as for formulas: it
  // replaces General and nothing else.
  if (!input.format.empty() && is_general(*workbook.styles, style)) {
    style = style_with_number_format(workbook.styles.mut(), style, input.format);
  }
  // A line feed asks for wrapped text (a carriage return alone does not).
  if (text.find('\n') != std::string_view::npos && !workbook.styles->get(style).align.wrap) {
    style = style_with_wrap_text(workbook.styles.mut(), style);
  }
  return ParsedEntry{false, Cell::from_value(std::move(input.value), style)};
}

// Gives JSON the form a user would type, ready for `parse_cell_entry`. Null becomes empty text and
// so clears a cell. A string passes unchanged and may be read as a number or formula, while an
// array or object becomes its JSON source, such as "[1,2]".
std::string value_to_plain_text(const JsonValue& value) {
  switch (value.type()) {
    case JsonValue::value_t::null: return {};
    case JsonValue::value_t::boolean: return value.get<bool>() ? "TRUE" : "FALSE";
    case JsonValue::value_t::string: return value.get<std::string>();
    default: return value.dump();
  }
}

// ---------------------------------------------------------------------------
// Commands

namespace {

constexpr std::string_view kNoSuchSheet = "no such sheet";

// Removal takes the stored cell out of the sheet instead of storing an empty one. The caller has
// to mark the cell as changed.
void write_entry(Sheet& sheet, uint32_t row, uint32_t col, ParsedEntry entry) {
  if (entry.remove) {
    sheet.take_cell(row, col);
  } else {
    sheet.set_cell(row, col, std::move(entry.cell));
  }
}

// An array formula's range reaches into a table: one cell shared is enough.
bool overlaps_table(const Sheet& sheet, const RangeRef& range) {
  for (const Table& t : sheet.tables) {
    if (RangeRef::intersect(t.range, range)) return true;
  }
  return false;
}

}  // namespace

CommandResult cell_set_command(EngineState& state, const JsonValue& params) {
  auto found = param_cell_target(state, params);
  if (!found) return std::unexpected(std::move(found.error()));
  const CellRef target = found->cell;

  const JsonValue* typed = param_value(params, "input");
  // `input` wins when both names are given; `value` is read only in its absence.
  if (!typed) typed = param_value(params, "value");
  if (!typed) return invalid_params("cell.set", "missing `input` (or `value`)");
  const std::string text = value_to_plain_text(*typed);
  const bool array = param_bool(params, "array").value_or(false);
  return cell_set_at(state, found->sheet, target, text, array);
}

CommandResult cell_set_at(EngineState& state, std::size_t sheet_index, CellRef target, std::string_view text,
                          bool array) {
  const WorkbookWindow* window = state.active_window();
  if (!window) return no_workbook();
  if (sheet_index >= window->workbook->sheets.size()) return invalid_params("sheet", "no such sheet");
  if (target.row > kMaxRow || target.col > kMaxCol) return invalid_params("cell", "outside the sheet");

  // The locked flag in a style counts only while the sheet has protection. For a locked cell the
  // window's unlocked ranges are handed to the check, which decides whether the edit may go on.
  if (const Sheet* sheet = window->workbook->sheet(sheet_index); sheet && sheet->protection) {
    const StyleId style = sheet->style_id_at(target.row, target.col);
    if (window->workbook->styles->get(style).protection.locked) {
      auto allowed = check_locked_cell_edit(*sheet, target.row, target.col, window->unlocked_ranges);
      if (!allowed) return std::unexpected(std::move(allowed.error()));
    }
  }

  const std::size_t si = sheet_index;
  auto body = [&](EditSession& s) -> CommandResult {
    if (!array) {
      auto entry = parse_cell_entry(text, si, target.row, target.col, s.workbook);
      if (!entry) return std::unexpected(std::move(entry.error()));
      Sheet* sheet = s.sheet_mut(si);
      if (!sheet) return command_message(std::string(kNoSuchSheet));
      write_entry(*sheet, target.row, target.col, std::move(*entry));
      s.mark_changed(si, target.row, target.col);
      return JsonValue();
    }

    // An array formula fills the last selected range, but only when that range lies on the active
    // sheet and contains the target. With B2:B5 selected, target B3 puts the formula in B2 for all
    // of B2:B5, while target D1 gets an array of D1 alone.
    RangeRef range = s.selection.empty() ? RangeRef::single(s.active_cell) : s.selection.back();
    if (si != s.workbook.active_sheet || !range.contains(target)) range = RangeRef::single(target);
    const bool multi = range.rows() * range.cols() > 1;
    // A single-cell array formula is allowed inside a table, so the overlap matters only for
    // larger ranges.
    if (const Sheet* sheet = s.workbook.sheet(si); multi && sheet && overlaps_table(*sheet, range)) {
      return command_message("Multi-cell array formulas aren't allowed in tables.");
    }
    // Parsed for the top-left cell, where the entry will be stored, so that cell's style decides
    // how the text is read. Parsing before any clearing also means that a bad formula returns with
    // the range untouched.
    auto entry = parse_cell_entry(text, si, range.start.row, range.start.col, s.workbook);
    if (!entry) return std::unexpected(std::move(entry.error()));
    // The formula sits in a shared block, so a copy receives the range and a new block replaces
    // the old one. A constant has no range to record: it goes into the top-left cell and the rest
    // of the range is still cleared.
    if (entry->cell.formula) {
      Formula formula = *entry->cell.formula;
      formula.array = range;
      entry->cell.formula = Shared<Formula>::make(std::move(formula));
    }
    Sheet* sheet = s.sheet_mut(si);
    if (!sheet) return command_message(std::string(kNoSuchSheet));
    // Clearing keeps each cell's style; only the first kMaxArrayClearCells
    // positions of the range (row by row) are visited.
    std::vector<PlacedCell> cleared;
    // Cells are collected first and written afterwards, because writing to the sheet during the
    // walk could disturb the storage being walked.
    for (CellEntry e : sheet->cells.iter_range(range)) {
      // Counts places in the range, not cells found: in a range 3 columns wide, the last cell of
      // the second row has position 1 * 3 + 2 = 5. The product is taken in 64 bits so that a large
      // range does not overflow it.
      const uint64_t position = uint64_t(e.row - range.start.row) * range.cols() + (e.col - range.start.col);
      if (position >= kMaxArrayClearCells) break;
      // A cell with neither value nor formula has nothing to lose, so it is neither rewritten nor
      // marked as changed.
      if (e.cell.value.is_empty() && !e.cell.formula) continue;
      cleared.push_back(PlacedCell{e.row, e.col, Cell::from_value(Value(), e.cell.style)});
    }
    for (PlacedCell& p : cleared) {
      sheet->set_cell(p.row, p.col, std::move(p.cell));
      // Cells that lost a value change what their readers compute.
      s.mark_changed(si, p.row, p.col);
    }
    if (entry->remove) {
      sheet->take_cell(range.start.row, range.start.col);
    } else {
      // Comes after the clearing, which may have emptied this same cell; in the other order the
      // new entry would be wiped.
      sheet->set_cell(range.start.row, range.start.col, std::move(entry->cell));
    }
    s.mark_changed(si, range.start.row, range.start.col);
    return JsonValue();
  };
  auto done = run_edit(state, body);
  if (!done) return done;

  JsonValue out = JsonValue::object();
  out["cell"] = target.to_a1();
  Value now;
  // The window is looked up again so that the answer reflects the state after the edit. The value
  // is that of the target cell, which for an array formula need not be the cell holding the
  // formula. Without a window or sheet it stays Empty.
  if (const WorkbookWindow* after = state.active_window()) {
    if (const Sheet* sheet = after->workbook->sheet(si)) now = sheet->value_at(target.row, target.col);
  }
  out["value"] = now.display_text();
  return out;
}

CommandResult range_set_values_command(EngineState& state, const JsonValue& params) {
  auto sheet_ranges = param_sheet_and_ranges(state, params);
  if (!sheet_ranges) return std::unexpected(std::move(sheet_ranges.error()));
  auto& [sheet_index, ranges] = *sheet_ranges;
  // Only the first range's top-left corner is used. The size of the written block comes from
  // `values`, not from the range.
  const CellRef anchor = ranges.empty() ? CellRef{} : ranges.front().start;

  const JsonValue* values = param_value(params, "values");
  if (!values || !values->is_array()) return invalid_params("range.setValues", "missing `values` (array of rows)");
  if (values->size() > kMaxSetValuesRows) return invalid_params("range.setValues", "too many rows");

  const std::size_t si = sheet_index;
  uint64_t written = 0;
  auto body = [&](EditSession& s) -> CommandResult {
    auto write = [&](std::size_t i, std::size_t j, const JsonValue& element) -> std::expected<void, std::string> {
      std::optional<CellRef> target = anchor.offset(int64_t(i), int64_t(j));
      // Elements that fall beyond the sheet are skipped without an error and are not counted as
      // written.
      if (!target) return {};
      ParsedEntry entry;
      if (element.is_boolean() || element.is_number()) {
        // JSON booleans and numbers are values already: the parser is
        // bypassed (a true under "@" stays a boolean) and the style kept.
        const Sheet* sheet = s.workbook.sheet(si);
        const StyleId style = sheet ? sheet->style_id_at(target->row, target->col) : kDefaultStyleId;
        Value v;
        if (element.is_boolean()) {
          v = Value::boolean(element.get<bool>());
        } else {
          const double d = element.get<double>();
          // A cell number must be finite, so anything else is stored as #NUM!.
          v = std::isfinite(d) ? Value::number(d) : Value::error(CellError::Num);
        }
        entry.cell = Cell::from_value(std::move(v), style);
      } else {
        // Strings are read as if typed, so "5" becomes a number in a General cell and "=A1" a
        // formula. Null becomes empty text and clears the cell.
        auto parsed = parse_cell_entry(value_to_plain_text(element), si, target->row, target->col, s.workbook);
        if (!parsed) return std::unexpected(std::move(parsed.error()));
        entry = std::move(*parsed);
      }
      Sheet* sheet = s.sheet_mut(si);
      if (!sheet) return std::unexpected(std::string(kNoSuchSheet));
      write_entry(*sheet, target->row, target->col, std::move(entry));
      s.mark_changed(si, target->row, target->col);
      ++written;
      return {};
    };
    for (std::size_t i = 0; i < values->size(); ++i) {
      const JsonValue& row = (*values)[i];
      // Rows may differ in length, and the missing places are left alone. A row that is not an
      // array counts as a single element for the first column, so [1, 2, 3] fills three cells
      // downwards.
      if (row.is_array()) {
        for (std::size_t j = 0; j < row.size(); ++j) {
          if (auto ok = write(i, j, row[j]); !ok) return std::unexpected(std::move(ok.error()));
        }
      } else if (auto ok = write(i, 0, row); !ok) {
        return std::unexpected(std::move(ok.error()));
      }
    }
    return JsonValue();
  };
  auto done = run_edit(state, body);
  if (!done) return done;
  JsonValue out = JsonValue::object();
  out["cells"] = written;
  return out;
}

CommandResult begin_edit_command(EngineState& state, const JsonValue& /*params*/) {
  // Only queues a request for the user interface to open its editor; the workbook is not touched
  // and no edit session starts.
  state.ui_requests.push_back(UiRequest::start_edit());
  return JsonValue();
}

}  // namespace tavix
