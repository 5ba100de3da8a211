// Dash patterns, shape effect parameters, text effects and WordArt styles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "word/doc/line_dash.h"
#include "word/doc/shape_effects.h"
#include "word/doc/text_effects.h"
#include "word/doc/text_warp.h"
#include "word/doc/wordart.h"

namespace tavix::word {
namespace {

// Used as bad input for the clamps below. No plain comparison with it holds, so a simple minimum
// and maximum can't be relied on to remove it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(LineDash, PresetNames) {
  EXPECT_EQ(LineDash::from_preset_name("lgDash").kind, LineDashKind::LongDash);
  EXPECT_EQ(LineDash::from_preset_name("sysDashDotDot").kind, LineDashKind::SystemDashDotDot);
  EXPECT_EQ(LineDash::from_preset_name("dot").kind, LineDashKind::Dot);
  // Names must match exactly. A different case, a trailing space or an unknown word falls back to
  // a solid line and gives no error.
  for (const char* name : {"longDash", "LGDASH", "", "solid", "dot "}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(LineDash::from_preset_name(name).is_solid());
  }
  // Each preset kind writes the name it is read from; solid and custom have none.
  for (int k = 0; k <= int(LineDashKind::Custom); ++k) {
    const auto kind = LineDashKind(k);
    SCOPED_TRACE(k);
    const std::string_view name = LineDash::preset_name(kind);
    if (kind == LineDashKind::Solid || kind == LineDashKind::Custom) {
      EXPECT_EQ(name, "");
    } else {
      EXPECT_EQ(LineDash::from_preset_name(name).kind, kind);
    }
  }
  EXPECT_EQ(LineDash::preset_name(LineDashKind::LongDashDotDot), "lgDashDotDot");
  // A custom dash without stops keeps its own kind although it has no pattern to draw. Kind and
  // pattern are separate questions: is_solid() can't be used to tell that the pattern is empty.
  EXPECT_FALSE(LineDash::custom({}).is_solid());
  EXPECT_TRUE(LineDash::custom({}).pattern(1).empty());
  EXPECT_TRUE(LineDash{}.pattern(3).empty());
}

TEST(LineDash, Patterns) {
  struct Case {
    LineDash dash;
    float width;
    std::vector<float> pattern;
  };
  const LineDash dash = LineDash::from_preset_name("dash");
  // Lengths scale with the line width, which is first held to 0.25 to 200; a width that is not
  // finite counts as 0.75. "dash" is 4 on and 3 off, so width 2 gives 8 and 6, width 500 gives 800
  // and 600, and NaN gives 3 and 2.25. Custom stops count 100000 as one width: 50000 at width 4
  // gives 2. A length is at least 0.01, and the huge stop ends at 20000 where plain scaling would
  // give 8000000.
  const Case cases[] = {
      {dash, 2, {8, 6}},
      {dash, 0.1f, {1, 0.75f}},
      {dash, 500, {800, 600}},
      {dash, kNaN, {3, 2.25f}},
      {dash, -kInf, {3, 2.25f}},
      {LineDash::from_preset_name("dot"), 0.001f, {0.25f, 0.75f}},
      {LineDash::from_preset_name("lgDashDotDot"), 1, {8, 3, 1, 3, 1, 3}},
      {LineDash::from_preset_name("sysDashDot"), 2, {6, 2, 2, 2}},
      {LineDash::custom({{100000, 50000}}), 4, {4, 2}},
      {LineDash::custom({{300000, 100000}}), 2, {6, 2}},
      {LineDash::custom({{0, 100000}}), 1, {0.01f, 1}},
      {LineDash::custom({{4000000000u, 1}}), 200, {20000, 0.01f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << enum_name(c.dash.kind) << " width " << c.width);
    const std::vector<float> got = c.dash.pattern(c.width);
    // The sizes must agree before the loop, which indexes the expected list by the length of the
    // result.
    ASSERT_EQ(got.size(), c.pattern.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.pattern[i]);
  }
}

TEST(LineDash, CustomPairsAreCapped) {
  const std::vector<DashStop> stops(70, DashStop{100000, 100000});
  // Of the 70 pairs 64 are kept, and a pair gives two lengths, hence 128. The function below takes
  // the limit as an argument: 3 pairs give 6 lengths.
  EXPECT_EQ(LineDash::custom(stops).pattern(1).size(), 128u);
  EXPECT_EQ(custom_dash_lengths(std::vector<DashStop>(64, DashStop{1, 1}), 64, 1).size(), 128u);
  EXPECT_EQ(custom_dash_lengths(stops, 3, 1).size(), 6u);
  // Widths outside the range scale as their bounds.
  EXPECT_EQ(custom_dash_lengths(stops, 1, 1000), (std::vector<float>{200, 200}));
  EXPECT_EQ(custom_dash_lengths(stops, 1, 0.1f), (std::vector<float>{0.25f, 0.25f}));
  // Infinity is not treated as a very large width, which would give 200; it falls back to 0.75.
  EXPECT_EQ(custom_dash_lengths(stops, 1, kInf), (std::vector<float>{0.75f, 0.75f}));
}

TEST(ShapeEffects, ShadowOffsetAndAngle) {
  // Returns the offset from the raw values, without a call to normalized(), so offset() has to
  // cope with bad distances and angles by itself.
  const auto offset = [](float distance, float angle) {
    Shadow s;
    s.distance = distance;
    s.angle = angle;
    return s.offset();
  };
  // Angle 90 points to positive y. The result is compared with a tolerance because the cosine of
  // 90 degrees is not exactly zero in floating point.
  const Point down = offset(10, 90);
  EXPECT_NEAR(down.x, 0, 1e-5);
  EXPECT_NEAR(down.y, 10, 1e-5);
  // 450 - 360 and -270 + 360 are both 90, so the shadow falls in the same place.
  for (float same : {450.0f, -270.0f}) {
    const Point p = offset(10, same);
    EXPECT_NEAR(p.x, down.x, 1e-4);
    EXPECT_NEAR(p.y, down.y, 1e-4);
  }
  const Point nan_angle = offset(10, kNaN), at45 = offset(10, 45);
  EXPECT_EQ(nan_angle, at45);
  // A distance of 500 is held to 200, and a negative one to 0 so that the shadow does not flip to
  // the other side.
  EXPECT_NEAR(offset(500, 0).x, 200, 1e-4);
  EXPECT_EQ(offset(-5, 0), (Point{0, 0}));

  struct Case {
    float in, out;
  };
  // Angles are wrapped into 0 up to but not including 360. The tiny negative case matters because
  // adding 360 to it rounds to exactly 360 in a float, which must come out as 0. An angle that is
  // not finite becomes 45. For 2e6 the result is that of 1e6, although plain wrapping would give
  // 200 and 280, so a limit applies before the wrap.
  for (const Case& c : {Case{-0.00001f, 0}, Case{-90, 270}, Case{720, 0}, Case{400, 40}, Case{kNaN, 45},
                        Case{kInf, 45}, Case{2e6f, normalize_effect_angle(1e6f, 0)}}) {
    SCOPED_TRACE(c.in);
    Shadow s;
    s.angle = c.in;
    EXPECT_EQ(s.normalized().angle, c.out);
  }
}

TEST(ShapeEffects, NormalizeAndOpacity) {
  Shadow s{Rgb{1, 2, 3}, kNaN, -4, 1000, 10, true};
  // A NaN transparency becomes 60, while -4 is raised to 0 and 1000 lowered to 200. The call
  // returns a new value and leaves s as it is, so the next line still passes the NaN.
  EXPECT_EQ(s.normalized(), (Shadow{Rgb{1, 2, 3}, 60, 0, 200, 10, true}));
  // Opacity is 1 minus the transparency in percent: the fallback 60 gives 0.4. Outside 0 to 100
  // the result stays between 0 and 1.
  EXPECT_FLOAT_EQ(opacity_from_transparency(s), 0.4f);
  s.transparency = 150;
  EXPECT_FLOAT_EQ(opacity_from_transparency(s), 0);
  s.transparency = -20;
  EXPECT_FLOAT_EQ(opacity_from_transparency(s), 1);
  Glow g{Rgb{}, 300, kInf};
  // The glow size ends at 150, and the infinite transparency takes the fallback of 60, hence the
  // same 0.4 below.
  EXPECT_EQ(g.normalized(), (Glow{Rgb{}, 150, 60}));
  EXPECT_FLOAT_EQ(opacity_from_transparency_second(g), 0.4f);
}

TEST(ShapeEffects, ParamsDropWhatDrawsNothing) {
  struct Case {
    std::optional<float> glow_size, soft_edge;
    std::optional<float> glow_out, soft_out;
  };
  // A glow or soft edge of size zero, below zero or NaN is removed, since it would draw nothing.
  // Sizes too large are kept but limited, the glow to 150 and the soft edge to 100.
  const Case cases[] = {
      {0.0f, -3.0f, std::nullopt, std::nullopt},
      {kNaN, 250.0f, std::nullopt, 100.0f},
      {300.0f, kNaN, 150.0f, std::nullopt},
      {5.0f, 2.0f, 5.0f, 2.0f},
  };
  for (const Case& c : cases) {
    ShapeEffects fx;
    fx.glow = Glow{Rgb{}, *c.glow_size, 0};
    fx.soft_edge = c.soft_edge;
    const ShapeEffects p = shadow_params(fx);
    EXPECT_EQ(p.glow.has_value(), c.glow_out.has_value());
    if (p.glow) {
      EXPECT_EQ(p.glow->size, *c.glow_out);
    }
    EXPECT_EQ(p.soft_edge, c.soft_out);
  }
  ShapeEffects still;
  still.shadow = Shadow{Rgb{}, 0, 0, 0, 0, false};
  // A shadow with all numbers at zero is still kept, unlike a glow of size zero. An effect that
  // was not set stays unset.
  EXPECT_TRUE(shadow_params(still).shadow.has_value());
  EXPECT_FALSE(shadow_params(ShapeEffects{}).shadow.has_value());
}

TEST(ShapeEffects, Extents) {
  ShapeEffects glow;
  glow.glow = Glow{Rgb{}, 5, 0};
  EXPECT_EQ(shape_effect_extents(glow), (EffectExtents{5, 5, 5, 5}));

  ShapeEffects fx;
  fx.shadow = Shadow::from_preset_name("offsetBottomRight");
  // A shadow cast to one corner needs room on the two sides it falls towards. The other two stay
  // at 0 and do not go negative.
  EXPECT_EQ(shape_effect_extents(fx), (EffectExtents{0, 0, 4.12f, 4.12f}));
  fx.shadow = Shadow::from_preset_name("offsetCenter");
  EXPECT_EQ(shape_effect_extents(fx), (EffectExtents{2.5f, 2.5f, 2.5f, 2.5f}));
  fx.glow = Glow{Rgb{}, 3, 0};
  // Room for glow and shadow is not added up. The larger counts: glow 3 against shadow 2.5 gives 3
  // and not 5.5.
  EXPECT_EQ(shape_effect_extents(fx), (EffectExtents{3, 3, 3, 3}));
  fx.soft_edge = 50.0f;  // soft edges add no room
  EXPECT_EQ(shape_effect_extents(fx), (EffectExtents{3, 3, 3, 3}));
  EXPECT_EQ(shape_effect_extents(ShapeEffects{}), (EffectExtents{}));
}

TEST(ShapeEffects, ShadowPresets) {
  const auto s = Shadow::from_preset_name("offsetLeft");
  ASSERT_TRUE(s);
  EXPECT_EQ(*s, (Shadow{Rgb{0, 0, 0}, 60, 4, 3, 180, false}));
  // Preset names are case-sensitive, and an unknown or empty one gives no shadow.
  EXPECT_FALSE(Shadow::from_preset_name("offsetbottom"));
  EXPECT_FALSE(Shadow::from_preset_name(""));
}

TEST(GradientStops, NormalizeAndPrepare) {
  std::vector<GradStop> stops = {{150, Rgb{1, 1, 1}, -3}, {-5, Rgb{2, 2, 2}, 200}, {kInf, Rgb{3, 3, 3}, kNaN}};
  const std::vector<GradStop> n = normalize_gradient_stops(stops, 10);
  // Positions and transparencies are held to 0 to 100, and values that are not finite become 0.
  // The stops stay in the order given; sorting is left to prepare_gradient_fill.
  EXPECT_EQ(n, (std::vector<GradStop>{{100, Rgb{1, 1, 1}, 0}, {0, Rgb{2, 2, 2}, 100}, {0, Rgb{3, 3, 3}, 0}}));

  // Twelve stops: the first ten in stored order survive, then sort stably.
  std::vector<GradStop> twelve;
  // The red value is the index of the stop, which lets a stop be recognised after sorting. The
  // positions run 100, 90, 80, 70, 60, 50 and then repeat.
  for (int i = 0; i < 12; ++i) twelve.push_back({static_cast<float>(100 - 10 * (i % 6)), Rgb{static_cast<std::uint8_t>(i), 0, 0}, 0});
  const std::vector<GradStop> prepared = prepare_gradient_fill(twelve);
  ASSERT_EQ(prepared.size(), 10u);
  for (std::size_t i = 1; i < prepared.size(); ++i) EXPECT_LE(prepared[i - 1].pos, prepared[i].pos);
  // Equal positions keep their list order: red 4 (pos 60) before red 10 is
  // impossible (10 was dropped), red 3 (pos 70) before red 9 (pos 70).
  EXPECT_EQ(prepared[2].color.r, 3);
  EXPECT_EQ(prepared[3].color.r, 9);
}

TEST(TextEffects, Overlay) {
  TextEffects base;
  base.fill = TextFill::solid(Rgb{1, 2, 3}, 0);
  base.shadow = Shadow{};
  TextEffects top;
  top.shadow = Shadow{Rgb{9, 9, 9}, 10, 1, 1, 0, true};
  TextEffects merged = base;
  // An effect set on top replaces the whole effect below it, so the shadow is taken over complete
  // and not mixed field by field. The fill is unset on top and shows through.
  merged.overlay(top);
  EXPECT_EQ(merged.fill, base.fill);
  EXPECT_EQ(merged.shadow, top.shadow);

  TextEffects same = base;
  same.overlay(TextEffects{});
  EXPECT_EQ(same, base);
  TextEffects empty;
  EXPECT_TRUE(empty.is_empty());
  // Laying effects over an empty record gives those effects, just as laying an empty record over
  // effects changes nothing.
  empty.overlay(base);
  EXPECT_EQ(empty, base);
  EXPECT_FALSE(empty.is_empty());
}

TEST(TextEffects, ResolveClamps) {
  TextEffects fx;
  fx.outline = TextOutline{std::nullopt, 25, -1};
  fx.glow = Glow{Rgb{}, 200, 60};
  fx.reflection = Reflection{kNaN, kNaN, kNaN, kNaN};
  fx.fill = TextFill::solid(Rgb{}, 130);
  // Returns a new record: the outline width 25 becomes 20, the glow 200 becomes 150 and the fill
  // transparency 130 becomes 100. The reflection has a fallback for each NaN, 50 for the first two
  // fields and 0 for the others. The input stays raw and is changed and resolved again below.
  TextEffects r = fx.resolve();
  EXPECT_EQ(r.outline, (TextOutline{std::nullopt, 20, 0}));
  EXPECT_EQ(r.glow->size, 150);
  EXPECT_EQ(r.reflection, (Reflection{50, 50, 0, 0}));
  EXPECT_EQ(r.fill, TextFill::solid(Rgb{}, 100));

  fx.outline->width = kNaN;
  fx.fill = TextFill::solid(Rgb{}, -5);
  r = fx.resolve();
  EXPECT_EQ(r.outline->width, 0.75f);
  EXPECT_EQ(r.fill, TextFill::solid(Rgb{}, 0));

  // An infinite size is dropped like zero or NaN and not cut down to 150.
  for (float size : {0.0f, -1.0f, kNaN, kInf}) {
    SCOPED_TRACE(size);
    TextEffects g;
    g.glow = Glow{Rgb{}, size, 0};
    EXPECT_FALSE(g.resolve().glow.has_value());
  }
  // Text shadows follow the same angle rules as shape shadows: wrapped into one turn, with 45 in
  // place of NaN.
  for (auto [in, out] : {std::pair{-90.0f, 270.0f}, {720.0f, 0.0f}, {400.0f, 40.0f}, {kNaN, 45.0f}}) {
    TextEffects s;
    s.shadow = Shadow{};
    s.shadow->angle = in;
    EXPECT_EQ(s.resolve().shadow->angle, out);
  }
  EXPECT_TRUE(TextEffects{}.resolve().is_empty());
}

TEST(TextEffects, ResolveFills) {
  // None stays None and is not an unset fill.
  TextEffects none;
  none.fill = TextFill::none();
  EXPECT_EQ(none.resolve().fill, TextFill::none());
  EXPECT_NE(none, TextEffects{});

  std::vector<GradStop> stops;
  // Positions fall from 11 to 0 while red counts up. The first ten stops are kept, so the lowest
  // position left is 2, with red 9; the two stops with the lowest positions are the ones cut.
  for (int i = 0; i < 12; ++i) stops.push_back({static_cast<float>(11 - i), Rgb{static_cast<std::uint8_t>(i), 0, 0}, 0});
  TextEffects grad;
  grad.fill = TextFill::gradient(stops, -30);
  const auto resolved = std::get<TextFill::Gradient>(grad.resolve().fill->v);
  ASSERT_EQ(resolved.stops.size(), 10u);
  EXPECT_EQ(resolved.stops.front().color.r, 9);  // the lowest of the first ten
  EXPECT_EQ(resolved.stops.back().color.r, 0);
  // The angle is wrapped as well: -30 + 360 = 330.
  EXPECT_EQ(resolved.angle, 330);

  TextEffects empty_grad;
  empty_grad.fill = TextFill::gradient({}, 0);
  // A gradient without stops has nothing to paint and resolves to an unset fill, which is
  // different from the explicit "none" above.
  EXPECT_FALSE(empty_grad.resolve().fill.has_value());
  EXPECT_EQ(TextFill::gradient({}, kNaN).resolve(), std::nullopt);

  TextEffects nan_angle;
  nan_angle.fill = TextFill::gradient({{0, Rgb{}, 0}}, kNaN);
  // The fallback for a gradient angle is 0, not the 45 used for shadows.
  EXPECT_EQ(std::get<TextFill::Gradient>(nan_angle.resolve().fill->v).angle, 0);
}

TEST(TextWarp, PresetsAndAdjustments) {
  EXPECT_EQ(TextWarp::presets().size(), 41u);
  EXPECT_TRUE(TextWarp::from_preset("textWave4"));
  EXPECT_FALSE(TextWarp::from_preset("textWave3"));
  EXPECT_FALSE(TextWarp::from_preset("textwave4"));

  TextWarp w = *TextWarp::from_preset("textArchUp");
  // Nine names are offered but eight fit, so the last is ignored without an error.
  for (int i = 1; i <= 9; ++i) w.set_adj("adj" + std::to_string(i), i);
  ASSERT_EQ(w.adj.size(), 8u);
  EXPECT_FALSE(w.adj_value("adj9"));
  w.set_adj("adj3", 33);  // an existing name still changes when full
  EXPECT_EQ(w.adj_value("adj3"), 33);

  TextWarp v = *TextWarp::from_preset("textPlain");
  // A name has 1 to 16 ASCII letters or digits. The list tries one letter too many, two
  // punctuation marks, the empty name and a letter outside ASCII.
  for (std::string bad : {std::string(17, 'a'), std::string("a-b"), std::string("a_b"), std::string(""),
                          std::string("é")}) {
    v.set_adj(bad, 1);
  }
  EXPECT_TRUE(v.adj.empty());
  // Sixteen letters is the longest name accepted. The value is not refused but held to 100000000
  // in either direction.
  v.set_adj(std::string(16, 'a'), 300000000);
  v.set_adj("Z9", -300000000);
  EXPECT_EQ(v.adj_value(std::string(16, 'a')), 100000000);
  EXPECT_EQ(v.adj_value("Z9"), -100000000);
}

TEST(TextWarp, Sanitized) {
  TextWarp unknown{"textSpiral", {}};
  EXPECT_FALSE(unknown.sanitized());
  TextWarp many{"textCircle", {}};
  for (int i = 0; i < 10; ++i) many.adj.push_back({"a" + std::to_string(i), i});
  // The bad name sits in second place, inside the first eight. It must be dropped before the limit
  // is applied: if it used up a slot, the last name kept would be a6 and not a7.
  many.adj.insert(many.adj.begin() + 1, {"bad name", 5});
  const auto clean = many.sanitized();
  ASSERT_TRUE(clean);
  ASSERT_EQ(clean->adj.size(), 8u);
  EXPECT_EQ(clean->adj.front().first, "a0");
  EXPECT_EQ(clean->adj.back().first, "a7");
}

TEST(WordArt, Styles) {
  const std::vector<Rgb> two = {Rgb{1, 1, 1}, Rgb{2, 2, 2}};
  const auto glowing = wordart_style_effects("glowing", two);
  ASSERT_TRUE(glowing);
  // The list given has just two colours. Light 1 is found there, while accent 1 lies beyond its
  // end and comes from the built-in theme, at index 4.
  EXPECT_EQ(glowing->fill, TextFill::solid(Rgb{2, 2, 2}, 0));  // light 1 from the list
  const Rgb accent1 = builtin_theme_colors()[4];
  EXPECT_EQ(glowing->outline, (TextOutline{accent1, 0.5f, 0}));
  EXPECT_EQ(glowing->glow, (Glow{accent1, 6, 55}));
  EXPECT_FALSE(glowing->shadow);
  EXPECT_FALSE(glowing->reflection);

  // With an empty list the colours come from the built-in theme.
  const auto sunset = wordart_style_effects("sunset", {});
  ASSERT_TRUE(sunset);
  EXPECT_EQ(sunset->fill, TextFill::gradient({{0, Rgb{0xE9, 0x71, 0x32}, 0}, {100, Rgb{0xA0, 0x2B, 0x93}, 0}}, 90));
  const auto hollow = wordart_style_effects("hollow", {});
  EXPECT_EQ(hollow->fill, TextFill::none());
  EXPECT_EQ(hollow->outline, (TextOutline{Rgb{0x0E, 0x28, 0x41}, 1, 0}));
  const auto shadowed = wordart_style_effects("shadowed", {});
  EXPECT_EQ(shadowed->shadow, (Shadow{Rgb{}, 55, 3, 3, 45, false}));
  EXPECT_EQ(wordart_style_effects("reflected", {})->reflection, (Reflection{50, 50, 0, 0.5f}));
  for (const char* name : {"solid", "outlined", "gradient"}) EXPECT_TRUE(wordart_style_effects(name, {})) << name;
  // Style names must match in full and in case; anything else gives no effects.
  for (const char* name : {"Glowing", "neon", "", "reflectedx"}) EXPECT_FALSE(wordart_style_effects(name, {})) << name;
}

TEST(Limits, GradientStopsAndDashPairs) {
  std::vector<GradStop> ten(10, GradStop{50, Rgb{}, 0});
  EXPECT_EQ(prepare_gradient_fill(ten).size(), 10u);
  // Position 1 would sort to the front if the sort came before the cut. The front still being 50
  // shows that the list is cut first.
  ten.push_back({1, Rgb{9, 9, 9}, 0});
  const auto eleven = prepare_gradient_fill(ten);
  EXPECT_EQ(eleven.size(), 10u);
  EXPECT_EQ(eleven.front().pos, 50);  // the eleventh stop never entered

  // 64 pairs are the limit, so 64 and 65 both give 128 lengths, and 63 give 126.
  EXPECT_EQ(LineDash::custom(std::vector<DashStop>(64, DashStop{1, 1})).pattern(1).size(), 128u);
  EXPECT_EQ(LineDash::custom(std::vector<DashStop>(65, DashStop{1, 1})).pattern(1).size(), 128u);
  EXPECT_EQ(LineDash::custom(std::vector<DashStop>(63, DashStop{1, 1})).pattern(1).size(), 126u);
}

TEST(TextEffects, EqualityAndCopies) {
  TextEffects a;
  a.fill = TextFill::gradient({{0, Rgb{1, 2, 3}, 0}, {100, Rgb{}, 0}}, 45);
  TextEffects b = a;
  EXPECT_EQ(a, b);
  // Reaches into the stop list held by the copied fill. The original must keep its 100, so the
  // list may not be shared.
  std::get<TextFill::Gradient>(b.fill->v).stops[1].pos = 99;  // the copy is deep
  EXPECT_NE(a, b);
  EXPECT_EQ(std::get<TextFill::Gradient>(a.fill->v).stops[1].pos, 100);

  TextEffects nan;
  nan.glow = Glow{Rgb{}, kNaN, 0};
  const TextEffects nan_copy = nan;
  EXPECT_NE(nan, nan_copy);  // a NaN equals nothing, not even its copy
  TextEffects outline_a, outline_b;
  outline_a.outline = TextOutline{std::nullopt, 1, 0};
  outline_b.outline = TextOutline{Rgb{}, 1, 0};
  EXPECT_NE(outline_a, outline_b);  // no colour differs from black
  EXPECT_EQ(TextEffects{}, TextEffects{});
}

}  // namespace
}  // namespace tavix::word
