// The dash style of a drawn line and the dash and gap lengths painters draw
// for it. A custom style holds (dash, space) stops in 1/100000 of the line
// width; a pattern is a list of lengths in points, alternately dash and gap,
// starting with a dash, and empty for a solid line.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "word/doc/enum_names.h"

namespace tavix::word {

enum class LineDashKind : std::uint8_t {
  Solid, Dot, Dash, LongDash, DashDot, LongDashDot, LongDashDotDot, SystemDash, SystemDot,
  SystemDashDot, SystemDashDotDot, Custom
};
TAVIX_WORD_ENUM_NAMES(LineDashKind, "solid", "dot", "dash", "longDash", "dashDot", "longDashDot",
                      "longDashDotDot", "systemDash", "systemDot", "systemDashDot", "systemDashDotDot",
                      "custom");

struct DashStop {
  std::uint32_t dash = 0;   // 1/100000 of the line width
  std::uint32_t space = 0;  // 1/100000 of the line width
  friend bool operator==(const DashStop&, const DashStop&) = default;
};

inline constexpr std::size_t DASH_MAX_PAIRS = 64;

struct LineDash {
  LineDashKind kind = LineDashKind::Solid;
  std::vector<DashStop> stops;  // used by Custom only

  static LineDash custom(std::vector<DashStop> stops) { return {LineDashKind::Custom, std::move(stops)}; }

  // The DrawingML preset name ("dot", "lgDash", "sysDashDot", ...), compared
  // whole and case-sensitively; every other name, "solid" included, gives
  // solid.
  static LineDash from_preset_name(std::string_view name);
  // The preset name of a preset kind; empty for solid and custom.
  static std::string_view preset_name(LineDashKind kind);

  bool is_solid() const { return kind == LineDashKind::Solid; }

  // Dash and gap lengths in points for a line of the given width (not
  // finite: 0.75; else clamped to 0.25..200); each length within
  // 0.01..20000. A custom style uses its first 64 stops.
  std::vector<float> pattern(float width) const;

  friend bool operator==(const LineDash&, const LineDash&) = default;
};

// Dash, space, dash, space, ... in points for at most `max_pairs` custom
// stops: each value / 100000 times the width, within 0.01..20000.
std::vector<float> custom_dash_lengths(std::span<const DashStop> stops, std::size_t max_pairs, float width);

// The lengths of a line's custom dash pattern, from at most 64 stops.
std::vector<float> prepare_dash_pattern(std::span<const DashStop> stops, float width);

}  // namespace tavix::word
