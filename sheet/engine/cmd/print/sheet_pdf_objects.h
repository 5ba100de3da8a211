// The drawing objects of a printed page: after the cells, the sparklines of
// the band's cells and the pictures, shapes (ink strokes among them) and
// charts that overlap the page's band, in that order, clipped to the band;
// and the pictures held in cells, drawn in place of their text. Charts and
// sparklines are laid out by the chart layout and painted here, their texts
// as real text in the standard fonts.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "sheet/chart/layout.h"
#include "sheet/engine/cmd/print/sheet_pdf.h"

namespace tavix {

// Remembers, for one plan, the pictures that could not be decoded, so a
// picture spread over many pages is tried once, and each chart's layout, so
// a chart spread over many pages is resolved and laid out once.
struct ObjectPassMemory {
  std::vector<bool> undecodable;  // by index into the sheet's images
  std::vector<std::optional<chart::ChartLayout>> chart_layouts;  // by index into the sheet's charts
};

// Paints a chart layout whose point (px, py) lands on (ox + scale * px,
// oy + scale * py); colours are laid over white paper. With `visible` (in
// page points), shapes that lie wholly outside it are left out: the page's
// clip would hide them anyway.
void paint_chart_items(PdfPage& page, const chart::ChartLayout& items, float ox, float oy, float scale,
                       const PageRect* visible = nullptr);

// Draws the sheet's sparklines, pictures, shapes and charts that overlap the band tile (the
// tile of the page's last row range and last column range). `scale` is the
// plan's scale factor; the band's pixel factor is tile.k.
void draw_page_objects(PdfPage& page, const PageTile& band, float scale, const Workbook& workbook, const Sheet& sheet,
                       ObjectPassMemory& memory);

// The in-cell picture of a cell whose page rectangle is `cell`, inside a
// 2k margin, fitted and centred. Nothing for bytes over 16 MiB, a picture
// over 8,192 pixels a side or 16,000,000 pixels, or one that does not
// decode.
void draw_cell_picture(PdfPage& page, const CellPicture& picture, const PageRect& cell, float k);

// The 72 corners of the polygon that stands for the ellipse in (x, y, w, h).
std::vector<std::pair<float, float>> ellipse_points(float x, float y, float w, float h);

// The pixel size a picture anchored `side` sheet units long enters the PDF
// with at pixel factor k: 150 pixels per printed inch, 1..4000.
uint32_t print_picture_target(float side, float k) noexcept;

}  // namespace tavix
