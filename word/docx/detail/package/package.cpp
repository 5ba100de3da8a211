#include "word/docx/package.h"

#include <algorithm>
#include <span>

#include "common/package/part_names.h"
#include "common/package/zip_reader.h"
#include "common/package/zip_writer.h"
#include "word/docx/detail/unicode.h"

namespace tavix {

using docx_detail::ascii_lowered;
using docx_detail::decimal;
using docx_detail::equals_ignore_ascii_case;

namespace {

std::string_view strip_slashes(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return name;
}

std::string normal_key(std::string_view name) { return ascii_lowered(strip_slashes(name)); }

std::string_view folder_of(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = s.find(sep, from);
    if (at == std::string_view::npos) {
      out.push_back(s.substr(from));
      return out;
    }
    out.push_back(s.substr(from, at - from));
    from = at + 1;
  }
}

// A name with a "." or ".." segment, or a NUL: no OPC part is named so, and
// a kept part under such a name would become a path-traversal entry in
// every package written from the document.
bool unsafe_part_name(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return true;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = name.find_first_of("/\\", from);
    const std::string_view seg = name.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
    if (seg == "." || seg == "..") return true;
    if (at == std::string_view::npos) return false;
    from = at + 1;
  }
}

void warn(PackageWarnings* warnings, std::string text) {
  if (warnings) warnings->push_back(std::move(text));
}

}  // namespace

std::expected<Package, DocxError> Package::open(std::string_view bytes, PackageWarnings* warnings,
                                                const PackageLimits& limits) {
  auto zip = ZipReader::open_view(bytes);
  if (!zip) {
    if (zip.error().kind == PackageErrorKind::TooLarge) return std::unexpected(DocxError::limit_exceeded(zip.error().detail));
    return std::unexpected(DocxError::invalid_zip(zip.error().detail));
  }
  const uint64_t count = zip->entry_count();
  if (count > limits.max_entries) return std::unexpected(DocxError::limit_exceeded(decimal(count) + " zip entries"));
  PartMap parts;
  uint64_t total = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t allowance = std::min(limits.max_total - std::min(total, limits.max_total), limits.max_part);
    auto info = zip->entry_info(i);
    if (!info) {
      warn(warnings, "docx: skipping unreadable zip entry " + decimal(i) + ": " + info.error().detail);
      continue;
    }
    if (info->name.ends_with('/') || info->name.ends_with('\\')) continue;
    const std::string name(strip_slashes(info->name));
    if (unsafe_part_name(name)) {
      warn(warnings, "docx: skipping zip entry " + decimal(i) + " with an unsafe name");
      continue;
    }
    if (info->declared_size > limits.max_part) {
      return std::unexpected(
          DocxError::limit_exceeded("part " + name + " declares " + decimal(info->declared_size) + " bytes"));
    }
    auto data = zip->read_entry(i, allowance, limits.max_reserve);
    if (!data) {
      switch (data.error().fault) {
        case ZipEntryFault::Unopenable:
          warn(warnings, "docx: skipping unreadable zip entry " + decimal(i) + ": " + data.error().detail);
          continue;
        case ZipEntryFault::Damaged:
          warn(warnings, "docx: zip entry " + name + " unreadable: " + data.error().detail);
          continue;
        case ZipEntryFault::PastLimit:
          return std::unexpected(DocxError::limit_exceeded("part " + name + " decompresses past the size limit"));
      }
    }
    const uint64_t size = data->size();
    total = total > UINT64_MAX - size ? UINT64_MAX : total + size;
    parts.insert_or_assign(name, std::make_shared<const std::string>(std::move(*data)));
  }
  return Package(std::move(parts));
}

PartBytes Package::find_part(std::string_view name) const {
  const std::string_view key = strip_slashes(name);
  if (const auto it = parts_.find(key); it != parts_.end()) return it->second;
  for (const auto& [k, v] : parts_) {
    if (equals_ignore_ascii_case(k, key)) return v;
  }
  return nullptr;
}

std::optional<std::expected<XmlElement, DocxError>> Package::read_xml_part(std::string_view name) const {
  const PartBytes bytes = find_part(name);
  if (!bytes) return std::nullopt;
  return parse_xml_tree(*bytes);
}

std::string resolve_relationship_target(std::string_view source, std::string_view target) {
  const std::size_t hash = target.find('#');
  if (hash != std::string_view::npos) target = target.substr(0, hash);
  std::vector<std::string_view> segments;
  if (!target.starts_with('/')) segments = split(folder_of(strip_slashes(source)), '/');
  for (const std::string_view piece : split(target, '/')) {
    if (piece.empty() || piece == ".") continue;
    if (piece == "..") {
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    segments.push_back(piece);
  }
  std::string out;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i) out.push_back('/');
    out.append(segments[i]);
  }
  return out;
}

std::vector<Relationship> Package::relationships(std::string_view source, PackageWarnings* warnings) const {
  const std::string rels_name = relationships_part_name(source);
  const PartBytes bytes = find_part(rels_name);
  if (!bytes) return {};
  auto root = parse_xml_tree(*bytes);
  if (!root) {
    warn(warnings, "docx: ignoring unreadable relationships " + rels_name + ": " + root.error().text());
    return {};
  }
  std::vector<Relationship> out;
  for (const XmlNode& n : root->children) {
    const XmlElement* e = n.element();
    if (!e || e->local_name() != "Relationship") continue;
    const auto id = e->attr("Id");
    const auto target = e->attr("Target");
    if (!id || !target) continue;
    const auto mode = e->attr("TargetMode");
    const auto type = e->attr("Type");
    Relationship r;
    r.id = std::string(*id);
    r.rel_type = type ? std::string(*type) : std::string();
    r.external = mode && equals_ignore_ascii_case(*mode, "External");
    r.target = r.external ? std::string(*target) : resolve_relationship_target(source, *target);
    out.push_back(std::move(r));
  }
  return out;
}

const Relationship* find_relationship(const std::vector<Relationship>& list, std::string_view id) {
  for (const Relationship& r : list) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

bool rel_type_matches(std::string_view actual, std::string_view expected) {
  if (actual == expected) return true;
  const auto last = [](std::string_view s) {
    const std::size_t slash = s.rfind('/');
    return slash == std::string_view::npos ? s : s.substr(slash + 1);
  };
  return last(actual) == last(expected);
}

ContentTypes ContentTypes::read(const Package& package, PackageWarnings* warnings) {
  ContentTypes out;
  const PartBytes bytes = package.find_part("[Content_Types].xml");
  if (!bytes) return out;
  auto root = parse_xml_tree(*bytes);
  if (!root) {
    warn(warnings, "docx: ignoring unreadable [Content_Types].xml: " + root.error().text());
    return out;
  }
  for (const XmlNode& n : root->children) {
    const XmlElement* e = n.element();
    if (!e) continue;
    auto key = e->attr("PartName");
    if (!key) key = e->attr("Extension");
    const auto value = e->attr("ContentType");
    if (!key || !value) continue;
    auto& table = e->local_name() == "Override" ? out.overrides : out.defaults;
    table.try_emplace(normal_key(*key), std::string(*value));
  }
  return out;
}

std::optional<std::string_view> ContentTypes::lookup(std::string_view part_name) const {
  const std::string key = normal_key(part_name);
  if (!overrides.empty()) {
    if (const auto it = overrides.find(key); it != overrides.end()) return std::string_view(it->second);
  }
  const std::size_t dot = key.rfind('.');
  if (dot != std::string::npos && !defaults.empty()) {
    if (const auto it = defaults.find(key.substr(dot + 1)); it != defaults.end()) return std::string_view(it->second);
  }
  return std::nullopt;
}

std::expected<std::string, DocxError> write_package(const std::vector<std::pair<std::string, std::string>>& parts) {
  std::vector<ZipWriteEntry> entries;
  entries.reserve(parts.size());
  for (const auto& [name, bytes] : parts) {
    // Without ZIP64 an entry holds less than 4 GiB.
    if (bytes.size() >= 0xFFFFFFFFull) {
      return std::unexpected(DocxError::invalid_zip("cannot add \"" + name + "\": the entry needs ZIP64"));
    }
    const std::string lower = ascii_lowered(name);
    ZipWriteEntry e;
    e.name = name;
    e.bytes = bytes;
    e.store = lower.ends_with(".png") || lower.ends_with(".jpg") || lower.ends_with(".jpeg") ||
              lower.ends_with(".gif") || lower.ends_with(".webp");
    e.level = 6;
    e.unix_mode = 0100644;
    entries.push_back(e);
  }
  auto archive = write_zip_archive(entries, ZipTimestamp{});
  if (!archive) return std::unexpected(DocxError::invalid_zip(archive.error().detail));
  return std::move(*archive);
}

std::string relative_target(std::string_view source, std::string_view target) {
  const std::vector<std::string_view> from = split(source, '/');
  const std::vector<std::string_view> to = split(target, '/');
  const std::size_t from_folders = from.size() - 1, to_folders = to.size() - 1;
  std::size_t shared = 0;
  while (shared < std::min(from_folders, to_folders) && from[shared] == to[shared]) ++shared;
  std::string out;
  for (std::size_t i = shared; i < from_folders; ++i) out.append("../");
  for (std::size_t i = shared; i < to.size(); ++i) {
    out.append(to[i]);
    if (i + 1 < to.size()) out.push_back('/');
  }
  const std::size_t slash = out.find('/');
  const std::string_view first = std::string_view(out).substr(0, slash);
  if (first.find(':') != std::string_view::npos) out.insert(0, "./");
  return out;
}

}  // namespace tavix
