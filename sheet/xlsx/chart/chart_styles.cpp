// The chart-style and colour-style parts written beside every
// chart-extension part. Both are constant texts.
#include "sheet/xlsx/chart/chart_parts.h"
#include "common/package/xml_text.h"

namespace tavix {

// Builds two fixed XML texts from literals alone, with no input and no shared state, so each call
// returns the same text and order of calls does not matter. The style text gives each listed entry
// the same line, fill, effect and font references, in array order; the colour text lists the six
// accents to cycle through.
std::string write_chart_style_part() {
  static constexpr std::string_view kEntries[] = {
      "axisTitle", "categoryAxis", "chartArea", "dataLabel", "dataLabelCallout", "dataPoint", "dataPoint3D",
      "dataPointLine", "dataPointMarker", "dataPointMarkerLayout", "dataPointWireframe", "dataTable", "downBar",
      "dropLine", "errorBar", "floor", "gridlineMajor", "gridlineMinor", "hiLoLine", "leaderLine", "legend",
      "plotArea", "plotArea3D", "seriesAxis", "seriesLine", "title", "trendline", "trendlineLabel", "upBar",
      "valueAxis", "wall"};
  std::string out(kXmlPartHeader);
  out += "<cs:chartStyle xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/chartStyle\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" id=\"201\">";
  for (const std::string_view name : kEntries) {
    // This entry carries its marker symbol and size as attributes and has no reference children,
    // so it must skip the shared body below.
    if (name == "dataPointMarkerLayout") {
      out += "<cs:dataPointMarkerLayout symbol=\"circle\" size=\"5\"/>";
      continue;
    }
    out += "<cs:";
    out += name;
    out += "><cs:lnRef idx=\"0\"/><cs:fillRef idx=\"0\"/><cs:effectRef idx=\"0\"/>"
           "<cs:fontRef idx=\"minor\"><a:schemeClr val=\"tx1\"/></cs:fontRef></cs:";
    // The closing tag repeats the entry's name, so a new entry needs only its name in the array.
    out += name;
    out += '>';
  }
  out += "</cs:chartStyle>";
  return out;
}

std::string write_color_style_part() {
  std::string out(kXmlPartHeader);
  out += "<cs:colorStyle xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/chartStyle\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" meth=\"cycle\" id=\"10\">"
         "<a:schemeClr val=\"accent1\"/><a:schemeClr val=\"accent2\"/><a:schemeClr val=\"accent3\"/>"
         "<a:schemeClr val=\"accent4\"/><a:schemeClr val=\"accent5\"/><a:schemeClr val=\"accent6\"/>"
         "<cs:variation/></cs:colorStyle>";
  return out;
}

}  // namespace tavix
