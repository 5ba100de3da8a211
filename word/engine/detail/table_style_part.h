// One part of a table style (whole table, header row, banded rows, corner
// cells, ...) as the table-style commands describe it in JSON:
//   {"fill"?: "RRGGBB" | null, "font"?: string | null, "size"?: pt,
//    "bold"?: bool, "italic"?: bool, "underline"?: bool | style name | null,
//    "color"?: "RRGGBB" | null, "align"?: name | null, "vAlign"?: name | null,
//    "cellAlign"?: name | null (both alignments),
//    "borders"?: bool | null | Edges | [Edges], "borderColor"?, "borderWidth"?}
//   Edges = {"edges"?: "all" | "none" | "outside" | "box" | "inside" | "top" |
//            "bottom" | "left" | "right" | "insideH" | "insideV",
//            "style"?: line style, "width"?: pt, "color"?: "RRGGBB" | null}
// An absent key leaves its property alone, null makes it inherited. The
// part changes only when the whole object reads without a failure.
#pragma once

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "word/doc/table_style.h"
#include "word/engine/command.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

// The nine names of a cell's two alignments together, row by row from
// "topLeft" to "bottomRight".
struct CellAlignment {
  std::string_view name;
  CellVAlign vertical;
  Align horizontal;
};
inline constexpr std::array<CellAlignment, 9> kCellAlignments{{
    {"topLeft", CellVAlign::Top, Align::Left},
    {"topCenter", CellVAlign::Top, Align::Center},
    {"topRight", CellVAlign::Top, Align::Right},
    {"centerLeft", CellVAlign::Center, Align::Left},
    {"center", CellVAlign::Center, Align::Center},
    {"centerRight", CellVAlign::Center, Align::Right},
    {"bottomLeft", CellVAlign::Bottom, Align::Left},
    {"bottomCenter", CellVAlign::Bottom, Align::Center},
    {"bottomRight", CellVAlign::Bottom, Align::Right},
}};

// The colour under `key` of an object: none when absent or null, else
// "`{key}`: bad colour `{text}`" or "`{key}` is "RRGGBB" or null".
std::expected<std::optional<Rgb>, std::string> read_color_key(const JsonValue& object, std::string_view key);

// Applies one Edges object to the six edges (top, left, bottom, right,
// inside horizontal, inside vertical); the message of the first fault.
std::expected<void, std::string> apply_border_edges(const JsonValue& edges, Borders& borders);

// Reads a Part object and applies it to one region of a table style; a
// "bad parameters" error leaves the style as it was.
std::expected<void, SessionError> apply_style_part(TableStyleParts& parts, TableRegion region, const JsonValue& part);

}  // namespace tavix::word
