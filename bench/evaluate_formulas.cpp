// Evaluating formulas against an in-memory workbook:
//  - =SUM(A:A) over 1,000,000 numbers, streamed from the cell store by the
//    host (no array built), and the same sum when the host declines to
//    stream and the column is read into an array;
//  - 10,000 =MATCH(k,A1:A100000,0), which reads its range into an array per
//    call (run only when the registry has MATCH);
//  - a long operator chain (=1+1+...+1, 10,000 terms) and cell arithmetic.
//
// TAVIX_BENCH_SMOKE=1 shrinks the sheet so CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/smoke.h"
#include "common/text/decimal.h"
#include "sheet/calc/context.h"
#include "sheet/calc/evaluator.h"
#include "sheet/formula/parser.h"
#include "sheet/functions/registry.h"
#include "sheet/model/workbook.h"

namespace {

using namespace tavix;

using tavix_bench::smoke;

// A host over one workbook of constants (no formula cells).
class ConstantHost final : public EvalHost {
public:
  explicit ConstantHost(Workbook book) : book_(std::move(book)) {}
  bool stream = true;

  const Workbook& workbook() const override { return book_; }
  Value cell_value(uint64_t sheet, uint32_t row, uint32_t col) override {
    const Sheet* s = book_.sheet(sheet);
    return s ? s->value_at(row, col) : Value();
  }
  double now() override { return 45292.5; }
  double next_random() override { return 0.5; }
  void volatile_notice() override {}
  std::optional<RangeRef> spill_range(uint64_t, uint32_t, uint32_t) override { return std::nullopt; }
  std::vector<Value> range_values(uint64_t sheet, const RangeRef& range) override {
    std::vector<Value> out(range.rows() * range.cols());
    const Sheet* s = book_.sheet(sheet);
    if (!s) return out;
    for (CellEntry e : s->cells.iter_range(range))
      out[(e.row - range.start.row) * range.cols() + (e.col - range.start.col)] = e.cell.value;
    return out;
  }
  std::optional<RangeRef> used_range(uint64_t sheet) override {
    const Sheet* s = book_.sheet(sheet);
    return s ? s->used_range() : std::nullopt;
  }
  bool visit_cells(uint64_t sheet, const RangeRef& range, CellVisitor visit) override {
    if (!stream) return false;
    const Sheet* s = book_.sheet(sheet);
    if (!s) return true;
    for (CellEntry e : s->cells.iter_range(range)) {
      if (!e.cell.value.is_empty() && !visit(e.cell.value)) break;
    }
    return true;
  }

private:
  Workbook book_;
};

uint32_t column_rows() { return smoke() ? 1000 : 1000000; }

Workbook numbers_in_column_a(uint32_t rows) {
  Workbook book;
  Sheet* s = book.sheet_mut(0);
  for (uint32_t r = 0; r < rows; ++r) s->cells.put(r, 0, Cell::from_value(Value::number(r % 1000)));
  return book;
}

FormulaExpr parse(std::string_view text) {
  auto t = parse_formula(text);
  if (!t) std::abort();
  return std::move(*t);
}

void sum_column(benchmark::State& state, bool stream) {
  const uint32_t rows = column_rows();
  ConstantHost host(numbers_in_column_a(rows));
  host.stream = stream;
  const FormulaExpr f = parse("=SUM(A:A)");
  for (auto _ : state) {
    Value v = evaluate_formula(host, f, 0, 0, 2);
    if (!v.is_number()) state.SkipWithError("SUM gave no number");
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_SumWholeColumnStreamed(benchmark::State& state) { sum_column(state, true); }
void BM_SumWholeColumnReadIntoArray(benchmark::State& state) { sum_column(state, false); }
BENCHMARK(BM_SumWholeColumnStreamed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumWholeColumnReadIntoArray)->Unit(benchmark::kMillisecond);

void BM_Match(benchmark::State& state) {
  const uint32_t rows = smoke() ? 1000 : 100000;
  const size_t calls = smoke() ? 10 : 10000;
  ConstantHost host([&] {
    Workbook book;
    Sheet* s = book.sheet_mut(0);
    for (uint32_t r = 0; r < rows; ++r) s->cells.put(r, 0, Cell::from_value(Value::number(r)));
    return book;
  }());
  std::vector<FormulaExpr> formulas;
  for (size_t i = 0; i < calls; ++i) {
    const uint32_t k = static_cast<uint32_t>((i * 7919) % rows);
    formulas.push_back(parse("=MATCH(" + ascii::decimal_text(k) + ",A1:A" + ascii::decimal_text(rows) + ",0)"));
  }
  for (auto _ : state) {
    for (const FormulaExpr& f : formulas) {
      Value v = evaluate_formula(host, f, 0, 0, 2);
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * calls);
}

void BM_OperatorChain(benchmark::State& state) {
  std::string text = "=1";
  for (int i = 1; i < 10000; ++i) text += "+1";
  const FormulaExpr f = parse(text);
  ConstantHost host{Workbook()};
  for (auto _ : state) {
    Value v = evaluate_formula(host, f, 0, 0, 0);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_OperatorChain)->Unit(benchmark::kMicrosecond);

void BM_CellArithmetic(benchmark::State& state) {
  ConstantHost host(numbers_in_column_a(100));
  const FormulaExpr f = parse("=A1*A2+A3/(1+A4)-A5^2");
  for (auto _ : state) {
    Value v = evaluate_formula(host, f, 0, 0, 2);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_CellArithmetic);

}  // namespace

int main(int argc, char** argv) {
  // MATCH comes with the lookup functions; until they are registered the
  // case is left out.
  if (tavix::lookup_function("MATCH")) {
    benchmark::RegisterBenchmark("BM_Match10000", BM_Match)->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
