// Checks a function of one text against a table of (argument, result) rows,
// for tests that ask the same question of many texts, names or cells.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>
#include <utility>

namespace tavix {

// `f(argument)` shows each row's result; a row that fails names its argument.
template <class Function>
void expect_each(const Function& f, std::initializer_list<std::pair<const char*, const char*>> rows) {
  for (const auto& [argument, want] : rows) EXPECT_EQ(f(argument), std::string_view(want)) << argument;
}

}  // namespace tavix
