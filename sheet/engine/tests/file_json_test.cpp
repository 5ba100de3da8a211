// Opening and saving workbooks in the JSON form through the file commands:
// what a new workbook saves as, what a failed open or save leaves behind,
// and the round trip through a file on disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "sheet/engine/file_access.h"
#include "sheet/engine/cmd/file_kinds.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/tests/file_fixture.h"
#include "sheet/formula/language.h"
#include "common/json/base64.h"
#include "sheet/model/json_workbook.h"

namespace tavix {
namespace {

// Invalid base64 gives empty text, so a bad reply shows up as a mismatch in the caller's
// comparison.
std::string decode(const std::string& b64) {
  auto bytes = bytes_from_base64(b64);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class FileJsonTest : public FileFixture {
protected:
  FileJsonTest() : FileFixture("tavix_file_json_") {}
  std::string saved_text() {
    auto r = run("file.saveBytes", {{"format", "json"}});
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. After a failure the caller gets empty text.
    EXPECT_TRUE(r) << r.error();
    return r ? decode((*r)["base64"].get<std::string>()) : std::string();
  }
};

TEST_F(FileJsonTest, NewWorkbookSavesAndReopensEqual) {
  ASSERT_TRUE(run("file.new"));
  auto r = run("file.saveBytes", {{"format", "json"}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["name"], "Book1.json");
  const std::string text = decode((*r)["base64"].get<std::string>());
  // The reported size is that of the decoded file, not of its longer base64 form.
  EXPECT_EQ((*r)["bytes"], text.size());
  EXPECT_EQ(text, *write_workbook_json(Workbook()));

  auto opened = run("file.open", {{"name", "again.json"}, {"base64", encode_text_base64(text)}});
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ((*opened)["sheets"], JsonValue::array({"Sheet1"}));
  EXPECT_EQ((*opened)["warnings"], JsonValue::array());
  EXPECT_EQ((*opened)["title"], "again.json");
  // The untouched blank window gave its place to the file.
  EXPECT_EQ(state.windows.size(), 1u);
  // Saving the reopened workbook must give the same text byte for byte, so nothing is lost or
  // added on the way through the reader.
  EXPECT_EQ(saved_text(), text);
}

TEST_F(FileJsonTest, DamagedFilesAreOneErrorAndChangeNothing) {
  ASSERT_TRUE(run("file.new"));
  const std::size_t windows = state.windows.size();
  // The workbook and the window count are held from before the loop, so each failed open is
  // compared with the same starting state.
  const auto before = state.windows[0].workbook;
  struct Case {
    std::string bytes;
    const char* error;
  };
  // 100000 nested arrays under a key the reader does not know. They must be passed over without
  // exhausting the stack, so the error is the missing `sheets` at the very end: 6 + 200000 + 1 =
  // column 200007.
  std::string deep = "{\"x\": ";
  deep.append(100000, '[');
  deep.append(100000, ']');
  deep += "}";
  // Columns count bytes from one and point at the last byte read: in the third case the number
  // fills columns 12 to 16, and in the fourth the bad byte follows the quote at 12.
  const Case cases[] = {
      {"", "not a Tabellium JSON workbook: EOF while parsing a value at line 1 column 0"},
      {"{}", "not a Tabellium JSON workbook: missing field `sheets` at line 1 column 2"},
      {"{\"sheets\": 1e400}", "not a Tabellium JSON workbook: number out of range at line 1 column 16"},
      {"{\"sheets\": \"\xFF\"}", "not a Tabellium JSON workbook: invalid unicode code point at line 1 column 13"},
      {deep, "not a Tabellium JSON workbook: missing field `sheets` at line 1 column 200007"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    auto r = run("file.open", {{"name", "bad.json"}, {"base64", encode_text_base64(c.bytes)}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(state.windows.size(), windows);
    EXPECT_EQ(state.windows[0].workbook, before);
  }
  // Broken base64 is refused as a bad parameter, before there are any file bytes to parse.
  auto bad = run("file.open", {{"name", "bad.json"}, {"base64", "*"}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "invalid parameters for `file.open`: invalid base64");
}

TEST_F(FileJsonTest, SaveToDiskAndOpenAgain) {
  ASSERT_TRUE(run("file.new"));
  const std::string path = (dir / "book.json").string();
  auto saved = run("file.save", {{"path", path}});
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ((*saved)["path"], path);
  // A successful save clears the dirty mark and gives the window its path, by which the later
  // opens recognise the file.
  EXPECT_FALSE(state.windows[0].is_dirty());
  EXPECT_EQ(state.windows[0].path, path);
  EXPECT_FALSE(std::filesystem::exists(path + ".sctmp"));
  const auto on_disk = read_file_limited(path);
  ASSERT_TRUE(on_disk);
  EXPECT_EQ(std::string(on_disk->begin(), on_disk->end()), *write_workbook_json(Workbook()));

  // The same path again only activates its window.
  auto again = run("file.open", {{"path", path}});
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)["alreadyOpen"], true);

  // Another new workbook is made first, so that an active index of 0 afterwards shows the open
  // going back to the window that holds the file.
  ASSERT_TRUE(run("file.new"));
  auto opened = run("file.open", {{"path", path}});
  ASSERT_TRUE(opened);
  EXPECT_EQ((*opened)["alreadyOpen"], true);
  EXPECT_EQ(state.active, 0u);

  auto missing = run("file.open", {{"path", (dir / "nothing.json").string()}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), (dir / "nothing.json").string() + ": No such file or directory");
}

TEST_F(FileJsonTest, FailedSavesLeaveTheOldFileWhole) {
  ASSERT_TRUE(run("file.new"));
  const std::string path = (dir / "keep.json").string();
  {
    // The file exists before the save, so a writer that emptied it before checking the workbook
    // would lose this text.
    std::ofstream(path) << "old content";
  }
  // A number its reader would refuse fails the save before anything is
  // written.
  state.windows[0].workbook_mut().sheet_mut(0)->default_row_height = std::numeric_limits<float>::quiet_NaN();
  auto r = run("file.save", {{"path", path}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "the value of `default_row_height` in a Sheet record is not a finite number");
  auto kept = read_file_limited(path);
  ASSERT_TRUE(kept);
  EXPECT_EQ(std::string(kept->begin(), kept->end()), "old content");
  // A failed save must not mark the changes as saved.
  EXPECT_TRUE(state.windows[0].is_dirty());
  // A folder that is not there: the system's message, nothing written.
  state.windows[0].workbook_mut().sheet_mut(0)->default_row_height = 20;
  auto nowhere = run("file.save", {{"path", (dir / "no" / "x.json").string()}});
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error(), (dir / "no" / "x.json").string() + ": No such file or directory");
}

TEST_F(FileJsonTest, KindsAndRequests) {
  ASSERT_TRUE(run("file.new"));
  // This format can be opened but not saved, so it has its own message instead of the
  // unknown-format one below.
  EXPECT_EQ(run("file.saveBytes", {{"format", "xls"}}).error(),
            "Excel 97-2003 (.xls) is supported for import only. Save as .xlsx or another supported export format.");
  EXPECT_EQ(run("file.saveBytes", {{"format", "pdf"}}).error(),
            "x.pdf: unknown file format. Save as .xlsx, .csv, .tsv, .json or .html.");
  // The extension is matched without regard to case, and only in the last part of the path: a
  // folder called `a.json` does not make `b` a JSON file.
  EXPECT_EQ(file_kind_of_path("/a/B.SCJSON"), FileKind::Json);
  EXPECT_EQ(file_kind_of_path("/a.json/b"), std::nullopt);
  // Without a path the command succeeds with null and queues a request for the user interface;
  // `file.open` without parameters does the same.
  auto r = run("file.saveAs");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->is_null());
  ASSERT_FALSE(state.ui_requests.empty());
  EXPECT_EQ(state.ui_requests.back().name, "saveAs");
  r = run("file.open");
  ASSERT_TRUE(r);
  EXPECT_EQ(state.ui_requests.back().name, "open");
  // An empty sheet list opens as a new workbook.
  const std::string text = *write_workbook_json(Workbook());
  std::string no_sheets = text;
  // Cuts from the `sheets` key up to and including its closing bracket, hence the + 1, and leaves
  // the comma before `names`. This relies on the writer's layout: `names` must come right after
  // `sheets`, indented by two spaces.
  no_sheets.replace(no_sheets.find("\"sheets\": ["), no_sheets.find("],\n  \"names\"") - no_sheets.find("\"sheets\": [") + 1,
                    "\"sheets\": []");
  auto opened = run("file.open", {{"name", "e.json"}, {"base64", encode_text_base64(no_sheets)}});
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ((*opened)["sheets"], JsonValue::array({"Sheet1"}));
}

}  // namespace
}  // namespace tavix
