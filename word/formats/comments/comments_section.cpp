/*
 * Gathers a document's comments into threads and appends them as a numbered section to an exported
 * Markdown, plain text or HTML text. append_comments_section chooses the form by extension and
 * gets its entries from collect_comments, which walks the body once for the order and the
 * commented words, then groups replies under the comment that starts their thread. Author names of
 * comments and replies pass through the same helper, so the removal of personal information covers
 * both. Without comments, or with another extension, the export comes back unchanged.
 */
#include "word/formats/comments/comments_section.h"

#include <algorithm>
#include <map>
#include <set>

#include <unicode/uchar.h>

#include "common/package/xml_text.h"
#include "common/text/utf8.h"
#include "word/docx/personal_information.h"
#include "word/formats/markdown/markdown_writer.h"

namespace tavix::formats {

namespace {

constexpr std::size_t kMaxReplySteps = 64;

bool is_white(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

// The pieces between runs of white space, joined by single spaces.
std::string collapse_white(std::string_view text) {
  std::string out;
  // A space is written only once a further character follows, and not at all while the output is
  // empty, so both ends come out trimmed: "  a \n b " becomes "a b". Invalid bytes are copied as
  // they are.
  bool pending_space = false;
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    if (d.valid && is_white(d.code)) {
      pending_space = !out.empty();
    } else {
      if (pending_space) out += ' ';
      pending_space = false;
      out.append(text.substr(i, d.length));
    }
    i += d.length;
  }
  return out;
}

std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); i += utf8::decode(text, i).length) ++n;
  return n;
}

// The first `chars` characters of the text.
std::string_view first_chars(std::string_view text, std::size_t chars) {
  // Moves on by whole decoded characters, so the cut can't split a multi-byte sequence. The result
  // is a view into `text` and must not outlive it.
  std::size_t i = 0;
  for (std::size_t n = 0; n < chars && i < text.size(); ++n) i += utf8::decode(text, i).length;
  return text.substr(0, i);
}

// The top of a comment's thread: its reply-to links followed at most 64
// steps, stopping at a comment without one, at a link to itself or to an
// id the map does not hold.
std::uint32_t thread_top(const word::Document& document, std::uint32_t id) {
  std::uint32_t top = id;
  // The step limit is what ends the walk when comments reply to each other in a ring.
  for (std::size_t step = 0; step < kMaxReplySteps; ++step) {
    const auto it = document.comments.find(top);
    if (it == document.comments.end() || !it->second.parent) break;
    const std::uint32_t parent = *it->second.parent;
    if (parent == top || !document.comments.contains(parent)) break;
    top = parent;
  }
  return top;
}

struct Anchor {
  std::string text;
  // Counts the characters taken from paragraphs, without the spaces added between paragraphs.
  std::size_t chars = 0;
};

}  // namespace

std::string comment_author_text(std::string_view author) {
  // Trimmed only: inner white space stays as written.
  std::size_t start = 0, end = author.size();
  while (start < end) {
    const utf8::Decoded d = utf8::decode(author, start);
    if (!d.valid || !is_white(d.code)) break;
    start += d.length;
  }
  while (end > start) {
    // Steps back over continuation bytes to the start of the last character. For the three-byte
    // space U+3000, `k` moves from the last byte to the first, and the decoded length of 3 reaches
    // `end` exactly. A sequence that doesn't reach `end` stops the trimming.
    std::size_t k = end - 1;
    while (k > start && (static_cast<unsigned char>(author[k]) & 0xC0) == 0x80) --k;
    const utf8::Decoded d = utf8::decode(author, k);
    if (!d.valid || !is_white(d.code) || k + d.length != end) break;
    end = k;
  }
  if (start >= end) return "Author";
  return std::string(author.substr(start, end - start));
}

namespace {

// A document that asks for personal information to be removed exports
// every comment as written by "Author".
std::string exported_comment_author(const word::Document& document, std::string_view author) {
  return document.settings.remove_personal_info ? std::string(kRemovedAuthor) : comment_author_text(author);
}

}  // namespace

std::string comment_text(const word::Document& document, std::uint32_t part) {
  if (!document.parts.contains(part)) return {};
  return collapse_white(document.story_text(word::StoryRef::of_part(part)));
}

std::vector<CommentEntry> collect_comments(const word::Document& document) {
  std::vector<CommentEntry> out;
  if (document.comments.get().empty()) return out;
  // `order` lists the ids as they will be exported and `placed` keeps each one unique. `open`
  // holds the ranges running at the current position, and it lives outside the paragraph loop
  // because a range may span several paragraphs.
  std::vector<std::uint32_t> order;
  std::set<std::uint32_t> placed;
  std::vector<std::uint32_t> open;
  std::map<std::uint32_t, Anchor> anchors;
  for (const word::IndexPath& path : document.paragraph_paths(word::StoryRef::body())) {
    const word::Paragraph* p = document.paragraph_at_path(word::StoryRef::body(), path);
    if (p == nullptr) continue;
    const std::string_view text = p->text;
    for (std::size_t i = 0; i < text.size();) {
      const utf8::Decoded d = utf8::decode(text, i);
      // U+FFFC is the placeholder for an inline object. Comment marks are handled here, and the
      // placeholder itself is never added to the commented words.
      if (d.valid && d.code == 0xFFFC) {
        if (const word::InlineObject* object = p->object_at(i)) {
          if (const auto* start = object->as<word::InlineObject::CommentStart>()) {
            if (placed.insert(start->id).second) order.push_back(start->id);
            // A repeated start mark must not open the range twice, or each character would be
            // added twice. When too many ranges are open, the comment keeps its place in the order
            // but collects no words from this mark.
            if (std::find(open.begin(), open.end(), start->id) == open.end() && open.size() < kMaxOpenCommentRanges)
              open.push_back(start->id);
          } else if (const auto* end = object->as<word::InlineObject::CommentEnd>()) {
            std::erase(open, end->id);
          }
        }
      } else {
        for (std::uint32_t id : open) {
          Anchor& a = anchors[id];
          // One character more than the limit is let in so that the cut can be noticed later. If
          // the limit were 3, "abcdef" would collect "abcd", and the entry would show "abc…".
          if (a.chars <= kMaxCommentAnchorChars) {
            a.text.append(text.substr(i, d.length));
            ++a.chars;
          }
        }
      }
      i += d.length;
    }
    // Keeps the last word of one paragraph apart from the first of the next.
    for (std::uint32_t id : open) anchors[id].text += ' ';
  }
  // Comments without a start mark in the body follow after the others, so they aren't lost.
  for (const auto& [id, comment] : document.comments.get())
    if (placed.insert(id).second) order.push_back(id);

  std::map<std::uint32_t, std::vector<std::uint32_t>> replies;
  std::map<std::uint32_t, std::uint32_t> tops;
  for (const auto& [id, comment] : document.comments.get()) {
    // Nested replies are flattened: if 3 answers 2 and 2 answers 1, both are listed under 1.
    const std::uint32_t top = thread_top(document, id);
    tops[id] = top;
    if (top == id) continue;
    auto& list = replies[top];
    if (list.size() < kMaxCommentReplies) list.push_back(id);
  }

  for (std::uint32_t id : order) {
    const auto it = document.comments.find(id);
    // Skips marks whose comment doesn't exist, and replies, which are exported with their thread.
    // The existence test comes first, so `tops` is only asked for ids it holds.
    if (it == document.comments.end() || tops[id] != id) continue;
    CommentEntry entry;
    if (const auto a = anchors.find(id); a != anchors.end()) {
      entry.anchor = collapse_white(a->second.text);
      if (char_count(entry.anchor) > kMaxCommentAnchorChars)
        entry.anchor = std::string(first_chars(entry.anchor, kMaxCommentAnchorChars)) + "…";
    }
    entry.author = exported_comment_author(document, it->second.author);
    entry.text = comment_text(document, it->second.part);
    const auto r = replies.find(id);
    entry.replies = comment_reply_entries(r == replies.end() ? nullptr : &r->second, document);
    out.push_back(std::move(entry));
    if (out.size() >= kMaxCommentThreads) break;
  }
  return out;
}

std::string append_comments_section(std::string exported, std::string_view extension, const word::Document& document) {
  const bool markdown = extension == "md" || extension == "markdown";
  const bool html = extension == "htm" || extension == "html" || extension == "xhtml";
  const bool text = extension == "txt" || extension == "text";
  if (!markdown && !html && !text) return exported;
  const std::vector<CommentEntry> entries = collect_comments(document);
  if (entries.empty()) return exported;
  if (markdown) {
    // The blank line ends the export's last paragraph, so the heading isn't read as part of it.
    // Names and texts are escaped to keep their own characters from acting as Markdown.
    exported += "\n\n## Comments\n\n";
    std::size_t n = 0;
    for (const CommentEntry& e : entries) {
      exported += std::to_string(++n) + ". **" + escape_markdown_text(e.author) + "**";
      if (!e.anchor.empty()) exported += " on “" + escape_markdown_text(e.anchor) + "”";
      exported += ": " + escape_markdown_text(e.text) + "\n";
      for (const CommentReply& r : e.replies)
        exported += "    - **" + escape_markdown_text(r.author) + "**: " + escape_markdown_text(r.text) + "\n";
    }
    return exported;
  }
  if (text) {
    exported += "\r\n\r\nComments\r\n";
    std::size_t n = 0;
    for (const CommentEntry& e : entries) {
      exported += "\r\n[" + std::to_string(++n) + "] " + e.author;
      if (!e.anchor.empty()) exported += " on “" + e.anchor + "”";
      exported += ": " + e.text + "\r\n";
      for (const CommentReply& r : e.replies) exported += "    " + r.author + ": " + r.text + "\r\n";
    }
    return exported;
  }
  // The section is UTF-8, so it isn't mixed into an export in some other encoding.
  if (!utf8::is_well_formed(exported)) return exported;
  std::string section = "<section class=\"comments\">\n<h2>Comments</h2>\n<ol>\n";
  std::size_t n = 0;
  for (const CommentEntry& e : entries) {
    section += "<li id=\"comment-" + std::to_string(++n) + "\"><p><strong>" + escape_markup(e.author) + "</strong>";
    if (!e.anchor.empty()) section += " on <q>" + escape_markup(e.anchor) + "</q>";
    section += ": " + escape_markup(e.text) + "</p>";
    if (!e.replies.empty()) {
      section += "<ul>";
      for (const CommentReply& r : e.replies)
        section += "<li><strong>" + escape_markup(r.author) + "</strong>: " + escape_markup(r.text) + "</li>";
      section += "</ul>";
    }
    section += "</li>\n";
  }
  section += "</ol>\n</section>\n";
  // The last closing tag is used, as the same letters may occur earlier, in a script for example.
  // Without one the section goes at the end.
  const std::size_t body = exported.rfind("</body>");
  if (body == std::string::npos) exported += section;
  else exported.insert(body, section);
  return exported;
}

std::vector<CommentReply> comment_reply_entries(const std::vector<std::uint32_t>* ids, const word::Document& document) {
  std::vector<CommentReply> out;
  // A null list means a thread without replies.
  if (!ids) return out;
  for (std::uint32_t id : *ids) {
    const auto it = document.comments.find(id);
    if (it == document.comments.end()) continue;
    out.push_back({exported_comment_author(document, it->second.author), comment_text(document, it->second.part)});
  }
  return out;
}

}  // namespace tavix::formats
