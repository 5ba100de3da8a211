// Step 5 of the per-frame update: keyboard shortcuts, the keys of a sheet
// selection, and the clipboard and typing events, turned into actions before
// any panel is drawn, so a shortcut never reaches a widget of the same frame.
//
// The window layer reads the frame's key presses and events into a
// ShortcutInput (keys named by the character they write on the user's
// layout); `handle_shortcuts` decides, and says which presses it consumed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "src/app/app.h"

namespace tavix {

enum class Key : unsigned char {
  // Letters of the shortcuts, by the character on the user's layout.
  B, D, E, F, H, I, J, L, N, O, P, R, S, U, Y, Z,
  Up, Down, Left, Right, Enter, Tab, F2, Delete, Backspace, Home, Escape,
  End, PageUp, PageDown, F10, Menu,
};

struct KeyPress {
  Key key = Key::Escape;
  bool ctrl = false;  // Ctrl (the Command modifier)
  bool shift = false;
  bool alt = false;
  bool consumed = false;  // set by handle_shortcuts when it took the press
  int code = -1;          // the window system's key, for taking the press from the widgets
};

struct InputEvent {
  enum class Kind : unsigned char { Copy, Cut, Paste, Text };
  Kind kind = Kind::Text;
  std::string text;  // the pasted or typed text
};

struct ShortcutInput {
  std::vector<KeyPress> presses;  // this frame's presses, in order
  std::vector<InputEvent> events;
  bool widget_has_focus = false;  // a text field holds the keyboard
};

struct ShortcutOutput {
  std::optional<std::string> clipboard;  // text for the system clipboard
};

void handle_shortcuts(Application& app, ShortcutInput& input, ShortcutOutput& output);

}  // namespace tavix
