// The window loop's decisions that need no display: how long it sleeps,
// how queued key events reach the toolkit, and where a saved placement puts
// the window.
#include "src/shell/shell.h"

#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "src/frame/frame_ui.h"
#include "src/frame/tavix_app.h"
#include "src/shell/dialog_window.h"
#include "src/shell/input_queue.h"
#include "common/crypto/tests/freed_secret_watch.h"
#include "src/shell/tests/headless_ui.h"
#include "src/app/tests/quiet_app.h"

namespace tavix {
namespace {

// The idle program redrew five times a second. Nothing due means
// waiting for input with no timeout.
TEST(IdleWait, SleepsUntilInputUnlessSomethingIsDue) {
  struct Case {
    const char* name;
    IdleState state;
    std::optional<double> wait;
  };
  const Case cases[] = {
      {"nothing animates", {}, std::nullopt},
      {"key events queued", {.input_queued = true}, 0.0},
      {"frames after an event", {.settling = true}, 0.0},
      {"a button held", {.pointer_down = true}, 0.0},
      {"a button let go in this frame", {.caret_time = 0.0f, .pointer_changed = true}, 0.0},
      {"a window fitting new contents", {.fitting = true}, 0.0},
      {"caret shown, hides at 0.8 s", {.caret_time = 0.0f}, 0.81},
      {"caret hidden, shows at 1.2 s", {.caret_time = 0.9f}, 0.31},
      {"caret of the second cycle", {.caret_time = 1.3f}, 0.71},
      {"caret held after typing", {.caret_time = -0.3f}, 1.11},
      {"tooltip due in 0.3 s", {.hover_time = 0.2f}, 0.3},
      {"tooltip already shown", {.hover_time = 0.6f}, std::nullopt},
      {"the sooner of two", {.caret_time = 0.0f, .hover_time = 0.2f}, 0.3},
      {"a job pending", {.repaint_in = 0.2}, 0.2},
      {"a job pending, the caret sooner", {.caret_time = 1.1f, .repaint_in = 0.2}, 0.11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<double> got = idle_wait(c.state);
    ASSERT_EQ(got.has_value(), c.wait.has_value());
    if (got) {
      EXPECT_NEAR(*got, *c.wait, 1e-6);
    }
  }
}

// After an event the loop draws a few frames, then sleeps; a focus move
// keeps it drawing, but not for ever.
TEST(FramePacer, SettlesAfterAnEventAndWaitsForAFocusMoveABoundedTime) {
  struct Case {
    const char* name;
    bool focus_moving;
    bool wants_redraw;
    std::vector<bool> draws;  // a zero wait after each frame
  };
  const Case cases[] = {
      {"an event settles in three frames", false, false, {true, true, false, false}},
      {"the application asks for frames", false, true, {true, true, true, true}},
      {"a focus request made in every frame", true, false, {true, true, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FramePacer pacer;
    pacer.woken();
    std::vector<bool> draws;
    for (std::size_t i = 0; i < c.draws.size(); ++i) {
      const std::optional<double> wait = pacer.after_frame({.focus_moving = c.focus_moving}, c.wants_redraw);
      draws.push_back(wait && *wait == 0);
    }
    EXPECT_EQ(draws, c.draws);
  }
}

// The window loop without a window: whole frames of the update on a
// headless context, paced as run_window paces them. A wake-up the
// application posts ends a wait as the window system's empty event does;
// while the loop polls it changes nothing.
class HeadlessLoop {
 public:
  HeadlessLoop() {
    app.redraw = RedrawHandle([this] { wake_posted_ = true; });
    // The key codes the toolkit's GLFW backend maps (those used here).
    ImGui::GetIO().KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
  }

  // The frames the loop draws before it sleeps; an event has just woken it
  // (or, with `woken` false, the loop goes on without a new wake-up).
  int run(bool woken = true) {
    if (woken) pacer_.woken();
    int frames = 0;
    while (frames < 100) {
      ++frames;
      const std::optional<double> wait = frame();
      const bool posted = std::exchange(wake_posted_, false);
      if (wait && *wait <= 0) continue;
      if (!posted) break;
      pacer_.woken();
    }
    return frames;
  }
  // One frame, as the loop draws it: the pacer's wait after it.
  std::optional<double> frame() {
    ImGuiIO& io = ImGui::GetIO();
    for (const QueuedInput& e : queue.take_frame(io.WantTextInput)) feed_toolkit(io, e);
    FrameInput input;
    WindowCommands commands;
    ui_host_.frame([&] {
      if (read_keys) read_frame_keys(nullptr, input.keys, input.shortcuts);
      draw_frame(app, input, commands, ui);
      if (read_keys) consume_taken_presses(input.shortcuts);
    });
    const bool redraw = commands.maximize || commands.title.has_value() || commands.cancel_close;
    return pacer_.after_frame(toolkit_idle_state(queue, commands.repaint_after), redraw);
  }
  // A pointer press and release that arrive while the loop draws: the
  // toolkit sees the press for `held` frames, then the release, without a
  // wait between them (as xdotool sends a click).
  // With `woken` false the loop took the click's wake-up for the end of a
  // timed wait and does not settle.
  void click(ImVec2 at, int held, bool woken = true) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at;
    io.MouseDown[0] = true;
    if (woken) pacer_.woken();
    for (int i = 0; i < held; ++i) {
      const std::optional<double> wait = frame();
      ASSERT_TRUE(wait && *wait == 0);
    }
    io.MouseDown[0] = false;
    run(false);
  }
  // Typing after a pause: each key's press, character and release.
  void type(std::string_view text) {
    for (const char ch : text) {
      const int key = ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch;
      queue.push({QueuedInput::Kind::Key, key, GLFW_PRESS, 0});
      queue.push({QueuedInput::Kind::Text, -1, 0, static_cast<char32_t>(ch)});
      queue.push({QueuedInput::Kind::Key, key, GLFW_RELEASE, 0});
      run();
    }
  }
  void press(int key) {
    queue.push({QueuedInput::Kind::Key, key, GLFW_PRESS, 0});
    queue.push({QueuedInput::Kind::Key, key, GLFW_RELEASE, 0});
    run();
  }

  test::HeadlessUi ui_host_;
  Application app = test::quiet_app();
  FrameUi ui;
  InputQueue queue;
  // The keys reach the shortcuts as the program's update reads them.
  bool read_keys = false;

 private:
  FramePacer pacer_;
  bool wake_posted_ = false;
};

// The zoom keys take the character the keyboard layout types: on an
// Italian keyboard "=" is Shift+0 (it reset the zoom, as the 0 key), and
// the key where a US keyboard has "=" writes "ì", no zoom key; AltGr
// (which the toolkit may not see as an Alt) with "+" writes "]".
TEST(WindowLoop, TheZoomKeysFollowTheKeyboardLayout) {
  struct Case {
    const char* what;
    int key;
    bool shift;
    LayoutKey layout;
    float zoom;  // from 1.5
  };
  const Case cases[] = {
      {"US Ctrl+=", GLFW_KEY_EQUAL, false, {U'=', false, false, U'='}, 1.6f},
      {"US Ctrl+Shift+= (+)", GLFW_KEY_EQUAL, true, {U'+', true, false, U'='}, 1.6f},
      {"US Ctrl+-", GLFW_KEY_MINUS, false, {U'-', false, false, U'-'}, 1.4f},
      {"Italian Ctrl++", GLFW_KEY_RIGHT_BRACKET, false, {U'+', false, false, U'+'}, 1.6f},
      {"Italian Ctrl+Shift+0 (=)", GLFW_KEY_0, true, {U'=', true, false, U'0'}, 1.6f},
      {"Italian Ctrl+-", GLFW_KEY_SLASH, false, {U'-', false, false, U'-'}, 1.4f},
      {"Italian Ctrl+0", GLFW_KEY_0, false, {U'0', false, false, U'0'}, 1.0f},
      {"Italian Ctrl+ì", GLFW_KEY_EQUAL, false, {U'ì', false, false, U'ì'}, 1.5f},
      {"Italian Ctrl+AltGr++ (])", GLFW_KEY_RIGHT_BRACKET, false, {U']', false, true, U'+'}, 1.5f},
      {"Italian Ctrl+AltGr+0 (})", GLFW_KEY_0, false, {U'}', false, true, U'0'}, 1.5f},
  };
  for (const Case& c : cases) {
    HeadlessLoop loop;
    loop.read_keys = true;
    loop.run();
    loop.app.zoom = 1.5f;
    const int mods = GLFW_MOD_CONTROL | (c.shift ? GLFW_MOD_SHIFT : 0);
    loop.queue.push({QueuedInput::Kind::Key, GLFW_KEY_LEFT_CONTROL, GLFW_PRESS, 0, GLFW_MOD_CONTROL});
    if (c.shift) loop.queue.push({QueuedInput::Kind::Key, GLFW_KEY_LEFT_SHIFT, GLFW_PRESS, 0, mods});
    loop.queue.push({QueuedInput::Kind::Key, c.key, GLFW_PRESS, 0, mods, 0, 0, c.layout});
    loop.queue.push({QueuedInput::Kind::Key, c.key, GLFW_RELEASE, 0, mods});
    if (c.shift) loop.queue.push({QueuedInput::Kind::Key, GLFW_KEY_LEFT_SHIFT, GLFW_RELEASE, 0, GLFW_MOD_CONTROL});
    loop.queue.push({QueuedInput::Kind::Key, GLFW_KEY_LEFT_CONTROL, GLFW_RELEASE, 0, 0});
    loop.run();
    EXPECT_FLOAT_EQ(loop.app.zoom, c.zoom) << c.what;
  }
}

// After "+" added a page, typing "Conti" into its name field gave
// "onti": the field took the keyboard only in the frame of the first key,
// because the loop had stopped drawing before the focus request took hold.
TEST(WindowLoop, TheFirstKeyTypedIntoANewPageNameIsKept) {
  HeadlessLoop loop;
  loop.run();
  // The release lands in the frame after the press, or in the last frame
  // the loop draws before it sleeps (the document is modified by then, so
  // no new title asks for a frame).
  struct Round {
    int held;
    const char* name;
  };
  const Round rounds[] = {{1, "Conti"}, {2, "Costi"}};
  for (std::size_t i = 0; i < std::size(rounds); ++i) {
    const Round& r = rounds[i];
    SCOPED_TRACE(r.name);
    const PageStripView& strip = loop.ui.page_strip;
    loop.click(ImVec2((strip.new_min.x + strip.new_max.x) / 2, (strip.new_min.y + strip.new_max.y) / 2), r.held);
    ASSERT_EQ(loop.app.document.pages.size(), i + 2);
    ASSERT_TRUE(loop.app.page_rename_text);
    loop.type(r.name);
    EXPECT_EQ(loop.app.page_rename_text, r.name);
    loop.press(GLFW_KEY_ENTER);
    EXPECT_FALSE(loop.app.page_rename_text);
    EXPECT_EQ(loop.app.document.pages[i + 1].name, r.name);
  }
}

// A click whose wake-up the loop took for the end of a timed wait: the
// press was drawn, then the loop slept with the release unseen, and the
// button never fired ("Non salvare" did not close the window).
TEST(WindowLoop, AClickAfterATimedWaitStillCompletes) {
  HeadlessLoop loop;
  loop.run();
  const PageStripView& strip = loop.ui.page_strip;
  loop.click(ImVec2((strip.new_min.x + strip.new_max.x) / 2, (strip.new_min.y + strip.new_max.y) / 2), 1,
             /*woken=*/false);
  EXPECT_EQ(loop.app.document.pages.size(), 2u);
}

// A document of one workbook block showing `rows` rows of Foglio1, A1
// selected, drawn by the loop until it sleeps.
void open_sheet(HeadlessLoop& loop, uint32_t rows) {
  ASSERT_TRUE(loop.app.document.add_sheets(1, "Cartella1", {"Foglio1"}, rows, 6));
  loop.app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
  loop.app.sheet_active = true;
  loop.run();
}

// Issue 44: with the grid's column headers scrolled above the view, or the
// window at its smallest, the idle program drew without end (two cores
// busy). In every scroll position and window size the loop goes to sleep.
TEST(WindowLoop, AnIdleGridSleepsInEveryScrollPositionAndWindowSize) {
  for (const uint32_t rows : {6u, 400u}) {
    SCOPED_TRACE(rows);
    HeadlessLoop loop;
    open_sheet(loop, rows);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(640, 600);  // over the page
    for (int notch = 0; notch < 40; ++notch) {
      SCOPED_TRACE(notch);
      io.MouseWheel = -1;
      const int frames = loop.run();
      io.MouseWheel = 0;
      EXPECT_LT(frames, 10) << "the loop kept drawing";
    }
    // The smallest window the program allows (720 x 480), and back.
    for (const ImVec2 size : {ImVec2(900, 600), ImVec2(720, 480), ImVec2(1280, 900)}) {
      SCOPED_TRACE(size.y);
      io.DisplaySize = size;
      EXPECT_LT(loop.run(), 10) << "the loop kept drawing";
    }
  }
}

// Issue 44: the cursor left the drawn grid; typing wrote into a cell out
// of sight. A moved active cell is brought into the page's view, below the
// column headers kept in sight.
TEST(WindowLoop, ThePageFollowsTheActiveCell) {
  HeadlessLoop loop;
  open_sheet(loop, 50);
  struct Step {
    uint32_t row, col;
  };
  for (const Step s : {Step{2999, 3}, Step{10, 0}, Step{99999, 5}, Step{0, 0}}) {
    SCOPED_TRACE(s.row);
    loop.app.go_to_cell({s.row, s.col}, false);
    loop.run();
    ASSERT_TRUE(loop.app.active_cell_rect);
    const paint::Rect cell = *loop.app.active_cell_rect;
    ImGuiWindow* central = ImGui::FindWindowByName("central");
    ASSERT_NE(central, nullptr);
    EXPECT_GE(cell.top, central->InnerRect.Min.y + 20) << "below the column headers";
    EXPECT_LE(cell.bottom, central->InnerRect.Max.y);
    EXPECT_GE(cell.left, central->InnerRect.Min.x);
    EXPECT_LE(cell.right, central->InnerRect.Max.x);
    EXPECT_EQ(loop.app.follow_active_cell, 0);
  }
}

// Typing "7", Enter and an arrow in one quick burst lost the arrow: in the
// frame after Enter the toolkit still reported the closed cell editor as
// holding the keyboard, so the grid let the arrow pass. Each key of the
// burst now moves the active cell as it would typed slowly.
// A sheet of 20 rows with the keys read as the program reads them, and a
// click on B3, which gives the grid the keyboard as the user does: `cell`
// is the click's point.
void open_sheet_at_b3(HeadlessLoop& loop, std::optional<ImVec2>& cell) {
  loop.read_keys = true;
  open_sheet(loop, 20);
  loop.app.go_to_cell({2, 1}, false);
  loop.run();
  ASSERT_TRUE(loop.app.active_cell_rect);
  const paint::Rect at = *loop.app.active_cell_rect;
  cell = ImVec2((at.left + at.right) / 2, (at.top + at.bottom) / 2);
  loop.click(*cell, 1);
}

TEST(WindowLoop, AnArrowRightAfterEnterMovesTheActiveCell) {
  struct Case {
    const char* name;
    int commit;  // the key that ends the entry
    int arrow;
    uint32_t row, col;  // the active cell at the end, from B3
  };
  const Case cases[] = {
      {"Enter then Up", GLFW_KEY_ENTER, GLFW_KEY_UP, 2, 1},
      {"Enter then Right", GLFW_KEY_ENTER, GLFW_KEY_RIGHT, 3, 2},
      {"Enter then Left", GLFW_KEY_ENTER, GLFW_KEY_LEFT, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessLoop loop;
    std::optional<ImVec2> cell;
    open_sheet_at_b3(loop, cell);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(loop.app.sheet_active);
    for (const QueuedInput& e : {QueuedInput{QueuedInput::Kind::Key, GLFW_KEY_7, GLFW_PRESS, 0},
                                 QueuedInput{QueuedInput::Kind::Text, -1, 0, U'7'},
                                 QueuedInput{QueuedInput::Kind::Key, GLFW_KEY_7, GLFW_RELEASE, 0},
                                 QueuedInput{QueuedInput::Kind::Key, c.commit, GLFW_PRESS, 0},
                                 QueuedInput{QueuedInput::Kind::Key, c.commit, GLFW_RELEASE, 0},
                                 QueuedInput{QueuedInput::Kind::Key, c.arrow, GLFW_PRESS, 0},
                                 QueuedInput{QueuedInput::Kind::Key, c.arrow, GLFW_RELEASE, 0}})
      loop.queue.push(e);
    loop.run();
    ASSERT_TRUE(loop.app.sheet_selection);
    EXPECT_EQ(loop.app.sheet_selection->row, c.row);
    EXPECT_EQ(loop.app.sheet_selection->col, c.col);
    EXPECT_EQ(loop.app.document.input_text_at("Foglio1", 2, 1), "7") << "the entry itself is kept";
  }
}

// A dialog clicked outside its text fields (its title, a list) kept the
// grid's keys: letters typed then went into the active cell behind it. The
// dialog with the focus holds them; a click on the grid gives them back.
TEST(WindowLoop, TypingInADialogOutsideItsFieldsLeavesTheCellsAlone) {
  HeadlessLoop loop;
  std::optional<ImVec2> at;
  open_sheet_at_b3(loop, at);
  ASSERT_TRUE(at);
  const ImVec2 cell = *at;
  loop.app.whatif.open = WhatIfTool::GoalSeek;
  loop.run();
  ImGuiWindow* w = ImGui::FindWindowByName("###whatif_window");
  ASSERT_NE(w, nullptr);
  loop.click(ImVec2(w->Pos.x + w->Size.x / 2, w->Pos.y + 6), 1);  // its title bar
  loop.type("x");
  EXPECT_FALSE(loop.app.cell_edit.active());
  EXPECT_EQ(loop.app.document.input_text_at("Foglio1", 2, 1), "");
  // Back on the grid, the same keys go into the cell.
  loop.click(cell, 1);
  loop.type("7");
  loop.press(GLFW_KEY_ENTER);
  EXPECT_EQ(loop.app.document.input_text_at("Foglio1", 2, 1), "7");
}

// Issue 134: with "Salvare le modifiche?" open, letters typed went into the
// active cell behind the dimmed prompt. Every prompt of the window keeps the
// keys: the cell stays as it was, a password prompt's field takes them, and
// Escape answers the prompt.
TEST(WindowLoop, APromptKeepsTheKeysAwayFromTheCellBehindIt) {
  enum class Prompt { Save, Password, Recovery };
  for (const Prompt prompt : {Prompt::Save, Prompt::Password, Prompt::Recovery}) {
    SCOPED_TRACE(static_cast<int>(prompt));
    HeadlessLoop loop;
    ImGui::GetIO().KeyMap[ImGuiKey_Escape] = GLFW_KEY_ESCAPE;
    std::optional<ImVec2> at;
    open_sheet_at_b3(loop, at);
    ASSERT_TRUE(at);
    switch (prompt) {
      case Prompt::Save: loop.app.pending_action = PendingAction{PendingKind::New}; break;
      case Prompt::Password: loop.app.word_password = Application::WordPassword{"/tmp/protetto.docx", "", false}; break;
      case Prompt::Recovery: loop.app.recovery_start_prompt = true; break;
    }
    loop.run();
    loop.type("ab");
    loop.press(GLFW_KEY_DELETE);
    EXPECT_FALSE(loop.app.cell_edit.active());
    EXPECT_EQ(loop.app.document.input_text_at("Foglio1", 2, 1), "");
    if (prompt == Prompt::Password) {
      ASSERT_TRUE(loop.app.word_password);
      EXPECT_EQ(loop.app.word_password->typed, "ab") << "the prompt's own field has the keys";
    }
    loop.press(GLFW_KEY_ESCAPE);
    EXPECT_FALSE(loop.app.pending_action);
    EXPECT_FALSE(loop.app.word_password);
    EXPECT_FALSE(loop.app.recovery_start_prompt);
    // The prompt answered, the same keys go into the cell again.
    loop.click(*at, 1);
    loop.type("7");
    loop.press(GLFW_KEY_ENTER);
    EXPECT_EQ(loop.app.document.input_text_at("Foglio1", 2, 1), "7");
  }
}

// Issue 44: a file opened while the page was scrolled down showed a blank
// page (the view kept the old scroll). A new document shows from its top.
TEST(WindowLoop, AReplacedDocumentShowsFromItsTop) {
  HeadlessLoop loop;
  open_sheet(loop, 400);
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(640, 600);
  for (int notch = 0; notch < 30; ++notch) {
    io.MouseWheel = -1;
    loop.run();
  }
  io.MouseWheel = 0;
  ImGuiWindow* central = ImGui::FindWindowByName("central");
  ASSERT_NE(central, nullptr);
  ImGuiWindow* paper = test::child_window("central", "paper0");
  ASSERT_NE(paper, nullptr);
  ASSERT_GT(central->Scroll.y + paper->Scroll.y, 0) << "the page was scrolled";
  loop.app.document = doc::CompositeDocument::new_empty();
  loop.app.reset_document_state();
  loop.run();
  EXPECT_EQ(central->Scroll.y, 0);
  EXPECT_EQ(paper->Scroll.y, 0);
}

// The saved outer corner was handed to the window system as the
// inner one, so the window crept up by its title bar at every start.
// Issue 69: once a result or error line appeared in a dialog (Ricerca
// obiettivo, the pivot window), its buttons lost their lower half until the
// next input: the toolkit fits a window to new contents a frame later, and
// the loop had gone to sleep. It draws until the window fits.
TEST(WindowLoop, ADialogGrowsToFitAnErrorLine) {
  HeadlessLoop loop;
  loop.app.whatif.open = WhatIfTool::GoalSeek;
  loop.run();
  loop.run(false);  // settled: the loop sleeps with nothing due
  ImGuiWindow* w = ImGui::FindWindowByName("###whatif_window");
  ASSERT_NE(w, nullptr);
  const float before = w->Size.y;
  // What a failed run leaves, as the frame of the click sets it.
  loop.app.whatif.error = "Argomenti non validi: la cella da impostare deve contenere una formula, e questa riga "
                          "lunga va a capo nella finestra.";
  loop.run(false);
  EXPECT_GT(w->Size.y, before);
  EXPECT_LE(w->DC.CursorMaxPos.y, w->Pos.y + w->Size.y) << "the buttons are inside the window";
  // And the loop sleeps again once it fits.
  EXPECT_EQ(loop.run(false), 1);
}

TEST(WindowPlacement, TheFrameIsAddedBackToPlaceTheInnerArea) {
  struct Case {
    WindowPos outer;
    int left, top;
    WindowPos inner;
  };
  for (const Case& c : {Case{{100, 80}, 1, 23, {101, 103}}, Case{{0, 0}, 0, 0, {0, 0}}, Case{{-5, 10}, 4, 4, {-1, 14}}}) {
    const WindowPos got = inner_position_for(c.outer, c.left, c.top);
    EXPECT_EQ(got.x, c.inner.x);
    EXPECT_EQ(got.y, c.inner.y);
  }
}

QueuedInput down(int key) { return {QueuedInput::Kind::Key, key, GLFW_PRESS, 0}; }
QueuedInput up(int key) { return {QueuedInput::Kind::Key, key, GLFW_RELEASE, 0}; }
QueuedInput repeat(int key) { return {QueuedInput::Kind::Key, key, GLFW_REPEAT, 0}; }
QueuedInput typed(char32_t c) { return {QueuedInput::Kind::Text, -1, 0, c}; }
// As the window system sends them, with the modifier flags.
QueuedInput down_with(int key, int mods) { return {QueuedInput::Kind::Key, key, GLFW_PRESS, 0, mods}; }
QueuedInput up_with(int key, int mods) { return {QueuedInput::Kind::Key, key, GLFW_RELEASE, 0, mods}; }

QueuedInput button(int action, float x = 0, float y = 0) {
  return {QueuedInput::Kind::Button, 0, action, 0, -1, x, y};
}
QueuedInput move(float x) { return {QueuedInput::Kind::Move, -1, 0, 0, -1, x, 0}; }

std::string describe(const QueuedInput& e) {
  if (e.kind == QueuedInput::Kind::Button) return std::string("B") + (e.action == GLFW_PRESS ? "v" : "^");
  if (e.kind == QueuedInput::Kind::Move) return "M" + std::to_string(static_cast<int>(e.x));
  if (e.kind == QueuedInput::Kind::Text) return std::string("'") + static_cast<char>(e.character) + "'";
  const char* action = e.action == GLFW_PRESS ? "v" : e.action == GLFW_RELEASE ? "^" : "~";
  return std::to_string(e.key) + action;
}

// Each frame's events, written as "key+action ..." with frames split by "|".
std::string frames_of(std::vector<QueuedInput> events, bool text_field) {
  InputQueue q;
  for (const QueuedInput& e : events) q.push(e);
  std::string out;
  for (int guard = 0; !q.empty() && guard < 100; ++guard) {
    if (!out.empty()) out += " | ";
    std::string frame;
    for (const QueuedInput& e : q.take_frame(text_field)) frame += (frame.empty() ? "" : " ") + describe(e);
    out += frame;
  }
  return out;
}

// Events queued as a user sends them, and the frames they must be split in.
struct FramesCase {
  const char* name;
  std::vector<QueuedInput> events;
  bool text_field;
  std::string frames;
};

void expect_frames(std::span<const FramesCase> cases) {
  for (const FramesCase& c : cases) EXPECT_EQ(frames_of(c.events, c.text_field), c.frames) << c.name;
}

// What is typed into a password field goes through the queue a key and a
// character at a time, a typist's keys (press, character, release) and
// characters alone: no buffer the queue or its frames give back still holds
// one of the characters.
TEST(InputQueue, NoBufferGivenBackHoldsATypedCharacter) {
  constexpr char32_t kKey = U'\U0001F511';
  const QueuedInput telltale = typed(kKey);
  // A character event's own bytes: the character and the flags after it.
  static_assert(offsetof(QueuedInput, mods) == offsetof(QueuedInput, character) + sizeof(char32_t));
  const std::string bytes(reinterpret_cast<const char*>(&telltale.character), sizeof(char32_t) + sizeof(int));
  FreedSecretWatch watch(bytes);
  {
    InputQueue q;
    for (int i = 0; i < 300; ++i) {
      q.push(down_with(GLFW_KEY_K, 0));
      q.push(typed(kKey));
      q.push(up_with(GLFW_KEY_K, 0));
      q.push(typed(kKey));
    }
    std::size_t characters = 0;
    for (int guard = 0; !q.empty() && guard < 10000; ++guard)
      for (const QueuedInput& e : q.take_frame(true)) characters += e.character == kKey;
    EXPECT_EQ(characters, 600u);
  }
  EXPECT_EQ(watch.found(), 0u);
}

TEST(InputQueue, EveryKeyChangeGetsAFrameOfItsOwn) {
  constexpr int kCtrl = GLFW_KEY_LEFT_CONTROL;  // 341
  constexpr int kA = GLFW_KEY_A;                // 65
  constexpr int kB = GLFW_KEY_B;                // 66
  const FramesCase cases[] = {
      {"a chord pressed and released at once", {down(kCtrl), down(GLFW_KEY_EQUAL), up(GLFW_KEY_EQUAL), up(kCtrl)}, false,
       "341v 61v | 61^ 341^"},
      {"Ctrl let go before the key, as xdotool sends Ctrl+A", {down(kCtrl), down(kA), up(kCtrl), up(kA)}, false,
       "341v 65v | 341^ 65^"},
      {"a modifier pressed after the key", {down(kA), down(kCtrl), up(kA), up(kCtrl)}, false, "65v | 341v 65^ | 341^"},
      {"a double tap", {down(kA), up(kA), down(kA), up(kA)}, false, "65v | 65^ | 65v | 65^"},
      {"repeats wait for nothing", {down(kA), repeat(kA), repeat(kA), up(kA)}, false, "65v 65~ 65~ | 65^"},
      {"typing outside a text field", {down(kA), typed('a'), up(kA), down(kB), typed('b'), up(kB)}, false,
       "65v 'a' | 65^ 66v 'b' | 66^"},
      {"typing into a text field keeps keys and text apart",
       {down(kA), typed('a'), up(kA), down(GLFW_KEY_BACKSPACE), up(GLFW_KEY_BACKSPACE), down(kB), typed('b')}, true,
       "65v | 'a' | 65^ 259v | 259^ 66v | 'b'"},
      {"a click waits behind the keys typed before it",
       {down(kA), typed('a'), up(kA), button(GLFW_PRESS), button(GLFW_RELEASE)}, true, "65v | 'a' | 65^ | Bv | B^"},
      {"the keys typed after a click wait for the frame after it",
       {button(GLFW_PRESS), down(kA), typed('a'), up(kA), button(GLFW_RELEASE)}, false, "Bv | 65v 'a' | 65^ | B^"},
      {"a double click changes the button once a frame",
       {button(GLFW_PRESS), button(GLFW_RELEASE), button(GLFW_PRESS), button(GLFW_RELEASE)}, false,
       "Bv | B^ | Bv | B^"},
      {"a drag faster than a frame moves with the button down, then lets go",
       {move(10), button(GLFW_PRESS), move(40), button(GLFW_RELEASE), move(90)}, false, "M10 | Bv | M40 | B^ | M90"},
      {"keys and moves share frames", {down(kA), move(10), typed('a'), up(kA)}, false, "65v M10 'a' | 65^"},
  };
  expect_frames(cases);
}

// The characters typed faster than frames are drawn (a long document, xdotool
// at 20 keys a second) all reach the frame that starts after them, in their
// order; what is more than a plain key keeps its frames.
TEST(InputQueue, TheCharactersWaitingAreTypedInOneFrame) {
  constexpr int kA = GLFW_KEY_A;
  constexpr int kB = GLFW_KEY_B;
  constexpr int kShift = GLFW_MOD_SHIFT;
  auto key = [](int k, char32_t c, int mods = 0) {
    return std::vector<QueuedInput>{down_with(k, mods), typed(c), up_with(k, mods)};
  };
  auto join = [](std::initializer_list<std::vector<QueuedInput>> parts) {
    std::vector<QueuedInput> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const FramesCase cases[] = {
      {"three letters", join({key(kA, 'a'), key(kB, 'b'), key(kA, 'a')}), false, "'a' 'b' 'a'"},
      {"into a text field", join({key(kA, 'a'), key(GLFW_KEY_SPACE, ' '), key(kB, 'B', kShift)}), true, "'a' ' ' 'B'"},
      {"Backspace between letters keeps its place",
       join({key(kA, 'a'), {down_with(GLFW_KEY_BACKSPACE, 0), up_with(GLFW_KEY_BACKSPACE, 0)}, key(kB, 'b')}), true,
       "'a' | 259v | 259^ | 'b'"},
      {"a letter still held waits for its release",
       {down_with(kA, 0), typed('a'), up_with(kA, 0), down_with(kB, 0), typed('b')}, false, "'a' | 66v 'b'"},
      {"Shift+Space is a shortcut", join({key(GLFW_KEY_SPACE, ' ', kShift), key(kA, 'a')}), false,
       "32v ' ' | 32^ 'a'"},
      {"a chord with Alt", join({key(kA, 'a', GLFW_MOD_ALT), key(kB, 'b')}), false, "65v 'a' | 65^ 'b'"},
      {"a click after the letters", join({key(kA, 'a'), key(kB, 'b'), {button(GLFW_PRESS)}}), false, "'a' 'b' | Bv"},
  };
  expect_frames(cases);
}

// Ctrl+Plus sent within one frame (as macro tools and remote
// desktops send it) was lost 3 times out of 3. Queued, the toolkit sees the
// key go down with Ctrl held in one of its frames.
TEST(InputQueue, AFastChordReachesTheToolkit) {
  test::HeadlessUi ui;
  ImGuiIO& io = ImGui::GetIO();
  const std::vector<QueuedInput> chord = {down(GLFW_KEY_LEFT_CONTROL), down(GLFW_KEY_EQUAL), up(GLFW_KEY_EQUAL),
                                          up(GLFW_KEY_LEFT_CONTROL)};
  InputQueue q;
  for (const QueuedInput& e : chord) q.push(e);
  int seen = 0;
  int frames = 0;
  while (!q.empty() || frames < 2) {
    for (const QueuedInput& e : q.take_frame(io.WantTextInput)) feed_toolkit(io, e);
    ui.frame([&] {
      if (ImGui::IsKeyPressed(GLFW_KEY_EQUAL, false) && io.KeyCtrl) ++seen;
    });
    ++frames;
  }
  EXPECT_EQ(seen, 1);
  EXPECT_FALSE(io.KeyCtrl) << "Ctrl is up again at the end";
  EXPECT_FALSE(io.KeysDown[GLFW_KEY_EQUAL]);
  EXPECT_LE(frames, 3);
}

// Typed at full speed into a window's field and then "Chiudi" clicked,
// the end of the address went to the page: the click reached the toolkit at
// once and closed the window while the last keys still waited in the queue.
// Queued too, the click comes after them, where the pointer was.
TEST(InputQueue, AClickWaitsForTheKeysTypedBeforeIt) {
  test::HeadlessUi ui;
  ImGuiIO& io = ImGui::GetIO();
  std::string field;
  std::string page;  // what a focused paragraph would take
  bool open = true;
  ImVec2 close_at;
  InputQueue q;
  const auto frame = [&] {
    for (const QueuedInput& e : q.take_frame(io.WantTextInput)) feed_toolkit(io, e);
    q.apply_pointer(io);
    ui.frame([&] {
      if (!text_field_active())
        for (const ImWchar c : io.InputQueueCharacters) page += static_cast<char>(c);
      if (!open) return;
      test::in_window("PEC", ImVec2(50, 50), ImVec2(300, 120), [&] {
        ImGui::SetNextItemWidth(200);
        ImGui::InputText("##address", &field);
        if (ImGui::Button("Chiudi")) open = false;
        close_at = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                          (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
      });
    });
  };
  frame();
  // Into the field with a click, then the address and the click on "Chiudi",
  // all before the next frame.
  q.pointer_moved(100, 65);
  q.push_button(0, GLFW_PRESS, 0);
  q.push_button(0, GLFW_RELEASE, 0);
  for (int i = 0; i < 4; ++i) frame();
  ASSERT_EQ(field, "");
  const std::string address = "fatture@pec.it";
  for (const char ch : address) {
    q.push({QueuedInput::Kind::Key, GLFW_KEY_A, GLFW_PRESS, 0});
    q.push({QueuedInput::Kind::Text, -1, 0, static_cast<char32_t>(ch)});
    q.push({QueuedInput::Kind::Key, GLFW_KEY_A, GLFW_RELEASE, 0});
  }
  q.pointer_moved(close_at.x, close_at.y);
  q.push_button(0, GLFW_PRESS, 0);
  q.push_button(0, GLFW_RELEASE, 0);
  q.pointer_moved(500, 500);  // the pointer moves on before the click is handed over
  for (int i = 0; i < 200 && !q.empty(); ++i) frame();
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(field, address);
  EXPECT_EQ(page, "");
  EXPECT_FALSE(open) << "the click on Chiudi still lands where it was made";
}

// After Alt+F4 the window manager kept Alt's release, so the save prompt
// read Escape and Enter as Alt+Escape and Alt+Enter and ignored them. The
// next key's own flags say which modifiers are up.
TEST(InputQueue, AModifierReleaseTheWindowNeverSawEndsAtTheNextKey) {
  struct Case {
    const char* name;
    int escape_mods;  // the flags the window system gives the Escape press
    bool alt_after;
  };
  const Case cases[] = {
      {"Alt's release kept by the window manager", 0, false},
      {"Alt still held", GLFW_MOD_ALT, true},
      {"flags not known", -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::HeadlessUi ui;
    ImGuiIO& io = ImGui::GetIO();
    InputQueue q;
    q.push({QueuedInput::Kind::Key, GLFW_KEY_LEFT_ALT, GLFW_PRESS, 0, 0});
    q.push({QueuedInput::Kind::Key, GLFW_KEY_F4, GLFW_PRESS, 0, GLFW_MOD_ALT});
    q.push({QueuedInput::Kind::Key, GLFW_KEY_F4, GLFW_RELEASE, 0, GLFW_MOD_ALT});
    q.push({QueuedInput::Kind::Key, GLFW_KEY_ESCAPE, GLFW_PRESS, 0, c.escape_mods});
    bool plain_escape = false;
    for (int frames = 0; frames < 6; ++frames) {
      for (const QueuedInput& e : q.take_frame(io.WantTextInput)) feed_toolkit(io, e);
      ui.frame([&] {
        if (ImGui::IsKeyPressed(GLFW_KEY_ESCAPE, false) && !io.KeyAlt) plain_escape = true;
      });
    }
    EXPECT_EQ(io.KeyAlt, c.alt_after);
    EXPECT_EQ(plain_escape, !c.alt_after);
  }
}

}  // namespace
}  // namespace tavix
