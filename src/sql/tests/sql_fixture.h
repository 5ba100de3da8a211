// A document over named sheets, shown by one workbook block, with cells
// typed in through the engine.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"
#include "src/doc/document.h"
#include "src/sql/sql.h"

namespace tavix::sql::testing {

inline doc::CompositeDocument document_with(std::initializer_list<const char*> names) {
  install_default_formula_language();
  Workbook wb;
  wb.sheets.clear();
  doc::WorkbookBlock block;
  block.title = "t";
  for (const char* n : names) {
    wb.sheets.push_back(Shared<Sheet>::make(Sheet(n)));
    block.sheets.push_back(doc::SheetView{n, 10, 5, {}, std::nullopt});
  }
  return doc::CompositeDocument::from_workbook({doc::DocBlock{std::move(block)}}, std::move(wb));
}

// Types the rows in from A1 (or the given corner): one text per cell, ""
// for none.
inline void type_rows(doc::CompositeDocument& doc, const std::string& sheet,
                      const std::vector<std::vector<std::string>>& rows, uint32_t row0 = 0, uint32_t col0 = 0) {
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].empty()) {
        ASSERT_TRUE(doc.set_cell(sheet, uint32_t(row0 + r), uint32_t(col0 + c), rows[r][c]));
      }
}

// A new sheet shown after the active view of the document's workbook block.
inline void add_sheet(doc::CompositeDocument& doc, const std::string& name) {
  for (std::size_t b = 0; b < doc.blocks.size(); ++b) {
    if (doc.blocks[b].sheet()) {
      ASSERT_TRUE(doc.add_sheet_view(b, name));
      return;
    }
  }
  FAIL() << "no workbook block";
}

inline Value value_at(const doc::CompositeDocument& doc, const std::string& sheet, uint32_t row, uint32_t col) {
  const Sheet* s = doc.find_sheet(sheet);
  return s ? s->value_at(row, col) : Value();
}

inline std::string text_at(const doc::CompositeDocument& doc, const std::string& sheet, uint32_t row, uint32_t col) {
  const Value v = value_at(doc, sheet, row, col);
  return v.is_text() ? std::string(v.as_text()) : std::string("<not text>");
}

inline std::string format_at(const doc::CompositeDocument& doc, const std::string& sheet, uint32_t row, uint32_t col) {
  const Sheet* s = doc.find_sheet(sheet);
  return std::string(doc.workbook().styles->get(s->style_id_at(row, col)).num_fmt.view());
}

}  // namespace tavix::sql::testing
