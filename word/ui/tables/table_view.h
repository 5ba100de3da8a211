// The click areas of tables in the page: a press above a column selects
// the column, left of a row the row, along a cell's left edge the cell,
// and dragging on extends the selection; the round "+" beside a row or
// column border inserts a row or column there; the move handle past the
// table's top-left corner selects the table on a click and moves it on a
// drag. While the pointer is over a table the page shows the handle, the
// "+" with the border it would split, and an arrow in place of the hidden
// pointer over the selection areas; during a move the dashed outline of
// where the table lands.
//
// The selection over the pages: rows of a table a selection covers whole
// show as cell boxes, a cell rectangle as the boxes of its cells.
//
// The rulers: the vertical one marks the row lines of the caret's table
// (a marker drag sizes the row above it, the heights written beside the
// markers while it lasts); Alt held during a column-line drag writes the
// column widths on the horizontal one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "word/engine/session.h"
#include "word/engine/table_geometry.h"
#include "word/ui/canvas/canvas.h"
#include "word/ui/host.h"

namespace tavix::word::ui {

class Editor;
struct CanvasFrame;
struct PointerFrame;
enum class PointerShape : std::uint8_t;

// A press on a selection area or the move handle, kept until the release.
struct TableDrag {
  tavix::word::TableClick hit;
  std::uint64_t page = 0;
  std::pair<float, float> press{0, 0}, current{0, 0}, last_sent{0, 0};  // page points
  float reach = 3;                                                       // 4 screen pixels in page points
};

// Whether nothing else holds the pointer, so a table click may start: no
// dialog, table pen, object or text drag, border drag, and the Draw tab's
// selection tool.
bool table_mouse_allowed(const Editor& editor);

// One frame of the pointer over the click areas; whether it took the
// pointer. Sets `shape` over an area and during a gesture.
bool table_mouse_input(Editor& editor, const CanvasFrame& frame, std::span<const Box> pages,
                       const tavix::word::DocumentLayout& layout, float zoom, PointerShape& shape);

// The handle, the "+", the arrow or the move outline for this frame.
void paint_table_feedback(const Editor& editor, Painter& painter, std::span<const Box> pages,
                          const tavix::word::DocumentLayout& layout, float zoom, const PointerFrame& pointer);

// The pieces drawn for the painters above; colours are opaque.
void paint_table_move_handle(Painter& painter, const Rect& r, ImU32 line, ImU32 border);
void paint_table_insert_button(Painter& painter, ImU32 colour, ImVec2 centre, ImVec2 from, ImVec2 to, float scale);
void paint_table_select_arrow(Painter& painter, tavix::word::TableClickKind kind, bool dark, ImVec2 tip);

// The rectangles (page points) the selection is painted with.
std::vector<tavix::word::HighlightRect> selection_paint_rects(const tavix::word::Session& session,
                                                              const tavix::word::DocumentLayout& layout);

// One row line of the caret's table on a page: the row above it, the
// line's page point (x inside the row's first cell) and the row's height.
struct RowMarker {
  std::uint64_t row = 0;
  float x = 0, y = 0, height = 0;
};
std::vector<RowMarker> table_row_markers(const Editor& editor, const tavix::word::DocumentLayout& layout,
                                         std::uint64_t page);

// True while Alt is held during a column-line drag of the caret's table.
bool ruler_shows_column_widths(const Editor& editor, bool alt, std::uint64_t page);

// The ruler's width label of each column given as (start, width) in page
// points: centred between the places `border_at` gives for the column's two
// borders (where the table shows them), and as wide as they are apart.
struct ColumnLabelSpan {
  float centre = 0, extent = 0;
};
std::vector<ColumnLabelSpan> column_label_spans(std::span<const std::pair<float, float>> columns,
                                                const std::function<float(float)>& border_at);

// What the rulers hand over for the table marks of one frame.
struct TableRulerFrame {
  Rect hband, vband;    // the horizontal and vertical bands
  Box page;             // the ruler page's screen box
  float scale = 1;      // pixels a point
  std::uint64_t index = 0;  // the ruler page
  ImU32 fill = 0, line = 0, text = 0;
  std::optional<std::pair<float, float>> at;  // the pointer
  bool pressed = false;  // the primary button went down this frame
  bool free = false;     // no ruler drag holds the pointer
  bool alt = false;
};
// Paints the row markers and, with Alt, the column widths; a press on a
// row marker starts the drag of its line. The hover text over a marker.
std::optional<std::string> table_ruler_marks(Editor& editor, Painter& painter,
                                             const tavix::word::DocumentLayout& layout, const TableRulerFrame& f);

}  // namespace tavix::word::ui
