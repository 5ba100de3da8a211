// Tracked moves: a tracked cut of a whole sentence or paragraph becomes the
// source of a move, and the paste of the same text its destination; both
// revisions then carry one move name, so that accepting or rejecting one
// half does the same to the other.
#include <algorithm>

#include "common/text/white_space.h"
#include "word/engine/detail/paste.h"
#include "word/engine/detail/orderings.h"
#include "word/engine/detail/search.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// Pairs a tracked cut with a later paste and resolves the pair together. cut_as_tracked_move marks
// the selection as deleted and leaves a pending note in the session state; take_tracked_move uses
// that note up, gives the deletion a move name and adds an insertion revision with the same name.
// For accepting or rejecting, move_names_in_range gives the names a range touches and
// resolve_move_partners settles the content carrying them in the document's stories. The link from
// text to name is an index into doc.revisions, and an index that is absent or out of range counts
// as no move.
bool has_move(const Document& doc, const std::optional<std::uint32_t>& r) {
  return r && *r < doc.revisions.size() && doc.revisions[*r].move_name.has_value();
}

}  // namespace

// "Go now. " counts, while "Stop." doesn't, since it has one piece only. A line break anywhere is
// enough by itself, as the text then holds a paragraph end. The suffix lengths are UTF-8 bytes:
// two for the no-break space, three for the curly quotes.
bool is_whole_sentence(std::string_view text) {
  std::string_view t = text;
  for (;;) {
    if (t.ends_with(' ')) t.remove_suffix(1);
    else if (t.ends_with("\u00A0")) t.remove_suffix(2);
    else break;
  }
  if (t.empty()) return false;
  if (t.find('\n') != std::string_view::npos) return true;
  for (;;) {
    if (t.ends_with("\u2019") || t.ends_with("\u201D")) t.remove_suffix(3);
    else if (t.ends_with('"') || t.ends_with('\'') || t.ends_with(')')) t.remove_suffix(1);
    else break;
  }
  if (t.empty()) return false;
  if (!(t.ends_with('.') || t.ends_with('!') || t.ends_with('?') || t.ends_with("\u2026"))) return false;
  // At least two pieces separated by white space.
  std::size_t pieces = 0;
  utf8::for_each_token(t, [&pieces](std::string_view) { return ++pieces < 2; });
  return pieces >= 2;
}

// False means that nothing was changed and the cut isn't a move. The clipboard must already hold
// the cut text, as the sentence test reads it from there.
std::expected<bool, SessionError> cut_as_tracked_move(Session& s) {
  const Settings& settings = s.state().document.settings;
  const auto [start, end] = s.state().selection.ordered();
  if (!settings.track_changes || !settings.track_moves || start.story != end.story || start == end) return false;
  if (!is_whole_sentence(s.state().clipboard.text)) return false;
  s.state().document.revisions.push_back(Revision{RevisionKind::remove, s.user_name(), now_utc_iso8601(), std::nullopt});
  const auto index = static_cast<std::uint32_t>(s.state().document.revisions.size() - 1);
  auto at = s.mark_range_deleted(start, end, index);
  if (!at) return std::unexpected(at.error());
  s.state().selection = Selection::collapsed_at(*at);
  // If no text or mark ended up with the new revision, there is no source to pair with, and no
  // note is left.
  if (revision_in_use(s.state().document, index)) {
    s.state().pending_move = index;
    s.state().pending_move_note = PendingMoveNote{s.state().clipboard.text, s.user_name(), index};
  }
  return true;
}

std::optional<std::uint32_t> take_tracked_move(Session& s, const Fragment& fragment) {
  std::optional<PendingMoveNote> note = std::move(s.state().pending_move_note);
  const std::optional<std::uint32_t> pending = s.state().pending_move;
  // Both fields are cleared before any check, so a paste that doesn't match also ends the pending
  // move.
  s.state().pending_move_note.reset();
  s.state().pending_move.reset();
  if (!note || !pending || *pending != note->revision) return std::nullopt;
  if (!s.state().document.settings.track_moves || note->author != s.user_name()) return std::nullopt;
  if (fragment_text(fragment) != note->text) return std::nullopt;
  const std::uint32_t r = note->revision;
  if (!revision_in_use(s.state().document, r) || r >= s.state().document.revisions.size()) return std::nullopt;
  {
    const Revision& rev = static_cast<const SharedVec<Revision>&>(s.state().document.revisions)[r];
    if (rev.kind != RevisionKind::remove || rev.move_name) return std::nullopt;
  }
  std::set<std::string> used;
  const SharedVec<Revision>& revisions = s.state().document.revisions;
  for (std::size_t i = 0; i < revisions.size(); ++i) {
    if (revisions[i].move_name) used.insert(*revisions[i].move_name);
  }
  std::string name;
  // Takes the lowest free number: with move1 and move3 in use, the name is move2.
  for (std::uint64_t n = 1;; ++n) {
    name = "move" + std::to_string(n);
    if (!used.contains(name)) break;
  }
  s.state().document.revisions[r].move_name = name;
  // The insertion gets the deletion's date, so the two halves agree in it.
  const std::string date = s.state().document.revisions[r].date;
  s.state().document.revisions.push_back(Revision{RevisionKind::insert, s.user_name(), date, name});
  return static_cast<std::uint32_t>(s.state().document.revisions.size() - 1);
}

bool revision_in_use(const Document& doc, std::uint32_t index) {
  const std::vector<StoryRef> stories = doc.story_list();
  return revision_id_in_use(doc, stories, index);
}

std::set<std::string> move_names_in_range(const Document& doc, const Pos& a, const Pos& b,
                                          const std::optional<IndexPath>& mark_path) {
  const auto [start, end] = Pos::ordered(a, b);
  std::set<std::string> out;
  const auto add = [&](const std::optional<std::uint32_t>& r) {
    if (has_move(doc, r)) out.insert(*doc.revisions[*r].move_name);
  };
  for (const IndexPath& path : doc.paragraphs_in_range(start, end)) {
    const Paragraph* p = doc.paragraph_at_path(start.story, path);
    if (!p) continue;
    const std::uint64_t from = path == start.path ? start.off : 0;
    const std::uint64_t to = path == end.path ? end.off : p->text.size();
    std::uint64_t pos = 0;
    for (const Run& run : p->runs) {
      const std::uint64_t ra = pos, rb = pos + run.len;
      pos = rb;
      // An empty range at offset 5 touches both a run 0-5 and a run 5-9, while the range 5-9
      // leaves the first out.
      const bool overlaps = from == to ? (ra <= from && from <= rb) : (ra < to && from < rb);
      if (!overlaps) continue;
      add(run.props->ins);
      add(run.props->del);
    }
    // The last paragraph's mark lies beyond the end of the range, so it counts only if mark_path
    // names that paragraph.
    const bool counts = path != end.path || (mark_path && *mark_path == path);
    if (counts) {
      add(p->mark->ins);
      add(p->mark->del);
    }
  }
  return out;
}

std::expected<void, SessionError> resolve_move_partners(Session& s, const std::set<std::string>& names, bool accept) {
  if (names.empty()) return {};
  const auto in_move = [&](const std::optional<std::uint32_t>& r) {
    if (!r || *r >= s.state().document.revisions.size()) return false;
    const Revision& rev = static_cast<const SharedVec<Revision>&>(s.state().document.revisions)[*r];
    return rev.move_name && names.contains(*rev.move_name);
  };
  for (StoryRef story : s.state().document.story_list()) {
    std::vector<IndexPath> paths = s.state().document.paragraph_paths(story);
    // Paragraphs are taken last to first, so that joining one with its successor leaves the paths
    // still to come valid.
    for (std::size_t k = paths.size(); k-- > 0;) {
      const Paragraph* seen = s.state().document.paragraph_at_path(story, paths[k]);
      if (!seen) continue;
      const std::vector<MovedRunRange> pieces = moved_run_ranges(seen->runs, 0, s.state().document, names);
      const bool mark_ins = in_move(seen->mark->ins), mark_del = in_move(seen->mark->del);
      if (pieces.empty() && !mark_ins && !mark_del) continue;
      auto para = s.state().document.paragraph_at_or_err(story, paths[k]);
      if (!para) return std::unexpected(SessionError::from_edit(para.error()));
      Paragraph& p = **para;
      // Backwards too: with pieces 2-5 and 8-10, deleting 8-10 first leaves the offsets 2-5 right.
      for (std::size_t i = pieces.size(); i-- > 0;) {
        const MovedRunRange& piece = pieces[i];
        std::expected<void, EditError> r;
        if (accept) {
          r = piece.deletion ? p.delete_range(piece.start, piece.end)
                             : p.format_range(piece.start, piece.end, [](CharProps& c) { clear_revision_marks(c, true, false); });
        } else {
          r = piece.insertion ? p.delete_range(piece.start, piece.end)
                              : p.format_range(piece.start, piece.end, [](CharProps& c) { clear_revision_marks(c, false, true); });
        }
        if (!r) return std::unexpected(SessionError::from_edit(r.error()));
      }
      if (!pieces.empty()) p.renew_rev();
      if (!mark_ins && !mark_del) continue;
      // A mark goes, and its paragraph joins the next, if an accepted move deletes it, if a
      // rejected move inserted it, or either way if it carries both.
      const bool join = (mark_del && accept) || (mark_del && mark_ins) || (mark_ins && !mark_del && !accept);
      if (join) {
        auto joined = s.join_next_paragraph(story, paths[k]);
        if (!joined) return std::unexpected(joined.error());
        // Without a join the paragraph stays, and its mark is cleared of the move below.
        if (*joined) continue;
      }
      auto again = s.state().document.paragraph_at_or_err(story, paths[k]);
      if (!again) return std::unexpected(SessionError::from_edit(again.error()));
      CharProps& mark = (*again)->mark.mut();
      if (mark_ins) mark.ins.reset();
      if (mark_del) mark.del.reset();
      (*again)->renew_rev();
    }
  }
  return {};
}

// The revision list alone isn't proof, as a named revision may no longer be used by any text; it
// serves as a quick way out before the walk over the body.
bool has_move_revisions(const Document& doc) {
  const SharedVec<Revision>& revisions = doc.revisions;
  if (std::none_of(revisions.begin(), revisions.end(), [](const Revision& r) { return r.move_name.has_value(); })) {
    return false;
  }
  bool found = false;
  for (const SharedBlock& h : doc.body) {
    Block::for_each_paragraph(*h, [&](const Paragraph& p) {
      // Once one is found, the remaining paragraphs of the block are passed over without a look.
      if (found) return;
      if (has_move(doc, p.mark->ins) || has_move(doc, p.mark->del)) found = true;
      for (const Run& run : p.runs) {
        if (has_move(doc, run.props->ins) || has_move(doc, run.props->del)) found = true;
      }
    });
    if (found) return true;
  }
  return false;
}

}  // namespace tavix::word
