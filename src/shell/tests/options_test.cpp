/*
 * Checks how a saved window record becomes the options a window is opened with. A record first has
 * to pass the placement limits; the options then take its position, size and maximised flag, or
 * fall back to the defaults when there is no record or it fails a limit. The last test covers the
 * separate step that turns float coordinates into whole screen units. The tests share no state and
 * open no window, so they can run in any order.
 */
#include "src/shell/options.h"
#include "common/text/tests/expect_results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace tavix {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(Placement, AllFourLimitsOrNothing) {
  struct Case {
    const char* what;
    WindowRecord saved;
    bool usable;
  };
  const Case cases[] = {
      {"ordinary", {100, 50, 1000, 700, false}, true},
      {"parked far left, size fine", {-32000, 50, 1000, 700, false}, false},
      {"parked far up", {100, -32000, 1000, 700, false}, false},
      {"x exactly -10000", {-10000, 0, 1000, 700, false}, false},
      {"y exactly -10000", {0, -10000, 1000, 700, false}, false},
      {"x just above -10000", {-9999.5f, -9999.5f, 1000, 700, false}, true},
      {"width 719", {0, 0, 719, 700, false}, false},
      {"width exactly 720", {0, 0, 720, 700, false}, true},
      {"height 479", {0, 0, 1000, 479, false}, false},
      {"height exactly 480", {0, 0, 1000, 480, false}, true},
      {"both sizes at the minimum", {0, 0, 720, 480, true}, true},
      {"NaN x", {kNaN, 0, 1000, 700, false}, false},
      {"NaN y", {0, kNaN, 1000, 700, false}, false},
      {"NaN width", {0, 0, kNaN, 700, false}, false},
      {"NaN height", {0, 0, 1000, kNaN, false}, false},
      {"minus infinity x", {-kInf, 0, 1000, 700, false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto placement = usable_placement(c.saved);
    ASSERT_EQ(placement.has_value(), c.usable);
    // An accepted record must come back exact, neither rounded nor clamped. NaN cases never get
    // here, which matters because NaN compares unequal even to itself.
    if (placement) {
      EXPECT_EQ(placement->x, c.saved.x);
      EXPECT_EQ(placement->y, c.saved.y);
      EXPECT_EQ(placement->width, c.saved.width);
      EXPECT_EQ(placement->height, c.saved.height);
    }
  }
}

TEST(NativeOptions, DefaultsWithoutSavedPlacement) {
  for (Renderer renderer : {Renderer::Vulkan, Renderer::OpenGl}) {
    const NativeOptions options = build_native_options(renderer, std::nullopt);
    EXPECT_EQ(options.title, "Tavix");
    EXPECT_EQ(options.inner_size.width, 1280.0f);
    EXPECT_EQ(options.inner_size.height, 900.0f);
    EXPECT_EQ(options.min_inner_size.width, 720.0f);
    EXPECT_EQ(options.min_inner_size.height, 480.0f);
    EXPECT_FALSE(options.position.has_value());
    EXPECT_TRUE(options.maximized) << "the first start opens maximised from its first frame";
    ASSERT_TRUE(options.icon.has_value());
    EXPECT_EQ(options.icon->width, 32);
    EXPECT_EQ(options.icon->height, 32);
    // Four bytes per pixel with no row padding: 32 * 32 * 4 = 4096.
    EXPECT_EQ(options.icon->pixels.size(), 32u * 32u * 4u);
    EXPECT_EQ(options.renderer, renderer);
    EXPECT_TRUE(static_cast<bool>(options.select_adapter));
  }
}

// The first record sits on the minimum width and slightly off screen to the left, and both are
// kept as saved.
TEST(NativeOptions, SavedPlacementUsedOrIgnoredAsAWhole) {
  const NativeOptions used = build_native_options(Renderer::Vulkan, WindowRecord{-20.5f, 30, 720, 600, true});
  ASSERT_TRUE(used.position.has_value());
  EXPECT_EQ(used.position->x, -20.5f);
  EXPECT_EQ(used.position->y, 30.0f);
  EXPECT_EQ(used.inner_size.width, 720.0f);
  EXPECT_EQ(used.inner_size.height, 600.0f);
  EXPECT_EQ(used.min_inner_size.width, 720.0f);
  EXPECT_TRUE(used.maximized);
  EXPECT_FALSE(build_native_options(Renderer::Vulkan, WindowRecord{10, 30, 900, 600, false}).maximized);

  // Each record has one bad value beside good ones; the good size 1500 x 1000 must not survive a
  // bad x.
  for (const WindowRecord& bad : {WindowRecord{-32000, 30, 1500, 1000, false}, WindowRecord{10, 30, 719, 1000, false}}) {
    const NativeOptions ignored = build_native_options(Renderer::Vulkan, bad);
    EXPECT_FALSE(ignored.position.has_value());
    EXPECT_EQ(ignored.inner_size.width, 1280.0f);
    EXPECT_EQ(ignored.inner_size.height, 900.0f);
  }
}

// Rounding is to the nearest unit, also below zero: -20.6 gives -21, where truncation would give
// -20. Converting NaN or an out-of-range float to int is undefined in C++, so these inputs need a
// fixed result: the nearer bound, and the lower one for NaN.
TEST(NativeOptions, ScreenUnitsRoundAndClamp) {
  const auto units = [](float value) { return to_screen_units(value, -32767, 32767); };
  expect_results<float, int>(units, {
      {1280.0f, 1280}, {719.6f, 720}, {-20.4f, -20}, {-20.6f, -21},
      {1e30f, 32767},  {kInf, 32767}, {-kInf, -32767}, {kNaN, -32767},
  });
}

}  // namespace
}  // namespace tavix
