// Conditional-format evaluation: what the formats of a sheet do to a cell.
#include "sheet/engine/cf_eval.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "sheet/calc/side_eval.h"
#include "common/time/clock.h"
#include "common/time/tests/scoped_time_zone.h"
#include "sheet/engine/cmd/edit_find.h"
#include "sheet/engine/tests/expect_each.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

// Checks what conditional formats do to a cell, from single-cell rules through rankings, bars,
// scales and icons to dates. Tests write values and formats straight into `book` and then ask
// about one cell at a time; the answer combines a style, a colour scale, a data bar, an icon and
// whether the value is hidden. The `at` helper uses a new statistics cache for each question,
// while the later cache tests keep one to see what it shares and when it is renewed. Separate
// tests cover moving formula texts and turning thresholds into numbers. Date tests pin both the
// clock and the time zone.
RangeRef range(std::string_view a1) { return *parse_range_ref(a1); }
CellRef cell(std::string_view a1) { return *parse_cell_ref(a1); }

// Bold and italic mark different rules, so a test with two formats can tell which of them applied.
Style bold() {
  Style s;
  s.font.bold = true;
  return s;
}
Style italic() {
  Style s;
  s.font.italic = true;
  return s;
}
Style filled(uint32_t rgb) {
  Style s;
  s.fill = Fill{FillPattern::Solid, Color::from_rgb(rgb), Color::automatic()};
  return s;
}

// A one-sheet workbook with values and formats put straight into the model.
class CfEval : public ::testing::Test {
protected:
  // Rule operands and expressions are formula texts, so the language must be installed before a
  // rule is evaluated.
  void SetUp() override { install_default_formula_language(); }

  // Relies on a default `Workbook` having a sheet at index 0, which is also what tests get after
  // they reset `book`.
  Sheet& sheet() { return book.sheets[0].make_mut(); }
  void put(std::string_view a1, Value v) {
    const CellRef at = cell(a1);
    sheet().cells.put(at.row, at.col, Cell::from_value(std::move(v)));
  }
  void put_numbers(std::string_view first, const std::vector<double>& numbers) {
    CellRef at = cell(first);
    for (double n : numbers) {
      sheet().cells.put(at.row, at.col, Cell::from_value(Value::number(n)));
      ++at.row;
    }
  }
  // Ranges are separated by single spaces, so "A1:A2 A1" makes a format with two overlapping
  // ranges. Formats are appended in call order, which decides between equal priorities.
  void add(std::string_view ranges, CfRule rule, uint32_t priority = 1, bool stop_if_true = false) {
    std::vector<RangeRef> list;
    std::string_view rest = ranges;
    while (!rest.empty()) {
      const std::size_t space = rest.find(' ');
      // For the last range `space` is npos, so `substr` takes all that is left, and the next line
      // empties `rest` to end the loop.
      list.push_back(range(rest.substr(0, space)));
      rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    sheet().cond_formats.push_back(CondFormat{std::move(list), std::move(rule), priority, stop_if_true});
  }
  // A fresh cache per question, as a new drawing pass makes.
  std::optional<CondFormatResult> at(std::string_view a1) {
    CondFormatStatsCache cache;
    const CellRef c = cell(a1);
    return evaluate_cell_conditional_formats(cache, book, 0, c.row, c.col);
  }
  // A cell with just a bar, scale or icon has a result but no style, so it does not count as
  // styled.
  bool styled(std::string_view a1) {
    auto got = at(a1);
    return got && got->style.has_value();
  }

  Workbook book;
};

struct MatchCase {
  const char* name;
  CfRule rule;
  std::vector<std::pair<Value, bool>> cells;  // value in A1 (Empty: nothing stored) -> matches
};

Value text(const char* s) { return Value::text_from_str(s); }
Value num(double d) { return Value::number(d); }

TEST_F(CfEval, SingleCellRules) {
  const Value empty;
  const Value div0 = Value::error(CellError::Div0);
  // Operands follow formula comparison rules. A missing second bound is empty and counts as 0, so
  // "between 3 and nothing" takes 0 to 3. An operand that cannot be parsed is an error value,
  // which ranks above numbers and texts, so "less than" matches both. Text rules read a number by
  // its text: "2" is found in 123.
  const std::vector<MatchCase> cases = {
      {"less than 5: an empty cell compares as 0", cf::CellIs{CompareOp::Less, "5", {}, bold()},
       {{empty, true}, {num(4), true}, {num(5), false}, {div0, false}}},
      {"greater than 5", cf::CellIs{CompareOp::Greater, "5", {}, bold()},
       {{empty, false}, {num(6), true}, {div0, false}}},
      {"not equal never matches an error", cf::CellIs{CompareOp::NotEqual, "5", {}, bold()},
       {{div0, false}, {num(4), true}, {num(5), false}}},
      {"between with swapped bounds", cf::CellIs{CompareOp::Between, "10", "1", bold()},
       {{num(1), true}, {num(5), true}, {num(10), true}, {num(0), false}, {num(10.5), false}}},
      {"not between", cf::CellIs{CompareOp::NotBetween, "1", "10", bold()},
       {{num(0), true}, {num(5), false}, {num(11), true}}},
      {"between without b: bounds a and empty", cf::CellIs{CompareOp::Between, "3", {}, bold()},
       {{num(0), true}, {num(2), true}, {num(4), false}, {num(-1), false}}},
      {"equal to a text literal, caseless", cf::CellIs{CompareOp::Equal, "\"abc\"", {}, bold()},
       {{text("ABC"), true}, {text("abd"), false}}},
      {"operand that does not parse is #NAME?: a number is less",
       cf::CellIs{CompareOp::Less, "1+", {}, bold()}, {{num(1e9), true}, {text("z"), true}}},
      {"errors", cf::Errors{bold()}, {{div0, true}, {empty, false}, {num(1), false}}},
      {"no errors", cf::NoErrors{bold()}, {{div0, false}, {empty, true}, {text("x"), true}}},
      {"blanks: empty or white space only", cf::Blanks{bold()},
       {{empty, true}, {text("   "), true}, {text("\xE2\x80\x83"), true}, {num(0), false}, {text(" a "), false}}},
      {"no blanks", cf::NoBlanks{bold()}, {{empty, false}, {text("   "), false}, {num(0), true}}},
      {"contains text, caseless", cf::ContainsText{"ABC", bold()},
       {{text("xxabcxx"), true}, {text("xxab"), false}, {empty, false}, {num(12), false}}},
      {"contains a digit of a number's text", cf::ContainsText{"2", bold()}, {{num(123), true}}},
      {"not contains text: an empty cell matches", cf::NotContainsText{"a", bold()},
       {{empty, true}, {text("CAT"), false}, {text("dog"), true}}},
      {"begins with", cf::BeginsWith{"ÉT", bold()},
       {{text("été"), true}, {text("Étage"), true}, {text("bété"), false}, {empty, false}}},
      {"begins with the empty text matches an empty cell", cf::BeginsWith{"", bold()}, {{empty, true}}},
      {"ends with", cf::EndsWith{"Z", bold()}, {{text("fizz"), true}, {text("zap"), false}}},
      {"expression over the cell itself", cf::Expression{"A1>2", bold()},
       {{num(3), true}, {num(2), false}, {text("x"), true}}},
      {"expression with an error result does not match", cf::Expression{"1/0", bold()}, {{num(3), false}}},
      {"expression that does not parse does not match", cf::Expression{"(", bold()}, {{num(3), false}}},
      {"expression with a text result does not match", cf::Expression{"\"yes\"", bold()}, {{num(3), false}}},
  };
  for (const MatchCase& c : cases) {
    for (const auto& [value, expect] : c.cells) {
      SCOPED_TRACE(std::string(c.name) + ": A1 = " + value.display_text());
      // A new workbook for each value; otherwise the formats of earlier cases would pile up and
      // answer too.
      book = Workbook();
      // Empty is tested by storing nothing at all, not by storing an empty cell.
      if (!value.is_empty()) put("A1", value);
      add("A1", c.rule);
      EXPECT_EQ(styled("A1"), expect);
    }
  }
}

TEST_F(CfEval, RankingRulesReadTheWholeRange) {
  struct Case {
    const char* name;
    std::vector<double> numbers;  // A1 downwards
    CfRule rule;
    std::vector<bool> matches;  // per number
  };
  // Ranks cut by value, so ties join: the third highest of 1, 5, 5, 7, 9 is 5, and four cells
  // match "top 3". Percentages round down but to no less than one: 50 percent of five is 2.5,
  // giving two, and 10 percent gives one. For 1 to 4 the mean is 2.5 and one standard deviation
  // lies between 1 and 1.5, so 4 alone is above mean plus deviation.
  const std::vector<Case> cases = {
      {"top 3 includes ties", {1, 5, 5, 7, 9}, cf::Top10{false, false, 3, bold()}, {false, true, true, true, true}},
      {"bottom 2", {1, 5, 5, 7, 9}, cf::Top10{true, false, 2, bold()}, {true, true, true, false, false}},
      {"top 10 percent of five is one", {1, 5, 5, 7, 9}, cf::Top10{false, true, 10, bold()},
       {false, false, false, false, true}},
      {"rank 0 counts as 1", {1, 2, 3}, cf::Top10{false, false, 0, bold()}, {false, false, true}},
      {"rank above the count takes all", {1, 2, 3}, cf::Top10{false, false, 99, bold()}, {true, true, true}},
      {"top 50 percent of five is two", {1, 2, 3, 4, 5}, cf::Top10{false, true, 50, bold()},
       {false, false, false, true, true}},
      {"above average", {1, 2, 3, 4}, cf::AboveAverage{false, false, 0, bold()}, {false, false, true, true}},
      {"below or equal", {1, 2, 3, 4}, cf::AboveAverage{true, true, 0, bold()}, {true, true, false, false}},
      {"equal includes the mean itself", {1, 2, 3}, cf::AboveAverage{false, true, 0, bold()}, {false, true, true}},
      {"one standard deviation above", {1, 2, 3, 4}, cf::AboveAverage{false, false, 1, bold()},
       {false, false, false, true}},
      {"one standard deviation below", {1, 2, 3, 4}, cf::AboveAverage{true, false, 1, bold()},
       {true, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    book = Workbook();
    put_numbers("A1", c.numbers);
    // The range reaches past the numbers on purpose: the empty cells must not enter the ranking or
    // the mean.
    add("A1:A10", c.rule);
    for (std::size_t i = 0; i < c.numbers.size(); ++i) {
      // `vector<bool>` gives a proxy object, so it is turned into a plain bool for the comparison.
      EXPECT_EQ(styled("A" + std::to_string(i + 1)), bool(c.matches[i])) << "row " << i + 1;
    }
    // Matters for "below" and "bottom" rules, where an empty cell counted as 0 would match.
    EXPECT_FALSE(styled("A10")) << "an empty cell is no number";
  }
}

TEST_F(CfEval, DuplicatesAndUniquesCountTextsCaseless) {
  put("A1", text("Apple"));
  put("A2", text("APPLE"));
  put("A3", text("pear"));
  put("A4", num(1));
  // Number 1 in A4 and text "1" in B1 are counted under the same text, so both are duplicates.
  put("B1", text("1"));  // the number's text counts with it
  put("C1", text("Straße"));
  put("C2", text("STRASSE"));  // full lower-casing keeps ß apart from ss
  // The two rules cover the same cells and should exclude each other. The helper below joins both
  // names, so a cell matched by both would show as "dupuniq" and fail.
  add("A1:C5", cf::Duplicate{bold()});
  add("A1:C5", cf::Unique{italic()}, 2);
  const auto font = [&](std::string_view a1) {
    auto got = at(a1);
    if (!got || !got->style) return std::string("-");
    return std::string(got->style->font.bold ? "dup" : "") + (got->style->font.italic ? "uniq" : "");
  };
  expect_each(font, {
      {"A1", "dup"}, {"A2", "dup"}, {"A3", "uniq"}, {"A4", "dup"}, {"B1", "dup"}, {"C1", "uniq"}, {"C2", "uniq"},
  });
  EXPECT_EQ(font("A5"), "-") << "an empty cell is neither";
}

TEST_F(CfEval, FormulasMoveFromTheAnchor) {
  put_numbers("A1", {1, 2, 3, 4});
  put_numbers("B1", {4, 1, 9, 0});
  // For row 2 the formula reads A2>B2, that is 2>1, and matches. Row 3 compares 3 with 9 and does
  // not.
  add("A1:A4", cf::Expression{"A1>B1", bold()});
  // The formula moves relative to C1, where the range starts, although it refers to column A. $B$2
  // stays put at 1, so C3 is compared with 1+3 = 4 and its 9 does not match.
  add("C1:C4", cf::CellIs{CompareOp::Equal, "$B$2+A1", {}, bold()});
  put_numbers("C1", {2, 3, 9, 5});
  EXPECT_FALSE(styled("A1"));
  EXPECT_TRUE(styled("A2"));
  EXPECT_FALSE(styled("A3"));
  EXPECT_TRUE(styled("A4"));
  EXPECT_TRUE(styled("C1"));   // 1 + 1
  EXPECT_TRUE(styled("C2"));   // 1 + 2
  EXPECT_FALSE(styled("C3"));  // 1 + 3
  EXPECT_TRUE(styled("C4"));   // 1 + 4
}

TEST(CfFormulaAtCell, Cases) {
  install_default_formula_language();
  const auto moved = [&](const char* text, const char* anchor, const char* target) {
    return relocate_formula_text(text, cell(anchor), cell(target));
  };
  // References move by the distance from anchor to target: from A1 to C3 is two rows and two
  // columns, so A1 becomes C3 while B$1 becomes D$1. A leading "=" survives only when the text is
  // returned unchanged, so callers must not count on it.
  expect_calls<const char*, const char*, const char*, std::string>(moved, {
      {"=A1>B$1", "A1", "A1", "=A1>B$1"},   // the anchor keeps the text as it is
      {"A1>B$1", "A1", "C3", "C3>D$1"},
      {"==A1", "A1", "A2", "A2"},           // every leading "=" goes
      {"SUM($A$1:A1)", "B2", "B4", "SUM($A$1:A3)"},
      {"A2", "A2", "A1", "A1"},
      {"A1", "B2", "A1", "#REF!"},          // moved off the sheet
      {"1+", "A1", "B2", "1+"},             // does not parse: unchanged
  });
}

TEST(CfThresholdValue, Cases) {
  install_default_formula_language();
  Workbook book;
  // The sheet holds 7 for the formula thresholds; the other kinds read the statistics passed in
  // and not the sheet.
  book.sheets[0].make_mut().cells.put(0, 0, Cell::from_value(Value::number(7)));
  CondFormatStats four;
  four.numbers = {1, 2, 3, 4};
  const CondFormatStats none;
  struct Case {
    const char* name;
    // A reference, so `four` and `none` must stay alive as long as the table of cases.
    const CondFormatStats& stats;
    CfValueKind threshold;
    double expect;
  };
  // Percent runs along the span from lowest to highest: 50 gives 1 + 0.5*3 = 2.5 and 200 gives 1 +
  // 2*3 = 7. Percentile runs along the sorted positions: 10 gives position 0.1*3 = 0.3, hence 1.3,
  // and is held to 0 to 100. Without numbers, or without a numeric formula result, the threshold
  // is 0.
  const Case cases[] = {
      {"min", four, CfValueKind::min(), 1},
      {"max", four, CfValueKind::max(), 4},
      {"min without numbers", none, CfValueKind::min(), 0},
      {"number", four, CfValueKind::of_number(-2.5), -2.5},
      {"percent", four, CfValueKind::percent(50), 2.5},
      {"percent beyond 100 is not held", four, CfValueKind::percent(200), 7},
      {"percentile interpolates", four, CfValueKind::percentile(50), 2.5},
      {"percentile 10", four, CfValueKind::percentile(10), 1.3},
      {"percentile held to 100", four, CfValueKind::percentile(150), 4},
      {"percentile held to 0", four, CfValueKind::percentile(-5), 1},
      {"percentile without numbers", none, CfValueKind::percentile(50), 0},
      {"formula at the cell", four, CfValueKind::of_formula("=A1*2"), 14},
      {"formula with a text result", four, CfValueKind::of_formula("\"a\""), 0},
      {"formula that does not parse", four, CfValueKind::of_formula("=(("), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The position given is F6, yet "=A1*2" still reads A1: a threshold formula is not moved to
    // the cell. The tolerance allows for rounding in values such as 1.3.
    EXPECT_NEAR(cf_threshold_value(book, 0, 5, 5, c.stats, c.threshold), c.expect, 1e-12);
  }
}

TEST_F(CfEval, DataBars) {
  put_numbers("A1", {10, 20, 40, -5});
  put("A5", text("x"));
  // The last two flags are the gradient and whether the value is shown, so this bar is a gradient
  // with the number hidden.
  add("A1:A5", cf::DataBar{CfValueKind::min(), CfValueKind::max(), Color::automatic(), true, false});
  // lo = min(0, -5) = -5, hi = 40.
  const auto length = [&](std::string_view a1) { return at(a1)->data_bar->length; };
  // 10 lies 15 above the low end of a span of 45, one third of the way, so the length is 0.1 +
  // 0.9/3 = 0.4.
  EXPECT_FLOAT_EQ(length("A1"), 0.1f + 0.9f * float(15.0 / 45.0));
  EXPECT_FLOAT_EQ(length("A3"), 1.0f);
  // The value at the low end gets length 0, not the base of 0.1 that the other lengths start from.
  EXPECT_FLOAT_EQ(length("A4"), 0.0f);
  const auto got = at("A1");
  // An automatic colour is replaced by this default bar colour.
  EXPECT_EQ(got->data_bar->color, (Rgb8{0x63, 0x8E, 0xC6}));
  EXPECT_TRUE(got->data_bar->gradient);
  EXPECT_TRUE(got->hide_value);
  EXPECT_FALSE(got->style);
  EXPECT_FALSE(at("A5")) << "a text takes no bar";

  book = Workbook();
  put_numbers("A1", {10, 20, 40});
  add("A1:A3", cf::DataBar{CfValueKind::min(), CfValueKind::max(), Color::from_rgb(0x112233), false, true});
  add("A1:A3", cf::DataBar{CfValueKind::min(), CfValueKind::of_number(10), Color::from_rgb(0x445566), true, false}, 2);
  const auto first = at("A1");
  // The automatic minimum is 0 even though the smallest number is 10, so the length is 0.1 +
  // 0.9*10/40.
  EXPECT_FLOAT_EQ(first->data_bar->length, 0.325f);  // lo 0, hi 40
  EXPECT_EQ(first->data_bar->color, (Rgb8{0x11, 0x22, 0x33})) << "only the first bar counts";
  // The second bar would hide the value, so this also shows that a bar which is not used has no
  // effect on the result.
  EXPECT_FALSE(first->hide_value);
}

TEST_F(CfEval, ColorScales) {
  const Color red = Color::from_rgb(0xFF0000);
  const Color green = Color::from_rgb(0x00FF00);
  const Color blue = Color::from_rgb(0x0000FF);
  struct Case {
    const char* name;
    std::vector<double> numbers;
    cf::ColorScale scale;
    std::vector<Rgb8> colors;  // per number
  };
  // Colours mix channel by channel: halfway from 255 to 0 is 127.5, rounded to 128. With three
  // stops a value is mixed between its two neighbours, so 2.5 lies halfway between red at 0 and
  // green at the median 5. Where stops coincide the first colour wins, which avoids dividing by an
  // empty span.
  const std::vector<Case> cases = {
      {"two stops", {0, 5, 10}, cf::ColorScale{{{CfValueKind::min(), red}, {CfValueKind::max(), blue}}},
       {{255, 0, 0}, {128, 0, 128}, {0, 0, 255}}},
      {"equal ends give the first colour", {3, 3}, cf::ColorScale{{{CfValueKind::min(), red}, {CfValueKind::max(), blue}}},
       {{255, 0, 0}, {255, 0, 0}}},
      {"three stops", {0, 2.5, 5, 5, 10, 7.5},  // the median is 5
       cf::ColorScale{{{CfValueKind::min(), red}, {CfValueKind::percentile(50), green}, {CfValueKind::max(), blue}}},
       {{255, 0, 0}, {128, 128, 0}, {0, 255, 0}, {0, 255, 0}, {0, 0, 255}, {0, 128, 128}}},
      {"first and middle equal: the first colour at or below", {1, 1, 1, 9},
       cf::ColorScale{{{CfValueKind::min(), red}, {CfValueKind::percentile(50), green}, {CfValueKind::max(), blue}}},
       {{255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {0, 0, 255}}},
      {"an automatic stop is white", {0, 10},
       cf::ColorScale{{{CfValueKind::min(), Color::automatic()}, {CfValueKind::max(), Color::from_theme(1)}}},
       {{255, 255, 255}, {0, 0, 0}}},
      {"one stop is white", {4}, cf::ColorScale{{{CfValueKind::min(), red}}}, {{255, 255, 255}}},
      {"fixed numbers hold t inside 0..1", {-10, 50},
       cf::ColorScale{{{CfValueKind::of_number(0), red}, {CfValueKind::of_number(10), blue}}},
       {{255, 0, 0}, {0, 0, 255}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    book = Workbook();
    // Set here so that the case using theme colour 1 does not depend on the default theme.
    book.theme.colors[1] = 0x000000;
    put_numbers("A1", c.numbers);
    add("A1:A10", c.scale);
    // A second scale that would paint everything green. The expected colours show that the scale
    // with the lower priority number is the one kept.
    add("A1:A10", cf::ColorScale{{{CfValueKind::min(), green}, {CfValueKind::max(), green}}}, 2);
    for (std::size_t i = 0; i < c.numbers.size(); ++i) {
      auto got = at("A" + std::to_string(i + 1));
      ASSERT_TRUE(got && got->color_scale) << "row " << i + 1;
      EXPECT_EQ(*got->color_scale, c.colors[i]) << "row " << i + 1;
    }
  }
}

TEST_F(CfEval, IconSets) {
  // With these numbers running from 0 to 100, a percentage threshold equals the value itself, so
  // 40 is below the 50 percent mark and 70 is above it but below 80.
  put_numbers("A1", {0, 40, 70, 100});
  // The stored list of three: the second and third count (50 and 80 percent).
  add("A1:A4", cf::IconSet{"3TrafficLights", {CfValueKind::percent(0), CfValueKind::percent(50), CfValueKind::percent(80)},
                           false, false});
  const auto icon = [&](std::string_view a1) { return at(a1)->icon->index; };
  EXPECT_EQ(icon("A1"), 0u);
  EXPECT_EQ(icon("A2"), 0u);
  EXPECT_EQ(icon("A3"), 1u);
  EXPECT_EQ(icon("A4"), 2u);
  EXPECT_EQ(at("A4")->icon->set, "3TrafficLights");
  EXPECT_TRUE(at("A4")->hide_value);

  // The rule is changed in place. This works because `at` starts with a new cache each time, so
  // nothing gathered for the earlier rule is used.
  std::get<cf::IconSet>(sheet().cond_formats[0].rule).reverse = true;
  EXPECT_EQ(icon("A4"), 0u) << "reversed: the highest gets icon 0";
  EXPECT_EQ(icon("A1"), 2u);

  // A list of n - 1 is used whole; any other length takes the defaults
  // (33 and 67 percent for three icons).
  sheet().cond_formats[0].rule = cf::IconSet{"3Arrows", {CfValueKind::of_number(50), CfValueKind::of_number(90)}, false, true};
  EXPECT_EQ(icon("A2"), 0u);
  EXPECT_EQ(icon("A3"), 1u);
  EXPECT_EQ(icon("A4"), 2u);
  EXPECT_FALSE(at("A4")->hide_value);
  // An empty list also takes the defaults, which for five icons lie 20 percent apart.
  sheet().cond_formats[0].rule = cf::IconSet{"5Quarters", {}, false, true};
  EXPECT_EQ(icon("A1"), 0u);
  EXPECT_EQ(icon("A4"), 4u);  // 0, 20, 40, 60, 80 percent
  // 40 sits exactly on the third default threshold and gets icon 2, so reaching a threshold is
  // enough.
  EXPECT_EQ(icon("A2"), 2u);
}

TEST_F(CfEval, PriorityStopIfTrueAndCombining) {
  put("A1", num(5));
  Style red = filled(0xFF0000);
  // Red brings a fill and a left border and nothing else, so what the other style adds can be told
  // apart from what it must not replace.
  red.borders.left = {BorderLineStyle::Thin, Color::from_rgb(1)};
  Style blue = filled(0x0000FF);
  blue.font.bold = true;
  blue.font.underline = Underline::Double;
  blue.font.color = Color::from_rgb(0x123456);
  blue.num_fmt = shared_str_from("0.00");
  blue.borders.left = {BorderLineStyle::Thick, Color::from_rgb(2)};
  blue.borders.right = {BorderLineStyle::Thick, Color::from_rgb(2)};
  // Listed second but of priority 1: it comes first.
  add("A1", cf::NoErrors{blue}, 2);
  // In the list blue is at index 0 and red at index 1. The changes further down use these indexes,
  // which are not the order of priority.
  add("A1", cf::NoErrors{red}, 1);
  auto got = at("A1");
  ASSERT_TRUE(got && got->style);
  EXPECT_EQ(got->style->fill.fg, Color::from_rgb(0xFF0000)) << "the first fill stays";
  // Red says nothing about the font or the number format, so these are taken from blue: styles are
  // combined property by property, not as a whole.
  EXPECT_TRUE(got->style->font.bold);
  EXPECT_EQ(got->style->font.underline, Underline::Double);
  EXPECT_EQ(got->style->font.color, Color::from_rgb(0x123456));
  EXPECT_EQ(got->style->num_fmt, "0.00");
  // Borders are combined side by side. Red already has the left line and keeps it; the right one
  // is still free and comes from blue.
  EXPECT_EQ(got->style->borders.left.style, BorderLineStyle::Thin);
  EXPECT_EQ(got->style->borders.right.style, BorderLineStyle::Thick);

  // A later style without a left line ends the border visit at once.
  blue.borders.left = {};
  sheet().cond_formats[0].rule = cf::NoErrors{blue};
  // Blue still has a right line, but it is not reached once its left line is missing.
  EXPECT_EQ(at("A1")->style->borders.right.style, BorderLineStyle::None);

  // Stop if true: the second is not evaluated.
  sheet().cond_formats[1].stop_if_true = true;
  got = at("A1");
  EXPECT_FALSE(got->style->font.bold);
  EXPECT_EQ(got->style->fill.fg, Color::from_rgb(0xFF0000));

  // A rule that does not match does not stop anything; equal priorities keep
  // list order.
  book = Workbook();
  put("A1", num(5));
  // A 5 is no error, so this rule fails and its stop flag has no effect.
  add("A1", cf::Errors{filled(0xFF0000)}, 1, true);
  add("A1", cf::NoErrors{bold()}, 3);
  // Bold has the same priority and was added first, so it is applied before italic stops the walk.
  // The green fill at priority 4 is then not reached.
  add("A1", cf::NoErrors{italic()}, 3, true);
  add("A1", cf::NoErrors{filled(0x00FF00)}, 4);
  got = at("A1");
  EXPECT_TRUE(got->style->font.bold);
  EXPECT_TRUE(got->style->font.italic);
  EXPECT_EQ(got->style->fill.pattern, FillPattern::None);
}

TEST_F(CfEval, StylesScalesBarsAndIconsTogether) {
  put_numbers("A1", {1, 9});
  add("A1:A2", cf::IconSet{"3Arrows", {}, false, true}, 1);
  // The stop flag belongs to a style rule but ends the walk for the other kinds as well. The icon
  // survives because its priority puts it before the stop.
  add("A1:A2", cf::NoErrors{bold()}, 2, true);
  add("A1:A2", cf::ColorScale{{{CfValueKind::min(), Color::from_rgb(0)}, {CfValueKind::max(), Color::from_rgb(0xFFFFFF)}}}, 3);
  const auto got = at("A2");
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->icon);
  EXPECT_TRUE(got->style && got->style->font.bold);
  EXPECT_FALSE(got->color_scale) << "stop-if-true ends the walk before the scale";
}

TEST_F(CfEval, NothingToSay) {
  CondFormatStatsCache cache;
  EXPECT_FALSE(evaluate_cell_conditional_formats(cache, book, 0, 0, 0)) << "no formats";
  EXPECT_FALSE(evaluate_cell_conditional_formats(cache, book, 3, 0, 0)) << "no such sheet";
  put("A1", num(1));
  // An outside range and a rule that fails both lead to no result at all, so a caller can tell
  // "nothing to draw" by the missing value.
  add("B1:B3", cf::NoErrors{bold()});
  add("A1", cf::Errors{bold()});
  sheet().cond_formats.push_back(CondFormat{{}, cf::NoErrors{bold()}, 0, false});  // covers nothing
  EXPECT_FALSE(at("A1")) << "outside every range, or nothing matched";
  EXPECT_FALSE(at("C1"));
  // The counterpart to the checks above: inside the range even an empty cell matches "no errors".
  EXPECT_TRUE(at("B2"));
}

TEST_F(CfEval, StatisticsOncePerCacheOverTheUsedRange) {
  // Whole columns: only the used range is visited, and of each range at
  // most 2,000,000 positions, row by row: B1000001 lies past them.
  put("A1", num(1));
  put("B1000001", num(100));
  // The used range is two columns wide, so 2,000,000 positions end after row 1,000,000. The 100 in
  // B1000001 is the next row and is left out, which makes the 1 in A1 the top value.
  add("A:B", cf::Top10{false, false, 1, bold()});
  CondFormatStatsCache cache;
  ASSERT_TRUE(evaluate_cell_conditional_formats(cache, book, 0, 0, 0));
  ASSERT_NE(cache.find(0), nullptr);
  EXPECT_EQ(cache.find(0)->numbers, std::vector<double>{1});

  // The cache keeps what it gathered for the rest of its pass.
  put("A2", num(50));
  // A2 now holds 50, but the old cache still knows just the 1, so A1 stays on top within this
  // pass.
  EXPECT_TRUE(evaluate_cell_conditional_formats(cache, book, 0, 0, 0));
  EXPECT_TRUE(styled("A2")) << "a new cache sees the change";
  EXPECT_FALSE(styled("A1"));
  // A cache kept past a change of the format list starts afresh rather than
  // reading past it.
  add("C1", cf::NoErrors{italic()});
  EXPECT_TRUE(evaluate_cell_conditional_formats(cache, book, 0, 0, 2));
  sheet().cond_formats.clear();
  EXPECT_FALSE(evaluate_cell_conditional_formats(cache, book, 0, 0, 2));
  // The new format takes index 0, where the cache earlier held statistics of another rule; an
  // answer based on those would be wrong.
  add("A1", cf::Expression{"A1=1", bold()});
  EXPECT_TRUE(evaluate_cell_conditional_formats(cache, book, 0, 0, 0));

  // A cell covered by two ranges of one format counts twice; spilled
  // values count as the sheet shows them.
  book = Workbook();
  put("A1", text("a"));
  // The value "b" is held as a spill at A2, not as a stored cell, with A1 as the origin of the
  // spill.
  sheet().spills.put({1, 0}, text("b"));
  sheet().spill_ranges[{0, 0}] = range("A1:A2");
  // A1 lies in both ranges, so its "a" is counted twice and it is a duplicate of itself. A2 is
  // covered once and stays single.
  add("A1:A2 A1", cf::Duplicate{bold()});
  EXPECT_TRUE(styled("A1"));
  EXPECT_FALSE(styled("A2"));
  CondFormatStatsCache stats;
  evaluate_cell_conditional_formats(stats, book, 0, 0, 0);
  EXPECT_EQ(stats.find(0)->text_counts.at("b"), 1u);
}

class CfTimePeriod : public CfEval {
protected:
  // Held as a member, so the zone is in force before the test body starts and until the fixture is
  // destroyed.
  test::ScopedTimeZone zone_{"CET-1CEST,M3.5.0,M10.5.0/3"};  // Rome, without tzdata
};

TEST_F(CfTimePeriod, DaysWeeksAndMonthsOfTheLocalClock) {
  // 2024-01-10 23:30 UTC is Thursday 2024-01-11 00:30 in Rome: serial 45302;
  // its week starts on Sunday 45298.
  ScopedClock clock([] { return int64_t(1'704'929'400'000); });
  struct Case {
    const char* period;
    std::vector<std::pair<double, bool>> days;
  };
  // By UTC the day would still be 45301, so "today" at 45302 shows that the local date is used. A
  // time of day such as .99 belongs to its day. "last7Days" includes today, from 45296 to 45302.
  // Months go by the calendar: January ends at 45322 and February 2024 has 29 days, up to 45351.
  // Period names must match in case, so "Today" matches nothing.
  const Case cases[] = {
      {"today", {{45302, true}, {45302.99, true}, {45301, false}}},
      {"yesterday", {{45301, true}, {45302, false}}},
      {"tomorrow", {{45303, true}, {45302, false}}},
      {"last7Days", {{45295, false}, {45296, true}, {45302, true}, {45303, false}}},
      {"lastWeek", {{45290, false}, {45291, true}, {45297, true}, {45298, false}}},
      {"thisWeek", {{45297, false}, {45298, true}, {45304, true}, {45305, false}}},
      {"nextWeek", {{45304, false}, {45305, true}, {45311, true}, {45312, false}}},
      {"lastMonth", {{45261, true}, {45291, true}, {45292, false}, {45260, false}}},
      {"thisMonth", {{45292, true}, {45322, true}, {45323, false}}},
      {"nextMonth", {{45323, true}, {45351, true}, {45352, false}}},
      {"Today", {{45302, false}}},
  };
  for (const Case& c : cases) {
    for (const auto& [day, expect] : c.days) {
      SCOPED_TRACE(std::string(c.period) + " " + std::to_string(day));
      book = Workbook();
      put("A1", num(day));
      add("A1", cf::TimePeriod{c.period, bold()});
      EXPECT_EQ(styled("A1"), expect);
    }
  }
  book = Workbook();
  put("A1", text("45302"));
  add("A1", cf::TimePeriod{"today", bold()});
  EXPECT_FALSE(styled("A1")) << "a text is no date";
}

TEST_F(CfTimePeriod, MonthsAcrossTheYearEndAnd1904Dates) {
  // 2023-12-15 12:00 UTC: next month is January 2024.
  ScopedClock clock([] { return int64_t(1'702'641'600'000); });
  // From December the month after is in the next year, so the year has to move on with the month.
  put("A1", num(45292));  // 2024-01-01
  add("A1", cf::TimePeriod{"nextMonth", bold()});
  EXPECT_TRUE(styled("A1"));
  // Serials in the 1904 system are smaller by 1462, so the same day is 43830. A rule that ignored
  // the workbook's date system would look for 45292 and miss it.
  book.date_system = DateSystem::D1904;
  put("A1", num(45292 - 1462));  // the same day in the 1904 system
  EXPECT_TRUE(styled("A1"));
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Formats over the same ranges share their statistics; numbers are counted
// for duplicates by the text they show, together with equal texts.
TEST_F(CfEval, SharedStatisticsAndNumbersCountedAsTheirTexts) {
  // Negative zero and zero are separate entries that should count as equal if they show the same
  // text.
  put_numbers("A1", {1, 2, 1, 0.5, -0.0, 0});
  put("A7", text("1"));
  put("A8", text("X"));
  put("A9", text("x"));
  add("A1:A9", cf::Top10{false, false, 1, bold()});
  add("A1:A9", cf::Duplicate{italic()});
  // This range ends one row earlier, at A8, so it needs statistics of its own.
  add("A1:A8", cf::Unique{italic()});
  CondFormatStatsCache cache;
  for (uint32_t r = 0; r < 9; ++r) evaluate_cell_conditional_formats(cache, book, 0, r, 0);
  ASSERT_NE(cache.find(0), nullptr);
  // The pointers are compared, so this checks that the two formats share one object and not merely
  // equal contents.
  EXPECT_EQ(cache.find(0), cache.find(1)) << "same ranges, one gathering";
  EXPECT_NE(cache.find(0), cache.find(2));
  const auto& counts = cache.find(1)->text_counts;
  EXPECT_EQ(counts.at("1"), 3u) << "two numbers and a text";
  EXPECT_EQ(counts.at("2"), 1u);
  EXPECT_EQ(counts.at("0.5"), 1u);
  // Keys are folded to lower case, so "X" and "x" are found under "x".
  EXPECT_EQ(counts.at("x"), 2u);
  const auto shown_zero = Value::number(-0.0).display_text();
  // How negative zero is displayed is left open. If it shows as "0", both zeros are already under
  // that key and 0 is added; otherwise its own key is added. Either way the total is 2.
  EXPECT_EQ(counts.at("0") + (shown_zero == "0" ? 0u : counts.at(fold_lower(shown_zero))), 2u);
  // Looks at italic alone, because the top-value rule sets bold and would blur the answer.
  const auto italic_at = [&](const char* a1) {
    CondFormatStatsCache fresh;
    const CellRef c = cell(a1);
    const auto got = evaluate_cell_conditional_formats(fresh, book, 0, c.row, c.col);
    return got && got->style && got->style->font.italic;
  };
  EXPECT_TRUE(italic_at("A1"));   // 1, like A3 and A7
  EXPECT_TRUE(italic_at("A7"));   // the text "1"
  EXPECT_TRUE(italic_at("A2"));   // 2 alone: unique
  EXPECT_TRUE(italic_at("A8"));   // X and x: duplicates of each other
}

// One cache carries a rule formula from cell to cell, in any order and near
// every edge of the sheet; each answer must be the one the formula moved
// to that cell alone gives (its text moved, parsed and evaluated afresh).
TEST_F(CfEval, MovedRuleFormulasMatchTheFormulaMovedToEachCell) {
  // The values lie near two opposite corners of the sheet, so formulas moved towards an edge have
  // something to read there.
  put("A1", num(3));
  put("B2", num(-4));
  put("C3", text("x"));
  put("XFC1048575", num(9));
  put("XFD1048576", num(10));
  struct Case {
    const char* formula;
    const char* anchor;  // the top-left cell of the format's range
  };
  // The shapes differ in how they react to a move: relative, fixed, a rectangle, whole columns and
  // rows, and references to the last row or cell that fall off the sheet when moved down or right.
  const Case cases[] = {
      {"A1>0", "A1"},
      {"B2<A1", "B2"},            // references above and left of the anchor
      {"ISNUMBER(XFD1048576)", "A1"},  // off the sheet for every other cell
      {"A1<>$A$1", "C3"},
      {"SUM(A1:B2)+$B$2>0", "B2"},
      {"COUNT(A:A)+COUNT(1:1)>0", "A1"},
      {"ISERROR(A1048576)", "A1"},
      {"B2=\"\"", "A1"},
  };
  // The order jumps between corners and returns to A1, B2 and the last cell, so a formula carried
  // along must recover after it has been off the sheet.
  const char* cells[] = {"A1",         "B2",         "C3",         "A1048576", "XFD1",      "XFD1048576", "B1",
                         "A2",         "XFC1048575", "D4",         "A1",       "XFD1048575", "C1048576",   "B2",
                         "XFD1048576", "A1048575",   "XFC1048576", "E1",       "A3"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    sheet().cond_formats.clear();
    const RangeRef whole = RangeRef::whole_sheet();
    const CellRef anchor = cell(c.anchor);
    // The first range sets the anchor. The whole sheet is added as a second range so that cells
    // above and left of the anchor are covered as well; for them the formula has to move
    // backwards.
    sheet().cond_formats.push_back(
        CondFormat{{RangeRef{anchor, whole.end}, whole}, cf::Expression{c.formula, bold()}, 1, false});
    // One cache for all cells of a formula, unlike `at`, since what is carried over between cells
    // is the thing being tested.
    CondFormatStatsCache cache;
    for (const char* a1 : cells) {
      SCOPED_TRACE(a1);
      const CellRef at = cell(a1);
      const std::string moved = relocate_formula_text(c.formula, anchor, at);
      const Value expected = evaluate_formula_text(book, 0, at.row, at.col, "=" + moved);
      // The conversion can fail, for example on an error, and then there is no truth value. Such a
      // cell counts as not matched, the same as FALSE.
      const auto truth = expected.to_bool();
      const auto got = evaluate_cell_conditional_formats(cache, book, 0, at.row, at.col);
      EXPECT_EQ(got.has_value(), truth && *truth) << moved;
    }
  }
}

}  // namespace
}  // namespace tavix
