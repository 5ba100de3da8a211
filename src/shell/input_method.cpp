#include "src/shell/detail/input_method.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/XKBlib.h>

// GLFW's native access to its X connection (glfw3native.h would also want
// the headers of X extensions this file does not use).
extern "C" Display* glfwGetX11Display(void);

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/text/utf8.h"
#include "src/shell/input_queue.h"
#include "src/shell/password_field.h"
#include "src/shell/shell.h"
#include "src/shell/zoom.h"

namespace tavix {

namespace {

// Each GLFW modifier flag with its X modifier bit: Shift, Lock, Control,
// Mod1 (Alt), Mod2 (Num Lock), Mod4 (Super). Both directions read it.
struct ModifierBit {
  int glfw;
  unsigned int x;
};
constexpr ModifierBit kModifierBits[] = {
    {GLFW_MOD_SHIFT, ShiftMask},  {GLFW_MOD_CAPS_LOCK, LockMask}, {GLFW_MOD_CONTROL, ControlMask},
    {GLFW_MOD_ALT, Mod1Mask},     {GLFW_MOD_NUM_LOCK, Mod2Mask},  {GLFW_MOD_SUPER, Mod4Mask},
};

// GLFW's modifier flags as the X modifier state.
unsigned int x_state(int mods) {
  unsigned int state = 0;
  for (const ModifierBit& m : kModifierBits)
    if ((mods & m.glfw) != 0) state |= m.x;
  return state;
}

// The X modifier state as GLFW's flags.
int glfw_mods(unsigned int state) {
  int mods = 0;
  for (const ModifierBit& m : kModifierBits)
    if ((state & m.x) != 0) mods |= m.glfw;
  return mods;
}

}  // namespace

char32_t keysym_character(std::uint32_t keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return keysym;
  if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) return keysym - 0x01000000;
  return 0;
}

std::unique_ptr<WindowInputMethod> WindowInputMethod::connect(const ime::Environment& environment) {
  std::unique_ptr<ime::Client> client = ime::Client::connect(environment);
  if (client == nullptr) return nullptr;
  return std::make_unique<WindowInputMethod>(std::move(client));
}

WindowInputMethod::QuietWindowSystemMethod::QuietWindowSystemMethod() {
  if (const char* now = std::getenv("XMODIFIERS"); now != nullptr) saved_ = now;
  ::setenv("XMODIFIERS", "@im=none", 1);
}

WindowInputMethod::QuietWindowSystemMethod::~QuietWindowSystemMethod() {
  if (saved_)
    ::setenv("XMODIFIERS", saved_->c_str(), 1);
  else
    ::unsetenv("XMODIFIERS");
}

bool WindowInputMethod::attach(GLFWwindow* window, std::function<void()> wake) {
  Display* display = glfwGetX11Display();
  if (display == nullptr) return false;
  window_ = window;
  display_ = display;
  client_->wake_on_events(std::move(wake));
  return true;
}

bool WindowInputMethod::key(int key, int scancode, int action, int mods) {
  if (display_ == nullptr || scancode <= 0 || scancode > 255) return false;
  if (key > 0) keys_[static_cast<std::size_t>(scancode)] = key;
  auto* display = static_cast<Display*>(display_);
  // The key's symbol in the keyboard's current group with these modifiers.
  XkbStateRec xkb{};
  XkbGetState(display, XkbUseCoreKbd, &xkb);
  // GLFW gives the lock keys' state only when asked to, for every user
  // of its flags; the keyboard's state has it.
  const unsigned int state = x_state(mods) | (xkb.locked_mods & (LockMask | Mod2Mask));
  unsigned int consumed = 0;
  KeySym keysym = NoSymbol;
  if (!XkbLookupKeySym(display, static_cast<KeyCode>(scancode), XkbBuildCoreState(state, xkb.group), &consumed,
                       &keysym) ||
      keysym == NoSymbol)
    return false;
  return client_->key(static_cast<std::uint32_t>(keysym), static_cast<std::uint32_t>(scancode),
                      state, action != GLFW_RELEASE);
}

void WindowInputMethod::take_events(InputQueue& queue, App& app) {
  for (ime::Event& event : client_->take_events()) {
    if (event.kind == ime::Event::Kind::preedit) {
      app.input_method_composition(std::move(event.text));
      continue;
    }
    if (event.kind == ime::Event::Kind::key) {
      // A key handed back, as the window would have queued it: the key of
      // that key code, and on a press the character it types.
      const int key = event.x_keycode < keys_.size() ? keys_[event.x_keycode] : 0;
      const int mods = glfw_mods(event.state);
      if (key > 0) queue.push({QueuedInput::Kind::Key, key, event.pressed ? GLFW_PRESS : GLFW_RELEASE, 0, mods});
      const char32_t c = keysym_character(event.keysym);
      if (event.pressed && c != 0 && (mods & (GLFW_MOD_CONTROL | GLFW_MOD_ALT)) == 0)
        queue.push({QueuedInput::Kind::Text, -1, 0, c});
      continue;
    }
    // Committed text is typed, as the keys would have typed it.
    for (std::size_t i = 0; i < event.text.size();) {
      const char32_t c = utf8::next_or_replacement(event.text, i);
      queue.push({QueuedInput::Kind::Text, -1, 0, c});
    }
  }
}

void WindowInputMethod::after_frame(App& app) {
  if (window_ == nullptr) return;
  // A password field has no input method: nothing composes what it takes.
  client_->focus(glfwGetWindowAttrib(window_, GLFW_FOCUSED) == GLFW_TRUE && !password_field_active() &&
                 !app.masked_field_has_keys());
  const std::optional<InputMethodCaret> caret = app.input_method_caret();
  client_->draw_composition(caret.has_value());
  if (!caret) return;
  // The toolkit's units are the window's divided by the interface zoom.
  const float zoom = std::max(1.0f, interface_zoom());
  int left = 0, top = 0;
  glfwGetWindowPos(window_, &left, &top);
  client_->cursor_location(left + static_cast<int>(std::lround(caret->x * zoom)),
                           top + static_cast<int>(std::lround(caret->y * zoom)),
                           std::max(1, static_cast<int>(std::lround(caret->width * zoom))),
                           std::max(1, static_cast<int>(std::lround(caret->height * zoom))));
}

}  // namespace tavix
