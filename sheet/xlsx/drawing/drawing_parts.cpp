/*
 * Turns one sheet's pictures, charts and shapes into package parts and ties them to the worksheet
 * by relationship ids. Picture and chart parts are added first, and the id each one gets is kept
 * in a list of items; the drawing part is then written from that list, so its references match its
 * relationships. The part counters live in the package and are raised before use, while the
 * drawing's relationship list belongs to a single call.
 */
#include "sheet/xlsx/drawing/drawing_parts.h"

#include <charconv>
#include <vector>

#include "sheet/xlsx/chart/chart_parts.h"
#include "sheet/xlsx/drawing/drawing_writer.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "common/text/decimal.h"

namespace tavix {
namespace {

constexpr std::string_view kDrawingType = "application/vnd.openxmlformats-officedocument.drawing+xml";
constexpr std::string_view kChartStyleType = "application/vnd.ms-office.chartstyle+xml";
constexpr std::string_view kChartColorsType = "application/vnd.ms-office.chartcolorstyle+xml";

// Adds the parts of one chart and returns the id the drawing refers to it by. Classic and
// extension charts share one counter, so a classic chart followed by an extension one gives
// chart1.xml and chartEx2.xml.
std::string add_chart_parts(const Workbook& workbook, std::size_t sheet_index, const Chart& chart,
                            ChartCaches& caches, XlsxPackage& package, RelationshipList& drawing_relationships) {
  const std::string k = ascii::decimal_text(++package.chart_count);
  if (!is_chartex_kind(chart.kind)) {
    package.add_spliced_part("xl/charts/chart" + k + ".xml", package_names::kChartContentType,
                             write_spliced_chart_part(sheet_index, chart, caches));
    return add_relationship(drawing_relationships, "chart", "../charts/chart" + k + ".xml");
  }
  package.add_part("xl/charts/chartEx" + k + ".xml", package_names::kChartExContentType,
                   write_chartex_part(workbook, sheet_index, chart, package.chart_name_formulas));
  package.add_part("xl/charts/style" + k + ".xml", kChartStyleType, write_chart_style_part());
  package.add_part("xl/charts/colors" + k + ".xml", kChartColorsType, write_color_style_part());
  // The style and colour parts hang off the chart part, not the drawing, so they go in the chart's
  // own relationships, with targets relative to xl/charts.
  RelationshipList chart_relationships;
  add_relationship_of_type(chart_relationships, xlsx_names::kChartStyleRelationship, "style" + k + ".xml");
  add_relationship_of_type(chart_relationships, xlsx_names::kChartColorStyleRelationship, "colors" + k + ".xml");
  package.add_part("xl/charts/_rels/chartEx" + k + ".xml.rels", std::nullopt,
                   write_relationships_xml(chart_relationships));
  return add_relationship_of_type(drawing_relationships, xlsx_names::kChartExRelationship,
                                  "../charts/chartEx" + k + ".xml");
}

}  // namespace

void append_sheet_drawing(std::string& out, const Workbook& workbook, std::size_t sheet_index, XlsxPackage& package,
                          RelationshipList& worksheet_relationships) {
  if (sheet_index >= workbook.sheets.size()) return;
  const Sheet& sheet = *workbook.sheets[sheet_index];
  // Returning before the counter is raised means a sheet without objects uses up no drawing
  // number.
  if (sheet.images.empty() && sheet.charts.empty() && sheet.shapes.empty()) return;

  const std::string d = ascii::decimal_text(++package.drawing_count);
  RelationshipList relationships;
  std::vector<DrawingItem> items;
  items.reserve(sheet.images.size() + sheet.charts.size() + sheet.shapes.size());
  for (const Image& image : sheet.images) {
    // Skipped before the counter is raised, so the image numbers have no gaps.
    if (image.data.empty()) continue;
    const std::string m = ascii::decimal_text(++package.image_count);
    // The content type is registered for the extension, which is why the media part is added
    // without a type of its own.
    const std::string_view e = picture_extension(image.mime, image.data.view());
    package.add_default_type(e, media_content_type(e));
    const std::string name = "image" + m + "." + std::string(e);
    const auto bytes = image.data.view();
    package.add_part("xl/media/" + name, std::nullopt, std::string(bytes.begin(), bytes.end()));
    items.push_back({&image, add_relationship(relationships, "image", "../media/" + name)});
  }
  // The charts of a sheet mostly show the same ranges: each cache is
  // written once for all of them.
  ChartCaches caches(workbook);
  for (const Chart& chart : sheet.charts)
    items.push_back({&chart, add_chart_parts(workbook, sheet_index, chart, caches, package, relationships)});
  // A shape is described inside the drawing part itself, so it needs no relationship and its id
  // stays empty.
  for (const Shape& shape : sheet.shapes) items.push_back({&shape, std::string()});

  package.add_part("xl/drawings/drawing" + d + ".xml", kDrawingType, write_drawing_part(sheet, workbook.theme, items));
  // A drawing of shapes alone has no relationships and gets no .rels part.
  if (!relationships.empty())
    package.add_part("xl/drawings/_rels/drawing" + d + ".xml.rels", std::nullopt, write_relationships_xml(relationships));
  // This id goes into the caller's list, which must be written as the worksheet's relationships
  // for the element below to resolve.
  const std::string id = add_relationship(worksheet_relationships, "drawing", "../drawings/drawing" + d + ".xml");
  out += "<drawing r:id=\"";
  out += id;
  out += "\"/>";
}

}  // namespace tavix
