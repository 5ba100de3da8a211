#include "src/frame/frame_ui.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/app/tests/quiet_app.h"
#include "src/shell/tests/headless_ui.h"
#include "src/app/translate.h"

namespace tavix {
namespace {

// The quiet services, counting the times the settings are written.
AppServices quiet_services(int* saves) {
  AppServices s = test::quiet_services();
  s.save_settings = [saves](const AppSettings&) { ++*saves; };
  return s;
}

class FrameUiTest : public ::testing::Test {
 protected:
  void TearDown() override {
    set_ui_language(FormulaLang::It);
    set_document_zoom(1.0f);  // process-wide: later tests draw at 100 %
  }

  WindowCommands run(FrameInput input = {}) {
    WindowCommands commands;
    ui_host.frame([&] { draw_frame(app, input, commands, ui); });
    return commands;
  }

  static ImGuiWindow* window(const char* name) { return ImGui::FindWindowByName(name); }
  static int open_popups() { return ImGui::GetCurrentContext()->OpenPopupStack.Size; }

  // Moves the pointer to `at`, presses and releases the left button: three
  // frames, as a real click spans them.
  void click_at(ImVec2 at) {
    test::click(at, [&] { run(); });
  }
  // Clicks "+", the last control of the status bar, at its right end.
  void click_zoom_in() {
    ImGuiWindow* status = window("status");
    ASSERT_NE(status, nullptr);
    click_at(ImVec2(1280 - 10 - 6, status->Pos.y + status->Size.y / 2));
  }

  int saves = 0;
  test::HeadlessUi ui_host;
  Application app = Application::create(quiet_services(&saves), std::nullopt);
  FrameUi ui;
};

TEST_F(FrameUiTest, PanelsStackInTheirOrderAroundTheCentralArea) {
  run();
  run();  // the bottom panels are placed by the heights of the frame before
  ImGuiWindow* band = window("title_band");
  ImGuiWindow* ribbon = window("ribbon");
  ImGuiWindow* bar = window("formula_bar");
  ImGuiWindow* status = window("status");
  ImGuiWindow* pages = window("pages");
  ImGuiWindow* central = window("central");
  ASSERT_TRUE(band && ribbon && bar && status && pages && central);
  EXPECT_EQ(band->Pos.y, 0);
  EXPECT_FLOAT_EQ(ribbon->Pos.y, band->Size.y);
  EXPECT_FLOAT_EQ(bar->Pos.y, ribbon->Pos.y + ribbon->Size.y);
  EXPECT_FLOAT_EQ(central->Pos.y, bar->Pos.y + bar->Size.y);
  EXPECT_FLOAT_EQ(status->Pos.y + status->Size.y, 900);
  EXPECT_FLOAT_EQ(pages->Pos.y + pages->Size.y, status->Pos.y);
  EXPECT_FLOAT_EQ(central->Pos.y + central->Size.y, pages->Pos.y);
  for (ImGuiWindow* w : {band, ribbon, bar, status, pages, central}) EXPECT_FLOAT_EQ(w->Size.x, 1280) << w->Name;
  EXPECT_FLOAT_EQ(app.ribbon_height, ribbon->Size.y);

  app.show_formula_bar = false;
  run();
  EXPECT_FLOAT_EQ(window("central")->Pos.y, ribbon->Pos.y + ribbon->Size.y);
}

// Issue 137: the first frame, which a large workbook opened at start makes
// long, already draws the title band, the ribbon and the formula bar with
// the page: none of the bands is hidden while it learns its size.
TEST_F(FrameUiTest, TheFirstFrameDrawsEveryBand) {
  run();
  for (const char* name : {"title_band", "ribbon", "formula_bar", "status", "pages"}) {
    ImGuiWindow* w = window(name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_FALSE(w->Hidden) << name;
    EXPECT_GT(w->Size.y, 0) << name;
    EXPECT_GT(w->DrawList->CmdBuffer.Size + w->DrawList->VtxBuffer.Size, 0) << name;
    if (!w->Hidden) {
      EXPECT_LE(w->Pos.y + w->Size.y, 900) << name << " inside the window";
    }
  }
}

TEST_F(FrameUiTest, FormulaBarTakesItsFocusRequestOnlyWhenShown) {
  app.focus_formula_bar = true;
  app.show_formula_bar = false;
  run();
  EXPECT_TRUE(app.focus_formula_bar);
  app.show_formula_bar = true;
  run();
  EXPECT_FALSE(app.focus_formula_bar);
}

TEST_F(FrameUiTest, SavePromptAnswersWithKeysAndClosesAfterDontSave) {
  app.snapshot_for_edit();
  FrameInput close;
  close.viewport.close_requested = true;
  WindowCommands c = run(close);
  EXPECT_TRUE(c.cancel_close);
  ASSERT_TRUE(app.pending_action);
  EXPECT_EQ(open_popups(), 1);

  FrameInput escape;
  escape.keys.escape = true;
  run(escape);
  EXPECT_FALSE(app.pending_action);
  run();
  EXPECT_EQ(open_popups(), 0) << "the prompt closes with its answer";

  // Enter saves; this build's save does not save, so the close is dropped.
  run(close);
  FrameInput enter;
  enter.keys.enter = true;
  run(enter);
  EXPECT_FALSE(app.pending_action);
  EXPECT_FALSE(app.close_confirmed);
  EXPECT_TRUE(app.modified);

  app.pending_action = PendingAction{PendingKind::Close};
  answer_save_prompt(app, SaveAnswer::DontSave);
  EXPECT_TRUE(run().close);
}

// A click on any of the prompt's buttons read as a click outside
// it (Cancel), because on the frame of the press the pressed button held the
// mouse; a modified document could then not be closed.
TEST_F(FrameUiTest, SavePromptAnswersTheButtonClickedAndCancelsOnAClickOutside) {
  enum class Target { Save, Cancel, DontSave, Outside };
  struct Case {
    Target target;
    const char* name;
    bool closes;
  };
  const Case cases[] = {
      {Target::Save, "Salva (saving is not built: the close is dropped)", false},
      {Target::Cancel, "Annulla", false},
      {Target::DontSave, "Non salvare", true},
      {Target::Outside, "outside the prompt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.close_confirmed = false;
    app.pending_action.reset();
    app.snapshot_for_edit();
    FrameInput close;
    close.viewport.close_requested = true;
    EXPECT_TRUE(run(close).cancel_close);
    run();
    run();  // the prompt fits its content a frame after it opens
    ASSERT_TRUE(ui.save_prompt);
    const SavePromptLayout l = *ui.save_prompt;
    auto centre = [](ImVec2 a, ImVec2 b) { return ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2); };
    ImVec2 at;
    switch (c.target) {
      case Target::Save: at = centre(l.save_min, l.save_max); break;
      case Target::Cancel: at = centre(l.cancel_min, l.cancel_max); break;
      case Target::DontSave: at = centre(l.dont_save_min, l.dont_save_max); break;
      case Target::Outside: at = ImVec2(l.window_min.x - 40, l.window_max.y + 40); break;
    }
    click_at(at);
    EXPECT_FALSE(app.pending_action);
    EXPECT_EQ(app.close_confirmed, c.closes);
    EXPECT_EQ(run().close, c.closes);
    EXPECT_EQ(open_popups(), 0) << "the prompt closes with its answer";
    EXPECT_FALSE(ui.save_prompt);
  }
}

// The line naming the file was drawn unwrapped, so a long name ran past the
// card's right edge; it wraps like the question under it.
TEST_F(FrameUiTest, SavePromptKeepsItsWidthWhateverTheFileName) {
  auto prompt_width = [&](const std::string& path) {
    app.file_path = path;
    app.pending_action = PendingAction{PendingKind::Close};
    run();
    run();  // the prompt fits its content a frame after it opens
    EXPECT_TRUE(ui.save_prompt);
    const float width = ui.save_prompt ? ui.save_prompt->window_max.x - ui.save_prompt->window_min.x : 0;
    app.pending_action.reset();
    run();
    return width;
  };
  const float short_name = prompt_width("/tmp/a.tvdoc.json");
  const float long_name = prompt_width("/tmp/relazione-trimestrale-vendite-e-acquisti-della-sede-di-bologna.tvdoc.json");
  EXPECT_GT(short_name, 0);
  EXPECT_EQ(long_name, short_name);
}

TEST_F(FrameUiTest, TitleIsSentOnTheFirstFrameAndAfterChanges) {
  EXPECT_EQ(run().title, "Documento senza nome — Tavix");
  EXPECT_FALSE(run().title);
  app.snapshot_for_edit();
  EXPECT_EQ(run().title, "• Documento senza nome — Tavix");
}

TEST_F(FrameUiTest, HelpKeyAndAboutWindow) {
  FrameInput f1;
  f1.keys.f1 = true;
  run(f1);
  EXPECT_TRUE(app.shortcuts_open);
  EXPECT_NE(window("⌨  Scorciatoie da tastiera###shortcuts"), nullptr);
  app.about_open = true;
  run();
  EXPECT_TRUE(app.about_open);
}

TEST_F(FrameUiTest, LogoOpensAboutAndHistoryButtonsFollowTheStacks) {
  run();
  // The logo sits at the band's left margin (10, 5), 28 points square.
  click_at(ImVec2(24, 19));
  EXPECT_TRUE(app.about_open);

  // Undo is dimmed and ignores clicks while the stack is empty; after an
  // edit it undoes. Buttons: 12 points after the logo, 32 wide, 4 apart.
  const ImVec2 undo_button(10 + 28 + 12 + 32 + 4 + 16, 19);
  app.document.blocks.front().text()->text = "before";
  click_at(undo_button);
  EXPECT_EQ(app.document.blocks.front().text()->text, "before");
  app.snapshot_for_edit();
  app.document.blocks.front().text()->text = "after";
  click_at(undo_button);
  EXPECT_EQ(app.document.blocks.front().text()->text, "before");
  EXPECT_EQ(app.status_text, "Annullato.");
}

TEST_F(FrameUiTest, StatusBarZoomButtons) {
  run();
  run();
  click_zoom_in();
  EXPECT_FLOAT_EQ(app.zoom, 1.1f);
}

// A message longer than the window ran on under the zoom controls and
// pushed them past the window's right end.
TEST_F(FrameUiTest, LongStatusMessageEndsBeforeTheZoomControls) {
  std::string message = "Fattura elettronica non creata:";
  for (int i = 0; i < 12; ++i) message += " Codice destinatario non valido: «» (7 caratteri; 0000000 se si usa la PEC).";
  app.status_text = message;
  run();
  run();
  click_zoom_in();
  EXPECT_FLOAT_EQ(app.zoom, 1.1f) << "the \"+\" button stays at the right end";
  ImGuiWindow* status = window("status");
  EXPECT_LE(status->ContentSize.x, status->Size.x) << "nothing is laid out past the window";

  // The whole message is shown while the pointer rests on it (set again:
  // the click on "+" was the user's next action, which ended it).
  app.status_text = message;
  ImGui::GetIO().MousePos = ImVec2(status->Pos.x + 200, status->Pos.y + status->Size.y / 2);
  ImGui::GetIO().DeltaTime = 1.0f;
  run();
  run();
  ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
  ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
  ASSERT_TRUE(tip != nullptr && tip->Active);
  EXPECT_EQ(app.status_text, message) << "the message itself is not cut";
}

// The scrolling area of the page tabs inside the "pages" panel.
ImGuiWindow* page_tabs() {
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (std::string_view(w->Name).starts_with("pages/page_tabs")) return w;
  return nullptr;
}

bool tooltip_shown() {
  ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
  return w != nullptr && w->Active;
}

// With about 16 pages the first tabs, the "Pagine" label and "+"
// slid off-screen, the active tab was cut, and only Shift with the wheel
// scrolled.
TEST_F(FrameUiTest, PageStripScrollsItsTabsAndKeepsTheActiveOneInView) {
  for (int i = 0; i < 15; ++i) apply_page_action(app, {PageActionKind::New, 0});
  app.page_rename_text.reset();
  ASSERT_EQ(app.document.active_page, 15u);
  for (int i = 0; i < 3; ++i) run();
  ImGuiWindow* tabs = page_tabs();
  ASSERT_NE(tabs, nullptr);
  ImGuiWindow* pages = window("pages");
  // The label before the tabs and "+" after them stay inside the window.
  EXPECT_GT(tabs->Pos.x, pages->Pos.x + 10 + 20);
  EXPECT_LE(tabs->Pos.x + tabs->Size.x + 2 + 28, 1280 - 10 + 0.5f);
  EXPECT_TRUE(tabs->ScrollbarX) << "a scrollbar shows that more tabs exist";
  EXPECT_GT(tabs->ScrollMax.x, 0);
  auto active_in_view = [&] {
    const PageStripView& v = ui.page_strip;
    return v.active_min.x >= tabs->InnerRect.Min.x - 0.5f && v.active_max.x <= tabs->InnerRect.Max.x + 0.5f;
  };
  EXPECT_TRUE(active_in_view()) << "the last page is active and shown whole";
  EXPECT_FLOAT_EQ(tabs->Scroll.x, tabs->ScrollMax.x);

  // The plain wheel scrolls the row back towards the first tab.
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(tabs->Pos.x + tabs->Size.x / 2, tabs->Pos.y + 8);
  run();
  const float before = tabs->Scroll.x;
  io.MouseWheel = 2;
  run();
  io.MouseWheel = 0;
  run();
  EXPECT_LT(tabs->Scroll.x, before);

  // Switching to the first page brings its tab back into view.
  io.MousePos = ImVec2(-1, -1);
  apply_page_action(app, {PageActionKind::Show, 0});
  run();
  run();
  EXPECT_FLOAT_EQ(tabs->Scroll.x, 0);
  EXPECT_TRUE(active_in_view());
}

TEST_F(FrameUiTest, FewPagesShowNoScrollbar) {
  apply_page_action(app, {PageActionKind::New, 0});
  app.page_rename_text.reset();
  for (int i = 0; i < 3; ++i) run();
  ImGuiWindow* tabs = page_tabs();
  ASSERT_NE(tabs, nullptr);
  EXPECT_FALSE(tabs->ScrollbarX);
  EXPECT_EQ(tabs->ScrollMax.x, 0);
}

// The page tab's tooltip appeared at once and covered "+".
TEST_F(FrameUiTest, PageTabTooltipWaitsForItsDelay) {
  for (int i = 0; i < 2; ++i) run();
  ImGuiIO& io = ImGui::GetIO();
  const PageStripView& v = ui.page_strip;
  io.MousePos = ImVec2((v.active_min.x + v.active_max.x) / 2, (v.active_min.y + v.active_max.y) / 2);
  io.DeltaTime = 0.1f;
  for (int i = 0; i < 3; ++i) {
    run();
    EXPECT_FALSE(tooltip_shown()) << "frame " << i;
  }
  io.DeltaTime = 0.3f;
  run();
  run();
  EXPECT_TRUE(tooltip_shown());
  io.DeltaTime = 1.0f / 60.0f;
}

// A page wider than the window (zoom 133 % in a 1000-point
// window) could not be scrolled sideways.
TEST_F(FrameUiTest, PagedViewScrollsSidewaysWhenThePaperIsWider) {
  ImGui::GetIO().DisplaySize = ImVec2(1000, 800);
  struct Case {
    float zoom;
    bool scrolls;
  };
  for (const Case c : {Case{1.0f, false}, Case{1.33f, true}}) {
    app.zoom = c.zoom;
    for (int i = 0; i < 3; ++i) run();
    ImGuiWindow* central = window("central");
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(central->ScrollbarX, c.scrolls) << c.zoom;
    EXPECT_TRUE(central->ScrollbarY) << "the pages scroll up and down";
    if (c.scrolls) {
      // Scrolled to the end, the paper's right edge and a margin show.
      EXPECT_GE(central->ScrollMax.x, 793.7f * c.zoom + 16 * 2 - 1000 - central->ScrollbarSizes.x - 1) << c.zoom;
    }
  }
}

TEST(PickIcon, FirstLargeEnoughElseTheLargest) {
  std::vector<SizedTexture> set;
  for (uint32_t s : {16u, 20u, 24u, 28u, 32u, 40u, 48u, 56u, 64u})
    set.push_back({s, reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(s))});
  struct Case {
    float width, ppp;
    uint32_t expected;
  };
  for (const Case& c : std::vector<Case>{{24, 1.25f, 32}, {100, 1, 64}, {28, 1, 28}, {28, 2, 56}, {1, 1, 16},
                                         {0, 1, 16}, {-5, 1, 16}, {1e30f, 1, 64}}) {
    auto got = pick_icon(set, c.width, c.ppp);
    ASSERT_TRUE(got);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(*got), c.expected) << c.width << " x " << c.ppp;
  }
  EXPECT_FALSE(pick_icon({}, 24, 1));
}

}  // namespace
}  // namespace tavix
