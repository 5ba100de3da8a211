#include "src/export/detail/block_objects.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "src/export/detail/chart_drawing.h"
#include "src/export/detail/docx_charts.h"
#include "src/export/picture_png.h"
#include "src/grid/layout.h"
#include "src/grid/objects.h"

namespace tavix::exports::detail {

// Named, not anonymous: the export's sources are compiled together.
namespace block_pieces {

constexpr float kPointsPerPixel = 0.75f;

std::string_view picture_mime(oggetti::PictureFormat format) noexcept {
  switch (format) {
    case oggetti::PictureFormat::Jpeg: return "image/jpeg";
    case oggetti::PictureFormat::Gif: return "image/gif";
    case oggetti::PictureFormat::Bmp: return "image/bmp";
    default: break;
  }
  return "image/png";
}

// The table the objects stand over: the grid's layout of its cells at
// zoom 1 and its size.
class Room {
 public:
  Room(const Sheet& sheet, uint32_t rows, uint32_t cols)
      : sheet_(sheet), rows_(rows), cols_(cols), layout_(grid::grid_layout(&sheet, rows, cols, 1.0f)) {
    for (uint32_t c = 0; c < cols; ++c) width_ += sheet.column_width(c);
    for (uint32_t r = 0; r < rows; ++r)
      if (!sheet.row_hidden(r)) height_ += sheet.row_height(r);
  }

  // The box the table shows of an object: its top-left corner where the
  // grid draws it (an object placed absolutely keeps its place whatever
  // rows and columns are hidden before it), never left of or above the
  // table, and its size less what lies past the table's right and bottom
  // edges. None when the table does not show the cell its corner lies in,
  // or nothing of it is left.
  std::optional<BlockObject> box(const Anchor& a) const {
    if (a.cell.row >= rows_ || a.cell.col >= cols_ || sheet_.row_hidden(a.cell.row)) return std::nullopt;
    if (!std::isfinite(a.dx) || !std::isfinite(a.dy) || !(a.width > 0) || !(a.height > 0)) return std::nullopt;
    const grid::Rect r = grid::object_rect(layout_, sheet_, a, {-layout_.header_width, -layout_.header_height}, 1.0f);
    BlockObject o;
    o.x = std::max(0.0, double{r.left});
    o.y = std::max(0.0, double{r.top});
    o.full_width = a.width;
    o.full_height = a.height;
    o.width = std::min(o.full_width, width_ - o.x);
    o.height = std::min(o.full_height, height_ - o.y);
    if (!(o.width >= 1) || !(o.height >= 1)) return std::nullopt;
    return o;
  }

 private:
  const Sheet& sheet_;
  uint32_t rows_ = 0, cols_ = 0;
  grid::GridLayout layout_;
  double width_ = 0, height_ = 0;
};

}  // namespace block_pieces

std::vector<BlockObject> block_objects(const Workbook& workbook, std::size_t sheet_index, const Sheet& sheet,
                                       uint32_t rows, uint32_t cols, bool italian) {
  std::vector<BlockObject> out;
  if (sheet.shapes.empty() && sheet.images.empty() && sheet.charts.empty() && sheet.slicers.empty()) return out;
  const block_pieces::Room room(sheet, rows, cols);
  for (const Image& image : sheet.images) {
    std::optional<BlockObject> o = room.box(image.anchor);
    if (!o) continue;
    auto stored = picture_for_export(image.data.view(), image.mime);
    if (!stored) continue;
    o->mime = block_pieces::picture_mime(stored->format);
    o->bytes = std::move(stored->bytes);
    out.push_back(std::move(*o));
  }
  for (const Chart& chart : sheet.charts) {
    std::optional<BlockObject> o = room.box(chart.anchor);
    if (!o) continue;
    const ChartFrameSize frame{static_cast<float>(o->width * block_pieces::kPointsPerPixel),
                               static_cast<float>(o->height * block_pieces::kPointsPerPixel)};
    o->bytes = chart_fallback_png(chart_drawing_items(workbook, sheet_index, chart, italian), frame);
    if (o->bytes.empty()) continue;
    o->mime = "image/png";
    o->full_width = o->width;
    o->full_height = o->height;
    out.push_back(std::move(*o));
  }
  return out;
}

}  // namespace tavix::exports::detail
