// A numbered list of 1,000 items: one item inserted at the top (a new
// paragraph at the start of the first item, which joins the list), the
// renumbering that follows (the label of every item of the list walked
// again) and the relayout, each reported on its own. Each iteration's
// insertion is undone outside the timing.
//
// TAVIX_BENCH_SMOKE=1 uses a 20-item list so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/bench_clock.h"
#include "bench/smoke.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace {

using namespace tavix::word;
using tavix::JsonValue;

using tavix_bench::smoke;

// 1,000 items of a numbered list made through para.numbering.
Document numbered_list_document(int items) {
  std::string text;
  for (int i = 0; i < items; ++i) {
    if (i) text += '\n';
    text += "Item " + std::to_string(i + 1) + " of the list, long enough to wrap once it is laid out on the page.";
  }
  Session s(Document::from_plain_text(text));
  if (!s.execute("select.all", JsonValue::object())) std::abort();
  if (!s.execute("para.numbering", JsonValue::object())) std::abort();
  return s.document();
}

// Walks the labels of every numbered paragraph of the body in order: the
// renumbering that a change anywhere in the list asks for.
std::size_t renumber_body(const Document& doc) {
  ListCounters counters;
  std::size_t labels = 0;
  for (const SharedBlock& b : doc.body) {
    const Paragraph* p = b->para();
    if (!p || !p->props->numbering) continue;
    if (doc.numbering->label_text(counters, p->props->numbering->num, p->props->numbering->level)) ++labels;
  }
  return labels;
}

void BM_InsertAtTopOfThousandItemList(benchmark::State& state) {
  Session s(numbered_list_document(smoke() ? 20 : 1000));
  s.layout();
  const Selection top = Selection::collapsed_at(Pos::body_start_of_block(0, 0));
  tavix_bench::StepTimes times;
  std::size_t labels = 0;
  for (auto _ : state) {
    s.set_selection(top);
    times.add("insert_ms", [&] { if (!s.execute("text.newParagraph", JsonValue::object())) std::abort(); });
    times.add("renumber_ms", [&] { labels = renumber_body(s.document()); });
    times.add("layout_ms", [&] { benchmark::DoNotOptimize(s.layout()); });
    state.PauseTiming();
    s.undo_step();
    s.clear_history();
    state.ResumeTiming();
  }
  times.report(state);
  state.counters["labels"] = static_cast<double>(labels);
}
BENCHMARK(BM_InsertAtTopOfThousandItemList)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 20);

// para.numbering over all 1,000 items at once (one list, every item stamped).
void BM_NumberThousandParagraphs(benchmark::State& state) {
  const Document plain = [] {
    std::string text;
    for (int i = 0; i < (smoke() ? 20 : 1000); ++i) text += (i ? "\nItem " : "Item ") + std::to_string(i);
    return Document::from_plain_text(text);
  }();
  Session s(plain);
  for (auto _ : state) {
    if (!s.execute("select.all", JsonValue::object())) std::abort();
    if (!s.execute("para.numbering", JsonValue::object())) std::abort();
    state.PauseTiming();
    s.undo_step();
    s.clear_history();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_NumberThousandParagraphs)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 20);

}  // namespace

BENCHMARK_MAIN();
