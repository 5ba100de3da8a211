// The View tab's "Documento Word" and "Dimensione interfaccia" groups in a
// frame without a display: the buttons' size, which one shows as selected,
// and what a click does (the interface size kept in the settings; the Word
// pages shown or not, and only while a Word document is open). And the Home
// tab's paragraph menus: "↕", "A↓Z" and "▣" open their menus.
#include "src/frame_tabs/ribbon_content.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <utility>

#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "src/pageview/page_view.h"
#include "src/ribbon/tab_strip.h"
#include "src/shell/tests/headless_ui.h"
#include "src/shell/zoom.h"

namespace tavix {
namespace {

class ViewTabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_ui_language(FormulaLang::It);
    app.ribbon_tab = static_cast<uint8_t>(ribbon::Tab::View);
  }
  void TearDown() override { set_interface_zoom(1.0f); }
  void frame(ImVec2 at, bool down) { window.frame(at, down); }
  std::optional<std::pair<float, float>> span_of(const char* label, float y) { return window.span_of(label, y, 2); }
  void click(ImVec2 at) { window.click(at); }
  float row_y() const { return ImGui::GetStyle().WindowPadding.y + 20; }

  // A quiet application whose settings writes are counted.
  Application counting_app() {
    AppServices s = AppServices::standard();
    s.load_settings = [] { return AppSettings{}; };
    s.save_settings = [this](const AppSettings& settings) { saved.push_back(settings.interface_zoom); };
    s.choose_save_path = [](std::string_view) { return std::optional<std::string>(); };
    s.choose_export_path = [](const filedialog::FileFilter&, std::string_view) { return std::optional<std::string>(); };
    s.open_with_default_program = [](const std::string&) {};
    return Application::create(s, std::nullopt);
  }

  std::vector<float> saved;
  test::HeadlessUi ui{1400, 400};
  Application app = counting_app();
  test::WindowDriver window{ui, "view_tab", ImVec2(0, 0), ImVec2(1400, 200), [this] { ribbon_tab_content(app); }};
};

TEST_F(ViewTabTest, TheInterfaceSizeButtonsSetTheSizeAndKeepIt) {
  frame(ImVec2(0, 0), false);
  const auto at100 = span_of("100%", row_y());
  const auto at125 = span_of("125%", row_y());
  const auto at150 = span_of("150%", row_y());
  ASSERT_TRUE(at100 && at125 && at150);
  // Large buttons, at least 52 wide, side by side in this order.
  EXPECT_GE(at100->second - at100->first + 2, 52.f);
  EXPECT_GT(at125->first, at100->second);
  EXPECT_GT(at150->first, at125->second);
  click(ImVec2((at150->first + at150->second) / 2, row_y()));
  EXPECT_EQ(app.settings.interface_zoom, 1.5f);
  EXPECT_EQ(interface_zoom(), 1.5f);
  EXPECT_EQ(saved, std::vector<float>{1.5f});
  // The same size again writes nothing.
  click(ImVec2((at150->first + at150->second) / 2, row_y()));
  EXPECT_EQ(saved.size(), 1u);
  click(ImVec2((at100->first + at100->second) / 2, row_y()));
  EXPECT_EQ(interface_zoom(), 1.0f);
  EXPECT_EQ(saved, (std::vector<float>{1.5f, 1.0f}));
}

TEST_F(ViewTabTest, EditInTavixLeavesTheWordPagesWithDiruViDivoToComeBack) {
  app.run_file_action(PendingAction{PendingKind::New, kNewWordDocument, {}});
  ASSERT_TRUE(app.word_view_visible);
  app.ribbon_tab = static_cast<uint8_t>(ribbon::Tab::Home);
  leave_word_pages_view(app);  // "✎  Modifica in Tavix"
  EXPECT_FALSE(app.word_view_visible);
  // The ribbon drawn next is Visualizza, and its "Diru vi Divo" shows the
  // pages again.
  frame(ImVec2(0, 0), false);
  const auto button = span_of("Diru vi Divo", row_y());
  ASSERT_TRUE(button);
  click(ImVec2((button->first + button->second) / 2, row_y()));
  EXPECT_TRUE(app.word_view_visible);
}

TEST(InterfaceSize, SelectedWithinAHundredth) {
  EXPECT_TRUE(interface_size_selected(1.255f, 1.25f));
  EXPECT_TRUE(interface_size_selected(1.0f, 1.0f));
  EXPECT_FALSE(interface_size_selected(1.27f, 1.25f));
  EXPECT_FALSE(interface_size_selected(1.5f, 1.25f));
}

TEST_F(ViewTabTest, TheWordPagesButtonWorksOnlyWithAWordDocumentOpen) {
  frame(ImVec2(0, 0), false);
  const auto button = span_of("Diru vi Divo", row_y());
  ASSERT_TRUE(button);
  const ImVec2 centre((button->first + button->second) / 2, row_y());
  // No Word document: the button is drawn disabled and a click does nothing.
  click(centre);
  EXPECT_FALSE(app.word_view_visible);

  app.run_file_action(PendingAction{PendingKind::New, kNewWordDocument, {}});
  ASSERT_TRUE(app.word_view_visible);
  app.ribbon_tab = static_cast<uint8_t>(ribbon::Tab::View);
  click(centre);
  EXPECT_FALSE(app.word_view_visible) << "the editable view";
  click(centre);
  EXPECT_TRUE(app.word_view_visible) << "Word's pages again";
  EXPECT_EQ(app.status_text, "Vista «Diru vi Divo»: 1 pagine.");
}

// The three small buttons at the ends of the Paragrafo group's rows: each is
// at least 28 x 26 and opens its menu below itself; a choice in the menu
// runs and closes it.
TEST_F(ViewTabTest, TheHomeTabsParagraphButtonsOpenTheirMenus) {
  app.ribbon_tab = static_cast<uint8_t>(ribbon::Tab::Home);
  frame(ImVec2(0, 0), false);
  struct Case {
    const char* id;
    int row;
    std::string_view status;  // after the menu's first entry, no paragraph holding the caret
  };
  const Case cases[] = {
      {"###\u2195", 0, "Fai clic in un paragrafo."},
      {"###A\u2193Z", 1, "Fai clic in un paragrafo dell'elenco da ordinare."},
      {"###\u25A3", 1, "Fai clic in un paragrafo."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ImGuiID id = 0;
    ui.frame([&] {
      test::in_window("view_tab", ImVec2(0, 0), ImVec2(1400, 200), [&] {
        id = ImGui::GetID(c.id);
      });
    });
    // The rows of small buttons: 26 high with 4 between them.
    const float y = ImGui::GetStyle().WindowPadding.y + 13 + c.row * 30;
    std::optional<std::pair<float, float>> span;
    for (float x = 0; x < 1400; x += 2) {
      frame(ImVec2(x, y), false);
      if (ImGui::GetCurrentContext()->HoveredId != id) continue;
      if (!span) span = std::pair{x, x};
      span->second = x;
    }
    ASSERT_TRUE(span);
    EXPECT_GE(span->second - span->first + 2, 28.f);
    app.status_text.clear();
    click(ImVec2((span->first + span->second) / 2, y));
    ASSERT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.size(), 1u) << "the menu did not open";
    ImGuiWindow* menu = ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
    ASSERT_NE(menu, nullptr);
    EXPECT_GE(menu->Pos.y, y + 13) << "below the button";
    // Wide enough for its entries' labels (a menu sized to buttons that
    // fill it shrank to nothing).
    for (int i = 0; i < 3; ++i) frame(ImVec2(0, 0), false);
    EXPECT_GT(menu->Size.x, 80.f);
    // The first button of the menu (under the heading for the line spacing).
    for (float my = menu->Pos.y + 6; my < menu->Pos.y + menu->Size.y && app.status_text.empty(); my += 4)
      click(ImVec2(menu->Pos.x + 16, my));
    EXPECT_EQ(app.status_text, c.status);
    EXPECT_TRUE(ImGui::GetCurrentContext()->OpenPopupStack.empty()) << "the menu stays open";
  }
}

}  // namespace
}  // namespace tavix
