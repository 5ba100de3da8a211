// Save As: the save dialog with the proposed name, the chosen path taken as
// the document's, then saving; a cancelled dialog changes nothing.
#include <gtest/gtest.h>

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

TEST(SaveAs, ChosenPathBecomesTheDocumentsAndIsSaved) {
  SaveWorld world;
  world.answer = "/home/u/Bilancio";  // no ending is added
  Application app = Application::create(world.services(), std::nullopt);
  app.modified = true;
  EXPECT_TRUE(app.save_as());
  EXPECT_EQ(world.proposed, (std::vector<std::string>{"documento.tvdoc.json"}));
  EXPECT_EQ(app.file_path, "/home/u/Bilancio");
  ASSERT_EQ(world.saved_paths.size(), 1u);
  EXPECT_EQ(world.saved_paths[0], "/home/u/Bilancio");
  EXPECT_FALSE(app.modified);
}

TEST(SaveAs, CancelledDialogChangesNothing) {
  SaveWorld world;
  Application app = Application::create(world.services(), std::nullopt);
  app.file_path = "/home/u/old.tvdoc.json";
  app.modified = true;
  EXPECT_FALSE(app.save_as());
  EXPECT_EQ(app.file_path, "/home/u/old.tvdoc.json");
  EXPECT_TRUE(app.modified);
  EXPECT_TRUE(world.saved_paths.empty());
}

TEST(SaveAs, ADialogThatCouldNotBeShownIsToldNotSwallowed) {
  // No portal and no zenity: Ctrl+S must not look like it did nothing.
  SaveWorld world;
  Application app = Application::create(world.services(), std::nullopt);
  app.modified = true;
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

TEST(SaveAs, SavingANeverSavedDocumentAsksForAName) {
  SaveWorld world;
  Application app = Application::create(world.services(), std::nullopt);
  app.modified = true;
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

}  // namespace
}  // namespace tavix
