// The pointer over tables in the page: the lines of a table dragged to
// size its columns and rows (or its corner to scale it), a double click on
// a column line to fit the column to its contents, and the column markers
// the horizontal ruler shows for the caret's table.
//
// A drag starts on a press within 4 screen pixels of a line while nothing
// else holds the pointer (no text selection drag, table pen off, the
// selection tool of the Draw tab) and lives in the editor until the
// release, when one `table.resizeDrag` applies it (one undo step); Escape
// drops it. The mode at the release: Ctrl shares the move among the
// columns right of the line; otherwise Shift, or a drag begun on the
// ruler, without the other, changes only the column left of the line.
// While it lasts the page shows the lines where the drag would leave them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "word/engine/table_geometry.h"
#include "word/ui/host.h"

namespace tavix::word::ui {

class Editor;
struct Box;
struct CanvasFrame;
struct PointerFrame;
enum class PointerShape : std::uint8_t;

struct TableBorderDrag {
  tavix::word::TableBorderHit hit;
  std::uint64_t page = 0;
  std::pair<float, float> start{0, 0}, current{0, 0};  // page points
  bool from_ruler = false;
  bool ctrl = false, shift = false;  // held in the drag's latest frame
};

// The caret's table as laid out on `page`; none with the caret outside a
// table or its table not on that page.
std::optional<tavix::word::TablePageGeometry> caret_table_on_page(const Editor& editor,
                                                                  const tavix::word::DocumentLayout& layout,
                                                                  std::uint64_t page);

// One column line of the caret's table on a page: its grid boundary and a
// point on it (page points) in the highest row that has it.
struct ColumnMarker {
  std::uint64_t index = 0;
  float x = 0, y = 0;
};
std::vector<ColumnMarker> table_column_markers(const Editor& editor, const tavix::word::DocumentLayout& layout,
                                               std::uint64_t page);

// Whether what every table gesture waits for is free: no dialog, table
// pen, text drag or border drag, and the Draw tab's selection tool.
bool table_pointer_free(const Editor& editor);
// Whether nothing else holds the pointer, so a border drag may start: the
// pointer free and no table click held.
bool table_border_drag_allowed(const Editor& editor);

// A press on a ruler's column marker: the drag of the line at (x, y) on
// `page`, begun from the ruler; the point, or none without a line there.
std::optional<std::pair<float, float>> start_ruler_border_drag(Editor& editor,
                                                               const tavix::word::DocumentLayout& layout,
                                                               std::uint64_t page, float x, float y);

// The page's scale for page `i`: its box's width over its laid-out width,
// else `zoom`, else 1.
float table_page_scale(std::span<const Box> pages, const tavix::word::DocumentLayout& layout, std::size_t i,
                       float zoom);

// Escape went down in this frame.
bool table_escape_pressed(const CanvasFrame& frame);

// The page point of screen point (x, y) on page `i`; none without the page.
std::optional<std::pair<float, float>> table_page_point(std::span<const Box> pages,
                                                       const tavix::word::DocumentLayout& layout, std::size_t i,
                                                       float zoom, float x, float y);
// A drag's latest point: `current` moves to the pointer's page point on
// page `i` while the pointer is over the window.
void table_drag_follow(std::pair<float, float>& current, const PointerFrame& pointer, std::span<const Box> pages,
                       const tavix::word::DocumentLayout& layout, std::size_t i, float zoom);
// Whether a drag from `from` to `to` (page points) moved: by half a point
// or more either way; less is a click.
bool table_drag_moved(std::pair<float, float> from, std::pair<float, float> to);

// The page nearest a screen point, the point on it (page points) and the
// reach of 4 screen pixels there; none without a page.
struct TablePointerAt {
  std::size_t page = 0;
  std::pair<float, float> at{0, 0};
  float reach = 3;
};
std::optional<TablePointerAt> table_pointer_at(std::span<const Box> pages, const tavix::word::DocumentLayout& layout,
                                              float zoom, std::pair<float, float> screen);

// One frame of the pointer over tables; whether it took the pointer.
// Sets `shape` over a line and during a drag.
bool table_pointer_input(Editor& editor, const CanvasFrame& frame, std::span<const Box> pages,
                         const tavix::word::DocumentLayout& layout, float zoom, PointerShape& shape);

// The lines of a dragged table where the drag would leave them (page
// points): the column edges, and the row lines from the top of the first
// row on the page to the bottom of each row. A line moved in selected cells
// only also gives, per row on the page, where its cells' lines stand.
struct TablePreviewLines {
  std::vector<float> edges, lines;
  std::vector<std::vector<float>> band_edges;
};
TablePreviewLines previewed_table_lines(const TableBorderDrag& drag);
// Where the table shows its column border that lies within 0.5 pt of `x`
// (page points): the place in `shown` (one per border of `table`, the
// borders as a drag would leave them); `x` itself when no column border
// lies there or `shown` does not match the table's borders.
float table_border_at(const tavix::word::TablePageGeometry& table, std::span<const float> shown, float x);
void paint_table_pointer(const Editor& editor, Painter& painter, std::span<const Box> pages,
                         const tavix::word::DocumentLayout& layout, float zoom);

}  // namespace tavix::word::ui
