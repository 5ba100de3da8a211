// The charts family: inserting a chart at the caret and changing the type,
// title, legend, data labels and data of the selected one. A chart's
// record is never changed in place: each change draws a new graphic from a
// changed copy and swaps it into the object.
#include <functional>
#include "word/engine/detail/chart_graphics.h"
#include "word/engine/detail/charts.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/json/doc_json_records.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

// Points, at 72 to the inch: 15 / 2.54 * 72 = 425.197, and the height below is half of that. These
// stand in for a side that the arguments don't give.
constexpr float kChartDefaultWidth = 425.19684f;   // 15 cm
constexpr float kChartDefaultHeight = 212.59842f;  // 7.5 cm

// A legend argument: none for "none", else a position.
enum class ChartLegendArg { Keep, Off, At };
// What a legend argument asks for. `pos` counts only when `what` is At. Keep, the default, means
// that no text was given: chart_insert then leaves the sample's legend alone, while chart_legend
// takes it as a request to switch the legend on or off.
struct ChartLegendChoice {
  ChartLegendArg what = ChartLegendArg::Keep;
  LegendPos pos = LegendPos::Bottom;
};

// Compares without regard to ASCII case: "None" and "NONE" match, "none " doesn't. The length is
// checked first, so the loop can index four characters.
bool chart_is_none_word(std::string_view text) {
  if (text.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    // Setting bit 0x20 turns an ASCII capital into its small letter: 'N' is 0x4E and becomes 0x6E,
    // 'n'.
    const char c = static_cast<char>(text[i] | 0x20);
    if (c != "none"[i]) return false;
  }
  return true;
}

// Reads "none" before trying the position names, since it is a choice of its own and not a
// LegendPos. `key` serves only to name the argument in the error message.
std::expected<ChartLegendChoice, SessionError> chart_legend_text(std::string_view text, std::string_view key) {
  if (chart_is_none_word(text)) return ChartLegendChoice{ChartLegendArg::Off, LegendPos::Bottom};
  if (auto pos = parse_legend_position(text)) return ChartLegendChoice{ChartLegendArg::At, *pos};
  return std::unexpected(SessionError::bad_params("`" + std::string(key) + "`: right|left|top|bottom|none"));
}

// Needs `g.chart` to be set, as it is dereferenced unchecked. Callers build the result before they
// move the graphic into the document.
JsonValue chart_result(const Graphic& g) { return graphic_record_result("chart", serialize_value(*g.chart)); }

// The checked arguments of one insertion. `type` may be empty while `data` is set, and
// chart_insert then draws a column chart. An empty `title` means a chart without one.
struct ChartInsertParams {
  std::optional<ChartKind> type;
  std::optional<ChartDataArgs> data;
  std::optional<std::string> title;
  ChartLegendChoice legend;
  bool data_labels = false;
  float width = kChartDefaultWidth;
  float height = kChartDefaultHeight;
};

// None: no type and no data, so the editor's chart type picker opens.
std::expected<std::optional<ChartInsertParams>, SessionError> read_chart_insert_params(const JsonValue& args) {
  ChartInsertParams p;
  auto type = chart_type_param(args);
  if (!type) return std::unexpected(type.error());
  p.type = *type;
  // The type is checked first, so an unknown type is an error and doesn't open the picker. Other
  // arguments alone don't count: {"title": "Sales"} still leads to the picker.
  if (!p.type && !graphic_has_key(args, "data")) return std::optional<ChartInsertParams>();
  if (graphic_has_key(args, "data")) {
    auto data = read_chart_data(args.at("data"));
    if (!data) return std::unexpected(data.error());
    // A new chart can't be drawn from categories alone, so series are demanded here.
    // chart_edit_data has no such check, because the chart it changes already has its own data.
    if (!data->series || data->series->empty()) {
      return std::unexpected(SessionError::bad_params("`data.series` needs at least one series: " +
                                                      std::string(kChartDataSignature)));
    }
    p.data = std::move(*data);
  }
  // A title, legend or dataLabels value of the wrong JSON type is passed over as if it weren't
  // given; only a legend text that names no position is an error.
  if (const JsonValue& t = arg(args, "title"); t.is_string()) p.title = t.get<std::string>();
  if (const JsonValue& l = arg(args, "legend"); l.is_string()) {
    auto legend = chart_legend_text(l.get_ref<const std::string&>(), "legend");
    if (!legend) return std::unexpected(legend.error());
    p.legend = *legend;
  }
  if (const JsonValue& d = arg(args, "dataLabels"); d.is_boolean()) p.data_labels = d.get<bool>();
  p.width = graphic_side_arg(args, "width", kChartDefaultWidth);
  p.height = graphic_side_arg(args, "height", kChartDefaultHeight);
  return std::optional<ChartInsertParams>(std::move(p));
}

Result chart_insert(Session& s, const JsonValue& args) {
  auto read = read_chart_insert_params(args);
  if (!read) return std::unexpected(read.error());
  // An empty inner optional asks for the picker: a request is queued for the editor, the document
  // stays as it was, and the answer is the current selection.
  if (!*read) {
    JsonValue request = JsonValue::object();
    request["open"] = "insertChart";
    s.state().ui_requests.push_back(std::move(request));
    return s.selection_value();
  }
  ChartInsertParams& p = **read;
  // The sample fills whatever the arguments leave open. With a type and no data, its categories
  // and series stay in the chart.
  ChartSpec spec = ChartSpec::sample(p.type.value_or(ChartKind::Column));
  if (p.data) {
    // Given series replace the sample's, so its categories have to go too, even when none were
    // given; otherwise sample names would label the caller's values.
    spec.categories = std::move(p.data->categories).value_or(std::vector<std::string>{});
    spec.series = std::move(*p.data->series);
  }
  // Assigned even when empty, so a title in the sample doesn't survive an insertion that names
  // none.
  spec.title = std::move(p.title);
  if (p.legend.what == ChartLegendArg::Off) spec.legend.reset();
  if (p.legend.what == ChartLegendArg::At) spec.legend = p.legend.pos;
  spec.data_labels = p.data_labels;
  // Only the width is held to the column. In a column of 300 pt the default chart becomes 300 wide
  // and keeps its height of 212.6. The result reports the width used, not the one asked for.
  const float width = std::min(p.width, graphic_column_width(s.state().document));
  auto graphic = SharedBox<Graphic>::make(
      build_chart_graphic(std::move(spec), s.state().document.settings.theme_colors, width, p.height));
  JsonValue out = chart_result(*graphic);
  out["width"] = width;
  out["height"] = p.height;
  if (auto done = insert_graphic_at_selection(s, std::move(graphic), width, p.height); !done) {
    return std::unexpected(done.error());
  }
  return out;
}

// The common course of the editing commands: the change applied to a copy
// of the selected chart's record, drawn anew at the object's size.
Result chart_edit(Session& s, const std::function<void(ChartSpec&)>& change) {
  // `primary` owns the object that `g` points into, so it has to live until the swap below is
  // done.
  auto primary = s.primary_selected_object();
  const auto* g = primary ? primary->object.as<InlineObject::Graphic>() : nullptr;
  // Turns away an empty selection, an object that isn't a graphic, and a graphic without a chart
  // record, such as a plain picture.
  if (!g || !g->graphic || !g->graphic->chart) return std::unexpected(SessionError::not_available("select a chart first"));
  ChartSpec spec = *g->graphic->chart;
  change(spec);
  auto graphic =
      SharedBox<Graphic>::make(build_chart_graphic(std::move(spec), s.state().document.settings.theme_colors, g->w, g->h));
  JsonValue out = chart_result(*graphic);
  if (auto done = swap_object_graphic(s, primary->pos, std::move(graphic)); !done) return std::unexpected(done.error());
  return out;
}

// chart_type_param lets an absent type through, which suits insertion; here there is nothing to
// fall back on, so it is an error.
Result chart_type(Session& s, const JsonValue& args) {
  auto type = chart_type_param(args);
  if (!type) return std::unexpected(type.error());
  if (!*type) return std::unexpected(SessionError::bad_params("`type` is required: " + std::string(kChartTypeList)));
  const ChartKind kind = **type;
  return chart_edit(s, [kind](ChartSpec& spec) { spec.kind = kind; });
}

// `text` has three readings: absent switches the title, null removes it, a string sets it, even an
// empty one. It is checked before chart_edit, so a bad value is reported whether or not a chart is
// selected.
Result chart_title(Session& s, const JsonValue& args) {
  enum class TitleChange { Toggle, Off, Set };
  TitleChange what = TitleChange::Toggle;
  std::string text;
  if (graphic_has_key(args, "text")) {
    const JsonValue& t = args.at("text");
    if (t.is_null()) {
      what = TitleChange::Off;
    } else if (t.is_string()) {
      what = TitleChange::Set;
      text = t.get<std::string>();
    } else {
      return std::unexpected(SessionError::bad_params("`text`: a string, or null for no title"));
    }
  }
  return chart_edit(s, [&](ChartSpec& spec) {
    if (what == TitleChange::Off) spec.title.reset();
    if (what == TitleChange::Set) spec.title = text;
    // Switching off discards the text: "Sales" switched off and on again comes back as "Chart
    // Title".
    if (what == TitleChange::Toggle) {
      if (spec.title) spec.title.reset();
      else spec.title = "Chart Title";
    }
  });
}

Result chart_legend(Session& s, const JsonValue& args) {
  // Points into `args`. `pos` wins when both spellings hold a string; if neither does, `choice`
  // stays at Keep.
  const JsonValue* text = nullptr;
  if (const JsonValue& p = arg(args, "pos"); p.is_string()) text = &p;
  else if (const JsonValue& q = arg(args, "position"); q.is_string()) text = &q;
  ChartLegendChoice choice;
  if (text) {
    auto read = chart_legend_text(text->get_ref<const std::string&>(), "pos");
    if (!read) return std::unexpected(read.error());
    choice = *read;
  }
  return chart_edit(s, [choice](ChartSpec& spec) {
    if (choice.what == ChartLegendArg::Off) spec.legend.reset();
    if (choice.what == ChartLegendArg::At) spec.legend = choice.pos;
    // The old place isn't remembered: a legend on the right, switched off and on again, returns at
    // the bottom.
    if (choice.what == ChartLegendArg::Keep) {
      if (spec.legend) spec.legend.reset();
      else spec.legend = LegendPos::Bottom;
    }
  });
}

Result chart_data_labels(Session& s, const JsonValue& args) {
  std::optional<bool> on = arg_bool(args, "on");
  if (!on) on = arg_bool(args, "value");
  // Without `on` or `value` the current state is inverted, which is why the choice is made inside
  // the change, where the chart's record is at hand.
  return chart_edit(s, [on](ChartSpec& spec) { spec.data_labels = on.value_or(!spec.data_labels); });
}

Result chart_edit_data(Session& s, const JsonValue& args) {
  // The data may sit under `data` or directly in the arguments, so {"series": [...]} works by
  // itself.
  const JsonValue& source = graphic_has_key(args, "data") ? args.at("data") : args;
  const bool any = source.is_object() && (source.contains("categories") || source.contains("series"));
  if (!any) return std::unexpected(SessionError::bad_params("`data` is required: " + std::string(kChartDataSignature)));
  auto data = read_chart_data(source);
  if (!data) return std::unexpected(data.error());
  // The lists are moved out of `data`, so this change can run only once; chart_edit calls it once.
  // A list that wasn't given keeps the chart's own values.
  return chart_edit(s, [&](ChartSpec& spec) {
    if (data->categories) spec.categories = std::move(*data->categories);
    if (data->series) spec.series = std::move(*data->series);
  });
}

}  // namespace

// Insertion needs no selected chart and so has no availability check. The others name
// chart_selection_available, and chart_edit still looks at the selection itself when they run.
void register_chart_commands(std::vector<CommandSpec>& out) {
  out.push_back({"insert.chart", "Chart", "Insert › Illustrations", "",
                 R"({"type"?: "column|columnStacked|bar|barStacked|line|area|pie|doughnut|scatter", "data"?: {"categories": [string], "series": [{"name": string, "values": [number|null]}]}, "title"?: string, "legend"?: "right|left|top|bottom|none", "dataLabels"?: bool, "width"?: pt, "height"?: pt} (no params: the chart type picker))",
                 nullptr, chart_insert, true});
  out.push_back({"chart.type", "Change Chart Type", "Chart Design › Type", "",
                 R"({"type": "column|columnStacked|bar|barStacked|line|area|pie|doughnut|scatter"})",
                 chart_selection_available, chart_type, true});
  out.push_back({"chart.editData", "Edit Data", "Chart Design › Data", "",
                 R"({"data": {"categories"?: [string], "series"?: [{"name": string, "values": [number|null]}]}})",
                 chart_selection_available, chart_edit_data, true});
  out.push_back({"chart.title", "Chart Title", "Chart Design › Chart Layouts › Add Chart Element", "",
                 R"({"text"?: string|null} (no text: switch the title on or off))", chart_selection_available,
                 chart_title, true});
  out.push_back({"chart.legend", "Legend", "Chart Design › Chart Layouts › Add Chart Element", "",
                 R"({"pos"?: "right|left|top|bottom|none"} (no pos: switch the legend on or off))",
                 chart_selection_available, chart_legend, true});
  out.push_back({"chart.dataLabels", "Data Labels", "Chart Design › Chart Layouts › Add Chart Element", "",
                 R"({"on"?: bool} (no value: switch the data labels on or off))", chart_selection_available,
                 chart_data_labels, true});
}

}  // namespace tavix::word
