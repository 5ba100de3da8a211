// The comment commands of the review family: new comment, reply, edit,
// delete (with the replies), resolve, next and previous, and the list.
#include <algorithm>
#include <cmath>

#include "word/doc/text_boundaries.h"
#include "word/doc/text_filters.h"
#include "word/engine/detail/review_commands.h"
#include "word/engine/params.h"

namespace tavix::word {

namespace {

// Creates, answers, edits, deletes, resolves and lists comments. Each comment is a record in the
// document's comments map, keyed by id, and its part number names a separate story that holds the
// text. A new comment also puts a start and an end marker into the commented text, while a reply
// gets only a record that points to its parent. Creation makes the part, then the id, then the
// record, and for a new comment the markers last. Deletion takes the markers out of the text
// first, then erases records and parts.
constexpr std::size_t kMaxCommentParagraphs = 10000;

// A JSON number as a comment id: whole numbers from 0 to 2^32 - 1; a
// fraction is cut toward zero; anything else is no id.
std::optional<std::uint32_t> comment_id_arg(const JsonValue& args, std::string_view key) {
  const JsonValue& v = arg(args, key);
  if (!v.is_number()) return std::nullopt;
  const auto n = count_value(v);
  // The range is tested before the cast, which would otherwise wrap: 4294967296 would become id 0.
  if (!n || *n > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

// Splits the text at line feeds into one paragraph each and drops carriage returns at the end of a
// piece. The result is never empty: "" gives one empty paragraph, and "a\nb\n" gives "a", "b" and
// an empty one.
BlockList comment_body(std::string_view text, std::size_t max_pieces) {
  BlockList blocks;
  std::size_t from = 0;
  for (;;) {
    // True when the next paragraph fills the limit. The search for a line feed is then skipped and
    // that paragraph takes all the remaining text: with a limit of 2, "a\nb\nc" splits into "a"
    // and "b\nc". A limit of 0 acts like 1.
    const bool last = blocks.size() + 1 >= max_pieces;
    const std::size_t nl = last ? std::string_view::npos : text.find('\n', from);
    // After a trailing line feed, from equals text.size(); substr accepts that and gives an empty
    // view.
    std::string_view piece = text.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from);
    while (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    blocks.push_back(Block::shared(Paragraph::from_text(piece, CharProps{})));
    if (nl == std::string_view::npos) break;
    from = nl + 1;
  }
  return blocks;
}

// The caller passes a part that already holds the text. The parent and the resolved state keep
// their defaults; review_reply sets the parent afterwards.
Comment new_comment_record(const Session& s, std::uint32_t part) {
  Comment c;
  c.author = s.user_name();
  c.initials = s.user_initials();
  c.date = now_utc_iso8601();
  c.part = part;
  return c;
}

// Hands the whole text to one paragraph, without the split at line feeds that comment_body does
// for an edit.
std::expected<std::uint32_t, SessionError> add_comment_part(Session& s, std::string_view text) {
  BlockList blocks;
  blocks.push_back(Block::shared(Paragraph::from_text(text, CharProps{})));
  auto part = s.state().document.add_part(PartKind::comment, std::move(blocks));
  if (!part) return std::unexpected(SessionError::from_edit(part.error()));
  return *part;
}

}  // namespace

// The text may be left out, which gives a comment with an empty body. The result holds the
// comment's id and, as "story", the number of the part with its text.
CommandResult review_new_comment(Session& s, const JsonValue& args) {
  const std::string text = optional_text(args, "text").value_or("");
  auto [start, end] = s.state().selection.ordered();
  // A bare caret stands for the word around it, less the white space at its end. If nothing but
  // white space is found, start and end meet and the comment marks a point.
  if (start == end) {
    if (const Paragraph* p = s.state().document.paragraph_at(start); p && !p->text.empty()) {
      const auto [a, b] = word_range_at(p->text, static_cast<std::size_t>(start.off));
      const std::string_view word = trim_end_whitespace(std::string_view(p->text).substr(a, b - a));
      start.off = a;
      end.off = a + word.size();
    }
  } else if (const Paragraph* p = s.state().document.paragraph_at(end)) {
    // A word selected with a double click holds the space after it: the
    // comment is on the word, as it is on a word the caret stands in.
    const std::size_t from = end.story == start.story && end.path == start.path ? start.off : 0;
    // When the selection spans paragraphs, from is 0, so the trim looks only at the selected part
    // of the last paragraph. The end is held to the text's length to keep the view in range.
    const std::size_t to = std::min<std::size_t>(end.off, p->text.size());
    if (from < to) {
      const std::string_view kept = trim_end_whitespace(std::string_view(p->text).substr(from, to - from));
      // A stretch of nothing but white space keeps its end, so trimming can't empty a selection.
      if (!kept.empty()) end.off = from + kept.size();
    }
  }
  auto part = add_comment_part(s, text);
  if (!part) return std::unexpected(part.error());
  auto id = s.next_comment_id();
  if (!id) return std::unexpected(id.error());
  s.state().document.comments[*id] = new_comment_record(s, *part);
  // Looks the paragraph up on each call instead of keeping a pointer, because the first insertion
  // changes the document before the second call. Each marker takes the character formatting at its
  // own position.
  const auto props_at = [&](const Pos& pos) {
    const Paragraph* p = s.state().document.paragraph_at(pos);
    return p ? p->char_props_at(static_cast<std::size_t>(pos.off)) : CharProps{};
  };
  // The end marker goes in first because it leaves start valid; a start marker put in first would
  // shift end within the same paragraph. When both are the same point, this order also leaves the
  // start marker in front.
  if (auto ok = s.state().document.insert_object(end, InlineObject(InlineObject::CommentEnd{*id}), props_at(end)); !ok) {
    return std::unexpected(SessionError::from_edit(ok.error()));
  }
  auto after_start = s.state().document.insert_object(start, InlineObject(InlineObject::CommentStart{*id}), props_at(start));
  if (!after_start) return std::unexpected(SessionError::from_edit(after_start.error()));
  // The selection stays on the commented text, between the two anchors.
  if (start != end) {
    Pos text_end = end;
    // In a shared paragraph the start marker has pushed the text along by its own width. For a
    // range of 5 to 10 and a marker of width 3, the selection becomes 8 to 13.
    if (end.story == start.story && end.path == start.path) text_end.off += after_start->off - start.off;
    // Keeps the direction of the user's selection, so a focus at the front stays there. A caret
    // compares equal and counts as forward.
    const bool forward = compare_pos(s.state().selection.anchor, s.state().selection.focus) <= 0;
    s.state().selection = forward ? Selection{*after_start, text_end} : Selection{text_end, *after_start};
  } else {
    s.state().selection = Selection::collapsed_at(*after_start);
  }
  s.state().view.comments_pane = true;
  return JsonValue{{"id", *id}, {"story", *part}};
}

// The id, the parent's existence and the text are checked before anything is created, so a refused
// reply leaves the document as it was. The parent may itself be a reply.
CommandResult review_reply(Session& s, const JsonValue& args) {
  const std::optional<std::uint32_t> parent = comment_id_arg(args, "id");
  if (!parent) return std::unexpected(SessionError::bad_params("`id` required"));
  if (s.state().document.comments.find(*parent) == s.state().document.comments.end()) {
    return std::unexpected(SessionError::failed("no such comment"));
  }
  auto text = required_text(args, "text");
  if (!text) return std::unexpected(text.error());
  auto part = add_comment_part(s, *text);
  if (!part) return std::unexpected(part.error());
  auto id = s.next_comment_id();
  if (!id) return std::unexpected(id.error());
  Comment c = new_comment_record(s, *part);
  c.parent = *parent;
  s.state().document.comments[*id] = std::move(c);
  return JsonValue{{"id", *id}};
}

// Replaces the whole story of the comment's part; the record, with its author and date, and the
// markers stay as they are.
CommandResult review_edit_comment(Session& s, const JsonValue& args) {
  const std::optional<std::uint32_t> id = comment_id_arg(args, "id");
  if (!id) return std::unexpected(SessionError::bad_params("`id` required"));
  auto text = required_text(args, "text");
  if (!text) return std::unexpected(text.error());
  const auto it = s.state().document.comments.find(*id);
  if (it == s.state().document.comments.end()) return std::unexpected(SessionError::failed("no such comment"));
  const std::uint32_t part = it->second.part;
  // Text with more line feeds than the limit allows isn't refused: the last paragraph takes the
  // rest.
  if (auto ok = s.state().document.set_story_blocks(StoryRef::of_part(part), comment_body(*text, kMaxCommentParagraphs)); !ok) {
    return std::unexpected(SessionError::from_edit(ok.error()));
  }
  return JsonValue{{"id", *id}};
}

CommandResult review_delete_comment(Session& s, const JsonValue& args) {
  std::set<std::uint32_t> doomed;
  if (arg_true(args, "all")) {
    for (const auto& [id, c] : s.state().document.comments) doomed.insert(id);
  } else {
    std::optional<std::uint32_t> first = comment_id_arg(args, "id");
    if (!first) first = s.comment_at_caret();
    if (!first) return std::unexpected(SessionError::failed("no comment here"));
    std::vector<std::uint32_t> todo{*first};
    // Collects replies at every depth: if 2 answers 1 and 3 answers 2, deleting 1 dooms all three.
    // The set doubles as the record of visited ids, so parents that form a loop can't keep the
    // walk going.
    while (!todo.empty()) {
      const std::uint32_t id = todo.back();
      todo.pop_back();
      if (!doomed.insert(id).second) continue;
      for (const auto& [other, c] : s.state().document.comments) {
        if (c.parent == id && !doomed.contains(other)) todo.push_back(other);
      }
    }
  }
  for (StoryRef story : s.state().document.story_list()) {
    const std::vector<IndexPath> paths = s.state().document.paragraph_paths(story);
    for (auto pit = paths.rbegin(); pit != paths.rend(); ++pit) {
      const Paragraph* seen = s.state().document.paragraph_at_path(story, *pit);
      if (!seen || seen->objects.empty()) continue;
      std::vector<std::size_t> markers;
      const std::vector<std::size_t> offsets = seen->object_offsets();
      // The n-th offset belongs to the n-th object. Start and end markers are matched separately,
      // since the two may stand in different paragraphs.
      for (std::size_t n = 0; n < offsets.size() && n < seen->objects.size(); ++n) {
        const auto* cs = seen->objects[n].as<InlineObject::CommentStart>();
        const auto* ce = seen->objects[n].as<InlineObject::CommentEnd>();
        if ((cs && doomed.contains(cs->id)) || (ce && doomed.contains(ce->id))) markers.push_back(offsets[n]);
      }
      if (markers.empty()) continue;
      // The paragraph is fetched for changing only once a marker is known to be in it, so
      // paragraphs without one don't reach renew_rev.
      auto p = s.state().document.paragraph_at_or_err(story, *pit);
      if (!p) return std::unexpected(SessionError::from_edit(p.error()));
      // Works from the last marker back, as each removal shifts what follows by 3. With markers at
      // 4 and 12, removing 12 to 15 first leaves 4 correct.
      for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
        if (auto ok = (*p)->delete_range(*it, *it + 3); !ok) return std::unexpected(SessionError::from_edit(ok.error()));
      }
      (*p)->renew_rev();
    }
  }
  JsonValue deleted = JsonValue::array();
  for (std::uint32_t id : doomed) {
    const auto it = s.state().document.comments.find(id);
    if (it != s.state().document.comments.end()) {
      // The part number is copied before the erase, which makes the iterator invalid.
      const std::uint32_t part = it->second.part;
      s.state().document.comments.erase(id);
      s.state().document.parts.erase(part);
    }
    // An id with no record is listed too; markers that carried it have been removed above.
    deleted.push_back(id);
  }
  s.revalidate();
  return JsonValue{{"deleted", std::move(deleted)}};
}

CommandResult review_resolve_comment(Session& s, const JsonValue& args) {
  std::optional<std::uint32_t> id = comment_id_arg(args, "id");
  if (!id) id = s.comment_at_caret();
  if (!id) return std::unexpected(SessionError::bad_params("`id` required"));
  const auto it = s.state().document.comments.find(*id);
  // This check must come before the operator[] below, which would add an empty record for an
  // unknown id.
  if (it == s.state().document.comments.end()) return std::unexpected(SessionError::failed("no such comment"));
  const std::optional<bool> value = arg_bool(args, "value");
  Comment& c = s.state().document.comments[*id];
  // Without a "value" argument the command flips the current state.
  c.resolved = value.value_or(!c.resolved);
  return s.selection_value();
}

CommandResult review_next_comment(Session& s, const JsonValue&) { return s.go_to_comment(+1); }
CommandResult review_previous_comment(Session& s, const JsonValue&) { return s.go_to_comment(-1); }

// A missing parent or anchor is written as null, so the keys are present in each entry. The text
// is read from the comment's own story.
JsonValue comment_entry(const Document& doc, std::uint32_t id, const Comment& c, const std::optional<Pos>& anchor) {
  return JsonValue{
      {"id", id},
      {"author", c.author},
      {"date", c.date},
      {"resolved", c.resolved},
      {"parent", c.parent ? JsonValue(*c.parent) : JsonValue(nullptr)},
      {"text", doc.story_text(StoryRef::of_part(c.part))},
      {"anchor", anchor ? pos_to_json(*anchor) : JsonValue(nullptr)},
  };
}

CommandResult review_comments(Session& s, const JsonValue&) {
  JsonValue out = JsonValue::array();
  for (const Session::CommentAnchor& a : s.comment_anchors()) {
    const auto it = s.state().document.comments.find(a.id);
    // An anchor whose id has no record is left out of the list.
    if (it == s.state().document.comments.end()) continue;
    std::optional<Pos> at;
    if (a.at) at = Pos{StoryRef::body(), a.at->first, a.at->second};
    out.push_back(comment_entry(s.state().document, a.id, it->second, at));
  }
  return out;
}

}  // namespace tavix::word
