// Formulas read from a file share their shapes: the sheet computes, shows
// and traces exactly as when every formula holds a tree of its own, through
// edits, structural changes, fills, undo and redo.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/queries.h"
#include "sheet/engine/detail/rows_json.h"
#include "sheet/formula/language.h"
#include "sheet/model/formula_shapes.h"

namespace tavix {
namespace {

constexpr uint32_t kRows = 40;
constexpr uint32_t kCols = 6;  // A holds numbers, B..F formulas

// A formula of row `i` (1-based) from template `t`: relative, absolute and
// mixed references, ranges, whole columns, a sheet prefix, defined names
// (one absolute, one relative), a lambda, implicit intersection, text
// that does not parse, one shape spelled several ways (read by a parse or
// by a scan against the printed shape) and absolute rows that differ from
// row to row (the same text pattern, a different shape on every row).
std::string formula_text(uint32_t t, uint32_t i) {
  const std::string r = std::to_string(i);
  const std::string up = std::to_string(i > 1 ? i - 1 : 1);
  const std::string down = std::to_string(i + 2);
  switch (t % 16) {
    case 0: return "=A" + r + "*2+1";
    case 1: return "=B" + up + "+A" + r;
    case 2: return "=SUM($A$1:A" + r + ")";
    case 3: return "=A" + r + "+$A$1*A$2";
    case 4: return "=SUM(A:A)-A" + r;
    case 5: return "=Sheet1!A" + r + "*3";
    case 6: return "=rate*A" + r;
    case 7: return "=left+1";
    case 8: return "=LAMBDA(x,x+A" + r + ")(2)";
    case 9: return "=SUMIF(A" + r + ":A" + down + ",\">10\")";
    case 10: return "=OFFSET(A" + r + ",1,0)";
    case 11: return "=SUM((A" + r;
    case 12: return "=IF(A" + r + ">20,C" + up + ",D" + down + ")";
    case 13: return "=A" + r + ":A" + down + " A" + down;
    case 14: return i % 3 == 0 ? "=a" + r + "*2+1" : i % 3 == 1 ? "=A" + r + "*2.0+1" : "=A" + r + "*2+1";
    default: return "=Sheet1!A$" + r + "+SUM($A$1:A" + r + ")";
  }
}

// Columns B..F filled with runs of one template each, so groups form.
std::string generated_rows(std::mt19937& rng) {
  std::vector<uint32_t> column_template(kCols, 0);
  std::vector<uint32_t> run_left(kCols, 0);
  std::string json = R"({"rows": [)";
  for (uint32_t i = 1; i <= kRows; ++i) {
    json += i > 1 ? ",[" : "[";
    json += std::to_string(i * 3 % 17);
    for (uint32_t c = 1; c < kCols; ++c) {
      if (run_left[c] == 0) {
        column_template[c] = rng() % 16;
        run_left[c] = 3 + rng() % 10;
      }
      --run_left[c];
      std::string f = formula_text(column_template[c], i);
      std::string quoted;
      for (char ch : f) {
        if (ch == '"') quoted += '\\';
        quoted += ch;
      }
      json += ",\"" + quoted + "\"";
    }
    json += "]";
  }
  return json + "]}";
}

class SharedShapesTest : public ::testing::Test {
protected:
  void SetUp() override { install_default_formula_language(); }

  // Opens the rows as a window of `state`, the way a file is opened.
  void open(EngineState& state, const std::string& json, bool share) {
    auto wb = read_rows_json(json, share);
    ASSERT_TRUE(wb.has_value()) << wb.error();
    state.install_window(new_workbook_window(std::move(*wb), std::nullopt, "rows"));
    for (const auto& [name, refers] : {std::pair{"rate", "=Sheet1!$A$3"}, std::pair{"left", "=Sheet1!XFD1"}}) {
      ASSERT_TRUE(execute_command(state, "formulas.defineName", {{"name", name}, {"refersTo", refers}}).has_value());
    }
  }

  // The rows generated from `seed`, opened with sharing and without.
  void open_generated(EngineState& shared, EngineState& own, uint32_t seed) {
    std::mt19937 gen(seed);
    const std::string json = generated_rows(gen);
    open(shared, json, true);
    open(own, json, false);
  }

  static const Sheet& sheet_of(EngineState& state) { return *state.active_window()->workbook->sheet(0); }

  // What a user can see of every cell: its formula bar text and what it
  // shows (on every sheet), plus the traces of a few cells.
  static std::string dump(EngineState& state, std::mt19937& rng) {
    const Workbook& wb = *state.active_window()->workbook;
    std::string out;
    for (std::size_t k = 0; k < wb.sheets.size(); ++k) {
      const Sheet& s = *wb.sheet(k);
      out += s.name + "\n";
      for (uint32_t row = 0; row < kRows + 16; ++row) {
        for (uint32_t col = 0; col < kCols + 6; ++col) {
          if (s.cell_at(row, col) == nullptr) continue;
          out += CellRef{row, col}.to_a1() + "=" + s.input_text_at(row, col) + "|" +
                 cell_display_text(wb, s, row, col) + "\n";
        }
      }
    }
    for (int k = 0; k < 4; ++k) {
      const std::string at = CellRef{uint32_t(rng() % kRows), uint32_t(rng() % kCols)}.to_a1();
      for (const char* id : {"formulas.tracePrecedents", "formulas.traceDependents"}) {
        CommandResult r = execute_command(state, id, {{"cell", at}});
        out += std::string(id) + " " + at + " " + (r ? r->dump() : "error " + r.error()) + "\n";
      }
    }
    return out;
  }
};

// Runs one command on both states; both must answer alike.
void run_both(EngineState& shared, EngineState& own, const std::string& id, const JsonValue& params) {
  SCOPED_TRACE(id + " " + params.dump());
  CommandResult a = execute_command(shared, id, params);
  CommandResult b = execute_command(own, id, params);
  ASSERT_EQ(a.has_value(), b.has_value());
  if (a) {
    ASSERT_EQ(a->dump(), b->dump());
  } else {
    ASSERT_EQ(a.error(), b.error());
  }
}

TEST_F(SharedShapesTest, SharingChangesNothingAUserCanSee) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    EngineState shared, own;
    open_generated(shared, own, seed);
    // The reader really shared: B2 holds a shape, and the same-template
    // neighbour below it the same one (or B's template changed there).
    ASSERT_NE(shared_shape_of(*sheet_of(shared).cell_at(1, 1)->formula), nullptr);
    ASSERT_EQ(shared_shape_of(*sheet_of(own).cell_at(1, 1)->formula), nullptr);

    std::mt19937 rng_a(seed * 7), rng_b(seed * 7);
    ASSERT_EQ(dump(shared, rng_a), dump(own, rng_b)) << "after opening";
    std::mt19937 pick(seed * 13);
    for (int step = 0; step < 30; ++step) {
      std::string id;
      JsonValue params;
      const uint32_t row = 1 + pick() % kRows;
      const std::string line = std::to_string(row);
      const std::string cell = CellRef{row - 1, uint32_t(pick() % kCols)}.to_a1();
      switch (pick() % 9) {
        case 0:
        case 1:
          id = "cell.set";
          params = {{"cell", cell},
                    {"input", pick() % 3 == 0 ? std::to_string(pick() % 40) : formula_text(pick(), row)}};
          break;
        case 2: id = "home.insertRows"; params = {{"rows", line + ":" + line}}; break;
        case 3: id = "home.deleteRows"; params = {{"rows", line + ":" + line}}; break;
        case 4: id = "home.insertColumns"; params = {{"cols", "C:C"}}; break;
        case 5: id = "edit.fillDown"; params = {{"range", cell + ":" + CellRef{row + 3, 2}.to_a1()}}; break;
        case 6:
        case 7: id = "edit.undo"; break;
        default: id = "edit.redo"; break;
      }
      ASSERT_NO_FATAL_FAILURE(run_both(shared, own, id, params));
      SCOPED_TRACE(id + " " + params.dump());
      ASSERT_EQ(dump(shared, rng_a), dump(own, rng_b));
    }
  }
}

TEST_F(SharedShapesTest, StructuralEditsOverSharedGroupsChangeNothingAUserCanSee) {
  // Rows and columns inserted and deleted above, below and inside what the
  // groups read, cells shifted, blocks moved and copied, columns moved, the
  // sheet renamed, each undone and redone; a second sheet of filled
  // formulas reads the first.
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    EngineState shared, own;
    open_generated(shared, own, seed);
    run_both(shared, own, "home.insertSheet", {{"name", "Other"}});
    run_both(shared, own, "cell.set", {{"sheet", 1}, {"cell", "B1"}, {"input", "=Sheet1!A1*2+Sheet1!$A$3+SUM(Sheet1!B1:C1)"}});
    run_both(shared, own, "edit.fillDown", {{"sheet", 1}, {"range", "B1:B30"}});
    run_both(shared, own, "sheet.activate", {{"sheet", 0}});
    if (HasFatalFailure()) return;

    std::mt19937 rng_a(seed * 7), rng_b(seed * 7);
    ASSERT_EQ(dump(shared, rng_a), dump(own, rng_b)) << "after opening";
    std::mt19937 pick(seed * 31);
    bool renamed = false;
    for (int step = 0; step < 40; ++step) {
      const uint32_t row = 1 + pick() % (kRows + 4);
      const uint32_t count = 1 + pick() % 3;
      const std::string rows = std::to_string(row) + ":" + std::to_string(row + count - 1);
      const char* cols[] = {"A:A", "B:B", "C:D", "F:F", "G:H"};
      const std::string col_span = cols[pick() % 5];
      const CellRef corner{row - 1, uint32_t(pick() % kCols)};
      const RangeRef block = RangeRef::from_corners(corner.row, corner.col, corner.row + count, corner.col + pick() % 2);
      const std::string block_a1 = block.start.to_a1() + ":" + block.end.to_a1();
      const std::string elsewhere = CellRef{uint32_t(pick() % (kRows + 4)), uint32_t(pick() % kCols)}.to_a1();
      switch (pick() % 14) {
        case 0: run_both(shared, own, "home.insertRows", {{"rows", rows}}); break;
        case 1: run_both(shared, own, "home.deleteRows", {{"rows", rows}}); break;
        case 2: run_both(shared, own, "home.insertColumns", {{"cols", col_span}}); break;
        case 3: run_both(shared, own, "home.deleteColumns", {{"cols", col_span}}); break;
        case 4:
          run_both(shared, own, "home.insertCells", {{"range", block_a1}, {"shift", pick() % 2 ? "right" : "down"}});
          break;
        case 5:
          run_both(shared, own, "home.deleteCells", {{"range", block_a1}, {"shift", pick() % 2 ? "left" : "up"}});
          break;
        case 6:
          run_both(shared, own, "edit.cut", {{"range", block_a1}});
          run_both(shared, own, "edit.paste", {{"at", elsewhere}});
          break;
        case 7:
          run_both(shared, own, "edit.copy", {{"range", block_a1}});
          run_both(shared, own, "edit.paste", {{"at", elsewhere}});
          break;
        case 8:
          run_both(shared, own, "sheet.rename", {{"sheet", 0}, {"name", renamed ? "Sheet1" : "Data"}});
          renamed = !renamed;
          break;
        case 9: run_both(shared, own, "sheet.moveColumns", {{"cols", "B:C"}, {"before", 5}}); break;
        case 10:
          run_both(shared, own, "edit.fillDown", {{"range", corner.to_a1() + ":" + CellRef{row + 3, corner.col}.to_a1()}});
          break;
        case 11: run_both(shared, own, "edit.undo", JsonValue::object()); break;
        case 12:
          // Undone, compared, and done again.
          run_both(shared, own, "edit.undo", JsonValue::object());
          if (HasFatalFailure()) return;
          ASSERT_EQ(dump(shared, rng_a), dump(own, rng_b)) << "step " << step << " undone";
          run_both(shared, own, "edit.redo", JsonValue::object());
          break;
        default: run_both(shared, own, "edit.redo", JsonValue::object()); break;
      }
      if (HasFatalFailure()) return;
      ASSERT_EQ(dump(shared, rng_a), dump(own, rng_b)) << "step " << step;
    }
  }
}

// The number of distinct shapes the formulas of column `col`, rows `first`
// to `last` (0-based), hold; a record without one counts as its own.
std::size_t shapes_in(const Sheet& s, uint32_t col, uint32_t first, uint32_t last) {
  std::set<const void*> held;
  for (uint32_t row = first; row <= last; ++row) {
    const CellPtr c = s.cell_at(row, col);
    if (c == nullptr || !c->formula) continue;
    const FormulaTree* shape = shared_shape_of(*c->formula);
    held.insert(shape != nullptr ? static_cast<const void*>(shape) : static_cast<const void*>(c->formula.get()));
  }
  return held.size();
}

TEST_F(SharedShapesTest, StructuralEditsKeepGroupsShared) {
  // Columns B..E of `=A{i}*2+1`, `=SUM($A$1:A{i})`, running totals
  // `=D{i-1}+A{i}` and `=Sheet1!A{i}*3`, rows 1..40.
  std::string json = R"({"rows": [)";
  for (uint32_t i = 1; i <= kRows; ++i) {
    const std::string r = std::to_string(i);
    const std::string running = i == 1 ? "=A1" : "=D" + std::to_string(i - 1) + "+A" + r;
    json += (i > 1 ? ",[" : "[") + r + ",\"=A" + r + "*2+1\",\"=SUM($A$1:A" + r + ")\",\"" + running +
            "\",\"=Sheet1!A" + r + "*3\"]";
  }
  json += "]}";
  EngineState state;
  open(state, json, true);

  struct Step {
    const char* id;
    JsonValue params;
    uint32_t top;  // the row the data starts on after the step
    uint32_t left;  // the column of the first formula
    std::array<std::size_t, 4> shapes;  // per formula column, among rows 3..39 of the data
  };
  const Step steps[] = {
      {"sheet.activate", {{"sheet", 0}}, 0, 1, {1, 1, 1, 1}},
      // Above everything: each cell moves with what it reads.
      {"home.insertRows", {{"rows", "1:1"}}, 1, 1, {1, 1, 1, 1}},
      // Inside: the cells below move with what they read and keep the
      // shape; only the running total whose cell and whose row above fall
      // on either side of the new rows needs a shape of its own.
      {"home.insertRows", {{"rows", "20:22"}}, 1, 1, {1, 1, 2, 1}},
      {"edit.undo", JsonValue::object(), 1, 1, {1, 1, 1, 1}},
      {"edit.undo", JsonValue::object(), 0, 1, {1, 1, 1, 1}},
      {"edit.redo", JsonValue::object(), 1, 1, {1, 1, 1, 1}},
      {"sheet.rename", {{"sheet", 0}, {"name", "Renamed"}}, 1, 1, {1, 1, 1, 1}},
      {"home.insertColumns", {{"cols", "A:A"}}, 1, 2, {1, 1, 1, 1}},
      {"home.deleteRows", {{"rows", "10:12"}}, 1, 2, {1, 1, 2, 1}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.id) + " " + step.params.dump());
    ASSERT_TRUE(execute_command(state, step.id, step.params).has_value());
    const Sheet& s = sheet_of(state);
    for (uint32_t k = 0; k < 4; ++k) {
      EXPECT_EQ(shapes_in(s, step.left + k, step.top + 2, step.top + kRows - 2), step.shapes[k]) << "column " << k;
    }
  }
  // The texts and values are the cells' own.
  const Sheet& s = sheet_of(state);
  const Workbook& wb = *state.active_window()->workbook;
  EXPECT_EQ(s.input_text_at(6, 2), "=B7*2+1");
  EXPECT_EQ(cell_display_text(wb, s, 6, 2), std::to_string(6 * 2 + 1));
  EXPECT_EQ(s.input_text_at(6, 3), "=SUM($B$2:B7)");
  EXPECT_EQ(s.input_text_at(6, 5), "=Renamed!B7*3");
  EXPECT_EQ(s.input_text_at(9, 4), "=#REF!+B10");
  EXPECT_EQ(s.input_text_at(10, 4), "=E10+B11");
}

TEST_F(SharedShapesTest, EditingOneCellOfAGroupLeavesTheOthersAndUndoRestoresIt) {
  std::string json = R"({"rows": [)";
  for (uint32_t i = 1; i <= 6; ++i) json += (i > 1 ? "," : "") + std::string("[") + std::to_string(i) + ",\"=A" + std::to_string(i) + "*2+1\"]";
  json += "]}";
  EngineState state;
  open(state, json, true);
  const FormulaTree* group = shared_shape_of(*sheet_of(state).cell_at(1, 1)->formula);
  ASSERT_NE(group, nullptr);
  for (uint32_t row = 1; row < 6; ++row) EXPECT_EQ(shared_shape_of(*sheet_of(state).cell_at(row, 1)->formula), group);

  ASSERT_TRUE(execute_command(state, "cell.set", {{"cell", "B4"}, {"input", "=A4*3"}}).has_value());
  const Sheet& edited = sheet_of(state);
  EXPECT_NE(shared_shape_of(*edited.cell_at(3, 1)->formula), group);
  EXPECT_EQ(cell_display_text(*state.active_window()->workbook, edited, 3, 1), "12");
  for (uint32_t row : {1u, 2u, 4u, 5u}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(shared_shape_of(*edited.cell_at(row, 1)->formula), group);
    EXPECT_EQ(edited.input_text_at(row, 1), "=A" + std::to_string(row + 1) + "*2+1");
    EXPECT_EQ(cell_display_text(*state.active_window()->workbook, edited, row, 1), std::to_string((row + 1) * 2 + 1));
  }

  ASSERT_TRUE(execute_command(state, "edit.undo", JsonValue::object()).has_value());
  EXPECT_EQ(shared_shape_of(*sheet_of(state).cell_at(3, 1)->formula), group);
  EXPECT_EQ(cell_display_text(*state.active_window()->workbook, sheet_of(state), 3, 1), "9");
}

}  // namespace
}  // namespace tavix
