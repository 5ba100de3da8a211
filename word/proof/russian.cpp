// The Russian word check: ё/е spelling, the prefix не-, productive and
// verb prefixes, compounds joined by о or е, and hyphenated forms with
// particles, each ending in the known-word test.
#include <algorithm>

#include "word/proof/detail/word_helpers.h"
#include "word/proof/detail/text.h"
#include "word/proof/proof.h"

namespace tavix::word::proof {
namespace {

// Decides whether a Russian word is accepted. russian_check_word trims it and lets through what it
// does not judge, such as words with digits, short capitals or letters outside Cyrillic. The rest
// goes to known, which asks the dictionary, the user's list and the supplement and then tries
// other ё/е spellings. Failing that, a word with a hyphen is split by check_hyphenated and any
// other is taken apart by known_form, and both put the pieces to known again.
constexpr std::string_view kNeEndings[] = {"ый",  "ий",  "ой",   "ая",   "яя",   "ое",    "ее",    "ые",
                                           "ие",  "ого", "его",  "ому",  "ему",  "ым",    "ую",    "юю",
                                           "ых",  "их",  "ыми",  "ими",  "ние",  "ния",   "нию",   "нием",
                                           "нии", "ость", "ости", "остью", "остей", "остям", "остями", "остях"};
constexpr std::string_view kFormPrefixes[] = {
    "ультра", "супер", "гипер", "мега",  "микро", "макро", "мульти", "мини",     "макси", "анти",
    "псевдо", "квази", "контр", "сверх", "полу",  "само",  "авто",   "видео",    "аудио", "фото",
    "радио",  "теле",  "эко",   "био",   "нано",  "агро",  "медиа",  "интернет", "веб",   "бизнес",
    "онлайн", "спец",  "гос",   "мед",   "юр",    "орг",   "проф",   "соц"};
constexpr std::string_view kVerbPrefixes[] = {"с",  "со", "за",  "по",  "про", "на",   "вы",   "от",  "ото", "пере",
                                              "под", "подо", "при", "раз", "рас", "из",   "ис",   "у",   "о",   "об",
                                              "обо", "до", "недо", "пред", "в",  "во",   "вз",   "вс"};
constexpr std::string_view kVerbEndings[] = {"ть", "ться", "ти", "чь", "ю",  "ешь", "ет",  "ем",  "ете",
                                             "ют", "ишь",  "ит", "им", "ите", "ят", "ал",  "ала", "ало",
                                             "али", "ил",  "ила", "ило", "или", "ся", "сь"};
constexpr std::string_view kParticles[] = {"то", "ка", "де", "с", "либо", "таки", "нибудь"};

template <typename List>
bool ends_with_any(std::string_view s, const List& list) {
  for (auto e : list)
    if (s.ends_with(e)) return true;
  return false;
}

template <typename List>
bool is_any(std::string_view s, const List& list) {
  for (auto e : list)
    if (s == e) return true;
  return false;
}

// at is the byte offset of a Cyrillic е or Е, two bytes in UTF-8. The replacement is two bytes as
// well, so offsets taken before the call stay valid in the result.
std::string restore_yo(std::string_view t, std::size_t at) {
  std::string out(t.substr(0, at));
  out += t.substr(at, 2) == "Е" ? "Ё" : "ё";
  out += t.substr(at + 2);
  return out;
}

bool known(const HunspellDictionary& d, std::string_view x) {
  if (d.check(x) || is_user_word(text::lower(x)) || is_russian_supplement_word(x)) return true;
  std::string y(x);
  // Each replacement removes one ё, so the loop ends when none is left.
  for (std::size_t at; (at = y.find("ё")) != std::string::npos;) y.replace(at, 2, "е");
  for (std::size_t at; (at = y.find("Ё")) != std::string::npos;) y.replace(at, 2, "Е");
  if (y != x && (d.check(y) || is_user_word(text::lower(y)))) return true;
  const std::vector<std::size_t> es = cyrillic_e_offsets(y);
  // Four letters at most keep the search small: 4 single changes and 6 pairs, so 10 lookups. With
  // "елка" the first change gives "ёлка".
  if (es.empty() || es.size() > 4) return false;
  for (std::size_t i = 0; i < es.size(); ++i) {
    const std::string z = restore_yo(y, es[i]);
    if (d.check(z)) return true;
    for (std::size_t j = i + 1; j < es.size(); ++j)
      if (d.check(restore_yo(z, es[j]))) return true;
  }
  return false;
}

// Tests the front half of a compound by dropping its joining vowel and trying adjective and noun
// endings: "железно" gives "железн", then "железный". At least two characters must remain.
bool compound_first_part(const HunspellDictionary& d, std::string_view x) {
  const auto cs = text::decode(x);
  if (cs.empty()) return false;
  const char32_t last = cs.back();
  if (last != U'о' && last != U'О' && last != U'е' && last != U'Е') return false;
  if (cs.size() - 1 < 2) return false;
  const std::string stem = text::encode(std::vector<char32_t>(cs.begin(), cs.end() - 1));
  for (std::string_view end : {"", "ый", "ий", "ой", "ь"})
    if (known(d, stem + std::string(end))) return true;
  return false;
}

// b counts characters, not bytes, and must be at least 1. In "железнодорожный" b = 7 gives
// "железно" and "дорожный"; the first part keeps its joining vowel, which compound_first_part
// strips if needed.
bool compound_split(const HunspellDictionary& d, const std::vector<char32_t>& cs, std::size_t b) {
  if (cs[b - 1] != U'о' && cs[b - 1] != U'е') return false;
  const std::string first = text::encode(std::vector<char32_t>(cs.begin(), cs.begin() + std::ptrdiff_t(b)));
  const std::string second = text::encode(std::vector<char32_t>(cs.begin() + std::ptrdiff_t(b), cs.end()));
  if (!known(d, second)) return false;
  return known(d, first) || compound_first_part(d, first);
}

bool known_form(const HunspellDictionary& d, std::string_view x) {
  const std::string lower = text::lower(x);
  const std::size_t n = text::count(lower);
  if (n < 7 || n > 40) return false;
  const std::string_view l(lower);
  // "не" takes 4 bytes. A word that fits this rule gets its answer here and does not go on to the
  // prefixes: "некрасивый" stands or falls with "красивый".
  if (l.starts_with("не") && text::count(l.substr(4)) >= 4 && ends_with_any(l, kNeEndings))
    return known(d, l.substr(4));
  for (auto p : kFormPrefixes)
    if (l.starts_with(p) && text::count(l.substr(p.size())) >= 4 && known(d, l.substr(p.size()))) return true;
  // Prefixes overlap, so a failed one does not end the search: "отобрать" fails as "от" + "обрать"
  // but can pass as "ото" + "брать", whose 5 characters just meet the minimum.
  for (auto p : kVerbPrefixes) {
    if (!l.starts_with(p)) continue;
    const std::string_view rest = l.substr(p.size());
    if (text::count(rest) >= 5 && ends_with_any(rest, kVerbEndings) && known(d, rest)) return true;
  }
  if (n >= 8) {
    const auto cs = text::decode(lower);
    // Both halves keep at least four characters, so a word of 8 has the single split b = 4.
    for (std::size_t b = 4; b + 4 <= n; ++b)
      if (compound_split(d, cs, b)) return true;
  }
  return false;
}

bool check_hyphenated(const HunspellDictionary& d, std::string_view x) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (true) {
    const std::size_t dash = x.find('-', at);
    parts.push_back(x.substr(at, dash == std::string_view::npos ? dash : dash - at));
    if (dash == std::string_view::npos) break;
    at = dash + 1;
  }
  if (parts.size() >= 5) return false;
  for (auto p : parts)
    if (p.empty()) return false;
  std::vector<std::string> lparts;
  for (auto p : parts) lparts.push_back(text::lower(p));
  if (parts.size() >= 2) {
    // Looks for the first particle after the first part. It is stripped only if particles alone
    // follow; otherwise the word goes on to the rules below.
    std::size_t k = 1;
    while (k < lparts.size() && !is_any(lparts[k], kParticles)) ++k;
    if (k < lparts.size() &&
        std::all_of(lparts.begin() + std::ptrdiff_t(k), lparts.end(), [](const std::string& p) { return is_any(p, kParticles); })) {
      // The parts are views into x, so the pointer difference is a byte offset, and the base ends
      // before the hyphen.
      const std::size_t base_end = std::size_t(parts[k - 1].data() + parts[k - 1].size() - x.data());
      const std::string_view base = x.substr(0, base_end);
      if (known(d, base)) return true;
      // "по-русски-то" comes back as "по-русски". The base has no particle after its first part,
      // so the recursion goes one level deep.
      if (base.find('-') != std::string_view::npos) return check_hyphenated(d, base);
      return false;
    }
  }
  if (parts.size() == 2) {
    if (lparts[0] == "по") {
      if (known(d, parts[1])) return true;
      const std::string_view l1 = lparts[1];
      // "по-русски" also passes through its adjective, "русски" + "й".
      if (l1.ends_with("ски") || l1.ends_with("цки") || l1.ends_with("ьи")) return known(d, std::string(parts[1]) + "й");
      return false;
    }
    if (lparts[0] == "кое" || lparts[0] == "кой") return known(d, parts[1]);
  }
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const auto p = parts[k];
    bool small = false;
    // next must stay on the left of ||: it advances i, and with small tested first the loop would
    // hang after the first small letter.
    for (std::size_t i = 0; i < p.size();) small = text::is_small(text::next(p, i)) || small;
    // Each part must pass by itself: as a known word, as capitals under 7 characters, or, unless
    // it is last, as a compound's front, like "русско" in "русско-английский".
    const bool pass = known(d, p) || (!small && text::count(p) < 7) ||
                      (k + 1 < parts.size() && compound_first_part(d, p));
    if (!pass) return false;
  }
  return true;
}

}  // namespace

bool russian_check_word(const HunspellDictionary& d, std::string_view word) {
  // A dictionary without stems would mark nearly everything as wrong, so every word is accepted.
  if (d.stem_count() == 0) return true;
  auto word_char = [](char32_t c) {
    return (c < 0x80 && (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9'))) ||
           (c >= 0xAA && text::is_alpha(c)) || (c > 0xB1 && text::is_numeric(c)) || c == '-';
  };
  // Trim non-word characters, then hyphens, from both ends.
  const std::string_view w =
      text::trim_edges(text::trim_edges(word, word_char), [](char32_t c) { return c != '-'; });
  const auto cs = text::decode(w);
  if (cs.size() < 2) return true;
  bool letter = false, small = false, foreign = false;
  for (std::size_t k = 0; k < cs.size(); ++k) {
    const char32_t c = cs[k];
    if ((c >= '0' && c <= '9') || (c > 0xB1 && text::is_numeric(c))) return true;
    const bool l = text::is_letter(c);
    letter = letter || l;
    small = small || text::is_small(c);
    if (l && !(c >= 0x400 && c <= 0x52F)) foreign = true;
    // A small letter followed by a capital marks a mixed-case name, which is accepted unchecked.
    if (k + 1 < cs.size() && text::is_small(c) && text::is_capital(cs[k + 1])) return true;
  }
  if (!letter) return true;
  if (!small && cs.size() < 7) return true;
  // Lets through abbreviations with an ending, such as "ВУЗы": two leading capitals, a small
  // letter and fewer than 11 characters.
  if (cs.size() < 11 && text::is_capital(cs[0]) && text::is_capital(cs[1]) && small) return true;
  if (foreign) return true;
  if (known(d, w)) return true;
  if (w.find('-') != std::string_view::npos) return check_hyphenated(d, w);
  return known_form(d, w);
}

}  // namespace tavix::word::proof
