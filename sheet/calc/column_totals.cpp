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

std::atomic<uint64_t> g_built{0};

}  // namespace

bool ColumnTotals::exact_step(double d, int& lowest) noexcept {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  const int field = int((bits >> 52) & 0x7ff);
  const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
  if (field == 0x7ff) return false;  // an infinity or a NaN
  if (field == 0 && fraction == 0) return true;  // 0 and -0 add nothing
  // d = m * 2^(field - 1075), m the 53-bit significand (52 for subnormals,
  // at 2^-1074 a step).
  const uint64_t m = field == 0 ? fraction : fraction | (uint64_t(1) << 52);
  const int step = (field == 0 ? -1074 : field - 1075) + std::countr_zero(m);
  lowest = std::min(lowest, step);
  return true;
}

std::unique_ptr<ColumnTotals> ColumnTotals::build(const Sheet& sheet, uint32_t col, uint32_t last_row) {
  auto t = std::make_unique<ColumnTotals>();
  const size_t rows = size_t(last_row) + 1;
  std::vector<double>& sums = t->sums_;
  std::vector<uint32_t>& counts = t->counts_;
  sums.reserve(rows + 1);
  counts.reserve(rows + 1);
  // The totals made running in one walk down the column: before row `row`
  // is added, every entry up to it takes the totals of the rows above.
  double sum = 0;
  uint32_t count = 0;
  const auto reach = [&](size_t row) {
    sums.resize(row + 1, sum);
    counts.resize(row + 1, count);
  };
  int lowest = INT_MAX;
  double magnitude = 0;
  bool exact = true;
  const auto number = [&](uint32_t row, double d) {
    reach(row);
    exact = exact && exact_step(d, lowest);
    magnitude += std::fabs(d);
    sum += d;
    ++count;
  };
  for_each_column_slot(sheet, col, 0, last_row, [&](uint32_t row, const detail::SlotView& slot) {
    if (slot.is_number()) {
      number(row, slot.number());
      return exact;
    }
    const CellPtr cell = slot.view();
    const Value& v = cell->value;
    if (v.is_number()) {
      number(row, v.as_number());
    } else if (v.is_error()) {
      t->errors_.emplace_back(row, v.as_error());
    }
    return exact;
  });
  if (!exact || !std::isfinite(magnitude)) return nullptr;
  // Every magnitude a multiple of 2^lowest, and their sum at most half the
  // exact reach of a double at that step (the margin covers the rounding
  // of `magnitude` itself).
  if (lowest != INT_MAX && magnitude > std::ldexp(1.0, std::min(lowest + 52, 1100))) return nullptr;
  reach(rows);
  return t;
}

EvalHost::StoredTotals ColumnTotals::over(uint32_t first, uint32_t last) const noexcept {
  EvalHost::StoredTotals out;
  out.known = true;
  const uint32_t n = rows();
  if (first >= n) return out;
  last = std::min(last, n - 1);
  out.sum = sums_[size_t(last) + 1] - sums_[first];
  out.count = counts_[size_t(last) + 1] - counts_[first];
  if (errors_.empty()) return out;
  const auto e = std::lower_bound(errors_.begin(), errors_.end(), first,
                                  [](const std::pair<uint32_t, CellError>& x, uint32_t row) { return x.first < row; });
  if (e != errors_.end() && e->first <= last) out.error = e->second;
  return out;
}

const ColumnTotals* StoredColumnTotals::get(const Sheet& s, uint64_t sheet, uint32_t col, uint32_t last_row,
                                            uint64_t asked, bool& never) {
  std::unique_lock<std::mutex> hold(mutex_);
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

EvalHost::StoredTotals ColumnTotalsReader::look_up(const Workbook& book, StoredColumnTotals& kept, uint64_t sheet,
                                                   const RangeRef& part, ReadsStored reads_stored) {
  const uint32_t col = part.start.col;
  const std::pair<uint64_t, uint32_t> key{sheet, col};
  if (std::find(without_.begin(), without_.end(), key) != without_.end()) return {};
  const Sheet* s = book.sheet(size_t(sheet));
  const std::optional<uint32_t> last = s ? last_stored_row(*s) : std::nullopt;
  if (!last) return {};
  bool never = !reads_stored(sheet, RangeRef{{0, col}, {*last, col}});
  const ColumnTotals* totals = never ? nullptr : kept.get(*s, sheet, col, *last, part.rows(), never);
  if (!totals) {
    if (never) without_.push_back(key);
    return {};
  }
  last_ = totals;
  last_sheet_ = sheet;
  last_col_ = col;
  return totals->over(part.start.row, part.end.row);
}

uint64_t column_totals_built() noexcept { return g_built.load(std::memory_order_relaxed); }

std::optional<RangeRef> totals_part(const RangeRef& range) noexcept {
  if (range.start.col != range.end.col) return std::nullopt;
  const RangeRef norm = RangeRef::from_corners(range.start.row, range.start.col, range.end.row, range.end.col);
  if (norm.rows() < kLeastPartRows) return std::nullopt;
  return norm;
}

std::optional<uint32_t> last_stored_row(const Sheet& sheet) noexcept {
  const std::vector<ChunkRef>& chunks = sheet.cells.chunks();
  if (chunks.empty() || chunks.back().chunk->bands().empty()) return std::nullopt;
  const uint32_t band = chunks.back().chunk->bands().back().number;
  return std::min<uint32_t>(((band + 1) << detail::kBandShift) - 1, kMaxRow);
}

}  // namespace tavix
