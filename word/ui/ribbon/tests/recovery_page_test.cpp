// The backstage page of recovered documents and the prompt before a copy is
// thrown away, driven through whole frames against a real recovery worker.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "word/engine/recovery_worker.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/ribbon/ribbon_view.h"
#include "word/ui/tests/folder_fixture.h"

namespace tavix::word::ui {
namespace {

namespace fs = std::filesystem;
using test::EditorFixture;

struct RecoveryPageTest : test::FolderFrameFixture {
  RecoveryPageTest() : FolderFrameFixture("tavix-recovery-page") {}

  std::string good, broken;

  void SetUp() override {
    FolderFrameFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(test::save_text_document("minutes of the meeting", dir / "w.docx"));
    good = tavix::word::recovery_copy_name("Minutes", 1798500000, 1, 1);
    broken = tavix::word::recovery_copy_name("Broken", 1798507800, 1, 2);
    fs::rename(dir / "w.docx", dir / good);
    std::ofstream(dir / broken) << "not a document";
    fs::last_write_time(dir / good, fs::file_time_type::clock::now() - std::chrono::hours(1));
    tavix::word::connect_recovery(session(), dir);
    d.draw = [&](Ui& ui) {
      if (editor->dialog) draw_dialog(ui, *editor, {{0, 0}, {1200, 800}});
      else if (editor->backstage_open) draw_backstage(ui, *editor, {{0, 0}, {1200, 800}});
    };
  }
  // The `n`th text `text` drawn on the page (right of the backstage's list).
  ImVec2 on_page(std::string_view text, std::size_t n = 0) {
    for (const auto& c : d.painter.calls)
      if (c.kind == "text" && c.text == text && c.rect.min.x > 200 && n-- == 0) return c.rect.min;
    ADD_FAILURE() << "no " << text;
    return {0, 0};
  }
  // Frames until the worker has answered.
  void settle() {
    for (int i = 0; i < 500; ++i) {
      editor->tick_recovery();
      if (!session().recovery()->busy) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    d.frame();
  }
};

TEST_F(RecoveryPageTest, OpenDiscardAndKeepFromThePage) {
  ASSERT_TRUE(editor->run_command("file.recover", JsonValue::object()));
  ASSERT_TRUE(editor->backstage_open);
  d.frame();
  ASSERT_TRUE(d.shows("Recover Unsaved Documents"));
  ASSERT_TRUE(d.shows("Broken"));
  ASSERT_TRUE(d.shows("Minutes"));
  // The rows go newest first: Broken's buttons come first.
  ASSERT_LT(d.text_at("Broken")->y, d.text_at("Minutes")->y);

  // A copy that can't be read: the status says so and the file stays.
  d.click(on_page("Open"));
  settle();
  ASSERT_TRUE(editor->status);
  EXPECT_TRUE(editor->status->text.starts_with("Document recovery: " + broken + ": ")) << editor->status->text;
  EXPECT_TRUE(fs::exists(dir / broken));
  EXPECT_TRUE(editor->backstage_open);

  // Discard asks first; Cancel keeps it, Discard removes it.
  d.click(on_page("Discard"));
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->name(), "discardRecovery");
  d.frame();
  EXPECT_TRUE(d.shows("Discard the recovered copy of Broken?"));
  d.click(*d.text_at("Cancel"));
  EXPECT_FALSE(editor->dialog);
  EXPECT_TRUE(fs::exists(dir / broken));
  d.frame();
  d.click(on_page("Discard"));
  d.frame();
  d.click(*d.text_at("Discard"));
  EXPECT_FALSE(editor->dialog);
  settle();
  EXPECT_FALSE(fs::exists(dir / broken));
  EXPECT_FALSE(d.shows("Broken"));

  // Open the good one: it becomes the document, untitled and unsaved.
  d.click(on_page("Open"));
  settle();
  EXPECT_FALSE(editor->backstage_open);
  EXPECT_EQ(body(), "minutes of the meeting");
  EXPECT_TRUE(session().modified());
  EXPECT_EQ(editor->document_display_name(), "Minutes");
  EXPECT_EQ(editor->status->text, "Recovered Minutes. Save it to keep it.");
  EXPECT_TRUE(fs::exists(dir / good));

  // Keep for Later closes the page and leaves the copies.
  ASSERT_TRUE(editor->run_command("file.recover", JsonValue::object()));
  d.frame();
  d.click(*d.text_at("Keep for Later"));
  EXPECT_FALSE(editor->backstage_open);
  EXPECT_TRUE(fs::exists(dir / good));
}

TEST_F(RecoveryPageTest, OpeningOverUnsavedChangesAsksToSaveFirst) {
  ASSERT_TRUE(editor->run_command("text.insert", JsonValue{{"text", "draft"}}));
  ASSERT_TRUE(session().modified());
  ASSERT_TRUE(editor->run_command("file.recover", JsonValue::object()));
  d.frame();
  // Minutes is the second row: its Open is the second one drawn.
  d.click(on_page("Open", 1));
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->name(), "saveChanges");
  d.frame();
  d.click(*d.text_at("Don't Save"));
  settle();
  EXPECT_EQ(body(), "minutes of the meeting");
}

// The copy this run keeps of a document open now is no document "not saved
// when the program last closed": the page leaves it out.
TEST_F(RecoveryPageTest, TheCopiesOfThisRunAreNotListed) {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  std::ofstream(dir / tavix::word::recovery_copy_name("Mine", now, std::uint64_t(::getpid()), 1)) << "x";
  ASSERT_TRUE(editor->run_command("file.recover", JsonValue{{"refresh", true}}));
  settle();
  ASSERT_EQ(tavix::word::recovery_copies(session()).size(), 3u);
  // The page is reached from the Info page.
  ASSERT_TRUE(editor->run_command("ui.backstage", JsonValue{{"value", true}, {"page", "info"}}));
  d.frame();
  ASSERT_TRUE(d.text_at("Recover Unsaved Documents"));
  d.click(*d.text_at("Recover Unsaved Documents"));
  EXPECT_EQ(editor->backstage_page, "recover");
  d.frame();
  EXPECT_TRUE(d.shows("Minutes"));
  EXPECT_TRUE(d.shows("Broken"));
  EXPECT_FALSE(d.shows("Mine"));

  fs::remove(dir / good);
  fs::remove(dir / broken);
  ASSERT_TRUE(editor->run_command("file.recover", JsonValue{{"refresh", true}}));
  settle();
  EXPECT_TRUE(d.shows("No unsaved documents to recover."));
  EXPECT_FALSE(d.shows("These documents were not saved when the program last closed."));
}

TEST_F(EditorFixture, RecoveryDiscardPromptAnswers) {
  struct Case {
    JsonValue args;
    std::string_view error;
  };
  // Without a link there are no copies.
  const Case cases[] = {
      {JsonValue{{"id", "a~1.recovery.docx"}}, "no such recovery copy"},
      {JsonValue::object(), "`id` is required"},
      {JsonValue{{"answer", "discard"}}, "no recovery discard is pending"},
  };
  for (const Case& c : cases) {
    auto r = editor->run_command("ui.recoveryDiscard", c.args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
  }
  EditorDialog prompt("discardRecovery");
  prompt.state = JsonValue{{"id", "a"}, {"name", "A"}};
  editor->dialog = std::move(prompt);
  auto r = editor->run_command("ui.recoveryDiscard", JsonValue{{"answer", "Discard"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "`answer` must be discard or cancel");
  ASSERT_TRUE(editor->dialog);
  r = editor->run_command("ui.recoveryDiscard", JsonValue{{"answer", "cancel"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (JsonValue{{"discarded", false}}));
  EXPECT_FALSE(editor->dialog);
}

}  // namespace
}  // namespace tavix::word::ui
