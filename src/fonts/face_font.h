// The painter's font for a face chosen among the loaded ones.
#pragma once

#include "src/fonts/families.h"
#include "src/paint/painter.h"

namespace tavix::fonts {

// `face` at `pixels`: its family with its own bold and italic; with no
// loaded face (no face table), the interface face with the `bold` and
// `italic` given.
paint::FontSpec face_font(const FaceChoice& face, bool bold, bool italic, float pixels) noexcept;

}  // namespace tavix::fonts
