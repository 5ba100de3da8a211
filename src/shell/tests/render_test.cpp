// Both renderers drawing real ImGui draw lists in a private Xvfb, read back
// from the screen: pictures uploaded by the program (each bound as its own
// texture, row order and channel order kept), a picture freed and replaced
// between frames, a picture whose lower rows are replaced in place after
// frames drew it, a clip rectangle, and a resize that needs a new swapchain.
#include <gtest/gtest.h>

#include <imgui.h>

#include "src/shell/shell.h"
#include "src/shell/tests/xvfb.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>


#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tavix::test {
namespace {


constexpr int kResizeFrame = 6;
constexpr int kShotFrame = 16;
constexpr int kGrownWidth = 1360;
constexpr int kGrownHeight = 960;

std::vector<std::uint8_t> solid(int width, int height, std::array<std::uint8_t, 4> rgba) {
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), rgba.begin(), rgba.end());
  return pixels;
}

// What the test reads after the run: the shell destroys the application
// object before run_window returns.
struct Outcome {
  std::optional<Screenshot> shot;
  std::string upload_error;
  bool bad_sizes_refused = false;
  bool rows_replaced = false;
  bool bad_rows_refused = false;
};

class DrawingApp final : public App {
 public:
  // `display` is the test's own connection to the server, for reading back.
  DrawingApp(CreationContext& context, Display* display, Outcome& outcome)
      : window_(context.window), textures_(*context.textures), display_(display), outcome_(outcome) {}

  ~DrawingApp() override {
    for (ImTextureID id : {quad_, swapped_, banded_}) textures_.free_texture(id);
  }

  void update() override {
    ++frame_;
    if (frame_ == 1) {
      pin_loaded_libraries();
      // Top left red, top right green, bottom left blue, bottom right white.
      const std::vector<std::uint8_t> quad = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
      quad_ = take(textures_.upload_rgba(2, 2, quad));
      swapped_ = take(textures_.upload_rgba(4, 4, solid(4, 4, {255, 0, 255, 255})));
      banded_ = take(textures_.upload_rgba(4, 4, solid(4, 4, {0, 0, 255, 255})));
      // Uploaded and freed before any frame used it.
      textures_.free_texture(take(textures_.upload_rgba(1, 1, solid(1, 1, {1, 2, 3, 255}))));
      outcome_.bad_sizes_refused = !textures_.upload_rgba(2, 2, solid(2, 1, {0, 0, 0, 255})).has_value() &&
                           !textures_.upload_rgba(0, 0, {}).has_value();
    }
    if (frame_ == 4) {
      // Freed while earlier frames that drew it may still be in flight.
      textures_.free_texture(swapped_);
      swapped_ = take(textures_.upload_rgba(4, 4, solid(4, 4, {255, 255, 0, 255})));
    }
    if (frame_ == 5) {
      // The two lower rows turn red while earlier frames that drew the
      // picture blue may still be in flight; rows past its edge are refused.
      outcome_.rows_replaced =
          textures_.updates_in_place() && textures_.update_rgba(banded_, 2, 2, solid(4, 2, {255, 0, 0, 255}));
      outcome_.bad_rows_refused = !textures_.update_rgba(banded_, 3, 2, solid(4, 2, {0, 0, 0, 255})) &&
                                  !textures_.update_rgba(banded_, 0, 1, solid(3, 1, {0, 0, 0, 255}));
    }
    if (frame_ == kResizeFrame) glfwSetWindowSize(window_, kGrownWidth, kGrownHeight);

    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    draw->AddImage(quad_, {100, 100}, {300, 300});
    draw->AddImage(swapped_, {400, 100}, {500, 200});
    draw->AddImage(banded_, {540, 100}, {620, 180});
    // Only the part inside the clip rectangle may reach the screen.
    draw->PushClipRect({700, 100}, {750, 150});
    draw->AddRectFilled({650, 50}, {800, 200}, IM_COL32_WHITE);
    draw->PopClipRect();
    // Glyphs come from the font atlas, a texture like any other.
    draw->AddText({100, 400}, IM_COL32_WHITE, "Tavix Tavix Tavix");
    // Anchored to the bottom right corner: visible only when the frame covers
    // the whole (resized) window.
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    draw->AddRectFilled({size.x - 40, size.y - 40}, {size.x - 10, size.y - 10}, IM_COL32(0, 255, 255, 255));

    if (frame_ == kShotFrame) {
      int width = 0;
      int height = 0;
      glfwGetWindowSize(window_, &width, &height);
      if (auto window = find_viewable_window(display_, DefaultRootWindow(display_), "Tavix"))
        outcome_.shot = screenshot(display_, *window, width, height);
      glfwSetWindowShouldClose(window_, GLFW_TRUE);
    }
    // Keeps the loop from idling between frames.
    glfwPostEmptyEvent();
  }

  std::array<float, 4> clear_color() const override {
    return {8.0f / 255.0f, 8.0f / 255.0f, 8.0f / 255.0f, 180.0f / 255.0f};
  }


 private:
  ImTextureID take(std::expected<ImTextureID, std::string> id) {
    if (!id) {
      outcome_.upload_error = id.error();
      return nullptr;
    }
    return *id;
  }

  GLFWwindow* window_;
  Textures& textures_;
  Display* display_;
  Outcome& outcome_;
  int frame_ = 0;
  ImTextureID quad_ = nullptr;
  ImTextureID swapped_ = nullptr;
  ImTextureID banded_ = nullptr;
};

void draw_and_read_back(Renderer renderer, const char* label) {
  Xvfb x;
  ASSERT_NE(x.display(), nullptr) << "Xvfb did not start";
  ASSERT_EQ(setenv("DISPLAY", x.name().c_str(), 1), 0);
  unsetenv("WAYLAND_DISPLAY");

  Outcome outcome;
  const RunResult result = run_window(
      "Tavix", build_native_options(renderer, std::nullopt),
      [&](CreationContext& context) -> std::expected<std::unique_ptr<App>, std::string> {
        return std::make_unique<DrawingApp>(context, x.display(), outcome);
      });
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(outcome.upload_error, "");
  EXPECT_TRUE(outcome.bad_sizes_refused) << "an upload whose pixel data does not match its size was accepted";
  EXPECT_TRUE(outcome.rows_replaced) << "a picture's rows could not be replaced in place";
  EXPECT_TRUE(outcome.bad_rows_refused) << "rows past a picture's edge, or of the wrong width, were taken";
  ASSERT_TRUE(outcome.shot.has_value()) << "no screenshot was taken";
  const Screenshot& shot = *outcome.shot;
  shot.save_png(std::string("render_") + label + ".png");
  ASSERT_EQ(shot.width, kGrownWidth);
  ASSERT_EQ(shot.height, kGrownHeight);

  struct Probe {
    const char* what;
    int x;
    int y;
    std::vector<int> rgb;
  };
  const Probe probes[] = {
      {"picture, top left texel", 150, 150, {255, 0, 0}},
      {"picture, top right texel", 250, 150, {0, 255, 0}},
      {"picture, bottom left texel", 150, 250, {0, 0, 255}},
      {"picture, bottom right texel", 250, 250, {255, 255, 255}},
      {"replacement of the freed picture", 450, 150, {255, 255, 0}},
      {"rows kept above those replaced", 580, 115, {0, 0, 255}},
      {"rows replaced in place", 580, 165, {255, 0, 0}},
      {"inside the clip rectangle", 725, 125, {255, 255, 255}},
      {"clipped away, left", 680, 125, {8, 8, 8}},
      {"clipped away, below", 725, 175, {8, 8, 8}},
      {"corner mark after the resize", kGrownWidth - 25, kGrownHeight - 25, {0, 255, 255}},
      {"cleared background", 1000, 500, {8, 8, 8}},
  };
  int text_pixels = 0;
  for (int y = 400; y < 416; ++y) {
    for (int x = 100; x < 240; ++x) text_pixels += shot.at(x, y)[0] > 128 ? 1 : 0;
  }
  EXPECT_GT(text_pixels, 100) << "no text drawn";
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    const std::vector<int> got = shot.at(p.x, p.y);
    for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(got[c], p.rgb[c], 12) << "channel " << c;
  }
}

TEST(Render, VulkanDrawsPicturesClipsAndResizes) { draw_and_read_back(Renderer::Vulkan, "vulkan"); }

TEST(Render, OpenGlDrawsPicturesClipsAndResizes) { draw_and_read_back(Renderer::OpenGl, "opengl"); }

}  // namespace
}  // namespace tavix::test
