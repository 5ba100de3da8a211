/*
 * Drives sessions through execute, with a command id and JSON arguments, and compares the answers,
 * the undo and redo lists, the notice, the selection and the layout with fixed expectations.
 * States that commands do not make directly, such as a protected document or a hook, are written
 * through state() first and then read back through the session's readers. The tests build their
 * own sessions and can run in any order; the system locale is the one setting made outside a
 * session, and the test that sets it clears it again.
 */
#include <gtest/gtest.h>

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/engine/tests/test_json.h"
#include "word/json/doc_json_records.h"

namespace tavix::word {
namespace {

using test::J;

std::string body_texts(const Session& s) { return s.document().story_text(StoryRef::body()); }

// Whole display texts are compared throughout these tests, so a changed prefix breaks many of them
// at once. `failed` adds no prefix, and its message has to read as a full answer by itself.
TEST(SessionError, DisplayTexts) {
  EXPECT_EQ(SessionError::unknown_command("x.y").display(), "unknown command `x.y`");
  EXPECT_EQ(SessionError::bad_params("`text` (string) is required").display(), "bad parameters: `text` (string) is required");
  EXPECT_EQ(SessionError::not_available("a: b").display(), "not available: a: b");
  EXPECT_EQ(SessionError::failed("plain").display(), "plain");
}

TEST(Dispatcher, UnknownCommandChangesNothing) {
  Session s;
  // If an unknown command left this flag set, the next valid command would join the newest undo
  // step by mistake.
  s.state().merge_next = true;
  auto r = s.execute("no.such", JsonValue::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "unknown command `no.such`");
  EXPECT_FALSE(s.state().merge_next);  // consumed whatever happens
  auto empty = s.execute("", JsonValue::object());
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind(), SessionError::Kind::unknown_command);
}

TEST(Dispatcher, TypingMergesIntoOneStep) {
  Session s;
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"a"})")));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"b"})")));
  EXPECT_EQ(s.undo().size(), 1u);
  EXPECT_EQ(s.undo().back()->label, "Typing");
  // A caret command between breaks the run.
  ASSERT_TRUE(s.execute("caret.left", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"c"})")));
  EXPECT_EQ(s.undo().size(), 2u);
  // "ab" was one step; the caret then moved between the two letters, and "c" went in there as a
  // second step.
  EXPECT_EQ(body_texts(s), "acb");
  // A selection command that leaves anchor and focus alone does not.
  ASSERT_TRUE(s.execute("select.collapse", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"d"})")));
  EXPECT_EQ(s.undo().size(), 2u);
  // One that moves them does.
  ASSERT_TRUE(s.execute("select.all", JsonValue::object()));
  // After select.all the collapse puts the caret at the end, away from where "d" was typed, so "e"
  // opens the third step.
  ASSERT_TRUE(s.execute("select.collapse", J(R"({"end":true})")));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"e"})")));
  EXPECT_EQ(s.undo().size(), 3u);
}

// A refused insert must not pass for typing: the earlier "Typing" step has to stay the same
// handle, not merely leave the count at one.
TEST(Dispatcher, FailedTypingRollsBackAndSetsNotice) {
  Session s;
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"abc"})")));
  const auto before = document_to_json(s.document());
  const auto undo = s.undo();
  auto r = s.execute("text.insert", J(R"({"text":5})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "bad parameters: `text` (string) is required");
  EXPECT_EQ(s.notice(), "bad parameters: `text` (string) is required");
  EXPECT_EQ(document_to_json(s.document()), before);
  EXPECT_EQ(s.undo(), undo);
  EXPECT_TRUE(s.redo().empty());
}

// The flag makes a command join the newest step, whatever its label, and lasts for one command.
// With an empty list there is nothing to join, so the first command pushes a step and the second
// one goes into it.
TEST(Dispatcher, MergeNextJoinsTheNewestStep) {
  Session s;
  s.state().merge_next = true;  // nothing to join yet: pushes
  ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object()));
  EXPECT_EQ(s.undo().size(), 1u);
  s.state().merge_next = true;
  ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object()));
  EXPECT_EQ(s.undo().size(), 1u);
  EXPECT_FALSE(s.state().merge_next);
}

TEST(Dispatcher, MacroRecordingAndRepeatSlot) {
  Session s;
  s.state().macro_recording = MacroRecording{"m", {}};
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"a"})")));
  ASSERT_TRUE(s.execute("caret.left", JsonValue::object()));
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  ASSERT_TRUE(s.execute("edit.undoHistory", JsonValue::object()));
  // Four commands ran but two were recorded: edit.undo and edit.undoHistory stay out of a macro.
  ASSERT_EQ(s.macro_recording()->steps.size(), 2u);
  EXPECT_EQ(s.macro_recording()->steps[0].id, "text.insert");
  EXPECT_EQ(s.macro_recording()->steps[1].id, "caret.left");
  ASSERT_TRUE(s.repeat_slot());
  // Neither caret.left nor edit.undo takes the repeat slot, so it still holds the insert that came
  // before them.
  EXPECT_EQ(s.repeat_slot()->id, "text.insert");
}

// This protection lets the insert through and switches change tracking on in the document, whereas
// "readOnly", in ProtectionStopsUndo, leads to a refusal.
TEST(Dispatcher, TrackedChangesProtectionTurnsTrackingOn) {
  Session s;
  s.state().document.settings.protection = "trackedChanges";
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"a"})")));
  EXPECT_TRUE(s.document().settings.track_changes);
}

TEST(Dispatcher, HooksAreCalledAtTheirSteps) {
  Session s;
  std::vector<std::string> calls;
  s.state().hooks.protection_precheck = [&](Session&, std::string_view id, const JsonValue&) -> std::expected<ProtectionVerdict, SessionError> {
    calls.push_back("pre:" + std::string(id));
    return ProtectionVerdict{true};
  };
  s.state().hooks.editable_regions_postcheck = [&](const Document&, const Document&, std::string_view user) {
    calls.push_back("post:" + std::string(user));
    return true;
  };
  s.state().hooks.record_format_revisions = [&](Session&, std::string_view id, const Document&) { calls.push_back("fmt:" + std::string(id)); };
  s.state().hooks.outline_upkeep = [&](Session&, const Selection&) { calls.push_back("outline"); };
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"a"})")));
  ASSERT_TRUE(s.execute("caret.left", JsonValue::object()));
  // The insert passes all four hooks in this order: the precheck, the check of the editable
  // regions, the format revisions and the outline. caret.left changes no text and reaches only the
  // outline hook. The second hook is given the user's name rather than the command id, here the
  // default name of a new session.
  const std::vector<std::string> want{"pre:text.insert", "post:Pennavelo User", "fmt:text.insert", "outline", "outline"};
  EXPECT_EQ(calls, want);
  // A refusal is returned unchanged and changes nothing.
  s.state().hooks.protection_precheck = [](Session&, std::string_view id, const JsonValue&) -> std::expected<ProtectionVerdict, SessionError> {
    return std::unexpected(SessionError::not_available(std::string(id) + ": the document is read-only"));
  };
  const auto before = document_to_json(s.document());
  auto r = s.execute("text.insert", J(R"({"text":"b"})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "not available: text.insert: the document is read-only");
  EXPECT_EQ(document_to_json(s.document()), before);
  // An editable-regions violation rolls back.
  s.state().hooks.protection_precheck = [](Session&, std::string_view, const JsonValue&) -> std::expected<ProtectionVerdict, SessionError> {
    return ProtectionVerdict{true};
  };
  // The precheck had to be made to pass again first, or its refusal would answer before this hook
  // is asked. `before` still serves as the reference because the refused insert changed nothing.
  s.state().hooks.editable_regions_postcheck = [](const Document&, const Document&, std::string_view) { return false; };
  auto v = s.execute("text.insert", J(R"({"text":"b"})"));
  ASSERT_FALSE(v);
  EXPECT_EQ(v.error().display(), "not available: text.insert: only the editable regions of this protected document can change");
  EXPECT_EQ(document_to_json(s.document()), before);
}

// The list counts places, not edits: five inserts in one paragraph leave one entry, while edits
// over more than four paragraphs are cut to four.
TEST(Dispatcher, GoBackKeepsFourParagraphs) {
  Session s;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"x"})")));
    ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object()));
  }
  EXPECT_EQ(s.go_back_list().size(), 4u);
  Session t;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(t.execute("text.insert", J(R"({"text":"x"})")));
  EXPECT_EQ(t.go_back_list().size(), 1u);
  Session fresh;
  auto r = fresh.execute("edit.goBack", JsonValue::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "no edits to go back to yet");
}

TEST(Undo, PushLimitAndTrimmedSteps) {
  Session s;
  // "Bold" steps do not merge, so 501 pushes go one over the limit of 500 and one step is dropped
  // and counted. With "Typing" the list would never grow past one.
  for (int i = 0; i < 501; ++i) s.push_undo("Bold");
  EXPECT_EQ(s.undo().size(), 500u);
  EXPECT_EQ(s.trimmed_steps(), 1u);
  Session t;
  t.push_undo("Typing");
  t.push_undo("Typing");
  t.push_undo("Typing");
  EXPECT_EQ(t.undo().size(), 1u);
  t.push_undo("Bold");
  t.push_undo("Typing");
  // Only a "Typing" step directly on top of another merges. The three before made one step, "Bold"
  // is the second, and the typing after it finds "Bold" on top and becomes the third.
  EXPECT_EQ(t.undo().size(), 3u);
}

// Backspace or Delete pressed again and again in one place is one undo
// step, as typing is; a move of the caret, the other key, typing or a
// selection taken away starts another.
TEST(Undo, DeletionsInOnePlaceAreOneStep) {
  struct Case {
    const char* name;
    std::vector<const char*> keys;  // after "uno due tre quattro" typed, the caret at the end
    std::size_t undos;              // the undo steps the keys made
  };
  // The typed text has 19 characters, so 18 Backspaces each find one to remove. In the mixed row
  // the caret goes two places left, two Backspaces make one step, and the Delete makes the second
  // although the caret has not moved in between.
  const Case cases[] = {
      {"22 Backspaces", std::vector<const char*>(18, "text.backspace"), 1},
      {"Deletes", {"caret.home", "text.delete", "text.delete", "text.delete"}, 1},
      {"Backspace then Delete", {"caret.left", "caret.left", "text.backspace", "text.backspace", "text.delete"}, 2},
      {"a move between", {"text.backspace", "caret.left", "text.backspace"}, 2},
      {"typing between", {"text.backspace", "text.insert", "text.backspace"}, 3},
      {"a selection", {"select.all", "text.backspace", "text.backspace"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"uno due tre quattro"})")));
    const std::string typed = s.document().story_text(StoryRef::body());
    ASSERT_TRUE(s.execute("caret.left", JsonValue::object()));
    // Going left and back right ends the run of typing but leaves the caret at the end, so the
    // keys start from a clean break.
    ASSERT_TRUE(s.execute("caret.right", JsonValue::object()));
    const std::size_t before = s.undo().size();
    // text.insert is the one key in the table that needs an argument; the others run with an empty
    // object.
    for (const char* key : c.keys)
      ASSERT_TRUE(s.execute(key, std::string_view(key) == "text.insert" ? J(R"({"text":"x"})") : JsonValue::object())) << key;
    EXPECT_EQ(s.undo().size() - before, c.undos);
    // Checks the count from the other side: undoing just the steps the keys made must bring back
    // the typed text, no more and no less.
    for (std::size_t i = 0; i < c.undos; ++i) ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
    EXPECT_EQ(s.document().story_text(StoryRef::body()), typed);
  }
}

TEST(Undo, UndoRedoRestoreExactly) {
  Session s;
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"hello"})")));
  const auto typed = document_to_json(s.document());
  const Selection typed_sel = s.selection();
  ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"world"})")));
  const auto full = document_to_json(s.document());
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  EXPECT_EQ(document_to_json(s.document()), typed);
  EXPECT_EQ(s.selection(), typed_sel);
  auto h = s.execute("edit.undoHistory", JsonValue::object());
  ASSERT_TRUE(h);
  // Two undos took back "world" and then the paragraph, so the step redone next is the paragraph,
  // the last one undone.
  EXPECT_EQ((*h)["redo"], "New Paragraph");
  ASSERT_TRUE(s.execute("edit.redo", JsonValue::object()));
  ASSERT_TRUE(s.execute("edit.redo", JsonValue::object()));
  EXPECT_EQ(document_to_json(s.document()), full);
  // A push after an undo empties the redo list; push_undo_state does not.
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  s.push_undo_state("AutoFormat", s.document(), s.selection());
  // The single redo step comes from the undo just above. push_undo_state records a given document
  // without touching it, while push_undo treats its step as a new edit, which makes the redo list
  // stale.
  EXPECT_EQ(s.redo().size(), 1u);
  s.push_undo("Bold");
  EXPECT_TRUE(s.redo().empty());
}

TEST(Undo, ProtectionStopsUndo) {
  Session s;
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"a"})")));
  // Set in place, so no undo step knows of the protection. The snapshot in the step holds the
  // settings from before it, and going back to that snapshot would lift the protection.
  s.state().document.settings.protection = "readOnly";
  auto r = s.execute("edit.undo", JsonValue::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "not available: edit.undo: use Stop Protection to lift the document's protection");
  // One step exists and three are asked for, yet none may be undone while the protection stands.
  EXPECT_EQ(s.undo_steps_within_protection(3), 0u);
  EXPECT_EQ(body_texts(s), "a");
}

TEST(Session, PositionsAndTheSelectionAnswerInTheirJsonForm) {
  struct Case {
    Pos pos;
    std::string json;
  };
  // The last row takes both numbers to sizes where a narrower type would lose them: 4294967295 is
  // the largest 32-bit unsigned value, and 1 << 40 is 1099511627776, which needs 64 bits. Keys are
  // written in alphabetical order, so the expected strings must be too.
  const Case cases[] = {
      {Pos{StoryRef::body(), {0}, 0}, R"({"off":0,"path":[0],"story":"body"})"},
      {Pos{StoryRef::of_part(3), {1, 2, 0}, 7}, R"({"off":7,"path":[1,2,0],"story":{"part":3}})"},
      {Pos{StoryRef::body(), {4294967295u}, 1ull << 40}, R"({"off":1099511627776,"path":[4294967295],"story":"body"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const JsonValue v = pos_to_json(c.pos);
    EXPECT_EQ(v.dump(), c.json);
    EXPECT_EQ(parse_pos_param(v), c.pos);
  }
  Session s;
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"abc"})")));
  const auto r = s.execute("caret.left", JsonValue::object());
  ASSERT_TRUE(r);
  // The caret stood at 3 after "abc", so one step left puts it at 2. Anchor and focus are equal
  // because nothing is selected.
  EXPECT_EQ(r->dump(), R"({"anchor":{"off":2,"path":[0],"story":"body"},"focus":{"off":2,"path":[0],"story":"body"}})");
  EXPECT_EQ(s.selection_value(), *r);
}

TEST(Session, LoadDocumentResets) {
  Session s;
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"abc"})")));
  // Read before the load, since a load must raise the generation by exactly one.
  const auto gen = s.generation();
  s.load_document(Document::from_plain_text("x\ny"));
  EXPECT_TRUE(s.undo().empty());
  EXPECT_TRUE(s.redo().empty());
  EXPECT_FALSE(s.modified());
  EXPECT_EQ(s.generation(), gen + 1);
  EXPECT_EQ(s.selection(), Selection::collapsed_at(Pos::body_start_of_block(0, 0)));
}

TEST(Session, DefaultLanguageFollowsTheDocumentThenTheSettings) {
  struct Case {
    std::optional<std::string> document, region, system, want;
  };
  // Each row takes away the strongest source left, which shows the order: the document's own
  // language, then the region option, then the system locale, then none.
  const Case cases[] = {
      {"pl-PL", "it-IT", "de-DE", "pl-PL"},
      {std::nullopt, "it-IT", "de-DE", "it-IT"},
      {std::nullopt, std::nullopt, "de-DE", "de-DE"},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want.value_or("(none)"));
    // The locale lives outside the session, so each case sets it, even to none, or the value from
    // the case before would remain.
    set_system_locale(c.system);
    Document doc = Document::from_plain_text("text");
    doc.styles.mut().default_chr.lang = c.document;
    Session s;
    s.state().options.region = c.region;
    s.load_document(std::move(doc));
    EXPECT_EQ(s.default_language(), c.want);
  }
  // Clears what the loop set, both for later tests and so that "fr-FR" below can only come from
  // the command.
  set_system_locale(std::nullopt);
  Session s;
  ASSERT_TRUE(s.execute("review.language", JsonValue::parse(R"({"lang": "fr-FR", "default": true})")));
  EXPECT_EQ(s.default_language(), "fr-FR");
}

TEST(Session, StampForSaveZoom) {
  struct Case {
    float zoom;
    std::string fit;
    std::optional<Zoom> want;
  };
  // Zoom is a factor in the view and a percentage in the document, kept between 10 and 500: 0.05
  // would be 5 and becomes 10, 7.0 would be 700 and becomes 500. Plain 100 percent is not stored
  // unless a fit goes with it.
  const Case cases[] = {{0.05f, "", Zoom{10, {}}},
                        {7.0f, "", Zoom{500, {}}},
                        {1.0f, "", std::nullopt},
                        {1.0f, "pageWidth", Zoom{100, ZoomFit::pageWidth}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    Session s;
    s.state().view.zoom = c.zoom;
    s.state().view.fit = c.fit;
    s.stamp_for_save();
    EXPECT_EQ(s.document().settings.zoom, c.want);
    EXPECT_EQ(s.document().core.last_modified_by, "Pennavelo User");
    // A new document goes to revision 1 on its first stamp, so a second stamp_for_save in the same
    // case would need another expected value.
    EXPECT_EQ(s.document().core.revision, 1u);
  }
}

TEST(Session, UserInitials) {
  Session s;
  // The option wins over the name and is trimmed; once it is empty the initials come from the
  // name.
  s.state().user_initials_option = "  JD ";
  EXPECT_EQ(s.user_initials(), "JD");
  s.state().user_initials_option.clear();
  s.set_user_name("Ann  lee");
  // One letter per word, in the case it was written in. The double space does not count as an
  // empty word.
  EXPECT_EQ(s.user_initials(), "Al");
}

TEST(Session, GoBackSkipsTheCaret) {
  Session s;
  s.state().document = Document::from_plain_text("a\nb");
  const Pos a = Pos::body_start_of_block(0, 0), b = Pos::body_start_of_block(1, 0);
  // Both places are in the list, but the caret is already at b, so going there would move nothing
  // and a is the answer.
  s.state().go_back_list = {a, b};
  s.state().selection = Selection::collapsed_at(b);
  EXPECT_EQ(s.go_back(), a);
}

// A preview runs real commands; ending it gives back the document and all
// that the commands moved, the redo list an earlier undo left included.
TEST(Session, EndingAPreviewPutsBackWhatItsCommandsMoved) {
  Session s(Document::from_plain_text("uno\ndue"));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"a"})")));
  ASSERT_TRUE(s.execute("caret.docEnd", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"b"})")));
  const std::string redone = body_texts(s);
  ASSERT_TRUE(s.undo_step());
  // Marks the session saved after the undo, so that modified() is false before the preview and can
  // be seen to turn true and back.
  s.mark_saved();
  const std::string text = body_texts(s);
  const Selection selection = s.selection();
  const std::uint64_t counter = s.change_counter();
  const std::uint64_t undo_steps = s.undo().size();
  ASSERT_EQ(s.redo().size(), 1u);
  const UndoHandle redo = s.redo().front();

  // The counter jumps by the amount given, here 1099511627776, so the values during the preview
  // lie far above those outside it. The commands that follow replace all the text and change the
  // selection, the undo list and the redo list.
  PreviewMark mark = s.begin_preview(std::uint64_t(1) << 40);
  EXPECT_EQ(s.change_counter(), counter + (std::uint64_t(1) << 40));
  ASSERT_TRUE(s.execute("select.all", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"c"})")));
  ASSERT_TRUE(s.modified());
  // These two asserts prove that the preview really disturbed the session; otherwise the checks
  // after its end would show nothing.
  ASSERT_TRUE(s.redo().empty());
  s.end_preview(std::move(mark));

  EXPECT_EQ(body_texts(s), text);
  EXPECT_EQ(s.selection(), selection);
  EXPECT_FALSE(s.modified());
  EXPECT_EQ(s.change_counter(), counter);
  EXPECT_EQ(s.undo().size(), undo_steps);
  ASSERT_EQ(s.redo().size(), 1u);
  // The same handle must be back, not just a list of equal length, and redoing it has to lead to
  // the text with the "b" again.
  EXPECT_EQ(s.redo().front(), redo);
  EXPECT_TRUE(s.redo_step());
  EXPECT_EQ(body_texts(s), redone);
}

// Printing without the background takes it off and puts it back whole,
// laying out again each time without counting a change.
TEST(Session, SwappingThePageBackgroundTwiceGivesItBack) {
  Session s;
  s.state().document.settings.page_color = Rgb{0xEE, 0xEE, 0xFF};
  s.state().document.settings.page_picture = PagePicture{"m.png", "tile", ""};
  const std::uint64_t counter = s.change_counter();
  auto before = s.layout();
  PageBackground background;
  // Exchanges the document's background with the one passed in. `background` starts out empty, so
  // the first call clears the document and fills `background`, and the second call reverses both.
  s.swap_page_background(background);
  EXPECT_FALSE(s.document().settings.page_color);
  EXPECT_FALSE(s.document().settings.page_picture);
  EXPECT_EQ(background.colour, (Rgb{0xEE, 0xEE, 0xFF}));
  ASSERT_TRUE(background.picture);
  EXPECT_EQ(background.picture->media, "m.png");
  auto bare = s.layout();
  EXPECT_NE(bare, before) << "laid out again without the background";
  s.swap_page_background(background);
  EXPECT_EQ(s.document().settings.page_color, (Rgb{0xEE, 0xEE, 0xFF}));
  ASSERT_TRUE(s.document().settings.page_picture);
  EXPECT_EQ(s.document().settings.page_picture->media, "m.png");
  EXPECT_FALSE(background.colour);
  EXPECT_FALSE(background.picture);
  // Compared with the bare layout, to show that the second swap has dropped it as well.
  EXPECT_NE(s.layout(), bare);
  EXPECT_EQ(s.change_counter(), counter);
}

TEST(Session, LayoutIsCachedUntilAChange) {
  Session s;
  auto first = s.layout();
  EXPECT_EQ(s.layout(), first);
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"a"})")));
  EXPECT_NE(s.layout(), first);
  auto again = s.layout();
  // Written straight into the view, with no command and no counted change, and the next layout is
  // still a new one. The cache must therefore depend on the layout options as well as on the
  // document.
  s.state().view.read_mode = true;
  auto read = s.layout();
  EXPECT_NE(read, again);
  EXPECT_EQ(s.layout_options().view_mode, 3);
  EXPECT_EQ(s.layout_options().view_width, 300.0f);
}

TEST(Params, PositionForms) {
  EXPECT_EQ(pos_to_json(Pos::body_start_of_block(0, 0)), J(R"({"story":"body","path":[0],"off":0})"));
  EXPECT_EQ(pos_to_json(Pos{StoryRef::of_part(3), {1}, 2}), J(R"({"story":{"part":3},"path":[1],"off":2})"));
  // The short form with `block` means the start of that body block, at offset 0. A negative block
  // or an object without a position gives no value, which the caller must handle.
  EXPECT_EQ(parse_pos_param(J(R"({"block":2})")), Pos::body_start_of_block(2, 0));
  EXPECT_EQ(parse_pos_param(J(R"({"block":-1})")), std::nullopt);
  EXPECT_EQ(parse_pos_param(J("{}")), std::nullopt);
  // The first argument is the story to use when the parameters name none: part 4 stays for an
  // empty object and gives way to an explicit "body".
  auto story = parse_story_param(StoryRef::of_part(4), J("{}"));
  ASSERT_TRUE(story);
  EXPECT_EQ(*story, StoryRef::of_part(4));
  story = parse_story_param(StoryRef::of_part(4), J(R"({"story":"body"})"));
  ASSERT_TRUE(story);
  EXPECT_TRUE(story->is_body());
}

TEST(Undo, SnapshotsShareTheDocumentTables) {
  Document doc = Document::from_plain_text("one\ntwo");
  doc.add_part_id(PartKind::footnote, BlockList{Block::shared(Paragraph::from_text("note", CharProps{}))});
  const std::uint32_t c = doc.add_part_id(PartKind::comment, BlockList{Block::shared(Paragraph::from_text("c", CharProps{}))});
  doc.comments[c] = Comment{};
  doc.revisions.push_back(Revision{});
  Session s(std::move(doc));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object()));
    ASSERT_TRUE(s.execute("text.delete", JsonValue::object()));
  }
  // The paragraphs between the deletions keep them from merging, so six commands give six steps.
  // They edit only the body, which is why the other tables can stay shared.
  ASSERT_EQ(s.undo().size(), 6u);
  for (const UndoHandle& step : s.undo()) {
    EXPECT_TRUE(step->document.parts.shares_with(s.document().parts));
    EXPECT_TRUE(step->document.comments.shares_with(s.document().comments));
    EXPECT_TRUE(step->document.revisions.shares_with(s.document().revisions));
  }
  // A change to a part makes it private to the current document only.
  s.state().document.parts.begin()->second.kind = PartKind::endnote;
  EXPECT_FALSE(s.undo().back()->document.parts.shares_with(s.document().parts));
  // If the write had gone through to the shared table, the snapshot would now say endnote too, and
  // an undo would no longer bring back the old kind.
  EXPECT_EQ(s.undo().back()->document.parts.begin()->second.kind, PartKind::footnote);
}

}  // namespace
}  // namespace tavix::word
