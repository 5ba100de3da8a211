/*
 * Runs the PDF export, print and preview commands on small workbooks and checks their JSON
 * results, error texts and page splits. Most tests send a command through the fixture's run or
 * error_of; two call read_print_scope and collect_print_jobs directly. Cells are filled by typing
 * or by storing a Value in the sheet. A returned PDF travels as base64: pdf_of decodes it, then
 * its structure is checked and its text is searched if pdftotext gives any.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/cmd/print/print_commands.h"
#include "sheet/engine/cmd/print/sheet_pdf.h"
#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/engine/tests/printed_pdf.h"
#include "sheet/pdf/tests/pdf_check.h"

namespace tavix {
namespace {

class PrintCommands : public EditFixture {
protected:
  // Stores a ready Value at the address, without typing it in. The address must be valid, because
  // the parse result is dereferenced unchecked.
  void put(std::string_view a1, Value v) {
    const CellRef c = *parse_cell_ref(a1);
    sheet_mut().put_value(c.row, c.col, std::move(v));
  }
  // Needs a result with a `base64` member, so it suits an export without a path but not one with a
  // path.
  std::string pdf_of(const JsonValue& result) { return pdf_check::from_base64(result["base64"].get<std::string>()); }
};

TEST_F(PrintCommands, ExportWithoutPathReturnsTheDocument) {
  type_cells({{"A1", "Ricavi"}, {"B1", "1234"}, {"A2", "Costi (netti)"}});
  // A missing, an empty and a non-string path must all act as no path: the document comes back in
  // the result.
  for (const JsonValue& args : {JsonValue::object(), JsonValue{{"path", ""}}, JsonValue{{"path", 5}}}) {
    SCOPED_TRACE(args.dump());
    const JsonValue r = run("file.exportPdf", args);
    EXPECT_EQ(r["pages"], 1);
    EXPECT_FALSE(r.contains("path"));
    const std::string pdf = pdf_of(r);
    // `bytes` counts the decoded PDF, not the longer base64 text.
    EXPECT_EQ(r["bytes"], pdf.size());
    if (auto text = sound_pdf_text(pdf)) {
      EXPECT_NE(text->find("Ricavi"), std::string::npos) << *text;
      EXPECT_NE(text->find("1234"), std::string::npos) << *text;
      EXPECT_NE(text->find("Costi (netti)"), std::string::npos) << *text;
      EXPECT_LT(text->find("Ricavi"), text->find("Costi"));
    }
  }
}

TEST_F(PrintCommands, ExportAndPrintToAPath) {
  type("A1", "x");
  // The process id keeps test processes that run at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("tavix-print-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "out.pdf").string();
  JsonValue r = run("file.exportPdf", {{"path", path}});
  EXPECT_EQ(r["path"], path);
  EXPECT_FALSE(r.contains("base64"));
  EXPECT_EQ(std::filesystem::file_size(path), r["bytes"].get<uint64_t>());
  // Unlike the export, printing to a path still returns the document along with the path.
  r = run("file.print", {{"path", path}});
  EXPECT_TRUE(r.contains("base64"));
  EXPECT_EQ(r["path"], path);
  // An unwritable path: the write's error, nothing else changes.
  const std::string bad = (dir / "missing" / "out.pdf").string();
  const std::string err = error_of("file.exportPdf", {{"path", bad}});
  // Position 0 makes rfind a starts-with test; the wording after the path is left open.
  EXPECT_EQ(err.rfind(bad + ": ", 0), 0u) << err;
  std::filesystem::remove_all(dir);
}

TEST_F(PrintCommands, BadRequests) {
  // The same pointer after the calls shows that no rejected request replaced the workbook.
  const Workbook* before = window().workbook.get();
  const auto error = [&](std::string_view id, const JsonValue& args) { return error_of(id, args); };
  // The range is trimmed before it is quoted, so " Q " is reported as `Q`. The empty sheet still
  // has one page, which makes page 3 too high.
  expect_calls<std::string_view, JsonValue, std::string_view>(error, {
      {"file.exportPdf", {{"sheets", "ALL"}},
       "invalid parameters for `file.exportPdf`: `sheets` must be active or all, not `ALL`"},
      {"file.print", {{"range", " Q "}}, "invalid parameters for `file.print`: not a range: `Q`"},
      {"file.printPreview", {{"page", 3}}, "invalid parameters for `file.printPreview`: there are only 1 pages"},
  });
  EXPECT_EQ(window().workbook.get(), before);
}

TEST(PrintScopeArgs, SheetsRangeAndFit) {
  struct Case {
    JsonValue args;
    bool all_sheets;
    std::optional<RangeRef> range;
    // Empty means no usable `fitToPage` was given, which is distinct from an explicit false.
    std::optional<bool> fit;
  };
  // Values of the wrong type count as absent: 3 leaves the active sheet, "yes" leaves the fit
  // unset. A blank range is no range. A sheet prefix and dollar signs are accepted but do not
  // reach the parsed range.
  const Case cases[] = {
      {JsonValue::object(), false, std::nullopt, std::nullopt},
      {{{"sheets", "workbook"}}, true, std::nullopt, std::nullopt},
      {{{"sheets", "all"}, {"fitToPage", false}}, true, std::nullopt, false},
      {{{"sheets", "active"}, {"fitToPage", "yes"}}, false, std::nullopt, std::nullopt},
      {{{"sheets", 3}, {"range", "  "}}, false, std::nullopt, std::nullopt},
      {{{"range", "Sheet2!B2:C3"}, {"fitToPage", true}}, false, parse_range_ref("B2:C3"), true},
      {{{"range", "'It''s'!$A:$C"}}, false, parse_range_ref("A:C"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    auto scope = read_print_scope("file.print", c.args);
    ASSERT_TRUE(scope.has_value()) << scope.error();
    EXPECT_EQ(scope->all_sheets, c.all_sheets);
    EXPECT_EQ(scope->range, c.range);
    EXPECT_EQ(scope->fit_to_page, c.fit);
  }
  // The words are case-sensitive: an unknown string is an error, while a non-string falls back to
  // the active sheet.
  EXPECT_EQ(read_print_scope("file.printPreview", {{"sheets", "Active"}}).error(),
            "invalid parameters for `file.printPreview`: `sheets` must be active or all, not `Active`");
  EXPECT_EQ(read_print_scope("file.exportPdf", {{"range", " B2: "}}).error(),
            "invalid parameters for `file.exportPdf`: not a range: `B2:`");
}

TEST_F(PrintCommands, PreviewListsPages) {
  put("A1", Value::number(1));
  put("A60", Value::number(1));  // two pages down
  JsonValue r = run("file.printPreview");
  EXPECT_EQ(r["pages"], 2);
  ASSERT_EQ(r["pageList"].size(), 2u);
  const JsonValue& second = r["pageList"][1];
  EXPECT_EQ(second["page"], 2);
  EXPECT_EQ(second["sheet"], "Sheet1");
  // Letter leaves 792 - 2 x 54 = 684 points between the margins, or 912 pixels at 0.75 points
  // each. That holds 45 rows of 20 pixels, so page 2 starts at row 46 and ends at the last used
  // row.
  EXPECT_EQ(second["range"], "A46:A60");
  EXPECT_EQ(second["rows"], "46:60");
  EXPECT_EQ(second["columns"], "A:A");
  EXPECT_EQ(second["scale"], 100);
  EXPECT_EQ(second["paper"], "Letter");
  EXPECT_EQ(second["orientation"], "portrait");
  EXPECT_EQ(second["width"], 612);
  EXPECT_EQ(r["pageList"][0]["range"], "A1:A45");
  // Page 0 counts as 1; page 3 of 2 fails.
  EXPECT_EQ(run("file.printPreview", {{"page", 0}})["page"]["page"], 1);
  EXPECT_EQ(error_of("file.printPreview", {{"page", 3}}),
            "invalid parameters for `file.printPreview`: there are only 2 pages");
  // A negative or fractional page lists all.
  EXPECT_TRUE(run("file.printPreview", {{"page", -1}}).contains("pageList"));
  EXPECT_TRUE(run("file.printPreview", {{"page", 1.5}}).contains("pageList"));

  sheet_mut().print.scale = 85;
  sheet_mut().print.orientation = PageOrientation::Landscape;
  r = run("file.printPreview", {{"page", 1}});
  EXPECT_EQ(r["page"]["scale"], 85);
  EXPECT_EQ(r["page"]["orientation"], "landscape");
  EXPECT_GT(r["page"]["width"].get<double>(), r["page"]["height"].get<double>());
}

TEST_F(PrintCommands, SheetsAndRanges) {
  put("A1", Value::number(1));
  run("home.insertSheet", {{"name", "Due"}});
  run("home.insertSheet", {{"name", "Tre"}});
  Workbook& wb = window().workbook_mut();
  const std::size_t due = *wb.sheet_index("Due");
  const std::size_t tre = *wb.sheet_index("Tre");
  wb.sheet_mut(due)->put_value(4, 4, Value::number(2));
  wb.sheet_mut(tre)->put_value(0, 0, Value::number(3));
  wb.sheet_mut(tre)->visibility = SheetVisibility::Hidden;
  // The later request without `sheets` prints the active sheet, so Sheet1 must be active whatever
  // the insertions left.
  wb.active_sheet = *wb.sheet_index("Sheet1");

  // The range applies to the active sheet only and its `Due!` prefix is ignored: Sheet1 prints
  // B2:D10, Due prints its used cell E5. Hidden Tre gives no page.
  JsonValue r = run("file.printPreview", {{"sheets", "workbook"}, {"range", " Due!B2:D10 "}});
  ASSERT_EQ(r["pages"], 2);
  EXPECT_EQ(r["pageList"][0]["sheet"], "Sheet1");
  EXPECT_EQ(r["pageList"][0]["range"], "B2:D10");
  EXPECT_EQ(r["pageList"][1]["sheet"], "Due");
  EXPECT_EQ(r["pageList"][1]["range"], "E5");
  r = run("file.printPreview", {{"range", "C:D"}});
  // Whole columns are cut to the used area, here just A1. None of C:D lies in it, so only the
  // first cell, C1, remains.
  EXPECT_EQ(r["pageList"][0]["range"], "C1");
}

TEST_F(PrintCommands, TwoThousandPagesInAll) {
  Workbook& wb = window().workbook_mut();
  // 1,500 pages each: 1,500 row bands of one tall row.
  for (int i = 0; i < 3; ++i) {
    if (i > 0) wb.sheets.push_back(Shared<Sheet>::make("S" + std::to_string(i)));
    Sheet& s = *wb.sheet_mut(i);
    // A row of 2000 pixels is 1500 points, more than the 684 a page holds, so each row takes a
    // page of its own.
    s.default_row_height = 2000;
    s.put_value(0, 0, Value::number(1));
    // Values in the first and last rows are enough: the blank rows between them belong to the used
    // range and print too.
    s.put_value(1499, 0, Value::number(1));
  }
  const PrintOptions all{true, std::nullopt, PrintFitMode::None};
  const std::vector<SheetPrintPlan> jobs = collect_print_jobs(wb, all);
  // The limit is shared by the sheets in order: 1500 pages for the first, the remaining 500 for
  // the second, and no job for the third.
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].page_order.size(), 1500u);
  EXPECT_EQ(jobs[1].page_order.size(), 500u);
}

// Charts and sparklines print: the chart's title and axis texts are real
// text in the file.
TEST_F(PrintCommands, ChartsAndSparklinesPrint) {
  for (int r = 1; r <= 5; ++r) {
    type("A" + std::to_string(r), "Mese" + std::to_string(r));
    type("B" + std::to_string(r), std::to_string(r * 100));
  }
  Chart c;
  c.kind = ChartType::ColumnClustered;
  c.title = "Vendite annuali";
  c.y_title = "Euro";
  // D1 starts at 192 pixels, so the chart ends at 492, within the 681 a page holds across, and the
  // export stays on one page.
  c.anchor.cell = {0, 3};
  c.anchor.width = 300;
  c.anchor.height = 200;
  Series series;
  series.values = "Sheet1!B1:B5";
  series.categories = "Sheet1!A1:A5";
  c.series.push_back(series);
  sheet_mut().charts.push_back(c);
  sheet_mut().sparklines.push_back(Sparkline{.cell = {6, 1}, .source = "B1:B5"});
  const JsonValue r = run("file.exportPdf");
  EXPECT_EQ(r["pages"], 1);
  const std::string pdf = pdf_of(r);
  pdf_check::expect_consistent_xref(pdf);
  if (auto text = pdf_check::pdftotext(pdf)) {
    // The title occurs only in the chart, while Mese5 and 500 are also cell texts.
    EXPECT_NE(text->find("Vendite annuali"), std::string::npos) << *text;
    EXPECT_NE(text->find("Mese5"), std::string::npos) << *text;
    EXPECT_NE(text->find("500"), std::string::npos) << *text;
  }
  EXPECT_TRUE(run("file.print").is_object());
}

}  // namespace
}  // namespace tavix
