#pragma once
// Cutting text into direction runs and script runs before shaping.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::word::fonts {

struct DirectionRun {
  std::size_t start = 0;
  std::size_t end = 0;
  bool rtl = false;
  bool operator==(const DirectionRun&) const = default;
};

// The feature record handed to the shaper (the layout of hb_feature_t).
struct ShapingFeature {
  std::uint32_t tag = 0;
  std::uint32_t value = 0;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

bool is_strong_rtl(std::uint32_t code_point);
std::vector<DirectionRun> split_direction_runs(std::string_view text);
std::vector<std::pair<std::size_t, std::size_t>> split_script_runs(std::string_view text);
ShapingFeature shaping_feature(std::uint32_t tag, std::uint32_t value);

}  // namespace tavix::word::fonts
