// Runs the real program in a private Xvfb, once with OpenGL and once with
// Vulkan (Mesa's software drivers: there is no GPU under Xvfb), and checks
// what a user would see: a window named "Tavix" with the program's size,
// minimum size and icon, a drawn frame (the clear colour, not an unpainted
// window), and a clean exit with status 0 when the window manager's close
// request arrives. Neither run may fall back to the other renderer; a third
// run hides every Vulkan driver and expects the reported fall-back to OpenGL.
//
// Under a window manager (openbox), as a user meets the program: the save
// prompt answers the button clicked after a close request, the idle window
// uses no processor time (the figure is printed), the window stays where it
// was over restarts, and a key chord sent all at once is not lost.
// A workbook block takes typing in both renderers: A1 clicked, a word typed
// and Enter pressed show the word in A1 and the selection on A2.
// A cell clicked shows its reference in the name box; a ribbon tab clicked
// takes the accent line. The About window opens from the logo and closes
// with its button. File ▸ Esporta e stampa ▸ Word writes the typed
// paragraph into a Word file where the save dialog said.
// A column chart in a workbook block is drawn over the grid in both
// renderers; so are a shape and a picture, and a click selects the shape.
// Dati ▸ Fonte esterna imports a table of a SQLite file into a new sheet
// that, saved and opened again, still shows its source. Dati ▸ Analisi di
// simulazione ▸ Ricerca obiettivo, filled in and run, changes the cells.
// Screenshots are kept beside the test program as its output.
#include <gtest/gtest.h>

#include "src/shell/tests/xvfb.h"

#include "common/package/zip_reader.h"
#ifdef TAVIX_DBUS_DAEMON
#include "src/ime/tests/stand_in.h"
#endif

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavix::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Generous: the program is built with sanitizers and Vulkan runs on the CPU.
constexpr auto kWindowTimeout = 90s;
constexpr auto kFrameTimeout = 30s;
constexpr auto kExitTimeout = 30s;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A home folder of its own per run: the program reads its settings file
// from there (a saved placement in the real one would change the window).
struct Home {
  std::string path;
  Home() {
    path = ::testing::TempDir() + "tavix_smoke_home_XXXXXX";
    if (mkdtemp(path.data()) == nullptr) path.clear();
  }
  ~Home() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  Home(const Home&) = delete;
  Home& operator=(const Home&) = delete;
  std::string settings_file() const { return path + "/.config/Tavix/impostazioni.json"; }
  void write_settings(const std::string& text) const {
    std::filesystem::create_directories(path + "/.config/Tavix");
    std::ofstream(settings_file(), std::ios::binary) << text;
  }
};

// The real program on the display, its output in a log file.
class Program {
 public:
  Program() = default;  // not started yet
  Program(const Xvfb& x, const std::string& label, const Home& home, const std::vector<std::string>& env,
          const char* exe = TAVIX_EXE, const std::vector<std::string>& args = {}) {
    start(x, label, home, env, exe, args);
  }
  ~Program() {
    if (!log_path_.empty()) std::remove(log_path_.c_str());
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  void start(const Xvfb& x, const std::string& label, const Home& home, const std::vector<std::string>& env,
             const char* exe = TAVIX_EXE, const std::vector<std::string>& args = {}) {
    log_path_ = ::testing::TempDir() + "tavix_smoke_" + label + "_" + std::to_string(getpid()) + ".log";
    const int log = open(log_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log < 0) return;
    // Mesa's drivers keep allocations until exit by design, so the program
    // runs without leak checking here; our own code's leaks are the unit
    // tests' job.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string asan_options = asan != nullptr && asan[0] != '\0' ? std::string(asan) + ":" : std::string();
    asan_options += "detect_leaks=0";
    std::vector<std::string> extra = {"DISPLAY=" + x.name(), "ASAN_OPTIONS=" + asan_options, "HOME=" + home.path};
    extra.insert(extra.end(), env.begin(), env.end());
    std::vector<std::string> drop = {"DISPLAY",          "WAYLAND_DISPLAY", "TAVIX_OPENGL", "TAVIX_SOFTWARE",
                                     "ASAN_OPTIONS",     "VK_ICD_FILENAMES", "VK_DRIVER_FILES", "APPDATA",
                                     "XDG_CONFIG_HOME",  "XDG_STATE_HOME",  "HOME"};
    // A variable the run sets replaces the test's own (PATH, for one).
    for (const std::string& e : env) drop.push_back(e.substr(0, e.find('=')));
    std::vector<std::string> argv = {exe};
    argv.insert(argv.end(), args.begin(), args.end());
    child_ = Child(spawn(argv, environment(drop, extra), log));
    close(log);
  }

  Child& child() { return child_; }
  std::string output() const { return "\nprogram output:\n" + read_file(log_path_); }
  std::string log() const { return read_file(log_path_); }

  // The program's window once it is mapped; none when the program exited
  // or no window came in time (the reason is a test failure).
  std::optional<Window> wait_window(Display* d) {
    for (auto deadline = Clock::now() + kWindowTimeout; Clock::now() < deadline;) {
      if (std::optional<Window> w = find_viewable_window(d, DefaultRootWindow(d), "Tavix")) return w;
      if (auto status = child_.wait_exit(0s)) {
        ADD_FAILURE() << "the program exited before showing its window, status " << *status << output();
        return std::nullopt;
      }
      std::this_thread::sleep_for(50ms);
    }
    ADD_FAILURE() << "no window named Tavix appeared" << output();
    return std::nullopt;
  }

 private:
  std::string log_path_;
  Child child_;
};

// Screenshots until `ready` holds for one, or the time runs out; the last
// one either way.
template <typename Ready>
std::optional<Screenshot> shot_when(Display* d, Window w, Ready&& ready, Clock::duration timeout = kFrameTimeout) {
  XWindowAttributes attributes{};
  std::optional<Screenshot> shot;
  for (auto deadline = Clock::now() + timeout; Clock::now() < deadline;) {
    if (XGetWindowAttributes(d, w, &attributes) == 0) return std::nullopt;
    shot = screenshot(d, w, attributes.width, attributes.height);
    if (shot && ready(*shot)) break;
    std::this_thread::sleep_for(100ms);
  }
  return shot;
}

// The empty document is drawn: the blue title band at the top, the grey
// status line at the bottom and a white sheet of paper on the grey central
// area.
bool shows_document(const Screenshot& shot) {
  const std::vector<int> band = {0x2B, 0x57, 0x9A};
  const std::vector<int> status = {0xF3, 0xF4, 0xF6};
  const std::vector<int> central = {0xE6, 0xE8, 0xEC};
  const std::vector<int> paper = {0xFF, 0xFF, 0xFF};
  return shot.at(shot.width - 3, 3) == band && shot.at(shot.width - 60, shot.height - 5) == status &&
         shot.at(5, shot.height / 2) == central && shot.at(shot.width / 2, shot.height / 2) == paper;
}

// Which renderer the run must end up drawing with.
enum class Expect { OpenGl, Vulkan, FallbackToOpenGl };

void run_program_and_close(const std::string& label, const std::vector<std::string>& env, Expect expect) {
  Xvfb x;
  ASSERT_NE(x.display(), nullptr) << "Xvfb did not start (" << TAVIX_XVFB << ")";
  Display* d = x.display();
  Home home;
  ASSERT_FALSE(home.path.empty());
  Program program(x, label, home, env);
  ASSERT_GT(program.child().pid(), 0);
  auto output = [&] { return program.output(); };
  const std::optional<Window> window = program.wait_window(d);
  ASSERT_TRUE(window.has_value());

  XWindowAttributes attributes{};
  ASSERT_NE(XGetWindowAttributes(d, *window, &attributes), 0);
  EXPECT_EQ(attributes.width, 1280);
  EXPECT_EQ(attributes.height, 900);
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(d, *window, &hints, &supplied), 0);
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 720);
  EXPECT_EQ(hints.min_height, 480);
  const std::vector<unsigned long> icon = icon_property(d, *window);
  ASSERT_EQ(icon.size(), 2u + 32u * 32u) << "window icon missing or of the wrong size";
  EXPECT_EQ(icon[0], 32u);
  EXPECT_EQ(icon[1], 32u);

  // The frame arrives within a few frames of the window appearing; until then
  // the window may still be unpainted.
  std::optional<Screenshot> shot = shot_when(d, *window, shows_document);
  auto painted = [&] { return shot && shows_document(*shot); };
  ASSERT_TRUE(shot.has_value()) << "the window could not be read back";
  shot->save_png("window_smoke_" + label + ".png");
  EXPECT_TRUE(painted()) << "the window does not show the empty document (see window_smoke_" << label << ".png)"
                         << output();
  // The status line holds the start text: dark glyph pixels on its grey.
  int dark = 0;
  for (int y = attributes.height - 24; y < attributes.height; ++y)
    for (int x = 0; x < 400; ++x)
      if (const std::vector<int> c = shot->at(x, y); c[0] >= 0 && c[0] < 0x80 && c[1] < 0x80 && c[2] < 0x80) ++dark;
  EXPECT_GT(dark, 50) << "no status text drawn";

  send_close_request(d, *window);
  const std::optional<int> status = program.child().wait_exit(kExitTimeout);
  ASSERT_TRUE(status.has_value()) << "the program did not exit after the close request" << output();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status << output();

  // Closing wrote the window's placement into the settings file.
  const std::string settings = read_file(home.settings_file());
  EXPECT_NE(settings.find("\"window\""), std::string::npos) << settings;

  const std::string text = program.log();
  const std::size_t fallback = text.find("DirectX 12/Vulkan non disponibile (");
  switch (expect) {
    case Expect::Vulkan:
      EXPECT_EQ(fallback, std::string::npos) << "the renderer fell back" << output();
      EXPECT_NE(text.find("Scheda video: "), std::string::npos) << "Vulkan chose no adapter" << output();
      break;
    case Expect::OpenGl:
      EXPECT_EQ(fallback, std::string::npos) << "the renderer fell back" << output();
      EXPECT_EQ(text.find("Scheda video: "), std::string::npos) << "the OpenGL run went through Vulkan" << output();
      break;
    case Expect::FallbackToOpenGl:
      ASSERT_NE(fallback, std::string::npos) << "no fall-back reported" << output();
      EXPECT_TRUE(fallback == 0 || text[fallback - 1] == '\n') << output();
      EXPECT_NE(text.find("), provo con OpenGL\n", fallback), std::string::npos) << output();
      EXPECT_EQ(text.find("DirectX 12/Vulkan", fallback + 1), std::string::npos) << "reported twice" << output();
      break;
  }
}

TEST(WindowSmoke, OpenGlDrawsAndClosesCleanly) { run_program_and_close("opengl", {"TAVIX_OPENGL=1"}, Expect::OpenGl); }

TEST(WindowSmoke, VulkanDrawsAndClosesCleanly) { run_program_and_close("vulkan", {}, Expect::Vulkan); }

// A driver list that names no file leaves the Vulkan loader without drivers.
TEST(WindowSmoke, WithoutVulkanFallsBackToOpenGl) {
  run_program_and_close("fallback", {"VK_ICD_FILENAMES=/nonexistent/tavix-no-driver.json"},
                        Expect::FallbackToOpenGl);
}

// --- Under a window manager

// A window that is not maximised, so the window manager frames and places it.
constexpr const char* kPlacedSettings =
    R"({"window": {"x": 100, "y": 80, "width": 1000, "height": 700, "maximized": false}})";

// A display with a window manager, and a home whose settings place the
// window, not maximised.
struct Desktop {
  Xvfb x;
  WindowManager wm{x};
  Home home;
  Desktop() { home.write_settings(kPlacedSettings); }
  Display* display() const { return x.display(); }
  bool ready() const { return x.display() != nullptr && wm.running() && !home.path.empty(); }
};

bool near(const std::vector<int>& c, int rgb, int tolerance) {
  return std::abs(c[0] - ((rgb >> 16) & 0xFF)) <= tolerance && std::abs(c[1] - ((rgb >> 8) & 0xFF)) <= tolerance &&
         std::abs(c[2] - (rgb & 0xFF)) <= tolerance;
}

struct Box {
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
  void add(int x, int y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  bool empty() const { return x1 < 0; }
  int cx() const { return (x0 + x1) / 2; }
  int cy() const { return (y0 + y1) / 2; }
};

// The "+" of the page strip: the rightmost blue glyph in the strip's band
// (the rows of its fill, F0F2F5, above the status line).
std::optional<Box> find_new_page_button(const Screenshot& shot) {
  int top = -1, bottom = -1;
  for (int y = shot.height - 1; y > shot.height / 2; --y) {
    if (near(shot.at(3, y), 0xF0F2F5, 0)) {
      if (bottom < 0) bottom = y;
      top = y;
    } else if (bottom >= 0) {
      break;
    }
  }
  if (bottom < 0) return std::nullopt;
  int right = -1;
  for (int y = top; y <= bottom; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (near(shot.at(x, y), 0x2B579A, 60)) right = std::max(right, x);
  if (right < 0) return std::nullopt;
  Box plus;
  for (int y = top; y <= bottom; ++y)
    for (int x = std::max(0, right - 16); x <= right; ++x)
      if (near(shot.at(x, y), 0x2B579A, 60)) plus.add(x, y);
  return plus;
}

// The save prompt's three buttons: "Salva" is the blue one in the middle of
// the window; "Annulla" and "Non salvare" follow it on its row.
struct PromptButtons {
  Box save, cancel, dont_save;
};

std::optional<PromptButtons> find_prompt(const Screenshot& shot) {
  PromptButtons b;
  for (int y = shot.height / 4; y < shot.height * 3 / 4; ++y)
    for (int x = shot.width / 4; x < shot.width * 3 / 4; ++x)
      if (near(shot.at(x, y), 0x2B579A, 1)) b.save.add(x, y);
  if (b.save.empty() || b.save.x1 - b.save.x0 < 100 || b.save.y1 - b.save.y0 < 28) return std::nullopt;
  // Above the labels the buttons are plain fill, apart on the prompt's grey
  // footer band.
  constexpr int kBand = 0xF4F5F7;
  const int y = b.save.y0 + 3;
  std::vector<Box> runs;
  // The blue button's soft edge is not a button: the runs start after the
  // first pixel of the band.
  int start = b.save.x1 + 1;
  while (start < shot.width && !near(shot.at(start, y), kBand, 1)) ++start;
  // A button's border stands a pixel off its white fill: a run goes on
  // over gaps of up to two pixels of the band.
  int gap = 3;
  for (int x = start; x < shot.width && runs.size() < 3; ++x) {
    const bool band = near(shot.at(x, y), kBand, 1);
    if (band) {
      ++gap;
      continue;
    }
    if (gap > 2) runs.emplace_back();
    runs.back().add(x, y);
    gap = 0;
  }
  if (runs.size() < 2) return std::nullopt;
  b.cancel = runs[0];
  b.dont_save = runs[1];
  b.cancel.y0 = b.dont_save.y0 = b.save.y0;
  b.cancel.y1 = b.dont_save.y1 = b.save.y1;
  if (b.cancel.x1 - b.cancel.x0 < 40 || b.dont_save.x1 - b.dont_save.x0 < 40) return std::nullopt;
  return b;
}

struct Started {
  Window window = 0;
  Screenshot shot;
};

// Starts the program and waits for its first drawn frame.
std::optional<Started> start_and_wait(Program& program, Display* d) {
  if (program.child().pid() <= 0) return std::nullopt;
  const std::optional<Window> window = program.wait_window(d);
  if (!window) return std::nullopt;
  std::optional<Screenshot> shot = shot_when(d, *window, shows_document);
  if (!shot || !shows_document(*shot)) {
    ADD_FAILURE() << "the window does not show the empty document" << program.output();
    return std::nullopt;
  }
  return Started{*window, std::move(*shot)};
}

// What a test's start waits for: the program's window, or its first frame
// showing the empty document.
enum class Until { Window, Document };

// The start every test under a window manager makes: a desktop of its own,
// the program on it, its window shown (`w`) and, where the test waits for
// it, the first frame showing the empty document (`shot`). A failure is said
// when one did not come. A test names the parts:
// `auto [desk, program, d, w, shot] = DesktopRun(Until::Window, ...);`.
struct DesktopRun {
  Desktop desk;
  Program program;
  Display* d = nullptr;
  Window w = 0;
  std::optional<Screenshot> shot;

  DesktopRun() = default;  // the desktop alone: the test starts the program
  // `settings`, when given, replace those that place the window.
  DesktopRun(Until until, const std::string& label, const std::vector<std::string>& env, const char* exe = TAVIX_EXE,
             const char* settings = nullptr) {
    if (settings != nullptr) desk.home.write_settings(settings);
    if (until == Until::Window)
      start(label, env, exe);
    else
      start_on_document(label, env, exe);
  }

  // True once the program's window is shown; a failure is said when the
  // desktop, the program or its window did not come.
  bool start(const std::string& label, const std::vector<std::string>& env, const char* exe = TAVIX_EXE,
             const std::vector<std::string>& args = {}) {
    if (!launch(label, env, exe, args)) return false;
    const std::optional<Window> window = program.wait_window(d);
    if (window) w = *window;
    return window.has_value();
  }
  // As `start`, and true once the window shows the empty document.
  bool start_on_document(const std::string& label, const std::vector<std::string>& env, const char* exe = TAVIX_EXE,
                         const std::vector<std::string>& args = {}) {
    if (!launch(label, env, exe, args)) return false;
    std::optional<Started> started = start_and_wait(program, d);
    if (!started) return false;
    w = started->window;
    shot = std::move(started->shot);
    return true;
  }

 private:
  bool launch(const std::string& label, const std::vector<std::string>& env, const char* exe,
              const std::vector<std::string>& args) {
    if (!desk.ready()) {
      ADD_FAILURE() << "Xvfb or openbox did not start (" << TAVIX_OPENBOX << ")";
      return false;
    }
    d = desk.display();
    program.start(desk.x, label, desk.home, env, exe, args);
    if (program.child().pid() > 0) return true;
    ADD_FAILURE() << "the program did not start";
    return false;
  }
};

// A window wide enough for the whole Insert and Data tabs.
constexpr const char* kWideSettings =
    R"({"window": {"x": 0, "y": 0, "width": 1390, "height": 900, "maximized": false}})";

enum class Answer { Outside, Cancel, DontSave };

// A change, a close request from the window manager and a click on
// "Non salvare" must end the program within a second; "Annulla" or a click
// outside the prompt keep it. Clicks on the prompt's buttons read as clicks
// outside it, so a modified document could not be closed at all. The idle
// window's processor use is measured on the way.
void save_prompt_under_a_window_manager(const std::string& label, const std::vector<std::string>& env) {
  auto [desk, program, d, w, shot] = DesktopRun(Until::Document, "prompt_" + label, env);
  ASSERT_TRUE(shot);

  // Idle: the window waits for input and draws nothing. The figure is
  // reported; the rule behind it (no timeout while nothing is due) is the
  // unit test IdleWait.SleepsUntilInputUnlessSomethingIsDue.
  std::this_thread::sleep_for(1s);
  const double cpu_before = cpu_seconds(program.child().pid());
  const auto idle_start = Clock::now();
  std::this_thread::sleep_for(5s);
  const double idle_cpu = cpu_seconds(program.child().pid()) - cpu_before;
  const double idle_share =
      100.0 * idle_cpu / std::chrono::duration<double>(Clock::now() - idle_start).count();
  std::printf("[ idle %s ] %.3f s of processor time in 5 s: %.2f%% of a core\n", label.c_str(), idle_cpu, idle_share);
  ::testing::Test::RecordProperty("idle_cpu_percent_" + label, std::to_string(idle_share));
  EXPECT_LT(idle_share, 5.0) << "the idle window keeps drawing";

  // A change: a new page from the strip's "+".
  const std::optional<Box> plus = find_new_page_button(*shot);
  ASSERT_TRUE(plus) << "no \"+\" in the page strip (see window_prompt_" << label << "_start.png)";
  shot->save_png("window_prompt_" + label + "_start.png");
  click(d, w, plus->cx(), plus->cy());
  for (auto deadline = Clock::now() + kFrameTimeout; Clock::now() < deadline;) {
    if (window_title(d, w).starts_with("\u2022 ")) break;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(window_title(d, w).starts_with("\u2022 ")) << "the new page did not mark the document as changed: \""
                                                          << window_title(d, w) << "\"" << program.output();

  for (const Answer answer : {Answer::Outside, Answer::Cancel, Answer::DontSave}) {
    const char* name = answer == Answer::Outside ? "outside" : answer == Answer::Cancel ? "annulla" : "non_salvare";
    SCOPED_TRACE(name);
    send_close_request(d, w);
    shot = shot_when(d, w, [](const Screenshot& s) { return find_prompt(s).has_value(); });
    ASSERT_TRUE(shot);
    shot->save_png("window_prompt_" + label + "_" + name + ".png");
    const std::optional<PromptButtons> prompt = find_prompt(*shot);
    ASSERT_TRUE(prompt) << "no save prompt after the close request (see window_prompt_" << label << "_" << name
                        << ".png)" << program.output();
    switch (answer) {
      case Answer::Outside: click(d, w, 30, shot->height / 2); break;
      case Answer::Cancel: click(d, w, prompt->cancel.cx(), prompt->cancel.cy()); break;
      case Answer::DontSave: click(d, w, prompt->dont_save.cx(), prompt->dont_save.cy()); break;
    }
    const auto clicked = Clock::now();
    if (answer == Answer::DontSave) {
      const std::optional<int> status = program.child().wait_exit(kExitTimeout);
      ASSERT_TRUE(status) << "\"Non salvare\" did not close the window" << program.output();
      const double seconds = std::chrono::duration<double>(Clock::now() - clicked).count();
      std::printf("[ close %s ] the program ended %.3f s after the click\n", label.c_str(), seconds);
      // A bound for a hang on the way out, not a speed goal: a sanitized
      // program on a loaded machine takes a second or two.
      EXPECT_LT(seconds, 8.0) << "the program took too long to end";
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status << program.output();
    } else {
      std::optional<Screenshot> after =
          shot_when(d, w, [](const Screenshot& s) { return !find_prompt(s).has_value(); }, 10s);
      ASSERT_TRUE(after);
      EXPECT_FALSE(find_prompt(*after)) << "the prompt stays open";
      EXPECT_FALSE(program.child().wait_exit(500ms)) << "the window closed" << program.output();
    }
  }
}

// Issue 44: scrolled with the wheel until the grid's headers were above
// the view, the idle program used two cores. After each few notches the
// window waits again without drawing.
void idle_after_scrolling(const std::string& label, const std::vector<std::string>& env) {
  auto [desk, program, d, w, shot] = DesktopRun(Until::Document, "scroll_" + label, env);
  ASSERT_TRUE(shot);
  const int x = shot->width / 2;
  const int y = shot->height * 2 / 3;
  for (int round = 0; round < 3; ++round) {
    for (int notch = 0; notch < 4; ++notch) click(d, w, x, y, 5);  // wheel down
    std::this_thread::sleep_for(1s);
    const double cpu_before = cpu_seconds(program.child().pid());
    const auto idle_start = Clock::now();
    std::this_thread::sleep_for(3s);
    const double idle_cpu = cpu_seconds(program.child().pid()) - cpu_before;
    const double share = 100.0 * idle_cpu / std::chrono::duration<double>(Clock::now() - idle_start).count();
    std::printf("[ idle %s after %d notches ] %.2f%% of a core\n", label.c_str(), 4 * (round + 1), share);
    EXPECT_LT(share, 5.0) << "the scrolled idle window keeps drawing";
  }
  send_close_request(d, w);
  (void)program.child().wait_exit(kExitTimeout);
}

TEST(WindowSmoke, OpenGlIdleAfterScrollingThePage) { idle_after_scrolling("opengl", {"TAVIX_OPENGL=1"}); }

TEST(WindowSmoke, OpenGlSavePromptUnderAWindowManager) {
  save_prompt_under_a_window_manager("opengl", {"TAVIX_OPENGL=1"});
}

TEST(WindowSmoke, VulkanSavePromptUnderAWindowManager) { save_prompt_under_a_window_manager("vulkan", {}); }

// Under a window manager the window moved up by its title bar
// and left by its border at every start. Three close-and-restart cycles
// leave it where it was, to the pixel, with its outer corner where the
// settings say.
TEST(WindowSmoke, PlacementHoldsOverRestarts) {
  Desktop desk;
  ASSERT_TRUE(desk.ready());
  Display* d = desk.display();
  std::optional<std::pair<int, int>> first;
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE("start " + std::to_string(cycle + 1));
    Program program(desk.x, "placement" + std::to_string(cycle), desk.home, {"TAVIX_OPENGL=1"});
    std::optional<Started> started = start_and_wait(program, d);
    ASSERT_TRUE(started);
    const std::optional<std::pair<int, int>> at = inner_position(d, started->window);
    const std::optional<std::vector<long>> frame = frame_extents(d, started->window);
    ASSERT_TRUE(at && frame);
    EXPECT_EQ(at->first - (*frame)[0], 100) << "outer left edge";
    EXPECT_EQ(at->second - (*frame)[2], 80) << "outer top edge";
    if (first)
      EXPECT_EQ(*at, *first);
    else
      first = at;
    send_close_request(d, started->window);
    const std::optional<int> status = program.child().wait_exit(kExitTimeout);
    ASSERT_TRUE(status) << program.output();
    const std::string settings = read_file(desk.home.settings_file());
    EXPECT_NE(settings.find("\"x\": 100.0"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"y\": 80.0"), std::string::npos) << settings;
  }
}

// The width of the white sheet across the middle row.
int paper_width(const Screenshot& shot) {
  int width = 0;
  const int y = shot.height / 2;
  for (int x = shot.width / 2; near(shot.at(x, y), 0xFFFFFF, 0); --x) ++width;
  for (int x = shot.width / 2 + 1; near(shot.at(x, y), 0xFFFFFF, 0); ++x) ++width;
  return width;
}

// A chord pressed and released within one frame (as macro tools
// and remote desktops send it) was lost: Ctrl+plus did not zoom.
void fast_chord_zooms(const std::string& label, const std::vector<std::string>& env) {
  auto [desk, program, d, w, shot] = DesktopRun(Until::Document, "chord_" + label, env);
  ASSERT_TRUE(shot);
  const int before = paper_width(*shot);
  ASSERT_GT(before, 700);
  send_keys(d, w, {{XK_Control_L, true}, {XK_equal, true}, {XK_equal, false}, {XK_Control_L, false}});
  const int wanted = static_cast<int>(std::lround(before * 1.1));
  shot = shot_when(
      d, w, [&](const Screenshot& s) { return std::abs(paper_width(s) - wanted) <= 3; }, 10s);
  ASSERT_TRUE(shot);
  shot->save_png("window_chord_" + label + ".png");
  EXPECT_NEAR(paper_width(*shot), wanted, 3) << "Ctrl+plus sent at once did not zoom to 110%" << program.output();
  send_close_request(d, w);
  EXPECT_TRUE(program.child().wait_exit(kExitTimeout));
}

// --- blocks inserted through the page menu

bool dark(const std::vector<int>& c) { return c[0] + c[1] + c[2] < 3 * 110; }

// Horizontal bands of rows holding dark pixels within the box, top down;
// `changed_from` keeps only pixels that were not dark there. A band that
// starts within two blank rows of the one above is still that one: the
// tail of a "g" hangs below a thin, light stroke in some faces (Inter's).
std::vector<Box> text_rows(const Screenshot& shot, int x0, int x1, int y0, int y1,
                           const Screenshot* changed_from = nullptr) {
  std::vector<Box> rows;
  int blank = INT_MAX;  // blank rows since the last dark one
  for (int y = std::max(0, y0); y < std::min(shot.height, y1); ++y) {
    Box line;
    for (int x = std::max(0, x0); x < std::min(shot.width, x1); ++x)
      if (dark(shot.at(x, y)) && (changed_from == nullptr || !dark(changed_from->at(x, y)))) line.add(x, y);
    if (line.empty()) {
      if (blank != INT_MAX) ++blank;
      continue;
    }
    if (blank > 2) rows.emplace_back();
    blank = 0;
    rows.back().add(line.x0, y);
    rows.back().add(line.x1, y);
  }
  return rows;
}

// The white sheets of paper down the column x, below the grey central
// area's top: [top, bottom] of each.
std::vector<std::pair<int, int>> papers_in_column(const Screenshot& shot, int x) {
  std::vector<std::pair<int, int>> papers;
  int y = 0;
  while (y < shot.height && !near(shot.at(x, y), 0xE6E8EC, 2)) ++y;
  while (y < shot.height) {
    while (y < shot.height && !near(shot.at(x, y), 0xFFFFFF, 0)) ++y;
    const int top = y;
    while (y < shot.height && near(shot.at(x, y), 0xFFFFFF, 0)) ++y;
    if (y - top > 40) papers.emplace_back(top, y - 1);
  }
  return papers;
}

// Opens the page menu at `at`, hovers "+  Inserisci qui" and clicks row
// `entry` of its submenu. False (with a failure) when a menu did not show.
bool page_menu_insert(Display* d, Window w, std::pair<int, int> at, int entry, const std::string& name) {
  const auto [mx, my] = at;
  click(d, w, mx, my, 3);
  std::optional<Screenshot> menu =
      shot_when(d, w, [&](const Screenshot& s) { return !text_rows(s, mx, mx + 140, my, my + 160).empty(); });
  if (!menu || text_rows(*menu, mx, mx + 200, my, my + 160).size() < 4) {
    if (menu) menu->save_png("window_blocks_" + name + "_menu.png");
    ADD_FAILURE() << "no page menu after a right click (see window_blocks_" << name << "_menu.png)";
    return false;
  }
  const std::vector<Box> items = text_rows(*menu, mx, mx + 200, my, my + 160);
  int menu_right = 0;  // the submenu arrows end the menu's rows
  for (const Box& b : items) menu_right = std::max(menu_right, b.x1);
  move_pointer(d, w, mx + 30, items[1].cy());  // below "Incolla"
  auto submenu_rows = [&](const Screenshot& s) {
    return text_rows(s, menu_right + 4, menu_right + 500, my - 40, my + 200, &*menu);
  };
  std::optional<Screenshot> sub = shot_when(d, w, [&](const Screenshot& s) { return submenu_rows(s).size() >= 3; });
  if (!sub || submenu_rows(*sub).size() < 3) {
    if (sub) sub->save_png("window_blocks_" + name + "_submenu.png");
    ADD_FAILURE() << "no insert-here submenu (see window_blocks_" << name << "_submenu.png)";
    return false;
  }
  const std::vector<Box> rows = submenu_rows(*sub);
  int left = INT_MAX;
  for (const Box& r : rows) left = std::min(left, r.x0);
  const int x = left + 20, y = rows[static_cast<std::size_t>(entry)].cy();
  // As a hand does: onto the entry with a last small move, then the click.
  // A click the menu did not take (it stays open) is given again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    move_pointer(d, w, x - 2, y);
    std::this_thread::sleep_for(150ms);
    move_pointer(d, w, x, y);
    std::this_thread::sleep_for(150ms);
    click(d, w, x, y);
    std::this_thread::sleep_for(700ms);
    std::optional<Screenshot> after = shot_when(d, w, [](const Screenshot&) { return true; });
    if (after && submenu_rows(*after).size() < 3) break;
    std::fprintf(stderr, "[ %s ] the menu entry did not take the click; clicking again\n", name.c_str());
  }
  return true;
}

// A close request and "Non salvare" in the save prompt: the program ends.
void close_without_saving(Program& program, Display* d, Window w) {
  send_close_request(d, w);
  std::optional<Screenshot> prompt = shot_when(d, w, [](const Screenshot& s) { return find_prompt(s).has_value(); });
  ASSERT_TRUE(prompt && find_prompt(*prompt));
  const PromptButtons buttons = *find_prompt(*prompt);
  click(d, w, buttons.dont_save.cx(), buttons.dont_save.cy());
  EXPECT_TRUE(program.child().wait_exit(kExitTimeout)) << program.output();
}

// Through the page menu, as a user: a page break (two sheets of paper) and
// a workbook block (its grid's header band, #F3F4F6, on the first sheet).
void insert_blocks_through_the_page_menu(const std::string& label, const std::vector<std::string>& env) {
  auto [desk, program, d, w, shot] = DesktopRun(Until::Document, "blocks_" + label, env);
  ASSERT_TRUE(shot);
  // Half size: both sheets of paper fit in the window.
  for (int i = 0; i < 5; ++i)
    send_keys(d, w, {{XK_Control_L, true}, {XK_minus, true}, {XK_minus, false}, {XK_Control_L, false}});
  const int full = paper_width(*shot);
  std::optional<Screenshot> half =
      shot_when(d, w, [&](const Screenshot& s) { return std::abs(paper_width(s) - full / 2) <= 3; }, 10s);
  ASSERT_TRUE(half);
  const int cx = half->width / 2;
  std::vector<std::pair<int, int>> papers = papers_in_column(*half, cx);
  ASSERT_EQ(papers.size(), 1u) << "one sheet of paper at first" << program.output();
  const std::pair<int, int> empty_spot{cx, papers[0].first + (papers[0].second - papers[0].first) * 3 / 4};

  // A paragraph typed first, on the page's first line (inside the top
  // margin of 72 points, at the paper's scale).
  const float points = static_cast<float>(paper_width(*half)) / 793.7f;
  const int line_y = papers[0].first + static_cast<int>(std::lround(80 * points));
  const int paper_left = cx - paper_width(*half) / 2;
  click(d, w, paper_left + static_cast<int>(std::lround(80 * points)), line_y);
  std::this_thread::sleep_for(300ms);
  for (const unsigned long key : {XK_C, XK_i, XK_a, XK_o, XK_space, XK_m, XK_o, XK_n, XK_d, XK_o}) {
    if (key == XK_C)
      send_keys(d, w, {{XK_Shift_L, true}, {XK_c, true}, {XK_c, false}, {XK_Shift_L, false}});
    else
      send_keys(d, w, {{key, true}, {key, false}});
    std::this_thread::sleep_for(60ms);
  }
  auto typed = [&](const Screenshot& s) {
    return text_rows(s, paper_left, cx + paper_width(*half) / 2, papers[0].first, line_y + 30, &*half);
  };
  std::optional<Screenshot> with_text = shot_when(d, w, [&](const Screenshot& s) {
    const std::vector<Box> rows = typed(s);
    return !rows.empty() && rows[0].x1 - rows[0].x0 > 20;
  });
  ASSERT_TRUE(with_text);
  with_text->save_png("window_blocks_" + label + "_typed.png");
  ASSERT_FALSE(typed(*with_text).empty()) << "the typed paragraph does not show" << program.output();
  // Ten letters at half scale: about 30 pixels in Liberation Sans, more in
  // DejaVu Sans, whichever face the machine gives the paragraph.
  EXPECT_GT(typed(*with_text)[0].x1 - typed(*with_text)[0].x0, 20);

  ASSERT_TRUE(page_menu_insert(d, w, empty_spot, 2, label + "_break")) << program.output();
  // The second sheet starts below the window's edge: scrolled into view.
  auto scroll_down = [&] {
    for (int i = 0; i < 4; ++i) click(d, w, cx, empty_spot.second, 5);
  };
  scroll_down();
  std::optional<Screenshot> two =
      shot_when(d, w, [&](const Screenshot& s) { return papers_in_column(s, cx).size() >= 2; });
  ASSERT_TRUE(two);
  two->save_png("window_blocks_" + label + "_break.png");
  ASSERT_EQ(papers_in_column(*two, cx).size(), 2u) << "no second sheet of paper after the page break"
                                                    << program.output();

  // A workbook on the second sheet, from the menu of its empty part, with
  // room below for the menu.
  scroll_down();
  std::optional<Screenshot> moved = shot_when(d, w, [&](const Screenshot& s) {
    const std::vector<std::pair<int, int>> p = papers_in_column(s, cx);
    return p.size() >= 2 && p[1].first < two->height / 2;
  }, 5s);
  if (moved && papers_in_column(*moved, cx).size() >= 2) two = moved;
  const std::pair<int, int> second = papers_in_column(*two, cx)[1];
  const std::pair<int, int> spot{cx, std::min((second.first + second.second) / 2 + 40, two->height - 170)};
  ASSERT_TRUE(page_menu_insert(d, w, spot, 0, label + "_workbook")) << program.output();
  auto header_band = [&](const Screenshot& s) {
    int top = 0;  // below the grey central area's top edge
    while (top < s.height && !near(s.at(cx, top), 0xE6E8EC, 2)) ++top;
    int count = 0;
    for (int y = top; y < s.height; ++y)
      for (int x = cx - 180; x < cx + 180; ++x)
        if (near(s.at(x, y), 0xF3F4F6, 0)) ++count;
    return count;
  };
  std::optional<Screenshot> grid = shot_when(d, w, [&](const Screenshot& s) { return header_band(s) > 200; });
  ASSERT_TRUE(grid);
  grid->save_png("window_blocks_" + label + "_workbook.png");
  EXPECT_GT(header_band(*grid), 200) << "no grid header band on the paper" << program.output();
  EXPECT_GE(papers_in_column(*grid, cx).size(), 2u);

  // The document changed: close without saving.
  close_without_saving(program, d, w);
}

TEST(WindowSmoke, OpenGlInsertsBlocksThroughThePageMenu) {
  insert_blocks_through_the_page_menu("opengl", {"TAVIX_OPENGL=1"});
}

TEST(WindowSmoke, VulkanInsertsBlocksThroughThePageMenu) { insert_blocks_through_the_page_menu("vulkan", {}); }

TEST(WindowSmoke, OpenGlFastChordIsNotLost) { fast_chord_zooms("opengl", {"TAVIX_OPENGL=1"}); }

TEST(WindowSmoke, VulkanFastChordIsNotLost) { fast_chord_zooms("vulkan", {}); }

// The grid of the page's workbook block, found by its column header band:
// the first row of the paper with at least 240 pixels of #F3F4F6 (a grid of
// four columns is 290 wide; the block header's small buttons have less).
// Returns the grid's top-left corner. At zoom 1 a row header is 34 wide, the
// header band 20 high, columns 64 wide and rows 20 high.
std::optional<std::pair<int, int>> find_grid(const Screenshot& shot) {
  // The paper's left edge, on a row below the block (which sits near the
  // top of the page), then the paper's top edge.
  const int below = shot.height - 120;
  int left = shot.width / 2;
  while (left > 0 && near(shot.at(left - 1, below), 0xFFFFFF, 0)) --left;
  int top = below;
  while (top > 0 && near(shot.at(left + 4, top - 1), 0xFFFFFF, 0)) --top;
  for (int y = top; y < shot.height * 3 / 4; ++y) {
    int count = 0;
    int first = -1;
    for (int x = left; x < shot.width; ++x) {
      if (!near(shot.at(x, y), 0xF3F4F6, 0)) continue;
      if (first < 0) first = x;
      ++count;
    }
    // The band's first pixels sit inside the grid's 1-pixel outline.
    if (count >= 240) return std::pair{first - 1, y - 1};
  }
  return std::nullopt;
}

// The #217346 selection outline along the top edge of a cell's rectangle
// (give or take a pixel).
bool outlined(const Screenshot& shot, int left, int top) {
  for (int y = top - 1; y <= top + 2; ++y) {
    int green = 0;
    for (int x = left + 4; x < left + 60; ++x) green += near(shot.at(x, y), 0x217346, 8) ? 1 : 0;
    if (green > 40) return true;
  }
  return false;
}

// Text pixels inside a cell: darker than the grid lines and the white, in
// every channel (small antialiased glyphs are more grey than black).
int dark_pixels(const Screenshot& shot, int left, int top) {
  int dark = 0;
  for (int y = top + 3; y < top + 17; ++y)
    for (int x = left + 3; x < left + 61; ++x)
      if (const std::vector<int> c = shot.at(x, y); c[0] >= 0 && c[0] < 0xB0 && c[1] < 0xB0 && c[2] < 0xB0) ++dark;
  return dark;
}

// The grid once two shots agree on where it stands (the page may still
// move after the grid first shows), with the last shot.
std::optional<std::pair<int, int>> settled_grid(Display* d, Window w, std::optional<Screenshot>& shot) {
  std::optional<std::pair<int, int>> grid, seen;
  for (int look = 0; look < 20; ++look) {
    shot = shot_when(d, w, [](const Screenshot& s) { return shows_document(s) && find_grid(s).has_value(); });
    if (!shot) return std::nullopt;
    grid = find_grid(*shot);
    if (grid && grid == seen) break;
    seen = grid;
    std::this_thread::sleep_for(300ms);
  }
  return grid;
}

// Clicks A1 where the grid stands once it has settled, and again where it
// stands then if the click landed before the page settled (a busy machine
// may still move the page after the grid first shows); three tries. Each
// settled shot is saved as `png` when one is named.
struct A1Selection {
  std::optional<std::pair<int, int>> grid;
  bool selected = false;
};
A1Selection select_a1(Display* d, Window w, std::optional<Screenshot>& shot, const std::string& png = {}) {
  A1Selection out;
  for (int attempt = 0; attempt < 3 && !out.selected; ++attempt) {
    out.grid = settled_grid(d, w, shot);
    if (!shot) return out;
    if (!png.empty()) shot->save_png(png);
    if (!out.grid) return out;
    const int left = out.grid->first + 34;
    const int top = out.grid->second + 20;
    click(d, w, left + 32, top + 10);
    shot = shot_when(d, w, [&](const Screenshot& s) { return outlined(s, left, top); });
    out.selected = shot && outlined(*shot, left, top);
  }
  return out;
}

void typing_into_a1(const std::string& label, const std::vector<std::string>& env) {
  auto [desk, program, d, w, shot] = DesktopRun(Until::Window, "grid_" + label, env, TAVIX_GRID_EXE);
  ASSERT_NE(w, 0u);
  // The whole window drawn (the first frames may still lack the chrome
  // above the page, which moves the page once it comes).
  const A1Selection a1 = select_a1(d, w, shot, "window_grid_" + label + ".png");
  const std::optional<std::pair<int, int>> grid = a1.grid;
  ASSERT_TRUE(grid) << "no workbook block on the page (see window_grid_" << label << ".png)" << program.output();
  ASSERT_TRUE(a1.selected) << "A1 is not selected" << program.output();
  const int a1_left = grid->first + 34;
  const int a1_top = grid->second + 20;
  // Key by key, as a person types: the first key opens the in-cell editor.
  for (const unsigned long key : {XK_o, XK_k, XK_Return}) {
    send_keys(d, w, {{key, true}, {key, false}});
    std::this_thread::sleep_for(300ms);
  }
  shot = shot_when(d, w, [&](const Screenshot& s) {
    return outlined(s, a1_left, a1_top + 20) && dark_pixels(s, a1_left, a1_top) > 20;
  });
  ASSERT_TRUE(shot);
  shot->save_png("window_grid_" + label + ".png");
  EXPECT_TRUE(near(shot->at(grid->first + 5, grid->second + 5), 0xF3F4F6, 0)) << "header band";
  EXPECT_TRUE(outlined(*shot, a1_left, a1_top + 20)) << "the selection did not move to A2 (see window_grid_" << label
                                                    << ".png)" << program.output();
  EXPECT_GT(dark_pixels(*shot, a1_left, a1_top), 20) << "no text in A1 (see window_grid_" << label << ".png)";
  // The changed document would ask to be saved: the program is stopped.
}

// The text pixels of column A's five data rows, one count per row: a
// picture of the rows' order.
std::vector<int> column_ink(const Screenshot& shot, int left, int top) {
  std::vector<int> ink;
  for (int r = 1; r <= 5; ++r) ink.push_back(dark_pixels(shot, left, top + 20 * r));
  return ink;
}

// Pixels that differ between two shots inside a rectangle.
int changed_pixels(const Screenshot& a, const Screenshot& b, int left, int top, int width, int height) {
  int n = 0;
  for (int y = std::max(top, 0); y < std::min({top + height, a.height, b.height}); ++y)
    for (int x = std::max(left, 0); x < std::min({left + width, a.width, b.width}); ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

// A user's first filter: a click on the B1 filter button opens the popup
// over the grid; its first entry sorts the table by region, which moves the
// names of column A; Ctrl+Z puts them back.
void filter_button_sort_and_undo(const std::string& label, std::vector<std::string> env) {
  env.push_back("TAVIX_GRID_FILTER=1");
  auto [desk, program, d, w, shot] = DesktopRun(Until::Window, "filter_" + label, env, TAVIX_GRID_EXE);
  ASSERT_NE(w, 0u);
  std::optional<std::pair<int, int>> grid = settled_grid(d, w, shot);
  ASSERT_TRUE(shot);
  ASSERT_TRUE(grid) << "no workbook block on the page" << program.output();
  shot->save_png("window_filter_" + label + "_start.png");
  // The page may still move once the chrome above it settles: each attempt
  // looks for the grid again, clicks B1's button (16 points square, 2 in
  // from the cell's right edge) and waits for the popup below it.
  std::optional<Screenshot> before;
  int left = 0, top = 0, bx = 0, by = 0;
  bool shown = false;
  for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
    before = shot_when(d, w, [](const Screenshot& s) { return find_grid(s).has_value(); });
    ASSERT_TRUE(before);
    grid = find_grid(*before);
    ASSERT_TRUE(grid);
    left = grid->first + 1 + 34;  // A1's top-left corner
    top = grid->second + 1 + 20;
    bx = left + 2 * 64 - 10;
    by = top + 10;
    click(d, w, bx, by);
    shot = shot_when(
        d, w, [&](const Screenshot& s) { return changed_pixels(*before, s, bx - 8, by + 10, 240, 120) > 3000; }, 5s);
    shown = shot && changed_pixels(*before, *shot, bx - 8, by + 10, 240, 120) > 3000;
  }
  ASSERT_TRUE(shot);
  shot->save_png("window_filter_" + label + "_popup.png");
  ASSERT_TRUE(shown) << "no popup under the filter button (see window_filter_" << label << "_popup.png)"
                     << program.output();
  const std::vector<int> order = column_ink(*before, left, top);
  // The first entry, "A→Z": a line below the popup's top edge, which is
  // the first row that changed in a column through the popup (a popup that
  // would run past the window's bottom edge stands higher).
  // The popup is placed by its own size from its second frame on: a fresh
  // shot, once it has settled.
  std::this_thread::sleep_for(500ms);
  shot = shot_when(
      d, w, [&](const Screenshot& s) { return changed_pixels(*before, s, bx - 8, by + 10, 240, 120) > 3000; }, 5s);
  ASSERT_TRUE(shot);
  shot->save_png("window_filter_" + label + "_popup.png");
  // Its first line of text: the first row, from below the chrome down,
  // with dark pixels that were not there before.
  const auto dark = [](const std::vector<int>& c) { return c[0] >= 0 && c[0] < 0x80 && c[1] < 0x80 && c[2] < 0x80; };
  int first_line = -1;
  for (int y = 230; y < shot->height && first_line < 0; ++y)
    for (int x = bx + 10; x < bx + 200 && x < shot->width; ++x)
      if (dark(shot->at(x, y)) && !dark(before->at(x, y))) {
        first_line = y;
        break;
      }
  ASSERT_GE(first_line, 0) << "no text in the popup (see window_filter_" << label << "_popup.png)";
  click(d, w, bx + 40, first_line + 5);
  shot = shot_when(d, w, [&](const Screenshot& s) { return column_ink(s, left, top) != order; }, 10s);
  ASSERT_TRUE(shot);
  shot->save_png("window_filter_" + label + "_sorted.png");
  EXPECT_NE(column_ink(*shot, left, top), order)
      << "the names did not move (see window_filter_" << label << "_sorted.png)" << program.output();
  send_keys(d, w, {{XK_Control_L, true}, {XK_z, true}, {XK_z, false}, {XK_Control_L, false}});
  shot = shot_when(d, w, [&](const Screenshot& s) { return column_ink(s, left, top) == order; }, 10s);
  ASSERT_TRUE(shot);
  shot->save_png("window_filter_" + label + "_undone.png");
  EXPECT_EQ(column_ink(*shot, left, top), order)
      << "undo did not restore the order (see window_filter_" << label << "_undone.png)" << program.output();
}

TEST(WindowSmoke, OpenGlFilterButtonSortAndUndo) { filter_button_sort_and_undo("opengl", {"TAVIX_OPENGL=1"}); }

// A cell with a list validation: selecting it shows the list arrow just
// right of it, a click on the arrow opens the list, Down and Enter write
// the second item into the cell.
void validation_list_in_a1(const std::string& label, std::vector<std::string> env) {
  env.push_back("TAVIX_GRID_VALIDATION=1");
  auto [desk, program, d, w, shot] = DesktopRun(Until::Window, "validation_" + label, env, TAVIX_GRID_EXE);
  ASSERT_NE(w, 0u);
  const A1Selection a1 = select_a1(d, w, shot);
  const std::optional<std::pair<int, int>> grid = a1.grid;
  ASSERT_TRUE(grid) << "no workbook block on the page" << program.output();
  ASSERT_TRUE(a1.selected) << "A1 is not selected" << program.output();
  const int a1_left = grid->first + 34;
  const int a1_top = grid->second + 20;
  // The arrow button: a light grey square just right of A1, level with its
  // bottom edge; the input message sits in a pale yellow note below.
  const auto arrow_shown = [&](const Screenshot& s) { return near(s.at(a1_left + 64 + 4, a1_top + 12), 0xF3F4F6, 6); };
  const auto note_shown = [&](const Screenshot& s) {
    for (int y = a1_top + 24; y < a1_top + 60; ++y)
      if (near(s.at(a1_left + 20, y), 0xFFFFE1, 4)) return true;
    return false;
  };
  shot = shot_when(d, w, [&](const Screenshot& s) { return arrow_shown(s) && note_shown(s); });
  ASSERT_TRUE(shot);
  shot->save_png("window_validation_" + label + "_arrow.png");
  ASSERT_TRUE(arrow_shown(*shot)) << "no list arrow beside A1 (see window_validation_" << label << "_arrow.png)";
  EXPECT_TRUE(note_shown(*shot)) << "no input message (see window_validation_" << label << "_arrow.png)";
  const int before = dark_pixels(*shot, a1_left, a1_top);
  click(d, w, a1_left + 64 + 10, a1_top + 10);
  std::this_thread::sleep_for(600ms);
  shot = shot_when(d, w, [&](const Screenshot&) { return true; });
  if (shot) shot->save_png("window_validation_" + label + "_list.png");
  for (const unsigned long key : {XK_Down, XK_Return}) {
    send_keys(d, w, {{key, true}, {key, false}});
    std::this_thread::sleep_for(300ms);
  }
  shot = shot_when(d, w, [&](const Screenshot& s) { return dark_pixels(s, a1_left, a1_top) > before + 20; });
  ASSERT_TRUE(shot);
  shot->save_png("window_validation_" + label + "_chosen.png");
  EXPECT_GT(dark_pixels(*shot, a1_left, a1_top), before + 20)
      << "the chosen item is not in A1 (see window_validation_" << label << "_chosen.png)" << program.output();
}

// The column header band of a grid taller than the view: the first row
// below the window's chrome (y 220 on) with 240 or more pixels of the band's
// grey; its first pixel sits inside the grid's outline.
std::optional<std::pair<int, int>> find_band(const Screenshot& shot) {
  for (int y = 220; y < shot.height * 3 / 4; ++y) {
    int count = 0;
    int first = -1;
    for (int x = 0; x < shot.width; ++x) {
      if (!near(shot.at(x, y), 0xF3F4F6, 0)) continue;
      if (first < 0) first = x;
      ++count;
    }
    if (count >= 240) return std::pair{first - 1, y - 1};
  }
  return std::nullopt;
}

// The first shot of the document with the mark `find` looks for (the grid,
// its header band) in `shot`, saved as `png`; where the mark stands.
template <typename Find>
std::optional<std::pair<int, int>> first_shot_with(Display* d, Window w, Find&& find, std::optional<Screenshot>& shot,
                                                   const std::string& png) {
  shot = shot_when(d, w, [&](const Screenshot& s) { return shows_document(s) && find(s).has_value(); });
  if (!shot) return std::nullopt;
  shot->save_png(png);
  return find(*shot);
}

// Frozen panes below row 1: scrolled with the wheel until the grid's top
// has left the view, row 1 (Titolo) still shows right under the column
// headers held at the view's top.
void frozen_row_while_scrolling(const std::string& label, std::vector<std::string> env) {
  env.push_back("TAVIX_GRID_FROZEN=1");
  auto [desk, program, d, w, shot] = DesktopRun(Until::Window, "frozen_" + label, env, TAVIX_GRID_EXE);
  ASSERT_NE(w, 0u);
  std::optional<std::pair<int, int>> grid =
      first_shot_with(d, w, find_band, shot, "window_frozen_" + label + "_start.png");
  ASSERT_TRUE(shot);
  ASSERT_TRUE(grid) << "no workbook block (see window_frozen_" << label << "_start.png)";
  const int first_top = grid->second;
  EXPECT_GT(dark_pixels(*shot, grid->first + 34, grid->second + 20), 20) << "no Titolo in A1";
  for (int notch = 0; notch < 12; ++notch) click(d, w, shot->width / 2, shot->height * 2 / 3, 5);  // wheel down
  std::this_thread::sleep_for(1s);
  shot = shot_when(d, w, [&](const Screenshot& s) {
    const std::optional<std::pair<int, int>> g = find_band(s);
    return g && g->second < first_top - 40;
  });
  ASSERT_TRUE(shot);
  shot->save_png("window_frozen_" + label + "_scrolled.png");
  grid = find_band(*shot);
  ASSERT_TRUE(grid) << "no header band in sight (see window_frozen_" << label << "_scrolled.png)";
  ASSERT_LT(grid->second, first_top - 40) << "the page did not scroll (see window_frozen_" << label << "_scrolled.png)";
  EXPECT_GT(dark_pixels(*shot, grid->first + 34, grid->second + 20), 20)
      << "row 1 is not held under the headers (see window_frozen_" << label << "_scrolled.png)" << program.output();
  // Row 2 and below are empty: only the frozen row has text.
  EXPECT_LT(dark_pixels(*shot, grid->first + 34, grid->second + 60), 5);
  send_close_request(d, w);
  (void)program.child().wait_exit(kExitTimeout);
}

TEST(WindowSmoke, OpenGlFrozenRowWhileScrolling) { frozen_row_while_scrolling("opengl", {"TAVIX_OPENGL=1"}); }

TEST(WindowSmoke, OpenGlValidationListInACell) { validation_list_in_a1("opengl", {"TAVIX_OPENGL=1"}); }

// Where the ink of a cell's text lies: more of it in the right half than in
// the left one is a right-aligned value (a number or a date), the other way
// a text.
bool right_aligned(const Screenshot& shot, int left, int top) {
  int left_ink = 0, right_ink = 0;
  for (int y = top + 3; y < top + 17; ++y)
    for (int x = left + 3; x < left + 61; ++x)
      if (const std::vector<int> c = shot.at(x, y); c[0] >= 0 && c[0] < 0xB0 && c[1] < 0xB0 && c[2] < 0xB0)
        (x < left + 32 ? left_ink : right_ink) += 1;
  return right_ink > left_ink;
}

void type_text(Display* d, Window w, std::string_view text);

// What an Italian user types reads the Italian way: "1.234" is a number
// (the point groups thousands), "1.5" and "31/02" stay the texts
// typed, "1/5" is a date. Numbers and dates stand right, texts left.
void italian_typing_into_the_grid(const std::string& label, const std::vector<std::string>& env) {
  auto [desk, program, d, w, shot] = DesktopRun(Until::Window, "italian_" + label, env, TAVIX_GRID_EXE);
  ASSERT_NE(w, 0u);
  const A1Selection a1 = select_a1(d, w, shot);
  ASSERT_TRUE(a1.grid && a1.selected) << program.output();
  const int left = a1.grid->first + 34;
  const int top = a1.grid->second + 20;
  for (const std::string_view typed : {"1.234", "1.5", "31/02", "1/5"}) {
    type_text(d, w, typed);
    send_keys(d, w, {{XK_Return, true}, {XK_Return, false}});
    std::this_thread::sleep_for(300ms);
  }
  shot = shot_when(d, w, [&](const Screenshot& s) { return outlined(s, left, top + 80) && dark_pixels(s, left, top + 60) > 20; });
  ASSERT_TRUE(shot) << program.output();
  shot->save_png("window_italian_" + label + ".png");
  EXPECT_TRUE(right_aligned(*shot, left, top)) << "1.234 is no number (see window_italian_" << label << ".png)";
  EXPECT_FALSE(right_aligned(*shot, left, top + 20)) << "1.5 is no text";
  EXPECT_FALSE(right_aligned(*shot, left, top + 40)) << "31/02 is no text";
  EXPECT_TRUE(right_aligned(*shot, left, top + 60)) << "1/5 is no date";
}

TEST(WindowSmoke, OpenGlItalianTypingIntoTheGrid) { italian_typing_into_the_grid("opengl", {"TAVIX_OPENGL=1"}); }

TEST(WindowSmoke, OpenGlTypingIntoTheGrid) { typing_into_a1("opengl", {"TAVIX_OPENGL=1"}); }

TEST(WindowSmoke, VulkanTypingIntoTheGrid) { typing_into_a1("vulkan", {}); }

// The pixels inside a rectangle (what of it lies on the shot) whose colour
// `holds`.
template <typename Holds>
int count_pixels(const Screenshot& shot, int left, int top, int width, int height, Holds&& holds) {
  int n = 0;
  for (int y = std::max(top, 0); y < std::min(top + height, shot.height); ++y)
    for (int x = std::max(left, 0); x < std::min(left + width, shot.width); ++x) n += holds(shot.at(x, y)) ? 1 : 0;
  return n;
}

// The chart the grid program inserts beside its data (D1, 300 x 110 at
// zoom 1): its bars, saturated blue, inside the chart's rectangle.
bool bar_blue(const std::vector<int>& c) { return c[2] > c[0] + 50 && c[2] > c[1] + 20; }

int chart_bar_pixels(const Screenshot& shot, int left, int top, int width, int height) {
  return count_pixels(shot, left, top, width, height, bar_blue);
}

void chart_in_a_grid_block(const std::string& label, std::vector<std::string> env) {
  env.push_back("TAVIX_GRID_CHART=1");
  auto [desk, program, d, w, shot] = DesktopRun(Until::Window, "chart_" + label, env, TAVIX_GRID_EXE);
  ASSERT_NE(w, 0u);
  // The chart's top-left corner: D1 of the grid.
  auto chart_at = [](const Screenshot& s) -> std::optional<std::pair<int, int>> {
    const std::optional<std::pair<int, int>> grid = find_grid(s);
    if (!grid) return std::nullopt;
    return std::pair{grid->first + 1 + 34 + 3 * 64, grid->second + 1 + 20};
  };
  shot = shot_when(d, w, [&](const Screenshot& s) {
    const auto at = chart_at(s);
    return at && chart_bar_pixels(s, at->first, at->second, 300, 110) > 600;
  });
  ASSERT_TRUE(shot) << "the window could not be read back";
  shot->save_png("window_chart_" + label + ".png");
  const auto at = chart_at(*shot);
  ASSERT_TRUE(at) << "no workbook block on the page (see window_chart_" << label << ".png)" << program.output();
  // Four bars of 10 to 20 in a 300 x 110 chart: hundreds of pixels.
  EXPECT_GT(chart_bar_pixels(*shot, at->first, at->second, 300, 110), 600)
      << "no chart bars over the grid (see window_chart_" << label << ".png)" << program.output();
  // The chart's white frame covers the grid's lines along its top.
  int white = 0;
  for (int x = at->first + 8; x < at->first + 292; ++x) white += near(shot->at(x, at->second + 4), 0xFFFFFF, 0) ? 1 : 0;
  EXPECT_GT(white, 250) << "the chart's frame does not cover the grid (see window_chart_" << label << ".png)";
  // Left of the chart, over the data, no bars.
  EXPECT_LT(chart_bar_pixels(*shot, at->first - 3 * 64 + 4, at->second, 3 * 64 - 12, 110), 20);
}

TEST(WindowSmoke, OpenGlChartInAGridBlock) { chart_in_a_grid_block("opengl", {"TAVIX_OPENGL=1"}); }

TEST(WindowSmoke, VulkanChartInAGridBlock) { chart_in_a_grid_block("vulkan", {}); }

// The pixels of `rgb` (give or take `tolerance`) inside a rectangle.
int pixels_near(const Screenshot& shot, int left, int top, int width, int height, int rgb, int tolerance) {
  return count_pixels(shot, left, top, width, height,
                      [&](const std::vector<int>& c) { return near(c, rgb, tolerance); });
}

// Pixels of the selection green, whatever the blending with what lies
// under the frame's edge.
int greenish(const Screenshot& shot, int left, int top, int width, int height) {
  return count_pixels(shot, left, top, width, height,
                      [](const std::vector<int>& c) { return c[1] > c[0] + 40 && c[1] > c[2] + 10; });
}

// The grid program's objects: a red 120 x 60 rectangle at D1 and an orange
// 40 x 30 picture at B4, both drawn over the grid; a click on the rectangle
// puts the green selection frame around it.
void objects_in_a_grid_block(const std::string& label, std::vector<std::string> env) {
  env.push_back("TAVIX_GRID_OBJECTS=1");
  auto [desk, program, d, w, shot] = DesktopRun(Until::Window, "objects_" + label, env, TAVIX_GRID_EXE);
  ASSERT_NE(w, 0u);
  const std::string png = "window_objects_" + label + ".png";
  // The rectangle's top-left corner: one pixel outside its red fill (its
  // line is drawn inside it).
  auto shape_at = [](const Screenshot& s) -> std::optional<std::pair<int, int>> {
    int left = INT_MAX, top = INT_MAX;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        if (near(s.at(x, y), 0xC00000, 6)) {
          left = std::min(left, x);
          top = std::min(top, y);
        }
    if (left == INT_MAX) return std::nullopt;
    return std::pair{left - 1, top - 1};
  };
  auto drawn = [&](const Screenshot& s) {
    const auto at = shape_at(s);
    return at && pixels_near(s, at->first + 4, at->second + 4, 112, 52, 0xC00000, 6) > 4000;
  };
  // The page may still move while the window settles: two shots that agree.
  std::optional<std::pair<int, int>> at, seen;
  for (int look = 0; look < 20; ++look) {
    shot = shot_when(d, w, drawn);
    ASSERT_TRUE(shot) << "the window could not be read back";
    at = shape_at(*shot);
    if (at && at == seen) break;
    seen = at;
    std::this_thread::sleep_for(300ms);
  }
  shot->save_png(png);
  ASSERT_TRUE(at) << "no workbook block on the page (see " << png << ")" << program.output();
  EXPECT_GT(pixels_near(*shot, at->first + 4, at->second + 4, 112, 52, 0xC00000, 6), 4000)
      << "the rectangle is not drawn (see " << png << ")" << program.output();
  // The picture at B4, from its texture (not the grey placeholder): left of
  // the rectangle and below it.
  EXPECT_GT(pixels_near(*shot, at->first - 2 * 64 - 8, at->second + 40, 64, 80, 0xE07000, 8), 700)
      << "the picture is not drawn (see " << png << ")" << program.output();
  EXPECT_LT(greenish(*shot, at->first - 8, at->second - 12, 136, 16), 20) << "selected before a click";
  click(d, w, at->first + 60, at->second + 30);
  std::optional<Screenshot> selected = shot_when(d, w, [&](const Screenshot& s) {
    // The page may have moved since: the rectangle is found again.
    const auto now = shape_at(s);
    return now && greenish(s, now->first - 8, now->second - 12, 136, 16) > 100;
  });
  ASSERT_TRUE(selected);
  selected->save_png(png);
  at = shape_at(*selected);
  ASSERT_TRUE(at);
  EXPECT_GT(greenish(*selected, at->first - 8, at->second - 12, 136, 16), 100)
      << "no selection frame around the clicked shape at " << at->first << "," << at->second << " (see " << png
      << ")" << program.output();
  // Still drawn under its frame.
  EXPECT_GT(pixels_near(*selected, at->first + 4, at->second + 4, 112, 52, 0xC00000, 6), 4000);
}

TEST(WindowSmoke, OpenGlObjectsInAGridBlock) { objects_in_a_grid_block("opengl", {"TAVIX_OPENGL=1"}); }

TEST(WindowSmoke, VulkanObjectsInAGridBlock) { objects_in_a_grid_block("vulkan", {}); }

// The ribbon's tab strip under the title band: the first row below the blue
// band, at its left edge (the title is painted over its middle).
int ribbon_top(const Screenshot& shot) {
  int y = 0;
  while (y < shot.height / 3 && near(shot.at(3, y), 0x2B579A, 2)) ++y;
  return y;
}

// The light cards of the tabs that are not current, left to right, on a row
// through their upper part (the current tab is white, "File" blue).
std::vector<Box> light_tab_cards(const Screenshot& shot, int y) {
  std::vector<Box> cards;
  Box run;
  for (int x = 0; x <= shot.width; ++x) {
    if (x < shot.width && near(shot.at(x, y), 0xF7F8FA, 1)) {
      run.add(x, y);
      continue;
    }
    if (!run.empty() && run.x1 - run.x0 >= 20) cards.push_back(run);
    run = Box{};
  }
  return cards;
}

// Clicks the Dati tab, the fifth light card: the row through the cards, for
// the clicks below them; -1 when the strip has no fifth card.
int click_data_tab(Display* d, Window w, const Screenshot& shot) {
  const int card_y = ribbon_top(shot) + 2 + 6 + 5;
  const std::vector<Box> cards = light_tab_cards(shot, card_y);
  if (cards.size() < 5) return -1;
  click(d, w, cards[4].cx(), card_y + 8);
  return card_y;
}

// The longest run of the colour on a row, within [from, to).
int longest_run(const Screenshot& shot, int y, int rgb, int from = 0, int to = INT_MAX) {
  int best = 0, now = 0;
  for (int x = std::max(from, 0); x < std::min(to, shot.width); ++x) {
    now = near(shot.at(x, y), rgb, 12) ? now + 1 : 0;
    best = std::max(best, now);
  }
  return best;
}

// A click on the "Dati" tab makes it current: its card turns white with the
// green accent line along its top, where the Home tab had the blue one.
void ribbon_tab_click(const std::string& label, const std::vector<std::string>& env) {
  auto [desk, program, d, w, shot] = DesktopRun(Until::Document, "ribbon_" + label, env);
  ASSERT_TRUE(shot);
  const int top = ribbon_top(*shot);
  // The strip starts 2 points into the ribbon panel; cards 6 below that.
  const int accent_y = top + 2 + 6 + 1;
  const int card_y = top + 2 + 6 + 5;
  shot->save_png("window_ribbon_" + label + "_start.png");
  // Inserisci, Layout, Tabella, Formule, Dati, ...: Dati is the fifth card;
  // Home, current, stands just before the first.
  const std::vector<Box> cards = light_tab_cards(*shot, card_y);
  ASSERT_GE(cards.size(), 5u) << "the tab strip's cards (see window_ribbon_" << label << "_start.png)";
  const int home_from = cards[0].x0 - 40, home_to = cards[0].x0 - 10;
  EXPECT_EQ(longest_run(*shot, accent_y, 0x2B579A, home_from, home_to), home_to - home_from)
      << "Home's blue accent line";
  EXPECT_LT(longest_run(*shot, accent_y, 0x217346), 20);
  const Box dati = cards[4];
  click(d, w, dati.cx(), card_y + 8);
  shot = shot_when(
      d, w, [&](const Screenshot& s) { return longest_run(s, accent_y, 0x217346) >= 20; }, 10s);
  ASSERT_TRUE(shot) << "no green accent line after the click" << program.output();
  shot->save_png("window_ribbon_" + label + "_dati.png");
  // The accent lies over the Dati card, inset from its sides.
  int green_from = -1;
  for (int x = 0; x < shot->width && green_from < 0; ++x)
    if (near(shot->at(x, accent_y), 0x217346, 12)) green_from = x;
  EXPECT_GE(green_from, dati.x0);
  EXPECT_LE(green_from, dati.x0 + 10);
  EXPECT_EQ(longest_run(*shot, accent_y, 0x2B579A, home_from, home_to), 0) << "Home kept its accent line";
  send_close_request(d, w);
  EXPECT_TRUE(program.child().wait_exit(kExitTimeout));
}

TEST(WindowSmoke, OpenGlRibbonTabClick) { ribbon_tab_click("opengl", {"TAVIX_OPENGL=1"}); }

TEST(WindowSmoke, VulkanRibbonTabClick) { ribbon_tab_click("vulkan", {}); }

// The formula bar's top: the first row of its grey below the ribbon's white,
// at the window's left edge.
int formula_bar_top(const Screenshot& shot) {
  int y = ribbon_top(shot);
  while (y < shot.height / 2 && !near(shot.at(3, y), 0xF3F4F6, 1)) ++y;
  return y;
}

// Glyph pixels of the name box right of where its "—" (nothing selected)
// ends: a reference such as "Foglio1!B2" reaches there.
int name_box_text(const Screenshot& shot) {
  const int top = formula_bar_top(shot);
  int count = 0;
  for (int y = top + 4; y < top + 34; ++y)
    for (int x = 45; x < 150; ++x)
      if (dark(shot.at(x, y))) ++count;
  return count;
}

// A cell clicked, then a spreadsheet tab: the name box names the cell and
// the tab's card takes the green accent line.
void cell_and_tab_click(const std::string& label, const std::vector<std::string>& env) {
  auto [desk, program, d, w, shot] = DesktopRun(Until::Window, "cell_tab_" + label, env, TAVIX_GRID_EXE);
  ASSERT_NE(w, 0u);
  const std::optional<std::pair<int, int>> grid =
      first_shot_with(d, w, find_grid, shot, "window_cell_tab_" + label + "_start.png");
  ASSERT_TRUE(shot);
  ASSERT_TRUE(grid) << program.output();

  // B2: one column and one row past A1.
  const int b2_left = grid->first + 34 + 64, b2_top = grid->second + 20 + 20;
  click(d, w, b2_left + 32, b2_top + 10);
  shot = shot_when(d, w, [&](const Screenshot& s) { return name_box_text(s) > 30; });
  ASSERT_TRUE(shot);
  shot->save_png("window_cell_tab_" + label + "_cell.png");
  EXPECT_GT(name_box_text(*shot), 30) << "the name box shows no reference (see window_cell_tab_" << label
                                      << "_cell.png)";

  // "Tabella": the third light card (Inserisci, Layout, Tabella, ...).
  const int top = ribbon_top(*shot);
  const int accent_y = top + 2 + 6 + 1, card_y = top + 2 + 6 + 5;
  const std::vector<Box> cards = light_tab_cards(*shot, card_y);
  ASSERT_GE(cards.size(), 3u) << "the tab strip's cards (see window_cell_tab_" << label << "_cell.png)";
  const Box tabella = cards[2];
  click(d, w, tabella.cx(), card_y + 8);
  shot = shot_when(
      d, w, [&](const Screenshot& s) { return longest_run(s, accent_y, 0x217346, tabella.x0, tabella.x1 + 1) >= 20; },
      10s);
  ASSERT_TRUE(shot);
  shot->save_png("window_cell_tab_" + label + "_tab.png");
  EXPECT_GE(longest_run(*shot, accent_y, 0x217346, tabella.x0, tabella.x1 + 1), 20)
      << "no green accent line over Tabella (see window_cell_tab_" << label << "_tab.png)" << program.output();
  EXPECT_GT(name_box_text(*shot), 30) << "the name box lost its reference";
}

// The separators between the ribbon's groups: columns with one colour, not
// white, unbroken over the rows [y0, y1) (a button is shorter).
std::vector<int> group_separators(const Screenshot& shot, int y0, int y1) {
  std::vector<int> out;
  for (int x = 1; x < shot.width; ++x) {
    const std::vector<int> c = shot.at(x, y0);
    if (near(c, 0xFFFFFF, 6)) continue;
    bool straight = true;
    for (int y = y0; y < y1 && straight; ++y) straight = shot.at(x, y) == c;
    if (straight && (out.empty() || x > out.back() + 3)) out.push_back(x);
  }
  return out;
}

// The labels of the large buttons of the ribbon's first group, left to
// right: within the group (left of its separator) the lowest text band that
// holds three texts or more (the caption below is one), cut where the dark
// columns leave a gap of 7 pixels or more (the space between two words is
// narrower).
// Inserisci's groups: Pagine, then Tabelle.
constexpr std::size_t kTablesGroup = 1;

// The large buttons' labels of the ribbon's group `group` (0 the first),
// between its separators.
std::vector<Box> group_large_labels(const Screenshot& shot, int card_y, std::size_t group) {
  const std::vector<int> seps = group_separators(shot, card_y + 45, card_y + 88);
  if (seps.size() <= group) return {};
  const int left = group == 0 ? 2 : seps[group - 1] + 2;
  const int right = seps[group] - 2;
  const std::vector<Box> rows = text_rows(shot, left, right, card_y + 20, card_y + 115);
  for (auto band = rows.rbegin(); band != rows.rend(); ++band) {
    std::vector<Box> labels;
    int gap = 1000;
    for (int x = left; x < right; ++x) {
      bool ink = false;
      for (int y = band->y0; y <= band->y1 && !ink; ++y) ink = dark(shot.at(x, y));
      if (!ink) {
        ++gap;
        continue;
      }
      if (gap >= 7) labels.emplace_back();
      gap = 0;
      labels.back().add(x, band->y0);
      labels.back().add(x, band->y1);
    }
    if (labels.size() >= 3) return labels;
  }
  return {};
}

// A button of one colour: the first box of `rgb` at least `min_width`
// wide and 18 high.
std::optional<Box> find_button_of(const Screenshot& shot, int rgb, int min_width) {
  for (int y = 0; y < shot.height; ++y) {
    int run = 0;
    for (int x = 0; x < shot.width; ++x) {
      run = near(shot.at(x, y), rgb, 2) ? run + 1 : 0;
      if (run < min_width) continue;
      // The run's rows below.
      Box b;
      const int left = x - run + 1;
      int yy = y;
      while (yy < shot.height && near(shot.at(left + 10, yy), rgb, 2)) b.add(left, yy++);
      while (x + 1 < shot.width && near(shot.at(x + 1, y), rgb, 2)) ++x;
      b.add(x, y);
      if (b.y1 - b.y0 >= 18) return b;
      run = 0;
    }
  }
  return std::nullopt;
}

// The pivot window's main button: a filled box of #217346 at least 95
// pixels wide and 18 high (a selected cell's outline is only its edges).
std::optional<Box> find_pivot_main_button(const Screenshot& shot) { return find_button_of(shot, 0x217346, 95); }

// The choice boxes of the fields grid above the main button: a left border
// (#D9DDE3) with the frame's fill (#F4F5F7) right of it down 8 rows or
// more (between the rounded corners), the box reaching the next border to the right, between 80 and 130
// pixels wide (the source field above is wider). Top down, left to right.
std::vector<Box> pivot_choices(const Screenshot& shot, const Box& main) {
  std::vector<Box> boxes;
  const int y_from = std::max(main.y0 - 400, 0), x_to = std::min(main.x0 + 520, shot.width - 2);
  for (int x = std::max(main.x0 - 20, 0); x < x_to; ++x) {
    int run = 0;
    for (int y = y_from; y <= main.y0; ++y) {
      const bool edge = y < main.y0 && near(shot.at(x, y), 0xD9DDE3, 3) && near(shot.at(x + 1, y), 0xF4F5F7, 1);
      if (edge) {
        ++run;
        continue;
      }
      if (run >= 8) {
        const int top = y - run;
        int right = x + 1;
        while (right < shot.width - 1 && right - x < 200 && !near(shot.at(right, top + 2), 0xD9DDE3, 3)) ++right;
        if (right - x >= 80 && right - x <= 130) {
          Box b;
          b.add(x, top);
          b.add(right, y - 1);
          boxes.push_back(b);
        }
      }
      run = 0;
    }
  }
  std::sort(boxes.begin(), boxes.end(),
            [](const Box& a, const Box& b) { return a.y0 < b.y0 || (a.y0 == b.y0 && a.x0 < b.x0); });
  return boxes;
}

// Clicks the pivot window's main button ("Crea", "Applica"): true once the
// window has closed, the frame drawn after it in `shot`, saved as `png`.
bool press_pivot_main_button(Display* d, Window w, const Box& main, std::optional<Screenshot>& shot,
                             const std::string& png) {
  click(d, w, main.cx(), main.cy());
  shot = shot_when(d, w, [](const Screenshot& s) { return !find_pivot_main_button(s).has_value(); }, 10s);
  if (!shot) return false;
  std::this_thread::sleep_for(500ms);
  shot = shot_when(d, w, [](const Screenshot&) { return true; });
  if (shot) shot->save_png(png);
  return shot.has_value();
}

// A user's first pivot table: B2 of the sales table clicked, Inserisci ▸
// "Tabella pivot" opens the field panel with a suggested layout, "Crea"
// puts the report into a new block; then the panel again on the report's
// sheet, Mese moved to the columns through its area choice and "Applica"
// remakes the report.
void pivot_from_the_window(const std::string& label, std::vector<std::string> env) {
  env.push_back("TAVIX_GRID_PIVOT=1");
  auto [desk, program, d, w, shot] = DesktopRun(Until::Window, "pivot_" + label, env, TAVIX_GRID_EXE, kWideSettings);
  ASSERT_NE(w, 0u);
  const std::optional<std::pair<int, int>> grid = settled_grid(d, w, shot);
  ASSERT_TRUE(shot);
  shot->save_png("window_pivot_" + label + "_start.png");
  ASSERT_TRUE(grid) << program.output();
  const int b2_left = grid->first + 34 + 64, b2_top = grid->second + 20 + 20;
  click(d, w, b2_left + 32, b2_top + 10);
  shot = shot_when(d, w, [&](const Screenshot& s) { return name_box_text(s) > 30; });
  ASSERT_TRUE(shot);
  const int top = ribbon_top(*shot);
  const int card_y = top + 2 + 6 + 5;
  const std::vector<Box> cards = light_tab_cards(*shot, card_y);
  ASSERT_GE(cards.size(), 1u) << program.output();
  const Box inserisci = cards[0];
  const int accent_y = top + 2 + 6 + 1;
  click(d, w, inserisci.cx(), card_y + 8);
  // The Insert tab current (its blue accent line), then its groups drawn.
  shot = shot_when(
      d, w,
      [&](const Screenshot& s) {
        return longest_run(s, accent_y, 0x2B579A, inserisci.x0, inserisci.x1 + 1) >= 20 &&
               group_large_labels(s, card_y, kTablesGroup).size() >= 3;
      },
      10s);
  ASSERT_TRUE(shot);
  move_pointer(d, w, 5, card_y + 300);
  std::this_thread::sleep_for(500ms);
  shot = shot_when(d, w, [](const Screenshot&) { return true; });
  shot->save_png("window_pivot_" + label + "_insert.png");
  // Tabelle, after Pagine: "Tabella pivot", "Pivot consigliate ⏷", "Query
  // SQL" as large buttons (the Cartella and Tabella menus are small ones, in
  // the top row).
  const std::vector<Box> labels = group_large_labels(*shot, card_y, kTablesGroup);
  ASSERT_GE(labels.size(), 3u) << "the Tabelle group's large buttons (see window_pivot_" << label << "_insert.png)";
  // The button's icon, centred above its label.
  const int pivot_x = labels[0].cx(), pivot_y = labels[0].y0 - 22;
  click(d, w, pivot_x, pivot_y);
  shot = shot_when(d, w, [](const Screenshot& s) { return find_pivot_main_button(s).has_value(); }, 10s);
  ASSERT_TRUE(shot) << "the pivot window did not open" << program.output();
  shot->save_png("window_pivot_" + label + "_panel.png");
  std::optional<Box> main = find_pivot_main_button(*shot);
  ASSERT_TRUE(main);
  ASSERT_TRUE(press_pivot_main_button(d, w, *main, shot, "window_pivot_" + label + "_created.png"))
      << "the pivot window stayed open after Crea" << program.output();
  const Screenshot created = *shot;

  // The panel again, on the new pivot's sheet (selected by the insert).
  click(d, w, pivot_x, pivot_y);
  shot = shot_when(d, w, [](const Screenshot& s) { return find_pivot_main_button(s).has_value(); }, 10s);
  ASSERT_TRUE(shot) << "the pivot window did not open on the pivot sheet" << program.output();
  main = find_pivot_main_button(*shot);
  std::vector<Box> choices = pivot_choices(*shot, *main);
  shot->save_png("window_pivot_" + label + "_edit.png");
  ASSERT_GE(choices.size(), 3u) << "the field choices over the button at " << main->x0 << "," << main->y0 << " (see window_pivot_" << label << "_edit.png)";
  std::sort(choices.begin(), choices.end(), [](const Box& a, const Box& b) { return a.y0 < b.y0 || (a.y0 == b.y0 && a.x0 < b.x0); });
  // Zona, Mese, Importo: the second row's area choice is Mese's.
  const Box mese = choices[1];
  click(d, w, mese.cx(), mese.cy());
  std::this_thread::sleep_for(400ms);
  shot = shot_when(d, w, [](const Screenshot&) { return true; });
  shot->save_png("window_pivot_" + label + "_choice.png");
  // The list opens below the choice: "—", "Righe", "Colonne", ... one text
  // line and the item spacing apart.
  const int entry = 22;
  click(d, w, mese.cx(), mese.y1 + 8 + entry * 2 + entry / 2);
  std::this_thread::sleep_for(400ms);
  shot = shot_when(d, w, [](const Screenshot& s) { return find_pivot_main_button(s).has_value(); }, 10s);
  ASSERT_TRUE(shot);
  main = find_pivot_main_button(*shot);
  shot->save_png("window_pivot_" + label + "_moved.png");
  ASSERT_TRUE(press_pivot_main_button(d, w, *main, shot, "window_pivot_" + label + "_applied.png"))
      << "the pivot window stayed open after Applica" << program.output();
  EXPECT_GT(changed_pixels(created, *shot, 0, ribbon_top(*shot) + 120, shot->width, shot->height), 500)
      << "the report did not change (see window_pivot_" << label << "_applied.png)" << program.output();
}

TEST(WindowSmoke, OpenGlPivotFromTheWindow) { pivot_from_the_window("opengl", {"TAVIX_OPENGL=1"}); }

TEST(WindowSmoke, VulkanPivotFromTheWindow) { pivot_from_the_window("vulkan", {}); }

TEST(WindowSmoke, OpenGlCellAndTabClick) { cell_and_tab_click("opengl", {"TAVIX_OPENGL=1"}); }

TEST(WindowSmoke, VulkanCellAndTabClick) { cell_and_tab_click("vulkan", {}); }

// The About window's "Chiudi": white text on #2B579A, about 90 x 28 points
// (its outline and rounded corners leave a little less of the blue),
// below the formula bar: the lowest stack of rows with a long run of that
// blue starting at one x (its label cuts the runs short in its middle rows,
// so rows above and below the label decide).
std::optional<Box> find_close_button(const Screenshot& shot) {
  std::optional<Box> found;
  Box stack;
  int stack_x = -1, last_y = -10;
  auto close_stack = [&] {
    if (!stack.empty() && stack.y1 - stack.y0 >= 16 && stack.y1 - stack.y0 <= 60) found = stack;
    stack = Box{};
    stack_x = -1;
  };
  for (int y = formula_bar_top(shot) + 40; y < shot.height - 30; ++y) {
    int run = 0, from = -1;
    for (int x = 0; x <= shot.width && from < 0; ++x) {
      if (x < shot.width && near(shot.at(x, y), 0x2B579A, 6)) {
        ++run;
        continue;
      }
      if (run >= 80) from = x - run;
      run = 0;
    }
    if (from < 0) continue;
    if (stack_x >= 0 && (std::abs(from - stack_x) > 8 || y - last_y > 20)) close_stack();
    if (stack_x < 0) stack_x = from;
    stack.add(from, y);
    stack.add(from + 80, y);
    last_y = y;
  }
  close_stack();
  return found;
}

// The logo opens the About window over the page; its close button ends it.
void about_window(const std::string& label, const std::vector<std::string>& env) {
  auto [desk, program, d, w, shot] = DesktopRun(Until::Document, "about_" + label, env);
  ASSERT_TRUE(shot);
  EXPECT_FALSE(find_close_button(*shot));
  click(d, w, 24, 19);  // the logo, 28 x 28 at the band's top left
  shot =
      shot_when(d, w, [](const Screenshot& s) { return find_close_button(s).has_value(); });
  ASSERT_TRUE(shot);
  shot->save_png("window_about_" + label + ".png");
  const std::optional<Box> close = find_close_button(*shot);
  ASSERT_TRUE(close) << "no About window after a click on the logo (see window_about_" << label << ".png)"
                     << program.output();
  // The window's text: many glyph rows above the button.
  EXPECT_GE(text_rows(*shot, close->x0 - 200, close->x1 + 400, 60, close->y0).size(), 8u);
  click(d, w, close->cx(), close->cy());
  shot = shot_when(d, w, [](const Screenshot& s) { return !find_close_button(s).has_value(); }, 10s);
  ASSERT_TRUE(shot);
  EXPECT_FALSE(find_close_button(*shot)) << "the About window stayed open" << program.output();
  send_close_request(d, w);
  EXPECT_TRUE(program.child().wait_exit(kExitTimeout)) << program.output();
}

// A user types a paragraph, opens the File tab and clicks "Word" in the
// "Esporta e stampa" group: the save dialog (a stand-in for zenity that
// answers a folder of the test's, no desktop portal on the bus) proposes
// documento.docx and the Word file with the paragraph is written there.
void export_word_from_the_file_tab(const std::string& label, const std::vector<std::string>& env) {
  DesktopRun on;
  auto& [desk, program, d, w, shot] = on;
  const std::string bin = desk.home.path + "/bin", out = desk.home.path + "/out", run = desk.home.path + "/run";
  for (const std::string& dir : {bin, out, run}) std::filesystem::create_directories(dir);
  std::filesystem::permissions(run, std::filesystem::perms::owner_all);
  std::ofstream(bin + "/zenity") << "#!/bin/sh\n"
                                    "for a in \"$@\"; do case \"$a\" in --filename=*.docx) echo \""
                                 << out << "/${a#--filename=}\"; exit 0;; esac; done\nexit 1\n";
  std::filesystem::permissions(bin + "/zenity", std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  std::vector<std::string> run_env = env;
  run_env.push_back("PATH=" + bin + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
  run_env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + desk.home.path + "/no-bus");
  run_env.push_back("XDG_RUNTIME_DIR=" + run);
  ASSERT_TRUE(on.start_on_document("export_" + label, run_env));
  const int top = ribbon_top(*shot);
  const int card_y = top + 2 + 6 + 5;

  // A paragraph on the page's first line.
  const int cx = shot->width / 2;
  std::vector<std::pair<int, int>> papers = papers_in_column(*shot, cx);
  ASSERT_FALSE(papers.empty());
  const float points = static_cast<float>(paper_width(*shot)) / 793.7f;
  const int paper_left = cx - paper_width(*shot) / 2;
  click(d, w, paper_left + static_cast<int>(std::lround(80 * points)),
        papers[0].first + static_cast<int>(std::lround(80 * points)));
  std::this_thread::sleep_for(300ms);
  for (const unsigned long key : {XK_N, XK_o, XK_t, XK_a}) {
    send_keys(d, w, {{key, true}, {key, false}});
    std::this_thread::sleep_for(60ms);
  }

  // The File tab is the first card, blue while another tab is current.
  int file_x = -1;
  for (int x = 0; x < shot->width / 4 && file_x < 0; ++x) {
    const std::vector<int> c = shot->at(x, card_y + 6);
    if (c[2] > c[0] + 60) file_x = x;
  }
  ASSERT_GE(file_x, 0) << "no File tab" << program.output();
  // The groups' rules: on the File tab the one closing "Documento" comes
  // first, and the export group's first button, "Word", stands just after
  // it; Home's first rule, closing "Appunti", stands elsewhere.
  const int row_y = top + 58;
  auto first_rule = [&](const Screenshot& s) {
    for (int x = 40; x < s.width; ++x)
      if (near(s.at(x, row_y), 0xDADADA, 3) && near(s.at(x, row_y + 20), 0xDADADA, 3)) return x;
    return -1;
  };
  std::optional<Screenshot> typed = shot_when(d, w, [](const Screenshot&) { return true; });
  ASSERT_TRUE(typed);
  const int home_rule = first_rule(*typed);
  click(d, w, file_x + 15, card_y + 6);
  std::optional<Screenshot> file_tab =
      shot_when(d, w, [&](const Screenshot& s) { return first_rule(s) > 0 && first_rule(s) != home_rule; });
  ASSERT_TRUE(file_tab);
  file_tab->save_png("window_export_" + label + "_file_tab.png");
  const int rule = first_rule(*file_tab);
  ASSERT_TRUE(rule > 0 && rule != home_rule) << "no group rule on the File tab (see window_export_" << label << "_file_tab.png)"
                     << program.output();
  const std::string written = out + "/documento.docx";
  for (int attempt = 0; attempt < 3 && !std::filesystem::exists(written); ++attempt) {
    click(d, w, rule + 25, row_y);
    for (auto deadline = Clock::now() + 10s; Clock::now() < deadline && !std::filesystem::exists(written);)
      std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(std::filesystem::exists(written)) << "no Word file after a click on Word" << program.output();
  std::this_thread::sleep_for(500ms);  // written in one step: whole once it is there
  EXPECT_TRUE(read_file(written).starts_with("PK")) << "not a Word package";

  // The document changed: close without saving.
  close_without_saving(program, d, w);
}

TEST(WindowSmoke, OpenGlExportsWordFromTheFileTab) { export_word_from_the_file_tab("opengl", {"TAVIX_OPENGL=1"}); }

TEST(WindowSmoke, VulkanExportsWordFromTheFileTab) { export_word_from_the_file_tab("vulkan", {}); }

TEST(WindowSmoke, OpenGlAboutWindow) { about_window("opengl", {"TAVIX_OPENGL=1"}); }

TEST(WindowSmoke, VulkanAboutWindow) { about_window("vulkan", {}); }

// A Word file named on the command line opens in the Word pages view: its
// pages as rendered pictures, each with the view's grey border; scrolled
// down with the wheel, later pages come into view, and the scrolled window
// rests without drawing.
void word_file_on_the_command_line(const std::string& label, const std::vector<std::string>& env) {
  Xvfb x;
  ASSERT_NE(x.display(), nullptr) << "Xvfb did not start (" << TAVIX_XVFB << ")";
  Display* d = x.display();
  Home home;
  ASSERT_FALSE(home.path.empty());
  Program program(x, "word_" + label, home, env, TAVIX_EXE, {TAVIX_WORD_FIXTURE});
  const std::optional<Window> window = program.wait_window(d);
  ASSERT_TRUE(window.has_value());
  // The white paper of the pages below the view's header: its box, once a
  // page is drawn.
  auto page_box = [](const Screenshot& shot) {
    Box box;
    int count = 0;
    for (int y = 240; y < shot.height - 80; ++y)
      for (int x = 0; x < shot.width - 20; ++x)
        if (shot.at(x, y) == std::vector<int>{0xFF, 0xFF, 0xFF}) box.add(x, y), ++count;
    return count > 50000 ? std::optional<Box>(box) : std::nullopt;
  };
  // Dark glyph pixels inside the page.
  auto dark_inside = [](const Screenshot& shot, const Box& box) {
    int dark = 0;
    for (int y = box.y0 + 1; y < box.y1; ++y)
      for (int x = box.x0 + 1; x < box.x1; ++x)
        if (const std::vector<int> c = shot.at(x, y); c[0] >= 0 && c[0] < 0x60 && c[1] < 0x60 && c[2] < 0x60) ++dark;
    return dark;
  };
  auto page_with_text = [&](const Screenshot& shot) {
    const std::optional<Box> box = page_box(shot);
    return box && dark_inside(shot, *box) > 300;
  };
  std::optional<Screenshot> shot = shot_when(d, *window, page_with_text);
  ASSERT_TRUE(shot.has_value()) << "the window could not be read back";
  shot->save_png("window_word_" + label + ".png");
  ASSERT_TRUE(page_with_text(*shot)) << "no rendered Word page (see window_word_" << label << ".png)" << program.output();

  // Scrolled well down: the view shows other pixels, still a page with
  // text (the last page holds little of it).
  const Screenshot top = *shot;
  for (int notch = 0; notch < 30; ++notch) click(d, *window, top.width / 2, top.height / 2, 5);  // wheel down
  auto moved = [&](const Screenshot& now) {
    const std::optional<Box> box = page_box(now);
    if (!box || dark_inside(now, *box) < 100) return false;
    int differ = 0;
    for (int y = 0; y < now.height && y < top.height; y += 4)
      for (int x = 0; x < now.width && x < top.width; x += 4) differ += now.at(x, y) != top.at(x, y);
    return differ > 500;
  };
  shot = shot_when(d, *window, moved);
  ASSERT_TRUE(shot.has_value()) << "the window could not be read back";
  shot->save_png("window_word_scrolled_" + label + ".png");
  EXPECT_TRUE(moved(*shot)) << "scrolling showed no other page (see window_word_scrolled_" << label << ".png)";

  // At rest the scrolled view renders nothing more.
  std::this_thread::sleep_for(1s);
  const double cpu_before = cpu_seconds(program.child().pid());
  const auto idle_start = Clock::now();
  std::this_thread::sleep_for(3s);
  const double share = 100.0 * (cpu_seconds(program.child().pid()) - cpu_before) /
                       std::chrono::duration<double>(Clock::now() - idle_start).count();
  std::printf("[ idle Word pages %s ] %.2f%% of a core\n", label.c_str(), share);
  EXPECT_LT(share, 5.0) << "the idle Word pages view keeps drawing";

  send_close_request(d, *window);
  const std::optional<int> status = program.child().wait_exit(kExitTimeout);
  ASSERT_TRUE(status.has_value()) << "the program did not exit after the close request" << program.output();
}

TEST(WindowSmoke, OpenGlOpensAWordFileInTheWordPagesView) { word_file_on_the_command_line("opengl", {"TAVIX_OPENGL=1"}); }

TEST(WindowSmoke, VulkanOpensAWordFileInTheWordPagesView) { word_file_on_the_command_line("vulkan", {}); }

// The pixels of a band of the window that differ from `before`; the band
// itself into `now`.
int changed_in_band(Display* d, Window w, int y0, int width, int height, const std::vector<unsigned long>& before,
                    std::vector<unsigned long>* now = nullptr) {
  XImage* image = XGetImage(d, w, 0, y0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  int changed = 0;
  std::vector<unsigned long> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(XGetPixel(image, x, y));
  XDestroyImage(image);
  for (std::size_t i = 0; i < pixels.size() && i < before.size(); ++i) changed += pixels[i] != before[i];
  if (now != nullptr) *now = std::move(pixels);
  return changed;
}

// A display and a home folder with the Word fixture in it, as lettera.docx.
struct WordFileDesk {
  Xvfb x;
  Home home;
  std::string file;
  WordFileDesk() {
    if (home.path.empty()) return;
    file = home.path + "/lettera.docx";
    std::filesystem::copy_file(TAVIX_WORD_FIXTURE, file);
  }
};

// A click into a line of the page's text, then End: the caret at the
// line's end.
void caret_to_end_of(Display* d, Window w, const Box& line) {
  click(d, w, (line.x0 + line.x1) / 2, (line.y0 + line.y1) / 2);
  std::this_thread::sleep_for(500ms);
  send_keys(d, w, {{XK_End, true}, {XK_End, false}});
  std::this_thread::sleep_for(500ms);
}

// The text rows on the white page of a Word file's window (none while no
// page shows).
std::vector<Box> word_page_rows(const Screenshot& shot) {
  Box box;
  int count = 0;
  for (int y = 240; y < shot.height - 80; ++y)
    for (int x = 0; x < shot.width - 20; ++x)
      if (shot.at(x, y) == std::vector<int>{0xFF, 0xFF, 0xFF}) box.add(x, y), ++count;
  if (count < 50000) return {};
  // A descender's last antialiased pixel can stand one blank row below its
  // line ("y" of "body" at some page offsets): it belongs to the line above.
  std::vector<Box> rows;
  for (const Box& row : text_rows(shot, box.x0 + 2, box.x1 - 2, box.y0 + 2, box.y1 - 2)) {
    if (!rows.empty() && row.y0 - rows.back().y1 <= 3 && row.y1 - row.y0 <= 2) {
      rows.back().add(row.x0, row.y0);
      rows.back().add(row.x1, row.y1);
    } else {
      rows.push_back(row);
    }
  }
  return rows;
}

// The program's window once its Word page has settled (two shots agree:
// the page no longer moves): the window, the page's rows of text and the
// last shot taken. No shot when no window came or it could not be read.
struct WordPage {
  Window w = 0;
  std::vector<Box> rows;
  std::optional<Screenshot> shot;
};

WordPage settled_word_page(Program& program, Display* d) {
  WordPage page;
  const std::optional<Window> window = program.wait_window(d);
  if (!window) return page;
  page.w = *window;
  for (int look = 0; look < 30; ++look) {
    page.shot = shot_when(d, page.w, [&](const Screenshot& s) { return word_page_rows(s).size() >= 3; });
    if (!page.shot) {
      page.rows.clear();
      return page;
    }
    std::vector<Box> seen = word_page_rows(*page.shot);
    const bool same = !page.rows.empty() && seen.size() == page.rows.size() && seen[0].y0 == page.rows[0].y0;
    page.rows = std::move(seen);
    if (same) break;
    std::this_thread::sleep_for(300ms);
  }
  return page;
}

// The body text of a Word file without its markup (the typed keys may lie
// in several runs); none while the file cannot be read.
std::optional<std::string> word_file_text(const std::string& file) {
  std::expected<ZipReader, PackageError> zip = ZipReader::open(read_file(file));
  if (!zip) return std::nullopt;
  std::expected<std::optional<std::string>, PackageError> body = zip->read_part("word/document.xml");
  if (!body || !*body) return std::nullopt;
  std::string text;
  bool in_tag = false;
  for (const char c : **body) {
    if (c == '<' || c == '>') in_tag = c == '<';
    else if (!in_tag) text += c;
  }
  return text;
}

// A Word file as a user edits it: a click into the page's text gives the
// block the keys, a word typed key by key shows on the page, Ctrl+S writes
// it into the file, and the program started again on the file shows its
// pages. The time from each key to the first changed pixels of its line is
// printed (the keystroke figure of the window; a bound only against a hang).
// TAVIX_SMOKE_PROGRAM runs another build of the program (a Release one for
// the figure).
void typing_into_a_word_file(const std::string& label, const std::vector<std::string>& env) {
  WordFileDesk desk;
  const Xvfb& x = desk.x;
  ASSERT_NE(x.display(), nullptr) << "Xvfb did not start (" << TAVIX_XVFB << ")";
  Display* d = x.display();
  const Home& home = desk.home;
  ASSERT_FALSE(desk.file.empty());
  const std::string& file = desk.file;
  const char* other = std::getenv("TAVIX_SMOKE_PROGRAM");
  const char* exe = other != nullptr && other[0] != '\0' ? other : TAVIX_EXE;
  std::vector<std::string> run_env = env;
  {
    Program program(x, "wordedit_" + label, home, run_env, exe, {file});
    auto [w, rows, shot] = settled_word_page(program, d);
    ASSERT_TRUE(shot.has_value()) << "the window could not be read back";
    shot->save_png("window_wordedit_" + label + "_open.png");
    ASSERT_GE(rows.size(), 3u) << "no text on the page (see window_wordedit_" << label << "_open.png)" << program.output();
    // Into the third line's text, then to its end.
    const Box line = rows[2];
    caret_to_end_of(d, w, line);
    const int band_top = std::max(0, line.y0 - 30);
    const int band_height = std::min(shot->height - band_top, line.y1 - line.y0 + 60);
    std::vector<double> waits;
    for (const unsigned long key : {XK_space, XK_m, XK_w, XK_m, XK_w, XK_m, XK_w, XK_m, XK_w}) {
      std::vector<unsigned long> before;
      changed_in_band(d, w, band_top, shot->width, band_height, {}, &before);
      const auto sent = Clock::now();
      send_keys(d, w, {{key, true}, {key, false}});
      // A glyph changes far more pixels than the caret's blink.
      int changed = 0;
      while (Clock::now() - sent < 5s && (changed = changed_in_band(d, w, band_top, shot->width, band_height, before)) < 40)
        std::this_thread::sleep_for(1ms);
      if (changed >= 40 && key != XK_space) waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      std::this_thread::sleep_for(150ms);
    }
    ASSERT_FALSE(waits.empty()) << "typing changed nothing on the page" << program.output();
    std::sort(waits.begin(), waits.end());
    std::printf("[ word keystroke %s ] key to changed pixels: median %.1f ms, worst %.1f ms over %zu keys\n",
                label.c_str(), waits[waits.size() / 2], waits.back(), waits.size());
    ::testing::Test::RecordProperty("word_keystroke_median_ms_" + label, std::to_string(waits[waits.size() / 2]));
    EXPECT_EQ(waits.size(), 8u) << "a key showed nothing on its line";
    send_keys(d, w, {{XK_Control_L, true}, {XK_s, true}, {XK_s, false}, {XK_Control_L, false}});
    bool saved = false;
    for (auto deadline = Clock::now() + kFrameTimeout; Clock::now() < deadline && !saved;) {
      std::this_thread::sleep_for(200ms);
      const std::optional<std::string> text = word_file_text(file);
      saved = text && text->find("mwmwmwmw") != std::string::npos;
    }
    if (std::optional<Screenshot> typed = screenshot(d, w, shot->width, shot->height)) typed->save_png("window_wordedit_" + label + "_typed.png");
    EXPECT_TRUE(saved) << "Ctrl+S did not write the typed word into the file (see window_wordedit_" << label << "_typed.png)"
                       << program.output();
    send_close_request(d, w);
    const std::optional<int> status = program.child().wait_exit(kExitTimeout);
    ASSERT_TRUE(status.has_value()) << "the program did not exit after the close request (a prompt left open?)"
                                    << program.output();
  }
  // Started again on the saved file: its pages show, and no copy of the
  // saved document is offered for recovery.
  Program again(x, "wordedit_again_" + label, home, run_env, exe, {file});
  const std::optional<Window> window = again.wait_window(d);
  ASSERT_TRUE(window.has_value());
  std::optional<Screenshot> shot = shot_when(d, *window, [&](const Screenshot& s) { return word_page_rows(s).size() >= 3; });
  ASSERT_TRUE(shot.has_value());
  shot->save_png("window_wordedit_" + label + "_reopened.png");
  EXPECT_GE(word_page_rows(*shot).size(), 3u) << "the saved file shows no text (see window_wordedit_" << label << "_reopened.png)"
                                       << again.output();
  send_close_request(d, *window);
  ASSERT_TRUE(again.child().wait_exit(kExitTimeout).has_value()) << again.output();
}

TEST(WindowSmoke, OpenGlTypesIntoAWordFileAndSavesIt) { typing_into_a_word_file("opengl", {"TAVIX_OPENGL=1"}); }

TEST(WindowSmoke, VulkanTypesIntoAWordFileAndSavesIt) { typing_into_a_word_file("vulkan", {}); }

#ifdef TAVIX_DBUS_DAEMON
// An input method composes into a Word file: with a framework on the
// desktop (a stand-in IBus on a private bus), the keys it takes type
// nothing, its composition is drawn at the caret, its candidate window is
// told where the caret is on the screen, and the text it commits is typed
// and saved.
void composing_into_a_word_file(const std::string& label, const std::vector<std::string>& env) {
  ime::test::StandInOnPrivateBus ibus;
  if (!ibus.running()) GTEST_SKIP() << "dbus-daemon did not start";
  ASSERT_TRUE(ibus.ready());
  ime::test::Record& record = ibus.record;
  WordFileDesk desk;
  ASSERT_NE(desk.x.display(), nullptr) << "Xvfb did not start (" << TAVIX_XVFB << ")";
  Display* d = desk.x.display();
  ASSERT_FALSE(desk.file.empty());
  const std::string& file = desk.file;
  std::vector<std::string> run_env = env;
  run_env.push_back("IBUS_ADDRESS=" + ibus.bus.address());
  Program program(desk.x, "wordime_" + label, desk.home, run_env, TAVIX_EXE, {file});
  auto [w, rows, shot] = settled_word_page(program, d);
  ASSERT_TRUE(shot.has_value()) << "the window could not be read back";
  ASSERT_GE(rows.size(), 3u) << "no text on the page" << program.output();
  const Box line = rows[2];
  caret_to_end_of(d, w, line);
  const int band_top = std::max(0, line.y0 - 30);
  const int band_height = std::min(shot->height - band_top, line.y1 - line.y0 + 60);
  std::vector<unsigned long> before;
  changed_in_band(d, w, band_top, shot->width, band_height, {}, &before);
  // "n" and "i" compose: the composition is drawn at the caret.
  send_keys(d, w, {{XK_n, true}, {XK_n, false}, {XK_i, true}, {XK_i, false}});
  int changed = 0;
  for (const auto sent = Clock::now();
       Clock::now() - sent < 10s && (changed = changed_in_band(d, w, band_top, shot->width, band_height, before)) < 40;)
    std::this_thread::sleep_for(20ms);
  if (std::optional<Screenshot> composing = screenshot(d, w, shot->width, shot->height))
    composing->save_png("window_wordime_" + label + "_composing.png");
  EXPECT_GE(changed, 40) << "the composition is not drawn on its line" << program.output();
  {
    std::lock_guard lock(record.mutex);
    ASSERT_TRUE(record.location) << "the input method was not told where the caret is";
    const std::optional<std::pair<int, int>> inner = inner_position(d, w);
    ASSERT_TRUE(inner);
    // The caret is on the line clicked, at its end.
    EXPECT_GE((*record.location)[1], inner->second + line.y0 - 12);
    EXPECT_LE((*record.location)[1], inner->second + line.y1 + 12);
    EXPECT_GE((*record.location)[0], inner->first + line.x1 - 12);
    EXPECT_GT((*record.location)[3], 5);
  }
  // The space commits the composition; Ctrl+S saves what was typed.
  send_keys(d, w, {{XK_space, true}, {XK_space, false}});
  std::this_thread::sleep_for(500ms);
  if (std::optional<Screenshot> committed = screenshot(d, w, shot->width, shot->height))
    committed->save_png("window_wordime_" + label + "_committed.png");
  send_keys(d, w, {{XK_Control_L, true}, {XK_s, true}, {XK_s, false}, {XK_Control_L, false}});
  std::string text;
  for (auto deadline = Clock::now() + kFrameTimeout; Clock::now() < deadline;) {
    std::this_thread::sleep_for(200ms);
    text = word_file_text(file).value_or("");
    if (text.find("\xE4\xBD\xA0") != std::string::npos) break;
  }
  EXPECT_NE(text.find("\xE4\xBD\xA0"), std::string::npos) << "the committed text was not typed" << program.output();
  // Typed at the end of the line clicked ("Lists"), and nothing else: not
  // the keys the input method took.
  EXPECT_NE(text.find("Lists\xE4\xBD\xA0"), std::string::npos) << "the keys the input method took were typed too";
  send_close_request(d, w);
  ASSERT_TRUE(program.child().wait_exit(kExitTimeout).has_value()) << program.output();
}

TEST(WindowSmoke, OpenGlComposesIntoAWordFile) { composing_into_a_word_file("opengl", {"TAVIX_OPENGL=1"}); }
#endif

// --- the data-source window

// Boxes of the fields' and buttons' fill (F4F5F7, at least 30 pixels wide)
// within the area, grouped into rows top down, each row left to right.
std::vector<std::vector<Box>> field_rows(const Screenshot& shot, int x0, int x1, int y0, int y1) {
  std::vector<Box> boxes;
  for (int y = std::max(0, y0); y < std::min(shot.height, y1); ++y) {
    int run = -1;
    for (int x = std::max(0, x0); x <= std::min(shot.width, x1); ++x) {
      const bool in = x < std::min(shot.width, x1) && near(shot.at(x, y), 0xF4F5F7, 1);
      if (in && run < 0) run = x;
      if (in || run < 0) continue;
      if (x - run >= 30) {
        Box* into = nullptr;
        // A run of the fields' own shade under a box's rows belongs to it:
        // the text inside a field (and a combo's arrow) breaks its rows
        // into runs that share neither edge with the field's. (A title
        // bar, a shade away, keeps to the edges.)
        const bool field_shade = near(shot.at((run + x - 1) / 2, y), 0xF4F5F7, 0);
        for (Box& b : boxes)
          if (b.y1 >= y - 3 && (std::abs(b.x0 - run) <= 4 || std::abs(b.x1 - (x - 1)) <= 4 ||
                                (field_shade && run >= b.x0 && x - 1 <= b.x1)))
            into = &b;
        if (into == nullptr) into = &boxes.emplace_back();
        into->add(run, y);
        into->add(x - 1, y);
      }
      run = -1;
    }
  }
  // Title bars (a shade away) are wider than any field.
  std::erase_if(boxes, [](const Box& b) { return b.y1 - b.y0 < 10 || b.x1 - b.x0 > 600; });
  // The rows of a field beside its text make boxes inside the field's own.
  std::erase_if(boxes, [&](const Box& b) {
    for (const Box& o : boxes)
      if (&o != &b && o.x0 < b.x0 && b.x1 <= o.x1 + 2 && o.y0 <= b.y0 + 2 && b.y1 <= o.y1 + 2) return true;
    return false;
  });
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.y0 < b.y0; });
  std::vector<std::vector<Box>> rows;
  for (const Box& b : boxes) {
    if (rows.empty() || b.y0 > rows.back().front().y0 + 6) rows.emplace_back();
    rows.back().push_back(b);
  }
  for (auto& row : rows) std::sort(row.begin(), row.end(), [](const Box& a, const Box& b) { return a.x0 < b.x0; });
  return rows;
}

// The window's main button: the largest box of #217346 at least 100 x 20.
std::optional<Box> find_green_button(const Screenshot& shot) { return find_button_of(shot, 0x217346, 100); }

// Types ASCII letters, digits and the path characters "/" and ".".
void type_text(Display* d, Window w, std::string_view text) {
  for (const char c : text) {
    if (c >= 'A' && c <= 'Z') {
      const unsigned long lower = static_cast<unsigned long>(c - 'A' + 'a');
      send_keys(d, w, {{XK_Shift_L, true}, {lower, true}, {lower, false}, {XK_Shift_L, false}});
    } else {
      send_keys(d, w, {{static_cast<unsigned long>(c), true}, {static_cast<unsigned long>(c), false}});
    }
    std::this_thread::sleep_for(20ms);
  }
  // The keys go as events of their own, the pointer through the server:
  // a click must not overtake the keys still queued.
  std::this_thread::sleep_for(1s);
}

// Dati ▸ Fonte esterna as a user meets it: SQLite chosen, the file and the
// table typed, a preview, the import into a new sheet that shows its source;
// saved with Ctrl+S, and after a restart the sheet and its source are back.
void source_window_imports(const std::string& label, const std::vector<std::string>& env) {
  // Letters and digits only: the path is typed key by key.
  const std::string dir = "/tmp/tvxsource" + std::to_string(getpid()) + label;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Declared before the run, so the folder goes after the program has ended.
  struct RemovedAtEnd {
    std::string dir;
    ~RemovedAtEnd() {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  } removed_at_end{dir};
  DesktopRun run;
  auto& [desk, program, d, w, shot] = run;
  const std::string database = dir + "/clienti.sqlite", document = dir + "/documento.json";
  {
    Child fixture(spawn({TAVIX_SOURCE_FIXTURE, database, document}, environment({}, {}), -1));
    const std::optional<int> status = fixture.wait_exit(30s);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "the fixture files were not written";
  }
  const std::string shots = "window_source_" + label;
  {
    ASSERT_TRUE(run.start_on_document("source_" + label, env, TAVIX_EXE, {document}));
    const int card_y = click_data_tab(d, w, *shot);
    ASSERT_GE(card_y, 0) << "no Dati tab" << program.output();
    std::this_thread::sleep_for(500ms);
    // "Fonte esterna", the first large button of the tab: the window opens
    // with its green main button.
    shot.reset();
    for (int dy = 40; dy <= 90 && !(shot && find_green_button(*shot)); dy += 10) {
      click(d, w, 34, card_y + dy);
      shot = shot_when(d, w, [](const Screenshot& s) { return find_green_button(s).has_value(); }, 2s);
    }
    ASSERT_TRUE(shot && find_green_button(*shot)) << "the data-source window did not open" << program.output();
    shot->save_png(shots + "_open.png");
    Box main = *find_green_button(*shot);
    const int x0 = main.x1 - 760, x1 = main.x1 + 120;
    // The source kind: its list's fourth entry is SQLite.
    auto rows = field_rows(*shot, x0, x1, 0, main.y0);
    // The ribbon's buttons lie above the window: the kind choice is the
    // first row at least 200 pixels wide below the ribbon.
    auto first_wide = [&](const std::vector<std::vector<Box>>& rs, int below) -> std::optional<std::size_t> {
      for (std::size_t i = 0; i < rs.size(); ++i)
        if (rs[i].front().y0 > below && rs[i].front().x1 - rs[i].front().x0 >= 200) return i;
      return std::nullopt;
    };
    const int below = card_y + 110;
    std::optional<std::size_t> kind_row = first_wide(rows, below);
    ASSERT_TRUE(kind_row) << "no kind choice (see " << shots << "_open.png)";
    const Box kind = rows[*kind_row].front();
    const Screenshot closed = *shot;
    // The list's entries: text rows that were not there before.
    auto entries_of = [&](const Screenshot& s) {
      return text_rows(s, kind.x0, kind.x1, kind.y1 + 2, kind.y1 + 140, &closed);
    };
    for (int attempt = 0; attempt < 3 && !(shot && entries_of(*shot).size() >= 4); ++attempt) {
      click(d, w, kind.cx(), kind.cy());
      shot = shot_when(d, w, [&](const Screenshot& s) { return entries_of(s).size() >= 4; }, 5s);
    }
    ASSERT_TRUE(shot);
    shot->save_png(shots + "_kinds.png");
    const std::vector<Box> entries = entries_of(*shot);
    ASSERT_GE(entries.size(), 4u);
    click(d, w, kind.x0 + 30, entries[3].cy());
    std::this_thread::sleep_for(500ms);
    // SQLite's form, found row by row with the pointer away (a hovered
    // field changes its fill): the file field, wider than the kind choice;
    // the table field typed into, right of the table list (which ends
    // near the kind choice's end, before or after it as the face's widths
    // fall); under it the
    // connection test and the preview buttons.
    move_pointer(d, w, 5, kind.y0 - 60);
    std::this_thread::sleep_for(500ms);
    XWindowAttributes attributes{};
    XGetWindowAttributes(d, w, &attributes);
    auto runs_on = [&](const Screenshot& sh, int y) {
      std::vector<Box> runs;
      int run = -1;
      for (int x = x0; x <= x1; ++x) {
        const bool in = x < x1 && near(sh.at(x, y), 0xF4F5F7, 1);
        if (in && run < 0) run = x;
        if (in || run < 0) continue;
        if (x - run >= 30) {
          Box b;
          b.add(run, y);
          b.add(x - 1, y);
          runs.push_back(b);
        }
        run = -1;
      }
      return runs;
    };
    std::optional<Box> file, table, preview;
    auto find_fields = [&](const Screenshot& sh) {
      file = table = preview = std::nullopt;
      const std::optional<Box> green = find_green_button(sh);
      if (!green) return false;
      for (int y = kind.y1 + 4; y < green->y0 && !preview; ++y) {
        const std::vector<Box> runs = runs_on(sh, y);
        if (!file) {
          if (!runs.empty() && runs[0].x1 - runs[0].x0 > kind.x1 - kind.x0 + 40) file = Box{runs[0].x0, y, runs[0].x1, y + 8};
          continue;
        }
        if (!table) {
          for (const Box& r : runs)
            if (r.x0 > kind.cx() && r.y0 > file->y1 + 20 && r.x1 - r.x0 < 260) table = Box{r.x0, y, r.x1, y + 8};
          continue;
        }
        if (y > table->y0 + 24 && runs.size() >= 2) preview = Box{runs[1].x0, y, runs[1].x1, y + 8};
      }
      return file && table && preview;
    };
    // A loaded machine may draw the form some frames after the click.
    shot = shot_when(d, w, find_fields, 10s);
    ASSERT_TRUE(shot);
    shot->save_png(shots + "_sqlite.png");
    find_fields(*shot);
    if (const std::optional<Box> green = find_green_button(*shot)) main = *green;
    ASSERT_TRUE(file && table && preview) << "the SQLite form's fields (see " << shots << "_sqlite.png)";
    click(d, w, file->cx(), file->cy());
    type_text(d, w, database);
    click(d, w, table->cx(), table->cy());
    type_text(d, w, "Clienti");
    // "👁 Anteprima": the preview's header shows in its colour.
    const Screenshot typed = *screenshot(d, w, attributes.width, attributes.height);
    click(d, w, preview->cx(), preview->cy());
    // The header and the three rows, new text under the buttons, and the
    // main button again below them.
    auto previewed = [&](const Screenshot& s) {
      const auto m = find_green_button(s);
      return m && text_rows(s, x0, x0 + 400, preview->y1 + 12, m->y0, &typed).size() >= 4;
    };
    shot = shot_when(d, w, previewed, 20s);
    ASSERT_TRUE(shot);
    shot->save_png(shots + "_preview.png");
    ASSERT_TRUE(previewed(*shot)) << "no preview (see " << shots << "_preview.png)" << program.output();
    // "📥 Importa": the window closes and the new sheet shows its source.
    main = *find_green_button(*shot);
    click(d, w, main.cx(), main.cy());
    shot = shot_when(
        d, w, [&](const Screenshot& s) {
          return !find_green_button(s) && pixels_near(s, 0, 0, s.width, s.height, 0x1E5B34, 2) > 40;
        },
        20s);
    ASSERT_TRUE(shot);
    shot->save_png(shots + "_imported.png");
    ASSERT_FALSE(find_green_button(*shot)) << "the window stayed open (see " << shots << "_imported.png)";
    EXPECT_GT(pixels_near(*shot, 0, 0, shot->width, shot->height, 0x1E5B34, 2), 40)
        << "no source row (see " << shots << "_imported.png)";
    // Ctrl+S writes the document to its file: the sheet with its source.
    send_keys(d, w, {{XK_Control_L, true}, {XK_s, true}, {XK_s, false}, {XK_Control_L, false}});
    std::string saved;
    for (auto deadline = Clock::now() + 10s; Clock::now() < deadline; std::this_thread::sleep_for(100ms)) {
      saved = read_file(document);
      if (saved.find("Clienti") != std::string::npos) break;
    }
    EXPECT_NE(saved.find("Sqlite"), std::string::npos) << "the saved document has no source";
    EXPECT_NE(saved.find("clienti.sqlite"), std::string::npos);
    EXPECT_NE(saved.find("Albergo"), std::string::npos);
    send_close_request(d, w);
    ASSERT_TRUE(program.child().wait_exit(kExitTimeout)) << program.output();
  }
  // Started again on the saved file: the sheet and its source row are back.
  Program again(desk.x, "source_again_" + label, desk.home, env, TAVIX_EXE, {document});
  std::optional<Started> restarted = start_and_wait(again, d);
  ASSERT_TRUE(restarted);
  shot = shot_when(
      d, restarted->window,
      [](const Screenshot& s) { return pixels_near(s, 0, 0, s.width, s.height, 0x1E5B34, 2) > 40; });
  ASSERT_TRUE(shot);
  shot->save_png(shots + "_restarted.png");
  EXPECT_GT(pixels_near(*shot, 0, 0, shot->width, shot->height, 0x1E5B34, 2), 40)
      << "no source row after the restart (see " << shots << "_restarted.png)";
  send_close_request(d, restarted->window);
  EXPECT_TRUE(again.child().wait_exit(kExitTimeout));
  std::filesystem::remove_all(dir);
}

TEST(WindowSmoke, OpenGlDataSourceWindowImportsASqliteTable) {
  source_window_imports("opengl", {"TAVIX_OPENGL=1"});
}

TEST(WindowSmoke, VulkanDataSourceWindowImportsASqliteTable) { source_window_imports("vulkan", {}); }

// The what-if window's run button, #1D6F42.
std::optional<Box> find_run_button(const Screenshot& shot) { return find_button_of(shot, 0x1D6F42, 20); }

// Dati ▸ Analisi di simulazione ▸ Ricerca obiettivo as a user meets it:
// B5 (=B2*5) clicked, the menu entry chosen, the target and the changing
// cell typed into the window, OK: B2 and B5 show the new values.
void goal_seek_from_the_data_tab(const std::string& label, std::vector<std::string> env) {
  env.push_back("TAVIX_GRID_GOALSEEK=1");
  auto [desk, program, d, w, shot] =
      DesktopRun(Until::Document, "goalseek_" + label, env, TAVIX_GRID_EXE, kWideSettings);
  ASSERT_TRUE(shot);
  const std::string shots = "window_goalseek_" + label;
  std::optional<std::pair<int, int>> grid = settled_grid(d, w, shot);
  ASSERT_TRUE(shot);
  ASSERT_TRUE(grid) << "no workbook block on the page" << program.output();
  const int b_left = grid->first + 1 + 34 + 64;
  int b2_top = grid->second + 1 + 20 + 20, b5_top = b2_top + 3 * 20;
  click(d, w, b_left + 32, b5_top + 10);
  std::this_thread::sleep_for(500ms);
  const int card_y = click_data_tab(d, w, *shot);
  ASSERT_GE(card_y, 0) << "no Dati tab" << program.output();
  std::this_thread::sleep_for(800ms);
  move_pointer(d, w, 5, card_y + 300);
  std::this_thread::sleep_for(500ms);
  XWindowAttributes attributes{};
  XGetWindowAttributes(d, w, &attributes);
  // The tab's groups once two shots agree: on a loaded machine a frame of
  // the tab's first layout (before its row took the scroll bar) can still
  // be the one read back.
  Screenshot before = *screenshot(d, w, attributes.width, attributes.height);
  for (int look = 0; look < 20; ++look) {
    std::this_thread::sleep_for(300ms);
    Screenshot again = *screenshot(d, w, attributes.width, attributes.height);
    const bool same = group_separators(again, card_y + 45, card_y + 88) == group_separators(before, card_y + 45, card_y + 88) &&
                      ribbon_top(again) == ribbon_top(before);
    before = std::move(again);
    if (same) break;
  }
  before.save_png(shots + "_dati.png");
  // The page moves down when the ribbon's row takes its scroll bar: the
  // grid's corner cell (#F3F4F6) found again down its column.
  auto corner_top = [&](const Screenshot& s) {
    const int x = grid->first + 10;
    for (int y = std::max(grid->second - 10, 0); y < grid->second + 80 && y + 10 < s.height; ++y)
      if (near(s.at(x, y), 0xF3F4F6, 0) && near(s.at(x, y + 10), 0xF3F4F6, 0)) return y;
    return grid->second + 1;
  };
  const int shift = corner_top(before) - (grid->second + 1);
  b2_top += shift;
  b5_top += shift;
  // "Analisi di simulazione", the first button of the fifth group.
  const std::vector<int> seps = group_separators(before, card_y + 45, card_y + 88);
  ASSERT_GE(seps.size(), 4u) << "the Data tab's groups (see " << shots << "_dati.png)";
  const int button_x = seps[3] + 40;
  int button_y = card_y + 25;
  while (button_y < card_y + 90 && near(before.at(button_x, button_y), 0xFFFFFF, 6)) ++button_y;
  click(d, w, button_x, button_y + 10);
  auto entries_of = [&](const Screenshot& s) {
    return text_rows(s, button_x - 30, button_x + 200, button_y + 22, button_y + 140, &before);
  };
  shot = shot_when(d, w, [&](const Screenshot& s) { return entries_of(s).size() >= 3; }, 15s);
  ASSERT_TRUE(shot);
  shot->save_png(shots + "_menu.png");
  const std::vector<Box> entries = entries_of(*shot);
  ASSERT_GE(entries.size(), 3u) << "no what-if menu (see " << shots << "_menu.png)";
  click(d, w, entries[1].x0 + 20, entries[1].cy());
  // A loaded machine with a software renderer may take seconds for a frame.
  shot = shot_when(d, w, [](const Screenshot& s) { return find_run_button(s).has_value(); }, 15s);
  if (!shot) shot = screenshot(d, w, attributes.width, attributes.height);
  ASSERT_TRUE(shot);
  shot->save_png(shots + "_open.png");
  ASSERT_TRUE(find_run_button(*shot)) << "the goal seek window did not open (see " << shots << "_open.png)"
                                      << program.output();
  // The window placed by its own size from its second frame: a fresh shot.
  std::this_thread::sleep_for(500ms);
  move_pointer(d, w, 5, card_y + 300);
  std::this_thread::sleep_for(300ms);
  shot = screenshot(d, w, attributes.width, attributes.height);
  ASSERT_TRUE(shot);
  shot->save_png(shots + "_open.png");
  const Box run = *find_run_button(*shot);
  // The three fields above the button: set cell (B5, from the selection),
  // target value, changing cell.
  std::vector<Box> fields;
  for (const std::vector<Box>& row : field_rows(*shot, run.x0, run.x0 + 480, run.y0 - 160, run.y0))
    for (const Box& b : row)
      if (b.x1 - b.x0 >= 150) fields.push_back(b);
  ASSERT_EQ(fields.size(), 3u) << "the goal seek fields (see " << shots << "_open.png)";
  click(d, w, fields[1].cx(), fields[1].cy());
  type_text(d, w, "25");
  click(d, w, fields[2].cx(), fields[2].cy());
  type_text(d, w, "B2");
  click(d, w, run.cx(), run.cy());
  // B2 shows 5 instead of 2, B5 25 instead of 10.
  // Each shot's cells where its own grid stands (the page moves down when
  // the ribbon's row takes its scroll bar).
  auto changed = [&](const Screenshot& s) {
    const int dy = corner_top(s) - corner_top(before);
    auto differ = [&](int top) {
      int n = 0;
      for (int y = top + 2; y < top + 18; ++y)
        for (int x = b_left + 2; x < b_left + 62; ++x) n += before.at(x, y) != s.at(x, y + dy);
      return n > 10;
    };
    return differ(b2_top) && differ(b5_top);
  };
  shot = shot_when(d, w, changed, 10s);
  ASSERT_TRUE(shot);
  shot->save_png(shots + "_found.png");
  EXPECT_TRUE(changed(*shot)) << "B2 and B5 at " << b_left << "," << b2_top << " did not change (see " << shots << "_found.png)" << program.output();
  // The changed document would ask to be saved: the program is stopped.
}

TEST(WindowSmoke, OpenGlGoalSeekFromTheDataTab) { goal_seek_from_the_data_tab("opengl", {"TAVIX_OPENGL=1"}); }


}  // namespace
}  // namespace tavix::test
