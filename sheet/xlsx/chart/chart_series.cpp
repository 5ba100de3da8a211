// One `c:ser` element of a chart part: its name, colour, markers,
// trendlines and data sources, each source a reference with a cache of the
// cells it covers or a literal list.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/text/decimal.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/walk.h"
#include "sheet/model/sheet.h"
#include "sheet/xlsx/chart/chart_internal.h"
#include "sheet/xlsx/detail/file_formula.h"
#include "sheet/xlsx/writers/package_record.h"
#include "sheet/xlsx/writers/sheet_data_writer.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"

namespace tavix {
namespace {

// A cache is never built from more cells than this.
constexpr uint64_t kMaxCacheCells = 100'000;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The result is a view into the caller's text, so it is valid only as long as that text. All-blank
// input gives an empty view.
std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// The text between the outer braces of an array literal: every leading
// and trailing brace goes.
std::string_view strip_braces(std::string_view t) {
  while (!t.empty() && (t.front() == '{' || t.front() == '}')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == '{' || t.back() == '}')) t.remove_suffix(1);
  return t;
}

// Items of a number literal: split at every "," and ";", no quoting.
std::vector<std::string_view> split_number_items(std::string_view rest) {
  std::vector<std::string_view> items;
  std::size_t start = 0;
  // The index runs one past the end so that the last item, which no separator follows, is pushed
  // too. "1,,3" gives "1", "" and "3"; empty items stay, because an item's place in the list
  // becomes its point index.
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || rest[i] == ',' || rest[i] == ';') {
      items.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  return items;
}

// Items of a text literal: quoted sections with doubled quotes inside,
// separators outside quotes, unquoted items trimmed.
std::vector<std::string> split_text_items(std::string_view rest) {
  std::vector<std::string> items;
  std::string item;
  // quoted_seen stays set for the rest of the item and turns off trimming in finish; in_quotes
  // makes separators plain text; after_close marks the stretch right behind a closing quote, where
  // blanks are dropped.
  bool quoted_seen = false, in_quotes = false, after_close = false;
  auto finish = [&] {
    // An item with a quoted section is taken as collected, so blanks inside the quotes survive: "
    // a " in quotes keeps both spaces, while an unquoted one becomes "a".
    items.push_back(quoted_seen ? item : std::string(trim(item)));
    item.clear();
    quoted_seen = in_quotes = after_close = false;
  };
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (in_quotes) {
      if (c == '"') {
        // Two quotes in a row stand for one quote character and do not end the section, so "a""b"
        // yields a"b. The extra increment skips the second of the pair.
        if (i + 1 < rest.size() && rest[i + 1] == '"') {
          item += '"';
          ++i;
        } else {
          in_quotes = false;
          after_close = true;
        }
      } else {
        item += c;
      }
      continue;
    }
    if (c == ',' || c == ';') {
      finish();
      continue;
    }
    if (c == '"') {
      // Blanks between the separator and the opening quote are dropped here, since finish no
      // longer trims once a quote was seen. Other text before the quote is kept and joined: ab"c"
      // gives abc.
      if (!quoted_seen && trim(item).empty()) item.clear();
      quoted_seen = true;
      in_quotes = true;
      after_close = false;
      continue;
    }
    // Blanks behind a closing quote are skipped until another character comes, which is then
    // appended to the same item.
    if (after_close && is_space(c)) continue;
    after_close = false;
    item += c;
  }
  // The last item has no separator behind it. Because of this call even empty input returns one
  // empty item.
  finish();
  return items;
}

// A literal item as a number: decimal with optional sign, fraction and
// exponent, or the words inf, infinity and nan in any letter case.
std::optional<double> literal_number(std::string_view item) {
  item = trim(item);
  if (item.empty()) return std::nullopt;
  // std::from_chars takes a leading minus but no leading plus, so the plus is removed by hand. A
  // second sign must be refused here, or "+-5" would be read as -5.
  if (item.front() == '+') {
    item.remove_prefix(1);
    if (item.empty() || item.front() == '-' || item.front() == '+') return std::nullopt;
  }
  double v = 0;
  const auto r = std::from_chars(item.data(), item.data() + item.size(), v, std::chars_format::general);
  // The whole item has to be consumed, so "12abc" is no number. The test works before the range
  // check because from_chars also moves the pointer past the digits when the value is out of
  // range.
  if (r.ptr != item.data() + item.size()) return std::nullopt;
  // Too large or too small for a double: the infinity or zero the text
  // stands for.
  if (r.ec == std::errc::result_out_of_range) return ascii::out_of_range_decimal(item);
  if (r.ec != std::errc()) return std::nullopt;
  return v;
}

// Succeeds only if the whole text parses to one reference node; "A1+1" parses but gives nothing,
// as does text that does not parse. Number and text sources, series names and resolve_range_text
// all depend on this distinction.
std::optional<FormulaExpr> parse_single_reference(std::string_view text) {
  auto parsed = parse_formula(text);
  if (!parsed || !parsed->is(ExprKind::Ref)) return std::nullopt;
  return std::move(*parsed);
}


// The sheet and the cells a cache of `text` covers: the reference cut to
// the used range of its sheet, at most 100,000 cells.
std::optional<ResolvedRange> cache_area(const Workbook& workbook, std::size_t sheet_index, std::string_view text,
                                        ChartCaches& caches) {
  // The sheet lookup matters as well as the parse: callers dereference the sheet of the returned
  // area without another check.
  std::optional<ResolvedRange> resolved = resolve_range_text(workbook, sheet_index, text);
  if (!resolved || !workbook.sheet(resolved->sheet)) return std::nullopt;
  // A whole-column reference is cut down here: A:A on a sheet used in A1:D200 becomes A1:A200. A
  // sheet without a used range leaves the reference uncut, and only the size limit below applies.
  if (const std::optional<RangeRef> used = caches.used_range(resolved->sheet)) {
    // A reference wholly outside the used cells has no area, so its source is written with the
    // formula and no cache.
    const std::optional<RangeRef> cut = RangeRef::intersect(resolved->range, *used);
    if (!cut) return std::nullopt;
    resolved->range = *cut;
  }
  // The limit is tested after the cut, so a huge reference over a small used range still gets a
  // cache. 10,000 rows by 10 columns just pass; one more row does not.
  if (resolved->range.rows() * resolved->range.cols() > kMaxCacheCells) return std::nullopt;
  return resolved;
}

// Calls `f(position, value)` for every cell of the range that shows a
// value, in row order, as `range_values` would list them. Without spilled
// results on the sheet only the stored cells are visited, without a copy.
template <typename F>
void visit_cached_values(const Sheet& sheet, const RangeRef& range, F f) {
  // With spills present, a cell's value may come from another cell's formula. range_values holds
  // the rule for which of the two wins, so its full list is used and the empty entries are
  // skipped.
  if (!sheet.spills.empty()) {
    const std::vector<Value> values = range_values(sheet, range);
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (!values[i].is_empty()) f(i, values[i]);
    }
    return;
  }
  const uint64_t cols = range.cols();
  for (const CellEntry e : sheet.cells.iter_range(range)) {
    if (e.cell.value.is_empty()) continue;
    // The position counts row by row from the top left of the range: in B2:D4, with 3 columns, C3
    // is 1 * 3 + 1 = 4. It must agree with the index range_values uses, since both end up as point
    // indexes.
    f(std::size_t((e.row - range.start.row) * cols + (e.col - range.start.col)), e.cell.value);
  }
}

// About the bytes of the cache of `range`: a point takes some 45.
std::size_t estimated_cache_size(const RangeRef& range) { return std::size_t(range.rows() * range.cols()) * 48 + 100; }

// One cached point: "<c:pt idx="{i}"><c:v>", the value, "</c:v></c:pt>".
template <typename Text>
void append_point(std::string& out, std::size_t i, Text text) {
  out += "<c:pt idx=\"";
  append_decimal(out, i);
  out += "\"><c:v>";
  text();
  out += "</c:v></c:pt>";
}

// The element <c:{tag}> around what `body` writes.
template <typename Body>
void append_chart_element(std::string& out, std::string_view tag, Body body) {
  out += "<c:";
  out += tag;
  out += '>';
  body();
  out += "</c:";
  out += tag;
  out += '>';
}

// The cache element of the cells of `range`: numbers only for a number
// source, the display text of every value shown for a text source.
void write_cache(std::string& out, const Sheet& sheet, const RangeRef& range, bool numbers) {
  // The point count covers every cell of the range, shown or empty. Cells that are skipped leave
  // gaps in the idx values, which keeps the remaining points at their true positions.
  const uint64_t count = range.rows() * range.cols();
  if (numbers) {
    out += "<c:numCache><c:formatCode>General</c:formatCode>";
    append_val(out, "c:ptCount", count);
    visit_cached_values(sheet, range, [&](std::size_t i, const Value& v) {
      // A text or other non-number value writes no point but still counts in ptCount and keeps its
      // index free.
      if (v.is_number()) append_point(out, i, [&] { append_xml_number_text(out, v.as_number()); });
    });
    out += "</c:numCache>";
  } else {
    out += "<c:strCache>";
    append_val(out, "c:ptCount", count);
    visit_cached_values(sheet, range, [&](std::size_t i, const Value& v) {
      append_point(out, i, [&] {
        if (v.is_text()) {
          append_escaped_xml_text(out, v.as_text());
        } else {
          append_escaped_xml_text(out, v.display_text());
        }
      });
    });
    out += "</c:strCache>";
  }
}

// The text is converted to its file form first and escaped last, so that characters such as "&" in
// a sheet name reach the XML as entities.
void append_formula_element(std::string& out, std::string_view text) {
  out += "<c:f>";
  append_escaped_xml_text(out, formula_to_file_text(text));
  out += "</c:f>";
}

// A source that refers to cells: <c:numRef> or <c:strRef> (`ref`) holding
// the formula and the cache of the cells it names.
void append_reference_source(std::string& out, std::string_view ref, std::string_view t, const Workbook& workbook,
                             std::size_t sheet_index, ChartCaches& caches, bool numbers) {
  append_chart_element(out, ref, [&] {
    append_formula_element(out, t);
    // The formula is written in any case; only the cache depends on the area. Text that is not a
    // single reference therefore still keeps its formula element.
    if (const auto area = cache_area(workbook, sheet_index, t, caches)) caches.append_cache(out, area->sheet, area->range, numbers);
  });
}

// A number source under `tag`.
void append_number_source(std::string& out, std::string_view tag, std::string_view text, const Workbook& workbook,
                          std::size_t sheet_index, ChartCaches& caches) {
  const std::string_view t = trim(text);
  append_chart_element(out, tag, [&] {
    // The element is written even for empty text, because yVal and val are always emitted for a
    // series. It then holds a literal list of no points.
    if (t.empty()) {
      out += "<c:numLit><c:ptCount val=\"0\"/></c:numLit>";
    } else if (t.front() == '{') {
      const std::vector<std::string_view> items = split_number_items(strip_braces(t));
      out += "<c:numLit><c:formatCode>General</c:formatCode>";
      // The count includes items that turn out not to be numbers: {1,x,3} gives a ptCount of 3
      // with points at 0 and 2.
      append_val(out, "c:ptCount", items.size());
      for (std::size_t i = 0; i < items.size(); ++i) {
        const std::optional<double> v = literal_number(items[i]);
        if (!v) continue;
        append_point(out, i, [&] { append_xml_number_text(out, *v); });
      }
      out += "</c:numLit>";
    } else {
      append_reference_source(out, "numRef", t, workbook, sheet_index, caches, true);
    }
  });
}

// A text source under `tag`.
void append_text_source(std::string& out, std::string_view tag, std::string_view text, const Workbook& workbook,
                        std::size_t sheet_index, ChartCaches& caches) {
  const std::string_view t = trim(text);
  append_chart_element(out, tag, [&] {
    if (!t.empty() && t.front() == '{') {
      const std::vector<std::string> items = split_text_items(strip_braces(t));
      out += "<c:strLit>";
      append_val(out, "c:ptCount", items.size());
      for (std::size_t i = 0; i < items.size(); ++i) {
        // Unlike in a number literal, each item gets a point, an empty one included.
        append_point(out, i, [&] { append_escaped_xml_text(out, items[i]); });
      }
      out += "</c:strLit>";
    } else {
      append_reference_source(out, "strRef", t, workbook, sheet_index, caches, false);
    }
  });
}

// The colour is a finished XML element as append_srgb_color writes it, not a hex string, and goes
// in unescaped.
void append_solid_fill_sppr(std::string& out, const std::string& color) {
  out += "<c:spPr><a:solidFill>";
  out += color;
  out += "</a:solidFill></c:spPr>";
}

void append_line_sppr(std::string& out, const std::string& color) {
  // Line widths are in EMU, 12,700 to the point, so 28575 is 2.25 points.
  out += "<c:spPr><a:ln w=\"28575\" cap=\"rnd\"><a:solidFill>";
  out += color;
  out += "</a:solidFill><a:round/></a:ln></c:spPr>";
}

constexpr std::string_view kNoMarker = "<c:marker><c:symbol val=\"none\"/></c:marker>";
constexpr std::string_view kNoLine = "<c:spPr><a:ln w=\"19050\"><a:noFill/></a:ln></c:spPr>";

// Indexed by the numeric value of the dash enumerator, so the order here has to follow the enum.
// The same holds for the trendline types below.
constexpr std::string_view kDashNames[] = {"solid",   "dot",          "dash",    "lgDash", "dashDot",    "lgDashDot",
                                           "lgDashDotDot", "sysDash", "sysDot", "sysDashDot", "sysDashDotDot"};
constexpr std::string_view kTrendlineTypes[] = {"linear", "exp", "log", "poly", "power", "movingAvg"};

void append_trendline(std::string& out, const Trendline& t, const Theme& theme) {
  out += "<c:trendline>";
  if (t.name) {
    out += "<c:name>";
    append_escaped_xml_text(out, *t.name);
    out += "</c:name>";
  }
  std::string color;
  // The colour is resolved into a scratch string first, since an unset or unresolvable colour
  // decides whether the shape properties are needed at all.
  const bool has_color = append_srgb_color(color, t.color, theme);
  if (t.width || has_color || t.dash) {
    out += "<c:spPr><a:ln";
    // Points become EMU, rounded and clamped: 1.5 gives 19050, and 1584 points is the most. The
    // finite test must come before the conversion, because a NaN passes through the clamp and
    // cannot be cast to an integer.
    if (t.width && std::isfinite(*t.width)) {
      const double emu = std::clamp(std::round(double(*t.width) * 12700.0), 0.0, 20116800.0);
      append_decimal_attr(out, "w", uint64_t(emu));
    }
    out += " cap=\"rnd\">";
    if (has_color) {
      out += "<a:solidFill>";
      out += color;
      out += "</a:solidFill>";
    }
    // The modulo keeps the lookup inside the table for an enum value outside its range.
    if (t.dash) append_val(out, "a:prstDash", kDashNames[std::size_t(*t.dash) % std::size(kDashNames)]);
    out += "</a:ln></c:spPr>";
  }
  append_val(out, "c:trendlineType", kTrendlineTypes[std::size_t(t.kind.type) % std::size(kTrendlineTypes)]);
  if (t.kind.type == TrendlineType::Polynomial) {
    // An order outside 2 to 6 is pulled to the nearest end, so 9 is written as 6. The moving
    // average period is held to 2 to 255 in the same way.
    append_val(out, "c:order", std::clamp<uint32_t>(t.kind.param, 2, 6));
  } else if (t.kind.type == TrendlineType::MovingAverage) {
    append_val(out, "c:period", std::clamp<uint32_t>(t.kind.param, 2, 255));
  }
  if (std::isfinite(t.forward) && t.forward > 0) append_val(out, "c:forward", xml_number_text(t.forward));
  if (std::isfinite(t.backward) && t.backward > 0) append_val(out, "c:backward", xml_number_text(t.backward));
  // Zero and negative intercepts are meaningful, so only presence and finiteness are tested here,
  // whereas the forecasts above must be positive.
  if (t.intercept && std::isfinite(*t.intercept)) append_val(out, "c:intercept", xml_number_text(*t.intercept));
  append_val(out, "c:dispRSqr", t.display_r_squared ? "1" : "0");
  append_val(out, "c:dispEq", t.display_equation ? "1" : "0");
  if (t.display_equation || t.display_r_squared) {
    out += "<c:trendlineLbl><c:numFmt formatCode=\"General\" sourceLinked=\"0\"/></c:trendlineLbl>";
  }
  out += "</c:trendline>";
}

}  // namespace

// The value goes into the attribute as it is, without escaping. Callers pass fixed names or number
// text; anything with quotes or "&" has to be escaped before.
void append_val(std::string& out, std::string_view tag, std::string_view v) {
  out += '<';
  out += tag;
  out += " val=\"";
  out += v;
  out += "\"/>";
}

void append_val(std::string& out, std::string_view tag, uint64_t v) {
  out += '<';
  out += tag;
  append_decimal_attr(out, "val", v);
  out += "/>";
}

// Appends the colour element and returns true, or leaves the output untouched and returns false,
// so callers can test the result before opening a surrounding element.
bool append_srgb_color(std::string& out, const std::optional<Color>& color, const Theme& theme) {
  if (!color) return false;
  const std::optional<Rgb8> rgb = color->to_rgb(theme);
  if (!rgb) return false;
  char buf[8];
  // Two hex digits per channel, so 255, 128, 0 gives FF8000. Six digits and the terminator fit the
  // buffer.
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", unsigned(rgb->r), unsigned(rgb->g), unsigned(rgb->b));
  out += "<a:srgbClr val=\"";
  out += buf;
  out += "\"/>";
  return true;
}

// The chart schema fixes the order of the children of c:ser: index, order, name, shape properties,
// marker or invertIfNegative, trendlines, data sources, then smooth or bubble3D. The blocks below
// follow that order and cannot be swapped freely.
void write_chart_series(std::string& out, const PlotGroup& group, std::size_t position, const Series& series,
                        const Workbook& workbook, std::size_t sheet_index, ChartCaches& caches) {
  out += "<c:ser>";
  append_val(out, "c:idx", position);
  append_val(out, "c:order", position);

  if (series.name) {
    // A name that is a single reference is written as a text source with its cache; any other name
    // is literal text.
    if (parse_single_reference(*series.name)) {
      append_text_source(out, "tx", *series.name, workbook, sheet_index, caches);
    } else {
      std::string_view literal = *series.name;
      // The trimmed view serves only to find enclosing quotes. A quoted name loses them and the
      // blanks around them; an unquoted name keeps its own blanks.
      const std::string_view trimmed = trim(literal);
      if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"') {
        literal = trimmed.substr(1, trimmed.size() - 2);
      }
      out += "<c:tx><c:v>";
      append_escaped_xml_text(out, literal);
      out += "</c:v></c:tx>";
    }
  }

  std::string color;
  const bool has_color = append_srgb_color(color, series.color, workbook.theme);
  switch (group.type) {
    case PlotType::Bar:
    case PlotType::Bubble:
      if (has_color) append_solid_fill_sppr(out, color);
      out += "<c:invertIfNegative val=\"0\"/>";
      break;
    case PlotType::Line:
      if (has_color) append_line_sppr(out, color);
      if (!group.markers) out += kNoMarker;
      break;
    case PlotType::Radar:
      if (has_color) append_line_sppr(out, color);
      break;
    case PlotType::Scatter:
      // With the variant set the points are joined by a line and have no markers. Otherwise the
      // line is hidden and the series colour moves to the marker, the only part left to show it.
      if (group.variant) {
        if (has_color) append_line_sppr(out, color);
        out += kNoMarker;
      } else {
        out += kNoLine;
        if (has_color) {
          out += "<c:marker><c:symbol val=\"circle\"/><c:size val=\"5\"/>";
          append_solid_fill_sppr(out, color);
          out += "</c:marker>";
        }
      }
      break;
    case PlotType::Area:
    case PlotType::Pie:
    case PlotType::Doughnut:
      if (has_color) append_solid_fill_sppr(out, color);
      break;
    case PlotType::Stock:
      if (has_color) {
        append_solid_fill_sppr(out, color);
      } else {
        out += kNoLine;
      }
      out += kNoMarker;
      break;
  }

  // The schema has no trendline element in pie, doughnut and radar series, so trendlines of such a
  // series are left out of the file.
  if (group.type != PlotType::Pie && group.type != PlotType::Doughnut && group.type != PlotType::Radar) {
    for (const Trendline& t : series.trendlines) append_trendline(out, t, workbook.theme);
  }

  if (group.type == PlotType::Scatter || group.type == PlotType::Bubble) {
    // Without categories the xVal element is omitted, while yVal is always present.
    if (series.categories) append_number_source(out, "xVal", *series.categories, workbook, sheet_index, caches);
    append_number_source(out, "yVal", series.values, workbook, sheet_index, caches);
    if (group.type == PlotType::Bubble) {
      // A bubble series without sizes uses its values as sizes as well, so the element is never
      // missing.
      append_number_source(out, "bubbleSize", series.bubble_sizes ? *series.bubble_sizes : series.values, workbook, sheet_index, caches);
      out += "<c:bubble3D val=\"0\"/>";
    } else {
      append_val(out, "c:smooth", series.smooth ? "1" : "0");
    }
  } else {
    // Categories outside scatter and bubble charts are always a text source, so numeric categories
    // are cached by their display text.
    if (series.categories) append_text_source(out, "cat", *series.categories, workbook, sheet_index, caches);
    append_number_source(out, "val", series.values, workbook, sheet_index, caches);
    if (group.type == PlotType::Line) append_val(out, "c:smooth", series.smooth ? "1" : "0");
  }
  out += "</c:ser>";
}

std::string write_chart_series(const PlotGroup& group, std::size_t position, const Series& series,
                               const Workbook& workbook, std::size_t sheet_index) {
  std::string out;
  // These caches live for this one call. When many series are written, the overload taking a
  // ChartCaches lets them share used ranges and cache texts.
  ChartCaches caches(workbook);
  write_chart_series(out, group, position, series, workbook, sheet_index, caches);
  return out;
}

std::optional<ResolvedRange> resolve_range_text(const Workbook& workbook, std::size_t sheet_index,
                                                std::string_view text) {
  const std::optional<FormulaExpr> expr = parse_single_reference(text);
  if (!expr) return std::nullopt;
  const Reference& ref = expr->as_ref();
  std::size_t sheet = sheet_index;
  // A reference without a sheet name belongs to the sheet passed in. An unknown sheet name or a
  // span of several sheets gives no result, as a ResolvedRange holds a single sheet.
  switch (ref.sheet.kind()) {
    case SheetSpec::Kind::None: break;
    case SheetSpec::Kind::Single: {
      const std::optional<std::size_t> found = workbook.sheet_index(ref.sheet.first());
      if (!found) return std::nullopt;
      sheet = *found;
      break;
    }
    case SheetSpec::Kind::Range: return std::nullopt;
  }
  return ResolvedRange{sheet, to_range(ref)};
}


// Each sheet is asked once and the answer remembered, a missing one included. The remembered range
// does not follow later edits, so the workbook must stay unchanged while the object is in use.
std::optional<RangeRef> ChartCaches::used_range(std::size_t sheet) {
  for (const auto& [index, range] : used_) {
    if (index == sheet) return range;
  }
  const Sheet* s = workbook_.sheet(sheet);
  used_.emplace_back(sheet, s ? s->used_range() : std::nullopt);
  return used_.back().second;
}

// Returns the stored text of a cache, building it on first use. A null result means the text is
// not held, and the caller has to write or estimate the cache itself.
const std::shared_ptr<const std::string>* ChartCaches::kept(std::size_t sheet, const RangeRef& range, bool numbers) {
  // Caches are kept up to this many bytes in all; past it each is written
  // where it goes, so that a save of many charts over distinct ranges does
  // not hold every cache twice.
  constexpr std::size_t kMaxKeptBytes = std::size_t(64) << 20;
  // The number flag is part of the key because the same cells give different XML as a number cache
  // and as a text cache.
  const Key key{sheet, range.start, range.end, numbers};
  if (const auto found = kept_.find(key); found != kept_.end()) return &found->second;
  const Sheet* s = workbook_.sheet(sheet);
  if (!s || kept_bytes_ >= kMaxKeptBytes) return nullptr;
  auto text = std::make_shared<std::string>();
  text->reserve(estimated_cache_size(range));
  write_cache(*text, *s, range, numbers);
  // The first text that does not fit marks the budget as used up, so later calls return before
  // building a text only to drop it. With 63 MiB held, a 2 MiB text ends the keeping, even for
  // small caches after it. Texts already held are still found, as the lookup comes first.
  if (kept_bytes_ + text->size() > kMaxKeptBytes) {
    kept_bytes_ = kMaxKeptBytes;
    return nullptr;
  }
  kept_bytes_ += text->size();
  return &kept_.emplace(key, std::move(text)).first->second;
}

void ChartCaches::append_cache(std::string& out, std::size_t sheet, const RangeRef& range, bool numbers) {
  if (const std::shared_ptr<const std::string>* text = kept(sheet, range, numbers)) {
    // When the output is the splice's own buffer, the cache is not copied: its offset in that
    // buffer and a shared pointer are recorded. The buffer then lacks the cache text until the
    // runs are merged in at those offsets.
    if (splice_ && &out == &splice_->text) {
      splice_->runs.emplace_back(out.size(), *text);
    } else {
      out += **text;
    }
  } else if (const Sheet* s = workbook_.sheet(sheet)) {
    write_cache(out, *s, range, numbers);
  }
}

std::size_t ChartCaches::cache_size(std::size_t sheet, const RangeRef& range, bool numbers) {
  // This builds and keeps the text if it can, so a later append_cache for the same range finds it
  // ready. With a splice the text takes no room in the buffer and counts as zero.
  if (const std::shared_ptr<const std::string>* text = kept(sheet, range, numbers)) return splice_ ? 0 : (*text)->size();
  return estimated_cache_size(range);
}

std::optional<std::vector<Value>> chart_range_values(const Workbook& workbook, std::size_t sheet_index,
                                                     std::string_view text) {
  ChartCaches caches(workbook);
  return chart_range_values(workbook, sheet_index, text, caches);
}

std::optional<std::vector<Value>> chart_range_values(const Workbook& workbook, std::size_t sheet_index,
                                                     std::string_view text, ChartCaches& caches) {
  const auto area = cache_area(workbook, sheet_index, text, caches);
  if (!area) return std::nullopt;
  // The sheet can be dereferenced because cache_area returns an area only for a sheet that exists.
  return range_values(*workbook.sheet(area->sheet), area->range);
}

std::size_t estimated_series_size(const PlotGroup& group, const Series& series, std::size_t sheet_index,
                                  ChartCaches& caches) {
  // The caches as `append_cache` gives them; the rest of a series some 600
  // bytes.
  std::size_t size = 600;
  // A literal list has no area, so only its text counts. Twice the text length leaves room for
  // escaping and the markup of its points.
  auto add = [&](const std::optional<std::string>& text, bool numbers) {
    if (!text) return;
    if (const auto area = cache_area(caches.workbook(), sheet_index, *text, caches)) {
      size += caches.cache_size(area->sheet, area->range, numbers);
    }
    size += text->size() * 2;
  };
  // The number or text choice for each source has to match write_chart_series. Otherwise the size
  // query would build and keep a cache of the wrong kind, and the right one would be built again
  // on writing.
  const bool xy = group.type == PlotType::Scatter || group.type == PlotType::Bubble;
  add(series.name, false);
  add(series.categories, xy);
  add(series.values, true);
  if (group.type == PlotType::Bubble) add(series.bubble_sizes ? series.bubble_sizes : series.values, true);
  return size;
}

std::vector<Value> range_values(const Sheet& sheet, const RangeRef& range) {
  // The stored cells of the range are visited once, empty stretches cost
  // nothing; then the spilled values of the cells that hold none of their
  // own, as `Sheet::value_at` gives them.
  const uint64_t cols = range.cols();
  // One entry per cell, empty ones included. There is no size limit here; the chart code bounds
  // the range beforehand through cache_area.
  std::vector<Value> values(std::size_t(range.rows() * cols));
  const bool spills = !sheet.spills.empty();
  std::vector<bool> own;
  if (spills) own.assign(values.size(), false);
  for (const CellEntry e : sheet.cells.iter_range(range)) {
    const std::size_t i = std::size_t((e.row - range.start.row) * cols + (e.col - range.start.col));
    // A cell owns its place if it has a value or a formula, so a formula with an empty result
    // still hides a spilled value. A stored cell with neither leaves the place open to the spill.
    if (!e.cell.value.is_empty()) {
      values[i] = e.cell.value;
    } else if (!e.cell.formula) {
      continue;
    }
    if (spills) own[i] = true;
  }
  if (spills) {
    sheet.spills.for_each_in(range, [&](CellRef at, const Value& v) {
      const std::size_t i = std::size_t((at.row - range.start.row) * cols + (at.col - range.start.col));
      // Spilled values are applied after the stored cells, when the ownership flags are complete;
      // tested earlier, a spill could overwrite a cell's own value.
      if (!own[i]) values[i] = v;
    });
  }
  return values;
}

}  // namespace tavix
