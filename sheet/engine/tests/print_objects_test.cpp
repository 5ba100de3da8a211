#include "sheet/engine/cmd/print/sheet_pdf_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sheet/engine/edit_support.h"
#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/model/ink.h"
#include "sheet/engine/tests/printed_pdf.h"
#include "sheet/pdf/tests/pdf_check.h"
#include "common/image/tests/test_png.h"

namespace tavix {
namespace {

std::size_t count(std::string_view haystack, std::string_view needle) {
  std::size_t n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// A page with a band of rows 0..9 and columns 0..4 at (50, 60), k = 0.75.
struct ObjectPage : ::testing::Test {
  Workbook workbook;
  PdfDocument doc;
  PdfPage* page = nullptr;
  PageTile band;
  ObjectPassMemory memory;

  void SetUp() override {
    page = &add_page(doc, 612, 792);
    band.first_row = 0;
    band.last_row = 9;
    band.first_col = 0;
    band.last_col = 4;
    band.scale = 0.75f;
    for (int r = 0; r <= 10; ++r) band.row_tops.push_back(60 + r * 20 * 0.75f);
    for (int c = 0; c <= 5; ++c) band.col_lefts.push_back(50 + c * 64 * 0.75f);
  }
  Sheet& sheet() { return *workbook.sheet_mut(0); }
  void draw() { draw_page_objects(*page, band, 1.0f, workbook, sheet(), memory); }
  // The Tm operator of a line of text at page point (x, y).
  std::string text_at(float x, float y) { return pdf_number(x) + " " + pdf_number(792 - y) + " Tm\n"; }
};

Anchor at(uint32_t row, uint32_t col, float w, float h, float dx = 0) {
  Anchor a;
  a.cell = {row, col};
  a.dx = dx;
  a.width = w;
  a.height = h;
  return a;
}

TEST(ObjectGeometry, PointsAndTargets) {
  const auto e = ellipse_points(0, 0, 100, 50);
  ASSERT_EQ(e.size(), 72u);
  EXPECT_FLOAT_EQ(e[0].first, 100);
  EXPECT_FLOAT_EQ(e[0].second, 25);
  EXPECT_FLOAT_EQ(e[18].first, 50);
  EXPECT_FLOAT_EQ(e[18].second, 50);

  // A quarter turn in 18 segments: 19 points from 12 o'clock to 3 o'clock.
  std::vector<std::pair<float, float>> arc;
  arc_points(10, 10, 5, 0, std::numbers::pi_v<float> / 2, 18, 0, 18, arc);
  ASSERT_EQ(arc.size(), 19u);
  EXPECT_FLOAT_EQ(arc.front().first, 10);
  EXPECT_FLOAT_EQ(arc.front().second, 5);
  EXPECT_NEAR(arc.back().first, 15, 1e-5);
  EXPECT_NEAR(arc.back().second, 10, 1e-5);

  struct Case {
    float side, k;
    uint32_t px;
  };
  const Case cases[] = {{384, 0.75f, 600}, {1, 0.75f, 2}, {0.001f, 0.75f, 1}, {100000, 0.75f, 4000}, {0, 1, 1}};
  for (const Case& c : cases) EXPECT_EQ(print_picture_target(c.side, c.k), c.px) << c.side;
}

TEST_F(ObjectPage, PicturesAreFittedAndStretched) {
  Image big;
  big.anchor = at(1, 1, 384, 40);  // 4 inches wide at scale 1: 600 pixels
  big.data = PictureBytes(test_png::solid(3000, 2, {200, 10, 10, 255}));
  Image small;
  small.anchor = at(5, 0, 384, 40);
  small.data = PictureBytes(test_png::solid(300, 2, {10, 10, 200, 255}));
  sheet().images = {big, small};
  draw();
  ASSERT_EQ(page->images.size(), 2u);
  EXPECT_EQ(page->images[0].width, 600u);
  EXPECT_EQ(page->images[1].width, 300u);  // used unchanged
  EXPECT_FALSE(page->images[0].alpha);
  // Stretched over the anchor: 288 x 30 points at (98, 75).
  EXPECT_NE(page->content.find("288 0 0 30 98 " + pdf_number(792 - 75 - 30) + " cm"), std::string::npos)
      << page->content;
}

TEST_F(ObjectPage, PicturesOutsideTooLargeOrDamagedAreLeftOut) {
  const auto png = test_png::solid(4, 4, {1, 2, 3, 255});
  Image outside, huge, damaged, flat, across;
  outside.anchor = at(20, 0, 50, 50);
  outside.data = PictureBytes(png);
  huge.anchor = at(1, 1, 50, 50);
  huge.data = PictureBytes(test_png::png_header_only(20000, 10));
  damaged.anchor = at(1, 1, 50, 50);
  damaged.data = PictureBytes(std::vector<uint8_t>(png.begin(), png.begin() + 40));
  flat.anchor = at(1, 1, 50, 0);
  flat.data = PictureBytes(png);
  // Across the band's right edge: drawn whole, cut by the band's clip.
  across.anchor = at(1, 4, 200, 20, 30);
  across.data = PictureBytes(png);
  sheet().images = {outside, huge, damaged, flat, across};
  draw();
  ASSERT_EQ(page->images.size(), 1u);
  EXPECT_EQ(memory.undecodable, (std::vector<bool>{false, true, true, false, false}));
  EXPECT_NE(page->content.find(pdf_number(50) + " " + pdf_number(792 - 60 - 150) + " " + pdf_number(240) + " " +
                               pdf_number(150) + " re W n"),
            std::string::npos)
      << page->content;
}

TEST_F(ObjectPage, ShapeTextPlacement) {
  Shape box;
  box.kind = ShapeType::TextBox;
  box.anchor = at(1, 1, 100, 50);  // page (98, 75) 75 x 37.5
  box.text = "Ab\nCd";
  Shape rect = box;
  rect.kind = ShapeType::Rectangle;
  rect.text = "Ab";
  rect.format.align = ShapeTextAlign::Right;
  sheet().shapes = {box, rect};
  draw();
  // Text box: top and left, first baseline y + 2k + 0.8 x 11.
  EXPECT_NE(page->content.find(text_at(99.5f, 75 + 1.5f + 8.8f) + "(Ab) Tj"), std::string::npos) << page->content;
  EXPECT_NE(page->content.find(text_at(99.5f, 75 + 1.5f + 8.8f + 13.2f) + "(Cd) Tj"), std::string::npos);
  // Rectangle: the one line centred vertically, right-aligned as asked.
  const float w = text_width(std_font(FontFamily::Helvetica, false, false), "Ab", 11);
  EXPECT_NE(page->content.find(text_at(98 + 75 - 1.5f - w, 75 + (37.5f - 13.2f) / 2 + 8.8f) + "(Ab) Tj"),
            std::string::npos)
      << page->content;
}

TEST_F(ObjectPage, ShapesByKind) {
  Shape ellipse;
  ellipse.kind = ShapeType::Ellipse;
  ellipse.anchor = at(1, 1, 100, 50);
  ellipse.fill = Color::from_theme(4);  // accent 1 of Corallo: 156082
  ellipse.line = Color::from_rgb(0x00FF00);
  Shape arrow;
  arrow.kind = ShapeType::Arrow;
  arrow.anchor = at(1, 1, 100, 0.0001f);
  arrow.line = Color::from_rgb(0xFF0000);
  sheet().shapes = {ellipse, arrow};
  draw();
  const std::string& c = page->content;
  // A 72-cornered polygon: one "m" and 71 "l".
  const std::size_t poly = c.find(" m ");
  ASSERT_NE(poly, std::string::npos);
  EXPECT_EQ(count(c.substr(poly, c.find('h', poly) - poly), " l "), 71u);
  EXPECT_NE(c.find(pdf_number(0x15 / 255.0f) + " " + pdf_number(0x60 / 255.0f)), std::string::npos);
  // The arrow's head: 8k back from the tip at 0.4 radians each side.
  const float tip_x = 98 + 75;
  const float hx = tip_x - 6 * std::cos(0.4f);
  EXPECT_NE(c.find(pdf_number(hx)), std::string::npos) << c;
}

TEST_F(ObjectPage, InkPrintsAsALineThroughItsPoints) {
  Shape ink;
  ink.kind = ShapeType::Ink;
  ink.anchor = at(1, 1, 20, 10);
  ink.text = "0.0,0.0;20.0,10.0";
  ink.fill = ink_width_fill(4);
  ink.line = Color::from_rgb(0x0000FF);
  Shape dot = ink;
  dot.text = "1.0,1.0";
  sheet().shapes = {ink, dot};
  draw();
  const std::string& c = page->content;
  EXPECT_EQ(count(c, " S\n"), 1u) << c;            // the dot draws nothing
  EXPECT_NE(c.find("3 w []"), std::string::npos);  // width 4 at k 0.75
  EXPECT_NE(c.find(pdf_number(98) + " " + pdf_number(792 - 75) + " m " + pdf_number(113) + " " +
                   pdf_number(792 - 82.5f) + " l "),
            std::string::npos)
      << c;
  EXPECT_EQ(c.find(" rg"), std::string::npos);  // the width is no fill colour
}

// Through the commands: a sheet with pictures, shapes and ink prints, and
// the PDF passes the external checkers.
class PrintObjects : public EditFixture {};

TEST_F(PrintObjects, ExportDrawsPicturesShapesAndInk) {
  type("A1", "Budget");
  run("draw.stroke", {{"points", {{10, 10}, {60, 40}, {90, 15}}}});
  Sheet& s = sheet_mut();
  Image image;
  image.id = 1;
  image.anchor = at(2, 1, 120, 60);
  image.data = PictureBytes(test_png::solid(40, 20, {0, 128, 0, 255}));
  s.images = {image};
  Shape label;
  label.id = 2;
  label.kind = ShapeType::Rectangle;
  label.anchor = at(6, 1, 150, 40);
  label.text = "Totale trimestre";
  label.line = Color::from_rgb(0);
  s.shapes.push_back(label);
  // A cell picture replaces its value; a refused one leaves the cell blank.
  s.put_value(0, 3, Value::number(42));
  s.cell_pictures[{0, 3}] = std::make_shared<const CellPicture>(
      CellPicture{test_png::solid(8, 8, {255, 0, 0, 255}), "image/png", ""});
  s.put_value(0, 4, Value::number(43));
  s.cell_pictures[{0, 4}] =
      std::make_shared<const CellPicture>(CellPicture{test_png::png_header_only(20000, 10), "image/png", ""});

  const JsonValue r = run("file.exportPdf");
  ASSERT_EQ(r["pages"], 1);
  const std::string pdf = pdf_check::from_base64(r["base64"].get<std::string>());
  EXPECT_EQ(count(pdf, "/Subtype /Image"), 2u);  // the sheet's picture and one cell picture
  if (auto text = sound_pdf_text(pdf)) {
    EXPECT_NE(text->find("Budget"), std::string::npos) << *text;
    EXPECT_NE(text->find("Totale trimestre"), std::string::npos) << *text;
    EXPECT_EQ(text->find("42"), std::string::npos) << *text;
    EXPECT_EQ(text->find("43"), std::string::npos) << *text;
  }
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

TEST_F(ObjectPage, ChartItemsPaintScaledAndFlattened) {
  chart::ChartLayout items;
  chart::Sector quarter;
  quarter.cx = 10;
  quarter.cy = 10;
  quarter.outer = 10;
  quarter.end = std::numbers::pi_v<float> / 2;
  quarter.fill = {0, 0, 0, 255};
  items.emplace_back(quarter);
  chart::Text label;
  label.text = "Titolo";
  label.x = 20;
  label.y = 40;
  label.size = 10;
  label.color = {0, 0, 0, 128};
  items.emplace_back(label);
  paint_chart_items(*page, items, 100, 200, 2);
  const std::string& c = page->content;
  // 18 segments: 19 points on the arc and the centre, one "m" and 19 "l".
  const std::size_t poly = c.find(" m ");
  ASSERT_NE(poly, std::string::npos);
  EXPECT_EQ(count(c.substr(poly, c.find('h', poly) - poly), " l "), 19u);
  // Half-transparent black prints as grey 127 over the paper.
  EXPECT_NE(c.find(pdf_number(127 / 255.0f) + " " + pdf_number(127 / 255.0f)), std::string::npos) << c;
  EXPECT_NE(c.find("(Titolo) Tj"), std::string::npos) << c;
}

TEST_F(ObjectPage, ChartsAndSparklinesDrawInTheBand) {
  for (uint32_t r = 0; r < 4; ++r) sheet().put_value(r, 0, Value::number(r + 1));
  Chart c;
  c.kind = ChartType::Pie;
  c.title = "Quote";
  c.anchor = at(1, 1, 200, 120);
  Series s;
  s.values = "A1:A4";
  c.series.push_back(s);
  sheet().charts.push_back(c);
  sheet().sparklines.push_back(Sparkline{.cell = {5, 1}, .source = "A1:A4", .kind = SparklineKind::Column});
  sheet().sparklines.push_back(Sparkline{.cell = {50, 1}, .source = "A1:A4"});  // outside the band
  draw();
  const std::string& content = page->content;
  EXPECT_NE(content.find("(Quote) Tj"), std::string::npos) << content;
  // The sparkline's four bars and the chart's background and sectors.
  EXPECT_GE(count(content, " re"), 5u);
}

TEST_F(ObjectPage, ChartShapesOutsideThePageAreLeftOut) {
  // At (100, 200) and scale 2 a shape at chart x spans page x = 100 + 2x.
  struct Case {
    float x;           // the rectangle's left edge in chart units, 10 wide
    bool written;
  };
  const Case cases[] = {
      {10, true},    // page 120..140, inside
      {140, true},   // page 380..400, reaches the visible edge at 390
      {150, false},  // page 400..420, wholly right of it
      {-40, false},  // page 20..40, wholly left of it
  };
  const PageRect visible{50, 150, 340, 400};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    PdfDocument d;
    PdfPage& p = add_page(d, 612, 792);
    chart::Rect box;
    box.x = c.x;
    box.y = 10;
    box.width = 10;
    box.height = 10;
    box.fill = chart::Rgba{10, 20, 30, 255};
    chart::Text label;
    label.text = "Asse";
    label.x = 500;  // texts are always written
    paint_chart_items(p, {box, label}, 100, 200, 2, &visible);
    EXPECT_EQ(count(p.content, " re"), c.written ? 1u : 0u) << p.content;
    EXPECT_NE(p.content.find("(Asse) Tj"), std::string::npos);
  }
}

TEST_F(ObjectPage, ChartOverTwoBandsIsLaidOutOnce) {
  for (uint32_t r = 0; r < 4; ++r) sheet().put_value(r, 0, Value::number(r + 1));
  Chart c;
  c.kind = ChartType::ColumnClustered;
  c.title = "Vendite";
  c.anchor = at(8, 1, 200, 120);  // from row 8 into the rows of the next band
  Series s;
  s.values = "A1:A4";
  c.series.push_back(s);
  sheet().charts.push_back(c);
  draw();
  ASSERT_EQ(memory.chart_layouts.size(), 1u);
  ASSERT_TRUE(memory.chart_layouts[0].has_value());
  // The next band shows the same chart from the same layout, placed higher
  // by the band's offset: the title is written on both pages.
  const std::string first = page->content;
  memory.chart_layouts[0]->push_back(chart::Text{.text = "Kept", .x = 10, .y = 200});
  PdfPage& next = add_page(doc, 612, 792);
  PageTile below = band;
  below.first_row = 10;
  below.last_row = 19;
  draw_page_objects(next, below, 1.0f, workbook, sheet(), memory);
  EXPECT_NE(first.find("(Vendite) Tj"), std::string::npos);
  EXPECT_NE(next.content.find("(Vendite) Tj"), std::string::npos) << next.content;
  EXPECT_NE(next.content.find("(Kept) Tj"), std::string::npos) << "the layout was made again";
}

}  // namespace
}  // namespace tavix
