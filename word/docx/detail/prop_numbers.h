// Number forms shared by the property writers and readers: clamped,
// scaled values rounded half away from zero (a NaN gives 0, the conversion
// saturates), on/off elements, and the small attribute readers that several
// property elements repeat.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "word/docx/xml_tree.h"
#include "word/docx/xml_write.h"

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
// A twips attribute as points (a unit suffix taken as given).
std::optional<float> twips_attr(const XmlElement& element, std::string_view name);
std::optional<std::int64_t> int_attr(const XmlElement& element, std::string_view name);
// The w:val attribute or "".
std::string_view val_or_empty(const XmlElement& element);
bool one_of(std::string_view s, std::initializer_list<std::string_view> options);

}  // namespace tavix::docx_detail
