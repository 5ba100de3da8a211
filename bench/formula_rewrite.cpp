// Rewriting the references of a whole workbook's formulas for one row
// inserted at row 1: every formula tree is retargeted, as the structural
// commands do for each formula cell. 1,000,000 trees of mixed shapes, each
// rewritten from a fresh copy (the copying is not timed).
//
// The same edit over 1,000,000 records that share shapes, as a file reader
// builds them (eight columns of one template each): each record goes
// through the shape rewriter, which rewrites a shape once per outcome and
// gives every record its new text, as the structural commands do.
//
// TAVIX_BENCH_SMOKE=1 shrinks the workbook so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/smoke.h"
#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/shape_rewrite.h"
#include "sheet/formula/structural.h"
#include "sheet/model/formula_shapes.h"

namespace {

using tavix::FormulaExpr;

using tavix_bench::smoke;

// Formula text of one of eight kinds reading row `row` + 2: a mix of the
// shapes a sheet holds (cell arithmetic, ranges, absolute lookups, other
// sheets, conditions).
std::string formula_text(size_t kind, size_t row) {
  const std::string r = std::to_string(row + 2);
  const std::string s = std::to_string(row + 40);
  switch (kind % 8) {
    case 0: return "A" + r + "+B" + r + "*C" + r;
    case 1: return "SUM(A" + r + ":A" + s + ")";
    case 2: return "VLOOKUP($A" + r + ",$D$1:$F$500,2,FALSE)";
    case 3: return "IF(A" + r + ">0,Data!B" + r + ",\"none\")";
    case 4: return "SUMIFS(C:C,A:A,A" + r + ",B:B,\">=\"&$H$1)";
    case 5: return "ROUND(AVERAGE(B" + r + ":E" + r + ")*1.2,2)";
    case 6: return "INDEX($B$2:$B$900,MATCH(Sheet1!A" + r + ",$A$2:$A$900,0))";
    default: return "A" + r + "&\" \"&TEXT(B" + r + ",\"0.00\")";
  }
}

std::vector<FormulaExpr> make_trees(size_t n) {
  std::vector<FormulaExpr> trees;
  trees.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    auto t = tavix::parse_formula(formula_text(i % 8, i % 50000));
    trees.push_back(t ? std::move(*t) : FormulaExpr::number(0));
  }
  return trees;
}

void BM_RetargetInsertRowAtTop(benchmark::State& state) {
  const size_t n = smoke() ? 1000 : 1000000;
  const std::vector<FormulaExpr> master = make_trees(n);
  const tavix::StructuralChange change{tavix::StructuralChange::Insert{0, 1, tavix::Axis::Rows}};
  std::vector<FormulaExpr> trees;
  for (auto _ : state) {
    state.PauseTiming();
    trees = master;
    state.ResumeTiming();
    for (FormulaExpr& t : trees) t = tavix::retarget_references(std::move(t), "Sheet1", "Sheet1", change);
    benchmark::DoNotOptimize(trees.data());
  }
  if (tavix::formula_to_text(trees[1]) != "SUM(A4:A42)") state.SkipWithError("unexpected rewrite");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
  state.counters["trees"] = static_cast<double>(n);
}
BENCHMARK(BM_RetargetInsertRowAtTop)->Unit(benchmark::kMillisecond);

void BM_RetargetSharedRecordsInsertRowAtTop(benchmark::State& state) {
  tavix::install_default_formula_language();
  const size_t n = smoke() ? 1000 : 1000000;
  // Record i sits in row i / 8 of column K + i % 8 and reads the row below.
  auto cell_of = [](size_t i) { return tavix::CellRef{uint32_t(i / 8), uint32_t(10 + i % 8)}; };
  std::vector<tavix::Formula> records;
  records.reserve(n);
  tavix::FormulaShapes shapes;
  for (size_t i = 0; i < n; ++i) {
    const tavix::CellRef at = cell_of(i);
    records.push_back(tavix::formula_from_file(formula_text(i % 8, at.row), at, &shapes));
  }
  const tavix::StructuralChange change{tavix::StructuralChange::Insert{0, 1, tavix::Axis::Rows}};
  auto rule = [&](tavix::Reference& r) { return tavix::retarget_reference(r, true, "Sheet1", change); };
  std::vector<tavix::Formula> out(n);
  for (auto _ : state) {
    tavix::ShapeRewriter rewriter = tavix::ShapeRewriter::by_reference(rule);
    for (size_t i = 0; i < n; ++i) {
      const tavix::CellRef at = cell_of(i);
      rewriter.rewrite(records[i], tavix::CellRef{at.row + 1, at.col}, out[i]);
    }
    benchmark::DoNotOptimize(out.data());
  }
  if (out[9].text != "SUM(A4:A42)") state.SkipWithError("unexpected rewrite");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_RetargetSharedRecordsInsertRowAtTop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
