// The picture-edit pipeline on bytes from the input: the first byte picks
// the operation, the next four its parameters, and the rest is either a
// picture file (PNG or JPEG, through the decoder and its size limits) or,
// when the operation byte's top bit is set, raw RGBA pixels of a width the
// second byte gives. Properties: no crash and no hang; every operation
// leaves a picture whose buffer matches its size; the encoder's PNG decodes
// back to the very pixels it was given.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/engine/detail/pictures.h"

namespace {

using namespace tavix::word;

[[noreturn]] void fail(const char* what) { tavix::fuzz::fail_in("fuzz_word_picture_pixels", what); }

// Keeps each run quick: the operations are linear in the pixels.
constexpr std::uint64_t kFuzzMaxPixels = 1u << 18;

void check(const PictureImage& image) {
  if (image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) fail("buffer size differs from the picture");
}

float signed_param(std::uint8_t b) { return (static_cast<float>(b) - 128.0f) * 1.6f; }

void run(PictureImage& image, std::uint8_t op, const std::uint8_t* p) {
  static constexpr std::string_view kEffects[] = {"blur", "sharpen", "invert", "posterize", "pixelate", "none"};
  static constexpr std::string_view kStyles[] = {"simpleFrame", "thickFrame", "rounded", "softEdge", "shadow", "other"};
  switch (op % 10) {
    case 0: recolor_picture(image, static_cast<PictureColorMode>(p[0] % 6), signed_param(p[1]) / 25); break;
    case 1: icon_color_picture(image, Rgb{p[0], p[1], p[2]}); break;
    case 2: picture_transparency(image, signed_param(p[0])); break;
    case 3: remove_picture_background(image, signed_param(p[0]) * 2); break;
    case 4: correct_picture(image, signed_param(p[0]), signed_param(p[1]), signed_param(p[2])); break;
    case 5: apply_picture_effect(image, kEffects[p[0] % 6]); break;
    case 6: apply_picture_style(image, kStyles[p[0] % 6]); break;
    case 7: frame_picture(image, 1 + p[0] % 200, Rgb{p[1], p[2], p[3]}); break;
    case 8: compress_picture(image, 1 + p[0] * 4); break;
    default: blur_picture(image, p[0] / 16.0f); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5 || size > (1u << 20)) return 0;
  const std::uint8_t op = data[0];
  const std::uint8_t* params = data + 1;
  const std::span<const std::uint8_t> rest(data + 5, size - 5);
  PictureImage image;
  if (op & 0x80) {
    const std::uint32_t w = 1 + params[3] % 64;
    const std::uint32_t h = static_cast<std::uint32_t>(rest.size() / 4 / w);
    if (h == 0) return 0;
    image.width = w;
    image.height = h;
    image.rgba.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(w) * h * 4));
  } else {
    auto decoded = decode_picture_for_edit(rest);
    if (!decoded) {
      if (decoded.error().empty()) fail("a refusal without a message");
      return 0;
    }
    image = std::move(*decoded);
  }
  check(image);
  if (static_cast<std::uint64_t>(image.width) * image.height > kFuzzMaxPixels) return 0;
  run(image, op, params);
  check(image);
  if (static_cast<std::uint64_t>(image.width) * image.height > kFuzzMaxPixels || image.width == 0 || image.height == 0) return 0;
  auto png = encode_picture_png(image);
  if (!png) fail("the encoder refused a well-formed picture");
  auto back = decode_picture_for_edit(*png);
  if (!back || !(*back == image)) fail("the encoded PNG does not decode to its pixels");
  return 0;
}
