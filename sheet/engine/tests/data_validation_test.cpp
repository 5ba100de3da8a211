/*
 * Tests data validation rules: how they are stored on a sheet, how a proposed input is checked
 * against them, and what the in-cell list offers. Rules are made with one command and then
 * examined in the sheet's validation list or tried with another command that takes a cell and an
 * input. The list items and the operator comparison are tested through direct function calls.
 * Rows, columns and sheet indexes in those calls count from zero, while command parameters use A1
 * names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/engine/cmd/data_validation.h"
#include "sheet/engine/queries.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

class DataValidationTest : public EditFixture {
protected:
  // Asks whether the input would be accepted in the cell, without entering it there. The reply
  // holds "ok" and, for a refusal, also the message, title and style.
  JsonValue check(std::string_view cell, std::string_view input) {
    return run("data.validate", {{"cell", cell}, {"input", input}});
  }
  bool ok(std::string_view cell, std::string_view input) { return check(cell, input).at("ok").get<bool>(); }
};

TEST_F(DataValidationTest, NewRuleSplitsOlderAndClearRemoves) {
  run("data.validation", {{"range", "A1:A10"}, {"type", "whole"}, {"operator", "greater"}, {"formula1", "0"}});
  run("data.validation", {{"range", "A3:A4"}, {"type", "decimal"}, {"operator", "greaterThan"}, {"formula1", "=0"}});
  ASSERT_EQ(sheet().validations.size(), 2u);
  // The newer rule takes A3:A4 out of the older one, which is left with two pieces, A1:A2 and
  // A5:A10, so a cell keeps a single rule.
  EXPECT_EQ(sheet().validations[0].ranges,
            (std::vector<RangeRef>{RangeRef::from_corners(0, 0, 1, 0), RangeRef::from_corners(4, 0, 9, 0)}));
  // The operator may be spelled "greater" or "greaterThan", and the leading equals sign of a
  // formula is dropped when it is stored.
  EXPECT_EQ(sheet().validations[1].op, CompareOp::Greater);
  EXPECT_EQ(sheet().validations[1].f1, "0");
  // Clearing takes away the second rule's whole range, so the rule itself goes too. The undo below
  // brings it back.
  run("data.validation", {{"range", "A3:A4"}, {"clear", true}});
  ASSERT_EQ(sheet().validations.size(), 1u);
  run("edit.undo");
  EXPECT_EQ(sheet().validations.size(), 2u);
}

TEST_F(DataValidationTest, NoTypeAsksForTheDialog) {
  // Without a type there is no rule to make: the command returns null and queues a request for the
  // dialog.
  EXPECT_EQ(run("data.validation", {{"range", "A1"}}), JsonValue());
  ASSERT_FALSE(state.ui_requests.empty());
  EXPECT_EQ(state.ui_requests.back().name, "dataValidation");
  EXPECT_TRUE(sheet().validations.empty());
}

TEST_F(DataValidationTest, Checks) {
  type("E1", "Red");
  type("E2", "Green");
  // With no operator the rule means between. The bounds are given in reverse on purpose, and 5
  // must still pass between 10 and 1. A2 gets one bound and therefore refuses even 5.
  run("data.validation", {{"range", "A1"}, {"type", "whole"}, {"formula1", "10"}, {"formula2", "1"}});
  run("data.validation", {{"range", "A2"}, {"type", "whole"}, {"formula1", "1"}});
  run("data.validation", {{"range", "A3"}, {"type", "decimal"}, {"operator", "less"}, {"formula1", "3"}});
  run("data.validation", {{"range", "A4"}, {"type", "textLength"}, {"operator", "equal"}, {"formula1", "5"}});
  run("data.validation", {{"range", "A5"}, {"type", "list"}, {"formula1", "\"Yes, No\""}});
  run("data.validation", {{"range", "A6"}, {"type", "list"}, {"formula1", "$E$1:$E$3"}});
  run("data.validation", {{"range", "A7"}, {"type", "custom"}, {"formula1", "A7>B7"}});
  run("data.validation", {{"range", "A8"}, {"type", "whole"}, {"formula1", "1"}, {"formula2", "9"},
                          {"ignoreBlank", false}});
  type("B7", "4");
  struct Case {
    const char* cell;
    const char* input;
    bool ok;
  };
  // "étés" has four characters but six bytes in UTF-8, so the length rule counts characters. List
  // items are trimmed and compared without case, but the input is not trimmed: " yes" fails. The
  // custom rule on A7 sees the proposed input as the value of A7, so 5 passes against the 4 in B7
  // and 3 does not. An empty input passes on A1 but not on A8, where ignoreBlank is off. C9 has no
  // rule and accepts anything.
  for (const Case& c : std::vector<Case>{{"A1", "5", true},       {"A1", "11", false},   {"A1", "2.5", false},
                                         {"A1", "abc", false},    {"A1", "", true},      {"A2", "5", false},
                                         {"A3", "2.5", true},     {"A3", "3", false},    {"A4", "\u00e9t\u00e9s", false},
                                         {"A4", "\u00e9t\u00e9s!", true}, {"A5", "yes", true}, {"A5", "NO", true},
                                         {"A5", " yes", false},   {"A6", "green", true}, {"A6", "Blue", false},
                                         {"A7", "5", true},       {"A7", "3", false},    {"A8", "", false},
                                         {"C9", "anything", true}}) {
    SCOPED_TRACE(std::string(c.cell) + " " + c.input);
    EXPECT_EQ(ok(c.cell, c.input), c.ok);
  }
  // A rule without texts of its own answers with the default message, an empty title and the Stop
  // style.
  EXPECT_EQ(check("A2", "5"), (JsonValue{{"ok", false},
                                         {"message", kDefaultValidationMessage},
                                         {"title", ""},
                                         {"style", "Stop"}}));
}

TEST_F(DataValidationTest, MessagesAndCircles) {
  EXPECT_EQ(run("data.circleInvalid"), (JsonValue{{"invalid", JsonValue::array()}}));
  // The values are typed before the rule exists, so cells that break it are already on the sheet.
  type_cells({{"B1", "1"}, {"B2", "7"}, {"B3", "x"}});
  run("data.validation", {{"range", "B1:B5"},
                          {"type", "whole"},
                          {"operator", "lessOrEqual"},
                          {"formula1", "5"},
                          {"errorStyle", "warning"},
                          {"errorTitle", "Too big"},
                          {"errorMessage", "At most 5"}});
  EXPECT_EQ(check("B4", "6"),
            (JsonValue{{"ok", false}, {"message", "At most 5"}, {"title", "Too big"}, {"style", "Warning"}}));
  // B2 is too large and B3 is not a number. The blank cells B4 and B5 are not listed.
  EXPECT_EQ(run("data.circleInvalid"), (JsonValue{{"invalid", JsonValue::array({"B2", "B3"})}}));
  // Finding invalid cells changes nothing that can be undone, so the undo list must not grow.
  const std::size_t steps = window().undo.size();
  run("data.circleInvalid");
  EXPECT_EQ(window().undo.size(), steps);
}

// The window's "show" boxes: a rule whose alert is off accepts anything and
// keeps its texts; without the keys both are shown.
TEST_F(DataValidationTest, ShowFlagsFollowTheirKeysAndDefaultToShown) {
  run("data.validation", {{"range", "A1"}, {"type", "whole"}, {"formula1", "1"}, {"formula2", "9"}});
  run("data.validation", {{"range", "A2"},
                          {"type", "whole"},
                          {"formula1", "1"},
                          {"formula2", "9"},
                          {"inputMessage", "1 to 9"},
                          {"errorMessage", "No"},
                          {"showInput", false},
                          {"showError", false}});
  ASSERT_EQ(sheet().validations.size(), 2u);
  EXPECT_TRUE(sheet().validations[0].show_input);
  EXPECT_TRUE(sheet().validations[0].show_error);
  EXPECT_FALSE(sheet().validations[1].show_input);
  EXPECT_FALSE(sheet().validations[1].show_error);
  EXPECT_EQ(sheet().validations[1].input_message, "1 to 9");
  EXPECT_EQ(sheet().validations[1].error_message, "No");
  EXPECT_FALSE(ok("A1", "11"));
  // The rule allows 1 to 9, so 11 passes here just because its alert is off.
  EXPECT_TRUE(ok("A2", "11"));
}

TEST_F(DataValidationTest, InCellListOffersTheItemsOnlyWhenTheRuleShowsIt) {
  type("E1", "Red");
  type("E2", "Green");
  run("data.validation", {{"range", "A1:A3"}, {"type", "list"}, {"formula1", "\"Yes, No\""}});
  run("data.validation", {{"range", "B1"}, {"type", "list"}, {"formula1", "$E$1:$E$3"}});
  run("data.validation", {{"range", "C1"}, {"type", "list"}, {"formula1", "Yes,No"}, {"dropdown", false}});
  run("data.validation", {{"range", "D1"}, {"type", "whole"}, {"formula1", "1"}});
  const Workbook& wb = *window().workbook;
  // Row 2, column 0 is A3, the last cell of the rule's range. The blank after the comma in the
  // rule is not part of the item.
  EXPECT_EQ(validation_dropdown_items(wb, 0, 2, 0), (std::vector<std::string>{"Yes", "No"}));
  // E3 is inside the source range but empty, and gives no item.
  EXPECT_EQ(validation_dropdown_items(wb, 0, 0, 1), (std::vector<std::string>{"Red", "Green"}));
  EXPECT_TRUE(validation_dropdown_items(wb, 0, 0, 2).empty()) << "the rule hides its arrow";
  EXPECT_TRUE(validation_dropdown_items(wb, 0, 0, 3).empty()) << "not a list";
  EXPECT_TRUE(validation_dropdown_items(wb, 0, 3, 0).empty()) << "no rule";
  EXPECT_TRUE(validation_dropdown_items(wb, 7, 0, 0).empty()) << "no such sheet";
  ASSERT_NE(validation_at(sheet(), 1, 0), nullptr);
  EXPECT_EQ(validation_at(sheet(), 1, 0)->kind, ValidationKind::List);
}

TEST(CompareWithOperator, RangeOperatorsNeedBothBounds) {
  // The arguments after the operator tell whether each bound is present, then come the value and
  // the two bounds. The bounds may be reversed: 5 lies between 10 and 1.
  EXPECT_TRUE(compare_with_operator(CompareOp::Between, true, true, 5, 10, 1));
  EXPECT_FALSE(compare_with_operator(CompareOp::Between, true, false, 5, 5, 0));
  EXPECT_TRUE(compare_with_operator(CompareOp::NotBetween, true, true, 0, 10, 1));
  // The numbers are equal, but a missing first bound makes the comparison fail.
  EXPECT_FALSE(compare_with_operator(CompareOp::Equal, false, false, 0, 0, 0));
}

}  // namespace
}  // namespace tavix
