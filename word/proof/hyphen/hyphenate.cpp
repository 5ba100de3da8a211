// The hyphenation service: words of a run, the method by language, then
// the settings' limits.
#include <algorithm>

#include "word/proof/detail/text.h"
#include "word/proof/hyphen/embedded.h"
#include "word/proof/hyphen/syllables.h"
#include "word/proof/hyphenation.h"

namespace tavix::word::proof {
namespace {

// Accepts the straight U+0027, the modifier letter U+02BC and the typographic U+2019.
bool is_apostrophe(char32_t c) { return c == 0x27 || c == 0x2BC || c == 0x2019; }

struct Word {
  std::size_t start, end;  // character positions in the text, trimmed
};

// Runs of letters and apostrophes, apostrophes trimmed at both ends.
std::vector<Word> words_of(const Chars& cs) {
  std::vector<Word> out;
  std::size_t i = 0;
  const std::size_t n = cs.size();
  while (i < n) {
    while (i < n && !text::is_letter(cs[i]) && !is_apostrophe(cs[i])) ++i;
    if (i >= n) break;
    std::size_t j = i;
    while (j < n && (text::is_letter(cs[j]) || is_apostrophe(cs[j]))) ++j;
    std::size_t s = i, e = j;
    while (s < e && is_apostrophe(cs[s])) ++s;
    while (e > s && is_apostrophe(cs[e - 1])) --e;
    // A run made up of apostrophes alone is kept as an empty word with s equal to e;
    // raw_hyphen_points drops it by its length test.
    out.push_back({s, e});
    i = j;
  }
  return out;
}

// The first source that knows the word decides alone: the word list, the list again with an ending
// cut off, the patterns, and last the syllable rules. w must already be normalized, because its
// encoded bytes are the lookup key.
std::vector<std::uint64_t> english_path(const Chars& w) {
  const std::size_t n = w.size();
  const std::string bytes = text::encode(w);
  const auto& list = english_word_list();
  if (auto m = lookup_hyphen_mask(list, bytes)) return mask_positions(*m, 1, std::min<std::uint64_t>(n, 64));
  // Order matters: "s" comes before "es", so "boxes" is looked up as "boxe" and, if that is not
  // found, as "box".
  static constexpr std::string_view kEndings[] = {"'s", "s", "es", "ed", "d"};
  for (auto ending : kEndings) {
    if (!std::string_view(bytes).ends_with(ending)) continue;
    const std::string_view stem = std::string_view(bytes).substr(0, bytes.size() - ending.size());
    const std::size_t chars = text::count(stem);
    if (chars < 2) continue;
    // The stem is a prefix of the word, so its positions hold for the whole word without any
    // shift. They count characters, hence the bound from chars and not from the byte length.
    if (auto m = lookup_hyphen_mask(list, stem)) return mask_positions(*m, 1, std::min<std::uint64_t>(chars, 64));
  }
  const auto& patterns = english_patterns();
  if (!patterns.patterns.empty())
    if (auto v = pattern_values(patterns, w)) return odd_value_positions(*v, 1, n);
  return syllable_breaks(w);
}

std::vector<std::uint64_t> pattern_path(const Chars& w, const PatternSet& set,
                                        std::vector<std::uint64_t> (*fallback)(const Chars&)) {
  if (!set.exceptions.empty()) {
    auto it = set.exceptions.find(text::encode(w));
    // A listed exception is final even with no positions: the word then gets no break, and neither
    // patterns nor fallback are asked.
    if (it != set.exceptions.end()) return it->second;
  }
  if (!set.patterns.empty())
    if (auto v = pattern_values(set, w)) return odd_value_positions(*v, 1, w.size());
  return fallback(w);
}

// The Bulgarian, Turkish and Russian rules run when every character passes their test. A word that
// fails it, such as a Latin name in Russian text, leaves the switch and takes the English path, as
// does a language without a case.
std::vector<std::uint64_t> word_points(const Chars& w, ProofLanguage language) {
  switch (language) {
    case ProofLanguage::Polish:
      return pattern_path(w, polish_patterns(), polish_syllable_breaks);
    case ProofLanguage::Portuguese:
      return pattern_path(w, portuguese_patterns(), syllable_breaks);
    case ProofLanguage::Italian:
      return pattern_path(w, italian_patterns(), syllable_breaks);
    case ProofLanguage::Bulgarian:
      if (std::all_of(w.begin(), w.end(), [](char32_t c) { return (c >= 0x430 && c <= 0x44F) || c == 0x45D; }))
        return bulgarian_hyphen_points(w);
      break;
    case ProofLanguage::Turkish:
      if (std::all_of(w.begin(), w.end(), [](char32_t c) { return text::is_letter(c); }))
        return turkish_hyphen_points(w);
      break;
    case ProofLanguage::Russian:
      if (std::all_of(w.begin(), w.end(), [](char32_t c) { return c >= 0x400 && c <= 0x52F; }))
        return russian_hyphen_points(w);
      break;
    default:
      break;
  }
  return english_path(w);
}

// Candidates with the word each lies in.
// The candidates of the decoded text's words, each with the index of its
// word: the form hyphenation itself takes, which needs the words again.
void raw_hyphen_points(const Chars& cs, const std::vector<Word>& words, ProofLanguage language,
                       std::vector<std::pair<std::uint64_t, std::size_t>>& out) {
  for (std::size_t k = 0; k < words.size(); ++k) {
    const Word& word = words[k];
    const Chars w = normalize_for_hyphenation(Chars(cs.begin() + std::ptrdiff_t(word.start),
                                                    cs.begin() + std::ptrdiff_t(word.end)));
    if (w.size() < 2) continue;
    for (std::uint64_t p : word_points(w, language)) {
      // A point p lies between w[p - 1] and w[p], so both ends of the word are excluded, and so is
      // either side of an apostrophe: "l'amico" can break neither at 1 nor at 2.
      if (p == 0 || p >= w.size() || w[p - 1] == 0x27 || w[p] == 0x27) continue;
      // Adding the word's start is right only while normalization keeps one character for each
      // character of the word.
      out.emplace_back(word.start + p, k);
    }
  }
}

}  // namespace

// Returns candidates before any limit from the settings, as character positions in the decoded
// text, not byte offsets.
std::vector<std::uint64_t> raw_hyphen_points(std::string_view t, ProofLanguage language) {
  const Chars cs = text::decode(t);
  std::vector<std::pair<std::uint64_t, std::size_t>> points;
  raw_hyphen_points(cs, words_of(cs), language, points);
  std::vector<std::uint64_t> out;
  out.reserve(points.size());
  for (const auto& [p, k] : points) out.push_back(p);
  return out;
}

std::vector<std::uint64_t> hyphenate_text(std::string_view t, const HyphenationSettings& settings,
                                          ProofLanguage language) {
  const Chars cs = text::decode(t);
  const auto words = words_of(cs);
  std::vector<std::pair<std::uint64_t, std::size_t>> points;
  raw_hyphen_points(cs, words, language, points);
  std::vector<std::uint64_t> out;
  if (points.empty()) return out;
  // Letters and capitals before each position.
  std::vector<std::uint32_t> L(cs.size() + 1, 0), U(cs.size() + 1, 0);
  for (std::size_t k = 0; k < cs.size(); ++k) {
    L[k + 1] = L[k] + (text::is_letter(cs[k]) ? 1 : 0);
    U[k + 1] = U[k] + (text::is_capital(cs[k]) ? 1 : 0);
  }
  // The floors make a setting of 0 harmless: a word needs at least two letters, with one on each
  // side of the break.
  const std::uint64_t min_word = std::max<std::uint64_t>(settings.min_word, 2);
  const std::uint64_t min_before = std::max<std::uint64_t>(settings.min_before, 1);
  const std::uint64_t min_after = std::max<std::uint64_t>(settings.min_after, 1);
  for (const auto& [p, k] : points) {
    const std::size_t s = words[k].start, e = words[k].end;
    const std::uint64_t letters = L[e] - L[s];
    if (letters < min_word) continue;
    // Words wholly in capitals are never broken, whatever hyphenate_caps says; that setting
    // governs the next test, on the first letter.
    if (U[e] - U[s] == letters) continue;
    if (!settings.hyphenate_caps && text::is_capital(cs[s])) continue;
    // Letters are counted, not characters: in "l'amico" a break at 3 has two letters before it and
    // four after, so min_before 3 rejects it.
    if (L[p] - L[s] < min_before || L[e] - L[p] < min_after) continue;
    out.push_back(p);
  }
  return out;
}

std::vector<std::uint64_t> hyphenate_english(std::string_view t, const HyphenationSettings& settings) {
  return hyphenate_text(t, settings, ProofLanguage::English);
}

}  // namespace tavix::word::proof
