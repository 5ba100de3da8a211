/*
 * Turns the XML of a chart part into vector drawing items. draw_chart_part is the way in:
 * read_chart_model gathers the first supported chart type of the plot area into a ChartModel,
 * read_chart_background supplies the backdrop, layout_chart places everything and graphic_items
 * converts the resulting figure. The model is built in stages that depend on each other: series
 * are read first under a shared point budget, then padded to a common point count, given their
 * label values, and only then turned into shares for percent stacking. A chart type outside the
 * supported ones ends in a placeholder.
 */
#include "word/docx/detail/xml/child_lists.h"
#include "word/docx/detail/drawingml/chart_part.h"

#include <algorithm>
#include <cmath>

#include "common/chart/number_texts.h"
#include "word/doc/inline_object.h"
#include "word/doc/wordart.h"
#include "word/docx/detail/drawingml/chart_lists.h"
#include "word/docx/detail/drawingml/draw_text.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/drawingml/drawing_colors.h"
#include "word/docx/detail/xml/xml_values.h"

namespace tavix {

namespace {

using word::Rgb;

// Drawing items carry no alpha, so it is dropped here; the optional form keeps "no colour"
// distinct from black.
Rgb rgb(chart::Rgba c) { return {c.r, c.g, c.b}; }
std::optional<Rgb> rgb(const std::optional<chart::Rgba>& c) { return c ? std::optional<Rgb>(rgb(*c)) : std::nullopt; }
using docx_detail::trim_unicode;

constexpr chart::Rgba kWhite{0xFF, 0xFF, 0xFF};

// Colours coming from the document are made fully opaque.
chart::Rgba rgba(Rgb c) { return {c.r, c.g, c.b, 255}; }
std::optional<chart::Rgba> rgba(const std::optional<Rgb>& c) {
  return c ? std::optional<chart::Rgba>(rgba(*c)) : std::nullopt;
}

// An exact match on the prefixed element name. The empty result does double duty: it skips plot
// area children that are no chart type, such as c:layout, and it sends types like c:bar3DChart to
// the placeholder.
std::optional<ChartModelKind> kind_of(std::string_view name) {
  if (name == "c:barChart") return ChartModelKind::Bar;
  if (name == "c:lineChart") return ChartModelKind::Line;
  if (name == "c:areaChart") return ChartModelKind::Area;
  if (name == "c:pieChart") return ChartModelKind::Pie;
  if (name == "c:doughnutChart") return ChartModelKind::Doughnut;
  if (name == "c:scatterChart") return ChartModelKind::Scatter;
  return std::nullopt;
}

// A missing "val" counts as false here, which suits switches that must be set explicitly;
// val_flag_default_true is the counterpart for elements whose mere presence switches something on.
bool val_is_true(const XmlElement& e) {
  const auto v = e.attr("val");
  if (!v) return false;
  const std::string_view t = trim_unicode(*v);
  return t == "true" || t == "1";
}

// "true"/"1" (trimmed) true, other values false, no "val" true.
bool val_flag_default_true(const XmlElement& e) {
  const auto v = e.attr("val");
  return !v || val_is_true(e);
}

// An empty format code is reported as none, so callers can fall back on another format with a
// plain test of the optional.
std::optional<std::string> format_code_of(const XmlElement& source) {
  const XmlElement* f = source.child("c:formatCode");
  if (!f) return std::nullopt;
  std::string t = f->text();
  if (t.empty()) return std::nullopt;
  return t;
}

// Values keep their cache positions: an entry that is absent or no finite number stays as an empty
// optional, so index i means the same point in each list of a series.
struct NumberSource {
  std::vector<std::optional<double>> values;
  std::optional<std::string> format;
};

// Tolerates a null element, which lets callers pass the result of child() directly. Cached numbers
// win over literal ones, and with neither the result has no values and no format.
NumberSource read_number_source(const XmlElement* element, std::size_t limit) {
  NumberSource out;
  if (!element) return out;
  const XmlElement* source = element->find("c:numCache");
  if (!source) source = element->find("c:numLit");
  if (!source) return out;
  out.format = format_code_of(*source);
  for (const auto& text : read_cache_points(*source, limit)) {
    std::optional<double> v;
    if (text) {
      v = docx_detail::parse_decimal(trim_unicode(*text));
      // Infinities and NaN become gaps, because they would spoil the sums and scales computed from
      // the values later.
      if (v && !std::isfinite(*v)) v.reset();
    }
    out.values.push_back(v);
  }
  return out;
}

// Null element, missing attribute and unreadable number all come out as none, so a caller needs a
// single check before it applies a setting.
std::optional<int64_t> int_val(const XmlElement* e) {
  if (!e) return std::nullopt;
  const auto v = e->attr("val");
  return v ? parse_xml_int(*v) : std::nullopt;
}

// Returns none for a null element, so several places for a colour can be tried one after another.
std::optional<chart::Rgba> fill_of(const XmlElement* e, std::span<const Rgb> theme) {
  return e ? rgba(element_fill_colour(*e, theme)) : std::nullopt;
}

// Text is joined without separators, so two paragraphs "Sales" and "2020" give "Sales2020". An a:t
// is taken whole and not descended into, and the depth check bounds the recursion for deeply
// nested input.
void collect(const XmlElement& element, std::string& out, std::size_t depth) {
  if (depth > kMaxXmlDepth) return;
  for (const XmlNode& node : element.children) {
    const XmlElement* c = node.element();
    if (!c) continue;
    if (c->name == "a:t") out += c->text();
    else collect(*c, out, depth + 1);
  }
}

// One overload per kind of figure piece; graphic_items picks among them by type, so a new kind of
// piece needs its own overload here before the visit compiles.
word::GraphicItem graphic_item(const chart::FigureShape& s) {
  word::GraphicItem::Shape out;
  out.rect = s.rect;
  out.kind = s.ellipse ? word::ShapeKind::Ellipse : word::ShapeKind::Rectangle;
  out.fill = rgb(s.fill);
  out.stroke = rgb(s.stroke);
  out.stroke_width = s.stroke_width;
  return {out};
}

word::GraphicItem graphic_item(const chart::FigurePath& p) {
  word::GraphicItem::Path out;
  out.segs = p.segs;
  out.fill = rgb(p.fill);
  out.stroke = rgb(p.stroke);
  out.stroke_width = p.stroke_width;
  return {std::move(out)};
}

word::GraphicItem graphic_item(const chart::FigureText& t) {
  word::GraphicItem::Text out;
  out.rect = t.rect;
  out.text = t.text;
  out.size = t.size;
  out.color = rgb(t.color);
  out.bold = t.bold;
  switch (t.align) {
    case chart::FigureAlign::Left: out.align = word::GraphicTextAlign::Left; break;
    case chart::FigureAlign::Center: out.align = word::GraphicTextAlign::Center; break;
    case chart::FigureAlign::Right: out.align = word::GraphicTextAlign::Right; break;
  }
  return {std::move(out)};
}

// The position is compared exactly, untrimmed. An axis without a position counts as neither bottom
// nor top, which makes it a candidate for the Y axis of a scatter chart.
bool is_bottom_or_top(const XmlElement& axis) {
  const XmlElement* pos = axis.child("c:axPos");
  const auto v = pos ? pos->attr("val") : std::nullopt;
  return v && (*v == "b" || *v == "t");
}

}  // namespace

// The list starts at the declared count and is then filled by index, so the order of the c:pt
// elements does not matter and gaps stay empty. When an index occurs twice the later point wins,
// even if it has no c:v and so clears the entry.
std::vector<std::optional<std::string>> read_cache_points(const XmlElement& cache, std::size_t limit) {
  std::vector<std::optional<std::string>> out;
  // The declared count is cut to the limit before the resize, so an absurd ptCount cannot cause a
  // huge allocation. Zero and negative counts leave the list empty.
  if (const auto n = int_val(cache.child("c:ptCount")); n && *n > 0)
    out.resize(std::size_t(std::min<int64_t>(*n, int64_t(limit))));
  for (const XmlNode& node : cache.children) {
    const XmlElement* pt = node.element();
    if (!pt || pt->name != "c:pt") continue;
    const auto idx_text = pt->attr("idx");
    const auto idx = idx_text ? parse_xml_int(*idx_text) : std::nullopt;
    // The negative test has to come before the unsigned cast, which would turn -1 into a huge
    // index. Points at or past the limit are skipped rather than ending the loop, as later ones
    // may have smaller indexes.
    if (!idx || *idx < 0 || uint64_t(*idx) >= limit) continue;
    const std::size_t i = std::size_t(*idx);
    // A point past the declared count extends the list: a ptCount of 2 with a point at idx 4 gives
    // five entries.
    if (i >= out.size()) out.resize(i + 1);
    if (const XmlElement* v = pt->child("c:v")) out[i] = v->text();
    else out[i].reset();
  }
  return out;
}

// Unset means that this level has no opinion, and read_chart_model then asks the chart type's own
// labels. Labels holding only, say, a number format are therefore Unset and not Hidden.
ShowValues read_show_values(const XmlElement* labels) {
  if (!labels) return ShowValues::Unset;
  const bool has_children =
      std::any_of(labels->children.begin(), labels->children.end(), [](const XmlNode& n) { return n.element(); });
  if (!has_children) return ShowValues::Unset;
  // Tested before c:showVal, so a deletion wins when both are present.
  if (const XmlElement* d = labels->child("c:delete"); d && val_is_true(*d)) return ShowValues::Hidden;
  const XmlElement* show = labels->child("c:showVal");
  if (!show) return ShowValues::Unset;
  return val_flag_default_true(*show) ? ShowValues::Shown : ShowValues::Hidden;
}

// Reads each series with its own label setting; the two lists of the result are parallel and must
// be cut together. The kind matters only in whether Y and X values or plain values are read.
ReadSeries read_chart_series(const XmlElement& chart_type, ChartModelKind kind, std::span<const Rgb> theme_colors) {
  ReadSeries out;
  const bool scatter = kind == ChartModelKind::Scatter;
  std::size_t budget = CHART_PART_TOTAL_POINTS;
  for (const XmlElement* ser : read_chart_series(chart_type)) {
    // The budget is shared by all series in document order. Ten series of 10,000 points use up the
    // 100,000, and an eleventh is read with a limit of 0: it keeps its name and colour but gets no
    // values.
    const std::size_t limit = std::min(budget, CHART_PART_SERIES_POINTS);
    ChartModelSeries s;
    if (const XmlElement* tx = ser->child("c:tx"))
      if (const XmlElement* v = tx->find("c:v"))
        s.name = std::string(docx_detail::first_chars(trim_unicode(v->text()), CHART_PART_MAX_TEXT));
    const XmlElement* sp = ser->child("c:spPr");
    const XmlElement* ln = sp ? sp->child("a:ln") : nullptr;
    // The first colour found wins: the shape's fill, then its line, then the marker's fill. With
    // none of them the colour stays unset.
    s.color = fill_of(sp, theme_colors);
    if (!s.color) s.color = fill_of(ln, theme_colors);
    if (!s.color)
      if (const XmlElement* marker = ser->child("c:marker")) s.color = fill_of(marker->child("c:spPr"), theme_colors);
    s.line_width = 2.25f;
    // The width is given in EMU, 12,700 to a point, so 19050 is 1.5 points. An unreadable width
    // keeps the default of 2.25, and a readable one is held between 0 and 20 points.
    if (ln)
      if (const auto w = ln->attr("w"))
        if (const auto f = parse_xml_float(*w, 12700.0f)) s.line_width = std::clamp(*f, 0.0f, 20.0f);
    // Only an explicit a:noFill hides the line; a series without line properties still shows it.
    s.line_visible = !(ln && ln->child("a:noFill"));
    NumberSource values = read_number_source(ser->child(scatter ? "c:yVal" : "c:val"), limit);
    s.values = std::move(values.values);
    s.values_format = std::move(values.format);
    if (scatter) {
      NumberSource xs = read_number_source(ser->child("c:xVal"), limit);
      s.x_values = std::move(xs.values);
      s.x_values_format = std::move(xs.format);
      // Without X entries the points get X values derived from the number of Y values, so this
      // must follow the reading of the Y values.
      if (s.x_values.empty()) s.x_values = category_numbers(s.values.size());
    }
    // The longer of the two lists is charged, since X and Y entries with the same index form one
    // point.
    const std::size_t used = std::max(s.values.size(), s.x_values.size());
    budget = used >= budget ? 0 : budget - used;
    // Sized from the values, so it has to follow their reading; c:dPt entries pointing past the
    // last value are ignored below.
    s.point_colors.assign(s.values.size(), std::nullopt);
    for (const XmlNode& pn : ser->children) {
      const XmlElement* dpt = pn.element();
      if (!dpt || dpt->name != "c:dPt") continue;
      const auto idx = int_val(dpt->child("c:idx"));
      if (!idx || *idx < 0 || uint64_t(*idx) >= s.point_colors.size()) continue;
      s.point_colors[std::size_t(*idx)] = fill_of(dpt->child("c:spPr"), theme_colors);
    }
    out.labels.push_back(read_show_values(ser->child("c:dLbls")));
    out.series.push_back(std::move(s));
  }
  return out;
}

// A null axis is reported as deleted, so a chart lacking an axis element is laid out like one
// whose axis was removed.
ChartModelAxis read_chart_axis(const XmlElement* axis) {
  ChartModelAxis a;
  if (!axis) {
    a.deleted = true;
    return a;
  }
  if (const XmlElement* scaling = axis->child("c:scaling")) {
    // A bound that is missing, unreadable or not finite stays unset.
    auto bound = [&](std::string_view name) -> std::optional<double> {
      const XmlElement* e = scaling->child(name);
      const auto v = e ? e->attr("val") : std::nullopt;
      if (!v) return std::nullopt;
      const auto d = docx_detail::parse_decimal(trim_unicode(*v));
      return d && std::isfinite(*d) ? d : std::nullopt;
    };
    a.min = bound("c:min");
    a.max = bound("c:max");
  }
  if (const XmlElement* d = axis->child("c:delete")) a.deleted = val_is_true(*d);
  a.major_gridlines = axis->child("c:majorGridlines") != nullptr;
  const XmlElement* sp = axis->child("c:spPr");
  const XmlElement* ln = sp ? sp->child("a:ln") : nullptr;
  a.line_visible = !(ln && ln->child("a:noFill"));
  if (const XmlElement* cb = axis->child("c:crossBetween")) a.mid_cat = cb->attr("val") == "midCat";
  if (const XmlElement* nf = axis->child("c:numFmt")) {
    const auto code = nf->attr("formatCode");
    // An absent sourceLinked counts as not linked, so the axis's own code is used. With a linked
    // one the field stays empty and read_chart_model looks to the series for a format.
    if (nf->attr("sourceLinked") != "1" && code) a.number_format = std::string(*code);
  }
  return a;
}

// The title's own text comes first. A c:title without usable text takes the name of the series,
// provided there is exactly one, it is named, and c:autoTitleDeleted is not true. Without c:title
// there is no title at all, whatever the series is called.
std::optional<std::string> read_chart_title(const XmlElement& chart, std::span<const ChartModelSeries> series) {
  std::optional<std::string> automatic;
  const XmlElement* deleted = chart.child("c:autoTitleDeleted");
  if (series.size() == 1 && !series[0].name.empty() && !(deleted && val_is_true(*deleted)))
    automatic = series[0].name;
  const XmlElement* title = chart.child("c:title");
  if (!title) return std::nullopt;
  if (const XmlElement* tx = title->child("c:tx")) {
    std::string text;
    if (const XmlElement* rich = tx->child("c:rich")) collect_rich_text(*rich, text);
    else if (const XmlElement* v = tx->find("c:v")) text = v->text();
    const std::string_view t = docx_detail::first_chars(trim_unicode(text), CHART_PART_MAX_TEXT);
    if (!t.empty()) return std::string(t);
  }
  return automatic;
}

// Sizes are stored in hundredths of a point, so sz 1400 is 14 points. The clamp to 6 to 24 keeps
// labels readable at extreme values, and 9 stands in when no size can be read.
float read_chart_font_size(const XmlElement& chart_space) {
  if (const XmlElement* tx = chart_space.child("c:txPr"))
    if (const XmlElement* def = tx->find("a:defRPr"))
      if (const auto sz = def->attr("sz"))
        if (const auto n = parse_xml_int(*sz)) return std::clamp(float(double(*n) / 100.0), 6.0f, 24.0f);
  return 9;
}

// Has three outcomes: a model, a pointer to an unsupported chart type, or neither. That pointer
// refers into the chart_space tree, so the tree must outlive the result.
ChartPartRead read_chart_model(const XmlElement& chart_space, std::span<const Rgb> theme_colors) {
  ChartPartRead result;
  const XmlElement* chart = chart_space.child("c:chart");
  const XmlElement* plot = chart ? chart->child("c:plotArea") : nullptr;
  if (!plot) return result;
  const XmlElement* type_el = nullptr;
  ChartModelKind kind = ChartModelKind::Bar;
  // The first supported type decides, so in a combined chart the further types are not drawn.
  // Unsupported types are looked for only when this search finds nothing, hence the separate
  // second loop.
  for (const XmlNode& node : plot->children) {
    const XmlElement* e = node.element();
    if (!e) continue;
    if (const auto k = kind_of(e->name)) {
      type_el = e;
      kind = *k;
      break;
    }
  }
  if (!type_el) {
    for (const XmlNode& node : plot->children) {
      const XmlElement* e = node.element();
      if (e && std::string_view(e->name).ends_with("Chart")) {
        result.unsupported = e;
        break;
      }
    }
    return result;
  }
  // A supported type without any series gives neither model nor placeholder, and the chart then
  // draws nothing, not even its background.
  if (!type_el->child("c:ser")) return result;

  ChartModel m;
  m.kind = kind;
  if (const XmlElement* d = chart_space.child("c:date1904")) m.date1904 = val_flag_default_true(*d);
  ReadSeries read = read_chart_series(*type_el, kind, theme_colors);
  m.series = std::move(read.series);

  std::vector<std::optional<std::string>> category_points;
  std::optional<std::string> category_format;
  for (const XmlNode& node : type_el->children) {
    const XmlElement* ser = node.element();
    if (!ser || ser->name != "c:ser") continue;
    const XmlElement* cat = ser->child("c:cat");
    if (!cat) continue;
    const XmlElement* source = nullptr;
    // The names are in order of preference: cached data before literals, and text before numbers.
    // Only the first series that has a c:cat is consulted, even when no source is found in it.
    for (std::string_view name : {"c:strCache", "c:numCache", "c:strLit", "c:numLit"})
      if ((source = cat->find(name))) break;
    if (source) {
      category_format = format_code_of(*source);
      // "General" is treated as no format, so category_label keeps the stored text instead of
      // formatting the number anew.
      if (category_format && docx_detail::equals_ignore_ascii_case(*category_format, "General"))
        category_format.reset();
      category_points = read_cache_points(*source, CHART_PART_MAX_CATEGORIES);
    }
    break;
  }
  for (const auto& p : category_points) m.categories.push_back(category_label(p, category_format, m.date1904));

  std::size_t count = m.categories.size();
  // Pie and doughnut charts take their point count from the first series alone. Otherwise the
  // longest list counts: 3 categories with series of 5 and 4 values make 5 points.
  const bool first_only = kind == ChartModelKind::Pie || kind == ChartModelKind::Doughnut || m.series.size() == 1;
  for (std::size_t i = 0; i < m.series.size() && (!first_only || i == 0); ++i)
    count = std::max(count, m.series[i].values.size());
  m.point_count = count;
  if (count != 0) {
    // Bounds points times series: 10,000 points leave room for 10 series and 1,000 points for 100.
    // At least one series is kept, and the labels are cut alongside because they are read by
    // series index below.
    const std::size_t keep = std::max<std::size_t>(1, count > CHART_PART_TOTAL_POINTS ? 0 : CHART_PART_TOTAL_POINTS / count);
    if (m.series.size() > keep) {
      m.series.resize(keep);
      read.labels.resize(keep);
    }
  }
  if (kind == ChartModelKind::Bar || kind == ChartModelKind::Line || kind == ChartModelKind::Area) {
    if (const XmlElement* g = type_el->child("c:grouping")) {
      const auto v = g->attr("val");
      if (v == "stacked") m.grouping = ChartGrouping::Stacked;
      else if (v == "percentStacked") m.grouping = ChartGrouping::PercentStacked;
    }
  }
  // The count is never below the number of categories, so this only appends empty labels.
  m.categories.resize(count);
  const ShowValues chart_labels = read_show_values(type_el->child("c:dLbls"));
  for (std::size_t i = 0; i < m.series.size(); ++i) {
    ChartModelSeries& s = m.series[i];
    // Short lists are padded with gaps but longer ones are not cut: in a pie chart a later series
    // may exceed the count, so its size cannot be assumed equal to it.
    if (s.values.size() < count) s.values.resize(count);
    if (s.x_values.size() < count) s.x_values.resize(count);
    ShowValues show = read.labels[i];
    if (show == ShowValues::Unset) show = chart_labels;
    s.show_values = show == ShowValues::Shown;
    // Copied before percent stacking rewrites the values, so that labels show the original
    // numbers.
    if (s.show_values) s.label_values = s.values;
  }
  if (m.grouping == ChartGrouping::PercentStacked) {
    for (std::size_t i = 0; i < count; ++i) {
      // Shares are taken of the sum of absolute values, so negative values keep their sign: -1 and
      // 3 become -0.25 and 0.75. A point whose values are all zero gives 0 instead of dividing by
      // zero.
      double total = 0;
      for (const ChartModelSeries& s : m.series)
        if (i < s.values.size() && s.values[i]) total += std::abs(*s.values[i]);
      for (ChartModelSeries& s : m.series) {
        if (i >= s.values.size() || !s.values[i]) continue;
        s.values[i] = total > 0 ? *s.values[i] / total : 0.0;
      }
    }
  }

  if (kind == ChartModelKind::Scatter) {
    // Both axes of a scatter chart are c:valAx elements, so only their position tells X from Y:
    // the first at the bottom or top is X, or failing that simply the first.
    const std::vector<const XmlElement*> axes = children_named_list(*plot, "c:valAx");
    const XmlElement* x_axis = nullptr;
    for (const XmlElement* a : axes)
      if (is_bottom_or_top(*a)) {
        x_axis = a;
        break;
      }
    if (!x_axis && !axes.empty()) x_axis = axes.front();
    const XmlElement* y_axis = nullptr;
    for (const XmlElement* a : axes)
      if (!is_bottom_or_top(*a)) {
        y_axis = a;
        break;
      }
    // Reached with axes present only when all of them stand at the bottom or top. x_axis is then
    // set, so dereferencing it in the loop is valid; with no axes the loop does not run.
    if (!y_axis)
      for (const XmlElement* a : axes)
        if (!(*a == *x_axis)) {
          y_axis = a;
          break;
        }
    m.category_axis = read_chart_axis(x_axis);
    m.value_axis = read_chart_axis(y_axis);
  } else {
    const XmlElement* cat_axis = nullptr;
    const XmlElement* val_axis = nullptr;
    for (const XmlNode& node : plot->children) {
      const XmlElement* e = node.element();
      if (!e) continue;
      if (!cat_axis && (e->name == "c:catAx" || e->name == "c:dateAx")) cat_axis = e;
      if (!val_axis && e->name == "c:valAx") val_axis = e;
    }
    m.category_axis = read_chart_axis(cat_axis);
    m.value_axis = read_chart_axis(val_axis);
  }

  if (m.grouping == ChartGrouping::PercentStacked) {
    // Goes with the shares computed above, which are fractions of 1, and so overrides formats
    // written for the original values. Otherwise the axis's own code is preferred to the first one
    // found among the series.
    m.value_format = "0%";
  } else if (m.value_axis.number_format) {
    m.value_format = *m.value_axis.number_format;
  } else {
    m.value_format = "General";
    for (const ChartModelSeries& s : m.series)
      if (s.values_format) {
        m.value_format = *s.values_format;
        break;
      }
  }

  if (kind == ChartModelKind::Bar)
    if (const XmlElement* d = type_el->child("c:barDir")) m.horizontal = d->attr("val") == "bar";
  // Percentages become fractions, so a gapWidth of 150 gives 1.5. Each of these settings keeps the
  // model's default when it is missing or unreadable, and is clamped to its range otherwise.
  if (const auto v = int_val(type_el->child("c:gapWidth"))) m.gap_width = float(std::clamp<int64_t>(*v, 0, 500)) / 100.0f;
  if (const auto v = int_val(type_el->child("c:overlap"))) m.overlap = float(std::clamp<int64_t>(*v, -100, 100)) / 100.0f;
  if (const auto v = int_val(type_el->child("c:holeSize"))) m.doughnut_hole = float(std::clamp<int64_t>(*v, 10, 90)) / 100.0f;
  if (const auto v = int_val(type_el->child("c:firstSliceAng"))) m.first_slice_angle = double(std::clamp<int64_t>(*v, 0, 360));
  if (kind == ChartModelKind::Pie || kind == ChartModelKind::Doughnut) {
    const XmlElement* vary = type_el->child("c:varyColors");
    // Only pie and doughnut charts read this; a missing element means that the slices vary in
    // colour.
    m.vary_colors = !vary || val_flag_default_true(*vary);
  }
  m.palette.clear();
  // Theme entries 4 to 9 make the palette, each with its own fallback: a theme of six colours
  // supplies entries 4 and 5, and the built-in theme the other four.
  for (std::size_t i = 0; i < 6; ++i)
    m.palette.push_back(rgba(4 + i < theme_colors.size() ? theme_colors[4 + i] : word::builtin_theme_colors()[4 + i]));
  m.title = read_chart_title(*chart, m.series);
  if (const XmlElement* legend = chart->child("c:legend")) {
    const XmlElement* pos = legend->child("c:legendPos");
    // A legend without a position goes to the right, as does one with an unknown letter; the top
    // right corner is treated as the top.
    const std::string_view v = pos ? pos->attr("val").value_or("r") : "r";
    if (v == "l") m.legend = ChartLegendPos::Left;
    else if (v == "t" || v == "tr") m.legend = ChartLegendPos::Top;
    else if (v == "b") m.legend = ChartLegendPos::Bottom;
    else m.legend = ChartLegendPos::Right;
  }
  m.font_size = read_chart_font_size(chart_space);
  if (const XmlElement* sp = plot->child("c:spPr"))
    if (const XmlElement* ln = sp->child("a:ln")) m.plot_border = rgba(element_fill_colour(*ln, theme_colors));
  result.model = std::move(m);
  return result;
}

// Without shape properties the background is white with no outline. With them, white is used only
// if a:noFill is absent and no colour can be resolved, so an explicitly unfilled chart stays
// see-through.
std::optional<ChartBackground> read_chart_background(const XmlElement& chart_space, std::span<const Rgb> theme_colors) {
  const XmlElement* sp = chart_space.child("c:spPr");
  if (!sp) return ChartBackground{kWhite, std::nullopt, 0.75f};
  ChartBackground b;
  if (!sp->child("a:noFill")) b.fill = rgba(element_fill_colour(*sp, theme_colors)).value_or(kWhite);
  if (const XmlElement* ln = sp->child("a:ln")) {
    b.stroke = rgba(element_fill_colour(*ln, theme_colors));
    if (const auto w = ln->attr("w"))
      if (const auto f = parse_xml_float(*w, 12700.0f)) b.stroke_width = *f;
    b.stroke_width = std::clamp(b.stroke_width, 0.0f, 20.0f);
  }
  if (!b.fill && !b.stroke) return std::nullopt;
  return b;
}

void collect_rich_text(const XmlElement& element, std::string& out) { collect(element, out, 0); }

// A missing entry gives an empty label. With a format code, text that reads as a finite number is
// formatted; other text is kept as it stands, so "n/a" among numeric categories survives.
std::string category_label(const std::optional<std::string>& text, const std::optional<std::string>& format_code,
                           bool date1904) {
  if (!text) return {};
  if (format_code) {
    const auto v = docx_detail::parse_decimal(docx_detail::trim_unicode(*text));
    if (v && std::isfinite(*v))
      return std::string(docx_detail::first_chars(format_chart_value(*format_code, *v, date1904, 1),
                                                  CHART_PART_MAX_TEXT));
  }
  return std::string(docx_detail::first_chars(*text, CHART_PART_MAX_TEXT));
}

std::vector<word::GraphicItem> graphic_items(const chart::Figure& figure) {
  std::vector<word::GraphicItem> out;
  out.reserve(figure.size());
  for (const chart::FigureItem& item : figure)
    out.push_back(std::visit([](const auto& piece) { return graphic_item(piece); }, item));
  return out;
}

std::vector<word::GraphicItem> draw_chart_part(const XmlElement& chart_space, std::span<const Rgb> theme_colors,
                                               float width, float height) {
  ChartItems items;
  // Written as a negated comparison so that zero, negative and NaN sizes all fail; infinite ones
  // are caught by the finiteness tests.
  if (!std::isfinite(width) || !std::isfinite(height) || !(width > 0) || !(height > 0)) return {};
  if (chart_space.children.empty()) return {};
  const ChartPartRead read = read_chart_model(chart_space, theme_colors);
  const std::optional<ChartBackground> background = read_chart_background(chart_space, theme_colors);
  if (read.model) {
    layout_chart(items, *read.model, background, width, height);
  } else if (read.unsupported) {
    // The series are read here only for the title, which may fall back on the name of a single
    // series. Bar is passed because it selects plain c:val data over X and Y values.
    const ReadSeries series = read_chart_series(*read.unsupported, ChartModelKind::Bar, theme_colors);
    std::optional<std::string> title;
    if (const XmlElement* chart = chart_space.child("c:chart")) title = read_chart_title(*chart, series.series);
    draw_chart_placeholder(items, background, title, read_chart_font_size(chart_space), read.unsupported->name, width,
                           height);
  }
  return graphic_items(items);
}

}  // namespace tavix
