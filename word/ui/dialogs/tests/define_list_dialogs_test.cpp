/*
 * Checks the starting state of the dialog that defines a multilevel list, in two steps. The first
 * tests convert a single level into the values shown, with its limits and units, and need no
 * session. The fixture tests then build a document with a custom list and check which list the
 * state is taken from, depending on the caret's paragraph and its style, and which styles it
 * offers.
 */
#include <gtest/gtest.h>

#include "word/ui/dialogs/detail/define_list_dialogs.h"
#include "word/engine/tests/session_door.h"

namespace tavix::word::ui {
namespace {

TEST(DefineListDialog, LevelsAsTheDialogShowsThem) {
  struct Case {
    const char* what;
    std::uint32_t index;
    bool restart;
    std::optional<std::uint8_t> restart_after;
    std::uint32_t start;
    bool want_restart;
    std::uint8_t want_after;
    std::int32_t want_start;
  };
  // The index counts from 0 while the level shown to restart after counts from 1, so index 5
  // restarts after level 5 by default. The first level has none above it and shows 1. A stored 0
  // turns the restart off and shows the level above, 4 for index 4. A stored 12 is cut to 8, and a
  // start of 40000 to 32767.
  const Case cases[] = {
      {"never restarts", 3, false, std::nullopt, 1, false, 3, 1},
      {"restart after level zero means never", 4, true, 0, 1, false, 4, 1},
      {"first level without a level above", 0, true, std::nullopt, 1, true, 1, 1},
      {"sixth level restarts after the fifth", 5, true, std::nullopt, 7, true, 5, 7},
      {"too deep a level is the last", 2, true, 12, 40000, true, 8, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Level level;
    level.restart = c.restart;
    level.restart_after = c.restart_after;
    level.start = c.start;
    const ListLevelState s = list_level_state(level, c.index, MeasureUnits::points);
    EXPECT_EQ(s.restart, c.want_restart);
    EXPECT_EQ(s.restart_after, c.want_after);
    EXPECT_EQ(s.start, c.want_start);
  }
}

TEST(DefineListDialog, LengthsInTheInterfaceUnit) {
  Level level;
  level.indent = 36;
  level.hanging = 18;
  level.text = "%1)";
  level.style = "Heading1";
  level.align = Align::Center;
  level.suffix = LevelSuffix::Space;
  level.chr.bold = true;
  ListLevelState s = list_level_state(level, 0, MeasureUnits::centimeters);
  // Lengths are stored in points, 72 to the inch: 36 points are half an inch, 1.27 cm, and 18
  // points are 0.635 cm.
  EXPECT_NEAR(s.indent_at, 1.27f, 1e-4);
  EXPECT_NEAR(s.aligned_at, 0.635f, 1e-4);
  // Without a tab of its own the tab shows at the indent.
  EXPECT_FALSE(s.has_tab);
  EXPECT_FLOAT_EQ(s.tab_at, s.indent_at);
  EXPECT_EQ(s.text, "%1)");
  // The format was not set on the level, so this is the default one under the name the dialog
  // uses.
  EXPECT_EQ(s.format, "decimal");
  EXPECT_EQ(s.style, "Heading1");
  EXPECT_EQ(s.align, "center");
  EXPECT_EQ(s.follow, "space");
  EXPECT_TRUE(s.bold);
  EXPECT_FALSE(s.italic);
  level.tab = 72;
  s = list_level_state(level, 0, MeasureUnits::inches);
  EXPECT_TRUE(s.has_tab);
  // With a tab of its own the level no longer follows the indent: 72 points show as 1 inch beside
  // an indent of 0.5.
  EXPECT_FLOAT_EQ(s.tab_at, 1);
  EXPECT_FLOAT_EQ(s.indent_at, 0.5f);
}

// Holds a small document and a numbered list whose first level alone is altered, to "%1 -", so a
// test can tell it from the default list by that text.
struct DefineListFixture : ::testing::Test {
  Session s{Document::from_plain_text("one\ntwo\n")};
  std::uint32_t roman = 0;
  void SetUp() override {
    s.state().options.units = MeasureUnits::points;
    auto id = s.state().document.numbering.mut().add_list(ListTemplate{ListTemplate::Kind::Numbered, 0});
    ASSERT_TRUE(id);
    roman = *id;
    // The levels are copied, changed and added as another list, whose id then replaces the first
    // one in roman.
    std::vector<Level> levels = *s.list_levels(roman);
    levels[0].format = NumFormat::UpperRoman;
    levels[0].text = "%1 -";
    auto changed = s.state().document.numbering.mut().add(levels, std::nullopt);
    ASSERT_TRUE(changed);
    roman = *changed;
  }
  // The index must name an existing top-level paragraph of the body. The reference is writable, so
  // tests change the paragraph's properties directly.
  ParaProps& props(std::uint32_t i) { return (*s.state().document.paragraph_at_or_err(StoryRef::body(), {i}))->props.mut(); }
  static Style paragraph_style(std::string id, std::string name) {
    Style style;
    style.id = std::move(id);
    style.name = std::move(name);
    return style;
  }
};

// The paragraph's own numbering comes before its style's, and the default list serves when neither
// gives a list the document has.
TEST_F(DefineListFixture, StartsFromTheListAtTheCaret) {
  Style numbered = paragraph_style("Numbered", "Numbered");
  numbered.para.numbering = NumRef{roman, 0};
  s.state().document.styles.mut().insert_or_replace(numbered);
  struct Case {
    const char* what;
    std::optional<std::string> style;
    std::optional<NumRef> own;
    std::string want_text;
  };
  // The second case refers to level 2, yet the state holds the whole list and still selects level
  // 0. In the last case the paragraph's list id 0 switches off the numbering its style would give.
  const Case cases[] = {
      {"not numbered: the default list", std::nullopt, std::nullopt, "%1."},
      {"its own list", std::nullopt, NumRef{roman, 2}, "%1 -"},
      {"its style's list", "Numbered", std::nullopt, "%1 -"},
      {"a list the document lacks: the default", std::nullopt, NumRef{roman + 40, 0}, "%1."},
      {"numbering switched off", "Numbered", NumRef{0, 0}, "%1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both properties are written in every round, so nothing carries over from the case before.
    props(0).style = c.style;
    props(0).numbering = c.own;
    s.set_selection(Selection::collapsed_at(Pos{StoryRef::body(), {0}, 1}));
    const DefineListState st = define_list_state(s);
    ASSERT_EQ(st.levels.size(), 9u);
    EXPECT_EQ(st.levels[0].text, c.want_text);
    // Only the first level was altered, so the second reads the same in the custom list and in the
    // default one.
    EXPECT_EQ(st.levels[1].text, "%2.");
    EXPECT_EQ(st.selected_level, 0u);
  }
}

TEST_F(DefineListFixture, OffersTheVisibleParagraphStylesByName) {
  StyleSheet& sheet = s.state().document.styles.mut();
  // The sheet is emptied first so that the expected list can be exact, with no built-in styles in
  // it.
  sheet.styles.clear();
  Style hidden = paragraph_style("Secret", "Secret");
  hidden.hidden = true;
  sheet.insert_or_replace(hidden);
  Style strong = paragraph_style("Strong", "Strong");
  strong.kind = StyleKind::Character;
  sheet.insert_or_replace(strong);
  // With only a hidden paragraph style and a visible character style in the sheet, nothing is
  // offered.
  EXPECT_TRUE(define_list_state(s).styles.empty());
  sheet.insert_or_replace(paragraph_style("Zeta", "zeta"));
  sheet.insert_or_replace(paragraph_style("B2", "Beta"));
  sheet.insert_or_replace(paragraph_style("A1", "Beta"));
  sheet.insert_or_replace(paragraph_style("Q", "Quote"));
  using P = std::pair<std::string, std::string>;
  // The pairs are id and name, sorted by name. The two styles named "Beta" keep the order they
  // were added in, B2 before A1, so the id does not decide a tie.
  EXPECT_EQ(define_list_state(s).styles,
            (std::vector<P>{{"B2", "Beta"}, {"A1", "Beta"}, {"Q", "Quote"}, {"Zeta", "zeta"}}));
}

}  // namespace
}  // namespace tavix::word::ui
