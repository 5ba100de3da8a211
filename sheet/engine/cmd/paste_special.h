// Paste Special: the engine clipboard written into the active workbook.
//
// `edit.pasteSpecial` (and `edit.paste` whenever the paste is the engine's
// own) runs, in this order:
//   clipboard check -> parameters -> target sheet, range and anchor ->
//   repetition -> one edit session: paste_cells -> commit -> clipboard fate.
// `paste_cells` walks the copied block once, or once per tile when the
// block tiles the selection exactly, and writes each position by `what`:
// content, formula, style, picture in the cell, comment, validation, column
// record; numbers combine with the target's by `operation`; `link` writes a
// formula pointing at the source cell instead. Every source cell is read
// from the clipboard's own workbook (a snapshot taken at the copy), so a
// paste over its own source does not depend on the order of the walk.
//
// A cut pasted with "all" into the window it came from is a move: the
// source is cleared first (the cells as they are at the paste travel),
// every formula of the workbook that pointed into the block follows it
// (retarget_workbook_formulas) and the clipboard is emptied afterwards. A
// cut pasted with `transpose` is a copy: moving it would send the formulas
// that point into the block to untransposed positions.
//
// A failure anywhere drops the edit session: the workbook, the selection
// and the clipboard stay as they were.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/command.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/model/cond_format.h"
#include "sheet/model/style.h"

namespace tavix {

// What a paste takes from the copied cells.
enum class PasteWhat : uint8_t {
  All,
  Formulas,
  Values,
  Formats,
  Comments,
  Validation,
  AllExceptBorders,
  ColumnWidths,
  FormulasAndNumberFormats,
  ValuesAndNumberFormats,
};

// The `what` texts, compared exactly ("notes" is a second name of Comments).
std::optional<PasteWhat> paste_what_from_text(std::string_view text) noexcept;

// The most cells a selection may have for the block to be repeated over it.
inline constexpr uint64_t kMaxPasteRepeatCells = 4'000'000;

// One paste, as the handler hands it to `paste_cells`.
struct PasteRequest {
  bool same_workbook = false;  // the clipboard came from the active window
  WorkbookRef workbook;        // the clipboard's workbook (read only)
  bool move_cells = false;     // a cut moved in its own window
  uint64_t sheet = 0;          // the clipboard's sheet in `workbook`
  RangeRef range;              // the block to paste from
  uint32_t repeat_rows = 1;
  uint32_t repeat_cols = 1;
  bool transpose = false;
  CellRef anchor;              // top-left target cell
  uint32_t block_rows = 1;     // one pasted copy, after transposing
  uint32_t block_cols = 1;
  bool skip_blanks = false;
  uint64_t target_sheet = 0;   // in the active workbook
  std::string source_name;     // the clipboard's sheet's name
  bool link = false;
  PasteWhat what = PasteWhat::All;
  std::string operation = "none";
};

// `edit.pasteSpecial` {what?, operation?, skipBlanks?, transpose?, link?,
// at?, sheet?} -> {pasted}.
CommandResult paste_special_command(EngineState& state, const JsonValue& params);

// The transfer inside an open edit session; also sets the session's
// selection to the pasted area. On failure the caller drops the session.
std::expected<void, std::string> paste_cells(EditSession& session, const PasteRequest& request);

// A copy of the style `id` with its borders replaced, interned.
StyleId style_with_borders(StyleTable& styles, StyleId id, const Borders& borders);

// Takes the cells of `cut` out of every validation's ranges; a validation
// left without a range goes. The others keep their order.
void remove_validation_ranges(std::vector<Validation>& validations, std::span<const RangeRef> cut);


}  // namespace tavix
