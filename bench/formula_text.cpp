// Formula text in and out, one formula per iteration, so the reported time
// is the cost of one formula: the tokenizer alone, the whole parse (tokens
// and tree), and printing a parsed tree back to text.
//
// Two sets of formulas: `simple` is the column `=A{i}*2+1` that a generated
// workbook holds a million times; `typical` cycles through the shapes real
// sheets are made of (cell arithmetic, ranges, lookups over a quoted sheet,
// conditions with texts, table references, whole columns, 3-D prefixes,
// arrays, LET).
//
// TAVIX_BENCH_SMOKE=1 shrinks the sets so CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/smoke.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/tokenizer.h"

namespace {

using tavix_bench::smoke;

std::string simple_text(size_t i) { return "=A" + std::to_string(i % 1000000 + 1) + "*2+1"; }

std::string typical_text(size_t i) {
  const std::string r = std::to_string(i % 90000 + 2);
  const std::string s = std::to_string(i % 90000 + 60);
  switch (i % 10) {
    case 0: return "=A" + r + "*2+1";
    case 1: return "=SUM(A" + r + ":A" + s + ")/COUNT(A" + r + ":A" + s + ")";
    case 2: return "=VLOOKUP($A" + r + ",'Price List'!$D$1:$F$5000,2,FALSE)*1.22";
    case 3: return "=IF(AND(A" + r + ">0,B" + r + "<>\"\"),Data!B" + r + "&\" units\",\"none\")";
    case 4: return "=SUMIFS(Sales[Amount],Sales[Region],$H$1,Sales[Date],\">=\"&$H$2)";
    case 5: return "=ROUND(AVERAGE(B" + r + ":E" + r + ")*1.2,2)+IFERROR(1/F" + r + ",0)";
    case 6: return "=INDEX($B$2:$B$900,MATCH(Sheet1!A" + r + ",$A$2:$A$900,0))+COUNTA(C:C)";
    case 7: return "=_xlfn.XLOOKUP(A" + r + ",Jan:Mar!A:A,Jan:Mar!B:B,#N/A)+{1,2,3;4,5,6}";
    case 8: return "=LET(x,A" + r + "*2,y,B" + r + "-1,IF(x>y,x,-y))+0.5%";
    default: return "=B" + std::to_string(i % 90000 + 1) + "+A" + r;
  }
}

using TextMaker = std::string (*)(size_t);

std::vector<std::string> make_texts(TextMaker make) {
  const size_t n = smoke() ? 20 : 10000;
  std::vector<std::string> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) out.push_back(make(i));
  return out;
}

TextMaker maker(const benchmark::State& state) { return state.range(0) == 0 ? simple_text : typical_text; }

void label(benchmark::State& state) { state.SetLabel(state.range(0) == 0 ? "simple" : "typical"); }

void BM_TokenizeFormula(benchmark::State& state) {
  const std::vector<std::string> texts = make_texts(maker(state));
  std::vector<tavix::Token> tokens;
  size_t i = 0;
  for (auto _ : state) {
    std::string_view t = texts[i];
    t.remove_prefix(1);  // the parser's entry removes the "="
    auto err = tavix::tokenize_formula(t, tokens);
    benchmark::DoNotOptimize(err);
    benchmark::DoNotOptimize(tokens.data());
    if (++i == texts.size()) i = 0;
  }
  label(state);
}
BENCHMARK(BM_TokenizeFormula)->Arg(0)->Arg(1);

void BM_ParseFormula(benchmark::State& state) {
  const std::vector<std::string> texts = make_texts(maker(state));
  size_t i = 0;
  for (auto _ : state) {
    auto tree = tavix::parse_formula(texts[i]);
    if (!tree) {
      state.SkipWithError("a formula did not parse");
      break;
    }
    benchmark::DoNotOptimize(tree);
    if (++i == texts.size()) i = 0;
  }
  label(state);
}
BENCHMARK(BM_ParseFormula)->Arg(0)->Arg(1);

void BM_PrintFormula(benchmark::State& state) {
  const std::vector<std::string> texts = make_texts(maker(state));
  std::vector<tavix::FormulaExpr> trees;
  trees.reserve(texts.size());
  for (const std::string& t : texts) {
    auto tree = tavix::parse_formula(t);
    if (!tree) {
      state.SkipWithError("a formula did not parse");
      return;
    }
    trees.push_back(std::move(*tree));
  }
  size_t i = 0;
  for (auto _ : state) {
    std::string text = tavix::formula_to_text(trees[i]);
    benchmark::DoNotOptimize(text);
    if (++i == trees.size()) i = 0;
  }
  label(state);
}
BENCHMARK(BM_PrintFormula)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
