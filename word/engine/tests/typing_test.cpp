/*
 * Checks typing, deletion, caret movement, selection and Enter by running named commands on a
 * Session and reading back its text, selection and undo steps. Small helpers insert text whole or
 * character by character, the second for corrections that react to single keys; raw text bypasses
 * those corrections and serves to set a scene. Carets and options are often written directly into
 * the session state, so that just the command under test acts. Sessions are local to their tests,
 * but the system locale is shared by the process and has to be put back after use.
 */
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/test_json.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {
namespace {

using test::J;

// Paragraphs come joined by a newline, and a line break inside a paragraph is a newline too. Tests
// that must tell the two apart read the paragraph itself.
std::string text_of(const Session& s) { return s.document().story_text(StoryRef::body()); }

// Without raw the text goes through the corrections made while typing. The assertion here ends the
// helper alone: after a failure the calling test carries on.
void type(Session& s, std::string_view text, bool raw = false) {
  JsonValue args{{"text", std::string(text)}};
  if (raw) args["raw"] = true;
  auto r = s.execute("text.insert", args);
  ASSERT_TRUE(r) << r.error().display();
}

// Sends one code point per call and advances by its length in UTF-8 bytes, so a dash or an
// accented letter is never cut in two.
void type_chars(Session& s, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = utf8_at(text, i).second;
    type(s, text.substr(i, len));
    i += len;
  }
}

TEST(Typing, SmartQuotes) {
  struct Case {
    std::string before, typed, want;
  };
  const Case cases[] = {
      {"", "\"", "\u201C"},        {"word ", "\"", "word \u201C"}, {"word", "\"", "word\u201D"},
      {"\u201C", "'", "\u201C\u2018"}, {"(", "'", "(\u2018"},         {"it", "'", "it\u2019"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + c.typed);
    Session s;
    // The text before is inserted raw, so a quote in it stays as written and the tested quote sees
    // precisely this context.
    if (!c.before.empty()) type(s, c.before, true);
    type(s, c.typed);
    // The character before decides the direction: nothing, a space, an opening bracket or an
    // opening quote gives an opening quote; a letter gives a closing one. That is also how "it'"
    // gets its apostrophe.
    EXPECT_EQ(text_of(s), c.want);
  }
  Session raw;
  type(raw, "\"", true);
  EXPECT_EQ(text_of(raw), "\"");
}

TEST(Typing, DashesAsYouType) {
  struct Case {
    std::string typed, want;
  };
  // The first word also gets its sentence capital.
  const Case cases[] = {{"a -- b ", "A \u2013 b "}, {"a - b ", "A \u2013 b "}, {"word--next ", "Word\u2014next "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Session s;
    type_chars(s, c.typed);
    EXPECT_EQ(text_of(s), c.want);
    EXPECT_EQ(s.selection().focus.off, c.want.size());
  }
}

TEST(Typing, AutoFormatIsItsOwnUndoStep) {
  Session s;
  // Capitals are turned off so that the dash is the one correction made; a capital would change
  // the text the undo steps are compared with.
  s.state().autocorrect.cap_sentences = false;
  type_chars(s, "a - b ");
  EXPECT_EQ(text_of(s), "a \u2013 b ");
  // The first undo takes back just the replacement and leaves the hyphen as typed. The second
  // removes the six typed characters together, as they form one step.
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  EXPECT_EQ(text_of(s), "a - b ");
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  EXPECT_EQ(text_of(s), "");
}

TEST(Typing, OvertypeAndSelectionOptions) {
  Session s;
  type(s, "abc", true);
  s.state().selection = Selection::collapsed_at(Pos::body_start_of_block(0, 0));
  // With the caret at 0, "xy" overwrites "ab" and leaves "c".
  s.state().options.overtype = true;
  type(s, "xy", true);
  EXPECT_EQ(text_of(s), "xyc");
  Session t;
  type(t, "abc", true);
  ASSERT_TRUE(t.execute("select.range", J(R"({"anchor":{"block":0,"off":1},"focus":{"block":0,"off":3}})")));
  // With this option off the selection from 1 to 3 isn't removed: "Z" goes in at its start, before
  // "bc".
  t.state().options.typing_replaces_selection = false;
  type(t, "Z", true);
  EXPECT_EQ(text_of(t), "aZbc");
}

TEST(Typing, ParagraphSeparatorsAndControls) {
  Session s;
  // The paragraph separator splits the text, and the caret ends in the second paragraph at offset
  // 2, after "cd".
  type(s, "ab\u2029cd", true);
  EXPECT_EQ(text_of(s), "ab\ncd");
  EXPECT_EQ(s.selection().focus, (Pos{StoryRef::body(), {1}, 2}));
  Session v;
  type(v, "a\vb", true);
  // A vertical tab becomes a line break within the paragraph. Reading the paragraph itself proves
  // that no second one was made, which the story text couldn't show.
  EXPECT_EQ(v.document().paragraph_at(Pos::body_start_of_block(0, 0))->text, "a\nb");
}

TEST(Typing, HebrewOpensARightToLeftParagraph) {
  Session s;
  type(s, "\u05e9\u05dc\u05d5\u05dd", true);
  // The first text in an empty paragraph sets its direction. Below, Latin text is already there
  // when the Hebrew letter arrives, and the property has to stay unset, not become an explicit
  // false.
  EXPECT_EQ(s.document().paragraph_at(Pos::body_start_of_block(0, 0))->props->bidi, std::optional<bool>(true));
  Session latin;
  type(latin, "abc ", true);
  type(latin, "\u05e9", true);
  EXPECT_FALSE(latin.document().paragraph_at(Pos::body_start_of_block(0, 0))->props->bidi.has_value());
}

// Every command inserts a single character into an empty document. The paragraph's own text is
// compared because breaks are stored as control characters in it: \n for a line, \f for a page and
// \x0e for a column. The tab command types a tab here since the caret is neither in a table nor
// over a selection.
TEST(Typing, OneCharacterCommands) {
  struct Case {
    std::string_view id, want;
  };
  const Case cases[] = {{"text.lineBreak", "\n"},       {"text.pageBreak", "\f"},     {"text.columnBreak", "\x0e"},
                        {"text.nbsp", "\u00A0"},        {"text.nbHyphen", "\u2011"},  {"text.optionalHyphen", "\u00AD"},
                        {"text.emDash", "\u2014"},      {"text.copyright", "\u00A9"}, {"text.registered", "\u00AE"},
                        {"text.trademark", "\u2122"},   {"text.ellipsis", "\u2026"},  {"text.tab", "\t"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id));
    Session s;
    auto r = s.execute(c.id, JsonValue::object());
    ASSERT_TRUE(r);
    EXPECT_EQ(s.document().paragraph_at(Pos::body_start_of_block(0, 0))->text, c.want);
    // The answer is the new selection, not the character that was inserted.
    EXPECT_EQ(*r, s.selection_value());
  }
}

TEST(Typing, DeletionsAndEnter) {
  Session s;
  // One session runs through all the steps, so each relies on the text and caret the one before
  // left. Deleting the word back leaves "hello " with its space, which the next Backspace takes.
  type(s, "hello world", true);
  ASSERT_TRUE(s.execute("text.deleteWordBack", JsonValue::object()));
  EXPECT_EQ(text_of(s), "hello ");
  ASSERT_TRUE(s.execute("text.backspace", JsonValue::object()));
  EXPECT_EQ(text_of(s), "hello");
  // Two steps left from 5 put the caret at 3, between the two letters "l", where Enter splits the
  // word.
  ASSERT_TRUE(s.execute("caret.left", JsonValue::object()));
  ASSERT_TRUE(s.execute("caret.left", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object()));
  // Enter inside a word the caret was moved into corrects nothing: the
  // word was not just typed.
  EXPECT_EQ(text_of(s), "hel\nlo");
  // The caret stands at the start of "lo", so Backspace joins the paragraphs again. The caret is
  // then back at 3 and Delete takes the second "l".
  ASSERT_TRUE(s.execute("text.backspace", JsonValue::object()));
  EXPECT_EQ(text_of(s), "hello");
  ASSERT_TRUE(s.execute("text.delete", JsonValue::object()));
  EXPECT_EQ(text_of(s), "helo");
  ASSERT_TRUE(s.execute("caret.docStart", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.deleteWordForward", JsonValue::object()));
  EXPECT_EQ(text_of(s), "");
}

// The text is inserted raw in one go, which leaves the caret at its end, and one Backspace
// follows. What is left shows how much counts as one deletion in that script.
TEST(Typing, BackspaceRemovesOneCodePointInBrahmicScripts) {
  struct Case {
    std::string typed, want;
  };
  const Case cases[] = {
      // Devanagari ksha: only the last consonant goes, then the virama.
      {"\u0915\u094D\u0937", "\u0915\u094D"},
      // A vowel sign goes on its own.
      {"\u0915\u093F", "\u0915"},
      // Myanmar stacked consonant: one code point.
      {"\u1000\u1039\u1000", "\u1000\u1039"},
      // Elsewhere the whole cluster goes: e with a combining acute.
      {"ae\u0301", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Session s;
    type(s, c.typed, true);
    ASSERT_TRUE(s.execute("text.backspace", JsonValue::object()));
    EXPECT_EQ(text_of(s), c.want);
  }
}

TEST(Typing, TrackedDeletionOfOwnInsertionLeavesNoTrace) {
  Session s;
  // Tracking is on before "abc" is typed, so the text is itself a tracked insertion. Deleting it
  // takes it away for good instead of marking it.
  s.state().document.settings.track_changes = true;
  type(s, "abc", true);
  ASSERT_TRUE(s.execute("select.all", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.delete", JsonValue::object()));
  EXPECT_EQ(text_of(s), "");
  // Another author's text stays, marked deleted.
  Session t;
  type(t, "xyz", true);
  // Here tracking starts after the typing, so "xyz" carries no insertion mark. Deleting it keeps
  // the text and sets the deletion mark on its characters.
  t.state().document.settings.track_changes = true;
  ASSERT_TRUE(t.execute("select.all", JsonValue::object()));
  ASSERT_TRUE(t.execute("text.delete", JsonValue::object()));
  const Paragraph* p = t.document().paragraph_at(Pos::body_start_of_block(0, 0));
  EXPECT_EQ(p->text, "xyz");
  EXPECT_TRUE(p->char_props_at(1).del.has_value());
}

TEST(Typing, CharacterCodes) {
  Session s;
  type(s, "U+00e9", true);
  // The whole "U+00e9" before the caret is replaced, prefix included. The typed code 65 then puts
  // "A" after the result without touching it.
  ASSERT_TRUE(s.execute("text.toggleUnicode", JsonValue::object()));
  EXPECT_EQ(text_of(s), "\u00e9");
  ASSERT_TRUE(s.execute("text.typeCode", J(R"({"code":"65"})")));
  EXPECT_EQ(text_of(s), "\u00e9A");
}

// A leading zero selects the ANSI page and its absence the OEM page: 0233 is é in 1252, while 233
// is Θ in 437 and Ú in 850. Numbers beyond a byte are Unicode code points, so 8364 is the euro
// sign. Refused are zero, an empty code, control characters asked for through a leading zero,
// surrogates such as 55296, values past the Unicode range and anything that isn't a digit.
TEST(Typing, KeypadCodes) {
  expect_calls<std::string_view, std::uint16_t, std::optional<char32_t>>(
      [](std::string_view code, std::uint16_t oem) { return char_from_keypad_code(code, 1252, oem); },
      {{"0233", 437, U'\u00E9'}, {"233", 437, U'\u0398'}, {"233", 850, U'\u00DA'},
       {"0128", 437, U'\u20AC'}, {"1", 437, U'\u263A'},   {"127", 437, U'\u2302'},
       {"0001", 437, std::nullopt}, {"0", 437, std::nullopt}, {"", 437, std::nullopt},
       {"65", 437, U'A'},          {"8364", 437, U'\u20AC'}, {"12345678", 437, std::nullopt},
       {"00000065", 437, U'A'},    {"55296", 437, std::nullopt}, {"12a", 437, std::nullopt}});
  Session s;
  // A fractional page number is accepted and cut to its whole part: 1252.9 works as 1252.
  auto r = s.execute("text.typeCode", J(R"({"code":"0233","ansi":1252.9})"));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["char"], "\u00e9");
  auto bad = s.execute("text.typeCode", J(R"({"code":"12a"})"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), R"("12a" isn't a character code)");
  // Page numbers are checked against a fixed list even where the result wouldn't depend on them.
  // Each kind has its own list, so 1252 is refused as an OEM page below.
  auto page = s.execute("text.typeCode", J(R"({"code":"65","ansi":1260})"));
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error().display(),
            "bad parameters: ansi must be one of [874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258]");
  auto oem = s.execute("text.typeCode", J(R"({"code":"65","oem":1252})"));
  ASSERT_FALSE(oem);
  EXPECT_EQ(oem.error().display(), "bad parameters: oem must be one of [437, 737, 850, 852, 857, 866]");
  Session q;  // the character goes through typing: a smart quote
  ASSERT_TRUE(q.execute("text.typeCode", J(R"({"code":"0034"})")));
  EXPECT_EQ(text_of(q), "\u201c");
}

// The OEM page comes from the process-wide locale the editor takes from the
// desktop, not from the document: an Italian desktop types Ú for 233 in an
// English document too.
TEST(Typing, KeypadCodesTakeTheOemPageOfTheSystemLocale) {
  // An empty locale stands for a desktop that reports none; it takes the same page as en-US, where
  // 233 is Θ.
  struct Case {
    std::optional<std::string> locale;
    const char* want;  // what 233 types
  };
  const Case cases[] = {{"it-IT", "\u00DA"}, {"en-GB", "\u00DA"}, {"en-US", "\u0398"}, {"ja", "\u0398"},
                        {std::nullopt, "\u0398"}};
  // Kept so that it can be put back after the loop: the setting belongs to the process, and later
  // tests would otherwise run with the last case's missing locale.
  const std::optional<std::string> saved = system_locale();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.value_or("-"));
    set_system_locale(c.locale);
    Session s;
    // The document language stays the same in all cases, so a page chosen from it would give the
    // same character throughout and fail the Italian and British cases.
    s.state().default_language = "en-US";
    auto r = s.execute("text.typeCode", J(R"({"code":"233"})"));
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["char"], c.want);
  }
  set_system_locale(saved);
}

TEST(Typing, ToggleUnicodeBothWays) {
  struct Case {
    std::string_view before;
    std::string_view after;
  };
  // A code turns into its character and a character into its code with at least four hexadecimal
  // digits. "a" is a hexadecimal digit too, but on its own it is treated as a character. The
  // digits 110000 exceed the highest code point 10FFFF, so just the last five are taken: "x1"
  // stays and 10000 becomes one character.
  const Case cases[] = {{"e9", "\u00e9"}, {"u+00E9", "\u00e9"}, {"\u00e9", "00E9"}, {"a", "0061"},
                        {"x110000", "x1\U00010000"}, {"1F600", "\U0001F600"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before));
    Session s;
    type(s, c.before, true);
    auto r = s.execute("text.toggleUnicode", JsonValue::object());
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(text_of(s), c.after);
  }
  Session s;
  // With nothing before the caret there is neither a code nor a character to convert, and the
  // command fails with a message of its own.
  auto empty = s.execute("text.toggleUnicode", JsonValue::object());
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().display(), "no character or code before the caret");
  // A selection must be a code or a single character. "zz" is neither, so the command fails
  // instead of converting the last character.
  type(s, "zz", true);
  ASSERT_TRUE(s.execute("select.all", JsonValue::object()));
  auto two = s.execute("text.toggleUnicode", JsonValue::object());
  ASSERT_FALSE(two);
  EXPECT_EQ(two.error().display(), "select a character code (like 00E9) or one character");
  // The emoji takes four bytes but is one character, so selecting it is allowed. Its code needs
  // five digits and isn't cut to four.
  Session e(Document::from_plain_text("\U0001F600"));
  ASSERT_TRUE(e.execute("select.all", JsonValue::object()));
  ASSERT_TRUE(e.execute("text.toggleUnicode", JsonValue::object()));
  EXPECT_EQ(text_of(e), "1F600");
}

TEST(Caret, MovesAndCollapse) {
  Session s(Document::from_plain_text("hello world\nsecond"));
  // "hello " ends at 6, the start of the next word. Extending to the line's end then keeps the
  // anchor at 6 and moves the focus to 11.
  ASSERT_TRUE(s.execute("caret.wordRight", JsonValue::object()));
  EXPECT_EQ(s.selection().focus.off, 6u);
  ASSERT_TRUE(s.execute("caret.end", J(R"({"extend":true})")));
  EXPECT_EQ(s.selection().anchor.off, 6u);
  EXPECT_EQ(s.selection().focus.off, 11u);
  ASSERT_TRUE(s.execute("caret.left", JsonValue::object()));  // collapses to the start
  EXPECT_EQ(s.selection(), Selection::collapsed_at(Pos::body_start_of_block(0, 6)));
  ASSERT_TRUE(s.execute("caret.paraDown", JsonValue::object()));
  EXPECT_EQ(s.selection().focus, Pos::body_start_of_block(1, 0));
  // From the start of a paragraph, Left goes to the end of the one before, offset 11 of "hello
  // world".
  ASSERT_TRUE(s.execute("caret.left", JsonValue::object()));
  EXPECT_EQ(s.selection().focus, Pos::body_start_of_block(0, 11));
  ASSERT_TRUE(s.execute("caret.docEnd", JsonValue::object()));
  EXPECT_EQ(s.selection().focus, Pos::body_start_of_block(1, 6));
  // Only the paragraph is checked after moving up, since the offset depends on the widths of the
  // laid-out text.
  ASSERT_TRUE(s.execute("caret.up", JsonValue::object()));
  EXPECT_EQ(s.selection().focus.path, IndexPath{0});
  ASSERT_TRUE(s.execute("caret.set", J(R"({"page":0,"x":80,"y":80})")));
  EXPECT_EQ(s.selection().focus.path, IndexPath{0});
  // The document has far fewer pages than page index 9 needs. The command must refuse rather than
  // settle for the nearest text.
  auto none = s.execute("caret.set", J(R"({"page":9,"x":80,"y":80})"));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().display(), "bad parameters: no text on that page");
}

TEST(Selection, Units) {
  Session s(Document::from_plain_text("hello world\nOne. Two three. Four\nhello world again\nababab"));
  s.state().selection = Selection::collapsed_at(Pos::body_start_of_block(0, 2));
  // The word takes its trailing space with it, so "hello " runs from 0 to 6.
  ASSERT_TRUE(s.execute("select.word", JsonValue::object()));
  EXPECT_EQ(s.selection(), (Selection{Pos::body_start_of_block(0, 0), Pos::body_start_of_block(0, 6)}));
  s.state().selection = Selection::collapsed_at(Pos::body_start_of_block(1, 9));
  // Offset 9 lies in "three". Its sentence starts at "Two", 5, and includes the space after the
  // full stop, so it ends at 16 where "Four" begins.
  ASSERT_TRUE(s.execute("select.sentence", JsonValue::object()));
  EXPECT_EQ(s.selection(), (Selection{Pos::body_start_of_block(1, 5), Pos::body_start_of_block(1, 16)}));
  ASSERT_TRUE(s.execute("select.paragraph", JsonValue::object()));
  EXPECT_EQ(s.selection(), (Selection{Pos::body_start_of_block(1, 0), Pos::body_start_of_block(2, 0)}));
  // The drag began on "world ", 6 to 12, and that unit stays selected whichever way the pointer
  // goes. At offset 2 the anchor moves to the unit's far end, 12, and the focus to the start of
  // "hello", 0; at 14 the anchor is 6 and the focus the end of "again", 17.
  ASSERT_TRUE(s.execute("select.dragUnit", J(R"({"unit":"word","start":{"block":2,"off":6},"end":{"block":2,"off":12},"pos":{"block":2,"off":2}})")));
  EXPECT_EQ(s.selection(), (Selection{Pos::body_start_of_block(2, 12), Pos::body_start_of_block(2, 0)}));
  ASSERT_TRUE(s.execute("select.dragUnit", J(R"({"unit":"word","start":{"block":2,"off":6},"end":{"block":2,"off":12},"pos":{"block":2,"off":14}})")));
  EXPECT_EQ(s.selection(), (Selection{Pos::body_start_of_block(2, 6), Pos::body_start_of_block(2, 17)}));
  // Occurrences are counted from 1, and in "ababab" the second is 2 to 4. Negative numbers count
  // from the end, so -3 is the first of the three.
  ASSERT_TRUE(s.execute("select.text", J(R"({"text":"ab","occurrence":2})")));
  EXPECT_EQ(s.selection(), (Selection{Pos::body_start_of_block(3, 2), Pos::body_start_of_block(3, 4)}));
  ASSERT_TRUE(s.execute("select.text", J(R"({"text":"ab","occurrence":-3})")));
  EXPECT_EQ(s.selection().anchor, Pos::body_start_of_block(3, 0));
  ASSERT_TRUE(s.execute("select.range", J(R"({"anchor":{"block":0,"off":5},"focus":{"block":0,"off":1}})")));
  // The range was selected backward, from 5 to 1; collapsing leaves the caret at its earlier end.
  ASSERT_TRUE(s.execute("select.collapse", JsonValue::object()));
  EXPECT_EQ(s.selection(), Selection::collapsed_at(Pos::body_start_of_block(0, 1)));
  ASSERT_TRUE(s.execute("select.all", JsonValue::object()));
  EXPECT_TRUE(s.selection_is_whole_story());
}

TEST(TextHelpers, WordBeforeOffset) {
  using R = std::optional<std::pair<std::size_t, std::size_t>>;
  // A hyphen between letters belongs to the word, so offsets on either side of it give the whole
  // of "well-known". Hyphens standing alone, as in "a -- b", make no word.
  EXPECT_EQ(word_before_offset("well-known words", 4), (R{{0, 10}}));
  EXPECT_EQ(word_before_offset("well-known words", 5), (R{{0, 10}}));
  EXPECT_EQ(word_before_offset("well-known words", 0), std::nullopt);
  EXPECT_EQ(word_before_offset("a -- b", 4), std::nullopt);
  EXPECT_EQ(word_before_offset("don\u2019t", 7), (R{{0, 7}}));
  EXPECT_EQ(word_before_offset("don\u2019t", 4), std::nullopt);
}

TEST(TextHelpers, LowerCaseByCharacter) {
  expect_results<std::string_view, std::string_view>(lower_case_by_character, {
      {"Banana", "banana"},
      {"\u00c9COLE", "\u00e9cole"},
      {"\u0130", "i\u0307"},                 // one character lower-cases to two
      {"\u039f\u03a3", "\u03bf\u03c3"},        // character by character: no final sigma
      {"a\xff", "a\ufffd"},                  // a broken byte stands as U+FFFD
      {"", ""},
  });
}

TEST(TextHelpers, SplitAtAndJoined) {
  using Pieces = std::vector<std::string_view>;
  // There is one piece more than there are separators, so neighbouring, leading and trailing
  // separators produce empty pieces, and an empty text gives one empty piece rather than none.
  EXPECT_EQ(split_at("a;;b", ';'), (Pieces{"a", "", "b"}));
  EXPECT_EQ(split_at(";a;", ';'), (Pieces{"", "a", ""}));
  EXPECT_EQ(split_at("", ';'), (Pieces{""}));
  EXPECT_EQ(split_at("abc", ';'), (Pieces{"abc"}));
  const Pieces items{"one", "two", "three"};
  EXPECT_EQ(joined(items, ", "), "one, two, three");
  EXPECT_EQ(joined(Pieces{"one"}, ", "), "one");
  // Joining isn't the exact reverse of splitting: no pieces at all also give an empty text.
  EXPECT_EQ(joined(Pieces{}, ", "), "");
}

TEST(Caret, FormatAtTheEndOfALink) {
  Session s;
  type(s, "ab", true);
  auto para = s.state().document.paragraph_at_or_err(Pos::body_start_of_block(0, 0));
  ASSERT_TRUE(para);
  ASSERT_TRUE((*para)->format_range(0, 2, [](CharProps& c) {
    c.link = "https://example.org";
    c.style = "Hyperlink";
  }));
  s.state().selection = Selection::collapsed_at(Pos::body_start_of_block(0, 2));
  // At the far edge of a link new text must not continue it, so both the address and the style
  // that came with it are dropped. One character earlier the caret is inside and keeps the link.
  EXPECT_FALSE(s.caret_format().link.has_value());
  EXPECT_FALSE(s.caret_format().style.has_value());
  s.state().selection = Selection::collapsed_at(Pos::body_start_of_block(0, 1));
  EXPECT_TRUE(s.caret_format().link.has_value());
}

TEST(CharFormat, ToggleRuleAndWhereTheChangeLands) {
  Session s;
  type(s, "hello world", true);
  // A caret inside a word formats the whole word.
  s.state().selection = Selection::collapsed_at(Pos::body_start_of_block(0, 2));
  // The caret at 2 is inside "hello", so the word itself changes while "world" doesn't. No pending
  // format may be left behind, or the next typed text would take it as well.
  ASSERT_TRUE(s.execute("format.bold", JsonValue::object()));
  const Paragraph* p = s.document().paragraph_at(Pos::body_start_of_block(0, 0));
  EXPECT_EQ(p->char_props_at(1).bold, std::optional<bool>(true));
  EXPECT_EQ(p->char_props_at(5).bold, std::optional<bool>(true));
  EXPECT_NE(p->char_props_at(8).bold, std::optional<bool>(true));
  EXPECT_FALSE(s.typing_format().has_value());
  // A mixed selection turns it on; again, off (an explicit false).
  ASSERT_TRUE(s.execute("select.all", JsonValue::object()));
  ASSERT_TRUE(s.execute("format.bold", JsonValue::object()));
  // The paragraph is looked up again after the commands, because an edit may put another paragraph
  // object in place and leave the earlier pointer stale.
  p = s.document().paragraph_at(Pos::body_start_of_block(0, 0));
  EXPECT_EQ(p->char_props_at(8).bold, std::optional<bool>(true));
  ASSERT_TRUE(s.execute("format.bold", JsonValue::object()));
  p = s.document().paragraph_at(Pos::body_start_of_block(0, 0));
  // Turning bold off stores an explicit false rather than removing the property, so the text stays
  // light even where a style would make it bold.
  EXPECT_EQ(p->char_props_at(8).bold, std::optional<bool>(false));
  ASSERT_TRUE(s.execute("format.bold", JsonValue{{"value", "yes"}}));  // not a boolean: toggles
  p = s.document().paragraph_at(Pos::body_start_of_block(0, 0));
  EXPECT_EQ(p->char_props_at(8).bold, std::optional<bool>(true));
  // A caret after a word sets the pending format only; typing takes it.
  ASSERT_TRUE(s.execute("caret.docEnd", JsonValue::object()));
  ASSERT_TRUE(s.execute("format.italic", JsonValue::object()));
  // After the word there is no text to format, so italic waits in the typing format until "!" is
  // inserted.
  ASSERT_TRUE(s.typing_format().has_value());
  type(s, "!", true);
  p = s.document().paragraph_at(Pos::body_start_of_block(0, 0));
  // Offset text.size() has no character after it; the properties read there are those of the "!"
  // just before it.
  EXPECT_EQ(p->char_props_at(p->text.size()).italic, std::optional<bool>(true));
  // Subscript over superscript sets subscript; again, baseline.
  ASSERT_TRUE(s.execute("select.all", JsonValue::object()));
  // Superscript and subscript share one property, so setting one replaces the other. Repeating
  // subscript stores Baseline explicitly instead of clearing the property.
  ASSERT_TRUE(s.execute("format.superscript", JsonValue::object()));
  ASSERT_TRUE(s.execute("format.subscript", JsonValue::object()));
  p = s.document().paragraph_at(Pos::body_start_of_block(0, 0));
  EXPECT_EQ(p->char_props_at(3).vert_align, std::optional<VertAlign>(VertAlign::Subscript));
  ASSERT_TRUE(s.execute("format.subscript", JsonValue::object()));
  p = s.document().paragraph_at(Pos::body_start_of_block(0, 0));
  EXPECT_EQ(p->char_props_at(3).vert_align, std::optional<VertAlign>(VertAlign::Baseline));
  EXPECT_EQ(s.undo().back()->label, "Subscript");
}

TEST(Selection, SelectAllGrowsThroughNestedTables) {
  auto cell_text = [](Table& t, std::size_t r, std::size_t c, std::string_view text) {
    t.rows[r].cells[c].blocks.clear();
    t.rows[r].cells[c].blocks.push_back(Block::shared(Paragraph::from_text(text, CharProps{})));
  };
  // The inner table must be filled before it is moved into the outer cell, between the paragraphs
  // "x" and "y", where it becomes block 1 of that cell.
  Table inner = Table::new_grid(2, 2, 100);
  cell_text(inner, 0, 0, "i00");
  cell_text(inner, 0, 1, "i01");
  cell_text(inner, 1, 0, "i10");
  cell_text(inner, 1, 1, "i11");
  Table outer = Table::new_grid(2, 2, 300);
  cell_text(outer, 0, 1, "o01");
  cell_text(outer, 1, 0, "o10");
  cell_text(outer, 1, 1, "o11");
  BlockList& first = outer.rows[0].cells[0].blocks;
  first.clear();
  first.push_back(Block::shared(Paragraph::from_text("x", CharProps{})));
  first.push_back(Block::shared(std::move(inner)));
  first.push_back(Block::shared(Paragraph::from_text("y", CharProps{})));
  Document doc = Document::from_plain_text("before\nafter");
  doc.body.insert(doc.body.begin() + 1, Block::shared(std::move(outer)));
  Session s(std::move(doc));
  // The path reads in groups of row, cell and block: body block 1 is the outer table, its row 0,
  // cell 0, block 1 is the inner one, and there row 1, cell 1, block 0 is "i11".
  const Pos caret{StoryRef::body(), {1, 0, 0, 1, 1, 1, 0}, 1};
  ASSERT_TRUE(s.execute("caret.set", JsonValue{{"pos", pos_to_json(caret)}}));
  std::vector<std::size_t> ranges;
  for (int step = 0; step < 7; ++step) {
    ASSERT_TRUE(s.execute("select.all", JsonValue::object()));
    // Zero stands for no block selection, that is, an ordinary text selection. That is how the
    // last step, the whole story, differs from the table steps.
    ranges.push_back(s.block_selection() ? s.block_selection()->ranges.size() : 0);
  }
  // cell, row, inner table, outer cell, outer row, outer table, whole story
  EXPECT_EQ(ranges, (std::vector<std::size_t>{1, 1, 2, 1, 1, 2, 0}));
  EXPECT_EQ(s.selection().anchor, s.document().story_start(StoryRef::body()));
  EXPECT_EQ(s.selection().focus, s.document().story_end(StoryRef::body()));
  // With "whole" a caret in a cell selects the story at once.
  ASSERT_TRUE(s.execute("caret.set", JsonValue{{"pos", pos_to_json(caret)}}));
  // The caret was set again first, since the story was already selected and the command would
  // otherwise have nothing to prove.
  ASSERT_TRUE(s.execute("select.all", JsonValue{{"whole", true}}));
  EXPECT_FALSE(s.block_selection().has_value());
  EXPECT_EQ(s.selection().focus, s.document().story_end(StoryRef::body()));
}

TEST(Caret, RightToLeftStepsFollowTheScreen) {
  Session s;
  // Four Hebrew letters of two bytes each, so one step moves the offset by 2 and the text ends at
  // 4.
  type(s, "\u05e9\u05dc\u05d5\u05dd", true);
  ASSERT_TRUE(s.execute("caret.docStart", JsonValue::object()));
  // In a right-to-left line, Left goes on in reading order, Right back.
  ASSERT_TRUE(s.execute("caret.left", JsonValue::object()));
  EXPECT_EQ(s.selection().focus.off, 2u);
  ASSERT_TRUE(s.execute("caret.left", JsonValue::object()));
  EXPECT_EQ(s.selection().focus.off, 4u);
  ASSERT_TRUE(s.execute("caret.right", JsonValue::object()));
  EXPECT_EQ(s.selection().focus.off, 2u);
  // The collapsing rule: Left goes to the end of a selection in such a paragraph.
  ASSERT_TRUE(s.execute("caret.docStart", JsonValue::object()));
  // Two extending steps select from 0 to 4. The next plain Left collapses to 4, because in this
  // line the end of the text is its left edge; in left-to-right text it would go to the start.
  ASSERT_TRUE(s.execute("caret.left", J(R"({"extend":true})")));
  ASSERT_TRUE(s.execute("caret.left", J(R"({"extend":true})")));
  ASSERT_TRUE(s.execute("caret.left", JsonValue::object()));
  EXPECT_EQ(s.selection().focus.off, 4u);
  EXPECT_TRUE(s.selection().collapsed());
}

// Gives one string per paragraph, so a line break inside a paragraph can't be mistaken for a
// paragraph border as it could in the joined story text.
std::vector<std::string> body_paragraphs(const Session& s) {
  std::vector<std::string> out;
  for (const IndexPath& path : s.document().paragraph_paths(StoryRef::body())) {
    out.push_back(s.document().paragraph_at_path(StoryRef::body(), path)->text);
  }
  return out;
}

void enter(Session& s) { ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object())); }

// The first number sets the paragraphs, the second the sentences in each, with 5 and 3 as
// defaults. Numbers out of range, as 0 and 201, and a missing second number after a comma fall
// back to the defaults. Spaces around numbers are allowed. Sentences repeat in turn, so the fourth
// of =lorem(2,4) is the first again. Text that isn't a well-formed call stays and Enter just
// splits.
TEST(Enter, SampleTextFormulas) {
  const std::string r1 = "A blank page leaves room for a new idea.";
  const std::string r2 = "The morning light falls across a notebook on the desk.";
  const std::string r3 = "Small changes in spacing can give a story a different rhythm.";
  const std::string l1 = "Lorem ipsum dolor sit amet, consectetur adipiscing elit.";
  const std::string l2 = "Sed do eiusmod tempor incididunt ut labore et dolore magna aliqua.";
  const std::string l3 =
      "Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat.";
  const std::string rand3 = r1 + " " + r2 + " " + r3;
  struct Case {
    std::string formula;
    std::size_t paragraphs;  // of sample text; 0: a plain Enter
    std::string each;
  };
  const Case cases[] = {
      {"=rand()", 5, rand3},          {"=rand(7)", 7, rand3},
      {"=rand(0)", 5, rand3},         {"=rand(201)", 5, rand3},
      {"=rand(3,)", 5, rand3},        {"=rand( 2 , 1 )", 2, r1},
      {"=lorem()", 5, l1 + " " + l2 + " " + l3},
      {"=lorem(2,4)", 2, l1 + " " + l2 + " " + l3 + " " + l1},
      {"=rand(3))", 0, ""},           {"=rand(a(b))", 0, ""},
      {"=rand(", 0, ""},              {"=lorem", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    Session s;
    type(s, c.formula);
    enter(s);
    const std::vector<std::string> got = body_paragraphs(s);
    if (c.paragraphs == 0) {
      EXPECT_EQ(got, (std::vector<std::string>{c.formula, ""}));
      continue;
    }
    std::vector<std::string> want(c.paragraphs, c.each);
    // Sample text is followed by an empty paragraph that holds the caret, so its block index
    // equals the number of sample paragraphs.
    want.push_back("");
    EXPECT_EQ(got, want);
    EXPECT_EQ(s.selection(), Selection::collapsed_at(Pos::body_start_of_block(static_cast<std::uint32_t>(c.paragraphs), 0)));
  }
  // Not at the paragraph's end: a plain Enter.
  Session s;
  type(s, "=rand()");
  // Offset 3 is inside the formula. Although the paragraph's text is a valid call, Enter has to
  // split it there.
  s.state().selection = Selection::collapsed_at(Pos::body_start_of_block(0, 3));
  enter(s);
  EXPECT_EQ(body_paragraphs(s), (std::vector<std::string>{"=ra", "nd()"}));
}

// Three or more of one line character turn into a border; two, or a mixture as in "-=-", stay as
// text. The character chooses the style and width. Both positions are tried because the border
// needs a paragraph to sit on.
TEST(Enter, LineCharactersBecomeABottomBorder) {
  struct Case {
    std::string line;
    std::optional<Border> border;  // none: a plain Enter
  };
  const Case cases[] = {
      {"---", Border{BorderStyle::Single, 0.75f, std::nullopt, 1}},
      {"=====", Border{BorderStyle::Double, 0.75f, std::nullopt, 1}},
      {"___", Border{BorderStyle::Thick, 1.5f, std::nullopt, 1}},
      {"***", Border{BorderStyle::Dotted, 2.25f, std::nullopt, 1}},
      {"###", Border{BorderStyle::Triple, 0.75f, std::nullopt, 1}},
      {"~~~", Border{BorderStyle::Wave, 0.75f, std::nullopt, 1}},
      {"--", std::nullopt},
      {"-=-", std::nullopt},
  };
  for (const Case& c : cases) {
    for (bool first : {false, true}) {
      SCOPED_TRACE(c.line + (first ? " (first paragraph)" : " (after a paragraph)"));
      Session s;
      if (!first) {
        type(s, "Above");
        enter(s);
      }
      type(s, c.line);
      enter(s);
      // Index of the paragraph that held the line characters: 0 when it was the first, 1 when
      // "Above" stands before it.
      const std::uint32_t at = first ? 0 : 1;
      if (!c.border) {
        EXPECT_EQ(body_paragraphs(s).at(at), c.line);
        continue;
      }
      // Returns no border both for a missing paragraph and for one without any borders, so the
      // comparisons need no checks of their own.
      const auto bottom = [&s](std::uint32_t block) -> std::optional<Border> {
        const Paragraph* p = s.document().paragraph_at(Pos::body_start_of_block(block, 0));
        return p && p->props->borders ? p->props->borders->bottom : std::nullopt;
      };
      // With nothing above, the emptied paragraph carries the border itself and a new one follows
      // for the caret. With "Above" before it, that paragraph takes the border and the line
      // characters' own paragraph is not kept as an extra empty one.
      if (first) {
        EXPECT_EQ(body_paragraphs(s), (std::vector<std::string>{"", ""}));
        EXPECT_EQ(bottom(0), c.border);
        EXPECT_EQ(bottom(1), std::nullopt) << "the paragraph below does not inherit the line";
        EXPECT_EQ(s.selection(), Selection::collapsed_at(Pos::body_start_of_block(1, 0)));
      } else {
        EXPECT_EQ(body_paragraphs(s), (std::vector<std::string>{"Above", ""}));
        EXPECT_EQ(bottom(0), c.border);
        EXPECT_EQ(s.selection(), Selection::collapsed_at(Pos::body_start_of_block(1, 0)));
      }
      // One undo gives the plain Enter with the line characters kept.
      ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
      const std::vector<std::string> plain = body_paragraphs(s);
      // Guards the two indexed reads that follow; after "Above" the plain Enter leaves three
      // paragraphs, otherwise two.
      ASSERT_GE(plain.size(), at + 2u);
      EXPECT_EQ(plain[at], c.line);
      EXPECT_EQ(plain[at + 1], "");
      EXPECT_EQ(bottom(0), std::nullopt);
    }
  }
  // The switch off, or a list item: a plain Enter.
  Session off;
  // The same "---" that made a border above must now stay as text, so the switch alone makes the
  // difference.
  off.state().autocorrect.border_lines = false;
  type(off, "---");
  enter(off);
  EXPECT_EQ(body_paragraphs(off), (std::vector<std::string>{"---", ""}));
}

TEST(Enter, PlusAndDashesBecomeATable) {
  struct Case {
    std::string text;
    std::vector<float> ratios;  // of the text width; empty: a plain Enter
  };
  std::string pieces63 = "+", pieces64 = "+";
  // Each "-+" adds one column after the opening plus sign. This builds the widest row that still
  // becomes a table, 63 columns, and one that is a column too wide.
  for (int i = 0; i < 63; ++i) pieces63 += "-+";
  for (int i = 0; i < 64; ++i) pieces64 += "-+";
  const Case cases[] = {
      {"+--+----+", {2.0f / 6, 4.0f / 6}},
      {"+-+", {1.0f}},
      {pieces63, std::vector<float>(63, 1.0f / 63)},
      {pieces64, {}},
      {"++", {}},
      {"+--+a+", {}},
      {"+--", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Session s;
    type(s, c.text);
    enter(s);
    const Block* b = s.document().block_at_path(StoryRef::body(), IndexPath{0});
    ASSERT_NE(b, nullptr);
    if (c.ratios.empty()) {
      EXPECT_EQ(body_paragraphs(s), (std::vector<std::string>{c.text, ""}));
      continue;
    }
    const Table* t = b->table();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rows.size(), 1u);
    ASSERT_EQ(t->grid.size(), c.ratios.size());
    // Page width less the two side margins, 468. The dashes share it out in proportion: in
    // "+--+----+" they are 2 and 4 of 6, which gives 156 and 312.
    const float width = 612 - 72 - 72;
    for (std::size_t i = 0; i < c.ratios.size(); ++i) {
      // Columns are expected to be at least 6 wide. Even 63 of them come to about 7.4 each, so in
      // these cases the proportion decides.
      EXPECT_NEAR(t->grid[i], std::max(6.0f, c.ratios[i] * width), 0.01) << i;
    }
    // The caret moves into the new table: block 0, row 0, cell 0, first paragraph. An empty
    // paragraph must follow the table as the next block.
    EXPECT_EQ(s.selection().focus.path, (IndexPath{0, 0, 0, 0}));
    const Block* after = s.document().block_at_path(StoryRef::body(), IndexPath{1});
    ASSERT_TRUE(after && after->para());
    EXPECT_EQ(after->para()->text, "");
    // As with border lines, the conversion is a step of its own: one undo removes the table and
    // leaves the typed text with its plain Enter.
    ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
    EXPECT_EQ(body_paragraphs(s), (std::vector<std::string>{c.text, ""}));
  }
}

// The path begins with 0, so these positions hold only while the table is the first block of the
// body.
Pos in_cell(std::uint32_t row, std::uint32_t cell, std::uint32_t block = 0, std::uint64_t off = 0) {
  return Pos{StoryRef::body(), {0, row, cell, block}, off};
}

void tab(Session& s, std::string_view id) { ASSERT_TRUE(s.execute(id, JsonValue::object())); }

TEST(TabKey, MovesBetweenTableCells) {
  // A 2 x 2 table; cell (0, 1) holds two paragraphs "b" and "bb".
  const auto table_session = [](Session& s) {
    Table t = Table::new_grid(2, 2, 300);
    // A height on the last row makes it possible to see whether a row added by Tab copies it.
    t.rows[1].props.height = 30;
    t.rows[0].cells[1].blocks = BlockList{Block::shared(Paragraph::from_text("b", CharProps{})),
                                          Block::shared(Paragraph::from_text("bb", CharProps{}))};
    t.rows[1].cells[0].blocks = BlockList{Block::shared(Paragraph::from_text("c", CharProps{}))};
    Document doc;
    // Inserted at the front so that the table is block 0, as in_cell expects.
    doc.body.insert(doc.body.begin(), Block::shared(std::move(t)));
    s.load_document(std::move(doc));
  };
  struct Case {
    std::string id;
    Pos from;
    Selection want;
    std::size_t rows = 2;
  };
  // Tab selects the content of the cell it enters: cell (0, 1) from "b" to the end of "bb" in its
  // second paragraph. It goes from a row's end to the next row, and from the last cell into a new
  // third row. Back-tab puts a plain caret at the start of the cell before and stays where it is
  // in the first cell.
  const Case cases[] = {
      {"text.tab", in_cell(0, 0), Selection{in_cell(0, 1), in_cell(0, 1, 1, 2)}},
      {"text.tab", in_cell(0, 1, 1, 1), Selection{in_cell(1, 0), in_cell(1, 0, 0, 1)}},
      {"text.tab", in_cell(1, 1), Selection::collapsed_at(in_cell(2, 0)), 3},
      {"text.backTab", in_cell(0, 0), Selection::collapsed_at(in_cell(0, 0))},
      {"text.backTab", in_cell(1, 0, 0, 1), Selection::collapsed_at(in_cell(0, 1))},
      {"text.backTab", in_cell(1, 1), Selection::collapsed_at(in_cell(1, 0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id + " from row " + std::to_string(c.from.path[1]) + " cell " + std::to_string(c.from.path[2]));
    Session s;
    table_session(s);
    s.state().selection = Selection::collapsed_at(c.from);
    // Taken before the key is pressed. When no row is added, the unchanged text proves that the
    // key moved the caret and typed nothing.
    const std::string before = s.document().story_text(StoryRef::body());
    tab(s, c.id);
    EXPECT_EQ(s.selection(), c.want);
    const Table* t = s.document().table_at_path(StoryRef::body(), IndexPath{0});
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rows.size(), c.rows);
    if (c.rows == 3) {
      // The new row is modelled on the last one: its height, two empty cells.
      EXPECT_EQ(t->rows[2].props.height, 30);
      ASSERT_EQ(t->rows[2].cells.size(), 2u);
      EXPECT_EQ(s.document().paragraph_at(in_cell(2, 1))->text, "");
    } else {
      EXPECT_EQ(s.document().story_text(StoryRef::body()), before) << "no tab character is typed";
    }
  }
}

TEST(TabKey, IndentsAndOutdentsParagraphsOutsideTables) {
  Session s;
  // The carriage return splits the text into two paragraphs, which the first selection below
  // needs.
  ASSERT_TRUE(s.insert_text("one\rtwo", false));
  const auto indent = [&s](std::uint32_t block) {
    const Paragraph* p = s.document().paragraph_at(Pos::body_start_of_block(block, 0));
    // An unset indent reads as 0, so an outdent passes whether it clears the property or stores a
    // zero.
    return p->props->indent_left.value_or(0);
  };
  s.state().selection = Selection{Pos::body_start_of_block(0, 1), Pos::body_start_of_block(1, 2)};
  // The selection covers parts of both paragraphs, and both are indented by the same amount while
  // their text stays as it was.
  tab(s, "text.tab");
  EXPECT_GT(indent(0), 0);
  EXPECT_EQ(indent(0), indent(1));
  EXPECT_EQ(s.document().story_text(StoryRef::body()), "one\ntwo") << "no tab character replaces the selection";
  // A caret at offset 1 is enough for the outdent, and it affects its own paragraph alone: the
  // first one keeps its indent.
  s.state().selection = Selection::collapsed_at(Pos::body_start_of_block(1, 1));
  tab(s, "text.backTab");
  EXPECT_EQ(indent(1), 0);
  EXPECT_GT(indent(0), 0);
  // Within one paragraph a selection is replaced by a tab character.
  s.state().selection = Selection{Pos::body_start_of_block(0, 0), Pos::body_start_of_block(0, 2)};
  tab(s, "text.tab");
  // The selection covered "on", so the tab takes the place of these two characters and "e" is
  // left.
  EXPECT_EQ(s.document().paragraph_at(Pos::body_start_of_block(0, 0))->text, "\te");
}

}  // namespace
}  // namespace tavix::word
