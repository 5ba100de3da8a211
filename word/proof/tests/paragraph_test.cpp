// The entry layer: languages and tags, word ranges, the paragraph check,
// English spelling, suggestions and grammar, the user's word lists and the
// script test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>
#include <type_traits>
#include <unistd.h>

#include "word/proof/detail/word_helpers.h"
#include "word/proof/log.h"
#include "word/proof/proof.h"
#include "common/text/tests/expect_results.h"

using namespace tavix::word::proof;
namespace fs = std::filesystem;

namespace {

// The ranges are half-open byte offsets, so e - s is the length of the word in bytes.
std::vector<std::string> words_of(std::string_view t) {
  std::vector<std::string> out;
  for (auto [s, e] : word_ranges(t)) out.emplace_back(t.substr(s, e - s));
  return out;
}

// The findings are `want` in order, each at its place with its message and
// its suggestions (a text stands for the one suggestion).
template <class Suggested>
void expect_issues(const std::vector<ProofIssue>& got,
                   const std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string, Suggested>>& want) {
  // The assertion leaves this helper when the sizes differ, which keeps the indexing of `want`
  // below within bounds. It does not end the calling test.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    const auto& [s, e, m, sug] = want[i];
    EXPECT_EQ(got[i].start, s);
    EXPECT_EQ(got[i].end, e);
    EXPECT_EQ(got[i].message, m);
    // The choice is made at compile time because a list of suggestions cannot be compared with a
    // single string. The list form also lets a case expect several suggestions or none.
    if constexpr (std::is_same_v<Suggested, std::string>) EXPECT_EQ(got[i].suggestions, std::vector<std::string>{sug});
    else EXPECT_EQ(got[i].suggestions, sug);
  }
}

// The user's words are shared by the whole process. Clearing them on both sides keeps a word
// accepted in one test from making a misspelling pass in another.
struct UserWords : ::testing::Test {
  void SetUp() override { clear_user_words_for_tests(); }
  void TearDown() override { clear_user_words_for_tests(); }
};

}  // namespace

TEST(Languages, FromTagsAndNormalisedTags) {
  // The part before the first hyphen or underscore decides, in any case, and it must match a whole
  // code: "engl" is not English. A missing or blank tag means English, while an unknown language
  // gives None.
  tavix::expect_results<std::optional<std::string_view>, ProofLanguage>(
      language_from_tag,
      {{"en-US", ProofLanguage::English}, {"EN", ProofLanguage::English}, {"eng", ProofLanguage::English},
       {std::nullopt, ProofLanguage::English}, {"  ", ProofLanguage::English}, {"pt_BR", ProofLanguage::Portuguese},
       {"in", ProofLanguage::Indonesian}, {"ind", ProofLanguage::Indonesian}, {"cze", ProofLanguage::Czech},
       {"ces", ProofLanguage::Czech}, {"de", ProofLanguage::None}, {"e", ProofLanguage::None},
       {"engl", ProofLanguage::None}, {"x-en", ProofLanguage::None}, {"it-IT", ProofLanguage::Italian}});

  // The language becomes lower case, a four-letter script gets a capital and a two-letter region
  // becomes upper case. After an x everything is lower case, so AB in "x-Private-AB" is not taken
  // for a region. Outer white space is trimmed, but an empty part, a part of nine letters, an
  // inner space or a non-ASCII letter refuses the whole tag.
  tavix::expect_results<const char*, std::optional<std::string>>(
      normalize_language_tag,
      {{"EN_us", "en-US"}, {"zh-hant-tw", "zh-Hant-TW"}, {"SR_latn_rs", "sr-Latn-RS"}, {"es-419", "es-419"},
       {"de-DE-1996", "de-DE-1996"}, {"en-US-x-Test", "en-US-x-test"}, {"x-Private-AB", "x-private-ab"},
       {"I-KLINGON", "i-klingon"}, {"english", "english"}, {"a", std::nullopt}, {"a-b", std::nullopt},
       {"1a", std::nullopt}, {"en--US", std::nullopt}, {"-en", std::nullopt}, {"en-", std::nullopt},
       {"en-abcdefghi", std::nullopt}, {" en-us\n", "en-US"}, {"en us", std::nullopt}, {"fr-ÇA", std::nullopt}});
  // Four parts of 8 letters and three hyphens make 35 bytes. The length is measured after
  // trimming, so the three added spaces do no harm. One more letter makes 36 bytes and a last part
  // of nine letters, and the tag is refused.
  const std::string t35 = "abcdefgh-abcdefgh-abcdefgh-abcdefgh";  // 35 bytes
  EXPECT_TRUE(normalize_language_tag("  " + t35 + " ").has_value());
  EXPECT_FALSE(normalize_language_tag(t35 + "a").has_value());
}

TEST(WordRanges, TrimApostrophesAndHyphens) {
  EXPECT_EQ(words_of("well-known 'quoted' ’tis -x-"), (std::vector<std::string>{"well-known", "quoted", "tis", "x"}));
  const std::string rock = "'rock-'n'-roll’";
  // The empty range {1, 1} and the reversed range {5, 3} are dropped. From the first range only
  // the outer apostrophes go, the closing one being three bytes long, and those around the n stay.
  auto r = trim_word_ranges(rock, {{0, rock.size()}, {1, 1}, {5, 3}});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(rock.substr(r[0].first, r[0].second - r[0].first), "rock-'n'-roll");
  EXPECT_TRUE(trim_word_ranges("--", {{0, 2}}).empty());
  EXPECT_TRUE(trim_word_ranges("é", {{1, 2}}).empty());  // not on a boundary
}

TEST(IssueFilter, KeepsIssuesByTheLanguageAtTheirStart) {
  // Spans are half-open and text outside them has the default language, here English. The issue at
  // 20 is therefore Italian, while 12 lies in the gap and 30 just past the last span, so both are
  // English.
  const std::vector<LanguageSpan> spans = {{0, 10, ProofLanguage::Polish}, {20, 30, ProofLanguage::Italian}};
  std::vector<ProofIssue> issues(4);
  issues[0].start = 5;
  issues[1].start = 12;
  issues[2].start = 20;
  issues[3].start = 30;
  auto pl = keep_issues_in_language(issues, spans, ProofLanguage::English, ProofLanguage::Polish);
  auto en = keep_issues_in_language(issues, spans, ProofLanguage::English, ProofLanguage::English);
  auto it = keep_issues_in_language(issues, spans, ProofLanguage::English, ProofLanguage::Italian);
  ASSERT_EQ(pl.size(), 1u);
  EXPECT_EQ(pl[0].start, 5u);
  ASSERT_EQ(en.size(), 2u);
  EXPECT_EQ(en[1].start, 30u);
  ASSERT_EQ(it.size(), 1u);
}

TEST_F(UserWords, EnglishSpellingAcceptsWordsFormsAndPieces) {
  const ProofOptions o;
  // Inflected and prefixed forms pass through their base word, with spelling changes such as
  // "parties" or "stopped". Words with hyphens are judged piece by piece and empty pieces are
  // skipped, so "well--known" and "---" pass. "Москва" has no ASCII letter and is not judged as
  // English.
  for (const char* good : {"Hello", "HELLO", "don’t", "well-known", "well--known", "---", "cats", "parties", "happily",
                           "basically", "stopped", "bigger", "running", "unhappy", "the", "airbag", "«quoted»",
                           "Москва", "x"}) {
    EXPECT_TRUE(is_english_word_correct(good, o)) << "good: " << good;
  }
  // A word with ASCII letters is judged as English even with an accent.
  for (const char* bad : {"helo", "wrold", "unxyz", "wrold--bar", "speling", "caffè"})
    EXPECT_FALSE(is_english_word_correct(bad, o)) << "bad: " << bad;
  // If "unto" is known at all it must be a base word, and not merely accepted as "un" before "to".
  EXPECT_FALSE(is_known_english_word("unto") && !is_base_english_word("unto"));
  // The user's words, in any case.
  EXPECT_FALSE(is_english_word_correct("Zorblax", o));
  // The result tells whether the word was there before, so false means it has just been added.
  EXPECT_FALSE(add_custom_word("zorblax"));
  EXPECT_TRUE(is_english_word_correct("ZORBLAX", o));
  // Options.
  EXPECT_TRUE(is_english_word_correct("XQZT", ProofOptions{true, false, false}));
  EXPECT_FALSE(is_english_word_correct("XQZTW", ProofOptions{}));
  EXPECT_TRUE(is_english_word_correct("abc123", ProofOptions{false, true, false}));
}

TEST(EnglishSuggestions, RankAndCase) {
  // Distance 1, same first letter and length: byte order decides.
  auto lower = suggest_english("teh", 10);
  ASSERT_GE(lower.size(), 2u);
  EXPECT_EQ(lower[0], "tea");
  EXPECT_NE(std::find(lower.begin(), lower.end(), "the"), lower.end());
  // The suggestions take over the case of the typed word: "Teh" gives capitalised words and "TEH"
  // words in capitals.
  for (const auto& s : suggest_english("Teh", 6)) EXPECT_TRUE(s[0] >= 'A' && s[0] <= 'Z') << s;
  for (const auto& s : suggest_english("TEH", 6)) EXPECT_EQ(s, tavix::word::proof::capitalize_first(s)) << s;
  EXPECT_EQ(suggest_english("TEH", 1), std::vector<std::string>{"TEA"});
  // A typed word of 41 letters gets no suggestions, and a limit of 0 gives an empty list.
  EXPECT_TRUE(suggest_english(std::string(41, 'a'), 6).empty());
  EXPECT_TRUE(suggest_english("teh", 0).empty());
  EXPECT_LE(suggest_english("helo", 3).size(), 3u);
  EXPECT_EQ(suggest_words("teh", 1, ProofLanguage::English), std::vector<std::string>{"tea"});
  EXPECT_TRUE(suggest_words("teh", 6, ProofLanguage::Bulgarian).empty());

  const std::uint64_t n = 4;
  // Candidates are compared by distance first, then by the middle field, where 0 wins over 1. That
  // field outranks length: "hello" comes before "jelo" although "jelo" has exactly the four typed
  // letters. Between "halo" and "help" all else is equal and byte order decides.
  EXPECT_TRUE(suggestion_order({0, 0, "help"}, {2, 0, "hell o"}, n));
  EXPECT_TRUE(suggestion_order({1, 0, "halo"}, {1, 0, "help"}, n));
  EXPECT_TRUE(suggestion_order({1, 0, "hello"}, {1, 1, "jelo"}, n));
  // Two different words may not tie, so one of them has to come first whichever it is.
  EXPECT_TRUE(suggestion_order({1, 0, "helo"}, {1, 0, "hel"}, n) || suggestion_order({1, 0, "hel"}, {1, 0, "helo"}, n));
  // The facts are: all capitals, number of letters, first letter capital. A single typed capital
  // satisfies both flags and counts as a capitalised word, so "it" becomes "It" and not "IT".
  const TypedWordFacts helo_caps{true, 4, true}, helo_cap{false, 4, true}, i_cap{true, 1, true}, plain{};
  EXPECT_EQ(match_typed_case({"hello"}, 6, helo_caps), std::vector<std::string>{"HELLO"});
  EXPECT_EQ(match_typed_case({"hello"}, 6, helo_cap), std::vector<std::string>{"Hello"});
  EXPECT_EQ(match_typed_case({"it"}, 6, i_cap), std::vector<std::string>{"It"});
  EXPECT_EQ(match_typed_case({"hello", "help"}, 1, plain), std::vector<std::string>{"hello"});
  EXPECT_EQ(reflexive_forms({"мыть"}), std::vector<std::string>{"мыться"});
}

TEST(EnglishGrammar, FiveRules) {
  // Offsets are bytes, and `starts` says whether the text opens a sentence. A repeated word is
  // reported over both copies: the message quotes the second and the suggestion keeps the first,
  // so "The the" offers "The". Some doublings such as "had had" are allowed. The article rule goes
  // by sound and needs a single space, so "a  apple" yields just the extra space. Of a longer run
  // of spaces the first two are reported.
  struct Case {
    const char* text;
    bool starts;
    std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string, std::string>> issues;
  } cases[] = {
      {"the the cat", false, {{0, 7, "Repeated word: \"the\"", "the"}}},
      {"The the cat", false, {{0, 7, "Repeated word: \"the\"", "The"}}},
      {"so so had had that that bye bye", false, {}},
      {"the\nthe", false, {{0, 7, "Repeated word: \"the\"", "the"}}},
      {"the, the", false, {}},
      {"an book", false, {{0, 2, "Use \"a\" before a consonant sound", "a"}}},
      {"An book", false, {{0, 2, "Use \"a\" before a consonant sound", "A"}}},
      {"an hour an FBI agent an 8", false, {}},
      {"a apple", false, {{0, 1, "Use \"an\" before a vowel sound", "an"}}},
      {"A apple", false, {{0, 1, "Use \"an\" before a vowel sound", "An"}}},
      {"a unicorn a user a one a European a utility", false, {}},
      {"a  apple", false, {{1, 3, "Extra space", " "}}},
      {"word , next", false, {{4, 6, "Remove the space before the punctuation", ","}}},
      {"wait ...", false, {}},
      {"a    b", false, {{1, 3, "Extra space", " "}}},
      {"hello world. next one! yes",
       true,
       {{0, 5, "Capitalize the first word of a sentence", "Hello"},
        {13, 17, "Capitalize the first word of a sentence", "Next"},
        {23, 26, "Capitalize the first word of a sentence", "Yes"}}},
      {"e.g. this", false, {{5, 9, "Capitalize the first word of a sentence", "This"}}},
      {"done... then", false, {}},
      {"it's fine", true, {}},
      {"hello", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The whole list is compared, so a finding from another rule fails a case just as a lost one
    // does.
    const auto got = english_grammar_issues(c.text, c.starts);
    expect_issues(got, c.issues);
    for (const ProofIssue& issue : got) EXPECT_EQ(issue.kind, IssueKind::Grammar);
  }
}

TEST_F(UserWords, ParagraphCheckMergesSpansAndOrdersIssues) {
  const ProofOptions o;
  // No spans: English, grammar once.
  auto issues = check_paragraph("the the speling", {}, o, true, true);
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0].kind, IssueKind::Grammar);  // starts at 0
  EXPECT_EQ(issues[1].message, "Possible spelling mistake");
  EXPECT_EQ(issues[1].start, 8u);
  // A spelling and a grammar issue on one range: spelling first.
  auto same = check_paragraph("wrold wrold", {}, o, true, true);
  ASSERT_EQ(same.size(), 3u);
  EXPECT_EQ(same[0].kind, IssueKind::Spelling);
  EXPECT_EQ(same[0].end, 5u);
  EXPECT_EQ(same[1].kind, IssueKind::Grammar);
  // Bulgarian words never yield issues; None neither.
  EXPECT_TRUE(check_paragraph("щзхщзх", {{0, 12, ProofLanguage::Bulgarian}}, o, true, true).empty());
  // Addresses.
  EXPECT_EQ(check_paragraph("mail wrold@exmple.com now", {}, o, false, true).size(), 2u);
  EXPECT_TRUE(check_paragraph("mail wrold@exmple.com http://wrold.xz", {}, ProofOptions{false, false, true}, false, true)
                  .empty());
  // Vietnamese-looking text is never English.
  EXPECT_TRUE(check_paragraph("Tiếng Việt là ngôn ngữ", {{0, 40, ProofLanguage::English}}, o, true, false).empty());
  // Adjacent spans of one language merge; a gap falls back to English.
  auto gap = check_paragraph("ab wrold", {{0, 3, ProofLanguage::None}, {4, 8, ProofLanguage::None}}, o, false, true);
  ASSERT_EQ(gap.size(), 1u);
  EXPECT_EQ(gap[0].language, ProofLanguage::English);
  EXPECT_TRUE(
      check_paragraph("ab wrold", {{0, 3, ProofLanguage::None}, {3, 8, ProofLanguage::None}}, o, false, true).empty());
}

TEST(ScriptTest, VietnameseWordsAndTexts) {
  // One common accent proves nothing, as "café" shows. A dot below does, and so do a circumflex
  // and an acute on one letter, whether precomposed or built from combining marks.
  tavix::expect_results<const char*, bool>(is_vietnamese_word, {
      {"", false}, {"vi\u1EC7t", true}, {"caf\u00E9", false}, {"e\u0301", false}, {"e\u0302\u0301", true},
      {"a\u0323", true},
  });
  EXPECT_FALSE(looks_vietnamese(""));
  EXPECT_FALSE(looks_vietnamese("... !!"));
  // With one Vietnamese word, a text of three words qualifies and one of four does not. With two
  // such words, twelve in all still qualify and thirteen do not, and the digits "12" count as the
  // thirteenth word.
  EXPECT_TRUE(looks_vietnamese("vi\u1EC7t one two"));
  EXPECT_FALSE(looks_vietnamese("vi\u1EC7t one two three"));
  std::string twelve = "vi\u1EC7t vi\u1EC7t";
  for (int i = 0; i < 10; ++i) twelve += " w";
  EXPECT_TRUE(looks_vietnamese(twelve));
  EXPECT_FALSE(looks_vietnamese(twelve + " 12"));
}

TEST_F(UserWords, ListsGenerationAndTheDictionaryFile) {
  // The generation rises when the accepted words change, so a holder of older results can tell
  // that they are out of date. Adding a word that is already there in another case leaves it
  // alone.
  const auto g0 = proof_generation();
  EXPECT_FALSE(add_custom_word("Parola"));
  EXPECT_EQ(proof_generation(), g0 + 1);
  EXPECT_TRUE(add_custom_word("PAROLA"));  // already there: no change
  EXPECT_EQ(proof_generation(), g0 + 1);
  EXPECT_TRUE(is_user_word("parola"));
  EXPECT_FALSE(ignore_word("Zut"));
  EXPECT_TRUE(is_user_word("zut"));
  // Removal tells whether the word was there, so the second call gives false.
  EXPECT_TRUE(remove_custom_word("parola"));
  EXPECT_FALSE(remove_custom_word("parola"));
  // Words are trimmed and lower-cased before they are stored or looked up. An inner space, a
  // control character or more than 64 letters makes the word invalid.
  EXPECT_EQ(normalize_user_word("  Ciao "), "ciao");
  EXPECT_FALSE(normalize_user_word("two words").has_value());
  EXPECT_FALSE(normalize_user_word(std::string(65, 'a')).has_value());
  EXPECT_TRUE(normalize_user_word(std::string(64, 'a')).has_value());
  EXPECT_FALSE(normalize_user_word("a\x01").has_value());

  char tmpl[] = "/tmp/proof-words-XXXXXX";
  // mkdtemp writes the final name into its argument, which is why the template is a writable array
  // and not a literal.
  const fs::path dir = ::mkdtemp(tmpl);
  const fs::path file = dir / "words.txt";
  // Of these lines only "Alpha" and "beta" are words. The others are blank, have two words, are 65
  // letters long or are not valid UTF-8, and each is skipped without spoiling the rest.
  std::ofstream(file, std::ios::binary) << "Alpha\r\n\r\ntwo words\n" << std::string(65, 'x') << "\nbeta\n\xFF\xFE\n";
  EXPECT_EQ(read_custom_dictionary_file(file), (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_TRUE(read_custom_dictionary_file(dir / "missing").empty());
  // Saving merges the file, keeps removed words out, writes sorted lines.
  add_custom_word("gamma");
  const auto g1 = proof_generation();
  // The removed word is matched after normalising, so "Beta" takes out the "beta" in the file.
  // "alpha" comes from the file and "gamma" from memory. "zut" was merely ignored above, so it is
  // not written.
  ASSERT_TRUE(save_custom_dictionary(file, {"Beta"}).has_value());
  EXPECT_GT(proof_generation(), g1);
  std::ifstream in(file);
  const std::string saved((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(saved, "alpha\ngamma\n");
  EXPECT_FALSE(is_user_word("beta"));
  // A missing folder is created; a read-only one fails and keeps the old
  // file.
  ASSERT_TRUE(save_custom_dictionary(dir / "new/sub/words.txt", {}).has_value());
  EXPECT_TRUE(fs::exists(dir / "new/sub/words.txt"));
  // Root may write in spite of the permissions, so the failure can be tested only as another user.
  if (::geteuid() != 0) {
    // The folder loses its write permission but the file keeps its own, so overwriting the file in
    // place would still work. The expected failure shows that saving needs to create or rename
    // something in the folder.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(save_custom_dictionary(file, {}).has_value());
    // The permission has to come back before the next file is written here and the folder is
    // deleted.
    fs::permissions(dir, fs::perms::owner_all);
    std::ifstream again(file);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), "alpha\ngamma\n");
  }
  // A big file: its first 100,000 valid words.
  std::string big;
  // The first 100,000 words take 688,890 bytes. Cutting at 999,990 therefore leaves more than
  // 138,000 words, well over the limit, and a last one that may be incomplete.
  for (int i = 0; i < 150000; ++i) big += "w" + std::to_string(i) + "\n";
  std::ofstream(dir / "big.txt") << big.substr(0, 999990);
  EXPECT_LE(read_custom_dictionary_file(dir / "big.txt").size(), 100000u);
  // No temporary file may stay behind, not even after the save that failed.
  for (const auto& f : fs::directory_iterator(dir)) EXPECT_FALSE(f.path().extension() == ".tmp") << f.path();
  fs::remove_all(dir);
  const auto g2 = proof_generation();
  reload_dictionaries(std::nullopt);
  EXPECT_EQ(proof_generation(), g2 + 1);
}

TEST_F(UserWords, MissingDictionaryIsLoggedOnceAndAcceptsEverything) {
  std::vector<std::string> logged;
  // Messages of every level are kept, so the count of one below also rules out a second notice at
  // a lower level.
  auto old = set_log_sink([&](LogLevel l, std::string_view target, std::string_view m) {
    logged.push_back((l == LogLevel::Info ? "info " : "other ") + std::string(target) + " " + std::string(m));
  });
  char tmpl[] = "/tmp/proof-empty-XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  // Croatian is refused by the reader (flag aliases) wherever it is found;
  // with an empty override folder and HOME elsewhere it is either missing
  // or refused: in both cases every word passes and the log names it once.
  reload_dictionaries(dir);
  // Two different words are checked so that the second one would show a repeated attempt to load,
  // with a second message.
  EXPECT_TRUE(is_word_correct("qwxzzy", ProofLanguage::Croatian, ProofOptions{}));
  EXPECT_TRUE(is_word_correct("qwxzzyy", ProofLanguage::Croatian, ProofOptions{}));
  // The sink points at a local vector, so it is replaced before the dictionaries are reloaded. The
  // reload then drops the override before its folder is deleted.
  set_log_sink(old);
  reload_dictionaries(std::nullopt);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(logged[0].find("pennavelo_proof::hr Croatian spelling: ") != std::string::npos) << logged[0];
  fs::remove_all(dir);
}

TEST(WordHelpers, VariantsOffsetsSubtagsAndPieces) {
  // A group is a letter followed by its variants. The groups that hold the typed letter are joined
  // in their order, the letter itself is left out, and a letter in no group has no variants.
  EXPECT_TRUE(letter_variants(U'x', {{U'a', U'à'}}).empty());
  EXPECT_EQ(letter_variants(U'a', {{U'a', U'à', U'á'}, {U'a', U'ä'}}), (std::vector<char32_t>{U'à', U'á', U'ä'}));
  EXPECT_EQ(letter_variants_in_texts(U'e', {"eèé"}), (std::vector<char32_t>{U'è', U'é'}));
  // Offsets are bytes: Е and щ take two each, so the last е is at 4. Both cases are found.
  EXPECT_EQ(cyrillic_e_offsets("Еще"), (std::vector<std::size_t>{0, 4}));
  EXPECT_EQ(canonical_subtag_case({"zh", "hant", "tw"}, 0, std::nullopt), (std::vector<std::string>{"zh", "Hant", "TW"}));
  // The last argument is the index of the x, and the parts behind it do not get the script or
  // region case. The first part follows the language rule whatever its length, so a lone "Latn"
  // becomes "latn".
  EXPECT_EQ(canonical_subtag_case({"en", "us", "x", "twain"}, 0, 2),
            (std::vector<std::string>{"en", "US", "x", "twain"}));
  EXPECT_EQ(canonical_subtag_case({"Latn"}, 0, std::nullopt), std::vector<std::string>{"latn"});
  // An apostrophe at the edge leaves an empty side but still splits the word, unlike a word with
  // no apostrophe, which gives no result.
  EXPECT_EQ(split_at_apostrophe("dogs'"), (std::make_optional(std::make_pair(std::string("dogs"), std::string()))));
  EXPECT_EQ(split_at_apostrophe("’s"), (std::make_optional(std::make_pair(std::string(), std::string("s")))));
  EXPECT_FALSE(split_at_apostrophe("word").has_value());
  // A two-word dictionary is enough here. Empty pieces are not looked up, so a row of hyphens does
  // not fail.
  auto known = [](std::string_view p) { return p == "ev" || p == "iş"; };
  EXPECT_FALSE(some_piece_fails("---", U'-', known));
  EXPECT_FALSE(some_piece_fails("ev-iş", U'-', known));
  EXPECT_TRUE(some_piece_fails("ev-xx", U'-', known));
  const std::vector<LanguageSpan> spans = {{0, 0, ProofLanguage::Polish}, {3, 5, ProofLanguage::Czech},
                                           {1, 2, ProofLanguage::Italian}};
  // The empty span goes and the others keep the order they were given in, not that of their
  // positions: Czech at 3 stays before Italian at 1.
  const auto kept = non_empty_spans(spans);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0]->language, ProofLanguage::Czech);
  EXPECT_EQ(kept[1]->language, ProofLanguage::Italian);
}

TEST(ModuleGrammar, CommonRulesWithEachLanguagesMessages) {
  // Ranges count bytes, so "Дом дом" ends at 13. The languages differ in more than their messages:
  // Indonesian also offers the hyphenated doubling, Polish and Russian allow some repeated
  // adverbs, and a space before "?»" is reported in Polish but not in Italian. A no-break space,
  // an ellipsis, ".5", ";)" and a colon between numbers are no mistakes.
  struct Case {
    ProofLanguage language;
    const char* text;
    std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string, std::vector<std::string>>> issues;
  } cases[] = {
      {ProofLanguage::Indonesian, "Anak anak itu", {{0, 9, "Kata berulang: \u201Canak\u201D", {"Anak-anak", "Anak"}}}},
      {ProofLanguage::Polish, "bardzo bardzo", {}},
      {ProofLanguage::Russian, "очень очень", {}},
      {ProofLanguage::Polish, "dom dom", {{0, 7, "Powtórzone słowo: \u201Edom\u201D", {"dom"}}}},
      {ProofLanguage::Italian, "Tak, tak", {}},
      {ProofLanguage::Italian, "casa\ncasa", {{0, 9, "Parola ripetuta: \"casa\"", {"casa"}}}},
      // Repeated words differ in case only: a capital at a sentence's start.
      {ProofLanguage::Italian, "Il il cane", {{0, 5, "Parola ripetuta: \"il\"", {"Il"}}}},
      {ProofLanguage::Polish, "Dom DOM", {{0, 7, "Powtórzone słowo: \u201EDOM\u201D", {"Dom"}}}},
      {ProofLanguage::Russian, "Дом дом", {{0, 13, "Повтор слова: «дом»", {"Дом"}}}},
      {ProofLanguage::Czech, "12abc 12abc", {}},
      {ProofLanguage::Czech, "", {}},
      {ProofLanguage::Czech, "slovo", {}},
      {ProofLanguage::Italian, "Ciao ,", {{4, 6, "Spazio prima della punteggiatura", {","}}}},
      {ProofLanguage::Italian, "Ciao\u00A0,", {}},
      {ProofLanguage::Italian, "a ... b .5 c", {}},
      {ProofLanguage::Italian, "fine .", {{4, 6, "Spazio prima della punteggiatura", {"."}}}},
      {ProofLanguage::Portuguese, "olá ;) e ; x", {{9, 11, "Espaço antes da pontuação", {";"}}}},
      {ProofLanguage::Indonesian, "Skor 2 : 1", {}},
      {ProofLanguage::Indonesian, "Harga : 100", {{5, 7, "Spasi sebelum tanda baca", {":"}}}},
      {ProofLanguage::Polish, "Co ?\u00BB", {{2, 4, "Zbędna spacja przed znakiem interpunkcyjnym", {"?"}}}},
      {ProofLanguage::Italian, "Co ?\u00BB", {}},
      {ProofLanguage::Croatian, "a    b", {{1, 3, "Dvostruki razmak", {" "}}}},
      {ProofLanguage::Russian, "да   нет", {{4, 6, "Двойной пробел", {" "}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The text is not taken as a sentence start, so cases that begin in lower case bring no extra
    // finding about capitals.
    const auto got = module_grammar_issues(c.language, c.text, false);
    expect_issues(got, c.issues);
    for (const ProofIssue& issue : got) EXPECT_EQ(issue.language, c.language);
  }
  // Through the paragraph check: only the findings inside Italian text.
  const auto issues = check_paragraph("casa casa and and", {{0, 10, ProofLanguage::Italian}}, ProofOptions{}, true, true);
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0].language, ProofLanguage::Italian);
  EXPECT_EQ(issues[1].language, ProofLanguage::English);
}

TEST(ModuleGrammar, SentenceCapitalsAndRepeatedPunctuation) {
  // Picks the capital-letter findings by their message in five languages, so other findings in the
  // same text do not disturb the comparison.
  auto capitals = [](ProofLanguage l, std::string_view t, bool start) {
    std::vector<std::string> out;
    for (const auto& is : module_grammar_issues(l, t, start))
      if (is.message == "Wielka litera na początku zdania" || is.message == "Maiuscola a inizio frase" ||
          is.message == "Rečenica treba započeti velikim slovom" || is.message == "Letra maiúscula no início da frase" ||
          is.message == "Предложение начинается со строчной буквы")
        out.push_back(is.suggestions.at(0));
    return out;
  };
  const auto pl = ProofLanguage::Polish;
  EXPECT_EQ(capitals(pl, "Ala ma kota. pies śpi.", true), std::vector<std::string>{"Pies"});
  // A full stop does not end a sentence after an abbreviation, a Roman or plain number or a single
  // initial, nor as part of an ellipsis. Without a space behind it, it does not count either.
  for (const char* t : {"np. pies", "XX. wiek", "2024. rok", "A. kot", "Tak... więc", "Tak.Więc", "Tak.więc"})
    EXPECT_TRUE(capitals(pl, t, false).empty()) << t;
  // Quotation marks between the full stop and the next word are passed over, so the range of the
  // search is not ended by them.
  EXPECT_EQ(capitals(pl, "Koniec.\u00BB \u00ABdalej", false), std::vector<std::string>{"Dalej"});
  // A paragraph that opens in lower case and ends in a comma is left alone in these four
  // languages. Italian reports it all the same.
  for (auto l : {ProofLanguage::Polish, ProofLanguage::Croatian, ProofLanguage::Portuguese, ProofLanguage::Russian})
    EXPECT_TRUE(capitals(l, "jeden, dwa,", true).empty());
  EXPECT_EQ(capitals(ProofLanguage::Italian, "jeden, dwa,", true), std::vector<std::string>{"Jeden"});
  EXPECT_TRUE(capitals(pl, "jeden dwa", false).empty());
  // "e-mail" keeps its small letter even after a full stop.
  EXPECT_TRUE(capitals(pl, "Koniec. e-mail", false).empty());
  EXPECT_EQ(capitals(ProofLanguage::Russian, "Конец. начало", false), std::vector<std::string>{"Начало"});

  // Two commas after a space and before a word are read as an opening quotation mark, so the
  // suggestion is „ in Polish and « in Russian. Inside the text they are a plain repetition.
  // Portuguese reports a run of three commas as one, while Italian works in pairs: "No!!!!" gives
  // 2 to 4 and 4 to 6, and of four full stops the last two are reported.
  struct Case {
    ProofLanguage language;
    const char* text;
    std::vector<std::tuple<std::uint64_t, std::uint64_t, std::vector<std::string>>> runs;
  } cases[] = {
      {pl, "tak,,słowo", {{3, 5, {","}}}},
      {pl, "tak ,,słowo", {{4, 6, {"\u201E"}}}},
      {ProofLanguage::Russian, "так ,,слово", {{7, 9, {"\u00AB"}}}},
      {ProofLanguage::Croatian, "Koniec..", {{6, 8, {".", "\u2026"}}}},
      {ProofLanguage::Portuguese, "Koniec...", {}},
      {ProofLanguage::Portuguese, "a,,,b", {{1, 4, {","}}}},
      {ProofLanguage::Italian, "Ciao!!", {{4, 6, {"!"}}}},
      {ProofLanguage::Italian, "Allora....", {{8, 10, {"."}}}},
      {ProofLanguage::Italian, "No!!!!", {{2, 4, {"!"}}, {4, 6, {"!"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::tuple<std::uint64_t, std::uint64_t, std::vector<std::string>>> got;
    for (const auto& is : module_grammar_issues(c.language, c.text, false))
      if (is.message == "Powtórzony znak interpunkcyjny" || is.message == "Ponovljen interpunkcijski znak" ||
          is.message == "Sinal repetido" || is.message == "Повтор знака препинания" ||
          is.message == "Punteggiatura doppia")
        got.emplace_back(is.start, is.end, is.suggestions);
    EXPECT_EQ(got, c.runs);
  }
}

TEST(ModuleGrammar, ItalianApostropheAndAccentRules) {
  // Takes the findings whose message speaks of the apostrophe, which covers several rules at once,
  // and keeps their first suggestion.
  auto found = [](std::string_view t) {
    std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string>> out;
    for (const auto& is : module_grammar_issues(ProofLanguage::Italian, t, false))
      if (is.message.find("apostrofo") != std::string::npos) out.emplace_back(is.start, is.end, is.suggestions.at(0));
    return out;
  };
  using F = std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string>>;
  EXPECT_EQ(found("un po di pane"), (F{{3, 5, "po'"}}));
  EXPECT_TRUE(found("un po' di pane").empty());
  EXPECT_TRUE(found("un po\u2019 di pane").empty());
  // The range is in bytes and ò takes two, so "pò" ends at 3. The capital of the typed word is
  // kept in the suggestion.
  EXPECT_EQ(found("pò"), (F{{0, 3, "po'"}}));
  EXPECT_EQ(found("Pò"), (F{{0, 3, "Po'"}}));
  EXPECT_TRUE(found("Po").empty());
  EXPECT_EQ(found("Qual'è il problema"), (F{{0, 7, "Qual è"}}));
  EXPECT_TRUE(found("quale qual è").empty());
  EXPECT_EQ(found("qual'era"), (F{{0, 8, "qual era"}}));
  // The rule needs the whole word "era" behind the apostrophe, so a longer verb form is not
  // touched.
  EXPECT_TRUE(found("qual'erano").empty());
  EXPECT_EQ(found("E' vero"), (F{{0, 2, "\u00C8"}}));
  EXPECT_TRUE(found("E'vero").empty());
  // The curly apostrophe takes three bytes, so this mark and its E cover 5 to 9. The rule applies
  // when the apostrophe ends the word, which is why "E'vero" passes.
  EXPECT_EQ(found("vero E\u2019"), (F{{5, 9, "\u00C8"}}));
  EXPECT_EQ(found("un'amico"), (F{{0, 8, "un amico"}}));
  EXPECT_EQ(module_grammar_issues(ProofLanguage::Italian, "un'amico", false).at(0).message,
            "Davanti a un nome maschile «un» non vuole l'apostrofo");
  // "auto" and "eco" are feminine, so the apostrophe is right although they end in o. A
  // capitalised word is not judged.
  EXPECT_TRUE(found("un'auto un'eco un'Amico").empty());
  EXPECT_EQ(found("Un'amico"), (F{{0, 8, "Un amico"}}));
  EXPECT_EQ(found("un amica"), (F{{0, 8, "un'amica"}}));
  EXPECT_EQ(module_grammar_issues(ProofLanguage::Italian, "un amica", false).at(0).message,
            "Davanti a un nome femminile si scrive «un'», con l'apostrofo");
  // The ending a does not prove a feminine noun: "enigma" is masculine and "artista" can be
  // either. The rule also needs a vowel after "un", a single space, and "un" as a word of its own.
  for (const char* t : {"un artista", "un atleta", "un enigma", "un idiota", "un astronauta", "un omega", "un casa",
                        "un  amica", "nessun'altra"})
    EXPECT_TRUE(found(t).empty()) << t;
}

TEST(ModuleGrammar, PolishAndRussianWordRules) {
  // Selects the missing-comma and preposition findings by the start of their messages in both
  // languages.
  auto found = [](ProofLanguage l, std::string_view t) {
    std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string>> out;
    for (const auto& is : module_grammar_issues(l, t, false))
      if (is.message.starts_with("Brak") || is.message.starts_with("Возможно") || is.message.starts_with("Przed"))
        out.emplace_back(is.start, is.end, is.suggestions.at(0));
    return out;
  };
  using F = std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string>>;
  const auto pl = ProofLanguage::Polish, ru = ProofLanguage::Russian;
  // The range begins at the space before the conjunction, so replacing it with ", że" puts the
  // comma against the previous word. Several spaces are swallowed together, as the range 4 to 9
  // below shows.
  EXPECT_EQ(found(pl, "Wiem że przyjdzie"), (F{{4, 8, ", że"}}));
  EXPECT_EQ(module_grammar_issues(pl, "Wiem że", false).at(0).message, "Brak przecinka przed \u201Eże\u201D");
  // No comma is asked for where one already stands, after "i", before a capital, after a tab, or
  // when a preposition or "to" comes before the pronoun.
  for (const char* t : {"Wiem, że przyjdzie", "Wiem i że", "Wiem Że", "dom w którym", "to który", "Wiem\tże"})
    EXPECT_TRUE(found(pl, t).empty()) << t;
  EXPECT_EQ(found(pl, "dom który"), (F{{3, 10, ", który"}}));
  EXPECT_EQ(found(pl, "Wiem  że"), (F{{4, 9, ", że"}}));
  EXPECT_EQ(found(ru, "Я знаю что он придёт"), (F{{11, 18, ", что"}}));
  EXPECT_EQ(module_grammar_issues(ru, "знаю что", false).at(0).message, "Возможно, пропущена запятая перед «что»");
  for (const char* t : {"Я знаю, что", "хотя бы", "не потому что", "в котором"}) EXPECT_TRUE(found(ru, t).empty()) << t;
  // In "потому что" the comma belongs before the first word, so the range ends at 26, after
  // "потому", and "что" brings no finding of its own.
  EXPECT_EQ(found(ru, "Он ушёл потому что"), (F{{13, 26, ", потому"}}));
  EXPECT_EQ(found(ru, "дом который"), (F{{6, 21, ", который"}}));
  // Only the one-letter preposition is replaced, with its case kept. What counts is the start of
  // the next word: "wtorek" has a consonant after the w and "wodzie" a vowel. Forms such as "mną"
  // and "mnie" need the longer preposition too.
  EXPECT_EQ(found(pl, "w wtorek"), (F{{0, 1, "we"}}));
  EXPECT_EQ(module_grammar_issues(pl, "w wtorek", false).at(0).message, "Przed tym słowem piszemy \u201Ewe\u201D");
  EXPECT_EQ(found(pl, "W Wrocławiu"), (F{{0, 1, "We"}}));
  EXPECT_TRUE(found(pl, "w wodzie").empty());
  EXPECT_EQ(found(pl, "z szkoły"), (F{{0, 1, "ze"}}));
  EXPECT_EQ(found(pl, "z sklepu"), (F{{0, 1, "ze"}}));
  EXPECT_TRUE(found(pl, "z sobą").empty());
  EXPECT_EQ(found(pl, "z mną"), (F{{0, 1, "ze"}}));
  EXPECT_EQ(found(pl, "w mnie"), (F{{0, 1, "we"}}));
  // The preposition rule needs exactly one space.
  EXPECT_TRUE(found(pl, "z  mną").empty());
}

TEST(ModuleGrammar, TurkishChecker) {
  const auto tr = ProofLanguage::Turkish;
  // Returns every finding with its message and all its suggestions, so an unexpected result from
  // another Turkish rule also fails the check.
  auto found = [&](std::string_view t, bool start = false) {
    std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string, std::vector<std::string>>> out;
    for (const auto& is : module_grammar_issues(tr, t, start)) out.emplace_back(is.start, is.end, is.message, is.suggestions);
    return out;
  };
  using F = std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string, std::vector<std::string>>>;
  EXPECT_TRUE(found("yavaş yavaş").empty());
  EXPECT_TRUE(found("Güle güle").empty());
  // Turkish marks the second word alone and offers no replacement, unlike the languages above,
  // which mark both words. Set doublings such as "yavaş yavaş" pass.
  EXPECT_EQ(found("kitap kitap"), (F{{6, 11, "Yinelenen sözcük", {}}}));
  EXPECT_EQ(found("kitap\tkitap"), (F{{6, 11, "Yinelenen sözcük", {}}}));
  EXPECT_EQ(found("Kitap kitap"), (F{{6, 11, "Yinelenen sözcük", {}}}));
  EXPECT_TRUE(found("kitap, kitap").empty());
  EXPECT_EQ(found("Ne ?"), (F{{2, 4, "Noktalama işaretinden önce boşluk bırakılmaz", {"?"}}}));
  EXPECT_TRUE(found("Ne ...").empty());
  // Of several marks just the first is taken along with the space, so the "!" stays outside the
  // range.
  EXPECT_EQ(found("Ne ?!"), (F{{2, 4, "Noktalama işaretinden önce boşluk bırakılmaz", {"?"}}}));
  // The whole run of three spaces is one finding here, from 1 to 4, instead of its first two.
  EXPECT_EQ(found("a   b"), (F{{1, 4, "Fazladan boşluk", {" "}}}));
  // The range covers the comma and not the space beside it, so removing it leaves the words apart.
  EXPECT_EQ(found("elma, ve armut"), (F{{4, 5, "'ve' bağlacından önce virgül konulmaz", {""}}}));
  EXPECT_EQ(found("Ve, sonra"), (F{{2, 3, "'ve' bağlacından sonra virgül konulmaz", {""}}}));
  EXPECT_EQ(found("hem, o hem bu"), (F{{3, 4, "'hem' bağlacından sonra virgül konulmaz", {""}}}));
  EXPECT_EQ(found("Geldi. sonra gitti"), (F{{7, 12, "Cümle büyük harfle başlar", {"Sonra"}}}));
  for (const char* t : {"Dr. ahmet", "Geldi... sonra", "Geldi.) sonra"}) EXPECT_TRUE(found(t).empty()) << t;
  // Capitals follow the Turkish alphabet: i becomes the dotted İ, not the plain I. The first word
  // is checked because the text is said to open a sentence.
  EXPECT_EQ(found("istanbul güzel", true), (F{{0, 8, "Cümle büyük harfle başlar", {"İstanbul"}}}));
  EXPECT_TRUE(found("istanbul güzel", false).empty());
}
