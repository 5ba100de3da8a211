// The wrap outline of a picture from its transparency, for pagination's
// tight and through wrapping: the shared outline of wrap contours (a grid
// of at most 48 cells on the longer side over the visible part of a PNG
// picture, the convex outline of its opaque cells).

#include "word/layout/pages.h"
#include "word/layout/wrap_contour.h"

namespace tavix::word::layout {

std::optional<std::vector<std::pair<float, float>>> picture_alpha_outline(std::span<const std::uint8_t> bytes,
                                                                          const std::array<float, 4>& crop) {
  return picture_outline(bytes, crop);
}

}  // namespace tavix::word::layout
