// Helpers of the tools family's tests: JSON literals, positions, and a
// session whose command table also holds stand-ins for the commands the
// tools family hands its work to (they record the arguments they get, and
// `insert.table` inserts a real table with the caret in its first cell).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word::tools_test {

using test::J;

inline Pos at(std::uint32_t block, std::uint64_t off) { return Pos::body_start_of_block(block, off); }

inline JsonValue pos_json(const Pos& p) { return pos_to_json(p); }

// The calls the stand-ins received, in order: (id, arguments).
inline std::vector<std::pair<std::string, JsonValue>>& stand_in_calls() {
  static std::vector<std::pair<std::string, JsonValue>> calls;
  return calls;
}

inline CommandResult record_call(std::string_view id, Session& s, const JsonValue& args) {
  stand_in_calls().emplace_back(std::string(id), args);
  return s.selection_value();
}

// {"rows", "cols", "style"}: a table after the caret's body block, the
// caret in its first cell.
inline CommandResult stand_in_insert_table(Session& s, const JsonValue& args) {
  stand_in_calls().emplace_back("insert.table", args);
  const auto rows = arg(args, "rows").get<std::uint32_t>();
  const auto cols = arg(args, "cols").get<std::uint32_t>();
  Table t = Table::new_grid(rows, cols, 400);
  t.props.style = arg(args, "style").get<std::string>();
  const std::uint32_t block = s.selection().focus.path.empty() ? 0 : s.selection().focus.path.front() + 1;
  auto inserted = s.state().document.insert_block(StoryRef::body(), {block}, Block(std::move(t)));
  if (!inserted) return std::unexpected(SessionError::from_edit(inserted.error()));
  s.state().selection = Selection::collapsed_at(Pos{StoryRef::body(), {block, 0, 0, 0}, 0});
  return s.selection_value();
}

inline std::uint32_t& counter_calls() {
  static std::uint32_t n = 0;
  return n;
}

inline std::shared_ptr<const CommandTable> table_with_stand_ins() {
  std::vector<CommandSpec> specs = build_command_table().commands();
  auto add = [&specs](CommandSpec spec) {
    std::erase_if(specs, [&](const CommandSpec& c) { return c.name == spec.name; });
    specs.push_back(spec);
  };
  add({"insert.table", "Table", "", "", "{}", nullptr, stand_in_insert_table, true});
  add({"para.bullets", "Bullets", "", "", "{}", nullptr,
       [](Session& s, const JsonValue& a) { return record_call("para.bullets", s, a); }, true});
  add({"review.restrict", "Restrict Editing", "", "", "{}", nullptr,
       [](Session& s, const JsonValue& a) { return record_call("review.restrict", s, a); }, true});
  add({"table.borders", "Borders", "", "", "{}", nullptr,
       [](Session& s, const JsonValue& a) { return record_call("table.borders", s, a); }, true});
  add({"review.spelling", "Spelling", "", "", "{}", nullptr,
       [](Session& s, const JsonValue& a) { return record_call("review.spelling", s, a); }, false});
  add({"insert.textFromFile", "Text from File", "", "", "{}", nullptr,
       [](Session& s, const JsonValue& a) { return record_call("insert.textFromFile", s, a); }, true});
  add({"test.count", "Count", "", "", "{}", nullptr,
       [](Session& s, const JsonValue&) -> CommandResult {
         ++counter_calls();
         return s.selection_value();
       },
       false});
  return std::make_shared<const CommandTable>(std::move(specs));
}

// A session over the text (one paragraph per line) with the stand-ins.
inline std::unique_ptr<Session> session_with_stand_ins(std::string_view text) {
  auto s = std::make_unique<Session>(Document::from_plain_text(text));
  static const auto table = table_with_stand_ins();
  s->state().commands = table;
  stand_in_calls().clear();
  counter_calls() = 0;
  return s;
}

// The stand-ins saw one command: `id`, with `args`.
inline void expect_one_stand_in_call(std::string_view id, const JsonValue& args) {
  ASSERT_EQ(stand_in_calls().size(), 1u);
  EXPECT_EQ(stand_in_calls()[0].first, id);
  EXPECT_EQ(stand_in_calls()[0].second, args);
}

inline std::string body_text(const Session& s) { return s.document().story_text(StoryRef::body()); }

}  // namespace tavix::word::tools_test
