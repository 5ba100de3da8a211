/*
 * Moves numbers, flags and text between the property model and XML attributes. On the way out
 * scaled_text clamps, scales and rounds through round_f32, and the result is appended or returned
 * as decimal text. On the way in the attribute readers give none for a missing value, so callers
 * can tell it from zero. Nothing here keeps state between calls.
 */
#include "word/docx/detail/wml/prop_numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/package/xml_text.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/xml_values.h"

namespace tavix::docx_detail {

std::int64_t round_f32(float v) {
  if (std::isnan(v)) return 0;
  const float r = std::round(v);
  // 2^63 is exactly representable as a float; anything at or beyond it saturates.
  if (r >= 9.2233720368547758e18f) return std::numeric_limits<std::int64_t>::max();
  // Both limits are tested before the cast, because converting a float outside the integer's range
  // is undefined in C++.
  if (r <= -9.2233720368547758e18f) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

std::string scaled_text(float v, float lo, float hi, float factor) {
  if (std::isnan(v)) return "0";
  // Clamping comes before scaling: 20000 points with a limit of 14400 and factor 20 give "288000".
  return decimal(round_f32(std::clamp(v, lo, hi) * factor));
}

void write_on_off(std::string& out, std::string_view name, const std::optional<bool>& flag) {
  if (!flag) return;
  if (*flag) write_empty_element(out, name);
  else write_val_element(out, name, "0");
}

std::optional<std::int64_t> int_attr(const XmlElement& element, std::string_view name) {
  const auto v = element.attr(name);
  if (!v) return std::nullopt;
  return parse_xml_int(*v);
}

std::string carried_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char c = decode_utf8(text, i);
    if (!c.valid) out += kReplacementChar;
    else if (xml_character_allowed(c.ch)) out.append(text.substr(i, c.len));
    i += c.len;
  }
  return out;
}

std::optional<std::string> carried_attr(const XmlElement& element, std::string_view name) {
  const auto v = element.attr(name);
  if (!v) return std::nullopt;
  return carried_text(*v);
}

std::string_view val_or_empty(const XmlElement& element) { return element.attr("w:val").value_or(""); }

bool one_of(std::string_view s, std::initializer_list<std::string_view> options) {
  return std::find(options.begin(), options.end(), s) != options.end();
}

std::optional<float> read_percent(std::string_view w, float max) {
  std::string_view t = trim_unicode(w);
  std::optional<float> v;
  if (t.ends_with('%')) {
    t.remove_suffix(1);
    v = parse_xml_float(t, 1);
  } else {
    v = parse_xml_float(t, 50);
  }
  if (!v) return std::nullopt;
  // "2.5%" and "125" both give 2.5. "0.005%" is 0.25 fiftieths, which rounds to 0 and so gives
  // none.
  return positive_width(std::clamp(*v, 0.0f, max), 50.0f);
}

void write_fill_shading(std::string& out, bool is_auto, const std::string& hex) {
  write_empty_element(out, "w:shd", {{"w:val", "clear"}, {"w:color", "auto"}, {"w:fill", is_auto ? std::string("auto") : hex}});
}

}  // namespace tavix::docx_detail
