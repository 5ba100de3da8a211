// Export and Print: the proposed names, the dialog's one filter, the files
// written and the status line; the document's own state never changes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "src/main/app.h"
#include "src/main/export_actions.h"

namespace tavix {
namespace {

// A file that cannot be opened gives an empty string, so the content checks fail as normal
// expectations.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Moves on by one character after a hit, so overlapping matches count: "aa" is found twice in
// "aaa".
std::size_t count_of(std::string_view text, std::string_view needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// A private folder for the test's files, removed at the end.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    // mkdtemp replaces the six X in place, so it needs a writable string; the folder it makes is
    // open to its owner only.
    std::string pattern = (std::filesystem::temp_directory_path() / "tavix-export-test-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// XDG_RUNTIME_DIR set for the test's duration.
struct RuntimeDir {
  // Empty means the variable was not set before, and the destructor then unsets it instead of
  // leaving an empty value. The text is copied because setenv may invalidate what getenv returned.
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

// Stands in for the dialogs, the browser and the workbook writer, and records what they were
// asked. The lambdas hold `this`, so a world must stay in place and outlive the Application built
// from it; the tests declare it first.
struct ExportWorld {
  std::optional<std::string> answer;
  std::vector<std::pair<filedialog::FileFilter, std::string>> dialogs;
  std::vector<std::string> opened;
  std::vector<std::string> workbook_exports;

  AppServices services() {
    AppServices s;
    s.load_settings = [] { return AppSettings{}; };
    s.save_settings = [](const AppSettings&) {};
    // The answer is read at the time of the call, so a test can change it after creating the
    // Application. No value means the user cancelled.
    s.choose_export_path = [this](const filedialog::FileFilter& filter, std::string_view name) {
      dialogs.emplace_back(filter, std::string(name));
      return answer;
    };
    s.open_with_default_program = [this](const std::string& target) { opened.push_back(target); };
    // Records the path and writes no file, so an xlsx export can be checked only by the call.
    s.export_workbook = [this](const doc::CompositeDocument&, const std::string& path) -> std::expected<void, std::string> {
      workbook_exports.push_back(path);
      return {};
    };
    return s;
  }
};

TEST(ExportNames, ProposedNamesByKind) {
  struct Case {
    std::optional<std::string> path;
    std::string kind;
    std::string page;
    std::string expected;
  };
  const Case cases[] = {
      {"/home/u/preventivo.tvdoc.json", "pdf", "Pagina 1", "preventivo.pdf"},
      {"/home/u/preventivo.tvdoc.json", "docx-page", "Pagina 2", "preventivo - Pagina 2.docx"},
      {"/home/u/preventivo.tvdoc.json", "docx-page", "A/B: C", "preventivo - A-B- C.docx"},
      {std::nullopt, "docx", "Documento1", "documento.docx"},
      {std::nullopt, "html", "x", "documento.html"},
      {"/tmp/a.json.json", "xlsx", "x", "a.xlsx"},
      {"/tmp/conti", "qualcosa", "x", "conti.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(export_proposed_name(c.path, c.kind, c.page), c.expected);
  }
  EXPECT_EQ(export_kind("docx-page").filter_name, "Documento di Word");
  EXPECT_EQ(export_kind("html").filter_name, "Pagina web (si apre con Word)");
  EXPECT_EQ(export_kind("").filter_name, "CSV");
}

TEST(ExportAction, WritesTheWordPackageAndLeavesTheDocumentAlone) {
  TempFolder folder;
  ExportWorld world;
  world.answer = (folder.path / "uscita.docx").string();
  Application app = Application::create(world.services(), std::nullopt);
  app.file_path = "/home/u/preventivo.tvdoc.json";
  // Set beforehand so the test can tell an export from a save: the flag, the file path and the
  // recent list must all come through unchanged.
  app.modified = true;
  app.export_document("docx-page");
  ASSERT_EQ(world.dialogs.size(), 1u);
  EXPECT_EQ(world.dialogs[0].first.extensions, std::vector<std::string>{"docx"});
  EXPECT_EQ(world.dialogs[0].second, "preventivo - Documento1.docx");
  EXPECT_EQ(app.status_text, "Esportato in " + *world.answer);
  // A Word package is a zip archive, and those begin with "PK".
  EXPECT_TRUE(read_file(*world.answer).starts_with("PK"));
  EXPECT_EQ(app.file_path, "/home/u/preventivo.tvdoc.json");
  EXPECT_TRUE(app.modified);
  EXPECT_TRUE(app.settings.recent.empty());

  // The answer still ends in .docx: the kind decides the format, and the chosen path is used as it
  // is.
  app.export_document("html");
  EXPECT_TRUE(read_file(*world.answer).starts_with("<!DOCTYPE html>"));

  app.export_document("xlsx");
  EXPECT_EQ(world.workbook_exports, std::vector<std::string>{*world.answer});
}

TEST(ExportAction, FailuresAndCancelsInTheStatusLine) {
  TempFolder folder;
  ExportWorld world;
  Application app = Application::create(world.services(), std::nullopt);
  // A known text, so that a cancelled dialog can be seen to leave the status line alone.
  app.status_text = "prima";
  app.export_document("docx");  // cancelled
  EXPECT_EQ(app.status_text, "prima");

  world.answer = (folder.path / "word.docx").string();
  // A WordBlock makes the docx export fail. The reason must mention Word, and no partial file may
  // remain.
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
  // Both prints open the same path, so the second replaces the first. The checks below confirm it:
  // the old text is gone and the folder holds a single entry, with no temporary file left over.
  ASSERT_EQ(world.opened, (std::vector<std::string>{page.string(), page.string()}));
  EXPECT_EQ(app.status_text, "Documento aperto nel browser per la stampa.");
  const std::string html = read_file(page);
  EXPECT_NE(html.find("seconda stampa"), std::string::npos);
  EXPECT_EQ(html.find("prima stampa"), std::string::npos);
  EXPECT_EQ(count_of(html, "window.print()"), count_of(html, "</body>"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
}

// The print file's name is already taken by a link to another file. Printing must replace the link
// itself: the target keeps its text, and the name no longer refers to a link.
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

// Two values of XDG_RUNTIME_DIR must be passed over in favour of another folder: one that
// everybody may write to (0777) and a relative path. The two RuntimeDir objects unwind in reverse
// order, so the original value comes back last.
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

}  // namespace
}  // namespace tavix
