// The styles part (xl/styles.xml) and the two services other part writers
// share with it: colour attributes and the differential-format registry.
#pragma once

#include <cstdint>
#include <string>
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
