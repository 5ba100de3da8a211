// The chart of a DrawingML chart part: the kind from the plot groups, the
// series with their references or literal lists, colours and trendlines,
// titles, legend, labels, gridlines, style and pivot source. Layouts,
// number formats, fonts, scaling, caches and extensions are dropped. Never
// fails: what cannot be read falls back or is left out.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "sheet/xlsx/chart/chart_internal.h"
#include "sheet/xlsx/chart/chart_parts.h"

namespace tavix {
namespace {

// A flag element: its `val` read as a flag, any other value or none on.
bool flag_on(const SheetXmlElement& e) { return e.attr_flag("val").value_or(true); }

// A missing element is off, yet one that is present without a val is on, so an empty smooth
// element switches smoothing on.
bool child_flag_on(const SheetXmlElement& parent, std::string_view name) {
  const SheetXmlElement* c = parent.child(name);
  return c && flag_on(*c);
}

// The text of a data source: the formula of a reference, else a literal
// in braces; caches are not read.
std::optional<std::string> read_data_source(const SheetXmlElement* source) {
  if (!source) return std::nullopt;
  // References win over literals, and a reference element without a formula is passed over in
  // favour of the next form. Where there are just literal points, such as 1 and 2, the result is
  // {1,2}; a literal without points gives {} and not an empty optional.
  for (std::string_view ref : {"numRef", "strRef", "multiLvlStrRef"}) {
    const SheetXmlElement* r = source->child(ref);
    if (!r) continue;
    if (const SheetXmlElement* f = r->child("f")) return without_equals(f->text);
  }
  const SheetXmlElement* literal = source->child("numLit");
  if (!literal) literal = source->child("strLit");
  if (!literal) return std::nullopt;
  std::string text = "{";
  bool first = true;
  for (const std::string& item : literal_point_text(*literal)) {
    if (!first) text += ',';
    first = false;
    text += item;
  }
  text += '}';
  return text;
}

// Rich text is preferred, and when it is there but empty the title counts as having no text,
// without a look at a reference. That empty optional is what lets read_chart_part choose a
// placeholder.
std::optional<std::string> read_chart_title(const SheetXmlElement* title) {
  if (!title) return std::nullopt;
  const SheetXmlElement* tx = title->child("tx");
  if (!tx) return std::nullopt;
  if (const SheetXmlElement* rich = tx->child("rich")) {
    std::string text = rich_text_joined(*rich);
    if (text.empty()) return std::nullopt;
    return text;
  }
  if (const SheetXmlElement* ref = tx->child("strRef")) {
    static constexpr std::string_view kCached[] = {"strCache", "pt", "v"};
    // The first cached point is the text the title last showed. The formula itself is used just
    // when there is no cache, and it keeps a leading "=" if it has one.
    if (const SheetXmlElement* v = ref->descendant(kCached)) return v->text;
    if (const SheetXmlElement* f = ref->child("f")) return std::string(trim_xml_space(f->text));
  }
  return std::nullopt;
}

std::optional<DashStyle> dash_of(std::string_view v) {
  static constexpr std::pair<std::string_view, DashStyle> kDashes[] = {
      {"solid", DashStyle::Solid},         {"dot", DashStyle::Dot},
      {"dash", DashStyle::Dash},           {"lgDash", DashStyle::LgDash},
      {"dashDot", DashStyle::DashDot},     {"lgDashDot", DashStyle::LgDashDot},
      {"lgDashDotDot", DashStyle::LgDashDotDot}, {"sysDash", DashStyle::SysDash},
      {"sysDot", DashStyle::SysDot},       {"sysDashDot", DashStyle::SysDashDot},
      {"sysDashDotDot", DashStyle::SysDashDotDot}};
  for (const auto& [name, dash] : kDashes) {
    if (name == v) return dash;
  }
  return std::nullopt;
}

// `val` of the first child `name` as a number, when finite and above 0.
double positive_or_zero(const SheetXmlElement& parent, std::string_view name) {
  const SheetXmlElement* c = parent.child(name);
  if (!c) return 0;
  const std::optional<double> v = c->attr_f64("val");
  return v && std::isfinite(*v) && *v > 0 ? *v : 0;
}

// A missing type reads as linear, but an unknown type drops the whole trendline, since there is no
// kind to store it under.
std::optional<Trendline> read_trendline(const SheetXmlElement& e) {
  Trendline t;
  std::string_view type = "linear";
  if (const SheetXmlElement* k = e.child("trendlineType")) type = k->attr_text("val").value_or("linear");
  if (type == "linear") {
    t.kind = TrendlineKind::of(TrendlineType::Linear);
  } else if (type == "exp") {
    t.kind = TrendlineKind::of(TrendlineType::Exponential);
  } else if (type == "log") {
    t.kind = TrendlineKind::of(TrendlineType::Logarithmic);
  } else if (type == "power") {
    t.kind = TrendlineKind::of(TrendlineType::Power);
  } else if (type == "poly") {
    uint32_t order = 2;
    if (const SheetXmlElement* o = e.child("order")) {
      const std::optional<uint32_t> v = o->attr_u32("val");
      // Orders up to 255 are pulled into 2 to 6, so 1 becomes 2 and 9 becomes 6. A larger number
      // is ignored and the order stays 2, so 300 gives 2 and not 6.
      if (v && *v <= 255) order = std::clamp<uint32_t>(*v, 2, 6);
    }
    t.kind = TrendlineKind::polynomial(order);
  } else if (type == "movingAvg") {
    uint32_t period = 2;
    if (const SheetXmlElement* p = e.child("period")) {
      // There is no upper cut-off here as there is for the order: a period of 300 becomes 255, and
      // 0 or 1 becomes 2.
      if (const std::optional<uint32_t> v = p->attr_u32("val")) period = std::clamp<uint32_t>(*v, 2, 255);
    }
    t.kind = TrendlineKind::moving_average(period);
  } else {
    return std::nullopt;
  }
  if (const SheetXmlElement* n = e.child("name")) t.name = n->text;
  t.forward = positive_or_zero(e, "forward");
  t.backward = positive_or_zero(e, "backward");
  // Not read with positive_or_zero, because an intercept of 0 or below is meaningful and has to
  // differ from having none.
  if (const SheetXmlElement* i = e.child("intercept")) {
    const std::optional<double> v = i->attr_f64("val");
    if (v && std::isfinite(*v)) t.intercept = *v;
  }
  if (const SheetXmlElement* d = e.child("dispEq")) t.display_equation = flag_on(*d);
  if (const SheetXmlElement* d = e.child("dispRSqr")) t.display_r_squared = flag_on(*d);
  if (const SheetXmlElement* sp = e.child("spPr")) {
    if (const SheetXmlElement* ln = sp->child("ln")) {
      if (const SheetXmlElement* fill = ln->child("solidFill")) t.color = read_fill_color(*fill);
      if (const std::optional<double> w = ln->attr_f64("w")) {
        // Line widths are stored in EMU, 12700 to the point, so 19050 gives 1.5. The check follows
        // the narrowing to float, as a large double can turn infinite there.
        const float points = float(*w / 12700.0);
        if (std::isfinite(points) && points >= 0) t.width = points;
      }
      if (const SheetXmlElement* dash = ln->child("prstDash")) {
        if (const auto v = dash->attr_text("val")) t.dash = dash_of(*v);
      }
    }
  }
  return t;
}

// Tries the shape fill, then the line, then the marker fill. A fill whose colour cannot be read
// does not end the search but lets the next place have its turn, except for the marker, which is
// last.
std::optional<Color> series_color(const SheetXmlElement& ser) {
  const SheetXmlElement* sp = ser.child("spPr");
  if (sp) {
    if (const SheetXmlElement* fill = sp->child("solidFill")) {
      if (auto c = read_fill_color(*fill)) return c;
    }
    if (const SheetXmlElement* ln = sp->child("ln")) {
      if (const SheetXmlElement* fill = ln->child("solidFill")) {
        if (auto c = read_fill_color(*fill)) return c;
      }
    }
  }
  static constexpr std::string_view kMarkerFill[] = {"marker", "spPr", "solidFill"};
  if (const SheetXmlElement* fill = ser.descendant(kMarkerFill)) return read_fill_color(*fill);
  return std::nullopt;
}

Series read_series(const SheetXmlElement& ser) {
  Series s;
  if (const SheetXmlElement* tx = ser.child("tx")) {
    // A name taken from a cell is stored as its formula without the "=", a literal name as its
    // plain text; the formula wins when both are there.
    const SheetXmlElement* ref = tx->child("strRef");
    const SheetXmlElement* f = ref ? ref->child("f") : nullptr;
    if (f) {
      s.name = without_equals(f->text);
    } else if (const SheetXmlElement* v = tx->child("v")) {
      s.name = v->text;
    }
  }
  s.color = series_color(ser);
  // Scatter and bubble series keep their data in xVal and yVal instead of cat and val, so each
  // pair is tried in turn and the rest of the reader need not know the chart kind.
  s.categories = read_data_source(ser.child("cat"));
  if (!s.categories) s.categories = read_data_source(ser.child("xVal"));
  std::optional<std::string> values = read_data_source(ser.child("val"));
  if (!values) values = read_data_source(ser.child("yVal"));
  if (values) s.values = std::move(*values);
  s.bubble_sizes = read_data_source(ser.child("bubbleSize"));
  s.smooth = child_flag_on(ser, "smooth");
  for (const SheetXmlElement& c : ser.children) {
    if (c.name != "trendline") continue;
    if (std::optional<Trendline> t = read_trendline(c)) s.trendlines.push_back(std::move(*t));
  }
  return s;
}

// Serves both a chart group and a single series, as either can carry dLbls; one that shows values
// turns on the labels of the whole chart.
bool labels_show_values(const SheetXmlElement& parent) {
  const SheetXmlElement* labels = parent.child("dLbls");
  return labels && child_flag_on(*labels, "showVal");
}

// The line kind of a group that is not stacked.
ChartType line_kind(const SheetXmlElement& group) {
  // A group element without children counts as a line chart with markers.
  if (group.children.empty()) return ChartType::LineMarkers;
  bool marker_setting = true;
  if (const SheetXmlElement* m = group.child("marker")) {
    // The group's own marker element is a switch: no element or no val leaves it on, and a val
    // other than "true" or "1" turns it off.
    if (const auto v = m->attr_text("val")) marker_setting = *v == "true" || *v == "1";
  }
  bool any_series = false, some_shows = false;
  for (const SheetXmlElement& c : group.children) {
    if (c.name != "ser") continue;
    any_series = true;
    static constexpr std::string_view kSymbol[] = {"marker", "symbol"};
    const SheetXmlElement* symbol = c.descendant(kSymbol);
    // A series hides its markers just by the symbol "none"; without a symbol it counts as showing
    // them.
    const bool hides = symbol && symbol->attr_text("val") == std::optional<std::string_view>("none");
    if (!hides) some_shows = true;
  }
  // Markers need the group switch and, if there are series, at least one that shows them. With one
  // series set to "none" and another without a symbol, the group is LineMarkers when the switch is
  // on and Line when it is off.
  if (!any_series || some_shows) return marker_setting ? ChartType::LineMarkers : ChartType::Line;
  return ChartType::Line;
}

// Lines are the default. The chart is points alone if the style is "marker", or if there are
// series and each of them has a line set to noFill; a single series with a line is enough for
// ScatterLines.
ChartType scatter_kind(const SheetXmlElement& group) {
  if (group.children.empty()) return ChartType::ScatterLines;
  if (const SheetXmlElement* style = group.child("scatterStyle")) {
    if (style->attr_text("val") == std::optional<std::string_view>("marker")) return ChartType::Scatter;
  }
  bool any_series = false, some_lines = false;
  for (const SheetXmlElement& c : group.children) {
    if (c.name != "ser") continue;
    any_series = true;
    static constexpr std::string_view kNoFill[] = {"spPr", "ln", "noFill"};
    if (!c.descendant(kNoFill)) some_lines = true;
  }
  return any_series && !some_lines ? ChartType::Scatter : ChartType::ScatterLines;
}

// The first value axis at one of two positions (one-character `axPos`).
const SheetXmlElement* value_axis_at(const std::vector<const SheetXmlElement*>& axes, char a, char b) {
  for (const SheetXmlElement* axis : axes) {
    const SheetXmlElement* pos = axis->child("axPos");
    if (!pos) continue;
    const auto v = pos->attr_text("val");
    // The length test comes first, so an empty val is never indexed and longer texts do not match
    // by their first letter.
    if (v && v->size() == 1 && ((*v)[0] == a || (*v)[0] == b)) return axis;
  }
  return nullptr;
}

// A text cache smaller than this stays in the tree; a chart title reads
// the first point of its own.
constexpr std::size_t kKeptTextCache = 4096;

bool is_tag_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The local name of the start tag at `lt` ("<c:tx>" gives "tx"); empty for
// an end tag or anything else.
std::string_view start_tag_name(std::string_view doc, std::size_t lt) {
  // End tags, processing instructions and comments give an empty name, which the caller uses to
  // tell that it has not met a start tag.
  std::size_t i = lt + 1;
  if (i >= doc.size() || doc[i] == '/' || doc[i] == '?' || doc[i] == '!') return {};
  std::size_t n = i;
  while (n < doc.size() && !is_tag_space(doc[n]) && doc[n] != '>' && doc[n] != '/') ++n;
  return xml_local_name(doc.substr(i, n - i));
}

// True when the text cache whose tag starts at `start` belongs to a `tx`
// (a title or a series name): looking back no further than `floor`, its
// `strRef` start tag and, just before that, the parent's start tag.
// Anything unexpected counts as true, so the cache stays.
bool text_cache_of_tx(std::string_view doc, std::size_t floor, std::size_t start) {
  // Steps back one "<" at a time. From the cache in <c:tx><c:strRef><c:f>A1</c:f><c:strCache> the
  // steps meet </c:f>, <c:f> and then <c:strRef>, whose parent c:tx gives true. With c:cat as the
  // parent the answer is false and the cache may be cut.
  std::size_t lt = start;
  for (int steps = 0; steps < 8; ++steps) {
    // Stopping at floor keeps lt - 1 from wrapping at 0 and keeps the search out of text that was
    // already cut or moved. The distance and step limits bound the work for each cache.
    if (lt <= floor || start - lt > kKeptTextCache) return true;
    lt = doc.rfind('<', lt - 1);
    if (lt == std::string_view::npos || lt < floor) return true;
    if (start_tag_name(doc, lt) != "strRef") continue;
    if (lt <= floor) return true;
    const std::size_t parent = doc.rfind('<', lt - 1);
    if (parent == std::string_view::npos || parent < floor) return true;
    const std::string_view name = start_tag_name(doc, parent);
    return name.empty() || name == "tx";
  }
  return true;
}

bool is_prefix_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

// The first `tag` in `text` from `from` on, as find gives it. A cache has
// a '<' every few bytes, at each of which find would compare the whole
// tag: the search goes by the tag's last 'C' (of "Cache"), which a cache
// of numbers never holds.
std::size_t find_end_tag(std::string_view text, std::string_view tag, std::size_t from) {
  // For "</c:numCache>" k is 7, so each "C" found is tested as the eighth character of a possible
  // tag. Taking the last "C" keeps this right when the prefix has one too.
  const std::size_t k = tag.rfind('C');
  if (k == std::string_view::npos) return text.find(tag, from);
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  // Starting k characters in means that no match can begin before from.
  for (const char* p = begin + from + k; p < end;) {
    const void* hit = std::memchr(p, 'C', std::size_t(end - p));
    if (!hit) break;
    const char* c = static_cast<const char*>(hit);
    const std::size_t at = std::size_t(c - begin) - k;
    // The remaining length is checked before the comparison, so a tag cut off at the end of the
    // text is not read past.
    if (std::size_t(end - (begin + at)) >= tag.size() && std::memcmp(begin + at, tag.data(), tag.size()) == 0)
      return at;
    p = c + 1;
  }
  return std::string_view::npos;
}

}  // namespace

// The space is trimmed before the "=" is looked for, and just one "=" goes: " =A1 " gives "A1",
// while a space after the "=" stays.
std::string without_equals(std::string_view text) {
  text = trim_xml_space(text);
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  return std::string(text);
}


std::expected<SheetXmlElement, SpreadsheetFileError> parse_chart_part_tree(std::string&& bytes) {
  // The caches are cut out of the text before it is parsed: the pieces
  // between them are moved together in place.
  std::string& doc = bytes;
  // The view stays valid while text is moved, because doc is not resized inside the loop and a
  // move writes just below the cut it ends at. The search goes on from past that cut, where the
  // bytes are still the original ones.
  const std::string_view view(doc);
  // Text up to write is final, text from read on has not been moved yet, and pos is where the
  // search continues. With 1000 bytes and caches at 100 to 300 and 500 to 900, the first cut sets
  // write to 100 and read to 300. The second moves 200 bytes down and sets them to 300 and 900,
  // and the tail leaves 400 bytes.
  std::size_t read = 0, write = 0, pos = 0;
  // Where a search for an end tag found none: a later search for the same
  // tag from further on cannot find one either, so hostile input stays
  // linear.
  std::string missing_close;
  std::size_t missing_from = std::string_view::npos;
  while (true) {
    const std::size_t hit = view.find("Cache", pos);
    if (hit == std::string_view::npos) break;
    pos = hit + 5;
    // There must be room for the "<" and three letters before the word, or hit - 4 would wrap.
    if (hit < 4) continue;
    const bool numbers = view.substr(hit - 3, 3) == "num";
    // The comparison is case-sensitive, so the cache of a multi-level reference, multiLvlStrCache,
    // is not matched and stays in the tree.
    if (!numbers && view.substr(hit - 3, 3) != "str") continue;
    // The start tag: "<", an optional prefix and ":", the name.
    std::size_t lt = hit - 4;
    if (view[lt] == ':') {
      // Walks back over the namespace prefix, at most 64 characters. In an end tag the walk stops
      // at the "/", which is not the "<" asked for below, so end tags are passed over.
      std::size_t p = lt;
      while (p > 0 && lt - p < 64 && is_prefix_char(view[p - 1])) --p;
      if (p == lt || p == 0) continue;
      lt = p - 1;
    }
    if (view[lt] != '<' || lt < read) continue;
    // The name has to end here; a longer name that merely begins with numCache or strCache is
    // another element.
    if (pos >= view.size() || !(view[pos] == '>' || view[pos] == '/' || is_tag_space(view[pos]))) continue;
    const std::size_t gt = view.find('>', pos);
    // With no ">" left in the text, no later tag can be complete either, so the search ends.
    if (gt == std::string_view::npos) break;
    // Attributes are left to the tree, whose quoting rules decide where
    // the tag ends.
    const std::string_view tag = view.substr(lt + 1, gt - lt - 1);
    if (tag.find_first_of("\"'<") != std::string_view::npos) continue;
    std::size_t past = gt + 1;
    // An empty-element tag has no end tag to look for: a number cache is cut at once, a text cache
    // is left alone.
    if (!tag.ends_with('/')) {
      std::string close = "</";
      // Repeats the prefix exactly as the start tag has it, so <c:numCache> is closed by
      // </c:numCache> alone. An end tag written in another way is not found and the cache stays,
      // which costs time but loses nothing.
      close += view.substr(lt + 1, pos - lt - 1);
      close += '>';
      if (close == missing_close && gt >= missing_from) continue;
      const std::size_t end = find_end_tag(view, close, gt + 1);
      if (end == std::string_view::npos) {
        missing_close = std::move(close);
        missing_from = gt;
        continue;
      }
      past = end + close.size();
      // The size test is the cheap one and comes first; the look back is made just for large text
      // caches. On a skip pos stays right after the name, so the search goes on inside the cache
      // that was kept.
      if (!numbers && (past - lt < kKeptTextCache || text_cache_of_tx(view, read, lt))) continue;
    } else if (!numbers) {
      continue;
    }
    // The ranges can overlap when the kept piece is longer than the gap, hence memmove. Before the
    // first cut write equals read and the text is already in place.
    if (write != read) std::memmove(doc.data() + write, doc.data() + read, lt - read);
    write += lt - read;
    read = past;
    pos = past;
  }
  // With nothing cut the text goes to the parser unchanged; otherwise the rest after the last cut
  // is moved up and the string shortened.
  if (read != 0) {
    if (write != read) std::memmove(doc.data() + write, doc.data() + read, doc.size() - read);
    doc.resize(write + (doc.size() - read));
  }
  return parse_owned_sheet_xml_tree(std::move(bytes));
}

std::string rich_text_joined(const SheetXmlElement& body) {
  std::string text;
  // A flag and not a test for empty text, so that an empty first paragraph still gives its line
  // feed.
  bool first = true;
  for (const std::string& line : text_body_paragraphs(body)) {
    if (!first) text += '\n';
    first = false;
    text += line;
  }
  return text;
}

std::vector<std::string> axis_ids(const SheetXmlElement& group) {
  std::vector<std::string> ids;
  for (const SheetXmlElement& c : group.children) {
    if (c.name != "axId") continue;
    if (const auto v = c.attr_text("val")) ids.emplace_back(*v);
  }
  return ids;
}

// Anything other than "stacked" or "percentStacked" counts as not stacked. Bars need barDir "bar",
// so a missing direction gives columns. Lines and areas have a single stacked kind, which takes
// the percent form too, and 3-D forms map to their flat kinds.
std::optional<ChartType> classify_chart_group(const SheetXmlElement& group) {
  bool stacked = false, percent = false;
  if (const SheetXmlElement* g = group.child("grouping")) {
    const auto v = g->attr_text("val");
    stacked = v == std::optional<std::string_view>("stacked");
    percent = v == std::optional<std::string_view>("percentStacked");
  }
  const std::string_view name = group.name;
  if (name == "barChart" || name == "bar3DChart") {
    const SheetXmlElement* dir = group.child("barDir");
    const bool bars = dir && dir->attr_text("val") == std::optional<std::string_view>("bar");
    if (bars) return stacked ? ChartType::BarStacked : percent ? ChartType::BarStacked100 : ChartType::BarClustered;
    return stacked ? ChartType::ColumnStacked : percent ? ChartType::ColumnStacked100 : ChartType::ColumnClustered;
  }
  if (name == "lineChart" || name == "line3DChart") {
    return stacked || percent ? ChartType::LineStacked : line_kind(group);
  }
  if (name == "areaChart" || name == "area3DChart") return stacked || percent ? ChartType::AreaStacked : ChartType::Area;
  if (name == "pieChart" || name == "pie3DChart" || name == "ofPieChart") return ChartType::Pie;
  if (name == "doughnutChart") return ChartType::Doughnut;
  if (name == "radarChart") return ChartType::Radar;
  if (name == "stockChart") return ChartType::Stock;
  if (name == "bubbleChart") return ChartType::Bubble;
  if (name == "scatterChart") return scatter_kind(group);
  return std::nullopt;
}

// The pointers reach into plot_area, so the tree has to outlive the result.
std::vector<std::pair<const SheetXmlElement*, ChartType>> plot_area_groups(const SheetXmlElement& plot_area) {
  std::vector<std::pair<const SheetXmlElement*, ChartType>> groups;
  for (const SheetXmlElement& c : plot_area.children) {
    if (const std::optional<ChartType> kind = classify_chart_group(c)) groups.emplace_back(&c, *kind);
  }
  return groups;
}

std::vector<std::string> literal_point_text(const SheetXmlElement& literal) {
  const bool numbers = literal.name == "numLit";
  std::vector<std::string> items;
  for (const SheetXmlElement& pt : literal.children) {
    if (pt.name != "pt") continue;
    const SheetXmlElement* v = pt.child("v");
    if (!v) continue;
    if (numbers) {
      items.emplace_back(trim_xml_space(v->text));
      continue;
    }
    std::string item = "\"";
    for (const char c : v->text) {
      // Doubling the quote as it is copied turns a"b into "a""b", the form of a text inside an
      // array literal.
      if (c == '"') item += '"';
      item += c;
    }
    item += '"';
    items.push_back(std::move(item));
  }
  return items;
}

// Gives nothing unless there is a chart element with a plot area and at least one known group.
// After that each missing piece just leaves its field at a default.
std::optional<Chart> read_chart_part(const SheetXmlElement& root) {
  const SheetXmlElement* chart_element = root.child("chart");
  if (!chart_element) return std::nullopt;
  const SheetXmlElement* plot_area = chart_element->child("plotArea");
  if (!plot_area) return std::nullopt;
  const auto groups = plot_area_groups(*plot_area);
  if (groups.empty()) return std::nullopt;

  Chart chart;
  const std::vector<std::string> first_axes = axis_ids(*groups.front().first);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const auto& [group, kind] = groups[g];
    // The first group sets the primary axes, and a later group whose id list differs from it is
    // secondary. With ids 1 and 2 first, a group with 3 and 4 is secondary and one with 1 and 2 is
    // not. The lists are compared in order and as text.
    const bool secondary = g > 0 && axis_ids(*group) != first_axes;
    if (labels_show_values(*group)) chart.data_labels = true;
    for (const SheetXmlElement& c : group->children) {
      if (c.name != "ser") continue;
      Series s = read_series(c);
      // Only series of later groups carry a kind of their own; those of the first keep the
      // default.
      if (g > 0) s.kind = kind;
      s.secondary = secondary;
      if (labels_show_values(c)) chart.data_labels = true;
      chart.series.push_back(std::move(s));
    }
  }
  // Two groups make a combination chart even when both are of the same kind.
  chart.kind = groups.size() == 1 ? groups.front().second : ChartType::Combo;

  std::vector<const SheetXmlElement*> value_axes;
  for (const SheetXmlElement& c : plot_area->children) {
    if (c.name == "valAx") value_axes.push_back(&c);
  }
  const SheetXmlElement* x_axis = nullptr;
  const SheetXmlElement* y_axis = nullptr;
  const ChartType first_kind = groups.front().second;
  // These kinds have value axes both ways, so the axes are told apart by position: bottom or top
  // for x, left or right for y. Other kinds take the category axis, or else the date axis, for x
  // and the first value axis for y.
  if (first_kind == ChartType::Scatter || first_kind == ChartType::ScatterLines || first_kind == ChartType::Bubble) {
    x_axis = value_axis_at(value_axes, 'b', 't');
    y_axis = value_axis_at(value_axes, 'l', 'r');
  } else {
    x_axis = plot_area->child("catAx");
    if (!x_axis) x_axis = plot_area->child("dateAx");
    y_axis = value_axes.empty() ? nullptr : value_axes.front();
  }
  if (x_axis) chart.x_title = read_chart_title(x_axis->child("title"));
  if (y_axis) chart.y_title = read_chart_title(y_axis->child("title"));
  // One value axis with major gridlines is enough, and for scatter and bubble charts that may be
  // the horizontal one.
  chart.gridlines = std::any_of(value_axes.begin(), value_axes.end(),
                                [](const SheetXmlElement* a) { return a->child("majorGridlines") != nullptr; });
  // The plot area's own fill, and the axes' label text and major tick
  // marks (the value axis first, then the category axis).
  if (const SheetXmlElement* sp = plot_area->child("spPr")) {
    if (const SheetXmlElement* fill = sp->child("solidFill")) chart.plot_fill = read_fill_color(*fill);
  }
  // The order decides who wins: the y axis comes first, and the x axis fills in just what is still
  // unset.
  for (const SheetXmlElement* axis : {y_axis, x_axis}) {
    if (!axis) continue;
    static constexpr std::string_view kLabelRun[] = {"txPr", "p", "pPr", "defRPr"};
    if (const SheetXmlElement* run = axis->descendant(kLabelRun)) {
      const std::optional<uint32_t> size = run->attr_u32("sz");
      // Sizes are stored in hundredths of a point, so 1200 gives 12. Values outside 1 to 4000
      // points are ignored, which leaves the other axis its chance.
      if (!chart.axis_text_size && size && *size >= 100 && *size <= 400000) chart.axis_text_size = float(*size) / 100;
      const SheetXmlElement* fill = run->child("solidFill");
      if (!chart.axis_text_color && fill) chart.axis_text_color = read_fill_color(*fill);
    }
    if (const SheetXmlElement* ticks = axis->child("majorTickMark"); ticks && !chart.tick_marks) {
      const auto v = ticks->attr_text("val");
      // Tick marks without a val count as shown; just "none" turns them off.
      chart.tick_marks = !v || trim_xml_space(*v) != "none";
    }
  }

  if (const SheetXmlElement* legend = chart_element->child("legend")) {
    // A legend element alone means the right side. Values of more than one letter, such as "tr",
    // and other letters keep that default.
    chart.legend = LegendPosition::Right;
    if (const SheetXmlElement* pos = legend->child("legendPos")) {
      const auto v = pos->attr_text("val");
      if (v && v->size() == 1) {
        switch ((*v)[0]) {
          case 'b': chart.legend = LegendPosition::Bottom; break;
          case 't': chart.legend = LegendPosition::Top; break;
          case 'l': chart.legend = LegendPosition::Left; break;
          default: break;
        }
      }
    }
  }
  const SheetXmlElement* title = chart_element->child("title");
  chart.title = read_chart_title(title);
  // A title without text over a chart with no automatic one: the other
  // program shows its placeholder, and so does this one.
  if (title && !chart.title && chart.series.size() != 1) {
    chart.title = std::string(kDefaultChartTitle);
    chart.title_placeholder = true;
  }
  // A chart of one series whose automatic title was deleted shows none: an
  // empty title keeps the layout from naming the series above the plot.
  if (!chart.title && chart.series.size() == 1) {
    if (const SheetXmlElement* deleted = chart_element->child("autoTitleDeleted")) {
      const auto v = deleted->attr_text("val");
      // A deletion flag without a val counts as set. Having an empty title here is different from
      // having none at all.
      if (!v || trim_xml_space(*v) == "1" || trim_xml_space(*v) == "true") chart.title = std::string();
    }
  }
  chart.style = 2;
  if (const SheetXmlElement* style = root.child("style")) {
    // A missing or unreadable style keeps 2, while a number that is there is taken as it is,
    // without a range check.
    if (const std::optional<uint32_t> v = style->attr_u32("val")) chart.style = *v;
  }
  static constexpr std::string_view kPivotName[] = {"pivotSource", "name"};
  if (const SheetXmlElement* name = root.descendant(kPivotName)) {
    const std::string_view text = trim_xml_space(name->text);
    if (!text.empty()) chart.pivot = std::string(text);
  }
  return chart;
}

}  // namespace tavix
