// Content controls in stories: markers of block lists, their pairing into
// ranges, the control at a position, and the removal of markers.
#include <algorithm>

#include "word/doc/detail/controls.h"
#include "word/doc/detail/objects.h"
#include "word/doc/orderings.h"

namespace tavix::word {

namespace {

// Deepest nesting of tables that the walks below still read. A story's own block list is level 0
// and the checks use `>`, so lists at levels 0 to 16 are read and those at 17 and beyond are
// skipped whole. It also bounds the recursion.
constexpr std::uint32_t kMaxDepth = 16;
// Upper bound on the end markers made for one table. The close count is a bare number, so without
// a bound a large value would turn into as many markers: a count of 50000 yields 10000 here.
constexpr std::uint32_t kMaxCloses = 10000;

// Saturates instead of wrapping, so an index beyond 32 bits becomes 0xFFFFFFFF and cannot pass for
// a small one.
std::uint32_t index32(std::size_t i) { return i > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(i); }

const ContentControl* control_of(const detail::ControlStart& cs) { return cs.control.get(); }

// Strict document order: the path decides, and the offset counts only between equal paths. Equal
// positions give false, so callers write "at or before" as a negated call with the arguments
// swapped.
bool pos_before(const IndexPath& pa, std::uint64_t oa, const IndexPath& pb, std::uint64_t ob) {
  const int c = compare_paths(pa, pb);
  return c != 0 ? c < 0 : oa < ob;
}

}  // namespace

// Lists the markers of this one block list in document order, without entering table cells. That
// order is what pair_control_markers relies on. The control pointers are borrowed from the blocks,
// so the result must not outlive them.
std::vector<ControlMarker> collect_control_markers(const BlockList& blocks) {
  std::vector<ControlMarker> out;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::uint32_t bi = index32(i);
    if (const Table* t = blocks[i]->table()) {
      // A table's starts go in before its ends, so an end on the same table closes that table's
      // last start. With two starts and one close, the second start is paired and the first stays
      // open for a later block.
      for (std::size_t k = 0; k < t->controls.open.size(); ++k) {
        out.push_back({ControlMarker::Kind::TableStart, false, 0, t->controls.open[k].get(), bi, index32(k)});
      }
      const std::uint32_t closes = std::min(t->controls.close, kMaxCloses);
      // A table's closes are only counted, so these ends have no control, no offset and no index
      // of their own.
      for (std::uint32_t k = 0; k < closes; ++k) out.push_back({ControlMarker::Kind::End, false, 0, nullptr, bi, 0});
      continue;
    }
    const Paragraph& p = *blocks[i]->para();
    if (!detail::has_control_markers(p)) continue;
    const std::vector<std::uint64_t> offsets = detail::marker_offsets(p.text);
    // The n-th object marker in the text belongs to objects[n]. Fields and other objects also take
    // up an n, so they are passed over but still counted. The loop stops at the shorter of the two
    // lists.
    for (std::size_t n = 0; n < offsets.size() && n < p.objects.size(); ++n) {
      if (const auto* cs = detail::as<detail::ControlStart>(p.objects[n])) {
        out.push_back({ControlMarker::Kind::InlineStart, false, offsets[n], control_of(*cs), bi, 0});
      } else if (detail::is<detail::ControlEnd>(p.objects[n])) {
        out.push_back({ControlMarker::Kind::End, true, offsets[n], nullptr, bi, 0});
      }
    }
  }
  return out;
}

// Matches with a stack: an end closes the latest start still open, whether the two are inline or
// on a table. For start 0, start 1, end 2, end 3 the pairs are (1, 2) at depth 1 and then (0, 3)
// at depth 0, so inner pairs come out first.
ControlPairing pair_control_markers(const std::vector<ControlMarker>& markers) {
  ControlPairing out;
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < markers.size(); ++i) {
    if (markers[i].kind != ControlMarker::Kind::End) {
      open.push_back(i);
    } else if (open.empty()) {
      out.unmatched.push_back(i);
    } else {
      const std::size_t s = open.back();
      open.pop_back();
      // The depth is read after the pop, so it counts the starts that enclose this pair and is 0
      // for an outermost one.
      out.pairs.push_back({s, i, index32(open.size())});
    }
  }
  // Starts still open at the end join the ends that found nothing to close. The result is in
  // marker order, which is document order.
  out.unmatched.insert(out.unmatched.end(), open.begin(), open.end());
  std::sort(out.unmatched.begin(), out.unmatched.end());
  return out;
}

namespace {

// Calls f with the blocks of every cell of the tables among `blocks`, with
// the cell's (table block, row, cell) pushed on `prefix` meanwhile.
template <class F> void for_each_table_cell(const BlockList& blocks, IndexPath& prefix, F&& f) {
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Table* t = blocks[i]->table();
    if (!t) continue;
    for (std::size_t r = 0; r < t->rows.size(); ++r) {
      for (std::size_t c = 0; c < t->rows[r].cells.size(); ++c) {
        // While f runs, `prefix` names the cell. For the table at block 2, row 0, cell 1 it gains
        // {2, 0, 1}, and block 3 of that cell then has the path {2, 0, 1, 3}.
        prefix.insert(prefix.end(), {index32(i), index32(r), index32(c)});
        f(t->rows[r].cells[c].blocks);
        // Cuts off the last three entries by length, so f must leave `prefix` as long as it found
        // it. The recursive callers do, since they undo their own pushes here.
        prefix.resize(prefix.size() - 3);
      }
    }
  }
}

}  // namespace

// Appends to `out` the ranges of this list and then those of the cells in its tables. The result
// is therefore not in document order, and callers that need an order compare positions. `prefix`
// is empty for a story's top level.
void collect_control_ranges(StoryRef story, IndexPath& prefix, const BlockList& blocks, std::uint32_t depth,
                            std::vector<ControlRange>& out) {
  if (depth > kMaxDepth) return;
  const std::vector<ControlMarker> markers = collect_control_markers(blocks);
  if (!markers.empty()) {
    const ControlPairing pairing = pair_control_markers(markers);
    for (const auto& pair : pairing.pairs) {
      const ControlMarker& s = markers[pair.start];
      const ControlMarker& e = markers[pair.end];
      // A range needs a text offset at both ends, so a pair with a table-level start or end gives
      // none. kept_control_markers looks at the inline half of such pairs separately.
      if (s.kind != ControlMarker::Kind::InlineStart || !e.inline_end) continue;
      // The control is copied into the range, and a start without one gets a default
      // ContentControl. The pair's depth counts nesting within this block list and starts again at
      // 0 in each cell.
      ControlRange r{s.control ? *s.control : ContentControl{}, {story, path_with_pushed(prefix, s.block), s.offset},
                     {story, path_with_pushed(prefix, e.block), e.offset}, pair.depth};
      out.push_back(std::move(r));
    }
  }
  for_each_table_cell(blocks, prefix,
                      [&](const BlockList& cell) { collect_control_ranges(story, prefix, cell, depth + 1, out); });
}

// Pairing is done list by list, so a start inside a cell and an end outside it both count as
// dangling. The results are split by how remove_control_markers takes them away: text offsets for
// inline markers, wrap entries for table ones.
DanglingControls collect_dangling_control_markers(const BlockList& blocks, IndexPath& prefix, std::uint32_t depth) {
  DanglingControls out;
  if (depth > kMaxDepth) return out;
  const std::vector<ControlMarker> markers = collect_control_markers(blocks);
  if (!markers.empty()) {
    for (std::size_t i : pair_control_markers(markers).unmatched) {
      const ControlMarker& m = markers[i];
      IndexPath path = path_with_pushed(prefix, m.block);
      if (m.kind == ControlMarker::Kind::InlineStart || (m.kind == ControlMarker::Kind::End && m.inline_end)) {
        out.inline_markers.emplace_back(std::move(path), m.offset);
      } else if (m.kind == ControlMarker::Kind::End) {
        // A table-level end is one of a count, so the index 0 is a filler that the removal does
        // not read.
        out.table_markers.push_back({std::move(path), 0, false});
      } else {
        out.table_markers.push_back({std::move(path), m.table_index, true});
      }
    }
  }
  for_each_table_cell(blocks, prefix, [&](const BlockList& cell) {
    DanglingControls inner = collect_dangling_control_markers(cell, prefix, depth + 1);
    for (auto& m : inner.inline_markers) out.inline_markers.push_back(std::move(m));
    for (auto& m : inner.table_markers) out.table_markers.push_back(std::move(m));
  });
  return out;
}

// Strips the markers that have no partner within the fragment. The work is done on shared blocks
// in a temporary document, and `blocks` is replaced only after at least one marker was removed.
void repair_fragment_controls(std::vector<Block>& blocks) {
  BlockList shared;
  shared.reserve(blocks.size());
  for (const Block& b : blocks) shared.push_back(Block::into_shared(b));
  IndexPath prefix;
  DanglingControls dangling = collect_dangling_control_markers(shared, prefix, 0);
  if (dangling.empty()) return;
  Document temp;
  // The paths were collected from this same list with an empty prefix, so they are valid as paths
  // into the body.
  temp.body = std::move(shared);
  std::vector<Pos> markers;
  for (auto& [path, off] : dangling.inline_markers) markers.push_back({StoryRef::body(), std::move(path), off});
  if (temp.remove_control_markers(StoryRef::body(), std::move(markers), std::move(dangling.table_markers)) == 0) {
    return;
  }
  blocks.clear();
  for (SharedBlock& h : temp.body) blocks.push_back(std::move(Block::make_private(h)));
}

// Reports outer controls before inner ones: the table's, then the row's, the cell's, and then
// those in the cell's blocks. Nothing is paired here, so a start without an end is reported too.
// Starts that hold no control are skipped.
void for_each_content_control(const BlockList& blocks, const std::function<void(const ContentControl&)>& fn) {
  // Depth-limited walk: the cell lists of a table at level 16 are the last visited.
  struct Walk {
    const std::function<void(const ContentControl&)>& fn;
    void list(const BlockList& blocks, std::uint32_t depth) {
      if (depth > kMaxDepth) return;
      for (const SharedBlock& b : blocks) {
        if (const Table* t = b->table()) {
          for (const auto& c : t->controls.open) if (c) fn(*c);
          for (const Row& r : t->rows) {
            for (const auto& c : r.controls.open) if (c) fn(*c);
            for (const Cell& cell : r.cells) {
              for (const auto& c : cell.controls.open) if (c) fn(*c);
              list(cell.blocks, depth + 1);
            }
          }
          continue;
        }
        for (const InlineObject& o : b->para()->objects) {
          if (const auto* cs = detail::as<detail::ControlStart>(o); cs && cs->control) fn(*cs->control);
        }
      }
    }
  };
  Walk{fn}.list(blocks, 0);
}

// The start marker takes 3 bytes, so the content begins at start.off + 3, and the offset of the
// end marker still counts as inside. With a start at 0 and an end at 10 in one paragraph, offsets
// 3 to 10 are inside, while 2 and 11 are not.
bool ControlRange::contains(const Pos& pos) const {
  if (pos.story != start.story) return false;
  if (pos_before(pos.path, pos.off, start.path, start.off + 3)) return false;
  return !pos_before(end.path, end.off, pos.path, pos.off);
}

// ---------------------------------------------------------------------------
// Story level

std::vector<ControlRange> Document::story_controls(StoryRef s) const {
  std::vector<ControlRange> out;
  const BlockList* list = story(s);
  if (!list) return out;
  IndexPath prefix;
  collect_control_ranges(s, prefix, *list, 0, out);
  return out;
}

std::optional<ControlRange> Document::control_at(const Pos& pos) const {
  const Paragraph* p = paragraph_at(pos);
  if (!p) return std::nullopt;
  // A control can span paragraphs, so one without markers may still lie inside a control. The
  // ranges are built only if some paragraph of the story has a control start.
  if (!detail::has_control_markers(*p)) {
    const BlockList* list = story(pos.story);
    if (!list) return std::nullopt;
    bool any = false;
    for (const SharedBlock& b : *list) {
      Block::for_each_paragraph(*b, [&](const Paragraph& q) { any = any || detail::has_control_start(q); });
      if (any) break;
    }
    if (!any) return std::nullopt;
  }
  std::vector<ControlRange> controls = story_controls(pos.story);
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (!controls[i].contains(pos)) continue;
    // Of the controls around the position the one that starts last is the innermost. With starts
    // at 0 and 3 and a position at 6, the start at 3 wins in whichever order the two are listed.
    if (!chosen || !pos_before(controls[i].start.path, controls[i].start.off, controls[*chosen].start.path,
                               controls[*chosen].start.off)) {
      chosen = i;
    }
  }
  if (!chosen) return std::nullopt;
  return std::move(controls[*chosen]);
}

// Gives null when there is no paragraph, no object at the offset, an object of another kind, or a
// start without a control. renew_rev runs before the pointer is handed out, since edits through it
// happen after this method has returned.
ContentControl* Document::control_start_at_mut(const Pos& pos) {
  auto p = paragraph_at_or_err(pos);
  if (!p) return nullptr;
  (*p)->renew_rev();
  InlineObject* o = detail::object_at(**p, pos.off);
  if (!o) return nullptr;
  auto* cs = detail::as<detail::ControlStart>(*o);
  return cs ? cs->control.get() : nullptr;
}

// Moves a position at a paragraph's edge inside the block-level controls there. With block starts
// at 0 and 3, offsets 0 and 3 both become 6. With block ends at 14 and 17 in a text of 20 bytes,
// offset 20 becomes 14. Other positions come back unchanged.
Pos Document::adjust_pos_for_block_controls(const Pos& pos) const {
  const Paragraph* p = paragraph_at(pos);
  if (!p) return pos;
  const auto block_start_at = [&](std::uint64_t off) {
    const InlineObject* o = detail::object_at(*p, off);
    const auto* cs = o ? detail::as<detail::ControlStart>(*o) : nullptr;
    return cs && cs->control && cs->control->block;
  };
  const auto end_at = [&](std::uint64_t off) {
    const InlineObject* o = detail::object_at(*p, off);
    return o && detail::is<detail::ControlEnd>(*o);
  };
  Pos out = pos;
  // Markers are 3 bytes long, so a position with nothing but markers before it has an offset
  // divisible by 3.
  if (pos.off % 3 == 0 && pos.off <= p->text.size()) {
    bool all_before = true;
    for (std::uint64_t o = 0; o < pos.off; o += 3) all_before = all_before && block_start_at(o);
    if (all_before && block_start_at(pos.off)) {
      while (block_start_at(out.off)) out.off += 3;
      return out;
    }
  }
  if (pos.off == p->text.size() && pos.off >= 3 && end_at(pos.off - 3)) {
    // An end marker does not say which control it closes, so the paired ranges are searched for
    // one with a block control ending there. The backward move stops at an end that belongs to an
    // inline control or to no range.
    const std::vector<ControlRange> controls = story_controls(pos.story);
    const auto is_block_end = [&](std::uint64_t off) {
      return std::any_of(controls.begin(), controls.end(), [&](const ControlRange& r) {
        return r.control.block && r.end.path == pos.path && r.end.off == off;
      });
    };
    while (out.off > 2 && end_at(out.off - 3) && is_block_end(out.off - 3)) out.off -= 3;
  }
  return out;
}

namespace {

// The text an object shows in a control's plain text.
std::string object_text(const InlineObject& o) {
  if (const auto* f = detail::as<detail::Field>(o)) return f->result;
  if (const auto* e = detail::as<detail::Equation>(o)) return e->linear;
  if (const auto* r = detail::as<detail::Ruby>(o)) return r->base;
  if (const auto* q = detail::as<detail::Opaque>(o)) return q->text;
  if (detail::is<detail::PositionalTab>(o)) return "\t";
  // Other objects, markers of nested controls among them, add nothing to the text.
  return {};
}

}  // namespace

std::string Document::control_text(const ControlRange& range) const {
  std::string out;
  const Pos inner = range.inner_start();
  for (const IndexPath& path : paragraphs_in_range(inner, range.end)) {
    const Paragraph* p = paragraph_at_path(range.start.story, path);
    if (!p) continue;
    // The first paragraph starts behind the start marker and the last stops at the end marker.
    // Both bounds are clamped to the text, and `to` is at least `from`.
    const std::uint64_t from = std::min<std::uint64_t>(path == range.start.path ? inner.off : 0, p->text.size());
    const std::uint64_t to =
        std::max(from, std::min<std::uint64_t>(path == range.end.path ? range.end.off : p->text.size(), p->text.size()));
    // A line break is added only once there is text, so empty paragraphs at the front leave no
    // blank lines.
    if (!out.empty()) out += '\n';
    // Counts the object markers before `from`, so that objects[k] belongs to the first marker in
    // the range. With markers at 0 and 5 and `from` at 3, k starts at 1.
    std::size_t k = 0;
    for (std::size_t at = 0; at < from;) {
      const std::size_t m = p->text.find(OBJECT_MARKER, at);
      if (m == std::string::npos || m >= from) break;
      ++k;
      at = m + 3;
    }
    std::size_t at = from;
    while (at < to) {
      const std::size_t m = p->text.find(OBJECT_MARKER, at);
      if (m == std::string::npos || m >= to) {
        out.append(p->text, at, to - at);
        break;
      }
      out.append(p->text, at, m - at);
      if (k < p->objects.size()) out += object_text(p->objects[k]);
      ++k;
      at = m + 3;
    }
  }
  return out;
}

// Returns how many markers were really removed. Entries whose paragraph, table or index does not
// exist are skipped and not counted, and repair_fragment_controls takes 0 to mean that nothing
// changed.
std::uint32_t Document::remove_control_markers(StoryRef s, std::vector<Pos> markers,
                                               std::vector<TableControlEntry> table_entries) {
  std::uint32_t count = 0;
  // Markers go from the last one back, so the earlier offsets stay valid.
  std::vector<PositionRecord> at;
  at.reserve(markers.size());
  for (Pos& m : markers) at.push_back({std::move(m.path), m.off});
  sort_position_records(at);
  for (auto it = at.rbegin(); it != at.rend(); ++it) {
    if (!paragraph_at_path(s, it->path)) continue;
    auto p = paragraph_at_or_err(s, it->path);
    if (!p) continue;
    if ((*p)->delete_range(it->off, it->off + 3)) ++count;
  }
  // Within a table the larger index first, so the smaller ones stay valid.
  std::vector<IndexRecord<bool>> entries;
  entries.reserve(table_entries.size());
  for (TableControlEntry& e : table_entries) entries.push_back({std::move(e.table), e.index, e.is_start});
  sort_index_records(entries);
  for (const IndexRecord<bool>& e : entries) {  // data: whether the entry is a start
    if (!table_at_path(s, e.path)) continue;
    auto t = table_at_or_err(s, e.path);
    if (!t) continue;
    ControlWrap& w = (*t)->controls;
    if (e.data) {
      if (e.index < w.open.size()) {
        w.open.erase(w.open.begin() + std::ptrdiff_t(e.index));
        ++count;
      }
    } else if (w.close > 0) {
      // Ends have no identity, so removing one lowers the count.
      --w.close;
      ++count;
    }
  }
  return count;
}

// Counts the controls whose content may be changed: SdtLocked protects the control from deletion
// but not its content. The count comes from story_controls, so controls wrapped around tables are
// not in it.
std::uint64_t Document::editable_control_count() const {
  std::uint64_t n = 0;
  for (StoryRef s : story_list()) {
    for (const ControlRange& r : story_controls(s)) {
      if (r.control.lock == ControlLock::Unlocked || r.control.lock == ControlLock::SdtLocked) ++n;
    }
  }
  return n;
}

// ---------------------------------------------------------------------------
// Markers that survive a deletion

namespace detail {

// Finds the markers a deletion from `start` to `end` must leave behind because their partner lies
// outside it. When both markers of a control are inside, neither is kept and the control goes with
// the text. The result is sorted and free of repeats.
std::vector<std::pair<IndexPath, std::uint64_t>> kept_control_markers(const Document& doc, StoryRef story,
                                                                      const Pos& start, const Pos& end,
                                                                      const std::vector<IndexPath>& range) {
  using Marker = std::pair<IndexPath, std::uint64_t>;
  std::vector<Marker> kept;
  const auto inside = [&](const IndexPath& path, std::uint64_t off) {
    // A marker is inside only with its full 3 bytes. For a deletion from 4 to 10 in one paragraph,
    // a marker at 7 is inside and one at 8 is not.
    return !pos_before(path, off, start.path, start.off) && !pos_before(end.path, end.off, path, off + 3);
  };
  const std::vector<ControlRange> controls = doc.story_controls(story);
  for (const ControlRange& c : controls) {
    const bool s_in = inside(c.start.path, c.start.off);
    const bool e_in = inside(c.end.path, c.end.off);
    if (s_in && !e_in) kept.emplace_back(c.start.path, c.start.off);
    if (e_in && !s_in) kept.emplace_back(c.end.path, c.end.off);
  }
  // Markers that belong to a range were decided in the loop above, so the second pass leaves them
  // alone.
  const auto is_control_marker = [&](const IndexPath& path, std::uint64_t off) {
    return std::any_of(controls.begin(), controls.end(), [&](const ControlRange& c) {
      return (c.start.path == path && c.start.off == off) || (c.end.path == path && c.end.off == off);
    });
  };
  // This pass finds inline markers paired with a start or end on a table, which story_controls
  // leaves out.
  for (const IndexPath& path : range) {
    const Paragraph* p = doc.paragraph_at_path(story, path);
    if (!p || !has_control_markers(*p)) continue;
    const std::vector<std::uint64_t> offsets = marker_offsets(p->text);
    for (std::size_t n = 0; n < offsets.size() && n < p->objects.size(); ++n) {
      const std::uint64_t off = offsets[n];
      const InlineObject& o = p->objects[n];
      if (!is<ControlStart>(o) && !is<ControlEnd>(o)) continue;
      if (!inside(path, off) || is_control_marker(path, off)) continue;
      // Paired with a table-level marker of its own block list?
      const BlockList* list = doc.container_blocks(story, path);
      if (!list) continue;
      const std::vector<ControlMarker> markers = collect_control_markers(*list);
      // The last path entry is the block's index in its container, the same number that
      // collect_control_markers stores.
      const std::uint32_t block = path.back();
      std::optional<std::size_t> self;
      for (std::size_t i = 0; i < markers.size(); ++i) {
        if (markers[i].block == block && markers[i].kind != ControlMarker::Kind::TableStart &&
            (markers[i].kind == ControlMarker::Kind::InlineStart || markers[i].inline_end) &&
            markers[i].offset == off) {
          self = i;
          break;
        }
      }
      if (!self) continue;
      for (const auto& pair : pair_control_markers(markers).pairs) {
        std::optional<std::size_t> partner;
        if (pair.start == *self) partner = pair.end;
        if (pair.end == *self) partner = pair.start;
        if (!partner) continue;
        const ControlMarker& m = markers[*partner];
        // Kept only when the partner sits on a table. A marker with no partner is not added.
        if (m.kind == ControlMarker::Kind::TableStart || (m.kind == ControlMarker::Kind::End && !m.inline_end)) {
          kept.emplace_back(path, off);
        }
      }
    }
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const Marker& a, const Marker& b) { return pos_before(a.first, a.second, b.first, b.second); });
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  return kept;
}

}  // namespace detail
}  // namespace tavix::word
