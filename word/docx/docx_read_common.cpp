// Small routines every reader of the DOCX package shares.
#include "word/docx/docx_read_context.h"

namespace tavix::docx_read {

// The first relationship of the type settles the answer: if it is external the result is null,
// even when a later internal one has the same type. The pointer leads into `rels` and lasts only
// as long as that list is unchanged.
const Relationship* first_rel_of_type(const Rels& rels, std::string_view type) {
  for (const auto& r : rels) {
    if (rel_type_matches(r.rel_type, type)) return r.external ? nullptr : &r;
  }
  return nullptr;
}

const Relationship* rel_by_id(const Rels& rels, std::string_view id) { return find_relationship(rels, id); }

std::string sanitize_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\t') {
      out.push_back('\t');
    } else if (c == '\n' || c == '\r') {
      // Each byte is replaced on its own, so a CR LF pair becomes two spaces.
      out.push_back(' ');
    } else if (c < 0x20) {
      continue;
    } else if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
               static_cast<unsigned char>(text[i + 2]) == 0xBC) {
      // EF BF BC is U+FFFC, the object replacement character, in UTF-8. Skipping two here plus the
      // loop's own step drops all three bytes.
      i += 2;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::string joined_text(const XmlElement& e) { return e.text(); }

std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Cuts after n code points, not bytes, so a UTF-8 sequence is never split: bytes of the form
// 10xxxxxx continue a character and are not counted. With n = 2, "éab" is cut at byte 3 and gives
// "éa".
std::string first_chars(std::string_view s, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == n) return std::string(s.substr(0, i));
      ++count;
    }
  }
  return std::string(s);
}

// Run lengths are in bytes and grow by exactly what is appended to the text, so the two must be
// changed together. Text with the same properties as the last run extends it instead of starting a
// new one.
void add_text(word::Paragraph& p, std::string_view text, const word::CharProps& props) {
  if (text.empty()) return;
  p.text.append(text);
  if (!p.runs.empty() && *p.runs.back().props == props) {
    p.runs.back().len += text.size();
  } else {
    p.runs.push_back(word::Run{text.size(), word::Cow<word::CharProps>(props)});
  }
}

void add_object(word::Paragraph& p, word::InlineObject obj, const word::CharProps& props) {
  p.objects.push_back(std::move(obj));
  add_text(p, word::OBJECT_MARKER, props);
}

std::shared_ptr<const XmlElement> cached_part_tree(DocxReadContext& ctx, const std::string& name) {
  auto it = ctx.part_cache.find(name);
  if (it != ctx.part_cache.end()) return it->second;
  std::shared_ptr<const XmlElement> tree;
  if (auto parsed = ctx.package.read_xml_part(name); parsed && *parsed) {
    tree = std::make_shared<const XmlElement>(std::move(**parsed));
  }
  // A failed read is stored as a null tree too, so a broken or absent part is tried only once and
  // callers must test the result for null.
  ctx.part_cache.emplace(name, tree);
  return tree;
}

}  // namespace tavix::docx_read
