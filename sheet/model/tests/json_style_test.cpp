// The JSON form of styles, colours and the style table.
#include <gtest/gtest.h>

#include <string>

#include "common/text/tests/expect_each.h"
#include "sheet/model/json_records_style.h"
#include "sheet/model/tests/json_texts.h"

namespace tavix {

namespace {

// The expected text pins the key order, the two-space indentation and the rule that a style is
// written with every member, even those at their default. Whole floats keep a fraction (11.0),
// while integers such as indent do not. A fresh StyleTable already holds one style, so its list is
// not empty.
TEST(JsonStyle, DefaultStyleIsWrittenWhole) {
  auto text = write_json_document(StyleTable());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "{\n  \"styles\": [\n    {\n      \"font\": {\n        \"name\": \"Calibri\",\n        \"size\": 11.0,\n"
            "        \"bold\": false,\n        \"italic\": false,\n        \"underline\": \"None\",\n"
            "        \"strike\": false,\n        \"color\": \"Auto\",\n        \"vert\": \"Baseline\"\n      },\n"
            "      \"fill\": {\n        \"pattern\": \"None\",\n        \"fg\": \"Auto\",\n        \"bg\": \"Auto\"\n"
            "      },\n      \"borders\": {\n        \"left\": {\n          \"style\": \"None\",\n"
            "          \"color\": \"Auto\"\n        },\n        \"right\": {\n          \"style\": \"None\",\n"
            "          \"color\": \"Auto\"\n        },\n        \"top\": {\n          \"style\": \"None\",\n"
            "          \"color\": \"Auto\"\n        },\n        \"bottom\": {\n          \"style\": \"None\",\n"
            "          \"color\": \"Auto\"\n        },\n        \"diag_down\": {\n          \"style\": \"None\",\n"
            "          \"color\": \"Auto\"\n        },\n        \"diag_up\": {\n          \"style\": \"None\",\n"
            "          \"color\": \"Auto\"\n        }\n      },\n      \"align\": {\n        \"h\": \"General\",\n"
            "        \"v\": \"Bottom\",\n        \"wrap\": false,\n        \"shrink\": false,\n        \"indent\": 0,\n"
            "        \"rotation\": 0\n      },\n      \"num_fmt\": \"General\",\n      \"protection\": {\n"
            "        \"locked\": true,\n        \"hidden\": false\n      }\n    }\n  ]\n}");
  auto back = read_json_document<StyleTable>(*text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(back->styles(), StyleTable().styles());
  // An empty list is read as it stands: the reader does not put the default style back, so size()
  // is 0 where a fresh StyleTable has one.
  auto empty = read_json_document<StyleTable>("{\"styles\": []}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 0u);
  EXPECT_EQ(*write_json_document(*empty), "{\n  \"styles\": []\n}");
}

// A variant without a payload may come as a bare string or as an object holding null, and is
// written back as the string. A variant with a payload needs the object form with exactly one key,
// so in the two-key row the comma in column 10 is already refused. Theme holds a u8 and an i16:
// 300 and 40000 do not fit, -250 does. For a number out of range the column is that of its last
// digit.
TEST(JsonStyle, Colors) {
  // Each text and the colour written back, or the error.
  expect_each(read_back<Color>, {
      {"\"Auto\"", "\"Auto\""},
      {"{\"Auto\": null}", "\"Auto\""},
      {"{\"Rgb\": 255}", "{\n  \"Rgb\": 255\n}"},
      {"{\"Theme\": [3, -250]}", "{\n  \"Theme\": [\n    3,\n    -250\n  ]\n}"},
      {"{\"Theme\": [3]}", "invalid length 1, expected tuple variant Color::Theme with 2 elements at line 1 column 13"},
      {"{\"Theme\": [3, 0, 1]}", "trailing characters at line 1 column 18"},
      {"{\"Theme\": [300, 0]}", "invalid value: integer `300`, expected u8 at line 1 column 14"},
      {"{\"Theme\": [3, 40000]}", "invalid value: integer `40000`, expected i16 at line 1 column 19"},
      {"{\"Rgb\": -1}", "invalid value: integer `-1`, expected u32 at line 1 column 10"},
      {"{\"Rgb\": 1.5}", "invalid type: floating point `1.5`, expected u32 at line 1 column 11"},
      {"\"Rgb\"", "invalid type: unit variant, expected newtype variant at line 1 column 5"},
      {"\"Theme\"", "invalid type: unit variant, expected tuple variant at line 1 column 7"},
      {"\"auto\"", "unknown variant `auto`, expected one of `Auto`, `Rgb`, `Theme` at line 1 column 6"},
      {"{\"Rgb\": 1, \"Theme\": [1, 1]}", "expected value at line 1 column 10"},
      {"0", "expected value at line 1 column 1"},
  });
}

// A record may be an object, where unknown keys are skipped and a missing one is an error, or an
// array of its members in order, where the place alone tells which member a value belongs to.
TEST(JsonStyle, RecordsRequireEveryKey) {
  const std::string font =
      "{\"name\": \"Arial\", \"size\": 11, \"bold\": true, \"italic\": false, \"underline\": \"Double\", "
      "\"strike\": false, \"color\": {\"Rgb\": 16711680}, \"vert\": \"Superscript\", \"shadow\": true}";
  auto f = read_json_document<Font>(font);
  ASSERT_TRUE(f) << f.error().text();
  // The text gives size as the integer 11, which a float member accepts; it is written back as
  // 11.0.
  EXPECT_EQ(f->size, 11.0f);
  EXPECT_EQ(f->underline, Underline::Double);
  // The reader passed over shadow, which Font does not have, so the key is gone once the font is
  // written again.
  const std::string back = *write_json_document(*f);
  EXPECT_EQ(back.find("shadow"), std::string::npos);
  EXPECT_NE(back.find("\"size\": 11.0,"), std::string::npos);

  // The array of seven lacks only vert, the last member. Variant names are matched by exact case,
  // so "single" fails although Single exists, and a number is not accepted in place of a name.
  expect_read_errors<Font>({
      {"{\"name\": \"A\", \"size\": 1, \"bold\": true, \"italic\": false, \"underline\": \"None\", \"strike\": false, "
       "\"color\": \"Auto\"}",
       "missing field `vert` at line 1 column 110"},
      {"[\"A\", 1, true, false, \"None\", false, \"Auto\"]",
       "invalid length 7, expected struct Font with 8 elements at line 1 column 44"},
      {"[\"A\", 1, true, false, \"single\", false, \"Auto\", \"Baseline\"]",
       "unknown variant `single`, expected one of `None`, `Single`, `Double`, `SingleAccounting`, `DoubleAccounting` "
       "at line 1 column 30"},
      {"[\"A\", 1, true, false, 1, false, \"Auto\", \"Baseline\"]", "expected value at line 1 column 23"},
  });
  expect_read_errors<Style>({{"{\"font\": 1}", "invalid type: integer `1`, expected struct Font at line 1 column 10"}});
}

TEST(JsonStyle, StylesRoundTrip) {
  Style s;
  s.font.name = "Noto \xE2\x9C\x93";
  // 8.43 has no exact binary form, so the writer must give enough digits for the reader to reach
  // the same float again.
  s.font.size = 8.43f;
  s.font.color = Color::from_theme(4, -250);
  s.fill.pattern = FillPattern::LightTrellis;
  s.fill.fg = Color::from_rgb(0xABCDEF);
  s.borders.diag_up = {BorderLineStyle::SlantDashDot, Color::from_rgb(1)};
  s.align = {HAlign::CenterAcross, VAlign::Distributed, true, true, 255, -90};
  // The quotes and the backslash need escaping in JSON, and the euro sign is a three-byte UTF-8
  // sequence.
  s.num_fmt = shared_str_from("#,##0.00\\ \"\xE2\x82\xAC\"");
  // Both flags are the opposite of the defaults (locked true, hidden false), so a reader that left
  // them at their defaults would be noticed.
  s.protection = {false, true};
  // The same style is passed twice. The check below compares with t.styles() and not with this
  // list, so it asks that reading gives back what from_styles made of it.
  StyleTable t = StyleTable::from_styles({Style{}, s, s});
  const std::string text = *write_json_document(t);
  auto back = read_json_document<StyleTable>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(back->styles(), t.styles());
  EXPECT_EQ(*write_json_document(*back), text);
}

}  // namespace

}  // namespace tavix
