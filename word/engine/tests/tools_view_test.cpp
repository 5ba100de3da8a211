// Review, selection, design and view commands of the tools family, and
// Select Text with Similar Formatting.
#include "word/engine/tests/tools_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using namespace tools_test;

// A flag change has to drop the cached layout, which is why the test lays out first: without a
// layout in the cache, the check after the command would prove nothing.
TEST(ReviewTools, ShowMarkupAndEditor) {
  Session s;
  const bool start = s.view().show_markup;
  s.layout();
  ASSERT_TRUE(s.state().cached_layout);
  ASSERT_TRUE(s.execute("review.showMarkup", J(R"({"value": "off"})")));
  EXPECT_FALSE(s.state().cached_layout);
  // Without a value the command flips the flag. This second call must answer with the starting
  // value, so the call with "off" before it has to have left the opposite one.
  auto back = s.execute("review.showMarkup", JsonValue::object());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, (JsonValue{{"value", start}}));
  // An explicit boolean sets the flag rather than flipping it. The second round shows this: a
  // toggle would answer true there.
  for (int i = 0; i < 2; ++i) {
    auto off = s.execute("review.showMarkup", J(R"({"value": false})"));
    ASSERT_TRUE(off);
    EXPECT_EQ(*off, J(R"({"value": false})"));
  }
  auto stand_ins = session_with_stand_ins("text");
  ASSERT_TRUE(stand_ins->execute("review.editor", J(R"({"language": "it", "n": [1]})")));
  // The editor command is expected to arrive as one review.spelling call with its parameters
  // untouched, the odd "n" list included. The wrapper macro is needed because a fatal assertion
  // inside a helper leaves just the helper, not this test.
  ASSERT_NO_FATAL_FAILURE(expect_one_stand_in_call("review.spelling", J(R"({"language": "it", "n": [1]})")));
}

// Each case is one step of the ladder word, sentence, paragraph, whole document, run in its own
// session. In the first paragraph "Three " covers offsets 9 to 15 with its trailing space, its
// sentence 9 to 26, and the text ends at 30. A paragraph counts as whole at 30, without its mark,
// but selecting it as a step reaches into the next one, to (1, 0).
TEST(SelectionTools, ExtendGrowsStepByStep) {
  const std::string_view text = "One two. Three four five. Six.\nNext paragraph.";
  struct Case {
    std::string_view name;
    Selection from, to;
  };
  const Case cases[] = {
      {"a caret selects its word", Selection::collapsed_at(at(0, 10)), {at(0, 9), at(0, 15)}},
      {"part of a sentence selects the sentence", {at(0, 11), at(0, 13)}, {at(0, 9), at(0, 26)}},
      {"over two sentences: the one around the focus", {at(0, 4), at(0, 20)}, {at(0, 9), at(0, 26)}},
      {"a whole sentence selects the paragraph", {at(0, 9), at(0, 26)}, {at(0, 0), at(1, 0)}},
      {"a whole paragraph selects everything", {at(0, 0), at(0, 30)}, {at(0, 0), at(1, 15)}},
      {"two paragraphs select everything", {at(0, 28), at(1, 2)}, {at(0, 0), at(1, 15)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(Document::from_plain_text(text));
    s.state().selection = c.from;
    auto r = s.execute("select.extend", JsonValue::object());
    ASSERT_TRUE(r) << r.error().display();
    // Both sides are put in document order before comparing, so the test fixes which range is
    // selected and not which end holds the focus.
    EXPECT_EQ(s.selection().ordered(), c.to.ordered());
  }
  // A paragraph of one sentence, selected whole, selects everything.
  Session s(Document::from_plain_text("Only one.\nSecond."));
  s.state().selection = Selection{at(0, 0), at(0, 9)};
  ASSERT_TRUE(s.execute("select.extend", JsonValue::object()));
  EXPECT_EQ(s.selection().ordered(), (Selection{at(0, 0), at(1, 7)}.ordered()));
}

// The effect name replaces what stands from the first " (" on: "Harbor (a) (b)" loses both groups
// and becomes "Harbor (Subtle)". A missing name, or one that isn't a string such as 3, gives
// Subtle. An empty theme name still gets the suffix, with its leading space.
TEST(DesignTools, EffectsNameTheTheme) {
  struct Case {
    std::string_view theme, args, result;
  };
  const Case cases[] = {
      {"Harbor", R"({"name": 3})", "Harbor (Subtle)"},
      {"Harbor (Subtle)", R"({"name": "Vivid"})", "Harbor (Vivid)"},
      {"Harbor (a) (b)", R"({})", "Harbor (Subtle)"},
      {"", R"({})", " (Subtle)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme);
    Session s;
    s.state().document.settings.theme_name = std::string(c.theme);
    auto r = s.execute("design.effects", J(c.args));
    ASSERT_TRUE(r);
    // The command answers with the selection, so the new theme name has to be read from the
    // document settings.
    EXPECT_EQ(*r, s.selection_value());
    EXPECT_EQ(s.document().settings.theme_name, c.result);
    ASSERT_EQ(s.undo().size(), 1u);
    EXPECT_EQ(s.undo()[0]->label, "Effects");
  }
}

TEST(ViewTools, ReadingAndPageMovement) {
  Session s;
  // A fit other than the default shows what happens to it: sideToSide overwrites it with
  // "multiplePages", and vertical then clears it to "" instead of bringing "pageWidth" back.
  s.state().view.fit = "pageWidth";
  auto side = s.execute("view.sideToSide", JsonValue::object());
  ASSERT_TRUE(side);
  EXPECT_EQ(*side, J(R"({"pageMovement": "sideToSide"})"));
  EXPECT_TRUE(s.view().multi_page);
  EXPECT_EQ(s.view().fit, "multiplePages");
  auto vertical = s.execute("view.vertical", JsonValue::object());
  ASSERT_TRUE(vertical);
  EXPECT_EQ(*vertical, J(R"({"pageMovement": "vertical"})"));
  EXPECT_FALSE(s.view().multi_page);
  EXPECT_EQ(s.view().fit, "");
  // Immersive Reader toggles whatever it is given.
  for (bool want : {true, false, true}) {
    auto r = s.execute("view.immersive", J(R"({"value": true})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (JsonValue{{"value", want}}));
    EXPECT_EQ(s.view().read_mode, want);
  }
  // Three toggles from off leave read mode on, and the layout options must report that as view
  // mode 3. None of the view commands above may leave an undo step.
  EXPECT_EQ(s.layout_options().view_mode, 3);
  EXPECT_TRUE(s.undo().empty());
}

// Select Text with Similar Formatting from the given selection: its answer
// (null when it fails).
JsonValue similar_from(Session& s, const Selection& from) {
  s.state().selection = from;
  auto r = s.execute("select.similar", JsonValue::object());
  // This has to be a non-fatal check, because a fatal one can't be used in a function that returns
  // a value. On failure the null answer then fails the caller's comparison too.
  EXPECT_TRUE(r) << (r ? "" : r.error().display());
  return r ? *r : JsonValue();
}

// "plain B1 plain B2 plain B3" with the three B runs bold.
Document three_bold_places() {
  // B1 stands at 6 to 8, B2 at 15 to 17 and B3 at 24 to 26, the end of the paragraph. A fourth
  // bold run, B4, opens the second paragraph, so matches have to be found across paragraphs.
  Document d = Document::from_plain_text("plain B1 plain B2 plain B3\nB4 in the next\nend");
  for (auto [a, b] : {std::pair{6, 8}, std::pair{15, 17}, std::pair{24, 26}}) {
    EXPECT_TRUE(d.format_range(at(0, a), at(0, b), [](CharProps& c) { c.bold = true; }));
  }
  EXPECT_TRUE(d.format_range(at(1, 0), at(1, 2), [](CharProps& c) { c.bold = true; }));
  return d;
}

TEST(SelectSimilar, SpansTheMatchingRuns) {
  Session s(three_bold_places());
  // The selection is one range from the first match to the last. The four bold runs give (0, 6) to
  // (1, 2), which also covers the plain text between them.
  EXPECT_EQ(similar_from(s, Selection::collapsed_at(at(0, 7))), J(R"({"runs": 4})"));
  EXPECT_EQ(s.selection(), (Selection{at(0, 6), at(1, 2)}));
  // The plain runs from a plain start.
  EXPECT_EQ(similar_from(s, Selection{at(2, 1), at(0, 1)}), J(R"({"runs": 5})"));
  // The selection ran backward from (2, 1) to (0, 1), and the run at its start in document order
  // is the reference. The matches are three plain runs in the first paragraph, " in the next" and
  // "end", five in total.
  EXPECT_EQ(s.selection(), (Selection{at(0, 0), at(2, 3)}));
}

TEST(SelectSimilar, ReferenceAndNoMatch) {
  // At the end of a paragraph the mark is the reference.
  Session s(Document::from_plain_text("aa BB\ncc"));
  ASSERT_TRUE(s.state().document.format_range(at(0, 3), at(0, 5), [](CharProps& c) { c.bold = true; }));
  // The character before the caret is bold, yet the plain mark decides: "aa " and "cc" match, and
  // BB lies inside the range without being counted.
  EXPECT_EQ(similar_from(s, Selection::collapsed_at(at(0, 5))), J(R"({"runs": 2})"));
  EXPECT_EQ(s.selection(), (Selection{at(0, 0), at(1, 2)}));
  // A mark nothing shares: no run matches and the selection stays.
  Block::make_private(s.state().document.body[1]).para()->mark.mut().italic = true;
  EXPECT_EQ(similar_from(s, Selection::collapsed_at(at(1, 2))), J(R"({"runs": 0})"));
  EXPECT_EQ(s.selection(), Selection::collapsed_at(at(1, 2)));
  // A run that differs only by a tracked insertion does not match.
  Session t(Document::from_plain_text("old new"));
  ASSERT_TRUE(t.state().document.format_range(at(0, 4), at(0, 7), [](CharProps& c) { c.ins = 0; }));
  // The insertion mark on "new" splits the text into two runs, so the range ends at 4, after "old
  // " with its space.
  EXPECT_EQ(similar_from(t, Selection::collapsed_at(at(0, 1))), J(R"({"runs": 1})"));
  EXPECT_EQ(t.selection(), (Selection{at(0, 0), at(0, 4)}));
}

TEST(SelectSimilar, StaysInTheStartsStory) {
  Session s(Document::from_plain_text("body"));
  // The header text has the same plain formatting as the body. If the search crossed stories, the
  // body caret would count three runs instead of one.
  const std::uint32_t header = s.state().document.add_part_id(PartKind::header, Document::from_plain_text("head\nmore").body);
  EXPECT_EQ(similar_from(s, Selection::collapsed_at(at(0, 2))), J(R"({"runs": 1})"));
  EXPECT_EQ(similar_from(s, Selection::collapsed_at(Pos{StoryRef::of_part(header), {0}, 1})), J(R"({"runs": 2})"));
  EXPECT_EQ(s.selection(), (Selection{Pos{StoryRef::of_part(header), {0}, 0}, Pos{StoryRef::of_part(header), {1}, 4}}));
}

}  // namespace
}  // namespace tavix::word
