// Tables: a grid of column widths, rows of cells, and in every cell a list of
// block handles (so tables nest).
//
// Grid model that every table operation keeps and table layout relies on:
//  - a cell's effective span is its stored `span` clamped to 1..63 (0 counts
//    as 1); grid computations add effective spans, operations change the
//    stored value;
//  - the cells of a row occupy consecutive grid columns from column 0; rows
//    may be short, and may cover more columns than `grid` lists;
//  - a vertical merge is a column of cells starting at the same grid column,
//    Restart on top and Continue below; a Continue cell with nothing
//    suitable above it is the top of its own merge.
// Table operations report no errors: arguments that do not fit leave the
// table as it was (see each operation).
#pragma once

#include "word/doc/block_ref.h"
#include "word/doc/boxed.h"
#include "word/doc/char_props.h"
#include "word/doc/compact_vec.h"
#include "word/doc/cow.h"
#include "word/doc/inline_object.h"
#include "word/doc/para_props.h"
#include "word/doc/detail/row_list.h"
#include "word/doc/section_props.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavix::word {

struct ContentControl;

inline constexpr std::uint32_t TABLE_MAX_COLUMNS = 63;
inline constexpr std::uint32_t TABLE_MAX_ROWS = 32767;
inline constexpr std::uint32_t TABLE_MAX_NESTING = 16;

enum class HeightRule : std::uint8_t { Auto, AtLeast, Exact };
TAVIX_WORD_ENUM_NAMES(HeightRule, "auto", "atLeast", "exact");
enum class VMerge : std::uint8_t { None, Restart, Continue };
TAVIX_WORD_ENUM_NAMES(VMerge, "none", "restart", "continue");
enum class CellVAlign : std::uint8_t { Top, Center, Bottom };
TAVIX_WORD_ENUM_NAMES(CellVAlign, "top", "center", "bottom");

struct ControlWrap {
  ThinVec<Boxed<ContentControl>> open;
  std::uint32_t close = 0;
  friend bool operator==(const ControlWrap&, const ControlWrap&) = default;
};

struct TableLook {
  bool header_row = false;
  bool total_row = false;
  bool banded_rows = false;
  bool first_column = false;
  bool last_column = false;
  bool banded_columns = false;
  friend bool operator==(const TableLook&, const TableLook&) = default;
};

struct TableFloat {
  RelativeFrom h_rel = RelativeFrom::Column;
  RelativeFrom v_rel = RelativeFrom::Paragraph;
  float x = 0, y = 0;
  std::optional<FloatAlign> h_align;
  std::optional<FloatAlign> v_align;
  std::array<float, 4> dist{};
  bool overlap = true;
  friend bool operator==(const TableFloat&, const TableFloat&) = default;

  // Each distance clamped into [0, 1584]; NaN or infinite gives 0.
  std::array<float, 4> clamped_dist() const;
};

struct TableProps {
  std::optional<std::string> style;
  std::optional<float> width;
  std::optional<float> width_pct;
  std::optional<Align> align;
  std::optional<float> indent;
  std::optional<Borders> borders;
  std::optional<std::array<float, 4>> cell_margins;
  bool fixed = false;
  TableLook look;
  std::optional<Color> shading;
  std::optional<std::string> caption;
  std::optional<std::string> description;
  std::optional<TableFloat> float_;
  Boxed<PropChange<TableProps>> fmt_change;  // empty: unset
  bool bidi_visual = false;
  friend bool operator==(const TableProps&, const TableProps&) = default;
};

struct RowProps {
  std::optional<float> height;
  HeightRule height_rule = HeightRule::Auto;
  bool header = false;
  bool cant_split = false;
  Boxed<TableProps> exceptions;  // empty: unset
  std::uint32_t grid_before = 0;
  std::optional<float> w_before;
  std::uint32_t grid_after = 0;
  std::optional<float> w_after;
  Boxed<PropChange<RowProps>> fmt_change;  // empty: unset
  friend bool operator==(const RowProps&, const RowProps&) = default;
};

struct PartialMargins {
  std::array<std::optional<float>, 4> sides;
  friend bool operator==(const PartialMargins&, const PartialMargins&) = default;
};

struct CellProps {
  std::optional<float> width;
  std::optional<float> width_pct;
  std::uint32_t span = 1;
  VMerge vmerge = VMerge::None;
  std::optional<Color> shading;
  std::optional<Borders> borders;
  std::optional<CellVAlign> valign;
  std::optional<std::array<float, 4>> margins;
  std::optional<PartialMargins> partial_margins;
  TextDirection text_direction = TextDirection::Horizontal;
  bool text_direction_set = false;
  bool no_wrap = false;
  bool hide_mark = false;
  Boxed<PropChange<CellProps>> fmt_change;  // empty: unset
  friend bool operator==(const CellProps&, const CellProps&) = default;

  std::array<float, 4> effective_margins(const std::array<float, 4>& defaults) const;
};

struct Cell {
  // Copy-on-write: most cells share one record (write `props.mut().x`).
  Cow<CellProps> props;
  BlockList blocks;
  ControlWrap controls;

  // The effective span: stored span clamped to 1..63, 0 counting as 1.
  std::uint32_t span() const;
  // One empty paragraph, default properties, empty control wrap.
  static Cell new_empty();
};

struct Row {
  RowProps props;
  ThinVec<Cell> cells;
  ControlWrap controls;
};

// Each row behind its own handle: copying a table copies one handle a row.
using RowList = SharedRows<Row>;

struct Table {
  TableProps props;
  std::vector<float> grid;
  RowList rows;
  ControlWrap controls;

  static Table new_grid(std::uint32_t rows, std::uint32_t columns, float total_width);

  // Grid queries.
  std::uint32_t grid_columns() const;
  std::uint32_t cell_grid_start(std::size_t row, std::size_t n) const;
  bool row_reaches_column(std::size_t row, std::uint32_t column) const;
  // Index of the cell of `row` covering grid column `column`, and its start.
  std::optional<std::pair<std::size_t, std::uint32_t>> cell_covering(std::size_t row,
                                                                     std::uint32_t column) const;
  std::optional<std::pair<std::size_t, std::size_t>> vmerge_row_span(std::size_t row,
                                                                     std::size_t cell) const;

  // Editing.
  void insert_row(std::size_t at, std::size_t templ);
  void delete_row(std::size_t row);
  void insert_column(std::size_t at);
  void delete_column(std::size_t column);
  void merge_row_cells(std::size_t row, std::size_t first, std::size_t last);
  void merge_cells(std::size_t first_row, std::size_t last_row, std::uint32_t first_column,
                   std::uint32_t last_column);
  std::vector<std::uint32_t> split_cell_columns(std::size_t row, std::size_t cell,
                                                std::uint32_t pieces);
  bool split_cell(std::size_t row, std::size_t cell, std::uint32_t columns, std::uint32_t rows);
};

}  // namespace tavix::word
