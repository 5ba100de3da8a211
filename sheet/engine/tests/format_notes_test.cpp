// New notes and comments: the shared parameter reader and the edit.
#include <gtest/gtest.h>

#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/tests/format_fixture.h"

namespace tavix::format_test {
namespace {

// Adds notes and threaded comments through one shared parameter reader, called directly and not by
// command id. The reader settles the sheet, cell, text and author, falling back to the active cell
// and to the user name in the options, and the edit then stores the entry in the sheet's map keyed
// by cell. The tests look the entry up again with at(). Calls that fail must leave the workbook as
// it was.
class NotesTest : public FormatTest {
protected:
  CommandResult note(JsonValue params) { return note_or_comment_params(state, params, NoteKind::Note); }
  CommandResult comment(JsonValue params) { return note_or_comment_params(state, params, NoteKind::Comment); }
  // Returns null when the cell has no entry. The pointer leads into the current workbook's map, so
  // fetch it again after another edit.
  const Comment* at(std::string_view a1, std::size_t sheet_index = 0) {
    const auto& comments = sheet(sheet_index).comments;
    const auto it = comments.find(c(a1));
    return it == comments.end() ? nullptr : &it->second;
  }
};

TEST_F(NotesTest, NoteAtTheActiveCellWithTheDefaultAuthor) {
  open();
  select("B2", "B2");
  // No `cell` was passed, so the entry goes to the active cell, and the result names it.
  EXPECT_EQ(note({{"text", "check this"}}), (JsonValue{{"cell", "B2"}}));
  const Comment* got = at("B2");
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->author, "Tabellium User");
  EXPECT_EQ(got->text, "check this");
  EXPECT_FALSE(got->threaded);
  EXPECT_TRUE(got->replies.empty());
}

TEST_F(NotesTest, CommentReplacesANoteAndLenientValues) {
  open();
  Comment old;
  old.text = "old";
  // The old note has a reply, so the check below shows that the entry is replaced whole and keeps
  // nothing of the old one.
  old.replies = {{"x", "y"}};
  window().workbook_mut().sheet_mut(0)->comments[c("C3")] = old;
  EXPECT_EQ(comment({{"cell", "C3"}, {"text", 5}, {"author", nullptr}}), (JsonValue{{"cell", "C3"}}));
  const Comment* got = at("C3");
  ASSERT_NE(got, nullptr);
  EXPECT_TRUE(got->threaded);
  EXPECT_EQ(got->text, "") << "a text given as a number is empty";
  EXPECT_EQ(got->author, "Tabellium User") << "a null author is the default";
  EXPECT_TRUE(got->replies.empty());
  // A user name in the options takes the place of the built-in default, but an `author` parameter
  // still wins over it.
  state.options.user_name = "Ada";
  EXPECT_TRUE(comment({{"cell", "C3"}, {"author", "Bea"}}));
  EXPECT_EQ(at("C3")->author, "Bea");
  // A note without `text` is accepted.
  EXPECT_TRUE(note({{"cell", "C4"}}));
  EXPECT_EQ(at("C4")->author, "Ada");
}

TEST_F(NotesTest, SheetsAndBadCells) {
  Workbook wb;
  wb.sheets.push_back(Shared<Sheet>::make("Sheet2"));
  open(std::move(wb));
  select("D4", "D4");
  // Another sheet without `cell`: the active cell, on that sheet.
  EXPECT_EQ(note({{"sheet", "Sheet2"}, {"text", "t"}}), (JsonValue{{"cell", "D4"}}));
  // Looked up on both sheets, to show that the active cell gave just the position and not the
  // sheet.
  EXPECT_NE(at("D4", 1), nullptr);
  EXPECT_EQ(at("D4", 0), nullptr);
  const WorkbookRef before = window().workbook;
  struct Case {
    const char* name;
    JsonValue params;
  };
  // The first case has a valid sheet and a valid cell reference that contradict each other; this
  // is refused, and neither one takes precedence.
  const Case cases[] = {
      {"a cell on another sheet than `sheet`", {{"sheet", "Sheet2"}, {"cell", "Sheet1!A1"}}},
      {"not a cell", {{"cell", "A1:"}}},
      {"no such sheet", {{"sheet", 7}}},
  };
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.name);
    EXPECT_FALSE(note(bad.params));
    EXPECT_EQ(window().workbook, before) << "nothing changes";
  }
  // The edit checks the sheet index itself: the workbook has two sheets, so index 5 is refused
  // even when the parameter reader is bypassed.
  EXPECT_EQ(add_note_or_comment(state, 5, c("A1"), "a", "b", NoteKind::Note), command_message("no such sheet"));
}

TEST_F(NotesTest, NoWorkbook) {
  // This test does not call open(), so there is no active window and the reader has to report that
  // before it looks for a cell.
  const auto got = note({{"text", "x"}});
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "no workbook open");
}

}  // namespace
}  // namespace tavix::format_test
