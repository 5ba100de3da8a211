// Typed cell input over a mix of what users type and paste: plain numbers,
// thousands separators, percentages, currency, exponents, fractions, times,
// dates, dates with times, booleans, errors and words.
//
// TAVIX_BENCH_SMOKE=1 shrinks the input so that CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/smoke.h"
#include "sheet/core/input.h"

namespace {

size_t input_count() {
  return tavix_bench::smoke() ? 1000 : 1000000;
}

std::string number_text(double v, int decimals) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

std::string with_thousands(long long v) {
  std::string digits = std::to_string(v);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out += p;
  return out;
}

std::vector<std::string> make_inputs(size_t n) {
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static constexpr std::string_view kWords[] = {"Total", "Rossi Mario", "north region", "n/a",
                                                "Q3 2024 forecast", "ok", "see note 4", "-"};
  std::mt19937_64 rng(42);
  auto pick = [&](uint64_t k) { return rng() % k; };
  auto num = [](uint64_t v) { return std::to_string(v); };
  std::vector<std::string> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const std::string month = num(pick(12) + 1);
    const std::string day = num(pick(28) + 1);
    const uint64_t year = 1990 + pick(40);
    std::string s;
    switch (pick(14)) {
      case 0: s = num(pick(100000)); break;
      case 1: s = number_text(double(pick(10000000)) / 100, 2); break;
      case 2: s = with_thousands(static_cast<long long>(pick(100000000))); break;
      case 3:
        s = cat({with_thousands(static_cast<long long>(pick(1000000))), ".", num(pick(90) + 10)});
        break;
      case 4: s = cat({number_text(double(pick(1000)) / 10, 1), "%"}); break;
      case 5:
        s = cat({pick(2) ? "$" : "-$", with_thousands(static_cast<long long>(pick(100000))), ".99"});
        break;
      case 6:
        s = cat({num(pick(9) + 1), ".", num(pick(100)), "e-", num(pick(20))});
        break;
      case 7: s = cat({num(pick(10)), " ", num(pick(7) + 1), "/8"}); break;
      case 8:
        s = cat({num(pick(24)), ":", num(pick(50) + 10), pick(2) ? ":30" : "",
                 pick(3) == 0 ? " pm" : ""});
        break;
      case 9: s = cat({month, "/", day, "/", num(year)}); break;
      case 10: s = cat({num(year), "-", month, "-", day}); break;
      case 11: s = cat({day, "-", kMonths[pick(12)], "-", num(year % 100)}); break;
      case 12: s = cat({month, "/", day, "/", num(year), " ", num(pick(24)), ":15"}); break;
      default:
        switch (pick(4)) {
          case 0: s = pick(2) ? "TRUE" : "false"; break;
          case 1: s = cat({"(", num(pick(1000)), ")"}); break;
          default: s = kWords[pick(std::size(kWords))]; break;
        }
        break;
    }
    out.push_back(std::move(s));
  }
  return out;
}

void BM_ParseCellInput(benchmark::State& state) {
  const std::vector<std::string> inputs = make_inputs(input_count());
  for (auto _ : state) {
    for (const std::string& s : inputs) {
      tavix::CellInput in = tavix::parse_cell_input(s, false);
      benchmark::DoNotOptimize(in);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(inputs.size()));
}
BENCHMARK(BM_ParseCellInput)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
