// The page setup window: the margin limit, the length fields' reading of
// typed text, and the window's fields and answer in a frame without a
// display.
#include "src/frame_windows/page_setup_window.h"
#include "src/frame_windows/paper_sizes.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

#include "src/frame_actions/block_actions.h"
#include "src/shell/tests/headless_ui.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

constexpr float kCm = static_cast<float>(kPixelsPerCm);

// A length is read as a cell reads a typed number in the interface's
// language: in Italian the point groups thousands and is never silently a
// decimal point ("-2.5" was once read as -2.5, "1.234,5" refused).
TEST(PageSetup, LengthNumbersInTheInterfaceLanguageAndNothingNonFinite) {
  const auto italian = [](std::string_view t) { return parse_length_number(t, false); };
  expect_results<std::string_view, std::optional<double>>(italian, {
      {" 12,5 ", 12.5}, {"1,000", 1.0}, {"7", 7.0},   {"+3", 3.0},  {"-2,5", -2.5},      {"1e2", 100.0},
      {"1e400", {}},    {"nan", {}},    {"NaN", {}},  {"inf", {}},  {"-infinity", {}}, {"", {}},
      {"  ", {}},       {"1.234,5", 1234.5}, {"1.234", 1234.0}, {"7cm", {}}, {"abc", {}},
      {"-2.5", {}},     {"2.5", {}},    {"12,5%", {}}, {"2/3", {}}, {"€ 5", {}},
  });
  const auto english = [](std::string_view t) { return parse_length_number(t, true); };
  expect_results<std::string_view, std::optional<double>>(english, {
      {" 12.5 ", 12.5}, {"-2.5", -2.5}, {"1,234.5", 1234.5}, {"7", 7.0}, {"2,5", {}}, {"1e400", {}},
      {"nan", {}},      {"7in", {}},    {"", {}},
  });
}

TEST(PageSetup, LengthsInCentimetresOrInches) {
  EXPECT_EQ(length_text(793.7008f, false), "21,00");
  EXPECT_EQ(length_text(793.7008f, true), "8.27");
  EXPECT_EQ(length_text(NAN, false), "0,00");
  // Typed lengths are clamped to the field's limits and never non-finite.
  EXPECT_NEAR(*length_from_text("10", 0, 7, false), 7 * kCm, 1e-3);
  EXPECT_NEAR(*length_from_text("2,5", 0, 7, false), 2.5f * kCm, 1e-3);
  EXPECT_NEAR(*length_from_text("1", 0, 7, true), 96.0f, 1e-3);
  EXPECT_NEAR(*length_from_text("0.5", 0, 7, true), 48.0f, 1e-3);
  EXPECT_EQ(length_from_text("0.5", 0, 7, false), std::nullopt);
  EXPECT_EQ(*length_from_text("-3", 0, 7, false), 0.0f);
  EXPECT_EQ(length_from_text("1e400", 0, 7, false), std::nullopt);
  EXPECT_EQ(length_from_text("nan", 5, 120, false), std::nullopt);
}

TEST(PageSetup, MarginsAreLimitedToAThirdOfTheShorterSide) {
  struct Case {
    float width, height;
    bool landscape;
    float margin;
    float expected;
  };
  const Case cases[] = {
      {793.7f, 1122.5f, false, 10 * kCm, 793.7f / 3},  // A4: at most 7 cm
      {793.7f, 1122.5f, true, 10 * kCm, 793.7f / 3},   // turned: the smaller side still decides
      {793.7f, 1122.5f, false, -5, 0},
      {793.7f, 1122.5f, false, NAN, 0},
      {793.7f, 1122.5f, false, 72, 72},
      {559.37f, 793.7f, false, 200, 559.37f / 3},  // A5
  };
  for (const Case& c : cases) {
    PageGeometry page;
    page.width = c.width;
    page.height = c.height;
    page.landscape = c.landscape;
    page.margin_top = page.margin_bottom = page.margin_left = page.margin_right = c.margin;
    bound_margins(page);
    EXPECT_NEAR(page.margin_top, c.expected, 1e-3);
    EXPECT_NEAR(page.margin_right, c.expected, 1e-3);
  }
}

TEST(PageSetup, PaperIsRecognisedBySize) {
  PageGeometry page;
  EXPECT_EQ(paper_size_name(page), "A4");
  page.width = 816;
  page.height = 1056;
  EXPECT_EQ(paper_size_name(page), "Letter");
  page.width = 500;
  EXPECT_EQ(paper_size_name(page), "Personalizzato");
  // A page as wide as A4 is tall matches no standard (portrait) size.
  page.width = 1122.5f;
  page.height = 793.7f;
  EXPECT_EQ(paper_size_name(page), "Personalizzato");
}

TEST(PageSetup, FitPageWidthZoom) {
  Application app = test::quiet_app();
  app.available_width = 1000;
  fit_page_width_zoom(app);
  EXPECT_FLOAT_EQ(app.zoom, 1.19f);  // 1000 / (793.7 + 48), to the whole percent
  EXPECT_FLOAT_EQ(document_zoom(), 1.19f);
  app.available_width = 100;
  fit_page_width_zoom(app);
  EXPECT_FLOAT_EQ(app.zoom, 0.5f);
  set_document_zoom(1.0f);
}

class PageSetupUi : public ::testing::Test {
 protected:
  static constexpr int kEnter = 13;
  void SetUp() override { ImGui::GetIO().KeyMap[ImGuiKey_Enter] = kEnter; }

  void frame() {
    ui.frame([&] {
      test::in_window("setup", ImVec2(0, 0), ImVec2(600, 400), [&] {
        answer = draw_page_setup_body(page, false);
      });
    });
  }
  std::optional<ImVec2> locate(ImGuiID id) {
    return test::hover_point([] { return ImRect(0, 0, 600, 400); }, id, ImVec2(8, 4), [&] { frame(); });
  }
  void click(ImVec2 at) {
    test::click(at, [&] { frame(); });
  }
  // Types `text` over the whole content of the field at `at`; Enter ends
  // the edit in the frame after which the caller looks.
  void type_into(ImVec2 at, std::string_view text) {
    click(at);
    ImGui::GetIO().AddInputCharactersUTF8(std::string(text).c_str());
    frame();
    ImGui::GetIO().KeysDown[kEnter] = true;
    frame();
    ImGui::GetIO().KeysDown[kEnter] = false;
  }
  // The id of a length field; the margin fields sit in the grid, whose id
  // scopes theirs.
  ImGuiID field_id(const char* field, bool in_margin_grid = false) {
    ImGuiID id = 0;
    ui.frame([&] {
      ImGui::Begin("setup");
      if (in_margin_grid) ImGui::PushOverrideID(ImGui::GetID("imposta_margini"));
      ImGui::PushID(field);
      id = ImGui::GetID("##len");
      ImGui::PopID();
      if (in_margin_grid) ImGui::PopID();
      ImGui::End();
    });
    return id;
  }

  test::HeadlessUi ui;
  PageGeometry page;
  PageSetupAnswer answer = PageSetupAnswer::None;
};

TEST_F(PageSetupUi, ShrinkingThePageCutsTheMarginsInTheSameFrame) {
  page.margin_top = page.margin_left = 200;
  frame();
  const std::optional<ImVec2> width = locate(field_id("page_width"));
  ASSERT_TRUE(width);
  type_into(*width, "10");
  EXPECT_NEAR(page.width, 10 * kCm, 1e-2);
  EXPECT_NEAR(page.margin_top, 10 * kCm / 3, 1e-2);
  EXPECT_NEAR(page.margin_left, 10 * kCm / 3, 1e-2);
  EXPECT_EQ(page.margin_right, 72.0f);
}

TEST_F(PageSetupUi, ThePaperDropDownShowsTheNameAndItsListSetsTheSize) {
  page.margin_top = 250;
  frame();
  const ImGuiID box = ui.item_id("setup", "##imposta_carta");
  const std::optional<ImVec2> at = locate(box);
  ASSERT_TRUE(at);
  click(*at);
  frame();
  // The list lies below the box: the A5 row is the second one.
  ImGuiWindow* list = ImGui::GetCurrentContext()->NavWindow;
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->Flags & ImGuiWindowFlags_Popup);
  const float row = ImGui::GetTextLineHeightWithSpacing();
  click(ImVec2(list->Pos.x + 20, list->Pos.y + ImGui::GetStyle().WindowPadding.y + row * 1.5f));
  EXPECT_NEAR(page.width, 148 / 25.4 * 96, 0.01);
  EXPECT_NEAR(page.height, 210 / 25.4 * 96, 0.01);
  EXPECT_NEAR(page.margin_top, 148 / 25.4 * 96 / 3, 0.01);  // a third of the new shorter side
  EXPECT_EQ(paper_size_name(page), "A5");
}

TEST_F(PageSetupUi, NonFiniteTextLeavesTheValueAsItWas) {
  frame();
  const std::optional<ImVec2> height = locate(field_id("page_height"));
  ASSERT_TRUE(height);
  for (std::string_view bad : {"1e400", "nan", "abc"}) {
    type_into(*height, bad);
    frame();
    EXPECT_FLOAT_EQ(page.height, 1122.5198f) << bad;
  }
  const std::optional<ImVec2> top = locate(field_id("Superiore:", true));
  ASSERT_TRUE(top);
  type_into(*top, "10");  // above the 7 cm limit of A4
  EXPECT_NEAR(page.margin_top, 793.7008f / 3, 1e-2);
}

TEST(PageSetupWindow, OkAppliesTheCopyAndCancelDropsIt) {
  test::HeadlessUi ui;
  Application app = test::quiet_app();
  for (const bool ok : {true, false}) {
    app.page_setup = PageGeometry{};
    open_page_setup(app);
    app.page_setup_edit->landscape = true;
    // A window that fits its content has its size after a frame or two.
    for (int i = 0; i < 3; ++i) ui.frame([&] { page_setup_window(app); });
    ASSERT_TRUE(app.page_setup_edit) << "the copy stays while the window is open";
    ImGuiWindow* w = ImGui::FindWindowByName("###page_setup");
    ASSERT_NE(w, nullptr);
    const ImGuiID button = w->GetID(ok ? "OK###setup_ok" : "Annulla###setup_cancel");
    std::optional<ImVec2> at;
    for (float y = w->Pos.y + w->Size.y - 1; y > w->Pos.y && !at; y -= 3)
      for (float x = w->Pos.x + 1; x < w->Pos.x + w->Size.x && !at; x += 5) {
        ImGui::GetIO().MousePos = ImVec2(x, y);
        ui.frame([&] { page_setup_window(app); });
        if (ImGui::GetCurrentContext()->HoveredId == button) at = ImVec2(x, y);
      }
    ASSERT_TRUE(at);
    ImGui::GetIO().MouseDown[0] = true;
    ui.frame([&] { page_setup_window(app); });
    ImGui::GetIO().MouseDown[0] = false;
    ui.frame([&] { page_setup_window(app); });
    EXPECT_FALSE(app.page_setup_edit);
    EXPECT_EQ(app.page_setup.landscape, ok);
  }
}

}  // namespace
}  // namespace tavix
