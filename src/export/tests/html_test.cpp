#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "src/export/docx.h"
#include "src/export/file_names.h"
#include "src/export/html.h"
#include "src/export/tests/export_fixture.h"
#include "src/doc/tests/word_docx_fixture.h"
#include "src/doc/word_blocks.h"
#include "common/text/tests/expect_results.h"
#include "common/json/base64.h"

namespace tavix::exports {
namespace {

using testing::count_of;
using testing::merged_a1_b2_document;
using testing::sheet_document;
using testing::tiny_png;

TEST(WebPage, PagesParagraphsAndPlaceholders) {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  d.blocks[0] = doc::DocBlock::paragraph("<b>Nota</b> & \x01");
  d.blocks[0].text()->formats[1].bold = true;
  d.blocks.push_back(doc::DocBlock::paragraph("uno"));
  d.blocks.back().text()->kind = doc::ParaStyle::Bullet;
  d.blocks.push_back(doc::DocBlock::paragraph("due"));
  d.blocks.back().text()->kind = doc::ParaStyle::Bullet;
  d.blocks.push_back(doc::DocBlock{doc::WordBlock{}});
  ASSERT_TRUE(d.add_page("Seconda"));
  const std::string html = export_html(d, {});
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
  EXPECT_EQ(count_of(html, "</body>"), 1u);
  EXPECT_NE(html.find("&lt;<span style=\"font-weight:bold;\">b</span>&gt;Nota&lt;/b&gt; &amp; </p>"), std::string::npos);
  EXPECT_EQ(count_of(html, "<ul>"), 1u);
  EXPECT_EQ(count_of(html, "<li>"), 2u);
  EXPECT_NE(html.find(kWordPlaceholderItalian), std::string::npos);
  EXPECT_EQ(count_of(html, "<section"), 2u);
  EXPECT_NE(html.find("<section class=\"pagina nuova\">"), std::string::npos);
  EXPECT_NE(html.find("@page { size: 793.7px 1122.52px; margin: 72px 72px 72px 72px; }"), std::string::npos);
}

TEST(WebPage, AWordBlockShowsItsPagesAsPictures) {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  const std::string body =
      "<w:p><w:r><w:t>Uno</w:t></w:r></w:p><w:p><w:r><w:br w:type=\"page\"/><w:t>Due</w:t></w:r></w:p>"
      "<w:sectPr><w:pgSz w:w=\"11900\" w:h=\"16840\"/></w:sectPr>";
  d.blocks.push_back(doc::DocBlock{doc::word_block_from_docx(doc::testing::docx_with_body(body), true)});
  const std::string html = export_html(d, {});
  EXPECT_EQ(count_of(html, "src=\"data:image/png;base64,iVBOR"), 2u);
  EXPECT_EQ(count_of(html, "style=\"display:block;width:595pt;height:842pt\""), 2u);
  EXPECT_EQ(html.find(kWordPlaceholderItalian), std::string::npos);
}

TEST(WebPage, SheetsAsTables) {
  doc::CompositeDocument d = merged_a1_b2_document(3, 3);
  ASSERT_TRUE(d.set_cell("F", 0, 2, "12"));
  ASSERT_TRUE(d.set_cell("F", 2, 0, "a<b"));
  d.sheet_mut("F")->rows[1].hidden = true;
  const std::string html = export_html(d, {});
  EXPECT_EQ(count_of(html, "<tr "), 2u);  // the hidden row is left out
  EXPECT_NE(html.find("<td colspan=\"2\">Unito</td>"), std::string::npos);
  EXPECT_NE(html.find("<td style=\"text-align:right;\">12</td>"), std::string::npos);
  EXPECT_NE(html.find(">a&lt;b</td>"), std::string::npos);
}

// The print page and the Word package show cells as the grid does: in the
// Italian interface the decimal comma, day-first short dates and VERO.
TEST(WebPage, CellsShowAsTheGridShowsThemInTheInterfaceLanguage) {
  doc::CompositeDocument d = sheet_document("F", 2, 3);
  ASSERT_TRUE(d.set_cell("F", 0, 0, "2.8"));
  ASSERT_TRUE(d.set_cell("F", 0, 1, "=1>0"));
  ASSERT_TRUE(d.set_cell("F", 0, 2, "1/4/2027"));
  d.set_column_width("F", 2, 100);  // the whole date fits, in the grid as on the page
  d.recalc_all();
  struct Case {
    bool italian;
    std::string number, logical, date;
  } cases[] = {{true, ">2,8<", ">VERO<", ">04/01/2027<"}, {false, ">2.8<", ">TRUE<", ">1/4/2027<"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.italian);
    const std::string html = export_html(d, {}, {}, c.italian);
    const std::string table = sheet_table_xml(d, "F", 2, 3, doc::BlockWrap::Inline, c.italian);
    for (const std::string& shown : {c.number, c.logical}) {
      EXPECT_NE(html.find(shown), std::string::npos) << shown;
      EXPECT_NE(table.find(shown), std::string::npos) << shown;
    }
    const std::string date = c.date.substr(1, c.date.size() - 2);
    EXPECT_NE(html.find(date), std::string::npos) << date << "\n" << html.substr(html.find("<table"));
    EXPECT_NE(table.find(date), std::string::npos) << date;
  }
}

TEST(WebPage, PicturesInlineAndOnlyAsPictures) {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  doc::Figure f;
  f.kind = doc::FigImage{{1, 2, 3}, "text/html"};
  f.width = 30;
  f.height = 20;
  d.blocks.push_back(doc::DocBlock{f});
  const std::string html = export_html(d, {});
  EXPECT_NE(html.find("src=\"data:application/octet-stream;base64,AQID\""), std::string::npos);
  EXPECT_NE(html.find("width:30pt;height:20pt"), std::string::npos);
}

// The objects over a block, in the page's order: each one's box (the style
// its picture or cutting frame starts with), the picture's own size when a
// frame cuts it, and its picture's media type and bytes.
struct PageObject {
  std::string box;
  std::string inner;  // "width:…;height:…" of a cut picture, else empty
  std::string mime;
  std::vector<uint8_t> bytes;
};

std::vector<PageObject> page_objects(const std::string& html) {
  std::vector<PageObject> out;
  const std::size_t frame = html.find("<div class=\"oggetti\"");
  if (frame == std::string::npos) return out;
  std::size_t at = html.find("</table>", frame);
  const std::size_t end = html.find("</div>\n", at);
  while ((at = html.find(" style=\"left:", at)) != std::string::npos && at < end) {
    PageObject o;
    const std::size_t box_end = html.find('"', at + 8);
    o.box = html.substr(at + 8, box_end - at - 8);
    if (html.compare(at - 4, 4, "<div") == 0) {
      const std::size_t inner = html.find("<img alt=\"\" style=\"", box_end) + 19;
      o.inner = html.substr(inner, html.find('"', inner) - inner);
    }
    const std::size_t src = html.find("src=\"data:", box_end) + 10;
    const std::size_t semi = html.find(";base64,", src);
    o.mime = html.substr(src, semi - src);
    const std::size_t data_end = html.find('"', semi);
    o.bytes = bytes_from_base64(html.substr(semi + 8, data_end - semi - 8)).value_or(std::vector<uint8_t>{});
    out.push_back(std::move(o));
    at = data_end;
  }
  return out;
}

// A block's shapes, pictures and charts stand over its table where the
// grid draws them, in the grid's order, each cut where the block ends; an
// object whose corner the block does not show and a picture that does not
// decode are left out. The table has its columns' width, the widths the
// objects' places assume.
TEST(WebPage, ABlocksObjectsStandOverItsTableWhereTheGridDrawsThem) {
  // Ten rows of 20 pixels and four columns of 64: the table is 256 by 200.
  doc::CompositeDocument d = testing::shapes_document();
  Sheet& sheet = *d.sheet_mut("F");
  ASSERT_EQ(sheet.column_width(0), 64);
  ASSERT_EQ(sheet.row_height(0), 20);
  const auto picture_at = [&](uint32_t row, uint32_t col, float width, float height, std::vector<uint8_t> bytes) {
    Image picture;
    picture.id = static_cast<uint32_t>(10 + sheet.images.size());
    picture.anchor.cell = CellRef{row, col};
    picture.anchor.width = width;
    picture.anchor.height = height;
    picture.data = PictureBytes(std::move(bytes));
    picture.mime = "image/png";
    sheet.images.push_back(picture);
  };
  picture_at(4, 1, 30, 30, tiny_png());
  picture_at(8, 3, 100, 50, tiny_png());               // cut by the right and bottom edges
  picture_at(10, 0, 30, 30, tiny_png());               // below the block
  picture_at(2, 0, 30, 30, std::vector<uint8_t>{1, 2, 3});  // does not decode
  Shape outside = testing::sheet_shape(ShapeType::Rectangle, CellRef{0, 4}, 0, 0, 40, 20);  // right of it
  outside.id = 3;
  sheet.shapes.push_back(outside);
  const std::string html = export_html(d, {});
  EXPECT_NE(html.find("<div class=\"oggetti\" style=\"width:256px\"><table class=\"foglio griglia\" "
                      "style=\"width:256px\">"),
            std::string::npos);
  struct Case {
    std::string box, inner, mime;
  } cases[] = {
      {"left:4px;top:102px;width:90px;height:40px", "", "image/png"},   // the rectangle at A6
      {"left:192px;top:140px;width:64px;height:30px", "", "image/png"},  // the ellipse at D8, cut
      {"left:64px;top:80px;width:30px;height:30px", "", "image/png"},    // the picture at B5
      {"left:192px;top:160px;width:64px;height:40px", "width:100px;height:50px", "image/png"},
      {"left:133px;top:23px;width:100px;height:120px", "", "image/png"},  // the chart at C2
  };
  const std::vector<PageObject> objects = page_objects(html);
  ASSERT_EQ(objects.size(), std::size(cases));
  for (std::size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE(cases[i].box);
    EXPECT_EQ(objects[i].box, cases[i].box);
    EXPECT_EQ(objects[i].inner, cases[i].inner);
    EXPECT_EQ(objects[i].mime, cases[i].mime);
    EXPECT_FALSE(objects[i].bytes.empty());
  }
  EXPECT_EQ(objects[2].bytes, tiny_png()) << "a picture keeps its own bytes";
  EXPECT_EQ(objects[3].bytes, tiny_png());
  // The chart's picture: two pixels a point, its bars drawn.
  const testing::Pixels chart = testing::decoded(std::string(objects[4].bytes.begin(), objects[4].bytes.end()));
  EXPECT_EQ(chart.width, 150u);
  EXPECT_EQ(chart.height, 180u);
  std::size_t coloured = 0;
  for (std::size_t i = 0; i + 2 < chart.rgb.size(); i += 3)
    coloured += chart.rgb[i] != chart.rgb[i + 1] || chart.rgb[i + 1] != chart.rgb[i + 2] ? 1 : 0;
  EXPECT_GT(coloured, 500u) << "the chart's bars";
}

// A chart cut by the block's edge keeps the part the block shows, at the
// same scale; a block without objects is its table alone.
TEST(WebPage, ACutChartShowsItsTopLeftPart) {
  doc::CompositeDocument d = testing::chart_document(200);  // from x = 133 of a 256 pixel wide table
  const std::vector<PageObject> objects = page_objects(export_html(d, {}));
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].box, "left:133px;top:23px;width:123px;height:120px");
  const testing::Pixels chart = testing::decoded(std::string(objects[0].bytes.begin(), objects[0].bytes.end()));
  EXPECT_EQ(chart.width, 185u);  // 123 pixels, 92.25 points
  EXPECT_EQ(chart.height, 180u);
  std::size_t coloured = 0;
  for (std::size_t i = 0; i + 2 < chart.rgb.size(); i += 3)
    coloured += chart.rgb[i] != chart.rgb[i + 1] || chart.rgb[i + 1] != chart.rgb[i + 2] ? 1 : 0;
  EXPECT_GT(coloured, 500u) << "the part of the chart the block shows, drawn";
  d.sheet_mut("F")->charts.clear();
  const std::string plain = export_html(d, {});
  EXPECT_EQ(plain.find("<div class=\"oggetti\""), std::string::npos);
  EXPECT_NE(plain.find("<table class=\"foglio griglia\">"), std::string::npos);
}

// A picture's pixels as RGBA, each pixel's four values.
struct Rgba {
  testing::Pixels pixels;
  uint32_t width = pixels.width, height = pixels.height;
  std::array<int, 4> at(uint32_t x, uint32_t y) const {
    const uint8_t* p = pixels.at(x, y);
    return {p[0], p[1], p[2], p[3]};
  }
};

Rgba rgba_of(const std::vector<uint8_t>& bytes) { return {testing::decoded(std::string(bytes.begin(), bytes.end()), true)}; }

// A block's shapes are drawn as the grid draws them, two pixels a point,
// on a clear ground so the cells show around and under them: fill, the
// grey outline, the text in white in a shape and in black in a text box,
// a line from the top-left to the bottom-right corner; a cut shape keeps
// the part the block shows at the same scale.
TEST(WebPage, ABlocksShapesAreDrawnAsTheGridDrawsThem) {
  doc::CompositeDocument d = testing::shapes_document();
  Sheet& sheet = *d.sheet_mut("F");
  sheet.charts.clear();
  Shape line = testing::sheet_shape(ShapeType::Line, CellRef{0, 0}, 0, 0, 40, 20);
  line.id = 3;
  Shape box = testing::sheet_shape(ShapeType::TextBox, CellRef{1, 0}, 0, 0, 60, 40);
  box.id = 4;
  box.text = "Testo";
  sheet.shapes.push_back(line);
  sheet.shapes.push_back(box);
  const std::vector<PageObject> objects = page_objects(export_html(d, {}));
  ASSERT_EQ(objects.size(), 4u);
  struct Spot {
    uint32_t x, y;
    std::array<int, 4> rgba;  // -1: any
  };
  struct Case {
    const char* what;
    uint32_t width, height;  // of the picture
    std::vector<Spot> spots;
    std::array<int, 3> text;  // a colour the text shows in some pixels, {-1,...}: none looked for
  } cases[] = {
      {"rectangle", 135, 60, {{8, 8, {0x2E, 0x7D, 0x32, 255}}, {0, 30, {0x60, 0x60, 0x60, 255}}}, {255, 255, 255}},
      {"cut ellipse", 96, 45, {{75, 22, {0x15, 0x65, 0xC0, 255}}, {0, 0, {-1, -1, -1, 0}}}, {-1, -1, -1}},
      {"line", 60, 30, {{30, 15, {0x60, 0x60, 0x60, 255}}, {50, 5, {-1, -1, -1, 0}}}, {-1, -1, -1}},
      {"text box", 90, 60, {{0, 30, {0x60, 0x60, 0x60, 255}}, {80, 50, {-1, -1, -1, 0}}}, {0, 0, 0}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const Rgba picture = rgba_of(objects[i].bytes);
    ASSERT_EQ(picture.width, c.width);
    ASSERT_EQ(picture.height, c.height);
    for (const Spot& spot : c.spots) {
      const std::array<int, 4> got = picture.at(spot.x, spot.y);
      SCOPED_TRACE(::testing::Message() << spot.x << "," << spot.y << ": " << got[0] << " " << got[1] << " " << got[2]
                                      << " " << got[3]);
      for (int k = 0; k < 4; ++k)
        if (spot.rgba[k] >= 0) EXPECT_NEAR(got[k], spot.rgba[k], 24);
    }
    if (c.text[0] < 0) continue;
    std::size_t text = 0;
    for (uint32_t y = 4; y + 4 < picture.height; ++y)
      for (uint32_t x = 4; x + 4 < picture.width; ++x) {
        const std::array<int, 4> p = picture.at(x, y);
        text += p[3] == 255 && std::abs(p[0] - c.text[0]) < 40 && std::abs(p[1] - c.text[1]) < 40 &&
                std::abs(p[2] - c.text[2]) < 40;
      }
    EXPECT_GT(text, 20u) << "the text";
  }
}

// A block's slicer panel stands over its table as the grid draws it: a
// white panel in a light frame, a button a value with the one the filter
// lets through picked out; cut at the block's bottom edge, left out when
// its corner lies outside the block.
TEST(WebPage, ABlocksSlicerPanelsStandOverItsTable) {
  // Twelve rows of 20 pixels and six columns of 64.
  struct Case {
    const char* what;
    CellRef cell;
    std::string box;  // empty: no object
    std::size_t picked, unpicked;  // pixels of each button colour, at least
  } cases[] = {
      {"inside the block", CellRef{1, 2}, "left:132px;top:24px;width:150px;height:130px", 2000, 3 * 2000},
      {"cut by the block's bottom edge", CellRef{10, 2}, "left:132px;top:204px;width:150px;height:36px", 0, 200},
      {"corner right of the block", CellRef{1, 6}, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::CompositeDocument d = testing::slicer_document();
    d.sheet_mut("F")->slicers[0].anchor.cell = c.cell;
    const std::vector<PageObject> objects = page_objects(export_html(d, {}));
    if (c.box.empty()) {
      EXPECT_TRUE(objects.empty());
      continue;
    }
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].box, c.box);
    const Rgba panel = rgba_of(objects[0].bytes);
    ASSERT_EQ(panel.width, 225u);
    const auto near = [](const std::array<int, 4>& p, uint32_t rgb) {
      return p[3] == 255 && std::abs(p[0] - int(rgb >> 16)) < 6 && std::abs(p[1] - int((rgb >> 8) & 0xFF)) < 6 &&
             std::abs(p[2] - int(rgb & 0xFF)) < 6;
    };
    EXPECT_TRUE(near(panel.at(3, 10), 0xFFFFFF)) << "the panel's ground";
    EXPECT_TRUE(near(panel.at(112, 0), 0xBFBFBF)) << "its frame";
    std::size_t picked = 0, unpicked = 0;
    for (uint32_t y = 0; y < panel.height; ++y)
      for (uint32_t x = 0; x < panel.width; ++x) {
        picked += near(panel.at(x, y), 0xC6E0F5);
        unpicked += near(panel.at(x, y), 0xF2F2F2);
      }
    EXPECT_GE(picked, c.picked);
    EXPECT_GE(unpicked, c.unpicked);
    if (c.picked == 0) EXPECT_EQ(picked, 0u);
  }
}

TEST(FileNames, SanitizedNames) {
  expect_results<std::string, std::string>(sanitize_file_name, {
      {"Q1/Q2: \"rev\"", "Q1-Q2- -rev-"},
      {"a\\b*c?d<e>f|g", "a-b-c-d-e-f-g"},
      {"città", "città"},
      {std::string("a\0b\tc", 5), "a-b-c"},
      {"", "-"},
      {".", "-"},
      {"..", "--"},
      {"...", "..."},
  });
}

}  // namespace
}  // namespace tavix::exports
