// The text, information and logical catalogues reached from real formulas
// through the process-wide registry, and the calls the evaluator answers
// itself or hands over: CHOOSE with an array index goes to the registry's
// CHOOSE, an odd IFS count is the evaluator's #VALUE!, and an error case
// value never matches in SWITCH.
#include <gtest/gtest.h>

#include "sheet/calc/tests/test_host.h"

namespace tavix {
namespace {

class TextInformationFormulas : public ::testing::Test {
protected:
  void SetUp() override {
    // C2 stays empty
    h.set_cells({
        {"A1", "a,b;c,d,e"}, {"A2", "hello WORLD"}, {"B1", "-"}, {"B2", "+"}, {"C1", "x"},
    });
  }
  void run(std::initializer_list<FormulaCase> cases) { expect_values(h, cases, "F10"); }
  TestHost h;
};

TEST_F(TextInformationFormulas, ChoiceCallsTheEvaluatorHandsOver) {
  run({
      {"=CHOOSE({1;2},{\"x\",\"y\"},\"b\")", "{\"x\",\"y\";\"b\",\"b\"}"},
      {"=INDEX(CHOOSE({1,2},\"a\",\"b\"),2)", "\"b\""},
      {"=CHOOSE({1,3},\"a\",\"b\")", "{\"a\",#VALUE!}"},
      // The evaluator refuses an odd IFS count before evaluating anything;
      // the registry's #N/A for it is reached only by other callers.
      {"=IFS(TRUE,1,FALSE)", "#VALUE!"},
      // An error case value is skipped by the evaluator's SWITCH.
      {"=SWITCH(2,1/0,\"a\",2,\"b\")", "\"b\""},
  });
}

TEST_F(TextInformationFormulas, TextFunctions) {
  run({
      {"=LEN(1.5)", "3"},
      {"=PROPER(A2)", "\"Hello World\""},
      {"=TEXTJOIN(B1:B2,TRUE,1,2,3,4)", "\"1-2+3-4\""},
      {"=TEXTSPLIT(A1,\",\",\";\")", "{\"a\",\"b\",#N/A;\"c\",\"d\",\"e\"}"},
      {"=TEXTAFTER(\"aaa\",\"aa\",-1)", "\"a\""},
      {"=SUBSTITUTE(\"aaa\",\"aa\",\"b\")", "\"ba\""},
      {"=REPT(\"ab\",16384)", "#VALUE!"},
      {"=FIND(\"\",\"abc\",4)", "#VALUE!"},
      {"=SEARCH(\"~*\",\"a*b\")", "2"},
      {"=REGEXEXTRACT(\"a1b22\",\"[0-9]+\",1)", "{\"1\";\"22\"}"},
      {"=REGEXREPLACE(\"a1\",\"([0-9])\",\"[$1x]\")", "\"a[1x]\""},
      {"=REGEXREPLACE(\"a1b2\",\"[0-9]\",\"#\",-2)", "\"a#b2\""},
      {"=REGEXTEST(\"x\",\"(\")", "#VALUE!"},
      {"=ARRAYTOTEXT({1,\"a\";TRUE,#N/A},1)", "\"{1,\"a\";TRUE,#N/A}\""},  // show() does not double quotes
      {"=NUMBERVALUE(\"1.234,5\",\",\",\".\")", "1234.5"},
      {"=DOLLAR(-1234.567)", "\"($1,234.57)\""},
      {"=VALUE(\"(12)\")", "-12"},
      {"=LEN(A1:A2)", "{9;11}"},
      {"=UPPER(\"stra\xC3\x9F" "e\")", "\"STRASSE\""},
  });
}

TEST_F(TextInformationFormulas, InformationAndLogicalFunctions) {
  run({
      {"=ISBLANK(C2)", "TRUE"},
      {"=ISBLANK(\"\")", "FALSE"},
      {"=TYPE(C1)", "2"},
      {"=TYPE({\"a\"})", "64"},
      {"=TYPE(C1:C2)", "64"},
      {"=ERROR.TYPE(#CALC!)", "14"},
      {"=ISEVEN(TRUE)", "#VALUE!"},
      {"=INFO(\"System\")", "\"pcdos\""},
      {"=ENCODEURL(\"a b/\xC3\xA9\")", "\"a%20b%2F%C3%A9\""},
      {"=HYPERLINK(\"http://x\",C2)", "0"},
      {"=WEBSERVICE(\"http://127.0.0.1/\")", "#VALUE!"},
      {"=AND(TRUE,\"yes\")", "#VALUE!"},
      {"=AND(1,)", "FALSE"},
      {"=AND(TRUE,C1:C2)", "TRUE"},
      {"=OR({0,0,#N/A})", "#N/A"},
      {"=XOR(TRUE,TRUE,TRUE)", "TRUE"},
      {"=NOT(A1:A2)", "{#VALUE!;#VALUE!}"},
      {"=N(C1)", "0"},
  });
}

}  // namespace
}  // namespace tavix
