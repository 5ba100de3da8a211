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
#include "word/ui/canvas/canvas.h"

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
// through `translate` (English source texts); "" for a comment.
std::string balloon_label(const BalloonEntry& entry, const std::function<std::string(std::string_view)>& translate);

// The author as shown: the text itself, or "Author" translated when empty.
std::string display_author(std::string_view author, const std::function<std::string(std::string_view)>& translate);

// The width in points of the markup column beside each page: 216 with
// markup shown in print layout (no comments pane, read mode or side to
// side, balloons not inline) when comments in the margin, formatting
// changes, moves or deletion balloons have something to show; else 0.
float markup_column_width(const Session& s);

// One line for one changed property of a tracked formatting change, in the
// interface language: "Bold", "Not Italic", "Size: 12 pt", "Alignment:
// Centered", "Line spacing: At least 14 pt".
std::string describe_property_change(std::string_view key, const JsonValue& value);
// Two decimals, trailing zeros and a trailing point removed, as a number
// field shows it (the decimal comma in the Italian interface); NaN and the
// infinities as 0.
std::string format_compact_number(double value);
// "{n} pt" translated.
std::string format_points(double value);
// "#RRGGBB" of the first three elements of an array; none for a non-array.
std::optional<std::string> format_rgb_hex(const JsonValue& value);
// A {"prop", "value"} change described by `describe_property_change`.
std::string format_change_label(const JsonValue& change);

// The comment balloons' state in the editor, kept across frames.
struct BalloonRect {
  std::uint32_t comment = 0;
  Box rect;
};
struct CommentBalloons {
  std::optional<std::uint32_t> editing_comment;  // the open balloon's thread
  float comment_editor_height = 0;               // its height in the last frame
  bool comment_focus_request = false;            // its box takes the keys next frame
  bool reply_box_open = false;
  std::optional<std::uint32_t> fresh_comment;    // just made: dropped when left empty
  std::vector<BalloonRect> balloon_rects;        // the open balloon, this frame
  // The text box that takes the keys (none: the canvas does), and its caret
  // (a byte offset into the box's text).
  enum class BoxKind : std::uint8_t { edit, reply };
  struct Focus {
    BoxKind kind = BoxKind::edit;
    std::uint32_t comment = 0;
    friend bool operator==(const Focus&, const Focus&) = default;
  };
  std::optional<Focus> focus;
  std::size_t caret = 0;
  // What the pointer can hit this frame: closed balloons, the open one's
  // boxes and buttons, and the open balloon itself.
  struct Target {
    enum class Kind : std::uint8_t { closed, open, edit_box, reply_box, reply, resolve, remove };
    Kind kind = Kind::closed;
    std::uint32_t comment = 0;
    Box rect;
    Pos at;
  };
  std::vector<Target> targets;
  // A press on a target, acted on when the button goes up over it.
  std::optional<Target> pressed;
};

}  // namespace tavix::word::ui
