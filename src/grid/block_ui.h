// A workbook block on the page, once per frame: the grid is laid out,
// painted, handed to the pointer input with the geometry of the same frame,
// and, while a cell of its sheet is edited in place, the in-cell editor is
// drawn over the active cell. Needs a current ImGui frame and window.
//
// The grid keeps nothing between frames: what lasts (the selection, the
// edit text and its flags, the drag in progress) is the application's, and
// the application lends it through GridHost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sheet/engine/command.h"
#include "src/doc/document.h"
#include "src/grid/cond_formats.h"
#include "src/grid/cell_edit.h"
#include "src/grid/draw.h"
#include "src/grid/state.h"
#include "src/paint/imgui_painter.h"

namespace tavix::grid {

// What the application lends the grid for one frame.
class GridHost {
 public:
  virtual ~GridHost() = default;

  virtual const doc::CompositeDocument& document() const = 0;
  virtual std::optional<GridSelection> selection() const = 0;
  virtual void set_selection(const GridSelection& selection) = 0;
  virtual GridDrag& drag() = 0;

  // The one cell edit of the formula bar and the in-cell editor, which the
  // grid begins, edits and ends (cell_edit.h); the host keeps it between
  // frames.
  virtual CellEdit& cell_edit() = 0;
  // The formula waits for a reference (or one is being picked).
  virtual bool formula_pointing() const = 0;
  virtual void request_formula_bar_focus() = 0;

  // The edit's text goes into the cell (what the host does with what
  // `CellEdit::commit` gives), or is dropped and the cell's text shown.
  virtual void commit_cell_edit() = 0;
  virtual void cancel_cell_edit() = 0;
  // The edit text is reloaded from the active cell and editing in place ends.
  virtual void refresh_formula_bar() = 0;
  // Editing in place begins on the active cell (not by typing).
  virtual void begin_edit_in_place() = 0;
  virtual void move_active_cell(int64_t row_delta, int64_t col_delta) = 0;
  // The move of Tab (right, or left with Shift) or Enter (down, or up with
  // Shift) after the editor committed; a host may remember where a run of
  // Tabs began.
  virtual void move_after_entry(bool tab, bool backwards) {
    move_active_cell(tab ? 0 : backwards ? -1 : 1, tab ? (backwards ? -1 : 1) : 0);
  }
  // Block `block` of the active page becomes the grid the keyboard acts on.
  virtual void activate_grid(std::size_t block) = 0;

  // Header-edge drags: an undo step first, the sizes written directly.
  virtual void record_undo() = 0;
  virtual void set_column_width(std::string_view sheet, uint32_t col, float width) = 0;
  virtual void set_row_height(std::string_view sheet, uint32_t row, float height) = 0;
  virtual void mark_modified() = 0;

  // A cell-control button or a double click on a list or date cell.
  virtual void activate_cell_control(Vec2 anchor, std::string_view sheet, uint32_t row, uint32_t col,
                                     uint8_t action) = 0;

  // A click on the filter button of sheet column `col`; `anchor` is the
  // button's bottom-left corner on the screen.
  virtual void open_column_filter(Vec2 /*anchor*/, std::string_view /*sheet*/, uint32_t /*col*/) {}
  // A secondary click on the cells or on a header: that context menu opens.
  virtual void open_cell_menu(CellMenuKind kind) { (void)kind; }

  // The gestures that end in engine commands (fill, move, format painter).
  // The command runs on the document's workbook with `range` selected and
  // `active` as the active cell; its errors are display texts.
  virtual CommandResult run_sheet_command(std::string_view sheet, CellRef active, const RangeRef& range,
                                          std::string_view command, JsonValue args) = 0;
  // A range dragged by its border onto cells that hold something: true
  // when the host asks the user first (the move then waits for the answer,
  // `finish_move` with the replacement confirmed); false moves at once.
  virtual bool ask_before_replacing(const DragMove& move) {
    (void)move;
    return false;
  }
  // The undo step recorded last leaves the stack: its command failed and
  // changed nothing.
  virtual void drop_undo_step() = 0;
  // The document goes back to the undo step recorded last, which leaves the
  // stack, and the selection is checked against the restored document.
  virtual void restore_undo_step() = 0;
  virtual void set_status(std::string_view text) = 0;
  // Armed by "Copia formato": the next selection made with the pointer
  // receives the picked format.
  virtual bool format_painter_armed() const = 0;
  virtual void disarm_format_painter() = 0;
  // Where the conditional-format statistics of each block stay between
  // frames; none: every frame computes them afresh.
  virtual CfCaches* cf_caches() { return nullptr; }

  // The objects over the sheets: the one selected (none by default), the
  // textures of pictures (0: the placeholder), the text box whose text is
  // to be edited, the object's context menu, and the objects of a sheet
  // moved or resized (the blocks showing it may need to grow).
  virtual std::optional<ObjectSelection> selected_object() const { return std::nullopt; }
  virtual void set_selected_object(std::optional<ObjectSelection> selection) { (void)selection; }
  virtual uintptr_t picture_texture(const Image& picture) {
    (void)picture;
    return 0;
  }
  virtual void edit_shape_text(std::string_view sheet, uint32_t id, std::string text) {
    (void)sheet, (void)id, (void)text;
  }
  virtual void open_object_menu(const ObjectSelection& object) { (void)object; }
  virtual void objects_moved(std::string_view sheet) { (void)sheet; }

  virtual bool italian() const = 0;
  // An interface text in the interface language (the texts are Italian).
  virtual std::string_view translate(std::string_view italian) const { return italian; }
  virtual bool highlight_formulas() const = 0;
  virtual const paint::FontResolver& fonts() const = 0;
};

// Draws block `block_index` of the active page at the window's cursor;
// nothing when it is out of range or not a workbook block. Returns the
// geometry the frame drew with (nothing drawn: `drawn` false).
GridOutput draw_sheet_block(GridHost& host, std::size_t block_index);

// Sends the move or resize an object drag ended with (`object.move` at the
// cell under the new rectangle's corner) as one undo step; a refusal drops
// the step and shows the engine's text. True when the object moved.
bool apply_object_move(GridHost& host, const DragObject& drag, const GridLayout& layout, const Sheet& sheet,
                       Vec2 origin, float zoom, const Rect& moved);

// The formula colouring of an editor's text (the formula bar's and the
// in-cell editor's): the references of a text starting with "=" drawn in
// their colours over the text the field laid out in `font` from `text_at`
// (already moved by the field's own scrolling), kept inside `clip_min` ..
// `clip_max`. The rest of the text keeps the field's colour, rgb(31, 36, 43).
void formula_text_layouter(const std::string& text, ImFont* font, ImVec2 text_at, ImVec2 clip_min, ImVec2 clip_max);

// The pointer input of one block, from the geometry its drawing returned.
void handle_grid_input(GridHost& host, std::size_t block_index, const doc::SheetView& view, const GridOutput& grid,
                       Vec2 origin);

}  // namespace tavix::grid
