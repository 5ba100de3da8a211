// The JSON form of a style: writing then reading gives the same style, both
// record forms read, the reader names each fault, and merging a partial
// object keeps what it does not name.
#include "common/text/tests/expect_named_calls.h"
#include "sheet/engine/detail/style_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

// A style far from the default, with numbers at the ends of their ranges: theme index and indent
// at 255, tint and rotation at -32768, another tint at 32767. A writer or reader that narrowed or
// changed the sign of one of them would fail the round trip.
Style full_style() {
  Style s;
  s.font.name = "Cambria";
  s.font.size = 0.1f;  // not exact in binary: must survive the widening
  s.font.bold = true;
  s.font.italic = true;
  s.font.underline = Underline::DoubleAccounting;
  s.font.strike = true;
  s.font.color = Color::from_theme(255, -32768);
  s.font.vert = FontVert::Subscript;
  s.fill.pattern = FillPattern::LightTrellis;
  s.fill.fg = Color::from_rgb(0xFFFFFFFF);  // the high byte is kept
  s.fill.bg = Color::from_theme(4, 400);
  s.borders.left = {BorderLineStyle::Thin, Color::from_rgb(0x7F7F7F)};
  s.borders.diag_up = {BorderLineStyle::SlantDashDot, Color::from_theme(1, 32767)};
  s.align = Alignment{HAlign::Distributed, VAlign::Distributed, true, true, 255, -32768};
  // Holds a three-byte UTF-8 character, so text outside ASCII has to survive as well.
  s.num_fmt = SharedStr("#,##0.00 \xE2\x82\xAC");
  s.protection = Protection{false, true};
  return s;
}

TEST(StyleJson, DefaultStyleIsWrittenWithEveryKey) {
  // The whole text is compared, so a renamed, added or dropped key fails here. Keys come out in
  // alphabetical order, an automatic colour is the bare string "Auto", and the size keeps its
  // decimal point as 11.0.
  EXPECT_EQ(style_to_json(Style{}).dump(),
            R"j({"align":{"h":"General","indent":0,"rotation":0,"shrink":false,"v":"Bottom","wrap":false},)j"
            R"j("borders":{"bottom":{"color":"Auto","style":"None"},"diag_down":{"color":"Auto","style":"None"},)j"
            R"j("diag_up":{"color":"Auto","style":"None"},"left":{"color":"Auto","style":"None"},)j"
            R"j("right":{"color":"Auto","style":"None"},"top":{"color":"Auto","style":"None"}},)j"
            R"j("fill":{"bg":"Auto","fg":"Auto","pattern":"None"},)j"
            R"j("font":{"bold":false,"color":"Auto","italic":false,"name":"Calibri","size":11.0,)j"
            R"j("strike":false,"underline":"None","vert":"Baseline"},)j"
            R"j("num_fmt":"General","protection":{"hidden":false,"locked":true}})j");
  const JsonValue full = style_to_json(full_style());
  // Widened exactly, as every 32-bit number of a command result is.
  EXPECT_EQ(full["font"]["size"].dump(), "0.10000000149011612");
  // A theme colour is one key holding an array, index first and tint second; an RGB colour is one
  // key holding a single unsigned number.
  EXPECT_EQ(full["font"]["color"].dump(), R"({"Theme":[255,-32768]})");
  EXPECT_EQ(full["fill"]["fg"].dump(), R"({"Rgb":4294967295})");
}

TEST(StyleJson, WriteThenReadGivesTheSameStyle) {
  Style nan_size;
  nan_size.font.size = std::numeric_limits<float>::quiet_NaN();
  Style huge;
  // The largest float must widen to a double and narrow back without turning into infinity.
  huge.font.size = std::numeric_limits<float>::max();
  // nan_size stays out of this loop: its size is written as null, which the reader refuses, and
  // NaN would not compare equal to itself anyway.
  for (const Style& s : {Style{}, full_style(), huge}) {
    auto back = style_from_json(style_to_json(s));
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, s);
  }
  // A size that is not finite is written null, as in every command result,
  // and a null size is refused when read back.
  EXPECT_TRUE(style_to_json(nan_size)["font"]["size"].is_null());
  EXPECT_EQ(style_from_json(style_to_json(nan_size)).error(), "invalid type: null, expected f32");
}

TEST(StyleJson, ReadsTheArrayFormAndLenientForms) {
  // Every record as an array, at every level.
  const JsonValue arrays = JsonValue::parse(R"j([
    ["Arial", 12, true, false, "Single", false, {"Rgb": 16711680}, "Superscript"],
    ["Solid", {"Theme": [4, -250]}, "Auto"],
    [["Thin", "Auto"], ["None", "Auto"], ["None", "Auto"], ["Double", {"Rgb": 1}], ["None", "Auto"],
     ["None", "Auto"]],
    ["Center", "Top", true, false, 2, 90],
    "0%",
    [false, true]])j");
  // Without keys a value is known by its position alone, so the order of the entries in each array
  // is part of the format. The style is built here by name to pin that order down.
  Style want;
  want.font.name = "Arial";
  want.font.size = 12;
  want.font.bold = true;
  want.font.underline = Underline::Single;
  // 16711680 in the array is 0xFF0000.
  want.font.color = Color::from_rgb(0xFF0000);
  want.font.vert = FontVert::Superscript;
  want.fill = Fill{FillPattern::Solid, Color::from_theme(4, -250), Color{}};
  want.borders.left.style = BorderLineStyle::Thin;
  // The fourth entry of the borders array is the bottom line; the first is the left one.
  want.borders.bottom = {BorderLineStyle::Double, Color::from_rgb(1)};
  want.align = Alignment{HAlign::Center, VAlign::Top, true, false, 2, 90};
  // The number format is a plain string in both forms, as it is not a record.
  want.num_fmt = SharedStr("0%");
  want.protection = Protection{false, true};
  auto got = style_from_json(arrays);
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(*got, want);

  // Unknown keys are skipped ("numFmt" is not the number format key);
  // a unit variant may be an object holding null.
  JsonValue lenient = style_to_json(Style{});
  lenient["numFmt"] = "0%";
  lenient["font"]["underline"] = JsonValue{{"Double", nullptr}};
  lenient["font"]["color"] = JsonValue{{"Auto", nullptr}};
  // Too large for a float. It is read as infinity instead of being refused, and since a size that
  // is not finite is written as null, such a style would not survive a second round trip.
  lenient["font"]["size"] = 1e300;
  got = style_from_json(lenient);
  ASSERT_TRUE(got.has_value()) << got.error();
  // The misspelt key left the real num_fmt at its default.
  EXPECT_EQ(got->num_fmt, std::string_view("General"));
  EXPECT_EQ(got->font.underline, Underline::Double);
  EXPECT_TRUE(got->font.color.is_auto());
  EXPECT_TRUE(std::isinf(got->font.size));
}

TEST(StyleJson, ReaderErrors) {
  // Each patch is merged into the default style's JSON before reading; ""
  // when it reads.
  const auto error_of = [](const char* patch) {
    // Merging into a complete style leaves one faulty spot per row, so the message must come from
    // that spot. A patch that is not an object replaces the whole style, which is how the last
    // rows reach the checks on the style itself.
    const auto got = style_from_json(merge_json(style_to_json(Style{}), JsonValue::parse(patch)));
    return got.has_value() ? std::string() : got.error();
  };
  // Length is checked before content: ["x"] and the seven numbers report their length, not the
  // wrong type of their entries. Variant names are matched with letter case, so "center" is
  // unknown. Integer fields refuse 1.0 even though it is whole, while the size took the integer 12
  // in the array form above. Numbers just past each range, such as 256 for a u8 and 32768 for an
  // i16, are refused, not wrapped.
  expect_results<const char*, std::string>(error_of, {
      {R"({"font": {"size": null}})", "invalid type: null, expected f32"},
      {R"({"font": {"size": "11"}})", R"(invalid type: string "11", expected f32)"},
      {R"({"font": {"bold": 1}})", "invalid type: integer `1`, expected a boolean"},
      {R"({"font": {"name": null}})", "invalid type: null, expected a string"},
      {R"({"num_fmt": 0})", "invalid type: integer `0`, expected a string"},
      {R"({"font": {"underline": "Wavy"}})",
       "unknown variant `Wavy`, expected one of `None`, `Single`, `Double`, `SingleAccounting`, "
       "`DoubleAccounting`"},
      {R"({"align": {"h": "center"}})",
       "unknown variant `center`, expected one of `General`, `Left`, `Center`, `Right`, `Fill`, `Justify`, "
       "`CenterAcross`, `Distributed`"},
      {R"({"font": {"underline": {"Single": 1}}})", "invalid type: integer `1`, expected unit variant"},
      {R"({"font": {"vert": 2}})", "invalid type: integer `2`, expected string or map"},
      {R"({"align": {"indent": 256}})", "invalid value: integer `256`, expected u8"},
      {R"({"align": {"indent": -1}})", "invalid value: integer `-1`, expected u8"},
      {R"({"align": {"indent": 1.0}})", "invalid type: floating point `1.0`, expected u8"},
      {R"({"align": {"rotation": -32769}})", "invalid value: integer `-32769`, expected i16"},
      {R"({"align": {"rotation": 32768}})", "invalid value: integer `32768`, expected i16"},
      {R"({"font": {"color": "Rgb"}})", "invalid type: unit variant, expected newtype variant"},
      {R"({"font": {"color": "Theme"}})", "invalid type: unit variant, expected tuple variant"},
      {R"({"font": {"color": "Red"}})", "unknown variant `Red`, expected one of `Auto`, `Rgb`, `Theme`"},
      {R"({"font": {"color": {"Rgb": 4294967296}}})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"font": {"color": {"Rgb": null}}})", "invalid type: null, expected u32"},
      {R"({"font": {"color": {"Theme": [4]}}})",
       "invalid length 1, expected tuple variant Color::Theme with 2 elements"},
      {R"({"font": {"color": {"Theme": [4, 0, 0]}}})", "invalid length 3, expected fewer elements in array"},
      {R"({"font": {"color": {"Theme": 4}}})", "invalid type: integer `4`, expected tuple variant"},
      {R"({"font": {"color": {"Theme": [256, 0]}}})", "invalid value: integer `256`, expected u8"},
      {R"({"font": {"color": {}}})", "invalid value: map, expected map with a single key"},
      {R"({"font": {"color": {"Theme": [4, 0], "Rgb": 1}}})", "invalid value: map, expected map with a single key"},
      {R"({"font": ["Arial", 11, false]})", "invalid length 3, expected struct Font with 8 elements"},
      {R"({"fill": ["None"]})", "invalid length 1, expected struct Fill with 3 elements"},
      {R"({"borders": [["None", "Auto"]]})", "invalid length 1, expected struct Borders with 6 elements"},
      {R"({"borders": {"top": ["None"]}})", "invalid length 1, expected struct BorderLine with 2 elements"},
      {R"({"align": []})", "invalid length 0, expected struct Alignment with 6 elements"},
      {R"({"protection": [true]})", "invalid length 1, expected struct Protection with 2 elements"},
      {R"({"protection": [true, false, true]})", "invalid length 3, expected fewer elements in array"},
      {R"({"protection": "locked"})", R"(invalid type: string "locked", expected struct Protection)"},
      {R"({"font": null})", "invalid type: null, expected struct Font"},
      {R"(["x"])", "invalid length 1, expected struct Style with 6 elements"},
      {R"([1, 2, 3, 4, 5, 6, 7])", "invalid length 7, expected fewer elements in array"},
      {R"(true)", "invalid type: boolean `true`, expected struct Style"},
      {R"(null)", "invalid type: null, expected struct Style"},
  });

  // A missing key names itself, at any level.
  struct Missing {
    const char* part;  // "" for the style itself
    const char* key;
  };
  // The rows cover keys of the style itself and keys one level down; a border line's own key lies
  // one level deeper and is checked after the loop.
  for (const Missing& m : {Missing{"", "font"}, Missing{"", "num_fmt"}, Missing{"", "protection"},
                           Missing{"font", "name"}, Missing{"font", "vert"}, Missing{"fill", "bg"},
                           Missing{"borders", "diag_up"}, Missing{"align", "rotation"},
                           Missing{"protection", "hidden"}}) {
    SCOPED_TRACE(std::string(m.part) + "." + m.key);
    // Built anew for each row, so exactly one key is missing each time.
    JsonValue v = style_to_json(Style{});
    (*m.part ? v[m.part] : v).erase(m.key);
    const auto got = style_from_json(v);
    ASSERT_FALSE(got.has_value());
    // The message gives the key alone, without the record it belongs to.
    EXPECT_EQ(got.error(), std::string("missing field `") + m.key + "`");
  }
  JsonValue v = style_to_json(Style{});
  v["borders"]["left"].erase("color");
  EXPECT_EQ(style_from_json(v).error(), "missing field `color`");
}

TEST(StyleJson, MergeJson) {
  // The merge as compact text (keys in order), as each row writes it.
  const auto merged = [](const char* base, const char* patch) {
    // Comparing the printed text also catches a number that changed its form, such as 1 turning
    // into 1.0.
    return merge_json(JsonValue::parse(base), JsonValue::parse(patch)).dump();
  };
  // The colour row matters to callers: the merged object with both Rgb and Theme is one the reader
  // refuses with "expected map with a single key". Over "Auto", which is a string, a colour object
  // simply replaces it. A null in a patch is likewise stored as a value, so a null size reaches
  // the reader and is refused there.
  expect_calls<const char*, const char*, std::string>(merged, {
      // Objects merge key by key, at every depth; unnamed keys stay.
      {R"({"a":1,"b":{"c":2,"d":3}})", R"({"b":{"c":5}})", R"({"a":1,"b":{"c":5,"d":3}})"},
      {R"({"a":1})", R"({"n":{"m":1}})", R"({"a":1,"n":{"m":1}})"},
      {R"({"a":1})", R"({})", R"({"a":1})"},
      // Null sets null; it removes nothing.
      {R"({"a":1,"b":2})", R"({"a":null})", R"({"a":null,"b":2})"},
      // Anything but an object over an object replaces it whole.
      {R"({"a":{"x":1,"y":2}})", R"({"a":[1]})", R"({"a":[1]})"},
      {R"({"a":{"x":1}})", R"({"a":"s"})", R"({"a":"s"})"},
      {R"({"a":1})", R"({"a":{"x":1}})", R"({"a":{"x":1}})"},
      {R"(5)", R"({"a":1})", R"({"a":1})"},
      {R"({"a":1})", R"(7)", R"(7)"},
      {R"([1,2])", R"([3])", R"([3])"},
      // Two colours of different kinds become one object with both keys.
      {R"({"color":{"Theme":[4,0]}})", R"({"color":{"Rgb":1}})", R"({"color":{"Rgb":1,"Theme":[4,0]}})"},
  });
}

TEST(CfRuleJson, EveryShapeOfRule) {
  // The rules below carry a default style where they have one, so its written form is the expected
  // value under "style". The colour scale, data bar and icon set have no style key.
  const JsonValue plain = style_to_json(Style{});
  // Takes each rule kind through one generic call, since the table holds them as the common CfRule
  // type.
  const auto f = [&](const auto& rule) { return cf_rule_to_json(rule); };
  // A rule is an object with one key, the name of its kind, and its fields below that. Bounds
  // without a number are bare strings ("Min", "Max"), the others objects such as {"Percentile":
  // 50.0}, and each colour stop is a pair of bound and colour. A second operand that is not given
  // is written as null, not left out, so the key "b" is there in both CellIs rows.
  expect_named_calls<CfRule, JsonValue>(f, {
      {"cell is with both bounds", cf::CellIs{CompareOp::NotBetween, "1", "A1*2", Style{}},
       {{"CellIs", {{"op", "NotBetween"}, {"a", "1"}, {"b", "A1*2"}, {"style", plain}}}}},
      {"cell is without b", cf::CellIs{CompareOp::Less, "\"x\"", {}, Style{}},
       {{"CellIs", {{"op", "Less"}, {"a", "\"x\""}, {"b", nullptr}, {"style", plain}}}}},
      {"text rule", cf::EndsWith{"z", Style{}}, {{"EndsWith", {{"text", "z"}, {"style", plain}}}}},
      {"style only", cf::Unique{Style{}}, {{"Unique", {{"style", plain}}}}},
      {"top 10", cf::Top10{true, false, 7, Style{}},
       {{"Top10", {{"bottom", true}, {"percent", false}, {"rank", 7}, {"style", plain}}}}},
      {"above average", cf::AboveAverage{true, true, 2, Style{}},
       {{"AboveAverage", {{"below", true}, {"equal", true}, {"std_dev", 2}, {"style", plain}}}}},
      {"colour scale", cf::ColorScale{{{CfValueKind::min(), Color::from_rgb(1)},
                                       {CfValueKind::percentile(50), Color::automatic()},
                                       {CfValueKind::of_formula("=A1"), Color::from_theme(4, -250)}}},
       {{"ColorScale",
         {{"stops", {{"Min", {{"Rgb", 1}}}, {{{"Percentile", 50.0}}, "Auto"},
                     {{{"Formula", "=A1"}}, {{"Theme", {4, -250}}}}}}}}}},
      {"data bar; a NaN threshold is null",
       cf::DataBar{CfValueKind::of_number(std::nan("")), CfValueKind::max(), Color::from_rgb(0x638EC6), true, false},
       {{"DataBar", {{"min", {{"Number", nullptr}}}, {"max", "Max"}, {"color", {{"Rgb", 0x638EC6}}},
                     {"gradient", true}, {"show_value", false}}}}},
      {"icon set", cf::IconSet{"3Arrows", {CfValueKind::percent(33)}, true, true},
       {{"IconSet", {{"set", "3Arrows"}, {"thresholds", {{{"Percent", 33.0}}}}, {"reverse", true},
                     {"show_value", true}}}}},
  });
}

}  // namespace
}  // namespace tavix
