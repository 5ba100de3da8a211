/*
 * Writes a ChartSpec as chart part XML and reads such XML back. write_chart_xml stores categories
 * and values as literals, and chart_preview_items draws its output through the same path as any
 * chart part. read_chart_xml is deliberately strict: it extracts a spec, writes it again and
 * compares the two trees with chart_xml_equal, so a chart holding anything the spec cannot express
 * is refused. Writer and reader therefore have to change together.
 */
#include "word/docx/detail/drawingml/chart_lists.h"
#include "word/docx/detail/drawingml/chart_xml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "word/docx/detail/drawingml/chart_part.h"
#include "word/docx/detail/drawingml/draw_text.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/element_queries.h"
#include "word/docx/detail/xml/xml_write.h"
#include "word/docx/xml_tree.h"

namespace tavix {

using word::ChartKind;
using word::ChartSpec;

namespace {

// These ids tie the document together: the chart type names both, each axis declares one and names
// the other as its crossing axis. In scatter charts the first id belongs to the X value axis.
constexpr std::string_view kCatAxId = "500000001";
constexpr std::string_view kValAxId = "500000002";

void val(std::string& out, std::string_view name, std::string_view value) {
  write_empty_element(out, name, {{"val", std::string(value)}});
}

// Each (name, value) written as by `val`, in order.
void vals(std::string& out, std::initializer_list<std::pair<std::string_view, std::string_view>> items) {
  for (const auto& [name, value] : items) val(out, name, value);
}

// All four kinds share the c:barChart element and differ only in its direction and grouping.
bool is_bar(ChartKind k) {
  return k == ChartKind::Column || k == ChartKind::ColumnStacked || k == ChartKind::Bar || k == ChartKind::BarStacked;
}

// The count covers gaps too, while a missing or non-finite value writes no point. Values 1, none,
// 3 give a ptCount of 3 and points at idx 0 and 2, so positions survive.
void write_number_literal(std::string& out, std::span<const std::optional<double>> values) {
  write_start_tag(out, "c:numLit");
  write_text_element(out, "c:formatCode", {}, "General");
  val(out, "c:ptCount", std::to_string(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!values[i] || !std::isfinite(*values[i])) continue;
    write_start_tag(out, "c:pt", {{"idx", std::to_string(i)}});
    write_text_element(out, "c:v", {}, chart_number_text(*values[i]));
    write_end_tag(out, "c:pt");
  }
  write_end_tag(out, "c:numLit");
}

void write_string_literal(std::string& out, std::span<const std::string> texts) {
  write_start_tag(out, "c:strLit");
  val(out, "c:ptCount", std::to_string(texts.size()));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // An empty text is left out like a missing number; read_point_texts returns an empty string
    // for that index, so nothing is lost on the way back.
    if (texts[i].empty()) continue;
    write_start_tag(out, "c:pt", {{"idx", std::to_string(i)}});
    write_text_element(out, "c:v", {}, texts[i]);
    write_end_tag(out, "c:pt");
  }
  write_end_tag(out, "c:strLit");
}

// An axis element's start: its id, its scaling, shown, where it stands.
void write_axis_start(std::string& out, std::string_view element, std::string_view id, std::string_view pos) {
  write_start_tag(out, element);
  val(out, "c:axId", id);
  write_start_tag(out, "c:scaling");
  val(out, "c:orientation", "minMax");
  write_end_tag(out, "c:scaling");
  val(out, "c:delete", "0");
  val(out, "c:axPos", pos);
}

// No tick marks; labels next to the axis.
void write_axis_ticks(std::string& out) {
  val(out, "c:majorTickMark", "none");
  val(out, "c:minorTickMark", "none");
  val(out, "c:tickLblPos", "nextTo");
}

void write_category_axis(std::string& out, std::string_view pos) {
  write_axis_start(out, "c:catAx", kCatAxId, pos);
  write_axis_ticks(out);
  vals(out, {{"c:crossAx", kValAxId}, {"c:crosses", "autoZero"}, {"c:auto", "1"}, {"c:lblAlgn", "ctr"},
             {"c:lblOffset", "100"}, {"c:noMultiLvlLbl", "0"}});
  write_end_tag(out, "c:catAx");
}

void write_no_line(std::string& out) {
  write_start_tag(out, "a:ln");
  write_empty_element(out, "a:noFill");
  write_end_tag(out, "a:ln");
}

// The id and cross arguments must be the two different axis ids. Gridlines also decide about the
// axis line, which is hidden when they are drawn. The order of the children is fixed by the chart
// schema, so c:spPr has to stay between the tick settings and c:crossAx.
void write_value_axis(std::string& out, std::string_view id, std::string_view cross, std::string_view pos,
                      bool gridlines, std::string_view between) {
  write_axis_start(out, "c:valAx", id, pos);
  if (gridlines) write_empty_element(out, "c:majorGridlines");
  write_axis_ticks(out);
  if (gridlines) {
    write_start_tag(out, "c:spPr");
    write_no_line(out);
    write_end_tag(out, "c:spPr");
  }
  val(out, "c:crossAx", cross);
  val(out, "c:crosses", "autoZero");
  val(out, "c:crossBetween", between);
  write_end_tag(out, "c:valAx");
}

// The default covers the column and bar kinds, matching is_bar.
std::string_view chart_element(ChartKind k) {
  switch (k) {
    case ChartKind::Line: return "c:lineChart";
    case ChartKind::Area: return "c:areaChart";
    case ChartKind::Pie: return "c:pieChart";
    case ChartKind::Doughnut: return "c:doughnutChart";
    case ChartKind::Scatter: return "c:scatterChart";
    default: return "c:barChart";
  }
}

}  // namespace

// Gives the shortest digits that read back as the same double, without an exponent: 1e21 is
// written out as a 1 and 21 zeros. Negative zero and non-finite values become "0".
std::string chart_number_text(double value) {
  if (value == 0 || !std::isfinite(value)) return "0";
  // Fixed notation of a double can need over 300 characters, for huge values before the point and
  // for tiny ones after it, so 400 leaves room and the conversion cannot run out of space.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

std::optional<double> parse_chart_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // The character check runs before parsing so that blanks, "inf" and "nan" are refused whatever
  // the parser accepts. "1.5e3" passes and gives 1500.
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return std::nullopt;
  const auto v = docx_detail::parse_decimal(text);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

// Elements are written in the order the schema prescribes. Moving, adding or dropping one also
// changes what read_chart_xml accepts, because it compares its input with this output child by
// child.
std::string write_chart_xml(const ChartSpec& spec) {
  std::string out(XML_DECLARATION);
  const ChartKind kind = spec.kind;
  write_start_tag(out, "c:chartSpace",
                  {xmlns_attr("c"),
                   xmlns_attr("a"),
                   xmlns_attr("r")});
  val(out, "c:roundedCorners", "0");
  write_start_tag(out, "c:chart");
  if (spec.title) {
    write_start_tag(out, "c:title");
    write_start_tag(out, "c:tx");
    write_start_tag(out, "c:rich");
    write_empty_element(out, "a:bodyPr");
    write_empty_element(out, "a:lstStyle");
    // The title's size said outright (the 14 points a chart of ordinary
    // size shows it at), as readers without it use sizes of their own.
    write_start_tag(out, "a:p");
    write_start_tag(out, "a:pPr");
    write_empty_element(out, "a:defRPr", {{"sz", "1400"}, {"b", "0"}});
    write_end_tag(out, "a:pPr");
    write_start_tag(out, "a:r");
    write_empty_element(out, "a:rPr", {{"sz", "1400"}, {"b", "0"}});
    write_text_element(out, "a:t", {}, *spec.title);
    write_end_tag(out, "a:r");
    write_end_tag(out, "a:p");
    write_end_tag(out, "c:rich");
    write_end_tag(out, "c:tx");
    val(out, "c:overlay", "0");
    write_end_tag(out, "c:title");
  }
  // Set to 1 for an untitled chart, so that a single series does not lend its name as an automatic
  // title.
  val(out, "c:autoTitleDeleted", spec.title ? "0" : "1");
  write_start_tag(out, "c:plotArea");
  write_empty_element(out, "c:layout");

  const std::string_view type = chart_element(kind);
  write_start_tag(out, type);
  const bool stacked = kind == ChartKind::ColumnStacked || kind == ChartKind::BarStacked;
  if (is_bar(kind)) {
    val(out, "c:barDir", kind == ChartKind::Bar || kind == ChartKind::BarStacked ? "bar" : "col");
    val(out, "c:grouping", stacked ? "stacked" : "clustered");
  } else if (kind == ChartKind::Line || kind == ChartKind::Area) {
    val(out, "c:grouping", "standard");
  } else if (kind == ChartKind::Scatter) {
    val(out, "c:scatterStyle", "lineMarker");
  }
  // Pie and doughnut slices need a colour each, while in the other kinds one colour marks a whole
  // series.
  val(out, "c:varyColors", kind == ChartKind::Pie || kind == ChartKind::Doughnut ? "1" : "0");

  std::optional<std::vector<std::optional<double>>> x_numbers;
  // The X values of a scatter chart come from the category texts. They are written as numbers if
  // parse_cached_values yields them, and otherwise as text like ordinary categories.
  if (kind == ChartKind::Scatter) x_numbers = parse_cached_values(spec.categories);
  for (std::size_t i = 0; i < spec.series.size(); ++i) {
    const word::ChartSeries& s = spec.series[i];
    write_start_tag(out, "c:ser");
    val(out, "c:idx", std::to_string(i));
    val(out, "c:order", std::to_string(i));
    if (!s.name.empty()) {
      write_start_tag(out, "c:tx");
      write_text_element(out, "c:v", {}, s.name);
      write_end_tag(out, "c:tx");
    }
    // The categories belong to the chart in the spec but to each series in the XML, so they are
    // repeated in full for each one.
    auto cat_val = [&] {
      write_start_tag(out, "c:cat");
      write_string_literal(out, spec.categories);
      write_end_tag(out, "c:cat");
      write_start_tag(out, "c:val");
      write_number_literal(out, s.values);
      write_end_tag(out, "c:val");
    };
    if (is_bar(kind)) {
      val(out, "c:invertIfNegative", "0");
      cat_val();
    } else if (kind == ChartKind::Line) {
      write_start_tag(out, "c:marker");
      val(out, "c:symbol", "none");
      write_end_tag(out, "c:marker");
      cat_val();
      val(out, "c:smooth", "0");
    } else if (kind == ChartKind::Scatter) {
      // A line without fill leaves only the markers visible, which makes this a plot of separate
      // points.
      write_start_tag(out, "c:spPr");
      write_start_tag(out, "a:ln", {{"w", "19050"}});
      write_empty_element(out, "a:noFill");
      write_end_tag(out, "a:ln");
      write_end_tag(out, "c:spPr");
      write_start_tag(out, "c:xVal");
      if (x_numbers) write_number_literal(out, *x_numbers);
      else write_string_literal(out, spec.categories);
      write_end_tag(out, "c:xVal");
      write_start_tag(out, "c:yVal");
      write_number_literal(out, s.values);
      write_end_tag(out, "c:yVal");
      val(out, "c:smooth", "0");
    } else {
      cat_val();
    }
    write_end_tag(out, "c:ser");
  }
  if (spec.data_labels) {
    write_start_tag(out, "c:dLbls");
    // All flags are spelled out, so that what is shown does not depend on a reader's defaults.
    vals(out, {{"c:showLegendKey", "0"}, {"c:showVal", "1"}, {"c:showCatName", "0"}, {"c:showSerName", "0"},
               {"c:showPercent", "0"}, {"c:showBubbleSize", "0"}});
    write_end_tag(out, "c:dLbls");
  }
  if (is_bar(kind)) {
    val(out, "c:gapWidth", "150");
    // A full overlap puts the parts of a stack in one column; without it they would be set side by
    // side.
    if (stacked) val(out, "c:overlap", "100");
  } else if (kind == ChartKind::Line) {
    val(out, "c:marker", "1");
  } else if (kind == ChartKind::Pie || kind == ChartKind::Doughnut) {
    val(out, "c:firstSliceAng", "0");
    if (kind == ChartKind::Doughnut) val(out, "c:holeSize", "50");
  }
  // Pie and doughnut charts have no axes, so they name no ids here and get no axis elements below;
  // the two conditions must agree.
  if (kind != ChartKind::Pie && kind != ChartKind::Doughnut) {
    val(out, "c:axId", kCatAxId);
    val(out, "c:axId", kValAxId);
  }
  write_end_tag(out, type);

  // Scatter charts need two value axes. For horizontal bars the positions are swapped: categories
  // stand on the left and values run along the bottom.
  if (kind == ChartKind::Scatter) {
    write_value_axis(out, kCatAxId, kValAxId, "b", false, "midCat");
    write_value_axis(out, kValAxId, kCatAxId, "l", true, "midCat");
  } else if (kind == ChartKind::Bar || kind == ChartKind::BarStacked) {
    write_category_axis(out, "l");
    write_value_axis(out, kValAxId, kCatAxId, "b", true, "between");
  } else if (kind != ChartKind::Pie && kind != ChartKind::Doughnut) {
    write_category_axis(out, "b");
    write_value_axis(out, kValAxId, kCatAxId, "l", true, "between");
  }
  write_end_tag(out, "c:plotArea");
  if (spec.legend) {
    static constexpr std::string_view kLetters[] = {"r", "l", "t", "b"};
    write_start_tag(out, "c:legend");
    // Indexed by the enumerator's value, so the order of the letters must follow that of
    // LegendPos; the mask keeps the index inside the four entries.
    val(out, "c:legendPos", kLetters[std::size_t(*spec.legend) & 3]);
    val(out, "c:overlay", "0");
    write_end_tag(out, "c:legend");
  }
  val(out, "c:plotVisOnly", "1");
  val(out, "c:dispBlanksAs", "gap");
  write_end_tag(out, "c:chart");
  write_start_tag(out, "c:spPr");
  write_start_tag(out, "a:solidFill");
  val(out, "a:schemeClr", "bg1");
  write_end_tag(out, "a:solidFill");
  write_no_line(out);
  write_end_tag(out, "c:spPr");
  write_end_tag(out, "c:chartSpace");
  return out;
}

// Goes through the written XML instead of drawing the spec directly, so the preview matches what
// the stored part will look like when drawn. A tree that fails to parse gives an empty preview.
std::vector<word::GraphicItem> chart_preview_items(const ChartSpec& spec, std::span<const word::Rgb> theme_colors,
                                                   float width, float height) {
  const auto root = parse_xml_tree(write_chart_xml(spec));
  if (!root) return {};
  return draw_chart_part(*root, theme_colors, width, height);
}

namespace {

// "+"? digits, within 64 bits.
std::optional<std::uint64_t> unsigned_attr(const XmlElement& e, std::string_view name) {
  const auto v = e.attr(name);
  if (!v) return std::nullopt;
  std::string_view t = *v;
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t n = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
  // Requires the whole text to be digits: "12px" stops early and is refused, as are "-1" and
  // numbers beyond 64 bits.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return n;
}

// A missing or unreadable count is 0, which makes read_point_texts return nothing.
std::size_t point_count(const XmlElement& e) {
  const auto n = unsigned_attr(e, "val");
  return n ? std::size_t(std::min<std::uint64_t>(*n, SIZE_MAX)) : 0;
}

}  // namespace

// Looks only at literals directly below the element. Data behind a worksheet reference is not
// found and yields an empty list, which then makes the final comparison in read_chart_xml fail.
std::vector<std::string> read_point_texts(const XmlElement& element) {
  const XmlElement* literal = nullptr;
  for (const XmlNode& n : element.children)
    if (const XmlElement* c = n.element(); c && (c->name == "c:strLit" || c->name == "c:numLit")) {
      literal = c;
      break;
    }
  if (!literal) return {};
  const XmlElement* count = literal->child("c:ptCount");
  // Capped before the allocation, since the count is the document's claim. Points with an index at
  // or past it are ignored, and entries without a point stay empty.
  const std::size_t n = std::min(count ? point_count(*count) : 0, kChartReadMaxEntries);
  std::vector<std::string> out(n);
  for (const XmlNode& node : literal->children) {
    const XmlElement* pt = node.element();
    if (!pt || pt->name != "c:pt") continue;
    const auto idx = unsigned_attr(*pt, "idx");
    if (!idx || *idx >= n) continue;
    const XmlElement* v = pt->child("c:v");
    out[std::size_t(*idx)] = v ? v->text() : std::string();
  }
  return out;
}

// Attributes may come in any order, but child elements must match in sequence. Text is compared
// through nonblank_text, and nodes that are not elements are skipped when children are paired.
// Trees nested deeper than the limit count as different, which bounds the recursion.
bool chart_xml_equal(const XmlElement& a, const XmlElement& b, std::size_t depth) {
  if (depth > kMaxXmlDepth) return false;
  if (a.name != b.name || a.attributes.size() != b.attributes.size()) return false;
  for (const auto& [k, v] : a.attributes) {
    const auto it = std::find_if(b.attributes.begin(), b.attributes.end(), [&](const auto& p) { return p.first == k; });
    if (it == b.attributes.end() || it->second != v) return false;
  }
  if (nonblank_text(a) != nonblank_text(b)) return false;
  auto ia = a.children.begin(), ib = b.children.begin();
  for (;;) {
    while (ia != a.children.end() && !ia->element()) ++ia;
    while (ib != b.children.end() && !ib->element()) ++ib;
    // The children match only if both lists end together; a surplus element on either side makes
    // the trees unequal.
    if (ia == a.children.end() || ib == b.children.end()) return ia == a.children.end() && ib == b.children.end();
    if (!chart_xml_equal(*ia->element(), *ib->element(), depth + 1)) return false;
    ++ia;
    ++ib;
  }
}

// Extracts leniently and relies on the comparison at the end: a setting that is misread or passed
// over here leads to a refusal, not to a silently altered chart.
std::optional<ChartSpec> read_chart_xml(const XmlElement& root) {
  const XmlElement* chart = root.child("c:chart");
  const XmlElement* plot = chart ? chart->child("c:plotArea") : nullptr;
  if (!plot) return std::nullopt;
  const XmlElement* type = nullptr;
  for (const XmlNode& n : plot->children)
    if (const XmlElement* c = n.element(); c && c->name.size() >= 5 && c->name.ends_with("Chart")) {
      type = c;
      break;
    }
  if (!type) return std::nullopt;
  ChartSpec spec;
  if (type->name == "c:barChart") {
    const XmlElement* dir = type->child("c:barDir");
    const bool horizontal = dir && dir->attr("val") == "bar";
    const XmlElement* grouping = type->child("c:grouping");
    // Other groupings fall through to the plain kinds. A "percentStacked" chart is read as
    // unstacked, rewritten as "clustered" and so refused by the comparison.
    const bool stacked = grouping && grouping->attr("val") == "stacked";
    spec.kind = horizontal ? (stacked ? ChartKind::BarStacked : ChartKind::Bar)
                           : (stacked ? ChartKind::ColumnStacked : ChartKind::Column);
  } else if (type->name == "c:lineChart") {
    spec.kind = ChartKind::Line;
  } else if (type->name == "c:areaChart") {
    spec.kind = ChartKind::Area;
  } else if (type->name == "c:pieChart") {
    spec.kind = ChartKind::Pie;
  } else if (type->name == "c:doughnutChart") {
    spec.kind = ChartKind::Doughnut;
  } else if (type->name == "c:scatterChart") {
    spec.kind = ChartKind::Scatter;
  } else {
    return std::nullopt;
  }
  const bool scatter = spec.kind == ChartKind::Scatter;

  std::vector<const XmlElement*> series;
  for (const XmlNode& n : type->children)
    if (const XmlElement* c = n.element(); c && c->name == "c:ser") {
      series.push_back(c);
      if (series.size() >= kChartReadMaxSeries) return std::nullopt;
    }
  const std::uint64_t points = max_point_count(series, 0);
  // Both factors are bounded before they are multiplied, the series by the loop above and the
  // points by the first test. This runs before any values are read, so oversized charts are
  // refused early.
  if (points > kChartReadMaxPoints || points * series.size() > kChartReadMaxTotal) return std::nullopt;

  // Categories are taken from the first series only. If another series has different ones, the
  // rewritten chart differs and the result is none.
  if (!series.empty())
    if (const XmlElement* cat = series.front()->child(scatter ? "c:xVal" : "c:cat")) spec.categories = read_point_texts(*cat);
  for (auto& [name, values] : read_series_caches(series, scatter))
    spec.series.push_back({std::move(name), std::move(values)});
  // Takes the first text run; a title split into several runs is written back as one and so does
  // not compare equal.
  if (const XmlElement* title = chart->child("c:title"))
    if (const XmlElement* t = title->find("a:t")) spec.title = t->text();
  if (const XmlElement* legend = chart->child("c:legend")) {
    // Unknown positions stay at Right. A legend at "tr" is thus written back as "r", and the
    // mismatch refuses the chart.
    word::LegendPos pos = word::LegendPos::Right;
    if (const XmlElement* p = legend->child("c:legendPos")) {
      const auto v = p->attr("val");
      if (v == "b") pos = word::LegendPos::Bottom;
      else if (v == "l") pos = word::LegendPos::Left;
      else if (v == "t") pos = word::LegendPos::Top;
    }
    spec.legend = pos;
  }
  if (const XmlElement* labels = type->child("c:dLbls"))
    if (const XmlElement* show = labels->child("c:showVal")) spec.data_labels = show->attr("val") == "1";

  // The gate for everything above: the spec is returned only if writing it reproduces the input
  // tree, so a caller can replace the part with write_chart_xml's output without losing content.
  const auto written = parse_xml_tree(write_chart_xml(spec));
  if (!written || !chart_xml_equal(root, *written, 0)) return std::nullopt;
  return spec;
}

}  // namespace tavix
