// Conditional formats written as worksheet XML: exact texts for each rule
// kind, priorities, generated formulas, value objects, the solid data-bar
// extension, and a read back through the worksheet reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/xlsx/tests/worksheet_element_fixture.h"
#include "sheet/xlsx/writers/cond_format_writer.h"
#include "sheet/xlsx/writers/xml_names.h"

namespace tavix {
namespace {

using test::range;

// Differs from the default style in one property, which is enough to need its own entry in the
// list of differential styles.
Style bold_style() {
  Style s;
  s.font.bold = true;
  return s;
}

// Wraps a rule with a single-cell range and priority 1 unless told otherwise; stop_if_true keeps
// its default, and tests that need it set it afterwards.
CondFormat format_of(CfRule rule, std::vector<RangeRef> ranges = {range("A1")}, uint32_t priority = 1) {
  CondFormat f;
  f.ranges = std::move(ranges);
  f.rule = std::move(rule);
  f.priority = priority;
  return f;
}

// The result runs parallel to the input: element i is the one-based rank of format i when sorted
// by stored priority, with ties in list order. For {10, 5, 5} the two fives take 1 and 2 and the
// ten takes 3.
TEST(CondFormatWriter, PrioritiesFollowStoredOrderStably) {
  struct Case {
    std::vector<uint32_t> stored;
    std::vector<uint32_t> written;
  };
  // Gaps and extremes vanish in the renumbering: 0 is accepted and becomes 1, and the largest
  // 32-bit value simply sorts last.
  const Case cases[] = {
      {{10, 5, 5}, {3, 1, 2}},
      {{}, {}},
      {{0xFFFFFFFF, 0, 7}, {3, 1, 2}},
      {{4, 4, 4, 4}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    std::vector<CondFormat> formats;
    for (uint32_t p : c.stored) formats.push_back(format_of(cf::Blanks{}, {range("A1")}, p));
    EXPECT_EQ(cond_format_priorities(formats), c.written);
  }
}

TEST(CondFormatWriter, EntriesWithoutRangesTakeANumberButAreNotWritten) {
  std::vector<CondFormat> formats{format_of(cf::Blanks{}, {range("A1")}, 10),
                                  format_of(cf::Errors{}, {range("B1:B3"), range("D:D")}, 5),
                                  format_of(cf::NoErrors{}, {range("C1")}, 5), format_of(cf::Unique{}, {}, 1)};
  const std::vector<uint32_t> priorities = cond_format_priorities(formats);
  // The rule without ranges has the lowest stored priority and so uses up number 1; the others
  // start at 2 although it is left out of the XML below.
  EXPECT_EQ(priorities, (std::vector<uint32_t>{4, 2, 3, 1}));
  std::vector<Style> dxfs;
  // Elements come in list order, not priority order, one per format. The generated formula refers
  // to the top left cell of the first range, so "B1:B3 D:D" gives B1.
  EXPECT_EQ(write_conditional_formattings(formats, priorities, dxfs),
            "<conditionalFormatting sqref=\"A1\"><cfRule type=\"containsBlanks\" dxfId=\"0\" priority=\"4\">"
            "<formula>LEN(TRIM(A1))=0</formula></cfRule></conditionalFormatting>"
            "<conditionalFormatting sqref=\"B1:B3 D:D\"><cfRule type=\"containsErrors\" dxfId=\"0\" priority=\"2\">"
            "<formula>ISERROR(B1)</formula></cfRule></conditionalFormatting>"
            "<conditionalFormatting sqref=\"C1\"><cfRule type=\"notContainsErrors\" dxfId=\"0\" priority=\"3\">"
            "<formula>NOT(ISERROR(C1))</formula></cfRule></conditionalFormatting>");
  EXPECT_EQ(dxfs.size(), 1u);  // every rule's default style shares one entry
}

// Each rule is written alone with priority 2 and a style list that already holds the default
// style. A dxfId of 0 therefore means the default style and 1 means bold.
TEST(CondFormatWriter, RuleTexts) {
  const Style bold = bold_style();
  // A leading "=" is dropped from formulas, so "=5" is written as 5. For CellIs an absent second
  // formula leaves no element, while an empty one keeps an empty element, so the two stay
  // distinguishable.
  struct Case {
    CondFormat format;
    // Quotes are treated by place. The search text a"b becomes a&quot;b in the text attribute, but
    // inside the formula element it is a string literal with the quote doubled, where a bare quote
    // needs no escaping.
    std::string xml;
  };
  // The second argument sets the cell that generated formulas refer to, as in B3 for the range
  // B3:B9.
  auto one = [](CfRule r, std::string_view a1 = "A1") { return format_of(std::move(r), {range(a1)}); };
  CondFormat stopping = one(cf::Expression{"MOD(ROW(),2)=0", bold});
  stopping.stop_if_true = true;
  // Colour scales, data bars and icon sets carry no dxfId. A tint of -250 is in thousandths and
  // gives -0.25. An automatic colour stays automatic in a scale but becomes 638EC6 in a bar. Icon
  // thresholds may leave out the first: two for 3Arrows get a leading 0 percent, and four for
  // 4Rating are written as given. An empty list, or a count that does not fit, such as three for
  // 5Quarters, is replaced by the set's defaults. Flags at their default values are omitted.
  const Case cases[] = {
      {one(cf::CellIs{CompareOp::Between, "1", "10", bold}),
       R"(<cfRule type="cellIs" dxfId="1" priority="2" operator="between"><formula>1</formula><formula>10</formula></cfRule>)"},
      {one(cf::CellIs{CompareOp::Greater, "=5", std::nullopt, {}}),
       R"(<cfRule type="cellIs" dxfId="0" priority="2" operator="greaterThan"><formula>5</formula></cfRule>)"},
      {one(cf::CellIs{CompareOp::LessOrEqual, "1", "", {}}),
       R"(<cfRule type="cellIs" dxfId="0" priority="2" operator="lessThanOrEqual"><formula>1</formula><formula></formula></cfRule>)"},
      {stopping,
       R"(<cfRule type="expression" dxfId="1" priority="2" stopIfTrue="1"><formula>MOD(ROW(),2)=0</formula></cfRule>)"},
      {one(cf::Expression{"A1<>\"a&b\"", {}}),
       R"(<cfRule type="expression" dxfId="0" priority="2"><formula>A1&lt;&gt;"a&amp;b"</formula></cfRule>)"},
      // An expression read without its formula keeps the element on saving.
      {one(cf::Expression{"", {}}), R"(<cfRule type="expression" dxfId="0" priority="2"><formula></formula></cfRule>)"},
      {one(cf::ContainsText{"a\"b", {}}, "B3:B9"),
       R"(<cfRule type="containsText" dxfId="0" priority="2" operator="containsText" text="a&quot;b">)"
       R"(<formula>NOT(ISERROR(SEARCH("a""b",B3)))</formula></cfRule>)"},
      {one(cf::NotContainsText{"x", {}}),
       R"(<cfRule type="notContainsText" dxfId="0" priority="2" operator="notContains" text="x">)"
       R"(<formula>ISERROR(SEARCH("x",A1))</formula></cfRule>)"},
      {one(cf::BeginsWith{"x", {}}),
       R"(<cfRule type="beginsWith" dxfId="0" priority="2" operator="beginsWith" text="x">)"
       R"(<formula>LEFT(A1,LEN("x"))="x"</formula></cfRule>)"},
      {one(cf::EndsWith{"x", {}}),
       R"(<cfRule type="endsWith" dxfId="0" priority="2" operator="endsWith" text="x">)"
       R"(<formula>RIGHT(A1,LEN("x"))="x"</formula></cfRule>)"},
      {one(cf::NoBlanks{{}}, "C2:D4"),
       R"(<cfRule type="notContainsBlanks" dxfId="0" priority="2"><formula>LEN(TRIM(C2))&gt;0</formula></cfRule>)"},
      {one(cf::Duplicate{{}}), R"(<cfRule type="duplicateValues" dxfId="0" priority="2"></cfRule>)"},
      {one(cf::Unique{bold}), R"(<cfRule type="uniqueValues" dxfId="1" priority="2"></cfRule>)"},
      {one(cf::Top10{true, true, 5, {}}),
       R"(<cfRule type="top10" dxfId="0" priority="2" percent="1" bottom="1" rank="5"></cfRule>)"},
      {one(cf::Top10{false, false, 5, {}}), R"(<cfRule type="top10" dxfId="0" priority="2" rank="5"></cfRule>)"},
      {one(cf::AboveAverage{true, true, 2, {}}),
       R"(<cfRule type="aboveAverage" dxfId="0" priority="2" aboveAverage="0" equalAverage="1" stdDev="2"></cfRule>)"},
      {one(cf::AboveAverage{false, false, 0, {}}), R"(<cfRule type="aboveAverage" dxfId="0" priority="2"></cfRule>)"},
      {one(cf::ColorScale{{{CfValueKind::min(), Color::from_rgb(0xF8696B)},
                           {CfValueKind::percentile(50), Color::from_theme(4, -250)},
                           {CfValueKind::max(), Color::automatic()}}}),
       R"(<cfRule type="colorScale" priority="2"><colorScale><cfvo type="min"/><cfvo type="percentile" val="50"/>)"
       R"(<cfvo type="max"/><color rgb="FFF8696B"/><color theme="4" tint="-0.25"/><color auto="1"/></colorScale></cfRule>)"},
      {one(cf::ColorScale{}), R"(<cfRule type="colorScale" priority="2"><colorScale></colorScale></cfRule>)"},
      {one(cf::DataBar{CfValueKind::min(), CfValueKind::of_number(100), Color::automatic(), false, true}),
       R"(<cfRule type="dataBar" priority="2"><dataBar><cfvo type="min"/><cfvo type="num" val="100"/>)"
       R"(<color rgb="FF638EC6"/></dataBar><extLst><ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}" )"
       R"(xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main">)"
       R"(<x14:id>{00000000-0000-0000-0000-000000000002}</x14:id></ext></extLst></cfRule>)"},
      {one(cf::DataBar{CfValueKind::percent(10), CfValueKind::max(), Color::from_rgb(0x123456), true, false}),
       R"(<cfRule type="dataBar" priority="2"><dataBar showValue="0"><cfvo type="percent" val="10"/><cfvo type="max"/>)"
       R"(<color rgb="FF123456"/></dataBar></cfRule>)"},
      {one(cf::IconSet{"3Arrows", {CfValueKind::percent(33), CfValueKind::percent(67)}, false, true}),
       R"(<cfRule type="iconSet" priority="2"><iconSet iconSet="3Arrows"><cfvo type="percent" val="0"/>)"
       R"(<cfvo type="percent" val="33"/><cfvo type="percent" val="67"/></iconSet></cfRule>)"},
      {one(cf::IconSet{"3Arrows", {}, true, false}),
       R"(<cfRule type="iconSet" priority="2"><iconSet iconSet="3Arrows" reverse="1" showValue="0">)"
       R"(<cfvo type="percent" val="0"/><cfvo type="percent" val="33"/><cfvo type="percent" val="67"/></iconSet></cfRule>)"},
      {one(cf::IconSet{"5Quarters", {CfValueKind::of_number(1), CfValueKind::of_number(2), CfValueKind::of_number(3)},
                       false, true}),
       R"(<cfRule type="iconSet" priority="2"><iconSet iconSet="5Quarters"><cfvo type="percent" val="0"/>)"
       R"(<cfvo type="percent" val="20"/><cfvo type="percent" val="40"/><cfvo type="percent" val="60"/>)"
       R"(<cfvo type="percent" val="80"/></iconSet></cfRule>)"},
      {one(cf::IconSet{"4Rating", {CfValueKind::min(), CfValueKind::of_number(1), CfValueKind::of_number(2),
                                   CfValueKind::of_formula("=$A$1")},
                       false, true}),
       R"(<cfRule type="iconSet" priority="2"><iconSet iconSet="4Rating"><cfvo type="min"/><cfvo type="num" val="1"/>)"
       R"(<cfvo type="num" val="2"/><cfvo type="formula" val="$A$1"/></iconSet></cfRule>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    // One plain style registered before, so that bold lands at 1.
    std::vector<Style> dxfs{Style{}};
    // The list is rebuilt for every case because the writer may append to it; a shared one would
    // make the expected indexes depend on case order.
    EXPECT_EQ(write_cond_format_rule(c.format, 2, dxfs), c.xml);
  }
}

// No default style is put in front of an empty list, so the first style used gets index 0. The
// writer appends to the caller's vector, which is how one list can serve several rules.
TEST(CondFormatWriter, FirstRuleOfAWorkbookGetsDxfZero) {
  std::vector<Style> dxfs;
  EXPECT_EQ(write_cond_format_rule(format_of(cf::Duplicate{bold_style()}), 1, dxfs),
            R"(<cfRule type="duplicateValues" dxfId="0" priority="1"></cfRule>)");
  ASSERT_EQ(dxfs.size(), 1u);
  EXPECT_EQ(dxfs[0], bold_style());
}

TEST(CondFormatWriter, TimePeriodFormulas) {
  struct Case {
    std::string period;
    std::string anchor;
    std::string formula;
  };
  // WEEKDAY counts from Sunday as 1. On a Wednesday, 4, thisWeek accepts 3 days back to 3 ahead,
  // Sunday to Saturday; lastWeek accepts 4 to 10 days back and nextWeek 4 to 10 ahead, so the
  // three meet without overlap. last7Days includes today, hence the 6. The month rules also
  // compare the year of the shifted date, so that in January lastMonth means December of the year
  // before.
  const Case cases[] = {
      {"today", "A1", "FLOOR(A1,1)=TODAY()"},
      {"Today", "A1", "FLOOR(A1,1)=TODAY()"},  // names are case-sensitive; others read as today
      {"someday", "A1", "FLOOR(A1,1)=TODAY()"},
      {"yesterday", "A1", "FLOOR(A1,1)=TODAY()-1"},
      {"tomorrow", "A1", "FLOOR(A1,1)=TODAY()+1"},
      {"last7Days", "B3", "AND(TODAY()-FLOOR(B3,1)<=6,FLOOR(B3,1)<=TODAY())"},
      {"thisWeek", "B3",
       "AND(TODAY()-ROUNDDOWN(B3,0)<=WEEKDAY(TODAY())-1,ROUNDDOWN(B3,0)-TODAY()<=7-WEEKDAY(TODAY()))"},
      {"lastWeek", "B3",
       "AND(TODAY()-ROUNDDOWN(B3,0)>=(WEEKDAY(TODAY())),TODAY()-ROUNDDOWN(B3,0)<(WEEKDAY(TODAY())+7))"},
      {"nextWeek", "B3",
       "AND(ROUNDDOWN(B3,0)-TODAY()>(7-WEEKDAY(TODAY())),ROUNDDOWN(B3,0)-TODAY()<(15-WEEKDAY(TODAY())))"},
      {"thisMonth", "B3", "AND(MONTH(B3)=MONTH(TODAY()),YEAR(B3)=YEAR(TODAY()))"},
      {"lastMonth", "B3", "AND(MONTH(B3)=MONTH(EDATE(TODAY(),0-1)),YEAR(B3)=YEAR(EDATE(TODAY(),0-1)))"},
      {"nextMonth", "B3", "AND(MONTH(B3)=MONTH(EDATE(TODAY(),0+1)),YEAR(B3)=YEAR(EDATE(TODAY(),0+1)))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    std::vector<Style> dxfs;
    // The period name goes into the attribute unchanged even when it is unknown and the formula
    // falls back to the one for today.
    const std::string xml = write_cond_format_rule(format_of(cf::TimePeriod{c.period, {}}, {range(c.anchor)}), 1, dxfs);
    std::string escaped = c.formula;
    // Escapes only the angle brackets, which is enough as none of these formulas holds an
    // ampersand. The loop needs no step of its own: the replacement contains neither bracket, so
    // the next search from the same position moves on.
    for (std::size_t at = 0; (at = escaped.find_first_of("<>", at)) != std::string::npos;) {
      escaped.replace(at, 1, escaped[at] == '<' ? "&lt;" : "&gt;");
    }
    EXPECT_EQ(xml, "<cfRule type=\"timePeriod\" dxfId=\"0\" priority=\"1\" timePeriod=\"" + c.period +
                       "\"><formula>" + escaped + "</formula></cfRule>");
  }
  // Without ranges the anchor is A1.
  std::vector<Style> dxfs;
  EXPECT_NE(write_cond_format_rule(format_of(cf::Errors{}, {}), 1, dxfs).find("ISERROR(A1)"), std::string::npos);
}

// The same value has two forms. The main one holds it in a val attribute, the x14 one in a child
// formula element, so a quote is escaped in the first and left bare in the second. Minimum and
// maximum carry no value in either.
TEST(CondFormatWriter, ValueObjects) {
  struct Case {
    CfValueKind value;
    std::string cfvo;
    std::string x14;
  };
  // The SUM case uses a raw string with the delimiter x because its text contains a closing
  // parenthesis followed by a quote, which would end a plain raw string.
  const Case cases[] = {
      {CfValueKind::min(), R"(<cfvo type="min"/>)", R"(<x14:cfvo type="min"/>)"},
      {CfValueKind::max(), R"(<cfvo type="max"/>)", R"(<x14:cfvo type="max"/>)"},
      {CfValueKind::of_number(1e16), R"(<cfvo type="num" val="1E16"/>)",
       R"(<x14:cfvo type="num"><xm:f>1E16</xm:f></x14:cfvo>)"},
      {CfValueKind::of_number(-2.5), R"(<cfvo type="num" val="-2.5"/>)",
       R"(<x14:cfvo type="num"><xm:f>-2.5</xm:f></x14:cfvo>)"},
      {CfValueKind::percent(50), R"(<cfvo type="percent" val="50"/>)",
       R"(<x14:cfvo type="percent"><xm:f>50</xm:f></x14:cfvo>)"},
      {CfValueKind::percentile(90), R"(<cfvo type="percentile" val="90"/>)",
       R"(<x14:cfvo type="percentile"><xm:f>90</xm:f></x14:cfvo>)"},
      {CfValueKind::of_formula("=SUM($A$1:$A$3)"), R"x(<cfvo type="formula" val="SUM($A$1:$A$3)"/>)x",
       R"(<x14:cfvo type="formula"><xm:f>SUM($A$1:$A$3)</xm:f></x14:cfvo>)"},
      {CfValueKind::of_formula("A1<\"x\""), R"(<cfvo type="formula" val="A1&lt;&quot;x&quot;"/>)",
       R"(<x14:cfvo type="formula"><xm:f>A1&lt;"x"</xm:f></x14:cfvo>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cfvo);
    EXPECT_EQ(write_cfvo(c.value), c.cfvo);
    EXPECT_EQ(write_x14_cfvo(c.value), c.x14);
  }
}

TEST(CondFormatWriter, QuotedTextAndIds) {
  // Inner quotes are doubled and the whole is wrapped in quotes, as a string literal in a formula
  // needs; an empty text still gives the two outer quotes.
  EXPECT_EQ(quote_formula_text("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(quote_formula_text(""), "\"\"");
  EXPECT_EQ(data_bar_extension_id(7), "{00000000-0000-0000-0000-000000000007}");
  // The priority is written in decimal, not hexadecimal, padded with zeros to the 12 digits of the
  // last group. The largest 32-bit number has 10 digits, so it fits.
  EXPECT_EQ(data_bar_extension_id(4294967295u), "{00000000-0000-0000-0000-004294967295}");
  EXPECT_EQ(range_list_text(std::vector<RangeRef>{}), "");
  // Ranges are joined by single spaces, and whole columns or rows keep their short form instead of
  // being spelled out to the sheet's edge.
  EXPECT_EQ(range_list_text(std::vector<RangeRef>{range("A1"), range("B2:C3"), range("A:C"), range("1:3")}),
            "A1 B2:C3 A:C 1:3");
}

TEST(CondFormatWriter, DataBarExtensionOnlyForSolidBars) {
  // The first flag is the gradient, the second whether the value is shown, so this bar is solid
  // with its number visible.
  const cf::DataBar solid{CfValueKind::min(), CfValueKind::of_number(100), Color::automatic(), false, true};
  cf::DataBar gradient = solid;
  gradient.gradient = true;
  // Of the four formats only the second qualifies: the first bar has a gradient, the third has no
  // ranges and the last is no data bar.
  std::vector<CondFormat> formats{format_of(gradient), format_of(solid, {range("A1:A5"), range("C1")}),
                                  format_of(solid, {}), format_of(cf::Blanks{})};
  const std::vector<uint32_t> priorities{1, 2, 3, 4};
  // The id is made from priority 2, the number at the same index as the format. The rule in the
  // main part carries the same id in its own extension, and this match ties the two halves of a
  // bar together, so both writers must be given the same priorities.
  EXPECT_EQ(write_data_bar_extension(formats, priorities),
            std::string(R"(<ext uri="{78C0D931-6437-407d-A8A1-0F90B4350D7D}" xmlns:x14=")") +
                std::string(xlsx_names::kX14) + "\" xmlns:xm=\"" + std::string(xlsx_names::kXm) +
                R"("><x14:conditionalFormattings><x14:conditionalFormatting>)"
                R"(<x14:cfRule type="dataBar" id="{00000000-0000-0000-0000-000000000002}"><x14:dataBar gradient="0">)"
                R"(<x14:cfvo type="min"/><x14:cfvo type="num"><xm:f>100</xm:f></x14:cfvo></x14:dataBar></x14:cfRule>)"
                R"(<xm:sqref>A1:A5 C1</xm:sqref></x14:conditionalFormatting></x14:conditionalFormattings></ext>)");
  formats.erase(formats.begin() + 1);
  // With no solid bar left the result is an empty string, not an empty wrapper element.
  EXPECT_EQ(write_data_bar_extension(formats, priorities), "");
}

TEST(CondFormatWriter, ReadsBackEqual) {
  const Style bold = bold_style();
  // A second style beside bold gives two entries in the style list, so a rule read back with the
  // wrong index would show up as unequal.
  Style filled;
  filled.fill.pattern = FillPattern::Solid;
  filled.fill.fg = Color::from_rgb(0xFFC7CE);
  // The rules are stated in the form a reader can return: formulas without a leading "=", a real
  // colour for each bar because an automatic one is written as 638EC6, and the icon thresholds
  // filled in because an empty list is written as the defaults.
  const std::vector<CfRule> rules{
      cf::CellIs{CompareOp::Between, "1", "10", bold},
      cf::CellIs{CompareOp::NotEqual, "\"a\"", std::nullopt, filled},
      cf::Expression{"MOD(ROW(),2)=0", filled},
      cf::ContainsText{"a\"b&c", bold},
      cf::NotContainsText{"x", bold},
      cf::BeginsWith{"pre", bold},
      cf::EndsWith{"post", bold},
      cf::Blanks{bold},
      cf::NoBlanks{bold},
      cf::Errors{filled},
      cf::NoErrors{filled},
      cf::Duplicate{bold},
      cf::Unique{bold},
      cf::Top10{true, true, 5, bold},
      cf::AboveAverage{true, true, 2, bold},
      cf::TimePeriod{"lastMonth", bold},
      cf::ColorScale{{{CfValueKind::min(), Color::from_rgb(0xF8696B)},
                      {CfValueKind::percentile(50), Color::from_theme(4, -250)},
                      {CfValueKind::max(), Color::from_rgb(0x63BE7B)}}},
      cf::DataBar{CfValueKind::min(), CfValueKind::of_number(100), Color::from_rgb(0x638EC6), false, true},
      cf::DataBar{CfValueKind::percent(5), CfValueKind::of_formula("MAX($B$1:$B$9)"), Color::from_theme(5), true,
                  false},
      cf::IconSet{"4Arrows", default_icon_thresholds("4Arrows"), true, false},
  };
  std::vector<CondFormat> formats;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    // Stored priorities already run from 1 without gaps, so renumbering leaves them as they are
    // and the comparison at the end can include them. Two ranges per format check that the whole
    // list survives.
    CondFormat f = format_of(rules[i], {range("B3:B9"), range("D1")}, static_cast<uint32_t>(i + 1));
    // Sets the flag on every third rule, so both values make the round trip.
    f.stop_if_true = i % 3 == 0;
    formats.push_back(std::move(f));
  }
  const std::vector<uint32_t> priorities = cond_format_priorities(formats);
  std::vector<Style> dxfs;
  // Both calls get the same priorities, since the ids joining a solid bar to its extension come
  // from them. The extension is needed here because gradient="0" is written only there.
  const std::string xml = write_conditional_formattings(formats, priorities, dxfs) + "<extLst>" +
                          write_data_bar_extension(formats, priorities) + "</extLst>";
  test::WorksheetFixture f;
  // Rules refer to their styles by index, so the list the writer filled has to be in the context
  // before the XML is read.
  f.context.differential_formats = dxfs;
  f.read(xml);
  EXPECT_TRUE(f.context.notices.empty());
  // Ends the test on a different count, which keeps the indexing below within range.
  ASSERT_EQ(f.sheet.cond_formats.size(), formats.size());
  for (std::size_t i = 0; i < formats.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.sheet.cond_formats[i], formats[i]);
  }
}

}  // namespace
}  // namespace tavix
