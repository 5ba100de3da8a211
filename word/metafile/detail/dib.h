// Device-independent bitmaps of the metafile bitmap records: the part a
// source rectangle selects decoded into straight RGBA, the record's blend
// or raster operation applied as transparency, and the image emitted at
// its destination (mirrored when the mapping mirrors it). Any bitmap that
// breaks a rule is skipped; only the playback limits can end playback here.
#pragma once

#include "word/metafile/detail/playback.h"

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace tavix::word::metafile {

inline constexpr std::uint64_t MAX_DIB_PIXELS = 40'000'000;

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
};

struct DecodedImage {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0, height = 0;
  Rect dest;  // logical units
  // Set instead of pixels when the clipped bitmap would pass the playback's
  // byte budget: push_image then ends playback without anything allocated.
  bool over_budget = false;
};

struct AlphaBlend {
  std::uint8_t constant_alpha = 255;
  bool per_pixel = false;
};
struct RasterOp {
  std::uint32_t code = 0xCC0020;
};
using BlitMode = std::variant<AlphaBlend, RasterOp>;

// The header slice (header, masks, palette) and the bits.
std::optional<DecodedImage> decode_dib(std::span<const std::uint8_t> header, std::span<const std::uint8_t> bits,
                                       bool per_pixel_alpha, const Rect& source, const Rect& destination,
                                       std::uint64_t budget = UINT64_MAX);
// What a context can still take in image bytes (0 once its commands are full).
std::uint64_t image_budget(const PlaybackContext& ctx);
void apply_blit_mode(DecodedImage& image, const BlitMode& mode);
void flip_image(DecodedImage& image, bool horizontal, bool vertical);
void push_image(PlaybackContext& ctx, DecodedImage image);

void wmf_blit_dib(PlaybackContext& ctx, std::span<const std::uint8_t> record, std::size_t dib_offset,
                  std::uint32_t rop, const Rect& destination, const Rect& source);
void emf_blit_dib(PlaybackContext& ctx, std::span<const std::uint8_t> record, std::size_t header_fields,
                  std::size_t bits_fields, const Rect& destination, const Rect& source, const BlitMode& mode);

}  // namespace tavix::word::metafile
