// Helpers of the mailings tests: running a command that must succeed or
// fail, a session with a recipient list loaded from CSV text, and the
// merge fields of a document.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word::mailing_test {

using test::J;

inline JsonValue ok(Session& s, std::string_view id, const JsonValue& args = JsonValue::object()) {
  auto r = s.execute(id, args);
  EXPECT_TRUE(r.has_value()) << id << ": " << (r ? std::string() : r.error().display());
  return r ? *r : JsonValue();
}

inline SessionError fails(Session& s, std::string_view id, const JsonValue& args = JsonValue::object()) {
  auto r = s.execute(id, args);
  EXPECT_FALSE(r.has_value()) << id << " succeeded with " << (r ? r->dump() : std::string());
  return r ? SessionError::failed("") : r.error();
}

inline void load_csv(Session& s, std::string_view csv) { ok(s, "mailings.recipients", JsonValue{{"csv", csv}}); }

// One text of each field of the body's paragraphs, in order.
inline std::vector<std::string> field_texts(const Session& s, std::string InlineObject::Field::*text) {
  std::vector<std::string> out;
  for (const SharedBlock& b : s.document().body)
    Block::for_each_paragraph(*b, [&out, text](const Paragraph& p) {
      for (const InlineObject& o : p.objects)
        if (const auto* f = o.as<InlineObject::Field>()) out.push_back(f->*text);
    });
  return out;
}

// The shown results of the fields of the body's paragraphs, in order.
inline std::vector<std::string> field_results(const Session& s) { return field_texts(s, &InlineObject::Field::result); }

inline std::vector<std::string> field_instructions(const Session& s) {
  return field_texts(s, &InlineObject::Field::instr);
}

// The texts of the body's top-level paragraphs (tables give "<table>").
inline std::vector<std::string> body_texts(const Document& d) {
  std::vector<std::string> out;
  for (const SharedBlock& b : d.body) out.push_back(b->is_para() ? b->para()->text : std::string("<table>"));
  return out;
}

}  // namespace tavix::word::mailing_test
