// The pivot fields of a pivot table refer to the fields of its pivot cache
// by position; this turns such a reference into the model's source column
// and date grouping, with a notice for what the model cannot hold.
#pragma once

#include "sheet/model/tables.h"
#include "sheet/xlsx/notices.h"
#include "sheet/xlsx/detail/xml_tree.h"

#include <optional>
#include <span>
#include <string>
#include <utility>

namespace tavix {

// `fields` are the cache definition's `cacheField` elements in order; none
// for a position past them, a calculated field, or a field of grouped items
// that names no source column.
std::optional<std::pair<std::string, PivotDateGroup>> resolve_pivot_cache_field(
    Notices& notices, std::span<const SheetXmlElement* const> fields, std::size_t position);

}  // namespace tavix
