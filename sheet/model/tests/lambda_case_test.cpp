/*
 * Checks that calls to workbook names defined as LAMBDAs take the spelling of the defined name,
 * and that what needs no rewrite keeps its identity. The tests move from the text predicate and
 * the name lookup up to respell_all_lambda_calls, which goes through cell formulas and the
 * formulas of the names themselves. Parsing depends on the language that StubLanguageScope
 * provides, so a test that expects a rewrite creates the scope before its formulas. Sharing is
 * tested by comparing addresses with those held before the call, often through a copy of the
 * workbook.
 */
#include "sheet/model/lambda_case.h"

#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "stub_formula_language.h"

namespace tavix {
namespace {

using testing::StubLanguageScope;
using testing::stub_tree;

DefinedName name_of(std::string name, std::string formula, std::optional<uint64_t> scope = std::nullopt) {
  return DefinedName{std::move(name), scope, std::move(formula), "", false};
}

// Dereferences the cell and its formula unchecked, so the position must hold a formula. The result
// refers into the workbook; fetch it again after a respell, which may have replaced the record.
const Formula& formula_at(const Workbook& wb, std::size_t sheet, uint32_t row, uint32_t col) {
  return *wb.sheet(sheet)->cell_at(row, col)->formula;
}

TEST(LambdaCase, WhatCountsAsALambdaDefinition) {
  const auto f = [&](const auto& formula) { return is_lambda_definition(name_of("N", formula)); };
  expect_results<const char*, bool>(f, {
      {"LAMBDA(x, x*2)", true},
      {"=lambda(x,x)", true},
      {"==  \xC2\xA0LaMbDa(", true},  // every "=", then Unicode white space
      {"LAMBDA (x)", false},
      {"LAMBDA", false},
      {" =LAMBDA(x)", false},  // the blank comes first: the "=" stays
      {"SUM(1)", false},
      {"", false},
  });
  const std::string names[] = {"MyFunc", "MYFUNC", "Ü"};
  // Both "MyFunc" and "MYFUNC" match here, so this also shows that the earlier entry wins.
  EXPECT_EQ(respell_lambda_call(names, "myfunc"), "MyFunc");
  EXPECT_EQ(respell_lambda_call(names, "ü"), std::nullopt) << "only ASCII letters fold";
  EXPECT_EQ(respell_lambda_call(names, "MyFun"), std::nullopt);
}

TEST(LambdaCase, RespellAllRewritesCallsAndKeepsUnchangedRecords) {
  StubLanguageScope lang;
  Workbook wb;
  // MyFunc is the one LAMBDA here. Uses and Broken call it, but Broken lacks its closing
  // parenthesis and so yields no tree to rewrite.
  wb.names.mut() = {name_of("MyFunc", "LAMBDA(x, x*2)"), name_of("Plain", "1+2"),
                    name_of("Uses", "myfunc(1) + 1"), name_of("Broken", "myfunc(")};
  Sheet* s = wb.sheet_mut(0);
  s->set_cell(0, 0, Cell::from_formula(Formula::parse_input("=myfunc(3)+MYFUNC(4)")));
  s->set_cell(0, 1, Cell::from_formula(Formula::parse_input("=MyFunc(5)")));
  s->set_cell(0, 2, Cell::from_formula(Formula::parse_input("=SUM(myfunc(1))")));
  s->set_cell(0, 3, Cell::from_formula(Formula::from_text("myfunc(7", std::nullopt)));  // does not parse
  s->set_cell(0, 4, Cell::from_formula(Formula::from_text("MYFUNC( 8 )", RangeRef::from_corners(0, 4, 1, 5))));
  // 14 is what the formula gives with x*2: 3*2 + 4*2. It is set by hand, to show that a respell
  // leaves the result alone.
  s->cells.get_mut(0, 0)->value = Value::number(14);
  s->cells.get_mut(0, 0)->style = 3;
  const Formula* kept = wb.sheet(0)->cell_at(0, 1)->formula.get();
  const Formula* broken = wb.sheet(0)->cell_at(0, 3)->formula.get();

  wb.respell_all_lambda_calls();

  EXPECT_EQ(formula_at(wb, 0, 0, 0).text, "MyFunc(3)+MyFunc(4)");
  // The new record must carry a tree that agrees with its new text. The assertion guards the
  // dereference that follows.
  ASSERT_NE(formula_at(wb, 0, 0, 0).cached_tree(), nullptr);
  EXPECT_TRUE(formula_at(wb, 0, 0, 0).cached_tree()->equals(*stub_tree("MyFunc(3)+MyFunc(4)")));
  EXPECT_EQ(wb.sheet(0)->cell_at(0, 0)->value.as_number(), 14) << "value and style stay";
  EXPECT_EQ(wb.sheet(0)->cell_at(0, 0)->style, 3u);
  EXPECT_EQ(wb.sheet(0)->cell_at(0, 1)->formula.get(), kept) << "already spelled so: record kept";
  EXPECT_EQ(formula_at(wb, 0, 0, 2).text, "SUM(MyFunc(1))");
  EXPECT_EQ(wb.sheet(0)->cell_at(0, 3)->formula.get(), broken);
  EXPECT_EQ(formula_at(wb, 0, 0, 4).text, "MyFunc(8)");
  EXPECT_EQ(formula_at(wb, 0, 0, 4).array, RangeRef::from_corners(0, 4, 1, 5)) << "the array range stays";

  EXPECT_EQ((*wb.names)[0].formula, "LAMBDA(x, x*2)") << "no call to respell: text as it was";
  EXPECT_EQ((*wb.names)[1].formula, "1+2");
  EXPECT_EQ((*wb.names)[2].formula, "MyFunc(1)+1") << "reprinted from the rebuilt tree";
  EXPECT_EQ((*wb.names)[2].name, "Uses");
  EXPECT_EQ((*wb.names)[3].formula, "myfunc(");
}

TEST(LambdaCase, FirstOfNamesDifferingInCaseWinsAndBuiltInNamesBendToo) {
  StubLanguageScope lang;
  Workbook wb;
  wb.names.mut() = {name_of("TWICE", "LAMBDA(x,x*2)", 0), name_of("Twice", "LAMBDA(x,x+x)"),
                    name_of("Sum", "LAMBDA(a,b,a+b)")};
  EXPECT_EQ(wb.lambda_names(), (std::vector<std::string>{"TWICE", "Twice", "Sum"}));
  // twice(1) and even the exactly spelled Twice(2) become TWICE, the first match in the list. SUM
  // bends to the name Sum, while MAX has no such name and stays.
  wb.sheet_mut(0)->set_cell(0, 0, Cell::from_formula(Formula::parse_input("=twice(1)+Twice(2)+SUM(1,2)+MAX(1)")));
  wb.respell_all_lambda_calls();
  EXPECT_EQ(formula_at(wb, 0, 0, 0).text, "TWICE(1)+TWICE(2)+Sum(1,2)+MAX(1)");

  auto tree = wb.respell_lambda_calls(stub_tree("sum(twice(1))"));
  EXPECT_EQ(print_formula_tree(*tree), "Sum(TWICE(1))");
}

TEST(LambdaCase, SheetsWithoutChangesStayShared) {
  StubLanguageScope lang;
  Workbook wb;
  wb.sheets.push_back(Shared<Sheet>::make("Other"));
  wb.sheet_mut(0)->set_cell(0, 0, Cell::from_formula(Formula::parse_input("=SUM(1)")));
  wb.sheet_mut(1)->set_cell(0, 0, Cell::from_formula(Formula::parse_input("=f(1)")));
  // This formula calls no LAMBDA name, so the band holding row 500 has nothing to rewrite even
  // once F exists.
  wb.sheet_mut(1)->set_cell(500, 0, Cell::from_formula(Formula::parse_input("=SUM(2)")));

  // Copying the workbook shares its sheets, so equal sheet pointers later mean that neither side
  // made a private copy.
  const Workbook no_lambda = wb;
  wb.respell_all_lambda_calls();  // no LAMBDA names at all
  EXPECT_EQ(wb.sheet(0), no_lambda.sheet(0));
  EXPECT_EQ(wb.sheet(1), no_lambda.sheet(1));
  auto tree = stub_tree("f(1)");
  const FormulaTree* raw = tree.get();
  EXPECT_EQ(wb.respell_lambda_calls(std::move(tree)).get(), raw) << "given back without a walk";

  wb.names.mut().push_back(name_of("F", "LAMBDA(x,x)"));
  const Workbook snapshot = wb;
  wb.respell_all_lambda_calls();
  EXPECT_EQ(wb.sheet(0), snapshot.sheet(0)) << "nothing to change: not made private";
  EXPECT_NE(wb.sheet(1), snapshot.sheet(1));
  EXPECT_EQ(wb.sheet(1)->cells.band(7), snapshot.sheet(1)->cells.band(7)) << "only the written band is copied";
  EXPECT_EQ(formula_at(snapshot, 1, 0, 0).text, "f(1)") << "the snapshot keeps its formula";
  EXPECT_EQ(formula_at(wb, 1, 0, 0).text, "F(1)");
  // F's own formula calls no LAMBDA name, so the list of names must not be detached just because
  // it was walked.
  EXPECT_TRUE(wb.names.shares_with(snapshot.names)) << "no name changed";
}

TEST(LambdaCase, NothingParsesWithoutALanguage) {
  Workbook wb;
  wb.names.mut().push_back(name_of("F", "LAMBDA(x,x)"));
  // f(1) would match F, but without a language there is no tree to walk. The text must stay and
  // the sheet must remain shared.
  wb.sheet_mut(0)->set_cell(0, 0, Cell::from_formula(Formula::from_text("f(1)")));
  const Workbook before = wb;
  wb.respell_all_lambda_calls();
  EXPECT_EQ(wb.sheet(0), before.sheet(0));
  EXPECT_EQ(formula_at(wb, 0, 0, 0).text, "f(1)");
}

}  // namespace
}  // namespace tavix
