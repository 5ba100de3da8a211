// Zoom gestures over the canvas and the page pictures' look, in the
// headless frame harness: Ctrl with the wheel and a pinch zoom around the
// pointer within 10-500 % (read mode: the text, 75-150 %); the view's look
// decides when every page renders again; an exact picture lies on whole
// physical pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "word/ui/canvas/canvas_view.h"
#include "word/ui/canvas/page_look.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/harness.h"
#include "word/engine/tests/session_door.h"

namespace tavix::word::ui {
namespace {

struct ZoomFixture : test::EditorFixture, test::CanvasFrames {
  void SetUp() override {
    make("");
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", "Riga " + std::to_string(i) + " del testo."}}));
      ASSERT_TRUE(session().execute("text.newParagraph", JsonValue::object()));
    }
    ASSERT_TRUE(session().execute("caret.docStart", JsonValue::object()));
    editor->animations_mode = AnimationsMode::off;
    // Every picture renders inside the frame that asks for it.
    cache = std::make_unique<PageTextureCache>(&textures, std::function<void()>{}, render::VIEW_PICTURE_BYTES, false);
  }
  CanvasFrameResult frame(CanvasFrame f = {}, Box rect = {0, 0, 1000, 700}) {
    painter.calls.clear();
    return show_canvas(*editor, painter, *cache, next_frame(std::move(f), rect));
  }
  static CanvasFrame at(float x, float y, std::vector<WheelInputEvent> events) {
    CanvasFrame f;
    f.pointer.pos = std::pair{x, y};
    f.pointer.hovered = true;
    f.wheel.events = std::move(events);
    return f;
  }
  static WheelEvent ctrl_wheel(float notches) {
    return WheelEvent{0, notches, WheelUnit::lines, WheelPhase::moved, Modifiers::ctrl_key()};
  }
  // The page point under screen point (x, y) in the last frame.
  PagePoint under(float x, float y) {
    const auto layout = session().layout();
    const auto found = locate_in_boxes(editor->canvas.page_rects, page_sizes(*layout), editor->canvas.scale, x, y);
    EXPECT_TRUE(found.has_value());
    return found.value_or(PagePoint{});
  }
  test::RecordingPainter painter;
};

TEST_F(ZoomFixture, CtrlWheelZoomsAroundThePointerAndDoesNotScroll) {
  frame();
  const PagePoint before = under(500, 300);
  frame(at(500, 300, {ctrl_wheel(1)}));
  // One notch: 40 points at 0.005 a point, in steps of 0.1: e^0.2.
  EXPECT_NEAR(session().view().zoom, std::exp(0.2f), 1e-4);
  EXPECT_NEAR(editor->canvas.scale, std::exp(0.2f) * kPixelsPerPoint, 1e-3);
  const PagePoint after = under(500, 300);
  EXPECT_EQ(after.page, before.page);
  // The same point of the page stays under the pointer (within a pixel).
  EXPECT_NEAR(after.x, before.x, 1 / editor->canvas.scale);
  EXPECT_NEAR(after.y, before.y, 1 / editor->canvas.scale);
  // Zooming back out around the same point returns to 100 %.
  frame(at(500, 300, {ctrl_wheel(-1)}));
  EXPECT_NEAR(session().view().zoom, 1.0f, 1e-4);
  EXPECT_NEAR(under(500, 300).y, before.y, 1 / editor->canvas.scale);
}

TEST_F(ZoomFixture, APinchZoomsWithinTheBoundsAndOnlyOverTheCanvas) {
  struct Case {
    const char* name;
    float start;  // percent
    float factor;
    float expected;  // percent
  };
  const Case cases[] = {
      {"doubling at 100 %", 100, 2, 200},
      {"doubling at 400 % stops at 500 %", 400, 2, 500},
      {"a tenth at 50 % stops at 10 %", 50, 0.1f, 10},
      {"a change below 0.1 % is none", 100, 1.0005f, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(editor->run_command("view.zoom", JsonValue{{"value", c.start}}));
    frame();
    frame(at(400, 300, {ZoomGesture{c.factor}}));
    EXPECT_NEAR(session().view().zoom * 100, c.expected, 0.05);
  }
  // Outside the canvas nothing zooms.
  ASSERT_TRUE(editor->run_command("view.zoom", JsonValue{{"value", 100}}));
  frame();
  frame(at(1200, 300, {ZoomGesture{2}, ctrl_wheel(3)}));
  EXPECT_FLOAT_EQ(session().view().zoom, 1.0f);
  // A fit mode gives way to the zoom the gesture reached.
  ASSERT_TRUE(editor->run_command("view.zoom", JsonValue{{"value", "pageWidth"}}));
  frame();
  const float fitted = editor->canvas.scale / kPixelsPerPoint;
  frame(at(400, 300, {ZoomGesture{1.5f}}));
  EXPECT_TRUE(session().view().fit.empty());
  EXPECT_NEAR(session().view().zoom, fitted * 1.5f, 1e-3);
}

TEST_F(ZoomFixture, TheSmoothWheelZoomsByTheToolkitsZoom) {
  editor->animations_mode = AnimationsMode::on;
  frame();
  CanvasFrame f = at(500, 300, {ctrl_wheel(1)});
  f.wheel.toolkit_zoom = 1.25f;
  frame(std::move(f));
  EXPECT_NEAR(session().view().zoom, 1.25f, 1e-4);
  const auto scroll = editor->canvas.scroll_offset;
  frame();
  EXPECT_EQ(editor->canvas.scroll_offset, scroll) << "no scrolling left over from the zoom's wheel";
}

TEST_F(ZoomFixture, InReadModeAZoomSizesTheTextWithinItsBounds) {
  ASSERT_TRUE(session().execute("view.readMode", JsonValue::object()));
  frame();
  frame(at(400, 300, {ZoomGesture{1.2f}}));
  EXPECT_NEAR(session().view().reading_text_scale, 1.2f, 1e-4);
  EXPECT_NEAR(editor->canvas.scale, 1.2f * kPixelsPerPoint, 1e-3) << "the read-mode pages follow the text size";
  EXPECT_FLOAT_EQ(session().view().zoom, 1.0f) << "the zoom stays";
  frame(at(400, 300, {ZoomGesture{4}}));
  EXPECT_NEAR(session().view().reading_text_scale, 1.5f, 1e-4);
  frame(at(400, 300, {ZoomGesture{0.1f}}));
  EXPECT_NEAR(session().view().reading_text_scale, 0.75f, 1e-4);
}

// What a change of the view's look renders again, and what it leaves.
TEST_F(ZoomFixture, TheViewsLookRendersEveryPageAgainAndNothingElseDoes) {
  frame();
  const std::size_t shown = painter.count("image");
  ASSERT_GT(shown, 0u);
  struct Case {
    const char* name;
    std::function<void(Session&)> change;
    bool renders;
  };
  const Case cases[] = {
      {"the caret moves", [](Session& s) { ASSERT_TRUE(s.execute("caret.docEnd", JsonValue::object())); }, false},
      {"the caret moves back", [](Session& s) { ASSERT_TRUE(s.execute("caret.docStart", JsonValue::object())); },
       false},
      {"formatting marks", [](Session& s) { s.set_view_switch(&ViewState::marks, true); }, true},
      {"a markup option", [](Session& s) { ASSERT_TRUE(s.execute("review.trackingOptions", JsonValue{{"insertMark", "bold"}})); }, true},
      {"the markup's colour", [](Session& s) { ASSERT_TRUE(s.execute("review.trackingOptions", JsonValue{{"deleteColor", "010203"}})); }, true},
      {"markup shown", [](Session& s) { s.set_view_switch(&ViewState::show_markup, !s.view().show_markup); }, true},
      {"dark mode", [](Session& s) { s.set_view_switch(&ViewState::dark_mode, true); }, true},
      {"ink hidden", [](Session& s) { s.set_view_switch(&ViewState::hide_ink, true); }, true},
      {"the ink replay", [](Session& s) { s.state().ink.replaying = true; }, true},
      {"the page colour", [](Session& s) { s.state().document.settings.page_color = Rgb{0xEE, 0xEE, 0xFF}; }, true},
      {"a watermark", [](Session& s) { s.state().document.settings.watermark = Watermark::default_draft(); }, true},
      {"the watermark's text", [](Session& s) { s.state().document.settings.watermark->text = "BOZZA"; }, true},
      {"a background picture", [](Session& s) { s.state().document.settings.page_picture = PagePicture{"m.png", "tile", ""}; },
       true},
      {"nothing", [](Session&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t uploads = textures.uploads;
    c.change(session());
    frame();
    const std::size_t expected = c.renders ? uploads + shown : uploads;
    EXPECT_EQ(textures.uploads, expected) << (c.renders ? "every page in view renders" : "nothing renders");
  }
}

TEST(ViewFingerprint, CoversTheLookInputsAndTheDraggedObject) {
  Session s;
  const std::uint64_t plain = view_fingerprint(s, false, std::nullopt);
  EXPECT_EQ(view_fingerprint(s, false, std::nullopt), plain) << "the same inputs, the same value";
  EXPECT_NE(view_fingerprint(s, true, std::nullopt), plain) << "the header and footer look";
  const DraggedObject on_2{2, Pos{StoryRef::body(), {3}, 6}};
  const DraggedObject elsewhere{2, Pos{StoryRef::body(), {3}, 9}};
  EXPECT_NE(view_fingerprint(s, false, on_2), plain);
  EXPECT_NE(view_fingerprint(s, false, on_2), view_fingerprint(s, false, elsewhere));
  ASSERT_TRUE(s.execute("review.trackingOptions", JsonValue{{"commentDisplay", "selected"}}));
  EXPECT_NE(view_fingerprint(s, false, std::nullopt), plain);
  // Only the dragged object's own page renders without it.
  EXPECT_EQ(page_render_options(s, false, on_2, 2).excluded_object, on_2.pos);
  EXPECT_FALSE(page_render_options(s, false, on_2, 1).excluded_object);
  // The body look dims the headers and footers; the header look the body.
  EXPECT_TRUE(page_render_options(s, false, std::nullopt, 0).dim_back_lists);
  EXPECT_TRUE(page_render_options(s, true, std::nullopt, 0).dim_front_list);
  s.state().ink.replaying = true;
  EXPECT_TRUE(page_render_options(s, false, std::nullopt, 0).hide_ink) << "the replay draws the ink itself";
  ASSERT_TRUE(s.execute("review.trackingOptions", JsonValue{{"moveFromMark", "hash"}}));
  EXPECT_EQ(page_render_options(s, false, std::nullopt, 0).move_from_mark, layout::DeleteMark::Hash);
}

// At the zoom's own scale the picture sits on whole physical pixels with
// its pixel size; a picture whose scale was capped (a page wider than a
// texture) is stretched to the page's box.
TEST_F(ZoomFixture, AnExactPictureLiesOnWholePhysicalPixels) {
  EXPECT_TRUE(exact_render_scale(2, 2.0001f));
  EXPECT_FALSE(exact_render_scale(2, 2.001f));
  const Box snapped = exact_picture_box({10.3f, 20.4f, 500, 600}, 1224, 1584, 1.5f);
  EXPECT_FLOAT_EQ(snapped.x0, 10.0f);   // 15.45 physical pixels -> 15
  EXPECT_NEAR(snapped.y0, 20.6667f, 1e-4);  // 30.6 -> 31
  EXPECT_FLOAT_EQ(snapped.width(), 816);
  EXPECT_FLOAT_EQ(snapped.height(), 1056);
  EXPECT_FLOAT_EQ(exact_picture_box({-0.25f, 0, 1, 1}, 3, 3, 2).x0, -0.5f) << "halves away from zero";

  CanvasFrame f;
  f.physical_pixels_per_point = 1.5f;
  frame(f, {0.3f, 0.3f, 1000.3f, 700.3f});
  ASSERT_FALSE(editor->canvas.page_rects.empty());
  const Box page = editor->canvas.page_rects[0];
  const CachedPicture* picture = cache->held(reinterpret_cast<std::uintptr_t>(editor.get()), 0);
  ASSERT_NE(picture, nullptr);
  EXPECT_FLOAT_EQ(page.x0 * 1.5f, std::round(page.x0 * 1.5f));
  EXPECT_FLOAT_EQ(page.y0 * 1.5f, std::round(page.y0 * 1.5f));
  EXPECT_FLOAT_EQ(page.width(), float(picture->width) / 1.5f);
  EXPECT_FLOAT_EQ(page.height(), float(picture->height) / 1.5f);
  bool drawn = false;
  for (const auto& c : painter.calls)
    drawn = drawn || (c.kind == "image" && c.rect.min.x == page.x0 && c.rect.max.y == page.y1);
  EXPECT_TRUE(drawn) << "the picture is drawn where the page is placed";

  // A page wider than the texture side: the scale is capped, the picture stretched.
  session().state().document.last_section.page_w = 1584;
  session().invalidate_layout();
  f.max_texture_side = 1000;
  frame(f, {0, 0, 1000, 700});
  const auto layout = session().layout();
  const Box wide = editor->canvas.page_rects[0];
  EXPECT_NEAR(wide.width(), layout->pages[0].width * editor->canvas.scale, 1e-2) << "the page's own box";
  const CachedPicture* capped = cache->held(reinterpret_cast<std::uintptr_t>(editor.get()), 0);
  ASSERT_NE(capped, nullptr);
  EXPECT_LE(capped->width, 1000u);
}

// The pages look as headers and footers do while the caret edits one (or a
// comment, or a part the document lacks); notes and the body do not.
TEST(HeaderFooterLook, FollowsThePartTheCaretIsIn) {
  Session s;
  auto part = [&](PartKind kind) {
    return s.state().document.add_part_id(kind, BlockList{Block::shared(Paragraph::from_text("x", CharProps{}))});
  };
  struct Case {
    const char* name;
    StoryRef story;
    bool look;
  };
  const Case cases[] = {
      {"the body", StoryRef::body(), false},
      {"a header", StoryRef::of_part(part(PartKind::header)), true},
      {"a footer", StoryRef::of_part(part(PartKind::footer)), true},
      {"a comment", StoryRef::of_part(part(PartKind::comment)), true},
      {"a footnote", StoryRef::of_part(part(PartKind::footnote)), false},
      {"an endnote", StoryRef::of_part(part(PartKind::endnote)), false},
      {"a text box not laid out", StoryRef::of_part(part(PartKind::textBox)), false},
      {"a part the document lacks", StoryRef::of_part(999), true},
  };
  const auto layout = s.layout();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.set_selection(Selection::collapsed_at(Pos{c.story, IndexPath{0}, 0}));
    EXPECT_EQ(header_footer_look(s, *layout, 0), c.look);
  }
}

}  // namespace
}  // namespace tavix::word::ui
