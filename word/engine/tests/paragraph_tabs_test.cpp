// Tab stops against inherited stops, paragraph borders, shading and the
// East Asian line-breaking flags.
#include <gtest/gtest.h>

#include "word/engine/tests/paragraph_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using namespace paratest;

// Left aligned unless told otherwise, and without a leader, so a test that cares about the leader
// builds its TabStop in full.
TabStop stop(float pos, TabAlign align = TabAlign::Left) { return TabStop{pos, align, TabLeader::None}; }

// A document whose paragraph is in a style with stops at 72 and 144.
void load_with_style_stops(Session& s) {
  // The load comes first because the style and the paragraph's reference to it are put into the
  // loaded document. The paragraph has no stops of its own afterwards; it only inherits 72 and
  // 144.
  load(s, "a");
  Style st;
  st.id = st.name = "Stops";
  st.para.tabs = std::vector<TabStop>{stop(72), stop(144)};
  s.state().document.styles.mut().insert_or_replace(st);
  mut_props(s, 0).style = "Stops";
}

TEST(ParagraphTabs, EditsAgainstInheritedStops) {
  struct Case {
    const char* args;
    std::optional<std::vector<TabStop>> direct;  // before
    std::vector<TabStop> stored;
  };
  // Edits are stored as differences from the style. Clearing 72.3 is near enough to the inherited
  // 72 to store a clear entry, at the requested 72.3; clearing 100 meets no stop and stores none.
  // `clearAll` writes one clear entry per inherited stop. Setting 36.2 replaces the direct 36 and
  // leaves 200 alone, and new stops are stored by position, so 10 precedes 300. An empty `tabs`
  // empties the direct list without clearing what the style gives.
  const std::vector<Case> cases = {
      {R"({"clear": [72.3]})", std::nullopt, {stop(72.3f, TabAlign::Clear)}},
      {R"({"clearAll": true})", std::nullopt, {stop(72, TabAlign::Clear), stop(144, TabAlign::Clear)}},
      {R"({"clear": [100]})", std::nullopt, {}},
      {R"({"set": [{"pos": 36.2}]})", std::vector<TabStop>{stop(36), stop(200)}, {stop(36.2f), stop(200)}},
      {R"({"set": [{"pos": 300, "align": "right"}, {"pos": 10, "leader": "dot"}]})", std::nullopt,
       {TabStop{10, TabAlign::Left, TabLeader::Dot}, stop(300, TabAlign::Right)}},
      {R"({"tabs": []})", std::vector<TabStop>{stop(36)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    load_with_style_stops(s);
    mut_props(s, 0).tabs = c.direct;
    ASSERT_TRUE(s.execute("para.tabs", J(c.args)));
    // The list must be present even where the expected result is empty; an unset list would fail
    // here before the comparison dereferences it.
    ASSERT_TRUE(props_of(s, 0).tabs);
    EXPECT_EQ(*props_of(s, 0).tabs, c.stored);
  }
}

TEST(ParagraphTabs, AtMost64Stops) {
  Session s;
  load(s, "a");
  JsonValue set = JsonValue::array();
  // Seventy stops in one request are refused outright, whereas a permitted request that overflows
  // only once merged with the direct stops is trimmed, as the second half shows.
  for (int i = 0; i < 70; ++i) set.push_back(JsonValue{{"pos", 10 + i}});
  EXPECT_EQ(error_of(s.execute("para.tabs", JsonValue{{"set", set}})), "bad parameters: at most 64 tab stops");

  set = JsonValue::array();
  for (int i = 0; i < 64; ++i) set.push_back(JsonValue{{"pos", 100 + i}});
  std::vector<TabStop> direct;
  // Ten direct stops at 0 to 9 and 64 new ones at 100 to 163 make 74. The ten lowest stay and
  // leave room for 54 of the new ones, so the last is 100 + 53 = 153.
  for (int i = 0; i < 10; ++i) direct.push_back(stop(static_cast<float>(i)));
  mut_props(s, 0).tabs = direct;
  ASSERT_TRUE(s.execute("para.tabs", JsonValue{{"set", set}}));
  const auto& tabs = *props_of(s, 0).tabs;
  ASSERT_EQ(tabs.size(), 64u);
  EXPECT_EQ(tabs.front().pos, 0.0f);
  EXPECT_EQ(tabs.back().pos, 153.0f);  // the 64 lowest positions
}

TEST(ParagraphTabs, BadArgumentsChangeNothing) {
  struct Case {
    const char* args;
    const char* message;
  };
  // The first case pairs a bad position with a valid default of 72, which proves that the
  // arguments are checked before either is applied. A null message means that only the error kind
  // is compared.
  const Case cases[] = {
      {R"({"set": [{"pos": 2000}], "default": 72})", "bad parameters: tab positions are points within ±1584"},
      {R"({"tabs": 5})", nullptr},
      {R"({"set": [{"align": "left"}]})", nullptr},
      {R"({"clear": ["x"]})", nullptr},
      {R"({"clear": 7})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    load(s, "a");
    const auto r = s.execute("para.tabs", J(c.args));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), SessionError::Kind::bad_params);
    if (c.message) {
      EXPECT_EQ(r.error().display(), c.message);
    }
    EXPECT_FALSE(props_of(s, 0).tabs);
    EXPECT_EQ(s.document().settings.default_tab, 36.0f);
  }
  Session s;
  load(s, "a");
  JsonValue clear = JsonValue::array();
  // 65 entries, one more than the limit; the values themselves are ordinary positions.
  for (int i = 0; i < 65; ++i) clear.push_back(i);
  EXPECT_EQ(error_of(s.execute("para.tabs", JsonValue{{"clear", clear}})),
            "bad parameters: `clear` is at most 64 positions in points");
}

TEST(ParagraphTabs, DefaultTabAloneChangesNoParagraph) {
  Session s;
  load(s, "a");
  const std::uint64_t rev = s.document().paragraph_at(at(0))->rev;
  // A default of 0.5 is raised to 1. The default belongs to the document settings, so the
  // paragraph's revision counter must not move and no direct tab list may appear.
  ASSERT_TRUE(s.execute("para.tabs", J(R"({"default": 0.5})")));
  EXPECT_EQ(s.document().settings.default_tab, 1.0f);
  EXPECT_EQ(s.document().paragraph_at(at(0))->rev, rev);
  EXPECT_FALSE(props_of(s, 0).tabs);
}

TEST(ParagraphBorders, KindsAndToggles) {
  Session s;
  load(s, "a");
  // Without arguments the command toggles the bottom border: the first call adds it, the second
  // takes it away. What is left is a present but empty Borders, and an unset optional would not
  // compare equal to it.
  ASSERT_TRUE(s.execute("para.borders", JsonValue::object()));
  ASSERT_TRUE(props_of(s, 0).borders);
  EXPECT_EQ(props_of(s, 0).borders->bottom, (Border{BorderStyle::Single, 0.5f, std::nullopt, 1}));
  ASSERT_TRUE(s.execute("para.borders", JsonValue::object()));
  EXPECT_EQ(props_of(s, 0).borders, Borders{});

  // The width of 10 is cut to 6, and a left border ends in 4 where a bottom one ends in 1.
  ASSERT_TRUE(s.execute("para.borders", J(R"({"kind": "left", "width": 10, "color": "FF0000", "style": "double"})")));
  EXPECT_EQ(props_of(s, 0).borders->left, (Border{BorderStyle::Double, 6, Rgb{255, 0, 0}, 4}));

  ASSERT_TRUE(s.execute("para.borders", J(R"({"kind": "all"})")));
  EXPECT_TRUE(props_of(s, 0).borders->inside_v);
  // A horizontal line replaces the whole set, so nothing of `all` survives, and its width of 3 is
  // stored as 1.5. `inside` then adds to what is there and keeps that bottom border.
  ASSERT_TRUE(s.execute("para.borders", J(R"({"kind": "horizontalLine", "width": 3})")));
  Borders line;
  line.bottom = Border{BorderStyle::Single, 1.5f, std::nullopt, 1};
  EXPECT_EQ(props_of(s, 0).borders, line);
  ASSERT_TRUE(s.execute("para.borders", J(R"({"kind": "inside"})")));
  EXPECT_TRUE(props_of(s, 0).borders->between);
  EXPECT_TRUE(props_of(s, 0).borders->bottom);
}

TEST(ParagraphBorders, NoneHidesTheStylesBox) {
  Session s;
  load(s, "a");
  Style boxed;
  boxed.id = boxed.name = "Boxed";
  Borders box;
  box.top = box.left = box.bottom = box.right = Border{BorderStyle::Single, 1, std::nullopt, 1};
  boxed.para.borders = box;
  s.state().document.styles.mut().insert_or_replace(boxed);
  mut_props(s, 0).style = "Boxed";
  // The empty set has to be stored on the paragraph. With the field unset, the box of the style
  // would show through again.
  ASSERT_TRUE(s.execute("para.borders", J(R"({"kind": "none"})")));
  EXPECT_EQ(props_of(s, 0).borders, Borders{});
}

TEST(ParagraphBorders, ExplicitSides) {
  Session s;
  load(s, "a");
  ASSERT_TRUE(s.execute("para.borders", J(R"({"kind": "all"})")));
  // `sides` describes the complete set, so borders left over from `all` disappear. An empty object
  // takes the defaults, a width of 0.1 is raised to 0.25, and a side that is not an object, such
  // as the 3, gets no border.
  ASSERT_TRUE(s.execute("para.borders", J(R"({"sides": {"top": {}, "left": {"width": 0.1, "style": "wave"}, "right": 3}})")));
  Borders want;
  want.top = Border{BorderStyle::Single, 0.5f, std::nullopt, 1};
  want.left = Border{BorderStyle::Wave, 0.25f, std::nullopt, 4};
  EXPECT_EQ(props_of(s, 0).borders, want);
  EXPECT_EQ(error_of(s.execute("para.borders", J(R"({"sides": null})"))), "bad parameters: `sides` is an object");
  EXPECT_EQ(props_of(s, 0).borders, want);
}

TEST(ParagraphShading, ColourOrNone) {
  Session s;
  load(s, "a");
  ASSERT_TRUE(s.execute("para.shading", J(R"({"color": "#00ff80"})")));
  EXPECT_EQ(props_of(s, 0).shading, (Rgb{0, 255, 128}));
  // A colour that can't be read removes the shading and still counts as success.
  ASSERT_TRUE(s.execute("para.shading", J(R"({"color": "zzz"})")));
  EXPECT_FALSE(props_of(s, 0).shading);
}

TEST(ParagraphAsianTypography, SetsGivenFlagsAndReportsTheCaret) {
  Session s;
  load(s, "a");
  // With no flags given the command only reports: the reply holds the values in effect, while the
  // paragraph's own fields stay unset.
  const auto report = s.execute("para.asianTypography", JsonValue::object());
  ASSERT_TRUE(report);
  EXPECT_EQ((*report)["asianTypography"], J(R"({"autoSpaceDE": true, "autoSpaceDN": true, "kinsoku": true,
      "overflowPunct": true, "topLinePunct": false, "wordWrap": true})"));
  EXPECT_FALSE(props_of(s, 0).kinsoku);

  // The 1 for `wordWrap` is not a boolean, so that flag is passed over while the other two are
  // applied.
  const auto set = s.execute("para.asianTypography", J(R"({"kinsoku": false, "topLinePunct": true, "wordWrap": 1})"));
  ASSERT_TRUE(set);
  // Comparing with false requires a stored false; an unset flag would fail. The `word_wrap` check
  // below asks the opposite, that nothing was stored.
  EXPECT_EQ(props_of(s, 0).kinsoku, false);
  EXPECT_EQ(props_of(s, 0).top_line_punct, true);
  EXPECT_FALSE(props_of(s, 0).word_wrap);
  EXPECT_EQ((*set)["asianTypography"]["kinsoku"], false);
  EXPECT_EQ((*set)["asianTypography"]["topLinePunct"], true);
  EXPECT_TRUE(set->contains("anchor"));
}

}  // namespace
}  // namespace tavix::word
