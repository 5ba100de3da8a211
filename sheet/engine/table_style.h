// The table style overlay: a cell inside a table shows its own style with
// the table's named style laid over it (header fill and bold text, banded
// rows or columns, rules under the header and over the totals row). The
// table style is never stored in the cells; whoever draws, prints or
// exports a table cell asks for its effective style here.
//
// The colours come from the style's name alone: its family (Light, Medium
// or Dark) and number pick theme colours, so a theme change recolours the
// tables like everything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sheet/model/workbook.h"

namespace tavix {

enum class TableStyleFamily : uint8_t { Light, Medium, Dark };

struct TableStyleName {
  TableStyleFamily family = TableStyleFamily::Medium;
  uint32_t number = 2;
  friend bool operator==(const TableStyleName&, const TableStyleName&) = default;
};

// "TableStyleMedium2" and "Medium2" alike; anything unreadable reads as
// Medium 2, a number 0 as 1.
TableStyleName parse_table_style_name(std::string_view name) noexcept;

struct TableStyleColors {
  std::optional<Color> header_font;  // automatic when set to Color{}
  std::optional<Color> header_fill;
  std::optional<Color> band_fill;
  std::optional<Color> body_fill;
  std::optional<Color> header_rule;
  std::optional<Color> totals_rule;
  bool header_bold = true;
};

TableStyleColors table_style_colors(std::string_view name) noexcept;

// The style of (row, col), which lies in `table` of sheet `sheet_index`,
// with the table's style laid over it. A sheet index that names no sheet
// starts from the default style.
Style effective_cell_style(const Workbook& workbook, std::size_t sheet_index, const Table& table, uint32_t row,
                           uint32_t col);

}  // namespace tavix
