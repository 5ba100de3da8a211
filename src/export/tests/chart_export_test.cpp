// A block's charts in the document's exports as the grid draws them: in the
// PDF each chart is the sheet's own chart layout in vector, its texts where
// the layout puts them (a turned axis title turned); in the Word package
// the six newer kinds are chart-extension parts with a picture of the chart
// beside them, the classic kinds chart parts.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "sheet/chart/data.h"
#include "sheet/chart/layout.h"
#include "src/export/detail/chart_drawing.h"
#include "src/export/docx.h"
#include "src/export/pdf.h"
#include "src/export/tests/export_fixture.h"
#include "word/docx/docx_reader.h"

namespace tavix::exports {
namespace {

using testing::decoded;
using testing::part;
using testing::read_pdf_file;
using testing::Pixels;
using testing::tool_output;
using testing::docx_parts;
using testing::unzip;

// A page of a paragraph and a block of 12 rows and 8 columns of sheet "F":
// regions in A1:A4, sales in B1:B4, and a chart of them of `kind` titled
// "Vendite" at C2 (5, 3 pixels into the cell), 300 by 200 pixels.
doc::CompositeDocument kind_document(ChartType kind, std::optional<std::string> y_title = std::nullopt) {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  d.blocks[0].text()->replace_range(0, 0, "Andamento");
  EXPECT_TRUE(d.add_sheets(1, "Dati", {"F"}, 12, 8));
  const char* regions[] = {"Nord", "Sud", "Est", "Ovest"};
  const char* sales[] = {"12", "30", "-7", "21"};
  for (uint32_t r = 0; r < 4; ++r) {
    EXPECT_TRUE(d.set_cell("F", r, 0, regions[r]));
    EXPECT_TRUE(d.set_cell("F", r, 1, sales[r]));
  }
  Chart chart = testing::block_chart(300, 200);
  chart.kind = kind;
  chart.y_title = std::move(y_title);
  d.sheet_mut("F")->charts.push_back(chart);
  d.recalc_all();
  return d;
}

// The chart's layout as the grid makes it, at the chart's size in points.
chart::ChartLayout grid_layout(const doc::CompositeDocument& d, bool italian) {
  const Workbook& wb = d.workbook();
  const std::size_t sheet = *wb.sheet_index("F");
  const Chart& chart = wb.sheet(sheet)->charts[0];
  const ChartPoints size = chart_points(chart);
  const DrawingTextMeasurer measurer;
  const chart::ChartData data = chart::build_chart_data(wb, sheet, chart, italian ? "Serie" : "Series", italian);
  return chart::layout_chart(chart, data, measurer, size.width, size.height);
}

std::vector<const chart::Text*> texts_of(const chart::ChartLayout& layout) {
  std::vector<const chart::Text*> out;
  for (const chart::ChartPrimitive& p : layout)
    if (const auto* t = std::get_if<chart::Text>(&p)) out.push_back(t);
  return out;
}

struct Word {
  std::string text;
  std::array<double, 4> box;  // xMin, yMin, xMax, yMax
};

// Every word of a `pdftotext -bbox` output.
std::vector<Word> words_of(const std::string& bbox) {
  std::vector<Word> out;
  for (std::size_t at = bbox.find("<word "); at != std::string::npos; at = bbox.find("<word ", at + 1)) {
    const std::size_t open = bbox.find('>', at), close = bbox.find("</word>", at);
    if (open == std::string::npos || close == std::string::npos) break;
    Word w;
    w.text = bbox.substr(open + 1, close - open - 1);
    const char* names[] = {"xMin=\"", "yMin=\"", "xMax=\"", "yMax=\""};
    for (int i = 0; i < 4; ++i) {
      const std::size_t v = bbox.find(names[i], at);
      w.box[i] = std::stod(bbox.substr(v + std::string_view(names[i]).size()));
    }
    out.push_back(std::move(w));
  }
  return out;
}

// The words of the document's PDF, or none when pdftotext is missing; with
// `page`, the first page rendered at 72 dots per inch (one pixel a point)
// as PNG bytes.
std::optional<std::vector<Word>> pdf_words(const doc::CompositeDocument& d, bool italian,
                                           std::string* page = nullptr) {
  const auto pdf = write_document_pdf(d, PageSetup{}, italian, {});
  EXPECT_TRUE(pdf) << pdf.error().english;
  if (!pdf) return std::nullopt;
  // The chart is a figure named by its kind; the frame's mark is gone.
  EXPECT_EQ(pdf->find(kChartFrameMark), std::string::npos);
  EXPECT_NE(pdf->find("/S /Figure /P "), std::string::npos);
  EXPECT_NE(pdf->find("/Alt (chart)"), std::string::npos);
  const std::optional<std::string> bbox =
      read_pdf_file(*pdf, "tavix-chart-export", [&](const std::filesystem::path& file) {
        if (page) *page = tool_output("pdftoppm -r 72 -png -f 1 -l 1 '" + file.string() + "'").value_or("");
        return tool_output("pdftotext -bbox '" + file.string() + "' -");
      });
  if (!bbox) return std::nullopt;
  return words_of(*bbox);
}

const Word* find_word(const std::vector<Word>& words, std::string_view text) {
  for (const Word& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

// The words right of column B (where the chart stands; the cells' own
// texts are in columns A and B).
std::vector<Word> chart_words(const std::vector<Word>& words) {
  // The cells come first in the page's text.
  double right_of_cells = 0;
  for (const char* cell : {"Andamento", "Ovest", "21"})
    if (const Word* w = find_word(words, cell)) right_of_cells = std::max(right_of_cells, w->box[2]);
  std::vector<Word> out;
  for (const Word& w : words)
    if (w.box[0] > right_of_cells) out.push_back(w);
  return out;
}

std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// A PNG's width and height from its header.
std::optional<std::pair<uint32_t, uint32_t>> png_size(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return std::nullopt;
  const auto be = [&](std::size_t at) {
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
  };
  return std::pair{be(16), be(20)};
}

// The share of a PNG's pixels that are not near white.
double coloured_share(const std::string& bytes) {
  const Pixels p = decoded(bytes);
  std::size_t coloured = 0;
  for (std::size_t i = 0; i + 2 < p.rgb.size(); i += 3)
    if (p.rgb[i] < 200 || p.rgb[i + 1] < 200 || p.rgb[i + 2] < 200) ++coloured;
  return p.rgb.empty() ? 0 : double(coloured) / double(p.rgb.size() / 3);
}

// The six newer kinds reach the Word package as Word writes them: a
// chart-extension part holding the values themselves in an alternate
// content whose fallback is a picture of the frame's size, which a reader
// without chart extensions (ours) shows.
TEST(ChartPackage, NewerKindsAreChartExtensionsWithAPictureFallback) {
  struct Case {
    ChartType kind;
    const char* layout_id;
  } cases[] = {
      {ChartType::Treemap, "treemap"},
      {ChartType::Waterfall, "waterfall"},
      {ChartType::BoxWhisker, "boxWhisker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout_id);
    const doc::CompositeDocument d = kind_document(c.kind);
    auto bytes = write_docx_document(d, {}, true);
    ASSERT_TRUE(bytes) << bytes.error().english;
    const auto [entries, document, rels, types] = docx_parts(*bytes);
    const std::string chartex = part(entries, "word/charts/chartEx1.xml");
    const std::string picture = part(entries, "word/media/image1.png");
    EXPECT_TRUE(part(entries, "word/charts/chart1.xml").empty()) << "no clustered columns";

    EXPECT_NE(document.find(R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"),
              std::string::npos);
    const std::size_t alternate = document.find("<w:r><mc:AlternateContent><mc:Choice ");
    const std::size_t data = document.find(R"(<a:graphicData uri="http://schemas.microsoft.com/office/drawing/2014/chartex"><cx:chart xmlns:cx="http://schemas.microsoft.com/office/drawing/2014/chartex" r:id="rIdChart1"/>)");
    const std::size_t fallback = document.find("</mc:Choice><mc:Fallback><w:drawing><wp:anchor ");
    const std::size_t embed = document.find(R"(<a:blip r:embed="rIdImg1"/>)");
    ASSERT_NE(alternate, std::string::npos) << document;
    EXPECT_NE(document.find(R"(Requires="cx1">)", alternate), std::string::npos);
    EXPECT_LT(alternate, data);
    EXPECT_LT(data, fallback);
    EXPECT_LT(fallback, embed);
    EXPECT_NE(document.find("</mc:Fallback></mc:AlternateContent></w:r>", embed), std::string::npos);
    EXPECT_EQ(document.find("descr="), std::string::npos) << "the saved file carries no marks";

    EXPECT_NE(rels.find(R"(Id="rIdChart1" Type="http://schemas.microsoft.com/office/2014/relationships/chartEx" Target="charts/chartEx1.xml")"),
              std::string::npos)
        << rels;
    EXPECT_NE(types.find(R"(<Override PartName="/word/charts/chartEx1.xml" ContentType="application/vnd.ms-office.chartex+xml"/>)"),
              std::string::npos)
        << types;
    EXPECT_NE(chartex.find("<cx:chartSpace "), std::string::npos);
    EXPECT_NE(chartex.find(std::string("layoutId=\"") + c.layout_id + "\""), std::string::npos);
    EXPECT_NE(chartex.find(R"(<cx:pt idx="1">30</cx:pt>)"), std::string::npos) << chartex;
    EXPECT_NE(chartex.find("Vendite"), std::string::npos);
    EXPECT_EQ(chartex.find("_xlchart"), std::string::npos) << "no workbook names in a Word package";

    // The picture has the frame's size at 2 pixels a point.
    const std::size_t extent = document.find(R"(<wp:extent cx=")");
    ASSERT_NE(extent, std::string::npos);
    const double cx = std::stod(document.substr(extent + 15)) / 12700;
    const double cy = std::stod(document.substr(document.find("cy=\"", extent) + 4)) / 12700;
    const auto size = png_size(picture);
    ASSERT_TRUE(size);
    EXPECT_NEAR(double(size->first), 2 * cx, 1.01);
    EXPECT_NEAR(double(size->second), 2 * cy, 1.01);
    EXPECT_GT(coloured_share(picture), 0.05) << "the chart is drawn on it";

    // Read back, the frame shows the picture.
    const std::string_view package(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto read = open_docx(package);
    ASSERT_TRUE(read);
    std::size_t pictures = 0;
    read->for_each_object_mut(
        [&](const word::InlineObject& o) -> std::optional<std::uint64_t> {
          const auto* g = o.as<word::InlineObject::Graphic>();
          if (g && g->graphic && g->graphic->items.size() == 1 &&
              std::holds_alternative<word::GraphicItem::Image>(g->graphic->items[0].v))
            ++pictures;
          return std::nullopt;
        },
        [](word::InlineObject&, std::uint64_t) {});
    EXPECT_EQ(pictures, 1u);
  }
}

// A newer chart the block's right edge cuts keeps, on its fallback picture,
// the part of the chart the block shows, drawn.
TEST(ChartPackage, ACutNewerChartsFallbackPictureShowsItsPart) {
  doc::CompositeDocument d = kind_document(ChartType::Treemap);
  d.sheet_mut("F")->charts[0].anchor.width = 600;  // from x = 133 of a 512 pixel wide block
  auto bytes = write_docx_document(d, {}, true);
  ASSERT_TRUE(bytes) << bytes.error().english;
  const std::string picture = part(unzip(*bytes), "word/media/image1.png");
  const auto size = png_size(picture);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->first, 569u);  // 379 pixels, 284.25 points
  EXPECT_GT(coloured_share(picture), 0.05) << "the chart is drawn on it";
}

// A very large chart's picture keeps the frame's proportions at a lower
// resolution, within 4,000,000 pixels.
TEST(ChartPackage, ALargeChartsPictureStaysWithinItsPixelBudget) {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  EXPECT_TRUE(d.add_sheets(1, "Dati", {"F"}, 200, 100));
  EXPECT_TRUE(d.set_cell("F", 0, 0, "Nord"));
  EXPECT_TRUE(d.set_cell("F", 0, 1, "12"));
  Chart chart = testing::block_chart(6000, 3900);
  chart.kind = ChartType::Treemap;
  chart.series[0].categories = "F!$A$1";
  chart.series[0].values = "F!$B$1";
  d.sheet_mut("F")->charts.push_back(chart);
  d.recalc_all();
  auto bytes = write_docx_document(d, {}, true);
  ASSERT_TRUE(bytes) << bytes.error().english;
  const auto size = png_size(part(unzip(*bytes), "word/media/image1.png"));
  ASSERT_TRUE(size);
  EXPECT_LE(uint64_t{size->first} * size->second, 4'000'000u);
  EXPECT_GT(uint64_t{size->first} * size->second, 3'900'000u);
  EXPECT_NEAR(double(size->first) / size->second, 6000.0 / 3900.0, 0.01);
}

// In the PDF every text of the chart is the layout's, where the layout puts
// it relative to the title; a treemap and a waterfall show their own
// drawing (leaf labels, no value axis of clustered columns), a column chart
// its value axis as the grid writes it.
TEST(ChartPdf, ChartsAreDrawnFromTheSheetsOwnLayout) {
  if (!tool_output("command -v pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  struct Case {
    ChartType kind;
    const char* what;
    std::vector<std::string> shown;  // besides the title
    std::vector<std::string> absent;
  } cases[] = {
      {ChartType::Treemap, "treemap", {"Sud", "Ovest", "Nord"}, {"0"}},
      {ChartType::Waterfall, "waterfall", {"Nord", "Est"}, {}},
      {ChartType::BoxWhisker, "box and whisker", {}, {}},
      {ChartType::ColumnClustered, "columns", {"0", "Ovest"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const doc::CompositeDocument d = kind_document(c.kind);
    const std::optional<std::vector<Word>> words = pdf_words(d, true);
    ASSERT_TRUE(words);
    const std::vector<Word> drawn = chart_words(*words);
    const Word* title = find_word(drawn, "Vendite");
    ASSERT_NE(title, nullptr);
    const chart::ChartLayout layout = grid_layout(d, true);
    const std::vector<const chart::Text*> texts = texts_of(layout);
    const chart::Text* title_text = nullptr;
    for (const chart::Text* t : texts)
      if (t->text == "Vendite") title_text = t;
    ASSERT_NE(title_text, nullptr);
    const DrawingTextMeasurer measurer;
    const auto left_of = [&](const chart::Text& t) {
      const float w = measurer.measure_text(t.text, t.bold, t.size);
      return t.x - (t.h_align == chart::TextAlign::Start ? 0 : t.h_align == chart::TextAlign::Centre ? w / 2 : w);
    };
    // The chart's left edge on the page, from its title.
    const double origin = title->box[0] - left_of(*title_text);
    std::size_t level = 0;
    for (const chart::Text* t : texts) {
      if (t->rotation != 0) continue;
      SCOPED_TRACE(t->text);
      const std::vector<std::string> parts = split_words(t->text);
      ASSERT_FALSE(parts.empty());
      double best = 1e9;
      for (const Word& w : drawn)
        if (w.text == parts.front()) best = std::min(best, std::abs(w.box[0] - (origin + left_of(*t))));
      EXPECT_LT(best, 1.0) << "drawn where the layout puts it";
      ++level;
    }
    EXPECT_GE(level, 2u);
    for (const std::string& s : c.shown) EXPECT_NE(find_word(drawn, s), nullptr) << s;
    for (const std::string& s : c.absent) EXPECT_EQ(find_word(drawn, s), nullptr) << s;
  }
}

// A block's chart over decimals writes its axis as the cells show their
// numbers in the interface language.
TEST(ChartPdf, AxisNumbersInTheInterfaceLanguage) {
  if (!tool_output("command -v pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  doc::CompositeDocument d = kind_document(ChartType::ColumnClustered);
  const char* sales[] = {"0.5", "1.25", "2", "1.5"};
  for (uint32_t r = 0; r < 4; ++r) EXPECT_TRUE(d.set_cell("F", r, 1, sales[r]));
  d.recalc_all();
  struct Case {
    bool italian;
    std::vector<std::string> shown, absent;
  };
  const Case cases[] = {
      {true, {"1,0", "2,5", "1,25"}, {"1.0", "2.5", "1.25"}},
      {false, {"1.0", "2.5", "1.25"}, {"1,0", "2,5", "1,25"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.italian ? "italian" : "english");
    const std::optional<std::vector<Word>> words = pdf_words(d, c.italian);
    ASSERT_TRUE(words);
    // The cell shows 1.25 too; the axis ticks only the chart.
    for (const std::string& s : c.shown) EXPECT_NE(find_word(*words, s), nullptr) << s;
    for (const std::string& s : c.absent) EXPECT_EQ(find_word(*words, s), nullptr) << s;
  }
}

// A value-axis title the layout turns reads bottom to top in the PDF: its
// box is taller than wide, left of the value axis.
TEST(ChartPdf, ATurnedAxisTitleIsDrawnTurned) {
  if (!tool_output("command -v pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  const doc::CompositeDocument d = kind_document(ChartType::ColumnClustered, "Importi");
  bool turned = false;
  const chart::ChartLayout layout = grid_layout(d, true);
  for (const chart::Text* t : texts_of(layout))
    if (t->text == "Importi") turned = std::abs(t->rotation + std::numbers::pi_v<float> / 2) < 0.01f;
  ASSERT_TRUE(turned) << "the layout turns the title";
  const std::optional<std::vector<Word>> words = pdf_words(d, true);
  ASSERT_TRUE(words);
  const std::vector<Word> drawn = chart_words(*words);
  const Word* title = find_word(drawn, "Importi");
  ASSERT_NE(title, nullptr);
  const double w = title->box[2] - title->box[0], h = title->box[3] - title->box[1];
  EXPECT_GT(h, 2 * w);
  const Word* chart_title = find_word(drawn, "Vendite");
  ASSERT_NE(chart_title, nullptr);
  EXPECT_GT(title->box[1], chart_title->box[3]) << "below the chart's title";
}

// The chart stands on white paper over its table: none of the table's
// bluish gridlines (#D0D7DE) shows through the chart's inside, although the
// table's borders come after the chart's frame in the page's text.
TEST(ChartPdf, ABlocksChartCoversItsTablesGridlines) {
  for (const char* tool : {"pdftotext", "pdftoppm"})
    if (!tool_output(std::string("command -v ") + tool)) GTEST_SKIP() << tool << " is not installed";
  const doc::CompositeDocument d = kind_document(ChartType::ColumnClustered);
  std::string png;
  const std::optional<std::vector<Word>> words = pdf_words(d, true, &png);
  ASSERT_TRUE(words);
  const Pixels page = decoded(png);
  ASSERT_GT(page.width, 0u);
  const std::vector<Word> drawn = chart_words(*words);
  const Word* title = find_word(drawn, "Vendite");
  ASSERT_NE(title, nullptr);
  // 300 x 200 pixels are 225 x 150 points; the title is centred at the top.
  const double centre = (title->box[0] + title->box[2]) / 2;
  const auto left = uint32_t(centre - 225.0 / 2 + 4), right = uint32_t(centre + 225.0 / 2 - 4);
  const auto top = uint32_t(title->box[3] + 2), bottom = uint32_t(title->box[3] + 110);
  ASSERT_LT(right, page.width);
  ASSERT_LT(bottom, page.height);
  std::size_t bluish = 0, white = 0;
  for (uint32_t y = top; y < bottom; ++y)
    for (uint32_t x = left; x < right; ++x) {
      const uint8_t* p = page.at(x, y);
      if (p[0] > 150 && p[2] >= p[0] + 8 && p[0] < 250) ++bluish;
      if (p[0] == 255 && p[1] == 255 && p[2] == 255) ++white;
    }
  EXPECT_EQ(bluish, 0u);
  EXPECT_GT(white, std::size_t(right - left) * (bottom - top) / 2) << "the chart's ground is white";
  // Beside the chart the gridlines show.
  std::size_t beside = 0;
  for (uint32_t y = top; y < bottom; ++y)
    for (uint32_t x = right + 12; x < std::min(page.width, right + 60); ++x) {
      const uint8_t* p = page.at(x, y);
      if (p[0] > 150 && p[2] >= p[0] + 8 && p[0] < 250) ++beside;
    }
  EXPECT_GT(beside, 0u);
}

}  // namespace
}  // namespace tavix::exports
