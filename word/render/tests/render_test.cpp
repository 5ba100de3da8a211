#include "word/render/render.h"
#include "word/render/detail/canvas.h"
#include "word/render/detail/metafiles.h"
#include "common/text/tests/expect_results.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>

#include <sched.h>

namespace tavix::word::render {
namespace {

using layout::display::Image;
using layout::display::Line;
using layout::display::Shape;

struct Px {
  int r, g, b, a;
  bool operator==(const Px&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Px& p) {
  return os << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

Px at(const PagePixmap& pm, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = pm.data.data() + (std::size_t(y) * pm.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

std::size_t count(const PagePixmap& pm, Px want) {
  std::size_t n = 0;
  for (std::uint32_t y = 0; y < pm.height; ++y)
    for (std::uint32_t x = 0; x < pm.width; ++x) n += at(pm, x, y) == want;
  return n;
}

LayoutPage page_of(float w, float h) {
  LayoutPage p;
  p.width = w;
  p.height = h;
  return p;
}

// Pixels of a pixmap that must hold their colour.
struct PixelAt {
  std::uint32_t x, y;
  Px colour;
};
void expect_pixels(const PagePixmap& pm, std::initializer_list<PixelAt> pixels) {
  for (const PixelAt& p : pixels) EXPECT_EQ(at(pm, p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;
}

// The bytes as the document's media `name`.
void put_media(Document& doc, const std::string& name, std::vector<std::uint8_t> bytes) {
  doc.media[name] = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

// The picture `media` drawn into the rectangle at (x, y), w x h points.
Image image_of(std::string media, float x, float y, float w, float h) {
  Image im;
  im.media = std::move(media);
  im.rect = {x, y, w, h};
  return im;
}

// A display list on a white page of w x h points at scale 1.
PagePixmap paint(const Document& doc, const DisplayList& items, std::uint32_t w, std::uint32_t h,
                 const RenderOptions& opt = {}, unsigned threads = 1) {
  const LayoutPage page = page_of(float(w), float(h));
  return render_display_list(doc, &page, items, opt, w, h, {}, float(w), float(h), threads);
}

TEST(ViewColors, DarkViewMappings) {
  RenderOptions dark;
  dark.dark_view = true;
  dark.dark_floor = 51;
  EXPECT_EQ(map_view_color(dark, {255, 0, 0}), (Rgb{255, 51, 51}));
  // Lightness inverted to 204, then lifted over the floor: 51 + 204 * 204 / 255.
  EXPECT_EQ(map_view_color(dark, {51, 51, 51}), (Rgb{214, 214, 214}));
  EXPECT_EQ(map_view_color(dark, {0, 0, 0}), (Rgb{255, 255, 255}));
  EXPECT_EQ(map_view_color(dark, {255, 255, 255}), (Rgb{51, 51, 51}));
  EXPECT_EQ(map_shading_color(dark, {255, 255, 255}), (Rgb{74, 74, 74}));
  EXPECT_EQ(map_shading_color(dark, {0, 0, 0}), (Rgb{16, 16, 16}));
  EXPECT_EQ(map_text_color(dark, {255, 255, 0}, 0), (Rgb{255, 255, 51}));
  const std::uint32_t on_white = pack_background(Rgb{255, 255, 255});
  EXPECT_EQ(map_text_color(dark, {0, 0, 255}, on_white), (Rgb{255, 255, 255}));
  EXPECT_EQ(map_text_color(dark, {0, 0, 0}, on_white), (Rgb{255, 255, 255}));
  RenderOptions floor0 = dark;
  floor0.dark_floor = 0;
  EXPECT_EQ(map_view_color(floor0, {255, 255, 255}), (Rgb{0, 0, 0}));
  EXPECT_EQ(map_view_color(floor0, {255, 0, 0}), (Rgb{255, 0, 0}));
  RenderOptions floor32 = dark;
  floor32.dark_floor = 32;
  EXPECT_EQ(map_view_color(floor32, {0, 0, 0}), (Rgb{255, 255, 255}));
  EXPECT_EQ(map_view_color(floor32, {255, 255, 255}), (Rgb{32, 32, 32}));
  // Off: every mapping leaves the colour alone.
  const RenderOptions light;
  EXPECT_EQ(map_view_color(light, {1, 2, 3}), (Rgb{1, 2, 3}));
  EXPECT_EQ(map_shading_color(light, {1, 2, 3}), (Rgb{1, 2, 3}));
  EXPECT_EQ(map_text_color(light, {1, 2, 3}, on_white), (Rgb{1, 2, 3}));
}

TEST(PixelConversions, PremultiplyAndBack) {
  const std::vector<std::uint8_t> straight = {255, 128, 0, 128, 9, 9, 9, 0, 7, 8, 9, 255};
  EXPECT_EQ(premultiply_rgba8(straight), (std::vector<std::uint8_t>{128, 64, 0, 128, 0, 0, 0, 0, 7, 8, 9, 255}));

  PagePixmap pm;
  pm.width = 5;
  pm.height = 1;
  pm.data = {128, 64, 0, 128, 10, 10, 10, 0, 200, 100, 50, 255, 200, 0, 0, 100, 1, 2, 3, 4, 99, 98};
  const auto out = unpremultiplied_rgba(pm);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{255, 128, 0, 128, 10, 10, 10, 0, 200, 100, 50, 255, 255, 0, 0, 100,
                                            64, 128, 191, 4, 99, 98}));

  EXPECT_FALSE(pixmap_from_rgba8(2, 2, std::vector<std::uint8_t>(15)));
  EXPECT_FALSE(pixmap_from_rgba8(0, 10, {}));
  EXPECT_FALSE(pixmap_from_rgba8(65'536, 1, std::vector<std::uint8_t>(65'536 * 4)));
  const auto px = pixmap_from_rgba8(1, 1, std::vector<std::uint8_t>{255, 128, 0, 128});
  ASSERT_TRUE(px);
  EXPECT_EQ(px->rgba(0, 0), (std::array<std::uint8_t, 4>{128, 64, 0, 128}));
}

// A page is mostly opaque, and opaque pixels are passed over eight at a
// time: a translucent pixel at either end of such a run, or alone between
// runs, or in the short tail is still converted.
TEST(PixelConversions, UnpremultiplyInPlaceAroundOpaqueRuns) {
  for (std::size_t where : {std::size_t(0), std::size_t(7), std::size_t(8), std::size_t(15), std::size_t(16),
                            std::size_t(23), std::size_t(35), std::size_t(36)}) {
    SCOPED_TRACE(where);
    PagePixmap pm;
    pm.width = 37;
    pm.height = 1;
    for (std::size_t i = 0; i < 37; ++i) pm.data.insert(pm.data.end(), {50, 60, 70, 255});
    std::copy_n(std::array<std::uint8_t, 4>{64, 32, 0, 128}.begin(), 4, pm.data.begin() + 4 * where);
    const auto copied = unpremultiplied_rgba(pm);
    unpremultiply(pm);
    EXPECT_EQ(pm.data, copied);
    for (std::size_t i = 0; i < 37; ++i) {
      const std::array<std::uint8_t, 4> want =
          i == where ? std::array<std::uint8_t, 4>{128, 64, 0, 128} : std::array<std::uint8_t, 4>{50, 60, 70, 255};
      EXPECT_TRUE(std::equal(want.begin(), want.end(), pm.data.begin() + 4 * i)) << i;
    }
  }
}

// Bands pay only where the pixels cost more than walking the items again:
// text pages paint in one, pages mostly covered by pictures in several.
TEST(PageRendering, WhichPagesArePaintedInBands) {
  Document doc;
  const Image small = image_of("a.png", 0, 0, 40, 40);
  const Image large = image_of("a.png", 0, 0, 100, 100);
  const Line rule{};
  struct Case {
    const char* name;
    DisplayList items;
    bool page_picture;
    bool bands;
  } cases[] = {
      {"text and rules", {rule, rule}, false, false},
      {"a small picture", {rule, small}, false, false},
      {"small pictures covering a quarter", {small, small, Image{small}, Image{small}}, false, true},
      {"a picture over most of the page", {large}, false, true},
      {"a page picture", {rule}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document d;
    if (c.page_picture) d.settings.page_picture = PagePicture{"bg.png", "frame", ""};
    EXPECT_EQ(worth_bands(d, c.items, 160, 160), c.bands);
  }
  EXPECT_FALSE(worth_bands(doc, {large}, 0, 0));
}

TEST(PixelConversions, GradientStopsAndOpacities) {
  RenderOptions opt;
  const auto stops = paint_stops_to_color_stops({{-0.5f, {255, 0, 0}, 0.5f}, {1.7f, {0, 0, 255}, 3}}, false, 0, opt);
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[0].offset, 0);
  EXPECT_EQ(stops[1].offset, 1);
  EXPECT_FLOAT_EQ(stops[0].rgba[3], 127.0f / 255);
  EXPECT_FLOAT_EQ(stops[1].rgba[3], 1);
  EXPECT_FLOAT_EQ(stops[1].rgba[2], 1);
  EXPECT_FLOAT_EQ(opacity_alpha(0.5f), 127.0f / 255);
  EXPECT_FLOAT_EQ(opacity_alpha(1.5f), 1);
  EXPECT_FLOAT_EQ(opacity_alpha(std::nanf("")), 0);
}

TEST(PageSizes, SidesAndBudgetBeforeAllocating) {
  expect_results<double, std::uint32_t>(pixel_side, {
      {0, 1u},
      {-5, 1u},
      {std::nan(""), 1u},
      {1190.0, 1190u},
      {1189.2, 1190u},
      {16'000, 16'000u},
      {16'000.5, 16'000u},
      {1e300, 16'000u},
  });

  struct Case {
    std::uint32_t w, h, want_w, want_h;
  };
  for (const Case c : {Case{16'000, 6'250, 16'000, 6'250},  // exactly 100,000,000 pixels: kept
                       Case{16'000, 6'251, 15'998, 6'250},   // one row more: shrunk
                       Case{16'001, 100, 16'000, 100}, Case{0, 0, 1, 1},
                       Case{20'000, 20'000, 10'000, 10'000}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const RenderSize s = fit_render_size(c.w, c.h, Transform::scale(2, 2));
    EXPECT_EQ(s.width, c.want_w);
    EXPECT_EQ(s.height, c.want_h);
    EXPECT_LE(std::uint64_t(s.width) * s.height * 4, 400'000'000u);
  }
  const RenderSize big = fit_render_size(20'000, 20'000, {});
  EXPECT_DOUBLE_EQ(big.transform.a, 10'000.0 / 16'000);
  EXPECT_DOUBLE_EQ(big.transform.d, 10'000.0 / 16'000);
  EXPECT_GE(render_threads(), 1u);
  EXPECT_LE(render_threads(), 8u);
}

// A process held to one core (taskset) renders in one band: more bands
// than cores only take turns on it.
TEST(PageRendering, BandsFollowTheCoresTheProcessMayUse) {
  cpu_set_t before;
  CPU_ZERO(&before);
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &before)) {
      CPU_SET(c, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned held = render_threads();
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(held, 1u);
}

TEST(PageRendering, ScaledPagesAndRegions) {
  const Document doc;
  const RenderOptions opt;
  const LayoutPage page = page_of(60, 40);
  for (float s : {0.0f, -1.0f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
    const PagePixmap pm = render_page_scaled(doc, page, opt, s);
    EXPECT_EQ(pm.width, 60u);
    EXPECT_EQ(pm.height, 40u);
  }
  const PagePixmap two = render_page_scaled(doc, page, opt, 2);
  EXPECT_EQ(two.width, 120u);
  EXPECT_EQ(two.height, 80u);
  EXPECT_EQ(count(two, {255, 255, 255, 255}), 120u * 80u);

  Document dark_doc;
  dark_doc.settings.page_color = Rgb{0, 0, 0};
  RenderOptions dark;
  dark.dark_view = true;
  dark.dark_floor = 51;
  EXPECT_EQ(at(render_page_scaled(dark_doc, page, dark, 1), 5, 5), (Px{255, 255, 255, 255}));
  EXPECT_EQ(at(render_page_scaled(doc, page, dark, 1), 5, 5), (Px{51, 51, 51, 255}));

  const PagePixmap region = render_page_region(doc, page_of(300, 300), opt, 100, 200, 10, 5, 2);
  EXPECT_EQ(region.width, 20u);
  EXPECT_EQ(region.height, 10u);
}

TEST(RasterPainter, RectsOpacityAndClip) {
  const Document doc;
  DisplayList items;
  items.push_back(layout::FillRect{10, 10, 20, 10, 1, {255, 0, 0}, 0});
  items.push_back(layout::FillRect{40, 0, 10, 10, 0.5f, {0, 0, 0}, 0});
  layout::ClipGroup clip;
  clip.rect = {0, 30, 10, 5};
  clip.items.push_back(layout::FillRect{0, 30, 50, 10, 1, {0, 0, 255}, 0});
  items.push_back(std::move(clip));
  const PagePixmap pm = paint(doc, items, 60, 40);
  EXPECT_EQ(count(pm, {255, 0, 0, 255}), 200u);
  EXPECT_EQ(at(pm, 9, 10), (Px{255, 255, 255, 255}));
  EXPECT_EQ(at(pm, 45, 5).r, 128);                     // half black over white
  EXPECT_EQ(count(pm, {0, 0, 255, 255}), 50u);          // cut to the clip's 10 x 5
  EXPECT_EQ(at(pm, 20, 32), (Px{255, 255, 255, 255}));  // outside the clip

  // Region at (10, 10), scale 1: the rectangle's corner lands on pixel (0, 0).
  const PagePixmap moved =
      render_display_list(doc, nullptr, items, {}, 5, 5, Transform::translate(-10, -10), 60, 40, 1);
  EXPECT_EQ(at(moved, 0, 0), (Px{255, 0, 0, 255}));
  // Without a page nothing is painted beneath: transparent.
  const PagePixmap bare = render_display_list(doc, nullptr, {}, {}, 4, 4, {}, 4, 4, 1);
  EXPECT_EQ(count(bare, {0, 0, 0, 0}), 16u);
}

TEST(RasterPainter, BandsOnWorkersPaintLikeOneThread) {
  const Document doc;
  DisplayList items;
  for (int i = 0; i < 20; ++i) items.push_back(layout::FillRect{float(i * 7), float(i * 13), 30.5f, 17.25f, 0.7f,
                                                                {std::uint8_t(i * 10), 80, 200}, 0});
  Shape ellipse;
  ellipse.kind = 2;
  ellipse.rect = {20, 20, 200, 250};
  ellipse.fill = Rgb{0, 128, 0};
  ellipse.stroke = Rgb{0, 0, 0};
  ellipse.stroke_width = 3;
  items.push_back(ellipse);
  const PagePixmap one = paint(doc, items, 256, 300, {}, 1);
  const PagePixmap four = paint(doc, items, 256, 300, {}, 4);
  EXPECT_EQ(one.data, four.data);
}

// The rows an edit can change: those the items between the lists' common
// ends reach, with room for ink; none for what cannot be bounded.
TEST(ChangedRows, TheItemsThatDifferBoundTheRows) {
  const fonts::FontFace* face = fonts::resolve_font("DejaVu Sans", false, false).face;
  ASSERT_NE(face, nullptr);
  const auto run_at = [&](float y, std::uint32_t glyph) {
    layout::GlyphRun run;
    run.font = face;
    run.size = 10;
    run.glyphs = {{glyph, 10, y}, {glyph, 20, y}};
    return DisplayItem(run);
  };
  const DisplayList page = {layout::FillRect{0, 0, 100, 2, 1, {0, 0, 0}, 0}, run_at(20, 36), run_at(40, 37),
                            run_at(60, 38), Line{std::nullopt, 0, 90, 100, 90, 1, 1, layout::LineStyle::Solid, {}}};
  const Transform twice = Transform::scale(2, 2);
  struct Case {
    std::string what;
    DisplayList now;
    std::optional<RowSpan> rows;
  };
  DisplayList one_run = page;
  one_run[2] = run_at(40, 39);
  DisplayList added = page;
  added.insert(added.begin() + 2, run_at(30, 40));
  Shape shape;
  shape.rect = {0, 50, 10, 10};
  DisplayList with_shape = page;
  with_shape.insert(with_shape.begin() + 3, shape);
  DisplayList moved_rule = page;
  moved_rule.back() = Line{std::nullopt, 0, 92, 100, 92, 1, 1, layout::LineStyle::Solid, {}};
  // A 10-point run at baseline 40: up to 1.5 em (and a tenth and a point)
  // above it, 0.75 em below; twice that in pixels, and two rows each way.
  const double up = 1.5 * 10 * std::max(face->ascent / face->units_per_em, 1.0) + 2;
  const double down = 1.5 * 10 * std::max(face->descent / face->units_per_em, 0.5) + 2;
  const auto rows_of = [&](double top, double bottom) {
    return RowSpan{std::uint32_t(std::floor(2 * top) - 2), std::uint32_t(std::ceil(2 * bottom) + 2)};
  };
  const Case cases[] = {
      {"the same list", page, RowSpan{}},
      {"one run changed", one_run, rows_of(40 - up, 40 + down)},
      {"a run added between two", added, rows_of(30 - up, 30 + down)},
      {"a shape added", with_shape, std::nullopt},
      {"the last rule moved", moved_rule, rows_of(90 - 5, 92 + 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(changed_rows(page, c.now, twice, 400), c.rows);
  }
  // Rows past the picture's edge are cut off.
  EXPECT_EQ(changed_rows(page, moved_rule, twice, 150), (RowSpan{0, 0}));
  EXPECT_EQ(changed_rows(page, one_run, Transform{0, 1, 1, 0, 0, 0}, 400), std::nullopt);
}

// The rows painted alone are the rows of the whole picture, background,
// text and rules included, and a list changed in those rows gives the
// picture the new list paints.
TEST(ChangedRows, RowsPaintedAloneAreThoseOfTheWholePicture) {
  const fonts::FontFace* face = fonts::resolve_font("DejaVu Sans", false, false).face;
  ASSERT_NE(face, nullptr);
  Document doc;
  doc.settings.page_color = Rgb{250, 240, 230};
  DisplayList items;
  for (int line = 0; line < 12; ++line) {
    layout::GlyphRun run;
    run.font = face;
    run.size = 11;
    for (int g = 0; g < 20; ++g) run.glyphs.push_back({std::uint32_t(36 + (g * 7 + line) % 40), 8 + 6.3f * g, 16 + 14.5f * line});
    items.push_back(run);
    items.push_back(Line{std::nullopt, 8, 19.5f + 14.5f * line, 60, 19.5f + 14.5f * line, 0.7f, 1,
                         layout::LineStyle::Wave, {200, 0, 0}});
  }
  const LayoutPage page = page_of(140, 190);
  const Transform t = Transform::scale(1.37, 1.37);
  const std::uint32_t w = 192, h = 261;
  const PagePixmap whole = render_display_list(doc, &page, items, {}, w, h, t, 140, 190, 1);
  for (const auto& [first, rows] : {std::pair<std::uint32_t, std::uint32_t>{0, 7}, {37, 23}, {120, 1}, {250, 11}}) {
    const PagePixmap band = render_display_list_rows(doc, &page, items, {}, w, h, t, first, rows);
    ASSERT_EQ(band.width, w);
    ASSERT_EQ(band.height, rows);
    EXPECT_TRUE(std::equal(band.data.begin(), band.data.end(), whole.data.begin() + std::ptrdiff_t(first * w * 4)))
        << "rows " << first << " + " << rows;
  }
  DisplayList edited = items;
  auto& run = std::get<layout::GlyphRun>(edited[8].v);
  run.glyphs.insert(run.glyphs.begin() + 3, {50, 27, run.glyphs[3].y});
  const auto span = changed_rows(items, edited, t, h);
  ASSERT_TRUE(span.has_value());
  ASSERT_LT(span->first, span->end);
  EXPECT_LT(span->end - span->first, h / 4);
  PagePixmap patched = whole;
  const PagePixmap band = render_display_list_rows(doc, &page, edited, {}, w, h, t, span->first, span->end - span->first);
  std::copy(band.data.begin(), band.data.end(), patched.data.begin() + std::ptrdiff_t(span->first * w * 4));
  const PagePixmap fresh = render_display_list(doc, &page, edited, {}, w, h, t, 140, 190, 1);
  EXPECT_EQ(patched.data, fresh.data);
  EXPECT_NE(fresh.data, whole.data);
}

TEST(RasterPainter, ShapesLinesAndPolylines) {
  const Document doc;
  DisplayList items;
  Shape ellipse;
  ellipse.kind = 2;
  ellipse.rect = {0, 0, 40, 40};
  ellipse.fill = Rgb{0, 128, 0};
  items.push_back(ellipse);
  Shape star = ellipse;
  star.kind = 9;
  star.rect = {50, 0, 40, 40};
  items.push_back(star);
  items.push_back(Line{std::nullopt, 0, 50.5f, 40, 50.5f, 1, 1, layout::LineStyle::Solid, {0, 0, 0}});
  items.push_back(Line{std::nullopt, 0, 60.5f, 40, 60.5f, 1, 1, layout::LineStyle::Dotted, {0, 0, 0}});
  items.push_back(Line{std::nullopt, 0, 70, 0.0005f, 70, 1, 1, layout::LineStyle::Wave, {0, 0, 0}});
  items.push_back(layout::Polyline{{{70.5f, 70.5f}}, 4, 1, {0, 0, 255}});
  const PagePixmap pm = paint(doc, items, 100, 80);
  EXPECT_EQ(at(pm, 20, 20), (Px{0, 128, 0, 255}));
  EXPECT_EQ(at(pm, 1, 1), (Px{255, 255, 255, 255}));  // outside the ellipse, inside its box
  EXPECT_EQ(at(pm, 70, 20), (Px{0, 128, 0, 255}));    // the star's centre
  EXPECT_EQ(at(pm, 52, 38), (Px{255, 255, 255, 255}));
  int solid = 0, dotted = 0;
  for (int x = 0; x < 40; ++x) {
    solid += at(pm, x, 50) == Px{0, 0, 0, 255};
    dotted += at(pm, x, 60) == Px{0, 0, 0, 255};
  }
  EXPECT_EQ(solid, 40);
  EXPECT_GE(dotted, 12);  // dashes of 1 and gaps of 2
  EXPECT_LE(dotted, 15);
  EXPECT_EQ(at(pm, 0, 70), (Px{255, 255, 255, 255}));  // too short a wave: nothing
  EXPECT_EQ(at(pm, 70, 70), (Px{0, 0, 255, 255}));     // the dot of a one-point polyline

  for (auto [kind, want] : {std::pair{11, 16}, {12, 16}, {0, 16}}) {
    const auto outline = shape_outline(std::uint8_t(kind), 0, 0, 4, 4, 0, 0);
    EXPECT_EQ(outline.size(), 5u) << kind;  // four corners and the close
    (void)want;
  }
  const auto diagonal = shape_outline(13, 0, 0, 4, 4, 0, 0);
  ASSERT_EQ(diagonal.size(), 2u);
  EXPECT_EQ(diagonal[1].v[0], 4);
}

// A see-through fill lets the page show through it; the outline stays
// opaque. A closed path's fill does the same.
TEST(RasterPainter, SeeThroughFillsBlendWithThePage) {
  const Document doc;
  DisplayList items;
  Shape box;
  box.rect = {10, 10, 40, 40};
  box.fill = Rgb{255, 0, 0};
  box.fill_alpha = 0.4f;
  box.stroke = Rgb{0, 0, 255};
  box.stroke_width = 2;
  items.push_back(box);
  layout::PathItem path;
  path.elements = {{0, {{{60, 10}}}}, {1, {{{90, 10}}}}, {1, {{{90, 40}}}}, {1, {{{60, 40}}}}, {3, {}}};
  path.fill = Rgb{0, 0, 0};
  path.fill_alpha = 0.5f;
  items.push_back(path);
  const PagePixmap pm = paint(doc, items, 100, 60);
  const Px inside = at(pm, 30, 30);
  EXPECT_EQ(inside.r, 255);
  EXPECT_NEAR(inside.g, 255 * 0.6, 2);  // white under 40% red
  EXPECT_NEAR(inside.b, 255 * 0.6, 2);
  EXPECT_EQ(at(pm, 10, 30), (Px{0, 0, 255, 255}));  // the outline
  const Px grey = at(pm, 75, 25);
  EXPECT_NEAR(grey.r, 128, 2);
  EXPECT_EQ(grey.r, grey.g);
}

TEST(RasterPainter, TurnedGroupsMapChildPoints) {
  const Document doc;
  layout::TurnedGroup turned;
  turned.origin = {100, 0};
  turned.turn = 1;
  turned.items.push_back(layout::FillRect{0, 48, 4, 4, 1, {255, 0, 0}, 0});
  // Child point (0, 50) lands on page (50, 0): the rectangle covers x 48..52, y 0..4.
  const PagePixmap pm = paint(doc, {turned}, 120, 20);
  EXPECT_EQ(at(pm, 50, 1), (Px{255, 0, 0, 255}));
  EXPECT_EQ(count(pm, {255, 0, 0, 255}), 16u);
}

std::vector<std::uint8_t> two_by_two_png() {
  PagePixmap pm;
  pm.width = 2;
  pm.height = 2;
  pm.data = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 255};
  return pixmap_to_png(pm);
}

TEST(Pictures, DecodedDrawnAndCached) {
  Document doc;
  put_media(doc, "a.png", two_by_two_png());
  put_media(doc, "bad.png", {1, 2, 3});
  const auto size = picture_size(*doc.media["a.png"]);
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, (std::pair<std::uint32_t, std::uint32_t>{2, 2}));

  const Image im = image_of("a.png", 0, 0, 20, 20);
  const Image missing = image_of("nowhere.png", 30, 0, 10, 10);
  const Image bad = image_of("bad.png", 30, 10, 10, 10);
  const PagePixmap pm = paint(doc, {im, missing, bad}, 40, 20);
  EXPECT_EQ(at(pm, 3, 3), (Px{255, 0, 0, 255}));
  EXPECT_EQ(at(pm, 16, 3), (Px{0, 255, 0, 255}));
  EXPECT_EQ(at(pm, 3, 16), (Px{0, 0, 255, 255}));
  EXPECT_EQ(at(pm, 35, 5), (Px{0xD0, 0xD0, 0xD0, 255}));  // placeholder
  EXPECT_EQ(at(pm, 35, 15), (Px{0xD0, 0xD0, 0xD0, 255}));
  RenderOptions dark;
  dark.dark_view = true;
  dark.dark_floor = 51;
  EXPECT_EQ(at(paint(doc, {missing}, 40, 20, dark), 35, 5), (Px{88, 88, 88, 255}));

  // Left and right crops of 0.5 leave 5% visible: the red column stretched.
  Image cropped = im;
  cropped.crop = {0.5f, 0, 0.5f, 0};
  EXPECT_EQ(at(paint(doc, {cropped}, 20, 20), 10, 3).a, 255);

  // The same buffer is not decoded again; a new buffer under the name is.
  const PixmapPtr first = cached_picture(doc.media, "a.png");
  EXPECT_EQ(cached_picture(doc.media, "a.png"), first);
  EXPECT_EQ(cached_picture(doc.media, "bad.png"), nullptr);
  put_media(doc, "a.png", two_by_two_png());
  EXPECT_NE(cached_picture(doc.media, "a.png"), first);

  const auto crop = crop_fractions({-0.2f, 0.5f, 1.3f, std::nanf("")});
  EXPECT_EQ(crop, (std::array<double, 4>{0, 0.5, 0.95, 0}));
}

TEST(Pictures, DecodeBudgetIsCheckedOnTheHeader) {
  // A PNG header claiming 20,000 x 20,000 pixels, with no pixel data.
  PagePixmap small;
  small.width = 1;
  small.height = 1;
  small.data = {0, 0, 0, 255};
  std::vector<std::uint8_t> png = pixmap_to_png(small);
  ASSERT_GT(png.size(), 24u);
  const auto put_be = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = std::uint8_t(v >> (24 - 8 * i));
  };
  put_be(16, 20'000);
  put_be(20, 20'000);
  // The chunk's checksum must match for libpng to read the header.
  put_be(29, std::uint32_t(crc32(crc32(0, nullptr, 0), png.data() + 12, 17)));
  const auto size = picture_size(png);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->first, 20'000u);
  EXPECT_FALSE(decode_picture(png));  // 3,200,000,000 bytes exceed the budget: never allocated
}

TEST(PngOutput, ShortDataIsPaddedTransparent) {
  PagePixmap pm;
  pm.width = 2;
  pm.height = 2;
  pm.data = {128, 64, 0, 128, 255, 255, 255, 255};
  const auto png = pixmap_to_png(pm);
  ASSERT_FALSE(png.empty());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
  EXPECT_EQ(image.width, 2u);
  EXPECT_EQ(rgba, (std::vector<std::uint8_t>{255, 128, 0, 128, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0}));

  PagePixmap empty;
  EXPECT_TRUE(pixmap_to_png(empty).empty());  // 0 x 0: refused, logged
}

TEST(RasterPainter, GlyphRuns) {
  const fonts::FontFace* face = fonts::resolve_font("DejaVu Sans", false, false).face;
  if (!face) GTEST_SKIP() << "no font face for the glyph test";
  const Document doc;
  layout::GlyphRun run;
  run.font = face;
  run.size = 30;
  run.color = {0, 0, 0};
  run.glyphs.push_back({face->glyph_id(U'H'), 5, 30});
  const PagePixmap pm = paint(doc, {run}, 40, 40);
  const std::size_t white = count(pm, {255, 255, 255, 255});
  EXPECT_LT(white, 1500u);  // the H covers part of the page
  EXPECT_GT(count(pm, {0, 0, 0, 255}), 40u);
  layout::GlyphRun hidden = run;
  hidden.opacity = 0;
  EXPECT_EQ(count(paint(doc, {hidden}, 40, 40), {255, 255, 255, 255}), 1600u);
  // Masks blended straight into the band, and the same masks composited
  // inside a clip layer, give the same pixels; an oblique run goes through
  // outlines and still inks about as much.
  layout::ClipGroup clip;
  clip.rect = {0, 0, 40, 40};
  clip.items.push_back(run);
  EXPECT_EQ(paint(doc, {clip}, 40, 40).data, pm.data);
  // Whatever the width of a glyph's mask (cairo wants its rows at a stride
  // of four bytes), the clipped glyph is the glyph.
  for (const char32_t ch : {U'i', U'M', U'l', U'W'}) {
    for (const float size : {11.0f, 17.0f, 23.0f, 30.0f}) {
      SCOPED_TRACE(::testing::Message() << std::uint32_t(ch) << " at " << size);
      layout::GlyphRun one = run;
      one.size = size;
      one.glyphs = {{face->glyph_id(ch), 5, 30}};
      layout::ClipGroup around;
      around.rect = {0, 0, 40, 40};
      around.items.push_back(one);
      const PagePixmap direct = paint(doc, {one}, 40, 40);
      EXPECT_LT(count(direct, {255, 255, 255, 255}), 1600u);
      EXPECT_EQ(paint(doc, {around}, 40, 40).data, direct.data);
    }
  }
  layout::GlyphRun slanted = run;
  slanted.oblique = 1;
  const double slanted_white = double(count(paint(doc, {slanted}, 40, 40), {255, 255, 255, 255}));
  EXPECT_NEAR(slanted_white, double(white), 60.0);
  layout::GlyphRun bold = run;
  bold.embolden = 1;
  EXPECT_LT(count(paint(doc, {bold}, 40, 40), {255, 255, 255, 255}), white);
}

TEST(Previews, ItemsRegionIsTransparentAndPlaced) {
  const Document doc;
  const PagePixmap empty = render_items_region(doc, {}, {}, 0, 0, 30, 20, 1);
  EXPECT_EQ(empty.width, 30u);
  EXPECT_EQ(empty.height, 20u);
  EXPECT_EQ(count(empty, {0, 0, 0, 0}), 600u);
  const PagePixmap moved = render_items_region(doc, {layout::FillRect{10, 20, 1, 1, 1, {255, 0, 0}, 0}}, {}, 10, 20,
                                               4, 4, 1);
  EXPECT_EQ(at(moved, 0, 0), (Px{255, 0, 0, 255}));
  EXPECT_EQ(at(moved, 1, 1), (Px{0, 0, 0, 0}));
}

TEST(Previews, ColorUnderPoint) {
  const RenderOptions opt;
  const Rgb white{255, 255, 255};
  DisplayList items;
  items.push_back(layout::FillRect{0, 0, 10, 10, 0.5f, {0, 0, 0}, 0});
  Shape ellipse;
  ellipse.kind = 2;
  ellipse.rect = {20, 0, 20, 20};
  ellipse.fill = Rgb{0, 0, 255};
  items.push_back(ellipse);
  layout::GlyphRun run;  // text is ignored
  run.color = {0, 0, 0};
  items.push_back(run);
  EXPECT_EQ(color_under_point_in(items, white, opt, 5, 5), 0x808080u);  // 127.5 rounded
  EXPECT_EQ(color_under_point_in(items, white, opt, 10, 10), 0x808080u);  // edges count
  EXPECT_EQ(color_under_point_in(items, white, opt, 30, 10), 0xFF0000u);  // blue in the high byte
  EXPECT_EQ(color_under_point_in(items, white, opt, 20.5f, 0.5f), 0xFFFFFFu);  // box corner, outside the ellipse
  EXPECT_EQ(color_under_point_in(items, white, opt, std::nanf(""), 5), 0xFFFFFFu);

  // 17 levels are walked, not 18.
  const auto nest = [](int levels) {
    DisplayList inner{layout::FillRect{0, 0, 10, 10, 1, {255, 0, 0}, 0}};
    for (int i = 0; i < levels; ++i) {
      layout::TaggedGroup g;
      g.items = std::move(inner);
      inner = DisplayList{};
      inner.push_back(std::move(g));
    }
    return inner;
  };
  EXPECT_EQ(color_under_point_in(nest(16), white, opt, 5, 5), 0x0000FFu);
  EXPECT_EQ(color_under_point_in(nest(17), white, opt, 5, 5), 0xFFFFFFu);
}

TEST(Previews, FontSample) {
  const fonts::FontFace* face = fonts::resolve_font("DejaVu Sans", false, false).face;
  if (!face) GTEST_SKIP() << "no font face for the sample test";
  const PagePixmap pm = render_font_sample(*face, "Abc", 20, 60, 30, 2, 1);
  EXPECT_EQ(pm.width, 60u);
  EXPECT_EQ(pm.height, 30u);
  EXPECT_EQ(at(pm, 59, 0), (Px{255, 255, 255, 255}));
  EXPECT_GT(count(pm, {0, 0, 0, 255}), 20u);
  // A size of -5 draws at 12 points, less ink than 20.
  EXPECT_GT(count(render_font_sample(*face, "Abc", -5, 60, 30, 2, 1), {255, 255, 255, 255}),
            count(pm, {255, 255, 255, 255}));
  // A start beyond the width still draws the first glyph, and only it.
  const PagePixmap late = render_font_sample(*face, "WWWW", 20, 60, 30, 50, 1);
  EXPECT_LT(count(late, {255, 255, 255, 255}), 1800u);
}

TEST(GlyphImages, SizeBuckets) {
  struct Case {
    double ppem;
    std::uint32_t bucket;
  };
  for (const Case c : {Case{12.5, 16}, {13, 16}, {16, 16}, {17, 32}, {12, 16}, {0.3, 1}, {1.5, 2}, {10'000, 4096},
                       {4096, 4096}, {std::numeric_limits<double>::infinity(), 64}, {std::nan(""), 64}}) {
    SCOPED_TRACE(c.ppem);
    EXPECT_EQ(glyph_size_bucket(c.ppem), c.bucket);
  }
}

TEST(GlyphImages, BitmapsAreCheckedAndCapped) {
  const auto px = bgra_glyph_pixmap(std::vector<std::uint8_t>{200, 100, 50, 80}, 1, 1);
  ASSERT_TRUE(px);
  EXPECT_EQ(px->rgba(0, 0), (std::array<std::uint8_t, 4>{50, 80, 80, 80}));
  EXPECT_FALSE(bgra_glyph_pixmap(std::vector<std::uint8_t>(7), 2, 1));  // truncated
  EXPECT_FALSE(bgra_glyph_pixmap({}, 0, 1));

  PagePixmap two;
  two.width = 2;
  two.height = 1;
  two.data = {255, 0, 0, 255, 0, 0, 255, 255};
  const auto png = pixmap_to_png(two);
  EXPECT_TRUE(png_glyph_pixmap(png, 2, 1));
  EXPECT_FALSE(png_glyph_pixmap(png, 1, 1));      // larger than declared
  EXPECT_FALSE(png_glyph_pixmap(png, 2'049, 10));  // declared too large: never decoded
}

TEST(GlyphImages, CommandsClipLayersAndGradients) {
  using fonts::ColorCommand;
  using fonts::PathElement;
  // A 10 x 10 square (font units, y up) filled red, drawn at scale 1 with
  // the glyph origin at (5, 15): the square covers pixels x 5..15, y 5..15.
  ColorCommand clip;
  clip.kind = ColorCommand::PushClip;
  clip.clip = {{PathElement::MoveTo, {0, 0}}, {PathElement::LineTo, {10, 0}}, {PathElement::LineTo, {10, 10}},
               {PathElement::LineTo, {0, 10}}, {PathElement::ClosePath, {}}};
  ColorCommand fill;
  fill.kind = ColorCommand::FillBrush;
  fill.brush = fonts::SolidBrush{fonts::GlyphColor{false, 255, 0, 0, 255, 1}};
  ColorCommand pop_layer_without_push;
  pop_layer_without_push.kind = ColorCommand::PopLayer;
  const GlyphImage image{std::vector<ColorCommand>{pop_layer_without_push, clip, clip, fill}};  // clips left open

  std::vector<std::uint8_t> data(30 * 30 * 4, 0);
  {
    Canvas cv(reinterpret_cast<std::uint32_t*>(data.data()), 30, 30, 0);
    paint_glyph_image(cv, image, Transform::translate(5, 15), {0, 0, 0, 1}, 10, 1);
    EXPECT_EQ(cv.layers(), 0u);  // both clips popped at the end
    cv.finish();
  }
  const auto pixel = [&](int x, int y) { return data[(y * 30 + x) * 4 + 3]; };
  EXPECT_EQ(pixel(10, 10), 255);
  EXPECT_EQ(pixel(3, 10), 0);
  EXPECT_EQ(pixel(10, 17), 0);

  // Opacity -3 counts as 0: the glyph is hidden.
  std::vector<std::uint8_t> hidden(30 * 30 * 4, 0);
  {
    Canvas cv(reinterpret_cast<std::uint32_t*>(hidden.data()), 30, 30, 0);
    paint_glyph_image(cv, image, Transform::translate(5, 15), {0, 0, 0, 1}, 10, -3);
    cv.finish();
  }
  EXPECT_EQ(hidden[(10 * 30 + 10) * 4 + 3], 0);

  // A radial gradient with r1 = 0 fills with its last stop.
  fonts::RadialGradient bad;
  bad.stops = {{fonts::GlyphColor{false, 255, 0, 0, 255, 1}, 0}, {fonts::GlyphColor{false, 0, 0, 255, 255, 1}, 1}};
  bad.r1 = 0;
  ColorCommand radial;
  radial.kind = ColorCommand::FillBrush;
  radial.brush = bad;
  std::vector<std::uint8_t> blue(30 * 30 * 4, 0);
  {
    Canvas cv(reinterpret_cast<std::uint32_t*>(blue.data()), 30, 30, 0);
    paint_glyph_image(cv, GlyphImage{std::vector<ColorCommand>{clip, radial}}, Transform::translate(5, 15),
                      {0, 0, 0, 1}, 10, 1);
    cv.finish();
  }
  // Native order: blue in the low byte.
  EXPECT_EQ(blue[(10 * 30 + 10) * 4 + 0], 255);
  EXPECT_EQ(blue[(10 * 30 + 10) * 4 + 2], 0);

  const auto stops = convert_color_stops({{fonts::GlyphColor{true, 0, 0, 0, 0, 0.5f}, 2e6f}}, {1, 0, 0, 0.8f});
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_FLOAT_EQ(stops[0].offset, 1e6f);
  EXPECT_FLOAT_EQ(stops[0].rgba[3], 0.4f);
}

TEST(RasterPainter, NonFinitePathsDoNotStopTheBand) {
  const Document doc;
  layout::PathItem broken;
  broken.elements = {{0, {{{0.0f, 0.0f}}}}, {1, {{{std::nanf(""), 5.0f}}}}, {1, {{{1e30f, 1e30f}}}}, {3, {}}};
  broken.fill = Rgb{0, 0, 0};
  const PagePixmap pm = paint(doc, {broken, layout::FillRect{0, 0, 4, 4, 1, {255, 0, 0}, 0}}, 8, 8);
  EXPECT_EQ(at(pm, 1, 1), (Px{255, 0, 0, 255}));  // what follows is still drawn
}

TEST(Pictures, CacheIsEmptiedWholeWhenFull) {
  // Other tests share the process-wide cache: insert until it empties.
  Document doc;
  const auto png = two_by_two_png();
  const std::size_t n = PICTURE_CACHE_ENTRIES + 1;
  for (std::size_t i = 0; i < n; ++i)
    put_media(doc, "full" + std::to_string(i), png);
  bool emptied = false;
  for (std::size_t i = 0; i < n && !emptied; ++i) {
    const std::size_t before = picture_cache_stats().entries;
    ASSERT_TRUE(cached_picture(doc.media, "full" + std::to_string(i)));
    const PictureCacheStats after = picture_cache_stats();
    if (after.entries < before) {
      emptied = true;
      // The insertion found 256 entries: emptied, then it alone.
      EXPECT_EQ(before, PICTURE_CACHE_ENTRIES);
      EXPECT_EQ(after.entries, 1u);
      EXPECT_EQ(after.bytes, 2u * 2 * 4 + png.size());
    } else {
      EXPECT_EQ(after.entries, before + 1);
    }
  }
  EXPECT_TRUE(emptied);
}

TEST(Pictures, GifFirstFrameWithTransparency) {
  // 2 x 1 screen, palette red and black, index 1 transparent: red then clear.
  const std::vector<std::uint8_t> gif = {
      'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 255, 0, 0, 0, 0, 0,
      0x21, 0xF9, 4, 1, 0, 0, 1, 0,                 // graphics control: transparent index 1
      0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,              // image 2 x 1 at (0, 0)
      2, 2, 0x44, 0x0A, 0, 0x3B};                   // LZW: codes clear, 0, 1, end
  const auto px = decode_picture(gif);
  ASSERT_TRUE(px);
  EXPECT_EQ(px->width, 2);
  EXPECT_EQ(px->rgba(0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(px->rgba(1, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  // A frame reaching past the screen is refused.
  std::vector<std::uint8_t> wide = gif;
  wide[32] = 3;
  EXPECT_FALSE(decode_picture(wide));
}

// A document whose pages show the picture `name` (stretched).
Document with_page_picture(const std::string& name, std::vector<std::uint8_t> bytes) {
  Document doc;
  put_media(doc, name, std::move(bytes));
  doc.settings.page_picture = PagePicture{name, "", ""};
  return doc;
}

TEST(PageRendering, PagePictureStretchedOrTiled) {
  Document doc = with_page_picture("bg.png", two_by_two_png());
  const LayoutPage page = page_of(40, 40);
  expect_pixels(render_page_scaled(doc, page, {}, 1),
                {{5, 5, {255, 0, 0, 255}}, {35, 5, {0, 255, 0, 255}}, {35, 35, {0, 0, 0, 255}}});

  // "TILE" in any case: one picture pixel is 0.75 points, 3 pixels at scale 4.
  doc.settings.page_picture->fill_type = "TiLe";
  const PagePixmap tiled = render_page_scaled(doc, page_of(10, 10), {}, 4);
  EXPECT_EQ(at(tiled, 1, 1), (Px{255, 0, 0, 255}));
  EXPECT_EQ(at(tiled, 4, 1), (Px{0, 255, 0, 255}));
  EXPECT_EQ(at(tiled, 7, 1), (Px{255, 0, 0, 255}));  // repeated

  // A picture that does not decode leaves the page colour.
  put_media(doc, "bg.png", {0x89, 'P'});
  EXPECT_EQ(count(render_page_scaled(doc, page, {}, 1), {255, 255, 255, 255}), 1600u);
}

TEST(PageRendering, Watermark) {
  Document doc;
  doc.settings.watermark = Watermark{"DRAFT", "DejaVu Sans", {0, 0, 0}, true, false};
  const LayoutPage page = page_of(200, 100);
  const PagePixmap pm = render_page_scaled(doc, page, {}, 1);
  const std::size_t white = count(pm, {255, 255, 255, 255});
  EXPECT_LT(white, 20'000u - 500);  // text across the middle
  EXPECT_EQ(at(pm, 2, 2), (Px{255, 255, 255, 255}));
  // Alpha 204 / 255 over white: the darkest ink is 51.
  int darkest = 255;
  for (std::uint32_t y = 0; y < pm.height; ++y)
    for (std::uint32_t x = 0; x < pm.width; ++x) darkest = std::min(darkest, at(pm, x, y).r);
  EXPECT_EQ(darkest, 51);
  doc.settings.watermark->text.clear();
  EXPECT_EQ(count(render_page_scaled(doc, page, {}, 1), {255, 255, 255, 255}), 20'000u);
}

void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v)), b.push_back(std::uint8_t(v >> 8));
}

// A plain WMF: window w x h (100 x 100 by default), a blue solid brush, a
// null pen and a rectangle over the left half.
std::vector<std::uint8_t> half_blue_wmf(std::uint16_t w = 100, std::uint16_t h = 100) {
  std::vector<std::uint8_t> b;
  for (std::uint32_t v : {1u, 9u, 0x0300u, 0u, 0u, 0u, 0u, 0u, 0u}) put16(b, v);
  const auto rec = [&](std::uint16_t fn, std::initializer_list<std::uint16_t> words) {
    put16(b, std::uint32_t(3 + words.size())), put16(b, 0), put16(b, fn);
    for (auto w : words) put16(b, w);
  };
  rec(0x020C, {h, w});                                // window extent
  rec(0x02FC, {0, 0x0000, 0x00FF, 0});                // solid brush 0x00FF0000: blue
  rec(0x012D, {0});
  rec(0x012D, {0x8008});                              // null pen
  rec(0x041B, {h, std::uint16_t(w / 2), 0, 0});       // bottom, right, top, left
  rec(0, {});
  return b;
}

TEST(KeptPictures, PagesInViewStayAndTheNearestFillTheBudget) {
  auto pages = [](std::initializer_list<std::size_t> list) {
    std::vector<KeptPicture> out;
    for (std::size_t p : list) out.push_back({p, 10});
    return out;
  };
  using Kept = std::vector<KeptPicture>;
  expect_calls<Kept, std::size_t, std::size_t, std::uint64_t, std::vector<std::size_t>>(pictures_to_drop, {
      {pages({0, 1, 2, 3, 4, 5, 6}), 3, 3, 70, {}},               // all fit
      {pages({0, 1, 2, 3, 4, 5, 6}), 3, 3, 30, {0, 1, 5, 6}},     // in view and one on each side
      {pages({0, 1, 2, 3, 4, 5, 6}), 3, 3, 20, {0, 1, 2, 5, 6}},  // a tie goes to the page after the view
      {pages({0, 1, 2, 3}), 1, 2, 0, {0, 3}},                     // the pages in view stay past the budget
      {pages({0, 1, 2}), 2, 1, 20, {0}},                          // first and last swapped
      {pages({10, 11, 40}), 0, 0, 1000, {}},                      // far pages stay while there is room
      {pages({}), 0, 0, 0, {}},
      // A picture that does not fit lets the farther ones go too.
      {{{4, 10}, {5, 100}, {6, 1}}, 4, 4, 50, {5, 6}},
      // A picture larger than any budget never wraps the sum.
      {{{0, 10}, {1, std::numeric_limits<std::uint64_t>::max()}}, 0, 0, 50, {1}},
  });
}

}  // namespace

TEST(Pictures, MetafilesDrawnAsVectors) {
  Document doc;
  put_media(doc, "a.wmf", half_blue_wmf());
  std::vector<std::uint8_t> broken = half_blue_wmf();
  broken.resize(18);  // header only: no records
  put_media(doc, "b.wmf", broken);
  const Image im = image_of("a.wmf", 0, 0, 40, 20);
  const Image bad = image_of("b.wmf", 40, 0, 10, 10);
  const PagePixmap pm = paint(doc, {im, bad}, 60, 20);
  EXPECT_EQ(at(pm, 5, 10), (Px{0, 0, 255, 255}));
  EXPECT_EQ(at(pm, 30, 10), (Px{255, 255, 255, 255}));
  EXPECT_EQ(at(pm, 45, 5), (Px{0xD0, 0xD0, 0xD0, 255}));  // placeholder
  // Played once: the cache gives the same drawing back.
  EXPECT_EQ(cached_metafile(doc.media, "a.wmf"), cached_metafile(doc.media, "a.wmf"));
  EXPECT_EQ(cached_metafile(doc.media, "b.wmf"), nullptr);
  // A left crop of 0.5 shows only the white half.
  Image cropped = im;
  cropped.crop = {0.5f, 0, 0, 0};
  EXPECT_EQ(at(paint(doc, {cropped}, 40, 20), 5, 10), (Px{255, 255, 255, 255}));
}

TEST(Pictures, MetafileSizes) {
  // Natural size in points as pixels at 96 per inch, rounded up.
  EXPECT_EQ(picture_size(half_blue_wmf()), (std::pair<std::uint32_t, std::uint32_t>{134, 134}));
  EXPECT_EQ(picture_size(half_blue_wmf(3, 300)), (std::pair<std::uint32_t, std::uint32_t>{4, 400}));
  std::vector<std::uint8_t> header_only = half_blue_wmf();
  header_only.resize(18);
  EXPECT_FALSE(picture_size(header_only));
  // Still never decoded to pixels: the painters draw it as vectors.
  EXPECT_FALSE(decode_picture(half_blue_wmf()));

  struct Case {
    std::uint16_t w, h;
    float iw, ih;
  };
  for (const Case& c : {Case{3000, 1500, 1584, 792}, Case{500, 200, 500, 200}, Case{1000, 4000, 396, 1584}}) {
    const auto info = metafile_picture_info(half_blue_wmf(c.w, c.h));
    ASSERT_TRUE(info) << c.w << " x " << c.h;
    EXPECT_FLOAT_EQ(info->width, c.iw) << c.w << " x " << c.h;
    EXPECT_FLOAT_EQ(info->height, c.ih) << c.w << " x " << c.h;
    EXPECT_EQ(info->kind, "wmf");
  }
  EXPECT_FALSE(metafile_picture_info(header_only));
  // The first word 1 (an EMF's record type) without the EMF signature.
  std::vector<std::uint8_t> not_emf(120, 0);
  not_emf[0] = 1;
  EXPECT_FALSE(metafile_picture_info(not_emf));
  EXPECT_FALSE(picture_size(not_emf));
}

TEST(PageRendering, MetafilePagePictureStretchedOrTiled) {
  Document doc = with_page_picture("bg.wmf", half_blue_wmf());
  const LayoutPage page = page_of(40, 40);
  expect_pixels(render_page_scaled(doc, page, {}, 1),
                {{5, 20, {0, 0, 255, 255}}, {35, 20, {255, 255, 255, 255}}, {19, 39, {0, 0, 255, 255}}});

  // 8 x 8 units: 11 pixels, a tile of 8.25 points, blue over its left half.
  put_media(doc, "bg.wmf", half_blue_wmf(8, 8));
  doc.settings.page_picture->fill_type = "tile";
  const PagePixmap tiled = render_page_scaled(doc, page, {}, 4);
  EXPECT_EQ(at(tiled, 4, 4), (Px{0, 0, 255, 255}));
  EXPECT_EQ(at(tiled, 26, 4), (Px{255, 255, 255, 255}));
  EXPECT_EQ(at(tiled, 36, 4), (Px{0, 0, 255, 255}));     // the second tile, from 33 pixels
  EXPECT_EQ(at(tiled, 36, 40), (Px{0, 0, 255, 255}));    // and the second row
  EXPECT_EQ(at(tiled, 140, 159), (Px{0, 0, 255, 255}));  // the fifth, cut by the page's edge

  // A metafile that does not play leaves the page colour.
  std::vector<std::uint8_t> header_only = half_blue_wmf();
  header_only.resize(18);
  put_media(doc, "bg.wmf", header_only);
  EXPECT_EQ(count(render_page_scaled(doc, page, {}, 1), {255, 255, 255, 255}), 1600u);
}

}  // namespace tavix::word::render
