// Options of the one native window, built afresh for every start attempt.
#pragma once

#include <optional>
#include <string>

#include "src/shell/adapter.h"
#include "src/shell/icon.h"
#include "src/shell/start.h"

namespace tavix {

// The saved placement of the window, in logical points, as the settings keep it.
struct WindowRecord {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  bool maximized = false;  // applied by the first frame, not by the options
};

struct Placement {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// The saved placement when it is usable as a whole: x > -10000 and y > -10000
// (strictly: -10000 and below is where some desktops park hidden windows),
// width >= 720 and height >= 480. Anything else, NaN included, rejects the
// whole record, size too.
std::optional<Placement> usable_placement(const WindowRecord& saved);

struct WindowSize {
  float width = 0;
  float height = 0;
};

struct WindowPos {
  float x = 0;
  float y = 0;
};

struct NativeOptions {
  std::string title;
  WindowSize inner_size;
  WindowSize min_inner_size;
  std::optional<WindowPos> position;  // unset: the desktop places the window
  // Shown maximised from its first frame, as the window the program
  // maximises on its second frame will be: never first drawn smaller.
  bool maximized = false;
  std::optional<RgbaImage> icon;
  Renderer renderer = Renderer::Vulkan;
  AdapterHook select_adapter;
};

// Title "Tavix", 1280 x 900 (or the usable saved placement), at least
// 720 x 480, maximised without a saved record or when it says so, the
// built-in icon when it decodes, and select_adapter as the GPU renderer's
// adapter hook.
NativeOptions build_native_options(Renderer renderer, const std::optional<WindowRecord>& saved);

// A logical coordinate or size as whole screen units, clamped to [lo, hi]: a
// saved record may hold huge or infinite values that pass the placement rule.
int to_screen_units(float value, int lo, int hi);

}  // namespace tavix
