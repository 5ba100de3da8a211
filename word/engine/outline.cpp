// The outline view's session routines: the selected body blocks, the
// collapsed headings the commands work on (with an active show level folded
// in), heading levels given to the selection, moving blocks with their
// hidden content, and the upkeep after every command that keeps collapse
// marks on their headings and the caret out of hidden paragraphs.
#include <algorithm>
#include <limits>
#include <cstdlib>

#include "word/engine/detail/outline_view.h"
#include "word/engine/detail/paragraphs.h"
#include "word/engine/detail/search.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/layout/outline.h"

namespace tavix::word {

namespace outline_view {

// Lets a collapse mark find its heading again after blocks have moved. Blocks that aren't
// paragraphs have no hash.
std::optional<std::uint64_t> block_text_hash(const Document& doc, std::uint64_t block) {
  if (block >= doc.body.size()) return std::nullopt;
  const Paragraph* p = doc.body[block]->para();
  if (!p) return std::nullopt;
  return layout::text_fingerprint(p->text);
}

// The end is exclusive: the blocks under heading i are i + 1 up to but not including the result.
std::uint64_t subtree_end(const std::vector<std::uint8_t>& levels, std::uint64_t i) {
  return layout::outline_section_end(levels, i).first;
}

std::vector<std::uint8_t> hidden_flags(const std::vector<std::uint8_t>& levels, const std::set<std::uint64_t>& collapsed,
                                       std::uint8_t show_level) {
  return layout::outline_hidden_blocks(levels, layout::OutlineViewState{collapsed, show_level});
}

std::set<std::uint64_t> stored_set(const OutlineState& o) {
  std::set<std::uint64_t> out;
  for (const auto& entry : o.collapsed) out.insert(entry.first);
  return out;
}

// Pairs each collapsed block with the hash of its present text, so call it after the edit that
// decides the indexes. Blocks without a hash are dropped. The set's order keeps the list sorted,
// as refresh_outline expects when it compares.
void store_set(Session& s, const std::set<std::uint64_t>& set) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
  for (const std::uint64_t i : set) {
    if (auto h = block_text_hash(s.state().document, i)) out.emplace_back(i, *h);
  }
  s.state().view.outline.collapsed = std::move(out);
  s.invalidate_layout();
}

}  // namespace outline_view

using namespace outline_view;

// The range includes both ends. Only the first path step counts, so a selection inside a table
// gives the table's block.
std::optional<std::pair<std::uint32_t, std::uint32_t>> Session::selected_body_range() const {
  const auto [start, end] = state().selection.ordered();
  if (!start.story.is_body() || !end.story.is_body() || start.path.empty() || end.path.empty()) return std::nullopt;
  std::uint32_t first = start.path.front(), last = end.path.front();
  // A selection that stops at the very start of a block doesn't include that block: from block 3
  // to offset 0 of block 6 gives 3 to 5.
  if (last > first && end.off == 0 && end.path.size() == 1) --last;
  return std::pair{first, last};
}

// Not a plain getter: an active show level is turned into collapse marks on single headings and
// then reset to 0. The new marks exist only in the returned set, so a caller has to write them
// back with store_set or the view loses that folding.
std::set<std::uint64_t> Session::outline_collapsed_set() {
  std::set<std::uint64_t> set = stored_set(state().view.outline);
  const std::uint8_t show = state().view.outline.show_level;
  if (show >= 1 && show <= 9) {
    const std::vector<std::uint8_t> levels = layout::outline_block_levels(state().document);
    const std::vector<std::uint8_t> hidden = hidden_flags(levels, set, show);
    std::set<std::uint64_t> folded = set;
    for (std::uint64_t i = 0; i < levels.size(); ++i) {
      // Only a heading that is itself visible at this show level can take a mark.
      if (levels[i] > show || hidden[i]) continue;
      const std::uint64_t end = subtree_end(levels, i);
      if (end <= i + 1) continue;
      bool all_hidden = true;
      // A heading counts as folded only when nothing under it shows. For levels 1, 2, 3 with just
      // the last hidden, block 1 gets the mark, while block 0 doesn't because block 1 is visible
      // under it.
      for (std::uint64_t j = i + 1; j < end && all_hidden; ++j) all_hidden = hidden[j] != 0;
      if (all_hidden) folded.insert(i);
    }
    set = std::move(folded);
    state().view.outline.show_level = 0;
    invalidate_layout();
  }
  return set;
}

// Lists the headings concealed under collapsed headings in the selection, with their levels, so
// that a command can include them. It works from the stored marks, and a show level without any
// marks gives an empty list.
std::vector<std::pair<std::uint32_t, std::uint8_t>> Session::hidden_headings_in_selection() const {
  std::vector<std::pair<std::uint32_t, std::uint8_t>> out;
  if (state().view.mode != ViewMode::Outline || state().view.outline.collapsed.empty()) return out;
  const auto range = selected_body_range();
  if (!range) return out;
  const std::vector<std::uint8_t> levels = layout::outline_block_levels(state().document);
  const std::set<std::uint64_t> set = stored_set(state().view.outline);
  const std::vector<std::uint8_t> hidden = hidden_flags(levels, set, state().view.outline.show_level);
  std::set<std::uint32_t> seen;
  for (const std::uint64_t h : set) {
    if (h < range->first || h > range->second || h >= levels.size()) continue;
    for (std::uint64_t j = h + 1; j < subtree_end(levels, h); ++j) {
      // Levels above 9 are body text. When a collapsed heading lies within another one, both reach
      // the same blocks, and seen keeps the second visit from listing them again.
      if (levels[j] <= 9 && hidden[j] && seen.insert(static_cast<std::uint32_t>(j)).second) {
        out.emplace_back(static_cast<std::uint32_t>(j), levels[j]);
      }
    }
  }
  return out;
}

CommandResult Session::set_outline_level(bool heading, std::uint8_t level) {
  const auto [start, end] = state().selection.ordered();
  const std::vector<IndexPath> paths = state().document.paragraphs_in_range(start, end);
  if (paths.empty()) return std::unexpected(SessionError::failed("select paragraphs to change their level"));
  // The style has to exist before paragraphs refer to it. Level 0 is raised to 1, and without
  // heading the paragraphs lose their style altogether.
  const std::optional<std::string> style =
      heading ? std::optional(ensure_heading_style(*this, std::clamp<std::uint32_t>(level, 1, 9))) : std::nullopt;
  for (const IndexPath& path : paths) {
    auto p = state().document.paragraph_at_or_err(start.story, path);
    if (!p) return std::unexpected(SessionError::from_edit(p.error()));
    ParaProps& props = (*p)->props.mut();
    props.style = style;
    // An outline level set directly on the paragraph would hide the one from the new style.
    props.outline_level.reset();
    (*p)->renew_rev();
  }
  return selection_value();
}

// The show level replaces the single marks, so headings collapsed or opened by hand before are
// forgotten.
CommandResult Session::show_outline_level(std::uint8_t level) {
  state().view.outline.show_level = level;
  state().view.outline.collapsed.clear();
  invalidate_layout();
  return JsonValue{{"showLevel", level}};
}

// An empty result means that the outline rules don't apply, because of the view mode or a
// selection not on top-level body paragraphs. An error means that they do apply but the move can't
// be done. All checks come before the rotate, so a refused move leaves the blocks in place.
std::optional<CommandResult> Session::move_outline_group(bool up) {
  if (state().view.mode != ViewMode::Outline) return std::nullopt;
  const auto [start, end] = state().selection.ordered();
  if (!start.story.is_body() || !end.story.is_body() || start.path.size() != 1 || end.path.size() != 1) {
    return std::nullopt;
  }
  const auto range = selected_body_range();
  if (!range) return std::nullopt;
  const std::vector<std::uint8_t> levels = layout::outline_block_levels(state().document);
  const std::vector<std::uint8_t> hidden = hidden_flags(levels, stored_set(state().view.outline), state().view.outline.show_level);
  const std::uint64_t n = levels.size();
  const std::uint64_t first = range->first;
  // Extended below over the hidden blocks that follow, so that a collapsed heading takes its
  // content along.
  std::uint64_t last = range->second;
  if (last >= n) return CommandResult(std::unexpected(SessionError::failed("bad range")));
  while (last + 1 < n && hidden[last + 1]) ++last;
  std::uint64_t lo = 0, hi = 0, mid = 0;  // rotate [lo, hi) so that `mid` comes first
  std::int64_t shift = 0;
  if (up) {
    std::optional<std::uint64_t> p;
    // Finds the nearest visible block above; the hidden ones between it and the selection belong
    // to it and are passed together. If block 2 hides 3 and 4 and blocks 5 and 6 are selected, lo
    // is 2, mid 5, hi 7 and shift -3.
    for (std::uint64_t j = first; j-- > 0;) {
      if (!hidden[j]) {
        p = j;
        break;
      }
    }
    if (!p) return CommandResult(std::unexpected(SessionError::failed("already at the top")));
    lo = *p;
    mid = first;
    hi = last + 1;
    shift = -static_cast<std::int64_t>(first - *p);
  } else {
    if (last + 1 >= n) return CommandResult(std::unexpected(SessionError::failed("already at the bottom")));
    // Going down, the next visible block is passed together with its hidden content. With blocks 2
    // to 4 moving past block 5, which hides 6, j is 6 and shift is 2, so the group lands on 4 to
    // 6.
    std::uint64_t j = last + 1;
    while (j + 1 < n && hidden[j + 1]) ++j;
    lo = first;
    mid = last + 1;
    hi = j + 1;
    shift = static_cast<std::int64_t>(j - last);
  }
  if (hi > state().document.body.size()) return CommandResult(std::unexpected(SessionError::failed("bad range")));
  // The check covers the blocks being passed as well as the moved ones, since either would carry
  // the break to another place.
  for (std::uint64_t i = lo; i < hi; ++i) {
    const Paragraph* p = state().document.body[i]->para();
    if (p && p->section) {
      return CommandResult(std::unexpected(SessionError::failed("paragraphs don't move across a section break")));
    }
  }
  // The collapse marks keep their old indexes here; refresh_outline finds the headings again by
  // their text.
  std::rotate(state().document.body.begin() + static_cast<std::ptrdiff_t>(lo), state().document.body.begin() + static_cast<std::ptrdiff_t>(mid),
              state().document.body.begin() + static_cast<std::ptrdiff_t>(hi));
  const std::uint64_t new_first = static_cast<std::uint64_t>(static_cast<std::int64_t>(first) + shift);
  const std::uint64_t new_last = static_cast<std::uint64_t>(static_cast<std::int64_t>(last) + shift);
  // Positions inside the group move with it. The other case is a selection end at the start of the
  // block after the group: it goes to the block now following the group, or to the end of the
  // group's last block when none follows.
  auto map = [&](const Pos& p) {
    const std::uint64_t b = p.path.front();
    if (b >= first && b <= last) {
      Pos out = p;
      // A negative shift wraps around as unsigned, and the addition wraps back: 5 plus the cast of
      // -3 is 2.
      out.path.front() = static_cast<std::uint32_t>(b + static_cast<std::uint64_t>(shift));
      return state().document.clamp_position(out);
    }
    if (new_last + 1 < state().document.body.size()) {
      return state().document.clamp_position(Pos::body_start_of_block(static_cast<std::uint32_t>(new_last + 1), 0));
    }
    const Paragraph* lp = state().document.body[new_last]->para();
    return state().document.clamp_position(
        Pos::body_start_of_block(static_cast<std::uint32_t>(new_last), lp ? lp->text.size() : 0));
  };
  (void)new_first;
  state().selection = Selection{map(state().selection.anchor), map(state().selection.focus)};
  state().goal_x.reset();
  return CommandResult(selection_value());
}

// Moves the collapse marks to where their headings are now, then takes a caret out of hidden text.
// The marks come first because they decide what is hidden; before only tells which way the caret
// was going.
void Session::refresh_outline(const Selection& before) {
  if (!state().view.outline.collapsed.empty()) {
    const std::vector<std::uint8_t> levels = layout::outline_block_levels(state().document);
    std::vector<std::optional<std::uint64_t>> hashes(levels.size());
    for (std::uint64_t i = 0; i < levels.size(); ++i) hashes[i] = block_text_hash(state().document, i);
    // Each heading can take one mark, so two headings with the same text don't end up sharing one.
    std::set<std::uint64_t> used;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> kept;
    auto is_heading = [&](std::uint64_t i) { return i < levels.size() && levels[i] <= 9; };
    for (const auto& [i, hash] : state().view.outline.collapsed) {
      std::optional<std::uint64_t> at;
      if (is_heading(i) && !used.contains(i) && hashes[i] == hash) {
        at = i;
      } else {
        // The nearest free heading that still reads the same.
        constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
        const auto [distance, nearest] =
            nearest_marked_position(0, levels.size(), levels, used, hashes, hash, i, {kNone, 0});
        if (distance != kNone) at = nearest;
        // Nothing else reads the same, so the heading's own text was probably edited and the mark
        // stays at its index. This has to come after the search, or a mark would stick to whatever
        // heading took the old place.
        if (!at && is_heading(i) && !used.contains(i)) at = i;
      }
      if (!at) continue;
      used.insert(*at);
      // The hash is taken anew, so an edited heading is recognised by its current text next time.
      kept.emplace_back(*at, hashes[*at].value_or(0));
    }
    // Marks that found a new place can be out of order, which would make an unchanged set look
    // different in the comparison below.
    std::sort(kept.begin(), kept.end());
    if (kept != state().view.outline.collapsed) {
      state().view.outline.collapsed = std::move(kept);
      invalidate_layout();
    }
  }
  if (state().view.mode != ViewMode::Outline || !state().selection.collapsed() || !state().selection.focus.story.is_body() ||
      state().selection.focus.path.empty()) {
    return;
  }
  const std::vector<std::uint8_t> levels = layout::outline_block_levels(state().document);
  const std::vector<std::uint8_t> hidden = hidden_flags(levels, stored_set(state().view.outline), state().view.outline.show_level);
  const std::uint64_t b = state().selection.focus.path.front();
  if (b >= hidden.size() || !hidden[b]) return;
  // The caret needs text to stand in, so visible blocks such as tables are passed over.
  auto shown_paragraph = [&](std::uint64_t i) { return !hidden[i] && state().document.body[i]->para() != nullptr; };
  std::optional<Pos> forward, backward;
  for (std::uint64_t j = b + 1; j < hidden.size(); ++j) {
    if (shown_paragraph(j)) {
      forward = Pos::body_start_of_block(static_cast<std::uint32_t>(j), 0);
      break;
    }
  }
  for (std::uint64_t j = b; j-- > 0;) {
    if (shown_paragraph(j)) {
      backward = Pos::body_start_of_block(static_cast<std::uint32_t>(j), state().document.body[j]->para()->text.size());
      break;
    }
  }
  // A caret that went backwards lands at the end of the visible paragraph before, otherwise at the
  // start of the next one, so arrow keys step over hidden text. If that side has none, the other
  // is used.
  const bool moved_back = compare_pos(before.focus, state().selection.focus) > 0;
  std::optional<Pos> chosen = moved_back ? (backward ? backward : forward) : (forward ? forward : backward);
  if (chosen) state().selection = Selection::collapsed_at(state().document.clamp_position(*chosen));
}

}  // namespace tavix::word
