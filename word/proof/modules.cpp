// The language modules' dictionary access and word checks: one slot per
// language, filled on first use (search and load outside the lock), and
// the common screening before any lookup.
#include <array>
#include <mutex>
#include <shared_mutex>

#include "word/proof/detail/text.h"
#include "word/proof/log.h"
#include "word/proof/proof.h"
#include "word/proof/tr/dictionary.h"

namespace tavix::word::proof {

void bump_proof_generation();

namespace {

// The code ends the log target, the name appears in log messages, and the tags are what the file
// search is given; messages quote the first tag.
struct Module {
  ProofLanguage language;
  const char* code;
  const char* name;
  std::vector<std::string> tags;
};

const std::vector<Module>& modules() {
  static const std::vector<Module> m = {
      {ProofLanguage::Turkish, "tr", "Turkish", {"tr_TR", "tr-TR", "tr"}},
      {ProofLanguage::Czech, "cs", "Czech", {"cs_CZ", "cs-CZ", "cs"}},
      {ProofLanguage::Italian, "it", "Italian", {"it_IT", "it_CH", "it-IT", "it"}},
      {ProofLanguage::Croatian, "hr", "Croatian", {"hr_HR", "hr-HR", "hr"}},
      {ProofLanguage::Polish, "pl", "Polish", {"pl_PL", "pl-PL", "pl"}},
      {ProofLanguage::Russian, "ru", "Russian", {"ru_RU", "ru-RU", "ru"}},
      {ProofLanguage::Indonesian, "id", "Indonesian", {"id_ID", "id-ID", "id", "in_ID"}},
      {ProofLanguage::Portuguese, "pt", "Portuguese", {"pt_BR", "pt-BR", "pt"}},
  };
  return m;
}

// Null for a language without a row, such as English or Bulgarian.
const Module* module_of(ProofLanguage l) {
  for (const auto& m : modules())
    if (m.language == l) return &m;
  return nullptr;
}

// An empty pointer means that loading has not been tried since the last reset; a failed attempt
// stores the shared empty dictionary instead.
struct Slot {
  std::shared_mutex lock;
  SharedDictionary dictionary;
};

// Indexed by the enum value, so the array needs one slot for each of the values 0 to 10 and must
// grow with ProofLanguage.
Slot& slot_of(ProofLanguage l) {
  static std::array<Slot, 11> slots;
  return slots[std::size_t(l)];
}

// Stands in when no dictionary can be loaded, so callers get an object to query rather than null.
const SharedDictionary& empty_dictionary() {
  static const SharedDictionary d = std::make_shared<const HunspellDictionary>();
  return d;
}

// Drops only the slot's own reference; a check that still holds the pointer finishes with the old
// dictionary.
void reset_slot(ProofLanguage l) {
  Slot& s = slot_of(l);
  std::unique_lock lock(s.lock);
  s.dictionary.reset();
}

// c | 0x20 folds A-Z onto a-z for a single range test. Both apostrophes count as word characters
// here, and trim_apostrophes takes them off the edges separately.
bool is_word_char(char32_t c) {
  return (c < 0x80 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) || (c >= '0' && c <= '9') ||
         (c >= 0xAA && text::is_alpha(c)) || (c > 0xB1 && text::is_numeric(c)) || c == 0x27 || c == 0x2019;
}

}  // namespace

std::string_view trim_word_edges(std::string_view w) { return text::trim_edges(w, is_word_char); }
std::string_view trim_apostrophes(std::string_view w) {
  return text::trim_edges(w, [](char32_t c) { return c != 0x27 && c != 0x2019; });
}

namespace {
// The edge trimming of the dispatcher's screening: U+2019 counts as
// punctuation here.
std::string_view trim_word_edges_ascii(std::string_view w) {
  return text::trim_edges(w, [](char32_t c) { return text::is_alnum(c) || c == 0x27; });
}

// The dictionary sees the word as written, since case can matter there; the user's words are
// looked up in lower case.
bool known_or_user_word(const HunspellDictionary& d, std::string_view x) {
  return d.check(x) || is_user_word(text::lower(x));
}

// Every piece between hyphens passes: the check of the hyphen-joined words.
bool check_hyphen_parts(const HunspellDictionary& d, std::string_view w) { return !compound_has_unknown_part(d, w); }

// The whole piece must equal a clitic, ignoring ASCII case; a word merely ending in one does not
// match.
bool is_id_clitic(std::string_view p) {
  for (std::string_view c : {"se", "nya", "ku", "mu", "lah", "kah", "pun"})
    if (text::ascii_iequal(p, c)) return true;
  return false;
}

bool has_small(std::string_view p) {
  for (std::size_t i = 0; i < p.size();)
    if (text::is_small(text::next(p, i))) return true;
  return false;
}

bool id_check_hyphen_parts(const HunspellDictionary& d, std::string_view w) {
  return !indonesian_compound_has_unknown_part(d, w);
}

// Steps 1-7 of the screening: true when the word is accepted without a
// lookup; `w` receives the trimmed word.
bool screened(const HunspellDictionary& d, std::string_view word, std::string_view& w) {
  // Without stems each word would be reported as wrong, so everything is accepted. This return
  // leaves w unset: callers may use it only after a false result.
  if (d.stem_count() == 0) return true;
  w = trim_apostrophes(trim_word_edges(word));
  if (text::count(w) <= 1) return true;
  bool digit = false, letter = false, small = false, latin = false;
  for (std::size_t i = 0; i < w.size();) {
    const char32_t c = text::next(w, i);
    digit = digit || (c >= '0' && c <= '9');
    const bool l = text::is_letter(c);
    letter = letter || l;
    small = small || text::is_small(c);
    // Latin means an alphabetic character below U+0250 or in U+1E00 to U+1EFF. A word without one
    // is in another script, which these dictionaries cannot judge, and is accepted at the end.
    latin = latin || (c < 0x80 && l) || (text::is_alpha(c) && (c < 0x250 || (c >= 0x1E00 && c <= 0x1EFF)));
  }
  if (digit || !letter) return true;
  // Short words without small letters pass as abbreviations: "NATO" is accepted, while seven or
  // more characters in capitals are still looked up.
  if (!small && text::count(w) < 7) return true;
  return !latin;
}

// Compared with the lower-cased text before the first apostrophe, so entries must be lower case
// and without the apostrophe.
constexpr std::string_view kItElisions[] = {
    "l", "un", "una", "uno", "all", "dall", "dell", "nell", "sull", "coll", "pell", "c", "m", "t", "s",
    "v", "d", "j", "n", "ch", "gl", "quest", "quell", "bell", "buon", "sant", "grand", "poc", "nessun", "ciascun",
    "qualcun", "alcun", "dov", "cos", "com", "quand", "anch", "senz", "tutt", "nient", "mezz", "sott", "tant",
    "quant", "dev"};

// Inflection endings accepted after an apostrophe. They are compared exactly, so capital endings
// do not match.
constexpr std::string_view kPlEndings[] = {"a",  "e",   "i",   "m",   "u",   "y",   "em",  "om", "ą",
                                           "ę",  "ach", "ami", "ego", "emu", "owi", "ów", "owie"};

// Accepts a known word, or a capitalised stem of two or more characters with a listed ending:
// "Harry'ego" passes with stem "Harry" and ending "ego", without the stem being looked up. Only
// the straight apostrophe is searched for, so the caller converts the others first.
bool pl_lookup(const HunspellDictionary& d, std::string_view x) {
  if (known_or_user_word(d, x)) return true;
  const std::size_t ap = x.find('\'');
  if (ap == std::string_view::npos || ap == 0) return false;
  std::size_t i = 0;
  if (!text::is_capital(text::next(x, i))) return false;
  if (text::count(x.substr(0, ap)) < 2) return false;
  const std::string_view ending = x.substr(ap + 1);
  for (auto e : kPlEndings)
    if (ending == e) return true;
  return false;
}

}  // namespace

// Gives "qual è" for "qual'è" and "qual era" for "qual'era", keeping the case of the input. Other
// words after the apostrophe give nothing.
std::optional<std::string> it_split_qual_apostrophe(std::string_view w) {
  // Five bytes are the four letters and at least one more, so rest is not empty below.
  if (w.size() < 5 || !text::ascii_iequal(w.substr(0, 4), "qual")) return std::nullopt;
  std::string_view rest = w.substr(4);
  if (rest.starts_with('\'')) rest.remove_prefix(1);
  else if (rest.starts_with("\xE2\x80\x99")) rest.remove_prefix(3);
  else return std::nullopt;
  const std::string lower = text::lower(rest);
  if (lower != "è" && lower != "era") return std::nullopt;
  return std::string(w.substr(0, 4)) + " " + std::string(rest);
}

bool module_check_word(ProofLanguage language, const HunspellDictionary& d, std::string_view word) {
  // Russian goes first because the screening accepts words without Latin letters and would let
  // each Cyrillic word through.
  if (language == ProofLanguage::Russian) return russian_check_word(d, word);
  std::string_view w;
  if (screened(d, word, w)) return true;
  switch (language) {
    case ProofLanguage::Czech:
    case ProofLanguage::Croatian:
    case ProofLanguage::Portuguese:
      if (w.find('-') != std::string_view::npos) return check_hyphen_parts(d, w);
      return known_or_user_word(d, w);
    case ProofLanguage::Indonesian:
      // A hyphenated word may have an entry of its own, so the whole is tried before its pieces.
      if (w.find('-') != std::string_view::npos) return known_or_user_word(d, w) || id_check_hyphen_parts(d, w);
      return known_or_user_word(d, w);
    case ProofLanguage::Italian: {
      const std::string lower = text::lower(w);
      // These are shortened forms written with a final apostrophe, which the trimming has removed:
      // "po'" arrives here as "po".
      if (lower == "po" || lower == "mo" || lower == "be") return true;
      if (lower == "pò" || it_split_qual_apostrophe(w)) return true;
      if (w.find('-') != std::string_view::npos) return check_hyphen_parts(d, w);
      std::size_t ap = w.find('\'');
      std::size_t ap_len = 1;
      const std::size_t typo = w.find("\xE2\x80\x99");
      // The earlier of the two apostrophe kinds decides the split. U+2019 takes three bytes in
      // UTF-8, hence the length.
      if (typo != std::string_view::npos && (ap == std::string_view::npos || typo < ap)) ap = typo, ap_len = 3;
      if (ap != std::string_view::npos) {
        // After a listed elision only the rest is looked up: "dell'arte" checks "arte". With an
        // unlisted prefix, or nothing after the apostrophe, the whole word is looked up.
        const std::string prefix = text::lower(w.substr(0, ap));
        const std::string_view rest = w.substr(ap + ap_len);
        for (auto e : kItElisions)
          if (prefix == e && !rest.empty()) return known_or_user_word(d, rest);
      }
      return known_or_user_word(d, w);
    }
    case ProofLanguage::Polish: {
      // The pieces below are views into p, which must therefore outlive the check.
      const std::string p = text::straight_apostrophes(std::string(w));
      if (p.find('-') != std::string::npos) {
        // Single characters pass, so "e-mail" depends on "mail" alone.
        return text::every_hyphen_piece(
            p, [&](std::string_view part) { return text::count(part) <= 1 || pl_lookup(d, part); });
      }
      return pl_lookup(d, p);
    }
    default:
      return true;
  }
}

// Returns the cached dictionary under a shared lock, or loads one and stores it. Failures are
// stored too, so the search and its log line are not repeated for each word; a dictionary
// installed later is noticed only after the slot is reset.
SharedDictionary language_dictionary(ProofLanguage language) {
  const Module* m = module_of(language);
  // Turkish has a dictionary type of its own (turkish_dictionary()).
  if (!m || language == ProofLanguage::Turkish) return empty_dictionary();
  Slot& slot = slot_of(language);
  {
    std::shared_lock lock(slot.lock);
    if (slot.dictionary) return slot.dictionary;
  }
  SharedDictionary fresh = empty_dictionary();
  const std::string target = std::string("pennavelo_proof::") + m->code;
  if (auto files = find_dictionary_files(m->tags); !files) {
    log(LogLevel::Info, target, std::string(m->name) + " spelling: no Hunspell " + m->tags[0] + " dictionary installed");
  } else if (auto loaded = load_hunspell_dictionary(files->aff, files->dic); !loaded) {
    log(LogLevel::Warning, target, std::string(m->name) + " spelling: " + loaded.error());
  } else {
    fresh = std::make_shared<const HunspellDictionary>(std::move(*loaded));
  }
  std::unique_lock lock(slot.lock);
  // Two threads may have loaded at the same time. The first to store wins, and the other drops its
  // copy and returns the stored one.
  if (!slot.dictionary) slot.dictionary = std::move(fresh);
  return slot.dictionary;
}

// Settles what needs no dictionary first, then passes the word to its language's check. English
// has a check of its own, and Bulgarian and None accept every word.
bool check_word_spelling(std::string_view word, ProofLanguage language, bool accept_no_lowercase, bool accept_digits) {
  switch (language) {
    case ProofLanguage::English:
      return is_english_word_correct(word, ProofOptions{accept_no_lowercase, accept_digits, false});
    case ProofLanguage::Bulgarian:
    case ProofLanguage::None:
      return true;
    default:
      break;
  }
  // This trimmed form serves only the tests below; the language checks receive the original word
  // and trim it by their own rules.
  const std::string_view w = text::trim_edges(trim_word_edges_ascii(word), [](char32_t c) { return c != 0x27; });
  if (text::count(w) <= 1) return true;
  bool letter = false, digit = false, small = false;
  for (std::size_t i = 0; i < w.size();) {
    const char32_t c = text::next(w, i);
    letter = letter || text::is_letter(c);
    digit = digit || (c >= '0' && c <= '9');
    small = small || text::is_small(c);
  }
  // User words are accepted here, before a dictionary has to be loaded.
  if (!letter || (digit && accept_digits) || (!small && accept_no_lowercase) || is_user_word(text::lower(w)))
    return true;
  if (language == ProofLanguage::Turkish) return turkish_check_word(*turkish_dictionary(), word);
  // The local copy keeps the dictionary alive during the check, even if a reload empties the slot
  // meanwhile.
  const SharedDictionary d = language_dictionary(language);
  return module_check_word(language, *d, word);
}

// Searches for the files on each call without loading them; an entry without a path means none
// were found.
std::vector<InstalledDictionary> installed_dictionaries() {
  std::vector<InstalledDictionary> out;
  for (ProofLanguage l : {ProofLanguage::Polish, ProofLanguage::Portuguese, ProofLanguage::Italian,
                          ProofLanguage::Croatian, ProofLanguage::Turkish, ProofLanguage::Indonesian}) {
    // module_of cannot return null here, because each listed language has a row in modules(). A
    // language added to the list needs one too.
    auto f = find_dictionary_files(module_of(l)->tags);
    out.push_back({l, f ? std::optional<std::string>(f->dic) : std::nullopt});
  }
  return out;
}

void reload_dictionaries(std::optional<std::string> folder) {
  // The folder is set before the slots are emptied; in the other order a check in between could
  // refill a slot from the old folder.
  set_dictionary_dir(std::move(folder));
  for (ProofLanguage l : {ProofLanguage::Turkish, ProofLanguage::Polish, ProofLanguage::Portuguese,
                          ProofLanguage::Italian, ProofLanguage::Croatian, ProofLanguage::Indonesian})
    reset_slot(l);
  reset_turkish_dictionary();
  bump_proof_generation();
}

// Pieces shorter than two characters pass, and one unknown longer piece is enough for true.
bool compound_has_unknown_part(const HunspellDictionary& d, std::string_view w) {
  return !text::every_hyphen_piece(
      w, [&](std::string_view part) { return text::count(part) < 2 || known_or_user_word(d, part); });
}

// Also lets through clitics and short pieces without small letters: "KTP-nya" has no unknown part,
// as "KTP" has three characters and "nya" is a clitic.
bool indonesian_compound_has_unknown_part(const HunspellDictionary& d, std::string_view w) {
  return !text::every_hyphen_piece(w, [&](std::string_view part) {
    const std::size_t n = text::count(part);
    return n <= 1 || is_id_clitic(part) || (!has_small(part) && n < 7) || known_or_user_word(d, part);
  });
}

}  // namespace tavix::word::proof
