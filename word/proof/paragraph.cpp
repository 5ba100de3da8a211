// The paragraph check and the per-language dispatchers.
#include <algorithm>

#include "word/proof/detail/word_helpers.h"
#include "word/proof/detail/core.h"
#include "word/proof/detail/text.h"
#include "word/proof/proof.h"
#include "word/proof/tr/dictionary.h"

namespace tavix::word::proof {
namespace {

// Turns one paragraph into a sorted list of spelling and grammar issues, and sends single words to
// the checker or suggester of their language. check_paragraph drives the work: word_ranges cuts
// the text into runs of letters, digits, apostrophes and hyphens, language_at picks a language by
// the word's first byte, and is_word_correct judges the word. Grammar rules see the whole text
// once per language present, and keep_issues_in_language then drops what starts in another
// language. The span lookup is a binary search, so check_paragraph sorts the spans first.
bool is_run_char(char32_t c) { return text::is_alnum(c) || c == 0x27 || c == 0x2019 || c == '-'; }
bool is_trim_char(char32_t c) { return c == 0x27 || c == 0x2019 || c == '-'; }

// Finds the first span whose end lies after x, so span ends must ascend. With spans [0,5) and
// [8,12), x = 5 lands on the second span, but 5 < 8, so the fallback is returned.
ProofLanguage language_at(const std::vector<LanguageSpan>& spans, ProofLanguage fallback, std::uint64_t x) {
  auto it = std::upper_bound(spans.begin(), spans.end(), x,
                             [](std::uint64_t v, const LanguageSpan& s) { return v < s.end; });
  if (it != spans.end() && x >= it->start) return it->language;
  return fallback;
}

struct AddressToken {
  std::uint64_t start = 0, end = 0;
  bool is_address = false;
  // How far the scan for the last space before a word has come, and the
  // end of the last space it met: words come in order, so each scan goes
  // on from where the one before stopped.
  std::size_t scanned = 0;
  std::uint64_t after_space = 0;
};

void refresh_token(std::string_view t, std::uint64_t s, std::uint64_t e, AddressToken& token) {
  // A word before the scanned point cannot use the saved scan, so it starts again at 0.
  if (token.scanned > s) token.scanned = 0, token.after_space = 0;
  std::size_t i = token.scanned;
  std::uint64_t b = token.after_space;
  while (i < s) {
    const char32_t c = text::next(t, i);
    // next has already moved i past c, so b is the first byte after the space.
    if (text::is_space(c)) b = i;
  }
  token.scanned = i;
  token.after_space = b;
  std::uint64_t end = t.size();
  for (std::size_t i = e; i < t.size();) {
    const std::size_t at = i;
    if (text::is_space(text::next(t, i))) {
      end = at;
      break;
    }
  }
  token.start = b;
  token.end = end;
  const std::string_view tok = t.substr(b, end - b);
  token.is_address = !tok.empty() && (tok.find("://") != std::string_view::npos ||
                                      tok.find('@') != std::string_view::npos || tok.starts_with("www."));
}

// The word core of the spelling checks: non-alphanumeric characters other
// than "'" stripped from both ends, then "'" from both ends.
std::string_view core_of(std::string_view w) {
  // The lambda names the characters to keep. At the ends, 0x2019 goes in this pass, while 0x27
  // stops it and is left to the second.
  w = text::trim_edges(w, [](char32_t c) { return text::is_alnum(c) || c == 0x27; });
  return text::trim_edges(w, [](char32_t c) { return c != 0x27; });
}

}  // namespace

std::string_view word_core(std::string_view w) { return core_of(w); }

std::string spelling_message(ProofLanguage l) {
  switch (l) {
    case ProofLanguage::Polish: return "Możliwy błąd pisowni";
    case ProofLanguage::Portuguese: return "Possível erro de ortografia";
    case ProofLanguage::Italian: return "Possibile errore di ortografia";
    case ProofLanguage::Croatian: return "Moguća pravopisna pogreška";
    case ProofLanguage::Turkish: return "Olası yazım hatası";
    case ProofLanguage::Russian: return "Возможна орфографическая ошибка";
    case ProofLanguage::Czech: return "Možná pravopisná chyba";
    case ProofLanguage::Indonesian: return "Kemungkinan salah eja";
    // English comes here. Bulgarian and None would too, but is_word_correct accepts their words
    // unchecked, so check_paragraph asks for no message.
    default: return "Possible spelling mistake";
  }
}

// Drops ranges that are reversed, run past the text, cut a UTF-8 character or hold only
// apostrophes and hyphens; the rest keep their order.
std::vector<WordRange> trim_word_ranges(std::string_view t, const std::vector<WordRange>& ranges) {
  std::vector<WordRange> out;
  for (auto [s, e] : ranges) {
    if (e < s || e > t.size() || !text::boundary(t, s) || !text::boundary(t, e)) continue;
    const std::string_view word = t.substr(s, e - s);
    const std::string_view core = text::trim_edges(word, [](char32_t c) { return !is_trim_char(c); });
    if (core.empty()) continue;
    // core is a view into word, so the pointer difference is the number of bytes trimmed in front.
    // For "-don't-" at 10 to 17 it is 1, giving 11 to 16.
    const std::uint64_t b = s + std::uint64_t(core.data() - word.data());
    out.emplace_back(b, b + core.size());
  }
  return out;
}

std::vector<WordRange> word_ranges(std::string_view t) { return trim_word_ranges(t, text::runs_of(t, is_run_char)); }

std::vector<ProofIssue> keep_issues_in_language(std::vector<ProofIssue> issues, const std::vector<LanguageSpan>& spans,
                                                ProofLanguage default_language, ProofLanguage wanted) {
  // An issue belongs to the language at its first byte, even if it reaches into the next span.
  std::erase_if(issues, [&](const ProofIssue& is) { return language_at(spans, default_language, is.start) != wanted; });
  return issues;
}

// True means the word needs no dictionary lookup. The tests run on the core, so quotes or hyphens
// around a word change nothing.
bool skip_word(std::string_view word, bool ignore_uppercase, bool ignore_numbers) {
  const std::string_view core = core_of(word);
  if (text::count(core) < 2) return true;
  bool letter = false, digit = false, small = false;
  for (std::size_t i = 0; i < core.size();) {
    const char32_t c = text::next(core, i);
    if (text::is_letter(c)) letter = true;
    if (c >= '0' && c <= '9') digit = true;
    if (text::is_small(c)) small = true;
  }
  if (!letter) return true;
  if (ignore_numbers && digit) return true;
  // With the option set, "NATO" is skipped, but the small letter in "NATOs" keeps it checked.
  if (ignore_uppercase && !small) return true;
  return is_user_word(text::lower(core));
}

bool is_word_correct(std::string_view word, ProofLanguage language, const ProofOptions& o) {
  switch (language) {
    case ProofLanguage::English:
      // English gets the options itself and does not pass through skip_word here; the languages
      // after the switch are screened before a dictionary is fetched.
      return is_english_word_correct(word, o);
    case ProofLanguage::Bulgarian:
    case ProofLanguage::None:
      return true;
    default:
      break;
  }
  if (skip_word(word, o.ignoreUppercase, o.ignoreNumbers)) return true;
  if (language == ProofLanguage::Turkish) return turkish_check_word(*turkish_dictionary(), word);
  const SharedDictionary d = language_dictionary(language);
  return module_check_word(language, *d, word);
}

std::vector<ProofIssue> grammar_issues(std::string_view t, ProofLanguage language, bool first_word_starts_sentence) {
  if (language == ProofLanguage::English) return english_grammar_issues(t, first_word_starts_sentence);
  return module_grammar_issues(language, t, first_word_starts_sentence);
}

std::vector<ProofIssue> check_paragraph(std::string_view t, const std::vector<LanguageSpan>& spans,
                                        const ProofOptions& options, bool check_grammar, bool continues_sentence) {
  // 1. Spans: non-empty ones by start, neighbours of one language joined.
  std::vector<LanguageSpan> sorted;
  for (const LanguageSpan* s : non_empty_spans(spans)) sorted.push_back(*s);
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
  std::vector<LanguageSpan> merged;
  for (const auto& s : sorted) {
    // Only touching spans join: English [0,4) and [4,9) become [0,9), while a gap stays and falls
    // to the default language.
    if (!merged.empty() && merged.back().language == s.language && merged.back().end == s.start)
      merged.back().end = s.end;
    else merged.push_back(s);
  }
  // 2. The default language.
  ProofLanguage fallback = ProofLanguage::English;
  // Vietnamese text turns off English only; spans marked as another language keep it and are still
  // checked.
  if (looks_vietnamese(t)) {
    fallback = ProofLanguage::None;
    for (auto& s : merged)
      if (s.language == ProofLanguage::English) s.language = ProofLanguage::None;
  }
  // 4-5. Spelling.
  std::vector<ProofIssue> issues;
  AddressToken token;
  for (auto [s, e] : word_ranges(t)) {
    // One scan serves the words of a whole token. The initial token is empty, so the first word
    // refreshes it.
    if (!(token.start <= s && s < token.end)) refresh_token(t, s, e, token);
    const ProofLanguage l = language_at(merged, fallback, s);
    if (!text::boundary(t, s) || !text::boundary(t, e) || e > t.size()) continue;
    if (token.is_address && options.ignoreInternet) continue;
    const std::string_view w = t.substr(s, e - s);
    // A Vietnamese word inside English text is passed over even when the paragraph as a whole does
    // not look Vietnamese.
    if (l == ProofLanguage::English && is_vietnamese_word(w)) continue;
    if (is_word_correct(w, l, options)) continue;
    issues.push_back(ProofIssue{spelling_message(l), {}, s, e, IssueKind::Spelling, l});
  }
  // 7. Grammar, once per language.
  if (check_grammar) {
    std::vector<ProofLanguage> languages;
    for (const auto& s : merged) languages.push_back(s.language);
    // reach is how far the spans cover the text from 0 without a gap. In 20 bytes with spans [0,8)
    // and [12,20) it stops at 8, so the default language joins the list.
    std::uint64_t reach = 0;
    for (const auto& s : merged) {
      if (s.start > reach) break;
      reach = std::max(reach, s.end);
    }
    if (merged.empty() || reach < t.size()) languages.push_back(fallback);
    // unique removes only neighbouring duplicates, hence the sort; a language left in twice would
    // report its grammar issues twice.
    std::sort(languages.begin(), languages.end());
    languages.erase(std::unique(languages.begin(), languages.end()), languages.end());
    for (ProofLanguage l : languages) {
      auto found = keep_issues_in_language(grammar_issues(t, l, !continues_sentence), merged, fallback, l);
      for (auto& is : found) issues.push_back(std::move(is));
    }
  }
  // Spelling issues were added first, so the stable sort leaves them ahead of grammar issues with
  // the same range.
  std::stable_sort(issues.begin(), issues.end(), [](const ProofIssue& a, const ProofIssue& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  return issues;
}

std::vector<std::string> suggest_words(std::string_view word, std::size_t limit, ProofLanguage language) {
  if (language == ProofLanguage::English) return suggest_english(word, limit);
  if (language == ProofLanguage::Bulgarian || language == ProofLanguage::None) return {};
  if (language == ProofLanguage::Turkish) return turkish_suggest(*turkish_dictionary(), word, limit);
  const SharedDictionary d = language_dictionary(language);
  return module_suggest(language, *d, word, limit);
}

// Smaller keys win, then the size nearer to typed_chars, then the text, so candidates tie only
// when keys and text are equal.
bool suggestion_order(const SuggestionCandidate& a, const SuggestionCandidate& b, std::uint64_t typed_chars) {
  if (a.first_key != b.first_key) return a.first_key < b.first_key;
  if (a.second_key != b.second_key) return a.second_key < b.second_key;
  auto gap = [&](const std::string& s) {
    const std::uint64_t n = s.size();
    // The sizes are unsigned and a plain difference could wrap. With typed_chars 5, sizes 4 and 7
    // give gaps 1 and 2.
    return n > typed_chars ? n - typed_chars : typed_chars - n;
  };
  if (gap(a.text) != gap(b.text)) return gap(a.text) < gap(b.text);
  return a.text < b.text;
}

std::vector<std::string> match_typed_case(const std::vector<std::string>& suggestions, std::size_t n,
                                          const TypedWordFacts& typed) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < suggestions.size() && i < n; ++i) {
    // One capital letter does not count as all capitals: with lower_chars 1 and
    // starts_with_capital set, "an" becomes "An", not "AN".
    if (typed.no_small_letters && typed.lower_chars > 1) out.push_back(text::upper(suggestions[i]));
    else if (typed.starts_with_capital) out.push_back(capitalize_first(suggestions[i]));
    else out.push_back(suggestions[i]);
  }
  return out;
}

std::vector<std::string> reflexive_forms(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const auto& t : texts) out.push_back(t + "ся");
  return out;
}

bool is_vietnamese_word(std::string_view w) {
  bool previous_mark = false;
  for (std::size_t i = 0; i < w.size();) {
    const char32_t c = text::next(w, i);
    if (c == 0x128 || c == 0x129 || c == 0x168 || c == 0x169 || c == 0x1A0 || c == 0x1A1 || c == 0x1AF ||
        c == 0x1B0 || c == 0x309 || c == 0x31B || c == 0x323 || (c >= 0x1EA0 && c <= 0x1EF9))
      return true;
    const bool mark = c >= 0x300 && c <= 0x36F;
    // Two combining marks in a row also count, as in ế written as e, 0x302, 0x301, where neither
    // mark is in the list above.
    if (mark && previous_mark) return true;
    previous_mark = mark;
  }
  return false;
}

// One Vietnamese word in six is enough, so 2 hits carry up to 12 words. A lone hit carries at most
// 3, so one foreign name in a longer sentence does not switch the language.
bool looks_vietnamese(std::string_view t) {
  std::size_t words = 0, hits = 0;
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t start = i;
    bool in_word = false;
    std::size_t end = i;
    while (i < t.size()) {
      const std::size_t at = i;
      const char32_t c = text::next(t, i);
      // Combining marks belong to the word; otherwise a decomposed letter would split it and
      // is_vietnamese_word would not see its marks.
      const bool wc = text::is_alnum(c) || (c >= 0x300 && c <= 0x36F);
      if (!wc) {
        // i is already past the separator, so the outer loop moves on even when no word was found.
        end = at;
        break;
      }
      if (!in_word) start = at;
      in_word = true;
      end = i;
    }
    if (in_word) {
      ++words;
      if (is_vietnamese_word(t.substr(start, end - start))) ++hits;
    }
  }
  if (hits == 0) return false;
  if (hits == 1 && words >= 4) return false;
  return 6 * hits >= words;
}

}  // namespace tavix::word::proof
