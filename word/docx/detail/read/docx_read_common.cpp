// Small routines every reader of the DOCX package shares.
#include "word/docx/detail/read/docx_read_context.h"
#include "common/text/utf8.h"
#include "word/docx/detail/read/paragraph_assembly.h"

namespace tavix::docx_read {

// Helpers the package readers share: relationship lookup, text appending, and parsing of parts
// through a cache in the read context.
const Relationship* first_rel_of_type(const Rels& rels, std::string_view type) {
  for (const auto& r : rels) {
    if (rel_type_matches(r.rel_type, type)) return r.external ? nullptr : &r;
  }
  return nullptr;
}

const Relationship* rel_by_id(const Rels& rels, std::string_view id) { return find_relationship_by_id(rels, id); }

std::string joined_text(const XmlElement& e) { return e.text(); }

std::string first_chars(std::string_view s, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Counting lead bytes alone keeps the cut off the middle of a character: with n = 2, "aéb" is
    // cut at byte 3 and gives "aé".
    if (!utf8::is_continuation(s[i])) {
      if (count == n) return std::string(s.substr(0, i));
      ++count;
    }
  }
  return std::string(s);
}

void add_text(word::Paragraph& p, std::string_view text, const word::CharProps& props) {
  if (text.empty()) return;
  p.text.append(text);
  push_run(p, text.size(), props);
}

std::shared_ptr<const XmlElement> cached_part_tree(DocxReadContext& ctx, const std::string& name) {
  auto it = ctx.part_cache.find(name);
  if (it != ctx.part_cache.end()) return it->second;
  std::shared_ptr<const XmlElement> tree;
  if (auto parsed = ctx.package.read_xml_part(name); parsed && *parsed) {
    tree = std::make_shared<const XmlElement>(std::move(**parsed));
  }
  // A part that cannot be read is cached as a null tree, so it is not tried again, and callers
  // have to test the pointer.
  ctx.part_cache.emplace(name, tree);
  return tree;
}

}  // namespace tavix::docx_read
