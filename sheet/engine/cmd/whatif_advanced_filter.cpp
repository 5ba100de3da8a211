// `data.advancedFilter`: the rows of a list that satisfy a criteria range,
// shown in place (the others hidden) or copied as values under a copy of
// the header row.
//
// A criteria range has a header row of labels and rows of conditions: the
// rows are alternatives, the cells of one row must all hold. A cell under a
// label of the list is a value condition on that column; a formula under a
// label that names no column is computed for every list row, moved down as
// a formula copied down from the first data row would be.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "sheet/calc/side_eval.h"
#include "sheet/core/conventions.h"
#include "sheet/core/input.h"
#include "sheet/core/text.h"
#include "sheet/engine/cmd/edit_find.h"
#include "sheet/engine/cmd/whatif.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/params.h"
#include "sheet/engine/queries.h"
#include "sheet/formula/language.h"
#include "sheet/formula/rewrite.h"

namespace tavix {

namespace {

// Filters a list in three stages. `advanced_filter_command` first resolves the ranges and turns
// the criteria cells into `CriteriaRow`s; `row_matches` then tests the data rows one by one and
// the answers go into `wanted`, where index k stands for sheet row r1 + 1 + k. Finally one edit
// session either hides and shows rows or writes the gathered copies. Arguments are checked and
// list values read from the window's workbook before that session opens, so a bad argument leaves
// the workbook unchanged.
constexpr std::string_view kId = "data.advancedFilter";
constexpr uint64_t kMaxListCells = 50'000'000;
constexpr uint32_t kMaxCriteriaColumns = 1024;
constexpr uint32_t kMaxCriteriaRows = 10'000;

// The column is relative to the list, so `row_matches` adds the list's first column to reach the
// sheet column.
struct ValueCondition {
  uint32_t column = 0;  // list column, from 0
  Value criterion;
};
// Owns its formula tree, which makes a `CriteriaRow` move-only. The row and column are the place
// the formula is evaluated from, whichever list row is being tested.
struct ComputedCondition {
  std::unique_ptr<FormulaTree> tree;
  uint32_t row = 0, col = 0;  // the criteria cell
};
using CriteriaCondition = std::variant<ValueCondition, ComputedCondition>;
using CriteriaRow = std::vector<CriteriaCondition>;

// List headers and criteria headers both pass through here, so " Price " and "PRICE" are the same
// label. It is the shown text that counts, not the stored value.
std::string label_of(const Workbook& book, const Sheet& sheet, uint32_t row, uint32_t col) {
  return fold_lower(trim_unicode(grid_cell_text(book, sheet, row, col)));
}

// The tolerance grows with the criterion but does not shrink below 1e-12: it is 1e-6 for 1,000,000
// and 1e-12 for 0.3, so 0.1 + 0.2 matches 0.3. Criteria with an operator use `order_of` instead,
// which compares exactly.
bool same_number(double x, double c) { return std::fabs(x - c) <= std::max(std::fabs(c), 1.0) * 1e-12; }

// `None` means the two sides can't be compared. It fails "=", "<", ">", "<=" and ">=", but
// satisfies "<>" with a number, which asks only for anything but `Equal`.
enum class Order { None, Less, Equal, Greater };

Order order_of(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return Order::None;
  return a < b ? Order::Less : (a > b ? Order::Greater : Order::Equal);
}

// The "=" test of a text criterion without a number: wildcards or exact
// equality, both without regard to case.
bool text_equals(const std::string& shown, std::string_view rest) {
  const std::string t = fold_lower(shown), pattern = fold_lower(rest);
  if (rest.find_first_of("*?") != std::string_view::npos) return find_wildcard_match(t, pattern);
  return t == pattern;
}

// Splits the criterion into an operator and the rest, reduces the cell to one `Order` against the
// rest, and lets the operator judge it. ">=10" becomes ">=" and "10".
bool text_condition_holds(std::string_view s, const Value& v, const std::string& shown) {
  if (s.empty()) return true;
  std::string_view op;
  // Two-character operators are tried first; otherwise ">=10" would be read as ">" followed by
  // "=10".
  if (s.size() >= 2 && (s.starts_with("<>") || s.starts_with(">=") || s.starts_with("<="))) {
    op = s.substr(0, 2);
  } else if (s[0] == '<' || s[0] == '=' || s[0] == '>') {
    op = s.substr(0, 1);
  }
  const std::string_view rest = s.substr(op.size());
  // A bare operator asks about blankness: "<>" takes filled cells and "=" takes blank ones, where
  // a formula showing an empty text counts as blank. The other bare operators accept everything.
  if (!op.empty() && rest.empty()) {
    if (op == "<>") return !v.is_empty() && !shown.empty();
    if (op == "=") return v.is_empty() || shown.empty();
    return true;
  }
  // Read as the database functions read the same criteria cells: in the
  // interface's language, ">2,5" in Italian.
  const std::optional<double> n = parse_formula_number_text(rest, false);
  Order order = Order::None;
  if (v.is_empty()) {
    order = Order::None;
  } else if (v.is_number()) {
    // A number has no order against a criterion that isn't one, so "<abc" rejects numeric cells.
    order = n ? order_of(v.as_number(), *n) : Order::None;
  } else if (!(n && !op.empty())) {
    // Reached for filled, non-numeric cells unless the criterion is an operator with a number. In
    // that case the order stays `None`: ">5" and "=5" reject a cell holding the text "5", while
    // "<>5" accepts it.
    const std::weak_ordering o = compare_text_caseless(shown, rest);
    order = o < 0 ? Order::Less : (o > 0 ? Order::Greater : Order::Equal);
  }
  if (op == "<") return order == Order::Less;
  if (op == ">") return order == Order::Greater;
  if (op == ">=") return order == Order::Equal || order == Order::Greater;
  if (op == "<=") return order == Order::Equal || order == Order::Less;
  if (op == "=") return n ? order == Order::Equal : text_equals(shown, rest);
  if (op == "<>") return n ? order != Order::Equal : !text_equals(shown, rest);
  // No operator: begins with.
  if (v.is_number() && n) return same_number(v.as_number(), *n);
  // Needed before the pattern test, because a criterion of "*" would otherwise match the empty
  // text of a blank cell.
  if (v.is_empty()) return false;
  // The added "*" turns the whole-text match into a prefix match: "app" becomes "app*" and takes
  // "Apple". Numeric cells get here too when the criterion is not a number, and are matched by
  // their shown text.
  return find_wildcard_match(fold_lower(shown), fold_lower(rest) + "*");
}

// Apart from text criteria, the kinds must agree: the number 5 does not match the text "5".
// `shown` is filled in by the caller only for text criteria, so the other cases must not read it.
bool value_condition_holds(const Value& criterion, const Value& v, const std::string& shown) {
  switch (criterion.kind()) {
    case ValueKind::Empty: return true;
    case ValueKind::Number: return v.is_number() && same_number(v.as_number(), criterion.as_number());
    case ValueKind::Bool: return v.is_bool() && v.as_bool() == criterion.as_bool();
    case ValueKind::Error: return v.is_error() && v.as_error() == criterion.as_error();
    case ValueKind::Array: return false;
    case ValueKind::Text: return text_condition_holds(criterion.as_text(), v, shown);
  }
  return false;
}

// Holds references, so it must not outlive the workbook it was made from. `r1` is the header row;
// data starts one row below.
struct ListView {
  const Workbook& book;
  const Sheet& sheet;
  std::size_t criteria_sheet;
  uint32_t r1, c1;
};

bool row_matches(const ListView& list, const std::vector<CriteriaRow>& criteria, uint32_t r) {
  // A criteria range of only a header row yields no rows of conditions and so filters nothing out.
  if (criteria.empty()) return true;
  for (const CriteriaRow& row : criteria) {
    bool all = true;
    for (const CriteriaCondition& condition : row) {
      if (const auto* value = std::get_if<ValueCondition>(&condition)) {
        const uint32_t col = list.c1 + value->column;
        const Value v = list.sheet.value_at(r, col);
        // The shown text is formatted only for the criteria that read it.
        const std::string shown = value->criterion.is_text() ? grid_cell_text(list.book, list.sheet, r, col)
                                                             : std::string();
        all = value_condition_holds(value->criterion, v, shown);
      } else {
        const auto& computed = std::get<ComputedCondition>(condition);
        const auto* parsed = dynamic_cast<const ParsedFormula*>(computed.tree.get());
        // A tree of any other kind can't be shifted, so the condition fails for the row without
        // stopping the command.
        if (parsed == nullptr) {
          all = false;
        } else {
          // Row r1 + 1 is the unshifted case. With the header in row index 0, testing row index 3
          // moves the formula down by 2, so a reference to C2 reads C4. The shift works on a copy,
          // leaving the stored tree as it was for the next row.
          const FormulaExpr moved = shift_references(FormulaExpr(parsed->expr()), int64_t(r) - (list.r1 + 1), 0);
          const Value result = evaluate_in_cell(list.book, list.criteria_sheet, computed.row, computed.col, moved);
          // A result that does not convert to a boolean counts as false, so one failing formula
          // does not end the whole filter.
          const std::expected<bool, CellError> b = result.to_bool();
          all = b.has_value() && *b;
        }
      }
      // Conditions run from left to right, so one that fails spares the evaluation of formulas to
      // its right.
      if (!all) break;
    }
    if (all) return true;
  }
  return false;
}

}  // namespace

CommandResult advanced_filter_command(EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& book = *window->workbook;
  TargetRange list_range;
  // Without a text under `range`, the list is the region around the active cell of the active
  // sheet, and its first row serves as the header.
  if (param_str(params, "range")) {
    auto r = param_range_ref(state, params, "range", kId);
    if (!r) return std::unexpected(r.error());
    list_range = *r;
  } else {
    const Sheet* active = book.sheet(book.active_sheet);
    if (active == nullptr) return no_workbook();
    list_range = TargetRange{book.active_sheet,
                             current_region(*active, window->active_cell.row, window->active_cell.col)};
  }
  auto criteria_range = param_range_ref(state, params, "criteria", kId);
  if (!criteria_range) return std::unexpected(criteria_range.error());

  const RangeRef list = list_range.range;
  // The product is taken in 64 bits, since 100,000 rows by 50,000 columns already overflows 32. A
  // list of exactly `kMaxListCells` cells is still accepted.
  if (uint64_t(list.rows()) * list.cols() >= kMaxListCells + 1) {
    return invalid_params(kId, "the list range is too large");
  }
  const RangeRef crit = criteria_range->range;
  // Each list row may be tested against every condition, so the criteria size multiplies the cost
  // of the filter.
  if (crit.cols() > kMaxCriteriaColumns || crit.rows() > kMaxCriteriaRows) {
    return invalid_params(kId, "the criteria range is too large");
  }
  const Sheet* list_sheet = book.sheet(list_range.sheet);
  const Sheet* crit_sheet = book.sheet(criteria_range->sheet);
  if (list_sheet == nullptr || crit_sheet == nullptr) return no_workbook();

  const uint32_t r1 = list.start.row, r2 = list.end.row, c1 = list.start.col, c2 = list.end.col;
  std::vector<std::string> labels;
  labels.reserve(list.cols());
  for (uint32_t c = c1; c <= c2; ++c) labels.push_back(label_of(book, *list_sheet, r1, c));

  std::vector<CriteriaRow> criteria;
  // The second test catches wrap-around: if the last row were the largest uint32_t, `row` would
  // return to 0 and the loop would not end. The loop over the list rows has the same guard.
  for (uint32_t row = crit.start.row + 1; row <= crit.end.row && row > crit.start.row; ++row) {
    CriteriaRow conditions;
    for (uint32_t col = crit.start.col; col <= crit.end.col; ++col) {
      const CellPtr cell = crit_sheet->cell_at(row, col);
      const Value value = crit_sheet->value_at(row, col);
      const bool has_formula = cell != nullptr && cell->formula;
      // A blank cell sets no condition. A formula whose result is empty is not skipped here,
      // because it may still be a computed condition.
      if (!has_formula && value.is_empty()) continue;
      const std::string label = label_of(book, *crit_sheet, crit.start.row, col);
      std::optional<uint32_t> column;
      if (!label.empty()) {
        // When two list columns carry the same label, the leftmost one is used.
        for (uint32_t j = 0; j < labels.size(); ++j) {
          if (labels[j] == label) {
            column = j;
            break;
          }
        }
      }
      // Under a known label even a formula cell is a value condition: its present result is the
      // criterion.
      if (column) {
        conditions.emplace_back(ValueCondition{*column, value});
        continue;
      }
      // Only a formula can stand under an empty or unknown label. A constant there, or a formula
      // that yields no tree, ends the command with the message below.
      std::unique_ptr<FormulaTree> tree = has_formula ? cell->formula->parsed() : nullptr;
      if (tree == nullptr) {
        return command_message("The criteria label `" + label + "` doesn't match a column of the list.");
      }
      conditions.emplace_back(ComputedCondition{std::move(tree), row, col});
    }
    // Pushed even when empty: a blank criteria row has no condition to fail, so `row_matches`
    // accepts every list row through it.
    criteria.push_back(std::move(conditions));
  }

  const ListView view{book, *list_sheet, criteria_range->sheet, r1, c1};
  std::vector<bool> wanted;
  wanted.reserve(r2 - r1);
  const bool unique = param_bool(params, "unique").value_or(false);
  std::unordered_set<std::string> keys;
  uint64_t matched = 0;
  for (uint32_t r = r1 + 1; r <= r2 && r > r1; ++r) {
    bool want = row_matches(view, criteria, r);
    // Only rows that passed the criteria are compared, and the first of equals is kept. Rows are
    // equal when their shown texts agree without regard to case, so 1.001 and 1.002 both shown as
    // "1.00" are duplicates.
    if (want && unique) {
      std::string key;
      for (uint32_t c = c1; c <= c2; ++c) {
        // Each text behind its length, so no two lists of texts share a key.
        const std::string text = fold_lower(grid_cell_text(book, *list_sheet, r, c));
        // "ab", "c" gives "2:ab1:c" and "a", "bc" gives "1:a2:bc"; plain joining would give "abc"
        // for both.
        key += std::to_string(text.size());
        key += ':';
        key += text;
      }
      want = keys.insert(std::move(key)).second;
    }
    wanted.push_back(want);
    matched += want ? 1 : 0;
  }

  std::optional<TargetRange> copy_to;
  if (param_str(params, "copyTo")) {
    auto to = param_range_ref(state, params, "copyTo", kId);
    if (!to) return std::unexpected(to.error());
    copy_to = *to;
  }
  if (!copy_to) {
    const uint64_t hidden = uint64_t(wanted.size()) - matched;
    return run_edit(state, [&](EditSession& session) -> CommandResult {
      Sheet* out = session.sheet_mut(list_range.sheet);
      if (out == nullptr) return no_workbook();
      // The loop starts below the header, so the header row's state is left alone. Matching rows
      // that were hidden before the command are shown again.
      for (std::size_t k = 0; k < wanted.size(); ++k) {
        const uint32_t row = r1 + 1 + uint32_t(k);
        if (!wanted[k]) {
          out->rows[row].hidden = true;
        } else if (auto it = out->rows.find(row); it != out->rows.end()) {
          it->second.hidden = false;
          // A row record left with only default values is dropped, so showing a row leaves no
          // empty entry behind.
          if (it->second == LineInfo{}) out->rows.erase(it);
        }
      }
      return JsonValue{{"hiddenRows", hidden}, {"matched", matched}};
    });
  }

  // Only the top left corner of `copyTo` matters; the size comes from the list. `extent` is the
  // room the whole list would need, cut at the sheet's edge: for A1:C10 copied to E1 it is E1:G10.
  const CellRef dest = copy_to->range.start;
  const RangeRef extent = RangeRef::from_corners(dest.row, dest.col, dest.offset_clamped(list.rows() - 1, 0).row,
                                                 dest.offset_clamped(0, list.cols() - 1).col);
  // Tested against the full extent and not just the rows that matched, because all of it is
  // cleared below and clearing must not reach the list.
  if (copy_to->sheet == list_range.sheet && RangeRef::intersect(extent, list)) {
    return command_message("The extract range can't overlap the list range.");
  }
  struct OutCell {
    uint32_t row, col;
    Cell cell;
  };
  std::vector<OutCell> cells;
  uint32_t out_rows = 0;
  // Copies values and style ids, not formulas. Rows or columns that would fall off the sheet are
  // left out, though `out_rows` still counts such rows.
  auto emit_row = [&](uint32_t source_row) {
    const std::optional<CellRef> at_row = dest.offset(out_rows, 0);
    ++out_rows;
    if (!at_row) return;
    for (uint32_t c = c1; c <= c2; ++c) {
      const std::optional<CellRef> at = at_row->offset(0, c - c1);
      if (!at) break;
      cells.push_back({at->row, at->col,
                       Cell::from_value(list_sheet->value_at(source_row, c), list_sheet->style_id_at(source_row, c))});
    }
  };
  emit_row(r1);
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    if (wanted[k]) emit_row(r1 + 1 + uint32_t(k));
  }
  // The header is emitted first, so `out_rows` is at least 1 and the subtraction can't wrap. Three
  // matches copied to E1 from a three-column list give E1:G4.
  const RangeRef written = RangeRef::from_corners(dest.row, dest.col, dest.offset_clamped(out_rows - 1, 0).row,
                                                  extent.end.col);
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* out = session.sheet_mut(copy_to->sheet);
    if (out == nullptr) return no_workbook();
    // Clears the whole extent, so a shorter result leaves no rows of an earlier, longer one
    // beneath it. `take_cell` acts on the sheet itself, hence the separate `mark_changed` for each
    // cell removed.
    for (const CellRef& at : stored_cell_positions(*out, extent)) {
      out->take_cell(at.row, at.col);
      session.mark_changed(copy_to->sheet, at.row, at.col);
    }
    // Must follow the clearing, which would otherwise remove the new cells.
    for (OutCell& c : cells) session.put_cell(copy_to->sheet, c.row, c.col, std::move(c.cell));
    return JsonValue{{"matched", matched}, {"range", written.to_a1()}};
  });
}

}  // namespace tavix
