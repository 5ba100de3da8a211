// SQL over the document's sheets: a sheet of 100,000 rows by 10 columns
// (texts, whole numbers, decimals, dates shown as d/m/yyyy) read into a
// table and filled into the private database, then a GROUP BY over it.
// Goals: the table built and filled within 300 ms, the GROUP BY within
// 100 ms.
//
// TAVIX_BENCH_SMOKE=1 shrinks the sheet to 500 rows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"
#include "src/doc/document.h"
#include "src/sql/sql.h"

namespace {

using namespace tavix;

// Only the first character of the variable counts, so "1" and "10" both give 500 rows, while "0"
// or an unset variable gives 100,000. The sheet is filled once but the item counts call this again
// later, so the variable must keep its value for the whole run.
uint32_t rows() {
  const char* smoke = std::getenv("TAVIX_BENCH_SMOKE");
  return smoke && *smoke == '1' ? 500 : 100000;
}

// Built on the first call and shared by all three benchmarks. Each one calls it before its timed
// loop, so filling the sheet is not in the figures.
const doc::CompositeDocument& document() {
  static const doc::CompositeDocument d = [] {
    install_default_formula_language();
    Workbook wb;
    // A new workbook already has a sheet; dropping it leaves just the two sheets that the block's
    // views name below.
    wb.sheets.clear();
    Sheet sheet("Vendite");
    const char* heads[10] = {"Regione", "Prodotto", "Quantita", "Prezzo", "Sconto",
                             "Codice",  "Anno",     "Mese",     "Note",   "Totale"};
    for (uint32_t c = 0; c < 10; ++c) sheet.put_value(0, c, Value::text(heads[c]));
    const char* regions[5] = {"Nord", "Sud", "Centro", "Isole", "Estero"};
    const uint32_t n = rows();
    for (uint32_t i = 0; i < n; ++i) {
      // Row 0 holds the headings, so record i goes to row i + 1.
      const uint32_t r = i + 1;
      sheet.put_value(r, 0, Value::text(regions[i % 5]));
      sheet.put_value(r, 1, Value::text("P" + std::to_string(i % 97)));
      sheet.put_value(r, 2, Value::number(i % 50));
      sheet.put_value(r, 3, Value::number((i % 1000) / 10.0));
      sheet.put_value(r, 4, Value::number((i % 7) / 100.0));
      sheet.put_value(r, 5, Value::number(i));
      // 25 is a multiple of 5, so the year fixes the region: i % 25 = 7 gives 2007 and always
      // "Centro". Grouping by both therefore yields 25 groups, not 125, of 4,000 rows each at full
      // size.
      sheet.put_value(r, 6, Value::number(2000 + i % 25));
      sheet.put_value(r, 7, Value::number(1 + i % 12));
      sheet.put_value(r, 8, Value::text("nota " + std::to_string(i % 13)));
      sheet.put_value(r, 9, Value::number(i * 0.5));
    }
    wb.sheets.push_back(Shared<Sheet>::make(std::move(sheet)));
    wb.sheets.push_back(Shared<Sheet>::make(Sheet("Query")));
    doc::WorkbookBlock block;
    block.title = "Dati";
    block.sheets.push_back(doc::SheetView{"Vendite", 20, 10, {}, std::nullopt});
    block.sheets.push_back(doc::SheetView{"Query", 20, 10, {}, std::nullopt});
    return doc::CompositeDocument::from_workbook({doc::DocBlock{std::move(block)}}, std::move(wb));
  }();
  return d;
}

void BM_SheetTablesRead(benchmark::State& state) {
  const doc::CompositeDocument& d = document();
  for (auto _ : state) {
    auto tables = sql::collect_sheet_tables(d, "Query", false);
    benchmark::DoNotOptimize(tables);
  }
  // Items are cells, without the heading row: 100,000 x 10 = 1,000,000 per pass.
  state.SetItemsProcessed(int64_t(state.iterations()) * rows() * 10);
}
BENCHMARK(BM_SheetTablesRead)->Unit(benchmark::kMillisecond);

// The whole build: the sheets read and the database filled.
void BM_SheetDatabaseBuilt(benchmark::State& state) {
  const doc::CompositeDocument& d = document();
  for (auto _ : state) {
    auto tables = sql::collect_sheet_tables(d, "Query", false);
    auto db = sql::build_sheet_database(*tables);
    // SkipWithError does not leave the loop body; the rest of this pass still runs and the loop
    // then ends.
    if (!db) state.SkipWithError(db.error().c_str());
    benchmark::DoNotOptimize(db);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * rows() * 10);
}
BENCHMARK(BM_SheetDatabaseBuilt)->Unit(benchmark::kMillisecond);

void BM_GroupBy(benchmark::State& state) {
  auto tables = sql::collect_sheet_tables(document(), "Query", false);
  // Filled once, outside the loop, so only the statement is timed and every pass queries the same
  // database.
  auto db = sql::build_sheet_database(*tables);
  for (auto _ : state) {
    auto r = sql::run_query(*db,
                            "SELECT Regione, Anno, COUNT(*) AS n, SUM(Totale) AS totale, AVG(Prezzo) AS prezzo "
                            "FROM Vendite GROUP BY Regione, Anno ORDER BY Regione, Anno",
                            false);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_GroupBy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
