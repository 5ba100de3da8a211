/*
 * Layers text effects and brings their values into range for use. `overlay` changes a record in
 * place, so layers go on from the base upwards, while `resolve` builds a new record and leaves the
 * stored one as it was.
 */
#include "word/doc/text_effects.h"

#include <algorithm>
#include <cmath>

#include "word/geom/finite.h"

namespace tavix::word {

std::optional<TextFill> TextFill::resolve() const {
  if (const auto* solid = std::get_if<Solid>(&v)) {
    return TextFill::solid(solid->color, clamp_or(solid->transparency, 0, 0, 100));
  }
  if (const auto* grad = std::get_if<Gradient>(&v)) {
    std::vector<GradStop> stops = prepare_gradient_fill(grad->stops);
    // Unset differs from `none()`: the caller's fill ends up empty instead of holding an explicit
    // "no fill".
    if (stops.empty()) return std::nullopt;
    return TextFill::gradient(std::move(stops), normalize_effect_angle(grad->angle, 0));
  }
  return TextFill::none();
}

// An effect unset in `top` keeps the base's value, so a layer cannot remove an effect this way.
void TextEffects::overlay(const TextEffects& top) {
  if (top.fill) fill = top.fill;
  if (top.outline) outline = top.outline;
  if (top.shadow) shadow = top.shadow;
  if (top.glow) glow = top.glow;
  if (top.reflection) reflection = top.reflection;
}

TextEffects TextEffects::resolve() const {
  TextEffects out;
  if (fill) out.fill = fill->resolve();
  if (outline) {
    out.outline = TextOutline{outline->color, clamp_or(outline->width, 0.75f, 0, 20),
                              clamp_or(outline->transparency, 0, 0, 100)};
  }
  if (shadow) out.shadow = shadow->normalized();
  if (glow) {
    const Glow g = glow->normalized();
    // A glow without size is left unset, so it does not count in `is_empty`.
    if (g.size > 0) out.glow = g;
  }
  if (reflection) {
    out.reflection = Reflection{clamp_or(reflection->transparency, 50, 0, 100), clamp_or(reflection->size, 50, 0, 100),
                                clamp_or(reflection->distance, 0, 0, 100), clamp_or(reflection->blur, 0, 0, 100)};
  }
  return out;
}

}  // namespace tavix::word
