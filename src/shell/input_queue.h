// Key, text and pointer events of the window, queued as they arrive and
// handed to the toolkit a frame at a time.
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
//     reach the field in the order they were typed;
//   - a pointer button changes at most once per frame and never in a frame
//     with a key change, typed text or a move of the pointer: a click waits
//     behind the keys typed before it (else a click on "Chiudi" closed a
//     window while the end of what was typed into its field still waited,
//     and those keys went to the page), the keys typed after a click reach
//     the field it activated, and a drag made faster than a frame is seen
//     moving with the button down before the button comes up;
//   - the moves between two button changes are one move, to the last place;
//   - a plain printable key whose press, text and release are all queued is
//     its text alone (no key change), so every character waiting when a
//     frame starts is typed in that frame.
// The loop draws without waiting while events are left.
//
// A key or character is what was typed into a password field as much as
// its text: the queue and the frames it hands over wipe every buffer they
// give back, and an event taken is wiped where it lay.
//
// Main thread only (the window's callbacks run inside its event polling).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include <imgui.h>

#include "common/crypto/crypto.h"
#include "src/shell/keyboard_layout.h"

namespace tavix {

struct QueuedInput {
  enum class Kind : uint8_t { Key, Text, Button, Move };
  Kind kind = Kind::Key;
  // Key: the window system's key code and action (press, release, repeat)
  // as GLFW numbers them. Button: the pointer button's number (0 is the
  // left button) and its action (press or release).
  int key = -1;
  int action = 0;
  // Text: one typed character.
  char32_t character = 0;
  // Key: the modifier flags the window system gave with the event (GLFW's
  // GLFW_MOD_* bits), or -1 when not known.
  int mods = -1;
  // Button and Move: where the pointer was, in the window's coordinates.
  float x = 0;
  float y = 0;
  // Key press: what the keyboard layout typed with it, when read from one.
  std::optional<LayoutKey> layout;
};

// One frame's events.
using InputEvents = std::vector<QueuedInput, WipingAllocator<QueuedInput>>;

class InputQueue {
 public:
  void push(const QueuedInput& input) { queue_.push_back(input); }
  // The pointer's moves as the window's motion events report them, and a
  // button change where the last one left it.
  void pointer_moved(float x, float y);
  void push_button(int button, int action, int mods);
  bool empty() const noexcept { return queue_.empty(); }

  // This frame's share of the queue, in arrival order (the rules above).
  InputEvents take_frame(bool text_field_active);

  // The pointer's buttons and place as the frames taken so far have handed
  // them over: set after the window backend has read the live state, which
  // would run ahead of the queue. A place the backend marks as unknown (the
  // pointer left the window) stays unknown unless a button is held.
  void apply_pointer(ImGuiIO& io) const;

 private:
  static constexpr int kButtons = 5;
  std::deque<QueuedInput, WipingAllocator<QueuedInput>> queue_;
  bool buttons_down_[kButtons] = {};
  float queued_x_ = 0;  // where the last queued move leaves the pointer
  float queued_y_ = 0;
  float taken_x_ = 0;  // where the frames taken so far leave it
  float taken_y_ = 0;
};

// Hands one event to the toolkit (a key press's layout reading to
// `layout_key`): the key's state and the modifier flags
// that follow from it, or the typed character. A press of any other key
// also lets go of the modifiers its flags say are up: a window manager that
// takes a chord (Alt+F4) keeps the modifier's release, which the window then
// never sees.
void feed_toolkit(ImGuiIO& io, const QueuedInput& input);

}  // namespace tavix
