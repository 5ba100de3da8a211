// A Word block on the page in whole frames without a window: the click
// into it gives its canvas the focus with the caret where the click was,
// the keys then belong to it alone (a chord acts once, in the block's own
// history), and Escape or a click outside gives the focus back.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <thread>
#include <chrono>

#include "src/app/tests/quiet_app.h"
#include "src/app/word_editors.h"
#include "src/doc/tests/word_docx_fixture.h"
#include "src/doc/word_blocks.h"
#include "src/frame/frame_ui.h"
#include "src/pageview/page_strip.h"
#include "src/pageview/word_block_canvas.h"
#include "src/shell/tests/headless_ui.h"
#include "src/shell/zoom.h"
#include "word/engine/params.h"
#include "word/engine/recovery_worker.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/editor_views.h"

namespace tavix {
namespace {

constexpr int kGlfwA = 65, kGlfwC = 67, kGlfwV = 86, kGlfwY = 89, kGlfwZ = 90, kGlfwEscape = 256, kGlfwEnter = 257;

using test::quiet_services;

std::string body_text(const word::Session& session) { return session.document().story_text(word::StoryRef::body()); }

class WordBlockFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_document_zoom(1.0f);
    app.document.blocks.clear();
    app.document.blocks.push_back(doc::DocBlock::paragraph("Sopra"));
    app.document.blocks.push_back(doc::DocBlock{doc::word_block_from_docx(doc::testing::docx_of(lines), true)});
    app.document.blocks.push_back(doc::DocBlock::paragraph("Sotto"));
    id = std::get<doc::WordBlock>(app.document.blocks[1].data).id;
    run();
    run();
  }

  WindowCommands run(FrameInput input = {}) {
    WindowCommands commands;
    ui_host.frame([&] { draw_frame(app, input, commands, ui); });
    return commands;
  }

  // The block's region as drawn in the last frame.
  ImGuiWindow* block_window() const {
    const std::string name = "blocco_word" + std::to_string(id);
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (std::string_view(w->Name).find(name) != std::string_view::npos && w->WasActive) return w;
    return nullptr;
  }
  word::ui::Editor* editor() { return word_editor(app, id); }

  // A chord pressed for one frame, as the window reads it: the toolkit's
  // key state (what the canvas reads) and the shortcut press (what the
  // application reads).
  void chord(int glfw_code, std::optional<Key> key) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = true;
    io.KeysDown[glfw_code] = true;
    FrameInput input;
    if (key) input.shortcuts.presses.push_back({*key, true, false, false, false, glfw_code});
    run(input);
    io.KeysDown[glfw_code] = false;
    io.KeyCtrl = false;
    run();
  }
  void key(int glfw_code, FrameInput input = {}) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[glfw_code] = true;
    run(input);
    io.KeysDown[glfw_code] = false;
    run();
  }
  void type(char32_t c) {
    ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
    run();
  }

  // Clicks at a point `x` and `y` points into the text area of the first
  // page (its margins are the document's).
  // Past the double-click time, a click `x` points into the first line:
  // the block is active.
  void enter_block(float x = 0) {
    for (int i = 0; i < 40; ++i) run();
    click_into_text(x, 6);
    ASSERT_EQ(app.active_word_block, id);
  }
  // Escape twice: the first press does what `after_first` checks and keeps
  // the block active, the second leaves the block.
  void escape_twice(const std::function<void()>& after_first) {
    FrameInput input;
    input.keys.escape = true;
    key(kGlfwEscape, input);
    after_first();
    EXPECT_EQ(app.active_word_block, id);
    key(kGlfwEscape, input);
    EXPECT_FALSE(app.active_word_block.has_value());
  }
  void click_into_text(float x, float y) {
    ASSERT_NE(editor(), nullptr) << "the block's editor is made when it is first shown";
    ASSERT_FALSE(editor()->canvas.page_rects.empty());
    const word::ui::Box page = editor()->canvas.page_rects[0];
    const float scale = editor()->canvas.scale;
    const auto& section = editor()->session->document().last_section;
    test::click(ImVec2(page.x0 + (section.margin_left + x) * scale, page.y0 + (section.margin_top + y) * scale),
                [&] { run(); });
  }

  std::vector<std::string> lines{"Alfa beta gamma delta"};
  test::HeadlessUi ui_host;
  Application app = Application::create(quiet_services(), std::nullopt);
  FrameUi ui;
  uint64_t id = 0;
};

TEST_F(WordBlockFrameTest, AClickIntoTheBlockGivesItTheFocusWithTheCaretWhereTheClickWas) {
  ASSERT_NE(block_window(), nullptr);
  EXPECT_FALSE(app.active_word_block.has_value());
  EXPECT_FALSE(editor()->canvas.has_focus);

  click_into_text(40, 6);  // a few letters into the first line
  ASSERT_EQ(app.active_word_block, id);
  EXPECT_TRUE(editor()->canvas.has_focus);
  EXPECT_TRUE(app.word_canvas_focus);
  EXPECT_FALSE(app.text_focus.has_value()) << "no paragraph keeps the caret";
  const uint64_t at = editor()->session->selection().focus.off;
  EXPECT_GT(at, 0u) << "not the start the new editor began at";
  EXPECT_LT(at, 21u);

  type(U'X');
  const std::string text = body_text(*editor()->session);
  EXPECT_EQ(text.find('X'), at) << text;
  EXPECT_EQ(app.document.blocks[0].text()->text, "Sopra") << "the paragraphs keep their text";
  EXPECT_EQ(app.document.blocks[2].text()->text, "Sotto");
  EXPECT_TRUE(app.modified) << "the title and the save prompt know of the edit";
}

// Ctrl+Z and Ctrl+Y act in the Word block's history only: with a page
// step on each of the application's lists, the application's undo or redo
// would have taken one. The window's list follows the block's steps.
TEST_F(WordBlockFrameTest, AChordActsOnceInTheWordBlocksHistoryNeverAlsoInTheApplications) {
  app.push_undo(app.document_snapshot());
  app.redo_stack.push_back(HistoryStep{app.document_snapshot(), std::nullopt});
  auto page_steps = [](const auto& steps) {
    return std::count_if(steps.begin(), steps.end(), [](const HistoryStep& s) { return !s.is_word(); });
  };
  click_into_text(0, 6);
  ASSERT_TRUE(app.word_canvas_focus);
  type(U'X');
  ASSERT_EQ(body_text(*editor()->session).find('X'), 0u);

  struct Case {
    int code;
    Key key;
    bool x_after;
  };
  for (const Case& c : {Case{kGlfwZ, Key::Z, false}, Case{kGlfwY, Key::Y, true}}) {
    SCOPED_TRACE(c.code);
    chord(c.code, c.key);
    EXPECT_EQ(body_text(*editor()->session).starts_with('X'), c.x_after) << body_text(*editor()->session);
    EXPECT_EQ(page_steps(app.undo_stack), 1);
    EXPECT_EQ(page_steps(app.redo_stack), 1);
    EXPECT_EQ(app.undo_stack.size(), c.x_after ? 2u : 1u) << "the typing's step, undone and redone";
    EXPECT_EQ(app.active_word_block, id);
  }

  // Ctrl+A then Ctrl+B: the Word selection turns bold.
  chord(kGlfwA, std::nullopt);  // not among the application's chords
  chord(66, Key::B);
  EXPECT_EQ(editor()->session->caret_char_props().bold, std::optional<bool>(true));
  EXPECT_EQ(page_steps(app.undo_stack), 1);
}

// A field of the block's dialog keeps the editing keys: Ctrl+A takes its
// text, Ctrl+V pastes the window's clipboard over it and Ctrl+C copies it;
// the block's text is untouched.
TEST_F(WordBlockFrameTest, ADialogFieldOfTheBlockTakesTheClipboardKeys) {
  struct Clip : word::ui::Clipboard {
    word::ui::ClipboardData data;
    std::vector<word::ui::ClipboardData> written;
    word::ui::ClipboardData read() override { return data; }
    void write(const word::ui::ClipboardData& d) override { written.push_back(d); }
  } clip;
  click_into_text(0, 6);
  ASSERT_NE(editor(), nullptr);
  editor()->host.clipboard = &clip;
  ASSERT_TRUE(editor()->run_command("ui.dialog", JsonValue{{"name", "paragraph"}}));
  run();
  ASSERT_TRUE(editor()->dialog);
  editor()->chrome.focused_field = "form:left";
  run();
  clip.data.text = "1.5";
  chord(kGlfwA, std::nullopt);
  chord(kGlfwV, std::nullopt);
  ASSERT_TRUE(editor()->dialog);
  ASSERT_TRUE(editor()->dialog->state["left"].is_number()) << editor()->dialog->state["left"].dump();
  EXPECT_DOUBLE_EQ(editor()->dialog->state["left"].get<double>(), 1.5);
  chord(kGlfwA, std::nullopt);
  chord(kGlfwC, std::nullopt);
  ASSERT_EQ(clip.written.size(), 1u);
  EXPECT_NE(clip.written[0].text.find('5'), std::string::npos) << clip.written[0].text;
  EXPECT_EQ(body_text(*editor()->session), "Alfa beta gamma delta");
}

// A dialog of the editor is modal too: the window's chords (Ctrl+Z) and
// typed letters do not reach the document behind it.
TEST_F(WordBlockFrameTest, AnEditorDialogKeepsTheWindowsChordsAwayFromTheDocument) {
  click_into_text(0, 6);
  type(U'X');
  const std::string typed = body_text(*editor()->session);
  ASSERT_NE(typed, "Alfa beta gamma delta");
  ASSERT_TRUE(editor()->run_command("ui.dialog", JsonValue{{"name", "paragraph"}}));
  run();
  ASSERT_TRUE(editor()->dialog);
  chord(kGlfwZ, Key::Z);
  type(U'Q');
  EXPECT_EQ(body_text(*editor()->session), typed);
  editor()->dialog.reset();
  run();
  chord(kGlfwZ, Key::Z);
  EXPECT_EQ(body_text(*editor()->session), "Alfa beta gamma delta") << "the dialog closed, Ctrl+Z undoes again";
}

// With the save prompt up, the keys are the prompt's: Return answers it and
// does not also break the block's paragraph that is about to be saved.
TEST_F(WordBlockFrameTest, TheSavePromptsKeysDoNotReachTheBlock) {
  click_into_text(0, 6);
  ASSERT_TRUE(app.word_canvas_focus);
  type(U'X');
  const std::string before = body_text(*editor()->session);
  const std::size_t paragraphs = editor()->session->document().body.size();
  app.pending_action = PendingAction{PendingKind::New};
  run();
  key(kGlfwEnter);
  type(U'Y');
  EXPECT_EQ(editor()->session->document().body.size(), paragraphs);
  EXPECT_EQ(body_text(*editor()->session), before);
}

// Issue 134: an Enter pressed for a file dialog, queued while the dialog
// held the window, answered the prompt that came up after it. The keys of
// the frame a prompt appears in answer nothing; the next ones do.
TEST_F(WordBlockFrameTest, AnEnterPressedBeforeAPromptShowedDoesNotAnswerIt) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Enter] = kGlfwEnter;
  io.KeyMap[ImGuiKey_Escape] = kGlfwEscape;
  enum class Prompt { Save, Password, Recovery, WorkbookLoss, OpenNotice };
  const auto waiting = [&] {
    return app.pending_action || app.word_password || app.recovery_start_prompt || app.workbook_loss_question ||
           app.open_notice;
  };
  for (const Prompt prompt :
       {Prompt::Save, Prompt::Password, Prompt::Recovery, Prompt::WorkbookLoss, Prompt::OpenNotice}) {
    SCOPED_TRACE(static_cast<int>(prompt));
    switch (prompt) {
      case Prompt::Save: app.pending_action = PendingAction{PendingKind::Close}; break;
      case Prompt::Password: app.word_password = Application::WordPassword{"/nessuna/cartella/x.docx", "", false}; break;
      case Prompt::Recovery: app.recovery_start_prompt = true; break;
      case Prompt::WorkbookLoss: app.workbook_loss_question = "/nessuna/cartella/x.csv"; break;
      case Prompt::OpenNotice: app.open_notice = "Aperto x.xlsx, ma non tutto"; break;
    }
    FrameInput enter;
    enter.keys.enter = true;
    key(kGlfwEnter, enter);  // in the prompt's first frame
    EXPECT_TRUE(waiting()) << "still waiting";
    EXPECT_FALSE(app.close_confirmed);
    if (app.word_password) EXPECT_FALSE(app.word_password->empty) << "no answer was given yet";
    const std::string status = app.status_text;
    FrameInput escape;
    escape.keys.escape = true;
    key(kGlfwEscape, escape);
    EXPECT_FALSE(waiting()) << "Escape answers it";
    if (prompt == Prompt::WorkbookLoss) EXPECT_EQ(app.status_text, status) << "Escape writes no CSV";
  }
}

// A selection brings the mini toolbar; a click on it formats the selection
// and does not reach the canvas underneath (which would collapse it).
TEST_F(WordBlockFrameTest, TheMiniToolbarFormatsTheSelectionUnderIt) {
  click_into_text(0, 6);
  chord(kGlfwA, std::nullopt);
  run();
  run();
  ASSERT_TRUE(editor()->mini_toolbar.last_rect);
  const word::ui::Rect bar = *editor()->mini_toolbar.last_rect;
  const word::Selection before = editor()->session->selection();
  test::click(ImVec2(bar.min.x + 4 + 12, bar.min.y + 3 + 26 + 11), [&] { run(); });
  EXPECT_EQ(editor()->session->caret_char_props().bold, std::optional<bool>(true));
  EXPECT_TRUE(editor()->session->selection() == before);
  EXPECT_TRUE(editor()->mini_toolbar.last_rect);
}

TEST_F(WordBlockFrameTest, EscapeOrAClickOutsideGivesTheFocusBack) {
  enum class Way { Escape, ClickAbove };
  for (Way way : {Way::Escape, Way::ClickAbove}) {
    SCOPED_TRACE(static_cast<int>(way));
    for (int i = 0; i < 40; ++i) run();  // past the double-click time
    click_into_text(0, 6);
    ASSERT_EQ(app.active_word_block, id);
    if (way == Way::Escape) {
      FrameInput input;
      input.keys.escape = true;
      // A right click opens the editor's menu: the first Escape closes it,
      // the block keeps the focus; the second gives the focus back.
      ImGui::GetIO().MouseDown[1] = true;
      run();
      ImGui::GetIO().MouseDown[1] = false;
      run();
      ASSERT_TRUE(editor()->canvas.menu_open);
      key(kGlfwEscape, input);
      EXPECT_FALSE(editor()->canvas.menu_open);
      EXPECT_EQ(app.active_word_block, id);
      key(kGlfwEscape, input);
    } else {
      // The editor's ribbon took the strip: the page settles a frame later.
      run();
      run();
      const ImGuiWindow* block = block_window();
      ASSERT_NE(block, nullptr);
      test::click(ImVec2(block->Pos.x + 20, block->Pos.y - 12), [&] { run(); });  // on the paragraph above
    }
    EXPECT_FALSE(app.active_word_block.has_value());
    EXPECT_FALSE(app.word_canvas_focus);
    EXPECT_FALSE(editor()->canvas.has_focus);
    // The keys are the application's again.
    const std::string before = body_text(*editor()->session);
    type(U'Q');
    EXPECT_EQ(body_text(*editor()->session), before);
  }
}

// F6 leaves the block as Escape does: the window's ribbon comes back, and
// a click into the text gives the block its own again.
TEST_F(WordBlockFrameTest, F6GivesTheFocusBackAndAClickTakesItAgain) {
  constexpr int kGlfwF6 = 295;
  enter_block();
  ASSERT_NE(active_word_editor(app), nullptr);
  key(kGlfwF6);
  EXPECT_FALSE(app.active_word_block.has_value());
  EXPECT_EQ(active_word_editor(app), nullptr) << "the window's ribbon";
  EXPECT_FALSE(app.word_canvas_focus);
  enter_block();
  EXPECT_EQ(active_word_editor(app), editor()) << "the block's ribbon again";
}

// Ctrl with the wheel over the block that holds the focus zooms its editor
// around the pointer and leaves the application's zoom; elsewhere it is the
// application's zoom, which the block then follows. Never both.
TEST_F(WordBlockFrameTest, CtrlWheelOverTheCanvasZoomsTheEditorNotTheApplication) {
  click_into_text(40, 6);
  ASSERT_EQ(app.active_word_block, id);
  run();
  run();
  ASSERT_FALSE(editor()->canvas.page_rects.empty());
  const float app_zoom = app.zoom;
  const float editor_zoom = editor()->session->view().zoom;
  const word::ui::Box page = editor()->canvas.page_rects[0];
  ImGuiIO& io = ImGui::GetIO();
  const ImVec2 over(page.x0 + 120, page.y0 + 60);
  auto ctrl_wheel = [&](ImVec2 at, float notches) {
    io.MousePos = at;
    run();
    io.KeyCtrl = true;
    io.MouseWheel = notches;
    FrameInput input;
    input.zoom_factor = std::pow(1.1f, notches);  // as the window reads the wheel
    run(input);
    io.MouseWheel = 0;
    io.KeyCtrl = false;
    run();
  };
  ctrl_wheel(over, 1);
  EXPECT_FLOAT_EQ(app.zoom, app_zoom) << "the application's zoom stays";
  EXPECT_NEAR(editor()->session->view().zoom, editor_zoom * std::exp(0.2f), 1e-3) << "the editor zooms";
  const float zoomed = editor()->session->view().zoom;
  for (int i = 0; i < 3; ++i) run();
  EXPECT_FLOAT_EQ(editor()->session->view().zoom, zoomed) << "the block keeps the editor's zoom";

  // Over the paragraph above the block the application zooms, and the block follows.
  const ImGuiWindow* block = block_window();
  ASSERT_NE(block, nullptr);
  ctrl_wheel(ImVec2(block->Pos.x + 20, block->Pos.y - 12), 1);
  EXPECT_NEAR(app.zoom, 1.1f, 1e-4);
  const float refitted = editor()->session->view().zoom;
  EXPECT_GT(std::fabs(refitted - zoomed), 0.01f) << "the editor's own zoom gave way";
  // What a block fitted afresh at the new zoom shows.
  ui.page_view.word_canvas.fitted.erase(id);
  editor()->session->set_zoom(editor_zoom, editor()->session->view().fit);
  run();
  EXPECT_NEAR(editor()->session->view().zoom, refitted, 1e-4);
  set_document_zoom(1.0f);
}

TEST_F(WordBlockFrameTest, EscapeHidingTheKeyTipsKeepsTheBlocksKeys) {
  ASSERT_NO_FATAL_FAILURE(enter_block());
  editor()->chrome.keytip_phase = 1;  // as Alt alone shows them
  ImGui::GetIO().KeyMap[ImGuiKey_Escape] = kGlfwEscape;  // as the window's keyboard maps it
  escape_twice([&] {
    EXPECT_EQ(editor()->chrome.keytip_phase, 0);
    EXPECT_TRUE(app.word_canvas_focus);
  });
}

TEST_F(WordBlockFrameTest, WithAPenChosenEscapeLeavesThePenBeforeTheBlock) {
  ASSERT_NO_FATAL_FAILURE(enter_block());
  ASSERT_TRUE(editor()->run_command("draw.pen"));
  escape_twice([&] { EXPECT_EQ(editor()->session->view().draw.mode.tool, word::DrawTool::Select); });
}

TEST_F(WordBlockFrameTest, WhileAnEquationIsEditedEscapeLeavesTheEquationBeforeTheBlock) {
  ASSERT_NO_FATAL_FAILURE(enter_block());
  ASSERT_TRUE(editor()->run_command("insert.equation", JsonValue{{"linear", "x"}}));
  ASSERT_TRUE(editor()->session->equation_edit());
  escape_twice([&] {
    EXPECT_FALSE(editor()->session->equation_edit());
    EXPECT_TRUE(app.word_canvas_focus);
  });
}

// Letters typed in the text, then in an equation entered with a click, are
// two steps of the window's history: Ctrl+Z takes back the equation's edit
// alone, the next one the typing.
TEST_F(WordBlockFrameTest, TypingAndThenAnEquationEnteredByAClickUndoApart) {
  ASSERT_NO_FATAL_FAILURE(enter_block());
  word::Session& session = *editor()->session;
  const word::Pos object = word::Pos::body_start_of_block(0, 21);  // after "Alfa beta gamma delta"
  ASSERT_TRUE(editor()->run_command("caret.set", JsonValue{{"pos", word::pos_to_json(object)}}));
  ASSERT_TRUE(editor()->run_command("insert.equation", JsonValue{{"linear", "a+b"}, {"edit", false}}));
  ASSERT_TRUE(editor()->run_command("caret.set", JsonValue{{"pos", word::pos_to_json(word::Pos::body_start_of_block(0, 0))}}));
  const auto equation = [&](std::uint64_t off) -> std::string {
    const word::Paragraph* p = session.document().paragraph_at(word::Pos::body_start_of_block(0, off));
    const word::InlineObject* o = p ? p->object_at(off) : nullptr;
    const auto* eq = o ? o->as<word::InlineObject::Equation>() : nullptr;
    return eq ? eq->linear : "-";
  };
  run();
  type(U'N');
  type(U'u');
  ASSERT_TRUE(body_text(session).starts_with("NuAlfa"));
  const word::Pos moved = word::Pos::body_start_of_block(0, 23);
  ASSERT_EQ(equation(moved.off), "a+b");
  run();
  const auto placed = session.layout()->equation_layout_at(moved, 0);
  ASSERT_TRUE(placed);
  const word::ui::Box page = editor()->canvas.page_rects[placed->page];
  const float scale = editor()->canvas.scale;
  for (int i = 0; i < 40; ++i) run();  // past the double-click time
  test::click(ImVec2(page.x0 + (placed->x + placed->equation->width - 0.5f) * scale, page.y0 + (placed->y - 1) * scale),
              [&] { run(); });
  ASSERT_TRUE(session.equation_edit());
  type(U'c');
  ASSERT_NE(equation(moved.off), "a+b");
  chord(kGlfwZ, Key::Z);
  EXPECT_EQ(equation(moved.off), "a+b");
  EXPECT_TRUE(body_text(session).starts_with("NuAlfa")) << body_text(session);
  chord(kGlfwZ, Key::Z);
  EXPECT_TRUE(body_text(session).starts_with("Alfa")) << body_text(session);
  EXPECT_EQ(equation(object.off), "a+b");
}

TEST_F(WordBlockFrameTest, DuringAnObjectDragEscapeDropsTheDragBeforeLeavingTheBlock) {
  ASSERT_NO_FATAL_FAILURE(enter_block());
  word::ui::ObjectPointerDrag drag;
  drag.geometry.started = true;
  drag.pending_select = true;  // nothing to select back when it is dropped
  editor()->object_drag = std::move(drag);
  escape_twice([&] { EXPECT_FALSE(editor()->object_drag.has_value()); });
}

// The middle button's autoscroll ends on Escape, and that Escape reaches
// nothing else: it left the block as well, and a table line or an object
// being dragged was dropped in place on the release instead of cancelled.
TEST_F(WordBlockFrameTest, WhileItAutoscrollsEscapeEndsTheAutoscrollBeforeTheBlock) {
  ASSERT_NO_FATAL_FAILURE(enter_block());
  ImGuiIO& io = ImGui::GetIO();
  const word::ui::Box page = editor()->canvas.page_rects[0];
  io.MousePos = ImVec2((page.x0 + page.x1) / 2, (page.y0 + page.y1) / 2);
  run();
  io.MouseDown[2] = true;
  run();
  io.MouseDown[2] = false;
  run();
  ASSERT_TRUE(editor()->canvas.autoscroll.active) << "a middle click on the page starts it";
  escape_twice([&] {
    EXPECT_FALSE(editor()->canvas.autoscroll.active);
    EXPECT_TRUE(app.word_canvas_focus);
  });
}

TEST_F(WordBlockFrameTest, InReadModeEscapeGoesBackToEditingBeforeLeavingTheBlock) {
  ASSERT_NO_FATAL_FAILURE(enter_block());
  ASSERT_TRUE(editor()->run_command("view.readMode"));
  ASSERT_TRUE(editor()->session->view().read_mode);
  run();
  escape_twice([&] { EXPECT_FALSE(editor()->session->view().read_mode); });
}

// Escape in a header being edited goes back to the body (issue 138: the
// window's ribbon came back with the header still edited, and the next
// letter typed after a click in the body went into the header).
TEST_F(WordBlockFrameTest, EscapeInTheHeaderGoesBackToTheBodyBeforeLeavingTheBlock) {
  ASSERT_NO_FATAL_FAILURE(enter_block());
  ASSERT_TRUE(editor()->run_command("insert.editHeader", JsonValue{{"page", 0}}));
  run();
  type(U'X');
  const word::StoryRef header = editor()->session->selection().focus.story;
  ASSERT_FALSE(header.is_body());
  EXPECT_EQ(editor()->session->document().story_text(header), "X");
  escape_twice([&] {
    EXPECT_TRUE(editor()->session->selection().focus.story.is_body());
    EXPECT_TRUE(app.word_canvas_focus);
  });
}

// Escape in a text box (the WordArt just inserted) selects the box and
// keeps the block's keys; the next Escape leaves the block (it left at once
// and took the window's ribbon back).
TEST_F(WordBlockFrameTest, EscapeInATextBoxSelectsTheBoxBeforeLeavingTheBlock) {
  ASSERT_NO_FATAL_FAILURE(enter_block());
  ASSERT_TRUE(editor()->run_command("insert.wordArt"));
  run();
  ASSERT_FALSE(editor()->session->selection().focus.story.is_body());
  escape_twice([&] {
    const auto& sel = editor()->session->selection();
    EXPECT_TRUE(sel.focus.story.is_body());
    EXPECT_EQ(sel.ordered().second.off - sel.ordered().first.off, 3u) << "the anchoring character";
  });
}

// A text page added with "+" beside the Word block takes the ribbon, the
// status line and undo back for the window (issue 138: the Word ribbon
// stayed and its buttons acted on nothing); back on the Word page a click
// gives the block its own again.
TEST_F(WordBlockFrameTest, ANewPageTakesTheRibbonBackFromTheWordBlock) {
  ASSERT_NO_FATAL_FAILURE(enter_block());
  ASSERT_EQ(active_word_editor(app), editor());
  apply_page_action(app, PageAction{PageActionKind::New, 0});
  run();
  EXPECT_EQ(active_word_editor(app), nullptr) << "the window's ribbon on the new page";
  EXPECT_FALSE(app.word_canvas_focus);
  // Even a block left marked active on another page holds nothing.
  app.active_word_block = id;
  EXPECT_EQ(active_word_editor(app), nullptr);
  app.switch_page(0);
  run();
  run();
  ASSERT_NO_FATAL_FAILURE(enter_block());
  EXPECT_EQ(active_word_editor(app), editor());
}

// A fresh folder `name` (with the process's number) holding the recovery
// copy an earlier run left.
std::filesystem::path folder_with_a_recovery_copy(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / word::recovery_copy_name("Earlier", 1798507800, 1, 1)) << "x";
  return folder;
}

// An earlier run left a recovery copy: the first block clicked into offers
// the recovery page over its page. Nothing typed is lost under it: keys that
// would change the hidden text are held back, typing closes the page and
// goes into the text, Escape closes the page and the block keeps the keys;
// the page is not offered again in the run.
class WordBlockRecoveryTest : public WordBlockFrameTest {
 protected:
  void SetUp() override {
    folder = folder_with_a_recovery_copy("tavix-block-recovery");
    app.word_recovery_folder = folder;
    WordBlockFrameTest::SetUp();
  }
  void TearDown() override {
    app.word_editors.clear();  // their workers stop
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
};

TEST_F(WordBlockRecoveryTest, TheRecoveryPageGivesWayToTypingAndEscapeAndIsOfferedOnce) {
  constexpr int kGlfwBackspace = 259;
  // Offered at the start: the block has the focus and shows the page
  // before any click.
  ASSERT_EQ(app.active_word_block, id);
  ASSERT_TRUE(editor()->backstage_open);
  EXPECT_EQ(editor()->backstage_page, "recover");
  FrameInput escape;
  escape.keys.escape = true;
  key(kGlfwEscape, escape);
  ASSERT_FALSE(editor()->backstage_open);
  ASSERT_EQ(app.active_word_block, id);
  ASSERT_NO_FATAL_FAILURE(enter_block(40));  // a few letters into the first line
  ASSERT_TRUE(editor()->run_command("file.recover", JsonValue::object()));
  run();
  ASSERT_TRUE(editor()->backstage_open);
  std::string text = body_text(*editor()->session);
  const std::size_t at = editor()->session->selection().focus.off;
  ASSERT_GT(at, 0u);
  key(kGlfwBackspace);
  EXPECT_EQ(body_text(*editor()->session), text) << "nothing changes behind the page";
  EXPECT_TRUE(editor()->backstage_open);
  type(U'X');
  EXPECT_FALSE(editor()->backstage_open);
  EXPECT_EQ(body_text(*editor()->session), text.insert(at, "X"));

  // Opened again from the File tab: Escape closes it, the keys stay the block's.
  ASSERT_TRUE(editor()->run_command("file.recover", JsonValue::object()));
  run();
  key(kGlfwEscape, escape);
  EXPECT_FALSE(editor()->backstage_open);
  EXPECT_EQ(app.active_word_block, id);
  type(U'Y');
  EXPECT_EQ(body_text(*editor()->session), text.insert(at + 1, "Y"));

  // Out of the block and back in: no page.
  key(kGlfwEscape, escape);
  ASSERT_FALSE(app.active_word_block.has_value());
  ASSERT_NO_FATAL_FAILURE(enter_block());
  EXPECT_FALSE(editor()->backstage_open);
}

// Over the recovery page, the discard prompt takes the first Escape alone:
// the page behind stays open for the next one, and the block keeps the keys.
TEST_F(WordBlockRecoveryTest, OneEscapeClosesOneLevelTheDiscardPromptThenThePage) {
  ASSERT_EQ(app.active_word_block, id);
  ASSERT_TRUE(editor()->backstage_open);
  const std::string copy = word::recovery_copy_name("Earlier", 1798507800, 1, 1);
  ASSERT_TRUE(editor()->run_command("ui.recoveryDiscard", JsonValue{{"id", copy}}));
  run();
  ASSERT_TRUE(editor()->dialog);
  ASSERT_EQ(editor()->dialog->kind, "discardRecovery");
  ImGui::GetIO().KeyMap[ImGuiKey_Escape] = kGlfwEscape;  // as the window's keyboard maps it
  FrameInput escape;
  escape.keys.escape = true;
  key(kGlfwEscape, escape);
  EXPECT_FALSE(editor()->dialog);
  EXPECT_TRUE(editor()->backstage_open) << "the page behind the prompt stays";
  EXPECT_EQ(app.active_word_block, id);
  EXPECT_TRUE(std::filesystem::exists(folder / copy)) << "cancelled, the copy stays";
  key(kGlfwEscape, escape);
  EXPECT_FALSE(editor()->backstage_open);
  EXPECT_EQ(app.active_word_block, id);
  key(kGlfwEscape, escape);
  EXPECT_FALSE(app.active_word_block.has_value());
}

// With no Word block on the page, the start asks; recovering puts a Word
// page in that shows the recovery page, with the window's services.
class WordRecoveryOfferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = folder_with_a_recovery_copy("tavix-offer-recovery");
    app.word_recovery_folder = folder;
    app.document.blocks.clear();
    app.document.blocks.push_back(doc::DocBlock::paragraph("Solo testo"));
    ui.editor_host.wake = [] {};  // as the window connects it
  }
  void TearDown() override {
    app.word_editors.clear();
    std::filesystem::remove_all(folder);
  }
  void run() {
    WindowCommands commands;
    FrameInput input;
    ui_host.frame([&] { draw_frame(app, input, commands, ui); });
  }
  // Clicks the window asking to recover on its first button, "Recupera…",
  // at the start of its last row; false when the window does not show.
  bool click_recover() {
    ImGuiWindow* offer = nullptr;
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (std::string_view(w->Name).find("word_recovery_offer") != std::string_view::npos && w->WasActive) offer = w;
    if (offer == nullptr) return false;
    test::click(ImVec2(offer->Pos.x + offer->WindowPadding.x + 20,
                       offer->Pos.y + offer->Size.y - offer->WindowPadding.y - 8),
                [&] { run(); });
    return true;
  }
  std::filesystem::path folder;
  test::HeadlessUi ui_host;
  Application app = Application::create(quiet_services(), std::nullopt);
  FrameUi ui;
};

TEST_F(WordRecoveryOfferTest, WithoutAWordBlockTheStartAsksAndRecoverShowsThePageInANewWordPage) {
  run();
  run();
  ASSERT_TRUE(app.recovery_start_prompt);
  ASSERT_TRUE(click_recover()) << "the window asking to recover shows";
  run();
  run();
  EXPECT_FALSE(app.recovery_start_prompt);
  ASSERT_TRUE(app.active_word_block.has_value());
  word::ui::Editor* editor = active_word_editor(app);
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->backstage_open);
  EXPECT_EQ(editor->backstage_page, "recover");
  EXPECT_TRUE(editor->host.wake) << "the new page's editor can wake the window";
}

// "Recupera…" over an edited document: the new Word document that holds the
// recovery page waits behind the save prompt, and then replaces the
// document (its only block, shown as pages), never a page nested in it.
TEST_F(WordRecoveryOfferTest, RecoverOverAnEditedDocumentAsksFirstThenOpensANewWordDocument) {
  app.modified = true;
  run();
  run();
  ASSERT_TRUE(app.recovery_start_prompt);
  ASSERT_TRUE(click_recover());
  ASSERT_TRUE(app.pending_action.has_value()) << "the edits wait for the user's answer";
  EXPECT_EQ(app.pending_action->kind, PendingKind::New);
  ASSERT_EQ(app.document.blocks.size(), 1u);
  EXPECT_EQ(app.document.blocks[0].kind(), doc::DocBlock::Kind::Text) << "the document is still the one edited";

  answer_save_prompt(app, SaveAnswer::DontSave);
  for (int i = 0; i < 4; ++i) run();
  std::size_t words = 0, texts = 0;
  for (const doc::DocBlock& b : app.document.blocks) {
    words += b.kind() == doc::DocBlock::Kind::Word ? 1 : 0;
    texts += b.text() != nullptr && !b.text()->text.empty() ? 1 : 0;
  }
  EXPECT_EQ(words, 1u) << "one Word document";
  EXPECT_EQ(texts, 0u) << "nothing of the document before: \"Solo testo\" is gone";
  EXPECT_TRUE(app.word_view_visible) << "shown as its pages";
  word::ui::Editor* editor = active_word_editor(app);
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->backstage_open);
  EXPECT_EQ(editor->backstage_page, "recover");
}

// AutoRecover keeps its own time: an edited block without the focus still
// asks the idle window for a frame when its copy is due (the wait the frame
// passes on to the window loop), and the copy is made then; with nothing
// new to copy it asks for none.
class WordBlockAutoRecoverTest : public WordBlockFrameTest {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("tavix-block-autorecover-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    app.word_recovery_folder = folder;
    WordBlockFrameTest::SetUp();
  }
  void TearDown() override {
    app.word_editors.clear();
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
};

TEST_F(WordBlockAutoRecoverTest, AnIdleWindowIsWokenForTheCopyAndOnlyThen) {
  for (int i = 0; i < 40; ++i) run();
  double now = 1.8e12;
  editor()->clock = [&] { return now; };
  editor()->recovery_clock.last_store_ms = 0;
  for (int i = 0; i < 5; ++i) run();
  run();
  EXPECT_FALSE(tick_word_recovery(app)) << "nothing changed: no frame is asked for";
  click_into_text(0, 6);
  ASSERT_EQ(app.active_word_block, id);
  type(U'Z');
  FrameInput escape;
  escape.keys.escape = true;
  key(kGlfwEscape, escape);
  ASSERT_FALSE(app.active_word_block.has_value());
  for (int i = 0; i < 5; ++i) run();
  run();
  std::optional<double> wait = tick_word_recovery(app);  // the wait the frame asks the window for
  ASSERT_TRUE(wait) << "the edited block's copy is due in a minute";
  EXPECT_GT(*wait, 50.0);
  EXPECT_LE(*wait, 60.0);
  now += 30'000;
  run();
  wait = tick_word_recovery(app);
  ASSERT_TRUE(wait);
  EXPECT_LE(*wait, 30.0);
  now += 30'000;
  for (int i = 0; i < 500 && !editor()->session->recovery()->own_copy_id; ++i) {
    run();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(editor()->session->recovery()->own_copy_id) << "the copy was made when due";
  EXPECT_TRUE(std::filesystem::exists(folder / *editor()->session->recovery()->own_copy_id));
  run();
  EXPECT_FALSE(tick_word_recovery(app)) << "copied, nothing new: the window may sleep";
}

// A Word file opened fills the page area with its canvas; it waits for a
// click before it takes the keys, then the typing goes into its document.
class WordFileView : public ::testing::Test {
 protected:
  // Opens the file as the program does and draws two frames.
  word::ui::Editor* open(const char* path) {
    set_document_zoom(1.0f);
    app.open_path(path);
    if (!app.word_view_visible || app.document.blocks.empty()) return nullptr;
    id = std::get<doc::WordBlock>(app.document.blocks[0].data).id;
    run();
    run();
    return word_editor(app, id);
  }
  void run() { ui_host.frame([&] { draw_frame(app, input, commands, ui); }); }

  test::HeadlessUi ui_host;
  Application app = Application::create(quiet_services(), std::nullopt);
  FrameUi ui;
  FrameInput input;
  WindowCommands commands;
  uint64_t id = 0;
};

TEST_F(WordFileView, TheOpenedFileFillsTheAreaAndAClickGivesItTheKeys) {
  word::ui::Editor* editor = open(TAVIX_WORD_FIXTURES "/writer-features.docx");
  ASSERT_TRUE(app.word_view_visible);
  ASSERT_NE(editor, nullptr);
  auto run = [&] { this->run(); };
  ASSERT_TRUE(editor->canvas.canvas_rect.has_value());
  const ImGuiWindow* central = ImGui::FindWindowByName("central");
  ASSERT_NE(central, nullptr);
  const word::ui::Box rect = *editor->canvas.canvas_rect;
  // The rulers take the top 22 units in print layout; the canvas the rest.
  const float ruler = editor->session->view().ruler ? 22.0f : 0.0f;
  EXPECT_NEAR(rect.y1 - rect.y0 + ruler, central->InnerRect.GetHeight(), 2.0f) << "the canvas fills the area";
  EXPECT_FALSE(app.active_word_block.has_value()) << "no caret blinks before a click";

  ASSERT_FALSE(editor->canvas.page_rects.empty());
  const word::ui::Box page = editor->canvas.page_rects[0];
  test::click(ImVec2((page.x0 + page.x1) / 2, page.y0 + 140 * editor->canvas.scale), run);
  ASSERT_EQ(app.active_word_block, id);
  EXPECT_TRUE(app.word_canvas_focus);
  const std::string before = body_text(*editor->session);
  ImGui::GetIO().AddInputCharacter('Z');
  run();
  EXPECT_EQ(body_text(*editor->session).size(), before.size() + 1);
  EXPECT_TRUE(app.modified);
}

// The first frame of a Word file shows its ribbon, without the sheets'
// formula bar, and the click that gives it the keys changes neither
// (issue 138: the sheets' ribbon and "Seleziona una cella…" until then).
TEST_F(WordFileView, TheFirstFrameShowsTheWordRibbon) {
  set_document_zoom(1.0f);
  app.open_path(TAVIX_WORD_FIXTURES "/writer-features.docx");
  ASSERT_TRUE(app.word_view_visible);
  id = std::get<doc::WordBlock>(app.document.blocks[0].data).id;
  run();
  auto drawn = [](const char* name) {
    const ImGuiWindow* w = ImGui::FindWindowByName(name);
    return w != nullptr && w->Active;
  };
  const auto shown = [&] {
    run();
    return drawn("formula_bar");
  };
  EXPECT_FALSE(drawn("formula_bar")) << "no formula bar in the first frame";
  ASSERT_NE(word_editor(app, id), nullptr) << "the editor is made for its ribbon";
  EXPECT_FALSE(app.active_word_block.has_value()) << "no caret before a click";
  // (A panel's size settles in the frames after its first.)
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(shown());
  const float ribbon = ui.panel_heights[1];
  word::ui::Editor* editor = word_editor(app, id);
  ASSERT_FALSE(editor->canvas.page_rects.empty());
  const word::ui::Box page = editor->canvas.page_rects[0];
  test::click(ImVec2((page.x0 + page.x1) / 2, page.y0 + 140 * editor->canvas.scale), [&] { run(); });
  ASSERT_EQ(app.active_word_block, id);
  EXPECT_FALSE(shown());
  EXPECT_FLOAT_EQ(ui.panel_heights[1], ribbon) << "the same ribbon before and after the click";
}

// A block of many pages is no taller than the paper holds it, and scrolls
// inside: its last page can be reached.
TEST(WordBlockRoom, ALongPagedBlockScrollsInsideItsRoom) {
  test::HeadlessUi ui_host;
  Application app = Application::create(quiet_services(), std::nullopt);
  FrameUi ui;
  set_document_zoom(1.0f);
  std::vector<std::string> lines(400, "Una riga del documento lungo, che riempie le pagine una dopo l'altra.");
  app.document.blocks.clear();
  app.document.blocks.push_back(doc::DocBlock{doc::word_block_from_docx(doc::testing::docx_of(lines), true)});
  app.document.blocks.push_back(doc::DocBlock::paragraph(""));
  const uint64_t id = std::get<doc::WordBlock>(app.document.blocks[0].data).id;
  FrameInput input;
  WindowCommands commands;
  for (int i = 0; i < 3; ++i) ui_host.frame([&] { draw_frame(app, input, commands, ui); });
  word::ui::Editor* editor = word_editor(app, id);
  ASSERT_NE(editor, nullptr);
  const auto layout = editor->session->layout();
  ASSERT_GT(layout->pages.size(), 3u);
  ASSERT_TRUE(editor->canvas.canvas_rect.has_value());
  const float height = editor->canvas.canvas_rect->y1 - editor->canvas.canvas_rect->y0;
  const PageGeometry& page = app.page_setup;
  EXPECT_LE(height, page.height - page.margin_top - page.margin_bottom);
  float content = 0;
  for (const auto& p : layout->pages) content += p.height * editor->canvas.scale;
  EXPECT_GE(editor->canvas.max_scroll.second + height, content) << "every page can be scrolled into view";
}

// Pages rendered off the main thread reach the window: the frame uploads
// what the worker finished, and the canvas then draws the pictures; an
// editor gone takes its pictures along.
TEST(WordBlockPictures, RenderedPagesAreUploadedByTheFrame) {
  struct Counting : word::ui::Textures {
    std::expected<ImTextureID, std::string> upload_rgba(int, int, std::span<const std::uint8_t>) override {
      return reinterpret_cast<ImTextureID>(std::uintptr_t(++uploads));
    }
    void free_texture(ImTextureID) override {}
    int uploads = 0;
  } textures;
  test::HeadlessUi ui_host;
  Application app = Application::create(quiet_services(), std::nullopt);
  FrameUi ui;
  ui.editor_host.textures = &textures;
  set_document_zoom(1.0f);
  app.document.blocks.clear();
  app.document.blocks.push_back(doc::DocBlock{doc::word_block_from_docx(doc::testing::docx_of({"Una pagina"}), true)});
  app.document.blocks.push_back(doc::DocBlock::paragraph(""));
  FrameInput input;
  WindowCommands commands;
  ui_host.frame([&] { draw_frame(app, input, commands, ui); });
  ASSERT_NE(ui.page_view.word_canvas.pictures, nullptr);
  ui.page_view.word_canvas.pictures->wait_idle();
  for (int i = 0; i < 2; ++i) ui_host.frame([&] { draw_frame(app, input, commands, ui); });
  EXPECT_GT(textures.uploads, 0);
  EXPECT_GT(ui.page_view.word_canvas.pictures->size(), 0u);

  // A new document: the old editor's pictures go with it.
  app.run_file_action(PendingAction{PendingKind::New});
  ui_host.frame([&] { draw_frame(app, input, commands, ui); });
  EXPECT_EQ(ui.page_view.word_canvas.pictures->size(), 0u);
}

TEST(WordBlockScale, FollowsThePartsSteps) {
  struct Case {
    float page_width, avail, base;
    bool page;
    float scale;
  };
  const Case cases[] = {
      {595, 10000, 4.0f / 3.0f, true, 4.0f / 3.0f},  // a wide region never enlarges past the base
      {595, 619, 4.0f / 3.0f, true, 1.0f},           // fitted to the region less 24
      {595, 30, 4.0f / 3.0f, true, 0.2f},            // never below 0.2
      {595, 30, 4.0f / 3.0f, false, 4.0f / 3.0f},    // flowing text keeps the base
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.avail);
    EXPECT_FLOAT_EQ(word_block_scale(c.page_width, c.avail, c.base, c.page), c.scale);
  }
  // No pages: the 16 points of the frame (the block's least height is 40).
  EXPECT_FLOAT_EQ(word_block_content_height({}, 1.0f, true), 16);
  const float two[] = {100, 50};
  EXPECT_FLOAT_EQ(word_block_content_height(two, 2.0f, true), 16 + 216 + 116);
  EXPECT_FLOAT_EQ(word_block_content_height(two, 2.0f, false), 16 + 300);
}

// The comment of a file opened in the window gets its balloon in the
// markup column beside the page, even when the file marks it with its
// reference alone (no range start), as writer-features.docx does.
TEST_F(WordFileView, TheOpenedFilesCommentHasItsBalloonBesideThePage) {
  word::ui::Editor* editor = open(TAVIX_WORD_FIXTURES "/writer-features.docx");
  ASSERT_NE(editor, nullptr);
  auto run = [&] { this->run(); };
  ASSERT_EQ(editor->session->document().comments.size(), 1u);
  ASSERT_FALSE(editor->canvas.page_rects.empty());
  ASSERT_TRUE(editor->canvas.canvas_rect.has_value());
  const word::ui::Box canvas = *editor->canvas.canvas_rect;
  std::vector<word::ui::Box> balloons;
  for (const auto& t : editor->balloons.targets)
    if (t.kind == word::ui::CommentBalloons::Target::Kind::closed) balloons.push_back(t.rect);
  ASSERT_EQ(balloons.size(), 1u) << "the comment's balloon is laid out";
  const word::ui::Box& page = editor->canvas.page_rects[0];
  EXPECT_GT(balloons[0].x0, page.x1) << "in the markup column, right of the page";
  EXPECT_LE(balloons[0].x1, page.x1 + 216 * editor->canvas.scale);
  EXPECT_LT(balloons[0].x0, canvas.x1) << "in view";
  EXPECT_GT(balloons[0].y0, page.y0);
  EXPECT_LT(balloons[0].y1, page.y1);

  // A click on it opens the thread and puts the caret at the comment.
  test::click(ImVec2((balloons[0].x0 + balloons[0].x1) / 2, (balloons[0].y0 + balloons[0].y1) / 2), run);
  run();
  EXPECT_EQ(editor->balloons.editing_comment, editor->session->document().comments.begin()->first);
}

// A landscape page after the portrait ones: the view fits the widest page
// and its markup column, so no page's balloons are cut at the right edge.
TEST_F(WordFileView, TheMarkupColumnOfALandscapePageStaysInView) {
  word::ui::Editor* editor = open(TAVIX_WORD_FIXTURES "/writer-features.docx");
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->run_command("caret.docEnd", JsonValue::object()));
  ASSERT_TRUE(editor->run_command("layout.break", JsonValue{{"kind", "nextPage"}}));
  ASSERT_TRUE(editor->run_command("layout.orientation", JsonValue{{"value", "landscape"}}));
  for (int i = 0; i < 4; ++i) run();
  const auto layout = editor->session->layout();
  ASSERT_GE(layout->pages.size(), 2u);
  ASSERT_GT(layout->pages.back().width, layout->pages.front().width) << "the last page is landscape";
  ASSERT_TRUE(editor->canvas.canvas_rect.has_value());
  const word::ui::Box canvas = *editor->canvas.canvas_rect;
  const float column = word::ui::markup_column_points(*editor) * editor->canvas.scale;
  ASSERT_GT(column, 0.f) << "the comment shows the markup column";
  ASSERT_EQ(editor->canvas.page_rects.size(), layout->pages.size());
  for (std::size_t i = 0; i < editor->canvas.page_rects.size(); ++i) {
    const word::ui::Box& page = editor->canvas.page_rects[i];
    EXPECT_GE(page.x0, canvas.x0) << "page " << i;
    EXPECT_LE(page.x1 + column, canvas.x1 + 0.5f) << "page " << i << "'s markup column is cut";
  }
}

}  // namespace
}  // namespace tavix
