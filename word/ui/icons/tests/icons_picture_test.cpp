// A few command icons rasterised and compared with committed pictures: at
// the 100 % size on the light palette and at the 200 % size on the dark one.
// The raster painter covers each pixel with 4 x 4 samples; a line covers
// the samples within half its width of it. The pictures were drawn by this
// test with TAVIX_WRITE_ICON_PICTURES=1 and looked at before they were
// committed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "word/render/render.h"
#include "word/ui/icons/icons.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui {
namespace {

// Paints shapes into a square RGBA buffer in memory, with no window or graphics device. The shape
// calls turn into a yes-or-no test for a point, and cover() does the sampling and blending. Clips,
// images and text are ignored, so the pictures do not depend on fonts.
class RasterPainter : public Painter {
 public:
  RasterPainter(int side, ImU32 background) : side_(side), rgba_(std::size_t(side) * side * 4) {
    // Spreads the packed colour over four bytes, lowest byte first, as cover() also does. The
    // background's alpha is stored here and never changed afterwards.
    for (int i = 0; i < side * side; ++i)
      for (int k = 0; k < 4; ++k) rgba_[std::size_t(i) * 4 + k] = std::uint8_t(background >> (8 * k));
  }
  void push_clip(const Rect&) override {}
  void pop_clip() override {}
  void fill_rect(const Rect& r, ImU32 colour, float radius) override {
    cover(colour, [&](float x, float y) { return inside_round(r, radius, x, y); });
  }
  void stroke_rect(const Rect& r, ImU32 colour, float width, float radius) override {
    // The stroke straddles the edge, half its width outside and half inside. On a rectangle
    // thinner than the stroke, the inner one turns inside out, inside_round() rejects every point
    // of it, and the result is solid.
    const float h = width / 2;
    const Rect outer{{r.min.x - h, r.min.y - h}, {r.max.x + h, r.max.y + h}};
    const Rect inner{{r.min.x + h, r.min.y + h}, {r.max.x - h, r.max.y - h}};
    cover(colour, [&](float x, float y) {
      return inside_round(outer, radius + h, x, y) && !inside_round(inner, std::max(radius - h, 0.f), x, y);
    });
  }
  void line(ImVec2 a, ImVec2 b, ImU32 colour, float width) override {
    const ImVec2 pts[] = {a, b};
    polyline(pts, colour, width, false);
  }
  void polyline(std::span<const ImVec2> pts, ImU32 colour, float width, bool closed) {
    const float h = width / 2;
    cover(colour, [&](float x, float y) {
      const std::size_t n = pts.size();
      // A closed outline gets one more segment, from the last point back to the first through the
      // modulo. With 4 points that is 4 segments instead of 3. An empty list draws nothing.
      for (std::size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i)
        if (segment_distance(pts[i], pts[(i + 1) % n], x, y) <= h) return true;
      return false;
    });
  }
  void fill_polygon(std::span<const ImVec2> pts, ImU32 colour) override {
    cover(colour, [&](float x, float y) {
      bool in = false;
      // Even-odd rule: each edge crossed to the right of the sample flips the answer. Comparing
      // the two y tests first also skips level edges, which would otherwise divide by zero.
      for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
        if ((pts[i].y > y) != (pts[j].y > y) &&
            x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
          in = !in;
      return in;
    });
  }
  void image(const Rect&, ImTextureID) override {}
  void text(ImVec2, std::string_view, ImU32) override {}
  ImVec2 text_size(std::string_view) override { return {0, 0}; }

  render::PagePixmap pixmap() const {
    render::PagePixmap p;
    p.width = p.height = std::uint32_t(side_);
    p.data = rgba_;
    return p;
  }

 private:
  static float segment_distance(ImVec2 a, ImVec2 b, float x, float y) {
    const float dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
    // len is the squared length, so no root is needed. Clamping t to 0..1 gives strokes round
    // ends, and a segment of no length is measured as a single point.
    const float t = len > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len, 0.f, 1.f) : 0.f;
    return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
  }
  static bool inside_round(const Rect& r, float radius, float x, float y) {
    if (x < r.min.x || x > r.max.x || y < r.min.y || y > r.max.y) return false;
    // The radius is capped at half the shorter side, which keeps the limits of the two clamps
    // below in order. With radius 0 the clamped point is the sample itself, so the plain rectangle
    // test decides.
    radius = std::min({radius, (r.max.x - r.min.x) / 2, (r.max.y - r.min.y) / 2});
    const float cx = std::clamp(x, r.min.x + radius, r.max.x - radius);
    const float cy = std::clamp(y, r.min.y + radius, r.max.y - radius);
    return std::hypot(x - cx, y - cy) <= radius;
  }
  template <typename Inside>
  void cover(ImU32 colour, Inside inside) {
    const float alpha = float((colour >> 24) & 0xFF) / 255;
    for (int py = 0; py < side_; ++py)
      for (int px = 0; px < side_; ++px) {
        int hits = 0;
        // Samples sit at 0.125, 0.375, 0.625 and 0.875 across and down the pixel. A sample counts
        // once per call, so joints in a translucent line do not come out darker.
        for (int s = 0; s < 16; ++s) hits += inside(float(px) + (float(s % 4) + 0.5f) / 4, float(py) + (float(s / 4) + 0.5f) / 4);
        if (hits == 0) continue;
        // Coverage scales the opacity: opaque black hitting 8 of 16 samples on white gives 0.5,
        // and 255 becomes 128.
        const float a = alpha * float(hits) / 16;
        std::uint8_t* d = &rgba_[(std::size_t(py) * side_ + px) * 4];
        for (int k = 0; k < 3; ++k)
          d[k] = std::uint8_t(std::lround(float((colour >> (8 * k)) & 0xFF) * a + float(d[k]) * (1 - a)));
      }
  }
  int side_;
  std::vector<std::uint8_t> rgba_;
};

std::string picture_path(std::string_view name, int side, bool dark) {
  std::string file(name);
  // Dots in command names become underscores, so shape.star at 40 on the dark palette is read from
  // shape_star_40_dark.png.
  std::replace(file.begin(), file.end(), '.', '_');
  return std::string(TAVIX_ICON_PICTURES) + "/" + file + "_" + std::to_string(side) + (dark ? "_dark" : "_light") +
         ".png";
}

TEST(CommandIconPictures, MatchTheCommittedPictures) {
  struct Case {
    int side;
    bool dark;
  };
  const Case sizes[] = {{20, false}, {40, true}};
  // Only the variable's presence counts, not its value. When it is set, the pictures are
  // overwritten and nothing is compared.
  const bool write = std::getenv("TAVIX_WRITE_ICON_PICTURES") != nullptr;
  for (std::string_view name : {"table", "paste", "undo", "options", "shape.star", "picture", "protect", "chart"})
    for (const Case& size : sizes) {
      const std::string path = picture_path(name, size.side, size.dark);
      SCOPED_TRACE(path);
      const UiPalette palette = size.dark ? UiPalette::dark() : UiPalette::light();
      RasterPainter painter(size.side, palette.window_fill);
      const float s = float(size.side);
      paint_command_icon(painter, {{0, 0}, {s, s}}, name, palette.icon, palette.accent);
      const render::PagePixmap drawn = painter.pixmap();
      if (write) {
        const std::vector<std::uint8_t> png = render::pixmap_to_png(drawn);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        continue;
      }
      std::ifstream in(path, std::ios::binary);
      // A missing or undecodable picture ends the whole test here, while a mismatch further down
      // is recorded and the loop carries on.
      ASSERT_TRUE(in) << "no committed picture";
      const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      const std::optional<render::Pixmap> want = render::decode_picture(bytes);
      ASSERT_TRUE(want);
      ASSERT_EQ(want->width, size.side);
      ASSERT_EQ(want->height, size.side);
      int worst = 0;
      for (std::uint32_t y = 0; y < std::uint32_t(size.side); ++y)
        for (std::uint32_t x = 0; x < std::uint32_t(size.side); ++x) {
          const auto w = want->rgba(x, y);
          const std::uint8_t* d = &drawn.data[(std::size_t(y) * std::size_t(size.side) + x) * 4];
          // Keeps the largest difference in a single colour channel; alpha is left out.
          for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(w[std::size_t(k)]) - int(d[k])));
        }
      // The allowance of 6 absorbs rounding. One sample more or less between black and white
      // shifts a channel by about 16, so a moved edge at strong contrast still fails.
      EXPECT_LE(worst, 6);
    }
}

}  // namespace
}  // namespace tavix::word::ui
