// The cell store of one sheet: a sparse, ordered map (row, col) -> Cell.
//
// Rows are grouped in bands of 64 (band k holds rows 64k..64k+63), and each
// band is a separately counted block behind Shared<>. Bands are grouped in
// turn in chunks of 64 (chunk j holds bands 64j..64j+63, rows
// 4096j..4096j+4095), each chunk a counted block of band references. Copying
// a store (a sheet copy, an undo snapshot) copies the short list of chunk
// references (at most 256, whatever the sheet's size); a write copies the
// chunk and the band it touches, and only while another store still shares
// them. With one flat list of band references instead, every copy and every
// drop of a snapshot touched one count per band (some 1,600 for a million
// cells in ten columns, 16,384 for a full-height sheet): the cost of typing
// into a cell grew with the sheet. `changed_cells` skips every chunk and
// every band that both stores still share, so finding what a command
// changed costs only the chunks and bands it wrote.
//
// Layout: a band keeps its cells in one vector of 12-byte slots sorted by
// the key (row within band << 14 | column). A plain cell (a number, text,
// logical, error or nothing, no formula, a style with a slot code: see
// style_code) lives in its slot: a number costs 12 bytes plus the band's
// share of the vector's spare room, a text the slot and its shared string.
// Formula cells, array values and styles without a code (above 65535, or
// rare large ones) keep their whole Cell in a counted block the slot
// points to, which copies of the band share. Reads therefore hand out a
// CellPtr (a look at the cell, used like `const Cell*`) and writes in place
// a CellHandle (used like `Cell*`, stored back as it goes). Sequential
// writes size a band's vector from the width of the rows written so far,
// which keeps that spare room small. A band that a file reader fills with
// plain numbers of one style, row by row in a rectangle, keeps only their
// 8-byte payloads (a run band, see Band) until its first write.
//
// Invariants (CellStore::check_invariants tests every one):
//  1. `chunks` is sorted by chunk number, without duplicates; every number
//     is below 256 and every chunk pointer is set.
//  2. Every chunk holds at least one band (a chunk whose last band goes is
//     removed); its bands are sorted by band number, without duplicates,
//     each band number's chunk (number / 64) is the chunk's own number and
//     every band pointer is set.
//  3. Every band holds at least one cell (a band whose last cell goes is
//     removed; "a row holds at least one cell" follows from the layout).
//  4. Within a band the keys are strictly ascending, each row part is below
//     64 and each column part at most 16383.
//  5. `len` is the total number of cells of all bands.
//  6. A chunk block is written only while this store holds the only
//     reference to it, and a band block only while its chunk (already made
//     private) holds the only reference to it (Shared<>::make_mut, chunk
//     first, then band); a shared block is copied first. Tests check this
//     through pointers: after a write, every other chunk and every other
//     band of the written chunk is still the same block as in the copy.
//  7. Every slot is in its form: a plain kind (Empty, Number, Text, Bool,
//     Error) or a block; a text slot points at a string, a block slot at a
//     block with a count, and a block holds exactly a cell that no slot
//     could (a formula, an array value or a style without a code).
//  8. A run band holds no slots nor room for any (the appender counts on
//     it to leave the run to its slow path); its width is at least 1 and at most its
//     number of cells, its rectangle stays within the band's rows and the
//     sheet's columns, and its cells are plain numbers.
//  9. What a band is known to hold in formulas (Band::formula_column) is
//     what its slots hold: no formula cell, or exactly the column it names.
// `put` never stores a cell that is all empty (Empty value, no formula,
// style 0); cells changed through `get_mut` or a CellWriter are stored as
// they are (in the form that fits them).
//
// Many writes in (row, col) order (the results of a recalculation) go
// through a CellWriter: `get_mut` searches the chunk list, the band list and
// the band for every cell, which a writer does once per band. It keeps
// invariant 6 the same way: it writes a chunk and a band only while it finds
// them unique, and makes a shared one private first, on a hit only.
//
// Positions outside the sheet are never stored: `put` drops them and the
// lookups find nothing there.
//
// Threads: one thread uses a store at a time; chunk and band counts are
// atomic, so stores sharing blocks may be dropped anywhere, the last one
// frees a block.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "sheet/core/ref.h"
#include "common/memory/shared.h"
#include "sheet/core/value.h"
#include "sheet/model/formula.h"

#if defined(TAVIX_PACKED_SLOT_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

namespace tavix {

struct Cell {
  // The constant or the last computed result.
  Value value;
  // The cell's formula; null for a constant.
  Shared<Formula> formula;
  // Style id into the workbook's StyleTable; 0 is the default style.
  uint32_t style = 0;

  static Cell from_value(Value v, uint32_t style = 0) {
    Cell c;
    c.value = std::move(v);
    c.style = style;
    return c;
  }
  // An empty value (the next recalculation computes it), the formula in a
  // new shared block, style 0.
  static Cell from_formula(Formula f);

  // The text the formula bar shows: "=" and the formula text; a text value
  // as it is; otherwise the value's display text.
  std::string input_text() const;

  // Empty value, no formula, style 0: storing it clears the position.
  bool is_blank() const noexcept { return value.is_empty() && !formula && style == 0; }

  // Exact equality of stored cells: values by kind and exact payload (0 and
  // -0 equal, NaN equal to nothing), formulas by record equality (the same
  // block is equal without a walk), styles by id.
  friend bool operator==(const Cell& a, const Cell& b);
};

// Raw access to a Value's payload, for the cell store's packed slots: a slot
// keeps a scalar's payload bits, or a text's block pointer, and takes and
// gives back the text's reference itself.
struct ValueAccess {
  static uint64_t bits(const Value& v) noexcept { return v.bits_; }
  // The payload; `v` is left Empty and its reference (a text's) passes to
  // the caller.
  static uint64_t take(Value& v) noexcept {
    const uint64_t b = v.bits_;
    v.bits_ = 0;
    v.kind_ = ValueKind::Empty;
    return b;
  }
  // An Empty `v` takes a payload without touching a count: it owns it when
  // the bits came from `take`; it borrows it when it is never released.
  static void put(Value& v, uint64_t bits, ValueKind kind) noexcept {
    v.bits_ = bits;
    v.kind_ = kind;
  }
  static void add_ref(uint64_t bits, ValueKind kind) noexcept {
    Value v;
    put(v, bits, kind);
    v.acquire();
    v.kind_ = ValueKind::Empty;
  }
  static void drop_ref(uint64_t bits, ValueKind kind) noexcept {
    Value v;
    put(v, bits, kind);  // released as v goes
  }
  // The block a text or array value shares, or null: read only to ask for
  // its cache line ahead of a copy.
  static const void* shared_block(const Value& v) noexcept {
    return v.kind_ == ValueKind::Text || v.kind_ == ValueKind::Array ? reinterpret_cast<const void*>(v.bits_)
                                                                      : nullptr;
  }
};

class CellPtr;

namespace detail {
// LeakSanitizer finds the blocks still in use by scanning memory for aligned
// pointers, and a packed slot holds its pointer unaligned: a text reached
// only through slots (a store alive at exit) would read as leaked.
// Sanitized builds mark each text as in use when a slot takes it; the mark
// goes with the text when it is freed. Cell blocks need no mark: their pool
// keeps every block of records reachable.
inline void keep_for_leak_check([[maybe_unused]] uint64_t block) noexcept {
#if defined(TAVIX_PACKED_SLOT_LEAK_CHECK)
  __lsan_ignore_object(reinterpret_cast<const void*>(block));
#endif
}

// A cell that does not fit a slot, in a counted block of its own: slots
// that copies of a band share point at one block. The count sits in the
// room a Cell leaves after its style (a derived class may use its base's
// tail padding), so a block is 32 bytes; blocks come from a pool
// (cell_store.cpp), which owns them, so a slot's formula cell costs its
// 12 bytes and one 32-byte record.
struct CellBlock : Cell {
  explicit CellBlock(Cell&& c) noexcept : Cell(std::move(c)) {}
  explicit CellBlock(const Cell& c) : Cell(c) {}
  // A formula cell as a file reader stores it: an empty value, style 0.
  explicit CellBlock(Shared<Formula>&& f) noexcept : Cell{Value(), std::move(f), 0} {}

  std::atomic<uint32_t> count{1};

  // A new block of a file reader's formula cell, its one count the
  // caller's (CellAppender::append_formula).
  static CellBlock* around(Shared<Formula>&& f);

  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
};
static_assert(sizeof(CellBlock) == 32, "a cell block must stay one 32-byte record");

inline constexpr uint32_t kKeyBits = 20;  // 6 bits of row within the band, 14 of column
inline constexpr uint32_t kKeyMask = (1u << kKeyBits) - 1;
inline constexpr uint32_t kStyleShift = kKeyBits;
inline constexpr uint32_t kStyleBits = 9;
inline constexpr uint32_t kStyleCodeMask = (1u << kStyleBits) - 1;
inline constexpr uint32_t kKindShift = 29;
static_assert(kStyleShift + kStyleBits == kKindShift);
// Slot kinds 0..4 are the ValueKind of a plain cell; this one a block.
inline constexpr uint32_t kSlotBlock = 7;

// The style of a plain slot in 9 bits. Ids below kInlineStyles are their
// own code (nearly every sheet's styles); a larger id up to 65535 takes one
// of the other codes from a table the process shares, handed out in the
// order the ids are first stored and kept for good. A cell whose id has no
// code (above 65535, or a new large id once the table is full) is kept in a
// block instead: reading it back is the same, it only costs a record.
inline constexpr uint32_t kInlineStyles = 256;
inline constexpr uint32_t kLargeStyleCodes = (1u << kStyleBits) - kInlineStyles;
// The large ids by code - kInlineStyles; an entry is written once, before
// its code is handed out.
extern std::atomic<uint16_t> large_style_ids[kLargeStyleCodes];
// Finds or hands out the code of a large id; false when it has none.
bool large_style_code(uint32_t style, uint32_t& code) noexcept;
inline bool style_code(uint32_t style, uint32_t& code) noexcept {
  if (style < kInlineStyles) [[likely]] {
    code = style;
    return true;
  }
  return large_style_code(style, code);
}
inline uint32_t style_of_code(uint32_t code) noexcept {
  if (code < kInlineStyles) [[likely]] return code;
  return large_style_ids[code - kInlineStyles].load(std::memory_order_relaxed);
}

// One stored cell in 12 bytes: an 8-byte payload, then the key (row within
// band << 14 | column) with the style code above it and the slot's kind in
// the high bits. A plain cell (no formula, a value that is not an array, a
// style with a code) lives in the slot: the payload is the value's own (a
// number's bits, a text's block pointer with one reference held). Any other
// cell lives in a CellBlock whose pointer is the payload (the style code 0).
//
// SlotView is the slot's bits and what they read as, owning nothing: what
// a band hands out for each of its cells (Band::slot), valid while the band
// is unchanged. CellSlot, the stored slot, owns what its payload points at:
// copies take a reference to the text or the block, moves leave the source
// blank.
class __attribute__((packed, aligned(4))) SlotView {
public:
  SlotView() noexcept = default;
  SlotView(uint64_t payload, uint32_t tag) noexcept : payload_(payload), tag_(tag) {}

  uint32_t key() const noexcept { return tag_ & kKeyMask; }
  // The kind and style bits above the key.
  uint32_t tag() const noexcept { return tag_; }
  // A ValueKind number for a plain cell, kSlotBlock for a block.
  uint32_t kind() const noexcept { return tag_ >> kKindShift; }
  bool is_block() const noexcept { return kind() == kSlotBlock; }
  // A plain number (no formula): its value.
  bool is_number() const noexcept { return kind() == uint32_t(ValueKind::Number); }
  double number() const noexcept {
    const uint64_t bits = payload_;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // The raw payload and style of a plain cell.
  uint64_t payload() const noexcept { return payload_; }
  uint32_t plain_style() const noexcept { return style_of_code((tag_ >> kStyleShift) & kStyleCodeMask); }
  // The full cell of a block slot.
  const Cell& block_cell() const noexcept { return *block(); }
  const CellBlock* block() const noexcept { return reinterpret_cast<const CellBlock*>(payload_); }

  bool is_blank() const noexcept {
    // Empty with style code 0 (style 0): the kind and the code both zero.
    return is_block() ? block()->is_blank() : (tag_ & ~kKeyMask) == 0;
  }
  bool has_formula() const noexcept { return is_block() && block()->formula; }
  // The text or cell block the payload points at, or null: for prefetching.
  const void* shared_block() const noexcept {
    return kind() == uint32_t(ValueKind::Text) || is_block() ? reinterpret_cast<const void*>(payload_) : nullptr;
  }

  // A read-only look at the cell, valid while the slot is unchanged.
  CellPtr view() const noexcept;
  // A copy of the cell, sharing its text, array and formula.
  Cell to_cell() const;

protected:
  uint64_t payload_ = 0;
  uint32_t tag_ = 0;
};
static_assert(sizeof(SlotView) == 12);

// The slot's cell already holds the number `d`, compared as numbers are
// (a NaN never does), so a write of it can be left out.
inline bool holds_number(const SlotView& s, double d) noexcept {
  if (s.is_number()) return s.number() == d;
  if (!s.is_block()) return false;
  const Value& v = s.block_cell().value;
  return v.is_number() && v.as_number() == d;
}

class __attribute__((packed, aligned(4))) CellSlot : public SlotView {
public:
  CellSlot() noexcept = default;
  CellSlot(Cell&& c, uint32_t key) : SlotView(0, key) { fill(std::move(c)); }
  // A plain number of style 0, as `CellSlot(Cell::from_value(Value::number(d)), key)` holds it.
  CellSlot(double d, uint32_t key) noexcept
      : SlotView(std::bit_cast<uint64_t>(d), key | uint32_t(ValueKind::Number) << kKindShift) {}
  // Takes over a block whose one count is this slot's.
  CellSlot(CellBlock* owned, uint32_t key) noexcept
      : SlotView(reinterpret_cast<uint64_t>(owned), key | kSlotBlock << kKindShift) {}
  CellSlot(const CellSlot& o) noexcept : SlotView(o) { o.add_ref(); }
  // A slot of its own for the cell a view shows (a reference more to what
  // it points at).
  explicit CellSlot(const SlotView& v) noexcept : SlotView(v) { add_ref(); }
  CellSlot(CellSlot&& o) noexcept : SlotView(o) { o.forget(); }
  CellSlot& operator=(const CellSlot& o) noexcept {
    o.add_ref();
    drop();
    payload_ = o.payload_;
    tag_ = o.tag_;
    return *this;
  }
  CellSlot& operator=(CellSlot&& o) noexcept {
    if (this != &o) {
      drop();
      payload_ = o.payload_;
      tag_ = o.tag_;
      o.forget();
    }
    return *this;
  }
  ~CellSlot() { drop(); }

  void set_key(uint32_t key) noexcept { tag_ = (tag_ & ~kKeyMask) | key; }

  // Moves the cell out and leaves the slot blank (Empty, style 0).
  Cell take() noexcept;
  // Replaces the cell; the key stays.
  void assign(Cell&& c) {
    drop();
    forget();
    fill(std::move(c));
  }
  // The cell for writing, in a private block: a plain cell is moved into a
  // new block, a shared block is copied first. Call `settle` once the cell
  // is written.
  Cell& hold();
  // A private block whose cell now fits a slot gives way to the plain form.
  void settle() noexcept;
  // The cell takes the number as its value, as `hold`, writing the value
  // and `settle` leave it: its formula and style stay. A private formula
  // block and a plain cell holding nothing counted are written in place.
  void put_number(double d) {
    if (is_block()) {
      CellBlock* b = mutable_block();
      if (b->formula && b->count.load(std::memory_order_acquire) == 1) [[likely]] {
        const ValueKind was = b->value.kind();
        if (was != ValueKind::Text && was != ValueKind::Array) [[likely]] {
          // The old value holds nothing counted: its payload is replaced.
          uint64_t bits;
          std::memcpy(&bits, &d, sizeof d);
          ValueAccess::put(b->value, bits, ValueKind::Number);
        } else {
          b->value = Value::number(d);
        }
        return;
      }
    } else if (kind() != uint32_t(ValueKind::Text)) {
      tag_ = (tag_ & ~(uint32_t(7) << kKindShift)) | uint32_t(ValueKind::Number) << kKindShift;
      std::memcpy(&payload_, &d, sizeof d);
      return;
    }
    hold().value = Value::number(d);
    settle();
  }

  // The cell fits a slot without a block (its style has a code).
  static bool fits(const Cell& c) noexcept {
    uint32_t code;
    return !c.formula && !c.value.is_array() && style_code(c.style, code);
  }

private:
  CellBlock* mutable_block() const noexcept { return reinterpret_cast<CellBlock*>(payload_); }
  void add_ref() const noexcept {
    if (kind() == uint32_t(ValueKind::Text)) {
      ValueAccess::add_ref(payload_, ValueKind::Text);
    } else if (is_block()) {
      mutable_block()->count.fetch_add(1, std::memory_order_relaxed);
    }
  }
  void drop() noexcept {
    if (kind() == uint32_t(ValueKind::Text)) {
      ValueAccess::drop_ref(payload_, ValueKind::Text);
    } else if (is_block()) {
      drop_block(mutable_block());
    }
  }
  static void drop_block(CellBlock* b) noexcept;
  // Blank, owning nothing; the key stays.
  void forget() noexcept {
    payload_ = 0;
    tag_ &= kKeyMask;
  }
  // Stores the cell into a slot that holds a key only.
  void fill(Cell&& c) {
    uint32_t code;
    if (!c.formula && !c.value.is_array() && style_code(c.style, code)) [[likely]] {
      tag_ |= uint32_t(c.value.kind()) << kKindShift | code << kStyleShift;
      payload_ = ValueAccess::take(c.value);
      if (kind() == uint32_t(ValueKind::Text)) keep_for_leak_check(payload_);
      return;
    }
    fill_block(std::move(c));
  }
  void fill_block(Cell&& c);
};
static_assert(sizeof(CellSlot) == 12, "a stored cell must stay 12 bytes");

// Slabs for the cells of bands that file readers fill. Reading a large file
// writes hundreds of megabytes of fresh memory, and each 4 KiB page's first
// touch is a fault that costs far more on a virtual machine than the write
// itself. Slabs are 2 MiB, aligned and advised as huge pages, so a million
// cells fault some 160 times instead of 80,000. Blocks are carved off the
// calling thread's current slab in order; a slab goes back (its pages
// released) once its last block is freed and no thread carves from it.
// A slab lives as long as any block in it: bands that a long session
// rewrites one by one leave the rest of their slab in use, which is why only
// the appender, whose bands are filled once and then mostly read, asks for
// slabs (SlabScope); every other block comes from the general heap.
//
// `slab_allocate` gives null (the caller uses the heap) outside a scope, for
// blocks too small or too large to be worth a slab, or when the address
// space for slabs could not be reserved. `slab_free` takes any block and
// answers false for one that is not a slab's.
void* slab_allocate(std::size_t bytes) noexcept;
bool slab_free(void* p) noexcept;

// While one lives, this thread's band blocks come from slabs where they can.
class SlabScope {
public:
  SlabScope() noexcept;
  ~SlabScope();
  SlabScope(const SlabScope&) = delete;
  SlabScope& operator=(const SlabScope&) = delete;
};

template <class T>
struct SlabAllocator {
  using value_type = T;
  using is_always_equal = std::true_type;  // a block is freed by its address
  SlabAllocator() noexcept = default;
  template <class U>
  SlabAllocator(const SlabAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (void* p = slab_allocate(n * sizeof(T))) return static_cast<T*>(p);
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (!slab_free(p)) std::allocator<T>().deallocate(p, n);
  }
  friend bool operator==(const SlabAllocator&, const SlabAllocator&) noexcept { return true; }
};

using BandSlots = std::vector<CellSlot, SlabAllocator<CellSlot>>;

// The vector has room for one more element, asked as the vector asks it
// itself (its end against the end of its room), so that a push after this
// test is compiled without its growth: the appender's fast paths stay free
// of the code (and the registers) a reallocation needs.
template <class V>
inline bool has_room(const V& v) noexcept {
  return v.data() + v.size() != v.data() + v.capacity();
}

inline constexpr uint32_t kBandRows = 64;
inline constexpr uint32_t kBandShift = 6;
inline constexpr uint32_t kBandCount = kRowCount / kBandRows;  // 16384
// Bands per chunk. A write after a copy touches the count of every chunk of
// the store and of every band of one chunk, each mostly in a cold cache
// line. 128 (the square root of the band count) would balance the two for a
// full-height sheet; most sheets use a small part of the 256 chunks, so the
// smaller chunk costs less per write (a million cells in ten columns:
// 25 chunks + 64 bands), and a full-height sheet still stays at 256 + 64.
inline constexpr uint32_t kChunkBands = 64;
inline constexpr uint32_t kChunkShift = 6;
inline constexpr uint32_t kChunkCount = kBandCount / kChunkBands;  // 256
static_assert(kChunkBands == 1u << kChunkShift && kBandRows == 1u << kBandShift);
inline constexpr uint32_t kColBits = 14;
inline constexpr uint32_t kColMask = (1u << kColBits) - 1;

constexpr uint32_t slot_key(uint32_t row_in_band, uint32_t col) noexcept { return (row_in_band << kColBits) | col; }
constexpr uint32_t key_row(uint32_t key) noexcept { return key >> kColBits; }
constexpr uint32_t key_col(uint32_t key) noexcept { return key & kColMask; }

// The cells of a run band (see Band): plain numbers of one style, the i-th
// at row key_row(first) + i / width, column key_col(first) + i % width.
struct NumberRun {
  std::vector<uint64_t, SlabAllocator<uint64_t>> payloads;  // the numbers' bits
  uint32_t first = 0;                                       // the first cell's key
  uint32_t tag = 0;                                         // kind and style code bits of every cell
  uint32_t width = 0;                                       // columns of the rectangle
  uint32_t next = 0;  // the key of the place after the last cell, once past the first row

  std::size_t size() const noexcept { return payloads.size(); }
  bool empty() const noexcept { return payloads.empty(); }
};
// What a band of slots is known to hold in formulas, for the graph's build,
// which then need not read a million formula records to find a column of
// one shape: either no formula cell, or exactly the cells of one column on
// rows `first`..`last` of the band, each holding the record of `shape`
// anchored at its own cell, none an array formula. Only the appender finds
// it, as it fills a band in order; every other write forgets it (MarkedSlots).
struct FormulaColumn {
  enum State : uint8_t { kUnknown = 0, kNone = 1, kColumn = 2 };
  const FormulaTree* shape = nullptr;
  uint16_t number = 0;  // the band it was found for (a moved band forgets nothing else)
  uint16_t col = 0;
  uint8_t first = 0;
  uint8_t last = 0;
  State state = kUnknown;
};
static_assert(sizeof(FormulaColumn) == 16);

// A band's slots with what is known of its formulas: a look reads them as
// the vector; a write goes through `written`, which forgets what was known,
// or `values_written` for a write that leaves every formula where it is and
// what it is (a result given to a formula cell, a number to a plain one).
class MarkedSlots {
public:
  std::size_t size() const noexcept { return v_.size(); }
  bool empty() const noexcept { return v_.empty(); }
  std::size_t capacity() const noexcept { return v_.capacity(); }
  const CellSlot* data() const noexcept { return v_.data(); }
  const CellSlot& operator[](std::size_t i) const noexcept { return v_[i]; }
  const CellSlot& back() const noexcept { return v_.back(); }
  auto begin() const noexcept { return v_.begin(); }
  auto end() const noexcept { return v_.end(); }
  const BandSlots& get() const noexcept { return v_; }
  operator const BandSlots&() const noexcept { return v_; }

  BandSlots& written() noexcept {
    column_ = FormulaColumn{};
    return v_;
  }
  BandSlots& values_written() noexcept { return v_; }
  // For the appender, which keeps what is known itself as it fills the band.
  BandSlots& appended() noexcept { return v_; }

  const FormulaColumn& column() const noexcept { return column_; }
  FormulaColumn& appended_column() noexcept { return column_; }

private:
  BandSlots v_;
  FormulaColumn column_;
};
}  // namespace detail

// A read-only look at a stored cell, used as `const Cell*` was: null, or
// `->value`, `->formula`, `->style`. A cell held in a block is pointed at;
// a plain cell is rebuilt inside the CellPtr, borrowing its text from the
// slot without a count. Valid, as a pointer would be, while the store does
// not change.
class CellPtr {
public:
  CellPtr() noexcept {}
  CellPtr(std::nullptr_t) noexcept {}
  CellPtr(const CellPtr& o) noexcept { copy_from(o); }
  CellPtr& operator=(const CellPtr& o) noexcept {
    if (this != &o) copy_from(o);
    return *this;
  }
  // The borrowed cell owns nothing and is never destroyed.
  ~CellPtr() {}

  const Cell* operator->() const noexcept { return p_; }
  const Cell& operator*() const noexcept { return *p_; }
  // A plain pointer, valid while this CellPtr lives.
  const Cell* get() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  friend bool operator==(const CellPtr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

private:
  friend class detail::SlotView;
  void borrow(uint64_t bits, ValueKind kind, uint32_t style) noexcept {
    new (&local_) Cell();
    ValueAccess::put(local_.value, bits, kind);
    local_.style = style;
    p_ = &local_;
  }
  void copy_from(const CellPtr& o) noexcept {
    if (o.p_ == &o.local_) {
      borrow(ValueAccess::bits(o.local_.value), o.local_.value.kind(), o.local_.style);
    } else {
      p_ = o.p_;
    }
  }

  const Cell* p_ = nullptr;
  union {
    Cell local_;
  };
};

inline CellPtr detail::SlotView::view() const noexcept {
  CellPtr p;
  if (is_block()) {
    p.p_ = block();
  } else {
    p.borrow(payload_, ValueKind(kind()), plain_style());
  }
  return p;
}

// Writable access to one stored cell, used as `Cell*` was: null, or
// `->value = ...`. While the handle lives the cell sits in a private block
// of its slot (a plain cell is moved into one), so reads of the store see
// every write at once; as the handle goes, the slot takes the form that then
// fits the cell. Keep it no longer than the store stays otherwise unchanged,
// and hold one handle to a cell at a time.
class CellHandle {
public:
  CellHandle() noexcept = default;
  CellHandle(std::nullptr_t) noexcept {}
  CellHandle(CellHandle&& o) noexcept : slot_(o.slot_), cell_(o.cell_) {
    o.slot_ = nullptr;
    o.cell_ = nullptr;
  }
  CellHandle(const CellHandle&) = delete;
  CellHandle& operator=(const CellHandle&) = delete;
  CellHandle& operator=(CellHandle&&) = delete;
  ~CellHandle() { finish(); }

  Cell* operator->() const noexcept { return cell_; }
  Cell& operator*() const noexcept { return *cell_; }
  explicit operator bool() const noexcept { return cell_ != nullptr; }
  friend bool operator==(const CellHandle& a, std::nullptr_t) noexcept { return a.cell_ == nullptr; }
  // Stores the cell back now and lets go of it (before any other change to
  // the store).
  void reset() noexcept { finish(); }

private:
  friend class CellStore;
  friend class CellWriter;
  explicit CellHandle(detail::CellSlot& s) : slot_(&s), cell_(&s.hold()) {}
  void finish() noexcept {
    if (slot_) slot_->settle();
    slot_ = nullptr;
    cell_ = nullptr;
  }

  detail::CellSlot* slot_ = nullptr;
  Cell* cell_ = nullptr;
};

// 64 consecutive rows of cells. Read-only outside the store.
//
// A band keeps its cells in one of two forms. The slot form is a vector of
// slots sorted by key, one per cell. The run form holds a rectangle of
// plain numbers of one style filled row by row from its first cell (the
// columns c0..c0 + width - 1 of consecutive rows, the last row possibly
// short): only their 8-byte payloads, each cell's key following from its
// place. File readers store a band of numbers so (CellAppender); the first
// write into a band turns it into the slot form, so every write below sees
// slots only. Readers go through the accessors, which answer alike for both
// forms (`slot(i)` gives the look a stored slot would give).
class Band : public Counted {
public:
  // Number of cells (one of the two forms is always empty).
  std::size_t size() const noexcept { return slots_.size() + run_.size(); }
  // The cells are a run of plain numbers (see above).
  bool is_run() const noexcept { return !run_.empty(); }
  // The key (row within band << 14 | column) of the i-th cell.
  uint32_t key(std::size_t i) const noexcept { return run_.empty() ? slots_[i].key() : run_key(i); }
  // The i-th cell in row-major order: its row within the band (0..63), its
  // column and the cell.
  uint32_t row_in_band(std::size_t i) const noexcept { return detail::key_row(key(i)); }
  uint32_t col(std::size_t i) const noexcept { return detail::key_col(key(i)); }
  // The lowest and the highest column its cells are in (a band holds at
  // least one cell).
  std::pair<uint32_t, uint32_t> column_span() const noexcept;
  CellPtr cell(std::size_t i) const noexcept { return slot(i).view(); }
  // The stored form of the i-th cell, for readers that take plain numbers
  // straight from the band.
  detail::SlotView slot(std::size_t i) const noexcept {
    if (run_.empty()) return slots_[i];
    return run_slot(i);
  }
  // The slots of a band in the slot form, null for a run: for readers that
  // walk them as an array.
  const detail::CellSlot* slot_data() const noexcept { return run_.empty() ? slots_.data() : nullptr; }
  // The first cell from index `from` on whose key is at least `key` (size()
  // when there is none). The few cells after `from` are looked at before
  // the rest of the band is bisected.
  std::size_t lower_key(std::size_t from, uint32_t key) const noexcept;
  // The index of the cell with this key, or size().
  std::size_t find_key(uint32_t key) const noexcept {
    const std::size_t i = lower_key(0, key);
    return i < size() && this->key(i) == key ? i : size();
  }
  // The cell at a row within the band and a column, or null.
  CellPtr find(uint32_t row_in_band, uint32_t col) const noexcept;

  // What band `number` is known to hold in formulas (detail::FormulaColumn):
  // a run none; a band of slots what its appender found, while no other
  // write came and the band has not moved; kUnknown otherwise.
  detail::FormulaColumn formula_column(uint32_t number) const noexcept {
    if (!run_.empty()) return detail::FormulaColumn{nullptr, 0, 0, 0, 0, detail::FormulaColumn::kNone};
    const detail::FormulaColumn& c = slots_.column();
    if (c.state == detail::FormulaColumn::kUnknown || c.number != number) return {};
    return c;
  }

  // A run band's cells of one column, rows `from`..`to` of the band, top to
  // bottom: on_cell(row_in_band, slot) until it returns false; false when
  // it stopped.
  template <class OnCell>
  bool walk_run_column(uint32_t col, uint32_t from, uint32_t to, OnCell&& on_cell) const {
    const uint32_t c0 = detail::key_col(run_.first), r0 = detail::key_row(run_.first);
    const uint32_t width = run_.width;
    if (col < c0 || col - c0 >= width) return true;
    const std::size_t n = run_.size();
    const uint32_t first = std::max(from, r0);
    std::size_t i = std::size_t(first - r0) * width + (col - c0);
    const uint32_t tag = run_.tag | detail::slot_key(first, col);
    for (uint32_t r = first; r <= to && i < n; ++r, i += width) {
      if (!on_cell(r, detail::SlotView(run_.payloads[i], tag + ((r - first) << detail::kColBits)))) return false;
    }
    return true;
  }

private:
  friend class CellStore;
  friend class CellRangeView;
  friend class CellWriter;
  friend class CellAppender;
  uint32_t run_key(std::size_t i) const noexcept {
    const uint32_t w = run_.width;
    if (w == 1) return run_.first + (uint32_t(i) << detail::kColBits);
    return run_.first + ((uint32_t(i) / w) << detail::kColBits) + uint32_t(i) % w;
  }
  detail::SlotView run_slot(std::size_t i) const noexcept {
    return detail::SlotView(run_.payloads[i], run_.tag | run_key(i));
  }
  // A run band becomes a band of slots; a band of slots stays as it is.
  void to_slots();
  // The key the next number of a run takes: the next place in the
  // rectangle, or, while the run holds exactly its first row, the place
  // beside it (the first row grows). True when `key` is either; the run
  // then holds the number (room permitting: see CellAppender).
  bool run_takes(uint32_t key, uint32_t tag) const noexcept {
    if (tag != run_.tag) return false;
    if (key == run_.next) return true;
    // The first row grows while the columns last.
    return run_.size() == run_.width && key == run_.first + run_.width &&
           detail::key_row(key) == detail::key_row(run_.first);
  }
  // Stores a number that run_takes took.
  void run_push(uint32_t key, uint64_t payload) {
    run_step(key);
    run_.payloads.push_back(payload);
  }
  // Moves the run's next place past `key`, which run_takes took.
  void run_step(uint32_t key) noexcept {
    const uint32_t c0 = detail::key_col(run_.first);
    if (key != run_.next) {
      ++run_.width;  // the first row grew; the next row starts below its first cell
    } else if (detail::key_col(key) + 1 - c0 < run_.width) {
      run_.next = key + 1;
    } else {
      run_.next = detail::slot_key(detail::key_row(key) + 1, c0);
    }
  }

  detail::MarkedSlots slots_;
  detail::NumberRun run_;
};

// One band of a store: its number (row / 64) and the shared block.
struct BandRef {
  uint32_t number = 0;
  Shared<Band> band;
};

// The bands of 64 consecutive band numbers (4096 rows) that hold cells,
// ascending. Read-only outside the store.
class BandChunk : public Counted {
public:
  const std::vector<BandRef>& bands() const noexcept { return bands_; }

private:
  friend class CellStore;
  friend class CellWriter;
  friend class CellAppender;
  std::vector<BandRef> bands_;
};

// One chunk of a store: its number (band number / 64) and the shared block.
struct ChunkRef {
  uint32_t number = 0;
  Shared<BandChunk> chunk;
};

// Every band of a store in ascending order, across its chunks. `size` and
// `operator[]` walk the chunk list (at most 256 entries); iterate instead
// where speed matters. The list reads the store it came from, which must
// not change while it is used.
class BandList {
public:
  class iterator {
  public:
    using value_type = BandRef;
    using difference_type = std::ptrdiff_t;
    using reference = const BandRef&;
    using pointer = const BandRef*;
    using iterator_category = std::forward_iterator_tag;

    const BandRef& operator*() const noexcept { return *band_; }
    const BandRef* operator->() const noexcept { return band_; }
    iterator& operator++() noexcept {
      if (++band_ == band_end_) enter(chunk_ + 1);
      return *this;
    }
    iterator operator++(int) noexcept {
      iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const iterator& a, const iterator& b) noexcept { return a.band_ == b.band_; }

  private:
    friend class BandList;
    // Moves to the first band of chunk `c`, or to the end (band_ null).
    void enter(const ChunkRef* c) noexcept {
      chunk_ = c;
      if (c == chunk_end_) {
        band_ = band_end_ = nullptr;
        return;
      }
      const std::vector<BandRef>& b = c->chunk->bands();
      band_ = b.data();
      band_end_ = b.data() + b.size();
    }

    const ChunkRef* chunk_ = nullptr;
    const ChunkRef* chunk_end_ = nullptr;
    const BandRef* band_ = nullptr;  // null at the end
    const BandRef* band_end_ = nullptr;
  };

  iterator begin() const noexcept {
    iterator it;
    it.chunk_end_ = chunks_->data() + chunks_->size();
    it.enter(chunks_->data());
    return it;
  }
  iterator end() const noexcept { return {}; }
  bool empty() const noexcept { return chunks_->empty(); }
  std::size_t size() const noexcept {
    std::size_t n = 0;
    for (const ChunkRef& c : *chunks_) n += c.chunk->bands().size();
    return n;
  }
  // The i-th band; i must be below size().
  const BandRef& operator[](std::size_t i) const noexcept {
    for (const ChunkRef& c : *chunks_) {
      const std::vector<BandRef>& b = c.chunk->bands();
      if (i < b.size()) return b[i];
      i -= b.size();
    }
    return chunks_->back().chunk->bands().back();  // out of range: callers never ask
  }

private:
  friend class CellStore;
  explicit BandList(const std::vector<ChunkRef>& chunks) noexcept : chunks_(&chunks) {}
  const std::vector<ChunkRef>* chunks_;
};

// A cell with its position, as `take_range` returns it.
struct PlacedCell {
  uint32_t row = 0;
  uint32_t col = 0;
  Cell cell;
};

// What iterating a range yields: `cell` refers to a look at the cell that
// the entry holds (see CellPtr), so an entry may be copied but not assigned.
// `auto [row, col, cell]` binds the three.
class CellEntry {
  CellPtr held_;

public:
  uint32_t row;
  uint32_t col;
  const Cell& cell;

  CellEntry(uint32_t r, uint32_t c, const CellPtr& p) noexcept : held_(p), row(r), col(c), cell(*held_) {}
  CellEntry(const CellEntry& o) noexcept : held_(o.held_), row(o.row), col(o.col), cell(*held_) {}
  CellEntry& operator=(const CellEntry&) = delete;

  template <std::size_t I>
  decltype(auto) get() const noexcept {
    if constexpr (I == 0) {
      return row;
    } else if constexpr (I == 1) {
      return col;
    } else {
      return (cell);
    }
  }
};
class RowCellEntry {
  CellPtr held_;

public:
  uint32_t col;
  const Cell& cell;

  RowCellEntry(uint32_t c, const CellPtr& p) noexcept : held_(p), col(c), cell(*held_) {}
  RowCellEntry(const RowCellEntry& o) noexcept : held_(o.held_), col(o.col), cell(*held_) {}
  RowCellEntry& operator=(const RowCellEntry&) = delete;

  template <std::size_t I>
  decltype(auto) get() const noexcept {
    if constexpr (I == 0) {
      return col;
    } else {
      return (cell);
    }
  }
};

// The stored cells inside a range, row by row ascending, columns ascending
// within a row. Empty parts of the range cost nothing. The view reads the
// store it came from, which must not change while it is used.
class CellRangeView {
public:
  class iterator {
  public:
    using value_type = CellEntry;
    using difference_type = std::ptrdiff_t;

    CellEntry operator*() const noexcept {
      const detail::SlotView s = band_->band->slot(slot_);
      const uint32_t key = s.key();
      return CellEntry((band_->number << detail::kBandShift) | detail::key_row(key), detail::key_col(key), s.view());
    }
    iterator& operator++() {
      ++slot_;
      settle();
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) noexcept { return it.band_ == nullptr; }

  private:
    friend class CellRangeView;
    friend class RowCellsView;
    RowCellEntry row_entry() const noexcept {
      const detail::SlotView s = band_->band->slot(slot_);
      return RowCellEntry(detail::key_col(s.key()), s.view());
    }
    // Moves forward to the first cell inside the range, or to the end.
    void settle();
    // Steps to the next band, across a chunk boundary; null at the end.
    void next_band() noexcept;

    const ChunkRef* chunk_ = nullptr;
    const ChunkRef* chunk_end_ = nullptr;  // one past the last chunk that may hold cells
    const BandRef* band_ = nullptr;        // within *chunk_; null at the end
    const BandRef* band_end_ = nullptr;
    std::size_t slot_ = 0;
    RangeRef range_;
  };

  iterator begin() const;
  std::default_sentinel_t end() const noexcept { return {}; }

private:
  friend class CellStore;
  const ChunkRef* first_chunk_ = nullptr;
  const ChunkRef* chunk_end_ = nullptr;
  const BandRef* first_band_ = nullptr;  // the first band that may hold cells, within *first_chunk_
  RangeRef range_;
  bool empty_ = true;
};

// The stored cells of one row between two columns, ascending.
class RowCellsView {
public:
  class iterator {
  public:
    using value_type = RowCellEntry;
    using difference_type = std::ptrdiff_t;
    RowCellEntry operator*() const noexcept { return it_.row_entry(); }
    iterator& operator++() {
      ++it_;
      return *this;
    }
    void operator++(int) { ++it_; }
    friend bool operator==(const iterator& it, std::default_sentinel_t s) noexcept { return it.it_ == s; }

  private:
    friend class RowCellsView;
    CellRangeView::iterator it_;
  };

  iterator begin() const {
    iterator it;
    it.it_ = cells_.begin();
    return it;
  }
  std::default_sentinel_t end() const noexcept { return {}; }

private:
  friend class CellStore;
  CellRangeView cells_;
};

class CellStore {
public:
  CellStore() = default;

  // The cell at a position, or null.
  CellPtr get(uint32_t row, uint32_t col) const noexcept;
  // Writable access to the cell at a position, or null. On a hit the band is
  // made private first; a miss copies nothing. The cell is stored back as
  // the handle goes.
  CellHandle get_mut(uint32_t row, uint32_t col);
  // Stores the cell, replacing any cell there; an all-empty cell clears the
  // position instead. A position outside the sheet is ignored.
  void put(uint32_t row, uint32_t col, Cell cell);
  // Takes the cell out; emptied bands disappear. A miss copies nothing.
  std::optional<Cell> remove(uint32_t row, uint32_t col);
  // The cells of column `col` from row `first_row` down take the numbers
  // one a row, as `get_mut(row, col)->value = Value::number(n)` would give
  // each cell whose value is not equal to its number (value_equal): a
  // formula keeps its formula, a cell its style, a row without a cell stays
  // empty and rows past the sheet's last are dropped. A band none of whose
  // cells changes stays shared. One walk down the column: each chunk and
  // band is looked up once. Returns the number of cells written.
  std::size_t write_numbers_down(uint32_t col, uint32_t first_row, std::span<const double> numbers);
  // A cell is stored there and it has a value or a formula (a style alone
  // gives false).
  bool has_content(uint32_t row, uint32_t col) const noexcept;

  // The stored cells inside a range (the corners may come in either order).
  CellRangeView iter_range(const RangeRef& range) const noexcept;
  // The stored cells of one row between two columns inclusive.
  RowCellsView iter_row(uint32_t row, uint32_t first_col, uint32_t last_col) const noexcept;
  // Removes every cell inside the range; returns them in row-major order.
  std::vector<PlacedCell> take_range(const RangeRef& range);

  // The smallest range that holds every cell; none when the store is empty.
  std::optional<RangeRef> extent() const noexcept;

  // The moving operations. Cells only move towards higher rows or columns;
  // those pushed past row 1048575 or column 16383 are dropped, as are
  // all-empty cells (they are stored again as a write would). Bands that
  // neither lose nor gain a cell stay shared.
  // Every cell whose row >= at moves down by count rows.
  void insert_rows(uint32_t at, std::size_t count);
  // Every cell whose column >= at moves right by count columns.
  void insert_columns(uint32_t at, std::size_t count);
  // Cells of rows first..last (either order) whose column >= col move right.
  void shift_right(uint32_t first_row, uint32_t last_row, uint32_t col, std::size_t count);
  // Cells of columns first..last (either order) whose row >= row move down.
  void shift_down(uint32_t first_col, uint32_t last_col, uint32_t row, std::size_t count);

  // Rows first..first + n - 1 (n = source.size()) take, between columns c1
  // and c2 (either order), the cells row first + source[i] held there
  // before the call; their other cells stay. A line whose source is itself
  // is left alone, and a band none of whose rows changes keeps its block.
  // `adjust(cell, from_row, to_row, col)` is called for every moved cell
  // that holds a formula, on the new copy. All-empty cells are dropped, as a
  // write drops them. Sources past the sheet's rows read as empty rows.
  template <class Adjust>
  void permute_rows(uint32_t first, const std::vector<uint32_t>& source, uint32_t c1, uint32_t c2, Adjust&& adjust) {
    using A = std::remove_reference_t<Adjust>;
    permute_rows_with(first, source, c1, c2,
                      [](void* ctx, Cell& cell, uint32_t from, uint32_t to, uint32_t col) {
                        (*static_cast<A*>(ctx))(cell, from, to, col);
                      },
                      const_cast<void*>(static_cast<const void*>(&adjust)));
  }

  // The positions whose cells differ between this store and `other`:
  // ascending by band; within a band first this store's changed and removed
  // cells, then the cells only `other` has, each in row-major order. Bands
  // both stores share are skipped without a look inside.
  std::vector<CellRef> changed_cells(const CellStore& other) const;

  // Moves every cell of `later` into this store, as putting them one by one
  // in row-major order would, when each of them comes after every cell of
  // this store in row-major order; false, with both stores unchanged,
  // otherwise. Bands past this store's last band change hands whole (for
  // readers that fill the stores of a file's parts side by side).
  bool append_store(CellStore&& later);

  // Number of stored cells.
  std::size_t len() const noexcept { return len_; }
  bool empty() const noexcept { return len_ == 0; }
  // The bands in ascending order (read-only; for writers and tests).
  BandList bands() const noexcept { return BandList(chunks_); }
  // Whether the band `number` and its chunk are this store's alone, so a
  // write of values into the band copies and moves nothing (false for a
  // band not stored).
  bool owns_band(uint32_t number) const noexcept;
  // Calls f(row, col, cell) for each formula cell, in row-major order. A
  // formula cell lives in a block of its own, so the plain cells around it
  // are passed over unread.
  template <class F>
  void for_each_formula_cell(F&& f) const {
    any_formula_cell([&](uint32_t row, uint32_t col, const Cell& cell) {
      f(row, col, cell);
      return false;
    });
  }
  // As for_each_formula_cell, stopping at the first cell for which f
  // answers true; whether there was one.
  template <class F>
  bool any_formula_cell(F&& f) const {
    for (const BandRef& ref : bands()) {
      const Band& band = *ref.band;
      // The slots walked as an array (a run holds numbers only): a sheet
      // of a million plain values is walked at each open more than once.
      const detail::CellSlot* slots = band.slot_data();
      // A band its appender found free of formulas (a file's constants) is
      // passed over unread.
      if (!slots || band.formula_column(ref.number).state == detail::FormulaColumn::kNone) continue;
      for (std::size_t i = 0, n = band.size(); i < n; ++i) {
        const detail::SlotView& slot = slots[i];
        if (!slot.has_formula()) continue;
        if (f((ref.number << detail::kBandShift) | detail::key_row(slot.key()), detail::key_col(slot.key()),
              slot.block_cell()))
          return true;
      }
    }
    return false;
  }
  // The chunks in ascending order (read-only; for tests of sharing).
  const std::vector<ChunkRef>& chunks() const noexcept { return chunks_; }
  // The band block of a band number, or null.
  const Band* band(uint32_t number) const noexcept;
  // The chunk block of a chunk number (band number / 64), or null.
  const BandChunk* chunk(uint32_t number) const noexcept;

  // Checks every invariant of the header comment; the first fault found.
  std::expected<void, std::string> check_invariants() const;

private:
  friend class CellWriter;
  friend class CellAppender;
  // The band reference of a band number, or null.
  const BandRef* find_band(uint32_t number) const noexcept;
  void permute_rows_with(uint32_t first, const std::vector<uint32_t>& source, uint32_t c1, uint32_t c2,
                         void (*adjust)(void*, Cell&, uint32_t, uint32_t, uint32_t), void* context);
  void move_rows_down(uint32_t from_row, std::size_t count, uint32_t first_col, uint32_t last_col);
  void move_cols_right(uint32_t first_row, uint32_t last_row, uint32_t from_col, std::size_t count);
  static void flatten_chunks(std::vector<ChunkRef>& chunks, uint32_t first, std::vector<BandRef>& above,
                             std::vector<BandRef>& rest);
  static void regroup_chunks(std::vector<BandRef>&& bands, std::vector<ChunkRef>& old_chunks,
                             std::vector<ChunkRef>& out);
  // A chunk's band list and the slots of one of its bands, for writing: the
  // chunk made private first, then the band, a run turned into slots.
  static std::pair<std::vector<BandRef>&, detail::BandSlots&> own_band(ChunkRef& chunk, std::size_t band);
  // Offers each band of rows first_row..last_row (kMaxRow at most), still
  // shared, to `changes(base, band)`; where it answers true, makes the chunk
  // and the band private and hands the slots to `edit(base, slots)`. A band
  // left empty goes, and a chunk left without bands.
  template <class Changes, class Edit>
  void edit_bands(uint32_t first_row, uint32_t last_row, Changes&& changes, Edit&& edit);

  std::vector<ChunkRef> chunks_;
  std::size_t len_ = 0;
};

// Writable access to many cells of a store, for writers that go in (row,
// col) order or close to it: the cells of one band cost one search of the
// chunk and band lists, and each next cell a short forward scan from the
// slot after the last hit (a bisection of the band when it is not there).
// `get_mut` answers as CellStore::get_mut does: a miss copies nothing, a hit
// makes the chunk and then the band private first if they are shared.
//
// The remembered band is written in place only while its chunk and the band
// itself are still unique (two counter loads per write): a copy of the store
// taken between two writes shares them again, and the next write then goes
// through the full lookup and copies them as any write would.
//
// Valid while the store changes through this writer only; copies of the
// store may come and go. After any other change (put, remove, get_mut,
// take_range, the moving operations, assigning to the store) call `reset`
// before the next write: the remembered blocks may have gone. The returned
// cell may be written until the next call.
class CellWriter {
public:
  CellHandle get_mut(CellStore& store, uint32_t row, uint32_t col) {
    if (row > kMaxRow || col > kMaxCol) return nullptr;
    if (&store != store_ || (row >> detail::kBandShift) != number_ || !band_ || chunk_->use_count() != 1 ||
        band_->use_count() != 1) [[unlikely]] {
      return enter(store, row, col);
    }
    return find_in_band(detail::slot_key(row & (detail::kBandRows - 1), col));
  }
  // Forgets the remembered band; the next write searches the store again.
  void reset() noexcept {
    store_ = nullptr;
    chunk_ = nullptr;
    band_ = nullptr;
    next_ = 0;
  }

private:
  static constexpr std::size_t kScan = 4;
  // The full lookup; remembers the band on a hit, forgets it on a miss.
  CellHandle enter(CellStore& store, uint32_t row, uint32_t col);
  // The cell with this key in the remembered band: from the slot after the
  // last hit, a slot ordered after the key ends the scan; else a bisection.
  CellHandle find_in_band(uint32_t key) {
    const detail::BandSlots& s = band_->slots_;
    const std::size_t size = s.size();
    std::size_t i = next_ < size && s[next_].key() <= key ? next_ : size;
    for (std::size_t end = size - i < kScan ? size : i + kScan; i < end; ++i) {
      if (s[i].key() == key) return hit(i);
      if (s[i].key() > key) return miss(i);
    }
    std::size_t lo = 0, hi = size;
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (s[mid].key() < key) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo < size && s[lo].key() == key ? hit(lo) : miss(lo);
  }
  CellHandle hit(std::size_t i) {
    next_ = i + 1;
    return CellHandle(band_->slots_.written()[i]);
  }
  CellHandle miss(std::size_t i) noexcept {
    next_ = i;
    return {};
  }

  CellStore* store_ = nullptr;
  uint32_t number_ = 0;              // the remembered band's number
  const BandChunk* chunk_ = nullptr;  // its chunk, private when remembered
  Band* band_ = nullptr;              // null: nothing remembered
  std::size_t next_ = 0;              // the slot after the last hit, or where the last miss would go
};

// Stores cells that arrive in order, row by row and columns ascending within
// a row, as every file reader delivers them. `append` answers exactly as
// CellStore::put does; a cell that comes after the last one of the band
// written last is pushed onto that band without searching the chunk and
// band lists, and a band the appender starts is given at once the room of
// the band before it (rows of a file tend to hold the same number of
// cells), so it is not regrown cell by cell. Any other cell goes through
// `put`.
//
// A band whose first cell is a plain number starts as a run (see Band) and
// stays one while the numbers fill its rectangle row by row with one
// style: 8 bytes a cell. The first cell that breaks the run turns the band
// into slots; once that happened, the next bands start as slots (the rows
// mix numbers with other cells).
//
// The remembered band is used only while it is still the store's last band
// and it and its chunk are private, all checked on every call against the
// store itself: other writes to the store between two calls (a style set,
// a picture placed, a copy taken) are allowed and cost the next call one
// ordinary `put`. A `sole` appender is told instead that the store changes
// through it alone while it is used (a reader filling the sheet it has just
// made, which nobody else sees yet): the band it remembers, made private
// and last by its own `put`, then stays so, and the calls do not ask again.
class CellAppender {
public:
  // `width`: the columns a row of the input is expected to span (a file's
  // declared dimension), 0 when unknown; it sizes the first band only.
  explicit CellAppender(uint32_t width = 0) noexcept : width_(width) {}
  // An appender for a store that nothing else writes, copies or assigns to
  // while the appender is used.
  static CellAppender sole(uint32_t width = 0) noexcept {
    CellAppender a(width);
    a.sole_ = true;
    return a;
  }

  void append(CellStore& store, uint32_t row, uint32_t col, Cell&& cell) {
    if (band_ && &store == store_ && (row >> detail::kBandShift) == number_ && !cell.is_blank() &&
        col <= kMaxCol && (sole_ || still_last(store))) [[likely]] {
      detail::BandSlots& s = band_->slots_.appended();
      const uint32_t key = detail::slot_key(row & (detail::kBandRows - 1), col);
      if (detail::has_room(s) && s.back().key() < key) {
        if (cell.formula) note_formula(key, *cell.formula);
        s.emplace_back(std::move(cell), key);
        ++store.len_;
        return;
      }
      // A run band has no room for slots.
      if (s.capacity() == 0) return append_to_run(store, row, col, std::move(cell));
    }
    append_slow(store, row, col, std::move(cell));
  }
  // As `append(store, row, col, Cell::from_value(Value::number(d)))`: the
  // number goes straight onto the remembered band, a run or slots, without
  // a cell made and dropped on the way.
  [[gnu::always_inline]] void append_number(CellStore& store, uint32_t row, uint32_t col, double d) {
    if (holds_last(store, row, col)) [[likely]] {
      Band& band = *band_;
      detail::BandSlots& s = band.slots_.appended();  // a number: the band's formulas stay
      const uint32_t key = detail::slot_key(row & (detail::kBandRows - 1), col);
      if (detail::has_room(s)) {
        if (s.back().key() < key) {
          s.emplace_back(d, key);
          ++store.len_;
          return;
        }
      } else if (s.capacity() == 0) {
        auto& p = band.run_.payloads;
        constexpr uint32_t kTag = uint32_t(ValueKind::Number) << detail::kKindShift;  // style 0
        if (detail::has_room(p) && band.run_takes(key, kTag)) {
          band.run_step(key);
          ++store.len_;
          p.push_back(std::bit_cast<uint64_t>(d));  // within the room: no allocation
          return;
        }
      }
    }
    append_number_slow(store, row, col, d);
  }
  // As `append` of a cell holding the formula alone (an empty value, style
  // 0): its block is made around the formula in the band's next slot.
  [[gnu::always_inline]] void append_formula(CellStore& store, uint32_t row, uint32_t col,
                                             Shared<Formula>&& formula) {
    if (holds_last(store, row, col)) [[likely]] {
      detail::BandSlots& s = band_->slots_.appended();
      const uint32_t key = detail::slot_key(row & (detail::kBandRows - 1), col);
      if (detail::has_room(s) && s.back().key() < key && formula) {
        note_formula(key, *formula);
        // The block is made before the slot: the room is there, so nothing
        // can fail once the slot is pushed.
        s.emplace_back(detail::CellBlock::around(std::move(formula)), key);
        ++store.len_;
        return;
      }
    }
    append_formula_slow(store, row, col, std::move(formula));
  }

private:
  // The cell goes after the remembered band's last cell or nowhere near
  // it: the band is this store's last, private, and holds the row (a
  // remembered store always comes with its band).
  [[gnu::always_inline]] bool holds_last(const CellStore& store, uint32_t row, uint32_t col) const noexcept {
    return &store == store_ && (row >> detail::kBandShift) == number_ && col <= kMaxCol &&
           (sole_ || still_last(store));
  }
  // The remembered band's formulas (detail::FormulaColumn) with one more,
  // the record `f` going into the slot of `key` after its last: still one
  // column of one shape, each at its own cell, or no longer known.
  void note_formula(uint32_t key, const Formula& f) noexcept {
    note_formula(band_->slots_.appended_column(), number_, key, f);
  }
  static void note_formula(detail::FormulaColumn& known, uint32_t number, uint32_t key, const Formula& f) noexcept {
    using detail::FormulaColumn;
    const uint32_t r = detail::key_row(key), col = detail::key_col(key);
    const CellRef own{(number << detail::kBandShift) | r, col};
    if (known.state == FormulaColumn::kColumn) [[likely]] {
      if (known.last + 1u == r && known.col == col && f.holds_shape_at(known.shape, own)) [[likely]] {
        known.last = uint8_t(r);
      } else {
        known.state = FormulaColumn::kUnknown;
      }
      return;
    }
    if (known.state == FormulaColumn::kUnknown) return;
    CellRef at;
    const FormulaTree* shape = f.shape(at);
    if (shape && f.holds_shape_at(shape, own)) {
      known = FormulaColumn{shape, uint16_t(number), uint16_t(col), uint8_t(r), uint8_t(r), FormulaColumn::kColumn};
    } else {
      known.state = FormulaColumn::kUnknown;
    }
  }
  [[gnu::noinline]] void append_number_slow(CellStore& store, uint32_t row, uint32_t col, double d);
  [[gnu::noinline]] void append_formula_slow(CellStore& store, uint32_t row, uint32_t col, Shared<Formula>&& formula);
  // The remembered band is still the store's last band, in its last chunk,
  // and both are private.
  bool still_last(const CellStore& store) const noexcept {
    if (store.chunks_.empty()) return false;
    const ChunkRef& c = store.chunks_.back();
    if (c.chunk.get() != chunk_ || c.chunk->use_count() != 1) return false;
    const BandRef& b = chunk_->bands_.back();
    return b.band.get() == band_ && b.number == number_ && band_->use_count() == 1;
  }
  void append_slow(CellStore& store, uint32_t row, uint32_t col, Cell&& cell);
  // The remembered band is a run, checked as `append` checks it before
  // pushing a slot: the cell goes onto it when it continues the run, else
  // through append_slow.
  void append_to_run(CellStore& store, uint32_t row, uint32_t col, Cell&& cell);
  // The rest of append_to_run: a large style, a run out of room, a cell
  // that breaks the run.
  void append_to_run_rarely(CellStore& store, uint32_t row, uint32_t col, Cell&& cell);
  // The kind and style bits a run holds the cell with: a plain number whose
  // style has a code; 0 for any other cell.
  static uint32_t number_tag(const Cell& c) noexcept {
    uint32_t code;
    if (!c.value.is_number() || c.formula || !detail::style_code(c.style, code)) return 0;
    return uint32_t(ValueKind::Number) << detail::kKindShift | code << detail::kStyleShift;
  }

  CellStore* store_ = nullptr;  // set exactly while band_ is
  const BandChunk* chunk_ = nullptr;
  Band* band_ = nullptr;  // null: nothing remembered
  uint32_t number_ = 0;
  uint32_t width_ = 0;
  // The cells of the last band the appender filled, and its number.
  std::size_t last_size_ = 0;
  uint32_t last_number_ = 0;
  bool has_last_ = false;
  // The band being filled started as a run; a run broken by a cell it could
  // not hold stops the next bands from starting as runs.
  bool started_run_ = false;
  bool runs_break_ = false;
  bool sole_ = false;  // the store changes through this appender only
};

}  // namespace tavix

template <>
struct std::tuple_size<tavix::CellEntry> : std::integral_constant<std::size_t, 3> {};
template <>
struct std::tuple_element<0, tavix::CellEntry> { using type = uint32_t; };
template <>
struct std::tuple_element<1, tavix::CellEntry> { using type = uint32_t; };
template <>
struct std::tuple_element<2, tavix::CellEntry> { using type = const tavix::Cell; };
template <>
struct std::tuple_size<tavix::RowCellEntry> : std::integral_constant<std::size_t, 2> {};
template <>
struct std::tuple_element<0, tavix::RowCellEntry> { using type = uint32_t; };
template <>
struct std::tuple_element<1, tavix::RowCellEntry> { using type = const tavix::Cell; };
