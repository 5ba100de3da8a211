// Protection of a document against editing: the dispatcher's check before
// every modifying command, its check after a command that may change only
// the editable regions, and the pieces both are made of.
//
// The check before decides from the command's name, at most three of its
// arguments, the document's protection settings, its locked styles and the
// regions that belong to the session's user. The check after compares the
// protected content of the document before and after the command: every
// character, object and paragraph mark outside the user's regions (in mode
// "forms": outside the editable content controls), and the properties of
// every table, row and cell that holds such content, in reading order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

// One element of a document's protected content; two are equal when their
// variants and every field are equal (a NaN field equals nothing).
struct ProtectedText {
  std::string text;
  CharProps props;
  friend bool operator==(const ProtectedText&, const ProtectedText&) = default;
};
struct ProtectedObject {
  std::optional<InlineObject> object;  // none for a marker without an object
  friend bool operator==(const ProtectedObject&, const ProtectedObject&) = default;
};
struct ProtectedParagraphEnd {
  ParaProps props;
  CharProps mark;
  friend bool operator==(const ProtectedParagraphEnd&, const ProtectedParagraphEnd&) = default;
};
struct ProtectedDump {
  std::string dump;  // a block list nested deeper than 16 table levels
  friend bool operator==(const ProtectedDump&, const ProtectedDump&) = default;
};
struct ProtectedTable {
  std::vector<float> grid;
  TableProps props;
  friend bool operator==(const ProtectedTable&, const ProtectedTable&) = default;
};
struct ProtectedRow {
  RowProps props;
  friend bool operator==(const ProtectedRow&, const ProtectedRow&) = default;
};
struct ProtectedCell {
  CellProps props;
  friend bool operator==(const ProtectedCell&, const ProtectedCell&) = default;
};
using ProtectedItem = std::variant<ProtectedText, ProtectedObject, ProtectedParagraphEnd, ProtectedDump,
                                   ProtectedTable, ProtectedRow, ProtectedCell>;

// The dispatcher's check before a modifying command: refused (not
// available, "{command}: {reason}") or allowed, `restricted` when only the
// editable regions may change. Changes nothing.
std::expected<ProtectionVerdict, SessionError> check_protection(const Session& s, std::string_view command,
                                                                const CommandArgs& args);
// The check after a restricted command: true when nothing outside the
// editable regions changed between `before` and `after`.
bool check_editable_regions(const Document& before, const Document& after, std::string_view user);

// The protected content, story by story; no user: mode "forms", where the
// editable content controls take the place of the regions.
std::vector<ProtectedItem> protected_content(const Document& doc, std::optional<std::string_view> user);
// The section properties the body's paragraphs carry, in reading order.
std::vector<SectionProps> body_section_breaks(const Document& doc);
// A region belongs to the user when its group is "everyone", or when its
// editor equals the user name (trimmed) with ASCII case folded.
bool region_belongs_to(const PermissionRange& region, std::string_view user);
bool user_has_editable_region(const Document& doc, std::string_view user);

// Fills the session's hooks: the two protection checks and the recording
// of formatting changes.
void install_review_hooks(Session& s);

}  // namespace tavix::word
