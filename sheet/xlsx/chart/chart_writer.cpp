// The DrawingML chart part of a classic chart: the plot groups the chart
// kind gives (a combination chart splits its series by their own kinds),
// the series, the axes with fixed ids, the titles and the legend.
#include <algorithm>
#include <cmath>
#include <string>

#include "sheet/xlsx/chart/chart_internal.h"
#include "sheet/xlsx/chart/chart_parts.h"
#include "sheet/xlsx/writers/package_record.h"
#include "common/package/xml_text.h"

namespace tavix {
namespace {

// Turns a Chart into DrawingML text appended to one string. append_chart_part sorts the series
// into plot groups, reserves room from their estimated sizes, then writes title, groups, axes,
// plot fill and legend in that order. Groups and axes meet only through numeric ids: 1 and 2 are
// the primary pair, 3 and 4 the secondary, so the ids given to append_group must match those in
// the AxisSpec values given to append_axis. Range values are shared through ChartCaches, which
// also supplies the workbook.
struct AxisSpec {
  // A null pointer and an unset optional both mean that no title is written.
  const std::optional<std::string>* title = nullptr;
  std::string_view position = "b";
  uint32_t id = 1;
  // The id of the partner axis; the two axes of a pair must name each other, as 1 with 2 and 3
  // with 4.
  uint32_t crosses = 2;
  // False writes a value axis; scatter and bubble charts use that for both of their axes.
  bool category = true;
  bool deleted = false;
  bool gridlines = false;
  // Crosses the partner axis at its maximum instead of at zero, which moves this axis to the far
  // side of the plot.
  bool crosses_max = false;
  const Chart* chart = nullptr;  // the label text and tick marks it sets
  const Theme* theme = nullptr;
};

// A chart or axis title: one paragraph per line.
void append_title(std::string& out, std::string_view text) {
  out += "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/>";
  std::size_t start = 0;
  // The body runs at least once, so even an empty text gives one paragraph. "A", two line feeds
  // and "B" give three paragraphs, the middle one empty; a line feed at the end gives an empty
  // last paragraph.
  while (true) {
    const std::size_t lf = text.find('\n', start);
    const std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    out += "<a:p><a:pPr><a:defRPr/></a:pPr><a:r><a:t>";
    append_escaped_xml_text(out, line);
    out += "</a:t></a:r></a:p>";
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  out += "</c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
}

// The children follow the fixed sequence the chart schema sets for an axis, so a new one must go
// in at its schema place, not at the end. The closing tags are literals in the last branch and
// must stay in step with the tag chosen first.
void append_axis(std::string& out, const AxisSpec& axis) {
  const std::string_view tag = axis.category ? "c:catAx" : "c:valAx";
  out += '<';
  out += tag;
  out += '>';
  append_val(out, "c:axId", axis.id);
  out += "<c:scaling><c:orientation val=\"minMax\"/></c:scaling>";
  append_val(out, "c:delete", axis.deleted ? "1" : "0");
  append_val(out, "c:axPos", axis.position);
  if (axis.gridlines) out += "<c:majorGridlines/>";
  if (axis.title && axis.title->has_value()) append_title(out, **axis.title);
  const bool no_ticks = axis.chart && axis.chart->tick_marks == false;
  out += "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/>";
  out += no_ticks ? "<c:majorTickMark val=\"none\"/>" : "<c:majorTickMark val=\"out\"/>";
  out += "<c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>";
  // The text properties are written only when a size or colour is set, so other axes keep the
  // reading program's default text.
  if (axis.chart && axis.theme && (axis.chart->axis_text_size || axis.chart->axis_text_color)) {
    out += "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr";
    if (axis.chart->axis_text_size) {
      out += " sz=\"";
      // The sz attribute counts hundredths of a point and is held between 100 and 400000: a size
      // of 10.5 gives 1050, while 0.5 would give 50 and is raised to 100.
      out += std::to_string(std::lround(std::clamp(*axis.chart->axis_text_size * 100.f, 100.f, 400000.f)));
      out += '"';
    }
    out += '>';
    // The colour goes to a string of its own first, so that no empty solidFill is left behind when
    // append_srgb_color returns false.
    std::string colour;
    if (append_srgb_color(colour, axis.chart->axis_text_color, *axis.theme)) {
      out += "<a:solidFill>";
      out += colour;
      out += "</a:solidFill>";
    }
    out += "</a:defRPr></a:pPr><a:endParaRPr lang=\"en-US\"/></a:p></c:txPr>";
  }
  append_val(out, "c:crossAx", axis.crosses);
  append_val(out, "c:crosses", axis.crosses_max ? "max" : "autoZero");
  if (axis.category) {
    out += "<c:auto val=\"1\"/><c:lblAlgn val=\"ctr\"/><c:lblOffset val=\"100\"/><c:noMultiLvlLbl val=\"0\"/></c:catAx>";
  } else {
    out += "<c:crossBetween val=\"between\"/></c:valAx>";
  }
}

// The second member, variant, depends on the type: for bars it means horizontal, for lines and
// areas stacked, and for scatter charts it is set for the kind with lines.
PlotGroup bar_group(bool horizontal, std::string_view grouping) {
  return PlotGroup{PlotType::Bar, horizontal, false, grouping};
}

// Stacking of lines travels in variant; append_group does not look at the grouping text for a line
// group.
PlotGroup line_group(bool stacked = false, bool markers = false) {
  return PlotGroup{PlotType::Line, stacked, markers, "clustered"};
}

// The single plot group of every kind but a combination chart.
PlotGroup group_of_kind(ChartType kind, std::size_t series_count) {
  switch (kind) {
    case ChartType::ColumnClustered: return bar_group(false, "clustered");
    case ChartType::ColumnStacked: return bar_group(false, "stacked");
    case ChartType::ColumnStacked100: return bar_group(false, "percentStacked");
    case ChartType::BarClustered: return bar_group(true, "clustered");
    case ChartType::BarStacked: return bar_group(true, "stacked");
    case ChartType::BarStacked100: return bar_group(true, "percentStacked");
    case ChartType::Line: return line_group();
    case ChartType::LineMarkers: return line_group(false, true);
    case ChartType::LineStacked: return line_group(true);
    case ChartType::Pie: return PlotGroup{PlotType::Pie};
    case ChartType::Doughnut: return PlotGroup{PlotType::Doughnut};
    case ChartType::Area: return PlotGroup{PlotType::Area, false};
    case ChartType::AreaStacked: return PlotGroup{PlotType::Area, true};
    case ChartType::Scatter: return PlotGroup{PlotType::Scatter, false};
    case ChartType::ScatterLines: return PlotGroup{PlotType::Scatter, true};
    case ChartType::Bubble: return PlotGroup{PlotType::Bubble};
    case ChartType::Radar: return PlotGroup{PlotType::Radar};
    case ChartType::Stock:
      // A DrawingML stock chart must hold three or four series (high, low, close, with an optional
      // open), so other counts are drawn as plain lines.
      if (series_count == 3 || series_count == 4) return PlotGroup{PlotType::Stock};
      return line_group();
    // Kinds without a case, such as the chart-extension kinds, become clustered columns.
    default: return bar_group(false, "clustered");
  }
}

// The group of the secondary axes, from the kind of its first series.
PlotGroup secondary_group(std::optional<ChartType> kind) {
  // A secondary series that names no kind is drawn as a line.
  if (!kind) return line_group();
  switch (*kind) {
    case ChartType::ColumnStacked: return bar_group(false, "stacked");
    case ChartType::ColumnStacked100: return bar_group(false, "percentStacked");
    case ChartType::BarClustered: return bar_group(true, "clustered");
    case ChartType::BarStacked: return bar_group(true, "stacked");
    case ChartType::BarStacked100: return bar_group(true, "percentStacked");
    case ChartType::ColumnClustered:
    case ChartType::Combo: return bar_group(false, "clustered");
    // Chart-extension kinds have no plot type here and become columns. The rest, scatter and pie
    // included, become lines, which fit the category and value axes written for ids 3 and 4.
    default: return is_chartex_kind(*kind) ? bar_group(false, "clustered") : line_group();
  }
}

// The block is written even with labels off, showVal then being 0; the value is the only label
// part a chart can turn on here.
void append_labels(std::string& out, const Chart& chart) {
  out += "<c:dLbls><c:showLegendKey val=\"0\"/>";
  append_val(out, "c:showVal", chart.data_labels ? "1" : "0");
  out += "<c:showCatName val=\"0\"/><c:showSerName val=\"0\"/><c:showPercent val=\"0\"/>"
         "<c:showBubbleSize val=\"0\"/></c:dLbls>";
}

void append_axis_ids(std::string& out, uint32_t axis1, uint32_t axis2) {
  append_val(out, "c:axId", axis1);
  append_val(out, "c:axId", axis2);
}

// One plot group; its series go straight into the part, which the caller
// has sized for them, so that no cache is copied twice.
void append_group(std::string& out, const PlotGroup& group, const std::vector<IndexedSeries>& series,
                  uint32_t axis1, uint32_t axis2, const Chart& chart, const Workbook& workbook,
                  std::size_t sheet_index, ChartCaches& caches) {
  // The group's element holds what comes before the series, the series and
  // their labels, what comes after them, then the axis ids of a chart with axes.
  std::string_view element;
  // Split around the series because the schema puts settings such as grouping before them and
  // others such as gap width after them.
  std::string head, tail;
  bool axes = true;
  switch (group.type) {
    case PlotType::Bar:
      element = "c:barChart";
      // variant true makes the bars horizontal.
      append_val(head, "c:barDir", group.variant ? "bar" : "col");
      append_val(head, "c:grouping", group.grouping);
      head += "<c:varyColors val=\"0\"/>";
      tail = "<c:gapWidth val=\"150\"/>";
      // Stacked bars need full overlap, or the parts of one stack would stand side by side;
      // "stacked" and "percentStacked" get it, "clustered" does not.
      if (group.grouping != "clustered") tail += "<c:overlap val=\"100\"/>";
      break;
    case PlotType::Line:
      element = "c:lineChart";
      append_val(head, "c:grouping", group.variant ? "stacked" : "standard");
      head += "<c:varyColors val=\"0\"/>";
      tail = "<c:marker val=\"1\"/>";
      break;
    case PlotType::Pie:
      element = "c:pieChart";
      head = "<c:varyColors val=\"1\"/>";
      tail = "<c:firstSliceAng val=\"0\"/>";
      // Pie and doughnut charts write no axis ids, and append_chart_part writes no axes for these
      // two types; both places must agree.
      axes = false;
      break;
    case PlotType::Doughnut:
      element = "c:doughnutChart";
      head = "<c:varyColors val=\"1\"/>";
      tail = "<c:firstSliceAng val=\"0\"/><c:holeSize val=\"50\"/>";
      axes = false;
      break;
    case PlotType::Area:
      element = "c:areaChart";
      append_val(head, "c:grouping", group.variant ? "stacked" : "standard");
      head += "<c:varyColors val=\"0\"/>";
      break;
    case PlotType::Scatter:
      element = "c:scatterChart";
      head = "<c:scatterStyle val=\"lineMarker\"/><c:varyColors val=\"0\"/>";
      break;
    case PlotType::Bubble:
      element = "c:bubbleChart";
      head = "<c:varyColors val=\"0\"/>";
      tail = "<c:bubbleScale val=\"100\"/><c:showNegBubbles val=\"0\"/>";
      break;
    case PlotType::Radar:
      element = "c:radarChart";
      head = "<c:radarStyle val=\"marker\"/><c:varyColors val=\"0\"/>";
      break;
    case PlotType::Stock:
      element = "c:stockChart";
      tail = "<c:hiLowLines/>";
      break;
  }
  // A type outside the cases writes nothing rather than a tag without a name.
  if (element.empty()) return;
  out += '<';
  out += element;
  out += '>';
  out += head;
  // position is the index in the chart's whole series list, not in this group, so series in
  // different groups of a combination chart keep distinct numbers.
  for (const auto& [position, s] : series) write_chart_series(out, group, position, *s, workbook, sheet_index, caches);
  append_labels(out, chart);
  out += tail;
  if (axes) append_axis_ids(out, axis1, axis2);
  out += "</";
  out += element;
  out += '>';
}

// Area, scatter and radar kinds count as lines too, since a combination chart has only a column
// group and a line group on its primary axes. An unset kind is not line-like; follows_chart deals
// with it.
bool is_line_like(std::optional<ChartType> kind) {
  if (!kind) return false;
  switch (*kind) {
    case ChartType::Line:
    case ChartType::LineMarkers:
    case ChartType::LineStacked:
    case ChartType::Area:
    case ChartType::AreaStacked:
    case ChartType::Scatter:
    case ChartType::ScatterLines:
    case ChartType::Radar: return true;
    default: return false;
  }
}

// Such a series leaves its kind to the combination chart: a column at index 0, a line at any later
// index.
bool follows_chart(const Series& s) { return !s.kind || *s.kind == ChartType::Combo; }

}  // namespace

std::vector<IndexedSeries> combo_bar_series(const std::vector<Series>& series) {
  std::vector<IndexedSeries> out;
  for (std::size_t i = 0; i < series.size(); ++i) {
    const Series& s = series[i];
    if (s.secondary || is_line_like(s.kind)) continue;
    if (follows_chart(s) && i != 0) continue;
    out.emplace_back(i, &s);
  }
  return out;
}

// The exact complement of combo_bar_series among the primary series; a change to either test must
// be made in both, or a series is lost or drawn twice.
std::vector<IndexedSeries> combo_line_series(const std::vector<Series>& series) {
  std::vector<IndexedSeries> out;
  for (std::size_t i = 0; i < series.size(); ++i) {
    const Series& s = series[i];
    if (s.secondary) continue;
    if (is_line_like(s.kind) || (follows_chart(s) && i != 0)) out.emplace_back(i, &s);
  }
  return out;
}

// The secondary flag comes before the kind: these series are left out of both other lists whatever
// their kind.
std::vector<IndexedSeries> combo_secondary_series(const std::vector<Series>& series) {
  std::vector<IndexedSeries> out;
  for (std::size_t i = 0; i < series.size(); ++i) {
    if (series[i].secondary) out.emplace_back(i, &series[i]);
  }
  return out;
}

// The caches live for this one call; a caller with several charts can pass its own to the other
// overload and share them.
std::string write_chart_part(const Workbook& workbook, std::size_t sheet_index, const Chart& chart) {
  ChartCaches caches(workbook);
  return write_chart_part(sheet_index, chart, caches);
}

namespace {

void append_chart_part(std::string& out, std::size_t sheet_index, const Chart& chart, ChartCaches& caches) {
  const Workbook& workbook = caches.workbook();
  // The plot groups first, so that the part is sized for their series
  // (caches included) before anything is written.
  struct Group {
    PlotGroup group;
    std::vector<IndexedSeries> series;
    uint32_t axis1, axis2;
  };
  std::vector<Group> groups;
  PlotType first_type = PlotType::Bar;
  bool horizontal = false;
  bool secondary_axes = false;
  if (chart.kind == ChartType::Combo) {
    std::vector<IndexedSeries> bars = combo_bar_series(chart.series);
    std::vector<IndexedSeries> lines = combo_line_series(chart.series);
    std::vector<IndexedSeries> secondary = combo_secondary_series(chart.series);
    // A chart without any series still gets an empty bar group, so that the plot area holds one
    // chart element.
    if (!bars.empty() || (lines.empty() && secondary.empty())) {
      groups.push_back({bar_group(false, "clustered"), std::move(bars), 1, 2});
    }
    if (!lines.empty()) groups.push_back({line_group(), std::move(lines), 1, 2});
    if (!secondary.empty()) {
      // Must be read before the next line moves the vector away. The first secondary series
      // decides for all of them; the kinds of later ones do not split the group.
      const PlotGroup group = secondary_group(secondary.front().second->kind);
      groups.push_back({group, std::move(secondary), 3, 4});
      secondary_axes = true;
    }
  } else {
    const PlotGroup group = group_of_kind(chart.kind, chart.series.size());
    std::vector<IndexedSeries> all;
    all.reserve(chart.series.size());
    for (std::size_t i = 0; i < chart.series.size(); ++i) all.emplace_back(i, &chart.series[i]);
    groups.push_back({group, std::move(all), 1, 2});
    // Set only here: a combination chart keeps the Bar default and so takes the category and value
    // axes below.
    first_type = group.type;
    horizontal = group.type == PlotType::Bar && group.variant;
  }

  // A flat allowance for the fixed text around the series.
  std::size_t size = 4096;
  for (const Group& g : groups) {
    for (const auto& [position, s] : g.series) size += estimated_series_size(g.group, *s, sheet_index, caches);
  }
  out.reserve(size);
  out += kXmlPartHeader;
  out += "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<c:roundedCorners val=\"0\"/>";
  // The schema allows 1 to 48; any other number leaves the element out.
  if (chart.style >= 1 && chart.style <= 48) append_val(out, "c:style", chart.style);
  if (chart.pivot) {
    const std::string_view name = trim_xml_space(*chart.pivot);
    // A pivot name of white space only writes no pivot source.
    if (!name.empty()) {
      out += "<c:pivotSource><c:name>";
      append_escaped_xml_text(out, name);
      out += "</c:name><c:fmtId val=\"0\"/></c:pivotSource>";
    }
  }
  out += "<c:chart>";
  // A chart of one series without a title is named by its series, here and
  // in other programs: its automatic title stays (an empty title is a
  // deleted one). With more series there is no automatic title. A new
  // chart's placeholder is no title of the chart's: the file holds none
  // (a title without text reads back as "Chart Title", in English, in
  // every program).
  if (chart.title_placeholder.value_or(false)) {
    out += "<c:autoTitleDeleted val=\"1\"/>";
  } else if (chart.title && !chart.title->empty()) {
    append_title(out, *chart.title);
    out += "<c:autoTitleDeleted val=\"0\"/>";
  } else if (!chart.title && chart.series.size() == 1) {
    out += "<c:autoTitleDeleted val=\"0\"/>";
  } else {
    // Reached by an empty title, and by a missing title when the chart has no series or several.
    out += "<c:autoTitleDeleted val=\"1\"/>";
  }
  out += "<c:plotArea><c:layout/>";
  // The schema wants every plot group before the first axis, though the groups already refer to
  // the axis ids.
  for (const Group& g : groups) {
    append_group(out, g.group, g.series, g.axis1, g.axis2, chart, workbook, sheet_index, caches);
  }

  const Chart* style = &chart;
  const Theme* theme = &workbook.theme;
  // Points are placed by number in both directions, so the horizontal axis is a value axis as
  // well.
  if (first_type == PlotType::Scatter || first_type == PlotType::Bubble) {
    append_axis(out, AxisSpec{&chart.x_title, "b", 1, 2, false, false, false, false, style, theme});
    append_axis(out, AxisSpec{&chart.y_title, "l", 2, 1, false, false, chart.gridlines, false, style, theme});
  } else if (first_type != PlotType::Pie && first_type != PlotType::Doughnut) {
    // Horizontal bars swap the positions, categories to the left and values to the bottom; the ids
    // stay the same, so the groups need no change.
    append_axis(out, AxisSpec{&chart.x_title, horizontal ? "l" : "b", 1, 2, true, false, false, false, style, theme});
    append_axis(out, AxisSpec{&chart.y_title, horizontal ? "b" : "l", 2, 1, false, false, chart.gridlines, false,
                              style, theme});
    if (secondary_axes) {
      // The secondary group refers to id 3, so this axis must exist even though it is marked
      // deleted and not shown.
      append_axis(out, AxisSpec{nullptr, "b", 3, 4, true, true});
      // Crossing at the maximum puts the secondary values on the right, opposite the primary ones.
      append_axis(out, AxisSpec{nullptr, "r", 4, 3, false, false, false, true, style, theme});
    }
  }
  {
    std::string fill;
    if (append_srgb_color(fill, chart.plot_fill, workbook.theme)) {
      out += "<c:spPr><a:solidFill>";
      out += fill;
      out += "</a:solidFill></c:spPr>";
    }
  }
  out += "</c:plotArea>";

  if (chart.legend != LegendPosition::None) {
    out += "<c:legend>";
    // Right is the default, taken by each position without a case below.
    std::string_view pos = "r";
    switch (chart.legend) {
      case LegendPosition::Bottom: pos = "b"; break;
      case LegendPosition::Top: pos = "t"; break;
      case LegendPosition::Left: pos = "l"; break;
      default: break;
    }
    append_val(out, "c:legendPos", pos);
    out += "<c:overlay val=\"0\"/></c:legend>";
  }
  out += "<c:plotVisOnly val=\"1\"/><c:dispBlanksAs val=\"gap\"/></c:chart></c:chartSpace>";
}

}  // namespace

std::string write_chart_part(std::size_t sheet_index, const Chart& chart, ChartCaches& caches) {
  std::string out;
  append_chart_part(out, sheet_index, chart, caches);
  return out;
}

SplicedText write_spliced_chart_part(std::size_t sheet_index, const Chart& chart, ChartCaches& caches) {
  SplicedText part;
  caches.splice_into(&part);
  append_chart_part(part.text, sheet_index, chart, caches);
  // The caches outlive this call while part is a local, so the pointer must be cleared before
  // returning.
  caches.splice_into(nullptr);
  return part;
}

}  // namespace tavix
