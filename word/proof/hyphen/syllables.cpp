/*
 * Finds candidate break positions in a word from its spelling alone, without a dictionary. The
 * general rules mark each character as vowel or not and then test a small window around each
 * position; the Polish, Russian, Turkish and Bulgarian rules list the vowels and place at most one
 * break between two neighbours, chosen by the consonants in between. A word with a character
 * outside the accepted letters gets no breaks. Nothing is kept between calls. The Russian and
 * Bulgarian sets hold lower-case letters only, so normalize_for_hyphenation has to run first.
 */
#include "word/proof/hyphen/syllables.h"

#include <algorithm>
#include <string_view>

#include "word/proof/detail/text.h"

namespace tavix::word::proof {
namespace {

bool all_letters(const Chars& w) {
  return std::all_of(w.begin(), w.end(), [](char32_t c) { return text::is_letter(c); });
}

char32_t ascii_fold(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// True for two ASCII letters that stay together at the start of a syllable; syllable_breaks uses
// it both to keep such a pair whole and to refuse a break inside it.
bool onset_cluster(char32_t a, char32_t b) {
  if (a >= 0x80 || b >= 0x80) return false;
  a = ascii_fold(a);
  b = ascii_fold(b);
  static constexpr const char* kClusters[] = {"ch", "gh", "ph", "sh", "th", "wh", "bl", "cl", "fl", "gl", "kl", "pl",
                                              "sl", "br", "cr", "dr", "fr", "gr", "kr", "pr", "tr", "sc", "sk", "sp",
                                              "st"};
  for (const char* c : kClusters)
    if (char32_t(c[0]) == a && char32_t(c[1]) == b) return true;
  return false;
}

// The size test comes first because the subtraction would otherwise point before the start of a
// shorter word.
bool ends_with(const Chars& w, std::u32string_view tail) {
  return w.size() >= tail.size() && std::equal(tail.begin(), tail.end(), w.end() - std::ptrdiff_t(tail.size()));
}

std::size_t utf8_len(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

bool in(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

// The positions i of [from, to) within w for which keep(i) holds.
template <class Keep>
std::vector<std::uint64_t> positions_where(const Chars& w, std::size_t from, std::size_t to, Keep&& keep) {
  std::vector<std::uint64_t> out;
  for (std::size_t i = from; i < to && i < w.size(); ++i)
    if (keep(i)) out.push_back(i);
  return out;
}

}  // namespace

// Beyond ASCII a vowel is found by exclusion: an alphabetic character missing from kConsonants
// counts as one. So é and ö need no entry, while a further consonant has to be added to the list.
std::vector<bool> vowel_flags(const Chars& w) {
  static constexpr std::u32string_view kConsonants = U"łńśćźżçčďđğģķļľĺňñņřŕšşșťţțžßŋðþ";
  std::vector<bool> out;
  out.reserve(w.size());
  for (char32_t c : w) {
    const char32_t l = text::lower_first(c);
    if (l < 0x80) out.push_back(in(l, U"aeiouy"));
    else if (l < 0xAA) out.push_back(false);
    else out.push_back(text::is_alpha(l) && !in(l, kConsonants));
  }
  return out;
}

// The remainder keeps the shift count below 64, since a larger one is undefined; position 64
// therefore reads bit 0 again. Mask 20 (bits 2 and 4) over 0 to 8 gives 2 and 4.
std::vector<std::uint64_t> mask_positions(std::uint64_t mask, std::uint64_t from, std::uint64_t to) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t i = from; i < to; ++i)
    if (mask & (std::uint64_t(1) << (i % 64))) out.push_back(i);
  return out;
}

// In Liang's scheme an odd value between two letters allows a break and an even one forbids it.
// Positions past the end of the values are skipped.
std::vector<std::uint64_t> odd_value_positions(const std::vector<std::uint8_t>& values, std::uint64_t from,
                                               std::uint64_t to) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t i = from; i < to && i < values.size(); ++i)
    if (values[i] % 2) out.push_back(i);
  return out;
}

// Tests each position t against four letter patterns, then drops a match whose remainder has no
// sounded vowel.
std::vector<std::uint64_t> syllable_breaks(const Chars& w) {
  const std::size_t n = w.size();
  std::vector<std::uint64_t> out;
  if (n < 4 || !all_letters(w)) return out;
  const auto V = vowel_flags(w);
  const bool ed_es = ends_with(w, U"ed") || ends_with(w, U"es");
  const bool final_e = ends_with(w, U"e");
  for (std::size_t t = 1; t < n; ++t) {
    // A single consonant between vowels goes to the second one: "paper" breaks at 2, pa-per.
    const bool a = V[t - 1] && !V[t] && t + 1 < n && V[t + 1];
    // An onset cluster between vowels moves on whole: "father" breaks at 2, fa-ther.
    const bool b = V[t - 1] && !V[t] && t + 1 < n && !V[t + 1] && t + 2 < n && onset_cluster(w[t], w[t + 1]) &&
                   V[t + 2];
    // Two different consonants that form no cluster are split: "winter" breaks at 3, win-ter.
    const bool c = !V[t - 1] && !V[t] && t >= 2 && t + 1 < n && V[t - 2] && V[t + 1] &&
                   !onset_cluster(w[t - 1], w[t]) && w[t - 1] != w[t];
    // A doubled consonant after a vowel is split without asking for a vowel right behind it, so
    // "apple" matches at 2 and is left to the silent-e test below.
    const bool d = !V[t - 1] && !V[t] && t >= 2 && w[t - 1] == w[t] && V[t - 2];
    if (!(a || b || c || d)) continue;
    // E is where the sounded part ends: a final "ed", "es" or "e" does not count. In "baked" the
    // match at 2 has E = 3 and its next vowel at 3, so it is dropped. The test on t keeps E from
    // falling below t.
    const std::size_t E = (t + 2 <= n && ed_es) ? n - 2 : final_e ? n - 1 : n;
    std::size_t first_vowel = t;
    while (first_vowel < n && !V[first_vowel]) ++first_vowel;
    if (first_vowel >= E) continue;
    std::size_t bytes = 0;
    for (std::size_t k = t; k < E; ++k) bytes += utf8_len(w[k]);
    if (bytes < 2) continue;
    if (!std::any_of(V.begin(), V.begin() + std::ptrdiff_t(t), [](bool v) { return v; })) continue;
    out.push_back(t);
  }
  return out;
}

// The result is indexed from `from`, not from the start of the word. An "i" between a consonant
// and a vowel only softens the consonant and is no nucleus: "niebo" has nuclei at 2 and 4, not at
// 1.
std::vector<bool> polish_nucleus_mask(const Chars& w, const std::vector<bool>& flags, std::size_t from,
                                      std::size_t to) {
  std::vector<bool> out;
  for (std::size_t d = from; d < to; ++d) {
    if (d >= flags.size() || !flags[d]) {
      out.push_back(false);
      continue;
    }
    const bool softening = d < w.size() && w[d] == U'i' && d > 0 && !flags[d - 1] && d + 1 < flags.size() &&
                           flags[d + 1];
    out.push_back(!softening);
  }
  return out;
}

std::vector<std::uint64_t> flagged_positions(const std::vector<bool>& flags, std::size_t from, std::size_t to) {
  std::vector<std::uint64_t> out;
  for (std::size_t i = from; i < to; ++i)
    if (i < flags.size() && flags[i]) out.push_back(i);
  return out;
}

std::vector<std::uint64_t> polish_syllable_breaks(const Chars& w) {
  const std::size_t n = w.size();
  std::vector<std::uint64_t> out;
  if (n < 4 || !all_letters(w)) return out;
  // The range starts at 0, so indexes into the mask are also positions in the word.
  const auto nuclei = flagged_positions(polish_nucleus_mask(w, vowel_flags(w), 0, n), 0, n);
  // Reads w[u + 1], so the caller must first check that u + 1 is inside the word.
  auto digraph = [&](std::size_t u) {
    static constexpr std::u32string_view kPairs[] = {U"cz", U"ch", U"dz", U"dź", U"dż", U"rz", U"sz"};
    for (auto p : kPairs)
      if (w[u] == p[0] && w[u + 1] == p[1]) return true;
    return false;
  };
  for (std::size_t k = 0; k + 1 < nuclei.size(); ++k) {
    const std::size_t a = nuclei[k], b = nuclei[k + 1];
    // Neighbouring nuclei get no break between them: "poeta" breaks only at 3, poe-ta.
    if (a + 1 >= b) continue;
    // Consonant units between the nuclei.
    std::vector<std::pair<std::size_t, std::size_t>> units;  // (start, length)
    for (std::size_t u = a + 1; u < b;) {
      std::size_t len = (u + 1 < b && digraph(u)) ? 2 : 1;
      // A softening "i" belongs to the consonant before it, so "ci" in "babcia" is one unit of
      // length 2.
      if (u + len < b && w[u + len] == U'i') ++len;
      units.emplace_back(u, len);
      u += len;
    }
    // By default the whole consonant group goes to the next syllable: "matka" breaks at 2, ma-tka.
    // The first consonant stays behind only when another unit follows and it is one of the listed
    // letters or doubled: "tarka" breaks at 3, tar-ka, and "lekko" at 3, lek-ko.
    std::uint64_t at = a + 1;
    if (units.size() >= 2 && units[0].second == 1) {
      const char32_t l = w[units[0].first];
      if (in(l, U"jlłmnńr") || (units[0].first + 1 < n && l == w[units[0].first + 1])) at = a + 2;
    }
    out.push_back(at);
  }
  return out;
}

std::vector<std::uint64_t> russian_vowel_positions(const Chars& w, std::size_t from, std::size_t to) {
  return positions_where(w, from, to, [&](std::size_t i) { return in(w[i], U"аеиоуыэюяё"); });
}

// Vowels pass this filter too; the caller avoids them by giving the range strictly between two
// vowels.
std::vector<std::uint64_t> russian_consonant_positions(const Chars& w, std::size_t from, std::size_t to) {
  return positions_where(w, from, to, [&](std::size_t i) { return !in(w[i], U"йъь"); });
}

std::vector<std::uint64_t> russian_hyphen_points(const Chars& w) {
  const std::size_t n = w.size();
  std::vector<std::uint64_t> out;
  if (n < 4) return out;
  for (char32_t c : w)
    if (!((c >= 0x400 && c <= 0x52F)) || !text::is_letter(c)) return out;
  const auto vowels = russian_vowel_positions(w, 0, n);
  for (std::size_t k = 0; k + 1 < vowels.size(); ++k) {
    const std::size_t a = vowels[k], b = vowels[k + 1];
    std::size_t e = b;
    // One consonant goes to the next vowel; with more, the break falls before the second: "почта"
    // has them at 2 and 3 and breaks at 3. A ъ right before the vowel puts the break at the vowel
    // itself: "объект" breaks at 3, объ-ект.
    if (a + 1 < b && w[b - 1] != U'ъ') {
      const auto C = russian_consonant_positions(w, a + 1, b);
      e = C.empty() ? b : C.size() == 1 ? C[0] : C[1];
    }
    while (e < n && in(w[e], U"йъь")) ++e;
    // Two characters must remain on each side: "армия" keeps 2 but loses 4, which would leave one
    // letter.
    if (e >= 2 && n - e >= 2 && std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Both cases are listed, with dotted and dotless i, so this test does not depend on lower-casing.
// k must be inside the word.
bool is_turkish_vowel(const Chars& w, std::size_t k) { return in(w[k], U"AEIOUaeiouÖÜöüİı"); }

std::vector<std::uint64_t> turkish_vowel_positions(const Chars& w, std::size_t from, std::size_t to) {
  return positions_where(w, from, to, [&](std::size_t i) { return is_turkish_vowel(w, i); });
}

std::vector<std::uint64_t> turkish_hyphen_points(const Chars& w) {
  std::vector<std::uint64_t> out;
  if (w.size() < 2 || !all_letters(w)) return out;
  const auto v = turkish_vowel_positions(w, 0, w.size());
  for (std::size_t k = 0; k + 1 < v.size(); ++k) {
    const std::size_t a = v[k], b = v[k + 1], c = b - a - 1;
    // The next syllable takes exactly one consonant if there is one: "saat" breaks at 2, "kitap"
    // at 2, and "türkçe", with three consonants between vowels 1 and 5, at 4, türk-çe.
    out.push_back(c == 0 ? b : c == 1 ? b - 1 : c == 2 ? a + 2 : b - 1);
  }
  return out;
}

std::vector<std::uint64_t> bulgarian_vowel_positions(const Chars& w, std::size_t from, std::size_t to) {
  return positions_where(w, from, to, [&](std::size_t i) { return in(w[i], U"аеиоуъюяѝ"); });
}

std::vector<std::uint64_t> bulgarian_hyphen_points(const Chars& w) {
  std::vector<std::uint64_t> out;
  if (w.size() < 2) return out;
  // Only lower-case а to я and ѝ are accepted, so a capital leaves the word without breaks.
  for (char32_t c : w)
    if (!((c >= 0x430 && c <= 0x44F) || c == 0x45D)) return out;
  const auto v = bulgarian_vowel_positions(w, 0, w.size());
  for (std::size_t k = 0; k + 1 < v.size(); ++k) {
    const std::size_t b = v[k], vv = v[k + 1];
    const std::size_t consonants = vv - b - 1;
    // With fewer than two consonants the break comes right after the vowel, otherwise after the
    // first consonant: "майка" breaks at 3. The lines below then adjust this.
    std::size_t c = consonants < 2 ? b + 1 : b + 2;
    // A listed consonant before л or р stays with it: "добре" breaks at 2, до-бре, instead of 3.
    if (consonants >= 2 && in(w[vv - 1], U"лр") && in(w[vv - 2], U"бвгдзкпстфх")) c = vv - 2;
    // дж and дз are not separated: "суджук" moves from 3 to 2, су-джук.
    if (c > b + 1 && w[c - 1] == U'д' && in(w[c], U"жз")) c -= 1;
    // A syllable must not begin with ь, so its consonant goes along: "синьо" moves from 3 to 2,
    // си-ньо.
    if (c < vv && c > b + 1 && w[c] == U'ь') c -= 1;
    if (w[c - 1] != U'ь') out.push_back(c);
  }
  return out;
}

// One character gives one character, so positions found in the result hold for the original word.
// Full lower-casing could turn İ into two characters and shift them.
Chars normalize_for_hyphenation(const Chars& w) {
  Chars out;
  out.reserve(w.size());
  for (char32_t c : w) out.push_back((c == 0x27 || c == 0x2BC || c == 0x2019) ? char32_t(0x27) : text::lower_first(c));
  return out;
}

}  // namespace tavix::word::proof
