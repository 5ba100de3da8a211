// The grammar checkers of the language modules: the three rules every
// checker but the Turkish one runs first (repeated word, space before
// punctuation, double space), with each language's messages.
#include <algorithm>

#include "word/proof/detail/text.h"
#include "word/proof/proof.h"

namespace tavix::word::proof {
namespace {

struct GrammarTexts {
  ProofLanguage language;
  std::string_view repeated_prefix, open_quote, close_quote;
  bool hyphenated_suggestion;  // Indonesian: "w1-w2" before w1
  std::vector<std::string_view> exceptions;
  std::string_view space_message, double_message;
  bool guillemet_after_mark;  // Polish and Russian accept » after ! ? :
  bool score_colon;           // Indonesian and Czech: "2 : 1"
};

const GrammarTexts* texts_of(ProofLanguage l) {
  static const GrammarTexts kTexts[] = {
      {ProofLanguage::Indonesian, "Kata berulang: ", "\u201C", "\u201D", true, {}, "Spasi sebelum tanda baca",
       "Spasi ganda", false, true},
      {ProofLanguage::Czech, "Opakované slovo: ", "\u201E", "\u201C", false, {}, "Mezera před interpunkcí",
       "Dvojitá mezera", false, true},
      {ProofLanguage::Polish, "Powtórzone słowo: ", "\u201E", "\u201D", false,
       {"to", "no", "ha", "he", "hi", "oj", "aj", "ej", "pa", "la", "tak", "nie", "hej", "ach", "och", "ech", "puk",
        "hop", "bum", "cyk", "tik", "fiu", "dawno", "bardzo", "daleko", "długo"},
       "Zbędna spacja przed znakiem interpunkcyjnym", "Podwójna spacja", true, false},
      {ProofLanguage::Croatian, "Ponovljena riječ: ", "\"", "\"", false,
       {"da", "ne", "no", "ha", "aj", "oh", "uh", "hej", "joj", "hop", "kuc", "tik", "tak", "bum", "malo", "brzo",
        "više", "dobro", "polako"},
       "Razmak ispred interpunkcijskog znaka", "Dvostruki razmak", false, false},
      {ProofLanguage::Italian, "Parola ripetuta: ", "\"", "\"", false,
       {"sì",    "no",     "piano", "bene",  "male",  "ecco",  "oh",    "ah",    "eh",  "mh",    "bah",    "ehi",
        "urrà",  "evviva", "ciao",  "addio", "adagio", "forte", "lento", "chiaro", "pian", "poco", "quasi", "presto",
        "subito", "zitto", "via",   "così",  "tanto", "molto", "pure",  "dai",   "su",  "avanti", "basta", "aiuto"},
       "Spazio prima della punteggiatura", "Spazio doppio", false, false},
      {ProofLanguage::Portuguese, "Palavra repetida: ", "\"", "\"", false,
       {"sim", "não", "ora", "olha", "já", "bem", "muito", "vai", "lá", "cá", "aí", "ha", "he", "hi",
        "oh", "ah", "ai", "ui", "uf", "uxa", "oba", "viva", "psiu", "olá", "tchau", "xau", "adeus", "devagar"},
       "Espaço antes da pontuação", "Espaço duplo", false, false},
      {ProofLanguage::Russian, "Повтор слова: ", "\u00AB", "\u00BB", false,
       {"да",   "нет",   "так",   "ну",    "ха",   "хи",   "хе",     "ой",    "ай",   "эй",    "ах",    "ох",
        "эх",   "ага",   "угу",   "тук",   "кап",  "бах",  "бум",    "тик",   "так",  "ля",    "очень", "много",
        "давно", "далеко", "долго", "еле", "чуть", "тихо", "быстро", "скорей", "скорее", "иди", "давай", "пока",
        "ладно", "вот",  "ещё",   "еще",   "всё",  "все",  "кто",    "что",   "то"},
       "Лишний пробел перед знаком препинания", "Двойной пробел", true, false},
  };
  for (const auto& t : kTexts)
    if (t.language == l) return &t;
  return nullptr;
}

ProofIssue issue(const GrammarTexts& g, std::string message, std::vector<std::string> suggestions, std::uint64_t s,
                 std::uint64_t e) {
  return ProofIssue{std::move(message), std::move(suggestions), s, e, IssueKind::Grammar, g.language};
}

void repeated_words(const GrammarTexts& g, std::string_view t, std::vector<ProofIssue>& out) {
  const auto words = split_words(t);
  for (std::size_t k = 0; k + 1 < words.size(); ++k) {
    const auto [as, ae] = words[k];
    const auto [bs, be] = words[k + 1];
    const std::string_view gap = t.substr(ae, bs - ae);
    if (gap.empty()) continue;
    bool white = true;
    for (std::size_t i = 0; i < gap.size();) white = text::is_space(text::next(gap, i)) && white;
    if (!white) continue;
    const std::string_view a = t.substr(as, ae - as), b = t.substr(bs, be - bs);
    bool letters = true;
    for (std::size_t i = 0; i < a.size();) letters = text::is_alpha(text::next(a, i)) && letters;
    if (!letters) continue;
    const std::string la = text::lower(a);
    if (la != text::lower(b)) continue;
    if (std::find(g.exceptions.begin(), g.exceptions.end(), la) != g.exceptions.end()) continue;
    std::vector<std::string> suggestions;
    if (g.hyphenated_suggestion) suggestions.push_back(std::string(a) + "-" + std::string(b));
    suggestions.emplace_back(a);
    out.push_back(issue(g, std::string(g.repeated_prefix) + std::string(g.open_quote) + std::string(b) +
                               std::string(g.close_quote),
                        std::move(suggestions), as, be));
  }
}

void space_before_punctuation(const GrammarTexts& g, std::string_view t, std::vector<ProofIssue>& out) {
  const auto cs = text::decode(t);
  std::size_t byte = 0;
  for (std::size_t k = 0; k < cs.size(); ++k) {
    std::string enc;
    text::append(enc, cs[k]);
    const std::size_t at = byte;
    byte += enc.size();
    if (cs[k] != U' ' || k + 1 >= cs.size()) continue;
    const char32_t p = cs[k + 1];
    bool finding = false;
    if (k + 2 >= cs.size()) {
      finding = std::u32string_view(U"!,.:;?").find(p) != std::u32string_view::npos;
    } else {
      const char32_t q = cs[k + 2];
      auto mark_ok = [&]() {
        return text::is_space(q) || q == U'!' || q == U'"' || q == U'?' || q == 0x201D || q == 0x2019 ||
               (g.guillemet_after_mark && q == 0xBB);
      };
      if (p == U',') finding = true;
      else if (p == U'.') finding = q != U'.' && !(q >= U'0' && q <= U'9');
      else if (p == U';') finding = std::u32string_view(U"()-DP").find(q) == std::u32string_view::npos;
      else if (p == U':' && g.score_colon && k > 0 && cs[k - 1] >= U'0' && cs[k - 1] <= U'9' && q == U' ')
        finding = !(k + 3 < cs.size() && cs[k + 3] >= U'0' && cs[k + 3] <= U'9');
      else if (p == U'!' || p == U'?' || p == U':') finding = mark_ok();
    }
    if (!finding) continue;
    std::string mark;
    text::append(mark, p);
    out.push_back(issue(g, std::string(g.space_message), {mark}, at, at + 1 + mark.size()));
  }
}

void double_spaces(const GrammarTexts& g, std::string_view t, std::vector<ProofIssue>& out) {
  for (std::size_t at = t.find("  "); at != std::string_view::npos; at = t.find("  ", at + 2)) {
    if (at > 0 && t[at - 1] == ' ') continue;
    out.push_back(issue(g, std::string(g.double_message), {" "}, at, at + 2));
  }
}

}  // namespace

std::vector<WordRange> split_words(std::string_view t) {
  auto word_char = [](char32_t c) {
    return (c < 0x80 && (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9'))) ||
           (c >= 0xAA && text::is_alpha(c)) || (c > 0xB1 && text::is_numeric(c)) || c == 0x27 || c == 0x2019 ||
           c == '-';
  };
  std::vector<WordRange> raw;
  std::size_t i = 0;
  std::uint64_t start = 0;
  bool in_run = false;
  while (i < t.size()) {
    const std::size_t at = i;
    const bool w = word_char(text::next(t, i));
    if (w && !in_run) start = at;
    if (!w && in_run) raw.emplace_back(start, at);
    in_run = w;
  }
  if (in_run) raw.emplace_back(start, t.size());
  return trim_word_ranges(t, raw);
}

std::vector<ProofIssue> module_grammar_issues(ProofLanguage language, std::string_view t) {
  const GrammarTexts* g = texts_of(language);
  if (!g) return {};
  std::vector<ProofIssue> out;
  repeated_words(*g, t, out);
  space_before_punctuation(*g, t, out);
  double_spaces(*g, t, out);
  std::stable_sort(out.begin(), out.end(), [](const ProofIssue& a, const ProofIssue& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  return out;
}

}  // namespace tavix::word::proof
