#include <gtest/gtest.h>

#include "word/ui/editor.h"
#include "word/ui/mini_toolbar.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"

namespace tavix::word::ui {
namespace {

using test::EditorFixture;
using test::FrameDriver;

TEST(MiniToolbarPlace, AboveBelowOrClampedAndInsideTheSides) {
  const Rect visible{{0, 0}, {800, 600}};
  struct Case {
    const char* name;
    Rect visible;
    ImVec2 anchor;
    std::optional<ImVec2> top_left;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"above", visible, {200, 300}, {{53.5f, 236}}},
      {"below when the top is near", visible, {200, 40}, {{53.5f, 48}}},
      {"left edge", visible, {0, 300}, {{0, 236}}},
      {"right edge", visible, {799, 300}, {{499, 236}}},
      {"narrow area", {{10, 0}, {200, 600}}, {100, 300}, {{10, 236}}},
      // Neither fits: the preferred place clamped into the area.
      {"neither fits", {{0, 0}, {800, 100}}, {200, 60}, {{53.5f, 44}}},
      {"not finite", visible, {inf, 300}, std::nullopt},
      {"empty area", {{0, 0}, {0, 600}}, {10, 10}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = mini_toolbar_rect(c.visible, c.anchor);
    ASSERT_EQ(r.has_value(), c.top_left.has_value());
    if (!r) continue;
    EXPECT_FLOAT_EQ(r->min.x, c.top_left->x);
    EXPECT_FLOAT_EQ(r->min.y, c.top_left->y);
    EXPECT_FLOAT_EQ(r->max.x - r->min.x, 301);
    EXPECT_FLOAT_EQ(r->max.y - r->min.y, 56);
  }
}

TEST(MiniToolbarAnchor, TheTopMostVisibleLineClipped) {
  const Rect clip{{0, 100}, {500, 400}};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Equal tops: the first one wins; a rectangle under one unit high, one
  // outside and one not finite never anchor.
  const std::vector<Rect> rects = {{{50, 200}, {300, 214}}, {{10, 200}, {90, 214}},   {{10, 150}, {60, 150.5f}},
                                   {{10, 50}, {90, 60}},     {{nan, 120}, {10, 130}}, {{-20, 300}, {40, 314}}};
  const auto anchor = mini_toolbar_anchor(rects, clip);
  ASSERT_TRUE(anchor);
  EXPECT_FLOAT_EQ(anchor->min.x, 50);
  EXPECT_FLOAT_EQ(anchor->min.y, 200);
  // A line crossing the top of the area is cut at it.
  const std::vector<Rect> crossing = {{{-20, 90}, {40, 110}}};
  const auto cut = mini_toolbar_anchor(crossing, clip);
  ASSERT_TRUE(cut);
  EXPECT_FLOAT_EQ(cut->min.x, 0);
  EXPECT_FLOAT_EQ(cut->min.y, 100);
  EXPECT_FALSE(mini_toolbar_anchor(rects, {{0, 0}, {0, 0}}));
}

TEST(MiniToolbarSizes, WholeSizesWithoutDecimals) {
  EXPECT_EQ(size_text(12), "12");
  EXPECT_EQ(size_text(10.5), "10.5");
  EXPECT_EQ(mini_toolbar_sizes().size(), 17u);
}

// A typed size is read as the dialogs' number fields read it: the decimal
// comma in Italian only, thousands grouped by three in either language; an
// English "10,5" was once taken for 10.5.
TEST(MiniToolbarSizes, TypedSizesInTheInterfaceLanguage) {
  struct Case {
    std::string_view text;
    bool comma;
    std::optional<double> size;
  };
  const Case cases[] = {
      {"10,5", true, 10.5}, {" 13 ", true, 13},  {"10.5", true, 10.5},   {"1638", true, 1638},
      {"0,5", true, {}},    {"2000", true, {}},  {"1,2,3", true, {}},    {"abc", true, {}},
      {"10.5", false, 10.5}, {"12", false, 12},  {"10,5", false, {}},    {"1,000", false, 1000},
      {"", false, {}},      {"nan", false, {}},  {"1.000", true, 1000},  {"1,5000", false, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(typed_size(c.text, c.comma), c.size) << c.text << (c.comma ? " (it)" : " (en)");
}

struct MiniToolbarFrames : EditorFixture {
  FrameDriver d;
  Rect visible{{0, 0}, {800, 600}};
  void SetUp() override {
    make("Some text here");
    ASSERT_TRUE(session().execute("select.all", JsonValue::object()));
    editor->mini_toolbar.anchor_rect = Rect{{200, 300}, {400, 314}};
    d.draw = [this](Ui& ui) { show_mini_toolbar(ui, *editor, visible); };
    d.frame();
  }
  JsonValue state() { return *session().execute("format.state", JsonValue::object()); }
  // The toolbar sits at (53.5, 236); its second row starts 29 below.
  ImVec2 row2(int slot) { return {53.5f + 4 + 25 * float(slot) + 12, 236 + 3 + 26 + 11}; }
};

TEST_F(MiniToolbarFrames, ButtonsRunTheirCommandsAndShowTheState) {
  ASSERT_TRUE(editor->mini_toolbar.last_rect);
  d.click(row2(0));  // Bold
  EXPECT_TRUE(state()["bold"].get<bool>());
  EXPECT_TRUE(editor->mini_toolbar.refocus_canvas);
  d.click(row2(3));  // Strikethrough
  EXPECT_TRUE(state()["strike"].get<bool>());
  // The alignments follow the paragraph: Center is checked once it applies.
  const float x_center = 53.5f + 4 + 25 * 4 + 10 + 36 * 2 + 10 + 25 + 12;
  d.click({x_center, row2(0).y});
  EXPECT_EQ(int(session().caret_para_props().align), 1);
}

TEST_F(MiniToolbarFrames, TheSizeBoxSendsNumbersOnly) {
  const ImVec2 size_box{53.5f + 4 + 187 + 1 + 18, 236 + 3 + 11};
  auto type_into_size = [&](std::string text) {
    d.click(size_box);
    for (int i = 0; i < 6; ++i) {
      d.input.backspace = true;
      d.frame();
    }
    d.type(std::move(text));
    d.input.enter = true;
    d.frame();
  };
  type_into_size(" 13 ");
  EXPECT_DOUBLE_EQ(state()["size"].get<double>(), 13);
  type_into_size("abc");
  EXPECT_DOUBLE_EQ(state()["size"].get<double>(), 13);
  d.frame();
  EXPECT_TRUE(d.shows("13"));
  // A size beyond what a document takes is refused in the box, saying why.
  type_into_size("2000");
  EXPECT_DOUBLE_EQ(state()["size"].get<double>(), 13);
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, "Size must be a number from 1 to 1638.");
  // Ctrl+A then a size replaces the box's text instead of adding to it.
  d.click(size_box);
  d.input.chord = "Ctrl+A";
  d.frame();
  d.input.chord.clear();
  d.type("20");
  d.input.enter = true;
  d.frame();
  EXPECT_DOUBLE_EQ(state()["size"].get<double>(), 20);
}

TEST_F(MiniToolbarFrames, TheHighlightDropDownRemembersTheColour) {
  // The drop-down part of the highlight split button.
  const float x_drop = 53.5f + 4 + 25 * 4 + 10 + 24 + 5;
  d.click({x_drop, row2(0).y});
  ASSERT_FALSE(d.memory.open_menu.empty());
  ASSERT_TRUE(d.menu_rect);
  // The second swatch: "Bright Green", value "green".
  const ImVec2 swatch{d.menu_rect->min.x + 6 + 21 + 9, d.menu_rect->min.y + 6 + 9};
  d.click(swatch);
  EXPECT_EQ(editor->mini_toolbar.last_highlight_color, "green");
  EXPECT_TRUE(d.memory.open_menu.empty());
  const JsonValue s = state();
  ASSERT_TRUE(s.contains("highlight")) << s.dump();
  EXPECT_EQ(s["highlight"], "00FF00");  // the state reports the colour
}

TEST_F(MiniToolbarFrames, HiddenByItsConditionsAndByAPressOutsideTheCanvas) {
  const Rect canvas{{0, 100}, {800, 600}};
  EXPECT_TRUE(mini_toolbar_allowed(*editor));
  // A press on the panels around the canvas hides it for this selection.
  update_mini_toolbar_dismissal(*editor, {true, ImVec2{400, 50}, true}, canvas);
  EXPECT_FALSE(mini_toolbar_allowed(*editor));
  d.frame();
  EXPECT_FALSE(editor->mini_toolbar.last_rect);
  // A press over a pop-up counts for nothing; one inside the canvas shows it again.
  update_mini_toolbar_dismissal(*editor, {true, ImVec2{400, 300}, false}, canvas);
  EXPECT_FALSE(mini_toolbar_allowed(*editor));
  update_mini_toolbar_dismissal(*editor, {true, ImVec2{400, 300}, true}, canvas);
  EXPECT_TRUE(mini_toolbar_allowed(*editor));
  // Dismissed again, then the selection changes: shown.
  update_mini_toolbar_dismissal(*editor, {true, ImVec2{400, 50}, true}, canvas);
  ASSERT_TRUE(session().execute("caret.left", JsonValue{{"extend", true}}));
  update_mini_toolbar_dismissal(*editor, {}, canvas);
  EXPECT_TRUE(mini_toolbar_allowed(*editor));
  // Each hiding condition.
  editor->canvas.selecting = true;
  EXPECT_FALSE(mini_toolbar_allowed(*editor));
  editor->canvas.selecting = false;
  editor->canvas.menu_open = true;
  EXPECT_FALSE(mini_toolbar_allowed(*editor));
  editor->canvas.menu_open = false;
  session().set_view_switch(&ViewState::read_mode, true);
  EXPECT_FALSE(mini_toolbar_allowed(*editor));
  session().set_view_switch(&ViewState::read_mode, false);
  ASSERT_TRUE(session().execute("caret.left", JsonValue::object()));
  EXPECT_FALSE(mini_toolbar_allowed(*editor));  // collapsed
  // A selected shape is no text selection: its format tab serves it.
  ASSERT_TRUE(session().execute("insert.shape", JsonValue{{"kind", "rectangle"}}));
  ASSERT_TRUE(session().selected_object());
  ASSERT_FALSE(session().selection().collapsed());
  EXPECT_FALSE(mini_toolbar_allowed(*editor));
  d.frame();
  EXPECT_FALSE(editor->mini_toolbar.last_rect);
  // Text selected beside it: shown again.
  ASSERT_TRUE(session().execute("caret.docEnd", JsonValue::object()));
  ASSERT_TRUE(session().execute("caret.left", JsonValue{{"extend", true}}));
  ASSERT_FALSE(session().selected_object());
  EXPECT_TRUE(mini_toolbar_allowed(*editor));
}

TEST_F(MiniToolbarFrames, FormatStateRunsOnlyWhileTheToolbarShows) {
  // With a collapsed selection the toolbar asks nothing of the session.
  ASSERT_TRUE(session().execute("caret.left", JsonValue::object()));
  d.frame();
  EXPECT_FALSE(editor->mini_toolbar.last_rect);
  EXPECT_EQ(d.painter.count("text"), 0u);
}

// An inserted picture comes selected, and a selected picture is no text
// selection: the toolbar (and its font box) stays away, whether the picture
// is in line with the text or floats.
TEST_F(MiniToolbarFrames, NotShownForASelectedPicture) {
  constexpr std::string_view kPng =
      "iVBORw0KGgoAAAANSUhEUgAAACgAAAAUCAIAAABwJOjsAAAAJElEQVR4nGOQqzgxIIhh1OJRi0ctHrV41OJRi0ctHrV45FgMANKERf3299BBAAAAAElFTkSuQmCC";
  ASSERT_TRUE(session().execute("caret.docEnd", JsonValue::object()));
  ASSERT_TRUE(editor->run_command("insert.picture", JsonValue{{"data", std::string(kPng)}}));
  for (const char* wrap : {"inline", "square"}) {
    SCOPED_TRACE(wrap);
    ASSERT_TRUE(editor->run_command("arrange.wrap", JsonValue{{"wrap", wrap}}));
    ASSERT_TRUE(session().selected_object());
    ASSERT_TRUE(session().selected_object()->object.is<InlineObject::Image>());
    EXPECT_FALSE(mini_toolbar_allowed(*editor));
    d.frame();
    EXPECT_FALSE(editor->mini_toolbar.last_rect);
    EXPECT_FALSE(d.shows("Aptos"));
    EXPECT_EQ(d.painter.count("text"), 0u);
  }
}

}  // namespace
}  // namespace tavix::word::ui
