// The analysis toolpak: the command's matching and placement, its input
// readers, and the reports of its tools against figures computed once by
// SciPy (tools/toolpak-oracle) from the same samples.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/cmd/analysis.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

// Fixture for the report tests. A test fills the sheet with samples(), runs the command with an
// output cell, then passes that cell's zero-based sheet, row and column to check(), which reads
// the written cells back relative to it. The expected rows and columns are thus positions within
// the report, wherever it was placed.
class AnalysisTest : public EditFixture {
protected:
  // A1:A7 x, B1:B7 y, C1:C7 z.
  void samples() {
    // The three samples are chosen to differ in kind: x (sum 94) and y rise and fall together,
    // while z (sum 25) spreads wider than x and holds the value 1 twice, which gives it a mode.
    const double x[] = {12.5, 14.0, 11.0, 15.5, 13.0, 16.0, 12.0};
    const double y[] = {11.0, 13.5, 10.5, 14.0, 13.5, 15.0, 10.0};
    const double z[] = {3.0, 1.0, 4.0, 1.0, 5.0, 9.0, 2.0};
    for (uint32_t r = 0; r < 7; ++r) {
      sheet_mut().cells.put(r, 0, Cell::from_value(Value::number(x[r])));
      sheet_mut().cells.put(r, 1, Cell::from_value(Value::number(y[r])));
      sheet_mut().cells.put(r, 2, Cell::from_value(Value::number(z[r])));
    }
  }
  // The report cell at (row, col) of the block that starts at `origin`.
  Value at(std::size_t s, CellRef origin, uint32_t row, uint32_t col) {
    return sheet(s).value_at(origin.row + row, origin.col + col);
  }
  // One expected number. The allowed error is |value| times the tolerance, so an expected 0 must
  // be met exactly, whatever tolerance stands beside it.
  struct Expect {
    uint32_t row, col;
    double value;
    double tolerance;  // relative
  };
  // One expected display text. It serves for labels, but also for error values, formatted
  // percentages and cells that must stay empty, which the number list can't express.
  struct ExpectText {
    uint32_t row, col;
    const char* text;
  };
  // Checks the numbers first and the texts second. Cells that a test lists in neither go
  // unchecked, so a report may hold more than is verified here.
  void check(std::size_t s, CellRef origin, const std::vector<Expect>& numbers, const std::vector<ExpectText>& texts) {
    for (const Expect& e : numbers) {
      const Value v = at(s, origin, e.row, e.col);
      SCOPED_TRACE(std::to_string(e.row) + "," + std::to_string(e.col));
      // The assertion leaves check() at the first cell that isn't a number, because as_number()
      // would mean nothing there. The remaining numbers and all the texts are then skipped, but
      // the calling test goes on.
      ASSERT_TRUE(v.is_number()) << v.display_text();
      EXPECT_NEAR(v.as_number(), e.value, std::fabs(e.value) * e.tolerance);
    }
    for (const ExpectText& e : texts) {
      // Goes through the workbook and the sheet rather than the bare value, so that the comparison
      // is with what the cell shows, such as "66.60%" for a fraction.
      EXPECT_EQ(cell_display_text(*window().workbook, sheet(s), origin.row + e.row, origin.col + e.col), e.text)
          << e.row << "," << e.col;
    }
  }
};

constexpr double kExact = 1e-12;  // sums and quotients of the samples
constexpr double kFunction = 1e-9;  // through the distribution functions

// A missing, blank or non-string tool is no fault: the command answers with the list of tools and
// raises one interface request.
TEST_F(AnalysisTest, ToolsAnswerWithoutATool) {
  for (const JsonValue& params : {JsonValue::object(), JsonValue{{"tool", "   "}}, JsonValue{{"tool", 3}}}) {
    // Emptied on each pass, since the count of one below is meant per call and requests would
    // otherwise add up over the three.
    state.ui_requests.clear();
    const JsonValue r = run("data.analysisToolPak", params);
    ASSERT_EQ(r["tools"].size(), 13u);
    EXPECT_EQ(r["tools"][0], (JsonValue{{"id", "anovaSingle"}, {"label", "Anova: Single Factor"}}));
    EXPECT_EQ(r["tools"][12]["id"], "tTestUnequal");
    EXPECT_EQ(state.ui_requests.size(), 1u);
  }
  // Matching works on a reduced name: lower case, without spaces, hyphens or colons. Labels, ids
  // and loose spellings such as "t test unequal" therefore meet in one form. A name made of
  // punctuation alone reduces to nothing, yet is not taken for a missing tool: the placement test
  // expects "---" to be refused as unknown.
  EXPECT_EQ(normalise_tool_name("t-Test: Two-Sample Assuming Equal Variances"), "ttesttwosampleassumingequalvariances");
  EXPECT_EQ(normalise_tool_name("---"), "");
}

TEST_F(AnalysisTest, TTestsAgainstScipy) {
  samples();
  // Paired, x against y, into a new sheet.
  JsonValue r = run("data.analysisToolPak", {{"tool", "T-TEST: PAIRED TWO SAMPLE FOR MEANS"}, {"range1", "A1:A7"},
                                             {"range2", "B1:B7"}});
  // With no output given, the report goes to a new sheet, which also becomes the active one.
  EXPECT_EQ(r, (JsonValue{{"cols", 3}, {"range", "A1:C14"}, {"rows", 14}, {"sheet", "Sheet2"}, {"tool", "tTestPaired"}}));
  EXPECT_EQ(window().workbook->active_sheet, 1u);
  // Seven pairs leave 6 degrees of freedom. The two-tail probability in row 12 is twice the
  // one-tail one in row 10: 2 x 0.0131193 = 0.0262386.
  check(1, {0, 0},
        {{3, 1, 94.0 / 7, kExact}, {5, 1, 7, kExact}, {6, 1, 0.9043603087170473, kExact}, {8, 1, 6, kExact},
         {9, 1, 2.9314195092110324, kExact}, {10, 1, 0.013119300925514098, kFunction},
         {11, 1, 1.9431802803927816, kFunction}, {12, 1, 0.026238601851028196, kFunction},
         {13, 1, 2.4469118487916806, kFunction}},
        {{0, 0, "t-Test: Paired Two Sample for Means"}, {2, 1, "Variable 1"}, {2, 2, "Variable 2"},
         {6, 0, "Pearson Correlation"}, {7, 0, "Hypothesized Mean Difference"}, {13, 0, "t Critical two-tail"}});
  // Equal variances, x against z, at E1 of the first sheet.
  run("sheet.activate", {{"sheet", 0}});
  // The first sheet had to be activated again, because the paired report had moved the active
  // sheet and these ranges name none.
  r = run("data.analysisToolPak", {{"tool", "ttestequal"}, {"range1", "A1:A7"}, {"range2", "C1:C7"}, {"output", "E1"}});
  EXPECT_EQ(r["range"], "E1:G14");
  // The pooled variance is the mean of 3.369 and 7.952, as both samples have seven values, and the
  // degrees of freedom are 7 + 7 - 2 = 12. The statistic is the difference of means, 9.857, over
  // sqrt(5.6607 x 2 / 7) = 1.2718, which gives 7.751.
  check(0, {0, 4},
        {{6, 1, 5.660714285714287, kExact}, {8, 1, 12, kExact}, {9, 1, 7.75085219696388, 1e-11},
         {10, 1, 2.5951536934571507e-06, kFunction}, {11, 1, 1.782287555649159, kFunction},
         {12, 1, 5.190307386914301e-06, kFunction}},
        {{6, 0, "Pooled Variance"}});
  // Unequal variances (Welch, df rounded), with a blank cell skipped.
  sheet_mut().cells.put(7, 2, Cell::from_value(Value()));
  r = run("data.analysisToolPak", {{"tool", "t test unequal"}, {"range1", "A1:A8"}, {"range2", "C1:C8"},
                                   {"output", "I1"}});
  // One row fewer than the other two t-tests: no pooled variance or correlation is reported, so
  // every row from the hypothesized difference on stands one higher.
  EXPECT_EQ(r["rows"], 13);
  // With samples of equal size the Welch statistic equals the pooled one, hence the same 7.7508 as
  // above. Only the degrees of freedom differ: 6 x 11.321² / (3.369² + 7.952²) is about 10.3,
  // rounded to 10. A row 8 value counted as zero would change both.
  check(0, {0, 8}, {{7, 1, 10, kExact}, {8, 1, 7.75085219696388, 1e-11}, {11, 1, 1.5518084713274955e-05, kFunction}},
        {{6, 0, "Hypothesized Mean Difference"}});
}

TEST_F(AnalysisTest, FTestCorrelationCovarianceAgainstScipy) {
  samples();
  // The ratio is the first variance over the second, 3.369 / 7.952 = 0.4237. Being below 1, it
  // takes the lower tail for both the probability and the critical value.
  run("data.analysisToolPak", {{"tool", "fTest"}, {"range1", "A1:A7"}, {"range2", "C1:C7"}, {"output", "E1"}});
  check(0, {0, 4},
        {{6, 1, 6, kExact}, {7, 1, 0.42365269461077837, kExact}, {8, 1, 0.15989509195372534, kFunction},
         {9, 1, 0.23343402123304793, kFunction}},
        {{0, 0, "F-Test Two-Sample for Variances"}, {8, 0, "P(F<=f) one-tail"}});
  // F above 1 takes the upper tail.
  run("data.analysisToolPak", {{"tool", "F test"}, {"range1", "C1:C7"}, {"range2", "A1:A7"}, {"output", "E12"}});
  // Swapping the ranges inverts the ratio. As both samples have 6 degrees of freedom, the
  // probability stays the same and the critical value becomes the reciprocal: 1 / 0.23343 =
  // 4.28387.
  check(0, {11, 4}, {{8, 1, 0.15989509195372534, kFunction}, {9, 1, 4.283865713822639, kFunction}}, {});
  // Correlation and covariance over A1:C7: the lower triangle only.
  run("data.analysisToolPak", {{"tool", "Correlation"}, {"range", "A1:C7"}, {"output", "I1"}});
  // The empty texts hold the cells above the diagonal to being blank, not zero or a mirrored copy.
  check(0, {0, 8},
        {{1, 1, 1, kExact}, {2, 1, 0.9043603087170473, kExact}, {3, 1, 0.2667942959989267, kExact}},
        {{0, 1, "Column 1"}, {3, 0, "Column 3"}, {1, 2, ""}, {1, 3, ""}, {2, 3, ""}});
  run("data.analysisToolPak", {{"tool", "covariance"}, {"range", "A1:C7"}, {"output", "I6"}});
  // Covariance divides by n, not n - 1. The squared deviations of x add up to 20.214, and 20.214 /
  // 7 = 2.8878 stands on the diagonal, whereas the t-tests use 20.214 / 6 = 3.369.
  check(0, {5, 8}, {{1, 1, 2.8877551020408165, kExact}, {2, 1, 2.7857142857142856, kExact}}, {});
  // A constant variable: #DIV/0! off the diagonal, 1 on it.
  for (uint32_t r = 0; r < 7; ++r) sheet_mut().cells.put(r, 1, Cell::from_value(Value::number(4)));
  // Runs last in this test because the loop above has overwritten y in place with the constant 4.
  run("data.analysisToolPak", {{"tool", "correlation"}, {"range", "A1:B7"}, {"output", "I12"}});
  check(0, {11, 8}, {{2, 2, 1, kExact}}, {{2, 1, "#DIV/0!"}});
}

TEST_F(AnalysisTest, DescriptiveStatisticsAgainstScipy) {
  samples();
  // The three options take different spellings on purpose: a percentage as text, a whole number,
  // and a fraction for k that is cut down to 10.
  run("data.analysisToolPak", {{"tool", "Descriptive Statistics"}, {"range", "C1:C7"}, {"output", "E1"},
                               {"confidence", "95%"}, {"kthLargest", 2}, {"kthSmallest", 10.7}});
  // The second largest of 9, 5, 4, 3, 2, 1, 1 is 5, while a tenth smallest of seven values doesn't
  // exist and gives #NUM!. The confidence row is the half-width of the interval: the critical t of
  // 2.4469 times the standard error 1.06586 is 2.608.
  check(0, {0, 4},
        {{2, 1, 25.0 / 7, kExact}, {3, 1, 1.0658585374094949, kExact}, {4, 1, 3, kExact}, {5, 1, 1, kExact},
         {6, 1, 2.819996622760558, kExact}, {7, 1, 7.952380952380953, kExact}, {8, 1, 1.730510237011008, 1e-11},
         {9, 1, 1.299530158690476, 1e-11}, {10, 1, 8, kExact}, {11, 1, 1, kExact}, {12, 1, 9, kExact},
         {13, 1, 25, kExact}, {14, 1, 7, kExact}, {15, 1, 5, kExact}, {17, 1, 2.6080618843230634, kFunction}},
        {{0, 0, "Column1"}, {2, 0, "Mean"}, {5, 0, "Mode"}, {15, 0, "Largest(2)"}, {16, 0, "Smallest(10)"},
         {16, 1, "#NUM!"}, {17, 0, "Confidence Level(95.0%)"}});
  // One number, and only blanks, side by side.
  sheet_mut().cells.put(0, 10, Cell::from_value(Value::number(4)));
  // Each column of the input yields its own label and value pair, so the results for L stand two
  // columns to the right of those for K.
  run("data.analysisToolPak", {{"tool", "descriptive"}, {"range", "K1:L2"}, {"output", "N1"}});
  // Too little data gives an error in the affected cell instead of refusing the whole report. One
  // number still has a mean, a median and a range of 0, but no standard error. No numbers at all
  // leave a count, sum and range of 0, with #DIV/0! for the mean and #NUM! for the median.
  check(0, {0, 13}, {{2, 1, 4, kExact}, {4, 1, 4, kExact}, {10, 1, 0, kExact}, {14, 1, 1, kExact},
                     {10, 3, 0, kExact}, {13, 3, 0, kExact}, {14, 3, 0, kExact}},
        {{3, 1, "#DIV/0!"}, {5, 1, "#N/A"}, {8, 1, "#DIV/0!"}, {0, 2, "Column2"}, {2, 3, "#DIV/0!"},
         {4, 3, "#NUM!"}, {5, 3, "#N/A"}});
  // Only the k-th largest.
  const JsonValue r = run("data.analysisToolPak", {{"tool", "descriptive"}, {"range", "C1:C7"}, {"output", "R1"},
                                                   {"summary", false}, {"kthLargest", 2}});
  // Switching the summary off removes its rows instead of blanking them, so the k-th largest moves
  // up from row 15 to row 2.
  EXPECT_EQ(r["range"], "R1:S3");
  check(0, {0, 17}, {{2, 1, 5, kExact}}, {{2, 0, "Largest(2)"}});
}

TEST_F(AnalysisTest, AnovaSingleFactorAgainstScipy) {
  samples();
  JsonValue r = run("data.analysisToolPak", {{"tool", "Anova: Single Factor"}, {"range", "A1:C7"}, {"output", "E1"}});
  EXPECT_EQ(r["range"], "E1:K15");
  // Rows 4 to 6 hold count, sum, average and variance of each group. The degrees of freedom are 3
  // - 1 = 2 between and 21 - 3 = 18 within, and the F ratio is (414.738 / 2) / (90.929 / 18) =
  // 207.369 / 5.0516 = 41.05. The two sums of squares must add up to the total in row 14.
  check(0, {0, 4},
        {{4, 1, 7, kExact}, {4, 2, 94, kExact}, {6, 3, 25.0 / 7, kExact}, {6, 4, 7.952380952380953, kExact},
         {11, 1, 414.73809523809524, kExact}, {11, 2, 2, kExact}, {11, 4, 41.050274941084055, 1e-11},
         {11, 5, 1.965732315060986e-07, kFunction}, {11, 6, 3.554557145661787, kFunction},
         {12, 1, 90.92857142857144, kExact}, {12, 2, 18, kExact}, {12, 3, 5.051587301587302, kExact},
         {14, 1, 414.73809523809524 + 90.92857142857144, kExact}, {14, 2, 20, kExact}},
        {{0, 0, "Anova: Single Factor"}, {4, 0, "Column 1"}, {6, 0, "Column 3"}, {9, 0, "ANOVA"},
         {10, 6, "F crit"}, {14, 0, "Total"}});
  // Groups of one number each: no degrees of freedom within.
  run("data.analysisToolPak", {{"tool", "anovaSingle"}, {"range", "A1:C1"}, {"output", "M1"}});
  // Three numbers in three groups leave 3 - 3 = 0 degrees of freedom within. The mean square
  // within can't be formed, and the error carries on into F, its probability and the critical
  // value.
  check(0, {0, 12}, {}, {{4, 4, "#DIV/0!"}, {12, 3, "#DIV/0!"}, {11, 4, "#DIV/0!"}, {11, 5, "#DIV/0!"}, {11, 6, "#DIV/0!"}});
  const std::string no_groups = "Anova needs at least two groups, each with at least one number.";
  // Column D is empty, as the reports start at E, so A1:D7 has a fourth group without a number and
  // is refused instead of having that group dropped. An alpha of "5%" fails because a percent sign
  // doesn't divide by 100: the text stands for 5.
  expect_refused("data.analysisToolPak", {
      {{{"tool", "anovaSingle"}, {"range", "A1:A7"}}, no_groups},
      {{{"tool", "anovaSingle"}, {"range", "A1:D7"}}, no_groups},
      {{{"tool", "anovaSingle"}, {"range", "A1:C7"}, {"alpha", "5%"}},
       "invalid parameters for `data.analysisToolPak`: alpha must be between 0 and 1"},
  });
}

TEST_F(AnalysisTest, RankAndPercentile) {
  // 3, 5, (blank), 5, 1 in A; 7 alone in B.
  for (auto [r, x] : {std::pair{0u, 3.0}, {1u, 5.0}, {3u, 5.0}, {4u, 1.0}}) {
    sheet_mut().cells.put(r, 0, Cell::from_value(Value::number(x)));
  }
  // The second column is given a single number so that its table ends earlier than its
  // neighbour's, and to test a percentile with nothing to compare against.
  sheet_mut().cells.put(0, 1, Cell::from_value(Value::number(7)));
  const JsonValue r = run("data.analysisToolPak", {{"tool", "rank and percentile"}, {"range", "A1:B5"}, {"output", "D1"}});
  EXPECT_EQ(r["range"], "D1:K5");
  // Each input column gets four report columns: point, value, rank and percent. The point is the
  // position within the range with blanks counted, so the second 5 is point 4. Equal values share
  // rank 1 and the next one has rank 3. The percentage is the share of the other values lying
  // below, cut to three decimals: 2 / 3 shows as 66.60%, not 66.67%. A lone value stands at 100%.
  check(0, {0, 3},
        {{1, 0, 2, kExact}, {1, 1, 5, kExact}, {1, 2, 1, kExact}, {2, 0, 4, kExact}, {2, 2, 1, kExact},
         {3, 0, 1, kExact}, {3, 2, 3, kExact}, {4, 0, 5, kExact}, {4, 1, 1, kExact}, {4, 2, 4, kExact},
         {1, 5, 7, kExact}, {1, 6, 1, kExact}},
        {{0, 0, "Point"}, {0, 1, "Column1"}, {0, 5, "Column2"}, {0, 7, "Percent"}, {1, 3, "66.60%"},
         {2, 3, "66.60%"}, {3, 3, "33.30%"}, {4, 3, "0.00%"}, {1, 7, "100.00%"}, {2, 4, ""}});
}

TEST_F(AnalysisTest, Histogram) {
  // Data 1, 2, 2, 3, 7 in A; bins 5, 2 in B; 4, 4, 4 in C; 1..9 in D.
  const double data[] = {1, 2, 2, 3, 7};
  for (uint32_t r = 0; r < 5; ++r) sheet_mut().cells.put(r, 0, Cell::from_value(Value::number(data[r])));
  sheet_mut().cells.put(0, 1, Cell::from_value(Value::number(5)));
  sheet_mut().cells.put(1, 1, Cell::from_value(Value::number(2)));
  for (uint32_t r = 0; r < 3; ++r) sheet_mut().cells.put(r, 2, Cell::from_value(Value::number(4)));
  for (uint32_t r = 0; r < 9; ++r) sheet_mut().cells.put(r, 3, Cell::from_value(Value::number(r + 1.0)));
  JsonValue r = run("data.analysisToolPak", {{"tool", "histogram"}, {"range", "A1:A5"}, {"bins", "B1:B2"},
                                             {"cumulative", true}, {"pareto", true}, {"output", "F1"}});
  EXPECT_EQ(r["range"], "F1:K4");
  // The bins are sorted to 2, 5, and each counts the values up to and including its limit: 1, 2, 2
  // fall in the first, 3 in the second, and 7 goes to "More". Cumulated over five values this is
  // 60%, 80% and 100%. The second block, from column 3, lists the bins by falling frequency, and
  // the tie between 5 and "More" leaves them in their order.
  check(0, {0, 5}, {{1, 0, 2, kExact}, {1, 1, 3, kExact}, {2, 0, 5, kExact}, {2, 1, 1, kExact}, {3, 1, 1, kExact},
                    {1, 3, 2, kExact}, {1, 4, 3, kExact}, {2, 3, 5, kExact}},
        {{0, 0, "Bin"}, {0, 2, "Cumulative %"}, {3, 0, "More"}, {1, 2, "60.00%"}, {2, 2, "80.00%"},
         {3, 2, "100.00%"}, {3, 3, "More"}, {0, 3, "Bin"}});
  // Without bins: one bin for equal data, d + 1 evenly spaced bins otherwise.
  run("data.analysisToolPak", {{"tool", "histogram"}, {"range", "C1:C3"}, {"output", "M1"}});
  // The one automatic bin has the common value as its limit and so takes all three numbers. "More"
  // is written even when its count is 0.
  check(0, {0, 12}, {{1, 0, 4, kExact}, {1, 1, 3, kExact}, {2, 1, 0, kExact}}, {{2, 0, "More"}});
  run("data.analysisToolPak", {{"tool", "histogram"}, {"range", "D1:D9"}, {"output", "P1"}});
  // The limits run from the minimum to the maximum in steps of 8 / 3: 1, 3.67, 6.33 and 9. They
  // take 1 value, then 2 and 3, then 4 to 6, then 7 to 9. As the last limit is the maximum,
  // nothing is left for "More".
  check(0, {0, 15},
        {{1, 0, 1, kExact}, {2, 0, 1 + 8.0 / 3, kExact}, {4, 0, 9, kExact}, {1, 1, 1, kExact}, {2, 1, 2, kExact},
         {3, 1, 3, kExact}, {4, 1, 3, kExact}, {5, 1, 0, kExact}},
        {});
  // A blank bins text takes the automatic bins even beside a binRange.
  r = run("data.analysisToolPak", {{"tool", "histogram"}, {"range", "C1:C3"}, {"bins", " "}, {"binRange", "B1:B2"},
                                   {"output", "S1"}});
  // Header, one bin and "More" make three rows. Had the two bins in B been used, there would be
  // four.
  EXPECT_EQ(r["rows"], 3);
  EXPECT_EQ(error_of("data.analysisToolPak", {{"tool", "histogram"}, {"range", "Z1:Z3"}}),
            "The input range holds no numbers.");
  EXPECT_EQ(error_of("data.analysisToolPak", {{"tool", "histogram"}, {"range", "A1:A5"}, {"bins", "Z1:Z3"}}),
            "The bin range holds no numbers.");
}

TEST_F(AnalysisTest, MovingAverageAndExponentialSmoothing) {
  for (uint32_t r = 0; r < 5; ++r) sheet_mut().cells.put(r, 0, Cell::from_value(Value::number(r + 1.0)));
  sheet_mut().cells.put(0, 1, Cell::from_value(Value::number(10)));
  sheet_mut().cells.put(1, 1, Cell::from_value(Value::number(20)));
  sheet_mut().cells.put(2, 1, Cell::from_value(Value::number(30)));
  JsonValue r = run("data.analysisToolPak", {{"tool", "Moving Average"}, {"range", "A1:A5"}, {"output", "D1"},
                                             {"standardErrors", true}});
  EXPECT_EQ(r["range"], "D1:E5");
  // The default interval is 3 and the report has no header, so its rows line up with the data. The
  // first average, (1 + 2 + 3) / 3 = 2, stands in the third row. A standard error needs three
  // forecasts in turn and first appears in the fifth row, where each value is 1 above its
  // forecast, which gives 1.
  check(0, {0, 3}, {{2, 0, 2, kExact}, {3, 0, 3, kExact}, {4, 0, 4, kExact}, {4, 1, 1, kExact}},
        {{0, 0, "#N/A"}, {1, 0, "#N/A"}, {3, 1, "#N/A"}});
  // Interval 1: every forecast its value, every standard error 0.
  run("data.analysisToolPak", {{"tool", "movingAverage"}, {"range", "A1:A5"}, {"output", "G1"}, {"interval", 1},
                               {"standardErrors", true}});
  check(0, {0, 6}, {{0, 0, 1, kExact}, {4, 0, 5, kExact}}, {{0, 1, "0"}, {4, 1, "0"}});
  run("data.analysisToolPak", {{"tool", "movingAverage"}, {"range", "A1:A5"}, {"output", "J1"}, {"interval", 5}});
  // An interval as long as the data is still allowed and leaves one average, in the last row.
  check(0, {0, 9}, {{4, 0, 3, kExact}}, {{3, 0, "#N/A"}});
  // One above the number of points, a fraction and zero: a fractional interval is refused here,
  // not cut down as k is in the descriptive statistics.
  for (const JsonValue& interval : {JsonValue(6), JsonValue(2.5), JsonValue(0)}) {
    EXPECT_EQ(error_of("data.analysisToolPak", {{"tool", "movingAverage"}, {"range", "A1:A5"}, {"interval", interval}}),
              "The interval must be a whole number from 1 to the number of data points.");
  }
  // Exponential smoothing of 10, 20, 30: #N/A, 10, 20 x 0.7 + 10 x 0.3.
  run("data.analysisToolPak", {{"tool", "exponential smoothing"}, {"range", "B1:B3"}, {"output", "M1"},
                               {"standardErrors", true}});
  // The damping factor is the weight of the previous forecast and defaults to 0.3. The first value
  // has no forecast, and the second takes the first value as its own. Three points are too few for
  // a standard error.
  check(0, {0, 12}, {{1, 0, 10, kExact}, {2, 0, 17, kExact}}, {{0, 0, "#N/A"}, {2, 1, "#N/A"}});
  // A damping factor of 1 is the allowed upper end: new values get no weight, and the forecast
  // stays at the first value.
  run("data.analysisToolPak", {{"tool", "exponentialSmoothing"}, {"range", "B1:B3"}, {"output", "P1"}, {"damping", 1}});
  check(0, {0, 15}, {{1, 0, 10, kExact}, {2, 0, 10, kExact}}, {});
  for (const JsonValue& damping : {JsonValue(-0.1), JsonValue(1.5)}) {
    EXPECT_EQ(error_of("data.analysisToolPak", {{"tool", "exponentialSmoothing"}, {"range", "B1:B3"}, {"damping", damping}}),
              "The damping factor must be between 0 and 1.");
  }
  // A6 is blank. These two tools treat their input as a series in which position matters, so a gap
  // is refused and not skipped as in the unpaired t-tests.
  EXPECT_EQ(error_of("data.analysisToolPak", {{"tool", "movingAverage"}, {"range", "A1:A6"}}),
            "Input range contains non-numeric data.");
  EXPECT_EQ(error_of("data.analysisToolPak", {{"tool", "movingAverage"}, {"range", "A1:B2"}}),
            "Input range must be a single row or column.");
}

TEST_F(AnalysisTest, GroupsReadSpillsAndLabels) {
  // A spilled 1..5 under the label 12, and a blank label over 2, 4.
  type("A1", "12");
  // Only A2 holds a formula; A3 to A6 show its spilled values. A reader that looked at stored
  // cells alone would find no more than one number here.
  type("A2", "=SEQUENCE(5)");
  type("B2", "2");
  type("B3", "4");
  run("data.analysisToolPak", {{"tool", "descriptive"}, {"range", "A1:B6"}, {"labels", true}, {"output", "D1"}});
  // The number 12 in the label row becomes the heading as text and stays out of the figures: the
  // mean of 1 to 5 is 3 and their sum 15. The blank label falls back to the default name with the
  // column's position.
  check(0, {0, 3}, {{2, 1, 3, kExact}, {14, 1, 5, kExact}, {13, 1, 15, kExact}, {2, 3, 3, kExact}, {14, 3, 2, kExact}},
        {{0, 0, "12"}, {0, 2, "Column2"}});
  // By rows, the default names still have no space.
  run("data.analysisToolPak", {{"tool", "descriptive"}, {"range", "B2:B3"}, {"groupedBy", "Rows"}, {"output", "H1"}});
  // Read by rows, the two cells form two groups of one number each. By columns they would be one
  // group with the mean 3.
  check(0, {0, 7}, {{2, 1, 2, kExact}, {2, 3, 4, kExact}}, {{0, 0, "Column1"}, {0, 2, "Column2"}});
}

// The confidence level in the labels is written with a decimal point
// whatever the C locale: under an Italian one the labels once read
// "Confidence Level(95,0%)" and "Lower 90,0%".
TEST_F(AnalysisTest, LevelLabelsIgnoreTheCLocale) {
  // Copied into a string because the pointer returned by setlocale may be invalidated by the next
  // call, and the name is needed again to restore the locale.
  const std::string kept = std::setlocale(LC_ALL, nullptr) ? std::setlocale(LC_ALL, nullptr) : "C";
  // The same locale goes by two spellings depending on the platform. A failed setlocale changes
  // nothing, so the skip has nothing to restore.
  if (!std::setlocale(LC_ALL, "it_IT.UTF-8") && !std::setlocale(LC_ALL, "it_IT.utf8"))
    GTEST_SKIP() << "no decimal-comma locale installed";
  samples();
  run("data.analysisToolPak", {{"tool", "Descriptive Statistics"}, {"range", "C1:C7"}, {"output", "E1"},
                               {"confidence", 97.5}});
  run("data.analysisToolPak", {{"tool", "regression"}, {"inputY", "A1:A7"}, {"inputX", "B1:C7"},
                               {"confidence", 0.9}, {"output", "H1"}});
  // Restored before the checks, since the locale belongs to the whole process and would carry over
  // into later tests. The labels have been written into the cells by then, so checking afterwards
  // still tests the right thing.
  std::setlocale(LC_ALL, kept.c_str());
  check(0, {0, 4}, {}, {{15, 0, "Confidence Level(97.5%)"}});
  check(0, {0, 7}, {}, {{15, 7, "Lower 90.0%"}, {15, 8, "Upper 90.0%"}});
}

TEST_F(AnalysisTest, RegressionAgainstScipy) {
  samples();
  // x on y and z: 7 observations, 2 X variables.
  JsonValue r = run("data.analysisToolPak", {{"tool", "regression"}, {"inputY", "A1:A7"}, {"inputX", "B1:C7"},
                                             {"confidence", 0.9}, {"standardizedResiduals", true},
                                             {"normalProbability", true}, {"output", "E1"}});
  EXPECT_EQ(r["range"], "E1:M32");
  const double r2 = 0.8243302839043543;
  // With 7 observations and 3 coefficients, 4 residual degrees of freedom remain. F is (0.82433 /
  // 2) / (0.17567 / 4) = 9.385. The first row predicts 2.6487 + 0.87853 x 11 - 0.0565 x 3 =
  // 12.143, which leaves the residual 0.357. Standard residuals divide by the root of the residual
  // sum of squares over n - 1, not over 4. The probability block pairs the sorted y with 100 x (i
  // - 0.5) / n, so its first percentile is 50 / 7.
  check(0, {0, 4},
        {{3, 1, std::sqrt(r2), 1e-11}, {4, 1, r2, 1e-11}, {5, 1, 0.7364954258565315, 1e-11}, {7, 1, 7, kExact},
         {11, 1, 2, kExact}, {11, 4, 9.385001606714463, 1e-10}, {11, 5, 0.030859849153124768, kFunction},
         {12, 1, 4, kExact}, {13, 1, 6, kExact}, {16, 1, 2.648692748453697, 1e-11}, {16, 2, 2.526464294829298, 1e-11},
         {17, 1, 0.878533753272872, 1e-11}, {17, 2, 0.21214649065536292, 1e-11},
         {17, 4, 0.014362913865254703, kFunction}, {17, 5, 0.2895206677078991, 1e-10},
         // T.INV.2T(0.1, 4) itself agrees with SciPy to 2.3e-9 only.
         {17, 7, 0.4262699399974472, 1e-8}, {18, 1, -0.056502106022084886, 1e-10},
         {25, 2, 0.3569422836109659, 1e-10}, {25, 3, 0.46397648812255754, 1e-10}, {25, 5, 50.0 / 7, kExact},
         {25, 6, 11, kExact}},
        {{0, 0, "SUMMARY OUTPUT"}, {15, 7, "Lower 90.0%"}, {15, 8, "Upper 90.0%"}, {16, 0, "Intercept"},
         {17, 0, "X Variable 1"}, {18, 0, "X Variable 2"}, {22, 0, "RESIDUAL OUTPUT"}, {24, 1, "Predicted Y"},
         {24, 3, "Standard Residuals"}, {22, 5, "PROBABILITY OUTPUT"}, {24, 6, "Y"}, {24, 4, ""}});
  // An exact fit y = 2x + 1: no residual, so the ratios are #DIV/0!.
  for (uint32_t i = 0; i < 5; ++i) {
    sheet_mut().cells.put(i, 14, Cell::from_value(Value::number(i + 1.0)));
    sheet_mut().cells.put(i, 15, Cell::from_value(Value::number(2.0 * (i + 1) + 1)));
  }
  run("data.analysisToolPak", {{"tool", "regression"}, {"inputY", "P1:P5"}, {"inputX", "O1:O5"}, {"output", "R1"}});
  // The standard error in row 6 must be exactly 0, as its relative tolerance comes to nothing. A
  // tiny rounding remainder would turn the expected errors into huge ratios.
  check(0, {0, 17}, {{6, 1, 0, kExact}, {5, 1, 1, kExact}, {16, 1, 1, 1e-12}, {17, 1, 2, 1e-12}},
        {{11, 4, "#DIV/0!"}, {11, 5, "#DIV/0!"}, {17, 3, "#DIV/0!"}, {17, 4, "#DIV/0!"}});
  // Through the origin: the intercept row is 0 and seven #N/A.
  run("data.analysisToolPak", {{"tool", "regression"}, {"inputY", "P1:P2"}, {"inputX", "O1:O2"},
                               {"constantZero", true}, {"output", "AB1"}});
  // Without an intercept, two observations and one slope leave 1 residual degree of freedom, and
  // the total is the full n = 2, not n - 1.
  check(0, {0, 27}, {{16, 1, 0, kExact}, {12, 1, 1, kExact}, {13, 1, 2, kExact}}, {{16, 2, "#N/A"}, {16, 8, "#N/A"}});
  // Each case breaks one rule. C1:S7 has 17 columns, row 8 is blank, and three observations with
  // two X variables plus the intercept leave no residual degree of freedom. The trailing space in
  // "B1:B7 " is accepted, so it is the confidence level that gets refused.
  const std::vector<std::pair<JsonValue, const char*>> messages = {
      {{{"inputY", "A1:B7"}, {"inputX", "C1:C7"}}, "Input Y range must be a single column."},
      {{{"inputY", "A1:A7"}, {"inputX", "C1:C6"}}, "Input Y range and input X range must have the same number of rows."},
      {{{"inputY", "A1:A7"}, {"inputX", "C1:S7"}}, "Input X range must have 16 columns or fewer."},
      {{{"inputY", "A1:A8"}, {"inputX", "C1:C8"}}, "Input range contains non-numeric data."},
      {{{"inputY", "A1:A3"}, {"inputX", "B1:C3"}}, "Too few observations for this many X variables."},
      {{{"inputY", "A1:A7"}, {"inputX", "B1:B7 "}, {"confidence", 100}},
       "invalid parameters for `data.analysisToolPak`: the confidence level must be between 0 and 100"},
  };
  for (const auto& [params, message] : messages) {
    JsonValue p = params;
    p["tool"] = "regression";
    SCOPED_TRACE(p.dump());
    EXPECT_EQ(error_of("data.analysisToolPak", p), message);
  }
  // Two identical X columns, or a constant one beside the constant term.
  for (uint32_t i = 0; i < 7; ++i) {
    const Value b = sheet().value_at(i, 1);
    // Columns U to W lie under the exact-fit report written at R1, which is nine columns wide.
    // These writes replace part of it, so they must come after its checks. The constant 3 in W is
    // a multiple of the intercept's column of ones.
    sheet_mut().cells.put(i, 20, Cell::from_value(b));
    sheet_mut().cells.put(i, 21, Cell::from_value(b));
    sheet_mut().cells.put(i, 22, Cell::from_value(Value::number(3)));
  }
  EXPECT_EQ(error_of("data.analysisToolPak", {{"tool", "regression"}, {"inputY", "A1:A7"}, {"inputX", "U1:V7"}}),
            "The X variables are collinear; the regression can't be computed.");
  EXPECT_EQ(error_of("data.analysisToolPak", {{"tool", "regression"}, {"inputY", "A1:A7"}, {"inputX", "W1:W7"}}),
            "The X variables are collinear; the regression can't be computed.");
}

TEST_F(AnalysisTest, PlacementAndFaults) {
  samples();
  type("G2", "=1+1");  // above the diagonal of the correlation block at E1
  const WorkbookRef before = window().workbook;
  // These are faults in the parameters themselves. The size limit is on the area, blank or not: 10
  // columns by 100001 rows are 1000010 cells. A k of 0 counts as not chosen, so with the summary
  // off nothing is left to report.
  expect_invalid_params("data.analysisToolPak", {
      {{{"tool", "tTest"}}, "unknown tool `tTest`"},
      {{{"tool", "---"}}, "unknown tool `---`"},
      {{{"tool", "fTest"}, {"range1", "  "}, {"range2", "A1:A7"}}, "missing `range1` (the input range)"},
      {{{"tool", "fTest"}, {"range1", "A1:A7"}, {"range2", "A1:J100001"}},
       "the input range is too large (1000000 cells at most)"},
      {{{"tool", "fTest"}, {"range1", "A1:A7"}, {"range2", "C1:C7"}, {"alpha", 1}}, "alpha must be between 0 and 1"},
      {{{"tool", "descriptive"}, {"range", "A1:A7"}, {"confidence", 100}},
       "the confidence level must be between 0 and 100"},
      {{{"tool", "descriptive"}, {"range", "A1:A7"}, {"summary", false}, {"kthLargest", 0}},
       "choose at least one of summary, confidence, kthLargest or kthSmallest"},
      {{{"tool", "covariance"}, {"range", "A1:A7"}, {"outputTo", "range"}}, "missing `output` (the output range)"},
      {{{"tool", "covariance"}, {"range", "A1:A7"}, {"output", "Nope!A1"}}, "no sheet named `Nope`"},
  });
  // These parameters are well formed, but the data or the place doesn't suit. A report on two
  // columns takes three rows, header included, and from row 1048575 it would run one past the last
  // row, 1048576.
  const std::vector<std::pair<JsonValue, const char*>> messages = {
      {{{"tool", "tTestPaired"}, {"range1", "A1:A7"}, {"range2", "B1:B6"}},
       "Input ranges must have the same number of values."},
      {{{"tool", "tTestPaired"}, {"range1", "A1:A8"}, {"range2", "B1:B8"}}, "Input range contains non-numeric data."},
      {{{"tool", "fTest"}, {"range1", "A1"}, {"range2", "B1:B7"}}, "Each input range needs at least two numbers."},
      {{{"tool", "fTest"}, {"range1", "A1:B2"}, {"range2", "B1:B7"}}, "Input range must be a single row or column."},
      {{{"tool", "correlation"}, {"range", "A1:B2"}, {"output", "A1048575"}},
       "The report doesn't fit on the sheet below and right of the output cell."},
      {{{"tool", "correlation"}, {"range", "A1:C7"}, {"output", "E1"}},
       "The output range E1:H4 already holds data; pass overwrite: true to replace it."},
  };
  for (const auto& [params, message] : messages) {
    SCOPED_TRACE(params.dump());
    EXPECT_EQ(error_of("data.analysisToolPak", params), message);
  }
  // Compares the workbook's identity, not its content: a refused command must not have put even an
  // equal copy in its place. Holding the reference in `before` also keeps the address from being
  // reused.
  EXPECT_EQ(window().workbook.get(), before.get());
  // Three rows fit at row 1048574; overwrite empties what the report leaves.
  run("data.analysisToolPak", {{"tool", "correlation"}, {"range", "A1:B2"}, {"output", "A1048574"}});
  run("data.analysisToolPak", {{"tool", "correlation"}, {"range", "A1:C7"}, {"output", "E1"}, {"overwrite", "TRUE"}});
  // G2 lies in the upper triangle, for which the report has no cell. Overwriting must clear the
  // whole block first, or the old formula would survive in the middle of the table.
  EXPECT_EQ(input("G2"), "");
  EXPECT_EQ(shown("E2"), "Column 1");
  // A protected structure refuses a new sheet.
  window().workbook_mut().protected_structure = true;
  EXPECT_EQ(error_of("data.analysisToolPak", {{"tool", "correlation"}, {"range", "A1:B2"}, {"newSheet", "!"}}),
            "The workbook is protected and cannot be changed.");
}

// Tests the parameter readers and the report buffer directly, without a workbook.
TEST(ToolPakReaders, ArgumentsAndReportCells) {
  const JsonValue p = JsonValue::parse(
      R"({"a": "TRUE", "b": "1", "c": "yes", "d": " true", "e": 2, "f": "2", "g": "95%", "h": 0.95, "i": " 12 %% ", "j": "x"})");
  // Text is true only as "true" in any case or as "1", and isn't trimmed. A number is true when it
  // isn't zero, so 2 is true but "2" is not.
  expect_results<const char*, bool>([&](const char* key) { return tool_param_bool(p, key); },
                                    {{"a", true}, {"b", true}, {"c", false}, {"d", false}, {"e", true}, {"f", false}});
  // Spaces and percent signs at the end are stripped without scaling. Text that is still no number
  // gives no value, not 0.
  expect_results<const char*, std::optional<double>>([&](const char* key) { return tool_param_number(p, key); },
                                                     {{"g", 95}, {"i", 12}, {"j", std::nullopt}});
  // A level below 1 is taken as a fraction, so 0.95 means 95 percent, while 1 itself already means
  // one percent. Zero counts as no level given.
  EXPECT_EQ(*tool_confidence_level(JsonValue{{"confidence", 0.95}}), 95);
  EXPECT_EQ(*tool_confidence_level(JsonValue{{"confidence", 1}}), 1);
  EXPECT_FALSE(tool_confidence_level(JsonValue{{"confidence", 0}}).has_value());
  EXPECT_TRUE(tool_grouped_by_rows(JsonValue{{"groupedBy", "ROWS"}}));
  EXPECT_FALSE(tool_grouped_by_rows(JsonValue{{"groupedBy", " rows"}}));

  ToolReport report;
  // A negative zero would show or compare oddly later, so it is stored as plain zero. The signbit
  // check below is needed because -0.0 == 0 holds as well.
  report.put_number(0, 0, -0.0);
  // The product overflows to infinity, which no cell may hold. It becomes #NUM! on entry, so the
  // tools needn't test each result.
  report.put_number(0, 1, 1e308 * 10);
  report.put_text(1, 0, "a");
  report.put_text(1, 0, "b");
  // A blank value in a label row creates no cell at all, as the contains() check on column 2
  // confirms. Writing "b" over "a" above shows that a later put to the same place wins.
  report.put_label_row(2, "x", Value::number(1), Value());
  EXPECT_EQ(report.cells.at({0, 0}).as_number(), 0);
  EXPECT_FALSE(std::signbit(report.cells.at({0, 0}).as_number()));
  EXPECT_EQ(report.cells.at({0, 1}).display_text(), "#NUM!");
  EXPECT_EQ(report.cells.at({1, 0}).display_text(), "b");
  EXPECT_FALSE(report.cells.contains({2, 2}));
  EXPECT_EQ(call_sheet_function_numbers("NO.SUCH.FUNCTION", {1}).display_text(), "#NAME?");
  EXPECT_EQ(call_sheet_function_numbers("ABS", {std::nan("")}).display_text(), "#NUM!");
  EXPECT_EQ(call_sheet_function_numbers("ABS", {-2.5}).as_number(), 2.5);
}

}  // namespace
}  // namespace tavix
