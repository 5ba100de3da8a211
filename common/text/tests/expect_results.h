// Checks a function of one value against a table of (argument, result)
// rows of any two types, for the tests that ask one question of many
// values: `expect_results<std::string, bool>(is_allowed, {{"a", true}})`.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace tavix {

// `f(argument)` gives each row's result; a row that fails names its argument.
template <class Argument, class Result, class Function>
void expect_results(const Function& f, std::initializer_list<std::pair<Argument, Result>> rows) {
  for (const auto& [argument, want] : rows) EXPECT_EQ(f(argument), want) << ::testing::PrintToString(argument);
}

}  // namespace tavix
