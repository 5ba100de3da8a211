// The editing primitives: inserting text and objects, deleting ranges,
// splitting paragraphs, inserting and removing blocks, copying and pasting
// fragments, and formatting ranges.
//
// Each validates what it can before changing anything, reaches blocks only
// through the copy-on-write lookups, and returns the first EditError it
// meets. The failures that can only be seen after a change has begun (a
// container that stops resolving halfway) leave the changes made so far;
// the engine restores its rollback copy when a command fails.
#include <algorithm>

#include "word/doc/detail/controls.h"
#include "word/doc/detail/fragment_media.h"
#include "word/doc/detail/objects.h"
#include "word/doc/document.h"

namespace tavix::word {

namespace {

// Turns a position (story, index path, byte offset) into a change on a paragraph or on the block
// list around it. Text edits look the paragraph up and end in one of its own methods; block edits
// get the list from container_of and use the last number of the path as the index. Larger edits
// are built from smaller ones: a paste splits the target and inserts blocks, and a deletion across
// block lists reduces itself to one within a single list. Inserting or erasing blocks shifts the
// siblings behind them, so indexes are adjusted as the work goes on and the returned position is
// valid after the change.
std::uint32_t last_index(const IndexPath& path) { return path.empty() ? 0 : path.back(); }

// True when the paths have equal length and differ at most in their last number: {2,0,1,4} and
// {2,0,1,7} lie in the same cell. Two empty paths give false, so a caller that accepts them has to
// test equality as well.
bool same_container(const IndexPath& a, const IndexPath& b) {
  return a.size() == b.size() && !a.empty() && std::equal(a.begin(), a.end() - 1, b.begin());
}

// The character properties of the run that holds `off`, else the mark's.
const CharProps& props_at_marker(const Paragraph& p, std::uint64_t off) {
  std::uint64_t at = 0;
  for (const Run& r : p.runs) {
    // The half-open test gives an offset on a run border to the later run: with runs of 5 and 3
    // bytes, offset 5 belongs to the second run and offset 8 to neither, which falls back to the
    // mark.
    if (off >= at && off < at + r.len) return r.props;
    at += r.len;
  }
  return p.mark;
}

std::expected<void, EditError> check_offset(const Paragraph& p, std::uint64_t off) {
  if (!detail::is_boundary(p.text, off)) return std::unexpected(EditError::bad_offset(off));
  return {};
}

// The paragraph at `pos`, made private for the change, when `pos.off` is a
// character boundary of its text.
std::expected<Paragraph*, EditError> paragraph_to_insert_into(Document& doc, const Pos& pos) {
  // The const lookup comes first, so a bad offset is refused while the paragraph is still shared.
  // The lookup that makes it private follows once the offset has passed.
  const Paragraph* found = doc.paragraph_at(pos);
  if (!found) {
    auto p = doc.paragraph_at_or_err(pos);
    return std::unexpected(p.error());
  }
  if (auto ok = check_offset(*found, pos.off); !ok) return std::unexpected(ok.error());
  return doc.paragraph_at_or_err(pos);
}

using Marker = std::pair<IndexPath, std::uint64_t>;

// Narrows the markers of the whole range to the offsets in one paragraph, the form in which
// delete_range_keeping takes them.
std::vector<std::uint64_t> kept_in(const std::vector<Marker>& kept, const IndexPath& path) {
  return offsets_at_path(kept, path);
}

}  // namespace

// ---------------------------------------------------------------------------
// Text and objects

std::expected<Pos, EditError> Document::insert_text(const Pos& pos, std::string_view text, const CharProps& props) {
  auto p = paragraph_to_insert_into(*this, pos);
  if (!p) return std::unexpected(p.error());
  auto n = (*p)->insert_text(pos.off, text, props);
  if (!n) return std::unexpected(n.error());
  // The length added is the one the paragraph reports, not text.size(), so the position stays
  // right should the two differ.
  return Pos{pos.story, pos.path, pos.off + *n};
}

std::expected<Pos, EditError> Document::insert_object(const Pos& pos, InlineObject object, const CharProps& props) {
  auto p = paragraph_to_insert_into(*this, pos);
  if (!p) return std::unexpected(p.error());
  if (auto r = (*p)->insert_object(pos.off, std::move(object), props); !r) return std::unexpected(r.error());
  // An object is represented in the text by a three-byte marker, so the position after it is three
  // further on.
  return Pos{pos.story, pos.path, pos.off + 3};
}

// ---------------------------------------------------------------------------
// Deleting

std::expected<Pos, EditError> Document::delete_range(const Pos& a, const Pos& b) {
  const auto [start, end] = Pos::ordered(a, b);
  if (start.story != end.story) return std::unexpected(EditError::message("range spans stories"));
  // An empty range returns before either end is looked up, so it changes and checks nothing.
  if (start.path == end.path && start.off == end.off) return start;

  // Validate both ends before anything changes.
  const Paragraph* sp = paragraph_at(start);
  if (!sp) return std::unexpected(EditError::no_paragraph(start.path));
  if (auto ok = check_offset(*sp, start.off); !ok) return std::unexpected(ok.error());
  const Paragraph* ep = paragraph_at(end);
  if (!ep) return std::unexpected(EditError::no_paragraph(end.path));
  if (auto ok = check_offset(*ep, end.off); !ok) return std::unexpected(ok.error());
  // Taken now because the cuts below shorten the end paragraph; the test for a wholly covered end
  // table needs the original length.
  const std::uint64_t end_len_before = ep->text.size();

  const StoryRef story = start.story;
  // Collected before any change, while every path still matches the block lists.
  const std::vector<IndexPath> range = paragraphs_in_range(start, end);

  // Content-control markers whose partner lies outside the range survive.
  std::vector<Marker> kept;
  {
    bool any = false;
    for (const IndexPath& path : range) {
      const Paragraph* p = paragraph_at_path(story, path);
      // One paragraph with markers is enough to need the full computation; without any, `kept`
      // stays empty and the cuts below remove everything in their ranges.
      if (p && detail::has_control_markers(*p)) {
        any = true;
        break;
      }
    }
    if (any) kept = detail::kept_control_markers(*this, story, start, end, range);
  }

  // One paragraph.
  if (start.path == end.path) {
    // No block is added or removed here and the text before start.off is untouched, so `start`
    // remains valid as the result.
    auto p = paragraph_at_or_err(start);
    if (!p) return std::unexpected(p.error());
    if (auto r = (*p)->delete_range_keeping(start.off, end.off, kept_in(kept, start.path)); !r) {
      return std::unexpected(r.error());
    }
    return start;
  }

  // Both ends in one block list: cut the two ends, drop what lies between
  // and join the tail of the end paragraph to the start paragraph.
  if (same_container(start.path, end.path)) {
    // a. Kept markers of the paragraphs in between travel to the start paragraph.
    std::vector<std::pair<InlineObject, CharProps>> carried;
    for (const Marker& m : kept) {
      // The two end paragraphs keep their own markers in place during their cuts. Those in between
      // are erased as blocks in step e, so their markers are copied here together with their run
      // properties.
      if (m.first == start.path || m.first == end.path) continue;
      const Paragraph* p = paragraph_at_path(story, m.first);
      if (!p) continue;
      if (const InlineObject* o = detail::object_at(*p, m.second)) carried.emplace_back(*o, props_at_marker(*p, m.second));
    }
    // b, c.
    {
      auto p = paragraph_at_or_err(start);
      if (!p) return std::unexpected(p.error());
      Paragraph& head = **p;
      // With the tail cut off, the head ends in its own kept markers, and appending the carried
      // ones preserves document order. Deleting from offset 2 of "abcd" to offset 1 of "wxyz" ends
      // as "ab", the head's markers, the carried ones, the end paragraph's markers, then "xyz".
      if (auto r = head.delete_range_keeping(start.off, head.text.size(), kept_in(kept, start.path)); !r) {
        return std::unexpected(r.error());
      }
      for (auto& [object, props] : carried) {
        if (auto r = head.insert_object(head.text.size(), std::move(object), props); !r) {
          return std::unexpected(r.error());
        }
      }
    }
    // d.
    Paragraph tail;
    {
      auto p = paragraph_at_or_err(end);
      if (!p) return std::unexpected(p.error());
      if (auto r = (*p)->delete_range_keeping(0, end.off, kept_in(kept, end.path)); !r) {
        return std::unexpected(r.error());
      }
      // A copy, so that the remaining text outlives the end paragraph's block, which step e
      // erases.
      tail = **p;
    }
    // e.
    auto list = container_of(story, start.path);
    if (!list) return std::unexpected(list.error());
    BlockList& blocks = **list;
    const std::size_t si = last_index(start.path), ei = last_index(end.path);
    // With si = 2 and ei = 5 the section marks are gathered from blocks 3 and 4, while the erase
    // below removes 3, 4 and 5. The end paragraph's own mark is left out because it lives on in
    // `tail`. The bounds are clamped to the list, and the max keeps the subtraction from wrapping
    // below zero.
    const std::size_t marks_from = std::min(si + 1, blocks.size()), marks_to = std::min(ei, blocks.size());
    const std::vector<SectionProps> removed_marks = blocks_section_props(
        std::span<const SharedBlock>(blocks).subspan(marks_from, std::max(marks_to, marks_from) - marks_from));
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(si + 1),
                 blocks.begin() + static_cast<std::ptrdiff_t>(std::min(ei + 1, blocks.size())));
    // f.
    Paragraph& head = *Block::make_private(blocks[si]).para();
    // The joined paragraph keeps the head's paragraph properties but takes the tail's section
    // mark, because it now ends where the end paragraph ended. Both section marks are taken off
    // and the head's properties saved before the append, then set explicitly, so the result does
    // not depend on how append merges them.
    tail.props = ParaProps{};
    CowOptional<SectionProps> tail_section = std::move(tail.section);
    tail.section.reset();
    CowOptional<SectionProps> former = std::move(head.section);
    head.section.reset();
    ParaProps head_props = head.props;
    head.append(std::move(tail));
    head.props = std::move(head_props);
    head.section = std::move(tail_section);
    // g.
    if (story.is_body() && start.path.size() == 1) {
      // Looked up after the join, since the head's new section mark can decide which section
      // governs block si. The removed marks are offered from the nearest backwards, and the head's
      // former mark, the earliest of them, comes last.
      SectionProps& governing = section_props_at(static_cast<std::uint32_t>(si));
      for (auto it = removed_marks.rbegin(); it != removed_marks.rend(); ++it) governing.inherit_headers(*it);
      if (former) governing.inherit_headers(*former);
    }
    return start;
  }

  // The ends lie in different block lists: empty every covered paragraph,
  // remove the tables wholly inside the range, then join across the gap.
  for (auto it = range.rbegin(); it != range.rend(); ++it) {
    auto p = paragraph_at_or_err(story, *it);
    if (!p) return std::unexpected(p.error());
    // The start paragraph is cut from start.off, the end paragraph up to end.off, and those
    // between lose their whole text apart from kept markers. No block is removed in this loop, so
    // the collected paths hold throughout.
    const std::uint64_t from = *it == start.path ? start.off : 0;
    const std::uint64_t to = *it == end.path ? end.off : (*p)->text.size();
    if (auto r = (*p)->delete_range_keeping(from, to, kept_in(kept, *it)); !r) return std::unexpected(r.error());
  }
  std::size_t common = 0;
  while (common < start.path.size() && common < end.path.size() && start.path[common] == end.path[common]) ++common;
  // Rounds the shared prefix down to whole (table, row, cell) triples, which gives the innermost
  // block list holding both ends. For {4,0,1,2} and {4,0,2,0} two numbers agree, so d is 0 and the
  // common list is the story's own; for {4,0,1,2,0,0,0} and {4,0,1,6} d is 3, the list of one
  // cell.
  const std::size_t d = common / 3 * 3;
  if (d >= start.path.size() || d >= end.path.size()) return start;
  const std::uint32_t bs = start.path[d], be = end.path[d];
  // Equal indexes mean that both ends lie in different cells of one table. Its cells have been
  // emptied and the table itself stays.
  if (bs >= be) return start;
  const IndexPath prefix(start.path.begin(), start.path.begin() + static_cast<std::ptrdiff_t>(d));
  const auto depth = static_cast<std::uint32_t>(d / 3);
  // Read before tables are removed, so bs and be still name the blocks they were taken from.
  const std::vector<IndexPath> all = paragraph_paths(story);
  bool full_start = false;
  // A table that holds the start counts as wholly covered when the range begins at offset 0 of the
  // first paragraph inside it.
  if (start.path.size() > d + 1 && start.off == 0 && block_within_nesting_limit(story, prefix, depth, bs)) {
    const std::vector<IndexPath> inside = paths_inside_block(all, prefix, bs);
    full_start = !inside.empty() && inside.front() == start.path;
  }
  bool full_end = false;
  if (end.path.size() > d + 1 && block_within_nesting_limit(story, prefix, depth, be)) {
    const std::vector<IndexPath> inside = paths_inside_block(all, prefix, be);
    // The mirror test for the end: the last paragraph of the table, reached to the length it had
    // before the loop above emptied it.
    full_end = !inside.empty() && inside.back() == end.path && end.off == end_len_before;
  }
  auto list = container_of(story, path_with_pushed(prefix, bs));
  if (!list) return std::unexpected(list.error());
  BlockList& blocks = **list;
  std::uint32_t removed = 0;
  // The tables holding the ends join the span only when wholly covered. With bs = 2 and be = 5 the
  // span is 3 to 4, or 3 to 5 when the end table is covered. `hi` is signed because clamping to an
  // empty list gives -1.
  const std::uint64_t lo = full_start ? bs : std::uint64_t{bs} + 1;
  std::int64_t hi = full_end ? std::int64_t{be} : std::int64_t{be} - 1;
  hi = std::min<std::int64_t>(hi, static_cast<std::int64_t>(blocks.size()) - 1);
  // Runs backwards so that an erase does not shift the blocks still to be visited. Paragraphs in
  // the span are left for the join below.
  for (std::int64_t i = hi; i >= 0 && static_cast<std::uint64_t>(i) >= lo; --i) {
    if (blocks[static_cast<std::size_t>(i)]->is_table()) {
      blocks.erase(blocks.begin() + i);
      ++removed;
    }
  }
  // Restores the rule that a block list is not empty and does not end in a table; remove_block
  // does the same.
  if (removed > 0 && (blocks.empty() || blocks.back()->is_table())) blocks.push_back(Block::shared(Paragraph()));
  // When the start's table is gone, index bs names whatever followed it, so the join begins there.
  const Pos pa = full_start ? Pos{story, path_with_pushed(prefix, bs), 0} : start;
  // Corrects the end index for the erased tables. With bs = 2, be = 5, a covered end table and
  // another table at 3, two are removed and the index is 5 + 1 - 2 = 4, where the former block 6
  // now stands.
  const std::int64_t bi = (full_end ? std::int64_t{be} + 1 : std::int64_t{be}) - removed;
  const Pos pb{story, path_with_pushed(prefix, static_cast<std::uint32_t>(std::max<std::int64_t>(bi, 0))), 0};
  // Joins only when both positions name paragraphs in the common list, in order. The nested call
  // then meets either equal positions or the same-container case, so it does not recurse again. It
  // also drops the emptied paragraphs between the two.
  if (pa.path.size() == d + 1 && paragraph_at(pa) && paragraph_at(pb) && pb.path.size() == pa.path.size() &&
      compare_paths(pa.path, pb.path) <= 0) {
    return delete_range(pa, pb);
  }
  // Reached when no join is possible, for example when an end lies in a table that is only partly
  // covered. The start is returned if it still names a paragraph, otherwise the nearest position
  // clamp_position offers.
  if (paragraph_at(pa)) return pa;
  return clamp_position(pa);
}

std::expected<Pos, EditError> Document::split_paragraph(const Pos& pos) {
  // The second half goes directly behind the first; an empty path is treated as block 0, so its
  // second half gets index 1.
  const std::uint32_t k = pos.path.empty() ? 1 : pos.path.back() + 1;
  // A bad offset is reported before the paragraph is made private.
  if (const Paragraph* found = paragraph_at(pos)) {
    if (auto ok = check_offset(*found, pos.off); !ok) return std::unexpected(ok.error());
  }
  auto p = paragraph_at_or_err(pos);
  if (!p) return std::unexpected(p.error());
  // The first half stays in its block, so the path of `pos` remains valid; siblings after it move
  // up by one once the second half is inserted.
  auto second = (*p)->split_off(pos.off);
  if (!second) return std::unexpected(second.error());
  auto list = container_of(pos.story, pos.path);
  if (!list) return std::unexpected(list.error());
  BlockList& blocks = **list;
  const std::size_t at = std::min<std::size_t>(k, blocks.size());
  blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(at), Block::shared(std::move(*second)));
  IndexPath path = pos.path.empty() ? IndexPath{k} : path_with_last(pos.path, k);
  return Pos{pos.story, std::move(path), 0};
}

// ---------------------------------------------------------------------------
// Blocks

std::expected<void, EditError> Document::insert_block(StoryRef s, const IndexPath& path, Block block) {
  const std::uint32_t index = last_index(path);
  auto list = container_of(s, path);
  if (!list) return std::unexpected(list.error());
  // An index equal to the size is accepted and appends the block.
  if (index > (*list)->size()) return std::unexpected(EditError::no_paragraph(path));
  (*list)->insert((*list)->begin() + index, Block::into_shared(std::move(block)));
  return {};
}

std::expected<Block, EditError> Document::remove_block(StoryRef s, const IndexPath& path) {
  const std::uint32_t index = last_index(path);
  auto list = container_of(s, path);
  if (!list) return std::unexpected(list.error());
  BlockList& blocks = **list;
  if (index >= blocks.size()) return std::unexpected(EditError::no_paragraph(path));
  SharedBlock handle = std::move(blocks[index]);
  blocks.erase(blocks.begin() + index);
  // Removing the last paragraph may leave the list empty or ending in a table, so an empty
  // paragraph is added to close it.
  if (blocks.empty() || blocks.back()->is_table()) blocks.push_back(Block::shared(Paragraph()));
  // A block no one else holds is moved out; a shared one is copied, so the other holders keep
  // theirs unchanged.
  if (handle.unique()) return std::move(handle.make_mut());
  return Block(*handle);
}

std::expected<void, EditError> Document::set_story_blocks(StoryRef s, BlockList blocks) {
  BlockList* list = story_mut(s);
  if (!list) return std::unexpected(EditError::no_story(s));
  *list = std::move(blocks);
  // A story holds at least one block, so an empty list becomes a single empty paragraph.
  if (list->empty()) list->push_back(Block::shared(Paragraph()));
  return {};
}

// ---------------------------------------------------------------------------
// Fragments

namespace {

// Cuts a copied paragraph to [from, to) of its text; a failed cut leaves it.
void cut_copy(Paragraph& p, bool is_start, std::uint64_t start_off, bool is_end, std::uint64_t end_off) {
  // The end is cut first so that start_off still counts from the original beginning. For "abcdef"
  // and [2, 4) this gives "abcd", then "cd"; the other order would give "cdef" and then cut
  // nothing.
  if (is_end) {
    const std::uint64_t e = std::min<std::uint64_t>(end_off, p.text.size());
    (void)p.delete_range(e, p.text.size());
  }
  if (is_start) {
    const std::uint64_t s = std::min<std::uint64_t>(start_off, p.text.size());
    (void)p.delete_range(0, s);
  }
}

}  // namespace

Fragment Document::copy_range(const Pos& a, const Pos& b) const {
  Fragment out;
  const auto [start, end] = Pos::ordered(a, b);
  if (start.story != end.story) return out;
  // The equality test lets through two empty paths, which same_container rejects.
  if (same_container(start.path, end.path) || (start.path == end.path)) {
    const BlockList* list = container_blocks(start.story, start.path);
    if (!list) return out;
    const std::uint32_t si = last_index(start.path), ei = last_index(end.path);
    // The 64-bit counter cannot wrap even if `ei` is the largest 32-bit index. Tables on the way
    // are copied whole.
    for (std::uint64_t i = si; i <= ei && i < list->size(); ++i) {
      const Block& blk = *(*list)[i];
      if (const Table* t = blk.table()) {
        out.blocks.emplace_back(*t);
        continue;
      }
      Paragraph p = *blk.para();
      const std::uint64_t original_len = p.text.size();
      cut_copy(p, i == si, start.off, i == ei, end.off);
      // A copy that stops short of the last paragraph's end does not take its section mark;
      // paragraphs before it keep theirs.
      if (i == ei && end.off < original_len) p.section.reset();
      out.blocks.emplace_back(std::move(p));
    }
  } else {
    // When the ends lie in different block lists, only paragraphs are copied: the table structure
    // around them and their section marks are dropped.
    for (const IndexPath& path : paragraphs_in_range(start, end)) {
      const Paragraph* src = paragraph_at_path(start.story, path);
      if (!src) continue;
      Paragraph p = *src;
      cut_copy(p, path == start.path, start.off, path == end.path, end.off);
      p.section.reset();
      out.blocks.emplace_back(std::move(p));
    }
  }
  // Cutting can separate a control's markers, so the blocks are repaired first. Parts are then
  // gathered from the repaired blocks, and media last, when `out` holds both.
  repair_fragment_controls(out.blocks);
  out.parts = collect_fragment_parts(parts, out.blocks);
  detail::collect_fragment_media(media, out);
  return out;
}

Fragment Document::to_fragment() const {
  Fragment out;
  out.blocks.reserve(body.size());
  for (const SharedBlock& b : body) out.blocks.push_back(Block(*b));
  out.parts = collect_fragment_parts(parts, out.blocks);
  detail::collect_fragment_media(media, out);
  return out;
}

// Follows text box references through a work list, so boxes inside boxes are found too. If the
// blocks refer to 7, 7 to 9 and 9 back to 7, the second visit to 7 finds it in `out` and the loop
// ends. Ids that are missing or name another kind of part are skipped.
PartMap Document::collect_fragment_parts(const PartMap& parts, const std::vector<Block>& blocks) {
  PartMap out;
  std::vector<std::uint32_t> work;
  const auto push_ids = [&](const Paragraph& p) {
    for (const InlineObject& o : p.objects) {
      for (std::uint32_t id : text_box_parts(o)) work.push_back(id);
    }
  };
  for (const Block& b : blocks) Block::for_each_paragraph(b, push_ids);
  while (!work.empty()) {
    const std::uint32_t id = work.back();
    work.pop_back();
    if (out.contains(id)) continue;
    const auto it = parts.find(id);
    if (it == parts.end() || it->second.kind != PartKind::textBox) continue;
    for (const SharedBlock& b : it->second.blocks) Block::for_each_paragraph(*b, push_ids);
    out.emplace(id, it->second);  // shares the story's block handles
  }
  return out;
}

std::expected<Pos, EditError> Document::insert_fragment(const Pos& pos, const Fragment& fragment) {
  if (fragment.blocks.empty()) return pos;
  // Position and offset are checked before the media store is touched, so a refused paste adds no
  // pictures.
  if (!paragraph_at(pos)) return std::unexpected(EditError::no_paragraph(pos.path));
  if (auto ok = check_offset(*paragraph_at(pos), pos.off); !ok) return std::unexpected(ok.error());
  // The fragment's pictures join the media store; one whose name this
  // document uses for other bytes comes in under a name of its own.
  std::optional<Fragment> renamed;
  {
    std::map<std::string, std::string> names;
    for (const auto& [name, bytes] : fragment.media) {
      const auto it = media.find(name);
      if (it == media.end()) {
        media.emplace(name, bytes);
      } else if (!detail::same_media(it->second, bytes)) {
        // The new name has to be free in both the document and the fragment; otherwise it could
        // clash with a picture of the fragment that is still to be added.
        const std::string fresh = detail::free_media_name(media, fragment.media, name);
        media.emplace(fresh, bytes);
        names.emplace(name, fresh);
      }
    }
    if (!names.empty()) {
      // The fragment is const, so the renaming works on a copy. Its media map stays empty because
      // the pictures have already joined the store.
      renamed = Fragment{fragment.blocks, fragment.parts, {}};
      detail::rename_fragment_pictures(*renamed, names);
    }
  }
  const Fragment& source = renamed ? *renamed : fragment;
  std::vector<Block> blocks = source.blocks;

  bool refers = false;
  // A read-only pass decides whether the mutable walk below is needed at all.
  for (const Block& b : blocks) Block::for_each_paragraph(b, [&](const Paragraph& p) { refers = refers || has_text_box_ref(p); });
  if (refers) {
    // One budget is passed by reference through the whole paste, so the blocks share it instead of
    // each starting afresh.
    std::uint32_t budget = 4096;
    for (Block& b : blocks) {
      Block::for_each_paragraph_mut(b, [&](Paragraph& p) { detail::copy_text_box_stories(p, *this, source.parts, 0, budget); });
    }
  }

  // A single paragraph is pasted inline without adding a block: "XY" at offset 2 of "abcd" gives
  // "abXYcd" and returns offset 4. The target keeps its paragraph properties and, by way of the
  // split-off tail, its section mark; the fragment's mark is dropped.
  if (blocks.size() == 1 && blocks[0].is_para()) {
    Paragraph f = std::move(*blocks[0].para());
    auto target = paragraph_at_or_err(pos);
    if (!target) return std::unexpected(target.error());
    Paragraph& h = **target;
    auto t = h.split_off(pos.off);
    if (!t) return std::unexpected(t.error());
    ParaProps props = h.props;
    CowOptional<SectionProps> section = t->section;
    const std::uint64_t flen = f.text.size();
    f.section.reset();
    h.append(std::move(f));
    h.append(std::move(*t));
    h.props = std::move(props);
    h.section = std::move(section);
    return Pos{pos.story, pos.path, pos.off + flen};
  }

  // The pasted blocks go between the two halves, and `i` is the index of the second half as it
  // moves down. Pasting a paragraph, a table and a paragraph at {3} splits into 3 and 4, appends
  // the first to 3, puts the table at 4 and merges the last into the second half, now at 5.
  auto split = split_paragraph(pos);
  if (!split) return std::unexpected(split.error());
  std::uint32_t i = last_index(split->path);
  const IndexPath& base = pos.path.empty() ? IndexPath{0} : pos.path;
  const auto at = [&](std::uint32_t index) { return path_with_last(base, index); };
  const std::size_t n = blocks.size();
  // The first block.
  if (blocks[0].is_table()) {
    if (auto r = insert_block(pos.story, at(i), std::move(blocks[0])); !r) return std::unexpected(r.error());
    ++i;
  } else {
    Paragraph first = std::move(*blocks[0].para());
    auto head = paragraph_at_or_err(pos.story, base);
    if (!head) return std::unexpected(head.error());
    Paragraph& h = **head;
    const ParaProps hp = h.props;
    const ParaProps pp = first.props;
    first.section.reset();
    h.append(std::move(first));
    // A target with default paragraph properties takes on those of the first pasted paragraph; one
    // with its own keeps them.
    h.props = hp == ParaProps{} ? pp : hp;
  }
  // A lone paragraph has returned above, so the single block is a table and the caret goes to the
  // second half behind it.
  if (n == 1) return Pos{pos.story, at(i), 0};
  for (std::size_t k = 1; k + 1 < n; ++k) {
    if (auto r = insert_block(pos.story, at(i), std::move(blocks[k])); !r) return std::unexpected(r.error());
    ++i;
  }
  Block& last = blocks[n - 1];
  if (last.is_table()) {
    if (auto r = insert_block(pos.story, at(i), std::move(last)); !r) return std::unexpected(r.error());
    return Pos{pos.story, at(i + 1), 0};
  }
  auto second = paragraph_at_or_err(pos.story, at(i));
  if (!second) return std::unexpected(second.error());
  // Here the pasted paragraph comes first and the second half is appended to it, the reverse of
  // the head. The second half's section mark is put back on the result, and `llen`, measured
  // before the append, places the caret between pasted and original text.
  Paragraph s = std::move(**second);
  Paragraph merged = std::move(*last.para());
  const std::uint64_t llen = merged.text.size();
  CowOptional<SectionProps> section = s.section;
  merged.section.reset();
  merged.append(std::move(s));
  merged.section = std::move(section);
  **second = std::move(merged);
  return Pos{pos.story, at(i), llen};
}

// ---------------------------------------------------------------------------
// Formatting

std::expected<void, EditError> Document::format_range(const Pos& a, const Pos& b, const CharChange& change) {
  const auto [start, end] = Pos::ordered(a, b);
  for (const IndexPath& path : paragraphs_in_range(start, end)) {
    auto p = paragraph_at_or_err(start.story, path);
    if (!p) return std::unexpected(p.error());
    Paragraph& para = **p;
    const std::uint64_t from = path == start.path ? start.off : 0;
    const std::uint64_t to = path == end.path ? end.off : para.text.size();
    if (auto r = para.format_range(from, to, change); !r) return std::unexpected(r.error());
    // The paragraph mark follows the formatting only when the whole text is covered. An empty
    // paragraph meets this with 0 and 0, so its mark is formatted too.
    if (std::min(from, to) == 0 && std::max(from, to) == para.text.size()) {
      // Copied before the change runs, since the change may replace the style.
      const std::optional<std::string> kept_style = para.mark->style;
      CharProps& mark = para.mark.mut();
      change(mark);
      // The mark does not keep a link. Its earlier style is restored with the link's removal,
      // unless that was itself "Hyperlink", in which case the mark is left without a style.
      if (mark.link) {
        mark.link.reset();
        if (kept_style && *kept_style != "Hyperlink") {
          mark.style = kept_style;
        } else {
          mark.style.reset();
        }
      }
      para.mark.intern();
    }
  }
  return {};
}

std::expected<void, EditError> Document::format_paragraphs(const Pos& a, const Pos& b, const ParaChange& change) {
  for (const IndexPath& path : selected_paragraphs(a, b)) {
    auto p = paragraph_at_or_err(a.story, path);
    if (!p) return std::unexpected(p.error());
    // This writes the properties directly instead of through a Paragraph method, so the revision
    // is renewed by hand below; without that, a comparison of `rev` would miss the change.
    change((*p)->props.mut());
    (*p)->props.intern();
    (*p)->rev = next_paragraph_rev();
  }
  return {};
}

}  // namespace tavix::word
