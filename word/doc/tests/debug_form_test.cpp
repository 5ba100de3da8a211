/*
 * Renders document records to debug text and compares the result with literal strings, character
 * by character, so a change of field order, spacing or number format fails a case. Records are
 * built first, passed through debug_form, debug_text, debug_char or debug_float, and checked
 * against a want string. For records with dozens of optional fields, all_none assembles the want
 * string from a list of field names, so a case spells out just the fields it sets. The indented
 * form is checked against full literals for small records and by counting first-level lines for
 * large ones. The final test turns from text to equality of gradient stops.
 */
#include "word/doc/debug_form.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tavix::word {
namespace {

// Order matters here: all_none joins the names in this sequence and the whole string is compared.
// The 43 names agree with the count expected for CharProps in EveryFieldOfTheLargeRecordsIsListed,
// so a new field needs both places changed.
const std::vector<std::string> kCharFields = {
    "style", "font", "sym_font", "size", "bold", "italic", "underline", "underline_color", "strike",
    "double_strike", "color", "highlight", "shading", "border", "vert_align", "caps", "small_caps",
    "hidden", "spacing", "scale", "position", "kern", "ligatures", "outline", "shadow", "emboss",
    "engrave", "text_effects", "lang", "no_proof", "rtl", "cs", "font_cs", "font_ea", "size_cs",
    "bold_cs", "italic_cs", "lang_bidi", "east_asian_layout", "link", "ins", "del", "fmt_change"};

// Same rule for paragraph formatting: 41 names in printed order, matching the ParaProps count
// further down.
const std::vector<std::string> kParaFields = {
    "style", "align", "indent_left", "indent_right", "indent_first", "indent_left_chars",
    "indent_right_chars", "indent_first_chars", "space_before", "space_after", "space_before_auto",
    "space_after_auto", "line_spacing", "contextual_spacing", "mirror_indents", "keep_next",
    "keep_lines", "page_break_before", "widow_control", "outline_level", "numbering", "tabs",
    "shading", "borders", "suppress_hyphens", "suppress_line_numbers", "bidi", "drop_cap",
    "drop_cap_margin", "drop_cap_distance", "drop_cap_font", "frame", "kinsoku", "word_wrap",
    "overflow_punct", "top_line_punct", "auto_space_de", "auto_space_dn", "num_change",
    "fmt_change", "snap_to_grid"};

// The one-line form of a record whose fields are all None but `set`.
std::string all_none(const std::string& name, const std::vector<std::string>& fields,
                     const std::map<std::string, std::string>& set = {}) {
  std::string s = name + " { ";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) s += ", ";
    // A key in `set` that is not among `fields` is dropped without notice. The field then stays
    // None in the expected text, so a misspelt key shows up as a mismatch in the case that uses
    // it.
    const auto it = set.find(fields[i]);
    s += fields[i] + ": " + (it == set.end() ? "None" : it->second);
  }
  return s + " }";
}

MNode run(std::string text) { return MRun::make(std::move(text)); }

// The text goes in unescaped, so this suits plain letters such as "a"; a quote or backslash would
// need the escapes that debug_text writes.
std::string run_form(const std::string& text) {
  return "Run(MRun { text: \"" + text +
         "\", sty: None, scr: Roman, nor: false, lit: false, size: None, color: None, font: None, "
         "brk: None })";
}

TEST(DebugForm, RepresentativeRecords) {
  CharProps bold;
  bold.bold = true;

  ParaProps para;
  para.align = Align::Center;
  para.indent_left = 36;
  // 1.15 has no exact float value. The expected text is still 1.15, because the printer picks the
  // shortest digits that identify the float.
  para.line_spacing = LineSpacing{LineRule::Multiple, 1.15f};
  para.numbering = NumRef{3, 1};
  para.tabs = std::vector<TabStop>{{36, TabAlign::Decimal, TabLeader::Dot}};
  para.shading = Rgb{255, 0, 16};

  MNode::Frac frac;
  frac.num = {run("a")};
  frac.den = {run("b")};
  MNode::Delim delim;
  delim.beg = U'(';
  delim.end = U')';
  // One element holding one node, hence the doubled brackets around Frac in the expected text: the
  // outer list is the elements, the inner one the nodes of an element.
  delim.elems = {{MNode(frac)}};
  MNode::Nary nary;
  nary.chr = U'\u2211';
  nary.lim_loc = LimLoc::undOvr;
  Math math;
  math.nodes = {MNode(delim), MNode(nary)};
  math.jc = MathJc::left;

  // The apostrophe as unchecked character covers escaping inside a record: it must come out as
  // '\'' while the neighbouring ballot box character is printed as itself.
  ControlKind check{ControlKind::CheckBox{true, U'\u2612', "MS Gothic", U'\'', ""}};

  TableProps table;
  table.float_ = TableFloat{};
  table.float_->h_align = FloatAlign::Center;
  // A Color that wraps an Rgb prints both layers, Rgb(Rgb(1, 2, 3)). The paragraph's shading above
  // is a bare Rgb and prints one.
  table.shading = Color::of(Rgb{1, 2, 3});

  TextFill gradient = TextFill::gradient({GradStop{0, Rgb{1, 2, 3}, 0}, GradStop{100, Rgb{}, 50}}, 90);

  struct Case {
    const char* name;
    std::string got, want;
  };
  // Several C++ names differ from the printed ones: float_ appears as float, and HeaderSet's first
  // member as default. Enumerators too are printed in their own spelling, so undOvr becomes UndOvr
  // and left becomes Left.
  const std::vector<Case> cases = {
      {"default character formatting: every field None", debug_form(CharProps{}),
       all_none("CharProps", kCharFields)},
      {"only bold set", debug_form(bold), all_none("CharProps", kCharFields, {{"bold", "Some(true)"}})},
      {"paragraph formatting with a few fields", debug_form(para),
       all_none("ParaProps", kParaFields,
                {{"align", "Some(Center)"},
                 {"indent_left", "Some(36.0)"},
                 {"line_spacing", "Some(Multiple(1.15))"},
                 {"numbering", "Some(NumRef { num: 3, level: 1 })"},
                 {"tabs", "Some([TabStop { pos: 36.0, align: Decimal, leader: Dot }])"},
                 {"shading", "Some(Rgb(255, 0, 16))"}})},
      {"tab stop", debug_form(TabStop{36, TabAlign::Decimal, TabLeader::Dot}),
       "TabStop { pos: 36.0, align: Decimal, leader: Dot }"},
      {"equation tree", debug_form(math),
       "Math { nodes: [Delim { beg: Some('('), end: Some(')'), sep: None, grow: true, shp_match: false, "
       "elems: [[Frac { kind: Bar, num: [" + run_form("a") + "], den: [" + run_form("b") +
           "] }]] }, Nary { chr: '\u2211', lim_loc: Some(UndOvr), grow: false, sub_hide: false, "
           "sup_hide: false, sub: [], sup: [], e: [] }], omml: \"\", jc: Left, linear: false }"},
      {"content-control kinds", debug_form(check) + " | " + debug_form(ControlKind{}),
       "CheckBox { checked: true, checked_char: '\u2612', checked_font: \"MS Gothic\", "
       "unchecked_char: '\\'', unchecked_font: \"\" } | RichText"},
      {"renamed fields: float, default, kind",
       debug_form(*table.float_) + " | " + debug_form(HeaderSet{1, std::nullopt, 4}) + " | " +
           debug_form(DocGrid{DocGridType::Lines, 18, -2}),
       "TableFloat { h_rel: Column, v_rel: Paragraph, x: 0.0, y: 0.0, h_align: Some(Center), "
       "v_align: None, dist: [0.0, 0.0, 0.0, 0.0], overlap: true } | "
       "HeaderSet { default: Some(1), first: None, even: Some(4) } | "
       "DocGrid { kind: Lines, line_pitch: 18.0, char_space: -2 }"},
      {"colours", debug_form(*table.shading) + " | " + debug_form(Color::automatic()),
       "Rgb(Rgb(1, 2, 3)) | Auto"},
      {"gradient fill", debug_form(gradient),
       "Gradient { stops: [GradStop { pos: 0.0, color: Rgb(1, 2, 3), transparency: 0.0 }, "
       "GradStop { pos: 100.0, color: Rgb(0, 0, 0), transparency: 50.0 }], angle: 90.0 }"},
      {"line dashes", debug_form(LineDash{LineDashKind::SystemDashDot, {}}) + " | " +
                          debug_form(LineDash::custom({{100000, 50000}})),
       "SystemDashDot | Custom([DashStop { dash: 100000, space: 50000 }])"},
      {"number formats",
       debug_form(NumFormat::DecimalFullWidth2) + " " + debug_form(NumFormat::DollarText) + " " +
           debug_form(NoteProps{NotePos::DocEnd, NumFormat::LowerRoman, 1, NoteRestart::EachPage}),
       "DecimalFullWidth2 DollarText NoteProps { pos: Some(DocEnd), num_fmt: Some(LowerRoman), "
       "num_start: Some(1), num_restart: Some(EachPage) }"},
      {"pairs and empty lists",
       debug_form(Columns{2, 18, true, {{200, 18}}}) + " | " + debug_form(TextWarp{"textArchUp", {{"adj", -5}}}),
       "Columns { count: 2, space: 18.0, separator: true, widths: [(200.0, 18.0)] } | "
       "TextWarp { preset: \"textArchUp\", adj: [(\"adj\", -5)] }"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;

  // The table record is searched for two fragments instead of being compared whole. The leading
  // comma and space in each fragment tie the match to a complete field name, so a longer name that
  // merely ends in "shading" would not satisfy it.
  const std::string t = debug_form(table);
  EXPECT_NE(t.find(", float: Some(TableFloat { h_rel: Column,"), std::string::npos) << t;
  EXPECT_NE(t.find(", shading: Some(Rgb(Rgb(1, 2, 3))),"), std::string::npos) << t;
}

TEST(DebugForm, TextsAndCharactersAreEscaped) {
  EXPECT_EQ(debug_text("say \"hi\"\\ \n\r\t\x01\x1f\x7f \xc3\xa8 end"),
            "\"say \\\"hi\\\"\\\\ \\n\\r\\t\\u{1}\\u{1f}\\u{7f} \xc3\xa8 end\"");
  // The explicit length 3 keeps the zero byte in the string; built from the bare literal, the
  // string would end after "a".
  EXPECT_EQ(debug_text(std::string("a\0b", 3)), "\"a\\u{0}b\"");
  // The escape shows the code point, 85, and not the two UTF-8 bytes c2 85 that encode it.
  EXPECT_EQ(debug_text("\xc2\x85"), "\"\\u{85}\"");  // a C1 control
  // ff cannot occur in UTF-8, so it is replaced by U+FFFD, whose encoding is ef bf bd, and the
  // text after it is kept.
  EXPECT_EQ(debug_text("bad \xff byte"), "\"bad \xef\xbf\xbd byte\"");
  // Inside single quotes a double quote needs no backslash, whereas the apostrophe on the next
  // line does.
  EXPECT_EQ(debug_char(U'"'), "'\"'");
  EXPECT_EQ(debug_char(U'\''), "'\\''");
  EXPECT_EQ(debug_char(0), "'\\u{0}'");
  // One past the last Unicode code point, 0x10FFFF. There is no character to print, so the number
  // itself appears in the escape.
  EXPECT_EQ(debug_char(0x110000), "'\\u{110000}'");
}

TEST(DebugForm, FloatsAreShortestWithWholeNumbersAndExponents) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::string got, want;
  };
  // Fixed notation covers magnitudes from 1e-4 up to but not including 1e16, and whole numbers
  // keep a ".0". 9999999999999998.0 is the last double below the upper limit and stays fixed,
  // while 1e16 switches to an exponent. The float nearest -1234.5678 is about -1234.567749, and of
  // the eight-digit forms that identify it, -1234.5677 is the closer. Negative zero keeps its
  // sign.
  const std::vector<Case> cases = {
      {debug_float(12.0f), "12.0"},        {debug_float(0.5f), "0.5"},
      {debug_float(1e16f), "1e16"},        {debug_float(1e-5f), "1e-5"},
      {debug_float(1.15f), "1.15"},        {debug_float(-2.25f), "-2.25"},
      {debug_float(0.0f), "0.0"},          {debug_float(-0.0f), "-0.0"},
      {debug_float(1e-4f), "0.0001"},      {debug_float(1.5e-5f), "1.5e-5"},
      {debug_float(123456.5f), "123456.5"}, {debug_float(2.5e17f), "2.5e17"},
      {debug_float(nan), "NaN"},           {debug_float(-inf), "-inf"},
      {debug_float(0.1), "0.1"},           {debug_float(1e15), "1000000000000000.0"},
      {debug_float(9999999999999998.0), "9999999999999998.0"},
      {debug_float(1e16), "1e16"},         {debug_float(1.2345e-7), "1.2345e-7"},
      {debug_float(0.00012), "0.00012"},   {debug_float(1e300), "1e300"},
      // Each side of the range written in fixed notation straight away.
      {debug_float(9999999.0f), "9999999.0"}, {debug_float(1e7f), "10000000.0"},
      {debug_float(16777216.0f), "16777216.0"}, {debug_float(0.000100001f), "0.000100001"},
      {debug_float(9.9999e-5f), "9.9999e-5"}, {debug_float(3.14159274f), "3.1415927"},
      {debug_float(-1234.5678f), "-1234.5677"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(DebugForm, PrettyFormIndentsEveryLevel) {
  Borders b;
  b.top = Border{BorderStyle::Single, 0.5f, Rgb{1, 2, 3}, 0};
  // Wrappers count as levels of their own: Some( and Rgb( each indent their content by four more
  // spaces, and each item ends in a comma, the last one included.
  EXPECT_EQ(debug_form(b, true),
            "Borders {\n"
            "    top: Some(\n"
            "        Border {\n"
            "            style: Single,\n"
            "            width: 0.5,\n"
            "            color: Some(\n"
            "                Rgb(\n"
            "                    1,\n"
            "                    2,\n"
            "                    3,\n"
            "                ),\n"
            "            ),\n"
            "            space: 0.0,\n"
            "        },\n"
            "    ),\n"
            "    left: None,\n"
            "    bottom: None,\n"
            "    right: None,\n"
            "    between: None,\n"
            "    inside_v: None,\n"
            "}");
  // An empty list stays on its line as [] instead of opening a level.
  EXPECT_EQ(debug_form(Columns{}, true),
            "Columns {\n"
            "    count: 1,\n"
            "    space: 36.0,\n"
            "    separator: false,\n"
            "    widths: [],\n"
            "}");
  // A kind without fields prints as its bare name in the indented form too.
  EXPECT_EQ(debug_form(ControlKind{ControlKind::Picture{}}, true), "Picture");
  std::ostringstream os;
  // Without the third argument the writer produces the one-line form.
  EXPECT_TRUE(write_debug_form(os, NumRef{1, 2}));
  EXPECT_EQ(os.str(), "NumRef { num: 1, level: 2 }");
  std::ostringstream failed;
  // Setting badbit beforehand makes the stream refuse output, so the result has to come from the
  // stream's state.
  failed.setstate(std::ios::badbit);
  EXPECT_FALSE(write_debug_form(failed, NumRef{}));  // the sink's failure is reported
}

// Counts the fields at the first level of a pretty form (closing brackets
// of nested values aside).
std::size_t top_fields(const std::string& pretty) {
  std::size_t n = 0;
  std::istringstream in(pretty);
  // A first-level line has exactly four spaces before its text. A fifth space means deeper
  // nesting, and ) ] or } there closes a value already counted; the size check guards line[4].
  for (std::string line; std::getline(in, line);)
    if (line.size() > 4 && line.compare(0, 4, "    ") == 0 &&
        std::string_view(" })]").find(line[4]) == std::string_view::npos)
      ++n;
  return n;
}

TEST(DebugForm, EveryFieldOfTheLargeRecordsIsListed) {
  ContentControl control;
  // Filling in the nested record puts 43 more field lines one level deeper, which must not raise
  // the count of 14.
  control.run_props = CharProps{};
  Table t = Table::new_grid(1, 1, 100);
  struct Case {
    const char* record;
    std::string pretty;
    std::size_t fields;
  };
  // The counts are fixed by hand, so adding a field to one of these records means raising its
  // number here.
  const std::vector<Case> cases = {
      {"CharProps", debug_form(CharProps{}, true), 43},
      {"ParaProps", debug_form(ParaProps{}, true), 41},
      {"SectionProps", debug_form(SectionProps{}, true), 29},
      {"TableProps", debug_form(TableProps{}, true), 15},
      {"RowProps", debug_form(RowProps{}, true), 10},
      {"CellProps", debug_form(CellProps{}, true), 14},
      {"ContentControl", debug_form(control, true), 14},
      {"MRun", debug_form(MRun{}, true), 9},
      {"TextFrame", debug_form(TextFrame{}, true), 12},
      {"TableFloat", debug_form(TableFloat{}, true), 8},
      {"TableLook", debug_form(TableLook{}, true), 6},
      {"Table", debug_form(t, true), 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.pretty.rfind(c.record, 0), 0u) << c.record;
    EXPECT_EQ(top_fields(c.pretty), c.fields) << c.record;
  }
  // A cell's paragraph shows its text and formatting.
  const std::string cell = debug_form(t);
  EXPECT_NE(cell.find("blocks: [Para(Paragraph { text: \"\", runs: [], props: ParaProps {"), std::string::npos)
      << cell;
  Paragraph p = Paragraph::from_text("ab", CharProps{});
  // Formatting the second letter alone splits the single run in two, which gives the two "len: 1"
  // runs expected below.
  p.format_range(1, 2, [](CharProps& c) { c.italic = true; }).value();
  const std::string para = debug_form(*Block::shared(std::move(p)));
  EXPECT_EQ(para.rfind("Para(Paragraph { text: \"ab\", runs: [Run { len: 1, props: CharProps { style: None,", 0), 0u)
      << para;
  EXPECT_NE(para.find("}, Run { len: 1, props: CharProps {"), std::string::npos) << para;
  EXPECT_NE(para.find("italic: Some(true)"), std::string::npos) << para;
}

TEST(DebugForm, GradientStopListsCompareAsNumbers) {
  const std::vector<GradStop> a = {{0.0f, Rgb{1, 2, 3}, 0}};
  const std::vector<GradStop> negative_zero = {{-0.0f, Rgb{1, 2, 3}, -0.0f}};
  const std::vector<GradStop> other_colour = {{0.0f, Rgb{1, 2, 4}, 0}};
  const std::vector<GradStop> nan = {{std::numeric_limits<float>::quiet_NaN(), Rgb{}, 0}};
  EXPECT_EQ(a, negative_zero);
  EXPECT_NE(a, other_colour);
  EXPECT_NE(a, std::vector<GradStop>{});
  // The same object on both sides must still compare unequal, so the comparison may not take a
  // shortcut through identity.
  EXPECT_NE(nan, nan);

  // Through the text effects of character formatting.
  auto with_fill = [](std::vector<GradStop> stops) {
    CharProps p;
    TextEffects e;
    e.fill = TextFill::gradient(std::move(stops), 90);
    p.text_effects = Boxed<TextEffects>::make(e);
    return p;
  };
  // Both sides hold separately made boxes, so equality has to look at the boxed contents, down to
  // 0.0 against -0.0.
  EXPECT_EQ(with_fill(a), with_fill(negative_zero));
  const CharProps with_nan = with_fill(nan);
  EXPECT_NE(with_nan, with_nan);
}

}  // namespace
}  // namespace tavix::word
