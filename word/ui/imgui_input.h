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

#include "word/ui/canvas_view.h"

namespace tavix::word::ui {

// What the reading keeps between frames.
struct ImGuiInputState {
  std::uint8_t press_count = 0;  // clicks counted at the last primary press
  bool focused = true;
};

CanvasFrame canvas_frame_from_imgui(ImGuiInputState& state, const Box& rect, Clipboard* clipboard);

// The editor's key for a GLFW key code.
Key key_from_glfw(int code);

}  // namespace tavix::word::ui
