// Parsing formula text into trees, and parse + print, over 1,000,000 mixed
// formulas of about 60 bytes each (cell arithmetic, ranges, lookups, sheet
// prefixes, texts, conditions, arrays, table references, whole columns);
// and a file's column of 1,000,000 `=A{i}*2+1` read into formula records
// that share one shape (the reader's path without the file format), and
// such columns stored into a sheet's cells as the reader stores them, and
// their texts read back; and the parser alone over such a column's texts.
//
// TAVIX_BENCH_SMOKE=1 shrinks the input so CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/smoke.h"
#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/model/cell_store.h"
#include "sheet/model/file_formula.h"
#include "sheet/model/formula_shapes.h"

namespace {

using tavix_bench::smoke;

std::string formula_text(size_t i) {
  const std::string r = std::to_string(i % 90000 + 2);
  const std::string s = std::to_string(i % 90000 + 60);
  switch (i % 10) {
    case 0: return "=A" + r + "*B" + r + "+C" + r + "/(1+D" + r + ")-E" + r + "^2+F" + r + "%";
    case 1: return "=SUM(A" + r + ":A" + s + ")+SUMPRODUCT(B" + r + ":B" + s + ",C" + r + ":C" + s + ")";
    case 2: return "=VLOOKUP($A" + r + ",'Price List'!$D$1:$F$5000,2,FALSE)*1.22";
    case 3: return "=IF(AND(A" + r + ">0,B" + r + "<>\"\"),Data!B" + r + "&\" units\",\"none\")";
    case 4: return "=SUMIFS(Sales[Amount],Sales[Region],$H$1,Sales[Date],\">=\"&$H$2)";
    case 5: return "=ROUND(AVERAGE(B" + r + ":E" + r + ")*1.2,2)+IFERROR(1/F" + r + ",0)";
    case 6: return "=INDEX($B$2:$B$900,MATCH(Sheet1!A" + r + ",$A$2:$A$900,0))+COUNT(C:C)";
    case 7: return "=_xlfn.XLOOKUP(A" + r + ",Jan:Mar!A:A,Jan:Mar!B:B,#N/A)+{1,2,3;4,5,6}";
    case 8: return "=LET(x,A" + r + "*2,y,B" + r + "-1,IF(x>y,x,-y))+TEXT(C" + r + ",\"0.00\")";
    default: return "=A" + r + "&\" \"&TEXT(B" + r + ",\"yyyy-mm-dd\")&\" \"&Sales[@Name]";
  }
}

std::vector<std::string> make_texts() {
  const size_t n = smoke() ? 1000 : 1000000;
  std::vector<std::string> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) out.push_back(formula_text(i));
  return out;
}

size_t total_bytes(const std::vector<std::string>& texts) {
  size_t b = 0;
  for (const auto& t : texts) b += t.size();
  return b;
}

void BM_ParseFormulas(benchmark::State& state) {
  const std::vector<std::string> texts = make_texts();
  for (auto _ : state) {
    size_t failed = 0;
    for (const std::string& t : texts) {
      auto tree = tavix::parse_formula(t);
      failed += !tree;
      benchmark::DoNotOptimize(tree);
    }
    if (failed) state.SkipWithError("a formula did not parse");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total_bytes(texts)));
}
BENCHMARK(BM_ParseFormulas)->Unit(benchmark::kMillisecond);

void BM_ParseAndPrintFormulas(benchmark::State& state) {
  const std::vector<std::string> texts = make_texts();
  for (auto _ : state) {
    size_t bytes = 0;
    for (const std::string& t : texts) {
      auto tree = tavix::parse_formula(t);
      if (!tree) {
        state.SkipWithError("a formula did not parse");
        break;
      }
      std::string printed = tavix::formula_to_text(*tree);
      bytes += printed.size();
      benchmark::DoNotOptimize(printed);
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total_bytes(texts)));
}
BENCHMARK(BM_ParseAndPrintFormulas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// A filled-down column's texts, `A{i}*2+1`, or with `window`
// `SUM(A{i}:A{i+99})`.
std::vector<std::string> filled_column_texts(bool window = false) {
  const size_t n = smoke() ? 1000 : 1000000;
  std::vector<std::string> texts;
  texts.reserve(n);
  for (size_t i = 1; i <= n; ++i) {
    texts.push_back(window ? "SUM(A" + std::to_string(i) + ":A" + std::to_string(i + 99) + ")"
                           : "A" + std::to_string(i) + "*2+1");
  }
  return texts;
}

// The parser alone over the texts of a filled-down column, each parsed as a
// new text: 1,000,000 `A{i}*2+1` and 1,000,000 `SUM(A{i}:A{i+99})`.
void parse_column(benchmark::State& state, bool window) {
  const std::vector<std::string> texts = filled_column_texts(window);
  const size_t n = texts.size();
  for (auto _ : state) {
    for (const std::string& t : texts) {
      auto tree = tavix::parse_formula(t);
      if (!tree) {
        state.SkipWithError("a formula did not parse");
        break;
      }
      benchmark::DoNotOptimize(tree);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
void BM_ParseColumnTexts(benchmark::State& state) { parse_column(state, false); }
BENCHMARK(BM_ParseColumnTexts)->Unit(benchmark::kMillisecond);
void BM_ParseWindowTexts(benchmark::State& state) { parse_column(state, true); }
BENCHMARK(BM_ParseWindowTexts)->Unit(benchmark::kMillisecond);

void BM_FileColumnIntoRecords(benchmark::State& state) {
  tavix::install_default_formula_language();
  const std::vector<std::string> texts = filled_column_texts();
  const size_t n = texts.size();
  for (auto _ : state) {
    tavix::FormulaShapes shapes;
    std::vector<tavix::Formula> records;
    records.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      records.push_back(tavix::formula_from_file(texts[i], tavix::CellRef{uint32_t(i), 1}, &shapes));
    }
    if (shapes.size() != 1) state.SkipWithError("the column did not share one shape");
    benchmark::DoNotOptimize(records.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_FileColumnIntoRecords)->Unit(benchmark::kMillisecond);

// The same column stored as a reader stores it: each text straight from the
// file's bytes into a shared record and its cell appended to a sheet's
// store, 1,000,000 `=A{i}*2+1` and 1,000,000 `=SUM(A{i}:A{i+99})`.
void file_column_into_cells(benchmark::State& state, const char* head, const char* tail, bool window) {
  tavix::install_default_formula_language();
  const size_t n = smoke() ? 1000 : 1000000;
  std::string bytes;
  std::vector<std::pair<uint32_t, uint32_t>> spans;
  spans.reserve(n);
  for (size_t i = 1; i <= n; ++i) {
    const auto start = uint32_t(bytes.size());
    bytes.append(head).append(std::to_string(i));
    if (window) bytes.append(":A").append(std::to_string(i + 99));
    bytes.append(tail);
    spans.emplace_back(start, uint32_t(bytes.size()) - start);
  }
  const std::string_view all = bytes;
  for (auto _ : state) {
    tavix::FormulaShapes shapes;
    tavix::CellStore store;
    tavix::CellAppender appender;
    for (size_t i = 0; i < n; ++i) {
      const tavix::CellRef at{uint32_t(i), 1};
      tavix::Cell cell;
      cell.formula = tavix::shared_formula_from_file(all.substr(spans[i].first, spans[i].second), at, &shapes);
      appender.append(store, at.row, at.col, std::move(cell));
    }
    if (shapes.size() != 1 || store.len() != n) state.SkipWithError("the column did not share one shape");
    benchmark::DoNotOptimize(store.len());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
void BM_FileColumnIntoCells(benchmark::State& state) { file_column_into_cells(state, "A", "*2+1", false); }
BENCHMARK(BM_FileColumnIntoCells)->Unit(benchmark::kMillisecond);
void BM_FileWindowsIntoCells(benchmark::State& state) { file_column_into_cells(state, "SUM(A", ")", true); }
BENCHMARK(BM_FileWindowsIntoCells)->Unit(benchmark::kMillisecond);

// The texts of such a column read back the first time, as a writer reads
// them: the records keep no text, so each is made from the shape and kept.
void BM_FileColumnTextsRead(benchmark::State& state) {
  tavix::install_default_formula_language();
  const std::vector<std::string> texts = filled_column_texts();
  const size_t n = texts.size();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<tavix::Shared<tavix::Formula>> records;
    {
      tavix::FormulaShapes shapes;
      records.reserve(n);
      for (size_t i = 0; i < n; ++i) {
        records.push_back(tavix::shared_formula_from_file(texts[i], tavix::CellRef{uint32_t(i), 1}, &shapes));
      }
    }
    state.ResumeTiming();
    size_t bytes = 0;
    for (const tavix::Shared<tavix::Formula>& f : records) bytes += f->text.size();
    benchmark::DoNotOptimize(bytes);
    state.PauseTiming();
    records.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_FileColumnTextsRead)->Unit(benchmark::kMillisecond);
