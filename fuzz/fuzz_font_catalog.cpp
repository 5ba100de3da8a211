// The font catalog's reader on arbitrary font bytes: the probe of the system
// scan (through a file), then the whole-file description, the faces built
// from it, their character maps, a few outlines and colour glyphs, the
// coverage ranges, the web-font decoders and the MATH table parser.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "word/fonts/color.h"
#include "word/fonts/fontdb.h"
#include "word/fonts/math.h"

using namespace tavix::word::fonts;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  int fd = ::memfd_create("font", MFD_CLOEXEC);
  if (fd >= 0) {
    std::size_t at = 0;
    while (at < size) {
      auto n = ::write(fd, data + at, size - at);
      if (n <= 0) break;
      at += std::size_t(n);
    }
    (void)catalog_font_file(fd);
    ::close(fd);
  }
  (void)detect_font_kind(bytes);
  (void)parse_math_table(bytes);
  if (auto prepared = prepare_font_bytes(bytes); prepared && prepared->size() != size) (void)describe_font_file(*prepared);
  (void)font_file_ranges(bytes);
  auto descriptors = describe_font_file(bytes);
  auto shared = FontData::shared(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  int built = 0;
  for (const auto& d : descriptors) {
    if (built++ == 4) break;
    auto face = make_font_face(shared, d.index, d.family, d.style, d.legacy_family, d.variations);
    if (!face) continue;
    const auto& f = **face;
    (void)f.has_glyph('A');
    (void)f.has_glyph(0x1F600);
    (void)f.glyph_advance(f.glyph_id('A'));
    (void)f.is_cjk();
    (void)f.char_map();
    (void)face_line_metrics(f);
    (void)face_math_data(f);
    for (std::uint32_t g = 0; g < 8; ++g) {
      (void)f.glyph_outline(g);
      (void)color_glyph(f, g, 32);
    }
  }
  return 0;
}
