// Picture bytes a printed sheet holds: every input is either refused or
// decoded within the print limits with a pixel buffer that matches its
// size, and shrinking it to a small box keeps it inside the box; nothing
// crashes, hangs or allocates past the limits.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_check.h"
#include "sheet/pdf/pdf_picture.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  auto picture = decode_print_picture(bytes, PictureLimits{4096, 4'000'000});
  if (!picture) return 0;
  fuzz::check(print_picture_size_allowed(picture->width, picture->height, PictureLimits{4096, 4'000'000}),
              "decoded past the limits", std::to_string(picture->width), std::to_string(picture->height));
  fuzz::check(picture->rgba.size() == std::size_t{picture->width} * picture->height * 4,
              "pixel buffer does not match the size");
  const PrintPicture small = shrink_picture_to_fit(std::move(*picture), 17, 9);
  fuzz::check(small.width >= 1 && small.width <= 17 && small.height >= 1 && small.height <= 9,
              "shrunk picture outside its box", std::to_string(small.width), std::to_string(small.height));
  fuzz::check(small.rgba.size() == std::size_t{small.width} * small.height * 4, "shrunk buffer does not match");
  return 0;
}
