// COUNTIF-style matching: one criterion, parsed once, tested against every
// cell of a column of 1,000,000 texts.
//
//   WildcardAsciiTexts   "a*b*c" over short mixed-case ASCII texts
//   WildcardMixedTexts   "a*b*c" over texts with non-ASCII letters
//   LiteralText          "abc" (no wildcard) over the ASCII texts
//   NumberOverTexts      the criterion 5 over the ASCII texts (each text is
//                        read as a number first, the slow road of COUNTIF(r, 5))
//
// TAVIX_BENCH_SMOKE=1 shrinks the column to 1,000 texts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/smoke.h"
#include "sheet/core/value.h"
#include "sheet/functions/detail/criteria.h"

namespace {

using tavix::Criterion;
using tavix::Value;

size_t column_size() {
  return tavix_bench::smoke() ? 1000 : 1000000;
}

// Texts of 4 to 24 characters, weighted towards a, b and c so that many
// texts need backtracking and about a tenth match.
std::vector<Value> make_texts(size_t n, bool non_ascii) {
  std::mt19937_64 rng(0xC0417F);
  const char* ascii[] = {"a", "b", "c", "A", "B", "C", "x", "y", "z", "q", "r", "s", "t", " "};
  const char* wide[] = {"a", "b", "c", "\xC3\x80", "\xC3\xA9", "\xCE\xA3", "\xE6\x97\xA5",
                        "\xF0\x9F\x98\x80", "B", "C", "x", "y"};
  std::vector<Value> out;
  out.reserve(n);
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s.clear();
    const size_t len = 4 + rng() % 21;
    for (size_t k = 0; k < len; ++k) {
      s += non_ascii ? wide[rng() % std::size(wide)] : ascii[rng() % std::size(ascii)];
    }
    out.push_back(Value::text_from_str(s));
  }
  return out;
}

const std::vector<Value>& ascii_column() {
  static const std::vector<Value> c = make_texts(column_size(), false);
  return c;
}

const std::vector<Value>& mixed_column() {
  static const std::vector<Value> c = make_texts(column_size(), true);
  return c;
}

size_t count_if(const std::vector<Value>& column, const Criterion& c) {
  size_t n = 0;
  for (const Value& v : column) n += c.matches(v) ? 1 : 0;
  return n;
}

void run(benchmark::State& state, const std::vector<Value>& column, const Value& criterion) {
  size_t matched = 0;
  for (auto _ : state) {
    // Parsed once per call, as COUNTIF does, then matched against every cell.
    auto c = tavix::parse_criterion(criterion);
    if (!c) {
      state.SkipWithError("criterion refused");
      return;
    }
    matched = count_if(column, *c);
    benchmark::DoNotOptimize(matched);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(column.size()));
  state.counters["matched"] = double(matched);
}

void BM_WildcardAsciiTexts(benchmark::State& state) {
  run(state, ascii_column(), Value::text_from_str("a*b*c"));
}
BENCHMARK(BM_WildcardAsciiTexts)->Unit(benchmark::kMillisecond);

void BM_WildcardMixedTexts(benchmark::State& state) {
  run(state, mixed_column(), Value::text_from_str("a*b*c"));
}
BENCHMARK(BM_WildcardMixedTexts)->Unit(benchmark::kMillisecond);

void BM_LiteralText(benchmark::State& state) {
  run(state, ascii_column(), Value::text_from_str("abc"));
}
BENCHMARK(BM_LiteralText)->Unit(benchmark::kMillisecond);

void BM_NumberOverTexts(benchmark::State& state) {
  run(state, ascii_column(), Value::number(5));
}
BENCHMARK(BM_NumberOverTexts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
