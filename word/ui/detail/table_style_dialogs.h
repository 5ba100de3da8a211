// The editable form of a table style in the New and Modify Table Style
// dialogs: the formatting of each of its thirteen regions as text fields.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "word/doc/styles.h"

namespace tavix::word::ui {

struct RegionFields {
  std::string font, size, color, fill, align;  // empty when unset
  // top, left, bottom, right, between, inside vertical
  std::array<std::optional<Border>, 6> borders;
  bool bold = false, italic = false, underline = false;
  friend bool operator==(const RegionFields&, const RegionFields&) = default;
};

// Whole Table, Header Row, Total Row, First Column, Last Column, Odd and
// Even Banded Rows, Odd and Even Banded Columns, Top Left, Top Right,
// Bottom Left and Bottom Right Cell.
using TableStyleForm = std::array<RegionFields, 13>;

// The form's region showing a region of the style (by its number in
// `TableRegion`); the whole table for a number it lacks.
std::uint32_t form_region_of(std::uint32_t region);
// A font size as the form shows it: "11", "10.5".
std::string size_field_text(double points);
// One region: its own character formatting under the region's settings.
RegionFields table_style_region_fields(const CharProps& chr, const PartFormat& settings);
// Every region of the style with its based-on chain; empty fields for an
// id that is not a table style.
TableStyleForm table_style_form(const StyleSheet& sheet, std::string_view id);

}  // namespace tavix::word::ui
