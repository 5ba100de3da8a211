// The canvas context menu's submenus: command rows with their shortcut and
// enabled state, the table submenus, synonyms, and the Wrap Text submenu
// with its ticks, alone and opened from a right click on the canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "word/engine/params.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/canvas/detail/context_submenus.h"
#include "word/ui/editor.h"
#include "word/ui/canvas/menus.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"
#include "word/ui/tests/harness.h"

namespace tavix::word::ui {
namespace {

using test::EditorFixture;
using test::FrameDriver;

// A 40 x 20 pixel PNG.
constexpr std::string_view kPng =
    "iVBORw0KGgoAAAANSUhEUgAAACgAAAAUCAIAAABwJOjsAAAAJElEQVR4nGOQqzgxIIhh1OJRi0ctHrV41OJRi0ctHrV45FgMANKERf3299BBAAAAAElFTkSuQmCC";

// Rows count as greyed when their label has this colour, so the tests depend on the menus being
// drawn with the light palette.
const ImU32 kDisabled = UiPalette::light().text_disabled;

// The colour of the first text call showing `text`.
std::optional<ImU32> text_colour(const FrameDriver& d, std::string_view text) {
  // Text that was not drawn gives an empty optional, which no colour equals.
  for (const auto& c : d.painter.calls)
    if (c.kind == "text" && c.text == text) return c.colour;
  return std::nullopt;
}

// The texts drawn, in order.
std::vector<std::string> drawn_texts(const FrameDriver& d) { return d.painter.texts(); }

// Looks only at the first block of the body. Zero means that block is no table, which lets a test
// check a deleted table the same way as a changed row count.
std::size_t table_rows(Session& s) {
  const Table* t = s.document().table_at_path(StoryRef::body(), {0});
  return t ? t->rows.size() : 0;
}

TEST_F(EditorFixture, ATableCommandRowRunsOnlyWhereTheEngineAllowsIt) {
  make("fuori");
  FrameDriver d;
  // The lambda looks up the editor when it runs, not when it is stored, so the same driver goes on
  // drawing the right one after the second make below.
  d.draw = [&](Ui& ui) { table_insert_entries(ui, *editor); };
  editor->canvas.menu_open = true;
  d.frame();
  EXPECT_EQ(drawn_texts(d), (std::vector<std::string>{"Insert Columns to the Left", "Insert Columns to the Right",
                                                "Insert Rows Above", "Insert Rows Below"}));
  // Outside a table: greyed, and a click runs nothing and leaves the menu open.
  EXPECT_EQ(text_colour(d, "Insert Rows Below"), kDisabled);
  // The text and the undo depth are both kept, because a command could add an undo step without
  // changing the text.
  const std::string before = body();
  const auto depth = session().undo_depth();
  d.click(*d.text_at("Insert Rows Below"));
  EXPECT_EQ(session().undo_depth(), depth);
  EXPECT_EQ(body(), before);
  EXPECT_TRUE(editor->canvas.menu_open);

  // In a table: enabled; a click adds the row, hands the keys back to the
  // canvas and closes the menu.
  make("");
  // The table becomes block 0 of the empty document and the caret is expected inside it; the row
  // command needs that to be enabled.
  ASSERT_TRUE(session().execute("insert.table", JsonValue{{"rows", 1}, {"cols", 2}}));
  ASSERT_EQ(table_rows(session()), 1u);
  editor->canvas.menu_open = true;
  // Cleared first, so that finding it set at the end shows that the click asked for the focus.
  editor->canvas.focus_request = false;
  d.frame();
  EXPECT_NE(text_colour(d, "Insert Rows Below"), kDisabled);
  d.click(*d.text_at("Insert Rows Below"));
  EXPECT_EQ(table_rows(session()), 2u);
  EXPECT_FALSE(editor->canvas.menu_open);
  EXPECT_TRUE(editor->canvas.focus_request);
}

TEST_F(EditorFixture, CommandRowsShowTheShortcutWithCtrlForMod) {
  make("testo");
  FrameDriver d;
  d.draw = [&](Ui& ui) {
    menu_command_item(ui, *editor, "Insert Footnote", "references.footnote", JsonValue::object());  // Mod+Alt+F
    menu_command_item(ui, *editor, "Delete Table", "table.deleteTable", JsonValue::object());        // none
  };
  d.frame();
  EXPECT_TRUE(d.shows("Ctrl+Alt+F"));
  EXPECT_FALSE(d.shows("Mod+Alt+F"));
  // The exact list also fixes the order: a shortcut is drawn right after its label, and a command
  // without one adds no text at all.
  EXPECT_EQ(drawn_texts(d), (std::vector<std::string>{"Insert Footnote", "Ctrl+Alt+F", "Delete Table"}));
}

TEST_F(EditorFixture, TheDeleteAndAutoFitRowsSendTheirCommands) {
  make("");
  ASSERT_TRUE(session().execute("insert.table", JsonValue{{"rows", 2}, {"cols", 2}}));
  FrameDriver d;
  d.draw = [&](Ui& ui) {
    table_delete_entries(ui, *editor);
    table_autofit_entries(ui, *editor);
  };
  d.frame();
  EXPECT_EQ(drawn_texts(d), (std::vector<std::string>{"Delete Cells", "Delete Columns", "Delete Rows", "Delete Table",
                                                "AutoFit Contents", "AutoFit Window", "Fixed Column Width"}));
  // The three clicks build on each other: deleting the caret's row leaves one of two, AutoFit then
  // needs a table that still exists and must cost exactly one undo step, and deleting the table
  // comes last because it takes the other commands' target away.
  d.click(*d.text_at("Delete Rows"));
  EXPECT_EQ(table_rows(session()), 1u);
  const auto depth = session().undo_depth();
  d.click(*d.text_at("AutoFit Window"));
  EXPECT_EQ(session().undo_depth(), depth + 1);
  d.click(*d.text_at("Delete Table"));
  EXPECT_EQ(table_rows(session()), 0u);
}

TEST_F(EditorFixture, SynonymRowsAreTheListsStrings) {
  make("big");
  FrameDriver d;
  JsonValue list = JsonValue::array();
  // The list is captured by reference, so assigning a new one below changes what the next frame
  // draws without setting the draw function again.
  d.draw = [&](Ui& ui) { synonym_entries(list, *editor, ui); };
  // Entries that are not strings are dropped, not turned into text: the number and the null leave
  // no row and no blank between the two words.
  list = JsonValue::parse(R"(["quick", 3, null, "fast"])");
  d.frame();
  EXPECT_EQ(drawn_texts(d), (std::vector<std::string>{"quick", "fast"}));
  list = JsonValue::array();
  d.frame();
  EXPECT_TRUE(drawn_texts(d).empty());
}

TEST_F(EditorFixture, ASynonymReplacesTheWordAndLeavesTheSpaceAfterIt) {
  struct Case {
    std::string text, synonym, expected;
    std::uint64_t caret;
  };
  // The carets cover a word's start and its inside: 0 is before the b of "big", 5 is after the b
  // in "the big", whose word runs from 4 to 7. The separators are a space, a tab and a no-break
  // space, and each must survive the replacement; the last word has nothing after it.
  const Case cases[] = {
      {"big dog", "large", "large dog", 1},
      {"big\tdog", "large", "large\tdog", 2},
      {"big\u00A0dog", "large", "large\u00A0dog", 0},
      {"the big", "huge", "the huge", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    make(c.text);
    // The synonym rows carry only the new word, so the caret set here decides which word the click
    // replaces.
    ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", pos_to_json(Pos{StoryRef::body(), {0}, c.caret})}}));
    editor->canvas.menu_open = true;
    FrameDriver d;
    const JsonValue list = JsonValue::array({c.synonym});
    d.draw = [&](Ui& ui) { synonym_entries(list, *editor, ui); };
    d.frame();
    d.click(*d.text_at(c.synonym));
    EXPECT_EQ(body(), c.expected);
    EXPECT_FALSE(editor->canvas.menu_open);
  }
}

TEST_F(EditorFixture, TheTableEntriesFollowTheShapeOfTheSelection) {
  make("");
  ASSERT_TRUE(session().execute("insert.table", JsonValue{{"rows", 3}, {"cols", 3}}));
  // The path reads: block 0 of the body (the table), then row, column and the first paragraph of
  // that cell.
  const auto cell = [](std::uint32_t row, std::uint32_t column) {
    return pos_to_json(Pos{StoryRef::body(), {0, row, column, 0}, 0});
  };
  const auto labels = [&] {
    std::vector<std::string> out;
    for (const ContextEntry& e : context_menu_entries(*editor)) out.push_back(e.label);
    return out;
  };
  const auto has = [](const std::vector<std::string>& v, std::string_view s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  struct Case {
    const char* what;
    std::function<void()> select;
    TableSelectionShape shape;
    std::vector<std::string_view> shown, absent;
  };
  // The order matters. All cases work on the same table, and the last one names no cell:
  // table.selectColumn starts from the selection the four-cell case left.
  const Case cases[] = {
      {"a caret", [&] { ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", cell(1, 1)}})); },
       TableSelectionShape::one_cell, {"Split Cells"}, {"Merge Cells", "AutoFit", "Distribute Rows"}},
      {"four cells",
       [&] { ASSERT_TRUE(session().execute("select.range", JsonValue{{"anchor", cell(0, 0)}, {"focus", cell(1, 1)}})); },
       TableSelectionShape::several_cells, {"Merge Cells"}, {"Split Cells", "Distribute Rows"}},
      {"a column", [&] { ASSERT_TRUE(session().execute("table.selectColumn", JsonValue::object())); },
       TableSelectionShape::whole_columns, {"Merge Cells", "Distribute Rows", "Distribute Columns"}, {"AutoFit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An ASSERT inside these lambdas leaves only the lambda, so after a failed command the checks
    // below still run, on the old selection.
    c.select();
    EXPECT_EQ(table_selection_shape(session()), c.shape);
    const auto shown = labels();
    // These four belong to the menu in all three cases; only the lists in the case itself depend
    // on the shape.
    for (std::string_view s : {"Insert", "Delete", "Text Direction", "Table Properties…"}) EXPECT_TRUE(has(shown, s)) << s;
    for (std::string_view s : c.shown) EXPECT_TRUE(has(shown, s)) << s;
    for (std::string_view s : c.absent) EXPECT_FALSE(has(shown, s)) << s;
  }
}

// A picture in the second of three paragraphs, selected.
struct WrapMenu : EditorFixture {
  // Where the picture is anchored now. Commands that change the wrap may move it, so
  // select_picture has to refresh it before it is used again.
  Pos picture;
  void SetUp() override {
    make("");
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", "Una riga di testo"}}));
      ASSERT_TRUE(session().execute("text.newParagraph", JsonValue::object()));
    }
    picture = Pos{StoryRef::body(), {1}, 0};
    ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", pos_to_json(picture)}}));
    ASSERT_TRUE(session().execute("insert.picture", JsonValue{{"data", std::string(kPng)}}));
    select_picture();
  }
  // Selects the picture again (a command may have moved its anchor while
  // keeping it selected).
  void select_picture() {
    // An object that is still selected is the better source: its position is current, while the
    // stored one may be out of date.
    if (const auto selected = session().selected_object()) {
      picture = selected->pos;
      return;
    }
    Pos end = picture;
    // The range runs three offsets on from the picture, which has to be enough for the engine to
    // report a selected object; the assert after it checks that.
    end.off += 3;
    ASSERT_TRUE(
        session().execute("select.range", JsonValue{{"anchor", pos_to_json(picture)}, {"focus", pos_to_json(end)}}));
    ASSERT_TRUE(session().selected_object());
    picture = session().selected_object()->pos;
  }
  // The rows drawn with a visible tick, by label.
  std::vector<std::string> ticked(const FrameDriver& d) {
    std::vector<std::string> out;
    const auto& calls = d.painter.calls;
    // A tick is drawn just before its row's label, so the text call after it names the row.
    // Writing i + 1 on the left keeps an empty list from wrapping round, as size() - 1 would.
    for (std::size_t i = 0; i + 1 < calls.size(); ++i)
      if (calls[i].kind == "text" && calls[i].text == "\u2713" && calls[i + 1].kind == "text")
        out.push_back(calls[i + 1].text);
    return out;
  }
};

TEST_F(WrapMenu, TheTicksFollowTheWrapAndTheAnchor) {
  struct Case {
    const char* what;
    std::optional<std::string> wrap;
    std::optional<std::string> relative;  // the vertical position's reference
    std::vector<std::string> ticks;
  };
  // A floating picture has two ticks, one for the wrap and one for the anchor: paragraph and line
  // move with the text, page and topMargin are fixed on the page. A picture in line has no anchor
  // and so a single tick.
  const Case cases[] = {
      {"in line", std::nullopt, std::nullopt, {"In Line with Text"}},
      {"square by the paragraph", "square", "paragraph", {"Square", "Move with Text"}},
      {"square on the page", "square", "page", {"Square", "Fix Position on Page"}},
      {"behind by the top margin", "behindText", "topMargin", {"Behind Text", "Fix Position on Page"}},
      {"in front by the line", "inFrontOfText", "line", {"In Front of Text", "Move with Text"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.wrap) {
      ASSERT_TRUE(session().execute("arrange.wrap", JsonValue{{"wrap", *c.wrap}}));
    }
    // Changing the wrap may have moved the anchor, and the edit below finds the object by its
    // position.
    select_picture();
    if (c.relative) {
      // The stored reference, as a document read from a file may hold it.
      const auto from = enum_from_name<RelativeFrom>(*c.relative);
      ASSERT_TRUE(from);
      // float_anchor() can be dereferenced here because the cases that give a reference also set a
      // floating wrap first.
      ASSERT_TRUE(session().edit_object_at(picture, [&](InlineObject& o) { o.float_anchor()->v_rel = *from; }));
    }
    FrameDriver d;
    d.draw = [&](Ui& ui) { wrap_text_menu(ui, *editor); };
    d.frame();
    EXPECT_EQ(ticked(d), c.ticks);
    // Back in line, so that the next case does not inherit this one's wrap or reference.
    ASSERT_TRUE(session().execute("arrange.wrap", JsonValue{{"wrap", "inline"}}));
    select_picture();
  }
  // Nothing selected: no tick; the rows are still there.
  ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", pos_to_json(Pos{StoryRef::body(), {0}, 0})}}));
  EXPECT_EQ(wrap_ticks(session()), WrapTicks{});
  FrameDriver d;
  d.draw = [&](Ui& ui) { wrap_text_menu(ui, *editor); };
  d.frame();
  EXPECT_TRUE(ticked(d).empty());
  EXPECT_TRUE(d.shows("Fix Position on Page"));
}

TEST_F(WrapMenu, ARowSetsTheWrapAndOnlyEngineCommandsTakeTheFocusBack) {
  FrameDriver d;
  d.draw = [&](Ui& ui) { wrap_text_menu(ui, *editor); };
  editor->canvas.menu_open = true;
  // Both flags start opposite to what the click should leave: the menu open and no focus asked
  // for.
  editor->canvas.focus_request = false;
  d.frame();
  d.click(*d.text_at("Square"));
  ASSERT_TRUE(session().selected_object());
  EXPECT_EQ(session().selected_object()->object.float_anchor()->wrap, WrapKind::Square);
  EXPECT_TRUE(editor->canvas.focus_request);
  EXPECT_FALSE(editor->canvas.menu_open);
  // An editor command leaves the keyboard focus where it is.
  editor->canvas.menu_open = true;
  editor->canvas.focus_request = false;
  FrameDriver own;
  own.draw = [&](Ui& ui) {
    ticked_menu_item(ui, *editor, "Size and Crop…", false, "ui.tab", JsonValue{{"tab", "Picture Format"}});
  };
  own.frame();
  own.click(*own.text_at("Size and Crop…"));
  EXPECT_EQ(editor->ribbon_tab, "Picture Format");
  EXPECT_FALSE(editor->canvas.focus_request);
  EXPECT_FALSE(editor->canvas.menu_open);
}

// The whole way: a right click on the picture on the canvas selects it, the
// menu's "Wrap Text" row opens its submenu, a row there wraps the picture.
struct CanvasMenu : WrapMenu, test::CanvasFrames {
  // Takes the canvas's own drawing. The menus are drawn through a FrameDriver with its own
  // painter, so page text cannot be mistaken for a menu row.
  test::RecordingPainter painter;
  void SetUp() override {
    // Has to come first: it makes the editor and the document that the lines below use.
    WrapMenu::SetUp();
    cache = std::make_unique<PageTextureCache>(&textures);
    // Moves the selection off the picture, so that a test can tell that the right click selected
    // it.
    ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", pos_to_json(Pos{StoryRef::body(), {0}, 2})}}));
  }
  void frame(CanvasFrame f = {}) {
    painter.calls.clear();
    show_canvas(*editor, painter, *cache, next_frame(f, {0, 0, 1000, 700}));
  }
  // Needs a frame before it, since the page boxes and the scale come from the last one shown. The
  // picture's rectangle is in page points; its centre is scaled and then added to the page's
  // corner on the screen.
  std::pair<float, float> centre_of_picture() {
    const auto placed = session().layout()->find_object(picture, 0);
    EXPECT_TRUE(placed);
    const Box& b = editor->canvas.page_rects.at(placed->page);
    const float s = editor->canvas.scale;
    const auto& r = placed->item.rect;
    return {b.x0 + (r.x + r.width / 2) * s, b.y0 + (r.y + r.height / 2) * s};
  }
  void right_click_at(std::pair<float, float> p) {
    CanvasFrame f;
    f.pointer = {.pos = p, .secondary_clicked = true, .time = time};
    frame(f);
  }
};

TEST_F(CanvasMenu, ARightClickedPictureOffersWrapTextAndItsRowsWrapIt) {
  frame();
  ASSERT_FALSE(session().selected_object());
  right_click_at(centre_of_picture());
  ASSERT_TRUE(session().selected_object());
  EXPECT_EQ(session().selected_object()->pos, picture);
  ASSERT_TRUE(editor->canvas.menu_open);
  // Puts the menu at a known place instead of at the click, so that the submenu's position can be
  // checked against 100 + 230 below.
  editor->canvas.menu_pos = std::pair{100.f, 100.f};
  FrameDriver d;
  d.draw = [&](Ui& ui) { draw_canvas_context_menu(ui, *editor); };
  d.frame();
  ASSERT_TRUE(d.shows("Wrap Text"));
  EXPECT_FALSE(d.shows("Synonyms"));  // the menu is the picture's
  EXPECT_FALSE(d.shows("In Line with Text"));
  // Resting on the row opens the submenu beside the menu.
  const ImVec2 row = d.rest_on("Wrap Text");
  ASSERT_TRUE(d.text_at("In Line with Text"));
  EXPECT_GT(d.text_at("In Line with Text")->x, 100 + 230);
  EXPECT_EQ(editor->canvas.open_submenu, ContextSubmenu::wrap_text);
  ASSERT_TRUE(d.menu_rect);
  EXPECT_TRUE(contains(*d.menu_rect, *d.text_at("Top and Bottom")));  // the pointer is blocked over both panels
  // Another row of the menu closes it again; the row reopens it.
  d.rest_on("Copy");
  EXPECT_FALSE(d.shows("In Line with Text"));
  d.move({row.x + 4, row.y + 4});
  d.frame();
  const ImVec2 square = *d.text_at("Square");
  // Sideways first and then down: a straight line to "Square" could cross other rows of the menu,
  // and resting on one of those closes the submenu, as "Copy" just did.
  d.move({square.x + 4, row.y + 4});  // along the row into the submenu
  d.click({square.x + 4, square.y + 4});
  EXPECT_EQ(session().selected_object()->object.float_anchor()->wrap, WrapKind::Square);
  EXPECT_FALSE(editor->canvas.menu_open);
  EXPECT_EQ(editor->canvas.open_submenu, ContextSubmenu::none);
}

TEST_F(CanvasMenu, ASubmenuNearTheCanvasBottomMovesUpIntoIt) {
  frame();
  right_click_at(centre_of_picture());
  ASSERT_TRUE(session().selected_object());
  editor->canvas.menu_pos = std::pair{100.f, 600.f};  // the canvas ends at 700
  FrameDriver d;
  d.draw = [&](Ui& ui) { draw_canvas_context_menu(ui, *editor); };
  d.frame();
  // The menu opened upward to stay inside; its Wrap Text row is near the end.
  const ImVec2 row = *d.text_at("Wrap Text");
  ASSERT_LE(row.y + 22, 700);
  // Makes sure the case is a real one: eight rows of 22 starting at this row would pass the
  // canvas's end. With the row at 600 they would reach 776, so the submenu cannot simply open
  // downward from it.
  ASSERT_GT(row.y + 8 * 22, 700);
  d.move({row.x + 4, row.y + 4});
  d.frame();
  ASSERT_TRUE(d.text_at("Fix Position on Page"));
  EXPECT_LE(d.text_at("Fix Position on Page")->y + 18, 700);  // its row's bottom
  // Moving up must not overshoot: the first row has to stay below the canvas's top.
  EXPECT_GE(d.text_at("In Line with Text")->y, 0);
}

TEST_F(CanvasMenu, ARightClickOnAWordWithSynonymsOffersThemAndTheTableEntriesShowInTables) {
  ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", pos_to_json(Pos{StoryRef::body(), {2}, 0})}}));
  // Puts a word with known synonyms at the start of the third paragraph, with a space of its own
  // before the text already there.
  ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", "big "}}));
  frame();
  const auto caret = session().layout()->caret_box(Pos{StoryRef::body(), {2}, 1}, 0);
  ASSERT_TRUE(caret);
  const Box& page = editor->canvas.page_rects.at(caret->page);
  const float s = editor->canvas.scale;
  // Aims between the b and the i of "big", at half the caret's height, so that the click falls
  // inside the word and not on its edge.
  right_click_at({page.x0 + caret->x * s, page.y0 + (caret->y + caret->height / 2) * s});
  ASSERT_TRUE(editor->canvas.synonyms);
  editor->canvas.menu_pos = std::pair{100.f, 100.f};
  FrameDriver d;
  d.draw = [&](Ui& ui) { draw_canvas_context_menu(ui, *editor); };
  d.frame();
  const auto names = drawn_texts(d);
  // A missing text gives the list's size as its index, which would still pass as "after"; the
  // check that "Synonyms" is shown therefore comes before the comparisons.
  const auto at = [&](std::string_view t) { return std::find(names.begin(), names.end(), t) - names.begin(); };
  ASSERT_TRUE(d.shows("Synonyms"));
  EXPECT_LT(at("Paste"), at("Synonyms"));
  EXPECT_LT(at("Synonyms"), at("Font…"));
  EXPECT_FALSE(d.shows("Wrap Text"));
  EXPECT_FALSE(d.shows("Insert"));
  const ImVec2 row = d.rest_on("Synonyms");
  ASSERT_TRUE(d.text_at("large"));
  const ImVec2 large = *d.text_at("large");
  d.move({large.x + 4, row.y + 4});
  d.click({large.x + 4, large.y + 4});
  // Six characters take in the space: "big " has become "large ", so only the word was replaced.
  EXPECT_EQ(session().document().paragraph_at(Pos{StoryRef::body(), {2}, 0})->text.substr(0, 6), "large ");

  // In a table cell: Insert and Delete, then one cell's "Split Cells".
  ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", pos_to_json(Pos{StoryRef::body(), {0}, 0})}}));
  ASSERT_TRUE(session().execute("insert.table", JsonValue{{"rows", 2}, {"cols", 2}}));
  // No right click happens here, so the test does its part by hand: it drops the synonyms of the
  // earlier word and opens the menu for the caret's cell.
  editor->canvas.synonyms.reset();
  editor->canvas.menu_open = true;
  d.frame();
  EXPECT_TRUE(d.shows("Insert"));
  EXPECT_TRUE(d.shows("Delete"));
  EXPECT_TRUE(d.shows("Split Cells"));
  EXPECT_FALSE(d.shows("AutoFit"));
  // The whole table: AutoFit and a caption, no merging or splitting.
  ASSERT_TRUE(session().execute("table.selectTable", JsonValue::object()));
  EXPECT_EQ(table_selection_shape(session()), TableSelectionShape::whole_table);
  d.frame();
  EXPECT_TRUE(d.shows("AutoFit"));
  EXPECT_TRUE(d.shows("Insert Caption…"));
  EXPECT_FALSE(d.shows("Split Cells"));
  EXPECT_FALSE(d.shows("Merge Cells"));
  d.rest_on("AutoFit");
  EXPECT_TRUE(d.shows("Fixed Column Width"));
  // One of the two rows is less than the whole table, so the shape must change even though the
  // selection before it covered everything.
  ASSERT_TRUE(session().execute("table.selectRow", JsonValue::object()));
  EXPECT_EQ(table_selection_shape(session()), TableSelectionShape::whole_rows);
}

}  // namespace
}  // namespace tavix::word::ui
