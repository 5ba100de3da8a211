// Page layout: a document of about 300 pages (headings, a bulleted list, a
// table of 500 rows across pages, footnotes, two sections) laid out from
// scratch, and laid out again through the same cache after one character
// was typed in paragraph 5,000; and the display lists of all its laid-out
// pages built (what every painter draws from).
//
// TAVIX_BENCH_SMOKE=1 shrinks the document so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "bench/smoke.h"
#include "word/layout/display.h"
#include "word/layout/pages.h"

namespace {

using namespace tavix::word;

using tavix_bench::smoke;

Document long_document() {
  const std::size_t paragraphs = smoke() ? 200 : 6000;
  const std::size_t rows = smoke() ? 20 : 500;
  static const char* words[] = {"il", "la", "di", "che", "città", "perché", "tempo", "giorno", "sempre",
                                "lettera", "finestra", "montagna", "bellezza", "università", "lentamente",
                                "ricordava", "silenzio", "settembre", "difficile", "costruzione"};
  CharProps props;
  props.font = "DejaVu Serif";
  props.size = 11;
  Document doc;
  doc.body = StoryBlocks{};
  std::uint64_t seed = 7;
  auto next = [&] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return std::size_t(seed >> 33);
  };
  const std::uint32_t bullets = doc.numbering.mut().add_list_id(ListTemplate{ListTemplate::Kind::Bullet, 0});
  for (std::size_t i = 0; i < paragraphs; ++i) {
    std::string text;
    const std::size_t count = 3 + next() % 12;
    for (std::size_t w = 0; w < count; ++w) {
      if (w) text += ' ';
      text += words[next() % (sizeof words / sizeof words[0])];
    }
    Paragraph p = Paragraph::from_text(text, props);
    if (i % 200 == 0) p = Paragraph::with_style(std::move(p), "Heading1");
    else if (i % 50 < 5) p.props.mut().numbering = NumRef{bullets, 0};
    if (i % 100 == 7) {
      const std::uint32_t id = doc.add_part_id(PartKind::footnote, BlockList{Block::shared(Paragraph::from_text("Una nota a piè di pagina.", props))});
      InlineObject ref;
      ref.v = InlineObject::NoteRef{NoteKind::Footnote, id, {}};
      (void)p.insert_object(p.text.size(), std::move(ref), props);
    }
    if (i == paragraphs / 2) {
      SectionProps s;
      s.page_w = 842;
      s.page_h = 595;
      s.landscape = true;
      p.section = s;
    }
    doc.body.push_back(Block::shared(std::move(p)));
    if (i == paragraphs / 3) {
      Table t = Table::new_grid(std::uint32_t(rows), 4, 451);
      t.rows[0].props.header = true;
      for (auto& row : t.rows)
        for (auto& cell : row.cells) cell.blocks = BlockList{Block::shared(Paragraph::from_text("cella di tabella", props))};
      doc.body.push_back(Block::shared(std::move(t)));
    }
  }
  return doc;
}

const Document& shared_document() {
  static const Document doc = long_document();
  return doc;
}

void BM_LayoutFromScratch(benchmark::State& state) {
  const Document& doc = shared_document();
  std::size_t pages = 0;
  for (auto _ : state) {
    layout::LayoutCache cache;
    auto l = layout::layout_document(doc, cache, {});
    pages = l.pages.size();
    benchmark::DoNotOptimize(l);
  }
  state.counters["pages"] = double(pages);
}
BENCHMARK(BM_LayoutFromScratch)->Unit(benchmark::kMillisecond)->MinTime(smoke() ? 0.01 : 2.0);

void BM_RelayoutAfterTyping(benchmark::State& state) {
  Document doc = shared_document();
  layout::LayoutCache cache;
  (void)layout::layout_document(doc, cache, {});
  const std::uint64_t misses_before = cache.misses;
  const std::uint32_t target = std::uint32_t(std::min<std::size_t>(5000, doc.body.size() - 1));
  CharProps props;
  props.font = "DejaVu Serif";
  props.size = 11;
  for (auto _ : state) {
    state.PauseTiming();
    (void)doc.insert_text(Pos::body_start_of_block(target, 0), "a", props);
    state.ResumeTiming();
    auto l = layout::layout_document(doc, cache, {});
    benchmark::DoNotOptimize(l);
  }
  state.counters["misses"] = benchmark::Counter(double(cache.misses - misses_before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RelayoutAfterTyping)->Unit(benchmark::kMillisecond)->MinTime(smoke() ? 0.01 : 1.0);

// The heap the laid-out pages hold: the layout with its cache (laid-out
// paragraphs and the memo a relayout starts from), the memo alone, and the
// pages alone once the cache is gone.
void BM_LaidOutMemory(benchmark::State& state) {
  const Document& doc = shared_document();
  double total = 0, memo = 0, pages = 0;
  {
    // Fonts and shaping caches load once per program: not the pages' share.
    layout::LayoutCache warm;
    (void)layout::layout_document(doc, warm, {});
  }
  for (auto _ : state) {
    const long long before = tavix_bench::live_bytes.load();
    auto cache = std::make_unique<layout::LayoutCache>();
    auto l = layout::layout_document(doc, *cache, {});
    const long long held = tavix_bench::live_bytes.load();
    cache->pagination.reset();
    const long long without_memo = tavix_bench::live_bytes.load();
    cache.reset();
    const long long alone = tavix_bench::live_bytes.load();
    total = double(held - before) / 1e6;
    memo = double(held - without_memo) / 1e6;
    pages = double(alone - before) / 1e6;
    benchmark::DoNotOptimize(l);
  }
  state.counters["total_MB"] = total;
  state.counters["memo_MB"] = memo;
  state.counters["pages_MB"] = pages;
}
BENCHMARK(BM_LaidOutMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DisplayListsOfAllPages(benchmark::State& state) {
  const Document& doc = shared_document();
  layout::LayoutCache cache;
  const auto l = layout::layout_document(doc, cache, {});
  std::size_t items = 0;
  for (auto _ : state) {
    items = 0;
    for (const auto& page : l.pages) {
      auto list = layout::build_page_display_list(doc, page, {});
      items += list.size();
      benchmark::DoNotOptimize(list);
    }
  }
  state.counters["pages"] = double(l.pages.size());
  state.counters["items"] = double(items);
}
BENCHMARK(BM_DisplayListsOfAllPages)->Unit(benchmark::kMillisecond)->MinTime(smoke() ? 0.01 : 2.0);

}  // namespace

BENCHMARK_MAIN();
