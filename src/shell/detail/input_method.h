// The window's keys through the desktop's input-method framework, when one
// answers (src/ime): the keys go to it first, what it commits is typed,
// its composition goes to the application to draw at the caret, and the
// caret's place goes back to it for the candidate window. Without a
// framework the window keeps its window system's own input method.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "src/ime/input_method.h"

struct GLFWwindow;

namespace tavix {

class App;
class InputQueue;

// The character a key symbol types: Latin-1's are their own code, the
// others of Unicode are 0x01000000 above it; 0 for keys that type nothing
// (Return, the arrows).
char32_t keysym_character(std::uint32_t keysym);

class WindowInputMethod {
 public:
  // The client on the framework that answers, else null. Call before the
  // window system starts.
  static std::unique_ptr<WindowInputMethod> connect(const ime::Environment& environment);
  explicit WindowInputMethod(std::unique_ptr<ime::Client> client) : client_(std::move(client)) {}

  // For the window system's start: with a framework of its own, the
  // window's X input method must not also take the keys, so the window
  // system starts with none (the keys' compose sequences stay); the
  // process's setting is put back after, for the programs it starts.
  class QuietWindowSystemMethod {
   public:
    QuietWindowSystemMethod();
    ~QuietWindowSystemMethod();
    QuietWindowSystemMethod(const QuietWindowSystemMethod&) = delete;
    QuietWindowSystemMethod& operator=(const QuietWindowSystemMethod&) = delete;

   private:
    std::optional<std::string> saved_;
  };

  // The window, once made; false when it is not an X window (the keys then
  // never reach the framework). `wake` wakes the window's loop.
  bool attach(GLFWwindow* window, std::function<void()> wake);

  // A key of the window as GLFW reports it: true when the framework took
  // it, and the window drops it and the character it types.
  bool key(int key, int scancode, int action, int mods);

  // Before the frame's input goes to the toolkit: what the framework
  // committed is typed, a key it hands back is queued as the window's own,
  // its composition is handed to `app`.
  void take_events(InputQueue& queue, App& app);

  // After the frame: the window's focus, and where the caret is, as the
  // application gave it for this frame.
  void after_frame(App& app);

 private:
  std::unique_ptr<ime::Client> client_;
  GLFWwindow* window_ = nullptr;
  void* display_ = nullptr;  // the X display
  std::array<int, 256> keys_{};  // GLFW's key for each X key code seen, 0 for none yet
};

}  // namespace tavix
