// The backstage's Info page through whole frames: what it tells of the
// document, and properties typed into its fields written by Apply.
#include <gtest/gtest.h>

#include <algorithm>

#include "word/ui/ribbon/ribbon_view.h"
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
  // The page list (drawn first) reads white on the accent colour, whatever the theme's text colour.
  for (const char* label : {"Info", "Open", "Save As", "Options"}) {
    const auto item = std::find_if(d.painter.calls.begin(), d.painter.calls.end(),
                                   [&](const auto& c) { return c.kind == "text" && c.text == label; });
    ASSERT_NE(item, d.painter.calls.end()) << label;
    EXPECT_EQ(item->colour, IM_COL32(255, 255, 255, 255)) << label;
  }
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
