// WMF and EMF pictures as PDF operators: played by word/metafile, placed in
// the picture's box and written as paths and inline images.
#include "common/pdf/pdf_syntax.h"
#include "word/metafile/metafile.h"
#include "word/pdf/pdf_export.h"

#include <cmath>

namespace tavix::word::pdf {

namespace {

// The trailing space separates operands, so calls can be chained in front of an operator.
void num(std::string& out, double v) {
  pdf_number(out, float(v));
  out += ' ';
}

// Red sits in the low byte: 0x0000FF gives "1 0 0" and 0xFF0000 gives "0 0 1".
void colour(std::string& out, metafile::Colour c, bool stroke) {
  num(out, (c & 0xFF) / 255.0), num(out, ((c >> 8) & 0xFF) / 255.0), num(out, ((c >> 16) & 0xFF) / 255.0);
  out += stroke ? "RG\n" : "rg\n";
}

// An inline RGB image; inline images carry no soft mask, so partly
// transparent pixels are laid over white.
void image(std::string& out, const metafile::PlacedImage& at, std::uint32_t w, std::uint32_t h,
           const std::vector<std::uint8_t>& rgba) {
  static constexpr char hex[] = "0123456789abcdef";
  out += "q ";
  // The image's unit square has y upward while the picture's frame has y downward, so the height
  // is negated and the origin put on the bottom edge, y1.
  num(out, at.x1 - at.x0), out += "0 0 ", num(out, -(at.y1 - at.y0)), num(out, at.x0), num(out, at.y1);
  out += "cm\nBI /W ";
  out += std::to_string(w);
  out += " /H ";
  out += std::to_string(h);
  out += " /BPC 8 /CS /RGB /F /AHx ID\n";
  out.reserve(out.size() + std::size_t(w) * h * 6 + 16);
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    for (int k = 0; k < 3; ++k) {
      // Rounded blend with white: a black sample at alpha 128 gives (0 + 255 * 127 + 127) / 255 =
      // 127, written as 7f.
      const unsigned v = (rgba[i + k] * a + 255 * (255 - a) + 127) / 255;
      out += hex[v >> 4];
      out += hex[v & 15];
    }
    // i counts bytes in steps of four, so 124 is the 32nd pixel of a 128-byte group: a line break
    // after every 192 hex digits.
    if (i % 128 == 124) out += '\n';
  }
  out += ">\nEI Q\n";
}

}  // namespace

std::optional<std::string> metafile_pdf_operators(std::span<const std::uint8_t> bytes, float width, float height) {
  auto played = metafile::play_metafile(bytes);
  if (!played) return std::nullopt;
  metafile::MetafilePicture& pic = *played;
  // The clip to the box lasts until the closing Q, so the caller's graphics state comes back
  // unchanged.
  std::string out = "q 0 0 ";
  num(out, width), num(out, height);
  out += "re W n\n";
  const auto items = metafile::metafile_to_paths(pic, {0, 0, width, height}, {0, 0, 0, 0});
  for (const auto& item : items) {
    if (const auto* at = std::get_if<metafile::PlacedImage>(&item)) {
      if (auto taken = metafile::take_command_image(pic.commands[at->command_index])) {
        const auto& [w, h, rgba] = *taken;
        image(out, *at, w, h, rgba);
      }
      continue;
    }
    const auto& s = std::get<metafile::PlacedShape>(item);
    // Without a painting operator to end it, the path would run on into the next shape's.
    if (!s.fill && !s.stroke) continue;
    for (const auto& e : s.path) {
      switch (e.kind) {
        case metafile::ElementKind::MoveTo: num(out, e.p[0][0]), num(out, e.p[0][1]), out += "m\n"; break;
        case metafile::ElementKind::LineTo: num(out, e.p[0][0]), num(out, e.p[0][1]), out += "l\n"; break;
        case metafile::ElementKind::CubicTo:
          for (int k = 0; k < 3; ++k) num(out, e.p[k][0]), num(out, e.p[k][1]);
          out += "c\n";
          break;
        case metafile::ElementKind::Close: out += "h\n"; break;
      }
    }
    if (s.fill) colour(out, *s.fill, false);
    if (s.stroke) {
      colour(out, s.stroke->first, true);
      // Width 0 is the thinnest line the device can draw.
      num(out, std::isfinite(s.stroke->second) ? std::max(s.stroke->second, 0.0) : 0.0);
      out += "w 1 j 1 J\n";
    }
    // At least one of the two is set here, so the last branch is stroke only. The starred
    // operators fill by the even-odd rule, the plain ones by nonzero winding.
    if (s.fill && s.stroke) out += s.even_odd ? "B*\n" : "B\n";
    else if (s.fill) out += s.even_odd ? "f*\n" : "f\n";
    else out += "S\n";
  }
  out += "Q";
  return out;
}

}  // namespace tavix::word::pdf
