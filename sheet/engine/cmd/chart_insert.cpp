// Making charts from blocks of cells, recommending chart types, and the
// insert family's commands on an existing chart (properties, Switch
// Row/Column, delete).
//
// Reading a block (build_series):
//  - a cell is a label when it holds text or nothing;
//  - header row: the block has two rows or more, its first row holds a
//    text, and every cell of the first row but the corner is a label;
//  - category column: the block has two columns or more, and either the
//    header row has an empty corner, or every cell of the first column
//    below the header row is a label;
//  - the rest is data: one series per data column (or row), named by its
//    header cell (or category cell), with the category column (or header
//    row) as its categories.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "sheet/core/text.h"
#include "sheet/engine/detail/data_helpers.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/chart_commands.h"
#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/insert_objects.h"
#include "sheet/engine/cmd/table_commands.h"
#include "sheet/engine/detail/chart_title.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/edit_support.h"
#include "sheet/engine/params.h"
#include "sheet/formula/print.h"
#include "sheet/engine/insert_closures.h"

namespace tavix {

namespace {

constexpr std::string_view kInsertChart = "insert.chart";
constexpr std::string_view kNoSuchChart = "no such chart";

std::string absolute_range_text(const std::string& prefix, uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2) {
  return prefix + absolute_cell_address(r1, c1) + ":" + absolute_cell_address(r2, c2);
}

bool is_label(const Sheet& sheet, uint32_t row, uint32_t col) {
  const Value v = sheet.value_at(row, col);
  return v.is_text() || v.is_empty();
}

// The series of the block and the value range of each, in order.
struct BlockSeries {
  std::vector<Series> series;
  // Runs parallel to series: values[i] is the rectangle that series[i].values spells out as text.
  std::vector<RangeRef> values;
};

// Settles the header row first, because the category test depends on it. For a block A1:C4 with an
// empty A1, texts in B1 and C1 and numbers elsewhere, header and categories both hold, so reading
// by columns gives two series: one named by B1 with values B2:B4 and one named by C1 with values
// C2:C4, both with categories A2:A4.
BlockSeries read_block(const Sheet& sheet, const RangeRef& range, bool by_rows) {
  BlockSeries out;
  const uint32_t r1 = range.start.row, c1 = range.start.col, r2 = range.end.row, c2 = range.end.col;
  bool header = false;
  if (range.rows() > 1) {
    bool any_text = false;
    bool labels = true;
    // The last column is tested before the step, so the loop also ends when the block reaches the
    // highest column.
    for (uint32_t c = c1;; ++c) {
      const Value v = sheet.value_at(r1, c);
      any_text = any_text || v.is_text();
      if (c != c1 && !(v.is_text() || v.is_empty())) labels = false;
      if (c == c2 || !labels) break;
    }
    header = any_text && labels;
  }
  bool categories = false;
  if (range.cols() > 1) {
    // An empty corner above a header marks the first column as categories even when it holds
    // numbers, so years such as 2021 and 2022 become axis labels instead of a series.
    if (header && sheet.value_at(r1, c1).is_empty()) {
      categories = true;
    } else {
      categories = true;
      for (uint32_t r = r1 + (header ? 1 : 0); r <= r2; ++r) {
        if (!is_label(sheet, r, c1)) {
          categories = false;
          break;
        }
        if (r == kMaxRow) break;
      }
    }
  }
  // Widened to 64 bits so that neither adding one here nor stepping past the last row or column in
  // the loops below can wrap round.
  const uint64_t r0 = uint64_t(r1) + (header ? 1 : 0);
  const uint64_t c0 = uint64_t(c1) + (categories ? 1 : 0);
  if (r0 > r2 || c0 > c2) return out;
  const std::string prefix = quote_sheet_name(sheet.name) + "!";
  if (!by_rows) {
    for (uint64_t c = c0; c <= c2; ++c) {
      const auto col = static_cast<uint32_t>(c);
      Series s;
      if (header) s.name = prefix + absolute_cell_address(r1, col);
      if (categories) s.categories = absolute_range_text(prefix, uint32_t(r0), c1, r2, c1);
      s.values = absolute_range_text(prefix, uint32_t(r0), col, r2, col);
      out.series.push_back(std::move(s));
      out.values.push_back(RangeRef::from_corners(uint32_t(r0), col, r2, col));
    }
  } else {
    for (uint64_t r = r0; r <= r2; ++r) {
      const auto row = static_cast<uint32_t>(r);
      Series s;
      if (categories) s.name = prefix + absolute_cell_address(row, c1);
      if (header) s.categories = absolute_range_text(prefix, r1, uint32_t(c0), r1, c2);
      s.values = absolute_range_text(prefix, row, uint32_t(c0), row, c2);
      out.series.push_back(std::move(s));
      out.values.push_back(RangeRef::from_corners(row, uint32_t(c0), row, c2));
    }
  }
  return out;
}

// Refuses an oversized block before a caller reads its cells. Both recommend_charts and
// build_new_chart start here, so they agree on the block.
std::expected<RangeRef, std::string> chart_block(const EngineState& state, const JsonValue& params) {
  auto range = range_or_current_region(state, params);
  if (!range) return std::unexpected(std::move(range.error()));
  if (range->rows() * range->cols() > kMaxChartCells) return invalid_params(kInsertChart, "range too large for a chart");
  return *range;
}

// The chart the `chart` id names on the active sheet, else its last chart.
std::expected<std::pair<std::size_t, std::size_t>, std::string> find_chart_for_command(const EngineState& state,
                                                                                      const JsonValue& params) {
  auto in_view = active_sheet_view(state);
  if (!in_view) return std::unexpected(in_view.error());
  const auto [window, s, sheet] = *in_view;
  const Workbook& workbook = *window->workbook;
  // An id that matches nothing is an error and does not fall back to the last chart. The result is
  // a pair of positions, sheet then chart, which each command looks up again inside its edit.
  if (auto id = param_u32(params, "chart")) {
    for (std::size_t i = 0; i < sheet->charts.size(); ++i) {
      if (sheet->charts[i].id == *id) return std::pair{s, i};
    }
    return invalid_params("chart", kNoSuchChart);
  }
  if (sheet->charts.empty()) return invalid_params("chart", kNoSuchChart);
  return std::pair{s, sheet->charts.size() - 1};
}

float chart_size(double points) { return static_cast<float>(std::clamp(points, 20.0, 10000.0)); }

// An offset as stored: any finite float.
float chart_offset(double points) {
  return static_cast<float>(std::clamp(points, double(-std::numeric_limits<float>::max()),
                                       double(std::numeric_limits<float>::max())));
}

// Each entry holds a type word, a subtype word and a display label. The first two must be words
// chart_kind_from_type knows, because an "auto" insert passes them to it, and an unknown word
// would quietly turn into a clustered column.
const ChartRecommendation kScatter{"scatter", "", "Scatter"};
const ChartRecommendation kLineMarkers{"line", "markers", "Line with Markers"};
const ChartRecommendation kColumn{"column", "", "Clustered Column"};
const ChartRecommendation kBar{"bar", "", "Clustered Bar"};
const ChartRecommendation kPie{"pie", "", "Pie"};
const ChartRecommendation kDoughnut{"doughnut", "", "Doughnut"};
const ChartRecommendation kLine{"line", "", "Line"};
const ChartRecommendation kArea{"area", "", "Area"};
const ChartRecommendation kStackedColumn{"column", "stacked", "Stacked Column"};
const ChartRecommendation kStackedBar{"bar", "stacked", "Stacked Bar"};

JsonValue with_key(const JsonValue& params, std::string_view key, JsonValue value) {
  JsonValue copy = params.is_object() ? params : JsonValue::object();
  copy[std::string(key)] = std::move(value);
  return copy;
}

}  // namespace

// Never fails: an unknown subtype falls back to the plain form of its type, and an unknown type to
// a clustered column. The match is case-sensitive, and a subtype counts only for the types that
// test it, so "line" with "stacked100" gives Line.
ChartType chart_kind_from_type(std::string_view type, std::string_view subtype) noexcept {
  if (type == "column") {
    if (subtype == "stacked") return ChartType::ColumnStacked;
    if (subtype == "stacked100") return ChartType::ColumnStacked100;
    return ChartType::ColumnClustered;
  }
  if (type == "bar") {
    if (subtype == "stacked") return ChartType::BarStacked;
    if (subtype == "stacked100") return ChartType::BarStacked100;
    return ChartType::BarClustered;
  }
  if (type == "line") {
    if (subtype == "markers") return ChartType::LineMarkers;
    if (subtype == "stacked") return ChartType::LineStacked;
    return ChartType::Line;
  }
  if (type == "area") return subtype == "stacked" ? ChartType::AreaStacked : ChartType::Area;
  if (type == "scatter") return subtype == "lines" ? ChartType::ScatterLines : ChartType::Scatter;
  struct Named {
    std::string_view word;
    ChartType kind;
  };
  static constexpr Named kOthers[] = {
      {"pie", ChartType::Pie},           {"doughnut", ChartType::Doughnut},   {"bubble", ChartType::Bubble},
      {"radar", ChartType::Radar},       {"histogram", ChartType::Histogram}, {"waterfall", ChartType::Waterfall},
      {"funnel", ChartType::Funnel},     {"treemap", ChartType::Treemap},     {"sunburst", ChartType::Sunburst},
      {"boxWhisker", ChartType::BoxWhisker}, {"stock", ChartType::Stock},     {"combo", ChartType::Combo},
  };
  for (const Named& n : kOthers) {
    if (n.word == type) return n.kind;
  }
  return ChartType::ColumnClustered;
}

std::vector<Series> build_series(const Sheet& sheet, const RangeRef& range, bool by_rows) {
  return read_block(sheet, range, by_rows).series;
}

// Turns the first series into the x values of the rest. Three number columns without a category
// column give series A, B and C; afterwards B and C remain, both with A's values as categories. A
// single series, or a first one that already has categories, is left alone.
void fix_scatter_series(ChartType kind, std::vector<Series>& series) {
  if (kind != ChartType::Scatter && kind != ChartType::ScatterLines) return;
  if (series.size() < 2 || series.front().categories) return;
  const std::string x = series.front().values;
  series.erase(series.begin());
  for (Series& s : series) s.categories = x;
}

// The order of each list matters, because build_new_chart takes the first entry for the type
// "auto". The choice rests on the number of series, the points in each and the sign of the
// numbers; a block without numbers is an error, not an empty list.
std::expected<std::vector<ChartRecommendation>, std::string> recommend_charts(const EngineState& state,
                                                                            const JsonValue& params) {
  auto range = chart_block(state, params);
  if (!range) return std::unexpected(std::move(range.error()));
  auto sheet_index = param_sheet_range(state, params);
  if (!sheet_index) return std::unexpected(std::move(sheet_index.error()));
  const Sheet* sheet = state.active_window()->workbook->sheet(*sheet_index);
  if (sheet == nullptr) return command_message("no such sheet");
  const bool by_rows = series_by_rows(*range);
  const BlockSeries block = read_block(*sheet, *range, by_rows);
  // The cells the series plot, taken back from their value references.
  std::vector<RangeRef> plotted;
  for (const Series& s : block.series) {
    if (auto r = series_values_range(s)) plotted.push_back(*r);
  }
  const bool any_number =
      std::any_of(plotted.begin(), plotted.end(), [&](const RangeRef& r) { return range_has_number(*sheet, r); });
  bool non_negative = true;
  for (const RangeRef& r : any_number ? plotted : std::vector<RangeRef>{}) {
    for (uint32_t row = r.start.row;; ++row) {
      for (uint32_t col = r.start.col;; ++col) {
        const Value v = sheet->value_at(row, col);
        if (v.is_number()) non_negative = non_negative && v.as_number() >= 0;
        if (col == r.end.col) break;
      }
      if (row == r.end.row) break;
    }
  }
  if (block.series.empty() || plotted.empty() || !any_number) return command_message(std::string(kSelectDataFirst));
  const std::size_t count = block.series.size();
  // The first series can stand for all, since read_block gives each series of a block the same
  // length.
  const uint64_t points = plotted.front().rows() * plotted.front().cols();
  // Two columns with nothing to label them are taken as x and y pairs, so scatter comes first.
  if (count == 2 && !by_rows && !block.series.front().categories) return std::vector{kScatter, kLineMarkers, kColumn};
  if (count == 1 && points <= 12) {
    std::vector<ChartRecommendation> list{kColumn, kBar};
    // Shares of a whole need at least two points and no negative value: 5, 3 and 2 offer a pie,
    // while 5, 3 and -1 do not.
    if (points > 1 && non_negative) {
      list.push_back(kPie);
      list.push_back(kDoughnut);
    }
    list.push_back(kLineMarkers);
    return list;
  }
  if (count == 1) return std::vector{kLine, kColumn, kArea};
  // Two series of 12 points each start with a clustered column; a 13th point moves the plain line
  // to the front.
  if (points <= 12) return std::vector{kColumn, kBar, kStackedColumn, kLineMarkers, kStackedBar};
  return std::vector{kLine, kColumn, kArea, kStackedColumn};
}

// Builds the chart without changing the state; insert_chart_command adds the result to the sheet
// whose index comes with it. A request with no type is treated as "column".
std::expected<std::pair<std::size_t, Chart>, std::string> build_new_chart(const EngineState& state,
                                                                         const JsonValue& params) {
  auto range = chart_block(state, params);
  if (!range) return std::unexpected(std::move(range.error()));
  std::string type(param_str(params, "type").value_or("column"));
  std::string subtype(param_str(params, "subtype").value_or(""));
  // A subtype in the request is overwritten here, since the recommendation supplies both words. An
  // error from recommend_charts, such as a block without numbers, ends the insert.
  if (type == "auto") {
    auto list = recommend_charts(state, params);
    if (!list) return std::unexpected(std::move(list.error()));
    if (list->empty()) {
      type = "column";
      subtype.clear();
    } else {
      type = std::string(list->front().type);
      subtype = std::string(list->front().subtype);
    }
  }
  auto sheet_index = param_sheet_range(state, params);
  if (!sheet_index) return std::unexpected(std::move(sheet_index.error()));
  const Workbook& workbook = *state.active_window()->workbook;
  const Sheet* sheet = workbook.sheet(*sheet_index);
  if (sheet == nullptr) return command_message("no such sheet");

  Chart chart;
  chart.kind = chart_kind_from_type(type, subtype);
  chart.by_rows = series_by_rows(*range);
  chart.series = build_series(*sheet, *range, chart.by_rows);
  // Has to follow the kind and the series and come before the names are collected: in a two-column
  // scatter without categories the x series is gone by then, leaving one name for the title.
  fix_scatter_series(chart.kind, chart.series);
  if (chart.series.empty()) return command_message(std::string(kSelectDataFirst));
  chart.id = workbook.next_object_id();
  auto at = param_cell_named(state, params, "at", *sheet_index);
  if (!at) return std::unexpected(std::move(at.error()));
  // The default spot is the block's first row, with one column left free past its right edge: a
  // block A1:C5 puts the chart at E1. Near the last column it is held to that column.
  chart.anchor.cell = at->value_or(CellRef{range->start.row, std::min<uint32_t>(range->end.col + 2, kMaxCol)});
  std::optional<std::string> title;
  if (auto t = param_str(params, "title")) title = std::string(*t);
  std::vector<ChartSeriesName> names;
  for (const Series& s : chart.series) names.push_back(ChartSeriesName{s.name});
  chart.title =
      default_chart_title(title, names, workbook, *sheet_index, chart.anchor.cell.row, chart.anchor.cell.col);
  // The fixed text is a placeholder, not a title anyone gave.
  if (!title && names.size() != 1) chart.title_placeholder = true;
  // Sizes are taken as given (only Chart Properties bounds them); a size
  // past a float's range is held to the largest float rather than stored
  // as infinity, which no file can hold.
  chart.anchor.width = chart_offset(param_number(params, "width").value_or(480.0));
  chart.anchor.height = chart_offset(param_number(params, "height").value_or(288.0));
  chart.anchor.mode = param_anchor_mode(params).value_or(AnchorMode::MoveAndSize);
  const bool round = chart.kind == ChartType::Pie || chart.kind == ChartType::Doughnut;
  chart.legend = round ? LegendPosition::Right : LegendPosition::Bottom;
  chart.gridlines = !(round || chart.kind == ChartType::Funnel || chart.kind == ChartType::Treemap ||
                      chart.kind == ChartType::Sunburst);
  chart.data_labels = false;
  chart.style = 1;
  // Records the whole block, headers included, so that a later switch can read it again; a chart
  // without this text has its block worked out by derive_chart_source.
  chart.source = quote_sheet_name(sheet->name) + "!" + range->to_a1();
  return std::pair{*sheet_index, std::move(chart)};
}

// Rebuilds the block from the references the series hold. A series named by B1 with categories
// A2:A5 and values B2:B5 gives A1:B5, which takes in the corner A1 although no reference names it.
// One reference that cannot be read, lacks a sheet or lies on another sheet makes the whole result
// empty.
std::optional<std::pair<std::string, bool>> derive_chart_source(const std::vector<Series>& series) {
  if (series.empty()) return std::nullopt;
  std::optional<std::string> sheet_name;
  std::optional<RangeRef> block;
  bool by_rows = true;
  auto take = [&](const std::string& text, bool is_values) -> bool {
    const SheetReference ref = split_sheet_reference(text);
    if (!ref.sheet) return false;
    auto range = parse_range_ref(ref.rest);
    if (!range) return false;
    if (sheet_name && !equals_ascii_caseless(*sheet_name, *ref.sheet)) return false;
    if (!sheet_name) sheet_name = *ref.sheet;
    block = block ? span_union(*block, *range) : *range;
    // The by-rows guess survives only if each value range is one row of at least two cells: B2:D2
    // keeps it, while B2:B5 or the single cell B2 ends it.
    if (is_values && !(range->rows() == 1 && range->cols() > 1)) by_rows = false;
    return true;
  };
  for (const Series& s : series) {
    if (!take(s.values, true)) return std::nullopt;
    if (s.categories && !take(*s.categories, false)) return std::nullopt;
    if (s.name && !take(*s.name, false)) return std::nullopt;
  }
  return std::pair{quote_sheet_name(*sheet_name) + "!" + block->to_a1(), by_rows};
}

std::expected<Sheet*, std::string> drawing_sheet_mut(EditSession& session, std::size_t index) {
  const Sheet* shared = session.workbook.sheet(index);
  if (shared == nullptr) return command_message("no such sheet");
  if (shared->protection) return protected_sheet_error();
  return session.sheet_mut(index);
}

// The shared route for inserting, changing, switching and deleting a chart. The body runs only
// once the sheet has passed drawing_sheet_mut, so it need not test protection itself.
CommandResult run_drawing_edit(EngineState& state, std::size_t index, SheetEditBody body) {
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    auto writable = drawing_sheet_mut(session, index);
    if (!writable) return std::unexpected(std::move(writable.error()));
    return body(session, **writable);
  });
}

CommandResult insert_chart_command(EngineState& state, const JsonValue& params) {
  auto built = build_new_chart(state, params);
  if (!built) return std::unexpected(std::move(built.error()));
  auto& [sheet_index, chart] = *built;
  return run_drawing_edit(state, sheet_index, [&](EditSession&, Sheet& sheet) -> CommandResult {
    // Read before the move, because the reply needs the id after the chart has been handed over.
    const uint32_t id = chart.id;
    sheet.charts.push_back(std::move(chart));
    return JsonValue{{"chart", id}};
  });
}

CommandResult recommended_charts_command(EngineState& state, const JsonValue& params) {
  if (param_value(params, "type") != nullptr) return insert_chart_command(state, params);
  return insert_chart_command(state, with_key(params, "type", "auto"));
}

CommandResult chart_recommendations_command(EngineState& state, const JsonValue& params) {
  auto list = recommend_charts(state, params);
  if (!list) return std::unexpected(std::move(list.error()));
  JsonValue out = JsonValue::array();
  for (const ChartRecommendation& r : *list) {
    out.push_back(JsonValue{{"type", r.type}, {"subtype", r.subtype}, {"label", r.label}});
  }
  return out;
}

// An absent key leaves its setting as it was. The chart and the "at" cell are resolved before the
// edit starts, so an unknown chart or a bad address returns an error without opening one.
CommandResult set_chart_command(EngineState& state, const JsonValue& params) {
  auto found = find_chart_for_command(state, params);
  if (!found) return std::unexpected(std::move(found.error()));
  const auto [sheet_index, position] = *found;
  auto at = param_cell_named(state, params, "at", sheet_index);
  if (!at) return std::unexpected(std::move(at.error()));
  return run_drawing_edit(state, sheet_index, [&](EditSession&, Sheet& sheet) -> CommandResult {
    // The position was found before the edit, so it is checked again here; out of range, nothing
    // changes.
    if (position >= sheet.charts.size()) return JsonValue();
    Chart& chart = sheet.charts[position];
    if (auto type = param_str(params, "type")) {
      // A subtype is read only along with a type, and a type alone means its plain form: "line" on
      // a chart with markers removes the markers.
      chart.kind = chart_kind_from_type(*type, param_str(params, "subtype").value_or(""));
    }
    // Tells three cases apart: a missing key keeps the text, a string replaces it, and a present
    // value of another kind clears it.
    auto set_text = [&](std::string_view key, std::optional<std::string>& field) {
      const JsonValue* v = param_value(params, key);
      if (v == nullptr) return;
      if (v->is_string()) {
        field = v->get<std::string>();
      } else {
        field.reset();
      }
    };
    // The outer test keeps the placeholder flag in step with the title: without it, a request that
    // changes just the legend would drop the flag.
    if (param_value(params, "title") != nullptr) {
      set_text("title", chart.title);
      // A title given here is the chart's own, unless it is a new chart's
      // placeholder shown in the interface language.
      chart.title_placeholder.reset();
      if (chart.title && param_bool(params, "titlePlaceholder").value_or(false)) chart.title_placeholder = true;
    }
    set_text("xTitle", chart.x_title);
    set_text("yTitle", chart.y_title);
    if (auto legend = param_str(params, "legend")) {
      if (*legend == "none") {
        chart.legend = LegendPosition::None;
      } else if (*legend == "top") {
        chart.legend = LegendPosition::Top;
      } else if (*legend == "left") {
        chart.legend = LegendPosition::Left;
      } else if (*legend == "right") {
        chart.legend = LegendPosition::Right;
      } else {
        chart.legend = LegendPosition::Bottom;
      }
    }
    if (auto b = param_bool(params, "dataLabels")) chart.data_labels = *b;
    if (auto b = param_bool(params, "gridlines")) chart.gridlines = *b;
    if (auto style = param_u32(params, "style")) chart.style = std::clamp<uint32_t>(*style, 1, 16);
    if (*at) chart.anchor.cell = **at;
    if (auto w = param_number(params, "width")) chart.anchor.width = chart_size(*w);
    if (auto h = param_number(params, "height")) chart.anchor.height = chart_size(*h);
    if (auto dx = param_number(params, "dx")) chart.anchor.dx = chart_offset(*dx);
    if (auto dy = param_number(params, "dy")) chart.anchor.dy = chart_offset(*dy);
    return JsonValue();
  });
}

// Flips the reading direction and rebuilds the series from the block, so names and categories are
// worked out afresh from the cells. A source that cannot be derived or parsed ends the command
// with the chart unchanged.
CommandResult switch_row_column_command(EngineState& state, const JsonValue& params) {
  auto found = find_chart_for_command(state, params);
  if (!found) return std::unexpected(std::move(found.error()));
  const auto [sheet_index, position] = *found;
  return run_drawing_edit(state, sheet_index, [&](EditSession& session, Sheet& sheet) -> CommandResult {
    if (position >= sheet.charts.size()) return JsonValue();
    const Chart& chart = sheet.charts[position];
    std::optional<std::pair<std::string, bool>> source;
    if (chart.source) {
      source = std::pair{*chart.source, chart.by_rows};
    } else {
      source = derive_chart_source(chart.series);
    }
    if (!source) return JsonValue();
    const SheetReference ref = split_sheet_reference(source->first);
    std::size_t data_index = sheet_index;
    if (ref.sheet) data_index = session.workbook.sheet_index(*ref.sheet).value_or(sheet_index);
    auto range = parse_range_ref(ref.rest);
    const Sheet* data = session.workbook.sheet(data_index);
    if (!range || data == nullptr) return JsonValue();
    // Trims a source such as whole columns to the area in use. A5:B100 on a sheet used down to row
    // 40 becomes A5:B40; if use ends at row 3, the max keeps row 5, so the end never falls before
    // the start.
    if (auto used = data->used_range()) {
      range->end.row = std::max(range->start.row, std::min(range->end.row, used->end.row));
      range->end.col = std::max(range->start.col, std::min(range->end.col, used->end.col));
    }
    // Checked after the trimming, so the blank tail of a whole-column source does not count
    // towards the limit.
    if (range->rows() * range->cols() > kMaxChartCells) {
      return invalid_params("chart.switchRowColumn", "range too large for a chart");
    }
    const bool by_rows = !source->second;
    std::vector<Series> series = build_series(*data, *range, by_rows);
    Chart& target = sheet.charts[position];
    // A derived block is stored as it was found, before trimming, so the next switch reads it
    // directly instead of deriving it from the rebuilt series.
    if (!target.source) target.source = source->first;
    target.by_rows = by_rows;
    target.series = std::move(series);
    // build_series knows nothing of the chart kind, so a scatter chart needs its x series split
    // off again after each rebuild.
    fix_scatter_series(target.kind, target.series);
    return JsonValue();
  });
}

CommandResult delete_chart_command(EngineState& state, const JsonValue& params) {
  auto found = find_chart_for_command(state, params);
  if (!found) return std::unexpected(std::move(found.error()));
  const auto [sheet_index, position] = *found;
  return run_drawing_edit(state, sheet_index, [&](EditSession&, Sheet& sheet) -> CommandResult {
    // Erasing moves the later charts down one position, so a position must not be kept from one
    // command to the next.
    if (position < sheet.charts.size()) sheet.charts.erase(sheet.charts.begin() + std::ptrdiff_t(position));
    return JsonValue();
  });
}

}  // namespace tavix
