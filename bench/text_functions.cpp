// Text and regular-expression functions through the dispatcher, as the
// evaluator calls them:
//  - LEN lifted over 1,000,000 texts (one implementation call per element);
//  - REGEXTEST lifted over 100,000 texts with one pattern (the per-thread
//    pattern cache compiles it once; BM_RegexTestUncached compiles it for
//    every element, to show what the cache saves);
//  - TEXTJOIN over a column of 1,000,000 cells, one in 500 filled (a joined
//    text of about 16,000 characters, inside the 32,767 limit);
//  - SUBSTITUTE and FIND lifted over 1,000,000 texts;
//  - TEXTSPLIT of a 32,767-character text into about 5,000 cells.
//
// TAVIX_BENCH_SMOKE=1 shrinks the sizes so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/detail/regex_pattern.h"
#include "sheet/functions/registry.h"
#include "bench/function_bench.h"

namespace {

using namespace tavix_bench;

size_t scaled(size_t n) { return smoke() ? n / 100 : n; }

// Product codes like "AB1234", with every seventh one broken ("ab12x").
std::vector<Value> codes(size_t n) {
  return texts_of(n, [](size_t i) {
    if (i % 7 == 0) return "ab" + std::to_string(i % 100) + "x";
    std::string s;
    s.push_back(char('A' + i % 26));
    s.push_back(char('A' + (i / 26) % 26));
    return s + std::to_string(i);
  });
}

// Short sentences of words, some with accented letters.
std::vector<Value> sentences(size_t n) {
  const char* words[] = {"alpha", "beta", "caff\xC3\xA8", "delta", "perch\xC3\xA9", "omega"};
  return texts_of(n, [&](size_t i) {
    std::string s;
    for (size_t w = 0; w < 4; ++w) {
      if (w) s.push_back(' ');
      s += words[(i + w * 5) % 6];
    }
    return s;
  });
}

void BM_LenLifted(benchmark::State& state) {
  const size_t n = scaled(1'000'000);
  const std::vector<FunctionArg> args = {FunctionArg{column_of(sentences(n)), true}};
  check_then_time(
      state, "LEN", args, [&](const Value& r) { return r.is_array() && r.as_array().data[2].as_number() == 22; },
      int64_t(n));
}
BENCHMARK(BM_LenLifted)->Unit(benchmark::kMillisecond);

void BM_RegexTestLifted(benchmark::State& state) {
  const size_t n = scaled(100'000);
  const std::vector<FunctionArg> args = {
      FunctionArg{column_of(codes(n)), true},
      FunctionArg{Value::text_from_str("^[A-Z]{2}[0-9]+$"), false},
  };
  check_then_time(
      state, "REGEXTEST", args,
      [&](const Value& r) { return r.is_array() && !r.as_array().data[0].as_bool() && r.as_array().data[1].as_bool(); },
      int64_t(n));
}
BENCHMARK(BM_RegexTestLifted)->Unit(benchmark::kMillisecond);

void BM_RegexTestUncached(benchmark::State& state) {
  const size_t n = scaled(100'000);
  const std::vector<Value> texts = codes(n);
  for (auto _ : state) {
    size_t matches = 0;
    for (const Value& t : texts) {
      auto re = tavix::text::compile_uncached_pattern("^[A-Z]{2}[0-9]+$", false);
      matches += re2::RE2::PartialMatch(std::string(t.as_text()), **re);
    }
    benchmark::DoNotOptimize(matches);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_RegexTestUncached)->Unit(benchmark::kMillisecond);

void BM_TextJoinColumn(benchmark::State& state) {
  const size_t n = scaled(1'000'000);
  std::vector<Value> cells(n);
  for (size_t i = 0; i < n; i += 500) cells[i] = Value::text(std::to_string(i));
  const std::vector<FunctionArg> args = {
      FunctionArg{Value::text_from_str(", "), false},
      FunctionArg{Value::boolean(true), false},
      FunctionArg{column_of(std::move(cells)), true},
  };
  check_then_time(
      state, "TEXTJOIN", args, [&](const Value& r) { return r.is_text() && r.as_text().starts_with("0, 500, 1000"); },
      int64_t(n));
}
BENCHMARK(BM_TextJoinColumn)->Unit(benchmark::kMillisecond);

void BM_SubstituteLifted(benchmark::State& state) {
  const size_t n = scaled(1'000'000);
  const std::vector<FunctionArg> args = {
      FunctionArg{column_of(sentences(n)), true},
      FunctionArg{Value::text_from_str("a"), false},
      FunctionArg{Value::text_from_str("[A]"), false},
  };
  check_then_time(
      state, "SUBSTITUTE", args,
      [](const Value& r) {
        return r.is_array() && r.as_array().data[0].as_text() == "[A]lph[A] omeg[A] perch\xC3\xA9 delt[A]";
      },
      int64_t(n));
}
BENCHMARK(BM_SubstituteLifted)->Unit(benchmark::kMillisecond);

void BM_FindLifted(benchmark::State& state) {
  const size_t n = scaled(1'000'000);
  const std::vector<FunctionArg> args = {
      FunctionArg{Value::text_from_str("delta"), false},
      FunctionArg{column_of(sentences(n)), true},
  };
  check_then_time(
      state, "FIND", args, [&](const Value& r) { return r.is_array() && r.as_array().data[0].as_number() == 20; },
      int64_t(n));
}
BENCHMARK(BM_FindLifted)->Unit(benchmark::kMillisecond);

void BM_TextSplitLongText(benchmark::State& state) {
  // "w1234,w1235;..." up to 32,767 characters: rows of five cells.
  std::string text;
  for (size_t i = 0; text.size() < 32767 - 8; ++i) {
    if (i) text.push_back(i % 5 == 0 ? ';' : ',');
    text += "w" + std::to_string(1000 + i % 9000);
  }
  text.resize(std::min<size_t>(text.size(), 32767));
  const std::vector<FunctionArg> args = {
      FunctionArg{Value::text(std::move(text)), false},
      FunctionArg{Value::text_from_str(","), false},
      FunctionArg{Value::text_from_str(";"), false},
  };
  const tavix::FunctionSpec& textsplit = function("TEXTSPLIT");
  const Value r = call(textsplit, args);
  check(r.is_array() && r.as_array().cols == 5, "TEXTSPLIT");
  const size_t cells = r.as_array().data.size();
  time_calls(state, textsplit, args, int64_t(cells));
}
BENCHMARK(BM_TextSplitLongText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
