// Random command sequences with undo and redo. The input is read as a
// program: each step picks a command and its arguments from a few bytes
// (cells, texts and formulas from small tables, or raw bytes of the input
// as the typed text). After every step the engine must answer (a result or
// an error, never a crash); an undo right after a change restores the very
// workbook the change started from, and a redo brings back the changed one.
// At the end, the values the incremental recalculations left equal those
// a full recalculation of a copy of the workbook gives (unless a formula
// reads the clock or the random generator), and a full recalculation on
// worker threads gives the sequential one's values bit for bit.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/engine_fixture.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/model_equal.h"
#include "sheet/calc/detail/parallel.h"
#include "sheet/calc/recalc.h"
#include "sheet/core/text.h"
#include "sheet/engine/json.h"

using namespace tavix;

namespace {

class Reader {
public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  template <size_t N>
  std::string_view pick(const std::string_view (&list)[N]) {
    return list[byte() % N];
  }
  // Up to 24 raw bytes of the input, as a typed text.
  std::string raw() {
    const size_t n = byte() % 24;
    std::string out;
    while (out.size() < n && !done()) out += char(byte());
    return out;
  }

private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

constexpr std::string_view kCells[] = {"A1", "A2", "B1", "B2", "C3", "D4", "A10", "Z100", "AA1", "A1048576"};
constexpr std::string_view kRanges[] = {"A1:B3", "A1:A5", "B2:D4", "A:A", "1:2", "C1:C3", "A1:C1", "Sheet2!A1:B3"};
// Fills stay within a few thousand cells: a formula filled down a whole
// column is a million formulas, and the full recalculation of a copy that
// closes every run would outlast any time-out without finding anything the
// smaller areas do not.
// A whole row is 16,384 formulas: with an undo and a redo rebuilding the
// graph at each of two dozen steps, the coverage hooks make one input run
// for over a minute, so the row fill is a hundred cells wide.
constexpr std::string_view kFillRanges[] = {"A1:B3", "A1:A5", "B2:D4", "A1:A2000", "A1:CV1", "C1:C3", "A1:C1", "Sheet2!A1:B3"};
constexpr std::string_view kInputs[] = {
    "1",          "2.5",           "text",           "=A1+1",         "=SUM(A1:A5)",     "=A2*2",
    "=B1&\"x\"",  "=SEQUENCE(3)",  "=A1:A3",         "=x",            "=COUNTIF(A:A,\">1\")", "=1e400",
    "=SINGLE(A1:B2 B2:C3)", "=MAP(A1,_xleta.LOG10)", "=SUM(1: 3)", "=ROW(A:A)", "'quoted", "TRUE",
    "#N/A",       "1/15/2024",     "12%",            "$1,234.50",     "",                "=INDIRECT(\"A\"&1)",
    "=LET(a,1,a+A1)", "=Sheet2!A1",  "=OFFSET(A1,1,1)", "=A1#",        "=TRIMRANGE(A:A)", "=1 1e308/1e-308",
    "=MIN(A1:B3)",    "=MAX(A:A,2)", "=SUMPRODUCT(A1:A5,B1:B5)", "=SUMIF(A1:C3,\"<>1\")"};
constexpr std::string_view kNames[] = {"x", "Total", "abcd", "Rate", "_a"};

// A formula whose value may change between two evaluations of it.
bool reads_clock_or_chance(const Workbook& wb) {
  for (const Shared<Sheet>& sheet : wb.sheets) {
    for (const CellEntry e : sheet->cells.iter_range(RangeRef{{0, 0}, {kMaxRow, kMaxCol}})) {
      if (!e.cell.formula) continue;
      std::string text(e.cell.formula->text);
      for (char& ch : text) ch = ascii_lower_char(ch);
      for (std::string_view f : {"rand", "now", "today"}) {
        if (text.find(f) != std::string::npos) return true;
      }
    }
  }
  return false;
}

// A full recalculation of a copy on four workers, with even the smallest
// pass taking their way, against the sequential one: the same values bit
// for bit, the same spills, circular cells and evaluation count. Skipped
// for a workbook of more cells than a few fills make: its recalculations,
// instrumented, take a minute each and find nothing the smaller ones miss.
void check_parallel_against_sequential(const Workbook& wb, const Workbook& sequential, const CalcState& one) {
  size_t cells = 0;
  for (const Shared<Sheet>& sheet : wb.sheets) cells += sheet->cells.len();
  if (cells > 20000) return;
  Workbook parallel = wb;
  CalcState many;
  set_recalc_workers(4);
  set_recalc_parallel_threshold(1);
  recalculate_workbook(many, parallel);
  set_recalc_workers(0);
  set_recalc_parallel_threshold(8192);
  if (one.circular_cells != many.circular_cells) {
    const auto name = [](const std::vector<CellKey>& cells, size_t i) {
      return i < cells.size() ? std::to_string(cells[i].sheet) + fuzz::cell_name("", cells[i].row, cells[i].col) : std::string("none");
    };
    size_t i = 0;
    while (i < one.circular_cells.size() && i < many.circular_cells.size() && one.circular_cells[i] == many.circular_cells[i]) ++i;
    fuzz::fail("parallel circular cells differ from the sequential ones",
               std::to_string(one.circular_cells.size()) + " sequential, first apart " + name(one.circular_cells, i),
               std::to_string(many.circular_cells.size()) + " parallel, first apart " + name(many.circular_cells, i));
  }
  fuzz::check(one.last_eval_count == many.last_eval_count, "parallel evaluation count differs from the sequential one", "");
  const std::string d = fuzz::workbook_difference(sequential, parallel);
  fuzz::check(d.empty(), "parallel values differ from the sequential ones", d);
  for (size_t i = 0; i < sequential.sheets.size(); ++i) {
    const Sheet& a = *sequential.sheets[i];
    const Sheet& b = *parallel.sheets[i];
    for (const CellEntry e : a.cells.iter_range(RangeRef{{0, 0}, {kMaxRow, kMaxCol}})) {
      if (!e.cell.value.is_number()) continue;
      const Value& other = b.value_at(e.row, e.col);
      // The cell's name is made only for a failure: the loops visit every
      // value of a workbook of whole-column spills.
      if (!other.is_number() ||
          std::bit_cast<uint64_t>(other.as_number()) != std::bit_cast<uint64_t>(e.cell.value.as_number()))
        fuzz::fail("a parallel number differs from the sequential one in its bits", fuzz::cell_name(a.name, e.row, e.col));
    }
    fuzz::check(a.spill_ranges == b.spill_ranges, "parallel spill areas differ from the sequential ones", a.name);
  }
}

// Two spills that want one area: an anchor whose area is already covered
// by a spill of an earlier pass shows #SPILL!, while a full recalculation,
// which starts with no spills, lets the first anchor in cell order spill.
// Which of them spills then depends on the order of the edits, and the two
// workbooks may rightly differ. True when every anchor that spills in one
// workbook only shows #SPILL! in the other, and its area meets the area of
// an anchor that spills in the other workbook only.
bool spills_compete(const Workbook& incremental, const Workbook& full) {
  bool any = false;
  for (size_t i = 0; i < full.sheets.size(); ++i) {
    const Sheet& a = *incremental.sheets[i];
    const Sheet& b = *full.sheets[i];
    const auto only_in = [](const Sheet& one, const Sheet& other) {
      std::vector<std::pair<CellRef, RangeRef>> out;
      for (const auto& [anchor, area] : one.spill_ranges) {
        const auto it = other.spill_ranges.find(anchor);
        if (it == other.spill_ranges.end() || !(it->second == area)) out.emplace_back(anchor, area);
      }
      return out;
    };
    const auto a_only = only_in(a, b), b_only = only_in(b, a);
    if (a_only.empty() && b_only.empty()) continue;
    const auto blocked_by = [](const Sheet& where, const std::vector<std::pair<CellRef, RangeRef>>& mine,
                               const std::vector<std::pair<CellRef, RangeRef>>& theirs) {
      for (const auto& [anchor, area] : mine) {
        const Value& v = where.value_at(anchor.row, anchor.col);
        if (!v.is_error() || v.as_error() != CellError::Spill) return false;
        bool meets = false;
        for (const auto& other : theirs) meets = meets || RangeRef::intersect(area, other.second).has_value();
        if (!meets) return false;
      }
      return true;
    };
    if (!blocked_by(a, b_only, a_only) || !blocked_by(b, a_only, b_only)) return false;
    any = true;
  }
  return any;
}

// The incremental values against a full recalculation of a copy: formula
// cells and spilled values alike. The full recalculation is the sequential
// one, which the parallel one is compared with.
void check_against_full_recalculation(const WorkbookWindow& w) {
  const Workbook& incremental = *w.workbook;
  if (incremental.calc.mode != CalcMode::Automatic || incremental.calc.iterative || reads_clock_or_chance(incremental))
    return;
  Workbook full = incremental;
  CalcState fresh;
  set_recalc_workers(1);
  recalculate_workbook(fresh, full);
  set_recalc_workers(0);
  if (spills_compete(incremental, full)) {
    check_parallel_against_sequential(incremental, full, fresh);
    return;
  }
  const std::string d = fuzz::workbook_difference(incremental, full);
  fuzz::check(d.empty(), "incremental values differ from a full recalculation", d);
  for (size_t i = 0; i < full.sheets.size(); ++i) {
    const Sheet& a = *incremental.sheets[i];
    const Sheet& b = *full.sheets[i];
    fuzz::check(a.spill_ranges == b.spill_ranges, "incremental spill areas differ from a full recalculation", a.name);
    fuzz::check(a.spills.size() == b.spills.size(), "incremental spills differ from a full recalculation", a.name);
    // Both walks go row by row, left to right: side by side, with no
    // lookup per cell (a whole-column spill is a million cells).
    std::vector<std::pair<CellRef, const Value*>> theirs;
    theirs.reserve(size_t(b.spills.size()));
    b.spills.for_each([&](CellRef at, const Value& v) { theirs.emplace_back(at, &v); });
    size_t next = 0;
    a.spills.for_each([&](CellRef at, const Value& v) {
      const bool same = next < theirs.size() && theirs[next].first == at && fuzz::same_value(v, *theirs[next].second);
      ++next;
      if (!same)
        fuzz::fail("an incremental spill differs from a full recalculation", fuzz::cell_name(a.name, at.row, at.col));
    });
  }
  check_parallel_against_sequential(incremental, full, fresh);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EngineState state;
  fuzz::open_sample(state);
  Reader in(data, size);
  for (int step = 0; step < 24 && !in.done(); ++step) {
    WorkbookWindow* w = state.active_window();
    if (w == nullptr) return 0;
    const WorkbookRef before = w->workbook;
    const int sheet = in.byte() % 3;
    JsonValue params;
    std::string_view id;
    switch (in.byte() % 16) {
      case 0:
      case 1:
      case 2: id = "cell.set", params = {{"cell", in.pick(kCells)}, {"input", in.pick(kInputs)}, {"sheet", sheet}}; break;
      case 3: id = "cell.set", params = {{"cell", in.pick(kCells)}, {"input", in.raw()}, {"sheet", sheet}}; break;
      case 4: id = "home.insertRows", params = {{"range", in.pick(kRanges)}}; break;
      case 5: id = "home.deleteRows", params = {{"range", in.pick(kRanges)}}; break;
      case 6: id = "home.insertColumns", params = {{"range", in.pick(kRanges)}}; break;
      case 7: id = "home.deleteColumns", params = {{"range", in.pick(kRanges)}}; break;
      case 8: id = "formulas.defineName", params = {{"name", in.pick(kNames)}, {"refersTo", std::string("=") + std::string(in.pick(kRanges))}}; break;
      case 9: id = "formulas.createFromSelection", params = {{"range", in.pick(kRanges)}, {"top", bool(in.byte() & 1)}, {"left", bool(in.byte() & 1)}}; break;
      case 10: id = "formulas.deleteName", params = {{"name", in.pick(kNames)}}; break;
      case 11: id = "formulas.nameManager", params = JsonValue::object(); break;
      case 12: id = "range.fill", params = {{"range", in.pick(kFillRanges)}, {"input", in.pick(kInputs)}}; break;
      case 13: id = "formulas.calculateNow", params = JsonValue::object(); break;
      case 14: id = "edit.undo", params = JsonValue::object(); break;
      default: id = "edit.redo", params = JsonValue::object(); break;
    }
    const size_t undo_depth = w->undo.size();
    CommandResult r = execute_command(state, id, std::move(params));
    w = state.active_window();
    if (w == nullptr) return 0;
    const bool changed = r && w->undo.size() == undo_depth + 1 && id != "edit.undo" && id != "edit.redo";
    if (changed && (in.byte() & 3) == 0) {
      const WorkbookRef after = w->workbook;
      fuzz::check(bool(execute_command(state, "edit.undo", JsonValue::object())), "undo after a change failed", id);
      fuzz::check(state.active_window()->workbook.get() == before.get(), "undo did not restore the workbook", id);
      fuzz::check(bool(execute_command(state, "edit.redo", JsonValue::object())), "redo after an undo failed", id);
      fuzz::check(state.active_window()->workbook.get() == after.get(), "redo did not bring the change back", id);
    }
  }
  if (const WorkbookWindow* w = state.active_window()) check_against_full_recalculation(*w);
  return 0;
}
