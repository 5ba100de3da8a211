// Number forms shared by the property writers and readers: clamped,
// scaled values rounded half away from zero (a NaN gives 0, the conversion
// saturates), on/off elements, and the small attribute readers that several
// property elements repeat.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "word/docx/xml_tree.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {
// The start tag of a change element (table_props_xml.h).
void write_start_tag_with(std::string& out, std::string_view name, const XmlAttrs& attrs);
}  // namespace tavix

namespace tavix::docx_detail {

// round(v) in single precision, half away from zero; NaN 0; saturating.
std::int64_t round_f32(float v);
// round(clamp(v, lo, hi) * factor) as decimal text, in single precision.
std::string scaled_text(float v, float lo, float hi, float factor);
// Twentieths of a point of a value clamped to lo..hi points.
inline std::string twips_text(float points, float lo = -14400.0f, float hi = 14400.0f) {
  return scaled_text(points, lo, hi, 20.0f);
}
// A set flag: true as the empty element, false with w:val "0".
void write_on_off(std::string& out, std::string_view name, const std::optional<bool>& flag);
// Twips attributes as points: XmlElement::length_attr.
std::optional<std::int64_t> int_attr(const XmlElement& element, std::string_view name);
// The text as the writers will put it into XML: characters XML cannot
// carry dropped, bytes that start no UTF-8 character as U+FFFD. Texts
// read into the model pass through it, so that what is read is what a
// write and a second read give.
std::string carried_text(std::string_view text);
// The attribute as carried text, or none.
std::optional<std::string> carried_attr(const XmlElement& element, std::string_view name);
// The w:val attribute or "".
std::string_view val_or_empty(const XmlElement& element);
bool one_of(std::string_view s, std::initializer_list<std::string_view> options);
// A width kept only when it is still above 0 once written in the file's
// whole units (value x factor, rounded): a smaller one would be written as
// 0 and read back as no width.
inline std::optional<float> positive_width(std::optional<float> v, float factor) {
  return v && round_f32(*v * factor) > 0 ? v : std::nullopt;
}
// "50%" is a percentage, a bare number fiftieths of one; clamped to
// 0..max and kept only when it is written as more than 0 fiftieths.
std::optional<float> read_percent(std::string_view w, float max);
// <w:shd w:val="clear" w:color="auto" w:fill="..."/> of a fill that may be automatic.
void write_fill_shading(std::string& out, bool is_auto, const std::string& hex);

// An on/off child element and the record field it sets.
template <class P>
struct FlagField {
  std::string_view name;
  std::optional<bool> P::*field;
};
// Sets the field of the flag named like `e`; false when none is.
template <class P>
bool read_flag_child(std::span<const FlagField<P>> flags, const XmlElement& e, P& props) {
  for (const FlagField<P>& f : flags) {
    if (e.name != f.name) continue;
    props.*(f.field) = e.on_off();
    return true;
  }
  return false;
}

// The property element with its children and, when the writer has change
// attributes and the record an old state, the change element holding the
// old children as its last child.
template <class P, class Children>
void write_with_change(std::string& out, std::string_view name, std::string_view change_name, const P& props,
                       const XmlAttrs* change, Children children) {
  write_start_tag(out, name);
  children(out, props);
  if (change && props.fmt_change) {
    write_start_tag_with(out, change_name, *change);
    write_start_tag(out, name);
    children(out, props.fmt_change->old);
    write_end_tag(out, name);
    write_end_tag(out, change_name);
  }
  write_end_tag(out, name);
}

}  // namespace tavix::docx_detail
