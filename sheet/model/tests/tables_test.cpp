/*
 * Checks table ranges, column lookup, new pivot records and filter kinds. The range cases come
 * from a list of literals: table_over() builds each input, and SCOPED_TRACE names the case in a
 * failure. The other tests build their records inline, and no test shares state with another.
 */
#include "sheet/model/tables.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

// The columns are fixed at 1 to 3, so the expected bodies in DataRange use them too; just the rows
// and flags vary.
Table table_over(uint32_t r1, uint32_t r2, bool header, bool totals) {
  Table t;
  t.range = RangeRef::from_corners(r1, 1, r2, 3);
  t.header_row = header;
  t.totals_row = totals;
  return t;
}

TEST(Table, DataRange) {
  struct Case {
    const char* what;
    uint32_t r1, r2;
    bool header, totals;
    std::optional<RangeRef> body;
  };
  // Both end rows belong to the range. Rows 4 to 6 with header and totals leave row 5, while rows
  // 4 to 5 leave nothing, which is nullopt and not an empty range. The cases on row 0 and kMaxRow
  // sit where stepping one row further would leave the sheet.
  const Case cases[] = {
      {"header and totals over two rows", 4, 5, true, true, std::nullopt},
      {"header only, one row", 4, 4, true, false, std::nullopt},
      {"totals only, one row", 4, 4, false, true, std::nullopt},
      {"neither", 4, 9, false, false, RangeRef::from_corners(4, 1, 9, 3)},
      {"both over three rows", 4, 6, true, true, RangeRef::from_corners(5, 1, 5, 3)},
      {"header", 4, 9, true, false, RangeRef::from_corners(5, 1, 9, 3)},
      {"totals", 4, 9, false, true, RangeRef::from_corners(4, 1, 8, 3)},
      {"totals on row 0", 0, 0, false, true, std::nullopt},
      {"header on the last row", kMaxRow, kMaxRow, true, false, std::nullopt},
      {"whole columns with header", 0, kMaxRow, true, false, RangeRef::from_corners(1, 1, kMaxRow, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(table_over(c.r1, c.r2, c.header, c.totals).data_range(), c.body);
  }
}

TEST(Table, ColumnIndex) {
  Table t;
  EXPECT_EQ(t.column_index("Amount"), std::nullopt);
  for (const char* n : {"Region", "Amount", "\u00c9t\u00e9", "amount"}) t.columns.push_back(TableColumn{n});
  EXPECT_EQ(t.column_index("Amount"), 1u);
  EXPECT_EQ(t.column_index("AMOUNT"), 1u);  // the first of two equal names
  EXPECT_EQ(t.column_index("region"), 0u);
  EXPECT_EQ(t.column_index("\u00c9T\u00c9"), std::nullopt);  // only ASCII letters fold
  // T folds to t, and the accented letters match because their bytes are the same.
  EXPECT_EQ(t.column_index("\u00c9T\u00e9"), 2u);
  EXPECT_EQ(t.column_index("Amount "), std::nullopt);
  EXPECT_EQ(t.column_index(""), std::nullopt);
}

TEST(PivotTable, NewRecord) {
  const PivotTable p;
  EXPECT_EQ(p.id, 0u);
  EXPECT_EQ(p.name, "PivotTable1");
  EXPECT_EQ(p.source, "");
  EXPECT_EQ(p.anchor, (CellRef{0, 0}));
  EXPECT_EQ(p.layout, PivotLayout::Compact);
  EXPECT_TRUE(p.grand_totals_rows && p.grand_totals_cols && p.subtotals && p.subtotals_top && p.show_headers);
  EXPECT_FALSE(p.values_on_rows);
  EXPECT_EQ(p.style, "PivotStyleLight16");
  EXPECT_FALSE(p.last_range || p.values_position);
  EXPECT_TRUE(p.rows.empty() && p.columns.empty() && p.values.empty() && p.filters.empty() &&
              p.calculated_fields.empty());
}

TEST(FilterCriterion, KindsFollowTheNameTable) {
  // The lists are paired by position and the loop is bounded by cs alone, so a kind added to cs
  // needs its name at the same place in names.
  const FilterCriterion cs[] = {filter::Values{}, filter::Custom{}, filter::Top10{}, filter::AboveAverage{},
                                filter::FillColor{}, filter::FontColor{}, filter::Icon{}};
  const std::string_view names[] = {"Values", "Custom", "Top10", "AboveAverage", "FillColor", "FontColor", "Icon"};
  for (std::size_t i = 0; i < std::size(cs); ++i) EXPECT_EQ(enum_name(criterion_kind(cs[i])), names[i]);
  // Same payload, different variant: not equal.
  EXPECT_NE(FilterCriterion(filter::FillColor{Color::from_rgb(1)}),
            FilterCriterion(filter::FontColor{Color::from_rgb(1)}));
}

}  // namespace
}  // namespace tavix
