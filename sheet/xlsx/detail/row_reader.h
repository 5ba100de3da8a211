// The rows of a worksheet's `sheetData`, one streamed `row` element at a
// time: the row's record (height, outline, style) and every cell with its
// value, style, formula (plain, shared or array) and cell picture.
//
// Nothing here fails: a cell or row that cannot be placed is dropped and
// counted, an unreadable value is left empty, and each kind of trouble adds
// one notice.
#pragma once

#include "sheet/formula/tree.h"
#include "sheet/model/formula_shapes.h"
#include "sheet/model/sheet.h"
#include "sheet/xlsx/detail/read_context.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavix {

// What the master cell of a shared formula leaves for its dependents.
struct SharedFormulaMaster {
  std::optional<FormulaExpr> tree;  // none: the text did not parse
  std::string text;
  uint32_t row = 0;
  uint32_t col = 0;
  // The master's formula relative to its cell (FormulaShapes::shape_of),
  // which every dependent shares; null when it has none.
  Shared<FormulaTree> shape;
};

// The multi-cell areas of the array formulas read so far, indexed so that
// the test of one cell costs a logarithm, not a scan of every area: the
// areas covering the row being read are kept as counts over the columns,
// updated as the rows advance.
class ArrayAreaIndex {
 public:
  void add(const RangeRef& area);
  // True when (row, col) lies inside an area other than at its top-left cell.
  bool covers(uint32_t row, uint32_t col);
  bool empty() const noexcept { return areas_.empty(); }
  const std::vector<RangeRef>& areas() const noexcept { return areas_; }

 private:
  struct Event {
    size_t area;
    uint8_t step;  // 0: the first row begins, 1: the body begins, 2: the area ends
  };
  void apply(const RangeRef& a, uint8_t step);
  void add_span(uint32_t first, uint32_t last, int32_t delta);
  void rebuild(uint32_t row);
  void schedule(size_t area);

  std::vector<RangeRef> areas_;
  std::vector<int32_t> counts_;  // a Fenwick tree of column differences
  std::multimap<uint32_t, Event> events_;
  uint32_t row_ = 0;
};

// One cell of a row as read from the text: raw attribute values (none when
// absent; entities already undone) and the texts of its children.
struct RowCellText {
  std::optional<std::string_view> r, s, t, vm, cm;
  std::optional<std::string_view> v;     // the first `v` child's text
  const SheetXmlElement* is = nullptr;   // an inline string (tree only)
  bool has_f = false;                    // the first `f` child, when there is one:
  std::string_view f_text;
  std::optional<std::string_view> f_t, f_ref, f_si;
};

struct RowText {
  std::optional<std::string_view> r, ht, custom_height, hidden, collapsed, outline_level, custom_format, s;
  std::vector<RowCellText> cells;
};

struct SheetReadState {
  ArrayAreaIndex array_areas;
  std::unordered_map<uint32_t, SharedFormulaMaster> shared_formulas;
  uint64_t dropped = 0;
  uint64_t rows_read = 0;
  uint64_t next_row = 0;
  // Formula shapes shared between the cells of this worksheet.
  FormulaShapes shapes;
  // Cells arrive row by row: stored without a search each.
  CellAppender appender;
  // Bytes of formula text still allowed for copies of shared formulas: a
  // hostile file cannot make one long master into millions of long copies.
  uint64_t shared_copy_budget = uint64_t(256) << 20;
  // Scratch of the row being read, kept for its capacity; values whose
  // entities had to be undone live in `unescaped` until the row is stored.
  RowText row;
  std::deque<std::string> unescaped;
  // What the rows had to say, in order; the caller passes it on. The
  // reader itself only reads the file's context, so worksheets can be
  // read side by side.
  Notices notices;
};

// Reads one `row` element into `sheet`.
void read_sheet_row(const XlsxReadContext& context, Sheet& sheet, SheetReadState& state, const SheetXmlElement& row);

// Reads the `row` element whose "<" is at `start` of a worksheet's text into
// `sheet` without building elements for it, and returns the offset just past
// it. A row holding anything but plain cells (an inline string, a comment,
// CDATA, an unknown child, a malformed tag, the end of the text) is left
// untouched and gives none: the element tree then reads it.
std::optional<std::size_t> read_sheet_row_text(const XlsxReadContext& context, Sheet& sheet, SheetReadState& state,
                                               std::string_view doc, std::size_t start);

}  // namespace tavix
