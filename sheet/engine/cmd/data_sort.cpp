#include "sheet/engine/detail/services.h"
#include "sheet/engine/cmd/data_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <deque>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "sheet/core/text.h"
#include "sheet/engine/cmd/paste_writes.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/params.h"
#include "sheet/engine/queries.h"
#include "sheet/formula/language.h"
#include "sheet/formula/rewrite.h"

namespace tavix {

namespace {

constexpr std::string_view kSortId = "data.sort";
constexpr std::string_view kMergedSizes = "To do this, all the merged cells need to be the same size.";
constexpr uint32_t kNoColour = UINT32_MAX;

// A non-negative integer JSON number; none for anything else.
std::optional<uint64_t> whole_number(const JsonValue& v) {
  if (v.is_number_unsigned()) return v.get<uint64_t>();
  if (v.is_number_integer()) {
    const int64_t n = v.get<int64_t>();
    if (n < 0) return std::nullopt;
    return uint64_t(n);
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < 0 || d != std::floor(d) || d >= 18446744073709551616.0) return std::nullopt;
    return uint64_t(d);
  }
  return std::nullopt;
}

std::optional<uint32_t> offset_line(uint32_t first, uint64_t offset) {
  const uint64_t line = uint64_t(first) + offset;
  if (offset > UINT32_MAX || line > UINT32_MAX) return std::nullopt;
  return uint32_t(line);
}

uint32_t pack_rgb(const std::optional<Rgb8>& rgb) {
  if (!rgb) return kNoColour;
  return uint32_t(rgb->r) * 65536u + uint32_t(rgb->g) * 256u + uint32_t(rgb->b);
}

struct KeyItem {
  Value value;
  uint32_t colour = 0;
};

struct SortRequest {
  std::size_t sheet = 0;
  RangeRef data;
  SortOrientation orientation = SortOrientation::Rows;
  std::vector<SortKey> keys;
  bool match_case = false;
};

// Position of a value in a custom list (case-insensitive ASCII, exact
// length); past every entry when absent or not a text.
std::size_t custom_position(const std::vector<std::string>& list, const Value& v) {
  if (v.is_text()) {
    const std::string_view t = v.as_text();
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (equals_ascii_caseless(list[i], t)) return i;
    }
  }
  return list.size();
}

// Case tie-break: at the first differing character, the lower-case one
// first (Unicode lower case, so "é" sorts before "É" as "e" before "E").
int case_tie(std::string_view a, std::string_view b) {
  const std::strong_ordering o = case_tiebreak_compare(a, b);
  return o < 0 ? -1 : (o > 0 ? 1 : 0);
}

// <0, 0, >0: the one key's verdict on a and b.
int compare_key(const SortKey& key, const KeyItem& a, const KeyItem& b, bool match_case) {
  const bool both_hold = !a.value.is_empty() && !b.value.is_empty();
  int c = 0;
  if (key.mode != "values") {
    if (key.mode != "cellColor" && key.mode != "fontColor") return 0;
    // Cells without a value keep their place after those with one in both
    // directions, so the order stays a consistent total order.
    if (a.value.is_empty() != b.value.is_empty()) {
      if (!key.descending) {
        c = a.colour < b.colour ? -1 : (a.colour > b.colour ? 1 : 0);
        return c;
      }
      return a.value.is_empty() ? 1 : -1;
    }
    c = a.colour < b.colour ? -1 : (a.colour > b.colour ? 1 : 0);
    return key.descending && both_hold ? -c : c;
  }
  if (key.custom_list) {
    const std::size_t pa = custom_position(*key.custom_list, a.value);
    const std::size_t pb = custom_position(*key.custom_list, b.value);
    c = pa < pb ? -1 : (pa > pb ? 1 : 0);
  } else {
    const std::weak_ordering o = Value::sort_key_compare(a.value, b.value);
    c = o < 0 ? -1 : (o > 0 ? 1 : 0);
    if (c == 0 && match_case && a.value.is_text() && b.value.is_text()) c = case_tie(a.value.as_text(), b.value.as_text());
  }
  return key.descending && both_hold ? -c : c;
}

// Moves a formula as if copied by (drow, dcol); unparsable text moves as it is.
Shared<Formula> moved_formula(const Formula& f, int64_t drow, int64_t dcol) {
  if (drow == 0 && dcol == 0) return Shared<Formula>::make(f);
  std::unique_ptr<FormulaTree> tree = f.parsed();
  auto* parsed = dynamic_cast<ParsedFormula*>(tree.get());
  if (parsed == nullptr) return Shared<Formula>::make(f);
  parsed->expr() = shift_references(std::move(parsed->expr()), drow, dcol);
  Formula out = Formula::from_tree(std::move(tree));
  if (f.array) {
    const std::optional<CellRef> s = f.array->start.offset(drow, dcol);
    const std::optional<CellRef> e = f.array->end.offset(drow, dcol);
    if (s && e) out.array = RangeRef{*s, *e};
  }
  return Shared<Formula>::make(std::move(out));
}

// Each distinct caseless key of the texts gets its rank among them, so a
// comparison of two texts is a comparison of two numbers; the key is made
// once per text, not at every comparison. Entries that are null or not a
// text get 0.
std::vector<uint32_t> caseless_text_ranks(const std::vector<const Value*>& values) {
  std::vector<uint32_t> text_rank(values.size(), 0);
  std::vector<std::string> text_keys(values.size());
  std::unordered_map<std::string_view, uint32_t> ids;
  std::vector<std::string_view> distinct;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] == nullptr || !values[i]->is_text()) continue;
    text_keys[i] = caseless_key(values[i]->as_text());
    const auto [it, fresh] = ids.emplace(text_keys[i], uint32_t(distinct.size()));
    if (fresh) distinct.push_back(text_keys[i]);
    text_rank[i] = it->second;
  }
  std::vector<uint32_t> by_text(distinct.size());
  std::iota(by_text.begin(), by_text.end(), 0u);
  std::sort(by_text.begin(), by_text.end(), [&](uint32_t x, uint32_t y) { return distinct[x] < distinct[y]; });
  std::vector<uint32_t> rank_of(distinct.size());
  for (uint32_t r = 0; r < by_text.size(); ++r) rank_of[by_text[r]] = r;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] != nullptr && values[i]->is_text()) text_rank[i] = rank_of[text_rank[i]];
  }
  return text_rank;
}

// Where a value stands among the others under a plain values key: by kind
// (numbers, texts, booleans, errors, arrays, then empty cells last), then
// within its kind.
struct RankedValue {
  double number = 0;
  const Value* value = nullptr;
  uint32_t text = 0;  // the caseless text's rank
  uint32_t line = 0;
  uint8_t kind = 0;
};

uint8_t plain_kind_order(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Number: return 0;
    case ValueKind::Text: return 1;
    case ValueKind::Bool: return 2;
    case ValueKind::Error: return 3;
    case ValueKind::Array: return 4;
    case ValueKind::Empty: return 5;
  }
  return 5;
}

// The values of one plain values key turned into ranks, so that comparing
// two lines' ranks gives the key's verdict (direction included: empty
// cells stay last both ways). Equal values share a rank. Each distinct
// value (a number by its bits, a text by its bytes) is ranked once.
std::vector<uint32_t> plain_key_ranks(const std::vector<const Value*>& values, bool descending, bool match_case) {
  const std::size_t n = values.size();
  std::vector<uint32_t> id(n);
  std::vector<const Value*> distinct;
  std::unordered_map<uint64_t, uint32_t> numbers;
  std::unordered_map<std::string_view, uint32_t> texts;
  // Booleans, errors, arrays and empty cells: one entry per kind and
  // payload that the comparison can tell apart.
  std::array<uint32_t, 5> others;
  others.fill(UINT32_MAX);
  for (std::size_t i = 0; i < n; ++i) {
    const Value& v = *values[i];
    const auto fresh_id = [&] {
      distinct.push_back(&v);
      return uint32_t(distinct.size() - 1);
    };
    if (v.is_number()) {
      auto [it, fresh] = numbers.try_emplace(std::bit_cast<uint64_t>(v.as_number()), 0);
      if (fresh) it->second = fresh_id();
      id[i] = it->second;
    } else if (v.is_text()) {
      auto [it, fresh] = texts.try_emplace(v.as_text(), 0);
      if (fresh) it->second = fresh_id();
      id[i] = it->second;
    } else {
      const std::size_t slot = v.is_bool() ? (v.as_bool() ? 1 : 0) : v.is_error() ? 2 : v.is_array() ? 3 : 4;
      if (others[slot] == UINT32_MAX) others[slot] = fresh_id();
      id[i] = others[slot];
    }
  }
  const std::vector<uint32_t> text_rank = caseless_text_ranks(distinct);
  std::vector<RankedValue> order(distinct.size());
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    RankedValue& r = order[i];
    const Value& v = *distinct[i];
    r.value = &v;
    r.line = uint32_t(i);
    r.kind = plain_kind_order(v);
    if (v.is_number()) r.number = v.as_number();
    if (v.is_bool()) r.number = v.as_bool() ? 1 : 0;
    if (v.is_text()) r.text = text_rank[i];
  }
  const auto cmp = [&](const RankedValue& a, const RankedValue& b) -> int {
    if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
    switch (a.kind) {
      case 0: {
        const std::weak_ordering o = Value::compare(Value::number(a.number), Value::number(b.number));
        return o < 0 ? -1 : (o > 0 ? 1 : 0);
      }
      case 1:
        if (a.text != b.text) return a.text < b.text ? -1 : 1;
        return match_case ? case_tie(a.value->as_text(), b.value->as_text()) : 0;
      case 2: return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
      default: return 0;
    }
  };
  std::sort(order.begin(), order.end(), [&](const RankedValue& a, const RankedValue& b) { return cmp(a, b) < 0; });
  std::vector<uint32_t> rank_of(distinct.size());
  uint32_t next = 0;
  uint32_t last_filled = 0;  // the rank of the last value that is not empty
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && cmp(order[i - 1], order[i]) < 0) ++next;
    rank_of[order[i].line] = next;
    if (order[i].kind != 5) last_filled = next;
  }
  if (descending) {
    for (std::size_t i = 0; i < distinct.size(); ++i) {
      rank_of[i] = distinct[i]->is_empty() ? UINT32_MAX : last_filled - rank_of[i];
    }
  }
  std::vector<uint32_t> rank(n);
  for (std::size_t i = 0; i < n; ++i) rank[i] = rank_of[id[i]];
  return rank;
}

// The positions 0..n-1 ordered by their keys, equal keys in position order:
// a radix sort, least significant digit first, over the low `bits` bits
// (the keys have no others); a digit all keys share takes no pass.
std::vector<uint32_t> stable_order(std::vector<uint64_t> keys, unsigned bits) {
  const std::size_t n = keys.size();
  std::vector<uint32_t> perm(n);
  std::iota(perm.begin(), perm.end(), 0u);
  constexpr unsigned kDigit = 11;
  constexpr std::size_t kBuckets = std::size_t(1) << kDigit;
  std::vector<uint64_t> next_keys(n);
  std::vector<uint32_t> next_perm(n);
  std::vector<std::size_t> start(kBuckets);
  for (unsigned shift = 0; shift < bits; shift += kDigit) {
    std::fill(start.begin(), start.end(), 0);
    for (const uint64_t k : keys) ++start[(k >> shift) & (kBuckets - 1)];
    if (std::find(start.begin(), start.end(), n) != start.end()) continue;
    std::size_t at = 0;
    for (std::size_t& s : start) {
      const std::size_t count = s;
      s = at;
      at += count;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t to = start[(keys[i] >> shift) & (kBuckets - 1)]++;
      next_keys[to] = keys[i];
      next_perm[to] = perm[i];
    }
    keys.swap(next_keys);
    perm.swap(next_perm);
  }
  return perm;
}

// The order of the lines when every key is a plain values key: each key's
// values ranked once, then the lines sorted by their ranks, ties kept in
// their order. The values of every key are found in one walk over the
// stored cells of the key lines.
std::vector<uint32_t> plain_sort_order(const Sheet& sheet, const SortRequest& req, bool rows, uint32_t first,
                                       uint32_t n) {
  static const Value kNone;
  const std::size_t nk = req.keys.size();
  uint32_t lo = UINT32_MAX, hi = 0;
  for (const SortKey& key : req.keys) {
    lo = std::min(lo, key.line);
    hi = std::max(hi, key.line);
  }
  // The key of each line between lo and hi, or none.
  std::vector<int32_t> key_at(std::size_t(hi - lo) + 1, -1);
  for (std::size_t k = nk; k-- > 0;) key_at[req.keys[k].line - lo] = int32_t(k);
  std::vector<std::vector<const Value*>> values(nk, std::vector<const Value*>(n, &kNone));
  std::vector<std::vector<char>> formula_pending(nk, std::vector<char>(n, 0));
  const RangeRef along = rows ? RangeRef::from_corners(first, lo, first + n - 1, hi)
                              : RangeRef::from_corners(lo, first, hi, first + n - 1);
  // The walk's entries last one step each: the values are kept here (a copy
  // shares a text's string).
  std::deque<Value> stored;
  for (const CellEntry e : sheet.cells.iter_range(along)) {
    const int32_t k = key_at[(rows ? e.col : e.row) - lo];
    if (k < 0) continue;
    const uint32_t i = (rows ? e.row : e.col) - first;
    if (!e.cell.value.is_empty()) {
      values[k][i] = &stored.emplace_back(e.cell.value);
    } else if (e.cell.formula) {
      formula_pending[k][i] = 1;  // shows nothing, not a spilled value
    }
  }
  std::deque<Value> spilled;
  std::vector<std::vector<uint32_t>> ranks(nk);
  for (std::size_t k = 0; k < nk; ++k) {
    const uint32_t line = req.keys[k].line;
    // A line named by two keys was read into the first of them.
    if (const int32_t same = key_at[line - lo]; same != int32_t(k)) {
      values[k] = values[std::size_t(same)];
      formula_pending[k] = formula_pending[std::size_t(same)];
    }
    if (!sheet.spills.empty()) {
      for (uint32_t i = 0; i < n; ++i) {
        if (!values[k][i]->is_empty() || formula_pending[k][i]) continue;
        const Value* v = sheet.spills.find(rows ? CellRef{first + i, line} : CellRef{line, first + i});
        if (v != nullptr) values[k][i] = &spilled.emplace_back(*v);
      }
    }
    ranks[k] = plain_key_ranks(values[k], req.keys[k].descending, req.match_case);
  }
  std::vector<uint32_t> perm(n);
  if (nk <= 2) {
    // Both ranks in one number, the first key's above the second's, each
    // in as few bits as its largest rank needs (the empty cells' rank,
    // the largest of all, becomes the one after the last of the others).
    unsigned width[2] = {0, 0};
    for (std::size_t k = 0; k < nk; ++k) {
      uint32_t top = 0;
      for (uint32_t r : ranks[k]) {
        if (r != UINT32_MAX) top = std::max(top, r + 1);
      }
      for (uint32_t& r : ranks[k]) {
        if (r == UINT32_MAX) r = top;
      }
      width[k] = unsigned(std::bit_width(top));
    }
    std::vector<uint64_t> keyed(n);
    for (uint32_t i = 0; i < n; ++i) {
      const uint64_t high = nk > 0 ? ranks[0][i] : 0;
      const uint64_t low = nk > 1 ? ranks[1][i] : 0;
      keyed[i] = high << width[1] | low;
    }
    return stable_order(std::move(keyed), width[0] + width[1]);
  }
  std::iota(perm.begin(), perm.end(), 0u);
  std::stable_sort(perm.begin(), perm.end(), [&](uint32_t a, uint32_t b) {
    for (std::size_t k = 0; k < nk; ++k) {
      if (ranks[k][a] != ranks[k][b]) return ranks[k][a] < ranks[k][b];
    }
    return false;
  });
  return perm;
}

struct GatheredCell {
  uint32_t row = 0;
  uint32_t col = 0;
  std::optional<Cell> cell;
};

CommandResult sort_lines(EditSession& session, const SortRequest& req) {
  Sheet* sheet = session.sheet_mut(req.sheet);
  if (sheet == nullptr) return JsonValue();
  const RangeRef& d = req.data;
  for (const RangeRef& m : sheet->merges) {
    if (m.rows() * m.cols() > 1 && RangeRef::intersect(m, d)) return command_message(std::string(kMergedSizes));
  }
  const bool rows = req.orientation == SortOrientation::Rows;
  const uint32_t first = rows ? d.start.row : d.start.col;
  const uint32_t n = uint32_t(rows ? d.rows() : d.cols());
  const StyleTable& styles = *session.workbook.styles;
  const Theme& theme = session.workbook.theme;

  const std::size_t nk = req.keys.size();
  bool all_plain = true;
  for (const SortKey& key : req.keys) all_plain = all_plain && key.mode == "values" && !key.custom_list;
  std::vector<uint32_t> perm(n);
  std::iota(perm.begin(), perm.end(), 0u);
  if (all_plain) {

    perm = plain_sort_order(*sheet, req, rows, first, n);
  } else {
    // Key items, computed once per line and key.
    std::vector<KeyItem> items(std::size_t(n) * nk);
    for (uint32_t i = 0; i < n; ++i) {
      for (std::size_t k = 0; k < nk; ++k) {
        const SortKey& key = req.keys[k];
        const uint32_t r = rows ? first + i : key.line;
        const uint32_t c = rows ? key.line : first + i;
        KeyItem& it = items[std::size_t(i) * nk + k];
        it.value = sheet->value_at(r, c);
        if (key.mode == "cellColor" || key.mode == "fontColor") {
          const Style& st = styles.get(sheet->style_id_at(r, c));
          if (key.mode == "cellColor") {
            it.colour = st.fill.pattern == FillPattern::None ? kNoColour : pack_rgb(st.fill.fg.to_rgb(theme));
          } else {
            it.colour = pack_rgb(st.font.color.to_rgb(theme));
          }
        }
      }
    }
    // Two texts under a plain values key compare by their caseless keys,
    // made once per text: the same order as comparing the texts themselves,
    // without lower-casing both at every comparison.
    std::vector<char> plain_key(nk), descending(nk);
    for (std::size_t k = 0; k < nk; ++k) descending[k] = req.keys[k].descending;
    for (std::size_t k = 0; k < nk; ++k) plain_key[k] = req.keys[k].mode == "values" && !req.keys[k].custom_list;
    // Each distinct caseless key then gets its rank among them, so a
    // comparison of two texts is a comparison of two numbers.
    std::vector<const Value*> texts(items.size(), nullptr);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (plain_key[i % nk] && items[i].value.is_text()) texts[i] = &items[i].value;
    }
    const std::vector<uint32_t> text_rank = caseless_text_ranks(texts);
    const auto less = [&](uint32_t a, uint32_t b) {
      for (std::size_t k = 0; k < nk; ++k) {
        const std::size_t ia = std::size_t(a) * nk + k, ib = std::size_t(b) * nk + k;
        int c;
        if (plain_key[k] && items[ia].value.is_text() && items[ib].value.is_text()) {
          c = text_rank[ia] < text_rank[ib] ? -1 : (text_rank[ia] > text_rank[ib] ? 1 : 0);
          if (c == 0 && req.match_case) c = case_tie(items[ia].value.as_text(), items[ib].value.as_text());
          if (descending[k]) c = -c;
        } else if (plain_key[k]) {
          // The verdict of compare_key on a plain values key, without its
          // look at the key's mode at every comparison.
          const Value& va = items[ia].value;
          const Value& vb = items[ib].value;
          const std::weak_ordering o = Value::sort_key_compare(va, vb);
          c = o < 0 ? -1 : (o > 0 ? 1 : 0);
          if (descending[k] && !va.is_empty() && !vb.is_empty()) c = -c;
        } else {
          c = compare_key(req.keys[k], items[ia], items[ib], req.match_case);
        }
        if (c != 0) return c < 0;
      }
      return false;
    };
    if (n <= 20) {
      for (uint32_t i = 1; i < n; ++i) {
        const uint32_t v = perm[i];
        uint32_t j = i;
        while (j > 0 && less(v, perm[j - 1])) {
          perm[j] = perm[j - 1];
          --j;
        }
        perm[j] = v;
      }
    } else {
      std::stable_sort(perm.begin(), perm.end(), less);
    }
  }
  bool identity = true;
  for (uint32_t i = 0; i < n && identity; ++i) identity = perm[i] == i;
  if (identity) return JsonValue();

  std::vector<uint32_t> target_of(n);
  for (uint32_t i = 0; i < n; ++i) target_of[perm[i]] = i;
  const auto sorted_line = [&](uint32_t line) { return line >= first && line - first < n; };

  // Gather every cell at its target position before writing any.
  const uint32_t across_first = rows ? d.start.col : d.start.row;
  const uint32_t across_last = rows ? d.end.col : d.end.row;
  std::vector<GatheredCell> gathered;
  // One slot per cell of a moved line, so a million rows never regrow it.
  std::size_t moved_lines = 0;
  for (uint32_t i = 0; i < n; ++i) moved_lines += perm[i] != i;
  if (!rows) gathered.reserve(moved_lines * (std::size_t(across_last) - across_first + 1));
  std::vector<std::pair<CellRef, std::shared_ptr<const CellPicture>>> pictures;
  // The stored cells of the range, found in one walk over the store rather
  // than looked up one position at a time; nothing is written before the
  // gathering ends, so the looks at them hold.
  if (!rows) {
    const std::size_t width = std::size_t(across_last) - across_first + 1;
    std::vector<CellPtr> stored(std::size_t(n) * width);
    for (const CellEntry e : sheet->cells.iter_range(d)) {
      const uint32_t line = rows ? e.row : e.col, a = rows ? e.col : e.row;
      stored[std::size_t(line - first) * width + (a - across_first)] = sheet->cells.get(e.row, e.col);
    }
    for (uint32_t i = 0; i < n; ++i) {
      if (perm[i] == i) continue;
      const uint32_t src = first + perm[i];
      const uint32_t dst = first + i;
      for (uint32_t a = across_first;; ++a) {
        const uint32_t sr = rows ? src : a, sc = rows ? a : src;
        const uint32_t tr = rows ? dst : a, tc = rows ? a : dst;
        GatheredCell g{tr, tc, std::nullopt};
        if (const CellPtr& c = stored[std::size_t(perm[i]) * width + (a - across_first)]) {
          Cell copy = *c;
          if (c->formula) copy.formula = moved_formula(*c->formula, int64_t(tr) - sr, int64_t(tc) - sc);
          g.cell = std::move(copy);
        }
        gathered.push_back(std::move(g));
        if (!sheet->cell_pictures.empty()) {
          if (auto p = sheet->cell_pictures.find(CellRef{sr, sc}); p != sheet->cell_pictures.end()) {
            pictures.emplace_back(CellRef{tr, tc}, p->second);
          }
        }
        if (a == across_last) break;
      }
    }
  }
  // Row records of the source rows, read before any is written.
  std::vector<std::optional<LineInfo>> row_records;
  if (rows) {
    row_records.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
      if (auto it = sheet->rows.find(first + perm[i]); it != sheet->rows.end()) row_records[i] = it->second;
    }
  }

  // Floating objects: each anchor with the line and offset of its far
  // corner, measured before anything moves.
  struct AnchorFar {
    Anchor* anchor;
    uint32_t far_line;
    double far_offset;
  };
  std::vector<AnchorFar> anchors;
  const auto line_offset = [&](uint32_t line) { return rows ? sheet->row_offset(line) : sheet->column_offset(line); };
  {
    std::vector<Anchor*> objects;
    for (Image& o : sheet->images) objects.push_back(&o.anchor);
    for (Chart& o : sheet->charts) objects.push_back(&o.anchor);
    for (Shape& o : sheet->shapes) objects.push_back(&o.anchor);
    std::vector<Anchor> measured;
    measured.reserve(objects.size());
    for (const Anchor* a : objects) measured.push_back(*a);
    const std::vector<EndAnchor> ends = object_end_anchor(*sheet, measured);
    for (std::size_t i = 0; i < objects.size(); ++i) {
      anchors.push_back(AnchorFar{objects[i], rows ? ends[i].row : ends[i].col, rows ? ends[i].dy : ends[i].dx});
    }
  }

  if (rows) {
    // Pictures in the moved part of a moved row go with it.
    if (!sheet->cell_pictures.empty()) {
      for (auto p = sheet->cell_pictures.begin(); p != sheet->cell_pictures.end();) {
        const CellRef at = p->first;
        if (sorted_line(at.row) && perm[at.row - first] != at.row - first && at.col >= across_first &&
            at.col <= across_last) {
          pictures.emplace_back(CellRef{first + target_of[at.row - first], at.col}, std::move(p->second));
          p = sheet->cell_pictures.erase(p);
        } else {
          ++p;
        }
      }
    }
    // The moved rows' cells in one pass over their bands; each formula moves
    // as a copy to its new row would move it, its relative form shared.
    CopiedShapes shapes;
    sheet->cells.permute_rows(first, perm, across_first, across_last,
                              [&](Cell& cell, uint32_t from, uint32_t to, uint32_t col) {
                                const Formula& f = *cell.formula;
                                if (f.array) {
                                  cell.formula = moved_formula(f, int64_t(to) - from, 0);
                                  return;
                                }
                                Shared<FormulaTree> tree;
                                const Shared<FormulaTree> shape = shapes.shape_of(f, CellRef{from, col});
                                if (Shared<Formula> moved = copied_formula(f, shape, tree, CellRef{from, col},
                                                                           CellRef{to, col}, shapes.shapes())) {
                                  cell.formula = std::move(moved);
                                }
                              });
  } else {
    for (GatheredCell& g : gathered) {
      if (g.cell) {
        sheet->set_cell(g.row, g.col, std::move(*g.cell));
      } else {
        sheet->take_cell(g.row, g.col);
      }
    }
  }
  for (auto& [at, picture] : pictures) sheet->cell_pictures[at] = std::move(picture);

  if (rows) {
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t row = first + i;
      auto own = sheet->rows.find(row);
      if (row_records[i]) {
        LineInfo info = *row_records[i];
        info.hidden = own != sheet->rows.end() && own->second.hidden;
        sheet->rows[row] = info;
      } else if (own != sheet->rows.end()) {
        own->second.size.reset();
        own->second.custom = false;
      }
    }
  }

  // Objects anchored in a sorted line follow it; one stretched between two
  // sorted lines (move and size) is resized to its corners' new places.
  for (const AnchorFar& af : anchors) {
    Anchor& a = *af.anchor;
    uint32_t& line = rows ? a.cell.row : a.cell.col;
    if (a.mode == AnchorMode::Absolute || !sorted_line(line)) continue;
    line = first + target_of[line - first];
    if (a.mode != AnchorMode::MoveAndSize || !sorted_line(af.far_line)) continue;
    const double start = line_offset(line) + (rows ? a.dy : a.dx);
    const double far = line_offset(first + target_of[af.far_line - first]) + af.far_offset;
    (rows ? a.height : a.width) = float(std::max(0.0, far - start));
  }

  // With the whole workbook recalculated, the changed cells only send their
  // rows to the height pass, which takes no more than
  // kMaxRowsToFitFromChanges of them: a larger list would be built for
  // nothing.
  if (uint64_t(session.changed_cells.size()) + d.rows() * d.cols() <= kMaxRowsToFitFromChanges) {
    for (uint32_t r = d.start.row;; ++r) {
      for (uint32_t c = d.start.col;; ++c) {
        session.mark_changed(req.sheet, r, c);
        if (c == d.end.col) break;
      }
      if (r == d.end.row) break;
    }
  }
  session.full_recalc = true;
  // Only cells moved, whole, in the rows of the range: the formulas that
  // go on computing the same values need no evaluation.
  if (rows) {
    session.moved_rows = MovedRows{req.sheet, d.start.row, d.end.row, d.start.col, d.end.col};
  }
  return JsonValue();
}

// The key line of one `keys` element; none when it names no line.
std::expected<std::optional<uint32_t>, std::string> key_line(const JsonValue& k, const RangeRef& range,
                                                            SortOrientation orientation) {
  const bool columns = orientation == SortOrientation::Columns;
  if (columns) {
    if (auto it = k.find("row"); it != k.end()) {
      if (std::optional<uint64_t> row = whole_number(*it)) {
        if (*row == 0 || *row > 4294967296ull) return invalid_params(kSortId, "sort key row must be 1 or greater");
        return std::optional<uint32_t>(uint32_t(*row - 1));
      }
    }
  }
  auto it = k.find("column");
  if (it == k.end()) return std::optional<uint32_t>();
  if (it->is_string()) return parse_column_letters(it->get_ref<const std::string&>());
  if (std::optional<uint64_t> off = whole_number(*it)) {
    return offset_line(columns ? range.start.row : range.start.col, *off);
  }
  return std::optional<uint32_t>();
}

}  // namespace

std::expected<RangeRef, std::string> resolve_data_range(const EngineState& state, const JsonValue& params) {
  const WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const Sheet* sheet = w->workbook->sheet(w->workbook->active_sheet);
  if (sheet == nullptr) return no_workbook();
  if (params.is_object() && params.contains("range")) {
    auto ranges = param_range_or_selection(state, params);
    if (!ranges) return std::unexpected(ranges.error());
    if (ranges->empty()) return RangeRef::single({});
    return ranges->front();
  }
  const CellRef active = w->active_cell;
  if (const Table* t = sheet->table_at(active.row, active.col)) {
    const std::optional<RangeRef> body = t->data_range();
    if (!body) return t->range;
    return RangeRef{t->range.start, CellRef{body->end.row, t->range.end.col}};
  }
  if (w->selection.empty() || w->selection.back().rows() * w->selection.back().cols() == 1) {
    return current_region(*sheet, active.row, active.col);
  }
  const RangeRef last = w->selection.back();
  const std::optional<RangeRef> used = sheet->used_range();
  if (!used) return RangeRef::single(active);
  if (std::optional<RangeRef> cut = RangeRef::intersect(last, *used)) return *cut;
  return last;
}

bool detect_header(const Sheet& sheet, const StyleTable& styles, const RangeRef& range) {
  if (const Table* t = sheet.table_at(range.start.row, range.start.col)) return t->header_row;
  if (range.rows() < 2) return false;
  const uint32_t r0 = range.start.row, r1 = range.start.row + 1;
  for (uint32_t c = range.start.col;; ++c) {
    const bool b0 = styles.get(sheet.style_id_at(r0, c)).font.bold;
    const bool b1 = styles.get(sheet.style_id_at(r1, c)).font.bold;
    if (b0 != b1) return true;
    const Value v0 = sheet.value_at(r0, c);
    if (v0.is_text()) {
      const Value v1 = sheet.value_at(r1, c);
      if (v1.is_number() || v1.is_bool() || v1.is_error() || v1.is_array()) return true;
    }
    if (c == range.end.col) break;
  }
  return false;
}

CommandResult run_sort(EngineState& state, RangeRef range, bool header, std::vector<SortKey> keys,
                       SortOrientation orientation, bool match_case) {
  const bool rows = orientation == SortOrientation::Rows;
  if (header) {
    if (rows && range.rows() > 1) ++range.start.row;
    if (!rows && range.cols() > 1) ++range.start.col;
  }
  if (range.rows() * range.cols() > kMaxSortCells) return invalid_params(kSortId, "range too large");
  const WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  SortRequest req{std::size_t(w->workbook->active_sheet), range, orientation, std::move(keys), match_case};
  CommandResult r = run_edit(state, [&](EditSession& session) { return sort_lines(session, req); });
  if (!r) return r;
  return JsonValue{{"sorted", range.to_a1()}};
}

CommandResult sort_command(EngineState& state, const JsonValue& params) {
  std::expected<RangeRef, std::string> range = resolve_data_range(state, params);
  if (!range) return std::unexpected(range.error());
  const WorkbookWindow* w = state.active_window();
  const Sheet& sheet = *w->workbook->sheet(w->workbook->active_sheet);
  const std::optional<bool> header_param = param_bool(params, "header");
  const bool header = header_param ? *header_param : detect_header(sheet, *w->workbook->styles, *range);
  const std::optional<std::string_view> orient = param_str(params, "orientation");
  const SortOrientation orientation =
      orient && *orient == "columns" ? SortOrientation::Columns : SortOrientation::Rows;
  const bool match_case = param_bool(params, "matchCase").value_or(false);

  std::vector<SortKey> keys;
  if (auto it = params.find("keys"); it != params.end() && it->is_array()) {
    for (const JsonValue& k : *it) {
      if (!k.is_object()) continue;
      std::expected<std::optional<uint32_t>, std::string> line = key_line(k, *range, orientation);
      if (!line) return std::unexpected(line.error());
      if (!*line) continue;
      SortKey key;
      key.line = **line;
      const std::optional<std::string_view> order = param_str(k, "order");
      key.descending = order && *order == "desc";
      if (std::optional<std::string_view> by = param_str(k, "by")) key.mode = std::string(*by);
      if (auto cl = k.find("customList"); cl != k.end() && cl->is_array()) key.custom_list = json_string_items(*cl);
      keys.push_back(std::move(key));
    }
  }
  if (keys.empty()) {
    state.ui_requests.push_back(UiRequest::dialog("sort", JsonValue{{"range", range->to_a1()}, {"header", header}}));
    return JsonValue();
  }
  if (keys.size() > kMaxSortKeys) return invalid_params(kSortId, "too many sort levels (64 max)");
  return run_sort(state, *range, header, std::move(keys), orientation, match_case);
}

namespace {

CommandResult sort_by_column(EngineState& state, const JsonValue& params, bool descending) {
  std::expected<RangeRef, std::string> range = resolve_data_range(state, params);
  if (!range) return std::unexpected(range.error());
  const WorkbookWindow* w = state.active_window();
  std::optional<uint32_t> col;
  if (auto it = params.find("column"); it != params.end()) {
    if (it->is_string()) {
      col = parse_column_letters(it->get_ref<const std::string&>());
    } else if (std::optional<uint64_t> off = whole_number(*it)) {
      col = offset_line(range->start.col, *off);
    }
  }
  uint32_t c = col.value_or(w->active_cell.col);
  c = std::clamp(c, range->start.col, range->end.col);
  const Sheet& sheet = *w->workbook->sheet(w->workbook->active_sheet);
  const bool header = detect_header(sheet, *w->workbook->styles, *range);
  SortKey key;
  key.line = c;
  key.descending = descending;
  return run_sort(state, *range, header, {std::move(key)}, SortOrientation::Rows, false);
}

}  // namespace

CommandResult sort_ascending_command(EngineState& state, const JsonValue& params) {
  return sort_by_column(state, params, false);
}

CommandResult sort_descending_command(EngineState& state, const JsonValue& params) {
  return sort_by_column(state, params, true);
}

}  // namespace tavix
