// Workbooks with pictures, charts, shapes and ink strokes written as XLSX:
// the parts, relationships and content types of their drawings, and what
// the reader makes of them again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sheet/formula/language.h"
#include "sheet/model/ink.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/xlsx_reader.h"
#include "sheet/xlsx/xlsx_writer.h"
#include "common/package/tests/package_entries.h"
#include "sheet/xlsx/tests/formula_language_fixture.h"

namespace tavix {
namespace {

// The first 8 bytes are the PNG signature and the other 40 are filler, so this is no decodable
// picture. The tests rely on the bytes passing through writer and reader unchanged.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\x07');
const std::string kJpeg = "\xFF\xD8\xFF\xE0 jpeg bytes";

PictureBytes bytes(const std::string& s) { return PictureBytes(std::vector<uint8_t>(s.begin(), s.end())); }

// The parameters run in another order than the fields of Anchor: size and mode come first here and
// the offsets last, because few tests set offsets.
Anchor at(uint32_t row, uint32_t col, float w, float h, AnchorMode mode = AnchorMode::MoveAndSize, float dx = 0,
          float dy = 0) {
  return Anchor{{row, col}, dx, dy, w, h, mode};
}

// Tests fill `workbook` through add_sheet, then call write to inspect the parts or write_and_read
// to get the workbook back. Both leave the packed bytes in `package`, and each call replaces those
// of the one before.
class DrawingParts_ : public test::DefaultFormulaLanguage_<> {
 protected:
  void SetUp() override {
    // This override hides the base's SetUp, so the base has to be called by hand or its formula
    // language setup would not run.
    DefaultFormulaLanguage_::SetUp();
    // Starting from no sheets makes the first add_sheet become xl/worksheets/sheet1.xml and index
    // 0 after reading, which the tests count on.
    workbook.sheets.clear();
  }

  Sheet& add_sheet(std::string name) {
    workbook.sheets.push_back(Shared<Sheet>::make(std::move(name)));
    return *workbook.sheet_mut(workbook.sheets.size() - 1);
  }

  // Besides returning the entries, this checks for every test that the XML parts are well formed.
  // Its expectations are not fatal, so a fault is reported and the test goes on.
  test::Entries write() {
    auto written = write_xlsx(workbook, XlsxFlavour::PlainWorkbook);
    EXPECT_TRUE(written.has_value()) << (written ? "" : spreadsheet_file_error_message(written.error()));
    package = written ? *written : std::string();
    test::Entries entries = test::zip_entries_in_order(package);
    // Only parts with text are checked as XML. An empty part is let through, since a chart part
    // may still be written empty.
    for (const auto& [name, text] : entries)
      if ((name.ends_with(".xml") || name.ends_with(".rels")) && !text.empty()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(test::xml_fault(text), "");
      }
    return entries;
  }

  // Reads from `package`, which write has just filled; the returned entries aren't needed here. A
  // failed read gives an XlsxRead without sheets, so callers check the sheet count or use at()
  // before they look inside.
  XlsxRead write_and_read() {
    write();
    auto read = read_xlsx_workbook(package);
    EXPECT_TRUE(read.has_value()) << (read ? "" : spreadsheet_file_error_message(read.error()));
    return read ? std::move(*read) : XlsxRead{};
  }

  Workbook workbook;
  std::string package;
};

// A null text counts as not holding the piece, so the result of test::entry can be passed straight
// in and a missing part fails the expectation instead of crashing.
bool holds(const std::string* text, std::string_view piece) {
  return text && text->find(piece) != std::string::npos;
}

// Gives the complete text of a relationships part, declaration and line break included, because
// the tests compare such parts for equality and not just for a piece.
std::string rels(const std::string& inner) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + inner + "</Relationships>";
}

TEST_F(DrawingParts_, PictureAndChartGetTheirPartsAndRelationships) {
  Sheet& s = add_sheet("S");
  Image image;
  image.data = bytes(kPng);
  image.mime = "image/png";
  image.anchor = at(1, 1, 50, 40);
  s.images.push_back(image);
  Chart chart;
  chart.anchor = at(5, 1, 300, 200);
  s.charts.push_back(chart);
  // The cell comment brings a legacyDrawing into the sheet. That lets the check below pin the
  // order of the two elements: drawing directly before legacyDrawing.
  s.comments[CellRef{0, 0}] = Comment{"Ann", "note", {}, false, false, false, {}};
  const test::Entries entries = write();

  EXPECT_EQ(*test::entry(entries, "xl/media/image1.png"), kPng);
  EXPECT_NE(test::entry(entries, "xl/charts/chart1.xml"), nullptr);
  // Pictures are numbered before charts within one drawing, so the picture is rId1 and the chart
  // rId2. The drawing XML must use the same ids, which the last two expectations check.
  EXPECT_EQ(*test::entry(entries, "xl/drawings/_rels/drawing1.xml.rels"),
            rels("<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                 "relationships/image\" Target=\"../media/image1.png\"/><Relationship Id=\"rId2\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart\" "
                 "Target=\"../charts/chart1.xml\"/>"));
  const std::string* sheet_xml = test::entry(entries, "xl/worksheets/sheet1.xml");
  ASSERT_TRUE(holds(sheet_xml, "<drawing r:id=\"rId1\"/><legacyDrawing r:id=\""));
  EXPECT_TRUE(holds(test::entry(entries, "xl/worksheets/_rels/sheet1.xml.rels"),
                    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/drawing\" Target=\"../drawings/drawing1.xml\"/>"));
  const std::string* types = test::entry(entries, "[Content_Types].xml");
  // Pictures get their content type by file extension, while the drawing and the chart are each
  // listed by part name.
  EXPECT_TRUE(holds(types, "<Default Extension=\"png\" ContentType=\"image/png\"/>"));
  EXPECT_TRUE(holds(types, "<Override PartName=\"/xl/drawings/drawing1.xml\" "
                           "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>"));
  EXPECT_TRUE(holds(types, "<Override PartName=\"/xl/charts/chart1.xml\" "
                           "ContentType=\"application/vnd.openxmlformats-officedocument.drawingml.chart+xml\"/>"));
  const std::string* drawing = test::entry(entries, "xl/drawings/drawing1.xml");
  EXPECT_TRUE(holds(drawing, "<a:blip r:embed=\"rId1\"/>"));
  EXPECT_TRUE(holds(drawing, "<c:chart r:id=\"rId2\"/>"));
}

// A shape lives wholly inside the drawing part, so a drawing of shapes needs no relationships. A
// picture without bytes is left out, yet its sheet still gets a drawing part and a reference to
// it.
TEST_F(DrawingParts_, ShapesOnlyOrPicturesWithoutBytes) {
  add_sheet("Shapes").shapes.emplace_back();
  Image empty;
  empty.mime = "image/png";
  add_sheet("Empty").images.push_back(empty);
  const test::Entries entries = write();
  EXPECT_NE(test::entry(entries, "xl/drawings/drawing1.xml"), nullptr);
  EXPECT_EQ(test::entry(entries, "xl/drawings/_rels/drawing1.xml.rels"), nullptr);
  // The root's start tag is followed at once by its end tag, which shows that no anchor was
  // written for the picture.
  EXPECT_TRUE(holds(test::entry(entries, "xl/drawings/drawing2.xml"), "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"></xdr:wsDr>"));
  EXPECT_EQ(test::entry(entries, "xl/drawings/_rels/drawing2.xml.rels"), nullptr);
  EXPECT_TRUE(holds(test::entry(entries, "xl/worksheets/sheet2.xml"), "<drawing r:id=\"rId1\"/>"));
  for (const auto& [name, text] : entries) EXPECT_FALSE(name.starts_with("xl/media/")) << name;
}

TEST_F(DrawingParts_, ChartExtensionKindsGetStyleAndColourParts) {
  Sheet& s = add_sheet("S");
  Chart histogram;
  histogram.kind = ChartType::Histogram;
  Chart line;
  line.kind = ChartType::Line;
  // Both kinds of chart draw on one counter: the histogram takes number 1 as chartEx1.xml and the
  // line chart number 2 as chart2.xml. The style and colour parts belong to the histogram alone.
  s.charts = {histogram, line};
  const test::Entries entries = write();
  for (const char* name : {"xl/charts/chartEx1.xml", "xl/charts/style1.xml", "xl/charts/colors1.xml", "xl/charts/chart2.xml"})
    EXPECT_NE(test::entry(entries, name), nullptr) << name;
  EXPECT_EQ(*test::entry(entries, "xl/charts/_rels/chartEx1.xml.rels"),
            rels("<Relationship Id=\"rId1\" Type=\"http://schemas.microsoft.com/office/2011/relationships/chartStyle\" "
                 "Target=\"style1.xml\"/><Relationship Id=\"rId2\" "
                 "Type=\"http://schemas.microsoft.com/office/2011/relationships/chartColorStyle\" Target=\"colors1.xml\"/>"));
  EXPECT_TRUE(holds(test::entry(entries, "xl/drawings/_rels/drawing1.xml.rels"),
                    "<Relationship Id=\"rId1\" Type=\"http://schemas.microsoft.com/office/2014/relationships/chartEx\" "
                    "Target=\"../charts/chartEx1.xml\"/><Relationship Id=\"rId2\" "
                    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart\" "
                    "Target=\"../charts/chart2.xml\"/>"));
  const std::string* types = test::entry(entries, "[Content_Types].xml");
  EXPECT_TRUE(holds(types, "<Override PartName=\"/xl/charts/chartEx1.xml\" ContentType=\"application/vnd.ms-office.chartex+xml\"/>"));
  EXPECT_TRUE(holds(types, "<Override PartName=\"/xl/charts/style1.xml\" ContentType=\"application/vnd.ms-office.chartstyle+xml\"/>"));
  EXPECT_TRUE(holds(types, "<Override PartName=\"/xl/charts/colors1.xml\" ContentType=\"application/vnd.ms-office.chartcolorstyle+xml\"/>"));
}

// Media and drawing numbers continue from sheet to sheet. A and B take image1, image2 and
// drawing1, drawing2; Plain takes none; C takes image3, image4 and drawing3. Equal bytes are not
// merged, so each picture has a part of its own.
TEST_F(DrawingParts_, NumbersRunOnAcrossSheets) {
  for (const char* name : {"A", "B"}) {
    Image image;
    image.data = bytes(kJpeg);
    image.mime = "image/jpeg";
    add_sheet(name).images.push_back(image);
  }
  add_sheet("Plain");
  Image png;
  png.data = bytes(kPng);
  // With a type that the writer doesn't know, PNG bytes still end up in a .png part.
  png.mime = "application/x-unknown";
  add_sheet("C").images = {png, png};
  const test::Entries entries = write();
  for (const char* name : {"xl/media/image1.jpeg", "xl/media/image2.jpeg", "xl/media/image3.png", "xl/media/image4.png",
                           "xl/drawings/drawing1.xml", "xl/drawings/drawing2.xml", "xl/drawings/drawing3.xml"})
    EXPECT_NE(test::entry(entries, name), nullptr) << name;
  EXPECT_EQ(test::entry(entries, "xl/drawings/drawing4.xml"), nullptr);
  const std::string* types = test::entry(entries, "[Content_Types].xml");
  ASSERT_TRUE(types);
  // Two JPEG pictures must give just one default entry for the extension, so the occurrences are
  // counted. Each search resumes one past the last hit, or it would find the same one again.
  std::size_t jpeg = 0;
  for (auto at = types->find("Extension=\"jpeg\""); at != std::string::npos; at = types->find("Extension=\"jpeg\"", at + 1)) ++jpeg;
  EXPECT_EQ(jpeg, 1u);
  EXPECT_TRUE(holds(test::entry(entries, "xl/worksheets/sheet3.xml"), "<drawing") == false);
}

TEST_F(DrawingParts_, PicturesShapesAndInkReadBackEqual) {
  Sheet& s = add_sheet("Objects");
  LineInfo wide;
  wide.size = 100;
  // Column 2 gets a size of its own. The second picture starts there and is 120 wide against the
  // column's 100, so its frame reaches past a column of unusual size.
  s.cols[2] = wide;
  Image a, b;
  a.data = bytes(kPng);
  a.mime = "image/png";
  // Quote, ampersand and angle brackets need escaping in an attribute. The tab needs it too, since
  // XML turns a raw tab in an attribute value into a space.
  a.alt = "logo \"A\" & <b>\tend";
  a.anchor = at(1, 1, 50, 40, AnchorMode::MoveOnly, 3, 4);
  b.data = bytes(kJpeg);
  b.mime = "image/jpeg";
  b.anchor = at(10, 2, 120, 30, AnchorMode::Absolute);
  s.images = {a, b};

  const ShapeType kinds[] = {ShapeType::Rectangle, ShapeType::RoundedRectangle, ShapeType::Ellipse, ShapeType::Triangle,
                             ShapeType::Line,      ShapeType::Arrow,            ShapeType::TextBox};
  uint32_t row = 20;
  for (const ShapeType kind : kinds) {
    Shape shape;
    shape.kind = kind;
    shape.anchor = at(row++, 0, 80, 20);
    shape.fill = Color::from_rgb(0x102030);
    shape.line = Color::from_rgb(0xA0B0C0);
    // The empty middle line must come back as an empty paragraph and not be dropped.
    shape.text = "first & <line>\n\nthird";
    shape.format.font_size = 11;
    shape.format.bold = true;
    shape.format.italic = true;
    shape.format.font = "Liberation Sans";
    shape.format.text_color = Color::from_rgb(0xFF0000);
    shape.format.text_outline = TextOutline{Color::from_rgb(0x00FF00), 1.5f};
    shape.format.align = ShapeTextAlign::Center;
    shape.format.anchor = ShapeTextAnchor::Bottom;
    s.shapes.push_back(shape);
  }
  // Everything but the frame and the missing outline stays at its default, so this shape shows
  // that unset formatting is read back as unset.
  Shape plain;
  plain.format.no_line = true;
  plain.anchor = at(40, 3, 10, 10);
  s.shapes.push_back(plain);
  // Ink reuses the fields of a shape: the fill carries the pen width as encoded by ink_width_fill,
  // and the text lists the points as x,y pairs parted by semicolons.
  for (const double width : {2.0, 12.0}) {
    Shape ink;
    ink.kind = ShapeType::Ink;
    ink.anchor = at(50, 1, 20, 9, AnchorMode::Absolute, 2, 3);
    ink.fill = ink_width_fill(width);
    ink.line = Color::from_rgb(0x1F5FC9);
    ink.text = "0.0,0.0;12.5,3.0;20.0,8.5";
    s.shapes.push_back(ink);
  }

  const XlsxRead read = write_and_read();
  ASSERT_EQ(read.workbook.sheets.size(), 1u);
  const Sheet& back = *read.workbook.sheets[0];
  ASSERT_EQ(back.images.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    Image expected = s.images[i];
    // The reader hands out ids of its own. Taking over the id that was read leaves the other
    // fields to be compared.
    expected.id = back.images[i].id;
    EXPECT_EQ(back.images[i], expected) << i;
  }
  ASSERT_EQ(back.shapes.size(), s.shapes.size());
  std::vector<uint32_t> ids;
  for (const Image& image : back.images) ids.push_back(image.id);
  for (std::size_t i = 0; i < s.shapes.size(); ++i) {
    SCOPED_TRACE(i);
    Shape expected = s.shapes[i];
    expected.id = back.shapes[i].id;
    EXPECT_EQ(back.shapes[i], expected);
    ids.push_back(back.shapes[i].id);
  }
  // Pictures are read before shapes on this sheet and share one run of ids: 2 pictures and 10
  // shapes give 1 to 12.
  std::vector<uint32_t> counting(ids.size());
  for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<uint32_t>(i + 1);
  EXPECT_EQ(ids, counting) << "ids in reading order";
}

TEST_F(DrawingParts_, ChartsKeepTheirFrame) {
  Sheet& s = add_sheet("S");
  Chart column;
  column.anchor = at(2, 3, 320, 240, AnchorMode::MoveOnly, 5, 6);
  Chart funnel;
  funnel.kind = ChartType::Funnel;
  funnel.anchor = at(20, 3, 320, 240);
  s.charts = {column, funnel};
  const XlsxRead read = write_and_read();
  const Sheet& back = *read.workbook.sheets.at(0);
  // Until the chart parts carry their content, a chart part is empty or
  // reads as one without a plot; then the frame must give the chart its
  // place back.
  const std::string parts[] = {"xl/charts/chart1.xml", "xl/charts/chartEx2.xml"};
  // Skipped charts leave no gap in what was read, so `found` counts apart from `i`. If the column
  // chart is skipped, the funnel at index 1 is compared with the chart read at index 0.
  std::size_t found = 0;
  for (std::size_t i = 0; i < 2; ++i) {
    const bool skipped = std::any_of(read.notices.begin(), read.notices.end(), [&](const std::string& n) {
      return n == "chart " + parts[i] + " has no supported plot and was skipped" ||
             n.starts_with("skipped " + parts[i] + ": ");
    });
    if (skipped) continue;
    ASSERT_LT(found, back.charts.size()) << parts[i];
    EXPECT_EQ(back.charts[found].anchor, s.charts[i].anchor);
    EXPECT_EQ(back.charts[found].kind, s.charts[i].kind);
    ++found;
  }
  // Each chart that was read must be matched by one without a skip notice, so nothing may be left
  // over.
  EXPECT_EQ(found, back.charts.size());
}

TEST_F(DrawingParts_, ObjectsAndAnUnresolvedPivotTableSaveTogether) {
  Sheet& s = add_sheet("Busy");
  s.images.emplace_back();
  s.charts.emplace_back();
  s.shapes.emplace_back();
  s.pivots.emplace_back();  // no source: left out of the package, with a notice
  Notices notices;
  const auto written = write_xlsx(workbook, XlsxFlavour::PlainWorkbook, &notices);
  ASSERT_TRUE(written.has_value()) << spreadsheet_file_error_message(written.error());
  // The single notice is the pivot table's; the default picture, chart and shape are to add none.
  EXPECT_EQ(notices.size(), 1u);
}

}  // namespace
}  // namespace tavix
