// Checks a function against a table of rows of arguments and results, for
// the tests that ask one question of many values:
// `expect_results<std::string, bool>(is_allowed, {{"a", true}})`, or with
// more arguments `expect_calls<std::string, int, bool>(allows, {{"ab", 1, true}})`;
// for numbers that need only be close, `expect_near_calls<float, float>(f, 1e-3, {{2, 0.5f}})`.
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

// The result of `f` called with a row's values but the last.
template <class Function, class Row>
decltype(auto) call_with_row(const Function& f, const Row& row) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) -> decltype(auto) {
    return f(std::get<I>(row)...);
  }(std::make_index_sequence<std::tuple_size_v<Row> - 1>{});
}

// Each row holds the arguments of one call of `f` and, last, its result; a
// row that fails is shown whole.
template <class... Types, class Function>
void expect_calls(const Function& f, std::initializer_list<std::tuple<Types...>> rows) {
  for (const auto& row : rows)
    EXPECT_EQ(call_with_row(f, row), std::get<sizeof...(Types) - 1>(row)) << ::testing::PrintToString(row);
}

// As `expect_calls`, for a number that may differ from the row's by up to
// `tolerance`.
template <class... Types, class Function>
void expect_near_calls(const Function& f, double tolerance, std::initializer_list<std::tuple<Types...>> rows) {
  for (const auto& row : rows)
    EXPECT_NEAR(call_with_row(f, row), std::get<sizeof...(Types) - 1>(row), tolerance) << ::testing::PrintToString(row);
}

}  // namespace tavix
