// Saving the pivot cache of a pivot table over a source of 1,000,000 rows
// × 8 columns (goal: 2 s in a Release build): the cache is built from the
// source cells (statistics, date grouping, shared items of the row and
// column fields) and its definition part written; the records are past the
// 2,000,000-cell limit and are left out. A second run saves a source of
// 250,000 rows, which sits on that limit, with its records.
//
// TAVIX_BENCH_SMOKE=1 shrinks the sources so that CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/smoke.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/pivot/pivot_cache.h"
#include "sheet/xlsx/writers/package_record.h"

namespace {

using namespace tavix;

std::string decimal(uint32_t v) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

using tavix_bench::smoke;

// Region (8 texts), Product (50), Customer (5,000), Date (three years of
// days), Units, Price, Amount (numbers) and Paid (booleans); a pivot table
// on a second sheet shows Region and Product by the years of Date.
Workbook source_workbook(uint32_t rows) {
  constexpr std::string_view kRegions[] = {"North", "South", "East", "West", "Centre", "Harbour", "Hill", "Lake"};
  Workbook wb;
  Sheet* data = wb.sheet_mut(0);
  data->name = "Data";
  const char* header[] = {"Region", "Product", "Customer", "Date", "Units", "Price", "Amount", "Paid"};
  for (uint32_t c = 0; c < 8; ++c) data->cells.put(0, c, Cell::from_value(Value::text_from_str(header[c])));
  std::vector<Value> regions, products, customers;
  for (std::string_view r : kRegions) regions.push_back(Value::text_from_str(r));
  for (int i = 0; i < 50; ++i) products.push_back(Value::text("Product " + decimal(uint32_t(i))));
  for (int i = 0; i < 5000; ++i) customers.push_back(Value::text("Customer " + decimal(uint32_t(i))));
  for (uint32_t r = 1; r <= rows; ++r) {
    data->cells.put(r, 0, Cell::from_value(regions[r % 8]));
    data->cells.put(r, 1, Cell::from_value(products[(r * 7) % 50]));
    data->cells.put(r, 2, Cell::from_value(customers[(r * 13) % 5000]));
    data->cells.put(r, 3, Cell::from_value(Value::number(43831 + r % 1096)));
    data->cells.put(r, 4, Cell::from_value(Value::number(r % 40)));
    data->cells.put(r, 5, Cell::from_value(Value::number(double(r % 1000) / 4.0)));
    data->cells.put(r, 6, Cell::from_value(Value::number(double(r % 97) * 1.25)));
    data->cells.put(r, 7, Cell::from_value(Value::boolean(r % 3 == 0)));
  }
  wb.sheets.push_back(Shared<Sheet>::make("Report"));
  PivotTable pivot;
  pivot.name = "Sales";
  pivot.source = "Data!A1:H" + decimal(rows + 1);
  pivot.rows = {PivotField{.source_col = "Region"}, PivotField{.source_col = "Product"}};
  pivot.columns = {PivotField{.source_col = "Date", .date_group = PivotDateGroup::Years}};
  pivot.values = {PivotValue{.source_col = "Amount"}, PivotValue{.source_col = "Units", .func = PivotFunction::Average}};
  pivot.filters = {PivotFilter{.source_col = "Customer"}};
  wb.sheet_mut(1)->pivots.push_back(std::move(pivot));
  return wb;
}

void save_cache(benchmark::State& state, uint32_t rows) {
  const Workbook wb = source_workbook(rows);
  std::size_t bytes = 0;
  for (auto _ : state) {
    PivotWriteContext context;
    XlsxPackage package;
    RelationshipList sheet_rels;
    write_pivot_caches(context, wb, 1, package, sheet_rels, nullptr);
    bytes = 0;
    for (const auto& [name, text] : package.parts) bytes += text.size();
    if (context.jobs.empty()) state.SkipWithError("the cache was not written");
    benchmark::DoNotOptimize(package);
  }
  state.counters["parts_mb"] = double(bytes) / (1024.0 * 1024.0);
}

void BM_PivotCacheMillionRows(benchmark::State& state) { save_cache(state, smoke() ? 2000 : 1'000'000); }
BENCHMARK(BM_PivotCacheMillionRows)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PivotCacheWithRecords(benchmark::State& state) { save_cache(state, smoke() ? 2000 : 250'000); }
BENCHMARK(BM_PivotCacheWithRecords)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
