#include "src/shell/detail/keyboard_layout.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

extern "C" Display* glfwGetX11Display(void);

#include "src/shell/detail/input_method.h"

namespace tavix {

std::optional<LayoutKey> KeyboardLayoutReader::read(int scancode, int action, int mods) {
  Display* display = glfwGetX11Display();
  if (display == nullptr || scancode <= 0 || scancode > 255) return std::nullopt;
  const auto code = static_cast<KeyCode>(scancode);
  XkbStateRec xkb{};
  XkbGetState(display, XkbUseCoreKbd, &xkb);
  unsigned int consumed = 0;
  KeySym base = NoSymbol;
  if (!XkbLookupKeySym(display, code, XkbBuildCoreState(0, xkb.group), &consumed, &base)) return std::nullopt;
  // The AltGr key is followed from its own presses, as the Shift is from
  // the event's flags: asking the keyboard for its state now would give
  // the state after keys sent in a burst (xdotool) went up again.
  if (base == XK_ISO_Level3_Shift) {
    alt_graph_down_ = action != GLFW_RELEASE;
    return std::nullopt;
  }
  if (action == GLFW_RELEASE) return std::nullopt;
  const unsigned int level3 = XkbKeysymToModifiers(display, XK_ISO_Level3_Shift);
  unsigned int state = (mods & GLFW_MOD_SHIFT) != 0 ? ShiftMask : 0;
  if (alt_graph_down_) state |= level3;
  KeySym typed = NoSymbol;
  if (!XkbLookupKeySym(display, code, XkbBuildCoreState(state, xkb.group), &consumed, &typed)) return std::nullopt;
  LayoutKey key;
  key.typed = keysym_character(static_cast<std::uint32_t>(typed));
  key.took_shift = (state & consumed & ShiftMask) != 0;
  key.took_alt_graph = level3 != 0 && (state & consumed & level3) != 0;
  key.base = keysym_character(static_cast<std::uint32_t>(base));
  return key;
}

}  // namespace tavix
