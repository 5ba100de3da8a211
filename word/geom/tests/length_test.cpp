// Lengths in user units, angle normalisation, rotations and pixel budgets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "word/geom/finite.h"
#include "word/geom/length.h"

namespace tavix::word {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(FiniteNumbers, WhatTakesThePlaceOfANumberThatIsNot) {
  struct Case {
    float v;
    float finite, low_clamped, positive;  // finite_or(v, 1), clamp_or_low(v, -2, 2), positive_or_zero(v)
  };
  // Infinity separates the helpers: `finite_or` replaces it with the fallback 1, while
  // `clamp_or_low` treats it as a very large number and gives the upper bound 2. NaN has no such
  // order and gives the lower bound -2.
  const Case cases[] = {
      {0.5f, 0.5f, 0.5f, 0.5f}, {-3, -3, -2, 0}, {3, 3, 2, 3},     {0, 0, 0, 0},
      {kNaN, 1, -2, 0},         {kInf, 1, 2, 0}, {-kInf, 1, -2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(finite_or(c.v, 1), c.finite);
    EXPECT_EQ(clamp_or_low(c.v, -2, 2), c.low_clamped);
    EXPECT_EQ(positive_or_zero(c.v), c.positive);
  }
}

TEST(FormatLength, Table) {
  struct Case {
    LengthUnit unit;
    char sep;
    float points;
    std::string text, label;
  };
  // The rows cover rounding, separators and special values. 10 pt is 10 / 2.8346457 = 3.528 mm,
  // shown as 3.53, and 1 pt is 1 / 12 = 0.083 picas, shown as 0.08. -0.001 rounds to zero and must
  // lose its minus sign, while -2.5 keeps it.
  const Case cases[] = {
      {LengthUnit::Inches, '.', 72, "1", "1\""},
      {LengthUnit::Inches, ',', 36, "0,5", "0,5\""},
      {LengthUnit::Inches, ',', 108, "1,5", "1,5\""},
      {LengthUnit::Millimeters, '.', 10, "3.53", "3.53 mm"},
      {LengthUnit::Centimeters, '.', 28.346457f, "1", "1 cm"},
      {LengthUnit::Centimeters, ',', 72, "2,54", "2,54 cm"},
      {LengthUnit::Picas, '.', 1, "0.08", "0.08 pi"},
      {LengthUnit::Points, '.', -0.001f, "0", "0 pt"},
      {LengthUnit::Points, '.', -2.5f, "-2.5", "-2.5 pt"},
      {LengthUnit::Points, '.', 100, "100", "100 pt"},
      {LengthUnit::Points, '.', kNaN, "0", "0 pt"},
      {LengthUnit::Points, '.', -kInf, "0", "0 pt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(format_length(c.unit, c.sep, c.points), c.text);
    EXPECT_EQ(format_length_label(c.unit, c.sep, c.points), c.label);
  }
  EXPECT_EQ(format_length_label_dot(LengthUnit::Centimeters, 72), "2.54 cm");
  // The largest float is written in full, not cut short.
  EXPECT_EQ(format_length(LengthUnit::Points, '.', std::numeric_limits<float>::max()).size(), 39u);
}

TEST(NormalizeAngle, Table) {
  struct Case {
    float in, out;
  };
  // Floats just below 360 are about 0.00003 apart, so -0.000001 + 360 cannot be held and rounds to
  // 360; the expected 0 shows that this result is folded back into the range.
  const Case cases[] = {{370, 10},  {-90, 270}, {720, 0},   {-0.000001f, 0}, {360, 0},
                        {359.5f, 359.5f}, {0, 0}, {kInf, 0}, {-kInf, 0},      {kNaN, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const float r = normalize_angle(c.in);
    EXPECT_EQ(r, c.out);
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 360.0f);
  }
}

TEST(Rect, Inflate) {
  // Shrinking 4 by 3 on both sides gives -2, held at 0, while the corner still moves the full 3.
  EXPECT_EQ((Rect{10, 10, 4, 4}.inflate(-3)), (Rect{13, 13, 0, 0}));
  EXPECT_EQ((Rect{10, 10, 4, 4}.inflate(2)), (Rect{8, 8, 8, 8}));
  // Each field is replaced on its own: the NaN x and the infinite width become 0, and y and height
  // still grow normally to -1 and 3.
  EXPECT_EQ((Rect{kNaN, 0, kInf, 1}.inflate(1)), (Rect{0, -1, 0, 3}));
}

void expect_near(Point p, float x, float y) {
  // A tolerance is needed because the single-precision radian factor makes the cosine of 90
  // degrees slightly different from 0.
  EXPECT_NEAR(p.x, x, 1e-4f);
  EXPECT_NEAR(p.y, y, 1e-4f);
}

TEST(Rotation, MakeAndIdentity) {
  EXPECT_EQ(Rotation::make(false, false, -90).angle, 270.0f);
  EXPECT_EQ(Rotation::make(false, false, kNaN).angle, 0.0f);
  EXPECT_TRUE(Rotation::make(false, false, 360).is_identity());
  EXPECT_FALSE(Rotation::make(true, false, 0).is_identity());
  EXPECT_FALSE(Rotation::make(false, false, 1).is_identity());
  // A stored angle that was never normalised is normalised when used.
  EXPECT_TRUE((Rotation{kNaN, false, false}.is_identity()));
  EXPECT_TRUE((Rotation{720, false, false}.is_identity()));
}

TEST(Rotation, ApplyToPoint) {
  // A point right of the centre moves below it, which pins the turn as clockwise with y growing
  // downwards.
  expect_near(Rotation::make(false, false, 90).apply_to_point(5, 5, 6, 5), 5, 6);
  expect_near(Rotation::make(true, false, 0).apply_to_point(5, 5, 6, 5), 4, 5);
  expect_near(Rotation::make(false, true, 0).apply_to_point(5, 5, 5, 7), 5, 3);
  // A stored angle outside [0, 360) is taken normalised.
  expect_near((Rotation{450, false, false}.apply_to_point(0, 0, 1, 0)), 0, 1);
}

TEST(Rotation, InverseAndAffineAgreeWithApply) {
  const float angles[] = {0, 30, 90, 135, 200, 359};
  for (float a : angles) {
    // Bit 0 of `flips` is the horizontal flip and bit 1 the vertical one, so 0 to 3 cover all four
    // combinations at each angle.
    for (int flips = 0; flips < 4; ++flips) {
      const Rotation r = Rotation::make(flips & 1, flips & 2, a);
      SCOPED_TRACE(testing::Message() << a << " flips " << flips);
      // The offset from the centre is (7, -17): unequal sizes and signs, so swapped axes or a
      // wrong sign would show in the results.
      const Point page = r.apply_to_point(10, 20, 17, 3);
      expect_near(r.apply_to_point_inverse(10, 20, page.x, page.y), 17, 3);
      const Affine m = r.to_affine(10, 20);
      expect_near({m.a * 17 + m.c * 3 + m.e, m.b * 17 + m.d * 3 + m.f}, page.x, page.y);
    }
  }
  // A NaN centre would otherwise spread into the translation, so finite e and f show that it was
  // replaced first.
  const Affine m = Rotation::make(false, false, 90).to_affine(kNaN, 0);
  EXPECT_TRUE(std::isfinite(m.e));
  EXPECT_TRUE(std::isfinite(m.f));
}

TEST(Rotation, BoundingBox) {
  // The rect is centred on (50, 25). Turned by 90 degrees it measures 50 x 100, so its corner is
  // (50 - 25, 25 - 50) = (25, -25).
  const Rect box = Rotation::make(false, false, 90).bounding_box({0, 0, 100, 50});
  EXPECT_NEAR(box.x, 25, 1e-3);
  EXPECT_NEAR(box.y, -25, 1e-3);
  EXPECT_NEAR(box.w, 50, 1e-3);
  EXPECT_NEAR(box.h, 100, 1e-3);
  // The width counts as 10 and the NaN height as 0, leaving 10 times the sine or cosine of 45
  // degrees, 7.071, on each axis.
  const Size size = Rotation::make(false, false, 45).rotated_size(-10, kNaN);
  EXPECT_NEAR(size.w, 7.0710678f, 1e-4);
  EXPECT_NEAR(size.h, 7.0710678f, 1e-4);
  const Rect unrotated = Rotation{}.bounding_box({1, 2, 3, 4});
  EXPECT_EQ(unrotated, (Rect{1, 2, 3, 4}));
}

TEST(Rotation, Compose) {
  // One outer flip subtracts the inner angle: 10 - 30 = -20, normalised to 340.
  const Rotation r = Rotation::compose(Rotation::make(false, false, 30), Rotation::make(true, false, 10));
  EXPECT_EQ(r, (Rotation{340, true, false}));
  EXPECT_EQ(Rotation::compose(Rotation::make(true, false, 0), Rotation::make(true, false, 0)), Rotation{});
  // With both outer flips the angles add: 300 + 100 = 400, normalised to 40.
  EXPECT_EQ(Rotation::compose(Rotation::make(false, false, 300), Rotation::make(true, true, 100)),
            (Rotation{40, true, true}));
  // Composition agrees with applying the two in turn.
  const Rotation inner = Rotation::make(false, true, 25), outer = Rotation::make(true, false, 70);
  // Both ways use the centre (0, 0), since a composed rotation carries no centre of its own. Here
  // the composed angle is 70 - 25 = 45 with both flips set.
  const Point once = Rotation::compose(inner, outer).apply_to_point(0, 0, 3, 1);
  const Point step = inner.apply_to_point(0, 0, 3, 1);
  expect_near(outer.apply_to_point(0, 0, step.x, step.y), once.x, once.y);
}

TEST(PixelBudget, Fit) {
  struct Case {
    std::uint32_t w, h;
    std::uint64_t budget;
    PixelSize out;
  };
  // In the first row the scale is sqrt(1 / 12) = 0.2887, giving 1154.7 x 866.03, rounded down to
  // 1154 x 866. The last row has an area just under 2^64, which only a 64-bit product can hold.
  const Case cases[] = {
      {4000, 3000, 1000000, {1154, 866}},
      {10, 10, 0, {1, 1}},
      {100, 50, 5000, {100, 50}},
      {0, 0, 10, {1, 1}},
      {100000, 1, 10, {10, 1}},
      {4294967295u, 4294967295u, 1u << 20, {1024, 1024}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.budget);
    const PixelSize got = fit_pixel_budget(c.w, c.h, c.budget);
    EXPECT_EQ(got, c.out);
    // The area limit is checked apart from the expected size; a budget of 0 counts as 1, as in the
    // function.
    EXPECT_LE(std::uint64_t{got.w} * got.h, std::max<std::uint64_t>(c.budget, 1));
  }
}

TEST(PixelBudget, BufferFits) {
  EXPECT_TRUE(pixel_buffer_fits(100, 100, 80000));
  // 100 x 100 pixels need exactly 80000 bytes, so one byte less must refuse.
  EXPECT_FALSE(pixel_buffer_fits(100, 100, 79999));
  EXPECT_FALSE(pixel_buffer_fits(0, 100, 1000000));
  // The product is exactly 2^61 pixels, the first count refused whatever the budget. The next row
  // stays below 2^60 and is accepted, and the last overflows in the pixel product itself.
  EXPECT_FALSE(pixel_buffer_fits(std::uint64_t{1} << 31, std::uint64_t{1} << 30, UINT64_MAX));
  EXPECT_TRUE(pixel_buffer_fits((std::uint64_t{1} << 30) - 1, std::uint64_t{1} << 30, UINT64_MAX));
  EXPECT_FALSE(pixel_buffer_fits(UINT64_MAX, UINT64_MAX, UINT64_MAX));
}

}  // namespace
}  // namespace tavix::word
