// The pixel work behind the picture commands: decoding a picture to 8-bit
// RGBA (straight alpha), the colour modes, corrections, artistic effects,
// styles, borders and compression, and encoding the result as PNG.
//
// Everything here is a pure function of pixels; the commands (word/engine/
// cmd/objects_pixels.cpp) read the bytes from the media store and put the
// result back. Pictures over kMaxEditPixels are refused before any pixels
// are allocated.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/char_props.h"
#include "word/engine/picture_png.h"

namespace tavix::word {

inline constexpr std::uint64_t kMaxEditPixels = 80'000'000;

// The decoded picture; the error is the whole message to show ("picture is
// too large to edit", or "can't decode the picture: " and why).
std::expected<PictureImage, std::string> decode_picture_for_edit(std::span<const std::uint8_t> bytes);

enum class PictureColorMode : std::uint8_t { grayscale, sepia, washout, black_and_white, tint, saturation };
// The mode of a name (exact case); every unknown name is saturation.
PictureColorMode picture_color_mode(std::string_view name);
void recolor_picture(PictureImage& image, PictureColorMode mode, float saturation);
void icon_color_picture(PictureImage& image, Rgb color);
void picture_transparency(PictureImage& image, float percent);
// The seed colour's area joined to the edges (4-neighbourhood) made transparent.
void remove_picture_background(PictureImage& image, float tolerance);

// Each value in -100..100; 0 leaves that step out.
void correct_picture(PictureImage& image, float brightness, float contrast, float sharpen);

// A Gaussian blur of standard deviation sigma (three box passes).
void blur_picture(PictureImage& image, float sigma);
// Unsharp mask: original + (original - blurred) where they differ by more than 2.
void sharpen_picture(PictureImage& image, float sigma);
// "blur", "sharpen", "invert", "posterize", "pixelate"; other names change nothing.
void apply_picture_effect(PictureImage& image, std::string_view effect);
// "shadow", "rounded", "softEdge", "thickFrame", and the plain white frame
// for every other name.
void apply_picture_style(PictureImage& image, std::string_view style);
// A frame of `width` pixels in an opaque colour around the picture.
void frame_picture(PictureImage& image, std::uint32_t width, Rgb color, std::uint8_t alpha = 255);
// The longer side brought down to `max_side` with a Lanczos-3 filter.
void compress_picture(PictureImage& image, std::uint32_t max_side);

}  // namespace tavix::word
