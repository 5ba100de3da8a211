// What the canvas's markup column shows: the tracked formatting changes,
// move ends and deletions of the body, and the balloons of a frame
// gathered in their fixed order (comments, formatting, moves, deletions)
// before the page painting lays them out and paints them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/engine/session.h"

namespace tavix::word::ui {

struct FormattingRevision {
  Pos at;
  std::string author;
  JsonValue changes;  // [{"prop", "value"}]
};

struct MoveRevision {
  Pos at;
  std::string author;
  bool source = false;  // "Moved from"; else "Moved to"
};

struct DeletionRevision {
  Pos at;
  std::string author;
  std::string text;  // a deleted paragraph mark is "¶"
};

// In change-list order (body paragraphs in reading order).
std::vector<FormattingRevision> formatting_revisions(const Session& s);
std::vector<MoveRevision> move_revisions(const Session& s);
std::vector<DeletionRevision> deletion_revisions(const Session& s);

enum class BalloonKind : std::uint8_t { comment, formatted, moved_from, moved_to, deleted };

struct BalloonEntry {
  BalloonKind kind = BalloonKind::comment;
  std::uint32_t comment = 0;  // a comment balloon's comment
  std::string author;         // a revision balloon's author
  std::string detail;         // the described changes, or the deleted text
  Pos at;
  friend bool operator==(const BalloonEntry&, const BalloonEntry&) = default;
};

// At most this many formatting and move records are shown, and at most
// this many property changes described per formatting change.
inline constexpr std::size_t kMaxBalloonRecords = 500;
inline constexpr std::size_t kMaxDescribedChanges = 64;

// Whether the single floating comment is shown instead of the column:
// markup shown, no comments pane, no read mode or side-to-side, print
// layout, balloons not inline, comments shown for the selection only, at
// least one comment, and no markup column.
bool floating_comment_mode(const Session& s, float column_width, bool side_to_side);
// Whether deletions get balloons: markup shown in print layout without the
// comments pane, read mode or side-to-side, balloons for revisions, and
// insertions and deletions shown.
bool deletion_balloons_shown(const Session& s, bool side_to_side);

// The comment the floating balloon shows: the one being edited, else the
// innermost comment at the caret.
std::optional<std::uint32_t> current_balloon_comment(const Session& s, std::optional<std::uint32_t> editing);

// The balloons of the document, unplaced, in gathering order.
std::vector<BalloonEntry> gather_balloons(const Session& s, bool floating, std::optional<std::uint32_t> current,
                                          bool deletions);

// "Formatted: Bold, Size: 14", "Moved from", "Deleted: text", translated
// through `translate` (Italian source texts); "" for a comment.
std::string balloon_label(const BalloonEntry& entry, const std::function<std::string(std::string_view)>& translate);

// The author as shown: the text itself, or "Author" translated when empty.
std::string display_author(std::string_view author, const std::function<std::string(std::string_view)>& translate);

}  // namespace tavix::word::ui
