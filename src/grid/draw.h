// Painting one workbook block's grid: background, grid lines, cell fills,
// texts, in-cell controls, borders, headers, outline, auto-filter buttons,
// selection and fill handle, the references of the formula being edited
// and the drag previews, in that order, each layer over the earlier ones.
//
// Only the rows the painter's clip shows are visited (and merged ranges
// reaching into them from above), so a block of 40,000 rows costs what its
// visible part costs and draws the same picture. The geometry computed here
// is returned for the pointer input of the same frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/doc/document.h"
#include "src/grid/appearance.h"
#include "src/grid/layout.h"
#include "src/grid/objects.h"
#include "src/grid/state.h"
#include "src/paint/painter.h"

namespace tavix::grid {

// A cell-control button: 1 toggle, 2 open the popup, 3 step up, 4 down,
// 5 open the list of the active cell's validation rule.
inline constexpr uint8_t kValidationListAction = 5;
struct ControlSpot {
  Rect rect;
  uint32_t row = 0;
  uint32_t col = 0;
  uint8_t action = 0;
};

struct FilterSpot {
  uint32_t col = 0;
  Rect rect;
};

// What one frame draws from.
struct GridInput {
  const doc::CompositeDocument* document = nullptr;
  const doc::SheetView* view = nullptr;  // the block's active sheet entry
  const GridSelection* selection = nullptr;
  bool editing = false;             // a cell of the selection's sheet is edited in place
  std::string_view edit_text;
  bool italian = true;              // formula language
  bool highlight_formulas = false;
  const GridDrag* drag = nullptr;
  CfEvaluator cf;
  float zoom = 1.0f;
  // A grid taller or wider than the clip keeps its header bands in sight
  // at the clip's top and left edges (the window's grid); otherwise they
  // stay at the grid's edges.
  bool headers_in_sight = false;
  // The selected object (of any sheet) and the pictures' textures.
  const ObjectSelection* object_selection = nullptr;
  PictureTextures picture_textures;
};

struct GridOutput {
  bool drawn = false;  // false: the sheet does not exist, nothing was painted
  GridLayout layout;
  Rect grid;       // the grid's rectangle R
  Rect cell_area;  // R.min + (header sizes) to R.min + (last_x, last_y)
  std::optional<Rect> fill_spot;       // the fill handle grown by 3
  std::optional<Rect> selection_rect;
  std::vector<FilterSpot> filter_spots;
  std::vector<ControlSpot> control_spots;
  // The active cell's validation input message, where it was drawn.
  std::optional<Rect> input_note;
  // The active cell's rectangle (its merged range when it lies in one)
  // when the selection is on this sheet and the cell is shown.
  std::optional<Rect> active_rect;
  // How far the header bands moved from the grid's edges to stay in sight
  // of a clip that starts inside the grid: the column band down by y, the
  // row band right by x.
  Vec2 header_shift;
  // The sheet's frozen panes (rows, columns), drawn `header_shift` from
  // their places while the view has scrolled past them; none when the
  // sheet has none.
  std::optional<std::pair<uint32_t, uint32_t>> freeze;
  // The rows that fit the clip's height (at least 1): one screen of rows.
  uint32_t page_rows = 1;
};

// Paints the grid with its top-left corner at `origin`.
GridOutput paint_sheet_grid(paint::Painter& painter, paint::Vec2 origin, const GridInput& in);

// Colours of the grid.
inline constexpr uint32_t kGridLineRgb = 0xDDE1E6;
inline constexpr uint32_t kHeaderBandRgb = 0xF3F4F6;
inline constexpr uint32_t kHeaderTextRgb = 0x606873;
inline constexpr uint32_t kHeaderSelectedRgb = 0xD6EBDF;
inline constexpr uint32_t kSelectionRgb = 0x217346;
inline constexpr uint32_t kFreezeLineRgb = 0x9AA0A6;
// The text a cell shows in the interface language, from the engine's
// `grid_cell_text` and the style the cell is drawn with: in Italian a
// number's decimal point and thousands separator trade places, a date
// under the short date shows day first, a logical reads VERO or FALSO; a
// sheet that shows formulas writes them in the interface's function names.
// The grid and the exports of the document show cells through it.
std::string interface_cell_text(const Workbook& workbook, const Sheet& sheet, uint32_t row, uint32_t col,
                                const Style& style, bool italian);

inline constexpr uint32_t kErrorTextRgb = 0xC62828;
inline constexpr paint::Rgba kSelectionFill{14, 48, 28, 22};
inline constexpr paint::Rgba kActiveCellOutline{20, 69, 42, 153};
inline constexpr paint::Rgba kFillPreview{23, 81, 49, 179};
inline constexpr paint::Rgba kMovePreview{26, 92, 56, 204};

}  // namespace tavix::grid
