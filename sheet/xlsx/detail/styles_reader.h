// The styles part of an XLSX package (`xl/styles.xml`) read into model
// styles, and the small tables the other part readers share with it: the
// built-in number formats, the default indexed colour palette and the
// checkbox flags of the feature property bags.
//
// Nothing here fails: a missing or malformed item falls back to its default.
#pragma once

#include "sheet/model/style.h"
#include "sheet/xlsx/detail/xml_tree.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix {

// The 64 indexed colours every package has unless its styles part replaces
// them, as 0xRRGGBB.
const std::vector<uint32_t>& default_indexed_palette();

// The code of a built-in number format (ids 0-22 and 37-49), or none.
std::optional<std::string_view> builtin_number_format(uint32_t id);

// Number-format id -> code, from the part's `numFmts`.
using CustomNumberFormats = std::map<uint32_t, std::string>;

// The part's own code for `id`, else the built-in one, else "General".
SharedStr number_format_code(uint32_t id, const CustomNumberFormats& custom);

// One flag per mapped bag of the feature property bag part: true when that
// entry makes a cell format a checkbox.
using CheckboxFlags = std::vector<bool>;
CheckboxFlags read_checkbox_complements(const SheetXmlElement& root);
// True when the cell format's extension points at a checkbox entry.
bool xf_is_checkbox(const SheetXmlElement& xf, const CheckboxFlags& flags);

Color read_color(const SheetXmlElement& element, const std::vector<uint32_t>& palette);
Font read_font(const SheetXmlElement& element, const std::vector<uint32_t>& palette);
// `differential`: the form of a `dxf`, where a lone colour means a solid fill.
Fill read_fill(const SheetXmlElement& element, const std::vector<uint32_t>& palette, bool differential);
BorderLine read_border_line(const SheetXmlElement& element, const std::vector<uint32_t>& palette);
Borders read_border(const SheetXmlElement& element, const std::vector<uint32_t>& palette);
Alignment read_alignment(const SheetXmlElement& element);
// A `dxf` as a whole style: the font's colour and flags (never its name or
// size), number format, fill, borders, alignment and protection.
Style read_dxf(const SheetXmlElement& element, const std::vector<uint32_t>& palette,
               const CustomNumberFormats& custom);

struct StylesPartContents {
  std::vector<uint32_t> palette;
  CustomNumberFormats custom_formats;
  std::vector<Style> cell_formats;                      // by `s` index
  std::vector<std::pair<std::string, Style>> named_styles;  // other than "Normal"
  std::vector<Style> dxfs;                              // by dxfId
  // The font whose digits count the file's column widths: that of the
  // Normal cell style (built-in id 0, else the one named "Normal"), else the
  // part's first font, as LibreOffice reads a file without a Normal style
  // (Gnumeric writes none); none when the part has neither.
  std::optional<Font> normal_font;
};

StylesPartContents read_styles_part(const SheetXmlElement& style_sheet, const CheckboxFlags& checkbox_flags);

// The model style id of each cell format, position for position: format 0
// is the table's style 0, every later one is interned into `styles`.
std::vector<StyleId> file_style_ids(const std::vector<Style>& cell_formats, StyleTable& styles);

}  // namespace tavix
