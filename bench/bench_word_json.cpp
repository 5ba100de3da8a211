// The document JSON form on the 300-page Word fixture: writing the whole
// document as indented JSON and reading that text back; and a document
// holding 10 MB of pictures, whose bytes the form writes one decimal number
// per line. Counters: the text's size, and for reading the heap it takes
// beside the text (the model's blocks come from their own slabs, outside the
// count).
//
// TAVIX_BENCH_SMOKE=1 shrinks the pictures so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/long_docx_fixture.h"
#include "bench/smoke.h"
#include "word/docx/docx_reader.h"
#include "word/json/doc_json_records.h"

namespace {

using namespace tavix::word;

using tavix_bench::smoke;

using tavix_bench::long_document;

const std::string& long_text() {
  static const std::string text = *document_to_json(long_document());
  return text;
}

const Document& picture_document() {
  static const Document doc = [] {
    Document d;
    const std::size_t total = smoke() ? 100000 : 10u << 20;
    const std::size_t each = total / 10;
    for (std::size_t k = 0; k < 10; ++k) {
      std::vector<std::uint8_t> bytes(each);
      std::uint32_t x = 2463534242u + std::uint32_t(k);
      for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = std::uint8_t(x);
      }
      d.add_media(std::move(bytes), "png");
    }
    return d;
  }();
  return doc;
}

// Writing the document as JSON; the text's size as a counter.
void time_writes(benchmark::State& state, const Document& doc) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = document_to_json(doc);
    bytes = text->size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["text_mb"] = double(bytes) / 1e6;
}

// Reading the text back; its size and the heap a read takes at its peak
// as counters.
void time_reads(benchmark::State& state, const std::string& text) {
  long long heap = 0;
  for (auto _ : state) {
    const long long before = tavix_bench::live_bytes.load();
    tavix_bench::peak_bytes.store(before);
    auto doc = document_from_json(text);
    heap = tavix_bench::peak_bytes.load() - before;
    benchmark::DoNotOptimize(doc);
  }
  state.counters["text_mb"] = double(text.size()) / 1e6;
  state.counters["read_heap_mb"] = double(heap) / 1e6;
}

void BM_WriteLongDocument(benchmark::State& state) {
  const Document& doc = long_document();
  time_writes(state, doc);
}
BENCHMARK(BM_WriteLongDocument)->Unit(benchmark::kMillisecond);

void BM_ReadLongDocument(benchmark::State& state) {
  const std::string& text = long_text();
  time_reads(state, text);
}
BENCHMARK(BM_ReadLongDocument)->Unit(benchmark::kMillisecond);

void BM_WritePictures(benchmark::State& state) {
  const Document& doc = picture_document();
  time_writes(state, doc);
}
BENCHMARK(BM_WritePictures)->Unit(benchmark::kMillisecond);

void BM_ReadPictures(benchmark::State& state) {
  const std::string text = *document_to_json(picture_document());
  time_reads(state, text);
}
BENCHMARK(BM_ReadPictures)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
