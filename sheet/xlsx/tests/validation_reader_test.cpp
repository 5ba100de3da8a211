/*
 * Checks how data validation rules and conditional-format thresholds are read from worksheet XML.
 * Most tests parse one element and compare the decoded record; the last sends a whole
 * `dataValidations` element through the worksheet walk and looks at what the sheet received.
 * Unknown or wrongly cased keywords fall back to a default, and a rule is given up when it has no
 * readable range.
 */
#include "common/text/tests/expect_results.h"
#include "sheet/xlsx/detail/file_formula.h"
#include "sheet/xlsx/tests/worksheet_element_fixture.h"
#include "sheet/xlsx/detail/validation_reader.h"

namespace tavix {
namespace {

using test::parse_xml;
using test::range;
using test::WorksheetFixture;

TEST(ValidationReader, CellsAndFormulas) {
  struct Case {
    const char* xml;
    std::vector<RangeRef> ranges;
    ValidationKind kind;
    std::string f1;
    std::optional<std::string> f2;
  };
  // A list taken from cells is stored with a leading equals sign, which tells it apart from a
  // literal list such as "Yes,No".
  const std::string list_ref = "=" + normalise_file_formula("$D$1:$D$5");
  // A range that cannot be read is dropped and the others are kept. An absent first formula
  // becomes an empty string, but an absent second one stays nullopt, so the two can be told apart
  // only for the second. The `custom` row uses the extension form, with the ranges in a `sqref`
  // child and the formula in an `f` child. `Whole` is not `whole` and gives Any.
  const Case cases[] = {
      {R"(<dataValidation type="list" sqref="A1:A10 C1"><formula1>"Yes,No"</formula1></dataValidation>)",
       {range("A1:A10"), range("C1")}, ValidationKind::List, "\"Yes,No\"", std::nullopt},
      {R"(<dataValidation type="list" sqref="A1"><formula1> $D$1:$D$5 </formula1></dataValidation>)",
       {range("A1")}, ValidationKind::List, list_ref, std::nullopt},
      {R"(<dataValidation type="whole" operator="between" sqref="A1 ZZZZZ99999999"><formula1>1</formula1><formula2>10</formula2></dataValidation>)",
       {range("A1")}, ValidationKind::Whole, "1", "10"},
      {R"(<dataValidation type="decimal" sqref="B2"><formula1></formula1><formula2>"x"</formula2></dataValidation>)",
       {range("B2")}, ValidationKind::Decimal, "", "\"x\""},
      {R"(<dataValidation type="custom"><sqref>A1:B2</sqref><formula1><f>A1&gt;0</f></formula1></dataValidation>)",
       {range("A1:B2")}, ValidationKind::Custom, normalise_file_formula("A1>0"), std::nullopt},
      {R"(<dataValidation type="none" sqref="E5"/>)", {range("E5")}, ValidationKind::Any, "", std::nullopt},
      {R"(<dataValidation type="Whole" sqref="E5"/>)", {range("E5")}, ValidationKind::Any, "", std::nullopt},
      {R"(<dataValidation type="textLength" sqref="E5"/>)", {range("E5")}, ValidationKind::TextLength, "",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    auto v = read_data_validation(parse_xml(c.xml));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->ranges, c.ranges);
    EXPECT_EQ(v->kind, c.kind);
    EXPECT_EQ(v->f1, c.f1);
    EXPECT_EQ(v->f2, c.f2);
  }
  // Without a single readable range there is nothing to apply the rule to, so the result is empty,
  // whether `sqref` is bad or absent.
  EXPECT_FALSE(read_data_validation(parse_xml(R"(<dataValidation type="list" sqref="ZZZZZ1 bad"/>)")));
  EXPECT_FALSE(read_data_validation(parse_xml(R"(<dataValidation type="list"/>)")));
}

TEST(ValidationReader, MessagesAndFlags) {
  auto v = read_data_validation(parse_xml(
      R"(<dataValidation sqref="A1" allowBlank="1" showDropDown="1" promptTitle="T" prompt="P &amp; Q"
          errorTitle="E" error="bad" showInputMessage="1" showErrorMessage="true" errorStyle="information"
          operator="lessThanOrEqual"/>)"));
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->allow_blank);
  // The attribute works in reverse: showDropDown="1" hides the arrow, and leaving it out shows it,
  // as the plain rule below confirms.
  EXPECT_FALSE(v->in_cell_dropdown);
  EXPECT_EQ(v->input_title, "T");
  EXPECT_EQ(v->input_message, "P & Q");
  EXPECT_EQ(v->error_title, "E");
  EXPECT_EQ(v->error_message, "bad");
  EXPECT_TRUE(v->show_input);
  EXPECT_TRUE(v->show_error);
  EXPECT_EQ(v->error_style, ErrorStyle::Information);
  EXPECT_EQ(v->op, CompareOp::LessOrEqual);

  // `Warning` with a capital is not a known style, so the strictest one, Stop, applies.
  auto plain = read_data_validation(parse_xml(R"(<dataValidation sqref="A1" errorStyle="Warning"/>)"));
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->in_cell_dropdown);
  EXPECT_FALSE(plain->allow_blank);
  EXPECT_EQ(plain->error_style, ErrorStyle::Stop);
  EXPECT_EQ(plain->op, CompareOp::Between);
}

// Names are matched with their case, so `Equal` falls back to Between just as an absent operator
// does.
TEST(ValidationReader, ComparisonOperators) {
  const std::pair<std::optional<std::string_view>, CompareOp> cases[] = {
      {"between", CompareOp::Between},        {"notBetween", CompareOp::NotBetween},
      {"equal", CompareOp::Equal},            {"notEqual", CompareOp::NotEqual},
      {"greaterThan", CompareOp::Greater},    {"lessThan", CompareOp::Less},
      {"greaterThanOrEqual", CompareOp::GreaterOrEqual}, {"lessThanOrEqual", CompareOp::LessOrEqual},
      {"Equal", CompareOp::Between},          {std::nullopt, CompareOp::Between},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(read_comparison_operator(text), want) << text.value_or("none");
}

TEST(ValidationReader, ThresholdValues) {
  const auto f = [&](const auto& xml) { return decode_cfvo(parse_xml(xml)); };
  // A missing or unknown type is treated as a number. A number that does not parse becomes a
  // formula, which covers both $A$1 and 1e400, a value beyond the range of a double. With the type
  // `formula` even 10 stays a formula, and a leading equals sign is removed. The automatic and
  // plain limits give the same result and ignore any value. Where both a `val` attribute and an
  // `f` child exist, `val` wins: 7, not 50.
  expect_results<const char*, CfValueKind>(f, {
      {R"(<cfvo type="percentile" val="90"/>)", CfValueKind::percentile(90)},
      {R"(<cfvo type="percent" val=" 50 "/>)", CfValueKind::percent(50)},
      {R"(<cfvo type="num" val="$A$1"/>)", CfValueKind::of_formula(normalise_file_formula("$A$1"))},
      {R"(<cfvo val="2.5"/>)", CfValueKind::of_number(2.5)},
      {R"(<cfvo type="other" val="3"/>)", CfValueKind::of_number(3)},
      {R"(<cfvo type="num" val="1e400"/>)", CfValueKind::of_formula(normalise_file_formula("1e400"))},
      {R"(<cfvo type="autoMax"/>)", CfValueKind::max()},
      {R"(<cfvo type="max" val="5"/>)", CfValueKind::max()},
      {R"(<cfvo type="autoMin" val="5"/>)", CfValueKind::min()},
      {R"x(<cfvo type="formula" val="=SUM(A1:A3)"/>)x", CfValueKind::of_formula(normalise_file_formula("SUM(A1:A3)"))},
      {R"(<cfvo type="formula" val="10"/>)", CfValueKind::of_formula("10")},
      // The extension form keeps the value in an `f` child.
      {R"(<cfvo type="percent"><f>50</f></cfvo>)", CfValueKind::percent(50)},
      {R"(<cfvo type="num" val="7"><f>50</f></cfvo>)", CfValueKind::of_number(7)},
  });
}

TEST(ValidationReader, ElementAppendsInOrder) {
  WorksheetFixture f;
  // The declared count of 9 is not relied on. The middle rule has no range and is skipped without
  // an error, so B1 ends up at index 1.
  f.read(R"(<dataValidations count="9"><dataValidation sqref="A1"/><dataValidation/><dataValidation sqref="B1"/>
            </dataValidations>)");
  ASSERT_EQ(f.sheet.validations.size(), 2u);
  EXPECT_EQ(f.sheet.validations[1].ranges, std::vector<RangeRef>{range("B1")});
}

}  // namespace
}  // namespace tavix
