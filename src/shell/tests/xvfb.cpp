#include "src/shell/tests/xvfb.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <cstring>
#include <thread>
#include <utility>

extern char** environ;

namespace tavix::test {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

Child::Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    stop(SIGKILL);
    pid_ = std::exchange(other.pid_, -1);
  }
  return *this;
}

std::optional<int> Child::wait_exit(Clock::duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (pid_ > 0) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      return status;
    }
    if (r < 0 || Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

void Child::stop(int signal) {
  if (pid_ <= 0) return;
  kill(pid_, signal);
  // A child that does not end on a gentler signal is killed after a while:
  // an X server has been seen to stay in its loop after SIGTERM, and a test's
  // teardown must not wait for it for ever.
  if (signal != SIGKILL && wait_exit(10s)) return;
  if (signal != SIGKILL) kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out, int keep) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int target = out >= 0 ? out : devnull;
    dup2(devnull, 0);
    dup2(target, 1);
    dup2(target, 2);
    if (keep >= 0) fcntl(keep, F_SETFD, 0);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(devnull);
  return pid;
}

std::vector<std::string> environment(const std::vector<std::string>& drop, const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool dropped = false;
    for (const std::string& d : drop) dropped = dropped || d == name;
    if (!dropped) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

namespace {

// X errors (a window that vanished between two requests) must not end the
// test process, which is what Xlib does by default.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// A 32-bit property of a window as Xlib hands it back (longs); empty when it
// is missing or of another type or format.
std::vector<unsigned long> long_property(Display* display, Window window, const char* name, Atom wanted_type,
                                         long max_items) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, max_items, False, wanted_type, &type,
                         &format, &items, &after, &data) == Success &&
      data != nullptr) {
    if (format == 32) {
      const auto* longs = reinterpret_cast<const unsigned long*>(data);
      values.assign(longs, longs + items);
    }
    XFree(data);
  }
  return values;
}

int channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  return static_cast<int>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

}  // namespace

Xvfb::Xvfb() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  const std::vector<std::string> argv = {TAVIX_XVFB, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                         "1400x1000x24", "-nolisten", "tcp", "-noreset"};
  server_ = Child(spawn(argv, environment({}, {}), -1, fds[1]));
  close(fds[1]);
  std::string number;
  const auto deadline = Clock::now() + 30s;
  while (Clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    if (read(fds[0], &c, 1) != 1) break;  // the server died before it was ready
    if (c == '\n') {
      name_ = ":" + number;
      break;
    }
    number += c;
  }
  close(fds[0]);
  if (name_.empty()) return;
  XSetErrorHandler(ignore_x_error);
  display_ = XOpenDisplay(name_.c_str());
}

Xvfb::~Xvfb() {
  if (display_ != nullptr) XCloseDisplay(display_);
  server_.stop(SIGTERM);
}

std::optional<Window> find_viewable_window(Display* display, Window parent, const char* title) {
  Window root = 0;
  Window up = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return std::nullopt;
  std::optional<Window> found;
  for (unsigned i = 0; i < count && !found; ++i) {
    // The title may change once the program runs (it names the document),
    // so the window's class counts as well as its title.
    bool named = false;
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      named = std::strcmp(name, title) == 0;
      XFree(name);
    }
    XClassHint hint{};
    if (XGetClassHint(display, children[i], &hint) != 0) {
      named = named || (hint.res_class != nullptr && std::strcmp(hint.res_class, title) == 0);
      if (hint.res_name != nullptr) XFree(hint.res_name);
      if (hint.res_class != nullptr) XFree(hint.res_class);
    }
    XWindowAttributes attributes{};
    if (named && XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
      found = children[i];
    if (!found) found = find_viewable_window(display, children[i], title);
  }
  if (children != nullptr) XFree(children);
  return found;
}

double Screenshot::share_of(int r, int g, int b) const {
  std::size_t hits = 0;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    if (std::abs(rgb[i] - r) <= 1 && std::abs(rgb[i + 1] - g) <= 1 && std::abs(rgb[i + 2] - b) <= 1) ++hits;
  }
  return rgb.empty() ? 0.0 : static_cast<double>(hits) / static_cast<double>(rgb.size() / 3);
}

std::vector<int> Screenshot::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

void Screenshot::save_png(const std::string& path) const {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
}

std::optional<Screenshot> screenshot(Display* display, Window window, int width, int height) {
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  Screenshot shot{width, height, {}};
  shot.rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      shot.rgb.push_back(static_cast<unsigned char>(channel(pixel, image->red_mask)));
      shot.rgb.push_back(static_cast<unsigned char>(channel(pixel, image->green_mask)));
      shot.rgb.push_back(static_cast<unsigned char>(channel(pixel, image->blue_mask)));
    }
  }
  XDestroyImage(image);
  return shot;
}

void send_close_request(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

std::vector<unsigned long> icon_property(Display* display, Window window) {
  return long_property(display, window, "_NET_WM_ICON", XA_CARDINAL, 1 << 16);
}

WindowManager::WindowManager(const Xvfb& x) {
  if (x.display() == nullptr) return;
  process_ = Child(spawn({TAVIX_OPENBOX}, environment({"DISPLAY"}, {"DISPLAY=" + x.name()}), -1));
  // Openbox names its check window on the root once it manages the screen.
  Display* d = x.display();
  for (auto deadline = Clock::now() + 30s; Clock::now() < deadline && !running_;) {
    running_ = long_property(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).size() == 1;
    if (!running_) std::this_thread::sleep_for(50ms);
  }
}

std::optional<std::pair<int, int>> inner_position(Display* display, Window window) {
  int x = 0, y = 0;
  Window child = 0;
  if (XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) == 0)
    return std::nullopt;
  return std::pair{x, y};
}

std::optional<std::vector<long>> frame_extents(Display* display, Window window) {
  const std::vector<unsigned long> values = long_property(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
  if (values.size() != 4) return std::nullopt;
  return std::vector<long>(values.begin(), values.end());
}

namespace {

// The fields a pointer button or key event shares: its type, the window it
// is sent to on the server's screen, sent now.
template <class InputEvent>
void address_input(InputEvent& event, int type, Display* display, Window window) {
  event.type = type;
  event.display = display;
  event.window = window;
  event.root = DefaultRootWindow(display);
  event.time = CurrentTime;
  event.same_screen = True;
}

void send_button(Display* display, Window window, int x, int y, bool press, unsigned button) {
  XEvent event{};
  address_input(event.xbutton, press ? ButtonPress : ButtonRelease, display, window);
  event.xbutton.x = x;
  event.xbutton.y = y;
  if (auto at = inner_position(display, window)) {
    event.xbutton.x_root = at->first + x;
    event.xbutton.y_root = at->second + y;
  }
  event.xbutton.button = button;
  event.xbutton.state = press ? 0 : (Button1Mask << (button - 1));
  XSendEvent(display, window, True, press ? ButtonPressMask : ButtonReleaseMask, &event);
  XFlush(display);
}

}  // namespace

void move_pointer(Display* display, Window window, int x, int y) {
  XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
  XFlush(display);
}

void click(Display* display, Window window, int x, int y, unsigned button) {
  // The program reads the pointer's place from the server: it is really
  // moved there, and the press follows once a frame has seen it.
  move_pointer(display, window, x, y);
  std::this_thread::sleep_for(300ms);
  send_button(display, window, x, y, true, button);
  std::this_thread::sleep_for(80ms);
  send_button(display, window, x, y, false, button);
}

void send_keys(Display* display, Window window, const std::vector<std::pair<unsigned long, bool>>& keys) {
  unsigned state = 0;
  for (const auto& [symbol, press] : keys) {
    XEvent event{};
    address_input(event.xkey, press ? KeyPress : KeyRelease, display, window);
    event.xkey.keycode = XKeysymToKeycode(display, symbol);
    event.xkey.state = state;  // the modifiers held before this event, as the server reports them
    XSendEvent(display, window, True, press ? KeyPressMask : KeyReleaseMask, &event);
    // The modifier flags follow the modifier keys, as a real keyboard's
    // events carry them (the program reads them to drop a modifier whose
    // release it never saw).
    unsigned mask = 0;
    if (symbol == XK_Control_L || symbol == XK_Control_R) mask = ControlMask;
    if (symbol == XK_Shift_L || symbol == XK_Shift_R) mask = ShiftMask;
    if (symbol == XK_Alt_L || symbol == XK_Alt_R) mask = Mod1Mask;
    if (symbol == XK_Super_L || symbol == XK_Super_R) mask = Mod4Mask;
    if (mask != 0) state = press ? (state | mask) : (state & ~mask);
  }
  XFlush(display);
}

std::string window_title(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(display, "UTF8_STRING", False), &type, &format, &items, &after, &data) == Success &&
      data != nullptr) {
    if (format == 8) title.assign(reinterpret_cast<const char*>(data), items);
    XFree(data);
  }
  return title;
}

double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold spaces; the fields count from after it.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::vector<std::string> fields;
  std::size_t at = close + 2;
  while (at < text.size() && fields.size() < 15) {
    const std::size_t space = text.find(' ', at);
    fields.push_back(text.substr(at, space - at));
    if (space == std::string::npos) break;
    at = space + 1;
  }
  // Fields 14 and 15 of the line (utime, stime) are the 12th and 13th after
  // the name.
  if (fields.size() < 13) return -1;
  long long ticks = 0;
  for (int i : {11, 12}) {
    long long v = 0;
    std::from_chars(fields[static_cast<std::size_t>(i)].data(),
                    fields[static_cast<std::size_t>(i)].data() + fields[static_cast<std::size_t>(i)].size(), v);
    ticks += v;
  }
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void pin_loaded_libraries() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
          static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
        return 0;
      },
      &names);
  // Loaded already, so dlopen only adds the no-unload flag; the handle is
  // never closed on purpose.
  for (const std::string& name : names) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace tavix::test
