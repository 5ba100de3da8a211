// A table of contents of three heading levels on the 300-page fixture:
// inserting it, and updating it after an edit that moves a heading to the
// next page (the goal: the update, with its two layouts, at most 0.8 s).
// Every tenth paragraph is made a heading of level 1, 2 or 3 in turn.
//
// TAVIX_BENCH_SMOKE=1 uses a small generated document so CTest can run the
// program once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/bench_clock.h"
#include "bench/long_docx_fixture.h"
#include "bench/smoke.h"
#include "bench/word_documents.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/detail/toc.h"

namespace {

using namespace tavix::word;
using tavix::JsonValue;
using tavix_bench::smoke;

Document toc_bench_document() {
  Document d;
  if (smoke()) {
    if (!tavix_bench::build_word_document(d, 40)) std::abort();
  } else {
    d = tavix_bench::long_document();
  }
  std::uint32_t n = 0;
  for (std::uint32_t i = 0; i < d.body.size(); ++i) {
    if (!d.body[i]->para() || i % 10 != 5) continue;
    Paragraph& p = **d.paragraph_at_or_err(StoryRef::body(), {i});
    p.props.mut().style = "Heading" + std::to_string(1 + n++ % 3);
    p.renew_rev();
  }
  return d;
}

// The text of the entry of the heading at `block` (after the TOC).
std::string toc_bench_entry(const Session& s, std::uint32_t heading_block) {
  const auto range = find_toc_range(s.document().body);
  if (!range) std::abort();
  const Paragraph* heading = s.document().body[heading_block]->para();
  std::string want = heading->visible_text();
  for (std::uint32_t i = range->first + 1; i <= range->second; ++i) {
    const std::string& text = s.document().body[i]->para()->text;
    // A numbered heading's entry starts with its label.
    if (text.find(want.substr(0, want.find('\t'))) != std::string::npos) return text;
  }
  std::abort();
}

void BM_TocInsertAndUpdateAfterEdit(benchmark::State& state) {
  tavix_bench::StepTimes times;
  std::size_t entries = 0, pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Session s(toc_bench_document());
    s.layout();
    state.ResumeTiming();
    times.add("insert_ms", [&] { if (!s.execute("references.toc", JsonValue{{"levels", 3}})) std::abort(); });
    state.PauseTiming();
    const auto range = find_toc_range(s.document().body);
    entries = range->second - range->first;
    // A heading in the middle moves to the next page.
    std::uint32_t heading = range->second + 1 + static_cast<std::uint32_t>(s.document().body.size() - range->second) / 2;
    while (!heading_level(*s.document().body[heading]->para())) ++heading;
    const std::string before = toc_bench_entry(s, heading);
    s.set_selection(Selection::collapsed_at(Pos{StoryRef::body(), {heading}, 0}));
    if (!s.execute("para.pageBreakBefore", JsonValue::object())) std::abort();
    s.layout();
    state.ResumeTiming();
    times.add("update_ms", [&] { if (!s.execute("references.updateToc", JsonValue::object())) std::abort(); });
    state.PauseTiming();
    if (toc_bench_entry(s, heading) == before) std::abort();  // the page number moved on
    pages = s.layout()->pages.size();
    state.ResumeTiming();
  }
  times.report(state);
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_TocInsertAndUpdateAfterEdit)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 3);

}  // namespace

BENCHMARK_MAIN();
