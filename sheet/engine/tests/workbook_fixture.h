// A bare workbook of one sheet, no window and no engine, for the tests of
// routines that read or parse cells directly.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "sheet/engine/detail/cell_entry.h"
#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"

namespace tavix {

class WorkbookFixture : public ::testing::Test {
protected:
  void SetUp() override { install_default_formula_language(); }

  Workbook wb;

  Sheet& sheet() { return *wb.sheet_mut(0); }
  // The default style with that number format.
  StyleId style_with_code(std::string_view code) {
    return style_with_number_format(wb.styles.mut(), kDefaultStyleId, code);
  }
  void put(std::string_view a1, Value v, StyleId style = kDefaultStyleId) {
    const CellRef at = *parse_cell_ref(a1);
    sheet().set_cell(at.row, at.col, Cell::from_value(std::move(v), style));
  }
};

}  // namespace tavix
