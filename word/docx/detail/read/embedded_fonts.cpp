// Embedded fonts of a Word document, read from its kept font table.
#include "word/docx/detail/read/embedded_fonts.h"

#include <array>
#include <optional>

#include "word/doc/text_filters.h"
#include "word/docx/detail/xml/element_queries.h"
#include "word/docx/detail/package/manifest.h"
#include "word/docx/xml_tree.h"

namespace tavix {

namespace {

// Null stands both for a name that is not kept and for an entry that holds no bytes, so a non-null
// result can be dereferenced down to the bytes. The pointer leads into the document's own map.
const word::MediaBytes* kept(const word::Document& doc, std::string_view name) {
  auto it = doc.passthrough.find(std::string(name));
  return it == doc.passthrough.end() || !it->second ? nullptr : &it->second;
}

// A view without a copy: the bytes must be present and outlive it.
std::string_view text_of(const word::MediaBytes& bytes) {
  return {reinterpret_cast<const char*>(bytes->data()), bytes->size()};
}

// The key of a w:fontKey: its hexadecimal pairs as bytes, last first.
std::optional<std::array<std::uint8_t, 16>> font_key(std::string_view guid) {
  const std::string digits = guid_hex_digits(guid);
  // The usual form in braces has 38 characters; less two braces and four hyphens, 32 digits
  // remain, two for each key byte.
  if (digits.size() != 32) return std::nullopt;
  std::array<std::uint8_t, 16> key{};
  for (std::size_t j = 0; j < 16; ++j) {
    const int hi = word::hex_digit_value(digits[2 * j]), lo = word::hex_digit_value(digits[2 * j + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // Filled from the back: the first pair of digits lands in key[15], the last in key[0].
    key[15 - j] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return key;
}

}  // namespace

std::string guid_hex_digits(std::string_view guid) {
  std::string out;
  for (char c : guid) {
    if (c != '-' && c != '{' && c != '}') out += c;
  }
  return out;
}

std::vector<EmbeddedFont> embedded_fonts(const word::Document& doc, std::vector<std::string>* warnings) {
  std::vector<EmbeddedFont> out;
  const word::MediaBytes* table = kept(doc, "word/fontTable.xml");
  if (!table) return out;
  auto root = parse_xml_tree(text_of(*table));
  if (!root) return out;
  // Relationship ids mean something only together with the manifest's entry for the font table. If
  // the table, the manifest or that entry is missing, the result is empty and no warning is given.
  const word::MediaBytes* manifest_text = kept(doc, "pennavelo:embedded.parts");
  if (!manifest_text) return out;
  const PartManifest manifest = parse_part_manifest(text_of(*manifest_text));
  auto entry = manifest.find("word/fontTable.xml");
  if (entry == manifest.end()) return out;
  const std::vector<Relationship>& rels = entry->second.relationships;
  for (const XmlNode& n : root->children) {
    const XmlElement* font = n.element();
    if (!font || font->name != "w:font") continue;
    for (const auto& [name, embed] : embedded_font_children(*font)) {
      // Tested before the entry is resolved, so the warning appears as soon as a 65th candidate
      // turns up, even one that could not have been loaded.
      if (out.size() >= kMaxEmbeddedFonts) {
        if (warnings) {
          warnings->push_back("docx: more than " + std::to_string(kMaxEmbeddedFonts) +
                              " embedded fonts; the rest are not loaded");
        }
        return out;
      }
      const auto id = embed->attr("r:id");
      if (!id) continue;
      const Relationship* rel = nullptr;
      for (const Relationship& r : rels) {
        // An external target lies outside the package and has no kept part to load.
        if (r.id == *id && !r.external) {
          rel = &r;
          break;
        }
      }
      if (!rel) continue;
      const word::MediaBytes* part = kept(doc, rel->target);
      if (!part) continue;
      std::array<std::uint8_t, 16> key{};
      if (const auto guid = embed->attr("w:fontKey")) {
        auto k = font_key(*guid);
        if (!k) {
          if (warnings) {
            warnings->push_back("docx: embedded font " + rel->target + " has an unreadable key " + std::string(*guid));
          }
          // Only this font is given up; the loop goes on with the next one.
          continue;
        }
        key = *k;
      }
      EmbeddedFont f;
      f.name = name;
      f.data = **part;
      // The 16-byte key is applied twice, to bytes 0..15 and 16..31, and the rest stays as it is.
      // A part shorter than 32 bytes stops at its end. The XOR runs on the copy in f.data, so the
      // document's kept bytes do not change.
      for (std::size_t i = 0; i < f.data.size() && i < 32; ++i) f.data[i] ^= key[i % 16];
      out.push_back(std::move(f));
    }
  }
  return out;
}

}  // namespace tavix
