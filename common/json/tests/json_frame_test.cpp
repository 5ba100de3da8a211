// The frame of the workbook JSON form: the writer's layout and number and
// string forms, the reader's syntax, its error texts and positions, and the
// record rules (object and array forms, presence rules) on a probe record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/json/json_codec.h"
#include "common/json/json_read.h"
#include "sheet/model/sheet.h"

namespace tavix {

namespace {

// One member of each presence rule.
struct Probe {
  uint32_t a = 0;
  std::optional<std::string> b;
  std::vector<uint16_t> c;
  bool d = true;
  std::vector<uint32_t> e;
  std::optional<int16_t> f;
  SheetVisibility vis = SheetVisibility::Visible;
  // The round-trip test compares whole records through this, so a new member is covered as soon as
  // it is added.
  friend bool operator==(const Probe&, const Probe&) = default;
};

}  // namespace

// A specialization has to stand in a namespace that encloses its template, so the unnamed
// namespace closes before it and opens again after it.
template <>
struct JsonRecord<Probe> {
  // Error texts quote this name, as in "expected struct Probe with 7 elements".
  static constexpr std::string_view name = "Probe";
  template <class V, class R>
  static void fields(V& v, R& r) {
    // The order of these calls is the order of members in the written text and of elements in the
    // array form. Moving one changes the expected texts below, and adding one changes the count of
    // 7 in the length errors.
    v("a", r.a);
    v("b", r.b, JsonPresence::Nullable);
    v("c", r.c);
    // Written even when it holds its default, but allowed to be missing when read.
    v("d", r.d, JsonPresence::Defaulted);
    // An empty vector leaves no member behind; on reading, a missing member is accepted while null
    // is refused.
    v("e", r.e, JsonPresence::OmitEmpty);
    v("f", r.f, JsonPresence::OmitAbsent);
    v("vis", r.vis, JsonPresence::Defaulted);
  }
};

namespace {

// Folds both outcomes into one string, "ok" or the error text, so that a table needs a single
// column for them.
std::string read_error(std::string_view text) {
  auto r = read_json_document<Probe>(text);
  return r ? std::string("ok") : r.error().text();
}

// Walks through the layout cases in one text: an empty and a filled container, each as a member
// and, for the empty object, as an array element.
TEST(JsonFrame, WriterLayout) {
  JsonWriter w;
  w.begin_object();
  w.key("a");
  w.unsigned_int(1);
  w.key("b");
  w.begin_array();
  // No element was written since the bracket opened, so close adds no line break and the text is
  // "[]".
  w.end_array();
  w.key("c");
  w.begin_object();
  // Two containers are open here, so the key is indented by four spaces.
  w.key("d");
  w.string("x");
  w.end_object();
  w.key("e");
  w.begin_array();
  w.element();
  w.signed_int(-3);
  // The separator belongs to the enclosing array, so it has to come before the object opens. For a
  // container that is a member, key does this work.
  w.element();
  w.begin_object();
  w.end_object();
  w.end_array();
  w.end_object();
  EXPECT_EQ(w.text(),
            "{\n  \"a\": 1,\n  \"b\": [],\n  \"c\": {\n    \"d\": \"x\"\n  },\n  \"e\": [\n    -3,\n    {}\n  ]\n}");
}

// A writer with a sink hands over pieces that join into the text the
// buffered writer holds, whatever the piece size (a piece smaller than one
// write, a long string over several pieces); a sink that refuses fails it.
TEST(JsonFrame, ASinkGetsTheSameTextInPieces) {
  // Longer than the 128 bytes a small-piece writer starts with. The run goes in as one write, so
  // the buffer is first handed over and then grows to 300 bytes.
  const std::string long_text(300, 'x');
  const auto write = [&](JsonWriter& w) {
    w.begin_object();
    for (int i = 0; i < 40; ++i) {
      w.key("row" + std::to_string(i));
      w.begin_array();
      w.element();
      // Steps of a quarter mix zero, whole numbers and fractions: i = 0 gives 0.0, i = 3 gives
      // 0.75 and i = 4 gives 1.0, so the different branches of the float writer are all used.
      w.f64(i * 0.25);
      w.element();
      // Rows 0, 7, 14, 21, 28 and 35 carry the long text; the others carry quotes, whose escapes
      // split the string into several small writes.
      w.string(i % 7 ? "a \"quoted\" cell" : long_text);
      w.element();
      w.begin_object();
      w.end_object();
      w.end_array();
    }
    w.end_object();
  };
  JsonWriter whole;
  write(whole);
  // The constructor raises the pieces of 1 and 7 bytes to 128, so these check that a tiny request
  // still works rather than giving tiny pieces.
  for (const std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(128), std::size_t(4096)}) {
    SCOPED_TRACE(piece);
    std::string joined;
    std::size_t pieces = 0;
    JsonWriter w(
        [&](std::string_view s) {
          joined += s;
          ++pieces;
          return true;
        },
        piece);
    write(w);
    // The tail still sits in the buffer at this point, so joined is complete only after finish.
    EXPECT_TRUE(w.finish());
    EXPECT_EQ(joined, whole.text());
    // A piece at least as long as the whole text may arrive in one go, so more than one is
    // demanded only below that length.
    if (piece < whole.text().size()) {
      EXPECT_GT(pieces, 1u);
    }
  }
  // The sink is refused as soon as the first 128 bytes run out, well before the document ends. The
  // remaining calls must still be harmless, and finish then reports the failure.
  JsonWriter refused([](std::string_view) { return false; }, 128);
  write(refused);
  EXPECT_FALSE(refused.finish());
  EXPECT_TRUE(refused.failed());
}

TEST(JsonFrame, Float64Forms) {
  struct Case {
    double v;
    const char* text;
  };
  // The rows sit on both sides of the plain range: exponents -5 and 15 are plain, -6 and 16 are
  // not. 999999999999999.0 takes the integer shortcut, while 1e15 is just outside it and is laid
  // out from the single digit 1 and fifteen zeros.
  const Case cases[] = {
      {1, "1.0"},          {0.001, "0.001"},   {0.00001, "0.00001"},  {0.000001, "1e-6"},
      {1e16, "1e+16"},     {1e15, "1000000000000000.0"}, {100, "100.0"}, {12.5, "12.5"},
      {1.5e-7, "1.5e-7"},  {0.0, "0.0"},       {-0.0, "-0.0"},        {-2.5, "-2.5"},
      {0.1, "0.1"},        {123456789012345678.0, "1.2345678901234568e+17"},
      {5e-324, "5e-324"},  {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-1e15, "-1000000000000000.0"}, {999999999999999.0, "999999999999999.0"},
      {std::nan(""), "null"}, {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    append_f64(out, c.v);
    EXPECT_EQ(out, c.text);
    // Non-finite values come out as null, which a plain double refuses to read, so they have no
    // way back.
    if (std::isfinite(c.v)) {
      auto back = read_json_document<double>(out);
      ASSERT_TRUE(back);
      EXPECT_EQ(*back, c.v);
      // The comparison above takes 0.0 and -0.0 as equal, so the sign is checked on its own.
      EXPECT_EQ(std::signbit(*back), std::signbit(c.v));
    }
  }
}

TEST(JsonFrame, Float32Forms) {
  struct Case {
    float v;
    const char* text;
  };
  // The plain range is -6 to 12 here. 1e12f really holds 999999995904, but its shortest digits as
  // a float are the lone 1, so the text is 1 with twelve zeros and ".0".
  const Case cases[] = {
      {0.000001f, "0.000001"}, {1e12f, "1000000000000.0"}, {1e13f, "1e+13"}, {144.0f, "144.0"},
      {0.7f, "0.7"},           {0.1f, "0.1"},              {8.43f, "8.43"},  {64.0f, "64.0"},
      {1e-7f, "1e-7"},         {-0.0f, "-0.0"},            {3.4028235e38f, "3.4028235e+38"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    append_f32(out, c.v);
    EXPECT_EQ(out, c.text);
    auto back = read_json_document<float>(out);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c.v);
  }
}

TEST(JsonFrame, StringEscapes) {
  struct Case {
    std::string in;
    const char* out;
  };
  const Case cases[] = {
      {"a\tb\"c\\d\x01\xC3\xA9", "\"a\\tb\\\"c\\\\d\\u0001\xC3\xA9\""},
      {"\x1B", "\"\\u001b\""},
      {"\b\f\n\r/\x7F", "\"\\b\\f\\n\\r/\x7F\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) {
    std::string out;
    append_json_string(out, c.in);
    EXPECT_EQ(out, c.out);
    auto back = read_json_document<std::string>(out);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c.in);
  }
}

TEST(JsonFrame, ReadsStringsAndEscapes) {
  struct Case {
    const char* json;
    std::string value;  // "" with error set
    const char* error;
  };
  // Columns start at 1 and count bytes, not characters: after two two-byte letters in quotes and a
  // space, the stray x stands in column 8. The first surrogate pair must join into one four-byte
  // UTF-8 character, while either half alone is an error.
  const Case cases[] = {
      {"\"\\u00e9\\/\"", "\xC3\xA9/", nullptr},
      {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80", nullptr},
      {"\"\\ud83d\"", "", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\ud83d\\u0041\"", "", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\ude00\"", "", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\x\"", "", "invalid escape at line 1 column 3"},
      {"\"\\u12g4\"", "", "invalid escape at line 1 column 6"},
      {"\"a\tb\"", "", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\xFF\"", "", "invalid unicode code point at line 1 column 3"},
      {"\"a\xC3\"", "", "invalid unicode code point at line 1 column 3"},
      {"\"\xED\xA0\x80\"", "", "invalid unicode code point at line 1 column 2"},
      {"\"abc", "", "EOF while parsing a string at line 1 column 4"},
      {"\"\xC3\xA9\xC3\xA9\" x", "", "trailing characters at line 1 column 8"},
      // Long plain runs, read eight bytes at a time, up to each kind of
      // byte that ends them.
      {"\"=SUM(A1:A100)*2+1\"", "=SUM(A1:A100)*2+1", nullptr},
      {"\"abcdefgh\"", "abcdefgh", nullptr},
      {"\"abcdefghijklmnop\\n\"", "abcdefghijklmnop\n", nullptr},
      {"\"abcdefgh\\\"ijklmnopq\"", "abcdefgh\"ijklmnopq", nullptr},
      {"\"abcdefghij\xC3\xA9klmnopqrst\"", "abcdefghij\xC3\xA9klmnopqrst", nullptr},
      {"\"~~~~~~~~~ !#[]{}\x7F\"", "~~~~~~~~~ !#[]{}\x7F", nullptr},
      {"\"abcdefghi\x1Fjklmnop\"", "", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 11"},
      {"\"abcdefghijklm\xFFnop\"", "", "invalid unicode code point at line 1 column 15"},
      {"\"abcdefghijklmnopqrstuvw", "", "EOF while parsing a string at line 1 column 24"},
      // Short strings with eight bytes or more after them.
      {"\"ab\"          ", "ab", nullptr},
      {"\"\"          ", "", nullptr},
      {"\"a\\\"b\"          ", "a\"b", nullptr},
      {"\"\xC3\xA9\"          ", "\xC3\xA9", nullptr},
      {"\"a\tb\"          ", "", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto r = read_json_document<std::string>(c.json);
    if (c.error) {
      // The error may be asked for only when the read failed, so this has to end the test
      // otherwise.
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().text(), c.error);
    } else {
      ASSERT_TRUE(r) << r.error().text();
      EXPECT_EQ(*r, c.value);
    }
  }
}

TEST(JsonFrame, RecordRulesAndErrors) {
  struct Case {
    const char* json;
    const char* expect;
  };
  // The rows go from whole-document faults and the array form through member types and variants to
  // syntax and number faults. An array may end after its third element, as the members after `c`
  // may all be missing. A repeated known key is an error, but an unknown one may repeat and hold
  // anything. Unknown values still have their syntax and number range checked: 1e400 under `zz`
  // fails, whereas 1e-400 is accepted.
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"{}", "missing field `a` at line 1 column 2"},
      {"[]", "invalid length 0, expected struct Probe with 7 elements at line 1 column 2"},
      {"[1]", "invalid length 1, expected struct Probe with 7 elements at line 1 column 3"},
      {"[1, null]", "invalid length 2, expected struct Probe with 7 elements at line 1 column 9"},
      {"[1, null, []]", "ok"},
      {"[1, null, [], true, [], null, \"Hidden\"]", "ok"},
      {"[1, null, [], true, [], null, \"Hidden\", 5]", "trailing characters at line 1 column 41"},
      {"[1, null, [], true, [], null, \"Hidden\", ]", "trailing comma at line 1 column 41"},
      {"{\"a\": 1, \"c\": []}", "ok"},
      {"{\"a\": 1, \"c\": []}\n\n \r\t", "ok"},
      {"{\"a\": 1, \"c\": []} x", "trailing characters at line 1 column 19"},
      {"{\"a\": 1, \"c\": []}\f", "trailing characters at line 1 column 18"},
      {"{\"a\": 1, \"c\": [], \"a\": 1}", "duplicate field `a` at line 1 column 21"},
      {"{\"a\": 1, \"c\": [], \"zz\": 1, \"zz\": {\"q\": [1, 2, {}]}}", "ok"},
      {"{\"A\": 1, \"c\": []}", "missing field `a` at line 1 column 17"},
      {"{\"\\u0061\": 1, \"c\": []}", "ok"},
      {"{\"a\": 4294967295, \"c\": []}", "ok"},
      {"{\"a\": 4294967296, \"c\": []}", "invalid value: integer `4294967296`, expected u32 at line 1 column 16"},
      {"{\"a\": -1, \"c\": []}", "invalid value: integer `-1`, expected u32 at line 1 column 8"},
      {"{\"a\": 3.0, \"c\": []}", "invalid type: floating point `3.0`, expected u32 at line 1 column 9"},
      {"{\"a\": -0, \"c\": []}", "invalid type: floating point `-0.0`, expected u32 at line 1 column 8"},
      {"{\"a\": 18446744073709551616, \"c\": []}",
       "invalid type: floating point `18446744073709552000.0`, expected u32 at line 1 column 26"},
      {"{\"a\": null, \"c\": []}", "invalid type: null, expected u32 at line 1 column 10"},
      {"{\"a\": \"1\", \"c\": []}", "invalid type: string \"1\", expected u32 at line 1 column 9"},
      {"{\"a\": 1, \"c\": {}}", "invalid type: map, expected a sequence at line 1 column 15"},
      {"{\"a\": 1, \"c\": [70000]}", "invalid value: integer `70000`, expected u16 at line 1 column 20"},
      {"{\"a\": 1, \"c\": [], \"d\": null}", "invalid type: null, expected a boolean at line 1 column 27"},
      {"{\"a\": 1, \"c\": [], \"e\": null}", "invalid type: null, expected a sequence at line 1 column 27"},
      {"{\"a\": 1, \"c\": [], \"f\": 40000}", "invalid value: integer `40000`, expected i16 at line 1 column 28"},
      {"{\"a\": 1, \"c\": [], \"vis\": \"hidden\"}",
       "unknown variant `hidden`, expected one of `Visible`, `Hidden`, `VeryHidden` at line 1 column 33"},
      {"{\"a\": 1, \"c\": [], \"vis\": {\"Hidden\": null}}", "ok"},
      {"{\"a\": 1, \"c\": [], \"vis\": {\"Hidden\": 1}}", "invalid type: integer `1`, expected unit at line 1 column 37"},
      {"{\"a\": 1, \"c\": [], \"vis\": {\"Hidden\": null, \"x\": 1}}", "expected value at line 1 column 41"},
      {"{\"a\": 1, \"c\": [], \"vis\": {}}", "expected value at line 1 column 27"},
      {"{\"a\": 1, \"c\": [], \"vis\": 1}", "expected value at line 1 column 26"},
      {"{\"a\": 1, \"c\": [], \"vis\": null}", "expected value at line 1 column 26"},
      {"{\"a\": 1 \"c\": []}", "expected `,` or `}` at line 1 column 9"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{1: 1}", "key must be a string at line 1 column 2"},
      {"{\"a\": 1, \"c\": [],}", "trailing comma at line 1 column 18"},
      {"{\"a\": 1, \"c\": [1,]}", "trailing comma at line 1 column 18"},
      {"{\"a\": 1, \"c\": [1 2]}", "expected `,` or `]` at line 1 column 18"},
      {"{\"a\": 1, \"c\": [1", "EOF while parsing a list at line 1 column 16"},
      {"{\"a\": 1", "EOF while parsing an object at line 1 column 7"},
      {"{\"a\": ", "EOF while parsing a value at line 1 column 6"},
      {"{\"a\": tru}", "expected ident at line 1 column 10"},
      {"{\"a\": 1, \"zz\": nul}", "expected ident at line 1 column 19"},
      {"{\"a\": 01}", "invalid number at line 1 column 8"},
      {"{\"a\": -}", "invalid number at line 1 column 8"},
      {"{\"a\": 1.}", "invalid number at line 1 column 9"},
      {"{\"a\": 1e}", "invalid number at line 1 column 9"},
      {"{\"zz\": 1e400}", "number out of range at line 1 column 12"},
      {"{\"zz\": -1e400}", "number out of range at line 1 column 13"},
      {"{\"zz\": 1e-400, \"a\": 1, \"c\": []}", "ok"},
      {"{\"zz\": 0.000e999, \"a\": 1, \"c\": []}", "ok"},
      {"{\"a\": +1}", "expected value at line 1 column 7"},
      {"{\"a\": 1, \"c\": []} // x", "trailing characters at line 1 column 19"},
      {"{\n  \"a\": 1,\n  \"c\": [],\n  \"x\": \xC3\xA9\n}", "expected value at line 4 column 8"},
      {"{\"b\": \"\xC3\xA9\xC3\xA9\", \"a\": true}", "invalid type: boolean `true`, expected u32 at line 1 column 23"},
      {"5", "invalid type: integer `5`, expected struct Probe at line 1 column 1"},
      {"\"x\"", "invalid type: string \"x\", expected struct Probe at line 1 column 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Both the wording and the position are compared, so rewording an error in the reader means
    // changing this table too.
    EXPECT_EQ(read_error(c.json), c.expect);
  }
}

TEST(JsonFrame, PresenceRulesWhenWritingAndReading) {
  Probe p;
  p.a = 7;
  auto text = write_json_document(p);
  ASSERT_TRUE(text);
  // With only `a` set, the text shows the presence rules side by side: `b` is written as null, `c`
  // as an empty array, `d` and `vis` with their defaults, while `e` and `f` are left out.
  EXPECT_EQ(*text, "{\n  \"a\": 7,\n  \"b\": null,\n  \"c\": [],\n  \"d\": true,\n  \"vis\": \"Visible\"\n}");
  // Moves the members with a presence rule away from their defaults, so a value that was dropped
  // on writing or ignored on reading would make the final comparison fail.
  p.b = "x";
  p.e = {1, 2};
  p.f = -4;
  p.d = false;
  p.vis = SheetVisibility::VeryHidden;
  text = write_json_document(p);
  ASSERT_TRUE(text);
  auto back = read_json_document<Probe>(*text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, p);
  // An absent OmitAbsent member may be written null.
  auto nulls = read_json_document<Probe>("{\"a\": 1, \"c\": [], \"f\": null, \"b\": null}");
  ASSERT_TRUE(nulls);
  EXPECT_FALSE(nulls->f);
}

TEST(JsonFrame, DepthBudget) {
  // 127 containers nest, the 128th fails; a skipped value is not budgeted.
  for (int depth : {127, 128}) {
    // The brackets are balanced, so the failure at depth 128 can come only from the limit and not
    // from the syntax.
    std::string text(std::size_t(depth), '[');
    text.append(std::size_t(depth), ']');
    JsonReader r(text);
    // Counts the arrays actually opened. The loop stops at the first refusal, and the brackets are
    // never closed through the reader.
    int entered = 0;
    while (entered < depth && r.peek() == JsonToken::Array && r.begin_array()) ++entered;
    if (depth == 127) {
      EXPECT_EQ(entered, 127);
      EXPECT_FALSE(r.failed());
    } else {
      ASSERT_TRUE(r.failed());
      // The text is a single line of brackets, so the column is also the number of the bracket
      // that was refused.
      EXPECT_EQ(r.error().text(), "recursion limit exceeded at line 1 column 128");
    }
  }
  // The nested value stands under an unknown key, so it is skipped rather than read into a member;
  // 100,000 levels are far beyond the limit for values that are read.
  std::string deep = "{\"a\": 1, \"c\": [], \"zz\": ";
  deep.append(100000, '[');
  deep += "{\"k\": 1}";
  deep.append(100000, ']');
  deep += "}";
  EXPECT_EQ(read_error(deep), "ok");
  // Takes off the closing brace and four closing brackets, so the text ends with four arrays still
  // open. It has one line, which makes the column of the error its length.
  std::string cut = deep.substr(0, deep.size() - 5);
  EXPECT_EQ(read_error(cut), "EOF while parsing a list at line 1 column " + std::to_string(cut.size()));
}

TEST(JsonFrame, PairsArraysAndNumericKeys) {
  using Pair = std::pair<uint32_t, std::string>;
  // The length error stands at the closing bracket, but an element too many is reported as
  // trailing characters where it begins.
  EXPECT_EQ(read_json_document<Pair>("[1]").error().text(), "invalid length 1, expected a tuple of size 2 at line 1 column 3");
  EXPECT_EQ(read_json_document<Pair>("[1, \"a\", 2]").error().text(), "trailing characters at line 1 column 10");
  EXPECT_EQ(read_json_document<Pair>("{}").error().text(), "invalid type: map, expected a tuple of size 2 at line 1 column 1");
  using Six = std::array<float, 6>;
  EXPECT_EQ(read_json_document<Six>("[1, 2, 3, 4, 5]").error().text(),
            "invalid length 5, expected an array of length 6 at line 1 column 15");
  using Map = std::map<uint32_t, bool>;
  // A repeated map key is allowed and the later value wins, unlike a repeated record member, which
  // is refused.
  auto m = read_json_document<Map>("{\"7\": true, \"10\": false, \"7\": false}");
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, (Map{{7, false}, {10, false}}));
  struct Case {
    const char* json;
    const char* error;
  };
  // A key has to be a whole number in quotes with nothing around it: leading zeros, a space before
  // it or a letter after it are each refused. Sign, fraction and range are checked against the key
  // type, so 4294967296 is one too large for u32.
  const Case cases[] = {
      {"{\"007\": true}", "invalid number at line 1 column 4"},
      {"{\" 7\": true}", "invalid value: expected key to be a number in quotes at line 1 column 3"},
      {"{\"7x\": true}", "expected `\"` at line 1 column 4"},
      {"{\"-1\": true}", "invalid value: integer `-1`, expected u32 at line 1 column 4"},
      {"{\"4294967296\": true}", "invalid value: integer `4294967296`, expected u32 at line 1 column 12"},
      {"{\"1.5\": true}", "invalid value: floating point `1.5`, expected u32 at line 1 column 5"},
      {"[]", "invalid type: sequence, expected a map at line 1 column 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto r = read_json_document<Map>(c.json);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), c.error);
  }
  auto text = write_json_document(Map{{2, true}, {10, false}});
  ASSERT_TRUE(text);
  // The map orders its keys as numbers, so 2 comes before 10; ordered as text they would be the
  // other way round.
  EXPECT_EQ(*text, "{\n  \"2\": true,\n  \"10\": false\n}");
}

TEST(JsonFrame, FloatMembersRefuseWhatCannotBeWrittenBack) {
  // 1e39 is a finite double but lies above the largest float, about 3.4e38. Accepting it would
  // give an infinity, which could not be written as a number again. The message shows the value in
  // plain notation, 1 with 39 zeros.
  EXPECT_EQ(read_json_document<float>("1e39").error().text(),
            "invalid value: floating point `1000000000000000000000000000000000000000.0`, expected f32 at line 1 column 4");
  EXPECT_EQ(read_json_document<double>("null").error().text(), "invalid type: null, expected f64 at line 1 column 4");
  // A number without a fraction is accepted for a float, although an integer member refuses one
  // with a fraction.
  EXPECT_EQ(*read_json_document<double>("3"), 3.0);
  // A required number has no null form to fall back on, so writing fails as a whole; the optional
  // one below is written as null instead.
  auto w = write_json_document(std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(w);
  auto opt = write_json_document(std::optional<double>(std::numeric_limits<double>::infinity()));
  ASSERT_TRUE(opt);
  EXPECT_EQ(*opt, "null");
}

// Numbers as the reader gives them: integers that fit 64 bits in their own
// form, whatever their length up to the limits, every other number as the
// nearest double, and the faults of a number where they stand. What follows
// a number is left for the next read.
TEST(JsonFrame, NumbersReadInTheirForms) {
  using Form = JsonNumber::Form;
  struct Case {
    const char* text;
    const char* error;  // empty: reads
    Form form;
    double value;
    std::size_t taken;  // bytes the number spans
  };
  // The 20-digit rows stand at the edges of the two integer forms: 2^64 - 1 is the last unsigned
  // one and -2^63 the last negative one, and one step further gives a float. -0 is a float because
  // an integer would lose its sign.
  const Case cases[] = {
      {"0", "", Form::Unsigned, 0, 1},
      {"7", "", Form::Unsigned, 7, 1},
      {"1234567", "", Form::Unsigned, 1234567, 7},
      {"9999999999999999999", "", Form::Unsigned, 9999999999999999999.0, 19},
      {"12345678901234567890", "", Form::Unsigned, 12345678901234567890.0, 20},
      {"18446744073709551615", "", Form::Unsigned, 18446744073709551615.0, 20},
      {"18446744073709551616", "", Form::Float, 18446744073709551616.0, 20},
      {"-7", "", Form::Negative, -7, 2},
      {"-9223372036854775807", "", Form::Negative, -9223372036854775807.0, 20},
      {"-9223372036854775808", "", Form::Negative, -9223372036854775808.0, 20},
      {"-9223372036854775809", "", Form::Float, -9223372036854775809.0, 20},
      {"-9999999999999999999", "", Form::Float, -9999999999999999999.0, 20},
      {"-0", "", Form::Float, -0.0, 2},
      {"0.5", "", Form::Float, 0.5, 3},
      {"12e2", "", Form::Float, 1200, 4},
      {"12E-1", "", Form::Float, 1.2, 5},
      {"-3.25", "", Form::Float, -3.25, 5},
      {"42]", "", Form::Unsigned, 42, 2},
      {"42,", "", Form::Unsigned, 42, 2},
      {"5x", "", Form::Unsigned, 5, 1},
      {"-", "EOF while parsing a value at line 1 column 1", Form::Unsigned, 0, 0},
      {"-x", "invalid number at line 1 column 2", Form::Unsigned, 0, 0},
      {"01", "invalid number at line 1 column 2", Form::Unsigned, 0, 0},
      {"-01", "invalid number at line 1 column 3", Form::Unsigned, 0, 0},
      {"1.", "EOF while parsing a value at line 1 column 2", Form::Unsigned, 0, 0},
      {"1.e", "invalid number at line 1 column 3", Form::Unsigned, 0, 0},
      {"1e400", "number out of range at line 1 column 5", Form::Unsigned, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonReader in(c.text);
    // All rows begin with a digit or a minus sign, which is enough for peek to announce a number,
    // even where the rest turns out to be faulty.
    ASSERT_EQ(in.peek(), JsonToken::Number);
    JsonNumber n;
    const bool read = in.read_number(n);
    if (*c.error) {
      EXPECT_FALSE(read);
      EXPECT_EQ(in.error().text(), c.error);
      // Rows with an error fill their last three columns only to complete the struct, so those are
      // not compared.
      continue;
    }
    ASSERT_TRUE(read) << in.error().text();
    EXPECT_EQ(n.form, c.form);
    EXPECT_EQ(n.as_double(), c.value);
    // Needed for the -0 row, where the value comparison would accept a positive zero.
    EXPECT_EQ(std::signbit(n.as_double()), std::signbit(c.value));
    // Shows that reading stops right after the number: "42]" takes two bytes and leaves the
    // bracket, and "5x" takes one.
    EXPECT_EQ(in.offset(), c.taken);
  }
}

// Members written only when they carry something.
struct Sparse {
  std::string text;
  // Zero is the default, so a port of 0 is not written and reads back the same as a missing one.
  uint16_t port = 0;
  bool flag = false;
  friend bool operator==(const Sparse&, const Sparse&) = default;
};

}  // namespace

template <> struct JsonRecord<Sparse> : JsonFields<"Sparse"> {
  static void fields(auto& v, auto& r) {
    // The array form follows this order, so ["a", 0, true] sets text, port and flag.
    v("text", r.text, P::OmitDefault);
    v("port", r.port, P::OmitDefault);
    v("flag", r.flag, P::OmitDefault);
  }
};

namespace {

TEST(JsonFrame, OmitDefaultMembersAreWrittenOnlyWhenSet) {
  // With all members at their defaults the object gets no key at all, and close leaves it as "{}"
  // on one line.
  EXPECT_EQ(write_json_document(Sparse{}).value(), "{}");
  // The port keeps its default between two members that are set, which shows that a member left
  // out disturbs neither the comma nor the line break of the next one.
  const Sparse set{"a", 0, true};
  EXPECT_EQ(write_json_document(set).value(), "{\n  \"text\": \"a\",\n  \"flag\": true\n}");
  // Missing members take their defaults, in the object and the array form;
  // null is refused as for any other value of their type.
  EXPECT_EQ(read_json_document<Sparse>("{\"text\": \"a\", \"flag\": true}").value(), set);
  // Elements go by position, so the default port has to be spelled out here to reach the flag.
  EXPECT_EQ(read_json_document<Sparse>("[\"a\", 0, true]").value(), set);
  // An empty array is enough because each member has a default; for Probe the same text is a
  // length error.
  EXPECT_EQ(read_json_document<Sparse>("[]").value(), Sparse{});
  EXPECT_FALSE(read_json_document<Sparse>("{\"port\": null}"));
}

}  // namespace

}  // namespace tavix
