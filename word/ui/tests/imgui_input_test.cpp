// Reading a frame's input from a headless Dear ImGui context.
#include <gtest/gtest.h>

#include <imgui.h>

#include "word/ui/imgui_input.h"
#include "word/ui/tests/fakes.h"

namespace tavix::word::ui {
namespace {

struct ImGuiFixture : ::testing::Test {
  ImGuiContext* context = nullptr;
  void SetUp() override {
    context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written beside the tests
    io.DisplaySize = ImVec2(1000, 800);
    io.DeltaTime = 1.0f / 60;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  void TearDown() override { ImGui::DestroyContext(context); }
  void frame() {
    ImGui::NewFrame();
  }
  void end() { ImGui::EndFrame(); }
};

TEST(GlfwKeys, Mapping) {
  EXPECT_EQ(key_from_glfw(65), Key::A);
  EXPECT_EQ(key_from_glfw(90), Key::Z);
  EXPECT_EQ(key_from_glfw(50), Key::D2);
  EXPECT_EQ(key_from_glfw(322), Key::D2);  // keypad, for Alt codes
  EXPECT_EQ(key_from_glfw(301), Key::F12);
  EXPECT_EQ(key_from_glfw(263), Key::Left);
  EXPECT_EQ(key_from_glfw(342), Key::AltLeft);
  EXPECT_EQ(key_from_glfw(47), Key::Other);
}

TEST_F(ImGuiFixture, CtrlVBecomesOnePasteOfTheClipboard) {
  test::FakeClipboard clipboard;
  clipboard.data.text = "incolla";
  ImGuiInputState state;
  ImGuiIO& io = ImGui::GetIO();
  io.KeyCtrl = true;
  io.KeysDown[86] = true;  // V
  frame();
  CanvasFrame f = canvas_frame_from_imgui(state, {0, 0, 1000, 800}, &clipboard);
  end();
  std::size_t pastes = 0, presses = 0;
  for (const auto& e : f.keys) {
    if (const auto* p = std::get_if<PasteInput>(&e)) {
      ++pastes;
      EXPECT_EQ(p->text, "incolla");
    }
    if (std::holds_alternative<KeyPress>(e)) ++presses;
  }
  EXPECT_EQ(pastes, 1u);
  EXPECT_EQ(presses, 0u);
  EXPECT_TRUE(f.mods.primary);
}

TEST_F(ImGuiFixture, TextPointerAndWheel) {
  ImGuiInputState state;
  ImGuiIO& io = ImGui::GetIO();
  io.AddInputCharacter(0xE9);
  io.MousePos = ImVec2(100, 120);
  io.MouseDown[0] = true;
  io.MouseWheel = -1;
  frame();
  CanvasFrame f = canvas_frame_from_imgui(state, {0, 0, 1000, 800}, nullptr);
  end();
  ASSERT_FALSE(f.keys.empty());
  const auto* text = std::get_if<TextInput>(&f.keys.back());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "\xC3\xA9");
  EXPECT_TRUE(f.pointer.pressed);
  EXPECT_TRUE(f.pointer.hovered);
  ASSERT_EQ(f.wheel.events.size(), 1u);
  EXPECT_EQ(std::get<WheelEvent>(f.wheel.events[0]).dy, -1);
  io.MouseDown[0] = false;
  io.MouseWheel = 0;
  frame();
  CanvasFrame up = canvas_frame_from_imgui(state, {0, 0, 1000, 800}, nullptr);
  end();
  EXPECT_TRUE(up.pointer.released);
  EXPECT_EQ(up.pointer.click_count, 1);
}

// The input method's composition reaches the canvas once per change, after
// the text typed in the same frame; the caret's rectangle a canvas leaves
// in a frame is the window's to read in that frame only.
TEST_F(ImGuiFixture, TheInputMethodsCompositionAndCaretPassThrough) {
  ImGuiInputState state;
  const auto composition = [](const CanvasFrame& f) -> std::optional<std::string> {
    std::optional<std::string> seen;
    for (const auto& e : f.keys)
      if (const auto* p = std::get_if<ImePreedit>(&e)) seen = p->text;
    return seen;
  };
  set_input_method_composition("ni");
  frame();
  ImGui::GetIO().AddInputCharacter('a');
  CanvasFrame f = canvas_frame_from_imgui(state, {0, 0, 1000, 800}, nullptr);
  set_input_method_area(InputMethodArea{{{1, 2}, {3, 4}}, {{5, 6}, {6, 28}}});
  ASSERT_TRUE(input_method_area());
  EXPECT_EQ(input_method_area()->cursor.max.y, 28);
  end();
  ASSERT_EQ(f.keys.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<TextInput>(f.keys[0]));
  EXPECT_EQ(composition(f), "ni");

  frame();
  f = canvas_frame_from_imgui(state, {0, 0, 1000, 800}, nullptr);
  EXPECT_FALSE(composition(f));          // unchanged: not handed over again
  EXPECT_FALSE(input_method_area());     // no canvas left one in this frame
  end();

  set_input_method_composition("");
  frame();
  f = canvas_frame_from_imgui(state, {0, 0, 1000, 800}, nullptr);
  end();
  EXPECT_EQ(composition(f), "");
}

}  // namespace
}  // namespace tavix::word::ui
