// The forecast sheet: argument checks, the history read from a block, and
// the sheet of formulas, table and chart it builds.
#include <gtest/gtest.h>

#include "sheet/core/input.h"
#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/engine/tests/expect_each.h"

namespace tavix {
namespace {

// Runs `data.forecastSheet` over 24 monthly points in A1:B25 and inspects the sheet it creates:
// formulas, table, chart and returned counts. The new sheet is inserted before the source and
// becomes the active one, so after a run index 0 is the output and later ranges must name
// `Sheet1`. Other tests cover the options, a forecast that starts inside the history, and
// refusals, which must leave the workbook equal to what it was. Tests that go on after a
// successful run undo it when the next command relies on the source sheet being active.
class ForecastSheetTest : public EditFixture {
protected:
  // Month / Sales headers over 24 monthly dates from January 2020.
  void SetUp() override {
    EditFixture::SetUp();
    type("A1", "Month");
    type("B1", "Sales");
    Sheet& s = sheet_mut();
    for (uint32_t i = 0; i < 24; ++i) {
      // Index 13 gives year 2020 + 1 and month 2, so the points are the first days of consecutive
      // months.
      const double date = *date_to_serial(false, 2020 + i / 12, i % 12 + 1, 1);
      s.set_cell(i + 1, 0, Cell::from_value(Value::number(date)));
      // A rise of 3 a month with 20 more each December: 153 for December 2020, then 136 for
      // January 2021.
      s.set_cell(i + 1, 1, Cell::from_value(Value::number(100 + 3.0 * i + (i % 12 == 11 ? 20 : 0))));
    }
  }
  // Reads what was entered, so a formula comes back as its text and not as its result.
  std::string text_at(std::size_t sheet_index, std::string_view a1) {
    const CellRef at = *parse_cell_ref(a1);
    return window().workbook->sheet(sheet_index)->input_text_at(at.row, at.col);
  }
};

TEST_F(ForecastSheetTest, DefaultForecastOfTheSelectedBlock) {
  select("A1:B25");
  const JsonValue got = run("data.forecastSheet");
  // The chart id is compared with itself, since its value is not fixed here; the check on the
  // table's id below ties it down.
  EXPECT_EQ(got, (JsonValue{{"sheet", "Sheet2"},
                            {"table", "Table1"},
                            {"chart", got["chart"]},
                            {"history", 24},
                            {"periods", 8},
                            {"fitted", 24}}));
  ASSERT_EQ(window().workbook->sheets.size(), 2u);
  EXPECT_EQ(window().workbook->active_sheet, 0u) << "inserted before the active sheet";
  const Sheet& out = sheet(0);
  EXPECT_EQ(out.name, "Sheet2");
  const char* headers[] = {"Month", "Sales", "Forecast(Sales)", "Lower Confidence Bound(Sales)",
                           "Upper Confidence Bound(Sales)"};
  for (uint32_t c = 0; c < 5; ++c) EXPECT_EQ(out.input_text_at(0, c), headers[c]);
  // Row 25 is the last point of the history. Its forecast and lower bound repeat the actual value
  // so that the chart lines join up, while C24 above it stays empty.
  expect_each([&](const char* a) { return text_at(0, a); }, {
      {"C25", "=B25"},
      {"D25", "=C25"},
      {"C24", ""},
      {"C26", "=FORECAST.ETS(A26,$B$2:$B$25,$A$2:$A$25,1,1)"},
      {"D26", "=C26-FORECAST.ETS.CONFINT(A26,$B$2:$B$25,$A$2:$A$25,0.95,1,1)"},
      {"E33", "=C33+FORECAST.ETS.CONFINT(A33,$B$2:$B$25,$A$2:$A$25,0.95,1,1)"},
  });
  // Row 25 counted from zero is A26. The history ends in December 2021, so the first forecast is
  // for January 2022 and the eighth, in A33, for August; the step is a calendar month, not a fixed
  // number of days.
  EXPECT_EQ(out.cell_at(25, 0)->value.as_number(), *date_to_serial(false, 2022, 1, 1));
  EXPECT_EQ(out.cell_at(32, 0)->value.as_number(), *date_to_serial(false, 2022, 8, 1));
  EXPECT_TRUE(out.cell_at(25, 2)->value.is_number()) << "the commit evaluated the forecast";
  // The history keeps the source's formats; the table and the chart.
  ASSERT_EQ(out.tables.size(), 1u);
  // One header, 24 points and 8 periods make 33 rows.
  EXPECT_EQ(out.tables[0].range.to_a1(), "A1:E33");
  EXPECT_EQ(out.tables[0].style, "TableStyleMedium2");
  // The table's id directly follows the chart's, so the two never share one.
  EXPECT_EQ(out.tables[0].id, got["chart"].get<uint32_t>() + 1);
  ASSERT_EQ(out.charts.size(), 1u);
  const Chart& chart = out.charts[0];
  EXPECT_EQ(chart.kind, ChartType::Line);
  // Row 1, column 6 from zero is G2, which leaves column F free beside the table.
  EXPECT_EQ(chart.anchor.cell, (CellRef{1, 6}));
  // The actual values, the forecast and the two bounds; the categories run over both history and
  // forecast dates.
  ASSERT_EQ(chart.series.size(), 4u);
  EXPECT_EQ(chart.series[0].name, "Sheet2!$B$1");
  EXPECT_EQ(chart.series[0].categories, "Sheet2!$A$2:$A$33");
  EXPECT_EQ(chart.series[3].values, "Sheet2!$E$2:$E$33");
  EXPECT_EQ(out.cols.at(2).size, 130.0f);
  // One undo removes the whole sheet.
  run("edit.undo");
  // Sheet, table and chart were made in one step, so a single undo takes them away together.
  EXPECT_EQ(window().workbook->sheets.size(), 1u);
}

TEST_F(ForecastSheetTest, OptionsShapeTheSheet) {
  const JsonValue got = run("data.forecastSheet", {{"timeline", "A1:A25"},
                                                   {"values", "Sheet1!B1:B25"},
                                                   {"confidenceInterval", false},
                                                   {"statistics", true},
                                                   {"seasonality", 12},
                                                   {"fillMissing", "Zeros"},
                                                   {"aggregate", " SUM "},
                                                   {"chart", "column"},
                                                   {"periods", "2.3"}});
  // The text "2.3" is read as a number and rounded up to whole periods.
  EXPECT_EQ(got["periods"], 3);
  const Sheet& out = sheet(0);
  // The last three arguments are the season length 12, 0 for missing points taken as zero, and 7
  // for SUM. Without confidence bounds column D stays empty, and the statistics go to E and F.
  expect_each([&](const char* a) { return text_at(0, a); }, {
      {"C26", "=FORECAST.ETS(A26,$B$2:$B$25,$A$2:$A$25,12,0,7)"},
      {"D26", ""},
      {"E1", "Statistic"},
      {"E8", "RMSE"},
      {"F2", "=FORECAST.ETS.STAT($B$2:$B$25,$A$2:$A$25,1,12,0,7)"},
  });
  // Three columns without the bounds, and 1 + 24 + 3 = 28 rows.
  EXPECT_EQ(out.tables[0].range.to_a1(), "A1:C28");
  EXPECT_EQ(out.charts[0].kind, ChartType::ColumnClustered);
  // H2: the statistics in E and F push the chart one column further right than in the default
  // sheet.
  EXPECT_EQ(out.charts[0].anchor.cell, (CellRef{1, 7}));
}

TEST_F(ForecastSheetTest, HindcastStartAndEnd) {
  // August 2021 is the 20th point, so the 19 before it are fitted.
  const double twentieth = *date_to_serial(false, 2021, 8, 1);
  const JsonValue got =
      run("data.forecastSheet", {{"range", "A1:B25"}, {"forecastStart", twentieth}, {"end", "2022-12-15"}});
  EXPECT_EQ(got["fitted"], 19);
  // Periods are counted from the end of the history, not from the forecast start: December 2021 to
  // December 2022 is 12 steps, and the 15th adds one more.
  EXPECT_EQ(got["periods"], 13) << "an end between two steps rounds up";
  EXPECT_EQ(text_at(0, "C20"), "=B20");
  // The fitted ranges stop at row 20, so the later actuals do not influence the hindcast.
  EXPECT_EQ(text_at(0, "C21"), "=FORECAST.ETS(A21,$B$2:$B$20,$A$2:$A$20,1,1)");
  EXPECT_EQ(text_at(0, "B21"), input("B21")) << "the actuals stay beside the hindcast";
  // The last point, or one step after it: a plain forecast.
  const double last = *date_to_serial(false, 2021, 12, 1);
  // Starting at the last point leaves nothing to hindcast, so all 24 points are fitted. The range
  // names `Sheet1` because the run before made its new sheet active.
  EXPECT_EQ(run("data.forecastSheet", {{"range", "Sheet1!A1:B25"}, {"forecastStart", last}})["fitted"], 24);
  const double first = *date_to_serial(false, 2020, 1, 1);
  // The first date has no points before it, fewer than the two that are required.
  EXPECT_EQ(error_of("data.forecastSheet", {{"range", "Sheet1!A1:B25"}, {"forecastStart", first}}),
            "The forecast start needs at least two values before it to fit the forecast.");
}

TEST_F(ForecastSheetTest, RefusedArgumentsChangeNothing) {
  select("A3", "A3");  // a single cell: the current region
  struct Case {
    JsonValue params;
    std::string error;
  };
  // Refusals of a parameter carry this prefix; those about the selection or the end of the
  // forecast are plain sentences, so those cases leave it out.
  const std::string p = "invalid parameters for `data.forecastSheet`: ";
  // Limits are tested just past their edge: 8761 for the season length, and 10,002 cells, which
  // after the header leave 10,001 points. Option names are quoted back in lower case, as in
  // `blank` for "Blank".
  const Case cases[] = {
      {{{"seasonality", 1.5}}, p + "`seasonality` is \"auto\", 0 (none) or a season length from 2 to 8,760"},
      {{{"seasonality", -1}}, p + "`seasonality` is \"auto\", 0 (none) or a season length from 2 to 8,760"},
      {{{"seasonality", 8761}}, p + "`seasonality` is \"auto\", 0 (none) or a season length from 2 to 8,760"},
      {{{"seasonality", "x"}}, p + "`seasonality` is not a number"},
      {{{"fillMissing", "Blank"}}, p + "`fillMissing` is interpolate or zeros, not `blank`"},
      {{{"aggregate", "mode"}}, p + "unknown `aggregate`: `mode`"},
      {{{"confidence", 100}}, p + "`confidence` is between 0 and 1 (or 0 and 100%)"},
      {{{"confidence", 0}}, p + "`confidence` is between 0 and 1 (or 0 and 100%)"},
      {{{"chart", "pie"}}, p + "`chart` is line or column, not `pie`"},
      {{{"timeline", "A1:A25"}}, p + "give both `timeline` and `values`, or neither"},
      {{{"timeline", "A1:A25"}, {"values", "B1:B24"}}, p + "the timeline and the values need the same number of cells"},
      {{{"timeline", "A1:B25"}, {"values", "C1:D25"}}, p + "the timeline and the values are each one row or one column"},
      {{{"timeline", "A1:A10002"}, {"values", "B1:B10002"}}, p + "at most 10000 rows of history"},
      {{{"range", "Nope!A1:B2"}}, p + "no sheet named `Nope`"},
      {{{"range", "A1:"}}, p + "not a range: `A1:`"},
      {{{"range", "A1:A25"}}, "Select a timeline column and a values column for the forecast."},
      {{{"periods", 0.5}}, p + "`periods` is from 1 to 10000 for 24 rows of history"},
      {{{"end", "soon"}}, p + "`end` is not a number or a date: `soon`"},
      {{{"end", true}}, p + "`end` is not a number or a date"},
      {{{"end", 1000}}, "The forecast end must be after the last point of the timeline."},
      {{{"forecastStart", 5}}, p + "`forecastStart` is not on the timeline (it is a point of the history, before its last point)"},
  };
  // Keeps the workbook as it stood before the first case, so one comparison per case shows that
  // nothing was changed.
  const WorkbookRef before = window().workbook;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.params.dump());
    EXPECT_EQ(error_of("data.forecastSheet", k.params), k.error);
    EXPECT_EQ(window().workbook, before);
  }
  // Accepted forms.
  for (const JsonValue& ok : {JsonValue{{"seasonality", "AUTO"}}, JsonValue{{"seasonality", 1}},
                              JsonValue{{"confidence", " 95 % "}}, JsonValue{{"confidenceInterval", "no"}}}) {
    SCOPED_TRACE(ok.dump());
    run("data.forecastSheet", ok);
    // Takes the new sheet away again, so the next form starts from the source sheet.
    run("edit.undo");
  }
}

TEST_F(ForecastSheetTest, TimelineAndValueProblems) {
  type("A8", "soon");
  EXPECT_EQ(error_of("data.forecastSheet", {{"range", "A1:B25"}}),
            "The timeline must hold numbers or dates (A8 isn't one).");
  // Now A8 is empty but B8 still holds a number: a value without a date is refused, not skipped.
  type("A8", "");
  EXPECT_EQ(error_of("data.forecastSheet", {{"range", "A1:B25"}}),
            "The timeline must hold numbers or dates (A8 isn't one).")
      << "an empty timeline cell beside a value";
  // With both cells empty the row is no point at all and is passed over.
  run("edit.clearContents", {{"range", "A8:B8"}});
  type("B9", "n/a");  // a text value: a point without a value
  const JsonValue got = run("data.forecastSheet", {{"range", "A1:B25"}});
  // 24 points less the empty row; the text in B9 still counts, because its date is valid.
  EXPECT_EQ(got["history"], 23) << "an empty row is skipped";
  // The skipped row closes up, so the source's row 9 lands in row 8 of the output.
  EXPECT_EQ(text_at(0, "B8"), "") << "the point without a value leaves its cell empty";
  EXPECT_NE(text_at(0, "A8"), "");
  run("edit.undo");
  for (uint32_t r = 2; r <= 25; ++r) {
    // Row 8 is left alone because a text beside its empty date would bring back the timeline error
    // instead of the one expected here.
    if (r != 8) type("B" + std::to_string(r), "x");
  }
  EXPECT_EQ(error_of("data.forecastSheet", {{"range", "A1:B25"}}), "There are no values to forecast.");
  // These cells are empty, so no points are found.
  EXPECT_EQ(error_of("data.forecastSheet", {{"range", "D1:E5"}}),
            "The timeline needs at least two points a constant step apart.");
  run("review.protectWorkbook");
  // The column still has no numbers, yet protection is what gets reported: it is checked before
  // the data is read.
  EXPECT_EQ(error_of("data.forecastSheet", {{"range", "A1:B25"}}), "The workbook is protected and cannot be changed.");
}

}  // namespace
}  // namespace tavix
