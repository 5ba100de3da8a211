// Shadows, glows and soft edges of drawn shapes (shadows and glows serve text
// effects too), and gradient stops.
//
// The records keep what files and commands gave, NaN included; every reader
// goes through `shadow_params` and the functions below, which replace a value
// that is not finite by its default, clamp it into its range and bring the
// shadow angle into [0, 360).
//
//   shadow transparency  60 | 0..100     glow size          0 | 0..150
//   shadow blur           0 | 0..100     glow transparency 60 | 0..100
//   shadow distance       0 | 0..200     soft-edge radius   0 | 0..100
//   shadow angle         45 | -1e6..1e6, then modulo 360
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "word/doc/char_props.h"
#include "word/geom/length.h"

namespace tavix::word {

struct Shadow {
  Rgb color;
  float transparency = 60;  // percent
  float blur = 4;           // points
  float distance = 3;       // points
  float angle = 45;         // degrees: 0 to the right, 90 downwards
  bool rot_with_shape = false;

  friend bool operator==(const Shadow&, const Shadow&) = default;

  Shadow normalized() const;
  // The offset in points: (cos, sin) of the angle times the distance.
  Point offset() const;
  // "offsetRight", "offsetBottomRight", ..., "offsetCenter"; case-sensitive.
  static std::optional<Shadow> from_preset_name(std::string_view name);
};

struct Glow {
  Rgb color{21, 96, 130};
  float size = 5;           // points
  float transparency = 60;  // percent

  friend bool operator==(const Glow&, const Glow&) = default;

  Glow normalized() const;
};

struct ShapeEffects {
  std::optional<Shadow> shadow;
  std::optional<Glow> glow;
  std::optional<float> soft_edge;  // radius in points

  friend bool operator==(const ShapeEffects&, const ShapeEffects&) = default;
};

// The effects as painters and writers use them: the shadow normalised, a
// glow or soft edge kept only when its clamped size is above 0.
ShapeEffects shadow_params(const ShapeEffects& effects);

// 1 - transparency / 100 of the clamped transparency; not finite gives 0.4.
float opacity_from_transparency(const Shadow& shadow);
float opacity_from_transparency_second(const Glow& glow);

struct EffectExtents {
  float left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const EffectExtents&, const EffectExtents&) = default;
};

// The room the effects need outside the object's box, rounded to hundredths.
EffectExtents shape_effect_extents(const ShapeEffects& effects);

// The shared angle rule of shadows: not finite gives `fallback`, else clamped
// to -1e6..1e6 and taken modulo 360 into [0, 360).
float normalize_effect_angle(float angle, float fallback);

struct GradStop {
  float pos = 0;  // percent along the gradient
  Rgb color;
  float transparency = 0;  // percent

  friend bool operator==(const GradStop&, const GradStop&) = default;
};

inline constexpr std::size_t GRADIENT_MAX_STOPS = 10;

// The first `max_stops` stops with position and transparency clamped to
// 0..100 (not finite: 0); colours unchanged.
std::vector<GradStop> normalize_gradient_stops(std::span<const GradStop> stops, std::size_t max_stops);

// The first 10 stops normalised, then stably sorted by position.
std::vector<GradStop> prepare_gradient_fill(std::span<const GradStop> stops);

}  // namespace tavix::word
