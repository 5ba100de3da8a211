// Font, colour and on/off commands.
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/cmd/format.h"
#include "sheet/engine/tests/format_fixture.h"

namespace tavix::format_test {
namespace {

// Covers the commands that write font, fill and on/off style fields, starting with the reader that
// turns a JSON colour into a Color. The command tests open a workbook, select cells, run a command
// by id and read back the style at a cell. A toggle without a usable `on` value takes its new
// state from the active cell and writes that state to the whole target range. Because of this, the
// selection and the active cell's style must be set up before the command runs.
TEST(ParseColorParam, Forms) {
  const Color c00000 = Color::from_rgb(0xC00000);
  // The reader takes a pointer so that an absent key can be passed as null, which is checked
  // separately from a JSON null at the end.
  const auto parsed = [](const JsonValue& value) { return parse_color_param(&value); };
  // Hex text is trimmed, loses its leading # signs and must have six or eight digits; with eight,
  // the first two are dropped. The words for automatic ignore letter case. Tint is stored in
  // thousandths and held within its range, so -0.25 gives -250 and -3 gives -1000. A theme index
  // must be a non-negative integer; it is cut to 8 bits and then capped at 11, so 260 becomes 4
  // and 20 becomes 11.
  expect_results<JsonValue, std::optional<Color>>(parsed, {
      {"#c00000", c00000},
      {"C00000", c00000},
      {"##C00000", c00000},
      {" #C00000 ", c00000},
      {"FFC00000", c00000},
      {"red", std::nullopt},
      {"#C0000", std::nullopt},
      {"", std::nullopt},
      {"AUTO", Color::automatic()},
      {"Automatic", Color::automatic()},
      {"none", Color::automatic()},
      {{{"theme", 4}, {"tint", -0.25}}, Color::from_theme(4, -250)},
      {{{"theme", 4}, {"tint", -3}}, Color::from_theme(4, -1000)},
      {{{"theme", 4}, {"tint", "x"}}, Color::from_theme(4, 0)},
      {{{"theme", 20}}, Color::from_theme(11, 0)},
      {{{"theme", 260}}, Color::from_theme(4, 0)},
      {{{"theme", -1}}, std::nullopt},
      {{{"theme", 4.0}}, std::nullopt},
      {{{"tint", 0.5}}, std::nullopt},
      {5, std::nullopt},
      {nullptr, std::nullopt},
  });
  EXPECT_EQ(parse_color_param(nullptr), std::nullopt);
}

TEST_F(FormatTest, BoldTogglesFromTheActiveCell) {
  open();
  const StyleId bold = intern([](Style& s) { s.font.bold = true; });
  put("A1", Value::number(1), bold);
  select("A1:B2", "A1");
  // The active cell A1 is bold, so the toggle writes off to all of A1:B2, including B2, which was
  // not bold.
  EXPECT_EQ(ok("home.bold"), (JsonValue{{"on", false}}));
  EXPECT_FALSE(style_at("A1").font.bold);
  EXPECT_FALSE(style_at("B2").font.bold);
  EXPECT_EQ(ok("home.bold", {{"on", 1}}), (JsonValue{{"on", true}}));  // not a boolean: toggles
  EXPECT_TRUE(style_at("B2").font.bold);
  EXPECT_EQ(ok("home.bold", {{"on", false}}), (JsonValue{{"on", false}}));
  EXPECT_FALSE(style_at("A1").font.bold);
}

TEST_F(FormatTest, FlagsWriteTheirOwnField) {
  open();
  select("A1", "A1");
  struct Case {
    std::string_view id;
    // A plain function pointer is enough, because the lambdas below capture nothing.
    bool (*read)(const Style&);
  };
  const Case cases[] = {
      {"home.italic", [](const Style& s) { return s.font.italic; }},
      {"home.strikethrough", [](const Style& s) { return s.font.strike; }},
      {"home.superscript", [](const Style& s) { return s.font.vert == FontVert::Superscript; }},
      {"home.subscript", [](const Style& s) { return s.font.vert == FontVert::Subscript; }},
      {"home.wrapText", [](const Style& s) { return s.align.wrap; }},
      {"home.shrinkToFit", [](const Style& s) { return s.align.shrink; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    // An explicit `on` makes the result independent of what the cell held before.
    EXPECT_EQ(ok(k.id, {{"on", true}}), (JsonValue{{"on", true}}));
    EXPECT_TRUE(k.read(style_at("A1")));
    ok(k.id, {{"on", false}});
    EXPECT_FALSE(k.read(style_at("A1")));
  }
  // Locked is on by default: the toggle unlocks.
  EXPECT_EQ(ok("home.lockCell"), (JsonValue{{"on", false}}));
  EXPECT_FALSE(style_at("A1").protection.locked);
  // Subscript replaces superscript; superscript off clears subscript too.
  ok("home.superscript", {{"on", true}});
  // With no `on` given, the cell is superscript and not yet subscript, so the toggle turns
  // subscript on.
  ok("home.subscript");
  EXPECT_EQ(style_at("A1").font.vert, FontVert::Subscript);
  ok("home.superscript", {{"on", false}});
  EXPECT_EQ(style_at("A1").font.vert, FontVert::Baseline);
}

// The toggle compares the cell's underline with the kind it would write: an equal one is removed,
// a different one is replaced.
TEST_F(FormatTest, Underline) {
  open();
  select("A1", "A1");
  // The cell starts without an underline, so the first call writes single and the second finds
  // single and removes it.
  EXPECT_EQ(ok("home.underline"), (JsonValue{{"on", true}}));
  EXPECT_EQ(style_at("A1").font.underline, Underline::Single);
  EXPECT_EQ(ok("home.underline"), (JsonValue{{"on", false}}));
  EXPECT_EQ(style_at("A1").font.underline, Underline::None);
  // Double, then double again: off.
  ok("home.doubleUnderline", {{"style", "single"}});
  EXPECT_EQ(style_at("A1").font.underline, Underline::Double);
  EXPECT_EQ(ok("home.doubleUnderline"), (JsonValue{{"on", false}}));
  EXPECT_EQ(style_at("A1").font.underline, Underline::None);
  // Over a double underline, a plain underline writes single.
  ok("home.doubleUnderline", {{"style", "single"}, {"on", true}});
  EXPECT_EQ(style_at("A1").font.underline, Underline::Double);
  EXPECT_EQ(ok("home.underline"), (JsonValue{{"on", true}}));
  EXPECT_EQ(style_at("A1").font.underline, Underline::Single);
  // "none" always writes None; "on" tells whether the cell was underlined.
  EXPECT_EQ(ok("home.underline", {{"style", "none"}}), (JsonValue{{"on", true}}));
  // The call before this one removed the underline, so the same command now reports false.
  EXPECT_EQ(ok("home.underline", {{"style", "none"}}), (JsonValue{{"on", false}}));
  EXPECT_EQ(style_at("A1").font.underline, Underline::None);
}

TEST_F(FormatTest, FontSizeAndItsSteps) {
  open();
  select("A1", "A1");
  struct Set {
    JsonValue size;
    float want;
  };
  // Sizes are rounded to the nearest half point: 10.25 doubles to 20.5, rounds to 21 and gives
  // 10.5, while 10.2 gives 10.
  for (const Set& k : {Set{10.25, 10.5f}, Set{10.2, 10.0f}, Set{409, 409.0f}, Set{1, 1.0f}}) {
    ok("home.fontSize", {{"size", k.size}});
    EXPECT_EQ(style_at("A1").font.size, k.want) << k.size.dump();
  }
  // The limits apply before rounding: 409.2 would round to 409 and 0.9 to 1, yet both are refused.
  for (const JsonValue& bad : {JsonValue(409.2), JsonValue(0.9)}) {
    auto got = run("home.fontSize", {{"size", bad}});
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "The number must be between 1 and 409.");
  }
  // A size given as text is not converted; it counts as missing.
  auto got = run("home.fontSize", {{"size", "12"}});
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "invalid parameters for `home.fontSize`: missing `size`");

  struct Step {
    float from;
    bool up;
    float want;
  };
  // A step moves to the next size in a fixed list, not by a fixed amount, so 12 goes up to 14 and
  // 10.5 to 11. The list's ends are wide jumps: above 96 comes 409 and below 8 comes 1, and both
  // limits stay where they are.
  const Step steps[] = {{11, true, 12},  {12, true, 14},   {96, true, 409}, {100, true, 409}, {409, true, 409},
                        {10.5, true, 11}, {409, false, 96}, {9, false, 8},   {8, false, 1},    {7.5, false, 1},
                        {1, false, 1}};
  for (const Step& k : steps) {
    SCOPED_TRACE(k.from);
    // The starting size goes through the command too, so a `from` value must be one that rounding
    // to halves leaves unchanged.
    ok("home.fontSize", {{"size", k.from}});
    const JsonValue res = ok(k.up ? "home.increaseFontSize" : "home.decreaseFontSize");
    EXPECT_EQ(res, (JsonValue{{"size", k.want}}));
    EXPECT_EQ(style_at("A1").font.size, k.want);
  }
}

TEST_F(FormatTest, FontNameAndColours) {
  open();
  // B1 is selected but not active, so reading it shows that the whole selection was written.
  select("A1:B1", "A1");
  // An empty font name is accepted and stored; a name that is not text is refused below.
  ok("home.fontName", {{"name", ""}});
  EXPECT_EQ(style_at("B1").font.name, "");
  ok("home.fontColor", {{"color", {{"theme", 4}, {"tint", -0.25}}}});
  EXPECT_EQ(style_at("B1").font.color, Color::from_theme(4, -250));
  ok("home.fillColor", {{"color", "#FFFF00"}});
  EXPECT_EQ(style_at("B1").fill, (Fill{FillPattern::Solid, Color::from_rgb(0xFFFF00), Color::automatic()}));
  // An automatic colour removes the fill altogether, pattern included, instead of leaving a solid
  // pattern with an automatic colour.
  ok("home.fillColor", {{"color", "none"}});
  EXPECT_EQ(style_at("B1").fill, Fill{});

  expect_refused({
      {"home.fontName", {{"name", 3}}, "invalid parameters for `home.fontName`: missing `name`"},
      {"home.fontColor", {{"color", "red"}}, "invalid parameters for `home.fontColor`: missing or invalid `color`"},
      {"home.fillColor", JsonValue::object(), "invalid parameters for `home.fillColor`: missing or invalid `color`"},
  });
}

TEST_F(FormatTest, TogglesStartFromTheActiveSheetEvenWhenAnotherIsNamed) {
  Workbook wb;
  wb.sheets.push_back(Shared<Sheet>::make("Sheet2"));
  open(std::move(wb));
  const StyleId bold = intern([](Style& s) { s.font.bold = true; });
  put("A1", Value::number(1), bold);  // the active cell of Sheet1 is bold
  // The `sheet` and `range` parameters choose where to write, not where the toggle looks. C3 on
  // Sheet2 is not bold, so a toggle that started there would return true.
  EXPECT_EQ(ok("home.bold", {{"sheet", "Sheet2"}, {"range", "C3"}}), (JsonValue{{"on", false}}));
  EXPECT_FALSE(style_at("C3", 1).font.bold);
  EXPECT_TRUE(style_at("A1", 0).font.bold);
}

}  // namespace
}  // namespace tavix::format_test
