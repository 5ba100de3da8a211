#include "src/export/detail/docx_charts.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "sheet/xlsx/chart_part.h"
#include "src/export/detail/chart_drawing.h"
#include "src/export/picture_png.h"

namespace tavix::exports {

namespace {

// The fallback picture's pixels per point: about 144 dots per inch, less
// for a frame so large that the picture would pass 4,000,000 pixels.
constexpr float kFallbackPixelsPerPoint = 2;
constexpr double kMostFallbackPixels = 4'000'000;

float fallback_resolution(ChartFrameSize frame) {
  const double area = double{frame.width} * double{frame.height};
  // A little under, so that the sides rounded up stay within.
  const double most = area > 0 ? 0.995 * std::sqrt(kMostFallbackPixels / area) : kFallbackPixelsPerPoint;
  return static_cast<float>(std::min<double>(kFallbackPixelsPerPoint, most));
}

}  // namespace

std::vector<uint8_t> chart_fallback_png(const std::vector<word::GraphicItem>& drawing, ChartFrameSize frame) {
  return chart_drawing_png(drawing, frame.width, frame.height, fallback_resolution(frame));
}

const DocxChart& add_docx_chart(DocxBody& body, const Workbook& workbook, std::size_t sheet, const Chart& chart,
                                bool italian, ChartFrameSize frame) {
  const std::string n = std::to_string(body.charts.size() + 1);
  DocxChart part;
  part.sheet = sheet;
  part.chart = &chart;
  const bool extension = is_chartex_kind(chart.kind);
  if (extension || body.mark_charts) part.drawing = chart_drawing_items(workbook, sheet, chart, italian);
  std::vector<uint8_t> picture;
  if (extension) picture = chart_fallback_png(part.drawing, frame);
  // Without its picture (nothing could be rendered) the chart is written
  // as a classic chart part, which every reader draws.
  part.extension = !picture.empty();
  if (part.extension) {
    part.file_name = "chartEx" + n + ".xml";
    part.xml = write_chartex_part(workbook, sheet, chart);
    DocxMedia media;
    media.ext = "png";
    media.file_name = "image" + std::to_string(body.media.size() + 1) + ".png";
    media.bytes = std::move(picture);
    part.fallback_media = body.media.size() + 1;
    body.media.push_back(std::move(media));
  } else {
    part.file_name = "chart" + n + ".xml";
    part.xml = write_chart_part(workbook, sheet, chart);
    // On the page the chart stands on white paper in a light frame, as the
    // grid draws it; the workbook's part leaves that to the reader.
    constexpr std::string_view kEnd = "</c:chart></c:chartSpace>";
    if (part.xml.ends_with(kEnd))
      part.xml.insert(part.xml.size() - std::string_view("</c:chartSpace>").size(),
                      R"(<c:spPr><a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill><a:ln w="9525"><a:solidFill>)"
                      R"(<a:srgbClr val="D7D7D7"/></a:solidFill></a:ln></c:spPr>)");
  }
  body.charts.push_back(std::move(part));
  return body.charts.back();
}

void chart_graphic_xml(std::string& out, const DocxChart& chart, std::size_t n) {
  out.append("<wp:cNvGraphicFramePr/><a:graphic>");
  if (chart.extension) {
    out.append(R"(<a:graphicData uri="http://schemas.microsoft.com/office/drawing/2014/chartex">)");
    out.append(R"(<cx:chart xmlns:cx="http://schemas.microsoft.com/office/drawing/2014/chartex" r:id="rIdChart)");
  } else {
    out.append(R"(<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)");
    out.append(R"(<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" r:id="rIdChart)");
  }
  out.append(std::to_string(n)).append(R"("/></a:graphicData></a:graphic>)");
}

void chart_fallback_graphic_xml(std::string& out, std::size_t media, std::string_view cx, std::string_view cy) {
  const std::string m = std::to_string(media);
  out.append(R"(<wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)");
  out.append(R"(<pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="image)").append(m);
  out.append(R"(.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rIdImg)").append(m);
  out.append(R"("/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx=")");
  out.append(cx).append(R"(" cy=")").append(cy);
  out.append(R"("/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>)");
}

}  // namespace tavix::exports
