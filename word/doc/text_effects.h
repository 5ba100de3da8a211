// Text effects of a run beyond its colour: fill, outline, shadow, glow and
// reflection, each optional. Character properties hold one as a separately
// allocated record; WordArt styles are expressed as one.
//
// Style resolution lays effects over each other with `overlay`: a set effect
// replaces the base's whole, there is no merge inside an effect. Painters and
// writers use `resolve`, which replaces values that are not finite and
// clamps every value into its range:
//
//   outline width 0.75 | 0..20, transparency 0 | 0..100
//   shadow  transparency 60 | 0..100, blur 0 | 0..100, distance 0 | 0..200,
//           angle 45 | modulo 360
//   glow    size 0 | 0..150, transparency 60 | 0..100 (kept only when size > 0)
//   reflection transparency 50, size 50, distance 0, blur 0 | each 0..100
//   solid fill transparency 0 | 0..100
//   gradient: first 10 stops, pos and transparency 0 | 0..100, stably sorted
//           by position; angle 0 | modulo 360; no stop left: fill unset
//
// Lengths are points, angles degrees, transparencies, positions and the
// reflection's size percent.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "word/doc/char_props.h"
#include "word/doc/shape_effects.h"

namespace tavix::word {

struct TextFill {
  struct None {
    friend bool operator==(const None&, const None&) = default;
  };
  struct Solid {
    Rgb color;
    float transparency = 0;
    friend bool operator==(const Solid&, const Solid&) = default;
  };
  struct Gradient {
    std::vector<GradStop> stops;
    float angle = 0;
    friend bool operator==(const Gradient&, const Gradient&) = default;
  };

  std::variant<None, Solid, Gradient> v;
  friend bool operator==(const TextFill&, const TextFill&) = default;

  static TextFill none() { return {None{}}; }
  static TextFill solid(Rgb color, float transparency) { return {Solid{color, transparency}}; }
  static TextFill gradient(std::vector<GradStop> stops, float angle) { return {Gradient{std::move(stops), angle}}; }

  // The fill as painted; none when a gradient has no stop.
  std::optional<TextFill> resolve() const;
};

struct TextOutline {
  std::optional<Rgb> color = Rgb{};  // none: the outline is not filled
  float width = 0.75f;
  float transparency = 0;
  friend bool operator==(const TextOutline&, const TextOutline&) = default;
};

struct Reflection {
  float transparency = 50;  // where the reflection starts
  float size = 50;          // share of the text's height shown
  float distance = 0;
  float blur = 0.5f;
  friend bool operator==(const Reflection&, const Reflection&) = default;
};

struct TextEffects {
  std::optional<TextFill> fill;
  std::optional<TextOutline> outline;
  std::optional<Shadow> shadow;
  std::optional<Glow> glow;
  std::optional<Reflection> reflection;

  friend bool operator==(const TextEffects&, const TextEffects&) = default;

  bool is_empty() const { return !fill && !outline && !shadow && !glow && !reflection; }

  // Each effect set in `top` replaces this record's whole.
  void overlay(const TextEffects& top);

  TextEffects resolve() const;
};

}  // namespace tavix::word
