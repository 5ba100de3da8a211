// Checks a function against a table of rows of arguments and results, for
// the tests that ask one question of many values:
// `expect_results<std::string, bool>(is_allowed, {{"a", true}})`, or with
// more arguments `expect_calls<std::string, int, bool>(allows, {{"ab", 1, true}})`.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <tuple>
#include <utility>

namespace tavix {

// `f(argument)` gives each row's result; a row that fails names its argument.
template <class Argument, class Result, class Function>
void expect_results(const Function& f, std::initializer_list<std::pair<Argument, Result>> rows) {
  for (const auto& [argument, want] : rows) EXPECT_EQ(f(argument), want) << ::testing::PrintToString(argument);
}

// Each row holds the arguments of one call of `f` and, last, its result; a
// row that fails is shown whole.
template <class... Types, class Function>
void expect_calls(const Function& f, std::initializer_list<std::tuple<Types...>> rows) {
  constexpr std::size_t arguments = sizeof...(Types) - 1;
  for (const auto& row : rows) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      EXPECT_EQ(f(std::get<I>(row)...), std::get<arguments>(row)) << ::testing::PrintToString(row);
    }(std::make_index_sequence<arguments>{});
  }
}

}  // namespace tavix
