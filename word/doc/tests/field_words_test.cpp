#include "word/doc/field_words.h"

#include <gtest/gtest.h>

#include <utility>

namespace tavix::word {
namespace {

// The words as text, each quoted one in ‹›.
std::string shown(const std::vector<FieldWord>& words) {
  std::string out;
  for (const FieldWord& w : words) {
    if (!out.empty()) out += '|';
    out += w.quoted ? "‹" + w.text + "›" : w.text;
  }
  return out;
}

TEST(FieldWords, SplitsAtWhiteSpaceAndQuotes) {
  // Each instruction and its words, joined by |, the quoted ones in ‹›.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"  \t ", ""},
      {" STYLEREF  \"Heading 1\" \\l ", "STYLEREF|‹Heading 1›|\\l"},
      {"REF\u00A0x\u3000y", "REF|x|y"},  // no-break and ideographic spaces
      {"a\"b c\"d", "a|‹b c›|d"},        // a quote ends an unquoted word
      {"\"\"", "‹›"},
      {"\"say \\\"hi\\\" \\\\ \\n\"", "‹say \"hi\" \\ \\n›"},
      {"\"caf\\é\"", "‹caf\\é›"},  // a backslash stays with a whole character
      {"\"open to the end", "‹open to the end›"},
      {"\"ends in \\", "‹ends in \\›"},
      {"\\* MERGEFORMAT", "\\*|MERGEFORMAT"},
      {"x\xFFy \xC3", "x\xFFy|\xC3"},  // stray bytes belong to words
  };
  for (const auto& [instruction, words] : cases) {
    SCOPED_TRACE(instruction);
    EXPECT_EQ(shown(split_field_words(instruction)), words);
  }
  const auto words = split_field_words("A \"B\"");
  ASSERT_EQ(words.size(), 2u);
  EXPECT_FALSE(words[0].quoted);
  EXPECT_TRUE(words[1].quoted);
}

}  // namespace
}  // namespace tavix::word
