// Conditional-format commands: building rules, storing them first, clearing
// and managing.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string_view>

#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/detail/command_words.h"
#include "sheet/engine/tests/expect_each.h"
#include "sheet/engine/tests/format_fixture.h"

namespace tavix::format_test {
namespace {

// Drives the conditional-format handlers directly with JSON parameters, not through
// execute_command, and then reads the rules stored on the first sheet. A new rule goes to the
// front of that list, so the tests find the latest one at index 0 after an add. The first two
// tests cover the helpers that turn a value into formula text and a word into a comparison. The
// rest cover defaults, refusals, and the commands that reorder, list and clear rules.
class CondFormatTest : public FormatTest {
protected:
  CommandResult add(JsonValue params) { return conditional_format_command(state, params); }
  const std::vector<CondFormat>& rules() { return sheet().cond_formats; }
};

TEST(ValueToCfFormula, Cases) {
  // Numbers stay bare and leading equals signs are dropped, two of them in "==A1*2". Other text
  // becomes a quoted formula string with inner quotes doubled, so a"b turns into "a""b". TRUE is
  // quoted as text too, and empty text becomes a pair of quotes.
  expect_each(value_to_cf_formula, {
      {"10", "10"}, {"==A1*2", "A1*2"}, {"abc", "\"abc\""}, {"a\"b", "\"a\"\"b\""}, {"", "\"\""}, {"TRUE", "\"TRUE\""},
  });
}

// Every comparison by its command word, and the four "...Than" spellings;
// a word in another letter case, or a "Than" no comparison has, names none.
TEST(CompareOpNamed, CommandWordsAndAliases) {
  // Loops over the enum itself, so a comparison added later is checked for a word that leads back
  // to it.
  for (std::size_t i = 0; i < enum_count<CompareOp>(); ++i) {
    const auto op = static_cast<CompareOp>(i);
    EXPECT_EQ(compare_op_named(command_word(op)), op) << command_word(op);
  }
  EXPECT_EQ(compare_op_named("greaterThan"), CompareOp::Greater);
  EXPECT_EQ(compare_op_named("lessThan"), CompareOp::Less);
  EXPECT_EQ(compare_op_named("greaterThanOrEqual"), CompareOp::GreaterOrEqual);
  EXPECT_EQ(compare_op_named("lessThanOrEqual"), CompareOp::LessOrEqual);
  for (std::string_view other : {"Between", "greaterthan", "equalThan", ""}) {
    EXPECT_EQ(compare_op_named(other), std::nullopt) << other;
  }
}

TEST_F(CondFormatTest, DefaultRuleAndDialog) {
  open();
  select("B2:C3", "B2");
  // Without a `rule` key the command stores nothing: it queues a request for the dialog and
  // returns a null value.
  ASSERT_EQ(*add(JsonValue::object()), JsonValue());
  ASSERT_EQ(state.ui_requests.size(), 1u);
  EXPECT_EQ(state.ui_requests[0].name, "newFormattingRule");
  EXPECT_TRUE(rules().empty());

  // An empty rule object, unlike a missing one, creates a rule from defaults: greater than the
  // empty string, with the light red fill and dark red font.
  EXPECT_EQ(*add({{"rule", JsonValue::object()}}), (JsonValue{{"rule", 1}}));
  ASSERT_EQ(rules().size(), 1u);
  const auto* cell_is = std::get_if<cf::CellIs>(&rules()[0].rule);
  ASSERT_NE(cell_is, nullptr);
  EXPECT_EQ(cell_is->op, CompareOp::Greater);
  EXPECT_EQ(cell_is->a, "\"\"");
  EXPECT_FALSE(cell_is->b);
  EXPECT_EQ(cell_is->style.fill.fg, Color::from_rgb(0xFFC7CE));
  EXPECT_EQ(cell_is->style.font.color, Color::from_rgb(0x9C0006));
  // No `range` was passed, so the rule covers the selection.
  EXPECT_EQ(rules()[0].ranges, std::vector<RangeRef>{r("B2:C3")});
  EXPECT_EQ(*add({{"rule", nullptr}}), (JsonValue{{"rule", 2}}));  // null counts as {}
}

TEST_F(CondFormatTest, RuleKindsAndDefaults) {
  open();
  ASSERT_TRUE(add({{"rule", {{"value", 10}, {"value2", true}, {"operator", "between"}}}}));
  // These references point into the current rule list, so they are read before the next add puts
  // another rule at the front.
  const auto& c = std::get<cf::CellIs>(rules()[0].rule);
  EXPECT_EQ(c.a, "10");
  // A JSON true takes the same path as text and ends up as the quoted string "TRUE", not as a
  // logical value.
  EXPECT_EQ(c.b, std::optional<std::string>("\"TRUE\""));
  // A rank written as 5.0 is not an integer in JSON terms, so the default of 10 applies.
  ASSERT_TRUE(add({{"rule", {{"type", "top10"}, {"rank", 5.0}}}}));
  EXPECT_EQ(std::get<cf::Top10>(rules()[0].rule).rank, 10u);
  // The rank is cut to 32 bits: 4294967301 is 2^32 + 5, which leaves 5.
  ASSERT_TRUE(add({{"rule", {{"type", "top10"}, {"rank", 4294967301ull}}}}));
  EXPECT_EQ(std::get<cf::Top10>(rules()[0].rule).rank, 5u);
  // Two colours make a two-stop scale from minimum to maximum; the leading # is optional.
  ASSERT_TRUE(add({{"rule", {{"type", "colorScale"}, {"colors", {"#FF0000", "00FF00"}}}}}));
  EXPECT_EQ(std::get<cf::ColorScale>(rules()[0].rule).stops,
            (std::vector<std::pair<CfValueKind, Color>>{{CfValueKind::min(), Color::from_rgb(0xFF0000)},
                                                        {CfValueKind::max(), Color::from_rgb(0x00FF00)}}));
  // With no colours the default scale has a middle stop at the 50th percentile.
  ASSERT_TRUE(add({{"rule", {{"type", "colorScale"}}}}));
  EXPECT_EQ(std::get<cf::ColorScale>(rules()[0].rule).stops[1],
            (std::pair<CfValueKind, Color>{CfValueKind::percentile(50), Color::from_rgb(0xFFEB84)}));
  // One colour still yields a third stop, whose colour is automatic because none was passed for
  // it.
  ASSERT_TRUE(add({{"rule", {{"type", "colorScale"}, {"colors", {"#FF0000"}}}}}));
  EXPECT_TRUE(std::get<cf::ColorScale>(rules()[0].rule).stops[2].second.is_auto());
  // The lower bound is a well-formed object and is used; the upper one is a plain string, so it
  // falls back to the maximum.
  ASSERT_TRUE(add({{"rule", {{"type", "dataBar"}, {"min", {{"type", "percentile"}, {"value", 10}}}, {"max", "x"}}}}));
  const auto& bar = std::get<cf::DataBar>(rules()[0].rule);
  EXPECT_EQ(bar.min, CfValueKind::percentile(10));
  EXPECT_EQ(bar.max, CfValueKind::max());
  EXPECT_EQ(bar.color, Color::from_rgb(0x638EC6));
  EXPECT_TRUE(bar.gradient);
  ASSERT_TRUE(add({{"rule", {{"type", "expression"}, {"formula", "=A1>2"}, {"preset", "yellowFill"}}}}));
  const auto& expr = std::get<cf::Expression>(rules()[0].rule);
  EXPECT_EQ(expr.formula, "A1>2");
  EXPECT_EQ(expr.style.font.color, Color::from_rgb(0x9C5700));
  // An explicit style replaces the preset and is not merged with it: bold is set, while the font
  // colour stays automatic despite redText.
  ASSERT_TRUE(add({{"rule", {{"type", "blanks"}, {"style", {{"font", {{"bold", true}}}}}, {"preset", "redText"}}}}));
  const auto& blanks = std::get<cf::Blanks>(rules()[0].rule);
  EXPECT_TRUE(blanks.style.font.bold);
  EXPECT_TRUE(blanks.style.font.color.is_auto());
}

TEST_F(CondFormatTest, ErrorsChangeNothing) {
  open();
  const WorkbookRef before = window().workbook;
  struct Case {
    JsonValue rule;
    std::string_view error;
  };
  // Rule types are matched by exact letter case, and an empty operator is an error although a
  // missing one means greater than. The empty error text in the last case means that just the
  // refusal is checked, not its wording.
  const Case cases[] = {
      {{{"type", "CellIs"}}, "invalid parameters for `home.conditionalFormat`: unknown rule type `CellIs`"},
      {{{"operator", ""}}, "invalid parameters for `home.conditionalFormat`: unknown operator ``"},
      {{{"type", "dataBar"}, {"style", {{"font", {{"size", "x"}}}}}}, ""},
  };
  for (const Case& k : cases) {
    auto got = add({{"rule", k.rule}});
    ASSERT_FALSE(got) << k.rule.dump();
    if (!k.error.empty()) {
      EXPECT_EQ(got.error(), k.error);
    }
  }
  EXPECT_EQ(window().workbook, before);
}

TEST_F(CondFormatTest, NewRulesComeFirstAndClearingAndManaging) {
  open();
  for (int i = 1; i <= 3; ++i) {
    // The returned number grows with the count of rules and is not the new rule's position, which
    // is first.
    EXPECT_EQ(*add({{"range", "A1:C3"}, {"rule", {{"value", i}}}}), (JsonValue{{"rule", i}}));
  }
  ASSERT_EQ(rules().size(), 3u);
  EXPECT_EQ(std::get<cf::CellIs>(rules()[0].rule).a, "3");
  // Priorities follow the list order from 1, so they are renumbered as rules are put in front.
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(rules()[i].priority, i + 1);

  // The delete runs before the move. From 3, 2, 1 the delete leaves 2, 1 and the move gives 1, 2;
  // the other order would leave 3 in front.
  ASSERT_TRUE(manage_rules_command(state, {{"delete", 0}, {"moveDown", 0}}));
  ASSERT_EQ(rules().size(), 2u);
  EXPECT_EQ(std::get<cf::CellIs>(rules()[0].rule).a, "1");
  EXPECT_EQ(rules()[1].priority, 2u);
  // With no action in the parameters the command returns the list of rules.
  auto listed = manage_rules_command(state, JsonValue::object());
  ASSERT_TRUE(listed);
  EXPECT_EQ((*listed)["rules"][0]["ranges"], JsonValue({"A1:C3"}));
  EXPECT_EQ((*listed)["rules"][0]["rule"]["CellIs"]["a"], "1");
  EXPECT_EQ((*listed)["rules"][0]["rule"]["CellIs"]["op"], "Greater");

  ASSERT_TRUE(add({{"range", "A1:C3,E5"}, {"rule", JsonValue::object()}}));
  // A range that touches B2 is dropped whole, not cut around it. The new rule keeps E5, while the
  // two older rules lose their one range and go away.
  ASSERT_TRUE(clear_rules_command(state, {{"range", "B2"}}));
  ASSERT_EQ(rules().size(), 1u);
  EXPECT_EQ(rules()[0].ranges, std::vector<RangeRef>{r("E5")});
  // The `sheet` flag clears the whole sheet, so a range that touches no rule makes no difference.
  ASSERT_TRUE(clear_rules_command(state, {{"sheet", true}, {"range", "Z99"}}));
  EXPECT_TRUE(rules().empty());
}

}  // namespace
}  // namespace tavix::format_test
