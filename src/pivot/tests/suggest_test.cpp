// The data region around a cell and the layouts suggested for it.
#include "src/pivot/suggest.h"

#include <gtest/gtest.h>

#include "sheet/engine/pivot_report.h"
#include "src/pivot/tests/fixture.h"

namespace tavix::pivot {
namespace {

using test::fill;

doc::CompositeDocument with_sheet() {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  (void)d.add_sheets(0, "Dati", {"S"}, 10, 4);
  return d;
}

TEST(DataRegion, GrowsToTheTableAndStopsAtLimits) {
  doc::CompositeDocument d = with_sheet();
  fill(d, "S", {{"a", "b", ""}, {"1", "", "2"}, {"", "", ""}, {"x", "", ""}}, 2, 1);
  EXPECT_FALSE(data_region(d, "S", 0, 0));
  EXPECT_EQ(data_region(d, "S", 3, 1), (RangeRef{{2, 1}, {3, 3}}));
  EXPECT_EQ(data_region(d, "S", 5, 1), (RangeRef{{5, 1}, {5, 1}}));
  EXPECT_FALSE(suggest_pivot_layout(d, "S", 5, 1));  // one row
  EXPECT_FALSE(data_region(d, "Nessuno", 3, 1));

  doc::CompositeDocument tall = with_sheet();
  for (uint32_t r = 4990; r <= 6000; ++r) (void)tall.set_cell("S", r, 0, "v");
  EXPECT_EQ(data_region(tall, "S", 4995, 0)->end.row, 5000u);
  EXPECT_EQ(data_region(tall, "S", 5500, 0)->end.row, 5500u);
  EXPECT_EQ(data_region(tall, "S", 5500, 0)->start.row, 4990u);
}

TEST(SuggestLayout, RowsAndValuesByTheRules) {
  doc::CompositeDocument d = with_sheet();
  std::vector<std::vector<std::string>> rows{{"Cliente", "Mese", "", "Importo"}};
  const char* clients[] = {"Rossi", "Bianchi", "Verdi"};
  for (int i = 0; i < 10; ++i) rows.push_back({clients[i % 3], "m" + std::to_string(i), "z", std::to_string(i + 1)});
  fill(d, "S", rows);
  const std::optional<PivotLayout> l = suggest_pivot_layout(d, "S", 3, 1);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->source, "S!$A$1:$D$11");
  ASSERT_EQ(l->fields.size(), 3u);  // the blank header gives no field
  EXPECT_EQ(l->fields[0].name, "Cliente");
  EXPECT_EQ(l->fields[0].area, PivotArea::Rows);
  EXPECT_EQ(l->fields[1].area, PivotArea::None);  // 10 distinct over 10 rows
  EXPECT_EQ(l->fields[2].area, PivotArea::Values);
  EXPECT_TRUE(l->fields[2].numeric);
  EXPECT_EQ(l->fields[2].func, "sum");
  EXPECT_TRUE(pivot_is_complete(*l));
}

// Issue 137: a header that a formula gives names its field by the text it
// shows ("2"), never by its formula.
TEST(SuggestLayout, AFormulaHeaderNamesItsFieldByWhatItShows) {
  doc::CompositeDocument d = with_sheet();
  fill(d, "S", {{"Zona", "=1*2"}, {"n", "1"}, {"s", "2"}, {"n", "3"}});
  d.recalc_all();
  const std::optional<PivotLayout> l = suggest_pivot_layout(d, "S", 1, 0);
  ASSERT_TRUE(l);
  ASSERT_EQ(l->fields.size(), 2u);
  EXPECT_EQ(l->fields[1].name, "2");
}

TEST(SuggestLayout, ValueFieldByMagnitude) {
  doc::CompositeDocument d = with_sheet();
  fill(d, "S", {{"Zona", "A", "B", "C"}, {"n", "1", "2", "-50"}, {"s", "2", "1", "-50"}, {"n", "3", "3", "1"}});
  std::optional<PivotLayout> l = suggest_pivot_layout(d, "S", 0, 0);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->fields[3].area, PivotArea::Values);  // large negative amounts win
  fill(d, "S", {{"0", "0", "0"}, {"0", "0", "0"}, {"0", "0", "0"}}, 1, 3);
  l = suggest_pivot_layout(d, "S", 0, 0);
  EXPECT_EQ(l->fields[2].area, PivotArea::Values);  // A and B tie: the right one
  EXPECT_EQ(l->fields[1].area, PivotArea::None);

  doc::CompositeDocument texts = with_sheet();
  fill(texts, "S", {{"X", "Y"}, {"a", "b"}, {"c", "d"}});
  l = suggest_pivot_layout(texts, "S", 0, 0);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->fields[0].area, PivotArea::Rows);  // no qualifying column: the leftmost text one
  EXPECT_FALSE(pivot_is_complete(*l));
}

// The source of a new pivot: a chosen range as it is; else the table from
// its own header row (a title above it left out) without edge columns that
// have no header, which insert.pivotTable would refuse.
TEST(SourceRegion, StartsAtTheTablesHeaderRowAndKeepsNamedColumns) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> cells;
    uint32_t row, col;
    std::optional<RangeRef> selected;
    std::optional<RangeRef> want;
  };
  const std::vector<std::vector<std::string>> titled = {
      {"Vendite 2026", "", "", ""}, {"Zona", "Mese", "Importo", ""}, {"Nord", "gen", "10", "da verificare"},
      {"Sud", "feb", "5", ""}, {"Nord", "mar", "2", "ok"}};
  const Case cases[] = {
      {"a title right above the headers", titled, 3, 1, std::nullopt, RangeRef{{1, 0}, {4, 2}}},
      {"entered on the title", titled, 0, 0, std::nullopt, RangeRef{{1, 0}, {4, 2}}},
      {"a one-cell selection is the active cell", titled, 3, 1, RangeRef::single({3, 1}), RangeRef{{1, 0}, {4, 2}}},
      {"a chosen range", titled, 2, 0, RangeRef{{1, 0}, {3, 1}}, RangeRef{{1, 0}, {3, 1}}},
      {"whole columns stop at the used cells", titled, 2, 0, RangeRef{{0, 0}, {1048575, 2}}, RangeRef{{0, 0}, {4, 2}}},
      {"a header on the left edge missing", {{"", "Zona", "Importo"}, {"x", "Nord", "1"}, {"y", "Sud", "2"}}, 1, 1,
       std::nullopt, RangeRef{{0, 1}, {2, 2}}},
      {"an empty header inside stays (the engine says why)",
       {{"Zona", "", "Importo"}, {"Nord", "x", "1"}, {"Sud", "y", "2"}}, 1, 1, std::nullopt, RangeRef{{0, 0}, {2, 2}}},
      {"headers over a full first row are kept", {{"A", "B"}, {"1", "2"}, {"3", "4"}}, 0, 0, std::nullopt,
       RangeRef{{0, 0}, {2, 1}}},
      {"an empty cell", titled, 8, 3, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::CompositeDocument d = with_sheet();
    fill(d, "S", c.cells);
    EXPECT_EQ(pivot_source_region(d, "S", c.row, c.col, c.selected), c.want);
  }
  doc::CompositeDocument d = with_sheet();
  fill(d, "S", titled);
  const std::optional<PivotLayout> l = suggest_pivot_layout(d, "S", 2, 0);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->source, "S!$A$2:$C$5");
  EXPECT_TRUE(load_pivot_source_columns(d.workbook(), l->source, 0, nullptr));
}

// A column of dates holds numbers, but its sum is no amount: the first
// value field is the amounts even where the dates are larger numbers.
TEST(SuggestLayout, ADateColumnIsNeverTheValueField) {
  doc::CompositeDocument d = with_sheet();
  fill(d, "S", {{"Data", "Cliente", "Importo"}, {"2026-01-05", "Rossi", "10"}, {"2026-02-05", "Bianchi", "5"},
                {"2026-04-07", "Rossi", "3"}});
  ASSERT_TRUE(d.find_sheet("S")->value_at(1, 0).is_number());
  const std::optional<PivotLayout> l = suggest_pivot_layout(d, "S", 0, 0);
  ASSERT_TRUE(l);
  EXPECT_TRUE(l->fields[0].numeric);
  EXPECT_EQ(l->fields[0].area, PivotArea::None);
  EXPECT_EQ(l->fields[1].area, PivotArea::Rows);
  EXPECT_EQ(l->fields[2].area, PivotArea::Values);
}

TEST(Recommended, SuggestionsBecomeCompleteLayouts) {
  PivotLayout first;
  first.source = "S!$A$1:$C$4";
  first.fields = {{"Zona", "sum", false, PivotArea::Rows}, {"Mese", "sum", false, PivotArea::None},
                  {"Importo", "sum", true, PivotArea::Values}};
  first.grand_totals = false;
  const auto l = layout_from_suggestion(
      first, JsonValue::parse(R"({"rows":["Mese"],"columns":[{"field":"Zona"}],"values":[{"field":"Importo","func":"average"}]})"));
  ASSERT_TRUE(l);
  EXPECT_TRUE(l->grand_totals);
  EXPECT_EQ(l->fields[0].area, PivotArea::Columns);
  EXPECT_EQ(l->fields[1].area, PivotArea::Rows);
  EXPECT_EQ(l->fields[2].func, "average");
  EXPECT_FALSE(layout_from_suggestion(first, JsonValue::parse(R"({"rows":["Mese"]})")));

  doc::CompositeDocument d = test::sales();
  const std::vector<PivotLayout> rec = recommended_pivot_layouts(d, "Vendite", 1, 1);
  EXPECT_FALSE(rec.empty());
  for (const PivotLayout& r : rec) EXPECT_TRUE(pivot_is_complete(r));
  doc::CompositeDocument empty = with_sheet();
  EXPECT_TRUE(recommended_pivot_layouts(empty, "S", 0, 0).empty());
}

// A new pivot opens with the first layout when it is complete; a table of
// dates and amounts, where the fixed rules find no row field, opens with
// the engine's first recommendation that is complete; a table the engine
// recommends nothing complete for keeps the first layout.
TEST(NewPivotLayout, FirstLayoutOrTheFirstCompleteRecommendation) {
  doc::CompositeDocument sales = test::sales();
  const std::optional<PivotLayout> first = suggest_pivot_layout(sales, "Vendite", 1, 1);
  ASSERT_TRUE(first && pivot_is_complete(*first));
  const std::optional<PivotLayout> opened = new_pivot_layout(sales, "Vendite", 1, 1);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->fields, first->fields);

  doc::CompositeDocument dated = with_sheet();
  fill(dated, "S", {{"Data", "Importo"}, {"2026-01-05", "10"}, {"2026-02-05", "5"}, {"2026-04-07", "3"}});
  const std::optional<PivotLayout> plain = suggest_pivot_layout(dated, "S", 0, 0);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(pivot_is_complete(*plain));
  const std::optional<PivotLayout> by_date = new_pivot_layout(dated, "S", 0, 0);
  ASSERT_TRUE(by_date);
  EXPECT_TRUE(pivot_is_complete(*by_date));
  EXPECT_EQ(by_date->fields[0].area, PivotArea::Rows);
  EXPECT_EQ(by_date->fields[1].area, PivotArea::Values);
  EXPECT_EQ(by_date->fields[1].func, "sum");

  doc::CompositeDocument words = with_sheet();
  fill(words, "S", {{"Nome", "Citta"}, {"Anna", "Roma"}, {"Bruno", "Roma"}, {"Carla", "Pisa"}});
  const std::optional<PivotLayout> kept = new_pivot_layout(words, "S", 0, 0);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->fields, suggest_pivot_layout(words, "S", 0, 0)->fields);
  EXPECT_FALSE(new_pivot_layout(words, "S", 6, 3));  // an empty cell: no table
}

}  // namespace
}  // namespace tavix::pivot

namespace tavix::pivot {
namespace {

TEST(DefaultRowField, FewestDistinctTextColumnThatGroups) {
  // 10 data rows: a column with every value different and one with a single
  // value do not group; numbers are never the row field.
  const SourceColumn columns[] = {{10, false}, {1, false}, {4, false}, {3, true}, {4, false}, {2, false}};
  EXPECT_EQ(default_row_field(columns, 10), std::optional<std::size_t>(5));
  EXPECT_EQ(default_row_field(std::span(columns, 5), 10), std::optional<std::size_t>(2)) << "the leftmost of equals";
  EXPECT_EQ(default_row_field(std::span(columns, 5), 10, 3), std::optional<std::size_t>(4)) << "from the start column";
  EXPECT_EQ(default_row_field(std::span(columns, 2), 10), std::nullopt);
}

TEST(FirstCompleteSuggestion, SkipsSuggestionsThatMakeNoCompleteLayout) {
  PivotLayout first;
  for (const char* name : {"Zona", "Mese", "Importo"}) first.fields.push_back(PivotLayoutField{name});
  const JsonValue list = JsonValue::parse(
      R"([{"rows": ["Zona"]}, {"columns": ["Mese"], "values": [{"field": "Importo", "func": "average"}]},
          {"rows": ["Zona"], "values": [{"field": "Importo"}]}])");
  const std::optional<PivotLayout> got = first_complete_suggestion(list, first);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->fields[0].area, PivotArea::None);
  EXPECT_EQ(got->fields[1].area, PivotArea::Columns);
  EXPECT_EQ(got->fields[2].area, PivotArea::Values);
  EXPECT_EQ(got->fields[2].func, "average");
  EXPECT_FALSE(first_complete_suggestion(JsonValue::parse(R"([{"rows": ["Zona"]}])"), first));
  EXPECT_FALSE(first_complete_suggestion(JsonValue(3), first));
}

}  // namespace
}  // namespace tavix::pivot
