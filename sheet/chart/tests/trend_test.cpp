/*
 * Checks trendline fitting, evaluation, moving averages and the texts built from them. Most fits
 * use points generated from a known formula, so the expected coefficients can be read from the
 * input. The refusal cases each break one precondition and expect an empty result instead of a
 * poor fit. Text cases compare whole strings, which fixes the rounding, signs and omitted terms.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sheet/chart/detail/trend.h"

namespace tavix::chart {
namespace {

// Leaves all settings but the kind at their defaults, so a test that needs an intercept sets it
// afterwards.
ChartTrendline of(TrendlineKind k) {
  ChartTrendline t;
  t.kind = k;
  return t;
}

TEST(TrendFit, LinearThroughExactPoints) {
  const std::vector<XY> pts{{1, 2}, {2, 4}, {3, 6}};
  const auto fit = fit_trendline(of(TrendlineKind::of(TrendlineType::Linear)), pts);
  ASSERT_TRUE(fit);
  // Coefficients are indexed by power of x. The fit is solved as 4 + 2t with t = x - 2, and
  // expanding it gives a constant of 4 - 4 = 0, which the equation text then omits.
  EXPECT_NEAR(fit->coefficients[0], 0, 1e-12);
  EXPECT_NEAR(fit->coefficients[1], 2, 1e-12);
  ASSERT_TRUE(fit->r_squared);
  EXPECT_NEAR(*fit->r_squared, 1, 1e-12);
  EXPECT_NEAR(*evaluate_fit(*fit, 10), 20, 1e-9);
  EXPECT_EQ(trendline_equation(*fit), "y = 2x");

  auto fixed = of(TrendlineKind::of(TrendlineType::Linear));
  fixed.intercept = 1;
  const auto f2 = fit_trendline(fixed, pts);
  ASSERT_TRUE(f2);
  // An exact comparison works because a fixed intercept keeps the centre at 0, so expanding the
  // fit adds nothing to the constant.
  EXPECT_EQ(f2->coefficients[0], 1);
  ASSERT_TRUE(f2->r_squared);
}

TEST(TrendFit, RefusedFits) {
  const std::vector<XY> two{{1, 1}, {2, 3}};
  // A quadratic has three unknowns, so two points are too few.
  EXPECT_FALSE(fit_trendline(of(TrendlineKind::polynomial(2)), two));
  const std::vector<XY> same_x{{2, 1}, {2, 3}, {2, 5}};
  // With a single x value the scale is 0 and no slope can be determined.
  EXPECT_FALSE(fit_trendline(of(TrendlineKind::of(TrendlineType::Linear)), same_x));
  const std::vector<XY> nonpositive{{1, 0}, {2, -1}, {3, -5}};
  EXPECT_FALSE(fit_trendline(of(TrendlineKind::of(TrendlineType::Exponential)), nonpositive));
  EXPECT_FALSE(fit_trendline(of(TrendlineKind::moving_average(3)), two));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Only {2, 2} is finite, and one point cannot define a line.
  const std::vector<XY> junk{{nan, 1}, {1, INFINITY}, {2, 2}};
  EXPECT_FALSE(fit_trendline(of(TrendlineKind::of(TrendlineType::Linear)), junk));
}

TEST(TrendFit, PolynomialOrderClampedToSix) {
  std::vector<XY> pts;
  for (int i = 0; i < 9; ++i) pts.push_back({double(i), 0.5 * i * i * i - 2.0 * i + 1});
  const auto fit = fit_trendline(of(TrendlineKind::polynomial(9)), pts);
  ASSERT_TRUE(fit);
  // Order 9 is lowered to 6, which gives seven coefficients including the constant. The data is
  // cubic, so the fit must still recover 0.5 and -2 with the higher powers available.
  EXPECT_EQ(fit->coefficients.size(), 7u);
  EXPECT_NEAR(fit->coefficients[3], 0.5, 1e-6);
  EXPECT_NEAR(fit->coefficients[1], -2, 1e-6);
}

TEST(TrendFit, LogarithmicSkipsNonPositiveX) {
  // The first two points have no logarithm and are skipped. The others have ln x = 0, 1, 2 and y =
  // 2, 3.5, 5, hence slope 1.5 and constant 2.
  std::vector<XY> pts{{-1, 5}, {0, 5}, {1, 2}, {std::exp(1.0), 3.5}, {std::exp(2.0), 5}};
  const auto fit = fit_trendline(of(TrendlineKind::of(TrendlineType::Logarithmic)), pts);
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->coefficients[1], 1.5, 1e-9);
  EXPECT_FALSE(evaluate_fit(*fit, 0));
  EXPECT_EQ(trendline_equation(*fit), "y = 1.5ln(x) + 2");
}

TEST(TrendFit, ExponentialAndPowerTexts) {
  std::vector<XY> e, p;
  for (int i = 1; i <= 5; ++i) {
    e.push_back({double(i), 2 * std::exp(-0.5 * i)});
    p.push_back({double(i), 3 * std::pow(i, 1.2)});
  }
  auto fe = fit_trendline(of(TrendlineKind::of(TrendlineType::Exponential)), e);
  auto fp = fit_trendline(of(TrendlineKind::of(TrendlineType::Power)), p);
  ASSERT_TRUE(fe && fp);
  EXPECT_EQ(trendline_equation(*fe), "y = 2e^(-0.5x)");
  EXPECT_EQ(trendline_equation(*fp), "y = 3x^1.2");
}

TEST(MovingAverage, WindowsAndPeriodClamp) {
  const std::vector<XY> pts{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
  const auto three = moving_average(pts, 3);
  ASSERT_EQ(three.size(), 3u);
  // Each average sits at the last x of its window: the first covers x = 1 to 3, giving (1 + 2 + 3)
  // / 3 = 2 at x = 3.
  EXPECT_EQ(three[0].x, 3);
  EXPECT_EQ(three[0].y, 2);
  EXPECT_EQ(three[2].x, 5);
  EXPECT_EQ(moving_average(pts, 0).size(), 4u);  // period 2
  // Period 300 is lowered to 255, still more than the five points, so no window fits.
  EXPECT_TRUE(moving_average(pts, 300).empty());
}

TEST(TrendTexts, Coefficients) {
  struct Case {
    double v;
    const char* text;
  };
  const Case cases[] = {{2.5, "2.5"},      {3, "3"},           {1234.56789, "1234.5679"},
                        {0.00005, "5E-05"}, {1.23456789012e11, "1.2346E+11"}, {-0.25, "-0.25"},
                        {0, "0"},          {-0.0, "0"},        {NAN, "#NUM!"}, {8e-15, "8E-15"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_coefficient(c.v), c.text);
  }
}

TEST(TrendTexts, EquationsAndLabels) {
  EXPECT_EQ(join_terms({{-1, "x"}, {-4, ""}}), "y = -x - 4");
  EXPECT_EQ(join_terms({{0, "x\u00B2"}, {0, "x"}, {0, ""}}), "y = 0");
  // A coefficient is left out only when it prints as exactly 1; 1E-05 is written in full.
  EXPECT_EQ(join_terms({{0.00001, "x"}, {0, ""}}), "y = 1E-05x");
  EXPECT_EQ(join_terms({{2, "x"}, {1, ""}}), "y = 2x + 1");
  EXPECT_EQ(join_terms({{0.25, "x\u00B3"}, {-2, "x\u00B2"}, {1, "x"}, {-4, ""}}), "y = 0.25x\u00B3 - 2x\u00B2 + x - 4");
  // Four decimals round 0.99999 up, so a text of 1 does not prove an exact fit.
  EXPECT_EQ(r_squared_text(0.99999), "R\u00B2 = 1");
  EXPECT_EQ(r_squared_text(1e-5), "R\u00B2 = 1E-05");
  EXPECT_EQ(r_squared_text(-0.5), "R\u00B2 = -0.5");
  EXPECT_EQ(r_squared_text(std::nullopt), "R\u00B2 = #N/A");
  EXPECT_EQ(trendline_label(TrendlineKind::moving_average(300), "Sales"), "255 per. Mov. Avg. (Sales)");
  EXPECT_EQ(trendline_label(TrendlineKind::moving_average(1), "Sales"), "2 per. Mov. Avg. (Sales)");
  EXPECT_EQ(trendline_label(TrendlineKind::of(TrendlineType::Exponential), "S"), "Expon. (S)");
}

TEST(TrendResolve, ColoursAndCap) {
  std::vector<Trendline> model(20);
  model[1].color = Color::from_theme(4);
  const Theme theme = Theme::default_theme();
  const auto out = resolve_trendlines(model, theme, Rgba{1, 2, 3, 255});
  ASSERT_EQ(out.size(), 16u);
  // Without a colour of its own a trendline takes the series colour; the next one resolves its
  // colour through the theme.
  EXPECT_EQ(out[0].rgba, (Rgba{1, 2, 3, 255}));
  EXPECT_EQ(out[1].rgba, (Rgba{0x15, 0x60, 0x82, 255}));
  EXPECT_EQ(forecast_distance(INFINITY), 0);
  EXPECT_EQ(forecast_distance(-3), 0);
  EXPECT_EQ(forecast_distance(1e12), 1e9);
}

}  // namespace
}  // namespace tavix::chart
