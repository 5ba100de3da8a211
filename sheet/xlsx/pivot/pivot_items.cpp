/*
 * Translates between item marks in pivot XML and the model's names. The reader first narrows a
 * field's items with pivot_data_items, then passes that list with the cache labels to the visible
 * and collapsed lookups. resolve_value_fields goes the other way, from model names to cache field
 * positions. Results that hold pointers refer into the caller's XML tree or values, which must
 * outlive them.
 */
#include "sheet/xlsx/pivot/pivot_items.h"

#include "sheet/core/value.h"

#include <array>

namespace tavix {
namespace {

// Indexed by PivotFunction, so the order must follow that enumeration. "Count" stands twice
// because both counting functions share a caption word.
constexpr std::array<std::string_view, 11> kLabelWords{"Sum",   "Count",  "Average", "Max", "Min", "Product",
                                                       "Count", "StdDev", "StdDevp", "Var", "Varp"};

// The item name an item's `x` points at, or null.
const std::string* named_item(const SheetXmlElement& item, std::span<const std::string> names) {
  const auto x = item.attr_u32("x");
  if (!x || *x >= names.size()) return nullptr;
  return &names[*x];
}

}  // namespace

std::vector<const SheetXmlElement*> pivot_data_items(const SheetXmlElement& pivot_field) {
  std::vector<const SheetXmlElement*> out;
  const SheetXmlElement* items = pivot_field.child("items");
  if (!items) return out;
  for (const SheetXmlElement& item : items->children) {
    if (item.name != "item") continue;
    // Subtotal entries carry another `t` and name no cache item, so they must not reach the name
    // lookups.
    const auto t = item.attr_text("t");
    if (!t || *t == "data") out.push_back(&item);
  }
  return out;
}

std::vector<std::string> visible_item_names(std::span<const SheetXmlElement* const> items,
                                            std::span<const std::string> names) {
  std::vector<std::string> out;
  for (const SheetXmlElement* item : items) {
    if (item->attr_flag("h").value_or(false)) continue;
    if (const std::string* name = named_item(*item, names)) out.push_back(*name);
  }
  return out;
}

std::vector<std::string> collapsed_item_names(std::span<const SheetXmlElement* const> items,
                                              std::span<const std::string> names) {
  std::vector<std::string> out;
  for (const SheetXmlElement* item : items) {
    // Only an explicit false means collapsed; an absent `sd` leaves the item expanded.
    if (item->attr_flag("sd") != std::optional<bool>(false)) continue;
    if (const std::string* name = named_item(*item, names)) out.push_back(*name);
  }
  return out;
}

bool any_item_hidden(std::span<const SheetXmlElement* const> items) {
  for (const SheetXmlElement* item : items)
    if (item->attr_flag("h").value_or(false)) return true;
  return false;
}

std::vector<std::pair<std::size_t, const PivotValue*>> resolve_value_fields(std::span<const PivotValue> values,
                                                                            std::span<const CacheField> fields) {
  std::vector<std::string> keys;
  keys.reserve(fields.size());
  for (const CacheField& f : fields) keys.push_back(caseless_key(f.name));
  std::vector<std::pair<std::size_t, const PivotValue*>> out;
  for (const PivotValue& value : values) {
    const std::string key = caseless_key(value.source_col);
    // Source columns are searched before calculated fields, so a column wins over a calculated
    // field of the same name, wherever each stands. Within a pass the lowest position wins. Two
    // values over one column give two pairs with the same position.
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < fields.size() && !found; ++i)
      if (fields[i].is_database && keys[i] == key) found = i;
    for (std::size_t i = 0; i < fields.size() && !found; ++i)
      if (fields[i].formula && keys[i] == key) found = i;
    if (found) out.emplace_back(*found, &value);
  }
  return out;
}

std::string default_value_caption(PivotFunction func, std::string_view field) {
  const auto index = static_cast<std::size_t>(func);
  // A function value past the table falls back to "Sum" instead of reading out of bounds.
  std::string out(index < kLabelWords.size() ? kLabelWords[index] : kLabelWords[0]);
  out += " of ";
  out += field;
  return out;
}

std::vector<int64_t> pivot_field_indexes(std::span<const SheetXmlElement> children, std::string_view attr) {
  std::vector<int64_t> out;
  for (const SheetXmlElement& child : children)
    if (const auto v = child.attr_number(attr)) out.push_back(*v);
  return out;
}

}  // namespace tavix
