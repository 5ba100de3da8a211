// A test fixture whose formulas read and write in the default language,
// the language in use before it put back when the test ends.
#pragma once

#include <gtest/gtest.h>

#include "sheet/formula/language.h"

namespace tavix::test {

template <class Base = ::testing::Test>
class DefaultFormulaLanguage_ : public Base {
 protected:
  void SetUp() override {
    previous_ = formula_language();
    install_default_formula_language();
  }
  void TearDown() override { install_formula_language(previous_); }

 private:
  const FormulaLanguage* previous_ = nullptr;
};

}  // namespace tavix::test
