// Hidden inline objects and the numbers of note references.
#include "word/layout/notes.h"

#include "word/layout/siphash.h"
#include "word/layout/outline.h"
#include "word/layout/pages.h"

#include <algorithm>
#include <limits>

namespace tavix::word::layout {
namespace {

// Works out which inline objects of a paragraph are hidden and numbers the note references of the
// body. number_body_notes feeds objects to a NoteNumberer in reading order, which matters because
// its section cursor only moves forward. Numbers and pages depend on each other:
// footnote_reference_pages reads a finished layout, and its map lets a following numbering restart
// on each page. note_table_fingerprint reduces a table to one value for comparing passes.
constexpr std::uint32_t U32_MAX = std::numeric_limits<std::uint32_t>::max();

// Stays at the largest value instead of wrapping to 0, the number given to references with their
// own mark.
std::uint32_t next_number(std::uint32_t n) { return n == U32_MAX ? n : n + 1; }

// The byte offsets of the object markers (U+FFFC) of a text, in order.
std::vector<std::uint64_t> object_offsets(std::string_view text) {
  std::vector<std::uint64_t> out;
  // Adding to i, not subtracting from the size, keeps texts under three bytes out of the loop;
  // size() - 2 would wrap round.
  for (std::size_t i = 0; i + 2 < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) == 0xEF && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        static_cast<unsigned char>(text[i + 2]) == 0xBC)
      out.push_back(i);
  return out;
}

}  // namespace

std::vector<bool> hidden_objects(const Document& doc, const Paragraph& paragraph, const CharProps* cell_defaults,
                                 bool show_hidden, bool hide_deletions, bool hide_moves) {
  // An empty result means that nothing is hidden, so a caller must check an index against the size
  // before reading a flag.
  if ((show_hidden && !hide_deletions && !hide_moves) || paragraph.objects.empty()) return {};
  const auto offsets = object_offsets(paragraph.text);
  std::vector<bool> out(paragraph.objects.size(), false);
  std::size_t object = 0;
  std::uint64_t run_start = 0;
  for (const auto& run : paragraph.runs) {
    if (object >= offsets.size() || object >= out.size()) break;
    const std::uint64_t run_end = run_start + run.len;
    // The n-th marker in the text belongs to the n-th object. Properties are resolved only for a
    // run that holds the next marker. With runs of 5 and 3 bytes, a marker at byte 5 belongs to
    // the second, as run_end is exclusive.
    if (offsets[object] < run_end) {
      const ResolvedChar rc = doc.styles->resolved_char_props(paragraph.props->style, cell_defaults, *run.props);
      bool hidden = false;
      if (rc.hidden && !show_hidden) {
        hidden = true;
      } else if (rc.del) {
        // A deletion whose revision has a move name follows hide_moves, any other hide_deletions.
        // An index outside the revision list counts as a plain deletion.
        const bool moved = *rc.del < doc.revisions.size() && doc.revisions[*rc.del].move_name.has_value();
        hidden = moved ? hide_moves : hide_deletions;
      }
      for (; object < offsets.size() && object < out.size() && offsets[object] < run_end; ++object)
        out[object] = hidden;
    }
    run_start = run_end;
  }
  return out;
}

NoteNumberer::NoteNumberer(const Document& doc, bool hide_deletions, bool hide_moves,
                           std::unordered_map<std::uint32_t, std::uint64_t> footnote_pages)
    : doc_(doc), hide_deletions_(hide_deletions), hide_moves_(hide_moves), pages_(std::move(footnote_pages)) {
  // Both vectors get one entry per section break, so cursor_ indexes either. Footnote rules stand
  // at 0 and endnote rules at 1, the order that number_note_reference uses for its kind.
  for (const SectionBreak& b : doc.section_breaks()) {
    last_blocks_.push_back(b.last_block);
    settings_.push_back({effective_note_numbering(doc, b.props, false), effective_note_numbering(doc, b.props, true)});
  }
}

bool NoteNumberer::number_note_reference(std::uint64_t block, const Paragraph& paragraph, std::uint64_t object) {
  // Calls come once per object, so the flags are kept for the paragraph last asked about. The
  // revision is part of the key because an edit can change the flags while the address stays the
  // same.
  if (memo_for_ != &paragraph || memo_rev_ != paragraph.rev) {
    // show_hidden is passed as true, so hidden-text formatting alone does not keep a note from
    // being numbered here.
    const auto flags = hidden_objects(doc_, paragraph, nullptr, true, hide_deletions_, hide_moves_);
    const auto hidden = hidden_inline_objects(std::vector<std::uint8_t>(flags.begin(), flags.end()), paragraph, 0,
                                              paragraph.objects.size());
    memo_.assign(hidden.begin(), hidden.end());
    memo_for_ = &paragraph;
    memo_rev_ = paragraph.rev;
  }
  if (object < memo_.size() && memo_[object]) return false;
  if (object >= paragraph.objects.size()) return true;
  const auto* note = paragraph.objects[object].as<InlineObject::NoteRef>();
  if (!note) return true;
  while (cursor_ + 1 < last_blocks_.size() && block > last_blocks_[cursor_]) ++cursor_;
  // The cursor stops at the last section, whose rules also serve any block beyond it. With last
  // blocks 4 and 9, block 7 moves it to 1. Only a document without section breaks gets here with
  // no rules, and its references stay visible but unnumbered.
  if (cursor_ >= settings_.size()) return true;
  const std::size_t kind = note->kind == NoteKind::Endnote ? 1 : 0;
  const NoteNumbering& rules = settings_[cursor_][kind];
  if (!note->custom.empty()) {
    // A reference with its own mark shows that mark and leaves the
    // numbering alone, as the editors number notes; it keeps its place
    // among the notes of its kind.
    counters_[kind] = next_number(counters_[kind]);
    table_[note->id] = NoteNumber{0, rules.num_fmt, counters_[kind], cursor_};
    return true;
  }
  std::optional<std::uint64_t> page;
  if (kind == 0)
    if (auto it = pages_.find(note->id); it != pages_.end()) page = it->second;
  Running& last = running_[kind];
  // The start value stands for the first note of a kind and for each case below that does not
  // count on.
  std::uint32_t number = rules.start;
  if (last.page) {
    switch (rules.restart) {
      case NoteRestart::Continuous:
        number = next_number(last.number);
        break;
      case NoteRestart::EachSect:
        if (last.section == cursor_) number = next_number(last.number);
        break;
      case NoteRestart::EachPage:
        // A note without a known page counts on, which covers the first pass and all endnotes, as
        // pages are looked up for footnotes only. With start 1, footnotes on pages 2, 2 and 3 get
        // 1, 2 and 1.
        if (!page || (*last.page && **last.page == *page)) number = next_number(last.number);
        break;
    }
  }
  last.section = cursor_;
  last.number = number;
  // This sets the outer optional even when page is empty, which marks the kind as begun. Otherwise
  // each note of a first pass would get the start value again.
  last.page = page;
  // The ordinal never restarts and counts custom marks too: plain, custom and plain references
  // numbered continuously from 1 get numbers 1, 0, 2 and ordinals 1, 2, 3.
  counters_[kind] = next_number(counters_[kind]);
  table_[note->id] = NoteNumber{number, rules.num_fmt, counters_[kind], cursor_};
  return true;
}

NoteNumberTable number_body_notes(const Document& doc, bool hide_deletions, bool hide_moves,
                                  const std::unordered_map<std::uint32_t, std::uint64_t>& footnote_pages) {
  NoteNumberer numberer(doc, hide_deletions, hide_moves, footnote_pages);
  // The references inside a text box count where the box's object stands
  // in the body; a hidden object hides the notes of its text boxes too.
  TextBoxGuard guard;
  for (std::size_t b = 0; b < doc.body.size(); ++b) {
    // b stays the body block while p may be a paragraph inside a text box, so notes in a box
    // follow the section of the block that anchors it.
    const auto visit = [&](const Paragraph& p, std::size_t o) {
      const InlineObject& obj = p.objects[o];
      if (obj.as<InlineObject::NoteRef>()) return numberer.number_note_reference(b, p, o);
      const Float* anchor = obj.float_anchor();
      const bool boxes = (obj.as<InlineObject::Shape>() || obj.as<InlineObject::Group>()) && anchor && !anchor->hidden;
      return boxes && numberer.number_note_reference(b, p, o);
    };
    Block::for_each_paragraph(*doc.body[b], [&](const Paragraph& p) {
      if (!p.objects.empty()) visit_objects_through_text_boxes(p, visit, doc, guard);
    });
  }
  return numberer.take();
}

bool notes_restart_each_page(const Document& doc) {
  for (const SectionBreak& b : doc.section_breaks())
    for (bool endnotes : {false, true})
      if (effective_note_numbering(doc, b.props, endnotes).restart == NoteRestart::EachPage) return true;
  return false;
}

NoteRefs note_refs_with_text_boxes(const Document& doc, const ParaLayout& L, const Paragraph& p) {
  // Notes from text boxes are appended after these, so the result is not sorted by cluster and
  // must not be searched as if it were.
  NoteRefs out = L.notes;
  if (!has_text_box_ref(p)) return out;
  for (std::size_t c = 0; c < L.clusters.size(); ++c) {
    const Cluster& k = L.clusters[c];
    if (k.kind != ClusterKind::Object || k.object >= p.objects.size()) continue;
    const InlineObject& o = p.objects[k.object];
    const Float* anchor = o.float_anchor();
    if (!anchor || anchor->hidden) continue;
    for (std::uint32_t part : text_box_parts(o))
      for (std::uint32_t id : doc.text_box_note_refs(part)) out.push_back({c, id});
  }
  return out;
}

std::unordered_map<std::uint32_t, std::uint64_t> footnote_reference_pages(const Document& doc,
                                                                          const DocumentLayout& layout) {
  std::unordered_map<std::uint32_t, std::uint64_t> out;
  // The lambda receives itself as self to descend into clips, whose contents keep the page of the
  // clip.
  const auto visit = [&](const std::vector<LayoutBlock>& items, std::uint64_t page, auto& self) -> void {
    for (const auto& b : items) {
      if (const auto* clip = b.as<ClipItem>()) {
        self(clip->items, page, self);
        continue;
      }
      const auto* l = b.as<LinesItem>();
      if (!l || !l->story.is_body() || !l->para) continue;
      const auto& lines = l->para->lines;
      // An empty range must be dropped before lines[l->l1 - 1] is read below.
      if (l->l0 >= l->l1 || l->l1 > lines.size()) continue;
      const Paragraph* p = doc.paragraph_at_path(l->story, l->path);
      if (l->para->notes.empty() && (!p || !has_text_box_ref(*p))) continue;
      const NoteRefs refs = p ? note_refs_with_text_boxes(doc, *l->para, *p) : l->para->notes;
      // A paragraph split over pages has a fragment on each, and each takes only the references in
      // its own clusters. If one ends at cluster 40 and the next begins there, a note at 40 goes
      // to the second.
      const std::uint64_t c0 = lines[l->l0].c0, c1 = lines[l->l1 - 1].c1;
      for (const auto& [c, id] : refs) {
        if (c < c0 || c >= c1) continue;
        auto part = doc.parts.find(id);
        // emplace keeps the first page found for an id, and pages are visited in ascending order.
        if (part != doc.parts.end() && part->second.kind == PartKind::footnote) out.emplace(id, page);
      }
    }
  };
  for (std::size_t pi = 0; pi < layout.pages.size(); ++pi) visit(layout.pages[pi].items, pi, visit);
  return out;
}

std::uint64_t note_table_fingerprint(const NoteNumberTable& table) {
  if (table.empty()) return 0;
  // Order-independent: the sum of one hash per entry.
  std::uint64_t sum = 0;
  for (const auto& [id, n] : table) {
    SipHash13 h;
    // Number and format share a word, the format in the low byte: number 3 with format value 2
    // gives 770.
    const std::uint64_t words[3] = {id, std::uint64_t(n.number) << 8 | std::uint8_t(n.format), n.ordinal};
    h.bytes(words, sizeof words);
    sum += h.finish();
  }
  // 0 is reserved for the empty table, so a sum that happens to be 0 becomes 1.
  return sum == 0 ? 1 : sum;
}

}  // namespace tavix::word::layout
