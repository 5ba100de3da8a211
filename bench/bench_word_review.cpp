// Review: accepting all of 3,000 tracked changes and the one undo step
// that takes it back (goal: each at most 0.4 s); the change list of such a
// document; and how soon reading aloud stops a speaking program (goal:
// within 30 ms of the stop command), with a stand-in program that waits.
//
// With the window's editor: the balloons of the visible page, 40 comment
// threads with replies and 40 formatting changes, laid out in the markup
// column (goal: at most 2 ms a frame).
//
// TAVIX_BENCH_SMOKE=1 uses 300 changes so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench/bench_clock.h"
#include "bench/smoke.h"
#include "word/engine/detail/revisions.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#ifdef TAVIX_BENCH_BALLOONS
#include "word/engine/params.h"
#include "word/ui/canvas/review_view.h"
#include "word/ui/editor.h"
#endif

namespace {

using namespace tavix::word;
using tavix::JsonValue;
using tavix_bench::BenchClock;
using tavix_bench::ms_since;
using tavix_bench::smoke;

// Paragraphs "kept inserted deleted", each holding one tracked insertion
// and one tracked deletion by two authors: `changes` changes in all.
Document review_bench_document(std::size_t changes) {
  Document d;
  BlockList blocks;
  // Two changes a paragraph: 3000 gives 1500 paragraphs. The count has to be even, since an odd
  // one loses a change to the division and fails the check in BM_AcceptAllAndUndo.
  for (std::size_t i = 0; i < changes / 2; ++i) {
    CharProps inserted;
    // `ins` and `del` are indexes into `d.revisions`, so they must match the order of the two
    // push_backs below: paragraph 5 uses entry 10 for its insertion and entry 11 for its deletion.
    inserted.ins = static_cast<std::uint32_t>(2 * i);
    CharProps deleted;
    deleted.del = static_cast<std::uint32_t>(2 * i + 1);
    // The size is read again for each insertion, so the pieces follow one another: kept text in
    // bytes 0 to 27, inserted words to 42, deleted words to 55.
    Paragraph p = Paragraph::from_text("kept text of the paragraph ", CharProps{});
    (void)p.insert_text(p.text.size(), "inserted words ", inserted);
    (void)p.insert_text(p.text.size(), "deleted words", deleted);
    blocks.push_back(Block::shared(std::move(p)));
    d.revisions.push_back(Revision{RevisionKind::insert, "Anna", "2026-01-05T09:03:07Z", std::nullopt});
    d.revisions.push_back(Revision{RevisionKind::remove, "Bruno", "2026-01-05T09:03:07Z", std::nullopt});
  }
  (void)d.set_story_blocks(StoryRef::body(), std::move(blocks));
  return d;
}

// Accepting and undoing in the same iteration returns the document to its start, so each round
// accepts the full number of changes again.
void BM_AcceptAllAndUndo(benchmark::State& state) {
  const std::size_t changes = smoke() ? 300 : 3000;
  Session s(review_bench_document(changes));
  // Makes sure the list has one entry for each change made; if neighbours were joined or dropped,
  // a smaller job would be measured.
  if (change_list(s.document()).size() != changes) std::abort();
  tavix_bench::StepTimes times;
  for (auto _ : state) {
    times.add("accept_ms", [&] { if (!s.execute("review.acceptAll", JsonValue::object())) std::abort(); });
    times.add("undo_ms", [&] { if (!s.undo_step()) std::abort(); });
    state.PauseTiming();
    // A single undo step has to bring back every revision, or the next iteration would have less
    // to accept.
    if (s.document().revisions.size() != changes) std::abort();
    // Drops the step just undone, so history does not pile up from one iteration to the next.
    s.clear_history();
    state.ResumeTiming();
  }
  times.report(state);
  state.counters["changes"] = static_cast<double>(changes);
}
BENCHMARK(BM_AcceptAllAndUndo)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 5);

void BM_ChangeList(benchmark::State& state) {
  const Document d = review_bench_document(smoke() ? 300 : 3000);
  for (auto _ : state) benchmark::DoNotOptimize(change_list(d));
}
BENCHMARK(BM_ChangeList)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 20);

// From the stop command until the worker has killed the program.
void BM_ReadAloudStop(benchmark::State& state) {
  // The process id in the name keeps two runs at the same time from sharing one script.
  const std::filesystem::path program =
      std::filesystem::temp_directory_path() / ("tavix-bench-speech-" + std::to_string(getpid()));
  // The script reads its input to the end and then sleeps, so it is still running when the stop
  // comes. The temporary stream closes at the end of this statement, which matters because a file
  // still open for writing may not be executable.
  std::ofstream(program) << "#!/bin/sh\ncat > /dev/null\nsleep 30\n";
  chmod(program.c_str(), 0755);
  double stop_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new session each time, so no player state carries over from the previous stop.
    Session s(Document::from_plain_text("A sentence that takes a while to say."));
    s.state().speech.disabled = false;
    s.state().speech.player->programs = {program.string()};
    if (!s.execute("review.readAloud", JsonValue::object())) std::abort();
    // Without this wait the stop could arrive before the program has started, and no kill would be
    // measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the program runs
    state.ResumeTiming();
    const auto t = BenchClock::now();
    if (!s.execute("readAloud.stop", JsonValue::object())) std::abort();
    for (;;) {
      {
        // The inner block releases the lock before the sleep, so the worker can take the mutex to
        // record that it has ended.
        std::lock_guard lock(s.state().speech.player->mutex);
        if (!s.state().speech.player->worker_running) break;
      }
      // Polling adds roughly this much to the result at most, little against the 30 ms goal.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop_ms += ms_since(t);
  }
  std::filesystem::remove(program);
  state.counters["stop_ms"] = tavix_bench::mean_ms(stop_ms);
}
BENCHMARK(BM_ReadAloudStop)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 10);

}  // namespace

#ifdef TAVIX_BENCH_BALLOONS
// Measures text as the headless harness does: 7 pixels a byte, 14 high.
struct BalloonBenchPainter : tavix::word::ui::Painter {
  std::size_t drawn = 0;
  void push_clip(const tavix::word::ui::Rect&) override {}
  void pop_clip() override {}
  void fill_rect(const tavix::word::ui::Rect&, ImU32, float) override { ++drawn; }
  void stroke_rect(const tavix::word::ui::Rect&, ImU32, float, float) override { ++drawn; }
  void line(ImVec2, ImVec2, ImU32, float) override { ++drawn; }
  void fill_polygon(std::span<const ImVec2>, ImU32) override { ++drawn; }
  void image(const tavix::word::ui::Rect&, ImTextureID) override { ++drawn; }
  void text(ImVec2, std::string_view, ImU32) override { ++drawn; }
  // A fixed measure makes line wrapping independent of installed fonts: "Agreed, with a reply" is
  // 20 bytes, so 140 pixels wide.
  ImVec2 text_size(std::string_view t) override { return ImVec2(7.f * float(t.size()), 14.f); }
};

void BM_BalloonsOfTheVisiblePage(benchmark::State& state) {
  namespace ui = tavix::word::ui;
  std::string text;
  for (int i = 0; i < 40; ++i) text += "Paragraph " + std::to_string(i) + " holds a remark and a bold word.\n";
  auto session = std::make_unique<Session>(Document::from_plain_text(text));
  session->set_user_name("Anna");
  for (std::uint32_t i = 0; i < 40; ++i) {
    // The first nine bytes are the word "Paragraph", which every comment is anchored to.
    const Pos a = Pos::body_start_of_block(i, 0), b = Pos::body_start_of_block(i, 9);
    if (!session->execute("select.range", JsonValue{{"anchor", pos_to_json(a)}, {"focus", pos_to_json(b)}})) std::abort();
    // The result carries the new comment's id, which the reply below needs to find its thread.
    auto id = session->execute("review.newComment", JsonValue{{"text", "A remark on this paragraph that wraps over two lines"}});
    if (!id) std::abort();
    if (!session->execute("review.reply", JsonValue{{"id", (*id)["id"]}, {"text", "Agreed, with a reply"}})) std::abort();
  }
  // Switched on only now, so the bold formatting below is recorded as tracked changes while the
  // text before it is not.
  if (!session->execute("review.trackChanges", JsonValue{{"value", true}})) std::abort();
  for (std::uint32_t i = 0; i < 40; ++i) {
    // Bytes 20 to 24 lie inside the sentence and clear of the commented word, so the two ranges
    // never overlap.
    const Pos a = Pos::body_start_of_block(i, 20), b = Pos::body_start_of_block(i, 24);
    if (!session->execute("select.range", JsonValue{{"anchor", pos_to_json(a)}, {"focus", pos_to_json(b)}})) std::abort();
    if (!session->execute("format.bold", JsonValue::object())) std::abort();
  }
  session->set_view_switch(&ViewState::comments_pane, false);
  // The editor takes over the session here; from now on it is reached through `editor.session`.
  ui::Editor editor(std::move(session));
  auto layout = editor.session->layout();
  const float scale = 1.3333334f;
  std::vector<ui::Box> pages;
  float y = 18;
  // Stacks the pages with a gap of 18 pixels: a page 792 high becomes 1056, so the first ends at
  // 1074 and the second starts at 1092.
  for (const auto& page : layout->pages) {
    pages.push_back({18, y, 18 + page.width * scale, y + page.height * scale});
    y += page.height * scale + 18;
  }
  // Ends at the bottom of the first page, which makes that the visible one. The 900 stands in when
  // the layout has no pages, so `pages[0]` is not read from an empty list.
  const ui::Box clip{0, 0, 1400, pages.empty() ? 900 : pages[0].y1};
  BalloonBenchPainter painter;
  std::size_t placed = 0;
  double total_ms = 0;
  for (auto _ : state) {
    auto t = BenchClock::now();
    // Planned afresh each iteration, as for a frame; only this call counts towards "ms_per_frame".
    const ui::BalloonPlan plan = ui::plan_balloons(editor, painter, pages, *layout, scale, clip);
    total_ms += ms_since(t);
    placed = plan.balloons.size();
    benchmark::DoNotOptimize(plan.balloons.data());
  }
  // An empty plan would give a good time for no work.
  if (placed == 0) std::abort();
  state.counters["balloons"] = double(placed);
  state.counters["ms_per_frame"] = total_ms / double(state.iterations());
}
BENCHMARK(BM_BalloonsOfTheVisiblePage)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 200);
#endif

BENCHMARK_MAIN();
