// A Word file in the window, in whole frames without a window, with real
// files in a temporary folder: the editor's File tab (Save As, Open, New,
// Close) acts on the window's document through the window's file actions,
// so the file the title names is the one Ctrl+S writes, and nothing is
// written without the user asking.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/app/tests/quiet_app.h"
#include "src/app/word_editors.h"
#include "src/doc/tests/word_docx_fixture.h"
#include "src/doc/word_blocks.h"
#include "src/frame_actions/block_actions.h"
#include "src/frame/frame_ui.h"
#include "src/shell/tests/headless_ui.h"
#include "src/shell/zoom.h"
#include "src/textpage/word_block_view.h"
#include "src/doc/tests/test_folder.h"
#include "word/engine/recovery_worker.h"
#include "word/formats/formats.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/mini_toolbar.h"

namespace tavix {
namespace word_files_frames {

namespace fs = std::filesystem;

constexpr int kGlfwS = 83, kGlfwZ = 90, kGlfwEscape = 256;

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The body text of the Word file at `path`, as the document door reads it.
std::string file_text(const fs::path& path) {
  auto read = read_document_file(path.string());
  if (!read) return "<unreadable>";
  return read->document.story_text(word::StoryRef::body());
}

class WordFilesFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_document_zoom(1.0f);
    folder = doc::testing::fresh_test_folder("word-files");
    for (const char* name : {"writer-features.docx", "pandoc-features.docx"})
      fs::copy_file(fs::path(TAVIX_WORD_FIXTURES) / name, folder / name);
    first = folder / "writer-features.docx";
    second = folder / "pandoc-features.docx";
    first_bytes = file_bytes(first);
    second_bytes = file_bytes(second);
  }
  void TearDown() override { fs::remove_all(folder); }

  // The document becomes the paragraph "Sopra" and a Word block shown as
  // pages that holds "Alfa beta gamma delta".
  void show_paragraph_and_word_page() {
    app.document.blocks.clear();
    app.document.blocks.push_back(doc::DocBlock::paragraph("Sopra"));
    app.document.blocks.push_back(
        doc::DocBlock{doc::word_block_from_docx(doc::testing::docx_of({"Alfa beta gamma delta"}), true)});
  }

  AppServices services() {
    AppServices s = test::quiet_services();
    s.choose_save_path = [this](std::string_view) { return save_answer; };
    s.choose_export_path = [this](const filedialog::FileFilter& filter, std::string_view) {
      export_filters.push_back(filter.extensions.empty() ? "" : filter.extensions.front());
      return save_answer;
    };
    s.choose_word_save_path = [this](const std::vector<filedialog::FileFilter>& filters, std::string_view) {
      save_as_filters.push_back(filters.empty() || filters.front().extensions.empty() ? ""
                                                                                      : filters.front().extensions.front());
      return save_answer;
    };
    s.choose_open_path = [this](const std::string&) { return open_answer; };
    return s;
  }

  WindowCommands run(FrameInput input = {}) {
    WindowCommands commands;
    ui_host.frame([&] { draw_frame(app, input, commands, ui); });
    return commands;
  }

  // Opens `path` as the window opens a file, and clicks into its text.
  void open(const fs::path& path) {
    app.open_path(path.string());
    run();
    run();
    click_into_text();
  }

  uint64_t block_id() const {
    for (const doc::DocBlock& block : app.document.blocks)
      if (const auto* word = std::get_if<doc::WordBlock>(&block.data)) return word->id;
    return 0;
  }
  word::ui::Editor* editor() { return word_editor(app, block_id()); }

  void click_into_text() {
    ASSERT_NE(editor(), nullptr) << "the file's editor is made when it is first shown";
    ASSERT_FALSE(editor()->canvas.page_rects.empty());
    const word::ui::Box page = editor()->canvas.page_rects[0];
    const float scale = editor()->canvas.scale;
    const auto& section = editor()->session->document().last_section;
    test::click(ImVec2(page.x0 + (section.margin_left + 20) * scale, page.y0 + (section.margin_top + 30) * scale),
                [&] { run(); });
    ASSERT_TRUE(app.word_canvas_focus);
    ASSERT_TRUE(editor()->session->selection().focus.story == word::StoryRef::body()) << "the caret is in the body";
  }

  void type(std::string_view text) {
    for (char c : text) {
      ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
      run();
    }
  }

  void key(int glfw_code) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[glfw_code] = true;
    run();
    io.KeysDown[glfw_code] = false;
    run();
  }

  void chord(int glfw_code, Key key) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = true;
    io.KeysDown[glfw_code] = true;
    FrameInput input;
    input.shortcuts.presses.push_back({key, true, false, false, false, glfw_code});
    run(input);
    io.KeysDown[glfw_code] = false;
    io.KeyCtrl = false;
    run();
  }

  // A command of the editor's File tab, through the editor's command entry
  // (the File tab's buttons and pages end there), then a frame.
  void file_tab(std::string_view command, JsonValue args = JsonValue::object()) {
    ASSERT_NE(editor(), nullptr);
    (void)editor()->run_command(command, std::move(args));
    run();
  }

  std::string title() const { return window_title_text(app); }
  std::string page_name() const { return app.document.pages[app.document.active_page].name; }

  fs::path folder, first, second;
  std::string first_bytes, second_bytes;
  std::optional<std::string> save_answer, open_answer;
  std::vector<std::string> export_filters, save_as_filters;
  test::HeadlessUi ui_host;
  Application app = Application::create(services(), std::nullopt);
  FrameUi ui;
};

// 1. Save As from the editor names the window's document anew: the next
// Ctrl+S writes the copy, the original keeps its bytes.
TEST_F(WordFilesFrameTest, AfterTheEditorsSaveAsCtrlSWritesTheCopyTheTitleNames) {
  open(first);
  EXPECT_EQ(page_name(), "writer-features") << "the page strip names the file, not Documento1";
  type("Kq7");
  const fs::path copy = folder / "writer-features-copia.docx";
  save_answer = copy.string();
  file_tab("file.saveAs");
  ASSERT_TRUE(fs::exists(copy)) << app.status_text;
  EXPECT_EQ(save_as_filters, std::vector<std::string>{"docx"}) << "asked for a Word file, not an own document";
  EXPECT_TRUE(export_filters.empty()) << "the Save As dialog, not the export's";
  EXPECT_NE(file_text(copy).find("Kq7"), std::string::npos);
  EXPECT_EQ(file_bytes(first), first_bytes);
  EXPECT_NE(title().find("writer-features-copia.docx"), std::string::npos) << title();
  EXPECT_EQ(title().find("\u2022"), std::string::npos) << "saved: no unsaved mark";
  EXPECT_EQ(page_name(), "writer-features-copia");

  type("Wz3");
  EXPECT_NE(title().find("\u2022"), std::string::npos) << "typing marks the title again";
  chord(kGlfwS, Key::S);
  EXPECT_NE(file_text(copy).find("Wz3"), std::string::npos) << app.status_text;
  EXPECT_EQ(file_bytes(first), first_bytes) << "the original never grows";
  ASSERT_FALSE(app.settings.recent.empty());
  EXPECT_EQ(app.settings.recent.front(), copy.string());

  // The editor's own Save is the same command as Ctrl+S.
  type("Jv5");
  file_tab("file.save");
  EXPECT_NE(file_text(copy).find("Jv5"), std::string::npos);
  EXPECT_EQ(file_bytes(first), first_bytes);
}

// 2. Open from the editor replaces the window's document behind the save
// prompt: each answer writes only the file the title named.
TEST_F(WordFilesFrameTest, TheEditorsOpenGoesBehindTheSavePromptAndCtrlSThenWritesTheFileOpened) {
  struct Case {
    SaveAnswer answer;
    bool first_written;
    bool second_opened;
  };
  for (const Case& c : {Case{SaveAnswer::Cancel, false, false}, Case{SaveAnswer::DontSave, false, true},
                        Case{SaveAnswer::Save, true, true}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    fs::remove(first);
    fs::copy_file(fs::path(TAVIX_WORD_FIXTURES) / "writer-features.docx", first);
    open(first);
    type("Kq7");
    file_tab("file.open", JsonValue{{"path", second.string()}});
    ASSERT_TRUE(app.pending_action.has_value()) << "the edits wait for the user's answer";
    EXPECT_EQ(file_bytes(second), second_bytes);
    answer_save_prompt(app, c.answer);
    run();
    run();
    EXPECT_EQ(file_text(first).find("Kq7") != std::string::npos, c.first_written);
    EXPECT_EQ(title().find("pandoc-features.docx") != std::string::npos, c.second_opened) << title();
    EXPECT_EQ(file_bytes(second), second_bytes);
    if (!c.second_opened) {
      // Still the first file: its edits are still there to be saved.
      EXPECT_NE(title().find("writer-features.docx"), std::string::npos) << title();
      chord(kGlfwS, Key::S);
      EXPECT_NE(file_text(first).find("Kq7"), std::string::npos);
      continue;
    }
    click_into_text();
    type("Wz3");
    chord(kGlfwS, Key::S);
    EXPECT_NE(file_text(second).find("Wz3"), std::string::npos) << app.status_text;
    EXPECT_EQ(file_text(first).find("Wz3"), std::string::npos) << "the first file never gets the second's text";
    fs::remove(second);
    fs::copy_file(fs::path(TAVIX_WORD_FIXTURES) / "pandoc-features.docx", second);
    second_bytes = file_bytes(second);
  }
}

// Issue 124: the window's own File ▸ Salva con nome of a Word file is the
// editor's Save As: Word first (with the other formats it is written in),
// never a silent change into an own document; the next Ctrl+S writes the
// Word copy.
TEST_F(WordFilesFrameTest, TheWindowsSaveAsKeepsAWordFileAWordFile) {
  open(first);
  type("Kq7");
  const fs::path copy = folder / "writer-features-finestra.docx";
  save_answer = copy.string();
  ASSERT_TRUE(app.save_as()) << app.status_text;
  EXPECT_EQ(save_as_filters, std::vector<std::string>{"docx"}) << "the Word Save As, not the own document's";
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(file_bytes(copy).substr(0, 2), "PK") << "a Word package";
  EXPECT_FALSE(app.file_path.has_value()) << "not an own document";
  EXPECT_EQ(app.word_file_path, std::optional<std::string>(copy.string()));
  type("Wz3");
  chord(kGlfwS, Key::S);
  EXPECT_NE(file_text(copy).find("Wz3"), std::string::npos) << app.status_text;
  EXPECT_EQ(file_bytes(first), first_bytes);

  const std::vector<filedialog::FileFilter> offered = Application::word_save_filters();
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(offered.front().extensions.front(), "docx");
  std::vector<std::string> firsts;
  for (const filedialog::FileFilter& f : offered) firsts.push_back(f.extensions.front());
  for (const char* e : {"odt", "rtf", "html", "md", "txt"})
    EXPECT_NE(std::find(firsts.begin(), firsts.end(), e), firsts.end()) << e;
  EXPECT_EQ(std::find(firsts.begin(), firsts.end(), "json"), firsts.end());
}

// A Word file stands right under the ribbon, with no empty formula-bar
// band above its pages, also when the window showed a page with sheets
// (and so the bar) before it opened.
TEST_F(WordFilesFrameTest, AWordFileOpenedAfterThePagesHasNoFormulaBarBand) {
  for (int i = 0; i < 3; ++i) run();
  ASSERT_GT(ui.panel_heights[2], 0.0f) << "the page with sheets shows the formula bar";
  open(first);
  const ImGuiWindow* central = ImGui::FindWindowByName("central");
  ASSERT_NE(central, nullptr);
  EXPECT_EQ(central->Pos.y, ui.panel_heights[0] + ui.panel_heights[1]);
}

// After "✎  Modifica in Tavix" left the pages, the file is still a Word
// file: Salva con nome offers the Word forms and writes a Word package.
TEST_F(WordFilesFrameTest, AfterLeavingThePagesSaveAsStillOffersWord) {
  open(first);
  type("Kq7");
  app.word_view_visible = false;  // what "Modifica in Tavix" leaves
  ASSERT_TRUE(app.is_word_file());
  const fs::path copy = folder / "writer-features-modificato.docx";
  save_answer = copy.string();
  ASSERT_TRUE(app.save_as()) << app.status_text;
  EXPECT_EQ(save_as_filters, std::vector<std::string>{"docx"}) << "the Word Save As, not the own document's";
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(file_bytes(copy).substr(0, 2), "PK");
  EXPECT_FALSE(app.file_path.has_value());
}

// 3. Close from the editor closes the document, not the program: the save
// prompt when modified, never a silent write over the file, and the window
// stays on a new empty document (issue 124).
TEST_F(WordFilesFrameTest, TheEditorsCloseAsksBeforeClosingAndNeverWritesByItself) {
  open(first);
  file_tab("file.close");
  EXPECT_FALSE(app.close_confirmed) << "the window stays";
  EXPECT_FALSE(app.word_file_path.has_value()) << "the Word file is closed";
  EXPECT_FALSE(app.file_path.has_value());
  EXPECT_FALSE(app.modified);
  EXPECT_EQ(file_bytes(first), first_bytes);

  open(first);
  type("Kq7");
  file_tab("file.close");
  ASSERT_TRUE(app.pending_action.has_value());
  EXPECT_EQ(app.pending_action->kind, PendingKind::CloseDocument);
  EXPECT_EQ(save_prompt_texts(app).question.find("prima di chiudere il documento") != std::string::npos, true);
  EXPECT_FALSE(app.close_confirmed);
  answer_save_prompt(app, SaveAnswer::Cancel);
  run();
  EXPECT_FALSE(app.close_confirmed);
  EXPECT_EQ(file_bytes(first), first_bytes) << "no write the user did not ask for";
  EXPECT_NE(title().find("\u2022"), std::string::npos) << "the edits are still unsaved";
  chord(kGlfwS, Key::S);
  EXPECT_NE(file_text(first).find("Kq7"), std::string::npos) << "Ctrl+S writes the edits, not an empty document";
}

// New from the editor: a new Word document behind the save prompt, A4 and
// in the interface's language; the editor's Save As makes it a Word file
// that Ctrl+S then writes.
TEST_F(WordFilesFrameTest, TheEditorsNewMakesANewWordDocumentThatSavesWhereTheUserSays) {
  open(first);
  type("Kq7");
  file_tab("file.new");
  ASSERT_TRUE(app.pending_action.has_value());
  answer_save_prompt(app, SaveAnswer::DontSave);
  run();
  run();
  EXPECT_EQ(file_bytes(first), first_bytes);
  EXPECT_FALSE(app.word_file_path.has_value());
  ASSERT_NE(editor(), nullptr);
  const auto& section = editor()->session->document().last_section;
  EXPECT_NEAR(section.page_w, 595.3, 0.5) << "A4";
  EXPECT_NEAR(section.page_h, 841.9, 0.5);
  EXPECT_EQ(editor()->session->document().styles->default_chr.lang, std::optional<std::string>("it-IT"));
  EXPECT_EQ(editor()->session->locale().region, "IT");

  click_into_text();
  type("Nn4");
  const fs::path made = folder / "nuovo.docx";
  save_answer = made.string();
  file_tab("file.saveAs");
  EXPECT_EQ(save_as_filters, std::vector<std::string>{"docx"});
  EXPECT_TRUE(export_filters.empty());
  EXPECT_NE(file_text(made).find("Nn4"), std::string::npos) << app.status_text;
  EXPECT_NE(title().find("nuovo.docx"), std::string::npos) << title();
  type("Pp2");
  chord(kGlfwS, Key::S);
  EXPECT_NE(file_text(made).find("Pp2"), std::string::npos);
}

// The first Ctrl+S of a new Word document (the editor's New) asks where to
// write it as a Word file, as the editor's Save As does, not as the own
// document format.
TEST_F(WordFilesFrameTest, TheFirstCtrlSOfANewWordDocumentAsksForAWordFile) {
  open(first);
  file_tab("file.new");
  run();
  ASSERT_TRUE(app.word_canvas_focus) << "the new page has the keys";
  type("Nn4");
  const fs::path made = folder / "primo.docx";
  save_answer = made.string();
  chord(kGlfwS, Key::S);
  EXPECT_EQ(save_as_filters, std::vector<std::string>{"docx"});
  EXPECT_NE(file_text(made).find("Nn4"), std::string::npos) << app.status_text;
  EXPECT_NE(title().find("primo.docx"), std::string::npos) << title();
  EXPECT_EQ(file_bytes(first), first_bytes);
}

// Inside a composite document the editor's Save saves the composite
// document, as the window's Save does.
TEST_F(WordFilesFrameTest, InsideACompositeDocumentTheEditorsSaveSavesTheWholeDocument) {
  const fs::path own = folder / "composito.tvdoc.json";
  show_paragraph_and_word_page();
  run();
  run();
  click_into_text();
  type("Kq7");
  // Save As asks for the composite document's own file.
  save_answer = own.string();
  file_tab("file.saveAs");
  ASSERT_TRUE(fs::exists(own)) << app.status_text;
  EXPECT_TRUE(export_filters.empty()) << "no Word file asked for";
  EXPECT_TRUE(save_as_filters.empty());
  EXPECT_FALSE(app.modified);
  EXPECT_NE(file_bytes(own).find("Sopra"), std::string::npos);
  EXPECT_NE(title().find("composito.tvdoc.json"), std::string::npos) << title();

  // A Word path the editor chose is no name for the composite document.
  type("Wz3");
  const std::string before = file_bytes(own);
  save_answer.reset();
  file_tab("file.saveAs", JsonValue{{"path", (folder / "altro.docx").string()}});
  EXPECT_FALSE(fs::exists(folder / "altro.docx")) << "the block is no file of its own";
  EXPECT_EQ(file_bytes(own), before) << "a cancelled Save As writes nothing";
  file_tab("file.save");
  EXPECT_NE(file_bytes(own), before) << app.status_text;
  EXPECT_FALSE(app.modified);
  EXPECT_EQ(file_bytes(first), first_bytes);
}

// The keyboard comes back: the Print page's range field gives it up when
// the page closes, and Escape at the top level gives the window its ribbon.
TEST_F(WordFilesFrameTest, TheKeyboardAndTheRibbonComeBackAfterThePrintPageAndEscape) {
  open(first);
  word::ui::Editor& e = *editor();
  e.backstage_open = true;
  e.backstage_page = "print";
  e.chrome.focused_field = "pages";  // clicked into the range field
  run();
  type("2");
  EXPECT_EQ(e.chrome.print_settings["pages"], JsonValue("2")) << "the field takes what is typed while it shows";
  key(kGlfwEscape);  // the File pages close; the block keeps the keys
  EXPECT_FALSE(e.backstage_open);
  ASSERT_TRUE(app.word_canvas_focus);
  type("Kq7");
  EXPECT_NE(e.session->document().story_text(word::StoryRef::body()).find("Kq7"), std::string::npos)
      << "typing reaches the document again";

  ASSERT_EQ(active_word_editor(app), &e) << "the editor's ribbon shows while the block has the focus";
  key(kGlfwEscape);
  EXPECT_EQ(active_word_editor(app), nullptr) << "Escape at the top level gives the ribbon back";
  EXPECT_FALSE(app.word_canvas_focus);
}

// The File pages of a Word file opened from the ribbon before any click
// into its text (or after Escape left the text) are the editor's: their
// fields take the keys and Escape closes them.
TEST_F(WordFilesFrameTest, TheFilePagesTakeTheKeysBeforeAnyClickIntoTheText) {
  app.open_path(first.string());
  run();
  run();
  ASSERT_NE(editor(), nullptr);
  word::ui::Editor& e = *editor();
  if (active_word_editor(app) != nullptr) key(kGlfwEscape);
  ASSERT_EQ(active_word_editor(app), nullptr) << "the text does not have the keys";
  e.backstage_open = true;
  e.backstage_page = "print";
  e.chrome.focused_field = "pages";
  run();
  type("2");
  EXPECT_EQ(e.chrome.print_settings["pages"], JsonValue("2")) << "the field takes what is typed";
  key(kGlfwEscape);
  EXPECT_FALSE(e.backstage_open) << "Escape closes the File pages";
}

// One undo per place: in a Word block Ctrl+Z and Ctrl+Y step through the
// block's own edits; the block's insertion and the sheet's are the
// application's, undone from outside the block, and leave the Word edits.
TEST_F(WordFilesFrameTest, UndoActsWhereTheFocusIsAcrossAWordBlockAndASheetBlock) {
  show_paragraph_and_word_page();
  app.current_block = 0;
  ASSERT_TRUE(insert_workbook_block(app));
  auto sheets = [&] {
    std::size_t n = 0;
    for (const doc::DocBlock& b : app.document.blocks) n += b.kind() == doc::DocBlock::Kind::Sheet ? 1 : 0;
    return n;
  };
  ASSERT_EQ(sheets(), 1u);
  const std::size_t app_steps = app.undo_stack.size();
  run();
  run();
  click_into_text();
  const std::string before = editor()->session->document().story_text(word::StoryRef::body());
  type("Kq7");
  auto body = [&] { return editor()->session->document().story_text(word::StoryRef::body()); };
  ASSERT_NE(body().find("Kq7"), std::string::npos) << body();
  // The typing is the block's session's step; the window's history names
  // the block after the page's own steps.
  ASSERT_EQ(app.undo_stack.size(), app_steps + 1);
  EXPECT_EQ(app.undo_stack.back().word_block, std::optional<uint64_t>(block_id()));

  chord(kGlfwZ, Key::Z);
  EXPECT_EQ(body().find("Kq7"), std::string::npos) << "Ctrl+Z in the block undoes its typing";
  EXPECT_EQ(sheets(), 1u) << "and not the sheet's insertion";
  chord(89, Key::Y);
  EXPECT_NE(body().find("Kq7"), std::string::npos);

  // The title band's undo acts on the block while it has the focus.
  ASSERT_NE(active_word_editor(app), nullptr);
  ASSERT_TRUE(run_word_command(app, "edit.undo"));
  EXPECT_EQ(body().find("Kq7"), std::string::npos);
  ASSERT_TRUE(run_word_command(app, "edit.redo"));
  EXPECT_NE(body().find("Kq7"), std::string::npos);

  // Out of the block, Ctrl+Z and Ctrl+Y take the steps in the order they
  // were made: the Word typing, last edited, then the sheet's insertion.
  key(kGlfwEscape);
  ASSERT_EQ(active_word_editor(app), nullptr);
  chord(kGlfwZ, Key::Z);
  EXPECT_EQ(body(), before) << "the Word block was the last place edited";
  EXPECT_EQ(sheets(), 1u);
  EXPECT_EQ(app.status_text, "Annullato nel documento Word.");
  chord(kGlfwZ, Key::Z);
  EXPECT_EQ(sheets(), 0u) << "then the application's own step";
  EXPECT_EQ(body(), before);
  chord(89, Key::Y);
  EXPECT_EQ(sheets(), 1u);
  EXPECT_EQ(body(), before);
  chord(89, Key::Y);
  EXPECT_NE(body().find("Kq7"), std::string::npos);
  EXPECT_EQ(app.status_text, "Ripristinato nel documento Word.");
  EXPECT_EQ(active_word_editor(app), nullptr) << "undo and redo leave the focus where it was";
}

// Find goes where undo goes: after Escape, Ctrl+F and Ctrl+H open the
// Word block's own find in the block last edited, which takes the focus
// back with its ribbon; once a page step is the newest, Tavix's find opens.
TEST_F(WordFilesFrameTest, FindGoesIntoTheWordBlockLastEditedAndItsRibbonComesBack) {
  show_paragraph_and_word_page();
  run();
  run();
  click_into_text();
  type("Kq7");
  struct Case {
    int code;
    Key key;
    bool replace;
  };
  for (const Case& c : {Case{70, Key::F, false}, Case{72, Key::H, true}}) {
    SCOPED_TRACE(c.code);
    key(kGlfwEscape);
    ASSERT_EQ(active_word_editor(app), nullptr) << "the window's ribbon while the focus is out";
    chord(c.code, c.key);
    EXPECT_FALSE(app.find.open) << "not Tavix's find, which would search the page";
    ASSERT_NE(active_word_editor(app), nullptr) << "the block has the focus and its ribbon again";
    EXPECT_EQ(active_word_editor(app), editor());
    // What the block's own Ctrl+F and Ctrl+H open: the navigation pane's
    // search, the Find and Replace dialog.
    if (c.replace) {
      ASSERT_TRUE(editor()->dialog.has_value());
      EXPECT_EQ(editor()->dialog->kind, "find");
      editor()->dialog.reset();
    } else {
      EXPECT_TRUE(editor()->session->view().nav_pane);
    }
  }

  // A paragraph edited after the block: Tavix's find, on the page.
  key(kGlfwEscape);
  ASSERT_EQ(active_word_editor(app), nullptr);
  app.push_undo(app.document_snapshot());
  app.document.blocks[0].text()->text = "Sopra e oltre";
  chord(70, Key::F);
  EXPECT_TRUE(app.find.open);
  EXPECT_EQ(active_word_editor(app), nullptr);
}

// A click outside the Word block gives the window its ribbon back.
TEST_F(WordFilesFrameTest, AClickOutsideTheWordBlockGivesTheRibbonBack) {
  app.document.blocks.clear();
  app.document.blocks.push_back(doc::DocBlock::paragraph("Sopra"));
  app.document.blocks.push_back(doc::DocBlock::paragraph("Ancora sopra"));
  app.document.blocks.push_back(
      doc::DocBlock{doc::word_block_from_docx(doc::testing::docx_of({"Alfa beta gamma delta"}), true)});
  run();
  run();
  click_into_text();
  ASSERT_NE(active_word_editor(app), nullptr);
  ASSERT_TRUE(editor()->canvas.canvas_rect.has_value());
  const word::ui::Box rect = *editor()->canvas.canvas_rect;
  // On the paragraphs above the block (its rulers are the block's own).
  test::click(ImVec2(rect.x0 + 200, rect.y0 - 70), [&] { run(); });
  EXPECT_EQ(active_word_editor(app), nullptr);
  EXPECT_FALSE(app.word_canvas_focus);
}

// The recovery copy and the text view of a Word block see what the
// editor holds, as the exports, the print page and the save do: the copy
// AutoRecover keeps, read back as a Word file, and the block's lines as its
// text view shows them hold what was typed a moment before.
TEST_F(WordFilesFrameTest, TheRecoveryCopyAndTheTextViewSeeTheEditorsDocument) {
  const fs::path copies = folder / "copie";
  app.word_recovery_folder = copies;
  open(first);
  std::size_t index = 0;
  while (index < app.document.blocks.size() && app.document.blocks[index].kind() != doc::DocBlock::Kind::Word) ++index;
  ASSERT_LT(index, app.document.blocks.size());
  auto lines = [&] {
    const auto* read = word_block_lines(app, index);
    std::string text;
    if (read != nullptr && *read)
      for (const std::string& line : **read) text += line + "\n";
    return text;
  };
  EXPECT_EQ(lines().find("Kq7"), std::string::npos);  // read once from the file's bytes
  type("Kq7");
  EXPECT_NE(lines().find("Kq7"), std::string::npos) << "the text view shows the typing";

  word::ui::Editor* e = editor();
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->session->recovery()) << "the window's editors keep recovery copies";
  double now = 1.8e12;
  e->clock = [&] { return now; };
  e->recovery_clock.last_store_ms = now;
  run();
  now += 70'000;  // past AutoRecover's interval
  for (int i = 0; i < 400 && !(e->session->recovery()->own_copy_id && !e->session->recovery()->busy); ++i) {
    run();
    ::usleep(5'000);
  }
  ASSERT_TRUE(e->session->recovery()->own_copy_id) << "a copy was kept";
  const auto kept = word::list_recovery_copies(copies);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(file_text(copies / kept.front().id).find("Kq7"), std::string::npos) << kept.front().id;
  EXPECT_EQ(file_bytes(first), first_bytes);
}

// The save prompt knows the file the title names: the Word file opened, and
// the copy a Save As made a moment before.
TEST_F(WordFilesFrameTest, TheSavePromptNamesTheWordFileTheTitleNames) {
  open(first);
  type("Kq7");
  file_tab("file.close");
  ASSERT_TRUE(app.pending_action.has_value());
  EXPECT_EQ(save_prompt_texts(app).state, "Il documento \u00abwriter-features.docx\u00bb contiene modifiche non salvate.");
  answer_save_prompt(app, SaveAnswer::Cancel);
  run();

  save_answer = (folder / "copia.docx").string();
  file_tab("file.saveAs");
  ASSERT_TRUE(fs::exists(folder / "copia.docx")) << app.status_text;
  type("Wz3");
  file_tab("file.close");
  ASSERT_TRUE(app.pending_action.has_value());
  EXPECT_EQ(save_prompt_texts(app).state, "Il documento \u00abcopia.docx\u00bb contiene modifiche non salvate.");
  answer_save_prompt(app, SaveAnswer::Cancel);
}

// Tracked insertions and deletions are signed with the name new comments
// are signed with (the account's), never the program's own default, and the
// saved file keeps it.
TEST_F(WordFilesFrameTest, TrackedChangesAreSignedWithTheUsersNameAsCommentsAre) {
  // The name the settings give; without one, the account's person name
  // (never its bare login, which this machine's account may only have).
  app.settings.user_name = "Mario Rossi";
  open(first);
  word::ui::Editor& e = *editor();
  ASSERT_TRUE(e.session->document().settings.track_changes) << "the file tracks changes";
  const std::size_t before = e.session->document().revisions.size();
  type("Kq7");
  key(261);  // Delete: the character after the caret, the file's own text
  const auto& revisions = e.session->document().revisions;
  ASSERT_GT(revisions.size(), before);
  const std::string name = e.session->user_name();
  EXPECT_EQ(name, "Mario Rossi") << "the settings' name";
  bool deleted = false;
  for (std::size_t i = before; i < revisions.size(); ++i) {
    EXPECT_EQ(revisions[i].author, name);
    deleted = deleted || revisions[i].kind == word::RevisionKind::remove;
  }
  EXPECT_TRUE(deleted) << "a tracked deletion too";
  chord(kGlfwS, Key::S);
  auto saved = read_document_file(first.string());
  ASSERT_TRUE(saved.has_value());
  std::size_t signed_by_user = 0;
  for (const word::Revision& r : saved->document.revisions) {
    EXPECT_NE(r.author, "Pennavelo User");
    signed_by_user += r.author == "Mario Rossi";
  }
  EXPECT_GT(signed_by_user, 0u);
}

// Issue 134: the name a new comment is signed with is the user's, kept in
// the settings: a name given in the editor's Options is stored there and
// signs the comments of the next document opened.
TEST_F(WordFilesFrameTest, TheNameGivenInTheOptionsSignsTheNextDocumentsComments) {
  open(first);
  ASSERT_TRUE(editor()->run_command("file.options", JsonValue{{"author", "Giulia Verdi"}}));
  run();
  EXPECT_EQ(app.settings.user_name, "Giulia Verdi");
  open(second);
  word::ui::Editor& e = *editor();
  EXPECT_EQ(e.session->user_name(), "Giulia Verdi");
  ASSERT_TRUE(e.run_command("review.newComment", JsonValue{{"text", "Nota"}}));
  ASSERT_FALSE(e.session->document().comments.empty());
  EXPECT_EQ(e.session->document().comments.rbegin()->second.author, "Giulia Verdi");
}

// Issue 134: a password typed into "Password del documento" also went into
// the open document at its caret (in its header when the caret was there),
// and the mini toolbar stayed over the prompt. While any prompt of the
// window waits, its keys are its own, wherever the caret is: the document
// is unchanged and unmodified after typing and answering with Escape.
TEST_F(WordFilesFrameTest, APromptsKeysNeverReachTheDocumentWhereverTheCaretIs) {
  enum class Prompt { Save, Password, Recovery };
  enum class Caret { Body, Header, Comment };
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Escape] = kGlfwEscape;
  io.KeyMap[ImGuiKey_Enter] = 257;
  io.KeyMap[ImGuiKey_Backspace] = 259;
  io.KeyMap[ImGuiKey_Delete] = 261;
  // Escape as the window reads it: the toolkit's key and the frame's flag
  // the save prompt answers to.
  const auto escape = [&] {
    FrameInput input;
    input.keys.escape = true;
    io.KeysDown[kGlfwEscape] = true;
    run(input);
    io.KeysDown[kGlfwEscape] = false;
    run();
  };
  for (const Caret caret : {Caret::Body, Caret::Header, Caret::Comment}) {
    for (const Prompt prompt : {Prompt::Save, Prompt::Password, Prompt::Recovery}) {
      SCOPED_TRACE(std::to_string(int(caret)) + "/" + std::to_string(int(prompt)));
      app.document = doc::CompositeDocument::new_empty();
      open(first);
      word::ui::Editor& e = *editor();
      // A selection: the mini toolbar shows over it until the prompt comes.
      for (int i = 0; i < 4; ++i) ASSERT_TRUE(e.run_command("caret.right", JsonValue{{"extend", true}}));
      if (caret == Caret::Header) ASSERT_TRUE(e.run_command("insert.header", JsonValue::object()));
      if (caret == Caret::Comment) ASSERT_TRUE(e.run_command("review.newComment", JsonValue::object()));
      run();
      run();
      if (caret == Caret::Header) ASSERT_FALSE(e.session->selection().focus.story.is_body());
      const std::uint64_t changes = e.session->change_counter();
      const bool modified = app.modified;
      switch (prompt) {
        case Prompt::Save: app.pending_action = PendingAction{PendingKind::New}; break;
        case Prompt::Password: app.word_password = Application::WordPassword{(folder / "x.docx").string(), "", false}; break;
        case Prompt::Recovery: app.recovery_start_prompt = true; break;
      }
      run();
      run();
      type("Riserv4to");
      key(259);  // Backspace
      key(261);  // Delete
      run();
      EXPECT_FALSE(e.mini_toolbar.last_rect.has_value()) << "no mini toolbar over a prompt";
      if (prompt == Prompt::Password) {
        ASSERT_TRUE(app.word_password);
        EXPECT_EQ(app.word_password->typed, "Riserv4t") << "the prompt's field has the keys";
      }
      escape();
      EXPECT_FALSE(app.pending_action || app.word_password || app.recovery_start_prompt) << "Escape answers it";
      EXPECT_EQ(e.session->change_counter(), changes) << "no key reached the document";
      EXPECT_EQ(app.modified, modified);
      EXPECT_EQ(e.session->document().story_text(word::StoryRef::body()).find("Riserv"), std::string::npos);
    }
  }
}

// A double click on one of the editor's dialogs is the dialog's: the word
// at the caret behind it stays unselected (the press went to the dialog,
// and its release selected the word the caret stood on).
TEST_F(WordFilesFrameTest, ADoubleClickOnADialogSelectsNothingBehindIt) {
  open(first);
  word::ui::Editor& e = *editor();
  ASSERT_TRUE(e.session->selection().collapsed());
  ASSERT_TRUE(e.run_command("ui.dialog", JsonValue{{"name", "pageSetup"}}));
  run();
  run();
  ASSERT_TRUE(e.dialog);
  const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
  test::click(centre, [&] { run(); });
  test::click(centre, [&] { run(); });
  EXPECT_TRUE(e.session->selection().collapsed()) << "nothing behind the dialog was selected";
  EXPECT_TRUE(e.dialog) << "the dialog stays";
}

// The mini toolbar is for the body's selected text: it goes away while a
// comment on that text is typed.
TEST_F(WordFilesFrameTest, TheMiniToolbarGoesAwayWhileACommentIsTyped) {
  open(first);
  word::ui::Editor& e = *editor();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(e.run_command("caret.right", JsonValue{{"extend", true}}));
  run();
  run();
  ASSERT_TRUE(e.mini_toolbar.last_rect.has_value()) << "shown over the selection";
  const std::string body = e.session->document().story_text(word::StoryRef::body());
  ASSERT_TRUE(e.run_command("review.newComment", JsonValue::object()));
  run();
  type("Nota");
  EXPECT_EQ(e.session->document().story_text(word::StoryRef::body()), body) << "the comment takes the typing";
  EXPECT_FALSE(e.mini_toolbar.last_rect.has_value()) << "no toolbar over the text while the comment is typed";
}

// A click on a cell of a sheet block gives the window its ribbon back, as a
// click anywhere outside the Word block does.
TEST_F(WordFilesFrameTest, AClickInASheetBlockGivesTheRibbonBack) {
  app.document.blocks = {doc::DocBlock::paragraph("Sopra")};
  ASSERT_TRUE(app.document.add_sheets(1, "T", {"Foglio1"}, 6, 4));
  app.document.blocks.push_back(
      doc::DocBlock{doc::word_block_from_docx(doc::testing::docx_of({"Alfa beta gamma delta"}), true)});
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
  app.sheet_active = true;
  app.current_block = 1;
  run();
  run();
  ASSERT_TRUE(app.active_cell_rect.has_value());
  const paint::Rect a1 = *app.active_cell_rect;
  const float height = a1.bottom - a1.top;
  click_into_text();
  ASSERT_NE(active_word_editor(app), nullptr);
  ASSERT_FALSE(app.sheet_active);
  // The cell below A1.
  test::click(ImVec2((a1.left + a1.right) / 2, a1.bottom + height / 2), [&] { run(); });
  EXPECT_EQ(active_word_editor(app), nullptr) << "the window's ribbon";
  EXPECT_FALSE(app.word_canvas_focus);
  EXPECT_TRUE(app.sheet_active);
  ASSERT_TRUE(app.sheet_selection.has_value());
  EXPECT_EQ(app.sheet_selection->row, 1u);
}

// Going to a page moves the caret and changes nothing: the document stays
// saved, and Ctrl+S has nothing new to write.
TEST_F(WordFilesFrameTest, GoingToAPageLeavesTheDocumentSaved) {
  const fs::path long_file = folder / "lungo.docx";
  fs::copy_file(fs::path(TAVIX_WORD_FIXTURES) / "long-300-pages.docx", long_file);
  for (const fs::path& path : {first, long_file}) {
    SCOPED_TRACE(path.filename().string());
    open(path);
    ASSERT_FALSE(app.modified);
    const uint64_t before = editor()->session->change_counter();
    ASSERT_TRUE(editor()->run_command("edit.goto", JsonValue{{"page", 2}}));
    run();
    ASSERT_TRUE(editor()->run_command("edit.goto", JsonValue{{"page", 75}}));
    run();
    run();
    EXPECT_EQ(editor()->session->change_counter(), before);
    EXPECT_FALSE(app.modified) << title();
    EXPECT_EQ(title().find("\u2022"), std::string::npos) << title();
  }
  // As the user does it: Ctrl+G, the page number, Enter.
  open(first);
  const std::string body = editor()->session->document().story_text(word::StoryRef::body());
  ImGui::GetIO().KeyCtrl = true;
  key(71);  // G
  ImGui::GetIO().KeyCtrl = false;
  run();
  ASSERT_TRUE(editor()->dialog.has_value()) << "Ctrl+G opens Go To";
  type("2");
  key(257);  // Enter
  EXPECT_EQ(editor()->session->document().story_text(word::StoryRef::body()), body)
      << "the page number and Enter are the dialog's, not the text's";
  EXPECT_FALSE(app.modified) << title();
}

// The command search takes its Enter: the command chosen runs, and the
// Enter adds no paragraph to the Word document nor to the page around it.
TEST_F(WordFilesFrameTest, EnterInTheCommandSearchRunsTheCommandAndTypesNothing) {
  ImGui::GetIO().KeyMap[ImGuiKey_Enter] = 257;  // as the window backend maps it
  open(first);
  const std::string body = editor()->session->document().story_text(word::StoryRef::body());
  const std::size_t blocks = app.document.blocks.size();
  const bool ruler = editor()->session->view().ruler;
  ImGui::GetIO().KeyAlt = true;
  key(81);  // Q
  ImGui::GetIO().KeyAlt = false;
  run();
  ASSERT_TRUE(editor()->dialog.has_value()) << "Alt+Q opens the command search";
  ASSERT_EQ(editor()->dialog->name(), "commands");
  type("righello");
  key(257);  // Enter
  run();
  EXPECT_FALSE(editor()->dialog.has_value()) << "Enter ran the command chosen";
  EXPECT_NE(editor()->session->view().ruler, ruler) << "the ruler was shown or hidden";
  EXPECT_EQ(editor()->session->document().story_text(word::StoryRef::body()), body);
  EXPECT_EQ(app.document.blocks.size(), blocks);
  EXPECT_FALSE(app.modified) << title();
}

// Issue 134: Crittografa con password on an unedited plain file, then
// Ctrl+S, wrote the original plain bytes and said "Salvato". A password set
// (or removed), or the privacy settings changed, is a change every save
// writes: Ctrl+S, the editor's Salva and Salva con nome, whether or not the
// text changed; the original bytes are written only while nothing differs.
TEST_F(WordFilesFrameTest, APasswordOrPrivacySetOnAnUneditedFileIsWhatEverySaveWrites) {
  auto is_compound_file = [](const fs::path& p) { return file_bytes(p).starts_with("\xD0\xCF\x11\xE0"); };
  auto opens_with = [](const fs::path& p, std::optional<std::string_view> password) {
    const std::string bytes = file_bytes(p);
    return read_document(p.string(), bytes, ReadOptions{password}).has_value();
  };
  open(first);
  // Saved untouched, the file keeps its own bytes.
  chord(kGlfwS, Key::S);
  EXPECT_EQ(file_bytes(first), first_bytes);

  file_tab("file.encrypt");
  ASSERT_TRUE(editor()->dialog);
  editor()->dialog->state["password"] = "Riserv4to";
  editor()->dialog->state["confirm"] = "Riserv4to";
  ASSERT_TRUE(word::ui::confirm_dialog(*editor()));
  run();
  chord(kGlfwS, Key::S);
  EXPECT_TRUE(is_compound_file(first)) << app.status_text;
  EXPECT_FALSE(opens_with(first, std::nullopt));
  EXPECT_TRUE(opens_with(first, "Riserv4to"));
  // The editor's Salva and its Salva con nome to a new name right after.
  fs::remove(first);
  file_tab("file.save");
  EXPECT_TRUE(is_compound_file(first)) << app.status_text;
  const fs::path copy = folder / "copia.docx";
  save_answer = copy.string();
  file_tab("file.saveAs");
  EXPECT_TRUE(is_compound_file(copy)) << app.status_text;
  EXPECT_TRUE(opens_with(copy, "Riserv4to"));

  // The password removed: a plain package again, without a text edit.
  file_tab("file.encrypt", JsonValue{{"password", nullptr}});
  chord(kGlfwS, Key::S);
  EXPECT_TRUE(file_bytes(copy).starts_with("PK\x03\x04"));
  EXPECT_TRUE(opens_with(copy, std::nullopt));

  // Personal information removed on an unedited file: the comment's author
  // leaves the package.
  const fs::path commented = folder / "commenti.docx";
  fs::copy_file(fs::path(TAVIX_WORD_FIXTURES) / "writer-features.docx", commented);
  open(commented);
  ASSERT_TRUE(editor()->run_command("file.privacyOptions", JsonValue{{"removePersonalInfo", true}, {"removeDateTime", true}}));
  run();
  const fs::path clean = folder / "pulito.docx";
  save_answer = clean.string();
  file_tab("file.saveAs");
  ASSERT_TRUE(fs::exists(clean)) << app.status_text;
  const std::string bytes = file_bytes(clean);
  auto read = read_document(clean.string(), bytes, ReadOptions{});
  ASSERT_TRUE(read);
  ASSERT_FALSE(read->document.comments.empty());
  for (const auto& [id, c] : read->document.comments) {
    EXPECT_EQ(c.author, "Author");
    EXPECT_EQ(c.date, "");
  }
}

}  // namespace word_files_frames
}  // namespace tavix

namespace tavix {
namespace word_files_frames {

// Ctrl+G pressed as soon as the first click into a Word block has given it
// the focus (in the frame of the release, the frame after it, or a few
// frames on) opens the editor's Go To page; the digits typed next go into
// its box, not into the text. So too when the click lands on a part of the
// pages that takes the press itself (a table's column border).
TEST_F(WordFilesFrameTest, CtrlGRightAfterTheFirstClickIntoAWordBlockOpensGoTo) {
  constexpr int kGlfwG = 71;
  for (bool on_table : {false, true})
    for (int wait : {-1, 0, 1, 3}) {
      SCOPED_TRACE(std::string(on_table ? "table border, " : "text, ") + std::to_string(wait));
      show_paragraph_and_word_page();
      run();
      run();
      ASSERT_NE(editor(), nullptr);
      if (on_table) {
        ASSERT_TRUE(editor()->session->execute("insert.table", JsonValue{{"rows", 2}, {"cols", 2}}));
        run();
      }
      ASSERT_EQ(active_word_editor(app), nullptr) << "the click is the first into the block";
      const word::ui::Box page = editor()->canvas.page_rects.at(0);
      const float scale = editor()->canvas.scale;
      const auto& section = editor()->session->document().last_section;
      // The border between the table's two columns, or a point in the text.
      const float x = on_table ? section.margin_left + (section.page_w - section.margin_left - section.margin_right) / 2
                               : section.margin_left + 20;
      ImGuiIO& io = ImGui::GetIO();
      io.MousePos = ImVec2(page.x0 + x * scale, page.y0 + (section.margin_top + 6) * scale);
      run();
      io.MouseDown[0] = true;
      run();
      io.MouseDown[0] = false;
      if (wait >= 0) run();
      for (int i = 0; i < wait; ++i) run();
      io.KeyCtrl = true;
      io.KeysDown[kGlfwG] = true;
      run();
      io.KeysDown[kGlfwG] = false;
      io.KeyCtrl = false;
      run();
      ASSERT_TRUE(app.word_canvas_focus);
      ASSERT_TRUE(editor()->dialog) << "Ctrl+G was lost";
      EXPECT_EQ(editor()->dialog->name(), "goto");
      const std::string before = editor()->session->document().story_text(word::StoryRef::body());
      type("2");
      EXPECT_EQ(editor()->session->document().story_text(word::StoryRef::body()), before);
      leave_word_block(app);
      run();
    }
}


// A password given in the editor of a Word file in the window protects the
// file the window writes: Save As with a password, and Encrypt with
// Password (typed twice the same) before Ctrl+S, write an encrypted
// package that opens only with that password; removing the password
// writes a plain package again. A password for a file that cannot carry
// one is refused and nothing is written.
TEST_F(WordFilesFrameTest, APasswordGivenInTheEditorProtectsTheWindowsWordFile) {
  auto is_compound_file = [](const fs::path& p) { return file_bytes(p).starts_with("\xD0\xCF\x11\xE0"); };
  // The body text the file opens to with `password`, or the kind of failure.
  auto opened_text = [](const fs::path& p, std::optional<std::string_view> password) -> std::string {
    const std::string bytes = file_bytes(p);
    std::expected<FormatRead, ReadError> read = read_document(p.string(), bytes, ReadOptions{password});
    if (!read) return read.error().kind == ReadErrorKind::PasswordRequired ? "password required"
                      : read.error().kind == ReadErrorKind::WrongPassword  ? "wrong password"
                                                                           : "error: " + read.error().text;
    return read->document.story_text(word::StoryRef::body());
  };
  open(first);
  type("Kq7");
  const fs::path locked = folder / "protetto.docx";
  save_answer = locked.string();
  file_tab("file.saveAs", JsonValue{{"password", "Segreto-56"}});
  ASSERT_TRUE(fs::exists(locked)) << app.status_text;
  EXPECT_TRUE(is_compound_file(locked)) << "written as a plain package";
  EXPECT_EQ(opened_text(locked, std::nullopt), "password required");
  EXPECT_EQ(opened_text(locked, "segreto-56"), "wrong password");
  EXPECT_NE(opened_text(locked, "Segreto-56").find("Kq7"), std::string::npos);
  EXPECT_FALSE(app.modified);

  // Ctrl+S keeps it protected.
  type("Wz3");
  chord(kGlfwS, Key::S);
  EXPECT_TRUE(is_compound_file(locked));
  EXPECT_NE(opened_text(locked, "Segreto-56").find("Wz3"), std::string::npos) << app.status_text;

  // Encrypt with Password: two different texts are refused and change
  // nothing; the same twice protects the next save with the new password.
  file_tab("file.encrypt");
  ASSERT_TRUE(editor()->dialog);
  ASSERT_EQ(editor()->dialog->name(), "encryptPassword");
  editor()->dialog->state["password"] = "Altra-7";
  editor()->dialog->state["confirm"] = "Altra-8";
  EXPECT_FALSE(word::ui::confirm_dialog(*editor()));
  ASSERT_TRUE(editor()->dialog) << "the dialog stays with what was typed";
  run();
  chord(kGlfwS, Key::S);
  EXPECT_NE(opened_text(locked, "Segreto-56").find("Wz3"), std::string::npos) << "the mistyped password was taken";
  editor()->dialog->state["confirm"] = "7";
  editor()->dialog->state["password"] = "7";
  ASSERT_TRUE(word::ui::confirm_dialog(*editor())) << app.status_text;
  run();
  EXPECT_TRUE(app.modified) << "a new password is a change to save";
  chord(kGlfwS, Key::S);
  EXPECT_TRUE(is_compound_file(locked));
  EXPECT_EQ(opened_text(locked, "Segreto-56"), "wrong password");
  EXPECT_NE(opened_text(locked, "7").find("Wz3"), std::string::npos) << app.status_text;

  // A password for a file that is no Word package: refused, nothing written.
  const fs::path odt = folder / "protetto.odt";
  file_tab("file.saveAs", JsonValue{{"path", odt.string()}, {"password", "Segreto-56"}});
  EXPECT_FALSE(fs::exists(odt));
  chord(kGlfwS, Key::S);
  EXPECT_NE(opened_text(locked, "7").find("Wz3"), std::string::npos) << "the refused password changed nothing";

  // No password: the next save is a plain package again.
  file_tab("file.encrypt", JsonValue{{"password", nullptr}});
  chord(kGlfwS, Key::S);
  EXPECT_TRUE(file_bytes(locked).starts_with("PK\x03\x04"));
  EXPECT_NE(opened_text(locked, std::nullopt).find("Wz3"), std::string::npos);
}

}  // namespace word_files_frames
}  // namespace tavix
