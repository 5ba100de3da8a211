// Model records as JSON values for command results: the members and forms
// of the workbook file, keys in byte order, 32-bit numbers widened exactly.
#include "sheet/engine/detail/object_json.h"

#include <gtest/gtest.h>

#include <limits>

#include "sheet/engine/detail/style_json.h"

namespace tavix {
namespace {

// Turns model records into JSON and compares most of them as dumped text, which pins key order,
// number form and the choice between null and absent in one check. Whole records go through this
// helper, while rules, trendlines and colours have their own conversion functions. A failed
// conversion is reported with its error and gives a null value, so the test carries on; a fatal
// assertion could not be used in a function that returns a value.
JsonValue value_of(const auto& record) {
  JsonConversion v = record_to_json_value(record);
  EXPECT_TRUE(v.has_value()) << (v ? "" : v.error());
  return v ? *v : JsonValue();
}

TEST(RecordJsonValue, PageSetupOfANewSheet) {
  const JsonValue v = value_of(PrintSettings{});
  EXPECT_EQ(v["scale"], 100);
  EXPECT_EQ(v["orientation"], "Portrait");
  // The text is compared because it shows the widening: a 32-bit 0.7 becomes 0.699999988079071 as
  // a double, while 0.75 is exact in both.
  EXPECT_EQ(v["margins"].dump(),
            "[0.699999988079071,0.699999988079071,0.75,0.75,0.30000001192092896,0.30000001192092896]");
  // Guards the full set of members: one added or dropped fails here even if no other line names
  // it.
  EXPECT_EQ(v.size(), 24u);
  EXPECT_TRUE(v["print_area"].is_null());
  EXPECT_TRUE(v["fit_to"].is_null());
  EXPECT_EQ(v["row_breaks"], JsonValue::array());
  EXPECT_EQ(v["hf_scale_with_doc"], true);

  PrintSettings set;
  // Corners are given as row, then column, but the output lists col first because its keys are
  // sorted.
  set.print_area = RangeRef{{1, 2}, {3, 4}};
  set.title_rows = std::pair<uint32_t, uint32_t>{0, 1};
  set.fit_to = std::pair<uint16_t, uint16_t>{1, 0};
  set.row_breaks = {10, 20};
  const JsonValue w = value_of(set);
  EXPECT_EQ(w["print_area"].dump(), R"({"end":{"col":4,"row":3},"start":{"col":2,"row":1}})");
  EXPECT_EQ(w["title_rows"].dump(), "[0,1]");
  EXPECT_EQ(w["fit_to"].dump(), "[1,0]");
  EXPECT_EQ(w["row_breaks"].dump(), "[10,20]");
}

TEST(RecordJsonValue, CommentAndHyperlink) {
  Comment c{"Ann", "Check", {{"Bo", "Done"}}, true, false, true, {"2024-01-02T03:04:05"}};
  EXPECT_EQ(value_of(c).dump(),
            R"({"author":"Ann","dates":["2024-01-02T03:04:05"],"replies":[["Bo","Done"]],"resolved":false,)"
            R"("text":"Check","threaded":true,"visible":true})");
  // An empty date list is left out, as in the file.
  c.dates.clear();
  // Unlike the dates, an empty reply list stays in the output as an empty array.
  c.replies.clear();
  EXPECT_EQ(value_of(c).dump(),
            R"({"author":"Ann","replies":[],"resolved":false,"text":"Check","threaded":true,"visible":true})");
  // A missing tooltip is written as null, not left out.
  EXPECT_EQ(value_of(Hyperlink{"https://example.org", std::nullopt, true}).dump(),
            R"({"external":true,"target":"https://example.org","tooltip":null})");
  EXPECT_EQ(value_of(Hyperlink{"#Sheet2!A1", "go", false}).dump(),
            R"({"external":false,"target":"#Sheet2!A1","tooltip":"go"})");
}

TEST(RecordJsonValue, DocumentProperties) {
  // Every value is different, so two members swapped by mistake would show.
  const DocProps p{"T", "S", "A", "C", "K", "D"};
  EXPECT_EQ(value_of(p).dump(),
            R"({"author":"A","company":"C","description":"D","keywords":"K","subject":"S","title":"T"})");
}

TEST(RecordJsonValue, ConditionalRulesAndThresholds) {
  struct Case {
    CfRule rule;
    std::string_view expected;
  };
  cf::ColorScale scale;
  // Kinds and colours without a value are bare strings (Min, Auto); those with one are objects
  // with a single key. 0xFF0000 is written in decimal as 16711680.
  scale.stops = {{CfValueKind::min(), Color::from_rgb(0xFF0000)},
                 {CfValueKind{CfValueType::Percentile, 50, {}}, Color::from_theme(4, -250)},
                 {CfValueKind::of_formula("$A$1"), Color::automatic()}};
  cf::DataBar bar;
  // JSON has no form for NaN, so the kind keeps its key and only the number is lost.
  bar.min = CfValueKind{CfValueType::Number, std::numeric_limits<double>::quiet_NaN(), {}};
  const Case cases[] = {
      {scale, R"({"ColorScale":{"stops":[["Min",{"Rgb":16711680}],[{"Percentile":50.0},{"Theme":[4,-250]}],)"
              R"([{"Formula":"$A$1"},"Auto"]]}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(cf_rule_to_json(c.rule).dump(), c.expected);
  // A number that is not finite shows as null.
  EXPECT_EQ(cf_rule_to_json(bar)["DataBar"]["min"].dump(), R"({"Number":null})");
}

TEST(RecordJsonValue, TrendlineAndColours) {
  Trendline t;
  t.kind = TrendlineKind::polynomial(3);
  // A float that is not exact in binary, to show that it is widened and not rounded back to 0.1;
  // the 1.5 below is exact.
  t.width = 0.1f;
  t.forward = 1.5;
  const JsonValue v = trendline_to_json(t);
  EXPECT_EQ(v["kind"].dump(), R"({"Polynomial":3})");
  EXPECT_EQ(v["width"].dump(), "0.10000000149011612");
  EXPECT_EQ(v["forward"].dump(), "1.5");
  EXPECT_TRUE(v["name"].is_null());
  EXPECT_TRUE(v["color"].is_null());
  EXPECT_EQ(trendline_kind_to_json(TrendlineKind::of(TrendlineType::Exponential)), "Exponential");
  EXPECT_EQ(color_to_json(Color::automatic()), "Auto");
  EXPECT_EQ(color_to_json(Color::from_rgb(0x123456)).dump(), R"({"Rgb":1193046})");
}

TEST(RecordJsonValue, KeysComeFromTheRecordTable) {
  // The keys come in table order, not sorted: Hyperlink gives target, tooltip, external here,
  // while its JSON starts with external.
  EXPECT_EQ(record_keys<Font>(), (std::vector<std::string_view>{"name", "size", "bold", "italic", "underline",
                                                                 "strike", "color", "vert"}));
  EXPECT_EQ(record_keys<Hyperlink>(), (std::vector<std::string_view>{"target", "tooltip", "external"}));
}

}  // namespace
}  // namespace tavix
