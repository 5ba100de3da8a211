// The pivot commands: creating pivot tables, placing fields, value field
// settings, filtering, sorting, grouping, collapsing, layout and totals,
// refreshing, changing the source, deleting, the field list queries,
// recommended pivot tables and pivot charts; and the slicer commands.
//
// Every command that changes a pivot table runs one course: read its own
// arguments, find the pivot table (by `pivot`: a name or an id; else the
// one at the active cell of the active sheet, else that sheet's last), open
// an edit session, read the source, change a copy of the record, store it,
// rewrite the report with `refresh_pivot_report` and commit. A failure
// before the commit leaves the workbook as it was.
//
// A report is ordinary cells. The refresh clears what the previous report
// occupied (`last_range`) and writes the new one; cells a user typed into
// the old report area are overwritten without asking (one undo brings them
// back), cells outside it block the refresh unless `replace` is true.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "sheet/core/ref.h"
#include "sheet/engine/command.h"
#include "sheet/engine/pivot_report.h"
#include "sheet/model/workbook.h"

namespace tavix {

// Most entries a pivot chart's report may feed it, and most suggestions.
inline constexpr std::size_t kPivotChartMaxEntries = 10'000;
inline constexpr std::size_t kRecommendMaxItems = 1'000;

// The report of pivot table `pivot` of sheet `sheet` rewritten in place;
// the range it now occupies, or the message that refused it (nothing
// changed then). `source`, when given, is the pivot table's source as just
// read from this workbook, so that it is not read twice.
std::expected<RangeRef, std::string> refresh_pivot_report(Workbook& workbook, std::size_t sheet, std::size_t pivot,
                                                          bool replace, const PivotSourceData* source = nullptr);
// Clears the cells of the report's `last_range` and forgets it.
void clear_pivot_report(Workbook& workbook, std::size_t sheet, std::size_t pivot);

// The text binding a chart to a pivot table: the sheet name as references
// write it, "!", the pivot table's name.
std::string quote_pivot_binding(std::string_view sheet, std::string_view pivot);
// The series of a chart that shows a report placed with its top-left cell
// at (top, left) of the sheet: categories the innermost row labels of the
// leaf rows, one series per item data column. Refused with more than
// 10,000 entries (leaf rows times series).
std::expected<std::vector<Series>, std::string> pivot_chart_series(std::string_view sheet, uint32_t top, uint32_t left,
                                                                   const PivotReport& report);

// "Sum", "Count Numbers", ... as default captions use them.
std::string_view pivot_function_label(PivotFunction f) noexcept;
// The function a word names ("avg", "countNumbers", ...), or none.
std::optional<PivotFunction> parse_pivot_function(std::optional<std::string_view> word) noexcept;

}  // namespace tavix
