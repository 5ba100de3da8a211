/*
 * Checks the colour picker from its arithmetic up to the menu. The first tests call the tint and
 * theme row helpers directly. The later ones draw the grid or the menu through a FrameDriver, find
 * swatches and labels in what was painted, and click at those places. The menu test also runs on a
 * real editor, so the click has to reach the session's format state.
 */
#include <gtest/gtest.h>

#include "word/ui/detail/colour_grid.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"

namespace tavix::word::ui {
namespace {

using tavix::word::Rgb;
using test::centre;
using test::EditorFixture;
using test::FrameDriver;

TEST(ApplyTint, TowardWhiteAndBlackTruncated) {
  struct Case {
    Rgb in;
    float t;
    std::string_view hex;
  };
  // A positive tint moves a channel toward 255 and a negative one scales it toward 0, dropping the
  // fraction: 100 + 155 * 0.8 = 224 (E0), and 255 * 0.5 = 127.5 gives 7F, not 80.
  const Case cases[] = {{{0, 100, 255}, 0.8f, "CCE0FF"},  {{0, 0, 0}, 0.8f, "CCCCCC"},
                        {{255, 255, 255}, -0.5f, "7F7F7F"}, {{255, 0, 10}, -0.25f, "BF0007"},
                        {{12, 34, 56}, 0.f, "0C2238"},       {{255, 255, 255}, 0.4f, "FFFFFF"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(apply_tint(c.in, c.t).to_hex(), c.hex);
  }
}

TEST(ThemeRow, ColumnOrderAndMissingSlots) {
  std::vector<Rgb> theme;
  for (std::uint8_t i = 0; i < 10; ++i) theme.push_back({i, 0, 0});
  auto row = theme_row(theme, 0);
  ASSERT_EQ(row.size(), 10u);
  // The first two pairs of slots are swapped; slots 4 to 9 keep their places.
  const std::uint8_t order[] = {1, 0, 3, 2, 4, 5, 6, 7, 8, 9};
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(row[i].r, order[i]);
  // Three slots: 1, 0 and 2; the rest are left out, not drawn grey.
  theme.resize(3);
  row = theme_row(theme, 0);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[0].r, 1);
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
    if (auto p = color_palette_grid(ui, theme)) picked = p;
  };
  d.frame();
  // The rectangles are copied from the first frame, in paint order, so the indexes below depend on
  // the theme rows being filled before the standard colours.
  for (const auto& c : d.painter.calls)
    if (c.kind == "fill") swatches.push_back(c.rect);
  // Six rows of three theme swatches and the ten standard ones.
  ASSERT_EQ(swatches.size(), 6u * 3 + 10);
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
  // The hint needs the pointer to rest, so the clock moves on before the next frame.
  d.input.time += 1;
  d.frame();
  EXPECT_TRUE(d.shows("#C00000"));
}

TEST_F(EditorFixture, ColourMenuRunsTheColourCommand) {
  make("Ciao");
  ASSERT_TRUE(editor->run_command("select.all", JsonValue::object()));
  FrameDriver d;
  d.memory.open_menu = "split:format.color";
  d.draw = [&](Ui& ui) {
    // Choosing an entry clears open_menu, and the guard then stops the menu from being drawn
    // again.
    if (!ui.memory.open_menu.empty())
      colour_menu(ui, *editor, ColourMenuKind::font, {{0, 0}, {30, 20}}, theme_colours(*editor));
  };
  d.frame();
  ASSERT_TRUE(d.text_at("Automatic"));
  d.click({d.text_at("Automatic")->x + 2, d.text_at("Automatic")->y + 2});
  EXPECT_TRUE(d.memory.open_menu.empty());
  auto st = editor->session->execute("format.state", JsonValue::object());
  ASSERT_TRUE(st);
  EXPECT_EQ((*st)["color"], "auto");
}

}  // namespace
}  // namespace tavix::word::ui
