/*
 * Keeps the text-warp record valid and turns WordArt style names into text effects. A warp starts
 * from a table of exact preset names, and its adjustments pass through one setter that checks the
 * name, clamps the value and limits the number. Making a copy for writing replays the stored
 * adjustments through that same setter, so both paths obey the same rules. Style effects are built
 * afresh for each call, with every theme colour looked up by slot and replaced by a built-in one
 * where the given theme ends too early.
 */
#include "word/doc/wordart.h"

#include <algorithm>
#include <array>

#include "word/doc/text_warp.h"

namespace tavix::word {
namespace {

// The size must match the number of names: std::array would fill a shortfall with empty views, and
// from_preset would then accept an empty name.
constexpr std::array<std::string_view, 41> kWarpPresets = {
    "textNoShape",        "textPlain",         "textStop",          "textTriangle",
    "textTriangleInverted", "textChevron",     "textChevronInverted", "textRingInside",
    "textRingOutside",    "textArchUp",        "textArchDown",      "textCircle",
    "textButton",         "textArchUpPour",    "textArchDownPour",  "textCirclePour",
    "textButtonPour",     "textCurveUp",       "textCurveDown",     "textCanUp",
    "textCanDown",        "textWave1",         "textWave2",         "textDoubleWave1",
    "textWave4",          "textInflate",       "textDeflate",       "textInflateBottom",
    "textDeflateBottom",  "textInflateTop",    "textDeflateTop",    "textDeflateInflate",
    "textDeflateInflateDeflate", "textFadeRight", "textFadeLeft",   "textFadeUp",
    "textFadeDown",       "textSlantUp",       "textSlantDown",     "textCascadeUp",
    "textCascadeDown"};

constexpr std::int64_t kAdjLimit = 100000000;

bool valid_adj_name(std::string_view name) {
  if (name.empty() || name.size() > 16) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

constexpr std::array<Rgb, 12> kBuiltinTheme = {{
    {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0x0E, 0x28, 0x41}, {0xE8, 0xE8, 0xE8},
    {0x15, 0x60, 0x82}, {0xE9, 0x71, 0x32}, {0x19, 0x6B, 0x24}, {0x0F, 0x9E, 0xD5},
    {0xA0, 0x2B, 0x93}, {0x4E, 0xA7, 0x2E}, {0x46, 0x78, 0x86}, {0x96, 0x60, 0x7D},
}};

// These are indexes into both a caller's theme and kBuiltinTheme, so their order must follow the
// colour scheme: Accent1 is 4, which is {0x15, 0x60, 0x82} in the built-in list.
enum ThemeSlot : std::size_t { Dark1, Light1, Dark2, Light2, Accent1, Accent2, Accent3, Accent4, Accent5 };

}  // namespace

std::span<const std::string_view> TextWarp::presets() { return kWarpPresets; }

std::optional<TextWarp> TextWarp::from_preset(std::string_view name) {
  for (std::string_view p : kWarpPresets) {
    if (p == name) return TextWarp{std::string(p), {}};
  }
  return std::nullopt;
}

// A known name is overwritten in place, so it keeps its position and can still be changed when the
// list is full. Values out of range are clamped, not refused: 250000000 is stored as 100000000.
void TextWarp::set_adj(std::string_view name, std::int64_t value) {
  if (!valid_adj_name(name)) return;
  value = std::clamp(value, -kAdjLimit, kAdjLimit);
  for (auto& [n, v] : adj) {
    if (n == name) {
      v = value;
      return;
    }
  }
  if (adj.size() >= TEXT_WARP_MAX_ADJ) return;
  adj.emplace_back(std::string(name), value);
}

std::optional<std::int64_t> TextWarp::adj_value(std::string_view name) const {
  for (const auto& [n, v] : adj) {
    if (n == name) return v;
  }
  return std::nullopt;
}

std::optional<TextWarp> TextWarp::sanitized() const {
  std::optional<TextWarp> out = from_preset(preset);
  if (!out) return std::nullopt;
  // Since adj is public it may hold repeated names. Replaying a=1, b=2, a=3 gives a=3, b=2: the
  // first position with the last value.
  for (const auto& [n, v] : adj) out->set_adj(n, v);
  return out;
}

std::span<const Rgb> builtin_theme_colors() { return kBuiltinTheme; }

std::optional<TextEffects> wordart_style_effects(std::string_view style, std::span<const Rgb> theme) {
  // The shortest name, "solid", has 5 letters and the longest, "reflected", has 9. A new name
  // outside these lengths needs this test widened.
  if (style.size() < 5 || style.size() > 9) return std::nullopt;
  // The choice is made per slot: a theme of five colours supplies Accent1, at index 4, while
  // Accent4, at index 7, comes from the built-in list.
  const auto color = [theme](ThemeSlot slot) { return slot < theme.size() ? theme[slot] : kBuiltinTheme[slot]; };
  const auto outline = [&](ThemeSlot slot, float width) { return TextOutline{color(slot), width, 0}; };
  const auto two_stop_gradient = [&](ThemeSlot from, ThemeSlot to) {
    return TextFill::gradient({GradStop{0, color(from), 0}, GradStop{100, color(to), 0}}, 90);
  };

  TextEffects fx;
  if (style == "solid") {
    fx.fill = TextFill::solid(color(Accent1), 0);
  } else if (style == "hollow") {
    fx.fill = TextFill::none();
    fx.outline = outline(Dark2, 1);
  } else if (style == "sunset") {
    fx.fill = two_stop_gradient(Accent2, Accent5);
    fx.outline = outline(Dark2, 0.5f);
  } else if (style == "glowing") {
    fx.fill = TextFill::solid(color(Light1), 0);
    fx.outline = outline(Accent1, 0.5f);
    fx.glow = Glow{color(Accent1), 6, 55};
  } else if (style == "outlined") {
    fx.fill = TextFill::solid(color(Light1), 0);
    fx.outline = outline(Accent1, 1);
  } else if (style == "gradient") {
    fx.fill = two_stop_gradient(Accent1, Accent4);
  } else if (style == "shadowed") {
    fx.fill = TextFill::solid(color(Dark2), 0);
    fx.shadow = Shadow{Rgb{0, 0, 0}, 55, 3, 3, 45, false};
  } else if (style == "reflected") {
    fx.fill = TextFill::solid(color(Accent1), 0);
    fx.reflection = Reflection{50, 50, 0, 0.5f};
  } else {
    return std::nullopt;
  }
  return fx;
}

}  // namespace tavix::word
