// Reviewing tracked changes: the body's change list, accepting and
// rejecting (one paragraph, the selection, everything) and moving from
// change to change (word/engine/detail/revisions.h).
#include <algorithm>
#include <set>

#include "word/engine/detail/paste.h"
#include "word/engine/detail/revisions.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/layout/pages.h"

namespace tavix::word {

namespace {

// An absent index and one past the end of the revision list both give null, so callers treat a
// mark that points nowhere as a change with no author, date or move name.
const Revision* revision_at(const Document& doc, std::optional<std::uint32_t> index) {
  if (!index || *index >= doc.revisions.size()) return nullptr;
  return &doc.revisions[*index];
}

bool has_move_name(const Document& doc, std::optional<std::uint32_t> index) {
  const Revision* r = revision_at(doc, index);
  return r && r->move_name;
}

// The kind of a run's or mark's insertion or deletion, insertion first.
std::optional<std::pair<std::string, std::uint32_t>> change_kind_of(const Document& doc, const CharProps& p) {
  // Insertion is tested first, so a run that is both inserted and deleted gives one "insert" (or
  // "moveTo") entry under its insertion's revision, and its deletion does not show in the list.
  if (p.ins) return std::make_pair(std::string(has_move_name(doc, p.ins) ? "moveTo" : "insert"), *p.ins);
  if (p.del) return std::make_pair(std::string(has_move_name(doc, p.del) ? "moveFrom" : "delete"), *p.del);
  return std::nullopt;
}

// The next block of the same container when it is a paragraph.
std::optional<IndexPath> next_paragraph_sibling(const Document& doc, StoryRef story, const IndexPath& path) {
  // Only the last path component moves on, so the search stays in the same body, cell or other
  // container. A table as the next block, or no next block, gives nothing.
  IndexPath next = path;
  ++next.back();
  const Block* b = doc.block_at_path(story, next);
  if (b && b->para()) return next;
  return std::nullopt;
}

}  // namespace

namespace {

// The entries of one body paragraph, in the order of the change list.
void paragraph_changes(const Document& doc, const IndexPath& path, const Paragraph* p, std::vector<ChangeEntry>& out) {
  const StoryRef body = StoryRef::body();
  const auto at = [&](std::uint64_t off) { return Pos{body, path, off}; };
  // The paragraph mark sits just behind the text, so this offset stands for the mark in the
  // entries below.
  const std::uint64_t text_end = p->text.size();
  // 1: the table, row and cell changes at a cell's first block
  if (path.size() >= 4 && path.back() == 0) {
    // A paragraph in a cell has a path that ends in table block, row, cell, block. For {5, 2, 1,
    // 0} the table is at {5}, the row is 2 and the cell is 1. Requiring block 0 keeps a cell with
    // several paragraphs from listing its changes more than once.
    const IndexPath table_path(path.begin(), path.end() - 3);
    const std::uint32_t row = path[path.size() - 3];
    const std::uint32_t cell = path[path.size() - 2];
    if (const Table* t = doc.table_at_path(body, table_path); t && row < t->rows.size() &&
                                                               cell < t->rows[row].cells.size()) {
      const auto add = [&](std::uint32_t rev, JsonValue details) {
        out.push_back({at(0), at(0), rev, "format", std::move(details)});
      };
      // The table's change is tied to its first cell and a row's change to the row's first cell,
      // so walking all the cells lists each of them once.
      if (row == 0 && cell == 0 && t->props.fmt_change) {
        add(t->props.fmt_change->rev, describe_table_format_change(t->props));
      }
      const Row& r = t->rows[row];
      if (cell == 0 && r.props.fmt_change) add(r.props.fmt_change->rev, describe_row_format_change(r.props));
      const CellProps& cp = *r.cells[cell].props;
      if (cp.fmt_change) add(cp.fmt_change->rev, describe_cell_format_change(cp));
    }
  }
  // 2
  if (p->props->fmt_change) {
    out.push_back({at(0), at(text_end), p->props->fmt_change->rev, "format", describe_para_format_change(*p->props)});
  }
  // 3
  std::uint64_t start = 0;
  // Runs store lengths, not positions, so `start` adds them up and must advance for unmarked runs
  // too.
  for (const Run& run : p->runs) {
    const std::uint64_t end = start + run.len;
    const CharProps& props = *run.props;
    if (auto kind = change_kind_of(doc, props)) out.push_back({at(start), at(end), kind->second, kind->first});
    if (props.fmt_change) {
      JsonValue details = describe_char_format_change(props);
      // Neighbouring runs with the same format revision and the same details become one entry: 0-4
      // and 4-9 are listed as 0-9. A run that is also inserted or deleted has just pushed that
      // entry, so its format change starts a new one.
      ChangeEntry* last = out.empty() ? nullptr : &out.back();
      if (last && last->kind == "format" && last->revision && *last->revision == props.fmt_change->rev &&
          last->details == details && last->end == at(start)) {
        last->end = at(end);
      } else {
        out.push_back({at(start), at(end), props.fmt_change->rev, "format", std::move(details)});
      }
    }
    start = end;
  }
  // 4, 5
  if (p->mark->fmt_change) {
    out.push_back({at(text_end), at(text_end), p->mark->fmt_change->rev, "format",
                   describe_char_format_change(*p->mark)});
  }
  // A changed mark covers the paragraph break, from the end of this text to offset 0 of the next
  // paragraph. Without a next paragraph in the same container the entry is empty and stays at the
  // text's end.
  if (auto kind = change_kind_of(doc, *p->mark)) {
    Pos end = at(text_end);
    if (auto next = next_paragraph_sibling(doc, body, path)) end = Pos{body, *next, 0};
    out.push_back({at(text_end), end, kind->second, kind->first});
  }
  // 6
  if (p->section && p->section->fmt_change) {
    out.push_back({at(text_end), at(text_end), p->section->fmt_change->rev, "format",
                   describe_section_format_change(*p->section)});
  }
}

}  // namespace

// Builds the list in the order of the body's paragraphs. Navigation relies on that order when it
// searches forwards and backwards. Other stories are not walked, though accept_reject_all resolves
// them as well.
std::vector<ChangeEntry> change_list(const Document& doc) {
  std::vector<ChangeEntry> out;
  const StoryRef body = StoryRef::body();
  for (const IndexPath& path : doc.paragraph_paths(body)) {
    const Paragraph* p = doc.paragraph_at_path(body, path);
    if (!p) continue;
    paragraph_changes(doc, path, p, out);
  }
  // The last section's properties belong to the document and not to a paragraph, so their change
  // is added by hand, as an empty range at the end of the body.
  if (doc.last_section.fmt_change) {
    const Pos end = doc.story_end(body);
    out.push_back({end, end, doc.last_section.fmt_change->rev, "format",
                   describe_section_format_change(doc.last_section)});
  }
  return out;
}

namespace {

// What one body block holds toward change_kinds: a format change, and the
// revisions its deletions name (a deletion that is a move's source counts
// as a move, which the revisions tell).
ChangeKindsMemo::BlockKinds block_change_kinds(const Document& doc, std::uint32_t index) {
  ChangeKindsMemo::BlockKinds kinds;
  // A list holding just this block lets the path collector walk it alone. The paths then begin
  // with 0, and the first component is replaced by the real index below: for block 7, {0, 2, 1, 0}
  // becomes {7, 2, 1, 0}.
  const BlockList one{doc.body[index]};
  IndexPath prefix;
  std::vector<IndexPath> paths;
  collect_paragraph_paths(one, prefix, paths, 0);
  std::vector<ChangeEntry> entries;
  for (IndexPath& path : paths) {
    path[0] = index;
    if (const Paragraph* p = doc.paragraph_at_path(StoryRef::body(), path)) paragraph_changes(doc, path, p, entries);
  }
  for (const ChangeEntry& e : entries) {
    kinds.format = kinds.format || e.kind == "format";
    // The revision index is kept instead of a yes or no, because whether it is a move depends on
    // the revision list, which can change while this block stays the same.
    if ((e.kind == "delete" || e.kind == "moveFrom") && e.revision) kinds.deletions.push_back(*e.revision);
  }
  return kinds;
}

}  // namespace

// Starts from an empty memo, so no block counts as unchanged and the whole body is read.
ChangeKinds change_kinds(const Document& doc) {
  ChangeKindsMemo memo;
  return change_kinds(doc, memo);
}

ChangeKinds change_kinds(const Document& doc, ChangeKindsMemo& memo) {
  // The blocks an edit left alone are the same shared blocks as before
  // (the memo holds them, so a changed block is a new one): only those
  // between the unchanged ends are read again.
  const BlockList& now = doc.body;
  const BlockList& was = memo.body;
  // With 10 blocks and an edit in block 4, the prefix is 4 and the suffix 5, so index 4 alone is
  // read again. With a block inserted at 4, the suffix is 6 and the old entries 4 to 9 move to 5
  // to 10. `memo.blocks` must stay parallel to `memo.body` for this.
  const auto [prefix, suffix] = layout::unchanged_ends(now, was);
  std::vector<ChangeKindsMemo::BlockKinds> blocks;
  blocks.reserve(now.size());
  for (std::size_t i = 0; i < prefix; ++i) blocks.push_back(std::move(memo.blocks[i]));
  for (std::size_t i = prefix; i + suffix < now.size(); ++i) blocks.push_back(block_change_kinds(doc, std::uint32_t(i)));
  for (std::size_t i = was.size() - suffix; i < was.size(); ++i) blocks.push_back(std::move(memo.blocks[i]));
  // `was` refers to `memo.body`, so this assignment has to come after the loops that use the old
  // size.
  memo.body = now;
  memo.blocks = std::move(blocks);

  ChangeKinds kinds;
  kinds.move = has_move_revisions(doc);
  kinds.format = doc.last_section.fmt_change.has_value();
  for (const ChangeKindsMemo::BlockKinds& b : memo.blocks) {
    kinds.format = kinds.format || b.format;
    // Move names are looked up afresh on each call, also for blocks taken from the memo. A
    // deletion whose revision has no move name, or whose index is out of range, counts as a plain
    // deletion.
    for (const std::uint32_t rev : b.deletions) kinds.deletion = kinds.deletion || !has_move_name(doc, rev);
  }
  return kinds;
}

ChangeKinds Session::change_kinds() const {
  // Asked every frame, it walks the whole document: kept for the layout it
  // was found with, which is made again whenever the document changes.
  const SessionState& st = state();
  // A layout of an older change counter is not made again until asked for.
  const std::shared_ptr<const DocumentLayout> laid =
      st.cached_layout && st.cached_layout->second.change_counter == st.change_counter ? st.cached_layout->first : nullptr;
  // The memo holds its layout weakly, so it does not keep an old layout alive, and an expired one
  // locks to null, which cannot equal the current layout.
  if (laid != nullptr && st.change_kinds_memo && st.change_kinds_memo->first.lock() == laid)
    return st.change_kinds_memo->second;
  // Without a current layout the answer is worked out but not kept, as there is nothing to tie it
  // to. The per-block memo still spares the unchanged blocks.
  const ChangeKinds kinds = word::change_kinds(st.document, st.change_kinds_blocks);
  if (laid != nullptr) st.change_kinds_memo = std::pair{std::weak_ptr<const DocumentLayout>(laid), kinds};
  return kinds;
}

// Turns one list entry into its JSON form. Author and date are null when the revision cannot be
// found, so the keys are present either way.
JsonValue tracked_change_entry(const Document& doc, const ChangeEntry& e) {
  JsonValue o{{"kind", e.kind}, {"start", pos_to_json(e.start)}, {"end", pos_to_json(e.end)}};
  o["text"] = fragment_text(doc.copy_range(e.start, e.end));
  const Revision* r = revision_at(doc, e.revision);
  o["author"] = r ? JsonValue(r->author) : JsonValue(nullptr);
  o["date"] = r ? JsonValue(r->date) : JsonValue(nullptr);
  if (e.kind == "format") {
    o["description"] = format_change_description(e.details);
    o["props"] = e.details;
  }
  // The kind is checked as well as the name, so a format entry whose revision carries a move name
  // keeps its own description.
  if (r && r->move_name && e.kind.starts_with("move")) {
    o["move"] = *r->move_name;
    o["description"] = e.kind == "moveFrom" ? "Moved from" : "Moved to";
  }
  return o;
}

// ---------------------------------------------------------------------------
// Accepting and rejecting

namespace {

// A copy of the offsets and flags, taken before any edit, so that changing the paragraph's runs
// cannot disturb the list being worked through.
struct MarkedPiece {
  std::uint64_t start, end;
  bool inserted, deleted, formatted;
};

// The marked pieces of the runs between `from` and `to`, cut at both ends.
std::vector<MarkedPiece> marked_pieces(const Paragraph& p, std::uint64_t from, std::uint64_t to) {
  std::vector<MarkedPiece> out;
  std::uint64_t start = 0;
  for (const Run& run : p.runs) {
    const std::uint64_t end = start + run.len;
    // Cuts the run to the range: a run 3-10 with the range 5-8 gives 5-8. Runs that only touch the
    // range come out empty and fail `a < b`.
    const std::uint64_t a = std::max(start, from), b = std::min(end, to);
    const CharProps& c = *run.props;
    if (a < b && (c.ins || c.del || c.fmt_change)) out.push_back({a, b, c.ins.has_value(), c.del.has_value(), c.fmt_change.has_value()});
    start = end;
  }
  return out;
}

std::expected<void, SessionError> resolve_pieces(Paragraph& p, const std::vector<MarkedPiece>& pieces, bool accept) {
  // Works from the last piece to the first, because deleting text shifts the offsets behind it and
  // leaves those of the earlier pieces valid.
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    // Text both inserted and deleted goes either way: rejecting undoes its insertion, accepting
    // carries out its deletion. Otherwise rejected insertions and accepted deletions go, and what
    // remains loses its marks and has its format change settled.
    const bool remove = (it->inserted && it->deleted) || (it->inserted && !accept) || (it->deleted && accept);
    if (remove) {
      if (auto ok = p.delete_range(it->start, it->end); !ok) return std::unexpected(SessionError::from_edit(ok.error()));
    } else {
      auto ok = p.format_range(it->start, it->end, [accept](CharProps& c) {
        clear_revision_marks(c, true, true);
        resolve_char_format_change(c, accept);
      });
      if (!ok) return std::unexpected(SessionError::from_edit(ok.error()));
    }
  }
  return {};
}

// Step 3 of one paragraph: the mark's formatting and its insertion or deletion.
std::expected<void, SessionError> resolve_mark(Session& s, StoryRef story, const IndexPath& path, bool accept) {
  Document& doc = s.state().document;
  auto p = doc.paragraph_at_or_err(story, path);
  if (!p) return std::unexpected(SessionError::from_edit(p.error()));
  // Formatting is settled before the insertion or deletion, while the paragraph is still certain
  // to exist; the steps below may remove it or join it with the next.
  if ((*p)->mark->fmt_change || ((*p)->section && (*p)->section->fmt_change)) {
    resolve_char_format_change((*p)->mark.mut(), accept);
    if ((*p)->section && (*p)->section->fmt_change) {
      SectionProps sp = *(*p)->section;
      resolve_section_format_change(sp, accept);
      (*p)->section = std::move(sp);
    }
    (*p)->renew_rev();
  }
  const CharProps& mark = *(*p)->mark;
  if (!mark.ins && !mark.del) return {};
  // The rule for text applied to the break: an accepted deletion or a rejected insertion takes the
  // mark away. In the other cases the mark stays and just loses its revision marks.
  const bool remove = (accept && mark.del) || (!accept && mark.ins);
  const auto clear_marks = [&](Paragraph& para) {
    clear_revision_marks(para.mark.mut(), true, true);
    para.renew_rev();
  };
  if (!remove) {
    clear_marks(**p);
    return {};
  }
  // The mark goes: an empty paragraph goes with it, else the next
  // paragraph joins this one; the last paragraph keeps its mark.
  auto removed = s.remove_empty_paragraph(story, path);
  if (!removed) return std::unexpected(removed.error());
  if (*removed) return {};
  auto joined = s.join_next_paragraph(story, path);
  if (!joined) return std::unexpected(joined.error());
  // False means that nothing was joined, so this paragraph is still in place and its mark is kept
  // as an ordinary one.
  if (!*joined) clear_marks(**p);
  return {};
}

}  // namespace

// Settles one paragraph in a fixed order: its properties, the marked runs between `from` and `to`,
// then the mark. The mark comes last because it can remove or join the paragraph, after which
// neither `p` nor the offsets could be relied on. An error stops the work and leaves the earlier
// steps in place.
std::expected<void, SessionError> accept_reject_paragraph(Session& s, StoryRef story, const IndexPath& path,
                                                          std::uint64_t from, std::uint64_t to, bool include_mark,
                                                          bool include_paragraph_changes, bool accept) {
  Document& doc = s.state().document;
  auto p = doc.paragraph_at_or_err(story, path);
  if (!p) return std::unexpected(SessionError::from_edit(p.error()));
  if (include_paragraph_changes && ((*p)->props->fmt_change || (*p)->props->num_change)) {
    resolve_para_format_change((*p)->props.mut(), accept);
    (*p)->renew_rev();
  }
  const std::vector<MarkedPiece> pieces = marked_pieces(**p, from, to);
  if (!pieces.empty()) {
    if (auto ok = resolve_pieces(**p, pieces, accept); !ok) return ok;
    (*p)->normalize_runs();
    (*p)->renew_rev();
  }
  if (include_mark) return resolve_mark(s, story, path, accept);
  return {};
}

// Settles the format changes of the table, row and cell around a body paragraph, all three at
// once. Any paragraph directly in the cell will do, not just the first. False means that the path
// is not in a table cell or that there was nothing to settle, which the caret command uses to go
// on to the next change.
bool accept_reject_table_props(Document& doc, const IndexPath& path, bool accept) {
  if (path.size() < 4) return false;
  const IndexPath table_path(path.begin(), path.end() - 3);
  const std::uint32_t row = path[path.size() - 3];
  const std::uint32_t cell = path[path.size() - 2];
  // Looks through a const pointer first and asks for the writable table only when one of the three
  // has a change.
  const Table* seen = doc.table_at_path(StoryRef::body(), table_path);
  if (!seen || row >= seen->rows.size() || cell >= seen->rows[row].cells.size()) return false;
  if (!seen->props.fmt_change && !seen->rows[row].props.fmt_change && !seen->rows[row].cells[cell].props->fmt_change) {
    return false;
  }
  auto t = doc.table_at_or_err(StoryRef::body(), table_path);
  if (!t) return false;
  resolve_table_format_change(**t, accept);
  Row& r = (*t)->rows[row];
  resolve_row_format_change(r, accept);
  resolve_cell_format_change(r.cells[cell], accept);
  return true;
}

std::expected<void, SessionError> accept_reject_all(Session& s, bool accept) {
  Document& doc = s.state().document;
  for (StoryRef story : doc.story_list()) {
    // The paths are collected once per story and used from the end. Removing or joining a
    // paragraph shifts the ones behind it, so the paths still to be visited keep their meaning.
    const std::vector<IndexPath> paths = doc.paragraph_paths(story);
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
      const Paragraph* p = doc.paragraph_at_path(story, *it);
      if (!p) continue;
      if (auto ok = accept_reject_paragraph(s, story, *it, 0, p->text.size(), true, true, accept); !ok) return ok;
    }
  }
  resolve_structure_format_changes(doc.body, accept, 0);
  // The ids are copied and each part is looked up again, so the loop does not hold an iterator
  // into the map while parts are being changed.
  std::vector<std::uint32_t> part_ids;
  for (const auto& [id, part] : doc.parts) part_ids.push_back(id);
  for (std::uint32_t id : part_ids) {
    auto it = doc.parts.find(id);
    if (it != doc.parts.end()) resolve_structure_format_changes(it->second.blocks, accept, 0);
  }
  resolve_section_format_change(doc.last_section, accept);
  // Runs and marks refer to revisions by index, so the list is emptied only after they have been
  // settled. An error above returns early and leaves it intact.
  doc.revisions.clear();
  return {};
}

// Selects the next change for a positive direction and the previous one otherwise, wrapping round
// at the ends of the list. With no changes the selection stays as it is.
JsonValue go_to_change(Session& s, int direction) {
  const std::vector<ChangeEntry> list = change_list(s.state().document);
  if (list.empty()) return s.selection_value();
  const auto [start, end] = s.state().selection.ordered();
  const ChangeEntry* chosen = nullptr;
  if (direction > 0) {
    for (const ChangeEntry& e : list) {
      // The change must start at or after the selection's end and must also reach beyond the
      // selection. With the caret at 5, a change 5-9 qualifies, but an empty change 5-5 does not,
      // so repeating the command moves on from an empty change instead of choosing it again.
      if (compare_pos(e.start, end) >= 0 && (compare_pos(e.start, start) > 0 || compare_pos(e.end, end) > 0)) {
        chosen = &e;
        break;
      }
    }
    if (!chosen) chosen = &list.front();
  } else {
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      // The mirror of the forward test: the change ends at or before the selection's start, and an
      // empty change already selected is passed over.
      if (compare_pos(it->end, start) <= 0 && (compare_pos(it->end, end) < 0 || compare_pos(it->start, start) < 0)) {
        chosen = &*it;
        break;
      }
    }
    if (!chosen) chosen = &list.back();
  }
  s.state().selection = Selection{chosen->start, chosen->end};
  return s.selection_value();
}

namespace {

bool run_has_change(const CharProps& c) { return c.ins || c.del || c.fmt_change; }

// Compares revision indexes and ignores formatting, so an insertion split into bold and plain runs
// still counts as one.
bool same_insert_delete(const CharProps& a, const CharProps& b) { return a.ins == b.ins && a.del == b.del; }

bool begins_with_comment_marker(const Paragraph& p, std::uint64_t off) {
  const InlineObject* o = p.object_at(static_cast<std::size_t>(off));
  return o && (o->is<InlineObject::CommentStart>() || o->is<InlineObject::CommentEnd>());
}

// The caret's target when nothing is selected.
enum class CaretTarget { runs, mark, paragraph, table, none };

// `from` and `to` bound the text to settle for `runs`; for `mark` both are the text's end, and the
// other targets leave them at 0.
struct CaretChoice {
  CaretTarget target = CaretTarget::none;
  std::uint64_t from = 0, to = 0;
};

// Picks what the command acts on at a bare caret: changed runs first, then the mark, then the
// paragraph's properties. `table` is the fallback even outside a table, so the caller must check
// for a change there; `none` means that no paragraph was found.
CaretChoice caret_choice(const Document& doc, const Pos& caret) {
  const Paragraph* p = doc.paragraph_at(caret);
  if (!p) return {};
  struct Span {
    std::uint64_t start, end;
    const CharProps* props;
  };
  std::vector<Span> spans;
  std::uint64_t at = 0;
  for (const Run& r : p->runs) {
    spans.push_back({at, at + r.len, &*r.props});
    at += r.len;
  }
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const Span& sp = spans[i];
    // Both ends count as touching. With a plain run 0-4 and an inserted run 4-9, a caret at 4
    // passes over the first, which has no change, and takes the second. If both are changed, the
    // left one wins.
    if (!(sp.start <= caret.off && caret.off <= sp.end) || !run_has_change(*sp.props)) continue;
    CaretChoice c{CaretTarget::runs, sp.start, sp.end};
    // Only insertions and deletions grow over their neighbours; a run with nothing but a format
    // change is settled alone.
    if (sp.props->ins || sp.props->del) {
      const auto matches = [&](std::size_t k) { return same_insert_delete(*spans[k].props, *sp.props); };
      // Grows to the left while the insertion and deletion revisions match. A single unmatched run
      // that begins with a comment marker is stepped over if the run beyond it matches, so a
      // comment placed inside an insertion does not cut it in two. The extra decrement skips the
      // run just taken.
      for (std::size_t k = i; k > 0;) {
        --k;
        if (matches(k)) {
          c.from = spans[k].start;
        } else if (k > 0 && begins_with_comment_marker(*p, spans[k].start) && matches(k - 1)) {
          c.from = spans[k - 1].start;
          --k;
        } else {
          break;
        }
      }
      // The same growth to the right, with the extra increment for the run taken beyond a comment
      // marker.
      for (std::size_t k = i + 1; k < spans.size(); ++k) {
        if (matches(k)) {
          c.to = spans[k].end;
        } else if (k + 1 < spans.size() && begins_with_comment_marker(*p, spans[k].start) && matches(k + 1)) {
          c.to = spans[k + 1].end;
          ++k;
        } else {
          break;
        }
      }
    }
    return c;
  }
  const CharProps& mark = *p->mark;
  if (caret.off == p->text.size() && (mark.ins || mark.del || mark.fmt_change)) {
    return {CaretTarget::mark, p->text.size(), p->text.size()};
  }
  if (p->props->fmt_change || p->props->num_change) return {CaretTarget::paragraph, 0, 0};
  return {CaretTarget::table, 0, 0};
}

}  // namespace

CommandResult accept_reject_selection(Session& s, bool accept) {
  Document& doc = s.state().document;
  auto [start, end] = s.state().selection.ordered();
  // Kept from before the caret's range is widened to whole runs, so the rules for a bare caret
  // still apply below.
  const bool empty = start == end;
  CaretChoice caret;
  // With no change at the caret the command only goes to the next one:
  // nothing changed, so no undo step and no modified mark.
  const auto only_go_to_next = [&s] {
    // Set before moving on, as this path alters the selection but not the document.
    s.state().changed_nothing = true;
    return go_to_change(s, +1);
  };
  if (empty) {
    caret = caret_choice(doc, start);
    if (caret.target == CaretTarget::none) return only_go_to_next();
    if (caret.target == CaretTarget::table) {
      if (!accept_reject_table_props(doc, start.path, accept)) return only_go_to_next();
      s.state().selection = Selection::collapsed_at(start);
      s.revalidate();
      return s.selection_value();
    }
    if (caret.target == CaretTarget::runs) {
      // `start` is changed first and then copied, so `end` gets the same story and paragraph and
      // differs only in its offset.
      start.off = caret.from;
      end = start;
      end.off = caret.to;
    }
  }
  const std::vector<IndexPath> paths = doc.paragraphs_in_range(start, end);
  // 2: the move names of moved runs meeting the range; the last
  // paragraph's mark only when the caret chose it
  const std::set<std::string> moves = move_names_in_range(
      doc, start, end, caret.target == CaretTarget::mark ? std::optional<IndexPath>(end.path) : std::nullopt);
  // 3
  for (std::size_t n = paths.size(); n-- > 0;) {
    // Paragraphs are settled from last to first, so a join or removal does not shift the paths
    // still waiting. The move names were gathered beforehand, as settling clears the marks they
    // are read from.
    const Paragraph* p = doc.paragraph_at_path(start.story, paths[n]);
    if (!p) continue;
    const bool last = n + 1 == paths.size();
    const std::uint64_t from = n == 0 ? start.off : 0;
    const std::uint64_t to = last ? std::min<std::uint64_t>(end.off, p->text.size()) : p->text.size();
    // A selection that runs on into the next paragraph includes this one's mark, so it is settled
    // for all but the last.
    bool include_mark = !last;
    bool include_para = !last;
    // The last paragraph's own format change counts only if some of its text is selected. A
    // selection that ends at offset 0 of a paragraph leaves that paragraph's properties alone.
    if (last && !empty && to > from) include_para = true;
    // For a bare caret the choice decides. With `mark` or `paragraph` the text range is empty, so
    // no run is touched; with `runs` both flags are off.
    if (empty && caret.target == CaretTarget::mark) include_mark = true;
    if (empty && caret.target == CaretTarget::paragraph) include_para = true;
    if (empty && caret.target == CaretTarget::runs) include_mark = include_para = false;
    if (auto ok = accept_reject_paragraph(s, start.story, paths[n], from, to, include_mark, include_para, accept);
        !ok) {
      return std::unexpected(ok.error());
    }
    // The table lookup works on the body, so other stories are left out. Cells with several
    // selected paragraphs do no harm: once the changes are settled, later calls find none.
    if (!empty && start.story == StoryRef::body()) accept_reject_table_props(doc, paths[n], accept);
  }
  // 4
  if (auto ok = resolve_move_partners(s, moves, accept); !ok) return std::unexpected(ok.error());
  // 5
  s.state().selection = Selection::collapsed_at(start);
  s.revalidate();
  return s.selection_value();
}

}  // namespace tavix::word
