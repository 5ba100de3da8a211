// The SmartArt text pane button's placement and click, and typing into a
// selected diagram.
#include <gtest/gtest.h>

#include <memory>

#include "word/doc/drawing.h"
#include "word/ui/canvas/keyboard.h"
#include "word/ui/objects/object_smart_art.h"
#include "word/ui/editor.h"
#include "word/engine/tests/session_door.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word::ui {
namespace {

// An editor over "ab" with a diagram of the given items inserted at the
// start and selected.
std::unique_ptr<Editor> editor_with_diagram(JsonValue items) {
  // The two letters of the body sit after the diagram once it is inserted at offset 0. An object
  // takes three offsets, so "a" then begins at offset 3 and the paragraph ends at offset 5.
  auto editor = std::make_unique<Editor>(std::make_unique<Session>(Document::from_plain_text("ab")));
  Session& s = *editor->session;
  s.set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 0)));
  JsonValue args = JsonValue::object();
  // A null value leaves the argument out altogether, so the command chooses the diagram's items
  // itself. Tests that check texts pass their own array, in which a leading tab puts an item one
  // level down.
  if (!items.is_null()) args["items"] = std::move(items);
  EXPECT_TRUE(s.execute("insert.smartArt", args));
  return editor;
}

std::vector<SmartArtItem> diagram_items(const Editor& editor) {
  // The items are read through the selection. If the diagram were no longer selected the result
  // would be empty, and the tests that index it directly depend on the selection having lasted.
  auto spec = editor.session->selected_smart_art();
  return spec ? spec->items : std::vector<SmartArtItem>{};
}

TEST(SmartArtTextPane, ItemsArguments) {
  const std::vector<SmartArtItem> items = {{"A", 0}, {"B", 1}};
  // The item at the given index gets the new text but keeps its level, and the others are passed
  // on unchanged. An empty text keeps its item, and an index into an empty list adds nothing.
  EXPECT_EQ(smart_art_items_args(items, 0, "At"), JsonValue::parse(R"({"items": [{"text": "At", "level": 0},
                                                                     {"text": "B", "level": 1}]})"));
  EXPECT_EQ(smart_art_items_args(items, 1, ""), JsonValue::parse(R"({"items": [{"text": "A", "level": 0},
                                                                   {"text": "", "level": 1}]})"));
  EXPECT_EQ(smart_art_items_args({}, 0, "x"), JsonValue::parse(R"({"items": []})"));
}

TEST(SmartArtTextPane, ButtonCorner) {
  const std::vector<Box> pages = {{20, 30, 1244, 1614}, {20, 1650, 1244, 3234}};
  const Box visible{0, 0, 800, 600};
  // The corner lies 28 pixels left of the frame's left edge and 14 above its middle, and neither
  // distance grows with the zoom. For the first row x is 20 + 2 * 100 - 28 = 192 and y is 30 + 2 *
  // (50 + 100 / 2) - 14 = 216. A top of 242 gives y = 600, still on the visible edge, while 243
  // gives 602.
  const auto corner = [&](const auto& frame, const auto& zoom) {
    return smart_art_button_corner(frame, pages, zoom, visible);
  };
  expect_calls<ObjectFrame, float, std::optional<std::pair<float, float>>>(corner, {
      {{0, 100, 50, 80, 100}, 2, std::pair{192.0f, 216.0f}},
      {{0, 3, 50, 80, 100}, 2, std::nullopt},            // closer than 28 pt to the canvas's left edge
      {{0, 4, 50, 80, 100}, 2, std::pair{0.0f, 216.0f}},  // edges included
      {{0, 10, 0, 80, 28}, 1, std::pair{2.0f, 30.0f}},
      {{0, 100, 242, 80, 100}, 2, std::pair{192.0f, 600.0f}},
      {{0, 100, 243, 80, 100}, 2, std::nullopt},
      {{1, 100, 50, 80, 100}, 2, std::nullopt},         // below the visible rectangle
      {{2, 100, 50, 80, 100}, 2, std::nullopt},         // no such page box
  });
}

TEST(SmartArtTextPane, ButtonOnlyBesideASelectedDiagram) {
  auto editor = editor_with_diagram(JsonValue());
  auto frame = selected_object_frame(*editor->session);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->page, 0u);
  EXPECT_FLOAT_EQ(frame->width, 432);
  const std::vector<Box> pages = {{100, 0, 100 + 612, 792}};
  const Box visible{0, 0, 2000, 2000};
  auto corner = smart_art_frame_button(*editor, pages, 1, visible);
  ASSERT_TRUE(corner);
  EXPECT_FLOAT_EQ(corner->first, 100 + frame->x - 28);
  EXPECT_FLOAT_EQ(corner->second, frame->y + frame->height / 2 - 14);
  smart_art_text_pane_clicked(*editor);
  EXPECT_TRUE(editor->session->view().smart_art_pane);

  // Offset 5 is the end of the paragraph, past the diagram's three offsets and the two letters, so
  // the diagram is no longer selected.
  editor->session->set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 5)));
  EXPECT_FALSE(smart_art_frame_button(*editor, pages, 1, visible)) << "nothing selected";
  // Offset 3 is just behind the diagram. The chart goes in there and becomes the selected object,
  // which shows that a selected object of another kind gets no button.
  editor->session->set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 3)));
  ASSERT_TRUE(editor->session->execute("insert.chart", JsonValue{{"type", "bar"}}));
  EXPECT_FALSE(smart_art_frame_button(*editor, pages, 1, visible)) << "a chart is selected";
}

TEST(SmartArtTextPane, TypingGoesIntoTheFirstItemAndJoinsItsUndoStep) {
  auto editor = editor_with_diagram(JsonValue::array({"A", "\tB"}));
  Session& s = *editor->session;
  // Read after the insertion, so that the step made by inserting the diagram is not counted with
  // the typing.
  const auto depth = s.undo_depth();
  EXPECT_TRUE(smart_art_type_text(*editor, "t"));
  EXPECT_EQ(diagram_items(*editor), (std::vector<SmartArtItem>{{"At", 0}, {"B", 1}}));
  EXPECT_TRUE(s.view().smart_art_pane);
  EXPECT_EQ(s.undo_depth(), depth + 1) << "the first typing makes its own step";
  EXPECT_EQ(editor->smart_art_typing.item, 0u);
  EXPECT_EQ(editor->smart_art_typing.typed_item, 0u);
  EXPECT_TRUE(smart_art_type_text(*editor, "u"));
  EXPECT_EQ(diagram_items(*editor)[0].text, "Atu");
  EXPECT_EQ(s.undo_depth(), depth + 1) << "later typing into the same item joins it";
  // Since "t" and "u" share one step, a single undo goes from "Atu" straight back to "A". The
  // diagram itself stays, because its insertion is an earlier step.
  ASSERT_TRUE(s.undo_step());
  EXPECT_EQ(diagram_items(*editor)[0].text, "A");

  // Setting the item by hand stands for a text pane whose current item is the second one, so the
  // text goes to "B" and no longer to the first item.
  editor->smart_art_typing.item = 1;
  EXPECT_TRUE(smart_art_type_text(*editor, "x"));
  EXPECT_EQ(diagram_items(*editor)[1].text, "Bx");
  editor->smart_art_typing.item = 9;
  EXPECT_TRUE(smart_art_type_text(*editor, "y"));
  EXPECT_EQ(diagram_items(*editor)[0].text, "Ay") << "an index past the items types into the first";
}

TEST(SmartArtTextPane, TheKeyboardOffersTypedAndComposedTextToTheDiagram) {
  auto editor = editor_with_diagram(JsonValue::array({"A", "\tB"}));
  // Taken after the diagram is in place, so whatever the diagram adds to the story text is on both
  // sides of the comparison.
  const std::string body = editor->session->document().story_text(StoryRef::body());
  // Both events arrive in one call and are handled in order, "A" becoming "At" and then "Atu".
  handle_canvas_keys(*editor, {TextInput{"t"}, ImeCommit{"u"}}, {});
  EXPECT_EQ(diagram_items(*editor), (std::vector<SmartArtItem>{{"Atu", 0}, {"B", 1}}));
  EXPECT_EQ(editor->session->document().story_text(StoryRef::body()), body) << "nothing typed into the document";
}

TEST(SmartArtTextPane, TypingWithoutADiagramOrItems) {
  {
    auto editor = std::make_unique<Editor>(std::make_unique<Session>(Document::from_plain_text("ab")));
    // False tells the caller that the text was not taken. Neither the document nor the pane
    // changes, so the text is still free to be typed elsewhere.
    EXPECT_FALSE(smart_art_type_text(*editor, "t"));
    EXPECT_FALSE(editor->session->view().smart_art_pane);
    EXPECT_EQ(editor->session->document().story_text(StoryRef::body()), "ab");
  }
  {
    auto editor = std::make_unique<Editor>(std::make_unique<Session>(Document::from_plain_text("ab")));
    Session& s = *editor->session;
    // The diagram is built by hand with an empty spec and put straight into the document, which
    // gives a diagram that has no items at all.
    InlineObject::Graphic obj;
    obj.w = obj.h = 100;
    Graphic g;
    g.kind = GraphicKind::Diagram;
    g.smart_art = SharedBox<SmartArtSpec>::make(SmartArtSpec{});
    obj.graphic = SharedBox<Graphic>::make(g);
    const Pos p = Pos::body_start_of_block(0, 0);
    ASSERT_TRUE(s.state().document.insert_object(p, InlineObject(obj), CharProps{}));
    // Inserting into the document directly selects nothing, so the selection is laid over the
    // object's three offsets here.
    Pos end = p;
    end.off += 3;
    s.set_selection(Selection{p, end});
    const auto depth = s.undo_depth();
    EXPECT_TRUE(smart_art_type_text(*editor, "t")) << "taken, though there is no item to type into";
    EXPECT_FALSE(s.view().smart_art_pane) << "nothing is sent";
    EXPECT_EQ(s.undo_depth(), depth);
  }
}

}  // namespace
}  // namespace tavix::word::ui
