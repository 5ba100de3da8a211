// What the benchmark programs share: the smoke switch that CTest sets to run
// each program once at a tiny size, and the small builders the programs that
// call worksheet functions through the dispatcher use.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/registry.h"
#include "bench/smoke.h"

namespace tavix_bench {

// The names every function benchmark speaks in.
using tavix::FunctionArg;
using tavix::Value;

inline tavix::Value array_of(size_t rows, size_t cols, std::vector<tavix::Value>&& values) {
  return tavix::Value::from_array(*tavix::Array::from_rows(rows, cols, std::move(values)));
}

inline tavix::Value column_of(std::vector<tavix::Value>&& values) {
  const size_t rows = values.size();
  return array_of(rows, 1, std::move(values));
}

// An array of `rows` x `cols` numbers, the i-th in row order `number(i)`.
template <class Number>
tavix::Value number_array(size_t rows, size_t cols, const Number& number) {
  std::vector<tavix::Value> values;
  values.reserve(rows * cols);
  for (size_t i = 0; i < rows * cols; ++i) values.push_back(tavix::Value::number(number(i)));
  return array_of(rows, cols, std::move(values));
}

// A column of `rows` numbers, row i holding `number(i)`.
template <class Number>
tavix::Value number_column(size_t rows, const Number& number) {
  return number_array(rows, 1, number);
}

// `count` texts, the i-th `text(i)` (a std::string).
template <class Text>
std::vector<tavix::Value> texts_of(size_t count, const Text& text) {
  std::vector<tavix::Value> values;
  values.reserve(count);
  for (size_t i = 0; i < count; ++i) values.push_back(tavix::Value::text(text(i)));
  return values;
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

// A first result that is not the expected one ends the program: a figure
// measured on a wrong answer would mean nothing.
inline void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s gave a wrong result\n", what);
    std::abort();
  }
}

// One call of `fn`, as the evaluator makes it outside any sheet.
inline tavix::Value call(const tavix::FunctionSpec& fn, std::span<const tavix::FunctionArg> args) {
  tavix::NullEvalContext ctx;
  return tavix::dispatch_function_call(fn, args, ctx);
}

// Times one call of `fn` per pass of the loop; `items_per_call`, when not 0,
// is counted as the items each call processes.
inline void time_calls(benchmark::State& state, const tavix::FunctionSpec& fn,
                       std::span<const tavix::FunctionArg> args, int64_t items_per_call = 0) {
  tavix::NullEvalContext ctx;
  for (auto _ : state) {
    tavix::Value v = tavix::dispatch_function_call(fn, args, ctx);
    benchmark::DoNotOptimize(v);
  }
  if (items_per_call != 0) state.SetItemsProcessed(int64_t(state.iterations()) * items_per_call);
}

// One call of the registry's `name`, its result checked by `right` (a wrong
// one ends the program), then calls timed as `time_calls` times them.
template <class Check>
void check_then_time(benchmark::State& state, std::string_view name, std::span<const tavix::FunctionArg> args,
                     const Check& right, int64_t items_per_call = 0) {
  const tavix::FunctionSpec& fn = function(name);
  check(right(call(fn, args)), std::string(name).c_str());
  time_calls(state, fn, args, items_per_call);
}

}  // namespace tavix_bench
