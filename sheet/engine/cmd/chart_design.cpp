// The Chart Design and Format tabs' commands: chart elements, quick
// layouts, colour sets, the chart's data, its type, its place, the colour
// of one series, and a shape's fill, outline and quarter turn.
//
// Each reads its parameters, then finds its chart on the active sheet (the
// `chart` id, else the sheet's last chart), then changes it in one edit.
// Parameter errors come before the lookup's, and the lookup's before the
// body's; every failure leaves the workbook as it was.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "sheet/engine/cmd/chart_commands.h"
#include "sheet/engine/cmd/sheet_filters.h"
#include "sheet/engine/cmd/table_commands.h"
#include "sheet/engine/detail/chart_title.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/edit_support.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/params.h"
#include "sheet/formula/print.h"

namespace tavix {

namespace {

// Shared by the element command and the trendline reader, so a bad trendline type is reported
// under the same command as an unknown element.
constexpr std::string_view kAddElement = "chart.addElement";
constexpr std::string_view kSelectData = "chart.selectData";

// Holds indices, not a pointer: the lookup reads a const workbook, while the edit is handed its
// own writable sheet, so the chart has to be reached again through `sheet` and `position`.
struct ChartAt {
  std::size_t sheet = 0;
  std::size_t position = 0;
  uint32_t id = 0;
};

// An id that matches no chart is an error and does not fall back to the last chart; the fallback
// applies only when `param_u32` gives no value.
std::expected<ChartAt, std::string> find_chart_on_active_sheet(const EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& workbook = *window->workbook;
  const std::size_t s = workbook.active_sheet;
  const Sheet* sheet = workbook.sheet(s);
  if (sheet != nullptr && !sheet->charts.empty()) {
    if (auto id = param_u32(params, "chart")) {
      for (std::size_t i = 0; i < sheet->charts.size(); ++i) {
        if (sheet->charts[i].id == *id) return ChartAt{s, i, *id};
      }
    } else {
      // The non-empty test above keeps `size() - 1` from wrapping. With three charts and no id,
      // this is position 2.
      return ChartAt{s, sheet->charts.size() - 1, sheet->charts.back().id};
    }
  }
  // One answer for three cases: the active sheet cannot be found, it has no charts, or the id
  // matches none of them.
  return invalid_params("chart", "no chart on this sheet");
}

// Runs a change of the chart in an edit; answers {"chart": id}.
template <class Change>
CommandResult change_chart(EngineState& state, const ChartAt& at, Change&& change) {
  // `change` gets the chart by reference and may refuse by returning an error text, which becomes
  // the command's failure. The position is tested again because it was found before the edit
  // began.
  return run_drawing_edit(state, at.sheet, [&](EditSession&, Sheet& sheet) -> CommandResult {
    if (at.position >= sheet.charts.size()) return invalid_params("chart", "no such chart");
    Chart& chart = sheet.charts[at.position];
    if (auto refused = change(chart); !refused) return std::unexpected(std::move(refused.error()));
    return JsonValue{{"chart", chart.id}};
  });
}

using Done = std::expected<void, std::string>;

// Reads all the settings before any series is touched, so an unknown type adds no trendline
// anywhere.
std::expected<Trendline, std::string> read_trendline_params(const JsonValue& params) {
  Trendline t;
  // A missing, negative, infinite or NaN count becomes 0 instead of an error; fractions are kept.
  auto periods = [&](std::string_view key) {
    const std::optional<double> v = param_number(params, key);
    return v && std::isfinite(*v) && *v >= 0 ? *v : 0.0;
  };
  t.forward = periods("forward");
  t.backward = periods("backward");
  t.display_equation = param_bool(params, "displayEquation").value_or(false);
  t.display_r_squared = param_bool(params, "displayRSquared").value_or(false);
  const std::string_view type = param_str(params, "type").value_or("linear");
  if (type == "linear") {
    t.kind = TrendlineKind::of(TrendlineType::Linear);
  } else if (type == "exponential") {
    t.kind = TrendlineKind::of(TrendlineType::Exponential);
  } else if (type == "logarithmic") {
    t.kind = TrendlineKind::of(TrendlineType::Logarithmic);
  } else if (type == "power") {
    t.kind = TrendlineKind::of(TrendlineType::Power);
  } else if (type == "polynomial") {
    // The order is clamped, not refused: none gives 2, 1 gives 2 and 9 gives 6.
    t.kind = TrendlineKind::polynomial(std::clamp<uint32_t>(param_u32(params, "order").value_or(2), 2, 6));
  } else if (type == "movingAverage") {
    // The period is clamped the same way to 2..255, so 1 becomes 2 and 300 becomes 255.
    t.kind = TrendlineKind{TrendlineType::MovingAverage,
                           std::clamp<uint32_t>(param_u32(params, "period").value_or(2), 2, 255)};
  } else if (type == "linearForecast") {
    t.kind = TrendlineKind::of(TrendlineType::Linear);
    // A plain linear trendline run two periods ahead unless the caller asked for a positive
    // distance. A `forward` of -1 was already turned into 0 above, so it also ends up as 2.
    if (t.forward == 0) t.forward = 2;
  } else {
    return invalid_params(kAddElement, "unknown trendline type `" + std::string(type) + "`");
  }
  return t;
}

// On: present axis titles stay, missing ones read "Axis Title"; off: none.
void show_axis_titles(Chart& chart, bool on) {
  if (on) {
    // Tests whether a title is present, not whether it has text, so a present but empty axis title
    // is kept as it is.
    if (!chart.x_title) chart.x_title = std::string(default_axis_title());
    if (!chart.y_title) chart.y_title = std::string(default_axis_title());
  } else {
    chart.x_title.reset();
    chart.y_title.reset();
  }
}

}  // namespace

// With no parameters this gives the sheet's last chart a default title. The element word is judged
// inside the edit, so an unknown element is reported only once a chart has been found.
CommandResult add_chart_element_command(EngineState& state, const JsonValue& params) {
  const std::string element(param_str(params, "element").value_or("title"));
  const bool on = param_bool(params, "on").value_or(true);
  const std::optional<std::string_view> position = param_str(params, "position");
  auto at = find_chart_on_active_sheet(state, params);
  if (!at) return std::unexpected(std::move(at.error()));
  return change_chart(state, *at, [&](Chart& chart) -> Done {
    if (element == "title") {
      if (on) {
        // Text already there is left alone, and so is its placeholder flag; only an absent or
        // empty title gets the default text and the flag that marks it as such.
        if (!chart.title || chart.title->empty()) {
          chart.title = std::string(kDefaultChartTitle);
          chart.title_placeholder = true;
        }
      } else {
        // Off stores a present but empty title, not an absent one. The test in the on branch
        // treats both as missing, so switching the title on again brings the default text back.
        chart.title = std::string();
        chart.title_placeholder.reset();
      }
    } else if (element == "legend") {
      // Off wins over any `position`. When on, a missing or unknown position fails the three
      // comparisons and lands on the bottom.
      if (!on) {
        chart.legend = LegendPosition::None;
      } else if (position == "right") {
        chart.legend = LegendPosition::Right;
      } else if (position == "left") {
        chart.legend = LegendPosition::Left;
      } else if (position == "top") {
        chart.legend = LegendPosition::Top;
      } else {
        chart.legend = LegendPosition::Bottom;
      }
    } else if (element == "dataLabels") {
      chart.data_labels = on;
    } else if (element == "gridlines") {
      chart.gridlines = on;
    } else if (element == "axisTitles") {
      show_axis_titles(chart, on);
    } else if (element == "smooth") {
      for (Series& s : chart.series) s.smooth = on;
    } else if (element == "trendline") {
      // The series to work on, as indices. An explicit index past the end is refused, while no
      // index means all the chart's series.
      std::vector<std::size_t> selected;
      if (auto one = param_u32(params, "series")) {
        if (*one >= chart.series.size()) return invalid_params(kAddElement, "no such series");
        selected.push_back(*one);
      } else {
        for (std::size_t i = 0; i < chart.series.size(); ++i) selected.push_back(i);
      }
      // Removal drops every trendline of the selected series and returns before the type is read,
      // so a bad `type` does not matter when switching off.
      if (!on) {
        for (const std::size_t i : selected) chart.series[i].trendlines.clear();
        return {};
      }
      auto trendline = read_trendline_params(params);
      if (!trendline) return std::unexpected(std::move(trendline.error()));
      // `trendline_series` turns the selection into the one that is used. Its result is bounded
      // again before indexing, and an empty result is refused so the command does not succeed
      // without adding anything.
      selected = trendline_series(chart, std::move(selected));
      std::erase_if(selected, [&](std::size_t i) { return i >= chart.series.size(); });
      if (selected.empty()) {
        return invalid_params(kAddElement, "trendlines need a 2-D column, bar, line, area, scatter or bubble series");
      }
      // Appends, so running the command twice leaves two trendlines on each series. Each series
      // gets its own copy of the same settings.
      for (const std::size_t i : selected) chart.series[i].trendlines.push_back(*trendline);
    } else {
      return invalid_params(kAddElement, "unknown element `" + element + "`");
    }
    return {};
  });
}

CommandResult quick_layout_command(EngineState& state, const JsonValue& params) {
  // Layout 1 has no case of its own: it shares the default branch with every number outside 2 to
  // 6, so layout 9 gives the same chart as layout 1.
  const uint32_t layout = param_u32(params, "layout").value_or(1);
  auto at = find_chart_on_active_sheet(state, params);
  if (!at) return std::unexpected(std::move(at.error()));
  return change_chart(state, *at, [&](Chart& chart) -> Done {
    bool titles = false;  // keep present axis titles, give the others "Axis Title"
    switch (layout) {
      case 2: chart.legend = LegendPosition::Top; chart.data_labels = true; chart.gridlines = false; break;
      case 3: chart.legend = LegendPosition::Bottom; chart.data_labels = false; chart.gridlines = true; break;
      case 4: chart.legend = LegendPosition::Bottom; chart.data_labels = true; chart.gridlines = false; break;
      case 5: chart.legend = LegendPosition::None; chart.data_labels = false; chart.gridlines = true; titles = true; break;
      case 6: chart.legend = LegendPosition::Right; chart.data_labels = false; chart.gridlines = true; titles = true; break;
      default: chart.legend = LegendPosition::Right; chart.data_labels = false; chart.gridlines = true; break;
    }
    // Runs for every layout, so those other than 5 and 6 remove axis titles, including ones with
    // custom text. The chart title is not touched by any layout.
    show_axis_titles(chart, titles);
    return {};
  });
}

namespace {

// Clamping in 64 bits before the cast means the narrowing to 16 bits cannot change the value.
int16_t clamp_tint(int64_t tint) { return static_cast<int16_t>(std::clamp<int64_t>(tint, -800, 800)); }

// The accent a palette word "accent<n>" names: every leading "accent"
// removed, then an optional "+" and a number up to 255; 0 or anything
// unreadable is accent 1, above 6 is accent 6.
uint32_t accent_number(std::string_view word) {
  while (word.starts_with("accent")) word.remove_prefix(6);
  // `std::from_chars` does not accept a plus sign, so it is taken off first; "accent+3" then reads
  // as 3.
  if (word.starts_with("+")) word.remove_prefix(1);
  uint32_t n = 0;
  // The number must use up the whole rest of the word. "accent2" gives 2, "accent9" gives 6, and
  // "accent", "accent0", "accent2x" and "accent300" all give 1.
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
  if (word.empty() || ec != std::errc() || end != word.data() + word.size() || n > 255 || n == 0) return 1;
  return std::min<uint32_t>(n, 6);
}

}  // namespace

CommandResult change_colors_command(EngineState& state, const JsonValue& params) {
  // Stays empty when no array is given. An array without one readable colour leaves an empty list,
  // which the edit treats like no list, so the palette word decides.
  std::optional<std::vector<Color>> colors;
  if (const JsonValue* list = param_value(params, "colors"); list != nullptr && list->is_array()) {
    colors.emplace();
    for (const JsonValue& item : *list) {
      if (!item.is_string()) continue;
      // Unreadable items are dropped and the rest close up, so the second item colours the first
      // series when the first item is bad.
      if (auto rgb = parse_rgb_hex(item.get<std::string>())) colors->push_back(Color::from_rgb(*rgb));
    }
  }
  const std::string palette(param_str(params, "palette").value_or("colorful"));
  auto at = find_chart_on_active_sheet(state, params);
  if (!at) return std::unexpected(std::move(at.error()));
  return change_chart(state, *at, [&](Chart& chart) -> Done {
    // An explicit list comes before the palette word, and every series is rewritten, so colours
    // set one by one earlier are lost.
    for (std::size_t i = 0; i < chart.series.size(); ++i) {
      std::optional<Color>& color = chart.series[i].color;
      const auto n = static_cast<int64_t>(std::min<std::size_t>(i, 100000));
      if (colors && !colors->empty()) {
        // The list repeats when it is shorter than the series: with three colours, series index 3
        // takes the first one again.
        color = (*colors)[i % colors->size()];
      } else if (palette == "monochrome") {
        // One theme colour in steps of tint: series 0 gets -400, series 2 gets 0 and series 6
        // reaches the limit of 800. Later series share that last tint.
        color = Color::from_theme(4, clamp_tint(200 * n - 400));
      } else if (palette.size() >= 6 && palette.starts_with("accent")) {
        // Accents 1 to 6 become theme indices 4 to 9, so "accent1" uses the same theme colour as
        // "monochrome". Tints start at -500 and rise by 250, reaching the limit at series 6.
        color = Color::from_theme(static_cast<uint8_t>(accent_number(palette) + 3), clamp_tint(250 * n - 500));
      } else {
        // Any other word, including the default "colorful", clears the series' own colour.
        color.reset();
      }
    }
    return {};
  });
}

namespace {

// Reads one UTF-8 character at `at`, which must lie before the end of the text, and sets `length`
// to the bytes it took, whether or not it is a space. Ill-formed bytes give a negative `c` and
// count as content.
bool is_unicode_space(std::string_view text, std::size_t at, std::size_t& length) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t i = static_cast<int32_t>(at);
  UChar32 c = 0;
  U8_NEXT(bytes, i, static_cast<int32_t>(text.size()), c);
  length = std::size_t(i) - at;
  return c >= 0 && u_isUWhiteSpace(c);
}

// The text without Unicode white space at either end.
std::string_view trim_unicode_space(std::string_view text) {
  std::size_t start = 0;
  std::size_t length = 0;
  while (start < text.size() && is_unicode_space(text, start, length)) start += length;
  // The end is found by scanning forward, since characters vary in byte length and are decoded
  // from their first byte. For " a b ", `start` is 1 and `last_content` moves to 2 and then 4,
  // giving "a b". Text of nothing but spaces gives an empty view.
  std::size_t end = start;
  std::size_t last_content = start;
  while (end < text.size()) {
    if (is_unicode_space(text, end, length)) {
      end += length;
    } else {
      // At least one byte is taken each time, so the loop is sure to end.
      end += std::max<std::size_t>(length, 1);
      last_content = end;
    }
  }
  return text.substr(start, last_content - start);
}

// The name is copied from the sheet found, not from the text, so a range written without a sheet
// still has a name to put into the reference texts.
struct SheetBlock {
  std::size_t sheet = 0;
  std::string sheet_name;
  RangeRef range;
};

// "Sheet!A1:B2" or "A1:B2" (the active sheet) after any leading "=".
std::expected<SheetBlock, std::string> read_sheet_block(const Workbook& workbook, std::string_view text,
                                                        std::string_view not_a_range) {
  while (text.starts_with("=")) text.remove_prefix(1);
  const SheetReference ref = split_sheet_reference(text);
  SheetBlock block;
  block.sheet = workbook.active_sheet;
  // The sheet is settled before the range is parsed, so when both are wrong the answer names the
  // sheet.
  if (ref.sheet) {
    auto index = workbook.sheet_index(*ref.sheet);
    if (!index) return invalid_params(kSelectData, "no such sheet");
    block.sheet = *index;
  }
  const Sheet* sheet = workbook.sheet(block.sheet);
  if (sheet == nullptr) return no_workbook();
  block.sheet_name = sheet->name;
  auto range = parse_range_ref(ref.rest);
  if (!range) return invalid_params(kSelectData, not_a_range);
  block.range = *range;
  return block;
}

}  // namespace

// Everything is parsed and the new series are built from the read-only workbook before the chart
// is looked up. The edit then applies the parts in a fixed order: new range, removals, categories.
CommandResult select_data_command(EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& workbook = *window->workbook;
  struct NewData {
    std::vector<Series> series;
    std::string source;
    bool by_rows = false;
  };
  std::optional<NewData> data;
  if (auto text = param_str(params, "range")) {
    auto block = read_sheet_block(workbook, *text, "not a range");
    if (!block) return std::unexpected(std::move(block.error()));
    if (block->range.rows() * block->range.cols() > kMaxChartCells) {
      return invalid_params(kSelectData, "range too large for a chart");
    }
    NewData d;
    // Without `byRows` the shape decides: 3 rows by 5 columns runs along rows because 5 is more
    // than 3 + 1, while 3 by 4 runs along columns.
    d.by_rows = param_bool(params, "byRows").value_or(series_by_rows(block->range));
    d.series = build_series(*workbook.sheet(block->sheet), block->range, d.by_rows);
    d.source = quote_sheet_name(block->sheet_name) + "!" + block->range.to_a1();
    data = std::move(d);
  }
  // Outer: categories given; inner: the new text, none to clear.
  std::optional<std::optional<std::string>> categories;
  if (auto text = param_str(params, "categories")) {
    std::string_view trimmed = trim_unicode_space(*text);
    // Empty text, or nothing but equals signs, asks for the categories to be cleared. `emplace()`
    // sets the outer optional and leaves the inner one empty, which differs from the parameter
    // being absent.
    if (trimmed.find_first_not_of('=') == std::string_view::npos) {
      categories.emplace();
    } else {
      auto block = read_sheet_block(workbook, trimmed, "`categories` is not a range");
      if (!block) return std::unexpected(std::move(block.error()));
      // Both corners are written even when the block is a single cell, so the text has the form
      // start:end in every case.
      categories.emplace(quote_sheet_name(block->sheet_name) + "!" + block->range.start.to_a1() + ":" +
                         block->range.end.to_a1());
    }
  }
  std::vector<uint64_t> remove;
  if (const JsonValue* list = param_value(params, "removeSeries"); list != nullptr && list->is_array()) {
    remove = json_index_list(*list);
    // Sorted so the edit can walk the list from its end, and without duplicates because a repeated
    // index would remove a second series that had moved into the gap.
    std::sort(remove.begin(), remove.end());
    remove.erase(std::unique(remove.begin(), remove.end()), remove.end());
  }
  // A `removeSeries` array that is empty or holds no usable index counts as not given.
  if (!data && !categories && remove.empty()) {
    return invalid_params(kSelectData, "missing `range`, `categories` or `removeSeries`");
  }
  auto at = find_chart_on_active_sheet(state, params);
  if (!at) return std::unexpected(std::move(at.error()));
  return change_chart(state, *at, [&](Chart& chart) -> Done {
    if (data) {
      chart.series = data->series;
      // Done here and not with `build_series` because it depends on the kind of the chart, which
      // is known only once the chart is in hand.
      fix_scatter_series(chart.kind, chart.series);
      chart.source = data->source;
      chart.by_rows = data->by_rows;
    }
    // Highest index first, so each removal leaves the smaller indices valid. They count within the
    // new series when a range came too. Indices past the end are ignored, and the last remaining
    // series stays: removing 0, 1 and 2 from three series erases 2 and 1 and keeps 0.
    for (auto it = remove.rbegin(); it != remove.rend(); ++it) {
      if (*it < chart.series.size() && chart.series.size() > 1) {
        chart.series.erase(chart.series.begin() + std::ptrdiff_t(*it));
      }
    }
    // Comes last, so the given categories replace those the new range brought, on every series
    // that is left.
    if (categories) {
      for (Series& s : chart.series) s.categories = *categories;
    }
    return {};
  });
}

CommandResult change_chart_type_command(EngineState& state, const JsonValue& params) {
  return execute_command(state, "chart.set", params);
}

CommandResult move_chart_command(EngineState& state, const JsonValue& params) {
  auto at = find_chart_on_active_sheet(state, params);
  if (!at) return std::unexpected(std::move(at.error()));
  // The window needs no null test: the lookup above fails when there is none.
  const Workbook& workbook = *state.active_window()->workbook;
  std::size_t target = at->sheet;
  if (auto name = param_str(params, "sheet")) {
    auto index = workbook.sheet_index(*name);
    if (!index) return invalid_params("chart.move", "no such sheet");
    target = *index;
  }
  // The target sheet has to be settled first, because it is passed along for reading the cell.
  auto cell = param_cell_named(state, params, "at", target);
  if (!cell) return std::unexpected(std::move(cell.error()));
  // Uses `run_edit` directly because two sheets may be written. Each goes through
  // `drawing_sheet_mut`, so protection on either one refuses the move.
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    auto writable_from = drawing_sheet_mut(session, at->sheet);
    if (!writable_from) return std::unexpected(std::move(writable_from.error()));
    Sheet* from = *writable_from;
    if (at->position >= from->charts.size()) return invalid_params("chart", "no such chart");
    Chart chart = std::move(from->charts[at->position]);
    from->charts.erase(from->charts.begin() + std::ptrdiff_t(at->position));
    // Without an `at` cell the chart keeps its anchor cell on the new sheet.
    if (*cell) chart.anchor.cell = **cell;
    // The chart is already off its old sheet here, so a refusal relies on the failed edit being
    // dropped whole. `from` is not used past this point.
    auto writable_to = drawing_sheet_mut(session, target);
    if (!writable_to) return std::unexpected(std::move(writable_to.error()));
    Sheet* to = *writable_to;
    // Appending makes the moved chart the last of its sheet, and so the default for later commands
    // without an id. This holds for a move within one sheet too: moving the first of A, B, C gives
    // B, C, A.
    to->charts.push_back(std::move(chart));
    return JsonValue();
  });
}

CommandResult format_selection_command(EngineState& state, const JsonValue& params) {
  const uint32_t series = param_u32(params, "series").value_or(0);
  // Stays empty when the colour is missing or unreadable, and the edit then clears the series'
  // colour instead of failing.
  std::optional<Color> color;
  if (auto text = param_str(params, "color")) {
    if (auto rgb = parse_rgb_hex(*text)) color = Color::from_rgb(*rgb);
  }
  auto at = find_chart_on_active_sheet(state, params);
  if (!at) return std::unexpected(std::move(at.error()));
  return change_chart(state, *at, [&](Chart& chart) -> Done {
    // A series index past the end changes nothing, yet the command still succeeds and answers with
    // the chart's id.
    if (series < chart.series.size()) chart.series[series].color = color;
    return {};
  });
}

namespace {

enum class ShapePart : uint8_t { Fill, Line };

// The shape the `id` names on the active sheet, else its last shape.
CommandResult change_shape(EngineState& state, const JsonValue& params, ShapePart part) {
  // Without a readable colour the default-constructed `Color` is written, so the shape's part is
  // overwritten in either case.
  Color color;
  if (auto text = param_str(params, "color")) {
    if (auto rgb = parse_rgb_hex(*text)) color = Color::from_rgb(*rgb);
  }
  const std::optional<uint32_t> id = param_u32(params, "id");
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const std::size_t s = window->workbook->active_sheet;
  return run_drawing_edit(state, s, [&](EditSession&, Sheet& sheet) -> CommandResult {
    Shape* shape = nullptr;
    // An id that matches no shape is refused below and does not fall back to the last shape.
    if (id) {
      for (Shape& candidate : sheet.shapes) {
        if (candidate.id == *id) {
          shape = &candidate;
          break;
        }
      }
    } else if (!sheet.shapes.empty()) {
      shape = &sheet.shapes.back();
    }
    if (shape == nullptr) return invalid_params("shape", "no such shape");
    switch (part) {
      case ShapePart::Fill: shape->fill = color; break;
      case ShapePart::Line: shape->line = color; break;
    }
    return JsonValue();
  });
}

}  // namespace

CommandResult shape_fill_command(EngineState& state, const JsonValue& params) {
  if (param_str(params, "kind") == "shape") return change_shape(state, params, ShapePart::Fill);
  return format_selection_command(state, params);
}

// Unlike the fill command it does not look at `kind`: the target is a shape in every case.
CommandResult shape_outline_command(EngineState& state, const JsonValue& params) {
  return change_shape(state, params, ShapePart::Line);
}

std::vector<uint64_t> json_index_list(const JsonValue& array) {
  std::vector<uint64_t> out;
  if (!array.is_array()) return out;
  for (const JsonValue& item : array) {
    // Unsigned values are tested first because those above the signed 64-bit range could not be
    // read through `int64_t`. The second branch takes non-negative values that are stored as
    // signed.
    if (item.is_number_unsigned()) {
      out.push_back(item.get<uint64_t>());
    } else if (item.is_number_integer() && item.get<int64_t>() >= 0) {
      out.push_back(uint64_t(item.get<int64_t>()));
    }
  }
  return out;
}

}  // namespace tavix
