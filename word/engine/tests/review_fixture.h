// Test helpers of the review tests: typed paragraphs and selections made
// through the commands, as a user makes them.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word::test {

// One paragraph per text, typed with text.insert and text.newParagraph.
inline void type_paragraphs(Session& s, std::initializer_list<std::string_view> texts) {
  bool first = true;
  for (std::string_view t : texts) {
    if (!first) ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object()));
    first = false;
    if (!t.empty()) ASSERT_TRUE(s.execute("text.insert", JsonValue{{"text", std::string(t)}}));
  }
}

inline void select_between(Session& s, const Pos& a, const Pos& b) {
  ASSERT_TRUE(s.execute("select.range", JsonValue{{"anchor", pos_to_json(a)}, {"focus", pos_to_json(b)}}));
}

}  // namespace tavix::word::test
