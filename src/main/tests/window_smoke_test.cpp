// Runs the real program in a private Xvfb, once with OpenGL and once with
// Vulkan (Mesa's software drivers: there is no GPU under Xvfb), and checks
// what a user would see: a window named "Tavix" with the program's size,
// minimum size and icon, a drawn frame (the clear colour, not an unpainted
// window), and a clean exit with status 0 when the window manager's close
// request arrives. Neither run may fall back to the other renderer; a third
// run hides every Vulkan driver and expects the reported fall-back to OpenGL.
#include <gtest/gtest.h>

#include "src/main/tests/xvfb.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

// Which renderer the run must end up drawing with.
enum class Expect { OpenGl, Vulkan, FallbackToOpenGl };

void run_program_and_close(const std::string& label, const std::vector<std::string>& env, Expect expect) {
  Xvfb x;
  ASSERT_NE(x.display(), nullptr) << "Xvfb did not start (" << TAVIX_XVFB << ")";
  Display* d = x.display();

  const std::string log_path =
      ::testing::TempDir() + "tavix_smoke_" + label + "_" + std::to_string(getpid()) + ".log";
  const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(log, 0);
  // Mesa's drivers keep allocations until exit by design, so the program runs
  // without leak checking here; our own code's leaks are the unit tests' job.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string asan_options = asan != nullptr && asan[0] != '\0' ? std::string(asan) + ":" : std::string();
  asan_options += "detect_leaks=0";
  // A home folder of its own: the program reads its settings file from there
  // (a saved placement in the real one would change the window's size).
  std::string home = ::testing::TempDir() + "tavix_smoke_home_XXXXXX";
  ASSERT_NE(mkdtemp(home.data()), nullptr);
  struct RemoveOnReturn {
    std::string path;
    ~RemoveOnReturn() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } remove_home{home};
  std::vector<std::string> extra = {"DISPLAY=" + x.name(), "ASAN_OPTIONS=" + asan_options, "HOME=" + home};
  extra.insert(extra.end(), env.begin(), env.end());
  Child program(spawn({TAVIX_EXE},
                      environment({"DISPLAY", "WAYLAND_DISPLAY", "TAVIX_OPENGL", "TAVIX_SOFTWARE", "ASAN_OPTIONS",
                                   "VK_ICD_FILENAMES", "VK_DRIVER_FILES", "APPDATA", "XDG_CONFIG_HOME", "HOME"},
                                  extra),
                      log));
  close(log);
  ASSERT_GT(program.pid(), 0);
  auto output = [&] { return "\nprogram output:\n" + read_file(log_path); };

  std::optional<Window> window;
  for (auto deadline = Clock::now() + kWindowTimeout; Clock::now() < deadline;) {
    window = find_viewable_window(d, DefaultRootWindow(d), "Tavix");
    if (window) break;
    if (auto status = program.wait_exit(0s))
      FAIL() << "the program exited before showing its window, status " << *status << output();
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(window.has_value()) << "no window named Tavix appeared" << output();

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
  // the window may still be unpainted. The empty document shows the blue
  // title band at the top, the grey status line at the bottom and a white
  // sheet of paper on the grey central area.
  std::optional<Screenshot> shot;
  auto painted = [&] {
    if (!shot) return false;
    const std::vector<int> band = {0x2B, 0x57, 0x9A};
    const std::vector<int> status = {0xF3, 0xF4, 0xF6};
    const std::vector<int> central = {0xE6, 0xE8, 0xEC};
    const std::vector<int> paper = {0xFF, 0xFF, 0xFF};
    return shot->at(attributes.width - 3, 3) == band && shot->at(attributes.width - 60, attributes.height - 5) == status &&
           shot->at(5, attributes.height / 2) == central && shot->at(attributes.width / 2, attributes.height / 2) == paper;
  };
  for (auto deadline = Clock::now() + kFrameTimeout; Clock::now() < deadline;) {
    shot = screenshot(d, *window, attributes.width, attributes.height);
    if (painted()) break;
    std::this_thread::sleep_for(100ms);
  }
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
  const std::optional<int> status = program.wait_exit(kExitTimeout);
  ASSERT_TRUE(status.has_value()) << "the program did not exit after the close request" << output();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status << output();

  // Closing wrote the window's placement into the settings file.
  const std::string settings = read_file(home + "/.config/Tavix/impostazioni.json");
  EXPECT_NE(settings.find("\"window\""), std::string::npos) << settings;

  const std::string text = read_file(log_path);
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
  std::remove(log_path.c_str());
}

TEST(WindowSmoke, OpenGlDrawsAndClosesCleanly) { run_program_and_close("opengl", {"TAVIX_OPENGL=1"}, Expect::OpenGl); }

TEST(WindowSmoke, VulkanDrawsAndClosesCleanly) { run_program_and_close("vulkan", {}, Expect::Vulkan); }

// A driver list that names no file leaves the Vulkan loader without drivers.
TEST(WindowSmoke, WithoutVulkanFallsBackToOpenGl) {
  run_program_and_close("fallback", {"VK_ICD_FILENAMES=/nonexistent/tavix-no-driver.json"},
                        Expect::FallbackToOpenGl);
}

}  // namespace
}  // namespace tavix::test
