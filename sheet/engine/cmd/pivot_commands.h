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
#include <span>
#include <utility>
#include <vector>
#include <string>
#include <string_view>

#include "sheet/core/ref.h"
#include "sheet/engine/command.h"
#include "sheet/engine/pivot_report.h"
#include "sheet/model/workbook.h"

namespace tavix {

// Most item rows a pivot chart's series refer to, and most suggestions.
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
// The reference text of grid column `col`'s cells in the grid rows `rows` of
// a report written with its grid row 0 at sheet row `top` and grid column 0
// at `left`: runs of consecutive rows as Sheet!$C$7:$C$12, several runs
// joined in parentheses; none for no rows or past the sheet's edge.
std::optional<std::string> rows_ref_text(std::string_view sheet, uint32_t top, uint32_t left, uint32_t col,
                                         std::span<const uint32_t> rows);
// The series of a chart that shows such a report: one per value column
// (its name a quoted text literal), categories the innermost row labels,
// both over at most the first 10,000 item rows.
std::vector<Series> pivot_chart_series(std::string_view sheet, uint32_t top, uint32_t left,
                                       const PivotReport& report);
// The sheet and pivot table a chart's binding names ("[Book]'My sheet'!P1"
// gives My sheet and P1), or none.
std::optional<std::pair<std::string, std::string>> parse_pivot_ref(std::string_view text);
// Whether the binding names that pivot table (ASCII case ignored).
bool pivot_ref_matches(std::string_view text, std::string_view sheet, std::string_view pivot);
// Every chart of the workbook bound to the pivot table gets the report's
// series.
void refresh_pivot_charts(Workbook& workbook, std::string_view sheet, std::string_view pivot, uint32_t top,
                          uint32_t left, const PivotReport& report);

// "Sum", "Count Numbers", ... as default captions use them.
std::string_view pivot_function_label(PivotFunction f) noexcept;
// The function a word names ("avg", "countNumbers", ...), or none.
std::optional<PivotFunction> parse_pivot_function(std::optional<std::string_view> word) noexcept;

}  // namespace tavix
