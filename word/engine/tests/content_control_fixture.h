// Shared helpers of the content-control command tests: a session over given
// body paragraphs, positions, and paragraph texts with the control markers
// shown as "[" and "]".
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word::controls_test {

inline Pos at(std::uint32_t para, std::uint64_t off) { return Pos{StoryRef::body(), IndexPath{para}, off}; }

inline std::unique_ptr<Session> session_with(const std::vector<std::string>& paras) {
  Document doc;
  for (std::size_t i = 0; i < paras.size(); ++i) {
    const auto n = static_cast<std::uint32_t>(i);
    if (i > 0) EXPECT_TRUE(doc.split_paragraph(at(n - 1, paras[i - 1].size())));
    EXPECT_TRUE(doc.insert_text(at(n, 0), paras[i], CharProps{}));
  }
  auto s = std::make_unique<Session>(std::move(doc));
  s->state().selection = Selection::collapsed_at(at(0, 0));
  return s;
}

// The paragraph's text, control starts shown as "[", ends as "]" and any
// other object as "?".
inline std::string marked(const Session& s, std::uint32_t para) {
  const Paragraph* p = s.document().paragraph_at(at(para, 0));
  if (!p) return "<none>";
  std::string out;
  for (std::size_t i = 0; i < p->text.size();) {
    if (p->text.compare(i, 3, "\xEF\xBF\xBC") == 0) {
      const InlineObject* o = p->object_at(i);
      out += o && o->is<InlineObject::ControlStart>() ? "[" : o && o->is<InlineObject::ControlEnd>() ? "]" : "?";
      i += 3;
    } else {
      out += p->text[i++];
    }
  }
  return out;
}

inline CommandResult run(Session& s, std::string_view id, const JsonValue& args = JsonValue::object()) {
  return s.execute(id, args);
}

inline ContentControl control_no(const Session& s, std::size_t index = 0) {
  const auto all = s.document().story_controls(StoryRef::body());
  if (index >= all.size()) {
    ADD_FAILURE() << "no control " << index;
    return ContentControl{};
  }
  return all[index].control;
}

// "x" + a new control of the command + "y"; the caret inside it.
inline std::unique_ptr<Session> with_new(std::string_view id, const JsonValue& args = JsonValue::object()) {
  auto s = session_with({"xy"});
  s->state().selection = Selection::collapsed_at(at(0, 1));
  EXPECT_TRUE(run(*s, id, args));
  return s;
}

}  // namespace tavix::word::controls_test
