// A tiny formula language for the model's tests.
//
// The real parser and printer live in the formula layer above the model;
// these tests need only enough of a language to build trees:
//   formula := term { op term }        op: + - * / & (left to right, no precedence)
//   term    := number | "text" | NAME | NAME ( [formula { , formula }] ) | ( formula )
// NAME is letters, digits, '_' and '.', starting with a letter or '_'.
// Blanks between tokens are skipped. The printer writes no blanks, so
// "sum( 1 , 2 )" prints as "sum(1,2)"; names keep their letter case.
#pragma once

#include "sheet/model/formula_language.h"

namespace tavix::testing {

class StubFormulaLanguage final : public FormulaLanguage {
public:
  std::expected<std::unique_ptr<FormulaTree>, std::string> parse(std::string_view text) const override;
  std::string print(const FormulaTree& tree) const override;
  std::unique_ptr<FormulaTree> rename_calls(std::unique_ptr<FormulaTree> tree, const CallRenameRule& rule) const override;
};

// Installs the stub for the life of the object, then puts back what was
// installed before.
class StubLanguageScope {
public:
  StubLanguageScope();
  ~StubLanguageScope();
  StubLanguageScope(const StubLanguageScope&) = delete;
  StubLanguageScope& operator=(const StubLanguageScope&) = delete;

private:
  const FormulaLanguage* previous_;
};

// The stub's tree of a text, for building expectations; aborts the test
// with a failed assertion when the text does not parse.
std::unique_ptr<FormulaTree> stub_tree(std::string_view text);

}  // namespace tavix::testing
