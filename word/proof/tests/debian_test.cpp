// The Debian dictionaries (installed by tools/setup) read by our reader:
// those within its subset load and check words; the others are refused
// with the reader's message naming the line and keyword.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "word/proof/hunspell.h"
#include "word/proof/proof.h"

using namespace tavix::word::proof;

namespace {

// Empty when the pair of files for this stem is not found, which the tests use to decide between
// failing and skipping.
std::optional<DictionaryFiles> system_pair(const std::string& stem) {
  auto f = probe_dictionary_dir("/usr/share/hunspell", {stem});
  return f;
}

// The reader's result on the installed dictionary `stem`; nothing, with a
// failure added, when it is not installed.
std::optional<std::expected<HunspellDictionary, std::string>> load_system(const std::string& stem) {
  // The result has two layers: the outer optional says whether the dictionary is installed, and
  // the inner expected holds what the reader made of it. A missing dictionary is a failure here,
  // not a skip.
  auto files = system_pair(stem);
  if (!files) {
    ADD_FAILURE() << stem << " is not installed: run tools/setup";
    return std::nullopt;
  }
  return load_hunspell_dictionary(files->aff, files->dic);
}

}  // namespace

// The wrong words are real ones with letters swapped, doubled or added, so a reader that accepts
// too much fails just as one that accepts too little.
TEST(DebianDictionaries, LoadAndCheckWords) {
  struct Case {
    const char* stem;
    std::vector<const char*> good, bad;
  } cases[] = {
      {"it_IT", {"casa", "case", "Roma", "parlavamo", "rapidamente", "CASA"}, {"csaa", "parlavamoo"}},
      {"pl_PL", {"dom", "domu", "zażółć", "Warszawa", "pięknie"}, {"dmoo", "zazolcx"}},
      {"pt_BR", {"casa", "casas", "coração", "falávamos"}, {"csaa", "coraçãoo"}},
      {"ru_RU", {"дом", "дома", "Москва", "говорить"}, {"домм", "говоритьь"}},
      {"cs_CZ", {"dům", "domu", "Praha", "krásný"}, {"dmůů", "krásnýý"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stem);
    auto loaded = load_system(c.stem);
    // The failure is recorded already; going on lets the other dictionaries still be checked.
    if (!loaded) continue;
    auto& d = *loaded;
    // This must be an ASSERT, since the lines after it use the dictionary, which does not exist
    // after a failed load.
    ASSERT_TRUE(d.has_value()) << d.error();
    // Guards against a reader that returns successfully after taking in only part of the list.
    EXPECT_GT(d->stem_count(), 10000u);
    for (const char* w : c.good) EXPECT_TRUE(d->check(w)) << w;
    for (const char* w : c.bad) EXPECT_FALSE(d->check(w)) << w;
  }
}

// The message is compared in full, with its line number, so a dictionary whose header lines move
// needs new values here even if the reader is unchanged.
TEST(DebianDictionaries, OutsideTheSubsetAreRefused) {
  struct Case {
    const char* stem;
    const char* keyword;
  } cases[] = {
      // Input conversion (and compounding further down).
      {"en_US", "line 3: ICONV is not supported"},
      {"hr_HR", "line 7: FLAG long is not supported (one-character flags only)"},
      {"id_ID", "line 40: FLAG long is not supported (one-character flags only)"},
      {"tr_TR", "line 4: FLAG num is not supported (one-character flags only)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stem);
    auto loaded = load_system(c.stem);
    if (!loaded) continue;
    auto& d = *loaded;
    // Must stop the test on failure, because `error()` may be called only when there is no value.
    ASSERT_FALSE(d.has_value());
    EXPECT_EQ(d.error(), c.keyword);
  }
}

// Runs the public word check, which treats apostrophes, quotes, capitals and digits before or
// beside the dictionary lookup.
TEST(DebianDictionaries, LanguageModulesUseThem) {
  if (!system_pair("it_IT") || !system_pair("pl_PL")) GTEST_SKIP() << "run tools/setup";
  // User words are shared state and would count as correct, so words left by another test could
  // change the results.
  clear_user_words_for_tests();
  const ProofOptions o;
  EXPECT_TRUE(is_word_correct("l'amico", ProofLanguage::Italian, o));
  EXPECT_TRUE(is_word_correct("dell'anno", ProofLanguage::Italian, o));
  EXPECT_TRUE(is_word_correct("po'", ProofLanguage::Italian, o));
  EXPECT_TRUE(is_word_correct("qual'è", ProofLanguage::Italian, o));
  EXPECT_TRUE(is_word_correct("«parola»", ProofLanguage::Italian, o));
  // The part after the apostrophe is really checked: the elided article does not make a misspelt
  // noun acceptable.
  EXPECT_FALSE(is_word_correct("l'amicco", ProofLanguage::Italian, o));
  EXPECT_FALSE(is_word_correct("parolla", ProofLanguage::Italian, o));
  EXPECT_TRUE(is_word_correct("NATO", ProofLanguage::Italian, o));   // short capitals
  EXPECT_TRUE(is_word_correct("H2O", ProofLanguage::Italian, o));    // a digit
  EXPECT_TRUE(is_word_correct("Kennedy'ego", ProofLanguage::Polish, o));
  // The typographic apostrophe must behave as the straight one in the line above.
  EXPECT_TRUE(is_word_correct("Kennedy’ego", ProofLanguage::Polish, o));
  // The ending after an apostrophe is accepted for a capitalised name only, and the next line
  // shows that a single letter before it is not enough.
  EXPECT_FALSE(is_word_correct("kennedy'ego", ProofLanguage::Polish, o));
  EXPECT_FALSE(is_word_correct("K'ego", ProofLanguage::Polish, o));

  // Offsets are bytes. The "è" takes two, so the sentence is 34 long and "erorre" covers 27 up to
  // but not including 33; counted in characters it would begin at 26.
  const auto issues = check_paragraph("Questa è una frase con un erorre.", {{0, 34, ProofLanguage::Italian}}, o, false,
                                      false);
  // An ASSERT, as the lines below read the first element.
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].message, "Possibile errore di ortografia");
  EXPECT_EQ(issues[0].start, 27u);
  EXPECT_EQ(issues[0].end, 33u);

  // Pins the number of dictionaries and their order, since the checks go by position.
  const auto installed = installed_dictionaries();
  ASSERT_EQ(installed.size(), 6u);
  EXPECT_EQ(installed[0].language, ProofLanguage::Polish);
  EXPECT_EQ(installed[2].dic_path.value_or(""), "/usr/share/hunspell/it_IT.dic");
}

TEST(DebianDictionaries, SuggestionsOfTheLanguageModules) {
  if (!system_pair("it_IT") || !system_pair("pl_PL") || !system_pair("pt_BR")) GTEST_SKIP() << "run tools/setup";
  // Returns a visible mark for an empty list, so a missing suggestion shows up as a failed
  // comparison and not as a read past the end.
  auto first = [](std::string_view w, ProofLanguage l) {
    auto s = suggest_words(w, 6, l);
    return s.empty() ? std::string("(none)") : s[0];
  };
  // One l deleted, at score 15.
  EXPECT_EQ(first("parolla", ProofLanguage::Italian), "parola");
  // "della" is in the list of heads and "casa" has more than two letters, which gives the split
  // 12.
  EXPECT_EQ(first("dellacasa", ProofLanguage::Italian), "della casa");  // a listed head
  EXPECT_EQ(first("roma", ProofLanguage::Italian), "Roma");            // the capitalised case form
  // "Roma" enters with score 0 but is recased to the typed text and dropped, so the swap of the
  // first two letters, at 14, comes first.
  EXPECT_EQ(first("ROMA", ProofLanguage::Italian), "ORMA");            // never the word itself
  EXPECT_EQ(first("ogrót", ProofLanguage::Polish), "ogród");            // the final t for d
  // Four letters change, z, o, l and c, at 4 each: a total of 16 and exactly the default limit on
  // substitutions.
  EXPECT_EQ(first("zazolc", ProofLanguage::Polish), "zażółć");          // letter groups
  EXPECT_EQ(first("coracao", ProofLanguage::Portuguese), "coração");
  EXPECT_LE(suggest_words("parolla", 2, ProofLanguage::Italian).size(), 2u);
  EXPECT_TRUE(suggest_words("parolla", 0, ProofLanguage::Italian).empty());
  // One character above the limit of 40.
  EXPECT_TRUE(suggest_words(std::string(41, 'a'), 6, ProofLanguage::Italian).empty());
  EXPECT_TRUE(suggest_words("due parole", 6, ProofLanguage::Italian).empty());
  // A no-break space separates words just like an ordinary one.
  EXPECT_TRUE(suggest_words("due\u00A0parole", 6, ProofLanguage::Italian).empty());
}

TEST(SuggestionEngine, StepsOnASmallDictionary) {
  // Has no TRY line, so the edit steps use the fallback alphabet of each profile.
  auto d = HunspellDictionary::parse("NOSUGGEST N\nMAP 1\nMAP eè\n", "caffè\nParigi\nparte\nmela\nnascosto/N\n", {});
  ASSERT_TRUE(d.has_value());
  // Letter groups: an accented letter for a plain one.
  EXPECT_EQ(module_suggest(ProofLanguage::Italian, *d, "caffe", 3).at(0), "caffè");
  // A lower-case word known with a capital: the case form first.
  EXPECT_EQ(module_suggest(ProofLanguage::Italian, *d, "parigi", 3).at(0), "Parigi");
  // Capitalised input, capitalised suggestions.
  EXPECT_EQ(module_suggest(ProofLanguage::Italian, *d, "Mlea", 3).at(0), "Mela");
  // NOSUGGEST words: Italian may suggest them, Portuguese and Polish not.
  const auto it = module_suggest(ProofLanguage::Italian, *d, "nascsto", 3);
  // The missing "o" is found by the insertion step in both languages; the results differ only
  // because the Portuguese profile enters candidates strictly and the word carries the NOSUGGEST
  // flag.
  const auto pt = module_suggest(ProofLanguage::Portuguese, *d, "nascsto", 3);
  EXPECT_NE(std::find(it.begin(), it.end(), "nascosto"), it.end());
  EXPECT_EQ(std::find(pt.begin(), pt.end(), "nascosto"), pt.end());
  // An empty dictionary suggests nothing.
  EXPECT_TRUE(module_suggest(ProofLanguage::Italian, HunspellDictionary(), "caffe", 3).empty());
}

#include "word/proof/tr/dictionary.h"

// The general reader refuses this dictionary for its numeric flags, as tested above, so Turkish
// goes through `turkish_dictionary`.
TEST(DebianDictionaries, TurkishByItsOwnReader) {
  if (!system_pair("tr_TR")) GTEST_SKIP() << "run tools/setup";
  const auto d = turkish_dictionary();
  EXPECT_GT(d->word_count(), 10000u);
  clear_user_words_for_tests();
  for (const char* w : {"ev", "evler", "kitap", "kitaplar", "İstanbul'a", "Türkiye"})
    EXPECT_TRUE(is_word_correct(w, ProofLanguage::Turkish, ProofOptions{})) << w;
  for (const char* w : {"evlerx", "kitapzz"}) EXPECT_FALSE(is_word_correct(w, ProofLanguage::Turkish, ProofOptions{})) << w;
}

// The dictionary is built so that single features show: TRY offers only x, y and z, with one
// letter repeated, and the KEY line has a second row of a single letter that has no neighbours.
TEST(SuggestionEngine, CzechProfileSplitsKeysAndSortedAlphabet) {
  auto d = HunspellDictionary::parse("KEY qwertzuiop|a\nTRY zyxz\n", "test\nna\nstole\nvelký\ndům\nzest\n", {});
  ASSERT_TRUE(d.has_value());
  // The "t" is missing from the alphabet, so replacement cannot produce "test"; r and t stand side
  // by side in the KEY row, and the neighbour step can.
  const auto tesr = module_suggest(ProofLanguage::Czech, *d, "tesr", 10);
  EXPECT_NE(std::find(tesr.begin(), tesr.end(), "test"), tesr.end());
  // "na" has two letters, so this split has the short score of 17, yet nothing better exists here.
  // The next one has halves of five and three letters and scores 12.
  EXPECT_EQ(module_suggest(ProofLanguage::Czech, *d, "nastole", 3).at(0), "na stole");
  EXPECT_EQ(module_suggest(ProofLanguage::Czech, *d, "velkýdům", 3).at(0), "velký dům");
  // Indonesian uses the Czech profile, so the same word must give the same result.
  EXPECT_EQ(module_suggest(ProofLanguage::Indonesian, *d, "velkýdům", 3).at(0), "velký dům");
  if (system_pair("cs_CZ")) {
    const auto cs = suggest_words("krasný", 6, ProofLanguage::Czech);
    EXPECT_NE(std::find(cs.begin(), cs.end(), "krásný"), cs.end());
  }
}

// "nastolu" is split by its listed head, "vidimga" and "kućaje" by their listed tails after a head
// of at least three letters.
TEST(SuggestionEngine, CroatianSplitLists) {
  auto d = HunspellDictionary::parse("", "na\nstolu\nvidim\nga\nmi\nkuća\nje\n", {});
  ASSERT_TRUE(d.has_value());
  // Two words run together: the split first.
  const std::pair<const char*, const char*> splits[] = {
      {"nastolu", "na stolu"}, {"vidimga", "vidim ga"}, {"kućaje", "kuća je"}};
  for (const auto& [typed, split] : splits)
    EXPECT_EQ(module_suggest(ProofLanguage::Croatian, *d, typed, 3).at(0), split) << typed;
  // Both halves are listed and known, but each has only two letters, and neither list rule allows
  // a partner that short.
  const auto nami = module_suggest(ProofLanguage::Croatian, *d, "nami", 10);
  EXPECT_EQ(std::find(nami.begin(), nami.end(), "na mi"), nami.end());
}

// Of the accepted words only "дом" is an entry as it stands. The others must be accepted by their
// shape, by "е" written for "ё", by a prefix, as a compound, or through their hyphenated parts.
TEST(RussianCheck, WordFormsOnASmallDictionary) {
  auto d = HunspellDictionary::parse("", "ёлка\nзвуковой\nписать\nбольшой\nпровод\nвод\nкто\nгде\nрусский\nсевер\nзападный\n"
                                     "научный\nтехнический\nдом\n", {});
  ASSERT_TRUE(d.has_value());
  clear_user_words_for_tests();
  for (const char* w : {"я", "Т34", "СССР", "iPhone", "МГУшник", "елка", "ультразвуковой", "переписать", "небольшой",
                        "водопровод", "кто-то", "кое-где", "по-русски", "северо-западный", "научно-технический",
                        "-дом-", "дом"})
    EXPECT_TRUE(russian_check_word(*d, w)) << w;
  // The counterparts of the accepted words: a prefix before an unknown rest, particles in the
  // wrong order, an empty part between hyphens, and too many parts.
  for (const char* w : {"переписка", "домм", "то-кто", "а--б", "дом-дом-дом-дом-дом", "неделяя"})
    EXPECT_FALSE(russian_check_word(*d, w)) << w;
  // Repeats the check through the public function, where the installed dictionary and the options
  // take part.
  if (system_pair("ru_RU")) {
    for (const char* w : {"ёлка", "елка", "по-русски", "кто-нибудь", "Москва"})
      EXPECT_TRUE(is_word_correct(w, ProofLanguage::Russian, ProofOptions{})) << w;
    EXPECT_FALSE(is_word_correct("говоритьь", ProofLanguage::Russian, ProofOptions{}));
  }
}

// The REP and MAP lines are there to be ignored: this profile reads its built-in tables, and
// "жызнь" is repaired by the built-in "жы" to "жи" at score 9.
TEST(SuggestionEngine, RussianProfile) {
  auto d = HunspellDictionary::parse("REP 1\nREP а б\nMAP 1\nMAP аб\n", "жизнь\nв\nдом\nпод\nстолом\nне\nделать\nчто\nли\nёлка\n", {});
  ASSERT_TRUE(d.has_value());
  auto first = [&](std::string_view w) {
    auto s = module_suggest(ProofLanguage::Russian, *d, w, 6);
    return s.empty() ? std::string("(none)") : s[0];
  };
  EXPECT_EQ(first("жызнь"), "жизнь");
  // Score 17 for a one-letter preposition: behind the deletion (15).
  const auto vdom = module_suggest(ProofLanguage::Russian, *d, "вдом", 6);
  // Compares the whole list, so any additional candidate fails too.
  EXPECT_EQ(vdom, (std::vector<std::string>{"дом", "в дом"}));
  EXPECT_EQ(first("подстолом"), "под столом");
  // "не" is a listed head but no preposition, so the infinitive after it does not block the split.
  EXPECT_EQ(first("неделать"), "не делать");
  // "что" is a listed head, but the tail has only two letters; the split comes from "ли" as a
  // listed tail after three letters.
  EXPECT_EQ(first("чтоли"), "что ли");
  EXPECT_EQ(first("елка"), "ёлка");
  // Asks for ten results so that a forbidden split could not hide behind the limit.
  const auto vdelat = module_suggest(ProofLanguage::Russian, *d, "вделать", 10);
  EXPECT_EQ(std::find(vdelat.begin(), vdelat.end(), "в делать"), vdelat.end());
  if (system_pair("ru_RU")) {
    const auto s = suggest_words("превет", 6, ProofLanguage::Russian);
    EXPECT_NE(std::find(s.begin(), s.end(), "привет"), s.end());
  }
}

// Compares lists in order, so rearranging the endings of a code breaks this test even when the set
// of forms stays the same.
TEST(RussianSupplement, WordFormsByCode) {
  EXPECT_EQ(russian_word_forms("книга", "f"), (std::vector<std::string>{"книга", "книги", "книге", "книгу", "книгой",
                                                                         "книгою", "книг", "книгам", "книгами", "книгах"}));
  const auto street = russian_word_forms("улица", "f");
  // Ten common forms and the two added after "ц".
  EXPECT_EQ(street.size(), 12u);
  EXPECT_EQ(street.back(), "улицею");
  EXPECT_EQ(russian_word_forms("стол", "m"), (std::vector<std::string>{"стол", "стола", "столу", "столом", "столе",
                                                                        "столы", "столов", "столам", "столами", "столах"}));
  const auto knife = russian_word_forms("нож", "m");
  EXPECT_NE(std::find(knife.begin(), knife.end(), "ножи"), knife.end());
  EXPECT_NE(std::find(knife.begin(), knife.end(), "ножей"), knife.end());
  EXPECT_EQ(knife.back(), "ножем");
  EXPECT_EQ(russian_word_forms("линия", "fia"), (std::vector<std::string>{"линия", "линии", "линию", "линией", "линиею",
                                                                           "линий", "линиям", "линиями", "линиях"}));
  EXPECT_EQ(russian_word_forms("новый", "adj").back(), "новый");
  // Position 5 tells the classes apart: a soft stem has "яя" there and a stem in "к" has "ая".
  EXPECT_EQ(russian_word_forms("синий", "adj").at(5), "синяя");
  EXPECT_EQ(russian_word_forms("русский", "adj").at(5), "русская");
  // Covers a finite form, a participle, a declined reflexive participle and the short forms, each
  // made by a different part of the code.
  const auto draw = russian_word_forms("рисовать", "ovat");
  for (const char* f : {"рисую", "рисуешь", "рисуемый", "рисующегося", "рисован", "рисована"})
    EXPECT_NE(std::find(draw.begin(), draw.end(), f), draw.end()) << f;
  // The masculine code adds endings to whatever base it gets, so an already inflected base is
  // inflected again.
  EXPECT_EQ(russian_word_forms("стола", "m").at(4), "столае");
  // The feminine code requires a final "а", and without it the base comes back unchanged.
  EXPECT_EQ(russian_word_forms("книгу", "f"), std::vector<std::string>{"книгу"});
  EXPECT_EQ(russian_word_forms("гуглить", "=гуглю  гуглит"), (std::vector<std::string>{"гуглю", "гуглит", "гуглить"}));
  EXPECT_TRUE(is_russian_supplement_word("смартфонами"));
  EXPECT_TRUE(is_russian_supplement_word("Смартфон"));
  EXPECT_TRUE(is_russian_supplement_word("Яндексом"));
  // The same form passes with a capital and fails without one, because its base is stored as a
  // name.
  EXPECT_FALSE(is_russian_supplement_word("яндексом"));
  EXPECT_TRUE(is_russian_supplement_word("сканирующегося"));
}
