/*
 * Checks the colour arithmetic and text forms directly, and the grid, menus and dialog through a
 * FrameDriver that replays input frame by frame and records what was painted. The interface tests
 * follow one pattern: draw a frame, find a swatch or label among the recorded calls, click there,
 * then read the result from the editor, its session or the picked text. Because the widgets are
 * redrawn each frame, the draw callbacks put the layout back at the same place or use fixed
 * rectangles, so positions from an earlier frame stay good.
 */
#include <gtest/gtest.h>

#include "word/ui/colors/colour_grid.h"
#include "word/ui/colors/more_colors.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word::ui {
namespace {

using tavix::word::Rgb;
using test::centre;
using test::EditorFixture;
using test::FrameDriver;

// The halves show truncation: 255 * 0.5 = 127.5 gives 7F and 10 * 0.75 = 7.5 gives 07, where
// rounding would give 80 and 08. White tinted lighter and a tint of 0 must come back unchanged.
TEST(ApplyTint, TowardWhiteAndBlackTruncated) {
  const auto tinted = [&](const auto& in, const auto& t) { return apply_tint(in, t).to_hex(); };
  expect_calls<Rgb, float, std::string_view>(tinted, {
      {{0, 100, 255}, 0.8f, "CCE0FF"},    {{0, 0, 0}, 0.8f, "CCCCCC"},
      {{255, 255, 255}, -0.5f, "7F7F7F"}, {{255, 0, 10}, -0.25f, "BF0007"},
      {{12, 34, 56}, 0.f, "0C2238"},      {{255, 255, 255}, 0.4f, "FFFFFF"},
  });
}

TEST(ThemeRow, ColumnOrderAndMissingSlots) {
  std::vector<Rgb> theme;
  // The red channel carries the slot number, and tint 0 leaves it alone, so row[i].r tells which
  // slot landed in column i.
  for (std::uint8_t i = 0; i < 10; ++i) theme.push_back({i, 0, 0});
  auto row = theme_row(theme, 0);
  ASSERT_EQ(row.size(), 10u);
  // Written out here and not taken from kThemeColumnOrder, so a change to that constant fails the
  // test.
  const std::uint8_t order[] = {1, 0, 3, 2, 4, 5, 6, 7, 8, 9};
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(row[i].r, order[i]);
  // Three slots: 1, 0 and 2; the rest are left out, not drawn grey.
  theme.resize(3);
  row = theme_row(theme, 0);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[0].r, 1);
  // Slot 2 belongs in the fourth column, but slot 3 before it is missing, so it moves left to the
  // third.
  EXPECT_EQ(row[2].r, 2);
  // Eleven colours: only the first ten count.
  theme.assign(11, Rgb{9, 9, 9});
  EXPECT_EQ(theme_row(theme, 0).size(), 10u);
}

TEST(ColourGrid, PicksStandardAndThemeColours) {
  FrameDriver d;
  std::optional<std::string> picked;
  std::vector<Rgb> theme = {{0, 0, 0}, {255, 255, 255}, {10, 20, 30}};
  std::vector<Rect> swatches;
  d.draw = [&](Ui& ui) {
    ui.origin = ui.cursor = {0, 0};
    // Stored just when there is a pick, so a later frame without a click does not wipe the answer.
    if (auto p = color_palette_grid(ui, theme)) picked = p;
  };
  d.frame();
  // The grid fills nothing but swatches, so the fills come in layout order: 0 to 17 are the theme
  // rows, three to a row, and 18 to 27 the standard row.
  for (const auto& c : d.painter.calls)
    if (c.kind == "fill") swatches.push_back(c.rect);
  // Six rows of three theme swatches and the ten standard ones.
  ASSERT_EQ(swatches.size(), 6u * 3 + 10);
  // Index 18 + 4 is the fifth standard colour.
  d.click(centre(swatches[18 + 4]));
  EXPECT_EQ(picked, "92D050");
  // Row 0, first column: slot 1, white, as stored.
  d.click(centre(swatches[0]));
  EXPECT_EQ(picked, "FFFFFF");
  // Row 1 (0.8), second column: slot 0, black tinted.
  d.click(centre(swatches[4]));
  EXPECT_EQ(picked, "CCCCCC");
  // The hint of the first standard swatch.
  d.move(centre(swatches[18]));
  d.input.time += 1;
  d.frame();
  EXPECT_TRUE(d.shows("#C00000"));
}

// A colour menu opened over the whole of "Ciao", drawn while it stays open.
struct ColourMenuTest : EditorFixture {
  FrameDriver d;
  // Selects the text first so that a colour command has something to act on. An ASSERT that fails
  // in here ends this helper and not the test that called it.
  void open_menu(ColourMenuKind kind) {
    make("Ciao");
    ASSERT_TRUE(editor->run_command("select.all", JsonValue::object()));
    d.memory.open_menu = kind == ColourMenuKind::font ? "split:format.color" : "split:format.highlight";
    d.draw = [this, kind](Ui& ui) {
      // Tests open_menu as the menu's owner would, so the menu stops being drawn once a choice has
      // cleared it.
      if (!ui.memory.open_menu.empty()) colour_menu(ui, *editor, kind, {{0, 0}, {30, 20}}, theme_colours(*editor));
    };
    d.frame();
  }
};

TEST_F(ColourMenuTest, ColourMenuRunsTheColourCommand) {
  open_menu(ColourMenuKind::font);
  ASSERT_TRUE(d.text_at("Automatic"));
  // text_at gives the label's corner, and two units inward is within the row that takes the click.
  d.click({d.text_at("Automatic")->x + 2, d.text_at("Automatic")->y + 2});
  EXPECT_TRUE(d.memory.open_menu.empty());
  // Reads the formatting back from the session, which shows that the command reached the document
  // and not merely that the menu closed.
  auto st = editor->session->execute("format.state", JsonValue::object());
  ASSERT_TRUE(st);
  EXPECT_EQ((*st)["color"], "auto");
}

// The highlight menu offers the shades the document paints with, each
// under the name the highlight command takes: Dark Yellow paints 808000.
TEST_F(ColourMenuTest, HighlightMenuOffersTheModelsShadesUnderTheirNames) {
  open_menu(ColourMenuKind::highlight);
  std::vector<Rect> swatches;
  std::vector<ImU32> shades;
  // The 15 x 15 size tells swatches from the panel's own fill, which goes through the same painter
  // call.
  for (const auto& c : d.painter.calls)
    if (c.kind == "fill" && c.rect.max.x - c.rect.min.x == 15 && c.rect.max.y - c.rect.min.y == 15) {
      swatches.push_back(c.rect);
      shades.push_back(c.colour);
    }
  const std::string_view hexes[] = {"FFFF00", "00FF00", "00FFFF", "FF00FF", "0000FF", "FF0000", "000080", "008080",
                                    "008000", "800080", "800000", "808000", "808080", "C0C0C0", "000000"};
  ASSERT_EQ(shades.size(), std::size(hexes));
  for (std::size_t i = 0; i < std::size(hexes); ++i) {
    SCOPED_TRACE(hexes[i]);
    EXPECT_EQ(shades[i], to_imgui(*Rgb::parse_hex(hexes[i])));
  }
  // Index 11 is 808000. The menu sends the highlight's name and the state answers with its shade,
  // so this checks that name and swatch belong together.
  d.click(centre(swatches[11]));
  EXPECT_TRUE(d.memory.open_menu.empty());
  EXPECT_EQ((*editor->session->execute("format.state", JsonValue::object()))["highlight"], "808000");
}

TEST(ColourTexts, HexShortHexAndRgbForms) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> hex;
  };
  // The accepted cases cover repeated "#", outer blanks, upper-case RGB without parentheses,
  // doubled parentheses and a leading plus; 10, 20, 30 are 0A, 14, 1E. The refused ones include a
  // channel over 255, two channels and five digits.
  const Case cases[] = {{"C00000", "C00000"},       {"  ##c00000 ", "C00000"}, {"0xC00000", "C00000"},
                        {"#abc", "AABBCC"},         {"rgb(192, 0, 0)", "C00000"}, {"RGB 1 2 3", "010203"},
                        {"rgb((+10,20,30))", "0A141E"}, {"rgb(256,0,0)", std::nullopt}, {"rgb(1,2)", std::nullopt},
                        {"C0000", std::nullopt},    {"red", std::nullopt},       {"", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const auto rgb = parse_color_text(c.text);
    ASSERT_EQ(rgb.has_value(), c.hex.has_value());
    if (rgb) EXPECT_EQ(rgb->to_hex(), *c.hex);
  }
  // Recent colours: readable ones, each once, at most ten.
  std::vector<std::string> texts = {"C00000", "nonsense", "#c00000", "00B050"};
  // Twenty more distinct colours push the list past the limit: after C00000 and 00B050 there is
  // room for the first eight of them.
  for (int i = 0; i < 20; ++i) texts.push_back(Rgb{std::uint8_t(i), 0, 0}.to_hex());
  const auto swatches = recent_swatches(texts);
  ASSERT_EQ(swatches.size(), 10u);
  EXPECT_EQ(swatches[0].to_hex(), "C00000");
  EXPECT_EQ(swatches[1].to_hex(), "00B050");
}

TEST(MoreColors, HueSaturationLightnessBothWays) {
  EXPECT_EQ(hsl_to_rgb(0, 1, 0.5f).to_hex(), "FF0000");
  EXPECT_EQ(hsl_to_rgb(120, 1, 0.5f).to_hex(), "00FF00");
  EXPECT_EQ(hsl_to_rgb(240, 1, 0.5f).to_hex(), "0000FF");
  // At lightness 1 the result is white whatever the hue and saturation.
  EXPECT_EQ(hsl_to_rgb(33, 0.4f, 1).to_hex(), "FFFFFF");
  MoreColorsDialog d = MoreColorsDialog::make(Rgb{0, 176, 80}, ColorTarget::for_command("format.color"));
  EXPECT_EQ(d.hex, "00B050");
  // Green is the largest channel, so the hue is 60 * (80 / 176 + 2) = 147.3, and the lightness is
  // half of 176 / 255, about 0.345.
  EXPECT_NEAR(d.hue, 147.3f, 0.1f);
  EXPECT_NEAR(d.saturation, 1, 1e-5);
  EXPECT_NEAR(d.lightness, 0.345f, 1e-3);
  // A grey keeps the hue it had.
  d.set_color({128, 128, 128});
  EXPECT_NEAR(d.hue, 147.3f, 0.1f);
  EXPECT_EQ(d.saturation, 0);
  const MoreColorsDialog black = MoreColorsDialog::make(std::nullopt, ColorTarget::for_command("format.color"));
  EXPECT_EQ(black.hex, "000000");
  EXPECT_FALSE(black.initial);
  // The command a target runs.
  auto [command, args] = color_command_call(ColorTarget::for_command("format.color"), "C00000");
  EXPECT_EQ(command, "format.color");
  EXPECT_EQ(args, (JsonValue{{"color", "C00000"}}));
  // The null at /shading/fill marks where the colour goes. Comparing the whole value also proves
  // that no extra top-level "color" is added.
  ColorTarget nested;
  nested.command = "para.shading";
  nested.pointer = "/shading/fill";
  nested.args = JsonValue{{"shading", {{"fill", nullptr}}}};
  EXPECT_EQ(color_command_call(nested, "FFF2CC").second, (JsonValue{{"shading", {{"fill", "FFF2CC"}}}}));
}

// A colour code pasted into Hex over its whole text (Ctrl+A, Ctrl+V) is the
// colour; the code typed before it is replaced, not added to.
TEST_F(EditorFixture, MoreColorsTakesAPastedHexCode) {
  make("Ciao");
  editor->more_colors = MoreColorsDialog::make(Rgb{0, 112, 192}, ColorTarget::for_command("format.color"));
  FrameDriver d;
  d.draw = [&](Ui& ui) {
    ui.clipboard = &clipboard;
    draw_more_colors(ui, *editor, {{0, 0}, {800, 600}});
  };
  d.frame();
  // The 320 x 236 panel is centred in 800 x 600, so its corner is (400 - 160, 300 - 118); the
  // offset (120, 52) falls inside the hex field, which spans 90 to 190 and 40 to 64.
  d.click({400 - 160 + 120, 300 - 118 + 52});
  // Selecting and pasting take a frame each, because a frame carries one chord.
  d.input.chord = "Ctrl+A";
  d.frame();
  clipboard.data.text = "00B050";
  d.input.chord = "Ctrl+V";
  d.frame();
  d.input.chord.clear();
  ASSERT_TRUE(editor->more_colors);
  // Had the paste been added to the old code, the text would be longer than six digits and rgb
  // would not have become 00B050.
  EXPECT_EQ(editor->more_colors->hex, "00B050");
  EXPECT_EQ(editor->more_colors->rgb.to_hex(), "00B050");
}

TEST_F(EditorFixture, MoreColorsOpensOnTheSelectionsColourAndItsChoiceBecomesRecent) {
  make("Ciao");
  ASSERT_TRUE(editor->run_command("select.all", JsonValue::object()));
  ASSERT_TRUE(editor->run_command("format.color", JsonValue{{"color", "0070C0"}}));
  FrameDriver d;
  d.memory.open_menu = "split:format.color";
  // Draws the menu before the dialog, as the menu's click is what creates the dialog.
  d.draw = [&](Ui& ui) {
    if (!ui.memory.open_menu.empty())
      colour_menu(ui, *editor, ColourMenuKind::font, {{0, 0}, {30, 20}}, theme_colours(*editor));
    draw_more_colors(ui, *editor, {{0, 0}, {800, 600}});
  };
  d.frame();
  // The colour set above came from a direct command, which does not enter the recent list; the
  // dialog's OK does.
  EXPECT_FALSE(d.shows("Recent Colors"));
  ASSERT_TRUE(d.text_at("More Colors…"));
  d.click({d.text_at("More Colors…")->x + 2, d.text_at("More Colors…")->y + 2});
  ASSERT_TRUE(editor->more_colors);
  ASSERT_TRUE(editor->more_colors->initial);
  EXPECT_EQ(editor->more_colors->initial->to_hex(), "0070C0");
  EXPECT_TRUE(d.memory.open_menu.empty());
  // Type a colour into the hex text and press OK.
  d.click({400 - 160 + 120, 300 - 118 + 52});
  // One backspace a frame for the six digits of 0070C0. On the way "007" reads as a short colour,
  // which does no harm since the typed code replaces it.
  for (int i = 0; i < 6; ++i) {
    d.input.backspace = true;
    d.frame();
  }
  d.type("00b050");
  EXPECT_EQ(editor->more_colors->rgb.to_hex(), "00B050");
  ASSERT_TRUE(d.text_at("OK"));
  d.click({d.text_at("OK")->x + 2, d.text_at("OK")->y + 2});
  EXPECT_FALSE(editor->more_colors);
  EXPECT_EQ((*editor->session->execute("format.state", JsonValue::object()))["color"], "00B050");
  // The slot comes from remember_slot = 1, which colour_menu sets on the target it hands to the
  // dialog.
  EXPECT_EQ(editor->color_slot_1, "00B050");
  // Typed in lower case but stored in the form to_hex writes, so the same colour typed differently
  // is one entry.
  EXPECT_EQ(editor->recent_colors, std::vector<std::string>{"00B050"});
  // The next menu shows it under "Recent Colors".
  d.memory.open_menu = "split:format.color";
  d.frame();
  EXPECT_TRUE(d.shows("Recent Colors"));
  // Cancel and Escape leave everything as it was.
  editor->more_colors = MoreColorsDialog::make(std::nullopt, ColorTarget::for_command("format.color"));
  d.input.escape = true;
  d.frame();
  EXPECT_FALSE(editor->more_colors);
  // Still the colour from the earlier OK: Escape closes the dialog without running its target,
  // whose black would otherwise show here.
  EXPECT_EQ((*editor->session->execute("format.state", JsonValue::object()))["color"], "00B050");
}

}  // namespace
}  // namespace tavix::word::ui
