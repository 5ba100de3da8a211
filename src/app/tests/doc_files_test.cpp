// Saving the document to its file and opening it again, with the real
// readers and writers on files in a temporary folder.
#include "common/text/tests/expect_results.h"
#include "src/app/doc_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "sheet/model/json_workbook.h"
#include "src/formula_it/formula_it.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "common/package/zip_writer.h"
#include "src/app/translate.h"
#include "src/doc/tests/word_docx_fixture.h"
#include "src/doc/word_blocks.h"
#include "word/formats/document_reading.h"
#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"
#include "word/docx/package.h"
#include "word/docx/encrypted_package.h"
#include "word/formats/entry_points.h"
#include "word/formats/formats.h"
#include "word/json/doc_json_records.h"
#include "src/app/engine_messages.h"
#include "src/app/export_actions.h"
#include "src/app/interface_csv.h"
#include "sheet/xlsx/csv_import.h"
#include "src/doc/tests/test_folder.h"

namespace tavix {
namespace {

std::string read_file(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DocFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = doc::testing::fresh_test_folder("doc-files");
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    set_ui_language(FormulaLang::It);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  // Opening the protected `file` over a first paragraph "mio" asks for its
  // password and opens nothing yet.
  void open_asks_for_password(Application& app, const std::string& file) {
    app.document.blocks[0].text()->replace_range(0, 0, "mio");
    app.status_text.clear();
    app.open_path(file);
    ASSERT_TRUE(app.word_password.has_value());
    EXPECT_EQ(app.word_password->path, file);
    EXPECT_FALSE(app.word_password->wrong);
    EXPECT_EQ(app.document.blocks[0].text()->text, "mio");
    EXPECT_TRUE(app.status_text.empty());
  }
  // The right password opens the file as a Word block in the pages view.
  void right_password_opens(Application& app, const std::string& file) {
    app.word_password->typed = "Segreto-56";
    app.open_path(file);
    EXPECT_FALSE(app.word_password.has_value());
    EXPECT_EQ(app.status_text, "Aperto " + file);
    EXPECT_TRUE(app.word_view_visible);
    ASSERT_EQ(app.document.blocks[0].kind(), doc::DocBlock::Kind::Word);
  }

  // The real services, with settings and the save dialog in memory.
  AppServices services() {
    AppServices s = AppServices::standard();
    s.load_settings = [this] { return stored; };
    s.save_settings = [this](const AppSettings& a) { stored = a; };
    s.choose_save_path = [this](std::string_view proposed) {
      proposed_names.emplace_back(proposed);
      return dialog_answer;
    };
    s.choose_word_save_path = [this](const std::vector<filedialog::FileFilter>&, std::string_view proposed) {
      proposed_names.emplace_back(proposed);
      return dialog_answer;
    };
    return s;
  }

  std::filesystem::path dir_;
  AppSettings stored;
  std::optional<std::string> dialog_answer;
  std::vector<std::string> proposed_names;
};

TEST_F(DocFilesTest, SavedDocumentOpensAgainWithTheSameBytes) {
  Application app = Application::create(services(), std::nullopt);
  app.document.blocks[0].text()->replace_range(0, 0, "Nota");
  ASSERT_TRUE(app.document.add_page("Seconda").has_value());
  app.modified = true;
  const std::string file = path("nota.tvdoc.json");
  app.file_path = file;

  ASSERT_TRUE(app.save());
  EXPECT_FALSE(app.modified);
  EXPECT_EQ(app.status_text, "Salvato in " + file);
  EXPECT_EQ(stored.recent, std::vector<std::string>{file});
  const std::string first = read_file(file);
  EXPECT_EQ(first, *app.document.to_json());
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);

  Application other = Application::create(services(), std::nullopt);
  other.open_path(file);
  EXPECT_EQ(other.status_text, "Aperto " + file);
  EXPECT_EQ(other.file_path, file);
  EXPECT_FALSE(other.modified);
  ASSERT_EQ(other.document.pages.size(), 2u);
  EXPECT_EQ(other.document.active_page, 1u);
  EXPECT_EQ(other.document.pages[0].blocks[0].text()->text, "Nota");
  other.modified = true;
  ASSERT_TRUE(other.save());
  EXPECT_EQ(read_file(file), first);
}

// Undo back to the document as saved makes it unmodified again (no "•"),
// redo modifies it again; a change no undo step holds keeps it modified
// whatever is undone after it.
TEST_F(DocFilesTest, UndoBackToTheSavedDocumentLeavesItUnmodified) {
  Application app = Application::create(services(), std::nullopt);
  auto add_page = [&](const char* name) {
    app.snapshot_for_edit();
    ASSERT_TRUE(app.document.add_page(name));
  };
  add_page("Nuova");
  EXPECT_TRUE(app.modified);
  app.undo();
  EXPECT_FALSE(app.modified) << "the new document as it started";

  ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1"}, 5, 4));
  app.file_path = path("conti.tvdoc.json");
  ASSERT_TRUE(save_document_file(app));
  EXPECT_FALSE(app.modified);
  add_page("Seconda");
  app.undo();
  EXPECT_FALSE(app.modified);
  app.redo();
  EXPECT_TRUE(app.modified);
  app.undo();
  EXPECT_FALSE(app.modified);

  // A cell typed and undone: the workbook saved comes back.
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
  app.cell_edit.edit("12");
  app.commit_cell_edit();
  ASSERT_TRUE(app.modified);
  app.undo();
  EXPECT_FALSE(app.modified);

  // A paragraph changed with no step of its own, then a page added and
  // undone: the paragraph is still changed, so the document is too.
  app.document.blocks[0].text()->replace_range(0, 0, "nuovo ");
  app.modified = true;
  add_page("Terza");
  app.undo();
  EXPECT_TRUE(app.modified);
}

TEST_F(DocFilesTest, CapitalEndingIsAnOwnDocument) {
  Application app = Application::create(services(), std::nullopt);
  const std::string file = path("MAIUSCOLO.JSON");
  app.file_path = file;
  ASSERT_TRUE(app.save());
  Application other = Application::create(services(), std::nullopt);
  other.open_path(file);
  EXPECT_EQ(other.status_text, "Aperto " + file);
  EXPECT_EQ(other.file_path, file);
}

TEST_F(DocFilesTest, ADocumentSavedWithoutAnEndingOpensAsADocument) {
  // The save dialog adds no ending: "fattura" must come back as the
  // document, not as its JSON text in a sheet, and save to the same file.
  Application app = Application::create(services(), std::nullopt);
  app.document.blocks[0].text()->replace_range(0, 0, "Fattura di prova");
  dialog_answer = path("fattura");
  ASSERT_TRUE(app.save_as());

  Application other = Application::create(services(), std::nullopt);
  other.open_path(*dialog_answer);
  EXPECT_EQ(other.status_text, "Aperto " + *dialog_answer);
  EXPECT_EQ(other.file_path, dialog_answer);
  ASSERT_EQ(other.document.pages.size(), 1u);
  EXPECT_EQ(other.document.blocks[0].text()->text, "Fattura di prova");

  // Blanks before the document are no matter; a workbook in its JSON form
  // and plain text without an ending still go to the spreadsheet engine.
  struct Case {
    const char* name;
    std::string bytes;
    bool own;
  };
  const Case cases[] = {
      {"a_capo", " \n" + read_file(*dialog_answer), true},
      {"testo", "pages,blocks\n1,2\n", false},
      {"graffa", "{\"sheets\": []}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path(c.name), std::ios::binary) << c.bytes;
    Application third = Application::create(services(), std::nullopt);
    third.open_path(path(c.name));
    EXPECT_EQ(third.file_path.has_value(), c.own) << third.status_text;
  }
}

TEST_F(DocFilesTest, AFailedSaveLeavesTheOldFileWholeAndKeepsTheChanges) {
  Application app = Application::create(services(), std::nullopt);
  const std::string file = path("vecchio.tvdoc.json");
  app.file_path = file;
  ASSERT_TRUE(app.save());
  const std::string old_bytes = read_file(file);

  struct Case {
    std::string path;
    bool break_document;  // a number no reader would take back
  };
  const std::vector<Case> cases = {
      {file, true},
      {path("manca/dentro.tvdoc.json"), false},
      {dir_.string(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Application failing = Application::create(services(), std::nullopt);
    failing.file_path = c.path;
    if (c.break_document) failing.document.blocks[0].text()->line = std::nanf("");
    failing.modified = true;
    stored.recent.clear();
    EXPECT_FALSE(failing.save());
    EXPECT_TRUE(failing.status_text.starts_with("Salvataggio non riuscito: ")) << failing.status_text;
    EXPECT_GT(failing.status_text.size(), std::string("Salvataggio non riuscito: ").size());
    EXPECT_TRUE(failing.modified);
    EXPECT_EQ(failing.file_path, c.path);
    EXPECT_TRUE(stored.recent.empty());
    EXPECT_EQ(read_file(file), old_bytes);
  }
}

// Issue 134: a folder without write permission gave "Permission denied"
// in English. The reason is the user's, and the old file stays whole.
TEST_F(DocFilesTest, AFolderThatMayNotBeWrittenIsSaidInItalian) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes in every folder";
  const std::filesystem::path locked = dir_ / "chiusa";
  std::filesystem::create_directory(locked);
  const std::string file = (locked / "doc.tvdoc.json").string();
  Application app = Application::create(services(), std::nullopt);
  app.file_path = file;
  ASSERT_TRUE(app.save());
  const std::string old_bytes = read_file(file);
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  app.modified = true;
  EXPECT_FALSE(app.save());
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  EXPECT_EQ(app.status_text, "Salvataggio non riuscito: non hai il permesso di scrivere nella cartella " +
                                 locked.string() + ". Il file non è stato cambiato.");
  EXPECT_TRUE(app.modified);
  EXPECT_EQ(read_file(file), old_bytes);
}

TEST_F(DocFilesTest, AJsonFileThatIsNoDocumentLeavesTheOpenDocumentAlone) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;  // what follows "Impossibile aprire {p}: "
  };
  Workbook wb;
  const std::string workbook_only = *write_workbook_json(wb);
  const std::string foreign =
      "File non valido: il file JSON non è un documento Tavix, né un documento Word, né una cartella di lavoro.";
  const std::vector<Case> cases = {
      {"vuoto.json", "", "File non valido: EOF while parsing a value at line 1 column 0"},
      {"pagine.json", "{\"pages\": []}", "File non valido: missing field `workbook` at line "},
      {"righe.json", "{\"rows\": [[1]]}", foreign},
      {"lista.json", "[1, 2]", foreign},
      {"troncato.json", "{\"rows\": [[1]", "File non valido: EOF while parsing a list at line 1 column "},
      {"testo.tvdoc.json", "{\"workbook\": 1", "File non valido: invalid type: integer `1`, expected struct Workbook"},
      {"blocchi.json", "{\"blocks\": [{\"Quadro\": 1}], \"workbook\": " + workbook_only + "}",
       "File non valido: unknown variant `Quadro`"},
  };
  Application app = Application::create(services(), std::nullopt);
  app.document.blocks[0].text()->replace_range(0, 0, "mio");
  app.file_path = path("mio.tvdoc.json");
  app.modified = true;
  app.settings.recent = {"x"};
  for (const Case& c : cases) {
    const std::string file = path(c.name);
    std::ofstream(file, std::ios::binary) << c.bytes;
    app.open_path(file);
    EXPECT_TRUE(app.status_text.starts_with("Impossibile aprire " + file + ": " + c.error)) << app.status_text;
    EXPECT_EQ(app.document.blocks[0].text()->text, "mio");
    EXPECT_EQ(app.file_path, path("mio.tvdoc.json"));
    EXPECT_TRUE(app.modified);
    EXPECT_EQ(app.settings.recent, std::vector<std::string>{"x"});
  }
  // In English the document layer's refusal is translated too.
  set_ui_language(FormulaLang::En);
  app.open_path(path("vuoto.json"));
  EXPECT_EQ(app.status_text,
            "Cannot open " + path("vuoto.json") + ": Invalid file: EOF while parsing a value at line 1 column 0");
  app.open_path(path("righe.json"));
  EXPECT_EQ(app.status_text, "Cannot open " + path("righe.json") +
                                 ": Invalid file: the JSON file is not a Tavix document, a Word document or a workbook.");
}

// Issue: a Word file saved as "modello.json" (the Word document's JSON
// form) was read on opening as a Tavix document and refused. Each JSON
// form the program writes opens by its own road, told by its keys.
TEST_F(DocFilesTest, EachJsonFormOpensByItsOwnRoad) {
  const std::vector<uint8_t> docx = doc::testing::docx_of({"Titolo", "Corpo"});
  const std::string docx_file = path("lettera.docx");
  std::ofstream(docx_file, std::ios::binary).write(reinterpret_cast<const char*>(docx.data()),
                                                   static_cast<std::streamsize>(docx.size()));
  Application writer = Application::create(services(), std::nullopt);
  writer.open_path(docx_file);
  ASSERT_TRUE(writer.save_to(path("modello.json"))) << writer.status_text;

  doc::CompositeDocument sheets = doc::CompositeDocument::from_workbook({}, Workbook());
  ASSERT_TRUE(sheets.set_cell("Sheet1", 1, 1, "7").has_value());
  std::ofstream(path("conti.json"), std::ios::binary) << *write_workbook_json(sheets.workbook());

  doc::CompositeDocument own = doc::CompositeDocument::new_empty();
  own.blocks[0].text()->replace_range(0, 0, "Nota");
  std::ofstream(path("nota.json"), std::ios::binary) << *own.to_json();

  enum class Road { Own, Word, Workbook };
  struct Case {
    const char* name;
    Road road;
  };
  for (const Case& c : {Case{"nota.json", Road::Own}, Case{"modello.json", Road::Word}, Case{"conti.json", Road::Workbook}}) {
    SCOPED_TRACE(c.name);
    const std::string file = path(c.name);
    Application app = Application::create(services(), std::nullopt);
    app.open_path(file);
    ASSERT_EQ(app.status_text, "Aperto " + file);
    EXPECT_EQ(app.file_path.has_value(), c.road == Road::Own);
    EXPECT_EQ(app.word_view_visible, c.road == Road::Word);
    EXPECT_EQ(app.word_file_path, c.road == Road::Word ? std::optional<std::string>(file) : std::nullopt);
    switch (c.road) {
      case Road::Own: EXPECT_EQ(app.document.blocks[0].text()->text, "Nota"); break;
      case Road::Word:
        ASSERT_EQ(app.document.blocks[0].kind(), doc::DocBlock::Kind::Word);
        EXPECT_EQ(doc::word_block_text(std::get<doc::WordBlock>(app.document.blocks[0].data)), "Titolo\nCorpo");
        break;
      case Road::Workbook: {
        const doc::WorkbookBlock* block = nullptr;
        for (const doc::DocBlock& b : app.document.blocks)
          if (b.sheet() != nullptr) block = b.sheet();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(app.document.input_text_at(block->sheets[0].name, 1, 1), "7");
        break;
      }
    }
  }
}

// The Word JSON form opened is saved back to its file in that form, the
// change in it: Ctrl+S asks for no name.
TEST_F(DocFilesTest, AWordJsonFormIsSavedBackToItself) {
  const std::string file = path("modello.json");
  std::ofstream(file, std::ios::binary) << *word::document_to_json(word::Document::from_plain_text("Prima"));
  Application app = Application::create(services(), std::nullopt);
  app.open_path(file);
  ASSERT_EQ(app.status_text, "Aperto " + file);
  auto& block = std::get<doc::WordBlock>(app.document.blocks[0].data);
  block.replace_document(word::Document::from_plain_text("Dopo"));
  app.modified = true;
  ASSERT_TRUE(app.save()) << app.status_text;
  EXPECT_TRUE(proposed_names.empty());
  EXPECT_EQ(app.status_text, "Salvato in " + file);
  EXPECT_FALSE(app.modified);
  const std::string saved = read_file(file);
  EXPECT_EQ(detect_json_form(saved), JsonForm::Word);
  const std::expected<word::Document, std::string> back = word::document_from_json(saved);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->body.at(0)->para()->text, "Dopo");
}

constexpr std::string_view kSheetNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Writes to `file` a workbook package of one sheet named `name` whose part
// is `sheet_xml`, as small as a reader takes it (no styles part); false when
// the package could not be made.
bool write_one_sheet_workbook(const std::string& file, std::string_view name, const std::string& sheet_xml) {
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string rels_ns = "http://schemas.openxmlformats.org/package/2006/relationships";
  const std::string package_rels = "<Relationships xmlns=\"" + rels_ns + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                                   "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  const std::string book = "<workbook xmlns=\"" + std::string(kSheetNs) + "\" xmlns:r=\"" + rel +
                           "\"><sheets><sheet name=\"" + std::string(name) +
                           "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  const std::string book_rels = "<Relationships xmlns=\"" + rels_ns + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                                "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
  const ZipWriteEntry entries[] = {
      {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels", package_rels},
      {"xl/workbook.xml", book},
      {"xl/_rels/workbook.xml.rels", book_rels},
      {"xl/worksheets/sheet1.xml", sheet_xml},
  };
  auto zip = write_zip_archive(entries);
  if (!zip) return false;
  std::ofstream(file, std::ios::binary) << *zip;
  return true;
}

// On a cell that shows the result its file stored for a function Tavix
// lacks, the status line says so, in Italian and in English; elsewhere it
// shows the last message.
TEST_F(DocFilesTest, TheStatusLineSaysWhyACellShowsItsStoredResult) {
  const std::string file = path("conti.xlsx");
  const std::string sheet =
      "<worksheet xmlns=\"" + std::string(kSheetNs) + "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c>"
      "<c r=\"B1\" t=\"str\"><f>NUMFMT(A1,\"0.00\")</f><v>2.00</v></c><c r=\"C1\"><f>A1*2</f><v>4</v></c>"
      "<c r=\"D1\"><f>GETPIVOTDATA(\"x\",A1)+EVALUATE(\"1\")</f><v>7</v></c></row></sheetData></worksheet>";
  ASSERT_TRUE(write_one_sheet_workbook(file, "S", sheet));
  Application app = Application::create(services(), std::nullopt);
  app.open_path(file);
  ASSERT_EQ(app.status_text, "Aperto " + file);
  // The page strip names the spreadsheet, not "Documento1".
  ASSERT_FALSE(app.document.pages.empty());
  EXPECT_EQ(app.document.pages[app.document.active_page].name, "conti");
  app.sheet_selection = ActiveSelection{"S", 0, 1, 0, 1};
  EXPECT_EQ(app.status_line(), "Risultato salvato nel file: Tavix non ha la funzione NUMFMT. La formula si ricalcola "
                               "quando cambiano i dati che legge.");
  app.sheet_selection = ActiveSelection{"S", 0, 3, 0, 3};
  set_ui_language(FormulaLang::En);
  EXPECT_EQ(app.status_line(), "Result stored in the file: Tavix does not have the functions GETPIVOTDATA, EVALUATE. "
                               "The formula is calculated again when the data it reads change.");
  set_ui_language(FormulaLang::It);
  app.sheet_selection = ActiveSelection{"S", 0, 2, 0, 2};
  EXPECT_EQ(app.status_line(), "Aperto " + file);
}

// Issue 127: a workbook whose sheet part is cut opens with what could be
// read, and the opening says which sheet lost rows, never a bare "Aperto".
TEST_F(DocFilesTest, ASheetPartCutShortIsAnnouncedOnOpening) {
  const std::string file = path("tagliato.xlsx");
  // Cut in the middle of its third row's formula.
  const std::string sheet = "<worksheet xmlns=\"" + std::string(kSheetNs) +
                            "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                            "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row><row r=\"3\"><c r=\"A3\"><f>SUM(A1:";
  ASSERT_TRUE(write_one_sheet_workbook(file, "Dati", sheet));
  Application app = Application::create(services(), std::nullopt);
  app.open_path(file);
  // (The fixture has no styles part either: a note, not a loss.)
  EXPECT_EQ(app.status_text, "Aperto " + file +
                                 ", ma non tutto: il foglio \u00ABDati\u00BB è danneggiato: si sono lette solo 3 righe");
  // Issue 137: the loss stays in a window until read, not only on the
  // status line that the next action clears.
  EXPECT_EQ(app.open_notice, app.status_text);
  stored.formula_lang = FormulaLang::En;
  Application english = Application::create(services(), std::nullopt);
  english.open_path(file);
  EXPECT_TRUE(english.status_text.starts_with("Opened " + file + ", but not all of it: ")) << english.status_text;
  EXPECT_NE(english.status_text.find("sheet \"Dati\" is damaged ("), std::string::npos) << english.status_text;
  EXPECT_NE(english.status_text.find("the part ends inside an element"), std::string::npos) << english.status_text;
  stored.formula_lang = FormulaLang::It;
  set_ui_language(FormulaLang::It);
}

TEST_F(DocFilesTest, SavingADocumentOpenedFromASpreadsheetFileAsksForAName) {
  // The engine's own workbook form under an ending that is not ".json"
  // takes the spreadsheet road.
  doc::CompositeDocument source = doc::CompositeDocument::from_workbook({}, Workbook());
  ASSERT_TRUE(source.set_cell("Sheet1", 1, 1, "2").has_value());
  const std::string sheet_file = path("vendite.scjson");
  std::ofstream(sheet_file, std::ios::binary) << *write_workbook_json(source.workbook());
  Application app = Application::create(services(), std::nullopt);
  app.open_path(sheet_file);
  ASSERT_EQ(app.status_text, "Aperto " + sheet_file);
  EXPECT_FALSE(app.file_path.has_value());
  app.modified = true;

  // Cancelled: nothing written, the changes kept. The dialog proposes the
  // spreadsheet file's own name, in its folder.
  EXPECT_FALSE(app.save());
  EXPECT_EQ(proposed_names, std::vector<std::string>{path("vendite.tvdoc.json")});
  EXPECT_TRUE(app.modified);
  EXPECT_FALSE(app.file_path.has_value());

  dialog_answer = path("vendite.tvdoc.json");
  EXPECT_TRUE(app.save());
  EXPECT_EQ(app.file_path, *dialog_answer);
  EXPECT_FALSE(app.modified);
  auto back = doc::CompositeDocument::from_json(read_file(*dialog_answer));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->input_text_at(back->blocks[1].sheet()->sheets[0].name, 1, 1), "2");
}

TEST_F(DocFilesTest, AWordFileOpensAsAWordBlockHoldingItsBytes) {
  const std::vector<uint8_t> bytes = doc::testing::docx_of({"Titolo", "Corpo"});
  const std::string file = path("lettera.DOCX");
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  Application app = Application::create(services(), std::nullopt);
  app.file_path = path("mio.tvdoc.json");
  app.modified = true;
  app.open_path(file);
  ASSERT_EQ(app.status_text, "Aperto " + file);
  ASSERT_EQ(app.document.blocks.size(), 2u);
  ASSERT_EQ(app.document.blocks[0].kind(), doc::DocBlock::Kind::Word);
  const auto& block = std::get<doc::WordBlock>(app.document.blocks[0].data);
  // Read once: the block holds the document, and the file's bytes to save
  // it unchanged.
  ASSERT_TRUE(block.document() && block.original);
  EXPECT_EQ(*block.original, bytes);
  EXPECT_EQ(doc::word_block_text(block), "Titolo\nCorpo");
  // Saving asks for a name: the Word file is not the document's file.
  EXPECT_FALSE(app.file_path.has_value());
  EXPECT_FALSE(app.modified);
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_EQ(stored.recent, std::vector<std::string>{file});
}

// Issue 134: a protected Word file whose document gained a text block was
// saved as a plain own-format file without a word. The window says what it
// will write before it asks where.
TEST_F(DocFilesTest, AWordFileThatGainedOtherBlocksSaysWhatItWillWriteFirst) {
  const std::vector<uint8_t> bytes = doc::testing::docx_of({"Titolo"});
  const std::string file = path("lettera.docx");
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  for (const bool protect : {false, true}) {
    SCOPED_TRACE(protect);
    Application app = Application::create(services(), std::nullopt);
    app.open_path(file);
    ASSERT_TRUE(app.is_word_file());
    if (protect) std::get<doc::WordBlock>(app.document.blocks[0].data).password = "Riserv4to";
    app.document.blocks.push_back(doc::DocBlock::paragraph("Un testo accanto"));
    app.modified = true;
    ASSERT_FALSE(app.is_word_file());
    dialog_answer.reset();
    EXPECT_FALSE(app.save());
    EXPECT_TRUE(app.status_text.starts_with("Il documento non è più solo il file Word lettera.docx: si salva come "
                                            "documento Tavix (.tvdoc.json)"))
        << app.status_text;
    EXPECT_EQ(app.status_text.find("protetto dalla sua password") != std::string::npos, protect) << app.status_text;
    EXPECT_EQ(read_file(file), std::string(bytes.begin(), bytes.end())) << "the Word file is left as it was";
    EXPECT_TRUE(app.modified);
  }
}

TEST_F(DocFilesTest, AWord97OrWord2003FileOpensLikeADocxInThePagesView) {
  struct Case {
    const char* fixture;
    const char* name;
    std::string_view first_line;
  } cases[] = {
      {"writer-features.doc", "vecchio.DOC", "Chapter one"},
      {"writer-features-2003.xml", "lettera.xml", "Chapter one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ifstream in(std::string(TAVIX_DOCBIN_FIXTURES) + "/" + c.fixture, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());
    const std::string file = path(c.name);
    std::ofstream(file, std::ios::binary) << bytes;
    Application app = Application::create(services(), std::nullopt);
    app.open_path(file);
    ASSERT_EQ(app.status_text, "Aperto " + file);
    EXPECT_TRUE(app.word_view_visible);
    ASSERT_EQ(app.document.blocks[0].kind(), doc::DocBlock::Kind::Word);
    const auto& block = std::get<doc::WordBlock>(app.document.blocks[0].data);
    EXPECT_TRUE(block.page);
    // The block holds the document read, not the file's bytes, which are
    // no package.
    ASSERT_TRUE(block.document());
    EXPECT_FALSE(block.original);
    const std::string text = doc::word_block_text(block);
    EXPECT_TRUE(text.starts_with(c.first_line)) << text.substr(0, 80);
    EXPECT_FALSE(app.file_path.has_value());
  }
}

TEST_F(DocFilesTest, AProtectedWord97FileAsksForItsPasswordAndAWrongOneOpensNothing) {
  std::ifstream in(std::string(TAVIX_DOCBIN_FIXTURES) + "/writer-features-rc4.doc", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(bytes.empty());
  const std::string file = path("segreto.doc");
  std::ofstream(file, std::ios::binary) << bytes;
  Application app = Application::create(services(), std::nullopt);
  // Asked for, nothing opened.
  ASSERT_NO_FATAL_FAILURE(open_asks_for_password(app, file));

  // A wrong password: asked again, saying so; still nothing opened.
  app.word_password->typed = "sbagliata";
  app.open_path(file);
  ASSERT_TRUE(app.word_password.has_value());
  EXPECT_TRUE(app.word_password->wrong);
  EXPECT_TRUE(app.word_password->typed.empty());
  EXPECT_EQ(app.document.blocks[0].text()->text, "mio");
  EXPECT_FALSE(app.word_view_visible);

  // The right one opens it in the pages view.
  ASSERT_NO_FATAL_FAILURE(right_password_opens(app, file));
  EXPECT_TRUE(doc::word_block_text(std::get<doc::WordBlock>(app.document.blocks[0].data)).starts_with("Chapter one"));

  // Another file opened meanwhile forgets the request.
  app.word_password = Application::WordPassword{file, "x", false};
  app.open_path(path("manca.docx"));
  EXPECT_FALSE(app.word_password.has_value());
}

TEST_F(DocFilesTest, AProtectedWordPackageAsksForItsPasswordAndAWrongOneOpensNothing) {
  const auto package = write_docx_for_app(word::Document::from_plain_text("Testo riservato\nSeconda riga"));
  ASSERT_TRUE(package);
  const auto encrypted = encrypt_package_with_spin_count(*package, "Segreto-56", 1000);
  ASSERT_TRUE(encrypted);
  const std::string file = path("segreto.docx");
  std::ofstream(file, std::ios::binary) << *encrypted;
  Application app = Application::create(services(), std::nullopt);
  ASSERT_NO_FATAL_FAILURE(open_asks_for_password(app, file));

  // Wrong passwords (an empty one too): asked again, saying so.
  for (const char* wrong : {"segreto-56", ""}) {
    app.word_password->typed = wrong;
    app.open_path(file);
    ASSERT_TRUE(app.word_password.has_value()) << wrong;
    EXPECT_TRUE(app.word_password->wrong) << wrong;
    // The field asks again from empty, with no byte of the wrong one left.
    const std::string& field = app.word_password->typed;
    EXPECT_TRUE(field.empty());
    EXPECT_EQ(std::string_view(field.data(), field.capacity()).find("greto-56"), std::string_view::npos);
    EXPECT_EQ(app.document.blocks[0].text()->text, "mio");
    EXPECT_FALSE(app.word_view_visible);
    EXPECT_TRUE(app.status_text.empty());
  }

  ASSERT_NO_FATAL_FAILURE(right_password_opens(app, file));
  const auto& block = std::get<doc::WordBlock>(app.document.blocks[0].data);
  // The block holds the document the password protected, and not the
  // protected bytes, which a save would not write unencrypted.
  ASSERT_TRUE(block.document());
  EXPECT_FALSE(block.original);
  EXPECT_EQ(doc::word_block_text(block), "Testo riservato\nSeconda riga");

  // A protected package that is no Word document, opened with its
  // password, says so and leaves the document alone.
  std::ifstream in(TAVIX_ENCRYPTED_FIXTURE, std::ios::binary);
  const std::string workbook{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(workbook.empty());
  const std::string other = path("cartella.docx");
  std::ofstream(other, std::ios::binary) << workbook;
  app.open_path(other);
  ASSERT_TRUE(app.word_password.has_value());
  app.word_password->typed = "Passw0rd";
  app.open_path(other);
  EXPECT_FALSE(app.word_password.has_value());
  EXPECT_EQ(app.status_text, "Impossibile aprire " + other + ": il file non contiene un documento Word.");
  EXPECT_EQ(doc::word_block_text(std::get<doc::WordBlock>(app.document.blocks[0].data)), "Testo riservato\nSeconda riga");
}

// What a saved Word package is to the programs that open it: the main
// part's content type, and whether it keeps the macro project.
struct SavedWordKind {
  std::string main_type;
  bool macros = false;
};

SavedWordKind saved_word_kind(const std::string& file) {
  const std::string bytes = read_file(file);
  const auto package = Package::open(bytes);
  if (!package) return {"(" + package.error().text() + ")", false};
  const ContentTypes types = read_content_types(*package);
  return {std::string(types.lookup("/word/document.xml").value_or("")), package->contains("word/vbaProject.bin")};
}

// The window wrote every Word name as a plain document: a template or a
// macro-enabled name got a package Word refuses, and a macro-enabled file
// saved over itself after an edit lost its macros.
TEST_F(DocFilesTest, EverySaveOfAWordFileWritesThePackageKindItsNameAsksFor) {
  word::Document macro = word::Document::from_plain_text("Con macro");
  const std::string project = "VBA project bytes";
  macro.passthrough["word/vbaProject.bin"] =
      std::make_shared<const std::vector<uint8_t>>(project.begin(), project.end());
  const auto package = write_docx(macro, DocxKind::Docm);
  ASSERT_TRUE(package);
  const std::string file = path("modulo.docm");
  std::ofstream(file, std::ios::binary) << *package;

  const std::string document = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
  struct Case {
    const char* name;
    std::string main_type;
    bool macros;
  };
  const std::vector<Case> cases = {
      {"copia.docx", document, false},
      {"copia.docm", "application/vnd.ms-word.document.macroEnabled.main+xml", true},
      {"modello.dotx", "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml", false},
      {"modello.DOTM", "application/vnd.ms-word.template.macroEnabledTemplate.main+xml", true},
      {"senza-estensione", document, false},
  };
  // Unchanged and edited: the file's own bytes may be copied only to its
  // own kind.
  for (const bool edited : {false, true}) {
    Application app = Application::create(services(), std::nullopt);
    app.open_path(file);
    ASSERT_EQ(app.status_text, "Aperto " + file);
    // Save As offers the file's own kind, so an Enter keeps its macros.
    proposed_names.clear();
    EXPECT_FALSE(app.save_word_as());
    EXPECT_EQ(proposed_names, std::vector<std::string>{file});
    auto& block = std::get<doc::WordBlock>(app.document.blocks[0].data);
    if (edited) block.replace_document(*block.document());
    for (const Case& c : cases) {
      const std::string target = path(c.name);
      ASSERT_TRUE(app.save_to(target)) << c.name << ": " << app.status_text;
      const SavedWordKind saved = saved_word_kind(target);
      EXPECT_EQ(saved.main_type, c.main_type) << c.name << (edited ? " edited" : "");
      EXPECT_EQ(saved.macros, c.macros) << c.name << (edited ? " edited" : "");
      EXPECT_EQ(doc::word_block_text(doc::word_block_from_docx(doc::testing::bytes_of(read_file(target)))),
                "Con macro")
          << c.name;
    }
    // Back to the macro-enabled file itself, by Save: its kind and its
    // macros stay.
    ASSERT_TRUE(app.save_to(file));
    if (edited) {
      auto& saved_block = std::get<doc::WordBlock>(app.document.blocks[0].data);
      saved_block.replace_document(*saved_block.document());
    }
    ASSERT_TRUE(app.save()) << app.status_text;
    const SavedWordKind own = saved_word_kind(file);
    EXPECT_EQ(own.main_type, "application/vnd.ms-word.document.macroEnabled.main+xml");
    EXPECT_TRUE(own.macros);
  }
}

TEST_F(DocFilesTest, AWordFileThatDoesNotOpenLeavesTheOpenDocumentAlone) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string italian;  // what follows "Impossibile aprire {p}: "
    std::string english;
  };
  // Every reason in the user's terms, in the interface language; the
  // readers' English details are not shown.
  const std::string damaged = "PK\x03\x04 troncato";
  const std::vector<Case> cases = {
      {"rotto.docx", damaged, "il documento Word è danneggiato e non si può aprire.",
       "the Word document is damaged and cannot be opened."},
      {"testo.docm", "Titolo", "il documento Word è danneggiato e non si può aprire.",
       "the Word document is damaged and cannot be opened."},
      {"vecchio.DOC", "x", "il documento Word 97-2003 è danneggiato e non si può aprire.",
       "the Word 97-2003 document is damaged and cannot be opened."},
      {"rotto.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "troncato",
       "il documento Word 97-2003 è danneggiato e non si può aprire.",
       "the Word 97-2003 document is damaged and cannot be opened."},
      // Nothing was ever written to it: empty, not damaged.
      {"vuoto.docx", "", "il file è vuoto: non contiene un documento Word.",
       "the file is empty: it holds no Word document."},
      {"vuoto.doc", "", "il file è vuoto: non contiene un documento Word 97-2003.",
       "the file is empty: it holds no Word 97-2003 document."},
  };
  for (const FormulaLang lang : {FormulaLang::It, FormulaLang::En}) {
    stored.formula_lang = lang;
    Application app = Application::create(services(), std::nullopt);
    app.document.blocks[0].text()->replace_range(0, 0, "mio");
    app.file_path = path("mio.tvdoc.json");
    app.modified = true;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string file = path(c.name);
      std::ofstream(file, std::ios::binary) << c.bytes;
      app.open_path(file);
      EXPECT_EQ(app.status_text, lang == FormulaLang::It ? "Impossibile aprire " + file + ": " + c.italian
                                                         : "Cannot open " + file + ": " + c.english);
      ASSERT_EQ(app.document.blocks.size(), 1u);
      EXPECT_EQ(app.document.blocks[0].text()->text, "mio");
      EXPECT_EQ(app.file_path, path("mio.tvdoc.json"));
      EXPECT_TRUE(app.modified);
    }
  }
}

// RTF, Markdown, HTML and text go through the document door, never to the
// spreadsheet reader (they opened as a sheet of raw markup, replacing the
// open document): a Word block in the pages view once their converter
// answers, until then a refusal that names the format and keeps the open
// document.
TEST_F(DocFilesTest, ConvertedFormatsOpenAsWordDocumentsOrAreRefusedByName) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* extension;
    const char* format;
  } cases[] = {
      {"nota.rtf", "{\\rtf1\\ansi Ciao}", "rtf", "RTF"},
      {"nota.md", "Ciao *mondo*\n\n# Titolo", "md", "Markdown"},
      {"pagina.html", "<!DOCTYPE html><html><body><p>Ciao</p></body></html>", "html", "HTML"},
      {"nota.txt", "Ciao\nmondo", "txt", ""},
  };
  for (const FormulaLang lang : {FormulaLang::It, FormulaLang::En}) {
    stored.formula_lang = lang;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Application app = Application::create(services(), std::nullopt);
      app.document.blocks[0].text()->replace_range(0, 0, "mio");
      const std::string file = path(c.name);
      std::ofstream(file, std::ios::binary) << c.bytes;
      app.open_path(file);
      const bool converted = import_by_extension(c.extension, c.bytes).has_value() || std::string_view(c.extension) == "txt";
      if (converted) {
        EXPECT_EQ(app.status_text, (lang == FormulaLang::It ? "Aperto " : "Opened ") + file);
        ASSERT_EQ(app.document.blocks[0].kind(), doc::DocBlock::Kind::Word);
        EXPECT_TRUE(app.word_view_visible);
        EXPECT_TRUE(doc::word_block_text(std::get<doc::WordBlock>(app.document.blocks[0].data)).starts_with("Ciao"));
      } else {
        EXPECT_EQ(app.status_text,
                  lang == FormulaLang::It
                      ? "Impossibile aprire " + file + ": i documenti " + c.format +
                            " non si aprono ancora in questa versione: il documento aperto resta com'è."
                      : "Cannot open " + file + ": " + c.format +
                            " documents cannot be opened yet in this version: the open document stays as it is.");
        ASSERT_EQ(app.document.blocks[0].kind(), doc::DocBlock::Kind::Text);
        EXPECT_EQ(app.document.blocks[0].text()->text, "mio");
      }
    }
  }
}

// A read document is proofed in the language its file states, else in the
// interface's (Italian in the Italian interface), never in a default English.
TEST_F(DocFilesTest, AnOpenedFileTakesTheLanguageItStatesElseTheInterfaces) {
  struct Case {
    const char* name;
    std::string bytes;
    FormulaLang interface;
    const char* want;
  } cases[] = {
      {"lettera.rtf", "{\\rtf1\\ansi\\deflang1033{\\lang1040 Una letera}\\par}", FormulaLang::En, "it-IT"},
      {"note.rtf", "{\\rtf1\\ansi Una letera\\par}", FormulaLang::It, "it-IT"},
      {"note.md", "Una *letera*\n", FormulaLang::It, "it-IT"},
      {"note.txt", "Una letera\n", FormulaLang::It, "it-IT"},
      {"notes.md", "A *leter*\n", FormulaLang::En, "en-US"},
      {"lettre.rtf", "{\\rtf1\\ansi\\deflang1036 Une lettre\\par}", FormulaLang::It, "fr-FR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stored.formula_lang = c.interface;
    Application app = Application::create(services(), std::nullopt);
    const std::string file = path(c.name);
    std::ofstream(file, std::ios::binary) << c.bytes;
    app.open_path(file);
    ASSERT_EQ(app.document.blocks[0].kind(), doc::DocBlock::Kind::Word);
    const auto& block = std::get<doc::WordBlock>(app.document.blocks[0].data);
    ASSERT_TRUE(block.document());
    EXPECT_EQ(block.document()->styles->default_chr.lang, std::optional<std::string>(c.want));
  }
}

std::string fixture(const std::string& folder, const char* name) { return read_file(folder + "/" + name); }

// The door decides by content for every kind: a Word 97-2003 file named
// .docx opened ("not a valid zip package"), one named .xlsx was taken for
// a workbook ("è un file binario di Office ma non una cartella di Excel"),
// and a workbook named as a document was refused as no Word document.
TEST_F(DocFilesTest, ContentDecidesTheReaderWhateverTheName) {
  const std::string doc = fixture(TAVIX_DOCBIN_FIXTURES, "writer-features.doc");
  const std::string docx = fixture(TAVIX_WORD_FIXTURES, "writer-features.docx");
  const std::string xlsx = fixture(TAVIX_XLSX_FIXTURES, "libreoffice.xlsx");
  ASSERT_FALSE(doc.empty() || docx.empty() || xlsx.empty());
  struct Case {
    const char* name;
    const std::string& bytes;
    bool word;
  } cases[] = {
      {"vecchio.docx", doc, true}, {"vecchio.xlsx", doc, true}, {"nuovo.doc", docx, true},
      {"nuovo.xls", docx, true},   {"conti.docx", xlsx, false}, {"conti.doc", xlsx, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = path(c.name);
    std::ofstream(file, std::ios::binary) << c.bytes;
    Application app = Application::create(services(), std::nullopt);
    app.open_path(file);
    ASSERT_EQ(app.status_text, "Aperto " + file);
    EXPECT_EQ(app.word_view_visible, c.word);
    EXPECT_EQ(app.document.blocks[0].kind() == doc::DocBlock::Kind::Word, c.word);
    if (!c.word) EXPECT_FALSE(app.document.workbook().sheets.empty());
  }
}

// Nothing of the previous document stays: the title names the file opened,
// the formula bar and the status line start afresh, and save and export
// propose the file's own name ("documento.tvdoc.json" and "documento.pdf"
// before); a Word file's Save As proposes a Word file (issue 124).
TEST_F(DocFilesTest, AnOpenedFileCarriesNoStateOfThePreviousDocument) {
  const std::string file = path("relazione.docx");
  std::ofstream(file, std::ios::binary) << fixture(TAVIX_WORD_FIXTURES, "writer-features.docx");
  Application app = Application::create(services(), std::nullopt);
  EXPECT_EQ(app.document_name(), "Documento senza nome");
  app.cell_edit.field() = "=SOMMA(A1:A3)";
  app.status_text = "Foglio Foglio2 aggiunto.";
  app.open_path(file);
  EXPECT_EQ(app.document_name(), "relazione.docx");
  EXPECT_EQ(app.cell_edit.text(), "");
  EXPECT_EQ(app.status_text, "Aperto " + file);
  EXPECT_EQ(app.proposed_file_name(".pdf"), "relazione.pdf");
  EXPECT_EQ(export_proposed_name(app.proposed_file_name(""), "pdf", "Pagina 1"), "relazione.pdf");
  dialog_answer.reset();
  app.save_as();
  ASSERT_EQ(proposed_names.size(), 1u);
  EXPECT_EQ(proposed_names[0], path("relazione.docx")) << "in the file's own folder";
  // A new document forgets the file.
  app.run_file_action(PendingAction{PendingKind::New});
  EXPECT_EQ(app.document_name(), "Documento senza nome");
  EXPECT_EQ(app.proposed_file_name(".pdf"), "documento.pdf");
  // The own document's double ending goes whole.
  app.file_path = path("preventivo.tvdoc.json");
  EXPECT_EQ(app.proposed_file_name(".docx"), "preventivo.docx");
}


// An Italian CSV (semicolons, decimal commas, point thousands, day-first
// dates) opens as numbers and dates in the Italian interface, as typed
// cells are read there; the English interface keeps the engine's reading.
TEST_F(DocFilesTest, AnItalianCsvOpensAsNumbersAndDayFirstDates) {
  const std::string file = path("spese.csv");
  std::ofstream(file, std::ios::binary) << "Voce;Importo;Data\nPane;1,50;02/03/2027\n\"Vino; rosso\";1.234,56;13/02/2027\n"
                                           "Olio;24,90;=A1\n";
  const auto read_as = [&](FormulaLang language) {
    set_ui_language(language);
    std::expected<OpenedDocument, std::string> opened = read_spreadsheet_file(file);
    if (!opened) ADD_FAILURE() << opened.error();
    return std::move(opened->document);
  };
  const doc::CompositeDocument italian = read_as(FormulaLang::It);
  const Sheet& sheet = *italian.workbook().sheets[0];
  EXPECT_EQ(sheet.name, "spese");
  const auto number = [&](uint32_t row, uint32_t col) { return sheet.value_at(row, col).is_number() ? sheet.value_at(row, col).as_number() : -1; };
  EXPECT_EQ(sheet.value_at(2, 0).as_text(), "Vino; rosso");
  EXPECT_DOUBLE_EQ(number(1, 1), 1.5);
  EXPECT_DOUBLE_EQ(number(2, 1), 1234.56);
  EXPECT_DOUBLE_EQ(number(3, 1), 24.9);
  EXPECT_DOUBLE_EQ(number(1, 2), 46448);  // 2 March 2027
  EXPECT_DOUBLE_EQ(number(2, 2), 46431);  // 13 February 2027
  // Both dates take one style: the default style with the short-date code
  // in the engine's form, which the Italian interface shows day first.
  ASSERT_TRUE(sheet.cell_at(1, 2) && sheet.cell_at(2, 2));
  EXPECT_EQ(sheet.cell_at(1, 2)->style, sheet.cell_at(2, 2)->style);
  EXPECT_EQ(italian.workbook().styles->get(sheet.cell_at(1, 2)->style).num_fmt.view(), "m/d/yyyy");
  EXPECT_EQ(sheet.value_at(3, 2).as_text(), "=A1");  // a field is never a formula
  // Sums no longer give 0: the document calculates with the numbers.
  EXPECT_FALSE(sheet.value_at(1, 1).is_text());

  const doc::CompositeDocument english = read_as(FormulaLang::En);
  const Value english_price = english.workbook().sheets[0]->value_at(1, 1);
  EXPECT_FALSE(english_price.is_number() && english_price.as_number() == 1.5);
}

// File ▸ Apri of a CSV shows the text-import window first; its choice
// decides the reading, and "Apri" opens the file as a document of its own.
TEST_F(DocFilesTest, OpeningACsvShowsTheTextImportWindowFirst) {
  const std::string file = path("spese.csv");
  std::ofstream(file, std::ios::binary) << "Voce;Importo\nPane;1.234,5\nVino;2.500\n";
  AppServices s = services();
  s.choose_open_path = [&](const std::string&) { return std::optional<std::string>(file); };
  set_ui_language(FormulaLang::It);
  Application app = Application::create(std::move(s), std::nullopt);
  app.run_file_action(PendingAction{PendingKind::Open});
  ASSERT_TRUE(app.text_import.has_value());
  EXPECT_FALSE(app.text_import->insert);
  EXPECT_EQ(app.text_import->choice.delimiter, ';');
  EXPECT_TRUE(app.text_import->choice.italian);
  EXPECT_EQ(app.document_name(), "Documento senza nome");  // nothing opened yet
  app.open_text_import();
  EXPECT_FALSE(app.text_import.has_value());
  EXPECT_EQ(app.document_name(), "spese.csv");
  const Sheet& sheet = *app.document.workbook().sheets[0];
  EXPECT_DOUBLE_EQ(sheet.value_at(1, 1).as_number(), 1234.5);
  EXPECT_DOUBLE_EQ(sheet.value_at(2, 1).as_number(), 2500);
  // The English reading chosen: the same bytes give texts.
  app.run_file_action(PendingAction{PendingKind::Open});
  ASSERT_TRUE(app.text_import.has_value());
  app.text_import->choice.italian = false;
  app.open_text_import();
  EXPECT_TRUE(app.document.workbook().sheets[0]->value_at(1, 1).is_text());
}

// A UTF-8 CSV with a line written in Latin-1 opens with its UTF-8 text kept
// and the other line named, in the interface's language: never silently.
TEST_F(DocFilesTest, AMixedEncodingCsvNamesTheLinesReadOtherwise) {
  const std::string file = path("citta.csv");
  std::ofstream(file, std::ios::binary) << "Citt\xC3\xA0;Provincia\nForl\xEC;FC\nCes\xC3\xA8na;FC\n";
  for (const FormulaLang language : {FormulaLang::It, FormulaLang::En}) {
    set_ui_language(language);
    std::expected<OpenedDocument, std::string> opened = read_spreadsheet_file(file);
    ASSERT_TRUE(opened.has_value()) << opened.error();
    const Sheet& sheet = *opened->document.workbook().sheets[0];
    EXPECT_EQ(sheet.value_at(0, 0).as_text(), "Citt\xC3\xA0");
    EXPECT_EQ(sheet.value_at(1, 0).as_text(), "Forl\xC3\xAC");
    EXPECT_EQ(sheet.value_at(2, 0).as_text(), "Ces\xC3\xA8na");
    ASSERT_EQ(opened->warnings.size(), 1u);
    EXPECT_TRUE(is_loss_warning(opened->warnings[0]));
    EXPECT_EQ(open_warning_text(opened->warnings[0], language == FormulaLang::En),
              language == FormulaLang::En
                  ? "line 2 is not UTF-8 like the rest of the file and was read as Windows-1252 (Latin-1)"
                  : "la riga 2 non è in UTF-8 come il resto del file ed è stata letta come Windows-1252 (Latin-1)");
  }
  EXPECT_EQ(open_warning_text("lines 2, 5 are not UTF-8 like the rest of the file and were read as Windows-1252 (Latin-1)",
                              false),
            "le righe 2, 5 non sono in UTF-8 come il resto del file e sono state lette come Windows-1252 (Latin-1)");
}

// The program's own CSV reads back as it was written, in either interface:
// in Italian with semicolons, decimal commas, "." thousands and day-first
// dates, in English the engine's way. A date is never read back with its
// day and month swapped, nor as a text.
TEST_F(DocFilesTest, OwnCsvReadsBackAsWrittenInBothInterfaces) {
  struct Round {
    FormulaLang language;
    const char* typed;
    const char* written;
  };
  const Round rounds[] = {
      {FormulaLang::It,
       "Voce;Importo;Data;Totale;Quota\nPane;1,5;02/03/2027;1.234,5;12,5%\nVino;1.234;13/02/2027;\xE2\x82\xAC 2,5;VERO\n"
       "Olio;-0,25;04/03/2027;1.5;31/02/2027\n",
       "Voce;Importo;Data;Totale;Quota\r\nPane;1,5;02/03/2027;1.234,50;12,50%\r\n"
       "Vino;1.234;13/02/2027;2,50 \xE2\x82\xAC;VERO\r\nOlio;-0,25;04/03/2027;1.5;31/02/2027\r\n"},
      {FormulaLang::En,
       "Item,Amount,Date,Total,Share\nBread,1.5,3/2/2027,\"1,234.5\",12.5%\nWine,1234,2/13/2027,$2.5,TRUE\n"
       "Oil,-0.25,3/4/2027,1.5,2/31/2027\n",
       "Item,Amount,Date,Total,Share\r\nBread,1.5,3/2/2027,\"1,234.50\",12.50%\r\n"
       "Wine,1234,2/13/2027,$2.50,TRUE\r\nOil,-0.25,3/4/2027,1.5,2/31/2027\r\n"},
  };
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.language == FormulaLang::It ? "Italian" : "English");
    set_ui_language(round.language);
    const std::string typed = path("typed.csv");
    const std::string saved = path("saved.csv");
    std::ofstream(typed, std::ios::binary) << round.typed;
    std::expected<OpenedDocument, std::string> first = read_spreadsheet_file(typed);
    ASSERT_TRUE(first.has_value()) << first.error();
    ASSERT_TRUE(first->document.export_workbook(saved).has_value());
    EXPECT_EQ(read_file(saved), round.written);
    std::expected<OpenedDocument, std::string> again = read_spreadsheet_file(saved);
    ASSERT_TRUE(again.has_value()) << again.error();
    const Sheet& before = *first->document.workbook().sheets[0];
    const Sheet& after = *again->document.workbook().sheets[0];
    for (uint32_t row = 0; row < 4; ++row) {
      for (uint32_t col = 0; col < 5; ++col) {
        SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
        EXPECT_TRUE(Value::compare(before.value_at(row, col), after.value_at(row, col)) == 0);
        EXPECT_EQ(before.value_at(row, col).kind(), after.value_at(row, col).kind());
      }
    }
    // 2 March 2027, 13 February 2027, 4 March 2027 in both.
    EXPECT_DOUBLE_EQ(after.value_at(1, 2).as_number(), 46448);
    EXPECT_DOUBLE_EQ(after.value_at(2, 2).as_number(), 46431);
    EXPECT_DOUBLE_EQ(after.value_at(3, 2).as_number(), 46450);
    // "1.5" is no Italian number: a text, written and read back as one.
    EXPECT_EQ(after.value_at(3, 3).is_text(), round.language == FormulaLang::It);
    EXPECT_TRUE(after.value_at(3, 4).is_text());  // no 31 February
  }
}

// TEXT's format code is typed in Italian words in the Italian interface
// and stored in the file format's own: a workbook saved in one interface
// computes, opened in the other, exactly what the same formula typed there
// computes. The texts follow the interface that computes them, as the
// numbers of the cells do.
TEST_F(DocFilesTest, TextFormatCodesRecalculateAlikeInTheOtherInterface) {
  struct Typed {
    const char* italian;
    const char* english;
    const char* stored;
    const char* italian_text;
    const char* english_text;
  };
  const Typed cells[] = {
      {"=TESTO(1234,5;\"#.##0,00\")", "=TEXT(1234.5,\"#,##0.00\")", "TEXT(1234.5,\"#,##0.00\")", "1.234,50", "1,234.50"},
      {"=TESTO(A1;\"gg mmmm aaaa\")", "=TEXT(A1,\"dd mmmm yyyy\")", "TEXT(A1,\"dd mmmm yyyy\")", "02 marzo 2027",
       "02 March 2027"},
      {"=TESTO(A1;\"gg/mm/aaaa\")", "=TEXT(A1,\"dd/mm/yyyy\")", "TEXT(A1,\"dd/mm/yyyy\")", "02/03/2027", "02/03/2027"},
      {"=TESTO(0,125;\"0,0%\")", "=TEXT(0.125,\"0.0%\")", "TEXT(0.125,\"0.0%\")", "12,5%", "12.5%"},
      {"=\"Totale: \"&TESTO(A1+30;\"ggg g mmm\")", "=\"Totale: \"&TEXT(A1+30,\"ddd d mmm\")",
       "\"Totale: \"&TEXT(A1+30,\"ddd d mmm\")", "Totale: gio 1 apr", "Totale: Thu 1 Apr"},
  };
  const auto typed_in = [&](FormulaLang language) {
    set_ui_language(language);
    doc::CompositeDocument d = doc::CompositeDocument::from_workbook({}, Workbook());
    const auto set = [&](std::string cell, std::string input) {
      JsonValue args = JsonValue::object();
      args["cell"] = cell;
      args["input"] = input;
      const CommandResult r = execute_command(d.engine, "cell.set", std::move(args));
      EXPECT_TRUE(r.has_value()) << input << ": " << (r ? "" : r.error());
    };
    set("A1", from_interface_formula(language == FormulaLang::It ? "02/03/2027" : "3/2/2027", language == FormulaLang::It));
    for (std::size_t i = 0; i < std::size(cells); ++i)
      set("B" + std::to_string(i + 1), from_interface_formula(language == FormulaLang::It ? cells[i].italian : cells[i].english,
                                                              language == FormulaLang::It));
    return d;
  };
  const auto texts_of = [&](const Workbook& book) {
    std::vector<std::string> out;
    for (uint32_t row = 0; row < std::size(cells); ++row) {
      const Value v = book.sheets[0]->value_at(row, 1);
      out.push_back(v.is_text() ? std::string(v.as_text()) : "not a text");
    }
    return out;
  };
  std::vector<std::string> italian_texts, english_texts;
  for (const Typed& c : cells) {
    italian_texts.emplace_back(c.italian_text);
    english_texts.emplace_back(c.english_text);
  }
  for (const FormulaLang saved_in : {FormulaLang::It, FormulaLang::En}) {
    SCOPED_TRACE(saved_in == FormulaLang::It ? "saved in Italian" : "saved in English");
    const FormulaLang other = saved_in == FormulaLang::It ? FormulaLang::En : FormulaLang::It;
    doc::CompositeDocument typed = typed_in(saved_in);
    EXPECT_EQ(texts_of(typed.workbook()), saved_in == FormulaLang::It ? italian_texts : english_texts);
    const std::string file = path("testi.xlsx");
    ASSERT_TRUE(typed.workbook().sheets.size() == 1);
    ASSERT_TRUE(doc::CompositeDocument::from_workbook({}, typed.workbook()).export_workbook(file).has_value());
    set_ui_language(other);
    std::expected<OpenedDocument, std::string> opened = read_spreadsheet_file(file);
    ASSERT_TRUE(opened.has_value()) << opened.error();
    opened->document.recalc_all();
    const Workbook& book = opened->document.workbook();
    for (uint32_t row = 0; row < std::size(cells); ++row) {
      const CellPtr cell = book.sheets[0]->cells.get(row, 1);
      ASSERT_TRUE(cell != nullptr && cell->formula);
      EXPECT_EQ(cell->formula->text, cells[row].stored);
    }
    // The same texts as the formulas typed in the interface it is opened in.
    EXPECT_EQ(texts_of(book), texts_of(typed_in(other).workbook()));
    EXPECT_EQ(texts_of(book), other == FormulaLang::It ? italian_texts : english_texts);
  }
}

// Only a semicolon on the first line that holds anything makes it the
// separator of an Italian file: a comma file with a semicolon further down
// is split at commas (the reader's own detection), and so is a semicolon
// inside quotes.
TEST(InterfaceCsvDelimiter, OnlyTheFirstLineDecides) {
  const auto f = [&](const auto& text, const auto& italian) { return interface_csv_delimiter(text, italian); };
  expect_calls<const char*, bool, uint8_t>(f, {
      {"Voce;Importo\n1;2\n", true, ';'},
      {"\n\r\nVoce;Importo\n", true, ';'},        // blank lines before it
      {"a,b\n1,2;3\n", true, 0},                    // a later semicolon
      {"a,b\r\nc;d\r\n", true, 0},
      {"\"x;y\",b\n1;2\n", true, 0},               // quoted on the first line
      {"\"a\nb\";c\n", true, ';'},                 // a quoted line break is no line end
      {"a,b", true, 0},
      {"Voce;Importo\n", false, 0},                 // English: the reader detects
  });
}

// The engine text of the import window keeps a field that begins with
// U+FEFF at the very start: the engine's reader drops one byte-order mark,
// never the field's own character.
TEST(InterfaceCsvEngineText, AFirstFieldBeginningWithAByteOrderMarkKeepsIt) {
  const auto first_field = [](const std::string& bytes) {
    const auto text = interface_csv_engine_text(bytes, 0, true);
    if (!text) return std::string("error");
    CsvOptions options;
    options.delimiter = '\t';
    options.parse_values = 0;
    const auto read = import_csv(*text, options);
    if (!read) return std::string("error");
    const auto cell = read->workbook.sheets[0]->cells.get(0, 0);
    return cell ? std::string(cell->value.as_text()) : std::string();
  };
  expect_calls<std::string, std::string>(first_field, {
      {std::string("\xFE\xFF\xFE\xFF", 4), "\xEF\xBB\xBF"},          // UTF-16 mark, then U+FEFF
      {"\xEF\xBB\xBF\xEF\xBB\xBFVoce;Importo\n", "\xEF\xBB\xBFVoce"},  // UTF-8 mark, then U+FEFF
      {"\xEF\xBB\xBFVoce;Importo\n", "Voce"},                          // the file's own mark alone
      {"Voce;Importo\n", "Voce"},
  });
}

}  // namespace
}  // namespace tavix
