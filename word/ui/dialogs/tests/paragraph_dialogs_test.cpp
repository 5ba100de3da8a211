/*
 * Checks the opening state of the borders, tabs, manual hyphenation and language dialogs. The
 * border box test works on hand-made values alone; the others build a document with make, change
 * it through session commands or the selection, then open a dialog by name or call its state
 * function and compare. The hyphenation functions also move the session's selection, so those
 * tests look at the selection as well as at the returned state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "word/engine/params.h"
#include "word/ui/dialogs/dialog.h"
#include "word/ui/dialogs/detail/paragraph_dialogs.h"
#include "word/ui/editor.h"
#include "word/ui/tests/fakes.h"

namespace tavix::word::ui {
namespace {

using tavix::word::Border;
using tavix::word::Borders;
using tavix::word::BorderStyle;

// No color is given, so the cases below differ in width and style alone.
Border side(float width, BorderStyle style = BorderStyle::Single) { return Border{style, width, std::nullopt, 0}; }

// The codes run 0 none, 1 box, 2 shadow, 3 3-D, 4 custom. A box needs four equal sides; shadow and
// 3-D need the first two sides equal and the last two equal, the thinner pair coming first for
// shadow and last for 3-D. The width reported for both is the thinner one.
TEST(BorderBoxSetting, TheSettingFollowsTheSidesAndTheirWidths) {
  struct Case {
    const char* name;
    Borders borders;
    std::uint8_t setting;
    float width;
  };
  // Without a visible side the width falls back to 0.5. That holds for the last row too, where one
  // side has a width of 0 and the other a width of 1 but the style None.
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
  // A lone side is custom, yet its style, color and width still reach the setting. The color
  // becomes six hex digits: 0x12, 0x34, 0x56 reads "123456".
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
  // With stops present the first one is preselected; the borders test below ends on a document
  // without stops, where the selection is null.
  EXPECT_EQ(st->selected, 0u);
  EXPECT_EQ(st->tabs, st->tabs_as_found);
  EXPECT_TRUE(st->to_clear.empty());
  EXPECT_FLOAT_EQ(st->default_tab, 0.5f);  // 36 pt in inches
  // The state is built again because the conversion happens at that moment: 36 / 72 * 2.54 = 1.27.
  ASSERT_TRUE(session().execute("file.options", JsonValue{{"units", "centimeters"}}));
  EXPECT_NEAR(tabs_dialog_state(session())->default_tab, 1.27f, 0.001f);
}

TEST_F(ParagraphDialogsTest, TheBordersDialogOpensOnThePageItWasAskedFor) {
  make("testo");
  ASSERT_TRUE(session().execute("para.borders", JsonValue{{"kind", "bottom"}, {"width", 1.5}, {"color", "FF0000"}}));
  // The order matters: the index of a name is the page its dialog must open on.
  const char* names[] = {"borders", "pageBorders", "shading"};
  for (int i = 0; i < 3; ++i) {
    auto d = open_dialog(names[i], *editor);
    ASSERT_TRUE(d);
    const JsonValue& st = d->state;
    EXPECT_EQ(st["page"], i) << names[i];
    // A bottom line alone is code 4 in border_box_setting, written here as "custom".
    EXPECT_EQ(st["borderSetting"], "custom");
    EXPECT_EQ(st["borderColor"], "FF0000");
    EXPECT_EQ(st["borderBottom"], true);
    EXPECT_EQ(st["borderTop"], false);
    EXPECT_EQ(st["pageSetting"], "none");
    EXPECT_EQ(st["initial"]["borderSetting"], st["borderSetting"]);
  }
  // Page 9 does not exist, so the index is clamped to the last page, 2.
  auto b = borders_dialog_state(session(), 9);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->page_index, 2);
  ASSERT_TRUE(b->as_found);
  EXPECT_EQ(b->as_found->paragraph, b->paragraph);
  // The copy kept as found has none of its own, so the nesting stops after one level.
  EXPECT_FALSE(b->as_found->as_found);
  auto tabs = open_dialog("tabs", *editor);
  ASSERT_TRUE(tabs);
  EXPECT_TRUE(tabs->state["selected"].is_null());
}

using tavix::word::Pos;
using tavix::word::StoryRef;

Pos body_at(std::uint32_t para, std::uint64_t off) { return Pos{StoryRef::body(), tavix::word::IndexPath{para}, off}; }

TEST_F(ParagraphDialogsTest, AHyphenationAnswerSelectsItsWordAndProposesABreak) {
  struct Case {
    const char* answer;
    const char* word;
    std::vector<std::uint32_t> points;
    std::uint32_t suggestion;
    bool done;
    bool selects;  // bytes 10 to 21, else the caret stays at 3
  };
  // "information" has 11 bytes, so a selection from 10 ends at 21. Without "suggest" the last
  // point is proposed, 7 of 2, 5, 7; a given 5 wins over it. Points that are not an array read as
  // empty and a negative suggestion as 0. A missing "word" means done, while a word of the wrong
  // type leaves done false; neither moves the caret. A word that comes with done set is still
  // selected.
  const Case cases[] = {
      {R"({"word":"information","pos":{"block":0,"off":10},"points":[2,5,7]})", "information", {2, 5, 7}, 7, false,
       true},
      {R"({"word":"information","pos":{"block":0,"off":10},"points":[2,7],"suggest":5})", "information", {2, 7}, 5,
       false, true},
      {R"({"word":"information","pos":{"block":0,"off":10},"points":"2,5","suggest":-1})", "information", {}, 0,
       false, true},
      {R"({"done":true})", "", {}, 0, true, false},
      {R"({"pos":{"block":0,"off":10},"points":[3]})", "", {3}, 3, true, false},
      {R"({"word":12,"pos":{"block":0,"off":10}})", "", {}, 0, false, false},
      {R"({"word":"information","pos":{"block":0,"off":10},"done":true})", "information", {}, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    make("0123456789information e altro");
    // The caret starts at 3, away from the word, so an answer that selects nothing can be told
    // from one that does.
    session().set_selection(tavix::word::Selection::collapsed_at(body_at(0, 3)));
    const ManualHyphenationDialog st = manual_hyphenation_answer(*editor, JsonValue::parse(c.answer));
    EXPECT_EQ(st.word, c.word);
    EXPECT_EQ(st.points, c.points);
    EXPECT_EQ(st.suggestion, c.suggestion);
    EXPECT_EQ(st.done, c.done);
    const auto [from, to] = session().selection().ordered();
    EXPECT_EQ(from, body_at(0, c.selects ? 10 : 3));
    EXPECT_EQ(to, body_at(0, c.selects ? 21 : 3));
  }
}

TEST_F(ParagraphDialogsTest, TheHyphenationWalkStartsAtTheDocumentStartUnlessTextIsSelected) {
  // 40 repeats of 29 bytes make 1160 bytes, long enough to wrap and give the walk a word to
  // propose.
  std::string text;
  for (int i = 0; i < 40; ++i) text += "a hyphenation representation ";
  make(text);
  // Only a caret, at the end: the walk still begins at the top.
  auto first = session().execute("layout.manualHyphenation", JsonValue{{"from", {{"block", 0}, {"off", 0}}}});
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->contains("word")) << first->dump();
  auto d = open_dialog("manualHyphenation", *editor);
  ASSERT_TRUE(d);
  const JsonValue& st = d->state;
  // The command run from block 0 offset 0 is the yardstick: the dialog must reach the same word,
  // position and suggestion by itself.
  EXPECT_EQ(st["word"], (*first)["word"]);
  EXPECT_EQ(st["pos"], (*first)["pos"]);
  EXPECT_EQ(st["suggestion"], (*first)["suggest"]);
  EXPECT_EQ(st["done"], false);
  const auto start = tavix::word::parse_pos_param((*first)["pos"]);
  ASSERT_TRUE(start);
  const std::string word = (*first)["word"].get<std::string>();
  EXPECT_EQ(session().selection().ordered().first, *start);
  EXPECT_EQ(session().selection().ordered().second.off, start->off + word.size());
  EXPECT_EQ(session().selection_text(), word);
  // A selection from past that word: the walk starts there instead, and the
  // step from after the proposed word moves on.
  Pos past = *start;
  past.off += word.size();
  // The two selected bytes only mark where to start; manual_hyphenation_start then replaces them
  // with the word it finds.
  session().set_selection(tavix::word::Selection{past, body_at(0, past.off + 2)});
  const ManualHyphenationDialog next = manual_hyphenation_start(*editor);
  ASSERT_FALSE(next.done);
  EXPECT_GT(tavix::word::parse_pos_param(next.pos)->off, start->off);
  EXPECT_EQ(session().selection_text(), next.word);
  // Nothing changed in the document on the way.
  EXPECT_EQ(body(), text);
}

TEST_F(ParagraphDialogsTest, TheLanguageDialogShowsWhatTypingAtTheSelectionWouldGet) {
  make("testo in polacco");
  const LanguageDialog plain = language_dialog_state(session());
  EXPECT_EQ(plain.lang, "en-US");
  EXPECT_FALSE(plain.no_proof);
  EXPECT_FALSE(plain.detect);
  // Bytes 9 to 16 are "polacco": 5 + 1 + 2 + 1 bytes come before it.
  session().set_selection(tavix::word::Selection{body_at(0, 9), body_at(0, 16)});
  ASSERT_TRUE(session().execute("review.language", JsonValue{{"lang", "pl-PL"}, {"noProof", true}, {"detect", true}}));
  // A caret inside the marked word, and a selection that starts in it.
  for (const auto& sel : {tavix::word::Selection::collapsed_at(body_at(0, 12)),
                          tavix::word::Selection{body_at(0, 16), body_at(0, 10)}}) {
    // The second selection runs backwards from 16 to 10, so the language must come from the lower
    // end, 10, and not from where the selection was begun.
    session().set_selection(sel);
    auto d = open_dialog("language", *editor);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->state, (JsonValue{{"lang", "pl-PL"}, {"noProof", true}, {"detect", true}}));
  }
  // Starting before it, the paragraph's own language.
  session().set_selection(tavix::word::Selection{body_at(0, 2), body_at(0, 12)});
  // The selection reaches into the marked word, but its start at 2 decides.
  EXPECT_EQ(language_dialog_state(session()).lang, "en-US");
}

}  // namespace
}  // namespace tavix::word::ui
