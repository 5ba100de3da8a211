// The pivot table definition parts of a saved package: for every pivot
// table whose cache was written (pivot_cache.h), which cache fields lie on
// the row, column, page and data axes, which items are hidden or
// collapsed, the summary functions, show-values-as settings, number
// formats, totals and style. The report's cells are ordinary worksheet
// cells; this part only lets other programs recognise and refresh it.
//
// The package writer asks for the number formats first, registers them in
// the styles part, then has the parts written with the ids it gave them.
#pragma once

#include "sheet/formula/function_ref.h"
#include "sheet/xlsx/pivot/pivot_cache.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

class Workbook;
struct PivotTable;
struct XlsxPackage;

// A number-format code's id in the styles part, or none.
using PivotNumberFormatLookup = FunctionRef<std::optional<uint32_t>(std::string_view)>;

// The distinct number formats of the queued tables' value fields, in job
// and value order.
std::vector<std::string> collect_pivot_number_formats(const PivotWriteContext& context, const Workbook& workbook);

// The definition part of one pivot table over its cache; `position` is the
// table's place among its sheet's pivot tables, from 0.
std::string pivot_table_definition_xml(const PivotTable& pivot, const PivotCache& cache, uint32_t cache_number,
                                       std::size_t position, PivotNumberFormatLookup number_format_id);

// One part per queued job (a job whose table is gone is passed over).
void write_pivot_table_parts(const PivotWriteContext& context, const Workbook& workbook, XlsxPackage& package,
                             PivotNumberFormatLookup number_format_id);

}  // namespace tavix
