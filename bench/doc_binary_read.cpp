// Opening a Word 97-2003 .doc into the word-processing model: the whole
// read (compound file, streams, tables, stories) of the file named by
// TAVIX_DOC_FILE, or of the committed features fixture when it is unset.
// The 300-page document of the speed figure comes from
// tools/make-doc-fixtures --long.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "word/docbin/docbin.h"

namespace {

std::vector<std::uint8_t> file_bytes() {
  const char* env = std::getenv("TAVIX_DOC_FILE");
  const std::string path = env ? env : TAVIX_DOC_FIXTURE;
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_OpenDoc(benchmark::State& state) {
  const auto bytes = file_bytes();
  std::size_t blocks = 0;
  for (auto _ : state) {
    auto doc = tavix::open_doc_without_password(bytes);
    if (!doc) {
      state.SkipWithError(doc.error().fmt().c_str());
      return;
    }
    blocks = doc->body.size();
    benchmark::DoNotOptimize(doc);
  }
  state.counters["blocks"] = static_cast<double>(blocks);
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_OpenDoc)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
