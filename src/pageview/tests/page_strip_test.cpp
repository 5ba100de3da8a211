/*
 * Drives the page strip's actions without drawing it: adding, showing, renaming, moving and
 * deleting pages. A test passes an action with a page index to apply_page_action and then checks
 * page order, active page, status line and undo steps. Renaming takes two calls: an action opens
 * the edit by filling page_rename_text, and finish_page_rename applies or drops what was typed.
 * The last test covers format_ui_text, which fills values into translated messages.
 */
#include "src/pageview/page_strip.h"

#include <gtest/gtest.h>

#include "src/app/tests/quiet_app.h"

#include <string>
#include <vector>

#include "src/app/translate.h"

namespace tavix {
namespace {

using test::quiet_app;

// The tests count on a document that starts with the single page Documento1.
class PageStripTest : public ::testing::Test {
 protected:

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const doc::Page& p : app.document.pages) out.push_back(p.name);
    return out;
  }

  Application app = quiet_app();
};

// The place comes from the active page, not from the index in the action. With Documento1 shown
// again, the new page goes to index 1, ahead of Documento2, and takes the next unused name,
// Documento3.
TEST_F(PageStripTest, NewPageGoesAfterTheActiveOneAndOpensItsRename) {
  apply_page_action(app, {PageActionKind::New, 0});
  apply_page_action(app, {PageActionKind::Show, 0});
  apply_page_action(app, {PageActionKind::New, 0});
  EXPECT_EQ(names(), (std::vector<std::string>{"Documento1", "Documento3", "Documento2"}));
  EXPECT_EQ(app.document.active_page, 1u);
  EXPECT_EQ(app.page_rename_text, "Documento3");
  EXPECT_EQ(app.page_rename_index, 1u);
  EXPECT_TRUE(app.rename_focus_request);
  EXPECT_EQ(app.status_text, "Pagina Documento3 aggiunta: scrivi il nome e premi Invio.");
  // Two pages were added; showing one in between left no step.
  EXPECT_EQ(app.undo_stack.size(), 2u);

  app.undo();
  EXPECT_EQ(names(), (std::vector<std::string>{"Documento1", "Documento2"}));
}

TEST_F(PageStripTest, ShowSwitchesWithoutAnUndoStep) {
  apply_page_action(app, {PageActionKind::New, 0});
  const std::size_t steps = app.undo_stack.size();
  apply_page_action(app, {PageActionKind::Show, 0});
  EXPECT_EQ(app.document.active_page, 0u);
  EXPECT_EQ(app.status_text, "Pagina Documento1.");
  EXPECT_EQ(app.undo_stack.size(), steps);
}

// A step is recorded when the trimmed text is not empty and differs from the current name, and the
// edit ends with Enter.
TEST_F(PageStripTest, RenameAppliesOnlyOnEnterAndOnlyAChange) {
  struct Case {
    std::string typed;
    bool enter;
    std::string name;
    std::size_t steps;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"Bilancio", false, "Documento1", 0, "Pagina Documento1."},                // Escape or a click elsewhere
      {"Documento1", true, "Documento1", 0, "Pagina Documento1."},               // the same name
      {"  Documento1 ", true, "Documento1", 0, "Pagina Documento1."},            // the same name with blanks
      {"  Bilancio ", true, "Bilancio", 1, "Pagina rinominata in Bilancio."},    // trimmed and applied
      {"   ", true, "Documento1", 0, "Il nome della pagina non può essere vuoto."},  // refused, no step left
  };
  for (const Case& c : cases) {
    // A separate application per case lets the undo steps be counted from zero.
    Application a = quiet_app();
    a.status_text.clear();
    // Cleared so that the check below proves that ending the rename asks for the caret, whether
    // the name was applied, dropped or refused.
    a.pending_cursor.reset();
    apply_page_action(a, {PageActionKind::Rename, 0});
    *a.page_rename_text = c.typed;
    finish_page_rename(a, c.enter);
    EXPECT_FALSE(a.page_rename_text) << c.typed;
    EXPECT_EQ(a.document.pages[0].name, c.name) << c.typed;
    EXPECT_EQ(a.undo_stack.size(), c.steps) << c.typed;
    EXPECT_EQ(a.status_text, c.status) << c.typed;
    ASSERT_TRUE(a.pending_cursor) << "the caret returns to the first paragraph";
    EXPECT_EQ(a.pending_cursor->block, a.document.blocks.front().text()->id);
  }
}

// After a new page was named, the status line still asked to
// "scrivi il nome e premi Invio".
TEST_F(PageStripTest, TheNewPageHintEndsWithTheRename) {
  // Ending without Enter keeps the name Documento2, but the hint still has to give way to the
  // plain page message.
  for (const bool enter : {true, false}) {
    Application a = quiet_app();
    apply_page_action(a, {PageActionKind::New, 0});
    // Makes sure that the hint was there at all; otherwise its absence later would prove nothing.
    ASSERT_NE(a.status_text.find("scrivi il nome"), std::string::npos);
    *a.page_rename_text = "Costi";
    finish_page_rename(a, enter);
    EXPECT_EQ(a.status_text, enter ? "Pagina rinominata in Costi." : "Pagina Documento2.");
  }
}

TEST_F(PageStripTest, MovingKeepsTheActivePageActive) {
  apply_page_action(app, {PageActionKind::New, 0});  // Documento2, active at 1
  apply_page_action(app, {PageActionKind::New, 0});  // Documento3, active at 2
  apply_page_action(app, {PageActionKind::Show, 1});
  // document.blocks holds the active page's content, so this text marks the page and shows whether
  // content and name travel together.
  app.document.blocks.front().text()->text = "on two";

  // The active page itself moves from 1 to 2, and active_page follows it.
  apply_page_action(app, {PageActionKind::Right, 1});
  EXPECT_EQ(names(), (std::vector<std::string>{"Documento1", "Documento3", "Documento2"}));
  EXPECT_EQ(app.document.active_page, 2u);
  EXPECT_EQ(app.document.blocks.front().text()->text, "on two");

  // Documento3 moves from 1 to 2 and pushes the active page back to 1. The index changes though
  // the active page was not the one moved.
  apply_page_action(app, {PageActionKind::Right, 1});  // the active page's left neighbour
  EXPECT_EQ(names(), (std::vector<std::string>{"Documento1", "Documento2", "Documento3"}));
  EXPECT_EQ(app.document.active_page, 1u);

  const std::size_t steps = app.undo_stack.size();
  // Both pages are already at their ends, so the order stays. Each call still adds an undo step,
  // unlike a refused deletion of the last page.
  apply_page_action(app, {PageActionKind::Left, 0});
  apply_page_action(app, {PageActionKind::Right, 2});
  EXPECT_EQ(names(), (std::vector<std::string>{"Documento1", "Documento2", "Documento3"}));
  EXPECT_EQ(app.undo_stack.size(), steps + 2) << "the snapshot is taken before the bounds are looked at";
}

TEST_F(PageStripTest, DeleteRemovesThePageWithItsWorkbooksAndNeverTheLastOne) {
  // Refused before a snapshot is taken, so no empty undo step remains.
  apply_page_action(app, {PageActionKind::Delete, 0});
  EXPECT_EQ(app.status_text, "Il documento deve avere almeno una pagina.");
  EXPECT_TRUE(app.undo_stack.empty());

  apply_page_action(app, {PageActionKind::New, 0});
  // The new page is active, so the sheet goes onto it and is deleted with it.
  ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1"}, 6, 4));
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
  apply_page_action(app, {PageActionKind::Delete, 1});
  EXPECT_EQ(app.status_text, "Pagina Documento2 eliminata con le sue cartelle.");
  EXPECT_EQ(names(), std::vector<std::string>{"Documento1"});
  // A selection left in place would name a sheet that no longer exists.
  EXPECT_FALSE(app.sheet_selection);
  EXPECT_EQ(app.document.find_sheet("Foglio1"), nullptr);

  // One step brings back the page together with its sheet.
  app.undo();
  EXPECT_EQ(names(), (std::vector<std::string>{"Documento1", "Documento2"}));
  EXPECT_NE(app.document.find_sheet("Foglio1"), nullptr);
}

// The text is looked up with its placeholders still in it, because a filled text would match no
// translation. Both {n} and {} take the next value in turn.
TEST(FormatUiText, FillsPlaceholdersInOrderAfterTranslating) {
  EXPECT_EQ(format_ui_text("Pagina {}.", {"Uno"}), "Pagina Uno.");
  EXPECT_EQ(format_ui_text("{n} di {}", {"3", "7"}), "3 di 7");
  // A placeholder without a value stays visible, and a value without a placeholder is ignored.
  EXPECT_EQ(format_ui_text("{n} di {}", {"3"}), "3 di {}");
  EXPECT_EQ(format_ui_text("senza segnaposto", {"x"}), "senza segnaposto");
  set_ui_language(FormulaLang::En);
  EXPECT_EQ(format_ui_text("Pagina {} eliminata con le sue cartelle.", {"P"}), "Page P deleted with its workbooks.");
  // The language is shared by the tests in this program, so it is set back.
  set_ui_language(FormulaLang::It);
}

}  // namespace
}  // namespace tavix
