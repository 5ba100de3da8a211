/*
 * Pins down the helpers around conditional-format rules: the icon count and default thresholds
 * derived from an icon set's name, equality of threshold values, and the kind and style read from
 * a rule. The cases share no state, so they can run in any order.
 */
#include "sheet/model/cond_format.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

TEST(IconSet, Size) {
  struct Case {
    std::string_view name;
    uint32_t n;
  };
  // The leading digit gives the count, held to 3 through 5: "2Arrows" yields 3 and "9x" yields 5.
  // A name with no leading ASCII digit, empty or not, falls back to 3.
  const Case cases[] = {{"3TrafficLights1", 3}, {"0x", 3}, {"1", 3}, {"2Arrows", 3}, {"", 3},
                        {"Arrows", 3},          {"4Rating", 4}, {"5Quarters", 5}, {"6", 5}, {"9x", 5},
                        {"\xC3\xA9", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(icon_set_size(c.name), c.n);
  }
}

TEST(IconSet, DefaultThresholds) {
  auto percents = [](std::string_view name) {
    std::vector<double> out;
    for (const auto& t : default_icon_thresholds(name)) {
      EXPECT_EQ(t.type, CfValueType::Percent);
      out.push_back(t.number);
    }
    return out;
  };
  // Steps are 100 * i / n rounded to whole percents, so 200 / 3 = 66.67 becomes 67, not 66.
  EXPECT_EQ(percents("3Arrows"), (std::vector<double>{0, 33, 67}));
  EXPECT_EQ(percents("4Rating"), (std::vector<double>{0, 25, 50, 75}));
  EXPECT_EQ(percents("5Quarters"), (std::vector<double>{0, 20, 40, 60, 80}));
}

TEST(CfValueKind, EqualityByVariantPayload) {
  EXPECT_EQ(CfValueKind::min(), CfValueKind::min());
  EXPECT_NE(CfValueKind::min(), CfValueKind::max());
  EXPECT_NE(CfValueKind::percent(10), CfValueKind::percentile(10));
  EXPECT_NE(CfValueKind::percent(10), CfValueKind::percent(11));
  EXPECT_EQ(CfValueKind::of_formula("A1"), CfValueKind::of_formula("A1"));
  // Max takes no number, so a leftover one must not make two equal values differ.
  CfValueKind odd = CfValueKind::max();
  odd.number = 5;  // unused payload
  EXPECT_EQ(odd, CfValueKind::max());
}

TEST(CfRule, KindsAndStyles) {
  Style bold;
  bold.font.bold = true;
  const CfRule rules[] = {cf::CellIs{CompareOp::Greater, "5", std::nullopt, bold}, cf::EndsWith{"x", bold},
                          cf::ColorScale{}, cf::DataBar{}, cf::IconSet{}, cf::Unique{bold}};
  // Must stay in the same order as rules, since the loop pairs them by index.
  const std::string_view names[] = {"CellIs", "EndsWith", "ColorScale", "DataBar", "IconSet", "Unique"};
  for (std::size_t i = 0; i < std::size(rules); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(enum_name(rule_kind(rules[i])), names[i]);
    const Style* s = rule_style(rules[i]);
    // These three kinds carry no Style, so rule_style returns null for them.
    const bool draws = names[i] == "ColorScale" || names[i] == "DataBar" || names[i] == "IconSet";
    EXPECT_EQ(s == nullptr, draws);
    if (s) {
      EXPECT_TRUE(s->font.bold);
    }
  }
  // Text rules of different kinds are different rules.
  EXPECT_NE(CfRule(cf::BeginsWith{"a", bold}), CfRule(cf::EndsWith{"a", bold}));
  EXPECT_NE(CfRule(cf::Blanks{}), CfRule(cf::NoBlanks{}));
}

}  // namespace
}  // namespace tavix
