// Key and text events of the window, queued as they arrive and handed to the
// toolkit a frame at a time.
//
// The toolkit reads keys as states once per frame: a key pressed and
// released between two frames (12 ms, as macro tools and remote desktops
// send a chord) would never be seen down. So the window's callbacks only
// queue; before each frame `take_frame` hands over the events in order, as
// many as keep every change visible:
//   - a key changes (goes down or up) at most once per frame;
//   - a key change never follows typed text in the same frame;
//   - a modifier (Shift, Ctrl, Alt, Super) never changes after another key
//     went down in the same frame, since the toolkit reads the modifiers
//     as one state per frame;
//   - while a text field has the keyboard, typed text never follows a key
//     change in the same frame, so Backspace and the letters typed around it
//     reach the field in the order they were typed.
// The loop draws without waiting while events are left.
//
// Main thread only (the window's callbacks run inside its event polling).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include <imgui.h>

namespace tavix {

struct QueuedInput {
  enum class Kind : uint8_t { Key, Text };
  Kind kind = Kind::Key;
  // Key: the window system's key code and action (press, release, repeat)
  // as GLFW numbers them.
  int key = -1;
  int action = 0;
  // Text: one typed character.
  char32_t character = 0;
  // Key: the modifier flags the window system gave with the event (GLFW's
  // GLFW_MOD_* bits), or -1 when not known.
  int mods = -1;
};

class InputQueue {
 public:
  void push(const QueuedInput& input) { queue_.push_back(input); }
  bool empty() const noexcept { return queue_.empty(); }

  // This frame's share of the queue, in arrival order (the rules above).
  std::vector<QueuedInput> take_frame(bool text_field_active);

 private:
  std::deque<QueuedInput> queue_;
};

// Hands one event to the toolkit: the key's state and the modifier flags
// that follow from it, or the typed character. A press of any other key
// also lets go of the modifiers its flags say are up: a window manager that
// takes a chord (Alt+F4) keeps the modifier's release, which the window then
// never sees.
void feed_toolkit(ImGuiIO& io, const QueuedInput& input);

}  // namespace tavix
