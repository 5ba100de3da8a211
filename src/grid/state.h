// The application state the grid reads and changes: the cell selection and
// the one drag in progress over all blocks. Both belong to the application;
// the grid keeps nothing between frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "sheet/core/ref.h"
#include "src/paint/painter.h"

namespace tavix::grid {

// The selected cells: the sheet they belong to (by name), the anchor where
// the selection started and the active cell the editors show.
struct GridSelection {
  std::string sheet;
  uint32_t anchor_row = 0;
  uint32_t anchor_col = 0;
  uint32_t row = 0;
  uint32_t col = 0;
  RangeRef range() const noexcept { return RangeRef::from_corners(anchor_row, anchor_col, row, col); }
  friend bool operator==(const GridSelection&, const GridSelection&) = default;
};

// A sheet being renamed in its tab: the name it has and the text typed so
// far. It is tied to the sheet, not to a block, so every block showing the
// sheet shows the field.
// Which context menu a secondary click or the menu key opens on a sheet:
// the cells', the rows' (on the row headers) or the columns' (on the column
// headers).
enum class CellMenuKind : uint8_t { Cells, Rows, Columns };

// A context menu asked for in this frame; `at_active_cell` when the keyboard
// asked for it (it opens at the active cell, not under the pointer).
struct CellMenuRequest {
  CellMenuKind kind = CellMenuKind::Cells;
  bool at_active_cell = false;
};

struct SheetRename {
  std::string old_name;
  std::string text;
  friend bool operator==(const SheetRename&, const SheetRename&) = default;
};

// The grid's drag state. A drag names the sheet it belongs to: every block
// showing that sheet (exact byte comparison) continues or finishes it.
struct DragNone {
  friend bool operator==(const DragNone&, const DragNone&) = default;
};
struct DragSelect {
  std::string sheet;
  friend bool operator==(const DragSelect&, const DragSelect&) = default;
};
// A reference is being pointed into the formula being edited: everything
// from `cut` (a byte position of the edit text) on is the picked reference.
struct DragPickReference {
  std::string sheet;
  uint32_t anchor_row = 0;
  uint32_t anchor_col = 0;
  std::size_t cut = 0;
  friend bool operator==(const DragPickReference&, const DragPickReference&) = default;
};
struct DragFill {
  std::string sheet;
  RangeRef source;
  uint32_t row = 0;  // the cell under the pointer
  uint32_t col = 0;
  friend bool operator==(const DragFill&, const DragFill&) = default;
};
struct DragMove {
  std::string sheet;
  RangeRef source;
  uint32_t grab_row = 0;
  uint32_t grab_col = 0;
  uint32_t target_row = 0;  // where the source's top-left cell would go
  uint32_t target_col = 0;
  friend bool operator==(const DragMove&, const DragMove&) = default;
};
struct DragColumnWidth {
  friend bool operator==(const DragColumnWidth&, const DragColumnWidth&) = default;
};
struct DragRowHeight {
  friend bool operator==(const DragRowHeight&, const DragRowHeight&) = default;
};

// An object floating over a sheet, named by its kind ("shape", "image",
// "chart") and its id within that kind. At most one object of the whole
// document is selected.
struct ObjectSelection {
  std::string sheet;
  std::string kind;
  uint32_t id = 0;
  friend bool operator==(const ObjectSelection&, const ObjectSelection&) = default;
};
// An object being moved (or resized from its bottom-right corner): its
// screen rectangle and the pointer position when the drag started.
struct DragObject {
  std::string sheet;
  std::string kind;
  paint::Rect start;
  paint::Vec2 press;
  uint32_t id = 0;
  bool resize = false;
  friend bool operator==(const DragObject&, const DragObject&) = default;
};

using GridDrag = std::variant<DragNone, DragSelect, DragPickReference, DragFill, DragMove, DragColumnWidth,
                              DragRowHeight, DragObject>;

}  // namespace tavix::grid
