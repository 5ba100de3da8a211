// The window's input of one frame, read from Dear ImGui's state, as the
// canvas takes it (`CanvasFrame`). Call between ImGui::NewFrame and
// ImGui::Render, once a frame, for the editor whose canvas is shown.
//
// The window's backend is GLFW, so the toolkit's key indexes are GLFW's key
// codes (keypad digits count as digits, for Alt codes). As a word processor
// expects, the clipboard chords become clipboard events rather than key
// presses: Ctrl+V and Shift+Insert a paste of the clipboard's text (none
// when it holds no text), Ctrl+C and Ctrl+Insert a copy, Ctrl+X a cut; so a
// chord acts once, in the document.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "word/ui/canvas/canvas_view.h"

namespace tavix::word::ui {

// What the reading keeps between frames.
struct ImGuiInputState {
  std::uint8_t press_count = 0;  // clicks counted at the last primary press
  bool focused = true;
  std::string composition;  // the input method's, as last handed to the canvas
};

// What the user's keyboard layout made of a key's last press, as the window
// read it: the character typed with the Shift and AltGr held (0 for none)
// and whether each was spent on it, and the key's character with no
// modifier (0 for none).
struct KeyLayout {
  char32_t typed = 0;
  bool took_shift = false;
  bool took_alt_graph = false;
  char32_t base = 0;
};
// The layout's reading of a GLFW key code's press; none where the window
// has none (the key then counts by its place, as on a US keyboard).
using KeyLayoutLookup = std::function<std::optional<KeyLayout>(int code)>;

// With a layout, a symbol key is the key of the symbol it writes unshifted
// (the Italian "ì" key, where a US keyboard has "=", names no key), and a
// press that types an ASCII symbol carries it (`KeyPress::symbol`).
CanvasFrame canvas_frame_from_imgui(ImGuiInputState& state, const Box& rect, Clipboard* clipboard,
                                    const KeyLayoutLookup& layout = {});

// The editor's key for a GLFW key code.
Key key_from_glfw(int code);

// The desktop's input method, between the window and the canvas that has
// the keys. The window says what the input method composes; the reading
// above hands a change of it to the canvas as an `ImePreedit` key. The
// canvas that had the keys in a frame leaves its caret's rectangle, which
// the window reads after the frame (a frame without one has none). Main
// thread only.
void set_input_method_composition(std::string text);
void set_input_method_area(const std::optional<InputMethodArea>& area);
std::optional<InputMethodArea> input_method_area();
// A masked field of the editor's dialogs and panes (a password) had the
// keys in the frame numbered `frame` (the interface input's, the toolkit's
// frame count in the window): the window keeps its keys from the input
// method.
void note_masked_field_keys(std::uint64_t frame);
bool masked_field_has_keys(std::uint64_t frame);

}  // namespace tavix::word::ui
