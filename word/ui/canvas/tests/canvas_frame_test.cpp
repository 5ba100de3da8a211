// The canvas in the headless frame harness: synthetic keys, pointer and
// wheel in, recorded drawing out.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "common/text/tests/expect_results.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/content_controls/controls_overlay.h"
#include "word/ui/canvas/detail/canvas_steps.h"
#include "word/ui/interface_font.h"
#include "word/ui/status_bar.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"
#include "word/ui/tests/harness.h"

namespace tavix::word::ui {
namespace {

struct CanvasFrameFixture : test::EditorFixture, test::CanvasFrames {

  void SetUp() override {
    make("");
    std::string text;
    for (int i = 0; i < 60; ++i) text += "Riga di testo numero " + std::to_string(i) + " con altre parole.\n";
    for (std::size_t at = 0; at < text.size();) {
      std::size_t nl = text.find('\n', at);
      ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", text.substr(at, nl - at)}}));
      if (!session().execute("text.newParagraph", JsonValue::object()))
        ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", "\n"}}));
      at = nl + 1;
    }
    ASSERT_TRUE(session().execute("caret.docStart", JsonValue::object()) ||
                session().execute("caret.set", JsonValue{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}}));
    cache = std::make_unique<PageTextureCache>(&textures);
  }
  CanvasFrameResult frame(test::RecordingPainter& painter, CanvasFrame f = {}) {
    return show_canvas(*editor, painter, *cache, next_frame(f, {0, 0, 1000, 700}));
  }
  // A press and its release at a screen point; the release counts `count` clicks.
  void click_at(std::pair<float, float> at, std::uint8_t count = 1) {
    test::RecordingPainter p;
    CanvasFrame press;
    press.pointer = {.pos = at, .pressed = true, .down = true, .time = time};
    frame(p, press);
    CanvasFrame up;
    up.pointer = {.pos = at, .released = true, .click_count = count, .time = time};
    frame(p, up);
  }
  CanvasFrameResult settle() {
    test::RecordingPainter p;
    frame(p);
    cache->wait_idle();
    cache->collect();
    test::RecordingPainter q;
    return frame(q);
  }
};

TEST_F(CanvasFrameFixture, PagesArriveFromTheWorkerAndTheCaretShows) {
  test::RecordingPainter first;
  auto r1 = frame(first);
  EXPECT_GT(r1.pages_waiting, 0u);  // paper until the pictures arrive
  EXPECT_TRUE(r1.repaint);
  EXPECT_EQ(first.clips, 0);  // clips balanced
  cache->wait_idle();
  EXPECT_GT(cache->collect(), 0u);
  test::RecordingPainter second;
  auto r2 = frame(second);
  EXPECT_EQ(r2.pages_waiting, 0u);
  EXPECT_GT(r2.pages_drawn, 0u);
  EXPECT_GE(second.count("image"), r2.pages_drawn);
  EXPECT_EQ(second.count_colour(IM_COL32(0, 0, 0, 0xFF)), 1u);  // the caret at full strength, black on white
  EXPECT_TRUE(editor->canvas.has_focus);
  EXPECT_GT(session().layout()->pages.size(), 1u);
}

TEST_F(CanvasFrameFixture, TypingRendersOnlyTheCaretsPage) {
  settle();
  std::size_t uploads = textures.uploads;
  test::RecordingPainter p;
  CanvasFrame f;
  f.keys = {TextInput{"X"}};
  frame(p, f);
  EXPECT_TRUE(body().starts_with("XRiga"));
  cache->wait_idle();
  EXPECT_EQ(cache->collect(), 1u);  // only page 0 changed
  EXPECT_EQ(textures.uploads, uploads + 1);
}

// While a dialog is open its keys are its own: Backspace, Delete and
// Return typed into one of its fields leave the page behind as it was.
TEST_F(CanvasFrameFixture, TheKeysOfAnOpenDialogLeaveThePageAlone) {
  settle();
  session().set_selection(Selection::collapsed_at(Pos{StoryRef::body(), {0}, 3}));
  const std::string before = body();
  ASSERT_TRUE(editor->run_command("ui.dialog", JsonValue{{"name", "paragraph"}}));
  ASSERT_TRUE(editor->dialog);
  test::RecordingPainter p;
  CanvasFrame f;
  f.keys = {KeyPress{Key::Backspace}, KeyPress{Key::Delete}, KeyPress{Key::Enter}, TextInput{"2"}};
  frame(p, f);
  EXPECT_EQ(body(), before);
  editor->dialog.reset();
  frame(p, f);
  EXPECT_NE(body(), before);
}

TEST_F(CanvasFrameFixture, AChordTypedOnceActsOnce) {
  settle();
  auto depth = session().undo_depth();
  test::RecordingPainter p;
  CanvasFrame f;
  f.mods = Modifiers::ctrl_key();
  f.keys = {KeyPress{Key::B, true, false, Modifiers::ctrl_key()}, TextInput{"b"}};
  frame(p, f);
  EXPECT_EQ(session().undo_depth(), depth + 1);
  EXPECT_EQ(body().substr(0, 4), "Riga");
}

TEST_F(CanvasFrameFixture, ClickPlacesTheCaretOnThePage) {
  settle();
  const Box page = editor->canvas.page_rects[0];
  auto box = session().layout()->caret_box(Pos{StoryRef::body(), {2}, 5}, 0);
  ASSERT_TRUE(box);
  click_at({page.x0 + (box->x + 0.5f) * editor->canvas.scale,
            page.y0 + (box->y + box->height / 2) * editor->canvas.scale});
  EXPECT_EQ(session().selection().focus.path, (IndexPath{2}));
  EXPECT_EQ(session().selection().focus.off, 5u);
}

// A press right of a short line's end puts the caret at that end, not on
// the longer line next to it.
TEST_F(CanvasFrameFixture, APressBesideAShortLineStaysOnIt) {
  ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", {{"story", "body"}, {"path", {3}}, {"off", 4}}}}));
  ASSERT_TRUE(session().execute("text.newParagraph", JsonValue::object()));
  settle();
  const auto layout = session().layout();
  const Box page = editor->canvas.page_rects[0];
  const float s = editor->canvas.scale;
  const auto end = layout->caret_box(Pos{StoryRef::body(), {3}, 4}, 0);
  const auto longer = layout->caret_box(Pos{StoryRef::body(), {2}, 30}, 0);
  ASSERT_TRUE(end && longer);
  ASSERT_GT(longer->x - end->x, 80) << "the lines around are much longer";
  struct Case {
    const char* name;
    float x, y;
    std::uint64_t off;
  };
  const float width = layout->pages[0].width;
  const Case cases[] = {
      {"right of the end, near the line's top", width - 20, end->y + 1, 4},
      {"right of the end, near the line's bottom", width - 20, end->y + end->height - 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    time += 1;  // never a double click
    click_at({page.x0 + c.x * s, page.y0 + c.y * s});
    EXPECT_EQ(session().selection().focus.path, (IndexPath{3}));
    EXPECT_EQ(session().selection().focus.off, c.off);
  }
}

// A press places the caret in the story under it as far as the story being
// edited allows: a text box (a vertical one too) or a footnote from the
// body, the body from a note or from a text box; while the header is
// edited a press on the body ends its editing and lands in the body (issue
// 138: it stayed in the header, where the next letter went), and from the
// body a single press on the header's text stays in the body.
TEST_F(CanvasFrameFixture, APressPlacesTheCaretInTheStoryUnderIt) {
  const auto place = [&](Pos at) { session().set_selection(tavix::word::Selection::collapsed_at(at)); };
  const auto focus = [&] { return session().selection().focus.story; };
  ASSERT_TRUE(session().execute("insert.header", JsonValue{{"text", "Intestazione di prova"}}));
  const StoryRef header = focus();
  ASSERT_FALSE(header.is_body());
  ASSERT_TRUE(session().execute("insert.closeHeader", JsonValue::object()));
  place(Pos{StoryRef::body(), {1}, 0});
  ASSERT_TRUE(session().execute("insert.textBox", JsonValue{{"text", "testo verticale"}, {"width", 60}, {"height", 150}}));
  const StoryRef box = focus();
  ASSERT_FALSE(box.is_body());
  ASSERT_TRUE(session().execute("layout.textDirection", JsonValue{{"value", "down"}}));
  place(Pos{StoryRef::body(), {3}, 4});
  ASSERT_TRUE(session().execute("references.footnote", JsonValue::object()));
  const StoryRef note = focus();
  ASSERT_FALSE(note.is_body());
  ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", "nota a piè di pagina"}}));
  ASSERT_TRUE(editor->run_command("view.zoom", JsonValue{{"value", 50}}));
  settle();

  const auto layout = session().layout();
  const Box page = editor->canvas.page_rects[0];
  const float s = editor->canvas.scale;
  const auto screen = [&](float x, float y) { return std::pair{page.x0 + x * s, page.y0 + y * s}; };
  const auto on_text = [&](Pos at) {
    const auto b = layout->caret_box(at, 0);
    EXPECT_TRUE(b && b->page == 0);
    return b ? screen(b->x + 0.5f, b->y + b->height / 2) : std::pair{0.0f, 0.0f};
  };
  std::optional<std::pair<float, float>> on_box;
  for (const auto& item : layout->pages[0].items)
    if (const auto* l = item.as<tavix::word::layout::LinesItem>(); l && l->story == box)
      if (const auto r = tavix::word::layout::vertical_lines_bounds(*l))
        on_box = screen(r->x + r->width / 2, r->y + std::min(r->height / 2, 10.0f));
  ASSERT_TRUE(on_box) << "the text box's text runs down the page";
  const auto note_text = session().document().story_text(note);
  struct Case {
    const char* name;
    Pos from;
    std::pair<float, float> at;
    StoryRef lands;
  };
  const Pos in_body{StoryRef::body(), {2}, 5};
  const Case cases[] = {
      {"the vertical text box from the body", in_body, *on_box, box},
      {"the footnote from the body", in_body, on_text(Pos{note, {0}, note_text.size() - 2}), note},
      {"the body from the footnote", Pos{note, {0}, 0}, on_text(in_body), StoryRef::body()},
      {"the body from the text box", Pos{box, {0}, 0}, on_text(in_body), StoryRef::body()},
      {"the body while the header is edited", Pos{header, {0}, 0}, on_text(in_body), StoryRef::body()},
      {"the header's text from the body", in_body, on_text(Pos{header, {0}, 4}), StoryRef::body()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    place(c.from);
    time += 1;  // never a double click
    click_at(c.at);
    EXPECT_EQ(focus(), c.lands);
    EXPECT_TRUE(session().selection().collapsed());
  }
}

// A click on an equation enters it: the caret lands on the equation's
// caret stop nearest the point; a click in the text leaves it again.
TEST_F(CanvasFrameFixture, AClickOnAnEquationPutsTheCaretOnItsStop) {
  ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", {{"story", "body"}, {"path", {2}}, {"off", 5}}}}));
  ASSERT_TRUE(session().execute("insert.equation", JsonValue{{"linear", "a+b"}, {"edit", false}}));
  ASSERT_FALSE(session().equation_edit());
  settle();
  const Pos object{StoryRef::body(), {2}, 5};
  const auto layout = session().layout();
  const auto placed = layout->equation_layout_at(object, 0);
  ASSERT_TRUE(placed);
  const Box page = editor->canvas.page_rects[placed->page];
  const float s = editor->canvas.scale;
  const auto click = [&](float x, float y) {
    click_at({page.x0 + x * s, page.y0 + y * s});
    time += 1;  // the next click is not a double click
  };
  const float x = placed->x + placed->equation->width - 0.5f, y = placed->y - 1;
  const auto stop = layout->equation_hit(placed->page, 0, 0, x, y);
  ASSERT_TRUE(stop);
  click(x, y);
  ASSERT_TRUE(session().equation_edit());
  EXPECT_EQ(*session().equation_edit(), object);
  MathPos expected;
  for (const auto& [node, child] : stop->path) expected.path.push_back({std::uint32_t(node), std::uint32_t(child)});
  expected.off = std::uint32_t(stop->index);
  EXPECT_EQ(session().equation_caret(), expected);
  // Its first stop from the left end.
  click(placed->x + 0.2f, y);
  ASSERT_TRUE(session().equation_edit());
  const auto first = layout->equation_hit(placed->page, 0, 0, placed->x + 0.2f, y);
  ASSERT_TRUE(first);
  EXPECT_EQ(session().equation_caret().off, first->index);
  EXPECT_NE(session().equation_caret(), expected);
  // The text of another paragraph.
  auto box = layout->caret_box(Pos{StoryRef::body(), {4}, 3}, 0);
  ASSERT_TRUE(box);
  click(box->x + 0.5f, box->y + box->height / 2);
  EXPECT_FALSE(session().equation_edit());
  EXPECT_EQ(session().selection().focus.path, (IndexPath{4}));
}

// In the outline view a press on a paragraph's marker selects it with what
// it holds; a double click on a heading's marker collapses it.
TEST_F(CanvasFrameFixture, TheOutlineMarkersSelectAndCollapse) {
  ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", {{"story", "body"}, {"path", {1}}, {"off", 0}}}}));
  ASSERT_TRUE(session().execute("para.heading1", JsonValue::object()));
  ASSERT_TRUE(session().execute("view.outline", JsonValue::object()));
  settle();
  const auto layout = session().layout();
  const tavix::word::layout::LinesItem* heading = nullptr;
  for (const auto& b : layout->pages[0].items)
    if (const auto* l = b.as<tavix::word::layout::LinesItem>(); l && l->path.size() == 1 && l->path.front() == 1)
      heading = l;
  ASSERT_TRUE(heading);
  const Box page = editor->canvas.page_rects[0];
  const float s = editor->canvas.scale;
  const std::pair<float, float> at{page.x0 + (heading->x - 10) * s, page.y0 + (heading->y + 4) * s};
  click_at(at);
  // The heading and every paragraph after it (body text under it).
  const auto [from, to] = session().selection().ordered();
  EXPECT_EQ(from.path, (IndexPath{1}));
  EXPECT_EQ(to.path.front(), session().document().body.size() - 1);
  EXPECT_TRUE(session().view().outline.collapsed.empty());
  click_at(at, 2);  // the second click of a double click
  ASSERT_EQ(session().view().outline.collapsed.size(), 1u);
  EXPECT_EQ(session().view().outline.collapsed.front().first, 1u);
}

TEST_F(CanvasFrameFixture, WheelScrollsAndTheViewStaysInside) {
  settle();
  test::RecordingPainter p;
  CanvasFrame f;
  f.pointer.pos = std::pair{500.f, 300.f};
  f.wheel.events = {WheelEvent{0, -300}};
  frame(p, f);
  EXPECT_FLOAT_EQ(editor->canvas.scroll_offset.second, 300);
  f.wheel.events = {WheelEvent{0, 1e9f}};
  frame(p, f);
  EXPECT_FLOAT_EQ(editor->canvas.scroll_offset.second, 0);
}

TEST_F(CanvasFrameFixture, TheBudgetBoundsThePictures) {
  cache = std::make_unique<PageTextureCache>(&textures, nullptr, 1, false);  // one byte: only the view stays
  test::RecordingPainter p;
  frame(p);
  auto in_view = cache->size();
  EXPECT_GT(in_view, 0u);
  CanvasFrame f;
  f.pointer.pos = std::pair{500.f, 300.f};
  f.wheel.events = {WheelEvent{0, -5000}};
  frame(p, f);
  EXPECT_LE(cache->size(), in_view + 1);
  EXPECT_EQ(textures.bytes(), cache->bytes());
}

TEST_F(CanvasFrameFixture, APictureUnderWayIsNotAskedForAgain) {
  // Frames go on while the worker renders: each asks for the same pictures,
  // which are rendered once.
  test::RecordingPainter p;
  const auto first = frame(p);
  const std::size_t in_view = first.pages_waiting;
  ASSERT_GT(in_view, 0u);
  for (int i = 0; i < 20; ++i) frame(p);
  cache->wait_idle();
  for (int i = 0; i < 5; ++i) frame(p);  // finished, not yet taken in
  cache->wait_idle();
  EXPECT_EQ(cache->collect(), in_view);
  EXPECT_EQ(textures.uploads, in_view);
  EXPECT_EQ(cache->renders(reinterpret_cast<std::uintptr_t>(editor.get())), in_view);
}

TEST_F(CanvasFrameFixture, AForgottenOwnersRendersLandNowhere) {
  test::RecordingPainter p;
  frame(p);
  const auto owner = reinterpret_cast<std::uintptr_t>(editor.get());
  cache->forget(owner);  // renders queued and under way
  cache->wait_idle();
  EXPECT_EQ(cache->collect(), 0u);
  EXPECT_EQ(cache->size(owner), 0u);
  EXPECT_EQ(textures.uploads, 0u);
  // Asked again, they come.
  settle();
  EXPECT_GT(cache->size(owner), 0u);
  EXPECT_EQ(cache->size(owner), cache->renders(owner));
}

// A page's picture is keyed by what the page shows: the same page laid out
// afresh keeps its picture; a change on the page paints it again; a change
// on another page leaves it alone, a page with a shape too.
TEST_F(CanvasFrameFixture, APagePictureFollowsWhatThePageShows) {
  const auto owner = reinterpret_cast<std::uintptr_t>(editor.get());
  ASSERT_TRUE(session().execute("insert.shape", JsonValue{{"kind", "ellipse"}, {"width", 60}, {"height", 40}}));
  settle();
  const std::size_t pages = session().layout()->pages.size();
  ASSERT_GT(pages, 2u);
  const auto key_of = [&](std::size_t page) {
    const CachedPicture* held = cache->held(owner, page);
    return held ? held->key : 0;
  };
  const std::uint64_t first = key_of(0);
  ASSERT_NE(first, 0u);
  std::size_t renders = cache->renders(owner);
  struct Case {
    std::string what;
    std::function<void()> change;
    bool first_page_changes;
  };
  const Case cases[] = {
      {"every paragraph laid out afresh", [&] { session().invalidate_layout(); }, false},
      {"a word typed on the last page",
       [&] {
         ASSERT_TRUE(session().execute("caret.docEnd", JsonValue::object()));
         ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", " fine"}}));
       },
       false},
      {"the shape filled red",
       [&] {
         session().set_selection(Selection{Pos{StoryRef::body(), {0}, 0}, Pos{StoryRef::body(), {0}, 1}});
         ASSERT_TRUE(session().execute("shape.fill", JsonValue{{"color", "FF0000"}}));
       },
       true},
      {"a word typed on the first page",
       [&] {
         session().set_selection(Selection::collapsed_at(Pos{StoryRef::body(), {2}, 0}));
         ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", "Ecco "}}));
       },
       true},
  };
  std::uint64_t was = first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto layout_before = session().layout();
    c.change();
    settle();
    ASSERT_NE(session().layout(), layout_before);
    const std::uint64_t now = key_of(0);
    if (c.first_page_changes) {
      EXPECT_NE(now, was);
      EXPECT_GT(cache->renders(owner), renders);
    } else {
      EXPECT_EQ(now, was);
      EXPECT_EQ(cache->renders(owner), renders);  // nothing in view painted again
    }
    renders = cache->renders(owner);
    was = now;
  }
}

// A page typed into is painted again only in the rows that changed, into
// the picture held, and that picture is the one a whole render gives,
// pixel for pixel, whatever the edit moved.
TEST_F(CanvasFrameFixture, APagePaintedAgainInItsChangedRowsIsTheWholeRender) {
  textures.keep_pixels = true;
  textures.in_place = true;
  const auto owner = reinterpret_cast<std::uintptr_t>(editor.get());
  const auto at = [&](std::uint32_t block, std::uint64_t off) {
    session().set_selection(Selection::collapsed_at(Pos{StoryRef::body(), {block}, off}));
  };
  std::string long_text;
  for (int i = 0; i < 12; ++i) long_text += " parole che vanno a capo";
  at(1, 0);
  ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", long_text}}));
  settle();
  struct Case {
    std::string what;
    std::function<void()> edit;
    bool few_rows;  // the rows of a line or two, not the page below it
  };
  const Case cases[] = {
      {"a character typed inside a line",
       [&] {
         at(4, 5);
         ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", "x"}}));
       },
       true},
      {"a word that rewraps the rest of the paragraph",
       [&] {
         at(1, 0);
         ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", "Parecchie "}}));
       },
       false},
      {"two paragraphs joined: the lines below move up",
       [&] {
         at(6, 0);
         ASSERT_TRUE(session().execute("text.backspace", JsonValue::object()));
       },
       false},
      {"a paragraph split: the lines below move down",
       [&] {
         at(3, 6);
         ASSERT_TRUE(session().execute("text.newParagraph", JsonValue::object()));
       },
       false},
      {"a character deleted inside a line",
       [&] {
         at(8, 2);
         ASSERT_TRUE(session().execute("text.delete", JsonValue::object()));
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t row_renders = cache->row_renders();
    const std::uint64_t rows_before = cache->rows_rendered();
    const std::size_t uploads = textures.uploads;
    c.edit();
    settle();
    const CachedPicture* held = cache->held(owner, 0);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(cache->row_renders(), row_renders + 1);
    EXPECT_EQ(textures.uploads, uploads);  // the texture kept, its rows replaced
    if (c.few_rows) EXPECT_LT(cache->rows_rendered() - rows_before, held->height / 8);

    test::CountingTextures whole;
    whole.keep_pixels = true;
    PageTextureCache fresh(&whole);
    test::RecordingPainter p;
    show_canvas(*editor, p, fresh, next_frame({}, {0, 0, 1000, 700}));
    fresh.wait_idle();
    fresh.collect();
    const CachedPicture* reference = fresh.held(owner, 0);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->key, held->key);
    const auto& mine = textures.pixels.at(reinterpret_cast<std::uintptr_t>(held->texture));
    const auto& theirs = whole.pixels.at(reinterpret_cast<std::uintptr_t>(reference->texture));
    ASSERT_EQ(mine.width, theirs.width);
    ASSERT_EQ(mine.height, theirs.height);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < mine.rgba.size(); i += 4)
      differing += !std::equal(mine.rgba.begin() + std::ptrdiff_t(i), mine.rgba.begin() + std::ptrdiff_t(i + 4),
                               theirs.rgba.begin() + std::ptrdiff_t(i));
    EXPECT_EQ(differing, 0u);
  }
}

// The rows painted again for a key are written in once the frame has
// drawn, so the frame that took the key shows it; a page rendered whole (a
// new zoom) waits for the next frame's collect, its texture being drawn.
TEST_F(CanvasFrameFixture, TheFrameThatTookAKeyShowsItsRows) {
  textures.in_place = true;
  const auto owner = reinterpret_cast<std::uintptr_t>(editor.get());
  settle();
  const std::uint64_t before = cache->held(owner, 0)->key;
  const std::size_t updates = textures.updates;
  test::RecordingPainter p;
  CanvasFrame f;
  f.keys = {TextInput{"X"}};
  frame(p, f);
  EXPECT_EQ(cache->take_in_rows(10'000), 1u);
  EXPECT_EQ(cache->pending(), 0u);
  EXPECT_EQ(textures.updates, updates + 1);
  const std::uint64_t typed = cache->held(owner, 0)->key;
  EXPECT_NE(typed, before);
  test::RecordingPainter q;
  frame(q);  // nothing left to bring in or to ask for
  EXPECT_EQ(cache->pending(), 0u);
  EXPECT_EQ(cache->held(owner, 0)->key, typed);

  ASSERT_TRUE(editor->run_command("view.zoom", JsonValue{{"value", 150}}));
  test::RecordingPainter r;
  frame(r);
  const ImTextureID drawn = cache->held(owner, 0)->texture;
  EXPECT_EQ(cache->take_in_rows(10'000), 0u);
  EXPECT_EQ(cache->held(owner, 0)->texture, drawn);
  cache->wait_idle();
  EXPECT_GT(cache->collect(), 0u);
  EXPECT_NE(cache->held(owner, 0)->key, typed);
}

// A character typed that the interface's fonts lack brings a fallback face
// that has it into them, once; Latin text and a character typed again
// bring nothing.
TEST_F(CanvasFrameFixture, ACharacterTheInterfaceLacksBringsAFallbackFace) {
  forget_interface_fallbacks();
  const auto db = fonts::font_database();
  if (!db->fallback_face_for_char(0x0915, fonts::NO_EXCLUDED_FACE))
    GTEST_SKIP() << "no installed font has Devanagari letters";
  settle();
  const auto type = [&](std::string text) {
    test::RecordingPainter p;
    CanvasFrame f;
    f.keys = {TextInput{std::move(text)}};
    return frame(p, f);
  };
  type("caf\xC3\xA8 ");
  EXPECT_TRUE(interface_fallbacks().faces.empty());
  EXPECT_EQ(interface_fallbacks().generation, 0u);
  const CanvasFrameResult r = type("\xE0\xA4\x95");  // Devanagari ka
  EXPECT_TRUE(r.repaint);  // the window builds its fonts before the next frame
  ASSERT_EQ(interface_fallbacks().faces.size(), 1u);
  const InterfaceFallbacks::Face& face = interface_fallbacks().faces[0];
  EXPECT_TRUE(face.face->has_glyph(0x0915));
  // The face brings the letters around too: typing on needs no new fonts.
  EXPECT_NE(face.chars.find(U'\u0915'), std::u32string::npos);
  EXPECT_NE(face.chars.find(U'\u0916'), std::u32string::npos);
  for (char32_t c : face.chars) EXPECT_TRUE(c >= 0x0900 && c <= 0x097F) << std::uint32_t(c);
  EXPECT_EQ(interface_fallbacks().generation, 1u);
  type("\xE0\xA4\x96\xE0\xA4\x95");
  EXPECT_EQ(interface_fallbacks().generation, 1u);
  EXPECT_TRUE(body().starts_with("caf\xC3\xA8 \xE0\xA4\x95\xE0\xA4\x96\xE0\xA4\x95"));
  // What the interface's fonts draw needs nothing.
  set_interface_draws([](char32_t c) { return c == 0x0A15; });
  type("\xE0\xA8\x95");  // Gurmukhi ka
  EXPECT_EQ(interface_fallbacks().generation, 1u);
  forget_interface_fallbacks();
}

struct ClickFixture : CanvasFrameFixture {
  std::pair<float, float> at(std::uint32_t para, std::uint64_t off) {
    const Box page = editor->canvas.page_rects[0];
    auto box = session().layout()->caret_box(Pos{StoryRef::body(), {para}, off}, 0);
    EXPECT_TRUE(box);
    return {page.x0 + (box->x + 0.5f) * editor->canvas.scale,
            page.y0 + (box->y + box->height / 2) * editor->canvas.scale};
  }
};

TEST_F(ClickFixture, RightClickMovesTheCaretUnlessInsideTheSelection) {
  settle();
  test::RecordingPainter p;
  CanvasFrame f;
  f.pointer = {.pos = at(1, 4), .secondary_clicked = true};
  frame(p, f);
  EXPECT_EQ(session().selection().focus.path, (IndexPath{1}));
  EXPECT_EQ(session().selection().focus.off, 4u);
  EXPECT_TRUE(editor->canvas.menu_open);
  ASSERT_TRUE(editor->canvas.menu_pos);
  EXPECT_EQ(editor->canvas.menu_pos->first, f.pointer.pos->first);

  ASSERT_TRUE(editor->run_command("select.paragraph", JsonValue::object()));
  auto selected = session().selection();
  f.pointer = {.pos = at(1, 6), .secondary_clicked = true};
  frame(p, f);
  EXPECT_EQ(session().selection(), selected);
}

TEST_F(ClickFixture, RightClickKeepsTheCaretInItsStory) {
  // While the header is edited a right click on the body text moves the
  // caret within the header, which stays the story being edited.
  ASSERT_TRUE(session().execute("insert.header", JsonValue{{"text", "Intestazione"}}));
  const StoryRef header = session().selection().focus.story;
  ASSERT_FALSE(header.is_body());
  settle();
  test::RecordingPainter p;
  CanvasFrame f;
  f.pointer = {.pos = at(1, 4), .secondary_clicked = true};
  frame(p, f);
  EXPECT_EQ(session().selection().focus.story, header);
  EXPECT_TRUE(editor->canvas.menu_open);
}

TEST_F(ClickFixture, KeyboardMenuOpensUnderTheCaret) {
  settle();
  test::RecordingPainter p;
  CanvasFrame f;
  f.mods = {.shift = true};
  f.keys = {KeyPress{Key::F10, true, false, {.shift = true}}};
  frame(p, f);
  EXPECT_TRUE(editor->canvas.menu_open);
  ASSERT_TRUE(editor->canvas.menu_pos);
  auto caret = at(0, 0);
  EXPECT_NEAR(editor->canvas.menu_pos->first, caret.first - 0.5f * editor->canvas.scale, 1.0);
  EXPECT_GT(editor->canvas.menu_pos->second, caret.second);
}

TEST_F(ClickFixture, PointerShapeOverTextAndMargin) {
  settle();
  test::RecordingPainter p;
  CanvasFrame f;
  f.pointer.pos = at(2, 3);
  EXPECT_EQ(frame(p, f).pointer_shape, PointerShape::text);
  f.pointer.pos = std::pair{editor->canvas.page_rects[0].x0 + 8, at(2, 3).second};
  EXPECT_EQ(frame(p, f).pointer_shape, PointerShape::arrow);
}

TEST(GapDoubleClick, BetweenPagesOnly) {
  auto editor = std::make_unique<Editor>(std::make_unique<Session>());
  std::vector<Box> pages = {{0, 18, 100, 118}, {0, 136, 100, 236}};
  std::vector<std::pair<float, float>> gaps = {{0, 100}, {0, 100}};
  EXPECT_FALSE(gap_double_click(*editor, pages, gaps, 50, 60));
  EXPECT_TRUE(gap_double_click(*editor, pages, gaps, 50, 127));
  EXPECT_FALSE(gap_double_click(*editor, pages, gaps, 150, 127));
  // With hidden white space the join is the target.
  std::vector<Box> joined = {{0, 18, 100, 118}, {0, 60, 100, 160}};
  std::vector<std::pair<float, float>> hidden = {{0, 80}, {20, 100}};
  EXPECT_TRUE(gap_double_click(*editor, joined, hidden, 50, 98 + 2));
  EXPECT_FALSE(gap_double_click(*editor, joined, hidden, 50, 120));
}

TEST(ReadPageTurns, TargetsCountFromATurnUnderWayAndStayInTheStrip) {
  struct Case {
    const char* name;
    float pitch, x;
    std::optional<std::uint64_t> pending;
    std::uint64_t pages;
    int step;
    std::optional<std::uint64_t> target;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"back on the first page", 100, 0, std::nullopt, 12, -1, 0},
      {"forward on the last page", 100, 1100, std::nullopt, 12, +1, 11},
      {"from the turn under way", 100, 200, 4, 12, +1, 5},
      {"halves away from zero", 100, 250, std::nullopt, 12, -1, 2},
      {"no pages", 100, 0, std::nullopt, 0, +1, 0},
      {"no pitch", 0, 0, std::nullopt, 12, +1, std::nullopt},
      {"pitch not a number", nan, 0, std::nullopt, 12, +1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor editor(std::make_unique<Session>());
    editor.canvas.read_pitch = c.pitch;
    editor.canvas.scroll_offset = {c.x, 0};
    editor.canvas.pending_read_page = c.pending;
    editor.canvas.page_count = c.pages;
    turn_read_page(editor, c.step);
    EXPECT_EQ(editor.canvas.pending_read_page, c.target);
  }
  // Three quick turns from page 1 ask for page 4.
  Editor editor(std::make_unique<Session>());
  editor.canvas.read_pitch = 100;
  editor.canvas.page_count = 12;
  for (int i = 0; i < 3; ++i) turn_read_page(editor, +1);
  EXPECT_EQ(editor.canvas.pending_read_page, std::optional<std::uint64_t>(3));
}

TEST_F(CanvasFrameFixture, ReadModeTurnsPagesByKeysAndTheBarAndTheBarLeadsBackToEditing) {
  ASSERT_TRUE(session().execute("view.readMode", JsonValue::object()));
  ASSERT_TRUE(session().view().read_mode);
  settle();
  ASSERT_GT(editor->canvas.page_count, 1u);
  ASSERT_GT(editor->canvas.read_pitch, 0.f);
  // Right arrow: the strip glides to the next page.
  test::RecordingPainter p;
  CanvasFrame keys;
  keys.keys.push_back(KeyPress{Key::Right});
  editor->canvas.has_focus = true;
  frame(p, keys);
  for (int i = 0; i < 60 && editor->canvas.pending_read_page; ++i) frame(p);
  EXPECT_FALSE(editor->canvas.pending_read_page);
  const float expected = std::min(editor->canvas.read_pitch, editor->canvas.max_scroll.first);
  EXPECT_NEAR(editor->canvas.scroll_offset.first, expected, 0.5f);
  EXPECT_EQ(shown_read_page(*editor), expected == editor->canvas.read_pitch ? 2u : 1u);

  // The bar: "‹" enabled away from the first page, the counter, "Edit Document".
  test::FrameDriver d;
  const Rect canvas{{0, 0}, {1000, 700}};
  d.draw = [&](Ui& ui) { read_mode_page_bar(ui, *editor, canvas); };
  d.frame();
  const std::string counter = std::to_string(shown_read_page(*editor)) + " / " + std::to_string(editor->canvas.page_count);
  EXPECT_TRUE(d.shows(counter));
  d.click({740 + 6 + 12, 662 + 5 + 11});  // "‹"
  EXPECT_EQ(editor->canvas.pending_read_page, std::optional<std::uint64_t>(0));
  ASSERT_TRUE(d.text_at("Edit Document"));
  const ImVec2 edit = *d.text_at("Edit Document");
  d.click({edit.x + 5, edit.y + 5});
  EXPECT_FALSE(session().view().read_mode);
}

// A click on a check-box content control in the canvas toggles it, and
// the caret does not move to where the click was.
TEST_F(CanvasFrameFixture, AClickOnACheckBoxControlTogglesIt) {
  ASSERT_TRUE(session().execute("caret.docStart", JsonValue::object()));
  ASSERT_TRUE(session().execute("developer.checkBox", JsonValue::object()));
  ASSERT_TRUE(session().execute("caret.down", JsonValue::object()));  // the box stays in view
  const Selection before = session().selection();
  settle();
  std::vector<ImVec2> origins;
  for (const Box& b : editor->canvas.page_rects) origins.emplace_back(b.x0, b.y0);
  OverlayView view;
  view.document = &session().document();
  auto layout = session().layout();
  view.layout = layout.get();
  view.caret = session().selection().focus;
  view.page_origins = origins;
  view.scale = editor->canvas.scale;
  view.label_width = [](std::string_view t) { return 7.f * float(t.size()); };
  std::optional<OpenDropdown> open;
  const ControlOverlay plan = plan_content_controls(view, open);
  ASSERT_EQ(plan.hits.size(), 1u);
  const Rect& r = plan.hits[0].rect;
  CanvasFrame press;
  press.pointer.pos = std::pair{(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2};
  press.pointer.pressed = press.pointer.down = true;
  test::RecordingPainter p;
  frame(p, press);
  const auto controls = session().document().story_controls(StoryRef::body());
  ASSERT_EQ(controls.size(), 1u);
  EXPECT_EQ(session().document().control_text(controls[0]), "\u2612");
  EXPECT_TRUE(session().selection() == before);
}

TEST(ReadPageGlide, ApproachesAtRateEighteenAndLandsWithinHalfAPixel) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  expect_near_calls<const char*, float, float, float, bool, float>(
      [](const char*, float x, float target, float dt, bool animated) {
        return read_glide_step(x, target, dt, animated);
      },
      1e-3, {
      {"one frame at 60 a second", 0, 100, 1.f / 60, true, 100 * (1 - std::exp(-18.f / 60))},
      {"a long frame counts as a tenth", 0, 100, 0.1f, true, 100 * (1 - std::exp(-1.8f))},
      {"within half a pixel it lands", 99.6f, 100, 1.f / 60, true, 100},
      {"backwards", 300, 100, 1.f / 60, true, 300 - 200 * (1 - std::exp(-18.f / 60))},
      {"no animations: at once", 0, 100, 1.f / 60, false, 100},
      {"a position not a number", nan, 100, 1.f / 60, true, 100},
  });
}

// In read mode the wheel turns pages: a touchpad's points gather to 55 for
// a page (at most 300 held), a notched wheel turns a page a line, at most
// five a frame; outside read mode the gathered points are dropped.
TEST_F(CanvasFrameFixture, ReadModeWheelTurnsPagesAndNeverScrolls) {
  ASSERT_TRUE(session().execute("view.readMode", JsonValue::object()));
  settle();
  ASSERT_GT(editor->canvas.page_count, 2u);
  auto wheel = [&](float dy, WheelUnit unit) {
    CanvasFrame f;
    f.pointer.pos = std::pair{500.f, 300.f};
    f.wheel.events.push_back(WheelEvent{0, dy, unit, WheelPhase::moved, {}});
    test::RecordingPainter p;
    frame(p, f);
  };
  // Three touchpad events of 20 points back from page 3... forward first.
  wheel(-20, WheelUnit::points);
  wheel(-20, WheelUnit::points);
  EXPECT_FALSE(editor->canvas.pending_read_page) << "40 points are not a page";
  EXPECT_FLOAT_EQ(editor->canvas.wheel_accum, -40);
  EXPECT_FLOAT_EQ(editor->canvas.scroll_offset.second, 0) << "the wheel does not scroll the strip";
  wheel(-20, WheelUnit::points);
  ASSERT_TRUE(editor->canvas.pending_read_page);
  EXPECT_EQ(*editor->canvas.pending_read_page, 1u);
  EXPECT_FLOAT_EQ(editor->canvas.wheel_accum, 0);
  // 400 points at once are held as 300: one page.
  wheel(-400, WheelUnit::points);
  EXPECT_EQ(editor->canvas.pending_read_page.value_or(99), std::min<std::uint64_t>(2, editor->canvas.page_count - 1));
  // Lines: seven notches back turn at most five pages, and never before the first.
  wheel(7.6f, WheelUnit::lines);
  EXPECT_EQ(editor->canvas.pending_read_page.value_or(99), 0u);
  // Ctrl with the wheel is a zoom, not a page turn.
  CanvasFrame f;
  f.pointer.pos = std::pair{500.f, 300.f};
  f.wheel.events.push_back(WheelEvent{0, -3, WheelUnit::lines, WheelPhase::moved, Modifiers::ctrl_key()});
  for (int i = 0; i < 120 && editor->canvas.pending_read_page; ++i) {
    test::RecordingPainter p;
    frame(p);
  }
  test::RecordingPainter p;
  frame(p, f);
  EXPECT_FALSE(editor->canvas.pending_read_page);
  // Outside read mode the points gathered go.
  wheel(-30, WheelUnit::points);
  EXPECT_FLOAT_EQ(editor->canvas.wheel_accum, -30);
  ASSERT_TRUE(session().execute("view.printLayout", JsonValue::object()));
  test::RecordingPainter q;
  frame(q);
  EXPECT_FLOAT_EQ(editor->canvas.wheel_accum, 0);
}

// The read-mode keys turn pages only without modifiers.
TEST_F(CanvasFrameFixture, ReadModePageKeysTakeNoModifiers) {
  ASSERT_TRUE(session().execute("view.readMode", JsonValue::object()));
  settle();
  editor->canvas.has_focus = true;
  CanvasFrame f;
  f.keys.push_back(KeyPress{Key::PageDown, true, false, Modifiers{.shift = true}});
  f.keys.push_back(KeyPress{Key::Right, true, false, Modifiers::ctrl_key()});
  test::RecordingPainter p;
  frame(p, f);
  EXPECT_FALSE(editor->canvas.pending_read_page);
  CanvasFrame g;
  g.keys.push_back(KeyPress{Key::PageDown});
  frame(p, g);
  EXPECT_EQ(editor->canvas.pending_read_page.value_or(99), 1u);
}

// Read mode keeps the reading place: after the window is resized (once
// the size held still) or the text size changes, the page in view is the
// one holding the text that began the page shown before.
TEST_F(CanvasFrameFixture, ReadModeKeepsTheReadingPlaceAcrossRelayouts) {
  ASSERT_TRUE(session().execute("view.readMode", JsonValue::object()));
  editor->animations_mode = AnimationsMode::off;
  settle();
  ASSERT_GT(editor->canvas.page_count, 4u);
  auto show = [&](Box rect) {
    test::RecordingPainter p;
    return show_canvas(*editor, p, *cache, next_frame({}, rect));
  };
  auto page_in_view = [&] {
    const float pitch = editor->canvas.read_pitch;
    return pitch > 0 ? std::uint64_t(std::lround(editor->canvas.scroll_offset.first / pitch)) : 0;
  };
  turn_read_pages(*editor, 3);
  show({0, 0, 1000, 700});
  ASSERT_EQ(page_in_view(), 3u);
  ASSERT_TRUE(editor->canvas.reading_anchor);
  const Pos place = *editor->canvas.reading_anchor;
  EXPECT_GT(place.path.front(), 0u);
  auto page_of = [&](const Pos& pos) {
    const auto box = session().layout()->caret_box(pos, 0);
    EXPECT_TRUE(box);
    return box ? box->page : 0;
  };
  ASSERT_EQ(page_of(place), 3u);

  // Narrower and shorter: the new size waits until it held still for 0.16 s.
  show({0, 0, 640, 420});
  time += 0.2;
  show({0, 0, 640, 420});
  show({0, 0, 640, 420});
  const std::uint64_t k = page_of(place);
  EXPECT_GT(k, 3u) << "smaller pages: the place moved to a later page";
  EXPECT_EQ(page_in_view(), k);

  // A larger text size: the pages hold less, the place is still in view.
  const Pos again = *editor->canvas.reading_anchor;
  ASSERT_TRUE(editor->run_command("view.readTextSize", JsonValue{{"value", 150}}));
  show({0, 0, 640, 420});
  show({0, 0, 640, 420});
  EXPECT_EQ(page_in_view(), page_of(again));
  EXPECT_GT(page_in_view(), k);
  // Leaving read mode forgets it.
  ASSERT_TRUE(session().execute("view.printLayout", JsonValue::object()));
  show({0, 0, 640, 420});
  EXPECT_FALSE(editor->canvas.reading_anchor);
}

// Middle-button autoscroll through whole frames: the marker where the
// button went down, the vertical resize pointer, and Escape ending it
// without reaching the page (the selection stays).
TEST_F(CanvasFrameFixture, MiddleButtonAutoscrollPaintsItsMarkerAndEscapeEndsIt) {
  settle();
  session().set_selection(Selection{Pos::body_start_of_block(0, 0), Pos::body_start_of_block(0, 4)});
  const std::pair<float, float> origin{500, 300};
  CanvasFrame press;
  press.pointer = {.pos = origin, .time = time};
  press.autoscroll.pointer_pos = origin;
  press.autoscroll.middle_pressed = press.autoscroll.middle_down = true;
  press.autoscroll.press_pos = origin;
  test::RecordingPainter p;
  frame(p, press);
  CanvasFrame click = press;
  click.autoscroll.middle_pressed = click.autoscroll.middle_down = false;
  click.autoscroll.middle_released = true;
  frame(p, click);
  ASSERT_TRUE(editor->canvas.autoscroll.active);  // a click without moving: it stays on

  CanvasFrame moving;
  moving.pointer = {.pos = std::pair{500.f, 400.f}, .time = time};
  moving.autoscroll.pointer_pos = std::pair{500.f, 400.f};
  moving.autoscroll.frame_time = 0.05f;
  test::RecordingPainter shown;
  const CanvasFrameResult r = frame(shown, moving);
  EXPECT_EQ(r.pointer_shape, PointerShape::resize_vertical);
  EXPECT_TRUE(r.repaint);
  EXPECT_GT(editor->canvas.scroll_offset.second, 0) << "below the marker scrolls down";
  // The 26-point circle round the origin and the two arrows.
  bool circle = false;
  std::size_t arrows = 0;
  for (const auto& c : shown.calls) {
    if (c.kind == "fill" && std::fabs(c.rect.min.x - 487) < 0.01f && std::fabs(c.rect.max.y - 313) < 0.01f) circle = true;
    if (c.kind == "polygon" && std::fabs((c.rect.min.x + c.rect.max.x) / 2 - 500) < 0.01f) ++arrows;
  }
  EXPECT_TRUE(circle);
  EXPECT_EQ(arrows, 2u);

  editor->canvas.has_focus = true;
  CanvasFrame escape = moving;
  escape.keys.push_back(KeyPress{Key::Escape});
  escape.autoscroll.cancel = true;  // a key press ends it
  test::RecordingPainter after;
  const CanvasFrameResult ended = frame(after, escape);
  EXPECT_FALSE(editor->canvas.autoscroll.active);
  EXPECT_NE(ended.pointer_shape, PointerShape::resize_vertical);
  EXPECT_FALSE(session().selection().collapsed()) << "the Escape went to the autoscroll only";
  // Without an autoscroll, Escape reaches the page as before.
  CanvasFrame plain;
  plain.keys.push_back(KeyPress{Key::Escape});
  frame(after, plain);
  EXPECT_TRUE(session().selection().collapsed());
}

// Inserisci ▸ Intestazione with the caret low on the second page: the view
// scrolls up to the header it opens, an empty story whose caret is shown
// like any other.
TEST_F(CanvasFrameFixture, TheHeaderOpenedIsScrolledIntoView) {
  ASSERT_TRUE(session().execute("caret.docEnd", JsonValue::object()));
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(session().execute("text.newParagraph", JsonValue::object()));
    ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", "Altra riga " + std::to_string(i)}}));
  }
  editor->canvas.scroll_to_caret = true;
  settle();
  const auto screen_y = [&] {
    auto layout = session().layout();
    const auto box = layout->caret_box(session().selection().focus, editor->canvas.page_hint);
    if (!box || box->page >= editor->canvas.page_rects.size()) return -1e9f;
    return editor->canvas.page_rects[box->page].y0 + box->y * editor->canvas.scale;
  };
  ASSERT_GT(editor->canvas.scroll_offset.second, 0);
  const float body_y = screen_y();
  ASSERT_GE(body_y, 0);
  ASSERT_LE(body_y, 700);
  ASSERT_TRUE(editor->run_command("insert.header", JsonValue::object()));
  ASSERT_FALSE(session().selection().focus.story.is_body());
  settle();
  const float header_y = screen_y();
  EXPECT_GE(header_y, 0) << "the header is above the view";
  EXPECT_LE(header_y, 700);
  // The status bar names the page whose header is edited, not the first.
  const auto box = session().layout()->caret_box(session().selection().focus, editor->canvas.page_hint);
  ASSERT_TRUE(box);
  EXPECT_GT(box->page, 0u);
  EXPECT_EQ(editor_status_fields(*editor).page, box->page + 1);
}

// The frame's steps, run one by one, each leave what the next reads: the
// view beside the vertical bar, the caret's page, the pages painted.
TEST_F(CanvasFrameFixture, TheFrameStepsRunOneByOne) {
  test::RecordingPainter painter;
  frame(painter);
  const CanvasFrame f = next_frame({}, {0, 0, 1000, 700});
  const CanvasPalette palette;  // the pass holds it by reference
  CanvasPass pass(*editor, painter, *cache, f, palette);
  canvas_keys_step(pass);
  canvas_sizes_step(pass);
  EXPECT_EQ(pass.frame_in, &f);  // not read mode: the whole frame
  canvas_placement_step(pass);
  EXPECT_EQ(pass.frame, pass.frame_in);  // no pointer on the scroll bars
  EXPECT_FLOAT_EQ(pass.vw, 1000 - kScrollBarSize);
  EXPECT_EQ(editor->canvas.scale, pass.g.scale);
  ASSERT_FALSE(pass.g.boxes.empty());
  canvas_scroll_step(pass);
  ASSERT_TRUE(pass.caret);
  EXPECT_EQ(pass.caret->page, 0u);
  canvas_paint_pages_step(pass);
  EXPECT_TRUE(pass.first_seen);
  EXPECT_EQ(pass.result.first_page, 0u);
  EXPECT_EQ(editor->canvas.page_rects.size(), pass.g.boxes.size());
  canvas_paint_marks_step(pass);
  canvas_paint_caret_step(pass);
  canvas_paint_overlays_step(pass);
  ASSERT_NE(pass.bar_colours, nullptr);
  canvas_focus_and_clicks_step(pass);
  canvas_context_menu_step(pass);
  canvas_pointer_tips_step(pass);
  canvas_accessibility_step(pass);
}

// A paragraph layout's hash is what it draws: a copy hashes the same,
// and a change of any one glyph, cluster or cluster position (hashed by
// their bits) or of its label (in the text dump) gives another.
TEST_F(CanvasFrameFixture, AParagraphLayoutsHashIsWhatItDraws) {
  const auto laid = session().layout();
  const layout::LinesItem* lines = nullptr;
  for (const auto& item : laid->pages.front().items)
    if ((lines = item.as<layout::LinesItem>()) != nullptr && lines->para) break;
  ASSERT_NE(lines, nullptr);
  const layout::ParaLayout& para = *lines->para;
  ASSERT_FALSE(para.glyphs.empty());
  ASSERT_FALSE(para.clusters.empty());
  ASSERT_FALSE(para.lines.empty());
  ASSERT_FALSE(para.lines.front().xs.empty());
  std::string text;
  const std::uint64_t hash = paragraph_layout_hash(para, text);
  EXPECT_EQ(paragraph_layout_hash(layout::ParaLayout(para), text), hash);
  const std::function<void(layout::ParaLayout&)> changes[] = {
      [](layout::ParaLayout& p) { p.glyphs.back().dy += 0.5f; },
      [](layout::ParaLayout& p) { ++p.glyphs.front().gid; },
      [](layout::ParaLayout& p) { p.clusters.back().adv += 0.25f; },
      [](layout::ParaLayout& p) { p.clusters.front().break_after = !p.clusters.front().break_after; },
      [](layout::ParaLayout& p) { p.lines.front().xs.back() += 1; },
      [](layout::ParaLayout& p) { p.lines.front().vis.push_back({1, 2, 1}); },
      [](layout::ParaLayout& p) { p.lines.front().baseline += 1; },
      [](layout::ParaLayout& p) { p.height += 1; },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    layout::ParaLayout changed = para;
    changes[i](changed);
    EXPECT_NE(paragraph_layout_hash(changed, text), hash) << "change " << i;
  }
  ParaDumpHashes hashes;
  EXPECT_EQ(hashes.of(lines->para), hash);
}

}  // namespace
}  // namespace tavix::word::ui
