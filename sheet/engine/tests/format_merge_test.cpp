// The merge commands.
#include <gtest/gtest.h>

#include "sheet/engine/cmd/format.h"
#include "sheet/engine/tests/format_fixture.h"

namespace tavix::format_test {
namespace {

// Checks how the merge commands change a sheet's merge list, its cell values and its styles.
// Merging keeps the top-left cell's value and empties the others, and a new area removes the ones
// it overlaps. The tests put values straight into the workbook, run a command by id, and compare
// the merge list, in which new areas come last. Very large ranges and protected sheets follow
// rules of their own, shown in the last two tests.
TEST_F(FormatTest, MergeCellsKeepsTheAnchorAndEmptiesCoveredCells) {
  open();
  const StyleId bold = intern([](Style& s) { s.font.bold = true; });
  put("A1", Value::number(1));
  put("B2", Value::number(2), bold);
  put("C3", Value::number(3));
  ok("home.mergeCells", {{"range", "A1:C3"}});
  EXPECT_EQ(sheet().merges, std::vector<RangeRef>{r("A1:C3")});
  EXPECT_EQ(sheet().value_at(0, 0).as_number(), 1.0);
  EXPECT_TRUE(sheet().value_at(1, 1).is_empty());
  EXPECT_TRUE(style_at("B2").font.bold);  // the style stays
  EXPECT_TRUE(sheet().value_at(2, 2).is_empty());
}

TEST_F(FormatTest, MergeAreasReplaceOverlappingOnes) {
  open();
  ok("home.mergeCells", {{"range", "B2:C3"}});
  // The two areas share B2, so the older one is removed whole and not trimmed.
  ok("home.mergeCells", {{"range", "A1:B2"}});
  EXPECT_EQ(sheet().merges, std::vector<RangeRef>{r("A1:B2")});
  ok("home.mergeCells", {{"range", "A1"}});  // inside: removes, merges nothing
  EXPECT_TRUE(sheet().merges.empty());
  // Ranges in one call are handled in order, so the second, which shares B2 with the first,
  // replaces it.
  ok("home.mergeCells", {{"range", "A1:B2,B2:C3"}});
  EXPECT_EQ(sheet().merges, std::vector<RangeRef>{r("B2:C3")});
  // Merging across makes one area per row, so A5:C7 becomes three.
  ok("home.mergeAcross", {{"range", "A5:C7"}});
  EXPECT_EQ(sheet().merges, (std::vector<RangeRef>{r("B2:C3"), r("A5:C5"), r("A6:C6"), r("A7:C7")}));
  // One cell inside an area is enough to remove it: C3 lies in B2:C3 and B6 in A6:C6.
  ok("home.unmergeCells", {{"range", "C3,B6"}});
  EXPECT_EQ(sheet().merges, (std::vector<RangeRef>{r("A5:C5"), r("A7:C7")}));
  // In a single column each row is just one cell, so nothing is merged and the two earlier areas
  // remain.
  ok("home.mergeAcross", {{"range", "E1:E3"}});
  EXPECT_EQ(sheet().merges.size(), 2u);
}

TEST_F(FormatTest, MergeAndCentre) {
  open();
  put("C1", Value::number(3));
  ok("home.mergeCenter", {{"range", "A1:C1"}});
  EXPECT_EQ(sheet().merges, std::vector<RangeRef>{r("A1:C1")});
  EXPECT_EQ(style_at("A1").align.h, HAlign::Center);
  EXPECT_TRUE(sheet().value_at(0, 2).is_empty());
  EXPECT_EQ(window().undo.size(), 1u);  // two edits, one step
  ok("home.mergeCenter", {{"range", "A1:C1"}});  // already merged: unmerges
  EXPECT_TRUE(sheet().merges.empty());
  // Unmerging removes the area but leaves the centred alignment that the first call wrote.
  EXPECT_EQ(style_at("A1").align.h, HAlign::Center);

  ok("home.mergeCenter", {{"range", "E5"}});  // one cell: centred only
  EXPECT_TRUE(sheet().merges.empty());
  EXPECT_EQ(style_at("E5").align.h, HAlign::Center);
}

TEST_F(FormatTest, LargeMergesAreRecordedWithoutClearing) {
  open();
  put("B5", Value::number(5));
  // The range holds 10 × 100001 = 1000010 cells. The area is stored, but covered cells such as B5
  // keep their values.
  ok("home.mergeCells", {{"range", "A1:J100001"}});
  EXPECT_EQ(sheet().merges, std::vector<RangeRef>{r("A1:J100001")});
  EXPECT_EQ(sheet().value_at(4, 1).as_number(), 5.0);
}

TEST_F(FormatTest, MergesHonourSheetProtection) {
  open();
  put("B1", Value::number(2));
  window().workbook_mut().sheet_mut(0)->protection = SheetProtection{};
  // Taken after protection is set, since that set-up itself edits the workbook and would fail the
  // comparison below.
  const WorkbookRef before = window().workbook;
  // Unmerging is refused as well, even though the sheet has no merged area.
  for (std::string_view id : {"home.mergeCenter", "home.mergeCells", "home.unmergeCells"}) {
    auto got = run(id, {{"range", "A1:B1"}});
    ASSERT_FALSE(got) << id;
    EXPECT_EQ(got.error(), kProtectedSheetMessage);
  }
  EXPECT_EQ(window().workbook, before);
  EXPECT_TRUE(sheet().merges.empty());
}

}  // namespace
}  // namespace tavix::format_test
