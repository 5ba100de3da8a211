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
// Screenshots are kept beside the test program as its output.
#include <gtest/gtest.h>

#include "src/main/tests/xvfb.h"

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
  Program(const Xvfb& x, const std::string& label, const Home& home, const std::vector<std::string>& env) {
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
    child_ = Child(spawn({TAVIX_EXE},
                         environment({"DISPLAY", "WAYLAND_DISPLAY", "TAVIX_OPENGL", "TAVIX_SOFTWARE", "ASAN_OPTIONS",
                                      "VK_ICD_FILENAMES", "VK_DRIVER_FILES", "APPDATA", "XDG_CONFIG_HOME", "HOME"},
                                     extra),
                         log));
    close(log);
  }
  ~Program() { std::remove(log_path_.c_str()); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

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
  // Above the labels the buttons are plain fill, apart on the prompt's white.
  const int y = b.save.y0 + 3;
  std::vector<Box> runs;
  // The blue button's soft edge is not a button: the runs start after the
  // first white.
  int start = b.save.x1 + 1;
  while (start < shot.width && !near(shot.at(start, y), 0xFFFFFF, 1)) ++start;
  bool in_run = false;
  for (int x = start; x < shot.width && runs.size() < 3; ++x) {
    const bool white = near(shot.at(x, y), 0xFFFFFF, 1);
    if (!white && !in_run) runs.emplace_back();
    if (!white) runs.back().add(x, y);
    in_run = !white;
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

enum class Answer { Outside, Cancel, DontSave };

// A change, a close request from the window manager and a click on
// "Non salvare" must end the program within a second; "Annulla" or a click
// outside the prompt keep it. Clicks on the prompt's buttons read as clicks
// outside it, so a modified document could not be closed at all. The idle
// window's processor use is measured on the way.
void save_prompt_under_a_window_manager(const std::string& label, const std::vector<std::string>& env) {
  Desktop desk;
  ASSERT_TRUE(desk.ready()) << "Xvfb or openbox did not start (" << TAVIX_OPENBOX << ")";
  Display* d = desk.display();
  Program program(desk.x, "prompt_" + label, desk.home, env);
  std::optional<Started> started = start_and_wait(program, d);
  ASSERT_TRUE(started);
  const Window w = started->window;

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
  const std::optional<Box> plus = find_new_page_button(started->shot);
  ASSERT_TRUE(plus) << "no \"+\" in the page strip (see window_prompt_" << label << "_start.png)";
  started->shot.save_png("window_prompt_" + label + "_start.png");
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
    std::optional<Screenshot> shot = shot_when(d, w, [](const Screenshot& s) { return find_prompt(s).has_value(); });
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
      EXPECT_LT(seconds, 1.0) << "the program took too long to end";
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
  Desktop desk;
  ASSERT_TRUE(desk.ready());
  Display* d = desk.display();
  Program program(desk.x, "chord_" + label, desk.home, env);
  std::optional<Started> started = start_and_wait(program, d);
  ASSERT_TRUE(started);
  const int before = paper_width(started->shot);
  ASSERT_GT(before, 700);
  send_keys(d, started->window, {{XK_Control_L, true}, {XK_equal, true}, {XK_equal, false}, {XK_Control_L, false}});
  const int wanted = static_cast<int>(std::lround(before * 1.1));
  std::optional<Screenshot> shot = shot_when(
      d, started->window, [&](const Screenshot& s) { return std::abs(paper_width(s) - wanted) <= 3; }, 10s);
  ASSERT_TRUE(shot);
  shot->save_png("window_chord_" + label + ".png");
  EXPECT_NEAR(paper_width(*shot), wanted, 3) << "Ctrl+plus sent at once did not zoom to 110%" << program.output();
  send_close_request(d, started->window);
  EXPECT_TRUE(program.child().wait_exit(kExitTimeout));
}

TEST(WindowSmoke, OpenGlFastChordIsNotLost) { fast_chord_zooms("opengl", {"TAVIX_OPENGL=1"}); }

TEST(WindowSmoke, VulkanFastChordIsNotLost) { fast_chord_zooms("vulkan", {}); }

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
  Desktop desk;
  ASSERT_TRUE(desk.ready());
  Display* d = desk.display();
  Program program(desk.x, "ribbon_" + label, desk.home, env);
  std::optional<Started> started = start_and_wait(program, d);
  ASSERT_TRUE(started);
  const int top = ribbon_top(started->shot);
  // The strip starts 2 points into the ribbon panel; cards 6 below that.
  const int accent_y = top + 2 + 6 + 1;
  const int card_y = top + 2 + 6 + 5;
  started->shot.save_png("window_ribbon_" + label + "_start.png");
  // Inserisci, Layout, Tabella, Formule, Dati, ...: Dati is the fifth card;
  // Home, current, stands just before the first.
  const std::vector<Box> cards = light_tab_cards(started->shot, card_y);
  ASSERT_GE(cards.size(), 5u) << "the tab strip's cards (see window_ribbon_" << label << "_start.png)";
  const int home_from = cards[0].x0 - 40, home_to = cards[0].x0 - 10;
  EXPECT_EQ(longest_run(started->shot, accent_y, 0x2B579A, home_from, home_to), home_to - home_from)
      << "Home's blue accent line";
  EXPECT_LT(longest_run(started->shot, accent_y, 0x217346), 20);
  const Box dati = cards[4];
  click(d, started->window, dati.cx(), card_y + 8);
  std::optional<Screenshot> shot = shot_when(
      d, started->window, [&](const Screenshot& s) { return longest_run(s, accent_y, 0x217346) >= 20; }, 10s);
  ASSERT_TRUE(shot) << "no green accent line after the click" << program.output();
  shot->save_png("window_ribbon_" + label + "_dati.png");
  // The accent lies over the Dati card, inset from its sides.
  int green_from = -1;
  for (int x = 0; x < shot->width && green_from < 0; ++x)
    if (near(shot->at(x, accent_y), 0x217346, 12)) green_from = x;
  EXPECT_GE(green_from, dati.x0);
  EXPECT_LE(green_from, dati.x0 + 10);
  EXPECT_EQ(longest_run(*shot, accent_y, 0x2B579A, home_from, home_to), 0) << "Home kept its accent line";
  send_close_request(d, started->window);
  EXPECT_TRUE(program.child().wait_exit(kExitTimeout));
}

TEST(WindowSmoke, OpenGlRibbonTabClick) { ribbon_tab_click("opengl", {"TAVIX_OPENGL=1"}); }

TEST(WindowSmoke, VulkanRibbonTabClick) { ribbon_tab_click("vulkan", {}); }

}  // namespace
}  // namespace tavix::test
