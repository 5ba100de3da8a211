// The document converters on the 300-page Word fixture: the conversion to
// the flow model, each writer (text, web page, Markdown) and each reader
// (text so far) on the forms our own writers make of the fixture in the
// setup. Counter: the bytes written or read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/long_docx_fixture.h"
#include "word/docx/docx_reader.h"
#include "word/formats/entry_points.h"
#include "word/formats/flow_convert.h"

namespace {

using tavix_bench::long_document;

void BM_FlowFromDocument(benchmark::State& state) {
  const auto& doc = long_document();
  for (auto _ : state) benchmark::DoNotOptimize(tavix::formats::flow_from_document(doc, true));
}
BENCHMARK(BM_FlowFromDocument)->Unit(benchmark::kMillisecond);

void BM_WriteFormat(benchmark::State& state, const char* extension) {
  const auto& doc = long_document();
  std::size_t size = 0;
  for (auto _ : state) {
    auto answer = tavix::write_by_extension(extension, doc);
    if (!answer || !*answer) state.SkipWithError("write failed");
    size = answer && *answer ? (*answer)->size() : 0;
    benchmark::DoNotOptimize(answer);
  }
  state.counters["bytes"] = double(size);
}
BENCHMARK_CAPTURE(BM_WriteFormat, txt, "txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteFormat, html, "html")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteFormat, md, "md")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteFormat, tex, "tex")->Unit(benchmark::kMillisecond);

void BM_ReadFormat(benchmark::State& state, const char* extension) {
  const auto written = tavix::write_by_extension(extension, long_document());
  if (!written || !*written) {
    state.SkipWithError("no form of the fixture");
    return;
  }
  const std::string& bytes = **written;
  for (auto _ : state) {
    auto answer = tavix::import_by_extension(extension, bytes);
    if (!answer || !*answer) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(answer);
  }
  state.counters["bytes"] = double(bytes.size());
}
BENCHMARK_CAPTURE(BM_ReadFormat, txt, "txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFormat, html, "html")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFormat, md, "md")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFormat, tex, "tex")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
