// The canvas's table pen and eraser, headless: the mode switch of the
// "Draw Table" and "Eraser" buttons, the pointer gestures that become
// `table.draw` and `table.eraser`, and the preview shapes painted while a
// mode is on. Which drag draws a table or splits cells, and which border
// the eraser takes, is the engine's (word/engine/table_pen.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/engine/table_pen.h"
#include "word/ui/ink/ink_layer.h"

namespace tavix::word::ui {

enum class TableTool : std::uint8_t { off, pen, eraser };

struct TablePenState {
  TableTool tool = TableTool::off;
  bool drag_active = false;
  std::uint64_t drag_page = 0;
  InkPoint drag_start, drag_current;  // page points
};

// The answer of the mode switch: the result and what the status line shows.
struct TableToolSwitch {
  JsonValue result;         // {"tool": "table.draw" | "table.eraser" | null}
  std::string status;       // empty when switched off
  bool wants_focus = false; // the canvas takes the keyboard
};
// `table.draw` or `table.eraser` without a page: switches the mode; none
// when the command goes on to the engine.
std::optional<TableToolSwitch> table_tool_command(TablePenState& state, std::string_view id, const JsonValue& args);

struct TablePointerState {
  bool pressed = false, down = false, released = false;
  bool over_canvas = false;
  bool escape = false, canvas_has_focus = false;
  std::optional<InkPoint> pos;  // screen points
};
// One frame; true while a mode is on. An error of a command goes to `status`.
bool table_tool_input(TablePenState& state, const TablePointerState& pointer, const InkFrame& frame,
                      const InkRun& run, std::string& status);

struct TableToolOverlay {
  std::vector<InkPolyline> lines;                // screen points
  std::optional<std::pair<InkPoint, bool>> icon;  // top-left of the 16 x 16 icon; true: the eraser
};
// The eraser's border or the pen's preview, and the pointer icon.
TableToolOverlay table_tool_overlay(const TablePenState& state, Session& s, const InkFrame& frame,
                                    std::optional<InkPoint> pointer, std::uint32_t error_color,
                                    std::uint32_t accent_color, std::uint32_t secondary_color);

}  // namespace tavix::word::ui
