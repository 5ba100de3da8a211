// Selection and Go To: the commands that move and shape the active window's
// selection (set, move with the arrow-key rules, step through a selection,
// current region, whole rows or columns, select all, Go To and Go To
// Special).
//
// None of them changes a cell: they write the window's selection state
// (ranges, active cell, anchor) and, when a sheet is named, the active
// sheet. None is undoable. Every scan is bounded whatever the sheet holds:
// at most kMaxHiddenSkips extra steps over hidden lines, a Ctrl+arrow scan
// that stops at the edge of the used area, at most kMaxGoToSpecialCells
// cells examined and kMaxGoToSpecialRanges ranges stored.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/model/sheet.h"

namespace tavix {

inline constexpr uint32_t kMaxHiddenSkips = 100'000;
inline constexpr uint64_t kMaxGoToSpecialCells = 4'000'000;
inline constexpr std::size_t kMaxGoToSpecialRanges = 2'000;

// The ranges' A1 texts joined with "," ("A1:B2,D4").
std::string ranges_to_text(std::span<const RangeRef> ranges);

// Each range widened, repeatedly, until it covers every merged range of the
// sheet it overlaps.
std::vector<RangeRef> expand_to_merges(std::vector<RangeRef> ranges, const Sheet& sheet);

// The Ctrl+arrow target from (row, col) in the direction (dr, dc), each of
// -1, 0, +1: the end of a block of filled cells, else the next filled cell,
// else the edge of the sheet.
CellRef jump_to_data_edge(const Sheet& sheet, CellRef start, int dr, int dc);

CommandResult selection_set_command(EngineState& state, const JsonValue& params);
// `selection.set`'s work on positions already read: `ranges` on the active
// sheet (widened to the merged areas they touch; none selects the active
// cell alone), `active` the active cell (the last range's first cell when
// absent). Positions outside the sheet are refused.
CommandResult select_ranges_at(EngineState& state, std::vector<RangeRef> ranges, std::optional<CellRef> active);
CommandResult selection_move_command(EngineState& state, const JsonValue& params);
CommandResult selection_next_command(EngineState& state, const JsonValue& params);
CommandResult select_all_command(EngineState& state, const JsonValue& params);
CommandResult select_current_region_command(EngineState& state, const JsonValue& params);
CommandResult select_rows_command(EngineState& state, const JsonValue& params);
CommandResult select_columns_command(EngineState& state, const JsonValue& params);
CommandResult go_to_command(EngineState& state, const JsonValue& params);
CommandResult go_to_special_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
