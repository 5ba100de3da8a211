// The clear commands: what each kind removes, the checkbox rule, merged
// ranges inside and overlapping, the used-area bound, and refusals that
// leave the workbook alone.
#include <gtest/gtest.h>

#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/cmd/edit_clear.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

class ClearTest : public EditFixture {
protected:
  // Both helpers intern into the workbook open at the time of the call, so an id must not be
  // carried over to another workbook.
  StyleId checkbox() { return checkbox_style(window().workbook_mut().styles.mut(), kDefaultStyleId); }
  StyleId bold() { return style_with_bold(window().workbook_mut().styles.mut(), kDefaultStyleId); }
  // The view points into the open workbook's style table, so use it before that table changes or
  // is replaced.
  std::string_view code_at(uint32_t row, uint32_t col) {
    return window().workbook->styles->get(sheet().style_id_at(row, col)).num_fmt.view();
  }
};

TEST_F(ClearTest, ContentsUnchecksCheckboxesWhenAnyIsChecked) {
  const StyleId box = checkbox();
  struct Case {
    bool first;
    bool stays_checkbox;
  };
  // With a checked box in the range, clearing sets the boxes to false and they stay checkboxes.
  // With none checked it removes the values and the checkbox format, so a second clear finishes
  // what the first began.
  for (Case c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.first);
    Sheet& s = sheet_mut();
    s.set_cell(0, 0, Cell::from_value(Value::boolean(c.first), box));
    s.set_cell(1, 0, Cell::from_value(Value::boolean(false), box));
    s.set_cell(2, 0, Cell::from_value(Value::boolean(false), box));
    run("edit.clearContents", {{"range", "A1:A3"}});
    for (uint32_t r = 0; r < 3; ++r) {
      const CellPtr cell = sheet().cell_at(r, 0);
      ASSERT_NE(cell, nullptr);
      if (c.stays_checkbox) {
        EXPECT_TRUE(cell->value.is_bool() && !cell->value.as_bool());
        EXPECT_EQ(code_at(r, 0), "checkbox");
      } else {
        // The record outlives its value because its style still differs from the default.
        EXPECT_TRUE(cell->value.is_empty());
        EXPECT_EQ(code_at(r, 0), "General");
        // The rest of the style (the centring) stays.
        EXPECT_NE(cell->style, kDefaultStyleId);
      }
    }
  }
}

TEST_F(ClearTest, EachKindRemovesItsOwnPart) {
  struct Case {
    const char* id;
    bool value_kept, style_kept, comment_kept, link_kept, inner_merge_kept;
  };
  // A merge inside the range counts as formatting: clearing everything or the formats removes
  // B2:C3, the other kinds keep it.
  const Case cases[] = {
      {"edit.clearAll", false, false, false, false, false},
      {"edit.clearContents", false, true, true, true, true},
      {"edit.clearFormats", true, false, true, true, false},
      {"edit.clearComments", true, true, false, true, true},
      {"edit.clearHyperlinks", true, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A new engine state gives each kind an untouched workbook. bold() has to follow it, since the
    // id is interned in that workbook's table.
    state = EngineState();
    state.new_blank_window();
    const StyleId b = bold();
    Sheet& s = sheet_mut();
    s.set_cell(1, 1, Cell::from_value(Value::number(5), b));  // B2
    s.set_cell(3, 3, Cell::from_value(Value::number(9)));     // D4
    s.comments[CellRef{1, 1}] = Comment{};
    s.hyperlinks[CellRef{1, 1}] = Hyperlink{};
    // J10 is outside the range, so its comment must outlast every kind.
    s.comments[CellRef{9, 9}] = Comment{};
    s.merges = {RangeRef::from_corners(1, 1, 2, 2), RangeRef::from_corners(3, 2, 4, 4)};  // B2:C3, C4:E5
    run(c.id, {{"range", "B2:D4"}});
    const CellPtr cell = sheet().cell_at(1, 1);
    EXPECT_EQ(cell != nullptr && cell->value.is_number(), c.value_kept);
    EXPECT_EQ(sheet().style_id_at(1, 1) == b, c.style_kept);
    EXPECT_EQ(sheet().comments.contains(CellRef{1, 1}), c.comment_kept);
    EXPECT_TRUE(sheet().comments.contains(CellRef{9, 9}));
    EXPECT_EQ(sheet().hyperlinks.contains(CellRef{1, 1}), c.link_kept);
    // back() needs a non-empty list. The overlapping merge comes last because it was added last.
    ASSERT_FALSE(sheet().merges.empty());
    EXPECT_EQ(sheet().merges.back(), RangeRef::from_corners(3, 2, 4, 4));  // only overlaps: kept
    EXPECT_EQ(sheet().merges.size() == 2, c.inner_merge_kept);
    // A clear is one undo step named after its command's label, and undoing it leaves B2 at 5
    // whether or not the value had been removed.
    EXPECT_EQ(run("edit.undo")["undone"], undo_label(find_command(c.id)->label));
    EXPECT_EQ(sheet().cell_at(1, 1)->value.as_number(), 5);
  }
}

TEST_F(ClearTest, CellRecordsGoWhenNothingIsLeft) {
  Sheet& s = sheet_mut();
  s.set_cell(0, 0, Cell::from_value(Value::number(1)));            // plain value
  s.set_cell(1, 0, Cell::from_value(Value::number(1), bold()));    // formatted value
  s.set_cell(2, 0, Cell::from_value(Value(), bold()));             // formatted, empty
  // A record is dropped once it has neither a value nor a style of its own: A1 goes here, bold A2
  // stays as an empty formatted cell, and A3 goes when its formats are cleared.
  run("edit.clearContents", {{"range", "A1:A2"}});
  EXPECT_EQ(sheet().cell_at(0, 0), nullptr);
  ASSERT_NE(sheet().cell_at(1, 0), nullptr);
  EXPECT_TRUE(sheet().cell_at(1, 0)->value.is_empty());
  run("edit.clearFormats", {{"range", "A3"}});
  EXPECT_EQ(sheet().cell_at(2, 0), nullptr);
}

TEST_F(ClearTest, WholeColumnsTouchOnlyTheUsedArea) {
  type_cells({{"A1", "1"}, {"C10", "=A1*2"}, {"E1", "=SUM(A:A)"}});
  // The used area reaches down to C10, so that formula goes too. E1 lies outside the columns, and
  // its sum over A:A has to be computed again.
  run("edit.clearContents", {{"range", "A:C"}});
  EXPECT_EQ(sheet().cell_at(9, 2), nullptr);
  EXPECT_EQ(shown("E1"), "0");  // recalculated
  // An empty area of an empty sheet clears nothing, successfully.
  EXPECT_EQ(run("edit.clearAll", {{"range", "Z100:Z200"}}), JsonValue());
}

TEST_F(ClearTest, RefusalsLeaveTheWorkbookAsItWas) {
  type("A1", "1");
  const WorkbookRef before = window().workbook;
  EXPECT_EQ(error_of("edit.clearAll", {{"sheet", "Nope"}}), "invalid parameters for `sheet`: no sheet named `Nope`");
  EXPECT_EQ(error_of("edit.clearAll", {{"range", "A1:"}}), "invalid parameters for `range`: not a range: `A1:`");
  sheet_mut().protection = SheetProtection{};
  // Taken after the protection is set, since that edit changes the workbook as well. The refused
  // clear must leave this same workbook in place.
  const WorkbookRef locked = window().workbook;
  EXPECT_EQ(error_of("edit.clearContents", {{"range", "A1"}}),
            "The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_EQ(window().workbook, locked);
  EXPECT_NE(before, nullptr);
}

}  // namespace
}  // namespace tavix
