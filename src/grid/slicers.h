// Slicer panels over a sheet's grid: a caption with a clear button, then
// one button per value the slicer's table column shows, in the slicer's
// number of button columns. A click on a value toggles it alone (with Ctrl
// held, adds or removes it) and the clear button drops the filter; both are
// engine commands (`slicer.toggle`, `slicer.clear`) that filter the table
// through the sheet's AutoFilter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sheet/engine/command.h"
#include "sheet/model/workbook.h"
#include "src/grid/layout.h"
#include "src/grid/state.h"
#include "src/paint/painter.h"

namespace tavix::grid {

inline constexpr uint32_t kSlicerFrameRgb = 0xBFBFBF;
inline constexpr uint32_t kSlicerPickedRgb = 0xC6E0F5;    // a value the filter lets through
inline constexpr uint32_t kSlicerUnpickedRgb = 0xF2F2F2;  // a value it hides
inline constexpr uint32_t kSlicerTextRgb = 0x262626;

// Sizes in unzoomed grid units.
inline constexpr float kSlicerCaptionHeight = 26;
inline constexpr float kSlicerButtonHeight = 22;
inline constexpr float kSlicerGap = 4;

struct SlicerButton {
  Rect rect;
  std::string value;  // the engine's text, which the slicer's commands name
  std::string label;  // the value as the grid shows its first cell: "2,5" in Italian
  bool picked = false;  // with no selection every value is picked
};

struct SlicerPanel {
  uint32_t id = 0;
  Rect rect;
  std::string caption;
  Rect clear;  // the clear button in the caption's right end
  bool filtered = false;
  // The buttons that fit in the panel, row by row; `hidden` counts the rest.
  std::vector<SlicerButton> buttons;
  std::size_t hidden = 0;
};

// The panels of the sheet's slicers, in the sheet's order, at `origin`;
// the buttons' labels in the interface language (`italian`).
std::vector<SlicerPanel> slicer_panels(const GridLayout& layout, const Workbook& workbook, std::size_t sheet,
                                       Vec2 origin, float zoom, bool italian);

void paint_slicer_panel(paint::Painter& painter, const SlicerPanel& panel, float zoom);
// Every slicer of the sheet that meets the painter's clip; the selected one
// (when it is of this sheet) gets the objects' selection frame.
void paint_sheet_slicers(paint::Painter& painter, Vec2 origin, const GridLayout& layout, const Workbook& workbook,
                         std::size_t sheet, float zoom, bool italian, const ObjectSelection* selected = nullptr);

// What a click at `point` on a panel asks: the command and its arguments, or
// none when the point misses every button.
struct SlicerClick {
  std::string command;
  JsonValue args;
};
std::optional<SlicerClick> slicer_click(const SlicerPanel& panel, Vec2 point, bool add_to_selection);

}  // namespace tavix::grid
