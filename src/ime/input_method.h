// The window's client of the desktop's input-method framework: IBus on its
// own bus, or the IBus interface on the session bus (Fcitx 5 serves it,
// and IBus's portal does). The window's window system (GLFW on X) hands
// only committed text to the program and shows a composition in the input
// method's own window; talking to the framework directly, the program gets
// the composition to draw at its caret and tells the framework where that
// caret is, for the candidate window.
//
// One input context per window: the window hands every key press and
// release to `key` and drops the key (and its typed character) when the
// framework takes it; each frame it takes the framework's events (text
// committed, the composition changed) and says where the caret is. Main
// thread only, except `wake_on_events`'s callback, which runs on a thread
// of the client's own. Nothing typed is logged.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::ime {

// Where the framework is found.
struct Environment {
  std::string ibus_address;          // $IBUS_ADDRESS; empty: IBus's address file names it
  std::filesystem::path config_home;  // $XDG_CONFIG_HOME, else ~/.config
  std::string machine_id;            // this machine's D-Bus id
  std::string display;               // $DISPLAY
  std::string session_bus_address;   // empty: the user's session bus as the desktop sets it
  // The process's own: its environment variables and the machine id file.
  static Environment of_process();
};

// What the framework said since the last frame, in order.
struct Event {
  enum class Kind : std::uint8_t { commit, preedit, key };
  Kind kind = Kind::commit;
  // commit: the text to type; preedit: the composition now shown, empty
  // when it ends.
  std::string text;
  // key: a key the framework took and hands back for the window to act on
  // as its own (an engine passes Return or Backspace on when it has nothing
  // composed): the X key symbol, the X key code, the X modifier state and
  // whether it goes down.
  std::uint32_t keysym = 0;
  std::uint32_t x_keycode = 0;
  std::uint32_t state = 0;
  bool pressed = true;
};

class Client {
 public:
  // The client on the first framework that answers: IBus's own bus, then
  // the IBus interface on the session bus. Null when none does (the window
  // keeps its window system's own input method then).
  static std::unique_ptr<Client> connect(const Environment& environment);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // "IBus" or "IBus portal" (the interface on the session bus).
  std::string_view framework() const;

  // A key of the window: its X key symbol, its X key code (the framework
  // is given it less 8, as the evdev code), the X modifier state, and
  // whether it went down (a repeat is a press). True when the framework
  // took it: the window then drops it and the character it types. A
  // framework that does not answer in time has not taken it.
  bool key(std::uint32_t keysym, std::uint32_t x_keycode, std::uint32_t state, bool pressed);

  // The window gained or lost the keyboard.
  void focus(bool focused);

  // Where the caret is on the screen (the window's place plus the caret's
  // rectangle in it), sent when it changed.
  void cursor_location(int x, int y, int width, int height);

  // Whether the window draws the composition (it does from the start):
  // where it cannot (a field of a dialog), the framework shows it in its
  // own window.
  void draw_composition(bool drawn);

  // Reads the bus without waiting and hands over the events that arrived.
  std::vector<Event> take_events();

  // `wake` is called (on a thread of the client's) when the framework
  // sends something while the window waits, so that the window takes the
  // events at once; once per arrival until `take_events` runs.
  void wake_on_events(std::function<void()> wake);

  struct State;

 private:
  explicit Client(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tavix::ime
