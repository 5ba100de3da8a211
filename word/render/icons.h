// The built-in icon library: a catalogue of 61 line-art icons on a 24 x 24
// design grid (id lookup and keyword search), their path language
// (absolute M, L, Q, C and Z in the manner of SVG path data, plus arcs A,
// rounded rectangles R and circles O) flattened once per process into
// polylines, and the rendering of one icon into a square pixmap.
#pragma once

#include "word/render/render.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::word::render {

enum class IconCategory : std::uint8_t {
  Arrows,
  Communication,
  Office,
  People,
  Nature,
  Weather,
  Shapes,
  Symbols,
  Technology,
  Transport
};
inline constexpr std::uint8_t NO_ICON_CATEGORY = 255;  // an absent category as a byte

std::string_view icon_category_name(IconCategory c);
// Trimmed, ASCII-case-insensitive match with one of the ten names.
std::optional<IconCategory> icon_category_from_name(std::string_view text);

struct IconPathDef {
  std::uint8_t kind = 0;  // 0 stroke, 1 fill
  std::string_view data;
};

struct IconDef {
  std::string_view id;
  std::string_view label;
  std::vector<std::string_view> keywords;
  std::vector<IconPathDef> paths;
  IconCategory category = IconCategory::Arrows;
};

// The static table, in catalogue order.
const std::vector<IconDef>& icon_library();
const IconDef* icon_by_id(std::string_view id);
// Every word of the query (split at white space, lowercased) must be found
// in the id, the lowercased label, the lowercased category name or a keyword.
std::vector<const IconDef*> search_icons(std::string_view query, std::optional<IconCategory> category);
bool icon_matches_words(const std::vector<std::string>& words, const IconDef& icon);

struct IconSubpath {
  std::vector<std::pair<float, float>> points;  // design units, y downwards
  bool closed = false;
  bool fill = false;
};

// All sub-paths of an icon, or "{id}: {message}".
std::expected<std::vector<IconSubpath>, std::string> parse_svg_path(const IconDef& icon);
// One entry per catalogue position, built once on first use; an icon whose
// texts fail to parse has none (logged once).
const std::vector<std::vector<IconSubpath>>& parsed_icon_paths();
// A size x size pixmap (size clamped to 8..4,096) of the icon in an opaque
// colour (red in the lowest byte; the highest byte is ignored).
PagePixmap render_icon(const IconDef& icon, std::uint32_t size, std::uint32_t colour);

}  // namespace tavix::word::render
