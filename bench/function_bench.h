// What the benchmark programs share: the smoke switch that CTest sets to run
// each program once at a tiny size, and the small builders the programs that
// call worksheet functions through the dispatcher use.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/registry.h"
#include "bench/smoke.h"

namespace tavix_bench {

inline tavix::Value array_of(size_t rows, size_t cols, std::vector<tavix::Value>&& values) {
  return tavix::Value::from_array(*tavix::Array::from_rows(rows, cols, std::move(values)));
}

inline tavix::Value column_of(std::vector<tavix::Value>&& values) {
  const size_t rows = values.size();
  return array_of(rows, 1, std::move(values));
}

// The registry's entry of a function; a missing name ends the program, since
// every figure after it would measure nothing.
inline const tavix::FunctionSpec& function(std::string_view name) {
  const tavix::FunctionSpec* f = tavix::lookup_function(name);
  if (f == nullptr) {
    std::fprintf(stderr, "no function %.*s\n", int(name.size()), name.data());
    std::abort();
  }
  return *f;
}

}  // namespace tavix_bench
