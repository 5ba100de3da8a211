// The sheet tab strip of a workbook block: one tab per sheet the block
// shows, a rename field in place of the tab of the sheet being renamed, the
// tab menu and "+". Drawing only records what the user asked for; the
// application carries it out after the row is drawn, so the sheet list the
// row was drawn from stays whole for the frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "src/doc/document.h"
#include "src/grid/state.h"

namespace tavix::grid {

enum class SheetTabVerb : uint8_t { Show, Rename, Delete, Left, Right, New };

// What the user asked of the tab of the sheet at `index` (0-based, in the
// block's sheet list).
struct SheetTabAction {
  SheetTabVerb verb = SheetTabVerb::Show;
  std::size_t index = 0;
  friend bool operator==(const SheetTabAction&, const SheetTabAction&) = default;
};

// One line of the tab menu; a separator has no label.
struct SheetTabMenuEntry {
  std::string_view label;  // Italian; shown translated
  bool enabled = false;
  SheetTabVerb verb = SheetTabVerb::Show;
  bool separator() const noexcept { return label.empty(); }
};

// The tab menu of the sheet at `index` of a block showing `count` sheets,
// top to bottom: a sheet cannot be deleted when it is the block's only one,
// nor moved past either end.
std::array<SheetTabMenuEntry, 7> sheet_tab_menu_entries(std::size_t index, std::size_t count);

// Interface texts pass through this (the application's translation).
using TranslateFn = std::string_view (*)(std::string_view);

// Draws the menu's items into an open popup; a click on an enabled item
// fills `slot` and closes the menu.
void draw_sheet_tab_menu(std::optional<SheetTabAction>& slot, std::size_t index, std::size_t count,
                         TranslateFn translate);

// What the strip needs besides the block.
struct SheetTabsLook {
  ImFont* bold = nullptr;  // the active tab's label; the current font when null
  TranslateFn translate = nullptr;
  // By index in the block's sheet list: the workbook hides that sheet, so
  // it has no tab (unless the block shows it now). Missing entries: shown.
  std::vector<bool> hidden;
};

struct SheetTabsResult {
  std::optional<SheetTabAction> action;
  // The rename field gave up the keyboard this frame; true when Enter did it.
  std::optional<bool> rename_finished;
};

// Draws the strip as one row at the cursor, `width` wide (the tabs scroll
// sideways when they need more). `rename` is the application's rename in
// progress, edited in place; `focus_request` is cleared when the field
// takes the keyboard.
SheetTabsResult draw_sheet_tabs(const doc::WorkbookBlock& block, std::size_t block_index, float width,
                                std::optional<SheetRename>& rename, bool& focus_request, const SheetTabsLook& look);

}  // namespace tavix::grid
