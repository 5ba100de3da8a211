// Validation formulas evaluated at the checked cell, the custom filter's
// wildcard test and second condition, hidden-row counting, the no-filter
// text and absolute addresses.
#include "sheet/engine/detail/data_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

class ValidationFormulaTest : public EditFixture {
protected:
  // Takes the checked cell first and the rule's anchor second, both on sheet 0. The parse results
  // are dereferenced unchecked, so both must be valid addresses. The context borrows the window's
  // workbook through a raw pointer.
  ValidationFormulaContext at(std::string_view target, std::string_view anchor) {
    const CellRef t = *parse_cell_ref(target);
    const CellRef a = *parse_cell_ref(anchor);
    return ValidationFormulaContext{window().workbook.get(), 0, t.row, t.col, a.row, a.col};
  }
  // An error and a plain FALSE both come out as false, so a test that must tell them apart has to
  // look at the value itself.
  bool custom_passes(std::string_view target, std::string_view anchor, std::string_view formula) {
    const std::expected<bool, CellError> b = validation_formula_value(at(target, anchor), formula).to_bool();
    return b && *b;
  }
};

TEST_F(ValidationFormulaTest, RelativeReferencesFollowTheTargetCell) {
  type("A2", "1");
  type("A5", "-1");
  // Rule on B2:B10 with A2>0: at B5 it reads A5, at B2 A2 as written.
  EXPECT_FALSE(custom_passes("B5", "B2", "A2>0"));
  EXPECT_TRUE(custom_passes("B2", "B2", "A2>0"));
  // Absolute references stay where they are.
  EXPECT_TRUE(custom_passes("B5", "B2", "$A$2>0"));
  // A leading equals sign is optional and changes nothing.
  EXPECT_TRUE(custom_passes("B5", "B2", "=$A$2>0"));
  // A second range D2:D10 of the same rule keeps B2 as anchor: at D5 the
  // formula reads C5, which is empty.
  type("C5", "3");
  // D5 lies three rows and two columns from B2, so A2 turns into C5, which holds 3. At D6 it turns
  // into C6, which is empty, counts as 0 and fails "> 0".
  EXPECT_TRUE(custom_passes("D5", "B2", "A2>0"));
  EXPECT_FALSE(custom_passes("D6", "B2", "A2>0"));
}

TEST_F(ValidationFormulaTest, UnparsableFormulaRejectsAndGivesNoNumber) {
  // Text that does not parse becomes a Name error value. The custom check therefore fails, and the
  // number form returns nullopt.
  const Value v = validation_formula_value(at("B5", "B2"), "A2>>");
  ASSERT_TRUE(v.is_error());
  EXPECT_EQ(v.as_error(), CellError::Name);
  EXPECT_FALSE(custom_passes("B5", "B2", "A2>>"));
  EXPECT_EQ(validation_formula_number(at("B5", "B2"), "A2>>"), std::nullopt);
}

TEST_F(ValidationFormulaTest, NumberForm) {
  type("A1", "12");
  // The cell is set directly so that it holds the text "12" and not a number. Target and anchor
  // are both A1 below, so no reference shifts.
  sheet_mut().set_cell(1, 0, Cell::from_value(Value::text_from_str("12"), kDefaultStyleId));
  sheet_mut().set_cell(2, 0, Cell::from_value(Value::text_from_str("twelve"), kDefaultStyleId));
  const auto formula_number = [&](std::string_view formula) {
    return validation_formula_number(at("A1", "A1"), formula);
  };
  // Booleans give 1 and 0, an empty cell gives 0, and text that reads as a number is converted.
  // Other text and errors give no number.
  expect_results<std::string_view, std::optional<double>>(formula_number, {
      {"TRUE", 1.0},  {"FALSE", 0.0}, {"Z99", 0.0},   {"A2", 12.0}, {"A1*2", 24.0},
      {"A3", std::nullopt}, {"1/0", std::nullopt}, {"NA()", std::nullopt}, {"\"x\"", std::nullopt},
  });
}

TEST(CustomFilterWildcard, MatchesWholeTextWithoutCase) {
  // The pattern must cover the whole text: "a?" rejects both "a" and "abc". A tilde makes the next
  // wildcard literal, and a tilde at the very end is ignored. An empty pattern matches only empty
  // text.
  expect_calls<std::string_view, std::string_view, bool>(custom_filter_wildcard_match, {
      {"Apple", "a*", true},   {"A", "a*", true},         {"Banana", "a*", false},
      {"ab", "a?", true},      {"a", "a?", false},        {"abc", "a?", false},
      {"a*", "a~*", true},     {"ab", "a~*", false},      {"", "*", true},
      {"ab", "ab~", true},     {"ÄPFEL", "äp*", true},    {"x", "", false},
      {"", "", true},          {"Banana", "*AN*", true},  {"a?", "a~?", true},
  });
}

TEST(CustomFilterSecondCondition, ValueTextOfEveryKind) {
  struct Case {
    JsonValue custom;
    std::string expected;
  };
  // A missing or null value2, or a custom parameter that is not an object, gives empty text.
  // Booleans take their upper-case cell spelling, and an array falls back to its JSON text.
  const Case cases[] = {
      {JsonValue::object(), ""},
      {{{"value2", 10}}, "10"},
      {{{"value2", true}}, "TRUE"},
      {{{"value2", false}}, "FALSE"},
      {{{"value2", nullptr}}, ""},
      {{{"value2", "abc"}}, "abc"},
      {{{"value2", 2.5}}, "2.5"},
      {{{"value2", JsonValue::array({1, "a"})}}, "[1,\"a\"]"},
      {JsonValue::array({1}), ""},
      {JsonValue("value2"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.custom.dump());
    EXPECT_EQ(custom_filter_second_condition("<>", c.custom), (CustomCondition{"<>", c.expected}));
  }
}

// Row records are sparse, and one may exist just for a size or an outline level. Rows 3, 7 and
// 1,000,000 are hidden; row 4 has only a size, so the count is 3.
TEST(HiddenRows, CountsOnlyHiddenRecords) {
  Sheet sheet("S");
  EXPECT_EQ(count_hidden_rows(sheet), 0u);
  sheet.rows[3].hidden = true;
  sheet.rows[4].size = 30.0f;
  sheet.rows[1'000'000].hidden = true;
  sheet.rows[7].outline = 1;
  sheet.rows[7].hidden = true;
  EXPECT_EQ(count_hidden_rows(sheet), 3u);
}

TEST(NoFilter, IsTheBareText) { EXPECT_EQ(no_filter_error(), "no filter"); }

TEST(AbsoluteCellAddress, Corners) {
  // Arguments are 0-based, row before column: (4, 1) is $B$5. Column 25 is Z, so 26 starts the
  // two-letter names with AA.
  EXPECT_EQ(absolute_cell_address(0, 0), "$A$1");
  EXPECT_EQ(absolute_cell_address(4, 1), "$B$5");
  EXPECT_EQ(absolute_cell_address(1'048'575, 16'383), "$XFD$1048576");
  EXPECT_EQ(absolute_cell_address(9, 26), "$AA$10");
}

}  // namespace
}  // namespace tavix
