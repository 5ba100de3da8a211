/*
 * Decodes the first frame of a GIF held in memory into RGBA pixels through giflib. The library
 * pulls its bytes from a GifSource by way of read_gif; the screen size is checked, the frames are
 * read, and paint_frame lays the first one over a clear screen. Once the open has succeeded, each
 * return closes the giflib handle first.
 */
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "common/image/image_decode.h"

namespace tavix {

namespace {

// The bytes and how far giflib has read. `at` never passes the end, so the subtraction in read_gif
// cannot wrap.
struct GifSource {
  std::span<const uint8_t> bytes;
  std::size_t at = 0;
};

int read_gif(GifFileType* gif, GifByteType* out, int want) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  // Gives what is left when less than `want` remains: with 10 bytes left, a request for 16 returns
  // 10. A negative request counts as zero.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(want, 0)), src->bytes.size() - src->at);
  if (n > 0) std::memcpy(out, src->bytes.data() + src->at, n);
  src->at += n;
  return static_cast<int>(n);
}

// The frame's pixels over the screen: an index out of the colour table or
// the transparent one leaves its pixel clear, as does a frame edge off the
// screen.
void paint_frame(const GifFileType& gif, const SavedImage& frame, const ColorMapObject& colours, int transparent,
                 RgbaImage& out) {
  const GifImageDesc& d = frame.ImageDesc;
  for (int y = 0; y < d.Height; ++y) {
    const int sy = d.Top + y;
    if (sy < 0 || sy >= gif.SHeight) continue;
    for (int x = 0; x < d.Width; ++x) {
      const int sx = d.Left + x;
      if (sx < 0 || sx >= gif.SWidth) continue;
      const int index = frame.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
      // With no transparent colour `transparent` is -1, which no index equals. The bound keeps an
      // index beyond a short table from reading past it.
      if (index == transparent || index >= colours.ColorCount) continue;
      const GifColorType c = colours.Colors[index];
      // Four bytes a pixel: on a screen 2 wide, the pixel at (1, 1) starts at (1 * 2 + 1) * 4 =
      // 12.
      uint8_t* px = out.rgba.data() + (static_cast<std::size_t>(sy) * out.width + sx) * 4;
      px[0] = c.Red;
      px[1] = c.Green;
      px[2] = c.Blue;
      px[3] = 255;
    }
  }
}

}  // namespace

std::expected<RgbaImage, ImageDecodeError> decode_gif_rgba(std::span<const uint8_t> bytes, ImageLimits limits) {
  GifSource src{bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, read_gif, &error);
  if (gif == nullptr) return std::unexpected(ImageDecodeError::Damaged);
  const auto fail = [&](ImageDecodeError why) {
    DGifCloseFile(gif, &error);
    return std::unexpected(why);
  };
  // The screen is checked before the frames are read: their size follows
  // from it.
  const uint64_t width = static_cast<uint64_t>(std::max(gif->SWidth, 0));
  const uint64_t height = static_cast<uint64_t>(std::max(gif->SHeight, 0));
  if (!image_size_within(width, height, limits)) return fail(ImageDecodeError::TooLarge);
  // Reads all the frames, so damage in a later one can refuse the picture too.
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) return fail(ImageDecodeError::Damaged);
  const SavedImage& frame = gif->SavedImages[0];
  // A frame's own colour table goes before the global one.
  const ColorMapObject* colours = frame.ImageDesc.ColorMap != nullptr ? frame.ImageDesc.ColorMap : gif->SColorMap;
  if (colours == nullptr || frame.RasterBits == nullptr) return fail(ImageDecodeError::Damaged);
  int transparent = NO_TRANSPARENT_COLOR;
  GraphicsControlBlock gcb{};
  if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
  RgbaImage out;
  out.width = static_cast<uint32_t>(width);
  out.height = static_cast<uint32_t>(height);
  out.rgba.assign(std::size_t{out.width} * out.height * 4, 0);
  paint_frame(*gif, frame, *colours, transparent, out);
  // Closed only after painting: the frame and the colours point into memory that giflib frees
  // here.
  DGifCloseFile(gif, &error);
  return out;
}

}  // namespace tavix
