// Sorting a column of mixed values by Value::sort_key_compare, as a sort of
// rows by a key column does.
//
// The fast way computes each value's key once (its kind rank, the 15-digit
// rounding of a number, the caseless key of a text) and sorts the keys with
// plain comparisons; the direct way calls sort_key_compare at every
// comparison. Both are stable sorts, and before measuring, the program checks
// that they give the same permutation.
//
// TAVIX_BENCH_SMOKE=1 shrinks the column to 1,000 values.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/smoke.h"
#include "sheet/core/value.h"

namespace {

using tavix::CellError;
using tavix::Value;
using tavix::ValueKind;

size_t column_size() {
  return tavix_bench::smoke() ? 1000 : 1000000;
}

// Numbers (with near-duplicates that only compare equal after rounding),
// texts in mixed case with non-ASCII letters, booleans, errors and empties.
std::vector<Value> make_column(size_t n) {
  std::mt19937_64 rng(0x7a71c);
  auto pick = [&](size_t k) { return size_t(rng() % k); };
  const char* syllables[] = {"ka", "Lo", "MI", "ne", "Ra", "st", "\xC3\xA9", "\xC3\x84",
                             "\xC3\x9F", "SS", "\xC4\xB0", "i", "\xCE\xA3", "\xCF\x82",
                             "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "z", "Q"};
  std::vector<Value> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    size_t kind = pick(100);
    if (kind < 35) {
      double d;
      switch (pick(5)) {
        case 0: d = double(int64_t(pick(2001)) - 1000); break;
        case 1: d = double(int64_t(rng() % 2000000) - 1000000) / 1000.0; break;
        case 2: d = 0.1 * double(pick(50)) + 0.2; break;  // 0.1 + 0.2 and kin
        case 3: d = std::ldexp(double(rng() >> 11), int(pick(120)) - 80); break;
        default: d = double(pick(1000)) * (1 + double(pick(3)) * 1e-15); break;
      }
      if (pick(4) == 0) d = -d;
      out.push_back(Value::number(d));
    } else if (kind < 75) {
      std::string s;
      size_t len = 1 + pick(6);
      for (size_t k = 0; k < len; ++k) s += syllables[pick(std::size(syllables))];
      out.push_back(Value::text(std::move(s)));
    } else if (kind < 83) {
      out.push_back(Value::boolean(pick(2) == 1));
    } else if (kind < 90) {
      out.push_back(Value::error(CellError(pick(tavix::kCellErrorCount))));
    } else {
      out.push_back(Value());
    }
  }
  return out;
}

// The key of one value. Ranks follow sort_key_compare: numbers, texts,
// booleans, errors, arrays, then empty values. Errors, arrays and empty
// values are equal within their rank. `major` orders within a rank with one
// integer comparison: the bits of a number's 15-digit rounding (never NaN: no
// NaN reaches a sort) arranged to sort as integers, a boolean as 0 or 1, or
// the first eight bytes of a text's caseless key; only texts whose first
// eight bytes agree look at the rest in the pool.
struct SortKey {
  uint64_t major;
  uint32_t text_at;
  uint32_t text_len;
  uint32_t index;  // position in the column
  uint8_t rank;
};

uint64_t number_bits(double d) {
  d += 0.0;  // -0 and 0 are equal: one bit pattern for both
  uint64_t u = std::bit_cast<uint64_t>(d);
  return (u >> 63) ? ~u : (u | (uint64_t(1) << 63));
}

uint64_t text_prefix(std::string_view key) {
  uint64_t p = 0;
  for (size_t i = 0; i < 8; ++i)
    p = (p << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  return p;
}

struct Keys {
  std::vector<SortKey> keys;
  std::string pool;
};

Keys make_keys(const std::vector<Value>& column) {
  Keys k;
  k.keys.reserve(column.size());
  for (size_t i = 0; i < column.size(); ++i) {
    const Value& v = column[i];
    SortKey key{0, 0, 0, uint32_t(i), 0};
    switch (v.kind()) {
      case ValueKind::Number:
        key.rank = 0;
        key.major = number_bits(tavix::round_to_15_digits(v.as_number()));
        break;
      case ValueKind::Text: {
        key.rank = 1;
        std::string lowered = tavix::caseless_key(v.as_text());
        key.major = text_prefix(lowered);
        key.text_at = uint32_t(k.pool.size());
        key.text_len = uint32_t(lowered.size());
        k.pool += lowered;
        break;
      }
      case ValueKind::Bool:
        key.rank = 2;
        key.major = v.as_bool() ? 1 : 0;
        break;
      case ValueKind::Error: key.rank = 3; break;
      case ValueKind::Array: key.rank = 4; break;
      case ValueKind::Empty: key.rank = 5; break;
    }
    k.keys.push_back(key);
  }
  return k;
}

std::vector<uint32_t> sort_by_keys(const std::vector<Value>& column) {
  Keys k = make_keys(column);
  const char* pool = k.pool.data();
  std::stable_sort(k.keys.begin(), k.keys.end(), [pool](const SortKey& a, const SortKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.major != b.major) return a.major < b.major;
    if (a.rank != 1) return false;
    return std::string_view(pool + a.text_at, a.text_len) <
           std::string_view(pool + b.text_at, b.text_len);
  });
  std::vector<uint32_t> order(k.keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = k.keys[i].index;
  return order;
}

std::vector<uint32_t> sort_directly(const std::vector<Value>& column) {
  std::vector<uint32_t> order(column.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return Value::sort_key_compare(column[a], column[b]) < 0;
  });
  return order;
}

const std::vector<Value>& column() {
  static const std::vector<Value> c = make_column(column_size());
  return c;
}

// Times one whole sort of the column per pass of the loop.
void time_sort(benchmark::State& state, std::vector<uint32_t> (*sort)(const std::vector<Value>&)) {
  const auto& c = column();
  for (auto _ : state) {
    auto order = sort(c);
    benchmark::DoNotOptimize(order.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(c.size()));
}

void BM_SortPrecomputedKeys(benchmark::State& state) { time_sort(state, sort_by_keys); }
BENCHMARK(BM_SortPrecomputedKeys)->Unit(benchmark::kMillisecond);

void BM_SortDirect(benchmark::State& state) { time_sort(state, sort_directly); }
BENCHMARK(BM_SortDirect)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (sort_by_keys(column()) != sort_directly(column())) {
    std::fprintf(stderr, "sorting by precomputed keys differs from sort_key_compare\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
