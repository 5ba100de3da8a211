// The independent formulas of a pass evaluated level by level on worker
// threads (parallel.h) against the sequential order: random workbooks are
// calculated with one worker and with eight, fully and after random edits,
// and must agree bit for bit in every value, every circular reference and
// the count of evaluated formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/detail/parallel.h"
#include "sheet/calc/recalc.h"
#include "sheet/calc/recalc_host.h"
#include "sheet/calc/tests/on_workers.h"
#include "sheet/calc/tests/same_calculation.h"
#include "sheet/calc/tests/test_host.h"
#include "sheet/formula/language.h"
#include "sheet/calc/graph_build.h"
#include "sheet/model/file_formula.h"
#include "sheet/model/formula_shapes.h"

namespace tavix {
namespace {

// The workers run every task of every job once, jobs coming one straight
// after another or after a pause long enough for the helpers to sleep,
// woken ahead of a job or not, with pools made and dropped before their
// helpers are all up.
TEST(RecalcWorkers, EveryTaskOfEveryJobRunsOnce) {
  for (const unsigned workers : {2u, 3u, 8u, 15u, 16u, 5u}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    set_recalc_workers(workers);
    for (size_t job = 0; job < 60; ++job) {
      const size_t tasks = 1 + job % 37;
      std::vector<std::atomic<int>> runs(tasks);
      ASSERT_TRUE(run_on_recalc_workers(tasks, [&](size_t t) { runs[t].fetch_add(1); }));
      for (size_t t = 0; t < tasks; ++t) ASSERT_EQ(runs[t].load(), 1) << "task " << t << " of job " << job;
      if (job % 20 == 19) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (job % 3 == 1) wake_recalc_workers();
      if (job % 7 == 2) start_recalc_workers();
    }
  }
  // A pool dropped at once, its helpers perhaps still starting.
  for (const unsigned workers : {9u, 4u, 12u}) {
    set_recalc_workers(workers);
    size_t ran = 0;
    ASSERT_TRUE(run_on_recalc_workers(1, [&](size_t) { ++ran; }));
    EXPECT_EQ(ran, 1u);
  }
  set_recalc_workers(0);
}


struct Book {
  Workbook wb;
  CalcState calc;
};

class ParallelRecalc : public OnWorkers {
protected:

  void fresh() {
    for (Book* b : {&one, &many}) {
      *b = Book();
      b->wb.sheets.push_back(Shared<Sheet>::make("Two"));
    }
  }
  void put(uint64_t sheet, uint32_t row, uint32_t col, const std::string& text) {
    store_input(one.wb, sheet, row, col, text);
    store_input(many.wb, sheet, row, col, text);
  }
  void recalculate_all() {
    set_recalc_workers(1);
    recalculate_workbook(one.calc, one.wb);
    set_recalc_workers(8);
    recalculate_workbook(many.calc, many.wb);
    compare("full recalculation");
  }
  void edit(uint64_t sheet, uint32_t row, uint32_t col, const std::string& text) {
    put(sheet, row, col, text);
    const CellKey k{sheet, row, col};
    set_recalc_workers(1);
    recalculate_changed_cells(one.calc, one.wb, std::span(&k, 1));
    set_recalc_workers(8);
    recalculate_changed_cells(many.calc, many.wb, std::span(&k, 1));
    compare("edit of " + a1_name(row, col) + " to " + text);
  }
  void compare(const std::string& what) {
    expect_same_calculation(one.wb, one.calc, many.wb, many.calc, what + " (sequential, then parallel)");
  }

  Book one;
  Book many;
};

TEST_F(ParallelRecalc, RandomWorkbooksAndEdits) {
  // Constants, and formulas of every kind the workers take (value
  // operators, single cells, SUM, COUNT and AVERAGE over areas holding
  // formulas of the pass) reading cells above, below and beside them, on
  // two sheets: chains, cycles, texts, errors and empty cells. Some rounds
  // add formulas the workers never take (the whole pass stays sequential).
  std::mt19937 rng(83);
  const auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
  constexpr uint32_t kRows = 200;
  constexpr uint32_t kCols = 8;
  const auto prefix = [&]() -> std::string { return pick(8) == 0 ? "Two!" : pick(40) == 0 ? "'Gone'!" : ""; };
  const auto ref = [&] { return prefix() + a1_name(pick(kRows), pick(kCols)); };
  // An area of one sheet (a prefix on both corners would be the range
  // operator between two references, which the workers do not take).
  const auto area = [&](const std::string& from) { return prefix() + from + ":" + a1_name(pick(kRows), pick(kCols)); };
  const auto near = [&](uint32_t row) {
    const uint32_t d = pick(5);  // two rows up to two rows down
    const uint32_t r = std::min(kRows - 1, row + d >= 2 ? row + d - 2 : 0);
    return a1_name(r, pick(kCols));
  };
  for (uint32_t round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    fresh();
    const bool other_kinds = round % 4 == 3;
    const auto formula = [&](uint32_t row) -> std::string {
      switch (pick(14)) {
        case 0: return "=SUM(" + near(row) + ":" + near(row) + ")";
        case 1: return "=COUNT(" + area(a1_name(pick(kRows), pick(kCols))) + ")+" + ref();
        case 2: return "=AVERAGE(" + area(near(row)) + "," + ref() + ")";
        case 3: return "=" + ref() + "&\"-\"&" + ref();
        case 4: return "=-" + ref() + "%+" + ref() + "^2";
        case 5: return "=(" + ref() + "=" + ref() + ")*1";
        case 6: return "=" + ref() + "/" + near(row);
        case 7: return "=SUM(" + ref() + "," + std::to_string(pick(9)) + ",TRUE)";
        case 8: return other_kinds && pick(3) == 0 ? "=RAND()+" + ref() : "=" + near(row) + "+1";
        case 9: return other_kinds && pick(3) == 0 ? "=SEQUENCE(2)+" + ref() : "=" + near(row) + "*2";
        default: return "=" + near(row) + "+" + ref() + "*" + std::to_string(pick(4));
      }
    };
    for (uint64_t s = 0; s < 2; ++s) {
      for (uint32_t r = 0; r < kRows; ++r) {
        for (uint32_t c = 0; c < kCols; ++c) {
          const uint32_t what = pick(10);
          if (what == 0) continue;
          if (what == 1) {
            put(s, r, c, "t" + std::to_string(pick(3)));
          } else if (what < 5) {
            put(s, r, c, std::to_string(int(pick(200)) - 50) + "." + std::to_string(pick(1000)));
          } else {
            put(s, r, c, formula(r));
          }
        }
      }
    }
    const uint64_t before = parallel_cells_finished();
    recalculate_all();
    if (HasFatalFailure()) return;
    if (!other_kinds) {
      EXPECT_GT(parallel_cells_finished(), before) << "the parallel way was not taken";
    }
    for (int e = 0; e < 10; ++e) {
      const uint32_t r = pick(kRows);
      const uint32_t c = pick(kCols);
      switch (pick(4)) {
        case 0: edit(0, r, c, ""); break;
        case 1: edit(0, r, c, std::to_string(pick(50))); break;
        default: edit(0, r, c, formula(r)); break;
      }
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(ParallelRecalc, LargeColumnsOfIndependentFormulasAndWindowSums) {
  // The shapes the benchmarks time: a column of =A{i}*2+1, windows of
  // =SUM(A{i}:A{i+9}) and running totals, which form a chain (the workers
  // take its first levels, the pass the rest).
  fresh();
  constexpr uint32_t kRows = 20000;
  for (uint32_t r = 0; r < kRows; ++r) {
    put(0, r, 0, std::to_string(r % 97) + ".25");
    put(0, r, 1, "=A" + std::to_string(r + 1) + "*2+1");
    put(0, r, 2, "=SUM(A" + std::to_string(r + 1) + ":A" + std::to_string(r + 10) + ")");
    put(0, r, 3, r == 0 ? "=B1" : "=D" + std::to_string(r) + "+B" + std::to_string(r + 1));
  }
  const uint64_t before = parallel_cells_finished();
  recalculate_all();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GE(parallel_cells_finished() - before, uint64_t(2) * kRows);
  edit(0, 5, 0, "1000.5");
  edit(0, 0, 1, "=A1*3");
}

TEST_F(ParallelRecalc, APassOfOnlyIndependentFormulasIsOneLevel) {
  // Every formula reads constants only: the workers take the pass chunk by
  // chunk as one level. A result they do not keep (a text) is left to the
  // pass, which then still asks for every cell; with none left it asks for
  // none. Both must count and write what the sequential pass does.
  struct Case {
    const char* name;
    bool texts;  // a text result every seventh row
  };
  for (const Case& c : {Case{"numbers, truth values and errors", false}, Case{"and texts", true}}) {
    SCOPED_TRACE(c.name);
    fresh();
    constexpr uint32_t kRows = 5000;  // several chunks of 1,024
    for (uint32_t r = 0; r < kRows; ++r) {
      const std::string a = "A" + std::to_string(r + 1);
      put(0, r, 0, std::to_string(r % 97) + ".5");
      switch (r % 7) {
        case 0: put(0, r, 1, c.texts ? "=" + a + "&\"x\"" : "=" + a + "-1"); break;
        case 1: put(0, r, 1, "=" + a + "/0"); break;
        case 2: put(0, r, 1, "=" + a + ">40"); break;
        case 3: put(0, r, 1, "=Two!A1+" + a); break;
        default: put(0, r, 1, "=" + a + "*2+1"); break;
      }
    }
    put(1, 0, 0, "3");
    const uint64_t before = parallel_cells_finished();
    recalculate_all();
    ASSERT_FALSE(HasFatalFailure());
    const uint64_t texts = c.texts ? (kRows + 6) / 7 : 0;
    EXPECT_EQ(parallel_cells_finished() - before, kRows - texts);
    EXPECT_EQ(many.calc.last_eval_count, kRows);
    edit(1, 0, 0, "4");
    edit(0, 7, 0, "x");
    if (HasFatalFailure()) return;
  }
}

TEST_F(ParallelRecalc, ExactLookupsIntoStoredTablesRunOnWorkers) {
  // Columns of VLOOKUP, HLOOKUP and MATCH into a large table of constants
  // (shuffled numbers, texts in other cases, repeated keys, errors, gaps),
  // a small table with formulas of the pass in it (left to the pass) and
  // a row table; exact and approximate searches, keys found and missing, column
  // numbers past the table or below 1, whole columns. The workers take
  // what they can; the results are the sequential ones.
  fresh();
  constexpr uint32_t kTable = 5000;
  for (uint32_t r = 0; r < kTable; ++r) {
    const std::string row = std::to_string(r + 1);
    const uint32_t key = (r * 7919) % kTable;
    put(0, r, 0, r % 97 == 5 ? "" : r % 31 == 2 ? "Key" + std::to_string(key % 50) : std::to_string(key));
    put(0, r, 1, r % 53 == 7 ? "#DIV/0!" : std::to_string(r * 3) + ".5");
    if (r % 11 != 4) put(0, r, 2, "t" + row);
    if (r < 100) put(1, r, 0, std::to_string(r % 40));
    if (r < 100) put(1, r, 1, r % 9 == 0 ? "=A" + row + "*2" : std::to_string(r));
  }
  for (uint32_t c = 0; c < 30; ++c) {
    put(1, 200, c, std::to_string((c * 7) % 30));
    put(1, 201, c, "h" + std::to_string(c));
  }
  std::mt19937 rng(29);
  const auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
  for (uint32_t r = 0; r < 3000; ++r) {
    const std::string row = std::to_string(r + 1);
    put(0, r, 4, pick(9) == 0 ? "key" + std::to_string(pick(60)) : std::to_string(pick(kTable + 200)));
    const std::string f = "E" + row;
    std::string formula;
    switch (pick(12)) {
      case 0: formula = "=HLOOKUP(" + std::to_string(pick(33)) + ",Two!A201:AD202,2,FALSE)"; break;
      case 1: formula = "=MATCH(" + f + ",A1:A5000,0)"; break;
      case 2: formula = "=VLOOKUP(" + std::to_string(pick(45)) + ",Two!A1:B100,2,FALSE)"; break;
      case 3: formula = "=VLOOKUP(" + f + ",A1:C5000," + std::to_string(pick(5)) + ",FALSE)"; break;
      case 4: formula = "=VLOOKUP(" + f + ",A1:C5000,2,TRUE)"; break;
      case 5: formula = "=VLOOKUP(" + f + ",A:C,3,0)+1"; break;
      case 6: formula = "=MATCH(" + f + ",A1:C1,0)"; break;
      default: formula = "=VLOOKUP(" + f + ",$A$1:$C$5000,2,FALSE)"; break;
    }
    put(0, r, 6, formula);
  }
  const uint64_t before = parallel_cells_finished();
  recalculate_all();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(parallel_cells_finished() - before, uint64_t(1000)) << "the lookups stayed with the pass";
  edit(0, 17, 4, "12");
  edit(0, 3, 0, "Key3");
  edit(0, 40, 6, "=VLOOKUP(E41,A1:C5000,3,FALSE)");
  // An area looked up gives an array: such a lookup keeps the whole pass
  // sequential, its spill included.
  put(0, 3100, 6, "=VLOOKUP(E1:E3,A1:C5000,2,FALSE)");
  recalculate_all();
}

TEST_F(ParallelRecalc, ResultsWrittenOnWorkersAreTheSequentialWrites) {
  // Formulas spread over many chunks of rows (4,096 each) on two sheets,
  // with results of every kind, so the write-back splits them into tasks;
  // then edits that change some results and leave others as they were. A
  // sheet whose results all stay as stored is not taken for writing.
  fresh();
  constexpr uint32_t kFormulas = 900;
  const auto row_of = [](uint32_t i) { return i * 37 + i % 5; };
  for (uint64_t s = 0; s < 2; ++s) {
    for (uint32_t i = 0; i < kFormulas; ++i) {
      const uint32_t r = row_of(i);
      const std::string a = "A" + std::to_string(r + 1);
      put(s, r, 0, i % 11 == 3 ? "t" + std::to_string(i % 4) : std::to_string(i % 23) + ".5");
      switch (i % 6) {
        case 0: put(s, r, 1, "=" + a + "*2+1"); break;
        case 1: put(s, r, 1, "=" + a + "&\"x\""); break;
        case 2: put(s, r, 1, "=" + a + ">10"); break;
        case 3: put(s, r, 1, "=1/(" + a + "-" + a + ")"); break;
        case 4: put(s, r, 1, "=SUM(" + a + ",B" + std::to_string(r) + ")"); break;
        default: put(s, r, 2, "=B" + std::to_string(r + 1) + "+" + a); break;
      }
    }
  }
  const uint64_t before = parallel_results_written();
  recalculate_all();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(parallel_results_written(), before) << "the results were not written on the workers";

  // Nothing changed: a second full recalculation writes nothing and keeps
  // every sheet block shared with the copy taken before it.
  const Workbook kept = many.wb;
  set_recalc_workers(8);
  recalculate_workbook(many.calc, many.wb);
  for (size_t s = 0; s < 2; ++s) EXPECT_EQ(kept.sheets[s].get(), many.wb.sheets[s].get()) << "sheet " << s;

  // Edits of constants, each with a closure across chunks, and one of a
  // formula; the second sheet's results stay as they are.
  for (uint32_t i : {0u, 7u, 450u, 899u}) {
    const uint32_t r = row_of(i);
    edit(0, r, 0, i % 2 == 0 ? "t9" : "1000.25");
    if (HasFatalFailure()) return;
  }
  set_recalc_workers(8);
  const Workbook before_edit = many.wb;
  std::vector<CellKey> changed;
  for (uint32_t i = 0; i < kFormulas; ++i) changed.push_back(CellKey{1, row_of(i), 0});
  recalculate_changed_cells(many.calc, many.wb, changed);
  EXPECT_EQ(before_edit.sheets[1].get(), many.wb.sheets[1].get()) << "an unchanged sheet was taken for writing";

  // New constants all down the first sheet, then copies of its sheets
  // taken as they stand: the workbook holds its sheets alone, their cell
  // blocks shared with the copies. The results go through private blocks,
  // and the copies keep the values they had.
  std::vector<CellKey> constants;
  for (uint32_t i = 0; i < kFormulas; ++i) {
    put(0, row_of(i), 0, std::to_string(i % 7) + ".25");
    constants.push_back(CellKey{0, row_of(i), 0});
  }
  std::vector<Sheet> copies;
  for (size_t s = 0; s < 2; ++s) copies.push_back(*many.wb.sheets[s]);
  struct Shown {
    size_t sheet;
    uint32_t row, col;
    Value value;
  };
  std::vector<Shown> shown;
  for (size_t s = 0; s < 2; ++s)
    for (const CellEntry e : copies[s].cells.iter_range(RangeRef{{0, 0}, {kMaxRow, 2}}))
      shown.push_back({s, e.row, e.col, e.cell.value});
  ASSERT_TRUE(many.wb.sheets[0].unique());
  const uint64_t written = parallel_results_written();
  set_recalc_workers(1);
  recalculate_changed_cells(one.calc, one.wb, constants);
  set_recalc_workers(8);
  recalculate_changed_cells(many.calc, many.wb, constants);
  compare("new constants under blocks that copies share");
  EXPECT_GT(parallel_results_written(), written) << "the results were not written on the workers";
  for (const Shown& c : shown) {
    EXPECT_TRUE(value_equal(copies[c.sheet].value_at(c.row, c.col), c.value))
        << "the copy of sheet " << c.sheet << " changed at " << a1_name(c.row, c.col);
  }
}

// The levels themselves, on a pass of chains and windows: every cell lies
// one level above the highest cell of the pass it reads (level 0 when it
// reads none), a cell whose level would pass the last one is left to the
// pass with every cell reading it, and the workers finish every cell given
// a level. Levels of 2,100 cells and more are split among the workers, so
// a cell put on the level of a cell it reads races with it (ThreadSanitizer
// runs this test, tools/tsan-recalc).
TEST_F(ParallelRecalc, EveryCellLiesAboveTheCellsItReads) {
  constexpr uint32_t kWide = 2100;     // columns of chains and windows
  constexpr uint32_t kChain = 8;       // rows 2..9: a chain down each column
  constexpr uint32_t kLong = 300;      // a chain down column kWide, past the last level
  constexpr uint16_t kLastLevel = 255;
  constexpr uint16_t kLeft = kLeftToPass;
  Workbook wb;
  std::map<std::pair<uint32_t, uint32_t>, uint16_t> expected;
  const auto level_of = [&](const std::vector<std::pair<uint32_t, uint32_t>>& reads) -> uint16_t {
    uint16_t level = 0;
    for (const auto& at : reads) {
      auto it = expected.find(at);
      if (it == expected.end()) continue;  // a constant
      if (it->second == kLeft || it->second == kLastLevel) return kLeft;
      level = std::max<uint16_t>(level, uint16_t(it->second + 1));
    }
    return level;
  };
  const auto cell = [&](uint32_t row, uint32_t col, const std::string& text,
                        std::vector<std::pair<uint32_t, uint32_t>> reads) {
    store_input(wb, 0, row, col, text);
    if (text[0] == '=') expected[{row, col}] = level_of(reads);
  };
  const auto area = [](uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2) {
    std::vector<std::pair<uint32_t, uint32_t>> cells;
    for (uint32_t r = r1; r <= r2; ++r)
      for (uint32_t c = c1; c <= c2; ++c) cells.push_back({r, c});
    return cells;
  };
  for (uint32_t c = 0; c <= kWide; ++c) cell(0, c, std::to_string(c % 13) + ".5", {});
  for (uint32_t r = 1; r <= kChain; ++r)
    for (uint32_t c = 0; c < kWide; ++c) cell(r, c, "=" + a1_name(r - 1, c) + "*2-" + std::to_string(r), {{r - 1, c}});
  for (uint32_t c = 0; c < kWide; ++c) {
    const uint32_t right = std::min(c + 2, kWide - 1);
    // A window down the chain, one across its last row, one over the
    // constants, and a cell over two windows.
    cell(kChain + 1, c, "=SUM(" + a1_name(1, c) + ":" + a1_name(3, c) + ")", area(1, c, 3, c));
    cell(kChain + 2, c, "=SUM(" + a1_name(kChain, c) + ":" + a1_name(kChain, right) + ")", area(kChain, c, kChain, right));
    cell(kChain + 3, c, "=MAX(" + a1_name(0, c) + ":" + a1_name(0, c + 1) + ")", area(0, c, 0, c + 1));
    cell(kChain + 4, c, "=" + a1_name(kChain + 1, c) + "+" + a1_name(kChain + 2, c), {{kChain + 1, c}, {kChain + 2, c}});
  }
  for (uint32_t r = 1; r <= kLong; ++r) cell(r, kWide, "=" + a1_name(r - 1, kWide) + "+1", {{r - 1, kWide}});
  // A window over the chain's cells past the last level is left too.
  cell(kLong + 1, kWide, "=SUM(" + a1_name(kLong - 10, kWide) + ":" + a1_name(kLong, kWide) + ")",
       area(kLong - 10, kWide, kLong, kWide));

  // The pass a full recalculation makes of every formula cell.
  std::vector<Shared<FormulaTree>> held;
  PassCells cells;
  const Sheet& sheet = *wb.sheets[0];
  for (const CellEntry e : sheet.cells.iter_range(RangeRef::whole_sheet())) {
    if (!e.cell.formula) continue;
    held.push_back(e.cell.formula->shared_tree());
    cells.add(CellKey{0, e.row, e.col}, formula_expr(held.back().get()));
  }
  uint64_t random_state = 1;
  RecalcRun run(wb, std::move(cells), random_state, 0);
  set_recalc_workers(8);
  std::vector<uint16_t> levels;
  const size_t finished = evaluate_independent_levels(run, &levels);
  ASSERT_EQ(levels.size(), expected.size());

  Workbook sequential = wb;
  CalcState calc;
  set_recalc_workers(1);
  recalculate_workbook(calc, sequential);
  size_t given = 0;
  size_t wrong = 0;
  for (const PassCell& pc : run.cells.all()) {
    const CellKey k = run.cells.key(pc);
    const uint16_t got = levels[size_t(&pc - run.cells.all().data())];
    const uint16_t want = expected.at({k.row, k.col});
    if (got != want && ++wrong <= 5)
      ADD_FAILURE() << a1_name(k.row, k.col) << " on level " << got << ", not " << want;
    if (want == kLeft) continue;
    ++given;
    if (pc.state != PassState::Done) {
      ADD_FAILURE() << a1_name(k.row, k.col) << " was left to the pass";
    } else {
      EXPECT_EQ(show(run.cells.value(pc)), show(sequential.sheets[0]->value_at(k.row, k.col))) << a1_name(k.row, k.col);
    }
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(finished, given);
  EXPECT_EQ(given, expected.size() - (kLong - kLastLevel - 1) - 1) << "the long chain's cells past the last level";
}

// Columns of one shape (formulas read from a file) are put on level 0
// together when what they read together holds no formula cell of the
// pass; a cell of such a column that reads one, directly or through reads
// wrapping past the sheet's last row, must still lie above it.
TEST_F(ParallelRecalc, ColumnsOfOneShapeLieAboveWhatTheyRead) {
  struct Put {
    uint32_t first_row, last_row, col;
    const char* text;  // {k}: the row k rows below (rows_of)
  };
  struct Case {
    const char* name;
    std::vector<Put> puts;
    std::vector<std::pair<uint32_t, uint32_t>> above;  // the cells on level 1; all others on 0
    uint32_t above_col = UINT32_MAX;                   // a column all on level 1
  };
  const uint32_t last = kMaxRow;
  const std::vector<Case> cases = {
      {"reads wrapping onto formulas at the top",
       {{last - 10, last, 1, "=C{5}*2"}, {0, 2, 2, "=1+1"}, {3, 4, 2, "7"}, {last - 5, last, 2, "3"}},
       {{last - 4, 1}, {last - 3, 1}, {last - 2, 1}}},
      {"one formula amid the constants read", {{0, 2999, 1, "=A{0}+1"}, {0, 2999, 0, "5"}, {1500, 1500, 0, "=1+2"}},
       {{1500, 1}}},
      {"a column read beside it", {{0, 2999, 1, "=C{0}-1"}, {0, 2999, 2, "=A{0}*3"}, {0, 2999, 0, "2"}}, {}, 1},
      {"a window over the constants and past a formula", {{0, 2999, 1, "=SUM(A{0}:A{3})"}, {0, 2999, 0, "1"},
                                                         {2000, 2000, 0, "=4*4"}},
       {{1997, 1}, {1998, 1}, {1999, 1}, {2000, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workbook wb;
    FormulaShapes shapes;
    for (const Put& p : c.puts) {
      for (uint32_t row = p.first_row;; ++row) {
        const std::string text = p.text[0] == '=' ? rows_of(p.text, row + 1) : p.text;
        if (text[0] != '=') {
          store_input(wb, 0, row, p.col, text);
        } else {
          wb.sheet_mut(0)->cells.put(row, p.col,
                                     Cell::from_formula(formula_from_file(text.substr(1), CellRef{row, p.col}, &shapes)));
        }
        if (row == p.last_row) break;
      }
    }
    // The pass of a full recalculation, as its graph build gathers it.
    CalcState calc;
    GatheredPass pass;
    set_recalc_workers(1);
    build_dependencies(calc, wb, pass);
    uint64_t random_state = 1;
    RecalcRun run(wb, std::move(pass.cells), random_state, 0);
    set_recalc_workers(8);
    std::vector<uint16_t> levels;
    evaluate_independent_levels(run, &levels);
    ASSERT_EQ(levels.size(), run.cells.all().size());
    size_t wrong = 0;
    for (const PassCell& pc : run.cells.all()) {
      const CellKey k = run.cells.key(pc);
      const bool up =
          k.col == c.above_col || std::find(c.above.begin(), c.above.end(), std::pair{k.row, k.col}) != c.above.end();
      const uint16_t want = up ? 1 : 0;
      const uint16_t got = levels[size_t(&pc - run.cells.all().data())];
      if (got != want && ++wrong <= 5) ADD_FAILURE() << a1_name(k.row, k.col) << " on level " << got << ", not " << want;
    }
  }
}

TEST_F(ParallelRecalc, AColumnOfOneShapeGivesWhatTheSequentialPassGives) {
  // Columns of one shape over stored inputs of every kind: the workers run
  // a stretch of them on the numbers gathered from the columns they read,
  // every cell meeting anything but a number taken the general way. Each
  // edit below changes what kind of value a read cell holds.
  fresh();
  FormulaShapes one_shapes, many_shapes;
  const auto put_shaped = [&](uint32_t row, uint32_t col, const std::string& text) {
    for (auto [b, shapes] : {std::pair{&one, &one_shapes}, std::pair{&many, &many_shapes}}) {
      b->wb.sheet_mut(0)->cells.put(row, col,
                                    Cell::from_formula(formula_from_file(text.substr(1), CellRef{row, col}, shapes)));
    }
  };
  // The kinds of input, row by row: numbers (negative, zero, a fraction,
  // one that overflows once doubled), an empty cell, texts (one that reads
  // as a number), an error, a truth value.
  const std::vector<std::string> inputs = {"138", "", "x", "3", "#DIV/0!", "TRUE", "-2.5", "1e308", "0", "0.1"};
  constexpr uint32_t kRows = 3000;  // several chunks of 1,024
  for (uint32_t r = 0; r < kRows; ++r) {
    const std::string& in = inputs[r % inputs.size()];
    if (in == "#DIV/0!" || in == "TRUE") {
      const Value v = in == "TRUE" ? Value::boolean(true) : Value::error(CellError::Div0);
      for (Book* b : {&one, &many}) b->wb.sheet_mut(0)->cells.put(r, 0, Cell::from_value(v));
    } else if (!in.empty()) {
      put(0, r, 0, in);
    }
    put(1, r, 0, std::to_string(r % 13));
    put_shaped(r, 1, rows_of("=A{0}*2+1", r + 1));
    put_shaped(r, 3, rows_of("=A{0}*$C$1-Two!A{0}", r + 1));
    put_shaped(r, 4, rows_of("=-A{0}/(A{1}+1)", r + 1));
    put_shaped(r, 5, rows_of("=B{0}+A{0}", r + 1));  // reads a column of the pass: cell by cell
    put_shaped(r, 6, rows_of("=A{0}^0.5-A{1}/A{0}", r + 1));  // a root of a negative, a division by 0
    put_shaped(r, 7, rows_of("=(A{0}-0.1)*3%+2^-1", r + 1));
  }
  put(0, 0, 2, "2.5");
  const uint64_t before = parallel_cells_finished();
  recalculate_all();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(parallel_cells_finished() - before, uint64_t(kRows));
  // The general way's answers where a read is no number.
  const Sheet& sheet = *many.wb.sheet(0);
  const auto number_at = [&](uint32_t row) {
    const Value v = sheet.value_at(row, 1);
    return v.is_number() ? v.as_number() : -1e300;
  };
  const auto error_at = [&](uint32_t row) {
    const Value v = sheet.value_at(row, 1);
    return v.is_error() ? v.as_error() : CellError::Null;
  };
  EXPECT_EQ(number_at(0), 277);
  EXPECT_EQ(number_at(1), 1);  // empty read as 0
  EXPECT_EQ(error_at(2), CellError::Value);
  EXPECT_EQ(number_at(3), 7);  // "3" read as 3
  EXPECT_EQ(error_at(4), CellError::Div0);
  EXPECT_EQ(number_at(5), 3);
  EXPECT_EQ(error_at(7), CellError::Num);
  edit(0, 0, 0, "x");     // a number becomes a text
  edit(0, 2, 0, "5");     // a text becomes a number
  edit(0, 1, 0, "FALSE"); // an empty cell becomes a truth value
  edit(0, 4, 0, "=1/0");  // an error becomes a formula in the column read
  edit(0, 0, 2, "y");     // the fixed read becomes a text
  edit(0, 0, 2, "4");
  edit(1, 9, 0, "");      // a read on the other sheet emptied
  // With a copy of each workbook kept, as an undo step keeps one, every
  // band is shared: the results are compared before anything is written,
  // and a kept copy still shows what it showed. The edits turn a column's
  // numbers into errors and back across every band of it.
  const Workbook kept_one = one.wb;
  const Workbook kept_many = many.wb;
  edit(0, 0, 2, "y");
  EXPECT_EQ(show(many.wb.sheet(0)->value_at(2000, 3)), "#VALUE!");
  EXPECT_EQ(show(kept_many.sheet(0)->value_at(2000, 3)), show(kept_one.sheet(0)->value_at(2000, 3)));
  EXPECT_NE(show(kept_many.sheet(0)->value_at(2000, 3)), "#VALUE!");
  edit(0, 0, 2, "3");
  edit(0, 1000, 0, "x");  // one cell of a stretch turns into an error, in the middle of a band
  EXPECT_TRUE(kept_many.sheet(0)->cells.changed_cells(kept_one.sheet(0)->cells).empty());
  EXPECT_TRUE(kept_many.sheet(1)->cells.changed_cells(kept_one.sheet(1)->cells).empty());
}

TEST_F(ParallelRecalc, BandsOfOneShapeEvaluatedInPlaceGiveTheSequentialResults) {
  // Columns of one shape as a file reader appends them, each band known to
  // hold its column (Band::formula_column): a full recalculation on the
  // workers evaluates the bands whose reads are all stored numbers straight
  // into the cell store, and leaves the pass every band with a cell meeting
  // anything else, every column reading a column of formulas and every
  // sheet with a band no longer known. Values, circular references and the
  // count of evaluated formulas must be what one worker gives, and the
  // graph must still carry edits to those cells.
  fresh();
  // Stretches of whole bands down column C, one shape each.
  struct Stretch {
    uint32_t first;
    uint32_t last;
    const char* shape;
  };
  const std::vector<Stretch> stretches = {
      {0, 1983, "=A{0}*2+1"},
      {1984, 3455, "=A{0}*$B$1-Two!B{0}/B{1}"},  // reads a sheet written since its reading
      {3456, 4159, "=B{0}^0.5-A{0}"},
      {4160, 4991, "=C{1}+A{0}"},  // reads its own column of formulas
  };
  // Rows whose input is no plain number: an empty cell, a text, a number
  // that overflows once doubled, an error.
  const auto input = [](uint32_t r) -> Value {
    if (r == 700) return Value();
    if (r == 1400) return Value::text("x");
    if (r == 1500) return Value::number(1e308);
    if (r == 2100) return Value::error(CellError::Div0);
    return Value::number(double(r % 17) - 3.5);
  };
  const auto read_in = [&](Workbook& wb, FormulaShapes& shapes) {
    for (uint64_t sheet = 0; sheet < 2; ++sheet) {
      Sheet& into = *wb.sheet_mut(size_t(sheet));
      CellAppender appender = CellAppender::sole(3);
      for (const Stretch& st : stretches) {
        for (uint32_t r = st.first; r <= st.last; ++r) {
          const Value in = input(r);
          if (in.is_number()) {
            appender.append_number(into.cells, r, 0, in.as_number());
          } else if (!in.is_empty()) {
            appender.append(into.cells, r, 0, Cell::from_value(in));
          }
          appender.append_number(into.cells, r, 1, double(r % 5));
          appender.append_formula(into.cells, r, 2,
                                  shared_formula_from_file(rows_of(st.shape, r + 1).substr(1), CellRef{r, 2}, &shapes));
        }
      }
    }
    wb.sheet_mut(1)->cells.put(3000, 7, Cell::from_value(Value::number(1)));
  };
  FormulaShapes one_shapes, many_shapes, probe_shapes;
  read_in(one.wb, one_shapes);
  read_in(many.wb, many_shapes);
  {
    // What goes in place: the bands of the first and third stretches of the
    // first sheet but those holding the rows of other inputs.
    Book probe;
    probe.wb.sheets.push_back(Shared<Sheet>::make("Two"));
    read_in(probe.wb, probe_shapes);
    set_recalc_workers(8);
    InPlaceBands bands;
    evaluate_bands_in_place(probe.wb, bands);
    EXPECT_EQ(bands.cells(), size_t(1984 - 3 * 64 + 704));
    EXPECT_TRUE(bands.holds(0, 0));
    EXPECT_FALSE(bands.holds(0, 700));
    EXPECT_FALSE(bands.holds(0, 2000));
    EXPECT_TRUE(bands.holds(0, 3456));
    EXPECT_FALSE(bands.holds(0, 4160));
    EXPECT_FALSE(bands.holds(1, 0));
    EXPECT_EQ(show(probe.wb.sheet(0)->value_at(3, 2)), "0");
  }
  {
    // A sheet of its own whose chunks a kept copy still holds: nothing in
    // place (a write would copy chunks other tasks may be reading).
    Book probe;
    FormulaShapes shapes;
    probe.wb.sheets.push_back(Shared<Sheet>::make("Two"));
    read_in(probe.wb, shapes);
    const Workbook kept = probe.wb;
    probe.wb.sheet_mut(0);
    InPlaceBands bands;
    evaluate_bands_in_place(probe.wb, bands);
    EXPECT_EQ(bands.cells(), 0u);
    EXPECT_EQ(show(kept.sheet(0)->value_at(3, 2)), "");
  }
  recalculate_all();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(many.calc.last_eval_count, uint64_t(2) * 4992);
  const Sheet& sheet = *many.wb.sheet(0);
  EXPECT_EQ(show(sheet.value_at(3, 2)), "0");
  EXPECT_EQ(show(sheet.value_at(700, 2)), "1");
  EXPECT_EQ(show(sheet.value_at(1400, 2)), "#VALUE!");
  EXPECT_EQ(show(sheet.value_at(1500, 2)), "#NUM!");
  EXPECT_EQ(show(sheet.value_at(2100, 2)), "#DIV/0!");
  // The cells evaluated in place are in the graph as every other one.
  edit(0, 10, 0, "100");
  EXPECT_EQ(show(many.wb.sheet(0)->value_at(10, 2)), "201");
  edit(0, 3500, 0, "-1");
  edit(0, 0, 1, "7");
  recalculate_all();
  // Sheets shared with a kept copy (an undo step) are left to the pass,
  // and the copy still shows what it showed.
  const Workbook kept = many.wb;
  edit(0, 20, 0, "9");
  recalculate_all();
  EXPECT_EQ(show(kept.sheet(0)->value_at(20, 2)), "0");
  EXPECT_EQ(show(many.wb.sheet(0)->value_at(20, 2)), "19");
}

TEST_F(ParallelRecalc, OneWorkerStaysSequential) {
  fresh();
  for (uint32_t r = 0; r < 100; ++r) put(0, r, 1, "=A" + std::to_string(r + 1) + "+1");
  set_recalc_workers(1);
  const uint64_t before = parallel_cells_finished();
  recalculate_workbook(one.calc, one.wb);
  EXPECT_EQ(parallel_cells_finished(), before);
  EXPECT_EQ(show(one.wb.sheets[0]->value_at(99, 1)), "1");
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

TEST(StoredCells, AColumnReadAsARunGivesWhatTheGeneralWalkGives) {
  // Random sparse columns (a few beside each other, so a band holds the
  // cells of several), read over random row spans of one column, crossing
  // band edges, running past the sheet's last row, and over wider ranges.
  std::mt19937 rng(7);
  Sheet sheet("S");
  for (int i = 0; i < 3000; ++i) {
    const uint32_t row = rng() % 2 == 0 ? uint32_t(rng() % 700) : kMaxRow - uint32_t(rng() % 100);
    sheet.cells.put(row, uint32_t(rng() % 4), Cell::from_value(Value::number(double(i))));
  }
  for (int k = 0; k < 400; ++k) {
    const uint32_t col = uint32_t(rng() % 5);
    const uint32_t r1 = rng() % 3 == 0 ? kMaxRow - uint32_t(rng() % 150) : uint32_t(rng() % 800);
    const uint32_t r2 = std::max(r1, rng() % 4 == 0 ? kMaxRow : r1 + uint32_t(rng() % 300));
    const uint32_t c2 = k % 5 == 0 ? col + 1 : col;
    const RangeRef range{{r1, col}, {r2, c2}};
    SCOPED_TRACE(a1_name(r1, col) + ":" + a1_name(r2, c2));
    std::vector<std::tuple<uint32_t, uint32_t, Cell>> walked, run;
    for (const CellEntry e : sheet.cells.iter_range(range)) walked.emplace_back(e.row, e.col, e.cell);
    for_each_stored(sheet, range, [&](uint32_t row, uint32_t c, const Cell& cell) {
      run.emplace_back(row, c, cell);
      return true;
    });
    ASSERT_EQ(run, walked);
    // Stopping early stops at once.
    size_t seen = 0;
    const bool all = for_each_stored(sheet, range, [&](uint32_t, uint32_t, const Cell&) { return ++seen < 3; });
    EXPECT_EQ(all, walked.size() < 3);
    EXPECT_EQ(seen, std::min<size_t>(walked.size(), 3));
  }
}

}  // namespace
}  // namespace tavix
