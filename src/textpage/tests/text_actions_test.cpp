// The text actions and paragraph operations, on a document without a window
// (a headless toolkit context only where the clipboard is used).
#include "src/textpage/text_actions.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "src/app/app.h"
#include "src/shell/tests/headless_ui.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"

namespace tavix {
namespace {

using doc::ParaStyle;

// An application whose page holds the given paragraphs, the caret in
// paragraph `focus` with the selection [s, e).
Application with_paragraphs(const std::vector<std::string>& texts, std::size_t focus, std::size_t s, std::size_t e) {
  Application app = test::quiet_app();
  app.document.blocks.clear();
  for (const std::string& t : texts) app.document.blocks.push_back(doc::DocBlock::paragraph(t));
  // The id is read once the block is in the document, because focus and selection refer to a
  // paragraph by id and not by position. `focus` must be the index of one of the given texts.
  const uint64_t id = app.document.blocks[focus].text()->id;
  app.text_focus = id;
  // Offsets count characters, not bytes, and `e` is exclusive. They are stored as given, so a
  // caller can pass a backward selection such as (5, 2).
  app.editor_selection = TextRange{id, s, e};
  return app;
}

// The block must be a paragraph, since the result of `text()` is dereferenced unchecked. The
// reference points into the application's document, so fetch it again after an action that may
// rebuild the blocks.
const doc::TextBlock& para(const Application& app, std::size_t i) { return *app.document.blocks[i].text(); }

// A block without text still takes a place in the result, as "<block>", so positions in the vector
// match positions in the document.
std::vector<std::string> texts(const Application& app) {
  std::vector<std::string> out;
  for (const doc::DocBlock& b : app.document.blocks) out.push_back(b.text() ? b.text()->text : "<block>");
  return out;
}

TEST(ParagraphOperations, EachChangesTheFocusedParagraphAsOneUndoStep) {
  struct Case {
    const char* name;
    std::function<void(Application&)> run;
    // Judges the paragraph that held the caret, after `run`.
    std::function<bool(const doc::TextBlock&)> holds;
  };
  // Each entry goes through the same loop, so each must leave exactly one undo step. That includes
  // "outdent at 0", where the indent is already 0 and stays there: the step is recorded even
  // though the value does not move.
  const std::vector<Case> cases = {
      {"spacing 1,15", [](Application& a) { a.set_line_spacing(1.0f); }, [](auto& t) { return t.line == 1.0f; }},
      {"spacing 3,0", [](Application& a) { a.set_line_spacing(2.6f); }, [](auto& t) { return t.line == 2.6f; }},
      {"border box", [](Application& a) { a.set_paragraph_border(4); },
       [](auto& t) { return t.border == doc::ParaBorder::Box; }},
      {"style", [](Application& a) { a.set_paragraph_style(ParaStyle::Heading2); },
       [](auto& t) { return t.kind == ParaStyle::Heading2; }},
      {"no spacing", [](Application& a) { a.set_no_spacing_style(); },
       [](auto& t) { return t.kind == ParaStyle::NoSpacing; }},
      {"centre", [](Application& a) { a.set_paragraph_alignment(doc::ParaAlign::Center); },
       [](auto& t) { return t.align == doc::ParaAlign::Center; }},
      {"indent", [](Application& a) { a.increase_indent(); }, [](auto& t) { return t.indent == 1; }},
      {"outdent at 0", [](Application& a) { a.decrease_indent(); }, [](auto& t) { return t.indent == 0; }},
      {"bullets", [](Application& a) { a.toggle_bullet_list(); }, [](auto& t) { return t.kind == ParaStyle::Bullet; }},
      {"numbers", [](Application& a) { a.toggle_numbered_list(); },
       [](auto& t) { return t.kind == ParaStyle::Numbered; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The caret is in the second paragraph, so an operation that took the first one would fail
    // both the check on "due" and the check that "uno" is still Normal.
    Application app = with_paragraphs({"uno", "due"}, 1, 1, 2);
    c.run(app);
    EXPECT_TRUE(c.holds(para(app, 1)));
    EXPECT_EQ(para(app, 0).kind, ParaStyle::Normal);
    EXPECT_EQ(app.undo_stack.size(), 1u);
    // The operation hands the selection back through `pending_cursor`: characters 1 to 2 were
    // selected before, and the same range of the same paragraph is asked for afterwards.
    EXPECT_EQ(app.pending_cursor, (TextRange{para(app, 1).id, 1, 2}));

    // Without a paragraph holding the caret: nothing changes, no undo step.
    Application none = with_paragraphs({"uno"}, 0, 0, 0);
    // Only the focus is cleared; `editor_selection` still names the paragraph. A leftover
    // selection must not be enough to make the operation act.
    none.text_focus.reset();
    c.run(none);
    EXPECT_EQ(none.status_text, "Fai clic in un paragrafo.");
    EXPECT_TRUE(none.undo_stack.empty());
    EXPECT_EQ(para(none, 0).kind, ParaStyle::Normal);
    EXPECT_EQ(para(none, 0).line, 1.0f);
  }
}

TEST(ParagraphOperations, ListTogglesAndIndentLimits) {
  Application app = with_paragraphs({"titolo"}, 0, 0, 0);
  // Starting from a heading shows what the toggle goes back to: the first toggle replaces Heading1
  // with Bullet, the second gives Normal, as the earlier style is not remembered.
  app.set_paragraph_style(ParaStyle::Heading1);
  app.toggle_bullet_list();
  EXPECT_EQ(para(app, 0).kind, ParaStyle::Bullet);
  app.toggle_bullet_list();
  EXPECT_EQ(para(app, 0).kind, ParaStyle::Normal);  // not Heading1 again

  // Nine steps from 0 would give 9; the indent stops at 8.
  for (int i = 0; i < 9; ++i) app.increase_indent();
  EXPECT_EQ(para(app, 0).indent, 8);

  // The no-spacing style only replaces Normal, yet still records a step.
  app.set_paragraph_style(ParaStyle::Title);
  // Measured here instead of written as a number, so the checks below count only the steps added
  // from now on, whatever the calls above recorded.
  const std::size_t steps = app.undo_stack.size();
  app.set_no_spacing_style();
  EXPECT_EQ(para(app, 0).kind, ParaStyle::Title);
  EXPECT_EQ(app.undo_stack.size(), steps + 1);

  // A border kind outside 0..4 is a wrong argument: nothing happens.
  app.set_paragraph_border(9);
  EXPECT_EQ(para(app, 0).border, doc::ParaBorder::None);
  EXPECT_EQ(app.undo_stack.size(), steps + 1);
}

TEST(ChangeCase, ModesOnTheSelectionOrTheWholeParagraph) {
  struct Case {
    const char* text;
    // Character offsets, end exclusive. When both are equal there is no selection and the whole
    // paragraph is changed.
    std::size_t s, e;
    // As the cases show: 0 is upper case, 1 lower case, 2 a capital on each word, 3 a capital on
    // each sentence.
    uint8_t mode;
    const char* expected;
  };
  // In "l'anno nuovo" the apostrophe starts a new word, hence "L'Anno". With "ab cd" and range 1
  // to 5, the "b" follows a letter outside the range, so it is not a word start and stays small,
  // while "c" follows a space and becomes "C". In "fine. poi" the range starts at "p", and the
  // full stop before it makes that a sentence start.
  const Case cases[] = {
      {"ciao. come stai? bene", 0, 0, 3, "Ciao. Come stai? Bene"},
      {"l'anno nuovo", 0, 0, 2, "L'Anno Nuovo"},
      {"straße", 0, 0, 0, "STRASSE"},
      {"ÀBC déf", 0, 0, 1, "àbc déf"},
      {"UNO DUE", 4, 7, 1, "UNO due"},
      // Mid-paragraph: the state before the range comes from the text.
      {"fine. poi", 6, 9, 3, "fine. Poi"},
      {"ab cd", 1, 5, 2, "ab Cd"},
      {"x 🙂 y", 0, 0, 0, "X 🙂 Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Application app = with_paragraphs({c.text}, 0, c.s, c.e);
    app.change_case(c.mode);
    EXPECT_EQ(para(app, 0).text, c.expected);
    // The paragraph keeps one format per character, also when the text grows: "straße" has 6
    // characters and "STRASSE" 7, so a format must be added. The count is of characters, not
    // bytes: "x 🙂 y" has 5 characters in 8 bytes.
    EXPECT_EQ(para(app, 0).formats.size(), para(app, 0).char_count());
    EXPECT_EQ(app.undo_stack.size(), 1u);
  }
}

TEST(ChangeCase, FormatsStayPerCharacterUnlessTheLengthChanges) {
  Application app = with_paragraphs({"ab"}, 0, 0, 0);
  doc::TextBlock& t = *app.document.blocks[0].text();
  // Only the second character is bold, so a format that moved by one place or spread over the
  // range would show.
  t.formats[1].bold = true;
  app.change_case(0);
  EXPECT_EQ(para(app, 0).text, "AB");
  EXPECT_FALSE(para(app, 0).formats[0].bold);
  EXPECT_TRUE(para(app, 0).formats[1].bold);

  // Two characters, italic and plain, become three, so old and new characters no longer pair up.
  // The "A" turns italic as well, although the "a" it came from was not.
  Application grows = with_paragraphs({"ßa"}, 0, 0, 0);
  grows.document.blocks[0].text()->formats[0].italic = true;
  grows.change_case(0);
  EXPECT_EQ(para(grows, 0).text, "SSA");
  // One character more: the range takes the first replaced character's format.
  for (const doc::CharFmt& f : para(grows, 0).formats) EXPECT_TRUE(f.italic);

  // Without a paragraph holding the caret a case change does nothing at all.
  Application none = with_paragraphs({"ab"}, 0, 0, 0);
  none.text_focus.reset();
  none.change_case(0);
  EXPECT_EQ(para(none, 0).text, "ab");
  EXPECT_TRUE(none.status_text.empty() || none.status_text != "Fai clic in un paragrafo.");
  EXPECT_TRUE(none.undo_stack.empty());
}

TEST(SortParagraphs, SortsTheRunAroundTheCaret) {
  // The caret is in the middle paragraph, so the run has to be extended both upwards and downwards
  // to reach all three.
  Application app = with_paragraphs({"b", "A", "c"}, 1, 0, 0);
  app.sort_paragraphs(false);
  EXPECT_EQ(texts(app), (std::vector<std::string>{"A", "b", "c"}));
  EXPECT_EQ(app.status_text, "Ordinati 3 paragrafi.");
  // The second sort relies on the first one leaving a paragraph focused, and it adds an undo step
  // of its own.
  app.sort_paragraphs(true);
  EXPECT_EQ(texts(app), (std::vector<std::string>{"c", "b", "A"}));
  EXPECT_EQ(app.undo_stack.size(), 2u);

  // A bulleted list interrupted by a blank paragraph: only the part around
  // the caret, and only paragraphs of the caret's style.
  Application list = with_paragraphs({"z", "y", " ", "d", "c", "titolo"}, 4, 0, 0);
  // The blank paragraph at index 2 becomes a bullet too, so it is its blank text, a single space,
  // that ends the run upwards. "titolo" keeps the Normal style and ends it downwards. From the
  // caret at index 4 this leaves indices 3 and 4, and "d", "c" become "c", "d".
  for (std::size_t i = 0; i < 5; ++i) list.document.blocks[i].text()->kind = ParaStyle::Bullet;
  list.sort_paragraphs(false);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"z", "y", " ", "c", "d", "titolo"}));
  EXPECT_EQ(list.status_text, "Ordinati 2 paragrafi.");

  // The empty paragraph is not counted, so the run holds just "solo": there is a message, but no
  // undo step.
  Application one = with_paragraphs({"solo", ""}, 0, 0, 0);
  one.sort_paragraphs(false);
  EXPECT_EQ(one.status_text, "C'è un solo paragrafo da ordinare.");
  EXPECT_TRUE(one.undo_stack.empty());

  // Sorting has its own message for a missing caret, different from the one the other paragraph
  // operations give.
  one.text_focus.reset();
  one.sort_paragraphs(false);
  EXPECT_EQ(one.status_text, "Fai clic in un paragrafo dell'elenco da ordinare.");
}

TEST(FontAction, SelectionChangesFormatsCaretChangesTheTypingFormat) {
  // The range 1 to 3 covers "b" and "c"; the characters on both sides of it must stay as they are.
  Application app = with_paragraphs({"abcd"}, 0, 1, 3);
  apply_font_action(app, FontAction::bold());
  EXPECT_EQ(app.undo_stack.size(), 1u);
  // This reference is used only until the next action. The later checks call `para` again, since
  // an action may replace the paragraph's data.
  const auto& f = para(app, 0).formats;
  EXPECT_FALSE(f[0].bold);
  EXPECT_TRUE(f[1].bold);
  EXPECT_TRUE(f[2].bold);
  EXPECT_FALSE(f[3].bold);
  EXPECT_EQ(current_char_format(app)->bold, true);
  // Bold again on an all-bold span clears it.
  apply_font_action(app, FontAction::bold());
  EXPECT_FALSE(para(app, 0).formats[1].bold);

  // No size was set on these characters before, so one step up from the default must store an
  // explicit 12.
  apply_font_action(app, FontAction::step_size(true));
  EXPECT_EQ(para(app, 0).formats[1].size, std::optional<uint8_t>(12));

  // A collapsed caret: nothing in the document changes, no undo step; the
  // next typed characters take the format.
  const std::size_t steps = app.undo_stack.size();
  // Offset 4 is after the last character. `formats[3]` belongs to the "d" just before the caret,
  // the character most likely to be changed by mistake.
  app.editor_selection = TextRange{para(app, 0).id, 4, 4};
  apply_font_action(app, FontAction::italic());
  EXPECT_EQ(app.undo_stack.size(), steps);
  // Fatal on failure, because the lines below read through the optional.
  ASSERT_TRUE(app.typing_format.has_value());
  EXPECT_TRUE(app.typing_format->second.italic);
  EXPECT_FALSE(para(app, 0).formats[3].italic);
  // A second action with the caret still collapsed builds on the waiting typing format instead of
  // starting again from the text, so italic survives when underline is added.
  apply_font_action(app, FontAction::underline());
  EXPECT_TRUE(app.typing_format->second.italic);
  EXPECT_TRUE(app.typing_format->second.underline);
  // With a collapsed caret, the current format reported is the waiting typing format: no character
  // of the text is underlined.
  EXPECT_TRUE(current_char_format(app)->underline);
}

TEST(FontAction, CellsGoThroughTheEngine) {
  Application app = test::quiet_app();
  ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1"}, 6, 4));
  // Both corners belong to the selection, so 0, 0 to 1, 1 is four cells. The check below reads the
  // far corner, cell (1, 1), to show the action reached the end of the range.
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 1, 1};
  // With the sheet active, the functions used on paragraphs act on the selected cells instead.
  app.sheet_active = true;
  apply_font_action(app, FontAction::bold());
  apply_font_action(app, FontAction::color(0xC62828));
  ribbon_align_action(app, 1);
  const Sheet* sheet = app.document.find_sheet("Foglio1");
  ASSERT_NE(sheet, nullptr);
  // A cell holds just a style number; the style itself is looked up in the workbook's table.
  const Style& st = app.document.workbook().styles->get(sheet->style_id_at(1, 1));
  EXPECT_TRUE(st.font.bold);
  EXPECT_EQ(app.undo_stack.size(), 3u);
  // A family number outside the table sends nothing.
  apply_font_action(app, FontAction::font(7));
  EXPECT_EQ(app.undo_stack.size(), 3u);
}

TEST(AlignAction, ParagraphOrMessage) {
  Application app = with_paragraphs({"abc"}, 0, 0, 0);
  ribbon_align_action(app, 2);
  EXPECT_EQ(para(app, 0).align, doc::ParaAlign::Right);
  // Alignment 3 differs from the 2 applied before, so the paragraph still being Right shows that
  // the second request changed nothing.
  app.text_focus.reset();
  ribbon_align_action(app, 3);
  EXPECT_EQ(app.status_text, "Fai clic in un paragrafo.");
  EXPECT_EQ(para(app, 0).align, doc::ParaAlign::Right);
}

TEST(ClipboardAction, CutCopyAndPasteTextInParagraphs) {
  // ImGui's clipboard functions need a current context, so this has to exist before the first
  // clipboard action.
  test::HeadlessUi ui;
  // Characters 1 to 3 are "b" and the emoji, five bytes together. Copying leaves the selection in
  // place, so the cut that follows takes the same range and leaves "acd".
  Application app = with_paragraphs({"ab🙂cd"}, 0, 1, 3);
  clipboard_action(app, ClipboardKind::Copy);
  EXPECT_STREQ(ImGui::GetClipboardText(), "b🙂");
  EXPECT_TRUE(app.undo_stack.empty());
  clipboard_action(app, ClipboardKind::Cut);
  EXPECT_EQ(para(app, 0).text, "acd");
  EXPECT_EQ(app.undo_stack.size(), 1u);

  // Pasting two lines splits the paragraph: the caret ends after the pasted text.
  ImGui::SetClipboardText("X\r\nY");
  // A collapsed caret after the "a" of "acd": "X" joins what is before it and "Y" what is after
  // it, giving "aX" and "Ycd". The "\r\n" counts as one line break and no "\r" stays in the text.
  app.editor_selection = TextRange{para(app, 0).id, 1, 1};
  clipboard_action(app, ClipboardKind::Paste);
  EXPECT_EQ(texts(app), (std::vector<std::string>{"aX", "Ycd"}));
  // The caret moves to the new second paragraph, at offset 1, just after the pasted "Y".
  EXPECT_EQ(app.pending_cursor, (TextRange{para(app, 1).id, 1, 1}));
  EXPECT_EQ(para(app, 1).formats.size(), 3u);
  EXPECT_EQ(clipboard_kind("paste"), ClipboardKind::Paste);
  EXPECT_EQ(clipboard_kind("incolla"), std::nullopt);
}

TEST(ClipboardAction, CellsGoThroughTheEngine) {
  test::HeadlessUi ui;
  Application app = test::quiet_app();
  ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1"}, 6, 4));
  // Set directly on the document, which records no undo step, so the stack is still empty when the
  // copy is checked.
  ASSERT_TRUE(app.document.set_cell("Foglio1", 0, 0, "5"));
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
  app.sheet_active = true;
  clipboard_action(app, ClipboardKind::Copy);
  // Only the first character is compared; what the copied text holds after the cell's value is not
  // part of this check.
  EXPECT_EQ(std::string(ImGui::GetClipboardText()).substr(0, 1), "5");
  EXPECT_TRUE(app.undo_stack.empty());  // a copy changes nothing
  app.sheet_selection = ActiveSelection{"Foglio1", 1, 1, 1, 1};
  clipboard_action(app, ClipboardKind::Paste);
  EXPECT_EQ(app.document.input_text_at("Foglio1", 1, 1), "5");
  EXPECT_EQ(app.undo_stack.size(), 1u);
}

TEST(ParagraphSelection, RememberedWhileTheEditorHasNoFocus) {
  // The selection runs backwards, from 5 to 2; `paragraph_selection` returns it in order, as 2 to
  // 5.
  Application app = with_paragraphs({"abcdef"}, 0, 5, 2);
  const uint64_t id = para(app, 0).id;
  EXPECT_EQ(app.paragraph_selection(id), (std::pair<std::size_t, std::size_t>{2, 5}));
  app.text_focus.reset();
  // Without focus the remembered `text_selection` is used, not `editor_selection`, which is still
  // set. Its end is cut to the text's length: 99 becomes 6.
  app.text_selection = TextRange{id, 1, 99};
  EXPECT_EQ(app.paragraph_selection(id), (std::pair<std::size_t, std::size_t>{1, 6}));
  // With neither focus nor a remembered selection the answer is a collapsed caret at the end of
  // the paragraph, here 6.
  app.text_selection.reset();
  EXPECT_EQ(app.paragraph_selection(id), (std::pair<std::size_t, std::size_t>{6, 6}));
}

TEST(DeleteParagraph, TheOnlyParagraphBecomesEmpty) {
  Application app = with_paragraphs({"uno", "due"}, 0, 0, 0);
  app.delete_paragraph(0);
  EXPECT_EQ(texts(app), (std::vector<std::string>{"due"}));
  // Deleting the last paragraph left empties it instead of removing it, so the document still has
  // a paragraph to type in. This too is one undo step, and the focus is dropped.
  app.delete_paragraph(0);
  EXPECT_EQ(texts(app), (std::vector<std::string>{""}));
  EXPECT_FALSE(app.text_focus.has_value());
  EXPECT_EQ(app.undo_stack.size(), 2u);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// A drop-down's contents drawn in a plain window: the buttons are found by
// moving the pointer down the window, then one is clicked.
class MenuFrame : public ::testing::Test {
 protected:
  // Runs one whole frame. The window has the same name each time, so ImGui keeps its state, such
  // as open submenus, from one frame to the next.
  void frame(const std::function<void(Application&)>& menu) {
    ui.frame([&] {
      test::in_window("menu", ImVec2(0, 0), ImVec2(300, 700), [&] {
        menu(app);
      });
    });
  }
  // The vertical centre of every button, top to bottom.
  std::vector<float> buttons(const std::function<void(Application&)>& menu) {
    // A button's centre is stored when the pointer leaves it: if it is hovered from y = 10 to 29,
    // the change is seen at 30 and gives (10 + 30 - 1) / 2 = 19.5. Touching buttons are told apart
    // by their different ids. A button still hovered at the last y would not be stored, so the
    // menu must end above the window's bottom.
    std::vector<float> centres;
    ImGuiID last = 0;
    float first_y = 0;
    for (float y = 1; y < 700; y += 1) {
      ImGui::GetIO().MousePos = ImVec2(100, y);
      // ImGui works out the hovered item while the menu is drawn, so each pointer position needs
      // its own frame.
      frame(menu);
      const ImGuiID hovered = ImGui::GetCurrentContext()->HoveredId;
      if (hovered != last) {
        if (last != 0) centres.push_back((first_y + y - 1) / 2);
        first_y = y;
        last = hovered;
      }
    }
    return centres;
  }
  void click(const std::function<void(Application&)>& menu, float y) {
    // The same x as the scan in `buttons`, so a centre found there is a point on that button.
    test::click(ImVec2(100, y), [&] { frame(menu); });
  }

  // Declared before `app`, so the ImGui context is created first and destroyed last.
  test::HeadlessUi ui;
  Application app = with_paragraphs({"uno due"}, 0, 0, 0);
};

TEST_F(MenuFrame, EachMenuHasItsButtonsInOrderAndAClickActs) {
  struct Case {
    const char* name;
    std::function<void(Application&)> menu;
    // The number of buttons in the whole menu. It is checked before `clicked` is used as an index,
    // so a menu that gained or lost a button stops the test there.
    std::size_t count;
    // Position from the top, starting at 0.
    std::size_t clicked;
    std::function<bool(const doc::TextBlock&)> holds;
  };
  const std::vector<Case> cases = {
      {"spacing 1,15", draw_line_spacing_menu, 7, 1, [](auto& t) { return t.line == 1.0f; }},
      {"spacing 3,0", draw_line_spacing_menu, 7, 5, [](auto& t) { return t.line == 2.6f; }},
      {"no spacing", draw_line_spacing_menu, 7, 6, [](auto& t) { return t.kind == ParaStyle::NoSpacing; }},
      {"box", draw_paragraph_border_menu, 5, 3, [](auto& t) { return t.border == doc::ParaBorder::Box; }},
      {"capitals", draw_case_menu, 4, 2, [](auto& t) { return t.text == "Uno Due"; }},
      {"bold", draw_character_menu, 7, 0, [](auto& t) { return t.formats[0].bold && t.formats[6].bold; }},
      {"no-spacing style second", draw_paragraph_style_menu, 7, 1,
       [](auto& t) { return t.kind == ParaStyle::NoSpacing; }},
      {"quote", draw_paragraph_style_menu, 7, 6, [](auto& t) { return t.kind == ParaStyle::Quote; }},
      {"bullets", draw_paragraph_menu, 8, 0, [](auto& t) { return t.kind == ParaStyle::Bullet; }},
      {"justify", draw_paragraph_menu, 8, 5, [](auto& t) { return t.align == doc::ParaAlign::Justify; }},
      {"indent", draw_paragraph_menu, 8, 6, [](auto& t) { return t.indent == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh application for each case, with the 7 characters of "uno due" selected, so the
    // character entries act on the text and not on the typing format.
    app = with_paragraphs({"uno due"}, 0, 0, 7);
    const std::vector<float> centres = buttons(c.menu);
    ASSERT_EQ(centres.size(), c.count);
    click(c.menu, centres[c.clicked]);
    EXPECT_TRUE(c.holds(para(app, 0)));
    // Scanning the menu moved the pointer over each button; a single step shows that only the
    // click acted.
    EXPECT_EQ(app.undo_stack.size(), 1u);
  }
  // The sort menu: two buttons, each reports on the status line.
  app = with_paragraphs({"b", "a"}, 0, 0, 0);
  const std::vector<float> sort = buttons(draw_paragraph_sort_menu);
  ASSERT_EQ(sort.size(), 2u);
  // The first button sorts upwards.
  click(draw_paragraph_sort_menu, sort[0]);
  EXPECT_EQ(texts(app), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Issue 104: the paragraphs' sort, line-spacing and border menus are
// submenus of the text's context menu.
TEST_F(MenuFrame, TheContextMenuReachesTheParagraphMenus) {
  const auto menu = [](Application& a) { paragraph_menu(a, 0, nullptr); };
  // The tests read `HoveredId` and `OpenPopupStack` from this context after a frame, to see what
  // the pointer is over and which submenus are open.
  ImGuiContext& g = *ImGui::GetCurrentContext();
  struct Case {
    // Must match the drawn label exactly, symbol and spaces included, because the row's id is
    // computed from it.
    const char* entry;  // the submenu's label
    const char* item;   // the entry clicked in it, if any
    std::function<bool(const Application&)> holds;
    // Gives the first character a colour beforehand, so that "Automatico" or "Nessun colore" has
    // something to remove.
    std::function<void(doc::CharFmt&)> first_format = nullptr;  // set before the menu opens
  };
  // Each submenu opens from its row; the line spacing's "3,0" is clicked
  // through (the menus' own buttons are tried above).
  const Case cases[] = {
      {"\u2195  Interlinea", "3,0", [](const Application& a) { return para(a, 0).line == 2.6f; }},
      {"\u25A3  Bordi", nullptr, nullptr},
      {"A\u2193Z  Ordina", nullptr, nullptr},
      // The ribbon's font and colour entries follow "A  Carattere".
      {"Tt  Tipo di carattere", nullptr, nullptr},
      {"\U0001F3A8  Colore carattere", "Automatico",
       [](const Application& a) { return !para(a, 0).formats[0].color.has_value() && a.undo_stack.size() == 1; },
       [](doc::CharFmt& f) { f.color = 0xC00000; }},
      {"\u25A7  Colore riempimento", nullptr, nullptr},
      {"\U0001F58D  Colore evidenziatore", "Nessun colore",
       [](const Application& a) { return !para(a, 0).formats[0].highlight.has_value() && a.undo_stack.size() == 1; },
       [](doc::CharFmt& f) { f.highlight = 0xFFFF00; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    app = with_paragraphs({"a", "b"}, 0, 0, 1);
    if (c.first_format) {
      // Written straight to the block, without an undo step, so the one step that `holds` expects
      // can only come from the menu click.
      doc::TextBlock& t = *app.document.blocks[0].text();
      t.fill_formats();
      c.first_format(t.formats[0]);
    }
    // The window must have been drawn once before it can be found by name.
    frame(menu);
    // The submenu's row, found by its identifier down the menu.
    ImGuiWindow* w = ImGui::FindWindowByName("menu");
    ASSERT_NE(w, nullptr);
    const ImGuiID entry = w->GetID(c.entry);
    // The scan stops at the first y where the row is hovered and leaves the pointer there, which
    // is what opens the submenu and keeps it open during the frames below.
    std::optional<float> row;
    for (float y = 1; y < 700 && !row; y += 1) {
      ImGui::GetIO().MousePos = ImVec2(100, y);
      frame(menu);
      if (g.HoveredId == entry) row = y;
    }
    ASSERT_TRUE(row);
    // The submenu a row passed over on the way may still be open for a
    // frame or two.
    for (int i = 0; i < 10 && (g.OpenPopupStack.Size != 1 || g.OpenPopupStack[0].PopupId != entry); ++i) frame(menu);
    // An opened submenu takes a few frames to size itself and settle.
    for (int i = 0; i < 4; ++i) frame(menu);
    // Exactly one popup, belonging to this row: neither a neighbour's submenu nor a nested one.
    ASSERT_EQ(g.OpenPopupStack.Size, 1);
    ASSERT_EQ(g.OpenPopupStack[0].PopupId, entry);
    ImGuiWindow* sub = g.OpenPopupStack[0].Window;
    ASSERT_NE(sub, nullptr);
    // For these cases an open submenu is the whole check. Their `holds` is empty, and calling an
    // empty `std::function` would throw.
    if (c.item == nullptr) continue;
    // Its entry, found the same way inside the open submenu.
    const ImGuiID item = sub->GetID(c.item);
    std::optional<ImVec2> at;
    // The position and size are read again at each step, so the scan follows the submenu if it
    // moves or grows between frames.
    for (float y = sub->Pos.y + 1; y < sub->Pos.y + sub->Size.y && !at; y += 1) {
      ImGui::GetIO().MousePos = ImVec2(sub->Pos.x + 30, y);
      frame(menu);
      if (g.HoveredId == item) at = ImGui::GetIO().MousePos;
    }
    ASSERT_TRUE(at);
    test::click(*at, [&] { frame(menu); });
    EXPECT_TRUE(c.holds(app));
  }
}

}  // namespace
}  // namespace tavix
