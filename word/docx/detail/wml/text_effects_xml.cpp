/*
 * Translates the w14 text effect elements of a run to and from TextEffects. read_text_effect takes
 * one element at a time and fills the matching field, drawing on shared readers for lengths,
 * angles, percentages, colours and fills; write_text_effects resolves the whole set first and then
 * writes each effect present. The model holds points, degrees and percent, while the file holds
 * EMU, 60000ths of a degree and 1000ths of a percent, and each unit has a reader and a writer that
 * mirror each other. Input that cannot be read falls back to a default or an absent value, not to
 * an error.
 */
#include "word/docx/detail/wml/text_effects_xml.h"

#include <algorithm>
#include <cmath>

#include "word/docx/detail/drawingml/draw_text.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/drawingml/drawing_colors.h"
#include "word/docx/detail/xml/xml_values.h"
#include "word/docx/detail/xml/xml_write.h"
#include "word/doc/wordart.h"

namespace tavix {

namespace {

using word::Rgb;
using docx_detail::decimal;

// There are 12700 EMU to a point, so "63500" is 5 points. A missing, unreadable or non-finite
// length is 0, a negative one is clamped to 0, and 2000 points is the ceiling.
float emu_length(const XmlElement& e, std::string_view name) {
  const auto v = e.attr(name);
  if (!v) return 0;
  const auto f = parse_xml_float(*v, 12700.0f);
  if (!f || !std::isfinite(*f)) return 0;
  return std::clamp(*f, 0.0f, 2000.0f);
}

std::optional<float> angle_attr(const XmlElement& e, std::string_view name) {
  const auto v = e.attr(name);
  if (!v) return std::nullopt;
  const auto n = parse_xml_int(*v);
  if (!n) return std::nullopt;
  // A full circle is 360 * 60000 = 21600000. The remainder keeps the sign of the value, so one
  // turn is added to a negative one: -5400000 becomes 16200000, which is 270 degrees.
  int64_t r = *n % 21'600'000;
  if (r < 0) r += 21'600'000;
  return float(r) / 60000.0f;
}

// "50000" reads as 50 and out-of-range values are clamped to 0..100. A missing or unreadable value
// is returned as absent so that each caller can apply its own default.
std::optional<float> percent_attr(const XmlElement& e, std::string_view name) {
  const auto v = e.attr(name);
  if (!v) return std::nullopt;
  const auto n = parse_xml_int(*v);
  if (!n) return std::nullopt;
  return float(std::clamp<int64_t>(*n, 0, 100000)) / 1000.0f;
}

// Reverses emu_length with the same 2000 point ceiling. NaN and infinity are written as "0".
std::string emu_write(float points) {
  const float p = std::isfinite(points) ? std::clamp(points, 0.0f, 2000.0f) : 0.0f;
  return decimal(docx_detail::round_double_i64(double(std::min(p, 14400.0f)) * 12700.0));
}

std::string percent_write(float percent) {
  const float p = std::isfinite(percent) ? std::clamp(percent, 0.0f, 100.0f) : 0.0f;
  return decimal(docx_detail::round_float_i64(p * 1000.0f));
}

std::string angle_write(float angle) {
  // fmod keeps the sign, so -90 becomes 270 and is written as 16200000. A tiny negative angle can
  // round up to a full 360, written as 21600000, which angle_attr reads back as 0.
  float a = std::isfinite(angle) ? std::fmod(angle, 360.0f) : 0.0f;
  if (a < 0) a += 360.0f;
  return decimal(std::clamp<int64_t>(docx_detail::round_float_i64(a * 60000.0f), 0, 21'600'000));
}

// The first of the three fill elements in document order decides; later ones are not looked at.
const XmlElement* first_fill_child(const XmlElement& e) {
  for (const XmlNode& node : e.children) {
    const XmlElement* c = node.element();
    if (c && (c->name == "w14:solidFill" || c->name == "w14:gradFill" || c->name == "w14:noFill")) return c;
  }
  return nullptr;
}

std::optional<word::TextFill> read_gradient(const XmlElement& grad, std::span<const Rgb> theme) {
  std::vector<word::GradStop> stops = read_gradient_stops(grad, theme);
  float angle = 90;
  // The two defaults differ: without "w14:lin" the angle is 90, but a "w14:lin" with no readable
  // "w14:ang" means 0.
  if (const XmlElement* lin = grad.child("w14:lin")) angle = angle_attr(*lin, "w14:ang").value_or(0.0f);
  return word::TextFill::gradient(std::move(stops), angle).resolve();
}

}  // namespace

Rgb theme_color_or_builtin(std::span<const Rgb> theme_colors, std::size_t index) {
  if (index < theme_colors.size()) return theme_colors[index];
  // An index beyond both lists gives a default Rgb, so callers need no range check.
  const std::span<const Rgb> builtin = word::builtin_theme_colors();
  return index < builtin.size() ? builtin[index] : Rgb{};
}

// Just the first colour child counts. If its value is missing, malformed or an unknown scheme
// name, the result is absent even when another colour follows.
std::optional<std::pair<Rgb, float>> read_w14_color(std::span<const XmlNode> children,
                                                    std::span<const Rgb> theme_colors) {
  const XmlElement* c = nullptr;
  for (const XmlNode& node : children) {
    const XmlElement* e = node.element();
    if (e && (e->name == "w14:srgbClr" || e->name == "w14:schemeClr")) {
      c = e;
      break;
    }
  }
  if (!c) return std::nullopt;
  const auto val = c->attr("w14:val");
  if (!val) return std::nullopt;
  Rgb color;
  if (c->name == "w14:srgbClr") {
    const auto rgb = Rgb::parse_hex(*val);
    if (!rgb) return std::nullopt;
    color = *rgb;
  } else {
    const auto index = scheme_color_index(*val);
    if (!index) return std::nullopt;
    color = theme_color_or_builtin(theme_colors, *index);
  }
  float transparency = 0;
  // Modifiers are applied in document order, each to the result of the one before, so a lumMod
  // followed by a lumOff differs from the reverse.
  for (const XmlNode& node : c->children) {
    const XmlElement* m = node.element();
    if (!m) continue;
    double v = 0;
    if (const auto a = m->attr("w14:val"))
      if (const auto n = parse_xml_int(*a)) v = std::clamp(double(*n) / 100000.0, -10.0, 10.0);
    // "w14:alpha" is taken as transparency, not opacity, so 60000 gives 60 percent transparent;
    // write_w14_color writes it the same way round.
    if (m->name == "w14:alpha") transparency = float(std::clamp(v, 0.0, 1.0) * 100.0);
    else if (m->name == "w14:lumMod") color = apply_lum_mod(color, v);
    else if (m->name == "w14:lumOff") color = apply_lum_off(color, v);
  }
  return std::pair{color, transparency};
}

// Takes either a fill element itself or a wrapper such as "w14:textFill" around one. A solid fill
// with no readable colour comes back absent, which is different from the explicit none of
// "w14:noFill".
std::optional<word::TextFill> read_text_fill(const XmlElement& element, std::span<const Rgb> theme_colors) {
  const XmlElement* e = &element;
  if (e->name != "w14:solidFill" && e->name != "w14:noFill" && e->name != "w14:gradFill") {
    e = first_fill_child(element);
    if (!e) return std::nullopt;
  }
  if (e->name == "w14:solidFill") {
    const auto col = read_w14_color(e->children, theme_colors);
    if (!col) return std::nullopt;
    return word::TextFill::solid(col->first, col->second);
  }
  if (e->name == "w14:noFill") return word::TextFill::none();
  return read_gradient(*e, theme_colors);
}

std::optional<Rgb> fill_outline_color(const word::TextFill& fill) {
  if (const auto* s = std::get_if<word::TextFill::Solid>(&fill.v)) return s->color;
  if (const auto* g = std::get_if<word::TextFill::Gradient>(&fill.v)) {
    if (g->stops.empty()) return std::nullopt;
    // A gradient is represented by its middle stop: index 1 of three stops, and also index 1, the
    // later one, of two.
    return g->stops[g->stops.size() / 2].color;
  }
  return std::nullopt;
}

namespace {

// An effect in the colour its element names, `fallback` at 60% transparency
// when it names none.
template <class Effect>
Effect w14_coloured(const XmlElement& e, std::span<const Rgb> theme_colors, Rgb fallback) {
  const auto col = read_w14_color(e.children, theme_colors);
  Effect effect;
  effect.color = col ? col->first : fallback;
  effect.transparency = col ? col->second : 60.0f;
  return effect;
}

}  // namespace

// The result says whether the element was recognised, not whether an effect came of it: a glow of
// zero radius returns true and clears the field. Calling it again for the same kind of element
// replaces the earlier result.
bool read_text_effect(const XmlElement& element, std::span<const Rgb> theme_colors, word::TextEffects& effects) {
  const std::string_view n = element.name;
  if (n == "w14:glow") {
    word::Glow g = w14_coloured<word::Glow>(element, theme_colors, Rgb{0x15, 0x60, 0x82});
    g.size = emu_length(element, "w14:rad");
    g = g.normalized();
    if (g.size > 0) effects.glow = g;
    else effects.glow.reset();
    return true;
  }
  if (n == "w14:shadow") {
    word::Shadow s = w14_coloured<word::Shadow>(element, theme_colors, Rgb{0, 0, 0});
    s.blur = emu_length(element, "w14:blurRad");
    s.distance = emu_length(element, "w14:dist");
    s.angle = angle_attr(element, "w14:dir").value_or(0.0f);
    s.rot_with_shape = false;
    effects.shadow = s.normalized();
    return true;
  }
  if (n == "w14:reflection") {
    word::Reflection r;
    // "w14:stA" holds the opacity where the reflection starts, the model its transparency, hence
    // the subtraction: 70000 becomes 30. Without the attribute both are 50.
    r.transparency = 100.0f - percent_attr(element, "w14:stA").value_or(50.0f);
    r.size = percent_attr(element, "w14:endPos").value_or(50.0f);
    r.distance = emu_length(element, "w14:dist");
    r.blur = emu_length(element, "w14:blurRad");
    effects.reflection = r;
    return true;
  }
  if (n == "w14:textOutline") {
    word::TextOutline o;
    o.color = Rgb{0, 0, 0};
    o.transparency = 0;
    // With no fill child the outline is opaque black. With one, the colour is cleared first, so
    // "w14:noFill" or an unreadable fill leaves an outline without colour.
    if (const XmlElement* f = first_fill_child(element)) {
      o.color.reset();
      if (f->name != "w14:noFill") {
        if (const auto fill = read_text_fill(*f, theme_colors)) {
          if (const auto* s = std::get_if<word::TextFill::Solid>(&fill->v)) {
            o.color = s->color;
            o.transparency = s->transparency;
          } else {
            // The outline holds a single colour, so a gradient is reduced to its middle stop and
            // stays opaque.
            o.color = fill_outline_color(*fill);
          }
        }
      }
    }
    o.width = emu_length(element, "w14:w");
    effects.outline = o;
    return true;
  }
  if (n == "w14:textFill") {
    // An unreadable fill clears any fill set before it.
    effects.fill = read_text_fill(element, theme_colors);
    return true;
  }
  return false;
}

void write_w14_color(std::string& out, Rgb color, float transparency) {
  // Written as a negated comparison so that NaN also takes the branch without an alpha child.
  if (!(transparency > 0)) {
    write_empty_element(out, "w14:srgbClr", {{"w14:val", color.to_hex()}});
    return;
  }
  write_start_tag(out, "w14:srgbClr", {{"w14:val", color.to_hex()}});
  write_empty_element(out, "w14:alpha",
                      {{"w14:val", decimal(docx_detail::round_float_i64(std::min(transparency, 100.0f) * 1000.0f))}});
  write_end_tag(out, "w14:srgbClr");
}

void write_text_effects(std::string& out, const word::TextEffects& effects) {
  const word::TextEffects fx = effects.resolve();
  // A glow whose radius rounds to 0 EMU would read back as none.
  if (fx.glow && emu_write(fx.glow->size) != "0") {
    write_start_tag(out, "w14:glow", {{"w14:rad", emu_write(fx.glow->size)}});
    write_w14_color(out, fx.glow->color, fx.glow->transparency);
    write_end_tag(out, "w14:glow");
  }
  if (fx.shadow) {
    const word::Shadow& s = *fx.shadow;
    write_start_tag(out, "w14:shadow",
                    {{"w14:blurRad", emu_write(s.blur)},
                     {"w14:dist", emu_write(s.distance)},
                     {"w14:dir", angle_write(s.angle)},
                     {"w14:sx", "100000"},
                     {"w14:sy", "100000"},
                     {"w14:kx", "0"},
                     {"w14:ky", "0"},
                     {"w14:algn", "ctr"}});
    write_w14_color(out, s.color, s.transparency);
    write_end_tag(out, "w14:shadow");
  }
  if (fx.reflection) {
    // Transparency is turned back into opacity for "w14:stA": 30 is written as 70000.
    const word::Reflection& r = *fx.reflection;
    write_empty_element(out, "w14:reflection",
                        {{"w14:blurRad", emu_write(r.blur)},
                         {"w14:stA", percent_write(100.0f - r.transparency)},
                         {"w14:stPos", "0"},
                         {"w14:endA", "0"},
                         {"w14:endPos", percent_write(r.size)},
                         {"w14:dist", emu_write(r.distance)},
                         {"w14:dir", "5400000"},
                         {"w14:fadeDir", "5400000"},
                         {"w14:sx", "100000"},
                         {"w14:sy", "-100000"},
                         {"w14:kx", "0"},
                         {"w14:ky", "0"},
                         {"w14:algn", "bl"}});
  }
  if (fx.outline) {
    const word::TextOutline& o = *fx.outline;
    write_start_tag(out, "w14:textOutline",
                    {{"w14:w", emu_write(o.width)}, {"w14:cap", "flat"}, {"w14:cmpd", "sng"}, {"w14:algn", "ctr"}});
    if (o.color) {
      write_start_tag(out, "w14:solidFill");
      write_w14_color(out, *o.color, o.transparency);
      write_end_tag(out, "w14:solidFill");
    } else {
      // "w14:noFill" has to be written out, because an outline without any fill child reads back
      // as black.
      write_empty_element(out, "w14:noFill");
    }
    write_empty_element(out, "w14:prstDash", {{"w14:val", "solid"}});
    write_empty_element(out, "w14:round");
    write_end_tag(out, "w14:textOutline");
  }
  if (fx.fill) {
    write_start_tag(out, "w14:textFill");
    if (std::holds_alternative<word::TextFill::None>(fx.fill->v)) {
      write_empty_element(out, "w14:noFill");
    } else if (const auto* s = std::get_if<word::TextFill::Solid>(&fx.fill->v)) {
      write_start_tag(out, "w14:solidFill");
      write_w14_color(out, s->color, s->transparency);
      write_end_tag(out, "w14:solidFill");
    } else if (const auto* g = std::get_if<word::TextFill::Gradient>(&fx.fill->v)) {
      write_start_tag(out, "w14:gradFill");
      write_start_tag(out, "w14:gsLst");
      for (const word::GradStop& stop : g->stops) {
        write_start_tag(out, "w14:gs", {{"w14:pos", percent_write(stop.pos)}});
        write_w14_color(out, stop.color, stop.transparency);
        write_end_tag(out, "w14:gs");
      }
      write_end_tag(out, "w14:gsLst");
      write_empty_element(out, "w14:lin", {{"w14:ang", angle_write(g->angle)}, {"w14:scaled", "0"}});
      write_end_tag(out, "w14:gradFill");
    }
    write_end_tag(out, "w14:textFill");
  }
}

// An absent "w14:gsLst" gives no stops. Stops are kept in document order and are not sorted by
// position here.
std::vector<word::GradStop> read_gradient_stops(const XmlElement& grad_fill, std::span<const Rgb> theme_colors) {
  std::vector<word::GradStop> stops;
  const XmlElement* list = grad_fill.child("w14:gsLst");
  if (!list) return stops;
  std::size_t looked = 0;
  for (const XmlNode& node : list->children) {
    const XmlElement* gs = node.element();
    if (!gs || gs->name != "w14:gs") continue;
    // Stops are counted before their colour is read, so an unreadable one still uses up a place:
    // if the third of twelve has no colour, nine of the first ten are kept.
    if (looked++ >= word::GRADIENT_MAX_STOPS) break;
    const auto col = read_w14_color(gs->children, theme_colors);
    if (!col) continue;
    // A stop without a readable position is placed at 0.
    stops.push_back({percent_attr(*gs, "w14:pos").value_or(0.0f), col->first, col->second});
  }
  return stops;
}

}  // namespace tavix
