// The criteria functions and SUMPRODUCT in one full recalculation, with
// their ranges read by position straight from the cell store and (the
// `General` runs) through the functions' own reading of the ranges as
// arrays:
//   sumifs windows:   10,000 `=SUMIFS(C{i}:C{i+999},A{i}:A{i+999},">50",B{i}:B{i+999},"<>x")`;
//   countifs windows: 10,000 `=COUNTIFS(A{i}:A{i+999},"<60",B{i}:B{i+999},"k*")`;
//   sumif windows:    10,000 `=SUMIF(A{i}:A{i+999},">50",C{i})`;
//   sumifs columns:   200 `=SUMIFS(C:C,A:A,E{i},B:B,"k1")` over 100,000 rows,
//                     the keys in cells;
//   sumproduct rows:  100 `=SUMPRODUCT(A{i}:A{i+99999},C{i}:C{i+99999})`.
// A holds numbers with every twentieth a text, B texts "k0".."k9", C
// numbers.
//
// TAVIX_BENCH_SMOKE=1 shrinks the sheets to a tenth or less.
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

// Builds a generated workbook for one of five formula shapes and times its full recalculation,
// once with ranges read directly by position and once through the functions' general reading. The
// chosen shape sets the formula count, the range height and the formula text. Data goes into
// columns A to C and the formulas into G, so no formula reads another's result. Both runs of a
// pair get identical cells, which leaves the way ranges are read as the difference between their
// times.
enum class Kind { SumIfsWindows, CountIfsWindows, SumIfWindows, SumIfsColumns, SumProductRows };

uint32_t formula_count(Kind kind) {
  switch (kind) {
    case Kind::SumIfsColumns: return smoke() ? 20 : 200;
    case Kind::SumProductRows: return smoke() ? 10 : 100;
    default: return smoke() ? 1000 : 10'000;
  }
}

std::unique_ptr<Workbook> criteria_book(Kind kind) {
  install_default_formula_language();
  auto book = std::make_unique<Workbook>();
  Sheet& sheet = *book->sheet_mut(0);
  const uint32_t formulas = formula_count(kind);
  const bool columns = kind == Kind::SumIfsColumns || kind == Kind::SumProductRows;
  const uint32_t window = columns ? 100'000 : 1000;
  // Window i ends at sheet row i + window, so the last one ends at formulas + window - 1 and every
  // range lies within the filled rows. Whole-column formulas don't slide and need just the
  // window's height.
  const uint32_t rows = kind == Kind::SumIfsColumns ? window : formulas + window;
  for (uint32_t r = 0; r < rows; ++r) {
    if (r % 20 == 7) {
      sheet.put_value(r, 0, Value::text_from_str("n/a"));
    } else {
      // Residues 0 to 1008 divided by 8 give exact binary fractions from 0 to 126. ">50" takes
      // residues 401 and up, about 60% of the numbers; "<60" takes those below 480, about 48%.
      sheet.put_value(r, 0, Value::number(double((r * 37) % 1009) / 8));
    }
    // "k1" matches one row in ten, while "<>x" and "k*" match every row, so the second test costs
    // time without excluding anything.
    sheet.put_value(r, 1, Value::text_from_str("k" + std::to_string(r % 10)));
    sheet.put_value(r, 2, Value::number(double((r * 53 + 11) % 997) / 4));
  }
  for (uint32_t i = 0; i < formulas; ++i) {
    // Formula text counts rows from 1: i = 0 with a window of 1000 gives A1:A1000.
    const std::string top = std::to_string(i + 1), bottom = std::to_string(i + window);
    const auto area = [&](const char* col) { return std::string(col) + top + ":" + col + bottom; };
    std::string text;
    switch (kind) {
      case Kind::SumIfsWindows:
        text = "=SUMIFS(" + area("C") + "," + area("A") + ",\">50\"," + area("B") + ",\"<>x\")";
        break;
      case Kind::CountIfsWindows: text = "=COUNTIFS(" + area("A") + ",\"<60\"," + area("B") + ",\"k*\")"; break;
      // The sum range is only its top cell; SUMIF stretches it to the size of the criteria range.
      case Kind::SumIfWindows: text = "=SUMIF(" + area("A") + ",\">50\",C" + top + ")"; break;
      case Kind::SumIfsColumns:
        // Keys repeat column A's number formula, so each one occurs there. Together with "k1" a
        // key selects 9 or 10 of the 100,000 rows, since the two patterns coincide every 10,090
        // rows.
        sheet.put_value(i, 4, Value::number(double((i * 37) % 1009) / 8));
        text = "=SUMIFS(C:C,A:A,E" + top + ",B:B,\"k1\")";
        break;
      case Kind::SumProductRows: text = "=SUMPRODUCT(" + area("A") + "," + area("C") + ")"; break;
    }
    tavix_bench::put_formula(sheet, i, 6, text);
  }
  return book;
}

void recalc(benchmark::State& state, Kind kind, bool direct) {
  const std::unique_ptr<Workbook> loaded = criteria_book(kind);
  tavix_bench::time_full_recalculation(state, *loaded, direct);
  state.counters["formulas"] = formula_count(kind);
}

void BM_SumIfsWindows(benchmark::State& s) { recalc(s, Kind::SumIfsWindows, true); }
void BM_SumIfsWindowsGeneral(benchmark::State& s) { recalc(s, Kind::SumIfsWindows, false); }
void BM_CountIfsWindows(benchmark::State& s) { recalc(s, Kind::CountIfsWindows, true); }
void BM_CountIfsWindowsGeneral(benchmark::State& s) { recalc(s, Kind::CountIfsWindows, false); }
void BM_SumIfWindows(benchmark::State& s) { recalc(s, Kind::SumIfWindows, true); }
void BM_SumIfWindowsGeneral(benchmark::State& s) { recalc(s, Kind::SumIfWindows, false); }
void BM_SumIfsColumns(benchmark::State& s) { recalc(s, Kind::SumIfsColumns, true); }
void BM_SumIfsColumnsGeneral(benchmark::State& s) { recalc(s, Kind::SumIfsColumns, false); }
void BM_SumProductRows(benchmark::State& s) { recalc(s, Kind::SumProductRows, true); }
void BM_SumProductRowsGeneral(benchmark::State& s) { recalc(s, Kind::SumProductRows, false); }

}  // namespace

// The fixed count keeps the library from calling the function again with growing iteration counts,
// which would rebuild the workbook each time.
BENCHMARK(BM_SumIfsWindows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SumIfsWindowsGeneral)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CountIfsWindows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CountIfsWindowsGeneral)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SumIfWindows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SumIfWindowsGeneral)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SumIfsColumns)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SumIfsColumnsGeneral)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SumProductRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SumProductRowsGeneral)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
