/*
 * Checks how a style sheet is searched, edited and turned into final paragraph, character and
 * table formatting. Each test builds its own sheet in memory, so the tests share no state and can
 * run in any order. Most tests put hand-made styles into a sheet and resolve through it, which
 * brings in based-on chains and document defaults; the last two call the resolve functions
 * directly, without a sheet, to pin fallback values and clamps. Exact float comparisons are
 * intended: the expected values are the same literals the code should return or products that come
 * out exact.
 */
#include "word/doc/styles.h"
#include "word/doc/text_effects.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tavix::word {
namespace {

// Uses the id as the name too, so a test that needs the two to differ must set the name
// afterwards. The kind stays at its default, which the tests here rely on being a paragraph style;
// character styles set it explicitly.
Style pstyle(std::string id, std::optional<std::string> based_on = {}) {
  Style s;
  s.id = id;
  s.name = id;
  s.based_on = std::move(based_on);
  return s;
}

// Reduces a chain to ids so that a failed comparison prints readable text instead of pointers.
std::vector<std::string> ids(const std::vector<const Style*>& chain) {
  std::vector<std::string> out;
  for (auto* s : chain) out.push_back(s->id);
  return out;
}

TEST(StyleSheet, BasedOnChains) {
  StyleSheet sh;
  sh.styles = {pstyle("Self", "Self"), pstyle("A", "B"), pstyle("B", "A"), pstyle("Lone", "Gone")};
  // A chain runs from the farthest base to the requested style, and a style already visited ends
  // the walk. "Self" is therefore listed once, and A -> B -> A gives B, A. A base that does not
  // exist, like "Gone", just ends the chain, while an unknown starting id gives an empty one.
  EXPECT_EQ(ids(sh.based_on_chain("Self")), (std::vector<std::string>{"Self"}));
  EXPECT_EQ(ids(sh.based_on_chain("A")), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(ids(sh.based_on_chain("Lone")), (std::vector<std::string>{"Lone"}));
  EXPECT_TRUE(sh.based_on_chain("none").empty());

  StyleSheet deep;
  // S0 is based on S1, S1 on S2 and so on up to S39, whose base S40 does not exist. The walk stops
  // after 32 styles, so it keeps S0 to S31 and the more distant S32 to S39 contribute nothing.
  for (int i = 0; i < 40; ++i) deep.styles.push_back(pstyle("S" + std::to_string(i), "S" + std::to_string(i + 1)));
  const auto chain = ids(deep.based_on_chain("S0"));
  ASSERT_EQ(chain.size(), 32u);
  EXPECT_EQ(chain.front(), "S31");
  EXPECT_EQ(chain.back(), "S0");
}

TEST(StyleSheet, FindInsertUniqueDelete) {
  StyleSheet sh;
  Style h = pstyle("H1");
  h.name = "Heading 1";
  Style byname = pstyle("X");
  byname.name = "Heading1";
  sh.styles = {h, byname, pstyle("Heading1")};
  // Names match without regard to case. "Heading1" is both the name of the second style and the id
  // of the third; the id wins although the name match comes earlier in the list.
  EXPECT_EQ(sh.find("heading 1")->id, "H1");
  EXPECT_EQ(sh.find("Heading1")->id, "Heading1");
  EXPECT_EQ(sh.find("nothing"), nullptr);

  Style repl = pstyle("X");
  repl.name = "Changed";
  // Replacement goes by id and keeps the position: "X" stays in slot 1 and the count stays at 3.
  sh.insert_or_replace(repl);
  EXPECT_EQ(sh.styles.size(), 3u);
  EXPECT_EQ(sh.styles[1].name, "Changed");

  StyleSheet u;
  // Spaces and punctuation are dropped to form the id. When the result is taken, a number is
  // added: MyStyle and MyStyle1 exist, so 2 is the first free one. If nothing is left, as with
  // "?!.", the id falls back to "Style". Letters outside ASCII are kept.
  EXPECT_EQ(u.unique_style_id("My Style!"), "MyStyle");
  u.styles = {pstyle("MyStyle"), pstyle("MyStyle1")};
  EXPECT_EQ(u.unique_style_id("My Style!"), "MyStyle2");
  EXPECT_EQ(u.unique_style_id("?!."), "Style");
  EXPECT_EQ(u.unique_style_id("Città 2"), "Città2");
  // Numbers of every kind stay: a fraction (No) and a Roman numeral (Nl).
  EXPECT_EQ(u.unique_style_id("Nota \u00BD \u2160-\u00B7"), "Nota\u00BD\u2160");

  StyleSheet d;
  Style h2 = pstyle("Heading2", "Heading1");
  Style other = pstyle("Other");
  other.next = "Heading1";
  other.linked = "Heading1";
  d.styles = {pstyle("Normal"), pstyle("Heading1", "Normal"), h2, other};
  // Deleting a style must leave no reference to it behind. Heading2 moves up to the deleted
  // style's own base, Normal, while next and linked have no such substitute and are cleared. The
  // second delete of the same id finds nothing and reports false.
  const auto gone = d.delete_style("Heading1");
  ASSERT_TRUE(gone);
  EXPECT_EQ(d.get("Heading2")->based_on, "Normal");
  EXPECT_FALSE(d.get("Other")->next);
  EXPECT_FALSE(d.get("Other")->linked);
  EXPECT_FALSE(d.delete_style("Heading1"));
}

TEST(StyleSheet, EffectiveFormatting) {
  // No "Normal": the document defaults alone.
  StyleSheet sh;
  sh.default_para.space_after = 5.0f;
  EXPECT_EQ(sh.resolved_para_props_wrapper(ParaProps{}).space_after, 5.0f);

  // Tab stops replace inherited ones strictly within half a point.
  for (float inherited : {100.3f, 100.5f}) {
    SCOPED_TRACE(inherited);
    StyleSheet t;
    Style n = pstyle("Normal");
    n.para.tabs = std::vector<TabStop>{{inherited, TabAlign::Left, TabLeader::None}};
    t.styles = {n};
    ParaProps own;
    own.tabs = std::vector<TabStop>{{100, TabAlign::Right, TabLeader::None}};
    const auto r = t.resolved_para_props_wrapper(own);
    // The own stop is at 100. The inherited 100.3 is 0.3 away and gets replaced, leaving one stop;
    // 100.5 is exactly half a point away, which is no longer within the limit, so both remain.
    EXPECT_EQ(r.tabs.size(), inherited == 100.3f ? 1u : 2u);
  }

  // Character-unit indents use the style's font size, clamped.
  struct Case {
    float chars, size, want;
  };
  // 2 characters at 12 points give 24. 200 at 12 would give 2400 and is held to 1584. A size of
  // 0.5 counts as 1, so 2 characters give 2. One character at size 2000 also ends at 1584.
  for (const Case c : {Case{2, 12, 24}, Case{200, 12, 1584}, Case{2, 0.5f, 2}, Case{1, 2000, 1584}}) {
    StyleSheet s;
    Style n = pstyle("Normal");
    n.chr.size = c.size;
    s.styles = {n};
    ParaProps own;
    own.indent_left_chars = c.chars;
    EXPECT_EQ(s.resolved_para_props_wrapper(own).indent_left, c.want);
  }

  // A run's character style based on a paragraph style takes its properties;
  // a character style in a paragraph chain gives nothing.
  StyleSheet r;
  Style p = pstyle("P");
  p.chr.bold = true;
  Style c = pstyle("C", "P");
  c.kind = StyleKind::Character;
  Style para_on_char = pstyle("Q", "C2");
  Style c2 = pstyle("C2");
  c2.kind = StyleKind::Character;
  c2.chr.italic = true;
  r.styles = {p, c, para_on_char, c2};
  CharProps run;
  run.style = "C";
  // No paragraph style is passed, so bold can only arrive through C and its base P.
  EXPECT_TRUE(r.resolved_char_props_wrapper(std::nullopt, run).bold);
  EXPECT_FALSE(r.resolved_char_props_wrapper(std::string("Q"), CharProps{}).italic);

  // A symbol font comes only from the run itself.
  r.default_chr.sym_font = "Symbol";
  EXPECT_EQ(r.resolved_char_props_wrapper(std::nullopt, CharProps{}).font, "Aptos");
  CharProps sym;
  sym.sym_font = "Wingdings";
  EXPECT_EQ(r.resolved_char_props_wrapper(std::nullopt, sym).font, "Wingdings");
}

TEST(StyleSheet, NumberingIndentOverrides) {
  StyleSheet sh;
  Style base = pstyle("Base");
  base.para.indent_left = 10.0f;
  Style list = pstyle("List", "Base");
  list.para.numbering = NumRef{1, 0};
  Style derived = pstyle("Derived", "List");
  derived.para.indent_left = 20.0f;
  sh.styles = {base, list, derived};
  // An indent counts as an override only when it is set nearer to the requested style than the
  // numbering. List sets the numbering itself and gets its indent from Base, farther away, so the
  // numbering's indent stands. Derived sets its left indent on top of List's numbering, which
  // turns on the first flag. Base has an indent but no numbering to override.
  EXPECT_EQ(sh.numbering_indent_overrides("List"), (std::pair<bool, bool>{false, false}));
  EXPECT_EQ(sh.numbering_indent_overrides("Derived"), (std::pair<bool, bool>{true, false}));
  EXPECT_EQ(sh.numbering_indent_overrides("Base"), (std::pair<bool, bool>{false, false}));
}

TEST(BuiltinStyleSheet, NewDocumentFormats) {
  const StyleSheet sh = builtin_style_sheet();
  // Adding or removing a built-in style changes this count, so it must be updated together with
  // the sheet.
  EXPECT_EQ(sh.styles.size(), 54u);
  const ResolvedPara p = sh.resolved_para_props_wrapper(ParaProps{});
  EXPECT_EQ(p.space_after, 8.0f);
  EXPECT_EQ(p.line_spacing.value, 1.15f);
  EXPECT_TRUE(p.widow_control);
  const ResolvedChar c = sh.resolved_char_props_wrapper(std::nullopt, CharProps{});
  EXPECT_EQ(c.font, "Aptos");
  // The 12 comes from the sheet; resolving empty properties without a sheet gives 11, as the
  // ResolvedChar test shows.
  EXPECT_EQ(c.size, 12.0f);

  EXPECT_EQ(sh.get("Heading1Char"), nullptr);
  EXPECT_EQ(sh.find("heading 1")->id, "Heading1");
  const ResolvedChar toc = sh.resolved_char_props_wrapper(std::string("TOCHeading"), CharProps{});
  EXPECT_EQ(toc.font, "Aptos Display");
  EXPECT_EQ(toc.size, 20.0f);
  EXPECT_EQ(toc.color, Color::of(Rgb{0x0F, 0x47, 0x61}));
  // The stored level is 9, which resolve_para_props turns into no outline level at all.
  EXPECT_EQ(sh.get("TOCHeading")->para.outline_level, 9);
  EXPECT_EQ(sh.get("GridTable4AccentOrange")->name, "Grid Table 4 \u2013 Orange");
  // Two separate calls must build equal sheets, so nothing in the construction may vary between
  // calls.
  EXPECT_EQ(builtin_style_sheet(), sh);
}

TEST(BuiltinStyleSheet, Constructors) {
  const Style c = Style::builtin_character("X", "X", 0, CharProps{});
  EXPECT_EQ(c.priority, 0u);
  EXPECT_FALSE(c.next || c.linked || c.locked || c.default_);
  const Style t = Style::builtin_table("T", "T", TableStyleParts{});
  // A built-in table style carries just two paragraph settings of its own, space after and line
  // spacing. Clearing them on a copy and asking for the default shows that no other paragraph
  // property has been set.
  ParaProps only = t.para;
  only.space_after.reset();
  only.line_spacing.reset();
  EXPECT_TRUE(only.is_default());
  EXPECT_TRUE(t.chr.is_default());
  EXPECT_FALSE(t.next || t.linked || t.locked || t.default_);
}

TEST(TableStyles, ResolveAndRegions) {
  StyleSheet sh = builtin_style_sheet();
  Style mine = Style::builtin_table("Mine", "Mine", TableStyleParts{});
  mine.table->header_fill = Rgb{1, 2, 3};
  mine.table->band_fill = Rgb{4, 4, 4};
  sh.styles.push_back(mine);
  // "Normal" exists but is not a table style, so there is nothing to resolve.
  EXPECT_FALSE(sh.resolved_table_style("Normal"));
  auto r = sh.resolved_table_style("Mine");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->parts.header_fill, (Rgb{1, 2, 3}));

  // A paragraph style between two table styles is skipped.
  Style mid = pstyle("Mid", "GridTable1Light");
  Style top = Style::builtin_table("Top", "Top", TableStyleParts{});
  top.based_on = "Mid";
  sh.styles.push_back(mid);
  sh.styles.push_back(top);
  auto t = sh.resolved_table_style("Top");
  ASSERT_TRUE(t);
  // Top has no header formatting of its own; the bold comes from GridTable1Light, reached through
  // Mid.
  EXPECT_EQ(t->parts.header_chr.bold, true);

  Style e = Style::builtin_table("E", "E", TableStyleParts{});
  e.table->fill = Rgb{1, 1, 1};
  PartFormat whole;
  // Setting an empty format for the whole table removes the fill, the one thing E had. With no
  // part left, the table data itself is dropped instead of staying as an empty object.
  e.set_part_format(TableRegion::WholeTable, whole);
  EXPECT_FALSE(e.table);

  struct Case {
    TableLook look;
    std::uint32_t band, row, rows, col, span, cols;
    std::vector<TableRegion> in, out;
  };
  // The first flag is the header row, the second the total row and the third the row bands. The
  // last three switch on the first column, last column and column bands together.
  TableLook hdr_total{true, true, false, false, false, false};
  TableLook banded{true, false, true, false, false, false};
  TableLook cols{false, false, false, true, true, true};
  using R = TableRegion;
  // Bands are counted after the header. With a band size of 2, row 1 gives (1-1)/2 = 0 and row 2
  // also 0, both the first band, while row 3 gives 1, the second. A band size of 0 acts as 1, so
  // row 2 falls in the second band. Columns work alike: a cell at column 2 spanning 2 of 4 reaches
  // the right edge and is both second band and last column. With a single row or column, first
  // wins over last.
  const Case cases[] = {
      {hdr_total, 1, 0, 1, 0, 1, 3, {R::FirstRow}, {R::LastRow}},
      {banded, 2, 0, 9, 0, 1, 1, {}, {R::Band1Horz, R::Band2Horz}},
      {banded, 2, 1, 9, 0, 1, 1, {R::Band1Horz}, {R::Band2Horz}},
      {banded, 2, 2, 9, 0, 1, 1, {R::Band1Horz}, {}},
      {banded, 2, 3, 9, 0, 1, 1, {R::Band2Horz}, {}},
      {banded, 0, 2, 9, 0, 1, 1, {R::Band2Horz}, {}},
      {cols, 1, 0, 3, 0, 1, 4, {R::FirstCol}, {R::Band1Vert, R::Band2Vert}},
      {cols, 1, 0, 3, 1, 1, 4, {R::Band1Vert}, {}},
      {cols, 1, 0, 3, 2, 2, 4, {R::Band2Vert, R::LastCol}, {}},
      {cols, 1, 0, 3, 0, 1, 1, {R::FirstCol}, {R::LastCol}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row * 100 + c.col);
    const auto m = table_cell_regions(c.look, c.band, c.row, c.rows, c.col, c.span, c.cols);
    // The whole-table region applies to each cell, whatever the look flags say.
    EXPECT_TRUE(region_in_mask(m, R::WholeTable));
    for (auto r2 : c.in) EXPECT_TRUE(region_in_mask(m, r2)) << enum_name(r2);
    for (auto r2 : c.out) EXPECT_FALSE(region_in_mask(m, r2)) << enum_name(r2);
  }
}

TEST(StyleSheet, CompleteQuickStyles) {
  StyleSheet empty;
  empty.complete_quick_styles();
  const std::vector<std::string> want = {
      "Normal",  "NoSpacing",      "Heading1",        "Heading2",        "Heading3",
      "Title",   "Subtitle",       "SubtleEmphasis",  "Emphasis",        "IntenseEmphasis",
      "Strong",  "Quote",          "IntenseQuote",    "SubtleReference", "IntenseReference",
      "BookTitle", "ListParagraph"};
  std::vector<std::string> got;
  for (const auto& s : empty.styles) got.push_back(s.id);
  // The order counts as well as the content, since the vectors are compared element by element.
  EXPECT_EQ(got, want);

  StyleSheet mine;
  Style h = pstyle("Heading1");
  h.builtin = true;
  h.para.space_after = 99.0f;
  Style low = pstyle("MyH2");
  low.name = "heading 2";
  mine.styles = {h, low, pstyle("Heading3Char")};
  // Existing styles are completed, not overwritten: Heading1 gains the quick flag and priority 10
  // but keeps its spacing of 99. MyH2 already holds the name "heading 2", so no Heading2 is added
  // and MyH2 itself is left unmarked. "Heading3Char" is a different id and name and does not keep
  // Heading3 from being added.
  mine.complete_quick_styles();
  EXPECT_TRUE(mine.get("Heading1")->quick);
  EXPECT_EQ(mine.get("Heading1")->priority, 10u);
  EXPECT_EQ(mine.get("Heading1")->para.space_after, 99.0f);
  EXPECT_FALSE(mine.get("Heading2"));
  EXPECT_FALSE(mine.get("MyH2")->quick);
  EXPECT_TRUE(mine.get("Heading3"));
}

TEST(ResolvedChar, Defaults) {
  const ResolvedChar r = resolve_char_props(CharProps{});
  EXPECT_EQ(r.font, "Aptos");
  EXPECT_EQ(r.size, 11.0f);
  EXPECT_EQ(r.scale, 100.0f);
  EXPECT_TRUE(r.color.is_auto);
  EXPECT_FALSE(r.highlight || r.border || r.text_effects);
  CharProps nothing;
  // The effects object is present but has no effect set, which must resolve the same as having
  // none.
  nothing.text_effects = Boxed<TextEffects>::make();
  EXPECT_FALSE(resolve_char_props(nothing).text_effects);

  struct Case {
    std::function<void(CharProps&)> set;
    std::function<bool(const ResolvedChar&)> check;
    const char* name;
  };
  // Each case changes one aspect of empty properties and checks the result. Out-of-range numbers
  // are clamped rather than rejected: size to 1 to 1638, scale to 1 to 600, position to no less
  // than -800, kern to no less than 0. NaN needs its own case because it compares false with every
  // number and can slip through a plain range check. The complex-script size and bold follow the
  // ordinary ones unless set themselves.
  const Case cases[] = {
      {[](CharProps& c) { c.sym_font = "   "; c.font = "Arial"; }, [](const ResolvedChar& r) { return r.font == "Arial"; }, "blank symbol font"},
      {[](CharProps& c) { c.sym_font = " Symbol"; }, [](const ResolvedChar& r) { return r.font == " Symbol"; }, "symbol font as written"},
      {[](CharProps& c) { c.size = 0.5f; }, [](const ResolvedChar& r) { return r.size == 1; }, "small size"},
      {[](CharProps& c) { c.size = 2000; }, [](const ResolvedChar& r) { return r.size == 1638; }, "large size"},
      {[](CharProps& c) { c.scale = 0; }, [](const ResolvedChar& r) { return r.scale == 1; }, "scale 0"},
      {[](CharProps& c) { c.scale = 1000; }, [](const ResolvedChar& r) { return r.scale == 600; }, "scale 1000"},
      {[](CharProps& c) { c.position = -900; }, [](const ResolvedChar& r) { return r.position == -800; }, "position"},
      {[](CharProps& c) { c.kern = -2; }, [](const ResolvedChar& r) { return r.kern == 0; }, "kern"},
      {[](CharProps& c) { c.kern = std::nanf(""); }, [](const ResolvedChar& r) { return r.kern == 0; }, "kern NaN"},
      {[](CharProps& c) { c.size = 14; }, [](const ResolvedChar& r) { return r.size_cs == 14; }, "size_cs from size"},
      {[](CharProps& c) { c.bold = true; }, [](const ResolvedChar& r) { return r.bold_cs; }, "bold_cs from bold"},
      {[](CharProps& c) { c.bold = true; c.bold_cs = false; }, [](const ResolvedChar& r) { return !r.bold_cs; }, "bold_cs own"},
      {[](CharProps& c) { c.border = Border{BorderStyle::Single, 0, {}, 0}; }, [](const ResolvedChar& r) { return !r.border; }, "border width 0"},
      {[](CharProps& c) { c.border = Border{BorderStyle::None, 1, {}, 0}; }, [](const ResolvedChar& r) { return !r.border; }, "border none"},
      {[](CharProps& c) { c.highlight = Highlight::Gray25; }, [](const ResolvedChar& r) { return r.highlight == Rgb{0xC0, 0xC0, 0xC0}; }, "highlight"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CharProps p;
    c.set(p);
    EXPECT_TRUE(c.check(resolve_char_props(p)));
  }
  // Hebrew, Arabic, Devanagari and Thai letters take the complex-script formatting; Latin, Greek
  // and Chinese ones do not.
  for (char32_t ch : {U'\u05D0', U'\u0627', U'\u0915', U'\u0E01'}) EXPECT_TRUE(r.uses_complex_script(ch));
  for (char32_t ch : {U'a', U'\u03B1', U'\u4E2D'}) EXPECT_FALSE(r.uses_complex_script(ch));
}

TEST(ResolvedPara, DefaultsAndClamps) {
  const ResolvedPara r = resolve_para_props(ParaProps{}, "Normal");
  EXPECT_EQ(r.align, Align::Left);
  EXPECT_TRUE(r.widow_control && r.kinsoku && r.word_wrap && r.overflow_punct &&
              r.auto_space_de && r.auto_space_dn && r.snap_to_grid);
  EXPECT_EQ(r.line_spacing, (LineSpacing{LineRule::Multiple, 1}));

  ParaProps p;
  // Automatic spacing wins over the explicit 30 points and gives 14.
  p.space_before_auto = true;
  p.space_before = 30.0f;
  p.line_spacing = LineSpacing{LineRule::Exactly, 0.2f};
  // Two of the four stops survive. The NaN position is dropped, the Clear entry only removes stops
  // and is not one itself, and the rest are sorted by position, so 18 comes before 72.
  p.tabs = std::vector<TabStop>{{72, TabAlign::Left, TabLeader::None},
                                {std::nanf(""), TabAlign::Left, TabLeader::None},
                                {36, TabAlign::Clear, TabLeader::None},
                                {18, TabAlign::Left, TabLeader::None}};
  p.outline_level = 9;
  p.drop_cap = 12;
  // A frame with nothing set resolves to no frame. Likewise, the borders below hold a single
  // border of zero width, so the whole set disappears.
  p.frame = Boxed<TextFrame>::make();
  Borders b;
  b.top = Border{BorderStyle::Single, 0, {}, 0};
  p.borders = b;
  const ResolvedPara q = resolve_para_props(p, "S");
  EXPECT_EQ(q.space_before, 14.0f);
  EXPECT_EQ(q.line_spacing.value, 0.7f);
  ASSERT_EQ(q.tabs.size(), 2u);
  EXPECT_EQ(q.tabs[0].pos, 18.0f);
  EXPECT_EQ(q.tabs[1].pos, 72.0f);
  EXPECT_FALSE(q.outline_level);
  EXPECT_EQ(q.drop_cap, 10);
  EXPECT_FALSE(q.frame);
  EXPECT_FALSE(q.borders);

  ParaProps m;
  // Limits depend on the rule: a multiple of 500 is cut to 132, an exact height of 0.2 above was
  // raised to 0.7, and a NaN minimum height becomes 0.
  m.line_spacing = LineSpacing{LineRule::Multiple, 500};
  EXPECT_EQ(resolve_para_props(m, "").line_spacing.value, 132.0f);
  m.line_spacing = LineSpacing{LineRule::AtLeast, std::nanf("")};
  EXPECT_EQ(resolve_para_props(m, "").line_spacing.value, 0.0f);
  // 8 is the highest outline level that is kept; 9 above resolved to none.
  m.outline_level = 8;
  EXPECT_EQ(resolve_para_props(m, "").outline_level, 8);

  ResolvedPara c;
  c.indent_chars = {2, 0, 0};
  c.indent_left = 5;
  c.indent_right = 7;
  // A nonzero character count replaces the indent in points, 2 * 12 = 24 instead of 5, while a
  // count of 0 leaves the right indent at 7. The counts are kept, so the second call works from
  // them again and not from 24: size 0.5 counts as 1, giving 2.
  c.apply_char_indents(12);
  EXPECT_EQ(c.indent_left, 24.0f);
  EXPECT_EQ(c.indent_right, 7.0f);
  c.apply_char_indents(0.5f);
  EXPECT_EQ(c.indent_left, 2.0f);
}

}  // namespace
}  // namespace tavix::word
