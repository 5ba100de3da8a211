// The file information block of the WordDocument stream and the fixed
// tables of the table stream the reader reads by itself: PLC position
// lists, the bin tables of the formatted pages, the header and note ranges
// and the bookmarks.
#include <algorithm>

#include "word/docbin/detail/docbin_internal.h"

namespace tavix::docbin {

// Takes the lowest four bits per round and puts the digit in front of those already there, so 0xA5
// gives "5" and then "A5". The test comes after the first round, so zero gives "0" and not an
// empty text.
std::string hex(unsigned value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), digits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return out;
}

// Pads with zeros in front to four digits, so 0x5D becomes "005D"; a value with more digits is not
// cut.
std::string hex4(unsigned value) {
  std::string out = hex(value);
  while (out.size() < 4) out.insert(out.begin(), '0');
  return out;
}

// The checks run from the fixed part to the variable one: the length first, because the reads up
// to the character counts use fixed offsets below 152, then the magic and the two section sizes
// those offsets depend on, then the size of the offset table. A failed check ends the read with an
// error, so a returned Fib has a complete table.
std::expected<Fib, DocbinError> parse_fib(Bytes w) {
  if (w.size() < 152) return std::unexpected(DocbinError::not_word("WordDocument stream is " + std::to_string(w.size()) + " bytes"));
  const unsigned ident = u16(w, 0);
  // The older format has its own magic and is tested before the general check, so that its message
  // can say which format was found.
  if (ident == 0xA5DC) return std::unexpected(DocbinError::not_word("Word 6.0/95 format, only Word 97-2003 is supported"));
  if (ident != 0xA5EC) return std::unexpected(DocbinError::not_word("magic 0x" + hex4(ident) + ", expected 0xA5EC"));
  if (u16(w, 32) != 0x000E) return std::unexpected(DocbinError::not_word("csw is 0x" + hex4(u16(w, 32))));
  if (u16(w, 62) != 0x0016) return std::unexpected(DocbinError::not_word("cslw is 0x" + hex4(u16(w, 62))));
  Fib fib;
  // The lengths are signed in the file. A negative one becomes 0; kept as unsigned bits it would
  // turn into a count of more than two thousand million.
  auto len = [&](std::size_t at) { return static_cast<std::uint32_t>(std::max<std::int32_t>(0, s32(w, at))); };
  fib.ccp_text = len(76);
  fib.ccp_ftn = len(80);
  fib.ccp_hdd = len(84);
  fib.ccp_atn = len(92);
  fib.ccp_edn = len(96);
  fib.ccp_txbx = len(100);
  fib.ccp_hdr_txbx = len(104);
  // Added in 64 bits: seven lengths of up to 2^31 - 1 could wrap in 32 bits and slip under the cap
  // below.
  const std::uint64_t sum = std::uint64_t(fib.ccp_text) + fib.ccp_ftn + fib.ccp_hdd + fib.ccp_atn + fib.ccp_edn +
                            fib.ccp_txbx + fib.ccp_hdr_txbx;
  if (sum > 100'000'000) return std::unexpected(DocbinError::limit("document claims " + std::to_string(sum) + " characters"));
  const unsigned count = w.size() >= 154 ? u16(w, 152) : w[152];
  if (w.size() == 152 || count == 0) return std::unexpected(DocbinError::not_word("empty RgFcLcb"));
  // Pairs of a version number and the least count of table entries that version must have. A
  // version not listed here passes with its count unchecked, so readers of late entries still
  // compare the size of fc_lcb first.
  static constexpr std::pair<unsigned, unsigned> minimum[] = {
      {0x00C1, 0x005D}, {0x00D9, 0x006C}, {0x0101, 0x0088}, {0x010C, 0x00A4}, {0x0112, 0x00B7}};
  const unsigned nfib = u16(w, 2);
  for (auto [n, least] : minimum) {
    if (nfib == n && count < least) {
      return std::unexpected(DocbinError::not_word("cbRgFcLcb is 0x" + hex4(count) + " for nFib 0x" + hex4(nfib)));
    }
  }
  // An entry is eight bytes, an offset and a length. A count of 0x5D, which is 93, needs 154 + 8 x
  // 93 = 898 bytes.
  if (w.size() < 154 + 8 * std::size_t(count)) return std::unexpected(DocbinError::not_word("truncated RgFcLcb"));
  // The pairs are stored flat: the offset of pair i at index 2i, its length at 2i + 1. Pair 21 is
  // thus at 42 and 43, which explains the size tests in the readers of this table.
  fib.fc_lcb.resize(2 * std::size_t(count));
  for (std::size_t i = 0; i < fib.fc_lcb.size(); ++i) fib.fc_lcb[i] = u32(w, 154 + 4 * i);
  // This bit tells which of the two table streams belongs to the document.
  fib.table_1 = (w[11] & 0x02) != 0;
  return fib;
}

// Reads just the positions of a PLC, which is n + 1 positions of four bytes followed by n items of
// `size` bytes. The result is none when the list is absent, out of bounds, too short for one item
// or over the cap, and callers treat that as an empty list.
std::optional<std::vector<std::uint32_t>> read_plc_cps(Bytes table, std::uint32_t fc, std::uint32_t lcb,
                                                       std::uint32_t size) {
  if (lcb == 0 || !fits(fc, lcb, table.size()) || lcb < 4) return std::nullopt;
  // The sum is made in 64 bits. When lcb is below size the subtraction wraps to a huge value and
  // the first test lets it through, so the second test is needed to catch it.
  if (std::uint64_t(size) + 4 > std::uint64_t(lcb) - size || lcb < size) return std::nullopt;
  const std::uint32_t n = (lcb - size) / (size + 4);
  if (n > 10'000) return std::nullopt;
  // With items of two bytes, lcb 16 gives n = 14 / 6 = 2 and three positions. With items of size 0
  // the division counts one too many: lcb 12 gives n = 3, and lcb / 4 brings the count back to
  // three, so nothing past lcb is read.
  const std::uint32_t count = std::min<std::uint32_t>(n + 1, lcb / 4);
  std::vector<std::uint32_t> cps(count);
  for (std::uint32_t i = 0; i < count; ++i) cps[i] = u32(table, std::size_t(fc) + 4 * i);
  return cps;
}

// A length that is not 4 + 8n gives an empty table and no error; a well-formed length that points
// outside the stream, or has more than 100,000 entries, ends the read. The cap is tested before
// the vectors are sized.
std::expected<BinTable, DocbinError> read_bin_table(Bytes table, std::uint32_t fc, std::uint32_t lcb) {
  BinTable bt;
  if (lcb < 4 || (lcb - 4) % 8 != 0) return bt;
  if (!fits(fc, lcb, table.size())) return std::unexpected(DocbinError::malformed("bin table outside the Table stream"));
  const std::uint32_t n = (lcb - 4) / 8;
  if (lcb > 800'004) return std::unexpected(DocbinError::limit("bin table has " + std::to_string(n) + " entries"));
  bt.fcs.resize(n + 1);
  bt.pns.resize(n);
  for (std::uint32_t i = 0; i <= n; ++i) bt.fcs[i] = u32(table, std::size_t(fc) + 4 * i);
  // The page numbers start after the n + 1 offsets: with lcb 20, n is 2, the offsets take bytes 0
  // to 11 and the pages 12 to 19. The low 22 bits hold the page number, the rest is masked off.
  for (std::uint32_t i = 0; i < n; ++i) bt.pns[i] = u32(table, std::size_t(fc) + 4 * (n + 1) + 4 * i) & 0x3FFFFF;
  return bt;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> read_header_ranges(Bytes table, const Fib& fib) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  auto pair = fib.pair(11);
  if (!pair || pair->second < 4 || !fits(pair->first, pair->second, table.size())) return out;
  // Caps the positions at 6151, which makes at most 6150 ranges.
  const std::uint32_t m = std::min<std::uint32_t>(pair->second / 4, 6151);
  std::uint32_t high = 0;
  for (std::uint32_t i = 0; i + 1 < m; ++i) {
    std::uint32_t start = u32(table, std::size_t(pair->first) + 4 * i);
    std::uint32_t end = u32(table, std::size_t(pair->first) + 4 * (i + 1));
    // A range that runs backwards, or starts before the highest end so far, becomes empty but
    // keeps its place, so later ranges keep their index. Positions 0, 5, 3, 8 give 0-5, 5-5 and
    // 3-3.
    if (start < high || end < start) end = start;
    high = std::max(high, end);
    out.emplace_back(start, end);
  }
  return out;
}

std::vector<NoteRange> read_note_ranges(Bytes table, const Fib& fib, std::size_t ref_pair, std::size_t text_pair) {
  std::vector<NoteRange> out;
  std::vector<std::uint32_t> refs, texts;
  if (auto p = fib.pair(ref_pair)) {
    if (auto cps = read_plc_cps(table, p->first, p->second, 2)) refs = std::move(*cps);
  }
  if (auto p = fib.pair(text_pair)) {
    if (auto cps = read_plc_cps(table, p->first, p->second, 0)) texts = std::move(*cps);
  }
  if (texts.size() < 2) return out;
  std::uint32_t last_end = 0;
  // Both tables end with one CP more than they have notes: the reference
  // table with the end of its last range, the text table with the range of
  // the story's closing paragraph mark, which belongs to no note.
  for (std::size_t j = 0; j + 1 < refs.size() && j + 1 < texts.size(); ++j) {
    const std::uint32_t start = texts[j], end = texts[j + 1];
    // Keeps the ranges non-empty, ascending and without overlap. Text positions 0, 5, 5, 9, 10
    // with references 3, 7, 12, 20 give the notes (3, 0-5) and (12, 5-9); the empty one in the
    // middle is dropped together with its reference.
    if (start < end && start >= last_end) {
      out.push_back({refs[j], start, end});
      last_end = end;
    }
  }
  return out;
}

std::vector<BookmarkMark> read_bookmarks(Bytes table, const Fib& fib) {
  std::vector<std::string> names;
  if (fib.fc_lcb.size() > 43) {
    auto p = fib.pair(21);
    // The names start after a six-byte header whose second word is their count, so a shorter table
    // is not read.
    if (p && fits(p->first, p->second, table.size()) && p->second > 5 && u16(table, p->first + 2) <= 10'000) {
      Bytes s = table.subspan(p->first, p->second);
      const unsigned count = u16(s, 2);
      std::size_t at = 6;
      bool bad = false;
      for (unsigned i = 0; i < count; ++i) {
        if (at + 2 > s.size()) break;
        const unsigned n = u16(s, at);
        // A name that runs past the table makes the whole list doubtful and clears it, while a
        // table that ends between two names keeps those already read.
        if (at + 2 + 2 * std::size_t(n) > s.size()) {
          bad = true;
          break;
        }
        std::vector<std::uint16_t> units;
        for (unsigned k = 0; k < std::min(n, 40u); ++k) {
          std::uint16_t u = u16(s, at + 2 + 2 * k);
          // A surrogate becomes U+FFFD, so the cut at 40 units cannot leave half a pair.
          units.push_back(u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
        }
        names.push_back(utf16_to_string(units));
        at += 2 + 2 * std::size_t(n);
      }
      if (bad) names.clear();
    }
  }
  std::vector<std::uint32_t> starts, ends;
  if (fib.fc_lcb.size() >= 46) {
    if (auto p = fib.pair(22)) {
      if (auto c = read_plc_cps(table, p->first, p->second, 4)) starts = std::move(*c);
    }
  }
  if (fib.fc_lcb.size() >= 48) {
    if (auto p = fib.pair(23)) {
      if (auto c = read_plc_cps(table, p->first, p->second, 0)) ends = std::move(*c);
    }
  }
  std::size_t t = names.size();
  // A position list carries one closing position more than it has items, hence the - 1. The test
  // for empty keeps size() - 1 from wrapping.
  t = std::min(t, starts.empty() ? 0 : starts.size() - 1);
  t = std::min(t, ends.empty() ? 0 : ends.size() - 1);
  t = std::min<std::size_t>(t, 10'000);
  std::vector<BookmarkMark> marks;
  for (std::size_t i = 0; i < t; ++i) {
    if (ends[i] >= starts[i] && !names[i].empty()) {
      marks.push_back({starts[i], false, names[i]});
      marks.push_back({ends[i], true, names[i]});
    }
  }
  // At the same position starts sort before ends, so a bookmark of length zero opens before it
  // closes; the stable sort keeps table order among equal marks.
  std::stable_sort(marks.begin(), marks.end(), [](const BookmarkMark& a, const BookmarkMark& b) {
    if (a.cp != b.cp) return a.cp < b.cp;
    return !a.is_end && b.is_end;
  });
  return marks;
}

}  // namespace tavix::docbin
