// Balloons in the right margin of laid-out pages: one per comment thread
// anchored in the body, with its replies, and one per tracked change shown
// there, each joined to its anchor.
#pragma once

#include "word/layout/detail/pagination.h"

#include <map>

namespace tavix::word::layout {

inline constexpr float COMMENT_MARGIN_WIDTH = 216;

struct CommentAnchor {
  std::uint32_t comment = 0;  // the thread's root comment
  Pos position;               // its comment start mark in the body
};
// Thread roots in body order, each at its first start mark; at most 5,000.
std::vector<CommentAnchor> collect_comment_anchors(const Document& doc);
// root id -> its replies in ascending id, at most 200 each.
std::map<std::uint32_t, std::vector<std::uint32_t>> collect_comment_replies(const Document& doc);

// A tracked change shown in a balloon: a formatting change, either end of
// a move, or deleted text.
struct RevisionMark {
  enum class Kind : std::uint8_t { Formatted, MovedFrom, MovedTo, Deleted };
  Kind kind = Kind::Formatted;
  std::string author;
  std::string text;  // the deleted text
  Pos position;
};
// The tracked changes of the body that balloons show, formatting changes
// first (at most 500), then moves (at most 500), then, when `deletions`,
// every deletion that is not a move; one for each stretch of text of one
// revision.
std::vector<RevisionMark> collect_revision_marks(const Document& doc, bool deletions);

namespace detail {
// Widens every page by the balloon margin and draws the balloons there;
// changes nothing when no thread is anchored in the body and no tracked
// change is shown in a balloon.
void layout_comment_balloons(Context& ctx, DocumentLayout& layout);
}  // namespace detail

}  // namespace tavix::word::layout
