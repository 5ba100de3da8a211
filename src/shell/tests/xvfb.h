// Test support for tests that need a display: a private Xvfb, child
// processes, and reading a window back as pixels.
//
// Include GoogleTest before this header: Xlib defines macros (None, Bool,
// Status) that break GoogleTest's headers.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <csignal>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavix::test {

// A child process, killed and reaped if the test ends before it exits.
class Child {
 public:
  Child() = default;
  explicit Child(pid_t pid) : pid_(pid) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  ~Child() { stop(SIGKILL); }

  pid_t pid() const { return pid_; }
  // The wait status once the child has exited, polling until `timeout`.
  std::optional<int> wait_exit(std::chrono::steady_clock::duration timeout);
  // Sends `signal` and reaps the child; one that is still there 10 s
  // after a signal other than SIGKILL is killed.
  void stop(int signal);

 private:
  pid_t pid_ = -1;
};

// Forks and execs `argv` (argv[0] is a path) with `env`. `out` becomes the
// child's stdout and stderr (-1: /dev/null); `keep` stays open across exec.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out, int keep = -1);

// This process's environment without the variables in `drop`, plus `extra`.
std::vector<std::string> environment(const std::vector<std::string>& drop, const std::vector<std::string>& extra);

// A private X server, 1400 x 1000 at 24 bits, on a display number it picks
// itself (-displayfd): no clash with other servers or with tests running in
// parallel, and the number arrives only once it accepts connections.
class Xvfb {
 public:
  Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  ~Xvfb();

  // Null when the server did not start.
  Display* display() const { return display_; }
  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }

 private:
  Child server_;
  std::string name_;
  Display* display_ = nullptr;
};

// A window manager (openbox) on the display, as a user's desktop has one:
// it frames, places and focuses windows and sends close requests.
class WindowManager {
 public:
  explicit WindowManager(const Xvfb& x);
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  // The manager announced itself on the root window.
  bool running() const { return running_; }

 private:
  Child process_;
  bool running_ = false;
};

// A mapped window whose title or class name is `title`.
std::optional<Window> find_viewable_window(Display* display, Window parent, const char* title);

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // rows top to bottom

  // Share of the pixels within 1 of (r, g, b) in every channel.
  double share_of(int r, int g, int b) const;
  // The colour at (x, y); {-1, -1, -1} outside.
  std::vector<int> at(int x, int y) const;
  void save_png(const std::string& path) const;
};

std::optional<Screenshot> screenshot(Display* display, Window window, int width, int height);

// What a window manager sends when the user closes the window.
void send_close_request(Display* display, Window window);

// The top-left corner of the window's inner area on the screen.
std::optional<std::pair<int, int>> inner_position(Display* display, Window window);

// The frame a window manager put around the window: left, right, top,
// bottom (_NET_FRAME_EXTENTS); none without one.
std::optional<std::vector<long>> frame_extents(Display* display, Window window);

// Moves the pointer to (x, y) of the window, waits for the program to see
// it there, and clicks a button (1 left, 3 right).
void click(Display* display, Window window, int x, int y, unsigned button = 1);

// Moves the pointer to (x, y) of the window: a hover.
void move_pointer(Display* display, Window window, int x, int y);

// Key events as a remote desktop sends them: all at once, no pause between
// them. Each entry is a key symbol and whether it goes down (true) or up.
void send_keys(Display* display, Window window, const std::vector<std::pair<unsigned long, bool>>& keys);

// The window's title as the window manager shows it (_NET_WM_NAME, UTF-8).
std::string window_title(Display* display, Window window);

// The processor time a process has used so far, in seconds (user and
// system, from /proc).
double cpu_seconds(pid_t pid);

// The _NET_WM_ICON property: width, height, then ARGB pixels.
std::vector<unsigned long> icon_property(Display* display, Window window);

// Keeps every library loaded so far in memory until the process ends. The
// Vulkan loader and GLX unload Mesa's drivers at shutdown; blocks the drivers
// keep for the life of the process then lose their last reference (globals
// of the unloaded library) and LeakSanitizer would report them as ours.
// Call once the window's renderer has started.
void pin_loaded_libraries();

}  // namespace tavix::test
