// One worksheet: its cells, row and column settings, merged ranges, objects,
// view and print settings, and the queries the rest of the engine asks of a
// sheet (the value shown at a position, the style that applies there, row
// and column sizes and offsets, merges, tables, the used area).
//
// A Sheet is plain data. Workbooks hold sheets behind Shared<> and copy one
// only when something writes to it (Workbook::sheet_mut); copying a sheet
// copies every field, while its cell store shares every chunk of bands with
// the original (see cell_store.h), so a copy costs the small records plus one
// reference per chunk (at most 256).
//
// Field names are the stored keys of the workbook's JSON form, in stored
// order. `spills` and `spill_ranges` are not stored: the recalculation keeps
// them (the results of dynamic-array formulas beyond their own cell) and the
// queries only read them.
//
// A cell holding an in-cell picture keeps the picture in `cell_pictures` and
// the error #VALUE! as its value.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/core/ref.h"
#include "common/memory/shared.h"
#include "sheet/core/value.h"
#include "sheet/model/cell_store.h"
#include "sheet/model/cond_format.h"
#include "common/json/enum_names.h"
#include "sheet/model/objects.h"
#include "sheet/model/page_setup.h"
#include "sheet/model/spill_store.h"
#include "sheet/model/style.h"
#include "sheet/model/tables.h"

namespace tavix {

enum class SheetVisibility : uint8_t { Visible, Hidden, VeryHidden };
template <> struct EnumNames<SheetVisibility> {
  static constexpr std::array<std::string_view, 3> names{"Visible", "Hidden", "VeryHidden"};
};

enum class SheetViewMode : uint8_t { Normal, PageLayout, PageBreakPreview };
template <> struct EnumNames<SheetViewMode> {
  static constexpr std::array<std::string_view, 3> names{"normal", "pageLayout", "pageBreakPreview"};
};

// The XLSX reader's record of package parts the model does not cover; the
// reader defines it, the model only shares it.
struct KeptParts;

class Sheet : public Counted {
public:
  // A new sheet: default sizes 64 and 20, zoom 100, grid lines and headings
  // shown, the default page setup, active cell A1, nothing else.
  explicit Sheet(std::string sheet_name = {}) : name(std::move(sheet_name)) {}

  // --- stored fields, in stored order
  std::string name;
  CellStore cells;
  std::map<CellRef, std::shared_ptr<const CellPicture>> cell_pictures;
  std::map<uint32_t, LineInfo> cols;
  std::map<uint32_t, LineInfo> rows;
  float default_col_width = 64;
  float default_row_height = 20;
  std::vector<RangeRef> merges;
  // Frozen rows and frozen columns.
  std::optional<std::pair<uint32_t, uint32_t>> freeze;
  std::optional<Color> tab_color;
  SheetVisibility visibility = SheetVisibility::Visible;
  bool show_gridlines = true;
  bool show_headings = true;
  bool show_formulas = false;
  bool show_zeros = true;
  bool right_to_left = false;
  uint16_t zoom = 100;  // percent
  std::vector<CondFormat> cond_formats;
  std::vector<Validation> validations;
  std::vector<Table> tables;
  std::optional<AutoFilter> autofilter;
  std::map<CellRef, Comment> comments;
  std::map<CellRef, Hyperlink> hyperlinks;
  std::vector<Chart> charts;
  std::vector<Image> images;
  std::vector<Shape> shapes;
  std::vector<Sparkline> sparklines;
  std::vector<Slicer> slicers;
  std::vector<PivotTable> pivots;
  std::optional<SheetProtection> protection;
  std::vector<EditRange> edit_ranges;
  PrintSettings print;
  CellRef view_active;
  CellRef view_top_left;
  SheetViewMode view = SheetViewMode::Normal;

  // --- kept by the recalculation, never stored
  // Values that dynamic-array formulas spill into cells other than their own
  // (one record per spill area).
  SpillStore spills;
  // For each dynamic-array formula cell, the range its result covers.
  std::map<CellRef, RangeRef> spill_ranges;

  // --- never stored
  // What the XLSX reader kept of this worksheet's package parts, written
  // back by the next XLSX save; shared by every copy of the sheet.
  std::shared_ptr<const KeptParts> kept_parts;

  // --- cells
  // The stored cell, or null.
  CellPtr cell_at(uint32_t row, uint32_t col) const noexcept { return cells.get(row, col); }
  // The value shown: the cell's own value; Empty for a formula cell without
  // a result yet; else a spilled value; else Empty.
  Value value_at(uint32_t row, uint32_t col) const;
  // The stored cell when it has a value or a formula; else the spilled value
  // as a value-only cell; else none.
  std::optional<Cell> effective_cell(uint32_t row, uint32_t col) const;
  // The edit text: "" for a picture or no cell, else Cell::input_text.
  std::string input_text_at(uint32_t row, uint32_t col) const;
  // Removes a picture in that cell, then stores the cell (an all-empty cell
  // clears the position).
  void set_cell(uint32_t row, uint32_t col, Cell cell);
  // Removes a picture in that cell, then takes the cell out.
  std::optional<Cell> take_cell(uint32_t row, uint32_t col);
  // Removes the pictures and the cells inside the range; the cells in
  // row-major order.
  std::vector<PlacedCell> clear_range(const RangeRef& range);
  // Stores the value with no formula and the inherited style, after removing
  // a picture in that cell.
  void put_value(uint32_t row, uint32_t col, Value value);
  // Sets the style of a position, value and formula unchanged.
  void set_style_at(uint32_t row, uint32_t col, StyleId style);
  // A #VALUE! cell with the inherited style, and the picture beside it.
  void place_picture(uint32_t row, uint32_t col, std::shared_ptr<const CellPicture> picture);

  // --- style
  // The stored cell's style (even 0); else the row's style; else the
  // column's; else 0.
  StyleId style_id_at(uint32_t row, uint32_t col) const noexcept;

  // --- rows and columns
  // Effective sizes: 0 when hidden, the record's size, else the default.
  float row_height(uint32_t row) const noexcept;
  float column_width(uint32_t col) const noexcept;
  bool row_hidden(uint32_t row) const noexcept;
  bool column_hidden(uint32_t col) const noexcept;
  // Hidden by a filter: hidden, and inside the body of an AutoFilter that
  // filters or of a table that filters.
  bool row_filtered(uint32_t row) const noexcept;
  // Distance from the sheet's top (left) edge to the row's (column's) edge.
  double row_offset(uint32_t row) const noexcept;
  double column_offset(uint32_t col) const noexcept;
  // The row (column) at a distance from the top (left) edge; hidden rows
  // take no room and are never the answer.
  uint32_t row_at_offset(double distance) const noexcept;
  uint32_t column_at_offset(double distance) const noexcept;

  // --- areas and objects
  // The first merged range holding the position.
  std::optional<RangeRef> merge_at(uint32_t row, uint32_t col) const noexcept;
  // The first table whose range holds the position, or null.
  const Table* table_at(uint32_t row, uint32_t col) const noexcept;
  // The smallest range holding every stored cell and every spill range.
  std::optional<RangeRef> used_range() const noexcept;
  // Room for a filter button in a header cell of the AutoFilter or of a
  // table showing buttons, kept the same size on screen when zoomed out;
  // 0 elsewhere.
  float filter_button_width(uint32_t row, uint32_t col) const noexcept;

private:
  StyleId inherited_style(uint32_t row, uint32_t col) const noexcept { return style_id_at(row, col); }
};

}  // namespace tavix
