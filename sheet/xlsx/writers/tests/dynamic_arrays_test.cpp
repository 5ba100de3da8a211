#include <gtest/gtest.h>

#include "sheet/model/formula.h"
#include "sheet/xlsx/writers/dynamic_arrays.h"
#include "worksheet_writer_fixture.h"

namespace tavix {
namespace {

using test::WorksheetWriterTest;

TEST_F(WorksheetWriterTest, DynamicArrayDetection) {
  workbook.sheets.push_back(Shared<Sheet>::make("Other 'q'"));
  auto& names = workbook.names.mut();
  names.push_back(DefinedName{"Rng", std::nullopt, "=Sheet1!$A$1:$A$5", "", false});
  names.push_back(DefinedName{"One", std::nullopt, "Sheet1!$A$1", "", false});
  names.push_back(DefinedName{"Bad", std::nullopt, "=(((", "", false});
  names.push_back(DefinedName{"Local", uint64_t{1}, "=$B$1:$B$3", "", false});
  names.push_back(DefinedName{"MyFn", std::nullopt, "=LAMBDA(x,x*2)", "", false});
  sheet().tables.push_back(Table{.name = "Sales",
                                 .range = RangeRef::from_corners(9, 0, 19, 2),
                                 .header_row = true,
                                 .columns = {TableColumn{.name = "Item"}, TableColumn{.name = "Qty"},
                                             TableColumn{.name = "Price"}}});
  sheet().tables.push_back(Table{.name = "Narrow", .range = RangeRef::from_corners(30, 5, 35, 5), .header_row = true});

  struct Case {
    const char* formula;
    bool array;
    uint32_t row = 0;
    uint32_t col = 10;
  };
  const Case cases[] = {
      {"=1+2", false},
      {"=A1", false},
      {"=A1:B2", true},
      {"=Sheet1:Sheet2!A1", true},
      {"=SUM(A1:A5)", false},
      {"=A1:A5*2", true},
      {"=SUMPRODUCT(A1:A5*B1:B5)", false},
      {"=ABS(A1:A5)", true},
      {"=@A1:A5", true},
      {"={1,2,3}", true},
      {"={1}", false},
      {"={1;2}", true},
      {"=SEQUENCE(3)", true},
      {"=SORT(A1:A5)", true},
      {"=INDEX(A1:A5,2)", false},
      {"=INDEX(A1:B5,2)", true},
      {"=INDEX(A1:B5,2,1)", false},
      {"=INDEX(A1:B5,0,1)", true},
      {"=OFFSET(A1,1,1)", false},
      {"=OFFSET(A1,1,1,1)", false},
      {"=OFFSET(A1,1,1,1,1)", false},
      {"=OFFSET(A1,1,1,1,2)", true},
      {"=OFFSET(A1,1,1,3)", true},
      {"=XLOOKUP(1,A1:A5,B1:B5)", false},
      {"=XLOOKUP(1,A1:A5,B1:C5)", true},
      {"=XLOOKUP(1,A1:E1,A2:E2)", false},
      {"=XLOOKUP(1,A1:E1,A2:E3)", true},
      {"=XLOOKUP(A1:A2,A1:A5,B1:B5)", true},
      {"=VLOOKUP(A1,A1:C5,2,FALSE)", false},
      {"=VLOOKUP(A1:A3,A1:C5,2,FALSE)", true},
      {"=IF(A1>0,A1:A3,0)", true},
      {"=IF(A1>0,1,0)", false},
      {"=ROW(A1:A3)", true},
      {"=ROW(A1)", false},
      {"=ROWS(A1:A3)", false},
      {"=INDIRECT(\"A1\")", false},
      {"=INDIRECT(\"A1:A3\")", true},
      {"=INDIRECT(B1)", true},
      {"=INDIRECT(\"R1C1\",FALSE)", true},
      {"=Rng", true},
      {"=One", false},
      {"=SUM(Rng)", false},
      {"=Bad", true},
      {"=Local", false},  // scoped to the other sheet: not visible here
      {"='Other ''q'''!Local", true},
      {"=MyFn(2)", true},
      {"=LET(x,A1:A3,SUM(x))", false},
      {"=LET(x,A1:A3,x)", true},
      {"=LET(x,A1:A3,x+1)", true},
      {"=LET(x,1,x+1)", false},
      {"=Sales", true},
      {"=Sales[Qty]", true},
      {"=Sales[@Qty]", false},
      {"=Sales[[#Headers],[Qty]]", false},
      {"=Sales[[#Totals],[Item]:[Qty]]", true},
      {"=Sales[[#This Row],[Qty]:[qty]]", false},
      {"=[@Qty]", false, 12, 1},
      {"=Narrow[#Headers]", false},
      {"=Missing[#Headers]", true},
      {"=A1#", true},
      {"=TRIMRANGE(A1:A5)", true},
      {"=SUM(A1:A3)+A1:A3", true},
      {"=-A1:A3", true},
      {"=MMULT(A1:B2,A1:B2)", true},
      {"=(A1:A3)", true},
      {"=\"text\"", false},

  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    const Formula f = Formula::parse_input(c.formula);
    EXPECT_EQ(formula_returns_array(workbook, 0, c.row, c.col, f), c.array);
  }
  // Past 64 levels of nesting the analysis gives up on the side of an array.
  const std::string deep = "=" + std::string(70, '(') + "1" + std::string(70, ')');
  EXPECT_TRUE(formula_returns_array(workbook, 0, 0, 0, Formula::parse_input(deep)));
  const std::string shallow = "=" + std::string(60, '(') + "1" + std::string(60, ')');
  EXPECT_FALSE(formula_returns_array(workbook, 0, 0, 0, Formula::parse_input(shallow)));
  // So it does past its budget of nodes.
  std::string wide = "=SUM(1";
  for (int i = 0; i < 250; ++i) wide += ",1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1";
  EXPECT_TRUE(formula_returns_array(workbook, 0, 0, 0, Formula::parse_input(wide + ")")));
  // Text that does not parse is never an array formula.
  EXPECT_FALSE(formula_returns_array(workbook, 0, 0, 0, Formula::from_text("SUM((")));
}

TEST_F(WorksheetWriterTest, SingleCellDynamicArrayIsWrittenAsArrayOfItself) {
  Cell c = Cell::from_formula(Formula::parse_input("=SUM(A1:A3*B1:B3)"));
  c.value = Value::number(5);
  sheet().cells.put(3, 3, c);
  const std::string xml = write();
  EXPECT_NE(xml.find("<c r=\"D4\" cm=\"1\"><f t=\"array\" ref=\"D4\">SUM(A1:A3*B1:B3)</f><v>5</v></c>"),
            std::string::npos)
      << xml;
  EXPECT_TRUE(package.needs_dynamic_array_metadata);
}

}  // namespace
}  // namespace tavix
