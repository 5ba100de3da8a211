// The one icon catalogue of the program: the 40 icons a document can hold,
// each with the name stored in documents and sent to the engines, the glyph
// it is drawn with and its Italian label (shown translated). The sheet's
// Insert ▸ Icons, the Word editor's icon dialog and the exports all read
// this table, so an icon means the same thing everywhere.
#pragma once

#include <span>
#include <string_view>

namespace tavix::icons {

struct IconEntry {
  std::string_view name;   // stored in documents and sent to the engine
  std::string_view glyph;
  std::string_view label;  // Italian; the tooltip, shown translated
};

// The 40 icons, in four rows of ten.
std::span<const IconEntry> icon_catalogue() noexcept;

// The entry named exactly `name`, or null.
const IconEntry* find_icon(std::string_view name) noexcept;

// The glyph of the icon named exactly `name`; "■" for no such icon.
std::string_view icon_glyph(std::string_view name) noexcept;

}  // namespace tavix::icons
