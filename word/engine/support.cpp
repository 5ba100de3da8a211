/*
 * Shared helpers that compare sort values, cut cells into rows, measure selected grid columns and
 * check characters and selections. Both sort orders put numbers before text and rank numbers
 * through one total order key, so that a sort gets a consistent order. The helpers keep no state
 * of their own: results depend on the arguments alone, and failures come back as values.
 */
#include "word/engine/detail/support.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "word/engine/detail/session_state.h"
#include "word/engine/session.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

std::optional<std::string_view> layout_design_available(const Session&) { return std::nullopt; }

namespace {

// IEEE 754 totalOrder as a signed integer key.
std::int64_t total_order_key(double d) {
  const auto bits = std::bit_cast<std::int64_t>(d);
  // Negative doubles grow in bit pattern as they fall in value, so all bits but the sign are
  // flipped. -0.0 becomes -1 and +0.0 stays 0, which puts -0.0 just before +0.0; a plain < would
  // leave NaN unordered.
  return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
}

template <class T>
int compare_lists(const std::vector<T>& a, const std::vector<T>& b) {
  const auto r = std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Text is decided by the primaries, then the secondaries; the raw text breaks the remaining ties.
int compare_sort_values(const TableSortValue& a, const TableSortValue& b) {
  const double* na = std::get_if<double>(&a);
  const double* nb = std::get_if<double>(&b);
  if (na && nb) {
    const auto x = total_order_key(*na), y = total_order_key(*nb);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (na) return -1;
  if (nb) return 1;
  const SortKey& ka = std::get<SortKey>(a);
  const SortKey& kb = std::get<SortKey>(b);
  if (int c = compare_lists(ka.primaries, kb.primaries)) return c;
  if (int c = compare_lists(ka.secondaries, kb.secondaries)) return c;
  const int c = ka.text.compare(kb.text);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The whole text has to be a number: "+5" gives 5 and "1e3" gives 1000, while "5 kg", "+-5", "inf"
// and an overflowing "1e999" give none.
std::optional<double> finite_number(std::string_view t) {
  // A leading plus sign is allowed; the number reader takes only minus.
  if (t.size() > 1 && t[0] == '+' && t[1] != '+' && t[1] != '-') t.remove_prefix(1);
  double d = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

}  // namespace

// Descending swaps the test instead of negating it, so equal values are less in neither direction,
// as a sort needs, and text then comes before numbers.
bool table_sort_less(const TableSortValue& a, const TableSortValue& b, bool descending) {
  const int c = compare_sort_values(a, b);
  return descending ? c > 0 : c < 0;
}

// Both sides are trimmed first. Text compares lower-cased, in UTF-8 byte order, which is code
// point order; a blank value isn't a number and so stands after the numbers and before other text.
int compare_text_or_number(std::string_view a, std::string_view b) {
  a = trim_unicode_space(a);
  b = trim_unicode_space(b);
  const auto na = finite_number(a), nb = finite_number(b);
  if (na && nb) {
    const auto x = total_order_key(*na), y = total_order_key(*nb);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (na) return -1;
  if (nb) return 1;
  std::string la, lb;
  icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size()))).toLower().toUTF8String(la);
  icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size()))).toLower().toUTF8String(lb);
  const int c = la.compare(lb);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The first key whose values differ decides. A row too short for a key's column counts as blank
// there.
bool recipient_sort_less(const std::vector<std::string>& a, const std::vector<std::string>& b,
                         const std::vector<RecipientSortKey>& keys) {
  for (const RecipientSortKey& k : keys) {
    const std::string_view x = k.column < a.size() ? std::string_view(a[k.column]) : std::string_view();
    const std::string_view y = k.column < b.size() ? std::string_view(b[k.column]) : std::string_view();
    const int c = compare_text_or_number(x, y);
    if (c != 0) return k.descending ? c > 0 : c < 0;
  }
  return false;
}

// n has to be at least 1, since i advances by it. Five cells with n = 2 give rows of 2, 2 and 1.
std::vector<std::vector<std::string>> rows_from_cells(const std::vector<std::string>& cells, std::size_t n) {
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 0; i < cells.size(); i += n) {
    rows.emplace_back(cells.begin() + static_cast<std::ptrdiff_t>(i),
                      cells.begin() + static_cast<std::ptrdiff_t>(std::min(cells.size(), i + n)));
  }
  return rows;
}

// Answers the half-open span [first, end) over all the cells, gaps included: cells covering
// columns 1 to 2 and 4 give {1, 5}. No cells give {0, 0}.
std::pair<std::uint32_t, std::uint32_t> selected_grid_columns(const Table& table,
                                                             const std::vector<std::pair<std::size_t, std::size_t>>& cells) {
  std::uint32_t first = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t end = 0;
  for (const auto& [row, cell] : cells) {
    const std::uint32_t start = table.cell_grid_start(row, cell);
    std::uint32_t span = 1;
    if (row < table.rows.size() && cell < table.rows[row].cells.size()) span = table.rows[row].cells[cell].span();
    first = std::min(first, start);
    const std::uint32_t e = start > std::numeric_limits<std::uint32_t>::max() - span ? std::numeric_limits<std::uint32_t>::max()
                                                                                    : start + span;
    end = std::max(end, e);
  }
  if (cells.empty()) first = 0;
  return {first, end};
}

void pick_eraser_border(std::optional<EraserCandidate>& best, EraserCandidate candidate) {
  // Written as a negated <= so that a NaN distance is turned away too.
  if (!(candidate.distance <= 4.0f)) return;
  if (!best) {
    best = std::move(candidate);
    return;
  }
  const float d = candidate.distance, kept = best->distance;
  // Distances within 0.01 count as a tie, which the deeper candidate wins: with 2.0 at depth 1
  // kept, 2.005 at depth 2 replaces it, while 1.995 at depth 1 doesn't.
  if (d < kept - 0.01f || (d <= kept + 0.01f && candidate.depth > best->depth)) best = std::move(candidate);
}

SessionError no_border_error() { return SessionError::failed("there's no border between two cells there"); }

// Corners may come in either order. A NaN coordinate gives way to its partner; if a value is still
// not finite, the result is a default rectangle.
StrokeRect stroke_rect(float x0, float y0, float x1, float y1, float width, float height) {
  auto smaller = [](float a, float b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::min(a, b);
  };
  StrokeRect r{smaller(x0, x1), smaller(y0, y1), std::max(width, 0.0f), std::max(height, 0.0f)};
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.w) || !std::isfinite(r.h)) return StrokeRect{};
  return r;
}

std::string chars_to_text(const std::vector<CharPosition>& chars) {
  std::string out;
  for (const CharPosition& c : chars) append_utf8(out, c.c);
  return out;
}

std::vector<bool> style_exclusion_flags(const Document& doc, const Paragraph& p, const std::vector<CharPosition>& chars,
                                        bool flag, std::string_view style_name) {
  std::vector<bool> out;
  out.reserve(chars.size());
  for (const CharPosition& c : chars) {
    const CharProps* props = &*p.mark;
    std::uint64_t at = 0;
    for (const Run& run : p.runs) {
      // Runs cover half-open ranges: with lengths 3 and 4, offset 3 belongs to the second run.
      if (c.off < at + run.len) {
        props = &*run.props;
        break;
      }
      at += run.len;
    }
    bool f = flag;
    if (props->style) {
      if (const Style* st = doc.styles->get(*props->style); st && st->name == style_name) f = false;
    }
    out.push_back(f);
  }
  return out;
}

std::vector<std::string> single_char_texts(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = std::max<std::size_t>(1, utf8_at(text, i).second);
    out.emplace_back(text.substr(i, len));
    i += len;
  }
  return out;
}

std::expected<SelectedParagraph, SessionError> selection_in_one_paragraph(const Session& s, std::string_view not_one,
                                                                          std::string_view none) {
  auto [start, end] = s.state().selection.ordered();
  // A selection within one paragraph shares story and path; only the offsets may differ.
  if (!(start.story == end.story) || start.path != end.path) {
    return std::unexpected(SessionError::failed(std::string(not_one)));
  }
  const Paragraph* p = s.state().document.paragraph_at(start);
  if (!p) return std::unexpected(SessionError::failed(std::string(none)));
  return SelectedParagraph{start, end, p};
}

}  // namespace tavix::word
