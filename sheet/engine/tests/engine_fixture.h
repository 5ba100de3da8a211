// An engine driven through `execute_command` with no window of its own:
// the base of the editing family's fixtures, and of tests that install
// their own workbook.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/formula/language.h"

namespace tavix {

// An engine with the default formula language and no window yet, and the
// two ways its tests call a command.
class EngineFixture : public ::testing::Test {
protected:
  void SetUp() override { install_default_formula_language(); }

  EngineState state;

  // The command's answer; a failure when it is refused.
  JsonValue run(std::string_view id, JsonValue params = JsonValue::object()) {
    CommandResult r = execute_command(state, id, std::move(params));
    EXPECT_TRUE(r.has_value()) << id << ": " << (r ? "" : r.error());
    return r ? *r : JsonValue();
  }
  // The command's error; a failure when it succeeds.
  std::string error_of(std::string_view id, JsonValue params = JsonValue::object()) {
    CommandResult r = execute_command(state, id, std::move(params));
    EXPECT_FALSE(r.has_value()) << id << " gave " << (r ? r->dump() : "");
    return r ? std::string() : r.error();
  }
};

}  // namespace tavix
