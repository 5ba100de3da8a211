/*
 * Turns attribute and element text into booleans, numbers and point lengths for the drawing code.
 * The parsers accept a number only when the whole text is used up, so "12pt" gives none instead of
 * 12. Rounding saturates at the 64-bit limits.
 */
#include "word/docx/detail/drawingml/draw_text.h"

#include <charconv>

#include "word/docx/detail/unicode.h"

namespace tavix::docx_detail {

bool attr_true(const XmlElement& e, std::string_view name) {
  const auto v = e.attr(name);
  return v && !is_false_token(*v);
}

std::optional<double> parse_decimal(std::string_view text) noexcept {
  if (text.empty()) return std::nullopt;
  std::string_view t = text;
  // from_chars takes no leading plus, so it is removed here; the second sign check refuses "+-5",
  // which would otherwise read as -5.
  if (t.front() == '+') {
    t.remove_prefix(1);
    if (t.empty() || t.front() == '-' || t.front() == '+') return std::nullopt;
  }
  double v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

}  // namespace tavix::docx_detail

#include <cmath>

#include "word/docx/detail/xml/xml_values.h"

namespace tavix::docx_detail {

std::optional<int64_t> parse_strict_int(std::string_view text) noexcept {
  std::string_view t = text;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  const std::string_view digits = t.front() == '-' ? t.substr(1) : t;
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  int64_t v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

int64_t round_double_i64(double v) noexcept {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  // The bound is 2^63, the nearest double to INT64_MAX. Comparing before the cast matters because
  // converting an out-of-range double to an integer is undefined.
  if (r >= 9.2233720368547758e18) return INT64_MAX;
  if (r <= -9.2233720368547758e18) return INT64_MIN;
  return int64_t(r);
}

int64_t round_float_i64(float v) noexcept { return round_double_i64(double(std::round(v))); }

float emu_points(std::optional<std::string_view> text) noexcept {
  if (!text) return 0;
  // At 12700 EMU to the point, "25400" gives 2.
  return parse_xml_float(*text, 12700.0f).value_or(0.0f);
}

}  // namespace tavix::docx_detail
