/*
 * Checks how autoFilter elements become filter criteria and how password attributes become a
 * PasswordHash. The filter tests call read_auto_filter on parsed XML directly and look at the
 * returned filter, with the fixture supplying the context that holds differential formats and
 * collects notices. The password tests cover attribute names with and without a prefix, the short
 * legacy form, the iterated form, and what comes back when a value can't be read.
 */
#include "sheet/xlsx/detail/filter_password_reader.h"
#include "common/text/tests/expect_results.h"
#include "sheet/xlsx/tests/worksheet_element_fixture.h"

namespace tavix {
namespace {

using test::parse_xml;
using test::range;
using test::WorksheetFixture;

TEST(AutoFilterReader, RangeIsRequired) {
  WorksheetFixture f;
  auto plain = read_auto_filter(f.context, parse_xml(R"(<autoFilter ref="A1:D20"/>)"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->range, range("A1:D20"));
  EXPECT_TRUE(plain->criteria.empty());
  EXPECT_FALSE(read_auto_filter(f.context, parse_xml(R"(<autoFilter/>)")));
  // Row numbers start at 1, so A0 is no cell, and an unreadable ref yields no filter just as a
  // missing one does.
  EXPECT_FALSE(read_auto_filter(f.context, parse_xml(R"(<autoFilter ref="A0:B"/>)")));
}

TEST(AutoFilterReader, Criteria) {
  struct Case {
    const char* column;
    // An empty value means that the column yields no criterion; the filter as a whole must still
    // be returned.
    std::optional<FilterCriterion> want;
  };
  // Fill and font get different colours so that the colorFilter cases show which one was taken:
  // the fill by default, the font when cellColor is "0".
  Style red_fill;
  red_fill.fill.fg = Color::from_rgb(0xFF0000);
  red_fill.font.color = Color::from_rgb(0x0000FF);
  // Values keep their spaces, and an entry without val is skipped. Custom filters use the first
  // two comparisons and ignore a third; an operator that isn't known, such as "odd", counts as
  // "=". The top10 count is cut to a whole number and held between 0 and 1,000,000,000: 7.9 gives
  // 7, -5 gives 0, 2e12 gives the upper limit, and a missing val gives 10.
  const Case cases[] = {
      {R"(<filters blank="1"><filter val=" a "/><filter/><filter val="South"/><dateGroupItem year="2020"/></filters>)",
       filter::Values{{" a ", "South"}, true}},
      {R"(<customFilters and="1"><customFilter operator="greaterThanOrEqual" val="10"/>
          <customFilter operator="lessThan" val="20"/><customFilter val="x"/></customFilters>)",
       filter::Custom{{">=", "10"}, filter::Comparison{"<", "20"}, true}},
      {R"(<customFilters><customFilter operator="notEqual"/></customFilters>)",
       filter::Custom{{"<>", ""}, std::nullopt, false}},
      {R"(<customFilters><customFilter operator="lessThanOrEqual" val="*x?"/><customFilter operator="equal" val="1"/></customFilters>)",
       filter::Custom{{"<=", "*x?"}, filter::Comparison{"=", "1"}, false}},
      {R"(<customFilters><customFilter operator="greaterThan" val="1"/><customFilter operator="odd" val="2"/></customFilters>)",
       filter::Custom{{">", "1"}, filter::Comparison{"=", "2"}, false}},
      {R"(<customFilters and="1"/>)", std::nullopt},
      {R"(<top10 top="0" percent="1" val="25"/>)", filter::Top10{true, true, 25}},
      {R"(<top10 val="-5"/>)", filter::Top10{false, false, 0}},
      {R"(<top10 val="2e12"/>)", filter::Top10{false, false, 1'000'000'000}},
      {R"(<top10 val="7.9"/>)", filter::Top10{false, false, 7}},
      {R"(<top10/>)", filter::Top10{false, false, 10}},
      {R"(<dynamicFilter type="belowAverage"/>)", filter::AboveAverage{false}},
      {R"(<dynamicFilter type="aboveAverage"/>)", filter::AboveAverage{true}},
      {R"(<colorFilter dxfId="0"/>)", filter::FillColor{Color::from_rgb(0xFF0000)}},
      {R"(<colorFilter dxfId="0" cellColor="0"/>)", filter::FontColor{Color::from_rgb(0x0000FF)}},
      {R"(<colorFilter dxfId="1"/>)", std::nullopt},
      {R"(<iconFilter iconSet="3Arrows" iconId="2"/>)", filter::Icon{"3Arrows", 2u}},
      {R"(<iconFilter iconSet="3Arrows" iconId="x"/>)", filter::Icon{"3Arrows", std::nullopt}},
      {R"(<iconFilter iconId="2"/>)", std::nullopt},
      {R"(<somethingElse/>)", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    WorksheetFixture f;
    // With one format in the list, dxfId 0 resolves and dxfId 1 is out of range, so that colour
    // filter gives no criterion.
    f.context.differential_formats = {red_fill};
    auto filter = read_auto_filter(
        f.context, parse_xml(std::string(R"(<autoFilter ref="A1:D9"><filterColumn colId="2">)") + c.column +
                             "</filterColumn></autoFilter>"));
    ASSERT_TRUE(filter);
    if (c.want) {
      ASSERT_EQ(filter->criteria.size(), 1u);
      EXPECT_EQ(filter->criteria.at(2), *c.want);
    } else {
      EXPECT_TRUE(filter->criteria.empty());
    }
    // Criteria that can't be used are dropped silently here, unlike the date filter in the next
    // test.
    EXPECT_TRUE(f.context.notices.empty());
  }
}

TEST(AutoFilterReader, DateFiltersAndColumnIds) {
  WorksheetFixture f;
  // Of five columns just colId 3 leaves a criterion. The date filter is dropped with a notice, the
  // dynamicFilter without a type is dropped, and a negative or missing colId discards an otherwise
  // good top10.
  auto filter = read_auto_filter(f.context, parse_xml(R"(<autoFilter ref="A1:D9">
      <filterColumn colId="0"><dynamicFilter type="today"/></filterColumn>
      <filterColumn colId="1"><dynamicFilter/></filterColumn>
      <filterColumn colId="-1"><top10/></filterColumn>
      <filterColumn><top10/></filterColumn>
      <filterColumn colId="3"><top10 val="3"/></filterColumn></autoFilter>)"));
  ASSERT_TRUE(filter);
  ASSERT_EQ(filter->criteria.size(), 1u);
  EXPECT_EQ(filter->criteria.at(3), FilterCriterion(filter::Top10{false, false, 3}));
  EXPECT_EQ(f.context.notices, (Notices{"date filters in AutoFilters are not supported"}));
}

TEST(PasswordReader, AttributeNames) {
  EXPECT_EQ(prefixed_attribute_name("", "algorithmName"), "algorithmName");
  // A prefix makes the first letter of the name upper case, so the joined name stays in camel
  // case; a letter that is already a capital is kept.
  EXPECT_EQ(prefixed_attribute_name("workbook", "algorithmName"), "workbookAlgorithmName");
  EXPECT_EQ(prefixed_attribute_name("workbook", "password"), "workbookPassword");
  EXPECT_EQ(prefixed_attribute_name("workbook", "Xy"), "workbookXy");
}

TEST(PasswordReader, Forms) {
  // An unreadable password is reported as a hash with empty fields, not as an absent one, so the
  // caller still sees that a password was set.
  const PasswordHash unreadable = PasswordHash::iterated({});
  const auto f = [&](const auto& attrs, const auto& prefix) {
    return read_password_hash(parse_xml(std::string("<p ") + attrs + "/>"), prefix);
  };
  // The legacy value is hexadecimal and must fit 16 bits: surrounding spaces, a plus sign and
  // leading zeros are accepted, while 10000 (65,536) is one too large. An algorithmName takes
  // precedence over a legacy password, and a hashValue is enough by itself, but a lone saltValue
  // gives no hash. A spinCount that isn't a number reads as 0. With a prefix, attributes without
  // it are not considered.
  expect_calls<const char*, const char*, std::optional<PasswordHash>>(f, {
      {R"(password="CC1A")", "", PasswordHash::legacy(0xCC1A)},
      {R"(password=" +00ffff ")", "", PasswordHash::legacy(0xFFFF)},
      {R"(password="0000000000001")", "", PasswordHash::legacy(1)},
      {R"(password="CC1G")", "", unreadable},
      {R"(password="10000")", "", unreadable},
      {R"(password="+")", "", unreadable},
      {R"(password="")", "", unreadable},
      {R"(password="-1")", "", unreadable},
      {R"(algorithmName="SHA-512" hashValue="aA==" saltValue="cw==" spinCount="100000")", "",
       PasswordHash::iterated({"SHA-512", "aA==", "cw==", 100000})},
      {R"(algorithmName="SHA-512" password="CC1A")", "", PasswordHash::iterated({"SHA-512", "", "", 0})},
      {R"(hashValue="aA==" spinCount="many")", "", PasswordHash::iterated({"", "aA==", "", 0})},
      {R"(saltValue="cw==")", "", std::nullopt},
      {R"(workbookAlgorithmName="SHA-256" workbookHashValue="h" workbookSaltValue="s" workbookSpinCount="7")",
       "workbook", PasswordHash::iterated({"SHA-256", "h", "s", 7})},
      {R"(algorithmName="SHA-512" hashValue="h")", "workbook", std::nullopt},
      {R"(workbookPassword="83AF")", "workbook", PasswordHash::legacy(0x83AF)},
  });
}

TEST(PasswordReader, UnreadableLegacyValueMatchesNoPassword) {
  auto hash = read_password_hash(parse_xml(R"(<p password="XYZ"/>)"), "");
  ASSERT_TRUE(hash);
  for (const char* given : {"", "XYZ", "password"}) {
    // Either no answer or a plain false is acceptable from verify. The attribute's own text, XYZ,
    // is tried too, since it must not work as the password.
    auto verified = hash->verify(given);
    EXPECT_TRUE(!verified || !*verified) << given;
  }
}

}  // namespace
}  // namespace tavix
