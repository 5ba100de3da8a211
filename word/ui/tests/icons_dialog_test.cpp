#include <gtest/gtest.h>

#include "word/ui/detail/dialog.h"
#include "word/ui/detail/dialog_forms.h"
#include "word/ui/dialogs_view.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"

namespace tavix::word::ui {
namespace {

using test::EditorFixture;
using test::FrameDriver;

struct IconsDialog : EditorFixture {
  FrameDriver d;
  void SetUp() override {
    make("Ciao mondo");
    d.draw = [this](Ui& ui) { draw_dialog(ui, *editor, {{0, 0}, {1200, 800}}); };
  }
  void click_text(std::string_view text) {
    auto at = d.text_at(text);
    ASSERT_TRUE(at) << text;
    d.click({at->x + 3, at->y + 3});
  }
  // The alt texts of the pictures of the first paragraph.
  std::vector<std::string> pictures() {
    std::vector<std::string> out;
    const Paragraph* p = session().document().paragraph_at(Pos::body_start_of_block(0, 0));
    if (p)
      for (std::size_t off : p->object_offsets())
        if (const auto* image = p->object_at(off)->as<InlineObject::Image>()) out.push_back(image->alt);
    return out;
  }
};

// Insert ▸ Icons opens the search with nothing typed and nothing found; the
// words typed into it list what they find, and OK inserts the icon picked
// in the list as a picture.
TEST_F(IconsDialog, TheWordsTypedFindTheIconOkInserts) {
  ASSERT_TRUE(editor->run_command("insert.icon", JsonValue::object()));
  ASSERT_TRUE(editor->dialog);
  ASSERT_EQ(editor->dialog->name(), "icons");
  EXPECT_EQ(editor->dialog->state["search"], "");
  EXPECT_TRUE(editor->dialog->state["matches"].empty());
  EXPECT_TRUE(editor->dialog->state["matchLabels"].empty());
  // The search field has the keyboard from the start.
  d.memory.focused_field = editor->chrome.focused_field;
  d.frame();
  d.type("weather");
  const JsonValue weather = editor->dialog->state["matches"];
  ASSERT_GT(weather.size(), 2u);
  EXPECT_EQ(editor->dialog->state["icon"], weather[0]);
  d.frame();
  click_text("Rain");
  EXPECT_EQ(editor->dialog->state["icon"], "rain");
  click_text("OK");
  EXPECT_FALSE(editor->dialog);
  EXPECT_EQ(pictures(), std::vector<std::string>{"Rain"});
}

// What each search lists and picks; words that find nothing leave nothing
// to insert and OK changes nothing.
TEST_F(IconsDialog, EachSearchListsWhatItsWordsFind) {
  struct Case {
    std::string search;
    std::string first;  // the icon picked at once; empty: none found
    std::string label;
  };
  const Case cases[] = {
      {"sun", "sun", "Sun"},
      {"  RAIN  ", "rain", "Rain"},
      {"weather snow", "snowflake", "Snowflake"},
      {"zzzz", "", ""},
      {"   ", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    make("Ciao mondo");
    editor->dialog = open_dialog("icons", *editor);
    ASSERT_TRUE(editor->dialog);
    ASSERT_TRUE(set_state_value(*editor->dialog, *editor, "search", c.search));
    const JsonValue& st = editor->dialog->state;
    EXPECT_EQ(st["icon"], c.first);
    EXPECT_EQ(st["matches"].size(), st["matchLabels"].size());
    if (c.first.empty()) {
      EXPECT_TRUE(st["matches"].empty());
    } else {
      ASSERT_FALSE(st["matches"].empty());
      EXPECT_EQ(st["matchLabels"][0], c.label);
    }
    const auto change = session().change_counter();
    ASSERT_TRUE(confirm_dialog(*editor));
    if (c.first.empty()) {
      EXPECT_EQ(session().change_counter(), change);
      EXPECT_TRUE(pictures().empty());
    } else {
      EXPECT_EQ(pictures(), std::vector<std::string>{c.label});
    }
  }
}

}  // namespace
}  // namespace tavix::word::ui
