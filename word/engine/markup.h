// What the editor reads to show tracked changes and comments: the markup
// display options (changed only by the review commands) and the change list
// of a document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "word/doc/document.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

// --- markup display and tracking options (session state, never saved)

enum class CommentDisplay : std::uint8_t { margin, selected };
enum class BalloonMode : std::uint8_t { revisions, inline_, commentsAndFormatting };
enum class ChangedLines : std::uint8_t { outside, left, right, none };
enum class InsertMark : std::uint8_t { underline, doubleUnderline, bold, italic, strikethrough, colorOnly, none };
enum class DeleteMark : std::uint8_t {
  strikethrough, doubleStrikethrough, hidden, caret, hash, underline, colorOnly, none, bold, italic, doubleUnderline
};

struct MarkupOptions {
  bool comments = true;
  bool ink = true;
  bool insertions_deletions = true;
  bool formatting = true;
  CommentDisplay comment_display = CommentDisplay::margin;
  std::optional<Rgb> insert_color;        // none: by author
  std::optional<Rgb> delete_color;        // none: by author
  std::optional<Rgb> changed_lines_color;  // none: automatic
  bool track_formatting = true;
  std::optional<Rgb> move_from_color = Rgb{0x1A, 0x7F, 0x37};
  std::optional<Rgb> move_to_color = Rgb{0x1A, 0x7F, 0x37};
  BalloonMode balloons = BalloonMode::commentsAndFormatting;
  ChangedLines changed_lines = ChangedLines::outside;
  InsertMark insert_mark = InsertMark::underline;
  InsertMark move_to_mark = InsertMark::doubleUnderline;
  DeleteMark delete_mark = DeleteMark::strikethrough;
  DeleteMark move_from_mark = DeleteMark::doubleStrikethrough;
  friend bool operator==(const MarkupOptions&, const MarkupOptions&) = default;
};

// --- the change list of the body

struct ChangeEntry {
  Pos start;
  Pos end;
  std::optional<std::uint32_t> revision;
  std::string kind;  // "insert", "delete", "moveTo", "moveFrom", "format"
  JsonValue details = JsonValue::array();
};
std::vector<ChangeEntry> change_list(const Document& doc);
// Whether some paragraph of the body holds a tracked move (one of its
// runs or its mark refers to a revision with a move name).
bool has_move_revisions(const Document& doc);
// The kinds of tracked change the body holds: what the margin beside the
// pages depends on.
struct ChangeKinds {
  bool format = false;
  bool deletion = false;
  bool move = false;
  friend bool operator==(const ChangeKinds&, const ChangeKinds&) = default;
};
ChangeKinds change_kinds(const Document& doc);
// What change_kinds found block by block, for the next call: the body's
// blocks then and each one's findings.
struct ChangeKindsMemo {
  struct BlockKinds {
    bool format = false;
    std::vector<std::uint32_t> deletions;  // the revisions of its deleted runs and marks
  };
  BlockList body;
  std::vector<BlockKinds> blocks;
};
// change_kinds, reading again only the blocks that changed since the memo.
ChangeKinds change_kinds(const Document& doc, ChangeKindsMemo& memo);

}  // namespace tavix::word
