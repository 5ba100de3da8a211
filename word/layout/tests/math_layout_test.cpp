/*
 * Checks the math layout engine in layers, from style arithmetic and atom spacing, through glyph
 * runs and single node kinds, to whole equations inside paragraphs and on painted pages. Small
 * helpers build node lists, and tests then pass them either to layout_nodes, which returns
 * separate boxes, or to layout_equation, which returns one positioned result with items and caret
 * stops. Tests on the font fixture are skipped when no math face is available, while the plain
 * ones work on hand-made boxes and contexts. Equation coordinates grow upward from the baseline,
 * so lower lines have smaller y, and only painting turns them into page coordinates that grow
 * downward. Expected numbers mostly assume size 10, which makes an em fraction easy to read as
 * points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "word/doc/math_linear.h"
#include "word/fonts/fontdb.h"
#include "word/fonts/math.h"
#include "word/layout/layout.h"
#include "word/layout/math_layout.h"
#include "word/layout/math_paint.h"
#include "word/layout/pages.h"

namespace tavix::word::layout {
namespace {

// The tests run against the packaged math faces (fonts-texgyre-math and
// DejaVu Math TeX Gyre, tools/setup): whichever the font database finds
// first for "Cambria Math".
struct MathFontFixture : testing::Test {
  // Looked up anew for each test, since googletest constructs one fixture object per test.
  fonts::MathFont mf = fonts::math_font("Cambria Math");
  // A skip raised in SetUp keeps the test body from running, so the bodies may dereference mf.face
  // and mf.math without checking them again.
  void SetUp() override {
    if (!mf.face || !mf.math) GTEST_SKIP() << "no math font with a MATH table is installed";
  }
  // Builds a context as the engine would see it at one font size. It must not run without a face,
  // because it reads units_per_em through the pointer. Each call gives a new context, so the node
  // budget that layout_nodes counts in it does not carry over between tests.
  MathLayoutContext ctx(float size = 10) const {
    MathLayoutContext c;
    c.face = mf.face;
    c.math = mf.math;
    c.units_per_em = float(mf.face->units_per_em);
    c.size = size;
    return c;
  }
};

// Each string becomes a run node of its own, so runs({"ab"}) is one node with two characters, not
// two nodes. Offsets and paths in later tests depend on that difference.
MList runs(std::initializer_list<std::string> texts) {
  MList l;
  for (const auto& t : texts) l.emplace_back(MRun::make(t));
  return l;
}

// Wraps two lists as one fraction node; the lists are taken by value and moved in, so a caller can
// pass its own list and keep it.
MNode frac(MList num, MList den, FracKind kind = FracKind::bar) {
  MNode::Frac f;
  f.kind = kind;
  f.num = std::move(num);
  f.den = std::move(den);
  return MNode(std::move(f));
}

// Returns the text of the first glyph item in item order, or an empty string when the box holds
// only rules and lines.
std::string first_text(const MathBox& b) {
  for (const auto& i : b.items)
    if (i.kind == MathItem::Kind::Glyphs) return i.text;
  return {};
}

// Lays out nodes with no linear text to fall back on, so an empty list here gives the
// empty-equation hint. The number counter is local and starts at 0, which means numbering never
// continues from one call to the next.
EquationLayout layout(const MList& nodes, bool display = false, float width = 400, MathProps props = {},
                      float size = 10) {
  Math m;
  m.nodes = nodes;
  CharProps cp;
  cp.size = size;
  std::uint32_t counter = 0;
  return layout_equation(m, "", cp, display, width, props, counter);
}

// ---- styles, boxes, constants ----

TEST(MathStyles, DerivedStylesCapAtScriptScript) {
  // Starts at the smallest level on purpose: a superscript of level 2 must stay at 2 rather than
  // reach 3.
  const MathStyle ss = style_with_level(0, 2);
  EXPECT_EQ(style_level(superscript_style(ss)), 2u);
  // A superscript drops the display flag, so an operator inside a script is not set at its display
  // size.
  EXPECT_FALSE(style_display(superscript_style(MATH_DISPLAY)));
  EXPECT_TRUE(style_cramped(subscript_style(0)));
  // Subscripts become cramped, while a superscript of an uncramped style stays uncramped.
  EXPECT_FALSE(style_cramped(superscript_style(0)));
  EXPECT_EQ(style_level(numerator_style(MATH_DISPLAY)), 0u);  // display numerators stay at the text level
  EXPECT_EQ(style_level(numerator_style(0)), 1u);
  EXPECT_TRUE(style_cramped(denominator_style(MATH_DISPLAY)));
  // The degree of a root goes from level 0 straight to level 2, skipping the script level.
  EXPECT_EQ(style_level(degree_style(0)), 2u);
  // Bit 16 is the upright flag, as the check itself shows, and it must survive the change to a
  // script style.
  EXPECT_TRUE(style_upright(superscript_style(1u << 16)));
}

TEST(MathStyles, ScaleDownPercentagesOutsideTheirRangeTakeDefaults) {
  auto data = std::make_shared<fonts::MathData>();
  // 25 and 101 both fall outside the accepted percentages, so the levels scale by the defaults of
  // 70% and 50% instead of 0.25 and 1.01.
  data->script_percent_scale_down = 25;
  data->script_script_percent_scale_down = 101;
  MathLayoutContext c;
  c.math = data;
  EXPECT_FLOAT_EQ(level_scale(c, style_with_level(0, 1)), 0.70f);
  EXPECT_FLOAT_EQ(level_scale(c, style_with_level(0, 2)), 0.50f);
  // The context shares this object, so the new value takes effect without assigning c.math again;
  // 80 is in range and is used as it is.
  data->script_percent_scale_down = 80;
  EXPECT_FLOAT_EQ(level_scale(c, style_with_level(0, 1)), 0.80f);
  // With no math data, constants fall back to a fraction of the size: 0.2 of 10 points is 2.0, and
  // the axis stands at a quarter em, 2.5.
  MathLayoutContext none;
  none.size = 10;
  EXPECT_FLOAT_EQ(math_constant(none, 0, MathConst::subscriptShiftDown, 0.2f), 2.0f);
  EXPECT_FLOAT_EQ(axis_height(none, 0), 2.5f);
}

TEST(MathBoxes, PlaceBoxGrowsTheParentAndMovesEverything) {
  MathBox parent;
  parent.ascent = 6;
  MathBox child;
  child.ascent = 5;
  child.descent = 1;
  MathItem line;
  line.kind = MathItem::Kind::Line;
  line.x2 = 1;
  line.y2 = 1;
  child.items.push_back(line);
  // A stop with an empty path, offset 0 and x = 2, so that the move of the child's carets can be
  // checked along with its items.
  push_caret_stop(child, {}, 0, 2);
  // Moved right and up by 3, the child's top reaches 5 + 3 = 8 and raises the parent from 6. The
  // line's far end goes from y 1 to 4 and the caret from x 2 to 5. The child is copied because it
  // is placed again below.
  place_box(parent, MathBox(child), 3, 3);
  EXPECT_FLOAT_EQ(parent.ascent, 8);
  EXPECT_FLOAT_EQ(parent.items[0].x, 3);
  EXPECT_FLOAT_EQ(parent.items[0].y2, 4);
  EXPECT_FLOAT_EQ(parent.carets[0].x, 5);
  MathBox low;
  low.ascent = 6;
  // Moved down by 10, the child's top is at 5 - 10 = -5, so the ascent must stay 6, while its
  // bottom lies 1 + 10 = 11 below the baseline.
  place_box(low, MathBox(child), 0, -10);
  EXPECT_FLOAT_EQ(low.ascent, 6);
  EXPECT_GE(low.descent, 11);
}

// ---- rows ----

MathBox atom(AtomClass c, float w = 5) {
  MathBox b;
  b.width = w;
  b.left_class = b.right_class = c;
  return b;
}

TEST(MathRows, AtomSpacingFollowsTheTable) {
  using A = AtomClass;
  // A binary operator without an operand on both sides counts as ordinary. In "a+=b" the plus
  // stands before a relation and loses its 4 units, leaving only 5 on each side of the equals
  // sign. The same holds at the start of a row, at its end and after an opening bracket. At script
  // level the operator and comma spaces vanish.
  struct Case {
    const char* name;
    std::vector<A> classes;
    std::uint32_t level;
    // Entry i is the space in front of box i, so the first entry is 0 and the list is as long as
    // the row.
    std::vector<float> spaces;  // at size 18: one unit is 1/18 em
  } cases[] = {
      {"a+b", {A::Ord, A::Bin, A::Ord}, 0, {0, 4, 4}},
      {"a+b in scripts", {A::Ord, A::Bin, A::Ord}, 1, {0, 0, 0}},
      {"-x", {A::Bin, A::Ord}, 0, {0, 0}},
      {"a+=b", {A::Ord, A::Bin, A::Rel, A::Ord}, 0, {0, 0, 5, 5}},
      {"a,b", {A::Ord, A::Punct, A::Ord}, 0, {0, 0, 3}},
      {"a,b in scripts", {A::Ord, A::Punct, A::Ord}, 1, {0, 0, 0}},
      {"sin x", {A::Op, A::Ord}, 0, {0, 3}},
      {"a+", {A::Ord, A::Bin}, 0, {0, 0}},
      {"(+a)", {A::Open, A::Bin, A::Ord, A::Close}, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MathBox> boxes;
    for (auto k : c.classes) boxes.push_back(atom(k));
    const auto s = atom_spacing(boxes, style_with_level(0, c.level), 18);
    ASSERT_EQ(s.size(), c.spaces.size());
    for (std::size_t i = 0; i < s.size(); ++i) EXPECT_FLOAT_EQ(s[i], c.spaces[i]) << i;
  }
}

TEST(MathRows, TransparentBoxesAreSkippedByClassesButNotByConcat) {
  std::vector<MathBox> boxes;
  MathBox gap;
  gap.transparent = true;
  gap.width = 2;
  // The gap gets a class of its own so that the two functions differ visibly: pack_row looks past
  // it to the opening bracket, concat_boxes takes the class of the first box whatever it is.
  gap.left_class = gap.right_class = AtomClass::Punct;
  boxes.push_back(gap);
  boxes.push_back(atom(AtomClass::Open));
  boxes.push_back(atom(AtomClass::Close));
  EXPECT_EQ(pack_row(boxes, 0, 10).left_class, AtomClass::Open);
  const MathBox c = concat_boxes(boxes);
  EXPECT_EQ(c.left_class, AtomClass::Punct);
  // The transparent box still takes up room: 2 + 5 + 5 = 12.
  EXPECT_FLOAT_EQ(c.width, 12);
  MathBox one = atom(AtomClass::Rel, 7);
  // A row of one box must keep that box's class and italic correction; losing them would change
  // the spacing and script placement around it.
  one.italic = 1.5f;
  const MathBox single = pack_row({one}, 0, 10);
  EXPECT_EQ(single.left_class, AtomClass::Rel);
  EXPECT_FLOAT_EQ(single.italic, 1.5f);
  // Only the boxes at 1 and 2 take part in spacing; the gap at index 0 is left out.
  EXPECT_EQ(spaced_box_indexes(boxes), (std::vector<std::size_t>{1, 2}));
}

// ---- runs and glyphs ----

TEST_F(MathFontFixture, RunsBecomeAtomsWithMathLetters) {
  // Letters are replaced by their mathematical italic characters, and a run is split into one box
  // per atom class. A literal run undergoes neither step, so "x-y" stays a single ordinary box
  // with its plain text.
  const auto c = ctx();
  struct Case {
    const char* text;
    bool lit;
    std::vector<AtomClass> classes;
    std::string first;
  } cases[] = {
      {"x-y", false, {AtomClass::Ord, AtomClass::Bin, AtomClass::Ord}, "\U0001D465"},
      {"x-y", true, {AtomClass::Ord}, "x-y"},
      {"x=2", false, {AtomClass::Ord, AtomClass::Rel, AtomClass::Ord}, "\U0001D465"},
      {"\u0393", false, {AtomClass::Ord}, "\u0393"},                  // capital gamma stays upright
      {"\u03B1", false, {AtomClass::Ord}, "\U0001D6FC"},             // small alpha becomes italic
      {"f(x)", false, {AtomClass::Ord, AtomClass::Open, AtomClass::Ord, AtomClass::Close}, "\U0001D453"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    MRun r = MRun::make(k.text);
    r.lit = k.lit;
    std::vector<LaidNode> out;
    // The arguments after the run are the style, the caret offset of its first character, the path
    // of its list and the vector to which boxes are appended.
    layout_math_run(c, r, 0, 0, {}, out);
    ASSERT_EQ(out.size(), k.classes.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].box.left_class, k.classes[i]) << i;
    EXPECT_EQ(first_text(out[0].box), k.first);
  }
  // Upright letters of a function name form one box.
  std::vector<LaidNode> out;
  layout_math_run(c, MRun::make("sin"), 1u << 16, 0, {}, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(first_text(out[0].box), "sin");
  // Three letters give four stops: before, between and after them. Joining the letters into one
  // box must not lose the inner positions.
  EXPECT_EQ(out[0].box.carets.size(), 4u);
}

TEST_F(MathFontFixture, SpacesAndAlignmentMarksAreTransparent) {
  const auto c = ctx(10);
  std::vector<LaidNode> out;
  // The run starts at offset 5, so "a" begins at 5, the space at 6 and "b" at 7. The space gets
  // its own box and thus its own caret stop.
  layout_math_run(c, MRun::make("a b"), 0, 5, {}, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(out[1].box.transparent);
  EXPECT_FLOAT_EQ(out[1].box.width, 4.0f);
  EXPECT_EQ(out[1].box.carets[0].off, 6u);
  EXPECT_EQ(out[2].box.carets[0].off, 7u);
  // layout_math_run appends, so the vector is emptied before it is used again.
  out.clear();
  layout_math_run(c, MRun::make("&="), 0, 0, {}, out);
  ASSERT_EQ(out.size(), 2u);
  // The alignment mark yields a box of its own that carries the mark count, separate from the
  // relation after it.
  EXPECT_EQ(out[0].mark, 1u);
  EXPECT_EQ(out[1].box.left_class, AtomClass::Rel);
}

TEST_F(MathFontFixture, ScriptLevelShapesSmaller) {
  const auto c = ctx(10);
  std::vector<LaidNode> out;
  layout_math_run(c, MRun::make("x"), style_with_level(0, 1), 0, {}, out);
  ASSERT_EQ(out.size(), 1u);
  // The item records the reduced size, the base size times the scale of its level, so painting
  // does not have to know the style.
  EXPECT_FLOAT_EQ(out[0].box.items[0].size, 10 * level_scale(c, style_with_level(0, 1)));
  EXPECT_LT(level_scale(c, style_with_level(0, 1)), 1.0f);
}

TEST_F(MathFontFixture, GlyphConstructionsTakeVariantsAndAssemblies) {
  const auto c = ctx(10);
  // Converts font units to points at size 10, so the targets below can be written in font units
  // and compared with the part lengths.
  const float k = 10 / c.units_per_em;
  const std::uint32_t g = mf.face->glyph_id('(');
  fonts::GlyphConstruction con;
  con.variants = {{g, 1000}, {g, 2000}};
  // Within one font unit of a variant's advance: that variant.
  auto b = construct_glyph(c, con, true, 0, (1000.5f) * k, 10);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->items[0].glyphs.size(), 1u);
  // Past every variant without an assembly: the largest.
  b = construct_glyph(c, con, true, 0, 5000 * k, 10);
  ASSERT_TRUE(b);
  // An assembly of non-extenders is used once even when short.
  fonts::GlyphConstruction parts;
  // Each part gives its glyph, start connector, end connector, advance and whether it repeats.
  // Neither part repeats here, so a target of 5000 cannot be met and the result is 500 + 500 - 50
  // = 950 units.
  parts.parts = {{g, 0, 100, 500, false}, {g, 100, 0, 500, false}};
  b = construct_glyph(c, parts, true, 50, 5000 * k, 10);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->items[0].glyphs.size(), 2u);
  EXPECT_FLOAT_EQ(b->descent, 0);
  EXPECT_NEAR(b->ascent, (1000 - 50) * k, 1e-3);  // a short assembly keeps the minimum overlap
  // Extenders repeat until the target is met; a long natural assembly
  // absorbs the excess evenly in larger overlaps.
  fonts::GlyphConstruction ext;
  // For 1300 units the fixed parts alone give 950, so one extender is added. Three parts with the
  // least overlap of 50 measure 1500 - 100 = 1400, and the 100 left over widen both overlaps to
  // 100, which still fit the connectors of 200.
  ext.parts = {{g, 0, 200, 500, false}, {g, 200, 200, 500, true}, {g, 200, 0, 500, false}};
  b = construct_glyph(c, ext, true, 50, 1300 * k, 10);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->items[0].glyphs.size(), 3u);
  EXPECT_NEAR(b->ascent, 1300 * k, 1e-3);
  b = construct_glyph(c, ext, true, 50, 3000 * k, 10);
  ASSERT_TRUE(b);
  // With n extenders the least overlap gives 950 + 450n units; four reach only 2750, so 3000 needs
  // five, with the excess again taken up by the overlaps.
  EXPECT_GE(b->ascent, 3000 * k - 1e-3);
  // Neither variants nor parts: the result is empty, and a caller has to test it before use.
  EXPECT_FALSE(construct_glyph(c, fonts::GlyphConstruction{}, true, 0, 10, 10));
}

// ---- node layout ----

TEST_F(MathFontFixture, EmptyListsBecomePlaceholders) {
  auto c = ctx(10);
  const MathBox p = placeholder_box(c, 0);
  EXPECT_NEAR(p.width, 6.6f, 1e-4);
  ASSERT_EQ(p.carets.size(), 1u);
  EXPECT_NEAR(p.carets[0].x, 0.5f, 1e-5);
  EXPECT_NEAR(p.carets[0].above, 7.2f, 1e-4);
  EXPECT_NEAR(p.carets[0].below, 2.2f, 1e-4);
  // The four items are the dashed sides of the placeholder box. All are marked as placeholder so
  // that painting can leave them out.
  ASSERT_EQ(p.items.size(), 4u);
  for (const auto& i : p.items) {
    EXPECT_TRUE(i.placeholder);
    EXPECT_TRUE(i.dashed);
  }
}

TEST_F(MathFontFixture, CaretOffsetsCountCharactersAndStructures) {
  auto c = ctx(10);
  MList l = runs({"ab"});
  // The two characters take offsets 0 and 1, and the whole fraction counts as a single position:
  // its stops in the outer list are 2 before it and 3 after it.
  l.push_back(frac(runs({"1"}), runs({"2"})));
  const auto boxes = layout_nodes(c, l, 0, 0, 0);
  ASSERT_EQ(boxes.size(), 2u);
  std::vector<std::uint64_t> top;
  for (const auto& s : boxes[1].box.carets)
    if (s.path.empty()) top.push_back(s.off);
  EXPECT_EQ(top, (std::vector<std::uint64_t>{2, 3}));
  // The numerator's stops carry the fraction's path.
  bool numerator = false;
  // The path names the fraction by its index 1 in the list, not by its caret offset 2, followed by
  // 0 for the numerator.
  for (const auto& s : boxes[1].box.carets)
    if (s.path == MathPath{{1, 0}}) numerator = true;
  EXPECT_TRUE(numerator);
}

TEST_F(MathFontFixture, AlignmentColumnsCountMarksOfTheirOwnList) {
  auto c = ctx(10);
  MList l = runs({"x&="});
  MNode::Delim d;
  d.beg = '(';
  d.end = ')';
  // This inner mark would raise the column of the delimiters to 2 if marks were counted across
  // nested lists.
  d.elems.push_back(runs({"a&b"}));
  l.emplace_back(std::move(d));
  const auto boxes = layout_nodes(c, l, 0, 0, 0);
  ASSERT_EQ(boxes.size(), 4u);  // x, mark, =, delimiters
  EXPECT_EQ(boxes[0].column, 0u);
  EXPECT_EQ(boxes[2].column, 1u);
  EXPECT_EQ(boxes[3].column, 1u);  // the mark inside the brackets does not count
}

TEST_F(MathFontFixture, FractionRuleOverhangsAndIsAtLeastHalfAPointThick) {
  auto c = ctx(10);
  const auto boxes = layout_nodes(c, {frac(runs({"a"}), runs({"bbb"}))}, 0, 0, 0);
  ASSERT_EQ(boxes.size(), 1u);
  const MathBox& f = boxes[0].box;
  const MathItem* rule = nullptr;
  for (const auto& i : f.items)
    if (i.kind == MathItem::Kind::Rect) rule = &i;
  ASSERT_TRUE(rule);
  // A padding of 0.08 em is 0.8 points here. Half of it lies at each end, so the rule begins at
  // 0.4 and ends 0.4 before the box does.
  const float p = 0.08f * 10;
  EXPECT_NEAR(rule->x, p / 2, 1e-5);
  EXPECT_NEAR(rule->x + rule->w, f.width - p / 2, 1e-4);
  EXPECT_GE(rule->h, 0.4f);
  EXPECT_GT(f.ascent, 0);
  EXPECT_GT(f.descent, 0);
}

TEST_F(MathFontFixture, SuperscriptOfAGlyphIgnoresTheBaseHeight) {
  auto c = ctx(10);
  MNode::Script s;
  s.kind = ScriptKind::sup;
  s.base = runs({"x"});
  s.sup = runs({"2"});
  const auto boxes = layout_nodes(c, {MNode(s)}, 0, 0, 0);
  ASSERT_EQ(boxes.size(), 1u);
  // The superscript's glyph sits at max(superscriptShiftUp, d + superscriptBottomMin).
  const float up = math_constant(c, 0, MathConst::superscriptShiftUp, 0.36f);
  float sup_y = 0;
  // The glyph's y is its height above the baseline, so the check fails if the script is set lower
  // than the font's shift.
  for (const auto& i : boxes[0].box.items)
    if (i.kind == MathItem::Kind::Glyphs && i.text == "2") sup_y = i.glyphs[0].y;
  EXPECT_GE(sup_y, up - 1e-4);
  EXPECT_GT(boxes[0].box.width, 0);
}

TEST_F(MathFontFixture, SumsStackLimitsInDisplayAndTakeScriptsInText) {
  auto c = ctx(10);
  // Builds the operator with both limits and an operand; the operator with its limits comes back
  // as the first box and the operand as the second.
  const auto sum = [](char32_t chr) {
    MNode::Nary n;
    n.chr = chr;
    n.sub = runs({"i"});
    n.sup = runs({"n"});
    n.e = runs({"x"});
    return MNode(n);
  };
  // Returns the operator's x and the position of the lower limit, found as the italic "i". The
  // operator is also accepted with empty text, so this test depends on positions alone.
  const auto limit_xs = [&](MathStyle style, char32_t chr) {
    auto boxes = layout_nodes(c, {sum(chr)}, style, 0, 0);
    EXPECT_EQ(boxes.size(), 2u);
    float op_x = 0, sub_x = 0, sub_y = 0;
    for (const auto& i : boxes[0].box.items) {
      if (i.kind != MathItem::Kind::Glyphs) continue;
      if (i.text.empty() || i.text == "\u2211" || i.text == "\u222B") op_x = i.glyphs[0].x;
      if (i.text == "\U0001D456") {
        sub_x = i.glyphs[0].x;
        sub_y = i.glyphs[0].y;
      }
    }
    EXPECT_EQ(boxes[0].box.left_class, AtomClass::Op);
    return std::tuple{op_x, sub_x, sub_y};
  };
  auto [op_d, sub_d, y_d] = limit_xs(MATH_DISPLAY, 0x2211);
  auto [op_t, sub_t, y_t] = limit_xs(0, 0x2211);
  auto [op_i, sub_i, y_i] = limit_xs(MATH_DISPLAY, 0x222B);
  EXPECT_LT(y_d, y_t);         // the lower limit hangs below the operator in display
  EXPECT_GT(sub_t, op_t);      // a subscript follows the operator in text
  EXPECT_GT(sub_i, op_i);      // an integral takes scripts in display too
  // A limit set below the operator is centred near it rather than pushed to its right, so it must
  // not land far beyond the text-style subscript.
  EXPECT_LT(sub_d, sub_t + 5);
}

TEST_F(MathFontFixture, LargeOperatorsShowTheirCharacterInEverySize) {
  // The display size variant, the text size and a grown assembly all carry
  // the operator's character, which the page text and the PDF's text take.
  auto c = ctx(10);
  struct Case {
    const char* name;
    char32_t chr;
    MathStyle style;
    bool grow;
    const char* text;
  } cases[] = {
      {"sum in display", 0x2211, MATH_DISPLAY, false, "\u2211"},
      {"sum in text", 0x2211, 0, false, "\u2211"},
      {"integral grown to a tall operand", 0x222B, MATH_DISPLAY, true, "\u222B"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    MNode::Nary n;
    n.chr = k.chr;
    n.grow = k.grow;
    n.sub = runs({"i"});
    MNode::Frac tall;
    tall.num = runs({"x"});
    tall.den = runs({"y"});
    // The growing case needs an operand taller than a single letter, hence the fraction.
    n.e = k.grow ? MList{MNode(tall)} : runs({"x"});
    const auto boxes = layout_nodes(c, {MNode(n)}, k.style, 0, 0);
    ASSERT_FALSE(boxes.empty());
    int found = 0;
    // Counts items instead of looking for one: an assembly made of several glyphs must still carry
    // the character once, or extracted text would repeat it.
    for (const auto& i : boxes[0].box.items) found += i.kind == MathItem::Kind::Glyphs && i.text == k.text;
    EXPECT_EQ(found, 1);
  }
}

TEST_F(MathFontFixture, ArrayRowsAlignAtTheirMarks) {
  auto c = ctx(10);
  // The part before the mark is "x" in one row and "xxx" in the next, so the two equals signs can
  // only share an x if the shorter part is moved to the right.
  const auto st = layout_eq_array(c, {runs({"x&=y"}), runs({"xxx&=y"}), runs({"zz"})}, 0, 0);
  ASSERT_EQ(st.baselines.size(), 3u);
  std::vector<float> eq_x;
  float zz_right = 0;
  for (const auto& i : st.box.items) {
    if (i.kind != MathItem::Kind::Glyphs) continue;
    if (i.text == "=") eq_x.push_back(i.glyphs[0].x);
    // This is the x of the row's first glyph. It is above 0 because the row is narrower than "xxx"
    // and is pushed right, and below the equals sign because it ends at column 0.
    if (i.text == "\U0001D467\U0001D467") zz_right = i.glyphs[0].x;
  }
  ASSERT_EQ(eq_x.size(), 2u);
  EXPECT_NEAR(eq_x[0], eq_x[1], 1e-3);
  // A row without a mark is right-aligned to column 0.
  EXPECT_LT(zz_right, eq_x[0]);
  EXPECT_GT(zz_right, 0);
  // Short rows are at least 1.1 em apart.
  EXPECT_GE(st.baselines[0] - st.baselines[1], 11 - 1e-3);
}

TEST_F(MathFontFixture, MatrixColumnsFollowTheirJustification) {
  auto c = ctx(10);
  MNode::Matrix m;
  m.rows = {{runs({"a"}), runs({"1"})}, {runs({"aaaa"}), runs({"1111"})}};
  // Only the first column has an entry. The second falls back to centring, which puts "1" to the
  // right of the start of "1111".
  m.col_jc = {ColJc::right};
  const auto boxes = layout_nodes(c, {MNode(m)}, 0, 0, 0);
  ASSERT_EQ(boxes.size(), 1u);
  float a_x = -1, aaaa_x = -1, one_x = -1, ones_x = -1, aaaa_w = 0;
  for (const auto& i : boxes[0].box.items) {
    if (i.kind != MathItem::Kind::Glyphs) continue;
    if (i.text == "\U0001D44E") a_x = i.glyphs[0].x;
    if (i.text == "\U0001D44E\U0001D44E\U0001D44E\U0001D44E") {
      aaaa_x = i.glyphs[0].x;
      // The origin of the last glyph, against which the single "a" is compared; right-justified,
      // the two letters share an x.
      aaaa_w = i.glyphs.back().x;
    }
    if (i.text == "1") one_x = i.glyphs[0].x;
    if (i.text == "1111") ones_x = i.glyphs[0].x;
  }
  EXPECT_GT(a_x, aaaa_x);         // right-justified under the wide cell
  EXPECT_GE(a_x, aaaa_w - 1e-3);  // "a" stands at the last "a" of "aaaa"
  EXPECT_GT(one_x, ones_x);       // a column without justification is centred
}

TEST_F(MathFontFixture, DeepNestingAndHugeEquationsAreCutOff) {
  // 100 nested fractions: the node at depth 64 becomes an empty box.
  MList l = runs({"x"});
  // Each pass makes the list so far the numerator of a new fraction, so depth grows by one while
  // the node count stays small. That reaches the depth limit without touching the node budget.
  for (int i = 0; i < 100; ++i) l = MList{frac(l, runs({"y"}))};
  const auto e = layout(l, true);
  EXPECT_GT(e.width, 0);
  EXPECT_TRUE(std::isfinite(e.ascent));
  // 250,000 nodes: layout stops at the budget.
  MList many;
  // Empty runs draw nothing but still count as nodes, which makes the budget the only thing that
  // can stop the layout.
  for (int i = 0; i < 250000; ++i) many.emplace_back(MRun::make(""));
  auto c = ctx();
  const auto boxes = layout_nodes(c, many, 0, 0, 0);
  // The count ends one above the limit: the node that crosses it is still counted, and nothing
  // after it is.
  EXPECT_EQ(c.budget, MAX_MATH_NODES + 1);
}

// ---- the entry ----

TEST_F(MathFontFixture, EmptyEquationShowsTheHint) {
  // Nodes and linear text are both empty here, which is the condition for the hint.
  const auto e = layout({});
  ASSERT_EQ(e.carets.size(), 1u);
  EXPECT_EQ(e.carets[0].off, 0u);
  // The caret must be at least as tall as that of a placeholder box at size 10, 7.2 above and 2.2
  // below, so it stays visible in an empty equation.
  EXPECT_GE(e.carets[0].above, 7.2f - 1e-4);
  EXPECT_GE(e.carets[0].below, 2.2f - 1e-4);
  ASSERT_FALSE(e.items.empty());
  for (const auto& i : e.items) {
    EXPECT_TRUE(i.placeholder);
    EXPECT_EQ(i.colour, (Rgb{128, 128, 128}));
  }
  EXPECT_EQ(e.items[0].text, "Type an equation");
}

TEST_F(MathFontFixture, SizeFollowsTheRunAndItsLimits) {
  Math m;
  m.nodes = runs({"x"});
  std::uint32_t counter = 0;
  CharProps sup;
  sup.size = 10;
  sup.vert_align = VertAlign::Superscript;
  auto e = layout_equation(m, "", sup, false, 100, {}, counter);
  ASSERT_FALSE(e.items.empty());
  // A superscripted run is set at 0.65 of its size: 10 becomes 6.5.
  EXPECT_FLOAT_EQ(e.items[0].size, 6.5f);
  CharProps huge;
  huge.size = 2000;
  e = layout_equation(m, "", huge, false, 100, {}, counter);
  // Sizes are capped at 1638 points, so 2000 is not passed on to shaping.
  EXPECT_FLOAT_EQ(e.items[0].size, 1638);
  // An empty node list is read from the linear text.
  Math empty;
  e = layout_equation(empty, "a/b", huge, false, 100, {}, counter);
  bool rule = false;
  // A filled rectangle can only come from the fraction rule, which proves that "a/b" was parsed
  // and not set as text.
  for (const auto& i : e.items) rule = rule || i.kind == MathItem::Kind::Rect;
  EXPECT_TRUE(rule);
}

TEST_F(MathFontFixture, NumberedArrayShowsItsNumberAtTheRightMargin) {
  MNode::EqArr arr;
  // A "#" with nothing after it asks for an automatic number, while "#(A)" brings its own text.
  arr.rows = {runs({"x=1#"}), runs({"y=2#(A)"})};
  Math m;
  m.nodes = {MNode(arr)};
  CharProps cp;
  cp.size = 10;
  std::uint32_t counter = 4;
  const auto e = layout_equation(m, "", cp, true, 300, {}, counter);
  // Both rows advance the counter from 4 to 6, although only the first shows its value as (5). A
  // row with its own text therefore still uses up a number.
  EXPECT_EQ(counter, 6u);
  // A numbered array takes the full line width, so the number can stand at the right margin.
  EXPECT_FLOAT_EQ(e.width, 300);
  std::string shown;
  float right = 0;
  for (const auto& i : e.items) {
    if (i.kind != MathItem::Kind::Glyphs) continue;
    // Number text may be spread over several items, so the pieces are joined before the search.
    shown += i.text;
    right = std::max(right, i.glyphs.back().x);
  }
  EXPECT_NE(shown.find("(5)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("(\U0001D434)"), std::string::npos) << shown;  // its own text, set as mathematics
  EXPECT_GT(right, 280);
  // Wider than the line: the array moves left to x = 0 and the result grows.
  std::uint32_t c2 = 0;
  const auto narrow = layout_equation(m, "", cp, true, 20, {}, c2);
  EXPECT_GT(narrow.width, 20);
}

TEST_F(MathFontFixture, LiteralHashDoesNotNumber) {
  MList l;
  MRun r = MRun::make("x#1");
  // In a literal run the "#" is an ordinary character, so no split takes place.
  r.lit = true;
  l.emplace_back(r);
  EXPECT_FALSE(split_equation_number(l));
  const auto s = split_equation_number(runs({"ab#cd"}));
  ASSERT_TRUE(s);
  // The mark is the offset of "#" in the list, after "a" and "b". The character itself belongs to
  // neither half.
  EXPECT_EQ(s->mark, 2u);
  ASSERT_EQ(s->equation.size(), 1u);
  EXPECT_EQ(s->equation[0].run()->text, "ab");
  ASSERT_EQ(s->number.size(), 1u);
  EXPECT_EQ(s->number[0].run()->text, "cd");
}

// Pairs each glyph item's text with the y of its first glyph; since broken lines differ in y, the
// second value tells the lines apart.
std::vector<std::pair<std::string, float>> glyph_runs(const EquationLayout& e) {
  std::vector<std::pair<std::string, float>> out;
  for (const auto& i : e.items)
    if (i.kind == MathItem::Kind::Glyphs) out.emplace_back(i.text, i.glyphs[0].y);
  return out;
}

TEST_F(MathFontFixture, WideDisplayEquationsBreakAtOperators) {
  const MList sum = runs({"aaaa+bbbb+cccc"});
  const auto one = layout(sum, true, 1000);
  // With 1000 points available nothing breaks, and all runs sit on the baseline at 0.
  for (const auto& [t, y] : glyph_runs(one)) EXPECT_FLOAT_EQ(y, 0) << t;
  struct Case {
    BrkBin bin;
    int pluses;
    bool plus_first_on_line2;
  } cases[] = {{BrkBin::before, 2, true}, {BrkBin::after, 2, false}, {BrkBin::repeat, 4, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(int(k.bin));
    MathProps p;
    p.brkBin = k.bin;
    const auto e = layout(sum, true, 30, p);
    int pluses = 0;
    float first_plus_low = 1;
    std::vector<float> ys;
    for (const auto& [t, y] : glyph_runs(e)) {
      if (t == "+") {
        ++pluses;
        if (y < 0 && first_plus_low == 1) first_plus_low = y;
      }
      // Collects the distinct baselines in item order, so ys[0] is the first line and ys[1] the
      // one below it.
      if (std::find(ys.begin(), ys.end(), y) == ys.end()) ys.push_back(y);
    }
    EXPECT_EQ(pluses, k.pluses);
    EXPECT_EQ(ys.size(), 3u);  // three lines
    EXPECT_GE(e.width, 30);    // wrapped: at least the available width
    // Lines of plain letters at size 10 are 12.5 points apart.
    EXPECT_NEAR(ys[0] - ys[1], 12.5f, 1e-3);
  }
  // An infinite width counts as 0: every break point is taken.
  const auto inf = layout(sum, true, INFINITY);
  std::vector<float> ys;
  for (const auto& [t, y] : glyph_runs(inf))
    if (std::find(ys.begin(), ys.end(), y) == ys.end()) ys.push_back(y);
  EXPECT_EQ(ys.size(), 3u);
}

TEST_F(MathFontFixture, RepeatedMinusFollowsTheSubtractionSetting) {
  MathProps p;
  p.brkBin = BrkBin::repeat;
  // When a minus is repeated, this setting ends the upper line with a minus and begins the lower
  // one with a plus. The typed hyphen appears as U+2212.
  p.brkBinSub = BrkBinSub::minusPlus;
  const auto e = layout(runs({"aaaa-bbbb"}), true, 30, p);
  std::vector<std::string> ops;
  for (const auto& [t, y] : glyph_runs(e))
    if (t == "\u2212" || t == "+") ops.push_back(t);
  EXPECT_EQ(ops, (std::vector<std::string>{"\u2212", "+"}));
}

TEST_F(MathFontFixture, ContinuationLinesTakeTheIndentOrTheOperatorColumn) {
  MathProps p;
  p.wrapIndent = 72;
  // A manual break aligned under the first line's operator number 1.
  MList l = runs({"a=b+c"});
  MRun second = MRun::make("+d");
  // Operators are counted from 1 on the first line, so 1 means the equals sign of "a=b+c", not its
  // plus.
  second.brk = 1;
  l.emplace_back(second);
  const auto e = layout(l, true, 100, p);
  float eq_x = -1, second_plus_x = -1;
  for (const auto& i : e.items) {
    if (i.kind != MathItem::Kind::Glyphs) continue;
    if (i.text == "=") eq_x = i.glyphs[0].x;
    if (i.text == "+" && i.glyphs[0].y < 0) second_plus_x = i.glyphs[0].x;
  }
  EXPECT_NEAR(eq_x, second_plus_x, 1e-3);
  // Alignment number 5 with one operator on the first line: the indent,
  // limited to half the width.
  l.back().run()->brk = 5;
  // The first line has fewer than five operators, so there is no column to align with. The indent
  // of 72 then applies, limited to 100 / 2 = 50.
  const auto f = layout(l, true, 100, p);
  for (const auto& i : f.items)
    if (i.kind == MathItem::Kind::Glyphs && i.text == "+" && i.glyphs[0].y < 0) second_plus_x = i.glyphs[0].x;
  EXPECT_NEAR(second_plus_x, 50, 1e-3);
}

TEST(MathCarets, NearestStopPrefersTheSmallerContainingStop) {
  EquationLayout e;
  MathCaretStop row;
  row.x = 10;
  row.above = 20;
  row.below = 10;
  MathCaretStop inner = row;
  inner.path = {{0, 0}};
  inner.above = 3;
  inner.below = 1;
  e.carets = {row, inner};
  // Both stops share x = 10 and contain y = 0. The inner one spans 4 points against 30, so it wins
  // and a click goes to the nested list rather than the row around it.
  EXPECT_EQ(nearest_caret_stop(e, 10, 0), &e.carets[1]);
  // At y = 15 the inner stop, which reaches only 3 up, no longer contains the point, so the row's
  // stop is chosen.
  EXPECT_EQ(nearest_caret_stop(e, 10, 15), &e.carets[0]);
  EquationLayout none;
  EXPECT_EQ(nearest_caret_stop(none, 0, 0), nullptr);
  // A position past the end of a run finds the stop of that path with the
  // highest offset; an unknown path finds nothing.
  MathCaretStop a, b;
  a.off = 0;
  b.off = 3;
  e.carets = {a, b};
  // Offset 7 has no stop; the highest one on the path, 3, takes its place, so an outdated position
  // still lands at the end.
  EXPECT_EQ(find_caret_stop(e, {}, 7), &e.carets[1]);
  EXPECT_EQ(find_caret_stop(e, {}, 0), &e.carets[0]);
  EXPECT_EQ(find_caret_stop(e, {{1, 1}}, 0), nullptr);
}

TEST_F(MathFontFixture, EveryNodeKindLaysOutFromLinearText) {
  for (const char* text : {"a/b", "x^2", "x_i^2", "√(n&x)", "■(a&b@c&d)", "∑_(i=0)^n i", "∫_0^1 f(x)dx",
                           "sin x", "lim┬(n→∞) a_n", "(a+b)/(c-d)", "\\overbrace(a+b)", "\\rect(x)",
                           "ä", "x ̂", "\\eqarray(a&=b@c&=d)", "⟨a|b⟩", "a ¦ b", "a⊘b"}) {
    SCOPED_TRACE(text);
    const MList l = math_parse_linear(text);
    // Display and text style take different paths for limits, fractions and line breaking, so each
    // input goes through both.
    for (bool display : {false, true}) {
      const auto e = layout(l, display);
      EXPECT_GT(e.width, 0);
      EXPECT_GT(e.ascent + e.descent, 0);
      EXPECT_FALSE(e.carets.empty());
      for (const auto& s : e.carets) {
        EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
        // A stop without height could not be drawn or hit, even at a finite position.
        EXPECT_GT(s.above + s.below, 0);
      }
    }
  }
}

// ---- equations in paragraphs and on pages ----

Paragraph equation_paragraph(std::string_view linear, bool display) {
  CharProps cp;
  cp.font = "DejaVu Serif";
  cp.size = 12;
  Paragraph p = Paragraph::from_text("Area ", cp);
  InlineObject::Equation eq;
  eq.linear = std::string(linear);
  eq.display = display;
  (void)p.insert_object(p.text.size(), InlineObject(eq), cp);
  (void)p.insert_text(p.text.size(), " end", cp);
  return p;
}

ParaLayout layout_at_width(const Paragraph& p, float width) {
  ParaLayoutContext c;
  c.width = width;
  return layout_paragraph(p, c);
}

TEST_F(MathFontFixture, ParagraphsPlaceEquationsAsObjects) {
  const Paragraph p = equation_paragraph("(a+b)/(c-d)", false);
  const ParaLayout L = layout_at_width(p, 400);
  ASSERT_EQ(L.maths.size(), 1u);
  EXPECT_EQ(L.maths[0].first, 0u);
  const auto& eq = *L.maths[0].second;
  const Cluster* object = nullptr;
  for (const auto& cl : L.clusters)
    if (cl.kind == ClusterKind::Object) object = &cl;
  ASSERT_TRUE(object);
  // The line breaker sees the equation as a single object cluster, as wide as the equation and at
  // least as deep as the surrounding text.
  EXPECT_FLOAT_EQ(object->adv, eq.width);
  EXPECT_FLOAT_EQ(object->obj_d, std::max(eq.descent, L.styles[object->style].descent));
  ASSERT_EQ(L.lines.size(), 1u);
  // The fraction's depth reaches below the text's.
  EXPECT_GE(L.lines[0].text_desc, eq.descent - 1e-4);

  // On a page: the equation's glyphs and its fraction rule are painted; the
  // hint of an empty equation only where editing extras are shown.
  Document doc;
  doc.body = StoryBlocks{};
  doc.body.push_back(Block::shared(Paragraph(p)));
  doc.body.push_back(Block::shared(equation_paragraph("", false)));
  LayoutCache cache;
  const auto pages = layout_document(doc, cache, {});
  ASSERT_FALSE(pages.pages.empty());
  // Counts the items of the first page that satisfy a predicate, building the display list again
  // for each set of options.
  const auto count = [&](const RenderOptions& o, auto pred) {
    int n = 0;
    for (const auto& item : build_page_display_list(doc, pages.pages[0], o)) n += pred(item);
    return n;
  };
  const auto is_rule = [](const display::DisplayItem& i) { return std::holds_alternative<display::FillRect>(i.v); };
  const auto is_hint = [](const display::DisplayItem& i) {
    const auto* g = std::get_if<display::GlyphRun>(&i.v);
    return g && g->text == "Type an equation";
  };
  const auto is_math = [](const display::DisplayItem& i) {
    const auto* g = std::get_if<display::GlyphRun>(&i.v);
    return g && g->text == "\U0001D44E";
  };
  // The default options stand for printing: the hint of an empty equation must not appear there.
  RenderOptions print;
  RenderOptions editing;
  editing.equation_extras = true;
  EXPECT_GE(count(print, is_rule), 1);
  EXPECT_EQ(count(print, is_math), 1);
  EXPECT_EQ(count(print, is_hint), 0);
  EXPECT_EQ(count(editing, is_hint), 1);

  // The canvas finds the laid-out equation at its object's position.
  Pos pos;
  pos.story = StoryRef::body();
  pos.path = {0};
  pos.off = 5;  // after "Area "
  const auto at = pages.equation_layout_at(pos, 0);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->page, 0u);
  EXPECT_FLOAT_EQ(at->equation->width, eq.width);
  EXPECT_GT(at->x, pages.pages[0].body.x);
  EXPECT_GT(at->y, pages.pages[0].body.y);
  // Offset 4 is the space before the object, so there is no equation to find.
  pos.off = 4;
  EXPECT_FALSE(pages.equation_layout_at(pos, 0));

  // A click on the equation finds its object and the caret stop nearest the
  // point: the equation's left end gives its first stop, its right end the
  // last; a point beside it by more than 2 points finds none.
  pos.off = 5;
  const auto placed = *pages.equation_layout_at(pos, 0);
  const auto left = pages.equation_hit(0, 0, 0, placed.x + 0.5f, placed.y - 1);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->pos, pos);
  // The click at placed.y - 1 is above the baseline on the page, where y grows downward; in the
  // equation's own coordinates that is y = +1. The expected stop has to be looked up with the sign
  // turned.
  const auto first = nearest_caret_stop(eq, 0.5f, 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(left->path, first->path);
  EXPECT_EQ(left->index, first->off);
  // 1.5 points past the right end is still within the tolerance of 2, so the last stop is found; 3
  // points to the left or above the top is not.
  const auto right = pages.equation_hit(0, 0, 0, placed.x + eq.width + 1.5f, placed.y);
  ASSERT_TRUE(right);
  const auto last = nearest_caret_stop(eq, eq.width + 1.5f, 0);
  EXPECT_EQ(right->path, last->path);
  EXPECT_EQ(right->index, last->off);
  EXPECT_NE(std::pair(left->path, left->index), std::pair(right->path, right->index));
  EXPECT_FALSE(pages.equation_hit(0, 0, 0, placed.x - 3, placed.y));
  EXPECT_FALSE(pages.equation_hit(0, 0, 0, placed.x + eq.width / 2, placed.y - eq.ascent - 3));
  EXPECT_FALSE(pages.equation_hit(0, 1, 7, placed.x + 0.5f, placed.y - 1));  // another story
  EXPECT_FALSE(pages.equation_hit(9, 0, 0, placed.x, placed.y));
  // A coordinate that is not a number must give no hit instead of some arbitrary stop.
  EXPECT_FALSE(pages.equation_hit(0, 0, 0, NAN, placed.y));
}

TEST_F(MathFontFixture, DisplayEquationsStandOnTheirOwnCentredLine) {
  const Paragraph p = equation_paragraph("a+b", true);
  const ParaLayout L = layout_at_width(p, 400);
  ASSERT_EQ(L.maths.size(), 1u);
  // The display equation forces a break before and after itself, although all three pieces would
  // fit in 400 points.
  ASSERT_EQ(L.lines.size(), 3u);  // text, the equation, text
  const Line& mid = L.lines[1];
  ASSERT_EQ(mid.c1 - mid.c0, 1u);
  EXPECT_EQ(L.clusters[mid.c0].kind, ClusterKind::Object);
  const float w = L.maths[0].second->width;
  // The space left over is split evenly: an equation 40 points wide would start at (400 - 40) / 2
  // = 180.
  EXPECT_NEAR(mid.xs[0], (400 - w) / 2, 0.5f);
}

TEST_F(MathFontFixture, EquationNumbersCountThroughTheDocument) {
  // Builds a paragraph with a single array equation from its rows; a row takes part in the
  // numbering only if it contains "#".
  const auto numbered = [](std::vector<std::string> rows) {
    MNode::EqArr arr;
    for (auto& r : rows) arr.rows.push_back(runs({r}));
    InlineObject::Equation eq;
    eq.display = true;
    eq.math = {MNode(arr)};
    Paragraph p = Paragraph::from_text("", CharProps{});
    (void)p.insert_object(0, InlineObject(eq), CharProps{});
    return p;
  };
  Document doc;
  doc.body = StoryBlocks{};
  // The first array uses (1) and (2), skipping its middle row. The plain paragraph between does
  // not reset the counter, so the last equation gets (3) and no (4) may appear.
  doc.body.push_back(Block::shared(numbered({"x=1#", "y=2", "z=3#"})));
  doc.body.push_back(Block::shared(Paragraph::from_text("text", CharProps{})));
  doc.body.push_back(Block::shared(numbered({"w=4#"})));
  EXPECT_EQ(numbered_equation_rows(*doc.body[0]->para()), 2u);
  LayoutCache cache;
  const auto pages = layout_document(doc, cache, {});
  ASSERT_FALSE(pages.pages.empty());
  std::string text;
  for (const auto& item : build_page_display_list(doc, pages.pages[0], {}))
    if (const auto* g = std::get_if<display::GlyphRun>(&item.v)) text += g->text;
  EXPECT_NE(text.find("(1)"), std::string::npos) << text;
  EXPECT_NE(text.find("(2)"), std::string::npos) << text;
  EXPECT_NE(text.find("(3)"), std::string::npos) << text;
  EXPECT_EQ(text.find("(4)"), std::string::npos) << text;
}

TEST_F(MathFontFixture, PaintingTurnsEquationCoordinatesDown) {
  const auto e = layout(runs({"x"}), false);
  display::DisplayList out;
  // Places the equation's left end at x = 100 and its baseline at y = 200 on the page, with scale
  // 1; a glyph on the baseline lands exactly there.
  paint_equation(e, 100, 200, 1, false, out);
  ASSERT_EQ(out.size(), 1u);
  const auto& g = std::get<display::GlyphRun>(out[0].v);
  EXPECT_FLOAT_EQ(g.glyphs[0].x, 100);
  EXPECT_FLOAT_EQ(g.glyphs[0].y, 200);
  EquationLayout bad;
  MathItem r;
  r.kind = MathItem::Kind::Rect;
  // A rectangle with a NaN position is dropped during painting, even with extras on, so no such
  // value reaches the display list.
  r.x = NAN;
  r.w = r.h = 1;
  bad.items.push_back(r);
  out.clear();
  paint_equation(bad, 0, 0, 1, true, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace tavix::word::layout
