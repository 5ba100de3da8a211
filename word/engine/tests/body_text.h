// Test helpers shared by the clipboard and paste tests: a body position and
// the body's paragraph texts.
#pragma once

#include <string>
#include <vector>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word::test {

inline Pos at(std::uint32_t para, std::uint64_t off) { return Pos{StoryRef::body(), IndexPath{para}, off}; }

inline std::vector<std::string> paragraphs(const Session& s) {
  std::vector<std::string> out;
  const std::string text = s.document().story_text(StoryRef::body());
  std::size_t from = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', from);
    out.push_back(text.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  return out;
}

}  // namespace tavix::word::test
