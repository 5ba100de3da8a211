#include <gtest/gtest.h>

#include "word/ui/dialogs/dialog.h"
#include "word/ui/dialogs/detail/review_dialogs.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/tests/fakes.h"
#include "word/engine/tests/session_door.h"

namespace tavix::word::ui {
namespace {

TEST(CompareDialog, StartsWithTheUserAndEverySettingOn) {
  for (const bool combine : {false, true}) {
    SCOPED_TRACE(combine);
    Session s(Document::from_plain_text("Ciao mondo\n"));
    s.set_user_name("Ada Byron");
    const CompareDialogState state = compare_dialog_state(s, combine);
    EXPECT_EQ(state.label_changes_with, "Ada Byron");
    EXPECT_EQ(state.show_changes_in, "new");
    EXPECT_EQ(state.combine, combine);
    const JsonValue json = compare_dialog_json(state);
    for (const char* key : {"moves", "comments", "formatting", "caseChanges", "whiteSpace", "tables",
                            "headersFooters", "footnotes", "textBoxes", "fields"})
      EXPECT_EQ(json.at(key), true) << key;
    EXPECT_EQ(json.at("combine"), combine);
  }
}

// The state's fields are the command's own arguments: confirming it labels
// the changes with the author and shows them in a new document.
TEST(CompareDialog, ConfirmedStateRunsTheComparison) {
  for (const std::string_view command : {"review.compare", "review.combine"}) {
    SCOPED_TRACE(std::string(command));
    Session s(Document::from_plain_text("Ciao mondo\n"));
    s.set_user_name("Ada Byron");
    s.state().file_path = "/tmp/original.docx";
    JsonValue args = compare_dialog_json(compare_dialog_state(s, command == "review.combine"));
    args["text"] = "Ciao bel mondo";
    const auto answer = s.execute(command, args);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->at("author"), "Ada Byron");
    EXPECT_GT(answer->at("changes").get<std::uint64_t>(), 0u);
    // Shown in a new document: the result is untitled.
    EXPECT_FALSE(s.file_path());
  }
}

// AutoCorrect opens on a copy of the session's settings with an empty
// entry; OK sends the switches as set and adds the typed entry.
using ReviewDialogFixture = test::EditorFixture;

TEST_F(ReviewDialogFixture, AutoCorrectStartsFromTheSettingsAndOkAddsTheEntry) {
  make("x");
  Session& s = session();
  s.state().autocorrect.smart_quotes = false;
  s.state().autocorrect.entries.emplace_back("tvx", "Tavix");
  const AutoCorrectDialogState st = auto_correct_dialog_state(s);
  EXPECT_FALSE(st.settings.smart_quotes);
  EXPECT_EQ(st.settings.entries, s.autocorrect().entries);
  EXPECT_TRUE(st.from.empty());
  EXPECT_TRUE(st.to.empty());

  editor->dialog = open_dialog("autoCorrect", *editor);
  ASSERT_TRUE(editor->dialog);
  JsonValue& fields = editor->dialog->state;
  EXPECT_EQ(fields.at("smartQuotes"), false);
  EXPECT_EQ(fields.at("from"), "");
  fields["dashes"] = false;
  fields["from"] = "ppp";
  fields["to"] = "Pennavelo";
  const auto answer = confirm_dialog(*editor);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_FALSE(s.autocorrect().dashes);
  EXPECT_FALSE(s.autocorrect().smart_quotes) << "left as it was";
  EXPECT_NE(std::find(s.autocorrect().entries.begin(), s.autocorrect().entries.end(),
                      std::pair<std::string, std::string>("ppp", "Pennavelo")),
            s.autocorrect().entries.end());
}

// Restrict Editing opens no dialog: it shows the pane, from its name and
// from the command that asks for it.
TEST_F(ReviewDialogFixture, RestrictEditingShowsThePaneAndOpensNoDialog) {
  make("x");
  EXPECT_FALSE(editor->restrict_editing_pane);
  EXPECT_FALSE(open_dialog("restrictEditing", *editor));
  EXPECT_TRUE(editor->restrict_editing_pane);
  editor->restrict_editing_pane = false;
  (void)editor->run_command("review.restrict", JsonValue::object());
  EXPECT_FALSE(editor->dialog);
  EXPECT_TRUE(editor->restrict_editing_pane);
}

}  // namespace
}  // namespace tavix::word::ui
