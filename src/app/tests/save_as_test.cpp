// Save As: the save dialog with the proposed name, the chosen path taken as
// the document's, then saving; a cancelled dialog changes nothing.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "src/app/app.h"

namespace tavix {
namespace {

struct SaveWorld {
  std::optional<std::string> answer;
  bool dialog_failed = false;
  std::vector<std::string> proposed;
  std::vector<std::optional<std::string>> saved_paths;  // file_path at each save

  AppServices services() {
    AppServices s;
    s.load_settings = [] { return AppSettings{}; };
    s.save_settings = [](const AppSettings&) {};
    s.choose_save_path = [this](std::string_view name) {
      proposed.emplace_back(name);
      return answer;
    };
    s.dialog_failed = [this] { return dialog_failed; };
    s.save_document = [this](Application& app) {
      saved_paths.push_back(app.file_path);
      app.modified = false;
      return true;
    };
    return s;
  }
};

// A modified document that was never saved, in the world above.
class SaveAsFlow : public ::testing::Test {
 protected:
  void SetUp() override { app.modified = true; }

  SaveWorld world;
  Application app = Application::create(world.services(), std::nullopt);
};

TEST_F(SaveAsFlow, ChosenPathBecomesTheDocumentsAndIsSaved) {
  world.answer = "/home/u/Bilancio";  // no ending is added
  EXPECT_TRUE(app.save_as());
  EXPECT_EQ(world.proposed, (std::vector<std::string>{"documento.tvdoc.json"}));
  EXPECT_EQ(app.file_path, "/home/u/Bilancio");
  ASSERT_EQ(world.saved_paths.size(), 1u);
  EXPECT_EQ(world.saved_paths[0], "/home/u/Bilancio");
  EXPECT_FALSE(app.modified);
}

TEST_F(SaveAsFlow, CancelledDialogChangesNothing) {
  app.file_path = "/home/u/old.tvdoc.json";
  EXPECT_FALSE(app.save_as());
  EXPECT_EQ(app.file_path, "/home/u/old.tvdoc.json");
  EXPECT_TRUE(app.modified);
  EXPECT_TRUE(world.saved_paths.empty());
}

TEST_F(SaveAsFlow, ADialogThatCouldNotBeShownIsToldNotSwallowed) {
  // No portal and no zenity: Ctrl+S must not look like it did nothing.
  app.status_text.clear();
  EXPECT_FALSE(app.save_as());
  EXPECT_TRUE(app.status_text.empty()) << "a cancel needs no word";

  world.dialog_failed = true;
  EXPECT_FALSE(app.save());
  EXPECT_EQ(app.status_text,
            "Non riesco a mostrare la finestra per scegliere il file: installa zenity o il portale del desktop.");
  EXPECT_TRUE(app.modified);
  EXPECT_FALSE(app.file_path);
  EXPECT_TRUE(world.saved_paths.empty());
}

TEST_F(SaveAsFlow, SavingANeverSavedDocumentAsksForAName) {
  EXPECT_FALSE(app.save()) << "cancelled";
  EXPECT_EQ(world.proposed.size(), 1u);
  EXPECT_FALSE(app.file_path);
  EXPECT_TRUE(world.saved_paths.empty());

  world.answer = "/tmp/a.tvdoc.json";
  EXPECT_TRUE(app.save());
  EXPECT_EQ(world.proposed.size(), 2u);
  EXPECT_EQ(world.saved_paths.size(), 1u);
  // With a path, saving asks nothing.
  EXPECT_TRUE(app.save());
  EXPECT_EQ(world.proposed.size(), 2u);
  EXPECT_EQ(world.saved_paths.size(), 2u);
}

// The desktop's dialogs name what they are for: Save As of a Word file is
// titled as the own document's Save As, an export as an export (a stand-in
// zenity on PATH writes its arguments; no portal on the bus).
TEST(SaveAs, TheDesktopDialogOfAWordFilesSaveAsIsTitledSaveAs) {
  namespace fs = std::filesystem;
  const fs::path bin = fs::temp_directory_path() / ("tavix-save-as-title-" + std::to_string(::getpid()));
  fs::remove_all(bin);
  fs::create_directories(bin);
  std::ofstream(bin / "zenity") << "#!/bin/sh\n"
                                   "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n"
                                   "echo /tmp/scelto.docx\n";
  fs::permissions(bin / "zenity", fs::perms::owner_all);
  struct Env {
    const char* name;
    std::optional<std::string> before;
  };
  std::vector<Env> kept;
  for (const char* name : {"PATH", "DBUS_SESSION_BUS_ADDRESS"}) {
    const char* v = ::getenv(name);
    kept.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
  }
  const char* path = ::getenv("PATH");
  ::setenv("PATH", (bin.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (bin / "no-bus").string()).c_str(), 1);
  auto title = [&] {
    std::ifstream in(bin / "args");
    std::string line;
    while (std::getline(in, line))
      if (line.starts_with("--title=")) return line.substr(8);
    return std::string("<none>");
  };
  const AppServices services = AppServices::standard();
  const filedialog::FileFilter word{"Word", {"docx"}};
  ASSERT_TRUE(services.choose_word_save_path);
  EXPECT_EQ(services.choose_word_save_path({word}, "lettera.docx"), std::optional<std::string>("/tmp/scelto.docx"));
  const std::string save_as = title();
  EXPECT_EQ(services.choose_export_path(word, "lettera.docx"), std::optional<std::string>("/tmp/scelto.docx"));
  const std::string exported = title();
  for (const Env& e : kept)
    if (e.before) ::setenv(e.name, e.before->c_str(), 1);
    else ::unsetenv(e.name);
  fs::remove_all(bin);
  EXPECT_EQ(save_as, "Salva con nome");
  EXPECT_EQ(exported, "Esporta e stampa");
}

}  // namespace
}  // namespace tavix
