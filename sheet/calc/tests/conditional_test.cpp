// IF, IFS, IFERROR, IFNA, CHOOSE, SWITCH and TEXT: results, which branches
// are evaluated, branches that stay references, and the element-wise forms
// over arrays.
#include <gtest/gtest.h>

#include <string>

#include "sheet/calc/conditional.h"
#include "sheet/calc/tests/test_host.h"
#include "sheet/functions/choice.h"
#include "sheet/functions/registry.h"

namespace tavix {
namespace {

void run(TestHost& h, std::initializer_list<FormulaCase> cases, const char* at = "E10") {
  expect_values(h, cases, at);
}

class Conditional : public ::testing::Test {
protected:
  void SetUp() override {
    h.set_cells({
        {"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"B1", "10"}, {"B2", "20"}, {"B3", "30"},
        {"B4", "40"},
    });
  }
  TestHost h;
};

TEST_F(Conditional, If) {
  run(h, {
      {"=IF(TRUE)", "TRUE"},
      {"=IF(FALSE,1)", "FALSE"},
      {"=IF(TRUE,,1)", "0"},
      {"=IF(FALSE,1,)", "0"},
      {"=IF(\"yes\",1,2)", "#VALUE!"},
      {"=IF(\"true\",1,2)", "1"},
      {"=IF(#N/A,1,2)", "#N/A"},
      {"=IF(C1,1,2)", "2"},  // an empty cell is FALSE
      {"=IF(A1:A2,1,2)", "{1;1}"},  // a range condition is read as an array
  });
}

TEST_F(Conditional, IfOverArrays) {
  run(h, {
      {"=IF({TRUE,FALSE},1,2)", "{1,2}"},
      {"=IF({1;0},{\"a\",\"b\"},\"c\")", "{\"a\",\"b\";\"c\",\"c\"}"},
      {"=IF({1,2,3},{1,2},0)", "{1,2,#N/A}"},
      {"=IF({1,#DIV/0!,\"x\"},1,0)", "{1,#DIV/0!,#VALUE!}"},
      {"=IF({TRUE,FALSE})", "{TRUE,FALSE}"},
      // The range is read into a 2 x 1 array first, so the result is 2 x 2.
      {"=IF({TRUE,FALSE},A1:A2,0)", "{1,0;2,0}"},
  });
}

TEST_F(Conditional, OnlyTheChosenBranchIsEvaluated) {
  // NOW() tells the host it ran; a branch that is not chosen must not.
  h.eval("=IF(FALSE,NOW(),1)");
  h.eval("=IF(TRUE,1,NOW())");
  h.eval("=IFS(FALSE,NOW(),TRUE,1,TRUE,NOW())");
  h.eval("=CHOOSE(1,2,NOW())");
  h.eval("=SWITCH(1,1,\"one\",NOW(),\"x\")");
  h.eval("=IFERROR(1,NOW())");
  EXPECT_EQ(h.volatile_notices, 0);
  // An array condition needs both branches, each evaluated once.
  h.eval("=IF({TRUE,FALSE},NOW(),NOW())");
  EXPECT_EQ(h.volatile_notices, 2);
}

TEST_F(Conditional, ChosenBranchStaysAReference) {
  const Workbook& book = h.workbook();
  EXPECT_EQ(show(h.eval_result("=IF(TRUE,A1:A3,B1:B3)", "E10"), book), "Sheet1!A1:A3");
  EXPECT_EQ(show(h.eval_result("=CHOOSE(2,A1,B1:B4)", "E10"), book), "Sheet1!B1:B4");
  EXPECT_EQ(show(h.eval_result("=IFS(FALSE,A1,TRUE,B2)", "E10"), book), "Sheet1!B2");
  EXPECT_EQ(show(h.eval_result("=SWITCH(2,2,A1:A2)", "E10"), book), "Sheet1!A1:A2");
  // IFERROR without an error returns the reference itself, not its values.
  EXPECT_EQ(show(h.eval_result("=IFERROR(A1:B2,0)", "E10"), book), "Sheet1!A1:B2");
  run(h, {
      {"=SUM(IF(TRUE,A1:A3,B1:B3))", "6"},
      {"=SUM(IF(FALSE,A1:A3,B1:B3))", "60"},
      {"=SUM(CHOOSE(2,A1,B1:B4))", "100"},
      {"=ROWS(CHOOSE(2,A1,B1:B4))", "4"},
      {"=ROWS(IF(FALSE,A1,A1:A3))", "3"},
  });
}

TEST_F(Conditional, Ifs) {
  run(h, {
      {"=IFS(FALSE,1,TRUE,2)", "2"},
      {"=IFS(FALSE,1)", "#N/A"},
      {"=IFS(1/0,1,TRUE,2)", "#DIV/0!"},
      {"=IFS(\"maybe\",1)", "#VALUE!"},
      {"=IFS(TRUE)", "#VALUE!"},  // odd count refused before anything runs
      {"=IFS({FALSE,TRUE},1,TRUE,2)", "2"},  // an array condition: its first element
  });
}

TEST_F(Conditional, IfErrorAndIfNa) {
  h.set("C1", "=1/0");
  run(h, {
      {"=IFERROR(1/0,\"x\")", "\"x\""},
      {"=IFNA(1/0,\"x\")", "#DIV/0!"},
      {"=IFNA(#N/A,\"x\")", "\"x\""},
      {"=IFERROR(C1,\"x\")", "\"x\""},
      {"=IFERROR({1,#N/A;#DIV/0!,4},0)", "{1,0;0,4}"},
      {"=IFNA({1,#N/A;#DIV/0!,4},0)", "{1,0;#DIV/0!,4}"},
      // The fallback is evaluated once and may itself be an array.
      {"=IFERROR({1,#N/A},{7,8})", "{1,{7,8}}"},
      // A reference of two areas cannot be read as one value: #VALUE!.
      {"=IFERROR((A1,B1),\"two\")", "\"two\""},
      {"=IFERROR(LAMBDA(x,x),1)", "#CALC!"},  // a lambda passes untouched
  });
}

TEST_F(Conditional, Choose) {
  run(h, {
      {"=CHOOSE(2.9,\"a\",\"b\",\"c\")", "\"b\""},
      {"=CHOOSE(0,\"a\")", "#VALUE!"},
      {"=CHOOSE(3,\"a\",\"b\")", "#VALUE!"},
      {"=CHOOSE(-1,\"a\")", "#VALUE!"},
      {"=CHOOSE(\"2\",\"a\",\"b\")", "\"b\""},
      {"=CHOOSE(\"two\",\"a\",\"b\")", "#VALUE!"},
      {"=CHOOSE(1E+300,\"a\")", "#VALUE!"},
      {"=CHOOSE(#REF!,\"a\")", "#REF!"},
      {"=CHOOSE(A2,\"a\",\"b\")", "\"b\""},
  });
}

TEST_F(Conditional, ChooseWithAnArrayIndexGoesToTheRegistry) {
  // The registry's CHOOSE picks element by element over every argument.
  std::vector<FunctionSpec> entries(FunctionRegistry::global().entries().begin(),
                                    FunctionRegistry::global().entries().end());
  entries.push_back(FunctionSpec{"CHOOSE", kMarksWhole, "CHOOSE(index_num, value1, ...)",
                                 "Picks a value from the list by its position.", 2,
                                 kUnboundedArgs, fn_choose, FunctionCategory::Lookup});
  FunctionRegistry with_choose(std::move(entries));
  h.registry = &with_choose;
  run(h, {
      {"=CHOOSE({1,2},\"a\",\"b\")", "{\"a\",\"b\"}"},
      {"=CHOOSE({1;2},{\"x\",\"y\"},\"b\")", "{\"x\",\"y\";\"b\",\"b\"}"},
      // Ranges arrive read into arrays.
      {"=CHOOSE({1,2},A1,B1:B2)", "{1,10;1,20}"},
      {"=CHOOSE(A1:A2,\"a\",\"b\")", "{\"a\";\"b\"}"},
  });
  // A registry without CHOOSE has no function to hand the call to.
  FunctionRegistry without_choose(std::vector<FunctionSpec>{});
  h.registry = &without_choose;
  run(h, {{"=CHOOSE({1,2},\"a\",\"b\")", "#NAME?"}, {"=CHOOSE(2,\"a\",\"b\")", "\"b\""}});
  h.registry = nullptr;
}

TEST_F(Conditional, Switch) {
  run(h, {
      {"=SWITCH(2,1,\"one\",2,\"two\")", "\"two\""},
      {"=SWITCH(3,1,\"one\",\"other\")", "\"other\""},
      {"=SWITCH(3,1,\"one\",2,\"two\")", "#N/A"},
      {"=SWITCH(C1,0,\"zero\")", "\"zero\""},  // C1 is empty
      {"=SWITCH(C1,\"\",\"empty text\")", "\"empty text\""},
      {"=SWITCH(C1,FALSE,\"false\")", "\"false\""},
      {"=SWITCH(1,1/0,\"bad\",1,\"one\")", "\"one\""},
      {"=SWITCH(1,TRUE,\"bool\",\"none\")", "\"none\""},  // kinds must agree
      {"=SWITCH(\"ABC\",\"abc\",\"caseless\")", "\"caseless\""},
      {"=SWITCH(1/0,1,\"x\")", "#DIV/0!"},
  });
}

TEST_F(Conditional, Text) {
  run(h, {
      {"=TEXT(1.5,\"0.00\")", "\"1.50\""},
      {"=TEXT({1,2},\"0.00\")", "{\"1.00\",\"2.00\"}"},
      {"=TEXT(1,{\"0\",\"0.0\"})", "{\"1\",\"1.0\"}"},
      {"=TEXT({1;2},{\"0\",\"0.0\"})", "{\"1\",\"1.0\";\"2\",\"2.0\"}"},
      {"=TEXT({1,2,3},{\"0\",\"0.0\"})", "{\"1\",\"2.0\",#N/A}"},
      {"=TEXT(#N/A,\"0\")", "#N/A"},
      {"=TEXT(1,#N/A)", "#N/A"},
      {"=TEXT(1,\"\")", "\"\""},
      {"=TEXT(1,0)", "\"1\""},
  });
}

TEST_F(Conditional, TextUsesTheWorkbookDateSystem) {
  EXPECT_EQ(show(h.eval("=TEXT(0,\"yyyy\")")), "\"1900\"");
  h.book().date_system = DateSystem::D1904;
  EXPECT_EQ(show(h.eval("=TEXT(0,\"yyyy\")")), "\"1904\"");
}

TEST(ElementWise, HugeBroadcastsAreRefused) {
  // 5,000 rows of conditions against a 5,000-column branch would be 25
  // million elements.
  Array cond = Array::from_column(std::vector<Value>(5000, Value::boolean(true)));
  Value row = Value::from_array(Array::from_row(std::vector<Value>(5000, Value::number(1))));
  EXPECT_EQ(show(if_elementwise(cond, row, Value::number(0))), "#NUM!");
  Value column = Value::from_array(std::move(cond));
  EXPECT_EQ(show(text_broadcast(column, row, false)), "#NUM!");
}

}  // namespace
}  // namespace tavix
