// The formatting typing would get at the selection's start.
#include <gtest/gtest.h>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/body_text.h"
#include "word/engine/tests/review_fixture.h"
#include "word/engine/typing_format.h"

namespace tavix::word {
namespace {

using test::at;

// "uno due tre": "due" marked French; the paragraph style Normal says German.
void french_middle_word(Session& s) {
  // "due" covers offsets 4 to 7. The style's language is written straight into the state, while
  // French goes on through the command, as direct formatting over the selection.
  test::type_paragraphs(s, {"uno due tre"});
  s.state().document.styles.mut().get_mut("Normal")->chr.lang = "de-DE";
  test::select_between(s, at(0, 4), at(0, 7));
  ASSERT_TRUE(s.execute("review.language", JsonValue{{"lang", "fr-FR"}}));
}

// The earlier end of the selection decides, whichever way it was dragged. From 10 back to 5 the
// start is 5, inside "due", so French wins; from 1 to 6 the start is in "uno", which has no
// language of its own and falls back to the style's German.
TEST(TypingFormat, TheRunAtTheStartOverTheParagraphStyle) {
  struct Case {
    const char* name;
    Pos anchor, focus;
    const char* lang;
  };
  const Case cases[] = {
      {"caret in the marked word", at(0, 5), at(0, 5), "fr-FR"},
      {"caret in plain text takes the style's", at(0, 1), at(0, 1), "de-DE"},
      {"selection starting in the marked word", at(0, 10), at(0, 5), "fr-FR"},
      {"selection starting before it", at(0, 1), at(0, 6), "de-DE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    french_middle_word(s);
    test::select_between(s, c.anchor, c.focus);
    EXPECT_EQ(resolved_typing_format(s).lang, c.lang);
  }
}

TEST(TypingFormat, APendingTypingFormatWins) {
  Session s;
  french_middle_word(s);
  test::select_between(s, at(0, 5), at(0, 5));
  CharProps pending;
  pending.lang = "es-ES";
  pending.no_proof = true;
  s.state().typing_format = pending;
  const ResolvedChar got = resolved_typing_format(s);
  EXPECT_EQ(got.lang, "es-ES");
  EXPECT_TRUE(got.no_proof);
  // A pending format without a language still resolves the style's.
  s.state().typing_format = CharProps{};
  // An empty pending format still replaces the run under the caret: the answer is the style's
  // German, not the French of "due".
  EXPECT_EQ(resolved_typing_format(s).lang, "de-DE");
}

}  // namespace
}  // namespace tavix::word
