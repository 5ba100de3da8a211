// The scripts of the three samples, as lists of steps. Each step is what a
// user (or a recorded macro) would run; the values, formulas and formats are
// the samples' own content.
#include <string>
#include <utility>
#include <vector>

#include "sheet/engine/detail/sample.h"

namespace tavix {

namespace {

std::string row_text(int row) { return std::to_string(row); }

// Leaves `edit` unset, which is how run_script and missing_sample_commands tell a command from a
// direct edit.
SampleStep step(std::string command, JsonValue params) { return SampleStep{std::move(command), std::move(params)}; }

// --- Household Budget

std::vector<SampleStep> budget_script() {
  // Later steps rely on fixed places: title in B2, headings in row 4, ten categories in rows 5 to
  // 14, totals in row 15. Another category means moving the loop bounds, the sums, the total row
  // and the format and chart ranges together.
  std::vector<SampleStep> s;
  s.push_back(step("range.setValues",
                   {{"range", "B2"}, {"values", JsonValue::array({JsonValue::array({"Monthly Budget \u2014 October 2026"})})}}));
  s.push_back(step("home.cellStyle", {{"range", "B2"}, {"name", "Title"}}));
  // Whole amounts are written as JSON integers, the others with their decimals.
  JsonValue rows = JsonValue::array({
      JsonValue::array({"Category", "Budget", "Actual", "Difference", "% Used"}),
      JsonValue::array({"Rent", 1850, 1850}),
      JsonValue::array({"Groceries", 620, 684.35}),
      JsonValue::array({"Utilities", 240, 212.8}),
      JsonValue::array({"Transport", 180, 203.5}),
      JsonValue::array({"Internet & phone", 95, 95}),
      JsonValue::array({"Insurance", 210, 210}),
      JsonValue::array({"Dining out", 200, 265.9}),
      JsonValue::array({"Entertainment", 120, 88.25}),
      JsonValue::array({"Savings", 600, 600}),
      JsonValue::array({"Art supplies", 150, 172.4}),
  });
  // The category rows carry three values under five headings; the loop below fills Difference (E)
  // and % Used (F).
  s.push_back(step("range.setValues", {{"range", "B4"}, {"values", std::move(rows)}}));
  for (int r = 5; r <= 14; ++r) {
    const std::string n = row_text(r);
    // Negative means overspent: Groceries in row 6 gives 620 - 684.35 = -64.35, and the next step
    // gives 684.35 / 620, about 1.104, shown as 110%.
    s.push_back(step("cell.set", {{"cell", "E" + n}, {"input", "=C" + n + "-D" + n}}));
    s.push_back(step("cell.set", {{"cell", "F" + n}, {"input", "=D" + n + "/C" + n}}));
  }
  s.push_back(step("range.setValues", {{"range", "B15"}, {"values", JsonValue::array({JsonValue::array({"Total"})})}}));
  s.push_back(step("cell.set", {{"cell", "C15"}, {"input", "=SUM(C5:C14)"}}));
  s.push_back(step("cell.set", {{"cell", "D15"}, {"input", "=SUM(D5:D14)"}}));
  s.push_back(step("cell.set", {{"cell", "E15"}, {"input", "=SUM(E5:E14)"}}));
  // The ratio of the two totals, 4382.2 / 4265 or about 103%, not a sum of the percentages above
  // it.
  s.push_back(step("cell.set", {{"cell", "F15"}, {"input", "=D15/C15"}}));
  s.push_back(step("home.cellStyle", {{"range", "B4:F4"}, {"name", "Heading 3"}}));
  s.push_back(step("home.cellStyle", {{"range", "B15:F15"}, {"name", "Total"}}));
  s.push_back(step("home.numberFormat", {{"range", "C5:E15"}, {"format", "Accounting"}}));
  s.push_back(step("home.numberFormat", {{"range", "F5:F15"}, {"code", "0%"}}));
  // Marks overspent categories only. The range stops at row 14, so the total is not marked
  // although E15 is negative too (-117.2).
  s.push_back(step("home.conditionalFormat",
                   {{"range", "E5:E14"},
                    {"rule", {{"type", "cellIs"}, {"operator", "less"}, {"value", 0}, {"preset", "lightRedFillDarkRedText"}}}}));
  s.push_back(step("home.conditionalFormat",
                   {{"range", "F5:F14"},
                    {"rule", {{"type", "colorScale"}, {"colors", JsonValue::array({"#63BE7B", "#FFEB84", "#F8696B"})}}}}));
  s.push_back(step("home.columnWidth", {{"cols", "B:B"}, {"width", 130}}));
  s.push_back(step("home.columnWidth", {{"cols", "C:E"}, {"width", 90}}));
  // Headings, categories and the two amount columns, without the derived columns or the total row,
  // whose 4265 would dwarf the categories' bars. It has to come right before the chart step, which
  // reads it.
  s.push_back(step("selection.set", {{"range", "B4:D14"}}));
  // No `range`: the chart takes the selection just made.
  s.push_back(step("insert.chart",
                   {{"type", "bar"}, {"title", "Budget vs Actual"}, {"at", "H3"}, {"width", 440}, {"height", 300}}));
  s.push_back(step("view.freezePanes", {{"cell", "A5"}}));
  s.push_back(step("selection.set", {{"cell", "B2"}}));
  return s;
}

// --- Quarterly Sales Dashboard

// The pie chart gets the regions' totals as its one series, whatever series
// `insert.chart` derived from the region names alone.
void pie_of_totals(EngineState& state) {
  WorkbookWindow* window = state.active_window();
  if (window == nullptr) return;
  Sheet* sheet = window->workbook_mut().sheet_mut(0);
  // The pie is found as the last chart on the sheet, so this edit must run right after the step
  // that inserts it; a chart added in between would get the series instead.
  if (sheet == nullptr || sheet->charts.empty()) return;
  Series totals;
  totals.name = "Sales!$G$4";
  // These references are fixed text: they depend on the sheet name in the catalogue and on the
  // regions filling rows 5 to 10. Row 11 stays out because the grand total would take half of the
  // pie.
  totals.categories = "Sales!$B$5:$B$10";
  totals.values = "Sales!$G$5:$G$10";
  sheet->charts.back().series = {std::move(totals)};
}

std::vector<SampleStep> sales_script() {
  // Headings stand in row 4 and six regions in rows 5 to 10, with the quarters in C to F, then
  // Total (G), Growth (H) and Trend (I). Row 11 is kept for the table's totals and rows 14 to 17
  // hold the summary block.
  std::vector<SampleStep> s;
  // The dollar sign is quoted as literal text, with grouped thousands and no decimals: 217420
  // shows as $217,420.
  const std::string money = "\"$\"#,##0";
  JsonValue rows = JsonValue::array({
      JsonValue::array({"Region", "Q1", "Q2", "Q3", "Q4", "Total", "Growth", "Trend"}),
      JsonValue::array({"North", 48200, 51340, 56010, 61870}),
      JsonValue::array({"South", 39150, 37980, 42400, 45120}),
      JsonValue::array({"East", 55300, 58910, 57230, 63480}),
      JsonValue::array({"West", 61020, 64400, 70150, 76390}),
      JsonValue::array({"Central", 28740, 31260, 33980, 36510}),
      JsonValue::array({"Online", 72410, 81630, 95220, 112840}),
  });
  s.push_back(step("range.setValues", {{"range", "B4"}, {"values", std::move(rows)}}));
  s.push_back(step("range.setValues",
                   {{"range", "B2"}, {"values", JsonValue::array({JsonValue::array({"Quarterly Sales Dashboard"})})}}));
  s.push_back(step("home.cellStyle", {{"range", "B2"}, {"name", "Title"}}));
  s.push_back(step("range.setValues",
                   {{"range", "B3"},
                    {"values", JsonValue::array({JsonValue::array({"Fiscal year 2026 \u00b7 all figures in USD"})})}}));
  s.push_back(step("home.cellStyle", {{"range", "B3"}, {"name", "Explanatory Text"}}));
  for (int r = 5; r <= 10; ++r) {
    const std::string n = row_text(r);
    // For North in row 5 the total is 217420, and the growth in the next step is 61870 / 48200 -
    // 1, about 0.284, shown as 28.4%.
    s.push_back(step("cell.set", {{"cell", "G" + n}, {"input", "=SUM(C" + n + ":F" + n + ")"}}));
    s.push_back(step("cell.set", {{"cell", "H" + n}, {"input", "=F" + n + "/C" + n + "-1"}}));
    s.push_back(step("insert.sparkline",
                     {{"range", "C" + n + ":F" + n}, {"location", "I" + n}, {"type", "line"}, {"markers", true}}));
  }
  // The table has to exist before the steps that address it by the name `Sales`, and before the
  // formula in C14 that uses `Sales[Region]` and `Sales[Total]`.
  s.push_back(step("insert.table", {{"range", "B4:I10"}, {"style", "TableStyleMedium2"}, {"name", "Sales"}}));
  s.push_back(step("table.totalRow", {{"table", "Sales"}, {"on", true}}));
  for (const char* column : {"Q1", "Q2", "Q3", "Q4", "Total"}) {
    s.push_back(step("table.totalFunction", {{"table", "Sales"}, {"column", column}, {"function", "sum"}}));
  }
  // Growth is averaged because a sum of the regions' percentages would mean nothing; Trend holds
  // sparklines, so it gets no total.
  s.push_back(step("table.totalFunction", {{"table", "Sales"}, {"column", "Growth"}, {"function", "average"}}));
  s.push_back(step("table.totalFunction", {{"table", "Sales"}, {"column", "Trend"}, {"function", "none"}}));
  // Reaches one row past the regions, to row 11, so that the totals row gets the same format.
  s.push_back(step("home.numberFormat", {{"range", "C5:G11"}, {"code", money}}));
  s.push_back(step("home.numberFormat", {{"range", "H5:H11"}, {"code", "0.0%"}}));
  // Stops at row 10: the grand total of 1381540 would shrink the regions' bars, the longest of
  // which stands for 362100.
  s.push_back(step("home.conditionalFormat", {{"range", "G5:G10"}, {"rule", {{"type", "dataBar"}, {"color", "#5B9BD5"}}}}));
  s.push_back(step("home.conditionalFormat", {{"range", "H5:H10"}, {"rule", {{"type", "iconSet"}, {"set", "3Arrows"}}}}));
  s.push_back(step("home.columnWidth", {{"cols", "A:A"}, {"width", 20}}));
  s.push_back(step("home.columnWidth", {{"cols", "B:B"}, {"width", 132}}));
  s.push_back(step("home.columnWidth", {{"cols", "C:G"}, {"width", 84}}));
  s.push_back(step("home.columnWidth", {{"cols", "H:I"}, {"width", 76}}));
  // The column chart takes its data from this selection: the regions and four quarters, without
  // the Total column, which would tower over the quarters.
  s.push_back(step("selection.set", {{"range", "B4:F10"}}));
  s.push_back(step("insert.chart",
                   {{"type", "column"}, {"title", "Revenue by Region"}, {"at", "K3"}, {"width", 460}, {"height", 270}}));
  s.push_back(step("selection.set", {{"range", "B4:B10"}}));
  s.push_back(step("insert.chart", {{"range", "B4:B10"},
                                    {"type", "pie"},
                                    {"title", "Share of Annual Total"},
                                    {"at", "K19"},
                                    {"width", 460},
                                    {"height", 260}}));
  // A direct edit with an empty command name: run_script calls the function and never looks at the
  // command or its parameters.
  s.push_back(SampleStep{{}, JsonValue::object(), pie_of_totals});
  s.push_back(step("range.setValues",
                   {{"range", "B14"},
                    {"values", JsonValue::array({JsonValue::array({"Best region"}), JsonValue::array({"Average quarter"}),
                                                 JsonValue::array({"Online share"}),
                                                 JsonValue::array({"Year-over-year"})})}}));
  // MATCH with 0 looks for an exact match, as the totals are not sorted. The largest total,
  // 362100, is the sixth, so INDEX gives Online.
  s.push_back(step("cell.set",
                   {{"cell", "C14"}, {"input", "=INDEX(Sales[Region],MATCH(MAX(Sales[Total]),Sales[Total],0))"}}));
  // The mean of 24 cells, six regions by four quarters: 1381540 / 24, shown as $57,564. It is one
  // region's average quarter, not the company's.
  s.push_back(step("cell.set", {{"cell", "C15"}, {"input", "=AVERAGE(C5:F10)"}}));
  // Row 10 is Online, so reordering the regions would change whose share this is. Here it is
  // 362100 / 1381540, about 26.2%.
  s.push_back(step("cell.set", {{"cell", "C16"}, {"input", "=G10/SUM(G5:G10)"}}));
  s.push_back(step("cell.set", {{"cell", "C17"}, {"input", "=SUM(F5:F10)/SUM(C5:C10)-1"}}));
  s.push_back(step("home.numberFormat", {{"range", "C15"}, {"code", money}}));
  s.push_back(step("home.numberFormat", {{"range", "C16:C17"}, {"code", "0.0%"}}));
  s.push_back(step("home.bold", {{"range", "B14:B17"}, {"on", true}}));
  s.push_back(step("home.borders", {{"range", "B14:C17"}, {"preset", "outside"}}));
  s.push_back(step("home.fillColor", {{"range", "B14:C17"}, {"color", "#F2F7FC"}}));
  s.push_back(step("review.newNote", {{"cell", "H4"}, {"text", "Q4 vs Q1 growth for each region."}}));
  s.push_back(step("selection.set", {{"cell", "B2"}}));
  return s;
}

// --- Gradebook

std::vector<SampleStep> grades_script() {
  // Headings stand in row 1 and eight students in rows 2 to 9, with four marks in B to E. The
  // average in F and the letter in G come from the loop below.
  std::vector<SampleStep> s;
  JsonValue rows = JsonValue::array({
      JsonValue::array({"Student", "Essay", "Midterm", "Project", "Final", "Average", "Grade"}),
      JsonValue::array({"Isolde Marrick", 92, 88, 95, 91}),
      JsonValue::array({"Jasper Quint", 78, 82, 74, 80}),
      JsonValue::array({"Kira Voss", 85, 91, 89, 94}),
      JsonValue::array({"Lorcan Pettigrew", 67, 72, 80, 70}),
      JsonValue::array({"Ma\u00efa Dufresne", 98, 95, 97, 99}),
      JsonValue::array({"Nils Ambrose", 74, 69, 71, 77}),
      JsonValue::array({"Odile Fairweather", 88, 84, 90, 86}),
      JsonValue::array({"Piet Calloway", 59, 64, 70, 62}),
  });
  s.push_back(step("range.setValues", {{"range", "A1"}, {"values", std::move(rows)}}));
  for (int r = 2; r <= 9; ++r) {
    const std::string f = "F" + row_text(r);
    s.push_back(step("cell.set", {{"cell", f}, {"input", "=AVERAGE(B" + row_text(r) + ":E" + row_text(r) + ")"}}));
    // IFS takes the first test that holds, so the limits must run from high to low, and the
    // closing TRUE catches averages below 60. Row 4 averages 359 / 4 = 89.75, which misses 90 and
    // gives B.
    s.push_back(step("cell.set", {{"cell", "G" + row_text(r)},
                                  {"input", "=IFS(" + f + ">=90,\"A\"," + f + ">=80,\"B\"," + f + ">=70,\"C\"," + f +
                                                ">=60,\"D\",TRUE,\"F\")"}}));
  }
  // Only the display is rounded, to 89.8 for row 4; the letter is worked out from the full
  // average.
  s.push_back(step("home.numberFormat", {{"range", "F2:F9"}, {"code", "0.0"}}));
  s.push_back(step("insert.table", {{"range", "A1:G9"}, {"style", "TableStyleLight9"}, {"name", "Grades"}}));
  s.push_back(step("home.columnWidth", {{"cols", "A:A"}, {"width", 120}}));
  // Colours only the A grades, here rows 2 (average 91.5) and 6 (97.25).
  s.push_back(step("home.conditionalFormat",
                   {{"range", "G2:G9"},
                    {"rule", {{"type", "cellIs"}, {"operator", "equal"}, {"value", "A"}, {"preset", "greenFillDarkGreenText"}}}}));
  s.push_back(step("home.conditionalFormat", {{"range", "F2:F9"}, {"rule", {{"type", "dataBar"}, {"color", "#63BE7B"}}}}));
  return s;
}

}  // namespace

// The ids must match those of the catalogue. An unknown id gives an empty list, which run_script
// would count as a success, so build_sample checks the id against the catalogue first.
std::vector<SampleStep> sample_script(std::string_view id) {
  if (id == "budget") return budget_script();
  if (id == "sales") return sales_script();
  if (id == "grades") return grades_script();
  return {};
}

}  // namespace tavix
