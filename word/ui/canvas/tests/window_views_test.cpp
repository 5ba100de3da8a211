// The view in the whole headless window: the marks painted over the pages
// (gridlines, table gridlines, the passage read aloud, the caret's colour
// and the caret inside an equation), focus mode and full screen, the
// reading column width, two views of one document, and the navigation
// pane's headings dragged and its pages.
#include <gtest/gtest.h>

#include <sstream>

#include "common/text/utf8.h"
#include "word/engine/params.h"
#include "word/engine/speech_player.h"
#include "word/ui/canvas/detail/page_marks.h"
#include "word/ui/panes/panes.h"
#include "word/ui/canvas/split_view.h"
#include "word/ui/detail/window_frame.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/harness.h"
#include "word/ui/tests/window_frames.h"

namespace tavix::word::ui {
namespace {

constexpr ImU32 kGrid = IM_COL32(0x2F, 0x6F, 0xD0, 0xFF);
constexpr ImU32 kAccent = IM_COL32(0x3B, 0x5B, 0xDB, 0xFF);

ImU32 faded(ImU32 colour, float fraction) {
  return (colour & 0x00FFFFFFu) | (ImU32(fraction * 255.f + 0.5f) << IM_COL32_A_SHIFT);
}

struct ViewFixture : test::WindowFrames {
  // The speech player reading `text`, the passage from `from` to `to`.
  void reading(std::string text, Pos from, Pos to) {
    SpeechPlayer& p = *session().speech().player;
    std::lock_guard lock(p.mutex);
    p.sentences = {ReadingChunk{std::move(text), from, to, std::nullopt}};
    p.status = PlayState::playing;
    p.index = 0;
  }
  void stop_reading() {
    SpeechPlayer& p = *session().speech().player;
    std::lock_guard lock(p.mutex);
    p.sentences.clear();
    p.status = PlayState::stopped;
  }
  std::size_t calls(std::string_view kind, ImU32 colour) const {
    std::size_t n = 0;
    for (const auto& c : painter.calls) n += c.kind == kind && c.colour == colour;
    return n;
  }
  // The caret: a fill at most 3 units wide and taller than wide, in an opaque colour.
  std::optional<ImU32> caret_colour() const {
    for (const auto& c : painter.calls)
      if (c.kind == "fill" && c.rect.max.x - c.rect.min.x <= 3 && c.rect.max.y - c.rect.min.y > 8 &&
          (c.colour >> IM_COL32_A_SHIFT) == 0xFF)
        return c.colour & 0x00FFFFFFu;
    return std::nullopt;
  }
  // Whether the control whose label is drawn as `text` has the pressed look.
  bool pressed(std::string_view text) const {
    const auto at = last_text_at(text);
    if (!at) return false;
    const ImU32 checked = UiPalette::light().checked_fill;
    for (const auto& c : painter.calls)
      if (c.kind == "fill" && c.colour == checked && c.rect.min.x <= at->x && at->x <= c.rect.max.x &&
          c.rect.min.y <= at->y + 3 && at->y + 3 <= c.rect.max.y)
        return true;
    return false;
  }
};

// ---------------------------------------------------------------- marks

TEST(PageMarks, GridlinePositionsStopAtTheLimitAndAtTwoThousand) {
  EXPECT_EQ(gridline_positions(10, 9, 37), (std::vector<float>{10, 19, 28, 37}));
  EXPECT_TRUE(gridline_positions(50, 9, 40).empty());
  EXPECT_TRUE(gridline_positions(0, 0, 40).empty());
  EXPECT_TRUE(gridline_positions(0, std::nanf(""), 40).empty());
  EXPECT_EQ(gridline_positions(0, 1, 1e9f).size(), 2000u);
}

TEST(PageMarks, ASmallZoomDoublesTheSpacingUntilLinesAreFourPixelsApart) {
  const Document doc = Document::from_plain_text("x");
  layout::LayoutPage page;
  EXPECT_EQ(gridline_spacing(doc, page, 1.0f).vertical, 9);
  EXPECT_EQ(gridline_spacing(doc, page, 0.2f).vertical, 36);  // 9 → 18 → 36 (7.2 pixels)
  EXPECT_EQ(gridline_spacing(doc, page, 0.0f).vertical, 9);   // an unusable scale leaves it
}

TEST(PageMarks, TheCaretTakesTheColourThatStandsOutFromThePaper) {
  EXPECT_EQ(contrast_colour_for(0xFFFFFF), IM_COL32(0, 0, 0, 255));
  EXPECT_EQ(contrast_colour_for(0x000000), IM_COL32(255, 255, 255, 255));
  EXPECT_EQ(contrast_colour_for(0x333333), IM_COL32(255, 255, 255, 255));
  EXPECT_EQ(contrast_colour_for(0x00FFFF), IM_COL32(0, 0, 0, 255));
}

TEST_F(ViewFixture, GridlinesAreDrawnOnlyWhileTheirFlagIsOnInPrintLayout) {
  open("Una riga di testo.");
  const ImU32 grid = faded(kGrid, 0.22f);
  EXPECT_EQ(calls("line", grid), 0u);
  ASSERT_TRUE(editor->run_command("view.gridlines"));
  frame();
  const std::size_t lines = calls("line", grid);
  // A letter page's 6.5 × 9 inch text area at 9-point steps: 53 across and 73 down.
  EXPECT_GT(lines, 100u);
  ASSERT_TRUE(editor->run_command("view.readMode"));
  frame();
  EXPECT_EQ(calls("line", grid), 0u);
  ASSERT_TRUE(editor->run_command("view.printLayout"));
  ASSERT_TRUE(editor->run_command("view.gridlines"));
  frame();
  EXPECT_EQ(calls("line", grid), 0u);
}

TEST_F(ViewFixture, TableGridlinesOutlineEveryCellWhileOn) {
  open("Prima");
  ASSERT_TRUE(editor->run_command("insert.table", JsonValue{{"rows", 2}, {"cols", 3}}));
  const ImU32 grid = faded(kGrid, 0.6f);
  frame();
  EXPECT_EQ(calls("stroke", grid), 6u);  // on by default
  ASSERT_TRUE(editor->run_command("table.viewGridlines", JsonValue{{"value", false}}));
  frame();
  EXPECT_EQ(calls("stroke", grid), 0u);
}

TEST_F(ViewFixture, ThePassageReadAloudIsMarkedAndUnderlined) {
  open("Prima frase qui. Seconda frase.");
  const ImU32 fill = faded(kAccent, 0.16f);
  EXPECT_EQ(calls("fill", fill), 0u);
  reading("Seconda frase.", Pos::body_start_of_block(0, 17), Pos::body_start_of_block(0, 31));
  frame();
  EXPECT_EQ(calls("fill", fill), 1u);
  EXPECT_EQ(calls("line", kAccent), 1u);
  editor->read_aloud_highlight = false;
  frame();
  EXPECT_EQ(calls("fill", fill), 0u);
  stop_reading();
}

// The passage being read is marked where the text lies: its rectangle is
// the one a selection of the same words gets, filled in the highlight's
// colour.
TEST_F(ViewFixture, TheWordsReadAloudGetTheHighlightOverTheirOwnRectangle) {
  open("Prima frase qui. Seconda frase.");
  const Pos from = Pos::body_start_of_block(0, 17), to = Pos::body_start_of_block(0, 31);
  session().set_selection(Selection{from, to});
  frame();
  const ImU32 selected = CanvasPalette{}.selection;
  std::vector<Rect> words;
  for (const auto& c : painter.calls)
    if (c.kind == "fill" && c.colour == selected) words.push_back(c.rect);
  ASSERT_EQ(words.size(), 1u);
  session().set_selection(Selection::collapsed_at(from));
  reading("Seconda frase.", from, to);
  frame();
  std::vector<Rect> marked;
  for (const auto& c : painter.calls)
    if (c.kind == "fill" && c.colour == faded(kAccent, 0.16f)) marked.push_back(c.rect);
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_FLOAT_EQ(marked[0].min.x, words[0].min.x);
  EXPECT_FLOAT_EQ(marked[0].max.x, words[0].max.x);
  EXPECT_FLOAT_EQ(marked[0].min.y, words[0].min.y);
  EXPECT_FLOAT_EQ(marked[0].max.y, words[0].max.y);
  stop_reading();
}

TEST_F(ViewFixture, TheCaretIsBlackOnWhitePaperAndWhiteOnDarkPaper) {
  open("Testo");
  EXPECT_EQ(caret_colour(), IM_COL32(0, 0, 0, 0));
  ASSERT_TRUE(editor->run_command("view.darkMode"));
  frame();
  EXPECT_EQ(caret_colour(), IM_COL32(255, 255, 255, 0));
}

TEST_F(ViewFixture, WhileAnEquationIsEditedItIsFramedAndTheCaretLivesInIt) {
  open("Prima ");
  frame();
  const ImU32 frame_colour = IM_COL32(0, 0, 0, 0x10);
  EXPECT_EQ(calls("fill", frame_colour), 0u);
  ASSERT_TRUE(editor->run_command("insert.equation"));
  ASSERT_TRUE(session().equation_edit());
  ASSERT_TRUE(editor->run_command("equation.type", JsonValue{{"text", "x+1"}}));
  frame();
  EXPECT_EQ(calls("fill", frame_colour), 1u);
  // The caret is a line inside the frame (its descent may reach a little
  // below it), not the text caret's bar.
  Rect box{};
  for (const auto& c : painter.calls)
    if (c.kind == "fill" && c.colour == frame_colour) box = c.rect;
  bool inside = false;
  for (const auto& c : painter.calls)
    if (c.kind == "line" && c.rect.min.x == c.rect.max.x && c.rect.min.x > box.min.x && c.rect.min.x < box.max.x &&
        c.rect.min.y >= box.min.y - 1 && c.rect.max.y <= box.max.y + 4)
      inside = true;
  EXPECT_TRUE(inside);
  EXPECT_FALSE(caret_colour());
  ASSERT_TRUE(editor->run_command("equation.exit"));
  frame();
  EXPECT_EQ(calls("fill", frame_colour), 0u);
  EXPECT_TRUE(caret_colour());
}

// ---------------------------------------------------------------- the view

TEST_F(ViewFixture, FocusModeAndFullScreenShowTheDocumentAloneUntilEscape) {
  open("Testo");
  ASSERT_TRUE(editor->run_command("view.navigationPane"));
  frame();
  const float top_before = editor->canvas.canvas_rect->y0;
  EXPECT_GT(top_before, 0);
  EXPECT_TRUE(last_text_at("Home"));
  ASSERT_FALSE(last.panes.empty());
  ASSERT_TRUE(editor->run_command("view.focus"));
  frame();
  EXPECT_TRUE(last.panes.empty());                     // no pane
  EXPECT_FALSE(last_text_at("Home"));                   // no ribbon
  EXPECT_LT(editor->canvas.canvas_rect->y0, top_before);  // the pages take the window
  EXPECT_EQ(painter.count_colour(IM_COL32(0x2B, 0x2B, 0x2B, 0xFF)), 1u);  // dimmed around the pages
  WindowInput esc;
  esc.keys.push_back(*parse_key_chord("Escape"));
  frame(esc);
  EXPECT_FALSE(session().view().focus_mode);
  frame();
  EXPECT_TRUE(last_text_at("Home"));
  ASSERT_TRUE(editor->run_command("view.fullScreen"));
  frame();
  EXPECT_FALSE(last_text_at("Home"));
  EXPECT_FALSE(last.panes.empty());  // the panes stay in full screen
  frame(esc);
  EXPECT_FALSE(session().view().full_screen);
}

TEST(ReadingPages, TheirSizeFollowsTheWindowAndTheColumnWidth) {
  // 1,000 x 700 at 100 % without a column width: three columns of 309.3 pixels.
  auto [w, h] = read_page_size(1000, 700, 1.0f, std::nullopt);
  EXPECT_NEAR(w, 232.0f, 0.05f);
  EXPECT_NEAR(h, 478.5f, 0.05f);
  // Narrow (180 points) at 150 % in 800 pixels: 360-pixel columns.
  std::tie(w, h) = read_page_size(800, 700, 1.5f, 180.0f);
  EXPECT_NEAR(w * 1.5f * kPixelsPerPoint, 360.0f, 0.05f);
  // Wider than the window: the window less its margins.
  std::tie(w, h) = read_page_size(400, 700, 1.0f, 612.0f);
  EXPECT_NEAR(w * kPixelsPerPoint, 364.0f, 0.05f);
  EXPECT_NEAR(read_page_size(400, std::nanf(""), 1.0f, std::nullopt).second * kPixelsPerPoint, 192.0f, 0.05f);
}

// The read-mode canvas holds whole columns only, centred: a column cut at
// the right edge was shown before.
TEST(ReadingPages, TheCanvasHoldsWholeColumnsCentred) {
  struct Case {
    const char* name;
    float frame_width, text_size, page_width;
    float x0, x1;  // of the canvas, the frame being 100 .. 100 + width
  };
  // 180 points at 100 %: a column of 240 pixels and its 18-pixel gap.
  const Case cases[] = {
      {"two whole columns of three", 700, 1.0f, 180, 100 + (700 - 534) / 2.f, 100 + (700 + 534) / 2.f},
      {"exactly three", 792, 1.0f, 180, 100, 892},
      {"narrower than one column", 200, 1.0f, 180, 100, 300},
      {"at 150 %", 1000, 1.5f, 180, 100 + (1000 - 774) / 2.f, 100 + (1000 + 774) / 2.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Box got = read_canvas_box(Box{100, 20, 100 + c.frame_width, 620}, c.text_size, c.page_width);
    EXPECT_NEAR(got.x0, c.x0, 0.01f);
    EXPECT_NEAR(got.x1, c.x1, 0.01f);
    EXPECT_EQ(got.y0, 20);
    EXPECT_EQ(got.y1, 620);
  }
  const Box frame{0, 0, 500, 400};
  EXPECT_EQ(read_canvas_box(frame, 1.0f, std::nanf("")), frame);
}

TEST_F(ViewFixture, ReadModeLaysOutColumnsOfTheChosenWidth) {
  open("Testo da leggere.");
  ASSERT_TRUE(editor->run_command("view.readMode"));
  frame();
  const float automatic = session().view().reading_page_width;
  EXPECT_NE(automatic, 300.0f);  // sized to the window, not the default
  ASSERT_TRUE(editor->run_command("view.readColumnWidth", JsonValue{{"value", "narrow"}}));
  frame();
  EXPECT_NEAR(session().view().reading_page_width, 180.0f, 0.5f);
  ASSERT_FALSE(editor->canvas.page_rects.empty());
  EXPECT_NEAR(editor->canvas.page_rects[0].width(), 180.0f * kPixelsPerPoint, 1.0f);
  // The canvas holds whole columns, centred in the frame.
  ASSERT_TRUE(editor->canvas.canvas_rect);
  const Box canvas = *editor->canvas.canvas_rect;
  const float pitch = 180.0f * kPixelsPerPoint + kPageGap;
  const float columns = (canvas.width() - kPageGap) / pitch;
  EXPECT_NEAR(columns, std::round(columns), 0.01f);
  for (const Box& page : editor->canvas.page_rects)
    if (page.x0 >= canvas.x0 && page.x0 < canvas.x1) EXPECT_LE(page.x1, canvas.x1 + 0.5f) << "no column is cut";
  // A window resized: the pages follow once the size held still.
  ASSERT_TRUE(editor->run_command("view.readColumnWidth", JsonValue{{"value", "auto"}}));
  frame();
  const float before = session().view().reading_page_width;
  screen.max.x = 700;
  frame();
  EXPECT_EQ(session().view().reading_page_width, before);
  time += 0.2;
  frame();
  EXPECT_NE(session().view().reading_page_width, before);
}

// ---------------------------------------------------------------- the View tab's switches

// View ▸ Show: Ruler, Gridlines and Navigation Pane each switch their flag
// at a click, look pressed while it is on, and the page or the pane beside
// it shows the change; the Table Layout tab's View Gridlines does the same
// for the cells' outlines.
TEST_F(ViewFixture, TheViewTabsSwitchesToggleTheirFlagsLookPressedAndChangeTheDrawing) {
  open("Una riga di testo.");
  ASSERT_TRUE(editor->run_command("ui.tab", JsonValue{{"tab", "View"}}));
  frame();
  EXPECT_TRUE(last_text_at("Show"));  // the group's caption
  const ImU32 grid = faded(kGrid, 0.22f);
  struct Case {
    std::string_view label;
    bool ViewState::*flag;
  };
  for (const Case& c : {Case{"Ruler", &ViewState::ruler}, Case{"Gridlines", &ViewState::gridlines},
                        Case{"Navigation Pane", &ViewState::nav_pane}}) {
    SCOPED_TRACE(std::string(c.label));
    const bool before = session().view().*c.flag;
    frame();
    EXPECT_EQ(pressed(c.label), before);
    click_text(c.label);
    EXPECT_EQ(session().view().*c.flag, !before);
    frame();
    EXPECT_EQ(pressed(c.label), !before);
    if (c.flag == &ViewState::gridlines) EXPECT_GT(calls("line", grid), 100u);
    if (c.flag == &ViewState::nav_pane) EXPECT_TRUE(drawn("navigation"));
    click_text(c.label);
    EXPECT_EQ(session().view().*c.flag, before);
    frame();
    EXPECT_EQ(pressed(c.label), before);
    if (c.flag == &ViewState::gridlines) EXPECT_EQ(calls("line", grid), 0u);
    if (c.flag == &ViewState::nav_pane) EXPECT_FALSE(drawn("navigation"));
  }
  // The table's outlines, from the Table Layout tab.
  ASSERT_TRUE(editor->run_command("insert.table", JsonValue{{"rows", 2}, {"cols", 3}}));
  ASSERT_TRUE(editor->run_command("ui.tab", JsonValue{{"tab", "Table Layout"}}));
  const ImU32 cells = faded(kGrid, 0.6f);
  frame();
  EXPECT_TRUE(pressed("View Gridlines"));
  EXPECT_EQ(calls("stroke", cells), 6u);
  click_text("View Gridlines");
  EXPECT_FALSE(session().view().table_gridlines);
  frame();
  EXPECT_FALSE(pressed("View Gridlines"));
  EXPECT_EQ(calls("stroke", cells), 0u);
}

// View ▸ Reading Column Width: a drop-down of the widths, the one in use
// ticked; the button looks pressed while a width is set, and read mode
// lays its pages out at that width.
TEST_F(ViewFixture, TheReadingColumnWidthMenuSetsTheWidthReadModeUses) {
  open("Testo da leggere.");
  ASSERT_TRUE(editor->run_command("ui.tab", JsonValue{{"tab", "View"}}));
  ASSERT_TRUE(editor->run_command("view.readMode"));
  frame();
  EXPECT_FALSE(pressed("Reading Column Width"));
  click_text("Reading Column Width");
  EXPECT_TRUE(last_text_at("Narrow Column"));
  // The tick stands beside the width in use: automatic.
  const auto tick = last_text_at("\u2713");
  const auto automatic = last_text_at("Automatic Width");
  ASSERT_TRUE(tick && automatic);
  EXPECT_NEAR(tick->y, automatic->y, 1.0f);
  click_text("Narrow Column");
  ASSERT_TRUE(session().view().reading_column_width);
  EXPECT_FLOAT_EQ(*session().view().reading_column_width, 180.0f);
  EXPECT_TRUE(editor->chrome.open_menu.empty());
  frame();
  EXPECT_TRUE(pressed("Reading Column Width"));
  ASSERT_FALSE(editor->canvas.page_rects.empty());
  EXPECT_NEAR(editor->canvas.page_rects[0].width(), 180.0f * kPixelsPerPoint, 1.0f);
  click_text("Reading Column Width");
  click_text("Automatic Width");
  EXPECT_FALSE(session().view().reading_column_width);
  frame();
  EXPECT_FALSE(pressed("Reading Column Width"));
}

TEST_F(ViewFixture, SplitShowsTheDocumentTwiceEachViewWithItsOwnCaret) {
  open("Prima riga.");
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(session().execute("text.newParagraph", JsonValue::object()));
    ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", "Riga di testo."}}));
  }
  editor->canvas.scroll_to_caret = true;
  frame();
  ASSERT_TRUE(editor->run_command("view.split"));
  frame();
  ASSERT_TRUE(editor->second_view);
  EXPECT_FALSE(editor->second_view->lower_active);  // the upper view keeps the keys
  const auto [upper, lower] = split_rects(*editor->panes.whole);
  EXPECT_LE(editor->canvas.canvas_rect->y1, upper.y1);
  // The upper view goes to the top; the lower stays at the end.
  ASSERT_TRUE(editor->run_command("caret.docStart"));
  frame();
  frame();
  EXPECT_EQ(session().selection().focus.path, (IndexPath{0}));
  EXPECT_GT(editor->second_view->canvas.scroll_offset.second, editor->canvas.scroll_offset.second + 100);
  // A click in the lower view gives it the keys, with the caret where it
  // was clicked; the upper keeps its own caret.
  click({(lower.x0 + lower.x1) / 2, (lower.y0 + lower.y1) / 2});
  ASSERT_TRUE(editor->second_view);
  EXPECT_TRUE(editor->second_view->lower_active);
  EXPECT_EQ(editor->second_view->selection.focus.path, (IndexPath{0}));
  const IndexPath lower_caret = session().selection().focus.path;
  EXPECT_GT(lower_caret[0], 10u);
  // Typing goes in at the lower view's caret.
  WindowInput typed;
  typed.text = "X";
  frame(typed);
  const Paragraph* p = session().document().paragraph_at(session().selection().focus);
  ASSERT_TRUE(p);
  EXPECT_NE(p->text.find('X'), std::string::npos);
  EXPECT_EQ(session().selection().focus.path, lower_caret);
  // Split again: one view, the one that held the keys.
  ASSERT_TRUE(editor->run_command("view.split"));
  frame();
  EXPECT_FALSE(editor->second_view);
  EXPECT_EQ(session().selection().focus.path, lower_caret);
}

TEST_F(ViewFixture, NewWindowOpensTheSecondViewAndSaysWhere) {
  open("Testo");
  ASSERT_TRUE(editor->run_command("view.newWindow"));
  frame();
  EXPECT_TRUE(editor->second_view);
  ASSERT_TRUE(editor->status);
  EXPECT_NE(editor->status->text.find("View › Split"), std::string::npos);
  // Again: still one second view.
  ASSERT_TRUE(editor->run_command("view.newWindow"));
  EXPECT_TRUE(editor->second_view);
}

// ---------------------------------------------------------------- navigation

struct HeadingsFixture : ViewFixture {
  // Uno (a, b), Due (c), Tre (d): a heading 1 each, with their body paragraphs.
  void SetUp() override {
    open("Uno");
    for (const char* t : {"Alfa", "Beta", "Due", "Gamma", "Tre", "Delta"}) {
      ASSERT_TRUE(session().execute("text.newParagraph", JsonValue::object()));
      ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", t}}));
    }
    for (std::uint32_t block : {0u, 3u, 5u}) {
      session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(block, 0)));
      ASSERT_TRUE(session().execute("para.style", JsonValue{{"style", "Heading1"}}));
    }
    ASSERT_TRUE(editor->run_command("view.navigationPane"));
    frame();
    frame();
  }
  std::vector<std::string> paragraphs() {
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < session().document().body.size(); ++i)
      if (const Paragraph* p = session().document().body[i]->para()) out.push_back(p->text);
    return out;
  }
  void drag(std::string_view from, std::string_view onto, float below = 0) {
    frame();
    const auto a = last_text_at(from), b = last_text_at(onto);
    ASSERT_TRUE(a && b);
    WindowInput in;
    in.pointer = ImVec2{a->x + 3, a->y + 3};
    in.press = true;
    frame(in);
    in.press = false;
    in.held = true;
    in.pointer = ImVec2{b->x + 3, (a->y + b->y) / 2 + 3};
    frame(in);
    in.pointer = ImVec2{b->x + 3, b->y + 3 + below};
    frame(in);
    in.held = false;
    in.release = true;
    frame(in);
  }
};

TEST_F(HeadingsFixture, AHeadingDraggedOntoAnotherMovesItsSectionBeforeIt) {
  drag("Tre", "Uno");
  EXPECT_EQ(paragraphs(), (std::vector<std::string>{"Tre", "Delta", "Uno", "Alfa", "Beta", "Due", "Gamma"}));
  EXPECT_EQ(session().selection().focus.path, (IndexPath{0}));
  // One undo step puts it back.
  ASSERT_TRUE(editor->run_command("edit.undo"));
  EXPECT_EQ(paragraphs(), (std::vector<std::string>{"Uno", "Alfa", "Beta", "Due", "Gamma", "Tre", "Delta"}));
  // Down, below the last heading: to the end.
  frame();
  drag("Uno", "Tre", 40);
  EXPECT_EQ(paragraphs(), (std::vector<std::string>{"Due", "Gamma", "Tre", "Delta", "Uno", "Alfa", "Beta"}));
}

TEST_F(HeadingsFixture, ADropOnItsOwnSectionOrAPlainClickMovesNothing) {
  const auto before = paragraphs();
  move_heading_section(*editor, 0, 3, 1);
  EXPECT_EQ(paragraphs(), before);
  frame();
  const auto at = last_text_at("Due");
  ASSERT_TRUE(at);
  click({at->x + 3, at->y + 3});
  EXPECT_EQ(paragraphs(), before);
  EXPECT_EQ(session().selection().focus.path, (IndexPath{3}));  // a click goes there
}

TEST_F(HeadingsFixture, ThePagesPageListsThePagesAndShowsTheOneClicked) {
  for (int i = 0; i < 80; ++i) {
    ASSERT_TRUE(session().execute("text.newParagraph", JsonValue::object()));
    ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", "Ancora testo."}}));
  }
  frame();
  const auto tab = last_text_at("Pages");
  ASSERT_TRUE(tab);
  click({tab->x + 3, tab->y + 3});
  EXPECT_EQ(editor->panes.nav_tab, "pages");
  frame();
  const std::size_t pages = session().layout()->pages.size();
  ASSERT_GE(pages, 2u);
  const auto second = [&] {
    for (const auto& c : painter.calls)
      if (c.kind == "text" && c.text.starts_with("Page 2")) return std::optional<ImVec2>(c.rect.min);
    return std::optional<ImVec2>();
  }();
  ASSERT_TRUE(second);
  click({second->x + 3, second->y + 3});
  frame();
  EXPECT_GT(editor->canvas.scroll_offset.second, 100.0f);
}

// A match next to an anchor (a bookmark, a comment's end) lists the words
// around it without the anchor's marker, which no font draws.
TEST_F(ViewFixture, SearchResultsShowTheWordsWithoutAnchorMarkers) {
  open("Commented word.");
  ASSERT_TRUE(session().state().document.insert_object(Pos{StoryRef::body(), {0}, 9},
                                                       InlineObject::BookmarkStart{"segno"}, CharProps{}));
  ASSERT_TRUE(editor->run_command("view.navigationPane"));
  editor->panes.search = "word";
  editor->panes.nav_tab = "results";
  session().search_from_navigation_pane("word");
  frame();
  frame();
  ASSERT_TRUE(last_text_at("1 result"));
  bool context = false;
  for (const auto& c : painter.calls) {
    if (c.kind != "text") continue;
    EXPECT_EQ(c.text.find("\uFFFC"), std::string::npos) << c.text;
    context = context || c.text == "Commented ";
  }
  EXPECT_TRUE(context);
}

// A replace changes the text under the pane's results: the pane searches
// again, so it lists what the document holds now, never a context cut
// inside a character.
TEST_F(ViewFixture, SearchResultsFollowAReplace) {
  open("neve, neve e ancora neve.");
  ASSERT_TRUE(editor->run_command("view.navigationPane"));
  ASSERT_TRUE(editor->run_command("select.all"));
  ASSERT_TRUE(editor->run_command("caret.docStart"));
  editor->panes.search = "neve";
  editor->panes.nav_tab = "results";
  frame();
  frame();
  ASSERT_EQ(session().find_state().matches.size(), 3u);
  ASSERT_TRUE(last_text_at("3 results"));
  auto replaced = editor->run_command("edit.replaceAll", JsonValue{{"text", "neve"}, {"with", "né"}});
  ASSERT_TRUE(replaced) << replaced.error();
  editor->panes.search = "né";
  frame();
  frame();
  EXPECT_EQ(session().find_state().matches.size(), 3u);
  EXPECT_TRUE(last_text_at("3 results"));
  for (const auto& c : painter.calls) {
    if (c.kind != "text") continue;
    EXPECT_TRUE(utf8::is_well_formed(c.text)) << c.text;
  }
  // The same search text after an edit that moves the matches: found again.
  ASSERT_TRUE(editor->run_command("caret.docStart"));
  ASSERT_TRUE(editor->run_command("text.insert", JsonValue{{"text", "è "}}));
  frame();
  ASSERT_FALSE(session().find_state().matches.empty());
  const FindMatch& first = session().find_state().matches.front();
  EXPECT_EQ(first.start.off, std::string("è ").size());
}

// View ▸ Macros (and Alt+F8) opens the Macros dialog: the session's
// macros by name, Run runs the one picked, Delete removes it; defining one
// lists them on the status line.
TEST_F(ViewFixture, ViewMacrosOpensTheDialogThatListsRunsAndDeletesThem) {
  open("Testo");
  ASSERT_TRUE(editor->run_command("tools.macros"));
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->name(), "macros");
  frame();
  EXPECT_TRUE(last_text_at("No macros have been recorded."));
  click_text("Cancel");
  EXPECT_FALSE(editor->dialog);
  ASSERT_TRUE(editor->run_command("select.all"));
  ASSERT_TRUE(editor->run_command("tools.recordMacro", JsonValue{{"name", "Grassetto"}}));
  ASSERT_TRUE(editor->run_command("format.bold"));
  ASSERT_TRUE(editor->run_command("tools.recordMacro"));
  ASSERT_TRUE(editor->run_command("tools.macros", JsonValue{{"define", {{"name", "Vuota"}}}}));
  EXPECT_EQ(editor->status->text, "Macros: Grassetto, Vuota");
  // The dialog lists both; Delete takes the one picked away.
  ASSERT_TRUE(editor->run_command("tools.macros"));
  frame();
  EXPECT_TRUE(last_text_at("Grassetto"));
  click_text("Vuota");
  EXPECT_EQ(editor->dialog->state["macro"], "Vuota");
  click_text("Delete");
  EXPECT_FALSE(session().macros().contains("Vuota"));
  ASSERT_TRUE(editor->dialog);
  frame();
  EXPECT_FALSE(last_text_at("Vuota"));
  EXPECT_EQ(editor->dialog->state["macro"], "Grassetto");
  // Run: the macro's step runs and the dialog closes.
  const auto counter = session().change_counter();
  click_text("Run");
  EXPECT_FALSE(editor->dialog);
  EXPECT_GT(session().change_counter(), counter);
  // Running one says nothing of the list.
  editor->status.reset();
  ASSERT_TRUE(editor->run_command("tools.macros", JsonValue{{"run", "Grassetto"}}));
  EXPECT_FALSE(editor->status && editor->status->text.starts_with("Macros"));
}

TEST_F(ViewFixture, ThePointerOverALinkShowsItsTip) {
  open("Vedi il sito oggi.");
  session().set_selection(Selection{Pos::body_start_of_block(0, 5), Pos::body_start_of_block(0, 12)});
  ASSERT_TRUE(editor->run_command("insert.link", JsonValue{{"url", "https://example.org"}}));
  session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 0)));
  frame();
  const auto layout = session().layout();
  const auto box = layout->caret_box(Pos::body_start_of_block(0, 7), 0);
  ASSERT_TRUE(box);
  const Box& page = editor->canvas.page_rects[box->page];
  const float k = page.width() / layout->pages[box->page].width;
  WindowInput over;
  over.pointer = ImVec2{page.x0 + (box->x + 1) * k, page.y0 + (box->y + box->height / 2) * k};
  frame(over);
  EXPECT_TRUE(last_text_at("https://example.org"));
  EXPECT_TRUE(last_text_at("Ctrl+Click to follow link"));
  // Off the link: no tip.
  over.pointer = ImVec2{page.x0 + 4, page.y0 + 4};
  frame(over);
  EXPECT_FALSE(last_text_at("https://example.org"));
}

}  // namespace
}  // namespace tavix::word::ui
