// What the chart part writer and reader, the series writer and the
// chart-extension part share: the plot-group description, the series and
// data-source writer, the cached values of a reference, the colour of a
// fill element and the small list rules of the chart readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/core/value.h"
#include "sheet/model/objects.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/chart/chart_parts.h"
#include "sheet/xlsx/detail/drawingml.h"
#include "sheet/xlsx/detail/xml_tree.h"

namespace tavix {

// ---------------------------------------------------------------------------
// Writing

enum class PlotType : uint8_t { Bar, Line, Pie, Doughnut, Area, Scatter, Bubble, Radar, Stock };

// One chart-type element of a plot area.
struct PlotGroup {
  PlotType type = PlotType::Bar;
  bool variant = false;  // bar: horizontal; line, area: stacked; scatter: lines drawn
  bool markers = false;  // line: the series show markers
  std::string_view grouping = "clustered";  // bar only
};

// A series with its index in the chart's series list.
using IndexedSeries = std::pair<std::size_t, const Series*>;

// One `c:ser` element, appended to `out`.
void write_chart_series(std::string& out, const PlotGroup& group, std::size_t position, const Series& series,
                        const Workbook& workbook, std::size_t sheet_index, ChartCaches& caches);
std::string write_chart_series(const PlotGroup& group, std::size_t position, const Series& series,
                               const Workbook& workbook, std::size_t sheet_index);

// A reference text resolved to its sheet and rectangle: none unless the
// whole text is one reference on one sheet of the workbook (a reference
// without a sheet is on `sheet_index`).
struct ResolvedRange {
  std::size_t sheet = 0;
  RangeRef range;
};
std::optional<ResolvedRange> resolve_range_text(const Workbook& workbook, std::size_t sheet_index,
                                                std::string_view text);

// The values of the cells a reference covers, row by row, cut to the used
// range of its sheet; none for anything but a reference, a missing sheet or
// more than 100,000 cells.
std::optional<std::vector<Value>> chart_range_values(const Workbook& workbook, std::size_t sheet_index,
                                                     std::string_view text);
std::optional<std::vector<Value>> chart_range_values(const Workbook& workbook, std::size_t sheet_index,
                                                     std::string_view text, ChartCaches& caches);

// About the bytes the `c:ser` element of `series` takes in `group`, caches
// included (exact for the caches `caches` keeps).
std::size_t estimated_series_size(const PlotGroup& group, const Series& series, std::size_t sheet_index,
                                  ChartCaches& caches);

// The value of every cell of `range`, row by row, empty cells kept.
std::vector<Value> range_values(const Sheet& sheet, const RangeRef& range);

// `<{tag} val="{v}"/>`.
void append_val(std::string& out, std::string_view tag, std::string_view v);
void append_val(std::string& out, std::string_view tag, uint64_t v);

// "<a:srgbClr val="RRGGBB"/>" of a colour resolved against the theme; false
// (nothing appended) for an automatic colour.
bool append_srgb_color(std::string& out, const std::optional<Color>& color, const Theme& theme);

// Combination charts: the series of the column group, of the line group on
// the same axes and of the group on the secondary axes.
std::vector<IndexedSeries> combo_bar_series(const std::vector<Series>& series);
std::vector<IndexedSeries> combo_line_series(const std::vector<Series>& series);
std::vector<IndexedSeries> combo_secondary_series(const std::vector<Series>& series);

// ---------------------------------------------------------------------------
// Reading

// Those texts joined with line feeds.
std::string rich_text_joined(const SheetXmlElement& body);

// A formula as a chart part stores it: the white space around it and a
// leading "=" dropped.
std::string without_equals(std::string_view text);

// The `val` of every `axId` child of a chart group, as stored.
std::vector<std::string> axis_ids(const SheetXmlElement& group);

// The chart kind of a plot-area child, or none when it is no chart group.
std::optional<ChartType> classify_chart_group(const SheetXmlElement& group);

// The chart groups of a plot area with their kinds, in document order.
std::vector<std::pair<const SheetXmlElement*, ChartType>> plot_area_groups(const SheetXmlElement& plot_area);

// The points of a `numLit` or `strLit` as the items of an array literal:
// numbers trimmed, texts quoted with inner quotes doubled; points without a
// value give nothing.
std::vector<std::string> literal_point_text(const SheetXmlElement& literal);

// One data record of a chart-extension part.
struct ChartDataEntry {
  std::string id;
  std::optional<std::string> categories;
  std::optional<std::string> values;
};
ChartDataEntry read_chartex_data(const SheetXmlElement& data);

// The formula of a dimension's `f` child in the model's form.
std::optional<std::string> read_dim_formula(const SheetXmlElement& dim);

// The text of a chart-extension `tx` element.
std::optional<std::string> read_chartex_text(const SheetXmlElement& tx);

// ---------------------------------------------------------------------------
// Chart-extension writing pieces

// "<cx:f>_xlchart.v1.{n}</cx:f>" (with dir="row" for a range of one row
// across several columns), the formula appended to `chart_names` as entry n.
std::string chartex_name_formula(const Workbook& workbook, std::size_t sheet_index, std::string_view formula,
                                 std::vector<std::string>& chart_names);

// The shape properties of a chart-extension series filled with `fill`.
std::string chartex_series_sppr(std::string_view fill, bool with_line);

}  // namespace tavix
