/*
 * Computes the values with which shape effects are drawn. Each range is written once, in a small
 * helper that both the normalising functions and the single-value readers call, so opacity and
 * offset agree with the normalised record even when read from a raw one. Extents are measured on
 * the output of shadow_params and so skip the effects it drops. Gradient stops take their own
 * path: cut to a maximum count, clamped, then sorted.
 */
#include "word/doc/shape_effects.h"

#include "word/doc/orderings.h"
#include "word/geom/finite.h"
#include "word/geom/length.h"

#include <algorithm>
#include <cmath>

namespace tavix::word {
namespace {

// In these helpers the arguments after the value are the fallback, the low end and the high end.
float shadow_transparency(float v) { return clamp_or(v, 60, 0, 100); }
// The fallback 0 differs from the member default of 4 in Shadow: a blur that is not finite
// disappears and does not return to the default. Distance and glow size behave alike.
float shadow_blur(float v) { return clamp_or(v, 0, 0, 100); }
float shadow_distance(float v) { return clamp_or(v, 0, 0, 200); }
float glow_size(float v) { return clamp_or(v, 0, 0, 150); }
float glow_transparency(float v) { return clamp_or(v, 60, 0, 100); }
float soft_edge_radius(float v) { return clamp_or(v, 0, 0, 100); }

float round_hundredths(float v) { return static_cast<float>(std::round(static_cast<double>(v) * 100.0) / 100.0); }

float percent(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 100.0f) : 0.0f; }

}  // namespace

float normalize_effect_angle(float angle, float fallback) {
  const float a = clamp_or(angle, fallback, -1000000.0f, 1000000.0f);
  // fmod keeps the sign of its first argument, so -90 stays -90 and needs the 360 added below to
  // become 270; 725 gives 5 directly.
  float r = std::fmod(a, 360.0f);
  if (r < 0.0f) r += 360.0f;
  // A tiny negative remainder plus 360 rounds to exactly 360.
  if (!(r >= 0.0f && r < 360.0f)) return 0.0f;
  return r;
}

Shadow Shadow::normalized() const {
  // The values fill Shadow in declaration order, so a member inserted there must be inserted here
  // too.
  return {color,
          shadow_transparency(transparency),
          shadow_blur(blur),
          shadow_distance(distance),
          normalize_effect_angle(angle, 45),
          rot_with_shape};
}

// Normalises for itself, so it may be called on a raw record. Distance 3 at 45 degrees gives about
// (2.12, 2.12), to the right and down.
Point Shadow::offset() const {
  const float d = shadow_distance(distance);
  const float rad = normalize_effect_angle(angle, 45) * kDegToRad;
  return {std::cos(rad) * d, std::sin(rad) * d};
}

std::optional<Shadow> Shadow::from_preset_name(std::string_view name) {
  struct Preset {
    std::string_view name;
    float angle, blur, distance;
  };
  // The columns are angle, blur, distance, while Shadow declares its angle last, so the return
  // below reorders them. The angle of offsetCenter has no effect because its distance is 0.
  static constexpr Preset kPresets[] = {
      {"offsetRight", 0, 4, 3},     {"offsetBottomRight", 45, 4, 3}, {"offsetBottom", 90, 4, 3},
      {"offsetBottomLeft", 135, 4, 3}, {"offsetLeft", 180, 4, 3},   {"offsetTopLeft", 225, 4, 3},
      {"offsetTop", 270, 4, 3},     {"offsetTopRight", 315, 4, 3},   {"offsetCenter", 45, 5, 0},
  };
  for (const Preset& p : kPresets) {
    if (p.name == name) return Shadow{Rgb{0, 0, 0}, 60, p.blur, p.distance, p.angle, false};
  }
  return std::nullopt;
}

Glow Glow::normalized() const { return {color, glow_size(size), glow_transparency(transparency)}; }

ShapeEffects shadow_params(const ShapeEffects& effects) {
  ShapeEffects out;
  if (effects.shadow) out.shadow = effects.shadow->normalized();
  if (effects.glow) {
    const Glow g = effects.glow->normalized();
    // Tested after clamping, so a negative or NaN size, which becomes 0, drops the glow as well.
    if (g.size > 0) out.glow = g;
  }
  if (effects.soft_edge) {
    const float r = soft_edge_radius(*effects.soft_edge);
    if (r > 0) out.soft_edge = r;
  }
  return out;
}

float opacity_from_transparency(const Shadow& shadow) { return 1.0f - shadow_transparency(shadow.transparency) / 100.0f; }

float opacity_from_transparency_second(const Glow& glow) {
  return 1.0f - glow_transparency(glow.transparency) / 100.0f;
}

// Each side takes the larger of the glow size and the shadow's reach, not their sum; a soft edge
// adds nothing. For a default shadow the reach is half the blur, 2, plus or minus the offset of
// 2.12: 4.12 on the right and bottom, 0 on the left and top. A glow of 5 beside it makes all four
// sides 5.
EffectExtents shape_effect_extents(const ShapeEffects& effects) {
  const ShapeEffects e = shadow_params(effects);
  const float g = e.glow ? e.glow->size : 0.0f;
  EffectExtents out{g, g, g, g};
  if (e.shadow) {
    const float h = e.shadow->blur / 2;
    const Point d = e.shadow->offset();
    out.left = std::max(g, std::max(0.0f, h - d.x));
    out.top = std::max(g, std::max(0.0f, h - d.y));
    out.right = std::max(g, std::max(0.0f, h + d.x));
    out.bottom = std::max(g, std::max(0.0f, h + d.y));
  }
  return {round_hundredths(out.left), round_hundredths(out.top), round_hundredths(out.right),
          round_hundredths(out.bottom)};
}

std::vector<GradStop> normalize_gradient_stops(std::span<const GradStop> stops, std::size_t max_stops) {
  const std::size_t m = std::min(max_stops, stops.size());
  std::vector<GradStop> out;
  out.reserve(m);
  for (std::size_t i = 0; i < m; ++i) out.push_back({percent(stops[i].pos), stops[i].color, percent(stops[i].transparency)});
  return out;
}

std::vector<GradStop> prepare_gradient_fill(std::span<const GradStop> stops) {
  // The cut to 10 stops happens in the given order, before sorting, so an eleventh stop at
  // position 0 is lost even though it would sort to the front.
  std::vector<GradStop> out = normalize_gradient_stops(stops, GRADIENT_MAX_STOPS);
  // Positions are finite after normalising; the total order keeps the rule
  // that no NaN ever reaches a sort.
  sort_gradient_stops(out);
  return out;
}

}  // namespace tavix::word
