#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "word/ui/ribbon/ribbon_view.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"

namespace tavix::word::ui {
namespace {

namespace fs = std::filesystem;
using test::EditorFixture;
using test::FrameDriver;

TEST_F(EditorFixture, PrintPagePrintsTheChosenPagesToPdf) {
  make("Ciao mondo");
  const fs::path out = fs::temp_directory_path() / ("tavix-print-page-" + std::to_string(::getpid()) + ".pdf");
  dialogs.answer = out.string();
  ASSERT_TRUE(editor->run_command("file.print", JsonValue::object()));
  ASSERT_TRUE(editor->backstage_open);
  ASSERT_EQ(editor->backstage_page, "print");
  FrameDriver d;
  d.draw = [&](Ui& ui) { draw_backstage(ui, *editor, {{0, 0}, {1200, 800}}); };
  d.frame();
  ASSERT_TRUE(d.text_at("Print to PDF…"));
  // A page past the end: the command's message, nothing written.
  d.memory.print_settings["pages"] = "2";
  d.click(*d.text_at("Print to PDF…"));
  EXPECT_FALSE(fs::exists(out));
  ASSERT_TRUE(editor->status);
  EXPECT_NE(editor->status->text.find("page 2 doesn't exist"), std::string::npos) << editor->status->text;
  d.memory.print_settings["pages"] = "1";
  d.frame();
  d.click(*d.text_at("Print to PDF…"));
  EXPECT_TRUE(fs::exists(out));
  EXPECT_FALSE(editor->backstage_open);
  fs::remove(out);
}

// The Print page's own message says why nothing printed, as a sentence, on
// the page itself (issue 138: it waited on the status line behind the
// page, starting lower-case).
TEST_F(EditorFixture, PrintPageShowsWhyNothingPrinted) {
  make("Ciao mondo");
  ASSERT_TRUE(editor->run_command("file.print", JsonValue::object()));
  FrameDriver d;
  d.draw = [&](Ui& ui) { draw_backstage(ui, *editor, {{0, 0}, {1200, 800}}); };
  d.frame();
  ASSERT_TRUE(d.text_at("Print to PDF…"));
  // The lowest "Print" right of the list of pages is the button (above it,
  // the page's title).
  std::optional<ImVec2> button;
  for (const auto& c : d.painter.calls)
    if (c.kind == "text" && c.text == "Print" && c.rect.min.x > 200 && (!button || c.rect.min.y > button->y))
      button = c.rect.min;
  ASSERT_TRUE(button);
  d.click(*button);
  d.frame();
  EXPECT_TRUE(d.shows("Printing to the system print dialog isn't available here; export a PDF instead"));
  EXPECT_TRUE(editor->backstage_open);
}

// The File pages cover the window's status line: what it took while they
// were open shows at the foot of the page, as a sentence.
TEST_F(EditorFixture, TheFilePagesShowTheStatusLinesMessage) {
  make("Ciao mondo");
  editor->backstage_open = true;
  editor->backstage_page = "info";
  FrameDriver d;
  d.memory.backstage_message = "impossibile salvare: permesso negato";
  d.draw = [&](Ui& ui) { draw_backstage(ui, *editor, {{0, 0}, {1200, 800}}); };
  d.frame();
  const auto at = d.text_at("Impossibile salvare: permesso negato");
  ASSERT_TRUE(at);
  EXPECT_GT(at->y, 700) << "at the foot of the page";
}

}  // namespace
}  // namespace tavix::word::ui
