// Soft edges painted as stacked layers: the outline is painted several
// times, grown or shrunk by an offset and with its own opacity, so that the
// layers fade linearly across a band. Every painter (screen, PDF, layout)
// paints the same layers.
#pragma once

#include <vector>

namespace tavix::word {

struct ShadowLayer {
  float offset = 0;  // points the outline grows by (negative shrinks)
  float alpha = 0;   // 0..1
  friend bool operator==(const ShadowLayer&, const ShadowLayer&) = default;
};

// Layers from the outermost to the innermost for the band [start, end]
// (points) and the unsoftened opacity.
std::vector<ShadowLayer> shadow_paint_spec(float start, float end, float opacity);

}  // namespace tavix::word
