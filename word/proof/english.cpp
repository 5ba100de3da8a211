// English spelling and suggestions on the embedded word list, the
// supplement, the function words, the user lists and a few affix rules.
#include <algorithm>

#include "word/proof/detail/core.h"
#include "word/proof/detail/text.h"
#include "word/proof/hyphen/embedded.h"
#include "word/proof/proof.h"

namespace tavix::word::proof {
namespace {

constexpr std::string_view kFunctionWords =
    "a an the and or but if of to in on at by for with from as is am are was were be been being it its we us our "
    "you your he him his she her they them their i me my mine this that these those there here what which who whom "
    "whose when where why how all any both each few more most other some such no nor not only own same so than too "
    "very can will just should now do does did done has have had having may might must shall would could up down "
    "out over under again further then once off into onto upon about above below between through during before "
    "after until while because per via vs etc ok yes yeah oh ah hi hey bye one two three four five six seven eight "
    "nine ten first last next new old get got go goes went gone see saw seen say said make made take took come came";

bool is_function_word(std::string_view w) { return text::in_word_list(kFunctionWords, w); }

bool in_list(std::string_view w) { return lookup_hyphen_mask(english_word_list(), w).has_value(); }
bool in_supplement(std::string_view w) { return english_supplement().contains(std::string(w)); }

// One ending to strip and the strings to try in its place. An empty replacement tests the bare
// stem, so "ing" with "" and "e" covers both "walking" and "making".
struct SuffixRule {
  std::string_view suffix;
  std::initializer_list<std::string_view> replacements;
};

}  // namespace

// The affix rules below test their stems with this narrower check, so function words and user
// words do not take affixes, and no second affix is stripped from what the first one leaves.
bool is_base_english_word(std::string_view w) { return in_list(w) || in_supplement(w); }

bool is_known_english_word(std::string_view w) {
  if (in_list(w) || in_supplement(w) || is_function_word(w)) return true;
  if (is_user_word(w)) return true;
  static const SuffixRule kRules[] = {
      {"'s", {""}},    {"s", {""}},          {"es", {"", "e"}},  {"ies", {"y"}},    {"ed", {"", "e"}},
      {"ied", {"y"}},  {"ing", {"", "e"}},   {"ly", {"", "le"}}, {"ily", {"y"}},    {"ically", {"ic"}},
      {"er", {"", "e"}}, {"est", {"", "e"}}, {"ness", {""}},
  };
  std::string candidate;
  for (const auto& r : kRules) {
    // At least two bytes must stay in front of the ending. "as" does not match the "s" rule,
    // because its size 2 is below 1 + 2.
    if (!w.ends_with(r.suffix) || w.size() < r.suffix.size() + 2) continue;
    const std::string_view stem = w.substr(0, w.size() - r.suffix.size());
    for (auto rep : r.replacements) {
      candidate.assign(stem);
      candidate += rep;
      if (is_base_english_word(candidate)) return true;
    }
    // Undoes a doubled final letter: "running" loses "ing", the stem "runn" ends in two equal
    // letters, and "run" is looked up. The minimum of three bytes leaves at least two for the
    // lookup.
    if ((r.suffix == "ed" || r.suffix == "er" || r.suffix == "ing" || r.suffix == "est") && stem.size() >= 3 &&
        stem[stem.size() - 1] == stem[stem.size() - 2] && is_base_english_word(stem.substr(0, stem.size() - 1)))
      return true;
  }
  if (w.size() < 2) return false;
  for (std::string_view p : {"un", "re", "non", "pre", "over", "under", "co", "mis"}) {
    // The part after the prefix needs three bytes or more and must be a base word as it stands:
    // "unfair" leaves "fair", while "redo" is too short for this rule.
    if (w.starts_with(p) && w.size() >= p.size() + 3 && is_base_english_word(w.substr(p.size()))) return true;
  }
  return false;
}

// Returns true both for words that are found and for words that are not to be judged, so a caller
// can't tell the two cases apart.
bool is_english_word_correct(std::string_view word, const ProofOptions& o) {
  const std::string_view core = word_core(word);
  if (skip_word(core, o.ignoreUppercase, o.ignoreNumbers)) return true;
  bool ascii = true, ascii_letter = false;
  for (char ch : core) {
    if (static_cast<unsigned char>(ch) >= 0x80) ascii = false;
    else if ((ch | 0x20) >= 'a' && (ch | 0x20) <= 'z') ascii_letter = true;
  }
  // A word with non-ASCII characters and no ASCII letter, such as a Cyrillic one, is not judged as
  // English and passes.
  if (!ascii && !ascii_letter) return true;
  // Lower case and straight apostrophes are needed before the lookup, since the rules, such as
  // "'s", are written that way.
  const std::string w = text::straight_apostrophes(text::lower(core));
  if (is_known_english_word(w)) return true;
  // Reached only when the whole hyphenated form is unknown. Each piece is then judged alone, and
  // an empty piece does not count against the word.
  if (w.find('-') != std::string::npos) {
    return text::every_hyphen_piece(
        w, [](std::string_view piece) { return piece.empty() || is_known_english_word(piece); });
  }
  return false;
}

namespace {

// Optimal string alignment distance, or nothing when it exceeds 2.
std::optional<std::uint64_t> osa_within_two(const std::vector<char32_t>& a, const std::vector<char32_t>& b,
                                            std::vector<std::uint32_t>& rows) {
  const std::size_t n = a.size(), m = b.size();
  // Three rows of m + 1 cells share one buffer owned by the caller, so its capacity is reused from
  // one candidate to the next.
  rows.assign(3 * (m + 1), 0);
  std::uint32_t* prev2 = rows.data();
  std::uint32_t* prev = prev2 + (m + 1);
  std::uint32_t* cur = prev + (m + 1);
  for (std::size_t j = 0; j <= m; ++j) prev[j] = std::uint32_t(j);
  for (std::size_t i = 1; i <= n; ++i) {
    cur[0] = std::uint32_t(i);
    std::uint32_t row_min = cur[0];
    for (std::size_t j = 1; j <= m; ++j) {
      const std::uint32_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      std::uint32_t v = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
      // Swapped neighbours cost one step, not two: "teh" against "the" gives 1. This is what the
      // row before the previous one is kept for.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) v = std::min(v, prev2[j - 2] + 1);
      cur[j] = v;
      row_min = std::min(row_min, v);
    }
    // Later rows can't come back under the limit. A swap reads two rows up, but that row's minimum
    // is at least 2 here, and the swap adds 1.
    if (row_min > 2) return std::nullopt;
    // Rotates the three rows without copying. Afterwards prev is the row just finished, which is
    // why the result is read from prev[m].
    std::uint32_t* t = prev2;
    prev2 = prev;
    prev = cur;
    cur = t;
  }
  if (prev[m] > 2) return std::nullopt;
  return prev[m];
}

}  // namespace

std::vector<std::string> suggest_english(std::string_view word, std::size_t limit) {
  const std::string lw = text::lower(word);
  const std::vector<char32_t> w = text::decode(lw);
  const std::size_t n = w.size();
  // The empty check also protects w[0] below, and the length cap bounds the cost of comparing the
  // word with the whole list.
  if (n == 0 || n > 40 || limit == 0) return {};
  std::vector<SuggestionCandidate> kept;
  std::vector<std::uint32_t> rows;
  std::vector<char32_t> c;
  auto consider = [&](std::string_view cand) {
    // Characters are at most as many as bytes: a cheap first filter.
    if (cand.size() + 2 < n) return;
    c = text::decode(cand);
    const std::size_t m = c.size();
    // Each insertion or deletion changes the length by one, so a difference above 2 already rules
    // the candidate out.
    if (m > n + 2 || n > m + 2) return;
    if (auto d = osa_within_two(w, c, rows))
      kept.push_back(SuggestionCandidate{*d, c.empty() || c[0] != w[0] ? 1u : 0u, std::string(cand)});
  };
  const auto& list = english_word_list();
  for (std::size_t k = 0; k < list.count; ++k) consider(word_at(list, k));
  for (const auto& s : english_supplement()) consider(s);
  // The sort is stable, so candidates that compare equal keep the order of collection: embedded
  // list first, then supplement.
  std::stable_sort(kept.begin(), kept.end(),
                   [&](const SuggestionCandidate& a, const SuggestionCandidate& b) { return suggestion_order(a, b, n); });
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < kept.size() && i < limit; ++i) texts.push_back(kept[i].text);
  // The case facts are read from the word as typed, because lw has lost its capitals. They let
  // match_typed_case fit the lower-case comparison back to the user's spelling.
  TypedWordFacts facts;
  facts.lower_chars = n;
  bool small = false;
  std::size_t i = 0;
  bool first = true;
  while (i < word.size()) {
    const char32_t ch = text::next(word, i);
    if (text::is_small(ch)) small = true;
    if (first) facts.starts_with_capital = text::is_capital(ch);
    first = false;
  }
  facts.no_small_letters = !small;
  return match_typed_case(texts, limit, facts);
}

}  // namespace tavix::word::proof
