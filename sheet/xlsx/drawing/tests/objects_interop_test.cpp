// The objects sample that other spreadsheet programs open and save again
// (charts of several kinds, a picture, a note, a pivot table), and the
// summary of what a file holds, for tools/interop-xlsx-objects. Both run
// only when asked:
//   TAVIX_XLSX_OBJECTS_OUT=dir                 writes dir/objects.xlsx;
//   TAVIX_XLSX_OBJECTS_IN=file (and _OUT=dir)  reads file, writes its
//       summary to dir/NAME.txt and saves it again as dir/NAME-tavix.xlsx.
// The default test pass skips both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/files/tests/file_bytes.h"
#include "sheet/formula/language.h"
#include "sheet/model/sheet.h"
#include "sheet/model/tables.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/tests/interop_sample.h"
#include "sheet/xlsx/xlsx_reader.h"
#include "sheet/xlsx/xlsx_writer.h"

namespace tavix {
namespace {

// A 2 × 2 PNG.
const unsigned char kPicture[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xFD, 0xD4, 0x9A, 0x73, 0x00, 0x00, 0x00,
    0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xF8, 0xCF, 0x00, 0x04, 0xFF, 0x41, 0xE8, 0xFF, 0x7F, 0x06,
    0x00, 0x1E, 0xEF, 0x04, 0xFC, 0x13, 0x24, 0x17, 0xC2, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE,
    0x42, 0x60, 0x82};

// The offsets keep their defaults, so each object starts exactly at the corner of its cell.
Anchor at(uint32_t row, uint32_t col, float width, float height) {
  return Anchor{.cell = {row, col}, .width = width, .height = height, .mode = AnchorMode::MoveAndSize};
}

// The name and the ranges are sheet references held as text, not cell values. Without categories,
// the summary prints "-" for them.
Series series(std::string name, std::optional<std::string> categories, std::string values) {
  return Series{.name = std::move(name), .categories = std::move(categories), .values = std::move(values)};
}

// "Data": Month, Region, Sales, Cost, Units over six rows, with the charts,
// the picture and the note; "Report": a pivot table of sales by region.
Workbook sample() {
  Workbook wb;
  // Relies on a new workbook already having one sheet, which becomes "Data".
  Sheet& s = *wb.sheet_mut(0);
  s.name = "Data";
  const char* header[] = {"Month", "Region", "Sales", "Cost", "Units"};
  for (uint32_t c = 0; c < 5; ++c) s.put_value(0, c, Value::text_from_str(header[c]));
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun"};
  const char* regions[] = {"East", "West", "East", "North", "West", "East"};
  // Row r + 1 leaves the header in row 0. The numbers follow from r: the first row has 100.5, 40
  // and 1, the last 603, 75 and 26. Regions repeat so that the pivot table has rows to add up.
  for (uint32_t r = 0; r < 6; ++r) {
    s.put_value(r + 1, 0, Value::text_from_str(months[r]));
    s.put_value(r + 1, 1, Value::text_from_str(regions[r]));
    s.put_value(r + 1, 2, Value::number(100.5 * (r + 1)));
    s.put_value(r + 1, 3, Value::number(40 + 7 * r));
    s.put_value(r + 1, 4, Value::number(r * r + 1));
  }
  auto chart = [&](ChartType kind, std::string title, Anchor anchor, std::vector<Series> list) {
    Chart c;
    // Ids run from 1 in the order of the calls, taken from the number of charts already there.
    c.id = uint32_t(s.charts.size() + 1);
    c.kind = kind;
    c.title = std::move(title);
    c.anchor = anchor;
    c.legend = LegendPosition::Right;
    c.series = std::move(list);
    s.charts.push_back(std::move(c));
  };
  // Cell positions in the code count from 0 and references from 1, so data rows 1 to 6 are $2 to
  // $7 here.
  const std::string months_ref = "Data!$A$2:$A$7";
  // Charts start 15 rows or 8 columns apart. At the default 20 by 64 pixels a cell that is 300 by
  // 512, so boxes of up to 400 by 240 don't overlap.
  chart(ChartType::ColumnClustered, "Sales and cost", at(1, 6, 400, 240),
        {series("Data!$C$1", months_ref, "Data!$C$2:$C$7"), series("Data!$D$1", months_ref, "Data!$D$2:$D$7")});
  chart(ChartType::Line, "Units", at(1, 14, 400, 240), {series("Data!$E$1", months_ref, "Data!$E$2:$E$7")});
  chart(ChartType::Pie, "Sales share", at(16, 6, 300, 240), {series("Data!$C$1", months_ref, "Data!$C$2:$C$7")});
  // A scatter chart takes its x values from the categories, so Units goes there in place of the
  // months.
  chart(ChartType::Scatter, "Sales by units", at(16, 14, 400, 240),
        {series("Data!$C$1", "Data!$E$2:$E$7", "Data!$C$2:$C$7")});
  Series cost = series("Data!$D$1", months_ref, "Data!$D$2:$D$7");
  // Only this series has a kind of its own; the Sales series in the same combo chart leaves it
  // unset.
  cost.kind = ChartType::Line;
  chart(ChartType::Combo, "Sales with cost", at(31, 6, 400, 240),
        {series("Data!$C$1", months_ref, "Data!$C$2:$C$7"), cost});

  Image picture;
  picture.data = PictureBytes(std::vector<uint8_t>(std::begin(kPicture), std::end(kPicture)));
  picture.mime = "image/png";
  picture.alt = "two by two";
  // Shown at 64 by 64, although the PNG has 2 by 2 pixels, so the size in the anchor and the size
  // in the data can be told apart.
  picture.anchor = at(9, 1, 64, 64);
  s.images.push_back(picture);

  Comment note;
  note.author = "Ann";
  note.text = "Figures of the first half";
  // The key is the cell the note belongs to: C1, the "Sales" header.
  s.comments[CellRef{0, 2}] = note;

  wb.sheets.push_back(Shared<Sheet>::make("Report"));
  PivotTable p;
  p.id = 1;
  p.name = "SalesByRegion";
  // The source includes the header row, because the fields below name their columns by header
  // text.
  p.source = "Data!$A$1:$E$7";
  p.anchor = CellRef{2, 0};
  p.rows = {PivotField{"Region", PivotSort::Asc, PivotDateGroup::None, {}}};
  // Sums by region come to 1005 for East (100.5 + 301.5 + 603), 402 for North and 703.5 for West.
  p.values = {PivotValue{"Sales", PivotFunction::Sum, "Sum of Sales", PivotShowAs::Normal, std::nullopt}};
  wb.sheet_mut(1)->pivots.push_back(p);
  return wb;
}

// A PNG by its size in pixels (other programs may encode it again), any
// other picture by its length.
std::string picture_text(const Image& image) {
  const auto b = image.data.view();
  // 24 bytes are needed because the height is read from bytes 20 to 23. A PNG keeps its width at
  // byte 16 and its height at byte 20, both with the high byte first.
  if (b.size() >= 24 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') {
    // The top byte is widened to unsigned before the shift; as a plain int, a value of 0x80 or
    // more would be shifted into the sign bit.
    auto be32 = [&](std::size_t at) { return (uint32_t(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]; };
    return "png " + std::to_string(be32(16)) + " x " + std::to_string(be32(20));
  }
  return "bytes " + std::to_string(b.size());
}

std::string anchor_text(const Anchor& a) {
  // Cells only: other programs keep the cell an object starts in but
  // measure offsets and sizes in their own units.
  return "at row " + std::to_string(a.cell.row) + " col " + std::to_string(a.cell.col);
}

// One line per object, in an order that does not depend on the file's.
std::string summary(const Workbook& wb) {
  std::ostringstream out;
  for (const auto& sheet : wb.sheets) {
    out << "sheet " << sheet->name << "\n";
    // Each entry is one object with its detail lines inside the same string, so sorting the
    // entries can't part a series or a field from its owner.
    std::vector<std::string> lines;
    for (const Chart& c : sheet->charts) {
      // The enum value is used as an index into the table of names, so the two must stay in the
      // same order.
      std::string line = "chart " + std::string(EnumNames<ChartType>::names[std::size_t(c.kind)]) + " \"" +
                         c.title.value_or("") + "\" " + anchor_text(c.anchor);
      for (const Series& s : c.series) {
        line += "\n  series name=" + s.name.value_or("-") + " categories=" + s.categories.value_or("-") +
                " values=" + s.values;
        // Printed only where a series sets its own kind, as in a combo chart.
        if (s.kind) line += " kind=" + std::string(EnumNames<ChartType>::names[std::size_t(*s.kind)]);
      }
      lines.push_back(line);
    }
    for (const Image& i : sheet->images) {
      lines.push_back("picture " + anchor_text(i.anchor) + " " + picture_text(i));
    }
    for (const auto& [cell, note] : sheet->comments) {
      lines.push_back("note at row " + std::to_string(cell.row) + " col " + std::to_string(cell.col) + " \"" +
                      note.text + "\"");
    }
    for (const PivotTable& p : sheet->pivots) {
      std::string line = "pivot source=" + p.source + " at row " + std::to_string(p.anchor.row) + " col " +
                         std::to_string(p.anchor.col);
      for (const PivotField& f : p.rows) line += "\n  row field " + f.source_col;
      for (const PivotField& f : p.columns) line += "\n  column field " + f.source_col;
      for (const PivotFilter& f : p.filters) line += "\n  page field " + f.source_col;
      for (const PivotValue& v : p.values) {
        line += "\n  value field " + v.source_col + " " + std::string(EnumNames<PivotFunction>::names[std::size_t(v.func)]);
      }
      lines.push_back(line);
    }
    // Sorts within one sheet; the sheets themselves stay in workbook order, as do the series
    // inside a chart.
    std::sort(lines.begin(), lines.end());
    for (const std::string& l : lines) out << l << "\n";
  }
  return out.str();
}

TEST(ObjectsInterop, SampleFile) {
  const char* folder = std::getenv("TAVIX_XLSX_OBJECTS_OUT");
  // The output folder serves both tests. When an input file is named as well, the folder belongs
  // to the test below, and the sample is not written.
  if (!folder || std::getenv("TAVIX_XLSX_OBJECTS_IN")) GTEST_SKIP() << "TAVIX_XLSX_OBJECTS_OUT not set";
  install_default_formula_language();
  test::save_interop_sample(sample(), std::string(folder) + "/objects.xlsx");
}

TEST(ObjectsInterop, ReadSummariseAndSaveAgain) {
  const char* file = std::getenv("TAVIX_XLSX_OBJECTS_IN");
  const char* folder = std::getenv("TAVIX_XLSX_OBJECTS_OUT");
  if (!file || !folder) GTEST_SKIP() << "TAVIX_XLSX_OBJECTS_IN or _OUT not set";
  install_default_formula_language();
  auto read = read_xlsx_workbook(test::file_bytes(file));
  // Stops here on a failed read, because everything below uses the workbook.
  ASSERT_TRUE(read.has_value()) << read.error().detail;
  // The stem drops folder and extension: "in/objects.xlsx" gives objects.txt and
  // objects-tavix.xlsx.
  const std::string name = std::filesystem::path(file).stem().string();
  // Written before the save is tried, so the summary is still there when saving fails; the stream
  // is flushed as the test returns.
  std::ofstream text(std::string(folder) + "/" + name + ".txt");
  for (const std::string& n : read->notices) text << "notice: " << n << "\n";
  text << summary(read->workbook);
  Notices notices;
  auto saved = write_xlsx(read->workbook, XlsxFlavour::PlainWorkbook, &notices);
  ASSERT_TRUE(saved.has_value()) << saved.error().detail;
  for (const auto& n : notices) text << "save notice: " << n << "\n";
  // Binary mode matters because an xlsx file is a zip archive, and newline translation on Windows
  // would damage it.
  std::ofstream(std::string(folder) + "/" + name + "-tavix.xlsx", std::ios::binary) << *saved;
}

}  // namespace
}  // namespace tavix
