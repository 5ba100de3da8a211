// The examples menu's default entry opens the welcome document.
#include <gtest/gtest.h>

#include "src/app/app.h"
#include "src/app/tests/quiet_app.h"

namespace tavix {
namespace {

// Kinds 1 to 9 have examples of their own; 0, 10 and 255 test both sides of that range and the top
// of uint8_t.
TEST(WelcomeExample, KindZeroAndKindsFromTenBuildIt) {
  for (uint8_t kind : {uint8_t{0}, uint8_t{10}, uint8_t{255}}) {
    SCOPED_TRACE(int(kind));
    // A new application for each kind has no unsaved edits, so the request is not held behind the
    // save prompt.
    Application app = test::quiet_app();
    app.request_file_action(PendingAction::example(kind));
    // ASSERT rather than EXPECT: the next line indexes pages[0], which must exist.
    ASSERT_EQ(app.document.pages.size(), 2u);
    EXPECT_EQ(app.document.pages[0].name, "Preventivo");
    EXPECT_FALSE(app.modified);
    EXPECT_TRUE(app.undo_stack.empty());
    EXPECT_FALSE(app.file_path.has_value());
  }
}

// Each kind is paired with the name of its first page, so a kind that fell through to another
// example would show, except where names coincide, as for 1 and the welcome document.
TEST(ExamplesMenu, EveryBuiltExampleReplacesTheDocumentWithNothingToUndo) {
  const std::pair<uint8_t, const char*> cases[] = {{1, "Preventivo"}, {2, "Giacenze"}, {3, "Ordine"},
                                                   {4, "Fattura"},    {5, "Analisi"},  {6, "Query"}, {7, "MRP"},
                                                   {8, "Pianificazione"}, {9, "Programma"}};
  for (const auto& [kind, first_page] : cases) {
    SCOPED_TRACE(int(kind));
    Application app = test::quiet_app();
    app.request_file_action(PendingAction::example(kind));
    ASSERT_FALSE(app.document.pages.empty());
    EXPECT_EQ(app.document.pages[0].name, first_page);
    EXPECT_EQ(app.document.active_page, 0u);
    EXPECT_FALSE(app.modified);
    EXPECT_TRUE(app.undo_stack.empty());
    EXPECT_NE(app.status_text, "Questo esempio non è ancora disponibile in questa versione.");
  }
}

}  // namespace
}  // namespace tavix
