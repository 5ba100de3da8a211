// Engineering functions through the dispatcher, as the evaluator calls them:
//  - BESSELJ(1999960, 1): the most expensive call there is, just under the
//    cap of 4,000,000 quadrature points (one cosine and one sine each);
//  - CONVERT lifted over 1,000,000 cells, each row with its own from unit
//    (plain, prefixed, binary-prefixed and "^"-written texts): one index
//    probe per unit text;
//  - HEX2DEC lifted over 1,000,000 texts of up to 10 digits, negatives
//    included;
//  - IMSUM over a range of 100,000 complex texts (one call, the range whole).
//
// TAVIX_BENCH_SMOKE=1 shrinks the sizes so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/xorshift.h"
#include "sheet/core/value.h"
#include "sheet/functions/registry.h"
#include "bench/function_bench.h"

namespace {

using namespace tavix_bench;

void BM_BesselJWorstCase(benchmark::State& state) {
  const double x = smoke() ? 1000 : 1999960;
  const std::vector<FunctionArg> args = {FunctionArg{Value::number(x), false},
                                         FunctionArg{Value::number(1), false}};
  check_then_time(state, "BESSELJ", args, [&](const Value& r) {
    return r.is_number() && std::fabs(r.as_number() - std::cyl_bessel_j(1.0, x)) <= 1e-12;
  });
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_BesselJWorstCase)->Unit(benchmark::kMillisecond);

void BM_ConvertCells(benchmark::State& state) {
  const size_t rows = smoke() ? 1000 : 1000000;
  const char* units[] = {"m", "km", "mi", "ft", "in", "Nmi", "ang", "mm", "um", "ly",
                         "pc", "dam", "ell", "yd", "nm", "Mm", "survey_mi", "kpc", "pica"};
  std::vector<Value> numbers, from;
  numbers.reserve(rows);
  from.reserve(rows);
  for (size_t i = 0; i < rows; ++i) {
    numbers.push_back(Value::number(double(i % 977) + 0.5));
    from.push_back(Value::text_from_str(units[i % std::size(units)]));
  }
  const std::vector<FunctionArg> args = {FunctionArg{column_of(std::move(numbers)), true},
                                         FunctionArg{column_of(std::move(from)), true},
                                         FunctionArg{Value::text_from_str("km"), false}};
  check_then_time(
      state, "CONVERT", args,
      [&](const Value& r) {
        return r.is_array() && r.as_array().data.size() == rows && r.as_array().data[1].as_number() == 1.5;
      },
      int64_t(rows));
}
BENCHMARK(BM_ConvertCells)->Unit(benchmark::kMillisecond);

void BM_Hex2DecTexts(benchmark::State& state) {
  const size_t rows = smoke() ? 1000 : 1000000;
  tavix_bench::XorShift64 bits;
  std::vector<Value> texts = texts_of(rows, [&](size_t) {
    const uint64_t seed = bits.next();
    // 1 to 10 digits, in either case; ten-digit texts from 8 up are negative.
    const int digits = int(seed % 10) + 1;
    std::string t;
    for (int d = 0; d < digits; ++d) t.push_back("0123456789abcdefABCDEF"[(seed >> (4 * d + 8)) % 22]);
    return t;
  });
  texts[0] = Value::text_from_str("FFFFFFFFFF");
  const std::vector<FunctionArg> args = {FunctionArg{column_of(std::move(texts)), true}};
  check_then_time(
      state, "HEX2DEC", args, [&](const Value& r) { return r.is_array() && r.as_array().data[0].as_number() == -1; },
      int64_t(rows));
}
BENCHMARK(BM_Hex2DecTexts)->Unit(benchmark::kMillisecond);

void BM_ImSumTexts(benchmark::State& state) {
  const size_t rows = smoke() ? 1000 : 100000;
  // Pairs that cancel, so the exact sum is known: k + (k/4)i and -k - (k/4)i,
  // and an "i" every 10,000 rows.
  std::vector<Value> texts = texts_of(rows, [](size_t i) -> std::string {
    const size_t k = i / 2;
    if (i % 10000 == 9999) return "i";
    if (i % 2 == 0) return std::to_string(k) + "." + std::to_string(k % 10) + "+" + std::to_string(k / 4) + ".25i";
    return "-" + std::to_string(k) + "." + std::to_string(k % 10) + "-" + std::to_string(k / 4) + ".25i";
  });
  const std::vector<FunctionArg> args = {FunctionArg{column_of(std::move(texts)), true}};
  check_then_time(state, "IMSUM", args, [](const Value& r) { return r.is_text(); }, int64_t(rows));
}
BENCHMARK(BM_ImSumTexts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
