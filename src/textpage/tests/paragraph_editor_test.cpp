// The paragraph editor: its editing rules on a document without a window,
// then the widget in a headless frame with synthetic keys and characters,
// drawing on the recording painter.
#include "src/textpage/paragraph_editor.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "common/text/utf8.h"
#include "src/frame/frame.h"
#include "src/shell/tests/headless_ui.h"
#include "src/app/tests/quiet_app.h"
#include "src/paint/recording_painter.h"

namespace tavix {
namespace {

using doc::ParaStyle;

struct Para {
  std::string text;
  ParaStyle style = ParaStyle::Normal;
  uint8_t level = 0;
  bool operator==(const Para&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Para& p) {
  return os << "{" << p.text << " s" << int(p.style) << " l" << int(p.level) << "}";
}

// A page of paragraphs; "#" stands for a workbook block.
Application page_of(const std::vector<Para>& paras) {
  Application app = test::quiet_app();
  app.document.blocks.clear();
  bool sheet = false;
  for (const Para& p : paras) {
    if (p.text == "#") {
      sheet = true;
      app.document.blocks.push_back(doc::DocBlock::paragraph("placeholder"));
      continue;
    }
    doc::DocBlock b = doc::DocBlock::paragraph(p.text);
    b.text()->kind = p.style;
    b.text()->indent = p.level;
    app.document.blocks.push_back(std::move(b));
  }
  if (sheet) {
    for (std::size_t i = 0; i < paras.size(); ++i) {
      if (paras[i].text != "#") continue;
      app.document.blocks.erase(app.document.blocks.begin() + static_cast<std::ptrdiff_t>(i));
      EXPECT_TRUE(app.document.add_sheets(i, "Cartella1", {"Foglio1"}, 3, 3));
    }
  }
  app.pending_cursor.reset();
  return app;
}

std::vector<Para> paras_of(const Application& app) {
  std::vector<Para> out;
  for (const doc::DocBlock& b : app.document.blocks) {
    if (const doc::TextBlock* t = b.text()) {
      EXPECT_EQ(t->formats.size(), t->char_count()) << t->text;
      out.push_back({t->text, t->kind, t->indent});
    } else {
      out.push_back({"#"});
    }
  }
  return out;
}

TEST(BoundaryKeys, SplitsJoinsListsAndLevels) {
  using K = BoundaryKey;
  struct Case {
    const char* name;
    std::vector<Para> before;
    std::size_t block;
    K key;
    std::size_t a, b;
    bool consumed;
    std::vector<Para> after;
    std::size_t undo_steps;
    // The caret placed for the next frame: the block it goes to, and where.
    std::optional<std::size_t> caret_block;
    std::size_t caret = 0;
  };
  const Para normal_abc{"abc"};
  const std::vector<Case> cases = {
      {"enter splits", {{"abcdef"}}, 0, K::Enter, 3, 3, true, {{"abc"}, {"def"}}, 1, 1, 0},
      {"enter replaces the selection", {{"abcdef"}}, 0, K::Enter, 1, 4, true, {{"a"}, {"ef"}}, 1, 1, 0},
      {"enter after a heading", {{"Titolo", ParaStyle::Heading1}}, 0, K::Enter, 6, 6, true,
       {{"Titolo", ParaStyle::Heading1}, {"", ParaStyle::Normal}}, 1, 1, 0},
      {"enter in a bullet keeps the list", {{"ab", ParaStyle::Bullet, 2}}, 0, K::Enter, 1, 1, true,
       {{"a", ParaStyle::Bullet, 2}, {"b", ParaStyle::Bullet, 2}}, 1, 1, 0},
      {"enter in an empty numbered item ends the list", {{"x", ParaStyle::Numbered}, {"", ParaStyle::Numbered, 1}}, 1,
       K::Enter, 0, 0, true, {{"x", ParaStyle::Numbered}, {""}}, 1, 1, 0},
      {"backspace ends a list item", {{"ab", ParaStyle::Bullet, 2}}, 0, K::Backspace, 0, 0, true,
       {{"ab", ParaStyle::Normal, 2}}, 1, 0, 0},
      {"backspace lowers the level", {{"ab", ParaStyle::Normal, 2}}, 0, K::Backspace, 0, 0, true,
       {{"ab", ParaStyle::Normal, 1}}, 1, 0, 0},
      {"backspace joins", {{"ab"}, {"cd"}}, 1, K::Backspace, 0, 0, true, {{"abcd"}}, 1, 0, 2},
      {"backspace removes an empty paragraph before a block", {{""}, {"#"}}, 0, K::Backspace, 0, 0, true,
       {{"#"}, {""}}, 1, std::nullopt, 0},
      {"backspace with nothing to do", {{"ab"}, {"cd"}}, 0, K::Backspace, 0, 0, true, {{"ab"}, {"cd"}}, 0,
       std::nullopt, 0},
      {"backspace after a workbook", {{"#"}, {"cd"}}, 1, K::Backspace, 0, 0, true, {{"#"}, {"cd"}}, 0, std::nullopt, 0},
      {"backspace inside the text is the editor's", {{"ab"}, {"cd"}}, 1, K::Backspace, 1, 1, false, {{"ab"}, {"cd"}},
       0, std::nullopt, 0},
      {"delete joins the next paragraph", {{"ab"}, {"cd"}}, 0, K::Delete, 2, 2, true, {{"abcd"}}, 1, 0, 2},
      {"delete before a workbook", {{"ab"}, {"#"}}, 0, K::Delete, 2, 2, true, {{"ab"}, {"#"}}, 0, std::nullopt, 0},
      {"delete at the end of the page", {{"ab"}}, 0, K::Delete, 2, 2, true, {{"ab"}}, 0, std::nullopt, 0},
      {"delete inside the text is the editor's", {{"ab"}, {"cd"}}, 0, K::Delete, 1, 1, false, {{"ab"}, {"cd"}}, 0,
       std::nullopt, 0},
      {"tab deepens a list item", {{"ab", ParaStyle::Numbered, 3}}, 0, K::Tab, 1, 1, true,
       {{"ab", ParaStyle::Numbered, 4}}, 1, 0, 1},
      {"tab stops at level 8", {{"ab", ParaStyle::Bullet, 8}}, 0, K::Tab, 0, 0, true, {{"ab", ParaStyle::Bullet, 8}}, 1,
       0, 0},
      {"shift tab stops at 0", {{"ab", ParaStyle::Bullet, 0}}, 0, K::ShiftTab, 0, 0, true,
       {{"ab", ParaStyle::Bullet, 0}}, 1, 0, 0},
      {"tab outside lists is the editor's", {normal_abc}, 0, K::Tab, 0, 0, false, {normal_abc}, 0, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Application app = page_of(c.before);
    EXPECT_EQ(paragraph_boundary_key(app, c.block, c.key, c.a, c.b), c.consumed);
    EXPECT_EQ(paras_of(app), c.after);
    EXPECT_EQ(app.undo_stack.size(), c.undo_steps);
    if (c.caret_block) {
      ASSERT_TRUE(app.pending_cursor.has_value());
      ASSERT_NE(app.document.blocks[*c.caret_block].text(), nullptr);
      EXPECT_EQ(app.pending_cursor->block, app.document.blocks[*c.caret_block].text()->id);
      EXPECT_EQ(app.pending_cursor->start, c.caret);
      EXPECT_EQ(app.pending_cursor->end, c.caret);
    } else {
      EXPECT_FALSE(app.pending_cursor.has_value());
    }
    if (c.undo_steps == 0) {
      EXPECT_FALSE(app.modified);
    }
  }
}

TEST(BoundaryKeys, SplitAndJoinKeepEveryCharactersFormat) {
  Application app = page_of({{"a🙂b"}, {"cd"}});
  doc::TextBlock& first = *app.document.blocks[0].text();
  first.formats[1].bold = true;
  app.document.blocks[1].text()->formats[0].italic = true;
  ASSERT_TRUE(paragraph_boundary_key(app, 0, BoundaryKey::Delete, 3, 3));
  const doc::TextBlock& joined = *app.document.blocks[0].text();
  EXPECT_EQ(joined.text, "a🙂bcd");
  EXPECT_TRUE(joined.formats[1].bold);
  EXPECT_TRUE(joined.formats[3].italic);
  ASSERT_TRUE(paragraph_boundary_key(app, 0, BoundaryKey::Enter, 2, 2));
  EXPECT_EQ(paras_of(app), (std::vector<Para>{{"a🙂"}, {"bcd"}}));
  EXPECT_TRUE(app.document.blocks[0].text()->formats[1].bold);
  EXPECT_TRUE(app.document.blocks[1].text()->formats[1].italic);
  app.undo();
  app.undo();
  EXPECT_EQ(paras_of(app), (std::vector<Para>{{"a🙂b"}, {"cd"}}));
}

TEST(TypingUndo, EditsCloseTogetherShareOneStep) {
  Application app = page_of({{""}, {""}});
  // Three letters quickly, a two-second pause, a fourth.
  paragraph_text_edited(app, 0, "a", 10.0);
  paragraph_text_edited(app, 0, "ab", 10.3);
  paragraph_text_edited(app, 0, "abc", 10.6);
  paragraph_text_edited(app, 0, "abcd", 12.6);
  EXPECT_EQ(app.undo_stack.size(), 2u);
  // Typing in another paragraph is a step of its own, and so is coming back.
  paragraph_text_edited(app, 1, "x", 12.7);
  paragraph_text_edited(app, 0, "abcde", 12.8);
  EXPECT_EQ(app.undo_stack.size(), 4u);
  // Any other edit closes the group.
  app.set_line_spacing(1.3f);  // no paragraph focused: no step, group stays
  paragraph_text_edited(app, 0, "abcdef", 12.9);
  EXPECT_EQ(app.undo_stack.size(), 4u);
  app.snapshot_for_edit();
  paragraph_text_edited(app, 0, "abcdefg", 13.0);
  EXPECT_EQ(app.undo_stack.size(), 6u);
  // An unchanged text is no edit.
  paragraph_text_edited(app, 0, "abcdefg", 13.1);
  EXPECT_EQ(app.undo_stack.size(), 6u);

  Application undo = page_of({{""}});
  for (auto [text, t] : std::vector<std::pair<const char*, double>>{{"a", 0}, {"ab", 0.2}, {"abc", 0.4}, {"abcd", 2.4}})
    paragraph_text_edited(undo, 0, text, t);
  undo.undo();
  EXPECT_EQ(paras_of(undo), (std::vector<Para>{{"abc"}}));
  undo.undo();
  EXPECT_EQ(paras_of(undo), (std::vector<Para>{{""}}));
}

TEST(TypingUndo, NewCharactersTakeTheTypingFormatOrTheOneBefore) {
  Application app = page_of({{"ab"}});
  doc::TextBlock& t = *app.document.blocks[0].text();
  t.formats[0].bold = true;
  paragraph_text_edited(app, 0, "aXb", 0);
  EXPECT_TRUE(app.document.blocks[0].text()->formats[1].bold);
  doc::CharFmt red;
  red.color = 0xFF0000;
  app.typing_format = std::pair{t.id, red};
  paragraph_text_edited(app, 0, "aXYb", 0.1);
  const doc::TextBlock& after = *app.document.blocks[0].text();
  EXPECT_EQ(after.formats[2].color, std::optional<doc::Colour>(0xFF0000));
  EXPECT_FALSE(after.formats[3].bold);
  // Emoji and other characters beyond the first plane survive.
  paragraph_text_edited(app, 0, "a😀𝄞b", 0.2);
  EXPECT_EQ(app.document.blocks[0].text()->text, "a😀𝄞b");
  EXPECT_EQ(app.document.blocks[0].text()->formats.size(), 4u);
}

TEST(ListMarkers, CountedAcrossThePage) {
  Application app = page_of({{"a", ParaStyle::Numbered},
                             {"b", ParaStyle::Numbered, 1},
                             {"c", ParaStyle::Bullet, 0},
                             {"d", ParaStyle::Numbered, 1},
                             {"#"},
                             {"e", ParaStyle::Numbered, 0},
                             {"f"},
                             {"g", ParaStyle::Numbered}});
  std::vector<std::string> got;
  for (std::size_t i = 0; i < app.document.blocks.size(); ++i) got.push_back(paragraph_list_marker(app, i));
  EXPECT_EQ(got, (std::vector<std::string>{"1.", "a.", "•", "b.", "", "2.", "", "1."}));
}

// --- the widget in a headless frame

class EditorFrame : public ::testing::Test {
 protected:
  EditorFrame() {
    ImGuiIO& io = ImGui::GetIO();
    // The key indices the window layer maps (its own key codes).
    const std::pair<ImGuiKey, int> keys[] = {
        {ImGuiKey_Enter, 257}, {ImGuiKey_Backspace, 259}, {ImGuiKey_Delete, 261}, {ImGuiKey_Tab, 258},
        {ImGuiKey_LeftArrow, 263}, {ImGuiKey_RightArrow, 262}, {ImGuiKey_UpArrow, 265}, {ImGuiKey_DownArrow, 264},
        {ImGuiKey_Home, 268}, {ImGuiKey_End, 269}, {ImGuiKey_A, 65}, {ImGuiKey_C, 67}, {ImGuiKey_V, 86},
        {ImGuiKey_X, 88}};
    for (auto [k, code] : keys) io.KeyMap[k] = code;
  }
  ~EditorFrame() override { set_document_zoom(1.0f); }

  // The page's window with every text paragraph (or only the first block)
  // drawn into the recorder, inside the current frame.
  void page_window(bool first_only = false) {
    test::in_window("page", ImVec2(0, 0), ImVec2(600, 800), [&] {
      std::vector<uint64_t> counters;
      for (std::size_t i = 0; i < (first_only ? 1 : app.document.blocks.size()); ++i)
        if (first_only || app.document.blocks[i].text() != nullptr)
          paragraph_block_editor(app, i, counters, 500, &painter);
    });
  }
  // One frame drawing every text paragraph of the page into the recorder.
  void frame() {
    painter = paint::RecordingPainter();
    ui.frame([&] { page_window(); });
  }
  void type(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
      const utf8::Decoded d = utf8::decode(text, pos);
      ImGui::GetIO().AddInputCharacter(static_cast<unsigned int>(d.code));
      pos += d.length;
      frame();
    }
  }
  // Presses `key` in one frame and lets it go in the next, each drawn by
  // `draw` (the page alone when none is given).
  void press(ImGuiKey key, bool shift = false, bool ctrl = false, const std::function<void()>& draw = {}) {
    ImGuiIO& io = ImGui::GetIO();
    const auto next = [&] { draw ? draw() : frame(); };
    io.KeyShift = shift;
    io.KeyCtrl = ctrl;
    io.KeysDown[io.KeyMap[key]] = true;
    next();
    io.KeysDown[io.KeyMap[key]] = false;
    io.KeyShift = false;
    io.KeyCtrl = false;
    next();
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const doc::DocBlock& b : app.document.blocks) out.push_back(b.text() ? b.text()->text : "#");
    return out;
  }
  std::vector<std::string> drawn_texts() const {
    std::vector<std::string> out;
    for (const paint::PaintOp* op : painter.texts()) out.push_back(op->job.text);
    return out;
  }

  test::HeadlessUi ui;
  Application app = test::quiet_app();  // one empty paragraph, the caret pending in it
  paint::RecordingPainter painter;
};

TEST_F(EditorFrame, TypingEnterBackspaceAndUndoAsAUserWould) {
  frame();
  EXPECT_EQ(app.text_focus, app.document.blocks[0].text()->id);
  EXPECT_EQ(drawn_texts(), (std::vector<std::string>{"Scrivi qui…"}));
  type("abcdef");
  EXPECT_EQ(texts(), (std::vector<std::string>{"abcdef"}));
  press(ImGuiKey_LeftArrow);
  press(ImGuiKey_LeftArrow);
  press(ImGuiKey_LeftArrow);
  press(ImGuiKey_Enter);
  EXPECT_EQ(texts(), (std::vector<std::string>{"abc", "def"}));
  type("X");
  EXPECT_EQ(texts(), (std::vector<std::string>{"abc", "Xdef"}));
  press(ImGuiKey_LeftArrow);
  press(ImGuiKey_Backspace);
  EXPECT_EQ(texts(), (std::vector<std::string>{"abcXdef"}));
  // Typing continues where the paragraphs met.
  type("🙂");
  EXPECT_EQ(texts(), (std::vector<std::string>{"abc🙂Xdef"}));
  press(ImGuiKey_Delete);
  EXPECT_EQ(texts(), (std::vector<std::string>{"abc🙂def"}));
  // Shift+Home selects back to the row's start; typing replaces it.
  press(ImGuiKey_Home, true);
  type("Z");
  EXPECT_EQ(texts(), (std::vector<std::string>{"Zdef"}));
  while (!app.undo_stack.empty()) app.undo();
  EXPECT_EQ(texts(), (std::vector<std::string>{""}));
}

// A text field in another window takes what is typed; the paragraph keeps
// its caret and its text, and takes the keyboard again once clicked.
TEST_F(EditorFrame, TypingIntoAnotherWindowsFieldLeavesTheParagraphAlone) {
  std::string field;
  bool with_field = true;
  const auto both = [&] {
    painter = paint::RecordingPainter();
    ui.frame([&] {
      page_window(true);
      if (!with_field) return;
      test::in_window("dialog", ImVec2(100, 400), ImVec2(300, 100), [&] {
        ImGui::SetCursorPos(ImVec2(10, 10));
        ImGui::SetNextItemWidth(200);
        ImGui::InputText("##other", &field);
      });
    });
  };
  both();
  type("ab");
  ASSERT_EQ(texts(), (std::vector<std::string>{"ab"}));
  test::click(ImVec2(150, 420), both);
  ImGui::GetIO().AddInputCharactersUTF8("xyz");
  both();
  both();
  EXPECT_EQ(field, "xyz");
  EXPECT_EQ(texts(), (std::vector<std::string>{"ab"}));
  EXPECT_EQ(app.text_focus, app.document.blocks[0].text()->id);
  // The field gone, typing reaches the paragraph again.
  with_field = false;
  both();
  ImGui::GetIO().AddInputCharactersUTF8("c");
  both();
  EXPECT_EQ(texts(), (std::vector<std::string>{"abc"}));
}

// Enter in the find field split the paragraph holding the caret; Delete,
// Tab and Ctrl+V there reached the paragraph too. The field may be drawn
// before the page (it lets go of the keyboard on Enter before the
// paragraphs see the key) or after it.
TEST_F(EditorFrame, KeysPressedInAnotherWindowsFieldLeaveTheParagraphAlone) {
  for (const bool field_first : {false, true}) {
    SCOPED_TRACE(field_first ? "field drawn first" : "field drawn last");
    app = test::quiet_app();
    frame();  // a field of the last round lets go of the keyboard
    frame();
    std::string field;
    const auto dialog = [&] {
      test::in_window("dialog", ImVec2(100, 400), ImVec2(300, 100), [&] {
        ImGui::SetCursorPos(ImVec2(10, 10));
        ImGui::SetNextItemWidth(200);
        ImGui::InputText("##other", &field);
      });
    };
    const auto both = [&] {
      painter = paint::RecordingPainter();
      ui.frame([&] {
        if (field_first) dialog();
        page_window(true);
        if (!field_first) dialog();
      });
    };
    both();
    type("ab");
    press(ImGuiKey_LeftArrow);  // the caret between the two letters
    ASSERT_EQ(texts(), (std::vector<std::string>{"ab"}));
    struct Case {
      const char* name;
      ImGuiKey key;
      bool ctrl;
    };
    for (const Case& c : {Case{"Enter", ImGuiKey_Enter, false}, Case{"Delete", ImGuiKey_Delete, false},
                          Case{"Tab", ImGuiKey_Tab, false}, Case{"Ctrl+X", ImGuiKey_X, true},
                          Case{"Ctrl+V", ImGuiKey_V, true}}) {
      SCOPED_TRACE(c.name);
      test::click(ImVec2(150, 420), both);  // into the field
      ImGui::GetIO().AddInputCharactersUTF8("q");
      both();
      press(c.key, false, c.ctrl, both);
      EXPECT_EQ(texts(), (std::vector<std::string>{"ab"}));
    }
    EXPECT_EQ(app.undo_stack.size(), 1u) << "only the typing of \"ab\" is a step";
  }
}

TEST_F(EditorFrame, ArrowsCrossParagraphsAndDrawingShowsTheLook) {
  app.document.blocks.clear();
  for (const char* t : {"uno", "due", "tre"}) app.document.blocks.push_back(doc::DocBlock::paragraph(t));
  doc::TextBlock& mid = *app.document.blocks[1].text();
  mid.kind = ParaStyle::Numbered;
  mid.shade = 0xEEEEEE;
  mid.border = doc::ParaBorder::Box;
  app.pending_cursor = TextRange{mid.id, 1, 1};
  frame();
  press(ImGuiKey_UpArrow);
  frame();
  EXPECT_EQ(app.text_focus, app.document.blocks[0].text()->id);
  type("!");
  EXPECT_EQ(texts(), (std::vector<std::string>{"uno!", "due", "tre"}));
  press(ImGuiKey_DownArrow);
  frame();
  type("<");
  EXPECT_EQ(texts(), (std::vector<std::string>{"uno!", "<due", "tre"}));

  frame();
  const std::vector<std::string> drawn = drawn_texts();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "1."), drawn.end());
  EXPECT_EQ(painter.find(paint::OpKind::FillRect, paint::opaque(0xEEEEEE)).size(), 1u);
  EXPECT_EQ(painter.find(paint::OpKind::Line, paint::opaque(0x5A5A5A)).size(), 4u);
}

// A selection kept in a paragraph the caret left is drawn as the light
// highlight, one rectangle for its one line; not while a sheet holds the
// keyboard.
TEST_F(EditorFrame, AKeptSelectionIsHighlightedWhileTheKeyboardIsElsewhere) {
  app.document.blocks.clear();
  for (const char* t : {"uno", "una riga breve"}) app.document.blocks.push_back(doc::DocBlock::paragraph(t));
  // The keyboard is on the ribbon: no paragraph holds the caret.
  app.pending_cursor.reset();
  app.text_focus.reset();
  app.text_selection = TextRange{app.document.blocks[1].text()->id, 4, 8};
  frame();
  frame();
  constexpr paint::Rgba kKept{5, 23, 45, 50};
  const auto kept = painter.find(paint::OpKind::FillRect, kKept);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_GT(kept[0]->rect.width(), 10.0f);
  app.sheet_active = true;
  frame();
  EXPECT_TRUE(painter.find(paint::OpKind::FillRect, kKept).empty());
}

TEST_F(EditorFrame, TabInListsAndClicksPlaceTheCaret) {
  app.document.blocks[0].text()->kind = ParaStyle::Bullet;
  frame();
  press(ImGuiKey_Tab);
  EXPECT_EQ(app.document.blocks[0].text()->indent, 1);
  press(ImGuiKey_Tab, true);
  EXPECT_EQ(app.document.blocks[0].text()->indent, 0);
  type("ab");
  EXPECT_EQ(drawn_texts().back(), "•");
}

TEST_F(EditorFrame, PointerPlacesTheCaretAndTheFormatPainterTakesTheSelection) {
  app.document.blocks.clear();
  app.document.blocks.push_back(doc::DocBlock::paragraph("abcdef"));
  app.document.blocks.push_back(doc::DocBlock::paragraph("ghi"));
  frame();
  const std::vector<const paint::PaintOp*> drawn = painter.texts();
  ASSERT_EQ(drawn.size(), 2u);
  const paint::Vec2 at = drawn[0]->at;
  const float row_y = at.y + 5;
  ImGuiIO& io = ImGui::GetIO();
  doc::CharFmt copied;
  copied.bold = true;
  app.text_format_painter = copied;
  // Press before "b", drag past the end, let go.
  io.MousePos = ImVec2(at.x + 9, row_y);
  frame();
  io.MouseDown[0] = true;
  frame();
  io.MousePos = ImVec2(at.x + 400, row_y);
  frame();
  frame();
  io.MouseDown[0] = false;
  frame();
  const doc::TextBlock& t = *app.document.blocks[0].text();
  EXPECT_EQ(app.text_focus, t.id);
  EXPECT_FALSE(t.formats[0].bold);
  for (std::size_t i = 1; i < 6; ++i) EXPECT_TRUE(t.formats[i].bold) << i;
  EXPECT_FALSE(app.text_format_painter.has_value());
  EXPECT_EQ(app.status_text, "Formato copiato.");
  EXPECT_EQ(app.undo_stack.size(), 1u);
  ASSERT_TRUE(app.text_selection.has_value());
  EXPECT_EQ(app.text_selection->start, 1u);
  EXPECT_EQ(app.text_selection->end, 6u);

  // A click in the other paragraph moves the caret there; typing lands at it.
  // (The first paragraph is two runs now: "a" and the bold "bcdef".)
  paint::Vec2 second;
  for (const paint::PaintOp* op : painter.texts())
    if (op->job.text == "ghi") second = op->at;
  test::click(ImVec2(second.x + 1, second.y + 5), [&] { frame(); });
  EXPECT_EQ(app.text_focus, app.document.blocks[1].text()->id);
  type("<");
  EXPECT_EQ(texts(), (std::vector<std::string>{"abcdef", "<ghi"}));
}

// A double click selects the word under the pointer, even while the button
// is still held; what is typed then replaces it.
TEST_F(EditorFrame, ADoubleClickSelectsTheWord) {
  app.document.blocks.clear();
  app.document.blocks.push_back(doc::DocBlock::paragraph("uno due, tre"));
  doc::TextBlock& t = *app.document.blocks[0].text();
  t.fill_formats();
  for (std::size_t i = 4; i < 7; ++i) t.formats[i].bold = true;  // "due" drawn as a run of its own
  frame();
  paint::Vec2 due{};
  for (const paint::PaintOp* op : painter.texts())
    if (op->job.text == "due") due = op->at;
  ASSERT_GT(due.x, 0.0f);
  ImGuiIO& io = ImGui::GetIO();
  const ImVec2 at(due.x + 4, due.y + 5);
  test::click(at, [&] { frame(); });
  for (int i = 0; i < 40; ++i) frame();  // the next press is a click of its own
  io.MousePos = at;
  for (int press = 0; press < 2; ++press) {
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    if (press == 0) frame();
  }
  io.MouseDown[0] = true;  // still held after the second press
  frame();
  frame();
  ASSERT_TRUE(app.text_selection.has_value());
  EXPECT_EQ(app.text_selection->start, 4u);
  EXPECT_EQ(app.text_selection->end, 7u);
  io.MouseDown[0] = false;
  frame();
  type("X");
  EXPECT_EQ(texts(), (std::vector<std::string>{"uno X, tre"}));
}

}  // namespace
}  // namespace tavix
