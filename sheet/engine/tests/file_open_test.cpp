// Opening files by content and extension through `file.open`, and the window
// commands of the file family (close, switch, properties, options).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sheet/engine/cmd/file_open.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/tests/file_fixture.h"
#include "sheet/formula/language.h"
#include "common/json/base64.h"
#include "sheet/xlsx/open_messages.h"
#include "sheet/xlsx/xls_reader.h"
#include "sheet/xlsx/tests/compound_fixture.h"
#include "common/package/tests/zip_fixture.h"

namespace tavix {
namespace {

// Exercises `file.open` end to end on files written to a scratch folder, on fixture files and on
// base64 text, then the helpers behind it and the window commands around it. Each test drives one
// shared engine state through `run`, then reads the windows, the UI requests and the command log
// that the command left there. A successful open either replaces the untouched blank window or
// adds one, while a refused open must leave all of them as they were. The row height tests work on
// a bare workbook instead, calling `settle_row_heights` directly.
class FileOpenTest : public FileFixture {
protected:
  FileOpenTest() : FileFixture("tavix_file_open_") {}
  // Looks at the first sheet of whichever window is active at the time of the call, so after an
  // open it reads the file just opened. An empty position gives a null pointer, which callers must
  // check before they read the value.
  CellPtr cell(uint32_t row, uint32_t col) const {
    return state.windows[state.active].workbook->sheets[0]->cells.get(row, col);
  }
};

TEST_F(FileOpenTest, CsvReplacesTheUntouchedBlankWindow) {
  ASSERT_TRUE(run("file.new"));
  const std::string path = write("sales.csv", "a,b\r\n1,2\r\n");
  auto r = run("file.open", {{"path", path}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(state.windows.size(), 1u);
  EXPECT_EQ((*r)["index"], 0);
  EXPECT_EQ((*r)["title"], "sales.csv");
  // The sheet takes its name from the file name without the extension, while the title above keeps
  // the extension.
  EXPECT_EQ((*r)["sheets"], JsonValue::array({"sales"}));
  EXPECT_EQ((*r)["warnings"], JsonValue::array());
  EXPECT_EQ(state.windows[0].path, path);
  EXPECT_FALSE(state.windows[0].is_dirty());
  EXPECT_EQ(state.windows[0].workbook->kept_source, path);
  ASSERT_NE(cell(1, 1), nullptr);
  EXPECT_EQ(cell(1, 1)->value.as_number(), 2.0);

  // The same path again only activates its window: the file is not read.
  std::filesystem::remove(path);
  // A second window is needed here: with only one, index 0 and active 0 would hold even if the
  // command did nothing. As the file is gone by now, an attempt to read it again would fail
  // instead of answering `alreadyOpen`.
  ASSERT_TRUE(run("file.new"));
  auto again = run("file.open", {{"path", path}});
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(*again, (JsonValue{{"alreadyOpen", true}, {"index", 0}}));
  EXPECT_EQ(state.active, 0u);
  EXPECT_EQ(state.windows.size(), 2u);
}

TEST_F(FileOpenTest, AWindowWithContentIsKept) {
  ASSERT_TRUE(run("file.new"));
  // One cell is enough to make the window more than an untouched blank one. The open must then add
  // its own window at index 1 and make that active, instead of replacing index 0 and losing the
  // value.
  state.windows[0].workbook_mut().sheet_mut(0)->cells.put(0, 0, Cell::from_value(Value::number(1)));
  auto r = run("file.open", {{"path", write("t.csv", "x")}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["index"], 1);
  EXPECT_EQ(state.windows.size(), 2u);
  EXPECT_EQ(state.active, 1u);
}

TEST_F(FileOpenTest, ContentAndExtensionChooseTheReader) {
  // Both packages are real zip archives but hold a single entry, just enough for the kind to be
  // recognised. Neither can be read to the end, so the rows that use them expect a refusal, and
  // its wording shows which reader was picked.
  const std::string zip = test::make_zip({{"xl/styles.xml", "<styleSheet/>"}});
  const std::string ods = test::make_zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}});
  struct Case {
    const char* name;
    std::string bytes;
    // A successful open: the first sheet, the title and whether the window
    // keeps the path; or the start of the error after the path.
    const char* sheet;
    // Null when the title is not checked, as in the row with the very long name.
    const char* title;
    bool keeps_path;
    const char* error;
  };
  // The later text rows show how a file name becomes a valid sheet name. Characters such as the
  // colon, question mark and brackets are dropped, and quotes are trimmed from both ends. The
  // result is cut to 31 characters: 26 letters leave room for the digits 01234. A name with
  // nothing left, as four quotes have, or the word "history" in either case shown, falls back to
  // Sheet1.
  const Case cases[] = {
      {"plain.xlsx", "a;b\nc;d\n", "plain", "plain.xlsx", true, nullptr},
      {"list.tsv", "a;b\tc\n", "list", "list.tsv", true, nullptr},
      {"notes.txt", "x,y\tz", "notes", "notes.txt", true, nullptr},
      {"old.xls", "a,b\n", "old", "old (imported).xlsx", false, nullptr},
      {"page.html", "<p>a,b</p>", "page", "page.html", true, nullptr},
      {"data.unknown", "1,2", "data", "data.unknown", true, nullptr},
      {"empty.csv", "", "empty", "empty.csv", true, nullptr},
      {"history.csv", "1", "Sheet1", "history.csv", true, nullptr},
      {"HISTORY.txt", "1", "Sheet1", "HISTORY.txt", true, nullptr},
      {"Sales: Q1?.csv", "1", "Sales Q1", "Sales: Q1?.csv", true, nullptr},
      {"''''.csv", "1", "Sheet1", "''''.csv", true, nullptr},
      {"'quoted'.csv", "1", "quoted", "'quoted'.csv", true, nullptr},
      {"abcdefghijklmnopqrstuvwxyz[0123456789].csv", "1", "abcdefghijklmnopqrstuvwxyz01234", nullptr, true, nullptr},
      {"x.dat", zip, nullptr, nullptr, false, "We can't open '"},
      {"book.xlsx", zip, nullptr, nullptr, false, "We can't open '"},
      {"data.ods", "plain text", nullptr, nullptr, false, "We can't import '"},
      {"any.csv", ods, nullptr, nullptr, false, "We can't import '"},
      {"legacy.xls", test::make_compound({"Workbook"}), nullptr, nullptr, false, "We can't open '"},
      {"report.doc", test::make_compound({"WordDocument"}), nullptr, nullptr, false, "'"},
      {"secret.xlsx", test::make_compound({"EncryptionInfo", "EncryptedPackage"}), nullptr, nullptr, false,
       "We can't open '"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row starts from a new engine with one blank window, so a path or window from an
    // earlier row cannot turn the next open into an activation or shift its index.
    state = EngineState();
    ASSERT_TRUE(run("file.new"));
    const std::string path = write(c.name, c.bytes);
    // Counted after `file.new`, so that the comparison below covers only requests made by the open
    // itself.
    const std::size_t requests = state.ui_requests.size();
    auto r = run("file.open", {{"path", path}});
    if (c.error != nullptr) {
      ASSERT_FALSE(r);
      // The longer beginnings end in an opening quote and must be followed at once by the full
      // path. The `report.doc` row expects a single quote character, whose second char is the
      // terminator, and there the path is left out of the comparison.
      EXPECT_TRUE(r.error().starts_with(std::string(c.error) + (c.error[1] == '\0' ? "" : path))) << r.error();
      // A refused open keeps the blank window, gives it no path and queues no dialog or notice.
      EXPECT_EQ(state.windows.size(), 1u);
      EXPECT_FALSE(state.windows[0].path);
      EXPECT_EQ(state.ui_requests.size(), requests);
      continue;
    }
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["sheets"][0], c.sheet);
    if (c.title != nullptr) {
      EXPECT_EQ((*r)["title"], c.title);
    }
    // Among the rows that open, only `old.xls` keeps no path. It held plain text, yet its
    // extension alone gives it the imported title and cuts the tie to the file.
    EXPECT_EQ(state.windows[0].path.has_value(), c.keeps_path);
  }
}

// Calls the reader below the command, where the kind of file is an optional third argument. Left
// out, it is worked out from the bytes and the name; given, it is taken as it stands, even when
// the bytes disagree.
TEST(ReadWorkbookBytes, SniffsTheBytesWhenTheCallerHasNot) {
  // A text under a workbook extension is read as text; the same bytes
  // declared by the caller as an ODS package go to that reader.
  auto text = read_workbook_bytes("plain.xlsx", "a;b\nc;d\n");
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(text->workbook.sheets[0]->name, "plain");
  const std::string ods = test::make_zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}});
  // The zip content wins over the `.csv` name. The refusal then comes from the ODS reader, because
  // the package holds nothing but its `mimetype` entry.
  auto sniffed = read_workbook_bytes("any.csv", ods);
  ASSERT_FALSE(sniffed);
  EXPECT_TRUE(sniffed.error().starts_with("We can't import '")) << sniffed.error();
  auto declared = read_workbook_bytes("plain.xlsx", "a;b\nc;d\n", SpreadsheetFileKind::Ods);
  ASSERT_FALSE(declared);
  EXPECT_TRUE(declared.error().starts_with("We can't import '")) << declared.error();
}

TEST_F(FileOpenTest, RefusalMessages) {
  // These two parts declare a binary workbook and point to `xl/workbook.bin`, which the package
  // built below does not contain. That takes the open as far as the XLSB reader, which then
  // reports the missing part by name.
  const std::string xlsb_types =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"bin\" "
      "ContentType=\"application/vnd.ms-excel.sheet.binary.macroEnabled.main\"/></Types>";
  const std::string xlsb_rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
      "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"xl/workbook.bin\"/></Relationships>";
  // Each pair holds the whole expected message and the bytes that cause it. All are opened under
  // the name `s.xlsx`, so the differences between the messages come from the content alone.
  const std::pair<const char*, std::string> encrypted_cases[] = {
      {"We can't open 's.xlsx': the encrypted file is damaged (truncated EncryptionInfo).",
       test::make_compound({"EncryptionInfo", "EncryptedPackage"})},
      {"'s.xlsx' is a legacy binary file but not an Excel workbook (no workbook stream). Tabellium can't open it.",
       test::make_compound({"Contents"})},
      {"We can't import 's.xlsx': the file is not a valid spreadsheet: XLSB: missing part xl/workbook.bin",
       test::make_zip({{"[Content_Types].xml", xlsb_types}, {"_rels/.rels", xlsb_rels}})},
      {"We can't open 's.xlsx': the file is not a valid spreadsheet: XLS: Excel 5.0/95 workbooks (BIFF5) are not "
       "supported; save the file as .xlsx in Excel and try again.",
       test::make_compound({"Book"})},
  };
  ASSERT_TRUE(run("file.new"));
  for (const auto& [message, bytes] : encrypted_cases) {
    // Each file is tried without a password and with one, and the message must be the same both
    // times. A damaged encryption header is therefore reported as damage and never as a request
    // for a password, and a password given for an unencrypted file does not change its refusal.
    for (const JsonValue& password : {JsonValue(), JsonValue("pw")}) {
      // With `name` and `base64` in place of a path, messages quote the bare name. That lets the
      // expected texts be compared whole, without the scratch folder in them.
      JsonValue params{{"name", "s.xlsx"}, {"base64", encode_text_base64(bytes)}};
      if (!password.is_null()) params["password"] = password;
      auto r = run("file.open", params);
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), message);
    }
  }
  // Eight refused opens, four files tried twice each, have neither replaced the blank window nor
  // added another.
  EXPECT_EQ(state.windows.size(), 1u);

  // Bare worksheets of Excel 3 and 4 are refused by the version their BOF
  // record gives, and an Excel 2003 XML spreadsheet is refused rather than
  // read as lines of text.
  const auto older = [](std::string_view version) {
    // Starts with the closing quote of the file name, since each row below supplies the opening
    // quote and the name.
    return "': the file is not a valid spreadsheet: XLS: " + std::string(version) +
           " are not supported; save the file as .xlsx in Excel and try again.";
  };
  const std::string xml2003 =
      "' is an Excel 2003 XML spreadsheet, a format Tabellium can't open. Save it as .xlsx in Excel and try again.";
  const std::string xml =
      "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n<Workbook "
      "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
      " <Worksheet ss:Name=\"Sheet1\"><Table><Row><Cell><Data ss:Type=\"Number\">1</Data></Cell></Row></Table>"
      "</Worksheet>\n</Workbook>\n";
  struct Case {
    std::string name;
    std::string bytes;
    std::string message;
  };
  // The explicit length of 14 is needed because the bytes contain zeros: built from the literal
  // alone, the string would end at the first zero. The XML text appears under two extensions to
  // show that `.xls` does not send it to the binary reader.
  const Case older_formats[] = {
      {"old.xls", std::string("\x09\x04\x06\x00\x00\x00\x10\x00\x00\x00\x0A\x00\x00\x00", 14),
       "We can't open 'old.xls" + older("Excel 4.0 workbooks (BIFF4)")},
      {"old.xlt", std::string("\x09\x02\x06\x00\x00\x00\x10\x00\x00\x00\x0A\x00\x00\x00", 14),
       "We can't open 'old.xlt" + older("Excel 3.0 workbooks (BIFF3)")},
      {"book.xml", xml, "'book.xml" + xml2003},
      {"book.xls", xml, "'book.xls" + xml2003},
  };
  for (const Case& c : older_formats) {
    SCOPED_TRACE(c.name);
    auto r = run("file.open", {{"name", c.name}, {"base64", encode_text_base64(c.bytes)}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.message);
  }
  EXPECT_EQ(state.windows.size(), 1u);
}

// Takes each file through the three answers a caller meets in turn: no password gives the request
// for one, a wrong password gives its own message, and the right one opens the workbook.
TEST_F(FileOpenTest, EncryptedWorkbooksOpenWithTheirPassword) {
  const std::string fixtures = TAVIX_XLSX_FIXTURES;
  for (const char* name : {"agile.xlsx", "standard-aes256.xlsx"}) {
    SCOPED_TRACE(name);
    const std::string path = fixtures + "/encrypted/" + name;
    const std::string shown = "'" + path + "'";
    auto asked = run("file.open", {{"path", path}});
    ASSERT_FALSE(asked);
    EXPECT_EQ(asked.error(), shown + " is password-protected. Enter its password to open it.");
    auto wrong = run("file.open", {{"path", path}, {"password", "wrong"}});
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), "The password is incorrect. Check that Caps Lock is off and try again.");
    // Counted after both refusals, so the one window added below belongs to the successful open.
    // In the second round the window of the first file is still there and must not be replaced.
    const std::size_t windows = state.windows.size();
    auto r = run("file.open", {{"path", path}, {"password", "Passw0rd"}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(state.windows.size(), windows + 1);
    EXPECT_EQ((*r)["sheets"], JsonValue::array({"Data", "Other Sheet"}));
    EXPECT_EQ((*r)["warnings"][0], std::string(kPasswordNote));
    // The window is not tied to the encrypted file, so a later `file.save` without a target has no
    // path that leads back to it.
    EXPECT_FALSE(state.windows[state.active].path.has_value());
    // The whole parameter object is searched as text, which also catches the password under
    // another key or inside another value.
    EXPECT_FALSE(state.command_log.back().params.dump().find("Passw0rd") != std::string::npos);
  }
}

TEST_F(FileOpenTest, TheDefaultPasswordOpensWithoutAsking) {
  // Excel encrypts read-only recommended workbooks with "VelvetSweatshop":
  // such a file opens as if it had no password, and saves without one.
  const std::string path = std::string(TAVIX_XLSX_FIXTURES) + "/encrypted/default-password.xlsx";
  // No password is passed, and yet the answer is a workbook instead of the request that the files
  // of the previous test gave. The password note still comes first among the warnings, because the
  // file was encrypted all the same.
  auto r = run("file.open", {{"path", path}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["sheets"], JsonValue::array({"Data", "Other Sheet"}));
  EXPECT_EQ((*r)["warnings"][0], std::string(kPasswordNote));
  EXPECT_FALSE(state.windows[state.active].path.has_value());
  // A password given is the one tried.
  auto wrong = run("file.open", {{"path", path}, {"password", "Passw0rd"}});
  // The default password would have opened this file, so the refusal shows that there is no silent
  // second try with it once the caller has given a password.
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "The password is incorrect. Check that Caps Lock is off and try again.");
}

// An imported `.xls` gets a new title ending in `.xlsx` and no path. `file.save` refuses `.xls`
// targets, so a path kept here would be one the window could not be saved back to.
TEST_F(FileOpenTest, XlsWorkbooksImportWithTheirNotice) {
  const std::string path = std::string(TAVIX_XLSX_FIXTURES) + "/xls/libreoffice.xls";
  auto r = run("file.open", {{"path", path}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["title"], "libreoffice (imported).xlsx");
  EXPECT_EQ((*r)["sheets"], JsonValue::array({"Data", "Other Sheet", "Hidden"}));
  EXPECT_EQ((*r)["warnings"][0], std::string(kXlsImportNotice));
  EXPECT_FALSE(state.windows[state.active].path.has_value());
}

TEST_F(FileOpenTest, PasswordsNeverReachTheLog) {
  ASSERT_TRUE(run("file.new"));
  // The open succeeds, so this covers the log entry of a command that ran normally. The entry
  // itself must be there, with the `password` key removed rather than blanked.
  auto r = run("file.open", {{"name", "a.csv"}, {"base64", encode_text_base64("1,2")}, {"password", "hunter2"}});
  ASSERT_TRUE(r) << r.error();  // a password for a file that is not encrypted is ignored
  ASSERT_FALSE(state.command_log.empty());
  EXPECT_EQ(state.command_log.back().id, "file.open");
  EXPECT_FALSE(state.command_log.back().params.contains("password"));
  EXPECT_EQ(state.command_log.back().params.dump().find("hunter2"), std::string::npos);
}

TEST_F(FileOpenTest, Base64SourcesKeepNoPathButTheirName) {
  ASSERT_TRUE(run("file.new"));
  // The prefix before the comma is that of a data URL, which is skipped before decoding. Without a
  // `name` the source counts as `Book.xlsx`, and both the title and the sheet name follow from
  // that.
  auto r = run("file.open", {{"base64", "data:text/csv;base64," + encode_text_base64("a\tb\n")}});
  ASSERT_TRUE(r) << r.error();
  // "Book.xlsx" holding text is imported as delimited text.
  EXPECT_EQ((*r)["title"], "Book.xlsx");
  EXPECT_EQ((*r)["sheets"], JsonValue::array({"Book"}));
  EXPECT_FALSE(state.windows[0].path);
  EXPECT_FALSE(state.windows[0].workbook->kept_source);
  // These characters are outside the base64 alphabet, so the call fails as a parameter error and
  // no reader gets to see any bytes.
  auto bad = run("file.open", {{"base64", "@@"}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "invalid parameters for `file.open`: invalid base64");
}

TEST_F(FileOpenTest, RowsPastTheLastColumnWarnInTheNotice) {
  ASSERT_TRUE(run("file.new"));
  // A sheet has 16384 columns. The 16385 commas put `x` in field 16386, past the last column, so
  // the only text on that line has no cell to go to and must be reported.
  std::string wide(16385, ',');
  wide += "x\n1\n";
  const std::size_t requests = state.ui_requests.size();
  auto r = run("file.open", {{"name", "wide.csv"}, {"base64", encode_text_base64(wide)}});
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ((*r)["warnings"].size(), 1u);
  // One warning in the answer gives exactly one notice for the user, with the same text.
  ASSERT_EQ(state.ui_requests.size(), requests + 1);
  EXPECT_EQ(state.ui_requests.back().kind, UiRequest::Kind::Notice);
  EXPECT_EQ(state.ui_requests.back().text, (*r)["warnings"][0].get<std::string>());
}

// The notice joins the first five warnings with blank lines between them, and then counts the
// rest. Seven warnings show w1 to w5 and a line for 2 more. With no warnings there is no notice at
// all, and the password note alone does not cause one either.
TEST(ImportNotice, FirstFiveAndACountLine) {
  const auto many = [](std::size_t n) {
    std::vector<std::string> w;
    for (std::size_t i = 1; i <= n; ++i) w.push_back("w" + std::to_string(i));
    return w;
  };
  EXPECT_EQ(import_notice_text({}), std::nullopt);
  EXPECT_EQ(import_notice_text({std::string(kPasswordNote)}), std::nullopt);
  EXPECT_EQ(import_notice_text(many(5)), "w1\n\nw2\n\nw3\n\nw4\n\nw5");
  EXPECT_EQ(import_notice_text(many(7)), "w1\n\nw2\n\nw3\n\nw4\n\nw5\n\n2 additional import warnings.");
  std::vector<std::string> noted = many(6);
  // The note goes in front, where `file.open` puts it. It must be taken out before the five are
  // chosen: of the seven entries six remain, so w5 is still shown and the count is 1, not 2.
  noted.insert(noted.begin(), std::string(kPasswordNote));
  EXPECT_EQ(import_notice_text(noted), "w1\n\nw2\n\nw3\n\nw4\n\nw5\n\n1 additional import warnings.");
  EXPECT_EQ(drop_password_note(noted), many(6));
}

// Checks the message builders by themselves, including an encryption kind that none of the fixture
// files above has. The second field of the error is the detail worked into the text, as `RC4` and
// `short key` are; the wrong password message uses neither it nor the file name.
TEST(OpenMessages, Builders) {
  using D = DecryptionError::Kind;
  EXPECT_EQ(decryption_error_text("a.xlsx", {D::WrongPassword, ""}),
            "The password is incorrect. Check that Caps Lock is off and try again.");
  EXPECT_EQ(decryption_error_text("a.xlsx", {D::Unsupported, "RC4"}),
            "'a.xlsx' uses RC4 encryption, which Tabellium can't open yet. Remove the password in Excel and try again.");
  EXPECT_EQ(decryption_error_text("a.xlsx", {D::Damaged, "short key"}),
            "We can't open 'a.xlsx': the encrypted file is damaged (short key).");
  // This builder gets no file name, so its text begins with the reason and whoever shows it has to
  // add the name.
  EXPECT_EQ(text_import_error_text({SpreadsheetFileErrorKind::InvalidSpreadsheet,
                                    "the delimiter and quote character must differ"}),
            "the file is not a valid spreadsheet: the delimiter and quote character must differ");
  EXPECT_EQ(password_needed_text("b.xlsx"), "'b.xlsx' is password-protected. Enter its password to open it.");
}

// A style of a font larger than the default, whose cells ask for their
// rows to be measured.
StyleId large_font(Workbook& wb) {
  Style big;
  big.font.size = 20.0f;
  // The id belongs to the style table of this workbook, so it may only be given to cells of the
  // same one.
  return wb.styles.mut().intern(big);
}

// Each row stands for one combination of stored height and content. A custom height is a lower
// limit: row 0 keeps its 50 though its text is small, while row 1 grows from 10 to hold four
// lines. A height without the custom flag is not binding, so row 3 falls from 40 back to the
// default.
TEST(SettleRowHeights, StoredHeightsAreNeverLoweredMuch) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  Style wrap;
  wrap.align.wrap = true;
  const StyleId wrapped = wb.styles.mut().intern(wrap);
  const std::string lines = "one\ntwo\nthree\nfour";
  s.cells.put(0, 0, Cell::from_value(Value::text_from_str("small")));                 // tall stored row, small text
  s.cells.put(1, 0, Cell::from_value(Value::text_from_str(lines), wrapped));          // short stored row, 4 lines
  s.cells.put(2, 0, Cell::from_value(Value::text_from_str(lines), wrapped));          // no record
  s.cells.put(3, 0, Cell::from_value(Value::text_from_str("x")));                     // automatic height recorded
  s.cells.put(4, 0, Cell::from_value(Value::text_from_str("y")));                     // stored default height
  s.rows[0] = LineInfo{.size = 50.0f, .custom = true};
  s.rows[1] = LineInfo{.size = 10.0f, .custom = true};
  s.rows[3] = LineInfo{.size = 40.0f};
  s.rows[4] = LineInfo{.size = 20.0f, .custom = true};
  s.rows[9] = LineInfo{.size = 5.0f, .custom = true};  // no cells: not visited
  // Rows whose need of measuring shows only in a later cell, after cells
  // of the default style that need none.
  const StyleId large = large_font(wb);
  s.cells.put(5, 0, Cell::from_value(Value::number(1)));
  s.cells.put(5, 1, Cell::from_value(Value::text_from_str("a\nb")));  // a line feed in the default style
  s.cells.put(6, 0, Cell::from_value(Value::number(1)));
  s.cells.put(6, 2, Cell::from_value(Value::number(2), large));
  s.cells.put(7, 0, Cell::from_value(Value::number(3)));  // automatic height recorded, nothing to measure
  s.rows[7] = LineInfo{.size = 40.0f};
  settle_row_heights(wb);
  const Sheet& after = *wb.sheets[0];
  EXPECT_EQ(after.row_height(0), 50.0f);
  EXPECT_GT(after.row_height(1), 50.0f);
  // Row 2 has the same text and no stored height. Equality shows that row 1 was raised to the full
  // measured height and not merely to some larger value.
  EXPECT_EQ(after.row_height(1), after.row_height(2));
  EXPECT_EQ(after.row_height(3), after.default_row_height);
  // Reads the record itself, to show that the stored 20 is still there and not just that the row
  // happens to be shown at that height.
  EXPECT_EQ(after.rows.at(4).size, 20.0f);
  EXPECT_EQ(after.row_height(9), 5.0f);
  EXPECT_GT(after.row_height(5), after.default_row_height);
  EXPECT_GT(after.row_height(6), after.default_row_height);
  EXPECT_EQ(after.row_height(7), after.default_row_height);
}

// A sheet of many thousand rows is read in pieces side by side: the rows
// to measure are found in every piece, the first and last rows of a piece
// among them, and none is measured twice or lost between pieces.
TEST(SettleRowHeights, RowsOfALargeSheetAreMeasuredInEveryPiece) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  const StyleId large = large_font(wb);
  constexpr uint32_t kRows = 40000;
  // The rows sit on both sides of multiples of 4096, such as 4095 and 4096 or 32767 and 32768, and
  // at both ends of the sheet. Those are the places where work split into pieces could skip a row
  // or take it twice.
  const std::vector<uint32_t> tall = {0, 1000, 4095, 4096, 8191, 20000, 30001, 32767, 32768, kRows - 1};
  // One text record shown in many cells (as a shared string is): judged
  // by its characters wherever it stands.
  const Value plain = Value::text_from_str("plain");
  for (uint32_t r = 0; r < kRows; ++r) {
    s.cells.put(r, 0, Cell::from_value(Value::number(r)));
    s.cells.put(r, 1, Cell::from_value(plain));
  }
  const Value shared_lines = Value::text_from_str("two\nlines");
  for (std::size_t k = 0; k < tall.size(); ++k) {
    // Alternates the reasons for measuring. Odd positions, such as row 1000, get a number in the
    // large font in an extra column. Even ones replace the plain text with two lines: positions 2
    // and 6 use the shared text record, and 0, 4 and 8 a new one.
    if (k % 2) s.cells.put(tall[k], 2, Cell::from_value(Value::number(1), large));
    else s.cells.put(tall[k], 1, Cell::from_value(k % 4 ? shared_lines : Value::text_from_str("two\nlines")));
  }
  // Guards the premise: if the cells lay in a few chunks only, the checks below could pass without
  // the work ever being split.
  ASSERT_GT(s.cells.chunks().size(), 4u);
  settle_row_heights(wb);
  const Sheet& after = *wb.sheets[0];
  for (uint32_t r = 0; r < kRows; ++r) {
    const bool measured = std::find(tall.begin(), tall.end(), r) != tall.end();
    if (measured) EXPECT_GT(after.row_height(r), after.default_row_height) << r;
    else if (after.row_height(r) != after.default_row_height) ADD_FAILURE() << "row " << r << " was measured";
  }
}

// A reader's columns of plain numbers are stored as runs: every row of a
// run of a large style is measured, none of a run of the default style,
// and a formula cell (kept in a block of its own) of a large style among
// plain cells has its row measured too.
TEST(SettleRowHeights, RunsOfNumbersAreJudgedByTheirStyle) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  const StyleId large = large_font(wb);
  // Cells go in through the appender rather than `put`, because this test needs the run storage
  // that a reader's appended columns get.
  CellAppender appender;
  for (uint32_t r = 0; r < 64; ++r) {  // band 0: plain numbers
    for (uint32_t c = 0; c < 3; ++c) appender.append(s.cells, r, c, Cell::from_value(Value::number(r + c)));
  }
  for (uint32_t r = 64; r < 128; ++r) {  // band 1: numbers of the large style
    for (uint32_t c = 0; c < 3; ++c) appender.append(s.cells, r, c, Cell::from_value(Value::number(r), large));
  }
  // The third band starts at row 128 with plain numbers as well. The formula cell added at row 133
  // afterwards is what the test looks for among them.
  for (uint32_t r = 128; r < 140; ++r) appender.append(s.cells, r, 0, Cell::from_value(Value::number(r)));
  Cell formula = Cell::from_formula(Formula::parse_input("=1+1"));
  formula.style = large;
  appender.append(s.cells, 133, 1, std::move(formula));
  std::vector<bool> runs;
  for (const BandRef& b : s.cells.bands()) runs.push_back(b.band->is_run());
  // The expected heights prove something about runs only if the first two bands really are stored
  // as runs and the third is not, so the layout is checked before anything is measured.
  ASSERT_EQ(runs, (std::vector<bool>{true, true, false}));
  settle_row_heights(wb);
  const Sheet& after = *wb.sheets[0];
  for (uint32_t r = 0; r < 140; ++r) {
    // Exactly 65 of the 140 rows may grow: the 64 rows of the second band, and row 133.
    const bool measured = (r >= 64 && r < 128) || r == 133;
    EXPECT_EQ(after.row_height(r) > after.default_row_height, measured) << "row " << r;
  }
}

TEST_F(FileOpenTest, CloseAndSwitchWindows) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(run("file.new"));
  // The position of a window changes when one before it is closed, so its document id is kept to
  // recognise it afterwards.
  const uint64_t second = state.windows[1].document_id;
  // The index must be a JSON integer that is not negative. Both 1.0 and -1 count as no index at
  // all, while 7 is a proper index that matches no window and gets a different message.
  EXPECT_EQ(run("window.activate", {{"index", 1.0}}).error(),
            "invalid parameters for `window.activate`: missing `index`");
  EXPECT_EQ(run("window.activate", {{"index", -1}}).error(),
            "invalid parameters for `window.activate`: missing `index`");
  EXPECT_EQ(run("window.activate", {{"index", 7}}).error(),
            "invalid parameters for `window.activate`: no such window");
  ASSERT_TRUE(run("window.activate", {{"index", 0}}));
  EXPECT_EQ(state.active, 0u);

  // Closing window 0 of three while it is active: the former window 1
  // becomes active at index 0.
  EXPECT_EQ(*run("file.close"), (JsonValue{{"closed", true}}));
  EXPECT_EQ(state.active, 0u);
  EXPECT_EQ(state.windows[0].document_id, second);
  // A dirty window is kept unless forced ("true" as text is no force).
  ASSERT_TRUE(run("window.activate", {{"index", 1}}));
  // A change to a document property alone, with no cell touched, is enough to make the window
  // dirty.
  state.windows[1].workbook_mut().props.title = "changed";
  ASSERT_TRUE(state.windows[1].is_dirty());
  const std::size_t requests = state.ui_requests.size();
  EXPECT_EQ(*run("file.close", {{"force", "true"}}), (JsonValue{{"closed", false}, {"dirty", true}}));
  ASSERT_EQ(state.ui_requests.size(), requests + 1);
  EXPECT_EQ(state.ui_requests.back().name, "saveChanges");
  // The window at index 1 is `Book3`, since closing the first of the three moved the others down
  // by one.
  EXPECT_EQ(state.ui_requests.back().args, (JsonValue{{"title", "Book3"}}));
  // Closing the last of two makes the one before it active.
  EXPECT_EQ(*run("file.close", {{"force", true}}), (JsonValue{{"closed", true}}));
  EXPECT_EQ(state.active, 0u);
  // No force is needed for the last window, which was never changed. Closing it leaves no window
  // at all, a state the commands have to cope with.
  EXPECT_EQ(*run("file.close"), (JsonValue{{"closed", true}}));
  EXPECT_TRUE(state.windows.empty());
  // With no workbook open both commands are refused as unavailable before their parameters matter:
  // even index 0 gives this message and not the one for a missing window.
  EXPECT_EQ(run("file.close").error(), "command `file.close` is not available right now: no workbook open");
  EXPECT_EQ(run("window.activate", {{"index", 0}}).error(),
            "command `window.activate` is not available right now: no workbook open");
  EXPECT_TRUE(run("file.new"));
}

TEST_F(FileOpenTest, OptionsAndProperties) {
  // Unlike closing, the options command works without a workbook. It still asks for its dialog and
  // answers null for the calculation settings.
  auto none = run("file.options");
  ASSERT_TRUE(none) << none.error();
  EXPECT_EQ(*none, (JsonValue{{"calculation", nullptr}}));
  EXPECT_EQ(state.ui_requests.back().name, "options");

  ASSERT_TRUE(run("file.new"));
  state.windows[0].workbook_mut().calc.mode = CalcMode::Manual;
  auto opts = run("file.options");
  ASSERT_TRUE(opts);
  EXPECT_EQ((*opts)["calculation"],
            (JsonValue{{"iterative", false}, {"maxChange", 0.001}, {"maxIterations", 100}, {"mode", "manual"}}));

  state.windows[0].workbook_mut().props.title = "Old";
  // Makes the current workbook the saved one, so the window counts as clean and the dirty check
  // below can only be due to `file.properties`.
  state.windows[0].saved_workbook = state.windows[0].workbook;
  // The three parameters cover three cases. A text is stored, an empty text clears the old title,
  // and the number given for `subject` is not a text, so that field stays empty without an error.
  auto p = run("file.properties", {{"author", "Ada"}, {"title", ""}, {"subject", 3}});
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(*p, (JsonValue{{"author", "Ada"}, {"company", ""}, {"description", ""}, {"keywords", ""},
                           {"subject", ""}, {"title", ""}}));
  EXPECT_EQ(state.windows[0].workbook->props.author, "Ada");
  EXPECT_TRUE(state.windows[0].is_dirty());
  // One undo brings the old title back, so the fields set by a single call form one step.
  ASSERT_TRUE(run("edit.undo"));
  EXPECT_EQ(state.windows[0].workbook->props.title, "Old");
}

}  // namespace
}  // namespace tavix
