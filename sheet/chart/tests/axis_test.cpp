/*
 * Checks the scale chosen for a value axis and the texts that label its ticks. The bounds and step
 * of a scale pass through scale_ticks, and each tick becomes text through a parsed number format,
 * so the expected strings pin the step and the decimals together. The remaining tests call the
 * text function directly, with or without a step, and compare its English and Italian output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sheet/chart/detail/axis.h"

namespace tavix::chart {
namespace {

TEST(AxisScale, TickTextsOfScales) {
  struct Case {
    double a, b;
    std::vector<std::string> texts;
  };
  // The scale may run past the data: 0 to 100 steps by 20 up to 120. A narrow range far from zero,
  // 0.001 to 0.0012, starts at its own minimum with a step of 0.00005.
  const Case cases[] = {
      {0, 100, {"0", "20", "40", "60", "80", "100", "120"}},
      {-3, 7, {"-4", "-2", "0", "2", "4", "6", "8"}},
      {0, 1, {"0", "0.2", "0.4", "0.6", "0.8", "1.0", "1.2"}},
      {0.001, 0.0012, {"0.00100", "0.00105", "0.00110", "0.00115", "0.00120", "0.00125"}},
  };
  const auto general = chart_number_format("General");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
    const AxisScale s = axis_scale(false, c.a, c.b);
    std::vector<std::string> texts;
    // The step goes along with each tick because it sets the decimals: beside a step of 0.2 the
    // tick 1 reads "1.0".
    for (double t : scale_ticks(s.min, s.max, s.step)) texts.push_back(chart_number_text(general, s.step, t));
    EXPECT_EQ(texts, c.texts);
  }
}

TEST(ChartNumberText, GeneralAndFormats) {
  // Letter case and surrounding blanks don't matter, and an empty code also counts as General.
  const auto general = chart_number_format("  GENERAL ");
  EXPECT_TRUE(general.general);
  EXPECT_TRUE(chart_number_format("").general);
  EXPECT_FALSE(chart_number_format("0.0%").general);
  EXPECT_EQ(chart_number_text(general, 0.2, 0.6000000000000001), "0.6");
  EXPECT_EQ(chart_number_text(general, 1000, 25000), "25000");
  EXPECT_EQ(chart_number_text(general, 0.5, 1.5), "1.5");
  // A value that rounds to zero at the step's precision must also lose its minus sign.
  EXPECT_EQ(chart_number_text(general, 0.1, -0.00001), "0");
  EXPECT_EQ(chart_number_text(general, 5e-12, 1.23456789e-9), "0.0000000012");
  EXPECT_EQ(chart_number_text(general, 1e10, 2e11), "200000000000");
  // Next to a step of 0.5 this value is rounding noise and reads as zero; without a step the same
  // number is shown in full, as the next check expects.
  EXPECT_EQ(chart_number_text(general, 0.5, 3e-17), "0");
  EXPECT_EQ(chart_number_text(general, std::nullopt, 3e-17), "3E-17");
  EXPECT_EQ(chart_number_text(general, std::nullopt, std::numeric_limits<double>::quiet_NaN()), "0");
  EXPECT_EQ(chart_number_text(general, std::nullopt, std::numeric_limits<double>::infinity()), "0");
  EXPECT_EQ(chart_number_text(chart_number_format("0.0%"), std::nullopt, 0.25), "25.0%");
  const std::string long_text = chart_number_text(chart_number_format("#,##0.00 \"EUR\""), std::nullopt, 1e200);
  // Written out, 1e200 would take more than 200 digits, so the text is held to 40 characters.
  EXPECT_EQ(long_text.size(), 40u);
  // Serial numbers are 1900-system dates whatever the workbook uses.
  EXPECT_EQ(chart_number_text(chart_number_format("yyyy-mm-dd"), std::nullopt, 45000), "2023-03-15");
}

TEST(ChartNumberText, InterfaceSeparators) {
  struct Case {
    const char* code;
    std::optional<double> step;
    double value;
    const char* english;
    const char* italian;
  };
  const Case cases[] = {
      {"General", 0.5, 0.5, "0.5", "0,5"},
      {"General", 0.05, -1.25, "-1.25", "-1,25"},
      {"General", std::nullopt, 1234.5, "1234.5", "1234,5"},
      {"#,##0", 500, 1000, "1,000", "1.000"},
      {"#,##0.00", std::nullopt, 1234.5, "1,234.50", "1.234,50"},
      {"0.0%", std::nullopt, 0.125, "12.5%", "12,5%"},
      {"0%", 0.2, 0.5, "50%", "50%"},
      // The short date reads day first; other date codes keep their own
      // separators.
      {"m/d/yyyy", std::nullopt, 45000, "3/15/2023", "15/03/2023"},
      {"dd.mm.yyyy", std::nullopt, 45000, "15.03.2023", "15.03.2023"},
      {"h:mm:ss.00", std::nullopt, 0.5, "12:00:00.00", "12:00:00.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.value);
    EXPECT_EQ(chart_number_text(chart_number_format(c.code), c.step, c.value), c.english);
    // The second argument selects the Italian separators; the format code itself is passed
    // unchanged in its English spelling.
    EXPECT_EQ(chart_number_text(chart_number_format(c.code, true), c.step, c.value), c.italian);
  }
}

}  // namespace
}  // namespace tavix::chart
