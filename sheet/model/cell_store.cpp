#include "sheet/model/cell_store.h"
#include "sheet/model/cell_memory_ahead.h"

#include "common/memory/ahead_list.h"
#include "common/memory/huge_pages.h"
#include "sheet/model/detail/record_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace tavix {

using detail::CellSlot;
using detail::kBandCount;
using detail::kBandRows;
using detail::kBandShift;
using detail::kChunkCount;
using detail::kChunkShift;
using detail::kColMask;
using detail::key_col;
using detail::key_row;
using detail::slot_key;

namespace {

using Slots = detail::BandSlots;
using Bands = std::vector<BandRef>;
using Chunks = std::vector<ChunkRef>;

constexpr uint32_t chunk_of(uint32_t band_number) noexcept { return band_number >> kChunkShift; }

// The first chunk (band) whose number is not below `number`. Sequential
// writes go to the last one: test it before searching.
template <class List>
auto lower_number(List& list, uint32_t number) noexcept {
  if (!list.empty() && list.back().number <= number) {
    return list.back().number == number ? list.end() - 1 : list.end();
  }
  return std::lower_bound(list.begin(), list.end(), number, [](const auto& e, uint32_t n) { return e.number < n; });
}
// The last entry when it has this number (sequential writes), else the
// first entry whose number is not below it. Kept inline for `put`.
template <class List>
inline auto last_or_lower(List& list, uint32_t number) noexcept {
  if (!list.empty() && list.back().number == number) [[likely]] return list.end() - 1;
  return lower_number(list, number);
}

// The block for writing, as Shared<>::make_mut. The block is private on
// nearly every write (only the first write after a copy finds it shared),
// and make_mut's copy path keeps it out of line, a call that sequential
// writes notice once per level; the private case is answered here inline.
// A counted block is never created const, so writing through the const
// pointer of a private block is sound.
template <class T>
inline T& writable(Shared<T>& s) {
  if (!s.unique()) [[unlikely]] return s.make_mut();
  return const_cast<T&>(*s);
}

template <class List>
std::size_t lower_index(const List& list, uint32_t number) noexcept {
  return static_cast<std::size_t>(lower_number(list, number) - list.begin());
}

Slots::const_iterator lower_key(const Slots& s, std::size_t from, uint32_t key) noexcept {
  // A range walk steps mostly to a key a slot or two ahead (the next row of
  // a narrow range, past the cells of the columns beside it): those slots
  // are looked at before the rest of the band is bisected.
  for (const std::size_t near = std::min(s.size(), from + 4); from < near; ++from)
    if (s[from].key() >= key) return s.begin() + static_cast<std::ptrdiff_t>(from);
  return std::lower_bound(s.begin() + static_cast<std::ptrdiff_t>(from), s.end(), key,
                          [](const CellSlot& a, uint32_t k) { return a.key() < k; });
}
Slots::iterator lower_key(Slots& s, uint32_t key) noexcept {
  return std::lower_bound(s.begin(), s.end(), key, [](const CellSlot& a, uint32_t k) { return a.key() < k; });
}

// Index of the slot with exactly this key, or npos.
constexpr std::size_t npos = static_cast<std::size_t>(-1);
std::size_t find_slot(const Slots& s, uint32_t key) noexcept {
  auto it = lower_key(s, 0, key);
  return it != s.end() && it->key() == key ? static_cast<std::size_t>(it - s.begin()) : npos;
}

// Room for one more cell in a band about to receive a cell in `row_in_band`.
// Sheets are mostly written row by row with rows of similar width (typing
// down a table, a file being read), so once a band's first rows are in, the
// band will likely end at (cells of the finished rows / their number) x the
// rows it spans; an append reserves that in one step instead of doubling
// past it. Other writes grow by half, which keeps the spare room of a band
// below a third.
void reserve_one_more(Slots& s, uint32_t row_in_band, bool appending) {
  const std::size_t n = s.size();
  if (n < s.capacity()) return;
  std::size_t cap = n < 4 ? 4 : n + n / 2;
  if (appending && n > 0) {
    const uint32_t first = key_row(s.front().key());
    if (row_in_band > first) {
      const auto done = static_cast<std::size_t>(lower_key(s, 0, slot_key(row_in_band, 0)) - s.begin());
      const std::size_t est = done * (kBandRows - first) / (row_in_band - first);
      // A wide first row over narrow ones must not reserve megabytes.
      const std::size_t bounded = std::min(est, n + 8192);
      if (bounded >= n + n / 8 + 1) cap = bounded;
    }
  }
  s.reserve(cap);
}

bool row_in(uint32_t row, uint32_t first, uint32_t last) noexcept { return row >= first && row <= last; }

// Keeps, in order, the slots from index `from` on for which `keep(slot,
// index)` holds and drops the others, in one pass. `keep` may move out what
// a slot it drops holds, or change the key of a slot it keeps where that
// keeps the order.
template <class Keep>
void keep_slots_if(Slots& s, std::size_t from, Keep&& keep) {
  std::size_t w = from;
  for (std::size_t i = from; i < s.size(); ++i) {
    if (!keep(s[i], i)) continue;
    if (w != i) s[w] = std::move(s[i]);
    ++w;
  }
  s.erase(s.begin() + static_cast<std::ptrdiff_t>(w), s.end());
}

// Removes element i of `v` when it is left empty, else steps past it.
template <class V>
void erase_or_step(V& v, std::size_t& i, bool empty) {
  if (empty) {
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
  } else {
    ++i;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Slabs

namespace detail {
namespace {

// One reservation of address space, carved into slabs by number. Nothing
// is committed until a page is first written (MAP_NORESERVE); 32 GiB is
// more than a store of this machine's memory can fill.
class SlabArena {
public:
  static constexpr std::size_t kSlab = std::size_t(2) << 20;
  static constexpr std::size_t kSlabs = 16384;
  static constexpr uint32_t kNone = UINT32_MAX;

  SlabArena() {
    const std::size_t bytes = kSlab * kSlabs;
    void* p = ::mmap(nullptr, bytes + kSlab, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return;
    const auto at = reinterpret_cast<uintptr_t>(p);
    base_ = reinterpret_cast<char*>((at + kSlab - 1) & ~(uintptr_t(kSlab) - 1));
    // Huge pages are an advice: where the system gives none, slabs still work.
    advise_huge_block(base_, bytes);
    live_ = std::make_unique<std::atomic<uint32_t>[]>(kSlabs);
  }

  bool usable() const noexcept { return base_ != nullptr; }
  char* slab_start(uint32_t slab) const noexcept { return base_ + std::size_t(slab) * kSlab; }
  // The slab of a block, or kNone when the block is not a slab's.
  uint32_t slab_of(const void* p) const noexcept {
    const auto at = reinterpret_cast<uintptr_t>(p), base = reinterpret_cast<uintptr_t>(base_);
    if (!base_ || at < base || at - base >= kSlab * kSlabs) return kNone;
    return uint32_t((at - base) / kSlab);
  }

  // A fresh slab, counted once for the thread that carves from it; kNone
  // when every slab is in use.
  uint32_t take() noexcept {
    uint32_t slab = kNone;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slab = ahead_.unused() > 0 ? ahead_.take() : unused();
    }
    if (slab != kNone) live_[slab].store(1, std::memory_order_relaxed);
    return slab;
  }
  // Sets slabs aside, to be taken before any other, until at least
  // `bytes` follow `carved` (the rest of the calling thread's slab), and
  // gives the ones set aside by this call; false when every slab is in use.
  bool take_ahead(std::size_t carved, std::size_t bytes, std::vector<std::span<char>>& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t have = carved + ahead_.unused() * kSlab;
    // Slabs set aside before and given back since (trim_ahead) are given
    // again.
    ahead_.give_unshown([&](uint32_t slab) { out.emplace_back(slab_start(slab), kSlab); });
    for (; have < bytes; have += kSlab) {
      const uint32_t slab = unused();
      if (slab == kNone) return false;
      try {
        ahead_.add(slab);
      } catch (...) {
        // Back where it came from: the newest slab, or the free list, which
        // still has the room it was popped from.
        if (slab + 1 == next_) {
          --next_;
        } else {
          free_.push_back(slab);
        }
        return false;
      }
      out.emplace_back(slab_start(slab), kSlab);
    }
    return true;
  }
  // Gives the pages of the slabs set aside and not yet taken back.
  void trim_ahead() noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    ahead_.give_back([&](uint32_t slab) { ::madvise(slab_start(slab), kSlab, MADV_DONTNEED); });
  }
  void add_block(uint32_t slab) noexcept { live_[slab].fetch_add(1, std::memory_order_relaxed); }
  // Drops one count (a block or the carving thread's); the last one gives
  // the slab's pages back and makes it free.
  void drop(uint32_t slab) noexcept {
    if (live_[slab].fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    ::madvise(slab_start(slab), kSlab, MADV_DONTNEED);
    std::lock_guard<std::mutex> lock(mutex_);
    try {
      free_.push_back(slab);
    } catch (...) {
      // No memory for the list entry: the slab stays out of use, which
      // costs address space only (its pages went back above).
    }
  }

private:
  // A slab nobody uses, a freed one first; kNone when every slab is in
  // use. Called with the lock held.
  uint32_t unused() noexcept {
    if (!free_.empty()) {
      const uint32_t slab = free_.back();
      free_.pop_back();
      return slab;
    }
    return next_ < kSlabs ? next_++ : kNone;
  }

  char* base_ = nullptr;
  std::unique_ptr<std::atomic<uint32_t>[]> live_;
  std::mutex mutex_;
  std::vector<uint32_t> free_;
  uint32_t next_ = 0;
  AheadList<uint32_t> ahead_;  // slabs set aside ahead of use (take_ahead)
};

// Made at the first slab block and never destroyed: blocks may be freed by
// other threads and by static destructors, in any order.
std::atomic<SlabArena*> made_arena{nullptr};
SlabArena& arena() {
  static SlabArena* const a = [] {
    auto* made = new SlabArena();
    made_arena.store(made, std::memory_order_release);
    return made;
  }();
  return *a;
}

// The slab this thread carves from, and how far it is used.
struct Carving {
  uint32_t slab = SlabArena::kNone;
  std::size_t used = 0;
  uint32_t scopes = 0;
  std::size_t taken = 0;  // the bytes of every block carved on this thread
  ~Carving() {
    if (slab != SlabArena::kNone) arena().drop(slab);
  }
};
// A thread keeps its current slab between scopes, so the bands of one file
// read through many scopes (one per band started) still fill slabs in turn;
// what a thread holds back is at most the unused end of one slab.
thread_local Carving carving;

// The heap's fresh pages fault 4 KiB at a time however small the blocks
// on them, so the bands of a narrow file go to slabs too: from a column of
// numbers (64 payloads, 512 bytes) or of a number and a formula (128 slots,
// 1,536 bytes) up. Smaller blocks (a sparse band's) fill the heap's pages
// well enough; larger ones would leave much of a slab's end unused.
constexpr std::size_t kSlabMinBlock = 512;
constexpr std::size_t kSlabMaxBlock = SlabArena::kSlab / 8;

}  // namespace

SlabScope::SlabScope() noexcept { ++carving.scopes; }
SlabScope::~SlabScope() { --carving.scopes; }

void* slab_allocate(std::size_t bytes) noexcept {
  if (carving.scopes == 0 || bytes < kSlabMinBlock || bytes > kSlabMaxBlock) return nullptr;
  SlabArena& a = arena();
  if (!a.usable()) return nullptr;
  bytes = (bytes + 63) & ~std::size_t(63);  // blocks start on a cache line
  if (carving.slab == SlabArena::kNone || carving.used + bytes > SlabArena::kSlab) {
    if (carving.slab != SlabArena::kNone) a.drop(carving.slab);
    carving.slab = a.take();
    carving.used = 0;
    if (carving.slab == SlabArena::kNone) return nullptr;
  }
  void* p = a.slab_start(carving.slab) + carving.used;
  carving.used += bytes;
  carving.taken += bytes;
  a.add_block(carving.slab);
  return p;
}

bool slab_free(void* p) noexcept {
  // Before any slab was made every block is the heap's.
  SlabArena* a = made_arena.load(std::memory_order_acquire);
  const uint32_t slab = a ? a->slab_of(p) : SlabArena::kNone;
  if (slab == SlabArena::kNone) return false;
  a->drop(slab);
  return true;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Memory ahead

namespace {
using BlockPool = detail::RecordPool<sizeof(detail::CellBlock)>;
using FormulaRecordPool = detail::RecordPool<sizeof(Formula)>;
// The pieces `populate` faults in one at a time (a huge page each), and
// between which it looks whether the reader has finished.
constexpr std::size_t kPopulatePiece = std::size_t(2) << 20;
}  // namespace

CellMemoryAhead::~CellMemoryAhead() {
  if (!planned_) return;
  BlockPool::trim_ahead();
  if constexpr (sizeof(detail::CellBlock) != sizeof(Formula)) FormulaRecordPool::trim_ahead();
  if (detail::SlabArena* a = detail::made_arena.load(std::memory_order_acquire)) a->trim_ahead();
}

std::size_t CellMemoryAhead::slab_bytes_taken() noexcept { return detail::carving.taken; }

void CellMemoryAhead::plan(std::size_t formulas, std::size_t slab_bytes) {
  std::vector<std::span<char>> made;
  // A formula cell is a block and a record; the two may share a pool.
  if constexpr (sizeof(detail::CellBlock) == sizeof(Formula)) {
    (void)BlockPool::blocks_ahead(2 * formulas, made);
  } else {
    (void)BlockPool::blocks_ahead(formulas, made);
    (void)FormulaRecordPool::blocks_ahead(formulas, made);
  }
  if (slab_bytes > 0) {
    detail::SlabArena& a = detail::arena();
    const std::size_t carved =
        detail::carving.slab == detail::SlabArena::kNone ? 0 : detail::SlabArena::kSlab - detail::carving.used;
    if (a.usable()) (void)a.take_ahead(carved, slab_bytes, made);
  }
  planned_ = true;
  if (made.empty()) return;
  {
    const std::lock_guard lock(mutex_);
    for (const std::span<char> span : made) {
      for (std::size_t at = 0; at < span.size(); at += kPopulatePiece) {
        pieces_.push_back(span.subspan(at, std::min(kPopulatePiece, span.size() - at)));
      }
    }
  }
  plans_.fetch_add(1, std::memory_order_release);
  plans_.notify_all();
}

void CellMemoryAhead::read_ahead(const char* data, std::size_t size) {
  if (size == 0) return;
  {
    const std::lock_guard lock(mutex_);
    reads_.emplace_back(data, size);
  }
  plans_.fetch_add(1, std::memory_order_release);
  plans_.notify_all();
}

void CellMemoryAhead::finish() noexcept {
  finished_.store(true, std::memory_order_relaxed);
  plans_.fetch_add(1, std::memory_order_release);
  plans_.notify_all();
}

void CellMemoryAhead::populate() noexcept {
  for (;;) {
    std::span<char> piece;
    std::span<const char> read;
    uint32_t seen = 0;
    {
      const std::lock_guard lock(mutex_);
      if (!reads_.empty()) {
        read = reads_.front();
        reads_.erase(reads_.begin());
      } else if (next_piece_ < pieces_.size()) {
        piece = pieces_[next_piece_++];
      } else {
        seen = plans_.load(std::memory_order_acquire);
      }
    }
    if (finished_.load(std::memory_order_relaxed)) return;
    if (!read.empty()) {
      populate_read(read.data(), read.size());
    } else if (!piece.empty()) {
      populate_block(piece.data(), piece.size());
    } else {
      plans_.wait(seen, std::memory_order_acquire);
    }
  }
}

// ---------------------------------------------------------------------------
// Cell

Cell Cell::from_formula(Formula f) {
  Cell c;
  c.formula = Shared<Formula>::make(std::move(f));
  return c;
}

std::string Cell::input_text() const {
  if (formula) return "=" + formula->text;
  if (value.is_text()) return std::string(value.as_text());
  return value.display_text();
}

bool operator==(const Cell& a, const Cell& b) {
  if (a.style != b.style || !value_equal(a.value, b.value)) return false;
  if (a.formula == b.formula) return true;
  if (!a.formula || !b.formula) return false;
  return *a.formula == *b.formula;
}

// ---------------------------------------------------------------------------
// Slots

namespace detail {

namespace {
using CellBlockPool = RecordPool<sizeof(CellBlock)>;
static_assert(alignof(CellBlock) <= alignof(void*));
}  // namespace

void* CellBlock::operator new(std::size_t size) {
  if (size != sizeof(CellBlock)) return ::operator new(size);
  return CellBlockPool::allocate();
}

CellBlock* CellBlock::around(Shared<Formula>&& f) { return new CellBlock(std::move(f)); }

void CellBlock::operator delete(void* p, std::size_t size) noexcept {
  if (size != sizeof(CellBlock)) {
    ::operator delete(p);
    return;
  }
  CellBlockPool::release(p);
}

std::atomic<uint16_t> large_style_ids[kLargeStyleCodes];

namespace {
// The code of each large id, 0 while it has none (a code is never 0 here);
// written once, after the id's table entry.
std::atomic<uint16_t> large_style_codes[0x10000];
std::mutex large_style_mutex;
uint32_t large_style_count = 0;  // codes handed out, under the mutex
}  // namespace

bool large_style_code(uint32_t style, uint32_t& code) noexcept {
  if (style > 0xFFFF) return false;
  uint32_t found = large_style_codes[style].load(std::memory_order_acquire);
  if (found == 0) {
    const std::lock_guard<std::mutex> lock(large_style_mutex);
    found = large_style_codes[style].load(std::memory_order_relaxed);
    if (found == 0) {
      if (large_style_count == kLargeStyleCodes) return false;
      large_style_ids[large_style_count].store(uint16_t(style), std::memory_order_relaxed);
      found = kInlineStyles + large_style_count++;
      large_style_codes[style].store(uint16_t(found), std::memory_order_release);
    }
  }
  code = found;
  return true;
}

void CellSlot::drop_block(CellBlock* b) noexcept {
  // The only holder (a band let go whole, as a sheet is closed) needs no
  // atomic step: no other slot can take a count on the block meanwhile.
  if (b->count.load(std::memory_order_acquire) != 1 && b->count.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (b->value.holds_payload()) {
    delete b;
    return;
  }
  // A value of no payload (a formula cell's empty or computed scalar): the
  // formula goes and the record with it, without the value's destructor,
  // which would find nothing to give back.
  b->formula.reset();
  CellBlock::operator delete(b, sizeof(CellBlock));
}

void CellSlot::fill_block(Cell&& c) {
  auto* b = new CellBlock(std::move(c));
  tag_ |= kSlotBlock << kKindShift;
  payload_ = reinterpret_cast<uint64_t>(b);
}

Cell SlotView::to_cell() const {
  if (is_block()) return block_cell();
  return Cell(*view());  // the copy takes its own reference to a text
}

Cell CellSlot::take() noexcept {
  Cell out;
  if (is_block()) {
    CellBlock* b = mutable_block();
    if (b->count.load(std::memory_order_acquire) == 1) {
      out = std::move(static_cast<Cell&>(*b));
    } else {
      out = block_cell();
    }
    drop_block(b);
  } else {
    ValueAccess::put(out.value, payload_, ValueKind(kind()));  // the text's reference passes on
    out.style = plain_style();
  }
  forget();
  return out;
}

Cell& CellSlot::hold() {
  if (!is_block()) fill_block(take());
  CellBlock* b = mutable_block();
  if (b->count.load(std::memory_order_acquire) != 1) {
    auto* own = new CellBlock(block_cell());
    drop_block(b);
    payload_ = reinterpret_cast<uint64_t>(own);
    b = own;
  }
  return *b;
}

void CellSlot::settle() noexcept {
  if (!is_block() || !fits(block_cell())) return;
  CellBlock* b = mutable_block();
  // A copy of the band taken while a handle was out shares the block; it
  // stays a block then (the copy reads it).
  if (b->count.load(std::memory_order_acquire) != 1) return;
  Cell c = std::move(static_cast<Cell&>(*b));
  drop_block(b);
  forget();
  fill(std::move(c));  // fits: no allocation
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Band

CellPtr Band::find(uint32_t row_in_band, uint32_t col) const noexcept {
  if (row_in_band >= kBandRows || col > kMaxCol) return nullptr;
  if (run_.empty()) {
    const std::size_t i = find_slot(slots_, slot_key(row_in_band, col));
    return i == npos ? CellPtr() : slots_[i].view();
  }
  const std::size_t i = find_key(slot_key(row_in_band, col));
  return i == run_.size() ? CellPtr() : run_slot(i).view();
}

std::size_t Band::lower_key(std::size_t from, uint32_t key) const noexcept {
  if (run_.empty()) return static_cast<std::size_t>(tavix::lower_key(slots_, from, key) - slots_.begin());
  // The place the key has in the rectangle, rows before and after it
  // counted whole.
  const std::size_t n = run_.size();
  const uint32_t r0 = key_row(run_.first), c0 = key_col(run_.first);
  const uint32_t r = key_row(key), c = key_col(key);
  std::size_t i;
  if (r < r0) {
    i = 0;
  } else {
    const std::size_t row_start = std::size_t(r - r0) * run_.width;
    if (c < c0) {
      i = row_start;
    } else if (c - c0 >= run_.width) {
      i = row_start + run_.width;
    } else {
      i = row_start + (c - c0);
    }
  }
  return std::max(from, std::min(i, n));
}

void Band::to_slots() {
  if (run_.empty()) return;
  Slots slots;
  slots.reserve(run_.size());
  for (std::size_t i = 0; i < run_.size(); ++i) slots.emplace_back(run_slot(i));
  slots_.written() = std::move(slots);
  run_ = detail::NumberRun();
}

// ---------------------------------------------------------------------------
// Iteration

void CellRangeView::iterator::next_band() noexcept {
  slot_ = 0;
  if (++band_ != band_end_) return;
  if (++chunk_ == chunk_end_) {
    band_ = band_end_ = nullptr;
    return;
  }
  const Bands& b = chunk_->chunk->bands();
  band_ = b.data();
  band_end_ = b.data() + b.size();
}

void CellRangeView::iterator::settle() {
  while (band_) {
    const Band& s = *band_->band;
    const uint32_t base = band_->number << kBandShift;
    if (slot_ < s.size()) {
      const uint32_t key = s.key(slot_);
      const uint32_t row = base | key_row(key);
      const uint32_t col = key_col(key);
      if (row > range_.end.row) {  // bands ascend: nothing further is inside
        band_ = band_end_ = nullptr;
        return;
      }
      if (row < range_.start.row) {
        slot_ = s.lower_key(slot_, slot_key(range_.start.row - base, range_.start.col));
        continue;
      }
      if (col < range_.start.col) {
        slot_ = s.lower_key(slot_, slot_key(key_row(key), range_.start.col));
        continue;
      }
      if (col > range_.end.col) {
        if (key_row(key) + 1 >= kBandRows) {
          slot_ = s.size();
        } else {
          slot_ = s.lower_key(slot_, slot_key(key_row(key) + 1, range_.start.col));
        }
        continue;
      }
      return;
    }
    next_band();
  }
}

CellRangeView::iterator CellRangeView::begin() const {
  iterator it;
  if (empty_) return it;  // band_ == nullptr: at the end
  it.chunk_ = first_chunk_;
  it.chunk_end_ = chunk_end_;
  const Bands& b = first_chunk_->chunk->bands();
  it.band_ = first_band_;
  it.band_end_ = b.data() + b.size();
  it.range_ = range_;
  it.slot_ = 0;
  it.settle();
  return it;
}

// ---------------------------------------------------------------------------
// Lookups

const BandRef* CellStore::find_band(uint32_t number) const noexcept {
  auto c = lower_number(chunks_, chunk_of(number));
  if (c == chunks_.end() || c->number != chunk_of(number)) return nullptr;
  const Bands& bands = c->chunk->bands_;
  auto b = lower_number(bands, number);
  return b != bands.end() && b->number == number ? &*b : nullptr;
}

bool CellStore::owns_band(uint32_t number) const noexcept {
  auto c = lower_number(chunks_, chunk_of(number));
  if (c == chunks_.end() || c->number != chunk_of(number) || !c->chunk.unique()) return false;
  const Bands& bands = c->chunk->bands_;
  auto b = lower_number(bands, number);
  return b != bands.end() && b->number == number && b->band.unique();
}

const Band* CellStore::band(uint32_t number) const noexcept {
  const BandRef* b = find_band(number);
  return b ? b->band.get() : nullptr;
}

const BandChunk* CellStore::chunk(uint32_t number) const noexcept {
  auto c = lower_number(chunks_, number);
  return c != chunks_.end() && c->number == number ? c->chunk.get() : nullptr;
}

CellPtr CellStore::get(uint32_t row, uint32_t col) const noexcept {
  if (row > kMaxRow || col > kMaxCol) return nullptr;
  const Band* b = band(row >> kBandShift);
  return b ? b->find(row & (kBandRows - 1), col) : nullptr;
}

bool CellStore::has_content(uint32_t row, uint32_t col) const noexcept {
  const CellPtr c = get(row, col);
  return c && (!c->value.is_empty() || c->formula);
}

CellHandle CellStore::get_mut(uint32_t row, uint32_t col) {
  if (row > kMaxRow || col > kMaxCol) return nullptr;
  const uint32_t number = row >> kBandShift;
  auto c = lower_number(chunks_, chunk_of(number));
  if (c == chunks_.end() || c->number != chunk_of(number)) return nullptr;
  const Bands& view = c->chunk->bands_;
  const std::size_t b = lower_index(view, number);
  if (b == view.size() || view[b].number != number) return nullptr;
  const Band& seen = *view[b].band;
  const std::size_t i = seen.find_key(slot_key(row & (kBandRows - 1), col));
  if (i == seen.size()) return {};
  // Private copies keep the order, so the index still holds.
  return CellHandle(own_band(*c, b).second[i]);
}

std::pair<Bands&, Slots&> CellStore::own_band(ChunkRef& chunk, std::size_t band) {
  // The chunk first: a band is unique only once no other store's chunk
  // holds it too. Private copies keep the order, so the indexes still hold
  // (a run turned into slots too).
  Bands& bands = chunk.chunk.make_mut().bands_;
  Band& own = bands[band].band.make_mut();
  own.to_slots();
  return {bands, own.slots_.written()};
}

template <class Changes, class Edit>
void CellStore::edit_bands(uint32_t first_row, uint32_t last_row, Changes&& changes, Edit&& edit) {
  const uint32_t first_band = first_row >> kBandShift;
  const uint32_t last_band = last_row >> kBandShift;
  std::size_t ci = lower_index(chunks_, chunk_of(first_band));
  while (ci < chunks_.size() && chunks_[ci].number <= chunk_of(last_band)) {
    // Read through the shared chunk; make it private only at the first band
    // that changes, so a chunk where nothing changes stays shared.
    const Bands* bands = &chunks_[ci].chunk->bands_;
    std::size_t bi = lower_index(*bands, first_band);
    while (bi < bands->size() && (*bands)[bi].number <= last_band) {
      const uint32_t base = (*bands)[bi].number << kBandShift;
      if (!changes(base, *(*bands)[bi].band)) {
        ++bi;
        continue;
      }
      auto [own, s] = own_band(chunks_[ci], bi);
      bands = &own;
      edit(base, s);
      erase_or_step(own, bi, s.empty());
    }
    // Only a chunk made private above can have lost its last band.
    erase_or_step(chunks_, ci, bands->empty());
  }
}

CellHandle CellWriter::enter(CellStore& store, uint32_t row, uint32_t col) {
  reset();
  const uint32_t number = row >> kBandShift;
  auto c = lower_number(store.chunks_, chunk_of(number));
  if (c == store.chunks_.end() || c->number != chunk_of(number)) return {};
  const Bands& view = c->chunk->bands_;
  const std::size_t b = lower_index(view, number);
  if (b == view.size() || view[b].number != number) return {};
  const Band& seen = *view[b].band;
  const std::size_t i = seen.find_key(slot_key(row & (kBandRows - 1), col));
  if (i == seen.size()) return {};
  // As CellStore::get_mut: the chunk first, then the band; the copies keep
  // the order, so the indexes still hold.
  BandChunk& chunk = writable(c->chunk);
  Band& band = writable(chunk.bands_[b].band);
  band.to_slots();
  store_ = &store;
  number_ = number;
  chunk_ = &chunk;
  band_ = &band;
  return hit(i);
}


namespace {

// CellSlot::put_number unless the slot holds `d` already (holds_number):
// whether it wrote. A private formula block, the cell of a column's
// formula, is compared and written in one look.
inline bool put_number_unless_held(detail::CellSlot& slot, double d) {
  if (slot.is_block()) {
    auto* b = const_cast<detail::CellBlock*>(slot.block());  // the slot owns its block
    if (b->formula && b->count.load(std::memory_order_acquire) == 1) [[likely]] {
      const ValueKind was = b->value.kind();
      if (was == ValueKind::Number && b->value.as_number() == d) return false;
      if (was != ValueKind::Text && was != ValueKind::Array) [[likely]] {
        // The old value holds nothing counted: its payload is replaced.
        ValueAccess::put(b->value, std::bit_cast<uint64_t>(d), ValueKind::Number);
        return true;
      }
    }
  }
  if (detail::holds_number(slot, d)) return false;
  slot.put_number(d);
  return true;
}

}  // namespace

std::size_t CellStore::write_numbers_down(uint32_t col, uint32_t first_row, std::span<const double> numbers) {
  if (col > kMaxCol || first_row > kMaxRow || numbers.empty()) return 0;
  const uint32_t last_row = uint32_t(std::min<uint64_t>(uint64_t(first_row) + numbers.size() - 1, kMaxRow));
  constexpr uint32_t kRowStep = uint32_t(1) << detail::kColBits;
  std::size_t written = 0;
  // The cells of the band that change: their slots and rows within it.
  std::array<uint32_t, kBandRows> at;
  std::array<uint8_t, kBandRows> rows;
  // How far apart the column's cells lay in the last band, tried first in
  // the next: bands of rows alike lay them out alike.
  std::size_t stride = 0;
  uint32_t row = first_row;
  for (std::size_t c = lower_index(chunks_, chunk_of(row >> kBandShift)); c < chunks_.size() && row <= last_row;
       ++c) {
    const uint64_t chunk_start = uint64_t(chunks_[c].number) << (kChunkShift + kBandShift);
    if (chunk_start > last_row) break;
    if (chunk_start > row) row = uint32_t(chunk_start);
    for (std::size_t b = lower_index(chunks_[c].chunk->bands_, row >> kBandShift);
         b < chunks_[c].chunk->bands_.size(); ++b) {
      const BandRef& ref = chunks_[c].chunk->bands_[b];
      const uint32_t base = ref.number << kBandShift;
      if (base > last_row) break;
      if (base > row) row = base;
      const uint32_t to = std::min<uint32_t>(last_row - base, kBandRows - 1);
      const Band& seen = *ref.band;
      // The column's cells from the first row wanted: after a hit the next
      // row's cell is looked for as far on as the last two hits lay apart
      // (rows alike; at a band's first hit, as they lay in the band
      // before), else slot by slot. Those whose value differs are
      // noted.
      std::size_t n = 0;
      // A band this store alone holds, in a chunk it alone holds, is
      // written as it is walked; any other is only looked at first.
      Band* own = nullptr;
      if (chunks_[c].chunk->use_count() == 1 && ref.band->use_count() == 1 && !seen.is_run())
        own = &const_cast<Band&>(seen);  // as writable() gives a private block
      const auto scan = [&](std::size_t size, auto&& slot_at) {
        uint32_t want = slot_key(row - base, col);
        const uint32_t end = slot_key(to, col);
        std::size_t i = seen.lower_key(0, want);
        std::size_t last_hit = SIZE_MAX;
        while (i < size) {
          const detail::SlotView s = slot_at(i);
          const uint32_t key = s.key();
          if (key == want) {
            const uint32_t r = key_row(key);
            const double d = numbers[base + r - first_row];
            if (!detail::holds_number(s, d)) {
              if (own) {
                own->slots_.values_written()[i].put_number(d);
                ++written;
              } else {
                at[n] = uint32_t(i);
                rows[n++] = uint8_t(r);
              }
            }
            if (last_hit != SIZE_MAX) stride = i - last_hit;
            last_hit = i;
            if (want == end) break;
            want += kRowStep;
            if (own && stride) {
              // A band of this store's own with the rows alike: the
              // column's cells lie `stride` slots apart, each compared and
              // written as it is reached (in locals, which the loop keeps
              // in registers).
              detail::CellSlot* const slots = own->slots_.values_written().data();
              const std::size_t step = stride;
              const double* number = numbers.data() + (base + key_row(want) - first_row);
              const std::size_t stop = std::min<std::size_t>(size, i + step * (key_row(end) - key_row(want) + 1) + 1);
              uint32_t key = want;
              std::size_t at = i, wrote = 0;
              for (std::size_t j = i + step; j < stop && slots[j].key() == key; j += step) {
                wrote += put_number_unless_held(slots[j], *number++);
                at = j;
                key += kRowStep;
              }
              written += wrote;
              if (at != i) {
                i = last_hit = at;
                if (key - kRowStep == end) return;
                want = key;
              }
            }
            i = stride && i + stride < size && slot_at(i + stride).key() == want ? i + stride : i + 1;
          } else if (key < want) {
            ++i;
            if (i < size && slot_at(i).key() < want && key_row(slot_at(i).key()) < key_row(want))
              i = seen.lower_key(i, want);  // past a row of other columns at once
          } else {
            // No cell at the wanted row: on to the slot's row, or the next.
            const uint32_t r = key_row(key) + (key_col(key) > col ? 1 : 0);
            if (r > to) break;
            want = slot_key(r, col);
            last_hit = SIZE_MAX;
          }
        }
      };
      if (const detail::CellSlot* slots = seen.slot_data()) {
        scan(seen.size(), [slots](std::size_t i) -> detail::SlotView { return slots[i]; });
      } else {
        scan(seen.size(), [&seen](std::size_t i) { return seen.slot(i); });
      }
      if (n > 0) {
        // The chunk first, then the band; the copies keep the order, so the
        // indexes still hold (a run turned into slots too).
        Band& band = writable(writable(chunks_[c].chunk).bands_[b].band);
        band.to_slots();
        for (std::size_t k = 0; k < n; ++k) band.slots_.values_written()[at[k]].put_number(numbers[base + rows[k] - first_row]);
        written += n;
      }
      row = base + to + 1;
      if (row > last_row) return written;
    }
  }
  return written;
}

void CellStore::put(uint32_t row, uint32_t col, Cell cell) {
  if (row > kMaxRow || col > kMaxCol) return;
  if (cell.is_blank()) {
    remove(row, col);
    return;
  }
  const uint32_t number = row >> kBandShift;
  auto c = last_or_lower(chunks_, chunk_of(number));
  if (c == chunks_.end() || c->number != chunk_of(number)) {
    c = chunks_.insert(c, ChunkRef{chunk_of(number), Shared<BandChunk>::make()});
  }
  Bands& bands = writable(c->chunk).bands_;
  auto it = last_or_lower(bands, number);
  if (it == bands.end() || it->number != number) {
    it = bands.insert(it, BandRef{number, Shared<Band>::make()});
  }
  Band& band = writable(it->band);
  band.to_slots();
  Slots& s = band.slots_.written();
  const uint32_t rib = row & (kBandRows - 1);
  const uint32_t key = slot_key(rib, col);
  if (s.empty() || s.back().key() < key) {
    reserve_one_more(s, rib, true);
    s.push_back(CellSlot(std::move(cell), key));
    ++len_;
    return;
  }
  auto pos = lower_key(s, key);
  if (pos->key() == key) {
    pos->assign(std::move(cell));
    return;
  }
  const auto index = pos - s.begin();
  reserve_one_more(s, rib, false);
  s.insert(s.begin() + index, CellSlot(std::move(cell), key));
  ++len_;
}

// Every cell of a file of numbers comes here: the common case does its
// checks and its store without a call, every other case leaves for
// append_to_run_rarely.
void CellAppender::append_to_run(CellStore& store, uint32_t row, uint32_t col, Cell&& cell) {
  Band& band = *band_;
  auto& p = band.run_.payloads;
  const uint32_t key = slot_key(row & (kBandRows - 1), col);
  if (!cell.value.is_number() || cell.formula || cell.style >= detail::kInlineStyles || !detail::has_room(p)) {
    return append_to_run_rarely(store, row, col, std::move(cell));
  }
  const uint32_t tag = uint32_t(ValueKind::Number) << detail::kKindShift | cell.style << detail::kStyleShift;
  if (!band.run_takes(key, tag)) return append_to_run_rarely(store, row, col, std::move(cell));
  band.run_step(key);
  ++store.len_;
  p.push_back(ValueAccess::bits(cell.value));  // within the room: no allocation
}

// What `append` does with the cells the fast paths leave: a run band's
// number goes to append_to_run, everything else to append_slow (a cell
// that fits the band's room after its last cell never comes here).
void CellAppender::append_number_slow(CellStore& store, uint32_t row, uint32_t col, double d) {
  Cell cell = Cell::from_value(Value::number(d));
  if (holds_last(store, row, col) && band_->slots_.capacity() == 0) return append_to_run(store, row, col, std::move(cell));
  append_slow(store, row, col, std::move(cell));
}

void CellAppender::append_formula_slow(CellStore& store, uint32_t row, uint32_t col, Shared<Formula>&& formula) {
  // A run band holds numbers only, so `append` would end in append_slow too.
  Cell cell;
  cell.formula = std::move(formula);
  append_slow(store, row, col, std::move(cell));
}

void CellAppender::append_to_run_rarely(CellStore& store, uint32_t row, uint32_t col, Cell&& cell) {
  Band& band = *band_;
  const uint32_t key = slot_key(row & (kBandRows - 1), col);
  const uint32_t tag = number_tag(cell);
  if (tag == 0 || !band.is_run() || !band.run_takes(key, tag)) {
    append_slow(store, row, col, std::move(cell));
    return;
  }
  auto& p = band.run_.payloads;
  if (p.size() == p.capacity()) {
    // Out of room: it grows by half, as slots do, from a slab where it can.
    const detail::SlabScope slabs;
    p.reserve(p.size() + std::max<std::size_t>(p.size() / 2, 4));
  }
  band.run_push(key, ValueAccess::bits(cell.value));
  ++store.len_;
}

void CellAppender::append_slow(CellStore& store, uint32_t row, uint32_t col, Cell&& cell) {
  // Band blocks that appending makes or grows come from slabs.
  const detail::SlabScope slabs;
  const uint32_t number = row >> kBandShift;
  // What the band the cell goes into holds in formulas, when that is known
  // and the cell goes after its last cell: the put below forgets it.
  detail::FormulaColumn known;
  if (band_ && &store == store_ && still_last(store)) {
    const bool after_last = number == number_ && row <= kMaxRow && col <= kMaxCol &&
                            slot_key(row & (kBandRows - 1), col) > band_->key(band_->size() - 1);
    if (after_last && cell.is_blank()) return;  // clears a position past the band's last cell: nothing there
    if (after_last) known = band_->formula_column(number_);
    if (number != number_) {
      // Leaving a band: its size sizes the next one.
      last_size_ = band_->size();
      last_number_ = number_;
      has_last_ = true;
      if (started_run_) runs_break_ = !band_->is_run();
    }
  }
  store_ = nullptr;
  chunk_ = nullptr;
  band_ = nullptr;
  if (row > kMaxRow || col > kMaxCol) return;
  const bool blank = cell.is_blank();
  const uint32_t tag = number_tag(cell);
  // The record stays alive in the store once put.
  const Formula* formula = cell.formula.get();
  store.put(row, col, std::move(cell));
  if (blank || store.chunks_.empty()) return;
  ChunkRef& c = store.chunks_.back();
  BandRef& b = writable(c.chunk).bands_.back();
  // Not the last band (a cell written above the others): nothing to remember.
  if (b.number != number || !b.band.unique()) return;
  Band& band = writable(b.band);
  // The band holds this cell alone: no formula but its own.
  if (band.size() == 1) known = detail::FormulaColumn{nullptr, uint16_t(number), 0, 0, 0, detail::FormulaColumn::kNone};
  if (band.slots_.size() == 1) {
    // A band just started: the room its neighbour above needed, else the
    // declared width's (bounded: the width is the file's word, not a fact).
    constexpr std::size_t kMaxHinted = 8192;
    std::size_t room = 0;
    if (has_last_ && last_number_ + 1 == number) {
      room = last_size_;
    } else if (width_ > 0) {
      room = std::min<std::size_t>(std::size_t(width_) * kBandRows, kMaxHinted);
    }
    started_run_ = tag != 0 && !runs_break_;
    if (started_run_) {
      // A number first: the band starts as a run of numbers.
      detail::NumberRun run;
      run.payloads.reserve(std::max<std::size_t>(room, 4));
      run.payloads.push_back(band.slots_[0].payload());
      run.first = band.slots_[0].key();
      run.tag = tag;
      run.width = 1;
      run.next = run.first + (1u << detail::kColBits);
      band.slots_.written() = Slots();
      band.run_ = std::move(run);
    } else if (room > band.slots_.capacity()) {
      band.slots_.appended().reserve(room);
    }
  }
  if (!band.is_run()) {
    if (known.state == detail::FormulaColumn::kNone) known.number = uint16_t(number);
    if (formula) note_formula(known, number, slot_key(row & (kBandRows - 1), col), *formula);
    band.slots_.appended_column() = known;
  }
  store_ = &store;
  chunk_ = c.chunk.get();
  band_ = &band;
  number_ = number;
}

bool CellStore::append_store(CellStore&& later) {
  if (later.chunks_.empty()) return true;
  if (chunks_.empty()) {
    chunks_ = std::move(later.chunks_);
    len_ = later.len_;
    later.chunks_.clear();
    later.len_ = 0;
    return true;
  }
  const BandRef& last = chunks_.back().chunk->bands_.back();
  const BandRef& first = later.chunks_.front().chunk->bands_.front();
  const Band& tail = *last.band;
  const Band& head = *first.band;
  const uint32_t last_key = slot_key(tail.row_in_band(tail.size() - 1), tail.col(tail.size() - 1));
  if (first.number < last.number ||
      (first.number == last.number && slot_key(head.row_in_band(0), head.col(0)) <= last_key)) {
    return false;
  }
  const uint32_t seam = last.number;
  std::size_t moved = later.len_;
  std::vector<ChunkRef> chunks = std::move(later.chunks_);
  later.chunks_.clear();
  later.len_ = 0;
  for (ChunkRef& c : chunks) {
    if (c.number > chunks_.back().number) {
      chunks_.push_back(std::move(c));
      continue;
    }
    for (const BandRef& b : c.chunk->bands_) {
      if (b.number == seam) {
        // The band both stores hold rows of: its cells of `later` follow.
        const Band& band = *b.band;
        const uint32_t base = b.number << kBandShift;
        for (std::size_t i = 0; i < band.size(); ++i) put(base + band.row_in_band(i), band.col(i), Cell(*band.cell(i)));
        moved -= band.size();  // counted by `put`
        continue;
      }
      if (chunks_.back().number != chunk_of(b.number)) {
        chunks_.push_back(ChunkRef{chunk_of(b.number), Shared<BandChunk>::make()});
      }
      writable(chunks_.back().chunk).bands_.push_back(b);
    }
  }
  len_ += moved;
  return true;
}

std::optional<Cell> CellStore::remove(uint32_t row, uint32_t col) {
  if (row > kMaxRow || col > kMaxCol) return std::nullopt;
  const uint32_t number = row >> kBandShift;
  auto c = lower_number(chunks_, chunk_of(number));
  if (c == chunks_.end() || c->number != chunk_of(number)) return std::nullopt;
  const Bands& view = c->chunk->bands_;
  const std::size_t b = lower_index(view, number);
  if (b == view.size() || view[b].number != number) return std::nullopt;
  const std::size_t i = view[b].band->find_key(slot_key(row & (kBandRows - 1), col));
  if (i == view[b].band->size()) return std::nullopt;
  Bands& bands = c->chunk.make_mut().bands_;
  Shared<Band>& band = bands[b].band;
  --len_;
  if (band->size() == 1) {
    // The band goes: take the cell without copying a shared band first.
    std::optional<Cell> out;
    if (band.unique() && !band->is_run()) {
      out.emplace(band.make_mut().slots_.written()[0].take());
    } else {
      out.emplace(band->slot(0).to_cell());
    }
    bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(b));
    if (bands.empty()) chunks_.erase(c);
    return out;
  }
  Band& own = band.make_mut();
  own.to_slots();
  Slots& s = own.slots_.written();
  Cell out = s[i].take();
  s.erase(s.begin() + static_cast<std::ptrdiff_t>(i));
  return out;
}

// ---------------------------------------------------------------------------
// Ranges

CellRangeView CellStore::iter_range(const RangeRef& range) const noexcept {
  CellRangeView v;
  RangeRef r = RangeRef::from_corners(range.start.row, range.start.col, range.end.row, range.end.col);
  if (r.start.row > kMaxRow || r.start.col > kMaxCol || chunks_.empty()) return v;
  r.end.row = std::min(r.end.row, kMaxRow);
  r.end.col = std::min(r.end.col, kMaxCol);
  const uint32_t first_band = r.start.row >> kBandShift;
  const uint32_t last_chunk = chunk_of(r.end.row >> kBandShift);
  const ChunkRef* c = chunks_.data() + lower_index(chunks_, chunk_of(first_band));
  const ChunkRef* c_end = chunks_.data() + lower_index(chunks_, last_chunk + 1);
  if (c >= c_end) return v;
  const Bands& bands = c->chunk->bands_;
  const BandRef* b = bands.data() + lower_index(bands, first_band);
  if (b == bands.data() + bands.size()) {  // every band of the first chunk lies above the range
    if (++c == c_end) return v;
    b = c->chunk->bands_.data();
  }
  if ((b->number << kBandShift) > r.end.row) return v;
  v.first_chunk_ = c;
  v.chunk_end_ = c_end;
  v.first_band_ = b;
  v.range_ = r;
  v.empty_ = false;
  return v;
}

RowCellsView CellStore::iter_row(uint32_t row, uint32_t first_col, uint32_t last_col) const noexcept {
  RowCellsView v;
  v.cells_ = iter_range(RangeRef::from_corners(row, first_col, row, last_col));
  return v;
}

std::vector<PlacedCell> CellStore::take_range(const RangeRef& range) {
  std::vector<PlacedCell> out;
  RangeRef r = RangeRef::from_corners(range.start.row, range.start.col, range.end.row, range.end.col);
  if (r.start.row > kMaxRow || r.start.col > kMaxCol) return out;
  r.end.row = std::min(r.end.row, kMaxRow);
  r.end.col = std::min(r.end.col, kMaxCol);
  // The rows of the range in a band form one run of its slots, found
  // without touching the band, so a band with nothing inside the range
  // stays shared.
  std::size_t lo = 0, hi = 0;
  const auto hit = [&](uint32_t base, const Band& view) {
    const uint32_t r1 = std::max(r.start.row, base) - base;
    const uint32_t r2 = std::min(r.end.row, base + kBandRows - 1) - base;
    lo = view.lower_key(0, slot_key(r1, 0));
    hi = r2 + 1 >= kBandRows ? view.size() : view.lower_key(lo, slot_key(r2 + 1, 0));
    for (std::size_t i = lo; i < hi; ++i) {
      const uint32_t c = key_col(view.key(i));
      if (c >= r.start.col && c <= r.end.col) return true;
    }
    return false;
  };
  edit_bands(r.start.row, r.end.row, hit, [&](uint32_t base, Slots& s) {
    keep_slots_if(s, lo, [&](CellSlot& slot, std::size_t i) {
      const uint32_t c = key_col(slot.key());
      if (i < hi && c >= r.start.col && c <= r.end.col) {
        out.push_back(PlacedCell{base | key_row(slot.key()), c, slot.take()});
        --len_;
        return false;
      }
      return true;
    });
  });
  return out;
}

std::optional<RangeRef> CellStore::extent() const noexcept {
  if (chunks_.empty()) return std::nullopt;
  const BandRef& top = chunks_.front().chunk->bands_.front();
  const BandRef& bottom = chunks_.back().chunk->bands_.back();
  const uint32_t first_row = (top.number << kBandShift) | top.band->row_in_band(0);
  const uint32_t last_row = (bottom.number << kBandShift) | bottom.band->row_in_band(bottom.band->size() - 1);
  uint32_t min_col = kMaxCol, max_col = 0;
  for (const BandRef& b : bands()) {
    const auto [lo, hi] = b.band->column_span();
    min_col = std::min(min_col, lo);
    max_col = std::max(max_col, hi);
  }
  return RangeRef::from_corners(first_row, min_col, last_row, max_col);
}

std::pair<uint32_t, uint32_t> Band::column_span() const noexcept {
  if (is_run()) {
    // Its first row spans every column it has.
    const uint32_t c0 = key_col(run_.first);
    return {c0, c0 + uint32_t(std::min<std::size_t>(run_.width, size())) - 1};
  }
  uint32_t min_col = kMaxCol, max_col = 0;
  for (const CellSlot& s : slots_) {
    const uint32_t c = key_col(s.key());
    min_col = std::min(min_col, c);
    max_col = std::max(max_col, c);
  }
  return {min_col, max_col};
}

// ---------------------------------------------------------------------------
// Moving cells
//
// All four operations rebuild the affected bands in one ordered pass instead
// of removing every moved cell and storing it again: cells that move keep
// their order among themselves, and so do cells that stay, so each new band
// is a merge of at most three sorted runs of old bands.

// The bands of `chunks`, flat and in order: those numbered below `first`
// into `above`, the rest into `rest`. A chunk no other store holds gives up
// its bands (moved out, so a band this store alone holds stays unique and
// its cells can be moved); a shared chunk's bands are copied and the chunk
// stays whole.
void CellStore::flatten_chunks(std::vector<ChunkRef>& chunks, uint32_t first, std::vector<BandRef>& above,
                               std::vector<BandRef>& rest) {
  std::size_t n = 0;
  for (const ChunkRef& c : chunks) n += c.chunk->bands_.size();
  rest.reserve(n);
  for (ChunkRef& c : chunks) {
    if (c.chunk.unique()) {
      for (BandRef& b : c.chunk.make_mut().bands_) (b.number < first ? above : rest).push_back(std::move(b));
    } else {
      for (const BandRef& b : c.chunk->bands_) (b.number < first ? above : rest).push_back(b);
    }
  }
}

// Appends `bands` (ascending, after every chunk of `out`) to `out`, grouped
// into chunks. `old` are the chunks the bands came from (see flatten_chunks).
void CellStore::regroup_chunks(std::vector<BandRef>&& bands, std::vector<ChunkRef>& old_chunks,
                               std::vector<ChunkRef>& out) {
  // A shared chunk whose bands all came out the same keeps its block, so a
  // copy still sharing it skips it when comparing; a private chunk was
  // emptied by flatten_chunks and never matches.
  std::size_t oc = 0;
  for (std::size_t i = 0; i < bands.size();) {
    const uint32_t number = chunk_of(bands[i].number);
    std::size_t j = i;
    while (j < bands.size() && chunk_of(bands[j].number) == number) ++j;
    while (oc < old_chunks.size() && old_chunks[oc].number < number) ++oc;
    if (oc < old_chunks.size() && old_chunks[oc].number == number) {
      const Bands& was = old_chunks[oc].chunk->bands_;
      const bool same = was.size() == j - i && std::equal(was.begin(), was.end(), bands.begin() + static_cast<std::ptrdiff_t>(i),
                                                          [](const BandRef& a, const BandRef& b) {
                                                            return a.number == b.number && a.band == b.band;
                                                          });
      if (same) {
        out.push_back(std::move(old_chunks[oc]));
        i = j;
        continue;
      }
    }
    auto chunk = Shared<BandChunk>::make();
    chunk.make_mut().bands_.assign(std::make_move_iterator(bands.begin() + static_cast<std::ptrdiff_t>(i)),
                                   std::make_move_iterator(bands.begin() + static_cast<std::ptrdiff_t>(j)));
    out.push_back(ChunkRef{number, std::move(chunk)});
    i = j;
  }
}

void CellStore::insert_rows(uint32_t at, std::size_t count) { move_rows_down(at, count, 0, kMaxCol); }

void CellStore::shift_down(uint32_t first_col, uint32_t last_col, uint32_t row, std::size_t count) {
  move_rows_down(row, count, std::min(first_col, last_col), std::max(first_col, last_col));
}

void CellStore::insert_columns(uint32_t at, std::size_t count) { move_cols_right(0, kMaxRow, at, count); }

void CellStore::shift_right(uint32_t first_row, uint32_t last_row, uint32_t col, std::size_t count) {
  move_cols_right(std::min(first_row, last_row), std::max(first_row, last_row), col, count);
}

void CellStore::move_rows_down(uint32_t from_row, std::size_t count, uint32_t c1, uint32_t c2) {
  if (count == 0 || from_row > kMaxRow || c1 > kMaxCol) return;
  c2 = std::min(c2, kMaxCol);
  const uint32_t b0 = from_row >> kBandShift;
  const auto cmp = [](const BandRef& b, uint32_t n) { return b.number < n; };
  // No band at or below the row: nothing moves.
  if (chunks_.empty() || chunks_.back().chunk->bands_.back().number < b0) return;
  auto first_chunk = chunks_.begin() + static_cast<std::ptrdiff_t>(lower_index(chunks_, chunk_of(b0)));

  // Take the chunks from b0's on out; the store keeps the untouched ones
  // before. Their bands are laid out flat: `bands` starts with the bands of
  // b0's chunk above b0 (they do not change) and receives the new bands in
  // order; `old` holds the bands from b0 on. At the end `bands` is grouped
  // into chunks again.
  Chunks old_chunks(std::make_move_iterator(first_chunk), std::make_move_iterator(chunks_.end()));
  chunks_.erase(first_chunk, chunks_.end());
  Bands bands;
  Bands old;
  flatten_chunks(old_chunks, b0, bands, old);

  const bool all_drop = count > kMaxRow;  // every moved cell leaves the sheet
  const uint32_t q = all_drop ? 0 : static_cast<uint32_t>(count >> kBandShift);
  const uint32_t r = all_drop ? 0 : static_cast<uint32_t>(count & (kBandRows - 1));

  const auto selected = [&](uint32_t base, const detail::SlotView& s) {
    const uint32_t c = key_col(s.key());
    return (base | key_row(s.key())) >= from_row && c >= c1 && c <= c2;
  };

  // What each old band holds: cells that stay, cells that move, and whether
  // a moving cell is all empty (it would be dropped, so the block cannot be
  // reused as it is).
  struct Info {
    bool stays = false, moves = false, blank_moves = false;
    Slots* own = nullptr;  // the band's slots, when no one else holds the band (not for a run)
  };
  std::vector<Info> info(old.size());
  for (std::size_t i = 0; i < old.size(); ++i) {
    const uint32_t base = old[i].number << kBandShift;
    if (old[i].band.unique() && !old[i].band->is_run()) info[i].own = &old[i].band.make_mut().slots_.written();
    const Band& band = *old[i].band;
    for (std::size_t j = 0; j < band.size(); ++j) {
      const detail::SlotView s = band.slot(j);
      if (selected(base, s)) {
        info[i].moves = true;
        info[i].blank_moves |= s.is_blank();
      } else {
        info[i].stays = true;
      }
    }
  }

  // Destination bands: every old band (its staying cells) and, for each
  // band with moving cells, the one or two bands they land in.
  std::vector<uint32_t> dest;
  dest.reserve(old.size() * 3);
  for (std::size_t i = 0; i < old.size(); ++i) {
    dest.push_back(old[i].number);
    if (info[i].moves && !all_drop) {
      dest.push_back(old[i].number + q);
      if (r) dest.push_back(old[i].number + q + 1);
    }
  }
  std::sort(dest.begin(), dest.end());
  dest.erase(std::unique(dest.begin(), dest.end()), dest.end());

  const auto old_index = [&](int64_t number) -> std::ptrdiff_t {
    if (number < 0) return -1;
    auto it = std::lower_bound(old.begin(), old.end(), static_cast<uint32_t>(number), cmp);
    return it != old.end() && it->number == number ? it - old.begin() : -1;
  };
  // A slot of an old band appended with a new key: moved out when the store
  // owns the band alone, else copied (a snapshot still reads it; a run's
  // numbers are made slots).
  const auto take = [&](std::size_t i, std::size_t j, uint32_t key, Slots& dst) {
    if (info[i].own) {
      dst.push_back(std::move((*info[i].own)[j]));
    } else {
      dst.emplace_back(old[i].band->slot(j));
    }
    dst.back().set_key(key);
  };
  // The first slot of a band that a shift by r rows pushes into the next band.
  const auto split_at = [](const Band& s, uint32_t shift) { return s.lower_key(0, slot_key(kBandRows - shift, 0)); };

  // The cells of `old` are counted again as their new bands are appended.
  std::size_t new_len = len_;
  for (const BandRef& b : old) new_len -= b.band->size();

  Slots moved;  // the moving cells landing in the current band, in order
  for (const uint32_t d : dest) {
    if (d >= kBandCount) break;
    const std::ptrdiff_t here = old_index(d);
    // Moving cells come from band d - q (rows that stay in the band after
    // the shift by r) and band d - q - 1 (rows pushed over its edge).
    const std::ptrdiff_t low = all_drop ? -1 : old_index(int64_t(d) - q);
    const std::ptrdiff_t over = (all_drop || r == 0) ? -1 : old_index(int64_t(d) - q - 1);

    const bool lands = (low >= 0 && info[low].moves) || (over >= 0 && info[over].moves);
    if (!lands) {
      if (here < 0) continue;
      if (!info[here].moves) {  // untouched: keep the block
        new_len += old[here].band->size();
        bands.push_back(std::move(old[here]));
        continue;
      }
    } else if (r == 0 && low >= 0 && (here < 0 || !info[here].stays) && !info[low].stays && !info[low].blank_moves) {
      // A whole band moved by a multiple of 64 rows: keep its block too.
      new_len += old[low].band->size();
      bands.push_back(BandRef{d, std::move(old[low].band)});
      continue;
    }

    // The moving cells landing here: first those pushed over the edge of
    // band d - q - 1, then those of band d - q, each run in order.
    const auto each_moved = [&](auto&& visit) {
      if (over >= 0 && info[over].moves) {
        const uint32_t base = old[over].number << kBandShift;
        const Band& s = *old[over].band;
        for (std::size_t j = split_at(s, r); j < s.size(); ++j) {
          const detail::SlotView v = s.slot(j);
          if (selected(base, v) && !v.is_blank()) {
            visit(static_cast<std::size_t>(over), j, slot_key(key_row(v.key()) + r - kBandRows, key_col(v.key())));
          }
        }
      }
      if (low >= 0 && info[low].moves) {
        const uint32_t base = old[low].number << kBandShift;
        const Band& s = *old[low].band;
        const std::size_t end = split_at(s, r);
        for (std::size_t j = 0; j < end; ++j) {
          const detail::SlotView v = s.slot(j);
          if (selected(base, v) && !v.is_blank()) {
            visit(static_cast<std::size_t>(low), j, slot_key(key_row(v.key()) + r, key_col(v.key())));
          }
        }
      }
    };

    auto band = Shared<Band>::make();
    Slots& out = band.make_mut().slots_.written();
    if (here < 0 || !info[here].stays) {
      std::size_t n = 0;
      each_moved([&](std::size_t, std::size_t, uint32_t) { ++n; });
      out.reserve(n);
      each_moved([&](std::size_t i, std::size_t j, uint32_t key) { take(i, j, key, out); });
    } else {
      // Merge the staying cells of band d with the moving cells landing here.
      moved.clear();
      each_moved([&](std::size_t i, std::size_t j, uint32_t key) { take(i, j, key, moved); });
      const auto h = static_cast<std::size_t>(here);
      const uint32_t base = old[h].number << kBandShift;
      const Band& s = *old[h].band;
      std::size_t stay_count = 0;
      for (std::size_t j = 0; j < s.size(); ++j) stay_count += !selected(base, s.slot(j));
      out.reserve(stay_count + moved.size());
      std::size_t m = 0;
      for (std::size_t j = 0; j < s.size(); ++j) {
        const detail::SlotView v = s.slot(j);
        if (selected(base, v)) continue;
        while (m < moved.size() && moved[m].key() < v.key()) out.push_back(std::move(moved[m++]));
        // Moving cells never land on a staying one (the staying cells of a
        // moving column lie above the rows that receive); should they, the
        // moved cell wins, as a write would.
        if (m < moved.size() && moved[m].key() == v.key()) continue;
        take(h, j, v.key(), out);
      }
      while (m < moved.size()) out.push_back(std::move(moved[m++]));
    }
    if (out.empty()) continue;
    new_len += out.size();
    bands.push_back(BandRef{d, std::move(band)});
  }
  len_ = new_len;

  regroup_chunks(std::move(bands), old_chunks, chunks_);
}

void CellStore::permute_rows_with(uint32_t first, const std::vector<uint32_t>& source, uint32_t c1, uint32_t c2,
                                  void (*adjust)(void*, Cell&, uint32_t, uint32_t, uint32_t), void* context) {
  if (source.empty() || first > kMaxRow || chunks_.empty()) return;
  if (c1 > c2) std::swap(c1, c2);
  if (c1 > kMaxCol) return;
  c2 = std::min(c2, kMaxCol);
  const uint32_t last = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(first) + source.size() - 1, kMaxRow));
  const auto moved = [&](uint32_t row) { return row >= first && row <= last && source[row - first] != row - first; };
  const uint32_t b_first = first >> kBandShift;
  const uint32_t b_last = last >> kBandShift;

  // The store as it was: every source is read from it while the new bands
  // are built, so a row may be both a source and a target.
  const CellStore before = *this;
  // Where each row of the bands in reach starts within its band: the rows
  // are read in the order of their targets, which is no order at all in
  // their bands, and a bisection of a band per row would miss the cache at
  // every step.
  struct Reach {
    const Slots* slots = nullptr;
    const CellSlot* data = nullptr;  // slots->data(), without a look into the band
    std::array<uint32_t, kBandRows + 1> start{};
  };
  // The slots of a band; a run's numbers made slots for the time of the
  // call.
  std::deque<Slots> unpacked;
  std::map<uint32_t, const Slots*> outside;  // those of bands beyond the rows in reach, by number
  const auto slots_of = [&](const Band& band) -> const Slots* {
    if (!band.is_run()) return &band.slots_.get();
    Slots& s = unpacked.emplace_back();
    s.reserve(band.size());
    for (std::size_t i = 0; i < band.size(); ++i) s.emplace_back(band.slot(i));
    return &s;
  };
  std::vector<Reach> reach(std::size_t(b_last - b_first) + 1);
  for (uint32_t b = b_first; b <= b_last; ++b) {
    const BandRef* ref = before.find_band(b);
    if (ref == nullptr) continue;
    Reach& r = reach[b - b_first];
    r.slots = slots_of(*ref->band);
    r.data = r.slots->data();
    uint32_t i = 0;
    for (uint32_t rib = 0; rib <= kBandRows; ++rib) {
      while (i < r.slots->size() && key_row((*r.slots)[i].key()) < rib) ++i;
      r.start[rib] = i;
    }
  }
  // The cells of row `row` between the columns: [begin, end) of its band.
  const auto row_cells = [&](uint64_t row, const CellSlot*& begin, const CellSlot*& end) {
    begin = end = nullptr;
    if (row > kMaxRow) return;
    const uint32_t number = static_cast<uint32_t>(row >> kBandShift);
    const uint32_t rib = static_cast<uint32_t>(row & (kBandRows - 1));
    const CellSlot* data = nullptr;
    std::size_t lo = 0, hi = 0;
    if (number >= b_first && number <= b_last) {
      const Reach& r = reach[number - b_first];
      if (r.slots == nullptr) return;
      data = r.data;
      lo = r.start[rib];
      hi = r.start[rib + 1];
    } else {
      const Band* band = before.band(number);
      if (band == nullptr) return;
      const Slots* s = &band->slots_.get();
      if (band->is_run()) {
        auto [at, fresh_entry] = outside.try_emplace(number, nullptr);
        if (fresh_entry) at->second = slots_of(*band);
        s = at->second;
      }
      data = s->data();
      lo = static_cast<std::size_t>(lower_key(*s, 0, slot_key(rib, 0)) - s->begin());
      hi = static_cast<std::size_t>(lower_key(*s, lo, slot_key(rib + 1, 0)) - s->begin());
    }
    begin = data + lo;
    end = data + hi;
    while (begin < end && key_col(begin->key()) < c1) ++begin;
    while (end > begin && key_col((end - 1)->key()) > c2) --end;
  };

  // The sources lie anywhere, and so do the texts and formula records
  // their cells share (a copy counts one more holder in each): where the
  // row kFarthest ahead starts in its band is asked for, then the slots of
  // the row kFar ahead, then the shared blocks of the row kNear ahead, each
  // stage reading what the one before brought into cache.
  constexpr uint32_t kFarthest = 40;
  constexpr uint32_t kFar = 24;
  constexpr uint32_t kNear = 10;
  const auto source_slots = [&](uint32_t row, const CellSlot*& begin, const CellSlot*& end) {
    begin = end = nullptr;
    if (row < first || row > last) return;
    const uint64_t from = uint64_t(first) + source[row - first];
    if (from < (uint64_t(b_first) << kBandShift) || (from >> kBandShift) > b_last) return;
    const Reach& r = reach[(from >> kBandShift) - b_first];
    if (r.slots == nullptr) return;
    begin = r.data + r.start[from & (kBandRows - 1)];
    end = r.data + r.start[(from & (kBandRows - 1)) + 1];
  };
  Bands fresh;
  std::size_t dropped = 0, added = 0;
  for (uint32_t b = b_first; b <= b_last; ++b) {
    const uint32_t base = b << kBandShift;
    const uint32_t r0 = std::max(base, first);
    const uint32_t r1 = std::min(base + kBandRows - 1, last);
    bool changes = false;
    for (uint32_t r = r0; r <= r1 && !changes; ++r) changes = moved(r);
    const BandRef* here = before.find_band(b);
    if (!changes) {
      if (here) fresh.push_back(*here);
      continue;
    }
    const Reach& own_reach = reach[b - b_first];
    const Slots* own = own_reach.slots;
    const std::size_t own_size = own ? own->size() : 0;
    std::size_t incoming = own_size;
    for (uint32_t r = r0; r <= r1; ++r) {
      if (!moved(r)) continue;
      const CellSlot *mine_begin, *mine_end, *from_begin, *from_end;
      row_cells(r, mine_begin, mine_end);
      row_cells(uint64_t(first) + source[r - first], from_begin, from_end);
      incoming = incoming - std::size_t(mine_end - mine_begin) + std::size_t(from_end - from_begin);
    }
    auto band = Shared<Band>::make();
    Slots& out = band.make_mut().slots_.written();
    out.reserve(incoming);
    for (uint32_t rib = 0; rib < kBandRows; ++rib) {
      const uint32_t row = base | rib;
      {
        if (const uint32_t ahead = row + kFarthest; ahead >= first && ahead <= last) {
          const uint64_t from = uint64_t(first) + source[ahead - first];
          if (from >= (uint64_t(b_first) << kBandShift) && (from >> kBandShift) <= b_last) {
            const Reach& r = reach[(from >> kBandShift) - b_first];
            __builtin_prefetch(&r.slots);
            __builtin_prefetch(&r.start[from & (kBandRows - 1)]);
          }
        }
        const CellSlot *far_begin, *far_end;
        source_slots(row + kFar, far_begin, far_end);
        if (far_begin != far_end) {
          for (const char* p = reinterpret_cast<const char*>(far_begin);
               p < reinterpret_cast<const char*>(far_end); p += 64) {
            __builtin_prefetch(p);
          }
          __builtin_prefetch(reinterpret_cast<const char*>(far_end) - 1);
        }
        const CellSlot *near_begin, *near_end;
        source_slots(row + kNear, near_begin, near_end);
        for (const CellSlot* it = near_begin; it != near_end; ++it) {
          if (const void* shared = it->shared_block()) __builtin_prefetch(shared);
        }
      }
      const CellSlot* row_begin = own ? own->data() + own_reach.start[rib] : nullptr;
      const CellSlot* row_end = own ? own->data() + own_reach.start[rib + 1] : nullptr;
      if (!moved(row)) {
        out.insert(out.end(), row_begin, row_end);
        continue;
      }
      const CellSlot *mine_begin, *mine_end;
      row_cells(row, mine_begin, mine_end);
      if (mine_begin == nullptr) mine_begin = mine_end = row_end;
      out.insert(out.end(), row_begin, mine_begin);
      const uint64_t from = uint64_t(first) + source[row - first];
      const CellSlot *from_begin, *from_end;
      row_cells(from, from_begin, from_end);
      for (const CellSlot* it = from_begin; it != from_end; ++it) {
        if (it->is_blank()) continue;
        out.push_back(*it);
        CellSlot& placed = out.back();
        placed.set_key(slot_key(rib, key_col(it->key())));
        if (placed.has_formula()) {
          adjust(context, placed.hold(), static_cast<uint32_t>(from), row, key_col(it->key()));
          placed.settle();
        }
      }
      out.insert(out.end(), mine_end, row_end);
    }
    dropped += own_size;
    if (out.empty()) continue;
    added += out.size();
    fresh.push_back(BandRef{b, std::move(band)});
  }

  // The chunks of the rewritten bands come out, flat; the bands before and
  // after the rewritten ones go back around the new ones.
  const auto first_chunk = chunks_.begin() + static_cast<std::ptrdiff_t>(lower_index(chunks_, chunk_of(b_first)));
  const auto end_chunk = chunks_.begin() + static_cast<std::ptrdiff_t>(lower_index(chunks_, chunk_of(b_last) + 1));
  Chunks old_chunks(std::make_move_iterator(first_chunk), std::make_move_iterator(end_chunk));
  Chunks tail(std::make_move_iterator(end_chunk), std::make_move_iterator(chunks_.end()));
  chunks_.erase(first_chunk, chunks_.end());
  Bands bands;
  Bands rest;
  flatten_chunks(old_chunks, b_first, bands, rest);
  for (BandRef& f : fresh) bands.push_back(std::move(f));
  for (BandRef& r : rest) {
    if (r.number > b_last) bands.push_back(std::move(r));
  }
  regroup_chunks(std::move(bands), old_chunks, chunks_);
  for (ChunkRef& c : tail) chunks_.push_back(std::move(c));
  len_ = len_ - dropped + added;
}

void CellStore::move_cols_right(uint32_t r1, uint32_t r2, uint32_t from_col, std::size_t count) {
  if (count == 0 || from_col > kMaxCol || r1 > kMaxRow) return;
  r2 = std::min(r2, kMaxRow);
  const auto selected = [&](uint32_t base, const detail::SlotView& s) {
    return row_in(base | key_row(s.key()), r1, r2) && key_col(s.key()) >= from_col;
  };
  const auto moves = [&](uint32_t base, const Band& view) {
    for (std::size_t j = 0; j < view.size(); ++j)
      if (selected(base, view.slot(j))) return true;
    return false;
  };
  // Within a row the moving cells are its last ones, and they all move by
  // the same count, so shifting their keys keeps the band sorted.
  edit_bands(r1, r2, moves, [&](uint32_t base, Slots& s) {
    keep_slots_if(s, 0, [&](CellSlot& slot, std::size_t) {
      if (!selected(base, slot)) return true;
      const bool off_sheet = count > kMaxCol - key_col(slot.key());
      if (off_sheet || slot.is_blank()) {
        --len_;
        return false;
      }
      slot.set_key(slot.key() + static_cast<uint32_t>(count));
      return true;
    });
  });
}

// ---------------------------------------------------------------------------
// Comparing two stores

std::vector<CellRef> CellStore::changed_cells(const CellStore& other) const {
  std::vector<CellRef> out;
  std::vector<CellRef> only_b;
  static const Band kNoSlots;
  static const Bands kNoBands;

  const auto diff_band = [&](uint32_t number, const Band& sa, const Band& sb) {
    const uint32_t base = number << kBandShift;
    only_b.clear();
    std::size_t i = 0, j = 0;
    while (i < sa.size() || j < sb.size()) {
      if (j == sb.size() || (i < sa.size() && sa.key(i) < sb.key(j))) {
        out.push_back({base | sa.row_in_band(i), sa.col(i)});
        ++i;
      } else if (i == sa.size() || sb.key(j) < sa.key(i)) {
        only_b.push_back({base | sb.row_in_band(j), sb.col(j)});
        ++j;
      } else {
        if (!(*sa.cell(i) == *sb.cell(j))) {
          out.push_back({base | sa.row_in_band(i), sa.col(i)});
        }
        ++i;
        ++j;
      }
    }
    out.insert(out.end(), only_b.begin(), only_b.end());
  };

  const auto diff_chunk = [&](const Bands& ba, const Bands& bb) {
    auto a = ba.begin();
    auto b = bb.begin();
    while (a != ba.end() || b != bb.end()) {
      if (b == bb.end() || (a != ba.end() && a->number < b->number)) {
        diff_band(a->number, *a->band, kNoSlots);
        ++a;
      } else if (a == ba.end() || b->number < a->number) {
        diff_band(b->number, kNoSlots, *b->band);
        ++b;
      } else {
        // One shared block: equal by construction.
        if (!(a->band == b->band)) diff_band(a->number, *a->band, *b->band);
        ++a;
        ++b;
      }
    }
  };

  auto a = chunks_.begin();
  auto b = other.chunks_.begin();
  while (a != chunks_.end() || b != other.chunks_.end()) {
    if (b == other.chunks_.end() || (a != chunks_.end() && a->number < b->number)) {
      diff_chunk(a->chunk->bands_, kNoBands);
      ++a;
    } else if (a == chunks_.end() || b->number < a->number) {
      diff_chunk(kNoBands, b->chunk->bands_);
      ++b;
    } else {
      // One shared block: every band in it is shared too.
      if (!(a->chunk == b->chunk)) diff_chunk(a->chunk->bands_, b->chunk->bands_);
      ++a;
      ++b;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Invariants

namespace {
// What is wrong with a slot's form (invariant 7), or nothing.
std::string check_slot(const detail::SlotView& s) {
  const uint32_t kind = s.kind();
  if (s.is_block()) {
    if (s.block() == nullptr) return "block slot without a block";
    if (s.block()->count.load(std::memory_order_acquire) == 0) return "block without a count";
    if (CellSlot::fits(s.block_cell())) return "plain cell kept in a block";
    return {};
  }
  if (kind > uint32_t(ValueKind::Error)) return "unknown kind " + std::to_string(kind);
  if (kind == uint32_t(ValueKind::Text) && s.payload() == 0) return "text slot without a string";
  return {};
}
}  // namespace

namespace {

// Invariant 9: what a band is known to hold in formulas is what its slots
// hold; empty when it is, or nothing is known.
std::string check_formula_column(const Band& band, uint32_t number) {
  const detail::FormulaColumn known = band.formula_column(number);
  if (known.state == detail::FormulaColumn::kUnknown) return {};
  if (known.state == detail::FormulaColumn::kColumn &&
      (known.shape == nullptr || known.first > known.last || known.last >= kBandRows || known.col > kMaxCol)) {
    return "formula column out of shape";
  }
  uint32_t next = known.first;  // the row of the next formula cell the column wants
  for (std::size_t j = 0; j < band.size(); ++j) {
    const detail::SlotView slot = band.slot(j);
    if (!slot.has_formula()) continue;
    if (known.state == detail::FormulaColumn::kNone) return "formula cell in a band known to hold none";
    const uint32_t row = key_row(slot.key()), col = key_col(slot.key());
    const CellRef own{(number << kBandShift) | row, col};
    if (col != known.col || row != next || next > known.last ||
        !slot.block_cell().formula->holds_shape_at(known.shape, own)) {
      return "formula cell at row " + std::to_string(row) + ", column " + std::to_string(col) +
             " not of the known column";
    }
    ++next;
  }
  if (known.state == detail::FormulaColumn::kColumn && next != known.last + 1u) return "formula cells missing from the known column";
  return {};
}

}  // namespace

std::expected<void, std::string> CellStore::check_invariants() const {
  const auto fail = [](std::string m) { return std::unexpected(std::move(m)); };
  std::size_t total = 0;
  for (std::size_t ci = 0; ci < chunks_.size(); ++ci) {
    const ChunkRef& c = chunks_[ci];
    const std::string at_chunk = "chunk " + std::to_string(c.number);
    if (c.number >= kChunkCount) return fail(at_chunk + ": number beyond the sheet");
    if (ci > 0 && chunks_[ci - 1].number >= c.number) return fail(at_chunk + ": chunks out of order or repeated");
    if (!c.chunk) return fail(at_chunk + ": no block");
    const Bands& bands = c.chunk->bands_;
    if (bands.empty()) return fail(at_chunk + ": empty chunk kept");
    for (std::size_t i = 0; i < bands.size(); ++i) {
      const BandRef& b = bands[i];
      const std::string where = "band " + std::to_string(b.number);
      if (chunk_of(b.number) != c.number) return fail(where + ": in " + at_chunk);
      if (i > 0 && bands[i - 1].number >= b.number) return fail(where + ": bands out of order or repeated");
      if (!b.band) return fail(where + ": no block");
      const Band& s = *b.band;
      if (s.size() == 0) return fail(where + ": empty band kept");
      if (s.is_run()) {
        // Invariant 8: a run of plain numbers of one style within the band.
        const detail::NumberRun& run = s.run_;
        if (s.slots_.capacity() != 0) return fail(where + ": slots beside a run");
        if (run.width == 0 || run.width > run.size()) return fail(where + ": run width " + std::to_string(run.width));
        if (key_col(run.first) + run.width - 1 > kMaxCol) return fail(where + ": run beyond the last column");
        if (run.next != s.run_key(run.size())) return fail(where + ": run's next place out of step");
        if ((run.tag & detail::kKeyMask) != 0 || (run.tag >> detail::kKindShift) != uint32_t(ValueKind::Number)) {
          return fail(where + ": run of cells that are no plain numbers");
        }
      }
      for (std::size_t j = 0; j < s.size(); ++j) {
        if (key_row(s.key(j)) >= kBandRows) return fail(where + ": row beyond the band");
        if (j > 0 && s.key(j - 1) >= s.key(j)) return fail(where + ": cells out of order or repeated");
        if (auto form = check_slot(s.slot(j)); !form.empty()) {
          return fail(where + ", slot " + std::to_string(j) + ": " + form);
        }
      }
      if (auto known = check_formula_column(s, b.number); !known.empty()) return fail(where + ": " + known);
      total += s.size();
    }
  }
  if (total != len_) {
    return fail("len is " + std::to_string(len_) + " but the bands hold " + std::to_string(total) + " cells");
  }
  return {};
}

}  // namespace tavix
