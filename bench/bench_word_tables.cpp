// A table of 500 rows: one row inserted at row 250 and the relayout, a sort
// by one column and the relayout, one undo step, and the memory that 500
// undo steps of row edits keep (each step shares the rows it did not
// change). Each iteration's change is undone outside the timing.
//
// TAVIX_BENCH_SMOKE=1 uses a 20-row table so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unordered_set>

#include "bench/bench_clock.h"
#include "bench/smoke.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace {

using namespace tavix::word;
using tavix::JsonValue;

using tavix_bench::smoke;

int tables_bench_rows() { return smoke() ? 20 : 500; }

// A paragraph, a rows x 4 table of names and numbers, a paragraph.
Document tables_bench_document(int rows) {
  Document doc = Document::from_plain_text("Before the table\nAfter the table");
  Table t = Table::new_grid(static_cast<std::uint32_t>(rows), 4, 468);
  for (int r = 0; r < rows; ++r) {
    const int key = (r * 7919) % rows;
    const std::string cells[4] = {"Item " + std::to_string(key), std::to_string(key * 3 % 101),
                                  "Note for row " + std::to_string(r), std::to_string(r)};
    for (int c = 0; c < 4; ++c) {
      t.rows[static_cast<std::size_t>(r)].cells[static_cast<std::size_t>(c)].blocks =
          BlockList{Block::shared(Paragraph::from_text(cells[c], CharProps{}))};
    }
  }
  if (!doc.insert_block(StoryRef::body(), {1}, Block(std::move(t)))) std::abort();
  return doc;
}

Selection tables_bench_caret(int row, int cell) {
  return Selection::collapsed_at(
      Pos{StoryRef::body(), {1, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(cell), 0}, 0});
}

// `command` at the caret on the laid-out table, timed as `step`, and the
// layout after it; its undo is timed as "undo_ms" when `time_undo`, else
// run untimed. Each run starts from the same document with no history.
void time_table_command(benchmark::State& state, const char* command, const JsonValue& args, const char* step,
                        const Selection& caret, bool time_undo) {
  Session s(tables_bench_document(tables_bench_rows()));
  s.layout();
  tavix_bench::StepTimes times;
  for (auto _ : state) {
    s.set_selection(caret);
    times.add(step, [&] { if (!s.execute(command, args)) std::abort(); });
    times.add("layout_ms", [&] { benchmark::DoNotOptimize(s.layout()); });
    if (time_undo) times.add("undo_ms", [&] { s.undo_step(); });
    state.PauseTiming();
    if (!time_undo) s.undo_step();
    s.clear_history();
    s.layout();
    state.ResumeTiming();
  }
  times.report(state);
}

void BM_InsertRowInFiveHundredRowTable(benchmark::State& state) {
  time_table_command(state, "table.insertRowBelow", JsonValue::object(), "insert_ms",
                     tables_bench_caret(tables_bench_rows() / 2, 1), true);
}
BENCHMARK(BM_InsertRowInFiveHundredRowTable)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 20);

void BM_SortFiveHundredRowTable(benchmark::State& state) {
  time_table_command(state, "table.sort", JsonValue::parse(R"({"column": 1})"), "sort_ms", tables_bench_caret(0, 0),
                     false);
}
BENCHMARK(BM_SortFiveHundredRowTable)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 20);

// 500 row edits (one cell's text each) kept as undo steps: the rows every
// step holds that no other step or the document shares are counted, which
// the sharing keeps near one row a step.
void BM_FiveHundredRowEditUndoSteps(benchmark::State& state) {
  const int rows = tables_bench_rows();
  double distinct_rows = 0, steps = 0;
  for (auto _ : state) {
    Session s(tables_bench_document(rows));
    for (int i = 0; i < static_cast<int>(Session::kMaxUndo) && i < rows; ++i) {
      s.set_selection(tables_bench_caret(i, 2));
      s.end_typing_run();  // each edit its own undo step
      if (!s.execute("text.insert", JsonValue{{"text", "x"}})) std::abort();
    }
    std::unordered_set<const void*> seen;
    auto count_rows = [&seen](const Document& d) {
      const Table* t = d.table_at_path(StoryRef::body(), {1});
      if (!t) return;
      for (std::size_t r = 0; r < t->rows.size(); ++r) seen.insert(&t->rows[r]);
    };
    count_rows(s.document());
    for (const UndoHandle& u : s.undo()) count_rows(u->document);
    distinct_rows = static_cast<double>(seen.size());
    steps = static_cast<double>(s.undo().size());
  }
  state.counters["undo_steps"] = steps;
  state.counters["distinct_rows"] = distinct_rows;
}
BENCHMARK(BM_FiveHundredRowEditUndoSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
