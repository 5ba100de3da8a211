// The sheet's charts in the document's Word package: the part of each chart
// and the graphic its floating frame holds. A classic chart is a DrawingML
// chart part; a histogram, waterfall, funnel, treemap, sunburst or
// box-and-whisker chart is written as Word writes it, a chart-extension part
// in an alternate content whose fallback is a picture of the chart as the
// grid draws it, for readers without chart extensions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/model/objects.h"
#include "sheet/model/workbook.h"
#include "src/export/docx.h"
#include "word/doc/drawing.h"

namespace tavix::exports {

// The frame's size on the page in points: the chart's, less what lies past
// the block's right and bottom edges.
struct ChartFrameSize {
  float width = 0, height = 0;
};

// The picture of a chart's drawing (`chart_drawing_items`) that stands in
// for it where a reader cannot draw the chart itself: the frame's top-left
// part at about 144 dots per inch (less for a frame so large that the
// picture would pass 4,000,000 pixels). Empty when nothing could be
// rendered.
std::vector<uint8_t> chart_fallback_png(const std::vector<word::GraphicItem>& drawing, ChartFrameSize frame);

// The part of the n-th chart (from 1), appended to the body's charts; a
// chart of the newer kinds also appends its fallback picture to the body's
// media (one whose picture cannot be rendered is written as a classic
// chart part instead). The chart's drawing (`chart_drawing_items`) is laid out once here
// when the body marks its charts or a picture is needed, and kept in the
// part.
const DocxChart& add_docx_chart(DocxBody& body, const Workbook& workbook, std::size_t sheet, const Chart& chart,
                                bool italian, ChartFrameSize frame);

// The a:graphic of the n-th chart's frame (its part `chart`): a chart
// reference for either kind of part.
void chart_graphic_xml(std::string& out, const DocxChart& chart, std::size_t n);
// The a:graphic of the fallback picture "rIdImg{media}" (from 1) filling a
// cx x cy frame (English Metric Units, as texts).
void chart_fallback_graphic_xml(std::string& out, std::size_t media, std::string_view cx, std::string_view cy);

// The namespace and requirement of the alternate content's choice that
// holds a chart-extension frame.
inline constexpr std::string_view kChartExChoice =
    R"(<mc:Choice xmlns:cx1="http://schemas.microsoft.com/office/drawing/2015/9/8/chartex" Requires="cx1">)";

}  // namespace tavix::exports
