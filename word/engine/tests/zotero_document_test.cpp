// Zotero's calls on the document, served through a real Zotero session
// against a scripted stand-in peer on 127.0.0.1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/test_json.h"
#include "word/engine/tests/zotero_peer.h"
#include "word/engine/zotero_document.h"

namespace tavix::word {
namespace {

using test::ZoteroPeer;

using test::J;

// The peer sends each call in turn and keeps each reply's payload.
struct ZoteroScript {
  // Each is sent as the raw payload, normally a JSON array of the method name and its arguments,
  // so a test can also send something that is not a call.
  std::vector<std::string> calls;
  // Appended in order, so `replies[i]` answers `calls[i]`. The list is not cleared first, so a
  // script is meant for one run.
  std::vector<std::string> replies;
};

// Saves the session's document as a Word file named after `name` and opens
// it in `reopened`.
void zotero_save_and_reopen(Session& s, const std::string& name, Session& reopened) {
  // The process id keeps test processes that run side by side from writing to the same file.
  const std::string path =
      (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".docx")).string();
  // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
  // their own test too.
  ASSERT_TRUE(s.execute("file.saveAs", JsonValue{{"path", path}}));
  ASSERT_TRUE(reopened.execute("file.open", JsonValue{{"path", path}}));
  std::filesystem::remove(path);
}

// The returned function holds `script` by reference, so the script must outlive the peer that runs
// it. Calls go out strictly one at a time: the next is written only after the reply to the one
// before has been read.
ZoteroPeer::Script zotero_run_script(ZoteroScript& script) {
  return [&script](int fd, const ZoteroFrame&) {
    std::uint32_t id = 1;
    for (const std::string& call : script.calls) {
      ASSERT_TRUE(zotero_write_frame(fd, id++, call));
      auto reply = zotero_read_frame(fd);
      // Both layers are checked before the payload is taken: the read itself must succeed, and it
      // must have brought a frame. A failure ends the script early and leaves `replies` shorter
      // than `calls`.
      ASSERT_TRUE(reply && *reply) << call;
      script.replies.push_back((*reply)->payload);
    }
  };
}

// Runs one Zotero operation on the session; the handler works on the
// document as the editor's interface thread does.
std::expected<ZoteroOutcome, ZoteroError> zotero_serve(Session& s, ZoteroScript& script,
                                                       ZoteroCommand command = ZoteroCommand::addEditCitation) {
  ZoteroPeer peer(zotero_run_script(script));
  // One object serves the whole operation. Field numbers handed out by one call are used by later
  // ones, and the changes are gathered into one undo step, so it must not be made anew for each
  // call.
  ZoteroDocument document;
  const ZoteroHandler handler = [&](ZoteroCall& call) -> ZoteroReply {
    ZoteroDocumentAnswer answer = document.answer(s, call.method, call.args);
    // There is nobody to press a button, so alerts are answered here: 2 when there are three
    // buttons, otherwise 1.
    if (const auto* alert = std::get_if<ZoteroAlert>(&answer)) return JsonValue(alert->buttons == 3 ? 2 : 1);
    return std::get<ZoteroReply>(answer);
  };
  auto outcome = zotero_session(peer.settings(), command, handler);
  // The peer fills `script.replies`, so it has to finish before the caller looks at them.
  peer.wait();
  return outcome;
}

// Prepares one paragraph with the caret at a byte offset. The history is cleared last, so that
// undo counts in the tests start from 0 and leave out this typing.
void zotero_text_session(Session& s, std::string_view text, std::uint64_t caret) {
  EXPECT_TRUE(s.execute("text.insert", JsonValue{{"text", std::string(text)}}));
  s.state().selection = Selection::collapsed_at(Pos{StoryRef::body(), IndexPath{0}, caret});
  s.clear_history();
}

// A field at the caret, as the Insert Field command makes it.
void zotero_insert(Session& s, const std::string& instr, const std::string& result) {
  ASSERT_TRUE(s.execute("insert.field", JsonValue{{"instr", instr}, {"result", result}}));
}

// Text with two Zotero citations, the second's offset counted with the
// first in place.
void zotero_two_citations(Session& s, std::string_view text, std::array<std::uint64_t, 2> at,
                          std::array<std::string, 2> data, std::array<std::string, 2> results) {
  // A field takes up three bytes of the paragraph's text as a marker. In "One . Two ." the second
  // full stop is at offset 10, and with the first citation in place at 13, hence offsets such as
  // {4, 13}. The two inserts remain in the undo history unless the test clears it.
  zotero_text_session(s, text, at[0]);
  for (std::size_t i = 0; i < 2; ++i) {
    s.state().selection = Selection::collapsed_at(Pos{StoryRef::body(), IndexPath{0}, at[i]});
    zotero_insert(s, "ADDIN ZOTERO_ITEM CSL_CITATION " + data[i], results[i]);
  }
}

// A paragraph of text and an empty one after it, where the bibliography goes.
void zotero_bibliography_session(Session& s) {
  // The new paragraph comes after the history was cleared, so it is undo step 1 and the tests
  // expect 2 steps once a bibliography has been added. The caret is left in the empty paragraph.
  zotero_text_session(s, "Text.", 5);
  ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object()));
}
// The calls that start a bibliography at the caret.
constexpr const char* kZoteroNewBibliography[] = {
    R"z(["Document_insertField", [1, "Field", 0]])z",
    R"z(["Field_setCode", [1, 1, "BIBL {\"uncited\":[]} CSL_BIBLIOGRAPHY"]])z",
};

// Lists instruction and result of simple fields, those held as one inline object. A field with
// formatted or several paragraphs of text is stored between markers instead and shows up in
// `field_ranges`, so a field can leave this list without being deleted.
std::vector<std::pair<std::string, std::string>> zotero_body_fields(const Session& s) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const IndexPath& path : s.document().paragraph_paths(StoryRef::body())) {
    const Paragraph* p = s.document().paragraph_at_path(StoryRef::body(), path);
    for (const InlineObject& o : p->objects)
      if (const auto* f = o.as<InlineObject::Field>()) out.emplace_back(f->instr, f->result);
  }
  return out;
}

TEST(ZoteroDocumentCalls, AddEditCitationInsertsAFieldAtTheCaretAsOneUndoStep) {
  Session s;
  // Offset 8 is just before the full stop of "As shown.", where the citation belongs.
  zotero_text_session(s, "As shown.", 8);
  ZoteroScript script{{
      R"z(["Application_getActiveDocument", [3]])z",
      R"z(["Document_cursorInField", [1, "Field"]])z",
      R"z(["Document_canInsertField", [1, "Field"]])z",
      R"z(["Document_getFields", [1, "Field"]])z",
      R"z(["Document_insertField", [1, "Field", 0]])z",
      R"z(["Field_setCode", [1, 1, "ITEM CSL_CITATION {\"citationID\":\"a1\"}"]])z",
      R"z(["Field_setText", [1, 1, " (Smith 2020)", false]])z",
      R"z(["Document_setDocumentData", [1, "<data zotero-version=\"7\"/>"]])z",
      R"z(["Document_getFields", [1, "Field"]])z",
      R"z(["Field_getText", [1, 1]])z",
      R"z(["Document_complete", [1]])z",
  }};
  // The new field is number 1 and carries the code "TEMP" until `Field_setCode` replaces it.
  // `Document_getFields` answers three parallel lists: numbers, codes and note numbers, with 0 for
  // a field in the text.
  auto outcome = zotero_serve(s, script);
  ASSERT_TRUE(outcome) << outcome.error().display();
  EXPECT_TRUE(outcome->completed);
  EXPECT_EQ(outcome->errors, std::vector<std::string>{});
  EXPECT_EQ(script.replies,
            (std::vector<std::string>{"[3,1]", "null", "true", "[[],[],[]]", R"z([1,"TEMP",0])z", "null", "null", "null",
                                      R"z([[1],["ITEM CSL_CITATION {\"citationID\":\"a1\"}"],[0]])z",
                                      R"z(" (Smith 2020)")z", "null"}));
  // The document stores the code with "ADDIN ZOTERO_" in front, while the replies give it without.
  // The prefix is added when a code is set and removed when it is listed.
  EXPECT_EQ(zotero_body_fields(s), (std::vector<std::pair<std::string, std::string>>{
                                       {R"z(ADDIN ZOTERO_ITEM CSL_CITATION {"citationID":"a1"})z", " (Smith 2020)"}}));
  EXPECT_EQ(s.document().story_text(StoryRef::body()).find("As shown"), 0u);
  EXPECT_EQ(zotero_document_data(s.document()), R"z(<data zotero-version="7"/>)z");
  // The field, its code and text, and the document data came from separate calls but must be
  // undone together, as the checks after the undo show.
  ASSERT_EQ(s.undo().size(), 1u) << "one undo step for the whole operation";
  EXPECT_EQ(s.undo().back()->label, "Zotero");
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  EXPECT_TRUE(zotero_body_fields(s).empty());
  EXPECT_EQ(zotero_document_data(s.document()), "");
  EXPECT_EQ(s.document().story_text(StoryRef::body()), "As shown.");
}

TEST(ZoteroDocumentCalls, RefreshRewritesTwoFieldsAndTheyOutliveADocxSave) {
  Session s;
  zotero_two_citations(s, "One . Two .", {4, 13}, {"{\"n\":1}", "{\"n\":2}"}, {"(old 1)", "(old 2)"});
  // The caret is behind the second citation, so this field shares the paragraph with Zotero's two;
  // it must be neither listed nor counted in the numbering.
  zotero_insert(s, "PAGE", "");  // not Zotero's
  // The setup left steps of its own, so the refresh is measured as one more than this.
  const std::size_t steps = s.undo().size();
  ZoteroScript script{{
      R"z(["Document_getFields", [1, "Field"]])z",
      R"z(["Field_setText", [1, 1, "(Smith 2020)", false]])z",
      R"z(["Field_setText", [1, 2, "{\\rtf1 (Jones {\\i et al.} 2019)}", true]])z",
      R"z(["Field_setCode", [1, 2, "ITEM CSL_CITATION {\"n\":2,\"v\":2}"]])z",
      R"z(["Document_setDocumentData", [1, "prefs"]])z",
      R"z(["Document_complete", [1]])z",
  }};
  auto outcome = zotero_serve(s, script, ZoteroCommand::refresh);
  ASSERT_TRUE(outcome) << outcome.error().display();
  // Two fields are listed although the paragraph holds three, and the numbers follow reading
  // order.
  EXPECT_EQ(script.replies.front(), R"z([[1,2],["ITEM CSL_CITATION {\"n\":1}","ITEM CSL_CITATION {\"n\":2}"],[0,0]])z");
  EXPECT_EQ(outcome->errors, std::vector<std::string>{});
  const auto fields = zotero_body_fields(s);
  // The first citation got plain text and is still a simple field. The second got RTF with italics
  // and became a marked range, which leaves PAGE as the other simple field.
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{R"z(ADDIN ZOTERO_ITEM CSL_CITATION {"n":1})z", "(Smith 2020)"}));
  EXPECT_EQ(fields[1].first, "PAGE");
  // The second holds formatted text: its runs stand between start and end markers.
  const std::vector<FieldRange> ranges = s.document().field_ranges(StoryRef::body());
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].instr, R"z(ADDIN ZOTERO_ITEM CSL_CITATION {"n":2,"v":2})z");
  EXPECT_NE(s.document().story_text(StoryRef::body()).find("(Jones et al. 2019)"), std::string::npos);
  EXPECT_EQ(s.undo().size(), steps + 1);

  // Saved and reopened, the fields and the preferences come back; Zotero
  // lists and reads them as before.
  Session reopened;
  ASSERT_NO_FATAL_FAILURE(zotero_save_and_reopen(s, "zotero", reopened));
  EXPECT_EQ(zotero_document_data(reopened.document()), "prefs");
  ZoteroScript again{{
      R"z(["Document_getDocumentData", [1]])z",
      R"z(["Document_getFields", [1, "Field"]])z",
      R"z(["Field_getText", [1, 2]])z",
      R"z(["Field_setText", [1, 1, "(Smith 2021)", false]])z",
      R"z(["Field_getText", [1, 1]])z",
  }};
  auto second = zotero_serve(reopened, again, ZoteroCommand::refresh);
  ASSERT_TRUE(second) << second.error().display();
  // The formatted citation is found and numbered like a simple one after loading, and its text is
  // read without the formatting. Setting the first field's text again shows that loaded fields can
  // still be changed.
  EXPECT_EQ(again.replies, (std::vector<std::string>{
                               R"z("prefs")z",
                               R"z([[1,2],["ITEM CSL_CITATION {\"n\":1}","ITEM CSL_CITATION {\"n\":2,\"v\":2}"],[0,0]])z",
                               R"z("(Jones et al. 2019)")z", "null", R"z("(Smith 2021)")z"}));
}

TEST(ZoteroDocumentCalls, TheBibliographyHoldsOneParagraphPerEntry) {
  Session s;
  zotero_bibliography_session(s);
  ZoteroScript script{{
      kZoteroNewBibliography[0],
      kZoteroNewBibliography[1],
      R"z(["Document_setBibliographyStyle", [1, 0, 720, 240, 0, [], 0]])z",
      R"z(["Field_setText", [1, 1, "{\\rtf1 Jones, K. (2019). Other.\\par Smith, J. (2020). Title.\\par}", true]])z",
      R"z(["Document_getFields", [1, "Field"]])z",
      R"z(["Field_getText", [1, 1]])z",
      R"z(["Document_complete", [1]])z",
  }};
  // The new field is made and coded first, then the style is set, and the text comes last, so the
  // entries are created when their style is already known.
  auto outcome = zotero_serve(s, script, ZoteroCommand::addEditBibliography);
  ASSERT_TRUE(outcome) << outcome.error().display();
  EXPECT_EQ(outcome->errors, std::vector<std::string>{});
  EXPECT_EQ(script.replies[4], R"z([[1],["BIBL {\"uncited\":[]} CSL_BIBLIOGRAPHY"],[0]])z");
  // Each paragraph break between entries reads back as a newline. The RTF ends with a break too,
  // but that one adds no empty entry.
  EXPECT_EQ(script.replies[5], R"z("Jones, K. (2019). Other.\nSmith, J. (2020). Title.")z");
  const std::vector<FieldRange> ranges = s.document().field_ranges(StoryRef::body());
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].instr, R"z(ADDIN ZOTERO_BIBL {"uncited":[]} CSL_BIBLIOGRAPHY)z");
  // A paragraph path names the paragraph a position is in, so different paths at the two ends mean
  // the range runs over more than one paragraph.
  EXPECT_NE(ranges[0].start.path, ranges[0].end.path) << "one paragraph per entry";
  const std::string text = s.document().story_text(StoryRef::body());
  EXPECT_NE(text.find("Jones, K. (2019). Other.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Smith, J. (2020). Title."), std::string::npos) << text;
  // One step is the empty paragraph from the setup, the other the whole bibliography.
  EXPECT_EQ(s.undo().size(), 2u);
}

// The notes of a kind, in the part map's order, with their text.
std::vector<std::string> zotero_note_texts(const Session& s, PartKind kind) {
  std::vector<std::string> out;
  // This is not necessarily reading order, so the tests rely on the number of notes, or take the
  // first text when there is just one.
  for (const auto& [id, part] : s.document().parts)
    if (part.kind == kind) out.push_back(s.document().story_text(StoryRef::of_part(id)));
  return out;
}

TEST(ZoteroDocumentCalls, CitationsGoInNewFootnotesAndEndnotesNumberedInReadingOrder) {
  Session s;
  // Offset 6 is right after "First.", where the first note reference will stand.
  zotero_text_session(s, "First. Second. Third.", 6);
  ZoteroScript first{{
      R"z(["Document_canInsertField", [1, "Field"]])z",
      R"z(["Document_insertField", [1, "Field", 1]])z",
      R"z(["Field_setCode", [1, 1, "ITEM CSL_CITATION {\"n\":1}"]])z",
      R"z(["Field_setText", [1, 1, "Smith 2020.", false]])z",
      R"z(["Document_getFields", [1, "Field"]])z",
      R"z(["Document_complete", [1]])z",
  }};
  // The last argument of `Document_insertField` picks the place: 0 the text, 1 a footnote, 2 an
  // endnote. The third value in its reply is the number of the note that now holds the field.
  auto outcome = zotero_serve(s, first);
  ASSERT_TRUE(outcome) << outcome.error().display();
  EXPECT_EQ(first.replies, (std::vector<std::string>{"true", R"z([1,"TEMP",1])z", "null", "null",
                                                     R"z([[1],["ITEM CSL_CITATION {\"n\":1}"],[1]])z", "null"}));
  ASSERT_EQ(zotero_note_texts(s, PartKind::footnote).size(), 1u);
  EXPECT_NE(zotero_note_texts(s, PartKind::footnote)[0].find("Smith 2020."), std::string::npos);
  EXPECT_TRUE(zotero_body_fields(s).empty()) << "the citation is in the note, not in the text";
  ASSERT_EQ(s.undo().size(), 1u) << "the note and its citation are one step";
  // The undo has to take away the note's part as well as its reference, or an unreachable note
  // would stay in the document. The redo below brings both back for the rest of the test.
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  EXPECT_TRUE(s.document().parts.empty());
  EXPECT_EQ(s.document().story_text(StoryRef::body()), "First. Second. Third.");
  ASSERT_TRUE(s.execute("edit.redo", JsonValue::object()));

  // An endnote at the end, then a footnote between the two: it becomes the
  // second footnote; a second citation with the caret in that note stays in it.
  s.state().selection = Selection::collapsed_at(s.state().document.story_end(StoryRef::body()));
  ZoteroScript second{{
      R"z(["Document_insertField", [1, "Field", 2]])z",
      R"z(["Field_setCode", [1, 2, "ITEM CSL_CITATION {\"n\":3}"]])z",
  }};
  ASSERT_TRUE(zotero_serve(s, second));
  // Field 2, because the citation in the footnote already counts as 1, even though this operation
  // never asked for the list. The note number is 1 because endnotes are counted apart from
  // footnotes.
  EXPECT_EQ(second.replies[0], R"z([2,"TEMP",1])z");
  const std::string& body = s.document().paragraph_at(Pos{StoryRef::body(), IndexPath{0}, 0})->text;
  // The offset is searched for, not counted, since the note references have shifted the text. It
  // falls between the footnote after "First." and the endnote at the end.
  s.state().selection = Selection::collapsed_at(Pos{StoryRef::body(), IndexPath{0}, body.find(" Third")});
  ZoteroScript third{{
      R"z(["Document_getFields", [1, "Field"]])z",
      R"z(["Document_insertField", [1, "Field", 1]])z",
      R"z(["Field_setCode", [1, 3, "ITEM CSL_CITATION {\"n\":2}"]])z",
      R"z(["Document_insertField", [1, "Field", 1]])z",
      R"z(["Document_getFields", [1, "Field"]])z",
      R"z(["Document_cursorInField", [1, "Field"]])z",
  }};
  ASSERT_TRUE(zotero_serve(s, third));
  EXPECT_EQ(third.replies[0], R"z([[1,2],["ITEM CSL_CITATION {\"n\":1}","ITEM CSL_CITATION {\"n\":3}"],[1,1]])z");
  // A new field takes the next free number, 3, though it stands before field 2. Its note is the
  // second footnote in reading order.
  EXPECT_EQ(third.replies[1], R"z([3,"TEMP",2])z");
  // The caret is still in the note just made, so asking for a footnote again makes no third note
  // but adds field 4 to the same one.
  EXPECT_EQ(third.replies[3], R"z([4,"TEMP",2])z") << "in the note the caret is in";
  // The list is in reading order while the numbers keep what they were given during the operation,
  // so it reads 1, 3, 4, 2. Fields 3 and 4 share footnote 2, and the endnote's own count gives the
  // last 1.
  EXPECT_EQ(third.replies[4], R"z([[1,3,4,2],["ITEM CSL_CITATION {\"n\":1}","ITEM CSL_CITATION {\"n\":2}","TEMP","ITEM CSL_CITATION {\"n\":3}"],[1,2,2,1]])z");
  EXPECT_EQ(third.replies[5], R"z([4,"TEMP",2])z");
  EXPECT_EQ(zotero_note_texts(s, PartKind::footnote).size(), 2u);
  EXPECT_EQ(zotero_note_texts(s, PartKind::endnote).size(), 1u);

  // The citations in notes outlive a DOCX save.
  Session reopened;
  ASSERT_NO_FATAL_FAILURE(zotero_save_and_reopen(s, "zotero-notes", reopened));
  ZoteroScript again{{
      R"z(["Document_getFields", [1, "Field"]])z",
      R"z(["Field_getText", [1, 1]])z",
  }};
  ASSERT_TRUE(zotero_serve(reopened, again));
  // After loading, the numbers are given out anew in reading order, 1 to 4, where the running
  // operation had 1, 3, 4, 2. Do not carry field numbers from one operation to the next.
  EXPECT_EQ(again.replies,
            (std::vector<std::string>{
                R"z([[1,2,3,4],["ITEM CSL_CITATION {\"n\":1}","ITEM CSL_CITATION {\"n\":2}","TEMP","ITEM CSL_CITATION {\"n\":3}"],[1,2,2,1]])z",
                R"z("Smith 2020.")z"}));
}

// The note references of the text, as (kind, offset) in reading order.
std::vector<std::pair<NoteKind, std::size_t>> zotero_note_refs(const Session& s) {
  // Looks at the first body paragraph alone, which is enough for the one-paragraph texts used
  // here. The offsets are bytes, with earlier markers counted in.
  std::vector<std::pair<NoteKind, std::size_t>> out;
  const Paragraph* p = s.document().paragraph_at(Pos{StoryRef::body(), IndexPath{0}, 0});
  for (std::size_t off : p->object_offsets())
    if (const auto* n = p->object_at(off)->as<InlineObject::NoteRef>()) out.emplace_back(n->kind, off);
  return out;
}

// The paragraph style of each note's first paragraph.
std::vector<std::optional<std::string>> zotero_note_styles(const Session& s) {
  std::vector<std::optional<std::string>> out;
  for (const auto& [id, part] : s.document().parts) {
    const Paragraph* p = s.document().paragraph_at(Pos{StoryRef::of_part(id), IndexPath{0}, 0});
    // A note without a first paragraph gives a text that matches no expected style, so the
    // comparison fails clearly instead of following a null pointer.
    out.push_back(p ? p->props->style : std::optional<std::string>("(no paragraph)"));
  }
  return out;
}

// What Zotero sends to convert the citations: the fields, the conversion
// and the fields again.
ZoteroScript zotero_convert_script(std::string convert) {
  // The list before the conversion hands out the field numbers it refers to, and the list after
  // shows the result. So `replies[1]` answers the conversion and `replies[2]` holds the new state.
  const std::string fields = R"z(["Document_getFields", [1, "Field"]])z";
  return ZoteroScript{{fields, std::move(convert), fields}, {}};
}

// Takes the same two citations from the text to footnotes, to endnotes and back to the text, then
// undoes the three moves. `Document_convert` gets the field numbers, the target note type and the
// present type of each field, in lists of equal length.
TEST(ZoteroDocumentCalls, ConvertMovesCitationsBetweenTheTextAndNotesAndBack) {
  Session s;
  zotero_two_citations(s, "One . Two .", {4, 13}, {"{\"n\":1}", "{\"n\":2}"}, {"(A 1)", "(B 2)"});
  const std::string text_before = s.document().story_text(StoryRef::body());
  const auto fields_before = zotero_body_fields(s);
  // Drops the two inserts from the history, so that the three conversions are the only steps
  // counted below.
  s.clear_history();
  // The style turns into a note style: each citation goes into a footnote of its own at its place.
  ZoteroScript to_notes{{
      R"z(["Document_getFields", [1, "Field"]])z",
      R"z(["Document_convert", [1, [1, 2], 1, [0, 0]]])z",
      R"z(["Document_getFields", [1, "Field"]])z",
      R"z(["Field_getText", [1, 2]])z",
      R"z(["Document_complete", [1]])z",
  }};
  auto outcome = zotero_serve(s, to_notes);
  ASSERT_TRUE(outcome) << outcome.error().display();
  EXPECT_EQ(outcome->errors, std::vector<std::string>{});
  EXPECT_EQ(to_notes.replies[1], "null");
  // The field numbers and codes are unchanged by the move; just the note numbers go from 0 to 1
  // and 2.
  EXPECT_EQ(to_notes.replies[2], R"z([[1,2],["ITEM CSL_CITATION {\"n\":1}","ITEM CSL_CITATION {\"n\":2}"],[1,2]])z");
  EXPECT_EQ(to_notes.replies[3], R"z("(B 2)")z");
  EXPECT_TRUE(zotero_body_fields(s).empty()) << "no citation is left in the text";
  const auto refs = zotero_note_refs(s);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0], (std::pair<NoteKind, std::size_t>{NoteKind::Footnote, 4})) << "the note stands where the citation stood";
  const auto footnotes = zotero_note_texts(s, PartKind::footnote);
  ASSERT_EQ(footnotes.size(), 2u);
  // Both notes must have the footnote text style, which the next conversion has to swap for the
  // endnote one.
  EXPECT_EQ(zotero_note_styles(s), (std::vector<std::optional<std::string>>(2, "FootnoteText")));
  EXPECT_EQ(s.undo().size(), 1u);

  // Footnotes to endnotes: the notes change kind and keep their citations.
  ZoteroScript to_endnotes = zotero_convert_script(R"z(["Document_convert", [1, [1, 2], 2, [1, 1]]])z");
  ASSERT_TRUE(zotero_serve(s, to_endnotes));
  EXPECT_EQ(to_endnotes.replies[1], "null");
  // The same reply as before is right: endnotes have their own count, so the two notes are 1 and 2
  // again. The change of kind shows in the parts and references checked next.
  EXPECT_EQ(to_endnotes.replies[2], to_notes.replies[2]);
  EXPECT_TRUE(zotero_note_texts(s, PartKind::footnote).empty());
  ASSERT_EQ(zotero_note_texts(s, PartKind::endnote).size(), 2u);
  EXPECT_EQ(zotero_note_refs(s)[1].first, NoteKind::Endnote);
  EXPECT_EQ(zotero_note_styles(s), (std::vector<std::optional<std::string>>(2, "EndnoteText")));

  // Back to an in-text style: the citations stand where the notes stood and the notes are gone.
  ZoteroScript to_text = zotero_convert_script(R"z(["Document_convert", [1, [2, 1], 0, [2, 2]]])z");
  // The fields are named in reverse, 2 before 1, and must still end up in their own places rather
  // than in the order of the request.
  ASSERT_TRUE(zotero_serve(s, to_text));
  EXPECT_EQ(to_text.replies[1], "null");
  EXPECT_EQ(to_text.replies[2], R"z([[1,2],["ITEM CSL_CITATION {\"n\":1}","ITEM CSL_CITATION {\"n\":2}"],[0,0]])z");
  // Comparing with the state before the first conversion shows that the round trip loses nothing:
  // codes, results and the text around them are equal, and no empty note is left.
  EXPECT_EQ(zotero_body_fields(s), fields_before);
  EXPECT_EQ(s.document().story_text(StoryRef::body()), text_before);
  EXPECT_TRUE(s.document().parts.empty());
  EXPECT_TRUE(zotero_note_refs(s).empty());

  // Each conversion is one undo step.
  ASSERT_EQ(s.undo().size(), 3u);
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  // The first undo takes back just the move to the text, so both endnotes return. The next two go
  // back through the footnotes to the citations in the text.
  EXPECT_EQ(zotero_note_texts(s, PartKind::endnote).size(), 2u);
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  EXPECT_EQ(zotero_body_fields(s), fields_before);
  EXPECT_TRUE(s.document().parts.empty());
}

TEST(ZoteroDocumentCalls, ConvertKeepsANotesOtherTextAndLeavesTheBibliographyInTheText) {
  Session s;
  // Offset 5 is before the full stop of "Claim.", which puts the footnote reference there.
  zotero_text_session(s, "Claim.", 5);
  ASSERT_TRUE(s.execute("references.footnote", JsonValue{{"text", "See also "}}));
  // Making the footnote moved the caret into it, so this citation goes into the note behind "See
  // also ".
  zotero_insert(s, "ADDIN ZOTERO_ITEM CSL_CITATION {}", "(A 1)");
  // The caret has to go back to the body, or the new paragraph and the bibliography would land in
  // the note.
  s.state().selection = Selection::collapsed_at(s.state().document.story_end(StoryRef::body()));
  ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object()));
  zotero_insert(s, "ADDIN ZOTERO_BIBL {} CSL_BIBLIOGRAPHY", "A. 1.");
  s.clear_history();
  ZoteroScript script{{
      R"z(["Document_getFields", [1, "Field"]])z",
      R"z(["Document_convert", [1, [2], 1, [0]]])z",
      R"z(["Document_convert", [1, [1], 0, [1]]])z",
      R"z(["Document_getFields", [1, "Field"]])z",
  }};
  ASSERT_TRUE(zotero_serve(s, script));
  EXPECT_EQ(script.replies[0], R"z([[1,2],["ITEM CSL_CITATION {}","BIBL {} CSL_BIBLIOGRAPHY"],[1,0]])z");
  // The first conversion asks for the bibliography, field 2, to go into a footnote. It is refused
  // with an error, and the operation goes on with the next call.
  EXPECT_TRUE(script.replies[1].starts_with("ERR:")) << script.replies[1];
  EXPECT_EQ(script.replies[2], "null");
  EXPECT_EQ(script.replies[3], R"z([[1,2],["ITEM CSL_CITATION {}","BIBL {} CSL_BIBLIOGRAPHY"],[0,0]])z");
  // The note keeps what the user wrote in it; the citation stands before its reference.
  const auto footnotes = zotero_note_texts(s, PartKind::footnote);
  ASSERT_EQ(footnotes.size(), 1u);
  // The note has text besides the citation, so it must survive the citation's move. In the round
  // trip test the emptied notes were removed.
  EXPECT_NE(footnotes[0].find("See also"), std::string::npos);
  EXPECT_EQ(footnotes[0].find("(A 1)"), std::string::npos);
  const auto refs = zotero_note_refs(s);
  ASSERT_EQ(refs.size(), 1u);
  // The reference stood at 5. The citation is placed before it and its marker takes three bytes,
  // so the reference is now at 8.
  EXPECT_EQ(refs[0].second, 5u + 3u) << "after the moved field's marker";
  EXPECT_EQ(zotero_body_fields(s).size(), 2u);
}

TEST(ZoteroDocumentCalls, TheBibliographyStyleSetsTheEntriesIndentsSpacingAndTabs) {
  Session s;
  zotero_bibliography_session(s);
  ZoteroScript script{{
      kZoteroNewBibliography[0],
      kZoteroNewBibliography[1],
      R"z(["Document_setBibliographyStyle", [1, -720, 720, 480, 240, [720, 1440, 2160], 2]])z",
      R"z(["Field_setText", [1, 1, "{\\rtf1 Jones, K.\\tab Other.\\par Smith, J.\\tab Title.\\par}", true]])z",
      R"z(["Document_complete", [1]])z",
  }};
  // The measures arrive in twips, 20 to a point, in this order: first line indent, left indent,
  // line spacing, space after, tab stops and their count. The style is expected in points.
  auto outcome = zotero_serve(s, script, ZoteroCommand::addEditBibliography);
  ASSERT_TRUE(outcome) << outcome.error().display();
  EXPECT_EQ(outcome->errors, std::vector<std::string>{});
  const Style* style = s.document().styles->get("Bibliography");
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->kind, StyleKind::Paragraph);
  // -720 twips are -36 points. Together with the left indent of 36 this makes a hanging indent,
  // with the first line starting at the margin.
  EXPECT_EQ(style->para.indent_first, -36.0f);
  EXPECT_EQ(style->para.indent_left, 36.0f);
  // Line spacing is counted in 240ths of a line, so 480 / 240 gives a multiple of 2.
  EXPECT_EQ(style->para.line_spacing, (LineSpacing{LineRule::Multiple, 2.0f})) << "480: double";
  EXPECT_EQ(style->para.space_after, 12.0f);
  // 720 and 1440 twips become 36 and 72 points. The third stop, 2160, is beyond the count of 2 and
  // is left out.
  EXPECT_EQ(style->para.tabs, (std::vector<TabStop>{{36.0f, TabAlign::Left, TabLeader::None},
                                                    {72.0f, TabAlign::Left, TabLeader::None}}))
      << "the count keeps the first two";
  // The paragraph before the bibliography must not get the style, so exactly two are expected.
  std::vector<std::string> styled;
  for (const IndexPath& path : s.document().paragraph_paths(StoryRef::body())) {
    const Paragraph* p = s.document().paragraph_at_path(StoryRef::body(), path);
    if (p->props->style == std::optional<std::string>("Bibliography")) styled.push_back(p->visible_text());
  }
  ASSERT_EQ(styled.size(), 2u) << "each entry in the bibliography's style";
  EXPECT_NE(styled[0].find("Jones, K.\tOther."), std::string::npos) << styled[0];
  EXPECT_NE(styled[1].find("Smith, J.\tTitle."), std::string::npos) << styled[1];
  EXPECT_EQ(s.undo().size(), 2u);
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  EXPECT_EQ(s.document().styles->get("Bibliography"), nullptr) << "the style goes with the undo step";

  // A bibliography of one plain entry takes the style too.
  ZoteroScript one{{kZoteroNewBibliography[0], kZoteroNewBibliography[1],
                    R"z(["Field_setText", [1, 1, "{\\rtf1 Only, A. (2001).}", true]])z"}};
  // The undo has removed the style, and this script does not set it. Writing the entry has to
  // bring the style back by itself, also for plain text that needs a single paragraph.
  ASSERT_TRUE(zotero_serve(s, one));
  // The operation leaves the selection at the new entry, which is how the paragraph is found here.
  const Paragraph* entry = s.document().paragraph_at(s.selection().focus);
  ASSERT_NE(entry, nullptr);
  EXPECT_NE(entry->visible_text().find("Only, A. (2001)."), std::string::npos) << entry->visible_text();
  EXPECT_EQ(entry->props->style, std::optional<std::string>("Bibliography"));
  EXPECT_NE(s.document().styles->get("Bibliography"), nullptr);
}

TEST(ZoteroDocumentCalls, RichTextKeepsItsFormattingInTheFieldsRuns) {
  Session s;
  zotero_text_session(s, "Cited .", 6);
  zotero_insert(s, "ADDIN ZOTERO_ITEM CSL_CITATION {}", "(old)");
  // Sets a font on the whole paragraph, field included, so that the new runs have something to
  // take over that differs from the RTF's own font.
  s.state().selection = Selection{Pos{StoryRef::body(), IndexPath{0}, 0}, s.state().document.story_end(StoryRef::body())};
  ASSERT_TRUE(s.execute("format.font", JsonValue{{"name", "Georgia"}}));
  ZoteroScript script{{
      R"z(["Document_getFields", [1, "Field"]])z",
      R"z(["Field_setText", [1, 1, "{\\rtf1{\\fonttbl{\\f0 Courier New;}}\\f0\\fs40 A {\\b bold} {\\i it{\\i0 up}} {\\scaps caps} {\\ul under} x\\super 2\\nosupersub  H\\sub 2\\nosupersub O}", true]])z",
      R"z(["Field_getText", [1, 1]])z",
  }};
  auto outcome = zotero_serve(s, script);
  ASSERT_TRUE(outcome) << outcome.error().display();
  EXPECT_EQ(script.replies[1], "null");
  // The space directly after an RTF control word ends that word and is not text. After
  // `nosupersub` there are two, so one remains, which gives "x2 H2O".
  EXPECT_EQ(script.replies[2], R"z("A bold itup caps under x2 H2O")z");
  const std::vector<FieldRange> ranges = s.document().field_ranges(StoryRef::body());
  ASSERT_EQ(ranges.size(), 1u);
  const Paragraph* p = s.document().paragraph_at(ranges[0].start);
  ASSERT_NE(p, nullptr);
  // Each case: a piece of the text and the index of the character to look at.
  struct Case {
    std::string_view piece;
    std::size_t at;
    bool bold, italic, small_caps, underline;
    VertAlign vert;
  };
  constexpr VertAlign base = VertAlign::Baseline;
  // The pairs on one piece check both sides of a change: "itup" is italic at 0 and upright at 2,
  // where the inner group turns italics off, and "x2 H" and "H2O" do the same for raised and
  // lowered digits.
  const Case cases[] = {
      {"A b", 0, false, false, false, false, base},  {"bold", 0, true, false, false, false, base},
      {"itup", 0, false, true, false, false, base},    {"itup", 2, false, false, false, false, base},
      {"caps", 0, false, false, true, false, base},  {"under", 0, false, false, false, true, base},
      {"x2 H", 0, false, false, false, false, base}, {"x2 H", 1, false, false, false, false, VertAlign::Superscript},
      {"H2O", 1, false, false, false, false, VertAlign::Subscript}, {"H2O", 2, false, false, false, false, base},
  };
  // The first character of "Cited", outside the field, supplies the size the field's runs should
  // have in place of the RTF's 20 points.
  const CharProps around = s.document().paragraph_at(Pos{StoryRef::body(), IndexPath{0}, 0})->char_props_at(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.piece) + " @" + std::to_string(c.at));
    // The search starts where the field starts, so a short piece cannot match in the text before
    // it.
    const std::size_t at = p->text.find(c.piece, ranges[0].start.off);
    ASSERT_NE(at, std::string::npos);
    // The properties of the character at `at + c.at` (a run's props hold from its start).
    const CharProps props = p->char_props_at(at + c.at + 1);
    // A property that is not set counts as off. A run may leave it out or state it as false, and
    // both are accepted.
    EXPECT_EQ(props.bold.value_or(false), c.bold);
    EXPECT_EQ(props.italic.value_or(false), c.italic);
    EXPECT_EQ(props.small_caps.value_or(false), c.small_caps);
    EXPECT_EQ(props.underline.has_value() && *props.underline != Underline::None, c.underline);
    EXPECT_EQ(props.vert_align.value_or(base), c.vert);
    EXPECT_EQ(props.font, std::optional<std::string>("Georgia")) << "the font of the text around, not the RTF's";
    EXPECT_EQ(props.size, around.size) << "nor its size";
  }

  // Plain text again makes it a simple field.
  ZoteroScript plain{{
      R"z(["Document_getFields", [1, "Field"]])z",
      R"z(["Field_setText", [1, 1, "{\\rtf1 (Plain 2020)}", true]])z",
  }};
  ASSERT_TRUE(zotero_serve(s, plain));
  // The formatted field was stored as a range. With nothing left to format it goes back to one
  // inline object, so the range list empties and the field appears in `zotero_body_fields` again,
  // with its instruction unchanged.
  EXPECT_TRUE(s.document().field_ranges(StoryRef::body()).empty());
  EXPECT_EQ(zotero_body_fields(s), (std::vector<std::pair<std::string, std::string>>{
                                       {"ADDIN ZOTERO_ITEM CSL_CITATION {}", "(Plain 2020)"}}));
}

TEST(ZoteroDocumentCalls, BadCallsAnswerAnErrorAndChangeNothing) {
  Session s;
  zotero_text_session(s, "Cited .", 6);
  zotero_insert(s, "ADDIN ZOTERO_ITEM CSL_CITATION {}", "(A 1)");
  // Each entry spoils one thing: a number that names nothing, a missing argument, a wrong type or
  // a value out of range. The others in the call stay valid, so the error can come from that one
  // alone.
  const std::vector<std::string> bad = {
      R"z(["Field_setText", [1, 9, "x", false]])z",            // no such field
      R"z(["Field_setText", [2, 1, "x", false]])z",            // another document
      R"z(["Field_setText", [1, 1]])z",                        // no text
      R"z(["Field_setCode", [1, 1, 7]])z",                     // code not a text
      R"z(["Document_setDocumentData", [1, {"a": 1}]])z",      // data not a text
      R"z(["Document_insertField", [1, "Field", 3]])z",        // no such note type
      R"z(["Document_insertField", [1, "Field", "1"]])z",      // note type not a number
      R"z(["Document_setBibliographyStyle", [1, 0, 0, 0, 0, [], 0]])z",      // no line spacing
      R"z(["Document_setBibliographyStyle", [1, 0, 99999, 240, 0, [], 0]])z",  // indent past 22 inches
      R"z(["Document_setBibliographyStyle", [1, 0.5, 0, 240, 0, [], 0]])z",    // not whole twips
      R"z(["Document_setBibliographyStyle", [1, 0, 0, 240, 0, "720", 1]])z",   // tab stops not a list
      R"z(["Document_setBibliographyStyle", [1, 0, 0, 240, 0, [720, -1], 2]])z",  // a tab stop before the margin
      R"z(["Document_setBibliographyStyle", [1, 0, 0, 240]])z",                 // no entry spacing
      R"z(["Document_convert", [1, [9], 1, [0]]])z",            // no such field
      R"z(["Document_convert", [1, [1], 3, [0]]])z",            // no such note type
      R"z(["Document_convert", [1, [1], 1, [0, 0]]])z",         // a note type too many
      R"z(["Document_convert", [1, 1, 1, [0]]])z",              // the fields not a list
      R"z(["Field_select", [1]])z",                          // no field named
      R"z(["Document_getFields", []])z",                       // no document
      R"z(["Application_getActiveDocument", ["x"]])z",         // no version
      R"z(["Document_frobnicate", [1]])z",                     // unknown call
      R"z({"not": "a call"})z",                                // not a call at all
  };
  ZoteroScript script;
  // Listing first gives the existing citation number 1, so calls that use field 1 fail for their
  // own fault and not because the field is unknown.
  script.calls.push_back(R"z(["Document_getFields", [1, "Field"]])z");
  script.calls.insert(script.calls.end(), bad.begin(), bad.end());
  // Taken before the operation, together with the fields, the change counter and the history
  // length, to compare every side of the document afterwards.
  const Document before = s.document();
  const auto fields_before = zotero_body_fields(s);
  const std::uint64_t counter = s.change_counter();
  const std::size_t steps = s.undo().size();
  auto outcome = zotero_serve(s, script);
  ASSERT_TRUE(outcome) << outcome.error().display();
  // A refused call must not end the session: each one gets its reply and the next is still served.
  // The extra one is the list at the front.
  ASSERT_EQ(script.replies.size(), bad.size() + 1);
  for (std::size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(bad[i]);
    EXPECT_TRUE(script.replies[i + 1].starts_with("ERR:")) << script.replies[i + 1];
  }
  // The errors are told twice, as a reply to the peer and in the outcome for the caller. The valid
  // first call adds none.
  EXPECT_EQ(outcome->errors.size(), bad.size());
  EXPECT_EQ(s.document().story_text(StoryRef::body()), before.story_text(StoryRef::body()));
  EXPECT_EQ(zotero_body_fields(s), fields_before);
  EXPECT_EQ(s.document().custom_props, before.custom_props);
  EXPECT_EQ(s.document().styles->get("Bibliography"), nullptr);
  EXPECT_TRUE(s.document().parts.empty()) << "no note made";
  // Equal text could also come from a change that was taken back. The unchanged counter and
  // history show that no change was recorded at all.
  EXPECT_EQ(s.change_counter(), counter);
  EXPECT_EQ(s.undo().size(), steps);
}

TEST(ZoteroDocumentCalls, DeleteSelectAndRemoveCode) {
  Session s;
  // "C" is at offset 6 of the plain text. With the first field's three-byte marker in place it is
  // at 9, so the second citation stands right before it.
  zotero_two_citations(s, "A  B  C", {2, 9}, {"{}", "{}"}, {"(one)", "(two)"});
  ZoteroScript script{{
      R"z(["Document_getFields", [1, "Field"]])z",
      R"z(["Field_select", [1, 2]])z",
      R"z(["Document_cursorInField", [1, "Field"]])z",
      R"z(["Document_canInsertField", [1, "Field"]])z",
      R"z(["Field_removeCode", [1, 1]])z",
      R"z(["Field_delete", [1, 2]])z",
      R"z(["Field_getText", [1, 2]])z",
      R"z(["Document_getFields", [1, "Field"]])z",
  }};
  auto outcome = zotero_serve(s, script, ZoteroCommand::removeCodes);
  ASSERT_TRUE(outcome) << outcome.error().display();
  // `Field_select` moved the selection to field 2, and the next call finds that field at the
  // cursor.
  EXPECT_EQ(script.replies[2], R"z([2,"ITEM CSL_CITATION {}",0])z");
  // The selection is still on a field, and a new field cannot go inside another, so the answer is
  // false until the caret is elsewhere.
  EXPECT_EQ(script.replies[3], "false");
  EXPECT_EQ(script.replies[4], "null");
  EXPECT_EQ(script.replies[5], "null");
  EXPECT_TRUE(script.replies[6].starts_with("ERR:")) << "a deleted field is gone";
  EXPECT_EQ(script.replies[7], "[[],[],[]]");
  // Removing the code of field 1 keeps its result as ordinary text, while deleting field 2 takes
  // its result along. That leaves "(one)" and nothing before "C".
  EXPECT_EQ(s.document().story_text(StoryRef::body()), "A (one) B  C");
}

TEST(ZoteroDocumentCalls, FieldsChangedUnderTheOperationAreRefused) {
  Session s;
  zotero_text_session(s, "X .", 2);
  zotero_insert(s, "ADDIN ZOTERO_ITEM CSL_CITATION {}", "(x)");
  // Called without a peer here, so that the test can change the document between two calls of the
  // same operation.
  ZoteroDocument document;
  ASSERT_TRUE(std::get<ZoteroReply>(document.answer(s, "Document_getFields", {1, "Field"})));
  // This field does not come through `document`, so the numbers it gave out no longer match what
  // the document holds. The next call has to be refused, or it could write into the wrong
  // citation.
  zotero_insert(s, "ADDIN ZOTERO_ITEM CSL_CITATION {}", "(y)");
  const ZoteroReply reply = std::get<ZoteroReply>(document.answer(s, "Field_setText", {1, 1, "(z)", false}));
  ASSERT_FALSE(reply);
  EXPECT_NE(reply.error().find("refresh the citations in Zotero"), std::string::npos);
  // Leading spaces and letter case do not matter, but "ADDIN" must be a word of its own, followed
  // by one that begins with "ZOTERO_".
  EXPECT_TRUE(is_zotero_field_instruction("  addin zotero_item CSL_CITATION {}"));
  EXPECT_FALSE(is_zotero_field_instruction("ADDIN CSL_CITATION {}"));
  EXPECT_FALSE(is_zotero_field_instruction("ADDINZOTERO_ITEM"));
}

TEST(ZoteroDocumentCalls, DocumentDataOfManyChunks) {
  Session s;
  zotero_text_session(s, "x", 0);
  std::string data;
  // Together with "end" this makes 303 characters in 603 bytes. Counting bytes and counting
  // characters therefore give different chunks, and a cut at 255 bytes would fall inside a
  // character.
  for (int i = 0; i < 300; ++i) data += "\xC3\xA9";  // 300 two-byte characters
  data += "end";
  ZoteroDocument document;
  ASSERT_TRUE(std::get<ZoteroReply>(document.answer(s, "Document_setDocumentData", {1, data})));
  EXPECT_EQ(zotero_document_data(s.document()), data);
  // 303 characters at 255 to a property need two: the first holds 255, the second the remaining
  // 48.
  ASSERT_EQ(s.document().custom_props.size(), 2u);
  EXPECT_EQ(s.document().custom_props[0].name, "ZOTERO_PREF_1");
  // 255 characters of two bytes each are 510 bytes, so the limit is counted in characters.
  EXPECT_EQ(s.document().custom_props[0].value.size(), 510u) << "255 characters, none split";
  ASSERT_TRUE(std::get<ZoteroReply>(document.answer(s, "Document_setDocumentData", {1, "short"})));
  // Shorter data must also remove the chunks it no longer needs. A second property left over would
  // be joined to the new text when it is read back.
  EXPECT_EQ(s.document().custom_props.size(), 1u);
  EXPECT_EQ(zotero_document_data(s.document()), "short");
}

}  // namespace
}  // namespace tavix::word
