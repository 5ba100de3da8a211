// The input method at the canvas's caret: the composition drawn there,
// underlined, and the caret's rectangle handed to the window.
#include <gtest/gtest.h>

#include "word/fonts/fontdb.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/panes/panes.h"
#include "word/ui/interface_font.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/harness.h"

namespace tavix::word::ui {
namespace {

struct CanvasImeFixture : test::EditorFixture, test::CanvasFrames {
  void SetUp() override {
    make("Una riga di testo");
    ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 4}}}}));
    cache = std::make_unique<PageTextureCache>(&textures);
    settle();
  }
  CanvasFrameResult frame(test::RecordingPainter& painter, CanvasFrame f = {}) {
    return show_canvas(*editor, painter, *cache, next_frame(f, {0, 0, 1000, 700}));
  }
  CanvasFrameResult keys(test::RecordingPainter& painter, std::vector<KeyEvent> events) {
    CanvasFrame f;
    f.keys = std::move(events);
    return frame(painter, f);
  }
  void settle() {
    test::RecordingPainter p;
    frame(p);
    cache->wait_idle();
    cache->collect();
  }
  // The caret's rectangle on screen, one unit wide: (x, y) .. (x + 1, y + length).
  Rect caret_rect() {
    const auto layout = session().layout();
    const auto box = layout->caret_box(session().selection().focus, editor->canvas.page_hint);
    EXPECT_TRUE(box);
    if (!box) return {};
    const Box page = editor->canvas.page_rects[box->page];
    const float k = page.width() / layout->pages[box->page].width;
    return {{page.x0 + box->x * k, page.y0 + box->y * k}, {page.x0 + box->x * k + 1, page.y0 + (box->y + box->height) * k}};
  }
  static const test::RecordingPainter::Call* find(const test::RecordingPainter& p, std::string_view kind,
                                                 std::string_view text = {}) {
    for (const auto& c : p.calls)
      if (c.kind == kind && (text.empty() || c.text == text)) return &c;
    return nullptr;
  }
};

void expect_rect(const Rect& got, const Rect& want) {
  EXPECT_FLOAT_EQ(got.min.x, want.min.x);
  EXPECT_FLOAT_EQ(got.min.y, want.min.y);
  EXPECT_FLOAT_EQ(got.max.x, want.max.x);
  EXPECT_FLOAT_EQ(got.max.y, want.max.y);
}

// The composition sits on the caret's foot in a face of 0.8 the caret's
// height, underlined along the drawn text's foot, black on white paper;
// the text it types when committed replaces it.
TEST_F(CanvasImeFixture, TheCompositionIsDrawnUnderlinedAtTheCaret) {
  test::RecordingPainter p;
  keys(p, {ImePreedit{"nihao"}});
  const Rect caret = caret_rect();
  const float length = caret.max.y - caret.min.y;
  ASSERT_GT(length, 5);
  const auto* text = find(p, "text", "nihao");
  ASSERT_NE(text, nullptr);
  EXPECT_FLOAT_EQ(text->size, length * 0.8f);
  EXPECT_EQ(text->colour, IM_COL32(0, 0, 0, 0xFF));
  // The recording painter measures 7 units a byte and 14 high.
  EXPECT_FLOAT_EQ(text->rect.min.x, caret.min.x);
  EXPECT_FLOAT_EQ(text->rect.min.y, caret.max.y - 14);
  bool underlined = false;
  for (const auto& c : p.calls)
    if (c.kind == "line" && c.rect.min.x == caret.min.x && c.rect.min.y == caret.max.y &&
        c.rect.max.x == caret.min.x + 35 && c.rect.max.y == caret.max.y && c.colour == IM_COL32(0, 0, 0, 0xFF))
      underlined = true;
  EXPECT_TRUE(underlined);
  // Still shown on the next frame, without new keys.
  test::RecordingPainter again;
  frame(again);
  EXPECT_NE(find(again, "text", "nihao"), nullptr);
  // Committed: typed into the text, no composition left.
  test::RecordingPainter done;
  keys(done, {ImeCommit{"\xE4\xBD\xA0\xE5\xA5\xBD"}});
  EXPECT_EQ(find(done, "text", "nihao"), nullptr);
  EXPECT_EQ(body(), "Una \xE4\xBD\xA0\xE5\xA5\xBD" "riga di testo");
}

// While the search field has the keys the composition is not drawn at the
// caret, and one that ends meanwhile is gone when the canvas takes the keys
// again.
TEST_F(CanvasImeFixture, ACompositionEndedWhileTheKeysWereElsewhereIsGone) {
  test::RecordingPainter p;
  keys(p, {ImePreedit{"nihao"}});
  ASSERT_NE(find(p, "text", "nihao"), nullptr);
  editor->panes.search_focus = true;
  test::RecordingPainter away;
  keys(away, {});
  EXPECT_EQ(find(away, "text", "nihao"), nullptr);
  test::RecordingPainter ended;
  keys(ended, {ImePreedit{""}});
  editor->panes.search_focus = false;
  test::RecordingPainter back;
  keys(back, {});
  EXPECT_EQ(find(back, "text", "nihao"), nullptr);
  EXPECT_EQ(editor->keys.ime_preedit, "");
}

// While the canvas has the keys the caret's rectangle goes to the input
// method, a selection's focus too; without the focus, or while a field of
// the editor's own takes the keys, nothing does.
TEST_F(CanvasImeFixture, TheCaretsRectangleGoesToTheInputMethodWhileFocused) {
  struct Case {
    const char* name;
    bool select;
    bool focused;
    bool search = false;  // the navigation pane's search field has the keys
  };
  for (const Case& c : {Case{"caret", false, true}, Case{"selection", true, true}, Case{"no focus", false, false},
                        Case{"search field", false, true, true}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 4}}}}));
    if (c.select) {
      ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 8}}},
                                                              {"extend", true}}));
    }
    ASSERT_EQ(session().selection().collapsed(), !c.select);
    editor->canvas.has_focus = c.focused;
    editor->panes.search_focus = c.search;
    test::RecordingPainter p;
    const CanvasFrameResult r = frame(p);
    editor->panes.search_focus = false;
    if (!c.focused || c.search) {
      EXPECT_FALSE(r.input_method);
      continue;
    }
    ASSERT_TRUE(r.input_method);
    const Rect caret = caret_rect();
    expect_rect(r.input_method->cursor, caret);
    expect_rect(r.input_method->text, caret);
  }
}

// While an equation is edited no composition is drawn, and the candidate
// window goes to the equation's caret.
TEST_F(CanvasImeFixture, AnEquationEditedDrawsNoComposition) {
  ASSERT_TRUE(session().execute("insert.equation", JsonValue{{"linear", "a+b"}, {"edit", true}}));
  ASSERT_TRUE(session().equation_edit());
  settle();
  test::RecordingPainter p;
  const CanvasFrameResult r = keys(p, {ImePreedit{"nihao"}});
  EXPECT_EQ(editor->keys.ime_preedit, "nihao");
  EXPECT_EQ(find(p, "text", "nihao"), nullptr);
  ASSERT_TRUE(r.input_method);
  const Rect& cursor = r.input_method->cursor;
  EXPECT_FLOAT_EQ(cursor.max.x - cursor.min.x, 1);
  EXPECT_GT(cursor.max.y - cursor.min.y, 2);
  // The caret line drawn inside the equation stands on that rectangle.
  bool on_caret = false;
  for (const auto& c : p.calls)
    if (c.kind == "line" && c.rect.min.x == cursor.min.x && c.rect.min.y == cursor.min.y && c.rect.max.y == cursor.max.y)
      on_caret = true;
  EXPECT_TRUE(on_caret);
}

// A composition holding characters the interface's fonts lack brings the
// fallback faces into them once, and asks for the frame the new fonts draw.
TEST_F(CanvasImeFixture, ACompositionTheInterfaceLacksBringsItsFacesOnce) {
  forget_interface_fallbacks();
  const auto db = fonts::font_database();
  if (!db->fallback_face_for_char(0x0915, fonts::NO_EXCLUDED_FACE))
    GTEST_SKIP() << "no installed font has Devanagari letters";
  test::RecordingPainter p;
  const CanvasFrameResult first = keys(p, {ImePreedit{"\xE0\xA4\x95"}});  // Devanagari ka
  EXPECT_TRUE(first.repaint);
  ASSERT_EQ(interface_fallbacks().faces.size(), 1u);
  EXPECT_EQ(interface_fallbacks().generation, 1u);
  EXPECT_TRUE(interface_fallbacks().faces[0].face->has_glyph(0x0915));
  test::RecordingPainter q;
  keys(q, {ImePreedit{"\xE0\xA4\x95\xE0\xA4\x96"}});
  EXPECT_NE(find(q, "text", "\xE0\xA4\x95\xE0\xA4\x96"), nullptr);
  EXPECT_EQ(interface_fallbacks().generation, 1u);
  forget_interface_fallbacks();
}

}  // namespace
}  // namespace tavix::word::ui
