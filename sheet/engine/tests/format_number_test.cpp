// Alignment, indent, orientation and number-format commands, and the
// decimal step of a format section.
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/cmd/format.h"
#include "sheet/engine/tests/format_fixture.h"

namespace tavix::format_test {
namespace {

// Covers number formats, alignment, indent and text rotation, from the text functions that add or
// remove a decimal place up to the commands that use them. One function steps a single format
// section, and the next splits a full code into sections or, for General, starts from the active
// number. The command tests select a range, run a command by id and often read a cell other than
// the active one, to show that the whole range was written.
TEST(StepFormatSectionDecimals, Cases) {
  // A step adds or removes a zero after the decimal point, and the point goes with the last zero,
  // so 0.0 becomes 0. In scientific codes the digits before the E change and the exponent stays.
  // Digits in quotes or square brackets do not count, so a section without other digit places
  // comes back unchanged, as does a whole-number code stepped down.
  expect_calls<std::string_view, int32_t, std::string>(step_format_section_decimals, {
      {"0.00", 1, "0.000"},
      {"0.00", -1, "0.0"},
      {"0.0", -1, "0"},
      {"#,##0", 1, "#,##0.0"},
      {"#,##0", -1, "#,##0"},
      {"0.00%", 1, "0.000%"},
      {"0.00E+00", 1, "0.000E+00"},
      {"0.00E+00", -1, "0.0E+00"},
      {"\"0.0\"", 1, "\"0.0\""},
      {"[Red]\"x\"", 5, "[Red]\"x\""},
      {"[>=100]\"big\"", -1, "[>=100]\"big\""},
      {"@", 1, "@"},
      {"0.", 1, "00."},
      {"0\\0", 1, "0\\0.0"},
      {"_(* \"-\"??_)", 1, "_(* \"-\"??.0_)"},
      {"\xC3\xA9 0", 1, "\xC3\xA9 0.0"},
  });
}

TEST(StepFormatDecimals, GeneralCountsTheActiveNumberAndOtherCodesStepEverySection) {
  // For General the start is the number of decimals in the active value: 1.5 has one, so a step up
  // gives two and a step down none. Text counts as having none, and the result does not go below
  // 0. In other codes the sections step separately, while empty sections and the text section stay
  // as they are.
  expect_calls<std::string_view, Value, int32_t, std::string_view>(step_format_decimals, {
      {"General", Value::number(1.5), 1, "0.00"},
      {"General", Value::number(3), 1, "0.0"},
      {"General", Value::text_from_str("x"), 1, "0.0"},
      {"General", Value::number(1.5), -1, "0"},
      {"General", Value::number(1.25), -1, "0.0"},
      {"General", Value::number(3), -1, "0"},
      {kCommaFormat, Value(), 1, R"(_(* #,##0.000_);_(* \(#,##0.000\);_(* "-"??.0_);_(@_))"},
      {"0;;", Value(), 1, "0.0;;"},
  });
}

TEST_F(FormatTest, NumberFormatCommands) {
  open();
  select("A1:B2", "A1");
  struct Case {
    std::string_view id;
    JsonValue params;
    std::string_view want;
  };
  // Format names match by exact letter case, and an unknown name is stored as a code itself, which
  // is why "percentage" comes back verbatim. A `code` that is text wins over `format`, even when
  // empty; one that is not text is ignored. The `symbol` of the accounting command has no effect
  // on the code written.
  const Case cases[] = {
      {"home.numberFormat", {{"format", "Percentage"}}, "0.00%"},
      {"home.numberFormat", {{"format", "percentage"}}, "percentage"},
      {"home.numberFormat", {{"format", "Accounting"}, {"code", "0"}}, "0"},
      {"home.numberFormat", {{"code", 5}, {"format", "Number"}}, "0.00"},
      {"home.numberFormat", {{"code", ""}}, ""},
      {"home.numberFormat", {{"format", "Comma"}}, kCommaFormat},
      {"home.accounting", {{"symbol", "\xE2\x82\xAC"}}, kAccountingFormat},
      {"home.percent", JsonValue::object(), "0%"},
      {"home.comma", JsonValue::object(), kCommaFormat},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.params.dump());
    ok(k.id, k.params);
    EXPECT_EQ(style_at("B2").num_fmt.view(), k.want);
  }
  // The lengths are fixed here as well, because the comparisons above use the same constants and
  // would not notice a lost or added character.
  EXPECT_EQ(kAccountingFormat.size(), 58u);
  EXPECT_EQ(kCommaFormat.size(), 49u);
  auto got = run("home.numberFormat", {{"code", 5}});
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "invalid parameters for `home.numberFormat`: missing `format` or `code`");
}

TEST_F(FormatTest, DecimalStepWritesTheActiveCellsResultEverywhere) {
  Workbook wb;
  wb.sheets.push_back(Shared<Sheet>::make("Sheet2"));
  open(std::move(wb));
  const StyleId pct = intern([](Style& s) { s.num_fmt = SharedStr("0.00%"); });
  put("A1", Value::number(0.5), pct);
  put("B1", Value::number(1.5));
  select("A1:B1", "A1");
  ok("home.increaseDecimal");
  // B1 had no percent format, but it receives the active cell's stepped code instead of a step of
  // its own.
  EXPECT_EQ(style_at("B1").num_fmt.view(), "0.000%");
  // Another sheet named: still the active cell of the active sheet.
  ok("home.decreaseDecimal", {{"sheet", 1}, {"range", "C3"}});
  // A1 was left at 0.000% by the first command, so stepping it down gives 0.00%, written to C3 on
  // the second sheet.
  EXPECT_EQ(style_at("C3", 1).num_fmt.view(), "0.00%");
}

TEST_F(FormatTest, HorizontalAlignmentTogglesToGeneralWithoutOn) {
  open();
  const StyleId left = intern([](Style& s) { s.align.h = HAlign::Left; });
  put("A1", Value::number(1), left);
  select("A1:B1", "A1");
  // A1 is already left-aligned, so the command writes General to the whole selection, including
  // B1, which was not left-aligned.
  ok("home.alignLeft");
  EXPECT_EQ(style_at("B1").align.h, HAlign::General);
  EXPECT_EQ(style_at("A1").align.h, HAlign::General);
  ok("home.alignLeft");
  EXPECT_EQ(style_at("B1").align.h, HAlign::Left);
  ok("home.alignLeft", {{"on", nullptr}});  // any `on` keeps the value
  EXPECT_EQ(style_at("B1").align.h, HAlign::Left);
  ok("home.alignRight");
  EXPECT_EQ(style_at("A1").align.h, HAlign::Right);
  ok("home.alignMiddle");
  // Vertical alignment does not toggle: the second call leaves the cell centred.
  ok("home.alignMiddle");
  EXPECT_EQ(style_at("A1").align.v, VAlign::Center);
  ok("home.alignTop");
  EXPECT_EQ(style_at("A1").align.v, VAlign::Top);
}

TEST_F(FormatTest, IndentSteps) {
  open();
  struct Case {
    HAlign h;
    uint8_t indent;
    std::string_view id;
    HAlign want_h;
    uint8_t want_indent;
  };
  // Increasing turns centred text to the left but keeps right alignment, and the indent stops at
  // 250. Decreasing moves centred text to the left just when some indent remains: 2 goes to left
  // with 1, while 1 goes to 0 and stays centred.
  const Case cases[] = {
      {HAlign::Center, 0, "home.increaseIndent", HAlign::Left, 1},
      {HAlign::Right, 0, "home.increaseIndent", HAlign::Right, 1},
      {HAlign::Left, 250, "home.increaseIndent", HAlign::Left, 250},
      {HAlign::Center, 2, "home.decreaseIndent", HAlign::Left, 1},
      {HAlign::Center, 1, "home.decreaseIndent", HAlign::Center, 0},
      {HAlign::Center, 0, "home.decreaseIndent", HAlign::Center, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.indent);
    const StyleId id = intern([&](Style& s) {
      s.align.h = k.h;
      s.align.indent = k.indent;
    });
    // Replaces the whole cell on each pass, so the previous case's indent does not carry over.
    put("A1", Value::number(1), id);
    ok(k.id, {{"range", "A1"}});
    EXPECT_EQ(style_at("A1").align.h, k.want_h);
    EXPECT_EQ(style_at("A1").align.indent, k.want_indent);
  }
  // A position named twice steps twice.
  ok("home.increaseIndent", {{"range", "C1:D2,D2"}});
  EXPECT_EQ(style_at("D2").align.indent, 2);
  EXPECT_EQ(style_at("C1").align.indent, 1);
}

TEST_F(FormatTest, Orientation) {
  open();
  struct Case {
    JsonValue params;
    int16_t want;
  };
  // Numbers lose their fraction and are held between -90 and 90, so 45.9 gives 45 and 120 gives
  // 90. Words match by exact letter case; an unknown word such as "Up", or no angle, gives 0.
  // Vertical text is stored as 255, outside the range of angles, so the two cannot be confused.
  const Case cases[] = {
      {{{"angle", 45.9}}, 45},       {{{"angle", 120}}, 90},     {{{"angle", -91}}, -90},
      {{{"angle", "Up"}}, 0},        {{{"angle", "up"}}, 90},    {{{"angle", "vertical"}}, 255},
      {{{"angle", "clockwise"}}, -45}, {{{"angle", "counterclockwise"}}, 45}, {{{"angle", "down"}}, -90},
      {JsonValue::object(), 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.params.dump());
    // The case table is const, so the range is added to a copy.
    JsonValue p = k.params;
    p["range"] = "A1";
    ok("home.orientation", p);
    EXPECT_EQ(style_at("A1").align.rotation, k.want);
  }
}

}  // namespace
}  // namespace tavix::format_test
