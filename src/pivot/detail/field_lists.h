// The lists of fields of the engine's pivot answers (a pivot's fields, a
// recommended pivot) and the area they give each field of a layout.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "src/pivot/layout.h"

namespace tavix::pivot {

// The field names listed under `key` of an answer, by value_entry_field;
// none where the key holds no array.
std::vector<std::string> field_names(const JsonValue& answer, const char* key);

// The field's area: the first of rows, columns, values (the summary given
// there too) and filters that lists its name; none when no list does.
void place_field(PivotLayoutField& field, const std::vector<std::string>& rows, const std::vector<std::string>& columns,
                 const std::vector<std::pair<std::string, std::string>>& values,
                 const std::vector<std::string>& filters);

}  // namespace tavix::pivot
