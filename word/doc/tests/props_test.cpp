/*
 * Checks the property records of text, paragraphs, sections and inline objects, mostly on inputs
 * at the edge of what they accept. Most fields are optional, and apply lays one record over
 * another by taking the fields that the second has set. The remaining cases read names and numbers
 * from documents, compute column, grid and group geometry, and feed in NaN, infinite or oversized
 * values to see them replaced or clamped.
 */
#include "word/doc/char_props.h"
#include "word/doc/form_field.h"
#include "word/doc/inline_object.h"
#include "word/doc/para_props.h"
#include "word/doc/section_props.h"
#include "word/doc/text_effects.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tavix::word {
namespace {

TEST(CharProps, Overlay) {
  CharProps base;
  base.bold = true;
  base.border = Border{BorderStyle::Double, 1, Rgb{1, 2, 3}, 4};
  CharProps copy = base;
  // A record with nothing set must leave the base as it was.
  copy.apply(CharProps{});
  EXPECT_EQ(copy, base);

  CharProps onto_empty;
  onto_empty.apply(base);
  EXPECT_EQ(onto_empty, base);

  CharProps over;
  over.border = Border{};
  over.border->width = 2;
  copy.apply(over);
  EXPECT_EQ(copy.border, over.border);  // replaced whole, colour and style included

  // Text effects merge member by member.
  CharProps fx_base;
  fx_base.text_effects = Boxed<TextEffects>::make();
  fx_base.text_effects->glow = Glow{};
  CharProps fx_over;
  fx_over.text_effects = Boxed<TextEffects>::make();
  fx_over.text_effects->reflection = Reflection{};
  fx_base.apply(fx_over);
  EXPECT_TRUE(fx_base.text_effects->glow);
  EXPECT_TRUE(fx_base.text_effects->reflection);
  CharProps fresh;
  fresh.apply(fx_over);
  EXPECT_EQ(fresh.text_effects, fx_over.text_effects);
}

TEST(CharProps, DerivedRecords) {
  CharProps p;
  p.bold = true;
  p.size = 11;
  p.link = "x";
  p.text_effects = Boxed<TextEffects>::make();
  p.fmt_change = Boxed<PropChange<CharProps>>::make();
  // Comparing a record with itself clears the plain fields, but text effects and the change record
  // are kept even when equal.
  const CharProps same = CharProps::remove_same_as(p, p);
  CharProps want;
  want.text_effects = p.text_effects;
  want.fmt_change = p.fmt_change;
  EXPECT_EQ(same, want);

  CharProps h;
  h.style = "Hyperlink";
  h.link = "https://x";
  // The Hyperlink style goes only together with a link. Once the link is reset below, the same
  // style counts as a free choice and stays.
  EXPECT_FALSE(h.without_link().style);
  EXPECT_FALSE(h.without_link().link);
  h.link.reset();
  EXPECT_EQ(h.without_link().style, "Hyperlink");

  CharProps k = p;
  k.sym_font = "Symbol";
  k.ins = 3;
  // Clearing formatting drops bold but keeps what carries meaning: the symbol font, the revision
  // id and the link.
  const CharProps kept = k.kept_on_clear();
  EXPECT_FALSE(kept.bold);
  EXPECT_EQ(kept.sym_font, "Symbol");
  EXPECT_EQ(kept.ins, 3u);
  EXPECT_EQ(kept.link, "x");
  // This drops the link as well as the revision ids, which the name does not tell.
  EXPECT_FALSE(k.without_revisions().link || k.without_revisions().ins);

  CharProps f;
  // A blank symbol font counts as absent, so the ordinary font is used; otherwise the symbol font
  // wins.
  f.sym_font = "  ";
  f.font = "Arial";
  EXPECT_EQ(f.display_font(), "Arial");
  f.sym_font = "Wingdings";
  EXPECT_EQ(f.display_font(), "Wingdings");
}

TEST(CharProps, ValueReaders) {
  const Rgb want{0xAB, 0xCD, 0xEF};
  // Outer spaces and any number of leading "#" are removed before the digits are read.
  for (const char* s : {"abcdef", "ABCDEF", "#abcdef", " ##AbCdEf "}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(Rgb::parse_hex(s), want);
  }
  // Exactly six hex digits are needed: these have three, seven, a non-hex letter and none.
  for (const char* s : {"abc", "#abcdef0", "abcdeg", ""}) {
    SCOPED_TRACE(s);
    EXPECT_FALSE(Rgb::parse_hex(s));
  }
  EXPECT_EQ(want.to_hex(), "ABCDEF");
  EXPECT_EQ((Rgb{0, 1, 2}).to_hex(), "000102");
  EXPECT_EQ(Color::parse("AUTOMATIC"), Color::automatic());
  EXPECT_EQ(Color::parse("Auto"), Color::automatic());
  EXPECT_EQ(Color::parse("102030"), Color::of(Rgb{0x10, 0x20, 0x30}));
  EXPECT_FALSE(Color::parse("red"));

  // The members are standard, contextual, historical and discretional, and the text joins the
  // names of those set. None and all four have words of their own.
  EXPECT_EQ((Ligatures{true, false, false, true}).to_text(), "standardDiscretional");
  EXPECT_EQ((Ligatures{}).to_text(), "none");
  EXPECT_EQ((Ligatures{true, true, true, true}).to_text(), "all");
  EXPECT_EQ(Ligatures::parse("contextualHistorical"), (Ligatures{false, true, true, false}));
  EXPECT_FALSE(Ligatures::parse("Standard"));

  EXPECT_EQ(underline_from_docx_name("dashLongHeavy"), Underline::Dash);
  EXPECT_EQ(underline_from_docx_name("wavyDouble"), Underline::DoubleWave);
  // An unknown name still means an underline, so it falls back to Single, while an unknown
  // highlight falls back to None.
  EXPECT_EQ(underline_from_docx_name("bogus"), Underline::Single);
  EXPECT_EQ(highlight_from_docx_name("darkCyan"), Highlight::Teal);
  EXPECT_EQ(highlight_from_docx_name("bogus"), Highlight::None);
  EXPECT_EQ(border_style_from_docx_name("nil"), BorderStyle::None);
  EXPECT_EQ(border_style_from_docx_name("dotDotDash"), BorderStyle::DotDash);
  EXPECT_EQ(border_style_from_docx_name("bogus"), BorderStyle::Single);
  EXPECT_EQ(combine_brackets_from_name("curly"), CombineBrackets::Curly);
  EXPECT_FALSE(combine_brackets_from_name("Curly"));
}

TEST(ParaProps, Overlay) {
  ParaProps base;
  base.tabs = std::vector<TabStop>{{1}, {2}, {3}};
  Borders b;
  b.top = b.left = Border{};
  base.borders = b;
  ParaProps keep = base;
  keep.apply(ParaProps{});
  EXPECT_EQ(keep.tabs->size(), 3u);

  ParaProps over;
  // A list that is set but empty replaces the base tabs with none, unlike an unset list, which
  // keeps them.
  over.tabs = std::vector<TabStop>{};
  Borders bottom;
  bottom.bottom = Border{};
  // Borders are replaced as a whole, so top and left from the base disappear.
  over.borders = bottom;
  // Change records describe the paragraph they sit on and must not travel with an overlay.
  over.fmt_change = Boxed<PropChange<ParaProps>>::make();
  over.num_change = Boxed<NumChange>::make();
  ParaProps r = base;
  r.apply(over);
  EXPECT_TRUE(r.tabs->empty());
  EXPECT_EQ(r.borders, bottom);
  EXPECT_FALSE(r.fmt_change);
  EXPECT_FALSE(r.num_change);

  ParaProps z;
  z.zero_char_indents(false, false, true);
  // Only the third flag was given, so only this field becomes an explicit 0; the others stay
  // unset.
  EXPECT_EQ(z.indent_first_chars, 0.0f);
  EXPECT_FALSE(z.indent_left_chars || z.indent_right_chars);

  ParaProps empty_tabs;
  empty_tabs.tabs = std::vector<TabStop>{};
  EXPECT_FALSE(empty_tabs.is_default());
  ParaProps nan;
  nan.space_before = std::nanf("");
  // Since NaN differs from everything, itself included, such a record is never taken for a default
  // one.
  EXPECT_FALSE(nan.is_default());
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(ParaProps{}.is_default());

  Borders none;
  // A border shows only with both a style and a width; these two each lack one.
  none.top = Border{BorderStyle::None, 2, {}, 0};
  none.left = Border{BorderStyle::Single, 0, {}, 0};
  EXPECT_FALSE(none.any_visible());
  none.right = Border{BorderStyle::Single, 0.5f, {}, 0};
  EXPECT_TRUE(none.any_visible());
}

TEST(SectionProps, Columns) {
  struct Case {
    std::uint32_t count;
    float space;
    bool rtl;
    std::vector<std::pair<float, float>> widths;
    std::vector<std::pair<float, float>> want;
  };
  // The default text width is 468. Two columns with a gap of 36 get (468 - 36) / 2 = 216 each, the
  // second at 252, and right-to-left swaps them. A count of 0 means one column, and a width of 5
  // is raised to 18. One width for three columns is too few, so they are equal: 468 / 3 = 156.
  const Case cases[] = {
      {2, 36, false, {}, {{0, 216}, {252, 216}}},
      {2, 36, true, {}, {{252, 216}, {0, 216}}},
      {0, 36, false, {}, {{0, 468}}},
      {2, 0, false, {{100, 10}, {5, 0}}, {{0, 100}, {110, 18}}},
      {3, 0, false, {{100, 10}}, {{0, 156}, {156, 156}, {312, 156}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    SectionProps s;
    s.columns.count = c.count;
    s.columns.space = c.space;
    s.columns.widths = c.widths;
    s.rtl = c.rtl;
    EXPECT_EQ(s.column_boxes(), c.want);
  }
  SectionProps many;
  // The count is held to 45 and each width to at least 18, so 45 * 18 = 810 runs past the text
  // width instead of shrinking further.
  many.columns.count = 50;
  const auto boxes = many.column_boxes();
  EXPECT_EQ(boxes.size(), 45u);
  EXPECT_EQ(boxes[1].second, 18.0f);
  EXPECT_GT(boxes.back().first, 468.0f);
}

TEST(SectionProps, Grids) {
  SectionProps s;
  // 468 / 10.5 = 44.57, rounded down. A NaN size gives the same count.
  EXPECT_EQ(s.grid_chars_per_line(10.5f), 44u);
  EXPECT_EQ(s.grid_chars_per_line(std::nanf("")), 44u);
  EXPECT_EQ(s.grid_lines_per_page(), 36u);
  EXPECT_FALSE(s.has_grid());
  EXPECT_FALSE(s.grid_char_pitch(10.5f));
  // Character space is in 1/4096 point, so 6144 adds 1.5 to the size: 10.5 + 1.5 = 12. The
  // infinite line pitch is ignored and the default 36 lines remain.
  s.doc_grid = DocGrid{DocGridType::LinesAndChars, std::numeric_limits<float>::infinity(), 6144};
  EXPECT_TRUE(s.has_grid());
  EXPECT_EQ(s.grid_char_pitch(10.5f), 12.0f);
  EXPECT_EQ(s.grid_lines_per_page(), 36u);
  EXPECT_EQ(DocGrid::char_space_for(12, 10.5f), 6144);
  // The pitch is held to 1584 before the size is taken off: 1583 * 4096 = 6483968.
  EXPECT_EQ(DocGrid::char_space_for(1e9f, 1), 6483968);
  // A huge negative space would make the pitch negative; it stops at 1.
  s.doc_grid->char_space = -2147483647;
  EXPECT_EQ(s.grid_char_pitch(10.5f), 1.0f);

  SectionProps a, b;
  a.headers.first = 3;
  b.headers.first = 9;
  b.headers.default_ = 4;
  b.footers.even = 5;
  // Only unset entries are filled, so the own first header 3 wins over 9.
  a.inherit_headers(b);
  EXPECT_EQ(a.headers.first, 3u);
  EXPECT_EQ(a.headers.default_, 4u);
  EXPECT_EQ(a.footers.even, 5u);

  EXPECT_EQ(text_direction_from_docx_name("tbRl"), TextDirection::Down);
  EXPECT_EQ(text_direction_from_docx_name("btLr"), TextDirection::Up);
  EXPECT_EQ(text_direction_from_docx_name("lrTb"), TextDirection::Horizontal);
  EXPECT_EQ(note_pos_from_docx_name("docEnd"), NotePos::DocEnd);
  EXPECT_FALSE(note_pos_from_docx_name("end"));
}

TEST(InlineObject, Anchors) {
  Float f;
  // Negative and NaN sides become 0, and 2000 is held to 1584.
  f.effect = {-5, 2000, std::nanf(""), 12.5f};
  EXPECT_EQ(f.clamped_effect_extent(), (std::array<float, 4>{0, 1584, 0, 12.5f}));
  EXPECT_EQ(f.rotated_extent(100, 50), (std::pair<float, float>{0, 0}));
  // A quarter turn makes the 100 by 50 box 50 by 100. Half the difference goes to each side: -25
  // across and +25 down.
  f.rot = 90;
  const auto [dx, dy] = f.rotated_extent(100, 50);
  EXPECT_NEAR(dx, -25, 1e-3);
  EXPECT_NEAR(dy, 25, 1e-3);
  const auto big = f.rotated_extent(10000, 10000);
  EXPECT_NEAR(big.first, 0, 1e-2);
  f.rot = 0;
  EXPECT_EQ(f.rotated_extent(std::numeric_limits<float>::infinity(), 5),
            (std::pair<float, float>{0, 0}));
  // Angles are brought into one full turn, so -90 becomes 270.
  f.set_rotation(Rotation{-90, true, false});
  EXPECT_EQ(f.rot, 270.0f);
  EXPECT_TRUE(f.flip_h);
  f.set_rotation(Rotation{std::nanf(""), false, false});
  EXPECT_EQ(f.rot, 0.0f);
}

TEST(InlineObject, GroupsAndAltText) {
  InlineObject::Group g;
  g.ch_w = 0;
  g.ch_h = 200;
  InlineObject::Shape s;
  s.w = 10;
  s.h = 20;
  for (int i = 0; i < 1500; ++i) g.children.push_back(GroupChild{1, 2, InlineObject{s}});
  g.children[1].obj = InlineObject{InlineObject::Group{}};
  InlineObject obj{g};
  // Vertically the child space of 200 maps to 100, a scale of 0.5: y = 100 + 2 * 0.5 = 101 and h =
  // 20 * 0.5 = 10. The child width of 0 cannot be divided by, so the scale across is 1 and x = 100
  // + 1.
  const auto boxes = obj.group_child_boxes(100, 100, 50, 100);
  EXPECT_EQ(boxes.size(), 999u);  // first 1000 children, one of them a nested group
  EXPECT_EQ(boxes[0].x, 101.0f);
  EXPECT_EQ(boxes[0].y, 101.0f);
  EXPECT_EQ(boxes[0].h, 10.0f);
  EXPECT_TRUE(InlineObject{InlineObject::Field{}}.group_child_boxes(0, 0, 1, 1).empty());

  InlineObject field{InlineObject::Field{"x", "y"}};
  const InlineObject before = field;
  // A field has no place for alternative text, so the call reports false and changes nothing.
  EXPECT_FALSE(field.set_alt_text("t"));
  EXPECT_EQ(field, before);
  InlineObject img{InlineObject::Image{}};
  EXPECT_TRUE(img.set_alt_text(std::string(12000, 'a')));
  EXPECT_EQ(img.as<InlineObject::Image>()->alt.size(), 10000u);
  InlineObject shape{s};
  // A shape keeps its alternative text in the anchor record, while an image has its own member.
  EXPECT_TRUE(shape.set_alt_text("desc"));
  EXPECT_EQ(shape.as<InlineObject::Shape>()->float_.alt.text, "desc");
  EXPECT_FALSE(shape.is_decorative());

  EXPECT_EQ(InlineObject::note_separator(false).as<InlineObject::Opaque>()->xml,
            "<w:r><w:separator/></w:r>");
  EXPECT_EQ(InlineObject::note_separator(true).as<InlineObject::Opaque>()->xml,
            "<w:r><w:continuationSeparator/></w:r>");
  EXPECT_EQ(positional_tab_relative_from_name("indent"), PositionalTabRelative::Indent);

  InlineObject::Field ff;
  // Without form data the object is a plain field.
  EXPECT_FALSE(InlineObject{ff}.form_field());
  ff.form = "<w:ffData><w:name w:val=\"Check1\"/><w:checkBox><w:checked/></w:checkBox></w:ffData>";
  EXPECT_TRUE(InlineObject{ff}.form_field());
  EXPECT_FALSE(InlineObject{InlineObject::Image{}}.form_field());
}

}  // namespace
}  // namespace tavix::word
