// The spelling suggestion engine of the language modules, run with the
// Italian, Portuguese and Polish profiles: case forms -> letter-group
// variants -> replacement pairs -> word splits -> single edits -> (when too
// few good candidates) an n-gram scan of the entry list -> ranking by
// score, recased to the typed word.
#include <algorithm>
#include <functional>

#include "common/text/white_space.h"
#include "word/proof/detail/word_helpers.h"
#include "word/proof/dict/candidates.h"
#include "word/proof/detail/text.h"
#include "word/proof/proof.h"

namespace tavix::word::proof {
namespace {

// A change of the last letter that costs `final_pair_score` instead of the usual replacement
// score. It works in one direction: with t to d listed, d to t stays an ordinary replacement.
struct FinalPair {
  char32_t written, replacement;
};

// The settings that make one engine behave differently per language. Several profiles fill it by
// position, so a field added or moved before `final_pairs` would shift their values; later fields
// keep the defaults given here. Lower scores rank first throughout.
struct SuggestProfile {
  std::vector<std::string_view> split_heads;
  std::vector<std::string_view> split_tails;  // looked up by byte length
  // Used only when the dictionary's own TRY line yields no small letter.
  std::u32string_view fallback_alphabet;
  // Chooses the strict entry functions in `Engine`, for direct and for tested candidates alike.
  bool strict_masks = false;
  // Lets candidates of equal score be ordered by where they first differ from the typed word;
  // otherwise the order of entry decides alone.
  bool divergence_tiebreak = true;
  std::vector<FinalPair> final_pairs;
  std::uint32_t final_pair_score = 3;
  // Czech and Indonesian: splits at every boundary without lists, a
  // keyboard-neighbour step from the KEY line, and a capped, sorted
  // alphabet without fallback.
  bool split_every_boundary = false;
  // For a split whose two halves have at least three letters each and match no list.
  std::uint32_t split_plain_score = 18;
  // Read only together with `split_every_boundary`, when one half has fewer than three letters.
  std::uint32_t split_short_score = 17;
  std::uint32_t key_neighbour_score = 0;  // 0: no keyboard step
  std::size_t alphabet_limit = 0;         // 0: no cap, no sorting
  // Russian: built-in letter groups and replacements in place of the
  // dictionary's MAP and REP, sorted alternatives, a cheap е/ё change, and
  // the preposition rule of the split step.
  std::vector<std::vector<char32_t>> groups;  // empty: the dictionary's MAP
  std::vector<std::pair<std::string, std::string>> replacements;  // empty: REP
  // This flag, not the emptiness of the two lists, decides whether the profile's tables or the
  // dictionary's are read, and it switches both at once.
  bool builtin_tables = false;
  std::uint32_t rep_score = 10;
  // Bounds the letter-group variants: with k choices per letter their number grows as a power of
  // this limit.
  std::size_t max_substitutions = 4;
  bool alternatives_sorted = false;
  bool yo_cheap = false;
  std::vector<std::string_view> prepositions;
  std::vector<std::string_view> infinitive_endings;
  // Applies to prepositions of one or two letters. At 17 such a split ranks behind every single
  // edit and does not count as a good candidate.
  std::uint32_t preposition_score = 17;
};

// Built on first use and shared by all calls; the engine keeps only a reference to it. The same
// holds for the other profile functions.
const SuggestProfile& italian_profile() {
  static const SuggestProfile p{
      {"a",     "e",     "è",     "di",    "da",    "in",    "con",   "su",    "per",    "tra",   "fra",
       "che",   "chi",   "cui",   "non",   "si",    "ci",    "vi",    "ne",    "più",    "meno",  "molto",
       "tanto", "come",  "dove",  "quando", "mai",  "qui",   "qua",   "lì",    "là",     "ogni",  "altro",
       "tutto", "questo", "quello", "bene", "male", "anche", "ancora", "sempre", "già",   "poi",   "ed",
       "od",    "ad",    "un",    "uno",   "una",   "il",    "lo",    "la",    "i",      "gli",   "le",
       "del",   "al",    "dal",   "nel",   "sul",   "col",   "pel",   "allo",  "dello",  "nello", "sullo",
       "della", "alla",  "dalla", "nella", "sulla", "degli", "agli",  "dagli", "negli",  "sugli", "delle",
       "alle",  "dalle", "nelle", "sulle", "dei",   "ai",    "dai",   "nei",   "sui",    "coi"},
      {"mi", "ti", "si", "ci", "vi", "ne", "lo", "la", "li", "le", "me", "te", "è", "gli", "lui", "lei", "noi",
       "voi", "che", "loro", "cosa", "come", "dove"},
      U"aeiortnslcdupmghfbqvàèéìòóùz",
      false,
      true,
      {}};
  return p;
}

const SuggestProfile& portuguese_profile() {
  static const SuggestProfile p{
      {"a",      "o",       "e",      "é",        "de",      "do",       "da",      "dos",   "das",   "em",
       "no",     "na",      "nos",    "nas",      "por",     "para",     "com",     "sem",   "sob",   "sobre",
       "ao",     "aos",     "à",      "às",       "que",     "se",       "não",     "como",  "mas",   "mais",
       "já",     "até",     "entre",  "contra",   "perante", "desde",    "após",    "ante",  "durante",
       "mediante", "segundo", "conforme", "salvo", "fora",   "onde",     "quando",  "bem",   "mal",   "pois",
       "logo",   "portanto", "porém", "todavia",  "contudo", "assim",    "tão",     "tanto", "tudo",  "nada",
       "algo",   "cada",    "outro",  "mesmo",    "próprio", "ainda",    "tampouco", "quase", "talvez", "nunca",
       "sempre"},
      {"o",   "a",   "me",  "te",  "se",  "os",  "as",  "ti",   "si",   "eu",   "tu",   "de",   "em",
       "é",   "lhe", "nos", "vos", "ele", "ela", "mim", "que",  "lhes", "eles", "elas", "isso", "isto", "aquilo"},
      U"aeiousrntmdlcpvgqbzfhjxçãõáéíóúâêôkw",
      true,
      true,
      {}};
  return p;
}

// Differs from the Italian profile in using strict entry, in ignoring the point of divergence, and
// in the final pairs: a word typed with a last t for d gets the d form at score 3.
const SuggestProfile& polish_profile() {
  static const SuggestProfile p{
      {"a",  "i",  "o",  "u",   "w",   "z",   "we",   "ze",  "na",  "po",  "do",  "od",    "za",   "co",   "to",
       "nie", "jak", "tak", "przy", "bez", "pod", "nad", "dla", "że", "by",  "czy", "już",  "ani",  "przed",
       "przez", "przede", "ku", "aż", "bo", "ten", "ta", "te", "tym", "tej", "też", "jest", "ode", "beze", "nade"},
      {"mi", "mu", "ci", "go", "je", "im", "by", "no", "ją", "nam", "wam", "że", "jej", "ich", "się", "cię", "mnie",
       "tobie"},
      U"aioeznrwcysptkmdłuljągbhęśćóżfńźvqx",
      true,
      false,
      {{U'k', U'g'}, {U'p', U'b'}, {U't', U'd'}}};
  return p;
}

const SuggestProfile& russian_profile() {
  static const SuggestProfile p = [] {
    SuggestProfile r;
    r.split_heads = {"не", "ни", "в",  "во", "на",  "с",   "со", "к",   "ко",  "о",   "об",  "обо", "от",  "ото",  "до",
                     "из", "изо", "за", "по", "под", "над", "при", "про", "без", "для", "у",  "а",   "и",   "но",   "да",
                     "же", "как", "так", "то", "что", "уже", "еще", "ещё", "все", "всё", "потому", "чтобы", "это"};
    r.split_tails = {"ж", "б", "ли", "же", "бы", "что"};
    r.fallback_alphabet = U"оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё";
    r.strict_masks = false;
    r.divergence_tiebreak = false;
    // The order matters, because `letter_key` takes the first group that holds a letter. "и" is
    // found in "еия" and gets the key "е", while "ы" is found only in the last group and keeps the
    // key "ы", so these two do not count as close in the distance.
    for (std::u32string_view g : {U"её", U"оа", U"еия", U"зс", U"дт", U"бп", U"вф", U"гк", U"жш", U"ьъ", U"еэ", U"ыи"})
      r.groups.emplace_back(g.begin(), g.end());
    // Most pairs stand in both directions since either spelling may be the wrong one; the "жы" to
    // "жи" kind runs one way only. Each pair changes one place per candidate.
    r.replacements = {{"жы", "жи"},   {"шы", "ши"},   {"чя", "ча"},     {"щя", "ща"},   {"чю", "чу"},   {"щю", "щу"},
                      {"тся", "ться"}, {"ться", "тся"}, {"сч", "щ"},     {"щ", "сч"},    {"нн", "н"},    {"н", "нн"},
                      {"сс", "с"},    {"с", "сс"},    {"лл", "л"},      {"л", "лл"},    {"тт", "т"},    {"т", "тт"},
                      {"мм", "м"},    {"м", "мм"},    {"рр", "р"},      {"р", "рр"},    {"ье", "ъе"},   {"ъе", "ье"},
                      {"раст", "рост"}, {"рост", "раст"}, {"лож", "лаг"}, {"лаг", "лож"}, {"аст", "авст"}, {"уст", "увст"},
                      {"лнц", "лц"},  {"лц", "лнц"},  {"сн", "стн"},    {"стн", "сн"},  {"зн", "здн"},  {"здн", "зн"},
                      {"ц", "тс"},    {"тс", "ц"}};
    r.builtin_tables = true;
    r.rep_score = 9;
    r.max_substitutions = 3;
    r.alternatives_sorted = true;
    r.yo_cheap = true;
    r.prepositions = {"в",  "с",  "к",  "о",  "у",   "во",  "на",  "со",  "ко",  "об",  "от",  "до",
                      "из", "за", "по", "обо", "ото", "изо", "под", "над", "при", "про", "без", "для"};
    // Endings that stop a preposition from being split off, since a preposition is not followed by
    // an infinitive.
    r.infinitive_endings = {"ть", "ти", "чь", "ться"};
    return r;
  }();
  return p;
}

const SuggestProfile& croatian_profile() {
  static const SuggestProfile p{
      {"a", "ali", "i", "ili", "da", "do", "od", "na", "ne", "ni", "o", "po", "pod", "pri", "sa", "s", "se", "su",
       "u", "uz", "za", "iz", "je", "će", "bi", "bih", "što", "koji", "koja", "koje", "kao", "kad", "dok", "bez",
       "pred", "nad"},
      {"i", "a", "u", "je", "su", "se", "ga", "mi", "ti", "mu", "ih", "im", "li", "bi", "na", "za", "od", "do", "joj",
       "će", "ću", "bih"},
      U"aeiourntsjkvlmdpbgczčćšžđfh",
      false,
      true,
      {}};
  return p;
}

const SuggestProfile& czech_profile() {
  static const SuggestProfile p = [] {
    SuggestProfile c;
    // With no fallback, a dictionary without small letters in TRY leaves the alphabet empty, and
    // the insertion and replacement steps then produce nothing.
    c.fallback_alphabet = U"";
    c.strict_masks = true;
    c.divergence_tiebreak = true;
    c.split_every_boundary = true;
    c.split_plain_score = 12;
    c.key_neighbour_score = 13;
    c.alphabet_limit = 128;
    return c;
  }();
  return p;
}

// The scale behind the ranking. Candidates below `kGoodLimit` count as good, so a replacement at
// 16 does and a plain split at 18 does not. Scan results start from 20 and therefore come after
// the single edits and the splits.
constexpr std::uint32_t kSplitListed = 12, kSwap = 14, kDelete = 15,
                        kInsert = 15, kReplace = 16, kGoodLimit = 17, kScanBase = 20;
// `kScanSlots` caps the entries kept for expansion and `kVariantLimit` the letter-group variants,
// which bounds the work for long words.
constexpr std::size_t kScanSlots = 48, kVariantLimit = 4096;

bool suggest_space(char32_t c) { return utf8::is_unicode_space(c); }

// The state of one request, passed through all the steps. It refers to the dictionary and the
// profile without owning them, so it must not outlive the call.
struct Engine {
  const HunspellDictionary& d;
  const SuggestProfile& p;
  std::string lower;
  // The request's candidates: the plain list, or with `strict_masks` the
  // strict one, which also refuses no-suggest words.
  SuggestionCandidates list;

  // A text the engine found itself, entered without the seen set: checked
  // first with `strict_masks`.
  void insert_direct(const std::string& t, std::uint32_t score) {
    if (p.strict_masks) accept_candidate(list, t, score);
    else enter_candidate(list, t, score);
  }
  // The qualified name in the plain branch is needed: inside the struct, the member hides the
  // namespace function of the same name.
  void add_candidate(const std::string& t, std::uint32_t score) {
    if (p.strict_masks) add_candidate_strict(list, t, score);
    else proof::add_candidate(list, t, score);
  }

  const std::vector<std::vector<char32_t>>& groups() const { return p.builtin_tables ? p.groups : d.map(); }
  std::vector<char32_t> alternatives(char32_t c) const {
    std::vector<char32_t> out = letter_variants(c, groups());
    if (p.alternatives_sorted) {
      // `unique` removes only neighbours, so the sort has to come first. A letter such as "е"
      // stands in three Russian groups, and a repeated alternative would use up variant slots.
      std::sort(out.begin(), out.end());
      out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return out;
  }
  // Reduces a letter to a representative, the first member of the first group containing it, so
  // two letters are close when their keys are equal. A letter in no group is its own key, in lower
  // case.
  char32_t letter_key(char32_t c) const {
    const char32_t l = text::lower_first(c);
    for (const auto& g : groups())
      if (!g.empty() && std::find(g.begin(), g.end(), l) != g.end()) return g[0];
    return l;
  }
};

// Edit distance in half steps: 2 for an insertion, deletion, replacement or swap of neighbours, 1
// for letters with the same key, 0 for equal letters. With e and è grouped, "caffè" is 1 from
// "caffe", and "casa" is 2 from "csaa". Only results up to 4 matter to the caller, so everything
// above is reported as 5.
std::uint32_t weighted_distance(const Engine& e, const std::vector<char32_t>& f, const std::vector<char32_t>& c) {
  const std::size_t n = c.size();
  std::vector<std::uint32_t> prev2(n + 1), prev(n + 1), cur(n + 1);
  // The row for an empty form: reaching the first j letters takes j insertions at 2 each.
  for (std::size_t j = 0; j <= n; ++j) prev[j] = std::uint32_t(2 * j);
  for (std::size_t i = 1; i <= f.size(); ++i) {
    cur[0] = std::uint32_t(2 * i);
    std::uint32_t row_min = ~0u;
    for (std::size_t j = 1; j <= n; ++j) {
      const std::uint32_t sub =
          f[i - 1] == c[j - 1] ? 0 : (e.letter_key(f[i - 1]) == e.letter_key(c[j - 1]) ? 1 : 2);
      std::uint32_t v = std::min({prev[j] + 2, cur[j - 1] + 2, prev[j - 1] + sub});
      // A swap looks back two rows, which is why `prev2` is kept. The test on i and j keeps the
      // indices in range and keeps the still unset first `prev2` from being read.
      if (i > 1 && j > 1 && f[i - 1] == c[j - 2] && f[i - 2] == c[j - 1]) v = std::min(v, prev2[j - 2] + 2);
      cur[j] = v;
      row_min = std::min(row_min, v);
    }
    // When every cell of a row is above 4 no later row can come back to 4, so the rest is skipped.
    // With n at 0 the inner loop sets no minimum, hence the extra test.
    if (n > 0 && row_min > 4) return 5;
    prev2 = prev;
    prev = cur;
  }
  return std::min<std::uint32_t>(prev[n], 5);
}

// Each step enters candidates with a score into one list, and only the last step orders, recases
// and cuts them. The steps work on the lower-case word; the typed text is kept for the case
// pattern and for comparing results. The order of the steps is significant, because the sequence
// of entry breaks ties between equal scores.
std::vector<std::string> run_engine(const HunspellDictionary& d, std::string_view word, std::size_t limit,
                                    const SuggestProfile& p) {
  // Step 1.
  const std::string trimmed = text::trim_space(word);
  // Counts characters, not bytes. `n` belongs to the typed text and `N` to its lower-case form,
  // which need not have the same length, so loops over `C` use `N`.
  const std::size_t n = text::count(trimmed);
  if (limit == 0 || n < 1 || n > 40 || d.stem_count() == 0) return {};
  // Blanks at the ends are trimmed already, so one found here lies between two words, and such
  // input gets no suggestions.
  for (std::size_t i = 0; i < trimmed.size();)
    if (suggest_space(text::next(trimmed, i))) return {};
  Engine e{d, p, text::lower(trimmed), {}};
  // The list borrows the dictionary for this call only.
  e.list.word = e.lower;
  // A shared pointer with an empty owner: it points at `d` but holds no count and deletes nothing.
  // It must not be kept beyond this call.
  e.list.dictionary = SharedDictionary(SharedDictionary(), &d);
  const CasePattern wcase = case_pattern(trimmed);
  const std::vector<char32_t> C = text::decode(e.lower);
  const std::size_t N = C.size();
  // Step 2.
  if (d.check_word(e.lower, d.forbidden_mask()) && e.lower != trimmed) {
    e.insert_direct(e.lower, 0);
  } else {
    const std::string cap = capitalize_first(e.lower);
    if (d.check_word(cap, d.forbidden_mask()) && cap != trimmed) e.insert_direct(cap, 0);
  }
  // Step 3.
  {
    // Worked out once per position, since the recursion below visits the same position many times.
    std::vector<std::vector<char32_t>> alts(N);
    for (std::size_t i = 0; i < N; ++i) alts[i] = e.alternatives(C[i]);
    std::vector<std::pair<std::vector<char32_t>, std::uint32_t>> variants;
    std::vector<char32_t> cur = C;
    // Walks the letters from left to right, first keeping each one and then trying its
    // alternatives, and records a variant when it reaches the end. `subs` counts the letters
    // changed and `cost` adds up their price. The size test on entry makes the whole recursion run
    // out once 4096 variants exist.
    std::function<void(std::size_t, std::size_t, std::uint32_t)> rec = [&](std::size_t i, std::size_t subs,
                                                                           std::uint32_t cost) {
      if (variants.size() > kVariantLimit - 1) return;
      if (i == N) {
        if (subs > 0) variants.emplace_back(cur, cost);
        return;
      }
      rec(i + 1, subs, cost);
      if (subs < p.max_substitutions) {
        const char32_t o = C[i];
        for (char32_t a : alts[i]) {
          const bool oa = o < 0x80, aa = a < 0x80;
          // Adding a missing accent is the cheapest change at 4, dropping a typed one the dearest
          // at 11, and a change within the same kind costs 7. So "coracao" reaches "coração" for
          // 8, with ç and ã at 4 each.
          std::uint32_t c = oa && aa ? 7 : oa ? 4 : aa ? 11 : 7;
          // Cyrillic letters all lie above 0x80, so this replaces the accent rule: 3 between "е"
          // and "ё", and 7 for the rest.
          if (p.yo_cheap) c = (o == U'е' && a == U'ё') || (o == U'ё' && a == U'е') ? 3 : 7;
          cur[i] = a;
          rec(i + 1, subs + 1, cost + c);
          // `cur` is shared by all levels of the recursion, so the letter must be restored before
          // the next alternative or the next return.
          cur[i] = o;
        }
      }
    };
    rec(0, 0, 0);
    // A stable sort keeps the order of generation among equal costs, and that order goes into the
    // entry sequence used for ties.
    std::stable_sort(variants.begin(), variants.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [v, cost] : variants) e.add_candidate(text::encode(v), cost);
  }
  // Step 4.
  for (const auto& [from, to] : p.builtin_tables ? p.replacements : d.rep()) {
    // An empty pattern is found at every position and would not move the search forward, so the
    // loop below would never end.
    if (from.empty()) continue;
    // Each occurrence gives a candidate of its own with the other occurrences untouched. The
    // search resumes after the match, so overlapping ones are not tried.
    for (std::size_t at = e.lower.find(from); at != std::string::npos; at = e.lower.find(from, at + from.size())) {
      // The search runs over bytes, so a hit counts only if it begins and ends between characters.
      if (!text::boundary(e.lower, at) || !text::boundary(e.lower, at + from.size())) continue;
      e.add_candidate(e.lower.substr(0, at) + to + e.lower.substr(at + from.size()), p.rep_score);
    }
  }
  // Step 5.
  for (std::size_t i = 1; i < N; ++i) {
    const std::string head = text::encode(std::vector<char32_t>(C.begin(), C.begin() + std::ptrdiff_t(i)));
    const std::string tail = text::encode(std::vector<char32_t>(C.begin() + std::ptrdiff_t(i), C.end()));
    const std::size_t hn = i, tn = N - i;
    std::uint32_t score = 0;
    const bool preposition =
        std::find(p.prepositions.begin(), p.prepositions.end(), head) != p.prepositions.end();
    bool infinitive = false;
    for (auto end : p.infinitive_endings) infinitive = infinitive || std::string_view(tail).ends_with(end);
    // The first matching rule sets the score, so the order of the branches is the rule. "вделать"
    // is never split after "в", because the tail is an infinitive. "вдом" gets 17 as a short
    // preposition, whereas "под" in "подстолом" has three letters, passes that branch and gets 12
    // from the list of heads. A listed head needs a tail of three letters, and a listed tail a
    // head of three.
    if (preposition && infinitive)
      continue;
    else if (preposition && hn <= 2 && tn > 2)
      score = p.preposition_score;
    else if (p.split_every_boundary)
      score = hn >= 3 && tn >= 3 ? p.split_plain_score : p.split_short_score;
    else if (std::find(p.split_heads.begin(), p.split_heads.end(), head) != p.split_heads.end() && tn > 2)
      score = kSplitListed;
    else if (hn >= 3 && std::find(p.split_tails.begin(), p.split_tails.end(), tail) != p.split_tails.end())
      score = kSplitListed;
    else if (hn >= 3 && tn >= 3)
      score = p.split_plain_score;
    // Zero means that no rule allows a break here. The space makes the candidate a two-word text.
    if (score) e.add_candidate(head + " " + tail, score);
  }
  // The keyboard-neighbour step.
  if (p.key_neighbour_score) {
    std::vector<std::string_view> rows;
    const std::string_view key = d.key();
    std::size_t at = 0;
    // Rows are separated by a bar. An empty KEY line gives one empty row, which has no neighbours
    // and adds nothing; the limit of 32 bounds the work on a long line.
    while (rows.size() < 32) {
      const std::size_t bar = key.find('|', at);
      rows.push_back(key.substr(at, bar == std::string_view::npos ? bar : bar - at));
      if (bar == std::string_view::npos) break;
      at = bar + 1;
    }
    for (auto row : rows) {
      auto rc = text::decode(row);
      if (rc.size() > 128) rc.resize(128);
      // Written as k + 1 below the size because size - 1 would wrap around for an empty row.
      for (std::size_t k = 0; k + 1 < rc.size(); ++k)
        for (std::size_t pos = 0; pos < N; ++pos) {
          if (C[pos] != rc[k] && C[pos] != rc[k + 1]) continue;
          std::vector<char32_t> copy = C;
          // Neighbours work both ways: with "rt" in a row, a typed r becomes t and a typed t
          // becomes r.
          copy[pos] = C[pos] == rc[k] ? rc[k + 1] : rc[k];
          e.add_candidate(text::encode(copy), p.key_neighbour_score);
        }
    }
  }
  // Step 6.
  std::vector<char32_t> alphabet;
  // Capitals are left out since the edits are made to the lower-case word.
  for (char32_t c : text::decode(d.try_chars()))
    if (text::is_small(c)) alphabet.push_back(c);
  if (p.alphabet_limit) {
    // The cut comes before the sort so that the letters listed first in TRY survive, not those
    // with the lowest codes.
    if (alphabet.size() > p.alphabet_limit) alphabet.resize(p.alphabet_limit);
    std::sort(alphabet.begin(), alphabet.end());
    alphabet.erase(std::unique(alphabet.begin(), alphabet.end()), alphabet.end());
  }
  if (alphabet.empty()) alphabet.assign(p.fallback_alphabet.begin(), p.fallback_alphabet.end());
  // Step 7.
  std::vector<char32_t> w;
  for (std::size_t k = 0; k + 1 < N; ++k) {
    // Swapping two equal letters would give back the typed word.
    if (C[k] == C[k + 1]) continue;
    w = C;
    std::swap(w[k], w[k + 1]);
    e.add_candidate(text::encode(w), kSwap);
  }
  for (std::size_t k = 0; k < N; ++k) {
    w = C;
    w.erase(w.begin() + std::ptrdiff_t(k));
    e.add_candidate(text::encode(w), kDelete);
  }
  // Includes position N, which appends a letter after the last one.
  for (std::size_t pos = 0; pos <= N; ++pos)
    for (char32_t l : alphabet) {
      w = C;
      w.insert(w.begin() + std::ptrdiff_t(pos), l);
      e.add_candidate(text::encode(w), kInsert);
    }
  for (std::size_t pos = 0; pos < N; ++pos)
    for (char32_t l : alphabet) {
      if (l == C[pos]) continue;
      w = C;
      w[pos] = l;
      std::uint32_t score = kReplace;
      // Only the last letter is checked against the pairs: "ogrót" to "ogród" scores 3 here, while
      // the same change inside a word scores 16.
      if (pos + 1 == N)
        for (const auto& fp : p.final_pairs)
          if (fp.written == C[pos] && fp.replacement == l) score = p.final_pair_score;
      e.add_candidate(text::encode(w), score);
    }
  // Step 8.
  std::size_t good = 0;
  // `v.first` is the score and `v.second` the sequence number of entry.
  for (const auto& [t, v] : e.list.accepted) good += v.first < kGoodLimit;
  // Reading the entry list is the costly step, so it runs only when the steps before it left fewer
  // good candidates than were asked for.
  if (good < limit && N > 0) {
    std::vector<std::pair<char32_t, char32_t>> pairs;
    std::vector<char32_t> K(N);
    for (std::size_t i = 0; i < N; ++i) K[i] = e.letter_key(C[i]);
    // The pairs are neighbouring letter keys. A space marks the start of the word and cannot be
    // confused with a letter, since input containing spaces was refused. Sorting serves the binary
    // search below, and duplicates are dropped.
    pairs.emplace_back(U' ', K[0]);
    for (std::size_t i = 0; i + 1 < N; ++i) pairs.emplace_back(K[i], K[i + 1]);
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    // Only entries beginning with the typed first letter, one of its group alternatives, or a
    // capital of these are scanned. A wrong first letter outside its groups is therefore not
    // repaired by this step.
    std::vector<char32_t> letters{C[0]};
    for (char32_t a : e.alternatives(C[0])) letters.push_back(a);
    // Fixed before the loop because the loop appends to the same vector; otherwise it would go on
    // to the capitals it has just added.
    const std::size_t base = letters.size();
    for (std::size_t i = 0; i < base; ++i)
      for (char32_t u : text::upper_char(letters[i])) letters.push_back(u);
    // Removes repeated letters so that no prefix is scanned twice.
    std::sort(letters.begin(), letters.end());
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
    // Holds a view of the entry and no copy, so the entry text has to stay alive until the
    // expansion loop is done.
    struct Kept {
      std::string_view text;
      std::int64_t score;
    };
    std::vector<Kept> kept;
    for (char32_t l : letters) {
      std::string prefix;
      text::append(prefix, l);
      auto scan = d.words_from(prefix);
      while (auto entry = scan.read()) {
        // Stopping at the first entry with another prefix relies on entries with the same prefix
        // standing together.
        if (!entry->starts_with(prefix)) break;
        const auto ec = text::decode(*entry);
        const std::size_t m = ec.size();
        std::int64_t shared = 0;
        char32_t before = U' ';
        for (std::size_t k = 0; k < m; ++k) {
          const char32_t key = e.letter_key(ec[k]);
          if (std::binary_search(pairs.begin(), pairs.end(), std::make_pair(before, key))) ++shared;
          before = key;
        }
        if (shared < 2) continue;
        // The subtraction is ordered by size because both lengths are unsigned and would wrap.
        const std::int64_t diff = std::int64_t(N > m ? N - m : m - N);
        // Rewards shared pairs, and charges for pairs that the typed word lacks and for length
        // differences beyond 4. For "parolla" the entry "parola" shares all 6 of its pairs and
        // scores 24. A six-letter entry sharing 3 gets 12 - 9 = 3 and stays; one sharing 2 gets 8
        // - 12 = -4 and is dropped.
        std::int64_t score = 4 * shared - 3 * std::max<std::int64_t>(0, std::int64_t(m) - shared) -
                             2 * std::max<std::int64_t>(0, diff - 4);
        if (score <= 0) continue;
        if (kept.size() < kScanSlots) {
          kept.push_back({*entry, score});
        } else {
          std::size_t low = 0;
          for (std::size_t k = 1; k < kept.size(); ++k)
            if (kept[k].score < kept[low].score) low = k;
          // Once the 48 slots are full, the weakest gives way only to a strictly better entry, so
          // among equals the one read first remains.
          if (score > kept[low].score) kept[low] = {*entry, score};
        }
      }
    }
    // Comparing the text on equal scores fixes the order, and with it the entry sequence,
    // independently of how the slots were filled.
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
      return a.score != b.score ? a.score > b.score : a.text < b.text;
    });
    for (const auto& k : kept) {
      // Entries are stems, so the typed word may be close to an inflected form and not to the
      // entry itself; each form is measured.
      for (const auto& form : d.expand_stem(k.text)) {
        const auto fc = text::decode(form);
        const std::size_t fm = fc.size();
        // A cheap test before the distance: three letters more or fewer cost at least 6, which is
        // over the limit of 4.
        if ((fm > N ? fm - N : N - fm) > 2) continue;
        const std::uint32_t dist = weighted_distance(e, fc, C);
        // The distance is 0 only for equal text, which is excluded, so scores run from 23 for
        // distance 1 to 32 for distance 4.
        if (dist <= 4 && fc != C) e.insert_direct(form, kScanBase + 3 * dist);
      }
    }
  }
  // Step 9.
  struct Ranked {
    const std::string* text;
    std::uint32_t score;
    std::uint64_t sequence;
    std::size_t divergence;
  };
  std::vector<Ranked> ranked;
  for (const auto& [t, v] : e.list.accepted) {
    const auto tc = text::decode(t);
    // Stays at `n` when one text is the beginning of the other, which places such a candidate
    // behind those that differ earlier.
    std::size_t div = n;
    for (std::size_t k = 0; k < std::min(tc.size(), N); ++k)
      if (tc[k] != C[k]) {
        div = k;
        break;
      }
    ranked.push_back({&t, v.first, v.second, div});
  }
  // Lower score first, then, where the profile asks for it, the earlier difference, then the
  // earlier entry.
  std::sort(ranked.begin(), ranked.end(), [&](const Ranked& a, const Ranked& b) {
    if (a.score != b.score) return a.score < b.score;
    if (p.divergence_tiebreak && a.divergence != b.divergence) return a.divergence < b.divergence;
    return a.sequence < b.sequence;
  });
  std::vector<std::string> out;
  for (const auto& r : ranked) {
    std::string s = *r.text;
    // Brings the candidate to the case of the typed word, so "Mlea" yields "Mela". The test on `n`
    // keeps a single capital letter from turning whole suggestions into capitals.
    if (wcase == CasePattern::Initial) s = capitalize_first(s);
    else if (wcase == CasePattern::AllCapitals && n > 1) s = text::upper(s);
    // Recasing can make two candidates equal, or make one equal to the input: for "ROMA" the entry
    // "Roma" turns into "ROMA" and is dropped.
    if (s == trimmed || std::find(out.begin(), out.end(), s) != out.end()) continue;
    out.push_back(std::move(s));
    // Counting after the duplicates are removed lets later candidates fill the places of the
    // dropped ones.
    if (out.size() >= limit) break;
  }
  return out;
}

}  // namespace

// Selects the profile by language. Czech and Indonesian share one, and a language without a
// profile gets an empty list.
std::vector<std::string> module_suggest(ProofLanguage language, const HunspellDictionary& d, std::string_view word,
                                        std::size_t limit) {
  switch (language) {
    case ProofLanguage::Italian:
      return run_engine(d, word, limit, italian_profile());
    case ProofLanguage::Portuguese:
      return run_engine(d, word, limit, portuguese_profile());
    case ProofLanguage::Polish:
      return run_engine(d, word, limit, polish_profile());
    case ProofLanguage::Croatian:
      return run_engine(d, word, limit, croatian_profile());
    case ProofLanguage::Russian:
      return run_engine(d, word, limit, russian_profile());
    case ProofLanguage::Czech:
    case ProofLanguage::Indonesian:
      return run_engine(d, word, limit, czech_profile());
    default:
      return {};
  }
}

}  // namespace tavix::word::proof
