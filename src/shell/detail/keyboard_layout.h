// Reads key presses through the X keyboard (Xkb): the layout's character
// for the key with the Shift and AltGr held, following the AltGr key
// itself, which the window system reports as a right Alt.
#pragma once

#include <optional>

#include "src/shell/keyboard_layout.h"

namespace tavix {

class KeyboardLayoutReader {
 public:
  // A key event as GLFW reports it; none on a release and without an X
  // keyboard.
  std::optional<LayoutKey> read(int scancode, int action, int mods);

 private:
  bool alt_graph_down_ = false;
};

}  // namespace tavix
