// Documents for the export tests and a reader of the packages they write.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include "common/package/tests/package_entries.h"
#include "sheet/model/objects.h"
#include "sheet/model/style.h"
#include "src/doc/document.h"
#include "src/grid/tests/slicer_fixture.h"

namespace tavix::exports::testing {

// The entries of a ZIP archive in archive order: name and content (read
// by libzip with its consistency checks, apart from our own reader).
inline std::vector<std::pair<std::string, std::string>> unzip(const std::vector<uint8_t>& bytes) {
  return tavix::test::zip_entries_in_order(std::string(bytes.begin(), bytes.end()));
}

inline std::string part(const std::vector<std::pair<std::string, std::string>>& entries, std::string_view name) {
  for (const auto& [n, content] : entries)
    if (n == name) return content;
  return {};
}

// A written Word package: its entries and the three parts the package tests
// read most, the document, its relationships and the content types.
struct DocxParts {
  std::vector<std::pair<std::string, std::string>> entries;
  std::string document, rels, types;
};
inline DocxParts docx_parts(const std::vector<uint8_t>& bytes) {
  DocxParts p;
  p.entries = unzip(bytes);
  p.document = part(p.entries, "word/document.xml");
  p.rels = part(p.entries, "word/_rels/document.xml.rels");
  p.types = part(p.entries, "[Content_Types].xml");
  return p;
}

inline std::size_t count_of(std::string_view text, std::string_view needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// The output of a command, or none when it cannot run.
inline std::optional<std::string> tool_output(const std::string& command) {
  std::FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (p == nullptr) return std::nullopt;
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  if (::pclose(p) != 0) return std::nullopt;
  return out;
}

// `read(path)` run on a file that holds the bytes `pdf` while it runs (the
// PDF tools read files), named after `name` and this process; the file is
// gone afterwards.
template <class Read>
auto read_pdf_file(const std::string& pdf, std::string_view name, Read read) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()) + ".pdf");
  std::ofstream(file, std::ios::binary) << pdf;
  auto result = read(file);
  std::filesystem::remove(file);
  return result;
}

// The `pdftotext -bbox` text of the PDF bytes `pdf`, or none when the tool
// cannot run.
inline std::optional<std::string> pdf_word_boxes(const std::string& pdf, std::string_view name) {
  return read_pdf_file(pdf, name, [](const std::filesystem::path& file) {
    return tool_output("pdftotext -bbox '" + file.string() + "' -");
  });
}

// The box of the first (or the `nth`, from 0) word `word` of a
// `pdftotext -bbox` page: xMin, yMin, xMax, yMax in points.
inline std::optional<std::array<double, 4>> word_box(const std::string& bbox, const std::string& word,
                                                     std::size_t nth = 0) {
  std::size_t end = bbox.find(">" + word + "</word>");
  for (std::size_t k = 0; k < nth && end != std::string::npos; ++k) end = bbox.find(">" + word + "</word>", end + 1);
  if (end == std::string::npos) return std::nullopt;
  const std::size_t start = bbox.rfind("<word ", end);
  std::array<double, 4> box{};
  const char* names[] = {"xMin=\"", "yMin=\"", "xMax=\"", "yMax=\""};
  for (int i = 0; i < 4; ++i) {
    const std::size_t at = bbox.find(names[i], start);
    if (at == std::string::npos || at > end) return std::nullopt;
    box[i] = std::stod(bbox.substr(at + std::string_view(names[i]).size()));
  }
  return box;
}

// A PNG of two pixels, red and blue.
inline std::vector<uint8_t> tiny_png() {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 1;
  image.format = PNG_FORMAT_RGBA;
  const std::vector<uint8_t> pixels{255, 0, 0, 255, 0, 0, 255, 255};
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// A PNG's pixels as RGB (or RGBA when `alpha`), rows top to bottom; empty
// when it does not decode.
struct Pixels {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t channels = 3;
  const uint8_t* at(uint32_t x, uint32_t y) const { return &rgb[(std::size_t(y) * width + x) * channels]; }
};

inline Pixels decoded(const std::string& bytes, bool alpha = false) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  Pixels out{image.width, image.height, std::vector<uint8_t>(PNG_IMAGE_SIZE(image)), alpha ? 4u : 3u};
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return {};
  return out;
}

// A document whose one page holds a workbook block showing `sheet` with the
// given rows and columns shown.
inline doc::CompositeDocument sheet_document(std::string_view sheet, uint32_t rows, uint32_t cols) {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  (void)d.add_sheets(1, "Dati", {std::string(sheet)}, rows, cols);
  return d;
}

// A workbook block showing sheet "F" whose A1:B2 is one merged cell
// holding "Unito".
inline doc::CompositeDocument merged_a1_b2_document(uint32_t rows, uint32_t cols) {
  doc::CompositeDocument d = sheet_document("F", rows, cols);
  EXPECT_TRUE(d.set_cell("F", 0, 0, "Unito"));
  d.sheet_mut("F")->merges.push_back(RangeRef::from_corners(0, 0, 1, 1));
  return d;
}

// A column chart of sheet "F" titled "Vendite": series "Euro" of the values
// in B1:B4 by the categories in A1:A4, anchored at C2 (5, 3 pixels into the
// cell), `width` by `height` pixels.
inline Chart block_chart(float width, float height) {
  Chart chart;
  chart.id = 1;
  chart.title = "Vendite";
  chart.anchor.cell = CellRef{1, 2};
  chart.anchor.dx = 5;
  chart.anchor.dy = 3;
  chart.anchor.width = width;
  chart.anchor.height = height;
  Series series;
  series.name = "Euro";
  series.categories = "F!$A$1:$A$4";
  series.values = "F!$B$1:$B$4";
  chart.series.push_back(series);
  return chart;
}

// A page of a paragraph and a workbook block showing 10 rows and 4 columns
// of sheet "F": months in A1:A4, sales in B1:B4, and a column chart of
// them titled "Vendite" anchored at C2 (5, 3 pixels into the cell),
// `width` by 120 pixels.
inline doc::CompositeDocument chart_document(float width) {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  d.blocks[0].text()->replace_range(0, 0, "Andamento");
  EXPECT_TRUE(d.add_sheets(1, "Dati", {"F"}, 10, 4));
  const char* months[] = {"gen", "feb", "mar", "apr"};
  for (uint32_t r = 0; r < 4; ++r) {
    EXPECT_TRUE(d.set_cell("F", r, 0, months[r]));
    EXPECT_TRUE(d.set_cell("F", r, 1, std::to_string(10 * (r + 1))));
  }
  d.sheet_mut("F")->charts.push_back(block_chart(width, 120));
  d.recalc_all();
  return d;
}

// A shape of `kind` whose top-left corner lies `dx`, `dy` pixels into
// `cell`, `width` by `height` pixels.
inline Shape sheet_shape(ShapeType kind, CellRef cell, float dx, float dy, float width, float height) {
  Shape s;
  s.id = 1;
  s.kind = kind;
  s.anchor.cell = cell;
  s.anchor.dx = dx;
  s.anchor.dy = dy;
  s.anchor.width = width;
  s.anchor.height = height;
  return s;
}

// The chart document with a green rectangle "Nota" at A6 (4, 2 pixels into
// the cell, 90 by 40) and a blue ellipse at D8 cut by the block's right
// edge (100 by 30, the block's last column 64 pixels wide).
inline doc::CompositeDocument shapes_document() {
  doc::CompositeDocument d = chart_document(100);
  Shape note = sheet_shape(ShapeType::Rectangle, CellRef{5, 0}, 4, 2, 90, 40);
  note.fill = Color::from_rgb(0x2E7D32);
  note.text = "Nota";
  note.format.bold = true;
  Shape ellipse = sheet_shape(ShapeType::Ellipse, CellRef{7, 3}, 0, 0, 100, 30);
  ellipse.id = 2;
  ellipse.fill = Color::from_rgb(0x1565C0);
  d.sheet_mut("F")->shapes = {note, ellipse};
  return d;
}

// A workbook block of 12 rows and 6 columns of sheet "F": the table
// Regioni over A1:A6 (Regione: Est, Nord, Est, Ovest, Sud) and a slicer
// "Regione" on it at C2 (4, 4 pixels into the cell, 150 by 130, one column
// of buttons), filtered to Nord.
inline doc::CompositeDocument slicer_document() {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  EXPECT_TRUE(d.add_sheets(1, "Dati", {"F"}, 12, 6));
  const char* values[] = {"Regione", "Est", "Nord", "Est", "Ovest", "Sud"};
  for (uint32_t r = 0; r < 6; ++r) EXPECT_TRUE(d.set_cell("F", r, 0, values[r]));
  Sheet& s = *d.sheet_mut("F");
  grid::testing::add_table_and_slicer(s, "Regioni", "Regione",
                                      Anchor{.cell = CellRef{1, 2}, .dx = 4, .dy = 4, .width = 150, .height = 130}, 1);
  s.slicers.back().selected = std::vector<std::string>{"Nord"};
  d.recalc_all();
  return d;
}

// Interns a style and puts it on the cell.
inline void style_cell(doc::CompositeDocument& d, std::string_view sheet, uint32_t row, uint32_t col,
                       const Style& style) {
  const StyleId id = d.workbook_mut().styles.mut().intern(style);
  d.sheet_mut(sheet)->set_style_at(row, col, id);
}

}  // namespace tavix::exports::testing
