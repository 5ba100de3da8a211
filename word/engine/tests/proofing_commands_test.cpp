// The proofing commands: issues placed in the document, the spelling pass,
// suggestions, the two word lists and the check-as-you-type switch.
#include <gtest/gtest.h>

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/proof/proof.h"

namespace tavix::word {
namespace {

JsonValue proofing_J(std::string_view text) { return JsonValue::parse(text); }

// The index counts top-level blocks, tables included, so a table shifts the number of each
// paragraph after it.
Pos proofing_at(std::uint32_t block, std::uint64_t off) { return Pos::body_start_of_block(block, off); }

// Every test starts and ends with empty user word lists: they are process-wide.
class ProofingCommands : public ::testing::Test {
protected:
  void SetUp() override { proof::clear_user_words_for_tests(); }
  void TearDown() override { proof::clear_user_words_for_tests(); }

  // Keeps the order of the answer, so comparing with a list also checks the reading order.
  static std::vector<std::string> issue_texts(Session& s) {
    auto r = s.execute("review.issues", JsonValue::object());
    EXPECT_TRUE(r) << r.error().display();
    std::vector<std::string> out;
    for (const auto& v : *r) out.push_back(v["text"].get<std::string>());
    return out;
  }
};

TEST_F(ProofingCommands, IssuesListTheBodyInReadingOrder) {
  Session empty;
  // An empty document answers an empty array, not null.
  EXPECT_EQ(*empty.execute("review.issues", JsonValue::object()), JsonValue::array());

  Document doc = Document::from_plain_text("Zorblax is here.\nNothing wrong here.\nThe the end.");
  Table t = Table::new_grid(1, 1, 400);
  t.rows[0].cells[0].blocks = {Block::shared(Paragraph::from_text("Quuxit cell.", {}))};
  // The table becomes block 2 and moves "The the end." from block 2 to block 3.
  doc.body.insert(doc.body.begin() + 2, Block::shared(std::move(t)));
  // The header holds a misspelling of its own, which would show up as a fourth issue if headers
  // were included.
  const std::uint32_t header = doc.add_part_id(PartKind::header, {Block::shared(Paragraph::from_text("Hedrz", {}))});
  (void)header;
  Session s(std::move(doc));
  auto r = s.execute("review.issues", JsonValue::object());
  ASSERT_TRUE(r) << r.error().display();
  ASSERT_EQ(r->size(), 3u) << r->dump();
  const JsonValue& first = (*r)[0];
  EXPECT_EQ(first["text"], "Zorblax");
  EXPECT_EQ(first["kind"], "spelling");
  EXPECT_EQ(first["lang"], "en");
  EXPECT_EQ(first["start"], pos_to_json(proofing_at(0, 0)));
  // The end is one past the last letter: "Zorblax" has seven letters and runs from 0 to 7.
  EXPECT_EQ(first["end"], pos_to_json(proofing_at(0, 7)));
  EXPECT_LE(first["suggestions"].size(), 6u);
  EXPECT_FALSE(first["message"].get<std::string>().empty());
  // The table cell's paragraph in its place, the header left out.
  EXPECT_EQ((*r)[1]["text"], "Quuxit");
  // The path reads block 2, row 0, cell 0, then paragraph 0 inside the cell.
  EXPECT_EQ((*r)[1]["start"]["path"], proofing_J("[2, 0, 0, 0]"));
  EXPECT_EQ((*r)[2]["kind"], "grammar");
  // A doubled word is a grammar issue whose one suggestion is a single copy with the first one's
  // capital.
  EXPECT_EQ((*r)[2]["suggestions"], proofing_J(R"(["The"])"));
}

TEST_F(ProofingCommands, IssuesStopAtFiveHundred) {
  std::string text;
  // 260 lines of two unknown words make 520 issues, 20 more than the limit lets through.
  for (int i = 0; i < 260; ++i) text += "Zqxvb wqzzt\n";
  Session s(Document::from_plain_text(text));
  auto r = s.execute("review.issues", JsonValue::object());
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 500u);
  EXPECT_EQ((*r)[499]["start"], pos_to_json(proofing_at(249, 6)));
}

TEST_F(ProofingCommands, SpellingWalksFromTheSelectionAndWraps) {
  Session s(Document::from_plain_text("Zorblax one.\nFine text.\nQuuxit two."));
  struct Step {
    std::uint32_t block;
    std::uint64_t start, end;
  };
  s.state().selection = Selection::collapsed_at(proofing_at(0, 3));  // inside the first issue: not found again
  // The calls share one session, and the issue selected by one call is where the next starts. From
  // the first paragraph the walk goes to block 2, wraps to block 0 and reaches block 2 again,
  // passing over the clean paragraph between them.
  const Step steps[] = {{2, 0, 6}, {0, 0, 7}, {2, 0, 6}};
  for (const Step& step : steps) {
    auto r = s.execute("review.spelling", JsonValue::object());
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ((*r)["start"], pos_to_json(proofing_at(step.block, step.start)));
    EXPECT_EQ(s.selection(), (Selection{proofing_at(step.block, step.start), proofing_at(step.block, step.end)}));
  }
  // A story of one paragraph wraps to its first issue.
  Session one(Document::from_plain_text("Zorblax and quuxit."));
  // Offset 19 is the end of the text, behind both issues, so the search has to wrap inside the
  // same paragraph.
  one.state().selection = Selection::collapsed_at(proofing_at(0, 19));
  auto r = one.execute("review.spelling", JsonValue::object());
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["text"], "Zorblax");
  // Nothing left: done, the message, the selection kept.
  Session clean(Document::from_plain_text("All is well.\nReally."));
  // A real range instead of a caret, so that a pass which collapsed or moved the selection would
  // be noticed.
  clean.state().selection = Selection{proofing_at(0, 1), proofing_at(0, 3)};
  auto done = clean.execute("review.spelling", JsonValue::object());
  ASSERT_TRUE(done);
  EXPECT_EQ(*done, proofing_J(R"({"done": true})"));
  EXPECT_EQ(clean.notice(), "The spelling and grammar check is complete.");
  EXPECT_EQ(clean.selection(), (Selection{proofing_at(0, 1), proofing_at(0, 3)}));
}

TEST_F(ProofingCommands, SpellingWalksTheStoryOfTheSelection) {
  Document doc = Document::from_plain_text("Zorblax body.");
  // Body and footnote each hold one unknown word; which of them is found shows which story was
  // searched.
  const std::uint32_t note = doc.add_part_id(PartKind::footnote, {Block::shared(Paragraph::from_text("Quuxit note.", {}))});
  Session s(std::move(doc));
  s.state().selection = Selection::collapsed_at(Pos{StoryRef::of_part(note), {0}, 0});
  auto r = s.execute("review.spelling", JsonValue::object());
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["text"], "Quuxit");
  EXPECT_EQ(s.selection().focus.story, StoryRef::of_part(note));
  // review.editor hands its work to the spelling pass.
  s.state().selection = Selection::collapsed_at(proofing_at(0, 9));
  // The caret is inside "body", after the paragraph's one issue, so this too is found by wrapping.
  auto editor = s.execute("review.editor", JsonValue::object());
  ASSERT_TRUE(editor);
  EXPECT_EQ((*editor)["text"], "Zorblax");
}

TEST_F(ProofingCommands, SuggestionsAtAPosition) {
  Session s(Document::from_plain_text("Say zorblax now."));
  struct Case {
    const char* name;
    JsonValue args;
    Pos caret;
    // False stands for a null answer, which is still a success: having no issue at the position is
    // not an error.
    bool found;
  };
  // "zorblax" covers offsets 4 to 11, and a caret touching either edge counts as being on it,
  // although 11 is already past the last letter. A readable `pos` replaces the caret altogether.
  const Case cases[] = {
      {"caret inside", JsonValue::object(), proofing_at(0, 6), true},
      {"caret at the start", JsonValue::object(), proofing_at(0, 4), true},
      {"caret at the end", JsonValue::object(), proofing_at(0, 11), true},
      {"caret outside", JsonValue::object(), proofing_at(0, 1), false},
      {"pos wins over the caret", JsonValue{{"pos", pos_to_json(proofing_at(0, 5))}}, proofing_at(0, 1), true},
      {"an unreadable pos falls back to the caret", proofing_J(R"({"pos": "x"})"), proofing_at(0, 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.state().selection = Selection::collapsed_at(c.caret);
    auto r = s.execute("review.suggestions", c.args);
    ASSERT_TRUE(r) << r.error().display();
    if (c.found) {
      EXPECT_EQ((*r)["text"], "zorblax");
    } else {
      EXPECT_TRUE(r->is_null());
    }
  }
}

TEST_F(ProofingCommands, AddToDictionaryChecksTheWord) {
  struct Case {
    const char* name;
    JsonValue args;
    std::string error;  // empty: added
  };
  // One word exactly at the length limit and one just over it.
  const std::string w64(64, 'q'), w65(65, 'q');
  // The message quotes the word as it was given, untrimmed, which is why the row of blanks has a
  // run of five spaces after the colon. With no word given, the command looks for an issue at the
  // caret; "Fine." has none, and that is a different error.
  const Case cases[] = {
      {"two words", proofing_J(R"({"word": "two words"})"),
       "bad parameters: two words isn't a single word of at most 64 characters"},
      {"blanks only", proofing_J(R"({"word": "   "})"),
       "bad parameters:     isn't a single word of at most 64 characters"},
      {"65 characters", JsonValue{{"word", w65}},
       "bad parameters: " + w65 + " isn't a single word of at most 64 characters"},
      {"64 characters", JsonValue{{"word", w64}}, ""},
      {"no word and no issue at the caret", JsonValue::object(), "bad parameters: no word"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(Document::from_plain_text("Fine."));
    auto r = s.execute("review.addToDictionary", c.args);
    if (c.error.empty()) {
      ASSERT_TRUE(r) << r.error().display();
      EXPECT_EQ(*r, (JsonValue{{"added", c.args["word"]}}));
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().display(), c.error);
    }
  }
  // The trimmed word goes in lower case; the answer keeps it as given,
  // and the issue is gone from the next proofing.
  Session s(Document::from_plain_text("Zorblax here."));
  // The word must be reported before it is added, or the empty list at the end would prove
  // nothing.
  ASSERT_EQ(issue_texts(s), std::vector<std::string>{"Zorblax"});
  auto r = s.execute("review.addToDictionary", proofing_J(R"({"word": "  ZorBlax "})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, proofing_J(R"({"added": "  ZorBlax "})"));
  EXPECT_TRUE(proof::is_user_word("zorblax"));
  // The same session notices the new word without being reopened, and "Zorblax" in the text
  // matches the lower-case entry.
  EXPECT_TRUE(issue_texts(s).empty());
}

TEST_F(ProofingCommands, AddToDictionaryTakesTheIssueAtTheCaretAndSavesTheFile) {
  // The process id keeps test runs that go on at the same time out of each other's dictionary
  // file.
  const auto dir = std::filesystem::temp_directory_path() / ("tavix_proofing_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "custom.dic";
  Session s(Document::from_plain_text("Zorblax here."));
  s.state().custom_dictionary = file.string();
  // No word is passed, so the issue around offset 2 supplies it.
  s.state().selection = Selection::collapsed_at(proofing_at(0, 2));
  auto r = s.execute("review.addToDictionary", JsonValue::object());
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, proofing_J(R"({"added": "Zorblax"})"));
  // The answer keeps the capital from the text while the file gets the lower-case form.
  EXPECT_EQ(proof::read_custom_dictionary_file(file), std::vector<std::string>{"zorblax"});
  // A file that cannot be written is only a warning.
  Session broken(Document::from_plain_text("Quuxit."));
  // The parent folders don't exist, so saving fails, yet the command must still report success.
  broken.state().custom_dictionary = (dir / "missing" / "sub" / "x.dic").string();
  EXPECT_TRUE(broken.execute("review.addToDictionary", proofing_J(R"({"word": "quuxit"})")));
  std::filesystem::remove_all(dir);
}

TEST_F(ProofingCommands, IgnoreAllForTheProcessOnly) {
  Session s(Document::from_plain_text("Zorblax here. Quuxit there."));
  // Offset 13 is the blank before "Quuxit", which starts at 14. One step further the caret would
  // touch that word and ignore it.
  s.state().selection = Selection::collapsed_at(proofing_at(0, 13));
  auto none = s.execute("review.ignoreAll", JsonValue::object());
  ASSERT_TRUE(none);
  // Nothing at the caret gives an empty word and no error, and both issues must still be listed
  // afterwards.
  EXPECT_EQ(*none, proofing_J(R"({"ignored": ""})"));
  EXPECT_EQ(issue_texts(s), (std::vector<std::string>{"Zorblax", "Quuxit"}));
  s.state().selection = Selection::collapsed_at(proofing_at(0, 1));
  auto r = s.execute("review.ignoreAll", JsonValue::object());
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, proofing_J(R"({"ignored": "Zorblax"})"));
  EXPECT_EQ(issue_texts(s), std::vector<std::string>{"Quuxit"});
  // Ignored words are kept apart from the custom words: ignoring one adds nothing to that list.
  EXPECT_TRUE(proof::custom_words().empty());
  // Another session sees the ignored word too.
  Session other(Document::from_plain_text("The zorblax."));
  // The second document spells the word in lower case, so the match doesn't depend on the case in
  // which it was ignored.
  EXPECT_TRUE(issue_texts(other).empty());
}

TEST_F(ProofingCommands, ApplySuggestionTypesOverTheIssue) {
  Session s(Document::from_plain_text("Say zorblax now."));
  s.state().selection = Selection::collapsed_at(proofing_at(0, 6));
  // The selection is a bare caret, so the command itself has to widen it to the whole word,
  // offsets 4 to 11, before typing.
  auto r = s.execute("review.applySuggestion", proofing_J(R"({"text": "hello"})"));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(s.document().story_text(StoryRef::body()), "Say hello now.");
  // The caret ends behind the new text: 4 plus the five letters of "hello" is 9.
  EXPECT_EQ(s.selection(), Selection::collapsed_at(proofing_at(0, 9)));
  // Removing the old word and typing the new one is one undo step; a single call brings the old
  // text back.
  ASSERT_TRUE(s.undo_step());
  EXPECT_EQ(s.document().story_text(StoryRef::body()), "Say zorblax now.");
  // Outside any issue: the selection is replaced.
  s.state().selection = Selection{proofing_at(0, 0), proofing_at(0, 3)};
  ASSERT_TRUE(s.execute("review.applySuggestion", proofing_J(R"({"text": "Tell"})")));
  EXPECT_EQ(s.document().story_text(StoryRef::body()), "Tell zorblax now.");
  // Tracked: the old word deleted, the new one inserted.
  s.state().document.settings.track_changes = true;
  // After "Say" became "Tell" the word starts at 5, so 7 is inside it.
  s.state().selection = Selection::collapsed_at(proofing_at(0, 7));
  ASSERT_TRUE(s.execute("review.applySuggestion", proofing_J(R"({"text": "hi"})")));
  // Fetched after the edit, so that it shows the paragraph as the replacement left it.
  const Paragraph* p = s.document().paragraph_at(proofing_at(0, 0));
  ASSERT_TRUE(p);
  SCOPED_TRACE(p->text);
  EXPECT_NE(p->text.find("zorblax"), std::string::npos);
  // One past the start of the word, so the properties are read inside it and not at the border
  // with its neighbour.
  EXPECT_TRUE(p->char_props_at(p->text.find("zorblax") + 1).del.has_value());
  EXPECT_TRUE(p->char_props_at(p->text.find("hi") + 1).ins.has_value());
  // The text is required.
  const std::string before = s.document().story_text(StoryRef::body());
  // A missing text and one of the wrong type give the same error, and neither may touch the
  // document.
  for (const char* bad : {"{}", R"({"text": 3})"}) {
    auto e = s.execute("review.applySuggestion", proofing_J(bad));
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().display(), "bad parameters: `text` (string) is required");
  }
  EXPECT_EQ(s.document().story_text(StoryRef::body()), before);
}

TEST_F(ProofingCommands, ProofingSwitch) {
  Session s;
  struct Case {
    const char* args;
    bool before, after;
  };
  // A true or false sets the switch whatever it was before; empty arguments flip it, here from on
  // to off.
  const Case cases[] = {
      {R"({"value": true})", false, true},   {R"({"value": true})", true, true},
      {R"({"value": false})", true, false},  {R"({"value": "yes"})", false, true},
      {"{}", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // Set directly for each row, so the rows don't depend on one another although they share a
    // session.
    s.state().view.proofing = c.before;
    auto r = s.execute("review.proofing", proofing_J(c.args));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (JsonValue{{"value", c.after}}));
    EXPECT_EQ(s.view().proofing, c.after);
  }
}

}  // namespace
}  // namespace tavix::word
