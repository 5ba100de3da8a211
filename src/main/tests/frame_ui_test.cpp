/*
 * Runs whole frames of the user interface without a window and checks what they leave behind. A
 * test sets fields of the Application or a FrameInput, calls run(), and then looks at the returned
 * WindowCommands, the Application or ImGui's own window list. Application and FrameUi live as long
 * as the fixture, so one test can follow a state over several frames; some effects show only in
 * the frame after their cause.
 */
#include "src/main/frame_ui.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <string>

#include "src/main/tests/headless_ui.h"
#include "src/main/translate.h"

namespace tavix {
namespace {

// Settings are neither read from disk nor written; saves are counted through the pointer, so the
// counter must outlive the services.
AppServices quiet_services(int* saves) {
  AppServices s = AppServices::standard();
  s.load_settings = [] { return AppSettings{}; };
  s.save_settings = [saves](const AppSettings&) { ++*saves; };
  return s;
}

class FrameUiTest : public ::testing::Test {
 protected:
  // The interface language is shared by the whole process, so it is set back to Italian for the
  // next test.
  void TearDown() override { set_ui_language(FormulaLang::It); }

  WindowCommands run(const FrameInput& input = {}) {
    WindowCommands commands;
    ui_host.frame([&] { draw_frame(app, input, commands, ui); });
    return commands;
  }

  static ImGuiWindow* window(const char* name) { return ImGui::FindWindowByName(name); }
  static int open_popups() { return ImGui::GetCurrentContext()->OpenPopupStack.Size; }

  // The order of these members matters: the counter and the ImGui context exist before the
  // Application and are destroyed after it.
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
  // The headless display is 1280 by 900, so the status panel ends at 900 and the pages panel rests
  // on top of it.
  EXPECT_FLOAT_EQ(status->Pos.y + status->Size.y, 900);
  EXPECT_FLOAT_EQ(pages->Pos.y + pages->Size.y, status->Pos.y);
  EXPECT_FLOAT_EQ(central->Pos.y + central->Size.y, pages->Pos.y);
  for (ImGuiWindow* w : {band, ribbon, bar, status, pages, central}) EXPECT_FLOAT_EQ(w->Size.x, 1280) << w->Name;
  EXPECT_FLOAT_EQ(app.ribbon_height, ribbon->Size.y);

  app.show_formula_bar = false;
  run();
  EXPECT_FLOAT_EQ(window("central")->Pos.y, ribbon->Pos.y + ribbon->Size.y);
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
  // Marks the document as modified; otherwise closing would have nothing to ask about.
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

TEST_F(FrameUiTest, TitleIsSentOnTheFirstFrameAndAfterChanges) {
  // The title is sent only when it differs from the last one, so an unchanged second frame carries
  // none.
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

}  // namespace
}  // namespace tavix
