// Tracked changes: recording formatting changes, accepting and rejecting,
// the change list and its navigation, the descriptions, the markup options,
// the word count and the thesaurus.
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"
#include "word/engine/detail/revisions.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/body_text.h"
#include "word/engine/tests/objects_fixture.h"
#include "word/engine/tests/review_fixture.h"
#include "word/engine/tests/test_json.h"
#include "word/json/doc_json_records.h"

namespace tavix::word {
namespace {

using test::at;
using test::paragraphs;

using test::J;

// Drives the review commands through a session and checks the tracked changes they leave in the
// document. Text typed or deleted while tracking stays in its paragraph with an ins or del mark, a
// formatting change keeps the old properties in fmt_change, and change_list gathers these into
// entries that the tests compare with. Settings, options and the selection persist between
// commands, so the order of steps within a test matters. The later tests cover markup options,
// word counts and the thesaurus. The helper here reads the character properties at a byte offset.
const CharProps& props_at(const Session& s, std::uint32_t para, std::uint64_t off) {
  return s.document().paragraph_at(at(para, 0))->char_props_at(static_cast<std::size_t>(off));
}

std::vector<std::string> change_kinds(const Session& s) {
  std::vector<std::string> out;
  for (const ChangeEntry& e : change_list(s.document())) out.push_back(e.kind);
  return out;
}

// A session whose text "keep gone new" holds a tracked deletion of "gone "
// and a tracked insertion of "new".
void tracked_edits(Session& s) {
  // This text is typed before tracking starts, so deleting "gone " at offsets 5 to 10 only marks
  // it and the paragraph still reads "keep gone new". Typed under tracking, it would be an
  // insertion of its own.
  test::type_paragraphs(s, {"keep gone "});
  ASSERT_TRUE(s.execute("review.trackChanges", J(R"({"value":true})")));
  ASSERT_TRUE(s.execute("caret.docEnd", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"new"})")));
  test::select_between(s, at(0, 5), at(0, 10));
  ASSERT_TRUE(s.execute("text.delete", JsonValue::object()));
}

TEST(TrackChanges, SwitchTogglesWithoutABoolean) {
  Session s;
  struct Case {
    std::string_view args;
    bool want;
  };
  // The cases share one session, so their order counts. Tracking starts off: no argument toggles
  // it on, the string "yes" is no boolean and toggles it off again, and the last two set it
  // outright.
  const Case cases[] = {{"{}", true}, {R"({"value":"yes"})", false}, {R"({"value":false})", false},
                        {R"({"value":true})", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    auto r = s.execute("review.trackChanges", J(c.args));
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["value"], c.want);
    EXPECT_EQ(s.document().settings.track_changes, c.want);
  }
}

// Marks of tracked changes end with tracking: after it is switched off, a
// paragraph begun after tracked text and a shape inserted there are no
// tracked insertions, in the session or in the Word file it saves.
TEST(TrackChanges, WhatIsAddedAfterTrackingStopsIsNotTracked) {
  Session s;
  ASSERT_TRUE(s.execute("review.trackChanges", J(R"({"value":true})")));
  // The carriage return starts a new paragraph, so both the mark of "tracked" and the text
  // "second" are made under tracking.
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"tracked\rsecond"})")));
  ASSERT_TRUE(s.execute("review.trackChanges", J(R"({"value":false})")));
  // Right after the tracked "second", and a paragraph begun after the
  // tracked paragraph "tracked".
  ASSERT_TRUE(s.execute("insert.shape", J(R"({"kind":"rectangle"})")));
  // Offset 7 is the end of "tracked". The paragraph begun there becomes block 1 and pushes
  // "second" with its shape to block 2, which leaves "last" as block 3.
  s.set_selection(Selection::collapsed_at(at(0, 7)));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"\rplain"})")));
  // Enter at the end of the document, after the shape, and a last line.
  ASSERT_TRUE(s.execute("caret.docEnd", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"last"})")));
  // The same checks run on the live document and on the one read back from the saved file. An
  // ASSERT in here leaves only the lambda, not the whole test.
  const auto check = [](const Document& d) {
    ASSERT_GE(d.body.size(), 4u);
    const Paragraph& last = *d.body[3]->para();
    EXPECT_EQ(last.text, "last");
    EXPECT_FALSE(last.mark->ins);
    const Paragraph& first = *d.body[0]->para();
    EXPECT_EQ(first.text, "tracked");
    EXPECT_TRUE(first.char_props_at(1).ins) << "typed while tracking";
    EXPECT_TRUE(first.mark->ins) << "its mark was typed while tracking";
    const Paragraph& plain = *d.body[1]->para();
    EXPECT_EQ(plain.text, "plain");
    EXPECT_FALSE(plain.mark->ins);
    for (const word::Run& run : plain.runs) {
      EXPECT_FALSE(run.props->ins);
    }
    const Paragraph& second = *d.body[2]->para();
    ASSERT_EQ(second.objects.size(), 1u) << "the shape";
    EXPECT_TRUE(second.char_props_at(1).ins);
    // The shape is the last thing in this paragraph, so the properties at the end of the text are
    // those of the shape and not of the tracked word before it.
    EXPECT_FALSE(second.char_props_at(second.text.size()).ins) << "the shape after the tracked text";
  };
  check(s.document());
  const std::optional<Document> back = test::docx_round_trip(s.document());
  ASSERT_TRUE(back);
  check(*back);
}

TEST(TrackChanges, AcceptAndRejectAll) {
  struct Case {
    std::string_view command;
    std::string text;
  };
  // Accepting drops "gone " and keeps "new"; rejecting keeps "gone ", with its trailing space, and
  // drops "new".
  const Case cases[] = {{"review.acceptAll", "keep new"}, {"review.rejectAll", "keep gone "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Session s;
    tracked_edits(s);
    // The deletion was made after the insertion but is listed first, because the list follows the
    // place in the text.
    EXPECT_EQ(change_kinds(s), (std::vector<std::string>{"delete", "insert"}));
    ASSERT_TRUE(s.execute(c.command, JsonValue::object()));
    EXPECT_EQ(paragraphs(s), std::vector<std::string>{c.text});
    EXPECT_TRUE(s.document().revisions.empty());
    EXPECT_TRUE(change_list(s.document()).empty());
    // One undo step takes it back.
    ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
    EXPECT_EQ(change_kinds(s), (std::vector<std::string>{"delete", "insert"}));
  }
}

// The kinds the margin beside the pages asks for every frame are kept with
// the layout: each edit, accept and undo shows in them, whether the layout
// has been made again yet or not.
TEST(TrackChanges, TheKeptChangeKindsFollowEveryEdit) {
  Session s;
  tracked_edits(s);
  // Each step is checked twice, before and after a layout is asked for, and both times against
  // kinds computed afresh from the document. A kept value that waited for the next layout to be
  // renewed would fail the first half.
  auto check = [&](const char* step, bool deletion) {
    SCOPED_TRACE(step);
    EXPECT_EQ(s.change_kinds().deletion, deletion);
    EXPECT_TRUE(s.change_kinds() == word::change_kinds(s.document()));
    (void)s.layout();
    EXPECT_EQ(s.change_kinds().deletion, deletion);
    EXPECT_TRUE(s.change_kinds() == word::change_kinds(s.document()));
  };
  check("tracked", true);
  ASSERT_TRUE(s.execute("review.acceptAll", JsonValue::object()));
  check("accepted", false);
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  check("undone", true);
  ASSERT_TRUE(s.execute("caret.docEnd", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"x"})")));
  check("typed", true);
}

TEST(TrackChanges, ChangeKindsFollowEditsAndRevisionsBlockByBlock) {
  // The kinds kept block by block across edits equal those the whole
  // change list gives: a cut is a deletion until its paste makes it a move
  // (the cut blocks are the same, only the revisions change), formatting
  // is recorded, accepting and undoing go back and forth.
  Session s;
  test::type_paragraphs(s, {"Hello world. Next", "there", "tail text", "last"});
  ASSERT_TRUE(s.execute("review.trackChanges", J(R"({"value":true})")));
  // One memo serves every step of the test, so an entry that outlived the edit it was made for
  // would show up as a wrong answer in a later step.
  ChangeKindsMemo memo;
  // An independent answer to compare with: moves come from the revisions, the other two flags from
  // the entries of the change list. Entries of kind "insert" set no flag.
  const auto from_list = [](const Document& doc) {
    ChangeKinds kinds;
    kinds.move = has_move_revisions(doc);
    for (const ChangeEntry& e : change_list(doc)) {
      kinds.format = kinds.format || e.kind == "format";
      kinds.deletion = kinds.deletion || e.kind == "delete";
    }
    return kinds;
  };
  const auto check = [&](const char* step, ChangeKinds want) {
    SCOPED_TRACE(step);
    EXPECT_EQ(change_kinds(s.document(), memo), want);
    EXPECT_EQ(from_list(s.document()), want);
    (void)s.layout();
    EXPECT_EQ(s.change_kinds(), want);
  };
  check("nothing tracked", {});
  // Offsets 0 to 12 cover "Hello world.", so the cut stays inside one paragraph and leaves " Next"
  // unmarked.
  test::select_between(s, at(0, 0), at(0, 12));
  ASSERT_TRUE(s.execute("edit.cut", JsonValue::object()));
  check("cut", {.deletion = true});
  test::select_between(s, at(1, 5), at(1, 5));
  ASSERT_TRUE(s.execute("edit.paste", JsonValue::object()));
  // The deletion flag must go out here although the cut text has not been touched since: the paste
  // turns the pair into a move, and a memo that watched only the blocks would still report a
  // deletion.
  check("pasted: a move", {.move = true});
  test::select_between(s, at(2, 0), at(2, 4));
  ASSERT_TRUE(s.execute("format.bold", JsonValue::object()));
  check("bold", {.format = true, .move = true});
  test::select_between(s, at(3, 0), at(3, 2));
  ASSERT_TRUE(s.execute("text.delete", JsonValue::object()));
  check("deleted", {.format = true, .deletion = true, .move = true});
  ASSERT_TRUE(s.execute("review.acceptAll", JsonValue::object()));
  check("accepted", {});
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  // Undo must bring back all three flags at once, the move included, though accepting had emptied
  // them.
  check("undone", {.format = true, .deletion = true, .move = true});
}

TEST(TrackChanges, AcceptOrRejectTheChangeAtTheCaret) {
  Session s;
  tracked_edits(s);
  // On the deletion: rejecting keeps the text unmarked.
  test::select_between(s, at(0, 7), at(0, 7));
  // The caret at offset 7 lies inside "gone ", which spans 5 to 10. Only that change is resolved;
  // the insertion stays listed.
  ASSERT_TRUE(s.execute("review.reject", JsonValue::object()));
  EXPECT_EQ(change_kinds(s), std::vector<std::string>{"insert"});
  EXPECT_FALSE(props_at(s, 0, 7).del);
  // On the insertion: accepting keeps the text and drops the mark.
  const std::uint64_t new_at = s.document().paragraph_at(at(0, 0))->text.find("new");
  // The position is one past the start of "new", so the caret is inside the insertion and not on
  // the border with the text before it.
  test::select_between(s, at(0, new_at + 1), at(0, new_at + 1));
  ASSERT_TRUE(s.execute("review.accept", JsonValue::object()));
  EXPECT_TRUE(change_list(s.document()).empty());
  EXPECT_EQ(paragraphs(s), std::vector<std::string>{"keep gone new"});
  // With no change at the caret, accept moves like Next Change and changes nothing.
  const auto before = document_to_json(s.document());
  ASSERT_TRUE(s.execute("review.accept", JsonValue::object()));
  // The whole document is compared as JSON, so a change to properties or settings would be caught
  // as well as one to the text.
  EXPECT_EQ(document_to_json(s.document()), before);
}

TEST(TrackChanges, NextAndPreviousWrapRound) {
  Session s;
  tracked_edits(s);
  const std::vector<ChangeEntry> list = change_list(s.document());
  ASSERT_EQ(list.size(), 2u);
  // The caret starts before both changes. Next selects the first, then the second, then wraps to
  // the first; Previous from there wraps back to the second.
  test::select_between(s, at(0, 0), at(0, 0));
  ASSERT_TRUE(s.execute("review.nextChange", JsonValue::object()));
  EXPECT_EQ(s.selection(), (Selection{list[0].start, list[0].end}));
  ASSERT_TRUE(s.execute("review.nextChange", JsonValue::object()));
  EXPECT_EQ(s.selection(), (Selection{list[1].start, list[1].end}));
  ASSERT_TRUE(s.execute("review.nextChange", JsonValue::object()));
  EXPECT_EQ(s.selection(), (Selection{list[0].start, list[0].end}));
  ASSERT_TRUE(s.execute("review.previousChange", JsonValue::object()));
  EXPECT_EQ(s.selection(), (Selection{list[1].start, list[1].end}));
  auto pane = s.execute("review.changes", JsonValue::object());
  ASSERT_TRUE(pane);
  ASSERT_EQ(pane->size(), 2u);
  EXPECT_EQ((*pane)[0]["kind"], "delete");
  EXPECT_EQ((*pane)[0]["text"], "gone ");
  EXPECT_EQ((*pane)[0]["author"], "Pennavelo User");
  EXPECT_EQ((*pane)[1]["text"], "new");
}

TEST(FormatRevisions, RecordedUnderTrackingAndUndoneByFormattingBack) {
  Session s;
  test::type_paragraphs(s, {"plain words"});
  ASSERT_TRUE(s.execute("review.trackChanges", J(R"({"value":true})")));
  test::select_between(s, at(0, 0), at(0, 5));
  ASSERT_TRUE(s.execute("format.bold", JsonValue::object()));
  const CharProps& bold = props_at(s, 0, 1);
  ASSERT_TRUE(bold.fmt_change);
  const std::uint32_t rev = bold.fmt_change->rev;
  // The change stores an index into the document's revisions, where the kind and author are kept,
  // so it has to be below their count.
  ASSERT_LT(rev, s.document().revisions.size());
  EXPECT_EQ(s.document().revisions[rev].kind, RevisionKind::format);
  EXPECT_EQ(s.document().revisions[rev].author, "Pennavelo User");
  EXPECT_FALSE(bold.fmt_change->old.bold.value_or(false));
  EXPECT_FALSE(props_at(s, 0, 7).fmt_change);
  auto pane = s.execute("review.changes", JsonValue::object());
  ASSERT_TRUE(pane);
  ASSERT_EQ(pane->size(), 1u);
  // One press of bold changes two character properties, and the description names both.
  EXPECT_EQ((*pane)[0]["description"], "Formatted: Bold, Bold cs");
  // A second change by the same author keeps the first one's old properties and revision.
  ASSERT_TRUE(s.execute("format.italic", JsonValue::object()));
  const CharProps& both = props_at(s, 0, 1);
  ASSERT_TRUE(both.fmt_change);
  // Formatting the same text again extends the existing change. The old properties must stay those
  // from before the bold, or rejecting would restore only the state between the two commands.
  EXPECT_EQ(both.fmt_change->rev, rev);
  EXPECT_FALSE(both.fmt_change->old.bold.value_or(false));
  // Toggling both off again still compares with the properties from
  // before the first change (the toggles store an explicit "off").
  ASSERT_TRUE(s.execute("format.bold", JsonValue::object()));
  ASSERT_TRUE(s.execute("format.italic", JsonValue::object()));
  ASSERT_TRUE(props_at(s, 0, 1).fmt_change);
  EXPECT_EQ(props_at(s, 0, 1).fmt_change->rev, rev);
  // The old value is unset while the present one is an explicit off. The two differ, so the change
  // is still recorded although the text looks as it did at first.
  EXPECT_FALSE(props_at(s, 0, 1).fmt_change->old.bold.has_value());
  // Clearing the direct formatting is back to how it was: no change is left.
  ASSERT_TRUE(s.execute("format.clear", JsonValue::object()));
  // Clearing removes the explicit values too, the properties equal the old ones again, and the
  // change goes away by itself without an accept or reject.
  EXPECT_FALSE(props_at(s, 0, 1).fmt_change);
  // Rejecting restores the old properties.
  ASSERT_TRUE(s.execute("format.bold", JsonValue::object()));
  ASSERT_TRUE(s.execute("review.rejectAll", JsonValue::object()));
  EXPECT_FALSE(props_at(s, 0, 1).bold.value_or(false));
  EXPECT_FALSE(props_at(s, 0, 1).fmt_change);
}

TEST(FormatRevisions, NothingRecordedWithoutTrackFormattingOrOnOwnInsertions) {
  Session s;
  test::type_paragraphs(s, {"plain words"});
  ASSERT_TRUE(s.execute("review.trackChanges", J(R"({"value":true})")));
  ASSERT_TRUE(s.execute("review.trackingOptions", J(R"({"trackFormatting":false})")));
  test::select_between(s, at(0, 0), at(0, 5));
  ASSERT_TRUE(s.execute("format.bold", JsonValue::object()));
  // The words were typed before tracking began, so it is the switched-off option, not an insertion
  // mark, that keeps the change from being recorded.
  EXPECT_FALSE(props_at(s, 0, 1).fmt_change);
  ASSERT_TRUE(s.execute("review.trackingOptions", J(R"({"trackFormatting":true})")));
  // Text the same author inserted under tracking is not recorded.
  ASSERT_TRUE(s.execute("caret.docEnd", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":" more"})")));
  // "plain words" is 11 bytes long and " more" follows it, so offsets 12 to 16 cover "more"
  // without its space.
  test::select_between(s, at(0, 12), at(0, 16));
  ASSERT_TRUE(s.execute("format.italic", JsonValue::object()));
  EXPECT_TRUE(props_at(s, 0, 13).ins);
  EXPECT_FALSE(props_at(s, 0, 13).fmt_change);
}

TEST(FormatRevisions, Descriptions) {
  // A true value gives the name alone, false puts Not before it, null reads as (default), and
  // other values follow a colon. Whole sizes lose their decimals, so 12.0 reads 12 while 10.5
  // stays. An empty list gives the bare word without a colon.
  expect_results<JsonValue, std::string>(format_change_description, {
      {J(R"([{"prop":"bold","value":true},{"prop":"size","value":14}])"), "Formatted: Bold, Size: 14"},
      {J(R"([{"prop":"size","value":10.5}])"), "Formatted: Size: 10.5"},
      {J(R"([{"prop":"size","value":12.0}])"), "Formatted: Size: 12"},
      {J(R"([{"prop":"italic","value":false}])"), "Formatted: Not Italic"},
      {J(R"([{"prop":"color","value":null}])"), "Formatted: Color: (default)"},
      {J(R"([{"prop":"underlineColor","value":"FF0000"}])"), "Formatted: Underline color: FF0000"},
      {J(R"([{"prop":"tabs","value":[1,2]}])"), "Formatted: Tabs: [1,2]"},
      {J("[]"), "Formatted"},
  });
  EXPECT_EQ(humanize_property_name("textDirectionSet"), "Text direction set");
  EXPECT_EQ(humanize_property_name("fontCs"), "Font cs");
  // Names are cut to 64 characters: 70 letters go in, and one capital plus 63 small letters come
  // out.
  EXPECT_EQ(humanize_property_name(std::string(70, 'a')), "A" + std::string(63, 'a'));
  // The details list changed keys with their new values, then removed ones.
  CharProps now;
  now.bold = true;
  CharProps old;
  old.italic = true;
  old.size = 12;
  now.fmt_change = Boxed<PropChange<CharProps>>::make(PropChange<CharProps>{0, old});
  const JsonValue details = describe_char_format_change(now);
  // Bold is new, while italic and size exist only in the old properties. A removed switch is
  // reported as false and a removed size as null, which the description would show as Not Italic
  // and (default).
  ASSERT_EQ(details.size(), 3u);
  EXPECT_EQ(details[0], J(R"({"prop":"bold","value":true})"));
  EXPECT_EQ(details[1], J(R"({"prop":"italic","value":false})"));
  EXPECT_EQ(details[2], J(R"({"prop":"size","value":null})"));
}

TEST(MarkupOptions, ReadSetAndRefuse) {
  Session s;
  auto read = s.execute("review.trackingOptions", JsonValue::object());
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)["insertMark"], "underline");
  EXPECT_EQ((*read)["moveToColor"], "1A7F37");
  EXPECT_EQ((*read)["changedLinesColor"], "auto");
  EXPECT_EQ((*read)["trackMoves"], true);
  // Called without arguments, the command changes nothing and returns the full set of options. A
  // new option in the reply needs this count raised.
  EXPECT_EQ(read->size(), 18u);
  struct Bad {
    std::string_view args, message;
  };
  const Bad bad[] = {
      {R"({"ink":false,"insertMark":"wavy"})", "bad parameters: unknown `insertMark`"},
      {R"({"balloons":"side"})", "bad parameters: `balloons`: revisions|inline|commentsAndFormatting"},
      {R"({"commentDisplay":"popup"})", "bad parameters: `commentDisplay`: margin|selected"},
      {R"({"insertColor":"12345"})", R"(bad parameters: `insertColor`: "byAuthor" or RRGGBB)"},
      {R"({"changedLinesColor":"byAuthor"})", R"(bad parameters: `changedLinesColor`: "auto" or RRGGBB)"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.args);
    auto r = s.execute("review.trackingOptions", J(b.args));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), b.message);
    EXPECT_EQ(s.markup(), MarkupOptions{});
  }
  auto set = s.execute("review.trackingOptions", J(R"({"insertColor":"#1a2b3c","deleteMark":"hash"})"));
  ASSERT_TRUE(set);
  // Colors are stored without the leading hash sign and in capitals, so #1a2b3c comes back as
  // 1A2B3C.
  EXPECT_EQ((*set)["insertColor"], "1A2B3C");
  EXPECT_EQ((*set)["deleteMark"], "hash");
  // trackMoves: an undo step only when it changes.
  const std::size_t depth = s.undo().size();
  ASSERT_TRUE(s.execute("review.trackingOptions", J(R"({"trackMoves":true})")));
  EXPECT_EQ(s.undo().size(), depth);
  ASSERT_TRUE(s.execute("review.trackingOptions", J(R"({"trackMoves":false})")));
  ASSERT_EQ(s.undo().size(), depth + 1);
  EXPECT_EQ(s.undo().back()->label, "Track Changes Options");
  // This option lives in the document's settings, unlike the markup options, which are read from
  // the session.
  EXPECT_FALSE(s.document().settings.track_moves);
}

TEST(MarkupOptions, DisplayForReview) {
  Session s;
  struct Case {
    std::string_view args;
    bool shown;
  };
  // The cases build on one another in one session. The empty value shows markup, "original" hides
  // it, and the two calls without a value then toggle it on and off again.
  const Case cases[] = {{R"({"value":"noMarkup"})", false}, {R"({"value":""})", true},
                        {R"({"value":"original"})", false}, {"{}", true}, {"{}", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    auto r = s.execute("review.markup", J(c.args));
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["showMarkup"], c.shown);
  }
}

TEST(WordCount, CountsTheDocumentOrTheSelection) {
  Session s;
  test::type_paragraphs(s, {"one  two", "", " three"});
  auto all = s.execute("review.wordCount", JsonValue::object());
  ASSERT_TRUE(all);
  EXPECT_EQ((*all)["words"], 3);
  // Characters leave spaces out: 3 + 3 + 5 = 11. With spaces the paragraphs give 8 + 0 + 6 = 14.
  // The empty paragraph is not counted as a paragraph but does count as a line.
  EXPECT_EQ((*all)["characters"], 11);
  EXPECT_EQ((*all)["charactersWithSpaces"], 14);
  EXPECT_EQ((*all)["paragraphs"], 2);
  EXPECT_EQ((*all)["lines"], 3);
  EXPECT_EQ((*all)["pages"], 1);
  EXPECT_EQ((*all)["includeTextBoxes"], true);
  test::select_between(s, at(0, 0), at(0, 3));
  auto part = s.execute("review.wordCount", J(R"({"includeTextBoxes":false})"));
  ASSERT_TRUE(part);
  EXPECT_EQ((*part)["words"], 1);
  EXPECT_EQ((*part)["characters"], 3);
  // Words and characters follow the selection, here "one", while the line count stays that of the
  // whole document.
  EXPECT_EQ((*part)["lines"], 3);
  auto again = s.execute("review.wordCount", JsonValue::object());
  // The flag is remembered in the session, so a later call without arguments reports the last
  // value given.
  EXPECT_EQ((*again)["includeTextBoxes"], false);
}

// The flag of "Include textboxes, footnotes and endnotes" counts the
// notes as well as the text boxes (issue 138: the same count both ways on a
// document with notes).
TEST(WordCount, TheFlagCountsFootnotesEndnotesAndTextBoxes) {
  Session s;
  test::type_paragraphs(s, {"one two three"});
  ASSERT_TRUE(s.execute("references.footnote", JsonValue::object()));
  // Inserting a note moves the caret into it, so this text lands in the note. The caret has to be
  // put back into the body before the next insertion.
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"a note here"})")));
  test::select_between(s, at(0, 3), at(0, 3));
  ASSERT_TRUE(s.execute("references.endnote", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"end note"})")));
  test::select_between(s, at(0, 0), at(0, 0));
  ASSERT_TRUE(s.execute("insert.textBox", J(R"({"text":"boxed words"})")));
  // The selection is collapsed in the body again, so both counts below cover the document and not
  // a selected part.
  test::select_between(s, at(0, 0), at(0, 0));
  auto without = s.execute("review.wordCount", J(R"({"includeTextBoxes":false})"));
  auto with = s.execute("review.wordCount", J(R"({"includeTextBoxes":true})"));
  ASSERT_TRUE(without && with);
  EXPECT_EQ((*without)["words"], 3);
  // The sum is body 3, footnote "a note here" 3, endnote "end note" 2 and text box "boxed words"
  // 2, so 10 words.
  EXPECT_EQ((*with)["words"], 3 + 3 + 2 + 2);
  EXPECT_GT((*with)["lines"].get<int>(), (*without)["lines"].get<int>());
}

TEST(Thesaurus, HeadwordFromTheArgumentOrTheCaret) {
  Session s(Document::from_plain_text("Big house"));
  struct Case {
    std::string_view args;
    std::string word;
    std::vector<std::string> synonyms;
  };
  // The word is lowercased but not trimmed, so " happy" with its leading space finds nothing. An
  // unknown word is no error and gives an empty list.
  const Case cases[] = {
      {R"({"word":"Happy"})", "happy", {"glad", "cheerful", "content", "joyful", "pleased"}},
      {R"({"word":" happy"})", " happy", {}},
      {R"({"word":"zebra"})", "zebra", {}},
      {"{}", "big", {"large", "huge", "sizable", "vast", "major"}},
  };
  // Offset 1 is inside "Big". The caret matters only for the case without a word argument, which
  // takes the word around it.
  s.state().selection = Selection::collapsed_at(Pos{StoryRef::body(), {0}, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    auto r = s.execute("review.thesaurus", JsonValue::parse(c.args));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ((*r)["word"], c.word);
    EXPECT_EQ((*r)["synonyms"], JsonValue(c.synonyms));
  }
}

}  // namespace
}  // namespace tavix::word
