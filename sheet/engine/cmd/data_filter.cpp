/*
 * Decides which rows below an AutoFilter's header stay visible, and carries out the commands that
 * create, change, clear, reapply and remove the filter. Criteria are kept on the sheet, keyed by
 * column offset from the range's first column. A command edits them inside an edit session and
 * then calls `apply_autofilter`, which works out column statistics where needed, tests each row
 * against the criteria and writes the rows' hidden flags. Changing criteria alone hides nothing,
 * so that call must follow. Pointers to the window or sheet taken before an edit are fetched again
 * after it.
 */
#include "sheet/engine/cmd/data_filter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sheet/core/input.h"
#include "sheet/core/text.h"
#include "sheet/engine/cmd/data_sort.h"
#include "sheet/engine/cmd/edit_find.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/format.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/detail/data_helpers.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/params.h"
#include "sheet/engine/queries.h"

namespace tavix {

namespace {

constexpr std::string_view kFilterById = "data.filterBy";

// Figures worked out once per column before the rows are tested, so that a row test doesn't have
// to scan the column again. `threshold` is the last value that still belongs to the top or bottom
// group; it stays unset for an average filter and for a column without numbers.
struct Stats {
  double mean = 0;
  std::optional<double> threshold;
};

bool has_wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The numbers below the header row r0 down to r1.
Stats column_stats(const Sheet& sheet, uint32_t r0, uint32_t r1, uint32_t col, const filter::Top10* top) {
  std::vector<double> numbers;
  // The header row is left out, and the guard keeps a range that is only a header from asking for
  // rows that lie past its end.
  if (r0 < r1) numbers = column_numbers(sheet, col, r0 + 1, r1);
  double sum = 0;
  for (const double x : numbers) sum += x;
  Stats s;
  s.mean = numbers.empty() ? 0 : sum / double(numbers.size());
  if (top != nullptr) {
    if (top->bottom) {
      std::sort(numbers.begin(), numbers.end());
    } else {
      std::sort(numbers.begin(), numbers.end(), std::greater<>());
    }
    // A percentage is turned into a count and rounded up: 30 percent of 8 numbers is 2.4, so 3
    // items are kept and the threshold is the third value in sorted order.
    const double n =
        top->percent ? std::ceil(double(top->count) * double(numbers.size()) / 100.0) : double(top->count);
    std::size_t index = 0;
    // The count is held between 1 and the number of values before it becomes an index. Asking for
    // the top 10 of 4 numbers gives index 3, the smallest of them, so all four pass; a count of 0
    // acts as 1.
    if (n > 0) index = std::size_t(std::max(1.0, std::min(n, double(numbers.size())))) - 1;
    // With no numbers the index is 0 and the size is 0, so the threshold stays unset.
    if (index < numbers.size()) s.threshold = numbers[index];
  }
  return s;
}

bool passes(const Workbook& wb, const Sheet& sheet, uint32_t row, uint32_t col, const FilterCriterion& crit,
            const Stats* stats) {
  const Value v = sheet.value_at(row, col);
  const auto cell_text = [&] { return grid_cell_text(wb, sheet, row, col); };
  switch (criterion_kind(crit)) {
    case FilterCriterionKind::Values: {
      const auto& c = std::get<filter::Values>(crit);
      // An empty cell is decided by the `blanks` flag alone and is never compared with the listed
      // texts.
      if (v.is_empty()) return c.blanks;
      const std::string shown = cell_text();
      const std::string plain = v.display_text();
      // A listed text may match either the text the grid shows or the value's plain text, ignoring
      // ASCII case, so a number formatted as 1,200.00 can be picked in that form or as its plain
      // text.
      for (const std::string& want : c.values) {
        if (equals_ascii_caseless(want, shown) || equals_ascii_caseless(want, plain)) return true;
      }
      return false;
    }
    case FilterCriterionKind::Custom: {
      const auto& c = std::get<filter::Custom>(crit);
      const std::string text = cell_text();
      // The 0 given for a cell that isn't a number is only a filler: `match_custom_condition`
      // reads the number only when the kind is Number.
      const double number = v.is_number() ? v.as_number() : 0;
      const bool a = match_custom_condition(v.kind(), text, number, c.a.first, c.a.second);
      if (!c.b) return a;
      // The second condition is evaluated only when the first hasn't settled the answer: a failed
      // first settles AND, a met first settles OR.
      if (c.and_ && !a) return false;
      if (!c.and_ && a) return true;
      return match_custom_condition(v.kind(), text, number, c.b->first, c.b->second);
    }
    case FilterCriterionKind::Top10: {
      const auto& c = std::get<filter::Top10>(crit);
      if (!v.is_number()) return false;
      if (stats == nullptr || !stats->threshold) return true;
      // The comparison includes the threshold, so ties pass together. For the values 9, 7, 7, 5
      // and a top count of 2 the threshold is 7, and three rows stay visible.
      return c.bottom ? v.as_number() <= *stats->threshold : v.as_number() >= *stats->threshold;
    }
    case FilterCriterionKind::AboveAverage: {
      const auto& c = std::get<filter::AboveAverage>(crit);
      if (!v.is_number() || stats == nullptr) return false;
      // Both comparisons are strict, so a value equal to the mean is hidden whether the filter
      // asks for above or below average.
      return c.above ? v.as_number() > stats->mean : v.as_number() < stats->mean;
    }
    case FilterCriterionKind::FillColor:
      return wb.styles->get(sheet.style_id_at(row, col)).fill.fg == std::get<filter::FillColor>(crit).color;
    case FilterCriterionKind::FontColor:
      return wb.styles->get(sheet.style_id_at(row, col)).font.color == std::get<filter::FontColor>(crit).color;
    case FilterCriterionKind::Icon:
      return !sheet.row_hidden(row);
  }
  return true;
}

// The column named by `column`: absolute letters or an offset from the
// filter range's first column.
std::expected<uint32_t, std::string> filter_column(const JsonValue& params, const RangeRef& range) {
  // Letters name a column of the sheet, while a number counts from the range's first column. In a
  // filter over C1:F20, "D" and 1 both mean column D, and "A" is refused as outside the range.
  const auto it = params.find("column");
  std::optional<uint64_t> col;
  if (it != params.end() && it->is_string()) {
    if (const auto letters = parse_column_letters(it->get_ref<const std::string&>())) col = *letters;
  } else if (it != params.end() && (it->is_number_unsigned() || it->is_number_integer())) {
    if (it->is_number_integer() && !it->is_number_unsigned() && it->get<int64_t>() < 0) {
      return invalid_params(kFilterById, "missing `column`");
    }
    // The sum is made in 64 bits after the offset is limited to 32, so a huge offset can't wrap
    // round and land inside the range.
    const uint64_t off = it->get<uint64_t>();
    if (off > UINT32_MAX) return invalid_params(kFilterById, "column outside the filter range");
    col = uint64_t(range.start.col) + off;
  } else if (it != params.end() && it->is_number_float()) {
    const double d = it->get<double>();
    // Whole numbers that arrive as floating point are accepted, so 2.0 works as 2, while 2.5,
    // negative values and non-finite ones are refused.
    if (!std::isfinite(d) || d < 0 || d != std::floor(d)) return invalid_params(kFilterById, "missing `column`");
    if (d > double(UINT32_MAX)) return invalid_params(kFilterById, "column outside the filter range");
    col = uint64_t(range.start.col) + uint64_t(d);
  }
  if (!col) return invalid_params(kFilterById, "missing `column`");
  if (*col < range.start.col || *col > range.end.col) {
    return invalid_params(kFilterById, "column outside the filter range");
  }
  return uint32_t(*col);
}

// The first recognised key wins, in the order tested here, so a request holding both `values` and
// `top` becomes a values filter. No criterion comes back both for `clear` and when no key can be
// read, and `filter_by_command` then drops the column's present criterion in either case.
std::optional<FilterCriterion> read_criterion(const JsonValue& params) {
  if (auto it = params.find("clear"); it != params.end() && it->is_boolean() && it->get<bool>()) return std::nullopt;
  if (auto it = params.find("values"); it != params.end() && it->is_array()) {
    filter::Values v;
    v.values = json_items_plain_texts(*it);
    v.blanks = param_bool(params, "blanks").value_or(false);
    return v;
  }
  if (auto it = params.find("custom"); it != params.end()) {
    filter::Custom c;
    const JsonValue& o = *it;
    const auto text_of = [&](std::string_view key) -> std::string {
      if (!o.is_object()) return {};
      const auto k = o.find(std::string(key));
      return k == o.end() ? std::string() : value_to_plain_text(*k);
    };
    const std::optional<std::string_view> op = o.is_object() ? param_str(o, "op") : std::nullopt;
    c.a = {std::string(op.value_or("=")), text_of("value")};
    // The second condition exists only when `op2` is given; without it, `and` has no effect on the
    // result.
    if (std::optional<std::string_view> op2 = o.is_object() ? param_str(o, "op2") : std::nullopt) {
      CustomCondition second = custom_filter_second_condition(*op2, o);
      c.b = filter::Comparison{std::move(second.op), std::move(second.value)};
    }
    c.and_ = o.is_object() ? param_bool(o, "and").value_or(true) : true;
    return c;
  }
  if (auto it = params.find("top"); it != params.end()) {
    filter::Top10 t;
    // Ten is the default when `top` is not an object or holds no usable `count`.
    t.count = 10;
    if (it->is_object()) {
      if (auto c = it->find("count"); c != it->end() && (c->is_number_unsigned() ||
                                                         (c->is_number_integer() && c->get<int64_t>() >= 0))) {
        t.count = uint32_t(c->get<uint64_t>() & 0xFFFFFFFFu);
      }
      t.bottom = param_bool(*it, "bottom").value_or(false);
      t.percent = param_bool(*it, "percent").value_or(false);
    }
    return t;
  }
  if (auto it = params.find("aboveAverage"); it != params.end() && it->is_boolean()) {
    return filter::AboveAverage{it->get<bool>()};
  }
  // The colour filters of the column popup: "#RRGGBB" or {"theme", "tint"}.
  if (auto it = params.find("fillColor"); it != params.end()) {
    if (std::optional<Color> c = parse_color_param(&*it)) return filter::FillColor{*c};
  }
  if (auto it = params.find("fontColor"); it != params.end()) {
    if (std::optional<Color> c = parse_color_param(&*it)) return filter::FontColor{*c};
  }
  return std::nullopt;
}

// Creates the AutoFilter over the range the data commands choose; a header
// row chosen alone reaches down over the block beneath it.
CommandResult create_autofilter(EngineState& state, const JsonValue& params) {
  std::expected<RangeRef, std::string> range = resolve_data_range(state, params);
  if (!range) return std::unexpected(range.error());
  const WorkbookWindow* w = state.active_window();
  const std::size_t index = std::size_t(w->workbook->active_sheet);
  // Only a range the caller didn't name is extended, and only downwards. A chosen A1:D1 above data
  // that reaches row 40 becomes A1:D40, with its columns unchanged; an explicit single row is kept
  // as given.
  if (!params.contains("range") && range->start.row == range->end.row) {
    const RangeRef region = current_region(*w->workbook->sheet(index), range->start.row, range->start.col);
    if (region.end.row > range->end.row) range->end.row = region.end.row;
  }
  const RangeRef r = *range;
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.sheet_mut(index);
    if (sheet == nullptr) return command_message("no such sheet");
    // The new filter starts without criteria, so creating it hides no rows.
    sheet->autofilter = AutoFilter{r, {}};
    return JsonValue{{"filter", true}, {"range", r.to_a1()}};
  });
}

// The active window's active sheet, which the filter commands work on.
std::expected<ActiveSheetView, std::string> filtered_sheet(const EngineState& state) {
  const WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const std::size_t index = std::size_t(w->workbook->active_sheet);
  const Sheet* sheet = w->workbook->sheet(index);
  if (sheet == nullptr) return command_message("no such sheet");
  return ActiveSheetView{w, index, sheet};
}

}  // namespace

bool match_custom_condition(ValueKind kind, std::string_view cell_text, double number, std::string_view op,
                            std::string_view value) {
  // -1 less, 0 equal, 1 greater, 2 unordered.
  int ord = 0;
  // Numbers are compared as numbers only when the cell holds one and the wanted text parses as
  // one. In every other case the displayed text is compared without regard to case, even for a
  // number cell.
  const std::optional<double> parsed = parse_number_text(value);
  if (kind == ValueKind::Number && parsed) {
    if (std::isnan(number) || std::isnan(*parsed)) {
      // A NaN on either side is unordered: it fails the four ordering tests and equality, and
      // passes only "<>".
      ord = 2;
    } else {
      ord = number < *parsed ? -1 : (number > *parsed ? 1 : 0);
    }
  } else {
    const std::weak_ordering o = compare_text_caseless(cell_text, value);
    ord = o < 0 ? -1 : (o > 0 ? 1 : 0);
  }
  if (op == ">") return ord == 1;
  if (op == "<") return ord == -1;
  if (op == ">=") return ord == 1 || ord == 0;
  if (op == "<=") return ord == -1 || ord == 0;
  // With a wildcard the displayed text decides and the ordering found above is ignored, even for
  // number cells. The other operators give `*` and `?` no special meaning.
  if (op == "=") return has_wildcard(value) ? custom_filter_wildcard_match(cell_text, value) : ord == 0;
  if (op == "<>") return has_wildcard(value) ? !custom_filter_wildcard_match(cell_text, value) : ord != 0;
  if (op == "beginsWith" || op == "endsWith" || op == "contains" || op == "notContains") {
    const std::string t = fold_lower(cell_text);
    const std::string v = fold_lower(value);
    if (op == "beginsWith") return t.starts_with(v);
    if (op == "endsWith") return t.ends_with(v);
    const bool found = t.find(v) != std::string::npos;
    return op == "contains" ? found : !found;
  }
  // An operator not listed above accepts the cell, so an unknown one hides no rows.
  return true;
}

// Works in two passes: all rows are judged on the sheet as it stands, and only then are flags
// written through `sheet_mut`. Keeping the passes apart means no row is judged on a half-updated
// sheet, and the read pointer isn't used once the writable sheet has been fetched.
void apply_autofilter(Workbook& workbook, std::size_t index) {
  const Sheet* sheet = workbook.sheet(index);
  if (sheet == nullptr || !sheet->autofilter) return;
  const AutoFilter af = *sheet->autofilter;
  const uint32_t r0 = af.range.start.row, r1 = af.range.end.row, c0 = af.range.start.col;
  if (r1 <= r0) return;
  std::unordered_map<uint32_t, Stats> stats;
  for (const auto& [offset, crit] : af.criteria) {
    const FilterCriterionKind k = criterion_kind(crit);
    if (k == FilterCriterionKind::Top10 || k == FilterCriterionKind::AboveAverage) {
      const auto* top = std::get_if<filter::Top10>(&crit);
      // The column is capped at the sheet's last one so that the read stays in bounds. Figures
      // gathered for a capped column go unused, because the row loop skips criteria past the edge.
      stats[offset] = column_stats(*sheet, r0, r1, uint32_t(std::min<uint64_t>(uint64_t(c0) + offset, kMaxCol)), top);
    }
  }
  std::vector<std::pair<uint32_t, bool>> outcomes;  // (row, hide)
  outcomes.reserve(std::size_t(r1 - r0));
  // The loop leaves after handling `r1` instead of testing `r <= r1`, which could never end if
  // `r1` were the largest 32-bit value.
  for (uint32_t r = r0 + 1;; ++r) {
    bool hide = false;
    // Criteria on different columns combine as AND: the first that fails hides the row. With no
    // criteria each row comes out visible, which is how `clear_filter_command` shows them again.
    for (const auto& [offset, crit] : af.criteria) {
      const uint64_t col = uint64_t(c0) + offset;
      if (col > kMaxCol) continue;
      const auto s = stats.find(offset);
      if (!passes(workbook, *sheet, r, uint32_t(col), crit, s == stats.end() ? nullptr : &s->second)) {
        hide = true;
        break;
      }
    }
    outcomes.emplace_back(r, hide);
    if (r == r1) break;
  }
  Sheet* out = workbook.sheet_mut(index);
  if (out == nullptr) return;
  for (const auto& [row, hide] : outcomes) {
    if (hide) {
      out->rows[row].hidden = true;
    } else if (auto it = out->rows.find(row); it != out->rows.end()) {
      it->second.hidden = false;
    }
  }
}

CommandResult filter_command(EngineState& state, const JsonValue& params) {
  auto view = filtered_sheet(state);
  if (!view) return std::unexpected(std::move(view.error()));
  auto [w, index, sheet] = *view;
  // A table under the active cell takes precedence: its own filter button is toggled and the
  // sheet's AutoFilter is left alone.
  if (const Table* t = sheet->table_at(w->active_cell.row, w->active_cell.col)) {
    // The name is copied so that the table can be found again in the session's writable sheet,
    // without relying on a pointer into the sheet read before the edit.
    const std::string name = t->name;
    return run_edit(state, [&](EditSession& session) -> CommandResult {
      Sheet* s = session.sheet_mut(index);
      if (s == nullptr) return command_message("no such sheet");
      for (Table& table : s->tables) {
        if (table.name != name) continue;
        if (table.filter_button) table.filter.clear();
        table.filter_button = !table.filter_button;
        break;
      }
      return JsonValue();
    });
  }
  if (sheet->autofilter) {
    return run_edit(state, [&](EditSession& session) -> CommandResult {
      Sheet* s = session.sheet_mut(index);
      if (s == nullptr) return command_message("no such sheet");
      std::vector<uint32_t> filtered;
      // The filtered rows are collected while the filter is still in place, because after the
      // reset the sheet no longer has a range or criteria to judge them by. Rows that don't count
      // as filtered keep their hidden flag.
      for (const auto& [row, info] : s->rows) {
        if (s->row_filtered(row)) filtered.push_back(row);
      }
      s->autofilter.reset();
      for (uint32_t row : filtered) s->rows[row].hidden = false;
      session.full_recalc = true;
      return JsonValue{{"filter", false}};
    });
  }
  return create_autofilter(state, params);
}

CommandResult filter_by_command(EngineState& state, const JsonValue& params) {
  auto view = filtered_sheet(state);
  if (!view) return std::unexpected(std::move(view.error()));
  auto [w, index, sheet] = *view;
  if (!sheet->autofilter) {
    // A missing filter is created first, in an edit session of its own and with empty parameters,
    // so the range comes from the selection and not from this request.
    CommandResult created = create_autofilter(state, JsonValue::object());
    if (!created) return created;
    // The edit may have replaced what the earlier pointers referred to, so both are read again
    // before the new range is used.
    w = state.active_window();
    sheet = w->workbook->sheet(index);
    if (sheet == nullptr || !sheet->autofilter) return command_message(no_filter_error());
  }
  const RangeRef range = sheet->autofilter->range;
  std::expected<uint32_t, std::string> col = filter_column(params, range);
  if (!col) return std::unexpected(col.error());
  const uint32_t offset = *col - range.start.col;
  std::optional<FilterCriterion> crit = read_criterion(params);
  CommandResult r = run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* s = session.sheet_mut(index);
    if (s == nullptr) return command_message("no such sheet");
    if (!s->autofilter) return command_message(no_filter_error());
    // The old criterion is erased first because `emplace` leaves an existing key untouched. When
    // no criterion was read, the erase alone clears this column, and filters on other columns
    // stay.
    s->autofilter->criteria.erase(offset);
    if (crit) s->autofilter->criteria.emplace(offset, std::move(*crit));
    apply_autofilter(session.workbook, index);
    session.full_recalc = true;
    return JsonValue();
  });
  if (!r) return r;
  const WorkbookWindow* after = state.active_window();
  const Sheet* done = after->workbook->sheet(index);
  return JsonValue{{"hiddenRows", done == nullptr ? 0 : count_hidden_rows(*done)}};
}

CommandResult clear_filter_command(EngineState& state, const JsonValue&) {
  auto view = filtered_sheet(state);
  if (!view) return std::unexpected(std::move(view.error()));
  const std::size_t index = view->index;
  if (!view->sheet->autofilter) return JsonValue();
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* s = session.sheet_mut(index);
    if (s == nullptr) return command_message("no such sheet");
    // Only the criteria go; the AutoFilter and its range remain, ready for new criteria. The call
    // that follows finds none and shows the range's rows.
    if (s->autofilter) s->autofilter->criteria.clear();
    apply_autofilter(session.workbook, index);
    session.full_recalc = true;
    return JsonValue();
  });
}

CommandResult reapply_filter_command(EngineState& state, const JsonValue&) {
  const WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const std::size_t index = std::size_t(w->workbook->active_sheet);
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    if (session.workbook.sheet(index) == nullptr) return command_message("no such sheet");
    // Judges the rows again with the stored criteria, which picks up cell values changed since the
    // last run. On a sheet without an AutoFilter the call returns at once and the command still
    // succeeds.
    apply_autofilter(session.workbook, index);
    session.full_recalc = true;
    return JsonValue();
  });
}

}  // namespace tavix
