// Saving and exporting through the file commands: the kind chosen by the
// target, which saves make a window clean, the one-sheet exports, failed
// writes, and the web page of a sheet.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sheet/engine/detail/cell_entry.h"
#include "common/package/xml_text.h"
#include "sheet/engine/cmd/file_html.h"
#include "sheet/engine/cmd/file_kinds.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/file_access.h"
#include "sheet/engine/tests/expect_each.h"
#include "sheet/engine/tests/html_style.h"
#include "sheet/engine/tests/workbook_fixture.h"
#include "common/json/base64.h"
#include "sheet/xlsx/xlsx_writer.h"

namespace tavix {
namespace {

// Checks what the save and export commands write, byte for byte, and what they do to the window
// afterwards. `file.save` picks the format from the extension of the target. Formats that hold the
// whole workbook make the window clean and move its path, while one-sheet formats and exports
// leave the window dirty. Refused or failed writes must leave neither a new file nor a temporary
// one. The last group skips the commands and compares the HTML built by `sheet_html_page`
// directly.
std::string decode(const std::string& b64) {
  auto bytes = bytes_from_base64(b64);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// A file that cannot be read gives a marker instead of an empty text, so a missing file is not
// mistaken for an empty one.
std::string file_text(const std::filesystem::path& path) {
  auto bytes = read_file_limited(path.string());
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<unreadable>");
}

class FileSaveTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder,
    // which `TearDown` deletes with everything in it.
    dir = std::filesystem::temp_directory_path() / ("tavix_file_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(run("file.new"));
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  CommandResult run(std::string_view id, JsonValue params = JsonValue::object()) {
    return execute_command(state, id, std::move(params));
  }
  WorkbookWindow& window() { return state.windows[state.active]; }
  // Writes straight into the workbook, past the commands, which leaves the window dirty. The
  // reference is used unchecked, so it must be a valid cell address.
  void put(std::size_t sheet, std::string_view a1, Value v) {
    const CellRef at = *parse_cell_ref(a1);
    window().workbook_mut().sheet_mut(sheet)->set_cell(at.row, at.col, Cell::from_value(std::move(v)));
  }
  // B2 = 1 and C3 = x on the first sheet.
  void fill_small() {
    put(0, "B2", Value::number(1));
    put(0, "C3", Value::text_from_str("x"));
  }
  std::string path(std::string_view name) const { return (dir / name).string(); }

  EngineState state;
  std::filesystem::path dir;
};

TEST_F(FileSaveTest, OneSheetKindsLeaveTheWindowAsItWas) {
  fill_small();
  ASSERT_TRUE(window().is_dirty());
  // The text written; the answer counts its bytes and the window keeps no path.
  const auto saved = [&](const char* name) -> std::string {
    auto r = run("file.save", {{"path", path(name)}});
    if (!r) return "error: " + r.error();
    const std::string text = file_text(dir / name);
    EXPECT_EQ(*r, (JsonValue{{"path", path(name)}, {"bytes", text.size()}})) << name;
    EXPECT_TRUE(window().is_dirty()) << name;
    EXPECT_FALSE(window().path) << name;
    return text;
  };
  // Text exports cover the used area only, here B2:C3, so the first line starts with the 1 from B2
  // and not with an empty row or column. The extension is matched without regard to case, and
  // `.txt` is written with tabs.
  expect_each(saved, {
      {"out.csv", "1,\r\n,x\r\n"},
      {"out.TSV", "1\t\r\n\tx\r\n"},
      {"out.txt", "1\t\r\n\tx\r\n"},
  });
  auto html = run("file.save", {{"path", path("page.htm")}});
  ASSERT_TRUE(html) << html.error();
  EXPECT_TRUE(file_text(dir / "page.htm").starts_with("<!doctype html>"));
  EXPECT_TRUE(window().is_dirty());
}

TEST_F(FileSaveTest, CsvWindowSavesBackAsCsvAndBecomesCleanOnlyAsAWholeWorkbook) {
  const std::string csv = path("data.csv");
  {
    std::ofstream(csv) << "a,b\r\n1,2\r\n";
  }
  ASSERT_TRUE(run("file.open", {{"path", csv}}));
  put(0, "A3", Value::number(3));
  // Without a `path` the window's own path is the target, and its extension again picks the
  // format.
  auto r = run("file.save");
  ASSERT_TRUE(r) << r.error();
  // The new row is padded to the two columns of the used area, hence the comma after the 3.
  EXPECT_EQ(file_text(csv), "a,b\r\n1,2\r\n3,\r\n");
  // The save succeeded, but a CSV holds one sheet of plain values, so the window still counts as
  // having unsaved work.
  EXPECT_TRUE(window().is_dirty());
  EXPECT_EQ(window().path, csv);

  const std::string json = path("data.json");
  ASSERT_TRUE(run("file.save", {{"path", json}}));
  EXPECT_FALSE(window().is_dirty());
  EXPECT_EQ(window().path, json);

  // XLSX makes the window clean the same way, once the package writer
  // gives bytes; a writer failure is its message and changes nothing.
  put(0, "A4", Value::number(4));
  const std::string xlsx = path("data.xlsm");
  auto saved = run("file.save", {{"path", xlsx}});
  // Runs the writer directly on the same workbook to learn which outcome the command should have
  // had, and the branches below then check that one.
  auto direct = write_xlsx(*window().workbook, XlsxFlavour::MacroWorkbook);
  if (direct) {
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_FALSE(window().is_dirty());
    EXPECT_EQ(window().path, xlsx);
    EXPECT_TRUE(file_text(xlsx).starts_with("PK\x03\x04"));
  } else {
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), spreadsheet_file_error_message(direct.error()));
    EXPECT_TRUE(window().is_dirty());
    EXPECT_EQ(window().path, json);
    EXPECT_FALSE(std::filesystem::exists(xlsx));
  }
}

TEST_F(FileSaveTest, RefusedKindsWriteNothing) {
  fill_small();
  // The refusal ("" when it saves); nothing is written, not even a temporary file.
  const auto refusal = [&](const std::string& name) -> std::string {
    auto r = run("file.save", {{"path", path(name)}});
    EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(dir / (name + ".sctmp"))) << name;
    EXPECT_TRUE(window().is_dirty()) << name;
    return r ? std::string() : r.error();
  };
  // Kinds that can only be imported have a fixed message of their own. Other names, with or
  // without an extension, are quoted without their folder.
  expect_each(refusal, {
      {"old.xls",
       "Excel 97-2003 (.xls) is supported for import only. Save as .xlsx or another supported export format."},
      {"old.XLT",
       "Excel 97-2003 (.xls) is supported for import only. Save as .xlsx or another supported export format."},
      {"b.xlsb", "XLSB is supported for data import only. Save as .xlsx or another supported export format."},
      {"c.ods", "ODS is supported for data import only. Save as .xlsx or another supported export format."},
      {"d.doc", "d.doc: unknown file format. Save as .xlsx, .csv, .tsv, .json or .html."},
      {"noext", "noext: unknown file format. Save as .xlsx, .csv, .tsv, .json or .html."},
  });
}

TEST_F(FileSaveTest, PdfTargetRunsThePdfExportWithThePathAlone) {
  fill_small();
  // Static, so that the handler can use it without a capture, and so that it outlives this test as
  // the registered command does.
  static JsonValue seen;
  // Registers a small recording handler only where the program has no such command, since a real
  // one must not be replaced.
  if (find_command("file.exportPdf") == nullptr) {
    register_extra_command(command_record(std::nullopt, "file.exportPdf", "Export PDF", {}, "{path}", nullptr,
                                          [](EngineState&, const JsonValue& params) -> CommandResult {
                                            seen = params;
                                            return JsonValue{{"pdf", true}};
                                          },
                                          false, false));
  }
  const CommandRecord* pdf = find_command("file.exportPdf");
  ASSERT_NE(pdf, nullptr);
  const std::string target = path("sheet.PDF");
  auto r = run("file.save", {{"path", target}, {"other", 1}});
  // The label tells which of the two commands ran. With the recording handler its answer must come
  // back unchanged, and it must have received the path without the `other` parameter.
  if (pdf->label == "Export PDF") {
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, (JsonValue{{"pdf", true}}));
    EXPECT_EQ(seen, (JsonValue{{"path", target}}));
  } else {
    // The real export: whatever it answers, it is not the save's own.
    EXPECT_TRUE(r || r.error() != "saving as PDF is not available in this version yet");
  }
  EXPECT_TRUE(window().is_dirty());
}

TEST_F(FileSaveTest, SaveBytesNamesByTitleAndFormat) {
  fill_small();
  auto r = run("file.saveBytes", {{"format", "CSV"}});
  ASSERT_TRUE(r) << r.error();
  // The name is made of the window's title and the format exactly as given, so the capitals stay
  // although the format is matched without regard to case.
  EXPECT_EQ((*r)["name"], "Book1.CSV");
  EXPECT_EQ(decode((*r)["base64"].get<std::string>()), "1,\r\n,x\r\n");
  // Two lines of four bytes each, counting the delimiter and the two characters of the line end.
  EXPECT_EQ((*r)["bytes"], 8u);
  r = run("file.saveBytes", {{"format", "tsv"}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(decode((*r)["base64"].get<std::string>()), "1\t\r\n\tx\r\n");
  // The workbook's own delimiter applies to CSV only.
  window().workbook_mut().csv_delimiter = 0xA7;
  r = run("file.saveBytes", {{"format", "csv"}});
  ASSERT_TRUE(r) << r.error();
  // The delimiter is a code point, not a byte: 0xA7 is written in UTF-8 as the two bytes C2 A7.
  EXPECT_EQ(decode((*r)["base64"].get<std::string>()), "1\xC2\xA7\r\n\xC2\xA7x\r\n");
  // The same format is accepted by `file.save`, which hands it on to the PDF export. This command
  // has no such route and reports it as unknown, under the made-up name `x.pdf`.
  EXPECT_EQ(run("file.saveBytes", {{"format", "pdf"}}).error(),
            "x.pdf: unknown file format. Save as .xlsx, .csv, .tsv, .json or .html.");
  EXPECT_FALSE(window().path);
}

TEST_F(FileSaveTest, OneSheetKindsOfAWorkbookWithoutThatSheetAreEmpty) {
  Workbook wb;
  // The index points past the sheets of a new workbook. The encoder answers with empty bytes and
  // no error, so callers cannot take success to mean that there is content.
  wb.active_sheet = 5;
  for (FileKind kind : {FileKind::Csv, FileKind::Tsv, FileKind::Html}) {
    auto bytes = encode_workbook(wb, "x", kind);
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(*bytes, "");
  }
}

TEST_F(FileSaveTest, TooLargeCsvFailsAtOnce) {
  put(0, "A1", Value::number(1));
  // Two cells in opposite corners make the used area the whole grid. Each row needs at least 16383
  // delimiters and a line end of two bytes, 16385 bytes, and 1048576 such rows make 16385 MiB. The
  // size follows from this sum, so nothing has to be built first.
  put(0, "XFD1048576", Value::number(2));
  auto r = run("file.save", {{"path", path("huge.csv")}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "the CSV would be at least 16385 MiB (1048576 rows by 16384 columns), over the limit of 512 MiB; "
            "export a smaller range");
  EXPECT_FALSE(std::filesystem::exists(dir / "huge.csv"));
}

TEST_F(FileSaveTest, ExportsAddTheExtensionAndChooseTheSheet) {
  fill_small();
  window().workbook_mut().sheets.push_back(Shared<Sheet>::make("Second"));
  const uint64_t second = window().workbook->sheets.size() - 1;
  put(second, "A1", Value::text_from_str("two"));
  // The first sheet is made active again, so rows without a `sheet` must export it, and the text
  // `two` can only come from choosing the second by index or by name.
  window().activate_sheet(0);
  // Kept to show by address that the exports leave the very same workbook object in the window.
  const WorkbookRef before = window().workbook;
  struct Case {
    std::string id;
    std::string given;
    std::string written;
    JsonValue sheet;
    std::string starts;
  };
  // Exports add their extension unless the name already ends in it in lower case, so `b.CSV`
  // becomes `b.CSV.csv`. This differs from `file.save`, which ignores case.
  const Case cases[] = {
      {"file.exportCsv", "a.csv", "a.csv", nullptr, "1,\r\n,x\r\n"},
      {"file.exportCsv", "b.CSV", "b.CSV.csv", nullptr, "1,\r\n,x\r\n"},
      {"file.exportCsv", "c", "c.csv", second, "two\r\n"},
      {"file.exportCsv", "d.csv", "d.csv", window().workbook->sheets[second]->name, "two\r\n"},
      {"file.exportHtml", "e", "e.html", nullptr, "<!doctype html>"},
      {"file.exportHtml", "f.html", "f.html", second, "<!doctype html>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    JsonValue params{{"path", path(c.given)}};
    if (!c.sheet.is_null()) params["sheet"] = c.sheet;
    auto r = run(c.id, params);
    ASSERT_TRUE(r) << r.error();
    const std::string text = file_text(dir / c.written);
    EXPECT_EQ(*r, (JsonValue{{"path", path(c.written)}, {"bytes", text.size()}}));
    EXPECT_TRUE(text.starts_with(c.starts)) << text;
  }
  EXPECT_NE(file_text(dir / "f.html").find("<td style=\"text-align:left;\">two</td>"), std::string::npos);
  EXPECT_EQ(window().workbook.get(), before.get());
  EXPECT_EQ(window().workbook->active_sheet, 0u);
  EXPECT_FALSE(window().path);

  auto missing = run("file.exportCsv", {{"path", path("g")}, {"sheet", "Nowhere"}});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("Nowhere"), std::string::npos) << missing.error();
  EXPECT_FALSE(std::filesystem::exists(dir / "g.csv"));
  auto no_path = run("file.exportHtml", {{"sheet", 0}});
  ASSERT_FALSE(no_path);
  // Both exports report bad parameters under the common name `file.export`, whichever of them was
  // called.
  EXPECT_EQ(no_path.error(), invalid_params_error("file.export", "missing `path`"));
}

TEST_F(FileSaveTest, FailedWritesKeepTheOldFileAndTheWindow) {
  fill_small();
  // A folder standing where the file should go: the temporary file is
  // written, the rename fails, and nothing is left behind.
  std::filesystem::create_directories(dir / "taken.json" / "inside");
  auto r = run("file.save", {{"path", path("taken.json")}});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with(path("taken.json") + ": ")) << r.error();
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.json" / "inside"));
  EXPECT_FALSE(std::filesystem::exists(dir / "taken.json.sctmp"));
  EXPECT_TRUE(window().is_dirty());
  EXPECT_FALSE(window().path);

  // A folder that cannot hold files: the path and the system's reason.
  {
    std::ofstream(dir / "plain") << "old";
  }
  // Here `plain` is an ordinary file used as a folder, so the temporary file cannot even be
  // created; in the case before, only the last step failed.
  r = run("file.save", {{"path", path("plain/out.json")}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), path("plain/out.json") + ": Not a directory");
  EXPECT_EQ(file_text(dir / "plain"), "old");
  EXPECT_TRUE(window().is_dirty());

  // A file already there stays whole when the new bytes are refused.
  {
    std::ofstream(dir / "keep.csv") << "old content";
  }
  // Stretches the used area almost to the whole grid, so the CSV is refused for its size before
  // any byte reaches the disk.
  put(0, "XFD1048576", Value::number(2));
  r = run("file.save", {{"path", path("keep.csv")}});
  ASSERT_FALSE(r);
  EXPECT_EQ(file_text(dir / "keep.csv"), "old content");
  EXPECT_FALSE(std::filesystem::exists(dir / "keep.csv.sctmp"));
}

// The web page of a sheet, without the file commands.
class HtmlPageTest : public WorkbookFixture {
protected:
  // Returns only the rows, so the tests need not repeat the page frame; 7 is the length of the
  // opening tag. A failed page is recorded as a test failure and gives an empty text.
  std::string body() {
    auto page = sheet_html_page(wb, 0);
    EXPECT_TRUE(page) << page.error();
    if (!page) return {};
    const std::size_t open = page->find("<table>");
    const std::size_t close = page->rfind("</table>");
    return page->substr(open + 7, close - open - 7);
  }
};

TEST_F(HtmlPageTest, PageFrame) {
  sheet().name = "A&B <\"q\">";
  auto page = sheet_html_page(wb, 0);
  ASSERT_TRUE(page);
  EXPECT_EQ(*page,
            "<!doctype html><html><head><meta charset=\"utf-8\"><title>A&amp;B &lt;&quot;q&quot;&gt;</title><style>"
            "table{border-collapse:collapse;font-family:Calibri,Carlito,Arial,sans-serif;font-size:11pt}"
            "td{border:1px solid #d4d4d4;padding:2px 4px;white-space:nowrap}</style></head><body><table>"
            "</table></body></html>");
  // A sheet index that does not exist gives an empty page and no error. The fallback `x` would
  // show up if it were an error.
  EXPECT_EQ(sheet_html_page(wb, 1).value_or("x"), "");
}

TEST_F(HtmlPageTest, MergedAreasSpanAndHide) {
  put("A1", Value::text_from_str("a"));
  put("C3", Value::number(9));
  // The first cell of the area, B2, carries the spans, and the three others write no cell at all.
  // The 9 in C3 is covered and so does not appear, and the last row is left with A3 alone.
  sheet().merges.push_back(*parse_range_ref("B2:C3"));
  EXPECT_EQ(body(),
            "<tr><td style=\"text-align:left;\">a</td><td style=\"text-align:left;\"></td>"
            "<td style=\"text-align:left;\"></td></tr>"
            "<tr><td style=\"text-align:left;\"></td><td style=\"text-align:left;\" rowspan=\"2\" colspan=\"2\"></td></tr>"
            "<tr><td style=\"text-align:left;\"></td></tr>");
  // A one-row area still writes both spans.
  sheet().merges = {*parse_range_ref("A1:B1")};
  EXPECT_NE(body().find("<td style=\"text-align:left;\" rowspan=\"1\" colspan=\"2\">a</td><td"), std::string::npos);
}

TEST_F(HtmlPageTest, HiddenRowsGoHiddenColumnsStay) {
  put("A1", Value::number(1));
  put("B2", Value::number(2));
  put("B3", Value::number(3));
  // Indexes count from zero, so this hides row 2 and, below, column B. The 2 in B2 disappears with
  // its row, while the 3 in B3 is still written despite its hidden column.
  sheet().rows[1].hidden = true;
  sheet().cols[1].hidden = true;
  EXPECT_EQ(body(),
            "<tr><td style=\"text-align:right;\">1</td><td style=\"text-align:left;\"></td></tr>"
            "<tr><td style=\"text-align:left;\"></td><td style=\"text-align:right;\">3</td></tr>");
}

TEST_F(HtmlPageTest, TextsAndStyles) {
  const Style bold = test::html_styled(Style(), 0xff0000, 0x00ff7f);
  Style justify;
  // The page has no justified form, so such cells fall back to the side their value takes by
  // default: the text `t` goes left and the number 5 right.
  justify.align.h = HAlign::Justify;
  Style right;
  right.align.h = HAlign::Right;
  right.fill.fg = Color::from_rgb(0x123456);  // no fill pattern: no background
  const StyleId b = wb.styles.mut().intern(bold);
  const StyleId j = wb.styles.mut().intern(justify);
  const StyleId r = wb.styles.mut().intern(right);
  put("A1", Value::text_from_str("& < > \" '"), b);
  put("B1", Value::text_from_str("t"), j);
  put("C1", Value::number(5), j);
  put("D1", Value::text_from_str("r"), r);
  EXPECT_EQ(body(),
            "<tr><td style=\"font-weight:bold;font-style:italic;color:#FF0000;background:#00FF7F;text-align:center;\">"
            "&amp; &lt; &gt; &quot; '</td><td style=\"text-align:left;\">t</td>"
            "<td style=\"text-align:right;\">5</td><td style=\"text-align:right;\">r</td></tr>");
  EXPECT_EQ(escape_markup("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
}

TEST_F(HtmlPageTest, FormulasShownUnlessHidden) {
  Cell c = Cell::from_formula(Formula::parse_input("=1+2"));
  // The result is set by hand, since nothing calculates the formula here.
  c.value = Value::number(3);
  sheet().set_cell(0, 0, c);
  EXPECT_EQ(body(), "<tr><td style=\"text-align:right;\">3</td></tr>");
  sheet().show_formulas = true;
  // The formula text is shown, but the cell stays aligned to the right, because the alignment
  // follows the number it holds.
  EXPECT_EQ(body(), "<tr><td style=\"text-align:right;\">=1+2</td></tr>");
  Style hidden;
  hidden.protection.hidden = true;
  c.style = wb.styles.mut().intern(hidden);
  sheet().set_cell(0, 0, c);
  // With the sheet protected and the style marked hidden, the cell shows its value again even
  // though `show_formulas` is still on.
  sheet().protection = SheetProtection{};
  EXPECT_EQ(body(), "<tr><td style=\"text-align:right;\">3</td></tr>");
}

TEST_F(HtmlPageTest, SizeLimits) {
  put("A1", Value::number(1));
  // The last row allowed: rows 1 to 100001 make a page, and the next one is refused.
  put("A100001", Value::number(2));
  auto page = sheet_html_page(wb, 0);
  ASSERT_TRUE(page) << page.error();
  put("A100002", Value::number(3));
  page = sheet_html_page(wb, 0);
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error(),
            "the sheet is too tall for a web page (100002 rows, at most 100001). Save as .xlsx or CSV instead.");
  // One stray cell far to the right: refused before any row is built.
  sheet().take_cell(100001, 0);
  sheet().take_cell(100000, 0);
  // The area is now 40000 rows by 16384 columns, 655360000 cells. Counted at a single byte each
  // that is already 625 MiB, so the message gives a lower bound.
  put("XFD40000", Value::number(4));
  page = sheet_html_page(wb, 0);
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error(),
            "the web page would be at least 625 MiB (40000 rows by 16384 columns), over the limit of 512 MiB; "
            "export a smaller range");
  // Under the estimate, the page is still cut once it passes the limit.
  sheet().take_cell(39999, 16383);
  put("C3", Value::number(4));
  const std::size_t whole = sheet_html_page(wb, 0)->size();
  const std::size_t tail = std::string_view("</table></body></html>").size();
  // The limit applies to the page before its closing tags are added. The full size less that tail
  // is therefore just enough, and one byte less stops the page at row 3, the last one. The limit
  // of a few hundred bytes is shown as 0 MiB because it is rounded down.
  EXPECT_TRUE(sheet_html_page(wb, 0, whole - tail));
  page = sheet_html_page(wb, 0, whole - tail - 1);
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error(), "the web page would be more than 0 MiB (stopped at row 3), over the limit of 0 MiB; "
                          "export a smaller range");
}

}  // namespace
}  // namespace tavix
