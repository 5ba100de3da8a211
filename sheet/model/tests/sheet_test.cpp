/*
 * Tests a sheet as the place where cells, row and column records, spills, pictures, merges, tables
 * and filters meet. Lookups combine these layers in a fixed order: style comes from the cell, then
 * the row, then the column, and a value comes from the cell before a spill. Writes must keep the
 * layers in step, for example by removing the picture of an overwritten cell. Offsets turn row and
 * column sizes into distances and back. The last test checks that a copy shares its storage until
 * one side is written. Rows and columns count from 0, while A1 texts count from 1.
 */
#include "sheet/model/sheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stub_formula_language.h"

namespace tavix {
namespace {

LineInfo sized(float s) {
  LineInfo l;
  l.size = s;
  return l;
}
LineInfo hidden() {
  LineInfo l;
  l.hidden = true;
  return l;
}
// Passing nullopt gives a record that exists but has no style, which must act differently from one
// with style 0.
LineInfo with_style(std::optional<StyleId> s) {
  LineInfo l;
  l.style = s;
  return l;
}

void expect_sound(const Sheet& s) {
  auto ok = s.cells.check_invariants();
  // gtest evaluates the streamed message only on failure, so error() is not called on a successful
  // result.
  EXPECT_TRUE(ok.has_value()) << ok.error();
}

TEST(Sheet, NewSheetDefaults) {
  const Sheet s("Data");
  EXPECT_EQ(s.name, "Data");
  EXPECT_EQ(s.default_col_width, 64.0f);
  EXPECT_EQ(s.default_row_height, 20.0f);
  EXPECT_EQ(s.zoom, 100);
  EXPECT_TRUE(s.show_gridlines && s.show_headings && s.show_zeros);
  EXPECT_FALSE(s.show_formulas || s.right_to_left);
  EXPECT_EQ(s.visibility, SheetVisibility::Visible);
  EXPECT_EQ(s.view, SheetViewMode::Normal);
  // The view names are lower case, unlike the enum names that match their C++ spelling.
  EXPECT_EQ(enum_name(s.view), "normal");
  EXPECT_EQ(s.view_active, (CellRef{0, 0}));
  EXPECT_EQ(s.view_top_left, (CellRef{0, 0}));
  EXPECT_TRUE(s.cells.empty() && s.rows.empty() && s.cols.empty() && s.merges.empty());
  EXPECT_TRUE(s.charts.empty() && s.images.empty() && s.shapes.empty() && s.tables.empty());
  EXPECT_FALSE(s.freeze || s.tab_color || s.autofilter || s.protection);
  EXPECT_EQ(s.print, PrintSettings{});
  EXPECT_EQ(s.print.paper, "Letter");
  // An empty sheet has no used range at all, rather than a range of just A1.
  EXPECT_FALSE(s.used_range());
}

// ---------------------------------------------------------------------------
// Sizes and offsets

TEST(Sheet, OffsetsOfANewSheet) {
  const Sheet s("S");
  EXPECT_EQ(s.row_offset(10), 200.0);
  EXPECT_EQ(s.column_offset(3), 192.0);
  struct Case {
    double distance;
    uint32_t row;
  };
  // Row 9 covers 180 up to but not including 200, so 199.9 falls in it and 200 in row 10. Negative
  // distances and NaN give the first row; distances past the end give the last.
  for (const Case& c : {Case{199.9, 9}, Case{200, 10}, Case{-5, 0}, Case{0, 0}, Case{1e12, kMaxRow},
                        Case{std::nan(""), 0}, Case{std::numeric_limits<double>::infinity(), kMaxRow}}) {
    SCOPED_TRACE(c.distance);
    EXPECT_EQ(s.row_at_offset(c.distance), c.row);
  }
  EXPECT_EQ(s.column_at_offset(1e9), kMaxCol);
  // kRowCount is one past the last row, so this is the distance to the end of the sheet and must
  // be accepted.
  EXPECT_EQ(s.row_offset(kRowCount), 20.0 * kRowCount) << "64-bit arithmetic, no overflow";
}

TEST(Sheet, HiddenAndSizedRowsMoveTheOffsets) {
  Sheet s("S");
  s.rows[2] = hidden();
  s.rows[4] = sized(50);
  EXPECT_EQ(s.row_height(2), 0.0f);
  EXPECT_EQ(s.row_height(4), 50.0f);
  EXPECT_EQ(s.row_height(3), 20.0f);
  EXPECT_TRUE(s.row_hidden(2));
  EXPECT_FALSE(s.row_hidden(4));
  EXPECT_EQ(s.row_offset(2), 40.0);
  EXPECT_EQ(s.row_offset(3), 40.0);
  EXPECT_EQ(s.row_offset(5), 110.0);  // 5 x 20 - 20 + 30
  struct Case {
    double distance;
    uint32_t row;
  };
  // Hidden row 2 takes no space, so distance 40 belongs to row 3. Row 3 covers 40 to 60, row 4
  // covers 60 to 110, and row 5 starts at 110.
  for (const Case& c : {Case{39.9, 1}, Case{40, 3}, Case{45, 3}, Case{59.9, 3}, Case{60, 4}, Case{61, 4},
                        Case{109.9, 4}, Case{110, 5}, Case{130, 6}}) {
    SCOPED_TRACE(c.distance);
    EXPECT_EQ(s.row_at_offset(c.distance), c.row);
  }
  // Stepping by halves over the sized rows makes sure that a hidden row is never the answer.
  for (double d = 0; d < 200; d += 0.5) ASSERT_NE(s.row_at_offset(d), 2u) << d;

  // A record with a style only keeps the default size.
  s.cols[1] = with_style(3);
  EXPECT_EQ(s.column_width(1), 64.0f);
  EXPECT_EQ(s.column_offset(2), 128.0);
}

TEST(Sheet, OffsetsSurviveBadSizes) {
  Sheet s("S");
  // A height of 0 gives the default rows no extent, NaN fails ordinary comparisons and -10 would
  // make offsets run backwards. A search by division or by bisection has to cope with these.
  s.default_row_height = 0;
  s.rows[3] = sized(std::nanf(""));
  s.rows[5] = sized(-10);
  // Any answer in range is fine; no crash and no out-of-range row.
  for (double d : {0.0, 1.0, 5.0, 1e300}) EXPECT_LE(s.row_at_offset(d), kMaxRow);
  s.default_row_height = std::nanf("");
  EXPECT_LE(s.row_at_offset(100), kMaxRow);
}

// ---------------------------------------------------------------------------
// Styles

TEST(Sheet, StyleOfAPositionFollowsCellThenRowThenColumn) {
  Sheet s("S");
  s.rows[1] = with_style(7);
  s.rows[2] = with_style(std::nullopt);
  s.cols[0] = with_style(9);
  // Writes to the cell store directly to keep style 0. put_value would have picked up the row's 7.
  s.cells.put(1, 0, Cell::from_value(Value::number(1), 0));
  EXPECT_EQ(s.style_id_at(1, 0), 0u) << "a stored cell's style, even 0, wins";
  EXPECT_EQ(s.style_id_at(1, 1), 7u);
  EXPECT_EQ(s.style_id_at(2, 0), 9u) << "a row record without a style does not hide the column's";
  EXPECT_EQ(s.style_id_at(3, 0), 9u);
  EXPECT_EQ(s.style_id_at(3, 1), 0u);
  // A position far outside the sheet gets the default style instead of reading out of bounds.
  EXPECT_EQ(s.style_id_at(UINT32_MAX, UINT32_MAX), 0u);

  // put_value inherits the style that applies there.
  s.put_value(1, 5, Value::number(2));
  EXPECT_EQ(s.cell_at(1, 5)->style, 7u);
  s.put_value(5, 0, Value::number(3));
  EXPECT_EQ(s.cell_at(5, 0)->style, 9u);
}

TEST(Sheet, PutValueDropsTheFormulaAndSetStyleKeepsContents) {
  Sheet s("S");
  Cell f = Cell::from_formula(Formula::from_text("A1+1"));
  f.style = 4;
  f.value = Value::number(2);
  s.set_cell(0, 0, f);
  s.put_value(0, 0, Value::number(10));
  // A typed value replaces the formula along with its old result, while the style 4 of the cell
  // stays.
  EXPECT_FALSE(s.cell_at(0, 0)->formula);
  EXPECT_EQ(s.cell_at(0, 0)->style, 4u);
  EXPECT_EQ(s.cell_at(0, 0)->value.as_number(), 10);

  s.set_cell(1, 0, f);
  s.set_style_at(1, 0, 6);
  EXPECT_EQ(s.cell_at(1, 0)->style, 6u);
  EXPECT_EQ(s.cell_at(1, 0)->formula.get(), s.cell_at(1, 0)->formula.get());
  EXPECT_EQ(s.cell_at(1, 0)->formula->text, "A1+1");

  s.set_style_at(2, 2, 5);  // no cell yet: a style-only cell
  EXPECT_EQ(s.cell_at(2, 2)->style, 5u);
  // With style 0, no value and no formula the cell holds nothing, so its record must be removed
  // and not kept as an empty one.
  s.set_style_at(2, 2, 0);  // back to nothing
  EXPECT_EQ(s.cell_at(2, 2), nullptr);
  s.put_value(3, 3, Value());  // empty value, style 0: nothing stored
  EXPECT_EQ(s.cell_at(3, 3), nullptr);
  expect_sound(s);
}

// ---------------------------------------------------------------------------
// Values, spills, pictures

TEST(Sheet, ValueAtPrefersTheCellThenSpills) {
  Sheet s("S");
  s.spills.put({0, 1}, Value::number(5));
  s.spills.put({0, 2}, Value::number(6));
  s.spills.put({0, 3}, Value::number(7));
  // The cells below lie over the spilled values in C1 and D1. B1 keeps a bare spill, and E1 has a
  // cell but no spill.
  s.set_cell(0, 2, Cell::from_formula(Formula::from_text("SEQUENCE(3)")));  // no result yet
  s.set_cell(0, 3, Cell::from_value(Value(), 2));                            // a style alone
  s.set_cell(0, 4, Cell::from_value(Value::text_from_str("x")));

  EXPECT_EQ(s.value_at(0, 1).as_number(), 5);
  EXPECT_TRUE(s.value_at(0, 2).is_empty()) << "a formula without a result shows no spilled value";
  EXPECT_EQ(s.value_at(0, 3).as_number(), 7);
  EXPECT_EQ(s.value_at(0, 4).as_text(), "x");
  EXPECT_TRUE(s.value_at(9, 9).is_empty());

  EXPECT_EQ(s.effective_cell(0, 1)->value.as_number(), 5);
  EXPECT_TRUE(s.effective_cell(0, 2)->formula);
  // The style-only cell in D1 doesn't hide the spilled 7, just as in value_at. A position with
  // neither cell nor spill gives no cell.
  EXPECT_EQ(s.effective_cell(0, 3)->value.as_number(), 7);
  EXPECT_FALSE(s.effective_cell(9, 9));
}

TEST(Sheet, PicturesInCells) {
  Sheet s("S");
  s.rows[0] = with_style(3);
  s.put_value(0, 0, Value::number(5));
  auto pic = std::make_shared<const CellPicture>(CellPicture{{1, 2, 3}, "image/png", "dot"});
  s.place_picture(0, 0, pic);
  // The cell itself holds a #VALUE! error and the picture sits in cell_pictures under the same
  // position. The input text is empty, so the error doesn't appear as something typed.
  EXPECT_TRUE(s.cell_at(0, 0)->value.is_error());
  EXPECT_EQ(s.cell_at(0, 0)->value.as_error(), CellError::Value);
  // put_value took style 3 from the row, and placing the picture must not reset it.
  EXPECT_EQ(s.cell_at(0, 0)->style, 3u);
  EXPECT_EQ(s.input_text_at(0, 0), "");
  EXPECT_EQ(s.cell_pictures.at({0, 0}), pic);

  auto taken = s.take_cell(0, 0);
  ASSERT_TRUE(taken);
  EXPECT_TRUE(s.cell_pictures.empty()) << "taking the cell takes its picture";

  s.place_picture(1, 1, pic);
  s.set_cell(1, 1, Cell::from_value(Value::number(1)));
  EXPECT_TRUE(s.cell_pictures.empty()) << "writing the cell removes its picture";

  s.place_picture(2, 2, pic);
  // J10 lies outside the range cleared below, so its picture must survive.
  s.place_picture(9, 9, pic);
  s.set_cell(2, 3, Cell::from_value(Value::number(1)));
  // The corners are normalised to A1:D3. B2 still holds the number written above, C3 the picture
  // and D3 its number.
  auto cleared = s.clear_range(RangeRef::from_corners(2, 3, 0, 0));  // corners in either order
  EXPECT_EQ(cleared.size(), 3u);  // B2, C3 and D3
  EXPECT_EQ(s.cell_pictures.size(), 1u);
  EXPECT_TRUE(s.cell_pictures.contains({9, 9}));

  s.place_picture(kRowCount, 0, pic);
  EXPECT_EQ(s.cell_pictures.size(), 1u) << "no picture outside the sheet";
  expect_sound(s);
}

TEST(Sheet, InputTextAt) {
  testing::StubLanguageScope lang;
  Sheet s("S");
  s.set_cell(0, 0, Cell::from_formula(Formula::parse_input("=SUM( 1 )")));
  s.put_value(0, 1, Value::number(0.5));
  // The text is printed from the parsed tree, which is why the blanks inside the parentheses are
  // gone.
  EXPECT_EQ(s.input_text_at(0, 0), "=SUM(1)");
  EXPECT_EQ(s.input_text_at(0, 1), "0.5");
  EXPECT_EQ(s.input_text_at(5, 5), "");
}

// ---------------------------------------------------------------------------
// Areas

TEST(Sheet, UsedRangeCoversCellsAndSpills) {
  Sheet s("S");
  s.put_value(1, 1, Value::number(1));  // B2
  s.put_value(4, 3, Value::number(2));  // D5
  EXPECT_EQ(s.used_range(), parse_range_ref("B2:D5"));
  s.spill_ranges[{0, 4}] = *parse_range_ref("E1:E9");
  // No cell is stored in column E, yet its spill widens the area: rows 2 to 5 with 1 to 9 give 1
  // to 9, and columns B to D with E give B to E.
  EXPECT_EQ(s.used_range(), parse_range_ref("B1:E9"));

  Sheet only_spill("T");
  only_spill.spill_ranges[{2, 2}] = *parse_range_ref("C3:D4");
  only_spill.spill_ranges[{9, 0}] = *parse_range_ref("A10:A12");
  // The bounds are joined from both spills: the left edge A and bottom row 12 come from one, the
  // right edge D and top row 3 from the other.
  EXPECT_EQ(only_spill.used_range(), parse_range_ref("A3:D12"));
}

TEST(Sheet, MergeAndTableAtTakeTheFirstInListOrder) {
  Sheet s("S");
  s.merges = {*parse_range_ref("A1:B2"), *parse_range_ref("B2:C3")};
  // B2 lies in both merges, so the answer depends on list order. The lists are set directly,
  // without any check for overlap.
  EXPECT_EQ(s.merge_at(1, 1), parse_range_ref("A1:B2"));
  EXPECT_EQ(s.merge_at(2, 2), parse_range_ref("B2:C3"));
  EXPECT_FALSE(s.merge_at(5, 5));

  Table t1, t2;
  t1.name = "One";
  t1.range = *parse_range_ref("A1:C5");
  t2.name = "Two";
  t2.range = *parse_range_ref("B2:D9");
  s.tables = {t1, t2};
  // C3 lies in both tables and goes to the first; D9 lies in the second alone.
  EXPECT_EQ(s.table_at(2, 2)->name, "One");
  EXPECT_EQ(s.table_at(8, 3)->name, "Two");
  EXPECT_EQ(s.table_at(20, 0), nullptr);
}

TEST(Sheet, RowsHiddenByAFilter) {
  Sheet s("S");
  // Hidden rows are set up first, both inside and outside the filter areas. A row counts as
  // filtered when it is hidden and is a data row of an area with criteria.
  for (uint32_t r : {0u, 1u, 4u, 9u, 10u, 20u, 25u, 26u}) s.rows[r] = hidden();
  AutoFilter af;
  af.range = *parse_range_ref("A1:C10");  // rows 0..9, header row 0
  s.autofilter = af;
  EXPECT_FALSE(s.row_filtered(1)) << "an AutoFilter without criteria filters nothing";
  s.autofilter->criteria[0] = filter::Values{{"x"}, false};
  EXPECT_FALSE(s.row_filtered(0)) << "the header row";
  EXPECT_TRUE(s.row_filtered(1));
  EXPECT_TRUE(s.row_filtered(9));
  EXPECT_FALSE(s.row_filtered(10));
  EXPECT_FALSE(s.row_filtered(2)) << "not hidden";

  Table t;
  t.range = *parse_range_ref("A20:B27");  // header row 19, totals row 26
  t.header_row = true;
  t.totals_row = true;
  s.tables.push_back(t);
  EXPECT_FALSE(s.row_filtered(20)) << "a table without a filter";
  // One criterion on any column is enough to make the table's hidden data rows count as filtered.
  s.tables[0].filter[1] = filter::Top10{};
  EXPECT_TRUE(s.row_filtered(20));
  EXPECT_TRUE(s.row_filtered(25));
  EXPECT_FALSE(s.row_filtered(26)) << "the totals row";
}

TEST(Sheet, FilterButtonWidthKeepsItsSizeOnScreenWhenZoomedOut) {
  Sheet s("S");
  AutoFilter af;
  af.range = *parse_range_ref("B2:D9");
  s.autofilter = af;
  Table t;
  t.range = *parse_range_ref("F1:G4");
  t.header_row = true;
  t.filter_button = true;
  s.tables.push_back(t);
  // Differs from t in its place and the button flag, so J1 shows that a header row alone gives no
  // button.
  Table quiet = t;
  quiet.range = *parse_range_ref("J1:K4");
  quiet.filter_button = false;
  s.tables.push_back(quiet);

  struct Case {
    uint16_t zoom;
    uint32_t row, col;
    float width;
  };
  // At 100 percent the width is 50/3, about 16.67. Zooming out divides it by the zoom: 16.67 / 0.5
  // = 33.33. Zooming in leaves it as it is, and at 5 percent the divisor stops at 0.1, giving
  // 166.67. Cells outside a header row, or without a button, give 0.
  const Case cases[] = {
      {50, 1, 1, 33.333332f},  {100, 1, 3, 16.666666f}, {200, 1, 2, 16.666666f}, {5, 1, 1, 166.66666f},
      {100, 2, 1, 0},          {100, 1, 4, 0},          {100, 0, 5, 16.666666f},  {100, 1, 5, 0},
      {100, 0, 9, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.zoom) + " " + (CellRef{c.row, c.col}).to_a1());
    s.zoom = c.zoom;
    EXPECT_FLOAT_EQ(s.filter_button_width(c.row, c.col), c.width);
  }
  s.zoom = 50;
  EXPECT_EQ(s.filter_button_width(1, 1), 50.0f / 3.0f / 0.5f);
}

TEST(Sheet, CopySharesBandsAndPayloads) {
  Sheet s("S");
  for (uint32_t r = 0; r < 300; ++r) s.put_value(r, 0, Value::number(r));
  s.cell_pictures[{400, 0}] = std::make_shared<const CellPicture>();
  Sheet copy = s;
  // The count belongs to the object and not to its contents, so copying the sheet must not copy
  // the number of its owners.
  EXPECT_EQ(copy.use_count(), 0u) << "a copied record starts unshared";
  // Equal addresses show that the copy took over the bands without duplicating their cells.
  for (const auto& b : s.cells.bands()) EXPECT_EQ(copy.cells.band(b.number), b.band.get());
  EXPECT_EQ(copy.cell_pictures.at({400, 0}), s.cell_pictures.at({400, 0}));
  // The write must first give the copy its own band. Otherwise the original would also read -1 in
  // A6 instead of 5.
  copy.put_value(5, 0, Value::number(-1));
  EXPECT_EQ(s.value_at(5, 0).as_number(), 5);
  EXPECT_EQ(copy.cells.changed_cells(s.cells), (std::vector<CellRef>{{5, 0}}));
}

}  // namespace
}  // namespace tavix
