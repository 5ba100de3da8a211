// The session's editing primitives: insert text at the selection, break a
// paragraph, delete the selection (for real, or as a tracked deletion), and
// the revision record of the session's user. Each stops at the first error
// of the document model; the dispatcher's rollback puts the session back.
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

#include "word/doc/text_boundaries.h"
#include "word/engine/detail/content_controls.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

SessionError edit_failure(const EditError& e) { return SessionError::from_edit(e); }

// Decides whether a paragraph's direction is still open for insert_text. Setting bit 0x20 folds
// ASCII capitals, so 'A' (0x41) is tested as 0x61. Above U+00A9 a word character counts, except
// the apostrophe U+2019. Digits, spaces and ASCII punctuation do not, so "12. " has no letter.
bool has_letter(std::string_view text) {
  return any_code_point(text, [](char32_t c) {
    return (c < 0x80 && ((c | 0x20) >= U'a' && (c | 0x20) <= U'z')) || (c > 0xA9 && is_word_char(c) && c != 0x2019);
  });
}

// Splits typed text at U+2029 and carriage returns; a vertical tab becomes
// a line feed.
std::vector<std::string> typed_pieces(std::string_view text) {
  // Starting with one piece means the result is never empty: n separators give n + 1 pieces, and a
  // lone carriage return gives two empty ones. A line feed is no separator and stays inside its
  // piece.
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < text.size();) {
    auto [c, len] = utf8_at(text, i);
    if (c == 0x2029 || c == U'\r') pieces.emplace_back();
    else if (c == 0x0B) pieces.back().push_back('\n');
    else pieces.back().append(text.substr(i, len));
    i += len;
  }
  return pieces;
}

}  // namespace

// Returns an index into the document's revisions, which runs and paragraph marks store in `ins`
// and `del`. The newest matching record is reused, so edits of one kind by one user under the same
// time stamp share a record instead of adding one each.
std::uint32_t Session::revision_id(RevisionKind kind) {
  const std::string now = now_utc_iso8601();
  for (std::size_t i = state().document.revisions.size(); i-- > 0;) {
    const Revision& r = state().document.revisions[i];
    // Records that belong to a move, named or still pending, are passed over, so an ordinary
    // insertion or deletion never becomes part of a move.
    if (r.kind == kind && r.author == user_name() && r.date == now && !r.move_name &&
        !(state().pending_move && *state().pending_move == i)) {
      return static_cast<std::uint32_t>(i);
    }
  }
  state().document.revisions.push_back(Revision{kind, user_name(), now, std::nullopt});
  return static_cast<std::uint32_t>(state().document.revisions.size() - 1);
}

// Looks only at the next sibling in the same container: a table there, or the container's end,
// gives false. An empty path has no last index to step from.
bool Session::has_next_paragraph(StoryRef story, const IndexPath& path) const {
  if (path.empty()) return false;
  const Block* b = state().document.block_at_path(story, path_with_last(path, path.back() + 1));
  return b && b->is_para();
}

// Joins by deleting the empty range between the end of this paragraph and the start of the next,
// which removes just the break. Gives false, with nothing changed, when no paragraph follows.
std::expected<bool, SessionError> Session::join_next_paragraph(StoryRef story, const IndexPath& path) {
  if (!has_next_paragraph(story, path)) return false;
  const IndexPath next_path = path_with_last(path, path.back() + 1);
  const Paragraph* here = state().document.paragraph_at_path(story, path);
  const Paragraph* next = state().document.paragraph_at_path(story, next_path);
  if (!here || !next) return false;
  // Copied before the deletion, because the next paragraph no longer exists on its own afterwards.
  const auto next_ins = next->mark->ins;
  const auto next_del = next->mark->del;
  const Pos a{story, path, here->text.size()};
  const Pos b{story, next_path, 0};
  if (auto r = state().document.delete_range(a, b); !r) return std::unexpected(edit_failure(r.error()));
  auto merged = state().document.paragraph_at_or_err(story, path);
  if (!merged) return std::unexpected(edit_failure(merged.error()));
  CharProps mark = *(*merged)->mark;
  // The joined paragraph ends where the next one ended, so it must carry that paragraph's tracked
  // state; this paragraph's own break is the one that went away.
  mark.ins = next_ins;
  mark.del = next_del;
  (*merged)->mark = mark;
  (*merged)->renew_rev();
  return true;
}

// Refuses a paragraph that holds section properties, which would be lost with it, and one without
// a paragraph right after it, such as the last of its container.
std::expected<bool, SessionError> Session::remove_empty_paragraph(StoryRef story, const IndexPath& path) {
  const Paragraph* p = state().document.paragraph_at_path(story, path);
  if (!p || !p->text.empty() || p->section.has_value() || !has_next_paragraph(story, path)) return false;
  if (auto r = state().document.remove_block(story, path); !r) return std::unexpected(edit_failure(r.error()));
  return true;
}

// Tracked deletion: text the user inserted is really removed, other text gets `del` and stays.
// Paragraphs are handled last to first, since a join takes away the following paragraph and would
// shift the paths still to visit. `start` remains valid because nothing before it changes.
std::expected<Pos, SessionError> Session::mark_range_deleted(const Pos& start, const Pos& end, std::uint32_t revision) {
  const std::vector<IndexPath> paths = state().document.paragraphs_in_range(start, end);
  for (std::size_t k = paths.size(); k-- > 0;) {
    const IndexPath& path = paths[k];
    auto para = state().document.paragraph_at_or_err(start.story, path);
    if (!para) return std::unexpected(edit_failure(para.error()));
    Paragraph& p = **para;
    const std::uint64_t from = path == start.path ? std::min<std::uint64_t>(start.off, p.text.size()) : 0;
    const std::uint64_t to = path == end.path ? std::min<std::uint64_t>(end.off, p.text.size()) : p.text.size();
    // The run pieces inside [from, to), last first.
    struct Piece {
      std::uint64_t a, b;
      bool own_insertion, deleted;
    };
    // Collected before any edit, because deleting or formatting changes the runs being walked.
    // With runs of 5 and 4 and the range [3, 7), the pieces are [3, 5) and [5, 7).
    std::vector<Piece> pieces;
    std::uint64_t pos = 0;
    for (const Run& run : p.runs) {
      const std::uint64_t a = std::max(pos, from), b = std::min(pos + run.len, to);
      if (a < b) {
        const CharProps& props = *run.props;
        // The index is checked against the table before use; a run whose record is missing counts
        // as somebody else's.
        const bool own = props.ins && *props.ins < state().document.revisions.size() &&
                         state().document.revisions[*props.ins].author == user_name();
        pieces.push_back({a, b, own, props.del.has_value()});
      }
      pos += run.len;
    }
    // Going backwards keeps the offsets of earlier pieces right when a later piece is removed.
    for (std::size_t i = pieces.size(); i-- > 0;) {
      const Piece& piece = pieces[i];
      // Text already marked deleted keeps its first record, even inside the user's own insertion.
      if (piece.deleted) continue;
      auto r = piece.own_insertion
                   ? p.delete_range(piece.a, piece.b)
                   : p.format_range(piece.a, piece.b, [revision](CharProps& c) { c.del = revision; });
      if (!r) return std::unexpected(edit_failure(r.error()));
    }
    // The last paragraph's mark lies beyond `end`, so it is left alone. A paragraph followed by a
    // table has nothing to be joined with and keeps its mark too.
    if (k + 1 < paths.size() && has_next_paragraph(start.story, path)) {
      if (p.mark->del) continue;
      const auto ins = p.mark->ins;
      // A break the user inserted is undone at once by joining; the next paragraph has already
      // been processed, so what remains of it moves up as it is.
      if (ins && *ins < state().document.revisions.size() && state().document.revisions[*ins].author == user_name()) {
        if (auto j = join_next_paragraph(start.story, path); !j) return std::unexpected(j.error());
      } else {
        p.mark.mut().del = revision;
        p.renew_rev();
      }
    }
  }
  return start;
}

std::expected<Pos, SessionError> Session::delete_selection() {
  auto [start, end] = state().selection.ordered();
  if (start == end) return start;
  // Asked before either kind of deletion, so a refusal leaves document and selection untouched.
  if (auto guard = check_range_deletable(*this, start, end); !guard) return std::unexpected(guard.error());
  Pos at;
  if (state().document.settings.track_changes) {
    const std::uint32_t rev = revision_id(RevisionKind::remove);
    auto r = mark_range_deleted(start, end, rev);
    if (!r) return std::unexpected(r.error());
    at = *r;
  } else {
    auto r = state().document.delete_range(start, end);
    if (!r) return std::unexpected(edit_failure(r.error()));
    at = *r;
  }
  state().selection = Selection::collapsed_at(at);
  return at;
}

// Returns the start of the second paragraph, or `pos` itself when Enter in an empty list item only
// changed the list level. Numbering set on the paragraph wins over numbering from its style, and
// number 0 means no list.
std::expected<Pos, SessionError> Session::break_paragraph(const Pos& pos, bool end_list_on_empty) {
  const Paragraph* found = state().document.paragraph_at(pos);
  if (!found) return std::unexpected(SessionError::failed("no paragraph at caret"));
  std::optional<NumRef> numbering = found->props->numbering;
  if (!numbering) numbering = state().document.styles->resolved_para_props(*found->props, nullptr).numbering;
  if (end_list_on_empty && numbering && numbering->num != 0 && found->text.empty()) {
    auto para = state().document.paragraph_at_or_err(pos);
    if (!para) return std::unexpected(edit_failure(para.error()));
    Paragraph& p = **para;
    ParaProps& props = p.props.mut();
    if (numbering->level == 0) {
      if (props.style && *props.style == "ListParagraph") {
        props.style.reset();
        props.numbering.reset();
      } else {
        // An explicit number 0 is needed here: merely clearing the field would let numbering from
        // the style show through again.
        props.numbering = NumRef{0, 0};
      }
      props.indent_left.reset();
      props.indent_first.reset();
      props.indent_left_chars.reset();
      props.indent_first_chars.reset();
    } else {
      // A nested empty item moves out one level per call, so level 2 becomes level 1, and no
      // paragraph is added.
      props.numbering = NumRef{numbering->num, static_cast<std::uint8_t>(numbering->level - 1)};
    }
    p.renew_rev();
    return pos;
  }
  // These values are taken before the split, which changes the paragraph `found` points to. An
  // empty paragraph counts as being at its end.
  const bool at_end = pos.off >= found->text.size();
  const std::optional<std::string> style = found->props->style;
  const auto old_ins = found->mark->ins;
  const auto old_del = found->mark->del;
  auto split = state().document.split_paragraph(pos);
  if (!split) return std::unexpected(edit_failure(split.error()));
  if (at_end && style) {
    // Only a break at the end moves on to the style's `next`, as from a heading to body text.
    // Direct numbering is dropped so that the new style decides it.
    if (const Style* st = state().document.styles->get(*style); st && st->next && *st->next != *style) {
      auto second = state().document.paragraph_at_or_err(*split);
      if (!second) return std::unexpected(edit_failure(second.error()));
      ParaProps& props = (*second)->props.mut();
      props.style = *st->next;
      props.numbering.reset();
      (*second)->mark = CharProps{};
    }
  }
  if (state().document.settings.track_changes) {
    // The first part's mark is the new break and gets the insertion; the second part ends where
    // the old paragraph did and takes over its tracked state.
    const std::uint32_t rev = revision_id(RevisionKind::insert);
    auto first = state().document.paragraph_at_or_err(pos);
    if (!first) return std::unexpected(edit_failure(first.error()));
    (*first)->mark.mut().ins = rev;
    auto second = state().document.paragraph_at_or_err(*split);
    if (!second) return std::unexpected(edit_failure(second.error()));
    CharProps mark = *(*second)->mark;
    mark.ins = old_ins;
    mark.del = old_del;
    (*second)->mark = mark;
  } else {
    // Untracked, the mark the break makes is no tracked change, whatever
    // the text around it: at the end of a paragraph it ends the new one
    // (the old mark stays where it was), elsewhere the first part.
    auto first = state().document.paragraph_at_or_err(pos);
    if (!first) return std::unexpected(edit_failure(first.error()));
    const auto set_marks = [](Paragraph& p, std::optional<std::uint32_t> ins, std::optional<std::uint32_t> del) {
      if (p.mark->ins == ins && p.mark->del == del) return;
      CharProps mark = *p.mark;
      mark.ins = ins;
      mark.del = del;
      p.mark = mark;
      p.renew_rev();
    };
    // If the old mark had insertion 3, a break at the end leaves 3 on the first paragraph and none
    // on the second; a break in the middle does the reverse.
    set_marks(**first, at_end ? old_ins : std::nullopt, at_end ? old_del : std::nullopt);
    auto second = state().document.paragraph_at_or_err(*split);
    if (!second) return std::unexpected(edit_failure(second.error()));
    set_marks(**second, at_end ? std::nullopt : old_ins, at_end ? std::nullopt : old_del);
  }
  return *split;
}

// The character properties are read before the selection is deleted, while the caret's
// surroundings still exist. Empty text still deletes the selection. `typing` false drops the
// symbol font and keeps breaks from ending a list on an empty item.
std::expected<void, SessionError> Session::insert_text(std::string_view text, bool typing) {
  CharProps props = caret_char_props();
  if (state().selection.collapsed()) {
    const Pos moved = state().document.skip_field_ends(state().selection.focus);
    state().selection = Selection::collapsed_at(moved);
  }
  auto over_controls = prepare_typing_in_controls(*this);
  if (!over_controls) return std::unexpected(over_controls.error());
  if (*over_controls) props = **over_controls;
  if (!typing) props.sym_font.reset();
  if (auto r = delete_selection(); !r) return std::unexpected(r.error());
  // Properties taken from neighbouring text may carry its tracked state; without these resets new
  // text beside a deletion would be born deleted.
  props.fmt_change = {};
  props.rtl.reset();
  props.del.reset();
  if (state().document.settings.track_changes) props.ins = revision_id(RevisionKind::insert);
  else props.ins.reset();
  Pos at = state().selection.focus;
  const std::vector<std::string> pieces = typed_pieces(text);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) {
      auto broken = break_paragraph(at, typing);
      if (!broken) return std::unexpected(broken.error());
      at = *broken;
    }
    // The break was already made above, so a lone carriage return only splits the paragraph.
    if (pieces[i].empty()) continue;
    const Paragraph* before = state().document.paragraph_at(at);
    bool open = false;
    if (before) {
      // Must be judged before the insertion, on the old text. A paragraph without letters and not
      // yet right-to-left, directly or by style, takes its direction from what is inserted; one
      // with letters keeps its own.
      open = !before->props->bidi && !state().document.styles->effective_para_props(*before->props, nullptr).bidi &&
             !has_letter(before->text);
    }
    auto r = state().document.insert_text(at, pieces[i], props);
    if (!r) return std::unexpected(edit_failure(r.error()));
    if (open) {
      auto para = state().document.paragraph_at_or_err(at);
      if (para && starts_rtl((*para)->text)) {
        (*para)->props.mut().bidi = true;
        (*para)->renew_rev();
      }
    }
    at = *r;
  }
  state().selection = Selection::collapsed_at(at);
  state().goal_x.reset();
  return {};
}

}  // namespace tavix::word
