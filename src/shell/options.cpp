/*
 * Turns the saved window record into the options run_window starts from, and logical floats into
 * bounded whole units for the window system.
 */
#include "src/shell/options.h"

#include <cmath>

namespace tavix {

std::optional<Placement> usable_placement(const WindowRecord& saved) {
  // Written so that a NaN in any field fails its test.
  if (saved.x > -10000.0f && saved.y > -10000.0f && saved.width >= 720.0f && saved.height >= 480.0f)
    return Placement{saved.x, saved.y, saved.width, saved.height};
  return std::nullopt;
}

NativeOptions build_native_options(Renderer renderer, const std::optional<WindowRecord>& saved) {
  NativeOptions options;
  options.title = "Tavix";
  options.inner_size = {1280.0f, 900.0f};
  options.min_inner_size = {720.0f, 480.0f};
  // The record's flag counts even when its placement is rejected below.
  options.maximized = !saved || saved->maximized;
  if (saved) {
    if (auto placement = usable_placement(*saved)) {
      options.position = WindowPos{placement->x, placement->y};
      options.inner_size = {placement->width, placement->height};
    }
  }
  if (auto icon = decode_png_rgba(builtin_icon_png())) options.icon = std::move(*icon);
  options.renderer = renderer;
  options.select_adapter = select_adapter;
  return options;
}

int to_screen_units(float value, int lo, int hi) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return lo;
  const double rounded = std::round(static_cast<double>(value));
  // Clamping comes before the cast, since int cannot hold 1e30 or infinity; 719.5 rounds to 720.
  if (rounded <= lo) return lo;
  if (rounded >= hi) return hi;
  return static_cast<int>(rounded);
}

}  // namespace tavix
