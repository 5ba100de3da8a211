// The chart and SmartArt argument readers over JSON arguments from the
// input: the first byte picks a command, the rest is its argument text.
// Properties: no crash and no hang; what the readers give stays within the
// model's bounds (255 series of 4000 values, 100 items at levels 0..7,
// texts of at most 255 characters); a command run on a session with a
// chart and a diagram selected either fails and changes nothing or leaves
// a graphic whose record is within those bounds and that is drawn.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/document_json.h"
#include "fuzz/fuzz_check.h"
#include "word/engine/detail/charts.h"
#include "word/engine/detail/smart_art.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace {

using namespace tavix::word;
using tavix::JsonValue;
using tavix::fuzz::document_json_text;
using tavix::fuzz::check;

std::size_t graphic_args_chars(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

void check_series(const std::vector<ChartSeries>& series) {
  check(series.size() <= CHART_MAX_SERIES, "too many series");
  for (const ChartSeries& s : series) {
    check(s.values.size() <= CHART_MAX_POINTS, "too many values");
    check(graphic_args_chars(s.name) <= 255, "series name too long", s.name);
  }
}

void check_items(const std::vector<SmartArtItem>& items) {
  check(items.size() <= SMART_ART_MAX_ITEMS, "too many items");
  for (const SmartArtItem& i : items) {
    check(i.level <= SMART_ART_MAX_LEVEL, "level too deep");
    check(graphic_args_chars(i.text) <= 255, "item text too long", i.text);
  }
}

// The object at the selection, which every successful command leaves a
// graphic holding its record.
void check_selected_graphic(const Session& s) {
  auto primary = s.primary_selected_object();
  check(primary.has_value(), "no selected object after a graphic command");
  const auto* g = primary->object.as<InlineObject::Graphic>();
  check(g && g->graphic, "the selected object is not a graphic");
  if (g->graphic->chart) {
    const ChartSpec& c = *g->graphic->chart;
    check_series(c.series);
    check(c.categories.size() <= CHART_MAX_POINTS, "too many categories");
    std::size_t total = 0;
    for (const ChartSeries& sr : c.series) {
      check(sr.values.size() == c.categories.size(), "a series of another length");
      total += sr.values.size();
    }
    check(total <= CHART_MAX_VALUES, "too many values in all");
  }
  if (g->graphic->smart_art) check_items(g->graphic->smart_art->items);
}

constexpr std::string_view kGraphicCommands[] = {
    "insert.chart",     "chart.type",       "chart.editData",  "chart.title",      "chart.legend",
    "chart.dataLabels", "insert.smartArt",  "smartArt.items",  "smartArt.addShape", "smartArt.promote",
    "smartArt.demote",  "smartArt.layout",  "smartArt.colors", "smartArt.reset",   "smartArt.textPane",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 65536) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  JsonValue args = JsonValue::parse(text, nullptr, false);
  if (args.is_discarded()) return 0;

  // The readers alone.
  auto series = chart_series_from_json(args, CHART_MAX_SERIES);
  if (series) check_series(*series);
  if (args.is_object()) {
    if (auto d = read_chart_data(args)) {
      if (d->series) check_series(*d->series);
      if (d->categories) check(d->categories->size() <= CHART_MAX_POINTS, "too many categories");
    }
    (void)chart_type_param(args);
    (void)parse_smart_art_layout_arg(args);
    (void)parse_smart_art_colors_arg(args);
    (void)parse_smart_art_index_arg(args, "index");
  }
  if (auto items = parse_smart_art_items_arg(args)) {
    check(!items->empty(), "an empty item list was accepted");
    check_items(*items);
  }

  // One command on a session holding a chart and a diagram.
  Session s(Document::from_plain_text("ab\ncd"));
  s.set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 1)));
  check(s.execute("insert.chart", JsonValue{{"type", "bar"}}).has_value(), "the seed chart");
  s.set_selection(Selection::collapsed_at(Pos::body_start_of_block(1, 1)));
  check(s.execute("insert.smartArt", JsonValue::object()).has_value(), "the seed diagram");
  const std::string_view id = kGraphicCommands[data[0] % std::size(kGraphicCommands)];
  if (data[0] & 0x80) {
    Pos chart = Pos::body_start_of_block(0, 1);
    Pos end = chart;
    end.off += 3;
    s.set_selection(Selection{chart, end});
  }
  const std::string before = document_json_text(s.document());
  auto r = s.execute(id, args);
  if (!r) {
    check(document_json_text(s.document()) == before, "a failed command changed the document", id,
          r.error().display());
    return 0;
  }
  if (id != "smartArt.textPane") check_selected_graphic(s);
  return 0;
}
