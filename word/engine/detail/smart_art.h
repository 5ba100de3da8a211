// The SmartArt family's argument readers, the graphic a diagram record is
// drawn into, and its availability rule (word/engine/smart_art.cpp,
// cmd/smart_art.cpp).
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/doc/drawing.h"
#include "word/doc/smart_art.h"
#include "word/engine/command.h"

namespace tavix::word {

inline constexpr std::string_view kSmartArtItemsShape =
    R"([string | {"text": string, "level"?: 0-7}] (a string's leading tabs are its level))";
inline constexpr std::string_view kSmartArtLayoutList = "basicList|process|cycle|hierarchy|pyramid|radial|matrix|venn";
inline constexpr std::string_view kSmartArtColorList = "accent1|accent2|accent3|accent4|accent5|accent6|colorful";

// The first `most` elements of the array as items: a string's leading tabs
// are its level, an object gives "text" and "level"; any other element
// fails the whole read with "`items`: " and the shape text.
std::expected<std::vector<SmartArtItem>, std::string> smartart_items_from_json(const JsonValue& elements,
                                                                               std::size_t most);

// An "items" argument: an array of at most 100 read elements, not empty.
std::expected<std::vector<SmartArtItem>, SessionError> parse_smart_art_items_arg(const JsonValue& value);
// "layout": none when absent or null.
std::expected<std::optional<SmartArtLayout>, SessionError> parse_smart_art_layout_arg(const JsonValue& args);
// "variant", else "colors": none when absent or null.
std::expected<std::optional<SmartArtColors>, SessionError> parse_smart_art_colors_arg(const JsonValue& args);
// An item index argument: none when absent or null (the last item).
std::expected<std::optional<std::size_t>, SessionError> parse_smart_art_index_arg(const JsonValue& args,
                                                                                  std::string_view key);

// A diagram graphic owning the record, drawn at w x h.
Graphic build_smart_art_graphic(SmartArtSpec spec, std::span<const Rgb> theme_colors, float w, float h);
// Draws a diagram object anew at its own size; other objects stay as they are.
void refresh_smart_art_graphic(InlineObject& object, std::span<const Rgb> theme_colors);

// The commands that change the selected diagram need one: none, or why not.
std::optional<std::string_view> smart_art_selection_available(const Session& s);

}  // namespace tavix::word
