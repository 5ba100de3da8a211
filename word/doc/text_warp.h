// The WordArt text warp: a preset shape the text is bent along, with named
// numeric adjustments. At most 8 adjustments with unique names of 1 to 16
// ASCII letters or digits, values within -100000000..100000000; invalid
// input is ignored, never an error.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::word {

inline constexpr std::size_t TEXT_WARP_MAX_ADJ = 8;

struct TextWarp {
  std::string preset;
  std::vector<std::pair<std::string, std::int64_t>> adj;  // in insertion order

  // The 41 DrawingML preset text-warp names, in table order.
  static std::span<const std::string_view> presets();

  // A warp without adjustments when the name is one of the presets exactly.
  static std::optional<TextWarp> from_preset(std::string_view name);

  void set_adj(std::string_view name, std::int64_t value);
  std::optional<std::int64_t> adj_value(std::string_view name) const;

  // A clean copy for writing: none when the preset is unknown; otherwise its
  // adjustments re-applied in order through `set_adj`.
  std::optional<TextWarp> sanitized() const;

  friend bool operator==(const TextWarp&, const TextWarp&) = default;
};

}  // namespace tavix::word
