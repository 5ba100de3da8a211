// SmartArt graphics held as a description: a layout, a colour scheme and an
// outline of text items at indent levels. The engine's SmartArt commands edit
// it and the DOCX writer turns it into the diagram's data parts.
//
// A cleaned item list (`SmartArtSpec::normalized`) holds at most 100 items,
// each text cleaned by `clean_smart_art_text`, levels 0..7 with the first at
// 0 and no item more than one level deeper than the one before it. The
// outline operations read levels as stored, cleaned or not.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/enum_names.h"

namespace tavix::word {

inline constexpr std::size_t SMART_ART_MAX_ITEMS = 100;
inline constexpr std::uint8_t SMART_ART_MAX_LEVEL = 7;

enum class SmartArtLayout : std::uint8_t { BasicList, Process, Cycle, Hierarchy, Pyramid, Radial, Matrix, Venn };
TAVIX_WORD_ENUM_NAMES(SmartArtLayout, "basicList", "process", "cycle", "hierarchy", "pyramid", "radial", "matrix",
                      "venn");

// "Basic List", "Basic Process", ...
std::string_view smart_art_layout_display_name(SmartArtLayout layout);

enum class SmartArtColors : std::uint8_t { Accent1, Accent2, Accent3, Accent4, Accent5, Accent6, Colorful };
TAVIX_WORD_ENUM_NAMES(SmartArtColors, "accent1", "accent2", "accent3", "accent4", "accent5", "accent6",
                      "colorful");

struct SmartArtItem {
  std::string text;
  std::uint8_t level = 0;
  friend bool operator==(const SmartArtItem&, const SmartArtItem&) = default;
};

struct SmartArtSpec {
  SmartArtLayout layout = SmartArtLayout::BasicList;
  std::vector<SmartArtItem> items;
  SmartArtColors colors = SmartArtColors::Accent1;

  friend bool operator==(const SmartArtSpec&, const SmartArtSpec&) = default;

  // The graphic a new insertion of the layout starts with.
  static SmartArtSpec sample(SmartArtLayout layout);
  // The item list cleaned; layout and colours unchanged.
  SmartArtSpec normalized() &&;
  SmartArtSpec normalized() const& { return SmartArtSpec(*this).normalized(); }
};

// A layout named by a user or a command argument: white space, "-" and "_"
// dropped, then the name or the display name without spaces, ASCII case
// ignored; "list" names basicList.
std::optional<SmartArtLayout> parse_smart_art_layout(std::string_view name);

// "accent1".."accent6", "colorful" or their display names, white space, "-"
// and "_" dropped and ASCII case ignored.
std::optional<SmartArtColors> parse_smart_art_colors(std::string_view name);

// The half-open range of item `index`'s sub-items; (0, 0) past the end.
std::pair<std::size_t, std::size_t> smart_art_subtree(std::span<const SmartArtItem> items, std::size_t index);

// The parent index of every item, none for top-level ones.
std::vector<std::optional<std::size_t>> smart_art_parents(std::span<const SmartArtItem> items);

// One item per text, in order, all at the given level.
std::vector<SmartArtItem> smart_art_items_from_texts(std::span<const std::string_view> texts, std::uint8_t level);

}  // namespace tavix::word
