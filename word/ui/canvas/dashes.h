// Dashed lines of the canvas's overlays: a path of screen points cut into
// dashes, for the painter to draw one line each.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include <imgui.h>

namespace tavix::word::ui {

// The dashes of `on` with gaps of `off` along the path through `points`,
// the pattern running on across its corners; each dash as its two ends.
// A path of fewer than two points, or a pattern with no dash, has none; a
// stretch of no length, or of no finite one, has none either.
std::vector<std::pair<ImVec2, ImVec2>> dashes_along(std::span<const ImVec2> points, float on, float off);

}  // namespace tavix::word::ui
