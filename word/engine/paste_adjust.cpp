// The adjusters of pasted and reformatted content, and the walk over the
// paragraphs of a block that the paste code shares.
#include <cmath>

#include "word/engine/detail/paste.h"

namespace tavix::word {

namespace {

// Rewrites paragraphs and tables in place so that content brought into a document fits it:
// revision, list and picture references are remapped, formatting is merged, and marks of tracked
// changes are set or cleared. Revision numbers go through RevisionShift::apply, whose empty result
// drops the reference. The walks over nested tables go one depth further per table and stop
// without an error beyond kMaxPasteDepth. Several adjusters test a property through its const side
// first and call mut() only when there is something to change.
constexpr std::uint32_t kMaxPasteDepth = 64;

template <class P>
void shift_change(Boxed<PropChange<P>>& change, const RevisionShift& shift) {
  if (!change) return;
  // A formatting change whose revision can't be shifted is dropped as a whole: kept with its old
  // number, it would point at some other revision.
  if (auto r = shift.apply(change->rev)) change->rev = *r;
  else change.reset();
}

void shift_char_props(CharProps& c, const RevisionShift& shift) {
  if (c.ins) c.ins = shift.apply(*c.ins);
  if (c.del) c.del = shift.apply(*c.del);
  shift_change(c.fmt_change, shift);
}

bool char_props_need_shift(const CharProps& c) { return c.ins || c.del || c.fmt_change; }

}  // namespace

// With limit 3 and base 10, revision 2 becomes 12 and revision 3 gives nothing. The sum is made in
// 64 bits, so that it can't wrap round to a low number that looks valid.
std::optional<std::uint32_t> RevisionShift::apply(std::uint32_t r) const {
  if (r >= limit) return std::nullopt;
  const std::uint64_t sum = std::uint64_t{r} + base;
  if (sum > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(sum);
}

void for_each_paragraph_mut(Block& block, std::uint32_t depth, const std::function<void(Paragraph&)>& visit) {
  if (depth > kMaxPasteDepth) return;
  if (Paragraph* p = block.para()) {
    visit(*p);
    return;
  }
  for (Row& row : block.table()->rows) {
    for (Cell& cell : row.cells) {
      for (SharedBlock& h : cell.blocks) for_each_paragraph_mut(Block::make_mut(h), depth + 1, visit);
    }
  }
}

// Handles the changes of tables, rows and cells only; those on paragraphs inside cells are left to
// remap_pasted_references.
void shift_table_revision_refs(Block& block, std::uint32_t depth, const RevisionShift& shift) {
  if (depth > kMaxPasteDepth) return;
  Table* t = block.table();
  if (!t) return;
  shift_change(t->props.fmt_change, shift);
  for (Row& row : t->rows) {
    shift_change(row.props.fmt_change, shift);
    for (Cell& cell : row.cells) {
      if (cell.props->fmt_change) shift_change(cell.props.mut().fmt_change, shift);
    }
  }
  for (Row& row : t->rows) {
    for (Cell& cell : row.cells) {
      for (SharedBlock& h : cell.blocks) {
        if (h->is_table()) shift_table_revision_refs(Block::make_mut(h), depth + 1, shift);
      }
    }
  }
}

void merge_formatting(Paragraph& p, const ParaProps& para, const CharProps& chars) {
  p.props = para;
  for (Run& run : p.runs) {
    // This refers into run.props, so the new properties must be complete before they are assigned
    // there.
    const CharProps& old = *run.props;
    CharProps next = chars;
    if (old.bold == true) next.bold = true;
    if (old.italic == true) next.italic = true;
    if (old.strike == true) next.strike = true;
    if (old.underline && *old.underline != Underline::None) next.underline = old.underline;
    next.link = old.link;
    next.ins = old.ins;
    next.del = old.del;
    run.props = std::move(next);
  }
  p.normalize_runs();
  p.renew_rev();
}

void remap_pasted_references(Paragraph& p, const std::map<std::uint32_t, std::uint32_t>& numbering,
                             const RevisionShift& shift, const std::map<std::string, std::string>& pictures) {
  if (const auto& n = p.props->numbering; n && n->num != 0) {
    const auto it = numbering.find(n->num);
    // A list without an entry in the map becomes 0, the number the test above treats as no list.
    p.props.mut().numbering->num = it == numbering.end() ? 0 : it->second;
  }
  for (Run& run : p.runs) {
    if (char_props_need_shift(*run.props)) shift_char_props(run.props.mut(), shift);
  }
  if (char_props_need_shift(*p.mark)) shift_char_props(p.mark.mut(), shift);
  if (p.props->fmt_change) shift_change(p.props.mut().fmt_change, shift);
  if (p.props->num_change) {
    if (auto r = shift.apply(p.props->num_change->rev)) p.props.mut().num_change->rev = *r;
    else p.props.mut().num_change.reset();
  }
  if (pictures.empty()) return;
  for (InlineObject& o : p.objects) {
    if (auto* image = o.as<InlineObject::Image>()) {
      if (const auto it = pictures.find(image->media); it != pictures.end()) image->media = it->second;
    }
  }
}

void mark_as_inserted(Paragraph& p, std::uint32_t revision) {
  for (Run& run : p.runs) {
    if (run.props->ins == revision && !run.props->fmt_change) continue;
    CharProps& c = run.props.mut();
    c.ins = revision;
    c.fmt_change.reset();
  }
  // The paragraph mark isn't stamped with the revision; it only loses the ones it came with.
  if (p.mark->ins || p.mark->del) {
    CharProps& m = p.mark.mut();
    m.ins.reset();
    m.del.reset();
  }
  p.normalize_runs();
}

void quote_to_indents(Paragraph& p, float left, float right) {
  if (!p.props->style || *p.props->style != "Quote") return;
  ParaProps& props = p.props.mut();
  props.style.reset();
  // An indent set on the paragraph itself wins over the one given.
  if (!props.indent_left) props.indent_left = left;
  if (!props.indent_right) props.indent_right = right;
  p.renew_rev();
}

void drop_section_links(Paragraph& p) {
  if (!p.section) return;
  SectionProps& s = p.section.mut();
  s.headers = {};
  s.footers = {};
  s.title_page = false;
}

void clear_revision_marks(CharProps& props, bool clear_ins, bool clear_del) {
  if (clear_ins) props.ins.reset();
  if (clear_del) props.del.reset();
}

}  // namespace tavix::word
