// The drawing sample that other spreadsheet programs open and save again,
// and the check of what they saved. Both run only when asked:
//   TAVIX_XLSX_INTEROP_OUT=dir  writes dir/drawings.xlsx;
//   TAVIX_XLSX_INTEROP_IN=file  reads a copy of that sample saved by another
//                               program and compares its objects' places.
// The default test pass skips both. LibreOffice (soffice --convert-to xlsx)
// and Gnumeric (ssconvert) keep the picture, the text box and the ellipse;
// Gnumeric drops the ink stroke, whose custom geometry it does not read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "common/files/tests/file_bytes.h"
#include "sheet/formula/language.h"
#include "sheet/model/ink.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/tests/interop_sample.h"
#include "sheet/xlsx/xlsx_reader.h"

namespace tavix {
namespace {

// A 1 × 1 PNG.
const unsigned char kPixel[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                                0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                                0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78,
                                0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
                                0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

Anchor at(uint32_t row, uint32_t col, float dx, float dy, float w, float h, AnchorMode mode) {
  return Anchor{{row, col}, dx, dy, w, h, mode};
}

Workbook sample() {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  s.name = "Drawings";
  LineInfo wide;
  wide.size = 120;
  s.cols[2] = wide;
  Image picture;
  picture.data = PictureBytes(std::vector<uint8_t>(std::begin(kPixel), std::end(kPixel)));
  picture.mime = "image/png";
  picture.alt = "one pixel";
  picture.anchor = at(1, 1, 8, 4, 64, 48, AnchorMode::MoveOnly);
  s.images.push_back(picture);
  Shape box;
  box.kind = ShapeType::TextBox;
  box.anchor = at(4, 3, 0, 0, 160, 60, AnchorMode::MoveAndSize);
  box.fill = Color::from_rgb(0xFFF2CC);
  box.line = Color::from_rgb(0x7F6000);
  box.text = "Note & more\nsecond line";
  box.format.bold = true;
  box.format.font_size = 12;
  s.shapes.push_back(box);
  Shape ellipse;
  ellipse.kind = ShapeType::Ellipse;
  ellipse.anchor = at(10, 1, 10, 0, 100, 80, AnchorMode::Absolute);
  ellipse.fill = Color::from_rgb(0x5B9BD5);
  s.shapes.push_back(ellipse);
  Shape ink;
  ink.kind = ShapeType::Ink;
  ink.anchor = at(16, 2, 5, 5, 90, 40, AnchorMode::Absolute);
  ink.fill = ink_width_fill(3);
  ink.line = Color::from_rgb(0xC00000);
  ink.text = "0.0,0.0;30.0,40.0;60.0,0.0;90.0,40.0";
  s.shapes.push_back(ink);
  return wb;
}

TEST(DrawingInterop, SampleFile) {
  const char* folder = std::getenv("TAVIX_XLSX_INTEROP_OUT");
  if (!folder) GTEST_SKIP() << "TAVIX_XLSX_INTEROP_OUT not set";
  install_default_formula_language();
  test::save_interop_sample(sample(), std::string(folder) + "/drawings.xlsx");
}

TEST(DrawingInterop, SavedElsewhereKeepsThePlaces) {
  const char* file = std::getenv("TAVIX_XLSX_INTEROP_IN");
  if (!file) GTEST_SKIP() << "TAVIX_XLSX_INTEROP_IN not set";
  install_default_formula_language();
  auto read = read_xlsx_workbook(test::file_bytes(file));
  ASSERT_TRUE(read.has_value()) << read.error().detail;
  for (const std::string& n : read->notices) std::cout << "notice: " << n << "\n";
  const Workbook written = sample();
  const Sheet& expected = *written.sheets[0];
  const Sheet& back = *read->workbook.sheets.at(0);
  // Other programs place objects on whole EMUs, and some on whole
  // hundredths of a millimetre: a pixel of slack. Widths are left out: a
  // program that measures its default column in its own font writes a
  // default width that reads back a few pixels narrower, and every width
  // spanning default columns follows it.
  auto near = [](const Anchor& a, const Anchor& b) {
    std::cout << "  row " << a.cell.row << " col " << a.cell.col << " dx " << a.dx << " dy " << a.dy << " size "
              << a.width << " x " << a.height << "\n";
    return a.cell == b.cell && std::fabs(a.dx - b.dx) <= 1 && std::fabs(a.dy - b.dy) <= 1 &&
           std::fabs(a.height - b.height) <= 1;
  };
  ASSERT_EQ(back.images.size(), 1u);
  EXPECT_TRUE(near(back.images[0].anchor, expected.images[0].anchor));
  EXPECT_EQ(back.images[0].data, expected.images[0].data);
  ASSERT_GE(back.shapes.size(), 2u);
  EXPECT_TRUE(near(back.shapes[0].anchor, expected.shapes[0].anchor));
  // Gnumeric reads the paragraphs of a shape's text as one line.
  auto words = [](std::string text) {
    std::erase(text, '\n');
    return text;
  };
  EXPECT_EQ(words(back.shapes[0].text), words(expected.shapes[0].text));
  EXPECT_TRUE(near(back.shapes[1].anchor, expected.shapes[1].anchor));
  EXPECT_EQ(back.shapes[1].kind, ShapeType::Ellipse);
}

}  // namespace
}  // namespace tavix
