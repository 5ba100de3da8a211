// A Word block on the page: its paragraphs drawn read-only on the recording
// painter, and the page view of a headless frame drawing it among the other
// blocks.
#include "src/textpage/word_block_view.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>

#include "src/app/tests/quiet_app.h"
#include "src/app/word_editors.h"
#include "src/doc/tests/word_docx_fixture.h"
#include "src/doc/word_blocks.h"
#include "src/pageview/page_view.h"
#include "src/paint/recording_painter.h"
#include "src/shell/tests/headless_ui.h"

namespace tavix {
namespace {

Application app_with_word_block(std::vector<uint8_t> bytes) {
  Application app = test::quiet_app();
  app.document.blocks.insert(app.document.blocks.begin(), doc::DocBlock{doc::word_block_from_docx(std::move(bytes), true)});
  return app;
}

struct Drawn {
  std::vector<const paint::PaintOp*> texts;
  std::vector<const paint::PaintOp*> frames;
};

class WordBlockView : public ::testing::Test {
 protected:
  // One frame drawing the block at index 0, `width` wide, at (20, 30).
  Drawn draw(Application& app, float width) {
    painter = paint::RecordingPainter();
    ui.frame([&] {
      test::in_window("page", ImVec2(0, 0), ImVec2(800, 800), [&] {
        ImGui::SetCursorScreenPos(ImVec2(20, 30));
        word_block_view(app, 0, width, &painter);
        height = ImGui::GetCursorScreenPos().y - 30;
      });
    });
    return {painter.texts(), painter.find(paint::OpKind::StrokeRect, paint::opaque(0xC8CDD4))};
  }

  test::HeadlessUi ui{800, 800};
  paint::RecordingPainter painter;
  float height = 0;
};

TEST_F(WordBlockView, ShowsTheBodyParagraphsInOrderInsideItsFrame) {
  Application app = app_with_word_block(doc::testing::docx_of({"Titolo", "", "Corpo del documento"}));
  const Drawn drawn = draw(app, 400);
  // The empty paragraph draws nothing but keeps its line.
  ASSERT_EQ(drawn.texts.size(), 2u);
  EXPECT_EQ(drawn.texts[0]->job.text, "Titolo");
  EXPECT_EQ(drawn.texts[1]->job.text, "Corpo del documento");
  EXPECT_FLOAT_EQ(drawn.texts[0]->at.x, 30);
  EXPECT_FLOAT_EQ(drawn.texts[0]->at.y, 40);
  const float line = drawn.texts[0]->job.sections[0].font.size;
  EXPECT_FLOAT_EQ(drawn.texts[1]->at.y, 40 + 2 * (line + 4));
  for (const paint::PaintOp* t : drawn.texts) EXPECT_EQ(t->job.wrap_width, 380);
  ASSERT_EQ(drawn.frames.size(), 1u);
  EXPECT_EQ(drawn.frames[0]->rect, (paint::Rect{20, 30, 420, 40 + 3 * line + 2 * 4 + 10}));
  // The window's layout moves past the whole frame.
  EXPECT_FLOAT_EQ(height, drawn.frames[0]->rect.height() + ImGui::GetStyle().ItemSpacing.y);
}

TEST_F(WordBlockView, AWrappedParagraphPushesTheNextOneDown) {
  // The recorder's characters are half a font size wide: 20 characters
  // are about 147 pixels, so a block 100 wide wraps the first paragraph.
  Application app = app_with_word_block(doc::testing::docx_of({"uno due tre quattro cinque", "sei"}));
  const float wide = draw(app, 600).texts[1]->at.y;
  const Drawn narrow = draw(app, 100);
  EXPECT_GT(narrow.texts[1]->at.y, wide);
  EXPECT_GT(narrow.frames[0]->rect.height(), 0);
}

TEST_F(WordBlockView, BytesThatDoNotOpenSayTheDocumentIsUnreadable) {
  Application app = app_with_word_block(doc::testing::bytes_of("non un pacchetto"));
  const Drawn drawn = draw(app, 400);
  ASSERT_EQ(drawn.texts.size(), 1u);
  EXPECT_EQ(drawn.texts[0]->job.text, "Documento Word non leggibile.");
  EXPECT_EQ(drawn.texts[0]->colour, paint::opaque(0x6B7380));
  EXPECT_EQ(drawn.frames.size(), 1u);
}

TEST_F(WordBlockView, OtherBlocksDrawNothing) {
  Application app = test::quiet_app();
  EXPECT_EQ(word_block_lines(app, 0), nullptr);
  EXPECT_EQ(word_block_lines(app, 7), nullptr);
  EXPECT_TRUE(draw(app, 400).texts.empty());
  EXPECT_FLOAT_EQ(height, 0);
}

// The page view draws the block among the paragraphs: the Word block's
// editor is made for it, and the paragraph after it starts below its
// canvas. A block that flows as text is as tall as its text; one shown as
// pages, as its pages (at most the paper's height).
TEST_F(WordBlockView, ThePageViewShowsAWordBlockBetweenParagraphs) {
  auto paragraph_top = [&](Application& app) {
    PageViewState state;
    float top = 0;
    ui.frame([&] {
      test::in_window("page", ImVec2(0, 0), ImVec2(800, 800), [&] {
        draw_page_blocks(app, state, 0, app.document.blocks.size() - 1);
        top = ImGui::GetCursorScreenPos().y;
      });
    });
    return top;
  };
  auto flowing = [](Application app) {
    std::get<doc::WordBlock>(app.document.blocks[0].data).page = false;
    return app;
  };
  Application short_doc = flowing(app_with_word_block(doc::testing::docx_of({"Titolo"})));
  Application long_doc = flowing(app_with_word_block(doc::testing::docx_of({"Titolo", "Uno", "Due", "Tre", "Quattro"})));
  const float after_short = paragraph_top(short_doc);
  const float after_long = paragraph_top(long_doc);
  const uint64_t id = std::get<doc::WordBlock>(long_doc.document.blocks[0].data).id;
  const word::ui::Editor* editor = word_editor(long_doc, id);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->session->document().story_text(word::StoryRef::body()), "Titolo\nUno\nDue\nTre\nQuattro");
  EXPECT_EQ(editor->session->view().mode, word::ViewMode::Web) << "flowing text, no page frames";
  EXPECT_GT(after_long - after_short, 4 * 14);

  // As pages: one page (US Letter by default, 612 x 792 points) fitted to
  // the column, no paragraphs read.
  Application paged = app_with_word_block(doc::testing::docx_of({"Titolo"}));
  const float after_page = paragraph_top(paged);
  EXPECT_TRUE(paged.word_block_texts.empty());
  EXPECT_GT(after_page - after_short, 400);
}

// Opening another document forgets the texts read for the old one's blocks.
TEST_F(WordBlockView, ReplacingTheDocumentForgetsTheReadTexts) {
  Application app = app_with_word_block(doc::testing::docx_of({"Titolo"}));
  ASSERT_NE(word_block_lines(app, 0), nullptr);
  EXPECT_EQ(app.word_block_texts.size(), 1u);
  app.document = doc::CompositeDocument::new_empty();
  app.reset_document_state();
  EXPECT_TRUE(app.word_block_texts.empty());
}

}  // namespace
}  // namespace tavix
