/*
 * Resolves DrawingML colour and fill elements to plain RGB values. read_drawing_color is the
 * centre: it finds a colour element, works out a base colour from its kind and the theme colours
 * passed in, then applies the modifier children in order. The fill readers choose which element to
 * hand to it, reducing gradients and patterns to one colour. Whatever cannot be resolved gives
 * none, leaving the fallback to the caller. The HSL helpers work in fractions from 0 to 1.
 */
#include "word/docx/detail/drawingml/drawing_colors.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/xml_values.h"
#include "common/text/ascii.h"

namespace tavix {

namespace {

using word::Rgb;


uint8_t channel(double v) {
  const double x = std::round(std::clamp(v, 0.0, 1.0) * 255.0);
  return uint8_t(std::min(x, 255.0));
}

}  // namespace

// Position of a scheme name in the theme colour list, 0 to 11. The text and background names share
// the slots of the dark and light ones, and "accent1" to "accent6" map to 4 to 9. The index still
// has to be checked against the size of the actual list.
std::optional<std::size_t> scheme_color_index(std::string_view name) {
  if (name == "dk1" || name == "tx1") return 0;
  if (name == "lt1" || name == "bg1") return 1;
  if (name == "dk2" || name == "tx2") return 2;
  if (name == "lt2" || name == "bg2") return 3;
  if (name.size() == 7 && name.starts_with("accent") && name[6] >= '1' && name[6] <= '6')
    return std::size_t(4 + (name[6] - '1'));
  if (name == "hlink") return 10;
  if (name == "folHlink") return 11;
  return std::nullopt;
}

Hsl rgb_to_hsl(Rgb c) { return colour::hsl_of({c.r / 255.0, c.g / 255.0, c.b / 255.0}); }

Rgb hsl_to_rgb(double hue, double saturation, double lightness) {
  // Clamping lets NaN through and casting NaN to a byte is undefined, so non-finite input becomes
  // 0 first.
  if (!std::isfinite(hue)) hue = 0;
  if (!std::isfinite(saturation)) saturation = 0;
  if (!std::isfinite(lightness)) lightness = 0;
  const colour::RgbUnits u = colour::rgb_of({hue, saturation, lightness});
  return {channel(u.r), channel(u.g), channel(u.b)};
}

// Scales lightness and keeps hue and saturation. Lightness 0.5 with factor 1.5 gives 0.75; with
// factor 3 it stops at 1, which is white.
Rgb hsl_lum_mod(Rgb color, double factor) {
  Hsl h = rgb_to_hsl(color);
  h.l = std::clamp(h.l * factor, 0.0, 1.0);
  return hsl_to_rgb(h.h, h.s, h.l);
}

Rgb hsl_lum_off(Rgb color, double offset) {
  Hsl h = rgb_to_hsl(color);
  h.l = std::clamp(h.l + offset, 0.0, 1.0);
  return hsl_to_rgb(h.h, h.s, h.l);
}

// Stricter than read_drawing_color: the element must itself be a colour element, and its children
// are not searched for one.
std::optional<Rgb> drawing_colour_value(const XmlElement& colour, std::span<const Rgb> theme_colors) {
  return is_color_element(colour.name) ? read_drawing_color(colour, theme_colors) : std::nullopt;
}

std::optional<Rgb> element_fill_colour(const XmlElement& element, std::span<const Rgb> theme_colors) {
  return read_first_fill_color(element, theme_colors);
}

}  // namespace tavix

namespace tavix {

namespace {

// Half away from zero, kept in 0..255.
uint8_t channel_of(double v) {
  // Infinities also give 0 here, not 255.
  if (!std::isfinite(v)) return 0;
  return uint8_t(std::clamp(std::round(v), 0.0, 255.0));
}

std::optional<Rgb> system_colour(std::string_view name) {
  if (name == "menu" || name == "window" || name == "highlightText") return Rgb{255, 255, 255};
  if (name == "btnText" || name == "menuText" || name == "infoText" || name == "windowText" || name == "captionText")
    return Rgb{0, 0, 0};
  if (name == "btnFace" || name == "3dLight") return Rgb{0xF0, 0xF0, 0xF0};
  if (name == "grayText" || name == "btnShadow") return Rgb{0xA0, 0xA0, 0xA0};
  if (name == "highlight") return Rgb{0x00, 0x78, 0xD7};
  return std::nullopt;
}

std::optional<int64_t> int_attr(const XmlElement& e, std::string_view name) {
  const auto v = e.attr(name);
  return v ? parse_xml_int(*v) : std::nullopt;
}

}  // namespace

bool is_color_element(std::string_view n) {
  return n == "a:sysClr" || n == "a:hslClr" || n == "a:srgbClr" || n == "a:prstClr" || n == "a:scrgbClr" ||
         n == "a:schemeClr";
}

std::optional<Rgb> preset_color(std::string_view name) {
  struct Row {
    std::string_view name;
    uint32_t rgb;
  };
  static constexpr Row kRows[] = {
      {"black", 0x000000},    {"white", 0xFFFFFF},     {"red", 0xFF0000},       {"lime", 0x00FF00},
      {"blue", 0x0000FF},     {"cyan", 0x00FFFF},      {"aqua", 0x00FFFF},      {"magenta", 0xFF00FF},
      {"fuchsia", 0xFF00FF},  {"yellow", 0xFFFF00},    {"gray", 0x808080},      {"grey", 0x808080},
      {"silver", 0xC0C0C0},   {"ltgray", 0xD3D3D3},    {"ltgrey", 0xD3D3D3},    {"lightgray", 0xD3D3D3},
      {"lightgrey", 0xD3D3D3}, {"dkgray", 0xA9A9A9},   {"dkgrey", 0xA9A9A9},    {"darkgray", 0xA9A9A9},
      {"darkgrey", 0xA9A9A9}, {"navy", 0x000080},      {"teal", 0x008080},      {"green", 0x008000},
      {"olive", 0x808000},    {"maroon", 0x800000},    {"purple", 0x800080},    {"orange", 0xFFA500},
      {"pink", 0xFFC0CB},     {"gold", 0xFFD700},      {"brown", 0xA52A2A},     {"dkred", 0x8B0000},
      {"darkred", 0x8B0000},  {"dkgreen", 0x006400},   {"darkgreen", 0x006400}, {"dkblue", 0x00008B},
      {"darkblue", 0x00008B}, {"ltblue", 0xADD8E6},    {"lightblue", 0xADD8E6}, {"coral", 0xFF7F50},
      {"beige", 0xF5F5DC},    {"ivory", 0xFFFFF0},     {"salmon", 0xFA8072},    {"tomato", 0xFF6347},
      {"violet", 0xEE82EE},   {"indigo", 0x4B0082},
  };
  // No name in the table is this long, so overlong input is refused before a lowered copy is made.
  if (name.size() > 16) return std::nullopt;
  const std::string lower = ascii::lowered(name);
  // The rows are lower case, which makes the lookup ignore ASCII case. Each cast keeps the low
  // byte, so 0x8B0000 splits into 0x8B, 0 and 0.
  for (const Row& r : kRows)
    if (r.name == lower) return Rgb{uint8_t(r.rgb >> 16), uint8_t(r.rgb >> 8), uint8_t(r.rgb)};
  return std::nullopt;
}

// Accepts either a colour element or a parent holding one; in a parent the first colour child
// decides, even if it turns out unreadable.
std::optional<Rgb> read_drawing_color(const XmlElement& element, std::span<const Rgb> theme_colors) {
  const XmlElement* colour = is_color_element(element.name) ? &element : nullptr;
  if (!colour)
    for (const XmlNode& n : element.children)
      if (const XmlElement* c = n.element(); c && is_color_element(c->name)) {
        colour = c;
        break;
      }
  if (!colour) return std::nullopt;
  std::optional<Rgb> base;
  const std::string_view name = colour->name;
  if (name == "a:sysClr") {
    // The colour stored in lastClr is preferred; the fixed table by system name is used only when
    // that is missing or does not parse.
    if (auto v = colour->attr("lastClr")) base = Rgb::parse_hex(*v);
    if (!base)
      if (auto v = colour->attr("val")) base = system_colour(*v);
  } else if (name == "a:hslClr") {
    // Hue counts in 60000ths of a degree: 7200000 gives 120 degrees, passed on as one third. fmod
    // keeps the sign, so a negative hue is brought back into the circle by adding 360.
    double hue = std::fmod(double(int_attr(*colour, "hue").value_or(0)) / 60000.0, 360.0);
    if (hue < 0) hue += 360;
    const double sat = std::clamp(double(int_attr(*colour, "sat").value_or(0)) / 100000.0, 0.0, 1.0);
    const double lum = std::clamp(double(int_attr(*colour, "lum").value_or(0)) / 100000.0, 0.0, 1.0);
    base = hsl_to_rgb(hue / 360.0, sat, lum);
  } else if (name == "a:srgbClr") {
    if (auto v = colour->attr("val")) base = Rgb::parse_hex(*v);
  } else if (name == "a:prstClr") {
    if (auto v = colour->attr("val")) base = preset_color(*v);
  } else if (name == "a:scrgbClr") {
    auto comp = [&](std::string_view a) {
      double v = double(int_attr(*colour, a).value_or(0)) / 100000.0;
      v = std::clamp(v, 0.0, 1.0);
      // The components are linear light, so they go through the sRGB transfer curve: 50000 is 0.5,
      // which becomes about 0.735 and then 188, not 128.
      const double s = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
      return channel_of(s * 255.0);
    };
    base = Rgb{comp("r"), comp("g"), comp("b")};
  } else if (name == "a:schemeClr") {
    if (auto v = colour->attr("val"))
      if (auto i = scheme_color_index(*v); i && *i < theme_colors.size()) base = theme_colors[*i];
  }
  if (!base) return std::nullopt;
  Rgb c = *base;
  // Order matters: each modifier works on the byte-rounded result of the one before it. Other
  // child elements are skipped.
  for (const XmlNode& n : colour->children) {
    const XmlElement* m = n.element();
    if (!m) continue;
    const std::string_view mn = m->name;
    if (mn != "a:tint" && mn != "a:shade" && mn != "a:lumMod" && mn != "a:lumOff") continue;
    const auto raw = int_attr(*m, "val");
    // A missing or unreadable val counts as 0, which makes a tint white and a shade black;
    // a:lumOff is skipped in that case.
    const double t = raw ? std::clamp(double(*raw) / 100000.0, -10.0, 10.0) : 0.0;
    if (mn == "a:tint") {
      // Mixes towards white, with t the share of the colour kept: channel 100 at 40000 gives 40 +
      // 153 = 193.
      auto f = [&](uint8_t v) { return channel_of(v * t + (1 - t) * 255.0); };
      c = {f(c.r), f(c.g), f(c.b)};
    } else if (mn == "a:shade") {
      // Scales towards black: channel 255 at 50000 gives 127.5, rounded to 128.
      auto f = [&](uint8_t v) { return channel_of(v * t); };
      c = {f(c.r), f(c.g), f(c.b)};
    } else if (mn == "a:lumMod") {
      c = apply_lum_mod(c, t);
    } else if (raw) {
      c = apply_lum_off(c, t);
    }
  }
  return c;
}

// Reduces a fill to one flat colour: the first listed stop of a gradient, whatever its position,
// or the foreground of a pattern. No fill and picture fills have none.
std::optional<Rgb> read_fill_color(const XmlElement& fill, std::span<const Rgb> theme_colors) {
  const std::string_view n = fill.name;
  if (n == "a:noFill" || n == "a:blipFill") return std::nullopt;
  if (n == "a:gradFill") {
    const XmlElement* list = fill.child("a:gsLst");
    const XmlElement* stop = list ? list->child("a:gs") : nullptr;
    return stop ? read_drawing_color(*stop, theme_colors) : std::nullopt;
  }
  if (n == "a:pattFill") {
    const XmlElement* fg = fill.child("a:fgClr");
    return fg ? read_drawing_color(*fg, theme_colors) : std::nullopt;
  }
  return read_drawing_color(fill, theme_colors);
}

// The first gradient, pattern or solid fill among the direct children decides, even when its
// colour cannot be read. Other children, a:noFill included, do not end the search.
std::optional<Rgb> read_first_fill_color(const XmlElement& element, std::span<const Rgb> theme_colors) {
  for (const XmlNode& n : element.children)
    if (const XmlElement* c = n.element();
        c && (c->name == "a:gradFill" || c->name == "a:pattFill" || c->name == "a:solidFill"))
      return read_fill_color(*c, theme_colors);
  return std::nullopt;
}

}  // namespace tavix
