#pragma once
// Math fonts: a face with an OpenType MATH table for equation layout, the
// parsed table, and the ink extents of glyphs.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "word/fonts/fontdb.h"

namespace tavix::word::fonts {

struct GlyphVariant {
  std::uint32_t glyph = 0;
  float advance = 0;
};
struct GlyphPart {
  std::uint32_t glyph = 0;
  float start_connector = 0, end_connector = 0, full_advance = 0;
  bool extender = false;
};
struct GlyphConstruction {
  std::vector<GlyphVariant> variants;  // at most 256
  std::vector<GlyphPart> parts;        // at most 64
};

struct MathData {
  std::array<float, 51> constants{};
  float script_percent_scale_down = 0, script_script_percent_scale_down = 0;
  float delimited_sub_formula_min_height = 0, display_operator_min_height = 0;
  float radical_degree_bottom_raise_percent = 60;
  std::unordered_map<std::uint32_t, float> italics_corrections;
  std::unordered_map<std::uint32_t, float> top_accent_attachments;
  float min_connector_overlap = 0;
  std::unordered_map<std::uint32_t, GlyphConstruction> vertical_constructions;
  std::unordered_map<std::uint32_t, GlyphConstruction> horizontal_constructions;
};

struct MathFont {
  const FontFace* face = nullptr;
  std::shared_ptr<const MathData> math;
};

// Variant and part records read from one table in all (shared records
// count each time they are read).
inline constexpr std::size_t MAX_MATH_CONSTRUCTION_RECORDS = 262'144;

MathFont math_font(std::string_view family);
MathFont math_font_in(FontDb& db, std::string_view family);
std::shared_ptr<const MathData> face_math_data(const FontFace& face);
std::optional<MathData> parse_math_table(std::span<const std::uint8_t> table);
// x_min, y_min, x_max, y_max in font units with y upward.
std::optional<std::array<float, 4>> glyph_ink_bounds(FontDb& db, const FontFace& face, std::uint32_t glyph);

}  // namespace tavix::word::fonts
