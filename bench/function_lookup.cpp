// The registry's hot paths: name lookup, which the evaluator
// runs for every function call of every formula, and dispatch with lifting,
// which calls a function once per element of an array argument.
//
//  - Lookup: 10,000,000 lookups of names in mixed case, with and without the
//    "_xlfn."/"_xlws." prefixes and surrounding blanks, a tenth of them
//    misses. Beside it the obvious way (normalise into a new std::string,
//    probe a std::unordered_map) for comparison.
//  - LiftedSqrt: SQRT over a 1000 x 1000 array through dispatch_function_call,
//    against a plain loop of std::sqrt over the same numbers.
//
// The real registry is used when its catalogues hold SUM and SQRT; otherwise
// a registry of test functions stands in. TAVIX_BENCH_SMOKE=1 shrinks the
// sizes to 10,000 lookups and a 10 x 10 array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/smoke.h"
#include "sheet/functions/detail/args.h"
#include "sheet/functions/registry.h"

namespace {

using namespace tavix;

using tavix_bench::smoke;

Value fn_test_sqrt(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  if (x < 0) return Value::error(CellError::Num);
  return finish_result(std::sqrt(x));
}

// Names of a registry of about the real size, for when the real one is not
// built yet.
const FunctionRegistry& stand_in_registry() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v{"SUM", "SQRT", "CEILING.MATH", "F.DIST.RT", "NETWORKDAYS.INTL"};
    for (int i = 0; v.size() < 490; ++i) v.push_back("FN" + std::to_string(i * 37) + ".X");
    return v;
  }();
  static const FunctionRegistry r = [] {
    std::vector<FunctionSpec> entries;
    for (const std::string& n : names) {
      entries.push_back({n, kMarksScalar, "F(x)", "Test.", 1, 1, fn_test_sqrt,
                         FunctionCategory::MathTrig, false});
    }
    return FunctionRegistry(std::move(entries));
  }();
  return r;
}

const FunctionRegistry& registry() {
  const FunctionRegistry& real = FunctionRegistry::global();
  if (real.lookup("SUM") != nullptr && real.lookup("SQRT") != nullptr) return real;
  return stand_in_registry();
}

// The probe texts: every name of the registry in several spellings, and
// names that are not there.
std::vector<std::string> probe_names(const FunctionRegistry& r) {
  std::mt19937_64 rng(0x10c4);
  std::vector<std::string> out;
  for (const FunctionSpec& s : r.entries()) {
    std::string name(s.name);
    for (int variant = 0; variant < 4; ++variant) {
      std::string t = name;
      for (char& c : t) {
        if (c >= 'A' && c <= 'Z' && (rng() & 1)) c = char(c - 'A' + 'a');
      }
      switch (variant) {
        case 1: t = "_xlfn." + t; break;
        case 2: t = " _XLWS._xlfn." + t + " "; break;
        case 3: t = "\t" + t; break;
        default: break;
      }
      out.push_back(std::move(t));
    }
    // A miss of about the same length for every tenth spelling.
    if (out.size() % 10 < 4) out.push_back(name + "_");
  }
  std::shuffle(out.begin(), out.end(), rng);
  return out;
}

void BM_Lookup(benchmark::State& state) {
  const FunctionRegistry& r = registry();
  const std::vector<std::string> names = probe_names(r);
  const size_t calls = smoke() ? 10'000 : 10'000'000;
  for (auto _ : state) {
    size_t found = 0;
    size_t k = 0;
    for (size_t i = 0; i < calls; ++i) {
      found += r.lookup(names[k]) != nullptr;
      if (++k == names.size()) k = 0;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(calls));
}
BENCHMARK(BM_Lookup)->Unit(benchmark::kMillisecond);

std::string upper_copy(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

// For comparison: a new upper-cased std::string per lookup and a
// std::unordered_map<std::string, size_t>.
void BM_LookupStringMap(benchmark::State& state) {
  const FunctionRegistry& r = registry();
  const std::vector<std::string> names = probe_names(r);
  std::unordered_map<std::string, size_t> map;
  for (size_t i = 0; i < r.entries().size(); ++i) map.emplace(std::string(r.entries()[i].name), i);
  const size_t calls = smoke() ? 10'000 : 10'000'000;
  for (auto _ : state) {
    size_t found = 0;
    size_t k = 0;
    for (size_t i = 0; i < calls; ++i) {
      found += map.count(upper_copy(names[k]));
      if (++k == names.size()) k = 0;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(calls));
}
BENCHMARK(BM_LookupStringMap)->Unit(benchmark::kMillisecond);

Value square_array(size_t side) {
  std::vector<Value> v;
  v.reserve(side * side);
  for (size_t i = 0; i < side * side; ++i) v.push_back(Value::number(double(i % 10007)));
  return Value::from_array(*Array::from_rows(side, side, std::move(v)));
}

void BM_LiftedSqrt(benchmark::State& state) {
  const size_t side = smoke() ? 10 : 1000;
  const FunctionSpec* sqrt_spec = registry().lookup("SQRT");
  std::vector<FunctionArg> args{{square_array(side), true}};
  NullEvalContext ctx;
  for (auto _ : state) {
    Value result = dispatch_function_call(*sqrt_spec, args, ctx);
    if (!result.is_array() || result.as_array().data.size() != side * side) {
      state.SkipWithError("SQRT did not lift");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(side * side));
}
BENCHMARK(BM_LiftedSqrt)->Unit(benchmark::kMillisecond);

// The floor: std::sqrt of each element into a new array of values.
void BM_PlainSqrtLoop(benchmark::State& state) {
  const size_t side = smoke() ? 10 : 1000;
  Value input = square_array(side);
  for (auto _ : state) {
    const Array& a = input.as_array();
    std::vector<Value> out;
    out.reserve(a.data.size());
    for (const Value& v : a.data) out.push_back(Value::number(std::sqrt(v.as_number())));
    Value result = Value::from_array(*Array::from_rows(side, side, std::move(out)));
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(side * side));
}
BENCHMARK(BM_PlainSqrtLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
