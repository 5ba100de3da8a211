// Small routines the pivot commands share with each other and with other
// command families: a name written so it can stand before "!" in a
// reference, a range written as source text, and the item labels of one
// source column. Each is a plain function without state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/pivot_report.h"
#include "sheet/model/workbook.h"

namespace tavix {

// The name bare when it reads back as one word that is not a cell
// reference or a boolean (letters, digits, "." and "_", not starting with a
// digit); else in apostrophes with every apostrophe doubled.
std::string quote_name_if_needed(std::string_view name);

// Sheet1!$A$1:$E$200; a range on one cell still has both corners.
std::string qualified_range_text(std::string_view sheet, const RangeRef& range);

// The most distinct items a column listing collects before it stops.
inline constexpr std::size_t kSourceItemListCap = 100000;

// The labels of the distinct items of one source column under a date
// grouping, in ascending item order, at most `limit` of them. A column
// outside the source gives none.
std::vector<std::string> source_field_item_labels(const Workbook& workbook, const PivotSourceData& source,
                                                  std::size_t column, PivotDateGroup group, std::size_t limit);

// Whether a pivot table on some sheet carries the name, compared without
// regard to ASCII letter case (bytes of other characters must match). The
// caller trims the name first.
bool pivot_name_in_use(const std::vector<Shared<Sheet>>& sheets, std::string_view name) noexcept;

}  // namespace tavix
