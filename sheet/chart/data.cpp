// Chart data resolution: the data texts of a chart's series read against the
// workbook.
#include "sheet/chart/data.h"

#include <algorithm>
#include <cmath>

#include "sheet/calc/side_eval.h"
#include "sheet/chart/detail/trend.h"
#include "sheet/core/text.h"
#include "sheet/numfmt/interface.h"
#include "sheet/numfmt/render.h"

namespace tavix::chart {

namespace {

// Resolves the texts that describe a chart's series into names, numbers, categories, colours and
// formats. One reader serves them all: it tries a bracketed list, then a plain reference, then
// formula evaluation, and stops at a value limit. Number formats are found by parsing the
// reference again, because the values no longer tell which cell they came from. Cells that hold no
// number stay as gaps, which keeps values and categories lined up by position.
constexpr double kTints[6] = {0.0, 0.4, -0.25, 0.6, -0.5, 0.2};
constexpr uint64_t kTrimToUsedAbove = 16'384;
constexpr uint64_t kMaxCellsRead = 16'000'000;

Rgba to_rgba(Rgb8 c) { return Rgba{c.r, c.g, c.b, 255}; }

bool finite_number(const Value& v) { return v.is_number() && std::isfinite(v.as_number()); }

// A plain reference is read straight from the cells: the same values the
// formula evaluation gives, but a whole column never becomes a million-cell
// array on the way, and only the values the chart keeps are read.
std::vector<Value> read_range(const Sheet& sheet, RangeRef r, std::size_t limit) {
  // Large ranges are cut back to the used part: a whole column on a sheet used down to row 100
  // becomes 100 rows. The end never moves before the start, so at least one cell remains, and
  // smaller ranges keep their trailing blanks.
  if (r.rows() * r.cols() > kTrimToUsedAbove) {
    const auto used = sheet.used_range();
    const CellRef last = used ? used->end : r.start;
    r.end.row = std::max(r.start.row, std::min(r.end.row, last.row));
    r.end.col = std::max(r.start.col, std::min(r.end.col, last.col));
  }
  // A range still too large after trimming yields a single error value, which later reads as one
  // gap in the numbers.
  if (r.rows() * r.cols() > kMaxCellsRead) return {Value::error(CellError::Num)};
  std::vector<Value> out;
  const uint64_t count = std::min<uint64_t>(limit, r.rows() * r.cols());
  if (sheet.spills.empty()) {
    // Only the stored cells are visited; the rest of the range stays empty.
    out.resize(count);
    const uint64_t cols = r.cols();
    for (const CellEntry e : sheet.cells.iter_range(r)) {
      // Position in row order within the range. In B2:C4, cell C3 is one row down and one column
      // in, so it lands at 1 * 2 + 1 = 3. Stopping at the first position past the count relies on
      // the cells arriving in that same order.
      const uint64_t at = uint64_t(e.row - r.start.row) * cols + (e.col - r.start.col);
      if (at >= count) break;
      if (!e.cell.value.is_empty()) out[at] = e.cell.value;
    }
    return out;
  }
  // With spills on the sheet the stored cells are not enough, so each position is asked for its
  // value, row by row, until the limit is reached.
  out.reserve(count);
  for (uint32_t row = r.start.row; row <= r.end.row && out.size() < limit; ++row)
    for (uint32_t col = r.start.col; col <= r.end.col && out.size() < limit; ++col)
      out.push_back(sheet.value_at(row, col));
  return out;
}

std::vector<Value> read_limited(const Workbook& wb, std::size_t sheet, std::string_view text, int depth,
                                std::size_t limit) {
  std::vector<Value> out;
  const std::string_view t = trim_unicode(text);
  if (t.empty() || limit == 0) return out;
  // A bracketed list such as (A1:A3,C1:C3) is read piece by piece and joined in the written order,
  // here six values. Lists may nest, and the depth test bounds the recursion.
  if (depth < 4 && t.size() >= 2 && t.front() == '(' && t.back() == ')') {
    const std::string_view inner = t.substr(1, t.size() - 2);
    std::vector<std::string_view> pieces;
    bool quoted = false, broken = false;
    int level = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < inner.size() && !broken; ++i) {
      const char c = inner[i];
      // Commas and brackets inside a quoted sheet name must not split the list. A doubled quote
      // within the name flips the flag twice and so leaves it unchanged.
      if (c == '\'') quoted = !quoted;
      else if (quoted) continue;
      else if (c == '(') ++level;
      else if (c == ')') {
        // A level below zero means the outer brackets are not a pair, as in (A1)+(B1,2). Such a
        // text is not a list and goes on to be evaluated whole.
        if (--level < 0) broken = true;
      } else if (c == ',' && level == 0) {
        pieces.push_back(inner.substr(start, i - start));
        start = i + 1;
      }
    }
    if (!broken) {
      pieces.push_back(inner.substr(start));
      // A single piece is no list, so (A1) goes on to the reference and formula steps with its
      // brackets in place.
      if (pieces.size() >= 2) {
        for (std::string_view piece : pieces) {
          if (out.size() >= limit) break;
          // Each piece may read only what the earlier ones left of the limit, so the joined result
          // cannot exceed it.
          auto part = read_limited(wb, sheet, piece, depth + 1, limit - out.size());
          for (Value& v : part) out.push_back(std::move(v));
        }
        return out;
      }
    }
  }
  // "=(" is evaluated whole, as its formula says.
  if (t.front() != '=' || (t.size() > 1 && t[1] != '(')) {
    if (auto ref = parse_series_ref(wb, sheet, t)) {
      if (const Sheet* s = wb.sheet(ref->sheet)) return read_range(*s, ref->range, limit);
    }
  }
  Value v = evaluate_formula_text(wb, sheet, 0, 0, t);
  if (v.is_array()) {
    const auto& data = v.as_array().data;
    const std::size_t n = std::min(limit, data.size());
    out.assign(data.begin(), data.begin() + std::ptrdiff_t(n));
  } else {
    out.push_back(std::move(v));
  }
  return out;
}

OptNumbers to_numbers(const std::vector<Value>& values) {
  OptNumbers out;
  out.reserve(values.size());
  // Texts, blanks, errors and non-finite numbers become empty entries instead of being dropped;
  // otherwise later values would slide under the wrong category.
  for (const Value& v : values) out.push_back(finite_number(v) ? std::optional<double>(v.as_number()) : std::nullopt);
  return out;
}

// A value's label text as the interface shows it: in Italian a number's
// separators trade places and a logical reads VERO or FALSO.
std::string interface_value_text(const Value& v, bool italian) {
  if (italian && v.is_number()) return swap_decimal_separators(chart_value_text(v));
  if (italian && v.is_bool()) return v.as_bool() ? "VERO" : "FALSO";
  return chart_value_text(v);
}

// Joins the first eight texts that are not empty with single spaces. Blank cells are skipped
// without counting, so a gap in the range leaves no double space.
std::string join_name(const std::vector<Value>& values, bool italian) {
  std::string out;
  int taken = 0;
  for (const Value& v : values) {
    if (taken == 8) break;
    std::string t = interface_value_text(v, italian);
    if (t.empty()) continue;
    if (taken++) out += ' ';
    out += t;
  }
  return out;
}

// Works out the name from the form of its text: a leading equals sign is read from the workbook, a
// quoted text is unwrapped, a sheet reference is read, and the rest is taken literally. If the
// result is empty, the unnamed prefix and the position from 1 are used, so the third series gets
// the number 3.
std::string series_name(const Workbook& wb, std::size_t sheet, const Series& s, std::size_t i,
                        std::string_view unnamed, bool italian) {
  std::string name;
  if (s.name) {
    const std::string_view t = trim_unicode(*s.name);
    if (!t.empty() && t.front() == '=') {
      name = join_name(read_series_values(wb, sheet, t), italian);
    } else if (t.size() > 1 && t.front() == '"' && t.back() == '"') {
      const std::string_view inner = t.substr(1, t.size() - 2);
      for (std::size_t k = 0; k < inner.size(); ++k) {
        name += inner[k];
        // A doubled quote inside the literal stands for one, so the second of the pair is skipped.
        if (inner[k] == '"' && k + 1 < inner.size() && inner[k + 1] == '"') ++k;
      }
    } else if (t.find('!') != std::string_view::npos && parse_series_ref(wb, sheet, t)) {
      name = join_name(read_series_values(wb, sheet, t), italian);
    } else {
      name = std::string(t);
    }
  }
  if (name.empty()) name = std::string(unnamed) + std::to_string(i + 1);
  return name;
}

bool is_scatter(ChartType k) {
  return k == ChartType::Scatter || k == ChartType::ScatterLines || k == ChartType::Bubble;
}

std::vector<std::string> category_texts(const Workbook& wb, std::size_t sheet, std::string_view text,
                                        bool italian) {
  const std::vector<Value> values = read_series_values(wb, sheet, text);
  const auto ref = parse_series_ref(wb, sheet, text);
  const Sheet* s = ref ? wb.sheet(ref->sheet) : nullptr;
  std::vector<std::string> out;
  out.reserve(values.size());
  // The width turns a flat position back into a cell: in a range two columns wide, value 3 is one
  // row down and one column in. It is kept at 1 or more because it divides.
  const uint64_t w = ref ? std::max<uint64_t>(ref->range.cols(), 1) : 1;
  for (std::size_t k = 0; k < values.size(); ++k) {
    const Value& v = values[k];
    // A number read from an existing cell with a format other than General is shown as that cell
    // shows it, which is how dates become readable labels. Other values, including those from
    // lists and formulas that are no plain reference, take the general text.
    if (s && v.is_number()) {
      const uint64_t row = ref->range.start.row + k / w, col = ref->range.start.col + k % w;
      if (row <= kMaxRow && col <= kMaxCol && s->cell_at(uint32_t(row), uint32_t(col))) {
        const std::string_view code =
            wb.styles->get(s->style_id_at(uint32_t(row), uint32_t(col))).num_fmt.view();
        if (!equals_ascii_caseless(code, "General")) {
          const Shared<ParsedFormat> format = parse_number_format(interface_date_code(code, italian));
          std::string shown = format_value(v, *format, wb.date_system == DateSystem::D1904).text;
          // A date or time format writes its own separators.
          if (italian && !has_date_section(*format)) shown = swap_decimal_separators(shown);
          out.push_back(std::move(shown));
          continue;
        }
      }
    }
    out.push_back(interface_value_text(v, italian));
  }
  return out;
}

}  // namespace

// Cycles through six theme colours starting at entry 4, and changes the tint after each full
// round. Index 7 takes entry 5 with the second tint, 0.4; after 36 indexes the sequence repeats.
Rgba accent_color(const Theme& theme, std::size_t i) {
  const uint32_t base = theme.colors[4 + i % 6];
  const Rgb8 c{uint8_t(base >> 16), uint8_t(base >> 8), uint8_t(base)};
  return to_rgba(apply_tint(c, kTints[(i / 6) % 6]));
}

std::vector<Value> read_series_values(const Workbook& workbook, std::size_t sheet, std::string_view text, int depth) {
  return read_limited(workbook, sheet, text, depth, kMaxValues);
}

OptNumbers read_series_numbers(const Workbook& workbook, std::size_t sheet, std::string_view text) {
  return to_numbers(read_series_values(workbook, sheet, text));
}

// Parses a reference with an optional sheet name and leading equals signs, without reading any
// cell. With no sheet name the given sheet is used; an unknown sheet or a malformed range returns
// nothing, which callers take as a sign that the text is something else.
std::optional<SeriesRef> parse_series_ref(const Workbook& workbook, std::size_t sheet, std::string_view text) {
  std::string_view t = trim_unicode(text);
  while (!t.empty() && t.front() == '=') t.remove_prefix(1);
  t = trim_unicode(t);
  SeriesRef out{sheet, {}};
  std::string_view range = t;
  // The last exclamation mark is the divider, since a quoted sheet name may contain one itself.
  if (const std::size_t bang = t.rfind('!'); bang != std::string_view::npos) {
    std::string_view name = trim_unicode(t.substr(0, bang));
    std::string unquoted;
    if (name.size() > 1 && name.front() == '\'' && name.back() == '\'') {
      const std::string_view inner = name.substr(1, name.size() - 2);
      for (std::size_t k = 0; k < inner.size(); ++k) {
        unquoted += inner[k];
        if (inner[k] == '\'' && k + 1 < inner.size() && inner[k + 1] == '\'') ++k;
      }
    } else {
      unquoted = std::string(name);
    }
    const auto index = workbook.sheet_index(unquoted);
    if (!index) return std::nullopt;
    out.sheet = *index;
    range = t.substr(bang + 1);
  }
  const auto r = parse_range_ref(range);
  if (!r) return std::nullopt;
  out.range = *r;
  return out;
}

std::string chart_value_text(const Value& value) {
  switch (value.kind()) {
    case ValueKind::Empty: return {};
    case ValueKind::Number: return format_general_number(value.as_number());
    case ValueKind::Text: return std::string(value.as_text());
    case ValueKind::Bool: return value.as_bool() ? "TRUE" : "FALSE";
    case ValueKind::Error: return std::string(error_literal(value.as_error()));
    case ValueKind::Array: {
      const auto& data = value.as_array().data;
      return data.empty() ? std::string() : chart_value_text(data.front());
    }
  }
  return {};
}

ChartData build_chart_data(const Workbook& workbook, std::size_t sheet, const Chart& chart,
                           std::string_view unnamed, bool italian) {
  ChartData data;
  data.italian = italian;
  const std::size_t count = std::min<std::size_t>(chart.series.size(), kMaxSeries);
  data.series.reserve(count);
  bool have_categories = false;
  for (std::size_t i = 0; i < count; ++i) {
    const Series& s = chart.series[i];
    SeriesData d;
    d.values = read_series_numbers(workbook, sheet, s.values);
    d.name = series_name(workbook, sheet, s, i, unnamed, italian);
    std::optional<Rgb8> rgb;
    if (s.color) rgb = s.color->to_rgb(workbook.theme);
    d.color = rgb ? to_rgba(*rgb) : accent_color(workbook.theme, i);
    // Combo describes a whole chart and cannot be drawn for one series, so it counts as no kind.
    // In a combined chart the first such series becomes columns and later ones lines; elsewhere
    // they follow the chart.
    const bool unset = !s.kind || *s.kind == ChartType::Combo;
    if (chart.kind == ChartType::Combo)
      d.kind = unset ? (i == 0 ? ChartType::ColumnClustered : ChartType::Line) : *s.kind;
    else
      d.kind = unset ? chart.kind : *s.kind;
    if ((is_scatter(chart.kind) || is_scatter(d.kind)) && s.categories) {
      const auto xs = read_series_values(workbook, sheet, *s.categories);
      // One text among the x values is enough to leave them all unset, because the column then
      // holds labels and not coordinates.
      if (std::none_of(xs.begin(), xs.end(), [](const Value& v) { return v.is_text(); })) d.x_values = to_numbers(xs);
    }
    // The first series whose category text gives at least one label supplies the labels for the
    // whole chart; those of later series are ignored.
    if (!have_categories && s.categories) {
      auto labels = category_texts(workbook, sheet, *s.categories, italian);
      if (!labels.empty()) {
        data.categories = std::move(labels);
        have_categories = true;
      }
    }
    if (s.bubble_sizes) d.bubble_sizes = read_series_numbers(workbook, sheet, *s.bubble_sizes);
    d.trendlines = resolve_trendlines(s.trendlines, workbook.theme, d.color);
    // The top left cell of the values gives its number format to the whole series. Values that are
    // no plain reference leave the format empty.
    if (auto ref = parse_series_ref(workbook, sheet, s.values)) {
      if (const Sheet* src = workbook.sheet(ref->sheet))
        d.num_fmt = std::string(
            workbook.styles->get(src->style_id_at(ref->range.start.row, ref->range.start.col)).num_fmt.view());
    }
    d.secondary = s.secondary;
    d.smooth = s.smooth;
    data.series.push_back(std::move(d));
  }
  std::size_t longest = 0;
  for (const SeriesData& d : data.series) longest = std::max(longest, d.values.size());
  // With no labels from any series, categories are numbered from 1 up to the length of the longest
  // series.
  if (!have_categories) {
    data.categories.reserve(longest);
    for (std::size_t k = 1; k <= longest; ++k) data.categories.push_back(std::to_string(k));
  }
  // The palette has one colour for each point of the longest series, not for each series, up to
  // the palette length.
  const std::size_t pal = std::min<std::size_t>(longest, kPaletteLength);
  for (std::size_t j = 0; j < pal; ++j) data.palette.push_back(accent_color(workbook.theme, j));
  // An unset colour and one that the theme cannot resolve both come out as no value, so the chart
  // data does not tell them apart.
  auto resolved = [&](const std::optional<Color>& c) -> std::optional<Rgba> {
    if (!c) return std::nullopt;
    const std::optional<Rgb8> rgb = c->to_rgb(workbook.theme);
    return rgb ? std::optional<Rgba>(to_rgba(*rgb)) : std::nullopt;
  };
  data.plot_fill = resolved(chart.plot_fill);
  data.axis_text_color = resolved(chart.axis_text_color);
  return data;
}

}  // namespace tavix::chart
