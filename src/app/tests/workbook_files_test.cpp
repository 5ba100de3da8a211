// A document that is one workbook file opened is saved back to that file in
// its format (issue 137): Ctrl+S writes it, CSV asks once, Save As opens in
// its folder offering its format first, File ▸ Excel over it saves it.
#include "src/app/detail/workbook_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "src/doc/tests/test_folder.h"
#include "word/docx/package.h"

namespace tavix {
namespace {

// Binary mode keeps the bytes as they are on disk, since the tests look for a package's leading
// "PK" and hand the whole text to Package::open. A file that cannot be opened gives an empty
// string.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each test writes a real workbook file into a fresh folder, opens it in an Application and saves
// it. The dialogs are lambdas that note what they were offered and return `answer`, so a test
// plays the user by setting that field before the call.
class WorkbookFileSave : public ::testing::Test {
 protected:
  void SetUp() override {
    // The language is process-wide and the tests compare Italian status texts such as "Aperto ",
    // so it is set before any window exists.
    set_ui_language(FormulaLang::It);
    dir_ = doc::testing::fresh_test_folder("workbook-save");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A workbook file of one sheet "Dati" with A1 = 1, written by the engine.
  std::string workbook_file(const std::string& name) {
    doc::CompositeDocument d = doc::CompositeDocument::new_empty();
    EXPECT_TRUE(d.add_sheets(1, "Dati", {"Dati"}, 3, 3));
    EXPECT_TRUE(d.set_cell("Dati", 0, 0, "1"));
    d.recalc_all();
    const std::string path = (dir_ / name).string();
    // Only the path is passed, so the name's ending is what picks the format: "salva.csv" gives a
    // CSV, "macro.xlsm" a package.
    EXPECT_TRUE(d.export_workbook(path));
    return path;
  }

  AppServices services() {
    AppServices s = test::quiet_services();
    // The lambdas capture the fixture, not a copy of `answer`: a test can change it after the
    // Application is created and the next dialog returns the new value.
    s.choose_save_path = [this](std::string_view proposed) {
      own_dialogs.emplace_back(proposed);
      return answer;
    };
    s.choose_word_save_path = [this](const std::vector<filedialog::FileFilter>& f, std::string_view proposed) {
      // `filters` keeps the last call's list only, while `proposed_paths` grows with each call.
      filters = f;
      proposed_paths.emplace_back(proposed);
      return answer;
    };
    s.choose_export_path = [this](const filedialog::FileFilter&, std::string_view) { return answer; };
    return s;
  }

  // The file opened in a fresh window, then B2 typed.
  Application opened_and_typed(const std::string& path) {
    Application app = Application::create(services(), std::nullopt);
    app.open_path(path);
    EXPECT_EQ(app.status_text, "Aperto " + path);
    // Rows and columns count from zero, so 1, 1 is B2. The sheet's name is read from the document
    // because a CSV file does not store "Dati".
    EXPECT_TRUE(app.document.set_cell(app.document.workbook().sheets[0]->name, 1, 1, "42"));
    // The cell was set on the document directly, so the test marks the unsaved change itself.
    app.modified = true;
    return app;
  }

  std::filesystem::path dir_;
  // Empty stands for a cancelled dialog, which is also the state each test starts in.
  std::optional<std::string> answer;
  std::vector<std::string> own_dialogs, proposed_paths;
  std::vector<filedialog::FileFilter> filters;
};

TEST_F(WorkbookFileSave, CtrlSWritesAnOpenedXlsxBackInItsFormat) {
  for (const char* name : {"salva.xlsx", "macro.xlsm"}) {
    SCOPED_TRACE(name);
    const std::string path = workbook_file(name);
    Application app = opened_and_typed(path);
    ASSERT_TRUE(app.is_workbook_file());
    EXPECT_TRUE(app.save());
    EXPECT_TRUE(own_dialogs.empty() && proposed_paths.empty()) << "no dialog: the file is known";
    EXPECT_FALSE(app.modified);
    EXPECT_EQ(app.status_text, "Salvato in " + path);
    EXPECT_TRUE(file_text(path).starts_with("PK")) << "still a workbook package";
    // A second window reads the file from disk, so the 42 found there was really written and is
    // not the first window's memory.
    Application again = Application::create(services(), std::nullopt);
    again.open_path(path);
    EXPECT_EQ(again.document.input_text_at(again.document.workbook().sheets[0]->name, 1, 1), "42");
  }
}

TEST_F(WorkbookFileSave, ACsvAsksOnceThenSavesItsValues) {
  const std::string path = workbook_file("salva.csv");
  Application app = opened_and_typed(path);
  EXPECT_FALSE(app.save()) << "asked first";
  EXPECT_EQ(app.workbook_loss_question, path);
  EXPECT_TRUE(app.modified);
  // Refusing closes the question but is not remembered: the save() after it returns false again
  // until the answer is yes.
  app.answer_workbook_loss(false);
  EXPECT_FALSE(app.workbook_loss_question);
  EXPECT_EQ(file_text(path).find("42"), std::string::npos) << "refused: the file is as it was";
  EXPECT_FALSE(app.save());
  // Agreeing carries out the pending save itself; no further save() is needed before the file
  // holds 42.
  app.answer_workbook_loss(true);
  EXPECT_FALSE(app.modified);
  EXPECT_NE(file_text(path).find("42"), std::string::npos);
  // Agreed once: the next Ctrl+S writes without asking.
  EXPECT_TRUE(app.document.set_cell(app.document.workbook().sheets[0]->name, 2, 2, "77"));
  app.modified = true;
  EXPECT_TRUE(app.save());
  EXPECT_FALSE(app.workbook_loss_question);
  EXPECT_NE(file_text(path).find("77"), std::string::npos);
}

TEST_F(WorkbookFileSave, SaveAsOpensInTheFilesFolderWithItsFormatFirst) {
  struct Case {
    const char* name;
    const char* proposed;
    const char* first;
  };
  // ODS is read, not written: XLSX is offered in its place.
  for (const Case& c : {Case{"salva.xlsx", "salva.xlsx", "xlsx"}, Case{"salva.csv", "salva.csv", "csv"}}) {
    SCOPED_TRACE(c.name);
    // The list outlives each pass, and the check below expects exactly one dialog for this file.
    proposed_paths.clear();
    Application app = opened_and_typed(workbook_file(c.name));
    EXPECT_FALSE(app.save_as()) << "cancelled";
    ASSERT_EQ(proposed_paths.size(), 1u);
    EXPECT_EQ(proposed_paths[0], (dir_ / c.proposed).string());
    ASSERT_FALSE(filters.empty());
    EXPECT_EQ(filters.front().extensions, std::vector<std::string>{c.first});
    EXPECT_EQ(filters.back().extensions, std::vector<std::string>{"json"});
    EXPECT_TRUE(app.modified);
  }
  // A new name in another workbook format: the document becomes that file.
  Application app = opened_and_typed(workbook_file("vecchio.xlsx"));
  // From here the dialog is accepted; in the loop above `answer` was still empty, so each Save As
  // was cancelled.
  answer = (dir_ / "nuovo.xlsx").string();
  EXPECT_TRUE(app.save_as());
  EXPECT_EQ(app.workbook_file_path, answer);
  EXPECT_EQ(app.document_name(), "nuovo.xlsx");
  EXPECT_FALSE(app.modified);
  EXPECT_TRUE(file_text(*answer).starts_with("PK"));
}

// A template or macro-enabled name was saved as the own document's JSON
// under that name; each Excel name now gets the package of its kind, which
// the document keeps as its file.
TEST_F(WorkbookFileSave, SaveAsWritesTheWorkbookKindTheNameAsksFor) {
  // `main_type` is the content type of the package's workbook part, which tells the four kinds
  // apart where the leading "PK" could not. The capital "XLTM" checks that the ending's case does
  // not matter.
  struct Case {
    const char* name;
    const char* main_type;
  };
  const Case cases[] = {
      {"copia.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"},
      {"copia.xlsm", "application/vnd.ms-excel.sheet.macroEnabled.main+xml"},
      {"modello.xltx", "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"},
      {"modello.XLTM", "application/vnd.ms-excel.template.macroEnabled.main+xml"},
  };
  Application app = opened_and_typed(workbook_file("salva.xlsx"));
  // One window goes through all the names, so each save starts from a document already tied to the
  // previous kind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer = (dir_ / c.name).string();
    // The previous pass's save cleared the flag; without setting it again the check after
    // save_as() would prove nothing.
    app.modified = true;
    ASSERT_TRUE(app.save_as()) << app.status_text;
    EXPECT_EQ(app.workbook_file_path, answer);
    EXPECT_FALSE(app.modified);
    const auto package = Package::open(file_text(*answer));
    ASSERT_TRUE(package) << "a workbook package, not the own document";
    // A part without an entry becomes an empty string, which fails the comparison instead of
    // reading an empty optional.
    EXPECT_EQ(read_content_types(*package).lookup("/xl/workbook.xml").value_or(""), c.main_type);
    // Save As again offers the file's own kind first.
    answer.reset();
    // The cancelled dialog leaves the document tied to the file just saved, whose ending the first
    // filter must match.
    EXPECT_FALSE(app.save_as());
    ASSERT_FALSE(filters.empty());
    EXPECT_EQ(filters.front().extensions, std::vector<std::string>{file_ending(*app.workbook_file_path)});
  }
  Application again = Application::create(services(), std::nullopt);
  again.open_path((dir_ / "modello.XLTM").string());
  EXPECT_EQ(again.document.input_text_at(again.document.workbook().sheets[0]->name, 1, 1), "42");
}

TEST_F(WorkbookFileSave, ExcelExportOverItsOwnFileSavesTheDocument) {
  const std::string path = workbook_file("salva.xlsx");
  Application app = opened_and_typed(path);
  answer = (dir_ / "altro.xlsx").string();
  app.export_document("xlsx");
  EXPECT_TRUE(app.modified) << "another file: the document is still unsaved";
  // Same command, but now the target is the opened file: the flag is cleared, while the status
  // still speaks of an export.
  answer = path;
  app.export_document("xlsx");
  EXPECT_EQ(app.status_text, "Esportato in " + path);
  EXPECT_FALSE(app.modified);
}

TEST_F(WorkbookFileSave, ADocumentGrownPastItsWorkbookSavesAsAnOwnDocument) {
  Application app = opened_and_typed(workbook_file("salva.xlsx"));
  // A paragraph has no place in a workbook file, so the document no longer counts as one and
  // save() turns to the own format's dialog, cancelled here because `answer` is empty.
  app.document.blocks.push_back(doc::DocBlock::paragraph("Una nota che il file non conserva"));
  EXPECT_FALSE(app.is_workbook_file());
  EXPECT_FALSE(app.save());
  ASSERT_EQ(own_dialogs.size(), 1u);
  // The proposal keeps folder and stem and swaps the ending: "salva.xlsx" becomes
  // "salva.tvdoc.json".
  EXPECT_EQ(own_dialogs[0], (dir_ / "salva.tvdoc.json").string()) << "in the workbook's folder";
}

}  // namespace
}  // namespace tavix
