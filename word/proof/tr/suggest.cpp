// Turkish suggestions: common misspellings, the marked-letter variants,
// suffixes written apart, single edits over the Turkish alphabet and the
// capitalised form, each accepted candidate entered in the request's
// candidate list until it is full.
#include <algorithm>

#include "word/proof/detail/text.h"
#include "word/proof/detail/word_helpers.h"
#include "word/proof/dict/candidates.h"
#include "word/proof/tr/dictionary.h"

namespace tavix::word::proof {
namespace {

constexpr std::pair<std::string_view, std::string_view> kMisspellings[] = {
    {"yalnış", "yanlış"},         {"yanlız", "yalnız"},       {"herşey", "her şey"},   {"herkez", "herkes"},
    {"bir kaç", "birkaç"},       {"birşey", "bir şey"},      {"tabiki", "tabii ki"},  {"orjinal", "orijinal"},
    {"kiprik", "kirpik"},        {"şöför", "şoför"},         {"sarmısak", "sarımsak"}, {"makina", "makine"},
    {"ünvan", "unvan"},          {"rastlantı", "rastlantı"}, {"labaratuvar", "laboratuvar"},
    {"laboratuar", "laboratuvar"}, {"kravat", "kravat"},     {"gardolap", "gardırop"}, {"egzoz", "egzoz"},
    {"egzozt", "egzoz"},         {"egsoz", "egzoz"},         {"gelcen", "geleceksin"}, {"gelecen", "geleceksin"},
    {"gitcen", "gideceksin"},    {"gidecen", "gideceksin"},  {"yapcan", "yapacaksın"}, {"yapacan", "yapacaksın"},
    {"edecen", "edeceksin"},     {"deyil", "değil"},
};

// The steps that find candidates, in their order; a candidate's priority in
// the list is the step that found it first.
enum TurkishStep : std::uint32_t { kTable, kMarks, kSuffixes, kEdits, kCapital };

constexpr std::u32string_view kAlphabet = U"abcçdefgğhıijklmnoöprsştuüvyz";

// The letter that stands for c in its mark pair, 0 for a letter in none.
char32_t partner(char32_t c) {
  static const std::vector<std::string> kMarkPairs{"cç", "gğ", "iı", "oö", "sş", "uü"};
  const std::vector<char32_t> other = letter_variants_in_texts(c, kMarkPairs);
  return other.empty() ? 0 : other.front();
}

}  // namespace

std::string turkish_match_case(std::string_view word, std::string_view candidate) {
  bool all_upper = !word.empty();
  for (std::size_t i = 0; i < word.size();) all_upper = text::is_capital(text::next(word, i)) && all_upper;
  if (all_upper) return text::upper(candidate);
  std::size_t i = 0;
  if (!word.empty() && text::is_capital(text::next(word, i))) return turkish_capitalize(candidate);
  return std::string(candidate);
}

std::vector<std::string> turkish_suggest(const TurkishDictionary& d, std::string_view word, std::size_t limit) {
  if (word.empty() || limit == 0) return {};
  const std::string lower = turkish_lowercase(word);
  const bool has_words = d.word_count() > 0;
  // The candidates, keyed by their form before case matching. Turkish has no
  // Hunspell dictionary: each step checks its candidates with the Turkish
  // lookup (the table's and the dictionary-free ones with none) and enters
  // them itself. True when the list is full.
  SuggestionCandidates list;
  list.word = std::string(word);
  auto emit = [&](const std::string& key, TurkishStep step) {
    enter_candidate(list, key, step);
    return list.accepted.size() >= limit;
  };
  auto suggestions = [&] {
    std::vector<std::pair<std::pair<std::uint32_t, std::uint64_t>, const std::string*>> ranked;
    for (const auto& [text, rank] : list.accepted) ranked.push_back({rank, &text});
    std::sort(ranked.begin(), ranked.end());
    std::vector<std::string> out;
    for (const auto& [rank, text] : ranked) {
      const bool as_typed = rank.first == kTable || rank.first == kCapital;
      out.push_back(as_typed ? *text : turkish_match_case(word, *text));
    }
    return out;
  };
  for (const auto& [written, suggestion] : kMisspellings)
    if (written == lower && emit(std::string(suggestion), kTable)) return suggestions();
  const auto lc = text::decode(lower);
  if (has_words) {
    std::vector<std::vector<char32_t>> variants(1);
    for (char32_t c : lc) {
      const char32_t p = partner(c);
      if (p && variants.size() * 2 <= 1024) {
        std::vector<std::vector<char32_t>> next;
        next.reserve(variants.size() * 2);
        for (auto& v : variants) {
          next.push_back(v);
          next.back().push_back(c);
          next.push_back(std::move(v));
          next.back().push_back(p);
        }
        variants = std::move(next);
      } else {
        for (auto& v : variants) v.push_back(c);
      }
    }
    for (const auto& v : variants) {
      const std::string t = text::encode(v);
      if (t != lower && d.contains(t) && emit(t, kMarks)) return suggestions();
    }
  }
  for (std::string_view suffix : {"de", "da", "te", "ta", "mi", "mı", "mu", "mü"}) {
    if (!std::string_view(lower).ends_with(suffix) || lower.size() < suffix.size() + 2) continue;
    const std::string stem = lower.substr(0, lower.size() - suffix.size());
    if (has_words && !d.contains(stem)) continue;
    if (emit(stem + " " + std::string(suffix), kSuffixes)) return suggestions();
  }
  if (has_words) {
    auto offer = [&](const std::vector<char32_t>& v) {
      const std::string t = text::encode(v);
      return d.contains(t) && emit(t, kEdits);
    };
    const std::size_t n = lc.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (lc[i] == lc[i + 1]) continue;
      auto v = lc;
      std::swap(v[i], v[i + 1]);
      if (offer(v)) return suggestions();
    }
    for (std::size_t i = 0; i < n; ++i) {
      auto v = lc;
      v.erase(v.begin() + std::ptrdiff_t(i));
      if (offer(v)) return suggestions();
    }
    for (std::size_t i = 0; i < n; ++i)
      for (char32_t l : kAlphabet) {
        if (l == lc[i]) continue;
        auto v = lc;
        v[i] = l;
        if (offer(v)) return suggestions();
      }
    for (std::size_t i = 0; i <= n; ++i)
      for (char32_t l : kAlphabet) {
        auto v = lc;
        v.insert(v.begin() + std::ptrdiff_t(i), l);
        if (offer(v)) return suggestions();
      }
  }
  const std::string cap = turkish_capitalize(lower);
  if (cap != word && (!has_words || d.contains(cap))) emit(cap, kCapital);
  return suggestions();
}

}  // namespace tavix::word::proof
