// The hyphenation pattern reader on arbitrary text, and the compiled word
// list reader on arbitrary bytes: the first byte picks which. Pattern sets
// keep their bounds (at most 62 letter codes, patterns of at most 20
// letters) and yield one value per gap of any word; a word list that loads
// keeps its offsets in order; the hyphenation service on the input text
// returns positions inside the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "word/proof/detail/text.h"
#include "word/proof/hyphen/patterns.h"
#include "word/proof/hyphen/word_list.h"
#include "word/proof/hyphenation.h"

using namespace tavix::word::proof;
using tavix::fuzz::check;

namespace {
std::vector<char32_t> chars(std::string_view s) {
  std::vector<char32_t> out;
  for (unsigned char c : s) out.push_back(c < 0x80 ? char32_t(c) : char32_t(0xE0 + (c & 0x1F)));
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  const std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode % 3 == 0) {
    const PatternSet set = parse_pattern_text(in);
    check(set.next_code <= 63, "more than 62 letter codes");
    check(set.longest_pattern <= 20, "a pattern of more than 20 letters");
    for (const auto& [key, values] : set.patterns) {
      check(values.size() == std::size_t(key >> 120) + 1, "a pattern without one value per gap");
    }
    for (const auto& [word, positions] : set.exceptions) {
      for (std::size_t k = 1; k < positions.size(); ++k) {
        check(positions[k - 1] < positions[k], "an exception's positions out of order");
      }
    }
    for (std::string_view w : {std::string_view("hyphenation"), in.substr(0, 30)}) {
      const auto cs = chars(w);
      if (auto v = pattern_values(set, cs)) check(v->size() == cs.size() + 1, "not one value per gap of a word", w);
    }
  } else if (mode % 3 == 1) {
    auto list = mode & 4 ? parse_hyphenated_word_list(in) : load_hyphenated_word_list(in);
    if (!list) return 0;
    check(list->ends.size() == list->count + 1 && list->masks.size() == list->count,
          "a word list's counts disagree");
    for (std::size_t k = 0; k < list->count; ++k) {
      check(list->ends[k] <= list->ends[k + 1], "word list offsets out of order");
    }
    if (list->count) (void)lookup_hyphen_mask(*list, word_at(*list, list->count / 2));
  } else {
    const auto language = ProofLanguage((mode >> 2) % 11);
    // Positions count characters; an invalid byte counts as one.
    const std::size_t n = text::count(in);
    const auto points = hyphenate_text(in, HyphenationSettings{mode & 32u ? 2u : 5u, 1, 1, bool(mode & 64)}, language);
    for (std::size_t k = 0; k < points.size(); ++k) {
      check(points[k] > 0 && points[k] < n, "a hyphenation point outside the text", in);
      if (k) check(points[k - 1] < points[k], "hyphenation points out of order", in);
    }
  }
  return 0;
}
