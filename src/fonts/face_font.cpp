/*
 * Turns a chosen face into the painter's font: its index adds 1 for bold and 2 for italic, and is
 * ignored without a family.
 */
#include "src/fonts/face_font.h"

namespace tavix::fonts {

paint::FontSpec face_font(const FaceChoice& face, bool bold, bool italic, float pixels) noexcept {
  paint::FontSpec spec;
  spec.family = face.family ? static_cast<uint8_t>(*face.family) : paint::kUiFamily;
  spec.bold = face.family ? (face.face & 1) != 0 : bold;
  spec.italic = face.family ? (face.face & 2) != 0 : italic;
  spec.synthetic_italic = face.synthetic_italic;
  spec.size = pixels;
  return spec;
}

}  // namespace tavix::fonts
