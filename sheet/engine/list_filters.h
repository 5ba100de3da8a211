// Filters that remove entries from a list of the workbook model in place by
// one rule, in one pass: the entries that stay keep their order. Names are
// compared ASCII case-insensitively where a filter says so (other bytes
// exactly, equal lengths).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/model/cond_format.h"
#include "sheet/model/objects.h"
#include "sheet/model/tables.h"
#include "sheet/model/workbook.h"

namespace tavix {

// Texts equal, case-insensitive, to one of `names`.
void remove_listed_names(std::vector<std::string>& texts, const std::vector<std::string>& names);
// Value fields, or filters, whose source column is `field` (case-insensitive).
void remove_value_fields_of(std::vector<PivotValue>& values, std::string_view field);
void remove_filters_of(std::vector<PivotFilter>& filters, std::string_view field);
// Filters of `field` that select nothing in particular (no selection list).
void drop_unselected_filter(std::vector<PivotFilter>& filters, std::string_view field);
// Entries whose source column is not one of `fields` (case-insensitive);
// the source column of each removed entry is appended to `dropped`.
void keep_fields_present(std::vector<PivotValue>& values, const std::vector<std::string>& fields,
                         std::vector<std::string>& dropped);
void keep_fields_present(std::vector<PivotFilter>& filters, const std::vector<std::string>& fields,
                         std::vector<std::string>& dropped);
// Ranges lying wholly inside `outer`, edges included.
void remove_ranges_inside(std::vector<RangeRef>& ranges, const RangeRef& outer);
// Ranges sharing at least one cell with one of `others`.
void remove_ranges_touching(std::vector<RangeRef>& ranges, const std::vector<RangeRef>& others);
void remove_formats_without_ranges(std::vector<CondFormat>& formats);
// The alternative text that marks a picture as the sheet's background (a
// sheet may hold several: all of them are its background).
inline constexpr std::string_view kSheetBackgroundAlt = "Sheet background";
// Pictures whose alternative text is exactly kSheetBackgroundAlt.
void remove_sheet_background(std::vector<Image>& images);
void remove_picture(std::vector<Image>& images, uint32_t id);
void remove_shape(std::vector<Shape>& shapes, uint32_t id);
// Defined names scoped to the sheet `scope`.
void remove_sheet_names(std::vector<DefinedName>& names, uint64_t scope);
// Texts equal to `text`, byte for byte.
void remove_text(std::vector<std::string>& texts, std::string_view text);
// Each text equal to the one just before it; the first of a run stays.
void dedup_texts(std::vector<std::string>& texts);

}  // namespace tavix
