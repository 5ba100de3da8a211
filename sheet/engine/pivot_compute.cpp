// The report computation: binding the fields to source columns, one pass
// over the records that interns items, filters and aggregates every cell of
// every row and column prefix, then the layout of rows, columns and the grid.
//
// Paths are interned as prefix trees: each row (column) prefix is a node
// with its parent prefix and last item, so a record's prefixes are found by
// one small-key lookup per level and a cell of the aggregation is the pair
// of two prefix numbers. The item tree the layout walks is the same prefix
// tree with every node's children sorted.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "sheet/engine/data_closures.h"
#include "sheet/engine/detail/list_entries.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/pivot_report.h"

namespace tavix {

namespace {

// --- a small open-addressing map from 64-bit keys to 32-bit indexes

class KeyIndex {
public:
  // The slot count must stay a power of two, because a hash is cut to a slot with & (size - 1).
  // The table starts at 1024 slots and grow() doubles it, which keeps that true.
  KeyIndex() { slots_.assign(1024, Slot{}); }
  std::size_t size() const noexcept { return count_; }

  // The index stored for the key, or `fresh` stored now; `added` tells.
  uint32_t find_or_add(uint64_t key, uint32_t fresh, bool& added) {
    // Growing happens before the probe, at 70 percent full: with 1024 slots the call that finds
    // 716 keys stored doubles the table, even if its own key turns out to be known. Some slot is
    // therefore always unused, and that is what ends the probing loops here and in find().
    if ((count_ + 1) * 10 > slots_.size() * 7) grow();
    std::size_t i = hash(key) & (slots_.size() - 1);
    while (true) {
      Slot& s = slots_[i];
      if (!s.used) {
        s = Slot{key, fresh, true};
        ++count_;
        added = true;
        return fresh;
      }
      if (s.key == key) {
        added = false;
        return s.value;
      }
      i = (i + 1) & (slots_.size() - 1);
    }
  }
  // Asks the memory for the key's first slot ahead of a lookup.
  void prefetch(uint64_t key) const noexcept { __builtin_prefetch(&slots_[hash(key) & (slots_.size() - 1)]); }
  // Read-only counterpart of find_or_add(): the probe ends at the first unused slot, which is
  // reliable because keys are never removed and so leave no holes in a chain.
  std::optional<uint32_t> find(uint64_t key) const noexcept {
    std::size_t i = hash(key) & (slots_.size() - 1);
    while (true) {
      const Slot& s = slots_[i];
      if (!s.used) return std::nullopt;
      if (s.key == key) return s.value;
      i = (i + 1) & (slots_.size() - 1);
    }
  }

private:
  // A separate flag marks a slot as taken because 0 is a valid key: the cell of two empty prefixes
  // and the number 0.0 both have it.
  struct Slot {
    uint64_t key = 0;
    uint32_t value = 0;
    bool used = false;
  };
  // The keys are often two numbers packed into the high and low halves, while the slot comes from
  // the low bits alone. The shifts fold the high half down, so keys that differ only in the row
  // prefix still spread out.
  static std::size_t hash(uint64_t k) noexcept {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ull;
    k ^= k >> 33;
    return std::size_t(k);
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    // The count restarts because find_or_add() counts each key again as it goes back in. The
    // doubled table is about 35 percent full at the end, so these calls cannot trigger another
    // grow().
    count_ = 0;
    bool added = false;
    for (const Slot& s : old) {
      if (s.used) find_or_add(s.key, s.value, added);
    }
  }
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

// The transparent hash lets the maps be searched with a string_view, so looking up a key held in a
// reused buffer creates no std::string.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// The distinct items of one axis field. An item's number is its position in both items and
// collapsed, and index maps the item's key to that number, so the three must grow together, as
// intern() does.
struct ItemStore {
  std::vector<PivotItem> items;
  std::vector<bool> collapsed;
  std::unordered_map<std::string, uint32_t, StringHash, std::equal_to<>> index;
  // Items already found for a shared text (by the address of its characters,
  // which the source keeps alive) and for a number (by its bits): a value
  // seen before skips building its key.
  KeyIndex by_text;
  KeyIndex by_number;
  // Off once most records bring a new item: the memory then only costs.
  bool seen_off = false;
};

// Row or column prefixes: node 0 is the empty prefix.
struct Prefixes {
  // Parallel arrays indexed by node number. The root is its own parent at depth 0, and its item
  // entry is only a filler. A node is appended after its parent, so a parent's number is below
  // those of its children.
  std::vector<uint32_t> parent{0};
  std::vector<uint32_t> item{0};
  std::vector<uint32_t> depth{0};
  KeyIndex index;
  std::vector<std::vector<uint32_t>> children;  // sorted, after the pass

  // Finds or creates the node for item `it` below node `of`. The number offered for a new node is
  // the current array length, so the three pushes must follow at once to keep index and arrays in
  // step; the first child ever made gets number 1.
  uint32_t child(uint32_t of, uint32_t it) {
    bool added = false;
    const uint32_t id = index.find_or_add((uint64_t(of) << 32) | it, uint32_t(parent.size()), added);
    if (added) {
      parent.push_back(of);
      item.push_back(it);
      depth.push_back(depth[of] + 1);
    }
    return id;
  }
  // Lookup without creation, for use after the pass: a path that no record had gives nullopt and
  // leaves the tree unchanged.
  std::optional<uint32_t> find_child(uint32_t of, uint32_t it) const {
    return index.find((uint64_t(of) << 32) | it);
  }
  // Climbs from the node to the root and fills the list from the back, so the items come out
  // outermost first. Node 0 gives an empty list.
  std::vector<uint32_t> items_of(uint32_t id) const {
    std::vector<uint32_t> out(depth[id]);
    for (uint32_t d = depth[id]; d > 0; --d) {
      out[d - 1] = item[id];
      id = parent[id];
    }
    return out;
  }
};

// Counts a value that is no number in an accumulator's figures: `error`
// keeps the first error's kind + 1 (0 for none).
inline void count_other(const Value& v, uint32_t& other_count, uint8_t& error) {
  // An error is counted here as well as remembered, so Count includes it while the other
  // error-aware functions return it.
  ++other_count;
  if (v.kind() == ValueKind::Error && error == 0) error = uint8_t(uint8_t(v.as_error()) + 1);
}

// One value field's running figures in one cell, one cache line: the
// aggregation touches several cells per record at random, so the size of
// an accumulator is what a large pivot waits on.
struct alignas(64) Accumulator {
  uint64_t number_count = 0;  // numbers seen
  uint32_t other_count = 0;   // texts, booleans, errors and arrays seen
  uint8_t error = 0;          // the first error's kind + 1; 0 for none
  double sum = 0;
  double product = 0;
  double min = 0;
  double max = 0;
  double mean = 0;  // Welford
  double m2 = 0;

  // Empty values are skipped by add(), so this is the number of non-empty values.
  uint64_t count() const noexcept { return number_count + other_count; }
  std::optional<CellError> first_error() const noexcept {
    if (error == 0) return std::nullopt;
    return CellError(error - 1);
  }

  void add(const Value& v) {
    switch (v.kind()) {
      case ValueKind::Empty: return;
      case ValueKind::Number: {
        const double x = v.as_number();
        sum += x;
        // The first number must replace the zeros these fields start with: a product begun at 0
        // would stay 0, and a minimum begun at 0 would hide a smallest value of 5.
        if (number_count == 0) {
          product = min = max = x;
        } else {
          product *= x;
          if (x < min) min = x;
          if (x > max) max = x;
        }
        ++number_count;
        // The old mean gives delta and the updated mean gives the second factor, so the order of
        // these lines matters. For 2 and then 4: mean 2 and m2 0, then delta 2, mean 3 and m2 = 2
        // * (4 - 3) = 2, which makes the sample variance 2 / 1 = 2.
        const double delta = x - mean;
        mean += delta / double(number_count);
        m2 += delta * (x - mean);
        return;
      }
      default: count_other(v, other_count, error); return;
    }
  }
};
// Adding a field, or widening one beyond the padding after `error`, breaks this size and spreads
// an accumulator over two cache lines.
static_assert(sizeof(Accumulator) == 64);

// The figures of Sum, Count, Average and Count Numbers in a third of the
// space: when every value field needs no more, a cell's accumulators share
// one cache line. Sums are added in the same order as the full form's, so
// both give the same results.
struct SumAccumulator {
  double sum = 0;
  uint32_t number_count = 0;  // records are bounded well below 2^32
  uint32_t other_count = 0;
  uint8_t error = 0;

  void add(const Value& v) {
    switch (v.kind()) {
      case ValueKind::Empty: return;
      case ValueKind::Number:
        sum += v.as_number();
        ++number_count;
        return;
      default: count_other(v, other_count, error); return;
    }
  }
  // Widens the short form so that finalise() handles one type. Product, min, max, mean and m2 stay
  // 0, so the result is valid only for the functions accepted by sum_only() and for the sums read
  // by calculated fields.
  Accumulator full() const {
    Accumulator a;
    a.number_count = number_count;
    a.other_count = other_count;
    a.error = error;
    a.sum = sum;
    return a;
  }
};
static_assert(sizeof(SumAccumulator) == 24);

// A function may be listed here only if finalise() computes it from the sum, the two counts and
// the error, since that is what SumAccumulator keeps.
bool sum_only(PivotFunction f) noexcept {
  return f == PivotFunction::Sum || f == PivotFunction::Count || f == PivotFunction::Average ||
         f == PivotFunction::CountNumbers;
}

// Overflowed sums, infinities and NaN become a Num error, and a negative zero becomes plain 0.
Value finite(double d) {
  if (!std::isfinite(d)) return Value::error(CellError::Num);
  return Value::number(d == 0 ? 0.0 : d);
}

// Turns running figures into the displayed value. Except for Count and CountNumbers, the first
// error met in the cell wins over any figure and is tested before the division checks, so a cell
// holding only an error shows that error and not Div0. With no numbers, Max, Min and Product give
// 0, while Average gives Div0.
Value finalise(const Accumulator& a, PivotFunction f) {
  const double n = double(a.number_count);
  auto err = [&]() -> std::optional<Value> {
    if (const auto e = a.first_error()) return Value::error(*e);
    return std::nullopt;
  };
  switch (f) {
    case PivotFunction::Sum:
      if (auto e = err()) return *e;
      return finite(a.sum);
    case PivotFunction::Count: return finite(double(a.count()));
    case PivotFunction::Average:
      if (auto e = err()) return *e;
      if (a.number_count == 0) return Value::error(CellError::Div0);
      return finite(a.sum / n);
    case PivotFunction::Max:
      if (auto e = err()) return *e;
      return finite(a.number_count ? a.max : 0);
    case PivotFunction::Min:
      if (auto e = err()) return *e;
      return finite(a.number_count ? a.min : 0);
    case PivotFunction::Product:
      if (auto e = err()) return *e;
      return finite(a.number_count ? a.product : 0);
    case PivotFunction::CountNumbers: return finite(n);
    case PivotFunction::StdDev:
      if (auto e = err()) return *e;
      if (a.number_count < 2) return Value::error(CellError::Div0);
      // The sample form needs two numbers because it divides by n - 1. Clamping at 0 keeps a tiny
      // negative rounding result away from the square root.
      return finite(std::sqrt(std::max(a.m2 / (n - 1), 0.0)));
    case PivotFunction::StdDevP:
      if (auto e = err()) return *e;
      if (a.number_count == 0) return Value::error(CellError::Div0);
      return finite(std::sqrt(std::max(a.m2 / n, 0.0)));
    case PivotFunction::Var:
      if (auto e = err()) return *e;
      if (a.number_count < 2) return Value::error(CellError::Div0);
      return finite(std::max(a.m2 / (n - 1), 0.0));
    case PivotFunction::VarP:
      if (auto e = err()) return *e;
      if (a.number_count == 0) return Value::error(CellError::Div0);
      return finite(std::max(a.m2 / n, 0.0));
  }
  return Value();
}

// The order of the tests decides mixed cases: an error in the cell comes first, then a numeric
// total divides a numeric cell, and an error in the total replaces whatever the cell holds. If the
// total is neither number nor error, the cell's own value passes through undivided.
Value divide_for_show_as(const Value& v, const Value& t) {
  if (v.is_error()) return v;
  if (t.is_number()) {
    if (!v.is_number()) return v;
    if (t.as_number() == 0) return Value::error(CellError::Div0);
    return finite(v.as_number() / t.as_number());
  }
  if (t.is_error()) return t;
  return v;
}

// A linear search using the pivot's own name comparison. The callers run it once per distinct item
// key and keep the answer, not once per record.
bool listed(std::span<const std::string> list, std::string_view label) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return pivot_name_equal(s, label); });
}

// The pointer refers to an element of the pivot's own field vector. That vector must stay in place
// while the binding is used, and bind() subtracts its start from the pointer to get the field's
// original position.
struct AxisBinding {
  const PivotField* field;
  std::size_t column;
};
// The fields of an axis found among the source's headers, in axis order;
// a field whose name no header carries is left out.
void bind_axis(const std::vector<PivotField>& fields, std::span<const std::string> headers,
               std::vector<AxisBinding>& out) {
  std::vector<std::string> names;
  names.reserve(fields.size());
  for (const PivotField& f : fields) names.push_back(f.source_col);
  std::size_t i = 0;
  // Matches have to arrive in the order of the names passed in, since i moves only forward; it
  // skips the fields that were left out.
  for (const auto& [column, name] : match_names_caseless(names, headers)) {
    // Equal names are found or left out alike, so the next field of this
    // name is the one matched.
    while (fields[i].source_col != name) ++i;
    out.push_back({&fields[i], column});
    ++i;
  }
}

// bind() fills exactly one of column and calc: column for a source column, calc for the number of
// a calculated field.
struct ValueBinding {
  const PivotValue* value;
  std::optional<std::size_t> column;
  std::optional<std::size_t> calc;
};
// group is the date grouping under which the filter's keys and labels are built, and report tells
// whether the filter gets a row above the table.
struct FilterBinding {
  const PivotFilter* filter;
  std::size_t column;
  PivotDateGroup group;
  bool report;
};

struct LabelCell {
  Value value;
  uint32_t col = 0;
  uint8_t indent = 0;
  std::optional<std::string> format;
};

// One planned row of the body, made by the walks and written out by layout(). leaf puts the row
// into the report's leaf_rows, and shows asks for its value cells. The two differ: a compact
// heading with subtotals on top shows figures but is no leaf. An unset value leaves the choice of
// value field to the column, and path 0 stands for the total over all rows.
struct RowEntry {
  std::optional<uint32_t> value;  // the value field the row belongs to
  uint32_t path = 0;
  std::vector<LabelCell> labels;
  bool leaf = false;
  bool shows = false;
  uint8_t kind = 0;  // 0 item, 1 heading, 2 subtotal, 3 grand total
};

// The captions of the value fields, in order.
std::vector<std::string> value_field_captions(const std::vector<ValueBinding>& values) {
  std::vector<std::string> out;
  out.reserve(values.size());
  for (const ValueBinding& v : values) out.push_back(v.value->name);
  return out;
}

// One grand-total header per value field when the values lie on the rows:
// the single "Grand Total" header's form, naming value column k and
// labelled "Total <caption>".
std::vector<RowEntry> grand_total_headers(const std::vector<std::string>& captions) {
  std::vector<RowEntry> out;
  out.reserve(captions.size());
  for (uint32_t k = 0; k < captions.size(); ++k) {
    // Path 0 is the empty row prefix, whose cells hold the figures of all records that passed the
    // filters.
    out.push_back(RowEntry{k, 0, {LabelCell{Value::text("Total " + captions[k]), 0, 0, std::nullopt}}, false, true, 3});
  }
  return out;
}

struct ColumnEntry {
  uint32_t path = 0;
  uint8_t kind = 0;  // 0 item, 1 subtotal, 2 grand total
};

// entry indexes col_entries_. value stays empty when the row names the value field, or when there
// are no value fields at all.
struct OutputColumn {
  std::size_t entry;
  std::optional<uint32_t> value;
};

// Most cell numbers the leaf-pair memory of the aggregation keeps.
constexpr std::size_t kComboCellLimit = 4u << 20;

// Builds one report from references to the workbook, pivot and source, which must outlive the
// object. The steps append to member vectors without clearing them, so an object serves for a
// single run().
class Computation {
public:
  Computation(const Workbook& wb, const PivotTable& p, const PivotSourceData& s)
      : wb_(wb), pivot_(p), src_(s), date_1904_(wb.date_system == DateSystem::D1904) {}

  std::expected<PivotReport, std::string> run();

private:
  // --- binding and aggregation
  std::expected<void, std::string> bind();
  std::expected<void, std::string> aggregate();
  uint32_t intern(ItemStore& store, const AxisBinding& b, const Value& v, uint64_t ordinal);
  // Record r added to one cell's accumulators.
  template <class A>
  void add_record(A* a, std::size_t r) const {
    // A cell's accumulators lie with one slot per value field first, then one per source column
    // read by calculated fields. A calculated value field has no column, so its slot stays
    // untouched and the k-th slot still belongs to the k-th value field.
    for (std::size_t k = 0; k < values_.size(); ++k) {
      if (values_[k].column) a[k].add(src_.columns[*values_[k].column][r]);
    }
    for (std::size_t j = 0; j < calc_inputs_.size(); ++j) a[values_.size() + j].add(src_.columns[calc_inputs_[j]][r]);
  }
  // The key has the row prefix in the high half and the column prefix in the low half, the same
  // form aggregate() stores.
  std::optional<uint32_t> cell_of(uint32_t row, uint32_t col) const {
    return cells_.find((uint64_t(row) << 32) | col);
  }
  std::optional<Value> cell_value(uint32_t row, uint32_t col, uint32_t k) const;
  Value shown_value(uint32_t row, uint32_t col, uint32_t k) const;
  std::optional<std::string> value_format(uint32_t k) const;

  // --- layout
  void sort_tree(Prefixes& px, std::vector<ItemStore>& stores, const std::vector<AxisBinding>& fields);
  // The prefix must not be 0: the empty prefix has depth 0, and subtracting 1 would index far
  // outside the stores. The same holds for the three functions below.
  const PivotItem& row_item(uint32_t prefix) const { return row_stores_[row_px_.depth[prefix] - 1].items[row_px_.item[prefix]]; }
  const PivotItem& col_item(uint32_t prefix) const { return col_stores_[col_px_.depth[prefix] - 1].items[col_px_.item[prefix]]; }
  bool row_collapsed(uint32_t prefix) const {
    return row_stores_[row_px_.depth[prefix] - 1].collapsed[row_px_.item[prefix]];
  }
  bool col_collapsed(uint32_t prefix) const {
    return col_stores_[col_px_.depth[prefix] - 1].collapsed[col_px_.item[prefix]];
  }
  LabelCell item_label(uint32_t prefix, uint32_t col, uint8_t indent) const;
  LabelCell text_label(std::string text, uint32_t col, uint8_t indent) const {
    return LabelCell{Value::text(std::move(text)), col, indent, std::nullopt};
  }
  // Row levels count the value names as a level of their own. With two row fields and values_pos_
  // 1, level 0 is the first field, level 1 the value names and level 2 the second field.
  bool values_level(uint32_t level) const { return values_on_rows_ && level == values_pos_; }
  uint32_t label_col(uint32_t level) const { return pivot_.layout == PivotLayout::Compact ? 0 : level; }
  // Compact layout puts every label into column 0 and shows depth by indent, capped at 250 so that
  // it fits into 8 bits.
  uint8_t label_indent(uint32_t level) const {
    return pivot_.layout == PivotLayout::Compact ? uint8_t(std::min<uint32_t>(level, 250)) : 0;
  }
  void walk_compact(uint32_t parent, uint32_t level, std::optional<uint32_t> vidx);
  void walk_tabular(uint32_t parent, uint32_t level, std::optional<uint32_t> vidx);
  void emit(RowEntry e);
  void walk_columns(uint32_t parent);
  std::expected<void, std::string> layout(PivotReport& report);
  std::expected<uint32_t, std::string> push_row(PivotReport& report, PivotRowKind kind);
  // Positions outside the grid are dropped silently. This matters for the column caption: with no
  // records, no grand total column and no filter rows, the grid is only as wide as the labels and
  // the caption's column does not exist.
  static void set_cell(PivotReport& report, uint32_t row, uint32_t col, PivotReportCell cell) {
    if (row < report.cells.size() && col < report.width) report.cells[row][col] = std::move(cell);
  }

  const Workbook& wb_;
  const PivotTable& pivot_;
  const PivotSourceData& src_;
  bool date_1904_;

  std::vector<AxisBinding> rows_, cols_;
  std::vector<ValueBinding> values_;
  std::vector<FilterBinding> filters_;
  CalcFieldSet calc_;
  // Each source column is listed once, even if several calculated fields read it.
  std::vector<std::size_t> calc_inputs_;      // source columns
  bool values_on_rows_ = false;
  // The level of the value names among the bound row fields; meaningful only while values_on_rows_
  // is set.
  uint32_t values_pos_ = 0;
  uint32_t row_levels_ = 0;

  std::vector<ItemStore> row_stores_, col_stores_;
  Prefixes row_px_, col_px_;
  KeyIndex cells_;
  std::vector<Accumulator> acc_;
  std::vector<SumAccumulator> sums_;  // instead of acc_ when `compact_`
  bool compact_ = false;
  // Accumulators per cell: slot k of cell c is at c * per_cell_ + k.
  std::size_t per_cell_ = 0;
  // The cells a record adds to, by its (row leaf, column leaf) pair: the
  // prefixes of both paths are fixed by their leaves.
  KeyIndex combos_;
  // Runs of equal length, one cell number per pair of row and column prefix; combos_ stores the
  // number of the run, not its offset.
  std::vector<uint32_t> combo_cells_;

  // A cell's running figures of value k (or calculated input k).
  Accumulator figures(uint32_t cell, std::size_t k) const {
    // The widening comes before the multiplication, so a large cell number times per_cell_ cannot
    // wrap in 32 bits.
    const std::size_t at = std::size_t(cell) * per_cell_ + k;
    return compact_ ? sums_[at].full() : acc_[at];
  }

  std::vector<RowEntry> entries_;
  // Outer labels in tabular layout that wait for the next emitted row; emit() puts them in front
  // of that row's own labels.
  std::vector<LabelCell> pending_;
  std::vector<ColumnEntry> col_entries_;
};

// Resolves the pivot's fields against the source. Fields that cannot be resolved are dropped
// without an error, so positions in rows_, cols_ and values_ can differ from those in pivot_, and
// the limits apply to what was bound.
std::expected<void, std::string> Computation::bind() {
  bind_axis(pivot_.rows, src_.fields, rows_);
  bind_axis(pivot_.columns, src_.fields, cols_);
  calc_ = compile_calc_fields(pivot_.calculated_fields, src_.fields);
  for (const PivotValue& v : pivot_.values) {
    const auto resolved = resolve_value_field(src_.fields, calc_.names, v);
    if (!resolved) continue;
    if (const auto* column = std::get_if<SourceColumnIndex>(&resolved->field)) {
      values_.push_back({&v, column->index, std::nullopt});
    } else {
      values_.push_back({&v, std::nullopt, std::get<CalcFieldIndex>(resolved->field).index});
    }
  }
  for (const PivotFilter& f : pivot_.filters) {
    const auto resolved = resolve_filter_field(src_.fields, pivot_, f);
    if (!resolved) continue;
    // A filter on a row or column field narrows that field; only one off
    // the axes is a report filter row.
    const bool on_axis = resolved->date_group.has_value();
    filters_.push_back({&f, resolved->column, resolved->date_group.value_or(PivotDateGroup::None), !on_axis});
  }
  if (rows_.size() + cols_.size() > kPivotMaxAxisFields) return std::unexpected(pivot_axis_limit_message());
  if (values_.size() > kPivotMaxValueFields) return std::unexpected(pivot_value_limit_message());

  for (const ValueBinding& v : values_) {
    if (!v.calc) continue;
    for (const std::string& name : calc_field_source_fields(calc_, *v.calc)) {
      const auto c = src_.find_field(name);
      // A name without a source column gets no accumulator, and a column already listed is not
      // added again.
      if (!c || std::find(calc_inputs_.begin(), calc_inputs_.end(), *c) != calc_inputs_.end()) continue;
      calc_inputs_.push_back(*c);
    }
  }
  per_cell_ = values_.size() + calc_inputs_.size();
  // Calculated fields are no obstacle to the short form, since cell_value() reads only the sum and
  // the first error of their inputs.
  compact_ = std::all_of(values_.begin(), values_.end(),
                         [](const ValueBinding& v) { return v.calc || sum_only(v.value->func); });

  // With fewer than two bound value fields there is no level of value names, whatever the pivot
  // asks for.
  values_on_rows_ = pivot_.values_on_rows && values_.size() >= 2;
  if (values_on_rows_) {
    // The wanted position counts the pivot's listed row fields, so it is converted to bound ones.
    // With fields A, B, C, position 2 and B not found, only A lies before position 2, so
    // values_pos_ becomes 1, between A and C. An absent or too large position means after the last
    // field.
    std::size_t p = pivot_.rows.size();
    if (pivot_.values_position && *pivot_.values_position <= pivot_.rows.size()) p = *pivot_.values_position;
    uint32_t pos = 0;
    for (const AxisBinding& b : rows_) {
      if (std::size_t(b.field - pivot_.rows.data()) < p) ++pos;
    }
    values_pos_ = pos;
  }
  row_levels_ = uint32_t(rows_.size()) + (values_on_rows_ ? 1 : 0);
  return {};
}

// Returns the number of v's item within one axis field, creating the item on first sight. The
// quick memories by address or bits are tried first, then the item key, which decides what counts
// as the same item: two addresses or two numbers with equal keys get the same number.
uint32_t Computation::intern(ItemStore& store, const AxisBinding& b, const Value& v, uint64_t ordinal) {
  KeyIndex* seen = nullptr;
  uint64_t seen_key = 0;
  if (store.seen_off) {
    // Every value goes by its key.
  } else if (v.is_text()) {
    seen = &store.by_text;
    // Only the address is compared, so the source's texts must neither move nor be freed during
    // the pass. Equal texts at different addresses merely take the slower way through the key once
    // each.
    seen_key = uint64_t(reinterpret_cast<uintptr_t>(v.as_text().data()));
  } else if (v.is_number()) {
    seen = &store.by_number;
    seen_key = std::bit_cast<uint64_t>(v.as_number());
  }
  if (seen != nullptr) {
    if (auto id = seen->find(seen_key)) return *id;
  }
  // The buffer outlives the call so that its capacity is reused from record to record.
  thread_local std::string key;
  pivot_item_key(date_1904_, v, b.field->date_group, key);
  uint32_t id = 0;
  if (auto it = store.index.find(std::string_view(key)); it != store.index.end()) {
    id = it->second;
  } else {
    // The new number must be taken before the item is pushed, because it is the position the item
    // will have.
    id = uint32_t(store.items.size());
    store.items.push_back(make_pivot_item(date_1904_, v, b.field->date_group, src_.format_of(b.column), ordinal));
    store.collapsed.push_back(listed(b.field->collapsed_items, store.items.back().label));
    store.index.emplace(key, id);
    // Tested when an item is added, and never undone. With 4096 items at record 5000, 8192 exceeds
    // 5000 and the memory goes off; at record 10000 it stays on, as fewer than half of the records
    // brought something new.
    if (store.items.size() >= 4096 && store.items.size() * 2 > ordinal) store.seen_off = true;
  }
  if (seen != nullptr) {
    bool added = false;
    seen->find_or_add(seen_key, id, added);
  }
  return id;
}

// The single pass over the source. Each block of records is filtered and turned into item numbers,
// then into cell numbers, and last its values are added. On return the prefix trees, cells and
// accumulators are complete, but children is still unbuilt; sort_tree() does that.
std::expected<void, std::string> Computation::aggregate() {
  row_stores_.resize(rows_.size());
  col_stores_.resize(cols_.size());
  // Filters with a selection: each item key's verdict, decided once.
  struct FilterCache {
    const FilterBinding* binding;
    std::unordered_map<std::string, bool, StringHash, std::equal_to<>> verdicts;
  };
  std::vector<FilterCache> active;
  for (const FilterBinding& f : filters_) {
    // A filter without a selection lets every record through and is left out here. One with an
    // empty selection is active and lets none through, since no label is in its list.
    if (f.filter->selected) active.push_back({&f, {}});
  }
  // One entry longer than the number of fields: entry 0 is the empty prefix, which collects the
  // totals.
  std::vector<uint32_t> rpath(rows_.size() + 1), cpath(cols_.size() + 1);
  std::vector<uint32_t> scratch;
  std::vector<uint32_t> items(rows_.size() + cols_.size());
  // The number of cells each record adds to. Two row fields and one column field give 3 * 2 = 6,
  // from the grand total down to the full path.
  const std::size_t span = rpath.size() * cpath.size();
  // An item number is below the record count, so this many bits hold any of them. With 1000
  // records that is 10 bits: six fields take 60 bits and can be packed, seven would take 70 and
  // cannot.
  const unsigned item_bits = unsigned(std::bit_width(src_.records));
  const bool pack = items.size() * item_bits <= 64;
  std::vector<bool> visible_cols;
  std::size_t visible_count = 0;
  std::string key;
  const std::size_t value_width = std::max<std::size_t>(values_.size(), 1);
  // Records go in blocks: first each record's cells are found and their
  // accumulators fetched ahead, then the block's values are added, record
  // by record in source order, so every cell still sees its records in
  // order while the fetches of many records overlap.
  constexpr std::size_t kBlock = 64;
  std::vector<uint32_t> block_records;
  std::vector<uint32_t> block_cells;
  block_records.reserve(kBlock);
  block_cells.reserve(kBlock * span);
  auto fetch = [&](uint32_t cell) {
    // Without value fields there are no accumulators, yet the cells are still recorded, because
    // the layout needs to know which paths exist.
    if (per_cell_ == 0) return;
    const char* at = compact_ ? reinterpret_cast<const char*>(sums_.data() + std::size_t(cell) * per_cell_)
                              : reinterpret_cast<const char*>(acc_.data() + std::size_t(cell) * per_cell_);
    __builtin_prefetch(at, 1, 2);
  };
  // Cell numbers are staged instead of pointers, since a later record of the same block can add
  // cells and make the accumulator vector move. The addresses are worked out here, when the
  // block's cells all exist.
  auto add_block = [&] {
    if (per_cell_ != 0) {
      const uint32_t* cells = block_cells.data();
      for (const uint32_t r : block_records) {
        if (compact_) {
          for (std::size_t i = 0; i < span; ++i) add_record(sums_.data() + std::size_t(cells[i]) * per_cell_, r);
        } else {
          for (std::size_t i = 0; i < span; ++i) add_record(acc_.data() + std::size_t(cells[i]) * per_cell_, r);
        }
        cells += span;
      }
    }
    block_records.clear();
    block_cells.clear();
  };
  std::vector<uint32_t> staged_records;
  std::vector<uint64_t> staged_packed;
  std::vector<uint32_t> staged_items;
  for (std::size_t base = 0; base < src_.records; base += kBlock) {
    const std::size_t last = std::min(src_.records, base + kBlock);
    // The block's items, in record order, and the memory of their cell
    // lists asked for.
    staged_records.clear();
    staged_packed.clear();
    staged_items.clear();
    for (std::size_t r = base; r < last; ++r) {
      bool pass = true;
      for (FilterCache& f : active) {
        const Value& v = src_.columns[f.binding->column][r];
        // The verdict is stored under the item key, so the label is built and compared with the
        // selection only for the first record of each key.
        pivot_item_key(date_1904_, v, f.binding->group, key);
        auto it = f.verdicts.find(std::string_view(key));
        if (it == f.verdicts.end()) {
          const std::string label =
              pivot_item_label(date_1904_, v, f.binding->group, src_.format_of(f.binding->column));
          it = f.verdicts.emplace(key, listed(*f.binding->filter->selected, label)).first;
        }
        if (!it->second) {
          pass = false;
          break;
        }
      }
      // A rejected record is left before its items are interned, so an item found only in rejected
      // records never appears on an axis.
      if (!pass) continue;
      // The record's items; with every item number fitting its share of 64
      // bits, the items alone name the record's cells.
      uint64_t packed = 0;
      for (std::size_t i = 0; i < rows_.size(); ++i) {
        items[i] = intern(row_stores_[i], rows_[i], src_.columns[rows_[i].column][r], r);
        // Each item takes its own group of bits: with 10 bits, items 3 and 5 give 3 * 1024 + 5 =
        // 3077. If the items do not fit, the value is meaningless, and `pack` keeps it from being
        // used.
        packed = (packed << item_bits) | items[i];
      }
      for (std::size_t i = 0; i < cols_.size(); ++i) {
        items[rows_.size() + i] = intern(col_stores_[i], cols_[i], src_.columns[cols_[i].column][r], r);
        packed = (packed << item_bits) | items[rows_.size() + i];
      }
      staged_records.push_back(uint32_t(r));
      staged_packed.push_back(packed);
      staged_items.insert(staged_items.end(), items.begin(), items.end());
      if (pack) combos_.prefetch(packed);
    }
    // The cells of each record, in record order.
    for (std::size_t q = 0; q < staged_records.size(); ++q) {
      const std::size_t r = staged_records[q];
      const uint64_t packed = staged_packed[q];
      // Restores this record's items, since the buffer holds those of the last record staged.
      std::copy_n(staged_items.begin() + std::ptrdiff_t(q * items.size()), items.size(), items.begin());
      const uint32_t* cells = nullptr;
      if (pack) {
        // A known tuple skips the prefix trees entirely, which is sound because its first
        // occurrence already created the nodes and cells.
        if (auto known = combos_.find(packed)) cells = combo_cells_.data() + std::size_t(*known) * span;
      }
      if (cells == nullptr) {
        rpath[0] = 0;
        for (std::size_t i = 0; i < rows_.size(); ++i) rpath[i + 1] = row_px_.child(rpath[i], items[i]);
        cpath[0] = 0;
        std::optional<uint32_t> visible;
        for (std::size_t i = 0; i < cols_.size(); ++i) {
          const uint32_t item = items[rows_.size() + i];
          cpath[i + 1] = col_px_.child(cpath[i], item);
          // The outermost collapsed item hides everything below it, so all paths under it count as
          // one visible column.
          if (!visible && col_stores_[i].collapsed[item]) visible = cpath[i + 1];
        }
        // Cells remembered per item tuple (or leaf pair) while the memory for
        // that stays small, else looked up one by one. A remembered record
        // repeats a known column path, so the column count cannot change.
        const uint64_t combo = pack ? packed : (uint64_t(rpath.back()) << 32) | cpath.back();
        // In the unpacked case the leaf pair is known only now that both paths have been followed,
        // so the memory is asked here.
        if (!pack) {
          if (auto known = combos_.find(combo)) cells = combo_cells_.data() + std::size_t(*known) * span;
        }
        if (cells == nullptr) {
          scratch.clear();
          // The order is row prefix outside and column prefix inside, starting with the grand
          // total at (0, 0). Each pair gets the next free cell number, and the accumulators must
          // grow by per_cell_ at that moment so that the number also gives their place.
          for (uint32_t rp : rpath) {
            for (uint32_t cp : cpath) {
              bool added = false;
              const uint32_t cell = cells_.find_or_add((uint64_t(rp) << 32) | cp, uint32_t(cells_.size()), added);
              if (added) {
                if (compact_) {
                  sums_.resize(sums_.size() + per_cell_);
                } else {
                  acc_.resize(acc_.size() + per_cell_);
                }
              }
              scratch.push_back(cell);
            }
          }
          // The limit is 4194304 cell numbers, or 16 MiB. Beyond it new combinations are not
          // remembered and take the long way each time, with the same result; those already stored
          // stay in use.
          if (combo_cells_.size() + span <= kComboCellLimit) {
            bool added = false;
            // The run's number comes from the length before the insertion, so this line must
            // precede it. The insertion may also move combo_cells_, which is why `cells` points
            // into scratch afterwards.
            combos_.find_or_add(combo, uint32_t(combo_cells_.size() / span), added);
            combo_cells_.insert(combo_cells_.end(), scratch.begin(), scratch.end());
          }
          cells = scratch.data();
          if (!cols_.empty()) {
            const uint32_t v = visible.value_or(cpath.back());
            // Doubling keeps repeated growth cheap while new column nodes keep appearing; added
            // entries start as false.
            if (v >= visible_cols.size()) visible_cols.resize(std::max<std::size_t>(v + 1, visible_cols.size() * 2));
            if (!visible_cols[v]) {
              visible_cols[v] = true;
              ++visible_count;
            }
            // Testing inside the pass stops an overly wide report before the remaining records are
            // read. Subtotal columns are not counted here; layout() tests the final number of
            // columns again.
            if ((visible_count + (pivot_.grand_totals_rows ? 1 : 0)) * value_width > kPivotMaxDataColumns) {
              return std::unexpected(std::string(kPivotWontFit));
            }
          }
        }
      }
      block_records.push_back(uint32_t(r));
      for (std::size_t i = 0; i < span; ++i) {
        block_cells.push_back(cells[i]);
        fetch(cells[i]);
      }
      // Tested after each record, so the number of cells can pass the limit by no more than one
      // record's span before the pass ends.
      if (cells_.size() > kPivotMaxKeys) return std::unexpected(std::string(kPivotTooLarge));
    }
    // Runs inside the loop, so a last block shorter than kBlock is added too.
    add_block();
  }
  return {};
}

// The aggregated figure before any show-as step. nullopt means that no record fell into this pair
// of prefixes, which differs from a cell whose records gave 0.
std::optional<Value> Computation::cell_value(uint32_t row, uint32_t col, uint32_t k) const {
  if (k >= values_.size()) return std::nullopt;
  const auto cell = cell_of(row, col);
  if (!cell) return std::nullopt;
  const ValueBinding& b = values_[k];
  if (!b.calc) return finalise(figures(*cell, k), b.value->func);
  // The cell's records: one per value field, then one per source column the
  // calculated fields read; a field name stands for its column's sum there.
  std::vector<PivotAggregate> records(per_cell_);
  for (std::size_t j = values_.size(); j < per_cell_; ++j) {
    const Accumulator s = figures(*cell, j);
    records[j] = PivotAggregate{s.sum, s.first_error()};
  }
  return evaluate_calc_field(wb_, calc_, *b.calc, [&](std::string_view name) -> Value {
    return resolve_calc_field_name(src_.fields, calc_inputs_, records, values_.size(), name);
  });
}

// Applies the value field's show-as setting. The totals it compares with are cells with prefix 0,
// which aggregate() fills for every record, so they exist even when grand totals are not
// displayed. The running total and rank need the row children built and sorted first.
Value Computation::shown_value(uint32_t row, uint32_t col, uint32_t k) const {
  const auto v = cell_value(row, col, k);
  if (!v) return Value();
  const auto at = [&](uint32_t r, uint32_t c) { return cell_value(r, c, k).value_or(Value()); };
  switch (values_[k].value->show_as) {
    case PivotShowAs::Normal: return *v;
    case PivotShowAs::PercentOfGrandTotal: return divide_for_show_as(*v, at(0, 0));
    case PivotShowAs::PercentOfColumnTotal: return divide_for_show_as(*v, at(0, col));
    case PivotShowAs::PercentOfRowTotal: return divide_for_show_as(*v, at(row, 0));
    case PivotShowAs::RunningTotal: {
      // The grand total row and cells without a number keep their own value instead of a running
      // sum.
      if (row == 0 || !v->is_number()) return *v;
      const std::vector<uint32_t> items = row_px_.items_of(row);
      double sum = 0;
      // Adds up along the first row field in its sorted order, with the deeper items held fixed.
      // For the row Feb, Pens it adds Jan, Pens and Feb, Pens, then stops at its own first item. A
      // first item without Pens, or with a value that is no number, adds nothing.
      for (uint32_t first : row_px_.children[0]) {
        std::optional<uint32_t> p = row_px_.find_child(0, row_px_.item[first]);
        for (std::size_t d = 1; p && d < items.size(); ++d) p = row_px_.find_child(*p, items[d]);
        if (p) {
          const Value x = at(*p, col);
          if (x.is_number()) sum += x.as_number();
        }
        if (row_px_.item[first] == items[0]) break;
      }
      return finite(sum);
    }
    case PivotShowAs::Rank: {
      if (row == 0) return Value();
      if (!v->is_number()) return *v;
      // The rank is one more than the number of siblings with a strictly larger value, so ties
      // share a rank: 10, 8, 8, 5 become 1, 2, 2, 4. Siblings are nodes with the same parent,
      // within the same column.
      uint32_t rank = 1;
      for (uint32_t sib : row_px_.children[row_px_.parent[row]]) {
        const Value x = at(sib, col);
        if (x.is_number() && x.as_number() > v->as_number()) ++rank;
      }
      return Value::number(rank);
    }
  }
  return *v;
}

// The first rule that applies wins: the field's own format, then the show-as setting, then none
// for counts and calculated fields, and last the source column's format. A running total falls
// through to the later rules.
std::optional<std::string> Computation::value_format(uint32_t k) const {
  const ValueBinding& b = values_[k];
  const PivotValue& v = *b.value;
  if (v.number_format) return v.number_format;
  switch (v.show_as) {
    case PivotShowAs::PercentOfGrandTotal:
    case PivotShowAs::PercentOfColumnTotal:
    case PivotShowAs::PercentOfRowTotal: return "0.00%";
    case PivotShowAs::Rank: return std::nullopt;
    default: break;
  }
  if (v.func == PivotFunction::Count || v.func == PivotFunction::CountNumbers) return std::nullopt;
  // Must come before the next line, because a calculated field has no column to dereference.
  if (b.calc) return std::nullopt;
  const std::string& f = src_.format_of(*b.column);
  if (f == "General") return std::nullopt;
  return f;
}

// Builds the child lists from the parent links and sorts each list by the field at that depth.
// Node numbers rise in order of first appearance, so the stable sort leaves items that compare
// equal in that order.
void Computation::sort_tree(Prefixes& px, std::vector<ItemStore>& stores, const std::vector<AxisBinding>& fields) {
  px.children.assign(px.parent.size(), {});
  // Starts at 1 because the root is its own parent and would otherwise become its own child,
  // sending the walks into endless recursion.
  for (uint32_t id = 1; id < px.parent.size(); ++id) px.children[px.parent[id]].push_back(id);
  for (uint32_t id = 0; id < px.children.size(); ++id) {
    auto& kids = px.children[id];
    // Besides saving work, this keeps leaves from going further: their depth equals the number of
    // fields, and fields[level] would be out of range.
    if (kids.size() < 2) continue;
    const uint32_t level = px.depth[id];
    const PivotSort sort = fields[level].field->sort;
    const ItemStore& store = stores[level];
    std::stable_sort(kids.begin(), kids.end(), [&](uint32_t a, uint32_t b) {
      return compare_pivot_items(store.items[px.item[a]], store.items[px.item[b]], sort) < 0;
    });
  }
}

LabelCell Computation::item_label(uint32_t prefix, uint32_t col, uint8_t indent) const {
  const PivotItem& item = row_item(prefix);
  LabelCell c{item.value, col, indent, std::nullopt};
  if (item.is_number) {
    const std::string& f = src_.format_of(rows_[row_px_.depth[prefix] - 1].column);
    if (f != "General") c.format = f;
  }
  return c;
}

// Every waiting label goes to this one row, so in tabular layout an outer item is printed on the
// first row of its group and left blank on the rest.
void Computation::emit(RowEntry e) {
  if (!pending_.empty()) {
    e.labels.insert(e.labels.begin(), pending_.begin(), pending_.end());
    pending_.clear();
  }
  entries_.push_back(std::move(e));
}

// Compact and outline layouts.
void Computation::walk_compact(uint32_t parent, uint32_t level, std::optional<uint32_t> vidx) {
  if (level >= row_levels_) return;
  if (values_level(level)) {
    for (uint32_t k = 0; k < values_.size(); ++k) {
      // The level of value names adds no item to the path, so the rows keep the parent's prefix
      // and the walk goes on from the same node.
      RowEntry e{k, parent, {text_label(values_[k].value->name, label_col(level), label_indent(level))}};
      if (level + 1 < row_levels_) {
        e.kind = 1;
        emit(std::move(e));
        walk_compact(parent, level + 1, k);
      } else {
        e.leaf = e.shows = true;
        emit(std::move(e));
      }
    }
    return;
  }
  // True while the level of value names is still to come, so an item at this level has no single
  // value field of its own yet.
  const bool values_below = values_on_rows_ && values_pos_ > level;
  for (uint32_t node : row_px_.children[parent]) {
    // A collapsed item ends the walk as if it had no children; its own prefix already holds the
    // figures of everything beneath it.
    const bool leaf = row_px_.children[node].empty() || level + 1 >= row_levels_ || row_collapsed(node);
    const LabelCell label = item_label(node, label_col(level), label_indent(level));
    // The value names are listed directly under the item, even when collapsing skips row fields
    // between them. Their indent is therefore level + 1 and not that of the level of value names.
    if (leaf && values_below) {
      emit(RowEntry{vidx, node, {label}, false, false, 1});
      const uint32_t vl = values_pos_;
      for (uint32_t k = 0; k < values_.size(); ++k) {
        emit(RowEntry{k, node, {text_label(values_[k].value->name, label_col(vl), label_indent(level + 1))}, true,
                      true, 0});
      }
    } else if (leaf) {
      // Kind 1 marks an item that collapsing has ended above the last level; an item of the last
      // level is kind 0.
      emit(RowEntry{vidx, node, {label}, true, true, uint8_t(level + 1 < row_levels_ ? 1 : 0)});
    } else if (values_below) {
      emit(RowEntry{vidx, node, {label}, false, false, 1});
      walk_compact(node, level + 1, vidx);
      if (pivot_.subtotals) {
        for (uint32_t k = 0; k < values_.size(); ++k) {
          LabelCell l = label;
          // The label becomes text such as "East Sum of Sales", so a number format taken over from
          // the item is dropped.
          l.value = Value::text(row_item(node).label + " " + values_[k].value->name);
          l.format.reset();
          emit(RowEntry{k, node, {l}, false, true, 2});
        }
      }
    } else {
      // With subtotals on top the heading row itself carries the figures; otherwise they go to a
      // row of their own after the children. Both read the same prefix, so the figures agree.
      emit(RowEntry{vidx, node, {label}, false, pivot_.subtotals && pivot_.subtotals_top, 1});
      walk_compact(node, level + 1, vidx);
      if (pivot_.subtotals && !pivot_.subtotals_top) {
        LabelCell l = label;
        l.value = Value::text(row_item(node).label + " Total");
        l.format.reset();
        emit(RowEntry{vidx, node, {l}, false, true, 2});
      }
    }
  }
}

// Same walk as walk_compact(), but an item with rows beneath it gets no heading row: its label
// waits in pending_ and joins the first row emitted below. Each level has its own label column.
void Computation::walk_tabular(uint32_t parent, uint32_t level, std::optional<uint32_t> vidx) {
  if (level >= row_levels_) return;
  if (values_level(level)) {
    for (uint32_t k = 0; k < values_.size(); ++k) {
      const LabelCell l = text_label(values_[k].value->name, level, 0);
      if (level + 1 < row_levels_) {
        pending_.push_back(l);
        walk_tabular(parent, level + 1, k);
        // Normally the first row below has taken the label already. With no records nothing was
        // emitted, and without this the label would slip onto the next row, such as a grand total.
        pending_.clear();
      } else {
        emit(RowEntry{k, parent, {l}, true, true, 0});
      }
    }
    return;
  }
  const bool values_below = values_on_rows_ && values_pos_ > level;
  for (uint32_t node : row_px_.children[parent]) {
    const bool last_field = row_px_.depth[node] == rows_.size();
    const bool leaf = row_px_.children[node].empty() || last_field || row_collapsed(node);
    const LabelCell label = item_label(node, level, 0);
    if (leaf && values_below) {
      pending_.push_back(label);
      for (uint32_t k = 0; k < values_.size(); ++k) {
        // The name goes to the column of the level of value names, so the columns of row fields
        // hidden by collapsing stay blank.
        emit(RowEntry{k, node, {text_label(values_[k].value->name, values_pos_, 0)}, true, true, 0});
      }
    } else if (leaf) {
      emit(RowEntry{vidx, node, {label}, true, true, 0});
    } else {
      pending_.push_back(label);
      walk_tabular(node, level + 1, vidx);
      pending_.clear();
      // Subtotals always follow the group in this layout; subtotals_top is not consulted.
      if (pivot_.subtotals) {
        if (values_below) {
          for (uint32_t k = 0; k < values_.size(); ++k) {
            emit(RowEntry{k, node, {text_label(row_item(node).label + " " + values_[k].value->name, level, 0)},
                          false, true, 2});
          }
        } else {
          emit(RowEntry{vidx, node, {text_label(row_item(node).label + " Total", level, 0)}, false, true, 2});
        }
      }
    }
  }
}

// Collects the data columns depth first, with a node's subtotal after its children. A collapsed
// node becomes one column under its own prefix, and collapsing has no effect on the last field,
// which has nothing beneath it.
void Computation::walk_columns(uint32_t parent) {
  for (uint32_t node : col_px_.children[parent]) {
    const bool last = col_px_.depth[node] == cols_.size();
    if ((!last && col_collapsed(node)) || col_px_.children[node].empty()) {
      col_entries_.push_back({node, 0});
    } else {
      walk_columns(node);
      if (pivot_.subtotals) col_entries_.push_back({node, 1});
    }
  }
}

// Appends an empty row and returns its index. Both limits are tested before memory is taken, and
// report.width must be final by then, since each row is created at that width.
std::expected<uint32_t, std::string> Computation::push_row(PivotReport& report, PivotRowKind kind) {
  if (report.cells.size() >= kRowCount ||
      (report.cells.size() + 1) * std::max<std::size_t>(report.width, 1) > kPivotMaxGridCells) {
    return std::unexpected(std::string(kPivotTooLarge));
  }
  report.cells.emplace_back(report.width);
  report.row_kinds.push_back(kind);
  return uint32_t(report.cells.size() - 1);
}

// Plans columns first, then rows, then writes the grid from top to bottom. The order matters: the
// number of columns fixes the width, and the width is needed for the size check that can refuse
// the report before its rows are sorted.
std::expected<void, std::string> Computation::layout(PivotReport& report) {
  sort_tree(col_px_, col_stores_, cols_);

  // Columns.
  if (!cols_.empty()) {
    walk_columns(0);
    // grand_totals_rows adds the column that totals each row, and grand_totals_cols further down
    // adds the row that totals each column.
    if (pivot_.grand_totals_rows) col_entries_.push_back({0, 2});
  } else {
    col_entries_.push_back({0, 0});
  }
  std::vector<OutputColumn> outputs;
  for (std::size_t i = 0; i < col_entries_.size(); ++i) {
    if (values_on_rows_) {
      outputs.push_back({i, std::nullopt});
    } else if (!values_.empty()) {
      // The value fields vary fastest: three column entries and two value fields give six columns,
      // with the two values of the first entry side by side.
      for (uint32_t k = 0; k < values_.size(); ++k) outputs.push_back({i, k});
    } else if (!cols_.empty()) {
      outputs.push_back({i, std::nullopt});
    }
    if (outputs.size() > kPivotMaxDataColumns) return std::unexpected(std::string(kPivotWontFit));
  }

  std::vector<const FilterBinding*> report_filters;
  for (const FilterBinding& f : filters_) {
    if (f.report) report_filters.push_back(&f);
  }
  // Compact layout needs one label column, the others one per row level. Without row levels, a
  // single column is kept if there are column fields, and none otherwise.
  const uint32_t label_cols = row_levels_ > 0 ? (pivot_.layout == PivotLayout::Compact ? 1 : row_levels_)
                                              : (cols_.empty() ? 0 : 1);
  // Filter rows use two cells, the field name and its selection, so their presence sets a minimum
  // width of 2.
  report.width = uint32_t(std::max<std::size_t>(label_cols + outputs.size(), report_filters.empty() ? 1 : 2));

  // Every item of the first row field has a row of its own, below the
  // filter rows and above the grand total: a report already too large by
  // that count is refused before its rows are sorted and laid out, with
  // the message the rows would end in.
  if (row_levels_ > 0 && !rows_.empty()) {
    const uint64_t rows_at_least = uint64_t(report_filters.size()) + (report_filters.empty() ? 0 : 1) +
                                   row_stores_[0].items.size() + (pivot_.grand_totals_cols && !values_on_rows_ ? 1 : 0);
    if (rows_at_least > kRowCount || rows_at_least * report.width > kPivotMaxGridCells) {
      return std::unexpected(std::string(kPivotTooLarge));
    }
  }

  sort_tree(row_px_, row_stores_, rows_);

  // Rows.
  if (row_levels_ > 0) {
    if (pivot_.layout == PivotLayout::Tabular) {
      walk_tabular(0, 0, std::nullopt);
    } else {
      walk_compact(0, 0, std::nullopt);
    }
    // When the value names are the only row level, their rows already lie on prefix 0 and show the
    // totals, so no grand total is added.
    if (pivot_.grand_totals_cols && !rows_.empty()) {
      if (values_on_rows_) {
        for (RowEntry& e : grand_total_headers(value_field_captions(values_))) emit(std::move(e));
      } else {
        emit(RowEntry{std::nullopt, 0, {text_label("Grand Total", 0, 0)}, false, true, 3});
      }
    }
  } else {
    // Without row levels the body is one unlabelled row holding the totals of each column.
    entries_.push_back(RowEntry{std::nullopt, 0, {}, true, true, 0});
  }

  auto cell = [](Value v, PivotCellRole role, std::optional<std::string> fmt = std::nullopt, uint8_t indent = 0) {
    return PivotReportCell{std::move(fmt), std::move(v), role, indent};
  };

  // Report filters.
  for (const FilterBinding* f : report_filters) {
    auto row = push_row(report, PivotRowKind::Filter);
    if (!row) return std::unexpected(row.error());
    set_cell(report, *row, 0, cell(Value::text_from_str(src_.fields[f->column]), PivotCellRole::Filter));
    const auto& sel = f->filter->selected;
    std::string shown = !sel ? "(All)" : sel->size() == 1 ? (*sel)[0] : "(Multiple Items)";
    set_cell(report, *row, 1, cell(Value::text(std::move(shown)), PivotCellRole::Filter));
  }
  if (!report_filters.empty()) {
    auto row = push_row(report, PivotRowKind::BlankAfterFilters);
    if (!row) return std::unexpected(row.error());
  }
  report.filter_rows = uint32_t(report.cells.size());

  // Reached also when fields are listed but none of them could be bound. Filter rows, if there are
  // any, remain above the placeholder.
  if (rows_.empty() && cols_.empty() && values_.empty()) {
    auto row = push_row(report, PivotRowKind::Placeholder);
    if (!row) return std::unexpected(row.error());
    set_cell(report, *row, 0, cell(Value::text(pivot_.name + " \u2014 choose fields"), PivotCellRole::Placeholder));
    return {};
  }
  if (row_levels_ > 0) report.label_column = pivot_.layout == PivotLayout::Compact ? 0 : row_levels_ - 1;

  // Column headers.
  const uint32_t h = label_cols;
  uint32_t last_header = 0;
  if (!cols_.empty()) {
    auto first = push_row(report, PivotRowKind::ColumnHeader);
    if (!first) return std::unexpected(first.error());
    if (h > 0 && values_.size() == 1) {
      set_cell(report, *first, 0, cell(Value::text_from_str(values_[0].value->name), PivotCellRole::Caption));
    }
    if (pivot_.show_headers) {
      set_cell(report, *first, h,
               cell(Value::text_from_str(pivot_.layout == PivotLayout::Compact ? std::string_view("Column Labels")
                                                                                : src_.fields[cols_[0].column]),
                    PivotCellRole::Caption));
    }
    // The header block has the caption row, then one row per column field, then a row of value
    // names if several value fields share the columns. The rows are pushed before any are filled,
    // because a column writes to several of them.
    const uint32_t level_row0 = *first + 1;
    for (std::size_t l = 0; l < cols_.size(); ++l) {
      if (auto r = push_row(report, PivotRowKind::ColumnHeader); !r) return std::unexpected(r.error());
    }
    const bool name_row = !values_on_rows_ && values_.size() >= 2;
    if (name_row) {
      if (auto r = push_row(report, PivotRowKind::ColumnHeader); !r) return std::unexpected(r.error());
    }
    last_header = uint32_t(report.cells.size() - 1);
    std::vector<uint32_t> previous;
    for (std::size_t j = 0; j < outputs.size(); ++j) {
      const ColumnEntry& ce = col_entries_[outputs[j].entry];
      const uint32_t gc = h + uint32_t(j);
      const std::optional<uint32_t> k = outputs[j].value;
      const std::vector<uint32_t> items = col_px_.items_of(ce.path);
      if (ce.kind == 0) {
        uint32_t prefix = 0;
        for (std::size_t l = 0; l < items.size(); ++l) {
          prefix = *col_px_.find_child(prefix, items[l]);
          // An item is written only where its path differs from the column to the left: after
          // 2023, Jan the column 2023, Feb writes just Feb. The whole prefix is compared, so Jan
          // under 2024 is written again although the item is the same.
          const bool same = previous.size() > l && std::equal(items.begin(), items.begin() + l + 1, previous.begin());
          if (same) continue;
          const PivotItem& it = col_item(prefix);
          std::optional<std::string> fmt;
          if (it.is_number && src_.format_of(cols_[l].column) != "General") fmt = src_.format_of(cols_[l].column);
          set_cell(report, level_row0 + uint32_t(l), gc, cell(it.value, PivotCellRole::ColumnItem, fmt));
        }
        if (name_row && k) {
          set_cell(report, last_header, gc, cell(Value::text_from_str(values_[*k].value->name), PivotCellRole::ColumnItem));
        }
      } else if (ce.kind == 1) {
        const std::string& label = col_item(ce.path).label;
        std::string text = (!k || values_.size() == 1) ? label + " Total" : label + " " + values_[*k].value->name;
        // The label stands in the header row of the subtotalled item's own level, found from the
        // length of its path.
        set_cell(report, level_row0 + uint32_t(items.size()) - 1, gc, cell(Value::text(std::move(text)), PivotCellRole::ColumnItem));
      } else {
        std::string text = (!k || values_.size() == 1) ? "Grand Total" : "Total " + values_[*k].value->name;
        set_cell(report, level_row0, gc, cell(Value::text(std::move(text)), PivotCellRole::ColumnItem));
      }
      // A total column clears the memory, so the next item column writes its whole path again.
      previous = ce.kind == 0 ? items : std::vector<uint32_t>{};
    }
  } else {
    auto r = push_row(report, PivotRowKind::ColumnHeader);
    if (!r) return std::unexpected(r.error());
    last_header = *r;
    for (std::size_t j = 0; j < outputs.size(); ++j) {
      const uint32_t gc = h + uint32_t(j);
      if (outputs[j].value) {
        set_cell(report, *r, gc, cell(Value::text_from_str(values_[*outputs[j].value].value->name), PivotCellRole::Caption));
      } else if (values_on_rows_) {
        set_cell(report, *r, gc, cell(Value::text_from_str("Total"), PivotCellRole::Caption));
      }
    }
  }
  if (row_levels_ > 0 && pivot_.show_headers) {
    if (pivot_.layout == PivotLayout::Compact) {
      set_cell(report, last_header, 0, cell(Value::text_from_str("Row Labels"), PivotCellRole::Caption));
    } else {
      uint32_t level = 0;
      // Runs one step past the last row field so that the caption for the value names can also
      // come after all of them.
      for (std::size_t i = 0; i <= rows_.size(); ++i) {
        if (values_on_rows_ && i == values_pos_) {
          set_cell(report, last_header, level++, cell(Value::text_from_str("Values"), PivotCellRole::Caption));
        }
        if (i < rows_.size()) {
          set_cell(report, last_header, level++, cell(Value::text_from_str(src_.fields[rows_[i].column]), PivotCellRole::Caption));
        }
      }
    }
  }

  // Body.
  std::vector<std::optional<std::string>> formats(values_.size());
  for (uint32_t k = 0; k < values_.size(); ++k) formats[k] = value_format(k);
  for (const RowEntry& e : entries_) {
    const PivotRowKind kind = e.kind == 2   ? PivotRowKind::Subtotal
                              : e.kind == 3 ? PivotRowKind::GrandTotal
                              : e.kind == 1 ? PivotRowKind::Heading
                                            : PivotRowKind::Item;
    const PivotCellRole label_role = e.kind == 2   ? PivotCellRole::Subtotal
                                     : e.kind == 3 ? PivotCellRole::GrandTotal
                                                   : PivotCellRole::RowItem;
    const PivotCellRole value_role = e.kind == 2   ? PivotCellRole::Subtotal
                                     : e.kind == 3 ? PivotCellRole::GrandTotal
                                                   : PivotCellRole::Value;
    auto row = push_row(report, kind);
    if (!row) return std::unexpected(row.error());
    for (const LabelCell& l : e.labels) set_cell(report, *row, l.col, cell(l.value, label_role, l.format, l.indent));
    if (e.leaf && !values_.empty()) report.leaf_rows.push_back(*row);
    if (!e.shows) continue;
    for (std::size_t j = 0; j < outputs.size(); ++j) {
      // The value field comes from the column when values lie on the columns, otherwise from the
      // row. If neither names one, the cell stays empty.
      const std::optional<uint32_t> k = outputs[j].value ? outputs[j].value : e.value;
      if (!k) continue;
      const uint32_t cpath = col_entries_[outputs[j].entry].path;
      // A pair without records keeps the default cell, with no role or format, unlike a cell whose
      // shown value happens to be empty.
      if (!cell_of(e.path, cpath)) continue;
      set_cell(report, *row, h + uint32_t(j), cell(shown_value(e.path, cpath, *k), value_role, formats[*k]));
    }
  }

  // Chart series: one per data column of an item column, named as the
  // entries of an axis are labelled.
  if (!values_.empty()) {
    std::vector<PivotRowNode> nodes;
    nodes.reserve(col_entries_.size());
    // One node per column entry, totals included, so that an output column's entry number is valid
    // for this list as well.
    for (const ColumnEntry& ce : col_entries_) {
      PivotRowNode& node = nodes.emplace_back();
      node.kind = ce.kind == 0   ? PivotRowNode::Kind::Item
                  : ce.kind == 1 ? PivotRowNode::Kind::Subtotal
                                 : PivotRowNode::Kind::GrandTotal;
      if (ce.kind != 0) continue;
      for (uint32_t item : col_px_.items_of(ce.path)) node.items.push_back(item);
    }
    std::vector<std::vector<std::string>> field_items(cols_.size());
    for (std::size_t level = 0; level < cols_.size() && level < col_stores_.size(); ++level) {
      field_items[level].reserve(col_stores_[level].items.size());
      // Labels are stored by item number, not in sorted order, because the nodes above name their
      // items by number.
      for (const PivotItem& item : col_stores_[level].items) field_items[level].push_back(item.label);
    }
    std::vector<std::string> value_names;
    value_names.reserve(values_.size());
    for (const ValueBinding& v : values_) value_names.push_back(v.value->name);
    std::vector<PivotRowEntry> entries;
    entries.reserve(outputs.size());
    for (const OutputColumn& o : outputs) entries.push_back({o.entry, o.value.has_value(), o.value.value_or(0)});
    const PivotRowLabelling labelling{nodes, field_items, value_names, values_.size(), h};
    for (auto& [column, name] : pivot_row_labels(entries, labelling)) report.column_series.push_back({column, std::move(name)});
  }
  return {};
}

// Each step relies on what the one before stored in the members, and the first failure ends the
// run with its message.
std::expected<PivotReport, std::string> Computation::run() {
  if (auto b = bind(); !b) return std::unexpected(b.error());
  if (auto a = aggregate(); !a) return std::unexpected(a.error());
  PivotReport report;
  if (auto l = layout(report); !l) return std::unexpected(l.error());
  return report;
}

}  // namespace

// For callers that already hold the source data. Nothing refers to the arguments after the return,
// since the Computation is local to the call.
std::expected<PivotReport, std::string> compute_pivot_report_from(const Workbook& workbook, const PivotTable& pivot,
                                                                  const PivotSourceData& source) {
  Computation c(workbook, pivot, source);
  return c.run();
}

std::expected<PivotReport, std::string> compute_pivot_report(const Workbook& workbook, const PivotTable& pivot,
                                                             std::size_t sheet) {
  // The loaded source must live until the computation is done, because the bindings and the quick
  // item memory refer to its data.
  auto source = load_pivot_source_for(workbook, pivot, sheet);
  if (!source) return std::unexpected(source.error());
  return compute_pivot_report_from(workbook, pivot, *source);
}

}  // namespace tavix
