// The caption, source and organizer dialogs' starting states.
#include <gtest/gtest.h>

#include "word/ui/dialogs/detail/caption_source_dialogs.h"
#include "word/ui/dialogs/dialog.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"
#include "word/ui/tests/fakes.h"

namespace tavix::word::ui {
namespace {

// Adds to the shared editor fixture a way to put the caret inside a table, which the caption label
// depends on.
struct CaptionSourceDialogTest : test::EditorFixture {
  // A failed assertion in here returns only from this helper; the calling test goes on and is
  // still marked as failed.
  void into_first_cell() {
    ASSERT_TRUE(session().execute("insert.table", JsonValue{{"rows", 2}, {"cols", 2}}));
    // The caret goes into the first cell.
    for (const IndexPath& path : session().document().paragraph_paths(StoryRef::body()))
      if (path.size() > 1) {
        // A paragraph directly in the body has a path of one index, so the first longer path is
        // that of a paragraph inside the new table.
        session().set_selection(Selection::collapsed_at(Pos{StoryRef::body(), path, 0}));
        return;
      }
    FAIL() << "no table cell";
  }
};

TEST_F(CaptionSourceDialogTest, CaptionLabelFollowsTheSelection) {
  EXPECT_EQ(caption_dialog_defaults(*editor).label, "Figure");
  into_first_cell();
  EXPECT_EQ(caption_dialog_defaults(*editor).label, "Table");
  // The caret is still in the cell when the shape goes in, so the last check shows that a selected
  // object outweighs the table around it.
  ASSERT_TRUE(session().execute("insert.shape", JsonValue{{"kind", "rectangle"}}));
  ASSERT_TRUE(session().selected_object());
  EXPECT_EQ(caption_dialog_defaults(*editor).label, "Figure") << "a shape selected inside the cell";
}

TEST_F(CaptionSourceDialogTest, CaptionStartsFromTheDefaultsAndTheEditorsLabels) {
  // "Figure" repeats a built-in label on purpose: the expected list holds it once, with the
  // editor's other labels after the built-in ones.
  editor->caption_labels = {"Figure", "Chart", "Plate"};
  const CaptionDialogState c = caption_dialog_defaults(*editor);
  EXPECT_EQ(c.labels, (std::vector<std::string>{"Equation", "Figure", "Table", "Chart", "Plate"}));
  EXPECT_EQ(c.text, "");
  EXPECT_EQ(c.position, "below");
  EXPECT_EQ(c.numbering, "ARABIC");
  EXPECT_EQ(c.separator, "-");
  EXPECT_EQ(c.chapter, "");
  EXPECT_FALSE(c.exclude_label);
  EXPECT_FALSE(c.include_chapter);
  EXPECT_TRUE(c.update_fields);
  // The dialog that Insert Caption opens holds it, under the command's argument names.
  const auto opened = open_dialog("caption", *editor);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->state["label"], "Figure");
  // The command's name for the numbering is "format", so the state's key differs from the member
  // checked above.
  EXPECT_EQ(opened->state["format"], "ARABIC");
  EXPECT_EQ(opened->state["labels"].size(), 5u);
}

TEST_F(CaptionSourceDialogTest, CaptionLabelsAreWordsOfTheInterfaceLanguage) {
  set_current_language(italian());
  const CaptionDialogState c = caption_dialog_defaults(*editor);
  // The language is shared by the whole program, so it is set back before any check. The state
  // keeps the words it was built with.
  set_current_language(english());
  EXPECT_EQ(c.label, "Figura");
  EXPECT_EQ(c.labels, (std::vector<std::string>{"Equazione", "Figura", "Tabella"}));
}

// Checks the dialogs both as typed states and as the JSON of an opened dialog, then the names that
// belong to neither.
TEST_F(CaptionSourceDialogTest, SourceDialogsAndTheNamesThatOpenNothing) {
  const auto created = open_reference_dialog("createSource", *editor);
  ASSERT_TRUE(created);
  const auto& source = std::get<CreateSourceState>(*created);
  EXPECT_EQ(source.kind, "book");
  // Sixteen empty texts, one for each source field.
  EXPECT_EQ(source.fields, std::vector<std::string>(16));
  EXPECT_TRUE(source.insert_citation);
  EXPECT_FALSE(source.show_all_fields);
  const auto dialog = open_dialog("createSource", *editor);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->state["kind"], "book");
  EXPECT_EQ(dialog->state["doi"], "");
  EXPECT_EQ(dialog->state.size(), 21u);  // the tag, the kind, sixteen texts and three flags
  EXPECT_TRUE(std::holds_alternative<SourceManagerState>(*open_reference_dialog("sourceManager", *editor)));
  EXPECT_EQ(open_dialog("sourceManager", *editor)->state, JsonValue::object());
  EXPECT_EQ(std::get<CrossReferenceDialog>(*open_reference_dialog("crossReference", *editor)).kind, "heading");
  EXPECT_TRUE(std::holds_alternative<TocDialog>(*open_reference_dialog("toc", *editor)));
  // Names are matched exactly, so "Caption" with a capital opens nothing, nor do an empty name and
  // dialogs that are opened another way.
  for (std::string_view name : {"", "Caption", "organizer", "tableOfFigures"})
    EXPECT_FALSE(open_reference_dialog(name, *editor)) << name;
}

// Goes through three states in turn: no file chosen, a chosen file that cannot be loaded, and a
// real document loaded over the failed state.
TEST_F(CaptionSourceDialogTest, OrganizerWithoutAndWithAChosenFile) {
  const OrganizerState none = open_style_organizer(*editor, std::nullopt);
  EXPECT_EQ(none.path, "");
  EXPECT_TRUE(none.styles.empty());
  EXPECT_EQ(none.error, "");
  EXPECT_FALSE(none.browser);
  EXPECT_FALSE(none.selected_document);

  OrganizerChoice choice;
  // The path has spaces and a line break around it and names no existing file, so loading has to
  // fail.
  choice.text = "  /no/such/template.dotx \n";
  choice.browser.file_name = "template.dotx";
  const OrganizerState missing = open_style_organizer(*editor, choice);
  EXPECT_EQ(missing.path, "") << "the list stays as it was";
  EXPECT_NE(missing.error, "");
  // The browser state survives the failure, so the user can choose again from the same place.
  ASSERT_TRUE(missing.browser);
  EXPECT_EQ(missing.browser->file_name, "template.dotx");

  // A document saved to disk lists its styles.
  const std::string path = testing::TempDir() + "organizer-styles.docx";
  ASSERT_TRUE(session().execute("file.saveAs", JsonValue{{"path", path}}));
  // Starting from the failed state with a file selected shows that a successful load clears both
  // the old error and the selection.
  OrganizerState state = missing;
  state.selected_file = 2;
  load_style_organizer_file(state, *editor, path);
  EXPECT_EQ(state.path, path);
  EXPECT_EQ(state.error, "");
  EXPECT_FALSE(state.selected_file);
  ASSERT_FALSE(state.styles.empty());
  EXPECT_TRUE(std::any_of(state.styles.begin(), state.styles.end(), [](const OrganizerStyle& s) { return s.id == "Normal"; }));
  // The JSON must list as many styles as the state, so none is lost on the way to the dialog.
  EXPECT_EQ(organizer_dialog_json(state)["styles"].size(), state.styles.size());
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tavix::word::ui
