// Four measurements of an element, one per side, as the attribute texts a
// writer puts on it (always in the order left, top, right, bottom): effect
// extents in EMU, floating-table distances in twentieths of a point, text
// box insets in EMU. Each value is clamped, converted and rounded on its
// own; a NaN length is written as 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tavix {

using SideTexts = std::array<std::string, 4>;

// Clamped to +-14400 pt, widened to double, times 12700, half away from zero.
std::string pt_to_emu_text(float points);
// Clamped to +-14400 pt, times 20 and rounded in single precision.
std::string pt_to_twips_text(float points);

SideTexts effect_extent_texts(float left, float top, float right, float bottom);
SideTexts text_distance_texts(float left, float top, float right, float bottom);
// Each at most 20116800 EMU (22 inches).
SideTexts inset_texts(std::uint32_t left, std::uint32_t top, std::uint32_t right, std::uint32_t bottom);

}  // namespace tavix
