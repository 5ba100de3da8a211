// Reading a frame's input from a headless Dear ImGui context.
#include <gtest/gtest.h>

#include <imgui.h>

#include <map>
#include <string>
#include <vector>

#include "word/ui/canvas/keyboard.h"
#include "word/ui/imgui_input.h"
#include "word/ui/tests/fakes.h"

namespace tavix::word::ui {
namespace {

// A headless toolkit, ready for frames.
ImGuiContext* headless_context() {
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written beside the tests
  io.DisplaySize = ImVec2(1000, 800);
  io.DeltaTime = 1.0f / 60;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  return context;
}

struct ImGuiFixture : ::testing::Test {
  ImGuiContext* context = nullptr;
  void SetUp() override { context = headless_context(); }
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


// Two keyboard layouts as the window reads them: for each key (a GLFW key
// code, named by its place on a US keyboard) its character alone, with
// Shift and with AltGr. On the Italian one "=" is Shift+0, "+" sits where
// the US "]" is, "[" and "]" are AltGr with "è" and "+", and the key where
// the US "=" is writes "ì".
struct LayoutChars {
  char32_t plain, shifted, alt_graph;
};
using Layout = std::map<int, LayoutChars>;
const Layout kUs = {{61, {U'=', U'+', 0}},  {48, {U'0', U')', 0}},  {91, {U'[', U'{', 0}},
                    {93, {U']', U'}', 0}},  {45, {U'-', U'_', 0}},  {46, {U'.', U'>', 0}},
                    {66, {U'b', U'B', 0}},  {56, {U'8', U'*', 0}}};
const Layout kItalian = {{61, {U'ì', U'^', 0}},    {48, {U'0', U'=', U'}'}}, {91, {U'è', U'é', U'['}},
                         {93, {U'+', U'*', U']'}},  {47, {U'-', U'_', 0}},    {46, {U'.', U':', 0}},
                         {162, {U'<', U'>', 0}},   {66, {U'b', U'B', 0}},    {56, {U'8', U'(', U'}'}}};

KeyLayoutLookup lookup(const Layout& layout, bool shift, bool alt_graph) {
  return [&layout, shift, alt_graph](int code) -> std::optional<KeyLayout> {
    const auto at = layout.find(code);
    if (at == layout.end()) return std::nullopt;
    const LayoutChars& c = at->second;
    if (alt_graph && c.alt_graph != 0) return KeyLayout{c.alt_graph, false, true, c.plain};
    if (shift && c.shifted != c.plain) return KeyLayout{c.shifted, true, false, c.plain};
    return KeyLayout{c.plain, false, false, c.plain};
  };
}

struct EditorOnToolkit : test::EditorFixture {
  ImGuiContext* context = nullptr;
  void SetUp() override {
    test::EditorFixture::SetUp();
    context = headless_context();
  }
  void TearDown() override {
    ImGui::DestroyContext(context);
    test::EditorFixture::TearDown();
  }
  // One press of `code` with the modifiers held (AltGr shows to the toolkit
  // as a right Alt), read and handled as the canvas does.
  void press(int code, bool ctrl, bool shift, bool alt, bool alt_graph, const Layout& layout) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = ctrl;
    io.KeyShift = shift;
    io.KeyAlt = alt || alt_graph;
    ImGui::NewFrame();
    ImGuiInputState state;
    (void)canvas_frame_from_imgui(state, {0, 0, 1000, 800}, nullptr);  // the modifiers settle
    ImGui::EndFrame();
    io.KeysDown[code] = true;
    ImGui::NewFrame();
    CanvasFrame f = canvas_frame_from_imgui(state, {0, 0, 1000, 800}, nullptr, lookup(layout, shift, alt_graph));
    ImGui::EndFrame();
    io.KeysDown[code] = false;
    handle_canvas_keys(*editor, f.keys, f.mods);
  }
  // What the press did: the newest undo step's name, "equation" when an
  // equation is being edited, "marks" when the formatting marks show, ""
  // for nothing.
  std::string outcome(std::size_t depth_before) {
    if (session().equation_edit()) return "equation";
    if (session().view().marks) return "marks";
    if (session().undo_depth() == depth_before) return "";
    return session().undo().back()->label;
  }
};

// A symbol shortcut matches the character the layout types, with the
// modifiers it needs for it; letters and digits stay where they are, and a
// symbol key that writes no shortcut's symbol runs nothing (on an Italian
// keyboard the "ì" key ran the subscript, Alt+ì the equation, by place).
TEST_F(EditorOnToolkit, SymbolShortcutsFollowTheKeyboardLayout) {
  struct Case {
    const char* what;
    const Layout* layout;
    int code;
    bool ctrl, shift, alt, alt_graph;
    std::string done;
  };
  const std::vector<Case> cases = {
      {"US Alt+=", &kUs, 61, false, false, true, false, "equation"},
      {"US Ctrl+=", &kUs, 61, true, false, false, false, "Subscript"},
      {"US Ctrl+Shift+=", &kUs, 61, true, true, false, false, "Superscript"},
      {"US Ctrl+[", &kUs, 91, true, false, false, false, "Shrink Font 1 Point"},
      {"US Ctrl+]", &kUs, 93, true, false, false, false, "Grow Font 1 Point"},
      {"US Ctrl+Shift+.", &kUs, 46, true, true, false, false, "Increase Font Size"},
      {"US Ctrl+Shift+-", &kUs, 45, true, true, false, false, "Nonbreaking Hyphen"},
      {"US Ctrl+B", &kUs, 66, true, false, false, false, "Bold"},
      {"US Ctrl+Shift+8", &kUs, 56, true, true, false, false, "marks"},
      {"Italian Alt+Shift+0 (=)", &kItalian, 48, false, true, true, false, "equation"},
      {"Italian Ctrl+Shift+0 (=)", &kItalian, 48, true, true, false, false, "Subscript"},
      {"Italian Ctrl++", &kItalian, 93, true, false, false, false, "Superscript"},
      {"Italian Ctrl+AltGr+è ([)", &kItalian, 91, true, false, false, true, "Shrink Font 1 Point"},
      {"Italian Ctrl+AltGr++ (])", &kItalian, 93, true, false, false, true, "Grow Font 1 Point"},
      {"Italian Ctrl+Shift+< (>)", &kItalian, 162, true, true, false, false, "Increase Font Size"},
      {"Italian Ctrl+Shift+- (_)", &kItalian, 47, true, true, false, false, "Nonbreaking Hyphen"},
      {"Italian Ctrl+B", &kItalian, 66, true, false, false, false, "Bold"},
      {"Italian Ctrl+Shift+8", &kItalian, 56, true, true, false, false, "marks"},
      {"Italian Ctrl+ì", &kItalian, 61, true, false, false, false, ""},
      {"Italian Alt+ì", &kItalian, 61, false, false, true, false, ""},
      {"Italian Ctrl+è", &kItalian, 91, true, false, false, false, ""},
  };
  for (const Case& c : cases) {
    make("Ciao");
    ASSERT_TRUE(editor->run_command("select.all", JsonValue::object()));
    const std::size_t depth = session().undo_depth();
    press(c.code, c.ctrl, c.shift, c.alt, c.alt_graph, *c.layout);
    EXPECT_EQ(outcome(depth), c.done) << c.what;
  }
}

}  // namespace
}  // namespace tavix::word::ui
