// Spelling and the thesaurus: the word rules against a small list of our
// own, and the commands against the system word list when one is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/cmd/view_review.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

// Words go in exactly as written, so the lists below are given in lower case, the form
// load_word_list produces.
std::unordered_set<std::string> words_of(std::initializer_list<const char*> list) {
  std::unordered_set<std::string> out;
  for (const char* w : list) out.insert(w);
  return out;
}

TEST(WordList, LoadsTheFirstReadableFileTrimmedAndLowered) {
  const auto dir = std::filesystem::temp_directory_path() / "tavix_word_list_test";
  std::filesystem::create_directories(dir);
  const std::string bad = (dir / "bad").string(), good = (dir / "good").string(), other = (dir / "other").string();
  std::ofstream(bad, std::ios::binary) << "caf\xE9\n";  // not UTF-8: passed over
  // One file covers the line forms: a CRLF ending, spaces on both sides, a two-byte capital letter
  // to lower, and a last line with no newline.
  std::ofstream(good, std::ios::binary) << "Apple\r\n  Banana \n\xC3\x89T\xC3\x89\ncherry";
  std::ofstream(other, std::ios::binary) << "zebra\n";
  // The paths are tried in order. "zebra" must be absent from the result: reading ends at the
  // first usable file and later ones are not merged in.
  const auto words = load_word_list({(dir / "missing").string(), bad, good, other});
  EXPECT_EQ(words, (std::unordered_set<std::string>{"apple", "banana", "\xC3\xA9t\xC3\xA9", "cherry"}));
  EXPECT_TRUE(load_word_list({(dir / "missing").string()}).empty());
  std::filesystem::remove_all(dir);
}

TEST(WordList, KnownWordsAndSuffixRules) {
  const auto words = words_of({"try", "make", "box", "cat", "run", "walk", "happy"});
  const std::vector<std::string> user = {"Zorbl"};
  const auto known = [&](const char* word) { return is_known_word(words, user, word); };
  // An ending is taken off and the stem looked up: boxes is box plus es, tries turns ies back into
  // y, making gets its e back, and walkers reaches walk past both er and s. The stem's own
  // spelling rules are not applied, so makeing passes as make plus ing. There is no rule from y to
  // ily, and a bare ending such as ings leaves no listed stem.
  expect_results<const char*, bool>(known, {
      {"cat", true},    {"Cat", true},     {"cats", true},    {"boxes", true},  {"tries", true},
      {"making", true}, {"walked", true},  {"walker", true},  {"walkers", true}, {"cat's", true},
      {"happily", false}, {"dogs", false}, {"zorbl", true},   {"ZORBL", true},  {"runs", true},
      {"ings", false},  {"ses", false},    {"makeing", true},
  });
}

TEST(WordList, SuggestionsAreEditsInByteOrder) {
  const auto words = words_of({"the", "tea", "ten", "eh", "te", "tech", "hat", "a", "b", "c", "d", "e", "f"});
  // One edit away from teh: eh and te drop a letter, tea and ten replace one, tech inserts one,
  // and the swaps two neighbours. hat would need more than one edit.
  EXPECT_EQ(spelling_suggestions(words, "teh"), (std::vector<std::string>{"eh", "te", "tea", "tech", "ten", "the"}));
  // The lookup ignores the capital, and each suggestion takes it over from the word asked about.
  EXPECT_EQ(spelling_suggestions(words, "Teh"), (std::vector<std::string>{"Eh", "Te", "Tea", "Tech", "Ten", "The"}));
  // More than six: the first six in byte order; one letter words come from
  // replacing and deleting.
  EXPECT_EQ(spelling_suggestions(words, "q"), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
  EXPECT_TRUE(spelling_suggestions(words, std::string(65, 'a')).empty());
}

TEST(WordList, ThesaurusSharesTheStem) {
  const auto words = words_of({"run", "runs", "rung", "runway", "runways", "running", "runnings", "ru", "colour", "colours",
                               "collar", "colourfulness", "colo"});
  // At most four bytes longer than the word: runway and running, not
  // runnings.
  EXPECT_EQ(thesaurus_words(words, "Run"), (std::vector<std::string>{"rung", "running", "runs", "runway", "runways"}));
  // The stem here is "colo": colo itself is found while collar is not. colourfulness has 13 bytes,
  // over the limit of 6 + 4.
  EXPECT_EQ(thesaurus_words(words, "colour"), (std::vector<std::string>{"colo", "colours"}));
  EXPECT_TRUE(thesaurus_words(words, "go").empty());
  std::unordered_set<std::string> many;
  for (char c = 'a'; c <= 'z'; ++c) many.insert(std::string("cat") + c);
  const auto got = thesaurus_words(many, "cats");
  // The list is cut at 20 after leaving out the word itself: cata to catr are 18, cats is skipped,
  // then catt and catu fill it up.
  ASSERT_EQ(got.size(), 20u);
  EXPECT_EQ(got.front(), "cata");
  EXPECT_EQ(got.back(), "catu");
  // With the stem "col", collar now counts beside colours; colour is the word itself and
  // colourfulness is too long.
  EXPECT_EQ(word_candidates(words_of({"colours", "collar", "colour", "colourfulness"}), "col", "colour").size(), 2u);
}

class SpellingCommands : public EditFixture {
protected:
  void SetUp() override {
    EditFixture::SetUp();
    // GTEST_SKIP leaves SetUp at once and the test body does not run. The suggestions and
    // thesaurus words below come from the installed list.
    if (system_word_list().empty()) GTEST_SKIP() << "no system word list installed";
  }
};

TEST_F(SpellingCommands, ReportsMisspelledWordsOfTextCells) {
  // A2 gathers text that must not be reported: capitals only, a letter outside ASCII, quotes
  // around a word, an apostrophe, a hyphen and single letters. A3 shows "teh" but is a formula,
  // and B1 is a number.
  type_cells({
      {"A1", "Teh cat"}, {"A2", "NASA caf\xC3\xA9 'hello' don't e-mail a I"}, {"A3", "=\"teh\""}, {"B1", "12"},
  });
  JsonValue got = run("review.spelling");
  ASSERT_EQ(got["issues"].size(), 1u) << got.dump();
  const JsonValue& issue = got["issues"][0];
  EXPECT_EQ(issue["cell"], "A1");
  EXPECT_EQ(issue["word"], "Teh");
  const auto& suggestions = issue["suggestions"];
  EXPECT_LE(suggestions.size(), 6u);
  EXPECT_TRUE(std::is_sorted(suggestions.begin(), suggestions.end()));
  for (const auto& s : suggestions) EXPECT_TRUE(s.get<std::string>()[0] >= 'A' && s.get<std::string>()[0] <= 'Z');
  EXPECT_FALSE(got["done"]);
  // Accepted words are no longer reported; adding again changes nothing.
  type("A1", "Zorbl cat");
  EXPECT_EQ(run("review.spelling")["issues"].size(), 1u);
  run("review.addToDictionary", {{"word", "Zorbl"}});
  // The dictionary compares without letter case and keeps the spelling added first.
  run("review.addToDictionary", {{"word", "ZORBL"}});
  EXPECT_EQ(state.options.dictionary_words, (std::vector<std::string>{"Zorbl"}));
  EXPECT_EQ(run("review.spelling"), (JsonValue{{"issues", JsonValue::array()}, {"done", true}}));
  EXPECT_EQ(error_of("review.addToDictionary"), "invalid parameters for `review.addToDictionary`: missing `word`");
}

TEST_F(SpellingCommands, StopsAfterTheCellThatReachesFiveHundred) {
  // Two unknown words in each cell, 1200 in total: the 250th cell brings the count to exactly 500
  // and the scan ends there, with done still false.
  for (uint32_t r = 0; r < 600; ++r) {
    sheet_mut().set_cell(r, 0, Cell::from_value(Value::text("qzxv qzxw")));
  }
  const JsonValue got = run("review.spelling");
  EXPECT_EQ(got["issues"].size(), 500u);
  EXPECT_FALSE(got["done"]);
  // A range limits the area.
  EXPECT_EQ(run("review.spelling", {{"range", "A3:A4"}})["issues"].size(), 4u);
}

TEST_F(SpellingCommands, ChangeOneCellOrEverywhere) {
  type("B2", "teh teh");
  run("review.changeSpelling", {{"cell", "B2"}, {"word", "teh"}, {"to", "the"}});
  // Naming a cell changes just the first match in it.
  EXPECT_EQ(input("B2"), "the teh");
  run("review.changeSpelling", {{"cell", "C5"}, {"word", "x"}, {"to", "y"}});
  EXPECT_EQ(input("C5"), "") << "an empty cell is set to empty";
  type("B3", "teh end");
  // With all set no cell is needed. B2 still holds the one teh left by the first change.
  run("review.changeSpelling", {{"word", "teh"}, {"to", "the"}, {"all", true}});
  EXPECT_EQ(input("B2"), "the the");
  EXPECT_EQ(input("B3"), "the end");
  EXPECT_EQ(error_of("review.changeSpelling", {{"word", "a"}, {"to", "b"}}),
            "invalid parameters for `review.changeSpelling`: missing `cell`");
  // Both `to` and `cell` are absent here, and `to` is the one named, so it is checked first.
  EXPECT_EQ(error_of("review.changeSpelling", {{"word", "a"}}),
            "invalid parameters for `review.changeSpelling`: missing `to`");
  // A word that is not a string gives an empty list, not an error.
  EXPECT_EQ(run("review.thesaurus", {{"word", 5}}), JsonValue::array());
  // The installed list is not known in advance, so the rule is checked instead of fixed words: the
  // stem run, not the word itself, and at most 3 + 4 bytes.
  for (const auto& w : run("review.thesaurus", {{"word", "Run"}})) {
    const std::string s = w.get<std::string>();
    EXPECT_TRUE(s.starts_with("run") && s != "run" && s.size() <= 7) << s;
  }
}

}  // namespace
}  // namespace tavix
