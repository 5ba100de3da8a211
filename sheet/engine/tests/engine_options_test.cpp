// The options a new engine state starts with, and the error texts a caller
// of `execute_command` receives, whole and unchanged.
#include <gtest/gtest.h>

#include <string>

#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"

namespace tavix {
namespace {

// No command has run on this state, so these are the initial values themselves. A changed default
// must be changed here too.
TEST(EngineOptions, Defaults) {
  const EngineState state;
  const EngineOptions& o = state.options;
  EXPECT_EQ(o.user_name, "Tabellium User");
  EXPECT_TRUE(o.dictionary_words.empty());
  EXPECT_EQ(o.new_workbook_sheets, 1u);
  EXPECT_TRUE(o.show_formula_bar);
  EXPECT_EQ(o.enter_direction, "down");
  EXPECT_EQ(o.default_font, "Calibri");
  EXPECT_EQ(o.default_font_size, 11.0f);
  EXPECT_EQ(o.flags, (std::array<bool, 2>{true, false}));
}

TEST(EngineOptions, NewWorkbookSheetsAreHeldToTheirRange) {
  struct Case {
    uint64_t option;
    std::size_t sheets;
  };
  // The option is held to 1 through 255 at its full width: 256 cut to eight bits first would
  // become 0 and give one sheet, not 255.
  const Case cases[] = {{0, 1}, {1, 1}, {3, 3}, {255, 255}, {256, 255}, {UINT64_MAX, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // A new state for each case, so the active window can only be the one that `file.new` opened.
    EngineState state;
    state.options.new_workbook_sheets = c.option;
    ASSERT_TRUE(execute_command(state, "file.new", JsonValue::object()).has_value());
    EXPECT_EQ(state.active_window()->workbook->sheets.size(), c.sheets);
  }
}

// Ids are matched exactly: a capital letter or a leading space makes a command unknown, and the
// text repeats the id as given.
TEST(CommandErrorTexts, ReachTheCallerAsTheyStand) {
  EngineState state;
  struct Case {
    std::string_view id;
    JsonValue params;
    std::string error;
  };
  const Case cases[] = {
      {"no.suchCommand", JsonValue::object(), "unknown command `no.suchCommand`"},
      {"Edit.find", JsonValue::object(), "unknown command `Edit.find`"},
      {" edit.find", JsonValue::object(), "unknown command ` edit.find`"},
      {"edit.find", {{"what", "x"}}, "command `edit.find` is not available right now: no workbook open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const CommandResult r = execute_command(state, c.id, c.params);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.error);
  }
  // With a window open, `edit.find` gets past the availability check, and the same command now
  // fails on its parameters, then on its search.
  state.new_blank_window();
  CommandResult r = execute_command(state, "edit.find", JsonValue::object());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "invalid parameters for `edit.find`: missing `what`");
  // A message error is its text alone.
  r = execute_command(state, "edit.find", {{"what", "zz"}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "We couldn't find what you were looking for: zz");
}

}  // namespace
}  // namespace tavix
