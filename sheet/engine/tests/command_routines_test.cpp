// The small routines other command families borrow from the pivot commands:
// sheet references split, sheets written with a fixed error, renames in
// formula texts, forecast rows, the change test of the edit session, and
// the pivot chart's cell argument and refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "common/text/tests/expect_named_calls.h"
#include "sheet/engine/command_routines.h"
#include "sheet/engine/params.h"
#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/engine/tests/expect_each.h"

namespace tavix {
namespace {

// A text without a bang gives no sheet at all, while a leading bang gives an empty name, so C3 and
// !A1 stay distinguishable. Spaces in the name are kept. Apostrophes around it are removed and
// doubled ones inside halved, which turns 'It''s' into It's.
TEST(SplitSheetReference, LastBangSplitsAndApostrophesUnwrap) {
  struct Case {
    std::string_view text;
    std::optional<std::string> sheet;
    std::string_view rest;
  } cases[] = {
      {"'My Data'!B2", "My Data", "B2"}, {"'It''s'!A1", "It's", "A1"}, {"A!B!C3", "A!B", "C3"},
      {"C3", std::nullopt, "C3"},        {"!A1", "", "A1"},            {"Sheet1!", "Sheet1", ""},
      {" S !A1", " S ", "A1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SheetReference r = split_sheet_reference(c.text);
    EXPECT_EQ(r.sheet, c.sheet);
    EXPECT_EQ(r.rest, c.rest);
  }
}

TEST(SheetMutOrError, OutsideTheWorkbookIsNoSuchSheet) {
  Workbook wb;
  wb.sheets.push_back(Shared<Sheet>::make(Sheet("One")));
  // Taking the last index finds the sheet just added, whatever sheets a new workbook already
  // holds. The size itself, used below, is the first index out of range.
  auto ok = sheet_mut_or_error(wb, wb.sheets.size() - 1);
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)->name, "One");
  auto refused = sheet_mut_or_error(wb, wb.sheets.size());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "no such sheet");
}

TEST(RenameSheetInFormulaText, RewritesReferencesAndKeepsWhatDoesNotParse) {
  const auto renamed = [](const char* text) { return rename_sheet_in_formula_text("Old", "New", text); };
  // The sheet name matches without regard to case, and references to other sheets stay. A text
  // that parses is printed anew even when nothing was renamed, so its case and spacing can change;
  // one that does not parse comes back byte for byte.
  expect_each(renamed, {
      {"Old!$A$1:$A$3", "New!$A$1:$A$3"},
      {"SUM(old!A1,Other!B2)", "SUM(New!A1,Other!B2)"},
      {"1+(", "1+("},             // does not parse: as it was
      {"sum( B1 ,2)", "SUM(B1,2)"},  // no reference to the sheet: as the printer writes it
  });
  // The new name holds a space, so the rewritten reference must gain apostrophes to stay readable
  // as one name.
  EXPECT_EQ(rename_sheet_in_formula_text("Old", "New Name", "Old!A1"), "'New Name'!A1");
}

TEST(RenameSheetInReference, QualifiedAlwaysSheetAloneUnlessKept) {
  using Kind = ReferenceRecord::Kind;
  // The kind follows from the text alone. A qualified reference needs both a sheet and something
  // after the bang, so Old! and !A1 are Other, as is a workbook bracket that never closes. The
  // flag matters for a bare name: Old is renamed when it is false and kept when it is true. The
  // whole name has to match, which leaves Older!A1 alone, and a renamed reference loses its
  // workbook prefix.
  struct Case {
    std::string_view text;
    Kind kind;
    bool keep_sheet_alone;
    std::optional<std::string_view> renamed;  // none: kept
  } cases[] = {
      {"Old!$A$1:$D$9", Kind::Qualified, true, "'New Name'!$A$1:$D$9"},
      {"'old'!PivotTable1", Kind::Qualified, true, "'New Name'!PivotTable1"},  // case does not matter
      {"[Book1.xlsx]'Old'!PivotTable1", Kind::Qualified, true, "'New Name'!PivotTable1"},
      {"Older!A1", Kind::Qualified, true, std::nullopt},
      {"Old", Kind::SheetAlone, false, "New Name"},
      {"Old", Kind::SheetAlone, true, std::nullopt},  // a bare name the caller reads as no sheet
      {"Table1", Kind::SheetAlone, false, std::nullopt},
      {"Old!", Kind::Other, false, std::nullopt},
      {"!A1", Kind::Other, false, std::nullopt},
      {"[Book1.xlsx Old!A1", Kind::Other, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ReferenceRecord record = reference_record_from_text(c.text);
    EXPECT_EQ(record.kind, c.kind);
    const ReferenceRecord renamed = rename_sheet_in_reference(record, "Old", "New Name", c.keep_sheet_alone);
    // The record form and the text form must agree: where the text form answers nothing, the
    // record comes back equal to the one passed in.
    EXPECT_EQ(renamed == record, !c.renamed.has_value());
    EXPECT_EQ(rename_sheet_in_reference_text(c.text, "Old", "New Name", c.keep_sheet_alone), c.renamed);
  }
  // Another kind keeps its text; a record reads back as its text.
  EXPECT_EQ(reference_record_text(reference_record_from_text("Old!")), "Old!");
  EXPECT_EQ(reference_record_text(reference_record_from_text("'It''s'!B2")), "'It''s'!B2");
}

TEST(WriteForecastRowFormulas, ConfidenceAddsTheBounds) {
  Sheet sheet("F");
  // The two ranges and the text 1,1 go into the formula as they stand, after the cell in column A
  // of the same row. The 3 is the style of the written cell.
  ForecastRowFormulas f{"$B$2:$B$9", "$A$2:$A$9", "1,1", 3, std::nullopt};
  // The row is counted from 1, while cell_at counts from 0: row 5 is index 4, and column index 2
  // is C.
  write_forecast_row_formulas(f, sheet, 5);
  ASSERT_NE(sheet.cell_at(4, 2), nullptr);
  EXPECT_EQ(sheet.cell_at(4, 2)->formula->text, "FORECAST.ETS(A5,$B$2:$B$9,$A$2:$A$9,1,1)");
  EXPECT_EQ(sheet.cell_at(4, 2)->style, 3u);
  // Without a confidence only the forecast in C is written; D and E are not even created as empty
  // cells.
  EXPECT_EQ(sheet.cell_at(4, 3), nullptr);
  EXPECT_EQ(sheet.cell_at(4, 4), nullptr);
  f.confidence = 1.0;
  write_forecast_row_formulas(f, sheet, 6);
  // The bounds refer to the forecast in C of their own row: D subtracts the interval and E adds
  // it. The confidence 1.0 is printed as a plain 1, which together with the options 1,1 makes
  // three ones.
  EXPECT_EQ(sheet.cell_at(5, 3)->formula->text, "C6-FORECAST.ETS.CONFINT(A6,$B$2:$B$9,$A$2:$A$9,1,1,1)");
  EXPECT_EQ(sheet.cell_at(5, 4)->formula->text, "C6+FORECAST.ETS.CONFINT(A6,$B$2:$B$9,$A$2:$A$9,1,1,1)");
}

TEST(CellsUnchanged, FormulasByTextAndArrayValuesByKind) {
  auto value = [](Value v) { return Cell::from_value(std::move(v)); };
  // Builds a formula cell with a result of the test's choosing, so the formula text and the stored
  // value can differ independently.
  auto formula = [](std::string_view text, Value v, std::optional<RangeRef> array = std::nullopt) {
    Cell c = Cell::from_formula(Formula::from_text(std::string(text), array));
    c.value = std::move(v);
    return c;
  };
  const Cell blank = value(Value());
  const Cell styled_blank = Cell::from_value(Value(), 7);
  const Cell zero = value(Value::number(0));
  const Cell minus_zero = value(Value::number(-0.0));
  // The same NaN cell is passed on both sides below, so identical addresses must not be taken as
  // proof of no change.
  const Cell nan = value(Value::number(std::nan("")));
  const Cell one_text = value(Value::text_from_str("1"));
  const Cell sum1 = formula("SUM(A1)", Value::number(1));
  const Cell sum2 = formula("SUM(A1)", Value::number(2));
  const Cell arr = formula("A1:A2", Value(), parse_range_ref("B1:B2"));
  const Cell arr_moved = formula("A1:A2", Value(), parse_range_ref("B1:B3"));
  const auto f = [&](const auto& a, const auto& b) { return cells_unchanged(a, b); };
  // A null pointer stands for a cell the sheet does not have. Absent, empty and styled but empty
  // cells count as equal, because style is not compared. For two formula cells the result is
  // ignored: SUM(A1) showing 1 and SUM(A1) showing 2 are unchanged. An array formula must also
  // keep its range, so B1:B2 against B1:B3 is a change.
  expect_named_calls<const Cell*, const Cell*, bool>(f, {
      {"both absent", nullptr, nullptr, true},
      {"absent and empty", nullptr, &blank, true},
      {"absent and a style only", &styled_blank, nullptr, true},
      {"absent and zero", nullptr, &zero, false},
      {"0 and -0", &zero, &minus_zero, true},
      {"NaN never equals", &nan, &nan, false},
      {"number and text", &zero, &one_text, false},
      {"same formula, other value", &sum1, &sum2, true},
      {"formula and its value", &sum1, &zero, false},
      {"value and formula", &zero, &sum1, false},
      {"array range moved", &arr, &arr_moved, false},
      {"formula absent", &sum1, nullptr, false},
  });
}

TEST(ImageInfoJson, MimeAltAndSize) {
  CellPicture p{{1, 2, 3}, "image/png", "a dot"};
  // The picture data appears only as its length, 3 for the three bytes. Comparing the dumped
  // string also fixes the order of the keys.
  EXPECT_EQ(image_info_json(p).dump(), R"({"alt":"a dot","bytes":3,"mime":"image/png"})");
}

class PivotChartRoutineTest : public EditFixture {};

TEST_F(PivotChartRoutineTest, CellArgumentAndNeverWrittenReport) {
  EngineState none;
  // The result has three outcomes: an error, a cell, or success without a cell. A missing argument
  // is the last of these, but only with a workbook open; a malformed one such as zz is an error.
  EXPECT_FALSE(param_cell_on_active_sheet(none, JsonValue::object(), "at"));
  EXPECT_EQ(param_cell_on_active_sheet(state, JsonValue{{"at", "C4"}}, "at").value(), parse_cell_ref("C4"));
  EXPECT_EQ(param_cell_on_active_sheet(state, JsonValue::object(), "at").value(), std::nullopt);
  EXPECT_FALSE(param_cell_on_active_sheet(state, JsonValue{{"at", "zz"}}, "at"));

  run("range.setValues", {{"range", "A1"},
                          {"values", JsonValue::array({JsonValue::array({"K", "V"}), JsonValue::array({"a", 1}),
                                                       JsonValue::array({"b", 2})})}});
  // The source has the headers K and V, so K labels the rows and V is the only value field. That
  // is why the chart made from it reports one series.
  run("insert.pivotTable", {{"source", "A1:B3"}, {"destination", "D3"}, {"rows", "K"}, {"values", "V"}});
  // The anchor cell finds the pivot table as a cell of its report does.
  JsonValue chart = run("insert.pivotChart", {{"pivot", "D3"}});
  EXPECT_EQ(chart["series"], 1);
  // A1 belongs to the source data, not to the report that starts at D3.
  EXPECT_EQ(error_of("insert.pivotChart", {{"pivot", "A1"}}),
            "invalid parameters for `insert.pivotChart`: A1 is not in a PivotTable");
  EXPECT_NE(error_of("insert.pivotChart", {{"at", "nowhere"}}), "");
  // A report never written (as a file read without it) is refused.
  window().workbook_mut().sheet_mut(0)->pivots[0].last_range.reset();
  EXPECT_EQ(error_of("insert.pivotChart"), kPivotChartNeedsRefresh);
}

}  // namespace
}  // namespace tavix
