// Numeric lists of embedded charts as read and written: the cached number
// texts read as values, category numbers of charts without categories, the
// missing points of series, the largest point count, and series names and
// caches read from chart XML. Each is a pure function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/chart/document_chart.h"
#include "word/docx/xml_tree.h"

namespace tavix {

// Empty texts are absent; any other text that is not a finite number fails
// the whole list.
std::optional<OptionalValues> parse_cached_values(std::span<const std::string> texts);
// Empty, unreadable and non-finite texts are absent.
OptionalValues parse_optional_values(std::span<const std::string> texts);
// 1, 2, ..., n.
OptionalValues category_numbers(std::size_t n);
// The positions of the entries without text.
std::vector<std::size_t> missing_point_indices(std::span<const std::optional<std::string>> points);

// The largest "val" of the first "c:ptCount" below each element, never
// below `start`; an unreadable count is 0.
std::uint64_t max_point_count(std::span<const XmlElement* const> elements, std::uint64_t start);
// (name from "c:tx"/"c:v", the literal point texts of "c:yVal" or "c:val"
// as numbers) of each series.
std::vector<std::pair<std::string, OptionalValues>> read_series_caches(std::span<const XmlElement* const> series,
                                                                      bool y_values);

}  // namespace tavix
