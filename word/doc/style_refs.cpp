// Finding and rewriting style references in blocks, for a style renamed or
// deleted.
#include "word/doc/block.h"

namespace tavix::word {

namespace {

// A missing style matches no id, not even an empty one.
bool names(const std::optional<std::string>& ref, std::string_view id) {
  return ref && *ref == id;
}

}  // namespace

// Looks at the paragraph style, the mark style and the run styles. A table at the nesting limit
// counts as not using the style, and replace_style stops at the same depth, so the two agree.
bool Block::uses_style(const Block& block, std::string_view id, std::uint32_t depth) {
  if (const Paragraph* p = block.para()) {
    if (names(p->props->style, id) || names(p->mark->style, id)) return true;
    for (const auto& r : p->runs)
      if (names(r.props->style, id)) return true;
    return false;
  }
  if (depth >= TABLE_MAX_NESTING) return false;
  for (const auto& row : block.table()->rows)
    for (const auto& cell : row.cells)
      for (const auto& b : cell.blocks)
        if (b && uses_style(*b, id, depth + 1)) return true;
  return false;
}

// Counts each changed paragraph once, however many of its references matched. The block passed in
// must already be private; cell blocks are made private here.
std::size_t Block::replace_style(Block& block, std::string_view id,
                                const std::optional<std::string>& replacement,
                                std::uint32_t depth) {
  if (Paragraph* p = block.para()) {
    bool changed = false;
    const auto fix = [&](auto& props) {
      if (!names(props->style, id)) return;
      props.mut().style = replacement;
      changed = true;
    };
    fix(p->props);
    fix(p->mark);
    for (auto& r : p->runs) fix(r.props);
    if (!changed) return 0;
    // Runs that differed only in style can become equal once it is replaced, and check_document
    // reports equal neighbours.
    p->normalize_runs();
    p->renew_rev();
    return 1;
  }
  if (depth >= TABLE_MAX_NESTING) return 0;
  std::size_t n = 0;
  for (auto& row : block.table()->rows)
    for (auto& cell : row.cells)
      for (auto& b : cell.blocks)
        if (b && uses_style(*b, id, depth + 1))
          n += replace_style(Block::make_private(b), id, replacement, depth + 1);
  return n;
}

}  // namespace tavix::word
