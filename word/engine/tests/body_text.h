// Test helpers shared by the clipboard and paste tests: a body position and
// the body's paragraph texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word::test {

inline Pos at(std::uint32_t para, std::uint64_t off) { return Pos{StoryRef::body(), IndexPath{para}, off}; }

inline std::vector<std::string> paragraphs(const Session& s) {
  const std::string text = s.document().story_text(StoryRef::body());
  std::vector<std::string> out;
  for (std::string_view line : split_plain_lines(text)) out.emplace_back(line);
  return out;
}

}  // namespace tavix::word::test
