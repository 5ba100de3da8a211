// Running totals of the stored cells of one column, for the sums, counts
// and averages of a pass over parts of it that slide down the column
// (=SUM(A{i}:A{i+99}) filled down): each part is answered from two totals
// instead of reading its cells again.
//
// The totals are kept only when they are exact: every number of the column
// is a whole multiple of one power of two (2^e, e the exponent of the
// lowest set bit over all of them) and the sum of their magnitudes stays
// under 2^(52+e), half of what a double holds exactly at that step. Then
// every partial sum of those numbers, in any order, is a multiple of 2^e
// below 2^(53+e) and so exactly representable: adding a part's numbers one
// by one in row order, as the aggregates do, never rounds, and gives the
// same double as the difference of two running totals (itself exact, the
// difference being representable). A column with any other number (a
// decimal fraction such as 0.1, an infinity, a sum too large) gets no
// totals, and its parts are read cell by cell as before.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "sheet/calc/context.h"

namespace tavix {

class Sheet;
class Workbook;

class ColumnTotals {
public:
  // The totals of column `col` of `sheet` over rows 0 to `last_row`, read
  // as the sheet stores them (a formula cell's stored value); null when
  // they would not be exact.
  static std::unique_ptr<ColumnTotals> build(const Sheet& sheet, uint32_t col, uint32_t last_row);
  // build with the column cut into stretches of rows, `run(n, piece)`
  // calling piece(0) .. piece(n - 1) once each, in any order and on any
  // threads. Each stretch is added up on its own and then moved by the
  // totals of those above it; under the exactness bound every one of those
  // sums is exact, so the totals are build's, bit for bit.
  using RunPieces = FunctionRef<void(size_t count, FunctionRef<void(size_t)> piece)>;
  static std::unique_ptr<ColumnTotals> build_in_pieces(const Sheet& sheet, uint32_t col, uint32_t last_row,
                                                       RunPieces run);
  // Whether the number `d` keeps the totals exact on its own: finite, and
  // the exponent of its lowest set bit in `lowest` (lowered when it is
  // lower; zero changes nothing).
  static bool exact_step(double d, int& lowest) noexcept;

  // The numbers of rows `first` to `last` (first <= last): their sum and
  // count, and the first error among the rows in row order.
  EvalHost::StoredTotals over(uint32_t first, uint32_t last) const noexcept;
  uint32_t rows() const noexcept { return rows_; }

private:
  // What one stretch of rows adds up to.
  struct Stretch {
    double sum = 0;
    uint32_t count = 0;
    int lowest = INT_MAX;
    double magnitude = 0;
    bool exact = true;
    std::vector<std::pair<uint32_t, CellError>> errors;
  };
  // Fills entries first + 1 .. last + 1 with the totals of the stretch's
  // rows from `first` (stopping once a number breaks exactness).
  void add_up(const Sheet& sheet, uint32_t col, uint32_t first, uint32_t last, Stretch& out);
  // Totals for rows 0 to `last_row`, their entries not yet filled but the
  // first (no rows above).
  static std::unique_ptr<ColumnTotals> with_room(uint32_t last_row);
  // Whether stretches of these sums keep the totals exact.
  static bool exact_over(int lowest, double magnitude) noexcept;

  uint32_t rows_ = 0;
  // sums_[i] and counts_[i]: over rows 0 to i - 1 (rows_ + 1 entries).
  std::unique_ptr<double[]> sums_;
  std::unique_ptr<uint32_t[]> counts_;
  std::vector<std::pair<uint32_t, CellError>> errors_;  // ascending rows
};

// The column totals of one pass, shared by its workers: a column's totals
// are built once enough parts were asked of it, adding up to a few times
// the rows the build reads (before that, and while one thread builds them,
// the callers read their parts themselves), then kept for the pass. The caller sees to
// it that the column's cells are what the pass reads there (no formula cell
// of the pass, no spilled value).
class StoredColumnTotals {
public:
  // The totals of column `col` of `s` over rows 0 to `last_row`, with a
  // part of `asked` cells asked for now; null while there are none, with
  // `never` set when there will be none this pass.
  const ColumnTotals* get(const Sheet& s, uint64_t sheet, uint32_t col, uint32_t last_row, uint64_t asked,
                          bool& never);
  // The totals built now, in pieces on `run`, for a column the pass is
  // known to ask `parts` parts of, `asked` cells in all: what get would
  // build once those parts were asked, built before the first of them.
  // Nothing when get would not build them.
  void build_ahead(const Sheet& s, uint64_t sheet, uint32_t col, uint32_t last_row, uint64_t parts, uint64_t asked,
                   ColumnTotals::RunPieces run);

private:
  // Rows kept at most over every column of the pass (12 bytes each).
  static constexpr uint64_t kMaxRows = 8'000'000;
  // The totals are built once this many parts were asked, adding up to
  // at least one cell for every this many rows of the totals: a part walks
  // only its stored cells, the build every row down to the last, and the
  // parts asked before the build read their cells themselves.
  static constexpr uint32_t kLeastRequests = 8;
  static constexpr uint64_t kRowsPerAsked = 4;
  struct Slot {
    uint32_t requests = 0;
    uint64_t asked = 0;
    bool building = false;
    bool refused = false;  // not exact, or past the bound
    std::unique_ptr<ColumnTotals> totals;
  };
  std::mutex mutex_;
  std::map<std::pair<uint64_t, uint32_t>, Slot> slots_;
  uint64_t rows_ = 0;
};

// What a host answers from the totals of the pass (EvalHost::
// stored_column_totals), keeping the column it read last and the columns
// that have none, so that a column of windows asks the shared totals
// about once. `reads_stored(sheet, column)` is the host's
// reads_stored_values.
class ColumnTotalsReader {
public:
  using ReadsStored = FunctionRef<bool(uint64_t sheet, const RangeRef& range)>;
  template <class Reads>
  EvalHost::StoredTotals read(const Workbook& book, StoredColumnTotals& kept, uint64_t sheet, const RangeRef& part,
                              Reads&& reads_stored) {
    if (last_ && last_sheet_ == sheet && last_col_ == part.start.col) return last_->over(part.start.row, part.end.row);
    return look_up(book, kept, sheet, part, reads_stored);
  }

private:
  EvalHost::StoredTotals look_up(const Workbook& book, StoredColumnTotals& kept, uint64_t sheet, const RangeRef& part,
                                 ReadsStored reads_stored);
  const ColumnTotals* last_ = nullptr;
  uint64_t last_sheet_ = 0;
  uint32_t last_col_ = 0;
  std::vector<std::pair<uint64_t, uint32_t>> without_;  // columns without totals this pass
};

// How many column totals passes have built since the program started.
uint64_t column_totals_built() noexcept;

// A part of one column that the totals may answer: the column part it
// reads (rows in order) when `range` is one column of more than a few rows.
std::optional<RangeRef> totals_part(const RangeRef& range) noexcept;

// The last row a stored cell of `sheet` may be on (the end of its last band
// of cells); none for a sheet without cells.
std::optional<uint32_t> last_stored_row(const Sheet& sheet) noexcept;

}  // namespace tavix
