/*
 * Inflates the compressed hyphenation list, rebuilds its front-coded records and answers lookups
 * by binary search. Loading hands the inflated bytes to the parser, which splits each decoded text
 * into letters and break mask and appends them to flat arrays; an error discards the partial list.
 * Word k takes its text from two neighbouring entries of ends and its breaks from masks[k], so the
 * arrays must grow together.
 */
#include "word/proof/hyphen/word_list.h"

#include <libdeflate.h>

#include "word/proof/detail/text.h"

namespace tavix::word::proof {

// i counts characters, not bytes, and a hyphen sets the bit for the characters before it:
// "hy-phen" gives "hyphen" with bit 2 set, mask 4.
HyphenatedEntry parse_hyphenated_entry(std::string_view entry) {
  HyphenatedEntry e;
  e.word.reserve(entry.size());
  std::uint64_t i = 0;
  for (std::size_t at = 0; at < entry.size();) {
    const std::size_t start = at;
    const char32_t c = text::next(entry, at);
    if (c == '-') {
      // A leading hyphen or one after more than 63 characters is left out of the mask, but still
      // removed from the word.
      if (i >= 1 && i <= 63) e.mask |= std::uint64_t(1) << i;
      continue;
    }
    e.word.append(entry.substr(start, at - start));
    ++i;
  }
  return e;
}

std::expected<HyphenatedWordList, std::string> parse_hyphenated_word_list(std::string_view data) {
  constexpr std::string_view kMagic("WLHYPH1\n", 8);
  if (data.size() < 8 || data.substr(0, 8) != kMagic)
    return std::unexpected(std::string("hyphenation dictionary: bad header"));
  HyphenatedWordList list;
  std::string previous;
  std::size_t at = 8;
  while (at < data.size()) {
    // A record needs at least its prefix byte and a LF.
    if (data.size() - at == 1) return std::unexpected(std::string("hyphenation dictionary: truncated"));
    const std::size_t prefix = static_cast<unsigned char>(data[at]);
    // The search starts behind the prefix byte, because a prefix length of 10 is itself the LF
    // value.
    const std::size_t lf = data.find('\n', at + 1);
    if (lf == std::string_view::npos) return std::unexpected(std::string("hyphenation dictionary: truncated"));
    // Without this test resize would pad the text with NUL bytes.
    if (prefix > previous.size()) return std::unexpected(std::string("hyphenation dictionary: bad prefix"));
    // previous keeps its hyphens, and the prefix counts them: after "ab-bey", prefix 3 with suffix
    // "bot" gives "ab-bot".
    previous.resize(prefix);
    previous.append(data.substr(at + 1, lf - at - 1));
    // Prefix lengths count bytes and can cut a character in two, so only the joined text can be
    // checked.
    if (!text::valid_utf8(previous)) return std::unexpected(std::string("hyphenation dictionary: bad utf-8"));
    HyphenatedEntry e = parse_hyphenated_entry(previous);
    list.words += e.word;
    list.ends.push_back(std::uint32_t(list.words.size()));
    list.masks.push_back(e.mask);
    ++list.count;
    at = lf + 1;
  }
  return list;
}

std::expected<HyphenatedWordList, std::string> load_hyphenated_word_list(std::string_view compressed) {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  if (!d) return std::unexpected(std::string("hyphenation dictionary: inflate failed: out of memory"));
  // The stream does not record its inflated size: grow the buffer until it
  // fits, up to a bound far above the embedded list.
  std::string out;
  // The minimum gives even a tiny input a usable buffer, and keeps the doubling below from
  // starting at zero.
  std::size_t cap = std::max<std::size_t>(compressed.size() * 4, 4096);
  libdeflate_result r = LIBDEFLATE_INSUFFICIENT_SPACE;
  std::size_t got = 0;
  while (true) {
    out.resize(cap);
    r = libdeflate_deflate_decompress(d, compressed.data(), compressed.size(), out.data(), out.size(), &got);
    // The limit is tested after an attempt, so the last try has a buffer of at least 256 MiB.
    if (r != LIBDEFLATE_INSUFFICIENT_SPACE || cap >= (std::size_t(256) << 20)) break;
    cap *= 2;
  }
  libdeflate_free_decompressor(d);
  if (r != LIBDEFLATE_SUCCESS) {
    const char* why = r == LIBDEFLATE_BAD_DATA ? "invalid deflate data"
                      : r == LIBDEFLATE_INSUFFICIENT_SPACE ? "output too large"
                                                           : "unexpected end of data";
    return std::unexpected(std::string("hyphenation dictionary: inflate failed: ") + why);
  }
  out.resize(got);
  return parse_hyphenated_word_list(out);
}

// The view points into list.words and is valid only while the list lives unchanged. An index past
// the end gives an empty view.
std::string_view word_at(const HyphenatedWordList& list, std::size_t k) {
  if (k >= list.count) return {};
  return std::string_view(list.words).substr(list.ends[k], list.ends[k + 1] - list.ends[k]);
}

// Compares bytes, so the word must be in the list's own form: lower case and without hyphens. No
// result means the word is not listed, while a mask of 0 means it is listed without breaks.
std::optional<std::uint64_t> lookup_hyphen_mask(const HyphenatedWordList& list, std::string_view word) {
  std::size_t lo = 0, hi = list.count;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const int c = word_at(list, mid).compare(word);
    if (c == 0) return list.masks[mid];
    if (c < 0) lo = mid + 1;
    else hi = mid;
  }
  return std::nullopt;
}

}  // namespace tavix::word::proof
