// Rewriting shared shapes: every record comes out exactly as rewriting its
// own tree would make it, and records that come out alike share one shape.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/rewrite.h"
#include "sheet/formula/shape_rewrite.h"
#include "sheet/formula/structural.h"

namespace tavix {
namespace {

constexpr uint32_t kRows = 30;

// The formula of row `i` (1-based) from a template: `#` is the row, `<` the
// row above, `>` three rows below.
std::string expand(std::string_view t, uint32_t i) {
  std::string out;
  for (char c : t) {
    if (c == '#') out += std::to_string(i);
    else if (c == '<') out += std::to_string(i > 1 ? i - 1 : 1);
    else if (c == '>') out += std::to_string(i + 3);
    else out += c;
  }
  return out;
}

constexpr const char* kTemplates[] = {
    "A#*2+1",
    "SUM($A$1:A#)",
    "B<+A#",
    "A#+$C$5*C$2",
    "Sheet1!A#*3+Other!A#",
    "SUM(A#:A>)",
    "SUM(A:A)-A#",
    "SUM(3:3)+SUM($4:5)",
    "rate*A#",
    "A#:A> A>",
    "Other:Third!A#+1",
    "IF(A#>20,C<,D>)",
    "$A$1+$B$2",
    "Sheet1!XFD#+A1048576",
};

struct Edit {
  const char* name;
  StructuralChange change;
};

std::vector<Edit> edits() {
  using C = StructuralChange;
  return {
      {"insert row 1", {C::Insert{0, 1, Axis::Rows}}},
      {"insert rows 10-12", {C::Insert{9, 3, Axis::Rows}}},
      {"insert rows below all", {C::Insert{200, 5, Axis::Rows}}},
      {"insert rows at the end", {C::Insert{kMaxRow - 1, 2, Axis::Rows}}},
      {"delete rows 5-7", {C::Delete{4, 3, Axis::Rows}}},
      {"delete row 1", {C::Delete{0, 1, Axis::Rows}}},
      {"delete rows 1-40", {C::Delete{0, 40, Axis::Rows}}},
      {"insert column A", {C::Insert{0, 1, Axis::Columns}}},
      {"insert column C", {C::Insert{2, 2, Axis::Columns}}},
      {"delete column A", {C::Delete{0, 1, Axis::Columns}}},
      {"delete column C", {C::Delete{2, 1, Axis::Columns}}},
      {"move A5:A10 to E20", {C::Move{RangeRef::from_corners(4, 0, 9, 0), 19, 4}}},
      {"move A1:B30 to D2", {C::Move{RangeRef::from_corners(0, 0, 29, 1), 1, 3}}},
      {"insert cells A8:A9 down", {C::InsertCells{RangeRef::from_corners(7, 0, 8, 0), false}}},
      {"delete cells A3:C4 up", {C::DeleteCells{RangeRef::from_corners(2, 0, 3, 2), false}}},
      {"insert cells A1:A40 right", {C::InsertCells{RangeRef::from_corners(0, 0, 39, 0), true}}},
      {"move A2:A6 to Other", {C::MoveToSheet{"Other", RangeRef::from_corners(1, 0, 5, 0), 0, 0}}},
  };
}

// A column of records of one template in column B, built as a file reader
// builds them, so they share shapes.
std::vector<Formula> column_of(std::string_view t, FormulaShapes& shapes) {
  std::vector<Formula> out;
  for (uint32_t i = 1; i <= kRows; ++i) out.push_back(formula_from_file(expand(t, i), CellRef{i - 1, 1}, &shapes));
  return out;
}

class ShapeRewriteTest : public ::testing::Test {
protected:
  void SetUp() override { install_default_formula_language(); }
};

TEST_F(ShapeRewriteTest, StructuralEditsGiveWhatEachTreeRewrittenGives) {
  for (const char* t : kTemplates) {
    for (const Edit& edit : edits()) {
      SCOPED_TRACE(std::string(t) + " / " + edit.name);
      FormulaShapes shapes;
      const std::vector<Formula> records = column_of(t, shapes);
      auto rule = [&](Reference& r) { return retarget_reference(r, true, "Sheet1", edit.change); };
      ShapeRewriter rewriter = ShapeRewriter::by_reference(rule);
      for (uint32_t i = 0; i < kRows; ++i) {
        const Formula& f = records[i];
        SCOPED_TRACE(f.text);
        // The cell where the edit takes it (or where it was, when it is
        // gone): the outcome must not depend on it.
        const CellRef old_at{i, 1};
        const auto moved = apply_structural_change(Reference::cell(CellAddr{i, 1}), edit.change);
        const CellRef at = moved ? CellRef{moved->start.row, moved->start.col} : old_at;

        const FormulaExpr before = *formula_expr(f.shared_tree().get());
        const FormulaExpr want = retarget_references(before, "Sheet1", "Sheet1", edit.change);
        Formula out;
        const ShapeRewriter::Outcome outcome = rewriter.rewrite(f, at, out);
        ASSERT_NE(outcome, ShapeRewriter::Outcome::NotShared);
        if (want == before) {
          EXPECT_EQ(outcome, ShapeRewriter::Outcome::Unchanged);
          continue;
        }
        ASSERT_EQ(outcome, ShapeRewriter::Outcome::Rewritten);
        EXPECT_EQ(out.text, formula_to_text(want));
        const Shared<FormulaTree> tree = out.shared_tree();
        ASSERT_NE(formula_expr(tree.get()), nullptr);
        EXPECT_EQ(*formula_expr(tree.get()), want);
      }
    }
  }
}

TEST_F(ShapeRewriteTest, RecordsThatComeOutAlikeShareOneShape) {
  // A column of `=A{i}*2+1` with a row inserted above it: every cell moves
  // with what it reads, so the column keeps its one shape; with the rows
  // inserted in its middle, the same. Rows inserted between `=B{i-1}+A{i}`
  // cells split the group only where a cell and the row it reads fall on
  // either side: one cell, with one shape of its own.
  struct Case {
    const char* t;
    StructuralChange change;
    std::size_t shapes;  // distinct shapes among the records after the edit
  };
  const Case cases[] = {
      {"A#*2+1", {StructuralChange::Insert{0, 1, Axis::Rows}}, 1},
      {"A#*2+1", {StructuralChange::Insert{10, 4, Axis::Rows}}, 1},
      {"B<+A#", {StructuralChange::Insert{10, 4, Axis::Rows}}, 2},
      {"SUM($A$1:A#)", {StructuralChange::Insert{0, 1, Axis::Rows}}, 1},
      {"A#+$C$5*C$2", {StructuralChange::Insert{0, 2, Axis::Columns}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    FormulaShapes shapes;
    const std::vector<Formula> records = column_of(c.t, shapes);
    auto rule = [&](Reference& r) { return retarget_reference(r, true, "Sheet1", c.change); };
    ShapeRewriter rewriter = ShapeRewriter::by_reference(rule);
    std::set<const FormulaTree*> held;
    for (uint32_t i = 1; i < kRows; ++i) {
      const auto moved = apply_structural_change(Reference::cell(CellAddr{i, 1}), c.change);
      ASSERT_TRUE(moved.has_value());
      Formula out;
      const ShapeRewriter::Outcome outcome =
          rewriter.rewrite(records[i], CellRef{moved->start.row, moved->start.col}, out);
      ASSERT_NE(outcome, ShapeRewriter::Outcome::NotShared);
      held.insert(shared_shape_of(outcome == ShapeRewriter::Outcome::Rewritten ? out : records[i]));
    }
    EXPECT_EQ(held.size(), c.shapes);
  }
}

TEST_F(ShapeRewriteTest, RenamingASheetRewritesEachShapeOnce) {
  FormulaShapes shapes;
  const std::vector<Formula> named = column_of("Sheet1!A#*3+SUM(Sheet1:Other!B#)", shapes);
  const std::vector<Formula> plain = column_of("A#*2+1", shapes);
  auto rename = [](FormulaExpr e) { return rename_sheet_references(std::move(e), "sheet1", "New Name"); };
  ShapeRewriter rewriter = ShapeRewriter::whole_shape(rename);
  std::set<const FormulaTree*> held;
  for (uint32_t i = 1; i < kRows; ++i) {
    SCOPED_TRACE(i);
    Formula out;
    ASSERT_EQ(rewriter.rewrite(named[i], CellRef{i, 1}, out), ShapeRewriter::Outcome::Rewritten);
    EXPECT_EQ(out.text, formula_to_text(rename(*parse_formula(named[i].text))));
    EXPECT_NE(out.text.find("New Name"), std::string::npos);
    held.insert(shared_shape_of(out));
    EXPECT_EQ(rewriter.rewrite(plain[i], CellRef{i, 1}, out), ShapeRewriter::Outcome::Unchanged);
  }
  EXPECT_EQ(held.size(), 1u);
  EXPECT_NE(*held.begin(), nullptr);
}

TEST_F(ShapeRewriteTest, ASheetOfDistinctShapesComesOutRight) {
  // Absolute rows that change from row to row: every record has a shape of
  // its own, more than the rewriter remembers at once; the column repeats,
  // so shapes met again after being forgotten are rewritten again.
  FormulaShapes shapes;
  std::vector<Formula> records;
  for (uint32_t i = 0; i < 6000; ++i) {
    const uint32_t k = i % 5000;
    records.push_back(formula_from_file("B$" + std::to_string(k + 1) + "+A" + std::to_string(i + 1), CellRef{i, 2}, &shapes));
  }
  const StructuralChange change{StructuralChange::Insert{0, 1, Axis::Rows}};
  auto rule = [&](Reference& r) { return retarget_reference(r, true, "Sheet1", change); };
  ShapeRewriter rewriter = ShapeRewriter::by_reference(rule);
  for (uint32_t i = 0; i < records.size(); ++i) {
    Formula out;
    ASSERT_EQ(rewriter.rewrite(records[i], CellRef{i + 1, 2}, out), ShapeRewriter::Outcome::Rewritten) << i;
    ASSERT_EQ(out.text, "B$" + std::to_string(i % 5000 + 2) + "+A" + std::to_string(i + 2)) << i;
  }
}

TEST_F(ShapeRewriteTest, RecordsWithoutAShapeAreLeftToTheCaller) {
  auto rule = [](Reference&) { return false; };
  ShapeRewriter rewriter = ShapeRewriter::by_reference(rule);
  Formula out;
  EXPECT_EQ(rewriter.rewrite(Formula::parse_input("=A1+1"), CellRef{4, 4}, out), ShapeRewriter::Outcome::NotShared);
  EXPECT_EQ(rewriter.rewrite(Formula::from_text("SUM(("), CellRef{4, 4}, out), ShapeRewriter::Outcome::NotShared);
}

}  // namespace
}  // namespace tavix
