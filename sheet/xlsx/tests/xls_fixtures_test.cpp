// Excel 97-2003 workbooks written by LibreOffice Calc and Gnumeric (made by
// tools/make-xls-fixtures) import with the values, number formats and
// formula texts those programs show: LibreOffice's CSV exports of every
// sheet, as shown and as formulas, are the oracle.
#include <gtest/gtest.h>


#include "sheet/formula/language.h"
#include "sheet/numfmt/format.h"
#include "sheet/numfmt/render.h"
#include "sheet/xlsx/csv_import.h"
#include "sheet/xlsx/tests/csv_oracle.h"
#include "sheet/xlsx/xls_reader.h"
#include "xls_fixture.h"

namespace tavix {
namespace {

Sheet oracle(const std::string& path) { return test::csv_oracle(path); }

std::string oracle_text(const Sheet& s, uint32_t row, uint32_t col) {
  const CellPtr c = s.cell_at(row, col);
  return c ? std::string(c->value.as_text()) : "";
}

// The program's formula text in this engine's spelling: no "=", no array
// braces, and a sheet prefix "$Data." written "Data!".
std::string engine_spelling(std::string text) {
  if (text.starts_with("{") && text.ends_with("}")) text = text.substr(1, text.size() - 2);
  if (text.starts_with("=")) text.erase(0, 1);
  for (std::size_t at; (at = text.find("$Data.")) != std::string::npos;) text.replace(at, 6, "Data!");
  return text;
}

// A cell covered by another cell's array formula, which shows its results.
bool inside_array(const Sheet& s, uint32_t row, uint32_t col) {
  for (const CellEntry e : s.cells.iter_range(RangeRef::from_corners(0, 0, row, col))) {
    if (e.cell.formula && e.cell.formula->array && e.cell.formula->array->contains(CellRef{row, col}) &&
        !(e.row == row && e.col == col)) {
      return true;
    }
  }
  return false;
}

class XlsProgramFixtures : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { install_default_formula_language(); }
};

TEST_P(XlsProgramFixtures, OpenWithWhatTheProgramShows) {
  const std::string base = std::string(TAVIX_XLSX_FIXTURES) + "/xls/" + GetParam();
  const std::string bytes = test::file_bytes(base + ".xls");
  ASSERT_FALSE(bytes.empty());
  auto read = read_xls_workbook({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  ASSERT_TRUE(read) << spreadsheet_file_error_message(read.error());
  const Workbook& wb = read->workbook;
  ASSERT_EQ(wb.sheet_names(), (std::vector<std::string_view>{"Data", "Other Sheet", "Hidden"}));
  EXPECT_EQ(read->notices.front(), kXlsImportNotice);

  std::size_t formulas = 0;
  for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
    const Sheet& s = *wb.sheets[i];
    const Sheet shown = oracle(base + "." + std::to_string(i) + ".shown.csv");
    const Sheet written = oracle(base + "." + std::to_string(i) + ".formulas.csv");
    const std::optional<RangeRef> used = shown.used_range();
    ASSERT_TRUE(used);
    for (uint32_t r = 0; r <= used->end.row; ++r) {
      for (uint32_t c = 0; c <= used->end.col; ++c) {
        const std::string where = s.name + " row " + std::to_string(r + 1) + " column " + std::to_string(c + 1);
        const CellPtr cell = s.cell_at(r, c);
        if (inside_array(s, r, c)) continue;
        std::string ours;
        if (cell && !cell->value.is_empty()) {
          const SharedStr& code = wb.styles->get(cell->style).num_fmt;
          ours = format_value(cell->value, *parse_cached(code.view()), wb.date_system == DateSystem::D1904).text;
        }
        EXPECT_EQ(ours, oracle_text(shown, r, c)) << where;
        const std::string formula = oracle_text(written, r, c);
        if (formula.starts_with("=") || formula.starts_with("{=")) {
          ++formulas;
          ASSERT_TRUE(cell && cell->formula) << where;
          EXPECT_EQ(cell->formula->text, engine_spelling(formula)) << where;
        } else {
          EXPECT_FALSE(cell && cell->formula) << where;
        }
      }
    }
  }
  EXPECT_GE(formulas, 30u);

  const Sheet& data = *wb.sheets[0];
  EXPECT_EQ(wb.sheets[2]->visibility, SheetVisibility::Hidden);
  EXPECT_EQ(wb.active_sheet, 0u);
  const CellPtr array = data.cell_at(6, 1);
  ASSERT_TRUE(array && array->formula);
  EXPECT_EQ(array->formula->array, RangeRef::from_corners(6, 1, 7, 1));
  EXPECT_NE(std::find(data.merges.begin(), data.merges.end(), RangeRef::from_corners(6, 2, 6, 3)), data.merges.end());
  // Column A (1.5 inches) is wider than B (0.889 inches) by about their
  // ratio; widths come through the character width of the file.
  ASSERT_TRUE(data.cols.contains(0) && data.cols.at(0).size);
  ASSERT_TRUE(data.cols.contains(1) && data.cols.at(1).size);
  EXPECT_NEAR(*data.cols.at(0).size / *data.cols.at(1).size, 1.5 / 0.889, 0.05);
  ASSERT_TRUE(data.rows.contains(6) && data.rows.at(6).size);
  EXPECT_NEAR(*data.rows.at(6).size, 48.0f, 1.0f);  // half an inch
  EXPECT_EQ(data.print.print_area, RangeRef::from_corners(0, 0, 7, 3));
  const DefinedName* total = wb.defined_name("Total", 0);
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->formula, "Data!$B$6");
}

INSTANTIATE_TEST_SUITE_P(Programs, XlsProgramFixtures, ::testing::Values("libreoffice", "gnumeric"));

}  // namespace
}  // namespace tavix
