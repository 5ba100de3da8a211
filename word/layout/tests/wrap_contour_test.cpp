#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/image/png_encode.h"
#include "word/doc/wrap.h"
#include "word/layout/wrap_contour.h"

namespace tavix::word::layout {
namespace {

// A PNG of w x h pixels; `opaque(x, y)` chooses the opaque pixels. RGBA,
// or RGB (no alpha channel) when `alpha` is false.
std::vector<std::uint8_t> png(std::uint32_t w, std::uint32_t h, bool alpha, auto opaque) {
  const std::uint32_t channels = alpha ? 4 : 3;
  std::vector<std::uint8_t> pixels(std::size_t(w) * h * channels, 0);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      if (alpha && opaque(x, y)) pixels[(std::size_t(y) * w + x) * 4 + 3] = 255;
  std::vector<std::uint8_t> out = encode_png(pixels, w, h, alpha);
  EXPECT_FALSE(out.empty());
  return out;
}

InlineObject picture(std::string media, WrapKind wrap, std::array<float, 4> crop = {}) {
  InlineObject::Image img;
  img.media = std::move(media);
  img.w = img.h = 100;
  img.crop = crop;
  img.float_.wrap = wrap;
  return InlineObject(img);
}

auto disc = [](std::uint32_t x, std::uint32_t y) {
  const float dx = float(x) - 50, dy = float(y) - 50;
  return dx * dx + dy * dy < 40 * 40;
};

TEST(WrapContour, SourcesAndWrapKinds) {
  Document doc;
  doc.media["disc.png"] = std::make_shared<const std::vector<std::uint8_t>>(png(100, 100, true, disc));
  ContourCache cache;
  for (auto wrap : {WrapKind::Inline, WrapKind::Square, WrapKind::TopAndBottom, WrapKind::BehindText})
    EXPECT_FALSE(wrap_contour(picture("disc.png", wrap), doc, cache)) << int(wrap);
  for (auto wrap : {WrapKind::Tight, WrapKind::Through}) {
    auto c = wrap_contour(picture("disc.png", wrap), doc, cache);
    ASSERT_TRUE(c);
    ASSERT_GE((*c)->size(), 3u);
    for (auto [x, y] : **c) {
      EXPECT_GE(x, 0.0f);
      EXPECT_LE(x, 1.0f);
      EXPECT_GE(y, 0.0f);
      EXPECT_LE(y, 1.0f);
    }
  }
  EXPECT_EQ(cache.size(), 1u);
  // A stored polygon wins over the pixels, unclamped and capped at 1024.
  InlineObject poly = picture("disc.png", WrapKind::Tight);
  WrapPolygon wp;
  for (int i = 0; i < 2000; ++i) wp.points.push_back({43200, 10800});
  poly.float_anchor()->wrap_polygon = SharedBox<WrapPolygon>::make(wp);
  auto p = wrap_contour(poly, doc, cache);
  ASSERT_TRUE(p);
  ASSERT_EQ((*p)->size(), 1024u);
  EXPECT_EQ((*p)->front(), (std::pair<float, float>{2.0f, 0.5f}));
  poly.float_anchor()->wrap_polygon = SharedBox<WrapPolygon>::make();
  p = wrap_contour(poly, doc, cache);
  ASSERT_TRUE(p);  // an empty stored polygon is an empty outline, not none
  EXPECT_TRUE((*p)->empty());
  // Shapes: an ellipse has an outline, a rectangle wraps by its box.
  InlineObject::Shape ellipse;
  ellipse.kind = ShapeKind::Ellipse;
  ellipse.w = ellipse.h = 50;
  ellipse.float_.wrap = WrapKind::Tight;
  EXPECT_TRUE(wrap_contour(InlineObject(ellipse), doc, cache));
  ellipse.kind = ShapeKind::Rectangle;
  EXPECT_FALSE(wrap_contour(InlineObject(ellipse), doc, cache));
  // A missing media name is not remembered.
  const auto before = cache.size();
  EXPECT_FALSE(wrap_contour(picture("nowhere.png", WrapKind::Tight), doc, cache));
  EXPECT_EQ(cache.size(), before);
}

TEST(WrapContour, PicturesWithoutOutlinesAreRemembered) {
  Document doc;
  doc.media["rgb.png"] = std::make_shared<const std::vector<std::uint8_t>>(png(20, 20, false, disc));
  // Opaque first and last columns in every row: no outline.
  doc.media["frame.png"] = std::make_shared<const std::vector<std::uint8_t>>(
      png(20, 20, true, [](std::uint32_t x, std::uint32_t) { return x == 0 || x == 19; }));
  doc.media["junk.png"] = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});
  doc.media["disc.png"] = std::make_shared<const std::vector<std::uint8_t>>(png(100, 100, true, disc));
  ContourCache cache;
  for (const char* name : {"rgb.png", "frame.png", "junk.png"}) {
    EXPECT_FALSE(wrap_contour(picture(name, WrapKind::Tight), doc, cache)) << name;
    EXPECT_FALSE(wrap_contour(picture(name, WrapKind::Tight), doc, cache)) << name;
  }
  EXPECT_EQ(cache.size(), 3u);
  for (const auto& [key, value] : cache) EXPECT_FALSE(value) << key.media;
  // Crops that leave nothing, and a crop that is not a number.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(wrap_contour(picture("disc.png", WrapKind::Tight, {0.6f, 0, 0.6f, 0}), doc, cache));
  EXPECT_TRUE(wrap_contour(picture("disc.png", WrapKind::Tight, {nan, 0, 0, 0}), doc, cache));
  // The same bytes under two names are two entries; a full map is emptied
  // by the next miss.
  doc.media["again.png"] = doc.media["disc.png"];
  const auto n = cache.size();
  EXPECT_TRUE(wrap_contour(picture("again.png", WrapKind::Tight), doc, cache));
  EXPECT_EQ(cache.size(), n + 1);
  for (int i = 0; cache.size() < CONTOUR_CACHE_ENTRIES; ++i)
    (void)wrap_contour(picture("disc.png", WrapKind::Tight, {0, 0, 0, 0.001f * float(i + 1)}), doc, cache);
  (void)wrap_contour(picture("disc.png", WrapKind::Through, {0.3f, 0, 0, 0}), doc, cache);
  EXPECT_EQ(cache.size(), 1u);
}

TEST(WrapContour, PictureGridAndSizeLimit) {
  // A 10 x 10 picture with the left half opaque: the outline reaches the
  // middle and both the top and the bottom.
  std::vector<std::uint8_t> rgba(10 * 10 * 4, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 5; ++x) rgba[std::size_t(y * 10 + x) * 4 + 3] = 255;
  auto o = picture_alpha_outline(10, 10, rgba, {});
  ASSERT_TRUE(o);
  float max_x = 0, max_y = 0;
  for (auto [x, y] : *o) {
    max_x = std::max(max_x, x);
    max_y = std::max(max_y, y);
  }
  EXPECT_FLOAT_EQ(max_x, 0.5f);
  EXPECT_FLOAT_EQ(max_y, 1.0f);
  // Wider than 8,192 pixels: not decoded.
  Document doc;
  doc.media["wide.png"] = std::make_shared<const std::vector<std::uint8_t>>(
      png(8193, 2, true, [](std::uint32_t x, std::uint32_t) { return x < 10; }));
  ContourCache cache;
  EXPECT_FALSE(wrap_contour(picture("wide.png", WrapKind::Tight), doc, cache));
  EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
}  // namespace tavix::word::layout
