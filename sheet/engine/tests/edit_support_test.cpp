// The editing routines that live beside the pivot commands: styles carried
// into another workbook by a paste, outline span tests, the automatic row
// height test and the number tests of a chart's data area.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sheet/engine/edit_support.h"
#include "sheet/formula/language.h"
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

class PasteFormula : public testing::Test {
protected:
  void SetUp() override { install_default_formula_language(); }
};

TEST_F(PasteFormula, CopiesShiftCutsKeepOrQualify) {
  const Formula b1 = Formula::parse_input("=B1");
  const Formula absolute = Formula::parse_input("=$B$1+C1");
  struct Case {
    const char* what;
    const Formula* formula;
    bool cut;
    std::size_t to_sheet;
    const char* to;
    const char* text;  // none: no formula
  } cases[] = {
      {"copy one row down", &b1, false, 0, "A2", "B2"},
      {"cut one row down", &b1, true, 0, "A2", "B1"},
      {"cut to another sheet", &b1, true, 1, "A2", "Data!B1"},
      {"copy to another sheet", &b1, false, 1, "C3", "D3"},
      {"copy keeps absolute parts", &absolute, false, 0, "B2", "$B$1+D2"},
      {"copy in place", &b1, false, 0, "A1", "B1"},
      {"no formula", nullptr, false, 0, "A2", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PasteFormulaContext paste{c.cut, 0, "Data", c.to_sheet, CellRef{0, 0}, *parse_cell_ref(c.to)};
    const Shared<Formula> out = paste_formula(paste, c.formula);
    if (c.text == nullptr) {
      EXPECT_FALSE(out);
      continue;
    }
    ASSERT_TRUE(out);
    EXPECT_EQ(out->text, c.text);
    EXPECT_FALSE(out->array);
  }
  // A copy one row up from row 1 loses the reference.
  const PasteFormulaContext up{false, 0, "Data", 0, CellRef{1, 0}, CellRef{0, 0}};
  EXPECT_EQ(paste_formula(up, &b1)->text, "#REF!");
  // A text that does not parse gives no formula, whether cut or copied.
  const Formula broken = Formula::from_text("SUM(");
  for (const bool cut : {false, true}) {
    EXPECT_FALSE(paste_formula({cut, 0, "Data", 0, CellRef{0, 0}, CellRef{4, 4}}, &broken)) << cut;
  }
  const Formula quoted = Formula::parse_input("=A1");
  EXPECT_EQ(paste_formula({true, 0, "My Data", 1, CellRef{0, 0}, CellRef{0, 0}}, &quoted)->text, "'My Data'!A1");
}

TEST_F(PasteFormula, ACutMovesTheArrayRangeOnceACopyDropsIt) {
  Formula array = Formula::parse_input("=ROW(A1:A2)");
  array.array = *parse_range_ref("A1:A2");
  struct Case {
    bool cut;
    std::size_t to_sheet;
    CellRef to;
    const char* range;  // none: no array range
  } cases[] = {
      {true, 0, {3, 2}, "C4:C5"},
      {true, 1, {3, 2}, "C4:C5"},
      {true, 0, {1048574, 0}, "A1048575:A1048576"},
      {true, 0, {1048575, 0}, nullptr},  // would end past the last row
      {true, 0, {0, 16384 - 1}, "XFD1:XFD2"},
      {false, 0, {3, 2}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cut << " to " << c.to.to_a1() << " sheet " << c.to_sheet);
    const Shared<Formula> out = paste_formula({c.cut, 0, "Data", c.to_sheet, CellRef{0, 0}, c.to}, &array);
    ASSERT_TRUE(out);
    if (c.range == nullptr) {
      EXPECT_FALSE(out->array);
    } else {
      ASSERT_TRUE(out->array);
      EXPECT_EQ(out->array->to_a1(), c.range);
    }
  }
}

TEST(RewriteUnqualifiedReference, OnlyReferencesWithoutASheet) {
  const Reference bare = Reference::cell({1, 2, false, false});
  EXPECT_EQ(rewrite_unqualified_reference("Data", bare).sheet, SheetSpec::single("Data"));
  const Reference named = Reference::cell({1, 2, false, false}, SheetSpec::single("Other"));
  EXPECT_EQ(rewrite_unqualified_reference("Data", named), named);
}

TEST(ArcPoints, StepsFromStartToEndBothIncluded) {
  std::vector<std::pair<float, float>> out{{-1, -1}};  // appended after what the caller has
  arc_points(100, 100, 10, 0, std::numbers::pi_v<float> / 2, 2, 0, 2, out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_FLOAT_EQ(out[1].first, 100);
  EXPECT_FLOAT_EQ(out[1].second, 90);
  EXPECT_NEAR(out[2].first, 107.07f, 0.005f);
  EXPECT_NEAR(out[2].second, 92.93f, 0.005f);
  EXPECT_FLOAT_EQ(out[3].first, 110);
  EXPECT_NEAR(out[3].second, 100, 1e-5);
  // A step range of its own: the middle step alone; none when first > last.
  std::vector<std::pair<float, float>> middle;
  arc_points(100, 100, 10, 0, std::numbers::pi_v<float> / 2, 2, 1, 1, middle);
  ASSERT_EQ(middle.size(), 1u);
  EXPECT_EQ(middle[0], out[2]);
  arc_points(100, 100, 10, 0, 1, 2, 3, 2, middle);
  EXPECT_EQ(middle.size(), 1u);
  // The same points as the painters computed before in double precision:
  // what a page prints (two decimals) does not change.
  const float a0 = 0.3f, a1 = 4.1f, cx = 250.5f, cy = 80.25f, r = 42.0f;
  std::vector<std::pair<float, float>> pie;
  arc_points(cx, cy, r, a0, a1, 77, 0, 77, pie);
  for (int i = 0; i <= 77; ++i) {
    const double t = a0 + (double(a1) - a0) * i / 77;
    EXPECT_NEAR(pie[std::size_t(i)].first, cx + r * std::sin(t), 1e-3) << i;
    EXPECT_NEAR(pie[std::size_t(i)].second, cy - r * std::cos(t), 1e-3) << i;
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
  type_cells({{"A1", "'42"}, {"B1", "TRUE"}, {"C1", "=1/0"}});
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
