// Whole-story and whole-document walks: complex fields, bookmarks, text-box
// chains and reachability, note conversion, style and object rewrites,
// permission ranges.
#include <algorithm>
#include <deque>
#include <set>

#include "common/text/utf8.h"

#include "word/doc/detail/cell_paths.h"
#include "word/doc/detail/controls.h"
#include "word/doc/detail/fragment_media.h"
#include "word/doc/detail/objects.h"

namespace tavix::word {

namespace {

// A story's own block list counts as depth 0 and each enclosing table adds one. Field markers are
// gathered from lists down to depth 16, and check_list reports a table that sits in a deeper list.
constexpr std::uint32_t kMaxDepth = 16;

// Calls fn(path, paragraph) for every paragraph of a story in reading order.
template <class Fn> void for_each_story_paragraph(const Document& doc, StoryRef s, Fn&& fn) {
  for (const IndexPath& path : doc.paragraph_paths(s)) {
    if (const Paragraph* p = doc.paragraph_at_path(s, path)) fn(path, *p);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Complex fields

namespace {

struct OpenField {
  std::string instr;
  bool locked;
  IndexPath path;
  std::uint64_t off;
};

// Pairs starts and ends with a stack that belongs to one block list. A field may therefore run
// across several paragraphs, or over a whole table, of the same list, but a start in one cell is
// never closed by an end in another cell or outside the table; both markers then count as
// unpaired.
void collect_fields(StoryRef story, const BlockList& blocks, IndexPath& path, std::uint32_t depth,
                    FieldMarkers& out) {
  if (depth > kMaxDepth) return;
  std::vector<OpenField> open;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    path.push_back(detail::path_index(i));
    if (const Table* t = blocks[i]->table()) {
      detail::visit_cells(*t, path, [&](const BlockList& cell) { collect_fields(story, cell, path, depth + 1, out); });
    } else {
      const Paragraph& p = *blocks[i]->para();
      const std::vector<std::uint64_t> offsets = detail::marker_offsets(p.text);
      // The nth marker in the text belongs to the nth object of the paragraph. The double bound
      // stops at the shorter of the two should they disagree.
      for (std::size_t n = 0; n < offsets.size() && n < p.objects.size(); ++n) {
        const InlineObject& o = p.objects[n];
        if (const auto* fs = detail::as<detail::FieldStart>(o)) {
          open.push_back({fs->instr, fs->locked, path, offsets[n]});
        } else if (detail::is<detail::FieldEnd>(o)) {
          if (open.empty()) {
            out.unpaired.push_back({path, offsets[n]});
          } else {
            // An end closes the innermost open start. The level stored with the range is the
            // number of fields still open after the pop: for start A, start B, end, end, B is
            // recorded first with level 1, then A with level 0.
            OpenField f = std::move(open.back());
            open.pop_back();
            out.complete.push_back({std::move(f.instr), f.locked, {story, std::move(f.path), f.off},
                                    {story, path, offsets[n]}, detail::path_index(open.size())});
          }
        }
      }
    }
    path.pop_back();
  }
  // Starts still open when the list ends have no partner. They are added after all unpaired ends
  // of this list and its cells, so the unpaired markers are not in reading order.
  for (OpenField& f : open) out.unpaired.push_back({std::move(f.path), f.off});
}

}  // namespace

FieldMarkers collect_field_markers(StoryRef story, const BlockList& blocks) {
  FieldMarkers out;
  IndexPath path;
  collect_fields(story, blocks, path, 0, out);
  // Ranges are recorded when their end is met, so an inner field comes before the one around it.
  // Sorting by start puts the outer field first.
  std::stable_sort(out.complete.begin(), out.complete.end(), [](const FieldRange& a, const FieldRange& b) {
    const int c = compare_paths(a.start.path, b.start.path);
    return c != 0 ? c < 0 : a.start.off < b.start.off;
  });
  return out;
}

std::vector<FieldRange> Document::field_ranges(StoryRef s) const {
  const BlockList* list = story(s);
  if (!list) return {};
  return collect_field_markers(s, *list).complete;
}

bool Document::has_orphan_field_markers() const {
  for (StoryRef s : story_list()) {
    const BlockList* list = story(s);
    if (list && !collect_field_markers(s, *list).unpaired.empty()) return true;
  }
  return false;
}

std::uint32_t Document::remove_orphan_field_markers() {
  std::uint32_t count = 0;
  for (StoryRef s : story_list()) {
    const BlockList* list = story(s);
    if (!list) continue;
    std::vector<UnpairedMarker> orphans = collect_field_markers(s, *list).unpaired;
    // The collector gives unpaired markers in no useful order, and the deletion below relies on
    // position order.
    std::sort(orphans.begin(), orphans.end(), [](const UnpairedMarker& a, const UnpairedMarker& b) {
      const int c = compare_paths(a.path, b.path);
      return c != 0 ? c < 0 : a.off < b.off;
    });
    // Deletes from the last marker to the first so the offsets still to be used stay right. With
    // orphans at 0 and 5 in one paragraph, removing the three bytes at 0 first would move the
    // second to 2.
    for (auto it = orphans.rbegin(); it != orphans.rend(); ++it) {
      if (!paragraph_at_path(s, it->path)) continue;
      auto p = paragraph_at_or_err(s, it->path);
      // A marker takes three bytes in the UTF-8 text. Only deletions that succeed are counted.
      if (p && (*p)->delete_range(it->off, it->off + 3)) ++count;
    }
  }
  return count;
}

Pos Document::skip_field_ends(const Pos& pos) const {
  const Paragraph* p = paragraph_at(pos);
  if (!p) return pos;
  Pos out = pos;
  for (;;) {
    // Each pass steps over one field end, so a position before the ends of several nested fields
    // lands after the last of them. Another object or plain text stops the loop, and a position
    // without a paragraph is returned unchanged.
    const InlineObject* o = detail::object_at(*p, out.off);
    if (!o || !detail::is<detail::FieldEnd>(*o)) break;
    out.off += 3;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Bookmarks

std::vector<Bookmark> Document::bookmarks() const {
  // Walks the body only, so bookmark starts in notes or text boxes are not listed. The position
  // given is that of the start marker itself, not the one after it.
  std::vector<Bookmark> out;
  for_each_story_paragraph(*this, StoryRef::body(), [&](const IndexPath& path, const Paragraph& p) {
    if (p.objects.empty()) return;
    const std::vector<std::uint64_t> offsets = detail::marker_offsets(p.text);
    for (std::size_t n = 0; n < offsets.size() && n < p.objects.size(); ++n) {
      if (const auto* b = detail::as<detail::BookmarkStart>(p.objects[n])) {
        out.push_back({b->name, {StoryRef::body(), path, offsets[n]}});
      }
    }
  });
  return out;
}

// ---------------------------------------------------------------------------
// Objects and the parts they refer to

std::vector<std::uint32_t> text_box_parts(const InlineObject& o) {
  // A shape gives at most one story. A group gives one for each direct child shape that has one,
  // in child order; a group inside a group is not followed here.
  std::vector<std::uint32_t> out;
  if (const auto* s = detail::as<detail::Shape>(o)) {
    if (s->story) out.push_back(*s->story);
  } else if (const auto* g = detail::as<detail::Group>(o)) {
    for (const GroupChild& c : g->children) {
      if (const auto* s = detail::as<detail::Shape>(c.obj); s && s->story) out.push_back(*s->story);
    }
  }
  return out;
}

std::vector<PartRef> text_box_part_refs(const std::vector<std::uint32_t>& ids) {
  std::vector<PartRef> out;
  out.reserve(ids.size());
  for (std::uint32_t id : ids) out.push_back({id, {PartKind::textBox}});
  return out;
}

std::vector<PartRef> referenced_parts(const InlineObject& o) {
  // A note reference names either kind of note as acceptable, whatever kind it carries itself;
  // reachable_parts then checks the kind of the part really stored under the id.
  if (const auto* n = detail::as<detail::NoteRef>(o)) return {{n->id, {PartKind::footnote, PartKind::endnote}}};
  return text_box_part_refs(text_box_parts(o));
}

bool has_text_box_ref(const Paragraph& p) {
  return std::any_of(p.objects.begin(), p.objects.end(), [](const InlineObject& o) { return !text_box_parts(o).empty(); });
}

// Refuses a box that is already open, which ends cycles, and lets at most four boxes be open at
// once. The nested count restarts with each outermost box and admits 64 entries below it, so many
// boxes side by side inside one box are bounded too. Each successful enter must be matched by a
// leave, or the box stays on the stack.
bool TextBoxGuard::enter(std::uint32_t id) {
  if (std::find(stack.begin(), stack.end(), id) != stack.end()) return false;
  if (stack.size() > 3) return false;
  if (stack.empty()) {
    nested = 0;
  } else if (nested > 63) {
    return false;
  } else {
    ++nested;
  }
  ++total;
  stack.push_back(id);
  return true;
}

// Gathers note ids from the blocks and from the text boxes met in them. One guard serves the whole
// walk, and a note referred to twice appears twice in the result.
std::vector<std::uint32_t> Document::block_note_refs(const BlockList& blocks) const {
  std::vector<std::uint32_t> out;
  TextBoxGuard guard;
  const auto visit = [&](const Paragraph& p, std::size_t i) {
    if (const auto* n = detail::as<detail::NoteRef>(p.objects[i])) out.push_back(n->id);
    return true;
  };
  for (const SharedBlock& b : blocks) {
    Block::for_each_paragraph(*b, [&](const Paragraph& p) { visit_objects_through_text_boxes(p, visit, *this, guard); });
  }
  return out;
}

std::vector<std::uint32_t> Document::text_box_note_refs(std::uint32_t part) const {
  const auto it = parts.find(part);
  if (it == parts.end() || it->second.kind != PartKind::textBox) return {};
  TextBoxGuard guard;
  // Entering the starting box first makes it the outermost one, so a box inside it that leads back
  // to it is refused instead of being walked again.
  if (!guard.enter(part)) return {};
  std::vector<std::uint32_t> out;
  const auto visit = [&](const Paragraph& p, std::size_t i) {
    if (const auto* n = detail::as<detail::NoteRef>(p.objects[i])) out.push_back(n->id);
    return true;
  };
  for (const SharedBlock& b : it->second.blocks) {
    Block::for_each_paragraph(*b, [&](const Paragraph& p) { visit_objects_through_text_boxes(p, visit, *this, guard); });
  }
  guard.leave();
  return out;
}

// Builds the links in reverse first, from each box to the one box accepted as its predecessor, and
// then follows chains from their heads. Links to itself or to a part that is not a text box are
// ignored.
std::vector<std::vector<std::uint32_t>> Document::text_box_chains() const {
  std::map<std::uint32_t, std::uint32_t> pred;
  const auto is_box = [&](std::uint32_t id) {
    const auto it = parts.find(id);
    return it != parts.end() && it->second.kind == PartKind::textBox;
  };
  for (const auto& [id, part] : parts) {
    if (part.kind != PartKind::textBox || !part.body.next) continue;
    const std::uint32_t n = *part.body.next;
    // The map is walked in rising id order and emplace keeps the first entry, so a box claimed by
    // two others belongs to the lower id. With 2 and 3 both linking to 5, only 2 becomes its
    // predecessor.
    if (n != id && is_box(n)) pred.emplace(n, id);  // the smallest id wins
  }
  std::vector<std::vector<std::uint32_t>> out;
  for (const auto& [id, part] : parts) {
    // A head has a link but no accepted predecessor, and its link must have been accepted. With 2
    // and 3 both linking to 5 and 5 linking to 7, the result is the single chain 2, 5, 7; box 3
    // starts none. Boxes linked in a closed ring all have predecessors, so they give no chain.
    if (part.kind != PartKind::textBox || pred.contains(id) || !part.body.next) continue;
    const auto p = pred.find(*part.body.next);
    if (p == pred.end() || p->second != id) continue;
    std::vector<std::uint32_t> chain{id};
    std::uint32_t cur = id;
    for (;;) {
      const std::optional<std::uint32_t> next = parts.at(cur).body.next;
      if (!next) break;
      const auto q = pred.find(*next);
      // Follows a link only if it was accepted from this very box, and stops a chain at 256 boxes.
      if (q == pred.end() || q->second != cur || chain.size() >= 256) break;
      if (std::find(chain.begin(), chain.end(), *next) != chain.end()) break;
      chain.push_back(*next);
      cur = *next;
    }
    out.push_back(std::move(chain));
  }
  return out;
}

std::optional<std::vector<std::uint32_t>> Document::text_box_chain_of(std::uint32_t part) const {
  for (auto& chain : text_box_chains()) {
    // A box without an accepted link in either direction is in no chain, so the caller gets
    // nullopt for it rather than a chain of one.
    if (std::find(chain.begin(), chain.end(), part) != chain.end()) return std::move(chain);
  }
  return std::nullopt;
}

std::optional<Pos> Document::text_box_anchor(std::uint32_t part) const {
  for (StoryRef s : story_list()) {
    for (const IndexPath& path : paragraph_paths(s)) {
      const Paragraph* p = paragraph_at_path(s, path);
      if (!p || p->objects.empty()) continue;
      const std::vector<std::uint64_t> offsets = detail::marker_offsets(p->text);
      for (std::size_t n = 0; n < offsets.size() && n < p->objects.size(); ++n) {
        const std::vector<std::uint32_t> ids = text_box_parts(p->objects[n]);
        // The anchor is the position just after the marker of the shape or group that holds the
        // box. The first one found in story order is given.
        if (std::find(ids.begin(), ids.end(), part) != ids.end()) return Pos{s, path, offsets[n] + 3};
      }
    }
  }
  return std::nullopt;
}

std::map<std::uint32_t, std::pair<float, float>> Document::text_box_sizes(
    const std::unordered_set<std::uint32_t>& ids) const {
  std::map<std::uint32_t, std::pair<float, float>> out;
  const auto visit = [&](const Paragraph& p) {
    for (const InlineObject& o : p.objects) {
      if (const auto* s = detail::as<detail::Shape>(o); s && s->story && ids.contains(*s->story)) {
        // emplace keeps the first size found, so if several shapes name the same story, the
        // earliest in the walk decides.
        out.emplace(*s->story, std::make_pair(s->w, s->h));
      } else if (detail::is<detail::Group>(o)) {
        const auto* g = detail::as<detail::Group>(o);
        // A child's size inside a group is taken from the box computed for it with the group at
        // its own width and height, not from the child's own w and h.
        for (const InlineObject::ChildBox& box : o.group_child_boxes(0, 0, g->w, g->h)) {
          const auto* cs = box.child ? detail::as<detail::Shape>(*box.child) : nullptr;
          if (cs && cs->story && ids.contains(*cs->story)) out.emplace(*cs->story, std::make_pair(box.w, box.h));
        }
      }
    }
  };
  for (StoryRef s : story_list()) {
    for (const SharedBlock& b : *story(s)) Block::for_each_paragraph(*b, visit);
  }
  return out;
}

// A breadth-first walk: the result begins with the start stories as given and then lists each
// newly found part once, in the order of discovery. A start story that does not resolve stays in
// the result but leads nowhere.
std::vector<StoryRef> Document::reachable_parts(std::vector<StoryRef> start, ReachRule rule) const {
  std::set<StoryRef> seen(start.begin(), start.end());
  std::vector<StoryRef> work = std::move(start);
  // The list grows while it is walked, so it is indexed; push_back would invalidate iterators.
  for (std::size_t k = 0; k < work.size(); ++k) {
    const BlockList* list = story(work[k]);
    if (!list) continue;
    const auto visit = [&](const Paragraph& p) {
      for (const InlineObject& o : p.objects) {
        const std::vector<PartRef> refs =
            rule == ReachRule::notesAndTextBoxes ? referenced_parts(o) : text_box_part_refs(text_box_parts(o));
        for (const PartRef& r : refs) {
          const auto it = parts.find(r.id);
          if (it == parts.end()) continue;
          // An id that leads to a part of another kind is not followed, so a shape naming a note's
          // id does not make that note reachable.
          if (std::find(r.kinds.begin(), r.kinds.end(), it->second.kind) == r.kinds.end()) continue;
          if (seen.insert(StoryRef::of_part(r.id)).second) work.push_back(StoryRef::of_part(r.id));
        }
      }
    };
    for (const SharedBlock& b : *list) Block::for_each_paragraph(*b, visit);
  }
  return work;
}

std::vector<StoryRef> Document::parts_reachable_from_body() const {
  return reachable_parts({StoryRef::body()}, ReachRule::notesAndTextBoxes);
}

void Document::remove_orphan_text_boxes() {
  // Run after every edit: only reads until a box is to go, so the part map
  // an undo step shares is copied only then.
  const PartMap& all = parts.get();
  const auto has_box = std::any_of(all.begin(), all.end(), [](const auto& e) { return e.second.kind == PartKind::textBox; });
  if (!has_box) return;
  // Text boxes are left out of the roots, so a box survives only if a chain of anchors leads to it
  // from another story. Two boxes that anchor only each other are both removed.
  const std::vector<StoryRef> reached = reachable_parts(stories_except_text_boxes(), ReachRule::textBoxesOnly);
  const std::set<StoryRef> keep(reached.begin(), reached.end());
  const auto orphan = [&](const auto& e) {
    return e.second.kind == PartKind::textBox && !keep.contains(StoryRef::of_part(e.first));
  };
  if (std::none_of(all.begin(), all.end(), orphan)) return;
  // From here on the map is read through kept only, because mut() may have replaced the shared map
  // that all refers to. The set of stories to keep was worked out before and holds ids, so it is
  // still valid.
  PartMap& kept = parts.mut();
  std::erase_if(kept, orphan);
  // Surviving boxes must not link to a removed one. The link is cut and not passed on to the box
  // after the gap.
  for (auto& [id, part] : kept) {
    if (part.body.next && !kept.contains(*part.body.next)) part.body.next.reset();
  }
}

// ---------------------------------------------------------------------------
// Notes

std::optional<std::string> swap_note_style(const std::optional<std::string>& style) {
  // Only the four built-in note style ids are exchanged; any other style, or none, comes back as
  // it was. Applying the swap twice gives the first value again.
  if (!style) return style;
  if (*style == "FootnoteText") return std::string("EndnoteText");
  if (*style == "EndnoteText") return std::string("FootnoteText");
  if (*style == "FootnoteReference") return std::string("EndnoteReference");
  if (*style == "EndnoteReference") return std::string("FootnoteReference");
  return style;
}

bool has_note_ref_in(const Paragraph& p, const std::unordered_set<std::uint32_t>& selection) {
  return std::any_of(p.objects.begin(), p.objects.end(), [&](const InlineObject& o) {
    const auto* n = detail::as<detail::NoteRef>(o);
    return n && selection.contains(n->id);
  });
}

// With whole set, the paragraph belongs to a converted note, and its own style and mark style
// change too. Otherwise only the selected references and the runs that hold them change, and a
// paragraph without such a reference is left alone.
void convert_note_refs(Paragraph& p, const std::unordered_set<std::uint32_t>& selection, bool whole) {
  if (!whole && !has_note_ref_in(p, selection)) return;
  const std::vector<std::uint64_t> offsets = detail::marker_offsets(p.text);
  std::vector<std::uint64_t> converted;
  for (std::size_t n = 0; n < p.objects.size(); ++n) {
    auto* r = detail::as<detail::NoteRef>(p.objects[n]);
    if (!r || !selection.contains(r->id)) continue;
    r->kind = r->kind == NoteKind::Footnote ? NoteKind::Endnote : NoteKind::Footnote;
    if (n < offsets.size()) converted.push_back(offsets[n]);
  }
  std::uint64_t at = 0;
  // Runs store only lengths, so the start of each is summed up on the way. With runs of 4 and 3
  // bytes and a converted marker at 4, the first covers 0 to 4 without its end and is skipped, and
  // the second covers 4 to 7 and has its style swapped.
  for (Run& run : p.runs) {
    // The sum stops at the largest value instead of wrapping round, which would make later runs
    // match early offsets.
    const std::uint64_t end = run.len > UINT64_MAX - at ? UINT64_MAX : at + run.len;
    if (std::any_of(converted.begin(), converted.end(), [&](std::uint64_t o) { return o >= at && o < end; })) {
      run.props.mut().style = swap_note_style(run.props->style);
    }
    at = end;
  }
  if (whole) {
    p.props.mut().style = swap_note_style(p.props->style);
    p.mark.mut().style = swap_note_style(p.mark->style);
  }
  p.renew_rev();
}

namespace {

void convert_blocks(BlockList& blocks, const std::unordered_set<std::uint32_t>& selection, bool whole) {
  for (SharedBlock& h : blocks) {
    // Blocks are shared between copies, so one is made private only when it holds a selected
    // reference. For the text of a converted note this test is skipped, since its paragraph styles
    // change even without a reference.
    if (!whole) {
      bool refers = false;
      Block::for_each_paragraph(*h, [&](const Paragraph& p) { refers = refers || has_note_ref_in(p, selection); });
      if (!refers) continue;
    }
    Block::for_each_paragraph_mut(Block::make_private(h), [&](Paragraph& p) { convert_note_refs(p, selection, whole); });
  }
}

}  // namespace

// The selection is fixed before anything changes, so with both flags set the footnotes become
// endnotes and the endnotes footnotes, each once. References are converted in the body and in
// every part, which keeps their kind in step with the kind of the note's part. The result is the
// number of notes, not of references.
std::uint32_t Document::convert_notes(bool footnotes, bool endnotes) {
  std::unordered_set<std::uint32_t> selection;
  note_part_ids(footnotes, endnotes, selection);
  if (selection.empty()) return 0;
  convert_blocks(body, selection, false);
  for (auto& [id, part] : parts) {
    if (selection.contains(id)) {
      part.kind = part.kind == PartKind::footnote ? PartKind::endnote : PartKind::footnote;
      convert_blocks(part.blocks, selection, true);
    } else {
      convert_blocks(part.blocks, selection, false);
    }
  }
  return static_cast<std::uint32_t>(selection.size());
}

// ---------------------------------------------------------------------------
// Style uses

std::uint32_t Document::replace_style_uses(std::string_view id, const std::optional<std::string>& replacement) {
  std::uint32_t n = 0;
  for (StoryRef s : story_refs()) {
    BlockList* list = story_mut(s);
    if (!list) continue;
    for (SharedBlock& h : *list) {
      // The test comes before make_private, so a block that does not use the style stays shared.
      // The sum counts changed paragraphs, not single references.
      if (Block::uses_style(*h, id, 0))
        n += static_cast<std::uint32_t>(Block::replace_style(Block::make_private(h), id, replacement, 0));
    }
  }
  return n;
}

// ---------------------------------------------------------------------------
// Objects

void Document::for_each_object_mut(const ObjectSelect& select, const ObjectUpdate& update) {
  // select is called here to find the paragraphs and again to get the value handed to update, so
  // it must give the same answer for an unchanged object and have no side effects that matter.
  const auto qualifies = [&](const Paragraph& p) {
    return std::any_of(p.objects.begin(), p.objects.end(), [&](const InlineObject& o) { return select(o).has_value(); });
  };
  for (StoryRef s : story_refs()) {
    BlockList* list = story_mut(s);
    if (!list) continue;
    for (SharedBlock& h : *list) {
      bool any = false;
      Block::for_each_paragraph(*h, [&](const Paragraph& p) { any = any || qualifies(p); });
      if (!any) continue;
      // Only the cell blocks that hold a selected object are copied.
      struct Rewrite {
        const std::function<bool(const Paragraph&)>& qualifies;
        const ObjectSelect& select;
        const ObjectUpdate& update;
        // Expects a block that is already private. For a table it makes private just those cell
        // blocks that hold a selected object at some depth, and then calls itself on them.
        void block(Block& b) {
          if (Paragraph* p = b.para()) {
            if (!qualifies(*p)) return;
            for (InlineObject& o : p->objects) {
              if (auto v = select(o)) update(o, *v);
            }
            p->renew_rev();
            return;
          }
          for (Row& r : b.table()->rows) {
            for (Cell& c : r.cells) {
              for (SharedBlock& ch : c.blocks) {
                bool any = false;
                Block::for_each_paragraph(*ch, [&](const Paragraph& p) { any = any || qualifies(p); });
                if (any) block(Block::make_private(ch));
              }
            }
          }
        }
      };
      // Rewrite keeps references only, so this function object has to live until the call below is
      // done.
      const std::function<bool(const Paragraph&)> q = qualifies;
      Rewrite{q, select, update}.block(Block::make_private(h));
    }
  }
}

// ---------------------------------------------------------------------------
// Permissions

std::vector<PermissionRange> Document::permission_ranges() const {
  std::vector<PermissionRange> out;
  for (StoryRef s : story_refs()) {
    // Holds indices into the result, not pointers, because the result may reallocate while ranges
    // are still open. It starts empty for each story, so a range never crosses from one story to
    // another.
    std::vector<std::size_t> open;
    for_each_story_paragraph(*this, s, [&](const IndexPath& path, const Paragraph& p) {
      if (p.objects.empty()) return;
      const std::vector<std::uint64_t> offsets = detail::marker_offsets(p.text);
      for (std::size_t n = 0; n < offsets.size() && n < p.objects.size(); ++n) {
        if (const auto* ps = detail::as<detail::PermStart>(p.objects[n])) {
          // The range starts after the start marker and, when closed, ends before the end marker,
          // so neither marker is inside it.
          out.push_back({ps->id, ps->group, ps->editor, {s, path, offsets[n] + 3}, {}});
          open.push_back(out.size() - 1);
        } else if (const auto* pe = detail::as<detail::PermEnd>(p.objects[n])) {
          // Searches from the latest start for the same id, so ranges may overlap without being
          // nested: start 1, start 2, end 1, end 2 closes both correctly. An end without an open
          // start is ignored.
          for (auto it = open.rbegin(); it != open.rend(); ++it) {
            if (out[*it].id == pe->id) {
              out[*it].end = {s, path, offsets[n]};
              // Turns the reverse iterator into the forward iterator for the same element, which
              // erase needs; base() alone would point one element further on.
              open.erase(std::next(it).base());
              break;
            }
          }
        }
      }
    });
    // A start that met no end runs to the end of its story.
    if (!open.empty()) {
      const Pos end = story_end(s);
      for (std::size_t i : open) out[i].end = end;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Text boxes of a paste

namespace detail {

// Gives each text box shown by the paragraph a story of its own in the receiving document,
// including boxes inside those boxes. The budget is passed by reference and so is shared by the
// whole recursion, while depth counts the nesting.
void copy_text_box_stories(Paragraph& p, Document& doc, const PartMap& fragment_parts, std::uint32_t depth,
                           std::uint32_t& budget) {
  bool handled = false;
  const auto redirect = [&](std::optional<std::uint32_t>& ref) {
    if (!ref) return;
    handled = true;
    // A box that holds itself would be copied for ever, so copying stops at depth 8 or when the
    // budget is used up. The shape stays but loses its story, instead of sharing one with the
    // original.
    if (depth >= 8 || budget == 0) {
      ref.reset();
      return;
    }
    const Part* source = nullptr;
    // The fragment's own parts come first; only an id missing there is looked up among the
    // document's text boxes.
    if (const auto it = fragment_parts.find(*ref); it != fragment_parts.end()) {
      source = &it->second;
    } else if (const auto jt = doc.parts.find(*ref); jt != doc.parts.end() && jt->second.kind == PartKind::textBox) {
      source = &jt->second;
    }
    if (!source) {
      ref.reset();
      return;
    }
    // Body and blocks are copied out before any recursion. source may point into the document's
    // part map, which the nested calls and add_part below change, so it must not be read after
    // this.
    const TextBody body = source->body;
    std::vector<Block> copies;
    for (const SharedBlock& b : source->blocks) copies.push_back(Block(*b));
    // Spent before the nested copies are made, so they draw on what is left.
    --budget;
    BlockList blocks;
    for (Block& b : copies) {
      bool refers = false;
      Block::for_each_paragraph(b, [&](const Paragraph& q) { refers = refers || has_text_box_ref(q); });
      if (refers) {
        Block::for_each_paragraph_mut(b, [&](Paragraph& q) { copy_text_box_stories(q, doc, fragment_parts, depth + 1, budget); });
      }
      blocks.push_back(Block::into_shared(std::move(b)));
    }
    auto id = doc.add_part(PartKind::textBox, std::move(blocks));
    if (!id) {
      ref.reset();
      return;
    }
    TextBody& nb = doc.parts[*id].body;
    nb = body;
    // The copied link still names a box of the source's chain, so the copy starts unlinked.
    nb.next.reset();
    ref = *id;
  };
  for (InlineObject& o : p.objects) {
    if (auto* s = as<Shape>(o)) {
      redirect(s->story);
    } else if (auto* g = as<Group>(o)) {
      for (GroupChild& c : g->children) {
        if (auto* cs = as<Shape>(c.obj)) redirect(cs->story);
      }
    }
  }
  if (handled) p.renew_rev();
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Fragments

Document Document::from_fragment(const Fragment& fragment) {
  Document doc;
  doc.body.clear();
  for (const Block& b : fragment.blocks) doc.body.push_back(Block::into_shared(b));
  // A body must have at least one block, so an empty fragment becomes one empty paragraph. Only
  // the fragment's blocks are carried over, not its parts or media.
  if (doc.body.empty()) doc.body.push_back(Block::shared(Paragraph::make()));
  return doc;
}

std::string fragment_text(const Fragment& fragment) {
  return Document::from_fragment(fragment).story_text_mode(StoryRef::body(), 0);
}

std::string fragment_plain_text(const Fragment& fragment) {
  return Document::from_fragment(fragment).story_text_mode(StoryRef::body(), 1);
}

Fragment Fragment::from_text(std::string_view text) { return Fragment{plain_text_blocks(text), {}}; }

std::optional<std::pair<std::string_view, bool>> Fragment::single_equation() const {
  // Succeeds only if the fragment holds one equation and otherwise nothing but white space. A
  // table, any other character, invalid UTF-8, another kind of object or a second equation gives
  // nullopt. The returned view points into the fragment's equation, so it must not outlive it.
  std::optional<std::pair<std::string_view, bool>> found;
  for (const Block& b : blocks) {
    const Paragraph* p = b.para();
    if (!p) return std::nullopt;
    for (std::size_t i = 0; i < p->text.size();) {
      const utf8::Decoded d = utf8::decode(p->text, i);
      i += d.length;
      if (d.valid && d.code == 0xFFFC) {
        // Index 0 is enough: a marker that gets past this test is the first of the whole fragment,
        // and so the first of its paragraph.
        const auto* eq = p->objects.empty() ? nullptr : detail::as<detail::Equation>(p->objects[0]);
        if (found || !eq) return std::nullopt;
        found = std::make_pair(std::string_view(eq->linear), eq->display);
        continue;
      }
      if (d.valid && (d.code == ' ' || (d.code >= 0x09 && d.code <= 0x0D) || d.code == 0x85 || d.code == 0xA0 ||
                      d.code == 0x1680 || (d.code >= 0x2000 && d.code <= 0x200A) || d.code == 0x2028 ||
                      d.code == 0x2029 || d.code == 0x202F || d.code == 0x205F || d.code == 0x3000)) {
        continue;
      }
      return std::nullopt;
    }
  }
  return found;
}

void remap_part_refs(const std::map<std::uint32_t, std::uint32_t>& ids, Paragraph& p) {
  bool changed = false;
  const auto remap = [&](std::optional<std::uint32_t>& ref) {
    if (!ref) return;
    // Each reference is looked up once, so old and new ids may overlap: with 3 to 5 and 5 to 7, a
    // reference to 3 becomes 5 and is not carried on to 7. An id not in the map is left as it is.
    const auto it = ids.find(*ref);
    if (it == ids.end()) return;
    ref = it->second;
    changed = true;
  };
  for (InlineObject& o : p.objects) {
    if (auto* s = detail::as<detail::Shape>(o)) {
      remap(s->story);
    } else if (auto* g = detail::as<detail::Group>(o)) {
      for (GroupChild& c : g->children) {
        if (auto* cs = detail::as<detail::Shape>(c.obj)) remap(cs->story);
      }
    }
  }
  if (changed) p.renew_rev();
}

// Takes other by value because its pictures are renamed and its blocks and parts moved out. Names
// and ids are settled before the blocks join the receiver's.
void Fragment::append(Fragment other) {
  if (other.blocks.empty()) return;
  const Block& last = other.blocks.back();
  // Makes the added blocks end with an empty paragraph. One that is already there counts only if
  // other blocks come before it, so a lone empty paragraph still gets a closing one.
  if (other.blocks.size() == 1 || last.is_table() || !last.para()->text.empty()) {
    Paragraph closing = Paragraph::make();
    // The properties are copied before emplace_back, which may move the blocks and leave last
    // dangling.
    if (const Paragraph* lp = last.para()) closing.props = lp->props;
    other.blocks.emplace_back(std::move(closing));
  }
  // Pictures: the other's keep their names unless the receiver uses a name
  // for other bytes.
  std::map<std::string, std::string> names;
  for (auto& [name, bytes] : other.media) {
    const auto it = media.find(name);
    if (it == media.end()) {
      media.emplace(name, bytes);
    } else if (!detail::same_media(it->second, bytes)) {
      // The new name must be free in both sets, since a name still to come from the other fragment
      // would otherwise clash with it.
      std::string fresh = detail::free_media_name(media, other.media, name);
      media.emplace(fresh, bytes);
      names.emplace(name, std::move(fresh));
    }
  }
  detail::rename_fragment_pictures(other, names);
  // The other's stories take the ids after the receiver's highest; those
  // the id range has no room for are left out, never laid over a story
  // the receiver holds.
  std::map<std::uint32_t, std::uint32_t> ids;
  const std::uint32_t top = parts.empty() ? 0 : parts.rbegin()->first;
  // With the highest id already in use, top + 1 would wrap to 0, an id check_document rejects, so
  // no ids are given out.
  if (top < UINT32_MAX)
    for (const auto& [from, to] : Document::numbered_part_ids(other.parts, top + 1, UINT32_MAX)) ids.emplace(from, to);
  for (Block& b : other.blocks) Block::for_each_paragraph_mut(b, [&](Paragraph& p) { remap_part_refs(ids, p); });
  for (auto& [id, part] : other.parts) {
    const auto it = ids.find(id);
    if (it == ids.end()) continue;
    for (SharedBlock& h : part.blocks) {
      Block::for_each_paragraph_mut(Block::make_private(h), [&](Paragraph& p) { remap_part_refs(ids, p); });
    }
    parts[it->second] = std::move(part);
  }
  // Drops the receiver's empty closing paragraph, as the added blocks bring their own. A receiver
  // of A and an empty paragraph, given the single block B, ends as A, B and one empty paragraph. A
  // receiver with just one block keeps it even if empty.
  if (blocks.size() >= 2 && blocks.back().is_para() && blocks.back().para()->text.empty()) blocks.pop_back();
  for (Block& b : other.blocks) blocks.push_back(std::move(b));
}

// ---------------------------------------------------------------------------
// The invariant checker

namespace {

// Returns the first broken rule with the path to it, such as "body/2/0/1" for the second cell in
// the first row of block 2. The body and every cell must end with a paragraph; the top list of a
// part may end with a table.
std::optional<std::string> check_list(const BlockList& blocks, const std::string& where, bool must_end_para,
                                      std::uint32_t depth) {
  if (blocks.empty()) return where + ": empty block list";
  if (must_end_para && !blocks.back()->is_para()) return where + ": block list ends with a table";
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (!blocks[i]) return where + ": empty block handle at " + std::to_string(i);
    const std::string here = where + "/" + std::to_string(i);
    if (const Paragraph* p = blocks[i]->para()) {
      if (detail::marker_offsets(p->text).size() != p->objects.size()) return here + ": markers and objects differ";
      std::uint64_t sum = 0;
      for (std::size_t r = 0; r < p->runs.size(); ++r) {
        const Run& run = p->runs[r];
        if (run.len == 0) return here + ": empty run";
        // Neighbouring runs with the same properties have to be one run, so code that changes run
        // properties must merge them again.
        if (r > 0 && p->runs[r - 1].props == run.props) return here + ": equal neighbouring runs";
        sum += run.len;
        // Run lengths are bytes, so a sum can fall inside a multi-byte character. The size is
        // tested first, so is_boundary is asked only about offsets within the text.
        if (sum > p->text.size() || !detail::is_boundary(p->text, sum)) return here + ": run boundary off a character";
      }
      // A paragraph with empty text must therefore have no runs at all, since a run of length 0 is
      // refused above.
      if (sum != p->text.size()) return here + ": runs do not cover the text";
      continue;
    }
    if (depth > kMaxDepth) return here + ": tables nested too deep";
    const Table& t = *blocks[i]->table();
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      for (std::size_t c = 0; c < t.rows[r].cells.size(); ++c) {
        if (auto e = check_list(t.rows[r].cells[c].blocks, here + "/" + std::to_string(r) + "/" + std::to_string(c),
                                true, depth + 1)) {
          return e;
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> check_document(const Document& doc) {
  if (auto e = check_list(doc.body, "body", true, 0)) return e;
  for (const auto& [id, part] : doc.parts) {
    if (id == 0) return std::string("part id 0");
    if (auto e = check_list(part.blocks, "part " + std::to_string(id), false, 0)) return e;
  }
  return std::nullopt;
}

}  // namespace tavix::word
