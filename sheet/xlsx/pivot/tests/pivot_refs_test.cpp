/*
 * Pins the small helpers that pivot sources rest on: taking dollar signs out of a reference,
 * parsing a range, judging whether a text can serve as a name, and asking whether a cell holds a
 * value. The text helpers run on literal strings, while the cell check needs a sheet with a stored
 * value, a bare style and a spilled value.
 */
#include "sheet/xlsx/pivot/pivot_refs.h"

#include <gtest/gtest.h>

#include "sheet/model/sheet.h"

namespace tavix {
namespace {

TEST(PivotRefs, DollarSignsAndRanges) {
  EXPECT_EQ(strip_dollar_signs("$A$1:$C$9"), "A1:C9");
  EXPECT_EQ(strip_dollar_signs("Sheet1!A1"), "Sheet1!A1");
  EXPECT_EQ(strip_dollar_signs("$$$"), "");
  EXPECT_EQ(strip_dollar_signs(""), "");
  // The corners are zero-based row, column, row, column: B5:E20 gives rows 4 to 19 and columns 1
  // to 4.
  EXPECT_EQ(parse_owned_range_ref(strip_dollar_signs("$B$5:$E$20")), RangeRef::from_corners(4, 1, 19, 4));
  EXPECT_EQ(parse_owned_range_ref("A:C"), RangeRef::whole_columns(0, 2));
  EXPECT_EQ(parse_owned_range_ref("not a range"), std::nullopt);
}

TEST(PivotRefs, NameCharacters) {
  struct Case {
    std::string_view text;
    bool non_word;
    bool starts_like_name;
    // More than the two flags above combined: AB12 has no odd character and starts like a name,
    // yet is refused.
    bool plain_source;
  };
  const Case cases[] = {
      {"Sales_2024", false, true, true},
      {"\xCE\xA0\xCF\x89\xCE\xBB\xCE\xAE\xCF\x83\xCE\xB5\xCE\xB9\xCF\x82", false, true, true},  // Greek
      {"Sales 2024", true, true, false},
      {"Q1-Q2", true, true, false},
      {"It's", true, true, false},
      {"_t", false, true, true},
      {"2020", false, false, false},
      {"$A", true, false, false},
      {"", false, false, false},
      {"\xC3\x88lan", false, true, true},  // È
      {"\xC2\xA9x", true, false, false},   // © is below U+00AA's letters and no letter
      {"AB12", false, true, false},        // reads as a cell
      {"Sales.Q1", false, true, true},
      {"a\xFF", true, true, false},  // a byte that starts no character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(contains_non_word_char(c.text), c.non_word);
    EXPECT_EQ(starts_like_name(c.text), c.starts_like_name);
    EXPECT_EQ(is_plain_source_name(c.text), c.plain_source);
  }
}

TEST(PivotRefs, CellHasValue) {
  Sheet sheet("S");
  sheet.put_value(0, 0, Value::number(1));
  sheet.set_style_at(1, 0, 3);  // a style alone
  // Spilled values are kept apart from the stored cells, and the check has to look at both.
  sheet.spills.put(CellRef{2, 0}, Value::text_from_str("spilled"));
  EXPECT_TRUE(cell_has_value(sheet, 0, 0));
  EXPECT_FALSE(cell_has_value(sheet, 1, 0));
  EXPECT_TRUE(cell_has_value(sheet, 2, 0));
  EXPECT_FALSE(cell_has_value(sheet, 5, 5));
}

}  // namespace
}  // namespace tavix
