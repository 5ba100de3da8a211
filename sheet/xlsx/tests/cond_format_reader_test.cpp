/*
 * Feeds worksheet XML fragments to a fixture and checks the conditional formats that land on its
 * sheet, along with the notices left in its context. One table pins how rule attributes and child
 * elements map to typed rules, including the defaults. The other tests cover input that yields no
 * rule, ranges shared by several rules, the cap on copied ranges, and extension blocks that adjust
 * a data bar read earlier. Formats, notices and extension ids gather in the fixture, so a table
 * test builds a fresh one for each case.
 */
#include "sheet/xlsx/detail/cond_format_reader.h"
#include "sheet/xlsx/detail/file_formula.h"
#include "sheet/xlsx/tests/worksheet_element_fixture.h"

namespace tavix {
namespace {

using test::range;
using test::WorksheetFixture;

Style bold_style() {
  Style s;
  s.font.bold = true;
  return s;
}

// Each case is one rule inside a block covering A1:A9, compared as a whole value, so a changed
// default in any field shows up here.
TEST(CondFormatReader, RuleKinds) {
  const Style bold = bold_style();
  const Style plain;
  struct Case {
    const char* rule;
    CfRule want;
  };
  // The less obvious rows pin fallbacks. A missing operator reads as Between, and a missing first
  // formula as an empty string while the second stays unset. A formula loses its outer spaces and
  // leading equals sign, so " =5 " becomes "5". A stdDev of 5 is held to 3. Colour scale points
  // pair with colours by position, so three points with two colours give two stops. A data bar
  // takes its first two points, ignoring the one at 99, and a lone point gets max as its partner.
  const Case cases[] = {
      {R"(<cfRule type="cellIs" dxfId="0" operator="between"><formula>1</formula><formula>10</formula></cfRule>)",
       cf::CellIs{CompareOp::Between, "1", "10", bold}},
      {R"(<cfRule type="cellIs" operator="greaterThan"><formula> =5 </formula></cfRule>)",
       cf::CellIs{CompareOp::Greater, "5", std::nullopt, plain}},
      {R"(<cfRule type="cellIs" dxfId="1"/>)", cf::CellIs{CompareOp::Between, "", std::nullopt, plain}},
      {R"(<cfRule type="expression" dxfId="0"><formula>MOD(ROW(),2)=0</formula></cfRule>)",
       cf::Expression{normalise_file_formula("MOD(ROW(),2)=0"), bold}},
      {R"(<cfRule type="containsText" text="ab" dxfId="0"/>)", cf::ContainsText{"ab", bold}},
      {R"(<cfRule type="notContainsText"/>)", cf::NotContainsText{"", plain}},
      {R"(<cfRule type="beginsWith" text="x"/>)", cf::BeginsWith{"x", plain}},
      {R"(<cfRule type="endsWith" text="y"/>)", cf::EndsWith{"y", plain}},
      {R"(<cfRule type="containsBlanks"/>)", cf::Blanks{plain}},
      {R"(<cfRule type="notContainsBlanks"/>)", cf::NoBlanks{plain}},
      {R"(<cfRule type="containsErrors"/>)", cf::Errors{plain}},
      {R"(<cfRule type="notContainsErrors"/>)", cf::NoErrors{plain}},
      {R"(<cfRule type="duplicateValues" dxfId="0"/>)", cf::Duplicate{bold}},
      {R"(<cfRule type="uniqueValues"/>)", cf::Unique{plain}},
      {R"(<cfRule type="top10"/>)", cf::Top10{false, false, 10, plain}},
      {R"(<cfRule type="top10" bottom="1" percent="1" rank="5"/>)", cf::Top10{true, true, 5, plain}},
      {R"(<cfRule type="aboveAverage" aboveAverage="0" equalAverage="1" stdDev="5"/>)",
       cf::AboveAverage{true, true, 3, plain}},
      {R"(<cfRule type="aboveAverage"/>)", cf::AboveAverage{false, false, 0, plain}},
      {R"(<cfRule type="timePeriod" timePeriod="lastWeek"/>)", cf::TimePeriod{"lastWeek", plain}},
      {R"(<cfRule type="timePeriod"/>)", cf::TimePeriod{"today", plain}},
      {R"(<cfRule type="colorScale"><colorScale><cfvo type="min"/><cfvo type="percentile" val="50"/><cfvo type="max"/>
          <color rgb="FFF8696B"/><color theme="4"/></colorScale></cfRule>)",
       cf::ColorScale{{{CfValueKind::min(), Color::from_rgb(0xF8696B)},
                       {CfValueKind::percentile(50), Color::from_theme(4)}}}},
      {R"(<cfRule type="dataBar"><dataBar><cfvo type="min"/></dataBar></cfRule>)",
       cf::DataBar{CfValueKind::min(), CfValueKind::max(), Color::automatic(), true, true}},
      {R"(<cfRule type="dataBar"><dataBar showValue="0"><cfvo type="num" val="1"/><cfvo type="num" val="9"/>
          <cfvo type="num" val="99"/><color rgb="FF638EC6"/></dataBar></cfRule>)",
       cf::DataBar{CfValueKind::of_number(1), CfValueKind::of_number(9), Color::from_rgb(0x638EC6), true, false}},
      {R"(<cfRule type="iconSet"><iconSet><cfvo type="percent" val="0"/><cfvo type="percent" val="33"/></iconSet></cfRule>)",
       cf::IconSet{"3TrafficLights1", {CfValueKind::percent(0), CfValueKind::percent(33)}, false, true}},
      {R"(<cfRule type="iconSet"><iconSet iconSet="4Arrows" reverse="1" showValue="0"/></cfRule>)",
       cf::IconSet{"4Arrows", {}, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    WorksheetFixture f;
    // With a single entry in the list, dxfId 0 picks bold, while dxfId 1 is out of range and gives
    // the plain style, as a missing dxfId does.
    f.context.differential_formats = {bold};
    f.read(std::string(R"(<conditionalFormatting sqref="A1:A9">)") + c.rule + "</conditionalFormatting>");
    // Stops the test before the index below could run past an empty list; cases later in the table
    // then don't run.
    ASSERT_EQ(f.sheet.cond_formats.size(), 1u);
    EXPECT_EQ(f.sheet.cond_formats[0].rule, c.want);
    EXPECT_EQ(f.sheet.cond_formats[0].ranges, std::vector<RangeRef>{range("A1:A9")});
    // The fallbacks are silent: neither an out-of-range dxfId nor a clamped stdDev leaves a
    // notice.
    EXPECT_TRUE(f.context.notices.empty());
  }
}

// Two kinds of loss are told apart here: unknown rule types are reported, while blocks without a
// usable range and rules lacking their dataBar, colorScale or iconSet child vanish quietly.
TEST(CondFormatReader, DroppedRulesAndElements) {
  WorksheetFixture f;
  f.read(R"(<conditionalFormatting><cfRule type="containsBlanks"/></conditionalFormatting>
            <conditionalFormatting sqref="nothing usable"><cfRule type="containsBlanks"/></conditionalFormatting>
            <conditionalFormatting sqref="B1">
              <cfRule type="notABlank"/><cfRule type="notABlank"/><cfRule/>
              <cfRule type="dataBar"/><cfRule type="colorScale"/><cfRule type="iconSet"/>
            </conditionalFormatting>)");
  EXPECT_TRUE(f.sheet.cond_formats.empty());
  // The type that occurs twice is reported once, and a rule with no type attribute counts as an
  // unknown type with an empty name.
  EXPECT_EQ(f.context.notices, (Notices{"conditional format type \"notABlank\" is not supported",
                                        "conditional format type \"\" is not supported"}));
}

// One block with two ranges yields three separate formats in document order, each with its own
// copy of both ranges. Equal priorities are kept as they are, not renumbered or merged.
TEST(CondFormatReader, SharedRangesPriorityAndStop) {
  WorksheetFixture f;
  f.read(R"(<conditionalFormatting sqref="A1:B2 D4">
              <cfRule type="containsBlanks" priority="3" stopIfTrue="1"/><cfRule type="containsErrors" priority="3"/>
              <cfRule type="uniqueValues" priority="x"/></conditionalFormatting>)");
  ASSERT_EQ(f.sheet.cond_formats.size(), 3u);
  const std::vector<RangeRef> ranges{range("A1:B2"), range("D4")};
  for (const CondFormat& cf : f.sheet.cond_formats) EXPECT_EQ(cf.ranges, ranges);
  EXPECT_EQ(f.sheet.cond_formats[0].priority, 3u);
  EXPECT_TRUE(f.sheet.cond_formats[0].stop_if_true);
  EXPECT_EQ(f.sheet.cond_formats[1].priority, 3u);
  EXPECT_FALSE(f.sheet.cond_formats[1].stop_if_true);
  // A priority that is not a number reads as 0, and the rule itself is still kept.
  EXPECT_EQ(f.sheet.cond_formats[2].priority, 0u);
}

TEST(CondFormatReader, RangeCopiesAreCapped) {
  // 2,000 ranges shared by 1,000 rules would copy two million range entries.
  std::string xml = R"(<conditionalFormatting sqref=")";
  // The list ends in a space, which must not count as another range: with 2,001 ranges per rule,
  // only 499 rules would fit under the cap instead of 500.
  for (int i = 1; i <= 2000; ++i) xml += "A" + std::to_string(i) + " ";
  xml += R"(">)";
  for (int i = 0; i < 1000; ++i) xml += R"(<cfRule type="containsBlanks"/>)";
  xml += "</conditionalFormatting>";
  WorksheetFixture f;
  f.read(xml);
  // The cap counts ranges times rules: 500 rules of 2,000 ranges reach 1,000,000, and the
  // remaining 500 rules are dropped whole, with one notice between them.
  EXPECT_EQ(f.sheet.cond_formats.size(), kMaxCondFormatRanges / 2000);
  EXPECT_EQ(f.context.notices, (Notices{"sheet \"S\": conditional formats past 1000000 ranges were dropped"}));
}

// Two rules that carry extension ids: a data bar ending in 1 and a colour scale ending in 2. The
// spaces around the second id are deliberate, since the stored id is expected without them.
constexpr std::string_view kBarWithExtension = R"(
  <conditionalFormatting sqref="A1:A5">
    <cfRule type="dataBar" priority="1"><dataBar><cfvo type="min"/><cfvo type="max"/><color rgb="FF638EC6"/></dataBar>
      <extLst><ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}"><x14:id>{00000000-0000-0000-0000-000000000001}</x14:id></ext></extLst>
    </cfRule>
    <cfRule type="colorScale" priority="2"><colorScale><cfvo type="min"/><color rgb="FF000000"/></colorScale>
      <extLst><ext><x14:id> {00000000-0000-0000-0000-000000000002} </x14:id></ext></extLst>
    </cfRule>
  </conditionalFormatting>)";

// The extension block comes after the ordinary rules and finds its target by id. The bar starts
// with gradient true, so a case expecting false proves that the extension reached it.
TEST(CondFormatReader, ExtensionGradient) {
  struct Case {
    const char* ext_rule;
    bool gradient;
    bool notice;
  };
  // A notice does not mean the extension was ignored: the negative fill and minLength cases raise
  // one and still switch the gradient off. An unknown id, the colour scale's id, or an iconSet
  // rule aimed at the bar's id leaves the gradient on and raises one too.
  const Case cases[] = {
      {R"(<x14:cfRule type="dataBar" id="{00000000-0000-0000-0000-000000000001}"><x14:dataBar gradient="0">
          <x14:cfvo type="autoMin"/><x14:cfvo type="autoMax"/></x14:dataBar></x14:cfRule>)",
       false, false},
      {R"(<x14:cfRule type="dataBar" id="{00000000-0000-0000-0000-000000000001}"><x14:dataBar/></x14:cfRule>)", true,
       false},
      {R"(<x14:cfRule type="dataBar" id="{00000000-0000-0000-0000-000000000001}"><x14:dataBar gradient="0">
          <x14:cfvo type="autoMin"/><x14:negativeFillColor rgb="FFFF0000"/></x14:dataBar></x14:cfRule>)",
       false, true},
      {R"(<x14:cfRule type="dataBar" id="{00000000-0000-0000-0000-000000000001}"><x14:dataBar gradient="0"
          minLength="0"/></x14:cfRule>)",
       false, true},
      {R"(<x14:cfRule type="dataBar" id="{unknown}"><x14:dataBar gradient="0"/></x14:cfRule>)", true, true},
      {R"(<x14:cfRule type="dataBar" id="{00000000-0000-0000-0000-000000000002}"><x14:dataBar gradient="0"/></x14:cfRule>)",
       true, true},
      {R"(<x14:cfRule type="iconSet" id="{00000000-0000-0000-0000-000000000001}"><x14:iconSet/></x14:cfRule>)", true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext_rule);
    WorksheetFixture f;
    f.read(std::string(kBarWithExtension) +
           R"(<extLst><ext uri="{78C0D931-6437-407d-A8EE-F0AAD7539E65}"><x14:conditionalFormattings>
              <x14:conditionalFormatting><xm:sqref>A1:A5</xm:sqref>)" +
           c.ext_rule + "</x14:conditionalFormatting></x14:conditionalFormattings></ext></extLst>");
    ASSERT_EQ(f.sheet.cond_formats.size(), 2u);
    // std::get throws if the first format is no longer a data bar, so this also shows that the
    // iconSet case did not replace the rule.
    EXPECT_EQ(std::get<cf::DataBar>(f.sheet.cond_formats[0].rule).gradient, c.gradient);
    EXPECT_EQ(f.context.notices.size(), c.notice ? 1u : 0u);
    // Both ids stay recorded whether or not an extension rule matched them.
    EXPECT_EQ(f.context.cf_extension_ids.size(), 2u);
    EXPECT_EQ(f.context.cf_extension_ids[1].first, "{00000000-0000-0000-0000-000000000002}");
  }
}

}  // namespace
}  // namespace tavix
