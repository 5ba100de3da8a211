/*
 * Maps a position in the cache's field list to a source column name and a date grouping.
 * Calculated fields and out-of-range positions are turned away first; then date_group_of reads the
 * grouping, and the name comes from the field itself or, for a derived field, from its base.
 */
#include "sheet/xlsx/pivot/pivot_fields.h"

namespace tavix {
namespace {

// Without `rangePr`, or with a unit other than these four, `supported` turns false and the result
// is None, so the caller can tell an unknown grouping from a known one.
PivotDateGroup date_group_of(const SheetXmlElement& group, bool& supported) {
  supported = true;
  if (const SheetXmlElement* range = group.child("rangePr")) {
    const std::string_view unit = range->attr_text("groupBy").value_or("");
    if (unit == "years") return PivotDateGroup::Years;
    if (unit == "quarters") return PivotDateGroup::Quarters;
    if (unit == "months") return PivotDateGroup::Months;
    if (unit == "days") return PivotDateGroup::Days;
  }
  supported = false;
  return PivotDateGroup::None;
}

}  // namespace

std::optional<std::pair<std::string, PivotDateGroup>> resolve_pivot_cache_field(
    Notices& notices, std::span<const SheetXmlElement* const> fields, std::size_t position) {
  if (position >= fields.size()) return std::nullopt;
  const SheetXmlElement& field = *fields[position];
  const std::string name(field.attr_text("name").value_or(""));
  if (field.attr_text("formula")) {
    push_notice(notices, std::string_view("calculated PivotTable fields are not supported"));
    return std::nullopt;
  }
  // A field is a database field unless the attribute says otherwise.
  const bool database = xml_flag(field.attr_text("databaseField")) != std::optional<bool>(false);
  const SheetXmlElement* group = field.child("fieldGroup");
  if (!group) {
    if (database) return std::pair{name, PivotDateGroup::None};
    push_notice(notices, "PivotTable field \"" + name + "\" (grouped items) is not supported");
    return std::nullopt;
  }
  bool supported = true;
  const PivotDateGroup grouping = date_group_of(*group, supported);
  if (!supported)
    push_notice(notices, "PivotTable grouping of \"" + name + "\" is not supported; the field is ungrouped");
  if (database) return std::pair{name, grouping};
  // A derived field has no column of its own, so the base field's name is paired with this field's
  // grouping: a months field with base 2 gives the name of field 2 and Months.
  if (const auto base = xml_u32(group->attr_text("base")); base && *base < fields.size())
    return std::pair{std::string(fields[*base]->attr_text("name").value_or("")), grouping};
  return std::nullopt;
}

}  // namespace tavix
