// The frame of a drawn document chart: background, title, legend, pie and
// doughnut slices, the placeholder of kinds that are not drawn, and the item
// builders the plot drawing shares.
#include "common/chart/document_chart.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/chart/detail/document_plot.h"
#include "common/chart/detail/estimated_text.h"
#include "common/chart/detail/value_lists.h"
#include "common/chart/number_texts.h"

namespace tavix {

namespace {

using chart::FigureAlign;
using PathSeg = chart::FigureSeg;
using Rgb = chart::Rgba;

constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};
// Margin on each side of the drawing. The literals 12 and 30.2 used further down depend on these
// constants: 12 is two margins, and 30.2 is margin + title height + margin (6 + 18.2 + 6), so
// change them together.
constexpr float kMargin = 6;
constexpr float kTitleHeight = 18.2f;
constexpr float kTitleSize = 14;
constexpr float kSwatch = 7;

void push_rect(ChartItems& items, const ChartRect& rect, std::optional<Rgb> fill, std::optional<Rgb> stroke,
               float stroke_width) {
  chart::FigureShape s;
  s.rect = rect;
  s.fill = fill;
  s.stroke = stroke;
  s.stroke_width = stroke_width;
  items.push_back({s});
}

// Palette entry n mod 6, black past the end of a short palette.
Rgb palette_colour(std::span<const Rgb> palette, std::size_t n) {
  // The colours repeat every six entries whatever the palette's length: n = 7 picks entry 1, while
  // n = 4 with a three-colour palette is past its end.
  const std::size_t k = n % 6;
  return k < palette.size() ? palette[k] : Rgb{};
}

// The colour of category n: the first series' point colour, the palette
// when colours vary by point, the first series' colour, the first palette
// colour.
Rgb category_colour(const ChartModel& chart, std::span<const Rgb> palette, std::size_t n) {
  const ChartModelSeries* first = chart.series.empty() ? nullptr : &chart.series[0];
  if (first && n < first->point_colors.size() && first->point_colors[n]) return *first->point_colors[n];
  if (chart.vary_colors) return palette_colour(palette, n);
  if (first && first->color) return *first->color;
  return palette.empty() ? Rgb{} : palette[0];
}

// Takes the same route as the category legend entries, so slice n and legend entry n get the same
// colour.
Rgb point_colour(const ChartModel& chart, std::size_t n) { return category_colour(chart, chart.palette, n); }

// Draws the legend at one edge of the plot and shrinks `plot` in place by the room it took plus a
// gap of 6, so the chart itself must be drawn afterwards. `plot` is left, top, width, height. The
// legend position is dereferenced unchecked: call this only when the chart has one.
void draw_legend(ChartItems& items, const ChartModel& chart, ChartRect& plot) {
  std::vector<LegendEntry> entries = legend_entries(chart);
  const float fs = chart.font_size;
  const float h = 1.3f * fs;
  // Shorten the labels before anything is measured, since the row and column widths below come
  // from the shortened texts.
  fit_legend_labels(entries, plot[2], fs);
  const ChartLegendPos pos = *chart.legend;
  // The text starts 11 to the right of the swatch's left edge: 7 for the swatch and 4 of gap. The
  // swatch is centred on the line height.
  auto draw_entry = [&](const LegendEntry& e, float x, float y, float text_w) {
    push_rect(items, {x, y + (h - kSwatch) / 2, kSwatch, kSwatch}, e.color, std::nullopt, 0);
    push_text_item(items, {x + 11, y, text_w + 2, h}, e.text, FigureAlign::Left, false, fs);
  };
  if (pos == ChartLegendPos::Top || pos == ChartLegendPos::Bottom) {
    // Rows may fill half the plot's height, but there is at least one and at most three. With font
    // size 10 a line is 13 high: a plot 60 high gives 30 / 13, so 2 rows, and one 200 high would
    // fit 7 and is held to 3.
    const double fit = std::floor(0.5 * double(plot[3]) / double(h));
    const std::size_t max_rows = fit >= 3 ? 3 : (fit >= 2 ? 2 : 1);
    struct Row {
      std::vector<std::size_t> entries;
      float width = 0;
    };
    std::vector<Row> rows;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const float w = estimated_text_width(entries[i].text, fs);
      // An entry takes its text width + 11, and 10 more separates it from the one before, hence
      // the 21 added. In a plot 100 wide with texts 30 wide, the first entry makes the row 41, the
      // second 92, and the third would need 143 and starts a new row. A new row accepts its first
      // entry even when that is wider than the plot.
      if (!rows.empty() && plot[2] >= rows.back().width + 10 + (w + 11)) {
        rows.back().entries.push_back(i);
        rows.back().width += w + 21;
        continue;
      }
      // Once the rows are used up, this entry and all later ones are left out, even those that are
      // short.
      if (rows.size() >= max_rows) break;
      rows.push_back({{i}, w + 11});
    }
    if (rows.empty()) return;
    const float block = float(rows.size()) * h;
    const float top = pos == ChartLegendPos::Top ? plot[1] : plot[1] + plot[3] - block;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const float y = top + float(r) * h;
      float total = 0;
      for (std::size_t i : rows[r].entries) total += estimated_text_width(entries[i].text, fs) + 11;
      // Centre the row, gaps of 10 included; a row wider than the plot starts at its left edge
      // instead of left of it.
      float x = plot[0] + std::max(0.0f, (plot[2] - (float(rows[r].entries.size() - 1) * 10 + total)) / 2);
      for (std::size_t i : rows[r].entries) {
        const float w = estimated_text_width(entries[i].text, fs);
        draw_entry(entries[i], x, y, w);
        x += w + 21;
      }
    }
    const float lost = block + 6;
    const float new_h = std::max(plot[3] - lost, 1.0f);
    // A legend at the top pushes the plot down; one at the bottom only takes height from it.
    if (pos == ChartLegendPos::Top) plot[1] += lost;
    plot[3] = new_h;
    return;
  }
  const double fit = std::floor(double(plot[3]) / double(h));
  // At the sides there is one entry per line and those that do not fit are dropped. The cap of 1e9
  // keeps the conversion to an integer in range when a tiny font size makes the quotient huge.
  const std::size_t shown = fit <= 0 ? 0 : std::min(entries.size(), std::size_t(std::min(fit, 1e9)));
  // With no room for a single line the plot keeps its full width.
  if (shown == 0) return;
  float widest = 0;
  for (std::size_t i = 0; i < shown; ++i) widest = std::max(widest, estimated_text_width(entries[i].text, fs));
  const float legend_w = 11 + widest;
  const float x = pos == ChartLegendPos::Right ? plot[0] + plot[2] - legend_w : plot[0];
  const float top = plot[1] + std::max(0.0f, (plot[3] - float(shown) * h) / 2);
  for (std::size_t k = 0; k < shown; ++k) draw_entry(entries[k], x, top + float(k) * h, widest);
  const float lost = legend_w + 6;
  const float new_w = std::max(plot[2] - lost, 1.0f);
  if (pos == ChartLegendPos::Left) plot[0] += lost;
  plot[2] = new_w;
}

// Draws the first series as slices laid end to end, clockwise from the first slice angle. Each
// slice's share of the total is its share of the full turn: values 1 and 3 give 90 and 270
// degrees.
void draw_pie(ChartItems& items, const ChartModel& chart, const ChartRect& plot) {
  if (chart.series.empty()) return;
  const ChartModelSeries& s = chart.series[0];
  const std::vector<double> values = non_negative_values(s.values);
  double total = 0;
  for (const double x : values) total += x;
  // Every slice is divided by the total, so a zero or infinite one has no usable angles and
  // nothing is drawn.
  if (!std::isfinite(total) || !(total > 0)) return;
  const float r = std::min(plot[2], plot[3]) / 2 - 2;
  if (r < 1) return;
  const float cx = plot[0] + plot[2] / 2, cy = plot[1] + plot[3] / 2;
  const bool doughnut = chart.kind == ChartModelKind::Doughnut;
  const float inner = doughnut ? chart.doughnut_hole * r : 0.0f;
  // Labels sit halfway across the ring, or at 65% of a pie's radius. With r = 38 and a hole of 0.5
  // the inner radius is 19 and the labels are at 28.5; in a pie they are at 24.7.
  const float label_r = doughnut ? (inner + r) / 2 : 0.65f * r;
  double start = chart.first_slice_angle * std::numbers::pi / 180.0;
  std::vector<DataLabel> labels;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A zero slice has no sweep, so skipping it leaves `start` right for the next one, and i still
    // indexes the colours and labels by the original position.
    if (values[i] == 0) continue;
    const double end = start + values[i] / total * 2 * std::numbers::pi;
    const float a0 = float(start), a1 = float(end);
    std::vector<PathSeg> segs;
    if (doughnut) {
      // Ring slice as one outline: along the outer arc, straight in to the inner radius at the end
      // angle, back along the inner arc, then closed. append_arc adds no starting point, so the
      // path must already stand where each arc begins.
      segs.push_back({PathSeg::Move{cx + r * std::sin(a0), cy - r * std::cos(a0)}});
      append_arc(segs, cx, cy, r, a0, a1);
      segs.push_back({PathSeg::Line{cx + inner * std::sin(a1), cy - inner * std::cos(a1)}});
      append_arc(segs, cx, cy, inner, a1, a0);
    } else {
      segs.push_back({PathSeg::Move{cx, cy}});
      segs.push_back({PathSeg::Line{cx + r * std::sin(a0), cy - r * std::cos(a0)}});
      append_arc(segs, cx, cy, r, a0, a1);
    }
    segs.push_back({PathSeg::Close{}});
    push_filled_path(items, std::move(segs), point_colour(chart, i));
    if (auto text = data_label_text(s, i)) {
      const double mid = (start + end) / 2;
      labels.push_back({std::move(*text), cx + label_r * float(std::sin(mid)), cy - label_r * float(std::cos(mid)), true});
    }
    start = end;
  }
  // Added after the last slice, so that every label comes later in the item list than every slice.
  push_data_labels(items, labels, false, chart.font_size);
}

void push_background(ChartItems& items, const std::optional<ChartBackground>& background, float width, float height) {
  if (background) push_rect(items, {0, 0, width, height}, background->fill, background->stroke, background->stroke_width);
}

void push_title(ChartItems& items, const std::string& title, float inner_w) {
  push_text_item(items, {kMargin, kMargin, inner_w, kTitleHeight}, title, FigureAlign::Center, true, kTitleSize);
}

}  // namespace


void push_text_item(ChartItems& items, const ChartRect& rect, std::string_view text, chart::FigureAlign align, bool bold,
                    float size) {
  chart::FigureText t;
  t.rect = rect;
  t.text = std::string(text);
  t.size = size;
  t.color = CHART_TEXT_COLOR;
  t.bold = bold;
  t.align = align;
  items.push_back({std::move(t)});
}

void push_filled_path(ChartItems& items, std::vector<PathSeg> segs, Rgb color) {
  if (segs.empty()) return;
  chart::FigurePath p;
  p.segs = std::move(segs);
  p.fill = color;
  p.stroke_width = 0;
  items.push_back({std::move(p)});
}

// Each part spans about a quarter turn at most, so 270 degrees become three cubics. A negative
// sweep also makes k negative, which turns the control points round and runs the arc backwards, as
// the inner edge of a doughnut slice needs.
void append_arc(std::vector<PathSeg>& segs, float cx, float cy, float r, float from, float to) {
  const double sweep = double(to) - double(from);
  const double quarter = std::numbers::pi / 2;
  // The tolerance keeps a quarter turn given in single precision one part.
  double parts = std::ceil(std::abs(sweep) / quarter - 1e-6);
  // A zero sweep still yields one segment; the negated test catches NaN as well.
  if (!(parts >= 1)) parts = 1;
  const int n = int(std::min(parts, 16.0));
  for (int i = 0; i < n; ++i) {
    // Both angles are computed from the index rather than accumulated, so one part ends at the
    // very angle where the next begins.
    const double a0 = from + sweep * i / n, a1 = from + sweep * (i + 1) / n;
    // Standard handle length for a cubic approximating an arc: for a quarter turn it is about
    // 0.552 × r. The handles lie along the tangents, whose direction at angle a is (cos a, sin a)
    // with y pointing down.
    const double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4) * r;
    const double x1 = cx + r * std::sin(a1), y1 = cy - r * std::cos(a1);
    segs.push_back({PathSeg::Cubic{float(cx + r * std::sin(a0) + k * std::cos(a0)),
                                   float(cy - r * std::cos(a0) + k * std::sin(a0)), float(x1 - k * std::cos(a1)),
                                   float(y1 - k * std::sin(a1)), float(x1), float(y1)}});
  }
}

// Places each label against its point: centred on it when inside, otherwise starting 2 to its
// right when `beside` is set, or else centred above it. A label's own `inside` flag overrides
// `beside`.
void push_data_labels(ChartItems& items, std::span<const DataLabel> labels, bool beside, float size) {
  const float h = 1.3f * size;
  for (const DataLabel& l : labels) {
    const float w = estimated_text_width(l.text, size) + 4;
    if (l.inside) {
      push_text_item(items, {l.x - w / 2, l.y - h / 2, w, h}, l.text, FigureAlign::Center, false, size);
      // push_text_item sets the standard text colour, so the item just appended is recoloured.
      // This relies on that call appending exactly one text item.
      std::get<chart::FigureText>(items.back()).color = kWhite;
    } else if (beside) {
      push_text_item(items, {l.x + 2, l.y - h / 2, w, h}, l.text, FigureAlign::Left, false, size);
    } else {
      push_text_item(items, {l.x - w / 2, l.y - h, w, h}, l.text, FigureAlign::Center, false, size);
    }
  }
}

std::vector<LegendEntry> legend_entries_from_categories(std::span<const std::string> labels, const ChartModel& chart,
                                                        std::span<const Rgb> palette) {
  std::vector<LegendEntry> out;
  // An empty label is replaced by its position counted from 1, so the third category shows as "3".
  for (std::size_t n = 0; n < labels.size(); ++n)
    out.push_back({labels[n].empty() ? std::to_string(n + 1) : labels[n], category_colour(chart, palette, n)});
  return out;
}

std::vector<LegendEntry> legend_entries_from_series(std::span<const ChartModelSeries> series, const ChartModel&,
                                                    std::span<const Rgb> palette) {
  std::vector<LegendEntry> out;
  for (std::size_t n = 0; n < series.size(); ++n) {
    const ChartModelSeries& s = series[n];
    out.push_back({s.name.empty() ? "Series " + std::to_string(n + 1) : s.name,
                   s.color.value_or(palette_colour(palette, n))});
  }
  return out;
}

void fit_legend_labels(std::vector<LegendEntry>& entries, float legend_width, float font_size) {
  // A label may take 40% of the given width: 120 in a plot 300 wide.
  for (LegendEntry& e : entries) e.text = ellipsize_label(e.text, 0.4f * legend_width, font_size);
}

std::vector<LegendEntry> legend_entries(const ChartModel& chart) {
  if (chart.kind == ChartModelKind::Pie || chart.kind == ChartModelKind::Doughnut)
    return legend_entries_from_categories(chart.categories, chart, chart.palette);
  std::vector<LegendEntry> out = legend_entries_from_series(chart.series, chart, chart.palette);
  const bool side = chart.legend && (*chart.legend == ChartLegendPos::Right || *chart.legend == ChartLegendPos::Left);
  // Reversed are horizontal bars with standard grouping, wherever the legend is, and vertical bars
  // with any other grouping when the legend is at the side. The reversal comes last, so each entry
  // keeps the colour and the "Series n" name of its original position.
  const bool reversed = chart.kind == ChartModelKind::Bar &&
                        ((chart.horizontal && chart.grouping == ChartGrouping::Standard) ||
                         (!chart.horizontal && chart.grouping != ChartGrouping::Standard && side));
  if (reversed) std::reverse(out.begin(), out.end());
  return out;
}

// The order of steps matters: the background goes in first, then the title and the legend each cut
// down `plot`, and the chart is drawn into what is left. Sizes are held to at least 1, so a tiny
// drawing never yields a negative extent.
void layout_chart(ChartItems& items, const ChartModel& chart, const std::optional<ChartBackground>& background,
                  float width, float height) {
  push_background(items, background, width, height);
  const float inner_w = std::max(width - 12, 1.0f), inner_h = std::max(height - 12, 1.0f);
  ChartRect plot{kMargin, kMargin, inner_w, inner_h};
  if (chart.title) {
    push_title(items, *chart.title, inner_w);
    // For a height of 200 the plot is 188 - 24.2 = 163.8 high and runs from 30.2 to 194, which
    // leaves the bottom margin free.
    plot = {kMargin, 30.2f, inner_w, std::max(inner_h - kTitleHeight - kMargin, 1.0f)};
  }
  if (chart.legend) draw_legend(items, chart, plot);
  if (chart.kind == ChartModelKind::Pie || chart.kind == ChartModelKind::Doughnut) {
    draw_pie(items, chart, plot);
  } else {
    draw_plot_area(items, chart, plot);
  }
}

// Matches the element name exactly, "c:" prefix included; an unlisted name becomes plain "Chart".
std::string_view chart_display_name(std::string_view name) {
  if (name == "c:bar3DChart") return "3-D bar chart";
  if (name == "c:pie3DChart") return "3-D pie chart";
  if (name == "c:line3DChart") return "3-D line chart";
  if (name == "c:area3DChart") return "3-D area chart";
  if (name == "c:surfaceChart" || name == "c:surface3DChart") return "Surface chart";
  if (name == "c:bubbleChart") return "Bubble chart";
  if (name == "c:radarChart") return "Radar chart";
  if (name == "c:stockChart") return "Stock chart";
  if (name == "c:ofPieChart") return "Pie of pie chart";
  return "Chart";
}

void draw_chart_placeholder(ChartItems& items, const std::optional<ChartBackground>& background,
                            const std::optional<std::string>& title, float font_size, std::string_view element_name,
                            float width, float height) {
  push_background(items, background, width, height);
  // The grey border is added whether or not there is a background, and after it in the item list.
  push_rect(items, {0, 0, width, height}, std::nullopt, kChartLineGrey, kChartRuleWidth);
  const float inner_w = std::max(width - 12, 1.0f);
  float inner_h = std::max(height - 12, 1.0f);
  float top = kMargin;
  if (title) {
    push_title(items, *title, inner_w);
    top = 30.2f;
    inner_h = std::max(inner_h - kTitleHeight - kMargin, 1.0f);
  }
  const float s = font_size;
  std::string message(chart_display_name(element_name));
  message += " (not supported yet)";
  // One line, centred in the space below the title and shortened to the inner width. Without a
  // title, a height of 200 and font size 10 put its top at 6 + (188 - 13) / 2 = 93.5.
  push_text_item(items, {kMargin, top + std::max(0.0f, (inner_h - 1.3f * s) / 2), inner_w, 1.3f * s},
                 ellipsize_label(message, inner_w, s), FigureAlign::Center, false, s);
}

}  // namespace tavix
