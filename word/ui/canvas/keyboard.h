// The keyboard of the canvas: a frame's key, text, paste and input-method
// events turned into editor commands.
//
// While the canvas holds the keyboard focus its keys belong to the editor:
// a chord acts once, in the document's own history, never also in the
// application's. The window hands the frame's events in the order it
// received them (`KeyEvent` list); nothing here reads the toolkit directly,
// so the same code runs under tests with synthetic events.
//
// Shortcuts resolve through the session's key bindings
// (`Session::command_for_key`, which follows keyboard customisation):
// the chord text is built as "Mod+Alt+Shift+Key" (Ctrl is "Mod" on Linux);
// with Shift held and no binding for the whole chord, the chord without
// Shift is looked up and a caret motion found that way extends the
// selection. A press that typed a symbol on the user's keyboard layout
// ("=" is Shift+0 on an Italian keyboard) first looks up the chord of that
// symbol, with the modifiers the layout did not spend on typing it.
//
// Alt codes: digits typed on the keypad with Alt alone held collect (at
// most 8) and go out as one `text.typeCode` when Alt goes up; the text
// events the platform sends for the digits, and the character it may
// deliver itself afterwards, are dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "word/doc/char_props.h"
#include "word/doc/document.h"

namespace tavix::word::ui {

class Editor;

struct Modifiers {
  bool alt = false, ctrl = false, shift = false, mac_command = false, primary = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
  // Ctrl on Linux is the primary shortcut modifier.
  static Modifiers ctrl_key() { return {.ctrl = true, .primary = true}; }
};

// The logical keys the editor names; `Other` has no name.
enum class Key : std::uint8_t {
  Other, Down, Left, Right, Up, Escape, Tab, Backspace, Enter, Space, Insert, Delete, Home, End, PageUp, PageDown,
  Comma, OpenBracket, CloseBracket, Minus, Period, Equals,
  D0, D1, D2, D3, D4, D5, D6, D7, D8, D9,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  AltLeft, AltRight, ShiftKey, ControlKey, SuperKey, Paste, Copy, Cut,
};

struct KeyPress {
  Key key = Key::Other;
  bool pressed = true;
  bool repeat = false;
  Modifiers mods;
  // The ASCII symbol the press typed on the keyboard layout (empty for
  // none, and for letters and digits), and the modifiers left once the
  // layout took the Shift or AltGr it typed the symbol with.
  std::string symbol;
  Modifiers symbol_mods;
};
struct TextInput { std::string text; };
struct PasteInput { std::string text; };
struct CopyInput {};
struct CutInput {};
struct ModifiersChange { Modifiers mods; };
struct ImePreedit { std::string text; };
struct ImeCommit { std::string text; };
struct ImeDeleteSurrounding { std::uint32_t before = 0, after = 0; };
struct WindowFocus { bool gained = true; };

using KeyEvent = std::variant<KeyPress, TextInput, PasteInput, CopyInput, CutInput, ModifiersChange, ImePreedit,
                              ImeCommit, ImeDeleteSurrounding, WindowFocus>;

// The keyboard's state in the editor between frames.
struct KeyboardState {
  std::string alt_code_digits;
  bool swallow_next_text = false;
  bool paste_key_down = false;
  bool paste_event_seen = false;
  std::optional<Modifiers> shortcut_modifiers;
  std::optional<std::string> typed_code_echo;
  std::uint8_t typed_code_echo_frames = 0;  // frames since the echo was expected
  std::string ime_preedit;
  std::optional<tavix::word::CharProps> typing_format;
  bool autoformat_notice = false;
};

// The key's name in shortcut texts; none for keys that cannot be bound.
std::optional<std::string_view> key_name(Key key);
// "Mod+", "Ctrl+", "Alt+", "Shift+" (when `include_shift`), then the name.
std::string shortcut_text(const Modifiers& mods, std::string_view name, bool include_shift);
bool is_digit_key(Key key);

// One key press through the key bindings; whether it ran a command.
bool run_shortcut(Editor& editor, Key key, const Modifiers& mods);
// A press that typed `symbol` through the key bindings, before its key's
// own chord: the symbol with the modifiers the layout left (`left`); "+"
// also as Shift and "=", as the shortcut texts write it; then the symbol
// with the Shift that typed it held (the texts write "Mod+Shift+>").
bool run_symbol_shortcut(Editor& editor, std::string_view symbol, const Modifiers& left, const Modifiers& held);
// The frame's events while the canvas holds the focus. `modifiers_now` is
// the modifier set held at the start of the frame.
void handle_canvas_keys(Editor& editor, const std::vector<KeyEvent>& events, const Modifiers& modifiers_now);
// Text typed at the selection (text events and input-method commits).
void type_text(Editor& editor, std::string_view text);

// While the caret is in a text box: the position just after the character
// that anchors it (Escape selects that character, the box); none elsewhere.
std::optional<Pos> text_box_of_focus(const Editor& editor);

}  // namespace tavix::word::ui
