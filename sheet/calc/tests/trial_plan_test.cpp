// A trial run from a plan must give, for every result cell, exactly what
// writing the inputs into a copy of the workbook and recalculating it from
// the changed cells gives; and no plan is made where that would not hold.
#include "sheet/calc/trial_plan.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "sheet/calc/graph_build.h"
#include "sheet/calc/recalc.h"
#include "sheet/calc/tests/same_calculation.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

// One cell to fill, kept as plain data so that a case can build the same model more than once. The
// sheet is a position, and the cell is an address without a sheet name.
struct Put {
  uint64_t sheet;
  const char* cell;
  std::string text;  // "=..." a formula, a number, else a text
};

void store(Workbook& wb, const Put& p) {
  // The parsed address is used unchecked, so every `cell` in the tables must read as a cell
  // reference.
  const CellRef at = *parse_cell_ref(p.cell);
  store_input(wb, p.sheet, at.row, at.col, p.text);
}

// A number is written with the shortest digits that read back as the same double, so results that
// differ only in the last bit still compare as different. Other non-empty values carry their
// kind's number in front, which keeps the text "4" apart from the number 4.
std::string show(const Value& v) {
  if (v.is_number()) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v.as_number());
    return std::string(buf, r.ptr);
  }
  if (v.is_empty()) return "(empty)";
  return std::to_string(int(v.kind())) + ":" + v.display_text();
}

// A workbook of two sheets ("Sheet1", "Two") with the cells put and a full
// recalculation behind it, as a what-if copy starts.
struct Model {
  Workbook wb;
  CalcState calc;

  explicit Model(const std::vector<Put>& puts) {
    install_default_formula_language();
    // Added before the puts, because some of them write to sheet position 1.
    wb.sheets.push_back(Shared<Sheet>::make("Two"));
    for (const Put& p : puts) store(wb, p);
    // Runs once all the puts are stored, so a case may list a formula before the cells it reads,
    // as B5 before B4.
    recalculate_workbook(calc, wb);
  }

  // The results the slow way: a copy with the inputs written, recalculated
  // from them.
  std::vector<Value> recalculated(const std::vector<CellKey>& inputs, const std::vector<Value>& values,
                                  const std::vector<CellKey>& results) {
    // Working on a copy keeps `wb` at its old values, so the next trial starts from the same
    // state.
    Workbook trial = wb;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      Sheet* s = trial.sheet_mut(std::size_t(inputs[i].sheet));
      // Writes go in input order, so the last one wins for a repeated cell: inputs A1, A2, A1 with
      // 5, 7, 11 leave A1 at 11, and C1 = A1*A2+A1 gives 88. The cell's style is carried over.
      s->set_cell(inputs[i].row, inputs[i].col, Cell::from_value(values[i], s->style_id_at(inputs[i].row, inputs[i].col)));
    }
    // The copy gets its own calculation state, with the dependencies built before the
    // recalculation that follows them from the inputs.
    CalcState fresh;
    build_dependencies(fresh, trial);
    recalculate_changed_cells(fresh, trial, inputs);
    std::vector<Value> out;
    for (const CellKey& k : results) out.push_back(trial.sheet(std::size_t(k.sheet))->value_at(k.row, k.col));
    return out;
  }
};

// The expected values are not literals: each trial's results come from `recalculated` on the same
// model, so the plan is held to the ordinary recalculation, errors included.
TEST(TrialPlan, GivesWhatARecalculationOfTheChangedCopyGives) {
  struct Case {
    const char* what;
    std::vector<Put> puts;
    std::vector<CellKey> inputs;
    std::vector<std::vector<Value>> trials;
    std::vector<CellKey> results;
    // Counts only formulas that depend on an input, directly or through others. In the errors case
    // B1, B3 and B4 make 3, while B2 and D1 stay out.
    std::size_t formulas;  // in the plan
  };
  const auto n = [](double x) { return Value::number(x); };
  // In the chain case an input of 3 gives B1 = 9, B2 = 2.25, B3 = 1.25, B4 = 4.25 and B5 = 8.5;
  // the input A1 is itself asked for as a result.
  const Case cases[] = {
      {"a chain read bottom up, each formula after the one it reads",
       {{0, "A1", "1"}, {0, "B5", "=B4*2"}, {0, "B4", "=B3+A1"}, {0, "B3", "=B2-1"}, {0, "B2", "=B1/4"},
        {0, "B1", "=A1^2"}},
       {cell_key("A1", 0)},
       {{n(3)}, {n(-2)}, {n(0)}},
       {cell_key("B5", 0), cell_key("B1", 0), cell_key("A1", 0)},
       5},
      {"two inputs, one read twice, a cell given twice takes the later value",
       {{0, "A1", "1"}, {0, "A2", "2"}, {0, "C1", "=A1*A2+A1"}, {0, "C2", "=C1-A2"}},
       {cell_key("A1", 0), cell_key("A2", 0), cell_key("A1", 0)},
       {{n(5), n(7), n(11)}, {n(1.5), n(-1), n(2.5)}},
       {cell_key("C1", 0), cell_key("C2", 0)},
       2},
      {"texts, comparisons, percent and negation",
       {{0, "A1", "ab"}, {0, "B1", "=A1&\"-\"&A1"}, {0, "B2", "=A1=\"AB\""}, {0, "B3", "=-(A1<\"b\")%"}},
       {cell_key("A1", 0)},
       {{Value::text_from_str("AB")}, {Value::text_from_str("c")}, {n(4)}},
       {cell_key("B1", 0), cell_key("B2", 0), cell_key("B3", 0)},
       3},
      {"errors, an empty cell reading as 0 and a formula outside the closure",
       {{0, "A1", "1"}, {0, "D1", "=7*3"}, {0, "B1", "=1/A1"}, {0, "B2", "=Z99"}, {0, "B3", "=B1+D1+Z99+A1*0"},
        {0, "B4", "=B2+A1"}},
       {cell_key("A1", 0)},
       {{n(0)}, {n(4)}, {Value::text_from_str("x")}},
       {cell_key("B1", 0), cell_key("B2", 0), cell_key("B3", 0), cell_key("B4", 0), cell_key("D1", 0)},
       3},
      {"another sheet, by name, and a sheet that is gone",
       {{0, "A1", "2"}, {1, "A1", "=Sheet1!A1*10"}, {0, "B1", "=Two!A1+1"}, {0, "B2", "=Gone!A1+A1"}},
       {cell_key("A1", 0)},
       {{n(5)}, {n(-0.5)}},
       {cell_key("B1", 0), cell_key("A1", 1), cell_key("B2", 0)},
       3},
      {"a relative block of one shape",
       {{0, "A1", "1"}, {0, "B1", "=A1+1"}, {0, "B2", "=B1+1"}, {0, "B3", "=B2+1"}, {0, "B4", "=B3+1"}},
       {cell_key("A1", 0)},
       {{n(10)}, {n(1e300)}},
       {cell_key("B4", 0), cell_key("B2", 0)},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model m(c.puts);
    // One plan serves all the trials of a case; each trial gives one value per input, in the order
    // of `inputs`.
    std::optional<TrialPlan> plan = TrialPlan::make(m.calc, m.wb, c.inputs);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->formula_count(), c.formulas);
    for (const std::vector<Value>& values : c.trials) {
      const std::vector<Value> got = plan->run(m.wb, values, c.results);
      const std::vector<Value> want = m.recalculated(c.inputs, values, c.results);
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(show(got[k]), show(want[k])) << "result " << k;
        EXPECT_EQ(got[k].kind(), want[k].kind()) << "result " << k;
      }
    }
    // The plan changed nothing: the workbook still shows its old values.
    EXPECT_EQ(show(m.wb.sheet(0)->value_at(0, 0)), show(Model(c.puts).wb.sheet(0)->value_at(0, 0)));
  }
}

TEST(TrialPlan, NoPlanWhereTheShortWayWouldDiffer) {
  struct Case {
    const char* what;
    std::vector<Put> puts;
    bool iterative = false;
    bool manual = false;
  };
  // The RAND and SEQUENCE formulas do not read A1, so a formula outside the input's dependents is
  // enough to rule a plan out. The last two cases hold only plain arithmetic, leaving the
  // calculation setting as the reason.
  const Case cases[] = {
      {"a function call", {{0, "A1", "1"}, {0, "B1", "=SUM(A1,2)"}}},
      {"a range read", {{0, "A1", "1"}, {0, "B1", "=A1:A2+1"}}},
      {"a cycle through the input's dependents", {{0, "A1", "1"}, {0, "B1", "=A1+B2"}, {0, "B2", "=B1"}}},
      {"a volatile formula", {{0, "A1", "1"}, {0, "B1", "=A1+1"}, {0, "C1", "=RAND()"}}},
      {"a spill on some sheet", {{0, "A1", "1"}, {0, "B1", "=A1+1"}, {1, "A1", "=SEQUENCE(3)"}}},
      {"iterative calculation", {{0, "A1", "1"}, {0, "B1", "=A1+1"}}, true},
      {"manual calculation", {{0, "A1", "1"}, {0, "B1", "=A1+1"}}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model m(c.puts);
    // Set after the model has been calculated, so the settings bear on making the plan and not on
    // the first recalculation.
    m.wb.calc.iterative = c.iterative;
    if (c.manual) m.wb.calc.mode = CalcMode::Manual;
    const CellKey in = cell_key("A1", 0);
    EXPECT_FALSE(TrialPlan::make(m.calc, m.wb, std::span(&in, 1)).has_value());
  }
  // A legacy array formula over a range.
  Model m({{0, "A1", "1"}});
  Formula f = Formula::parse_input("=A1*2");
  // The formula text is arithmetic that a plan accepts elsewhere; the array area is what must
  // prevent one here.
  f.array = RangeRef::from_corners(0, 1, 1, 1);
  m.wb.sheet_mut(0)->cells.put(0, 1, Cell::from_formula(std::move(f)));
  // `m.calc` was filled before this formula was put, so a new state is calculated from the
  // workbook as it now stands.
  CalcState calc;
  recalculate_workbook(calc, m.wb);
  const CellKey in = cell_key("A1", 0);
  EXPECT_FALSE(TrialPlan::make(calc, m.wb, std::span(&in, 1)).has_value());
}

}  // namespace
}  // namespace tavix
