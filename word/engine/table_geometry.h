// Tables as laid out on a page, for the pointer: each table's grid
// boundaries and row bands on one page (`tables_on_page`), the table under
// a point, the border near a point (`table_border_hit`), the one rule by
// which a column border moves (`resize_column_width`), the model edits that
// apply a drag, and the drag plan the editor previews while a border moves.
//
// Lengths are page points as 32-bit floats; x grows right and y down.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/command.h"
#include "word/engine/table_grid.h"
#include "word/layout/pages.h"

namespace tavix::word {

class Session;

struct RowBand {
  std::vector<std::uint64_t> boundaries;  // start and end boundary of every placed cell
  std::uint64_t row = 0;
  float top = 0, bottom = 0;
  friend bool operator==(const RowBand&, const RowBand&) = default;
};

struct LimitedRow {
  std::uint64_t row = 0;
  std::vector<std::uint64_t> boundaries;  // 0, then the running sum of the cells' spans
  friend bool operator==(const LimitedRow&, const LimitedRow&) = default;
};

struct TableRect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const TableRect&, const TableRect&) = default;
};

// One table on one page.
struct TablePageGeometry {
  IndexPath path;
  StoryRef story;
  std::vector<float> edges;  // grid columns + 1, never decreasing
  std::vector<RowBand> rows;
  std::vector<LimitedRow> limited_rows;
  bool ends_here = false;  // the table's last row is on this page
  friend bool operator==(const TablePageGeometry&, const TablePageGeometry&) = default;

  float top() const { return rows.empty() ? 0 : rows.front().top; }
  float bottom() const { return rows.empty() ? 0 : rows.back().bottom; }
  std::vector<float> column_widths() const;
  // The 6 pt corner handle 1 pt right of and below the bottom-right corner.
  TableRect resize_handle_rect() const;
  // The 8 pt move handle whose right and bottom sides lie 2 pt left of and
  // above the top-left corner.
  TableRect move_handle_rect() const;
};

struct TableDragPlan {
  std::vector<std::pair<std::uint64_t, float>> row_heights;
  std::vector<std::pair<std::uint64_t, std::vector<float>>> row_widths;
  std::optional<std::vector<float>> grid_widths;
  std::optional<float> left_shift;
  friend bool operator==(const TableDragPlan&, const TableDragPlan&) = default;
};

enum class TableHitKind { ColumnBorder, RowBorder, ResizeHandle };

struct TableBorderHit {
  TableHitKind kind = TableHitKind::ColumnBorder;
  std::uint64_t index = 0;  // grid boundary (column border) or row (row border)
  TablePageGeometry geometry;
};

enum class ResizeMode { NextColumn, ThisColumn, Proportional };

std::vector<TablePageGeometry> tables_on_page(const layout::DocumentLayout& layout, const Document& doc,
                                              std::uint64_t page);
std::optional<TablePageGeometry> table_at_point(const layout::DocumentLayout& layout, const Document& doc,
                                                std::uint64_t page, float x, float y, float reach);
float border_x_in_row(const TablePageGeometry& g, const TableDragPlan& plan, bool limited, std::uint64_t row,
                      std::uint64_t boundary);
std::vector<std::pair<std::uint64_t, float>> row_heights_on_page(const layout::DocumentLayout& layout,
                                                                 const Document& doc, std::uint64_t page,
                                                                 const TablePageGeometry& g);
std::optional<float> table_left_on_page(const std::vector<layout::LayoutPage>& pages, std::uint64_t page,
                                        const TablePageGeometry& g);

std::optional<TableBorderHit> table_border_hit(const layout::DocumentLayout& layout, const Document& doc,
                                               std::uint64_t page, float x, float y, float reach);
void limit_hit_to_selection(TableBorderHit& hit, const Session& s, float y);

// The grid columns two cells cover together: [first, end).
std::pair<std::uint64_t, std::uint64_t> cells_column_range(const Table& t, std::pair<std::size_t, std::size_t> a,
                                                           std::pair<std::size_t, std::size_t> b);

struct ColumnResize {
  bool changed = false;
  float applied = 0;
};
ColumnResize resize_column_width(std::vector<float>& widths, std::size_t column, ResizeMode mode, float delta);
void set_column_widths(Table& t, const std::vector<float>& widths);
// A left-aligned table's indent, or a floating table's x, moves; centred
// and right-aligned tables keep theirs (none).
std::optional<float> move_table_left_edge(TableProps& props, float shift);
std::expected<void, SessionError> regrid_after_row_moves(
    Table& t, const std::vector<float>& edges, const std::vector<std::pair<std::uint64_t, std::vector<float>>>& rows);
std::expected<void, SessionError> touch_table_at_hit(Session& s, const TableBorderHit& hit);
// The answer of a command that changed the table at `hit`: the table
// touched, then the selection.
CommandResult touched_table_selection(Session& s, const TableBorderHit& hit);

// The table click targets: the move handle, the insert buttons above the
// column borders and left of the row borders, the areas above columns and
// left of rows, and the strip along each cell's left edge.
enum class TableClickKind { MoveHandle, RowInsertButton, ColumnInsertButton, ColumnArea, RowArea, CellArea };
// An insert button's feedback: the button, and the ends of the border line
// the insertion would split.
struct InsertIndicator {
  std::pair<float, float> button, from, to;
  friend bool operator==(const InsertIndicator&, const InsertIndicator&) = default;
};
struct TableClick {
  TablePageGeometry geometry;
  TableClickKind kind = TableClickKind::CellArea;
  std::uint64_t index = 0;
  std::uint64_t cell = 0;
  // None for the selection areas, the move handle and a border not on the page.
  std::optional<InsertIndicator> insert_indicator() const;
};
float normalise_reach(float reach);
// The target under a point among the tables of `story` (none where a
// border or the resize handle is within reach).
std::optional<TableClick> find_table_click(const layout::DocumentLayout& layout, const Document& doc, StoryRef story,
                                           std::uint64_t page, float x, float y, float reach);

// The table whose move handle shows while the pointer is at a point: a
// table of `story` that starts on the page, from its handle (widened by
// half the reach) to its bottom-right corner; the deepest, else the last.
std::optional<TablePageGeometry> table_under_pointer(const layout::DocumentLayout& layout, const Document& doc,
                                                     StoryRef story, std::uint64_t page, float x, float y,
                                                     float reach);
// Where the table's top-left corner lands when its move handle is dragged
// by (dx, dy): on the page across, above the bottom margin down.
std::pair<float, float> table_drag_target(const std::vector<layout::LayoutPage>& pages, std::uint64_t page,
                                          const TablePageGeometry& g, float dx, float dy);

// A selection running into or across a table shows the table rows it
// covers whole as their cell boxes: the text rectangles of the range from
// `anchor` to `focus`, less those whose centre lies in a boxed cell, then
// the boxes (a row of a nested table whose enclosing row is covered too is
// left to the enclosing cell's box). A selection with both ends in one
// table boxes nothing.
struct HighlightRect {
  std::uint64_t page = 0;
  TableRect rect;
  friend bool operator==(const HighlightRect&, const HighlightRect&) = default;
};
std::vector<HighlightRect> selection_highlight_rects(const layout::DocumentLayout& layout, const Document& doc,
                                                     const Pos& anchor, const Pos& focus);

// The rightmost x a column fitted to its contents may reach: the text
// area's right side, or inside an outer table's cell that cell's right
// side less its margin.
float column_fit_right_limit(const std::vector<layout::LayoutPage>& pages, const Document& doc, std::uint64_t page,
                             const TablePageGeometry& g);

// The factor a corner drag scales one direction of a table by:
// (size + delta) / size within 0.01..100; none when the size is at most
// 1 pt or the factor is within 0.001 of 1.
std::optional<float> corner_drag_factor(float size, float delta);
// Each column width times a corner drag's factor, kept within 6..1584 pt.
void scale_column_widths(std::vector<float>& widths, float factor);
// A row height a drag asks for, kept within 4..1584 pt.
float dragged_row_height(float height);
// A drag's distance, or a floating table's offset, in points: kept within
// -1584..1584 pt, 0 when not a number.
float table_drag_points(float v);
// How far a drag by `dx` moves a table's first column border, its column
// `width` wide: the column keeps within 6..1584 pt where it can.
float first_border_shift(float width, float dx);

// What a drag of the corner handle by (dx, dy) asks of a table `width`
// wide and `height` high, with its column `widths` and its rows' (row,
// height): every width scaled when the width changes, every row's height
// when the height does.
struct CornerDragSizes {
  std::optional<std::vector<float>> widths;
  std::vector<std::pair<std::uint64_t, float>> row_heights;
};
CornerDragSizes corner_drag_sizes(std::vector<float> widths, float width,
                                  const std::vector<std::pair<std::uint64_t, float>>& rows, float height, float dx,
                                  float dy);

// The change a drag from the hit by (dx, dy) makes.
TableDragPlan plan_table_drag(const TableBorderHit& hit, const Table& t, ResizeMode mode, float dx, float dy);

}  // namespace tavix::word
