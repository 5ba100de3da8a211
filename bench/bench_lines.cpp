// Paragraph layout: shaping and breaking a long Italian document (10,000
// paragraphs, about 300 pages of DejaVu Serif 11 pt in 16 cm lines) with
// no layout memo, and laying out again one edited paragraph in the middle.
//
// TAVIX_BENCH_SMOKE=1 shrinks the document so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/italian_words.h"
#include "word/layout/layout.h"

namespace {

using namespace tavix::word;

constexpr float kWidth = 160.0f / 25.4f * 72.0f;  // 16 cm

std::size_t paragraph_count() {
  const char* s = std::getenv("TAVIX_BENCH_SMOKE");
  return s && *s && *s != '0' ? 50 : 10'000;
}

// Deterministic Italian prose: words of a fixed vocabulary picked by a
// linear congruential generator, 8 to 20 words a paragraph.
std::vector<Paragraph> italian_paragraphs(std::size_t n) {
  static const std::vector<const char*> words = tavix_bench::italian_words_and("dimenticare");
  CharProps props;
  props.font = "DejaVu Serif";
  props.size = 11;
  std::uint64_t seed = 12345;
  auto next = [&] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return std::size_t(seed >> 33);
  };
  std::vector<Paragraph> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string text;
    const std::size_t count = 8 + next() % 13;
    for (std::size_t w = 0; w < count; ++w) {
      if (w) text += next() % 9 == 0 ? ", " : " ";
      text += words[next() % words.size()];
    }
    text += ".";
    text[0] = char(text[0] - 32 * (text[0] >= 'a' && text[0] <= 'z'));
    auto p = Paragraph::from_text(text, props);
    p.mark = props;
    out.push_back(std::move(p));
  }
  return out;
}

layout::ParaLayoutContext context() {
  layout::ParaLayoutContext c;
  c.width = kWidth;
  return c;
}

void BM_LayoutDocument(benchmark::State& state) {
  const auto paragraphs = italian_paragraphs(paragraph_count());
  const auto ctx = context();
  // The font database scans the system once per process; that scan is
  // measured by the font benchmark, not here.
  (void)layout::layout_paragraph(paragraphs.front(), ctx);
  std::size_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    for (const auto& p : paragraphs) lines += layout::layout_paragraph(p, ctx).lines.size();
    benchmark::DoNotOptimize(lines);
  }
  state.counters["paragraphs"] = double(paragraphs.size());
  state.counters["lines"] = double(lines);
  state.counters["pages"] = double(lines) / 46.0;
}
BENCHMARK(BM_LayoutDocument)->Unit(benchmark::kMillisecond);

// The same paragraphs in Italian with automatic hyphenation on: every word
// of five letters or more goes through the proofing library's patterns.
void BM_LayoutDocumentHyphenated(benchmark::State& state) {
  auto paragraphs = italian_paragraphs(paragraph_count());
  for (auto& p : paragraphs) (void)p.format_range(0, p.text.size(), [](CharProps& c) { c.lang = "it-IT"; });
  Document doc;
  doc.settings.auto_hyphenation = true;
  auto ctx = context();
  ctx.document = &doc;
  (void)layout::layout_paragraph(paragraphs.front(), ctx);
  std::size_t lines = 0, hyphens = 0;
  for (auto _ : state) {
    lines = hyphens = 0;
    for (const auto& p : paragraphs) {
      const auto L = layout::layout_paragraph(p, ctx);
      lines += L.lines.size();
      for (const auto& l : L.lines) hyphens += l.hyphen.has_value();
    }
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = double(lines);
  state.counters["hyphenated"] = double(hyphens);
}
BENCHMARK(BM_LayoutDocumentHyphenated)->Unit(benchmark::kMillisecond);

void BM_RelayoutEditedParagraph(benchmark::State& state) {
  auto paragraphs = italian_paragraphs(paragraph_count());
  const auto ctx = context();
  for (const auto& p : paragraphs) benchmark::DoNotOptimize(layout::layout_paragraph(p, ctx).height);
  Paragraph& middle = paragraphs[paragraphs.size() / 2];
  CharProps props;
  props.font = "DejaVu Serif";
  props.size = 11;
  std::size_t k = 0, typed = 0;
  for (auto _ : state) {
    // One typed character (or its deletion, so the paragraph keeps its
    // length), then the paragraph is laid out again.
    state.PauseTiming();
    if (k % 2 == 0) {
      std::size_t off = (k * 7) % middle.text.size();
      while (off > 0 && !middle.is_boundary(off)) --off;
      typed = off;
      (void)middle.insert_text(off, "a", props);
    } else {
      (void)middle.delete_range(typed, typed + 1);
    }
    ++k;
    state.ResumeTiming();
    benchmark::DoNotOptimize(layout::layout_paragraph(middle, ctx).height);
  }
}
BENCHMARK(BM_RelayoutEditedParagraph)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
