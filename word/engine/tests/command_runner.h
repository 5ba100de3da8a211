// A session with the three ways the command tests call it: `run` answers
// the command's result, `ok` expects success and answers the result (null
// on failure), `fails` answers the failure's text ("(succeeded)" when the
// command did not fail). Arguments are JSON text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word::test {

struct CommandRunner {
  Session s;

  CommandResult run(std::string_view id, std::string_view args = "{}") { return s.execute(id, JsonValue::parse(args)); }
  JsonValue ok(std::string_view id, std::string_view args = "{}") {
    auto r = run(id, args);
    EXPECT_TRUE(r) << id << " " << args << ": " << (r ? "" : r.error().display());
    return r ? *r : JsonValue();
  }
  std::string fails(std::string_view id, std::string_view args = "{}") {
    auto r = run(id, args);
    return r ? std::string("(succeeded)") : r.error().display();
  }
};

}  // namespace tavix::word::test
