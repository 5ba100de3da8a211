// Detection, playback entry, frame choice and placement of metafile pictures.
#include "word/metafile/metafile.h"

#include "word/metafile/detail/playback.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavix::word::metafile {

// Recognises metafile bytes, plays them through the matching record player and turns the
// device-space result into a picture whose frame starts at 0, 0, then places such a picture in a
// destination rectangle. Each stage drops single commands whose coordinates come out unusable
// instead of failing the whole picture. Placed images carry only an index into the picture's
// commands, so the pixels stay in the picture until take_command_image moves them out.
bool is_metafile(std::span<const std::uint8_t> data) {
  if (data.size() < 4) return false;
  const std::uint32_t first = u32_at(data, 0);
  // A plain WMF never starts with 1 as a 32-bit value, since its header size of 9 fills the upper
  // half, so the signature alone settles this case.
  if (first == 1 && data.size() >= 44) return u32_at(data, 40) == 0x464D4520;
  if (first == 0x9AC6CDD7) return true;
  const std::uint32_t kind = first & 0xFFFF, words = first >> 16;
  if ((kind != 1 && kind != 2) || words != 9 || data.size() < 6) return false;
  const std::uint16_t version = u16_at(data, 4);
  return version == 0x0100 || version == 0x0300;
}

namespace {

struct Box {
  // Starts inside out, so the first point added sets all four sides.
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  bool any = false;
  void add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    any = true;
  }
};

// How many entries of p are in use. The rest hold zeros and would pull a bounding box towards the
// origin if they were measured.
int points_of(ElementKind k) { return k == ElementKind::CubicTo ? 3 : k == ElementKind::Close ? 0 : 1; }

}  // namespace

std::expected<MetafilePicture, MetafileError> play_metafile(std::span<const std::uint8_t> data) {
  if (!is_metafile(data)) return std::unexpected(MetafileError::NotMetafile);
  auto played = u32_at(data, 0) == 1 && data.size() >= 44 ? play_emf(data) : play_wmf(data);
  if (!played) return std::unexpected(played.error());
  PlaybackResult& r = *played;

  Point origin, extent, output;
  // A frame that is not finite or has no area would give useless scales; the bounds of the drawing
  // replace it.
  const bool frame_ok = r.frame_kind != FrameKind::Unknown && std::isfinite(r.frame_origin.x) &&
                        std::isfinite(r.frame_origin.y) && std::isfinite(r.frame_size.x) &&
                        std::isfinite(r.frame_size.y) && r.frame_size.x > 0 && r.frame_size.y > 0;
  if (frame_ok) {
    origin = r.frame_origin;
    extent = r.frame_size;
    output = r.frame_kind == FrameKind::Physical ? r.size_points : r.frame_size;
  } else {
    Box box;
    for (const DeviceCommand& c : r.commands) {
      if (const auto* p = std::get_if<DevicePath>(&c)) {
        for (const Element& e : p->elements)
          for (int k = 0; k < points_of(e.kind); ++k) box.add(e.p[k].x, e.p[k].y);
      } else {
        const auto& im = std::get<DeviceImage>(c);
        box.add(im.x, im.y);
        box.add(im.x + im.width, im.y + im.height);
      }
    }
    // Nothing measurable was drawn: a valid picture of 0 x 0, not an error.
    if (!box.any) return MetafilePicture{};
    origin = {box.x0, box.y0};
    extent = {box.x1 - box.x0, box.y1 - box.y0};
    output = extent;
  }
  // A single horizontal line has a bounding box of height 0; the scale of 1 avoids dividing 0 by
  // 0.
  const double sx = extent.x > 0 ? output.x / extent.x : 1, sy = extent.y > 0 ? output.y / extent.y : 1;
  // A stroke has one width for both directions, so it takes the mean scale, and it is capped at
  // the picture's diagonal: about 80.5 for 72 x 36.
  const double mean = (sx + sy) * 0.5, diagonal = std::hypot(output.x, output.y);

  MetafilePicture picture;
  picture.commands.reserve(r.commands.size());
  for (DeviceCommand& c : r.commands) {
    if (auto* p = std::get_if<DevicePath>(&c)) {
      MetafilePath out;
      out.fill = p->fill;
      out.even_odd = p->even_odd;
      out.elements.reserve(p->elements.size());
      bool ok = true;
      for (const Element& e : p->elements) {
        MetafilePathElement m{e.kind, {}};
        for (int k = 0; k < points_of(e.kind); ++k) {
          m.p[k] = {float((e.p[k].x - origin.x) * sx), float((e.p[k].y - origin.y) * sy)};
          ok = ok && std::isfinite(m.p[k][0]) && std::isfinite(m.p[k][1]);
        }
        out.elements.push_back(m);
      }
      // One unusable coordinate drops the whole path, as does a lone MoveTo, which has nothing to
      // draw.
      if (!ok || out.elements.size() < 2) continue;
      if (p->stroke) {
        const double product = p->stroke->width * mean;
        const float w = float(std::isnan(diagonal) ? product : std::min(product, diagonal));
        // A width that is not finite costs the path its stroke but not its fill.
        if (std::isfinite(w)) out.stroke = MetafileStroke{p->stroke->colour, w};
      }
      picture.commands.emplace_back(std::move(out));
    } else {
      auto& im = std::get<DeviceImage>(c);
      MetafileImage out;
      out.pixel_width = im.pixel_width;
      out.pixel_height = im.pixel_height;
      out.x = float((im.x - origin.x) * sx);
      out.y = float((im.y - origin.y) * sy);
      out.width = float(im.width * sx);
      out.height = float(im.height * sy);
      if (!std::isfinite(out.x) || !std::isfinite(out.y) || !std::isfinite(out.width) || !std::isfinite(out.height))
        continue;
      // The played result is discarded after this, so its pixel buffer is moved instead of copied.
      out.pixels = std::move(im.pixels);
      picture.commands.emplace_back(std::move(out));
    }
  }
  picture.width = float(output.x);
  picture.height = float(output.y);
  if (!std::isfinite(picture.width)) picture.width = 0;
  if (!std::isfinite(picture.height)) picture.height = 0;
  return picture;
}

// Stretches the part left after cropping over dest. Content outside the crop is still returned,
// beyond the edges of dest, and is not clipped here.
std::vector<PlacedMetafileItem> metafile_to_paths(const MetafilePicture& picture, const std::array<double, 4>& dest,
                                                  const std::array<float, 4>& crop) {
  std::array<double, 4> c{};
  for (int i = 0; i < 4; ++i) c[i] = std::isfinite(crop[i]) ? std::clamp(double(crop[i]), 0.0, 0.95) : 0.0;
  // Opposite crops may meet or overlap; at least 5% stays visible. With 0.5 on both sides of a
  // picture 72 wide and dest 72 wide, kx is 72 / (0.05 * 72) = 20.
  const double fx = std::max(1 - c[0] - c[2], 0.05), fy = std::max(1 - c[1] - c[3], 0.05);
  const double kx = (dest[2] - dest[0]) / (fx * picture.width), ky = (dest[3] - dest[1]) / (fy * picture.height);
  std::vector<PlacedMetafileItem> out;
  // Covers a picture with zero width or height, where the division is not finite, and an empty or
  // reversed destination.
  if (!std::isfinite(kx) || !(kx > 0) || !std::isfinite(ky) || !(ky > 0)) return out;
  const double ox = c[0] * picture.width, oy = c[1] * picture.height, mean = (kx + ky) * 0.5;
  const auto place = [&](double x, double y) {
    return std::array<double, 2>{dest[0] + (x - ox) * kx, dest[1] + (y - oy) * ky};
  };
  const auto sane = [](double v) { return std::isfinite(v) && std::fabs(v) < 1'000'000; };
  for (std::size_t i = 0; i < picture.commands.size(); ++i) {
    if (const auto* im = std::get_if<MetafileImage>(&picture.commands[i])) {
      const auto a = place(im->x, im->y), b = place(double(im->x) + im->width, double(im->y) + im->height);
      const double x0 = std::min(a[0], b[0]), x1 = std::max(a[0], b[0]);
      const double y0 = std::min(a[1], b[1]), y1 = std::max(a[1], b[1]);
      if (sane(x0) && sane(x1) && sane(y0) && sane(y1) && x1 - x0 > 1e-6 && y1 - y0 > 1e-6)
        out.emplace_back(PlacedImage{x0, y0, x1, y1, i});
      continue;
    }
    const auto& p = std::get<MetafilePath>(picture.commands[i]);
    PlacedShape s;
    s.fill = p.fill;
    s.even_odd = p.even_odd;
    if (p.stroke) s.stroke = std::pair{p.stroke->colour, double(p.stroke->width) * mean};
    Box box;
    s.path.reserve(p.elements.size());
    for (const MetafilePathElement& e : p.elements) {
      PlacedPathElement q{e.kind, {}};
      for (int k = 0; k < points_of(e.kind); ++k) {
        q.p[k] = place(e.p[k][0], e.p[k][1]);
        box.x0 = std::min(box.x0, q.p[k][0]), box.x1 = std::max(box.x1, q.p[k][0]);
        box.y0 = std::min(box.y0, q.p[k][1]), box.y1 = std::max(box.y1, q.p[k][1]);
      }
      s.path.push_back(q);
    }
    // A path without points leaves the box infinite and drops out here too.
    if (sane(box.x0) && sane(box.x1) && sane(box.y0) && sane(box.y1)) out.emplace_back(std::move(s));
  }
  return out;
}

std::optional<std::tuple<std::uint32_t, std::uint32_t, std::vector<std::uint8_t>>> take_command_image(
    MetafileCommand& command) {
  auto* im = std::get_if<MetafileImage>(&command);
  if (!im) return std::nullopt;
  // Taken before the checks, so a refused image loses its pixels as well and a second call finds
  // an empty buffer.
  std::vector<std::uint8_t> pixels = std::move(im->pixels);
  im->pixels.clear();
  const std::uint32_t w = im->pixel_width, h = im->pixel_height;
  if (w < 1 || w > 30'000 || h < 1 || h > 30'000 || pixels.size() != std::uint64_t(w) * h * 4) return std::nullopt;
  return std::tuple{w, h, std::move(pixels)};
}

}  // namespace tavix::word::metafile
