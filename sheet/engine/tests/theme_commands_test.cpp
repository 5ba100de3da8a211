/*
 * Checks the theme commands and then the order of the command catalogs. The first tests look at
 * the preset table and the colour parser directly. The fixture tests then send commands through
 * the engine and read the theme, images, undo list and error text back from the window. A second
 * block compares the ids of the command families with fixed lists and checks where the records
 * stand in the registry. Colours given as text are hexadecimal throughout, and that decides the
 * expected numbers.
 */
#include "sheet/engine/detail/theme_commands.h"

#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

class Themes : public EditFixture {
protected:
  // Follows the window's workbook pointer on each call, so a test reads the theme of the workbook
  // that is current after a command.
  const Theme& theme() { return window().workbook->theme; }
  // Builds a list of twelve entries: `first`, then "+1" to "+11". Passing an unparsable `first`
  // leaves eleven valid colours in a list that still has twelve entries.
  JsonValue twelve(std::string_view first = "#102030") {
    JsonValue colors = JsonValue::array();
    colors.push_back(first);
    for (int i = 1; i < 12; ++i) colors.push_back("+" + std::to_string(i));
    return colors;
  }
};

TEST(ThemePresets, OrderAndLookup) {
  const auto presets = theme_presets();
  ASSERT_EQ(presets.size(), 7u);
  const char* names[] = {"Corallo", "Slate", "Meadow", "Ember", "Ocean", "Orchid", "Graphite"};
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(presets[i].name, names[i]);
    EXPECT_EQ(presets[i].major_font, "");
  }
  EXPECT_EQ(presets[0].colors, Theme::default_theme().colors);
  // Lookup ignores letter case but does not trim, so "GRAPHITE" is found and "Ocean " with its
  // trailing space is not. Callers must expect a null pointer for an unknown name.
  EXPECT_EQ(find_theme_preset("GRAPHITE")->colors[7], 0x3C78D8u);
  EXPECT_EQ(find_theme_preset("Graphite")->colors[10], 0x3C78D8u);
  EXPECT_EQ(find_theme_preset("Ocean "), nullptr);
}

TEST(ThemePresets, ColorTexts) {
  // Leading `#` signs and one `+` are skipped and the rest is read in base 16. The limit is the
  // 32-bit value, not the number of digits: "000000000FF" has eleven digits and gives 0xFF, while
  // "100000000" is one more than 0xFFFFFFFF and is refused. A sign with no digits after it, or a
  // trailing space, also fails.
  expect_results<const char*, std::optional<uint32_t>>(parse_theme_color, {
      {"#FF0000", 0xFF0000}, {"##1f", 0x1F}, {"+ABC", 0xABC}, {"AABBCCDD", 0xAABBCCDD},
      {"100000000", std::nullopt}, {"", std::nullopt}, {"#", std::nullopt}, {"-1", std::nullopt},
      {"12 ", std::nullopt}, {"xyz", std::nullopt}, {"+-1", std::nullopt}, {"000000000FF", 0xFF},
  });
}

TEST_F(Themes, PresetByNameKeepsTheCallersLetters) {
  run("pageLayout.theme", {{"name", "slate"}});
  EXPECT_EQ(theme().name, "slate");
  EXPECT_EQ(theme().colors, find_theme_preset("Slate")->colors);
  // The presets hold an empty major font, so applying one without a font parameter ends with
  // "Calibri", not with an empty name.
  EXPECT_EQ(theme().major_font, "Calibri");
  EXPECT_EQ(window().undo.size(), 1u);

  // Without a name the command goes back to the default theme instead of keeping "slate", so the
  // colours change too. The number given for `minorFont` is not a string and is passed over
  // without an error.
  run("pageLayout.theme", {{"majorFont", "Georgia"}, {"minorFont", 3}});
  EXPECT_EQ(theme().name, "Corallo");
  EXPECT_EQ(theme().colors, Theme::default_theme().colors);
  EXPECT_EQ(theme().major_font, "Georgia");
  EXPECT_EQ(theme().minor_font, "Calibri");
}

TEST_F(Themes, CustomColours) {
  run("pageLayout.theme", {{"name", "Mine"}, {"colors", twelve()}});
  EXPECT_EQ(theme().name, "Mine");
  EXPECT_EQ(theme().colors[0], 0x102030u);
  // The last entry is "+11", read as hexadecimal: 0x11, which is 17 and not eleven.
  EXPECT_EQ(theme().colors[11], 0x11u);

  // One bad entry makes the whole list unusable, and the name must then be a known preset. "Other"
  // is none, so the command is refused and the theme stays "Mine".
  JsonValue eleven = twelve("nothex");
  EXPECT_EQ(error_of("pageLayout.theme", {{"name", "Other"}, {"colors", eleven}}),
            "invalid parameters for `pageLayout.theme`: unknown theme `Other`");
  EXPECT_EQ(theme().name, "Mine");
  // Eleven valid colours fall back to the name's preset.
  run("pageLayout.theme", {{"name", "Ember"}, {"colors", eleven}});
  EXPECT_EQ(theme().colors, find_theme_preset("Ember")->colors);
}

TEST_F(Themes, ThemeColorsKeepsTheCurrentName) {
  run("pageLayout.theme", {{"name", "Mine"}, {"colors", twelve()}});
  run("pageLayout.themeColors", {{"colors", twelve("#ABCDEF")}});
  EXPECT_EQ(theme().name, "Mine");
  EXPECT_EQ(theme().colors[0], 0xABCDEFu);
  EXPECT_EQ(window().undo.size(), 2u);  // the inner command pushes no step of its own
  // With neither name nor colours, the current name "Mine" is passed on and looked up as a preset.
  // The error names `pageLayout.theme` because the inner command raises it.
  EXPECT_EQ(error_of("pageLayout.themeColors"), "invalid parameters for `pageLayout.theme`: unknown theme `Mine`");
  run("pageLayout.themeColors", {{"name", "orchid"}});
  EXPECT_EQ(theme().colors, find_theme_preset("Orchid")->colors);
}

TEST_F(Themes, BackgroundClearRemovesOnlyBackgrounds) {
  Image a, b, c;
  a.id = 1;
  a.alt = "Sheet background";
  b.id = 2;
  b.alt = "logo";
  c.id = 3;
  c.alt = "Sheet background";
  // Only the alt text tells a background from an ordinary picture, so images 1 and 3 go and the
  // logo stays. Clearing again finds nothing to remove and leaves the logo in place.
  sheet_mut().images = {a, b, c};
  EXPECT_TRUE(run("pageLayout.background", {{"clear", true}}).is_null());
  ASSERT_EQ(sheet().images.size(), 1u);
  EXPECT_EQ(sheet().images[0].id, 2u);
  run("pageLayout.background", {{"clear", true}});
  EXPECT_EQ(sheet().images.size(), 1u);
}

TEST_F(Themes, Refusals) {
  window().workbook_mut().active_sheet = 4;
  EXPECT_EQ(error_of("pageLayout.background", {{"clear", true}}), "no such sheet");
  EngineState empty;
  for (std::string_view id : {"pageLayout.theme", "pageLayout.themeColors", "pageLayout.background"}) {
    CommandResult r = execute_command(empty, id, JsonValue::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "command `" + std::string(id) + "` is not available right now: no workbook open");
  }
  // Called directly, the command functions make their own check and return the bare reason.
  // `execute_command` puts the "not available right now" text in front of it.
  EXPECT_EQ(theme_colors_command(empty, JsonValue::object()).error(), "no workbook open");
  EXPECT_EQ(background_command(empty, {{"clear", true}}).error(), "no workbook open");
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// The views point at the text of the records' ids and copy nothing, so they must not outlive that
// text.
std::vector<std::string_view> ids_of(const std::vector<CommandRecord>& records) {
  std::vector<std::string_view> ids;
  for (const CommandRecord& r : records) ids.push_back(r.id);
  return ids;
}

// The View tab's, page layout, theme and ink records sit in their families
// in their final order.
TEST(CommandFamilies, PageLayoutThemeAndDrawRecordsInOrder) {
  const std::vector<std::string_view> view{
      "view.freezePanes",       "view.freezeTopRow",        "view.freezeFirstColumn",    "view.unfreezePanes",
      "view.gridlines",         "view.headings",            "view.showZeros",            "view.rightToLeft",
      "view.zoom",              "view.zoom100",             "view.formulaBar",           "view.zoomToSelection",
      "pageLayout.orientation", "pageLayout.size",          "pageLayout.margins",        "pageLayout.printArea",
      "pageLayout.printTitles", "pageLayout.scaleToFit",    "pageLayout.printGridlines", "pageLayout.printHeadings",
      "pageLayout.breaks",      "pageLayout.headerFooter", "pageLayout.theme"};
  EXPECT_EQ(ids_of(view_catalog()), view);
  EXPECT_EQ(ids_of(draw_catalog()), (std::vector<std::string_view>{"draw.pen", "draw.eraser", "draw.lasso",
                                                                    "draw.stroke", "draw.inkToShape"}));
  const auto table = command_registry();
  // The index is a pointer difference, so `find_command` has to return a record inside the array
  // that `command_registry` exposes. An unknown id fails the test but counts as 0, which lets the
  // remaining checks run.
  const auto index = [&](std::string_view id) {
    const CommandRecord* r = find_command(id);
    EXPECT_NE(r, nullptr) << id;
    return r == nullptr ? 0 : r - table.data();
  };
  EXPECT_LT(index("pageLayout.theme"), index("pageLayout.themeColors"));
  // Adding one and testing for equality demands direct neighbours, whereas the `EXPECT_LT` checks
  // allow other records in between.
  EXPECT_EQ(index("pageLayout.themeColors") + 1, index("pageLayout.themeFonts"));
  EXPECT_EQ(index("pageLayout.themeFonts") + 1, index("pageLayout.themeEffects"));
  EXPECT_EQ(index("pageLayout.themeEffects") + 1, index("pageLayout.background"));
  EXPECT_LT(index("pageLayout.background"), index("formulas.useInFormula"));
  EXPECT_LT(index("formulas.useInFormula"), index("draw.pen"));
  EXPECT_LT(index("draw.inkToShape"), index("file.exportPdf"));
  for (std::string_view id : view) {
    const CommandRecord* r = find_command(id);
    ASSERT_NE(r, nullptr);
    // The formula bar is an application option: neither logged nor undone.
    EXPECT_EQ(r->recordable && r->undoable, id != "view.formulaBar") << id;
    EXPECT_FALSE(r->shortcut) << id;
  }
}

}  // namespace
}  // namespace tavix
