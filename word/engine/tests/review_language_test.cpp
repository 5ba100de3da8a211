// review.language: the proofing language, the not-proofed flag, the
// detection preference and the document's default language.
#include <gtest/gtest.h>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/body_text.h"
#include "word/engine/tests/review_fixture.h"

namespace tavix::word {
namespace {

using test::at;

// Drives review.language and reads the result back from the character properties of the first
// paragraph at a byte offset. Depending on its arguments the command marks the selection, sets the
// session's detection preference or changes the document's default language. Detection is checked
// to leave the text unmarked, and bad arguments to give an exact message.
const CharProps& review_language_props(const Session& s, std::uint64_t off) {
  return s.document().paragraph_at(at(0, 0))->char_props_at(static_cast<std::size_t>(off));
}

TEST(ReviewLanguage, MarksTheSelection) {
  struct Case {
    std::string_view args;
    std::optional<std::string> lang;
    std::optional<bool> no_proof;
  };
  // Without arguments the text gets en-US, and pl_PL is stored with a hyphen as pl-PL. Setting
  // only noProof leaves the language unset.
  const Case cases[] = {
      {"{}", "en-US", std::nullopt},
      {R"({"lang":"pl_PL"})", "pl-PL", std::nullopt},
      {R"({"noProof":true})", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    test::type_paragraphs(s, {"parole da controllare"});
    test::select_between(s, at(0, 0), at(0, 6));
    auto r = s.execute("review.language", JsonValue::parse(c.args));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(review_language_props(s, 1).lang, c.lang);
    EXPECT_EQ(review_language_props(s, 1).no_proof, c.no_proof);
    // The selection covers "parole", offsets 0 to 6, so offset 10 lies in unselected text and must
    // carry no language.
    EXPECT_FALSE(review_language_props(s, 10).lang.has_value());
  }
}

TEST(ReviewLanguage, DetectDefaultAndBadTags) {
  Session s;
  test::type_paragraphs(s, {"testo"});
  auto detect = s.execute("review.language", JsonValue::parse(R"({"detect":true})"));
  ASSERT_TRUE(detect);
  EXPECT_EQ(*detect, JsonValue({{"detect", true}}));
  EXPECT_TRUE(s.detect_language());
  EXPECT_FALSE(review_language_props(s, 1).lang.has_value());
  struct Bad {
    std::string_view args, message;
  };
  const Bad bad[] = {
      {R"({"default":true})", "bad parameters: `default` needs `lang`"},
      {R"({"lang":"e n"})", R"(bad parameters: `lang` must be a language tag such as pl-PL or en-US, not "e n")"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.args);
    auto r = s.execute("review.language", JsonValue::parse(b.args));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), b.message);
  }
  ASSERT_TRUE(s.execute("review.language", JsonValue::parse(R"({"lang":"it-IT","default":true})")));
  // With default set, the language goes into the default character properties of the document's
  // styles.
  EXPECT_EQ(s.document().styles->default_chr.lang, "it-IT");
}

}  // namespace
}  // namespace tavix::word
