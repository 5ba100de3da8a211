/*
 * Answers the sum, the count of numbers and the topmost error of a stretch of one column by
 * subtracting two running totals, so a long part costs no more than a short one apart from a
 * search among the errors. Totals are kept only where every partial sum is exact in a double,
 * which makes the difference equal to adding the part up directly. A reader asks a shared store,
 * which tallies requests under a mutex and builds a column's totals once enough rows were asked
 * for, or ahead of time in pieces. Columns found unfit are remembered and not tried again.
 */
#include "sheet/calc/detail/column_totals.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "sheet/calc/recalc_host.h"
#include "sheet/model/sheet.h"
#include "sheet/model/workbook.h"

namespace tavix {

namespace {

// A part this short is read straight: two totals cost about as much.
constexpr uint64_t kLeastPartRows = 8;

// Rows of one piece of a build in pieces.
constexpr uint32_t kPieceRows = 8192;

// Goes up once for each set of totals put in a slot, by get or by build_ahead. Relaxed order is
// enough, since the count guards no other data.
std::atomic<uint64_t> g_built{0};

}  // namespace

// Lowers `lowest` to the place of the last set bit of d, so that d is a whole multiple of
// 2^lowest. For 0.75 the field is 1022 and m is 3 * 2^51, so the step is 1022 - 1075 + 51 = -2,
// and 0.75 is 3 * 2^-2.
bool ColumnTotals::exact_step(double d, int& lowest) noexcept {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  const int field = int((bits >> 52) & 0x7ff);
  const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
  if (field == 0x7ff) return false;  // an infinity or a NaN
  // Must come before the bit count: countr_zero of 0 is 64, so a single zero would pull `lowest`
  // down to -1010 and get almost any column refused.
  if (field == 0 && fraction == 0) return true;  // 0 and -0 add nothing
  // d = m * 2^(field - 1075), m the 53-bit significand (52 for subnormals,
  // at 2^-1074 a step).
  const uint64_t m = field == 0 ? fraction : fraction | (uint64_t(1) << 52);
  const int step = (field == 0 ? -1074 : field - 1075) + std::countr_zero(m);
  lowest = std::min(lowest, step);
  return true;
}

// Sums start at 0 at the stretch's own first row, and only entries first + 1 to last + 1 are
// written, so neighbouring stretches can be filled at the same time. With 5 in row 0 and 7 in row
// 2 of rows 0 to 3, entries 1 and 2 get 5, and entries 3 and 4 get 12. When out.exact ends up
// false the entries are incomplete and the caller must drop them.
void ColumnTotals::add_up(const Sheet& sheet, uint32_t col, uint32_t first, uint32_t last, Stretch& out) {
  // Entry i holds the totals of the stretch's rows above row i: before row
  // `row` is added, the entries up to it take the totals so far.
  double* sums = sums_.get();
  uint32_t* counts = counts_.get();
  size_t next = size_t(first) + 1;
  const auto reach = [&](size_t row) {
    for (; next <= row; ++next) {
      sums[next] = out.sum;
      counts[next] = out.count;
    }
  };
  const auto number = [&](uint32_t row, double d) {
    reach(row);
    out.exact = out.exact && exact_step(d, out.lowest);
    out.magnitude += std::fabs(d);
    out.sum += d;
    ++out.count;
  };
  for_each_column_slot(sheet, col, first, last, [&](uint32_t row, const detail::SlotView& slot) {
    if (slot.is_number()) {
      number(row, slot.number());
      return out.exact;
    }
    const CellPtr cell = slot.view();
    const Value& v = cell->value;
    // A value that is neither a number nor an error leaves no trace. Errors are noted in the order
    // of the walk, which has to be by ascending row for the search in `over`.
    if (v.is_number()) {
      number(row, v.as_number());
    } else if (v.is_error()) {
      out.errors.emplace_back(row, v.as_error());
    }
    return out.exact;
  });
  // Rows after the last number still need their entries.
  if (out.exact) reach(size_t(last) + 1);
}

// With a lowest step of -2 the limit is 2^50. INT_MAX means that no number but zero was met; it is
// tested first because adding 52 to it would overflow. For the highest steps ldexp gives infinity,
// so every finite magnitude passes.
bool ColumnTotals::exact_over(int lowest, double magnitude) noexcept {
  if (!std::isfinite(magnitude)) return false;
  // Every magnitude a multiple of 2^lowest, and their sum at most half the
  // exact reach of a double at that step (the margin covers the rounding
  // of `magnitude` itself).
  return lowest == INT_MAX || magnitude <= std::ldexp(1.0, std::min(lowest + 52, 1100));
}

// The arrays have one entry more than there are rows, the last one holding the total of the whole
// column. Only entry 0 is set here, as no stretch writes it; the others are uninitialised until
// add_up has run over all rows.
std::unique_ptr<ColumnTotals> ColumnTotals::with_room(uint32_t last_row) {
  auto t = std::make_unique<ColumnTotals>();
  t->rows_ = last_row + 1;
  t->sums_.reset(new double[size_t(last_row) + 2]);
  t->counts_.reset(new uint32_t[size_t(last_row) + 2]);
  t->sums_[0] = 0;
  t->counts_[0] = 0;
  return t;
}

// Null when the column holds an infinity or a NaN, or numbers too far apart in size: 1 and 2^60
// give a lowest step of 0 and so a limit of 2^52, which 2^60 exceeds.
std::unique_ptr<ColumnTotals> ColumnTotals::build(const Sheet& sheet, uint32_t col, uint32_t last_row) {
  std::unique_ptr<ColumnTotals> t = with_room(last_row);
  Stretch all;
  t->add_up(sheet, col, 0, last_row, all);
  if (!all.exact || !exact_over(all.lowest, all.magnitude)) return nullptr;
  t->errors_ = std::move(all.errors);
  return t;
}

// Fills each piece from its own zero, then shifts the pieces by what lies above them. 20,000 rows
// make 3 pieces, the last covering rows 16,384 to 19,999. `run` must return only when all its
// calls are done, since the pieces are read straight after it.
std::unique_ptr<ColumnTotals> ColumnTotals::build_in_pieces(const Sheet& sheet, uint32_t col, uint32_t last_row,
                                                            RunPieces run) {
  const uint64_t rows = uint64_t(last_row) + 1;
  const size_t count = size_t((rows + kPieceRows - 1) / kPieceRows);
  if (count < 2) return build(sheet, col, last_row);
  std::unique_ptr<ColumnTotals> t = with_room(last_row);
  std::vector<Stretch> pieces(count);
  std::atomic<bool> failed{false};
  const auto first_of = [](size_t k) { return uint32_t(k * kPieceRows); };
  const auto last_of = [&](size_t k) { return k + 1 == count ? last_row : uint32_t((k + 1) * kPieceRows - 1); };
  run(count, [&](size_t k) {
    // An exception must not leave the piece, which `run` may be calling on another thread; the
    // flag turns it into a null result.
    try {
      t->add_up(sheet, col, first_of(k), last_of(k), pieces[k]);
    } catch (...) {
      failed.store(true, std::memory_order_relaxed);
    }
  });
  if (failed.load()) return nullptr;
  // Pieces that are exact one by one are not enough: the shifted sums run over the whole column,
  // so the bound is tested on its finest step and its full magnitude.
  int lowest = INT_MAX;
  double magnitude = 0;
  for (const Stretch& p : pieces) {
    if (!p.exact) return nullptr;
    lowest = std::min(lowest, p.lowest);
    magnitude += p.magnitude;
  }
  if (!exact_over(lowest, magnitude)) return nullptr;
  // What the stretches above each one add up to, and its errors after
  // theirs.
  std::vector<double> sum_above(count, 0);
  std::vector<uint32_t> count_above(count, 0);
  size_t errors = 0;
  for (size_t k = 1; k < count; ++k) {
    sum_above[k] = sum_above[k - 1] + pieces[k - 1].sum;
    count_above[k] = count_above[k - 1] + pieces[k - 1].count;
  }
  for (const Stretch& p : pieces) errors += p.errors.size();
  t->errors_.reserve(errors);
  for (const Stretch& p : pieces) t->errors_.insert(t->errors_.end(), p.errors.begin(), p.errors.end());
  // The first piece already counts from row 0 and is left out. The entries shifted are just those
  // add_up wrote for the piece, so again no two calls touch the same one.
  run(count - 1, [&](size_t i) {
    const size_t k = i + 1;
    double* sums = t->sums_.get();
    uint32_t* counts = t->counts_.get();
    for (size_t e = size_t(first_of(k)) + 1, end = size_t(last_of(k)) + 1; e <= end; ++e) {
      sums[e] += sum_above[k];
      counts[e] += count_above[k];
    }
  });
  return t;
}

// Needs first <= last. If entry 1 is 5 and entry 3 is 12, rows 1 to 2 sum to 7. Rows past the end
// hold nothing, so a part wholly below the totals is known to be 0 with no numbers.
EvalHost::StoredTotals ColumnTotals::over(uint32_t first, uint32_t last) const noexcept {
  EvalHost::StoredTotals out;
  out.known = true;
  const uint32_t n = rows();
  if (first >= n) return out;
  last = std::min(last, n - 1);
  out.sum = sums_[size_t(last) + 1] - sums_[first];
  out.count = counts_[size_t(last) + 1] - counts_[first];
  if (errors_.empty()) return out;
  // The first error at or below `first` is the topmost of the part, provided it is not past
  // `last`.
  const auto e = std::lower_bound(errors_.begin(), errors_.end(), first,
                                  [](const std::pair<uint32_t, CellError>& x, uint32_t row) { return x.first < row; });
  if (e != errors_.end() && e->first <= last) out.error = e->second;
  return out;
}

// Null means the caller reads the part itself; `never` tells it whether asking again is pointless.
// Totals are keyed by sheet and column alone and are not rebuilt here, so the stored cells must
// stay as they were at the build.
const ColumnTotals* StoredColumnTotals::get(const Sheet& s, uint64_t sheet, uint32_t col, uint32_t last_row,
                                            uint64_t asked, bool& never) {
  std::unique_lock<std::mutex> hold(mutex_);
  // Still used after the lock is dropped and taken again, so the container must keep its entries
  // in place while other threads add theirs.
  Slot& slot = slots_[{sheet, col}];
  never = slot.refused;
  if (slot.totals) return slot.totals.get();
  // Another thread builds them: the part is read meanwhile (waiting would
  // hold every thread up for the build's fresh memory).
  if (slot.building || slot.refused) return nullptr;
  const uint64_t rows = uint64_t(last_row) + 1;
  slot.asked += asked;
  ++slot.requests;
  if (slot.requests < kLeastRequests || slot.asked * kRowsPerAsked < rows) return nullptr;
  if (rows_ + rows > kMaxRows) {
    slot.refused = never = true;
    return nullptr;
  }
  // Reserved before the lock is released, so that builds running side by side cannot exceed
  // kMaxRows together. Every failing path gives the rows back.
  rows_ += rows;
  slot.building = true;
  hold.unlock();
  // Built outside the lock. A build that fails (out of memory) leaves the
  // column without totals.
  std::unique_ptr<ColumnTotals> built;
  try {
    built = ColumnTotals::build(s, col, last_row);
  } catch (...) {
    hold.lock();
    slot.building = false;
    slot.refused = true;
    rows_ -= rows;
    throw;
  }
  hold.lock();
  slot.building = false;
  if (!built) {
    slot.refused = never = true;
    rows_ -= rows;
    return nullptr;
  }
  slot.totals = std::move(built);
  g_built.fetch_add(1, std::memory_order_relaxed);
  return slot.totals.get();
}

// For a caller that knows beforehand how many parts and rows will be asked for: the thresholds of
// `get` are applied to those figures, and the slot's own tallies stay untouched. Unlike `get`, it
// swallows a failed build.
void StoredColumnTotals::build_ahead(const Sheet& s, uint64_t sheet, uint32_t col, uint32_t last_row, uint64_t parts,
                                     uint64_t asked, ColumnTotals::RunPieces run) {
  const uint64_t rows = uint64_t(last_row) + 1;
  if (parts < kLeastRequests || asked * kRowsPerAsked < rows) return;
  std::unique_lock<std::mutex> hold(mutex_);
  Slot& slot = slots_[{sheet, col}];
  if (slot.totals || slot.building || slot.refused) return;
  if (rows_ + rows > kMaxRows) {
    slot.refused = true;
    return;
  }
  rows_ += rows;
  slot.building = true;
  hold.unlock();
  std::unique_ptr<ColumnTotals> built;
  try {
    built = ColumnTotals::build_in_pieces(s, col, last_row, run);
  } catch (...) {
    // Out of memory: the parts are read as if there were no totals.
    built = nullptr;
  }
  hold.lock();
  slot.building = false;
  if (!built) {
    slot.refused = true;
    rows_ -= rows;
    return;
  }
  slot.totals = std::move(built);
  g_built.fetch_add(1, std::memory_order_relaxed);
}

EvalHost::StoredTotals ColumnTotalsReader::look_up(const Workbook& book, StoredColumnTotals& kept, uint64_t sheet,
                                                   const RangeRef& part, ReadsStored reads_stored) {
  const uint32_t col = part.start.col;
  const std::pair<uint64_t, uint32_t> key{sheet, col};
  if (std::find(without_.begin(), without_.end(), key) != without_.end()) return {};
  const Sheet* s = book.sheet(size_t(sheet));
  const std::optional<uint32_t> last = s ? last_stored_row(*s) : std::nullopt;
  if (!last) return {};
  // The totals run over the whole column, so all of it down to the last stored row must be
  // readable as stored, not just the part asked for.
  bool never = !reads_stored(sheet, RangeRef{{0, col}, {*last, col}});
  const ColumnTotals* totals = never ? nullptr : kept.get(*s, sheet, col, *last, part.rows(), never);
  if (!totals) {
    // Kept per reader, so later parts of this column return before taking the shared lock. A
    // column merely not built yet is not listed and is asked for again.
    if (never) without_.push_back(key);
    return {};
  }
  last_ = totals;
  last_sheet_ = sheet;
  last_col_ = col;
  return totals->over(part.start.row, part.end.row);
}

uint64_t column_totals_built() noexcept { return g_built.load(std::memory_order_relaxed); }

// Only ranges within one column qualify, with at least 8 rows once the corners are in order; 7
// rows give nothing.
std::optional<RangeRef> totals_part(const RangeRef& range) noexcept {
  if (range.start.col != range.end.col) return std::nullopt;
  const RangeRef norm = RangeRef::from_corners(range.start.row, range.start.col, range.end.row, range.end.col);
  if (norm.rows() < kLeastPartRows) return std::nullopt;
  return norm;
}

// An upper bound: the last row of the last band, whether or not that row holds a cell. It relies
// on chunks and bands being in ascending order. If kBandShift were 4, band 2 would give (3 << 4) -
// 1 = 47.
std::optional<uint32_t> last_stored_row(const Sheet& sheet) noexcept {
  const std::vector<ChunkRef>& chunks = sheet.cells.chunks();
  if (chunks.empty() || chunks.back().chunk->bands().empty()) return std::nullopt;
  const uint32_t band = chunks.back().chunk->bands().back().number;
  return std::min<uint32_t>(((band + 1) << detail::kBandShift) - 1, kMaxRow);
}

}  // namespace tavix
