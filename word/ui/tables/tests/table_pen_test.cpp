// The canvas's table pen and eraser: the mode switch, the gestures and the
// preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "word/ui/tables/table_pen.h"
#include "word/ui/tests/ink_pages.h"

namespace tavix::word::ui {
namespace {

// Each test gets a fresh three-paragraph document, and the tool state and status carry over from
// one call to the next within it.
struct PenUi : test::InkPages {
  TablePenState state;
  std::string status;
  PenUi() { load("one\ntwo\nthree", 0, 0, 1); }
  // Plays a stroke as three frames: press at the start, button held at the end point, then release
  // there. The tool code needs all three to see a complete gesture.
  void gesture(InkPoint from, InkPoint to) {
    table_tool_input(state, {true, true, false, true, false, false, from}, frame(), run, status);
    table_tool_input(state, {false, true, false, true, false, false, to}, frame(), run, status);
    table_tool_input(state, {false, false, true, true, false, false, to}, frame(), run, status);
  }
  // "(engine)" stands for an empty answer, meaning that the command does not switch the tool and
  // is left to the engine.
  std::string tool_after(std::string_view id, std::string_view args) {
    const auto r = table_tool_command(state, id, JsonValue::parse(args));
    return r ? r->result["tool"].dump() : "(engine)";
  }
};

TEST(TablePenUi, ModeSwitch) {
  PenUi u;
  struct Case {
    const char* id;
    const char* args;
    const char* tool;
  };
  // The cases share one state, so their order matters: the second draw turns off what the first
  // turned on, and a draw with "on" set replaces the eraser. An eraser command that carries a
  // point is an edit, not a switch.
  for (const Case& c : std::vector<Case>{{"table.draw", "{}", R"("table.draw")"},
                                         {"table.draw", "{}", "null"},
                                         {"table.eraser", "{}", R"("table.eraser")"},
                                         {"table.draw", R"({"on": true})", R"("table.draw")"},
                                         {"table.eraser", R"({"on": false})", "null"},
                                         {"table.eraser", R"({"page": 0, "x": 1, "y": 1})", "(engine)"},
                                         {"table.select", "{}", "(engine)"}}) {
    SCOPED_TRACE(std::string(c.id) + " " + c.args);
    EXPECT_EQ(u.tool_after(c.id, c.args), c.tool);
  }
  const auto on = table_tool_command(u.state, "table.eraser", JsonValue::object());
  ASSERT_TRUE(on);
  EXPECT_EQ(on->status, "Click a border between two cells to merge them. Esc stops.");
  EXPECT_TRUE(on->wants_focus);
}

TEST(TablePenUi, PenDragsDrawAndClicksDoNot) {
  PenUi u;
  u.state.tool = TableTool::pen;
  // A movement of 1.5 by 1 points still counts as a click, so nothing is sent.
  u.gesture({100, 100}, {101.5f, 101});
  EXPECT_TRUE(u.sent.empty());
  // The preview of a rectangle while dragging.
  table_tool_input(u.state, {true, true, false, true, false, false, InkPoint{100, 300}}, u.frame(), u.run, u.status);
  table_tool_input(u.state, {false, true, false, true, false, false, InkPoint{250, 350}}, u.frame(), u.run, u.status);
  // The pen icon is expected 8 right of and 6 below the pointer, so (250, 350) gives (258, 356).
  // Of the three colours passed in, the outline takes the second.
  const TableToolOverlay preview = table_tool_overlay(u.state, u.s, u.frame(), InkPoint{250, 350}, 1, 2, 3);
  ASSERT_EQ(preview.lines.size(), 1u);
  EXPECT_EQ(preview.lines[0].color, 2u);
  ASSERT_TRUE(preview.icon);
  EXPECT_EQ(preview.icon->first, (InkPoint{258, 356}));
  EXPECT_FALSE(preview.icon->second);
  table_tool_input(u.state, {false, false, true, true, false, false, InkPoint{250, 350}}, u.frame(), u.run, u.status);
  ASSERT_EQ(u.sent.size(), 1u);
  EXPECT_EQ(u.sent[0].first, "table.draw");
  EXPECT_EQ(u.sent[0].second.dump(), R"({"page":0,"x0":100.0,"x1":250.0,"y0":300.0,"y1":350.0})");
  // The command really runs on the document, so the body must have grown past its three
  // paragraphs.
  EXPECT_TRUE(u.s.document().body.size() > 3);
  EXPECT_EQ(u.state.tool, TableTool::pen);  // stays on for the next table
  // A tiny stroke is refused by the engine: the message goes to the status line.
  u.gesture({100, 600}, {105, 605});
  EXPECT_EQ(u.status,
            "draw a rectangle (at least 12 pt each way) outside a table, or a straight horizontal or vertical line "
            "across table cells");
}

TEST(TablePenUi, EraserSendsTheReleasePointAndEscapeStops) {
  PenUi u;
  u.state.tool = TableTool::eraser;
  // The two ends differ on purpose: only the release point, (120, 130), may appear in the command.
  // The document has no table, so the engine's refusal is the expected status.
  u.gesture({100, 100}, {120, 130});
  ASSERT_EQ(u.sent.size(), 1u);
  EXPECT_EQ(u.sent[0].second.dump(), R"({"page":0,"x":120.0,"y":130.0})");
  EXPECT_EQ(u.status, "there's no border between two cells there");
  table_tool_input(u.state, {false, false, false, true, true, false, std::nullopt}, u.frame(), u.run, u.status);
  EXPECT_EQ(u.state.tool, TableTool::off);
  // With the tool off, a press must be reported as not taken, which leaves it to the rest of the
  // canvas.
  EXPECT_FALSE(table_tool_input(u.state, {true, true, false, true, false, false, InkPoint{1, 1}}, u.frame(), u.run,
                                u.status));
}

}  // namespace
}  // namespace tavix::word::ui
