#include <gtest/gtest.h>

#include "word/ui/detail/review_dialogs.h"

namespace tavix::word::ui {
namespace {

TEST(CompareDialog, StartsWithTheUserAndEverySettingOn) {
  for (const bool combine : {false, true}) {
    SCOPED_TRACE(combine);
    Session s(Document::from_plain_text("Ciao mondo\n"));
    s.user_name = "Ada Byron";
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
    s.user_name = "Ada Byron";
    s.file_path = "/tmp/original.docx";
    JsonValue args = compare_dialog_json(compare_dialog_state(s, command == "review.combine"));
    args["text"] = "Ciao bel mondo";
    const auto answer = s.execute(command, args);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->at("author"), "Ada Byron");
    EXPECT_GT(answer->at("changes").get<std::uint64_t>(), 0u);
    // Shown in a new document: the result is untitled.
    EXPECT_FALSE(s.file_path);
  }
}

}  // namespace
}  // namespace tavix::word::ui
