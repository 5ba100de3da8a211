// One document merged into another (see merge_document.h).
#include "word/engine/merge_document.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "word/engine/detail/paste.h"

namespace tavix::word {

namespace {

// Bounds the recursion of StyleRenames::block through tables nested in cells.
constexpr std::uint32_t kMaxDepth = 64;

using Ids = std::map<std::uint32_t, std::uint32_t>;
using Names = std::map<std::string, std::string, std::less<>>;

// A reference whose id is not in the map stays as it is.
void rename(std::optional<std::string>& ref, const Names& names) {
  if (!ref) return;
  if (const auto it = names.find(*ref); it != names.end()) ref = it->second;
}

// The source's styles under ids of their own: `names` maps each old id to
// its new one; paragraphs and tables without a style take the defaults.
struct StyleRenames {
  Names names;
  // Stays unset only until add_own_styles ends, which makes a style of the bare defaults when the
  // source marks none as default.
  std::optional<std::string> paragraph_default;
  // May remain unset; tables without a style then stay without one.
  std::optional<std::string> table_default;

  // A paragraph without a style must get the source's default by name, or it would fall to the
  // receiver's default. The rev is renewed last, after every change to the paragraph.
  void paragraph(Paragraph& p) const {
    ParaProps& props = p.props.mut();
    if (props.style) {
      rename(props.style, names);
    } else {
      props.style = paragraph_default;
    }
    if (p.mark->style) rename(p.mark.mut().style, names);
    for (Run& run : p.runs)
      if (run.props->style) rename(run.props.mut().style, names);
    p.normalize_runs();
    p.renew_rev();
  }

  void block(Block& b, std::uint32_t depth) const {
    if (Paragraph* p = b.para()) {
      paragraph(*p);
      return;
    }
    // Paragraphs are handled before this test, so only a table nested deeper than the limit keeps
    // its old style names, along with all it contains.
    if (depth > kMaxDepth) return;
    Table& t = *b.table();
    if (t.props.style) {
      rename(t.props.style, names);
    } else {
      t.props.style = table_default;
    }
    for (Row& row : t.rows)
      for (Cell& cell : row.cells)
        for (SharedBlock& h : cell.blocks) block(Block::make_mut(h), depth + 1);
  }
};

// Adds the source's styles to `dest` under `prefix`, its document defaults
// folded into its root paragraph styles, and gives the renames.
StyleRenames add_own_styles(Document& dest, const StyleSheet& sheet, const std::string& prefix) {
  StyleRenames out;
  // An id neither the receiver nor an earlier rename uses.
  std::set<std::string, std::less<>> taken;
  // Appends "_" until the id is free. `taken` is needed because all names are chosen before any
  // style is inserted: two ids that come out alike would not yet show up in dest.
  const auto fresh = [&](std::string name) {
    while (dest.styles->get(name) || taken.contains(name)) name += '_';
    taken.insert(name);
    return name;
  };
  // All ids are settled first, since based_on, next and linked may point to a style further down
  // the sheet.
  for (const Style& style : sheet.styles)
    if (!out.names.contains(style.id)) out.names.emplace(style.id, fresh(prefix + style.id));
  for (const Style& style : sheet.styles) {
    Style renamed = style;
    renamed.id = out.names.at(style.id);
    rename(renamed.based_on, out.names);
    rename(renamed.next, out.names);
    rename(renamed.linked, out.names);
    // The receiver has document defaults of its own, so the source's are written into the
    // paragraph styles that have no base; styles based on these inherit them from there.
    if (style.kind == StyleKind::Paragraph && !style.based_on) {
      renamed.para = ParaProps::merged(sheet.default_para, style.para);
      renamed.chr = CharProps::merged(sheet.default_chr, style.chr);
    }
    if (style.default_ && style.kind == StyleKind::Paragraph && !out.paragraph_default)
      out.paragraph_default = renamed.id;
    if (style.default_ && style.kind == StyleKind::Table && !out.table_default) out.table_default = renamed.id;
    // The default is remembered in the renames, not in the sheet, so the merge adds no second
    // default style to the receiver.
    renamed.default_ = false;
    dest.styles.mut().insert_or_replace(std::move(renamed));
  }
  if (!out.paragraph_default) {
    // No default paragraph style: the defaults alone make one.
    Style defaults;
    defaults.id = fresh(prefix + "Defaults");
    defaults.name = defaults.id;
    defaults.kind = StyleKind::Paragraph;
    defaults.para = sheet.default_para;
    defaults.chr = sheet.default_chr;
    out.paragraph_default = defaults.id;
    dest.styles.mut().insert_or_replace(std::move(defaults));
  }
  return out;
}

// The part, note and comment references of a paragraph and its section
// mark, renumbered.
void remap_parts(Paragraph& p, const Ids& parts, const Ids& comments) {
  // Needs both maps complete. Note references are looked up among the parts, comment marks among
  // the comments; an id in neither map stays unchanged.
  remap_part_refs(parts, p);
  const auto id_of = [](const Ids& ids, std::uint32_t id) {
    const auto it = ids.find(id);
    return it == ids.end() ? id : it->second;
  };
  for (InlineObject& o : p.objects) {
    if (auto* note = o.as<InlineObject::NoteRef>()) note->id = id_of(parts, note->id);
    if (auto* start = o.as<InlineObject::CommentStart>()) start->id = id_of(comments, start->id);
    if (auto* end = o.as<InlineObject::CommentEnd>()) end->id = id_of(comments, end->id);
  }
  // A section mark can name up to six parts: default, first and even, for headers and for footers.
  if (p.section) {
    SectionProps& s = p.section.mut();
    for (HeaderSet* set : {&s.headers, &s.footers})
      for (std::optional<std::uint32_t>* ref : {&set->default_, &set->first, &set->even})
        if (*ref) **ref = id_of(parts, **ref);
  }
  p.renew_rev();
}

void for_each_paragraph_in(BlockList& blocks, const std::function<void(Paragraph&)>& visit) {
  for (SharedBlock& h : blocks) for_each_paragraph_mut(Block::make_mut(h), 0, visit);
}

}  // namespace

// Adds the source's pictures, styles, lists and revisions to dest, noting old and new ids, then
// rewrites the references in the source's blocks and returns these as a fragment. The body of dest
// is not touched here; placing the blocks is left to the caller. The source is taken by value
// because its blocks are changed and moved out.
Fragment merge_document(Document& dest, Document source, const MergeOptions& options) {
  // Pictures.
  std::map<std::string, std::string> pictures;
  for (const auto& [name, bytes] : source.media) {
    // The extension is what follows the last dot, "png" when there is none. The name add_media
    // returns is recorded, as it may differ from the source's.
    const std::size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string("png") : name.substr(dot + 1);
    std::vector<std::uint8_t> data = bytes ? *bytes : std::vector<std::uint8_t>{};
    pictures[name] = dest.add_media(std::move(data), ext);
  }
  // Styles.
  std::optional<StyleRenames> own;
  if (options.own_styles.empty()) {
    for (const Style& style : source.styles->styles) {
      // On an equal id the receiver's style wins, so merged text using that id takes the
      // receiver's look.
      if (dest.styles->get(style.id)) continue;
      dest.styles.mut().insert_or_replace(style);
    }
  } else {
    own = add_own_styles(dest, *source.styles, options.own_styles);
  }
  // Lists.
  Ids abstracts, nums;
  if (!source.numbering->abstracts.empty() || !source.numbering->nums.empty()) {
    Numbering& numbering = dest.numbering.mut();
    // Appends the source's entries numbered after the destination's (from
    // `empty_base` when it has none), noting each old id's new one.
    const auto append_renumbered = [](const auto& from, auto& into, std::uint64_t empty_base, Ids& ids,
                                      const auto& adjust) {
      // Counts in 64 bits so that top + 1 cannot wrap. With ids 0 and 4 in the receiver, the
      // source's entries become 5, 6 and so on.
      std::uint64_t base = empty_base;
      if (!into.empty()) {
        std::uint64_t top = 0;
        for (const auto& x : into) top = std::max<std::uint64_t>(top, x.id);
        base = std::min<std::uint64_t>(top + 1, UINT32_MAX);
      }
      const std::size_t count = from.size();
      for (std::size_t i = 0; i < count; ++i) {
        auto x = from[i];
        const std::uint64_t id = base + i;
        const std::uint32_t old = x.id;
        x.id = id > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(id);
        adjust(x);
        ids[old] = x.id;
        into.push_back(std::move(x));
      }
    };
    // Abstracts go first: the nums appended next look up their new abstract ids in the map this
    // call fills.
    append_renumbered(source.numbering->abstracts, numbering.abstracts, 0, abstracts, [&own](AbstractNum& a) {
      if (own)
        for (Level& level : a.levels) rename(level.style, own->names);
    });
    append_renumbered(source.numbering->nums, numbering.nums, 1, nums, [&](Num& n) {
      if (const auto it = abstracts.find(n.abstract_id); it != abstracts.end()) n.abstract_id = it->second;
      if (own)
        for (auto& [level, definition] : n.level_overrides) rename(definition.style, own->names);
    });
  }
  // Revisions.
  RevisionShift shift;
  // The base must be read before the source's revisions are appended: with 10 in the receiver, the
  // source's entry 3 lands at index 13.
  shift.base = static_cast<std::uint32_t>(std::min<std::size_t>(dest.revisions.size(), UINT32_MAX));
  shift.limit = static_cast<std::uint32_t>(std::min<std::size_t>(source.revisions.size(), UINT32_MAX));
  if (!source.revisions.empty()) {
    const SharedVec<Revision>& from = source.revisions;
    for (std::size_t i = 0; i < from.size(); ++i) dest.revisions.push_back(from[i]);
  }
  // The references of the body's blocks, and of the parts' when they come
  // along.
  const auto remap = [&](BlockList& blocks) {
    for (SharedBlock& h : blocks) {
      Block& b = Block::make_mut(h);
      for_each_paragraph_mut(b, 0, [&](Paragraph& p) { remap_pasted_references(p, nums, shift, pictures); });
      shift_table_revision_refs(b, 0, shift);
      if (own) own->block(b, 0);
    }
  };
  if (options.sections) {
    // The source's last section is held outside the body and has to move onto a paragraph. An
    // empty body or one ending in a table has none at its end, so an empty paragraph is added.
    if (source.body.empty() || source.body.back()->is_table()) source.body.push_back(Block::shared(Paragraph::make()));
    Paragraph& last = *Block::make_mut(source.body.back()).para();
    last.section = source.last_section;
  }
  remap(source.body);
  Fragment out;
  // Without adopt_parts the parts travel in the fragment under their old ids, and comments are not
  // copied; the renumbering below is skipped.
  if (!options.adopt_parts) {
    out.blocks.reserve(source.body.size());
    for (SharedBlock& h : source.body) out.blocks.push_back(std::move(Block::make_mut(h)));
    out.parts = PartMap(source.parts.begin(), source.parts.end());
    return out;
  }
  // Parts and comments under new ids.
  Ids parts, comments;
  std::vector<std::uint32_t> added;
  for (auto& [id, part] : source.parts) {
    // Lists, revisions, pictures and styles are remapped before the blocks are handed to dest.
    // References to parts and comments wait for a second pass, because a part may refer to one
    // that has no new id yet.
    remap(part.blocks);
    const std::uint32_t fresh = dest.add_part_id(part.kind, part.blocks);
    dest.parts[fresh].body = part.body;
    parts[id] = fresh;
    // Remembers which parts are new, so that the second pass leaves the receiver's own parts
    // alone.
    added.push_back(fresh);
  }
  std::uint32_t next_comment = 0;
  // Numbering continues after the receiver's highest id: with 1 and 5 there, the source's comments
  // start at 6.
  for (const auto& [id, comment] : dest.comments) next_comment = std::max(next_comment, id + 1);
  // Every comment gets its id before any is copied, so a parent can be found whatever the order.
  for (const auto& [id, comment] : source.comments) comments[id] = next_comment++;
  for (const auto& [id, comment] : source.comments) {
    Comment moved = comment;
    if (const auto it = parts.find(moved.part); it != parts.end()) moved.part = it->second;
    if (moved.parent) {
      const auto it = comments.find(*moved.parent);
      // A parent that is not among the source's comments is dropped, since its old number could
      // name an unrelated comment of the receiver.
      moved.parent = it == comments.end() ? std::nullopt : std::optional<std::uint32_t>(it->second);
    }
    dest.comments[comments.at(id)] = std::move(moved);
  }
  const auto renumber = [&](Paragraph& p) { remap_parts(p, parts, comments); };
  // Both maps are complete by now, so the added parts and the body can be renumbered, once each; a
  // second run could map a new id again.
  for (const std::uint32_t id : added) for_each_paragraph_in(dest.parts[id].blocks, renumber);
  for_each_paragraph_in(source.body, renumber);
  out.blocks.reserve(source.body.size());
  for (SharedBlock& h : source.body) out.blocks.push_back(std::move(Block::make_mut(h)));
  return out;
}

}  // namespace tavix::word
