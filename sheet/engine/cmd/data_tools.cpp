/*
 * Cuts one column's text into neighbouring cells, deletes repeated rows of a block, and adds group
 * totals with a grand total under a list. Each command first reads its parameters and settles its
 * range, then changes the sheet through an edit session. The text cutting and the duplicate search
 * finish reading before they write, because source and target cells can overlap. Totals go through
 * one combined edit, or through a chain of ordinary commands when the sheet is protected; both
 * paths work from the same request and the same list of groups, and must give the same rows.
 */
#include "sheet/engine/cmd/data_tools.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "sheet/core/text.h"
#include "sheet/engine/cmd/data_sort.h"
#include "sheet/engine/cmd/edit_find.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/params.h"
#include "sheet/engine/queries.h"
#include "sheet/engine/detail/services.h"

namespace tavix {

namespace {

// One UTF-8 character: its bytes and its code point. A broken sequence
// counts as one character per byte.
struct Utf8Char {
  // A view into the decoded text, not a copy, so that text must outlive the characters.
  std::string_view bytes;
  char32_t code = 0;
};

// The lead byte gives the length, which falls back to 1 when the text ends too early or a
// following byte is not of the form 10xxxxxx. Nothing is dropped: joining all the `bytes` gives
// back the input.
std::vector<Utf8Char> utf8_chars(std::string_view s) {
  std::vector<Utf8Char> out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    if (i + len > s.size()) len = 1;
    for (std::size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
        len = 1;
        break;
      }
    }
    // The mask strips the length bits from the lead byte. For E2 82 AC, len is 3, the mask is 0x0F
    // and the code starts as 2; the two following bytes make it 0x82 and then 0x20AC. A single
    // byte keeps its own value as its code.
    char32_t code = len == 1 ? char32_t(b) : char32_t(b & (0xFF >> (len + 1)));
    for (std::size_t k = 1; k < len; ++k) code = (code << 6) | char32_t(static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(Utf8Char{s.substr(i, len), code});
    i += len;
  }
  return out;
}

std::optional<char32_t> first_char(std::string_view s) {
  if (s.empty()) return std::nullopt;
  // Four bytes hold the longest UTF-8 character, so a long parameter is not decoded whole; a cut
  // through a later character does not matter.
  return utf8_chars(s.substr(0, std::min<std::size_t>(4, s.size()))).front().code;
}

}  // namespace

// Letters name a sheet column directly and ignore `first_col`, while a number is an offset from
// it: with first_col 2, the number 1 gives column 3. Negative numbers, fractions and other types
// give nothing. A numeric result is only kept within 32 bits, so callers must compare it with
// kMaxCol themselves.
std::optional<uint32_t> parse_column_param(const JsonValue& v, uint32_t first_col) {
  if (v.is_string()) {
    return parse_column_letters(v.get_ref<const std::string&>());
  }
  if (v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0)) {
    const uint64_t off = v.get<uint64_t>();
    // `off` is tested alone first because a huge 64-bit value could wrap the sum in the second
    // test.
    if (off > UINT32_MAX || uint64_t(first_col) + off > UINT32_MAX) return std::nullopt;
    return uint32_t(first_col + off);
  }
  return std::nullopt;
}

// A one-pass scan with two states, inside and outside quotes. It returns at least one piece, so
// empty text gives one empty piece and a delimiter at the very end gives an empty last piece. The
// qualifier is tested before the delimiters and therefore wins if it is also one of them.
std::vector<std::string> split_delimited(std::string_view text, const std::vector<char32_t>& delimiters,
                                         bool treat_consecutive, char32_t qualifier) {
  const std::vector<Utf8Char> chars = utf8_chars(text);
  std::vector<std::string> pieces;
  std::string piece;
  bool quoted = false, after_delimiter = false;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const Utf8Char& c = chars[i];
    if (quoted) {
      if (c.code == qualifier) {
        // A doubled qualifier inside quotes stands for one literal qualifier: "a""b" in quotes
        // gives a"b. The extra increment skips the second of the pair, which would otherwise close
        // the quotes.
        if (i + 1 < chars.size() && chars[i + 1].code == qualifier) {
          piece += c.bytes;
          ++i;
          continue;
        }
        quoted = false;
        continue;  // the next character is handled outside quotes
      }
      piece += c.bytes;
      after_delimiter = false;
      continue;
    }
    // Quotes may open anywhere, not only at the start of a piece, and the text after the closing
    // one joins the same piece: "a"b gives ab. With no closing qualifier, the rest of the text is
    // taken literally, delimiters included.
    if (c.code == qualifier) {
      quoted = true;
      continue;
    }
    if (std::find(delimiters.begin(), delimiters.end(), c.code) != delimiters.end()) {
      // With `treat_consecutive`, a delimiter right after another adds no piece: a,,b gives a and
      // b instead of a, an empty piece and b. A delimiter at the start of the text still yields
      // one empty piece, since the flag starts out false.
      if (!(treat_consecutive && after_delimiter)) {
        pieces.push_back(std::move(piece));
        // A moved-from string has no guaranteed content, so it is cleared before the next piece is
        // built in it.
        piece.clear();
      }
      after_delimiter = true;
      continue;
    }
    piece += c.bytes;
    after_delimiter = false;
  }
  pieces.push_back(std::move(piece));
  return pieces;
}

// Breaks count characters, not bytes, from the start of the text, and are used in the order given,
// so callers should pass them ascending. "abcdef" with breaks 2, 4 and 9 gives ab, cd and ef: 9
// lies past the end and is dropped. Each piece is trimmed.
std::vector<std::string> split_fixed(std::string_view text, const std::vector<uint64_t>& breaks) {
  const std::vector<Utf8Char> chars = utf8_chars(text);
  const uint64_t n = chars.size();
  std::vector<uint64_t> at{0};
  for (uint64_t b : breaks) {
    if (b < n) at.push_back(b);
  }
  at.push_back(n);
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i + 1 < at.size(); ++i) {
    std::string piece;
    for (uint64_t k = at[i]; k < at[i + 1]; ++k) piece += chars[k].bytes;
    pieces.emplace_back(trim_unicode(piece));
  }
  return pieces;
}

// Only the first column of the first range is split. Pieces run rightwards from `destination`, or
// from the range's own first cell, one target row for each source row. Cells to the right of a
// row's last piece are not touched, so a row with fewer pieces keeps what stood there.
CommandResult text_to_columns_command(EngineState& state, const JsonValue& params) {
  auto sheet_ranges = param_sheet_and_ranges(state, params);
  if (!sheet_ranges) return std::unexpected(std::move(sheet_ranges.error()));
  auto& [sheet_index, ranges] = *sheet_ranges;
  const RangeRef range = ranges.empty() ? RangeRef::single({}) : ranges.front();

  // Once set, even to an empty list, fixed widths take precedence over delimiters. Entries that
  // are not whole non-negative numbers are skipped.
  std::optional<std::vector<uint64_t>> breaks;
  if (auto it = params.find("fixedWidths"); it != params.end() && it->is_array()) {
    breaks.emplace();
    for (const JsonValue& e : *it) {
      if (e.is_number_unsigned() || (e.is_number_integer() && e.get<int64_t>() >= 0)) breaks->push_back(e.get<uint64_t>());
    }
  }
  std::vector<char32_t> delimiters;
  if (auto it = params.find("delimiters"); it != params.end() && it->is_array()) {
    delimiters = first_characters(*it);
  } else {
    // Tab is the default only when `delimiters` is missing or not an array; an empty array leaves
    // just the character from `other`, if there is one.
    delimiters.push_back(U'\t');
  }
  if (std::optional<std::string_view> other = param_str(params, "other")) {
    if (std::optional<char32_t> c = first_char(*other)) delimiters.push_back(*c);
  }
  const bool consecutive = param_bool(params, "treatConsecutive").value_or(false);
  char32_t qualifier = U'"';
  if (std::optional<std::string_view> q = param_str(params, "textQualifier")) {
    if (std::optional<char32_t> c = first_char(*q)) qualifier = *c;
  }
  std::expected<std::optional<CellRef>, std::string> dest = param_cell_named(state, params, "destination", sheet_index);
  if (!dest) return std::unexpected(dest.error());
  const CellRef to = dest->value_or(range.start);
  const std::size_t si = sheet_index;

  return run_edit(state, [&](EditSession& session) -> CommandResult {
    const Sheet* sheet = session.workbook.sheet(si);
    if (sheet == nullptr) return JsonValue();
    // Every piece is cut from the cells as they were before the command.
    std::vector<std::vector<std::string>> rows;
    for (uint32_t r = range.start.row;; ++r) {
      const std::string text = sheet->value_at(r, range.start.col).display_text();
      rows.push_back(breaks ? split_fixed(text, *breaks) : split_delimited(text, delimiters, consecutive, qualifier));
      // The end is tested after the row is handled, so the last row is included and `r` never
      // steps past it.
      if (r == range.end.row) break;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const uint64_t row = uint64_t(to.row) + i;
      if (row > kMaxRow) break;  // pieces past the sheet's edge are dropped
      for (std::size_t k = 0; k < rows[i].size(); ++k) {
        const uint64_t col = uint64_t(to.col) + k;
        if (col > kMaxCol) break;
        // Each piece is entered as if typed, so it can become a number or another kind of value
        // rather than text. A piece that cannot be parsed, or that means removal, empties its
        // target cell.
        auto entry = parse_cell_entry(rows[i][k], si, uint32_t(row), uint32_t(col), session.workbook);
        Sheet* out = session.sheet_mut(si);
        if (out == nullptr) return command_message("no such sheet");
        if (entry && !entry->remove) {
          out->set_cell(uint32_t(row), uint32_t(col), std::move(entry->cell));
        } else {
          out->take_cell(uint32_t(row), uint32_t(col));
        }
        session.mark_changed(si, uint32_t(row), uint32_t(col));
      }
    }
    return JsonValue();
  });
}

// Rows are equal when the shown, lower-cased texts of their key columns are equal; the topmost of
// equal rows stays. Only cells inside the range's columns close up, so the rest of each sheet row
// stays in place.
CommandResult remove_duplicates_command(EngineState& state, const JsonValue& params) {
  std::expected<RangeRef, std::string> resolved = resolve_data_range(state, params);
  if (!resolved) return std::unexpected(resolved.error());
  auto in_view = active_sheet_view(state);
  if (!in_view) return std::unexpected(in_view.error());
  const auto [w, si, sheet] = *in_view;
  RangeRef range = *resolved;
  const std::optional<RangeRef> used = sheet->used_range();
  const std::optional<RangeRef> cut = used ? RangeRef::intersect(range, *used) : std::nullopt;
  // Cutting to the used area keeps the per-row tables below small when whole columns are selected.
  // With no overlap, one cell is left, and so nothing to remove.
  range = cut ? *cut : RangeRef::single(range.start);
  const std::optional<bool> header_param = param_bool(params, "header");
  const bool header = header_param ? *header_param : detect_header(*sheet, *w->workbook->styles, range);
  std::vector<uint32_t> key_cols;
  if (auto it = params.find("columns"); it != params.end() && it->is_array()) {
    for (const JsonValue& e : *it) {
      if (std::optional<uint32_t> c = parse_column_param(e, range.start.col)) key_cols.push_back(*c);
    }
  } else {
    for (uint32_t c = range.start.col;; ++c) {
      key_cols.push_back(c);
      if (c == range.end.col) break;
    }
  }
  // Held in 64 bits because skipping the header may step past the range's end; that case means no
  // data rows and is tested before any row count is computed.
  const uint64_t first = uint64_t(range.start.row) + (header ? 1 : 0);
  uint64_t removed = 0;
  CommandResult r = run_edit(state, [&](EditSession& session) -> CommandResult {
    const Sheet* src = session.workbook.sheet(si);
    if (src == nullptr || first > range.end.row) return JsonValue();
    std::vector<uint32_t> kept;
    // Each cell's shown text (lowered) becomes the number of that text
    // among the distinct ones, so two rows are the same when their numbers
    // are. A value shows the same text wherever its style is the same:
    // each (style, value) is formatted once.
    std::unordered_map<std::string, uint32_t> shown_ids;
    const auto shown_id = [&](std::string text) {
      // The size is read before the insertion, so ids run 0, 1, 2 in order of first appearance,
      // and a text seen before returns its old id.
      return shown_ids.try_emplace(std::move(text), uint32_t(shown_ids.size())).first->second;
    };
    // Registered first so that cells without stored content can share the id of the empty text
    // without being formatted.
    const uint32_t blank = shown_id(std::string());
    struct ValueShown {
      std::size_t operator()(const std::pair<StyleId, uint64_t>& k) const noexcept {
        return std::hash<uint64_t>()(k.second * 0x9E3779B97F4A7C15ull ^ k.first);
      }
      std::size_t operator()(const std::pair<StyleId, std::string_view>& k) const noexcept {
        return std::hash<std::string_view>()(k.second) * 31 ^ k.first;
      }
    };
    // Keyed by the bits of the number, which makes lookup exact. 0.0 and -0.0 get separate
    // entries, but both still resolve through their shown text, so they match if they look alike.
    std::unordered_map<std::pair<StyleId, uint64_t>, uint32_t, ValueShown> number_ids;
    // The keys view text held by the sheet's cells, so this map must not be used once cells start
    // to move.
    std::unordered_map<std::pair<StyleId, std::string_view>, uint32_t, ValueShown> text_ids;
    const auto shown_text = [&](uint32_t row, uint32_t c) -> std::string {
      if (c > kMaxCol) return std::string();
      if (src->value_at(row, c).is_empty()) return std::string();
      return fold_lower(cell_display_text(session.workbook, *src, row, c));
    };
    const std::size_t nc = key_cols.size();
    const std::size_t nrows = std::size_t(range.end.row - first) + 1;
    constexpr uint32_t kUnknown = UINT32_MAX;
    // One id for each row and key position, laid out row by row. kUnknown marks places where the
    // walk below found no usable stored value; the later pass must replace them all before rows
    // are compared.
    std::vector<uint32_t> ids(nrows * nc, kUnknown);
    if (nc > 0) {
      const uint32_t lo = *std::min_element(key_cols.begin(), key_cols.end());
      // Key columns past the sheet's edge are left out of the walk and later count as blank. If
      // every key lies out there, `lo` exceeds `hi` and the walk is skipped.
      const uint32_t hi = std::min(*std::max_element(key_cols.begin(), key_cols.end()), kMaxCol);
      // The first key position of each column; a column named twice is
      // copied after the walk.
      std::vector<int32_t> key_of(lo <= hi ? std::size_t(hi - lo) + 1 : 0, -1);
      // Going backwards lets the earliest position overwrite later ones: for keys C, A, C the
      // entry of column C ends as 0.
      for (std::size_t j = nc; j-- > 0;) {
        if (key_cols[j] <= hi) key_of[key_cols[j] - lo] = int32_t(j);
      }
      if (lo <= hi) {
        for (const CellEntry e : src->cells.iter_range(RangeRef::from_corners(uint32_t(first), lo, range.end.row, hi))) {
          const int32_t j = key_of[e.col - lo];
          if (j < 0) continue;
          uint32_t& id = ids[std::size_t(e.row - first) * nc + std::size_t(j)];
          const Value& v = e.cell.value;
          if (v.is_empty()) {
            // An empty cell without a formula stays unknown on purpose, because a spilled value
            // may show there.
            if (e.cell.formula) id = blank;  // shows nothing, not a spilled value
          } else if (v.is_text()) {
            auto [it, fresh] = text_ids.try_emplace({e.cell.style, v.as_text()}, 0);
            if (fresh) it->second = shown_id(shown_text(e.row, e.col));
            id = it->second;
          } else if (v.is_number()) {
            auto [it, fresh] = number_ids.try_emplace({e.cell.style, std::bit_cast<uint64_t>(v.as_number())}, 0);
            if (fresh) it->second = shown_id(shown_text(e.row, e.col));
            id = it->second;
          } else {
            id = shown_id(shown_text(e.row, e.col));
          }
        }
      }
      for (std::size_t j = 0; j < nc; ++j) {
        const int32_t same = key_cols[j] <= hi && lo <= hi ? key_of[key_cols[j] - lo] : -1;
        for (std::size_t r = 0; r < nrows; ++r) {
          uint32_t& id = ids[r * nc + j];
          // The first position of a repeated column is always smaller than `j`, so its ids are
          // already complete when they are copied here.
          if (same >= 0 && std::size_t(same) != j) id = ids[r * nc + std::size_t(same)];
          if (id != kUnknown) continue;
          // No stored value here: a spilled one, or nothing.
          id = src->spills.empty() ? blank : shown_id(shown_text(uint32_t(first + r), key_cols[j]));
        }
      }
    }
    // Takes row offsets from `first`, not sheet rows, as does row_equal. Both read `ids`, which
    // must therefore stay unchanged while `seen` is in use.
    const auto row_hash = [&](uint32_t r) {
      uint64_t h = 0;
      for (std::size_t j = 0; j < nc; ++j) h = (h ^ ids[std::size_t(r) * nc + j]) * 0x9E3779B97F4A7C15ull;
      return std::size_t(h ^ (h >> 29));
    };
    const auto row_equal = [&](uint32_t a, uint32_t b) {
      return std::equal(ids.begin() + std::ptrdiff_t(std::size_t(a) * nc), ids.begin() + std::ptrdiff_t(std::size_t(a) * nc + nc),
                        ids.begin() + std::ptrdiff_t(std::size_t(b) * nc));
    };
    std::unordered_set<uint32_t, decltype(row_hash), decltype(row_equal)> seen(nrows, row_hash, row_equal);
    for (uint32_t r = 0; r < nrows; ++r) {
      // Rows are visited top down, so the first of a set of equal rows is the one inserted and
      // kept, and `kept` comes out ascending.
      if (seen.insert(r).second) {
        kept.push_back(uint32_t(first + r));
      } else {
        ++removed;
      }
    }
    // Rows above the first removed one stay as they are; the kept rows
    // below it are gathered, their block cleared at once, and written back
    // closed up.
    std::size_t k0 = 0;
    while (k0 < kept.size() && kept[k0] == first + k0) ++k0;
    // All rows were kept, so the sheet is left untouched. When only rows at the bottom were
    // removed, k0 also reaches the end, but the count falls short and the work goes on to empty
    // those rows.
    if (k0 == kept.size() && first + kept.size() > range.end.row) return JsonValue();
    // The pictures of the kept rows' cells go with them.
    std::vector<std::pair<CellRef, std::shared_ptr<const CellPicture>>> pictures;
    if (!src->cell_pictures.empty()) {
      for (std::size_t k = k0; k < kept.size(); ++k) {
        // Depends on the pictures being ordered by row and then column, so that one row's pictures
        // in the range form a single run.
        for (auto p = src->cell_pictures.lower_bound(CellRef{kept[k], range.start.col});
             p != src->cell_pictures.end() && p->first.row == kept[k] && p->first.col <= range.end.col; ++p) {
          pictures.emplace_back(CellRef{uint32_t(first + k), p->first.col}, p->second);
        }
      }
    }
    Sheet* out = session.sheet_mut(si);
    if (out == nullptr) return command_message("no such sheet");
    const RangeRef block = RangeRef::from_corners(uint32_t(first + k0), range.start.col, range.end.row, range.end.col);
    // The block is emptied of pictures before the collected ones are put back; the other way
    // round, a picture already moved up would be erased too.
    for (auto p = out->cell_pictures.begin(); p != out->cell_pictures.end();) {
      p = block.contains(p->first) ? out->cell_pictures.erase(p) : std::next(p);
    }
    // Row first + k0 + i takes the cells of the i-th kept row from there on;
    // the rows past the last kept one are left empty.
    const uint32_t block_first = uint32_t(first + k0);
    // Indexed by target row and holding the source row, both counted from block_first; UINT32_MAX
    // means an empty row. Kept rows 1, 2, 4 and 6 up to end row 6 give block_first 3 and the
    // entries 1, 3, empty, empty: row 3 takes row 4, row 4 takes row 6, and rows 5 and 6 are
    // cleared.
    std::vector<uint32_t> source(std::size_t(range.end.row) - block_first + 1, UINT32_MAX);
    for (std::size_t k = k0; k < kept.size(); ++k) source[k - k0] = kept[k] - block_first;
    // The callback does nothing, so moved cells are not adjusted on the way as relative references
    // are in a sort.
    out->cells.permute_rows(block_first, source, range.start.col, range.end.col, [](Cell&, uint32_t, uint32_t, uint32_t) {});
    for (auto& [at, picture] : pictures) out->cell_pictures[at] = std::move(picture);
    // With the whole workbook recalculated (below), the changed cells only
    // send their rows to the height pass, which takes no more than
    // kMaxRowsToFitFromChanges of them.
    const uint64_t marked = uint64_t(source.size()) * (uint64_t(range.end.col) - range.start.col + 1);
    if (session.changed_cells.size() + marked <= kMaxRowsToFitFromChanges) {
      for (uint32_t row = uint32_t(first + k0);; ++row) {
        for (uint32_t c = range.start.col;; ++c) {
          session.mark_changed(si, row, c);
          if (c == range.end.col) break;
        }
        if (row == range.end.row) break;
      }
    }
    // Whole blocks of cells move, as in a sort: one recalculation of the
    // workbook instead of following every moved cell's dependents.
    session.full_recalc = true;
    return JsonValue();
  });
  if (!r) return r;
  // A range with only a header has no data rows, so both counts are 0 instead of a wrapped
  // difference.
  const uint64_t rows = first > range.end.row ? 0 : uint64_t(range.end.row) - first + 1;
  return JsonValue{{"removed", removed}, {"remaining", rows - removed}};
}

namespace {

// `number` is the first argument of SUBTOTAL and `word` the ending of the labels, as in "Grand
// Total".
struct SubtotalFunction {
  int number;
  std::string_view word;
};

// Any unknown word falls back to a sum. "count" maps to 3, which counts all non-empty cells, text
// included, and not just numbers.
SubtotalFunction subtotal_function(const JsonValue& params) {
  const std::string_view f = param_str(params, "function").value_or("sum");
  if (f == "average") return {1, "Average"};
  if (f == "count") return {3, "Count"};
  if (f == "max") return {4, "Max"};
  if (f == "min") return {5, "Min"};
  if (f == "product") return {6, "Product"};
  return {9, "Total"};
}

// Takes zero-based rows and columns: (9, 1, 4, 2) gives =SUBTOTAL(9,C2:C5).
std::string subtotal_formula(int number, uint32_t first, uint32_t last, uint32_t col) {
  return "=SUBTOTAL(" + std::to_string(number) + "," + RangeRef::from_corners(first, col, last, col).to_a1() + ")";
}

}  // namespace

namespace {

// `range` includes the header row. The columns are sheet columns, not offsets into the range, and
// may lie outside it.
struct SubtotalRequest {
  RangeRef range;
  uint32_t group_col = 0;
  SubtotalFunction fn;
  std::vector<uint32_t> columns;
};

// A run of equal keys: its data rows and the key's shown text.
struct SubtotalGroup {
  uint32_t first, last;
  std::string key;
};

// Without a usable `groupBy` the range's first column is the key. Without a `columns` array only
// the last column is totalled; in a given array, entries that do not parse or lie past the sheet's
// edge are skipped.
std::expected<SubtotalRequest, std::string> read_subtotal_request(EngineState& state, const JsonValue& params) {
  std::expected<RangeRef, std::string> resolved = resolve_data_range(state, params);
  if (!resolved) return std::unexpected(resolved.error());
  SubtotalRequest req{*resolved, resolved->start.col, subtotal_function(params), {}};
  if (auto it = params.find("groupBy"); it != params.end()) {
    if (std::optional<uint32_t> c = parse_column_param(*it, req.range.start.col); c && *c <= kMaxCol) {
      req.group_col = *c;
    }
  }
  if (auto it = params.find("columns"); it != params.end() && it->is_array()) {
    for (const JsonValue& e : *it) {
      if (std::optional<uint32_t> c = parse_column_param(e, req.range.start.col); c && *c <= kMaxCol) {
        req.columns.push_back(*c);
      }
    }
  } else {
    req.columns.push_back(req.range.end.col);
  }
  return req;
}

// Only neighbouring rows are compared, so unsorted data repeats a key: under a header in row 0,
// keys A, A, B, A in rows 1 to 4 give the groups 1-2, 3-3 and 4-4. Texts are compared exactly,
// case included. The first row always counts as the header.
std::vector<SubtotalGroup> subtotal_groups(const Sheet& sheet, const SubtotalRequest& req) {
  std::vector<SubtotalGroup> groups;
  const RangeRef& range = req.range;
  if (range.end.row > range.start.row) {
    for (uint32_t row = range.start.row + 1;; ++row) {
      std::string key = sheet.value_at(row, req.group_col).display_text();
      if (groups.empty() || groups.back().key != key) {
        groups.push_back(SubtotalGroup{row, row, std::move(key)});
      } else {
        groups.back().last = row;
      }
      if (row == range.end.row) break;
    }
  }
  return groups;
}

// Command by command: each group, bottom up, inserts its total row, enters
// the label and formulas, makes the row bold and groups its data rows; then
// the grand total. The first failing step ends the run.
CommandResult subtotal_in_steps(EngineState& state, const SubtotalRequest& req, const std::vector<SubtotalGroup>& groups) {
  const RangeRef& range = req.range;
  const SubtotalFunction& fn = req.fn;
  const auto step = [&](std::string_view id, JsonValue p) -> std::expected<void, std::string> {
    CommandResult r = execute_command(state, id, std::move(p));
    if (!r) return std::unexpected(r.error());
    return {};
  };
  const auto row_text = [](uint64_t row0) { return std::to_string(row0 + 1) + ":" + std::to_string(row0 + 1); };
  const auto cell_text = [](uint32_t row, uint32_t col) { return CellRef{row, col}.to_a1(); };
  // Working from the bottom up means an insertion moves only rows already dealt with, so the
  // stored row numbers of the groups above stay right.
  for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
    const uint32_t sum_row = g->last + 1;
    if (auto r = step("home.insertRows", {{"rows", row_text(sum_row)}}); !r) return std::unexpected(r.error());
    std::string label = g->key + " " + std::string(fn.word);
    if (auto r = step("cell.set", {{"cell", cell_text(sum_row, req.group_col)}, {"input", label}}); !r) {
      return std::unexpected(r.error());
    }
    for (uint32_t c : req.columns) {
      if (auto r = step("cell.set", {{"cell", cell_text(sum_row, c)},
                                     {"input", subtotal_formula(fn.number, g->first, g->last, c)}});
          !r) {
        return std::unexpected(r.error());
      }
    }
    const std::string bold = RangeRef::from_corners(sum_row, range.start.col, sum_row, range.end.col).to_a1();
    if (auto r = step("home.bold", {{"range", bold}, {"on", true}}); !r) return std::unexpected(r.error());
    // Row texts are one-based, so this covers the group's data rows only; the total row stays
    // outside the outline group and remains visible when it is collapsed.
    const std::string rows = std::to_string(g->first + 1) + ":" + std::to_string(g->last + 1);
    if (auto r = step("data.group", {{"rows", rows}}); !r) return std::unexpected(r.error());
  }
  // By now every group has added one row: data ending in row 4 with three groups puts the grand
  // total in row 8.
  const uint64_t grand = uint64_t(range.end.row) + groups.size() + 1;
  if (grand > kMaxRow) return command_message("the grand total row would lie beyond the last row of the sheet");
  const uint32_t g = uint32_t(grand);
  if (auto r = step("home.insertRows", {{"rows", row_text(g)}}); !r) return std::unexpected(r.error());
  if (auto r = step("cell.set", {{"cell", cell_text(g, req.group_col)}, {"input", "Grand " + std::string(fn.word)}});
      !r) {
    return std::unexpected(r.error());
  }
  for (uint32_t c : req.columns) {
    if (auto r = step("cell.set", {{"cell", cell_text(g, c)},
                                   {"input", subtotal_formula(fn.number, range.start.row + 1, g - 1, c)}});
        !r) {
      return std::unexpected(r.error());
    }
  }
  return JsonValue{{"groups", groups.size()}};
}

// The same result as subtotal_in_steps in one edit: the total rows are
// inserted together (the cells move in one pass, the formulas are
// retargeted once through every insertion), then each group's row is
// written, bottom up as the steps write them, so styles are interned in the
// same order.
CommandResult subtotal_in_one_edit(EngineState& state, std::size_t si, const SubtotalRequest& req,
                                   const std::vector<SubtotalGroup>& groups) {
  const RangeRef& range = req.range;
  const SubtotalFunction& fn = req.fn;
  const uint64_t grand = uint64_t(range.end.row) + groups.size() + 1;
  // Where the total rows go, in the rows as they are now: under each group,
  // and the grand total under the last group's total.
  std::vector<uint32_t> at;
  // Ascending, with the last value twice, because the last group ends where the range does: groups
  // 1-2, 3-3 and 4-4 give 3, 4, 5, 5.
  at.reserve(groups.size() + 1);
  for (const SubtotalGroup& g : groups) at.push_back(g.last + 1);
  at.push_back(range.end.row + 1);
  {
    const Sheet* sheet = state.active_window()->workbook->sheet(si);
    // Checked before the edit starts, so content that would be pushed off the sheet stops the
    // command with nothing changed.
    if (auto used = sheet->used_range(); used && used->end.row >= at.front() && uint64_t(used->end.row) + at.size() > kMaxRow) {
      return command_message(std::string(kLossOfData));
    }
  }
  if (grand > kMaxRow) return command_message("the grand total row would lie beyond the last row of the sheet");
  // The insertions one after the other, as the line records and formulas
  // see them: bottom up, then the grand total under everything.
  std::vector<LineEdit> edits;
  edits.reserve(at.size());
  // Each position counts in the rows as they stand when that edit's turn comes. Bottom up, the
  // groups' current rows are still right; the grand total comes last and so uses its final row.
  for (auto g = groups.rbegin(); g != groups.rend(); ++g) edits.push_back(LineEdit{Axis::Rows, g->last + 1, 1, true});
  edits.push_back(LineEdit{Axis::Rows, uint32_t(grand), 1, true});

  auto result = run_cell_moving_edit(state, [&](EditSession& session) -> CommandResult {
    Workbook& wb = session.workbook;
    Sheet* sheet = wb.sheet_mut(si);
    if (sheet == nullptr) return command_message("no such sheet");
    // Old row r lands on r plus the number of total rows inserted at or
    // above it.
    if (std::optional<RangeRef> extent = sheet->cells.extent(); extent && extent->end.row >= at.front()) {
      const uint32_t first = at.front();
      // Capped so that the mapping never reaches past the sheet; a row that would land beyond it
      // ends the loop below.
      const uint64_t last_new = std::min<uint64_t>(uint64_t(extent->end.row) + at.size(), kMaxRow);
      std::vector<uint32_t> source(std::size_t(last_new - first + 1), UINT32_MAX);
      std::size_t k = 0;
      for (uint32_t r = first;; ++r) {
        while (k < at.size() && at[k] <= r) ++k;
        if (uint64_t(r) + k > last_new) break;
        // `k` is the number of insertions at or above `r`. With insertions at 3, 4, 5 and 5, row 3
        // goes to 4, row 4 to 6, row 5 to 9 and row 6 to 10. Rows 3, 5, 7 and 8 keep the empty
        // mark and become the total rows.
        source[r + k - first] = r - first;
        if (r == extent->end.row) break;
      }
      sheet->cells.permute_rows(first, source, 0, kMaxCol, [](Cell&, uint32_t, uint32_t, uint32_t) {});
    }
    std::vector<StructuralChange> changes;
    changes.reserve(edits.size());
    for (const LineEdit& edit : edits) {
      shift_lines_contents(*sheet, edit);
      // The new row takes the size and style of the row before it.
      if (auto before = sheet->rows.find(edit.first - 1); before != sheet->rows.end()) {
        LineInfo line;
        line.size = before->second.size;
        line.style = before->second.style;
        line.custom = before->second.custom;
        sheet->rows[edit.first] = line;
      }
      changes.push_back(edit.change());
    }
    const std::string name = sheet->name;
    // Must run before the totals are entered: their formulas already use final row numbers and
    // would otherwise be shifted a second time.
    retarget_workbook_formulas(wb, name, changes);

    // Parses text as typed input at its final position and stores it. A parse error is passed up
    // and ends the edit.
    const auto enter = [&](uint32_t row, uint32_t col, std::string_view text) -> std::expected<void, std::string> {
      auto entry = parse_cell_entry(text, si, row, col, wb);
      if (!entry) return std::unexpected(std::move(entry.error()));
      Sheet* out = session.sheet_mut(si);
      if (entry->remove) {
        out->take_cell(row, col);
      } else {
        out->set_cell(row, col, std::move(entry->cell));
      }
      session.mark_changed(si, row, col);
      return {};
    };
    // Remembers the bold form of each style, so cells that share a style need only one lookup or
    // creation in the style table.
    std::unordered_map<StyleId, StyleId> bold_of;
    const auto bold = [&](StyleId id) {
      auto [it, added] = bold_of.try_emplace(id, id);
      if (added) it->second = style_with_bold(wb.styles.mut(), id);
      return it->second;
    };
    for (std::size_t i = groups.size(); i-- > 0;) {
      const SubtotalGroup& g = groups[i];
      // Exactly `i` total rows now stand above group i, hence the shift. The third group, old row
      // 4, is now row 6, with its total in row 7.
      const uint32_t first = uint32_t(g.first + i), last = uint32_t(g.last + i), sum_row = last + 1;
      if (auto r = enter(sum_row, req.group_col, g.key + " " + std::string(fn.word)); !r) {
        return std::unexpected(r.error());
      }
      for (uint32_t c : req.columns) {
        if (auto r = enter(sum_row, c, subtotal_formula(fn.number, first, last, c)); !r) return std::unexpected(r.error());
      }
      session.rows_to_fit.push_back(CellKey{si, sum_row, 0});
      // Comes after the entries so that bold is added to whatever style the entered cells ended up
      // with, across the full width of the range.
      restyle_block(*session.sheet_mut(si), RangeRef::from_corners(sum_row, range.start.col, sum_row, range.end.col),
                    [&](uint32_t, uint32_t, StyleId old) { return bold(old); }, false);
      Sheet* out = session.sheet_mut(si);
      for (uint32_t row = first;; ++row) {
        LineInfo& info = out->rows[row];
        // Adds one level to any outline the row already has; at 7, the deepest level, it stays
        // there.
        info.outline = uint8_t(std::min<int>(info.outline + 1, 7));
        if (row == last) break;
      }
    }
    const uint32_t g = uint32_t(grand);
    if (auto r = enter(g, req.group_col, "Grand " + std::string(fn.word)); !r) return std::unexpected(r.error());
    for (uint32_t c : req.columns) {
      // The range runs over the group totals as well, but SUBTOTAL skips cells that are themselves
      // SUBTOTAL results, so nothing is counted twice.
      if (auto r = enter(g, c, subtotal_formula(fn.number, range.start.row + 1, g - 1, c)); !r) {
        return std::unexpected(r.error());
      }
    }
    return JsonValue();
  });
  if (!result) return result;
  return JsonValue{{"groups", groups.size()}};
}

}  // namespace

CommandResult subtotal_command(EngineState& state, const JsonValue& params) {
  std::expected<SubtotalRequest, std::string> req = read_subtotal_request(state, params);
  if (!req) return std::unexpected(req.error());
  auto in_view = active_sheet_view(state);
  if (!in_view) return std::unexpected(in_view.error());
  const auto [w, si, sheet] = *in_view;
  // The groups hold copies of the key texts, so they stay valid while the sheet is being changed.
  const std::vector<SubtotalGroup> groups = subtotal_groups(*sheet, *req);
  // A protected sheet checks every step on its own (inserting rows,
  // entering each cell, formatting), so it goes step by step.
  if (sheet->protection) return subtotal_in_steps(state, *req, groups);
  return subtotal_in_one_edit(state, si, *req, groups);
}

// Takes the command-by-command path whether or not the sheet is protected, which gives a result
// the single edit can be compared with.
CommandResult subtotal_command_by_steps(EngineState& state, const JsonValue& params) {
  std::expected<SubtotalRequest, std::string> req = read_subtotal_request(state, params);
  if (!req) return std::unexpected(req.error());
  const WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const Sheet* sheet = w->workbook->sheet(std::size_t(w->workbook->active_sheet));
  if (sheet == nullptr) return no_workbook();
  return subtotal_in_steps(state, *req, subtotal_groups(*sheet, *req));
}

}  // namespace tavix
