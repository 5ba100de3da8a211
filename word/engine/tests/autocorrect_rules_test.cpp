/*
 * Checks the rules behind AutoCorrect as functions of strings and of an AutoCorrectState, with no
 * session or document. One group judges the text around the caret: what counts as a word, a
 * sentence end, an ordinal or a word to capitalise. The other covers the state: `lookup()` weighs
 * user entries, deletions and switches against the built-in table, and `learn_from_undo()` turns
 * an undone correction into an exception.
 */
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/engine/autocorrect.h"

namespace tavix::word {
namespace {

TEST(AutoCorrectRules, SingleWord) {
  // Counted in characters, not bytes.
  std::string accents;
  for (int i = 0; i < 255; ++i) accents += "\u00E9";
  // The 255 accented letters take 510 bytes and still pass. A no-break space and the object marker
  // U+FFFC split a word as a plain space does.
  expect_results<std::string, bool>(is_single_word, {
      {"", false},
      {"   ", false},
      {"a b", false},
      {"a\u00A0b", false},
      {"a\uFFFCb", false},
      {std::string(256, 'a'), false},
      {std::string(255, 'a'), true},
      {"e.g.", true},
      {accents, true},
  });
}

// Trailing blanks, quotes and brackets are passed over before the period is looked for, opening
// marks are dropped, and the result is lower-cased: `x "[Dr.]"  ` gives "dr.". Without a period
// the result is empty.
TEST(AutoCorrectRules, WordBeforePeriod) {
  expect_results<std::string, std::string>(word_before_period, {
      {"He said \u201Cetc.\u201D", "etc."}, {"(See fig.)", "fig."}, {"Hello", ""},
      {"It ends.   ", "ends."},             {"", ""},               {"Approx.", "approx."},
      {"x \"[Dr.]\"  ", "dr."},
  });
}

TEST(AutoCorrectRules, CaseOfOneCharacterWithTheTurkicRule) {
  EXPECT_EQ(lower_char(U'I', false), "i");
  EXPECT_EQ(lower_char(U'I', true), "\u0131");
  EXPECT_EQ(lower_char(0x130, false), "i");
  EXPECT_EQ(lower_char(0x130, true), "i");
  EXPECT_EQ(upper_char(U'i', false), "I");
  EXPECT_EQ(upper_char(U'i', true), "\u0130");
  EXPECT_EQ(upper_char(0xDF, false), "SS");
  EXPECT_EQ(lower_char(U'\u00C9', false), "\u00E9");
}

// A blank must follow the mark, so "The end." is not yet a sentence end. Blank or empty text
// counts as a start. Two periods, an ellipsis, a known abbreviation and a single initial such as
// "J." do not end a sentence.
TEST(AutoCorrectRules, EndsSentence) {
  const std::vector<std::string> exceptions = AutoCorrectState{}.effective_exceptions();
  expect_results<std::string, bool>([&](const std::string& before) { return ends_sentence(before, exceptions); }, {
      {"", true},        {"   ", true},        {"The end. ", true},    {"Really? ", true},  {"Wow! ", true},
      {"He said \"yes.\" ", true},              {"The end.", false},    {"wait.. ", false},  {"wait\u2026 ", false},
      {"see i.e. ", false}, {"about approx. ", false}, {"Mr J. ", false}, {"word ", false},
      {"(end.) ", true},
  });
}

// The second argument is the character after the word: "a" before a period may be an initial and
// is refused, while "ab" passes. A word with a capital, a digit or a leading bracket is refused.
TEST(AutoCorrectRules, CapitalisableWord) {
  expect_calls<std::string, char32_t, bool>(capitalisable_word, {
      {"the", U' ', true},   {"e.g.", U' ', true},  {"i.e.", U' ', true},  {"don't", U' ', true},
      {"well-known", U' ', true}, {"a", U'.', false}, {"a.", U' ', false},  {"ab", U'.', true},
      {"u.s.", U' ', false}, {"The", U' ', false},  {"iPhone", U' ', false}, {"(the", U' ', false},
      {"x1", U' ', false},   {"", U' ', false},     {"\u00E9t\u00E9", U' ', true},
  });
}

// The suffix has to fit the number: 11, 12 and 13 take "th", also within 113, while 21 takes "st".
// Ten digits or a suffix in capitals are refused.
TEST(AutoCorrectRules, Ordinals) {
  for (std::string_view w : {"1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "22nd", "113th", "101st",
                             "123456789th"}) {
    SCOPED_TRACE(w);
    EXPECT_TRUE(is_ordinal(w));
  }
  for (std::string_view w : {"11st", "2th", "1ST", "1234567890th", "st", "1s", "1sts", "x1st", "12nd"}) {
    SCOPED_TRACE(w);
    EXPECT_FALSE(is_ordinal(w));
  }
}

TEST(AutoCorrectRules, Lookup) {
  AutoCorrectState ac;
  // Built-in words match in small letters, with a first capital or in capitals, and both "Teh" and
  // "TEH" give "The". Word entries need the English flag, while "(c)" works without it.
  expect_calls<std::string, bool, std::optional<std::string>>(
      [&](const std::string& word, bool english) { return ac.lookup(word, english); }, {
      {"teh", true, "the"},   {"Teh", true, "The"},       {"TEH", true, "The"},   {"tEH", true, std::nullopt},
      {"teh", false, std::nullopt}, {"(c)", false, "\u00A9"}, {"1/2", true, "\u00BD"}, {"dont", true, "don't"},
      {"Dont", true, "Don't"}, {"i", true, "I"},           {"alot", true, "a lot"}, {"Alot", true, "A lot"},
      {"hello", true, std::nullopt}, {":)", true, "\u263A"}, {"-->", true, "\u2192"},
  });
  ac.fractions = false;
  EXPECT_EQ(ac.lookup("1/2", true), std::nullopt);
  ac.fractions = true;
  // A user entry replaces the built-in one, and matches only exactly.
  ac.entries.emplace_back("teh", "ten");
  EXPECT_EQ(ac.lookup("teh", true), "ten");
  EXPECT_EQ(ac.lookup("Teh", true), std::nullopt);
  ac.entries.clear();
  ac.deleted.push_back("teh");
  EXPECT_EQ(ac.lookup("teh", true), std::nullopt);
}

TEST(AutoCorrectRules, LearningFromAnUndoneCorrection) {
  AutoCorrectState ac;
  AutoCorrectUndo note;
  // The note carries the words a correction acted on; each field set here feeds a list of its own.
  note.first_letter_word = "abbr.";
  note.initial_caps_word = "THe";
  ac.learn_from_undo(note);
  EXPECT_EQ(ac.exceptions, std::vector<std::string>{"abbr."});
  EXPECT_EQ(ac.initial_caps_exceptions, std::vector<std::string>{"THe"});
  AutoCorrectState off;
  off.auto_add_first_letter = false;
  off.auto_add_initial_caps = false;
  off.learn_from_undo(note);
  EXPECT_TRUE(off.exceptions.empty());
  EXPECT_TRUE(off.initial_caps_exceptions.empty());
  // A built-in exception is not added twice; a removed one comes back.
  AutoCorrectState removed;
  removed.exceptions_removed.push_back("approx.");
  removed.learn_from_undo(AutoCorrectUndo{{}, 0, "approx.", std::nullopt, std::nullopt});
  EXPECT_TRUE(removed.exceptions.empty());
  EXPECT_TRUE(removed.exceptions_removed.empty());
}

}  // namespace
}  // namespace tavix::word
