// The document tools of the File tab: protection, versions, recovery,
// templates, AutoSave, the compatibility check and sharing.
#include "word/engine/tests/tools_fixture.h"
#include "word/engine/detail/session_state.h"

#include <unistd.h>

#include <filesystem>

namespace tavix::word {
namespace {

using namespace tools_test;

// The process id keeps test runs going on at the same time apart, and removing the directory first
// clears what an earlier run with the same id may have left. The caller removes it at the end.
std::filesystem::path scratch_dir(std::string_view name) {
  auto dir = std::filesystem::temp_directory_path() / ("tavix-tools-" + std::to_string(::getpid()) + "-" + std::string(name));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(FileTools, ProtectRunsRestrictEditing) {
  struct Case {
    std::string_view args, mode;
  };
  // A missing mode and one that isn't text both fall back to `readOnly`; a text is handed on as it
  // is.
  const Case cases[] = {{R"({})", "readOnly"}, {R"({"mode": 3})", "readOnly"}, {R"({"mode": "comments"})", "comments"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    auto s = session_with_stand_ins("text");
    ASSERT_TRUE(s->execute("file.protect", J(c.args)));
    // A fatal check inside a helper only leaves the helper, so this wrapper is needed to stop the
    // test there as well.
    ASSERT_NO_FATAL_FAILURE(expect_one_stand_in_call("review.restrict", JsonValue{{"mode", c.mode}}));
    // The outer step and the inner command's own.
    ASSERT_EQ(s->undo().size(), 2u);
    EXPECT_EQ(s->undo()[0]->label, "Protect Document");
    EXPECT_EQ(s->undo()[1]->label, "Restrict Editing");
  }
}

TEST(FileTools, VersionHistory) {
  Session s(Document::from_plain_text("first"));
  auto empty = s.execute("file.versions", JsonValue::object());
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, JsonValue::array());
  // An empty label still counts as a request to save, because `save` is present and is text.
  auto saved = s.execute("file.versions", J(R"({"save": ""})"));
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->size(), 1u);
  EXPECT_EQ((*saved)[0]["index"], 0);
  EXPECT_EQ((*saved)[0]["label"], "");
  const std::string date = (*saved)[0]["date"];
  // Twenty characters is the length of a UTC time to the second, as in 2001-02-03T04:05:06Z.
  EXPECT_EQ(date.size(), 20u);
  EXPECT_EQ(date.back(), 'Z');
  // Saving a version doesn't touch the text, so it adds no undo step.
  EXPECT_TRUE(s.undo().empty());

  ASSERT_TRUE(s.execute("text.insert", J(R"({"text": "X"})")));
  // The restore index is given as text and is therefore ignored. Had it been obeyed, the body
  // would be back to `first`.
  ASSERT_TRUE(s.execute("file.versions", J(R"({"save": "with X", "restore": "0"})")));
  EXPECT_EQ(body_text(s), "Xfirst");
  // Ignored restores: negative, text; out of range fails but the save stays.
  for (std::string_view args : {R"({"restore": -1})", R"({"restore": "0"})", R"({"restore": null})"}) {
    ASSERT_TRUE(s.execute("file.versions", J(args)));
    EXPECT_EQ(body_text(s), "Xfirst");
  }
  auto bad = s.execute("file.versions", J(R"({"save": "third", "restore": 5})"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "bad parameters: no such version");
  // The three are the unlabelled one, `with X` and `third`, so index 1 holds `Xfirst` for the
  // restore below.
  ASSERT_EQ(s.state().versions.size(), 3u);

  // 1.9 restores index 1; the restore is one undo step.
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text": "Y"})")));
  const std::size_t undo = s.undo().size();
  const std::uint64_t counter = s.change_counter();
  // Cleared by hand so that the check below can only pass if the restore itself marks the document
  // as changed.
  s.state().modified = false;
  ASSERT_TRUE(s.execute("file.versions", J(R"({"restore": 1.9})")));
  EXPECT_EQ(body_text(s), "Xfirst");
  EXPECT_TRUE(s.modified());
  EXPECT_GT(s.change_counter(), counter);
  ASSERT_EQ(s.undo().size(), undo + 1);
  EXPECT_EQ(s.undo().back()->label, "Restore Version");
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  // Undo brings back the text from just before the restore, with the `Y` that no version holds.
  EXPECT_EQ(body_text(s), "XYfirst");
  // Restoring right after saving, on an empty history.
  Session fresh(Document::from_plain_text("only"));
  // Saving comes before restoring within one call, so index 0 exists by the time it is looked up.
  ASSERT_TRUE(fresh.execute("file.versions", J(R"({"save": "v", "restore": 0})")));
  ASSERT_EQ(fresh.undo().size(), 1u);
  EXPECT_EQ(fresh.undo()[0]->label, "Restore Version");
}

TEST(FileTools, VersionHistoryKeepsFifty) {
  Session s;
  // One more than the limit, labelled 0 to 50: the oldest is dropped, and the rest are numbered
  // again from 0, so index 0 now has label 1 and index 49 has label 50.
  for (int i = 0; i < 51; ++i) ASSERT_TRUE(s.execute("file.versions", JsonValue{{"save", std::to_string(i)}}));
  auto list = s.execute("file.versions", JsonValue::object());
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 50u);
  // The date depends on the clock, so it is copied from the result. Comparing the whole object
  // still shows that it has no other keys.
  EXPECT_EQ((*list)[0], (JsonValue{{"index", 0}, {"label", "1"}, {"date", (*list)[0]["date"]}}));
  EXPECT_EQ((*list)[49]["label"], "50");
  // Loading another document keeps the history.
  s.load_document(Document::from_plain_text("other"));
  EXPECT_EQ(s.state().versions.size(), 50u);
}

TEST(FileTools, RecoverWithoutAHost) {
  struct Case {
    std::string_view args;
    std::optional<std::string_view> error;
  };
  // Null counts as not given, but any other value counts whatever its type, so `refresh` set to
  // false still asks for the host. Giving both `restore` and `discard` is refused before the host
  // is looked for.
  const Case cases[] = {
      {R"({})", std::nullopt},
      {R"({"restore": null, "refresh": null})", std::nullopt},
      {R"({"restore": "a", "discard": "b"})", "bad parameters: choose restore or discard"},
      {R"({"restore": 3, "discard": true})", "bad parameters: choose restore or discard"},
      {R"({"restore": "a"})", "not available: local recovery requires the desktop host"},
      {R"({"discard": 7})", "not available: local recovery requires the desktop host"},
      {R"({"refresh": true})", "not available: local recovery requires the desktop host"},
      {R"({"refresh": false})", "not available: local recovery requires the desktop host"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    auto r = s.execute("file.recover", J(c.args));
    if (!c.error) {
      ASSERT_TRUE(r);
      EXPECT_EQ(*r, J(R"({"busy": false, "documents": [], "enabled": false, "error": null})"));
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().display(), *c.error);
    }
  }
}

TEST(FileTools, SaveAsTemplateAndNewFromIt) {
  const auto dir = scratch_dir("templates");
  struct Case {
    std::string given, written;
  };
  // The extension is added unless the path already ends in lower-case `.dotx`, so `shout.DOTX`
  // gets a second one.
  const Case cases[] = {
      {(dir / "letter.dotx").string(), (dir / "letter.dotx").string()},
      {(dir / "memo").string(), (dir / "memo.dotx").string()},
      {(dir / "shout.DOTX").string(), (dir / "shout.DOTX.dotx").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    Session s(Document::from_plain_text("Dear\nreader"));
    // A path that differs from the target shows that saving a template doesn't make it the
    // session's own file.
    s.state().file_path = "/somewhere/else.docx";
    auto r = s.execute("file.saveTemplate", JsonValue{{"path", c.given}});
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, (JsonValue{{"path", c.written}}));
    EXPECT_TRUE(std::filesystem::is_regular_file(c.written));
    EXPECT_EQ(s.file_path(), "/somewhere/else.docx");
    EXPECT_FALSE(s.modified());

    // This session starts with text, an undo step and a file path, so that the load has something
    // to clear in each of them.
    Session from(Document::from_plain_text("old"));
    ASSERT_TRUE(from.execute("text.insert", J(R"({"text": "x"})")));
    from.state().file_path = "/old.docx";
    auto loaded = from.execute("file.newFromTemplate", JsonValue{{"path", c.written}});
    ASSERT_TRUE(loaded) << loaded.error().display();
    EXPECT_EQ(body_text(from), "Dear\nreader");
    EXPECT_FALSE(from.file_path());
    // The new document has no file behind it yet, so it counts as modified although nothing was
    // typed, and its undo history starts empty.
    EXPECT_TRUE(from.modified());
    EXPECT_TRUE(from.undo().empty());
    EXPECT_EQ(*loaded, from.selection_value());
  }
  std::filesystem::remove_all(dir);
}

TEST(FileTools, TemplateFailuresChangeNothing) {
  Session s(Document::from_plain_text("keep"));
  s.state().file_path = "/keep.docx";
  for (std::string_view id : {"file.newFromTemplate", "file.saveTemplate"}) {
    auto r = s.execute(id, J(R"({"path": 5})"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "bad parameters: `path` (string) is required");
  }
  auto missing = s.execute("file.newFromTemplate", J(R"({"path": "/no/such/dir/t.dotx"})"));
  ASSERT_FALSE(missing);
  // A file that can't be read is a failure of the work, not a bad parameter, and the message must
  // name the path.
  EXPECT_EQ(missing.error().kind(), SessionError::Kind::failed);
  EXPECT_NE(missing.error().message().find("/no/such/dir/t.dotx"), std::string::npos);
  // The directory doesn't exist, so the template can't be written. As with the failed load, the
  // session keeps its text and path.
  auto unwritable = s.execute("file.saveTemplate", J(R"({"path": "/no/such/dir/t"})"));
  ASSERT_FALSE(unwritable);
  EXPECT_EQ(unwritable.error().kind(), SessionError::Kind::failed);
  EXPECT_EQ(body_text(s), "keep");
  EXPECT_EQ(s.file_path(), "/keep.docx");
}

TEST(FileTools, AutoSaveShareAndCompatibility) {
  Session s;
  // The four calls run on one session, so each starts from the value that the one before it left;
  // keep their order.
  for (auto [args, value] : {std::pair{R"({})", false}, std::pair{R"({"value": "on"})", true},
                             std::pair{R"({"value": true})", true}, std::pair{R"({"value": false})", false}}) {
    auto r = s.execute("file.autosave", J(args));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (JsonValue{{"value", value}}));
  }
  for (int i = 0; i < 2; ++i) {
    auto r = s.execute("file.share", JsonValue::object());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, J(R"({"hint": "Save or export a copy (PDF, Word document) to share it."})"));
  }
  // Each share queues its own request to open the save dialog; two equal requests aren't merged.
  EXPECT_EQ(s.ui_requests(), (std::vector<JsonValue>{J(R"({"open": "saveAs"})"), J(R"({"open": "saveAs"})")}));

  const InlineObject opaque(InlineObject::Opaque{"vml", "<v:shape/>", "shape"});
  // Puts the opaque object in a header every time and in a table cell only when asked, so the two
  // documents differ in that one place.
  auto with_opaque_in = [&](bool in_table) {
    Document d = Document::from_plain_text("plain\ntext");
    Table t = Table::new_grid(1, 1, 100);
    if (in_table) EXPECT_TRUE(t.rows[0].cells[0].blocks[0].make_mut().para()->insert_object(0, opaque, CharProps{}));
    EXPECT_TRUE(d.insert_block(StoryRef::body(), {1}, Block(std::move(t))));
    Paragraph header = Paragraph::from_text("", CharProps{});
    EXPECT_TRUE(header.insert_object(0, opaque, CharProps{}));
    d.add_part_id(PartKind::header, BlockList{Block::shared(std::move(header))});
    return d;
  };
  Session in_cell(with_opaque_in(true));
  auto found = in_cell.execute("file.compatibility", JsonValue::object());
  ASSERT_TRUE(found);
  // The object in the cell is found inside the table and gives a single issue.
  EXPECT_EQ(*found, J(R"({"issues": ["Some embedded objects from the original file are shown as text only."]})"));
  Session in_header(with_opaque_in(false));
  auto none = in_header.execute("file.compatibility", JsonValue::object());
  ASSERT_TRUE(none);
  // The header still holds the object here, so an empty list shows that the check doesn't count
  // headers.
  EXPECT_EQ(*none, J(R"({"issues": []})"));
}

}  // namespace
}  // namespace tavix::word
