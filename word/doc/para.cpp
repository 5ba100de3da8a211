/*
 * Edits and reads a paragraph kept as three parallel parts: UTF-8 text, runs whose byte lengths
 * cover that text, and objects, where the k-th U+FFFC marker in the text stands for objects[k]. An
 * edit checks that its offsets fall on character boundaries, changes the parts together, then
 * normalizes the runs and renews the revision number. Offsets are in bytes. Readers walk the text
 * while counting markers to find the matching object.
 */
#include "word/doc/para.h"

#include "word/doc/detail/text_util.h"
#include "word/doc/orderings.h"
#include "word/doc/symbol_fonts.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace tavix::word {

namespace {

std::atomic<std::uint64_t> g_next_rev{1};

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The next character boundary at or after `off` (off <= size).
std::size_t boundary_at_or_after(std::string_view s, std::size_t off) {
  while (off < s.size() && is_continuation(s[off])) ++off;
  return off;
}

// Without U+FFFC, in one pass: a marker the cut would join from the bytes
// around it (invalid UTF-8 on both sides of one) goes too, so the result
// holds none.
std::string strip_markers(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  for (const char c : t) {
    out.push_back(c);
    // Testing the end of the output after each byte catches joined markers: EF, a whole marker,
    // then BF BC leaves EF BF BC, which is removed as well.
    if (out.ends_with(OBJECT_MARKER)) out.resize(out.size() - OBJECT_MARKER.size());
  }
  return out;
}

// Cuts the bytes [from, to) out of the runs that cover them.
void cut_runs(RunList& runs, std::uint64_t from, std::uint64_t to) {
  std::uint64_t s = 0;
  for (Run& r : runs) {
    const std::uint64_t e = s + r.len;
    // s moves on by the length before the cut, so from and to are offsets in the text as it was. A
    // run may end up with length 0, which normalize_runs drops.
    const std::uint64_t lo = std::max(from, s), hi = std::min(to, e);
    if (lo < hi) r.len -= hi - lo;
    s = e;
  }
}

}  // namespace

std::uint64_t next_paragraph_rev() { return g_next_rev.fetch_add(1, std::memory_order_seq_cst); }

Paragraph Paragraph::from_text(std::string_view text, const CharProps& props) {
  Paragraph p;
  // A paragraph built from text has no objects, so markers are removed rather than left without a
  // partner.
  p.text = text.find(OBJECT_MARKER) == std::string_view::npos ? std::string(text)
                                                              : strip_markers(text);
  p.mark = props;
  p.mark.intern();
  if (!p.text.empty()) p.runs.push_back(Run{p.text.size(), p.mark});
  return p;
}

void Paragraph::drop_markers_past_objects() {
  normalize_runs();
  // A cut can join a new marker from the bytes around an old one, so this
  // repeats until the count fits; each round shortens the text.
  for (;;) {
    std::vector<std::size_t> at;
    for (std::size_t i = text.find(OBJECT_MARKER); i != std::string::npos; i = text.find(OBJECT_MARKER, i + OBJECT_MARKER.size()))
      at.push_back(i);
    if (at.size() <= objects.size()) return;
    // Erases from the back so that earlier offsets stay valid; with three markers and one object,
    // the third goes first, then the second.
    for (std::size_t k = at.size(); k-- > objects.size();) {
      text.erase(at[k], OBJECT_MARKER.size());
      cut_runs(runs, at[k], at[k] + OBJECT_MARKER.size());
    }
    normalize_runs();
    renew_rev();
  }
}

Paragraph Paragraph::with_style(Paragraph p, std::string_view style_id) {
  p.props.mut().style = std::string(style_id);
  return p;
}

bool Paragraph::is_boundary(std::size_t off) const {
  if (off > text.size()) return false;
  if (off == 0 || off == text.size()) return true;
  return !is_continuation(text[off]);
}

// Counts the markers that end at or before off, which is the objects index for a marker starting
// at off. In "a", marker, "b", marker, the second marker starts at byte 5 and gives 1.
std::size_t Paragraph::marker_index(std::size_t off) const {
  off = std::min(off, text.size());
  std::size_t k = 0, i = 0;
  while (i < off) {
    const auto d = utf8::decode(text, i);
    if (d.valid && d.code == 0xFFFC && i + d.length <= off) ++k;
    i += d.length;
  }
  return k;
}

// Afterwards the run lengths add up to the text size, no run is empty and neighbours differ in
// formatting. The edits rely on this to tidy the lengths they leave behind.
void Paragraph::normalize_runs() {
  // Compacts in place: `w` runs are kept, each kept run absorbing the
  // following runs with equal formatting.
  const std::uint64_t total = text.size();
  std::size_t w = 0;
  std::uint64_t c = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Run& r = runs[i];
    // Saturates instead of wrapping, so an oversized length is cut to the text size next.
    std::uint64_t e = r.len > std::numeric_limits<std::uint64_t>::max() - c
                          ? std::numeric_limits<std::uint64_t>::max()
                          : c + r.len;
    e = std::min(e, total);
    // Keeps run ends out of the middle of a character: a run of 2 bytes over "aé" is stretched to
    // 3.
    e = boundary_at_or_after(text, static_cast<std::size_t>(e));
    if (e == c) continue;
    if (w > 0 && runs[w - 1].props == r.props) {
      runs[w - 1].len += e - c;
    } else {
      if (w != i) runs[w].props = std::move(r.props);
      runs[w].len = e - c;
      ++w;
    }
    c = e;
  }
  runs.resize(w);
  if (c < total) {
    // Uncovered text joins the last run: differing runs of 4 and 4 over 10 bytes become 4 and 6.
    // With no runs, it takes the mark's formatting.
    if (!runs.empty()) {
      runs.back().len += total - c;
    } else {
      runs.push_back(Run{total - c, mark});
    }
  }
  intern_props();
}

void Paragraph::intern_props() {
  for (auto& r : runs) r.props.intern();
  props.intern();
  mark.intern();
}

// Expects the new bytes to be in the text already, since normalize_runs trims runs to the text
// size. A run that spans off is split: runs of 5 and 5 with 3 bytes at 7 become 5, 2, 3, 3 before
// merging. props comes by value, so a caller may pass formatting that lives in runs.
void Paragraph::insert_run(std::size_t off, std::uint64_t len, CharProps props) {
  std::uint64_t s = 0;
  std::size_t i = 0;
  for (; i < runs.size(); ++i) {
    const std::uint64_t e = s + runs[i].len;
    if (s >= off) break;
    if (s < off && off < e) {
      Run second{e - off, runs[i].props};
      runs[i].len = off - s;
      runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(second));
      ++i;
      break;
    }
    s = e;
  }
  runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i), Run{len, std::move(props)});
  normalize_runs();
}

std::expected<std::size_t, EditError> Paragraph::insert_text(std::size_t off, std::string_view t,
                                                             const CharProps& props) {
  if (!is_boundary(off)) return std::unexpected(EditError::bad_offset(off));
  // Declared outside the block because t views it until the end of the call.
  std::string stripped;
  if (t.find(OBJECT_MARKER) != std::string_view::npos) {
    stripped = strip_markers(t);
    t = stripped;
  }
  if (t.empty()) return 0;
  text.insert(off, t);
  insert_run(off, t.size(), props);
  renew_rev();
  return t.size();
}

std::expected<void, EditError> Paragraph::insert_object(std::size_t off, InlineObject obj,
                                                        const CharProps& props) {
  if (!is_boundary(off)) return std::unexpected(EditError::bad_offset(off));
  // The number of markers before off is the new object's slot, which keeps objects in text order.
  const std::size_t k = marker_index(off);
  text.insert(off, OBJECT_MARKER);
  objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(std::min(k, objects.size())),
                 std::move(obj));
  insert_run(off, OBJECT_MARKER.size(), props);
  renew_rev();
  return {};
}

std::expected<void, EditError> Paragraph::delete_range(std::size_t a, std::size_t b) {
  const std::size_t from = std::min(a, b), to = std::max(a, b);
  if (!is_boundary(from)) return std::unexpected(EditError::bad_offset(from));
  if (!is_boundary(to)) return std::unexpected(EditError::bad_offset(to));
  if (a == b) return {};
  // Done before the runs shrink below, while the first non-empty run still shows the text's look.
  if ((from == 0 || runs.empty()) && to == text.size()) {
    // The emptied paragraph keeps the look of its text, but not its
    // revision marks.
    std::uint64_t s = 0;
    for (const auto& r : runs) {
      if (s + r.len > from) {
        CharProps m = r.props;
        m.ins = mark->ins;
        m.del = mark->del;
        m.fmt_change = mark->fmt_change;
        mark = std::move(m);
        break;
      }
      s += r.len;
    }
  }
  // Counted before the text is erased; the objects from k1 up to k2 are those whose markers lie in
  // the range.
  const std::size_t k1 = marker_index(from), k2 = marker_index(to);
  if (k1 < k2 && objects.size() >= k2)
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(k1),
                  objects.begin() + static_cast<std::ptrdiff_t>(k2));
  text.erase(from, to - from);
  std::uint64_t s = 0;
  for (auto& r : runs) {
    const std::uint64_t e = s + r.len;
    const std::uint64_t lo = std::max<std::uint64_t>(from, s);
    const std::uint64_t hi = std::min<std::uint64_t>(to, e);
    const std::uint64_t overlap = hi > lo ? hi - lo : 0;
    s = e;
    r.len = r.len > overlap ? r.len - overlap : 0;
  }
  normalize_runs();
  renew_rev();
  return {};
}

std::expected<void, EditError> Paragraph::delete_range_keeping(
    std::size_t a, std::size_t b, const std::vector<std::size_t>& keep) {
  const std::size_t from = std::min(a, b), to = std::max(a, b);
  std::vector<std::size_t> ms;
  for (std::size_t m : keep) {
    if (m >= from && m <= to && to - m >= 3 && is_boundary(m) &&
        std::string_view(text).substr(m, 3) == OBJECT_MARKER)
      ms.push_back(m);
  }
  std::sort(ms.begin(), ms.end());
  ms.erase(std::unique(ms.begin(), ms.end()), ms.end());
  if (ms.empty()) return delete_range(from, to);
  std::vector<std::pair<std::size_t, std::size_t>> gaps;
  std::size_t start = from;
  // A range of 0 to 10 with a marker kept at 4 gives the gaps 0-4 and 7-10.
  for (std::size_t m : ms) {
    gaps.emplace_back(start, m);
    start = m + 3;
  }
  gaps.emplace_back(start, to);
  // Back to front, so that a deletion does not shift the gaps still to come.
  for (auto it = gaps.rbegin(); it != gaps.rend(); ++it) {
    if (it->first >= it->second) continue;
    if (auto r = delete_range(it->first, it->second); !r) return r;
  }
  return {};
}

std::expected<void, EditError> Paragraph::format_range(
    std::size_t a, std::size_t b, const std::function<void(CharProps&)>& change) {
  const std::size_t from = std::min(a, b), to = std::max(a, b);
  if (!is_boundary(from)) return std::unexpected(EditError::bad_offset(from));
  if (!is_boundary(to)) return std::unexpected(EditError::bad_offset(to));
  if (a == b) return {};
  std::vector<Run> out;
  out.reserve(runs.size() + 2);
  std::uint64_t s = 0;
  for (const auto& r : runs) {
    const std::uint64_t e = s + r.len;
    // Clamping cuts a run into up to three pieces: run 0-10 with range 3-6 gives cuts 0, 3, 6, 10,
    // and change is applied to the middle one. A run outside the range comes through as one piece.
    const std::uint64_t m = std::clamp<std::uint64_t>(from, s, e);
    const std::uint64_t l = std::clamp<std::uint64_t>(to, m, e);
    const std::uint64_t cuts[4] = {s, m, l, e};
    for (int p = 0; p < 3; ++p) {
      if (cuts[p + 1] <= cuts[p]) continue;
      Run piece{cuts[p + 1] - cuts[p], r.props};
      if (cuts[p] >= from && cuts[p + 1] <= to) change(piece.props.mut());
      out.push_back(std::move(piece));
    }
    s = e;
  }
  runs = std::move(out);
  normalize_runs();
  renew_rev();
  return {};
}

std::expected<Paragraph, EditError> Paragraph::split_off(std::size_t x) {
  if (!is_boundary(x)) return std::unexpected(EditError::bad_offset(x));
  const bool was_empty = text.empty();
  const std::size_t k = marker_index(x);
  Paragraph q;
  q.text = text.substr(x);
  text.resize(x);
  if (k < objects.size()) {
    q.objects.assign(std::make_move_iterator(objects.begin() + static_cast<std::ptrdiff_t>(k)),
                     std::make_move_iterator(objects.end()));
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(k), objects.end());
  }
  std::vector<Run> keep;
  std::uint64_t s = 0;
  for (auto& r : runs) {
    const std::uint64_t e = s + r.len;
    if (e <= x) {
      keep.push_back(std::move(r));
    } else if (s >= x) {
      q.runs.push_back(std::move(r));
    } else {
      // Copied here because the next line moves the properties out.
      q.runs.push_back(Run{e - x, r.props});
      keep.push_back(Run{x - s, std::move(r.props)});
    }
    s = e;
  }
  runs = std::move(keep);
  q.props = props;
  q.section = std::move(section);
  section.reset();
  // When the whole content moves, q takes the mark's formatting. Otherwise it continues the
  // formatting before x, without its link; runs already ends at x, so the last kept run answers.
  // This must precede q.normalize_runs, which can fall back on q.mark.
  if (x == 0 && !was_empty) {
    q.mark = mark;
  } else {
    q.mark = char_props_at(x).without_link();
  }
  q.renew_rev();
  q.normalize_runs();
  normalize_runs();
  renew_rev();
  return q;
}

// Keeps this paragraph's properties and mark and drops those of q; a section on q replaces this
// one's.
void Paragraph::append(Paragraph q) {
  text += q.text;
  for (auto& r : q.runs) runs.push_back(std::move(r));
  for (auto& o : q.objects) objects.push_back(std::move(o));
  if (q.section) section = std::move(q.section);
  normalize_runs();
  renew_rev();
}

// Gives the formatting of the character before x: with runs of 5 and 5, offset 5 gives the first
// and 6 the second. Offset 0 takes the first run; past the end or without runs the answer is mark.
// The reference points into the paragraph, so edits can invalidate it.
const CharProps& Paragraph::char_props_at(std::size_t x) const {
  if (x == 0) return runs.empty() ? mark : runs.front().props;
  std::uint64_t s = 0;
  for (const auto& r : runs) {
    const std::uint64_t e = s + r.len;
    if (s < x && x <= e) return r.props;
    s = e;
  }
  return mark;
}

const InlineObject* Paragraph::object_at(std::size_t m) const {
  // is_boundary rejects an m past the end, so the subtraction cannot wrap.
  if (!is_boundary(m) || text.size() - m < 3) return nullptr;
  if (std::string_view(text).substr(m, 3) != OBJECT_MARKER) return nullptr;
  const std::size_t k = marker_index(m);
  return k < objects.size() ? &objects[k] : nullptr;
}

InlineObject* Paragraph::object_at_mut(std::size_t m) {
  return const_cast<InlineObject*>(static_cast<const Paragraph*>(this)->object_at(m));
}

std::vector<std::size_t> Paragraph::object_offsets() const {
  std::vector<std::size_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto d = utf8::decode(text, i);
    if (d.valid && d.code == 0xFFFC) out.push_back(i);
    i += d.length;
  }
  return out;
}

namespace {

// Kinds not listed add nothing and others add text of their own length, so offsets in the result
// do not match offsets in text.
void append_object_text(std::string& out, const InlineObject* o) {
  if (!o) return;
  if (auto* f = o->as<InlineObject::Field>()) out += f->result;
  else if (auto* e = o->as<InlineObject::Equation>()) out += e->linear;
  else if (auto* r = o->as<InlineObject::Ruby>()) out += r->base;
  else if (o->is<InlineObject::PositionalTab>()) out += '\t';
  else if (auto* q = o->as<InlineObject::Opaque>()) out += q->text;
}

}  // namespace

std::string Paragraph::visible_text() const { return visible_text_excluding({}); }

std::string Paragraph::visible_text_excluding(std::vector<ByteRange> ranges) const {
  sort_byte_ranges(ranges);
  std::string out;
  out.reserve(text.size());
  std::size_t k = 0, i = 0;
  while (i < text.size()) {
    const auto d = utf8::decode(text, i);
    bool excluded = false;
    // Ranges may overlap, so the scan goes on through those starting at or before i. A character
    // is judged by its first byte.
    for (std::size_t r = 0; r < ranges.size() && ranges[r].first <= i; ++r) {
      if (i < ranges[r].second) {
        excluded = true;
        break;
      }
    }
    const bool marker = d.valid && d.code == 0xFFFC;
    if (!excluded) {
      if (marker) append_object_text(out, k < objects.size() ? &objects[k] : nullptr);
      else out.append(text, i, d.length);
    }
    // Counted even when excluded, or later markers would pick the wrong object.
    if (marker) ++k;
    i += d.length;
  }
  return out;
}

std::vector<ByteRange> Paragraph::deleted_ranges() const {
  std::vector<ByteRange> out;
  std::uint64_t s = 0;
  for (const auto& r : runs) {
    if (r.props->del) out.emplace_back(s, s + r.len);
    s += r.len;
  }
  return out;
}

// Spaces after a terminator stay with the sentence before them: in "Hi. Yes." offsets 0 to 3 give
// 0-4, and 4 onward gives 4-8. An offset past the end is clamped and picks the last sentence.
std::pair<std::size_t, std::size_t> Paragraph::sentence_range_at(std::size_t x) const {
  x = std::min(x, text.size());
  while (x > 0 && x < text.size() && is_continuation(text[x])) --x;
  // Walk the characters, marking sentence starts.
  std::size_t start = 0, end = text.size();
  bool after_term = false;  // a terminator, then spaces only
  std::size_t i = 0;
  while (i < text.size()) {
    const auto d = utf8::decode(text, i);
    const char32_t c = d.code;
    const bool is_start = i == 0 || (after_term && c != U' ');
    if (is_start) {
      if (i <= x) start = i;
      else if (i > x) {
        end = i;
        break;
      }
    }
    if (c == U'.' || c == U'!' || c == U'?') after_term = true;
    else if (c != U' ') after_term = false;
    i += d.length;
  }
  return {start, end};
}

// Leaves out the revision number, so equal paragraphs match whatever edits led to them.
bool Paragraph::same_content(const Paragraph& o) const {
  return text == o.text && runs == o.runs && props == o.props && mark == o.mark &&
         objects == o.objects && section == o.section;
}

std::string Paragraph::chars_limited(std::string_view s) {
  return std::string(detail::first_chars(s, CHARS_LIMIT));
}

}  // namespace tavix::word

namespace tavix::word {

// Works like visible_text, but passes characters through the symbol map of their run's display
// font, so the run under i is tracked alongside.
std::string Paragraph::display_text() const {
  std::string out;
  out.reserve(text.size());
  std::size_t k = 0, i = 0, run = 0;
  std::uint64_t run_end = runs.empty() ? 0 : runs[0].len;
  while (i < text.size()) {
    const auto d = utf8::decode(text, i);
    while (run < runs.size() && i >= run_end) {
      ++run;
      if (run < runs.size()) run_end += runs[run].len;
    }
    if (d.valid && d.code == 0xFFFC) {
      append_object_text(out, k < objects.size() ? &objects[k] : nullptr);
      ++k;
      i += d.length;
      continue;
    }
    std::optional<char32_t> mapped;
    if (d.valid && run < runs.size()) {
      if (const auto font = runs[run].props->display_font()) {
        mapped = symbol_font_char(*font, d.code);
        // Zero, surrogates and values above 0x10FFFF cannot be written as text characters, so the
        // original bytes are kept.
        if (mapped && (*mapped == 0 || *mapped > 0x10FFFF || (*mapped >= 0xD800 && *mapped <= 0xDFFF)))
          mapped.reset();
      }
    }
    if (mapped) utf8::append(out, *mapped);
    else out.append(text, i, d.length);
    i += d.length;
  }
  return out;
}

}  // namespace tavix::word
