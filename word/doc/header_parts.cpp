// Removing header and footer parts together with the section references
// that point at them.
#include <algorithm>

#include "word/doc/document.h"

namespace tavix::word {

namespace {

bool header_set_refers_to(const HeaderSet& set, std::span<const std::uint32_t> ids) {
  // An entry that is not set never counts as listed, whatever the ids are.
  const auto listed = [&](const std::optional<std::uint32_t>& id) {
    return id && std::find(ids.begin(), ids.end(), *id) != ids.end();
  };
  return listed(set.default_) || listed(set.first) || listed(set.even);
}

}  // namespace

void HeaderSet::forget_parts(std::span<const std::uint32_t> ids) {
  for (std::optional<std::uint32_t>* entry : {&default_, &first, &even}) {
    if (*entry && std::find(ids.begin(), ids.end(), **entry) != ids.end()) entry->reset();
  }
}

bool Document::remove_header_parts(std::span<const std::uint32_t> ids) {
  // The last section's properties are held by the document itself; the other sections are reached
  // through the paragraphs that carry them.
  last_section.headers.forget_parts(ids);
  last_section.footers.forget_parts(ids);
  for (const IndexPath& path : paragraph_paths(StoryRef::body())) {
    const Paragraph* p = paragraph_at_path(StoryRef::body(), path);
    if (!p || !p->section) continue;
    // Checked on the read-only paragraph first, so that only sections that really refer to one of
    // the ids are opened for writing.
    if (!header_set_refers_to(p->section->headers, ids) && !header_set_refers_to(p->section->footers, ids)) continue;
    auto para = paragraph_at_or_err(StoryRef::body(), path);
    if (!para) continue;
    SectionProps& sect = (*para)->section.mut();
    sect.headers.forget_parts(ids);
    sect.footers.forget_parts(ids);
  }
  // The references are gone before the parts are erased. The result reports erased parts only:
  // clearing a reference to an id without a part still gives false, and an id listed twice is
  // erased once.
  bool removed = false;
  for (const std::uint32_t id : ids) {
    if (!parts.contains(id)) continue;
    parts.mut().erase(id);
    removed = true;
  }
  return removed;
}

}  // namespace tavix::word
