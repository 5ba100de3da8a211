// What the file dialogs do with a recipient list and an export once a file
// is chosen: the list's count or the choice of a workbook's sheet, and the
// path written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "word/formats/tests/sheet_table_fixture.h"
#include "word/ui/dialogs/dialog.h"
#include "word/ui/file_dialogs/file_browser_view.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/tests/fakes.h"

namespace tavix::word::ui {
namespace {

namespace fs = std::filesystem;

// Gives each test an editor and a real folder on disk, since these dialogs read and write files by
// path.
struct RecipientFiles : test::EditorFixture {
  fs::path folder;
  void SetUp() override {
    make("Caro");
    // The process id keeps test processes running at the same time out of each other's folder.
    folder = fs::temp_directory_path() / ("tavix-recipients-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override {
    // The error_code overload does not throw, so a failed removal cannot keep the base TearDown
    // from running.
    std::error_code ec;
    fs::remove_all(folder, ec);
    test::EditorFixture::TearDown();
  }
  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path p = folder / name;
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the path is returned. Binary mode keeps line ends as given.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
};

// The sheets differ in headers and in data rows, one against two, so the result shows which of
// them was loaded.
std::string two_sheet_workbook() {
  using namespace formats::sheet_test;
  // Inline strings keep the text in the cell itself, with no shared string table to build.
  auto cell = [](std::string_view text) { return "<c t=\"inlineStr\"><is><t>" + std::string(text) + "</t></is></c>"; };
  auto row = [&](std::string_view a, std::string_view b) { return "<row>" + cell(a) + cell(b) + "</row>"; };
  return xlsx_of(Xlsx{{{"People", sheet_xml(row("Name", "City") + row("Ada", "Rome"))},
                       {"Places", sheet_xml(row("Town", "Zip") + row("Oslo", "0150") + row("Pisa", "56100"))}}});
}

TEST_F(RecipientFiles, AListChosenInTheBrowserShowsItsCount) {
  std::string csv = "Name,City\n";
  for (int i = 0; i < 12; ++i) csv += "P" + std::to_string(i) + ",Rome\n";
  const std::string path = write("list.csv", csv);
  start_file_browser(*editor, "recipients", false);
  // Stands for the user's choice of a file, without drawing the browser.
  finish_file_browser(*editor, fs::path(path));
  ASSERT_TRUE(editor->status);
  // The header line is not counted: 13 lines give 12 recipients.
  EXPECT_EQ(editor->status->text, "Recipients: 12");
  EXPECT_EQ(session().merge().records.size(), 12u);
}

TEST_F(RecipientFiles, AWorkbookOfSeveralSheetsAsksForOneAndLoadsIt) {
  const std::string path = write("list.xlsx", two_sheet_workbook());
  // Success here means only that the question was opened; the records come with the confirmation
  // below.
  ASSERT_TRUE(load_recipients_from_file(*editor, JsonValue{{"path", path}}));
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->kind, "selectTable");
  EXPECT_EQ(editor->dialog->state["sheets"], (JsonValue{"People", "Places"}));
  EXPECT_TRUE(session().merge().fields.empty()) << "nothing is loaded before a sheet is chosen";
  // OK without a sheet keeps the dialog; with one, the sheet's rows load.
  EXPECT_FALSE(confirm_dialog(*editor));
  ASSERT_TRUE(editor->dialog);
  editor->dialog->state["sheet"] = "Places";
  ASSERT_TRUE(confirm_dialog(*editor));
  EXPECT_FALSE(editor->dialog);
  EXPECT_EQ(session().merge().fields, (std::vector<std::string>{"Town", "Zip"}));
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, "Recipients: 2");
}

TEST_F(RecipientFiles, AnExportSaysWhereItWroteOnlyWhenItDid) {
  const std::string path = (folder / "out.pdf").string();
  ASSERT_TRUE(export_to_chosen_path(*editor, "file.exportPdf", path));
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, "Exported " + path);
  EXPECT_TRUE(fs::exists(path));
  // The folder "none" is never created, so the file cannot be written.
  const std::string nowhere = (folder / "none" / "out.pdf").string();
  EXPECT_FALSE(export_to_chosen_path(*editor, "file.exportPdf", nowhere));
  // A failure may leave the status empty or put another message there; only the success text is
  // ruled out.
  EXPECT_TRUE(!editor->status || editor->status->text != "Exported " + nowhere);
}

}  // namespace
}  // namespace tavix::word::ui
