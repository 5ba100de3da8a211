// The DOCX writer on the 300-page Word fixture: the whole package (parts
// and ZIP archive, deflate at level 6), and the part list alone, so the
// share of the archive shows. Counter: the archive's size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/long_docx_fixture.h"
#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"

namespace {

using tavix_bench::long_document;

void BM_DocxWriteLongDocument(benchmark::State& state) {
  const auto& doc = long_document();
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = tavix::write_docx(doc, tavix::DocxKind::Docx);
    if (!bytes) state.SkipWithError("write failed");
    size = bytes ? bytes->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = double(size);
}
BENCHMARK(BM_DocxWriteLongDocument)->Unit(benchmark::kMillisecond);

void BM_DocxPartsLongDocument(benchmark::State& state) {
  const auto& doc = long_document();
  for (auto _ : state) {
    auto parts = tavix::write_docx_parts(doc, tavix::DocxKind::Docx);
    benchmark::DoNotOptimize(parts);
  }
}
BENCHMARK(BM_DocxPartsLongDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
