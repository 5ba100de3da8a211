// The DOCX reader on the 300-page Word fixture: the whole open (package,
// parts, main part and model) on every usable core and on one thread, so
// the share of the side-by-side reading shows. Counter: the paragraphs.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "word/docx/docx_reader.h"

namespace {

const std::string& long_docx_bytes() {
  static const std::string bytes = [] {
    std::ifstream in(std::string(TAVIX_DOCX_FIXTURES) + "/long-300-pages.docx", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return bytes;
}

// Argument: the threads (0: the cores the machine leaves idle).
void BM_DocxReadLongDocument(benchmark::State& state) {
  const std::string& bytes = long_docx_bytes();
  const tavix::DocxReadOptions options{std::size_t(state.range(0))};
  std::size_t paragraphs = 0;
  for (auto _ : state) {
    auto doc = tavix::open_docx(bytes, nullptr, options);
    if (!doc) state.SkipWithError("read failed");
    paragraphs = doc ? doc->body_paragraph_count() : 0;
    benchmark::DoNotOptimize(doc);
  }
  state.counters["paragraphs"] = double(paragraphs);
}
BENCHMARK(BM_DocxReadLongDocument)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
