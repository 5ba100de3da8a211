// Per-element steps that other features hand to their own loops: the second
// bound of a validation rule, a scan of a cell-keyed map for the pivot
// report's placement, the resolution of pivot value fields, filter fields
// and calculated-field names, the month test of conditional formats, the
// invalid-reference text and the chart series of a pivot report's column.
//
// Each is a pure function of its arguments and of the workbook it reads;
// none changes anything or reports an error of its own. Names match when
// they have the same bytes after A-Z are lowered (nothing else folded).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/core/value.h"
#include "sheet/model/objects.h"
#include "sheet/model/tables.h"
#include "sheet/model/workbook.h"

namespace tavix {

// A validation rule's second bound at `target`: the text moved from the
// anchor cell to the target as a relative formula, evaluated there, and
// taken as a number; none for an error or a text that is no number.
std::optional<double> rule_f2_number(const Workbook& workbook, std::size_t sheet, CellRef target, CellRef anchor,
                                     std::string_view f2);

// The first key, in the map's ascending order, inside `a` and not inside
// `b` (both inclusive).
std::optional<CellRef> first_key_in_area(std::span<const CellRef> keys, const RangeRef& a,
                                         const std::optional<RangeRef>& b);

// One aggregate of a pivot report cell as a calculated field reads it.
struct PivotAggregate {
  double sum = 0;
  std::optional<CellError> error;
};
// What a field name in a calculated field's formula stands for in one
// report cell: the sum of that source column there (0 when the name is of
// no source column or of none the formulas read).
Value resolve_calc_field_name(std::span<const std::string> source_columns, std::span<const std::size_t> referenced,
                              std::span<const PivotAggregate> aggregates, std::size_t resolved_values,
                              std::string_view name);

// Whether the date (year, month 1-12; none: no date) falls in the month
// `offset` months from the base month.
bool month_offset_matches(int32_t base_year, int32_t base_month, std::optional<std::pair<int32_t, int32_t>> date,
                          int32_t offset);

// "The reference isn't valid."
std::string invalid_reference_message();

// The reference text of one column of a report over the given rows: runs of
// consecutive rows as areas ('Sheet'!$B$3:$B$5), two or more runs joined by
// commas in parentheses; none for no rows or a position past 32 bits.
std::optional<std::string> column_rows_reference(std::string_view sheet, uint32_t top, uint32_t left,
                                                 uint32_t column_offset, std::span<const uint32_t> row_offsets);
// The series of one data column of a pivot report: its caption as a text
// literal, the column over the data rows, the categories given; none when
// the column has no reference.
std::optional<Series> value_column_series(std::string_view sheet, const std::optional<std::string>& categories,
                                          uint32_t top, uint32_t left, std::span<const uint32_t> data_rows,
                                          uint32_t column_offset, std::string_view caption);

// A pivot value field resolved: a source column, or a calculated field, by
// position.
struct SourceColumnIndex {
  std::size_t index;
};
struct CalcFieldIndex {
  std::size_t index;
};
struct ResolvedValueField {
  std::variant<SourceColumnIndex, CalcFieldIndex> field;
  PivotValue value;
};
std::optional<ResolvedValueField> resolve_value_field(std::span<const std::string> source_columns,
                                                      std::span<const std::string> calc_fields,
                                                      const PivotValue& value);

// A pivot filter resolved: its source column and the date grouping of the
// same field in the rows (else the columns), if any.
struct ResolvedFilterField {
  PivotFilter filter;
  std::size_t column = 0;
  std::optional<PivotDateGroup> date_group;
};
std::optional<ResolvedFilterField> resolve_filter_field(std::span<const std::string> source_columns,
                                                        const PivotTable& pivot, const PivotFilter& filter);

}  // namespace tavix
