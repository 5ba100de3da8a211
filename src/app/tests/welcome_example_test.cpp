// The examples menu's default entry opens the welcome document.
#include <gtest/gtest.h>

#include "src/app/app.h"
#include "src/app/tests/quiet_app.h"

namespace tavix {
namespace {

TEST(WelcomeExample, KindZeroAndKindsFromTenBuildIt) {
  for (uint8_t kind : {uint8_t{0}, uint8_t{10}, uint8_t{255}}) {
    SCOPED_TRACE(int(kind));
    Application app = test::quiet_app();
    app.request_file_action(PendingAction::example(kind));
    ASSERT_EQ(app.document.pages.size(), 2u);
    EXPECT_EQ(app.document.pages[0].name, "Preventivo");
    EXPECT_FALSE(app.modified);
    EXPECT_TRUE(app.undo_stack.empty());
    EXPECT_FALSE(app.file_path.has_value());
  }
  Application other = test::quiet_app();
  other.request_file_action(PendingAction::example(6));  // not in this version yet
  EXPECT_EQ(other.document.pages.size(), 1u);
}

}  // namespace
}  // namespace tavix
