/*
 * Answers one question at a time for loops that run elsewhere: what a bound or field name
 * evaluates to, which cell or month matches, and which text refers to a report column. Source
 * columns are found through one shared name lookup, while calculated fields go through
 * match_trimmed_names. The chart series is built on the column reference and is dropped when that
 * reference can't be made. Most failed lookups give an empty optional, but an unknown name in a
 * calculated field reads as 0.
 */
#include "sheet/engine/detail/data_helpers.h"
#include "sheet/engine/data_closures.h"

#include <cmath>

#include "common/text/ascii.h"
#include "common/text/double_quoted.h"
#include "sheet/calc/side_eval.h"
#include "sheet/engine/cf_eval.h"
#include "sheet/engine/cmd/paste_special.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/pivot_shared.h"
#include "sheet/formula/print.h"

namespace tavix {

namespace {

// When names repeat, the first position wins.
std::optional<std::size_t> matching(std::span<const std::string> names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (ascii::iequal(names[i], name)) return i;
  return std::nullopt;
}

bool inside(const RangeRef& r, uint32_t row, uint32_t col) noexcept {
  return r.start.row <= row && row <= r.end.row && r.start.col <= col && col <= r.end.col;
}

}  // namespace

std::optional<double> rule_f2_number(const Workbook& workbook, std::size_t sheet, CellRef target, CellRef anchor,
                                     std::string_view f2) {
  // The text must be moved before it is evaluated: a relative A2 written for anchor B2 has to read
  // A5 when the target is B5.
  const std::string moved = relocate_formula_text(f2, anchor, target);
  const Value v = evaluate_formula_text(workbook, sheet, target.row, target.col, moved);
  const std::expected<double, CellError> x = v.to_number();
  if (!x) return std::nullopt;
  return *x;
}

std::optional<CellRef> first_key_in_area(std::span<const CellRef> keys, const RangeRef& a,
                                         const std::optional<RangeRef>& b) {
  for (const CellRef& k : keys) {
    // A key in the overlap of both areas is skipped, and the scan goes on to the next one.
    if (inside(a, k.row, k.col) && !(b && inside(*b, k.row, k.col))) return k;
  }
  return std::nullopt;
}

Value resolve_calc_field_name(std::span<const std::string> source_columns, std::span<const std::size_t> referenced,
                              std::span<const PivotAggregate> aggregates, std::size_t resolved_values,
                              std::string_view name) {
  const std::optional<std::size_t> i = matching(source_columns, name);
  if (!i) return Value::number(0);
  std::optional<std::size_t> j;
  for (std::size_t k = 0; k < referenced.size() && !j; ++k)
    if (referenced[k] == *i) j = k;
  if (!j) return Value::number(0);
  // The aggregates hold the resolved value fields first, then one entry for each referenced
  // column. With 2 resolved values and referenced columns {0, 3}, a name matching column 3 has j =
  // 1 and reads aggregates[3].
  const std::size_t at = resolved_values + *j;
  if (at >= aggregates.size()) return Value::number(0);
  const PivotAggregate& g = aggregates[at];
  if (g.error) return Value::error(*g.error);
  if (!std::isfinite(g.sum)) return Value::error(CellError::Num);
  // Negative zero compares equal to 0, so this turns it into plain zero.
  return Value::number(g.sum == 0 ? 0.0 : g.sum);
}

bool month_offset_matches(int32_t base_year, int32_t base_month, std::optional<std::pair<int32_t, int32_t>> date,
                          int32_t offset) {
  if (!date) return false;
  // Months are counted from zero in 64 bits, so a large offset can't overflow the sum.
  const int64_t t = int64_t(base_month) - 1 + offset;
  // Plain division would round towards zero. From January 2024 with offset -1, t is -1 and q is
  // -1, which gives month 12 of 2023.
  const int64_t q = t >= 0 ? t / 12 : -((-t + 11) / 12);  // floor
  return date->first == base_year + q && date->second == t - 12 * q + 1;
}

std::string invalid_reference_message() { return "The reference isn't valid."; }

// Positions count from zero. With top 2, left 1, column offset 0 and row offsets {0, 1, 2, 5}, the
// runs become $B$3:$B$5 and $B$8, each with its own sheet prefix. Runs follow the order given, as
// nothing is sorted here.
std::optional<std::string> column_rows_reference(std::string_view sheet, uint32_t top, uint32_t left,
                                                 uint32_t column_offset, std::span<const uint32_t> row_offsets) {
  if (row_offsets.empty()) return std::nullopt;
  // A reference past the sheet's last column or row could not be read back.
  const uint64_t col = uint64_t(left) + column_offset;
  if (col > kMaxCol) return std::nullopt;
  const std::string prefix = quote_name_if_needed(sheet) + "!";
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < row_offsets.size();) {
    std::size_t j = i;
    while (j + 1 < row_offsets.size() && uint64_t(row_offsets[j + 1]) == uint64_t(row_offsets[j]) + 1) ++j;
    // The sums are made in 64 bits so that a position past the limit is seen by the check below
    // instead of wrapping to a small row.
    const uint64_t first = uint64_t(top) + row_offsets[i], last = uint64_t(top) + row_offsets[j];
    if (last > kMaxRow || first > kMaxRow) return std::nullopt;
    std::string part = prefix + absolute_cell_address(uint32_t(first), uint32_t(col));
    if (last != first) part += ":" + absolute_cell_address(uint32_t(last), uint32_t(col));
    parts.push_back(std::move(part));
    i = j + 1;
  }
  if (parts.size() == 1) return parts.front();
  std::string joined = "(";
  for (std::size_t k = 0; k < parts.size(); ++k) joined += (k ? "," : "") + parts[k];
  return joined + ")";
}

std::optional<Series> value_column_series(std::string_view sheet, const std::optional<std::string>& categories,
                                          uint32_t top, uint32_t left, std::span<const uint32_t> data_rows,
                                          uint32_t column_offset, std::string_view caption) {
  std::optional<std::string> values = column_rows_reference(sheet, top, left, column_offset, data_rows);
  if (!values) return std::nullopt;
  Series s;
  // Quoting makes the caption a text literal, so a caption such as A1 isn't read as a reference.
  s.name = double_quoted(caption);
  s.values = std::move(*values);
  s.categories = categories;
  return s;
}

std::optional<ResolvedValueField> resolve_value_field(std::span<const std::string> source_columns,
                                                      std::span<const std::string> calc_fields,
                                                      const PivotValue& value) {
  // Source columns are tried first, so a calculated field with the same name as one is not
  // reached.
  if (std::optional<std::size_t> i = matching(source_columns, value.source_col))
    return ResolvedValueField{SourceColumnIndex{*i}, value};
  if (std::optional<std::size_t> i = match_trimmed_names(std::span(&value.source_col, 1), calc_fields).front())
    return ResolvedValueField{CalcFieldIndex{*i}, value};
  return std::nullopt;
}

std::optional<ResolvedFilterField> resolve_filter_field(std::span<const std::string> source_columns,
                                                        const PivotTable& pivot, const PivotFilter& filter) {
  const std::optional<std::size_t> i = matching(source_columns, filter.source_col);
  if (!i) return std::nullopt;
  ResolvedFilterField out{filter, *i, std::nullopt};
  for (const std::vector<PivotField>* area : {&pivot.rows, &pivot.columns}) {
    for (const PivotField& f : *area) {
      if (ascii::iequal(f.source_col, filter.source_col)) {
        out.date_group = f.date_group;
        // The first field of this name ends the search even when it has no date grouping; rows are
        // looked at before columns.
        return out;
      }
    }
  }
  return out;
}

}  // namespace tavix
