// The chart family: inserting charts, the argument readers and their
// limits, the editing commands on the selected chart, resizing, and a
// chart's record surviving a Word file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/text/tests/expect_results.h"
#include "word/engine/detail/charts.h"
#include "word/engine/tests/objects_fixture.h"
#include "word/engine/tests/sections_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using test::ObjectDoc;
using test::objects_json;

struct ChartDoc : ObjectDoc {
  // The caret stands between "a" and "b", so a chart inserted without moving it first is found at
  // (0, 1).
  ChartDoc() : ObjectDoc("ab\ncd") { caret(at(0, 1)); }

  // The graphic of the object at `p`.
  const Graphic& graphic(const Pos& p) const { return *as<InlineObject::Graphic>(p).graphic; }
  // Only for a graphic that holds a chart record, since the record is dereferenced unchecked. The
  // reference points into the model, so use it before the next edit.
  const ChartSpec& chart(const Pos& p) const { return *graphic(p).chart; }
  // Inserts a chart at the caret; answers its position.
  Pos insert(std::string_view args) {
    // Read before the command runs, because inserting selects the new chart and moves the focus
    // behind it.
    const Pos where = s.selection().focus;
    ok("insert.chart", args);
    return where;
  }
};

// Without a type or data there is nothing to draw, so the command asks the interface to open the
// picker and leaves the text alone. The other arguments are not enough to start an insertion and
// are not checked at this point: the legend "nowhere" raises no error.
TEST(ChartInsert, NoTypeAndNoDataAsksForThePicker) {
  for (std::string_view args : {"{}", R"({"title": "x"})", R"({"legend": "nowhere", "width": 10})"}) {
    SCOPED_TRACE(args);
    ChartDoc d;
    const JsonValue result = d.ok("insert.chart", args);
    // The answer is the plain selection, with no chart in it.
    EXPECT_EQ(result, d.s.selection_value());
    ASSERT_EQ(d.s.ui_requests().size(), 1u);
    EXPECT_EQ(d.s.ui_requests().back(), objects_json(R"({"open": "insertChart"})"));
    EXPECT_EQ(d.s.document().story_text(StoryRef::body()), "ab\ncd");
  }
}

// A type alone is enough: the chart gets sample data, for a pie four categories and a single
// series. The default size is twice as wide as high, and the legend goes to the bottom.
TEST(ChartInsert, PieWithSampleDataIsInsertedAndSelected) {
  ChartDoc d;
  const JsonValue r = d.ok("insert.chart", R"({"type": "pie"})");
  const Pos p = ObjectDoc::at(0, 1);
  const auto& obj = d.as<InlineObject::Graphic>(p);
  EXPECT_FLOAT_EQ(obj.w, 425.19684f);
  EXPECT_FLOAT_EQ(obj.h, 212.59842f);
  EXPECT_EQ(obj.float_.wrap, WrapKind::Inline);
  EXPECT_TRUE(obj.alt.empty());
  const Graphic& g = d.graphic(p);
  EXPECT_EQ(g.kind, GraphicKind::Chart);
  EXPECT_FALSE(g.items.empty()) << "the chart is drawn";
  // The drawing has the same size as the object that holds it; resizing has to keep the two in
  // step.
  EXPECT_FLOAT_EQ(g.w, obj.w);
  EXPECT_FALSE(g.smart_art);
  EXPECT_EQ(r["chart"]["type"], "pie");
  EXPECT_EQ(r["chart"]["categories"], objects_json(R"(["North", "East", "South", "West"])"));
  ASSERT_EQ(r["chart"]["series"].size(), 1u);
  EXPECT_EQ(r["chart"]["series"][0]["name"], "Share");
  EXPECT_EQ(r["chart"]["legend"], "bottom");
  EXPECT_TRUE(r["chart"]["title"].is_null());
  EXPECT_EQ(r["chart"]["dataLabels"], false);
  EXPECT_FLOAT_EQ(r["width"].get<float>(), 425.19684f);
  EXPECT_FLOAT_EQ(r["height"].get<float>(), 212.59842f);
  auto primary = d.s.primary_selected_object();
  ASSERT_TRUE(primary);
  EXPECT_EQ(primary->pos, p) << "the new chart is the selected object";
  // The chart's marker takes three bytes from offset 1, so the selection ends at 4.
  EXPECT_EQ(d.s.selection().focus.off, 4u);
}

// With data but no type the chart is a column chart. "2" is read as a number, while "x" and null
// become empty points that keep their place, so the series still has four points.
TEST(ChartInsert, GivenDataIsReadLeniently) {
  ChartDoc d;
  const JsonValue r = d.ok("insert.chart", R"({"data": {"series": [{"name": "A", "values": [1, "2", "x", null]}]}})");
  const ChartSpec& c = d.chart(ObjectDoc::at(0, 1));
  EXPECT_EQ(c.kind, ChartKind::Column);
  // No categories were given, so four empty ones are added to match the four points.
  EXPECT_EQ(c.categories, std::vector<std::string>(4, "")) << "filled up to the point count";
  ASSERT_EQ(c.series.size(), 1u);
  EXPECT_EQ(c.series[0].values, (std::vector<std::optional<double>>{1.0, 2.0, std::nullopt, std::nullopt}));
  EXPECT_EQ(r["chart"]["series"][0]["values"], objects_json("[1.0, 2.0, null, null]"));
}

TEST(ChartInsert, BadArgumentsChangeNothing) {
  const std::string types = "column|columnStacked|bar|barStacked|line|area|pie|doughnut|scatter";
  // The shape of `data` as the error messages quote it.
  const std::string sig = R"({"categories": [string], "series": [{"name": string, "values": [number|null]}]})";
  struct Case {
    std::string_view args;
    std::string message;
  } cases[] = {
      {R"({"data": {"categories": ["a"]}})", "bad parameters: `data.series` needs at least one series: " + sig},
      {R"({"data": null})", "bad parameters: `data.series` needs at least one series: " + sig},
      {R"({"type": "bar", "data": {"series": []}})", "bad parameters: `data.series` needs at least one series: " + sig},
      {R"({"type": 3})", "bad parameters: `type`: " + types},
      {R"({"type": "piechart"})", "bad parameters: unknown chart type `piechart`: " + types},
      {R"({"type": "pie", "legend": " none"})", "bad parameters: `legend`: right|left|top|bottom|none"},
      {R"({"data": {"categories": "a", "series": [{}]}})", "bad parameters: `categories`: an array of strings"},
      {R"({"data": {"series": {"name": "A"}}})", "bad parameters: `series`: " + sig},
      {R"({"data": {"series": [{"name": "A"}, {"values": "1 2"}]}})",
       "bad parameters: `values`: an array of numbers (null for none)"},
  };
  // A null `data` counts as given and is an error, not a request for the picker. One malformed
  // series refuses the whole call, even when the series before it can be read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ChartDoc d;
    const std::string before = sections_test::doc_text(d.s.document());
    EXPECT_EQ(d.fails("insert.chart", c.args), c.message);
    EXPECT_EQ(sections_test::doc_text(d.s.document()), before);
    // A refused call must not open the picker as a way out.
    EXPECT_TRUE(d.s.ui_requests().empty());
  }
}

// Case is ignored in both texts, and spaces around the type or a legend side are dropped. A null
// type counts as not given, which with data means a column chart. A legend that isn't text falls
// back to the bottom, and no value stands for no legend.
TEST(ChartInsert, TypeAndLegendTexts) {
  struct Case {
    std::string_view args;
    ChartKind kind;
    std::optional<LegendPos> legend;
  } cases[] = {
      {R"({"type": "  PIE "})", ChartKind::Pie, LegendPos::Bottom},
      {R"({"type": "doughnut", "legend": "NONE"})", ChartKind::Doughnut, std::nullopt},
      {R"({"type": "line", "legend": " Left "})", ChartKind::Line, LegendPos::Left},
      {R"({"type": "area", "legend": 4})", ChartKind::Area, LegendPos::Bottom},
      {R"({"type": null, "data": {"series": [{}]}, "legend": "top"})", ChartKind::Column, LegendPos::Top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ChartDoc d;
    const ChartSpec& spec = d.chart(d.insert(c.args));
    EXPECT_EQ(spec.kind, c.kind);
    EXPECT_EQ(spec.legend, c.legend);
  }
}

TEST(ChartInsert, TitleAndDataLabelsFallBackToDefaults) {
  ChartDoc d;
  const ChartSpec& a = d.chart(d.insert(R"({"type": "bar", "title": "Sales", "dataLabels": true})"));
  EXPECT_EQ(a.title, "Sales");
  EXPECT_TRUE(a.data_labels);
  // A second document, so that the reference to the first chart isn't disturbed by another
  // insertion.
  ChartDoc e;
  const ChartSpec& b = e.chart(e.insert(R"({"type": "bar", "title": 5, "dataLabels": "yes"})"));
  // A title that isn't text and a label switch that isn't a boolean are passed over without an
  // error, leaving no title and no labels.
  EXPECT_FALSE(b.title);
  EXPECT_FALSE(b.data_labels);
}

// Each side is held between 36 and 2000, and the width is also limited to the text width, so 5000
// x 5000 becomes 468 x 2000. A width of 1e40 is beyond what a float can hold and gives the
// default, as do a string and null.
TEST(ChartInsert, SizeIsClampedAndFitsTheTextWidth) {
  struct Case {
    std::string_view args;
    float w, h;
  } cases[] = {
      {R"({"type": "bar", "width": 10, "height": 10})", 36, 36},
      {R"({"type": "bar", "width": 5000, "height": 5000})", 468, 2000},
      {R"({"type": "bar", "width": 1e40})", 425.19684f, 212.59842f},
      {R"({"type": "bar", "width": "300", "height": null})", 425.19684f, 212.59842f},
      {R"({"type": "bar", "width": 300.5, "height": 100})", 300.5f, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ChartDoc d;
    const SectionProps sp = d.s.document().section_breaks().front().props;
    // The expected width of 468 depends on the page: 612 less two margins of 72. The check makes a
    // change of the default page show up here rather than as a puzzling chart width.
    ASSERT_FLOAT_EQ(sp.page_w - sp.margin_left - sp.margin_right - sp.gutter, 468) << "a Letter page, 1-inch margins";
    const JsonValue r = d.ok("insert.chart", c.args);
    EXPECT_FLOAT_EQ(r["width"].get<float>(), c.w);
    EXPECT_FLOAT_EQ(r["height"].get<float>(), c.h);
    const auto& obj = d.as<InlineObject::Graphic>(ObjectDoc::at(0, 1));
    EXPECT_FLOAT_EQ(obj.w, c.w);
    EXPECT_FLOAT_EQ(obj.h, c.h);
    // Object and drawing must agree after clamping as well.
    EXPECT_FLOAT_EQ(obj.graphic->w, c.w);
  }
}

TEST(ChartInsert, ReplacesTheSelectedText) {
  ChartDoc d;
  d.s.state().selection = Selection{ObjectDoc::at(0, 0), ObjectDoc::at(0, 2)};
  d.ok("insert.chart", R"({"type": "line"})");
  const Paragraph* p = d.s.document().paragraph_at(ObjectDoc::at(0, 0));
  ASSERT_TRUE(p);
  // The marker is one character but three bytes in UTF-8, and the text size counts bytes.
  EXPECT_EQ(p->text.size(), 3u) << "only the chart's marker is left";
  EXPECT_TRUE(d.object(ObjectDoc::at(0, 0)));
}

// Builds the arguments for a chart with the given number of series, named "S0", "S1" and so on,
// each holding the values 0, 1, 2 up to the count.
JsonValue chart_series_args(std::size_t series, std::size_t values) {
  JsonValue list = JsonValue::array();
  for (std::size_t i = 0; i < series; ++i) {
    JsonValue v = JsonValue::array();
    for (std::size_t k = 0; k < values; ++k) v.push_back(static_cast<double>(k));
    list.push_back(JsonValue{{"name", "S" + std::to_string(i)}, {"values", std::move(v)}});
  }
  return JsonValue{{"data", JsonValue{{"series", std::move(list)}}}};
}

// Three limits apply: 255 series, 4000 points in a series, and a cap on the points of the whole
// chart. Of 30 series with 4000 points, 25 are kept, which makes 100000 points. What goes over is
// cut off without an error.
TEST(ChartInsert, SeriesAndPointLimits) {
  struct Case {
    std::size_t series, values;
    std::size_t kept_series, kept_points;
  } cases[] = {
      {300, 1, 255, 1},
      {30, 4000, 25, 4000},
      {1, 5000, 1, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.series) + " x " + std::to_string(c.values));
    ChartDoc d;
    auto r = d.s.execute("insert.chart", chart_series_args(c.series, c.values));
    ASSERT_TRUE(r) << r.error().display();
    const ChartSpec& spec = d.chart(ObjectDoc::at(0, 1));
    ASSERT_EQ(spec.series.size(), c.kept_series);
    EXPECT_EQ(spec.series.back().values.size(), c.kept_points);
    // The categories are filled up to the points that were kept, not to the number that was sent.
    EXPECT_EQ(spec.categories.size(), c.kept_points);
  }
}

// Numbers and booleans become their text and null becomes empty. Runs of white space shrink to one
// space and are dropped at the ends, so a blank name ends up empty. A long text is cut to 255.
TEST(ChartInsert, CategoryAndNameTexts) {
  ChartDoc d;
  const std::string long_text(300, 'c');
  JsonValue args = {{"data",
                     {{"categories", {7, long_text, nullptr, true, "  x\ty  "}},
                      {"series", {{{"name", "   "}, {"values", {1}}}, {{"name", 2024}}}}}}};
  ASSERT_TRUE(d.s.execute("insert.chart", args));
  const ChartSpec& spec = d.chart(ObjectDoc::at(0, 1));
  // There are more categories than points here, and the extra ones are kept.
  ASSERT_EQ(spec.categories.size(), 5u);
  EXPECT_EQ(spec.categories[0], "7");
  EXPECT_EQ(spec.categories[1], std::string(255, 'c'));
  EXPECT_EQ(spec.categories[2], "");
  EXPECT_EQ(spec.categories[3], "true");
  EXPECT_EQ(spec.categories[4], "x y");
  EXPECT_EQ(spec.series[0].name, "");
  EXPECT_EQ(spec.series[1].name, "2024");
}

TEST(ChartReaders, ValuesFromJson) {
  // White space around the number is dropped, including the no-break and em spaces. The text must
  // be a whole decimal number with at least one digit, so ".5" and "5." pass while "." and "1e"
  // don't. A number too small to hold becomes 0, one too large gives no value. Hex, "nan" and
  // "inf" are refused, as are booleans, arrays and objects.
  expect_results<std::string_view, std::optional<double>>(
      [&](std::string_view json) { return chart_value_from_json(objects_json(json)); }, {
      {"1", 1.0},           {"-2", -2.0},          {R"("2.5")", 2.5},    {R"("  3 ")", 3.0},
      {R"("\u00a04\u2003")", 4.0}, {R"(".5")", 0.5}, {R"("5.")", 5.0},   {R"("+6")", 6.0},
      {R"("-1e2")", -100.0}, {R"("1E-2")", 0.01},  {R"("1e-999")", 0.0}, {"1.5e300", 1.5e300},
      {R"("x")", std::nullopt}, {R"(".")", std::nullopt}, {R"("1e")", std::nullopt}, {R"("e5")", std::nullopt},
      {R"("1 2")", std::nullopt}, {R"("0x10")", std::nullopt}, {R"("nan")", std::nullopt},
      {R"("Infinity")", std::nullopt}, {R"("inf")", std::nullopt}, {R"("1e999")", std::nullopt},
      {R"("")", std::nullopt}, {"null", std::nullopt}, {"true", std::nullopt}, {"[1]", std::nullopt},
      {R"({"v": 1})", std::nullopt},
  });
}

TEST(ChartReaders, SeriesFromJson) {
  // Null fields and an element that isn't an object both give an empty series instead of being
  // skipped, so the series after them keep their index.
  auto read = chart_series_from_json(objects_json(R"([{"name": null, "values": null}, 5,
      {"name": "B", "values": [1, "2.5", " 3 ", "x", null, true, "nan"]}])"), 255);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 3u);
  EXPECT_EQ((*read)[0], ChartSeries{});
  EXPECT_EQ((*read)[1], ChartSeries{});
  EXPECT_EQ((*read)[2].name, "B");
  EXPECT_EQ((*read)[2].values, (std::vector<std::optional<double>>{1.0, 2.5, 3.0, std::nullopt, std::nullopt,
                                                                   std::nullopt, std::nullopt}));
  JsonValue many = JsonValue::array();
  // One value more than a series may hold; the last one is dropped.
  for (int i = 0; i < 4001; ++i) many.push_back(i);
  auto long_series = chart_series_from_json(JsonValue::array({JsonValue{{"values", many}}}), 255);
  ASSERT_TRUE(long_series);
  EXPECT_EQ((*long_series)[0].values.size(), 4000u);
  // A bad `values` fails the whole reading, even though the series before it is fine.
  EXPECT_EQ(chart_series_from_json(objects_json(R"([{"values": [1]}, {"values": "1"}])"), 255).error(),
            "`values`: an array of numbers (null for none)");
  // The second argument is the most series to read. With 1, reading stops before the malformed
  // second element, so its error isn't raised.
  auto limited = chart_series_from_json(objects_json(R"([{}, {"values": "bad"}])"), 1);
  ASSERT_TRUE(limited) << "elements past the most to read are not looked at";
  EXPECT_EQ(limited->size(), 1u);
}

// A document holding a chart at (0, 1), selected.
struct SelectedChart : ChartDoc {
  // This initializer runs after the base class has placed the caret and before the constructor's
  // body selects the chart, so `p` is set by the time `select` needs it.
  Pos p = insert(R"({"type": "column"})");
  SelectedChart() { select(p); }
};

TEST(ChartEdit, TypeKeepsTheData) {
  SelectedChart d;
  // A second handle to the shared graphic. If the command changed it in place, the change would
  // show through this handle, and other holders of the graphic would change with it.
  const SharedBox<Graphic> old = d.as<InlineObject::Graphic>(d.p).graphic;
  const ChartSpec before = d.chart(d.p);
  const JsonValue r = d.ok("chart.type", R"({"type": "Line"})");
  EXPECT_EQ(r["chart"]["type"], "line");
  // The old record with just the kind replaced, so the comparison catches any other field that
  // changed.
  ChartSpec expected = before;
  expected.kind = ChartKind::Line;
  EXPECT_EQ(d.chart(d.p), expected);
  EXPECT_EQ(old->chart->kind, ChartKind::Column) << "the old graphic is not changed in place";
  EXPECT_EQ(d.s.selection(), (Selection{d.p, ObjectDoc::at(0, 4)})) << "the selection stays";
  EXPECT_EQ(d.fails("chart.type"),
            "bad parameters: `type` is required: column|columnStacked|bar|barStacked|line|area|pie|doughnut|scatter");
  // Null counts as not given. The full message is checked just above, so its first 37 characters
  // are enough here.
  EXPECT_EQ(d.fails("chart.type", R"({"type": null})").substr(0, 37), "bad parameters: `type` is required: c");
  // One step back reaches the column chart, which also shows that the two refused calls left no
  // undo step of their own.
  ASSERT_TRUE(d.s.undo_step());
  EXPECT_EQ(d.chart(d.p).kind, ChartKind::Column) << "undo brings the column chart back";
}

TEST(ChartEdit, TitleSwitchesAndSets) {
  SelectedChart d;
  // Without `text` the command switches: a chart with no title gets "Chart Title", one with a
  // title loses it. A null `text` isn't the same as leaving it out, as it removes the title in
  // either state.
  EXPECT_EQ(d.ok("chart.title")["chart"]["title"], "Chart Title");
  EXPECT_TRUE(d.ok("chart.title")["chart"]["title"].is_null());
  EXPECT_EQ(d.ok("chart.title", R"({"text": "Sales 2025"})")["chart"]["title"], "Sales 2025");
  EXPECT_TRUE(d.ok("chart.title", R"({"text": null})")["chart"]["title"].is_null());
  EXPECT_EQ(d.fails("chart.title", R"({"text": 5})"), "bad parameters: `text`: a string, or null for no title");
  // The title is stored as given: surrounding spaces, tabs and the empty text stay.
  for (std::string_view text : {"  Net\tsales ", " ", ""}) {
    SCOPED_TRACE(text);
    // `dump` writes the argument as JSON so that the tab is escaped properly.
    EXPECT_EQ(d.ok("chart.title", JsonValue{{"text", text}}.dump())["chart"]["title"], text);
    // An empty text is still a title and is stored as one; only null means that there is none.
    EXPECT_EQ(d.chart(d.p).title, std::string(text));
  }
}

TEST(ChartEdit, LegendSwitchesAndMoves) {
  SelectedChart d;
  EXPECT_EQ(d.ok("chart.legend", R"({"pos": "left"})")["chart"]["legend"], "left");
  EXPECT_TRUE(d.ok("chart.legend")["chart"]["legend"].is_null());
  // Switching the legend back on puts it at the bottom, not at "left" where it was before.
  EXPECT_EQ(d.ok("chart.legend")["chart"]["legend"], "bottom");
  // `position` is read when `pos` isn't text. An unknown side is reported under the name `pos`,
  // even when it was given as `position`.
  EXPECT_EQ(d.ok("chart.legend", R"({"pos": 3, "position": "top"})")["chart"]["legend"], "top");
  EXPECT_TRUE(d.ok("chart.legend", R"({"pos": "None"})")["chart"]["legend"].is_null());
  EXPECT_EQ(d.fails("chart.legend", R"({"position": "middle"})"), "bad parameters: `pos`: right|left|top|bottom|none");
}

TEST(ChartEdit, DataLabels) {
  SelectedChart d;
  // The rows share one chart, so each starts from the state the row before it left, and their
  // order matters. `value` is another name for `on`; when both are given, `on` decides, as the
  // last row shows.
  expect_results<std::string_view, bool>(
      [&](std::string_view args) { return d.ok("chart.dataLabels", args)["chart"]["dataLabels"]; }, {
      {"{}", true}, {R"({"on": "yes"})", false}, {R"({"on": true})", true},
      {R"({"value": false})", false}, {R"({"on": false, "value": true})", false},
  });
}

// The data may stand under `data` or directly in the arguments, and only the parts that are given
// are replaced. The sample series have four points, so two new categories are padded to four.
TEST(ChartEdit, EditData) {
  SelectedChart d;
  const auto series_before = d.chart(d.p).series;
  d.ok("chart.editData", R"({"categories": ["Q1", "Q2"]})");
  EXPECT_EQ(d.chart(d.p).categories, (std::vector<std::string>{"Q1", "Q2", "", ""})) << "padded to the series";
  EXPECT_EQ(d.chart(d.p).series, series_before);
  d.ok("chart.editData", R"({"data": {"series": [{"name": "Only", "values": [3, 4]}]}})");
  ASSERT_EQ(d.chart(d.p).series.size(), 1u);
  // The new series has two points, but the four categories are not cut down to match.
  EXPECT_EQ(d.chart(d.p).categories, (std::vector<std::string>{"Q1", "Q2", "", ""})) << "categories stay";
  // An empty list is allowed here and clears the series, whereas insertion refuses it.
  d.ok("chart.editData", R"({"data": {"series": []}})");
  EXPECT_TRUE(d.chart(d.p).series.empty());
  // Neither an empty object nor empty arguments give anything to change. When `data` is present it
  // is the one that gets read, so the categories next to the 5 don't count.
  for (std::string_view bad : {R"({"data": {}})", "{}", R"({"data": 5, "categories": ["a"]})"}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(d.fails("chart.editData", bad).starts_with("bad parameters: `data` is required: "));
  }
  EXPECT_EQ(d.fails("chart.editData", R"({"categories": 1})"), "bad parameters: `categories`: an array of strings");
}

TEST(ChartEdit, Availability) {
  const std::string other = "this chart was made in another program: Pennavelo shows it but can't edit it";
  // Builds the refusal text, which names the command and then the reason.
  auto unavailable = [](std::string_view id, std::string_view why) {
    return "not available: " + std::string(id) + ": " + std::string(why);
  };
  {
    SelectedChart d;
    // Offset 4 is right behind the chart's three-byte marker, and that is enough to pick the chart
    // without selecting it.
    d.caret(ObjectDoc::at(0, 4));
    EXPECT_EQ(d.ok("chart.type", R"({"type": "bar"})")["chart"]["type"], "bar") << "a caret just after the chart";
    d.caret(ObjectDoc::at(1, 1));
    EXPECT_EQ(d.fails("chart.title"), unavailable("chart.title", "select a chart first"));
  }
  {
    ChartDoc d;
    // SmartArt is held in a graphic too, so the command has to look at what the graphic contains
    // and not just at the type of the object.
    d.ok("insert.smartArt");
    EXPECT_EQ(d.fails("chart.legend"), unavailable("chart.legend", "select a chart first"));
  }
  {
    ChartDoc d;
    const Pos p = d.add(ObjectDoc::at(1, 0), test::shape_object(ShapeKind::Rectangle, 20, 20));
    d.select(p);
    EXPECT_EQ(d.fails("chart.dataLabels"), unavailable("chart.dataLabels", "select a chart first"));
  }
  {
    ChartDoc d;
    InlineObject::Graphic foreign;
    foreign.w = foreign.h = 100;
    // The graphic is given no chart record, so there is no data to edit. The message then says
    // that the chart can be shown but not edited, instead of asking for a selection.
    foreign.graphic = SharedBox<Graphic>::make(Graphic{});
    const Pos p = d.add(ObjectDoc::at(1, 0), InlineObject(foreign));
    d.select(p);
    for (std::string_view id : {"chart.type", "chart.editData", "chart.title", "chart.legend", "chart.dataLabels"}) {
      SCOPED_TRACE(id);
      // One set of arguments serves all five commands. They are well formed, so the refusal comes
      // from the chart and not from the arguments.
      EXPECT_EQ(d.fails(id, R"({"type": "bar", "categories": []})"), unavailable(id, other));
    }
  }
}

TEST(ChartEdit, ResizingDrawsTheChartAnew) {
  SelectedChart d;
  const ChartSpec spec = d.chart(d.p);
  // Copied before the resize, as the drawing is replaced by it.
  const auto items_before = d.graphic(d.p).items;
  d.ok("picture.size", R"({"width": 200, "height": 150})");
  const Graphic& g = d.graphic(d.p);
  EXPECT_FLOAT_EQ(g.w, 200);
  EXPECT_FLOAT_EQ(g.h, 150);
  EXPECT_EQ(*g.chart, spec);
  EXPECT_FALSE(g.items.empty());
  // Different items show that the chart is laid out again for the new size instead of being
  // stretched, while its data stays the same.
  EXPECT_NE(g.items, items_before);
}

TEST(ChartFile, RecordSurvivesDocx) {
  SelectedChart d;
  // The edits move the record away from the defaults: a gap among the values, a title and a legend
  // on the right. A field lost in the file would otherwise come back as its default and go
  // unnoticed.
  d.ok("chart.editData", R"({"categories": ["Q1", "Q2", "Q3"], "series": [{"name": "Net", "values": [1.5, null, 3]}]})");
  d.ok("chart.title", R"({"text": "Quarterly"})");
  d.ok("chart.legend", R"({"pos": "right"})");
  const ChartSpec spec = d.chart(d.p);
  const std::optional<InlineObject::Graphic> found = test::graphic_after_docx(d.s.document(), d.p);
  ASSERT_TRUE(found) << "a graphic read back from the Word file";
  const auto& g = *found;
  // Both levels are checked because the record is dereferenced next. A graphic without one would
  // still be drawn but could no longer be edited.
  ASSERT_TRUE(g.graphic && g.graphic->chart) << "read back as an editable chart";
  EXPECT_EQ(*g.graphic->chart, spec);
  EXPECT_FLOAT_EQ(g.w, 425.19684f);
}

}  // namespace
}  // namespace tavix::word
