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

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
  // Provided, so that a new cell of a row's list is built member by member
  // rather than cleared whole first (every cell of a file makes one).
  RowCellText() noexcept {}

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
  // The cells whose formulas the file marks as dynamic-array formulas (a
  // `cm` attribute), in reading order.
  std::vector<CellRef> dynamic_formulas;
  // Whether any cell was given a formula (rows read ahead hold none).
  bool formulas = false;
  // Cells arrive row by row: stored without a search each.
  CellAppender appender;
  // The last position, in row-major order, the rows read so far placed a
  // cell at; none before the first.
  std::optional<CellRef> last_cell;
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
  // The values the file saved in the cells of array formulas' areas other
  // than their top-left cells, in reading order: the formulas' results as
  // their writer computed them (place_array_results).
  std::vector<std::pair<CellRef, Value>> array_values;
};

// Gives each array formula read whose area holds saved values its result
// as the file saved it: the area's values spill from its top-left cell, so
// a formula whose saved result stands (a function the engine lacks) shows
// and writes back every cell of it. A recalculation replaces the spill of
// every formula it evaluates.
void place_array_results(Sheet& sheet, SheetReadState& state);

// The saved result `values` (row by row over the area, the top-left cell's
// first) of the array formula whose area is `area` spilled from its
// top-left cell; nothing when only that cell saved a value. The area is
// at most `kMostSavedArrayCells` cells.
inline constexpr uint64_t kMostSavedArrayCells = uint64_t(1) << 20;
void place_saved_array_result(Sheet& sheet, const RangeRef& area, std::vector<Value> values);

// What a row's attributes say; its height is judged against the sheet's
// default only when the record is stored.
struct RowRecord {
  std::optional<double> ht;  // finite
  bool custom_height = false;
  LineInfo info;  // all but the size
  bool empty() const noexcept {
    return !ht && !custom_height && !info.hidden && !info.collapsed && info.outline == 0 && !info.style;
  }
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

// A worksheet's rows read ahead, side by side, before its text is parsed:
// the text is cut before row tags (`row_cuts`), each piece is read on its
// own (`read_rows_ahead`, which reads nothing but the context), and the
// parse takes a run of a piece (`take_rows_ahead`) when it meets a row tag
// where the run begins. A run that begins at no row of the parse (a cut
// inside a comment, a CDATA section or an attribute value) is never met,
// so it is never taken.
//
// A run holds rows that read alike whatever came before them. It ends
// before a row with a formula or a picture, a row without a number before
// any row of the run with one, anything but white space between rows, and
// any row the text reader leaves to the tree; the parse reads that row as
// it would, and the next run of the piece begins after it. Rows from the
// piece's limit on belong to the next piece.
struct RowsAhead {
  struct Record {
    uint32_t index = 0;
    RowRecord record;
  };
  struct Run {
    std::size_t start = 0;
    std::size_t end = 0;  // just past its last row
    // Its part of the piece's records.
    std::size_t first_record = 0, end_record = 0;
    // Its cells, stored as reading its rows into an empty sheet stores them
    // (no formulas; shared strings copied from the context).
    CellStore cells;
    // The first and the last position, in row-major order, at which any of
    // its cells (blank ones too) was placed: the run is taken whole only
    // after the sheet's cells, so that none of them is replaced or cleared.
    std::optional<CellRef> first_cell, last_cell;
    Notices notices;
    uint64_t dropped = 0;
    uint64_t rows_read = 0;
    std::optional<uint64_t> next_row;  // none: no row was placed
    // The text holds the run's first start tag, where the parse meets it,
    // but not the rest of it: the parse must take the run.
    bool unwritten = false;
  };
  std::vector<Run> runs;        // ascending, none empty
  std::vector<Record> records;  // rows whose record sets something
};

// Up to `pieces` offsets, ascending, of tags named "row" found from evenly
// spaced points of `doc`.
std::vector<std::size_t> row_cuts(std::string_view doc, std::size_t pieces);
// The offset of the first tag from `from` on whose local name is "row".
std::optional<std::size_t> next_row_tag(std::string_view doc, std::size_t from);

// The rows from `start` on, of those that begin before `limit`. A row that
// runs past the end of `doc` is left to the parse, so `doc` may end where
// the bytes known so far end. Shared strings come from `strings`, the
// context's own once it has them.
RowsAhead read_rows_ahead(const XlsxReadContext& context, const std::vector<Value>& strings, std::string_view doc,
                          std::size_t start, std::size_t limit);

// Stores run `run` of `ahead` as reading its rows one by one would; false,
// storing nothing, when the rows read so far leave an array formula's area
// that may cover them, or when a cell of the run does not come after every
// cell the sheet holds (the parse then reads the run's rows itself).
bool take_rows_ahead(const XlsxReadContext& context, Sheet& sheet, SheetReadState& state, RowsAhead& ahead,
                     std::size_t run);

}  // namespace tavix
