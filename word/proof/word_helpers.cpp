/*
 * Small stateless helpers for proofing: letter alternatives, Cyrillic letter positions, language
 * subtag casing, word splitting and span filtering. Text is handled as UTF-8, so offsets and cuts
 * are in bytes while letters are compared as decoded characters.
 */
#include "word/proof/detail/word_helpers.h"

#include <algorithm>

#include "word/proof/detail/text.h"

namespace tavix::word::proof {

// Collects the other members of each group that holds c, in group order. A letter found in two
// groups gets both sets, repeats included; one found in none gives an empty list.
std::vector<char32_t> letter_variants(char32_t c, const std::vector<std::vector<char32_t>>& groups) {
  std::vector<char32_t> out;
  for (const auto& g : groups) {
    if (std::find(g.begin(), g.end(), c) == g.end()) continue;
    for (char32_t l : g)
      if (l != c) out.push_back(l);
  }
  return out;
}

std::vector<char32_t> letter_variants_in_texts(char32_t c, const std::vector<std::string>& groups) {
  std::vector<std::vector<char32_t>> decoded;
  for (const auto& g : groups) decoded.push_back(text::decode(g));
  return letter_variants(c, decoded);
}

std::vector<std::size_t> cyrillic_e_offsets(std::string_view w) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < w.size();) {
    // The offset is saved before next moves i past the character. In "лед" the match is at byte 2,
    // as each Cyrillic letter takes two bytes.
    const std::size_t at = i;
    const char32_t c = text::next(w, i);
    if (c == 0x415 || c == 0x435) out.push_back(at);
  }
  return out;
}

// The position counted from first decides the case: position 0 and those from limit on stay lower
// case. With first 0 and no limit, "ZH", "hant", "tw" become "zh", "Hant", "TW". Subtracting 32 is
// valid only because the subtag was found to be all a to z.
std::vector<std::string> canonical_subtag_case(const std::vector<std::string>& subtags, std::size_t first,
                                               std::optional<std::size_t> limit) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < subtags.size(); ++i) {
    const std::size_t k = first + i;
    std::string s = text::ascii_lower(subtags[i]);
    const bool letters = std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (k != 0 && (!limit || k < *limit) && letters) {
      if (s.size() == 4) s[0] = char(s[0] - 32);
      else if (s.size() == 2) s = {char(s[0] - 32), char(s[1] - 32)};
    }
    out.push_back(std::move(s));
  }
  return out;
}

std::optional<std::pair<std::string, std::string>> split_at_apostrophe(std::string_view w) {
  const std::size_t a = w.find('\'');
  const std::size_t b = w.find("\xE2\x80\x99");
  if (a == std::string_view::npos && b == std::string_view::npos) return std::nullopt;
  // The earlier of the two apostrophe forms wins. The typographic one takes three bytes in UTF-8,
  // which sets how much is skipped before the second part.
  const bool typographic = a == std::string_view::npos || (b != std::string_view::npos && b < a);
  const std::size_t at = typographic ? b : a;
  return std::make_pair(std::string(w.substr(0, at)), std::string(w.substr(at + (typographic ? 3 : 1))));
}

// Stops at the first piece that fails. Empty pieces, as in "a--b" or after a trailing separator,
// are passed over, so an empty text never fails.
bool some_piece_fails(std::string_view w, char32_t separator, const std::function<bool(std::string_view)>& check) {
  std::string sep;
  text::append(sep, separator);
  std::size_t at = 0;
  while (at <= w.size()) {
    std::size_t s = w.find(sep, at);
    if (s == std::string_view::npos) s = w.size();
    const std::string_view piece = w.substr(at, s - at);
    if (!piece.empty() && !check(piece)) return true;
    at = s + sep.size();
  }
  return false;
}

// The pointers lead into the caller's vector, which must outlive the result and not be resized
// meanwhile.
std::vector<const LanguageSpan*> non_empty_spans(const std::vector<LanguageSpan>& spans) {
  std::vector<const LanguageSpan*> out;
  for (const auto& s : spans)
    if (s.start < s.end) out.push_back(&s);
  return out;
}

}  // namespace tavix::word::proof
