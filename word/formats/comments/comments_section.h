// The comments section that HTML, Markdown and plain-text exports end
// with, so that a document's comments are not lost on the way out: each
// top-level comment with its author, the document text it is attached to
// and its own text, then the replies of its thread. Built from the document
// alone; the export writers know nothing of it.
//
// Bounded whatever the document holds: 5,000 threads, 200 replies each,
// anchors of 200 characters and an ellipsis, anchor text gathered for at
// most 64 ranges open at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"

namespace tavix::formats {

struct CommentReply {
  std::string author;
  std::string text;
  friend bool operator==(const CommentReply&, const CommentReply&) = default;
};

struct CommentEntry {
  std::string author;
  std::string anchor;  // the commented text, white space collapsed; "" without a range
  std::string text;
  std::vector<CommentReply> replies;
  friend bool operator==(const CommentEntry&, const CommentEntry&) = default;
};

inline constexpr std::size_t kMaxCommentThreads = 5'000;
inline constexpr std::size_t kMaxCommentReplies = 200;
inline constexpr std::size_t kMaxCommentAnchorChars = 200;
inline constexpr std::size_t kMaxOpenCommentRanges = 64;

// The export with its comments section for the extension ("md",
// "markdown", "htm", "html", "xhtml", "txt", "text"; lower case, no dot),
// or unchanged when the document has no comments or the extension is
// another.
std::string append_comments_section(std::string exported, std::string_view extension, const word::Document& document);
std::vector<CommentEntry> collect_comments(const word::Document& document);
// Trimmed, or "Author" when nothing is left.
std::string comment_author_text(std::string_view author);
// The comment part's text with every run of white space one space.
std::string comment_text(const word::Document& document, std::uint32_t part);
// The replies of the ids in order (none without a list), each with its
// author and text; an id without a comment is passed over.
std::vector<CommentReply> comment_reply_entries(const std::vector<std::uint32_t>* ids, const word::Document& document);

}  // namespace tavix::formats
