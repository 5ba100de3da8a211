/*
 * Runs small JSON texts through the readers and writers of the word records and compares each
 * outcome with an exact string, which pins down the accepted forms as well as the wording of
 * refusals. In the table tests a row names an instantiated helper; it parses the text, reads a
 * record from the value tree and returns either the record written back or the error, and a loop
 * compares that with the row. Written trees sort their keys, so expected texts list keys
 * alphabetically and not as declared. The other checks call the colour readers, the text reader
 * and writer and the format difference directly, and cover default omission and the nesting limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "word/json/doc_json_records.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {
namespace {

// The record read from a JSON text as a value tree, written back compact as
// a value; or the reader's message.
template <class T>
std::string outcome(std::string_view json) {
  auto read = record_from_json_value<T>(JsonValue::parse(json));
  // A refusal comes back through the same string as a success, so one expected column serves both.
  // A written record starts with a brace, which is how fill_written later tells the two apart.
  if (!read) return read.error();
  auto value = serialize_value(*read);
  // The prefix keeps a failure of the writer from passing for a message of the reader, which some
  // row might expect.
  return value ? value->dump() : "(write failed) " + value.error();
}

// One table row. The reader is a plain function pointer, so rows for different record types can
// share a table. The texts are borrowed pointers and must outlive the run over the table.
struct Case {
  std::string (*read)(std::string_view);
  const char* input;
  const char* expected;  // the value written back, or the message
};

void run(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    // Puts the input text into a failure report; without it a failed row could not be told from
    // its neighbours, as they all fail on the same line.
    SCOPED_TRACE(c->input);
    // EXPECT and not ASSERT, so one wrong row does not hide the rows after it. The left side is a
    // std::string, so the characters are compared and not the pointers.
    EXPECT_EQ(c->read(c->input), c->expected);
  }
}

// Each of these names is the address of one instantiation of outcome, with the record type fixed,
// and fits the read member of Case.
constexpr auto kChar = outcome<CharProps>;
constexpr auto kPara = outcome<ParaProps>;
constexpr auto kChange = outcome<PropChange<CharProps>>;
constexpr auto kPos = outcome<Pos>;
constexpr auto kMathPos = outcome<MathPos>;
constexpr auto kTab = outcome<TabStop>;
constexpr auto kNumRef = outcome<NumRef>;
constexpr auto kBorders = outcome<Borders>;
constexpr auto kEffects = outcome<TextEffects>;

// Covers what the records have in common: null or a scalar in place of a record, the keyed and the
// positional array form, missing fields, unknown keys, enum variants and number ranges. An unknown
// key such as "extra" is ignored, while a surplus array element is an error.
TEST(DocJsonValue, TheReadingFrameGivesTheMessagesOfAValueTree) {
  // Builds an array of 44 nulls: the first is in the starting text and the loop adds 43. It has to
  // stay longer than the number of CharProps fields, since the row expects a complaint about
  // length and not about null.
  std::string nulls44 = "[null";
  for (int i = 1; i < 44; ++i) nulls44 += ",null";
  nulls44 += "]";
  // In the positional form a trailing field may be left out if it has a default: [72] is a TabStop
  // with align "left" and leader "none", but [] fails because pos has none. The message then names
  // the full field count, 3, not the number required. Because keys are met sorted, {"rev": "x",
  // "old": 5} reports the bad "old" and never gets to "rev". An integer field refuses 2.0 even
  // though the value is whole.
  const Case cases[] = {
      {kChar, "null", "invalid type: null, expected struct CharProps"},
      {kChar, "5", "invalid type: integer `5`, expected struct CharProps"},
      {kChar, R"("x\"\n")", "invalid type: string \"x\\\"\\n\", expected struct CharProps"},
      {kChar, "[]", "{}"},
      {kChar, "{}", "{}"},
      {kChar, R"({"weight": 700})", "{}"},
      {kChar, R"(["Emphasis", "Arial"])", R"({"font":"Arial","style":"Emphasis"})"},
      {kChar, nulls44.c_str(), "invalid length 44, expected fewer elements in array"},
      // Members are met in key order, whatever the text's order.
      {kChar, R"({"size": "x", "bold": 1})", "invalid type: integer `1`, expected a boolean"},
      {kChange, "[7]", "invalid length 1, expected struct PropChange with 2 elements"},
      {kChange, "[7, {}]", R"({"old":{},"rev":7})"},
      {kChange, "[7, {}, 1]", "invalid length 3, expected fewer elements in array"},
      {kChange, R"({"old": {}})", "missing field `rev`"},
      {kChange, R"({"rev": 3})", "missing field `old`"},
      {kChange, R"({"rev": -1, "old": {}})", "invalid value: integer `-1`, expected u32"},
      {kChange, R"({"rev": "x", "old": 5})", "invalid type: integer `5`, expected struct CharProps"},
      {kChange, R"({"rev": null, "old": {}})", "invalid type: null, expected u32"},
      {kPos, R"(["body", [0], 5])", R"({"off":5,"path":[0],"story":"body"})"},
      {kPos, R"({"story": {"part": 2}, "path": [4, 1, 2, 0], "off": 0, "extra": 1})",
       R"({"off":0,"path":[4,1,2,0],"story":{"part":2}})"},
      {kPos, R"(["body", [0]])", "invalid length 2, expected struct Pos with 3 elements"},
      {kPos, R"(["body", [0], 5, 6])", "invalid length 4, expected fewer elements in array"},
      {kPos, R"({"story": "body", "path": [0]})", "missing field `off`"},
      {kPos, R"({"path": [0], "off": 1})", "missing field `story`"},
      {kPos, R"({"story": "part", "path": [], "off": 0})", "invalid type: unit variant, expected newtype variant"},
      {kPos, R"({"story": {}, "path": [], "off": 0})", "invalid value: map, expected map with a single key"},
      {kPos, R"({"story": {"body": null, "part": 1}, "path": [], "off": 0})",
       "invalid value: map, expected map with a single key"},
      {kPos, R"({"story": {"x": 1, "y": 1}, "path": [], "off": 0})",
       "invalid value: map, expected map with a single key"},
      {kPos, R"({"story": {"body": null}, "path": [], "off": 0})", R"({"off":0,"path":[],"story":"body"})"},
      {kPos, R"({"story": {"body": 1}, "path": [], "off": 0})", "invalid type: integer `1`, expected unit"},
      {kPos, R"({"story": {"part": 1.5}, "path": [], "off": 0})", "invalid type: floating point `1.5`, expected u32"},
      {kPos, R"({"story": "chapter", "path": [], "off": 0})", "unknown variant `chapter`, expected `body` or `part`"},
      {kPos, R"({"story": 3, "path": [], "off": 0})", "invalid type: integer `3`, expected string or map"},
      {kPos, R"({"story": "body", "path": [], "off": -3})", "invalid value: integer `-3`, expected usize"},
      {kPos, R"({"story": "body", "path": [], "off": 2.0})", "invalid type: floating point `2.0`, expected usize"},
      {kPos, R"({"story": "body", "path": 1, "off": 0})", "invalid type: integer `1`, expected a sequence"},
      {kPos, R"({"story": "body", "path": [4294967296], "off": 0})",
       "invalid value: integer `4294967296`, expected u32"},
      {kPos, "true", "invalid type: boolean `true`, expected struct Pos"},
      {kMathPos, R"({"path": [[0, 1]], "off": 2})", R"({"off":2,"path":[[0,1]]})"},
      {kMathPos, "{}", R"({"off":0,"path":[]})"},
      {kMathPos, "[]", R"({"off":0,"path":[]})"},
      {kMathPos, R"({"path": [[0]]})", "invalid length 1, expected a tuple of size 2"},
      {kMathPos, R"({"path": [[0, 1, 2]]})", "invalid length 3, expected fewer elements in array"},
      {kMathPos, R"({"path": [5]})", "invalid type: integer `5`, expected a tuple of size 2"},
      {kMathPos, R"({"path": null})", "invalid type: null, expected a sequence"},
      {kMathPos, R"({"off": null})", "invalid type: null, expected usize"},
      {kTab, "[72]", R"({"align":"left","leader":"none","pos":72.0})"},
      {kTab, "[]", "invalid length 0, expected struct TabStop with 3 elements"},
      {kTab, "[true]", "invalid type: boolean `true`, expected f32"},
      {kNumRef, "[3, 256]", "invalid value: integer `256`, expected u8"},
      {kNumRef, "[3.0, 1]", "invalid type: floating point `3.0`, expected u32"},
      {kNumRef, "[3]", "invalid length 1, expected struct NumRef with 2 elements"},
      {kBorders, "[null, null, null, null, null, null, null]", "invalid length 7, expected fewer elements in array"},
      {kBorders, "[null, null, null, null, null, null]",
       R"({"between":null,"bottom":null,"inside_v":null,"left":null,"right":null,"top":null})"},
  };
  // The table holds a pointer into nulls44, so the run must happen while that string is in scope
  // and unchanged.
  run(std::begin(cases), std::end(cases));
}

// Optional character fields tell absent from set: null reads as absent and is not written, while
// false is a set value and comes back. A float field takes the integer 12 and writes 12.0, but the
// integer field "ins" refuses 1.5. Members of a nested record such as ligatures are not optional
// in this sense: they may be left out, yet null is refused.
TEST(DocJsonValue, CharacterPropertiesReadAndWriteBack) {
  // Colour texts follow two rules. The automatic names match in any case but not with a space in
  // front, so " auto" is refused, whereas " #00ff00 " is trimmed and gives 0, 255, 0. "color"
  // wants a string or a one-key map, while "shading" and "underlineColor" also take a bare array
  // but no automatic name. An overlong colour array is given up at its fourth element, so five
  // numbers are reported as length 4, unlike records, which report the real length.
  const Case cases[] = {
      {kChar, R"({"bold": null})", "{}"},
      {kChar, R"({"bold": false})", R"({"bold":false})"},
      {kChar, R"({"size": 12})", R"({"size":12.0})"},
      {kChar, R"({"size": true})", "invalid type: boolean `true`, expected f32"},
      {kChar, R"({"size": "12"})", "invalid type: string \"12\", expected f32"},
      {kChar, R"({"ins": -1})", "invalid value: integer `-1`, expected u32"},
      {kChar, R"({"ins": 1.5})", "invalid type: floating point `1.5`, expected u32"},
      {kChar, R"({"ligatures": {}})",
       R"({"ligatures":{"contextual":false,"discretional":false,"historical":false,"standard":false}})"},
      {kChar, R"({"ligatures": {"standard": null}})", "invalid type: null, expected a boolean"},
      {kChar, R"({"ligatures": [true, false, false, false, true]})",
       "invalid length 5, expected fewer elements in array"},
      {kChar, R"({"eastAsianLayout": {}})", R"({"eastAsianLayout":{}})"},
      {kChar, R"({"eastAsianLayout": {"id": -5}})", R"({"eastAsianLayout":{"id":-5}})"},
      {kChar, R"({"eastAsianLayout": {"id": 2147483648}})", "invalid value: integer `2147483648`, expected i32"},
      {kChar, R"({"fmtChange": {"rev": 3}})", "missing field `old`"},
      {kChar, R"({"fmtChange": {"old": {}}})", "missing field `rev`"},
      {kChar, R"({"fmtChange": [3]})", "invalid length 1, expected struct PropChange with 2 elements"},
      {kChar, R"({"fmtChange": {"rev": 3, "old": {"bold": true}}})", R"({"fmtChange":{"old":{"bold":true},"rev":3}})"},
      {kChar, R"({"underline": "Single"})",
       "unknown variant `Single`, expected one of `none`, `single`, `words`, `double`, `thick`, `dotted`, "
       "`dash`, `dotDash`, `dotDotDash`, `wave`, `doubleWave`"},
      {kChar, R"({"underline": {"single": null}})", R"({"underline":"single"})"},
      {kChar, R"({"underline": 1})", "invalid type: integer `1`, expected string or map"},
      {kChar, R"({"underline": {}})", "invalid value: map, expected map with a single key"},
      // Colours.
      {kChar, R"({"color": "auto"})", R"({"color":"Auto"})"},
      {kChar, R"({"color": "AUTO"})", R"({"color":"Auto"})"},
      {kChar, R"({"color": "Automatic"})", R"({"color":"Auto"})"},
      {kChar, R"({"color": " auto"})", "invalid value: string \" auto\", expected `auto`, `RRGGBB` or `#RRGGBB`"},
      {kChar, R"({"color": " #00ff00 "})", R"({"color":{"Rgb":[0,255,0]}})"},
      {kChar, R"({"color": {"Rgb": "FF0000"}})", R"({"color":{"Rgb":[255,0,0]}})"},
      {kChar, R"({"color": {"Rgb": [255, 0, 0]}})", R"({"color":{"Rgb":[255,0,0]}})"},
      {kChar, R"({"color": {"Rgb": null}})", "invalid type: null, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
      {kChar, R"({"color": {"Auto": 1}})", "invalid type: integer `1`, expected unit"},
      {kChar, R"({"color": true})", "invalid type: boolean `true`, expected string or map"},
      {kChar, R"({"color": [1, 2, 3]})", "invalid type: sequence, expected string or map"},
      {kChar, R"({"color": {"rgb": [0, 0, 0]}})", "unknown variant `rgb`, expected `Auto` or `Rgb`"},
      {kChar, R"({"color": {}})", "invalid value: map, expected map with a single key"},
      {kChar, R"({"underlineColor": "#FF0000"})", R"({"underlineColor":[255,0,0]})"},
      {kChar, R"({"underlineColor": "auto"})",
       "invalid value: string \"auto\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
      {kChar, R"({"shading": [255, 0]})", "invalid length 2, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
      {kChar, R"({"shading": [1, 2, 3, 4, 5]})", "invalid length 4, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
      {kChar, R"({"shading": [256, 0, 0]})", "invalid value: integer `256`, expected u8"},
      {kChar, R"({"shading": {"r": 1}})", "invalid type: map, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
      {kChar, R"({"border": {"style": "single"}})",
       R"({"border":{"color":null,"space":0.0,"style":"single","width":0.0}})"},
      {kChar, R"({"border": ["single", 1, "00FF00", 2, 0]})", "invalid length 5, expected fewer elements in array"},
      {kChar, R"({"border": {"width": null}})", "invalid type: null, expected f32"},
  };
  run(std::begin(cases), std::end(cases));
}

// An empty tabs list is kept as [] and differs from a null one, which is left out. Key names are
// matched exactly, so "keepnext" counts as unknown and is dropped without an error.
TEST(DocJsonValue, ParagraphPropertiesReadAndWriteBack) {
  // Line spacing is a rule with a value beside it, and the array form gives them in that order:
  // ["multiple", 2] becomes rule "multiple", value 2.0. A bare number is refused. Borders are
  // written with all six sides, so setting only "top" brings back five nulls, and the omitted
  // members of that one side come back as their defaults.
  const Case cases[] = {
      {kPara, "[]", "{}"},
      {kPara, R"({"align": null, "tabs": null, "frame": null})", "{}"},
      {kPara, R"({"tabs": []})", R"({"tabs":[]})"},
      {kPara, R"({"spaceBefore": 12})", R"({"spaceBefore":12.0})"},
      {kPara, R"({"outlineLevel": 256})", "invalid value: integer `256`, expected u8"},
      {kPara, R"({"outlineLevel": 1.5})", "invalid type: floating point `1.5`, expected u8"},
      {kPara, R"({"align": {"left": null}})", R"({"align":"left"})"},
      {kPara, R"({"lineSpacing": {"value": 18, "rule": "exactly"}})",
       R"({"lineSpacing":{"rule":"exactly","value":18.0}})"},
      {kPara, R"({"lineSpacing": {"rule": "exactly"}})", "missing field `value`"},
      {kPara, R"({"lineSpacing": 1.5})",
       "invalid type: floating point `1.5`, expected adjacently tagged enum LineSpacing"},
      {kPara, R"({"lineSpacing": ["multiple", 2]})", R"({"lineSpacing":{"rule":"multiple","value":2.0}})"},
      {kPara, R"({"tabs": [[72]]})", R"({"tabs":[{"align":"left","leader":"none","pos":72.0}]})"},
      {kPara, R"({"tabs": [[]]})", "invalid length 0, expected struct TabStop with 3 elements"},
      {kPara, R"({"tabs": [{"align": "right"}]})", "missing field `pos`"},
      {kPara, R"({"numbering": {"num": 3}})", "missing field `level`"},
      {kPara, R"({"numbering": {}})", "missing field `num`"},
      {kPara, R"({"frame": {"hExact": null}})", "invalid type: null, expected a boolean"},
      {kPara, R"({"keepnext": true})", "{}"},
      {kPara, R"({"fmtChange": {"old": {}}})", "missing field `rev`"},
      {kPara, R"({"fmtChange": {"rev": 5, "old": {"bidi": true}}})", R"({"fmtChange":{"old":{"bidi":true},"rev":5}})"},
      {kPara, R"({"borders": {"top": {"style": "single"}}})",
       R"({"borders":{"between":null,"bottom":null,"inside_v":null,"left":null,"right":null,)"
       R"("top":{"color":null,"space":0.0,"style":"single","width":0.0}}})"},
  };
  run(std::begin(cases), std::end(cases));
}

// A fill is chosen by its "type" member, and the other members are read according to that choice.
// Hence "none" ignores a colour, "solid" demands one, and a fill without a type fails even if its
// colour is good.
TEST(DocJsonValue, TextEffectsReadAndWriteBack) {
  // In the array form the type is the first element: [] lacks the type, and ["solid"] has the type
  // but not the colour that must follow. Inside the effects null is refused for width and colour,
  // although the effects themselves may be null.
  const Case cases[] = {
      {kEffects, R"({"fill": null, "glow": null})", "{}"},
      {kEffects, R"({"fill": {"type": "none"}})", R"({"fill":{"type":"none"}})"},
      {kEffects, R"({"fill": {"type": "none", "color": "FF0000"}})", R"({"fill":{"type":"none"}})"},
      {kEffects, R"({"fill": {"type": "solid"}})", "missing field `color`"},
      {kEffects, R"({"fill": {"type": "solid", "color": "#FF0000"}})",
       R"({"fill":{"color":[255,0,0],"transparency":0.0,"type":"solid"}})"},
      {kEffects, R"({"fill": {"color": [0, 0, 0]}})", "missing field `type`"},
      {kEffects, R"({"fill": {"type": "Solid"}})", "unknown variant `Solid`, expected one of `none`, `solid`, `gradient`"},
      {kEffects, R"({"fill": {"type": 1}})", "invalid type: integer `1`, expected variant identifier"},
      {kEffects, R"({"fill": []})", "missing field `type`"},
      {kEffects, R"({"fill": ["solid"]})", "invalid length 1, expected struct variant TextFill::Solid with 2 elements"},
      {kEffects, R"({"fill": 3})", "invalid type: integer `3`, expected internally tagged enum TextFill"},
      {kEffects, R"({"fill": {"type": "gradient"}})", "missing field `stops`"},
      {kEffects, R"({"fill": {"type": "gradient", "stops": [[50]]}})",
       "invalid length 1, expected struct GradStop with 3 elements"},
      {kEffects, R"({"fill": {"type": "gradient", "stops": [{"color": [0, 0, 0]}]}})", "missing field `pos`"},
      {kEffects, R"({"outline": {"width": null}})", "invalid type: null, expected f32"},
      {kEffects, R"({"reflection": [10, 20, 30, 40, 50]})", "invalid length 5, expected fewer elements in array"},
      {kEffects, R"({"shadow": {"color": null}})", "invalid type: null, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
      {kEffects, R"({"shadow": {"rotWithShape": 1}})", "invalid type: integer `1`, expected a boolean"},
  };
  run(std::begin(cases), std::end(cases));
}

// Three names, "both", "justified" and "justify", read as the same alignment, and only "justify"
// is written. Names are case-sensitive, and the refusal lists the aliases too.
TEST(DocJsonValue, PageAlignmentTakesItsAliases) {
  const Case cases[] = {
      {outcome<PageVAlign>, R"("both")", R"("justify")"},
      {outcome<PageVAlign>, R"("justified")", R"("justify")"},
      {outcome<PageVAlign>, R"({"justify": null})", R"("justify")"},
      {outcome<PageVAlign>, R"("bottom")", R"("bottom")"},
      {outcome<PageVAlign>, R"("Both")",
       "unknown variant `Both`, expected one of `top`, `center`, `both`, `justified`, `justify`, `bottom`"},
  };
  run(std::begin(cases), std::end(cases));
  // The rows above go through the value tree; this reads the alias from text, as a member of a
  // section, and looks at the stored enumerator instead of the rewritten name.
  const auto text = read_doc_json<SectionProps>(R"({"valign": "both"})");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->valign, PageVAlign::Justify);
}

// Covers nested tagged types, where the same key can occur on two levels. For the shape item the
// outer "kind" is present, so the missing `kind` in the message is the one of the item.
TEST(DocJsonValue, EquationsAndDrawingsReadFromValues) {
  // A path segment without data is a bare string, "close", and one with data is a one-key map
  // whose array must have the exact length: "move" with three numbers fails. Numbers in drawings
  // are written as floats, so a rect of 0, 0, 10, 10 comes back as 0.0, 0.0, 10.0, 10.0. MathProps
  // writes its defaults out, unlike CharProps, which gives {} for {}.
  const Case cases[] = {
      {outcome<MNode>, R"({"t": "frac", "den": []})", "missing field `num`"},
      {outcome<MNode>, R"({"t": "script", "base": []})", "missing field `kind`"},
      {outcome<MNode>, R"({"text": "x"})", "missing field `t`"},
      {outcome<MNode>, "[]", "missing field `t`"},
      {outcome<MNode>, R"({"t": "run", "text": "x", "italic": true})", R"({"t":"run","text":"x"})"},
      {outcome<MNode>, R"({"t": "run", "text": "x", "scr": "script", "sty": "plain", "nor": true})",
       R"({"nor":true,"scr":"script","sty":"plain","t":"run","text":"x"})"},
      {outcome<MathProps>, "{}", R"({"brkBin":"before","brkBinSub":"minusMinus","wrapIndent":72.0,"wrapRight":false})"},
      {outcome<Graphic>, R"({"kind": "ink", "items": [{"type": "path", "segs": [{"move": [1, 2, 3]}]}]})",
       "invalid length 3, expected tuple variant PathSeg::Move with 2 elements"},
      {outcome<Graphic>, R"({"kind": "ink", "items": [{"type": "path", "segs": ["close", {"line": [1, 2]}]}]})",
       R"({"h":0.0,"items":[{"fill":null,"segs":["close",{"line":[1.0,2.0]}],"stroke":null,"stroke_width":0.0,)"
       R"("type":"path"}],"kind":"ink","w":0.0})"},
      {outcome<Graphic>, R"({"kind": "ink"})", R"({"h":0.0,"items":[],"kind":"ink","w":0.0})"},
      {outcome<Graphic>, "{}", "missing field `kind`"},
      {outcome<Graphic>, R"({"kind": "photo"})", "unknown variant `photo`, expected one of `chart`, `diagram`, `ink`"},
      {outcome<Graphic>, R"({"kind": "ink", "items": [{"type": "text", "rect": [0, 0, 10, 10], "text": "A", "size": 12}]})",
       "missing field `color`"},
      {outcome<Graphic>,
       R"({"kind": "ink", "items": [{"type": "text", "rect": [0, 0, 10, 10], "text": "A", "size": 12, "color": [0, 0, 0]}]})",
       R"({"h":0.0,"items":[{"align":"center","bold":false,"color":[0,0,0],"font":null,"rect":[0.0,0.0,10.0,10.0],)"
       R"("size":12.0,"text":"A","type":"text"}],"kind":"ink","w":0.0})"},
      {outcome<Graphic>, R"({"kind": "ink", "items": [{"type": "shape", "rect": [0, 0, 1, 1]}]})", "missing field `kind`"},
      {outcome<Graphic>, R"({"kind": "ink", "items": [{"type": "image", "rect": [0, 0, 1, 1]}]})", "missing field `media`"},
      {outcome<Graphic>, R"({"kind": "ink", "items": [{"type": "path"}]})", "missing field `segs`"},
      {outcome<EmbeddedRef>, R"({"id": "r", "kind": "k", "target": "t"})", "missing field `external`"},
  };
  run(std::begin(cases), std::end(cases));
}

// A run must state its length, while its properties may be left out and are not written when
// empty. The row with U+FFFC uses length 3, the number of bytes that character takes in UTF-8.
TEST(DocJsonValue, ParagraphsAndRunsFromValues) {
  // Run is qualified because the body of a TEST is a member of a class derived from testing::Test,
  // where the plain name would find the member function Test::Run.
  const Case cases[] = {
      {outcome<Paragraph>, R"({"text": "", "runs": [{"len": 0}]})", R"({"runs":[{"len":0}],"text":""})"},
      {outcome<Paragraph>, R"({"text": ""})", "missing field `runs`"},
      {outcome<Paragraph>, R"({"text": "\ufffc", "runs": [{"len": 3}]})", "{\"runs\":[{\"len\":3}],\"text\":\"\uFFFC\"}"},
      {outcome<word::Run>, R"({"len": 3, "props": {}})", R"({"len":3})"},
      {outcome<word::Run>, R"({"props": {}})", "missing field `len`"},
      {outcome<word::Run>, R"({"len": -1})", "invalid value: integer `-1`, expected usize"},
      {outcome<word::Run>, "[]", "invalid length 0, expected struct Run with 2 elements"},
  };
  run(std::begin(cases), std::end(cases));
}

// Calls the colour readers without a record around them. A plain string argument becomes a JSON
// string value, so only arrays and maps have to be parsed first.
TEST(DocJsonValue, ColourReadersStandAlone) {
  // Both leading hash signs and the trailing space are dropped before the six digits are read: FF,
  // 80, 00 give 255, 128, 0.
  EXPECT_EQ(rgb_from_value("##FF8000 ").value(), (Rgb{255, 128, 0}));
  EXPECT_EQ(rgb_from_value(JsonValue::parse("[1, 2, 3]")).value(), (Rgb{1, 2, 3}));
  EXPECT_EQ(rgb_from_value(JsonValue::parse("[1, 2, 3, 4]")).error(),
            "invalid length 4, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`");
  EXPECT_EQ(rgb_from_value(nullptr).error(), "invalid type: null, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`");
  // Null is a success here, with an empty optional inside the result, whereas rgb_from_value
  // treats null as an error. A caller has to check for the error and for the empty colour
  // separately.
  EXPECT_EQ(char_color_from_value(nullptr).value(), std::nullopt);
  EXPECT_EQ(char_color_from_value("automatic").value(), Color::automatic());
  EXPECT_EQ(char_color_from_value(true).error(), "invalid type: boolean `true`, expected string or map");
  EXPECT_EQ(char_color_from_value(JsonValue::parse(R"({"Rgb": [0, 0, 255]})")).value(), Color::of({0, 0, 255}));
}

// The keys a record written in its default form holds, sorted.
template <class T>
std::vector<std::string> default_keys() {
  const auto text = write_doc_json(T{});
  // The ASSERT macros need a function returning void, so failure is recorded with EXPECT and the
  // return two lines below keeps the failed result from being dereferenced.
  EXPECT_TRUE(text.has_value());
  std::vector<std::string> keys;
  if (!text) return keys;
  const JsonValue v = JsonValue::parse(*text);
  for (auto it = v.begin(); it != v.end(); ++it) keys.push_back(it.key());
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Takes the list by value and returns it ordered, so the expected keys can be written in whatever
// order reads best.
std::vector<std::string> sorted(std::vector<std::string> keys) {
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Checks both directions: a field outside these key lists must not appear in a default record, and
// it must appear once the input sets it. For example, "pageNumSet" is not in the section list, yet
// the last rows require it back when it is true.
TEST(DocJsonValue, WritersLeaveOutWhatIsAtItsDefault) {
  using Keys = std::vector<std::string>;
  EXPECT_EQ(default_keys<SectionProps>(),
            sorted(Keys{"start", "pageW", "pageH", "landscape", "marginTop", "marginBottom", "marginLeft", "marginRight",
                  "header", "footer", "gutter", "columns", "headers", "footers", "titlePage", "pageNumStart",
                  "pageNumFormat", "lineNumbers", "valign", "pageBorders", "rtl", "docGrid"}));
  EXPECT_EQ(default_keys<TableProps>(), sorted(Keys{"style", "width", "widthPct", "align", "indent", "borders",
                                              "cellMargins", "fixed", "look", "shading", "caption"}));
  EXPECT_EQ(default_keys<RowProps>(), sorted(Keys{"height", "heightRule", "header", "cantSplit"}));
  EXPECT_EQ(default_keys<CellProps>(), sorted(Keys{"width", "span", "vmerge", "shading", "borders", "margins",
                                             "textDirection", "noWrap"}));
  EXPECT_EQ(default_keys<Freeform>(), sorted(Keys{"w", "h", "paths", "alpha"}));
  // A plain member equal to its default disappears, such as id 0 or dash "solid", but "corner" is
  // optional, so 0 is a set value and comes back as 0.0. An empty expected text selects the looser
  // check in the loop below, since those records also write many default members.
  const Case cases[] = {
      {outcome<ShapeExtra>, "{}", "{}"},
      {outcome<ShapeExtra>, R"({"id": 0, "arrowStart": false, "dash": "solid"})", "{}"},
      {outcome<ShapeExtra>, R"({"corner": 0})", R"({"corner":0.0})"},
      {outcome<ShapeExtra>, R"({"corner": null})", "{}"},
      {outcome<ShapeExtra>, R"({"start": {"id": 3, "site": 1}, "arrowEnd": true})",
       R"({"arrowEnd":true,"start":{"id":3,"site":1}})"},
      {outcome<SectionProps>, R"({"pageNumSet": true, "textDirection": "down", "formProt": false})", ""},
      {outcome<CellProps>, R"({"widthPct": 50.0, "textDirectionSet": true, "hideMark": true})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string got = c.read(c.input);
    // Tests the first character, so it is true for a non-empty expected text, which is then
    // compared whole.
    if (*c.expected) {
      EXPECT_EQ(got, c.expected);
      continue;
    }
    // Set values are written back whatever their defaults are.
    const JsonValue in = JsonValue::parse(c.input), out = JsonValue::parse(got);
    // Walks the input's keys only; further keys in the output are allowed. Each input key must
    // come back with an equal value.
    for (auto it = in.begin(); it != in.end(); ++it) {
      // ASSERT stops here on a missing key, so the lookup on the next line is made only for a key
      // that exists.
      ASSERT_TRUE(out.contains(it.key())) << got;
      EXPECT_EQ(out[it.key()], it.value());
    }
  }
}

// The "shading" member a table or cell record is written back with, or the
// reader's message.
template <class T>
std::string fill_written(std::string_view json) {
  const std::string got = outcome<T>(json);
  // Text that does not open with a brace is a message and is handed back unparsed.
  if (got.empty() || got.front() != '{') return got;
  return JsonValue::parse(got)["shading"].dump();
}

// A table or cell fill is written as an RGB array or null, whichever form was read. An automatic
// colour has no such array, so "Auto" is written as null, the same as no fill at all.
TEST(DocJsonValue, ATableOrCellFillIsWrittenAsRgb) {
  // Both record types run through the same rows, so a form accepted by one and not by the other
  // shows up as a failure.
  for (auto* written : {fill_written<CellProps>, fill_written<TableProps>}) {
    const Case cases[] = {
        {written, R"({"shading": [1, 2, 3]})", "[1,2,3]"},
        {written, R"({"shading": "0A0B0C"})", "[10,11,12]"},
        // The forms documents written earlier hold.
        {written, R"({"shading": {"Rgb": [1, 2, 3]}})", "[1,2,3]"},
        {written, R"({"shading": "Auto"})", "null"},
        {written, R"({"shading": null})", "null"},
        {written, R"({})", "null"},
        {written, R"({"shading": 5})", "invalid type: integer `5`, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {written, R"({"shading": [1, 2]})", "invalid length 2, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
    };
    run(std::begin(cases), std::end(cases));
  }
  // The whole record, through the record's one writer.
  CellProps cell;
  // Sets the fill in memory and writes it with the text writer, which the rows above do not use,
  // so the array form is checked there as well.
  cell.shading = Color::of({255, 0, 128});
  const auto text = write_doc_json(cell);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(JsonValue::parse(*text)["shading"], JsonValue::parse("[255, 0, 128]")) << *text;
}

// Sends one record through the value tree and through text and expects both to read back equal to
// it. The input mixes keyed and positional forms, so the equality also spans a nested change
// record.
TEST(DocJsonValue, ValueAndTextFormsHoldTheSameRecord) {
  const auto read = record_from_json_value<CharProps>(JsonValue::parse(
      R"({"style": "Emphasis", "size": 11.5, "bold": true, "color": {"Rgb": [1, 2, 3]}, "ins": 4,
          "border": {"style": "double", "width": 0.5}, "fmtChange": [2, {"italic": true}]})"));
  ASSERT_TRUE(read.has_value()) << read.error();
  const JsonValue value = serialize_char_props_value(*read);
  // The value tree keeps its keys sorted; the text lists them declared.
  EXPECT_EQ(value.begin().key(), "bold");
  const auto text = write_doc_json(*read);
  ASSERT_TRUE(text.has_value());
  // Only four characters come before "style", too few for another member, so it is the first key
  // in the text. In the tree "bold" comes first because it sorts lowest.
  EXPECT_EQ(text->find("\"style\""), 4u);
  const auto from_text = read_doc_json<CharProps>(*text);
  ASSERT_TRUE(from_text.has_value());
  EXPECT_TRUE(*from_text == *read);
  const auto from_value = record_from_json_value<CharProps>(value);
  ASSERT_TRUE(from_value.has_value());
  EXPECT_TRUE(*from_value == *read);

  // Part 0 is used so that an index of zero is seen to be written as {"part":0} and not dropped or
  // taken for the body.
  Pos pos{StoryRef::of_part(0), {4, 1, 2, 0}, 7};
  EXPECT_EQ(serialize_pos_value(pos)->dump(), R"({"off":7,"path":[4,1,2,0],"story":{"part":0}})");
  // The writer for a position returns a result that has to be dereferenced, unlike
  // serialize_char_props_value above, which gives the value itself.
  EXPECT_EQ(record_from_json_value<Pos>(*serialize_pos_value(pos)).value(), pos);
}

// The difference starts from the first argument and removes the fields whose values equal those of
// the second. The style and the "ins" mark are exempt and stay even when equal.
TEST(DocJsonValue, CharacterFormatDifferenceKeepsTheMarks) {
  const auto props = [](std::string_view json) { return record_from_json_value<CharProps>(JsonValue::parse(json)).value(); };
  const auto dump = [](const CharProps& p) { return serialize_char_props_value(p).dump(); };
  // Bold is equal on both sides and goes; size stays because 12 differs from 14, and it keeps the
  // first argument's value. The style stays although both have "Emphasis".
  EXPECT_EQ(dump(char_props_minus_matching(props(R"({"style": "Emphasis", "bold": true, "size": 12})"),
                                           props(R"({"style": "Emphasis", "bold": true, "size": 14})"))),
            R"({"size":12.0,"style":"Emphasis"})");
  EXPECT_EQ(dump(char_props_minus_matching(props(R"({"bold": true, "ins": 3})"), props("{}"))),
            R"({"bold":true,"ins":3})");
  // The result is one-sided: a field set only in the second argument leaves no trace, so swapping
  // the arguments changes the answer.
  EXPECT_EQ(dump(char_props_minus_matching(props("{}"), props(R"({"bold": true})"))), "{}");
  // Equal values of different number kinds are not the same value; the
  // writer gives one kind per field, so equal properties always match.
  EXPECT_EQ(dump(char_props_minus_matching(props(R"({"ins": 3, "italic": false, "color": "auto"})"),
                                           props(R"({"ins": 3, "italic": false, "color": "Auto"})"))),
            R"({"ins":3})");
}

// Shows that depth is checked before the fields: the same kind of input gives a type error at the
// limit and the recursion error one level further.
TEST(DocJsonValue, NestingPastTheDocumentLimitIsRefused) {
  // 127 arrays inside the record's own array reach the limit of a document.
  const auto nested = [](int levels) {
    // Starts with one empty array and wraps it levels - 1 times, so nested(1) is [] and
    // nested(128) has 128 arrays counting the outermost.
    JsonValue v = JsonValue::array();
    for (int i = 1; i < levels; ++i) v = JsonValue::array({std::move(v)});
    return v;
  };
  // The outermost array is taken as the positional form of the record, and its first field, the
  // style, finds an array where a string belongs. Getting this message proves that a depth of 128
  // passed the limit check.
  EXPECT_EQ(record_from_json_value<CharProps>(nested(128)).error(), "invalid type: sequence, expected a string");
  EXPECT_EQ(record_from_json_value<CharProps>(nested(129)).error(), "recursion limit exceeded");
  // A tree far past the limit must end in the same ordinary error as one that is a single level
  // too deep.
  EXPECT_EQ(record_from_json_value<CharProps>(nested(100000)).error(), "recursion limit exceeded");
}

}  // namespace
}  // namespace tavix::word
