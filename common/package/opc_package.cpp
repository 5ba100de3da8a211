/*
 * Gives access to the named parts of a zip package, and works out relationship targets and content
 * types for them. A package takes one of two forms: opened, where an archive reader is kept and
 * read_part asks it for a part on demand, or loaded, where the entries are expanded up front into
 * a map of parts. Whether archive_ is set decides which form contains and read_part use, while
 * find_part looks only in the map. The relationship and content type functions work on names alone
 * and touch no part data.
 */
#include "common/package/opc_package.h"

#include "common/package/part_names.h"
#include "common/text/ascii.h"

#include <algorithm>

namespace tavix {

namespace {

// Drops every leading '/', so "//xl/a.xml" gives "xl/a.xml"; a leading backslash stays. The result
// points into the caller's characters and must not outlive them.
std::string_view strip_slashes(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return name;
}

// Whether two names denote one part: equal in their normal forms, compared
// without building them.
bool same_part(std::string_view a, std::string_view b) {
  a = strip_slashes(a);
  b = strip_slashes(b);
  // Normalising swaps one character for one, so names of different length can't match.
  // "/XL\Book.xml" and "xl/book.xml" are both 11 long once stripped, and match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] == '\\' ? '/' : ascii::lower(a[i]);
    const char y = b[i] == '\\' ? '/' : ascii::lower(b[i]);
    if (x != y) return false;
  }
  return true;
}

std::string content_type_key(std::string_view name) {
  std::string out(strip_slashes(name));
  for (char& c : out) c = ascii::lower(c);
  return out;
}

// A null list is allowed and means the caller doesn't want the messages.
void warn(PackageWarnings* warnings, std::string text) {
  if (warnings) warnings->push_back(std::move(text));
}

PackageError too_large(std::string detail) { return {PackageErrorKind::TooLarge, std::move(detail)}; }

}  // namespace

std::expected<OpcPackage, PackageError> OpcPackage::open(std::string bytes) {
  auto reader = ZipReader::open(std::move(bytes));
  if (!reader) return std::unexpected(std::move(reader.error()));
  OpcPackage out;
  // Setting archive_ is what makes contains and read_part go to the reader instead of the map.
  out.archive_ = std::make_unique<ZipReader>(std::move(*reader));
  return out;
}

// Works as open does, but hands the reader a view, which owns no bytes, where open moves the whole
// string in.
std::expected<OpcPackage, PackageError> OpcPackage::open_view(std::string_view bytes) {
  auto reader = ZipReader::open_view(bytes);
  if (!reader) return std::unexpected(std::move(reader.error()));
  OpcPackage out;
  out.archive_ = std::make_unique<ZipReader>(std::move(*reader));
  return out;
}

// Entries that can't be read or have unsafe names are skipped with a warning, but passing a size
// or count limit fails the whole load. The entry count is checked before any entry is expanded.
std::expected<OpcPackage, PackageError> OpcPackage::load(std::string_view bytes, PackageWarnings* warnings,
                                                         const PackageLimits& limits) {
  auto zip = ZipReader::open_view(bytes);
  if (!zip) return std::unexpected(std::move(zip.error()));
  const uint64_t count = zip->entry_count();
  if (count > limits.max_entries) return std::unexpected(too_large(std::to_string(count) + " zip entries"));
  PartMap parts;
  uint64_t total = 0;
  for (uint64_t i = 0; i < count; ++i) {
    // What this entry may expand to: the rest of the total budget, capped by the part limit. With
    // max_total 100, max_part 60 and 70 already used, it is min(30, 60) = 30. The inner min keeps
    // the unsigned subtraction from wrapping below zero.
    const uint64_t allowance = std::min(limits.max_total - std::min(total, limits.max_total), limits.max_part);
    auto info = zip->entry_info(i);
    if (!info) {
      warn(warnings, "skipping unreadable zip entry " + std::to_string(i) + ": " + info.error().detail);
      continue;
    }
    // Names ending in a slash stand for folders and hold no part.
    if (info->name.ends_with('/') || info->name.ends_with('\\')) continue;
    const std::string name(strip_slashes(info->name));
    if (unsafe_part_name(name)) {
      warn(warnings, "skipping zip entry " + std::to_string(i) + " with an unsafe name");
      continue;
    }
    // Refuses on the declared size before expanding anything; the allowance passed to read_entry
    // still bounds the read when the declared size is smaller than the real one.
    if (info->declared_size > limits.max_part) {
      return std::unexpected(too_large("part " + name + " declares " + std::to_string(info->declared_size) + " bytes"));
    }
    auto data = zip->read_entry(i, allowance, limits.max_reserve);
    if (!data) {
      switch (data.error().fault) {
        case ZipEntryFault::Unopenable:
          warn(warnings, "skipping unreadable zip entry " + std::to_string(i) + ": " + data.error().detail);
          // Inside the switch, continue moves the entry loop on, so the code below it runs only
          // with data present.
          continue;
        case ZipEntryFault::Damaged:
          warn(warnings, "zip entry " + name + " unreadable: " + data.error().detail);
          continue;
        case ZipEntryFault::PastLimit:
          return std::unexpected(too_large("part " + name + " decompresses past the size limit"));
      }
    }
    const uint64_t size = data->size();
    // Sticks at UINT64_MAX instead of wrapping, since a wrapped total would hand back budget
    // already spent.
    total = total > UINT64_MAX - size ? UINT64_MAX : total + size;
    // For entries with exactly the same name the last one wins, though each has counted towards
    // total. Names differing only in case stay as separate parts.
    parts.insert_or_assign(name, std::make_shared<const std::string>(std::move(*data)));
  }
  OpcPackage out(std::move(parts));
  out.loaded_bytes_ = zip->expanded_bytes();
  return out;
}

bool OpcPackage::contains(std::string_view name) const {
  return archive_ ? archive_->contains(name) : find_part(name) != nullptr;
}

// A part that isn't there is no error: the map branch returns a successful result holding an empty
// optional. An error there means the part is larger than the limit.
std::expected<std::optional<std::string>, PackageError> OpcPackage::read_part(std::string_view name,
                                                                              uint64_t limit, PieceWatch* watch) {
  if (archive_) return archive_->read_part(name, limit, watch);
  const PartBytes bytes = find_part(name);
  if (!bytes) return std::optional<std::string>();
  // kMaxPartBytes holds even when the caller asks for a higher limit.
  const uint64_t cap = std::min(limit, kMaxPartBytes);
  if (bytes->size() > cap) {
    return std::unexpected(too_large(std::string(name) + " expands to " + std::to_string(bytes->size()) + " bytes"));
  }
  return std::optional<std::string>(*bytes);
}

PartBytes OpcPackage::find_part(std::string_view name) const {
  const std::string_view key = strip_slashes(name);
  // The exact spelling is tried first, as a cheap lookup that also wins over a part differing only
  // in case. Only on a miss are all the parts walked with same_part.
  if (const auto it = parts_.find(key); it != parts_.end()) return it->second;
  for (const auto& [k, v] : parts_) {
    if (same_part(k, key)) return v;
  }
  return nullptr;
}

std::string resolve_relationship_target(std::string_view source, std::string_view target) {
  return resolve_part_target(split_part_name(source).first, target);
}

std::optional<PackageRelationship> relationship_record(std::string_view source_folder,
                                                       std::optional<std::string_view> id,
                                                       std::optional<std::string_view> rel_type,
                                                       std::optional<std::string_view> target,
                                                       std::optional<std::string_view> target_mode) {
  // A record needs both an id and a target; a missing type just becomes an empty string.
  if (!id || !target) return std::nullopt;
  PackageRelationship r;
  r.id = std::string(*id);
  r.rel_type = std::string(rel_type.value_or(std::string_view()));
  r.external = target_mode && ascii::iequal(*target_mode, "External");
  // External targets are kept as written, because they don't name a part; others are resolved
  // against the source's folder.
  r.target = r.external ? std::string(*target) : resolve_part_target(source_folder, *target);
  return r;
}

const PackageRelationship* find_relationship_by_id(const std::vector<PackageRelationship>& list,
                                                   std::string_view text) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const PackageRelationship& r) { return r.id == text; });
  return it == list.end() ? nullptr : &*it;
}

const PackageRelationship* find_relationship_by_kind(const std::vector<PackageRelationship>& list,
                                                     std::string_view text) {
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const PackageRelationship& r) { return r.kind() == text; });
  return it == list.end() ? nullptr : &*it;
}

// Types also match when only their last segments agree, so "a/b/styles" matches "x/styles". Text
// without a slash is compared whole.
bool rel_type_matches(std::string_view actual, std::string_view expected) {
  if (actual == expected) return true;
  const auto last = [](std::string_view s) {
    const std::size_t slash = s.rfind('/');
    return slash == std::string_view::npos ? s : s.substr(slash + 1);
  };
  return last(actual) == last(expected);
}

// Builds the path from source's folder to target. From "xl/worksheets/sheet1.xml" to
// "xl/drawings/d1.xml", shared is 3, one slash is left in source, and the result is
// "../drawings/d1.xml".
std::string relative_target(std::string_view source, std::string_view target) {
  // The folders both names start with, each with its slash.
  std::size_t shared = 0;
  for (std::size_t i = 0; i < source.size() && i < target.size() && source[i] == target[i]; ++i) {
    // Moves only at a slash, so "xl/work.xml" and "xl/worksheets/a.xml" share "xl/" and not
    // "xl/work".
    if (source[i] == '/') shared = i + 1;
  }
  std::string out;
  for (std::size_t i = shared; i < source.size(); ++i) {
    if (source[i] == '/') out.append("../");
  }
  out.append(target.substr(shared));
  // A first segment with a colon would read as a URI scheme.
  const std::string_view first = std::string_view(out).substr(0, out.find('/'));
  if (first.find(':') != std::string_view::npos) out.insert(0, "./");
  return out;
}

void ContentTypes::add_override(std::string_view part_name, std::string_view content_type) {
  // try_emplace keeps the first entry for a name; later duplicates are ignored, as in add_default.
  overrides.try_emplace(content_type_key(part_name), std::string(content_type));
}

void ContentTypes::add_default(std::string_view extension, std::string_view content_type) {
  defaults.try_emplace(content_type_key(extension), std::string(content_type));
}

// An override for the whole name beats the default for its extension. Keys are lowercased on
// adding and on lookup, so "/xl/A.XML" is sought as "xl/a.xml", then as "xml". The view returned
// points into the stored entry, so it must not outlive it.
std::optional<std::string_view> ContentTypes::lookup(std::string_view part_name) const {
  const std::string key = content_type_key(part_name);
  if (!overrides.empty()) {
    if (const auto it = overrides.find(key); it != overrides.end()) return std::string_view(it->second);
  }
  const std::size_t dot = key.rfind('.');
  if (dot != std::string::npos && !defaults.empty()) {
    if (const auto it = defaults.find(key.substr(dot + 1)); it != defaults.end()) return std::string_view(it->second);
  }
  return std::nullopt;
}

}  // namespace tavix
