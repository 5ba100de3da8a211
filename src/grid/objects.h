// The objects floating over a sheet's grid: shapes, pictures and charts.
// Here: where each lands on screen, their painting over the finished grid
// (with the selected one's frame and, for a chart, its source ranges), and
// the decisions of the pointer handling that selects, moves and resizes
// them. The pointer handling itself is the block's (block_ui.cpp); every
// change of an object is an engine command (`object.move`).
//
// Anchors are in unzoomed grid units; a rectangle on screen is the anchor
// cell's corner plus zoom times the offset, zoom times the size (width at
// least 1).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/engine/command.h"
#include "sheet/model/workbook.h"
#include "src/grid/layout.h"
#include "src/grid/state.h"
#include "src/paint/painter.h"

namespace tavix::grid {

// The kind names objects are known by to the engine and the selection.
inline constexpr std::string_view kShapeObject = "shape";
inline constexpr std::string_view kImageObject = "image";
inline constexpr std::string_view kChartObject = "chart";
inline constexpr std::string_view kSlicerObject = "slicer";

// Colours of the layer.
inline constexpr uint32_t kObjectLineRgb = 0x606060;   // a shape line without a usable colour
inline constexpr uint32_t kPlaceholderRgb = 0xE6E6E6;  // a picture not decoded, and its glyph
inline constexpr uint32_t kPlaceholderGlyphRgb = 0x8C8C8C;
inline constexpr uint32_t kChartFrameRgb = 0xD7D7D7;
inline constexpr uint32_t kChartSourceRgb = 0x2E6FD8;  // the selected chart's source ranges
inline constexpr uint32_t kObjectSelectionRgb = 0x217346;

// The sheet keeps anchors in pixels at 96 per inch; charts are laid out in
// points on the anchor's size.
inline constexpr float kPointsPerPixel = 0.75f;

// How the layer draws a shape, in pixels at zoom 1: the outline of a closed
// shape, the width of a line or an arrow, a rounded rectangle's corner, the
// inset of the text from each side, the text's size without one of its
// own, and an icon's glyph as a share of its box's smaller side.
inline constexpr float kShapeOutlinePixels = 1;
inline constexpr float kShapeLinePixels = 2;
inline constexpr float kRoundedCornerPixels = 10;
inline constexpr float kShapeTextInsetPixels = 4;
inline constexpr float kShapeTextPixels = 14;
inline constexpr double kIconGlyphShare = 0.82;

// The screen position of a cell's top-left corner: the layout's edge inside
// the shown columns and rows, and past them the last edge plus the sheet's
// own sizes of the further columns (rows) times the zoom.
Vec2 object_anchor_position(const GridLayout& layout, const Sheet& sheet, uint32_t row, uint32_t col, Vec2 origin,
                            float zoom);
Rect object_rect(const GridLayout& layout, const Sheet& sheet, const Anchor& anchor, Vec2 origin, float zoom);

struct ObjectSpot {
  std::string_view kind;  // kShapeObject, kImageObject, kChartObject or kSlicerObject
  Rect rect;
  uint32_t id = 0;
  bool text_box = false;  // a shape of kind TextBox
};
// Shapes, then pictures, charts and slicer panels, each in the sheet's
// order.
std::vector<ObjectSpot> object_rects(const GridLayout& layout, const Sheet& sheet, Vec2 origin, float zoom);

// A picture's texture of the back end; 0 when it has none (it could not be
// decoded, or nothing uploads textures): the placeholder is drawn.
using PictureTextures = std::function<uintptr_t(const Image&)>;

// The frame around a selected object: the rectangle stroked outside with
// 1.5 in #217346 and a white 7 x 7 square with a #217346 border on each
// corner.
void draw_selection_frame(paint::Painter& painter, const Rect& r);

// The sheet's objects over its grid at `origin`, in the order shapes,
// pictures, charts, each drawn where it meets the painter's clip; the
// selected object (when it is of this sheet, `sheet_name`) gets its frame.
// `italian`: the interface language the charts write their texts in.
void paint_sheet_objects(paint::Painter& painter, Vec2 origin, const GridLayout& layout, const Workbook& workbook,
                         std::size_t sheet, float zoom, const ObjectSelection* selected,
                         const PictureTextures& textures, bool italian = false);

// The part of the grid rectangle where the pointer reaches an object: its
// rectangle, grown by 5 when it is less than 8 high (a horizontal line), cut
// to the grid.
Rect object_hit_area(const Rect& object, const Rect& grid);

// The resize handle of a selected object: 12 x 12 on its bottom-right corner.
Rect object_resize_handle(const Rect& object);

// The rectangle an object drag shows with the pointer at `pointer`: moved by
// the pointer's travel, or resized from the top-left corner to at least 12
// x 12; the start rectangle when the pointer is unknown.
Rect dragged_object_rect(const DragObject& drag, std::optional<Vec2> pointer);

// The drag's preview: the rectangle's edges dashed (5 on, 3 off) 1.5 wide
// in #217346.
void paint_object_drag(paint::Painter& painter, const Rect& r);

// The cell an object dragged to `r` is anchored at: the one under its
// top-left corner, never left of the first column or above the first row.
CellRef object_move_cell(const GridLayout& layout, Vec2 origin, const Rect& r);

// The arguments of `object.move` that put the object at rectangle `r`: the
// cell under its top-left corner (never left of the first column or above
// the first row), the offsets from that cell and the size, in grid units.
JsonValue object_move_args(const GridLayout& layout, const Sheet& sheet, Vec2 origin, float zoom,
                           std::string_view kind, uint32_t id, const Rect& r);

// The object's current text box text, empty when it is not a shape there.
std::string shape_text(const Sheet& sheet, uint32_t id);

}  // namespace tavix::grid
