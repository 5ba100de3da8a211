/*
 * Checks the JSON form of the document settings and of the small records used inside documents:
 * which text is accepted, what is written back and how faults are worded. The settings tests go
 * through settings_from_json and settings_to_json by way of three helpers, while the record tests
 * call the templates read_doc_json and write_doc_json directly. Several tests run a table of cases
 * in one loop, with SCOPED_TRACE naming the case that fails. Expected texts are compared exactly,
 * including indentation, key order and the line and column of an error, so a change in the reader
 * or writer shows up here at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "word/json/doc_json.h"
#include "common/text/tests/expect_each.h"

namespace tavix::word {
namespace {

// Returns the message of a failed read, or "(read)" for accepted text, so a table of expected
// messages also catches input that should have been refused.
std::string error_of(std::string_view text) {
  auto s = settings_from_json(text);
  return s ? std::string("(read)") : s.error();
}

// A failed read marks the test as failed and hands back default settings, so the caller can go on
// without testing the result itself.
Settings read_ok(std::string_view text) {
  auto s = settings_from_json(text);
  EXPECT_TRUE(s.has_value()) << (s ? "" : s.error());
  return s ? *s : Settings{};
}

// A failed write gives an empty string after marking the test as failed; the searches that follow
// in a test may then fail as a consequence.
std::string write_ok(const Settings& s) {
  auto t = settings_to_json(s);
  EXPECT_TRUE(t.has_value());
  return t ? *t : std::string();
}

TEST(DocJsonSettings, EmptyObjectReadsTheDefaultsAndWritesTheAlwaysWrittenKeys) {
  const Settings s = read_ok("{}");
  // The defaults come from make_default, so keys absent from the text take these values and not
  // zeros: trackMoves, for one, is true.
  EXPECT_TRUE(s == Settings::make_default());
  // The complete text is pinned, with its key order. Lengths are floats and carry a decimal point
  // even when whole, as in 36.0, while counts such as compatMode do not. Some unset members are
  // written as null, pageColor among them; others such as zoom and footnotePr are left out. Each
  // of the twelve theme colours is a list of three numbers.
  EXPECT_EQ(write_ok(s),
            "{\n"
            "  \"trackChanges\": false,\n"
            "  \"trackMoves\": true,\n"
            "  \"defaultTab\": 36.0,\n"
            "  \"evenOddHeaders\": false,\n"
            "  \"mirrorMargins\": false,\n"
            "  \"autoHyphenation\": false,\n"
            "  \"hyphenationZone\": 18.0,\n"
            "  \"hyphenateCaps\": true,\n"
            "  \"consecutiveHyphenLimit\": 0,\n"
            "  \"pageColor\": null,\n"
            "  \"pagePicture\": null,\n"
            "  \"watermark\": null,\n"
            "  \"majorFont\": \"Aptos Display\",\n"
            "  \"minorFont\": \"Aptos\",\n"
            "  \"themeColors\": [\n"
            "    [\n      0,\n      0,\n      0\n    ],\n"
            "    [\n      255,\n      255,\n      255\n    ],\n"
            "    [\n      14,\n      40,\n      65\n    ],\n"
            "    [\n      232,\n      232,\n      232\n    ],\n"
            "    [\n      21,\n      96,\n      130\n    ],\n"
            "    [\n      233,\n      113,\n      50\n    ],\n"
            "    [\n      25,\n      107,\n      36\n    ],\n"
            "    [\n      15,\n      158,\n      213\n    ],\n"
            "    [\n      160,\n      43,\n      147\n    ],\n"
            "    [\n      78,\n      167,\n      46\n    ],\n"
            "    [\n      70,\n      120,\n      134\n    ],\n"
            "    [\n      150,\n      96,\n      125\n    ]\n"
            "  ],\n"
            "  \"themeName\": \"Corallo\",\n"
            "  \"footnoteFormat\": \"decimal\",\n"
            "  \"endnoteFormat\": \"lowerRoman\",\n"
            "  \"protection\": null,\n"
            "  \"compatMode\": 15,\n"
            "  \"allowSpaceOfSameStyleInTable\": false,\n"
            "  \"gridH\": 9.0,\n"
            "  \"gridV\": 9.0,\n"
            "  \"linkStyles\": false\n"
            "}");
}

TEST(DocJsonSettings, EveryMemberSurvivesWritingAndReading) {
  // Many of the values are picked to strain the form: floats without an exact binary value, the
  // largest u32, and texts with quotes, control characters or letters outside ASCII.
  Settings s;
  s.track_changes = true;
  s.track_moves = false;
  s.default_tab = 35.5f;
  // 0.1 has no exact binary form, so the writer has to give enough digits for the same float to be
  // read back; the == below allows no tolerance.
  s.hyphenation_zone = 0.1f;
  s.consecutive_hyphen_limit = 4294967295u;
  s.page_color = Rgb{1, 2, 3};
  // The quote, the line break and the control character 0x01 must be escaped in JSON and come back
  // unchanged.
  s.page_picture = PagePicture{"image1.png", "tile", "t\"\n\x01"};
  s.watermark = Watermark{"SECRET", "Arial", Rgb{9, 8, 7}, false, true};
  s.major_font = "Féé";
  // One colour replaces the whole default list; the reader must not fill it up again to twelve.
  s.theme_colors = {Rgb{255, 0, 0}};
  s.footnote_format = NumFormat::UpperRoman;
  s.footnote_pr.num_start = 3;
  s.endnote_pr.pos = NotePos::DocEnd;
  s.endnote_pr.num_restart = NoteRestart::EachPage;
  s.protection = "readOnly";
  s.protect_formatting = true;
  s.protect_hash = {{"algorithmName", "SHA-512"}, {"hashValue", "x=="}};
  s.compat_mode = 14;
  s.roman_fonts = {"Times"};
  s.sum_paragraph_spacing = true;
  s.allow_space_of_same_style_in_table = true;
  // A very small length must not be rounded to zero on the way through the text.
  s.grid_h = 1e-7f;
  s.math = MathProps{BrkBin::repeat, BrkBinSub::plusMinus, 10.25f, true};
  s.bib_style = "APA";
  // The backslash is an escape character in JSON, so it has to be doubled when written and single
  // again after reading.
  s.attached_template = "C:\\t.dotx";
  s.link_styles = true;
  s.zoom = Zoom{150, ZoomFit::pageWidth};
  s.remove_personal_info = true;
  s.remove_date_time = true;
  const std::string text = write_ok(s);
  const Settings back = read_ok(text);
  EXPECT_TRUE(back == s);
  // Equal settings alone would not show an unstable writer; the second text must match the first
  // byte for byte.
  EXPECT_EQ(write_ok(back), text);
}

TEST(DocJsonSettings, ReadingRulesOfTheForm) {
  struct Case {
    const char* text;
    const char* check;  // what the read gives, as written back, or the error
  };
  // The second column is a label that selects a branch in the loop below. In the colour row,
  // spaces are trimmed at both ends, including U+00A0 and U+3000, then the # signs are dropped and
  // the hex digits read in either case, giving AB, CD and EF. The list row sets members by
  // position: trackChanges, trackMoves and defaultTab, with the rest left at defaults.
  const Case cases[] = {
      // Missing and null optional values are unset; left-out members keep their defaults.
      {R"({"zoom": null, "pageColor": null})", "zoom unset"},
      {R"({"zoom": {"percent": 150}})", "zoom 150 no fit"},
      {R"({"zoom": [100, "onePage"]})", "zoom 100 onePage"},
      {R"({"zoom": {"percent": 100, "fit": {"textWidth": null}}})", "zoom 100 textWidth"},
      {R"({"gridH": 9, "defaultTab": 1e1})", "grid 9 tab 10"},
      {R"({"trackMoves": false})", "trackMoves false"},
      {R"({"unknown": [[[{"a": [1, {"b": null}]}]]], "trackChanges": true})", "trackChanges true"},
      {R"([false, false, 12])", "tab 12 by position"},
      {R"({"pageColor": " \u00a0##aBcDeF\u3000 "})", "page colour ABCDEF"},
      {R"({"themeColors": ["#FF0000", [0, 255, 0]]})", "two theme colours"},
      {R"({"watermark": {"text": "X"}})", "watermark X"},
      {R"({"watermark": {}})", "watermark DRAFT"},
      {R"({"footnotePr": {}})", "footnotePr unset"},
      {"{\"trackChanges\": true}  \r\n\t", "trackChanges true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Settings s = read_ok(c.text);
    // Held as std::string so that == compares the characters; between two const char pointers it
    // would compare addresses.
    const std::string check = c.check;
    if (check == "zoom unset") {
      EXPECT_FALSE(s.zoom.has_value());
      EXPECT_FALSE(s.page_color.has_value());
    } else if (check == "zoom 150 no fit") {
      ASSERT_TRUE(s.zoom.has_value());
      EXPECT_EQ(s.zoom->percent, 150u);
      EXPECT_FALSE(s.zoom->fit.has_value());
      // Within a zoom that is set, the missing fit is written as null, though an unset zoom itself
      // is left out of the text.
      EXPECT_NE(write_ok(s).find("\"zoom\": {\n    \"percent\": 150,\n    \"fit\": null\n  }"), std::string::npos);
    } else if (check == "zoom 100 onePage") {
      EXPECT_TRUE(s.zoom == (Zoom{100, ZoomFit::onePage}));
    } else if (check == "zoom 100 textWidth") {
      EXPECT_TRUE(s.zoom == (Zoom{100, ZoomFit::textWidth}));
    } else if (check == "grid 9 tab 10") {
      // The numbers need no decimal point to be read as floats, and an exponent is accepted: 1e1
      // is 10.
      EXPECT_EQ(s.grid_h, 9.0f);
      EXPECT_EQ(s.default_tab, 10.0f);
    } else if (check == "trackMoves false") {
      EXPECT_FALSE(s.track_moves);
      // The default of this member is true, so false must really be written. If the writer left it
      // out, the second read would give true.
      EXPECT_FALSE(read_ok(write_ok(s)).track_moves);
    } else if (check == "trackChanges true") {
      EXPECT_TRUE(s.track_changes);
      // A left-out member keeps its default even when its neighbour is given.
      EXPECT_TRUE(s.track_moves);
    } else if (check == "tab 12 by position") {
      EXPECT_FALSE(s.track_changes);
      // The second list element overrides the default of true, which shows that positions follow
      // the order of the written keys.
      EXPECT_FALSE(s.track_moves);
      EXPECT_EQ(s.default_tab, 12.0f);
      EXPECT_EQ(s.grid_h, 9.0f);
    } else if (check == "page colour ABCDEF") {
      EXPECT_TRUE(s.page_color == (Rgb{0xAB, 0xCD, 0xEF}));
    } else if (check == "two theme colours") {
      // The list may mix the two spellings of a colour, hex text and three numbers. It is written
      // in the numeric form only.
      EXPECT_EQ(s.theme_colors, (std::vector<Rgb>{{255, 0, 0}, {0, 255, 0}}));
      EXPECT_NE(write_ok(s).find("\"themeColors\": [\n    [\n      255,\n      0,\n      0\n    ],"), std::string::npos);
    } else if (check == "watermark X") {
      // The four members the input leaves out come from the watermark's own defaults, not from
      // empty values.
      EXPECT_TRUE(s.watermark == (Watermark{"X", "Aptos", Rgb{0xC0, 0xC0, 0xC0}, true, true}));
    } else if (check == "watermark DRAFT") {
      EXPECT_TRUE(s.watermark == Watermark{});
    } else if (check == "footnotePr unset") {
      // An empty object is the same as no object: nothing inside is set, so the key is not written
      // again.
      EXPECT_TRUE(s.footnote_pr.is_unset());
      EXPECT_EQ(write_ok(s).find("footnotePr"), std::string::npos);
    } else {
      // Catches a label without a branch; a misspelt one would otherwise pass without checking
      // anything.
      FAIL() << "no check " << check;
    }
  }
}

TEST(DocJsonSettings, FootnotePropertiesWriteOnlyWhatIsSet) {
  const Settings s = read_ok(R"({"footnotePr": {"numStart": 3}})");
  EXPECT_EQ(s.footnote_pr.num_start, 3u);
  EXPECT_FALSE(s.footnote_pr.pos.has_value());
  // The object holds just the member that was set. An unset `pos` is left out here, not written as
  // null.
  EXPECT_NE(write_ok(s).find("  \"footnotePr\": {\n    \"numStart\": 3\n  },\n"), std::string::npos);
}

TEST(DocJsonSettings, FailuresNameTheFaultAndWhereItIs) {
  expect_each(error_of, {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {R"({"zoom": {"fit": "onePage"}})", "missing field `percent` at line 1 column 27"},
      {R"({"zoom": [100]})", "invalid length 1, expected struct Zoom with 2 elements at line 1 column 14"},
      {R"({"zoom": [100, "onePage", 3]})", "trailing characters at line 1 column 27"},
      {R"({"trackMoves": true, "trackMoves": true})", "duplicate field `trackMoves` at line 1 column 33"},
      {R"({"consecutiveHyphenLimit": 2.0})", "invalid type: floating point `2.0`, expected u32 at line 1 column 30"},
      {R"({"compatMode": 15.0})", "invalid type: floating point `15.0`, expected u32 at line 1 column 19"},
      {R"({"compatMode": 4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 25"},
      {R"({"defaultTab": null})", "invalid type: null, expected f32 at line 1 column 19"},
      {R"({"trackChanges": 1})", "invalid type: integer `1`, expected a boolean at line 1 column 18"},
      {R"({"pageColor": "ABCDE"})", "invalid value: string \"ABCDE\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 21"},
      {R"({"pageColor": "ABCDEG"})", "invalid value: string \"ABCDEG\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 22"},
      {R"({"pageColor": "AUTOMATIC"})", "invalid value: string \"AUTOMATIC\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 25"},
      // Control and invisible characters of a found text are shown as \u{hex}.
      {"{\"pageColor\": \"a\\u0001\\\"\\\\\\t\\u00ad\"}",
       "invalid value: string \"a\\u{1}\\\"\\\\\\t\\u{ad}\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 35"},
      {"{\"defaultTab\": \"x\\u001f\\u2028é\"}", "invalid type: string \"x\\u{1f}\\u{2028}é\", expected f32 at line 1 column 32"},
      {R"({"pageColor": [1, 2]})", "invalid length 2, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 20"},
      {R"({"pageColor": [1, 2, 256]})", "invalid value: integer `256`, expected u8 at line 1 column 24"},
      {R"({"pageColor": true})", "invalid type: boolean `true`, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 18"},
      {R"({"zoom": {"percent": 1, "fit": "fitAll"}})",
       "unknown variant `fitAll`, expected one of `onePage`, `pageWidth`, `textWidth` at line 1 column 39"},
      {R"({"zoom": {"percent": 1, "fit": 3}})", "expected value at line 1 column 32"},
      {R"({"protectHash": [["a"]]})", "invalid length 1, expected a tuple of size 2 at line 1 column 22"},
      {R"({"math": {"brkBin": "Before"}})", "unknown variant `Before`, expected one of `before`, `after`, `repeat` at line 1 column 28"},
      {R"({} x)", "trailing characters at line 1 column 4"},
      {"{\"themeName\": \"\\ud800\"}", "unexpected end of hex escape at line 1 column 22"},
      {"{\"themeName\": \"\\ud800\\u0041\"}", "lone leading surrogate in hex escape at line 1 column 27"},
      {"{\"themeName\": \"\\udc00\"}", "lone leading surrogate in hex escape at line 1 column 21"},
      {"{\n  \"gridH\": 9,\n}", "trailing comma at line 3 column 1"},
      {R"(null)", "invalid type: null, expected struct Settings at line 1 column 4"},
  });
}

TEST(DocJsonSettings, NumberFormatNamesAreCaseSensitive) {
  const std::string e = error_of(R"({"footnoteFormat": "Decimal"})");
  // rfind with start 0 can match only at the beginning, so this tests how the message starts. The
  // rest of the long list of names is not pinned.
  EXPECT_EQ(e.rfind("unknown variant `Decimal`, expected one of `decimal`, `upperRoman`, `lowerRoman`, ", 0), 0u) << e;
  EXPECT_EQ(read_ok(R"({"endnoteFormat": "decimal"})").endnote_format, NumFormat::Decimal);
}

TEST(DocJsonSettings, NestingLimitCountsTheRootAsTheFirstLevel) {
  // Skipped values nest without limit.
  std::string deep = R"({"unknown": )" + std::string(5000, '[') + std::string(5000, ']') + "}";
  EXPECT_TRUE(settings_from_json(deep).has_value());
  // The last depth that is accepted and the first that is refused, so a limit off by one in either
  // direction fails.
  for (const int levels : {128, 129}) {
    SCOPED_TRACE(levels);
    const std::string text = std::string(std::size_t(levels), '[') + std::string(std::size_t(levels), ']');
    // Drives the reader by hand with arrays alone. As each bracket is one character, the level
    // number is also the column, so the refusal of level 129 is reported at column 129.
    JsonReader r(text, kDocJsonDepth);
    bool ok = true;
    for (int i = 0; i < levels && ok; ++i) ok = r.peek() == JsonToken::Array && r.begin_array();
    // With 128 levels all begin_array calls succeed, which means the outermost array counts as
    // level one and level 128 is still allowed.
    EXPECT_EQ(ok, levels == 128);
    if (!ok) {
      EXPECT_EQ(r.error().text(), "recursion limit exceeded at line 1 column 129");
    }
  }
}

TEST(DocJsonSettings, NotFiniteLengthsAreNeverWritten) {
  Settings s;
  // JSON has no way to write infinity, so the writer has to fail here instead of putting out text
  // that could not be read back.
  s.default_tab = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(settings_to_json(s).has_value());
}

TEST(DocJsonRecords, PropertiesSourcesAndCustomProperties) {
  const auto core = read_doc_json<CoreProps>(R"({"title": "T", "revision": 7})");
  ASSERT_TRUE(core.has_value());
  EXPECT_EQ(core->title, "T");
  EXPECT_EQ(core->revision, 7u);
  const auto core_text = write_doc_json(*core);
  ASSERT_TRUE(core_text.has_value());
  // The fragment runs to the closing brace, so it also shows that `revision` is the last key and
  // that the unset `modified` before it is written as an empty text.
  EXPECT_NE(core_text->find("\"modified\": \"\",\n  \"revision\": 7\n}"), std::string::npos);

  // The counterpart of error_of for this record; here the message and its position come from
  // text() of the error.
  const auto core_error = [](const char* text) {
    const auto r = read_doc_json<CoreProps>(text);
    return r ? std::string("(read)") : r.error().text();
  };
  // The revision must be a whole number from 0 to 4294967295, written without a decimal point: 3.0
  // is refused although its value is whole. A plain text member does not accept null.
  expect_each(core_error, {
      {R"({"revision": 3.0})", "invalid type: floating point `3.0`, expected u32 at line 1 column 16"},
      {R"({"revision": -1})", "invalid value: integer `-1`, expected u32 at line 1 column 15"},
      {R"({"revision": 4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 23"},
      {R"({"title": null})", "invalid type: null, expected a string at line 1 column 14"},
  });

  const auto three = read_doc_json<CustomProp>(R"(["a", "lpwstr", "v"])");
  ASSERT_TRUE(three.has_value());
  EXPECT_TRUE(*three == (CustomProp{"a", "lpwstr", "v"}));
  // Members missing at the end of the list read as empty texts, so one element is enough.
  const auto one = read_doc_json<CustomProp>(R"(["a"])");
  ASSERT_TRUE(one.has_value());
  EXPECT_TRUE(*one == (CustomProp{"a", "", ""}));
  const auto four = read_doc_json<CustomProp>(R"(["a", "b", "c", "d"])");
  ASSERT_FALSE(four.has_value());
  // The fourth element is one too many, and column 17 is where it begins.
  EXPECT_EQ(four.error().text(), "trailing characters at line 1 column 17");

  const auto source = read_doc_json<Source>(R"({"tag": "K", "title": "B"})");
  ASSERT_TRUE(source.has_value());
  const auto source_text = write_doc_json(*source);
  ASSERT_TRUE(source_text.has_value());
  std::size_t keys = 0;
  // Counts keys by the quote, colon and space after each, which works as long as no value contains
  // that sequence. The step of ++at moves past the match just found, or the search would stay on
  // it. Two keys went in and 18 come out, so unset members are written too.
  for (std::size_t at = 0; (at = source_text->find("\": ", at)) != std::string::npos; ++at) ++keys;
  EXPECT_EQ(keys, 18u);
}

TEST(DocJsonRecords, TextBodyWritesTheUnsetMembersItAlwaysWrites) {
  const auto body = read_doc_json<TextBody>(R"({"vert": "vert270"})");
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(body->vert, TextVert::vert270);
  EXPECT_EQ(body->anchor, TextAnchor::top);
  const auto text = write_doc_json(*body);
  ASSERT_TRUE(text.has_value());
  // Only `vert` was given. The anchor is written with its default, and `next` and `inset` as null.
  EXPECT_EQ(*text,
            "{\n  \"vert\": \"vert270\",\n  \"anchor\": \"top\",\n  \"next\": null,\n  \"inset\": null,\n"
            "  \"autoFit\": false\n}");
  const auto inset = read_doc_json<TextBody>(R"({"inset": [91440, 45720, 91440, 45720]})");
  ASSERT_TRUE(inset.has_value());
  EXPECT_EQ(inset->inset, (std::array<std::int64_t, 4>{91440, 45720, 91440, 45720}));
  // An inset has exactly four numbers. The fault is known at the closing bracket, column 19.
  const auto three = read_doc_json<TextBody>(R"({"inset": [1, 2, 3]})");
  ASSERT_FALSE(three.has_value());
  EXPECT_EQ(three.error().text(), "invalid length 3, expected an array of length 4 at line 1 column 19");
  // The inset values are 64-bit integers, so a fraction is refused and not rounded.
  const auto fraction = read_doc_json<TextBody>(R"({"inset": [1.5, 0, 0, 0]})");
  EXPECT_FALSE(fraction.has_value());
}

TEST(DocJsonRecords, LineSpacingIsAdjacentlyTagged) {
  struct Case {
    const char* text;
    LineRule rule;
    float value;
    const char* error;  // empty: reads
  };
  // The two keys may come in either order, as a list, or with the rule as a map holding null, and
  // other keys are skipped. Both are required, though. In failing rows the rule and value are
  // placeholders: the loop moves on before it looks at them.
  const Case cases[] = {
      {R"({"rule": "multiple", "value": 1.15})", LineRule::Multiple, 1.15f, ""},
      {R"({"value": 1.15, "rule": "multiple"})", LineRule::Multiple, 1.15f, ""},
      {R"(["multiple", 1.15])", LineRule::Multiple, 1.15f, ""},
      {R"({"rule": "exactly", "value": 12})", LineRule::Exactly, 12.0f, ""},
      {R"({"rule": {"atLeast": null}, "other": [1], "value": 3})", LineRule::AtLeast, 3.0f, ""},
      {R"({"rule": "exactly"})", {}, 0, "missing field `value` at line 1 column 19"},
      {R"({"value": 1})", {}, 0, "missing field `rule` at line 1 column 12"},
      {R"({"rule": "exactly", "rule": "exactly", "value": 1})", {}, 0, "duplicate field `rule` at line 1 column 26"},
      {R"({"rule": "single", "value": 1})", {}, 0,
       "unknown variant `single`, expected one of `multiple`, `atLeast`, `exactly` at line 1 column 17"},
      {R"(1.5)", {}, 0, "invalid type: floating point `1.5`, expected adjacently tagged enum LineSpacing at line 1 column 3"},
      {R"(["exactly"])", {}, 0, "invalid length 1, expected adjacently tagged enum LineSpacing at line 1 column 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto s = read_doc_json<LineSpacing>(c.text);
    // A non-empty message marks a case that has to fail, with exactly that text.
    if (*c.error) {
      ASSERT_FALSE(s.has_value());
      EXPECT_EQ(s.error().text(), c.error);
      continue;
    }
    ASSERT_TRUE(s.has_value()) << s.error().text();
    EXPECT_EQ(s->rule, c.rule);
    EXPECT_EQ(s->value, c.value);
    const auto text = write_doc_json(*s);
    ASSERT_TRUE(text.has_value());
    // Reading the written text again covers the input forms that are written differently from how
    // they came in, such as the list.
    const auto back = read_doc_json<LineSpacing>(*text);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == *s);
  }
  // The value is a float, so a whole 12 is written as 12.0.
  EXPECT_EQ(*write_doc_json(LineSpacing{LineRule::Exactly, 12}), "{\n  \"rule\": \"exactly\",\n  \"value\": 12.0\n}");
}

TEST(DocJsonRecords, BordersAndEastAsianLayout) {
  const auto none = read_doc_json<Border>("{}");
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->style, BorderStyle::None);  // the form's default, not the model's single line
  EXPECT_EQ(*write_doc_json(*none), "{\n  \"style\": \"none\",\n  \"width\": 0.0,\n  \"color\": null,\n  \"space\": 0.0\n}");
  const auto dotted = read_doc_json<Border>(R"({"style": "dotted", "width": 0.5, "color": "ff0000"})");
  ASSERT_TRUE(dotted.has_value());
  // Hex digits in lower case are accepted, and the space that was left out reads as 0.
  EXPECT_TRUE(*dotted == (Border{BorderStyle::Dotted, 0.5f, Rgb{255, 0, 0}, 0}));

  const auto layout = read_doc_json<EastAsianLayout>(R"({"combine": true, "combineBrackets": "curly"})");
  ASSERT_TRUE(layout.has_value());
  // Contains only the two members that were set, whereas a border writes its unset colour as null.
  // The next line shows the extreme: nothing set gives an empty object.
  EXPECT_EQ(*write_doc_json(*layout), "{\n  \"combine\": true,\n  \"combineBrackets\": \"curly\"\n}");
  EXPECT_EQ(*write_doc_json(EastAsianLayout{}), "{}");
  // A list shorter than the record is enough; the members after the first stay false.
  const auto ligatures = read_doc_json<Ligatures>(R"([true])");
  ASSERT_TRUE(ligatures.has_value());
  EXPECT_TRUE(ligatures->standard);
  EXPECT_FALSE(ligatures->contextual);
}

TEST(DocJsonRecords, TextColoursAreAutomaticOrRgb) {
  struct Case {
    const char* text;
    const char* written;  // empty: fails with `error`
    const char* error;
  };
  // The word for automatic is accepted in any case but not with a space before it, while a hex
  // colour may have one: " #ff0010" reads as 255, 0, 16 but " auto" fails. Whatever spelling came
  // in, the written form is "Auto" or an object with the key "Rgb".
  const Case cases[] = {
      {R"("Auto")", R"("Auto")", ""},
      {R"("AUTOMATIC")", R"("Auto")", ""},
      {R"({"Auto": null})", R"("Auto")", ""},
      {R"({"Rgb": [255, 0, 16]})", "{\n  \"Rgb\": [\n    255,\n    0,\n    16\n  ]\n}", ""},
      {R"(" #ff0010")", "{\n  \"Rgb\": [\n    255,\n    0,\n    16\n  ]\n}", ""},
      {R"(" auto")", "", "invalid value: string \" auto\", expected `auto`, `RRGGBB` or `#RRGGBB` at line 1 column 7"},
      {R"("autom")", "", "invalid value: string \"autom\", expected `auto`, `RRGGBB` or `#RRGGBB` at line 1 column 7"},
      {R"({"Cmyk": [1]})", "", "unknown variant `Cmyk`, expected `Auto` or `Rgb` at line 1 column 7"},
      {R"(7)", "", "invalid type: integer `7`, expected string or map at line 1 column 1"},
      // A valid red-green-blue array is still not a text colour.
      {R"([0, 255, 0])", "", "invalid type: sequence, expected string or map at line 1 column 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto color = read_doc_json<Color>(c.text);
    // An empty expected text marks a case that must fail, the reverse of a table that marks it by
    // its message.
    if (!*c.written) {
      ASSERT_FALSE(color.has_value());
      EXPECT_EQ(color.error().text(), c.error);
      continue;
    }
    ASSERT_TRUE(color.has_value()) << color.error().text();
    EXPECT_EQ(*write_doc_json(*color), c.written);
  }
}

TEST(DocJsonRecords, MediaIsOneNumberPerByteInNameOrder) {
  // A repeated name is allowed in a map, unlike a repeated member of a record, which is an error.
  const auto media = read_doc_json<MediaMap>(R"({"b": [1, 2, 3], "a": [], "b": [4]})");
  ASSERT_TRUE(media.has_value()) << media.error().text();
  ASSERT_EQ(media->size(), 2u);
  EXPECT_EQ(*media->at("b"), (std::vector<std::uint8_t>{4}));  // the later entry wins
  MediaMap three;
  three["image1.png"] = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});
  three["a"] = std::make_shared<const std::vector<std::uint8_t>>();
  // "image1.png" was put in first but "a" is written first, since the order follows the names. An
  // entry without bytes is kept as an empty list.
  EXPECT_EQ(*write_doc_json(three), "{\n  \"a\": [],\n  \"image1.png\": [\n    1,\n    2,\n    3\n  ]\n}");
  const auto big = read_doc_json<MediaMap>(R"({"x": [0, 255, 256]})");
  ASSERT_FALSE(big.has_value());
  // A byte goes up to 255, so 256 is refused at its last digit, column 18.
  EXPECT_EQ(big.error().text(), "invalid value: integer `256`, expected u8 at line 1 column 18");
  const auto wrong = read_doc_json<MediaMap>(R"({"x": "AAEC"})");
  ASSERT_FALSE(wrong.has_value());
  // Text in place of the list of numbers is refused and not decoded into bytes.
  EXPECT_EQ(wrong.error().text(), "invalid type: string \"AAEC\", expected a sequence at line 1 column 12");
}

}  // namespace
}  // namespace tavix::word
