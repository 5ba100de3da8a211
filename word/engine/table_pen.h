// The table pen and eraser: what a straight pen stroke on a page means for
// tables (a new table, or a line that splits cells) and which border between
// two cells lies under the eraser. The editor previews strokes and borders
// with the same functions the commands use.
//
// Lengths are page points as 32-bit floats; x grows right and y down.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/command.h"
#include "word/engine/table_grid.h"
#include "word/layout/pages.h"

namespace tavix::word {

class Session;

struct PenStroke {
  enum class Kind : std::uint8_t { Unusable, Rectangle, VerticalLine, HorizontalLine };
  Kind kind = Kind::Unusable;
  float x = 0, y = 0, width = 0, height = 0;  // a rectangle
  float at = 0;                               // a line's x (vertical) or y (horizontal)
  float from = 0, to = 0;                     // a line's span along its length
  friend bool operator==(const PenStroke&, const PenStroke&) = default;
};

// The table cells laid out on a page (header, body and footer items).
std::vector<TableCellBox> page_table_cells(const layout::DocumentLayout& layout, const Document& doc,
                                           std::uint64_t page);
// The box of the deepest table containing the point (edges included); the
// last of equally deep ones.
const TableCellBox* deepest_cell_at(std::span<const TableCellBox> boxes, float x, float y);

// What a stroke from (x0, y0) to (x1, y1) on a page draws: a rectangle of at
// least 12 pt each way outside tables, a nearly straight line of at least
// 6 pt inside one, else nothing usable.
PenStroke classify_pen_stroke(const layout::DocumentLayout& layout, const Document& doc, std::uint64_t page,
                              float x0, float y0, float x1, float y1);

// A border between two neighbouring laid-out cells of one table.
struct CellBorder {
  StoryRef story;
  IndexPath table;
  std::uint32_t first_row = 0, first_cell = 0;
  std::uint32_t second_row = 0, second_cell = 0;
  bool vertical = false;  // the second cell is right of the first; else below it
  float distance = 0;
  float at = 0, from = 0, to = 0;  // the segment: x (vertical) or y, and its extent
};
// The border within 4 pt of the point; on a near tie the deeper table's.
std::optional<CellBorder> find_cell_border(const layout::DocumentLayout& layout, const Document& doc,
                                           std::uint64_t page, float x, float y);

// The handlers of the table pen and eraser.
CommandResult table_pen_draw(Session& s, const JsonValue& args);
CommandResult table_pen_erase(Session& s, const JsonValue& args);

}  // namespace tavix::word
