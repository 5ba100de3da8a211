// Footnotes and endnotes: inserting, converting, moving between them,
// listing them, and the numbering options.
#include <gtest/gtest.h>

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/command_error.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word {
namespace {

using test::J;
using test::error_of;

// Offsets count UTF-8 bytes, not characters. An inline object stands in the text as U+FFFC, which
// takes three bytes, so inserting one moves everything behind it by 3.
Pos at(std::uint32_t block, std::uint64_t off = 0) { return Pos{StoryRef::body(), IndexPath{block}, off}; }

// Answers null when there is no paragraph at the position, no object at exactly that offset, or an
// object of another type. A wrong position therefore fails a test at its ASSERT_TRUE, while
// callers that dereference the result directly must be sure of the place.
const InlineObject::NoteRef* note_ref_at(const Session& s, const Pos& pos) {
  const Paragraph* p = s.document().paragraph_at(pos);
  const InlineObject* o = p ? p->object_at(pos.off) : nullptr;
  return o ? o->as<InlineObject::NoteRef>() : nullptr;
}

// Covers the two halves of a note: the reference in the body and the story that holds its text.
// The story's first paragraph repeats the reference as its own first object, followed by a
// separator and the words.
TEST(NoteCommands, InsertFootnoteAndEndnote) {
  Session s;
  s.load_document(Document::from_plain_text("Some text"));
  s.state().selection = Selection::collapsed_at(at(0, 4));
  const CommandResult r = s.execute("references.footnote", J("{}"));
  ASSERT_TRUE(r) << error_of(r);
  // The answered id is the id of the document part, so the same number finds the part, its story
  // and the NoteRef that points to it.
  const std::uint32_t id = (*r)["id"].get<std::uint32_t>();
  const StoryRef story = StoryRef::of_part(id);
  ASSERT_EQ(s.document().parts.at(id).kind, PartKind::footnote);
  const Paragraph* note = s.document().paragraph_at(Pos{story, {0}, 0});
  EXPECT_EQ(note->props->style, "FootnoteText");
  EXPECT_EQ(note->text, "\xEF\xBF\xBC ");
  EXPECT_EQ(note->char_props_at(1).style, "FootnoteReference");
  // The caret goes into the new note, behind the mark and the space: 3 + 1 = 4 bytes. Several
  // tests below rely on this, either by typing on into the note or by having to set the selection
  // back to the body first.
  EXPECT_EQ(s.selection().focus, (Pos{story, {0}, 4}));
  const InlineObject::NoteRef* ref = note_ref_at(s, at(0, 4));
  ASSERT_TRUE(ref);
  EXPECT_EQ(*ref, (InlineObject::NoteRef{NoteKind::Footnote, id, ""}));
  // The reference covers bytes 4 to 6 of the body paragraph, so offset 5 lies inside it and reads
  // the reference's own character style.
  EXPECT_EQ(s.document().paragraph_at(at(0))->char_props_at(5).style, "FootnoteReference");

  // An endnote over a selection replaces it; the mark is cleaned and cut.
  s.state().selection = Selection{at(0, 0), at(0, 4)};
  const CommandResult e =
      s.execute("references.endnote", J(R"({"text": "see", "mark": "  *a\nbcdefghijklm  "})"));
  ASSERT_TRUE(e) << error_of(e);
  const std::uint32_t eid = (*e)["id"].get<std::uint32_t>();
  EXPECT_EQ(s.document().paragraph_at(Pos{StoryRef::of_part(eid), {0}, 0})->text, "\xEF\xBF\xBC see");
  // The selected bytes 0 to 4, "Some", are gone, so the endnote's reference stands at offset 0 and
  // the earlier footnote's reference moves from 4 to 3.
  const InlineObject::NoteRef* eref = note_ref_at(s, at(0, 0));
  ASSERT_TRUE(eref);
  // Outer blanks and the line break are dropped, which leaves the 14 characters *abcdefghijklm.
  // The first ten of them are kept.
  EXPECT_EQ(eref->custom, "*abcdefghi");
  EXPECT_EQ(eref->kind, NoteKind::Endnote);
  // Blanks and control characters only: a numbered note.
  s.state().selection = Selection::collapsed_at(at(0, 0));
  ASSERT_TRUE(s.execute("references.footnote", J(R"({"mark": " \u0001\t "})")));
  EXPECT_EQ(note_ref_at(s, at(0, 0))->custom, "");
}

// A document from another program whose notes use its own styles (as
// LibreOffice's "Footnote", a tab after the mark) and whose language sits on
// its normal style: a new note looks like the others and is in the text's
// language, also where the built-in note style is missing.
TEST(NoteCommands, NewNotesFollowTheDocumentsNotes) {
  // Builds the same document with or without an existing footnote, so that both runs differ only
  // in whether there is a note to imitate.
  const auto document = [](bool with_note) {
    Document d = Document::from_plain_text("Testo");
    StyleSheet& styles = d.styles.mut();
    // The two languages differ on purpose. A note that took its language from the document
    // defaults would come out as en-US and fail the check for it-IT.
    styles.default_chr.lang = "en-US";
    styles.get_mut("Normal")->chr.lang = "it-IT";
    // Without the built-in style, the run with no note shows that the language still reaches the
    // words when the sheet held no FootnoteText before the command.
    std::erase_if(styles.styles, [](const Style& st) { return st.id == "FootnoteText"; });
    Style footnote;
    footnote.id = "Footnote";
    footnote.name = "Footnote Text";
    footnote.based_on = "Normal";
    footnote.chr.size = 10;
    styles.styles.push_back(footnote);
    Style characters;
    characters.id = "FootnoteCharacters";
    characters.name = "Footnote Characters";
    characters.kind = StyleKind::Character;
    styles.styles.push_back(characters);
    if (with_note) {
      // The part is added empty first because the paragraph inside it needs the part's id for its
      // own NoteRef. The blocks are set once that paragraph is complete.
      auto id = d.add_part(PartKind::footnote, BlockList{});
      EXPECT_TRUE(id);
      Paragraph note = Paragraph::with_style(Paragraph(), "Footnote");
      CharProps mark;
      mark.style = "FootnoteCharacters";
      EXPECT_TRUE(note.insert_object(0, InlineObject::NoteRef{NoteKind::Footnote, *id, ""}, mark));
      // Offset 3 is right behind the three-byte mark. The tab put here is the separator that a new
      // note is expected to copy in place of the space.
      EXPECT_TRUE(note.insert_text(3, "\tPrima nota", CharProps{}));
      EXPECT_TRUE(d.set_story_blocks(StoryRef::of_part(*id), BlockList{Block::shared(std::move(note))}));
      Paragraph& body = *Block::make_mut(d.body[0]).para();
      CharProps anchor;
      anchor.style = "FootnoteAnchor";
      // The existing reference goes to the end of the body, behind offset 2 where the new one is
      // inserted, so the new note comes first in the text and still follows the later one.
      EXPECT_TRUE(body.insert_object(body.text.size(), InlineObject::NoteRef{NoteKind::Footnote, *id, ""}, anchor));
    }
    return d;
  };
  for (const bool with_note : {true, false}) {
    SCOPED_TRACE(with_note ? "the document has a note" : "the first note");
    Session s;
    s.load_document(document(with_note));
    s.state().selection = Selection::collapsed_at(at(0, 2));
    const CommandResult r = s.execute("references.footnote", J(R"({"text": "Seconda"})"));
    ASSERT_TRUE(r) << error_of(r);
    const Paragraph* note = s.document().paragraph_at(Pos{StoryRef::of_part((*r)["id"].get<std::uint32_t>()), {0}, 0});
    ASSERT_TRUE(note);
    const StyleSheet& styles = *s.document().styles;
    // Offset 5 is among the words in both runs: the mark takes bytes 0 to 2, the tab or space byte
    // 3, and "Seconda" starts at 4. The effective properties include what the paragraph style
    // passes down, so lang and size need not be set on the run itself.
    const CharProps words = styles.effective_char_props(note->props->style, nullptr, note->char_props_at(5));
    EXPECT_EQ(words.lang, "it-IT");
    if (with_note) {
      EXPECT_EQ(note->props->style, "Footnote");
      EXPECT_EQ(note->char_props_at(1).style, "FootnoteCharacters");
      // The reference in the text as the text's other references are.
      EXPECT_EQ(s.document().paragraph_at(at(0))->char_props_at(5).style, "FootnoteAnchor");
      EXPECT_EQ(note->text, "\xEF\xBF\xBC\tSeconda");
      EXPECT_EQ(words.size, 10);
    } else {
      EXPECT_EQ(note->props->style, "FootnoteText");
      EXPECT_EQ(note->text, "\xEF\xBF\xBC Seconda");
    }
  }
}

TEST(NoteCommands, ConvertSwapsKindsAndStyles) {
  Session s;
  s.load_document(Document::from_plain_text("a b c"));
  // Each insertion leaves the caret in the new note, so it is put back to the body's start every
  // time. The later notes thus stand before the earlier ones: endnote, second footnote, first
  // footnote.
  for (std::string_view id : {"references.footnote", "references.footnote", "references.endnote"}) {
    s.state().selection = Selection::collapsed_at(at(0, 0));
    ASSERT_TRUE(s.execute(id, J("{}")));
  }
  EXPECT_EQ(error_of(s.execute("references.convertNotes", J("{}"))), "bad parameters: `to` (string) is required");
  // The value is matched with its case, so "Swap" is refused although "swap" is valid.
  EXPECT_EQ(error_of(s.execute("references.convertNotes", J(R"({"to": "Swap"})"))),
            "bad parameters: unknown `to` \"Swap\"; use endnote, footnote or swap");
  EXPECT_EQ(*s.execute("references.convertNotes", J(R"({"to": "swap"})")), J(R"({"converted": 3})"));
  std::vector<std::string> kinds;
  const JsonValue listed = *s.execute("references.notes", J("{}"));
  for (const JsonValue& n : listed) kinds.push_back(n["kind"]);
  // After the swap the body reads footnote, endnote, endnote, yet the list begins with the two
  // endnotes. The list is not in body order, and its entry 0 is one of the former footnotes.
  EXPECT_EQ(kinds, (std::vector<std::string>{"endnote", "endnote", "footnote"}));
  const std::uint32_t first = listed[0]["id"];
  const Paragraph* note = s.document().paragraph_at(Pos{StoryRef::of_part(first), {0}, 0});
  // Conversion has to restyle the note's paragraph and the mark inside it too. Changing only the
  // part's kind would leave an endnote that looks like a footnote.
  EXPECT_EQ(note->props->style, "EndnoteText");
  EXPECT_EQ(note->char_props_at(1).style, "EndnoteReference");
  // The plural is accepted as well. Only notes that change kind are counted: two of the three are
  // endnotes here, and the repeated command finds none.
  EXPECT_EQ(*s.execute("references.convertNotes", J(R"({"to": "footnotes"})")), J(R"({"converted": 2})"));
  EXPECT_EQ(*s.execute("references.convertNotes", J(R"({"to": "footnote"})")), J(R"({"converted": 0})"));
}

TEST(NoteCommands, NextFootnoteWrapsAndSkipsEndnotes) {
  Session s;
  s.load_document(Document::from_plain_text("one two three"));
  // The first footnote goes in at 8, and the second at 4 pushes it to 11. The endnote at 0 then
  // moves both by 3, to 7 and 14.
  for (std::uint64_t off : {8u, 4u}) {
    s.state().selection = Selection::collapsed_at(at(0, off));
    ASSERT_TRUE(s.execute("references.footnote", J("{}")));
  }
  s.state().selection = Selection::collapsed_at(at(0, 0));
  ASSERT_TRUE(s.execute("references.endnote", J("{}")));
  // Footnotes at 7 and 14 now, an endnote at 0.
  s.state().selection = Selection::collapsed_at(at(0, 0));
  // From 14 the search wraps to 7 and not to 0, where the endnote's reference stands.
  for (std::uint64_t want : {7u, 14u, 7u}) {
    ASSERT_TRUE(s.execute("references.nextFootnote", J("{}")));
    EXPECT_EQ(s.selection().focus, at(0, want));
    EXPECT_TRUE(s.selection().collapsed());
  }
  // With no footnote to go to, the command still succeeds and leaves the selection where it was,
  // inside the endnote.
  Session only_endnotes;
  only_endnotes.load_document(Document::from_plain_text("x"));
  ASSERT_TRUE(only_endnotes.execute("references.endnote", J("{}")));
  const Selection before = only_endnotes.selection();
  ASSERT_TRUE(only_endnotes.execute("references.nextFootnote", J("{}")));
  EXPECT_EQ(only_endnotes.selection(), before);
}

TEST(NoteCommands, ListsNotes) {
  Session s;
  s.load_document(Document::from_plain_text("x"));
  EXPECT_EQ(*s.execute("references.notes", J("{}")), JsonValue::array());
  const std::uint32_t id = (*s.execute("references.footnote", J(R"({"text": "first"})")))["id"];
  // The caret is in the note after the insertion, so these two commands extend the note and not
  // the body.
  ASSERT_TRUE(s.execute("text.newParagraph", J("{}")));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text": "second"})")));
  const JsonValue notes = *s.execute("references.notes", J("{}"));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]["id"], id);
  // Paragraphs are joined by a line break. The leading blank is the separator that follows the
  // mark.
  EXPECT_EQ(notes[0]["text"], " first\nsecond");  // story text leaves markers out
}

TEST(NoteOptions, ErrorsChangeNothing) {
  struct Case {
    std::string_view args;
    std::string_view error;
  };
  // The accepted `pos` and `numRestart` values depend on the kind, which is footnote when none is
  // given. The last two cases pair a valid numStart with a bad value, so every argument must be
  // checked before the first one is stored.
  for (const Case& c : std::vector<Case>{
           {R"({"footnoteFormat": "Decimal"})", "bad parameters: unknown number format \"Decimal\""},
           {R"({"kind": "both"})", "bad parameters: unknown `kind` \"both\"; use footnote or endnote"},
           {R"({"kind": "endnote", "pos": "pageBottom"})",
            "bad parameters: `pos` \"pageBottom\" doesn't apply here; use sectEnd or docEnd"},
           {R"({"pos": "top"})", "bad parameters: `pos` \"top\" doesn't apply here; use pageBottom or beneathText"},
           {R"({"numRestart": "never"})",
            "bad parameters: unknown `numRestart` \"never\"; use continuous, eachSect or eachPage"},
           {R"({"kind": "endnote", "numRestart": "eachPage"})", "bad parameters: endnotes can't start again on each page"},
           {R"({"numFmt": "roman", "numStart": 3})", "bad parameters: unknown number format \"roman\""},
           {R"({"numStart": 3, "scope": "page"})", "bad parameters: unknown `scope` \"page\"; use document or section"},
       }) {
    SCOPED_TRACE(c.args);
    Session s;
    const Settings before = s.document().settings;
    EXPECT_EQ(error_of(s.execute("references.noteOptions", J(c.args))), c.error);
    EXPECT_EQ(s.document().settings.footnote_pr, before.footnote_pr);
  }
}

TEST(NoteOptions, StartValuesAndScopes) {
  // Numbers are rounded and held within 1 to 32767: 2.5 becomes 3 and 40000 becomes 32767. A value
  // that is not a number, such as the quoted "7", counts as 1.
  for (const auto& [given, stored] : std::vector<std::pair<std::string, std::uint32_t>>{
           {"0", 1}, {"-4", 1}, {"2.5", 3}, {"40000", 32767}, {"\"7\"", 1}}) {
    SCOPED_TRACE(given);
    Session s;
    const JsonValue r = *s.execute("references.noteOptions", J(R"({"numStart": )" + given + "}"));
    EXPECT_EQ(r["footnote"]["numStart"], stored);
  }
  Session s;
  s.load_document(Document::from_plain_text("one\ntwo"));
  // Two sections: the first ends at block 0, with overrides of its own.
  SectionProps first = s.state().document.section_props_at(1);
  first.footnote_pr.num_start = 9;
  first.footnote_pr.pos = NotePos::BeneathText;
  (*s.state().document.paragraph_at_or_err(StoryRef::body(), {0}))->section = first;
  // Without arguments the command changes nothing and reports the values in force for the caret's
  // section, hence the override 9.
  const JsonValue none = *s.execute("references.noteOptions", J("{}"));
  EXPECT_EQ(none["footnote"]["numStart"], 9);
  EXPECT_EQ(none["footnote"]["pos"], "beneathText");
  EXPECT_EQ(none["endnoteFormat"], "lowerRoman");
  const JsonValue doc = *s.execute("references.noteOptions", J(R"({"numStart": 5, "numFmt": "decimalZero"})"));
  // Document scope is the default, and the section's 9 no longer shows: a document-wide value has
  // to displace a section's override of the same field, or it would have no effect there.
  EXPECT_EQ(doc["footnote"]["numStart"], 5);
  EXPECT_EQ(doc["footnote"]["numFmt"], "decimalZero");
  EXPECT_EQ(doc["footnote"]["pos"], "beneathText");  // an override of another field stays
  // Section scope: only the caret's section.
  s.state().selection = Selection::collapsed_at(at(1));
  ASSERT_TRUE(s.execute("references.noteOptions", J(R"({"kind": "endnote", "pos": "sectEnd", "scope": "section"})")));
  EXPECT_EQ(s.state().document.section_props_at(1).endnote_pr.pos, NotePos::SectEnd);
  // An empty optional means that the section has no override and takes the document's value.
  EXPECT_EQ(s.state().document.section_props_at(0).endnote_pr.pos, std::nullopt);
  // The footnote format wins over numFmt in document scope.
  const JsonValue both = *s.execute("references.noteOptions", J(R"({"numFmt": "upperLetter", "footnoteFormat": "lowerLetter"})"));
  EXPECT_EQ(both["footnoteFormat"], "lowerLetter");
}

}  // namespace
}  // namespace tavix::word
