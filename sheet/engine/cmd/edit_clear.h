// The clear commands: `edit.clearAll`, `edit.clearContents` (the Delete
// key), `edit.clearFormats`, `edit.clearComments` and `edit.clearHyperlinks`.
//
// They are one operation, `clear_range`, run with a kind. It works in one
// edit session, so a clear lands whole or not at all, and it visits only
// the part of each range inside the sheet's used area: clearing whole
// columns costs what the sheet holds. At most kMaxClearChangedCells cells
// per range are recorded as changed.
//
// Checkboxes (a cell whose number format is exactly "checkbox"): clearing
// contents unchecks them all when any of the selection is checked, else
// removes them, the cells falling back to the "General" format.
#pragma once

#include <cstdint>
#include <span>

#include "sheet/core/ref.h"
#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/model/style.h"
#include "sheet/model/workbook.h"

namespace tavix {

inline constexpr uint64_t kMaxClearChangedCells = 1'000'000;

enum class ClearKind : uint8_t { All, Contents, Formats, Comments, Hyperlinks };

// The number format that makes a boolean cell a checkbox.
inline constexpr std::string_view kCheckboxFormat = "checkbox";

// Clears the kind from the ranges of the command's parameters (`range` or
// `cell`, `sheet`; else the selection) and answers null.
CommandResult clear_range(EngineState& state, const JsonValue& params, ClearKind kind);

// Whether any stored cell of the ranges (each cut to the used area) is a
// checkbox holding true.
bool selection_has_checked_checkbox(std::span<const RangeRef> ranges, const Workbook& workbook, std::size_t sheet);

// A copy of the style with the number format "General", interned.
StyleId style_with_general_format(StyleTable& styles, StyleId id);

// The command of each Clear entry: `clear_range` of that kind.
template <ClearKind kind>
CommandResult clear_command(EngineState& state, const JsonValue& params) {
  return clear_range(state, params, kind);
}

}  // namespace tavix
