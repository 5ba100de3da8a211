#include "sheet/model/formula.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <ostream>
#include <vector>

#include "common/memory/record_pool.h"
#include "sheet/model/file_formula.h"
#include "sheet/model/formula_shapes.h"

namespace tavix {

namespace {

constinit std::atomic<ShapeShift> g_shift{nullptr};
constinit std::atomic<ShapeTextMaker> g_text_maker{nullptr};

// A million formula cells hold a million records: a record is 32 bytes,
// and an anchor's column index fits its 16 bits.
static_assert(sizeof(Formula) == 32);
static_assert(kColCount <= 65536);

// The table of array ranges: chunks that never move, so a range is read
// without a lock; entries are taken and given back under one.
constexpr uint32_t kRangesPerChunk = 4096;
constexpr uint32_t kRangeChunks = 16384;
struct RangeTable {
  std::mutex mutex;
  std::atomic<RangeRef*> chunks[kRangeChunks] = {};
  uint32_t next = 1;  // 0 stands for no range
  std::vector<uint32_t> free;
};
// Never destroyed: records may still be released by static destructors.
RangeTable& range_table() {
  static RangeTable* const table = new RangeTable;
  return *table;
}

// Records come from the record pool (common/memory/record_pool.h): a
// record costs a pop or a bump without a lock.
static_assert(alignof(Formula) <= alignof(void*));
using FormulaPool = RecordPool<sizeof(Formula)>;

}  // namespace

std::ostream& operator<<(std::ostream& out, const ShortText& t) { return out << t.view(); }

namespace formula_fields {

uint32_t new_range(const RangeRef& r) {
  RangeTable& t = range_table();
  const std::lock_guard lock(t.mutex);
  uint32_t id;
  if (!t.free.empty()) {
    id = t.free.back();
    t.free.pop_back();
  } else {
    if (t.next / kRangesPerChunk >= kRangeChunks) throw std::bad_alloc();
    id = t.next;
    std::atomic<RangeRef*>& chunk = t.chunks[id / kRangesPerChunk];
    if (!chunk.load(std::memory_order_relaxed)) chunk.store(new RangeRef[kRangesPerChunk], std::memory_order_release);
    ++t.next;
  }
  range(id) = r;
  return id;
}

RangeRef& range(uint32_t id) noexcept {
  return range_table().chunks[id / kRangesPerChunk].load(std::memory_order_acquire)[id % kRangesPerChunk];
}

void free_range(uint32_t id) noexcept {
  RangeTable& t = range_table();
  const std::lock_guard lock(t.mutex);
  try {
    t.free.push_back(id);
  } catch (...) {
    // The entry stays taken: a range's worth of memory, nothing more.
  }
}

namespace {
// The pools of short text blocks: 24 bytes hold `A1000000*2+1`, 32 bytes
// `SUM(A999901:A1000000)`.
using ShortBlocks = RecordPool<24>;
using LongerBlocks = RecordPool<32>;
}  // namespace

char* new_text_block(std::string_view s) {
  const std::size_t bytes = sizeof(uint32_t) + s.size() + 1;
  char* block = bytes <= 24   ? static_cast<char*>(ShortBlocks::allocate())
                : bytes <= 32 ? static_cast<char*>(LongerBlocks::allocate())
                              : new char[bytes];
  const auto n = uint32_t(s.size());
  std::memcpy(block, &n, sizeof n);
  if (!s.empty()) std::memcpy(block + sizeof n, s.data(), s.size());
  block[sizeof n + s.size()] = '\0';
  return block;
}

void free_text_block(const char* block) noexcept {
  uint32_t n;
  std::memcpy(&n, block, sizeof n);
  const std::size_t bytes = sizeof(uint32_t) + n + 1;
  char* b = const_cast<char*>(block);
  if (bytes <= 24) {
    ShortBlocks::release(b);
  } else if (bytes <= 32) {
    LongerBlocks::release(b);
  } else {
    delete[] b;
  }
}

char* make_shape_text(const FormulaTree* shape, CellRef anchor) {
  // The shape keeps the test its records' texts are made with: made once,
  // read by any thread (a test writes texts without changing).
  const FormulaTree::Attachment* kept = shape->attachment();
  if (!kept) {
    const ShapeTextMaker make = g_text_maker.load(std::memory_order_acquire);
    if (std::unique_ptr<ShapeText> test = make ? make(*shape) : nullptr) kept = shape->attach(std::move(test));
  }
  // The text a shape's test passes at a cell is the one its test writes
  // there: the same pieces, each reference in its one spelling.
  thread_local std::string out;
  if (kept && static_cast<const ShapeText*>(kept)->copied_text(anchor, anchor, out)) return new_text_block(out);
  const ShapeShift shift = g_shift.load(std::memory_order_acquire);
  std::unique_ptr<FormulaTree> tree = shift ? shift(shape->clone(), int64_t(anchor.row), int64_t(anchor.col)) : nullptr;
  return new_text_block(tree ? print_formula_tree(*tree) : std::string());
}

}  // namespace formula_fields

void* Formula::operator new(std::size_t size) { return FormulaPool::allocate(size); }
void Formula::operator delete(void* p, std::size_t size) noexcept { FormulaPool::release(p, size); }

void install_shape_shift(ShapeShift shift) noexcept { g_shift.store(shift, std::memory_order_release); }
void install_shape_text(ShapeTextMaker make) noexcept { g_text_maker.store(make, std::memory_order_release); }

void ShapeText::keep(const char* t, std::size_t length, CellRef at, std::vector<Run>& found) const noexcept {
  try {
    last_.assign(t, length);
    runs_.swap(found);
    last_at_ = at;
    have_last_ = true;
  } catch (...) {
    have_last_ = false;
  }
}

bool ShapeText::longer_rows(std::size_t k, CellRef at) const noexcept {
  // 9...9 up to 10...0: a digit more, and every run after it stands a byte
  // further on.
  uint32_t shift = 0;
  for (; k < runs_.size(); ++k) {
    Run& r = runs_[k];
    r.begin += shift;
    char* digits = last_.data() + r.begin;
    if (shift != 0) {
      if (r.length == 7 && std::memcmp(digits, "1048576", 7) == 0) return false;
      uint32_t i = r.length;
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i > 0) {
        ++digits[i - 1];
        continue;
      }
    }
    try {
      last_.insert(last_.begin() + r.begin, '1');
    } catch (...) {
      return false;
    }
    ++r.length;
    ++shift;
  }
  last_at_ = at;
  have_last_ = true;
  return true;
}

Shared<FormulaTree> FormulaShapes::remember(Shared<FormulaTree> shape) {
  // Its own slot when it is there, else the oldest, makes room at the front.
  std::size_t i = 0;
  while (i + 1 < kRecent && recent_[i].shape && recent_[i].shape.get() != shape.get()) ++i;
  Recent entry = recent_[i].shape.get() == shape.get() ? std::move(recent_[i]) : Recent{shape, nullptr};
  if (!entry.text) {
    // A shape coming back keeps the test it had.
    if (auto t = texts_.find(shape.get()); t != texts_.end()) entry.text = t->second.get();
  }
  for (; i > 0; --i) recent_[i] = std::move(recent_[i - 1]);
  recent_[0] = std::move(entry);
  return shape;
}

Shared<FormulaTree> FormulaShapes::intern(std::unique_ptr<FormulaTree> shape) {
  bool met_before = false;
  return intern(std::move(shape), met_before);
}

Shared<FormulaTree> FormulaShapes::intern(std::unique_ptr<FormulaTree> shape, bool& met_before) {
  met_before = false;
  if (!shape) return {};
  for (const Recent& known : recent_) {
    if (!known.shape) break;
    if (known.shape->equals(*shape)) {
      met_before = true;
      return remember(known.shape);
    }
  }
  auto [it, fresh] = by_text_.try_emplace(print_formula_tree(*shape));
  if (fresh) {
    it->second = Shared<FormulaTree>(shape.release());
    return remember(it->second);
  }
  // Shapes that print alike are equal but for what the printer writes one
  // way (a number's spelling); such a shape simply stays unshared.
  if (it->second->equals(*shape)) {
    met_before = true;
    return remember(it->second);
  }
  return Shared<FormulaTree>(shape.release());
}

Shared<FormulaTree> FormulaShapes::match(std::string_view text, CellRef at) {
  // The shape found is the first recent one.
  return find(text, at) ? recent_[0].hand_out() : Shared<FormulaTree>();
}

const FormulaTree* FormulaShapes::take_quoted(std::string_view rest, CellRef at, std::size_t& length) {
  // Down a filled column the shape of the row above is first, and its
  // test answers for the row below without a call.
  if (const ShapeText* first = recent_[0].text; first && first->quoted_below(rest, at, length)) {
    if (length != 0) return recent_[0].hand_out_count();
    return take_quoted_from(1, rest, at, length);
  }
  return take_quoted_from(0, rest, at, length);
}

const FormulaTree* FormulaShapes::take_quoted_from(std::size_t i, std::string_view rest, CellRef at,
                                                   std::size_t& length) {
  for (; i < kRecent; ++i) {
    const Recent& known = recent_[i];
    if (!known.shape) break;
    if (!known.text) continue;
    length = known.text->matches_quoted(rest, at);
    if (length == 0) continue;
    if (i != 0) remember(known.shape);
    return recent_[0].hand_out_count();
  }
  return nullptr;
}

const FormulaTree* FormulaShapes::find(std::string_view text, CellRef at) {
  for (std::size_t i = 0; i < kRecent; ++i) {
    const Recent& known = recent_[i];
    if (!known.shape) break;
    if (!known.text || !known.text->matches(text, at)) continue;
    // Down a filled column the shape of the row above is first already.
    if (i != 0) remember(known.shape);
    return recent_[0].shape.get();
  }
  return nullptr;
}

void FormulaShapes::learn_text(const Shared<FormulaTree>& shape) {
  const ShapeTextMaker make = g_text_maker.load(std::memory_order_acquire);
  if (!make || !shape) return;
  // A shape is tried once: one met a million times without a test (a text
  // the printer spells otherwise) must not pay for the attempt each time.
  auto [it, fresh] = texts_.try_emplace(shape.get());
  if (!fresh) return;
  it->second = make(*shape);
  if (recent_[0].shape.get() == shape.get()) recent_[0].text = it->second.get();
}

const ShapeText* FormulaShapes::text_test(const Shared<FormulaTree>& shape) {
  const ShapeTextMaker make = g_text_maker.load(std::memory_order_acquire);
  if (!make || !shape) return nullptr;
  if (shape.get() == last_tested_) return last_test_;
  auto [it, fresh] = texts_.try_emplace(shape.get());
  if (fresh) {
    it->second = make(*shape);
    // The test is keyed by the shape's address: the shape must outlive it.
    kept_.push_back(shape);
  }
  last_tested_ = shape.get();
  last_test_ = it->second.get();
  return last_test_;
}

Shared<FormulaTree> FormulaShapes::shape_of(const Formula& source, CellRef from) {
  CellRef anchor;
  if (const FormulaTree* own = source.shape(anchor); own && anchor == from) {
    // Trees are counted in place: one more handle on the record's shape.
    return Shared<FormulaTree>(const_cast<FormulaTree*>(own));
  }
  const ShapeShift shift = g_shift.load(std::memory_order_acquire);
  if (!shift) return {};
  // Typed formulas copied down a column have no shape of their own; their
  // text tells whether the one met last fits, before any tree is copied.
  if (Shared<FormulaTree> known = match(source.text, from)) return known;
  std::unique_ptr<FormulaTree> tree = source.parsed();
  if (!tree) return {};
  std::unique_ptr<FormulaTree> shape = shift(std::move(tree), -int64_t(from.row), -int64_t(from.col));
  if (!shape) return {};
  return intern(std::move(shape));
}

std::optional<Formula> FormulaShapes::copied(const Shared<FormulaTree>& shape, CellRef from, CellRef to) {
  const ShapeText* test = text_test(shape);
  if (test == nullptr) return std::nullopt;
  // The text written for the copy is the shape's text at `to`, which the
  // record makes when read.
  if (!test->copied_text(from, to, copy_text_)) return std::nullopt;
  return Formula::shaped(shape, to, std::nullopt);
}

Formula formula_from_file(std::string text, std::optional<RangeRef> array) {
  auto tree = parse_formula_text(text);
  if (!tree) return Formula::from_text(std::move(text), array);
  Formula f = Formula::from_tree(std::move(*tree));
  // The file's own spelling, not the printer's: shown and written back.
  f.text = std::move(text);
  f.array = array;
  return f;
}

Formula formula_from_file(std::string text, CellRef at, FormulaShapes* shapes, std::optional<RangeRef> array) {
  const ShapeShift shift = g_shift.load(std::memory_order_acquire);
  if (!shapes || !shift) return formula_from_file(std::move(text), array);
  const bool at_a1 = at.row == 0 && at.col == 0;
  if (!at_a1) {
    // The common case of a file: the row above had this shape.
    if (Shared<FormulaTree> known = shapes->match(text, at)) return Formula::shaped(std::move(known), at, array);
  }
  auto tree = parse_formula_text(text);
  if (!tree) return Formula::from_text(std::move(text), array);
  std::unique_ptr<FormulaTree> shape = shift(std::move(*tree), -int64_t(at.row), -int64_t(at.col));
  if (!shape) return formula_from_file(std::move(text), array);
  // A shape anchored at A1 is the absolute tree itself.
  if (at_a1) {
    Formula f = Formula::from_tree(std::move(shape));
    f.text = std::move(text);
    f.array = array;
    return f;
  }
  bool met_before = false;
  Shared<FormulaTree> interned = shapes->intern(std::move(shape), met_before);
  // Only a shape met twice is worth its text test.
  if (met_before) shapes->learn_text(interned);
  return Formula::anchored(std::move(interned), at, std::move(text), array);
}

Shared<Formula> shared_formula_from_file(std::string_view text, CellRef at, FormulaShapes* shapes) {
  // Down a filled column the text has the shape of the row above: the
  // record is built in its block, with no tree, no text (it is made from
  // the shape when read) and no handle on the shape but the record's.
  if (shapes && (at.row != 0 || at.col != 0) && g_shift.load(std::memory_order_acquire)) {
    if (Shared<FormulaTree> known = shapes->match(text, at)) {
      return Shared<Formula>::adopt_new(new Formula(at, std::move(known)));
    }
  }
  return Shared<Formula>::adopt_new(new Formula(formula_from_file(std::string(text), at, shapes)));
}

// Down a filled column this is the whole read of a formula: the shapes'
// test and the record's building are one body, with no call between.
[[gnu::flatten]] Shared<Formula> quoted_formula_from_file(std::string_view rest, CellRef at,
                                                          FormulaShapes* shapes, std::size_t& length) {
  // At A1 a shape is the absolute tree, which the record keeps as such.
  if (!shapes || (at.row == 0 && at.col == 0) || !g_shift.load(std::memory_order_acquire)) return {};
  const FormulaTree* known = shapes->take_quoted(rest, at, length);
  if (!known) return {};
  try {
    return Shared<Formula>::adopt_new(new Formula(at, known));
  } catch (...) {
    Shared<FormulaTree>::adopt(const_cast<FormulaTree*>(known));  // the count goes back
    throw;
  }
}

const FormulaTree* shared_shape_of(const Formula& f) noexcept {
  CellRef anchor;
  return f.shape(anchor);
}

Formula Formula::parse_input(std::string_view input) {
  if (!input.empty() && input.front() == '=') input.remove_prefix(1);
  auto tree = parse_formula_text(input);
  if (!tree) return from_text(std::string(input));
  return from_tree(std::move(*tree));
}

Formula Formula::from_tree(std::unique_ptr<FormulaTree> tree) {
  Formula f;
  if (!tree) return f;
  f.text = print_formula_tree(*tree);
  f.tree_ = Shared<FormulaTree>(tree.release());
  return f;
}

Formula Formula::anchored(Shared<FormulaTree> shape, CellRef anchor, std::string text,
                          std::optional<RangeRef> array) {
  Formula f;
  ShortText own(text, anchor);
  f.text.take(own);
  f.array = array;
  f.tree_ = std::move(shape);
  return f;
}

Formula Formula::shaped(Shared<FormulaTree> shape, CellRef anchor, std::optional<RangeRef> array) {
  Formula f(anchor, std::move(shape));
  f.array = array;
  return f;
}

std::unique_ptr<FormulaTree> Formula::absolute() const {
  const ShapeShift shift = g_shift.load(std::memory_order_acquire);
  if (!shift) return nullptr;
  const CellRef at = anchor();
  return shift(tree_->clone(), int64_t(at.row), int64_t(at.col));
}

Formula Formula::from_text(std::string text, std::optional<RangeRef> array) {
  Formula f;
  f.text = std::move(text);
  f.array = array;
  return f;
}

std::unique_ptr<FormulaTree> Formula::parsed() const {
  if (tree_) {
    if (auto copy = is_anchored() ? absolute() : tree_->clone()) return copy;
  }
  auto tree = parse_formula_text(text);
  if (!tree) return nullptr;
  return std::move(*tree);
}

Shared<FormulaTree> Formula::shared_tree() const {
  if (is_anchored()) {
    // Built on demand for this caller, never kept: the record stays as it is.
    if (auto tree = absolute()) return Shared<FormulaTree>(tree.release());
  } else if (tree_) {
    return tree_;
  }
  auto tree = parse_formula_text(text);
  if (!tree) return {};
  return Shared<FormulaTree>(tree->release());
}

bool operator==(const Formula& a, const Formula& b) {
  if (&a == &b) return true;
  // Texts made from one shape at one anchor are one text: neither is made.
  if (a.text.from_shape() && b.text.from_shape() && a.tree_ == b.tree_ && a.anchor() == b.anchor()) {
    return a.array == b.array;
  }
  if (!(a.text == b.text && a.array == b.array)) return false;
  if (!a.is_anchored() && !b.is_anchored()) return formula_trees_equal(a.tree_.get(), b.tree_.get());
  if (a.anchor() == b.anchor()) return formula_trees_equal(a.tree_.get(), b.tree_.get());
  // An anchored tree compares as the absolute tree it stands for, whichever
  // side it is on.
  const std::unique_ptr<FormulaTree> mine = a.is_anchored() ? a.absolute() : nullptr;
  const std::unique_ptr<FormulaTree> theirs = b.is_anchored() ? b.absolute() : nullptr;
  return formula_trees_equal(a.is_anchored() ? mine.get() : a.tree_.get(),
                             b.is_anchored() ? theirs.get() : b.tree_.get());
}

}  // namespace tavix
