// Checks a function against a table whose rows each open with a few words
// on what they show, then the arguments of one call and, last, its result:
// `expect_named_calls<Reference, RangeRef>(to_range, {{"a cell", ref, range}})`.
// The words are no argument; a row that fails is named by them.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>
#include <tuple>

#include "common/text/tests/expect_results.h"

namespace tavix {

template <class... Types, class Function>
void expect_named_calls(const Function& f, std::initializer_list<std::tuple<std::string_view, Types...>> rows) {
  for (const auto& row : rows) {
    SCOPED_TRACE(std::get<0>(row));
    const auto call = std::apply([](std::string_view, const auto&... rest) { return std::tie(rest...); }, row);
    EXPECT_EQ(call_with_row(f, call), std::get<sizeof...(Types)>(row));
  }
}

}  // namespace tavix
