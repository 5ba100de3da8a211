/*
 * Removes entries in place from lists of pivot fields, ranges, formats, drawings, names and texts;
 * what stays keeps its order. Pivot field names are compared without regard to ASCII case, whereas
 * ids, scopes and the texts in remove_text must match exactly. Finding nothing to remove is not an
 * error, and the functions do not report whether they removed anything.
 */
#include "sheet/engine/list_filters.h"

#include <algorithm>

#include "sheet/core/text.h"

namespace tavix {

namespace {

bool same_name(std::string_view a, std::string_view b) noexcept { return equals_ascii_caseless(a, b); }

bool listed(const std::vector<std::string>& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return same_name(n, name); });
}

// Both ends are inclusive, so sharing one cell is enough: rows 1 to 3 and rows 3 to 5 overlap if
// their columns do.
bool overlaps(const RangeRef& a, const RangeRef& b) noexcept {
  return a.start.row <= b.end.row && b.start.row <= a.end.row && a.start.col <= b.end.col && b.start.col <= a.end.col;
}

// Names are added to dropped without clearing it, so one list can gather the losses from several
// calls. A field used by two removed entries is named twice.
template <class Entry>
void keep_present(std::vector<Entry>& list, const std::vector<std::string>& fields, std::vector<std::string>& dropped) {
  std::erase_if(list, [&](const Entry& e) {
    if (listed(fields, e.source_col)) return false;
    dropped.push_back(e.source_col);
    return true;
  });
}

}  // namespace

void remove_listed_names(std::vector<std::string>& texts, const std::vector<std::string>& names) {
  std::erase_if(texts, [&](const std::string& t) { return listed(names, t); });
}

void remove_value_fields_of(std::vector<PivotValue>& values, std::string_view field) {
  std::erase_if(values, [&](const PivotValue& v) { return same_name(v.source_col, field); });
}

void remove_filters_of(std::vector<PivotFilter>& filters, std::string_view field) {
  std::erase_if(filters, [&](const PivotFilter& f) { return same_name(f.source_col, field); });
}

// A filter on the field that has a selection stays, unlike in remove_filters_of.
void drop_unselected_filter(std::vector<PivotFilter>& filters, std::string_view field) {
  std::erase_if(filters, [&](const PivotFilter& f) { return same_name(f.source_col, field) && !f.selected; });
}

void keep_fields_present(std::vector<PivotValue>& values, const std::vector<std::string>& fields,
                         std::vector<std::string>& dropped) {
  keep_present(values, fields, dropped);
}

void keep_fields_present(std::vector<PivotFilter>& filters, const std::vector<std::string>& fields,
                         std::vector<std::string>& dropped) {
  keep_present(filters, fields, dropped);
}

// A range equal to outer counts as inside and goes; one that sticks out on any side stays whole.
void remove_ranges_inside(std::vector<RangeRef>& ranges, const RangeRef& outer) {
  std::erase_if(ranges, [&](const RangeRef& r) {
    return r.start.row >= outer.start.row && r.end.row <= outer.end.row && r.start.col >= outer.start.col &&
           r.end.col <= outer.end.col;
  });
}

// A range that shares even one cell with the others is removed entirely, not trimmed to the part
// outside them.
void remove_ranges_touching(std::vector<RangeRef>& ranges, const std::vector<RangeRef>& others) {
  std::erase_if(ranges, [&](const RangeRef& r) {
    return std::any_of(others.begin(), others.end(), [&](const RangeRef& o) { return overlaps(r, o); });
  });
}

void remove_formats_without_ranges(std::vector<CondFormat>& formats) {
  std::erase_if(formats, [](const CondFormat& f) { return f.ranges.empty(); });
}

// The background is recognised only by its alt text, so an image carrying exactly that text is
// removed, whatever its id.
void remove_sheet_background(std::vector<Image>& images) {
  std::erase_if(images, [](const Image& i) { return i.alt == kSheetBackgroundAlt; });
}

void remove_picture(std::vector<Image>& images, uint32_t id) {
  std::erase_if(images, [&](const Image& i) { return i.id == id; });
}

void remove_shape(std::vector<Shape>& shapes, uint32_t id) {
  std::erase_if(shapes, [&](const Shape& s) { return s.id == id; });
}

void remove_sheet_names(std::vector<DefinedName>& names, uint64_t scope) {
  std::erase_if(names, [&](const DefinedName& n) { return n.scope == scope; });
}

// Case matters here, unlike in remove_listed_names, and repeated copies of the text all go.
void remove_text(std::vector<std::string>& texts, std::string_view text) {
  std::erase_if(texts, [&](const std::string& t) { return t == text; });
}

// Only neighbouring equals are merged: a, a, b, a becomes a, b, a. The list must be sorted first
// if each text is to remain just once.
void dedup_texts(std::vector<std::string>& texts) {
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
}

}  // namespace tavix
