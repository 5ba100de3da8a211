/*
 * Stores validation rules on a sheet and tests cell input against them. validation_command writes
 * or clears rules in the sheet's validations list, inside an edit. check_validation does the
 * testing: it finds the rule for a cell, evaluates the rule's formulas against the workbook as the
 * input would leave it, and returns the rule with a message on refusal. validate_command runs it
 * for one proposed input, and circle_invalid_command for the texts already stored in ruled cells.
 * The order of the list matters, since the first rule covering a cell governs it.
 */
#include "sheet/engine/cmd/data_validation.h"

#include <cmath>

#include "sheet/calc/side_eval.h"
#include "sheet/core/input.h"
#include "sheet/core/text.h"
#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/cmd/paste_special.h"
#include "sheet/engine/detail/command_words.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/params.h"
#include "sheet/formula/parser.h"
#include "sheet/engine/data_closures.h"
#include "sheet/engine/detail/data_helpers.h"

namespace tavix {

namespace {

// Counted for each range of a rule separately, empty cells included, so one huge range cannot use
// up the allowance of the next.
constexpr uint64_t kMaxCircledCellsPerRange = 100000;

// Strips every leading equals sign, so "=A1" and "==A1" are both stored as "A1", the form in which
// the rest of the code hands rule formulas to the evaluator.
std::string without_equals(std::string_view t) {
  while (!t.empty() && t.front() == '=') t.remove_prefix(1);
  return std::string(t);
}

// Counts UTF-8 code points by skipping continuation bytes, those of the form 10xxxxxx. "é" is the
// bytes C3 A9: C3 counts, A9 masks to 0x80 and does not, giving 1.
uint64_t count_chars(std::string_view s) {
  uint64_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Only ASCII letters are matched without regard to case; the text is compared as given, with no
// trimming here.
bool list_contains_caseless(const std::vector<std::string>& items, std::string_view text) {
  for (const std::string& item : items) {
    if (equals_ascii_caseless(item, text)) return true;
  }
  return false;
}

// The start of the first range is the cell a rule's formulas are written for, so the order of
// rule.ranges carries meaning. A rule without ranges falls back to a default CellRef.
CellRef anchor_of(const Validation& rule) { return rule.ranges.empty() ? CellRef{} : rule.ranges.front().start; }

std::string_view trim_quotes(std::string_view s) {
  while (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  return s;
}

}  // namespace

// With only one bound found, Between and NotBetween both fail, so a missing limit refuses the
// input instead of letting it through.
bool compare_with_operator(CompareOp op, bool found1, bool found2, double x, double a, double b) {
  if (!found1) return false;
  // A missing second bound arrives as NaN; using a for both limits keeps NaN out of min and max.
  // Bounds given as 10 and 1 become lo 1 and hi 10, so 5 is still between them.
  const double lo = std::isnan(b) ? a : std::min(a, b);
  const double hi = std::isnan(b) ? a : std::max(a, b);
  switch (op) {
    case CompareOp::Between: return found2 && lo <= x && x <= hi;
    case CompareOp::NotBetween: return found2 && (x < lo || x > hi);
    case CompareOp::Equal: return x == a;
    case CompareOp::NotEqual: return x != a;
    case CompareOp::Greater: return x > a;
    case CompareOp::Less: return x < a;
    case CompareOp::GreaterOrEqual: return x >= a;
    case CompareOp::LessOrEqual: return x <= a;
  }
  return false;
}

std::vector<std::string> validation_list_items(const Workbook& workbook, std::size_t sheet, const Validation& rule) {
  const std::string_view source = trim_unicode(rule.f1);
  bool reference = false;
  // A leading quote marks a literal list. Otherwise a "!" means a reference to a sheet, and the
  // remaining texts are parsed to see whether they are a lone reference, name or structured
  // reference. A text that does not parse is split as a literal list.
  if (!source.starts_with('"')) {
    if (source.find('!') != std::string_view::npos) {
      reference = true;
    } else if (auto parsed = parse_formula(source)) {
      const ExprKind k = parsed->kind();
      reference = k == ExprKind::Ref || k == ExprKind::Name || k == ExprKind::Structured;
    }
  }
  std::vector<std::string> items;
  if (!reference) {
    std::string_view rest = trim_quotes(source);
    // Blank pieces are dropped: "Yes, ,No" in quotes gives Yes and No. With no comma left, substr
    // takes the whole remainder and the loop ends after handling it.
    while (true) {
      const std::size_t comma = rest.find(',');
      const std::string_view piece = trim_unicode(rest.substr(0, comma));
      if (!piece.empty()) items.emplace_back(piece);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    return items;
  }
  const CellRef at = anchor_of(rule);
  const Value v = evaluate_formula_text(workbook, sheet, at.row, at.col, source);
  // An array gives one item per display text and a single value gives one item. An empty or error
  // result gives no items, and a List rule with no items refuses every input it tests.
  if (v.is_array()) {
    items = array_display_texts(v);
  } else if (!v.is_empty() && !v.is_error()) {
    items.push_back(v.display_text());
  }
  return items;
}

// Returns the first rule in list order that covers the cell, or null. The pointer refers into
// sheet.validations, so it must not be used after that vector changes.
const Validation* validation_at(const Sheet& sheet, uint32_t row, uint32_t col) {
  for (const Validation& v : sheet.validations) {
    for (const RangeRef& r : v.ranges) {
      if (r.contains(CellRef{row, col})) return &v;
    }
  }
  return nullptr;
}

// Offers items only when the governing rule is a List with its dropdown switched on. Any other
// case, a missing sheet included, gives an empty vector.
std::vector<std::string> validation_dropdown_items(const Workbook& workbook, std::size_t sheet_index, uint32_t row,
                                                   uint32_t col) {
  const Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return {};
  const Validation* rule = validation_at(*sheet, row, col);
  if (rule == nullptr || rule->kind != ValidationKind::List || !rule->in_cell_dropdown) return {};
  return validation_list_items(workbook, sheet_index, *rule);
}

std::optional<std::pair<Validation, std::string>> check_validation(const Workbook& workbook, std::size_t sheet_index,
                                                                   uint32_t row, uint32_t col,
                                                                   std::string_view input) {
  const Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return std::nullopt;
  const Validation* rule = validation_at(*sheet, row, col);
  if (rule == nullptr || rule->kind == ValidationKind::Any || !rule->show_error) return std::nullopt;
  // With allow_blank off, empty input goes on to the checks below; a TextLength rule then sees a
  // length of 0.
  if (input.empty() && rule->allow_blank) return std::nullopt;
  const Value parsed = parse_cell_input(input, workbook.date_system == DateSystem::D1904).value;

  // The rule sees the workbook as it would be with the input in the cell.
  std::optional<Workbook> scratch;
  // The scratch workbook is built only when the input would change the cell's value. It lets a
  // formula that reads the cell itself, such as a count of duplicates, see the new value; the
  // caller's workbook stays untouched.
  if (!value_equal(parsed, sheet->value_at(row, col))) {
    scratch.emplace(begin_edit_session(workbook));
    if (Sheet* s = scratch->sheet_mut(sheet_index)) {
      s->cells.put(row, col, Cell::from_value(parsed, sheet->style_id_at(row, col)));
    }
  }
  // wb may refer to scratch, so scratch has to live until the rule has been evaluated.
  const Workbook& wb = scratch ? *scratch : workbook;
  const CellRef anchor = anchor_of(*rule);
  bool ok = false;
  switch (rule->kind) {
    case ValidationKind::Whole:
    case ValidationKind::Decimal:
    case ValidationKind::Date:
    case ValidationKind::Time:
    case ValidationKind::TextLength: {
      double x = 0;
      if (rule->kind == ValidationKind::TextLength) {
        x = double(count_chars(input));
      } else {
        // Leaving the switch here keeps ok false, so text is refused under the numeric and date
        // kinds.
        if (!parsed.is_number()) break;
        x = parsed.as_number();
        // Comparing with the truncated value refuses 3.5 (truncated to 3) and accepts 3. The
        // negated equality also refuses NaN.
        if (rule->kind == ValidationKind::Whole && !(x == std::trunc(x))) break;
      }
      const ValidationFormulaContext at{&wb, sheet_index, row, col, anchor.row, anchor.col};
      // The formula context carries both the tested cell and the rule's anchor, the two positions
      // needed to shift relative references from one to the other.
      const std::optional<double> a = validation_formula_number(at, rule->f1);
      const std::optional<double> b =
          rule->f2 ? rule_f2_number(wb, sheet_index, CellRef{row, col}, anchor, *rule->f2) : std::nullopt;
      // The has_value flags tell a missing bound from a real zero; the fallback values 0 and NaN
      // only fill the arguments.
      ok = compare_with_operator(rule->op, a.has_value(), b.has_value(), x, a.value_or(0), b.value_or(NAN));
      break;
    }
    case ValidationKind::List:
      ok = list_contains_caseless(validation_list_items(wb, sheet_index, *rule), input);
      break;
    case ValidationKind::Custom: {
      const ValidationFormulaContext at{&wb, sheet_index, row, col, anchor.row, anchor.col};
      const std::expected<bool, CellError> t = validation_formula_value(at, rule->f1).to_bool();
      // A result that cannot be read as a boolean counts as a refusal, just like false.
      ok = t && *t;
      break;
    }
    case ValidationKind::Any:
      ok = true;
      break;
  }
  if (ok) return std::nullopt;
  std::string message = rule->error_message.empty() ? std::string(kDefaultValidationMessage) : rule->error_message;
  return std::make_pair(*rule, std::move(message));
}

CommandResult validation_command(EngineState& state, const JsonValue& params) {
  std::expected<std::vector<RangeRef>, std::string> ranges = param_range_or_selection(state, params);
  if (!ranges) return std::unexpected(ranges.error());
  std::expected<std::size_t, std::string> sheet = param_sheet_range(state, params);
  if (!sheet) return std::unexpected(sheet.error());
  const std::size_t si = *sheet;
  // Clearing is handled before "type" is looked at, so it needs no other rule settings.
  if (param_bool(params, "clear").value_or(false)) {
    return run_edit(state, [&](EditSession& session) -> CommandResult {
      Sheet* s = session.sheet_mut(si);
      if (s == nullptr) return command_message("no such sheet");
      remove_validation_ranges(s->validations, *ranges);
      return JsonValue();
    });
  }
  const std::optional<std::string_view> type = param_str(params, "type");
  // Without a type there is no rule to build, so the command only queues the dialog request and
  // leaves the sheet alone.
  if (!type) {
    state.ui_requests.push_back(UiRequest::dialog("dataValidation"));
    return JsonValue();
  }
  Validation rule;
  rule.ranges = *ranges;
  rule.kind = enum_from_command_word<ValidationKind>(*type).value_or(ValidationKind::Any);
  rule.op = compare_op_named(param_str(params, "operator").value_or("between")).value_or(CompareOp::Between);
  rule.f1 = without_equals(param_str(params, "formula1").value_or(""));
  if (std::optional<std::string_view> f2 = param_str(params, "formula2")) rule.f2 = without_equals(*f2);
  rule.allow_blank = param_bool(params, "ignoreBlank").value_or(true);
  rule.in_cell_dropdown = param_bool(params, "dropdown").value_or(true);
  rule.input_title = std::string(param_str(params, "inputTitle").value_or(""));
  rule.input_message = std::string(param_str(params, "inputMessage").value_or(""));
  rule.error_title = std::string(param_str(params, "errorTitle").value_or(""));
  rule.error_message = std::string(param_str(params, "errorMessage").value_or(""));
  const std::string_view style = param_str(params, "errorStyle").value_or("stop");
  rule.error_style = style == "warning"       ? ErrorStyle::Warning
                     : style == "information" ? ErrorStyle::Information
                                              : ErrorStyle::Stop;
  // The window's "show" boxes; a caller that does not give them gets both.
  rule.show_input = param_bool(params, "showInput").value_or(true);
  rule.show_error = param_bool(params, "showError").value_or(true);
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* s = session.sheet_mut(si);
    if (s == nullptr) return command_message("no such sheet");
    // The ranges are taken from the existing rules before the new one is appended. validation_at
    // stops at the first match, so an older rule still covering a cell would win over the new one.
    remove_validation_ranges(s->validations, *ranges);
    s->validations.push_back(rule);
    return JsonValue();
  });
}

CommandResult validate_command(EngineState& state, const JsonValue& params) {
  const WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const std::size_t si = std::size_t(w->workbook->active_sheet);
  std::expected<std::optional<CellRef>, std::string> cell = param_cell_named(state, params, "cell", si);
  if (!cell) return std::unexpected(cell.error());
  const CellRef at = cell->value_or(w->active_cell);
  const std::string_view input = param_str(params, "input").value_or("");
  auto refused = check_validation(*w->workbook, si, at.row, at.col, input);
  // This also answers for cells that have no rule, since check_validation returns none for them.
  if (!refused) return JsonValue{{"ok", true}};
  return JsonValue{{"ok", false},
                   {"message", refused->second},
                   {"title", refused->first.error_title},
                   {"style", enum_name(refused->first.error_style)}};
}

CommandResult circle_invalid_command(EngineState& state, const JsonValue&) {
  const WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const std::size_t si = std::size_t(w->workbook->active_sheet);
  const Sheet* sheet = w->workbook->sheet(si);
  JsonValue invalid = JsonValue::array();
  if (sheet == nullptr) return JsonValue{{"invalid", invalid}};
  const std::optional<RangeRef> used = sheet->used_range();
  for (const Validation& rule : sheet->validations) {
    for (const RangeRef& r : rule.ranges) {
      if (!used) continue;
      // Clipping to the used range keeps a rule on a whole column from walking its empty rows.
      const std::optional<RangeRef> clip = RangeRef::intersect(r, *used);
      if (!clip) continue;
      uint64_t visited = 0;
      // The end tests sit at the bottom of both loops, so the last row and column are visited and
      // the counters are not stepped past them. Once the cap is reached, both loop conditions fail
      // together.
      for (uint32_t row = clip->start.row; visited < kMaxCircledCellsPerRange; ++row) {
        for (uint32_t col = clip->start.col; visited < kMaxCircledCellsPerRange; ++col) {
          ++visited;
          const std::string text = sheet->input_text_at(row, col);
          // Empty cells are skipped before the check, so they are not listed even when their rule
          // disallows blanks.
          if (!text.empty() && check_validation(*w->workbook, si, row, col, text)) {
            invalid.push_back(CellRef{row, col}.to_a1());
          }
          if (col == clip->end.col) break;
        }
        if (row == clip->end.row) break;
      }
    }
  }
  return JsonValue{{"invalid", invalid}};
}

}  // namespace tavix
