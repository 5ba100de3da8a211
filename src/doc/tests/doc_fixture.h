// Shared helpers of the document tests: a workbook with named sheets and
// workbook blocks that show them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"
#include "src/doc/document.h"

namespace tavix::doc::testing {

inline Workbook workbook_with(std::initializer_list<const char*> names) {
  Workbook wb;
  wb.sheets.clear();
  for (const char* n : names) wb.sheets.push_back(Shared<Sheet>::make(Sheet(n)));
  return wb;
}

inline DocBlock sheet_block(std::initializer_list<const char*> names) {
  WorkbookBlock b;
  b.title = "t";
  for (const char* n : names) b.sheets.push_back(SheetView{n, 10, 5, {}, std::nullopt});
  return DocBlock{std::move(b)};
}

// A document of one workbook block titled `title` that shows its one sheet
// `sheet`, `rows` by `cols` cells.
inline CompositeDocument one_sheet_document(std::string_view sheet, std::string_view title, uint32_t rows,
                                            uint32_t cols) {
  Workbook wb;
  wb.sheets.clear();
  wb.sheets.push_back(Shared<Sheet>::make(Sheet(std::string(sheet))));
  WorkbookBlock block;
  block.title = std::string(title);
  block.sheets.push_back(SheetView{std::string(sheet), rows, cols, {}, std::nullopt});
  return CompositeDocument::from_workbook({DocBlock{std::move(block)}}, std::move(wb));
}

// How a cell of the document's workbook looks to a check: its number
// format, whether it is bold and its fill colour as 0xRRGGBB (0: none).
struct CellLook {
  std::string format;
  bool bold = false;
  uint32_t fill = 0;
  bool operator==(const CellLook&) const = default;
  friend void PrintTo(const CellLook& l, std::ostream* out) {
    *out << "{\"" << l.format << "\", " << (l.bold ? "bold" : "not bold") << ", fill " << std::hex << l.fill << std::dec
         << "}";
  }
};

inline CellLook cell_look(const CompositeDocument& doc, std::string_view sheet, uint32_t row, uint32_t col) {
  const Sheet* s = doc.find_sheet(sheet);
  const CellPtr cell = s != nullptr ? s->cell_at(row, col) : nullptr;
  const Style& style = doc.workbook().styles->get(cell ? cell->style : 0);
  return {std::string(style.num_fmt.view()), style.font.bold, style.fill.fg.rgb & 0xFFFFFFu};
}

inline std::vector<std::string> sheet_names(const CompositeDocument& doc) {
  std::vector<std::string> out;
  for (std::string_view n : doc.workbook().sheet_names()) out.emplace_back(n);
  return out;
}

// A sheet "Foglio1" as a file saves a circular reference: A1 =B1+1 with the
// saved result 5, B1 =A1 with 4, and C1 =A1*2, which only reads the cycle,
// with 10.
inline Workbook workbook_with_saved_cycle() {
  Workbook wb = workbook_with({"Foglio1"});
  Sheet& sheet = *wb.sheet_mut(0);
  const auto saved = [&](uint32_t col, std::string_view input, double result) {
    Cell c = Cell::from_formula(Formula::parse_input(input));
    c.value = Value::number(result);
    sheet.set_cell(0, col, std::move(c));
  };
  saved(0, "=B1+1", 5);
  saved(1, "=A1", 4);
  saved(2, "=A1*2", 10);
  return wb;
}

}  // namespace tavix::doc::testing
