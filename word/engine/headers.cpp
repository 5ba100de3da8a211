// The session's headers and footers: the part a caret's section shows, the
// part a laid-out page shows, and the parts opened for editing and left
// empty, which saving leaves out.
#include <algorithm>

#include "word/engine/detail/headers.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

namespace {

// The first element of the path is the index of the outermost block. An empty path counts as block
// 0, so the section lookup still gets an index.
std::uint32_t headers_caret_block(const Pos& focus) { return focus.path.empty() ? 0 : focus.path.front(); }

}  // namespace

// Returns a reference so that the caller can fill an empty slot in place. Any number other than 1
// or 2 falls through to the default slot.
std::optional<std::uint32_t>& headers_variant_entry(HeaderSet& set, std::uint8_t variant) {
  if (variant == 1) return set.first;
  if (variant == 2) return set.even;
  return set.default_;
}

BlockList headers_one_paragraph(bool header) {
  BlockList blocks;
  blocks.push_back(Block::shared(Paragraph::with_style(Paragraph::make(), header ? "Header" : "Footer")));
  return blocks;
}

// Finds the part the caret's section uses for the page variant being shown, and creates one with a
// single empty paragraph when there is none. When no page can be found, the variant stays 0, the
// default slot.
std::uint32_t Session::header_part_for_caret(bool header) {
  const std::uint32_t block = headers_caret_block(state().selection.focus);
  std::uint8_t variant = 0;
  {
    // The layout is held only inside this block, so nothing below reads it once the document may
    // have changed.
    const auto laid_out = layout();
    if (!state().selection.focus.story.is_body()) {
      if (state().header_page < laid_out->pages.size()) variant = laid_out->pages[state().header_page].header_footer_kind;
    } else if (auto page = laid_out->page_of_position(state().selection.focus); page && *page < laid_out->pages.size()) {
      variant = laid_out->pages[*page].header_footer_kind;
    }
  }
  SectionProps& sect = state().document.section_props_at(block);
  std::optional<std::uint32_t>& entry = headers_variant_entry(header ? sect.headers : sect.footers, variant);
  // An entry whose id names no part counts as empty and is overwritten with the new id below.
  if (entry && state().document.parts.contains(*entry)) return *entry;
  // Adding a part changes only the part map, so `entry` stays valid.
  entry = state().document.add_part_id(header ? PartKind::header : PartKind::footer, headers_one_paragraph(header));
  return *entry;
}

// Reads what the layout placed on the page and creates nothing. A page past the end is an error,
// while a page without a part, or with one the document no longer holds, gives an empty optional.
std::expected<std::optional<std::uint32_t>, SessionError> Session::page_header_part(std::uint64_t page, bool header) {
  const auto laid_out = layout();
  if (page >= laid_out->pages.size()) return std::unexpected(SessionError::bad_params("no page " + std::to_string(page)));
  const layout::LayoutPage& shown = laid_out->pages[page];
  const std::optional<std::uint32_t> id = header ? shown.header_part : shown.footer_part;
  if (id && state().document.parts.contains(*id)) return id;
  return std::optional<std::uint32_t>{};
}

std::vector<std::uint32_t> Session::empty_created_header_parts() const {
  std::vector<std::uint32_t> out;
  for (const std::uint32_t id : state().created_header_parts) {
    const auto it = state().document.parts.find(id);
    if (it == state().document.parts.end()) continue;
    const Part& part = it->second;
    if (part.kind != PartKind::header && part.kind != PartKind::footer) continue;
    // Only a lone paragraph without text or objects counts as empty. A second paragraph counts as
    // content even when blank, and so does a table, for which para() is null.
    if (part.blocks.size() != 1) continue;
    const Paragraph* p = part.blocks.front()->para();
    if (p && p->text.empty() && p->objects.empty()) out.push_back(id);
  }
  return out;
}

// An empty result means there is no reduced copy, either because nothing is empty or because the
// removal did not succeed. The removal works on a copy, so the session's own document keeps the
// empty parts.
std::optional<Document> Session::document_without_empty_headers() const {
  const std::vector<std::uint32_t> empty = empty_created_header_parts();
  if (empty.empty()) return std::nullopt;
  Document copy = state().document;
  if (!copy.remove_header_parts(empty)) return std::nullopt;
  return copy;
}

}  // namespace tavix::word
