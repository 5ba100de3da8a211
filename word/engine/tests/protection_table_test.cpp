// Protection and tracking hold over every registered modifying command,
// not only over typing: each command of the table runs under read-only
// protection (refused before it runs, the document unchanged), under
// protection for tracked changes (the review commands refused, every other
// command's text edits tracked so that rejecting all brings the text back).
#include <gtest/gtest.h>

#include "word/engine/detail/protection.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/test_json.h"
#include "word/json/doc_json_records.h"

namespace tavix::word {
namespace {

using test::J;

// A session with two paragraphs and a selection inside the first.
void protection_table_prepare(Session& s) {
  s.state().speech.disabled = true;
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"first words here"})")));
  ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object()));
  ASSERT_TRUE(s.execute("text.insert", J(R"({"text":"second paragraph"})")));
  ASSERT_TRUE(s.execute("select.range",
                        J(R"({"anchor":{"story":"body","path":[0],"off":6},"focus":{"story":"body","path":[0],"off":11}})")));
}

JsonValue protection_table_args(std::string_view id) {
  if (id == "text.insert") return J(R"({"text":"xyz"})");
  if (id == "text.typeCode") return J(R"({"code":"65"})");
  if (id == "review.newComment" || id == "review.applySuggestion") return J(R"({"text":"note"})");
  if (id == "format.font") return J(R"({"value":"Arial"})");
  if (id == "format.size") return J(R"({"value":20})");
  if (id == "format.color") return J(R"({"value":"FF0000"})");
  return JsonValue::object();
}

bool always_allowed(std::string_view id) { return id == "review.restrict" || id.starts_with("file."); }

// Runs `check` for every modifying command that protection checks, on a
// prepared session made protected by `protect`; answers how many ran.
template <class Protect, class Check>
std::size_t for_each_checked_command(Protect protect, Check check) {
  Session probe;
  std::size_t n = 0;
  for (const CommandSpec& spec : probe.commands()->commands()) {
    if (!spec.modifies || always_allowed(spec.name)) continue;
    SCOPED_TRACE(std::string(spec.name));
    Session s;
    protection_table_prepare(s);
    protect(s);
    check(s, spec.name);
    ++n;
  }
  return n;
}

TEST(ProtectionTable, ReadOnlyRefusesEveryModifyingCommandBeforeItRuns) {
  const std::size_t checked = for_each_checked_command(
      [](Session& s) { s.state().document.settings.protection = "readOnly"; },
      [](Session& s, std::string_view id) {
        const auto before = document_to_json(s.document());
        const Selection selection = s.selection();
        const std::size_t undo = s.undo().size();
        auto r = s.execute(id, protection_table_args(id));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind(), SessionError::Kind::not_available);
        EXPECT_TRUE(r.error().message().starts_with(std::string(id) + ": ")) << r.error().message();
        EXPECT_EQ(document_to_json(s.document()), before);
        EXPECT_EQ(s.selection(), selection);
        EXPECT_EQ(s.undo().size(), undo);
      });
  EXPECT_GT(checked, 100u);
}

TEST(ProtectionTable, ReadOnlyWithARegionKeepsEveryCommandInsideIt) {
  // The region covers "words" of the first paragraph; whatever each command
  // does, nothing outside the region may change.
  for_each_checked_command(
      [](Session& s) {
        ASSERT_TRUE(s.execute("review.restrict", J(R"({"exception":"add"})")));
        ASSERT_TRUE(s.execute("review.restrict", J(R"({"mode":"readOnly"})")));
      },
      [](Session& s, std::string_view id) {
        const Document before = s.document();
        auto r = s.execute(id, protection_table_args(id));
        if (!r) {
          EXPECT_EQ(document_to_json(s.document()), document_to_json(before));
        } else {
          EXPECT_TRUE(check_editable_regions(before, s.document(), s.user_name()));
        }
      });
}

TEST(ProtectionTable, TrackedChangesModeTracksEveryTextEdit) {
  for_each_checked_command(
      [](Session& s) { s.state().document.settings.protection = "trackedChanges"; },
      [](Session& s, std::string_view id) {
        const std::string text_before = s.document().story_text(StoryRef::body());
        auto r = s.execute(id, protection_table_args(id));
        if (id == "review.trackChanges" || id == "review.accept" || id == "review.reject" ||
            id == "review.acceptAll" || id == "review.rejectAll") {
          ASSERT_FALSE(r);
          EXPECT_EQ(r.error().message(), std::string(id) + ": changes to this document are tracked");
          return;
        }
        if (!r) return;
        EXPECT_TRUE(s.document().settings.track_changes);
        // Typing, deleting and formatting are recorded: rejecting every
        // change gives the text back as it was.
        if (id.starts_with("text.") || id.starts_with("format.") || id.starts_with("edit.")) {
          s.state().document.settings.protection.reset();
          ASSERT_TRUE(s.execute("review.rejectAll", JsonValue::object()));
          EXPECT_EQ(s.document().story_text(StoryRef::body()), text_before);
        }
      });
}

}  // namespace
}  // namespace tavix::word
