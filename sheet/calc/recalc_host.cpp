#include "sheet/calc/recalc_host.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <limits>
#include <unordered_map>

#include "sheet/calc/cell_eval.h"

namespace tavix {

namespace {

uint32_t spill_end(uint32_t start, size_t count) noexcept {
  const uint64_t n = count == 0 ? 1 : count;
  const uint64_t end = uint64_t(start) + n - 1;
  return end > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(end);
}

}  // namespace

SpillArea spill_area_of(uint32_t row, uint32_t col, const Array& array) noexcept {
  return {row, col, spill_end(row, array.rows), spill_end(col, array.cols)};
}

// --- PassCells

inline uint32_t PassCells::form_of(const Form& form) {
  uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(form.root)) ^ (uint64_t(form.sheet) << 40) ^
               (uint64_t(form.col) << 20) ^ (uint64_t(form.at_cell) << 1) ^ uint64_t(form.array_formula);
  h ^= (uint64_t(form.anchor.row) << 24) ^ (uint64_t(form.anchor.col) << 4);
  h *= 0x9E3779B97F4A7C15ull;
  CachedForm& slot = form_cache_[size_t(h >> 58) % kFormCache];
  if (slot.index != UINT32_MAX && slot.form == form) return slot.index;
  slot.form = form;
  slot.index = uint32_t(forms_.size());
  forms_.push_back(form);
  return slot.index;
}

void PassCells::set_value(PassCell& c, const Value& v) {
  switch (v.kind()) {
    case ValueKind::Number:
      clear_value(c);
      c.payload = std::bit_cast<uint64_t>(v.as_number());
      return;
    case ValueKind::Bool:
      clear_value(c);
      c.kind = kBool;
      c.payload = v.as_bool() ? 1 : 0;
      return;
    case ValueKind::Error:
      clear_value(c);
      c.kind = kError;
      c.payload = uint64_t(v.as_error());
      return;
    default: break;
  }
  if (c.kind == kKept) {
    kept_[size_t(c.payload)] = v;
    return;
  }
  c.kind = kKept;
  if (!free_kept_.empty()) {
    c.payload = free_kept_.back();
    free_kept_.pop_back();
    kept_[size_t(c.payload)] = v;
    return;
  }
  c.payload = kept_.size();
  kept_.push_back(v);
}

void PassCells::clear_value(PassCell& c) noexcept {
  if (c.kind == kKept) {
    kept_[size_t(c.payload)] = Value();
    free_kept_.push_back(uint32_t(c.payload));
  }
  c.kind = kNumber;
  c.payload = 0;
}

void PassCells::reserve(size_t n) {
  if (n <= cells_.capacity()) return;
  cells_.reserve(n);
  advise_huge_pages(cells_.data() + cells_.size(), (cells_.capacity() - cells_.size()) * sizeof(PassCell));
}

PassCell& PassCells::add(const CellKey& key, const FormulaExpr* root, CellRef anchor, bool array_formula) {
  // A shape read where it was anchored (nearly every shape) needs no
  // anchor of its own; an absolute tree's A1 is one anchor for all.
  Form form;
  form.root = root;
  form.sheet = uint32_t(key.sheet);
  form.col = uint16_t(key.col);
  form.at_cell = anchor.row == key.row && anchor.col == key.col && !(anchor == CellRef{});
  if (!form.at_cell) form.anchor = anchor;
  form.array_formula = array_formula;
  const uint32_t f = form_of(form);
  if (!cells_.empty()) {
    // The last entry may be one add_down_unwritten left unwritten: its key
    // is kept apart, and no cell of its key comes again.
    const bool unwritten = unwritten_.index + 1 == cells_.size();
    const CellKey last = unwritten ? unwritten_.key : this->key(cells_.back());
    assert(!(unwritten && last == key));
    if (last == key && !unwritten) {
      if (!downs_.empty() && downs_.back().end == cells_.size() && --downs_.back().end == downs_.back().first)
        downs_.pop_back();
      cells_.back().form = f;
      return cells_.back();
    }
    if (key < last) ascending_ = false;
  }
  sealed_ = false;
  PassCell& c = cells_.emplace_back();
  c.row = key.row;
  c.form = f;
  return c;
}

namespace {

// A range of made entries read as a random-access range of known length,
// which vector::insert makes in place at once, each written once: the n-th
// entry from the iterator is Make{}(its position + n).
template <class Entry, class Make>
class MadeEntries {
public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = Entry;
  using difference_type = std::ptrdiff_t;
  using pointer = const Entry*;
  using reference = Entry;

  MadeEntries() noexcept = default;
  explicit MadeEntries(uint64_t at) noexcept : at_(at) {}

  Entry operator*() const noexcept { return Make{}(at_); }
  Entry operator[](difference_type n) const noexcept { return Make{}(at_ + uint64_t(n)); }
  MadeEntries& operator++() noexcept { return *this += 1; }
  MadeEntries operator++(int) noexcept {
    MadeEntries was = *this;
    ++*this;
    return was;
  }
  MadeEntries& operator--() noexcept { return *this -= 1; }
  MadeEntries operator--(int) noexcept {
    MadeEntries was = *this;
    --*this;
    return was;
  }
  MadeEntries& operator+=(difference_type n) noexcept {
    at_ += uint64_t(n);
    return *this;
  }
  MadeEntries& operator-=(difference_type n) noexcept { return *this += -n; }
  friend MadeEntries operator+(MadeEntries a, difference_type n) noexcept { return a += n; }
  friend MadeEntries operator+(difference_type n, MadeEntries a) noexcept { return a += n; }
  friend MadeEntries operator-(MadeEntries a, difference_type n) noexcept { return a -= n; }
  friend difference_type operator-(const MadeEntries& a, const MadeEntries& b) noexcept {
    return difference_type(a.at_ - b.at_);
  }
  friend bool operator==(const MadeEntries&, const MadeEntries&) noexcept = default;
  friend auto operator<=>(const MadeEntries&, const MadeEntries&) noexcept = default;

private:
  uint64_t at_ = 0;
};

// Fresh entries of one form on one row after another, each its row and
// form in its second 8 bytes and the rest 0 (detail::row_and_form): the
// position is the first one's word.
struct FreshEntry {
  PassCell operator()(uint64_t word) const noexcept {
    PassCell c;
    detail::set_row_and_form(c, word);
    return c;
  }
};
using RowsOfForm = MadeEntries<PassCell, FreshEntry>;

// Entries that the growth of the pass's list leaves unwritten, as many as
// the distance between two of them.
struct NoEntry {
  UnwrittenEntry operator()(uint64_t) const noexcept { return {}; }
};
using UnwrittenRows = MadeEntries<UnwrittenEntry, NoEntry>;

}  // namespace

template <class Rows>
uint32_t PassCells::append_down(const CellKey& key, uint32_t count, const FormulaExpr* root, bool array_formula,
                                Rows&& rows_of) {
  add(key, root, CellRef{key.row, key.col}, array_formula);
  // The rows below the first are past row 0: each is a shape at its cell.
  Form form;
  form.root = root;
  form.sheet = uint32_t(key.sheet);
  form.col = uint16_t(key.col);
  form.at_cell = true;
  form.array_formula = array_formula;
  const uint32_t f = form_of(form);
  const size_t first = cells_.size();
  const auto rows = rows_of(f);
  cells_.insert(cells_.end(), rows, rows + (count - 1));
  // The first cell's entry (the last before them) is of the run when add
  // gave it the same form; the run goes on one before it when that one
  // continues it. (The entries from `first` on may be unwritten yet: their
  // rows are known.)
  const uint32_t from = cells_[first - 1].form == f ? uint32_t(first - 1) : uint32_t(first);
  const uint32_t from_row = from == first ? key.row + 1 : key.row;
  // The entry before `from`, which may be an unwritten one.
  const auto form_and_row = [&](size_t i) {
    if (i == unwritten_.index) return std::pair<uint32_t, uint32_t>(unwritten_.form, unwritten_.key.row);
    return std::pair<uint32_t, uint32_t>(cells_[i].form, uint32_t(cells_[i].row));
  };
  if (from > 0 && !downs_.empty() && downs_.back().end == from && form_and_row(from - 1).first == f &&
      form_and_row(from - 1).second + 1 == from_row) {
    downs_.back().end = uint32_t(cells_.size());
  } else {
    downs_.push_back(Down{from, uint32_t(cells_.size())});
  }
  return f;
}

void PassCells::add_down(const CellKey& key, uint32_t count, const FormulaExpr* root, bool array_formula) {
  if (count == 0) return;
  if (count == 1) {
    add(key, root, CellRef{key.row, key.col}, array_formula);
    return;
  }
  append_down(key, count, root, array_formula,
              [&](uint32_t f) { return RowsOfForm(uint64_t(f) << 32 | (key.row + 1)); });
}

bool PassCells::add_down_unwritten(const CellKey& key, uint32_t count, const FormulaExpr* root, bool array_formula,
                                   Unwritten& out) {
  if (count < 2 || cells_.capacity() - cells_.size() < count) return false;
  const uint32_t f = append_down(key, count, root, array_formula, [](uint32_t) { return UnwrittenRows(); });
  out.first = cells_.data() + (cells_.size() - (count - 1));
  out.word = uint64_t(f) << 32 | (key.row + 1);
  out.count = count - 1;
  unwritten_ = Unwritten_last{cells_.size() - 1, CellKey{key.sheet, key.row + count - 1, key.col}, f};
  return true;
}

void PassCells::write_down(const Unwritten& u, size_t from, size_t to) noexcept {
  const RowsOfForm rows(u.word);
  std::copy(rows + std::ptrdiff_t(from), rows + std::ptrdiff_t(to), u.first + from);
}


size_t PassCells::stretch_end(size_t from, size_t limit) const noexcept {
  limit = std::min(limit, cells_.size());
  const PassCell* cells = cells_.data();
  const uint32_t form = cells[from].form;
  // The last run starting at or before `from`, then on as the entries go.
  auto run = std::upper_bound(downs_.begin(), downs_.end(), from,
                              [](size_t at, const Down& d) { return at < d.first; });
  if (run != downs_.begin()) --run;
  size_t j = from + 1;
  while (j < limit) {
    while (run != downs_.end() && run->end <= j - 1) ++run;
    if (run != downs_.end() && run->first <= j - 1 && j < run->end) {
      // Entries j - 1 .. end - 1 are of one form on one row after another.
      j = std::min<size_t>(run->end, limit);
      continue;
    }
    if (cells[j].form != form || cells[j].row != cells[j - 1].row + 1) break;
    ++j;
  }
  return j;
}

void PassCells::seal() {
  sealed_ = true;
  unwritten_ = Unwritten_last{};  // written by now, and may move below
  columns_.clear();
  column_of_.clear();
  // Cells added in strictly ascending order (a pass over a sorted list, a
  // full recalculation's build) are in order and without repeats already.
  if (!ascending_) {
    downs_.clear();
    const auto less = [this](const PassCell& a, const PassCell& b) { return key(a) < key(b); };
    if (!std::is_sorted(cells_.begin(), cells_.end(), less)) std::stable_sort(cells_.begin(), cells_.end(), less);
    // A repeated key keeps its last entry, as a map that each repeat replaced.
    size_t out = 0;
    for (size_t i = 0; i < cells_.size(); ++i) {
      if (out > 0 && key(cells_[out - 1]) == key(cells_[i])) {
        cells_[out - 1] = std::move(cells_[i]);
      } else {
        if (out != i) cells_[out] = std::move(cells_[i]);
        ++out;
      }
    }
    cells_.resize(out);
    ascending_ = true;
  }
  // Rows of a column come in ascending order (keys are sorted by sheet, row,
  // column). A column's entries are counted first; a column whose entries
  // so far lie at even steps, one per row, needs nothing else, and only a
  // column that breaks the pattern gathers its entries.
  struct Members {
    uint32_t count = 0;
    std::vector<uint32_t> list;  // once the column is no even run
  };
  std::vector<Members> members;
  // A form lies in one column: the columns of the forms met last spare
  // most lookups of the column table.
  struct Recent {
    uint32_t form = UINT32_MAX;
    uint32_t column = 0;
  };
  std::array<Recent, 64> recent{};
  for (uint32_t i = 0; i < cells_.size(); ++i) {
    const PassCell& c = cells_[i];
    Recent& seen = recent[c.form % recent.size()];
    uint32_t* slot = &seen.column;
    bool fresh = false;
    if (seen.form != c.form) {
      auto found = column_of_.try_emplace(ColumnKey{sheet(c), col(c)});
      slot = found.first;
      fresh = found.second;
      if (fresh) *slot = uint32_t(columns_.size());
      seen = Recent{c.form, *slot};
      slot = &seen.column;
    }
    if (fresh) {
      Column& col = columns_.emplace_back();
      col.first_row = col.last_row = c.row;
      col.first = i;
      members.emplace_back().count = 1;
      continue;
    }
    Column& col = columns_[*slot];
    Members& m = members[*slot];
    if (m.list.empty()) {
      const uint32_t step = m.count == 1 ? i - col.first : col.step;
      if (c.row == col.last_row + 1 && i == col.first + step * m.count) {
        col.step = step;
        col.last_row = c.row;
        ++m.count;
        if (step == 1 && i + 1 < cells_.size() && cells_[i + 1].form == c.form) {
          // The entries right after it of its form on the next rows (a
          // column of one shape) go on with the run at once.
          const uint32_t next = uint32_t(stretch_end(i, cells_.size()));
          const uint32_t more = next - (i + 1);
          col.last_row += more;
          m.count += more;
          i += more;
        }
        continue;
      }
      // No even run: the entries met so far, then this one.
      m.list.reserve(m.count + 1);
      for (uint32_t k = 0; k < m.count; ++k) m.list.push_back(col.first + (m.count == 1 ? 0 : col.step) * k);
    }
    m.list.push_back(i);
    col.last_row = c.row;
    ++m.count;
  }
  for (size_t n = 0; n < columns_.size(); ++n) {
    Column& col = columns_[n];
    const std::vector<uint32_t>& m = members[n].list;
    if (m.empty()) {
      if (members[n].count == 1) col.step = 1;  // one row: any step
      continue;
    }
    col.step = 0;
    const uint64_t span = uint64_t(col.last_row) - col.first_row + 1;
    if (span <= 4 * uint64_t(m.size()) + 64) {
      col.dense.assign(size_t(span), 0);
      for (uint32_t i : m) col.dense[cells_[i].row - col.first_row] = i + 1;
    } else {
      col.sparse.reserve(m.size());
      for (uint32_t i : m) col.sparse.emplace_back(uint32_t(cells_[i].row), i);
    }
  }
  column_of_.fit();
  few_columns_ = 0;
  if (column_of_.size() <= kFewColumns) {
    for (const auto& slot : column_of_) few_[few_columns_++] = FewColumn{slot.key, slot.value};
  }
}

uint32_t PassCells::column_index(uint64_t sheet, uint32_t col) const noexcept {
  if (column_of_.size() <= kFewColumns) {
    for (uint32_t i = 0; i < few_columns_; ++i) {
      if (few_[i].key.col == col && few_[i].key.sheet == sheet) return few_[i].column;
    }
    return kNoColumn;
  }
  const uint32_t* c = column_of_.find(ColumnKey{sheet, col});
  return c ? *c : kNoColumn;
}

const PassCell* PassCells::find_off_step(const Column& col, uint32_t row) const noexcept {
  if (!col.dense.empty()) {
    const uint32_t i = col.dense[row - col.first_row];
    return i ? &cells_[i - 1] : nullptr;
  }
  auto it = std::lower_bound(col.sparse.begin(), col.sparse.end(), row,
                             [](const std::pair<uint32_t, uint32_t>& e, uint32_t r) { return e.first < r; });
  return it != col.sparse.end() && it->first == row ? &cells_[it->second] : nullptr;
}

bool PassCells::may_hold(uint64_t sheet, const RangeRef& range) const noexcept {
  const auto overlaps = [&](const Column& col) {
    return col.first_row <= range.end.row && col.last_row >= range.start.row;
  };
  // A range narrower than the number of columns of the set: look its
  // columns up; a wider one (whole rows): walk the set's columns.
  if (uint64_t(range.end.col) - range.start.col < columns_.size()) {
    for (uint32_t c = range.start.col;; ++c) {
      const uint32_t* i = column_of_.find(ColumnKey{sheet, c});
      if (i && overlaps(columns_[*i])) return true;
      if (c == range.end.col) return false;
    }
  }
  for (const auto& slot : column_of_) {
    if (slot.key.sheet == sheet && slot.key.col >= range.start.col && slot.key.col <= range.end.col &&
        overlaps(columns_[slot.value]))
      return true;
  }
  return false;
}

// --- PassSpills

const Value* PassSpills::find(const CellKey& anchor) const noexcept {
  const uint32_t* i = index_.find(anchor);
  return i ? &entries_[*i].array : nullptr;
}

void PassSpills::put(const CellKey& anchor, Value array) {
  auto [slot, fresh] = index_.try_emplace(anchor);
  ++version_;
  if (!fresh) {
    log_change(entries_[*slot]);
    entries_[*slot].array = std::move(array);
    log_change(entries_[*slot]);
    recount();
    return;
  }
  *slot = uint32_t(entries_.size());
  entries_.push_back({anchor, std::move(array)});
  log_change(entries_.back());
  extend(entries_.back());
}

void PassSpills::log_change(const Entry& e) {
  const SpillArea a = spill_area_of(e.anchor.row, e.anchor.col, e.array.as_array());
  changes_.push_back({version_, e.anchor.sheet, a.r1, a.c1, a.r2, a.c2});
}

bool PassSpills::unchanged_since(uint64_t version, uint64_t sheet, const RangeRef& norm) const {
  if (version == version_) return true;
  auto it = std::upper_bound(changes_.begin(), changes_.end(), version,
                             [](uint64_t v, const Change& c) { return v < c.version; });
  for (; it != changes_.end(); ++it) {
    if (it->sheet != sheet) continue;
    if (it->r2 < norm.start.row || it->r1 > norm.end.row || it->c2 < norm.start.col || it->c1 > norm.end.col) continue;
    return false;
  }
  return true;
}

void PassSpills::erase(const CellKey& anchor) {
  const uint32_t* i = index_.find(anchor);
  if (!i) return;
  const uint32_t at = *i;
  index_.erase(anchor);
  // Keep the recorded order of the others: the first covering anchor wins a
  // read, and that must not depend on which spill went away.
  ++version_;
  log_change(entries_[at]);
  entries_.erase(entries_.begin() + std::ptrdiff_t(at));
  for (uint32_t k = at; k < entries_.size(); ++k) *index_.find(entries_[k].anchor) = k;
  recount();
}

bool PassSpills::on_sheet(uint64_t sheet) const noexcept {
  for (const Box& b : boxes_)
    if (b.sheet == sheet) return true;
  return false;
}

void PassSpills::recount() {
  boxes_.clear();
  for (const Entry& e : entries_) extend(e);
}

void PassSpills::extend(const Entry& e) {
  const SpillArea a = spill_area_of(e.anchor.row, e.anchor.col, e.array.as_array());
  auto it = std::find_if(boxes_.begin(), boxes_.end(), [&](const Box& b) { return b.sheet == e.anchor.sheet; });
  if (it == boxes_.end()) {
    boxes_.push_back({e.anchor.sheet, a.r1, a.c1, a.r2, a.c2});
  } else {
    it->r1 = std::min(it->r1, a.r1);
    it->c1 = std::min(it->c1, a.c1);
    it->r2 = std::max(it->r2, a.r2);
    it->c2 = std::max(it->c2, a.c2);
  }
}

std::optional<PassSpills::Hit> PassSpills::covering(uint64_t sheet, uint32_t row, uint32_t col) const {
  bool maybe = false;
  for (const Box& b : boxes_) {
    if (b.sheet == sheet && row >= b.r1 && row <= b.r2 && col >= b.c1 && col <= b.c2) {
      maybe = true;
      break;
    }
  }
  if (!maybe) return std::nullopt;
  for (const Entry& e : entries_) {
    if (e.anchor.sheet != sheet || row < e.anchor.row || col < e.anchor.col) continue;
    const Array& a = e.array.as_array();
    const uint64_t i = row - e.anchor.row;
    const uint64_t j = col - e.anchor.col;
    if (i >= a.rows || j >= a.cols) continue;
    const uint64_t k = i * a.cols + j;
    return Hit{e.anchor, k < a.data.size() ? a.data[k] : Value()};
  }
  return std::nullopt;
}

// --- RecalcRun

RecalcRun::RecalcRun(const Workbook& workbook, PassCells pass_cells, uint64_t& random, double now)
    : book(workbook), cells(std::move(pass_cells)), random_state(random), now_serial(now) {
  if (!cells.sealed()) cells.seal();
  gather_pass_old_spills();
}

void RecalcRun::gather_pass_old_spills() {
  for (size_t i = 0; i < book.sheets.size(); ++i) {
    const Sheet& s = *book.sheets[i];
    if (s.spill_ranges.empty()) continue;
    std::map<CellRef, RangeRef> areas;
    for (const auto& [anchor, area] : s.spill_ranges)
      if (cells.find(CellKey{i, anchor.row, anchor.col})) areas.emplace(anchor, area);
    if (!areas.empty()) pass_old_spills_[i] = std::make_unique<SpillAreaIndex>(areas);
  }
}

std::optional<CellKey> RecalcRun::pass_old_spill_anchor(uint64_t sheet, CellRef at) const {
  if (iterative || pass_old_spills_.empty()) return std::nullopt;
  if (last_old_anchor_.sheet == sheet && last_old_area_.contains(at)) return last_old_anchor_;
  const auto it = pass_old_spills_.find(sheet);
  if (it == pass_old_spills_.end()) return std::nullopt;
  const std::vector<SpillAreaIndex::Hit> hits = it->second->meeting(RangeRef::single(at));
  if (hits.empty()) return std::nullopt;
  last_old_anchor_ = CellKey{sheet, hits.front().anchor.row, hits.front().anchor.col};
  last_old_area_ = hits.front().area;
  return last_old_anchor_;
}

bool RecalcRun::hides_old_spill(uint64_t sheet, CellRef at) const {
  if (pass_old_spill_anchor(sheet, at)) return true;
  const RangeRef* own = own_old_spill(sheet, at);
  return own && own->contains(at);
}

void RecalcRun::settle_old_spills(uint64_t sheet, const RangeRef& norm) {
  if (iterative || pass_old_spills_.empty()) return;
  const auto it = pass_old_spills_.find(sheet);
  if (it == pass_old_spills_.end()) return;
  for (const SpillAreaIndex::Hit& h : it->second->meeting(norm)) {
    const PassCell* a = cells.find(CellKey{sheet, h.anchor.row, h.anchor.col});
    if (a && a->state == PassState::Waiting) cell_value(sheet, h.anchor.row, h.anchor.col);
    if (unwinding) return;
  }
}

Value RecalcRun::outside_value(const CellKey& key) {
  Value v = stored_value(key);
  if (!v.is_empty() || iterative || pass_old_spills_.empty()) return v;
  const std::optional<CellKey> anchor = pass_old_spill_anchor(key.sheet, {key.row, key.col});
  if (!anchor) return v;
  if (cells.find(*anchor)->state == PassState::Waiting) {
    cell_value(anchor->sheet, anchor->row, anchor->col);
    if (unwinding) return Value();
  }
  if (!spills.empty()) {
    if (auto hit = spills.covering(key.sheet, key.row, key.col)) return std::move(hit->element);
  }
  return Value();
}

Value RecalcRun::stored_value(const CellKey& key) const {
  // Sheet::value_at, through the band cursor.
  const Sheet* sheet = book.sheet(size_t(key.sheet));
  if (!sheet) return Value();
  if (const CellPtr c = stored_.get(*sheet, key.row, key.col)) {
    if (!c->value.is_empty()) return c->value;
    if (c->formula) return Value();  // no result yet: not a spilled value either
  }
  if (sheet->spills.empty()) return Value();
  const Value* spilled = sheet->spills.find({key.row, key.col});
  if (!spilled) return Value();
  if (hides_old_spill(key.sheet, {key.row, key.col})) return Value();
  return *spilled;
}

bool RecalcRun::stored_number(const CellKey& key, double& out) const {
  const Sheet* sheet = book.sheet(size_t(key.sheet));
  return sheet && stored_.number(*sheet, key.row, key.col, out);
}

const RangeRef* RecalcRun::own_old_spill(uint64_t sheet, CellRef last) const {
  if (chain.size() <= parked) return nullptr;
  const CellKey& self = chain.back();
  // A spill lies right of and below its anchor: a read ending above or
  // left of the reader meets none of the reader's (most reads of other
  // spills), with no look at the spill areas.
  if (self.sheet != sheet || last.row < self.row || last.col < self.col) return nullptr;
  if (!(self == own_spill_of_)) {
    own_spill_of_ = self;
    own_spill_ = nullptr;
    const Sheet* s = book.sheet(size_t(sheet));
    if (s && !s->spill_ranges.empty()) {
      auto it = s->spill_ranges.find({self.row, self.col});
      if (it != s->spill_ranges.end()) own_spill_ = &it->second;
    }
  }
  return own_spill_;
}

const SpillAreaIndex& RecalcRun::spill_areas(uint64_t sheet, const Sheet& s) const {
  std::unique_ptr<SpillAreaIndex>& index = spill_areas_[sheet];
  if (!index) index = std::make_unique<SpillAreaIndex>(s.spill_ranges);
  return *index;
}

bool RecalcRun::meets_own_old_spill(uint64_t sheet, const Sheet& s, const RangeRef& norm) const {
  if (s.spill_ranges.empty()) return false;
  const RangeRef* own = own_old_spill(sheet, norm.end);
  return own && RangeRef::intersect(*own, norm).has_value();
}

Value RecalcRun::cell_value(uint64_t sheet, uint32_t row, uint32_t col) {
  const CellKey key{sheet, row, col};
  if (PassCell* pc = cells.find(key)) return evaluate_cell(*this, *pc);
  if (!spills.empty()) {
    if (auto hit = spills.covering(sheet, row, col)) {
      if (iterative && cycle_tainted.contains(hit->anchor)) touched_cycle = true;
      return std::move(hit->element);
    }
  }
  return outside_value(key);
}

double RecalcRun::next_random() {
  uint64_t x = random_state;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  random_state = x;
  return double((x * 0x2545F4914F6CDD1Dull) >> 11) * 0x1.0p-53;
}

std::optional<RangeRef> RecalcRun::spill_range(uint64_t sheet, uint32_t row, uint32_t col) {
  const CellKey key{sheet, row, col};
  const Sheet* s = book.sheet(size_t(sheet));
  if (cells.find(key)) {
    evaluate_cell(*this, key);
    const Value* array = spills.find(key);
    if (!array || !s) return std::nullopt;
    const SpillArea a = spill_area_of(row, col, array->as_array());
    if (a.r2 > kMaxRow || a.c2 > kMaxCol) return std::nullopt;
    const RangeRef area{{a.r1, a.c1}, {a.r2, a.c2}};
    if (spill_area_occupied(*s, {row, col}, area)) return std::nullopt;
    for (const RangeRef& m : s->merges)
      if (RangeRef::intersect(m, area)) return std::nullopt;
    return area;
  }
  if (!s) return std::nullopt;
  auto it = s->spill_ranges.find({row, col});
  if (it == s->spill_ranges.end()) return std::nullopt;
  return it->second;
}

namespace {
// Only ranges at least this large are worth keeping, and the cache holds at
// most this many values in all.
constexpr uint64_t kCachedRangeMinCells = 1024;
constexpr uint64_t kCachedRangeMaxCells = 4'000'000;
// Ranges read through a patched copy, and the values those copies hold in
// all.
constexpr uint64_t kPatchedRangeMinCells = uint64_t(1) << 16;
constexpr uint64_t kPatchedRangeMaxCells = 8'000'000;
}  // namespace

namespace {
Value array_of(std::vector<Value>&& values, const RangeRef& range) {
  auto arr = Array::from_rows(range.rows(), range.cols(), std::move(values));
  if (!arr) return Value::error(CellError::Value);
  return Value::from_array(std::move(*arr));
}
}  // namespace

Value RecalcRun::range_array(uint64_t sheet, const RangeRef& range) {
  const uint64_t cells_in_range = range.rows() * range.cols();
  if (cells_in_range < kCachedRangeMinCells || cells_in_range > kMaxEvalArrayCells)
    return array_of(read_range(sheet, range), range);
  const Sheet* s = book.sheet(size_t(sheet));
  const RangeRef norm = RangeRef::from_corners(range.start.row, range.start.col, range.end.row, range.end.col);
  settle_old_spills(sheet, norm);
  if (unwinding) return Value::error(CellError::Calc);
  // The reader's own old spill reads as empty to it alone.
  if (s && meets_own_old_spill(sheet, *s, norm)) return array_of(read_range(sheet, range), range);
  const auto key = std::make_tuple(sheet, range.start.row, range.start.col, range.end.row, range.end.col);
  if (!iterative) {
    // Kept while no spill of the pass met the range since: a column of
    // anchors each reading one table keeps one read of it.
    auto it = range_reads_.find(key);
    if (it != range_reads_.end() && it->second.array.is_array() &&
        spills.unchanged_since(it->second.spill_version, sheet, norm)) {
      it->second.spill_version = spills.version();
      return it->second.array;
    }
  }
  const uint64_t events = cycle_events;
  Value array = cells_in_range >= kPatchedRangeMinCells && s && !spills.on_sheet(sheet)
                    ? patched_read(sheet, *s, norm)
                    : array_of(read_range(sheet, range), range);
  // Keep the read only when every formula in it had its final value.
  if (iterative || unwinding || events != cycle_events || !array.is_array()) return array;
  RangeRead& read = range_reads_[key];
  const uint64_t held = read.array.is_array() ? read.array.as_array().data.size() : 0;
  if (range_read_cells_ - held + cells_in_range <= kCachedRangeMaxCells) {
    if (held) forget_lookup_indexes(&read.array.as_array());
    range_read_cells_ = range_read_cells_ - held + cells_in_range;
    read.array = array;
    read.spill_version = spills.version();
    lookup_indexes_[{&read.array.as_array(), kNoColumn}];
  }
  return array;
}

namespace {
uint64_t filled_in(const Array& a) {
  uint64_t n = 0;
  for (const Value& v : a.data) n += v.is_empty() ? 0 : 1;
  return n;
}
}  // namespace

std::optional<uint64_t> RecalcRun::count_filled(uint64_t sheet, const RangeRef& range) {
  const uint64_t cells_in_range = range.rows() * range.cols();
  const Sheet* s = book.sheet(size_t(sheet));
  if (cells_in_range < kPatchedRangeMinCells || cells_in_range > kMaxEvalArrayCells || !s || spills.on_sheet(sheet))
    return std::nullopt;
  const RangeRef norm = RangeRef::from_corners(range.start.row, range.start.col, range.end.row, range.end.col);
  if (meets_own_old_spill(sheet, *s, norm)) return std::nullopt;
  settle_old_spills(sheet, norm);
  if (unwinding) return 0;  // an abandoned read, dropped anyway
  uint64_t filled = 0;
  const Value array = patched_read(sheet, *s, norm, &filled);
  if (array.is_array()) return filled;
  return array.is_empty() ? 0 : 1;  // an abandoned read, dropped anyway
}

Value RecalcRun::patched_read(uint64_t sheet, const Sheet& s, const RangeRef& norm, uint64_t* filled) {
  const uint32_t r1 = norm.start.row, c1 = norm.start.col;
  const uint64_t cols = uint64_t(norm.end.col) - c1 + 1;
  const uint64_t n = norm.rows() * norm.cols();
  const auto pos = [&](uint32_t r, uint32_t c) { return size_t(uint64_t(r - r1) * cols + (c - c1)); };
  const auto key = std::make_tuple(sheet, norm.start.row, norm.start.col, norm.end.row, norm.end.col);
  std::vector<CellRef> formulas;
  for (const CellEntry e : s.cells.iter_range(norm))
    if (e.cell.formula) formulas.push_back({e.row, e.col});
  // The formula cells with their values of the moment, in the order a full
  // read asks for them (the same evaluations, re-entries and notices).
  std::vector<Value> now;
  now.reserve(formulas.size());
  for (const CellRef& f : formulas) {
    now.push_back(cell_value(sheet, f.row, f.col));
    // An abandoned evaluation drops what it reads.
    if (unwinding) return Value::error(CellError::Calc);
  }
  // Looked up only now: the reads nested in the evaluations above may have
  // made the entry.
  auto it = patched_reads_.find(key);
  Value array;
  if (it == patched_reads_.end()) {
    std::vector<Value> base(static_cast<size_t>(n));
    std::vector<CellRef> again;
    layer_stored(sheet, s, norm, again, [&](uint32_t r, uint32_t c) -> Value& { return base[pos(r, c)]; });
    uint64_t fixed = 0;
    if (filled) {
      // Formula slots are still empty or hold an old spilled value, which
      // the formula's own value replaces.
      for (const CellRef& f : formulas) base[pos(f.row, f.col)] = Value();
      for (const Value& v : base) fixed += v.is_empty() ? 0 : 1;
    }
    for (size_t i = 0; i < formulas.size(); ++i) base[pos(formulas[i].row, formulas[i].col)] = now[i];
    array = array_of(std::move(base), norm);
    if (!array.is_array()) return array;
    if (patched_read_cells_ + n <= kPatchedRangeMaxCells) {
      patched_read_cells_ += n;
      it = patched_reads_.emplace(key, PatchedRead{array, fixed}).first;
      if (!filled) it->second.fixed_filled = UINT64_MAX;  // counted on first need
    } else if (filled) {
      *filled = filled_in(array.as_array());
      filled = nullptr;
    }
  } else {
    Value& held = it->second.array;
    // Still held by a caller: patch a copy (the caller keeps what it read).
    if (held.payload_use_count() > 1) {
      Array copy = held.as_array();
      held = Value::from_array(std::move(copy));
    }
    // Nobody else holds the array now: changing it in place is safe.
    Array& a = const_cast<Array&>(held.as_array());
    for (size_t i = 0; i < formulas.size(); ++i) a.data[pos(formulas[i].row, formulas[i].col)] = now[i];
    array = held;
  }
  if (filled && it != patched_reads_.end()) {
    uint64_t& fixed = it->second.fixed_filled;
    if (fixed == UINT64_MAX) {
      fixed = filled_in(array.as_array());
      for (const Value& v : now) fixed -= v.is_empty() ? 0 : 1;
    }
    *filled = fixed;
    for (const Value& v : now) *filled += v.is_empty() ? 0 : 1;
  }
  // A formula evaluated just now may have spilled over the range: this read
  // alone gets the spilled values, on a copy of its own.
  if (spills.on_sheet(sheet)) {
    Array copy = array.as_array();
    layer_pass_spills(sheet, norm,
                      [&](uint32_t r, uint32_t c) -> Value& { return copy.data[pos(r, c)]; });
    if (filled) *filled = filled_in(copy);
    return Value::from_array(std::move(copy));
  }
  return array;
}

std::vector<Value> RecalcRun::range_values(uint64_t sheet, const RangeRef& range) {
  const uint64_t cells_in_range = range.rows() * range.cols();
  if (cells_in_range < kCachedRangeMinCells || cells_in_range > kMaxEvalArrayCells || iterative)
    return read_range(sheet, range);
  const Value array = range_array(sheet, range);
  if (!array.is_array()) return {};
  return array.as_array().data;
}

const ExactMatchIndex* RecalcRun::exact_match_index(const Array& array, size_t column) {
  if (column >= array.cols || !lookup_indexes_.contains({&array, kNoColumn})) return nullptr;
  LookupIndexSlot& slot = lookup_indexes_[{&array, column}];
  if (!slot.index) {
    if (++slot.requests < 2) return nullptr;
    slot.index = std::make_unique<ExactMatchIndex>(LookupVector::column(array, column));
  }
  return slot.index.get();
}

namespace {
// Adds the stored cells of `part` (one row when `across`, else one column,
// corners in order) to an index or a piece of one, at their distance from
// row or column `origin`: a plain number straight from its slot, any other
// cell by its value. A column is walked by for_each_column_slot, which
// steps over the cells of the columns beside it.
template <class Into>
void add_stored_elements(const Sheet& s, const RangeRef& part, bool across, uint32_t origin, Into& into) {
  const auto add = [&](uint32_t position, const detail::SlotView& slot) {
    if (slot.is_number()) {
      into.add_number(position, slot.number());
    } else {
      const CellPtr cell = slot.view();
      into.add(position, cell->value);
    }
    return true;
  };
  if (across) {
    for_each_stored_slot(s, part, [&](uint32_t, uint32_t col, const detail::SlotView& slot) {
      return add(col - origin, slot);
    });
  } else {
    for_each_column_slot(s, part.start.col, part.start.row, part.end.row,
                         [&](uint32_t row, const detail::SlotView& slot) { return add(row - origin, slot); });
  }
}
}  // namespace

// A long vector's index in the making: its pieces, then the slices of
// their join, are tasks taken in turn by whichever thread asks for the
// index meanwhile, so that the threads of a level that all look up in one
// table build its index together instead of waiting on one of them.
struct StoredMatchIndexes::Build {
  const Sheet* sheet = nullptr;
  RangeRef vector;
  bool across = false;
  size_t size = 0;
  size_t piece_count = 0;
  Slot* slot = nullptr;  // where the index goes once made
  std::vector<ExactMatchIndex::Piece> pieces;
  std::atomic<size_t> next_task{0};  // pieces first, then slices
  std::atomic<size_t> pieces_left{0};
  std::atomic<size_t> slices_left{0};
  std::mutex mutex;
  std::condition_variable changed;
  std::unique_ptr<ExactMatchIndex> index;  // once joined (the pieces sealed)
  size_t slices = 0;
  bool joined = false;
  const ExactMatchIndex* made = nullptr;  // once done
};

const ExactMatchIndex* StoredMatchIndexes::build_in_pieces(Build& b) {
  for (;;) {
    const size_t task = b.next_task.fetch_add(1);
    if (task < b.piece_count) {
      const size_t lo = task * b.size / b.piece_count, hi = (task + 1) * b.size / b.piece_count;
      const uint32_t r1 = b.vector.start.row, c1 = b.vector.start.col;
      const RangeRef part = b.across ? RangeRef{{r1, uint32_t(c1 + lo)}, {r1, uint32_t(c1 + hi - 1)}}
                                     : RangeRef{{uint32_t(r1 + lo), c1}, {uint32_t(r1 + hi - 1), c1}};
      ExactMatchIndex::Piece& piece = b.pieces[task];
      piece.reserve(hi - lo);
      add_stored_elements(*b.sheet, part, b.across, b.across ? c1 : r1, piece);
      piece.seal();
      if (b.pieces_left.fetch_sub(1) == 1) {
        auto index = std::make_unique<ExactMatchIndex>(b.size, std::move(b.pieces));
        std::lock_guard<std::mutex> hold(b.mutex);
        b.slices = index->join_slices();
        b.slices_left = b.slices;
        b.index = std::move(index);
        b.joined = true;
        b.changed.notify_all();
      }
      continue;
    }
    {
      std::unique_lock<std::mutex> hold(b.mutex);
      b.changed.wait(hold, [&] { return b.joined; });
    }
    const size_t k = task - b.piece_count;
    if (k >= b.slices) break;
    b.index->join_slice(k);
    if (b.slices_left.fetch_sub(1) == 1) {
      b.index->finish_join();
      const ExactMatchIndex* made = b.index.get();
      {
        std::lock_guard<std::mutex> hold(mutex_);
        b.slot->index = std::move(b.index);
        b.slot->build.reset();  // every thread at it holds it still
      }
      std::lock_guard<std::mutex> hold(b.mutex);
      b.made = made;
      b.changed.notify_all();
      break;
    }
  }
  std::unique_lock<std::mutex> hold(b.mutex);
  b.changed.wait(hold, [&] { return b.made != nullptr; });
  return b.made;
}

const ExactMatchIndex* StoredMatchIndexes::get(const Sheet& s, uint64_t sheet, const RangeRef& vector) {
  std::unique_lock<std::mutex> hold(mutex_);
  Slot& slot = slots_[{sheet, vector.start.row, vector.start.col, vector.end.row, vector.end.col}];
  if (slot.index) return slot.index.get();
  if (slot.build) {
    const std::shared_ptr<Build> build = slot.build;
    hold.unlock();
    return build_in_pieces(*build);
  }
  const bool across = vector.start.row == vector.end.row && vector.start.col != vector.end.col;
  const uint64_t size = across ? vector.cols() : vector.rows();
  if (++slot.requests < 2 && size < kIndexAtOnce) return nullptr;
  if (positions_ + size > kMaxPositions) return nullptr;
  positions_ += size;
  if (size >= 2 * kPieceSize) {
    const auto build = std::make_shared<Build>();
    build->sheet = &s;
    build->vector = vector;
    build->across = across;
    build->size = size_t(size);
    build->piece_count = size_t(std::min<uint64_t>(kMaxPieces, size / kPieceSize));
    build->slot = &slot;
    build->pieces.resize(build->piece_count);
    build->pieces_left = build->piece_count;
    slot.build = build;
    hold.unlock();
    return build_in_pieces(*build);
  }
  auto index = std::make_unique<ExactMatchIndex>(size_t(size));
  add_stored_elements(s, vector, across, across ? vector.start.col : vector.start.row, *index);
  index->seal();
  slot.index = std::move(index);
  return slot.index.get();
}

std::optional<RangeRef> stored_lookup_vector(const RecalcRun& run, const Sheet& s, uint64_t sheet,
                                             const RangeRef& area, bool across) {
  const RangeRef norm = RangeRef::from_corners(area.start.row, area.start.col, area.end.row, area.end.col);
  if (run.spills.on_sheet(sheet) || run.cells.may_hold(sheet, norm)) return std::nullopt;
  if (!s.spills.empty() && !s.spills.for_each_in(norm, [](CellRef, const Value&) { return false; }))
    return std::nullopt;
  const CellRef first = norm.start;
  return across ? RangeRef{first, {first.row, norm.end.col}} : RangeRef{first, {norm.end.row, first.col}};
}

const ExactMatchIndex* RecalcRun::stored_match_index(uint64_t sheet, const RangeRef& area, bool across) {
  const Sheet* s = book.sheet(size_t(sheet));
  if (!s) return nullptr;
  const std::optional<RangeRef> vector = stored_lookup_vector(*this, *s, sheet, area, across);
  return vector ? stored_indexes.get(*s, sheet, *vector) : nullptr;
}

EvalHost::StoredTotals RecalcRun::stored_column_totals(uint64_t sheet, const RangeRef& part) {
  // A spill the pass records on the sheet later could cover the column:
  // asked again every time, as the totals were built without it.
  if (iterative || unwinding || spills.on_sheet(sheet)) return {};
  return totals_reader_.read(book, stored_totals, sheet, part,
                             [&](uint64_t s, const RangeRef& column) { return reads_stored_values(s, column); });
}

void RecalcRun::forget_lookup_indexes(const Array* array) {
  auto first = lookup_indexes_.lower_bound({array, 0});
  auto last = first;
  while (last != lookup_indexes_.end() && last->first.first == array) ++last;
  lookup_indexes_.erase(first, last);
}

std::vector<Value> RecalcRun::read_range(uint64_t sheet, const RangeRef& range) {
  const uint32_t r1 = std::min(range.start.row, range.end.row), r2 = std::max(range.start.row, range.end.row);
  const uint32_t c1 = std::min(range.start.col, range.end.col), c2 = std::max(range.start.col, range.end.col);
  const uint64_t rows = uint64_t(r2) - r1 + 1;
  const uint64_t cols = uint64_t(c2) - c1 + 1;
  // The evaluator never asks for more than an array may hold; a larger
  // request gets no values (a size mismatch the caller turns into #VALUE!)
  // rather than an allocation that cannot succeed.
  if (rows * cols > kMaxEvalArrayCells) return {};
  std::vector<Value> out(size_t(rows * cols));
  const auto pos = [&](uint32_t r, uint32_t c) { return size_t(uint64_t(r - r1) * cols + (c - c1)); };
  const Sheet* s = book.sheet(size_t(sheet));
  if (!s) return out;
  layer_range(sheet, s, RangeRef{{r1, c1}, {r2, c2}},
              [&](uint32_t r, uint32_t c) -> Value& { return out[pos(r, c)]; });
  return out;
}

template <class Slot>
void RecalcRun::layer_stored(uint64_t sheet, const Sheet& s, const RangeRef& norm, std::vector<CellRef>& formulas,
                             Slot&& slot) {
  // 1. Plain cells now, formula cells after (reading them may evaluate).
  for (const CellEntry e : s.cells.iter_range(norm)) {
    if (e.cell.formula) {
      formulas.push_back({e.row, e.col});
    } else {
      slot(e.row, e.col) = e.cell.value;
    }
  }
  // 2. Old spilled values fill what the cell store leaves empty, but for
  //    the reader's own old spill.
  if (!s.spills.empty()) {
    const RangeRef* own = s.spill_ranges.empty() ? nullptr : own_old_spill(sheet, norm.end);
    const bool pass_anchors = !iterative && pass_old_spills_.contains(sheet);
    const auto fill = [&](const CellRef& at, const Value& v) {
      if (own && own->contains(at)) return;
      if (pass_anchors && pass_old_spill_anchor(sheet, at)) return;
      Value& held = slot(at.row, at.col);
      if (held.is_empty()) held = v;
    };
    s.spills.for_each_in(norm, fill);
  }
}

template <class Slot>
void RecalcRun::layer_range(uint64_t sheet, const Sheet* s, const RangeRef& norm, Slot&& slot) {
  settle_old_spills(sheet, norm);
  std::vector<CellRef> formulas;
  layer_stored(sheet, *s, norm, formulas, slot);
  // 3. Formula cells with their values of this pass.
  for (const CellRef& f : formulas) slot(f.row, f.col) = cell_value(sheet, f.row, f.col);
  // 4. This pass's spills win over everything else.
  layer_pass_spills(sheet, norm, slot);
}

template <class Slot>
void RecalcRun::layer_pass_spills(uint64_t sheet, const RangeRef& norm, Slot&& slot) {
  const uint32_t r1 = norm.start.row, r2 = norm.end.row, c1 = norm.start.col, c2 = norm.end.col;
  if (!spills.empty()) {
    bool tainted = false;
    for (const PassSpills::Entry& e : spills.entries()) {
      if (e.anchor.sheet != sheet) continue;
      const Array& a = e.array.as_array();
      const SpillArea area = spill_area_of(e.anchor.row, e.anchor.col, a);
      const uint32_t ir1 = std::max(area.r1, r1), ir2 = std::min(area.r2, r2);
      const uint32_t ic1 = std::max(area.c1, c1), ic2 = std::min(area.c2, c2);
      if (ir1 > ir2 || ic1 > ic2) continue;
      if (iterative && !tainted && cycle_tainted.contains(e.anchor)) {
        tainted = true;
        touched_cycle = true;
      }
      for (uint32_t r = ir1;; ++r) {
        for (uint32_t c = ic1;; ++c) {
          if (r != e.anchor.row || c != e.anchor.col) {
            const uint64_t k = uint64_t(r - e.anchor.row) * a.cols + (c - e.anchor.col);
            slot(r, c) = k < a.data.size() ? a.data[size_t(k)] : Value();
          }
          if (c == ic2) break;
        }
        if (r == ir2) break;
      }
    }
  }
}

namespace {

constexpr uint32_t kNoMark = UINT32_MAX;

// The first set bit of `bits` at or after `from`, kNoMark for none.
uint32_t next_bit(const std::vector<uint64_t>& bits, uint32_t from) noexcept {
  size_t w = from / 64;
  if (w >= bits.size()) return kNoMark;
  uint64_t word = bits[w] & (~uint64_t(0) << (from % 64));
  while (word == 0) {
    if (++w == bits.size()) return kNoMark;
    word = bits[w];
  }
  return uint32_t(w * 64 + size_t(std::countr_zero(word)));
}

}  // namespace

uint32_t RecalcRun::WalkMarks::next(uint32_t from) const noexcept {
  const size_t w = from / 64;
  if (w >= bits.size()) return kNoMark;
  if (const uint64_t word = bits[w] & (~uint64_t(0) << (from % 64))) return uint32_t(w * 64 + std::countr_zero(word));
  // The next word holding a mark, through the words' own marks.
  const uint32_t v = next_bit(words, uint32_t(w + 1));
  return v == kNoMark ? kNoMark : uint32_t(v * 64 + size_t(std::countr_zero(bits[v])));
}

void RecalcRun::WalkMarks::set(uint32_t at) noexcept {
  bits[at / 64] |= uint64_t(1) << (at % 64);
  words[at / 4096] |= uint64_t(1) << (at / 64 % 64);
}

void RecalcRun::WalkMarks::clear(uint32_t at) noexcept {
  uint64_t& word = bits[at / 64];
  word &= ~(uint64_t(1) << (at % 64));
  if (word == 0) words[at / 4096] &= ~(uint64_t(1) << (at / 64 % 64));
}

void RecalcRun::mark_for_walks(const PassCell& pc) {
  if (walk_marks.empty()) return;
  const uint32_t column = cells.column_index(cells.sheet(pc), cells.col(pc));
  if (column == PassCells::kNoColumn || walk_marks[column].bits.empty()) return;
  walk_marks[column].set(pc.row - cells.first_row_of(column));
}

bool RecalcRun::walk_open_column(uint64_t sheet, const Sheet& s, const RangeRef& norm, std::vector<ReadValue>* read) {
  // Before a re-entry every open cell still has news for its walk; in
  // iterative calculation every read of a cycle's cell is noted.
  if (iterative || times_met.empty() || norm.start.col != norm.end.col) return false;
  const uint32_t col = norm.start.col;
  const uint32_t column = cells.column_index(sheet, col);
  if (column == PassCells::kNoColumn) return false;
  const uint32_t first = cells.first_row_of(column), last = cells.last_row_of(column);
  if (norm.end.row < first || norm.start.row > last) return true;
  if (walk_marks.empty()) walk_marks.resize(cells.column_count());
  WalkMarks& marks = walk_marks[column];
  if (marks.bits.empty()) {
    // Every cell of the column not done yet: the walk clears what it finds
    // it need not visit.
    marks.bits.assign((size_t(last - first) + 64) / 64, 0);
    marks.words.assign((marks.bits.size() + 63) / 64, 0);
    cells.for_each_in_column(column, [&](const PassCell& pc) {
      if (pc.state != PassState::Done) marks.set(pc.row - first);
    });
  }
  // A cell met open again is passed without the meeting; the re-entry it
  // would count is counted here (more often than the walk of the cell
  // store would, which only keeps a kept range read from being kept).
  ++cycle_events;
  const uint32_t lo = std::max(norm.start.row, first) - first, hi = std::min(norm.end.row, last) - first;
  for (uint32_t at = marks.next(lo); at != kNoMark && at <= hi; at = marks.next(at + 1)) {
    const uint32_t row = first + at;
    const PassCell* pc = cells.find_in(column, row);
    const CellPtr stored = s.cell_at(row, col);
    if (!pc || pc->state == PassState::Done || (pc->state == PassState::Open && met_open_again(*pc)) || !stored ||
        !stored->formula) {
      marks.clear(at);
      continue;
    }
    if (read) {
      read->push_back({row, col, cell_value(sheet, row, col)});
    } else {
      cell_value(sheet, row, col);
    }
    if (unwinding) return true;
  }
  return true;
}

bool RecalcRun::walk_placed_formulas(uint64_t sheet, const Sheet& s, const RangeRef& norm) {
  if (!cells.may_hold(sheet, norm) || walk_open_column(sheet, s, norm, nullptr)) return !unwinding;
  for (const CellEntry e : s.cells.iter_range(norm)) {
    if (!e.cell.formula) continue;
    // As in start_stream: only waiting and open cells need the read.
    if (!iterative) {
      const PassCell* pc = cells.find(CellKey{sheet, e.row, e.col});
      if (!pc || pc->state == PassState::Done) continue;
    }
    cell_value(sheet, e.row, e.col);
    // An abandoned evaluation's result is dropped: spare it the walk.
    if (unwinding) return false;
  }
  return true;
}

bool RecalcRun::spilled_over(uint64_t sheet, const Sheet& s, const RangeRef& norm) const {
  return spills.on_sheet(sheet) || !s.spills.for_each_in(norm, [](CellRef, const Value&) { return false; });
}

void RecalcRun::visit_placed_values(uint64_t sheet, const Sheet& s, const RangeRef& norm, PlacedVisitor visit) {
  // With no spill over the range the cell store alone holds its values.
  if (!spilled_over(sheet, s, norm)) {
    for (const CellEntry e : s.cells.iter_range(norm)) {
      const Value v = e.cell.formula ? cell_value(sheet, e.row, e.col) : e.cell.value;
      if (!v.is_empty() && !visit(e.row, e.col, v)) return;
    }
    return;
  }
  // Else the same layers as a read, kept only where something is: a whole
  // column costs its stored cells and spills, not its million rows.
  std::unordered_map<uint64_t, Value> held;
  const auto key = [](uint32_t r, uint32_t c) { return uint64_t(r) << 32 | c; };
  layer_range(sheet, &s, norm, [&](uint32_t r, uint32_t c) -> Value& { return held[key(r, c)]; });
  if (unwinding) return;
  for (const auto& [k, v] : held)
    if (!v.is_empty() && !visit(uint32_t(k >> 32), uint32_t(k & 0xFFFF'FFFFu), v)) break;
}

bool RecalcRun::visit_placed_cells(uint64_t sheet, const RangeRef& range, PlacedVisitor visit) {
  const Sheet* s = book.sheet(size_t(sheet));
  if (!s) return false;
  const RangeRef norm = RangeRef::from_corners(range.start.row, range.start.col, range.end.row, range.end.col);
  // Every formula inside first: one may spill over the range.
  if (!walk_placed_formulas(sheet, *s, norm)) return true;
  visit_placed_values(sheet, *s, norm, visit);
  return true;
}

EvalHost::PlacedExtent RecalcRun::placed_extent(uint64_t sheet, const RangeRef& range) {
  const Sheet* s = book.sheet(size_t(sheet));
  if (!s) return {};
  const RangeRef norm = RangeRef::from_corners(range.start.row, range.start.col, range.end.row, range.end.col);
  if (!walk_placed_formulas(sheet, *s, norm)) return {true, false, {}};
  const auto key = std::make_tuple(sheet, norm.start.row, norm.start.col, norm.end.row, norm.end.col);
  if (!iterative && !spills.on_sheet(sheet)) {
    if (auto it = placed_extents_.find(key); it != placed_extents_.end()) return it->second;
  }
  PlacedExtent x{true, false, {}};
  // Whether what the values show holds for the rest of the pass: a done
  // cell keeps its value and an open one reads #CIRC! until it is done,
  // with a value that is never empty, but for a formula whose array keeps
  // its empty elements. Spills of the pass may come and go.
  bool lasting = !iterative && !spilled_over(sheet, *s, norm);
  visit_placed_values(sheet, *s, norm, [&](uint32_t row, uint32_t col, const Value&) {
    if (!x.any) {
      x.any = true;
      x.area = RangeRef::single({row, col});
    } else {
      x.area = RangeRef::from_corners(std::min(x.area.start.row, row), std::min(x.area.start.col, col),
                                      std::max(x.area.end.row, row), std::max(x.area.end.col, col));
    }
    return true;
  });
  if (unwinding) return {true, false, {}};
  if (lasting && cells.may_hold(sheet, norm)) {
    for (const CellEntry e : s->cells.iter_range(norm)) {
      if (!e.cell.formula) continue;
      const PassCell* pc = cells.find(CellKey{sheet, e.row, e.col});
      if (pc && pc->state != PassState::Done && (!cells.root(*pc) || keeps_empty_elements(*cells.root(*pc)))) {
        lasting = false;
        break;
      }
    }
  }
  if (lasting) placed_extents_[key] = x;
  return x;
}

std::optional<RangeRef> RecalcRun::used_range(uint64_t sheet) { return extent_for_reads(sheet, true); }

std::optional<RangeRef> RecalcRun::content_range(uint64_t sheet) { return extent_for_reads(sheet, false); }

bool RecalcRun::sized_by_clipping(uint64_t sheet, const CellRef& anchor) const {
  return clipped_readers && clipped_readers->contains(CellKey{sheet, anchor.row, anchor.col});
}

std::optional<RangeRef> RecalcRun::extent_for_reads(uint64_t sheet, bool sizing) {
  const Sheet* s = book.sheet(size_t(sheet));
  if (!s) return std::nullopt;
  // The spills of formulas that read clipped areas are left out of the
  // area that sizes such reads: =ROW(A:A) in C2 and =A:A+0 in D3 would
  // otherwise each widen the other's read at every recalculation, and an
  // incremental recalculation would never agree with a full one.
  const auto left_out = [&](const CellRef& anchor) { return sizing && sized_by_clipping(sheet, anchor); };
  auto& cache = sizing ? sizing_ranges_ : used_ranges_;
  const auto* cached = cache.find(sheet);
  if (!cached) {
    std::optional<RangeRef> used = cell_extent(sheet, *s);
    for (const auto& [anchor, area] : s->spill_ranges)
      if (!left_out(anchor)) used = used ? span_union(*used, area) : area;
    *cache.try_emplace(sheet).first = used;
    cached = cache.find(sheet);
  }
  const std::optional<RangeRef>& whole = *cached;
  // The formula being evaluated does not see its own stored spill: that
  // spill is what it computes again. A full recalculation has forgotten
  // every spill before it starts, and an incremental one must agree with
  // it, or a spill sized by the used range (=A:A+0) would feed on itself
  // and grow at every recalculation.
  if (!whole || chain.size() <= parked || s->spill_ranges.empty()) return whole;
  const CellKey& self = chain.back();
  if (self.sheet != sheet) return whole;
  auto own = s->spill_ranges.find({self.row, self.col});
  if (own == s->spill_ranges.end()) return whole;
  if (left_out(own->first)) return whole;  // left out already
  const RangeRef& a = own->second;
  // Only a spill that reaches an edge of the used range can move it.
  if (a.start.row > whole->start.row && a.start.col > whole->start.col && a.end.row < whole->end.row &&
      a.end.col < whole->end.col)
    return whole;
  std::optional<RangeRef> used = cell_extent(sheet, *s);
  for (const auto& [anchor, area] : s->spill_ranges)
    if (!(anchor == own->first) && !left_out(anchor))
      used = used ? span_union(*used, area) : area;
  return used;
}

const std::optional<RangeRef>& RecalcRun::cell_extent(uint64_t sheet, const Sheet& s) {
  const auto* extent = cell_extents_.find(sheet);
  if (!extent) {
    const std::optional<RangeRef>* measured = measured_extent(sheet);
    *cell_extents_.try_emplace(sheet).first = measured ? *measured : s.cells.extent();
    extent = cell_extents_.find(sheet);
  }
  return *extent;
}

RecalcRun::StreamStart RecalcRun::start_stream(uint64_t sheet, const Sheet& s, const RangeRef& range,
                                               std::vector<ReadValue>* read) {
  // Every formula inside the range first, so the walk below reads finished
  // values and never starts an evaluation between two visits. Only a
  // formula cell of this pass can start one (any other formula cell reads
  // what the sheet stores; no spill of the pass covers a formula cell): a
  // range holding none, a plain data range as most are, needs no such walk.
  const RangeRef norm = RangeRef::from_corners(range.start.row, range.start.col, range.end.row, range.end.col);
  if (cells.may_hold(sheet, norm) && !walk_open_column(sheet, s, norm, read)) {
    for (const CellEntry e : s.cells.iter_range(range)) {
      if (!e.cell.formula) continue;
      // Reading a done cell, or a formula cell outside the pass, changes
      // nothing (but in iterative calculation, which notes reads of cycle
      // cells): only waiting and open cells need the read here.
      if (!iterative) {
        const PassCell* pc = cells.find(CellKey{sheet, e.row, e.col});
        if (!pc || pc->state == PassState::Done) continue;
      }
      if (read) {
        read->push_back({e.row, e.col, cell_value(sheet, e.row, e.col)});
      } else {
        cell_value(sheet, e.row, e.col);
      }
      // An abandoned evaluation's result is dropped: spare it the rest (no
      // read while unwinding changes anything).
      if (unwinding) return StreamStart::Dropped;
    }
  }
  if (unwinding) return StreamStart::Dropped;
  // Spilled values are not in the cell store: let the caller read them.
  if (spills.on_sheet(sheet)) return StreamStart::Decline;
  if (!s.spills.empty()) {
    if (!s.spills.for_each_in(norm, [](CellRef, const Value&) { return false; })) return StreamStart::Decline;
  }
  return StreamStart::Stream;
}

template <class Walk>
bool RecalcRun::stream_range(uint64_t sheet, const RangeRef& range, Walk&& walk) {
  const Sheet* s = book.sheet(size_t(sheet));
  if (!s) return false;
  switch (start_stream(sheet, *s, range)) {
    case StreamStart::Stream: break;
    case StreamStart::Decline: return false;
    case StreamStart::Dropped: return true;
  }
  walk(*s, RangeRef::from_corners(range.start.row, range.start.col, range.end.row, range.end.col));
  return true;
}

template <class Visit>
bool RecalcRun::stream_stored(uint64_t sheet, const RangeRef& range, Visit&& visit) {
  return stream_range(sheet, range, [&](const Sheet& s, const RangeRef& norm) {
    for_each_stored(s, norm, [&](uint32_t row, uint32_t col, const Cell& cell) {
      return cell.formula ? visit(row, col, cell_value(sheet, row, col)) : visit(row, col, cell.value);
    });
  });
}

bool RecalcRun::visit_cells(uint64_t sheet, const RangeRef& range, CellVisitor visit) {
  return stream_stored(sheet, range, [&](uint32_t, uint32_t, const Value& v) { return visit(v); });
}

bool RecalcRun::visit_stored_cells(uint64_t sheet, const RangeRef& range, PlacedVisitor visit) {
  return stream_stored(sheet, range, visit);
}

namespace {

// A criterion value as a key: its kind and what it holds.
std::string criterion_key(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Number: return "n" + std::to_string(std::bit_cast<uint64_t>(v.as_number()));
    case ValueKind::Text: return "t" + std::string(v.as_text());
    case ValueKind::Bool: return v.as_bool() ? "b1" : "b0";
    case ValueKind::Error: return "e" + std::to_string(int(v.as_error()));
    default: return "";
  }
}

}  // namespace

EvalHost::StoredCount RecalcRun::count_stored_cells(uint64_t sheet, const RangeRef& range, const Value& given,
                                                    ValueTest meets) {
  // Before a re-entry, a walk costs what the count would; in iterative
  // calculation every read of a cycle's cell is noted.
  if (iterative || times_met.empty()) return {};
  const Sheet* s = book.sheet(size_t(sheet));
  if (!s) return {};
  const RangeRef norm = RangeRef::from_corners(range.start.row, range.start.col, range.end.row, range.end.col);
  switch (start_stream(sheet, *s, norm)) {
    case StreamStart::Stream: break;
    case StreamStart::Decline: return {};
    case StreamStart::Dropped: return {true, 0, 0};
  }
  // Every formula of the pass inside is done or open now, and an open one
  // reads #CIRC! until it is done, once, with the value it then keeps.
  const bool circ_meets = meets(Value::error(CellError::Circ));
  const auto key =
      std::make_tuple(sheet, norm.start.row, norm.start.col, norm.end.row, norm.end.col, criterion_key(given));
  if (auto it = kept_counts_.find(key); it != kept_counts_.end()) {
    KeptCount& k = it->second;
    for (; k.taken < done_since_reentry.size(); ++k.taken) {
      const PassCell& pc = cells.all()[done_since_reentry[k.taken]];
      if (cells.sheet(pc) != sheet || !norm.contains({uint32_t(pc.row), cells.col(pc)})) continue;
      k.met += meets(cells.value(pc)) ? 1 : 0;
      --k.open;
    }
    return {true, k.met + (circ_meets ? k.open : 0), k.stored};
  }
  KeptCount k;
  uint64_t met = 0;
  for_each_stored(*s, norm, [&](uint32_t row, uint32_t col, const Cell& cell) {
    ++k.stored;
    if (!cell.formula) {
      const bool m = meets(cell.value);
      met += m;
      k.met += m;
      return true;
    }
    const PassCell* pc = cells.find(CellKey{sheet, row, col});
    const bool m = meets(cell_value(sheet, row, col));
    met += m;
    if (pc && pc->state == PassState::Open) {
      ++k.open;
    } else {
      k.met += m;
    }
    return true;
  });
  k.taken = done_since_reentry.size();
  kept_counts_.emplace(key, k);
  return {true, met, k.stored};
}

bool RecalcRun::visit_number_runs(uint64_t sheet, const RangeRef& range, NumberRunVisitor numbers,
                                  CellVisitor visit) {
  return stream_range(sheet, range, [&](const Sheet& s, const RangeRef& norm) {
    stream_number_runs(
        s, norm, [&](uint32_t row, uint32_t col) { return cell_value(sheet, row, col); }, numbers, visit);
  });
}

bool RecalcRun::visit_placed_runs(uint64_t sheet, const RangeRef& range, PlacedRunVisitor numbers,
                                  PlacedVisitor visit) {
  const Sheet* s = book.sheet(size_t(sheet));
  if (!s) return false;
  // A large range read again in the pass costs less as the array
  // range_array keeps (and shares) than as another walk: declined, the
  // caller reads it so.
  const uint64_t cells_in_range = range.rows() * range.cols();
  if (!iterative && cells_in_range >= kCachedRangeMinCells && cells_in_range <= kMaxEvalArrayCells) {
    const auto key = std::make_tuple(sheet, range.start.row, range.start.col, range.end.row, range.end.col);
    const auto kept = range_reads_.find(key);
    if (kept != range_reads_.end() && kept->second.array.is_array() &&
        spills.unchanged_since(kept->second.spill_version, sheet,
                               RangeRef::from_corners(range.start.row, range.start.col, range.end.row, range.end.col)))
      return false;
    if (!placed_walks_.insert(key).second && range_read_cells_ + cells_in_range <= kCachedRangeMaxCells) return false;
  }
  // The walk takes the values of the formula cells evaluated first from
  // the list, so that every formula cell is read once, as a read of the
  // range's values reads it (a cell of a cycle read twice would be listed
  // as circular twice). The list is in the walk's order.
  std::vector<ReadValue> read;
  switch (start_stream(sheet, *s, range, &read)) {
    case StreamStart::Stream: break;
    case StreamStart::Decline: return false;
    case StreamStart::Dropped: return true;
  }
  size_t next = 0;
  const auto formula_value = [&](uint32_t row, uint32_t col) {
    if (next < read.size() && read[next].row == row && read[next].col == col) return std::move(read[next++].value);
    return cell_value(sheet, row, col);
  };
  stream_placed_runs(*s, RangeRef::from_corners(range.start.row, range.start.col, range.end.row, range.end.col),
                     formula_value, numbers, visit);
  return true;
}

bool RecalcRun::reads_stored_values(uint64_t sheet, const RangeRef& range) {
  // In iterative calculation every read of a cycle's cell is noted.
  if (iterative || unwinding) return false;
  const Sheet* s = book.sheet(size_t(sheet));
  if (!s) return false;
  const RangeRef norm = RangeRef::from_corners(range.start.row, range.start.col, range.end.row, range.end.col);
  if (cells.may_hold(sheet, norm) || spills.on_sheet(sheet)) return false;
  return s->spills.empty() || s->spills.for_each_in(norm, [](CellRef, const Value&) { return false; });
}

}  // namespace tavix
