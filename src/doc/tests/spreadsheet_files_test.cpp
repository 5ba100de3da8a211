/*
 * Takes workbooks out to files and back in again. One test exports a workbook and opens the file
 * as a new document, checking the title, the block with its sheet views and the closing paragraph.
 * Others open several kinds of file, provoke failures on reading and writing, and read an export
 * back directly. The files live in a folder made for each test and removed after it, so that one
 * test's files do not reach the next.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sheet/model/json_workbook.h"
#include "src/doc/document.h"
#include "src/doc/tests/doc_fixture.h"
#include "src/doc/tests/test_folder.h"

namespace tavix::doc {
namespace {

using testing::workbook_with;

class SpreadsheetFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_default_formula_language();
    dir_ = testing::fresh_test_folder("spreadsheet-files");
  }
  // Runs after a failed assertion in a test as well, so the folder does not stay behind.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

// Opened in binary so that the bytes come back unchanged. A file that cannot be opened gives an
// empty string, not an error.
std::string read_file(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(SpreadsheetFilesTest, ExportedWorkbookOpensAsANewDocumentShowingEverySheet) {
  CompositeDocument doc = CompositeDocument::from_workbook({}, workbook_with({"Gennaio", "Febbraio", "Grande"}));
  ASSERT_TRUE(doc.set_cell("Gennaio", 0, 0, "a").has_value());
  ASSERT_TRUE(doc.set_cell("Gennaio", 11, 2, "12").has_value());
  ASSERT_TRUE(doc.set_cell("Grande", 4999, 31, "x").has_value());  // AF5000
  // Makes the second sheet active so that the opened view's active index, 1 below, must come from
  // the file and not from a default of 0.
  doc.workbook_mut().active_sheet = 1;
  // Read after the edits above, so the comparison covers just what the export does.
  const std::size_t undo_before = doc.window().undo.size();
  const bool dirty_before = doc.window().is_dirty();

  const std::string file = path("vendite.json");
  ASSERT_TRUE(doc.export_workbook(file).has_value());
  // The export touched nothing of the document.
  EXPECT_EQ(doc.window().undo.size(), undo_before);
  EXPECT_EQ(doc.window().is_dirty(), dirty_before);
  EXPECT_FALSE(doc.window().path.has_value());

  auto opened = CompositeDocument::open_spreadsheet(file);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  ASSERT_EQ(opened->blocks.size(), 3u);
  // Opening yields three blocks in order: a title paragraph, the workbook block and an empty
  // paragraph. The title is the file's name without its folder.
  const TextBlock* title = opened->blocks[0].text();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, "vendite.json");
  EXPECT_EQ(title->kind, ParaStyle::Title);
  const WorkbookBlock* book = opened->blocks[1].sheet();
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->title, "vendite.json");
  EXPECT_EQ(book->wrap, BlockWrap::Inline);
  EXPECT_EQ(book->active, 1u);
  struct View {
    std::string name;
    uint32_t rows, cols;
  };
  // The view follows the used cells within limits. Gennaio is used down to row 12 and across to
  // column 3, giving 12 rows and the minimum of 4 columns; the empty Febbraio gets 5 by 4; Grande
  // reaches row 5000 and column 32 but is cut to 1000 by 26.
  const std::vector<View> expected = {{"Gennaio", 12, 4}, {"Febbraio", 5, 4}, {"Grande", 1000, 26}};
  ASSERT_EQ(book->sheets.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(book->sheets[i].name, expected[i].name);
    EXPECT_EQ(book->sheets[i].rows, expected[i].rows) << expected[i].name;
    EXPECT_EQ(book->sheets[i].cols, expected[i].cols) << expected[i].name;
    EXPECT_TRUE(book->sheets[i].controls.empty());
    EXPECT_FALSE(book->sheets[i].query.has_value());
    EXPECT_FALSE(book->sheets[i].source.has_value());
  }
  ASSERT_NE(opened->blocks[2].text(), nullptr);
  EXPECT_EQ(opened->blocks[2].text()->text, "");
  EXPECT_EQ(opened->pages.size(), 1u);
  EXPECT_EQ(opened->pages[0].name, "Documento1");
  EXPECT_EQ(opened->input_text_at("Gennaio", 11, 2), "12");
  // The window has no path, so the new document is not tied to the file it was read from.
  EXPECT_EQ(opened->window().title, "Tavix");
  EXPECT_FALSE(opened->window().path.has_value());
}

TEST_F(SpreadsheetFilesTest, EveryKindTheEngineReadsOpens) {
  CompositeDocument doc = CompositeDocument::from_workbook({}, workbook_with({"Dati"}));
  ASSERT_TRUE(doc.set_cell("Dati", 1, 1, "2").has_value());
  const std::string json = *write_workbook_json(doc.workbook());
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Both files hold 2 in the second row and second column, so the same check on cell (1, 1) serves
  // for either.
  const std::vector<Case> cases = {
      {"dati.scjson", json},
      {"dati.csv", "a,b\n1,2\n"},
  };
  for (const Case& c : cases) {
    const std::string file = path(c.name);
    // The stream is a temporary, closed at the end of this statement, so the bytes are on file
    // before the next line opens it.
    std::ofstream(file, std::ios::binary) << c.bytes;
    auto opened = CompositeDocument::open_spreadsheet(file);
    if (!opened) {
      // Kinds whose reader has not landed in the engine yet say so.
      EXPECT_FALSE(opened.error().empty());
      continue;
    }
    ASSERT_NE(opened->blocks[1].sheet(), nullptr) << c.name;
    // Two rows are used in either file; the view is raised to its minimum of 5.
    EXPECT_EQ(opened->blocks[1].sheet()->sheets[0].rows, 5u);
    EXPECT_EQ(opened->input_text_at(opened->blocks[1].sheet()->sheets[0].name, 1, 1), "2") << c.name;
  }
  // The loop lets a kind fail as long as it gives a message; this line insists that the scjson
  // file opens.
  EXPECT_TRUE(CompositeDocument::open_spreadsheet(path("dati.scjson")).has_value());
}

TEST_F(SpreadsheetFilesTest, FilesTheEngineCannotReadFailWithItsMessage) {
  std::ofstream(path("rotto.json")) << "{\"sheets\": [";
  // Three ways to fail: a file that does not exist, JSON that breaks off, and a folder in place of
  // a file.
  for (const std::string& file : {path("manca.xlsx"), path("rotto.json"), dir_.string()}) {
    auto opened = CompositeDocument::open_spreadsheet(file);
    ASSERT_FALSE(opened.has_value()) << file;
    EXPECT_FALSE(opened.error().empty());
  }
}

TEST_F(SpreadsheetFilesTest, ExportingADocumentWithoutSheetsFailsAndWritesNothing) {
  CompositeDocument doc = CompositeDocument::new_empty();
  const std::string file = path("vuoto.json");
  auto done = doc.export_workbook(file);
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error().italian, "Il documento non contiene fogli.");
  EXPECT_EQ(done.error().english, "The document contains no sheets.");
  // The refusal must come before the file is created, or an empty one would be left behind.
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(SpreadsheetFilesTest, ExportWritesTheWorkbookInTheKindOfTheEnding) {
  CompositeDocument doc = CompositeDocument::from_workbook({}, workbook_with({"Foglio1"}));
  ASSERT_TRUE(doc.set_cell("Foglio1", 0, 0, "=1+2").has_value());
  const std::string file = path("copia.json");
  ASSERT_TRUE(doc.export_workbook(file).has_value());
  // Parsed with the JSON reader itself and not through open_spreadsheet, which shows that the
  // ".json" ending led to JSON content.
  auto back = read_workbook_json(read_file(file));
  ASSERT_TRUE(back.has_value()) << back.error().text();
  ASSERT_EQ(back->sheets.size(), 1u);
  EXPECT_EQ(back->sheets[0]->name, "Foglio1");
  // A folder that does not exist is the engine's failure, as text.
  auto failed = doc.export_workbook(path("no/such/folder.json"));
  ASSERT_FALSE(failed.has_value());
  EXPECT_FALSE(failed.error().italian.empty());
}

}  // namespace
}  // namespace tavix::doc
