// Building blocks: Quick Parts and AutoText in the session's store and in
// the document's own galleries.
#include "word/engine/tests/tools_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using namespace tools_test;

// Runs a command that is expected to succeed and returns its answer. A failure is reported with
// the id, the arguments and the error text, but the test goes on with a null value, so a
// comparison on the answer then fails too instead of reading a result that isn't there.
JsonValue run(Session& s, std::string_view id, std::string_view args) {
  auto r = s.execute(id, J(args));
  EXPECT_TRUE(r) << id << " " << args << ": " << (r ? "" : r.error().display());
  return r ? *r : JsonValue();
}

// Saving copies the selection and leaves the text alone. "Dear" is then put at the start of the
// second paragraph, and the caret ends behind its four letters, at offset 4.
TEST(BuildingBlocks, SaveThenInsertElsewhere) {
  Session s(Document::from_plain_text("Dear Sir,\nregards"));
  s.state().selection = Selection{at(0, 0), at(0, 4)};
  // The answer lists the names the command can see: `parts` covers both stores, `document` just
  // the document's own records. A save that names no store goes to the session, so `document` is
  // empty here.
  EXPECT_EQ(run(s, "insert.autoText", R"({"save": "dear"})"), J(R"({"parts": ["dear"], "document": []})"));
  s.state().selection = Selection::collapsed_at(at(1, 0));
  run(s, "insert.autoText", R"({"insert": "dear"})");
  EXPECT_EQ(body_text(s), "Dear Sir,\nDearregards");
  EXPECT_EQ(s.selection(), Selection::collapsed_at(at(1, 4)));
  // One undo step takes the insertion back.
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  EXPECT_EQ(body_text(s), "Dear Sir,\nregards");
}

TEST(BuildingBlocks, InsertingSeveralParagraphsReplacesTheSelection) {
  Session s(Document::from_plain_text("one\ntwo\nthree"));
  // The selection runs from "ne" over the paragraph break to "tw", so the saved content holds one
  // break. Put over "hre" in "three", it splits that paragraph: "t" + "ne" and "tw" + "e". The
  // caret lands behind "tw", at offset 2 of the new last paragraph.
  s.state().selection = Selection{at(0, 1), at(1, 2)};
  run(s, "insert.quickParts", R"({"save": "span"})");
  s.state().selection = Selection{at(2, 1), at(2, 4)};
  run(s, "insert.quickParts", R"({"insert": "span"})");
  EXPECT_EQ(body_text(s), "one\ntwo\ntne\ntwe");
  EXPECT_EQ(s.selection(), Selection::collapsed_at(at(3, 2)));
}

TEST(BuildingBlocks, GalleriesAndStores) {
  Session s(Document::from_plain_text("alpha beta"));
  s.state().selection = Selection{at(0, 0), at(0, 5)};
  // Into the document through Quick Parts: AutoText sees none of it.
  EXPECT_EQ(run(s, "insert.quickParts", R"({"save": "A", "in": "document"})"),
            J(R"({"parts": ["A"], "document": ["A"]})"));
  // Listing is tied to the gallery a document record was saved under, so a Quick Parts record
  // doesn't show up here even though it can be inserted by name further down.
  EXPECT_EQ(run(s, "insert.autoText", R"({})"), J(R"({"parts": [], "document": []})"));
  ASSERT_EQ(s.document().glossary.size(), 1u);
  EXPECT_EQ(s.document().glossary[0].gallery, "docParts");
  EXPECT_EQ(s.document().glossary[0].category, "General");
  // Into the session through Quick Parts: both commands see it and insert it.
  run(s, "insert.quickParts", R"({"save": "S", "in": "session"})");
  EXPECT_EQ(run(s, "insert.autoText", R"({})"), J(R"({"parts": ["S"], "document": []})"));
  // Session names come before document names, whatever the order of saving: "A" was saved first
  // and is listed last.
  EXPECT_EQ(run(s, "insert.quickParts", R"({})"), J(R"({"parts": ["S", "A"], "document": ["A"]})"));
  s.state().selection = Selection::collapsed_at(at(0, 10));
  // The caret is set once, at the end of the text. The insertion of "A" below relies on this one
  // leaving the caret behind what it put in.
  run(s, "insert.autoText", R"({"insert": "S"})");
  EXPECT_EQ(body_text(s), "alpha betaalpha");
  // A document block of another gallery is inserted when its own has none.
  run(s, "insert.autoText", R"({"insert": "A"})");
  EXPECT_EQ(body_text(s), "alpha betaalphaalpha");
  // Saving twice under one name and gallery keeps one record with the second content.
  s.state().selection = Selection{at(0, 6), at(0, 10)};
  // The selection is now "beta", so the insertion at the start shows which content the single
  // record holds: "beta", not the earlier "alpha".
  run(s, "insert.quickParts", R"({"save": "A", "in": "document"})");
  ASSERT_EQ(s.document().glossary.size(), 1u);
  s.state().selection = Selection::collapsed_at(at(0, 0));
  run(s, "insert.quickParts", R"({"insert": "A"})");
  EXPECT_EQ(body_text(s), "betaalpha betaalphaalpha");
  // The same name in the session store wins over the document's.
  s.state().selection = Selection{at(0, 0), at(0, 1)};
  run(s, "insert.autoText", R"({"save": "A"})");
  s.state().selection = Selection::collapsed_at(at(0, 0));
  run(s, "insert.quickParts", R"({"insert": "A"})");
  EXPECT_EQ(body_text(s), "bbetaalpha betaalphaalpha");
  // "A" is now in both stores but is listed once in `parts`. It also comes before "S", which was
  // saved earlier, so the session's names are not listed in the order they were saved.
  EXPECT_EQ(run(s, "insert.quickParts", R"({})"), J(R"({"parts": ["A", "S"], "document": ["A"]})"));
}

// Sets up three entries named "x": one in the session and one document record for each command's
// gallery. The saves share one selection, so they depend on a save leaving it in place.
TEST(BuildingBlocks, DeleteOrder) {
  Session s(Document::from_plain_text("abc"));
  s.state().selection = Selection{at(0, 0), at(0, 1)};
  run(s, "insert.autoText", R"({"save": "x"})");
  run(s, "insert.autoText", R"({"save": "x", "in": "document"})");
  run(s, "insert.quickParts", R"({"save": "x", "in": "document"})");
  // The session's entry goes first, then the record of the command's gallery,
  // then one of any gallery.
  EXPECT_EQ(run(s, "insert.quickParts", R"({"delete": "x"})"), J(R"({"parts": ["x"], "document": ["x"]})"));
  // The empty answer doesn't mean the document is empty: the AutoText record is still there,
  // outside the Quick Parts listing, as the next call shows.
  EXPECT_EQ(run(s, "insert.quickParts", R"({"delete": "x"})"), J(R"({"parts": [], "document": []})"));
  EXPECT_EQ(run(s, "insert.autoText", R"({})"), J(R"({"parts": ["x"], "document": ["x"]})"));
  // No Quick Parts record is left, so the delete falls through to the AutoText one and the
  // glossary ends up empty.
  EXPECT_EQ(run(s, "insert.quickParts", R"({"delete": "x", "in": "document"})"), J(R"({"parts": [], "document": []})"));
  EXPECT_TRUE(s.document().glossary.empty());
  // Deleting an unknown name succeeds and changes nothing, whereas inserting one is an error.
  EXPECT_EQ(run(s, "insert.quickParts", R"({"delete": "nowhere"})"), J(R"({"parts": [], "document": []})"));
}

TEST(BuildingBlocks, FailuresChangeNothing) {
  struct Case {
    std::string_view name, args, error;
    bool collapsed;
  };
  const Case cases[] = {
      {"saving needs a selection", R"({"save": "x"})", "bad parameters: select the content to save", true},
      {"a document block needs a name", R"({"save": "   ", "in": "document"})",
       "bad parameters: a building block needs a name", false},
      {"an unknown name", R"({"insert": "nope"})", "bad parameters: no Quick Part `nope`", false},
      {"the save of a failing call is rolled back", R"({"save": "kept", "insert": "nope"})",
       "bad parameters: no Quick Part `nope`", false},
      {"and so is its delete", R"({"delete": "old", "insert": "nope"})", "bad parameters: no Quick Part `nope`", false},
  };
  // Both commands must fail with the same text, and each pair gets a session of its own so that no
  // state carries over from one failure to the next.
  for (const Case& c : cases) {
    for (std::string_view id : {"insert.quickParts", "insert.autoText"}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::string(id));
      Session s(Document::from_plain_text("abc"));
      // The entry put in beforehand makes a rollback visible in both directions: a save that stuck
      // would make two entries, a delete that stuck would leave none.
      s.state().autotext["old"] = Fragment::from_text("old");
      s.state().selection = c.collapsed ? Selection::collapsed_at(at(0, 1)) : Selection{at(0, 0), at(0, 2)};
      const Selection before = s.selection();
      auto r = s.execute(id, J(c.args));
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().display(), c.error);
      // A failed call must not leave an undo step either, or the next undo would appear to do
      // nothing.
      EXPECT_TRUE(s.undo().empty());
      EXPECT_TRUE(s.document().glossary.empty());
      EXPECT_EQ(s.selection(), before);
      EXPECT_EQ(body_text(s), "abc");
      ASSERT_EQ(s.autotext().size(), 1u);
      EXPECT_TRUE(s.autotext().contains("old"));
    }
  }
  // A blank name is fine in the session's store.
  Session s(Document::from_plain_text("abc"));
  s.state().selection = Selection{at(0, 0), at(0, 2)};
  // The name is kept as its three spaces; it is neither trimmed nor refused.
  EXPECT_EQ(run(s, "insert.quickParts", R"({"save": "   "})"), J(R"({"parts": ["   "], "document": []})"));
}

// The save runs before the insert, so the name already exists when it is looked up. "this" is
// replaced by its own copy, which leaves the text as it was and moves the caret to its end, offset
// 9, in a single undo step.
TEST(BuildingBlocks, SaveAndInsertInOneCallReplacesTheSource) {
  Session s(Document::from_plain_text("keep this"));
  s.state().selection = Selection{at(0, 5), at(0, 9)};
  run(s, "insert.autoText", R"({"save": "t", "insert": "t"})");
  EXPECT_EQ(body_text(s), "keep this");
  EXPECT_EQ(s.selection(), Selection::collapsed_at(at(0, 9)));
  EXPECT_EQ(s.undo().size(), 1u);
}

TEST(BuildingBlocks, TheSpikeIsAnEntryLikeAnyOther) {
  Session s(Document::from_plain_text("abc"));
  // Put straight into the store, without the save command. Both commands must still list it, and
  // either can use it: AutoText inserts it, Quick Parts deletes it.
  s.state().autotext["Spike"] = Fragment::from_text("spiked");
  EXPECT_EQ(run(s, "insert.quickParts", R"({})"), J(R"({"parts": ["Spike"], "document": []})"));
  EXPECT_EQ(run(s, "insert.autoText", R"({})"), J(R"({"parts": ["Spike"], "document": []})"));
  s.state().selection = Selection::collapsed_at(at(0, 3));
  run(s, "insert.autoText", R"({"insert": "Spike"})");
  EXPECT_EQ(body_text(s), "abcspiked");
  EXPECT_EQ(run(s, "insert.quickParts", R"({"delete": "Spike"})"), J(R"({"parts": [], "document": []})"));
}

TEST(BuildingBlocks, TrackedInsertOverASelection) {
  Session s(Document::from_plain_text("abc xyz"));
  s.state().selection = Selection{at(0, 0), at(0, 3)};
  run(s, "insert.autoText", R"({"save": "abc"})");
  // Tracking is switched on after the save, so only the insertion is recorded as a revision.
  s.state().document.settings.track_changes = true;
  s.state().selection = Selection{at(0, 4), at(0, 7)};
  run(s, "insert.autoText", R"({"insert": "abc"})");
  // The replaced text stays, marked deleted; the content goes before it,
  // marked inserted.
  const Paragraph& p = *s.document().body[0]->para();
  // The new "abc" takes offsets 4 to 7 and the old "xyz" moves to 7 to 10. The probes at 6, 8 and
  // 3 fall in the inserted, the deleted and the untouched text.
  EXPECT_EQ(p.text, "abc abcxyz");
  // This stops the test on failure because the value is dereferenced below as the key of the
  // revision whose author is checked.
  ASSERT_TRUE(p.char_props_at(6).ins);
  EXPECT_FALSE(p.char_props_at(6).del);
  EXPECT_TRUE(p.char_props_at(8).del);
  EXPECT_FALSE(p.char_props_at(3).ins);
  EXPECT_EQ(s.document().revisions[*p.char_props_at(6).ins].author, s.user_name());
  // The caret sits between the new content and the text marked deleted, not behind both.
  EXPECT_EQ(s.selection(), Selection::collapsed_at(at(0, 7)));
}

}  // namespace
}  // namespace tavix::word
