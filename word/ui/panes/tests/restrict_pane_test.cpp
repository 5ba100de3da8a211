// The Restrict Editing pane in the headless frame harness: its choices,
// the password and its confirmation, starting and stopping protection, and
// the exceptions, each through the restrict command.
#include <gtest/gtest.h>

#include "word/ui/panes/restrict_pane.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word::ui {
namespace {

struct RestrictPaneFixture : test::EditorFixture {
  test::FrameDriver ui;
  const Rect area{{700, 100}, {700 + kRestrictPaneWidth, 900}};

  void SetUp() override {
    make("Testo del documento");
    editor->run_command("review.restrict", JsonValue::object());
    ASSERT_TRUE(editor->restrict_editing_pane) << "the command without arguments opens the pane";
    ui.draw = [this](Ui& u) { draw_restrict_editing_pane(u, *editor, area); };
    ui.frame();
  }
  // A label wrapped over lines is clicked on its first line.
  void click_text(std::string_view text) {
    auto at = ui.text_at(text);
    for (const auto& c : ui.painter.calls)
      if (!at && c.kind == "text" && c.text.size() > 3 && text.starts_with(c.text)) at = c.rect.min;
    ASSERT_TRUE(at) << "the pane shows " << text;
    ui.click({at->x + 2, at->y + 4});
    ui.frame();  // the pane as the click left it
  }
  // The box of a labelled field sits right of its label.
  void type_into(std::string_view label, const std::string& text) {
    const auto at = ui.text_at(label);
    ASSERT_TRUE(at) << "no field " << label;
    ui.click({at->x + 110, at->y + 8});
    ui.type(text);
  }
  const std::optional<std::string>& protection() { return session().document().settings.protection; }
  // The editable regions the restrict command's state lists.
  std::size_t regions() {
    auto state = session().execute("review.restrict", JsonValue::object());
    return state ? (*state)["regions"].size() : 999;
  }
};

TEST(RestrictStartArguments, FromThePanesChoices) {
  expect_results<JsonValue, std::optional<JsonValue>>(restrict_start_arguments, {
      {JsonValue{{"formatting", false}, {"limitEditing", false}, {"mode", "comments"}, {"password", ""}}, std::nullopt},
      {JsonValue{{"formatting", true}, {"limitEditing", false}, {"mode", "comments"}, {"password", ""}},
       JsonValue{{"formatting", true}}},
      {JsonValue{{"formatting", false}, {"limitEditing", true}, {"mode", "forms"}, {"password", "x"}},
       JsonValue{{"mode", "forms"}, {"formatting", false}, {"password", "x"}}},
  });
}

TEST_F(RestrictPaneFixture, StartsWithAPasswordAndStopsOnlyWithIt) {
  click_text("Allow only this type of editing in the document:");
  click_text("Comments");
  type_into("Password", "segreto");
  type_into("Confirm", "segretx");
  click_text("Yes, Start Enforcing Protection");
  EXPECT_FALSE(protection()) << "the confirmation differs";
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, "The passwords don't match.");
  EXPECT_FALSE(ui.shows("segreto")) << "the password is masked";

  ui.input.backspace = true;  // the confirmation still has the focus
  ui.frame();
  ui.type("o");
  click_text("Yes, Start Enforcing Protection");
  ASSERT_EQ(protection(), "comments");
  EXPECT_FALSE(session().document().settings.protect_hash.empty());
  EXPECT_TRUE(ui.shows("The document is protected."));

  // A wrong password: refused, still protected.
  type_into("Password", "sbagliata");
  click_text("Stop Protection");
  EXPECT_EQ(protection(), "comments");
  ASSERT_TRUE(editor->status);
  EXPECT_NE(editor->status->text.find("the password is incorrect"), std::string::npos) << editor->status->text;

  editor->restrict_pane["password"] = "segreto";
  ui.frame();
  click_text("Stop Protection");
  EXPECT_FALSE(protection());
  EXPECT_TRUE(ui.shows("Yes, Start Enforcing Protection"));
}

TEST_F(RestrictPaneFixture, FormattingAloneNothingChosenAndTheExceptions) {
  click_text("Yes, Start Enforcing Protection");
  EXPECT_FALSE(protection());
  EXPECT_EQ(editor->status->text, "Choose a formatting or an editing restriction first.");

  // An exception for everyone over the selected word.
  click_text("Allow only this type of editing in the document:");
  ASSERT_TRUE(session().execute("caret.docStart", JsonValue::object()));
  ASSERT_TRUE(session().execute("caret.wordRight", JsonValue{{"extend", true}}) ||
              session().execute("select.all", JsonValue::object()));
  click_text("Add exception for everyone");
  EXPECT_EQ(regions(), 1u);
  click_text("Remove all");
  EXPECT_EQ(regions(), 0u);

  click_text("Allow only this type of editing in the document:");  // off again
  click_text("Limit formatting to a selection of styles");
  click_text("Yes, Start Enforcing Protection");
  EXPECT_EQ(protection(), "none");
  EXPECT_TRUE(session().document().settings.protect_formatting);
  click_text("Stop Protection");
  EXPECT_FALSE(protection());

  // The close button hides the pane.
  const auto x = ui.text_at("x");
  ASSERT_TRUE(x);
  ui.click({x->x + 2, x->y + 4});
  EXPECT_FALSE(editor->restrict_editing_pane);
}

// In Italian the longest choice ("Consenti solo questo tipo di modifica nel
// documento:") is wider than the pane: every label wraps inside it, and the
// choices below move down instead of overlapping.
TEST_F(RestrictPaneFixture, ItalianLabelsWrapInsideThePane) {
  make("Testo del documento", "it");
  editor->run_command("review.restrict", JsonValue::object());
  ui.frame();
  const auto line = [&](std::string_view part) -> std::optional<ImVec2> {
    for (const auto& c : ui.painter.calls)
      if (c.kind == "text" && c.text.find(part) != std::string::npos) return c.rect.min;
    return std::nullopt;
  };
  const auto first = line("Consenti solo");
  ASSERT_TRUE(first);
  ui.click({first->x + 2, first->y + 4});
  ui.frame();
  ASSERT_TRUE(editor->restrict_pane["limitEditing"].get<bool>()) << "the wrapped label's first line is clickable";
  for (const auto& call : ui.painter.calls) {
    if (call.kind != "text") continue;
    SCOPED_TRACE(call.text);
    EXPECT_LE(call.rect.min.x + ui.painter.text_size(call.text).x, area.max.x);
  }
  const auto second = line("documento:");
  ASSERT_TRUE(second) << "the label's second line";
  EXPECT_GT(second->y, line("Consenti solo")->y);
  const float lowest_label = second->y;
  const auto first_mode = ui.text_at(tr("No changes (Read only)"));
  ASSERT_TRUE(first_mode);
  EXPECT_GE(first_mode->y, lowest_label + 18);
}

}  // namespace
}  // namespace tavix::word::ui
