/*
 * Pins the JSON written for view state, from single floats up to the whole ViewState, and for
 * keyboard customization. The values are plain structs filled in by hand, with no Session
 * involved. Most checks compare dumped text, so key order and number formatting count as much as
 * the values. The drawing and outline objects are tested alone and also as parts of the view
 * object that embeds them. Floats that are infinite or not a number must come out as null, since
 * JSON cannot express them.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "common/text/tests/expect_results.h"
#include "word/engine/keyboard.h"
#include "word/engine/view_state.h"

namespace tavix::word {
namespace {

// A float is the number its shortest text names, in the C locale and in
// one with a decimal comma, where reading the text back once cut 1.1 to 1.
TEST(FloatJson, TheShortestTextsNumberWhateverTheCLocale) {
  // The argument only labels failures; the caller must already have switched the C locale.
  const auto expect_shortest = [](std::string_view locale) {
    SCOPED_TRACE(locale);
    // Widening 1.1f to double would print about 1.100000023841858, so the shortest float text has
    // to be kept. Whole numbers keep their ".0".
    const std::pair<float, std::string_view> cases[] = {{1.1f, "1.1"}, {0.1f, "0.1"}, {-2.75f, "-2.75"},
                                                        {3.0f, "3.0"}, {1e-7f, "1e-07"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(float_json(value).dump(), text) << value;
  };
  expect_shortest("C");
  // Copied into a string because a later setlocale call may overwrite the buffer it returned.
  const std::string kept = std::setlocale(LC_ALL, nullptr) ? std::setlocale(LC_ALL, nullptr) : "C";
  // Systems spell the UTF-8 suffix differently, so both forms are tried. A failed setlocale leaves
  // the locale as it was, so skipping here needs no restore.
  if (!std::setlocale(LC_ALL, "it_IT.UTF-8") && !std::setlocale(LC_ALL, "it_IT.utf8"))
    GTEST_SKIP() << "no decimal-comma locale installed";
  expect_shortest("it_IT");
  // The C locale belongs to the whole process, so it must be put back for the tests that follow.
  std::setlocale(LC_ALL, kept.c_str());
  EXPECT_TRUE(float_json(std::numeric_limits<float>::infinity()).is_null());
}

TEST(ViewStateValue, EveryKeyAlwaysWrittenInKeyOrder) {
  ViewState v;
  const JsonValue fresh = view_state_value(v);
  // An exact count, so adding or dropping a top-level key fails here until the number is updated.
  EXPECT_EQ(fresh.size(), 31u);
  // With sorted keys these two are the first and last; a new key sorting outside them changes this
  // check too.
  EXPECT_EQ(fresh.begin().key(), "accessibilityPane");
  EXPECT_EQ((--fresh.end()).key(), "zoom");
  EXPECT_EQ(fresh["mode"], "print");
  EXPECT_EQ(fresh["numeral"], "arabic");
  EXPECT_EQ(fresh["fit"], "");
  EXPECT_EQ(fresh["draw"]["mode"], "select");
  EXPECT_EQ(fresh["outline"]["collapsed"], JsonValue::array());

  v.zoom = 1.1f;
  v.mode = ViewMode::Outline;
  v.numeral = NumeralShape::System;
  v.fit = "onePage";
  v.single_column = true;
  // With the pen tool the mode becomes an object naming the ink tool, where the fresh state had
  // the plain string "select".
  v.draw.mode = {DrawTool::Pen, InkTool::Pencil};
  const JsonValue set = view_state_value(v);
  EXPECT_EQ(set["zoom"].dump(), "1.1");
  EXPECT_EQ(set["mode"], "outline");
  EXPECT_EQ(set["numeral"], "system");
  EXPECT_EQ(set["fit"], "onePage");
  EXPECT_EQ(set["singleColumn"], true);
  EXPECT_EQ(set["draw"]["mode"].dump(), R"({"pen":"pencil"})");

  v.zoom = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(view_state_value(v)["zoom"].is_null());
}

// The drawing-tool and outline objects: every key always, printed in key
// order; the mode is a plain name except while a pen is held.
TEST(ViewStateValue, DrawingToolAndOutlineStates) {
  expect_results<DrawMode, const char*>([&](const DrawMode& mode) { return draw_mode_value(mode).dump(); }, {
      {{DrawTool::Select}, R"("select")"},
      {{DrawTool::Lasso}, R"("lasso")"},
      {{DrawTool::Eraser}, R"("eraser")"},
      {{DrawTool::Pen, InkTool::Pen}, R"({"pen":"pen"})"},
      {{DrawTool::Pen, InkTool::Pencil}, R"({"pen":"pencil"})"},
      {{DrawTool::Pen, InkTool::Highlighter}, R"({"pen":"highlighter"})"},
      // The pen field does not leak into a plain tool's name.
      {{DrawTool::Eraser, InkTool::Highlighter}, R"("eraser")"},
  });

  // The pencil is left alone on purpose, so the expected text also pins its defaults, color
  // 89,89,89 and width 1.0.
  DrawState d;
  d.mode = {DrawTool::Pen, InkTool::Highlighter};
  d.pen = {{255, 0, 0}, 0.5f};
  d.highlighter = {{255, 255, 0}, 1.1f};
  // Colors are written in two forms: entries in pens use hex text such as "0000FF", while the
  // current pen, pencil and highlighter use a three-number array.
  d.pens = {{InkTool::Highlighter, {0, 0, 255}, 2.0f}};
  d.ink_to_shape = true;
  EXPECT_EQ(draw_state_value(d).dump(),
            R"({"highlighter":{"color":[255,255,0],"width":1.1},"inkToShape":true,"mode":{"pen":"highlighter"},)"
            R"("pen":{"color":[255,0,0],"width":0.5},"pencil":{"color":[89,89,89],"width":1.0},)"
            R"("pens":[{"color":"0000FF","kind":"highlighter","width":2.0}]})");
  d.pen.width = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(draw_state_value(d)["pen"]["width"].is_null());

  OutlineState o;
  EXPECT_EQ(outline_state_value(o).dump(),
            R"({"collapsed":[],"firstLineOnly":false,"hideFormatting":false,"showLevel":0})");
  // Each collapsed entry is written as a two-number array, in the order given here.
  o.collapsed = {{2, 77}, {4, 9}};
  o.show_level = 3;
  o.first_line_only = true;
  ViewState v;
  v.outline = o;
  EXPECT_EQ(view_state_value(v)["outline"].dump(),
            R"({"collapsed":[[2,77],[4,9]],"firstLineOnly":true,"hideFormatting":false,"showLevel":3})");
}

TEST(ViewStateValue, KeyboardCustomization) {
  // Both keys are written even when empty, one as an object and the other as an array.
  EXPECT_EQ(KeyboardCustomization{}.to_json().dump(), R"({"assigned":{},"removed":[]})");
  KeyboardCustomization c;
  // Given out of order to show that the output is sorted, with "Alt+F2" before "Mod+G".
  c.assigned = {{"Mod+G", "edit.find"}, {"Alt+F2", "tools.search"}};
  // The repeated "Mod+G" is written once and after "F3". Being assigned as well does not take it
  // off the removed list.
  c.removed = {"Mod+G", "F3", "Mod+G"};
  EXPECT_EQ(c.to_json().dump(),
            R"({"assigned":{"Alt+F2":"tools.search","Mod+G":"edit.find"},"removed":["F3","Mod+G"]})");
}

}  // namespace
}  // namespace tavix::word
