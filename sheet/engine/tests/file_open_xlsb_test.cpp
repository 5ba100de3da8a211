// XLSB workbooks through `file.open`: a data-only import with its notice, an
// imported title and no path; a damaged one installs nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/tests/file_fixture.h"
#include "sheet/formula/language.h"
#include "sheet/xlsx/xlsb/tests/xlsb_writer.h"
#include "sheet/xlsx/xlsb_package.h"

namespace tavix {
namespace {

using namespace test::xlsb;

// Builds small XLSB packages in memory, writes them to a scratch folder and opens them through
// `file.open`. A good package must arrive as a new title with no path, its values in the cells and
// one notice for the user. A damaged one must change neither the windows nor the UI requests. Both
// kinds are also stored as `.bin`, to show that the content leads to the XLSB reader.
class FileOpenXlsbTest : public FileFixture {
protected:
  FileOpenXlsbTest() : FileFixture("tavix_file_open_xlsb_") {}
  CommandResult open(const std::string& path) { return execute_command(state, "file.open", {{"path", path}}); }
};

TEST_F(FileOpenXlsbTest, ImportsValuesWithTheDataOnlyNotice) {
  // The first cell holds index 0 into the shared strings set below, so reading `Totale` back
  // proves that the lookup worked; the second holds its number directly.
  Book b = book_of({worksheet(row_hdr(0) + cell(kIsst, 0, u32(0)) + cell(kReal, 1, f64(2.5)))});
  b.sheets[0].name = "Vendite";
  b.shared_strings = sst({"Totale"});
  // This entry is no worksheet: it must be missing from the sheet list and show up as a warning
  // instead.
  b.sheets.push_back({"Module1", "", 2});
  // Stored under another extension: the content decides.
  for (const char* name : {"sales.xlsb", "sales.bin"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(execute_command(state, "file.new", JsonValue::object()));
    const std::size_t requests = state.ui_requests.size();
    auto r = open(write(name, package(b)));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["title"], "sales (imported).xlsx");
    EXPECT_EQ((*r)["sheets"], JsonValue::array({"Vendite"}));
    EXPECT_EQ((*r)["warnings"],
              JsonValue::array({std::string(kXlsbImportNotice), "XLSB module sheets were skipped."}));
    const WorkbookWindow& w = state.windows[state.active];
    EXPECT_FALSE(w.path.has_value());
    EXPECT_EQ(w.workbook->sheets[0]->cells.get(0, 0)->value.as_text(), "Totale");
    EXPECT_EQ(w.workbook->sheets[0]->cells.get(0, 1)->value.as_number(), 2.5);
    // Two warnings still make only one request.
    ASSERT_EQ(state.ui_requests.size(), requests + 1);
  }
}

TEST_F(FileOpenXlsbTest, DamagedFilesInstallNothing) {
  // Row indexes must increase within a sheet, so a second header for row 3 makes it invalid.
  const std::string damaged = package(book_of({worksheet(row_hdr(3) + row_hdr(3))}));
  const struct {
    const char* name;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"bad.xlsb", damaged, "the file is not a valid spreadsheet: XLSB: row is out of bounds or unordered"},
      {"bad.bin", damaged, "the file is not a valid spreadsheet: XLSB: row is out of bounds or unordered"},
      // By extension alone: text named .xlsb goes to the XLSB reader.
      {"text.xlsb", "a,b\n", "the file is not a valid zip package: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t windows = state.windows.size();
    const std::size_t requests = state.ui_requests.size();
    const std::string path = write(c.name, c.bytes);
    auto r = open(path);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("We can't import '" + path + "': " + c.message)) << r.error();
    EXPECT_EQ(state.windows.size(), windows);
    EXPECT_EQ(state.ui_requests.size(), requests);
  }
}

}  // namespace
}  // namespace tavix
