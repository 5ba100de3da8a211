// Dates stored as text in cells of type "d" (and in pivot caches): an ISO
// 8601 style date, date and time, or time alone, turned into a serial of
// the workbook's date system.
#pragma once

#include <optional>
#include <string_view>

namespace tavix {

// (Typed input has its own, wider date parser in sheet/core/input.h.)
// The serial of `text` ("2024-03-15", "2024-03-15T08:30:00Z", "08:30"), or
// none when the text is not such a date. Trailing "Z"s are dropped, and so
// is a "+hh:mm" offset (no shift is applied); an empty text gives 0.
std::optional<double> parse_stored_date_text(std::string_view text, bool date1904);

}  // namespace tavix
