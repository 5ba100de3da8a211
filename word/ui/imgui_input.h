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

CanvasFrame canvas_frame_from_imgui(ImGuiInputState& state, const Box& rect, Clipboard* clipboard);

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
