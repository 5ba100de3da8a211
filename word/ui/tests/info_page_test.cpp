// The backstage's Info page through whole frames: what it tells of the
// document, and properties typed into its fields written by Apply.
#include <gtest/gtest.h>

#include "word/ui/ribbon_view.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"

namespace tavix::word::ui {
namespace {

using test::EditorFixture;
using test::FrameDriver;

TEST_F(EditorFixture, InfoPageShowsTheDocumentAndAppliesProperties) {
  make("three little words");
  FrameDriver d;
  d.draw = [&](Ui& ui) { draw_backstage(ui, *editor, {{0, 0}, {1200, 800}}); };
  editor->backstage_open = true;
  d.frame();
  d.click(*d.text_at("Info"));
  ASSERT_EQ(editor->backstage_page, "info");
  ASSERT_TRUE(editor->backstage_open);
  d.frame();
  EXPECT_TRUE(d.shows("Not saved yet"));
  EXPECT_TRUE(d.shows("Words: 3"));
  EXPECT_TRUE(d.shows("Paragraphs: 1"));
  EXPECT_TRUE(d.shows("Title"));
  d.memory.focused_field = "title";
  d.type("Minutes");
  d.memory.focused_field = "author";
  d.type("Ada");
  d.click(*d.text_at("Apply Properties"));
  EXPECT_EQ(session().document().core.title, "Minutes");
  EXPECT_EQ(session().document().core.creator, "Ada");
  EXPECT_EQ(editor->status->text, "The properties are in the document.");
  // A new document shows its own, empty properties.
  ASSERT_TRUE(editor->run_command("file.new", JsonValue{{"template", ""}}) || editor->dialog);
  if (editor->dialog) ASSERT_TRUE(editor->run_command("ui.saveChanges", JsonValue{{"answer", "dontSave"}}));
  editor->backstage_open = true;
  editor->backstage_page = "info";
  d.frame();
  EXPECT_EQ(editor->info_fields["title"], "");
  EXPECT_TRUE(d.shows("Words: 0"));
}

}  // namespace
}  // namespace tavix::word::ui
