/*
 * Resolves DrawingML colour elements to plain RGB. A fill lookup picks the colour element inside a
 * shape's fill, a base colour is found from its literal, theme, system, preset, HSL or linear
 * form, and its child transforms are then applied one after another. The luminance transforms pass
 * through HSL and back, with hue, saturation and lightness all held as fractions of 1. Theme
 * colours must arrive in the slot order that scheme_color_index returns. Nothing is kept between
 * calls, and a colour that cannot be resolved gives nullopt instead of a substitute.
 */
#include "word/docx/drawing_colors.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "word/docx/detail/unicode.h"
#include "word/docx/shapes.h"
#include "word/docx/xml_values.h"

namespace tavix {

namespace {

using word::Rgb;

struct Hsl {
  double h = 0, s = 0, l = 0;
};

Hsl to_hsl(Rgb c) {
  const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  Hsl out;
  out.l = (mx + mn) / 2;
  const double d = mx - mn;
  // Greys have no hue, and leaving here with hue and saturation at 0 also avoids dividing by a
  // zero spread below.
  if (d <= 0) return out;
  out.s = out.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  double h = 0;
  // Adding 6 keeps the hue from going negative when blue exceeds green: (255, 0, 128) gives about
  // 5.5, or 0.92 after the division by 6.
  if (mx == r) h = (g - b) / d + (g < b ? 6 : 0);
  else if (mx == g) h = (b - r) / d + 2;
  else h = (r - g) / d + 4;
  out.h = h / 6;
  return out;
}

// Clamps before scaling, so results slightly outside 0 to 1 cannot wrap in the byte; 0.5 rounds to
// 128.
uint8_t channel(double v) {
  const double x = std::round(std::clamp(v, 0.0, 1.0) * 255.0);
  return uint8_t(std::min(x, 255.0));
}

// Gives one channel from the hue circle: it rises from p to q over the first sixth, stays at q up
// to a half, and falls back to p by two thirds. One wrap each way is enough because callers shift
// a hue from 0 to 1 by a third at most.
double hue_part(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

// a:val as thousandths of a percent, as a fraction.
std::optional<double> fraction_val(const XmlElement& e) {
  const auto v = e.attr("val");
  if (!v) return std::nullopt;
  const auto n = parse_xml_int(*v);
  if (!n) return std::nullopt;
  // 75000 becomes 0.75; the clamp limits the fraction to between -1000 and 1000.
  return double(std::clamp<int64_t>(*n, -100'000'000, 100'000'000)) / 100000.0;
}

std::optional<Rgb> system_colour(std::string_view name) {
  struct Row {
    std::string_view name;
    Rgb color;
  };
  static constexpr std::array<Row, 8> rows{{
      {"windowText", {0, 0, 0}},
      {"window", {255, 255, 255}},
      {"btnFace", {240, 240, 240}},
      {"btnText", {0, 0, 0}},
      {"highlight", {0, 120, 215}},
      {"highlightText", {255, 255, 255}},
      {"grayText", {109, 109, 109}},
      {"menuText", {0, 0, 0}},
  }};
  for (const Row& r : rows)
    if (r.name == name) return r.color;
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> scheme_color_index(std::string_view name) {
  if (name == "dk1" || name == "tx1") return 0;
  if (name == "lt1" || name == "bg1") return 1;
  if (name == "dk2" || name == "tx2") return 2;
  if (name == "lt2" || name == "bg2") return 3;
  // The length check comes before the digit is read; "accent1" gives 4 and "accent6" gives 9.
  if (name.size() == 7 && name.starts_with("accent") && name[6] >= '1' && name[6] <= '6')
    return std::size_t(4 + (name[6] - '1'));
  if (name == "hlink") return 10;
  if (name == "folHlink") return 11;
  return std::nullopt;
}

Rgb hsl_to_rgb(double hue, double saturation, double lightness) {
  if (!std::isfinite(hue)) hue = 0;
  if (!std::isfinite(saturation)) saturation = 0;
  if (!std::isfinite(lightness)) lightness = 0;
  if (saturation == 0) {
    const uint8_t g = channel(lightness);
    return {g, g, g};
  }
  // For hue 0, saturation 1 and lightness 0.5, q is 1 and p is 0, which gives pure red.
  const double q = lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
  const double p = 2 * lightness - q;
  return {channel(hue_part(p, q, hue + 1.0 / 3)), channel(hue_part(p, q, hue)), channel(hue_part(p, q, hue - 1.0 / 3))};
}

// Scales lightness and keeps hue and saturation: pure red with a factor of 0.5 becomes (128, 0,
// 0).
Rgb hsl_lum_mod(Rgb color, double factor) {
  Hsl h = to_hsl(color);
  h.l = std::clamp(h.l * factor, 0.0, 1.0);
  return hsl_to_rgb(h.h, h.s, h.l);
}

Rgb hsl_lum_off(Rgb color, double offset) {
  Hsl h = to_hsl(color);
  h.l = std::clamp(h.l + offset, 0.0, 1.0);
  return hsl_to_rgb(h.h, h.s, h.l);
}

std::optional<Rgb> drawing_colour_value(const XmlElement& colour, std::span<const Rgb> theme_colors) {
  std::optional<Rgb> base;
  const std::string_view n = colour.name;
  if (n == "a:srgbClr") {
    if (auto v = colour.attr("val")) base = Rgb::parse_hex(*v);
  } else if (n == "a:schemeClr") {
    if (auto v = colour.attr("val"))
      if (auto i = scheme_color_index(*v); i && *i < theme_colors.size()) base = theme_colors[*i];
  } else if (n == "a:sysClr") {
    // The colour saved with the document is preferred over the fixed table, which serves only as a
    // fallback.
    if (auto v = colour.attr("lastClr")) base = Rgb::parse_hex(*v);
    if (!base)
      if (auto v = colour.attr("val")) base = system_colour(*v);
  } else if (n == "a:prstClr") {
    if (auto v = colour.attr("val")) base = parse_vml_colour(*v);
  } else if (n == "a:hslClr") {
    const auto h = parse_xml_int(colour.attr("hue").value_or("0"));
    const auto s = parse_xml_int(colour.attr("sat").value_or("0"));
    const auto l = parse_xml_int(colour.attr("lum").value_or("0"));
    // A missing component counts as 0, but one unreadable component voids the whole colour. Hue is
    // in 60000ths of a degree, so 21,600,000 is the full circle.
    if (h && s && l)
      base = hsl_to_rgb(double(std::clamp<int64_t>(*h, 0, 21'600'000)) / 21'600'000.0,
                        double(std::clamp<int64_t>(*s, 0, 100'000)) / 100'000.0,
                        double(std::clamp<int64_t>(*l, 0, 100'000)) / 100'000.0);
  } else if (n == "a:scrgbClr") {
    auto comp = [&](std::string_view a) -> std::optional<double> {
      const auto v = parse_xml_int(colour.attr(a).value_or(""));
      if (!v) return std::nullopt;
      // 50000 is linear 0.5, which the curve turns into about 0.735, or 188 as a byte.
      const double lin = double(std::clamp<int64_t>(*v, 0, 100'000)) / 100'000.0;
      // Linear light to the sRGB curve.
      return lin <= 0.0031308 ? lin * 12.92 : 1.055 * std::pow(lin, 1 / 2.4) - 0.055;
    };
    const auto r = comp("r"), g = comp("g"), b = comp("b");
    if (r && g && b) base = Rgb{channel(*r), channel(*g), channel(*b)};
  }
  if (!base) return std::nullopt;
  Rgb c = *base;
  // Order matters: lightness 0.4 halved and then raised by 0.5 gives 0.7, but raised first and
  // then halved gives 0.45. Children without a readable val, or with a name not handled here,
  // change nothing.
  for (const XmlNode& node : colour.children) {
    const XmlElement* m = node.element();
    if (!m) continue;
    const auto f = fraction_val(*m);
    if (!f) continue;
    if (m->name == "a:lumMod") {
      c = hsl_lum_mod(c, *f);
    } else if (m->name == "a:lumOff") {
      c = hsl_lum_off(c, *f);
    } else if (m->name == "a:tint") {
      // The fraction is the share of the colour that is kept, the rest being white: at 0.4 a
      // channel of 0 becomes 153, and at 1 nothing changes.
      const double t = std::clamp(*f, 0.0, 1.0);
      auto tint = [&](uint8_t v) { return channel((255.0 - (255.0 - v) * t) / 255.0); };
      c = {tint(c.r), tint(c.g), tint(c.b)};
    } else if (m->name == "a:shade") {
      const double s = std::clamp(*f, 0.0, 1.0);
      auto shade = [&](uint8_t v) { return channel(v * s / 255.0); };
      c = {shade(c.r), shade(c.g), shade(c.b)};
    }
  }
  return c;
}

namespace {

const XmlElement* first_colour_child(const XmlElement& e) {
  for (const XmlNode& node : e.children) {
    const XmlElement* c = node.element();
    if (!c) continue;
    const std::string_view n = c->name;
    if (n == "a:srgbClr" || n == "a:schemeClr" || n == "a:sysClr" || n == "a:prstClr" || n == "a:hslClr" ||
        n == "a:scrgbClr")
      return c;
  }
  return nullptr;
}

}  // namespace

// The first solid, gradient or pattern fill among the children decides the result; other children
// are passed over.
std::optional<Rgb> element_fill_colour(const XmlElement& element, std::span<const Rgb> theme_colors) {
  for (const XmlNode& node : element.children) {
    const XmlElement* fill = node.element();
    if (!fill) continue;
    const XmlElement* holder = nullptr;
    if (fill->name == "a:solidFill") {
      holder = fill;
    } else if (fill->name == "a:gradFill") {
      // A gradient is represented by the first stop listed, whatever its position.
      if (const XmlElement* list = fill->child("a:gsLst")) holder = list->child("a:gs");
    } else if (fill->name == "a:pattFill") {
      holder = fill->child("a:fgClr");
    } else {
      continue;
    }
    // A fill without a place for a colour ends the search, so a later fill is not used instead.
    if (!holder) return std::nullopt;
    const XmlElement* colour = first_colour_child(*holder);
    return colour ? drawing_colour_value(*colour, theme_colors) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tavix
