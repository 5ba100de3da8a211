// What the user's keyboard layout makes of a key press. The window system
// names keys by where they sit (a US keyboard's places): the key that types
// "=" on a US keyboard is the one that types "ì" on an Italian one, where
// "=" is Shift+0. A shortcut written with a symbol ("Alt+=", "Ctrl+[")
// means the symbol, so its matcher needs the character the layout typed
// and which of the held modifiers the layout spent on typing it.
//
// Main thread only.
#pragma once

#include <optional>

namespace tavix {

struct LayoutKey {
  // The character the press types with the Shift and AltGr held (Ctrl and
  // Alt aside); 0 when it types none (Enter, the arrows, a dead key).
  char32_t typed = 0;
  bool took_shift = false;      // Shift was held and chose `typed`
  bool took_alt_graph = false;  // AltGr was held and chose `typed`
  // The character of the key with no modifier held, 0 for none.
  char32_t base = 0;
};

// The layout's reading of the last press of a key (a GLFW key code) handed
// to the toolkit; none for a key not read from a keyboard layout (no X
// keyboard, a key the frame tests press).
std::optional<LayoutKey> layout_key(int glfw_key);
void set_layout_key(int glfw_key, const std::optional<LayoutKey>& layout);


}  // namespace tavix
