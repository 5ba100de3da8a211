// Checks records of the command table: each command's label, its place in
// the interface, its shortcut and, where a case says so, whether it changes
// the document.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string_view>

#include "word/engine/command.h"

namespace tavix::word::test {

struct CommandRecord {
  std::string_view id, label, location, shortcut;
  std::optional<bool> modifies;
};

inline void expect_command_records(std::span<const CommandRecord> records) {
  const CommandTable table = build_command_table();
  for (const CommandRecord& c : records) {
    SCOPED_TRACE(c.id);
    const CommandSpec* spec = table.find(c.id);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->label, c.label);
    EXPECT_EQ(spec->location, c.location);
    EXPECT_EQ(spec->shortcut, c.shortcut);
    if (c.modifies) {
      EXPECT_EQ(spec->modifies, *c.modifies);
    }
  }
}

}  // namespace tavix::word::test
