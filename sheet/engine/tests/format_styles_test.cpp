// Named cell styles.
#include <gtest/gtest.h>

#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/tests/format_fixture.h"

namespace tavix::format_test {
namespace {

// Follows a cell style from its name to the cell. `builtin_cell_style` turns a name and a theme
// into a style or none, `new_cell_style_command` saves a style in the workbook's `cell_styles`,
// and `home.cellStyle` applies a name from either source. Which source answers depends on the
// exact spelling, so the tests use names that differ only in case.
TEST(BuiltinCellStyle, AccentRules) {
  const Theme theme = Theme::default_theme();
  struct Case {
    std::string_view name;
    std::optional<Color> fill;  // none: not a style
    uint8_t font_theme = 0;
  };
  // Accent N takes theme colour N + 3, so Accent6 is 9. The tint is 1000 - 10 x percent: 40% gives
  // 600. A negative percentage stops at 1000, an unreadable one gives 0, and a number outside 1 to
  // 6 is no style.
  const Case cases[] = {
      {"Accent1", Color::from_theme(4, 0), 0},
      {"Accent+06", Color::from_theme(9, 0), 0},
      {"20% - Accent1", Color::from_theme(4, 800), 1},
      {"60% - Accent6", Color::from_theme(9, 400), 0},
      {"+40% - Accent2", Color::from_theme(5, 600), 1},
      {"-5% - Accent2", Color::from_theme(5, 1000), 1},
      {"x% - Accent2", Color::from_theme(5, 0), 0},
      {"Accent7", std::nullopt},
      {"Accent0", std::nullopt},
      {"Accent", std::nullopt},
      {"20% - Accent9", std::nullopt},
      {"good", std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::optional<Style> s = builtin_cell_style(k.name, theme);
    ASSERT_EQ(s.has_value(), k.fill.has_value());
    if (!s) continue;
    EXPECT_EQ(s->fill.fg, *k.fill);
    EXPECT_EQ(s->fill.pattern, FillPattern::Solid);
    EXPECT_EQ(s->font.color, Color::from_theme(k.font_theme));
  }
  Theme changed = theme;
  changed.major_font = "Georgia";
  EXPECT_EQ(builtin_cell_style("Title", changed)->font.name, "Georgia");
  EXPECT_EQ(builtin_cell_style("Heading 2", theme)->borders.bottom,
            (BorderLine{BorderLineStyle::Thick, Color::from_theme(4, 500)}));
}

TEST_F(FormatTest, CellStyleKeepsOrReplacesTheNumberFormat) {
  open();
  // Bold and a number format together show what a style replaces: "Good" drops the bold but keeps
  // "0.00".
  const StyleId fmt = intern([](Style& s) {
    s.num_fmt = SharedStr("0.00");
    s.font.bold = true;
  });
  put("A1", Value::number(1), fmt);
  ok("home.cellStyle", {{"range", "A1"}, {"name", "Good"}});
  EXPECT_EQ(style_at("A1").num_fmt.view(), "0.00");
  EXPECT_EQ(style_at("A1").fill.fg, Color::from_rgb(0xC6EFCE));
  EXPECT_FALSE(style_at("A1").font.bold);
  // "Percent" changes the number format alone, so the fill from "Good" stays.
  ok("home.cellStyle", {{"range", "A1"}, {"name", "Percent"}});
  EXPECT_EQ(style_at("A1").num_fmt.view(), "0%");
  EXPECT_EQ(style_at("A1").fill.fg, Color::from_rgb(0xC6EFCE));
  ok("home.cellStyle", {{"range", "A1"}});  // Normal
  EXPECT_EQ(style_at("A1").fill, Fill{});
  EXPECT_EQ(style_at("A1").num_fmt.view(), "0%");

  // Built-in names match by exact case, and no saved style answers here.
  auto got = run("home.cellStyle", {{"range", "A1"}, {"name", "good"}});
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "invalid parameters for `home.cellStyle`: unknown cell style `good`");
}

TEST_F(FormatTest, UserStylesWinAndAreReplacedCaseInsensitively) {
  open();
  const StyleId blue = intern([](Style& s) { s.fill = Fill{FillPattern::Solid, Color::from_rgb(0x0000FF), {}}; });
  put("C3", Value::number(1), blue);
  auto saved = new_cell_style_command(state, {{"name", "Good"}, {"fromCell", "C3"}});
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(*saved, (JsonValue{{"name", "Good"}}));
  // The saved style is found despite the lower case, which the built-in would not be.
  ok("home.cellStyle", {{"range", "A1"}, {"name", "good"}});
  EXPECT_EQ(style_at("A1").fill.fg, Color::from_rgb(0x0000FF));

  ASSERT_TRUE(new_cell_style_command(state, {{"name", "Mine"}}));
  ASSERT_TRUE(new_cell_style_command(state, {{"name", "MINE"}}));
  const auto& list = *book().cell_styles;
  // "Good" and one other: "MINE" took the place of "Mine" and brought its own spelling.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.back().first, "MINE");

  // A user "Comma" is a full style; the exact name applies only its format.
  ASSERT_TRUE(new_cell_style_command(state, {{"name", "Comma"}, {"fromCell", "C3"}}));
  ok("home.cellStyle", {{"range", "B1"}, {"name", "Comma"}});
  EXPECT_EQ(style_at("B1").fill, Fill{});
  // Any other spelling passes by the built-in and reaches the saved style with its blue fill.
  ok("home.cellStyle", {{"range", "B1"}, {"name", "comma"}});
  EXPECT_EQ(style_at("B1").fill.fg, Color::from_rgb(0x0000FF));

  auto bad = new_cell_style_command(state, {{"name", 3}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "invalid parameters for `home.newCellStyle`: missing `name`");
}

TEST(AddIns, AnswersTheHintWithoutAWorkbook) {
  // A bare state with no window, so the command must answer without looking for one.
  EngineState state;
  auto got = add_ins_command(state, JsonValue::object());
  ASSERT_TRUE(got);
  EXPECT_EQ((*got)["addIns"], JsonValue::array());
  EXPECT_EQ((*got)["hint"], "Use tabellium-cli mcp or Automate \xE2\x80\xBA scripts");
}

}  // namespace
}  // namespace tavix::format_test
