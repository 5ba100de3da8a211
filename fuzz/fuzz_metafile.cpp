// Metafile playback (WMF, EMF, the bitmaps inside them) on arbitrary bytes:
// playback ends in a picture or one of the three failures; a picture keeps
// the playback limits, holds only finite coordinates, paths of two or more
// elements and whole pixel buffers; placement and the pixel hand-over
// accept whatever playback made.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.h"
#include "word/metafile/metafile.h"

using namespace tavix::word::metafile;
using tavix::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const bool detected = is_metafile(bytes);
  auto played = play_metafile(bytes);
  if (!played) {
    check(detected == (played.error() != MetafileError::NotMetafile), "detection and playback disagree");
    return 0;
  }
  check(detected, "a picture from bytes that are not a metafile");
  MetafilePicture& pic = *played;
  check(std::isfinite(pic.width) && std::isfinite(pic.height), "picture size not finite");
  check(pic.commands.size() <= 200'000, "too many commands");
  std::uint64_t pixel_bytes = 0;
  for (const MetafileCommand& c : pic.commands) {
    if (const auto* p = std::get_if<MetafilePath>(&c)) {
      check(p->elements.size() >= 2, "path of fewer than two elements");
      for (const auto& e : p->elements)
        for (const auto& pt : e.p) check(std::isfinite(pt[0]) && std::isfinite(pt[1]), "path point not finite");
      if (p->stroke) check(std::isfinite(p->stroke->width), "stroke width not finite");
    } else {
      const auto& im = std::get<MetafileImage>(c);
      check(im.pixels.size() == std::uint64_t(im.pixel_width) * im.pixel_height * 4, "image buffer not whole");
      check(im.width >= 0 && im.height >= 0, "negative image extent");
      pixel_bytes += im.pixels.size();
    }
  }
  check(pixel_bytes <= 268'435'456, "pixel budget passed");
  const float crop = size > 8 ? float(data[size - 1]) / 255.0f : 0.0f;
  const auto placed = metafile_to_paths(pic, {10, 20, 110, 220}, {crop, 0, 0, crop});
  for (const auto& item : placed) {
    if (const auto* im = std::get_if<PlacedImage>(&item)) {
      check(im->command_index < pic.commands.size(), "image index outside the picture");
      check(im->x1 > im->x0 && im->y1 > im->y0, "empty placed image");
    }
  }
  for (MetafileCommand& c : pic.commands)
    if (auto taken = take_command_image(c))
      check(std::get<2>(*taken).size() == std::uint64_t(std::get<0>(*taken)) * std::get<1>(*taken) * 4,
            "taken image not whole");
  return 0;
}
