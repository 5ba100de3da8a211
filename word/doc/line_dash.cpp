/*
 * Turns a dash style and a line width into dash and gap lengths, and maps style kinds to and from
 * their preset names. Presets take base lengths from a table and custom styles take them from
 * their stops, but both paths use the same two clamps, first on the width and then on each length.
 * The name table is indexed by the enum value, so enum and table must change together.
 */
#include "word/doc/line_dash.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tavix::word {
namespace {

// The width every length is scaled by: thin lines still show their dashes,
// very thick ones do not make dashes of page size.
float dash_scale(float width) { return std::isfinite(width) ? std::clamp(width, 0.25f, 200.0f) : 0.75f; }

// A zero stop becomes 0.01 here instead of a zero length. Preset lengths lie between 0.25 (1 at
// the thinnest scale) and 1600 (8 at the thickest), so only custom stops can reach these bounds.
float dash_length(float v) { return std::clamp(v, 0.01f, 20000.0f); }

// Base lengths in line widths of the DrawingML presets.
std::span<const float> preset_lengths(LineDashKind kind) {
  // Static storage, because the returned spans still point into these arrays after the call ends.
  static constexpr float kDot[] = {1, 3}, kDash[] = {4, 3}, kLongDash[] = {8, 3}, kDashDot[] = {4, 3, 1, 3},
                         kLongDashDot[] = {8, 3, 1, 3}, kLongDashDotDot[] = {8, 3, 1, 3, 1, 3},
                         kSystemDash[] = {3, 1}, kSystemDot[] = {1, 1}, kSystemDashDot[] = {3, 1, 1, 1},
                         kSystemDashDotDot[] = {3, 1, 1, 1, 1, 1};
  switch (kind) {
    case LineDashKind::Dot: return kDot;
    case LineDashKind::Dash: return kDash;
    case LineDashKind::LongDash: return kLongDash;
    case LineDashKind::DashDot: return kDashDot;
    case LineDashKind::LongDashDot: return kLongDashDot;
    case LineDashKind::LongDashDotDot: return kLongDashDotDot;
    case LineDashKind::SystemDash: return kSystemDash;
    case LineDashKind::SystemDot: return kSystemDot;
    case LineDashKind::SystemDashDot: return kSystemDashDot;
    case LineDashKind::SystemDashDotDot: return kSystemDashDotDot;
    case LineDashKind::Solid:
    case LineDashKind::Custom: break;
  }
  return {};
}

// The DrawingML preset names, read and written alike, in the order of
// LineDashKind: none for solid and custom.
constexpr std::string_view kPresetNames[] = {
    "", "dot", "dash", "lgDash", "dashDot", "lgDashDot", "lgDashDotDot", "sysDash", "sysDot", "sysDashDot",
    "sysDashDotDot", ""};
static_assert(std::size(kPresetNames) == std::size_t(LineDashKind::Custom) + 1);

}  // namespace

LineDash LineDash::from_preset_name(std::string_view name) {
  if (name.empty()) return {};
  for (std::size_t i = 0; i < std::size(kPresetNames); ++i) {
    if (kPresetNames[i] == name) return {static_cast<LineDashKind>(i), {}};
  }
  return {};
}

std::string_view LineDash::preset_name(LineDashKind kind) {
  // A value cast from outside the enum gives an empty name instead of a read past the table.
  const auto i = static_cast<std::size_t>(kind);
  return i < std::size(kPresetNames) ? kPresetNames[i] : std::string_view();
}

std::vector<float> LineDash::pattern(float width) const {
  if (kind == LineDashKind::Custom) return prepare_dash_pattern(stops, width);
  const float scale = dash_scale(width);
  const auto base = preset_lengths(kind);
  std::vector<float> out;
  out.reserve(base.size());
  // DashDot at width 2 gives 8, 6, 2, 6; at width 0.1 the scale is 0.25 and Dot gives 0.25, 0.75.
  for (float v : base) out.push_back(dash_length(v * scale));
  return out;
}

std::vector<float> custom_dash_lengths(std::span<const DashStop> stops, std::size_t max_pairs, float width) {
  const std::size_t n = std::min(max_pairs, stops.size());
  const float w = dash_scale(width);
  // A stop value of 300000 at width 2 gives 3 * 2 = 6 points.
  const auto length = [w](std::uint32_t v) { return dash_length(static_cast<float>(v) / 100000.0f * w); };
  std::vector<float> out;
  out.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(length(stops[i].dash));
    out.push_back(length(stops[i].space));
  }
  return out;
}

std::vector<float> prepare_dash_pattern(std::span<const DashStop> stops, float width) {
  return custom_dash_lengths(stops, DASH_MAX_PAIRS, width);
}

}  // namespace tavix::word
