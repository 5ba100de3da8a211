// Pivot layouts: completeness, summaries, the commands they make, reading a
// pivot back and the captions, widths and block size of a pivot sheet.
#include "src/pivot/layout.h"

#include <gtest/gtest.h>

#include "src/pivot/suggest.h"
#include "src/pivot/tests/fixture.h"

namespace tavix::pivot {
namespace {

using test::sales;
using test::shown;
using test::fill;

// Every field starts as a non-numeric "sum"; tests that need another function set it by index
// afterwards, so the order of the list matters. The source is fixed, and names such as Regione or
// Cliente need not exist in it as long as the layout is not applied.
PivotLayout layout_of(std::vector<std::pair<std::string, PivotArea>> fields) {
  PivotLayout l;
  l.source = "Vendite!$A$1:$C$7";
  for (auto& [name, area] : fields) l.fields.push_back(PivotLayoutField{name, "sum", false, area});
  return l;
}

TEST(PivotLayout, CompleteNeedsValuesAndRowsOrColumns) {
  using A = PivotArea;
  EXPECT_FALSE(pivot_is_complete(layout_of({{"Importo", A::Values}})));
  // A filter field does not stand in for a row or column field.
  EXPECT_FALSE(pivot_is_complete(layout_of({{"Importo", A::Values}, {"Zona", A::Filters}})));
  EXPECT_FALSE(pivot_is_complete(layout_of({{"Zona", A::Rows}})));
  EXPECT_TRUE(pivot_is_complete(layout_of({{"Importo", A::Values}, {"Zona", A::Columns}})));
  EXPECT_TRUE(pivot_is_complete(layout_of({{"Importo", A::Values}, {"Zona", A::Rows}})));
}

TEST(PivotLayout, SummaryInBothLanguages) {
  PivotLayout l = layout_of({{"Regione", PivotArea::Rows},
                             {"Importo", PivotArea::Values},
                             {"Cliente", PivotArea::Values},
                             {"Mese", PivotArea::Columns}});
  l.fields[2].func = "count";
  // Values come first in layout order, joined by the word for "and", then the row field before the
  // column field. The flag picks the language: false is Italian, true English.
  EXPECT_EQ(pivot_summary(l, false), "Somma di Importo e Conteggio di Cliente per Regione e Mese");
  EXPECT_EQ(pivot_summary(l, true), "Sum of Importo and Count of Cliente by Regione and Mese");
  // A function name without a label of its own, here "median", falls back to the label of the sum.
  EXPECT_EQ(summary_label("median", false), "Somma");
  EXPECT_EQ(summary_label("max", true), "Max");
  EXPECT_EQ(pivot_value_label("average", "Importo", false), "Media di Importo");
  EXPECT_EQ(pivot_value_label("min", "Importo", true), "Min of Importo");
  EXPECT_EQ(pivot_value_label("median", "Importo", false), "Somma di Importo");
}

// The fields are listed out of area order on purpose: each must land in the list of its own area,
// and Nota, which has no area, in none of them.
TEST(PivotLayout, InsertArgumentsFollowLayoutOrder) {
  PivotLayout l = layout_of({{"Zona", PivotArea::Filters},
                             {"Mese", PivotArea::Rows},
                             {"Importo", PivotArea::Values},
                             {"Cliente", PivotArea::Columns},
                             {"Nota", PivotArea::None}});
  l.fields[2].func = "average";
  const JsonValue a = insert_pivot_args("Pivot1", l, false);
  EXPECT_EQ(a["source"], "Vendite!$A$1:$C$7");
  // The report starts at A1 of the sheet, and that sheet's name also serves as the pivot's name.
  EXPECT_EQ(a["destination"], "Pivot1!A1");
  EXPECT_EQ(a["name"], "Pivot1");
  EXPECT_EQ(a["rows"], JsonValue::array({"Mese"}));
  EXPECT_EQ(a["columns"], JsonValue::array({"Cliente"}));
  EXPECT_EQ(a["filters"], JsonValue::array({"Zona"}));
  EXPECT_EQ(a["values"], JsonValue::parse(R"([{"field":"Importo","func":"average","name":"Media di Importo"}])"));
}

TEST(PivotLayout, ReadBackFromFieldsResult) {
  // Covers the mixed shapes the reader accepts: an area entry may be a plain name or an object
  // with "field". Entries of the wrong type, the 7 among the fields and "bad" among the values,
  // are skipped without failing the whole read.
  const JsonValue r = JsonValue::parse(R"({"source":"S!A1:D9",
    "fields":[{"name":"Zona"},{"name":"Importo","numeric":true},{"name":"Mese"},{"name":"Tipo"},7,{"name":"X"}],
    "rows":["Zona"],"columns":[{"field":"Mese"}],"filters":["Tipo"],
    "values":[{"field":"Importo","func":"max"},"bad"]})");
  const std::optional<PivotLayout> l = layout_from_fields(r);
  ASSERT_TRUE(l);
  EXPECT_TRUE(l->grand_totals);  // missing "grandTotalsRows"
  // Six entries less the 7 leave five fields, so "X" moves up to index 4; no area names it and it
  // stays None.
  ASSERT_EQ(l->fields.size(), 5u);
  EXPECT_EQ(l->fields[0].area, PivotArea::Rows);
  EXPECT_EQ(l->fields[1].area, PivotArea::Values);
  EXPECT_EQ(l->fields[1].func, "max");
  EXPECT_TRUE(l->fields[1].numeric);
  EXPECT_EQ(l->fields[2].area, PivotArea::Columns);
  EXPECT_EQ(l->fields[3].area, PivotArea::Filters);
  EXPECT_EQ(l->fields[4].area, PivotArea::None);
  // A result without a source, or whose "fields" is not an array, gives no layout at all.
  EXPECT_FALSE(layout_from_fields(JsonValue::parse(R"({"fields":[]})")));
  EXPECT_FALSE(layout_from_fields(JsonValue::parse(R"({"source":"S!A1","fields":{}})")));
}

TEST(PivotCaptions, TableAndTotals) {
  // Fixed captions map one to one. Otherwise a trailing " Total" is moved to the front as "Totale
  // ", even when nothing precedes it; "Total" without the leading space does not match, and
  // nullopt means the caption stays as it is. The bytes CE A3 are the UTF-8 form of the Greek
  // capital sigma.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"Row Labels", "Etichette di riga"},  {"Column Labels", "Etichette di colonna"},
      {"Values", "Valori"},                 {"\xCE\xA3 Values", "Valori"},
      {"(blank)", "(vuoto)"},               {"Grand Total", "Totale complessivo"},
      {"Nord Total", "Totale Nord"},        {" Total", "Totale "},
      {"Total", std::nullopt},              {"Nord", std::nullopt}};
  for (const auto& [in, out] : cases) EXPECT_EQ(italian_caption(in), out) << in;
  // The width is not proportional: at the 9 per unit of the middle case, 3 would give 27 and 40
  // would give 360.
  EXPECT_EQ(caption_column_width(3), 60.0f);
  EXPECT_EQ(caption_column_width(10), 90.0f);
  EXPECT_EQ(caption_column_width(40), 260.0f);
}

TEST(PivotApply, IncompleteLayoutSendsNothing) {
  doc::CompositeDocument d = sales();
  (void)d.add_sheets(1, "P", {"P1"}, 4, 3);
  const auto r = apply_pivot(d, "P1", layout_of({{"Importo", PivotArea::Values}}), false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Metti almeno un campo nelle righe o nelle colonne e uno nei valori.");
  EXPECT_TRUE(pivot_sheets(d).empty());
}

// On data whose first row is numbers, repeated ones too, the fields offered
// are the ones insert.pivotTable takes: the suggestion applies as it is.
TEST(PivotApply, FieldsOfANumberHeaderRowAreTheOnesTheReportTakes) {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  (void)d.add_sheets(0, "Dati", {"Numeri"}, 10, 5);
  fill(d, "Numeri", {{"5", "10", "45", "50", "50"},
                     {"a", "1", "2", "3", "4"},
                     {"b", "5", "6", "7", "8"},
                     {"a", "9", "10", "11", "12"}});
  (void)d.add_sheets(1, "P", {"P1"}, 4, 3);
  // Column "5" holds a, b, a: two distinct values over three rows, so it goes to Rows. The
  // averages of the others are 5, 6, 7 and 8, so the last column becomes the value field, and
  // applying the layout depends on its made-up name.
  const std::optional<PivotLayout> l = suggest_pivot_layout(d, "Numeri", 0, 0);
  ASSERT_TRUE(l);
  std::vector<std::string> names;
  for (const PivotLayoutField& f : l->fields) names.push_back(f.name);
  // The second "50" gets a 2 appended, which keeps the field names distinct.
  EXPECT_EQ(names, (std::vector<std::string>{"5", "10", "45", "50", "502"}));
  const auto made = apply_pivot(d, "P1", *l, false);
  // The message is streamed only when the expectation fails, so error() is not read from a
  // successful result.
  EXPECT_TRUE(made) << made.error();
}

TEST(PivotApply, MakeReadBackMoveAndRefresh) {
  doc::CompositeDocument d = sales();
  (void)d.add_sheets(1, "P", {"P1"}, 4, 3);
  // The suggestion puts Zona in Rows and Importo in Values and leaves Mese unused.
  PivotLayout l = *suggest_pivot_layout(d, "Vendite", 0, 0);
  ASSERT_TRUE(apply_pivot(d, "P1", l, false));
  EXPECT_EQ(pivot_sheets(d), std::vector<std::string>{"P1"});
  EXPECT_EQ(shown(d, "P1", 0, 0), "Etichette di riga");
  EXPECT_EQ(shown(d, "P1", 0, 1), "Somma di Importo");
  // Row 0 holds the captions and rows 1 to 3 Centro, Nord and Sud, so the total lands on row 4.
  EXPECT_EQ(shown(d, "P1", 4, 0), "Totale complessivo");
  EXPECT_EQ(shown(d, "P1", 4, 1), "25");
  const doc::SheetView& view = d.blocks[1].sheet()->sheets[0];
  EXPECT_EQ(view.rows, 6u);  // last row index 4 + 2
  EXPECT_EQ(view.cols, 2u);

  std::optional<PivotLayout> back = read_pivot_layout(d, "P1");
  ASSERT_TRUE(back);
  // Reading back returns the unused Mese too, in source order, so the indexes below are those of
  // the source columns.
  EXPECT_EQ(back->fields.size(), 3u);
  EXPECT_EQ(back->fields[0].area, PivotArea::Rows);
  EXPECT_EQ(back->fields[2].area, PivotArea::Values);

  // Zona moves from Rows to Columns, Importo counted: the report follows.
  back->fields[0].area = PivotArea::Columns;
  back->fields[1].area = PivotArea::Rows;
  back->fields[2].func = "count";
  ASSERT_TRUE(apply_pivot(d, "P1", *back, false));
  // Applying to a sheet that already has a pivot replaces it; a second one would make the count 2.
  EXPECT_EQ(pivot_sheets(d).size(), 1u);
  EXPECT_EQ(read_pivot_layout(d, "P1")->fields[0].area, PivotArea::Columns);
  EXPECT_EQ(shown(d, "P1", 0, 0), "Conteggio di Importo");

  // The source changes; refreshing all gives the new total.
  back->fields[0].area = PivotArea::Rows;
  // With Mese out and Zona back in Rows the report has its first shape again, so the total is once
  // more on row 4.
  back->fields[1].area = PivotArea::None;
  back->fields[2].func = "sum";
  back->grand_totals = true;
  ASSERT_TRUE(apply_pivot(d, "P1", *back, true));
  EXPECT_EQ(shown(d, "P1", 0, 0), "Row Labels");  // English: captions stay
  (void)d.set_cell("Vendite", 1, 2, "100");
  // The edited cell is the first Nord amount, so the total goes from 25 to 25 - 10 + 100 = 115.
  // Passing false also turns the English captions of the last apply into Italian ones.
  EXPECT_EQ(refresh_all_pivots(d, false), 1u);
  EXPECT_EQ(shown(d, "P1", 4, 1), "115");
  EXPECT_EQ(shown(d, "P1", 4, 0), "Totale complessivo");
}

// A chart bound to the pivot stays bound when the layout is applied again
// (the pivot made anew under its name) and its series follow the new
// report: one series for the sum, then one per Zona once Zona is in the
// columns. A chart bound to another pivot is left alone.
TEST(PivotApply, BoundChartsFollowAReappliedLayout) {
  doc::CompositeDocument d = sales();
  (void)d.add_sheets(1, "P", {"P1"}, 4, 3);
  PivotLayout l = *suggest_pivot_layout(d, "Vendite", 0, 0);
  ASSERT_TRUE(apply_pivot(d, "P1", l, false));
  const RangeRef a1 = RangeRef::single(CellRef{0, 0});
  ASSERT_TRUE(d.run_sheet_command("P1", 0, 0, a1, "insert.pivotChart", JsonValue{{"pivot", "P1!A1"}}));
  // The chart is looked up again on each call because applying a layout may rebuild what the sheet
  // holds; a reference kept across it could dangle.
  auto chart = [&]() -> const Chart& { return d.find_sheet("P1")->charts.at(0); };
  ASSERT_EQ(chart().series.size(), 1u);
  // A copy, not a reference, so that it still holds the old binding after the pivot is made anew.
  const std::optional<std::string> binding = chart().pivot;
  ASSERT_TRUE(binding);

  for (PivotLayoutField& f : l.fields) {
    if (f.name == "Zona") f.area = PivotArea::Columns;
    if (f.name == "Mese") f.area = PivotArea::Rows;
  }
  ASSERT_TRUE(apply_pivot(d, "P1", l, false));
  ASSERT_EQ(d.find_sheet("P1")->charts.size(), 1u);
  EXPECT_EQ(chart().pivot, binding);
  // Centro, Nord, Sud, and the grand total column is no series.
  EXPECT_EQ(chart().series.size(), 3u);
  // The source changes: a refresh still reaches the chart.
  (void)d.set_cell("Vendite", 7, 0, "Ovest");
  (void)d.set_cell("Vendite", 7, 1, "lug");
  (void)d.set_cell("Vendite", 7, 2, "9");
  (void)d.set_cell("Vendite", 0, 4, "x");  // outside: the source range stays A1:C7
  EXPECT_EQ(refresh_all_pivots(d, false), 1u);
  EXPECT_EQ(chart().pivot, binding);
}

TEST(PivotApply, GrandTotalsOffAndMissingSheet) {
  doc::CompositeDocument d = sales();
  (void)d.add_sheets(1, "P", {"P1"}, 4, 3);
  PivotLayout l = *suggest_pivot_layout(d, "Vendite", 0, 0);
  l.grand_totals = false;
  ASSERT_TRUE(apply_pivot(d, "P1", l, false));
  // Row 4 is where the total stood with grand totals on; the rows above it do not move, so it must
  // now be blank.
  EXPECT_EQ(shown(d, "P1", 4, 0), "");
  EXPECT_FALSE(read_pivot_layout(d, "P1")->grand_totals);
  // A complete layout still fails when the target sheet does not exist.
  EXPECT_FALSE(apply_pivot(d, "Nessuno", l, false));
}

TEST(PivotRefresh, WorkbookWithoutPivots) {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  EXPECT_EQ(refresh_all_pivots(d, false), 0u);
  EXPECT_TRUE(pivot_sheets(d).empty());
}

}  // namespace
}  // namespace tavix::pivot
