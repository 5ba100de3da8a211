// Seeded random command sequences (the fuzz target's property, run on a
// fixed set of seeds): the invariants hold after every step, a failed
// command changes nothing, and undo and redo walk back and forth through
// exactly the documents seen.
#include <gtest/gtest.h>

#include <random>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/json/doc_json_records.h"

namespace tavix::word {
namespace {

std::string json_text(const Document& doc) {
  auto json = document_to_json(doc);
  return json ? *json : std::string("<unwritable>");
}

// Draws up to two keys with values of random type, so most argument sets are wrong for their
// command. A key drawn twice keeps the later value.
JsonValue random_args(std::mt19937& rng) {
  static const char* const keys[] = {"text", "extend", "pos", "anchor", "focus", "raw", "end", "whole", "unit", "code"};
  static const char* const texts[] = {"a", " ", "\"", "'", "-", "1.", "x y", "\u05d0", "é", "\t", "\r", "word ", "0233", "41"};
  JsonValue args = JsonValue::object();
  const int count = static_cast<int>(rng() % 3);
  for (int i = 0; i < count; ++i) {
    JsonValue v;
    switch (rng() % 4) {
      case 0: v = texts[rng() % (sizeof texts / sizeof texts[0])]; break;
      case 1: v = rng() % 2 == 0; break;
      // Blocks 0 to 4 and offsets 0 to 29 reach past the end of the short starting document, so
      // bad positions come up as well as good ones.
      case 2:
        v = JsonValue{{"story", "body"}, {"path", JsonValue::array({rng() % 5})}, {"off", rng() % 30}};
        break;
      // Gives -2 to 4. The cast has to come before the subtraction, because rng() is unsigned and
      // would wrap.
      default: v = static_cast<int>(rng() % 7) - 2; break;
    }
    args[keys[rng() % (sizeof keys / sizeof keys[0])]] = v;
  }
  // Half of the sets get a string `text` whatever was drawn above, so that text commands often
  // succeed and build up history.
  if (rng() % 2 == 0) args["text"] = texts[rng() % (sizeof texts / sizeof texts[0])];
  return args;
}

TEST(Sequences, RandomCommandsKeepTheSessionSound) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Session s(Document::from_plain_text("Uno due tre.\nSecondo paragrafo qui\n\nFine"));
    const auto& commands = s.commands()->commands();
    std::vector<std::string> seen{json_text(s.document())};
    for (int step = 0; step < 40; ++step) {
      const std::string id(commands[rng() % commands.size()].name);
      // Undo and redo would break the bookkeeping in `seen`, which takes each success as a step
      // forward; they are tried after the loop instead.
      if (id.starts_with("file.") || id == "edit.undo" || id == "edit.redo") continue;
      const JsonValue args = random_args(rng);
      SCOPED_TRACE(id + " " + args.dump());
      const std::string before = json_text(s.document());
      const std::size_t undo_before = s.undo().size();
      const Selection sel_before = s.selection();
      auto r = s.execute(id, args);
      ASSERT_EQ(check_document(s.document()), std::nullopt);
      if (!r) {
        ASSERT_EQ(json_text(s.document()), before);
        ASSERT_EQ(s.undo().size(), undo_before);
        ASSERT_EQ(s.selection(), sel_before);
        continue;
      }
      const std::size_t depth = s.undo().size();
      // seen[i] is the document at undo depth i. Going from depth 3 to 4 refills seen[3] from the
      // step's own snapshot and sets seen[4] to the current document. A step that merges keeps the
      // depth, so only the last entry is replaced.
      seen.resize(depth + 1);
      for (std::size_t j = undo_before; j < depth; ++j) seen[j] = json_text(s.undo()[j]->document);
      seen[depth] = json_text(s.document());
    }
    const std::size_t depth = s.undo().size();
    // Tests i before lowering it, so the unsigned index runs from depth - 1 to 0 without wrapping.
    for (std::size_t i = depth; i-- > 0;) {
      ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
      ASSERT_EQ(json_text(s.document()), seen[i]) << "undo to depth " << i;
    }
    for (std::size_t i = 1; i <= depth; ++i) {
      ASSERT_TRUE(s.execute("edit.redo", JsonValue::object()));
      ASSERT_EQ(json_text(s.document()), seen[i]) << "redo to depth " << i;
    }
  }
}

}  // namespace
}  // namespace tavix::word
