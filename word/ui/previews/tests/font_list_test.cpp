#include <gtest/gtest.h>

#include <atomic>

#include "word/fonts/fontdb.h"
#include "word/ui/previews/font_list.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"
#include "word/ui/detail/command_followups.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word::ui {
namespace {

using test::centre;
using test::EditorFixture;
using test::FrameDriver;

TEST(FilterFonts, EqualThenPrefixThenInsideEachInListOrder) {
  const std::vector<std::string> names = {"Noto Serif", "Serifa", "Liberation Serif", "serif", "Arial",
                                          "SERIF Display", "Sans"};
  const auto filtered = [&](std::string_view query) { return filter_fonts(query, names); };
  expect_results<std::string_view, std::vector<std::size_t>>(filtered, {
      {"serif", {3, 1, 5, 0, 2}},  // equal, then beginning with it, then containing it
      {"  SeRiF\t", {3, 1, 5, 0, 2}},
      {"   ", {0, 1, 2, 3, 4, 5, 6}},  // white space only matches every name
      {"", {0, 1, 2, 3, 4, 5, 6}},
      {"qqq", {}},
      {"a", {4, 1, 2, 5, 6}},
  });
}

TEST(FontNames, OrderIgnoresCaseAndRecentFontsKeepOneSpelling) {
  EXPECT_TRUE(font_name_less("arial", "Arial Black"));
  EXPECT_TRUE(font_name_less("abc", "Zapf"));
  EXPECT_FALSE(font_name_less("Zapf", "abc"));
  EXPECT_FALSE(font_name_less("Arial", "arial"));
  EXPECT_FALSE(font_name_less("arial", "Arial"));
  // The editor's order of names: each character lower-cased alone, so a
  // capital sigma at a word's end is σ and sorts after the final ς
  // (lower-casing whole words would make the two names equal).
  EXPECT_TRUE(font_name_less("\xCE\x91\xCF\x82", "\xCE\x91\xCE\xA3"));   // Ας before ΑΣ
  EXPECT_FALSE(font_name_less("\xCE\x91\xCE\xA3", "\xCE\x91\xCF\x82"));
  // Full Unicode lower-casing, not ASCII only.
  std::vector<std::string> names = {"Ärger", "ÄRGER", "Other", "ärger"};
  remove_name_ignoring_case(names, "ärger");
  EXPECT_EQ(names, std::vector<std::string>{"Other"});
  std::vector<std::string> recent = {"Arial", "Calibri"};
  remember_recent_font(recent, "ARIAL");
  EXPECT_EQ(recent, (std::vector<std::string>{"ARIAL", "Calibri"}));
  remember_recent_font(recent, "ÉLAN");
  remember_recent_font(recent, "élan");
  EXPECT_EQ(recent, (std::vector<std::string>{"élan", "ARIAL", "Calibri"}));
}

TEST(FontListRows, RecentFontsGetASectionOfTheirOwn) {
  const std::vector<std::string> fonts = {"A", "B", "C", "D"};
  const std::vector<std::size_t> matches = {3, 0, 2};
  const std::vector<std::string> recent = {"R1", "C"};
  struct Case {
    std::size_t index;
    std::optional<std::pair<bool, std::string>> row;  // heading?, text
  };
  const Case with_recent[] = {{0, {{true, "Recently Used Fonts"}}},
                              {1, {{false, "R1"}}},
                              {2, {{false, "C"}}},
                              {3, {{true, "All Fonts"}}},
                              {4, {{false, "D"}}},
                              {5, {{false, "A"}}},
                              {6, {{false, "C"}}},  // listed in both sections
                              {7, std::nullopt}};
  for (const Case& c : with_recent) {
    SCOPED_TRACE(c.index);
    const auto row = font_list_row(c.index, recent, fonts, matches);
    ASSERT_EQ(row.has_value(), c.row.has_value());
    if (row) {
      EXPECT_EQ(row->heading, c.row->first);
      EXPECT_EQ(row->text, c.row->second);
    }
  }
  const std::vector<std::string> none;
  ASSERT_TRUE(font_list_row(0, none, fonts, matches));
  EXPECT_FALSE(font_list_row(0, none, fonts, matches)->heading);
  EXPECT_EQ(font_list_row(0, none, fonts, matches)->text, "D");
  EXPECT_FALSE(font_list_row(3, none, fonts, matches));
  // A match that points past the fonts gives nothing.
  EXPECT_FALSE(font_list_row(0, none, fonts, {9}));
  // A search that matches nothing still shows the headings and recent fonts.
  EXPECT_TRUE(font_list_row(3, recent, fonts, {})->heading);
  EXPECT_FALSE(font_list_row(4, recent, fonts, {}));
  // Italian headings come from the catalogue.
  set_current_language(italian());
  EXPECT_NE(font_list_row(0, recent, fonts, matches)->text, "Recently Used Fonts");
  set_current_language(english());
}

TEST(FontPreviews, TwelveNewPreviewsAFrame) {
  FontPreviewBudget budget;
  int rendered = 0;
  for (int i = 0; i < 40; ++i) rendered += take_preview_slot(budget, 1.0);
  EXPECT_EQ(rendered, 12);
  rendered = 0;
  for (int i = 0; i < 28; ++i) rendered += take_preview_slot(budget, 2.0);
  EXPECT_EQ(rendered, 12);
}

// The first preview of a family may read a large font file: it is made
// off the frame, the name shows in the interface font meanwhile, the window
// is woken as each lands, and the frames take them twelve at a time.
TEST(FontPreviews, MadeOffTheFrameTheyLandTwelveAFrameAndWakeTheWindow) {
  test::CountingTextures textures;
  std::atomic<int> wakes{0};
  test::FakeTexts texts;
  texts.lang = "en";
  Host host;
  host.textures = &textures;
  host.texts = &texts;
  host.wake = [&] { ++wakes; };
  Editor editor(std::make_unique<Session>(), host);
  std::vector<std::string> families;
  for (int i = 0; i < 20; ++i) families.push_back("Preview Family " + std::to_string(i));
  FrameDriver d;
  d.draw = [&](Ui& ui) {
    ui.cursor = {10, 10};
    for (const std::string& family : families) font_preview_row(ui, editor, family);
  };
  d.frame();
  EXPECT_EQ(textures.uploads, 0u) << "nothing is made inside the frame";
  EXPECT_TRUE(d.shows("Preview Family 0"));
  ASSERT_TRUE(editor.font_previews.worker);
  editor.font_previews.worker->wait_idle();
  EXPECT_EQ(wakes.load(), 20);

  d.frame();
  EXPECT_EQ(textures.uploads, 12u);
  EXPECT_EQ(d.painter.count("image"), 12u);
  EXPECT_TRUE(editor.font_previews.wants_frame) << "the rest wait for the next frame's budget";
  d.frame();
  EXPECT_EQ(textures.uploads, 20u);
  EXPECT_EQ(d.painter.count("image"), 20u);
  EXPECT_FALSE(d.shows("Preview Family 0"));
  d.frame();
  EXPECT_EQ(textures.uploads, 20u) << "each made once";
}

TEST(FontPreviews, PixelsBecomeACoverageMask) {
  struct Case {
    std::array<std::uint8_t, 4> in;
    std::uint8_t out;
  };
  const Case cases[] = {
      {{255, 255, 255, 255}, 0},   // paper
      {{0, 0, 0, 255}, 255},       // ink
      {{0, 0, 0, 128}, 128},       // half-covered ink
      {{128, 128, 128, 128}, 0},   // premultiplied white: divided back first
      {{0, 0, 0, 0}, 0},
      {{255, 0, 0, 255}, 179},     // luma 76
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.out));
    render::PagePixmap p;
    p.width = p.height = 1;
    p.data.assign(c.in.begin(), c.in.end());
    preview_to_coverage(p);
    EXPECT_EQ(p.data, std::vector<std::uint8_t>(4, c.out));
  }
}

TEST(FontPreviews, ANameIsDrawnInAMaskAndASymbolNameInTheFallbackFace) {
  auto db = fonts::font_database();
  const render::PagePixmap sample = render_font_preview(*db, "Source Sans 3", 2);
  EXPECT_EQ(sample.width, 488u);
  EXPECT_EQ(sample.height, 44u);
  std::size_t inked = 0;
  for (std::size_t i = 0; i + 3 < sample.data.size(); i += 4) {
    EXPECT_EQ(sample.data[i], sample.data[i + 3]);
    inked += sample.data[i] > 128;
  }
  EXPECT_GT(inked, 50u);
  // A family that does not exist is still shown, in the fallback face.
  const render::PagePixmap missing = render_font_preview(*db, "No Such Family Anywhere", 1);
  EXPECT_EQ(missing.width, 244u);
}

TEST(FontFamilyList, HiddenFamiliesLeftOutAptosAddedSortedAndCached) {
  auto db = fonts::font_database();
  FontListCache cache;
  const std::vector<std::string> list = font_family_list(cache, *db, "en");
  ASSERT_FALSE(list.empty());
  for (const std::string& n : list) EXPECT_FALSE(n.starts_with('.')) << n;
  EXPECT_NE(std::find(list.begin(), list.end(), "Aptos"), list.end());
  EXPECT_NE(std::find(list.begin(), list.end(), "Aptos Display"), list.end());
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), font_name_less));
  EXPECT_EQ(std::adjacent_find(list.begin(), list.end()), list.end());
  // Current: the cached list comes back even if it was changed behind the
  // cache's back; a new language or database generation rebuilds it.
  cache.families->insert(cache.families->begin(), "Marker");
  EXPECT_EQ(font_family_list(cache, *db, "en").front(), "Marker");
  EXPECT_NE(font_family_list(cache, *db, "it").front(), "Marker");
  cache.families->insert(cache.families->begin(), "Marker");
  db->bump_generation();
  EXPECT_NE(font_family_list(cache, *db, "it").front(), "Marker");
}

TEST(ScrollList, TheKeptRowComesIntoView) {
  struct Case {
    std::size_t row;
    ScrollListView before;
    float offset;
  };
  const Case cases[] = {
      {0, {100, 200}, 0},     // above: to the top
      {10, {0, 200}, 64},     // below: its bottom at the bottom (11 * 24 - 200)
      {5, {50, 200}, 50},     // inside: stays
      {5, {50, 0}, 0},        // no view yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_FLOAT_EQ(keep_row_in_view(c.row, 24, c.before), c.offset);
  }
  EXPECT_FLOAT_EQ(scroll_list_height(3, 26), 78);
  EXPECT_FLOAT_EQ(scroll_list_height(1000, 26), 420);
}

// The typing list's rules, frame by frame.
struct ComboLogic : ::testing::Test {
  FontComboState state;
  std::vector<std::string> fonts = {"Arial", "Calibri", "Cambria", "Courier"};
  std::vector<std::string> recent = {"Cambria"};

  std::optional<std::string> frame(FontComboInput in) {
    in.focused = in.focused || !in.commit;
    return font_combo_logic(state, in, "Arial", fonts, recent);
  }
  void type(std::string text) {
    state.typed = std::move(text);
    frame({.text_changed = true});
  }
};

TEST_F(ComboLogic, EnterWithoutArrowsOnAnEmptyQueryGivesTheTypedText) {
  type(" ");
  EXPECT_EQ(frame({.commit = true}), " ");
  type("");
  EXPECT_EQ(frame({.commit = true}), "");
}

TEST_F(ComboLogic, ArrowsMoveTheHighlightWithinTheRows) {
  type("");
  frame({.arrows = -1});  // up on the first row stays there
  EXPECT_EQ(state.highlighted, 0u);
  frame({.arrows = 1});
  EXPECT_EQ(frame({.commit = true}), "Arial");  // row 0 is the recent Cambria, row 1 the first font
  type("C");
  for (int i = 0; i < 10; ++i) frame({.arrows = 1});  // down on the last row stays there
  EXPECT_EQ(state.highlighted, 2u);
  EXPECT_EQ(frame({.commit = true}), "Courier");
  EXPECT_FALSE(state.list_open);
}

TEST_F(ComboLogic, MatchesInResultOrderAndCancelAndNoMatch) {
  type("cam");
  EXPECT_EQ(frame({.commit = true}), "Cambria");
  type("cal");
  EXPECT_EQ(frame({.cancel = true}), std::nullopt);
  EXPECT_FALSE(state.list_open);
  type("zzz");
  EXPECT_TRUE(state.list_open);
  EXPECT_TRUE(state.matches.empty());
  EXPECT_EQ(frame({.commit = true}), "zzz");
  // Losing the keys closes the list unless the pointer is over it.
  type("c");
  frame({.focused = false, .pointer_over_list = true});
  EXPECT_TRUE(state.list_open);
  font_combo_logic(state, {}, "Arial", fonts, recent);
  EXPECT_FALSE(state.list_open);
}

// The box in frames: typing filters the list, Enter picks, the drop-down
// lists every font.
struct ComboFrames : EditorFixture {
  FrameDriver d;
  std::optional<std::string> picked;
  std::vector<std::string> fonts = {"Arial", "Calibri", "Cambria"};
  std::vector<std::string> recent;
  void SetUp() override {
    make("text");
    d.draw = [this](Ui& ui) {
      ui.cursor = {10, 10};
      if (auto v = font_combo(ui, *editor, "box", 187, "Calibri", fonts, recent, {{"Add Font…", "\x01" "font.add"}},
                              true, false))
        picked = v;
    };
    d.frame();
  }
};

TEST_F(ComboFrames, TypingOpensTheListAndEnterPicksTheHighlightedFont) {
  EXPECT_TRUE(d.shows("Calibri"));
  d.click({50, 20});
  EXPECT_EQ(d.memory.focused_field, "combo:box");
  EXPECT_FALSE(editor->canvas.has_focus);
  d.input.backspace = true;
  d.frame();
  for (int i = 0; i < 6; ++i) {
    d.input.backspace = true;
    d.frame();
  }
  d.type("ca");
  EXPECT_TRUE(d.shows("Calibri"));
  EXPECT_TRUE(d.shows("Cambria"));
  EXPECT_FALSE(d.shows("Arial"));
  d.input.arrow_down = 1;
  d.frame();
  d.input.enter = true;
  d.frame();
  EXPECT_EQ(picked, "Cambria");
  EXPECT_TRUE(d.memory.focused_field.empty());
  // The field shows the caller's name again.
  d.frame();
  EXPECT_TRUE(d.shows("Calibri"));
}

// Ctrl+A in the box selects the box's text, not the document's: what is
// typed next replaces it instead of being added to the name.
TEST_F(ComboFrames, CtrlASelectsTheBoxTextAndTypingReplacesIt) {
  ASSERT_TRUE(editor->run_command("caret.docStart", JsonValue::object()));
  d.click({50, 20});
  d.input.chord = "Ctrl+A";
  d.frame();
  d.input.chord.clear();
  d.type("Cam");
  EXPECT_TRUE(d.shows("Cam"));
  EXPECT_FALSE(d.shows("CalibriCam"));
  d.input.enter = true;
  d.frame();
  EXPECT_EQ(picked, "Cambria");
  EXPECT_TRUE(session().selection().collapsed());
}

// The box keeps the other editing keys too: Ctrl+C, Ctrl+X and Ctrl+V go
// through the clipboard with the box's text, Home, End, Backspace and
// Delete work at its caret; the document is never touched.
TEST_F(ComboFrames, TheBoxKeepsItsClipboardAndCaretKeys) {
  ASSERT_TRUE(editor->run_command("caret.docStart", JsonValue::object()));
  d.click({50, 20});
  auto chord = [&](const char* c) {
    d.input.chord = c;
    d.frame();
    d.input.chord.clear();
  };
  chord("Ctrl+A");
  chord("Ctrl+C");
  ASSERT_FALSE(clipboard.written.empty());
  EXPECT_EQ(clipboard.written.back().text, "Calibri");
  chord("Ctrl+A");
  chord("Ctrl+X");
  EXPECT_EQ(editor->font_combos["combo:box"].typed, std::optional<std::string>(""));
  clipboard.data.text = "Cambria\nsecond line";
  chord("Ctrl+V");
  EXPECT_EQ(editor->font_combos["combo:box"].typed, std::optional<std::string>("Cambria"));
  d.input.home = true;
  d.frame();
  d.type("X");
  EXPECT_EQ(editor->font_combos["combo:box"].typed, std::optional<std::string>("XCambria"));
  d.input.end = true;
  d.frame();
  d.input.backspace = true;
  d.frame();
  EXPECT_EQ(editor->font_combos["combo:box"].typed, std::optional<std::string>("XCambri"));
  d.input.home = true;
  d.frame();
  d.input.del = true;
  d.frame();
  EXPECT_EQ(editor->font_combos["combo:box"].typed, std::optional<std::string>("Cambri"));
  d.input.enter = true;
  d.frame();
  EXPECT_EQ(picked, "Cambria");
  EXPECT_EQ(body(), "text");
  EXPECT_TRUE(session().selection().collapsed());
}

TEST_F(ComboFrames, TheDropDownListsEveryFontAndItsActionRows) {
  d.click({10 + 171 + 8, 20});  // the button right of the field
  EXPECT_TRUE(d.shows("Arial"));
  EXPECT_TRUE(d.shows("Cambria"));
  ASSERT_TRUE(d.text_at("Add Font…"));
  d.click({d.text_at("Add Font…")->x + 2, d.text_at("Add Font…")->y + 4});
  EXPECT_EQ(picked, "\x01" "font.add");
  EXPECT_TRUE(d.memory.open_menu.empty());
}

}  // namespace
}  // namespace tavix::word::ui
