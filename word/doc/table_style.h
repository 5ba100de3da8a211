// Table-style formatting: the whole table and twelve conditional regions.
// Seven regions keep their character properties, fill and borders in fixed
// fields; their alignments, and the whole format of the other six regions,
// live in `regions`. `part_format`/`set_part_format` give the uniform view of one
// region (PartFormat) over that layout; writing never leaves an empty entry.
#pragma once

#include "word/doc/char_props.h"
#include "word/doc/para_props.h"
#include "word/doc/table.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

namespace tavix::word {

enum class TableRegion : std::uint8_t {
  WholeTable, FirstRow, LastRow, FirstCol, LastCol, Band1Vert, Band2Vert, Band1Horz, Band2Horz,
  NeCell, NwCell, SeCell, SwCell
};
TAVIX_WORD_ENUM_NAMES(TableRegion, "wholeTable", "firstRow", "lastRow", "firstCol", "lastCol",
                      "band1Vert", "band2Vert", "band1Horz", "band2Horz", "neCell", "nwCell",
                      "seCell", "swCell");
inline std::optional<TableRegion> table_region_parse(std::string_view s) {
  return enum_from_name<TableRegion>(s);
}

struct PartFormat {
  CharProps chr;
  std::optional<Rgb> fill;
  std::optional<Borders> borders;
  std::optional<Align> align;
  std::optional<CellVAlign> v_align;
  friend bool operator==(const PartFormat&, const PartFormat&) = default;

  bool is_empty() const;
  void apply(const PartFormat& overlay);
};

struct TableStyleParts {
  std::optional<Borders> borders;
  std::optional<Rgb> fill;
  std::optional<std::array<float, 4>> cell_margins;
  std::optional<Rgb> header_fill;
  CharProps header_chr;
  std::optional<Borders> header_borders;
  std::optional<Rgb> band_fill;
  CharProps band_chr;
  std::optional<Borders> band_borders;
  std::optional<std::uint32_t> band_size;
  CharProps first_col_chr;
  CharProps total_chr;
  std::optional<Border> total_border_top;
  std::optional<Rgb> first_col_fill;
  std::optional<Borders> first_col_borders;
  std::optional<Rgb> last_col_fill;
  CharProps last_col_chr;
  std::optional<Borders> last_col_borders;
  std::optional<Rgb> total_fill;
  std::optional<Borders> total_borders;
  std::optional<Rgb> col_band_fill;
  CharProps col_band_chr;
  std::optional<Borders> col_band_borders;
  std::map<TableRegion, PartFormat> regions;
  friend bool operator==(const TableStyleParts&, const TableStyleParts&) = default;

  PartFormat part_format(TableRegion r) const;
  void set_part_format(TableRegion r, PartFormat f);
  void apply(const TableStyleParts& overlay);
};

// Borders overlay of table styles: side by side when both are present.
void apply_borders(std::optional<Borders>& base, const std::optional<Borders>& overlay);

}  // namespace tavix::word
