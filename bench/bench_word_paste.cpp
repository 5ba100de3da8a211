// Paste on the 300-page fixture: a 50-page fragment of another document
// (its styles, lists and formatting) merged into the session's document
// and inserted on page 150, then the relayout that follows; and the whole
// road of the same content pasted as clipboard HTML through
// Session::execute. Each iteration's paste is undone outside the timing.
//
// TAVIX_BENCH_SMOKE=1 pastes a small fragment so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/long_docx_fixture.h"
#include "bench/bench_clock.h"
#include "bench/smoke.h"
#include "bench/word_documents.h"
#include "word/engine/detail/paste.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/formats/entry_points.h"

namespace {

using namespace tavix::word;
using tavix::JsonValue;

using tavix_bench::smoke;

// Another document: 1,000 paragraphs of 80 characters (about 50 pages) with
// bold and italic words, list items, a 100-row table and 24 styles of its
// own, half of them named like the session's.
const Document& other_document() {
  static const Document doc = [] {
    Document d;
    if (!tavix_bench::build_word_document(d, smoke() ? 40 : 1000)) std::abort();
    StyleSheet& sheet = d.styles.mut();
    for (int i = 0; i < 24; ++i) {
      Style st;
      st.id = i % 2 ? "Heading" + std::to_string(i / 2 + 1) : "Pasted" + std::to_string(i);
      st.name = st.id;
      st.chr.bold = true;
      sheet.insert_or_replace(st);
    }
    for (std::size_t b = 0; b < d.body.size(); b += 7) {
      if (Paragraph* p = Block::make_mut(d.body[b]).para()) p->props.mut().style = "Pasted" + std::to_string((b / 7) % 12 * 2);
    }
    return d;
  }();
  return doc;
}

// The caret at the start of the middle paragraph of the body (page 150 of
// the fixture).
Selection middle_of(const Session& s) {
  std::uint32_t b = static_cast<std::uint32_t>(s.document().body.size() / 2);
  while (b > 0 && !s.document().body[b]->is_para()) --b;
  return Selection::collapsed_at(Pos::body_start_of_block(b, 0));
}

// Runs `paste` once an iteration on page 150 of the fixture, times it and
// the relayout after it, and takes it back outside the timing.
template <class Prepare, class Paste>
void timed_pastes(benchmark::State& state, Prepare&& prepare, Paste&& paste) {
  Session s(tavix_bench::long_document());
  s.layout();
  const Selection at = middle_of(s);
  s.set_selection(at);
  tavix_bench::StepTimes times;
  for (auto _ : state) {
    state.PauseTiming();
    prepare(s);
    state.ResumeTiming();
    times.add("paste_ms", [&] { if (!paste(s)) std::abort(); });
    times.add("layout_ms", [&] { benchmark::DoNotOptimize(s.layout()); });
    state.PauseTiming();
    s.undo_step();
    s.clear_history();
    s.set_selection(at);
    state.ResumeTiming();
  }
  times.report(state);
  state.counters["pages"] = static_cast<double>(s.layout()->pages.size());
}

// Merge and insertion of the other document's content, and the relayout,
// each reported on its own (ms per iteration).
void BM_PasteFiftyPagesMerged(benchmark::State& state) {
  Document source;
  const auto prepare = [&source](Session& s) {
    source = other_document();
    s.push_undo("Paste");
  };
  timed_pastes(state, prepare, [&source](Session& s) {
    Fragment f = merge_pasted_document(s, std::move(source));
    auto r = insert_fragment_at_selection(s, std::move(f));
    ++s.state().change_counter;
    return r.has_value();
  });
}
BENCHMARK(BM_PasteFiftyPagesMerged)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 10);

// The same content as clipboard HTML through edit.paste: reading the HTML,
// merging, inserting and the relayout.
void BM_PasteFiftyPagesOfHtml(benchmark::State& state) {
  const JsonValue args{{"html", tavix::write_html_clipboard(other_document())}};
  timed_pastes(state, [](Session&) {}, [&args](Session& s) { return s.execute("edit.paste", args).has_value(); });
  state.counters["html_kb"] = static_cast<double>(args["html"].get_ref<const std::string&>().size()) / 1024.0;
}
BENCHMARK(BM_PasteFiftyPagesOfHtml)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 5);

// The other document's own length in pages.
void BM_OtherDocumentPages(benchmark::State& state) {
  Session s(other_document());
  for (auto _ : state) benchmark::DoNotOptimize(s.layout());
  state.counters["pages"] = static_cast<double>(s.layout()->pages.size());
}
BENCHMARK(BM_OtherDocumentPages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
