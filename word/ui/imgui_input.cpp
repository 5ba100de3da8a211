/*
 * Turns Dear ImGui's input state into one CanvasFrame: a list of key events, then the pointer, the
 * wheel and the autoscroll input. The key list is built in a fixed order (modifier change, focus
 * loss, keys, typed text, composition), and the autoscroll part reads it back, so it has to come
 * last. The input method's composition, caret area and masked-field mark sit in one static state
 * shared by the free functions, while ImGuiInputState holds what one caller carries between
 * frames.
 */
#include "word/ui/imgui_input.h"

#include <imgui.h>

#include <cmath>

#include "word/engine/text_helpers.h"

namespace tavix::word::ui {

// The ranges count on Key listing A to Z, D0 to D9 and F1 to F12 without gaps: code 67 gives A +
// 67 - 65, which is C. Left and right Shift, Control and Super fold into one key each, but the two
// Alt keys stay apart.
Key key_from_glfw(int code) {
  if (code >= 65 && code <= 90) return static_cast<Key>(static_cast<int>(Key::A) + code - 65);
  if (code >= 48 && code <= 57) return static_cast<Key>(static_cast<int>(Key::D0) + code - 48);
  if (code >= 320 && code <= 329) return static_cast<Key>(static_cast<int>(Key::D0) + code - 320);
  if (code >= 290 && code <= 301) return static_cast<Key>(static_cast<int>(Key::F1) + code - 290);
  switch (code) {
    case 32: return Key::Space;
    case 44: return Key::Comma;
    case 45: return Key::Minus;
    case 46: return Key::Period;
    case 61: return Key::Equals;
    case 91: return Key::OpenBracket;
    case 93: return Key::CloseBracket;
    case 256: return Key::Escape;
    case 257: case 335: return Key::Enter;
    case 258: return Key::Tab;
    case 259: return Key::Backspace;
    case 260: return Key::Insert;
    case 261: return Key::Delete;
    case 262: return Key::Right;
    case 263: return Key::Left;
    case 264: return Key::Down;
    case 265: return Key::Up;
    case 266: return Key::PageUp;
    case 267: return Key::PageDown;
    case 268: return Key::Home;
    case 269: return Key::End;
    case 340: case 344: return Key::ShiftKey;
    case 341: case 345: return Key::ControlKey;
    case 342: return Key::AltLeft;
    case 346: return Key::AltRight;
    case 343: case 347: return Key::SuperKey;
    default: return Key::Other;
  }
}

namespace {

// GLFW's codes of the keys that write a symbol on a US keyboard (the
// apostrophe to the backtick, and the two keys beyond a US keyboard's).
bool is_symbol_code(int code) {
  return (code >= 39 && code <= 96 && !(code >= 48 && code <= 57) && !(code >= 65 && code <= 90)) || code == 161 ||
         code == 162;
}

// The key named by a symbol a key writes unshifted.
Key symbol_key(char32_t c) {
  switch (c) {
    case U',': return Key::Comma;
    case U'[': return Key::OpenBracket;
    case U']': return Key::CloseBracket;
    case U'-': return Key::Minus;
    case U'.': return Key::Period;
    case U'=': return Key::Equals;
    default: return Key::Other;
  }
}

// Leaves out 0 (nothing typed), the space, digits, letters and everything past ASCII, so what
// passes fits in a single char.
bool ascii_symbol(char32_t c) {
  return c > 0x20 && c < 0x7F && !(c >= U'0' && c <= U'9') && !(c >= U'A' && c <= U'Z') && !(c >= U'a' && c <= U'z');
}

// A symbol key is renamed by its unshifted character even when the press types no ASCII symbol,
// hence the order. The symbol carries its own modifiers, less those spent on typing it. Where
// Shift+7 types "/", code 55 keeps Key::D7 and press.mods keeps Shift, while symbol is "/" and
// symbol_mods has no Shift.
void apply_layout(KeyPress& press, int code, const KeyLayout& layout) {
  if (is_symbol_code(code)) press.key = symbol_key(layout.base);
  if (!ascii_symbol(layout.typed)) return;
  press.symbol = std::string(1, static_cast<char>(layout.typed));
  press.symbol_mods = press.mods;
  if (layout.took_shift) press.symbol_mods.shift = false;
  if (layout.took_alt_graph) press.symbol_mods.alt = false;
}

// Until something is set, area_frame is -1 and masked_frame is empty, and neither equals a frame
// number.
struct InputMethodState {
  std::string composition;
  std::optional<InputMethodArea> area;
  int area_frame = -1;  // the toolkit's frame that left the area
  std::optional<std::uint64_t> masked_frame;  // the frame in which a masked field had the keys
};

InputMethodState& input_method() {
  static InputMethodState state;
  return state;
}

}  // namespace

void set_input_method_composition(std::string text) { input_method().composition = std::move(text); }

void note_masked_field_keys(std::uint64_t frame) { input_method().masked_frame = frame; }

bool masked_field_has_keys(std::uint64_t frame) { return input_method().masked_frame == frame; }

void set_input_method_area(const std::optional<InputMethodArea>& area) {
  input_method().area = area;
  input_method().area_frame = ImGui::GetFrameCount();
}

std::optional<InputMethodArea> input_method_area() {
  const InputMethodState& state = input_method();
  // An area counts only in the frame that set it, so a caret left by a canvas that has since lost
  // the keys isn't reported.
  if (state.area_frame != ImGui::GetFrameCount()) return std::nullopt;
  return state.area;
}

CanvasFrame canvas_frame_from_imgui(ImGuiInputState& state, const Box& rect, Clipboard* clipboard,
                                    const KeyLayoutLookup& layout) {
  const ImGuiIO& io = ImGui::GetIO();
  CanvasFrame frame;
  frame.rect = rect;
  frame.time = ImGui::GetTime();
  frame.frame = std::uint64_t(ImGui::GetFrameCount());
  Modifiers mods{.alt = io.KeyAlt, .ctrl = io.KeyCtrl, .shift = io.KeyShift, .primary = io.KeyCtrl};
  frame.mods = mods;
  if (io.KeyMods != io.KeyModsPrev) frame.keys.push_back(ModifiersChange{mods});
  if (io.AppFocusLost) frame.keys.push_back(WindowFocus{false});

  for (int code = 0; code < 512; ++code) {
    bool pressed = ImGui::IsKeyPressed(code, true);
    bool released = ImGui::IsKeyReleased(code);
    if (!pressed && !released) continue;
    Key key = key_from_glfw(code);
    if (pressed) {
      // Alt is excluded because Windows reports AltGr as Ctrl+Alt, and a character typed that way
      // must not act as a clipboard chord.
      bool ctrl_only = mods.primary && !mods.alt;
      if ((key == Key::V && ctrl_only && !mods.shift) || (key == Key::Insert && mods.shift && !mods.primary)) {
        // With nothing to paste, the chord falls through and is sent as an ordinary key press. The
        // clipboard is read only for a paste chord, and a null pointer counts as a default
        // ClipboardData.
        ClipboardData data = clipboard ? clipboard->read() : ClipboardData{};
        // A clipboard without text still pastes what else it holds (a
        // picture, HTML), or says why it can't.
        if (!data.text.empty() || data.html || data.rtf || data.picture || !data.too_large.empty() ||
            !data.failure.empty()) {
          frame.keys.push_back(PasteInput{std::move(data.text)});
          continue;
        }
      }
      if ((key == Key::C && ctrl_only && !mods.shift) || (key == Key::Insert && ctrl_only && !mods.shift)) {
        frame.keys.push_back(CopyInput{});
        continue;
      }
      if (key == Key::X && ctrl_only && !mods.shift) {
        frame.keys.push_back(CutInput{});
        continue;
      }
      // The duration is 0 in the frame a key goes down and positive after, so the third field
      // marks auto-repeat.
      KeyPress press{key, true, io.KeysDownDuration[code] > 0, mods};
      if (layout)
        if (const std::optional<KeyLayout> read = layout(code)) apply_layout(press, code, *read);
      frame.keys.push_back(std::move(press));
    } else {
      frame.keys.push_back(KeyPress{key, false, false, mods});
    }
  }
  std::string text;
  for (ImWchar c : io.InputQueueCharacters) word::append_utf8(text, char32_t(c));
  if (!text.empty()) frame.keys.push_back(TextInput{std::move(text)});
  // The input method's composition, after the text it may have committed.
  if (state.composition != input_method().composition) {
    state.composition = input_method().composition;
    frame.keys.push_back(ImePreedit{state.composition});
  }

  PointerFrame& p = frame.pointer;
  if (ImGui::IsMousePosValid(&io.MousePos)) p.pos = std::pair{io.MousePos.x, io.MousePos.y};
  p.pressed = io.MouseClicked[0];
  p.down = io.MouseDown[0];
  p.released = io.MouseReleased[0];
  // The toolkit gives the click count only in the frame of the press, so it is kept for the
  // release, which may come frames later. It stops at 3: a fifth quick click still reports 3.
  if (p.pressed) state.press_count = std::uint8_t(std::min<int>(io.MouseClickedCount[0], 3));
  if (p.released) p.click_count = state.press_count;
  p.secondary_clicked = io.MouseClicked[1];
  p.mods = mods;
  p.time = frame.time;
  p.double_click_time = io.MouseDoubleClickTime;
  p.click_distance = io.MouseDoubleClickMaxDist;
  p.hovered = p.pos && rect.contains(p.pos->first, p.pos->second);

  WheelInput& w = frame.wheel;
  if (io.MouseWheel != 0 || io.MouseWheelH != 0)
    w.events.push_back(WheelEvent{io.MouseWheelH, io.MouseWheel, WheelUnit::lines, WheelPhase::moved, mods});
  w.time = frame.time;
  w.since_previous = io.DeltaTime;
  w.screen_height = io.DisplaySize.y;
  // Set before the zoom below, which multiplies by it: at 0.005 a point, one line gives exp(1 * 40
  // * 0.005), about 1.22.
  w.points_per_line = 40;
  // The toolkit's own zoom, which the smooth wheel zooms by: Ctrl with the
  // wheel, at the gesture routine's 0.005 a point.
  if (mods.ctrl && (io.MouseWheel != 0 || io.MouseWheelH != 0))
    w.toolkit_zoom = std::exp((io.MouseWheel + io.MouseWheelH) * w.points_per_line * w.zoom_per_point);

  AutoscrollInput& a = frame.autoscroll;
  a.pointer_pos = p.pos;
  a.middle_pressed = io.MouseClicked[2];
  a.press_pos = {io.MouseClickedPos[2].x, io.MouseClickedPos[2].y};
  a.middle_down = io.MouseDown[2];
  a.middle_released = io.MouseReleased[2];
  if (io.MouseClicked[0]) a.other_button = PointerButton::primary;
  else if (io.MouseClicked[1]) a.other_button = PointerButton::secondary;
  else if (io.MouseClicked[3]) a.other_button = PointerButton::extra1;
  else if (io.MouseClicked[4]) a.other_button = PointerButton::extra2;
  // Only key presses count: releases, typed text and clipboard events leave it false.
  bool key_press = false;
  for (const auto& e : frame.keys)
    if (const auto* k = std::get_if<KeyPress>(&e); k && k->pressed) key_press = true;
  a.cancel = a.other_button.has_value() || io.AppFocusLost || key_press || io.MouseWheel != 0 ||
             io.MouseWheelH != 0;
  // Tests buttons held down, not just pressed, and leaves out the middle one, index 2.
  a.held_other = io.MouseDown[0] || io.MouseDown[1] || io.MouseDown[3] || io.MouseDown[4];
  a.frame_time = io.DeltaTime;
  frame.physical_pixels_per_point = io.DisplayFramebufferScale.x > 0 ? io.DisplayFramebufferScale.x : 1;
  state.focused = !io.AppFocusLost;
  return frame;
}

}  // namespace tavix::word::ui
