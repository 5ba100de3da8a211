// Item-level rules of pivot table parts. Under each `pivotField` the
// `items` list points by number (`x`) into the item names of the matching
// cache field and marks items hidden (`h`) or collapsed (`sd`); the reader
// turns those marks into the model's lists of item names. The writer has
// the opposite task of finding, by name, the cache field each value field
// summarises.
#pragma once

#include "sheet/model/tables.h"
#include "sheet/xlsx/pivot/pivot_cache.h"
#include "sheet/xlsx/detail/xml_tree.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tavix {

// The data items of a `pivotField`: the `item` children of its first
// `items` child without `t`, or with `t` exactly "data".
std::vector<const SheetXmlElement*> pivot_data_items(const SheetXmlElement& pivot_field);

// The names of the items whose `h` is not true / whose `sd` is false, in
// order; an item whose `x` names no item is passed over.
std::vector<std::string> visible_item_names(std::span<const SheetXmlElement* const> items,
                                            std::span<const std::string> names);
std::vector<std::string> collapsed_item_names(std::span<const SheetXmlElement* const> items,
                                              std::span<const std::string> names);

// True when some data item has `h` true.
bool any_item_hidden(std::span<const SheetXmlElement* const> items);

// (cache field, value field) for each value field that names a source
// column (first) or a calculated field (else) of the cache, without regard
// to case; the others are left out.
std::vector<std::pair<std::size_t, const PivotValue*>> resolve_value_fields(std::span<const PivotValue> values,
                                                                            std::span<const CacheField> fields);

// The caption of a value field that has none: "Sum of Sales", "Count of
// Units" (CountNumbers too), "StdDevp of Price".
std::string default_value_caption(PivotFunction func, std::string_view field);

// The `attr` of every child read as a signed number, in order; children
// where it does not read are passed over (negative numbers are kept).
std::vector<int64_t> pivot_field_indexes(std::span<const SheetXmlElement> children, std::string_view attr);

}  // namespace tavix
