#include "src/shell/input_queue.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cfloat>
#include <cstddef>

#include "src/shell/password_field.h"

namespace tavix {

namespace {

bool is_modifier(int key) { return key >= GLFW_KEY_LEFT_SHIFT && key <= GLFW_KEY_RIGHT_SUPER; }

// How many events from `at` are one typed character: a press of a printable
// key without Ctrl, Alt or Super, its text, and its release, all queued. Such
// a key matters only as its text, so the characters waiting when a frame
// starts are all typed in that frame rather than one a frame behind the
// keyboard. Shift+Space is a shortcut of the grid and keeps its frames.
template <class Queue>
std::size_t typed_key_length(const Queue& queue, std::size_t at) {
  const QueuedInput& press = queue[at];
  if (press.kind != QueuedInput::Kind::Key || press.action != GLFW_PRESS || press.mods < 0) return 0;
  if (press.key < GLFW_KEY_SPACE || press.key > GLFW_KEY_WORLD_2) return 0;
  if ((press.mods & (GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER)) != 0) return 0;
  if (press.key == GLFW_KEY_SPACE && (press.mods & GLFW_MOD_SHIFT) != 0) return 0;
  std::size_t i = at + 1;
  while (i < queue.size() && queue[i].kind == QueuedInput::Kind::Text) ++i;
  if (i == at + 1 || i == queue.size()) return 0;
  const QueuedInput& release = queue[i];
  if (release.kind != QueuedInput::Kind::Key || release.key != press.key || release.action != GLFW_RELEASE) return 0;
  return i + 1 - at;
}

// The layout's reading of each key's last press handed to the toolkit.
std::optional<LayoutKey> layout_keys[GLFW_KEY_LAST + 1];

}  // namespace

std::optional<LayoutKey> layout_key(int glfw_key) {
  if (glfw_key < 0 || glfw_key > GLFW_KEY_LAST) return std::nullopt;
  return layout_keys[glfw_key];
}

void set_layout_key(int glfw_key, const std::optional<LayoutKey>& layout) {
  if (glfw_key >= 0 && glfw_key <= GLFW_KEY_LAST) layout_keys[glfw_key] = layout;
}

InputEvents InputQueue::take_frame(bool text_field_active) {
  InputEvents frame;
  std::vector<int> changed;  // keys that went down or up this frame
  bool typed = false;
  bool key_went_down = false;  // a key other than a modifier, this frame
  bool button_changed = false;
  bool moved = false;
  while (!queue_.empty()) {
    const QueuedInput& next = queue_.front();
    if (next.kind == QueuedInput::Kind::Move) {
      if (button_changed) break;
      moved = true;
      taken_x_ = next.x;
      taken_y_ = next.y;
    } else if (next.kind == QueuedInput::Kind::Button) {
      if (button_changed || moved || typed || !changed.empty()) break;
      button_changed = true;
      if (next.key >= 0 && next.key < kButtons) buttons_down_[next.key] = next.action == GLFW_PRESS;
      taken_x_ = next.x;
      taken_y_ = next.y;
    } else if (const std::size_t typed_key = typed_key_length(queue_, 0);
               typed_key > 0 && std::find(changed.begin(), changed.end(), next.key) == changed.end()) {
      if (button_changed || (text_field_active && !changed.empty())) break;
      typed = true;
      for (std::size_t i = 1; i + 1 < typed_key; ++i) frame.push_back(queue_[i]);
      for (std::size_t i = 0; i < typed_key; ++i) wipe_bytes(&queue_[i], sizeof(QueuedInput));
      queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(typed_key));
      continue;
    } else if (next.kind == QueuedInput::Kind::Key) {
      // A repeat changes no state: it never has to wait.
      const bool change = next.action != GLFW_REPEAT;
      if (change && (button_changed || typed || std::find(changed.begin(), changed.end(), next.key) != changed.end()))
        break;
      // The toolkit reads the modifiers once per frame: Ctrl let go right
      // after F went down (as xdotool sends Ctrl+F) must wait, or F is read
      // without Ctrl.
      if (change && key_went_down && is_modifier(next.key)) break;
      if (change) changed.push_back(next.key);
      if (next.action == GLFW_PRESS && !is_modifier(next.key)) key_went_down = true;
    } else {
      if (button_changed || (text_field_active && !changed.empty())) break;
      typed = true;
    }
    frame.push_back(next);
    wipe_bytes(&queue_.front(), sizeof(QueuedInput));
    queue_.pop_front();
  }
  return frame;
}

void InputQueue::pointer_moved(float x, float y) {
  queued_x_ = x;
  queued_y_ = y;
  // Moves in a row are one move to the last place.
  if (queue_.size() > 0 && queue_.back().kind == QueuedInput::Kind::Move) {
    queue_.back().x = x;
    queue_.back().y = y;
    return;
  }
  QueuedInput move;
  move.kind = QueuedInput::Kind::Move;
  move.x = x;
  move.y = y;
  queue_.push_back(move);
}

void InputQueue::push_button(int button, int action, int mods) {
  queue_.push_back({QueuedInput::Kind::Button, button, action, 0, mods, queued_x_, queued_y_});
}

void InputQueue::apply_pointer(ImGuiIO& io) const {
  bool held = false;
  for (int i = 0; i < kButtons && i < IM_ARRAYSIZE(io.MouseDown); ++i) {
    io.MouseDown[i] = buttons_down_[i];
    held = held || buttons_down_[i];
  }
  if (held || io.MousePos.x > -FLT_MAX) io.MousePos = ImVec2(taken_x_, taken_y_);
}

void feed_toolkit(ImGuiIO& io, const QueuedInput& input) {
  if (input.kind == QueuedInput::Kind::Button || input.kind == QueuedInput::Kind::Move) return;  // apply_pointer's
  if (input.kind == QueuedInput::Kind::Text) {
    io.AddInputCharacter(static_cast<unsigned>(input.character));
    return;
  }
  if (input.key < 0 || input.key >= IM_ARRAYSIZE(io.KeysDown)) return;
  // The reading stays until the key's next press: none is kept for the keys
  // of a password.
  if (input.action != GLFW_RELEASE)
    set_layout_key(input.key, password_field_active() ? std::nullopt : input.layout);
  if (input.action == GLFW_PRESS) io.KeysDown[input.key] = true;
  if (input.action == GLFW_RELEASE) io.KeysDown[input.key] = false;
  // A modifier's release the window never received (the window manager kept
  // it) is read from the next key's flags, which the window system fills
  // from the keyboard as it is. Only releases: a modifier held down shows its
  // own press.
  if (input.mods >= 0 && input.action != GLFW_RELEASE && !is_modifier(input.key)) {
    auto let_go = [&io, &input](int flag, int left, int right) {
      if ((input.mods & flag) != 0) return;
      io.KeysDown[left] = false;
      io.KeysDown[right] = false;
    };
    let_go(GLFW_MOD_CONTROL, GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL);
    let_go(GLFW_MOD_SHIFT, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT);
    let_go(GLFW_MOD_ALT, GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT);
    let_go(GLFW_MOD_SUPER, GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER);
  }
  // The modifiers as the keys held now say, not as the event's flags alone:
  // the flags describe the moment the event was made, frames ago.
  auto down = [&io](int key) { return key < IM_ARRAYSIZE(io.KeysDown) && io.KeysDown[key]; };
  io.KeyCtrl = down(GLFW_KEY_LEFT_CONTROL) || down(GLFW_KEY_RIGHT_CONTROL);
  io.KeyShift = down(GLFW_KEY_LEFT_SHIFT) || down(GLFW_KEY_RIGHT_SHIFT);
  io.KeyAlt = down(GLFW_KEY_LEFT_ALT) || down(GLFW_KEY_RIGHT_ALT);
  io.KeySuper = down(GLFW_KEY_LEFT_SUPER) || down(GLFW_KEY_RIGHT_SUPER);
}

}  // namespace tavix
