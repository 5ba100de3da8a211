// The chart-extension part of histogram, waterfall, funnel, treemap,
// sunburst and box-and-whisker charts. Data ranges are not written into the
// part: each becomes a hidden workbook name "_xlchart.v1.{n}" that the part
// refers to, and the caller writes the names.
#include <cstdio>

#include "sheet/xlsx/chart/chart_internal.h"
#include "sheet/xlsx/chart/chart_parts.h"
#include "sheet/xlsx/detail/file_formula.h"
#include "sheet/xlsx/writers/sheet_data_writer.h"
#include "common/package/xml_text.h"

namespace tavix {
namespace {

// Data points of one series are written for at most this many values.
constexpr std::size_t kMaxDataPoints = 10'000;

// The text colour at 25% of its luminance plus 75%, so black becomes a light grey. It colours the
// gridlines and the border of the chart.
constexpr std::string_view kMuted =
    "<a:schemeClr val=\"tx1\"><a:lumMod val=\"25000\"/><a:lumOff val=\"75000\"/></a:schemeClr>";

struct KindLayout {
  // Must match the names in kind_of_layout, or a chart written here would not read back as the
  // same kind.
  std::string_view layout_id;
  // The type of the numeric dimension: "size" where a value sets an area or angle, "val"
  // elsewhere.
  std::string_view dim_type;
  std::string_view gap;  // empty: no axes
};

KindLayout layout_of(ChartType kind) {
  switch (kind) {
    case ChartType::Histogram: return {"clusteredColumn", "val", "0"};
    case ChartType::Waterfall: return {"waterfall", "val", "0.5"};
    case ChartType::Funnel: return {"funnel", "val", "0.06"};
    case ChartType::Treemap: return {"treemap", "size", ""};
    case ChartType::Sunburst: return {"sunburst", "size", ""};
    // Serves BoxWhisker, and also any kind that is_chartex_kind rejects.
    default: return {"boxWhisker", "val", "1"};
  }
}

// Counts from zero and wraps after six: 0 gives accent1, 5 gives accent6 and 6 gives accent1
// again.
void append_accent(std::string& out, std::size_t n) {
  out += "<a:schemeClr val=\"accent";
  append_decimal(out, n % 6 + 1);
  out += "\"/>";
}

// idx is the zero-based position of the value in its range; the accent is chosen apart from it.
void append_data_point(std::string& out, std::size_t idx, std::size_t accent) {
  out += "<cx:dataPt idx=\"";
  append_decimal(out, idx);
  out += "\"><cx:spPr><a:solidFill>";
  append_accent(out, accent);
  out += "</a:solidFill></cx:spPr></cx:dataPt>";
}

// Used for axis titles; the chart's own title is written elsewhere because it also carries
// position and alignment.
void append_text_title(std::string& out, std::string_view text) {
  out += "<cx:title><cx:tx><cx:txData><cx:v>";
  append_escaped_xml_text(out, text);
  out += "</cx:v></cx:txData></cx:tx></cx:title>";
}

// Unset and empty texts count alike as no title.
bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

std::optional<ChartType> kind_of_layout(std::string_view id) {
  static constexpr std::pair<std::string_view, ChartType> kLayouts[] = {
      {"clusteredColumn", ChartType::Histogram}, {"waterfall", ChartType::Waterfall},
      {"funnel", ChartType::Funnel},             {"treemap", ChartType::Treemap},
      {"sunburst", ChartType::Sunburst},         {"boxWhisker", ChartType::BoxWhisker}};
  // The reverse of layout_of. An unknown name gives no kind, which makes read_chartex_part give up
  // the whole part.
  for (const auto& [name, kind] : kLayouts) {
    if (name == id) return kind;
  }
  return std::nullopt;
}

// The categories or values dimension of a data record: the first child of
// that name whose `type` is one of `types`.
const SheetXmlElement* find_dim(const SheetXmlElement& data, std::string_view name,
                                std::initializer_list<std::string_view> types) {
  for (const SheetXmlElement& c : data.children) {
    if (c.name != name) continue;
    // A dimension without a type is passed over. Document order decides between several matches,
    // not the order of types.
    const auto type = c.attr_text("type");
    if (!type) continue;
    for (const std::string_view t : types) {
      if (*type == t) return &c;
    }
  }
  return nullptr;
}

}  // namespace

// This list must agree with layout_of and kind_of_layout; secondary_group also uses it to draw
// these kinds as columns in a combination chart.
bool is_chartex_kind(ChartType kind) noexcept {
  switch (kind) {
    case ChartType::Histogram:
    case ChartType::Waterfall:
    case ChartType::Funnel:
    case ChartType::Treemap:
    case ChartType::Sunburst:
    case ChartType::BoxWhisker: return true;
    default: return false;
  }
}

// chart_names is both the output and the counter: the number written is the size before the
// formula is added. With two names present the part refers to _xlchart.v1.2 and the formula lands
// at index 2. The caller must keep this order, and a vector carried on from another chart
// continues the numbering.
std::string chartex_name_formula(const Workbook& workbook, std::size_t sheet_index, std::string_view formula,
                                 std::vector<std::string>& chart_names) {
  std::string out = "<cx:f";
  if (const std::optional<ResolvedRange> r = resolve_range_text(workbook, sheet_index, formula)) {
    // Only a single row of several cells is marked: A1:D1 gets the attribute, while A1:A4, A1
    // alone and a formula that does not resolve go without it.
    if (r->range.start.row == r->range.end.row && r->range.start.col != r->range.end.col) out += " dir=\"row\"";
  }
  out += ">_xlchart.v1.";
  append_decimal(out, chart_names.size());
  out += "</cx:f>";
  chart_names.emplace_back(formula);
  return out;
}

// fill is a complete colour element, not a hex value, and is used for both area and outline. The
// line width of 9525 EMU is 0.75 point.
std::string chartex_series_sppr(std::string_view fill, bool with_line) {
  std::string out = "<cx:spPr><a:solidFill>";
  out += fill;
  out += "</a:solidFill>";
  if (with_line) {
    out += "<a:ln w=\"9525\"><a:solidFill>";
    out += fill;
    out += "</a:solidFill></a:ln>";
  }
  out += "</cx:spPr>";
  return out;
}

namespace {

// The values of a range written into the part itself: a level of points,
// numbers with the shortest text that reads back the same, texts as the
// cells show them, empty cells left out.
void append_literal_level(std::string& out, const Workbook& workbook, std::size_t sheet_index,
                          std::string_view formula, bool numbers, ChartCaches& caches) {
  const auto values = chart_range_values(workbook, sheet_index, formula, caches);
  // A range that cannot be read writes an empty level with a count of zero.
  const std::size_t n = values ? std::min(values->size(), kMaxDataPoints) : 0;
  out += "<cx:lvl ptCount=\"";
  // The count covers skipped cells as well, and each point keeps its position as idx, so
  // categories and values still pair up. For 5, an empty cell and 7 the numeric level has a count
  // of 3 and points 0 and 2.
  append_decimal(out, n);
  out += numbers ? "\" formatCode=\"General\">" : "\">";
  for (std::size_t j = 0; j < n; ++j) {
    const Value& v = (*values)[j];
    // Texts and empty cells in a numeric range leave a gap instead of becoming zero.
    if (numbers && !v.is_number()) continue;
    const std::string text = v.display_text();
    if (!numbers && text.empty()) continue;
    out += "<cx:pt idx=\"";
    append_decimal(out, j);
    out += "\">";
    append_escaped_xml_text(out, text);
    out += "</cx:pt>";
  }
  out += "</cx:lvl>";
}

// The part; with `chart_names` its data refers to workbook names, without
// it each range's values are written into the part.
std::string chartex_part(const Workbook& workbook, std::size_t sheet_index, const Chart& chart,
                         std::vector<std::string>* chart_names) {
  const KindLayout layout = layout_of(chart.kind);
  ChartCaches caches(workbook);
  std::string out;
  out.reserve(2048 + chart.series.size() * 512);
  out += kXmlPartHeader;
  out += "<cx:chartSpace xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
         "xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\"><cx:chartData>";
  // All data records come before the series, which refer to them by the index written here as id.
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    const Series& s = chart.series[i];
    out += "<cx:data id=\"";
    append_decimal(out, i);
    out += "\">";
    // A histogram makes its categories by binning the values, so a category range set on the
    // series is not written.
    if (chart.kind != ChartType::Histogram && s.categories) {
      out += "<cx:strDim type=\"cat\">";
      if (chart_names) out += chartex_name_formula(workbook, sheet_index, *s.categories, *chart_names);
      else append_literal_level(out, workbook, sheet_index, *s.categories, false, caches);
      out += "</cx:strDim>";
    }
    out += "<cx:numDim type=\"";
    out += layout.dim_type;
    out += "\">";
    // Names are numbered in writing order. Two series with categories, values and name ranges take
    // 0 and 1 for the first one's data, 2 and 3 for the second's, then 4 and 5 for the names,
    // which the second loop adds.
    if (chart_names) out += chartex_name_formula(workbook, sheet_index, s.values, *chart_names);
    else append_literal_level(out, workbook, sheet_index, s.values, true, caches);
    out += "</cx:numDim></cx:data>";
  }
  out += "</cx:chartData><cx:chart>";
  // A new chart's placeholder is no title of the chart's: none is written.
  if (!chart.title_placeholder.value_or(false) && present(chart.title)) {
    out += "<cx:title pos=\"t\" align=\"ctr\" overlay=\"0\"><cx:tx><cx:txData><cx:v>";
    append_escaped_xml_text(out, *chart.title);
    out += "</cx:v></cx:txData></cx:tx></cx:title>";
  }
  out += "<cx:plotArea><cx:plotAreaRegion>";
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    const Series& s = chart.series[i];
    char unique[64];
    // Built from the chart id and the series index, so the same chart gets the same ids each time
    // it is written. Chart 26, series 1 ends in 0000001A0001.
    std::snprintf(unique, sizeof unique, "{00000000-0000-0000-0000-%08X%04zX}", unsigned(chart.id), i);
    out += "<cx:series layoutId=\"";
    out += layout.layout_id;
    out += "\" uniqueId=\"";
    out += unique;
    out += "\">";
    if (s.name) {
      // A name that resolves as a range is a reference, any other is literal text.
      if (resolve_range_text(workbook, sheet_index, *s.name)) {
        std::string text;
        // The first cell of the range gives the text; a range without values leaves it empty.
        if (const auto values = chart_range_values(workbook, sheet_index, *s.name, caches); values && !values->empty()) {
          text = values->front().display_text();
        }
        out += "<cx:tx><cx:txData>";
        // The reference goes before the text. Without names only the text is written, so the
        // series name no longer follows the cell.
        if (chart_names) out += chartex_name_formula(workbook, sheet_index, *s.name, *chart_names);
        out += "<cx:v>";
        append_escaped_xml_text(out, text);
        out += "</cx:v></cx:txData></cx:tx>";
      } else {
        std::string_view name = trim_xml_space(*s.name);
        // Takes off one pair of enclosing quotes. The size test matters: a lone quote is both
        // first and last character, and size minus two would wrap around.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        out += "<cx:tx><cx:txData><cx:v>";
        append_escaped_xml_text(out, name);
        out += "</cx:v></cx:txData></cx:tx>";
      }
    }
    std::string fill;
    // A missing or unresolved colour falls back to an accent by series index, which
    // read_chartex_part recognises and drops again.
    if (!append_srgb_color(fill, s.color, workbook.theme)) append_accent(fill, i);
    out += chartex_series_sppr(fill, chart.kind == ChartType::BoxWhisker);
    if (chart.kind == ChartType::Waterfall) {
      if (const auto values = chart_range_values(workbook, sheet_index, s.values, caches)) {
        const std::size_t n = std::min(values->size(), kMaxDataPoints);
        for (std::size_t j = 0; j < n; ++j) {
          const Value& v = (*values)[j];
          // Falls in a waterfall take the accent after the series' default one, so series 0 shows
          // its negative values in accent2. This holds even when the series has its own colour.
          if (v.is_number() && v.as_number() < 0) append_data_point(out, j, i + 1);
        }
      }
    } else if ((chart.kind == ChartType::Treemap || chart.kind == ChartType::Sunburst) && !s.color) {
      if (const auto values = chart_range_values(workbook, sheet_index, s.values, caches)) {
        const std::size_t n = std::min(values->size(), kMaxDataPoints);
        // Without a colour of the series' own, each value gets the next accent, wrapping after
        // six, so neighbouring areas can be told apart.
        for (std::size_t j = 0; j < n; ++j) append_data_point(out, j, j);
      }
    }
    if (chart.data_labels) {
      out += "<cx:dataLabels><cx:visibility seriesName=\"0\" categoryName=\"0\" value=\"1\"/></cx:dataLabels>";
    }
    // Must be the same index as the id of the data record in the first loop.
    out += "<cx:dataId val=\"";
    append_decimal(out, i);
    out += "\"/>";
    switch (chart.kind) {
      // intervalClosed "r" puts a value that lies on a boundary into the bin that ends there.
      case ChartType::Histogram: out += "<cx:layoutPr><cx:binning intervalClosed=\"r\"/></cx:layoutPr>"; break;
      case ChartType::Treemap: out += "<cx:layoutPr><cx:parentLabelLayout val=\"overlapping\"/></cx:layoutPr>"; break;
      case ChartType::BoxWhisker:
        out += "<cx:layoutPr><cx:visibility meanLine=\"0\" meanMarker=\"1\" nonoutliers=\"0\" outliers=\"1\"/>"
               "<cx:statistics quartileMethod=\"exclusive\"/></cx:layoutPr>";
        break;
      default: break;
    }
    out += "</cx:series>";
  }
  out += "</cx:plotAreaRegion>";
  // Treemap and sunburst have an empty gap and get no axes.
  if (!layout.gap.empty()) {
    out += "<cx:axis id=\"0\"><cx:catScaling gapWidth=\"";
    out += layout.gap;
    out += "\"/>";
    if (present(chart.x_title)) append_text_title(out, *chart.x_title);
    out += "<cx:tickLabels/></cx:axis>";
    // A funnel has the category axis only, so its y title and gridlines are not written.
    if (chart.kind != ChartType::Funnel) {
      out += "<cx:axis id=\"1\"><cx:valScaling/>";
      if (present(chart.y_title)) append_text_title(out, *chart.y_title);
      if (chart.gridlines) {
        out += "<cx:majorGridlines><cx:spPr><a:ln w=\"9525\"><a:solidFill>";
        out += kMuted;
        out += "</a:solidFill></a:ln></cx:spPr></cx:majorGridlines>";
      }
      out += "<cx:tickLabels/></cx:axis>";
    }
  }
  out += "</cx:plotArea>";
  if (chart.legend != LegendPosition::None) {
    out += "<cx:legend pos=\"";
    switch (chart.legend) {
      case LegendPosition::Bottom: out += 'b'; break;
      case LegendPosition::Top: out += 't'; break;
      case LegendPosition::Left: out += 'l'; break;
      // Right serves each position without a case above.
      default: out += 'r'; break;
    }
    out += "\" align=\"ctr\" overlay=\"0\"/>";
  }
  out += "</cx:chart><cx:spPr><a:solidFill><a:schemeClr val=\"bg1\"/></a:solidFill><a:ln w=\"9525\"><a:solidFill>";
  out += kMuted;
  out += "</a:solidFill></a:ln></cx:spPr></cx:chartSpace>";
  return out;
}

}  // namespace

// Adds to chart_names without clearing it; the part's references are valid only once each formula
// is stored as the workbook name with its number.
std::string write_chartex_part(const Workbook& workbook, std::size_t sheet_index, const Chart& chart,
                               std::vector<std::string>& chart_names) {
  return chartex_part(workbook, sheet_index, chart, &chart_names);
}

// The values are embedded, so no workbook names are needed, but at most kMaxDataPoints of each
// range get into the part.
std::string write_chartex_part(const Workbook& workbook, std::size_t sheet_index, const Chart& chart) {
  return chartex_part(workbook, sheet_index, chart, nullptr);
}

// No result means the dimension holds no formula; values written into the part as literal points
// are not read.
std::optional<std::string> read_dim_formula(const SheetXmlElement& dim) {
  const SheetXmlElement* f = dim.child("f");
  if (!f) return std::nullopt;
  return normalise_file_formula(without_equals(f->text));
}

ChartDataEntry read_chartex_data(const SheetXmlElement& data) {
  ChartDataEntry entry;
  entry.id = std::string(data.attr_text("id").value_or(""));
  const SheetXmlElement* cat = find_dim(data, "strDim", {"x", "cat"});
  // Categories may be numbers, such as years, and then stand in a numeric dimension; the text one
  // is preferred.
  if (!cat) cat = find_dim(data, "numDim", {"x", "cat"});
  if (cat) entry.categories = read_dim_formula(*cat);
  if (const SheetXmlElement* val = find_dim(data, "numDim", {"y", "size", "val"})) entry.values = read_dim_formula(*val);
  return entry;
}

// A formula is preferred to the text stored beside it, so the reference survives reading. A txData
// element with neither gives no text, and rich text is then not looked at.
std::optional<std::string> read_chartex_text(const SheetXmlElement& tx) {
  if (const SheetXmlElement* data = tx.child("txData")) {
    if (const SheetXmlElement* f = data->child("f")) return without_equals(f->text);
    if (const SheetXmlElement* v = data->child("v")) return v->text;
    return std::nullopt;
  }
  if (const SheetXmlElement* rich = tx.child("rich")) return rich_text_joined(*rich);
  return std::nullopt;
}

// Gives no chart when the plot region is missing, when a series has an unknown layout, or when no
// series is left after skipping.
std::optional<Chart> read_chartex_part(const SheetXmlElement& root) {
  const SheetXmlElement* chart_element = root.child("chart");
  const SheetXmlElement* plot_area = chart_element ? chart_element->child("plotArea") : nullptr;
  const SheetXmlElement* region = plot_area ? plot_area->child("plotAreaRegion") : nullptr;
  if (!region) return std::nullopt;

  std::vector<ChartDataEntry> data;
  // The records are gathered first because the series refer to them by id.
  if (const SheetXmlElement* chart_data = root.child("chartData")) {
    for (const SheetXmlElement& c : chart_data->children) {
      if (c.name == "data") data.push_back(read_chartex_data(c));
    }
  }

  Chart chart;
  for (const SheetXmlElement& c : region->children) {
    if (c.name != "series") continue;
    const std::string_view layout_id = c.attr_text("layoutId").value_or("");
    // The cumulative line of a Pareto chart is not kept as a series. The test must come before
    // kind_of_layout, which does not know the name and would end the reading.
    if (layout_id == "paretoLine") continue;
    const std::optional<ChartType> kind = kind_of_layout(layout_id);
    if (!kind) return std::nullopt;
    // The first series kept sets the kind of the chart; later ones only need a known layout.
    if (chart.series.empty()) chart.kind = *kind;
    Series s;
    if (const SheetXmlElement* id = c.child("dataId")) {
      if (const auto val = id->attr_text("val")) {
        // Ids are compared as text and the first match wins. Without a match the series is kept
        // with no categories and its default values.
        for (const ChartDataEntry& entry : data) {
          if (entry.id != *val) continue;
          s.categories = entry.categories;
          if (entry.values) s.values = *entry.values;
          break;
        }
      }
    }
    static constexpr std::string_view kShowValue[] = {"dataLabels", "visibility"};
    if (const SheetXmlElement* vis = c.descendant(kShowValue)) {
      // One series with visible values turns labels on for the whole chart.
      if (vis->attr_flag("value") == true) chart.data_labels = true;
    }
    if (const SheetXmlElement* tx = c.child("tx")) s.name = read_chartex_text(*tx);
    static constexpr std::string_view kFill[] = {"spPr", "solidFill"};
    if (const SheetXmlElement* fill = c.descendant(kFill)) {
      s.color = read_fill_color(*fill);
      const std::size_t i = chart.series.size();
      // Undoes the writer's default: theme colour 4 is accent1, so series 0 in theme colour 4 or
      // series 6 in the same one reads back without a colour. The index is that of the kept
      // series, so a skipped line does not shift it.
      if (s.color && *s.color == Color::from_theme(uint8_t(4 + i % 6))) s.color.reset();
    }
    chart.series.push_back(std::move(s));
  }
  if (chart.series.empty()) return std::nullopt;

  static constexpr std::string_view kTitle[] = {"title", "tx"};
  if (const SheetXmlElement* tx = chart_element->descendant(kTitle)) chart.title = read_chartex_text(*tx);
  // A title element without text stands for the default title. It is marked as a placeholder so
  // that writing leaves it out; with exactly one series the title is left as read.
  if (chart_element->child("title") && !present(chart.title) && chart.series.size() != 1) {
    chart.title = std::string(kDefaultChartTitle);
    chart.title_placeholder = true;
  }
  if (const SheetXmlElement* legend = chart_element->child("legend")) {
    const std::string_view pos = legend->attr_text("pos").value_or("");
    chart.legend = pos == "b"   ? LegendPosition::Bottom
                   : pos == "t" ? LegendPosition::Top
                   : pos == "l" ? LegendPosition::Left
                                : LegendPosition::Right;
  }
  bool x_done = false, y_done = false;
  for (const SheetXmlElement& c : plot_area->children) {
    if (c.name != "axis") continue;
    // Gridlines of either axis set the one flag; on writing they go to the value axis.
    if (c.child("majorGridlines")) chart.gridlines = true;
    const std::string_view id = c.attr_text("id").value_or("");
    std::optional<std::string>* target = nullptr;
    // The first axis with each id gives the title; a repeated id is ignored here, and ids other
    // than 0 and 1 have no title to fill.
    if (id == "0" && !x_done) {
      x_done = true;
      target = &chart.x_title;
    } else if (id == "1" && !y_done) {
      y_done = true;
      target = &chart.y_title;
    }
    if (!target) continue;
    if (const SheetXmlElement* tx = c.descendant(kTitle)) *target = read_chartex_text(*tx);
  }
  // No style number is read from the part, so each chart read here gets 2.
  chart.style = 2;
  return chart;
}

}  // namespace tavix
