// A sheet's chart as the grid draws it, turned into the items of a Word
// drawing: the sheet's own chart layout (sheet/chart) laid out once at the
// chart's size in points, on white paper in a light frame, each primitive
// becoming a shape, path or text of the drawing in painting order. Texts
// are measured with the face the Word side draws them in, so a label the
// layout fits is exactly as wide on the page; a turned text keeps its
// turn. The document's PDF paints these items where the chart's frame
// stands, and the Word package's picture of a newer chart is rendered from
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/chart/primitives.h"
#include "sheet/model/objects.h"
#include "sheet/model/workbook.h"
#include "word/doc/drawing.h"

namespace tavix::exports {

// The face chart texts are drawn in on the page.
inline constexpr std::string_view kChartTextFont = "Arial";

// The chart's size in points: the anchor's pixels at 96 per inch.
struct ChartPoints {
  float width = 0, height = 0;
};
ChartPoints chart_points(const Chart& chart);

// The layout's measure of a text: its width in the chart face as the Word
// drawing paints it.
class DrawingTextMeasurer : public chart::TextMeasurer {
 public:
  float measure_text(std::string_view text, bool bold, float size) const override;
};

// A rectangle with corners of `radius` (at most half its sides) as a
// closed path of lines and quarter circles, clockwise from the top edge.
std::vector<word::PathSeg> rounded_rect(float x, float y, float w, float h, float radius);

// The primitives of a layout for a width x height canvas as drawing items,
// after the white ground and the light frame the grid draws around every
// chart. Colours with transparency are laid over white.
std::vector<word::GraphicItem> chart_layout_items(const chart::ChartLayout& layout, float width, float height);

// The chart of sheet `sheet` laid out at its size (`chart_points`), with
// series without a name called "Serie1" in Italian, "Series1" in English.
std::vector<word::GraphicItem> chart_drawing_items(const Workbook& workbook, std::size_t sheet, const Chart& chart,
                                                   bool italian);

// A PNG of the items' top-left width x height points (a frame the block's
// edge cut keeps only that much of the chart) at `pixels_per_point`; empty
// when nothing could be rendered.
std::vector<uint8_t> chart_drawing_png(const std::vector<word::GraphicItem>& items, float width, float height,
                                       float pixels_per_point);

}  // namespace tavix::exports
