/*
 * Turns a map of package parts into tab-separated lines and back, and hashes text to a fixed-width
 * string. The writer emits the part lines before the relationship lines, since the reader attaches
 * a relationship only to a part it has already stored.
 */
#include "word/docx/detail/package/manifest.h"

#include "word/docx/detail/unicode.h"
#include "common/text/split.h"

namespace tavix {
namespace {

// A tab or line break inside a field would shift the columns or split the record when it is read
// back.
bool writable(std::string_view s) { return !s.empty() && s.find_first_of("\t\r\n") == std::string_view::npos; }

}  // namespace

std::string write_part_manifest(const PartManifest& manifest) {
  std::string out;
  for (const auto& [name, part] : manifest) {
    if (!writable(name) || !writable(part.content_type)) continue;
    out += "P\t" + name + "\t" + part.content_type + "\n";
  }
  for (const auto& [name, part] : manifest) {
    for (const Relationship& r : part.relationships) {
      if (!writable(r.id) || !writable(r.rel_type) || !writable(r.target)) continue;
      out += "R\t" + name + "\t" + r.id + "\t" + r.rel_type + "\t" + r.target + "\t" + (r.external ? "E" : "I") + "\n";
    }
  }
  return out;
}

PartManifest parse_part_manifest(std::string_view bytes) {
  const std::string text = docx_detail::lossy_utf8(bytes);
  PartManifest out;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    std::string_view line = std::string_view(text).substr(from, end == std::string::npos ? std::string::npos : end - from);
    from = end == std::string::npos ? text.size() : end + 1;
    // Only a carriage return before a newline is line ending; on an unterminated last line it
    // stays in the field.
    if (line.ends_with('\r') && end != std::string::npos) line.remove_suffix(1);
    const auto f = split_at(line, '\t');
    if (f.size() == 3 && f[0] == "P") {
      // The first line for a name wins. Once the limit is reached new parts are dropped, but
      // relationships of stored parts are still accepted.
      if (out.size() >= kMaxManifestParts || out.contains(f[1])) continue;
      out.emplace(std::string(f[1]), ManifestPart{std::string(f[2]), {}});
    } else if (f.size() == 6 && f[0] == "R") {
      const auto it = out.find(f[1]);
      if (it == out.end()) continue;
      auto& rels = it->second.relationships;
      if (rels.size() >= kMaxManifestRelationships) continue;
      if (find_relationship_by_id(rels, f[2])) continue;
      rels.push_back(Relationship{std::string(f[2]), std::string(f[3]), std::string(f[4]), f[5] == "E"});
    }
  }
  return out;
}

std::string text_fingerprint(std::string_view text) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  static const char* digits = "0123456789abcdef";
  // Filling from the right keeps leading zeros, so the result has 16 digits.
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i) {
    out[std::size_t(i)] = digits[h & 15];
    h >>= 4;
  }
  return out;
}

}  // namespace tavix
