// The column filter popup's value list: distinct shown texts in order, the
// ticks of the current criterion, blanks, date parts and colours; and the
// colour filters that the popup sends back.
#include "sheet/engine/filter_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "sheet/core/input.h"
#include "sheet/core/text.h"
#include "sheet/engine/cmd/edit_find.h"
#include "sheet/engine/queries.h"
#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/numfmt/format.h"

namespace tavix {
namespace {

// Builds a one-column table under a header, asks `column_filter_values` for its list and compares
// texts, ticks, blanks, dates and colours with the expected ones. Several tests then send listed
// entries back through `data.filterBy` and check which rows end up hidden, so the list and the
// filter must agree on what an entry means. `column` records the height that `list` reads, so it
// has to run before `list`. A random test checks the same function against a slow, plain rebuild
// of the list, and the last one checks that theme tints survive the trip through JSON.
class FilterValuesTest : public EditFixture {
 protected:
  // A header in A1 over the inputs in A2 downwards.
  void column(const std::vector<std::string>& inputs) {
    type("A1", "Header");
    // An empty input types nothing but still takes up its row: {"x", "", "x"} gives A1:A4 with A3
    // left blank.
    for (std::size_t i = 0; i < inputs.size(); ++i)
      if (!inputs[i].empty()) type("A" + std::to_string(i + 2), inputs[i]);
    // Counts the header too, so `rows - 1` is the zero-based index of the last row.
    rows = uint32_t(inputs.size()) + 1;
  }
  ColumnFilterList list() {
    return column_filter_values(*window().workbook, sheet(), RangeRef::from_corners(0, 0, rows - 1, 0), 0);
  }
  // Marks an unticked entry with a trailing " -", so that one vector comparison checks order and
  // ticks together.
  static std::vector<std::string> texts(const ColumnFilterList& l) {
    std::vector<std::string> out;
    for (const FilterListValue& v : l.values) out.push_back(v.text + (v.included ? "" : " -"));
    return out;
  }
  uint32_t rows = 1;
};

TEST_F(FilterValuesTest, DistinctTextsInValueOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> cells;
    std::vector<std::string> expected;
    bool blanks;
  };
  const std::vector<Case> cases = {
      {"numbers by value, not by text", {"10", "9", "100", "9"}, {"9", "10", "100"}, false},
      {"numbers before texts before booleans", {"TRUE", "b", "2", "A"}, {"2", "A", "b", "TRUE"}, false},
      {"texts ignore case, the first spelling stays", {"rosso", "Verde", "ROSSO"}, {"rosso", "Verde"}, false},
      {"blank cells are no value", {"x", "", "x"}, {"x"}, true},
      {"nothing but blanks", {"", ""}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the cells of the case before; eight rows are more than the header and the longest
    // input need, so nothing old is left in column A.
    for (uint32_t r = 0; r < 8; ++r) sheet_mut().cells.remove(r, 0);
    column(c.cells);
    const ColumnFilterList l = list();
    EXPECT_EQ(texts(l), c.expected);
    EXPECT_EQ(l.has_blanks, c.blanks);
  }
}

TEST_F(FilterValuesTest, TicksFollowTheColumnsValuesCriterion) {
  column({"a", "b", "", "c"});
  run("data.filter", {{"range", "A1:A5"}});
  // A filter without a criterion on the column ticks the texts and the blanks alike.
  EXPECT_EQ(texts(list()), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(list().blanks_included);
  // "A" has to tick the entry "a", so the values of a criterion are matched without regard to
  // case.
  run("data.filterBy", {{"column", "A"}, {"values", JsonValue::array({"A", "c"})}, {"blanks", false}});
  // "b" stays in the list although the filter leaves it out; otherwise the user could not tick it
  // again.
  EXPECT_EQ(texts(list()), (std::vector<std::string>{"a", "b -", "c"}));
  EXPECT_FALSE(list().blanks_included);
  // Another kind of criterion ticks everything.
  run("data.filterBy", {{"column", "A"}, {"custom", {{"op", "<>"}, {"value", "b"}}}});
  // The custom criterion excludes "b", yet "b" comes back ticked: ticks are worked out from a
  // values criterion, not from which rows are visible.
  EXPECT_EQ(texts(list()), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(FilterValuesTest, ShownTextsAndDates) {
  column({"1.5", "2024-03-15", "2023-01-02"});
  // Only A2 gets the two-decimal format, so the number 1.5 shows as "1.50" there.
  select("A2");
  run("home.numberFormat", {{"code", "0.00"}});
  const ColumnFilterList l = list();
  // Dates are ordered as the numbers behind them: 1.5 first, then 2023 before 2024, although 2024
  // was typed first.
  ASSERT_EQ(l.values.size(), 3u);
  EXPECT_EQ(l.values[0].text, "1.50");  // the shown text, which the filter compares
  EXPECT_FALSE(l.values[0].date);
  ASSERT_TRUE(l.values[1].date);
  EXPECT_EQ(*l.values[1].date, (FilterDate{2023, 1, 2}));
  ASSERT_TRUE(l.values[2].date);
  EXPECT_EQ(*l.values[2].date, (FilterDate{2024, 3, 15}));
  // Sending the shown text back keeps exactly that row.
  run("data.filterBy", {{"column", "A"}, {"values", JsonValue::array({l.values[0].text})}});
  // `row_hidden` counts from zero, so row 1 is A2, the cell showing "1.50", and rows 2 and 3 are
  // the two dates.
  EXPECT_FALSE(sheet().row_hidden(1));
  EXPECT_TRUE(sheet().row_hidden(2));
  EXPECT_TRUE(sheet().row_hidden(3));
}

TEST_F(FilterValuesTest, ColoursFoundAndFilteredBy) {
  column({"a", "b", "c"});
  select("A2");
  run("home.fillColor", {{"color", "#FFFF00"}});
  select("A3");
  // One fill is a plain RGB colour and the other a tinted theme colour, so both forms go through
  // the list and back into the filter.
  run("home.fillColor", {{"color", {{"theme", 4}, {"tint", 0.4}}}});
  run("home.fontColor", {{"color", "#C00000"}});
  const ColumnFilterList l = list();
  // A4 has no fill and adds no entry; likewise, the two cells with an untouched font colour add
  // none to `font_colours`.
  ASSERT_EQ(l.fill_colours.size(), 2u);
  EXPECT_EQ(l.fill_colours[0].rgb, 0xFFFF00u);
  ASSERT_EQ(l.font_colours.size(), 1u);
  EXPECT_EQ(l.font_colours[0].rgb, 0xC00000u);
  run("data.filter", {{"range", "A1:A4"}});
  // Each pass replaces the column's criterion: fill 0 keeps A2, fill 1 keeps A3, and A4, which has
  // no fill, is hidden both times.
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const std::optional<JsonValue> colour = filter_colour_json(l.fill_colours[i].color);
    ASSERT_TRUE(colour);
    run("data.filterBy", {{"column", "A"}, {"fillColor", *colour}});
    EXPECT_EQ(sheet().row_hidden(1), i != 0);
    EXPECT_EQ(sheet().row_hidden(2), i != 1);
    EXPECT_TRUE(sheet().row_hidden(3));
  }
  run("data.filterBy", {{"column", "A"}, {"fontColor", *filter_colour_json(l.font_colours[0].color)}});
  EXPECT_TRUE(sheet().row_hidden(1));
  EXPECT_FALSE(sheet().row_hidden(2));
  // The automatic colour has no JSON form, so the result is an empty optional that must be tested
  // before it is dereferenced.
  EXPECT_FALSE(filter_colour_json(Color::automatic()));
}

// The list worked out the plain way, cell by cell: each cell's shown text,
// one item per distinct (value, style) in first-met order, sorted by value
// (texts by their lower-cased form), then merged where the shown texts are
// equal but for ASCII case.
std::vector<FilterListValue> plain_list(const Workbook& wb, const Sheet& sheet, uint32_t rows, bool* blanks) {
  struct Item {
    Value value;
    std::string text;
    std::optional<FilterDate> date;
  };
  std::vector<Item> items;
  // The style is part of the key because one value can show differently: 0.5 is "0.50" under one
  // format and "50%" under another.
  std::set<std::tuple<int, StyleId, uint64_t, std::string>> seen;
  *blanks = false;
  for (uint32_t r = 1; r < rows; ++r) {
    const CellPtr cell = sheet.cell_at(r, 0);
    // A missing cell and a stored cell without a value both count as blank, whatever the style of
    // the stored one.
    if (cell == nullptr || cell->value.is_empty()) {
      *blanks = true;
      continue;
    }
    const Value& v = cell->value;
    uint64_t bits = 0;
    // -0.0 and 0.0 are equal but differ in their bits, so both are keyed as 0.0; otherwise one
    // zero would make two items.
    if (v.is_number()) bits = std::bit_cast<uint64_t>(v.as_number() == 0 ? 0.0 : v.as_number());
    if (v.is_bool()) bits = v.as_bool();
    if (v.is_error()) bits = uint64_t(v.as_error());
    // Keyed by exact spelling, so "Rosso" and "rosso" are still two items here; they are merged
    // after the sort.
    const std::string raw = v.is_text() ? std::string(v.as_text()) : std::string();
    if (!seen.insert({int(v.kind()), cell->style, bits, raw}).second) continue;
    Item item{v, cell_display_text(wb, sheet, r, 0), std::nullopt};
    const Shared<ParsedFormat> format = parsed_number_format(wb.styles->get(cell->style).num_fmt.view());
    // Date parts need both a number and a format with a date section, and are left out when the
    // number does not convert to a date.
    if (v.is_number() && has_date_section(*format))
      if (const std::optional<SerialDateTime> dt = serial_to_datetime(false, v.as_number()))
        item.date = FilterDate{dt->year, dt->month, dt->day};
    items.push_back(std::move(item));
  }
  // The sort must be stable: spellings that compare equal stay in first-met order, and the merge
  // below keeps the first of them.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.value.is_text() && b.value.is_text()) return fold_lower(a.value.as_text()) < fold_lower(b.value.as_text());
    return Value::sort_key_compare(a.value, b.value) < 0;
  });
  std::vector<FilterListValue> out;
  std::set<std::string> texts_seen;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    bool repeated = false;
    if (item.value.is_text()) {
      // Walks back over the earlier texts with the same lower-cased form, which the sort has
      // placed next to each other, and stops at the first different one. This branch does not use
      // `texts_seen`, so the text "10" stays listed beside a number shown as "10".
      for (std::size_t j = i; j-- > 0 && items[j].value.is_text() &&
                              fold_lower(items[j].value.as_text()) == fold_lower(item.value.as_text());)
        repeated = repeated || ascii_lower(items[j].text) == ascii_lower(item.text);
    } else {
      // Numbers, booleans and errors are merged by shown text: 40000 and 40000.25 fall on the same
      // day, so under "yyyy-mm-dd" they give one entry, which keeps the lower value's place.
      repeated = !texts_seen.insert(ascii_lower(item.text)).second;
    }
    if (!repeated) out.push_back({item.text, true, item.date});
  }
  return out;
}

// Compares the engine's list with `plain_list` on twelve generated columns. The seed is fixed, so
// a failing round can be run again with the same data.
TEST(FilterValuesRandom, SameListAsCellByCell) {
  const std::vector<std::string> formats = {"General", "0.00", "#,##0", "0%", "yyyy-mm-dd", "mmm yyyy",
                                            "d/m/yy h:mm", "@", "0.0;-0.0;\"zero\"", "* 0"};
  // Many of these differ in case alone, some with an accented capital, and others agree except for
  // case through their first eight letters, so a comparison that stops early would merge or
  // misplace them.
  const std::vector<std::string> words = {"Rosso", "rosso", "ROSSO", "verde", "Verde", "blu", "èlla", "Èlla",
                                          "a", "A", "ab", "abcdefghij", "ABCDEFGHIK", "abcdefgh\x01", "ABCDEFGH", "abcdefghi", "", "10",
                                          "zeta", "  spazio"};
  std::mt19937 random(4242);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    Workbook wb;
    std::vector<StyleId> styles;
    for (const std::string& code : formats) {
      Style st;
      st.num_fmt = shared_str_from(code);
      styles.push_back(wb.styles.mut().intern(st));
    }
    Sheet& sheet = wb.sheets[0].make_mut();
    // Can be 1, which leaves a header with no data rows under it.
    const uint32_t rows = 1 + random() % 3000;
    // At most 400 numbers for up to 2999 data rows, so repeated values are frequent.
    const uint32_t pool = 1 + random() % 400;  // how many distinct numbers
    sheet.cells.put(0, 0, Cell::from_value(Value::text("Header")));
    for (uint32_t r = 1; r < rows; ++r) {
      Value v;
      switch (random() % 8) {
        case 0: break;  // blank
        case 1:
        case 2: v = Value::text(std::string(words[random() % words.size()])); break;
        // Whole days plus quarter days: different values that look alike under a format without a
        // time.
        case 3: v = Value::number(40000.0 + double(random() % pool) + (random() % 4) * 0.25); break;
        // Eighths around zero: a pool of 8 runs from -0.5 to 0.375, which also reaches the
        // negative sections of the formats.
        case 4: v = Value::number((double(random() % pool) - pool / 2.0) / 8.0); break;
        case 5: v = Value::boolean(random() % 2 == 0); break;
        case 6: v = Value::error(CellError(random() % kCellErrorCount)); break;
        default: v = Value::number(random() % 2 ? 0.0 : -0.0); break;
      }
      // Half of the empty values go on to be stored as styled empty cells, so both kinds of blank
      // occur.
      if (v.is_empty() && random() % 2) continue;  // no cell at all
      Cell cell = Cell::from_value(std::move(v));
      cell.style = styles[random() % styles.size()];
      sheet.cells.put(r, 0, std::move(cell));
      if (random() % 50 == 0) sheet.rows[r].hidden = true;  // hidden rows are listed too
      // Every other table is wide, with more cells per row than column A's.
      if (round % 2 == 1)
        for (uint32_t c = 1; c <= 12; ++c) sheet.cells.put(r, c, Cell::from_value(Value::number(c)));
    }
    bool blanks = false;
    const std::vector<FilterListValue> expected = plain_list(wb, sheet, rows, &blanks);
    const ColumnFilterList got = column_filter_values(wb, sheet, RangeRef::from_corners(0, 0, rows - 1, 0), 0);
    EXPECT_EQ(got.has_blanks, blanks);
    // Stops the test on a different length, because the loop below indexes both lists.
    ASSERT_EQ(got.values.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(expected[i].text);
      EXPECT_EQ(got.values[i], expected[i]);
    }
  }
}

TEST(FilterColourJson, ThemeTintsReadBackExactly) {
  for (int tint = -1000; tint <= 1000; ++tint) {
    const Color c = Color::from_theme(5, int16_t(tint));
    const std::optional<JsonValue> j = filter_colour_json(c);
    ASSERT_TRUE(j);
    const double t = (*j)["tint"].get<double>();
    // Truncates rather than rounds, so a fraction that multiplied back to just under 7 would give
    // 6 and fail; the JSON number has to be exact enough for this.
    ASSERT_EQ(int16_t(std::trunc(t * 1000.0)), tint) << tint;
  }
}

}  // namespace
}  // namespace tavix
