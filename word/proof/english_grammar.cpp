// The English grammar pass: repeated words, a/an, a space before
// punctuation, doubled spaces and the capital at a sentence start.
#include <algorithm>

#include "word/proof/detail/text.h"
#include "word/proof/proof.h"

namespace tavix::word::proof {
namespace {

// True for an empty view, so callers must rule that out where it matters.
bool all_letters(std::string_view w) {
  for (std::size_t i = 0; i < w.size();)
    if (!text::is_letter(text::next(w, i))) return false;
  return true;
}

bool only_space(std::string_view g) {
  for (std::size_t i = 0; i < g.size();)
    if (!text::is_space(text::next(g, i))) return false;
  return true;
}

// Wraps one replacement text for the byte range from s up to but not including e.
ProofIssue grammar(std::string message, std::string suggestion, std::uint64_t s, std::uint64_t e) {
  return ProofIssue{std::move(message), {std::move(suggestion)}, s, e, IssueKind::Grammar, ProofLanguage::English};
}

}  // namespace

// The four rules run one after another over the same text and append to out, so the issues are in
// text order only after the final sort. All positions are byte offsets into t.
std::vector<ProofIssue> english_grammar_issues(std::string_view t, bool first_word_starts_sentence) {
  std::vector<ProofIssue> out;
  const auto words = word_ranges(t);
  // 1. Word pairs.
  for (std::size_t k = 0; k + 1 < words.size(); ++k) {
    const auto [as, ae] = words[k];
    const auto [bs, be] = words[k + 1];
    const std::string_view A = t.substr(as, ae - as), B = t.substr(bs, be - bs), G = t.substr(ae, bs - ae);
    // The size test comes first, so the comparison works on views of equal length. It ignores
    // ASCII case, and "The the" is reported.
    if (only_space(G) && A.size() == B.size() && text::ascii_iequal(A, B) && all_letters(A)) {
      const std::string l = text::lower(A);
      // These words can properly stand twice in a row, as in "had had" or "that that".
      if (l != "so" && l != "that" && l != "had" && l != "bye")
        out.push_back(grammar("Repeated word: \"" + std::string(B) + "\"", std::string(A), as, be));
    }
    // The article rules apply only across exactly one space: in "a, apple" the comma breaks the
    // pair.
    if (G == " " && !B.empty()) {
      std::size_t i = 0;
      const char32_t c = text::next(B, i);
      if (A == "an" || A == "An") {
        // H is listed with the vowels, so "an hour" passes, and so does "an" before any other word
        // with that first letter.
        const bool consonant = (c < 0x80 && text::is_letter(c) && std::u32string_view(U"AEHIOUaehiou").find(c) ==
                                                                      std::u32string_view::npos) ||
                               (c >= 0xAA && text::is_letter(c));
        // A word made only of capitals may be read letter by letter, as in "an FBI agent", so "an"
        // is accepted before it.
        bool acronym = true;
        for (std::size_t j = 0; j < B.size();)
          if (!text::is_capital(text::next(B, j))) acronym = false;
        if (consonant && !acronym)
          out.push_back(grammar("Use \"a\" before a consonant sound", A == "An" ? "A" : "a", as, ae));
      } else if (A == "a" || A == "A") {
        if (c < 0x80 && std::u32string_view(U"AEIOUaeiou").find(c) != std::u32string_view::npos) {
          const std::string b = text::lower(B);
          bool exempt = false;
          // These beginnings are written with a vowel but spoken with a consonant, as in "a
          // university", "a European" or "a one-off".
          for (std::string_view p : {"uni", "use", "usu", "eu", "one", "once", "ubiq", "uti", "ure", "uro"})
            exempt = exempt || std::string_view(b).starts_with(p);
          if (!exempt) out.push_back(grammar("Use \"an\" before a vowel sound", A == "A" ? "An" : "an", as, ae));
        }
      }
    }
  }
  // 2. A space before punctuation.
  for (std::string_view pat : {" ,", " .", " ;"}) {
    for (std::size_t at = t.find(pat); at != std::string_view::npos; at = t.find(pat, at)) {
      const std::size_t after = at + 2;
      // A further full stop or comma means a run such as " ...", which is left alone.
      if (after < t.size() && (t[after] == ',' || t[after] == '.')) {
        at += 2;
        continue;
      }
      out.push_back(grammar("Remove the space before the punctuation", std::string(1, pat[1]), at, at + 2));
      at += 2;
    }
  }
  // 3. Doubled spaces: one issue per run.
  for (std::size_t at = t.find("  "); at != std::string_view::npos; at = t.find("  ", at)) {
    // A match preceded by a space lies inside a run already reported. With four spaces from offset
    // 5, the match at 5 is reported and the one at 7 is skipped.
    if (at > 0 && t[at - 1] == ' ') {
      at += 2;
      continue;
    }
    out.push_back(grammar("Extra space", " ", at, at + 2));
    at += 2;
  }
  // 4. Sentence starts.
  bool starts = first_word_starts_sentence;
  for (const auto& [s, e] : words) {
    const std::string_view w = t.substr(s, e - s);
    if (starts) {
      std::size_t i = 0;
      const char32_t c = text::next(w, i);
      if (text::is_small(c) && all_letters(w)) {
        std::string fixed;
        // One character can have an upper-case form of several characters, so all of them are
        // appended before the rest of the word.
        for (char32_t u : text::upper_char(c)) text::append(fixed, u);
        fixed += w.substr(i);
        out.push_back(grammar("Capitalize the first word of a sentence", fixed, s, e));
      }
    }
    auto closing = [](char32_t c) { return c == 0x22 || c == 0x27 || c == 0x29 || c == 0x201D; };
    auto mark = [](char32_t c) { return c == '!' || c == '.' || c == '?'; };
    // Looks at the text after this word to decide about the next one. Closing quotes and brackets
    // are passed first, so `word".` ends a sentence as `word.` does.
    std::size_t i = e;
    while (i < t.size()) {
      std::size_t j = i;
      if (!closing(text::next(t, j))) break;
      i = j;
    }
    starts = false;
    if (i < t.size()) {
      std::size_t j = i;
      // Two full stops in a row are taken as an ellipsis, after which the next word may stay in
      // lower case.
      if (mark(text::next(t, j)) && t.substr(i, 2) != "..") {
        std::size_t r = i;
        while (r < t.size()) {
          std::size_t q = r;
          const char32_t c = text::next(t, q);
          if (!mark(c) && !closing(c)) break;
          r = q;
        }
        // A plain space must follow the marks. In "example.com" a letter follows, so "com" is not
        // treated as a sentence start.
        starts = r < t.size() && t[r] == ' ';
      }
    }
  }
  // Stable and keyed on start alone, so issues at the same position stay in the order of the rules
  // above.
  std::stable_sort(out.begin(), out.end(), [](const ProofIssue& a, const ProofIssue& b) { return a.start < b.start; });
  return out;
}

}  // namespace tavix::word::proof
