// The editing routines that live beside the pivot commands: styles carried
// into another workbook by a paste, outline span tests, the automatic row
// height test and the number tests of a chart's data area.
#include <gtest/gtest.h>

#include "sheet/engine/edit_support.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

TEST(PasteStyleId, AForeignStyleIsCopiedOncePerPaste) {
  Workbook source;
  Style bold;
  bold.font.bold = true;
  const StyleId in_source = source.styles.mut().intern(bold);
  Workbook target;
  const std::size_t before = target.styles->size();
  std::unordered_map<StyleId, StyleId> map;
  const PasteStyleContext foreign{false, &*source.styles, &target, &map};
  const StyleId first = paste_style_id(foreign, in_source);
  const StyleId again = paste_style_id(foreign, in_source);
  EXPECT_EQ(first, again);
  EXPECT_EQ(target.styles->size(), before + 1);
  EXPECT_TRUE(target.styles->get(first).font.bold);
  // A style the target already has is reused, not added again.
  std::unordered_map<StyleId, StyleId> next_paste;
  EXPECT_EQ(paste_style_id({false, &*source.styles, &target, &next_paste}, in_source), first);
  EXPECT_EQ(target.styles->size(), before + 1);

  const PasteStyleContext same{true, &*source.styles, &target, &map};
  EXPECT_EQ(paste_style_id(same, 12345), 12345u);
  EXPECT_EQ(target.styles->size(), before + 1);
  EXPECT_EQ(default_axis_title(), "Axis Title");
}

TEST(OutlineSpans, OverlapAndSummaryLine) {
  struct Case {
    uint32_t s1, s2, g1, g2;
    bool overlaps, summary;
  } cases[] = {
      {5, 9, 2, 4, false, true},    // summary line 5 in the span
      {5, 9, 2, 5, true, true},     // shares line 5
      {5, 9, 10, 12, false, false}, // starts past the span
      {5, 9, 6, 7, true, true},
      {5, 9, 0, 9, true, false},    // summary line 10 outside
      {UINT32_MAX, UINT32_MAX, 7, UINT32_MAX, true, true},  // no wrap to 0
      {0, 0, 7, UINT32_MAX, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.s1 << ".." << c.s2 << " group " << c.g1 << ".." << c.g2);
    EXPECT_EQ(group_overlaps_span(c.s1, c.s2, c.g1, c.g2), c.overlaps);
    EXPECT_EQ(group_summary_in_span(c.s1, c.s2, c.g1, c.g2), c.summary);
  }
}

TEST(RowNeedsAutofit, LargeFontWrapOrLineFeed) {
  Workbook wb;
  auto style = [&](float size, bool wrap) {
    Style s;
    s.font.size = size;
    s.align.wrap = wrap;
    return wb.styles.mut().intern(s);
  };
  struct Case {
    const char* what;
    Value value;
    StyleId style;
    bool needs;
  } cases[] = {
      {"12 points", Value::text_from_str("a"), style(12, false), true},
      {"11 points", Value::text_from_str("a"), style(11, false), false},
      {"two lines at 11 points", Value::text_from_str("one\ntwo"), style(11, false), true},
      {"wrap on, empty value", Value(), style(11, true), true},
      {"size not a number", Value::number(1), style(std::nanf(""), false), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sheet sheet("S");
    sheet.set_cell(0, 0, Cell::from_value(Value::number(5)));
    sheet.set_cell(0, 3, Cell::from_value(c.value, c.style));
    EXPECT_EQ(row_needs_autofit(sheet.cells.iter_row(0, 0, kMaxCol), *wb.styles), c.needs);
  }
  Sheet empty("E");
  EXPECT_FALSE(row_needs_autofit(empty.cells.iter_row(0, 0, kMaxCol), *wb.styles));
}

class RangeNumberTest : public EditFixture {};

TEST_F(RangeNumberTest, OnlyNumbersCountSpillsIncluded) {
  type("A1", "'42");
  type("B1", "TRUE");
  type("C1", "=1/0");
  EXPECT_FALSE(span_has_number(sheet(), 0, 0, 3));
  type("D1", "2024-03-01");  // a date is a number with a date format
  EXPECT_TRUE(span_has_number(sheet(), 0, 0, 3));
  EXPECT_FALSE(span_has_number(sheet(), 0, 3, 2));  // an empty span
  type("F1", "=SEQUENCE(3)");
  EXPECT_TRUE(range_has_number(sheet(), *parse_range_ref("F3:G4")));  // a spilled result
  EXPECT_FALSE(range_has_number(sheet(), *parse_range_ref("A1:C9")));
  EXPECT_FALSE(range_has_number(sheet(), *parse_range_ref("H1:XFD1048576")));
}

}  // namespace
}  // namespace tavix
