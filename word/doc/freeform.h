// Free-form and ink drawings: polylines in a small local coordinate space,
// with an opacity and the tool that drew them.
//
// Every stored freeform passes through `Freeform::normalize`, after which it
// holds at most 256 paths, each with 1 to 5000 points whose coordinates lie
// in -1000000..1000000, `w` and `h` in 0..1000000 and `alpha` in 0..1. The
// mapping and distance operations still cap what they read at those limits,
// so a freeform that skipped normalisation costs no more.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "word/doc/enum_names.h"
#include "word/geom/length.h"

namespace tavix::word {

inline constexpr std::size_t FREEFORM_MAX_PATHS = 256;
inline constexpr std::size_t FREEFORM_MAX_POINTS = 5000;

enum class InkTool : std::uint8_t { Pen, Pencil, Highlighter };
TAVIX_WORD_ENUM_NAMES(InkTool, "pen", "pencil", "highlighter");

// "pen", "pencil", "highlighter" in any ASCII case; anything else none.
std::optional<InkTool> ink_tool_from_name(std::string_view name);

// Pen 1, pencil 0.85, highlighter 0.5.
float ink_tool_default_alpha(InkTool tool);

struct FreePath {
  std::vector<Point> pts;
  bool closed = false;  // the last point joins the first
  friend bool operator==(const FreePath&, const FreePath&) = default;
};

struct Freeform {
  std::vector<FreePath> paths;
  std::optional<std::uint32_t> order;
  float w = 0;
  float h = 0;
  float alpha = 1;
  std::optional<InkTool> ink;

  friend bool operator==(const Freeform&, const Freeform&) = default;

  // One open path of the points, the tool's opacity, normalised.
  static Freeform from_stroke(InkTool tool, std::vector<Point> points, float w, float h);

  Freeform& normalize();
};

// Each of the first `max_paths` paths with at most 5000 points, every point
// (x·sx + ox, y·sy + oy) in single precision, closed flags kept.
std::vector<FreePath> map_ink_paths(std::span<const FreePath> paths, std::size_t max_paths, float sx, float sy,
                                    float ox, float oy);
std::vector<Point> map_points(std::span<const Point> points, std::size_t max_points, float sx, float sy, float ox,
                              float oy);

// The freeform fitted into the box at (x, y) of the given size.
std::vector<FreePath> ink_points_to_box(const Freeform& freeform, float x, float y, float width, float height);

// The smallest distance from (px, py) to the freeform fitted into the box,
// or none when no finite distance exists.
std::optional<float> ink_distance_in_box(const Freeform& freeform, float x, float y, float width, float height,
                                         float px, float py);

}  // namespace tavix::word
