// Comment balloons in the right margin of laid-out pages: one per comment
// thread anchored in the body, with its replies, joined to its anchor.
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

namespace detail {
// Widens every page by the comment margin and draws the balloons there;
// changes nothing when no thread is anchored in the body.
void layout_comment_balloons(Context& ctx, DocumentLayout& layout);
}  // namespace detail

}  // namespace tavix::word::layout
