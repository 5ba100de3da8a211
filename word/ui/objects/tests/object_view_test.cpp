// Objects on the canvas in the headless frame harness: a click selects,
// the frame and handles are drawn, drags move, resize and turn the object
// in one undo step, guides snap a moved edge, Escape lets go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "word/engine/params.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/objects/crop_view.h"
#include "word/ui/objects/object_view.h"
#include "word/ui/editor.h"
#include "word/ui/canvas/menus.h"
#include "word/ui/ribbon/ribbon_view.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/harness.h"
#include "word/ui/objects/text_box_link.h"
#include "word/ui/objects/object_smart_art.h"

namespace tavix::word::ui {
namespace {

// Runs the editor's canvas frame by frame without a window and records what is painted. A test
// prepares the document through commands, draws with settle() so that layout, page boxes and scale
// exist, sends pointer or key frames, and then reads the session or the recorded paint calls.
struct ObjectCanvasFixture : test::EditorFixture, test::CanvasFrames {
  test::RecordingPainter painter;

  // The arguments of `caret.set` to offset `off` of body paragraph `paragraph`.
  static JsonValue at_body(std::uint32_t paragraph, std::uint64_t off) {
    // The path is the paragraph's index within the body story, and the offset counts from the
    // start of that paragraph.
    return JsonValue{{"pos", {{"story", "body"}, {"path", {paragraph}}, {"off", off}}}};
  }
  // Runs command `id` with the caret at the start of body paragraph `paragraph`.
  void run_at(std::uint32_t paragraph, std::string_view id, const JsonValue& args) {
    EXPECT_TRUE(session().execute("caret.set", at_body(paragraph, 0)));
    auto r = session().execute(id, args);
    EXPECT_TRUE(r) << (r ? "" : r.error().display());
  }

  // Leaves eight numbered lines in paragraphs 0 to 7 and an empty paragraph after them. The tests
  // address these paragraphs by index, so changing the count or the order moves their anchors. One
  // test calls this again to start over with a new document.
  void SetUp() override {
    make("");
    for (int i = 0; i < 8; ++i) {
      ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", "Una riga di testo " + std::to_string(i)}}));
      ASSERT_TRUE(session().execute("text.newParagraph", JsonValue::object()));
    }
    cache = std::make_unique<PageTextureCache>(&textures);
  }
  // A shape of 100 x 60 points in the second paragraph, floating when asked.
  Pos add_shape(std::string_view wrap, std::string_view kind = "rectangle", std::uint32_t paragraph = 1) {
    run_at(paragraph, "insert.shape", JsonValue{{"kind", kind}, {"width", 100}, {"height", 60}});
    auto sel = session().selected_object();
    EXPECT_TRUE(sel);
    if (!sel) return {};
    // A new shape is already inline, so for "inline" no wrap command is sent.
    if (wrap != "inline") {
      auto w = session().execute("arrange.wrap", JsonValue{{"wrap", wrap}});
      EXPECT_TRUE(w) << (w ? "" : w.error().display());
    }
    // The position is read again after the wrap command, because changing the wrap may move the
    // object's anchor and the earlier position would then point elsewhere.
    Pos pos = session().selected_object()->pos;
    // Moving the caret to another paragraph deselects the shape. Tests can therefore start with
    // nothing selected and show that a click is what selects it.
    EXPECT_TRUE(session().execute("caret.set", at_body(5, 2)));
    return pos;
  }
  CanvasFrameResult frame(CanvasFrame f = {}) {
    // The recorder is emptied first, so counts and searches in painter.calls concern the latest
    // frame alone. Pointers into the list do not outlast the next frame.
    painter.calls.clear();
    return show_canvas(*editor, painter, *cache, next_frame(f, {0, 0, 1000, 700}));
  }
  CanvasFrameResult at(std::pair<float, float> p, bool pressed, bool down, bool released, Modifiers mods = {}) {
    CanvasFrame f;
    // One pointer state makes one frame: a press has pressed and down set, a move while held has
    // down alone, and a release has neither of them but released. The modifiers go into the
    // pointer and into the frame, as both carry them.
    f.pointer = {.pos = p, .pressed = pressed, .down = down, .released = released, .mods = mods, .time = time};
    f.mods = mods;
    return frame(f);
  }
  // Press at `from`, move in steps to `to`, release there.
  void drag(std::pair<float, float> from, std::pair<float, float> to, Modifiers mods = {}) {
    // The button goes down at the start and the pointer then travels in quarters. A drag from (0,
    // 0) to (40, 20) passes (10, 5), (20, 10), (30, 15) and (40, 20) before the release at the end
    // point, six frames in total.
    at(from, true, true, false, mods);
    for (int i = 1; i <= 4; ++i)
      at({from.first + (to.first - from.first) * i / 4, from.second + (to.second - from.second) * i / 4}, false, true,
         false, mods);
    at(to, false, false, true, mods);
  }
  void click(std::pair<float, float> p) {
    click_at(p, [&](CanvasFrame f) { frame(f); });
  }
  // A shape as `add_shape` adds it, laid out and selected with a click.
  Pos add_selected_shape(std::string_view wrap) {
    const Pos shape = add_shape(wrap);
    settle();
    click(centre(shape));
    return shape;
  }
  layout::ObjectPlacement placement(const Pos& pos) {
    // Looks the object up in the current layout by its document position. A position that no
    // longer names an object fails the test here and gives an empty placement, so that the caller
    // can go on.
    auto placed = session().layout()->find_object(pos, 0);
    EXPECT_TRUE(placed);
    return placed.value_or(layout::ObjectPlacement{});
  }
  // The screen point of a page point of the object's page.
  std::pair<float, float> screen(const layout::ObjectPlacement& p, float x, float y) {
    // The page boxes and the scale are those of the last drawn frame, so a frame must have been
    // drawn since the last change of zoom. Page points are multiplied by the scale and moved by
    // the page's corner: with a scale of 4/3, x = 30 lands 40 pixels from the page's left edge.
    const Box& b = editor->canvas.page_rects.at(p.page);
    return {b.x0 + x * editor->canvas.scale, b.y0 + y * editor->canvas.scale};
  }
  std::pair<float, float> centre(const Pos& pos) {
    auto p = placement(pos);
    return screen(p, p.item.rect.x + p.item.rect.width / 2, p.item.rect.y + p.item.rect.height / 2);
  }
  // The handle discs drawn this frame (filled in the handle colour).
  std::size_t handle_discs() const { return painter.count_colour(ObjectColours{}.handle_shadow); }
  void select(const Pos& pos) {
    // An object takes three offsets in its paragraph, so a range from its position to three
    // further on selects exactly the object.
    Pos end = pos;
    end.off += 3;
    ASSERT_TRUE(session().execute("select.range", JsonValue{{"anchor", pos_to_json(pos)}, {"focus", pos_to_json(end)}}));
  }
  void place(const Pos& pos, float x, float y) {
    // The arrange command works on the selection, so the object is selected first. It stays
    // selected afterwards, and a test that needs it unselected must move the caret away.
    select(pos);
    ASSERT_TRUE(session().execute("arrange.position", JsonValue{{"x", x}, {"y", y}}));
  }
  // The first frame asks for the page pictures, which are made in the background. Waiting and
  // collecting brings them in, and the second frame draws with them. Without this a test could
  // look at pages whose pictures have not arrived yet.
  void settle() {
    frame();
    cache->wait_idle();
    cache->collect();
    frame();
  }
};

TEST_F(ObjectCanvasFixture, AClickSelectsTheObjectAndDrawsEightHandlesAndTheRotationHandle) {
  const Pos shape = add_shape("square");
  settle();
  EXPECT_FALSE(session().selected_object());
  EXPECT_EQ(handle_discs(), 0u);
  click(centre(shape));
  ASSERT_TRUE(session().selected_object());
  EXPECT_EQ(session().selected_object()->pos.off, shape.off);
  // Drawn again after the click, so that the handles are counted on a frame that began with the
  // object selected.
  frame();
  EXPECT_EQ(handle_discs(), 9u);  // eight resize handles and the rotation handle
  // The frame is drawn at the canvas scale round the object.
  const auto p = placement(shape);
  const auto [x0, y0] = screen(p, p.item.rect.x, p.item.rect.y);
  const auto [x1, y1] = screen(p, p.item.rect.x + p.item.rect.width, p.item.rect.y + p.item.rect.height);
  // The outline is recognised by its accent-coloured stroke whose four edges agree with the
  // object's rectangle, taken through page box and scale, to a hundredth of a pixel.
  bool outlined = false;
  for (const auto& c : painter.calls)
    outlined |= c.kind == "stroke" && c.colour == ObjectColours{}.accent && std::fabs(c.rect.min.x - x0) < 0.01f &&
                std::fabs(c.rect.min.y - y0) < 0.01f && std::fabs(c.rect.max.x - x1) < 0.01f &&
                std::fabs(c.rect.max.y - y1) < 0.01f;
  EXPECT_TRUE(outlined);
}

TEST_F(ObjectCanvasFixture, AnInlineObjectIsSelectedByAClickToo) {
  const Pos shape = add_selected_shape("inline");
  ASSERT_TRUE(session().selected_object());
  EXPECT_EQ(session().selected_object()->pos.off, shape.off);
}

TEST_F(ObjectCanvasFixture, TheSmallFrameOffersOnlyItsCorners) {
  // 100 x 60 points at 40 %: 32 screen points high, so no left and right handles.
  const Pos shape = add_shape("square");
  // The zoom is set before the frames of settle(), so the click below is worked out from the new
  // scale and not from the old one.
  session().set_zoom(0.4f, std::string());
  settle();
  click(centre(shape));
  frame();
  // These two checks guard the premise of the test. At about 4/3 * 0.4 pixels a point the frame is
  // 60 points or 32 pixels high and 100 points or 53 pixels wide, which puts 40 between the two.
  ASSERT_LT(placement(shape).item.rect.height * editor->canvas.scale, 40);
  ASSERT_GE(placement(shape).item.rect.width * editor->canvas.scale, 40);
  EXPECT_EQ(handle_discs(), 7u);  // four corners, top and bottom middles, the rotation handle
}

TEST_F(ObjectCanvasFixture, DraggingMovesTheObjectInOneUndoStep) {
  const Pos shape = add_shape("square");
  // With the guides on, an edge near a margin or another object would be pulled there and the
  // distances below would no longer be exact.
  editor->alignment_guides = false;
  settle();
  click(centre(shape));
  const auto before = placement(shape).item.rect;
  const auto depth = session().undo_depth();
  const auto from = centre(shape);
  // 30 x 20 pixels at 100 % (4/3 pixels a point) are 22.5 x 15 points.
  const float scale = editor->canvas.scale;
  ASSERT_NEAR(scale, 4.f / 3, 0.02f);
  // The distance is 22.5 by 15 points times the actual scale. At exactly 4/3 that is 30 by 20
  // pixels, and if the scale differs slightly the travel in points still holds.
  drag(from, {from.first + 30 * scale * 0.75f, from.second + 20 * scale * 0.75f});
  EXPECT_EQ(session().undo_depth(), depth + 1);
  // The object's position is asked for again through the selection, because a move may anchor it
  // to another paragraph.
  const auto after = placement(session().selected_object()->pos).item.rect;
  EXPECT_NEAR(after.x - before.x, 22.5f, 0.05f);
  EXPECT_NEAR(after.y - before.y, 15.f, 0.05f);
  EXPECT_FLOAT_EQ(after.width, before.width);
}

TEST_F(ObjectCanvasFixture, TheOutlineFollowsThePointerUntilTheRelease) {
  const Pos shape = add_shape("square");
  editor->alignment_guides = false;
  settle();
  click(centre(shape));
  const auto from = centre(shape);
  const auto depth = session().undo_depth();
  // The button is pressed and held but not released, so the frames below look at a drag in
  // progress.
  at(from, true, true, false);
  at({from.first + 40, from.second + 10}, false, true, false);
  at({from.first + 40, from.second + 10}, false, true, false);  // painted on the frame after the move
  ASSERT_TRUE(editor->object_drag);
  EXPECT_TRUE(editor->object_drag->geometry.started);
  EXPECT_EQ(painter.count("polygon"), 1u);  // the translucent outline where it goes
  EXPECT_EQ(session().undo_depth(), depth);  // nothing sent while dragging
}

TEST_F(ObjectCanvasFixture, APressAndReleaseWithoutMovingSendsNothing) {
  const Pos shape = add_selected_shape("square");
  const auto depth = session().undo_depth();
  const auto before = placement(shape).item.rect;
  const auto c = centre(shape);
  // The travel of 2 pixels is too short to start a drag. The press and release then count as a
  // click on an object that was already selected, which leaves it selected and makes no undo step.
  drag(c, {c.first + 2, c.second});
  EXPECT_EQ(session().undo_depth(), depth);
  EXPECT_EQ(placement(shape).item.rect, before);
  EXPECT_TRUE(session().selected_object());
}

// Each case drags one handle by a distance in points and compares the new size and the shift of
// the top left corner. Handles on the right or the bottom leave that corner alone, and those on
// the left or the top carry it along.
TEST_F(ObjectCanvasFixture, ResizingFromEachCorner) {
  struct Case {
    FrameHandle handle;
    float dx, dy;  // points
    float width, height, x_shift, y_shift;
  };
  // From 100 x 60, the top right handle dragged by (10, 20) makes the frame 110 wide and, with its
  // top edge 20 lower, 40 high. In the last row the width would be 100 - 200 = -100 and is held at
  // 4.
  const Case cases[] = {
      {{1, 1}, 20, 10, 120, 70, 0, 0},
      {{-1, -1}, -20, -10, 120, 70, -20, -10},
      {{1, -1}, 10, 20, 110, 40, 0, 20},
      {{1, 0}, -200, 0, 4, 60, 0, 0},  // never below the smallest size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.handle.hx) << "," << int(c.handle.hy));
    // Every case starts from a new document, so that its shape is again 100 x 60 and the undo
    // depth is not affected by the case before.
    SetUp();
    const Pos shape = add_shape("square");
    editor->alignment_guides = false;
    settle();
    click(centre(shape));
    const auto p = placement(shape);
    const auto r = p.item.rect;
    // Maps the handle's -1, 0 and 1 to 0, one half and 1 of the width or height, so (1, 0) grabs
    // the middle of the right edge.
    const auto grab = screen(p, r.x + (c.handle.hx + 1) / 2.f * r.width, r.y + (c.handle.hy + 1) / 2.f * r.height);
    const auto depth = session().undo_depth();
    const float s = editor->canvas.scale;
    drag(grab, {grab.first + c.dx * s, grab.second + c.dy * s});
    EXPECT_EQ(session().undo_depth(), depth + 1);
    const auto after = placement(session().selected_object()->pos).item.rect;
    EXPECT_NEAR(after.width, c.width, 0.05f);
    EXPECT_NEAR(after.height, c.height, 0.05f);
    EXPECT_NEAR(after.x - r.x, c.x_shift, 0.05f);
    EXPECT_NEAR(after.y - r.y, c.y_shift, 0.05f);
  }
}

TEST_F(ObjectCanvasFixture, ShiftKeepsAShapesProportionsOnACorner) {
  const Pos shape = add_selected_shape("square");
  const auto p = placement(shape);
  const auto r = p.item.rect;
  const auto grab = screen(p, r.x + r.width, r.y + r.height);
  const float s = editor->canvas.scale;
  Modifiers shift;
  shift.shift = true;
  // The pointer asks for 150 / 100 = 1.5 times the width but only 65 / 60, about 1.08 times the
  // height. The larger factor is used for both, which gives 150 x 90.
  drag(grab, {grab.first + 50 * s, grab.second + 5 * s}, shift);
  const auto after = placement(session().selected_object()->pos).item.rect;
  EXPECT_NEAR(after.width, 150, 0.05f);
  EXPECT_NEAR(after.height, 90, 0.05f);
}

TEST_F(ObjectCanvasFixture, TheRotationHandleTurnsTheObject) {
  const Pos shape = add_selected_shape("square");
  const auto p = placement(shape);
  const auto r = p.item.rect;
  const auto c = centre(shape);
  const float s = editor->canvas.scale;
  // The rotation handle sits above the middle of the top edge, 22 screen pixels away whatever the
  // scale.
  const std::pair<float, float> handle{c.first, screen(p, 0, r.y).second - 22};
  // The distance from the centre to the handle, at a scale of 4/3 about 40 pixels for half the
  // height plus 22. Keeping it for the end point moves the pointer along a circle round the
  // centre.
  const float reach = std::hypot(handle.first - c.first, handle.second - c.second);
  const auto depth = session().undo_depth();
  // To the upper right at 45 degrees from the centre.
  drag(handle, {c.first + reach / std::sqrt(2.f), c.second - reach / std::sqrt(2.f)});
  EXPECT_EQ(session().undo_depth(), depth + 1);
  EXPECT_NEAR(placement(session().selected_object()->pos).item.spin.angle, 45, 0.01f);
  (void)s;
  // The turned frame is drawn as four lines, its handles turned with it.
  frame();
  EXPECT_EQ(handle_discs(), 9u);
  EXPECT_GE(painter.count("line"), 4u);
}

TEST_F(ObjectCanvasFixture, TheRotationPreviewShowsTheAngle) {
  const Pos shape = add_selected_shape("square");
  const auto p = placement(shape);
  const auto c = centre(shape);
  const std::pair<float, float> handle{c.first, screen(p, 0, p.item.rect.y).second - 22};
  at(handle, true, true, false);
  // The angle is measured clockwise from straight up, where the handle starts, so a pointer level
  // with the centre on its right stands for 90 degrees.
  at({c.first + 200, c.second}, false, true, false);  // straight to the right
  // The same pointer state is sent once more, because the preview is painted on the frame after
  // the move and the label is searched for in the last frame.
  at({c.first + 200, c.second}, false, true, false);
  bool label = false;
  for (const auto& call : painter.calls) label |= call.kind == "text" && call.text == "90\u00B0";
  EXPECT_TRUE(label);
}

TEST_F(ObjectCanvasFixture, GuidesSnapAMovedEdgeToThePageMargin) {
  const Pos shape = add_shape("square");
  ASSERT_TRUE(editor->alignment_guides);
  settle();
  click(centre(shape));
  const auto p = placement(shape);
  // The left margin is the left edge of the page's body area, in page points like the object's
  // rectangle.
  const float margin = session().layout()->pages[p.page].body.x;
  const float s = editor->canvas.scale;
  // Bring the left edge 3 points right of the margin: within the 6-pixel pull.
  const float travel = margin + 3 - p.item.rect.x;
  const auto c = centre(shape);
  at(c, true, true, false);
  at({c.first + travel * s, c.second + 1}, false, true, false);
  at({c.first + travel * s, c.second + 1}, false, true, false);
  ASSERT_TRUE(editor->object_drag);
  EXPECT_NEAR(editor->object_drag->geometry.preview_rect.x, margin, 0.01f);
  EXPECT_EQ(painter.count_colour(ObjectColours{}.guide), 0u);  // guides are lines
  // The painter's count by colour does not take lines in, as the check above shows, so lines in
  // the guide colour are counted by hand.
  std::size_t guide_lines = 0;
  for (const auto& call : painter.calls) guide_lines += call.kind == "line" && call.colour == ObjectColours{}.guide;
  EXPECT_GE(guide_lines, 1u);
  at({c.first + travel * s, c.second + 1}, false, false, true);
  EXPECT_NEAR(placement(session().selected_object()->pos).item.rect.x, margin, 0.05f);
  // With Alt held the frame goes where the pointer says.
  const auto q = placement(session().selected_object()->pos);
  const auto c2 = centre(session().selected_object()->pos);
  Modifiers alt;
  alt.alt = true;
  drag(c2, {c2.first + 4 * s, c2.second}, alt);
  EXPECT_NEAR(placement(session().selected_object()->pos).item.rect.x, q.item.rect.x + 4, 0.05f);
}

TEST_F(ObjectCanvasFixture, EscapeDropsTheDragAndThenTheSelection) {
  const Pos shape = add_selected_shape("square");
  const auto before = placement(shape).item.rect;
  const auto depth = session().undo_depth();
  const auto c = centre(shape);
  at(c, true, true, false);
  at({c.first + 50, c.second + 50}, false, true, false);
  CanvasFrame esc;
  // The button is still held and the pointer has not moved, so Escape is the one thing that can
  // end the drag in this frame.
  esc.pointer = {.pos = std::pair{c.first + 50, c.second + 50}, .down = true, .time = time};
  esc.keys = {KeyPress{Key::Escape}};
  frame(esc);
  EXPECT_FALSE(editor->object_drag);
  // The release comes after the drag has been dropped. It must neither move the object nor make an
  // undo step, and the selection must survive it.
  at({c.first + 50, c.second + 50}, false, false, true);
  EXPECT_EQ(session().undo_depth(), depth);
  EXPECT_EQ(placement(shape).item.rect, before);
  ASSERT_TRUE(session().selected_object());
  // Escape again: the object is no longer selected and no frame is drawn.
  CanvasFrame again;
  // With no drag left to drop, the same key now acts on the selection.
  again.keys = {KeyPress{Key::Escape}};
  frame(again);
  EXPECT_FALSE(session().selected_object());
  frame();
  EXPECT_EQ(handle_discs(), 0u);
}

TEST_F(ObjectCanvasFixture, AClickInTheTextLeavesTheObject) {
  const Pos shape = add_selected_shape("square");
  ASSERT_TRUE(session().selected_object());
  // The target is a place in paragraph 6, taken from the layout's caret box. The click goes half a
  // point to the right of the caret and to half its height, so it falls on the line of text and
  // away from the shape.
  auto box = session().layout()->caret_box(Pos{StoryRef::body(), {6}, 3}, 0);
  ASSERT_TRUE(box);
  const Box page = editor->canvas.page_rects[0];
  click({page.x0 + (box->x + 0.5f) * editor->canvas.scale, page.y0 + (box->y + box->height / 2) * editor->canvas.scale});
  EXPECT_FALSE(session().selected_object());
  EXPECT_EQ(session().selection().focus.path, (IndexPath{6}));
}

TEST_F(ObjectCanvasFixture, ThePointerShowsWhatAPressWouldTake) {
  const Pos shape = add_selected_shape("square");
  const auto p = placement(shape);
  const auto r = p.item.rect;
  struct Case {
    float fx, fy;  // fractions of the frame
    PointerShape shape;
  };
  // The points are fractions of the frame, so (0, 0) is the top left corner and (1, 0.5) the
  // middle of the right edge. Opposite corners share a diagonal and so the same resize pointer.
  const Case cases[] = {
      {0.5f, 0.5f, PointerShape::move},         {0, 0, PointerShape::resize_nwse},
      {1, 1, PointerShape::resize_nwse},        {1, 0, PointerShape::resize_nesw},
      {0.5f, 0, PointerShape::resize_vertical}, {1, 0.5f, PointerShape::resize_horizontal},
  };
  for (const Case& c : cases) {
    CanvasFrame f;
    // The pointer rests there with no button down, so the shape reported is that of hovering.
    f.pointer.pos = screen(p, r.x + c.fx * r.width, r.y + c.fy * r.height);
    EXPECT_EQ(frame(f).pointer_shape, c.shape) << c.fx << "," << c.fy;
  }
  CanvasFrame above;
  // The place of the rotation handle, 22 pixels above the middle of the top edge, lies outside the
  // frame and has a pointer of its own.
  above.pointer.pos = std::pair{centre(shape).first, screen(p, 0, r.y).second - 22};
  EXPECT_EQ(frame(above).pointer_shape, PointerShape::crosshair);
}

TEST_F(ObjectCanvasFixture, CtrlDragCopiesTheObject) {
  const Pos shape = add_shape("square");
  editor->alignment_guides = false;
  settle();
  click(centre(shape));
  // The objects are counted before the drag, since the copy is recognised by the list growing by
  // one while the original stays.
  const auto count = session().selection_pane_objects().size();
  const auto c = centre(shape);
  drag(c, {c.first + 60, c.second + 40}, Modifiers::ctrl_key());
  EXPECT_EQ(session().selection_pane_objects().size(), count + 1);
}

TEST_F(ObjectCanvasFixture, TheTextPaneButtonBesideADiagramOpensThePane) {
  ASSERT_TRUE(session().execute("caret.set", at_body(2, 0)));
  ASSERT_TRUE(session().execute("insert.smartArt", JsonValue::object()));
  ASSERT_TRUE(session().selected_smart_art());
  settle();
  frame();
  const auto framed = selected_object_frame(session());
  ASSERT_TRUE(framed);
  const Box& page = editor->canvas.page_rects[framed->page];
  const float s = editor->canvas.scale;
  // The same corner as smart_art_button_corner gives: the frame's place is scaled, while the 28
  // and 14 pixels are not.
  const std::pair<float, float> corner{page.x0 + s * framed->x - 28, page.y0 + s * (framed->y + framed->height / 2) - 14};
  // The button is recognised by the popup fill of the light palette together with its top left
  // corner, as other things may be filled in the same colour.
  const ImU32 fill = UiPalette::light().popup_fill;
  bool drawn = false;
  for (const auto& c : painter.calls)
    drawn |= c.kind == "fill" && c.colour == fill && std::fabs(c.rect.min.x - corner.first) < 0.01f &&
             std::fabs(c.rect.min.y - corner.second) < 0.01f;
  EXPECT_TRUE(drawn);
  EXPECT_EQ(handle_discs(), 0u);  // a diagram's frame has no handles
  EXPECT_EQ(painter.count_colour(ObjectColours{}.handle_fill), 1u);  // only the button
  EXPECT_FALSE(session().view().smart_art_pane);
  // A point 12 pixels inside the corner falls on the button. The click must reach the button and
  // not the text beneath it, which would take the selection away from the diagram.
  click({corner.first + 12, corner.second + 12});
  EXPECT_TRUE(session().view().smart_art_pane);
  EXPECT_TRUE(session().selected_smart_art());  // still selected
}

// The connector starts free at both ends. Its lower right end is dragged to the rectangle's left
// side, then the document is asked which ends are attached, and last the rectangle is moved to see
// the connector follow.
TEST_F(ObjectCanvasFixture, DraggingAConnectorsEndGluesItToAShapeNearby) {
  const Pos target = add_shape("inFrontOfText", "rectangle", 1);
  const Pos wire = add_shape("inFrontOfText", "straightConnector", 3);
  // Both objects lie at y = 200 with a gap between them: the connector runs from x = 60 to 160 and
  // the rectangle begins at 300. The connector is placed second and so stays selected.
  place(target, 300, 200);
  place(wire, 60, 200);
  settle();
  // The selected connector shows its two ends, free ones hollow.
  frame();
  const ImU32 hollow = ObjectColours{}.handle_fill;
  EXPECT_EQ(painter.count_colour(hollow), 2u);
  EXPECT_EQ(handle_discs(), 0u);  // no frame handles for a connector
  const auto t = placement(target);
  const auto w = placement(wire);
  // The connector's far end is the lower right corner of its 100 x 60 rectangle, at (160, 260) on
  // the page.
  const auto end = screen(w, w.item.rect.x + 100, w.item.rect.y + 60);
  // The left middle of the rectangle, missed by 3 points: the engine glues it there.
  const auto site = screen(t, t.item.rect.x + 3, t.item.rect.y + t.item.rect.height / 2 + 1);
  CanvasFrame hover;
  hover.pointer.pos = end;
  EXPECT_EQ(frame(hover).pointer_shape, PointerShape::crosshair);
  const auto depth = session().undo_depth();
  at(end, true, true, false);
  at(site, false, true, false);
  // A second frame at the same point, since the moving end is painted as attached on the frame
  // after the pointer got there.
  at(site, false, true, false);
  EXPECT_EQ(painter.count_colour(ObjectColours{}.accent), 1u);  // the moving end, filled: it will snap
  at(site, false, false, true);
  EXPECT_EQ(session().undo_depth(), depth + 1);
  // The attachment is read from the document and not from the drawing. The end that was dragged
  // has one now, and the end that was not touched must still be free.
  const auto* shape = session().document().paragraph_at(wire)->object_at(wire.off)->as<InlineObject::Shape>();
  ASSERT_TRUE(shape && shape->extra);
  EXPECT_TRUE(shape->extra->end.has_value());
  EXPECT_FALSE(shape->extra->start.has_value());
  // The glued end follows its shape when the shape moves.
  const auto before = placement(wire).item.rect;
  // The guides are turned off so that the rectangle moves by the full distance and is not held
  // back by an edge nearby.
  editor->alignment_guides = false;
  click(centre(target));
  const auto c = centre(target);
  drag(c, {c.first + 0, c.second + 40});
  const auto after = placement(wire).item.rect;
  EXPECT_NE(after, before);
}

// An arrow key moves the selected object by 6 points, and by 1 with Ctrl or Alt held, while Shift
// changes nothing. Each press is an undo step of its own.
TEST_F(ObjectCanvasFixture, ArrowKeysNudgeTheSelectedObject) {
  const Pos shape = add_shape("square");
  // Keys go to the canvas while it has the focus. No click is made here that could give it the
  // focus, so it is set by hand.
  editor->canvas.has_focus = true;
  select(shape);
  struct Case {
    Key key;
    Modifiers mods;
    float dx, dy;
  };
  Modifiers alt, shift;
  alt.alt = true;
  shift.shift = true;
  const Case cases[] = {
      {Key::Right, {}, 6, 0}, {Key::Down, {}, 0, 6},           {Key::Left, alt, -1, 0},
      {Key::Up, Modifiers::ctrl_key(), 0, -1}, {Key::Right, shift, 6, 0},
  };
  for (const Case& c : cases) {
    // The cases work on the same shape one after the other, so the starting place and the undo
    // depth are read again each time.
    const auto before = placement(shape).item.rect;
    const auto depth = session().undo_depth();
    CanvasFrame f;
    f.keys = {KeyPress{c.key, true, false, c.mods}};
    frame(f);
    ASSERT_TRUE(session().selected_object());
    EXPECT_EQ(session().undo_depth(), depth + 1);
    const auto after = placement(session().selected_object()->pos).item.rect;
    EXPECT_NEAR(after.x - before.x, c.dx, 0.01f) << int(c.key);
    EXPECT_NEAR(after.y - before.y, c.dy, 0.01f) << int(c.key);
  }
}

TEST_F(ObjectCanvasFixture, EnterPutsTheCaretIntoASelectedTextBox) {
  ASSERT_TRUE(session().execute("caret.set", at_body(1, 0)));
  ASSERT_TRUE(session().execute("insert.textBox", JsonValue{{"text", "dentro"}}));
  auto box = session().selected_text_box();
  ASSERT_TRUE(box);
  // Selects the box as an object. Enter then has something to go into, and finding the caret in
  // the box's own story shows that the key put it there.
  select(box->first);
  editor->canvas.has_focus = true;
  CanvasFrame f;
  f.keys = {KeyPress{Key::Enter}};
  frame(f);
  EXPECT_EQ(session().selection().focus.story, StoryRef::of_part(box->second));
  // The caret goes to the end of the text already in the box, so further typing continues it.
  EXPECT_EQ(session().selection().focus, session().document().story_end(StoryRef::of_part(box->second)));
}

TEST_F(ObjectCanvasFixture, TypingWithATextBoxSelectedTypesIntoIt) {
  ASSERT_TRUE(session().execute("caret.set", at_body(1, 0)));
  ASSERT_TRUE(session().execute("insert.textBox", JsonValue{{"text", "dentro"}}));
  auto box = session().selected_text_box();
  ASSERT_TRUE(box);
  const std::string body = session().document().story_text(StoryRef::body());
  // Typed text, an input method's commit and an Alt code all go into the box.
  for (const auto& keys : std::vector<std::vector<KeyEvent>>{
           {TextInput{"!"}},
           {ImeCommit{"?"}},
           {KeyPress{Key::D6, true, false, {.alt = true}}, KeyPress{Key::D5, true, false, {.alt = true}},
            KeyPress{Key::AltLeft, false, false, {.alt = true}}}}) {
    // Typing leaves the caret inside the box, so the box is selected as an object again before
    // each series.
    select(box->first);
    editor->canvas.has_focus = true;
    CanvasFrame f;
    f.keys = keys;
    // The Alt code is the one series of more than one event, and it is the one that needs Alt held
    // in the frame as well as in its key events.
    if (keys.size() > 1) f.mods = {.alt = true};
    frame(f);
    EXPECT_EQ(session().selection().focus.story, StoryRef::of_part(box->second));
  }
  // (AutoCorrect capitalises the box's first word once a sentence ends.)
  const std::string inside = session().document().story_text(StoryRef::of_part(box->second));
  // The first letter is left out of the comparison, so the result holds whether or not it has been
  // capitalised.
  EXPECT_TRUE(inside.ends_with("entro!?A")) << inside;
  EXPECT_EQ(session().document().story_text(StoryRef::body()), body);
}

TEST_F(ObjectCanvasFixture, ARightClickOnAnObjectSelectsItForTheMenu) {
  const Pos shape = add_shape("square");
  settle();
  ASSERT_FALSE(session().selected_object());
  CanvasFrame f;
  // The secondary click is given on its own, without a primary press, so the selection is the work
  // of the right click.
  f.pointer = {.pos = centre(shape), .secondary_clicked = true, .time = time};
  frame(f);
  ASSERT_TRUE(session().selected_object());
  EXPECT_EQ(session().selected_object()->pos.off, shape.off);
  EXPECT_TRUE(editor->canvas.menu_open);
}

TEST_F(ObjectCanvasFixture, AShapeBehindTheTextIsSelectedOnlyWhenDragged) {
  const Pos shape = add_shape("behindText");
  place(shape, 200, 450);  // below the text, where nothing covers it
  // Placing the shape has left it selected, so the caret is moved back into the text for the click
  // below to start from nothing selected.
  ASSERT_TRUE(session().execute("caret.set", at_body(5, 2)));
  editor->alignment_guides = false;
  settle();
  const auto depth = session().undo_depth();
  // A click: the text has it, the shape is not selected.
  click(centre(shape));
  EXPECT_FALSE(session().selected_object());
  EXPECT_FALSE(editor->object_drag);
  EXPECT_EQ(session().undo_depth(), depth);
  // A drag: selected once it moves, then moved by the release.
  const auto before = placement(shape).item.rect;
  const auto c = centre(shape);
  const float s = editor->canvas.scale;
  // The same place as the click, but moved by 20 x 10 points. The shape is taken when the movement
  // starts, and the press must not leave a text selection running.
  drag(c, {c.first + 20 * s, c.second + 10 * s});
  ASSERT_TRUE(session().selected_object());
  EXPECT_FALSE(editor->canvas.selecting);
  EXPECT_EQ(session().undo_depth(), depth + 1);
  const auto after = placement(session().selected_object()->pos).item.rect;
  EXPECT_NEAR(after.x - before.x, 20, 0.05f);
  EXPECT_NEAR(after.y - before.y, 10, 0.05f);
}

TEST_F(ObjectCanvasFixture, ADraggedTextBoxShowsItsTextInItsPicture) {
  editor->host.textures = &textures;
  // The pixels of uploaded textures are kept so that the content of the preview can be read back.
  // The editor is given the same texture store, as the preview is uploaded as a texture.
  textures.keep_pixels = true;
  editor->alignment_guides = false;
  run_at(1, "insert.textBox", JsonValue{{"text", "MMMM MMMM MMMM"}, {"width", 160}, {"height", 80}});
  const Pos box{StoryRef::body(), {1}, 0};
  select(box);
  ASSERT_TRUE(session().execute("arrange.wrap", JsonValue{{"wrap", "square"}}));
  ASSERT_TRUE(session().execute("arrange.bounds", JsonValue{{"page", 0}, {"x", 200}, {"y", 400}}));
  // Changing the wrap and the bounds may move the anchor, so the position is read again before the
  // layout is asked for it.
  const Pos moved = session().selected_object()->pos;
  settle();
  // Pressed on the box's left edge, away from its handles, and moved.
  const auto p = placement(moved);
  // One point inside the left edge and a quarter of the way down lies between the corner handle
  // and the middle one, so the press takes the whole box and not a handle.
  const auto edge = screen(p, p.item.rect.x + 1, p.item.rect.y + p.item.rect.height / 4);
  at(edge, true, true, false);
  at({edge.first + 40, edge.second + 20}, false, true, false);
  ASSERT_TRUE(editor->object_drag && editor->object_drag->preview);
  const auto it = textures.pixels.find(reinterpret_cast<std::uintptr_t>(editor->object_drag->preview.texture()));
  ASSERT_NE(it, textures.pixels.end());
  // Dark pixels well inside the frame: the text, not the outline.
  const auto& px = it->second;
  std::size_t dark = 0;
  // An eighth is left out on every side, so that the box's border cannot be taken for text. A
  // pixel counts when its red, the top byte, is below 100 and its alpha, the low byte, is not
  // zero.
  for (int y = px.height / 8; y < px.height * 7 / 8; ++y)
    for (int x = px.width / 8; x < px.width * 7 / 8; ++x) dark += (px.at(x, y) >> 24) < 100 && (px.at(x, y) & 0xFF) > 0;
  EXPECT_GT(dark, 20u);
  at({edge.first + 40, edge.second + 20}, false, false, true);
}

// ---------------------------------------------------------------- cropping on the page

// A 40 x 20 pixel PNG.
constexpr std::string_view kSmallPng =
    "iVBORw0KGgoAAAANSUhEUgAAACgAAAAUCAIAAABwJOjsAAAAJElEQVR4nGOQqzgxIIhh1OJRi0ctHrV41OJRi0ctHrV45FgMANKERf3299BBAAAAAElFTkSuQmCC";

// Starts each test with one selected, unturned picture of 200 x 100 points at (150, 300) on the
// page, wrapped square and already drawn. Full points on every side make the crop fractions easy
// to follow: 20 points of width are 0.1 and 10 points of height are 0.1.
struct CropCanvasFixture : ObjectCanvasFixture {
  Pos picture;
  void SetUp() override {
    ObjectCanvasFixture::SetUp();
    // The crop view and the drag preview draw pictures of their own, so the editor needs somewhere
    // to upload them.
    editor->host.textures = &textures;
    editor->alignment_guides = false;
    ASSERT_TRUE(session().execute("caret.set", at_body(1, 0)));
    auto r = session().execute("insert.picture", JsonValue{{"data", std::string(kSmallPng)}});
    ASSERT_TRUE(r) << r.error().display();
    picture = Pos{StoryRef::body(), {1}, 0};
    select(picture);
    ASSERT_TRUE(session().selected_object());
    ASSERT_TRUE(session().selected_object()->object.is<InlineObject::Image>());
    ASSERT_TRUE(session().execute("arrange.wrap", JsonValue{{"wrap", "square"}}));
    ASSERT_TRUE(session().execute("arrange.bounds", JsonValue{{"width", 200}, {"height", 100}, {"x", 150}, {"y", 300}}));
    ASSERT_TRUE(session().selected_object());
    // The later calls to image() and side() start from this position, so it must be the one after
    // wrap and bounds have been applied.
    picture = session().selected_object()->pos;  // anchored where it now lies
    settle();
  }
  const InlineObject::Image& image() {
    // The picture is looked up in the document at each call, so a test sees the state after its
    // last command. The position must still name a picture, as the result is used unchecked. Take
    // the reference again after a command and do not keep it.
    const InlineObject* obj = session().document().paragraph_at(picture)->object_at(picture.off);
    return *obj->as<InlineObject::Image>();
  }
  // The screen point of the picture's frame at sides (hx, hy), -1, 0 or +1.
  std::pair<float, float> side(int hx, int hy) {
    const auto p = placement(picture);
    const auto& r = p.item.rect;
    // Here (0, 0) is the centre, (-1, -1) the top left corner and (1, 0) the middle of the right
    // edge.
    return screen(p, r.x + (hx + 1) / 2.f * r.width, r.y + (hy + 1) / 2.f * r.height);
  }
  // The last move of a drag and its release, both at `p`.
  void drag_release(std::pair<float, float> p) {
    at(p, false, true, false);
    at(p, false, false, true);
  }
  void key(Key k) {
    // Keys are handled while the canvas has the focus, so the helper sets it each time.
    editor->canvas.has_focus = true;
    CanvasFrame f;
    f.keys = {KeyPress{k}};
    frame(f);
  }
};

// Checks the crop arithmetic alone, with no canvas. The uncropped size is the visible size divided
// by the part left over, the mark's travel becomes a fraction of that size, and the shift says how
// far the frame's top left corner moves.
TEST(CropGeometry, AMarkDraggedMovesItsSidesWithinTheBounds) {
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    CropFractions crop;
    bool flip_x, flip_y;
    int sx, sy;
    float width, height, dx, dy;
    CropStep want;
  };
  // Taking a crop back out: with 0.2 cut, 80 points are visible of 80 / 0.8 = 100, and -20 points
  // undo the whole 0.2. With 1.5 points visible, one must remain, so 0.5 / 1.5 = 1/3 is cut.
  // Flipping changes which side of the picture is cut but not which edge of the frame moves. A
  // width of 0 gives nothing to divide by, so nothing changes.
  const Case cases[] = {
      {"the right mark in by 20 of 100", {}, false, false, 1, 0, 100, 50, -20, 0, {{0, 0, 0.2f, 0}, 80, 50, 0, 0}},
      {"the left mark in moves the frame", {}, false, false, -1, 0, 100, 50, 10, 0, {{0.1f, 0, 0, 0}, 90, 50, 10, 0}},
      {"the left mark 1000 to the right stops at 0.45", {}, false, false, -1, 0, 100, 50, 1000, 0,
       {{0.45f, 0, 0, 0}, 55, 50, 45, 0}},
      {"a visible part keeps 1 point", {}, false, false, -1, 0, 1.5f, 50, 1000, 0, {{1 / 3.f, 0, 0, 0}, 1, 50, 0.5f, 0}},
      {"a crop taken back out", {0.2f, 0, 0, 0}, false, false, -1, 0, 80, 50, -20, 0, {{0, 0, 0, 0}, 100, 50, -20, 0}},
      {"a fraction already past the bound is not pulled back", {0.45f, 0, 0.3f, 0}, false, false, -1, 0, 25, 50, 5, 0,
       {{0.45f, 0, 0.3f, 0}, 25, 50, 0, 0}},
      {"flipped: the screen-left mark crops the right side", {}, true, false, -1, 0, 100, 50, 10, 0,
       {{0, 0, 0.1f, 0}, 90, 50, 10, 0}},
      {"flipped upside down: the bottom mark crops the top", {}, false, true, 0, 1, 100, 50, 0, -10,
       {{0, 0.2f, 0, 0}, 100, 40, 0, 0}},
      {"a corner mark moves both sides", {}, false, false, 1, 1, 100, 50, -10, -5, {{0, 0, 0.1f, 0.1f}, 90, 45, 0, 0}},
      {"not finite: fractions and travel become 0", {nan, 0.1f, 0, 0}, false, false, 1, 0, 100, 50, nan, 0,
       {{0, 0.1f, 0, 0}, 100, 50, 0, 0}},
      {"an empty picture is left alone", {0.1f, 0, 0, 0}, false, false, 1, 0, 0, 50, -10, 0,
       {{0.1f, 0, 0, 0}, 0, 50, 0, 0}},
  };
  for (const Case& c : cases) {
    // Fractions are compared to 1e-4 and points to 1e-3, since values such as 1/3 and 0.45 have no
    // exact float.
    const CropStep got = crop_resize(c.crop, c.flip_x, c.flip_y, c.sx, c.sy, c.width, c.height, c.dx, c.dy);
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(got.crop.left, c.want.crop.left, 1e-4);
    EXPECT_NEAR(got.crop.top, c.want.crop.top, 1e-4);
    EXPECT_NEAR(got.crop.right, c.want.crop.right, 1e-4);
    EXPECT_NEAR(got.crop.bottom, c.want.crop.bottom, 1e-4);
    EXPECT_NEAR(got.width, c.want.width, 1e-3);
    EXPECT_NEAR(got.height, c.want.height, 1e-3);
    EXPECT_NEAR(got.shift_x, c.want.shift_x, 1e-3);
    EXPECT_NEAR(got.shift_y, c.want.shift_y, 1e-3);
  }
}

// ---------------------------------------------------------------- the dragged picture

// The picture of the crop fixture, its textures' pixels kept.
struct PictureDragFixture : CropCanvasFixture {
  using Call = test::RecordingPainter::Call;
  // The colours are packed with red in the top byte and alpha in the lowest. The picture is one
  // blue throughout, so a single sample tells it from the white page.
  static constexpr std::uint32_t kBlue = 0x1E78C8FF, kWhite = 0xFFFFFFFF;

  void SetUp() override {
    // Must come before the base set-up, because that already draws the pages, and their pixels are
    // to be read as well.
    textures.keep_pixels = true;
    CropCanvasFixture::SetUp();
  }
  // The last image drawn with `texture`, or the page's picture (drawn
  // untinted) when it is null.
  const Call* image_of(ImTextureID texture) const {
    // The search goes on to the end, so of several matches the one painted last is returned. The
    // pointer leads into the recorded calls and is invalid once the next frame has been drawn.
    const Call* found = nullptr;
    for (const Call& c : painter.calls)
      if (c.kind == "image" && (texture ? c.texture == texture : c.colour == 0)) found = &c;
    return found;
  }
  // The colour a drawn image shows at a screen point.
  std::uint32_t colour_at(const Call& image, std::pair<float, float> p) const {
    // Turns the screen point into a fraction of the drawn rectangle and takes the pixel there:
    // halfway across an image 40 pixels wide is column 20. The point must lie inside the image,
    // short of its right and bottom edges. A texture without kept pixels gives 0, which equals
    // neither test colour.
    const auto it = textures.pixels.find(reinterpret_cast<std::uintptr_t>(image.texture));
    if (it == textures.pixels.end()) return 0;
    const float u = (p.first - image.rect.min.x) / (image.rect.max.x - image.rect.min.x);
    const float v = (p.second - image.rect.min.y) / (image.rect.max.y - image.rect.min.y);
    return it->second.at(int(u * float(it->second.width)), int(v * float(it->second.height)));
  }
  // Frames holding the button at `p` until the page pictures asked for
  // have arrived.
  void hold_settled(std::pair<float, float> p) {
    // The first frame lets the canvas ask for pages in the new state, and the last one draws them.
    // The button stays down in both, so the drag is not ended by the waiting.
    at(p, false, true, false);
    cache->wait_idle();
    cache->collect();
    at(p, false, true, false);
  }
};

TEST_F(PictureDragFixture, TheDraggedPictureFollowsThePointerOverThePageWithoutIt) {
  const auto c = side(0, 0);
  frame();
  const Call* page = image_of(nullptr);
  ASSERT_TRUE(page);
  EXPECT_EQ(colour_at(*page, c), kBlue) << "the page shows the picture before the drag";
  // The textures alive before the drag are the starting count. One more during the drag means that
  // the preview is a single upload.
  const std::size_t held = textures.live.size();

  at(c, true, true, false);
  const std::pair<float, float> p{c.first + 60, c.second + 40};
  at(p, false, true, false);
  ASSERT_TRUE(editor->object_drag);
  ASSERT_TRUE(editor->object_drag->preview);
  const ImTextureID preview = editor->object_drag->preview.texture();
  EXPECT_TRUE(textures.is_live(preview));
  EXPECT_EQ(textures.live.size(), held + 1);

  // The page without the picture has to be made anew in the background. Until it has arrived, the
  // old page would still show the picture at its first place.
  hold_settled(p);
  // The picture is drawn translucent, centred where the pointer took its
  // centre, at its own size; no outline stands in for it.
  const Call* drawn = image_of(preview);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->colour, IM_COL32(255, 255, 255, 170));
  const float z = editor->canvas.scale;
  EXPECT_NEAR((drawn->rect.min.x + drawn->rect.max.x) / 2, p.first, 0.5f);
  EXPECT_NEAR((drawn->rect.min.y + drawn->rect.max.y) / 2, p.second, 0.5f);
  EXPECT_NEAR(drawn->rect.max.x - drawn->rect.min.x, 200 * z, 0.5f);
  EXPECT_NEAR(drawn->rect.max.y - drawn->rect.min.y, 100 * z, 0.5f);
  EXPECT_EQ(colour_at(*drawn, p), kBlue);
  EXPECT_EQ(painter.count("polygon"), 0u);
  // The page under it is drawn without the picture.
  page = image_of(nullptr);
  ASSERT_TRUE(page);
  // The picture's old centre is sampled, which is blue before the drag and must be bare page now.
  EXPECT_EQ(colour_at(*page, c), kWhite);

  // Moving on draws the same picture; a new zoom makes it again.
  at({p.first + 10, p.second}, false, true, false);
  ASSERT_TRUE(editor->object_drag);
  EXPECT_EQ(editor->object_drag->preview.texture(), preview);
  session().set_zoom(1.5f, std::string());
  at({p.first + 12, p.second}, false, true, false);
  // A second frame at the new zoom, after which the preview made for the old scale must be gone
  // and the new one in use.
  at({p.first + 14, p.second}, false, true, false);
  ASSERT_TRUE(editor->object_drag);
  const ImTextureID zoomed = editor->object_drag->preview.texture();
  EXPECT_NE(zoomed, preview);
  EXPECT_FALSE(textures.is_live(preview));
  EXPECT_TRUE(textures.is_live(zoomed));

  // The release drops it with the drag.
  at({p.first + 14, p.second}, false, false, true);
  // The preview belongs to the drag, so when the drag ends its texture is freed with it.
  EXPECT_FALSE(editor->object_drag);
  EXPECT_FALSE(textures.is_live(zoomed));
}

TEST_F(PictureDragFixture, ATurnedPictureCoversItsTurnedBoxAndFollowsTheMove) {
  // Turned by a quarter, the 200 x 100 picture covers 100 points across and 200 down, and the
  // preview must have this turned size and not the size of the frame before turning.
  ASSERT_TRUE(session().execute("arrange.rotation", JsonValue{{"degrees", 90}}));
  settle();
  const auto c = side(0, 0);  // the centre stays where it was
  at(c, true, true, false);
  const std::pair<float, float> p{c.first + 50, c.second + 30};
  at(p, false, true, false);
  ASSERT_TRUE(editor->object_drag && editor->object_drag->preview);
  // Drawn once more without moving, so that the preview made in the frame before is among the
  // recorded calls.
  at(p, false, true, false);
  const Call* drawn = image_of(editor->object_drag->preview.texture());
  ASSERT_TRUE(drawn);
  const float z = editor->canvas.scale;
  EXPECT_NEAR(drawn->rect.max.x - drawn->rect.min.x, 100 * z, 0.5f);
  EXPECT_NEAR(drawn->rect.max.y - drawn->rect.min.y, 200 * z, 0.5f);
  EXPECT_NEAR((drawn->rect.min.x + drawn->rect.max.x) / 2, p.first, 0.5f);
  EXPECT_NEAR((drawn->rect.min.y + drawn->rect.max.y) / 2, p.second, 0.5f);
  EXPECT_EQ(colour_at(*drawn, p), kBlue);
  at(p, false, false, true);
}

TEST_F(PictureDragFixture, EscapeFreesThePictureAndAResizeStretchesIt) {
  const auto c = side(0, 0);
  at(c, true, true, false);
  at({c.first + 30, c.second + 30}, false, true, false);
  ASSERT_TRUE(editor->object_drag && editor->object_drag->preview);
  const ImTextureID preview = editor->object_drag->preview.texture();
  CanvasFrame esc;
  esc.pointer = {.pos = std::pair{c.first + 30, c.second + 30}, .down = true, .time = time};
  esc.keys = {KeyPress{Key::Escape}};
  frame(esc);
  EXPECT_FALSE(editor->object_drag);
  EXPECT_FALSE(textures.is_live(preview));
  // The button is let go after Escape has ended the drag, so that the resize below begins with the
  // button up.
  at({c.first + 30, c.second + 30}, false, false, true);

  // A corner of the unturned picture: its picture stretched over the new frame.
  frame();
  // The bottom right corner is pulled outwards by 40 x 20 pixels, in the frame's own proportions
  // of two to one.
  const auto corner = side(1, 1);
  at(corner, true, true, false);
  at({corner.first + 40, corner.second + 20}, false, true, false);
  ASSERT_TRUE(editor->object_drag && editor->object_drag->preview);
  at({corner.first + 40, corner.second + 20}, false, true, false);
  const Call* drawn = image_of(editor->object_drag->preview.texture());
  ASSERT_TRUE(drawn);
  // A reference into the running drag. It is valid until the release below, which ends the drag,
  // so the size is compared before that.
  const ObjectDrag& g = editor->object_drag->geometry;
  const float z = editor->canvas.scale;
  EXPECT_NEAR(drawn->rect.max.x - drawn->rect.min.x, g.preview_rect.width * z, 0.5f);
  EXPECT_NEAR(drawn->rect.max.y - drawn->rect.min.y, g.preview_rect.height * z, 0.5f);
  EXPECT_GT(g.preview_rect.width, 200.f);
  at({corner.first + 40, corner.second + 20}, false, false, true);
  // After the release the live textures are exactly the pages in the cache, so neither of the two
  // previews has been left behind.
  EXPECT_EQ(textures.live.size(), cache->size());
}

TEST_F(CropCanvasFixture, TheCropCommandNeedsOneUnturnedPicture) {
  EXPECT_TRUE(editor->command_enabled("ui.crop"));
  // Turned by a whole turn counts as unturned; by half a degree it does not.
  ASSERT_TRUE(session().execute("arrange.rotation", JsonValue{{"degrees", 360}}));
  auto on = editor->run_command("ui.crop");
  ASSERT_TRUE(on) << on.error();
  EXPECT_EQ(*on, (JsonValue{{"crop", true}}));
  EXPECT_TRUE(editor->command_enabled("ui.crop"));
  // The command is a switch: the second run ends the mode that the first one began, and the
  // returned value tells the new state.
  EXPECT_EQ(*editor->run_command("ui.crop"), (JsonValue{{"crop", false}}));
  EXPECT_FALSE(editor->crop.mode);

  ASSERT_TRUE(session().execute("arrange.rotation", JsonValue{{"degrees", 0.5}}));
  EXPECT_TRUE(editor->command_enabled("ui.crop"));  // offered, and then explains itself
  const auto turned = editor->run_command("ui.crop");
  ASSERT_FALSE(turned);
  EXPECT_EQ(turned.error(),
            "Crop on the page works on unturned pictures: set Rotation to 0° first, or use the crop boxes");
  // The reason is returned to the caller and also shown in the status line, word for word the
  // same.
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, turned.error());
  EXPECT_FALSE(editor->crop.mode);

  const Pos shape = add_shape("square");
  // With a shape selected the command is not offered at all, unlike with a turned picture. Running
  // it in spite of that gives an error of its own.
  select(shape);
  EXPECT_FALSE(editor->command_enabled("ui.crop"));
  const auto no_picture = editor->run_command("ui.crop");
  ASSERT_FALSE(no_picture);
  EXPECT_EQ(no_picture.error(), "select a picture first");
}

// The object's own ribbon tab shows while it is selected: Picture Format
// for a picture (its Size group starts the crop on the page, and the
// context menu's "Size and Crop…" opens it), Shape Format for a shape or a
// text box (its Text group arms the link to another box); neither otherwise.
TEST_F(CropCanvasFixture, ASelectedObjectShowsItsFormatTabWithItsCommands) {
  auto has = [](const std::vector<std::string>& tabs, std::string_view tab) {
    return std::find(tabs.begin(), tabs.end(), tab) != tabs.end();
  };
  auto control = [&](std::string_view tab, std::string_view group, std::string_view command) -> const RibbonControl* {
    // The groups are kept in a static so that the returned pointer stays valid after the lambda
    // ends. The next call replaces them, so a control must be used before another one is looked
    // up.
    static std::vector<RibbonGroupView> groups;
    groups = ribbon_groups(*editor, tab);
    for (const auto& g : groups)
      if (g.name == group)
        for (const auto& c : g.controls)
          if (c.command == command) return &c;
    return nullptr;
  };
  std::vector<std::string> tabs = visible_ribbon_tabs(*editor);
  EXPECT_TRUE(has(tabs, "Picture Format"));
  EXPECT_FALSE(has(tabs, "Shape Format"));
  std::vector<std::string> groups;
  for (const auto& g : ribbon_groups(*editor, "Picture Format")) groups.push_back(g.name);
  EXPECT_EQ(groups, (std::vector<std::string>{"Adjust", "Picture Styles", "Accessibility", "Size"}));
  const RibbonControl* crop = control("Picture Format", "Size", "ui.crop");
  ASSERT_NE(crop, nullptr);
  // Runs the command with the arguments stored in the control, so the test covers what the ribbon
  // offers and not merely the command's name.
  auto on = editor->run_command(crop->command, crop->args);
  ASSERT_TRUE(on) << on.error();
  EXPECT_TRUE(editor->crop.mode);
  ASSERT_TRUE(editor->run_command("ui.crop"));  // off again

  // The flag is needed because the loop would pass without a word if the entry were not in the
  // menu.
  bool size_and_crop = false;
  for (const ContextEntry& e : context_menu_entries(*editor))
    if (e.label == "Size and Crop…") {
      size_and_crop = true;
      run_context_entry(*editor, e);
    }
  ASSERT_TRUE(size_and_crop);
  EXPECT_EQ(editor->ribbon_tab, "Picture Format");

  const Pos shape = add_shape("square");
  select(shape);
  tabs = visible_ribbon_tabs(*editor);
  EXPECT_FALSE(has(tabs, "Picture Format"));
  EXPECT_TRUE(has(tabs, "Shape Format"));
  EXPECT_NE(control("Shape Format", "Shape Styles", "shape.fill"), nullptr);
  for (const ContextEntry& e : context_menu_entries(*editor)) EXPECT_NE(e.label, "Size and Crop…");

  // The caret leaves the shape first, so the text box is put into plain text.
  ASSERT_TRUE(session().execute("caret.set", at_body(0, 0)));
  ASSERT_TRUE(session().execute("insert.textBox", JsonValue{{"text", "dentro"}}));
  auto box = session().selected_text_box();
  ASSERT_TRUE(box);
  select(box->first);
  EXPECT_TRUE(has(visible_ribbon_tabs(*editor), "Shape Format"));
  const RibbonControl* link = control("Shape Format", "Text", "ui.linkTextBox");
  ASSERT_NE(link, nullptr);
  auto armed = editor->run_command(link->command, link->args);
  ASSERT_TRUE(armed) << armed.error();
  EXPECT_EQ(*armed, (JsonValue{{"pending", "link"}}));

  // The caret in plain text, at the end of the first paragraph (its start
  // stands at the box's anchor).
  const auto* first = session().document().paragraph_at(Pos{StoryRef::body(), {0}, 0});
  ASSERT_NE(first, nullptr);
  // The text's size is its end offset, so the caret stands behind the last character, away from
  // the anchor at the start.
  ASSERT_TRUE(session().execute("caret.set", at_body(0, first->text.size())));
  ASSERT_FALSE(session().primary_selected_object());
  tabs = visible_ribbon_tabs(*editor);
  EXPECT_FALSE(has(tabs, "Picture Format"));
  EXPECT_FALSE(has(tabs, "Shape Format"));
}

TEST_F(CropCanvasFixture, TheCropModeShowsTheWholePictureDimmedAndEightMarks) {
  // The picture is cut by 0.2 on the left and narrowed to 160, which is 0.8 of its 200 points. The
  // cut part is thus 40 points wide at an unchanged picture scale.
  select(picture);
  { auto r = session().execute("picture.crop", JsonValue{{"left", 0.2}, {"width", 160}}); ASSERT_TRUE(r) << r.error().display(); }
  settle();
  // The images drawn before the mode starts are those of the pages, so the crop view's own picture
  // shows up as one more.
  const std::size_t pages = painter.count("image");
  ASSERT_TRUE(editor->run_command("ui.crop"));
  frame();
  const CropColours colours;
  // Four corner marks of two bars and four edge marks of one.
  EXPECT_EQ(painter.count_colour(colours.frame), 12u);
  EXPECT_EQ(painter.count_colour(colours.rim), 12u);
  EXPECT_EQ(handle_discs(), 0u);  // not the selection frame's handles
  // The cut-away left part is dimmed: one band, 40 points wide, left of the frame.
  std::vector<Rect> dimmed;
  for (const auto& c : painter.calls)
    if (c.kind == "fill" && c.colour == colours.dim) dimmed.push_back(c.rect);
  ASSERT_EQ(dimmed.size(), 1u);
  const auto left = side(-1, -1);
  EXPECT_NEAR(dimmed[0].max.x, left.first, 0.01);
  EXPECT_NEAR(dimmed[0].max.x - dimmed[0].min.x, 40 * editor->canvas.scale, 0.01);
  // The picture is drawn into it, uploaded once and kept.
  EXPECT_EQ(painter.count("image"), pages + 1);
  // A second frame in the same state must not upload the picture again.
  const auto uploads = textures.uploads;
  frame();
  EXPECT_EQ(textures.uploads, uploads);
}

TEST_F(CropCanvasFixture, ASmallCropFrameShowsOnlyItsCornerMarks) {
  select(picture);
  // Dividing by the scale gives a frame of 30 x 30 screen pixels at whatever scale is in use. The
  // edge marks are then left out, and the four corner marks of two bars make 8.
  ASSERT_TRUE(session().execute("arrange.bounds", JsonValue{{"width", 30 / editor->canvas.scale},
                                                            {"height", 30 / editor->canvas.scale}}));
  settle();
  ASSERT_TRUE(editor->run_command("ui.crop"));
  frame();
  EXPECT_EQ(painter.count_colour(CropColours{}.frame), 8u);
}

TEST_F(CropCanvasFixture, DraggingAMarkCropsInOneUndoStepAndTheModeStaysOn) {
  select(picture);
  ASSERT_TRUE(editor->run_command("ui.crop"));
  const auto depth = session().undo_depth();
  const float z = editor->canvas.scale;
  const auto from = side(1, 0);
  at(from, true, true, false);
  at({from.first - 20 * z, from.second}, false, true, false);
  // The preview: the frame's right edge follows, nothing is sent yet.
  EXPECT_EQ(session().undo_depth(), depth);
  ASSERT_TRUE(editor->crop.drag);
  // The right mark has been moved in by 20 points, so the preview is 200 - 20 = 180 wide while the
  // document is still unchanged.
  EXPECT_NEAR(editor->crop.drag->width, 180, 0.01);
  // The pointer shape belongs to the mark being dragged and stays the same while the button is
  // held.
  EXPECT_EQ(at({from.first - 20 * z, from.second}, false, true, false).pointer_shape, PointerShape::resize_horizontal);
  drag_release({from.first - 40 * z, from.second});
  EXPECT_EQ(session().undo_depth(), depth + 1);
  // The release is at 40 points, and 40 / 200 = 0.2. The fractions are stored in the order left,
  // top, right, bottom, so the right side is at index 2.
  EXPECT_NEAR(image().crop[2], 0.2f, 1e-4);
  EXPECT_NEAR(image().w, 160, 0.01);
  EXPECT_TRUE(editor->crop.mode);
  EXPECT_FALSE(editor->crop.drag);
  // The top-left mark: the frame's left and top edges move in, the picture
  // moves with them so the rest stays where it was.
  settle();
  const auto before = placement(picture).item.rect;
  const auto corner = side(-1, -1);
  at(corner, true, true, false);
  at({corner.first + 10 * z, corner.second + 10 * z}, false, true, false);
  drag_release({corner.first + 20 * z, corner.second + 20 * z});
  EXPECT_EQ(session().undo_depth(), depth + 2);
  settle();
  const auto after = placement(picture).item.rect;
  EXPECT_NEAR(after.x, before.x + 20, 0.05);
  EXPECT_NEAR(after.y, before.y + 20, 0.05);
  // The width was 160 after the first crop, and the left edge moved in by 20.
  EXPECT_NEAR(after.width, 140, 0.05);
  ASSERT_TRUE(session().execute("edit.undo", JsonValue::object()));
  // Two drags made two steps, so two undos bring back the uncropped picture. Had a drag left more
  // than one step behind, some of the crop would remain.
  ASSERT_TRUE(session().execute("edit.undo", JsonValue::object()));
  EXPECT_EQ(image().crop, (std::array<float, 4>{0, 0, 0, 0}));
}

TEST_F(CropCanvasFixture, AShortDragOrEscapeSendsNothing) {
  select(picture);
  ASSERT_TRUE(editor->run_command("ui.crop"));
  const auto depth = session().undo_depth();
  const auto from = side(1, 1);
  at(from, true, true, false);
  // A travel of 2 pixels is taken for an unsteady click, and the release after it sends no
  // command.
  at({from.first - 2, from.second}, false, true, false);
  at({from.first - 2, from.second}, false, false, true);
  EXPECT_EQ(session().undo_depth(), depth);
  // Escape during a drag drops it; the picture keeps its crop.
  at(from, true, true, false);
  at({from.first - 30, from.second - 30}, false, true, false);
  editor->canvas.has_focus = true;
  CanvasFrame esc;
  esc.pointer = {.pos = std::pair{from.first - 30, from.second - 30}, .down = true, .time = time};
  esc.keys = {KeyPress{Key::Escape}};
  frame(esc);
  EXPECT_FALSE(editor->crop.drag);
  // The release that follows Escape must not apply the crop whose drag was dropped.
  at({from.first - 30, from.second - 30}, false, false, true);
  EXPECT_EQ(session().undo_depth(), depth);
  EXPECT_EQ(image().crop, (std::array<float, 4>{0, 0, 0, 0}));
}

TEST_F(CropCanvasFixture, EscapeEnterAClickOutsideOrAnotherSelectionEndTheMode) {
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  // The actions are stored as functions, so that side() is worked out when the case runs and not
  // when the table is built. Moving the caret by command sends no frame of its own, and the mode
  // ends when the next frame is drawn, so that case draws one.
  const Case cases[] = {
      {"Escape", [&] { key(Key::Escape); }},
      {"Enter", [&] { key(Key::Enter); }},
      {"a click outside", [&] { click({side(1, 1).first + 60, side(1, 1).second + 60}); }},
      {"another selection", [&] { ASSERT_TRUE(session().execute("caret.set", at_body(5, 1))); frame(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The picture is selected anew in every round, because the mode can be started with a picture
    // selected and the previous case may have taken the selection away.
    select(picture);
    ASSERT_TRUE(editor->run_command("ui.crop"));
    frame();
    c.act();
    EXPECT_FALSE(editor->crop.mode);
  }
  // A click inside the frame keeps the mode and the picture selected; the
  // pointer there is the plain arrow.
  select(picture);
  ASSERT_TRUE(editor->run_command("ui.crop"));
  const auto depth = session().undo_depth();
  // The point is halfway between the two side marks at the height of the centre, well away from
  // the marks.
  const auto inside = std::pair{(side(-1, 0).first + side(1, 0).first) / 2, side(0, 0).second};
  click(inside);
  EXPECT_TRUE(editor->crop.mode);
  EXPECT_EQ(session().undo_depth(), depth);
  CanvasFrame hover;
  hover.pointer = {.pos = inside, .time = time};
  EXPECT_EQ(frame(hover).pointer_shape, PointerShape::arrow);
}

// ---------------------------------------------------------------- text boxes

struct TextBoxCanvasFixture : ObjectCanvasFixture {
  // A floating text box of 150 x `height` points at (x, y), and its part.
  std::pair<Pos, std::uint32_t> add_text_box(std::string_view text, float x, float y, std::uint32_t paragraph,
                                             float height = 40) {
    // The box is inserted 40 high, and the requested height is applied afterwards together with
    // its place.
    run_at(paragraph, "insert.textBox", JsonValue{{"text", text}, {"width", 150}, {"height", 40}});
    auto box = session().selected_text_box();
    EXPECT_TRUE(box);
    if (!box) return {};
    select(box->first);
    EXPECT_TRUE(session().execute("arrange.wrap", JsonValue{{"wrap", "inFrontOfText"}}));
    EXPECT_TRUE(session().execute("arrange.bounds", JsonValue{{"width", 150}, {"height", height}, {"x", x}, {"y", y}}));
    // The pair is read again after the arranging, so that the returned position is the one the box
    // has now.
    box = session().selected_text_box();
    EXPECT_TRUE(box);
    // Leaves the box deselected, with the caret in a paragraph that the tests put no box into.
    EXPECT_TRUE(session().execute("caret.set", at_body(6, 1)));
    return box.value_or(std::pair<Pos, std::uint32_t>{});
  }
  std::pair<float, float> box_centre(std::uint32_t part) {
    // The box is found by its part number, which does not shift as a position does when another
    // object is put in front of it.
    auto p = session().layout()->find_text_box(part, 0);
    EXPECT_TRUE(p);
    if (!p) return {};
    return screen(*p, p->item.rect.x + p->item.rect.width / 2, p->item.rect.y + p->item.rect.height / 2);
  }
  void press(std::pair<float, float> p) {
    // The button goes down and up again at one point, with no frame for a move between them.
    at(p, true, true, false);
    at(p, false, false, true);
  }
  std::string status() const { return editor->status ? editor->status->text : ""; }
  // The text box's object character now (a later box in its paragraph moves it).
  Pos anchor(std::uint32_t part) {
    auto p = session().layout()->find_text_box(part, 0);
    EXPECT_TRUE(p);
    return p ? p->position() : Pos{};
  }
  using Chains = std::vector<std::vector<std::uint32_t>>;
};

TEST_F(TextBoxCanvasFixture, CreateLinkThenAClickOnAnEmptyBoxLinksTheTwo) {
  // The first box is too small for this text at 150 x 40 points, so there is something to run on.
  // The second is empty, as linking demands, and 200 high to leave room for the rest.
  const auto a = add_text_box(
      "Un testo lungo che non entra nella prima casella e deve continuare nella seconda casella collegata, "
      "parola dopo parola, riga dopo riga.",
      100, 420, 1);
  const auto b = add_text_box("", 320, 560, 3, 200);
  settle();
  // Nothing selected: nothing to link.
  const auto refused = editor->run_command("ui.linkTextBox");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "select a text box that isn't linked yet first");

  select(anchor(a.second));
  EXPECT_TRUE(editor->command_enabled("ui.linkTextBox"));
  const auto armed = editor->run_command("ui.linkTextBox");
  ASSERT_TRUE(armed) << armed.error();
  EXPECT_EQ(*armed, (JsonValue{{"pending", "link"}}));
  EXPECT_EQ(status(), "Click the empty text box the text should continue in (Esc cancels)");
  const auto depth = session().undo_depth();
  // Taken before the link is made, because the second box is looked up by its place afterwards,
  // when it shows the first box's text.
  const Pos b_anchor = anchor(b.second);
  press(box_centre(b.second));
  EXPECT_FALSE(editor->link_source);
  EXPECT_EQ(status(), "");  // linked: the prompt is gone
  EXPECT_EQ(session().undo_depth(), depth + 1);
  // One chain with both parts in reading order: the box that was armed comes first and the clicked
  // one second.
  EXPECT_EQ(session().document().text_box_chains(), (Chains{{a.second, b.second}}));
  // The text runs on into the second box: its last character is laid out
  // there, and the second box now shows the chain's one text.
  settle();
  // The chain has one story, that of the first box, so its end is asked for there although it is
  // laid out in the second box.
  const Pos end = session().document().story_end(StoryRef::of_part(a.second));
  const auto caret = session().layout()->caret_box(end, 0);
  const auto second = session().layout()->find_object(b_anchor, 0);
  ASSERT_TRUE(caret);
  ASSERT_TRUE(second);
  EXPECT_GE(caret->y, second->item.rect.y);
  EXPECT_LE(caret->y, second->item.rect.y + second->item.rect.height);
  // A linked box is no longer offered as a source.
  select(anchor(a.second));
  EXPECT_FALSE(editor->command_enabled("ui.linkTextBox"));
  EXPECT_FALSE(editor->run_command("ui.linkTextBox"));
}

// The link mode is armed anew for every case and must be over after one action, whether that was a
// miss, a refusal or Escape. The undo depth and the empty list of chains show that nothing was
// linked.
TEST_F(TextBoxCanvasFixture, LinkModeEndsOnEscapeOnAMissAndOnARefusal) {
  const auto a = add_text_box("primo", 100, 420, 1);
  const auto full = add_text_box("pieno", 320, 560, 3);
  settle();
  const auto depth = session().undo_depth();
  struct Case {
    const char* what;
    std::function<void()> act;
    std::string status;
  };
  const Case cases[] = {
      {"a click beside the boxes", [&] { press({20, 20}); }, "Not linked: click a text box"},
      {"a box holding text", [&] { press(box_centre(full.second)); }, "the text box to link to must be empty"},
      // Cancelled, the prompt leaves the status line.
      {"Escape", [&] { CanvasFrame esc; esc.keys = {KeyPress{Key::Escape}}; frame(esc); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    select(anchor(a.second));
    // Escape reaches the mode through the canvas, which handles keys while it has the focus.
    editor->canvas.has_focus = true;
    ASSERT_TRUE(editor->run_command("ui.linkTextBox"));
    c.act();
    EXPECT_FALSE(editor->link_source);
    // An empty text would be found in any status, so the case that expects no message is compared
    // for equality instead.
    if (c.status.empty()) {
      EXPECT_EQ(status(), "");
    } else {
      EXPECT_NE(status().find(c.status), std::string::npos) << status();
    }
    EXPECT_EQ(session().undo_depth(), depth);
    EXPECT_TRUE(session().document().text_box_chains().empty());
  }
}

TEST_F(TextBoxCanvasFixture, TypingBackspaceAndArrowsWorkInsideTheBoxEnterWentInto) {
  const auto box = add_text_box("ab", 100, 420, 1);
  settle();
  select(box.first);
  editor->canvas.has_focus = true;
  const StoryRef story = StoryRef::of_part(box.second);
  const std::string body_before = session().document().story_text(StoryRef::body());
  CanvasFrame enter;
  enter.keys = {KeyPress{Key::Enter}};
  // Enter gets a frame to itself, so the check below sees the caret in the box before anything is
  // typed. It stands behind "ab".
  frame(enter);
  ASSERT_EQ(session().selection().focus.story, story);
  CanvasFrame typing;
  // The events are applied in order within one frame: "ab" becomes "abcd", the caret steps back
  // before "d", Backspace removes "c", and "X" takes its place, which gives "abXd".
  typing.keys = {TextInput{"cd"}, KeyPress{Key::Left}, KeyPress{Key::Backspace}, TextInput{"X"}};
  frame(typing);
  EXPECT_EQ(session().document().story_text(story), "abXd");
  EXPECT_EQ(session().document().story_text(StoryRef::body()), body_before);
  EXPECT_EQ(session().selection().focus.story, story);
  // The caret is drawn inside the box's frame.
  settle();
  const auto caret = session().layout()->caret_box(session().selection().focus, 0);
  const auto frame_of = session().layout()->find_text_box(box.second, 0);
  ASSERT_TRUE(caret);
  ASSERT_TRUE(frame_of);
  EXPECT_GE(caret->x, frame_of->item.rect.x);
  EXPECT_LE(caret->x, frame_of->item.rect.x + frame_of->item.rect.width);
  EXPECT_GE(caret->y, frame_of->item.rect.y);
  EXPECT_LE(caret->y, frame_of->item.rect.y + frame_of->item.rect.height);
}

}  // namespace
}  // namespace tavix::word::ui
