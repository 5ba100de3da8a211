// Where radicals, accents and delimiters put their parts, checked against
// the MATH constants of the installed math face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "word/fonts/fontdb.h"
#include "word/fonts/math.h"
#include "word/layout/math_layout.h"

namespace tavix::word::layout {
namespace {

using C = MathConst;

struct MathGeometry : testing::Test {
  fonts::MathFont mf = fonts::math_font("Cambria Math");
  MathLayoutContext c;
  void SetUp() override {
    if (!mf.face || !mf.math) GTEST_SKIP() << "no math font with a MATH table is installed";
    c.face = mf.face;
    c.math = mf.math;
    c.units_per_em = float(mf.face->units_per_em);
    c.size = 10;
  }
  float k() const { return c.size / c.units_per_em; }  // font units to points at size 10
  MathBox one(MNode node, MathStyle style = 0) {
    auto boxes = layout_nodes(c, {std::move(node)}, style, 0, 0);
    EXPECT_EQ(boxes.size(), 1u);
    return boxes.empty() ? MathBox{} : std::move(boxes[0].box);
  }
  // The ink top of a glyph item, in the box's coordinates (y upward).
  float ink_top(const MathItem& item) {
    float top = -1e9f;
    for (const auto& g : item.glyphs)
      if (auto b = fonts::glyph_ink_bounds(*fonts::font_database(), *item.face, g.id))
        top = std::max(top, g.y + (*b)[3] * item.size / float(item.face->units_per_em));
    return top;
  }
};

MList runs(std::initializer_list<std::string> texts) {
  MList l;
  for (const auto& t : texts) l.emplace_back(MRun::make(t));
  return l;
}

// The text of the box's first glyph item.
std::string first_glyph_text(const MathBox& b) {
  for (const auto& i : b.items)
    if (i.kind == MathItem::Kind::Glyphs) return i.text;
  return {};
}

const MathItem* only_rect(const MathBox& b) {
  const MathItem* out = nullptr;
  for (const auto& i : b.items)
    if (i.kind == MathItem::Kind::Rect) {
      if (out) return nullptr;
      out = &i;
    }
  return out;
}

// The glyph items whose text is `text`.
std::vector<const MathItem*> glyphs_of(const MathBox& b, const std::string& text) {
  std::vector<const MathItem*> out;
  for (const auto& i : b.items)
    if (i.kind == MathItem::Kind::Glyphs && i.text == text) out.push_back(&i);
  return out;
}

// ---- radicals ----

TEST_F(MathGeometry, RadicalRuleSignAndBodyFollowTheConstants) {
  for (const MathStyle style : {MathStyle(0), MATH_DISPLAY}) {
    SCOPED_TRACE(style);
    const MathBox e = layout_node_list(c, runs({"x"}), cramped_style(style), 2);
    MNode::Rad rad;
    rad.deg_hide = true;
    rad.e = runs({"x"});
    const MathBox box = one(MNode(rad), style);
    const MathItem* rule = only_rect(box);
    ASSERT_NE(rule, nullptr);
    const float r = std::max(math_constant(c, style, C::radicalRuleThickness, 0.05f), 0.4f);
    const float gap = math_constant(c, style, style_display(style) ? C::radicalDisplayStyleVerticalGap
                                                                   : C::radicalVerticalGap, 0.05f);
    EXPECT_NEAR(rule->h, r, 1e-5);
    EXPECT_NEAR(rule->w, e.width, 1e-4);
    // The rule's top: the body's ascent, the gap (perhaps grown) and r.
    const float top = rule->y + rule->h;
    EXPECT_GE(top, e.ascent + gap + r - 1e-4);
    EXPECT_NEAR(box.width, rule->x + e.width, 1e-4);
    EXPECT_GE(box.ascent, top + math_constant(c, style, C::radicalExtraAscender, 0.05f) - 1e-4);
    // The body sits on the baseline right of the sign, under the rule.
    const auto body = glyphs_of(box, first_glyph_text(e));
    ASSERT_EQ(body.size(), 1u);
    const auto alone = glyphs_of(e, first_glyph_text(e));
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_NEAR(body[0]->glyphs[0].x, rule->x + alone[0]->glyphs[0].x, 1e-4);
    EXPECT_NEAR(body[0]->glyphs[0].y, alone[0]->glyphs[0].y, 1e-4);
    // The sign starts at 0 and ends where the rule starts; its ink top is
    // level with the rule's top.
    float sign_left = 1e9f, sign_top = -1e9f;
    for (const auto& i : box.items) {
      if (i.kind != MathItem::Kind::Glyphs || &i == body[0]) continue;
      for (const auto& g : i.glyphs) sign_left = std::min(sign_left, g.x);
      sign_top = std::max(sign_top, ink_top(i));
    }
    EXPECT_NEAR(sign_left, 0, 0.05f * c.size);
    EXPECT_NEAR(sign_top, top, 0.02f * c.size);
  }
}

TEST_F(MathGeometry, RadicalDegreeKernsTheSignRight) {
  MNode::Rad plain;
  plain.deg_hide = true;
  plain.e = runs({"y"});
  const float plain_x = only_rect(one(MNode(plain)))->x;
  const float kb = math_constant(c, 0, C::radicalKernBeforeDegree, 0.28f);
  const float ka = math_constant(c, 0, C::radicalKernAfterDegree, -0.55f);
  struct Case {
    std::string degree;
  };
  for (const Case& k : {Case{"2"}, Case{"12345"}}) {
    SCOPED_TRACE(k.degree);
    MNode::Rad rad = plain;
    rad.deg_hide = false;
    rad.deg = runs({k.degree});
    const MathBox deg = layout_node_list(c, rad.deg, degree_style(0), 2);
    const MathBox box = one(MNode(rad));
    const MathItem* rule = only_rect(box);
    ASSERT_NE(rule, nullptr);
    // The sign moves right by kb + degree width + ka, never left of 0.
    EXPECT_NEAR(rule->x - plain_x, std::max(kb + deg.width + ka, 0.0f), 1e-4);
    // The degree starts kb from the left.
    const auto placed = glyphs_of(box, first_glyph_text(deg));
    ASSERT_FALSE(placed.empty());
    const auto alone = glyphs_of(deg, first_glyph_text(deg));
    ASSERT_FALSE(alone.empty());
    EXPECT_NEAR(placed[0]->glyphs[0].x, kb + alone[0]->glyphs[0].x, 1e-4);
    EXPECT_GT(placed[0]->glyphs[0].y, 0);  // raised off the baseline
  }
  // "2" is narrower than -(kb + ka) in this face: the sign stays at 0.
  EXPECT_LT(layout_node_list(c, runs({"2"}), degree_style(0), 2).width, -(kb + ka));
}

// ---- accents ----

TEST_F(MathGeometry, AccentsMeetTheBaseAtTheirAttachments) {
  const char32_t hat = 0x0302;
  const std::uint32_t hat_glyph = c.face->glyph_id(hat);
  ASSERT_NE(hat_glyph, 0u);
  float attach = 0;  // the accent's own attachment, points
  if (auto it = c.math->top_accent_attachments.find(hat_glyph); it != c.math->top_accent_attachments.end())
    attach = it->second * k();
  else if (auto b = fonts::glyph_ink_bounds(*fonts::font_database(), *c.face, hat_glyph))
    attach = ((*b)[0] + (*b)[2]) / 2 * k();
  else
    GTEST_SKIP() << "the circumflex has neither attachment nor ink";
  struct Case {
    std::string base;
    bool single;  // one glyph: its own attachment; else the middle
  };
  for (const Case& kcase : {Case{"x", true}, Case{"xyz", false}}) {
    SCOPED_TRACE(kcase.base);
    const MathBox e = layout_node_list(c, runs({kcase.base}), cramped_style(0), 2);
    MNode::Acc acc;
    acc.chr = hat;
    acc.e = runs({kcase.base});
    const MathBox box = one(MNode(acc));
    EXPECT_NEAR(box.width, e.width, 1e-4);
    const MathItem* accent = nullptr;
    for (const auto& i : box.items)
      if (i.kind == MathItem::Kind::Glyphs && i.glyphs.size() == 1 && i.glyphs[0].id == hat_glyph) accent = &i;
    ASSERT_NE(accent, nullptr);
    const float bx = kcase.single ? e.accent_x : e.width / 2;
    if (kcase.single) EXPECT_NE(e.glyph_face, nullptr);
    const float want_x = bx - attach;
    EXPECT_NEAR(accent->glyphs[0].x, want_x, 1e-3);
    EXPECT_NEAR(accent->glyphs[0].y, std::max(e.ascent - math_constant(c, 0, C::accentBaseHeight, 0.45f), 0.0f),
                1e-4);
    EXPECT_EQ(box.glyph_face, nullptr);  // no longer a single glyph
  }
}

TEST_F(MathGeometry, BarAccentIsARuleAboveTheGap) {
  const MathBox e = layout_node_list(c, runs({"ab"}), cramped_style(0), 2);
  MNode::Acc acc;
  acc.chr = 0x0305;
  acc.e = runs({"ab"});
  const MathBox box = one(MNode(acc));
  const MathItem* rule = only_rect(box);
  ASSERT_NE(rule, nullptr);
  EXPECT_NEAR(rule->x, 0, 1e-5);
  EXPECT_NEAR(rule->w, e.width, 1e-4);
  EXPECT_NEAR(rule->y, e.ascent + math_constant(c, 0, C::overbarVerticalGap, 0.15f), 1e-4);
  EXPECT_NEAR(rule->h, std::max(math_constant(c, 0, C::overbarRuleThickness, 0.05f), 0.4f), 1e-5);
}

// ---- delimiters ----

TEST_F(MathGeometry, StretchedDelimitersCoverTheContentAroundTheAxis) {
  const float axis = axis_height(c, 0);
  struct Case {
    float a, d;
  };
  for (const Case& h : {Case{30, 20}, Case{12, 40}}) {
    SCOPED_TRACE(h.a);
    const MathBox plain = stretchy_delimiter_box(c, U'(', 0, false, false, h.a, h.d);
    const MathBox grown = stretchy_delimiter_box(c, U'(', 0, true, false, h.a, h.d);
    const float target = 2 * std::max(h.a - axis, h.d + axis);
    EXPECT_LT(plain.ascent + plain.descent, target);  // the plain glyph is too short
    EXPECT_GE(grown.ascent + grown.descent, target - 0.02f * c.size);
    EXPECT_NEAR((grown.ascent - grown.descent) / 2, axis, 1e-3);  // centred on the axis
    // Centred on the content instead.
    const MathBox centred = stretchy_delimiter_box(c, U'(', 0, true, true, h.a, h.d);
    EXPECT_GE(centred.ascent + centred.descent, h.a + h.d - 0.02f * c.size);
    EXPECT_NEAR((centred.ascent - centred.descent) / 2, (h.a - h.d) / 2, 1e-3);
  }
}

TEST_F(MathGeometry, DelimitedElementsFollowOneAnotherWithoutSpacing) {
  MNode::Delim d;
  d.beg = U'(';
  d.end = U')';
  d.sep = U'|';
  d.elems = {runs({"a"}), runs({"b"})};
  const MathBox a = layout_node_list(c, runs({"a"}), 0, 2), b = layout_node_list(c, runs({"b"}), 0, 2);
  const float A = std::max({a.ascent, b.ascent, 0.0f}), D = std::max({a.descent, b.descent, 0.0f});
  const MathBox open = stretchy_delimiter_box(c, U'(', 0, true, false, A, D);
  const MathBox bar = stretchy_delimiter_box(c, U'|', 0, true, false, A, D);
  const MathBox close = stretchy_delimiter_box(c, U')', 0, true, false, A, D);
  const MathBox box = one(MNode(d));
  EXPECT_NEAR(box.width, open.width + a.width + bar.width + b.width + close.width, 1e-3);
  EXPECT_EQ(box.left_class, AtomClass::Open);
  EXPECT_EQ(box.right_class, AtomClass::Close);
  // "b" starts after the opening bracket, "a" and the separator.
  const auto placed_b = glyphs_of(box, first_glyph_text(b));
  ASSERT_EQ(placed_b.size(), 1u);
  EXPECT_NEAR(placed_b[0]->glyphs[0].x,
              open.width + a.width + bar.width + glyphs_of(b, first_glyph_text(b))[0]->glyphs[0].x, 1e-3);

  // Without brackets: Inner on both sides and no separator for one element.
  MNode::Delim bare;
  bare.beg.reset();
  bare.end.reset();
  bare.sep = U'|';
  bare.elems = {runs({"a"})};
  const MathBox lone = one(MNode(bare));
  EXPECT_EQ(lone.left_class, AtomClass::Inner);
  EXPECT_EQ(lone.right_class, AtomClass::Inner);
  EXPECT_NEAR(lone.width, a.width, 1e-4);
}

}  // namespace
}  // namespace tavix::word::layout
