/*
 * Reads and writes the ZIP container of a docx file, translating errors of the shared package code
 * into DocxError. Opening loads the archive; the other readers then look parts up by name and
 * parse them as XML on each call. Relationships and content types are treated as optional: a
 * missing part gives an empty result silently, an unreadable one gives an empty result plus a
 * warning. Writing takes a plain list of names and bytes and needs no opened package.
 */
#include "word/docx/package.h"

#include "common/package/part_names.h"
#include "common/package/zip_writer.h"
#include "word/docx/detail/unicode.h"

namespace tavix {

using docx_detail::ascii_lowered;

namespace {

void warn(PackageWarnings* warnings, std::string text) {
  if (warnings) warnings->push_back(std::move(text));
}

}  // namespace

// Only TooLarge keeps its own category; each other kind is reported as an invalid ZIP. The detail
// text is moved out of the argument.
DocxError docx_error(PackageError error) {
  if (error.kind == PackageErrorKind::TooLarge) return DocxError::limit_exceeded(std::move(error.detail));
  return DocxError::invalid_zip(std::move(error.detail));
}

std::expected<Package, DocxError> Package::open(std::string_view bytes, PackageWarnings* warnings,
                                                const PackageLimits& limits) {
  // The caller's list may already hold warnings, so only those added by this load get the prefix.
  // With two present and one added, only index 2 changes. This runs before the error check, so a
  // failed load has its warnings prefixed too.
  const std::size_t first = warnings ? warnings->size() : 0;
  auto package = OpcPackage::load(bytes, warnings, limits);
  if (warnings) {
    for (std::size_t i = first; i < warnings->size(); ++i) (*warnings)[i].insert(0, "docx: ");
  }
  if (!package) return std::unexpected(docx_error(std::move(package.error())));
  return Package(std::move(*package));
}

// The two layers tell apart an absent part (empty optional) from one that is present but does not
// parse (an error inside the optional).
std::optional<std::expected<XmlElement, DocxError>> Package::read_xml_part(std::string_view name) const {
  const PartBytes bytes = find_part(name);
  if (!bytes) return std::nullopt;
  return parse_xml_tree(*bytes);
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
  const std::string_view folder = split_part_name(source).first;
  std::vector<Relationship> out;
  for (const XmlNode& n : root->children) {
    const XmlElement* e = n.element();
    if (!e || e->local_name() != "Relationship") continue;
    // A record that cannot be built from these attributes is skipped without a warning, and the
    // rest are still read.
    if (auto r = relationship_record(folder, e->attr("Id"), e->attr("Type"), e->attr("Target"), e->attr("TargetMode"))) {
      out.push_back(std::move(*r));
    }
  }
  return out;
}

ContentTypes read_content_types(const Package& package, PackageWarnings* warnings) {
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
    // PartName takes precedence; Extension is consulted only when it is absent.
    auto key = e->attr("PartName");
    if (!key) key = e->attr("Extension");
    const auto value = e->attr("ContentType");
    if (!key || !value) continue;
    if (e->local_name() == "Override") {
      out.add_override(*key, *value);
    } else {
      out.add_default(*key, *value);
    }
  }
  return out;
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
    // These image formats are already compressed, so deflating them again would cost time for
    // almost no gain. The test uses the lowered name, so "A.PNG" is stored as well.
    e.store = lower.ends_with(".png") || lower.ends_with(".jpg") || lower.ends_with(".jpeg") ||
              lower.ends_with(".gif") || lower.ends_with(".webp");
    e.level = 6;
    // Octal mode of a regular file that its owner can write and everyone can read.
    e.unix_mode = 0100644;
    entries.push_back(e);
  }
  auto archive = write_zip_archive(entries, ZipTimestamp{});
  if (!archive) return std::unexpected(DocxError::invalid_zip(archive.error().detail));
  return std::move(*archive);
}

}  // namespace tavix
