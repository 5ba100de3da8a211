// Writes the sample workbook that tools/check-xlsx-interop opens in other
// spreadsheet programs. Runs only when TAVIX_XLSX_INTEROP_OUT names a
// folder; the default test pass skips it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "sheet/model/formula.h"
#include "sheet/xlsx/tests/interop_sample.h"
#include "worksheet_writer_fixture.h"

namespace tavix {
namespace {

using test::WorksheetWriterTest;

TEST_F(WorksheetWriterTest, InteropSampleFile) {
  const char* folder = std::getenv("TAVIX_XLSX_INTEROP_OUT");
  if (!folder) GTEST_SKIP() << "TAVIX_XLSX_INTEROP_OUT not set";
  Style date;
  date.num_fmt = SharedStr("yyyy-mm-dd");
  // A cell holds just the style id, so each style has to be interned before the cells that use it
  // are built.
  const StyleId date_style = workbook.styles.mut().intern(date);
  Style money;
  money.num_fmt = SharedStr("0.00");
  const StyleId money_style = workbook.styles.mut().intern(money);
  Sheet& s = sheet();
  s.name = "Dati";
  const char* headers[] = {"Name", "Qty", "Price", "Total", "When"};
  const char* items[] = {"apple", "pear & fig", "<plum>"};
  for (uint32_t c = 0; c < 5; ++c) s.put_value(0, c, Value::text_from_str(headers[c]));
  for (uint32_t r = 1; r <= 3; ++r) {
    s.put_value(r, 0, Value::text_from_str(items[r - 1]));
    s.put_value(r, 1, Value::number(r * 2));
    s.cells.put(r, 2, Cell::from_value(Value::number(r * 1.25), money_style));
    // Row indexes count from 0 but formula text counts from 1, so r = 1 gives "=B2*C2". The result
    // is filled in by hand as Qty times Price: 2 * 1.25 = 2.5 for r = 1, then 10 and 22.5.
    Cell total = Cell::from_formula(Formula::parse_input("=B" + std::to_string(r + 1) + "*C" + std::to_string(r + 1)));
    total.value = Value::number(r * 2 * r * 1.25);
    total.style = money_style;
    s.cells.put(r, 3, total);
    // The cell stores a plain number; only the date style makes it show as a day.
    s.cells.put(r, 4, Cell::from_value(Value::number(45413 + r), date_style));
  }
  Table t;
  t.name = "Sales 2024";
  // Rows 0 to 3 and columns 0 to 4, that is A1:E4: the header row and three items. The column
  // names come from the same array as the header cells, so the two agree.
  t.range = RangeRef::from_corners(0, 0, 3, 4);
  t.header_row = true;
  t.filter_button = true;
  for (const char* h : headers) t.columns.push_back(TableColumn{.name = h});
  s.tables.push_back(t);
  s.put_value(5, 0, Value::boolean(true));
  s.put_value(5, 1, Value::error(CellError::NA));
  // The sum is not exactly 0.3 in binary, so the cell needs all its digits to keep its value.
  s.put_value(5, 2, Value::number(0.1 + 0.2));
  s.put_value(5, 3, Value::text_from_str("Straße"));
  s.merges.push_back(RangeRef::from_corners(7, 0, 7, 2));
  s.put_value(7, 0, Value::text_from_str("merged"));
  s.freeze = {{1, 0}};
  s.comments[CellRef{0, 0}] = Comment{"Ann", "the item", {}, false, false, false, {}};
  CondFormat big;
  big.ranges = {RangeRef::from_corners(1, 1, 3, 1)};
  Style red;
  red.font.bold = true;
  // The operand is formula text rather than a number, as with the validation limits below.
  big.rule = cf::CellIs{CompareOp::Greater, "3", std::nullopt, red};
  s.cond_formats.push_back(big);
  Validation v;
  v.ranges = {RangeRef::from_corners(1, 1, 3, 1)};
  v.kind = ValidationKind::Whole;
  v.op = CompareOp::Between;
  v.f1 = "0";
  v.f2 = "100";
  s.validations.push_back(v);
  s.protection = SheetProtection{};
  workbook.sheets.push_back(Shared<Sheet>::make("Second"));
  Cell sum = Cell::from_formula(Formula::parse_input("=SUM(Dati!B2:B4)"));
  // The stored result has to match the quantities above: 2 + 4 + 6 = 12.
  sum.value = Value::number(12);
  sheet(1).cells.put(0, 0, sum);
  Cell seq = Cell::from_formula(Formula::parse_input("=SEQUENCE(3)"));
  seq.value = Value::number(1);
  sheet(1).cells.put(0, 1, seq);
  // SEQUENCE(3) sits in B1 and fills B1:B3. The anchor keeps the 1 as its own value, while 2 and 3
  // go into the spill store and not among the cells.
  sheet(1).spill_ranges[CellRef{0, 1}] = RangeRef::from_corners(0, 1, 2, 1);
  sheet(1).spills.put(CellRef{1, 1}, Value::number(2));
  sheet(1).spills.put(CellRef{2, 1}, Value::number(3));

  test::save_interop_sample(workbook, std::string(folder) + "/sample.xlsx");
}

}  // namespace
}  // namespace tavix
