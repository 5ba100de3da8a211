// The reference dialogs' starting states, read from the open document.
#include <gtest/gtest.h>

#include <map>

#include "word/ui/dialogs/detail/caret_dialogs.h"
#include "word/ui/dialogs/dialog.h"
#include "word/ui/dialogs/detail/references_dialogs.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"
#include "word/engine/tests/session_door.h"

namespace tavix::word::ui::references_dialog_tests {
namespace {

Pos at(std::uint32_t block, std::uint64_t off = 0) { return Pos{StoryRef::body(), IndexPath{block}, off}; }

// Appends a field to the end of a paragraph, straight into the document and not through a command.
// The block must be a paragraph, as para() is dereferenced. The function returns void because
// ASSERT_TRUE needs it; a failure leaves this helper but not the calling test.
void add_field(Session& s, std::uint32_t block, std::string instr) {
  InlineObject::Field f;
  f.instr = std::move(instr);
  const std::uint64_t end = s.document().body[block]->para()->text.size();
  ASSERT_TRUE(s.state().document.insert_object(at(block, end), InlineObject(std::move(f)), CharProps{}));
}

TEST(TocDialogState, FromTheTableOfContentsInForce) {
  struct Case {
    std::string instr;  // empty: no table of contents
    std::uint8_t levels;
    bool page_numbers, right_align, hyperlinks, heading_styles, outline_levels, tc_fields;
  };
  for (const Case& c : std::vector<Case>{
           {"", 3, true, true, true, true, true, false},
           {"TOC \\o \"1-5\" \\n \\p \" \"", 5, false, false, false, true, false, false},
           {"TOC \\o \"2-12\" \\f \\p \"\t\"", 9, true, true, false, true, false, true},
           {"TOC \\o \"1-0\"", 1, true, true, false, true, false, false},
           {"TOC \\o \"x\" \\u", 3, true, true, false, true, true, false},
       }) {
    SCOPED_TRACE(c.instr);
    Session s;
    s.load_document(Document::from_plain_text("a\nb"));
    // A table of figures before it is passed over.
    add_field(s, 0, "TOC \\c \"Figure\" \\o \"1-7\"");
    // Goes into the second paragraph, after the table of figures. Were that one taken by mistake,
    // its range would show as 7 levels.
    if (!c.instr.empty()) add_field(s, 1, c.instr);
    const TocDialog d = toc_dialog_state(s);
    EXPECT_EQ(d.levels, c.levels);
    EXPECT_EQ(d.page_numbers, c.page_numbers);
    EXPECT_EQ(d.right_align, c.right_align);
    EXPECT_EQ(d.hyperlinks, c.hyperlinks);
    EXPECT_EQ(d.heading_styles, c.heading_styles);
    EXPECT_EQ(d.outline_levels, c.outline_levels);
    EXPECT_EQ(d.tc_fields, c.tc_fields);
    // No paragraph here has a tab stop to read a leader from, so each row gets the default; the
    // next test covers a leader that is found.
    EXPECT_EQ(d.tab_leader, "dot");
  }
}

TEST(TocDialogState, StyleLevelsAndLeader) {
  Session s;
  s.load_document(Document::from_plain_text("a\nentry"));
  // Three styles the dialog should list and two it should leave out, because headings and TOC
  // entries are not offered for a level of their own.
  for (const char* id : {"Title", "Subtitle", "Quote", "Heading1", "TOC1"}) {
    Style st;
    st.id = id;
    st.name = id;
    s.state().document.styles.mut().insert_or_replace(st);
  }
  // A hidden style must not be offered either.
  Style hidden;
  hidden.id = hidden.name = "Secret";
  hidden.hidden = true;
  s.state().document.styles.mut().insert_or_replace(hidden);
  // The \t switch holds pairs of style and level. " subtitle " has to match "Subtitle" despite its
  // spaces and small letter, and Quote, with no number after it, gets level 0.
  add_field(s, 0, "TOC \\t \"Title,1, subtitle ,2,Quote\"");
  // Makes the second paragraph a TOC entry with two stops of different leaders. The hyphen of the
  // right-aligned stop at 400 must win over the dots of the left one at 10.
  auto m = s.state().document.paragraph_at_or_err(StoryRef::body(), IndexPath{1});
  ASSERT_TRUE(m);
  (*m)->props.mut().style = "TOC1";
  (*m)->props.mut().tabs = std::vector<TabStop>{{10, TabAlign::Left, TabLeader::Dot}, {400, TabAlign::Right, TabLeader::Hyphen}};
  const TocDialog d = toc_dialog_state(s);
  EXPECT_EQ(d.tab_leader, "hyphen");
  // The map makes the checks independent of the order in which the styles are listed.
  std::map<std::string, std::uint8_t> levels(d.style_levels.begin(), d.style_levels.end());
  EXPECT_EQ(levels.at("Title"), 1);
  EXPECT_EQ(levels.at("Subtitle"), 2);
  EXPECT_EQ(levels.at("Quote"), 0);
  EXPECT_FALSE(levels.contains("Heading1"));
  EXPECT_FALSE(levels.contains("TOC1"));
  EXPECT_FALSE(levels.contains("Secret"));
}

TEST(IndexDialogState, FromTheIndexInForce) {
  struct Case {
    std::string instr;  // empty: no index
    IndexDialog want;
  };
  // Columns are held between 1 and 4: "7" gives 4 and "0" gives 1. "+3" is read as 3, while
  // "three" is no number and gives 1, not the 2 used when there is no index. \r chooses the run-in
  // layout, \h the headings, and only a tab after \e means right alignment, so ", " does not.
  for (const Case& c : std::vector<Case>{
           {"", {"indented", "dot", 2, false, true}},
           {"INDEX \\c \"7\" \\r \\h \"A\"", {"runIn", "dot", 4, false, true}},
           {"INDEX \\c \"0\"", {"indented", "dot", 1, false, false}},
           {"INDEX \\c \"+3\" \\e \"\t\"", {"indented", "dot", 3, true, false}},
           {"INDEX \\c \"three\" \\e \", \"", {"indented", "dot", 1, false, false}},
       }) {
    SCOPED_TRACE(c.instr);
    Session s;
    s.load_document(Document::from_plain_text("a"));
    if (!c.instr.empty()) add_field(s, 0, c.instr);
    EXPECT_EQ(index_dialog_state(s), c.want);
  }
}

TEST(MarkEntryDialogState, SelectionAndVisibleBookmarks) {
  Session s;
  s.load_document(Document::from_plain_text(" Paris \nx"));
  // Takes in the paragraph break as well; the entry is trimmed of it and of the spaces around
  // "Paris".
  s.set_selection(Selection{at(0, 0), at(1, 0)});
  MarkEntryDialog d = mark_entry_dialog_state(s);
  EXPECT_EQ(d.main_entry, "Paris");
  EXPECT_TRUE(d.bookmarks.empty());
  EXPECT_EQ(d.bookmark, "");
  EXPECT_EQ(d.option, "page");
  // The prefix goes through tr, so the test compares with the translated word and holds in any
  // interface language.
  EXPECT_EQ(d.cross_reference, std::string(tr("See")) + " ");
  // Added out of alphabetical order to show that the list is sorted. "_Toc1" starts with an
  // underscore, which marks a hidden bookmark, so it is left out and "Alpha" comes first and is
  // preselected.
  for (const char* name : {"Zeta", "_Toc1", "Alpha"})
    ASSERT_TRUE(s.state().document.insert_object(at(1, 0), InlineObject(InlineObject::BookmarkStart{name}), CharProps{}));
  d = mark_entry_dialog_state(s);
  EXPECT_EQ(d.bookmarks, (std::vector<std::string>{"Alpha", "Zeta"}));
  EXPECT_EQ(d.bookmark, "Alpha");
}

TEST(CrossReferenceDialogState, TargetsOfTheKind) {
  Session s;
  s.load_document(Document::from_plain_text("Intro\nbody"));
  auto m = s.state().document.paragraph_at_or_err(StoryRef::body(), IndexPath{0});
  ASSERT_TRUE(m);
  (*m)->props.mut().style = "Heading1";
  const CrossReferenceDialog d = cross_reference_dialog_state(s, "heading");
  // "body" is not a heading, so "Intro" is the only target and index 0 is preselected.
  EXPECT_EQ(d, (CrossReferenceDialog{0, "heading", "text", {"Intro"}}));
  // With nothing to refer to there is no selected index at all, rather than 0 into an empty list.
  EXPECT_EQ(cross_reference_dialog_state(s, "bookmark"), (CrossReferenceDialog{std::nullopt, "bookmark", "text", {}}));
  // The style above was set directly on the document, which does not mark it modified, so the flag
  // would be raised only by reading the dialog state.
  EXPECT_FALSE(s.modified());
}

TEST(TemplatesDialogState, CopiesTheSettingsAndForgetsThePickedFile) {
  Session s;
  s.state().document.settings.attached_template = "/t/Lettera.dotx";
  s.state().document.settings.link_styles = true;
  // The picked path is passed as an lvalue and is empty after the call, so a file picked for an
  // earlier dialog cannot show up in this one.
  std::optional<std::string> picked = "/t/other.dotx";
  EXPECT_EQ(templates_dialog_state(s, picked),
            (TemplatesDialog{"/t/Lettera.dotx", "/t/Lettera.dotx", "", true, true}));
  EXPECT_FALSE(picked);
}

// ---- what OK runs

struct DialogConfirmTest : test::EditorFixture {
  // Opens the dialog the way its command does and sets some of its fields.
  void open(std::string_view name, const JsonValue& fields) {
    // ASSERT_TRUE ends only open, not the test or helper that called it, which is why planned
    // looks at editor->dialog again.
    auto d = open_dialog(name, *editor);
    ASSERT_TRUE(d) << name;
    // Fields not named keep the value the dialog opened with, so the cases also show the defaults
    // read from the document.
    for (auto it = fields.begin(); it != fields.end(); ++it) d->state[it.key()] = *it;
    editor->dialog = std::move(*d);
  }
  // What OK would run, as [[command, args], ...].
  JsonValue planned(std::string_view name, const JsonValue& fields) {
    open(name, fields);
    if (!editor->dialog) return JsonValue();
    // Two levels of result: the outer one is empty for a dialog of another kind, the inner one
    // holds either the commands or the message for a bad field. Nothing is run here.
    const auto runs = reference_dialog_runs(*editor->dialog);
    if (!runs) return "not a reference dialog";
    if (!*runs) return "error: " + runs->error();
    JsonValue out = JsonValue::array();
    for (const DialogRun& r : **runs) out.push_back(JsonValue::array({r.command, r.args}));
    return out;
  }
};

// The commands are only planned, so the rows share one unchanged document and each opens its
// dialog anew.
TEST_F(DialogConfirmTest, OkBuildsEachDialogsCommandFromItsFields) {
  struct Case {
    std::string_view dialog;
    // Numbers may come as text, as from a typed field, or as JSON numbers: "2" and 2 both end up
    // as 2 in the command.
    std::string fields;  // set over the opening state
    std::string runs;
  };
  // Fields that do not apply are left out. A style at level 0 is dropped from the TOC, a bookmark
  // goes along only with the option "pageRange", and a chapter is read only when it is included,
  // so "x" does no harm without it but an empty one with it is an error. Unchanged template
  // settings run nothing, and a template path is trimmed. The envelope size is an index that
  // becomes a name: 3 gives "Envelope DL", and 8 is past the last, 7.
  const Case cases[] = {
      {"toc",
       R"({"levels": "2", "tabLeader": "hyphen", "hyperlinks": false,
           "styleLevels": [{"style": "Title", "level": 1}, {"style": "Quote", "level": 0}]})",
       R"([["references.toc", {"levels": 2, "tabLeader": "hyphen", "pageNumbers": true, "rightAlign": true,
           "hyperlinks": false, "headingStyles": true, "outlineLevels": true, "tcFields": false,
           "styleLevels": {"Title": 1}, "title": "Contents"}]])"},
      {"index", R"({"entryLayout": "runIn", "columns": 3})",
       R"([["references.index", {"type": "runIn", "columns": 3, "rightAlign": false, "tabLeader": "dot", "headings": true}]])"},
      {"markEntry", R"({"entry": "Paris", "option": "crossReference", "crossReference": "See France", "bookmark": "b"})",
       R"([["references.markEntry", {"entry": "Paris", "crossReference": "See France"}]])"},
      {"markEntry", R"({"entry": "Rome", "subentry": "walls", "option": "pageRange", "bookmark": "b1"})",
       R"([["references.markEntry", {"entry": "Rome", "subentry": "walls", "bookmark": "b1"}]])"},
      {"markEntry", R"({"entry": "Oslo", "option": "page", "bookmark": "b1"})",
       R"([["references.markEntry", {"entry": "Oslo"}]])"},
      {"crossReference", R"({"target": "2020"})",
       R"([["insert.crossReference", {"to": "heading", "target": "2020", "show": "text"}]])"},
      {"templates", R"({"template": " /t/a.dotx ", "linkStyles": true})",
       R"([["tools.attachTemplate", {"path": "/t/a.dotx", "linkStyles": true}]])"},
      {"templates", R"({"linkStyles": true})", R"([["tools.linkStyles", {"value": true}]])"},
      {"templates", "{}", "[]"},
      {"noteOptions", R"({"footnoteNumFmt": "lowerLetter", "endnoteNumStart": "5", "wholeDocument": false})",
       R"([["references.noteOptions", {"kind": "footnote", "pos": "pageBottom", "numFmt": "lowerLetter", "numStart": 1,
                                       "numRestart": "continuous", "scope": "section"}],
           ["references.noteOptions", {"kind": "endnote", "pos": "docEnd", "numFmt": "lowerRoman", "numStart": 5,
                                       "numRestart": "continuous", "scope": "section"}]])"},
      {"caption", R"({"text": "A chart", "position": "above", "includeChapter": true, "chapter": "2"})",
       R"([["references.caption", {"label": "Figure", "text": "A chart", "position": "above", "format": "ARABIC",
                                   "separator": "-", "excludeLabel": false, "chapter": 2}]])"},
      {"caption", R"({"chapter": "x"})",
       R"([["references.caption", {"label": "Figure", "text": "", "position": "below", "format": "ARABIC",
                                   "separator": "-", "excludeLabel": false}]])"},
      {"caption", R"({"includeChapter": true, "chapter": ""})", R"("error: Chapter must be a number from 1 to 9.")"},
      {"createSource", R"({"title": "T", "author": "A", "year": "2001"})",
       R"([["references.citation", {"source": {"kind": "book", "author": "A", "title": "T", "year": "2001"}}]])"},
      {"editSource", R"({"kind": "article", "insertCitation": false, "title": "U"})",
       R"([["references.sources", {"add": {"kind": "article", "title": "U"}}]])"},
      {"envelopes", R"({"delivery": "Ann\nRome", "size": 3, "add": true})",
       R"([["mailings.envelopes", {"delivery": "Ann\nRome", "return": "", "size": "Envelope DL", "add": true}]])"},
      {"envelopes", R"({"size": 8})", R"("error: Size must be a number from 0 to 7.")"},
      {"labels", R"({"text": "Ann", "product": "a4-3x7", "single": true, "row": "2", "col": 3})",
       R"([["mailings.labels", {"text": "Ann", "product": "a4-3x7", "fromRecipients": false,
                                "single": {"row": 2, "col": 3}}]])"},
      {"labels", "{}", R"([["mailings.labels", {"product": "letter-3x10", "fromRecipients": false}]])"},
      {"sourceManager", "{}", "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " " + c.fields);
    // Both sides are compared as parsed JSON, so the line breaks and spacing of the expected text
    // do not matter.
    EXPECT_EQ(planned(c.dialog, JsonValue::parse(c.fields)), JsonValue::parse(c.runs));
  }
  // Covers the outer empty result: zoom is a dialog, but not one of this group.
  EXPECT_EQ(planned("zoom", JsonValue::object()), "not a reference dialog");
}

TEST_F(DialogConfirmTest, NoteOptionsOkSetsBothKindsInOneStepOrNothing) {
  make("ab");
  // Taken before OK as the base for the step count, since the dialog runs one command for
  // footnotes and another for endnotes.
  const std::size_t steps = session().undo().size();
  open("noteOptions", JsonValue{{"footnoteNumFmt", "lowerLetter"}, {"footnoteNumStart", 3}, {"endnoteNumFmt", "upperRoman"}});
  ASSERT_TRUE(confirm_dialog(*editor));
  EXPECT_FALSE(editor->dialog);
  NoteOptionsDialog now = note_options_state(session());
  EXPECT_EQ(now.footnote_num_fmt, "lowerLetter");
  EXPECT_EQ(now.footnote_num_start, 3u);
  EXPECT_EQ(now.endnote_num_fmt, "upperRoman");
  EXPECT_EQ(session().undo().size(), steps + 1) << "one undo step";

  // Endnotes cannot sit at the page bottom: the footnote change is taken
  // back and the dialog stays open with what was typed.
  open("noteOptions", JsonValue{{"footnoteNumFmt", "upperLetter"}, {"endnotePos", "pageBottom"}});
  // The footnote command comes first and succeeds, so this failure shows that a later error also
  // takes back what ran before it.
  const auto failed = confirm_dialog(*editor);
  ASSERT_FALSE(failed);
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->state["footnoteNumFmt"], "upperLetter");
  ASSERT_TRUE(editor->status);
  EXPECT_NE(editor->status->text.find("pageBottom"), std::string::npos) << editor->status->text;
  // Compares all the options with those of the first OK, so a footnote format left at
  // "upperLetter" would fail here.
  EXPECT_EQ(note_options_state(session()), now);
  // One undo must lead back to the defaults of both kinds. Had the failed attempt left a step
  // behind, this would take back that step and the first OK would remain.
  ASSERT_TRUE(session().execute("edit.undo", JsonValue::object()));
  EXPECT_EQ(note_options_state(session()), NoteOptionsDialog{});
}

TEST_F(DialogConfirmTest, ReopenedDialogsShowWhatTheirOkPutInTheDocument) {
  make("Heading");
  // Gives the table of contents a heading to list.
  ASSERT_TRUE(session().execute("para.style", JsonValue{{"style", "Heading1"}}));
  // The caret goes to the end and a new paragraph is begun, so the table of contents is not put
  // into the heading itself.
  session().set_selection(Selection::collapsed_at(session().document().story_end(StoryRef::body())));
  ASSERT_TRUE(session().execute("text.newParagraph", JsonValue::object()));
  open("toc", JsonValue{{"levels", 2}, {"hyperlinks", false}, {"tabLeader", "hyphen"}});
  // The status text is added to the failure message because a refused OK leaves its reason there.
  ASSERT_TRUE(confirm_dialog(*editor)) << (editor->status ? editor->status->text : "");
  const TocDialog toc = toc_dialog_state(session());
  EXPECT_EQ(toc.levels, 2);
  EXPECT_FALSE(toc.hyperlinks);
  EXPECT_EQ(toc.tab_leader, "hyphen");

  // The table of contents was just inserted, so the end of the document is looked up again before
  // the index goes in.
  session().set_selection(Selection::collapsed_at(session().document().story_end(StoryRef::body())));
  open("index", JsonValue{{"entryLayout", "runIn"}, {"columns", 3}, {"headings", false}});
  ASSERT_TRUE(confirm_dialog(*editor)) << (editor->status ? editor->status->text : "");
  const IndexDialog index = index_dialog_state(session());
  EXPECT_EQ(index.entry_layout, "runIn");
  EXPECT_EQ(index.columns, 3u);
  EXPECT_FALSE(index.headings);

  open("templates", JsonValue{{"template", "/tmp/house.dotx"}, {"linkStyles", true}});
  ASSERT_TRUE(confirm_dialog(*editor)) << (editor->status ? editor->status->text : "");
  // Opened with no fields set, so what it shows comes from the document and not from the test.
  open("templates", JsonValue::object());
  EXPECT_EQ(editor->dialog->state["template"], "/tmp/house.dotx");
  EXPECT_EQ(editor->dialog->state["linkStyles"], true);
  // An emptied path differs from the one the dialog opened with, so OK runs a command, and that
  // command detaches the template.
  editor->dialog->state["template"] = "";
  ASSERT_TRUE(confirm_dialog(*editor));
  EXPECT_FALSE(session().document().settings.attached_template);

  // A caption with the chapter number, and an envelope in front of the text.
  const std::string before = body();
  open("caption", JsonValue{{"text", "Sales"}});
  ASSERT_TRUE(confirm_dialog(*editor)) << (editor->status ? editor->status->text : "");
  // The label and the text are looked for separately, which leaves the number between them open.
  EXPECT_NE(body().find("Figure "), std::string::npos) << body();
  EXPECT_NE(body().find(": Sales"), std::string::npos) << body();
  open("envelopes", JsonValue{{"delivery", "Ann Rossi\nVia Roma 1"}, {"add", true}});
  ASSERT_TRUE(confirm_dialog(*editor)) << (editor->status ? editor->status->text : "");
  EXPECT_NE(body().find("Ann Rossi"), std::string::npos) << body();
  EXPECT_NE(before, body());
}

TEST_F(DialogConfirmTest, EditSourceOpensOnTheCitedSourceAndOkReplacesIt) {
  make("Claim ");
  // Opened before any source exists, to show that the fields are then empty strings.
  const auto empty = open_dialog("editSource", *editor);  // no citation at the caret
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->state["tag"], "");
  EXPECT_EQ(empty->state["title"], "");
  // The citation goes after "Claim ", at the end of the paragraph.
  session().set_selection(Selection::collapsed_at(session().document().story_end(StoryRef::body())));
  ASSERT_TRUE(session().execute(
      "references.citation",
      JsonValue{{"source", {{"kind", "article"}, {"author", "Rossi, Anna"}, {"title", "Old"}, {"year", "2001"},
                            {"journal", "Acta"}}}}));
  ASSERT_EQ(session().document().sources.get().size(), 1u);
  // The command gave no tag, so the one the document assigned is read back. It identifies the
  // source through the edit below.
  const std::string tag = session().document().sources.get().front().tag;
  // Selects the whole paragraph, so that the citation lies inside the selection the dialog looks
  // at.
  session().set_selection(Selection{Pos{StoryRef::body(), IndexPath{0}, 0}, session().document().story_end(StoryRef::body())});
  open("editSource", JsonValue{{"title", "New"}});
  // This reference points into the open dialog. A successful confirm_dialog closes the dialog, so
  // it must not be used after that call.
  const JsonValue& st = editor->dialog->state;
  EXPECT_EQ(st["tag"], tag);
  EXPECT_EQ(st["kind"], "article");
  EXPECT_EQ(st["author"], "Rossi, Anna");
  EXPECT_EQ(st["year"], "2001");
  EXPECT_EQ(st["journal"], "Acta");
  EXPECT_EQ(st["insertCitation"], false) << "editing does not cite the source again";
  ASSERT_TRUE(confirm_dialog(*editor)) << (editor->status ? editor->status->text : "");
  ASSERT_EQ(session().document().sources.get().size(), 1u) << "the source is replaced, not added twice";
  const Source& edited = session().document().sources.get().front();
  EXPECT_EQ(edited.tag, tag);
  EXPECT_EQ(edited.title, "New");
  // The author was not touched in the dialog; it survives because the opening state carried it
  // over from the cited source.
  EXPECT_EQ(edited.author, "Rossi, Anna");
}

TEST_F(DialogConfirmTest, AFailedCommandKeepsTheDialogOpenAndTheDocumentAsItWas) {
  make("Plain text");
  const std::string before = body();
  const std::size_t steps = session().undo().size();
  open("crossReference", JsonValue::object());  // no headings: nothing to refer to
  ASSERT_FALSE(confirm_dialog(*editor));
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->name(), "crossReference");
  EXPECT_TRUE(editor->status);
  EXPECT_EQ(body(), before);
  EXPECT_EQ(session().undo().size(), steps);
  // A field out of its range runs nothing either.
  open("toc", JsonValue{{"levels", 12}});
  // 12 levels is over the limit of 9. The count is checked while the commands are being built, so
  // there is nothing to take back.
  ASSERT_FALSE(confirm_dialog(*editor));
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(body(), before);
}

// The notes dialog in the window: a number typed into its field and OK.
TEST_F(DialogConfirmTest, TheNotesDialogTakesATypedStartAndItsOkAppliesIt) {
  test::FrameDriver d;
  d.draw = [this](Ui& ui) { draw_dialog(ui, *editor, {{0, 0}, {1200, 800}}); };
  // Run without arguments, the command opens its dialog and answers "pending" instead of changing
  // the document.
  ASSERT_EQ(editor->run_command("references.noteOptions"), (JsonValue{{"pending", "noteOptions"}}));
  // Text can be looked up only after a frame has drawn it.
  d.frame();
  EXPECT_TRUE(d.shows("Footnote Num Fmt"));
  const auto label = d.text_at("Footnote Num Start");
  ASSERT_TRUE(label);
  // The label's own position is known, the field's is not: 300 to the right of the label's left
  // edge lands in the field. The next check confirms it before any typing.
  d.click({label->x + 300, label->y + 4});
  ASSERT_EQ(d.memory.focused_field, "footnoteNumStart");
  // Removes the 1 the field opens with; otherwise the 7 would be added to it instead of replacing
  // it.
  d.input.backspace = true;
  d.frame();
  d.type("7");
  // Looked up after the typing, so the click uses the button's place in the latest frame.
  const auto ok = d.text_at("OK");
  ASSERT_TRUE(ok);
  d.click({ok->x + 3, ok->y + 3});
  EXPECT_FALSE(editor->dialog);
  EXPECT_EQ(note_options_state(session()).footnote_num_start, 7u);
  // OK sends both kinds, so this shows that the endnotes are sent with their own start and not
  // with the typed 7.
  EXPECT_EQ(note_options_state(session()).endnote_num_start, 1u);
}

}  // namespace
}  // namespace tavix::word::ui::references_dialog_tests
