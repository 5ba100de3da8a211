#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "sheet/functions/registry.h"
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
  // Every formula the parser reads is analysed whole: as deep as it nests
  // (254 parentheses, a sign under 70 others) and as long as a chain runs.
  const std::string deep = "=" + std::string(254, '(') + "1" + std::string(254, ')');
  EXPECT_FALSE(formula_returns_array(workbook, 0, 0, 0, Formula::parse_input(deep)));
  EXPECT_FALSE(formula_returns_array(workbook, 0, 0, 0, Formula::parse_input("=1+" + std::string(70, '-') + "1")));
  std::string chain = "=A1";
  for (int i = 0; i < 300; ++i) chain += "+A1";
  EXPECT_FALSE(formula_returns_array(workbook, 0, 0, 0, Formula::parse_input(chain)));
  // A name's formula below that may go past it: the analysis gives up on
  // the side of an array there.
  workbook.names.mut().push_back(
      DefinedName{"Deep", std::nullopt, std::string(250, '(') + "1" + std::string(250, ')'), "", false});
  EXPECT_TRUE(formula_returns_array(workbook, 0, 0, 0,
                                    Formula::parse_input("=" + std::string(20, '(') + "Deep" + std::string(20, ')'))));
  // So it does past its budget of nodes.
  std::string wide = "=SUM(1";
  for (int i = 0; i < 250; ++i) wide += ",1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1";
  EXPECT_TRUE(formula_returns_array(workbook, 0, 0, 0, Formula::parse_input(wide + ")")));
  // Text that does not parse is never an array formula.
  EXPECT_FALSE(formula_returns_array(workbook, 0, 0, 0, Formula::from_text("SUM((")));
}

// A formula of a legacy file keeps whole every argument its function takes
// as a range or an array (the catalogue entry marks it 0) and intersects
// every argument meant as one value (marked 1), for every function of the
// catalogue: a database function's database, FVSCHEDULE's schedule,
// TYPE's array, WORKDAY's holidays.
TEST_F(WorksheetWriterTest, LegacyFormulasTakeRangesWhereTheCatalogueDoes) {
  // The forms the evaluator computes itself read their arguments their own
  // way: IF's conditions and CHOOSE's index are single values, XLOOKUP's
  // last three too.
  constexpr std::string_view kForms[] = {"IF", "IFS", "IFNA", "IFERROR", "SWITCH", "CHOOSE", "XLOOKUP"};
  std::size_t whole = 0, intersected = 0;
  for (const FunctionSpec& spec : FunctionRegistry::global().entries()) {
    if (std::find(std::begin(kForms), std::end(kForms), spec.name) != std::end(kForms)) continue;
    const uint64_t positions = std::min<uint64_t>(spec.max_args, 6);
    for (uint64_t i = 0; i < positions; ++i) {
      const uint64_t count = std::max<uint64_t>(spec.min_args, i + 1);
      std::string text = "=" + std::string(spec.name) + "(";
      for (uint64_t k = 0; k < count; ++k) {
        if (k > 0) text += ",";
        text += k == i ? "A1:A3" : "1";
      }
      text += ")";
      SCOPED_TRACE(text);
      const std::optional<Formula> legacy = legacy_formula(workbook, 0, 5, 5, Formula::parse_input(text));
      const bool kept_whole = !legacy || legacy->text.view().find("@A1:A3") == std::string_view::npos;
      EXPECT_EQ(kept_whole, spec.scalar_mark(i) == 0) << (legacy ? std::string(legacy->text.view()) : "unchanged");
      ++(kept_whole ? whole : intersected);
    }
  }
  EXPECT_GT(whole, 300u);
  EXPECT_GT(intersected, 300u);

  // Signs and percents inside an argument in array context stay whole.
  struct Case {
    const char* formula;
    const char* legacy;  // "" when nothing changes
  };
  const Case cases[] = {
      {"=SUMPRODUCT(-A1:A5,B1:B5)", ""},
      {"=SUMPRODUCT(+A1:A5,B1:B5%)", ""},
      {"=SUMPRODUCT(--(A1:A5>2),B1:B5)", ""},
      {"=DAVERAGE(A24:E30,D2,A19:C21)", ""},
      {"=FVSCHEDULE(1,{0.09,0.11,0.1})", ""},
      {"=TYPE({1,2,3})", ""},
      {"=WORKDAY(A1,5,C1:C9)", ""},
      {"=NETWORKDAYS(A1,B1,(C1:C3,E1:E3))", ""},
      {"=SUM((A1:A3,C1:C3))", ""},
      {"=LARGE((A1:A3,C1:C3),2)", ""},
      {"=RANK(A1,(A1:A3,C1:C3))", ""},
      {"=DPRODUCT(A1:C9,2,E1:E2)", ""},
      {"=ABS(-A1:A5)", "ABS(-@A1:A5)"},
      {"=IF(A1:A3,1,2)", "IF(@A1:A3,1,2)"},
      // No "@" the file does not hold, however deep a formula nests.
      {"=1+----------------------------------------------------------------------1", ""},
      {"=A1:A3+------------------------------------------------------------------------1",
       "@A1:A3+------------------------------------------------------------------------1"},
      // Inside an argument taken whole the values below are evaluated as
      // arrays, as the writer of a legacy file did; a reference there is
      // still intersected.
      {"=COLUMNS(SIN({2,3,4}+1)+1)", ""},
      {"=COUNT(ABS(FREQUENCY(E34:E40,E34:E40)))", ""},
      {"=MODE(ROUND({1,2,2,3},0),4)", ""},
      {"=STDEV(ROUND({1,2,3},1))", ""},
      {"=AVERAGE(IF(FREQUENCY(A1:A7,A1:A7)>0,1,0))", ""},
      {"=SUM(IF({1,2,3}>1,1,0))", ""},
      {"=SUM(IF(A1:A3>1,1,0))", "SUM(IF(@A1:A3>1,1,0))"},
      {"=SUM(ABS(A1:A3))", "SUM(ABS(@A1:A3))"},
      {"=SUM(A1:A5*B1:B5)", "SUM(@A1:A5*@B1:B5)"},
      {"=COUNT(ABS(IF(A1,B1:B3,C1:C3)))", "COUNT(ABS(@IF(A1,B1:B3,C1:C3)))"},
      // Outside such an argument the intersections stay.
      {"=ABS(FREQUENCY(E34:E40,E34:E40))", "ABS(@FREQUENCY(E34:E40,E34:E40))"},
      {"=SIN({2,3,4}+1)+COLUMNS(A1:C1)", "SIN(@{2,3,4}+1)+COLUMNS(A1:C1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    const std::optional<Formula> legacy = legacy_formula(workbook, 0, 5, 5, Formula::parse_input(c.formula));
    EXPECT_EQ(legacy ? std::string(legacy->text.view()) : std::string(), c.legacy);
  }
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
