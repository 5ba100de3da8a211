// The styles part (xl/styles.xml) and the two services other part writers
// share with it: colour attributes and the differential-format registry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sheet/model/style.h"

namespace tavix {

class Workbook;

// The attributes of a colour element, without the element name:
// auto="1", rgb="FFRRGGBB", theme="i" [tint="t"].
std::string write_color_attributes(const Color& color);

// The position of the first differential format equal to `style` in every
// field, appending a copy when there is none. Positions are the dxfIds the
// worksheet parts carry, so the styles part must be written after them.
uint32_t intern_dxf(std::vector<Style>& dxfs, const Style& style);

// The built-in id of a number-format code, from the one table of built-in
// formats the styles reader also uses; never 5-8, whose currency codes
// other programs show in their own currency, so a custom id keeps the "$".
std::optional<uint32_t> builtin_number_format_id(std::string_view code);

// The numbered tables of one styles part: fonts, fills, borders and custom
// number formats, each value once, ids by first use. The fills start with
// the two every part carries (none, gray125), the borders with the empty
// border, the fonts with the font given (that of style 0).
class StyleNumbering {
public:
  explicit StyleNumbering(const Font& first_font);

  uint32_t intern_font(const Font& font);
  uint32_t intern_fill(const Fill& fill);
  uint32_t intern_border(const Borders& borders);
  // A built-in id (outside 5-8), else the custom id of an equal code, else
  // a new custom id: 164 + the number of custom codes before it.
  uint32_t intern_number_format(std::string_view code);

  const std::vector<Font>& fonts() const noexcept { return fonts_; }
  const std::vector<Fill>& fills() const noexcept { return fills_; }
  const std::vector<Borders>& borders() const noexcept { return borders_; }
  // Custom codes in id order.
  const std::vector<std::string>& custom_codes() const noexcept { return custom_codes_; }

private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::vector<Font> fonts_;
  std::unordered_map<Font, uint32_t, FontHash> font_ids_;
  std::vector<Fill> fills_;
  std::unordered_map<Fill, uint32_t, FillHash> fill_ids_;
  std::vector<Borders> borders_;
  std::unordered_map<Borders, uint32_t, BordersHash> border_ids_;
  std::vector<std::string> custom_codes_;
  std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>> custom_ids_;
};

struct StylesPart {
  std::string xml;
  // Every custom number-format code -> the id it was given (164 on).
  std::unordered_map<std::string, uint32_t> custom_format_ids;
};

// One `xf` per style of the workbook's style table (an xf index is the
// model's style id), then the named styles, the differential formats in
// list order and the extra codes (pivot data-field formats).
StylesPart write_styles_part(const Workbook& workbook, const std::vector<Style>& dxfs,
                             const std::vector<std::string>& extra_format_codes);

}  // namespace tavix
