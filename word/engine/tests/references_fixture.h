// Test helpers shared by the citation, list, index and cross-reference
// tests: arguments, error texts, body positions and paragraphs, fields.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/command_error.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word::references_fixture {

using test::J;
using test::error_of;

inline Pos at(std::uint32_t block, std::uint64_t off = 0) { return Pos{StoryRef::body(), IndexPath{block}, off}; }

inline Paragraph* para(Session& s, std::uint32_t block) {
  auto m = s.state().document.paragraph_at_or_err(StoryRef::body(), IndexPath{block});
  return m ? *m : nullptr;
}

// A simple field of the instruction at a body position.
inline void add_field(Session& s, std::uint32_t block, std::uint64_t off, std::string instr, CharProps props = {}) {
  InlineObject::Field f;
  f.instr = std::move(instr);
  ASSERT_TRUE(s.state().document.insert_object(at(block, off), InlineObject(std::move(f)), props));
}

// The same at the end of the paragraph.
inline void append_field(Session& s, std::uint32_t block, std::string instr) {
  add_field(s, block, s.document().body[block]->para()->text.size(), std::move(instr));
}

}  // namespace tavix::word::references_fixture
