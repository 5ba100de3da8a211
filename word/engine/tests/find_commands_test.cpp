/*
 * Drives the find and replace commands through `Session::execute` and checks the reply, the
 * selection, the stored search state and the undo stack. The search text, replacement and options
 * stay in the session, so a later call without them carries on with the earlier search; several
 * tests depend on that order of calls. Searching moves the selection at most, while replacing
 * edits the document and records an undo step. The tests set selections, locks and tracking
 * straight in `state()`, which leaves the undo stack to the commands under test.
 */
#include <gtest/gtest.h>

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/command_records.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word {
namespace {

using test::J;

// Each line of the text becomes one body paragraph, so the line number is the block number used by
// `at`.
Session session_of(std::string_view lines) { return Session(Document::from_plain_text(lines)); }

std::string text_of(const Session& s) { return s.document().story_text(StoryRef::body()); }

// Reports a failed command with its error but doesn't stop the test: the caller then gets a null
// value. Tests that expect a refusal call `execute` themselves.
JsonValue run(Session& s, std::string_view id, const JsonValue& args) {
  auto r = s.execute(id, args);
  EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().display());
  return r ? *r : JsonValue();
}

std::string selected(const Session& s) { return s.selection_text(); }

// Both numbers count from 0: `at(1, 4)` is the position that a reply writes as path [1], off 4.
Pos at(std::uint32_t block, std::uint64_t off) { return Pos::body_start_of_block(block, off); }

TEST(FindCommands, FindSelectsFromTheCaretAndWraps) {
  Session s = session_of("one cat\ntwo cat\nthree");
  // Offset 5 is inside the first "cat" (4 to 7). That match starts before the caret, so the search
  // goes on to the second one, index 1, though the reply still lists both.
  s.state().selection = Selection::collapsed_at(at(0, 5));
  JsonValue r = run(s, "edit.find", J(R"({"text": "cat"})"));
  EXPECT_EQ(r["count"], 2);
  ASSERT_EQ(r["matches"].size(), 2u);
  EXPECT_EQ(r["matches"][1], J(R"({"start": {"story": "body", "path": [1], "off": 4},
                                   "end": {"story": "body", "path": [1], "off": 7}})"));
  EXPECT_EQ(s.state().find.current, 1u);
  EXPECT_EQ(s.selection(), (Selection{at(1, 4), at(1, 7)}));
  // Moving the selection to a match is not an edit.
  EXPECT_TRUE(s.undo().empty());

  // From after the last match the search wraps to the first.
  s.state().selection = Selection::collapsed_at(at(2, 2));
  run(s, "edit.find", J(R"({"text": "cat"})"));
  EXPECT_EQ(s.state().find.current, 0u);
  EXPECT_EQ(s.selection(), (Selection{at(0, 4), at(0, 7)}));

  // No match: the selection stays.
  const Selection before = s.selection();
  EXPECT_EQ(run(s, "edit.find", J(R"({"text": "dog"})")), J(R"({"count": 0, "matches": []})"));
  EXPECT_EQ(s.selection(), before);
}

TEST(FindCommands, ResultListsHoldTheFirst200) {
  std::string line;
  for (int i = 0; i < 250; ++i) line += "ab ";
  Session s = session_of(line);
  JsonValue r = run(s, "edit.find", J(R"({"text": "ab"})"));
  EXPECT_EQ(r["count"], 250);
  EXPECT_EQ(r["matches"].size(), 200u);
  // Only the reply is cut to 200. The session keeps all 250 matches, so the count stays exact.
  EXPECT_EQ(s.state().find.matches.size(), 250u);
  r = run(s, "edit.advancedFind", J(R"({"text": "b"})"));
  EXPECT_EQ(r["count"], 250);
  EXPECT_EQ(r["matches"].size(), 200u);
}

TEST(FindCommands, FindWithoutTextFocusesTheSearchBox) {
  Session s = session_of("a a a");
  run(s, "edit.find", J(R"({"text": "a"})"));
  // Emptied so that the comparison below sees just the request from the next call.
  s.state().ui_requests.clear();
  // The count comes from the text stored by the first call, "a", and the reply leaves out the
  // match list.
  EXPECT_EQ(run(s, "edit.find", J(R"({"matchCase": true})")), J(R"({"count": 3})"));
  EXPECT_TRUE(s.view().nav_pane);
  EXPECT_EQ(s.ui_requests(), (std::vector<JsonValue>{J(R"({"focus": "navSearch"})")}));
  // The option given on the way stays in force.
  EXPECT_TRUE(s.state().find.options.match_case);
}

TEST(FindCommands, FindNextAndPreviousWalkAndWrap) {
  Session s = session_of("x1 x2\nx3");
  // `^#` stands for any digit, so x1, x2 and x3 all match. The caret is at the start, so this call
  // already selects x1 and the first Find Next below goes to x2.
  s.execute("edit.find", J(R"({"text": "x^#"})"));
  EXPECT_EQ(selected(s), "x1");
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    JsonValue r = run(s, "edit.findNext", JsonValue::object());
    EXPECT_EQ(r["count"], 3);
    seen.push_back(selected(s));
  }
  // Four steps over three matches, so the walk passes the end once and starts again at x1.
  EXPECT_EQ(seen, (std::vector<std::string>{"x2", "x3", "x1", "x2"}));
  s.state().selection = Selection{at(0, 0), at(0, 2)};
  // Going back from the first match wraps to the last. The index counts from 0, so 2 is the third
  // match.
  EXPECT_EQ(run(s, "edit.findPrevious", JsonValue::object()), J(R"({"index": 2, "count": 3})"));
  EXPECT_EQ(selected(s), "x3");

  const Selection before = s.selection();
  // Find Next without a match is an error, whereas `edit.find` succeeds with a count of 0. Both
  // leave the selection where it was.
  auto r = s.execute("edit.findNext", J(R"({"text": "zzz"})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "no matches");
  EXPECT_EQ(s.selection(), before);
}

TEST(FindCommands, AdvancedFind) {
  Session s = session_of("ab ab\nab");
  // With no text given and none stored there is nothing to search for, so the command opens the
  // dialog and still succeeds.
  EXPECT_EQ(run(s, "edit.advancedFind", JsonValue::object()), J(R"({"count": 0})"));
  EXPECT_EQ(s.ui_requests().back(), J(R"({"open": "find"})"));

  JsonValue r = run(s, "edit.advancedFind", J(R"({"text": "ab", "highlight": true})"));
  EXPECT_EQ(r["count"], 3);
  EXPECT_EQ(r["highlight"], true);
  // Unlike `edit.find`, this command counts and highlights without selecting a match: the caret
  // hasn't moved.
  EXPECT_EQ(s.selection(), Selection::collapsed_at(at(0, 0)));

  // {"highlight": false} searches again with the stored text.
  r = run(s, "edit.advancedFind", J(R"({"highlight": false})"));
  EXPECT_EQ(r["count"], 3);
  EXPECT_EQ(r["highlight"], false);

  // A match counts only if it lies wholly inside the selection. The first "ab" starts at 0, before
  // the selection, so it is left out; the ones at offset 3 and in the second paragraph remain.
  s.state().selection = Selection{at(0, 1), at(1, 2)};
  r = run(s, "edit.advancedFind", J(R"({"text": "ab", "in": "selection"})"));
  EXPECT_EQ(r["count"], 2);

  // A caret selects nothing, so this scope is refused instead of falling back to the whole text.
  s.state().selection = Selection::collapsed_at(at(0, 1));
  auto bad = s.execute("edit.advancedFind", J(R"({"text": "ab", "in": "selection"})"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "bad parameters: `in: selection` needs a selection");
  bad = s.execute("edit.advancedFind", J(R"({"text": "ab", "in": "headers"})"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "bad parameters: `in` is main or selection, not `headers`");
}

TEST(FindCommands, HighlightsAreCachedAgainstTheChangeCounter) {
  Session s = session_of("cat cat\ncat");
  EXPECT_TRUE(s.find_highlights().empty());  // highlight-all is off
  run(s, "edit.advancedFind", J(R"({"text": "cat", "highlight": true})"));
  const std::vector<FindMatch>* first = &s.find_highlights();
  EXPECT_EQ(first->size(), 3u);
  // The list is stored with the change counter it was built at; while the two are equal it is
  // handed out again without a search.
  EXPECT_EQ(s.state().find.highlight_stamp, s.change_counter());
  // Poison the cache: a repaint with no change must hand it back untouched.
  s.state().find.highlight_cache->pop_back();
  EXPECT_EQ(s.find_highlights().size(), 2u);
  // The insertion moves the change counter, so the shortened list is thrown away and the text
  // searched again: three matches plus the new one.
  run(s, "text.insert", J(R"({"text": "cat "})"));
  EXPECT_EQ(s.find_highlights().size(), 4u);
  // New options drop the list at once, even with the document unchanged.
  s.set_find_options(J(R"({"wholeWord": true})"));
  // The options aren't part of the stamp, so setting them has to drop the list itself; the stamp
  // alone would still look current.
  EXPECT_FALSE(s.state().find.highlight_cache.has_value());
  EXPECT_EQ(s.find_highlights().size(), 4u);
  // A bad pattern gives an empty list, cached too.
  s.set_find_options(J(R"({"text": "(", "regex": true})"));
  EXPECT_TRUE(s.find_highlights().empty());
  // The empty result is kept like any other, so a repaint doesn't try the bad pattern again each
  // time.
  EXPECT_TRUE(s.state().find.highlight_cache.has_value());
}

TEST(FindCommands, ReplaceOneAtATime) {
  Session s = session_of("cat cat cat");
  // Replace acts only on a selection that is exactly a match. Otherwise it selects the next match
  // and leaves the text alone, so all three are still remaining.
  JsonValue r = run(s, "edit.replace", J(R"({"text": "cat", "with": "dog"})"));
  // On a caret the first call only selects the next match.
  EXPECT_EQ(r, J(R"({"remaining": 3})"));
  EXPECT_EQ(text_of(s), "cat cat cat");
  EXPECT_EQ(selected(s), "cat");
  // No arguments: "cat" and "dog" come from the call before. The selected match is replaced and
  // the next one, 4 to 7, is selected, ready for another call.
  r = run(s, "edit.replace", JsonValue::object());
  EXPECT_EQ(r, J(R"({"remaining": 2})"));
  EXPECT_EQ(text_of(s), "dog cat cat");
  EXPECT_EQ(s.selection(), (Selection{at(0, 4), at(0, 7)}));
  EXPECT_EQ(s.undo().back()->label, "Replace");

  // A selection one character wider than the match replaces nothing.
  s.state().selection = Selection{at(0, 4), at(0, 8)};
  // The search goes on from the end of the selection, so the match at 4 is passed over and the one
  // at 8 is selected. It still counts as remaining.
  r = run(s, "edit.replace", JsonValue::object());
  EXPECT_EQ(r, J(R"({"remaining": 2})"));
  EXPECT_EQ(text_of(s), "dog cat cat");
  EXPECT_EQ(s.selection(), (Selection{at(0, 8), at(0, 11)}));
}

// What changed nothing leaves no undo step and no modified mark (issue
// 138): a Replace All that found nothing, a Replace with no match selected
// (it only goes to the next), and Accept or Reject with the caret outside
// every change (they only go to the next one).
TEST(FindCommands, WhatChangesNothingLeavesTheDocumentUnmodified) {
  struct Case {
    const char* name;
    const char* id;
    const char* args;
  };
  const Case cases[] = {
      {"replace all, no match", "edit.replaceAll", R"({"text": "zebra", "with": "dog"})"},
      {"replace, the selection is no match", "edit.replace", R"({"text": "cat", "with": "dog"})"},
      {"accept outside a change", "review.accept", "{}"},
      {"reject outside a change", "review.reject", "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s = session_of("one cat\ntwo cat");
    // In the middle of "one", outside every match, and the document has no tracked changes for the
    // review commands to act on.
    s.state().selection = Selection::collapsed_at(at(0, 1));
    const std::uint64_t depth = s.undo_depth();
    (void)s.execute(c.id, J(c.args));
    // The command's own result isn't checked: the rows only have to leave the text, the modified
    // mark and the undo depth as they were.
    EXPECT_FALSE(s.modified());
    EXPECT_EQ(s.undo_depth(), depth);
    EXPECT_EQ(text_of(s), "one cat\ntwo cat");
  }
  // A Replace that does replace is an edit.
  Session s = session_of("one cat");
  // Exactly the match, so the first call replaces it at once instead of only selecting it.
  s.state().selection = Selection{at(0, 4), at(0, 7)};
  run(s, "edit.replace", J(R"({"text": "cat", "with": "dog"})"));
  EXPECT_TRUE(s.modified());
  EXPECT_EQ(text_of(s), "one dog");
}

TEST(FindCommands, ReplaceAllKeepsEachRunsFormatting) {
  Session s = session_of("aaa");
  Paragraph& p = *Block::make_mut(s.state().document.body[0]).para();
  // Only the middle "a" is bold, which splits the word into runs of different formatting. The
  // change is made directly on the paragraph, so it adds no undo step to the one counted below.
  ASSERT_TRUE(p.format_range(1, 2, [](CharProps& c) { c.bold = true; }));
  const std::string before = text_of(s);
  EXPECT_EQ(run(s, "edit.replaceAll", J(R"({"text": "a", "with": "b"})")), J(R"({"replaced": 3})"));
  EXPECT_EQ(text_of(s), "bbb");
  EXPECT_EQ(s.notice(), "All done. We made 3 replacements.");
  // Each "b" is as bold as the "a" it replaced.
  const Paragraph* q = s.document().paragraph_at(at(0, 0));
  // One entry for each unit of text, not for each run, so the check holds however the runs are
  // split or joined. A run with no bold setting counts as not bold.
  std::vector<bool> bold;
  for (const word::Run& r : q->runs) bold.insert(bold.end(), r.len, r.props->bold.value_or(false));
  EXPECT_EQ(bold, (std::vector<bool>{false, true, false}));
  // All three replacements form a single undo step, so one undo brings the whole text back.
  EXPECT_EQ(s.undo().size(), 1u);
  EXPECT_EQ(s.undo().back()->label, "Replace All");
  run(s, "edit.undo", JsonValue::object());
  EXPECT_EQ(text_of(s), before);
}

TEST(FindCommands, ReplaceAllTemplatesAndMarks) {
  struct Case {
    std::string lines, args, want;
    int replaced;
  };
  // `^p` is a paragraph mark, so replacing it joins two paragraphs and inserting it splits one.
  // `^&` is the found text: "b" with "^&^&" turns "ab" into "abb". In the regex row the first
  // match takes "2026-12", and the "-28" left over has no digits before its hyphen, so there is
  // one replacement. The `j` delimiter is needed because some patterns contain `)"`, which would
  // end a plain raw string.
  const Case cases[] = {
      {"a;b;c", R"j({"text": ";", "with": "^p"})j", "a\nb\nc", 2},
      {"x-y-z", R"j({"text": "-", "with": ""})j", "xyz", 2},
      {"one\ntwo", R"j({"text": "^p", "with": " "})j", "one two", 1},
      {"Rossi Mario", R"j({"text": "(<*>) (<*>)", "with": "\\2 \\1", "wildcards": true})j", "Mario Rossi", 1},
      {"2026-12-28", R"j({"text": "(\\d+)-(\\d+)", "with": "x", "regex": true})j", "x-28", 1},
      {"ab", R"j({"text": "b", "with": "^&^&"})j", "abb", 1},
      {"abc", R"j({"text": "q", "with": "z"})j", "abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s = session_of(c.lines);
    JsonValue r = run(s, "edit.replaceAll", J(c.args));
    EXPECT_EQ(r["replaced"], c.replaced);
    EXPECT_EQ(text_of(s), c.want);
    EXPECT_EQ(s.notice(), "All done. We made " + std::to_string(c.replaced) + " replacements.");
  }
  // "^c" is the text of the newest copy.
  Session s = session_of("XY a a");
  // The selection is there for the copy only. Replace All works on the whole body, so it changes
  // both "a"s although neither is selected.
  s.state().selection = Selection{at(0, 0), at(0, 2)};
  run(s, "edit.copy", JsonValue::object());
  run(s, "edit.replaceAll", J(R"({"text": "a", "with": "[^c]"})"));
  EXPECT_EQ(text_of(s), "XY [XY] [XY]");
}

TEST(FindCommands, ReplaceAllWithTrackedChanges) {
  Session s = session_of("cat");
  s.state().document.settings.track_changes = true;
  run(s, "edit.replaceAll", J(R"({"text": "cat", "with": "dog"})"));
  // With tracking on the old word isn't removed, only marked as deleted, so the result has to be
  // read without the deletions. The paragraph's own text still holds both words.
  EXPECT_EQ(s.document().story_text_without_deletions(StoryRef::body()), "dog");
  const Paragraph* p = s.document().paragraph_at(at(0, 0));
  EXPECT_NE(p->text.find("cat"), std::string::npos);  // kept as a tracked deletion
}

TEST(FindCommands, ReplaceAllRefusesLockedControls) {
  // "a [b] c": a match over the whole control deletes it, one over "b" edits its contents.
  struct Case {
    ControlLock lock;
    const char* find;
    const char* error;  // empty: replaced
  };
  // The two locks are independent. `SdtLocked` protects the control from deletion but lets its
  // contents change, and `ContentLocked` does the reverse, so the same two searches give opposite
  // results. `SdtContentLocked` also refuses the deletion.
  const Case cases[] = {
      {ControlLock::SdtLocked, R"({"text": "a ^?*c", "with": "", "wildcards": true})",
       "This content control can't be deleted."},
      {ControlLock::SdtLocked, R"({"text": "b", "with": "x"})", ""},
      {ControlLock::ContentLocked, R"({"text": "b", "with": "x"})",
       "The contents of this content control can't be edited."},
      {ControlLock::ContentLocked, R"({"text": "a ^?*c", "with": "", "wildcards": true})", ""},
      {ControlLock::SdtContentLocked, R"({"text": "a ^?*c", "with": "", "wildcards": true})",
       "This content control can't be deleted."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.find) + " " + std::to_string(static_cast<int>(c.lock)));
    Session s = session_of("a b c");
    ContentControl cc = ContentControl::make(ControlKind{});
    cc.lock = c.lock;
    ASSERT_TRUE(s.state().document.insert_object(at(0, 2), InlineObject::ControlStart{Boxed<ContentControl>::make(cc)},
                                         CharProps{}));
    // Offset 6 and not 3, because the start mark just inserted at 2 takes up three units of the
    // paragraph's text and "b" now sits at 5.
    ASSERT_TRUE(s.state().document.insert_object(at(0, 6), InlineObject::ControlEnd{}, CharProps{}));
    const std::string before = s.document().paragraph_at(at(0, 0))->text;
    auto r = s.execute("edit.replaceAll", J(c.find));
    if (*c.error == '\0') {
      EXPECT_TRUE(r) << r.error().message();
      EXPECT_NE(s.document().paragraph_at(at(0, 0))->text, before);
      continue;
    }
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.error);
    // The refusal is also shown to the user as a notice, and it leaves neither a partial
    // replacement nor an undo step.
    EXPECT_EQ(s.notice(), c.error);
    EXPECT_EQ(s.document().paragraph_at(at(0, 0))->text, before);
    EXPECT_TRUE(s.undo().empty());
  }
}

TEST(FindCommands, BadFindTextsChangeNothing) {
  struct Case {
    std::string args, error;
  };
  // The first row is one character over the limit. The row with an empty `error` checks only the
  // start of the message, because the rest describes the pattern fault in its own words. The last
  // row nests repeats and ends in a "c" that the text lacks, so the number of ways to try it
  // explodes and the search gives up with an error.
  const Case cases[] = {
      {std::string(R"({"text": ")") + std::string(1025, 'a') + R"(", "with": "b"})",
       "bad parameters: the Find what text is longer than 1024 characters"},
      {R"j({"text": "[z-a]", "with": "b", "wildcards": true})j", "bad parameters: [z-a] is not in ascending order"},
      {R"j({"text": "(x", "with": "b", "regex": true})j", ""},
      {R"j({"text": "(a+)+(a+)+c", "with": "b", "regex": true})j",
       "bad parameters: bad pattern: the search takes too long; simplify the Find what text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.substr(0, 40));
    // The long run of "a" is what makes the nested repeats in the last row too slow; with a short
    // text the same pattern could finish and simply find nothing.
    Session s = session_of(std::string(30, 'a') + "\naaa");
    // All three commands have to refuse the same text in the same way, whether they would only
    // search or also replace.
    for (std::string_view id : {"edit.replaceAll", "edit.find", "edit.replace"}) {
      auto r = s.execute(id, J(c.args));
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().kind(), SessionError::Kind::bad_params);
      if (!c.error.empty()) EXPECT_EQ(r.error().display(), c.error);
      else EXPECT_TRUE(r.error().message().starts_with("bad pattern: ")) << r.error().message();
    }
    EXPECT_EQ(text_of(s), std::string(30, 'a') + "\naaa");
    EXPECT_TRUE(s.undo().empty());
  }
}

TEST(FindCommands, FindReplaceOpensTheDialog) {
  Session s = session_of("x");
  struct Case {
    const char* args;
    const char* answer;
  };
  // A missing `tab`, or one that isn't a string, opens the Replace tab. The reply and the request
  // queued for the interface are the same value.
  const Case cases[] = {{"{}", R"({"open": "replace"})"},
                        {R"({"tab": "goto"})", R"({"open": "goto"})"},
                        {R"({"tab": "find"})", R"({"open": "find"})"},
                        {R"({"tab": 3})", R"({"open": "replace"})"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(run(s, "edit.findReplace", J(c.args)), J(c.answer));
    EXPECT_EQ(s.ui_requests().back(), J(c.answer));
  }
  const std::size_t queued = s.ui_requests().size();
  // A string that names no tab is refused, and the comparison is case-sensitive, so "Find" is not
  // `find`. The refused call must not queue a request.
  auto bad = s.execute("edit.findReplace", J(R"({"tab": "Find"})"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), SessionError::Kind::bad_params);
  EXPECT_EQ(bad.error().display(), "bad parameters: `tab` is find, replace or goto, not `Find`");
  EXPECT_EQ(s.ui_requests().size(), queued);
}

TEST(FindCommands, Records) {
  // The last value is true just for `edit.replace` and `edit.replaceAll`, the two that can change
  // the text. Mod+H belongs to `edit.findReplace`, which opens the dialog, so `edit.replace` has
  // no shortcut of its own.
  const test::CommandRecord cases[] = {
      {"edit.find", "Find", "Home › Editing", "Mod+F", false},
      {"edit.advancedFind", "Advanced Find", "Home › Editing › Find", "", false},
      {"edit.findNext", "Find Next", "Home › Editing › Find", "Mod+G / F3 / Shift+F4 / Mod+PageDown", false},
      {"edit.findPrevious", "Find Previous", "Home › Editing › Find", "Mod+PageUp", false},
      {"edit.replace", "Replace", "Home › Editing", "", true},
      {"edit.findReplace", "Find and Replace", "Home › Editing", "Mod+H", false},
      {"edit.replaceAll", "Replace All", "Home › Editing › Replace", "", true},
  };
  test::expect_command_records(cases);
}

}  // namespace
}  // namespace tavix::word
