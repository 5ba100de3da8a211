// The About window: its decisions without a display, and its body drawn on
// a context without a window.
#include "src/app/tests/quiet_app.h"
#include "src/frame_windows/about.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "src/app/desktop_open.h"
#include "src/frame/frame_ui.h"
#include "src/licenze/tests/scoped_tmpdir.h"
#include "src/shell/tests/headless_ui.h"
#include "src/app/translate.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using licenze::Component;

// component_listed takes the search already lower-cased, so the test folds it once per case, and
// the entry's own name and licence have to be folded inside the call. For "apache" the first entry
// matches by its licence and the third by its name; an empty search lists everything.
TEST(AboutComponents, SearchFoldsNameAndLicenceBothSides) {
  const std::vector<Component> list = {
      {"openssl", "3.0", "Apache-2.0\thttps://o"},
      {"glfw3", "3.3.8", "Zlib\thttps://g"},
      {"Apache Portable", "1", "MIT\thttps://a"},
      {"icu", "72", "MIT\thttps://i"},
  };
  struct Case {
    std::string_view search;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"", {"openssl", "glfw3", "Apache Portable", "icu"}},
      {"apache", {"openssl", "Apache Portable"}},  // by licence, and by name
      {"ZLIB", {"glfw3"}},                         // both sides lower-cased
      {"mit", {"Apache Portable", "icu"}},
      {"nessuno", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.search));
    const std::string lowered = licenze::lower_case(c.search);
    std::vector<std::string> listed;
    // Walking the list in order makes the comparison cover order too: matches keep the position
    // they have in the table.
    for (const Component& comp : list)
      if (component_listed(lowered, comp)) listed.push_back(comp.name);
    EXPECT_EQ(listed, c.listed);
  }
}

TEST(AboutComponents, AtMostOneEntryUnfoldsAndItsNoticeIsFoundOnce) {
  const std::vector<Component>& list = licenze::components();
  // A fatal check, because entries 0 and 1 are read below and a shorter list would be indexed past
  // its end.
  ASSERT_GE(list.size(), 2u);
  AboutState about;
  toggle_component(about, 1, list);
  EXPECT_EQ(about.expanded_component, 1u);
  // The notice text opens with the name, a space and the version, which is how the test knows that
  // it belongs to the entry just unfolded.
  EXPECT_TRUE(about.expanded_notice.starts_with(list[1].name + " " + list[1].version));
  toggle_component(about, 0, list);  // another entry: the first folds
  EXPECT_EQ(about.expanded_component, 0u);
  EXPECT_TRUE(about.expanded_notice.starts_with(list[0].name + " "));
  toggle_component(about, 0, list);  // the open entry: it folds
  EXPECT_FALSE(about.expanded_component);
  EXPECT_TRUE(about.expanded_notice.empty());
  toggle_component(about, list.size() + 5, list);  // past the list: nothing to show
  EXPECT_TRUE(about.expanded_notice.empty());
}

// The count lines and the contract take the language as a flag, true for English, while the legal
// notes go through translate_ui_text, which follows the process-wide interface language. That is
// why the language is switched only for the loop.
TEST(AboutTexts, TheCountLinesFollowTheInterfaceLanguageNotTheTable) {
  EXPECT_TRUE(open_source_line(212, true).starts_with("212 third-party components under permissive licenses"));
  EXPECT_TRUE(open_source_line(212, false).starts_with("212 componenti di terze parti con licenze permissive"));
  EXPECT_TRUE(components_intro(7, false).starts_with("Tavix usa 7 componenti open source."));
  EXPECT_TRUE(components_intro(7, true).starts_with("Tavix uses 7 open source components."));
  EXPECT_EQ(contract_file_name(false), "Tavix-EULA-it.txt");
  EXPECT_EQ(contract_file_name(true), "Tavix-EULA-en.txt");
  EXPECT_NE(contract_text(false), contract_text(true));
  // Every legal note has its English form in the translation table.
  set_ui_language(FormulaLang::En);
  for (const LegalNote& note : legal_notes()) {
    SCOPED_TRACE(std::string(note.title));
    // "Privacy" is the same word in both languages, so its title cannot differ; its paragraph is
    // still checked.
    if (note.title != "Privacy") {
      EXPECT_NE(translate_ui_text(note.title), note.title);
    }
    EXPECT_NE(translate_ui_text(note.paragraph), note.paragraph);
  }
  // The language is process-wide, and later tests compare Italian texts, so it is put back here.
  set_ui_language(FormulaLang::It);
}

// The scheme is compared without regard to case, both for the accepted and for the refused ones.
// The length 4 given with "/a\0b" keeps the zero byte inside the string; without it the target
// would shrink to "/a", an ordinary absolute path.
TEST(DesktopOpen, OnlyAbsolutePathsAndWebOrMailAddresses) {
  expect_results<std::string, bool>(openable_target, {
      {"/tmp/tavix-0/THIRD-PARTY-NOTICES.txt", true}, {"https://example.org", true}, {"http://example.org", true},
      {"mailto:a@example.org", true},                 {"--help", false},             {"relative.txt", false},
      {"file:///etc/passwd", false},                  {"javascript:x", false},       {"", false},
      {std::string("/a\0b", 4), false},
      {"HTTPS://example.org", true},                  {"MailTo:a@example.org", true}, {"FILE:///etc/passwd", false},
      {"HTTP", false},
  });
}

// Runs the whole application frame without a display, with the About window already open. The
// tests change the application's state directly and then either draw frames or call
// open_in_viewer, and read what was shown or recorded in `opened`.
class AboutWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmpdir_.path().empty());
    base_ = tmpdir_.path();
    AppServices s = test::quiet_services();
    // Records the target instead of starting a program. It is put in place before
    // Application::create, which receives the services.
    s.open_with_default_program = [this](const std::string& target) { opened.push_back(target); };
    app = Application::create(s, std::nullopt);
    app.about_open = true;
  }
  void TearDown() override { set_ui_language(FormulaLang::It); }
  // One complete frame with no keys pressed; the commands meant for the window are dropped, as
  // there is none.
  void run() {
    WindowCommands commands;
    FrameInput input;
    ui_host.frame([&] { draw_frame(app, input, commands, ui); });
  }

  test::ScopedTmpdir tmpdir_{"about_test_"};
  std::string base_;
  std::vector<std::string> opened;
  test::HeadlessUi ui_host;
  Application app;
  FrameUi ui;
};

// Each tab draws, with an unfolded component, in both languages; the window
// keeps its 600-point width.
TEST_F(AboutWindow, EveryTabDrawsInBothLanguages) {
  toggle_component(app.about, 0, licenze::components());
  for (FormulaLang lang : {FormulaLang::It, FormulaLang::En}) {
    app.set_language(lang);
    for (AboutTab tab : {AboutTab::Contract, AboutTab::Components, AboutTab::Legal}) {
      app.about.tab = tab;
      // Drawn twice because Dear ImGui settles a window's layout from sizes measured in the frame
      // before.
      run();
      run();
      // Dear ImGui takes a window's identity from the part after "###", so both titles name the
      // same window and its state survives the language switch.
      ImGuiWindow* w = ImGui::FindWindowByName(lang == FormulaLang::En ? "About Tavix###about" : "Informazioni su Tavix###about");
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->Size.x, 600.0f);
      EXPECT_TRUE(app.about_open);
    }
  }
}

// The window opens below the ribbon (which is drawn over the windows), never
// with its top under it.
TEST_F(AboutWindow, OpensBelowTheRibbon) {
  run();
  run();
  ImGuiWindow* about = ImGui::FindWindowByName("Informazioni su Tavix###about");
  ImGuiWindow* ribbon = ImGui::FindWindowByName("ribbon");
  ASSERT_NE(about, nullptr);
  ASSERT_NE(ribbon, nullptr);
  // Position plus height is the ribbon's lower edge; the window may touch it but not begin above
  // it.
  EXPECT_GE(about->Pos.y, ribbon->Pos.y + ribbon->Size.y);
  EXPECT_GE(about->Pos.x, 0.0f);
}

TEST_F(AboutWindow, TheContractOpensAsTextInTheInterfaceLanguage) {
  app.open_in_viewer(contract_file_name(app.english()), contract_text(app.english()));
  // The folder carries the effective user id, so each user of a shared temporary folder gets one
  // of their own.
  const std::string folder = base_ + "/tavix-" + std::to_string(::geteuid());
  EXPECT_EQ(app.status_text, "Aperto " + folder + "/Tavix-EULA-it.txt");
  app.set_language(FormulaLang::En);
  app.open_in_viewer(contract_file_name(app.english()), contract_text(app.english()));
  EXPECT_EQ(app.status_text, "Opened " + folder + "/Tavix-EULA-en.txt");
  EXPECT_EQ(opened, (std::vector<std::string>{folder + "/Tavix-EULA-it.txt", folder + "/Tavix-EULA-en.txt"}));
  // Equal sizes show that the whole contract reached the disk.
  EXPECT_EQ(fs::file_size(folder + "/Tavix-EULA-en.txt"), contract_text(true).size());
}

// A temporary folder that cannot be used leaves the window as it was and
// says why in the status line.
TEST_F(AboutWindow, AnUnusableFolderShowsTheFailureInTheStatusLine) {
  // A plain file is put where the folder belongs, so the folder cannot be used. The braces close
  // the stream before the application looks at the path.
  const std::string folder = base_ + "/tavix-" + std::to_string(::geteuid());
  { std::ofstream(folder) << "not a folder"; }
  app.about.tab = AboutTab::Components;
  app.open_in_viewer("THIRD-PARTY-NOTICES.txt", licenze::notices_text());
  EXPECT_EQ(app.status_text, "Impossibile aprire " + folder + "/THIRD-PARTY-NOTICES.txt: la cartella non è privata");
  // The program is not started when the text could not be written.
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(app.about_open);
  EXPECT_EQ(app.about.tab, AboutTab::Components);
}

}  // namespace
}  // namespace tavix
