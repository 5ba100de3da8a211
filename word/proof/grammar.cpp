// The grammar checkers of the language modules: the three rules every
// checker but the Turkish one runs first (repeated word, space before
// punctuation, double space), then the capital at a sentence start and
// repeated punctuation, with each language's messages.
#include <algorithm>

#include "word/proof/detail/text.h"
#include "word/proof/proof.h"

namespace tavix::word::proof {

// Declared here because italian_word_rules calls it. A value means that the word needs correcting
// and holds the text to suggest; no value means no issue.
std::optional<std::string> it_split_qual_apostrophe(std::string_view w);

namespace {

// One row of data per language that drives the shared rules, so the functions below hold few
// language tests. The views refer to string literals and constants, which live as long as the
// program.
struct GrammarTexts {
  ProofLanguage language;
  std::string_view repeated_prefix, open_quote, close_quote;
  bool hyphenated_suggestion;  // Indonesian: "w1-w2" before w1
  // Compared with the word after lower-casing, so entries must be in lower case. A word listed
  // here may be repeated without an issue.
  std::vector<std::string_view> exceptions;
  std::string_view space_message, double_message;
  bool guillemet_after_mark;  // Polish and Russian accept » after ! ? :
  bool score_colon;           // Indonesian and Czech: "2 : 1"
  // The capital at a sentence start (empty message: no such rule).
  std::string_view capital_message;
  // Characters that may stand between the space and the first word of a sentence, such as an
  // opening quote or bracket.
  std::u32string_view opening_marks;
  bool first_word_tests;  // the paragraph-end and lead-in tests
  std::string_view abbreviations;  // space-separated, lower case
  // Repeated punctuation (empty: none); the comma run's opening quote.
  std::string_view repeated_message;
  std::string_view comma_quote;
};

// Entries carry no final full stop, because they are compared with the word in front of the stop.
// After one of them, a full stop does not start a new sentence.
constexpr std::string_view kPolishAbbreviations =
    "np itd itp tzn tj tzw ok ul al pl os in wg zob por str ss nr pkt ust art par rozdz tab rys il przyp red wyd "
    "oprac tłum cyt jw ds im ks św bł prof dr doc hab inż mgr lek płk gen mjr kpt ppłk sierż szer kmdr adm abp bp br "
    "ub bm pn płd płn wsch zach gł godz min sek tys mln mld zł gr kg dag mies tyg pon wt śr czw pt sob niedz sty lut "
    "mar kwi cze lip sie wrz paź lis gru ang niem franc łac ros wł hiszp pol lit dosł przen pot zdrob fot ryc tel kom "
    "ew ob obyw pp zm ur ca vs etc cdn dot wz zw zał cz rr ww jęz jun sen mec red dyr kier proc poj lp lm zaw woj pow "
    "gm wsp nast poprz ang fr";
constexpr std::string_view kCroatianAbbreviations =
    "npr itd itp tj tzv odn sl str br god st dr mr prof doc ing dipl mag univ g god mj min sek čl st č toč tab sl sv "
    "ul trg pr izd ur svez vol vid usp prim engl njem hrv lat tel mob e p o d m v z r pon uto sri čet pet sub ned sij "
    "velj ožu tra svi lip srp kol ruj lis stu pro";
constexpr std::string_view kPortugueseAbbreviations =
    "etc ex pág págs séc sécs fl av vol p pp ed tel min max art par prof profa dr dra sr sra srta eng arq op cit cf "
    "ibid id vide seg ter qua qui sex sáb dom jan fev mar abr mai jun jul ago set out nov dez s.a d.c a.c pg ref cod "
    "dept univ inst lat ing esp fr it al obs att obs";
constexpr std::string_view kRussianAbbreviations =
    "т е д п др пр см ср напр т.е т.д т.п т.к т.н т.о г гг в вв н.э до_н.э руб коп тыс млн млрд трлн ул пр-т пер наб "
    "пл ш д кв корп стр оф эт под обл р-н пос дер им св проф доц акад канд наук зав зам ред изд сост пер рис табл гл "
    "разд ст ч п пп абз прим прил илл с сс т тт вып кн экз шт кг мин сек час мес нед янв фев февр мар апр авг сент окт "
    "нояб дек пн вт чт пт сб вс англ нем фр франц лат рус греч итал исп букв перен разг устар ок ок прибл мл ст тел "
    "моб факс эл почт вкл искл мм см дм км м л мл т ц млн долл евро др проч etc vs";
constexpr std::string_view kItalianAbbreviations =
    "ecc es dott prof profssa ing avv sig sigg sigra sigr geom rag dottssa avvoc pag pagg tel art artt fig figg vol "
    "voll ed sez cap capp par n num vs cfr cfrt op cit ibid sez all tav pag ditta soc spa srl on sen spett eg ca v vv "
    "sec min max lun mar mer gio ven sab dom gen feb mar apr mag giu lug ago set ott nov dic genn febb sett dottor "
    "professor cav commend mons fr suor s ss b beato";

// Returns null for a language without a row. Turkish is one of these: it has its own function and
// must be handled before this lookup.
const GrammarTexts* texts_of(ProofLanguage l) {
  // The rows are filled by position, so their values must follow the field order of GrammarTexts.
  // Many neighbouring fields are string views, and swapping two of them would still compile. The
  // table is built on first use and kept.
  static const GrammarTexts kTexts[] = {
      {ProofLanguage::Indonesian, "Kata berulang: ", "\u201C", "\u201D", true, {}, "Spasi sebelum tanda baca",
       "Spasi ganda", false, true, "", U"", false, "", "", ""},
      {ProofLanguage::Czech, "Opakované slovo: ", "\u201E", "\u201C", false, {}, "Mezera před interpunkcí",
       "Dvojitá mezera", false, true, "", U"", false, "", "", ""},
      {ProofLanguage::Polish, "Powtórzone słowo: ", "\u201E", "\u201D", false,
       {"to", "no", "ha", "he", "hi", "oj", "aj", "ej", "pa", "la", "tak", "nie", "hej", "ach", "och", "ech", "puk",
        "hop", "bum", "cyk", "tik", "fiu", "dawno", "bardzo", "daleko", "długo"},
       "Zbędna spacja przed znakiem interpunkcyjnym", "Podwójna spacja", true, false, "Wielka litera na początku zdania",
       U"\"'([\u201A\u201C\u201E\u00AB", true, kPolishAbbreviations, "Powtórzony znak interpunkcyjny", "\u201E"},
      {ProofLanguage::Croatian, "Ponovljena riječ: ", "\"", "\"", false,
       {"da", "ne", "no", "ha", "aj", "oh", "uh", "hej", "joj", "hop", "kuc", "tik", "tak", "bum", "malo", "brzo",
        "više", "dobro", "polako"},
       "Razmak ispred interpunkcijskog znaka", "Dvostruki razmak", false, false,
       "Rečenica treba započeti velikim slovom", U"\"'([\u2014\u201A\u201C\u00AB", true, kCroatianAbbreviations,
       "Ponovljen interpunkcijski znak", ""},
      {ProofLanguage::Italian, "Parola ripetuta: ", "\"", "\"", false,
       {"sì",    "no",     "piano", "bene",  "male",  "ecco",  "oh",    "ah",    "eh",  "mh",    "bah",    "ehi",
        "urrà",  "evviva", "ciao",  "addio", "adagio", "forte", "lento", "chiaro", "pian", "poco", "quasi", "presto",
        "subito", "zitto", "via",   "così",  "tanto", "molto", "pure",  "dai",   "su",  "avanti", "basta", "aiuto"},
       "Spazio prima della punteggiatura", "Spazio doppio", false, false, "Maiuscola a inizio frase",
       U"\"'([\u00AB\u201C\u2014", false, kItalianAbbreviations, "", ""},
      {ProofLanguage::Portuguese, "Palavra repetida: ", "\"", "\"", false,
       {"sim", "não", "ora", "olha", "já", "bem", "muito", "vai", "lá", "cá", "aí", "ha", "he", "hi",
        "oh", "ah", "ai", "ui", "uf", "uxa", "oba", "viva", "psiu", "olá", "tchau", "xau", "adeus", "devagar"},
       "Espaço antes da pontuação", "Espaço duplo", false, false, "Letra maiúscula no início da frase",
       U"\"'([\u2014\u201A\u201C\u00AB", true, kPortugueseAbbreviations, "Sinal repetido", ""},
      {ProofLanguage::Russian, "Повтор слова: ", "\u00AB", "\u00BB", false,
       {"да",   "нет",   "так",   "ну",    "ха",   "хи",   "хе",     "ой",    "ай",   "эй",    "ах",    "ох",
        "эх",   "ага",   "угу",   "тук",   "кап",  "бах",  "бум",    "тик",   "так",  "ля",    "очень", "много",
        "давно", "далеко", "долго", "еле", "чуть", "тихо", "быстро", "скорей", "скорее", "иди", "давай", "пока",
        "ладно", "вот",  "ещё",   "еще",   "всё",  "все",  "кто",    "что",   "то"},
       "Лишний пробел перед знаком препинания", "Двойной пробел", true, false,
       "Предложение начинается со строчной буквы", U"\"'([\u201A\u201C\u201E\u00AB", true, kRussianAbbreviations,
       "Повтор знака препинания", "\u00AB"},
  };
  for (const auto& t : kTexts)
    if (t.language == l) return &t;
  return nullptr;
}

ProofIssue issue(const GrammarTexts& g, std::string message, std::vector<std::string> suggestions, std::uint64_t s,
                 std::uint64_t e) {
  return ProofIssue{std::move(message), std::move(suggestions), s, e, IssueKind::Grammar, g.language};
}

// Compares each word with the next one and reports the pair as one range. Three equal words in a
// row give two overlapping issues.
void repeated_words(const GrammarTexts& g, std::string_view t, std::vector<ProofIssue>& out) {
  const auto words = split_words(t);
  for (std::size_t k = 0; k + 1 < words.size(); ++k) {
    const auto [as, ae] = words[k];
    const auto [bs, be] = words[k + 1];
    const std::string_view gap = t.substr(ae, bs - ae);
    if (gap.empty()) continue;
    bool white = true;
    // The call to next stands before the && on purpose of progress: it must run on each turn to
    // move i forward. With the operands swapped, i would stop at the first character that is not a
    // space and the loop would not end.
    for (std::size_t i = 0; i < gap.size();) white = text::is_space(text::next(gap, i)) && white;
    if (!white) continue;
    const std::string_view a = t.substr(as, ae - as), b = t.substr(bs, be - bs);
    bool letters = true;
    // Only the first word is tested, since the second has to equal it in lower case. Words with
    // digits, hyphens or apostrophes are left out, so "10 10" is not reported.
    for (std::size_t i = 0; i < a.size();) letters = text::is_alpha(text::next(a, i)) && letters;
    if (!letters) continue;
    const std::string la = text::lower(a);
    if (la != text::lower(b)) continue;
    if (std::find(g.exceptions.begin(), g.exceptions.end(), la) != g.exceptions.end()) continue;
    std::vector<std::string> suggestions;
    // Indonesian forms words by doubling, so "anak anak" first offers "anak-anak" and then the
    // single "anak".
    if (g.hyphenated_suggestion) suggestions.push_back(std::string(a) + "-" + std::string(b));
    suggestions.emplace_back(a);
    out.push_back(issue(g, std::string(g.repeated_prefix) + std::string(g.open_quote) + std::string(b) +
                               std::string(g.close_quote),
                        std::move(suggestions), as, be));
  }
}

// Works on decoded characters, because the decision needs the neighbours on both sides, and keeps
// a byte count next to them, because issues are given in bytes.
void space_before_punctuation(const GrammarTexts& g, std::string_view t, std::vector<ProofIssue>& out) {
  const auto cs = text::decode(t);
  std::size_t byte = 0;
  for (std::size_t k = 0; k < cs.size(); ++k) {
    std::string enc;
    text::append(enc, cs[k]);
    // at is the byte offset of character k and byte already that of the next one. The sum must be
    // updated before any continue, or later issues would point to the wrong place.
    const std::size_t at = byte;
    byte += enc.size();
    if (cs[k] != U' ' || k + 1 >= cs.size()) continue;
    const char32_t p = cs[k + 1];
    bool finding = false;
    // The mark is the last character of the text, so nothing after it can excuse the space, and
    // all six marks count.
    if (k + 2 >= cs.size()) {
      finding = std::u32string_view(U"!,.:;?").find(p) != std::u32string_view::npos;
    } else {
      const char32_t q = cs[k + 2];
      // An exclamation mark, question mark or colon is reported only when a space, another such
      // mark or a closing quote follows. In " :x" the colon may belong to what comes after it.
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
    // The range covers the space and the mark, and the mark alone replaces both.
    out.push_back(issue(g, std::string(g.space_message), {mark}, at, at + 1 + mark.size()));
  }
}

void double_spaces(const GrammarTexts& g, std::string_view t, std::vector<ProofIssue>& out) {
  for (std::size_t at = t.find("  "); at != std::string_view::npos; at = t.find("  ", at + 2)) {
    // A run gives one issue, at its start. For four spaces at offsets 1 to 4, offset 1 is
    // reported; the search goes on at 3 and is skipped there, because offset 2 is a space.
    if (at > 0 && t[at - 1] == ' ') continue;
    out.push_back(issue(g, std::string(g.double_message), {" "}, at, at + 2));
  }
}

bool in_list(std::string_view list, std::string_view word) { return text::in_word_list(list, word); }

bool closing_mark(char32_t c) {
  return c == 0x22 || c == 0x201D || c == 0x2019 || c == 0x27 || c == 0x29 || c == 0xBB || c == 0x5D || c == 0x01;
}

// Whether the word after `previous` (with `gap` between) begins a
// sentence.
bool starts_sentence_after(const GrammarTexts& g, std::string_view previous, std::string_view gap) {
  // The gap is read from left to right as closing marks, end marks, closing marks again, white
  // space and opening marks. Anything that does not fit this order means no sentence start.
  std::size_t i = 0;
  // Returns the character at an offset and the offset after it, without moving i. It reads from
  // the gap, so callers check that the offset is inside it first.
  auto peek = [&](std::size_t at) {
    std::size_t j = at;
    return std::make_pair(text::next(gap, j), j);
  };
  while (i < gap.size() && closing_mark(peek(i).first)) i = peek(i).second;
  if (i >= gap.size()) return false;
  const char32_t term = peek(i).first;
  if (term != U'.' && term != U'!' && term != U'?') return false;
  // Two or more full stops are an ellipsis, and the sentence may go on after it.
  if (gap.substr(i, 2) == "..") return false;
  // Only the full stop needs these tests, as it also ends abbreviations, initials and numbers.
  // After an exclamation or question mark the previous word does not matter.
  if (term == U'.') {
    const auto pc = text::decode(previous);
    // A single character before the stop is taken as an initial or a short abbreviation, as in "J.
    // Kowalski".
    if (pc.size() < 2) return false;
    // A number before the stop may be an ordinal or part of a date, as in "12. maja", so the next
    // word may be in lower case.
    if (std::any_of(pc.begin(), pc.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; })) return false;
    // Capital Roman numerals are treated like ordinals: "XIV." does not end a sentence here.
    if (std::all_of(pc.begin(), pc.end(), [](char32_t c) { return std::u32string_view(U"CDILMVX").find(c) != std::u32string_view::npos; }))
      return false;
    if (in_list(g.abbreviations, text::lower(previous))) return false;
  }
  while (i < gap.size() && (peek(i).first == U'.' || peek(i).first == U'!' || peek(i).first == U'?')) i = peek(i).second;
  if (i >= gap.size()) return false;
  while (i < gap.size() && closing_mark(peek(i).first)) i = peek(i).second;
  // White space is required after the marks, so the parts of "example.com" do not count as
  // sentences.
  if (i >= gap.size() || !text::is_space(peek(i).first)) return false;
  while (i < gap.size() && text::is_space(peek(i).first)) i = peek(i).second;
  // All that is left must be opening marks of this language. A dash, for instance, stops the rule
  // unless the language's row lists it.
  while (i < gap.size()) {
    if (g.opening_marks.find(peek(i).first) == std::u32string_view::npos) return false;
    i = peek(i).second;
  }
  return true;
}

void sentence_capitals(const GrammarTexts& g, std::string_view t, bool sentence_start, std::vector<ProofIssue>& out) {
  if (g.capital_message.empty()) return;
  const auto words = split_words(t);
  for (std::size_t k = 0; k < words.size(); ++k) {
    const auto [s, e] = words[k];
    bool starts;
    // Nothing in the text precedes the first word, so the caller has to say whether the text
    // begins a sentence.
    if (k == 0) {
      starts = sentence_start;
      if (starts && g.first_word_tests) {
        // A paragraph ending in a semicolon or comma is usually an item of a list, which may begin
        // in lower case.
        const std::string trimmed = text::trim_space(t);
        if (trimmed.ends_with(';') || trimmed.ends_with(',')) starts = false;
        const std::string_view lead = t.substr(0, s);
        // Only white space and opening marks may stand before the first word. A bullet sign, for
        // example, clears starts and so also ends the loop.
        for (std::size_t i = 0; starts && i < lead.size();) {
          const char32_t c = text::next(lead, i);
          if (!text::is_space(c) && g.opening_marks.find(c) == std::u32string_view::npos) starts = false;
        }
      }
    } else {
      const auto [ps, pe] = words[k - 1];
      // Gives the check the previous word as well as the gap, because a full stop after an
      // abbreviation must not count.
      starts = starts_sentence_after(g, t.substr(ps, pe - ps), t.substr(pe, s - pe));
    }
    if (!starts) continue;
    const std::string_view w = t.substr(s, e - s);
    std::size_t i = 0;
    const char32_t first = text::next(w, i);
    if (!text::is_small(first)) continue;
    bool letters = true;
    // Mixed tokens, such as a word with a digit or a hyphen, keep their lower-case start.
    for (std::size_t j = 0; j < w.size();) letters = text::is_alpha(text::next(w, j)) && letters;
    if (!letters) continue;
    out.push_back(issue(g, std::string(g.capital_message), {capitalize_first(w)}, s, e));
  }
}

void repeated_punctuation(const GrammarTexts& g, std::string_view t, std::vector<ProofIssue>& out) {
  if (g.repeated_message.empty()) return;
  // Walks over bytes, not characters. This works in UTF-8 because the bytes of the three ASCII
  // marks don't occur inside a longer character.
  for (std::size_t at = 0; at < t.size();) {
    const char c = t[at];
    if (c != ',' && c != '.' && c != ';') {
      ++at;
      continue;
    }
    std::size_t n = 0;
    while (at + n < t.size() && t[at + n] == c) ++n;
    // Exactly two full stops are an issue, while three or more pass as an ellipsis. Commas and
    // semicolons are reported from two upwards.
    const bool finding = c == '.' ? n == 2 : n >= 2;
    if (finding) {
      std::vector<std::string> suggestions;
      if (c == '.') {
        // Two full stops can stand for one too many or one too few, so both the single stop and
        // the ellipsis character are offered.
        suggestions = {".", "\u2026"};
      } else {
        bool quote = false;
        // Two commas in front of a word are a common way to type a low opening quote. In " ,,tak"
        // a space comes before and a letter after, so Polish offers the quote mark; in "tak,, nie"
        // a single comma is offered.
        if (c == ',' && !g.comma_quote.empty() && at + n < t.size()) {
          std::size_t j = at + n;
          const bool letter_after = text::is_alpha(text::next(t, j));
          bool space_before = at == 0;
          if (at > 0) {
            // at - 1 may be the last byte of a longer character, such as a no-break space, so b
            // moves back to where that character starts before it is decoded.
            std::size_t b = at - 1;
            while (b > 0 && !text::boundary(t, b)) --b;
            std::size_t k = b;
            space_before = text::is_space(text::next(t, k));
          }
          quote = letter_after && space_before;
        }
        suggestions = {quote ? std::string(g.comma_quote) : std::string(1, c)};
      }
      out.push_back(issue(g, std::string(g.repeated_message), std::move(suggestions), at, at + n));
    }
    // Jumps over the whole run. n is at least 1, because the byte at this position equals c, so
    // the loop moves on each time.
    at += n;
  }
}

// Takes the place of repeated_punctuation for Italian, whose row has an empty repeated_message. It
// also covers colons, question marks and exclamation marks, and steps by two, so "!!!!" gives two
// issues.
void italian_doubled_punctuation(const GrammarTexts& g, std::string_view t, std::vector<ProofIssue>& out) {
  for (std::string_view pat : {",,", "..", ";;", "::", "??", "!!"}) {
    for (std::size_t at = t.find(pat); at != std::string_view::npos; at = t.find(pat, at + 2)) {
      // A third full stop makes an ellipsis, which is not reported.
      if (pat == ".." && at + 2 < t.size() && t[at + 2] == '.') continue;
      out.push_back(issue(g, "Punteggiatura doppia", {std::string(1, pat[0])}, at, at + 2));
    }
  }
}

// Tests the first character only, and in lower case only. The letter h is included because it is
// silent in Italian, so the word after it behaves like one that begins with a vowel.
bool it_vowel_or_h(std::string_view t) {
  if (t.empty()) return false;
  std::size_t i = 0;
  return std::u32string_view(U"aeiouhàèéìòóù").find(text::next(t, i)) != std::u32string_view::npos;
}

// False for empty text, so a word that ends right after its apostrophe does not count as a noun in
// the rules below.
bool lower_letters_only(std::string_view t) {
  if (t.empty()) return false;
  for (std::size_t i = 0; i < t.size();) {
    const char32_t c = text::next(t, i);
    if (!((c >= 'a' && c <= 'z') || (c > 0xA9 && text::is_alpha(c) && text::is_lower(c)))) return false;
  }
  return true;
}

// The short masculine forms. Their feminine counterparts take an apostrophe before a vowel, and
// both noun rules below turn on that difference.
bool truncated_form(std::string_view w) {
  const std::string l = text::lower(w);
  return l == "un" || l == "alcun" || l == "nessun" || l == "ciascun" || l == "qualcun";
}

// Gives the length in bytes of the apostrophe at i, or 0 if there is none, so the result serves as
// a test and as the distance to skip. i may equal the size of t, where substr gives an empty view;
// beyond that it throws.
std::size_t apostrophe_at(std::string_view t, std::size_t i) {
  if (t.substr(i, 1) == "'") return 1;
  if (t.substr(i, 3) == "\xE2\x80\x99") return 3;
  return 0;
}

// Runs five separate passes over the same word ranges. Issues therefore come out grouped by rule,
// and module_grammar_issues sorts them later.
void italian_word_rules(const GrammarTexts& g, std::string_view t, std::vector<ProofIssue>& out) {
  const auto words = split_words(t);
  // po'
  for (const auto& [s, e] : words) {
    const std::string_view w = t.substr(s, e - s);
    // The apostrophe is looked for in t just after the word range. A plain "Po" with a capital is
    // not reported, as it is also the name of the river.
    if ((w == "po" && apostrophe_at(t, e) == 0) || w == "pò")
      out.push_back(issue(g, "Si scrive «po'», con l'apostrofo e senza accento", {"po'"}, s, e));
    else if (w == "Pò")
      out.push_back(issue(g, "Si scrive «po'», con l'apostrofo e senza accento", {"Po'"}, s, e));
  }
  // qual è
  for (const auto& [s, e] : words)
    if (auto r = it_split_qual_apostrophe(t.substr(s, e - s)))
      out.push_back(issue(g, "«Qual è» si scrive senza apostrofo", {*r}, s, e));
  // È
  for (const auto& [s, e] : words) {
    if (t.substr(s, e - s) != "E") continue;
    const std::size_t a = apostrophe_at(t, e);
    if (a == 0) continue;
    // The apostrophe must be followed by white space or the end of the text. In "E'vero" it stands
    // inside a longer form, and this rule does not apply.
    if (e + a < t.size()) {
      std::size_t j = e + a;
      if (!text::is_space(text::next(t, j))) continue;
    }
    // An apostrophe or single quote before the letter means that it is a quoted letter, as in 'E',
    // and not the verb.
    if (s > 0) {
      std::size_t b = s - 1;
      while (b > 0 && !text::boundary(t, b)) --b;
      std::size_t j = b;
      const char32_t before = text::next(t, j);
      if (before == 0x27 || before == 0x2019 || before == 0x2018) continue;
    }
    // The range takes in the apostrophe through a, which is 1 byte for the straight form and 3 for
    // the curly one. Without it the old apostrophe would stay behind the new letter.
    out.push_back(issue(g, "«È» si scrive con l'accento, non con l'apostrofo", {"\u00C8"}, s, e + a));
  }
  // No apostrophe before a masculine noun.
  for (const auto& [s, e] : words) {
    const std::string_view w = t.substr(s, e - s);
    // Finds the first apostrophe in the word and its length, which split the word into the part
    // before it and the noun after it.
    std::size_t at = std::string_view::npos, len = 0;
    for (std::size_t i = 0; i < w.size(); ++i)
      if ((len = apostrophe_at(w, i))) {
        at = i;
        break;
      }
    if (at == std::string_view::npos) continue;
    const std::string_view prefix = w.substr(0, at), noun = w.substr(at + len);
    // "un'amico" splits into "un" and "amico", a lower-case noun that begins with a vowel and ends
    // in o, so "un amico" is suggested. The lower-case test comes before the vowel test, which
    // knows only small letters.
    if (!truncated_form(prefix) || !lower_letters_only(noun) || !it_vowel_or_h(noun) || !noun.ends_with('o')) continue;
    // Nouns in o that keep the apostrophe, such as the feminine "auto" in "un'auto".
    if (noun == "eco" || noun == "auto" || noun == "ecografo" || noun == "autoradio") continue;
    out.push_back(issue(g, "Davanti a un nome maschile «" + std::string(prefix) + "» non vuole l'apostrofo",
                        {std::string(prefix) + " " + std::string(noun)}, s, e));
  }
  // An apostrophe before a feminine noun.
  for (std::size_t k = 0; k + 1 < words.size(); ++k) {
    // The opposite case: "un amica" is two words, and the issue covers both so that "un'amica" can
    // replace them together.
    const auto [fs, fe] = words[k];
    const auto [ns, ne] = words[k + 1];
    if (t.substr(fe, ns - fe) != " ") continue;
    const std::string_view f = t.substr(fs, fe - fs), n = t.substr(ns, ne - ns);
    if (!truncated_form(f) || !lower_letters_only(n) || !it_vowel_or_h(n)) continue;
    if (text::count(n) < 2 || !n.ends_with('a')) continue;
    bool excepted = false;
    // Nouns with these endings are often masculine, or can be, in spite of the final a: "un
    // artista" and "un enigma" are correct as they stand.
    for (std::string_view end : {"ista", "ita", "ota", "eta", "cida", "ma", "nauta", "iatra", "arca"})
      excepted = excepted || n.ends_with(end);
    // Whole words that are excepted: some, such as "ha", are not feminine nouns, and others can
    // refer to a man, as "acrobata" does.
    for (std::string_view x : {"ha", "una", "alfa", "omega", "acrobata", "autodidatta"}) excepted = excepted || n == x;
    if (excepted) continue;
    out.push_back(issue(g, "Davanti a un nome femminile si scrive «" + std::string(f) + "'», con l'apostrofo",
                        {std::string(f) + "'" + std::string(n)}, fs, ne));
  }
}

// An empty gap gives false, so words that touch are not treated as separated by a space. Besides
// the plain space only the no-break space counts; a tab or any punctuation fails.
bool gap_of_spaces(std::string_view g) {
  if (g.empty()) return false;
  for (std::size_t i = 0; i < g.size();) {
    const char32_t c = text::next(g, i);
    if (c != U' ' && c != 0xA0) return false;
  }
  return true;
}

bool letters_only(std::string_view w) {
  if (w.empty()) return false;
  for (std::size_t i = 0; i < w.size();)
    if (!text::is_alpha(text::next(w, i))) return false;
  return true;
}

// Words that normally have a comma before them in Polish. They are compared as typed, so a
// capitalised one at a sentence start does not match.
constexpr std::string_view kPlConjunctions =
    "że aby gdyż żeby jeśli który która które ponieważ jeżeli gdyby lecz którego której któremu którą którym których "
    "którymi którzy";
// Words after which the conjunction needs no comma of its own, as in "mimo że" or "i że", where a
// comma, if needed, goes before the pair.
constexpr std::string_view kPlNoComma =
    "i a oraz lub albo ani czy bądź ale lecz bo że aby żeby by niż jak jako niby tylko nawet właśnie zwłaszcza "
    "szczególnie głównie częściowo jedynie wyłącznie chyba mianowicie przynajmniej również także też dopiero jeszcze "
    "już zaś więc zatem toteż przecież chociaż choć choćby gdy kiedy jeśli jeżeli gdyby skoro zanim dopóki póki aż co "
    "tak mimo pomimo wtedy teraz dziś dzisiaj podczas tym bardziej warunkiem wypadek zamiast byle lada wiadomo "
    "obojętnie jedno wszystkim może pewnie prawdopodobnie zapewne dlatego tyle dość ponieważ gdyż lecz albowiem oto no";
// Used only in front of the forms of "który". In "dom, w którym" the comma belongs before the
// preposition, so none is missing between the two words.
constexpr std::string_view kPlPrepositions =
    "w we z ze na do od ode o u po za przed przede przez przeze przy nad nade pod pode dla bez beze ku między "
    "pomiędzy wśród spośród spod spoza sprzed znad zza poza ponad poprzez dzięki według wobec oprócz prócz obok koło "
    "około wokół dookoła naprzeciw naprzeciwko wzdłuż wewnątrz zewnątrz względem przeciw przeciwko wbrew wskutek śród "
    "wedle pośród ponad niedaleko blisko";
// Compared in lower case, unlike the Polish list. The words "хотя", "потому" and "оттого" are not
// here, because they depend on the next word and are tested in the code.
constexpr std::string_view kRuPlain =
    "что если чтобы поскольку который которая которое которые которой которым котором которую которых которого "
    "которому которыми";
constexpr std::string_view kRuNoComma =
    "и а но да или либо ни не же ли бы б то только лишь именно даже особенно потому оттого поэтому так затем тем того "
    "ввиду вследствие несмотря благодаря прежде раньше мере пор чем будто словно точно как если хотя хоть чтобы что "
    "кто где когда почему зачем куда откуда сколько разве неужели вот вон ну уже это просто чуть мол ведь вроде тоже "
    "также ещё еще всё все почти вовсе ой ах эх ох ага нет конечно наверное может пусть лучше условии случае того ради "
    "раз покуда пока после перед лишь едва чуть дабы кабы коли ежели абы вдруг иначе причём причем притом зато однако "
    "тогда сейчас теперь сначала сперва иногда часто всегда никогда т др";
// A preposition belongs to the clause it opens: in "дом, в котором" the comma stands before "в",
// so the pair "в котором" is not reported.
constexpr std::string_view kRuPrepositions =
    "в во на с со к ко о об обо от ото до из изо за по под подо над надо при про без безо для у через чрез между меж "
    "среди из-за из-под около возле вокруг мимо против вместо кроме сквозь вдоль внутри вне после перед пред ради "
    "благодаря согласно вопреки навстречу насчёт насчет ввиду вследствие посредством путём путем относительно "
    "касательно вслед ко подле близ внутрь поверх";

void missing_commas(const GrammarTexts& g, std::string_view t, std::vector<ProofIssue>& out) {
  const bool polish = g.language == ProofLanguage::Polish;
  const auto words = split_words(t);
  // Starts at the second word, because the rule always looks back at a previous one. The first
  // word of the text can't lack a comma.
  for (std::size_t k = 1; k < words.size(); ++k) {
    const auto [ps, pe] = words[k - 1];
    const auto [cs, ce] = words[k];
    const std::string_view p = t.substr(ps, pe - ps), c = t.substr(cs, ce - cs), gap = t.substr(pe, cs - pe);
    const std::string lc = text::lower(c);
    bool conjunction;
    if (polish) {
      conjunction = in_list(kPlConjunctions, c);
    } else {
      conjunction = in_list(kRuPlain, lc);
      const std::string next = k + 1 < words.size() ? text::lower(t.substr(words[k + 1].first,
                                                                          words[k + 1].second - words[k + 1].first))
                                                    : std::string();
      // "хотя бы" means "at least" and takes no comma by itself, while "хотя" alone opens a
      // clause.
      if (lc == "хотя") conjunction = next != "бы";
      // "потому что" counts as one conjunction, with the comma before "потому". If there is no
      // next word, next is empty and the && stops before words[k + 1] is read. The "что" that
      // follows is not reported again, because "потому" and "оттого" are in kRuNoComma.
      if (lc == "потому" || lc == "оттого")
        conjunction = next == "что" && gap_of_spaces(t.substr(ce, words[k + 1].first - ce));
    }
    // Only spaces may lie between the two words, so a comma, dash or bracket already there rules
    // the issue out. A previous token with digits, a hyphen or an apostrophe does so too.
    if (!conjunction || !gap_of_spaces(gap) || !letters_only(p)) continue;
    const std::string lp = text::lower(p);
    if (in_list(polish ? kPlNoComma : kRuNoComma, lp)) continue;
    if (!polish && in_list(kRuPrepositions, lp)) continue;
    if (polish && c.size() > 4 && c.starts_with("któr") && (in_list(kPlPrepositions, lp) || lp == "to")) continue;
    // The range begins at the end of the previous word, so the old space is replaced as well:
    // "wiem że" becomes "wiem, że".
    out.push_back(issue(g,
                        polish ? "Brak przecinka przed \u201E" + std::string(c) + "\u201D"
                               : "Возможно, пропущена запятая перед \u00AB" + std::string(c) + "\u00BB",
                        {", " + std::string(c)}, pe, ce));
  }
}

// A letter outside the vowel list counts as a consonant. Digits and signs are neither, so they do
// not trigger the rule below.
bool pl_is_consonant(char32_t c) {
  return text::is_alpha(c) &&
         std::u32string_view(U"aeiouyáéíóöúüąę").find(text::lower_first(c)) == std::u32string_view::npos;
}

// Looks at one-letter prepositions and the start of the next word, and suggests the longer form
// where the sounds would be hard to say together. Only the preposition is in the range, so the
// next word stays as it is.
void polish_we_ze(const GrammarTexts& g, std::string_view t, std::vector<ProofIssue>& out) {
  const auto words = split_words(t);
  for (std::size_t k = 0; k + 1 < words.size(); ++k) {
    const auto [ps, pe] = words[k];
    const auto [ns, ne] = words[k + 1];
    const std::string_view p = t.substr(ps, pe - ps), gap = t.substr(pe, ns - pe);
    if (gap != " " && gap != "\u00A0") continue;
    if (p != "w" && p != "W" && p != "z" && p != "Z") continue;
    const std::string l = text::lower(t.substr(ns, ne - ns));
    const auto lc = text::decode(l);
    std::string form;
    if (p == "w" || p == "W") {
      // Needs a w followed by a consonant: "w Wrocławiu" gets "we", but "w wodzie" has a vowel
      // second and passes. "mnie" is a fixed case.
      if ((lc.size() >= 2 && lc[0] == U'w' && pl_is_consonant(lc[1])) || l == "mnie") form = "we";
    } else {
      // These letters need a consonant after them: "z zdjęcia" gets "ze", while in "z zupy" a
      // vowel follows and the short form stays.
      const bool a = lc.size() >= 2 && std::u32string_view(U"zśźż").find(lc[0]) != std::u32string_view::npos &&
                     pl_is_consonant(lc[1]);
      // sz is one sound, so the letter after it decides: "z szkoły" has a k there and gets "ze",
      // while "z szafy" has an a and passes. After a plain s the second letter decides, as in "z
      // stołu".
      const bool b = lc.size() >= 2 && lc[0] == U's' &&
                     ((lc[1] != U'z' && pl_is_consonant(lc[1])) || (lc[1] == U'z' && lc.size() >= 3 && pl_is_consonant(lc[2])));
      if (a || b || l == "mną") form = "ze";
    }
    if (form.empty()) continue;
    std::string suggestion = form;
    // Both forms begin with an ASCII letter, for which subtracting 32 gives the capital, so "W"
    // leads to "We".
    if (p == "W" || p == "Z") suggestion[0] = char(suggestion[0] - 32);
    out.push_back(issue(g, "Przed tym słowem piszemy \u201E" + form + "\u201D", {suggestion}, ps, pe));
  }
}

// Turkish doubles many words to form adverbs, as in "yavaş yavaş", so repeating one of these is
// not an issue. Entries are in lower case, like the word compared with them.
constexpr std::string_view kTrReduplications =
    "yavaş hızlı koşa güle adım kara tıkır şakır akın ağır açık ayrı bire bir boş bölük buram cana can cılk çifter "
    "çit dalga damla deste didik dizi dolu deste döne eğri enine epey fıkır fırıl gece gıcır gide günü güzel halk "
    "harıl hık hım horul ılık ışıl için içten iğne iri iyiden iyi kaba kaç kat kaynar kelli kese kıtır kıvrım koca "
    "kol kucak kütür mırıl öbek parça patır pıtır sabah salına salkım sap sara sarı serin sıra sırım sıkı sırılsıklam "
    "tane teker tek tıpış top tutam uzun üçer üst yalan yana yan yarım yer yudum yığın yürekten yüz zaman zor";
constexpr std::string_view kTrAbbreviations =
    "vb vs vd bkz bknz ör örnek mad md s sf sn dk sa yy m km cm mm gr kg mg dr prof doç yrd av ist ank izm cad sok "
    "mah apt no tel faks tl kr krş a.ş ltd şti t.c tbmm meb möt mö ms";

}  // namespace

// Turkish has two pairs of i, with and without a dot, which general case mapping does not keep
// apart: "istanbul" must become "İstanbul" and "ısı" must become "Isı". Other letters use the
// general mapping.
std::string turkish_capitalize(std::string_view w) {
  if (w.empty()) return {};
  std::size_t i = 0;
  const char32_t c = text::next(w, i);
  std::string out;
  if (c == U'i') text::append(out, U'İ');
  else if (c == U'ı') out += 'I';
  else
    for (char32_t u : text::upper_char(c)) text::append(out, u);
  out += w.substr(i);
  return out;
}

namespace {

// The counterpart of issue for Turkish, which has no GrammarTexts row to take the language from.
ProofIssue tr_issue(std::string message, std::vector<std::string> suggestions, std::uint64_t s, std::uint64_t e) {
  return ProofIssue{std::move(message), std::move(suggestions), s, e, IssueKind::Grammar, ProofLanguage::Turkish};
}

std::vector<ProofIssue> turkish_grammar(std::string_view t, bool sentence_start) {
  std::vector<ProofIssue> out;
  const auto words = split_words(t);
  // 1. Repeated words.
  for (std::size_t k = 0; k + 1 < words.size(); ++k) {
    const auto [as, ae] = words[k];
    const auto [bs, be] = words[k + 1];
    const std::string_view gap = t.substr(ae, bs - ae);
    // Only spaces and tabs may separate the two words, so a repetition across a comma or a line
    // break is not reported.
    if (gap.find_first_not_of(" \t") != std::string_view::npos) continue;
    const std::string la = text::lower(t.substr(as, ae - as));
    if (la != text::lower(t.substr(bs, be - bs)) || in_list(kTrReduplications, la)) continue;
    // Unlike the shared rule, this marks just the second word and offers no replacement text.
    out.push_back(tr_issue("Yinelenen sözcük", {}, bs, be));
  }
  // 2. Space before punctuation and extra spaces, in one pass.
  std::size_t prev_at = 0;
  char32_t prev = 0;
  bool first = true;
  // One pass serves both rules. The previous character and its offset are kept, so an issue about
  // a mark can start at the space before it.
  for (std::size_t i = 0; i < t.size();) {
    const std::size_t at = i;
    const char32_t c = text::next(t, i);
    // A full stop followed by another one is let through, so " ..." is not reported. The six marks
    // are one byte long, which is why the range can end at at + 1.
    if (!first && prev == U' ' && std::u32string_view(U"!,.:;?").find(c) != std::u32string_view::npos &&
        !(c == U'.' && i < t.size() && t[i] == '.')) {
      std::string mark;
      text::append(mark, c);
      out.push_back(tr_issue("Noktalama işaretinden önce boşluk bırakılmaz", {mark}, prev_at, at + 1));
    }
    // True only for the first space of a run, since the spaces after it have a space as prev.
    if (c == U' ' && i < t.size() && t[i] == ' ' && (first || prev != U' ')) {
      // end runs to the end of the spaces, so the whole run is replaced by one space.
      // double_spaces covers only the first two.
      std::size_t end = at;
      while (end < t.size() && t[end] == ' ') ++end;
      out.push_back(tr_issue("Fazladan boşluk", {" "}, at, end));
    }
    prev = c;
    prev_at = at;
    first = false;
  }
  // 3. Commas around conjunctions.
  for (std::size_t k = 0; k < words.size(); ++k) {
    const auto [cs, ce] = words[k];
    const std::string l = text::lower(t.substr(cs, ce - cs));
    // Turkish writes no comma next to these conjunctions, so one found in the gap before the word
    // is reported by itself, with an empty text as replacement.
    if (k > 0 && in_list("ve de da veya yahut velev veyahut", l)) {
      const std::size_t pe = words[k - 1].second;
      // find counts from the start of the gap, so pe has to be added to get an offset in t.
      const std::size_t comma = t.substr(pe, cs - pe).find(',');
      if (comma != std::string_view::npos)
        out.push_back(tr_issue("'" + l + "' bağlacından önce virgül konulmaz", {""}, pe + comma, pe + comma + 1));
    }
    // This list is longer than the one above: words such as "hem", "ne" and "ister" may have a
    // comma before them, as in "hem sen, hem ben", but not after.
    if (k + 1 < words.size() && in_list("ve ne ya de da hem veya yahut gerek ister veyahut", l)) {
      const std::size_t ns = words[k + 1].first;
      const std::size_t comma = t.substr(ce, ns - ce).find(',');
      if (comma != std::string_view::npos)
        out.push_back(tr_issue("'" + l + "' bağlacından sonra virgül konulmaz", {""}, ce + comma, ce + comma + 1));
    }
  }
  // 4. Capitals at sentence starts.
  for (std::size_t k = 0; k < words.size(); ++k) {
    const auto [s, e] = words[k];
    const std::string_view w = t.substr(s, e - s);
    bool starts;
    if (k == 0) {
      starts = sentence_start;
    } else {
      const auto [ps, pe] = words[k - 1];
      // The gap is trimmed so that its last character can be tested. An opening quote after the
      // space then comes last, and the word is not taken as a sentence start.
      const std::string gap = text::trim_space(t.substr(pe, s - pe));
      // The emptiness test must come first, because back() is not allowed on an empty string. An
      // ellipsis, or an abbreviation such as "Dr." before the gap, does not begin a new sentence.
      starts = !gap.empty() && (gap.back() == '.' || gap.back() == '!' || gap.back() == '?') &&
               gap.find("...") == std::string::npos && !in_list(kTrAbbreviations, text::lower(t.substr(ps, pe - ps)));
    }
    std::size_t i = 0;
    if (starts && text::is_small(text::next(w, i)))
      out.push_back(tr_issue("Cümle büyük harfle başlar", {turkish_capitalize(w)}, s, e));
  }
  // Orders by start and then by end. Issues with the same range stay in the order of the rules.
  std::stable_sort(out.begin(), out.end(), [](const ProofIssue& a, const ProofIssue& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  return out;
}

}  // namespace

// Words are runs of letters, digits, apostrophes and hyphens, and trim_word_ranges then adjusts
// the runs. A full stop is not a word character, so "т.е" gives two words. The rules in this file
// rely on these byte ranges being in text order.
std::vector<WordRange> split_words(std::string_view t) {
  auto word_char = [](char32_t c) {
    // The bit 0x20 folds ASCII capitals onto small letters, so one range test serves both cases.
    // It is used only below 0x80, where that holds.
    return (c < 0x80 && (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9'))) ||
           (c >= 0xAA && text::is_alpha(c)) || (c > 0xB1 && text::is_numeric(c)) || c == 0x27 || c == 0x2019 ||
           c == '-';
  };
  return trim_word_ranges(t, text::runs_of(t, word_char));
}

// Turkish leaves first, because texts_of has no row for it and the null check would return an
// empty result.
std::vector<ProofIssue> module_grammar_issues(ProofLanguage language, std::string_view t, bool sentence_start) {
  if (language == ProofLanguage::Turkish) return turkish_grammar(t, sentence_start);
  const GrammarTexts* g = texts_of(language);
  // A language without a row gives no issues, which a caller can't tell from a text in which
  // nothing was found.
  if (!g) return {};
  std::vector<ProofIssue> out;
  repeated_words(*g, t, out);
  space_before_punctuation(*g, t, out);
  double_spaces(*g, t, out);
  sentence_capitals(*g, t, sentence_start, out);
  // The comma lists exist only for Polish and Russian, and missing_commas takes each language
  // other than Polish as Russian, so this condition must not be widened on its own.
  if (language == ProofLanguage::Polish || language == ProofLanguage::Russian) missing_commas(*g, t, out);
  if (language == ProofLanguage::Polish) polish_we_ze(*g, t, out);
  // Italian uses its own doubled-mark rule in place of the shared one, so a run of marks is not
  // reported by both.
  if (language == ProofLanguage::Italian) {
    italian_doubled_punctuation(*g, t, out);
    italian_word_rules(*g, t, out);
  } else {
    repeated_punctuation(*g, t, out);
  }
  // The rules above append one after another, so the list must be sorted by position here. Being
  // stable, the sort keeps the rule order for equal ranges.
  std::stable_sort(out.begin(), out.end(), [](const ProofIssue& a, const ProofIssue& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  return out;
}

}  // namespace tavix::word::proof
