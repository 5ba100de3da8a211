// A column of formulas each reading the whole column (one circular
// reference of the whole fill) through row deletions and insertions, undo
// and redo: after every step the values and the circular cells are those of
// a full recalculation of the same workbook, every cell of the fill listed
// once, in the order met.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/calc/recalc.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

// More cells than nest on the machine stack, so the pass takes its chain up
// in parts.
constexpr uint32_t kRows = 1200;
// A constant below the fill, read by every formula.
constexpr uint32_t kFarRow = 1500;

// A value as the checks below compare it: a number, an error, or "".
std::string show(const Value& v) {
  if (v.is_number()) {
    const double d = v.as_number();
    return d == double(int64_t(d)) ? std::to_string(int64_t(d)) : std::to_string(d);
  }
  if (v.is_error()) return std::string(error_literal(v.as_error()));
  return v.is_empty() ? "" : "?";
}

class CircularRowEdits : public ::testing::Test {
protected:
  void SetUp() override { install_default_formula_language(); }

  // A new engine with a blank window.
  void start() {
    state.emplace();
    state->new_blank_window();
  }
  WorkbookWindow& window() { return *state->active_window(); }
  bool run(std::string_view id, JsonValue params = JsonValue::object()) {
    return execute_command(*state, id, std::move(params)).has_value();
  }

  std::optional<EngineState> state;

  // Column A from row 1 to a row past the far constant, shown.
  std::vector<std::string> column(const Workbook& wb) const {
    std::vector<std::string> out;
    for (uint32_t r = 0; r < kFarRow + 5; ++r) out.push_back(show(wb.sheet(0)->value_at(r, 0)));
    return out;
  }

  // The fill's values and circular cells against a full recalculation of a
  // copy, and against what they must be: `value` in rows first..first +
  // count - 1 of column A, 7 in the far row (moved with them), the circular
  // cells those rows in order, each once.
  void expect_fill(uint32_t first, uint32_t count, std::string_view value, bool recalculated) {
    const Workbook& wb = *window().workbook;
    Workbook copy = wb;
    CalcState fresh;
    recalculate_workbook(fresh, copy);
    const std::vector<std::string> got = column(wb);
    EXPECT_EQ(got, column(copy));
    const uint32_t far = kFarRow - 1 + first + count - kRows;
    for (uint32_t r = 0; r < got.size(); ++r) {
      // "rows": the rows of the column up to the far constant (a whole
      // column read is cut to the used rows).
      // "place": the cell's place in the fill, from 1.
      const std::string fill = value == "rows"    ? std::to_string(far + 1)
                               : value == "place" ? std::to_string(r - first + 1)
                                                  : std::string(value);
      const std::string want = r >= first && r < first + count ? fill : r == far ? "7" : "";
      if (got[r] != want) {
        ADD_FAILURE() << "row " << r + 1 << ": " << got[r] << ", not " << want;
        break;
      }
    }
    std::vector<CellKey> rows;
    for (uint32_t r = first; r < first + count; ++r) rows.push_back(CellKey{0, r, 0});
    EXPECT_EQ(fresh.circular_cells, rows);
    if (recalculated) EXPECT_EQ(window().calc.circular_cells, rows);
  }
};

TEST_F(CircularRowEdits, AFillOverItsOwnColumnKeepsTheCircularResult) {
  struct Case {
    const char* formula;
    const char* value;  // of every cell of the fill
  };
  // The trimmed column holds the formula's own cell: #CIRC! whole. The
  // first count meets the others open or done (#CIRC!, 1) and counts the
  // far 7; the second counts every cell of the column's used rows, the open
  // ones (#CIRC!) and the empty ones too. The count of #CIRC! in the k-th
  // cell meets itself and the k - 1 cells above it open, and the cells
  // below it done with numbers: k.
  const Case cases[] = {
      {"=TRIMRANGE(A:A)", "#CIRC!"}, {"=COUNTIF(A:A,\">1\")", "1"}, {"=COUNTIF(A:A,\"<>1\")", "rows"},
      {"=COUNTIF(A:A,\"#CIRC!\")", "place"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    start();
    ASSERT_TRUE(run("cell.set", {{"cell", "A" + std::to_string(kFarRow)}, {"input", "7"}}));
    ASSERT_TRUE(run("range.fill", {{"range", "A1:A" + std::to_string(kRows)}, {"input", c.formula}}));
    expect_fill(0, kRows, c.value, true);
    // The first row deleted; a redo with nothing to redo; the deletion
    // undone.
    ASSERT_TRUE(run("home.deleteRows", {{"range", "A1:C1"}}));
    expect_fill(0, kRows - 1, c.value, true);
    EXPECT_FALSE(run("edit.redo"));
    ASSERT_TRUE(run("edit.undo"));
    expect_fill(0, kRows, c.value, false);
    // Three rows inserted above and deleted again, that deletion undone and
    // redone.
    ASSERT_TRUE(run("home.insertRows", {{"range", "A1:B3"}}));
    expect_fill(3, kRows, c.value, true);
    ASSERT_TRUE(run("home.deleteRows", {{"range", "A1:B3"}}));
    expect_fill(0, kRows, c.value, true);
    ASSERT_TRUE(run("edit.undo"));
    expect_fill(3, kRows, c.value, false);
    ASSERT_TRUE(run("edit.redo"));
    expect_fill(0, kRows, c.value, false);
  }
}

}  // namespace
}  // namespace tavix
