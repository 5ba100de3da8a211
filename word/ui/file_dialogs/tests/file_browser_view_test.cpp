// The built-in file browser's window through whole frames: moving through
// folders with the keys and the pointer, typing a name, Cancel, and the
// browser standing in for a system dialog that could not be shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "word/fonts/tests/font_fixtures.h"
#include "word/ui/file_dialogs/file_browser_view.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/tests/folder_fixture.h"
#include "word/engine/tests/session_door.h"
#include "word/ui/file_dialogs/file_browser.h"

namespace tavix::word::ui {
namespace {

namespace fs = std::filesystem;

struct FileBrowserViewTest : test::FolderFrameFixture {
  FileBrowserViewTest() : FolderFrameFixture("tavix-file-browser-view") {}

  void SetUp() override {
    FolderFrameFixture::SetUp();
    fs::create_directories(dir / "a_folder");
    ASSERT_NO_FATAL_FAILURE(test::save_text_document("letter body", dir / "b.docx"));
    std::ofstream(dir / "a_folder" / "inner.docx") << "x";
    std::ofstream(dir / "c.txt") << "plain";
    std::ofstream(dir / ".hidden.docx") << "x";
    std::ofstream(dir / "d.png") << "x";
    session().state().file_path = (dir / "unsaved.docx").string();
    d.draw = [&](Ui& ui) { draw_dialog(ui, *editor, {{0, 0}, {1200, 800}}); };
  }
  void key(bool UiInput::*flag) {
    d.input.*flag = true;
    d.frame();
  }
};

TEST_F(FileBrowserViewTest, KeysMoveThroughFoldersAndOpenAFile) {
  ASSERT_EQ(*editor->run_command("ui.fileBrowser", JsonValue{{"purpose", "document"}}),
            (JsonValue{{"pending", "fileBrowser"}}));
  ASSERT_TRUE(editor->file_browser);
  d.frame();
  EXPECT_TRUE(d.shows(dir.string()));
  EXPECT_TRUE(d.shows("a_folder"));
  EXPECT_TRUE(d.shows("b.docx"));
  EXPECT_TRUE(d.shows("c.txt"));
  EXPECT_FALSE(d.shows(".hidden.docx"));
  EXPECT_FALSE(d.shows("d.png"));  // not a document
  ASSERT_LT(d.text_at("a_folder")->y, d.text_at("b.docx")->y);

  key(&UiInput::enter);  // the first row, the folder
  d.frame();
  EXPECT_TRUE(d.shows("inner.docx"));
  EXPECT_FALSE(d.shows("b.docx"));
  d.click(*d.text_at("Up one level"));
  d.frame();
  ASSERT_TRUE(d.shows("b.docx"));
  d.input.arrow_down = 1;
  d.frame();
  key(&UiInput::enter);
  EXPECT_FALSE(editor->file_browser);
  EXPECT_EQ(body(), "letter body");
  EXPECT_EQ(session().file_path(), (dir / "b.docx").string());
}

// The name box takes the editing keys of every field: Ctrl+A and a name
// typed over it, Ctrl+V of a copied name, Home and Delete at its caret.
TEST_F(FileBrowserViewTest, TheNameBoxTakesTheEditingKeys) {
  d.draw = [this](Ui& ui) {
    ui.clipboard = &clipboard;  // the window's clipboard, as its frame gives it
    draw_dialog(ui, *editor, {{0, 0}, {1200, 800}});
  };
  ASSERT_TRUE(editor->run_command("ui.fileBrowser", JsonValue{{"purpose", "save"}}));
  ASSERT_EQ(editor->file_browser->file_name, "unsaved.docx");
  d.frame();
  auto chord = [&](const char* c) {
    d.input.chord = c;
    d.frame();
    d.input.chord.clear();
  };
  chord("Ctrl+A");
  d.type("lettera.docx");
  EXPECT_EQ(editor->file_browser->file_name, "lettera.docx");
  clipboard.data.text = "xcopia.docx\naltro";
  chord("Ctrl+A");
  chord("Ctrl+V");
  EXPECT_EQ(editor->file_browser->file_name, "xcopia.docx");
  d.input.home = true;
  d.frame();
  d.input.del = true;
  d.frame();
  EXPECT_EQ(editor->file_browser->file_name, "copia.docx");
  d.click(*d.text_at("Save"));
  EXPECT_FALSE(editor->file_browser);
  EXPECT_TRUE(fs::exists(dir / "copia.docx"));
}

TEST_F(FileBrowserViewTest, ATypedNameSavesThereAndCancelDoesNothing) {
  ASSERT_TRUE(editor->run_command("ui.fileBrowser", JsonValue{{"purpose", "save"}}));
  ASSERT_EQ(editor->file_browser->file_name, "unsaved.docx");
  d.frame();
  EXPECT_TRUE(d.shows("Word Document"));
  EXPECT_FALSE(d.shows("c.txt"));
  for (int i = 0; i < 12; ++i) key(&UiInput::backspace);
  d.type("nuovo.docx");
  d.frame();
  EXPECT_TRUE(d.shows("nuovo.docx"));
  d.click(*d.text_at("Save"));
  EXPECT_FALSE(editor->file_browser);
  EXPECT_TRUE(fs::exists(dir / "nuovo.docx"));

  ASSERT_TRUE(editor->run_command("ui.fileBrowser", JsonValue{{"purpose", "document"}}));
  d.frame();
  d.type("missing.docx");
  key(&UiInput::enter);
  ASSERT_TRUE(editor->file_browser);  // no such file: the browser stays
  d.frame();
  EXPECT_TRUE(d.shows("There is no file named missing.docx here."));
  d.click(*d.text_at("Cancel"));
  EXPECT_FALSE(editor->file_browser);
  EXPECT_EQ(session().file_path(), (dir / "nuovo.docx").string());
}

// The kind chosen in Save As decides the format: a name without an ending
// takes the kind's, one that ends as another kind asks which of the two.
TEST_F(FileBrowserViewTest, TheChosenTypeDecidesTheFormatAndAMismatchAsks) {
  ASSERT_TRUE(editor->run_command("ui.fileBrowser", JsonValue{{"purpose", "save"}}));
  FileBrowser& b = *editor->file_browser;
  const auto kind = [&](std::string_view ext) {
    for (std::size_t i = 0; i < b.filters.size(); ++i)
      if (!b.filters[i].extensions.empty() && b.filters[i].extensions.front() == ext) return i;
    return b.filters.size();
  };
  ASSERT_LT(kind("pdf"), b.filters.size());
  ASSERT_LT(kind("odt"), b.filters.size());
  EXPECT_EQ(b.filters.front().extensions.front(), "docx") << "the Word document comes first";
  for (const FileFilter& f : b.filters) EXPECT_NE(f.extensions.front(), "doc") << "offered only when it can be written";
  struct Case {
    std::string_view typed, chosen;
    std::optional<std::string_view> saved;  // none: the question
  };
  const Case cases[] = {
      {"rapporto", "odt", "rapporto.odt"},           {"rapporto.ODT", "odt", "rapporto.ODT"},
      {"rapporto.finale", "pdf", "rapporto.finale.pdf"}, {"rapporto.pdf", "docx", std::nullopt},
      {"rapporto.pdf", "*", "rapporto.pdf"},          {"rapporto", "*", "rapporto"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " as " + std::string(c.chosen));
    const std::size_t chosen = c.chosen == "*" ? b.filters.size() - 1 : kind(c.chosen);
    auto target = save_target(dir / c.typed, b.filters, chosen);
    if (c.saved) {
      ASSERT_TRUE(std::holds_alternative<fs::path>(target));
      EXPECT_EQ(std::get<fs::path>(target), dir / *c.saved);
    } else {
      ASSERT_TRUE(std::holds_alternative<FileBrowser::TypeQuestion>(target));
      const auto& q = std::get<FileBrowser::TypeQuestion>(target);
      EXPECT_EQ(q.as_named, dir / "rapporto.pdf");
      EXPECT_EQ(q.as_chosen, dir / "rapporto.pdf.docx");
      EXPECT_EQ(q.named, "PDF");
    }
  }
  // In the browser: "rapporto.pdf" with the Word document chosen asks, and
  // the answer "PDF" saves a PDF there.
  d.frame();
  for (int i = 0; i < 14; ++i) key(&UiInput::backspace);
  d.type("rapporto.pdf");
  key(&UiInput::enter);
  ASSERT_TRUE(editor->file_browser);
  d.frame();
  ASSERT_TRUE(d.shows("Save as PDF"));
  d.click(*d.text_at("Save as PDF"));
  EXPECT_FALSE(editor->file_browser);
  ASSERT_TRUE(fs::exists(dir / "rapporto.pdf"));
  std::ifstream in(dir / "rapporto.pdf", std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}

TEST_F(FileBrowserViewTest, StandsInForASystemDialogThatCouldNotShow) {
  dialogs.failed = true;
  ASSERT_TRUE(editor->run_command("ui.openFileDialog", JsonValue::object()));
  ASSERT_TRUE(editor->file_browser);
  EXPECT_TRUE(editor->file_browser->no_system_dialog);
  EXPECT_EQ(editor->file_browser->folder, dir);
  // One dialog at a time.
  ASSERT_TRUE(editor->run_command("ui.openFileDialog", JsonValue::object()));
  EXPECT_EQ(editor->status->text, "A file dialog is already open.");
  d.frame();
  EXPECT_TRUE(d.shows("The system file dialog isn't available."));
  // The folder that can't be read says why.
  file_browser_list_folder(*editor->file_browser, dir / "gone");
  d.frame();
  bool said = false;
  for (const auto& c : d.painter.calls) said |= c.kind == "text" && c.text.starts_with("This folder can't be read: ");
  EXPECT_TRUE(said);
  key(&UiInput::escape);
  EXPECT_FALSE(editor->file_browser);
}

// A document opened over the one the browser was saving: the save is
// refused and nothing is written.
TEST_F(FileBrowserViewTest, ASaveWhoseDocumentWasReplacedIsRefused) {
  ASSERT_TRUE(editor->run_command("ui.fileBrowser", JsonValue{{"purpose", "save"}}));
  ASSERT_TRUE(editor->run_command("file.open", JsonValue{{"path", (dir / "b.docx").string()}}));
  d.frame();
  for (int i = 0; i < 12; ++i) key(&UiInput::backspace);
  d.type("copia.docx");
  d.frame();
  d.click(*d.text_at("Save"));
  EXPECT_FALSE(editor->file_browser);
  EXPECT_FALSE(fs::exists(dir / "copia.docx"));
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, "the document for this save has been replaced");
  // Straight after, the same document saves.
  EXPECT_TRUE(save_as_chosen_path(*editor, session().generation(), (dir / "copia.docx").string()));
  EXPECT_TRUE(fs::exists(dir / "copia.docx"));
}

// Several font files from the Add Fonts dialog: the good ones are added,
// the status line counts them and names the files that failed.
TEST_F(FileBrowserViewTest, AddingFontsCountsThemAndNamesTheFailures) {
  std::vector<std::string> paths;
  for (const char* family : {"Fontina Uno", "Fontina Due", "Fontina Tre"}) {
    const fs::path file = dir / (std::string(family) + ".ttf");
    const auto bytes = fonts::test::build_font(fonts::test::simple_font(family, "Regular"));
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    paths.push_back(file.string());
  }
  for (const char* bad : {"rotto1.ttf", "rotto2.ttf", "rotto3.otf", "rotto4.ttf"}) {
    std::ofstream(dir / bad) << "not a font";
    paths.insert(paths.begin() + 1, (dir / bad).string());
  }
  const std::string third = paths.back();
  paths.pop_back();
  dialogs.many = paths;
  ASSERT_TRUE(editor->run_command("font.add", JsonValue::object()));  // asks for the files
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, "Added 2 fonts; 4 couldn't be read: rotto4.ttf, rotto3.otf, rotto2.ttf and 1 more");

  struct Case {
    std::vector<std::string> paths;
    std::string status;
    JsonValue answer;
  };
  const Case cases[] = {
      {{(dir / "rotto1.ttf").string(), third}, "Added 1 font; 1 couldn't be read: rotto1.ttf",
       JsonValue{{"added", 1}, {"failed", JsonValue::array({"rotto1.ttf"})}, {"skipped", 0}}},
      {{}, "Added 0 fonts", JsonValue{{"added", 0}, {"failed", JsonValue::array()}, {"skipped", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    auto answer = add_fonts_from_paths(*editor, c.paths);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, c.answer);
    EXPECT_EQ(editor->status->text, c.status);
  }
  // One file answers as adding it does, with no summary.
  editor->status.reset();
  EXPECT_FALSE(add_fonts_from_paths(*editor, std::vector<std::string>{(dir / "rotto2.ttf").string()}));
  EXPECT_FALSE(editor->status && editor->status->text.starts_with("Added"));
}

}  // namespace
}  // namespace tavix::word::ui
