// Insert Copied Cells (and its Insert Cut Cells form): room is made at the
// destination with one insertion command, the clipboard is pasted there with
// `edit.pasteSpecial`, and for a move the cut lines are deleted afterwards.
//
// The command does no structural work of its own: every step is an ordinary
// command run through `execute_command`, so each one checks, commits and
// recalculates as it always does. Nested steps neither log nor push undo
// steps, so the caller sees one undo step for the whole command. Each step
// commits on its own, though, so a failing step leaves the earlier ones in
// the window: the handler puts back the workbook, selection and clipboard it
// remembered before the first step.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "sheet/calc/graph_build.h"
#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

constexpr std::string_view kCommand = "home.insertCopiedCells";

uint32_t saturating_add(uint32_t a, uint64_t b) noexcept {
  return uint32_t(std::min<uint64_t>(uint64_t(a) + b, UINT32_MAX));
}
// A difference that would be negative counts as 0.
uint32_t floor_sub(uint32_t a, uint32_t b) noexcept { return a > b ? a - b : 0; }

RangeRef shift_range(const RangeRef& r, Axis axis, uint64_t by) {
  if (axis == Axis::Rows) {
    return RangeRef::from_corners(std::min(saturating_add(r.start.row, by), kMaxRow), r.start.col,
                                  std::min(saturating_add(r.end.row, by), kMaxRow), r.end.col);
  }
  return RangeRef::from_corners(r.start.row, std::min(saturating_add(r.start.col, by), kMaxCol), r.end.row,
                                std::min(saturating_add(r.end.col, by), kMaxCol));
}

struct InsertedPaste {
  RangeRef destination;
  JsonValue paste_result;
};

// Runs the steps; every failure is the failing step's own error.
std::expected<InsertedPaste, std::string> insert_and_paste_clipboard(EngineState& state, EngineClipboard clip,
                                                                      std::size_t sheet, CellRef at,
                                                                      std::string_view shift, bool move) {
  const RangeRef sel = clip.source_range;
  const RangeRef src = clip.range;
  const uint32_t r1 = sel.start.row, c1 = sel.start.col, r2 = sel.end.row, c2 = sel.end.col;
  const uint32_t ar = at.row, ac = at.col;

  std::optional<Axis> lines;
  if (sel.is_whole_rows()) {
    lines = Axis::Rows;
  } else if (sel.is_whole_columns()) {
    lines = Axis::Columns;
  }

  JsonValue insert = JsonValue::object();
  std::string_view insert_id;
  RangeRef dest;
  CellRef paste_at;
  if (lines == Axis::Rows) {
    insert_id = "home.insertRows";
    insert["rows"] = std::to_string(uint64_t(ar) + 1) + ":" + std::to_string(uint64_t(saturating_add(ar, r2 - r1)) + 1);
    dest = RangeRef::whole_rows(ar, std::min(saturating_add(ar, r2 - r1), kMaxRow));
    paste_at = CellRef{saturating_add(ar, floor_sub(src.start.row, r1)), src.start.col};
  } else if (lines == Axis::Columns) {
    insert_id = "home.insertColumns";
    dest = RangeRef::whole_columns(ac, std::min(saturating_add(ac, c2 - c1), kMaxCol));
    insert["cols"] = dest.to_a1();
    paste_at = CellRef{src.start.row, saturating_add(ac, floor_sub(src.start.col, c1))};
  } else {
    // The block's far corner is known before anything runs: a block that
    // does not fit changes nothing.
    const uint64_t last_row = uint64_t(ar) + (src.end.row - src.start.row);
    const uint64_t last_col = uint64_t(ac) + (src.end.col - src.start.col);
    if (last_row > kMaxRow || last_col > kMaxCol) {
      return std::unexpected(std::string("The copied cells don't fit on the sheet at this position."));
    }
    insert_id = "home.insertCells";
    dest = RangeRef::from_corners(ar, ac, uint32_t(last_row), uint32_t(last_col));
    insert["range"] = dest.to_a1();
    insert["shift"] = std::string(shift);
    paste_at = at;
  }
  insert["sheet"] = sheet;

  if (auto done = execute_command(state, insert_id, std::move(insert)); !done) {
    return std::unexpected(std::move(done.error()));
  }

  if (move) {
    // The insertion may have pushed the cut lines on: the record follows.
    const bool before_cut = lines == Axis::Rows ? r1 >= ar : c1 >= ac;
    if (clip.sheet == sheet && before_cut) {
      const uint64_t by = lines == Axis::Rows ? dest.rows() : dest.cols();
      clip.range = shift_range(clip.range, *lines, by);
      clip.source_range = shift_range(clip.source_range, *lines, by);
    }
    // A move reads the cells as they are now, after the insertion.
    const WorkbookWindow* window = state.active_window();
    if (window == nullptr) return no_workbook();
    clip.workbook = window->workbook;
  }
  const RangeRef cut_lines = clip.source_range;
  const uint64_t cut_sheet = clip.sheet;
  state.clipboard = std::move(clip);

  JsonValue paste = JsonValue::object();
  paste["what"] = "all";
  paste["at"] = paste_at.to_a1();
  paste["sheet"] = sheet;
  CommandResult pasted = execute_command(state, "edit.pasteSpecial", std::move(paste));
  if (!pasted) return std::unexpected(std::move(pasted.error()));
  if (!move) return InsertedPaste{dest, std::move(*pasted)};

  JsonValue remove = JsonValue::object();
  std::string_view remove_id;
  if (lines == Axis::Rows) {
    remove_id = "home.deleteRows";
    remove["rows"] = std::to_string(uint64_t(cut_lines.start.row) + 1) + ":" + std::to_string(uint64_t(cut_lines.end.row) + 1);
  } else {
    remove_id = "home.deleteColumns";
    remove["cols"] = RangeRef::whole_columns(cut_lines.start.col, cut_lines.end.col).to_a1();
  }
  remove["sheet"] = cut_sheet;
  if (auto done = execute_command(state, remove_id, std::move(remove)); !done) {
    return std::unexpected(std::move(done.error()));
  }
  if (cut_sheet == sheet) {
    if (lines == Axis::Rows && cut_lines.start.row < dest.start.row) {
      const uint32_t by = uint32_t(cut_lines.rows());
      dest = RangeRef::whole_rows(floor_sub(dest.start.row, by), floor_sub(dest.end.row, by));
    } else if (lines == Axis::Columns && cut_lines.start.col < dest.start.col) {
      const uint32_t by = uint32_t(cut_lines.cols());
      dest = RangeRef::whole_columns(floor_sub(dest.start.col, by), floor_sub(dest.end.col, by));
    }
  }
  return InsertedPaste{dest, std::move(*pasted)};
}

}  // namespace

CommandResult insert_copied_cells_command(EngineState& state, const JsonValue& params) {
  if (!state.clipboard) return command_message("Nothing to paste.");
  const EngineClipboard clip = *state.clipboard;

  auto sheet = param_sheet_range(state, params);
  if (!sheet) return std::unexpected(std::move(sheet.error()));
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  auto at_param = param_cell_named(state, params, "at", *sheet);
  if (!at_param) return std::unexpected(std::move(at_param.error()));
  const CellRef at = at_param->has_value()
                         ? **at_param
                         : (window->selection.empty() ? window->active_cell : window->selection.back().start);

  std::string_view shift = "down";
  if (auto given = param_str(params, "shift")) {
    // Compared byte for byte: "Down" is not a shift.
    if (*given != "down" && *given != "right") {
      return invalid_params(kCommand, "unknown `shift`: " + std::string(*given) + " (down or right)");
    }
    shift = *given;
  }

  const RangeRef sel = clip.source_range;
  const bool whole_rows = sel.is_whole_rows();
  const bool whole_cols = sel.is_whole_columns();
  if (whole_rows && whole_cols) {
    return command_message("The copy area is the whole sheet; there is no room to insert it.");
  }
  bool move = false;
  if (clip.cut && clip.document_id == window->document_id) {
    if (!whole_rows && !whole_cols) {
      return command_message(
          "Insert Cut Cells works on whole rows or columns; cut whole rows or columns, or use Paste.");
    }
    if (clip.sheet == *sheet) {
      const bool inside = whole_rows ? sel.start.row < at.row && at.row <= sel.end.row
                                     : sel.start.col < at.col && at.col <= sel.end.col;
      if (inside) return command_message("The cut rows or columns can't be inserted inside themselves.");
    }
    move = true;
  }

  // What a failed step puts back.
  const uint64_t document_id = window->document_id;
  const WorkbookRef workbook_before = window->workbook;
  const std::vector<RangeRef> selection_before = window->selection;
  const CellRef active_before = window->active_cell;
  const CellRef anchor_before = window->anchor;

  auto done = insert_and_paste_clipboard(state, clip, *sheet, at, shift, move);

  // The steps ran nested, so none of them pushed an undo step or logged:
  // the one undo step is pushed by execute_command around this handler.
  WorkbookWindow* after = state.window_by_document_id(document_id);
  if (!done) {
    if (after != nullptr) {
      after->workbook = workbook_before;
      after->set_selection(selection_before, active_before, anchor_before);
      build_dependencies(after->calc, *after->workbook);
    }
    state.clipboard = clip;
    return std::unexpected(std::move(done.error()));
  }
  if (after == nullptr || state.active_window() != after) return no_workbook();
  after->set_selection({done->destination}, done->destination.start, done->destination.start);
  discard_clipboard_of_active_window(state);
  return std::move(done->paste_result);
}

}  // namespace tavix
