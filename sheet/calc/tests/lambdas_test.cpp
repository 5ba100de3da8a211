// LET, LAMBDA, ISOMITTED, applying lambdas, and the lambda array forms.
#include <gtest/gtest.h>

#include <string>

#include "sheet/calc/evaluator.h"
#include "sheet/calc/forms.h"
#include "sheet/calc/lambdas.h"
#include "sheet/calc/tests/test_host.h"
#include "sheet/formula/parser.h"

namespace tavix {
namespace {

class Lambdas : public ::testing::Test {
protected:
  void SetUp() override {
    h.set_cells({{"A1", "1"}, {"B1", "2"}, {"C1", "3"}, {"A2", "4"}, {"B2", "5"}, {"C2", "6"}});
  }
  void run(std::initializer_list<FormulaCase> cases) { expect_values(h, cases, "F10"); }
  std::string ref(const char* formula) { return show(h.eval_result(formula, "F10"), h.workbook()); }
  TestHost h;
};

TEST_F(Lambdas, Let) {
  run({
      {"=LET(x,2,y,x*3,x+y)", "8"},
      {"=LET(x,1,x,2,x)", "2"},  // the newer binding hides the older
      {"=LET(x,1,LET(x,5,x)+x)", "6"},
      {"=LET(Total,3,TOTAL*2)", "6"},  // ASCII case is ignored
      {"=LET(1,2,3)", "#VALUE!"},
      {"=LET(x,1)", "#VALUE!"},
      {"=LET(x,1/0,IFERROR(x,7))", "7"},
      {"=LET(r,A1:B2,SUM(r))", "12"},
      {"=LET(r,A1:B2,ROWS(r))", "2"},
      // The bindings end with the LET, also when its result is an error.
      {"=LET(x,1,x)+x", "#NAME?"},
      {"=IFERROR(LET(x,1,LET(y,2,1/0)),0)+IFERROR(y,5)", "5"},
  });
  // The name is bound to the reference itself.
  EXPECT_EQ(ref("=LET(r,A1:B2,r)"), "Sheet1!A1:B2");
}

TEST_F(Lambdas, LambdaAndApplication) {
  run({
      {"=LAMBDA(x,x+1)(2)", "3"},
      {"=LAMBDA(x,y,x+y)(1,2)", "3"},
      {"=LAMBDA(x,y,x+y)(1)", "#VALUE!"},
      {"=LAMBDA(x,x+1)()", "1"},  // one parameter, no argument: empty
      {"=LAMBDA(x,ISOMITTED(x))()", "TRUE"},
      {"=LAMBDA(x,[y],IF(ISOMITTED(y),x,x+y))(1)", "#VALUE!"},
      {"=LAMBDA(x,[y],IF(ISOMITTED(y),x,x+y))(1,)", "1"},
      {"=LAMBDA(x,[y],IF(ISOMITTED(y),x,x+y))(1,2)", "3"},
      {"=LAMBDA(1,2)", "#VALUE!"},
      {"=LAMBDA(x,x)", "#CALC!"},  // a lambda as a cell value
      {"=LET(a,10,LAMBDA(x,x+a))(1)", "11"},
      {"=LET(a,10,f,LAMBDA(x,x+a),LET(a,20,f(1)))", "11"},
      // b is bound after the lambda was made and is not a parameter.
      {"=LET(f,LAMBDA(x,x+b),LET(b,5,f(1)))", "#NAME?"},
      // A parameter hides a captured name of the same spelling.
      {"=LET(x,100,LAMBDA(x,x*2)(3))", "6"},
      {"=LAMBDA(r,SUM(r))(A1:C1)", "6"},
      {"=LAMBDA(r,ROWS(r))(A1:A3)", "3"},
      {"=ISOMITTED(5)", "FALSE"},
      {"=ISOMITTED()", "FALSE"},
      {"=LET(x,1,ISOMITTED(x))", "FALSE"},
  });
  // A reference argument is bound as a reference.
  EXPECT_EQ(ref("=LAMBDA(r,r)(A1:A3)"), "Sheet1!A1:A3");
}

TEST_F(Lambdas, Map) {
  run({
      {"=MAP({1,2,3},LAMBDA(x,x*2))", "{2,4,6}"},
      {"=MAP({1,2},{10;20},LAMBDA(a,b,a+b))", "{11,12;21,22}"},
      {"=MAP({1,2},{1,2,3},LAMBDA(a,b,a+b))", "{2,4,#N/A}"},
      {"=MAP({1,2},SUM)", "{1,2}"},
      {"=MAP(A1:C1,LAMBDA(x,x*10))", "{10,20,30}"},
      {"=MAP(5,LAMBDA(x,x+1))", "{6}"},  // a scalar is a 1 x 1 array
      {"=MAP({1,2},LAMBDA(x,1/(x-1)))", "{#DIV/0!,1}"},
      {"=MAP({1,2},3)", "#VALUE!"},
      {"=MAP({1,2},NOSUCHFN)", "#VALUE!"},
  });
}

TEST_F(Lambdas, ReduceAndScan) {
  run({
      {"=REDUCE(0,{1,2,3},LAMBDA(a,b,a+b))", "6"},
      {"=SCAN(0,{1,2,3},LAMBDA(a,b,a+b))", "{1,3,6}"},
      {"=SCAN(1,{1,2;3,4},LAMBDA(a,b,a*b))", "{1,2;6,24}"},
      {"=REDUCE(0,{1,2},LAMBDA(a,a))", "#VALUE!"},
      {"=REDUCE(0,A1:C2,LAMBDA(a,b,a+b))", "21"},
      {"=REDUCE(,{1,2},LAMBDA(a,b,a+b))", "3"},
  });
}

TEST_F(Lambdas, ByRowAndByCol) {
  run({
      {"=BYROW({1,2;3,4},LAMBDA(r,SUM(r)))", "{3;7}"},
      {"=BYCOL({1,2;3,4},LAMBDA(c,SUM(c)))", "{4,6}"},
      {"=BYROW({1,2;3,4},SUM)", "{3;7}"},
      {"=BYROW(A1:C2,SUM)", "{6;15}"},
      {"=BYROW(A1:C2,sum)", "{6;15}"},
      {"=BYROW(A1:C2,NOSUCHFN)", "#VALUE!"},
      {"=BYROW(A1:C2,LAMBDA(1))", "#VALUE!"},  // a lambda without parameters
      // A bound name is a variable even when it spells a function.
      {"=LET(SUM,LAMBDA(x,\"mine\"),BYROW(A1:B2,SUM))", "{\"mine\";\"mine\"}"},
  });
}

TEST_F(Lambdas, MakeArray) {
  run({
      {"=MAKEARRAY(2,3,LAMBDA(r,c,r*c))", "{1,2,3;2,4,6}"},
      {"=MAKEARRAY(1.9,2.9,LAMBDA(r,c,c))", "{1,2}"},
      {"=MAKEARRAY(0,3,LAMBDA(r,c,1))", "#VALUE!"},
      {"=MAKEARRAY(4001,4000,LAMBDA(r,c,1))", "#VALUE!"},
      {"=MAKEARRAY(1E+300,1E+300,LAMBDA(r,c,1))", "#VALUE!"},
      {"=MAKEARRAY(1/0,2,LAMBDA(r,c,1))", "#DIV/0!"},
      {"=MAKEARRAY(2,2,LAMBDA(r,1))", "#VALUE!"},
  });
}

TEST_F(Lambdas, EndlessRecursionStopsWithCalc) {
  // A lambda that calls itself through a defined name, and one handed to
  // itself as an argument: both end at the nesting limit, and the rest of
  // the formula still evaluates.
  h.define_name("Forever", "LAMBDA(n,Forever(n+1))");
  run({
      {"=Forever(1)", "#CALC!"},
      {"=IFERROR(Forever(1),\"stopped\")", "\"stopped\""},
      {"=LET(f,LAMBDA(g,n,g(g,n+1)),f(f,1))", "#CALC!"},
      {"=MAP({1,2},LAMBDA(x,Forever(x)))", "{#CALC!,#CALC!}"},
  });
  // A recursion that ends inside the limit works. (A call written
  // Fact(...) is the FACT function, so Fatt recurses and Fact does not.)
  h.define_name("Fact", "LAMBDA(n,IF(n<=1,1,n*Fact(n-1)))");
  h.define_name("Fatt", "LAMBDA(n,IF(n<=1,1,n*Fatt(n-1)))");
  run({{"=Fact(10)", "3628800"}, {"=Fatt(10)", "3628800"}});
}

// A lambda calling itself twice per level stays inside
// the nesting limit yet doubles its work at every level; the evaluation's
// work budget ends it with #CALC!. Evaluated with a small budget so the
// test is quick; each case gives the value it gives under the full budget.
TEST_F(Lambdas, WorkBudgetEndsRunawayRecursion) {
  h.define_name("k", "LAMBDA(n,k(n+1)+k(n+1))");
  h.define_name("Fact", "LAMBDA(n,IF(n<=1,1,n*Fact(n-1)))");
  h.define_name("Fatt", "LAMBDA(n,IF(n<=1,1,n*Fatt(n-1)))");
  struct Budgeted {
    const char* formula;
    uint64_t budget;
    const char* want;
  };
  const Budgeted cases[] = {
      {"=k(1)", 10'000, "#CALC!"},
      {"=IFERROR(k(1),\"stopped\")", 10'000, "\"stopped\""},
      {"=LET(f,LAMBDA(g,n,g(g,n+1)+g(g,n+1)),f(f,1))", 10'000, "#CALC!"},
      // Every application and every function call is a step, lifted
      // elements included.
      // 100 applications of 8 steps, 100 calls of ABS, one of SUM.
      {"=SUM(MAP(ROW(A1:A100),LAMBDA(x,ABS(x))))", 900, "#CALC!"},
      {"=SUM(MAP(ROW(A1:A100),LAMBDA(x,ABS(x))))", 901, "5050"},
      {"=SUM(ABS(ROW(A1:A100)))", 101, "#CALC!"},
      {"=SUM(ABS(ROW(A1:A100)))", 102, "5050"},
      // An application inside another costs for both: g 8 steps, f 16.
      {"=LET(f,LAMBDA(x,x),g,LAMBDA(y,f(y)),g(1))", 23, "#CALC!"},
      {"=LET(f,LAMBDA(x,x),g,LAMBDA(y,f(y)),g(1))", 24, "1"},
      // MAP's applications run inside none: 8 steps each, as at the top.
      {"=LET(f,LAMBDA(x,x),SUM(MAP({1,2,3},f)))", 24, "#CALC!"},
      {"=LET(f,LAMBDA(x,x),SUM(MAP({1,2,3},f)))", 25, "6"},
      {"=Fact(10)", 1000, "3628800"},
      // A recursion that ends fits a small budget: 10 applications at
      // depths 0 to 9 (8 + 16 + ... + 80 = 440 steps) and 10 reads of the
      // name at the same depths (440 + 10 x 32 characters).
      {"=Fatt(10)", 1199, "#CALC!"},
      {"=Fatt(10)", 1200, "3628800"},
  };
  for (const Budgeted& c : cases) {
    SCOPED_TRACE(c.formula);
    auto tree = parse_formula(c.formula);
    ASSERT_TRUE(tree);
    Evaluator ev(h, 0, 9, 5);
    ev.work_left = c.budget;
    EXPECT_EQ(show(ev.result_to_value(ev.evaluate_expr(*tree))), c.want);
  }
}

// Under the full budget a runaway took 3 s through LET and 9 s through
// a name before it gave #CALC!; charged for its depth it ends at once,
// while recursions that end (down to the nesting limit, about 130 levels
// of a call inside an operator) and heavy flat work still give their
// values. (Fatt, not Fact: a call written Fact(...) is the FACT function.)
TEST_F(Lambdas, FullBudgetEndsRunawaysQuicklyAndKeepsDeepRecursions) {
  h.define_name("k", "LAMBDA(n,k(n+1)+k(n+1))");
  h.define_name("Fatt", "LAMBDA(n,IF(n<=1,1,n*Fatt(n-1)))");
  h.define_name("Giu", "LAMBDA(n,IF(n<=0,\"fine\",Giu(n-1)))");
  h.define_name("Fibo", "LAMBDA(n,IF(n<2,n,Fibo(n-1)+Fibo(n-2)))");
  run({
      {"=k(1)", "#CALC!"},
      {"=LET(f,LAMBDA(g,n,g(g,n+1)+g(g,n+1)),f(f,1))", "#CALC!"},
      {"=Fatt(130)", "6.46685548922047E+219"},
      {"=LET(f,LAMBDA(g,n,IF(n=0,0,n+g(g,n-1))),f(f,130))", "8515"},
      {"=Giu(170)", "\"fine\""},
      {"=Fibo(15)", "610"},
      {"=SUM(MAKEARRAY(300,300,LAMBDA(r,c,r*c)))", "2038522500"},
  });
}

TEST(LambdaParameters, FunctionNameParameters) {
  EXPECT_EQ(function_lambda_parameter(0), "_xleta.0");
  EXPECT_EQ(function_lambda_parameter(12), "_xleta.12");
}

}  // namespace
}  // namespace tavix
