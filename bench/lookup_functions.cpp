// Exact lookups over large tables in one full recalculation:
//   vlookup: 10,000 `=VLOOKUP(F{i},$A$1:$E$100000,3,FALSE)` over a table of
//            100,000 rows (keys 1 .. 100,000 in column A, in a scrambled
//            order, so the searches do not all end early);
//   xlookup: 10,000 `=XLOOKUP(F{i},$A$1:$A$1000000,$B$1:$B$1000000)` over
//            1,000,000 rows.
// Every formula looks up a different key. The time is the whole
// recalculation, table reads included. The General variants search the
// functions' own arrays of the tables (the direct reads switched off).
//
// TAVIX_BENCH_SMOKE=1 shrinks the tables to 1,000 rows and the formulas to
// 100.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "sheet/calc/recalc.h"
#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"

#include "bench/generated_workbooks.h"

namespace {

using namespace tavix;
using tavix_bench::smoke;

// A key of every row, each once: i * 7919 mod n is a permutation when n and
// 7919 share no factor.
uint32_t scrambled(uint32_t i, uint32_t n) { return uint32_t((uint64_t(i) * 7919) % n) + 1; }

std::unique_ptr<Workbook> lookup_book(uint32_t rows, uint32_t formulas, bool xlookup) {
  install_default_formula_language();
  auto book = std::make_unique<Workbook>();
  Sheet& sheet = *book->sheet_mut(0);
  const uint32_t width = xlookup ? 2 : 5;
  for (uint32_t r = 0; r < rows; ++r) {
    sheet.put_value(r, 0, Value::number(scrambled(r, rows)));
    for (uint32_t c = 1; c < width; ++c) sheet.put_value(r, c, Value::number(r * 10 + c));
  }
  const std::string last = std::to_string(rows);
  for (uint32_t i = 0; i < formulas; ++i) {
    const std::string row = std::to_string(i + 1);
    sheet.put_value(i, 5, Value::number(scrambled(i * 13 + 5, rows)));
    const std::string text =
        xlookup ? "=XLOOKUP(F" + row + ",$A$1:$A$" + last + ",$B$1:$B$" + last + ")"
                : "=VLOOKUP(F" + row + ",$A$1:$E$" + last + ",3,FALSE)";
    tavix_bench::put_formula(sheet, i, 6, text);
  }
  return book;
}

void recalc(benchmark::State& state, bool xlookup, bool direct = true) {
  const uint32_t rows = smoke() ? 1000 : (xlookup ? 1'000'000 : 100'000);
  const uint32_t formulas = smoke() ? 100 : 10'000;
  const std::unique_ptr<Workbook> loaded = lookup_book(rows, formulas, xlookup);
  tavix_bench::time_full_recalculation(state, *loaded, direct);
  state.counters["formulas"] = formulas;
  state.counters["rows"] = rows;
}

void BM_VlookupExact(benchmark::State& s) { recalc(s, false); }
void BM_XlookupExact(benchmark::State& s) { recalc(s, true); }
void BM_VlookupExactGeneral(benchmark::State& s) { recalc(s, false, false); }
void BM_XlookupExactGeneral(benchmark::State& s) { recalc(s, true, false); }

}  // namespace

BENCHMARK(BM_VlookupExact)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XlookupExact)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VlookupExactGeneral)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XlookupExactGeneral)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
