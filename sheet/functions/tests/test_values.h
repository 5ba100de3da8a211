// Building `Value`s and `FunctionArg`s by hand for the tests that call the
// function helpers directly rather than through the registry's tables (those
// use `math_test_support.h`).
//
// `lit` makes an argument written in the formula, `ref` one that came from a
// reference; the helpers that skip referenced text and booleans tell them
// apart by that mark alone.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/registry.h"

namespace tavix::testvalues {

inline Value num(double x) { return Value::number(x); }
inline Value txt(std::string_view s) { return Value::text_from_str(s); }
inline Value boolean(bool b) { return Value::boolean(b); }
inline Value err(CellError e) { return Value::error(e); }
// A rows x cols array, `v` in row order.
inline Value arr(size_t rows, size_t cols, std::vector<Value> v) {
  return Value::from_array(*Array::from_rows(rows, cols, std::move(v)));
}
inline FunctionArg lit(Value v) { return FunctionArg{std::move(v), false}; }
inline FunctionArg ref(Value v) { return FunctionArg{std::move(v), true}; }

}  // namespace tavix::testvalues
