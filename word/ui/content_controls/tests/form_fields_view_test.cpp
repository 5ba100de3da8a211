// Legacy form fields on the canvas, through whole frames: a check box
// clicked, a drop-down's list opened and chosen from with the pointer and
// the keys, a text input typed into.
#include <gtest/gtest.h>

#include "word/docx/docx_reader.h"
#include "word/engine/form_fields.h"
#include "word/engine/params.h"
#include "word/engine/tests/form_field_fixture.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/content_controls/form_fields_view.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"
#include "word/ui/tests/harness.h"

namespace tavix::word::ui {
namespace {

// The tests play clicks and keys as whole canvas frames over a document with three legacy form
// fields, then check the fields, the undo depth and what was drawn. SetUp loads the document,
// records the fields' positions in paragraph order and runs one frame, because the page placement
// that clicks are aimed with comes from a frame. rect_of() turns a field's position into a screen
// rectangle and click_field() presses its centre. The open list and the typing live in
// editor->form_fields between frames, so a test can open a list in one frame and choose from it in
// a later one.
struct FormFieldsFrame : test::EditorFixture {
  test::CanvasFrames frames;
  test::RecordingPainter painter;
  std::vector<Pos> fields;  // check box, drop-down, text input

  void SetUp() override {
    make();
    auto doc = open_docx(word::test::form_docx());
    ASSERT_TRUE(doc);
    session().load_document(std::move(*doc));
    frames.cache = std::make_unique<PageTextureCache>(&frames.textures);
    const Paragraph* p = session().document().paragraph_at(Pos{StoryRef::body(), IndexPath{0}, 0});
    ASSERT_TRUE(p);
    // The order of the offsets gives the fields their indexes: 0 the check box, 1 the drop-down, 2
    // the text input.
    for (const std::size_t off : p->object_offsets()) fields.push_back(Pos{StoryRef::body(), IndexPath{0}, off});
    ASSERT_EQ(fields.size(), 3u);
    frame();
  }
  void frame(CanvasFrame f = {}) {
    painter.calls.clear();
    show_canvas(*editor, painter, *frames.cache, frames.next_frame(std::move(f), {0, 0, 1000, 700}));
  }
  void press_and_release(ImVec2 at) {
    frames.click_at({at.x, at.y}, [&](CanvasFrame f) { frame(std::move(f)); });
  }
  // The field on screen, from this frame's layout and page placement.
  Rect rect_of(const Pos& at) {
    const auto layout = session().layout();
    // A field's object takes three bytes of the paragraph's text, so the range from off to off + 3
    // covers exactly that field.
    const auto rects = layout->selection_rects(session().document(), at, Pos{at.story, at.path, at.off + 3});
    EXPECT_FALSE(rects.empty());
    if (rects.empty()) return {};
    const Box& page = editor->canvas.page_rects.at(rects[0].page);
    const float k = editor->canvas.scale;
    const auto& r = rects[0].rect;
    // Layout coordinates are scaled first and then moved to the page's corner on screen.
    return {{page.x0 + r.x * k, page.y0 + r.y * k}, {page.x0 + (r.x + r.width) * k, page.y0 + (r.y + r.height) * k}};
  }
  void click_field(std::size_t i) { press_and_release(test::centre(rect_of(fields[i]))); }
  // All the events arrive in one frame, in the order given.
  void keys(std::vector<KeyEvent> events) {
    CanvasFrame f;
    f.keys = std::move(events);
    frame(f);
  }
  LegacyFormField field(std::size_t i) {
    auto f = form_field_at(session().document(), fields[i]);
    EXPECT_TRUE(f);
    // If no field is found, a text input stands in so the helper can return; a test that then asks
    // for a check box or a drop-down gets an exception from std::get.
    return f ? *f : LegacyFormField{LegacyFormField::TextInput{}};
  }
  // Reads the text stored in the field's object, which is separate from the selected index or the
  // tick that field() reports.
  std::string result(std::size_t i) {
    const Paragraph* p = session().document().paragraph_at(fields[i]);
    return p->object_at(static_cast<std::size_t>(fields[i].off))->as<InlineObject::Field>()->result;
  }
  bool shows(std::string_view text) const {
    for (const auto& c : painter.calls)
      if (c.kind == "text" && c.text == text) return true;
    return false;
  }
};

TEST_F(FormFieldsFrame, AClickTogglesTheCheckBoxOneStepEach) {
  const auto depth = session().undo_depth();
  click_field(0);
  EXPECT_TRUE(std::get<LegacyFormField::CheckBox>(field(0).v).checked);
  EXPECT_EQ(session().undo_depth(), depth + 1);
  click_field(0);
  EXPECT_FALSE(std::get<LegacyFormField::CheckBox>(field(0).v).checked);
  EXPECT_EQ(session().undo_depth(), depth + 2);
  ASSERT_TRUE(editor->run_command("edit.undo"));
  // Two clicks made two steps, so undoing one brings back the tick of the first click.
  EXPECT_TRUE(std::get<LegacyFormField::CheckBox>(field(0).v).checked);
  // A click on the text beside it only moves the caret.
  const Rect box = rect_of(fields[0]);
  // Twenty units left of the box at half its height: on the same line, but outside the field.
  press_and_release({box.min.x - 20, (box.min.y + box.max.y) / 2});
  EXPECT_TRUE(std::get<LegacyFormField::CheckBox>(field(0).v).checked);
  EXPECT_EQ(session().undo_depth(), depth + 1);
}

TEST_F(FormFieldsFrame, TheDropDownListOpensUnderTheFieldAndChooses) {
  const auto depth = session().undo_depth();
  click_field(1);
  ASSERT_TRUE(editor->form_fields.list_at);
  ASSERT_TRUE(editor->form_fields.popup);
  EXPECT_TRUE(shows("Red") && shows("Green") && shows("Blue"));
  EXPECT_GE(editor->form_fields.popup->min.y, rect_of(fields[1]).max.y);
  // The pointer picks the third entry.
  std::optional<Rect> third;
  // Each row carries the index of its entry, counted from 0, so 2 is the third.
  for (const auto& [r, i] : editor->form_fields.rows)
    if (i == 2) third = r;
  ASSERT_TRUE(third);
  press_and_release(test::centre(*third));
  EXPECT_FALSE(editor->form_fields.list_at);
  // The choice has to update both the selected index and the result text, which are checked one
  // after the other.
  EXPECT_EQ(std::get<LegacyFormField::DropDown>(field(1).v).selected, 2u);
  EXPECT_EQ(result(1), "Blue");
  EXPECT_EQ(session().undo_depth(), depth + 1);
  frame();
  EXPECT_FALSE(shows("Red"));

  // The keys: the list starts on the entry shown; Up and Return choose the one above.
  click_field(1);
  EXPECT_EQ(editor->form_fields.highlighted, 2u);
  // Up moves the highlight from 2 to 1, and Return in the next frame chooses "Green".
  keys({KeyPress{Key::Up, true, false, {}}});
  keys({KeyPress{Key::Enter, true, false, {}}});
  EXPECT_EQ(result(1), "Green");
  EXPECT_EQ(session().undo_depth(), depth + 2);
  // Escape closes without a change.
  click_field(1);
  keys({KeyPress{Key::Down, true, false, {}}});
  keys({KeyPress{Key::Escape, true, false, {}}});
  EXPECT_FALSE(editor->form_fields.list_at);
  EXPECT_EQ(result(1), "Green");
  // Opening the list and moving the highlight add no undo step; the two steps are the two choices.
  EXPECT_EQ(session().undo_depth(), depth + 2);
}

TEST_F(FormFieldsFrame, TypingIntoATextInputIsOneUndoStep) {
  const std::string before = result(2);
  const std::string body_before = body();
  const auto depth = session().undo_depth();
  click_field(2);
  ASSERT_TRUE(editor->form_fields.typing_at);
  keys({TextInput{"A"}});
  // A letter key arrives as a press and as text. Only the text may add a letter; if the press
  // counted too, "d" would be doubled.
  keys({KeyPress{Key::D, true, false, {}}, TextInput{"d"}, TextInput{"a"}});
  EXPECT_EQ(result(2), "Ada");  // the empty field's en spaces are gone
  // Backspace comes first and makes "Ad" of "Ada"; the text then gives "Adam Smithson", which is
  // cut after eight characters to "Adam Smi".
  keys({KeyPress{Key::Backspace, true, false, {}}, TextInput{"am Smithson"}});
  EXPECT_EQ(result(2), "Adam Smi");  // eight characters at most
  // Three frames of typing with a Backspace among them are still a single step.
  EXPECT_EQ(session().undo_depth(), depth + 1);
  keys({KeyPress{Key::Enter, true, false, {}}});
  EXPECT_FALSE(editor->form_fields.typing_at);
  // After the typing ends, text goes to the document again.
  keys({TextInput{"!"}});
  EXPECT_EQ(result(2), "Adam Smi");
  EXPECT_NE(body(), body_before);
  // The first undo takes back the "!" in the document, the second everything typed into the field.
  ASSERT_TRUE(editor->run_command("edit.undo"));
  ASSERT_TRUE(editor->run_command("edit.undo"));
  EXPECT_EQ(result(2), before);
  EXPECT_EQ(session().undo_depth(), depth);
}

TEST_F(FormFieldsFrame, APressElsewhereOrACaretMoveEndsTheTyping) {
  click_field(2);
  keys({TextInput{"x"}});
  ASSERT_TRUE(editor->form_fields.typing_at);
  // The Left key is not part of the typing: it moves the caret, and the typing is over after the
  // frame that follows.
  keys({KeyPress{Key::Left, true, false, {}}});
  frame();
  EXPECT_FALSE(editor->form_fields.typing_at);
  click_field(2);
  ASSERT_TRUE(editor->form_fields.typing_at);
  // Pressing another field counts as a press elsewhere, so the typing ends here too.
  click_field(0);
  EXPECT_FALSE(editor->form_fields.typing_at);
  // The second round typed nothing, and starting and ending it left the text of the first round
  // alone.
  EXPECT_EQ(result(2), "x");
}

}  // namespace
}  // namespace tavix::word::ui
