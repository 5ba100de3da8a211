// Names in formulas: bindings before defined names, sheet scopes and
// qualifiers, relative references moved by the using cell, tables, and
// names that refer to themselves.
#include <gtest/gtest.h>

#include <string>

#include "sheet/calc/evaluator.h"
#include "sheet/calc/forms.h"
#include "sheet/calc/names.h"
#include "sheet/calc/tests/test_host.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

class Names : public ::testing::Test {
protected:
  void SetUp() override {
    sheet2 = h.add_sheet("Sheet2");
    sheet3 = h.add_sheet("My Sheet");
    h.set_cells({
        {"A1", "1"}, {"B1", "2"}, {"A2", "3"}, {"B2", "4"}, {"C5", "42"}, {"D6", "43"}, {"Sheet2!A1", "100"},
        {"Sheet2!C5", "142"},
    });
  }
  std::string at(const char* formula, const char* where) { return show(h.eval(formula, where)); }
  // evaluate_name on a name text as INDIRECT would hand it over, in A1 of
  // the first sheet.
  std::string name_text(std::string_view text) {
    Evaluator ev(h, 0, 0, 0);
    return show(evaluate_name(ev, text), h.workbook());
  }
  TestHost h;
  uint64_t sheet2 = 0;
  uint64_t sheet3 = 0;
};

TEST_F(Names, BindingComesFirst) {
  h.define_name("X", "10");
  EXPECT_EQ(at("=X+1", "E1"), "11");
  EXPECT_EQ(at("=LET(x,1,x+1)", "E1"), "2");
}

TEST_F(Names, SheetScopeAndQualifier) {
  h.define_name("Rate", "1");
  h.define_name("Rate", "2", sheet2);
  EXPECT_EQ(at("=Rate", "E1"), "1");
  EXPECT_EQ(at("=Rate", "Sheet2!E1"), "2");
  EXPECT_EQ(at("=Sheet2!Rate", "E1"), "2");
  EXPECT_EQ(at("=Sheet2!rate", "E1"), "2");
  // A name scoped to a sheet is evaluated on that sheet.
  h.define_name("Here", "A1", sheet2);
  EXPECT_EQ(at("=Sheet2!Here", "A1"), "100");
  // Quotes around the sheet name, as INDIRECT passes them, are dropped.
  h.define_name("Local", "7", sheet3);
  EXPECT_EQ(name_text("'My Sheet'!Local"), "7");
  EXPECT_EQ(name_text("''My Sheet''!Local"), "7");
  EXPECT_EQ(name_text("My Sheet!Local"), "7");
  EXPECT_EQ(name_text("Local"), "#NAME?");  // scoped elsewhere
  EXPECT_EQ(name_text("Sheet9!Rate"), "#NAME?");
}

TEST_F(Names, RelativeReferencesMoveWithTheUsingCell) {
  h.define_name("Base", "A1");
  EXPECT_EQ(at("=Base", "C5"), "42");
  EXPECT_EQ(at("=Base", "D6"), "43");  // parsed once, moved per use
  EXPECT_EQ(at("=Base", "A1"), "1");
  EXPECT_EQ(at("=Base", "Sheet2!C5"), "142");
  // Written with another sheet's prefix, a workbook-wide name still reads
  // the formula's own sheet.
  EXPECT_EQ(at("=Sheet2!Base", "C5"), "42");
  h.define_name("Fixed", "$A$1");
  EXPECT_EQ(at("=Fixed", "C5"), "1");
  // A reference one row up wraps around from the first row.
  h.define_name("Above", "A1048576");
  h.set("A4", "99");
  EXPECT_EQ(at("=Above", "A5"), "99");
}

TEST_F(Names, NamesOfRangesAndTables) {
  h.define_name("Block", "$A$1:$B$2");
  EXPECT_EQ(at("=SUM(Block)", "E1"), "10");
  EXPECT_EQ(at("=ROWS(Block)", "E1"), "2");
  EXPECT_EQ(show(h.eval_result("=Block", "E1"), h.workbook()), "Sheet1!A1:B2");
  h.set_cells({{"H1", "Item"}, {"H2", "5"}, {"H3", "6"}, {"H4", "99"}});
  h.add_table(0, "Sales", RangeRef::from_corners(0, 7, 3, 7), {"Item"}, true, true);
  EXPECT_EQ(show(h.eval_result("=Sales", "E1"), h.workbook()), "Sheet1!H2:H3");
  EXPECT_EQ(at("=SUM(sales)", "E1"), "11");
  EXPECT_EQ(name_text("Sheet9!Sales"), "#NAME?");
  EXPECT_EQ(at("=Sheet9!Sales", "E1"), "#NAME?");
  // An existing sheet's qualifier does not restrict the table search.
  EXPECT_EQ(at("=SUM(Sheet2!Sales)", "E1"), "11");
  // A table with no data rows is no name.
  h.add_table(0, "Empty", RangeRef::from_corners(0, 9, 0, 9), {"Head"});
  EXPECT_EQ(at("=Empty", "E1"), "#NAME?");
  EXPECT_EQ(at("=NoSuchName", "E1"), "#NAME?");
}

TEST_F(Names, SelfReferenceEndsInCalc) {
  h.define_name("Self", "Self+1");
  h.define_name("Ping", "Pong+1");
  h.define_name("Pong", "Ping+1");
  EXPECT_EQ(at("=Self", "E1"), "#CALC!");
  EXPECT_EQ(at("=Ping", "E1"), "#CALC!");
  EXPECT_EQ(at("=IFERROR(Self,\"caught\")&\"!\"", "E1"), "\"caught!\"");
}

TEST_F(Names, BrokenFormulasAndErrors) {
  h.define_name("Broken", "1+");
  h.define_name("Bad", "1/0");
  EXPECT_EQ(at("=Broken", "E1"), "#NAME?");
  EXPECT_EQ(at("=Bad", "E1"), "#DIV/0!");
}

TEST(NameCache, ParsesEachTextOnce) {
  auto a = parse_name_formula("A1+1");
  auto b = parse_name_formula("A1+1");
  EXPECT_EQ(a.get(), b.get());
  EXPECT_TRUE(a->tree.has_value());
  EXPECT_TRUE(a->relative);
  EXPECT_FALSE(parse_name_formula("$A$1")->relative);
  EXPECT_FALSE(parse_name_formula("1+")->tree.has_value());
  EXPECT_LE(name_cache_size(), kNameCacheLimit);
}

}  // namespace
}  // namespace tavix
