/*
 * Queries over parsed XML elements and the style model, each a single walk that gathers matches in
 * source order. The element functions look at direct children and pass over text nodes, except the
 * one that gathers text. Clones are full copies, while embedded_font_children hands out pointers
 * into the tree it was given, so that tree must outlive them. For numbering,
 * inherit_style_numbering leans on chain_list_id to replace the placeholder identifier UINT32_MAX
 * with one found further up the basedOn chain.
 */
#include "word/docx/detail/xml/element_queries.h"

#include <algorithm>

#include "word/docx/detail/unicode.h"

namespace tavix {

// A null parent gives an empty list, so a caller can pass an optional element unchecked. With "a"
// and "b" allowed, children holding b, x, a, b give b, a.
std::vector<std::string> allowed_values_of(const XmlElement* parent, std::string_view child,
                                           std::span<const std::string_view> allowed) {
  std::vector<std::string> out;
  if (!parent) return out;
  for (const XmlNode& n : parent->children) {
    const XmlElement* e = n.element();
    if (!e || e->name != child) continue;
    const auto v = e->attr("w:val");
    if (!v || std::find(allowed.begin(), allowed.end(), *v) == allowed.end()) continue;
    if (std::find(out.begin(), out.end(), *v) == out.end()) out.emplace_back(*v);
  }
  return out;
}

std::string nonblank_text(const XmlElement& element) {
  std::string out;
  for (const XmlNode& n : element.children) {
    const std::string* t = n.text();
    // The trimmed copy serves just for the test; what is appended keeps its own leading and
    // trailing space.
    if (t && !docx_detail::trim_unicode(*t).empty()) out.append(*t);
  }
  return out;
}

std::vector<XmlElement> cloned_children_without_fonts(const XmlElement& element) {
  std::vector<XmlElement> out;
  for (const XmlNode& n : element.children) {
    const XmlElement* e = n.element();
    if (e && e->name != "w:rFonts") out.push_back(*e);
  }
  return out;
}

std::vector<XmlElement> cloned_children_except(std::span<const XmlElement> elements,
                                               std::span<const std::string_view> names) {
  std::vector<XmlElement> out;
  for (const XmlElement& e : elements) {
    if (std::find(names.begin(), names.end(), e.name) == names.end()) out.push_back(e);
  }
  return out;
}

std::vector<std::pair<std::string, const XmlElement*>> embedded_font_children(const XmlElement& font) {
  std::vector<std::pair<std::string, const XmlElement*>> out;
  // A font without "w:name" still yields its embedded children, each paired with an empty name.
  const std::string name(font.attr("w:name").value_or(""));
  for (const XmlNode& n : font.children) {
    const XmlElement* e = n.element();
    if (e && (e->name == "w:embedRegular" || e->name == "w:embedBold" || e->name == "w:embedItalic" ||
              e->name == "w:embedBoldItalic")) {
      out.emplace_back(name, e);
    }
  }
  return out;
}

bool has_extension(std::span<const std::span<const XmlNode>> child_lists,
                   const std::function<bool(const XmlElement&)>& test) {
  for (const auto& list : child_lists) {
    for (const XmlNode& n : list) {
      const XmlElement* e = n.element();
      if (e && e->name == "a:ext" && test(*e)) return true;
    }
  }
  return false;
}

void add_media_part_names(const word::MediaMap& media, std::size_t count, std::set<std::string>& used) {
  std::size_t k = 0;
  for (const auto& [name, bytes] : media) {
    // Names past the limit are not reserved; a count of 0 adds nothing.
    if (k++ >= count) break;
    used.insert(docx_detail::ascii_lowered("word/media/" + name));
  }
}

std::optional<std::uint32_t> chain_list_id(const word::StyleSheet& sheet, std::string_view style_id) {
  const std::vector<const word::Style*> chain = sheet.based_on_chain(style_id);
  // Walked from the back, so the entry nearest to style_id wins over its ancestors.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const auto& n = (*it)->para.numbering;
    if (n && n->num != UINT32_MAX) return n->num;
  }
  return std::nullopt;
}

std::vector<std::optional<word::NumRef>> inherit_style_numbering(std::span<const word::Style> styles,
                                                                 const word::StyleSheet& sheet) {
  std::vector<std::optional<word::NumRef>> out;
  out.reserve(styles.size());
  for (const word::Style& style : styles) {
    // A copy is changed, and chain_list_id reads the sheet, so no result depends on styles
    // resolved earlier in this loop.
    std::optional<word::NumRef> n = style.para.numbering;
    if (n && n->num == UINT32_MAX) {
      // The search starts at the parent, since this style's own identifier is already known to be
      // the placeholder.
      const std::optional<std::uint32_t> id =
          style.based_on ? chain_list_id(sheet, *style.based_on) : std::optional<std::uint32_t>();
      if (id) n->num = *id;
      else n.reset();
    }
    // Pushed even when absent, which keeps out[i] in step with styles[i].
    out.push_back(n);
  }
  return out;
}

}  // namespace tavix
