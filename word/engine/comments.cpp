// Comments: where they are anchored, which one the caret is in, the next
// free id and moving from comment to comment (word/engine/session.h).
#include <algorithm>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

namespace {

// The comment markers of a paragraph in text order: (offset, id, is start).
struct CommentMarker {
  std::uint64_t off = 0;
  std::uint32_t id = 0;
  bool start = false;
};

// Relies on `object_offsets` giving the offsets in the same order as `objects`; the loop stops at
// the shorter of the two. Objects other than comment markers are passed over.
std::vector<CommentMarker> comment_markers_of(const Paragraph& p) {
  std::vector<CommentMarker> out;
  if (p.objects.empty()) return out;
  const std::vector<std::size_t> offsets = p.object_offsets();
  for (std::size_t n = 0; n < offsets.size() && n < p.objects.size(); ++n) {
    if (const auto* cs = p.objects[n].as<InlineObject::CommentStart>()) {
      out.push_back({offsets[n], cs->id, true});
    } else if (const auto* ce = p.objects[n].as<InlineObject::CommentEnd>()) {
      out.push_back({offsets[n], ce->id, false});
    }
  }
  return out;
}

}  // namespace

std::vector<Session::CommentAnchor> Session::comment_anchors() const {
  std::vector<CommentAnchor> out;
  const std::vector<IndexPath> paths = state().document.paragraph_paths(StoryRef::body());
  // A comment on a point of the text (files often mark one by its
  // reference alone) stands where its end marker is.
  std::set<std::uint32_t> started;
  // A full pass of its own, because the second pass must know about every start marker in the body
  // before it can tell whether an end marker stands alone.
  for (const IndexPath& path : paths)
    if (const Paragraph* p = state().document.paragraph_at_path(StoryRef::body(), path))
      for (const CommentMarker& m : comment_markers_of(*p))
        if (m.start) started.insert(m.id);
  std::set<std::uint32_t> placed;
  for (const IndexPath& path : paths) {
    const Paragraph* p = state().document.paragraph_at_path(StoryRef::body(), path);
    if (!p) continue;
    for (const CommentMarker& m : comment_markers_of(*p)) {
      if (!m.start && started.contains(m.id)) continue;
      // The first usable marker of an id wins, so a repeated marker does not list the comment
      // twice.
      if (!placed.insert(m.id).second) continue;
      out.push_back({m.id, std::make_pair(path, m.off)});
    }
  }
  // Comments with no marker in the body still get an entry, after the placed ones and without a
  // position. `go_to_comment` skips these.
  for (const auto& [id, comment] : state().document.comments) {
    if (!placed.contains(id)) out.push_back({id, std::nullopt});
  }
  return out;
}

// Replays the markers of the caret's own paragraph up to the caret and returns the comment opened
// last. With 1 starting at 0, 2 starting at 3 and 2 ending at 6, a caret at 4 gives 2. A caret at
// 6 gives 1, since markers at the caret's own offset count as passed.
std::optional<std::uint32_t> Session::open_comment_at_caret() const {
  const Paragraph* p = state().document.paragraph_at(state().selection.focus);
  if (!p) return std::nullopt;
  std::vector<std::uint32_t> open;
  for (const CommentMarker& m : comment_markers_of(*p)) {
    if (m.off > state().selection.focus.off) break;
    if (m.start) {
      open.push_back(m.id);
    } else {
      std::erase(open, m.id);
    }
  }
  if (open.empty()) return std::nullopt;
  return open.back();
}

std::optional<std::uint32_t> Session::comment_at_caret() const {
  if (auto open = open_comment_at_caret()) return open;
  const Paragraph* p = state().document.paragraph_at(state().selection.focus);
  if (!p) return std::nullopt;
  const std::vector<CommentMarker> markers = comment_markers_of(*p);
  if (markers.empty()) return std::nullopt;
  // With no comment open at the caret, the paragraph's first marker decides, whether it is a start
  // or an end and even if it lies after the caret.
  return markers.front().id;
}

std::expected<std::uint32_t, SessionError> Session::next_comment_id() const {
  if (state().document.comments.empty()) return 0u;
  // The comments are kept in ascending id order, so the last key is the largest. Ids 0, 1 and 5
  // give 6: gaps are filled only when the largest id leaves no room above it.
  const std::uint32_t largest = state().document.comments.rbegin()->first;
  if (largest != UINT32_MAX) return largest + 1;
  std::uint32_t want = 0;
  for (const auto& [id, comment] : state().document.comments) {
    // The first id that differs from the running count marks a gap: 0, 1 and 4294967295 give 2.
    if (id != want) return want;
    // Stops before the increment would wrap round to 0.
    if (want == UINT32_MAX) break;
    ++want;
  }
  return std::unexpected(SessionError::failed("no free comment id"));
}

// A positive direction goes to the next comment, zero or a negative one to the previous, wrapping
// round at either end. The comparisons are strict, so a caret standing on a comment moves off it.
// With no placed comment the selection stays as it was.
JsonValue Session::go_to_comment(int direction) {
  std::vector<Pos> places;
  for (const CommentAnchor& a : comment_anchors()) {
    if (a.at) places.push_back(Pos{StoryRef::body(), a.at->first, a.at->second});
  }
  if (!places.empty()) {
    const Pos& caret = state().selection.focus;
    std::optional<Pos> chosen;
    if (direction > 0) {
      for (const Pos& p : places) {
        if (compare_pos(p, caret) > 0) {
          chosen = p;
          break;
        }
      }
      if (!chosen) chosen = places.front();
    } else {
      for (auto it = places.rbegin(); it != places.rend(); ++it) {
        if (compare_pos(*it, caret) < 0) {
          chosen = *it;
          break;
        }
      }
      if (!chosen) chosen = places.back();
    }
    state().selection = Selection::collapsed_at(*chosen);
  }
  return selection_value();
}

}  // namespace tavix::word
