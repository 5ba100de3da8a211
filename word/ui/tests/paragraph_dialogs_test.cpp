/*
 * Checks the starting states of the tabs dialog and of the borders and shading dialog. Paragraph
 * formatting is set through session commands, then the state is read either straight from its
 * builder or from the JSON of an opened dialog. The classification of a paragraph's borders into
 * one box setting is tested apart, on hand-made borders, since the borders dialog's state carries
 * that setting too.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "word/ui/detail/dialog.h"
#include "word/ui/detail/paragraph_dialogs.h"
#include "word/ui/editor.h"
#include "word/ui/tests/fakes.h"

namespace tavix::word::ui {
namespace {

using tavix::word::Border;
using tavix::word::Borders;
using tavix::word::BorderStyle;

// A side with no colour of its own.
Border side(float width, BorderStyle style = BorderStyle::Single) { return Border{style, width, std::nullopt, 0}; }

TEST(BorderBoxSetting, TheSettingFollowsTheSidesAndTheirWidths) {
  struct Case {
    const char* name;
    Borders borders;
    std::uint8_t setting;
    float width;
  };
  // Four equal sides give 1. With widths 0.5, 0.5, 1.5, 1.5 the setting is 2, and with the thick
  // pair first it is 3; both report the thinner width, 0.5. A fifth border or any other mix gives
  // 4. Sides of zero width or style None count as absent, so the last case falls back to 0 and the
  // width of 0.5.
  const Case cases[] = {
      {"none", Borders{}, 0, 0.5f},
      {"box", Borders{side(0.5f), side(0.5f), side(0.5f), side(0.5f), {}, {}}, 1, 0.5f},
      {"shadow", Borders{side(0.5f), side(0.5f), side(1.5f), side(1.5f), {}, {}}, 2, 0.5f},
      {"3-D", Borders{side(1.5f), side(1.5f), side(0.5f), side(0.5f), {}, {}}, 3, 0.5f},
      {"between makes it custom", Borders{side(0.5f), side(0.5f), side(0.5f), side(0.5f), side(0.5f), {}}, 4, 0.5f},
      {"uneven", Borders{side(0.5f), side(1), side(0.5f), side(1.5f), {}, {}}, 4, 0.5f},
      {"zero width and none do not count", Borders{side(0), side(1, BorderStyle::None), {}, {}, {}, {}}, 0, 0.5f},
  };
  for (const Case& c : cases) {
    const BorderBoxSetting got = border_box_setting(c.borders);
    EXPECT_EQ(got.setting, c.setting) << c.name;
    EXPECT_FLOAT_EQ(got.width, c.width) << c.name;
  }
  // One side alone is already custom, 4, and it supplies the style, width and colour shown, the
  // colour as six hex digits without a prefix.
  Borders bottom;
  bottom.bottom = Border{BorderStyle::Double, 2.25f, tavix::word::Rgb{0x12, 0x34, 0x56}, 0};
  const BorderBoxSetting only = border_box_setting(bottom);
  EXPECT_EQ(only.setting, 4);
  EXPECT_EQ(only.style, BorderStyle::Double);
  EXPECT_EQ(only.color, "123456");
  EXPECT_FLOAT_EQ(only.width, 2.25f);
  EXPECT_EQ((std::array{only.top, only.bottom, only.left, only.right, only.between}),
            (std::array{false, true, false, false, false}));
}

struct ParagraphDialogsTest : test::EditorFixture {};

TEST_F(ParagraphDialogsTest, TabsListTheUsableStopsAndTheDefaultInTheUnit) {
  make("testo");
  ASSERT_TRUE(session().execute(
      "para.tabs", JsonValue{{"set", {{{"pos", 36.0}, {"align", "left"}}, {{"pos", 90.0}, {"align", "right"}}}}}));
  auto st = tabs_dialog_state(session());
  ASSERT_TRUE(st);
  ASSERT_EQ(st->tabs.size(), 2u);
  EXPECT_EQ(st->selected, 0u);
  // The state keeps a second copy of the stops as they were found, which equals the working list
  // until something is edited.
  EXPECT_EQ(st->tabs, st->tabs_as_found);
  EXPECT_TRUE(st->to_clear.empty());
  EXPECT_FLOAT_EQ(st->default_tab, 0.5f);  // 36 pt in inches
  ASSERT_TRUE(session().execute("file.options", JsonValue{{"units", "centimeters"}}));
  // The same 36 pt default, half an inch, is 0.5 × 2.54 = 1.27 cm. The state is built again
  // because the unit is applied when it is read.
  EXPECT_NEAR(tabs_dialog_state(session())->default_tab, 1.27f, 0.001f);
}

TEST_F(ParagraphDialogsTest, TheBordersDialogOpensOnThePageItWasAskedFor) {
  make("testo");
  ASSERT_TRUE(session().execute("para.borders", JsonValue{{"kind", "bottom"}, {"width", 1.5}, {"color", "FF0000"}}));
  const char* names[] = {"borders", "pageBorders", "shading"};
  // The three names open one dialog and differ only in the page it starts on, 0 to 2. The single
  // bottom border makes the paragraph's setting 4, while the page, which has no borders, stays at
  // 0.
  for (int i = 0; i < 3; ++i) {
    auto d = open_dialog(names[i], *editor);
    ASSERT_TRUE(d);
    const JsonValue& st = d->state["bordersDialog"];
    EXPECT_EQ(st["pageIndex"], i) << names[i];
    EXPECT_EQ(st["paragraph"]["setting"], 4);
    EXPECT_EQ(st["paragraph"]["color"], "FF0000");
    EXPECT_EQ(st["page"]["setting"], 0);
    EXPECT_EQ(st["asFound"]["paragraph"], st["paragraph"]);
  }
  auto b = borders_dialog_state(session(), 9);
  // Page 9 does not exist and is brought down to the last one, 2. The as-found copy has no copy of
  // its own, so the nesting ends after one level.
  ASSERT_TRUE(b);
  EXPECT_EQ(b->page_index, 2);
  ASSERT_TRUE(b->as_found);
  EXPECT_EQ(b->as_found->paragraph, b->paragraph);
  EXPECT_FALSE(b->as_found->as_found);
  auto tabs = open_dialog("tabs", *editor);
  ASSERT_TRUE(tabs);
  // This paragraph has no tab stops, so no index can be selected and the field is null rather than
  // 0.
  EXPECT_TRUE(tabs->state["tabsDialog"]["selected"].is_null());
}

}  // namespace
}  // namespace tavix::word::ui
