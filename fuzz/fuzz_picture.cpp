// Picture bytes from any opened document: every input is either refused
// with a reason or decoded to a picture within the texture side whose pixel
// buffer matches its size; nothing crashes, hangs or allocates past the
// limits.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_check.h"
#include "src/oggetti/picture.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  // The size read from the header alone (a JPEG's markers walked) stays
  // inside the bytes.
  (void)oggetti::picture_pixel_size(bytes);
  const auto picture = oggetti::decode_picture(bytes, 256);
  if (!picture) return 0;
  fuzz::check(picture->width >= 1 && picture->height >= 1, "empty picture decoded");
  fuzz::check(picture->width <= 256 && picture->height <= 256, "picture larger than the texture side",
              std::to_string(picture->width), std::to_string(picture->height));
  fuzz::check(picture->rgba.size() == std::size_t{picture->width} * picture->height * 4,
              "pixel buffer does not match the size");
  fuzz::check(oggetti::detect_picture_format(bytes) == picture->format, "decoded as another format");
  return 0;
}
