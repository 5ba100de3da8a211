// Export and Print: the proposed names, the dialog's one filter, the files
// written and the status line; the document's own state never changes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/json/base64.h"
#include "src/app/app.h"
#include "src/app/export_actions.h"
#include "src/doc/tests/word_docx_fixture.h"
#include "src/doc/word_blocks.h"
#include "word/formats/entry_points.h"
#include "src/frame_tabs/file_tab.h"
#include "src/shell/tests/headless_ui.h"
#include "src/app/translate.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t count_of(std::string_view text, std::string_view needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// A private folder for the test's files, removed at the end.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavix-export-test-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// XDG_RUNTIME_DIR set for the test's duration.
struct RuntimeDir {
  std::optional<std::string> old;
  explicit RuntimeDir(const std::string& value) {
    if (const char* v = std::getenv("XDG_RUNTIME_DIR")) old = v;
    ::setenv("XDG_RUNTIME_DIR", value.c_str(), 1);
  }
  ~RuntimeDir() {
    if (old) {
      ::setenv("XDG_RUNTIME_DIR", old->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
};

struct ExportWorld {
  std::optional<std::string> answer;
  std::vector<std::pair<filedialog::FileFilter, std::string>> dialogs;
  std::vector<std::string> opened;
  std::vector<std::string> workbook_exports;

  AppServices services() {
    AppServices s;
    s.load_settings = [] { return AppSettings{}; };
    s.save_settings = [](const AppSettings&) {};
    s.choose_export_path = [this](const filedialog::FileFilter& filter, std::string_view name) {
      dialogs.emplace_back(filter, std::string(name));
      return answer;
    };
    s.open_with_default_program = [this](const std::string& target) { opened.push_back(target); };
    s.export_workbook = [this](const doc::CompositeDocument&, const std::string& path) -> std::expected<void, std::string> {
      workbook_exports.push_back(path);
      return {};
    };
    return s;
  }
  // The services, with each export saved in `folder` as "uscita " and the
  // file name proposed, so each file can be checked.
  AppServices services_saving_in(const std::filesystem::path& folder) {
    AppServices s = services();
    s.choose_export_path = [this, folder](const filedialog::FileFilter& filter, std::string_view name) {
      dialogs.emplace_back(filter, std::string(name));
      return std::optional<std::string>(
          (folder / ("uscita " + std::filesystem::path(name).filename().string())).string());
    };
    return s;
  }
};

// The export group alone in a window at the top-left corner.
auto export_group_drawer(Application& app) {
  return [&app] {
    test::in_window("group", ImVec2(0, 0), ImVec2(900, 200), [&] {
      draw_export_group(app);
    });
  };
}

TEST(ExportNames, ProposedNamesByKind) {
  // The document's file, the export kind, the page and the name proposed.
  const auto proposed = [](const std::optional<std::string>& path, std::string_view kind, std::string_view page) {
    return export_proposed_name(path, kind, page);
  };
  expect_calls<std::optional<std::string>, std::string, std::string, std::string>(proposed, {
      {"/home/u/preventivo.tvdoc.json", "pdf", "Pagina 1", "preventivo.pdf"},
      {"/home/u/preventivo.tvdoc.json", "docx-page", "Pagina 2", "preventivo - Pagina 2.docx"},
      {"/home/u/preventivo.tvdoc.json", "docx-page", "A/B: C", "preventivo - A-B- C.docx"},
      {std::nullopt, "docx", "Documento1", "documento.docx"},
      {std::nullopt, "html", "x", "documento.html"},
      {"/tmp/a.json.json", "xlsx", "x", "a.xlsx"},
      {"/tmp/conti", "qualcosa", "x", "conti.csv"},
  });
  EXPECT_EQ(export_kind("docx-page").filter_name, "Documento di Word");
  EXPECT_EQ(export_kind("html").filter_name, "Pagina web (si apre con Word)");
  EXPECT_EQ(export_kind("").filter_name, "CSV");
  // "pdf" of a Word document is that document's PDF; of any other, the whole
  // composite document's, pages of text and blocks.
  EXPECT_EQ(export_kind("pdf").writer, ExportKind::Writer::DocumentPdf);
  EXPECT_EQ(export_kind("pdf", true).writer, ExportKind::Writer::WordPdf);
  EXPECT_EQ(export_kind("pdf", true).extension, "pdf");
  EXPECT_EQ(export_kind("xlsx", true).writer, ExportKind::Writer::Workbook);
}

TEST(ExportAction, WritesTheWordPackageAndLeavesTheDocumentAlone) {
  TempFolder folder;
  ExportWorld world;
  world.answer = (folder.path / "uscita.docx").string();
  Application app = Application::create(world.services(), std::nullopt);
  app.file_path = "/home/u/preventivo.tvdoc.json";
  app.modified = true;
  app.export_document("docx-page");
  ASSERT_EQ(world.dialogs.size(), 1u);
  EXPECT_EQ(world.dialogs[0].first.extensions, std::vector<std::string>{"docx"});
  EXPECT_EQ(world.dialogs[0].second, "/home/u/preventivo - Documento1.docx") << "in the document's folder";
  EXPECT_EQ(app.status_text, "Esportato in " + *world.answer);
  EXPECT_TRUE(read_file(*world.answer).starts_with("PK"));
  EXPECT_EQ(app.file_path, "/home/u/preventivo.tvdoc.json");
  EXPECT_TRUE(app.modified);
  EXPECT_TRUE(app.settings.recent.empty());

  app.export_document("html");
  EXPECT_TRUE(read_file(*world.answer).starts_with("<!DOCTYPE html>"));

  app.export_document("xlsx");
  EXPECT_EQ(world.workbook_exports, std::vector<std::string>{*world.answer});
}

TEST(ExportAction, FailuresAndCancelsInTheStatusLine) {
  TempFolder folder;
  ExportWorld world;
  Application app = Application::create(world.services(), std::nullopt);
  app.status_text = "prima";
  app.export_document("docx");  // cancelled
  EXPECT_EQ(app.status_text, "prima");

  world.answer = (folder.path / "word.docx").string();
  app.document.blocks.push_back(doc::DocBlock{doc::WordBlock{}});
  app.export_document("docx");
  EXPECT_TRUE(app.status_text.starts_with("Esportazione non riuscita: "));
  EXPECT_NE(app.status_text.find("Word"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(*world.answer));

  // A folder that does not exist under a file: the system's reason.
  std::ofstream(folder.path / "file") << "x";
  world.answer = (folder.path / "file" / "x.html").string();
  app.export_document("html");
  EXPECT_TRUE(app.status_text.starts_with("Esportazione non riuscita: "));
}

// A block the navigation keys grew to the sheet's last row and column holds
// more cells than any document: the exports that write it as a table, and
// the print page, say so before a dialog opens, and write nothing. The
// workbook itself still exports.
TEST(ExportAction, ABlockShowingTheWholeSheetIsRefusedBeforeTheDialog) {
  TempFolder folder;
  ExportWorld world;
  world.answer = (folder.path / "uscita").string();
  Application app = Application::create(world.services(), std::nullopt);
  doc::WorkbookBlock block;
  block.title = "Conti";
  block.sheets.push_back(doc::SheetView{"Foglio1", kRowCount, kColCount, {}, std::nullopt});
  app.document.blocks.push_back(doc::DocBlock{std::move(block)});
  const std::string why = "la cartella «Conti» mostra 1048576 × 16384 celle, troppe per un documento: riduci le righe e le "
                          "colonne mostrate.";
  for (const char* kind : {"docx", "docx-page", "html", "pdf"}) {
    SCOPED_TRACE(kind);
    app.export_document(kind);
    EXPECT_EQ(app.status_text, "Esportazione non riuscita: " + why);
  }
  app.print_document();
  EXPECT_EQ(app.status_text, "Stampa non riuscita: " + why);
  EXPECT_TRUE(world.dialogs.empty());
  EXPECT_TRUE(world.opened.empty());
  EXPECT_FALSE(std::filesystem::exists(*world.answer));
  app.export_document("xlsx");
  EXPECT_EQ(world.workbook_exports, std::vector<std::string>{*world.answer});
}

// An export never writes over the document's own file, whatever name it
// carries: that file keeps the document, byte for byte.
TEST(ExportAction, TheDocumentsOwnFileIsNeverWrittenOver) {
  TempFolder folder;
  const std::filesystem::path own = folder.path / "preventivo.docx";  // saved under a Word name
  std::ofstream(own) << "{\"pages\": []}";
  ExportWorld world;
  world.answer = own.string();
  Application app = Application::create(world.services(), std::nullopt);
  app.file_path = own.string();
  for (const char* kind : {"docx", "html"}) {
    SCOPED_TRACE(kind);
    app.export_document(kind);
    EXPECT_EQ(app.status_text, "Esportazione non riuscita: " + own.string() +
                                   " è il file del documento aperto: scegli un altro nome.");
    EXPECT_EQ(read_file(own), "{\"pages\": []}");
  }
}

TEST(PrintAction, OneScriptPerBodyEndAndOneFileOverwritten) {
  EXPECT_EQ(with_print_script("a</body>b</body>"),
            "a<script>window.onload=()=>window.print()</script></body>b<script>window.onload=()=>window.print()</script></body>");
  TempFolder folder;
  ::chmod(folder.path.c_str(), 0700);
  RuntimeDir runtime(folder.path.string());
  ExportWorld world;
  Application app = Application::create(world.services(), std::nullopt);
  app.document.blocks[0] = doc::DocBlock::paragraph("prima stampa");
  app.print_document();
  app.document.blocks[0] = doc::DocBlock::paragraph("seconda stampa");
  app.print_document();
  const std::filesystem::path page = folder.path / "tavix-stampa.html";
  ASSERT_EQ(world.opened, (std::vector<std::string>{page.string(), page.string()}));
  EXPECT_EQ(app.status_text, "Documento aperto nel browser per la stampa.");
  const std::string html = read_file(page);
  EXPECT_NE(html.find("seconda stampa"), std::string::npos);
  EXPECT_EQ(html.find("prima stampa"), std::string::npos);
  EXPECT_EQ(count_of(html, "window.print()"), count_of(html, "</body>"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
}

TEST(PrintAction, APlantedLinkIsNeverWrittenThrough) {
  TempFolder folder;
  ::chmod(folder.path.c_str(), 0700);
  const std::filesystem::path victim = folder.path / "victim.txt";
  std::ofstream(victim) << "keep";
  std::filesystem::create_symlink(victim, folder.path / "tavix-stampa.html");
  RuntimeDir runtime(folder.path.string());
  ExportWorld world;
  Application app = Application::create(world.services(), std::nullopt);
  app.print_document();
  EXPECT_EQ(read_file(victim), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(folder.path / "tavix-stampa.html"));
}

TEST(PrintAction, ARuntimeFolderOpenToOthersIsNotUsed) {
  TempFolder folder;
  ::chmod(folder.path.c_str(), 0777);
  RuntimeDir runtime(folder.path.string());
  auto chosen = print_folder(false);
  ASSERT_TRUE(chosen);
  EXPECT_NE(*chosen, folder.path.string());
  RuntimeDir relative("relativa");
  auto other = print_folder(false);
  ASSERT_TRUE(other);
  EXPECT_NE(*other, "relativa");
}

// The File tab's "Esporta e stampa" group, clicked along its two rows in a
// headless frame: every button asks for its own kind, in order, and the
// Word and web exports leave their files.
TEST(ExportGroup, EachButtonRunsItsKindInOrder) {
  TempFolder folder;
  RuntimeDir runtime(folder.path.string());
  ExportWorld world;
  // The answer follows the name proposed, so each file can be checked.
  Application app = Application::create(world.services_saving_in(folder.path), std::nullopt);
  app.document.blocks[0].text()->replace_range(0, 0, "Nota");
  test::HeadlessUi ui;
  auto draw = export_group_drawer(app);
  // What the clicks asked for, one entry per button (a button is clicked
  // several times on the walk): the proposed name, or the print page.
  std::vector<std::string> asked;
  auto note = [&](const std::string& what) {
    if (asked.empty() || asked.back() != what) asked.push_back(what);
  };
  ui.frame(draw);
  const float row = 26 + ImGui::GetStyle().ItemSpacing.y;
  const float first_y = ImGui::GetStyle().WindowPadding.y + 13;
  for (float y : {first_y, first_y + row}) {
    for (float x = 4; x < 900; x += 4) {
      const std::size_t dialogs = world.dialogs.size(), opened = world.opened.size();
      test::click(ImVec2(x, y), [&] { ui.frame(draw); });
      for (std::size_t i = dialogs; i < world.dialogs.size(); ++i) note(world.dialogs[i].second);
      for (std::size_t i = opened; i < world.opened.size(); ++i)
        note(std::filesystem::path(world.opened[i]).filename().string());
    }
  }
  const std::string page = app.document.pages[0].name;
  EXPECT_EQ(asked, (std::vector<std::string>{"documento.docx", "documento - " + page + ".docx", "documento.html",
                                             std::string(kPrintFileName), "documento.xlsx", "documento.pdf",
                                             "documento.csv"}));
  // Each kind's one filter.
  std::map<std::string, std::string> filter_of;
  for (const auto& [filter, name] : world.dialogs) filter_of[name] = filter.name;
  EXPECT_EQ(filter_of["documento.docx"], "Documento di Word");
  EXPECT_EQ(filter_of["documento.html"], "Pagina web (si apre con Word)");
  EXPECT_EQ(filter_of["documento.xlsx"], "Cartella di Excel");
  EXPECT_EQ(filter_of["documento.pdf"], "PDF del documento");
  EXPECT_EQ(filter_of["documento.csv"], "CSV");
  EXPECT_TRUE(read_file(folder.path / "uscita documento.docx").starts_with("PK"));
  EXPECT_TRUE(read_file(folder.path / ("uscita documento - " + page + ".docx")).starts_with("PK"));
  EXPECT_NE(read_file(folder.path / "uscita documento.html").find("Nota"), std::string::npos);
  // The PDF is the whole document's, not the engine's sheets.
  EXPECT_TRUE(read_file(folder.path / "uscita documento.pdf").starts_with("%PDF"));
  // The workbook formats went to the engine's export with the chosen paths.
  std::set<std::string> workbook(world.workbook_exports.begin(), world.workbook_exports.end());
  EXPECT_EQ(workbook, (std::set<std::string>{(folder.path / "uscita documento.xlsx").string(),
                                             (folder.path / "uscita documento.csv").string()}));
  EXPECT_FALSE(app.modified);
}

// --- the PDF of a Word document

std::pair<int, std::string> run_tool(const std::string& command) {
  std::FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return {-1, {}};
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  return {::pclose(p), out};
}

bool have_tool(const char* tool) { return run_tool(std::string("command -v ") + tool).first == 0; }

// The lines of a text that hold something, trimmed.
std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t from = line.find_first_not_of(" \t\f\r");
    if (from == std::string::npos) continue;
    lines.push_back(line.substr(from, line.find_last_not_of(" \t\f\r") - from + 1));
  }
  return lines;
}

// A Word file of three paragraphs, the last with a FILENAME field whose
// result was never stored.
std::string body_with_file_name() {
  return "<w:p><w:r><w:t>Primo paragrafo del documento.</w:t></w:r></w:p>"
         "<w:p><w:r><w:t>Secondo paragrafo, scritto in Word.</w:t></w:r></w:p>"
         "<w:p><w:r><w:t xml:space=\"preserve\">File: </w:t></w:r><w:fldSimple w:instr=\" FILENAME \"/></w:p>";
}

std::string write_word_file(const std::filesystem::path& path, const std::string& body) {
  const std::vector<uint8_t> bytes = doc::testing::docx_with_body(body);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

// The standard Word reader behind the test's dialogs.
Application app_with_word_reader(ExportWorld& world) {
  AppServices services = world.services();
  services.read_word_document = AppServices::standard().read_word_document;
  return Application::create(services, std::nullopt);
}

// The Word file of three paragraphs, written in `folder` as relazione.docx
// and opened as a user opens it.
Application app_with_opened_report(ExportWorld& world, const std::filesystem::path& folder) {
  Application app = app_with_word_reader(world);
  app.open_path(write_word_file(folder / "relazione.docx", body_with_file_name()));
  return app;
}

std::vector<std::string> folder_entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A Word file opened as a user opens it, then File ▸ Esporta ▸ PDF: the
// Word document's own PDF, its text as the pages show it (the FILENAME
// field with the opened file's name), every font an embedded subset, and a
// file qpdf finds sound; the dialog names it in the interface language.
TEST(ExportAction, AnOpenedWordFileExportsAsItsOwnPdf) {
  for (const char* tool : {"pdftotext", "pdffonts", "qpdf"})
    if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed (tools/setup installs it)";
  TempFolder folder;
  ExportWorld world;
  Application app = app_with_opened_report(world, folder.path);
  ASSERT_TRUE(app.word_view_visible) << app.status_text;
  EXPECT_EQ(document_file_name(app), "relazione.docx");

  struct Language {
    FormulaLang lang;
    std::string filter, status;
  } languages[] = {{FormulaLang::It, "PDF del documento di Word", "Esportato in "},
                   {FormulaLang::En, "PDF of the Word document", "Exported to "}};
  for (const Language& l : languages) {
    SCOPED_TRACE(l.filter);
    set_ui_language(l.lang);
    world.dialogs.clear();
    world.answer = (folder.path / ("uscita " + l.filter + ".pdf")).string();
    app.export_document("pdf");
    set_ui_language(FormulaLang::It);
    ASSERT_EQ(world.dialogs.size(), 1u);
    EXPECT_EQ(world.dialogs[0].first.name, l.filter);
    EXPECT_EQ(world.dialogs[0].first.extensions, std::vector<std::string>{"pdf"});
    EXPECT_EQ(world.dialogs[0].second, (folder.path / "relazione.pdf").string());
    EXPECT_EQ(app.status_text, l.status + *world.answer);
    EXPECT_TRUE(world.workbook_exports.empty());
    ASSERT_TRUE(read_file(*world.answer).starts_with("%PDF-"));

    const std::string quoted = "'" + *world.answer + "'";
    EXPECT_EQ(text_lines(run_tool("pdftotext " + quoted + " -").second),
              (std::vector<std::string>{"Primo paragrafo del documento.", "Secondo paragrafo, scritto in Word.",
                                        "File: relazione.docx"}));
    const std::vector<std::string> fonts = text_lines(run_tool("pdffonts " + quoted).second);
    ASSERT_GE(fonts.size(), 3u) << run_tool("pdffonts " + quoted).second;
    for (std::size_t i = 2; i < fonts.size(); ++i) {
      // "ABCDEF+Name ... emb sub uni": a subset (six capitals and "+"), embedded.
      EXPECT_EQ(fonts[i].find('+'), 6u) << fonts[i];
      EXPECT_NE(fonts[i].find(" yes yes "), std::string::npos) << fonts[i];
    }
    const auto [checked, report] = run_tool("qpdf --check " + quoted);
    EXPECT_EQ(checked, 0) << report;
  }
  EXPECT_FALSE(app.modified);
  EXPECT_FALSE(app.file_path);
}

// A Word document's PDF that cannot be written says why in the interface
// language and leaves nothing behind; a damaged Word block writes no PDF.
TEST(ExportAction, AWordPdfThatCannotBeWrittenLeavesNothing) {
  TempFolder folder;
  ExportWorld world;
  Application app = app_with_opened_report(world, folder.path);
  ASSERT_TRUE(app.word_view_visible) << app.status_text;
  std::ofstream(folder.path / "file") << "x";
  std::filesystem::create_directory(folder.path / "cartella.pdf");
  const std::vector<std::string> before = folder_entries(folder.path);
  const std::string under_file = (folder.path / "file").string();
  struct Case {
    std::string answer;
    FormulaLang lang;
    std::string status;
  } cases[] = {
      {under_file + "/x.pdf", FormulaLang::It, "Esportazione non riuscita: la cartella " + under_file + " non esiste."},
      {under_file + "/x.pdf", FormulaLang::En, "Export failed: the folder " + under_file + " does not exist."},
      {(folder.path / "cartella.pdf").string(), FormulaLang::It,
       "Esportazione non riuscita: è una cartella del disco, non un file."},
      {(folder.path / "cartella.pdf").string(), FormulaLang::En, "Export failed: it is a folder, not a file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    set_ui_language(c.lang);
    world.answer = c.answer;
    app.export_document("pdf");
    set_ui_language(FormulaLang::It);
    EXPECT_EQ(app.status_text, c.status);
    EXPECT_EQ(folder_entries(folder.path), before);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path / "cartella.pdf"));
  }

  for (doc::DocBlock& block : app.document.blocks)
    if (auto* word = std::get_if<doc::WordBlock>(&block.data)) {
      ASSERT_TRUE(word->original);
      *word = doc::word_block_from_docx(
          std::vector<uint8_t>(word->original->begin(), word->original->begin() + word->original->size() / 2), true);
    }
  world.answer = (folder.path / "rotto.pdf").string();
  app.export_document("pdf");
  EXPECT_TRUE(app.status_text.starts_with("Esportazione non riuscita: il documento Word è danneggiato: "))
      << app.status_text;
  EXPECT_EQ(folder_entries(folder.path), before);
}

// The print page draws Word blocks with the open file's name in their
// FILENAME fields: the opened Word file's, then, once the document has a
// path of its own, that one's; the web page of a lone Word document is
// that document converted.
TEST(ExportAction, WebAndPrintPagesShowTheFileNameInWordBlocks) {
  TempFolder folder;
  ::chmod(folder.path.c_str(), 0700);
  RuntimeDir runtime(folder.path.string());
  ExportWorld world;
  Application app = app_with_opened_report(world, folder.path);
  ASSERT_TRUE(app.word_view_visible) << app.status_text;
  const doc::WordBlock* word = nullptr;
  for (const doc::DocBlock& block : app.document.blocks)
    if (const auto* w = std::get_if<doc::WordBlock>(&block.data)) word = w;
  ASSERT_NE(word, nullptr);
  auto page_picture = [&](std::string_view file_name) {
    const std::vector<doc::WordPagePicture> pages = doc::word_block_page_images(*word, 1, file_name);
    return pages.empty() ? std::string() : bytes_to_base64(pages[0].png);
  };
  const std::string opened = page_picture("relazione.docx"), saved = page_picture("relazione.tvdoc.json");
  ASSERT_FALSE(opened.empty());
  ASSERT_NE(opened, page_picture(""));
  ASSERT_NE(opened, saved);

  app.print_document();
  ASSERT_EQ(world.opened.size(), 1u);
  EXPECT_NE(read_file(world.opened[0]).find(opened), std::string::npos);

  app.file_path = (folder.path / "relazione.tvdoc.json").string();
  world.answer = (folder.path / "pagina.html").string();
  app.export_document("html");
  // The web page of an opened Word document is the document converted to
  // HTML: its text, not pictures of its pages.
  const std::string html = read_file(*world.answer);
  EXPECT_NE(html.find("Secondo paragrafo, scritto in Word."), std::string::npos);
  EXPECT_EQ(html.find(saved), std::string::npos);
  EXPECT_EQ(html.find(opened), std::string::npos);

  // A new document forgets the opened file.
  app.run_file_action(PendingAction{PendingKind::New});
  EXPECT_EQ(document_file_name(app), "");
}

// On a Word file opened, the group's "PDF" button writes the Word
// document's PDF, not the sheets it has none of.
TEST(ExportGroup, PdfOfAWordFileIsItsOwnPdf) {
  TempFolder folder;
  RuntimeDir runtime(folder.path.string());
  ExportWorld world;
  AppServices services = world.services_saving_in(folder.path);
  services.read_word_document = AppServices::standard().read_word_document;
  Application app = Application::create(services, std::nullopt);
  app.open_path(write_word_file(folder.path / "relazione.docx", body_with_file_name()));
  ASSERT_TRUE(app.word_view_visible) << app.status_text;
  test::HeadlessUi ui;
  auto draw = export_group_drawer(app);
  ui.frame(draw);
  const float y = ImGui::GetStyle().WindowPadding.y + 13 + 26 + ImGui::GetStyle().ItemSpacing.y;
  for (float x = 4; x < 900 && read_file(folder.path / "uscita relazione.pdf").empty(); x += 4)
    test::click(ImVec2(x, y), [&] { ui.frame(draw); });
  const std::string pdf = read_file(folder.path / "uscita relazione.pdf");
  ASSERT_TRUE(pdf.starts_with("%PDF-")) << app.status_text;
  EXPECT_NE(pdf.find("/StructTreeRoot"), std::string::npos);  // tagged, as the Word export writes it
  std::string filter;
  for (const auto& [f, name] : world.dialogs)
    if (name == (folder.path / "relazione.pdf").string()) filter = f.name;
  EXPECT_EQ(filter, "PDF del documento di Word");
  // "Excel", left of "PDF", went to the engine; the PDF did not.
  EXPECT_EQ(std::count(world.workbook_exports.begin(), world.workbook_exports.end(),
                       (folder.path / "uscita relazione.pdf").string()),
            0);
}

TEST(ExportGroup, EveryLabelAndTooltipHasItsEnglishText) {
  set_ui_language(FormulaLang::En);
  for (const ExportEntry& e : export_entries()) {
    // The format names read the same in both languages.
    if (e.label != "Word" && e.label != "Excel" && e.label != "PDF" && e.label != "CSV" && e.label != "RTF" &&
        e.label != "Markdown" && e.label != "LaTeX") {
      EXPECT_NE(translate_ui_text(e.label), e.label);
    }
    EXPECT_NE(translate_ui_text(e.tooltip), e.tooltip);
  }
  set_ui_language(FormulaLang::It);
}

// An opened Word document exports as RTF, Markdown and text through the
// converters' entries, under the file's own name; while a converter does
// not write yet the export says so and writes nothing.
TEST(ExportAction, AWordDocumentExportsThroughTheConverters) {
  TempFolder folder;
  ExportWorld world;
  Application app = app_with_opened_report(world, folder.path);
  ASSERT_TRUE(app.word_view_visible) << app.status_text;
  const word::Document& document = *std::get<doc::WordBlock>(app.document.blocks[0].data).document();
  struct Case {
    const char* kind;
    const char* filter;
  } cases[] = {{"rtf", "Documento RTF"}, {"odt", "Documento OpenDocument"}, {"fodt", "Documento OpenDocument piatto"},
               {"md", "Testo Markdown"}, {"tex", "Sorgente LaTeX"}, {"txt", "Testo semplice"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    world.dialogs.clear();
    world.answer = (folder.path / ("uscita." + std::string(c.kind))).string();
    app.export_document(c.kind);
    ASSERT_EQ(world.dialogs.size(), 1u);
    EXPECT_EQ(world.dialogs[0].first.name, c.filter);
    EXPECT_EQ(world.dialogs[0].second, (folder.path / ("relazione." + std::string(c.kind))).string());
    if (ExportAnswer answer = export_by_extension(c.kind, document, false); answer && *answer) {
      EXPECT_EQ(app.status_text, "Esportato in " + *world.answer);
      EXPECT_EQ(read_file(*world.answer), **answer);
    } else {
      EXPECT_EQ(app.status_text, "Esportazione non riuscita: l'esportazione come " + std::string(c.filter) +
                                     " non è ancora disponibile in questa versione.");
      EXPECT_FALSE(std::filesystem::exists(*world.answer));
    }
  }
}

}  // namespace
}  // namespace tavix
