/*
 * Maps language tags to proofing languages and brings tags into a uniform spelling. The two
 * functions work independently: the mapping looks only at the part before the first separator and
 * tolerates whatever follows, while the normalisation checks each subtag and rejects a malformed
 * tag. Both trim surrounding space and accept "-" and "_" as separators.
 */
#include "word/proof/detail/word_helpers.h"
#include "word/proof/language.h"

#include <vector>

#include "word/proof/detail/text.h"

namespace tavix::word::proof {

ProofLanguage language_from_tag(std::optional<std::string_view> tag) {
  if (!tag) return ProofLanguage::English;
  // A blank tag counts like a missing one and gives English, unlike an unknown tag, which gives
  // None.
  const std::string t = text::trim_space(*tag);
  if (t.empty()) return ProofLanguage::English;
  // Without a separator the search gives npos and substr takes the whole tag. "x-en" leaves "x",
  // which the length test below turns away.
  const std::string part = text::ascii_lower(t.substr(0, t.find_first_of("-_")));
  if (part.size() < 2 || part.size() > 3) return ProofLanguage::None;
  struct Row {
    const char* code;
    ProofLanguage language;
  };
  static constexpr Row kRows[] = {
      {"en", ProofLanguage::English},    {"eng", ProofLanguage::English},   {"pl", ProofLanguage::Polish},
      {"pol", ProofLanguage::Polish},    {"bg", ProofLanguage::Bulgarian},  {"bul", ProofLanguage::Bulgarian},
      {"pt", ProofLanguage::Portuguese}, {"por", ProofLanguage::Portuguese}, {"it", ProofLanguage::Italian},
      {"ita", ProofLanguage::Italian},   {"hr", ProofLanguage::Croatian},   {"hrv", ProofLanguage::Croatian},
      {"tr", ProofLanguage::Turkish},    {"tur", ProofLanguage::Turkish},   {"ru", ProofLanguage::Russian},
      {"rus", ProofLanguage::Russian},   {"cs", ProofLanguage::Czech},      {"ces", ProofLanguage::Czech},
      {"cze", ProofLanguage::Czech},     {"id", ProofLanguage::Indonesian}, {"in", ProofLanguage::Indonesian},
      {"ind", ProofLanguage::Indonesian},
  };
  for (const auto& r : kRows)
    if (part == r.code) return r.language;
  return ProofLanguage::None;
}

// Splits the tag, checks the subtags, then joins them again in their conventional case; the first
// violation returns nothing.
std::optional<std::string> normalize_language_tag(std::string_view tag) {
  const std::string t = text::trim_space(tag);
  if (t.empty() || t.size() > 35) return std::nullopt;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  for (char c : t)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '_') return std::nullopt;
  std::vector<std::string> subtags(1);
  for (char c : t) {
    // Each separator opens a new, still empty subtag, so "en--US" or a trailing "-" leaves an
    // empty one for the length test to reject.
    if (c == '-' || c == '_') subtags.emplace_back();
    else subtags.back() += c;
  }
  for (const auto& s : subtags)
    if (s.empty() || s.size() > 8) return std::nullopt;
  const std::string& first = subtags[0];
  // The first subtag needs two or more letters; "i" and "x" are the only single letters allowed
  // there.
  bool first_ok = first.size() >= 2;
  for (char c : first) first_ok = first_ok && letter(c);
  if (first.size() == 1 && (first == "i" || first == "I" || first == "x" || first == "X")) first_ok = true;
  if (!first_ok) return std::nullopt;
  // Finds the first one-character subtag, which in BCP 47 introduces an extension or private-use
  // part. Its index becomes the limit for the recasing: 2 in "en-US-x-foo", and no limit in
  // "en-US".
  std::size_t singleton = subtags.size();
  for (std::size_t k = 0; k < subtags.size(); ++k)
    if (subtags[k].size() == 1) {
      singleton = k;
      break;
    }
  std::string out;
  const std::optional<std::size_t> limit =
      singleton < subtags.size() ? std::optional<std::size_t>(singleton) : std::nullopt;
  const std::vector<std::string> cased = canonical_subtag_case(subtags, 0, limit);
  // The separator written is "-" whichever one came in.
  for (std::size_t k = 0; k < cased.size(); ++k) {
    if (k) out += '-';
    out += cased[k];
  }
  return out;
}

}  // namespace tavix::word::proof
