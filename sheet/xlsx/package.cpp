#include "sheet/xlsx/package.h"

#include <zip.h>

#include <algorithm>
#include <unordered_map>

namespace tavix {

struct ZipPackage::Impl {
  // The archive reads from these bytes for its whole life, so they live here.
  std::string bytes;
  zip_t* archive = nullptr;
  std::unordered_map<std::string, uint64_t> index;  // lookup key -> entry
  uint64_t expanded = 0;

  ~Impl() {
    if (archive) zip_discard(archive);
  }
};

namespace {

SpreadsheetFileError error(SpreadsheetFileErrorKind kind, std::string detail) { return {kind, std::move(detail)}; }

std::string zip_message(zip_error_t* e) {
  std::string m = zip_error_strerror(e);
  return m;
}

struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

ZipPackage::ZipPackage(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ZipPackage::ZipPackage(ZipPackage&&) noexcept = default;
ZipPackage& ZipPackage::operator=(ZipPackage&&) noexcept = default;
ZipPackage::~ZipPackage() = default;

std::expected<ZipPackage, SpreadsheetFileError> ZipPackage::open(std::string bytes) {
  auto impl = std::make_unique<Impl>();
  impl->bytes = std::move(bytes);
  zip_error_t err;
  if (impl->bytes.empty()) {
    // libzip takes no bytes for an empty archive; a file must at least hold
    // the end of its central directory.
    zip_error_init_with_code(&err, ZIP_ER_NOZIP);
    std::string m = zip_message(&err);
    zip_error_fini(&err);
    return std::unexpected(error(SpreadsheetFileErrorKind::InvalidZip, std::move(m)));
  }
  zip_error_init(&err);
  zip_source_t* source = zip_source_buffer_create(impl->bytes.data(), impl->bytes.size(), 0, &err);
  if (!source) {
    std::string m = zip_message(&err);
    zip_error_fini(&err);
    return std::unexpected(error(SpreadsheetFileErrorKind::InvalidZip, std::move(m)));
  }
  impl->archive = zip_open_from_source(source, ZIP_RDONLY, &err);
  if (!impl->archive) {
    zip_source_free(source);
    std::string m = zip_message(&err);
    zip_error_fini(&err);
    return std::unexpected(error(SpreadsheetFileErrorKind::InvalidZip, std::move(m)));
  }
  zip_error_fini(&err);

  const zip_int64_t count = zip_get_num_entries(impl->archive, 0);
  if (count < 0) return std::unexpected(error(SpreadsheetFileErrorKind::InvalidZip, "no central directory"));
  if (static_cast<uint64_t>(count) > kMaxZipEntries) {
    return std::unexpected(error(SpreadsheetFileErrorKind::TooLarge, std::to_string(count) + " zip entries"));
  }
  impl->index.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(impl->archive, static_cast<zip_uint64_t>(i), 0);
    if (!name) continue;
    // The first entry of a key wins; later ones are unreachable.
    impl->index.try_emplace(normalize_part_name(name), static_cast<uint64_t>(i));
  }
  return ZipPackage(std::move(impl));
}

bool ZipPackage::contains(std::string_view name) const { return impl_->index.contains(normalize_part_name(name)); }

uint64_t ZipPackage::expanded_bytes() const { return impl_->expanded; }

std::expected<std::optional<std::string>, SpreadsheetFileError> ZipPackage::read_part(std::string_view name,
                                                                                     uint64_t limit) {
  const uint64_t cap = std::min(limit, kMaxPartBytes);
  const auto found = impl_->index.find(normalize_part_name(name));
  if (found == impl_->index.end()) return std::optional<std::string>();
  const std::string shown(name);

  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(impl_->archive, found->second, 0));
  if (!file) {
    return std::unexpected(
        error(SpreadsheetFileErrorKind::InvalidZip, shown + ": " + zip_message(zip_get_error(impl_->archive))));
  }
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(impl_->archive, found->second, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    return std::unexpected(
        error(SpreadsheetFileErrorKind::InvalidZip, shown + ": " + zip_message(zip_get_error(impl_->archive))));
  }
  const uint64_t declared = st.size;
  if (declared > cap) {
    return std::unexpected(
        error(SpreadsheetFileErrorKind::TooLarge, shown + " expands to " + std::to_string(declared) + " bytes"));
  }

  const uint64_t remaining = kMaxPackageBytes - std::min(impl_->expanded, kMaxPackageBytes);
  const uint64_t allowed = std::min(remaining, cap);
  // A lying header cannot make us reserve much: the first buffer is bounded,
  // and reading stops one byte past what is allowed.
  std::string out;
  out.reserve(static_cast<std::size_t>(std::min(declared, kFirstPartBuffer)));
  const uint64_t want = allowed + 1;
  zip_int64_t failed = 0;
  while (out.size() < want && failed == 0) {
    if (out.size() == out.capacity()) out.reserve(std::max<std::size_t>(2 * out.capacity(), 1u << 16));
    const auto chunk = static_cast<std::size_t>(std::min<uint64_t>(want - out.size(), out.capacity() - out.size()));
    bool ended = false;
    // Inflates straight into the spare capacity: no zero-filling first.
    out.resize_and_overwrite(out.size() + chunk, [&](char* data, std::size_t n) {
      const std::size_t old = n - chunk;
      const zip_int64_t got = zip_fread(file.get(), data + old, chunk);
      if (got < 0) failed = got;
      ended = got <= 0;
      return old + static_cast<std::size_t>(std::max<zip_int64_t>(got, 0));
    });
    if (ended) break;
  }
  if (failed < 0) {
    return std::unexpected(
        error(SpreadsheetFileErrorKind::InvalidZip, shown + ": " + zip_message(zip_file_get_error(file.get()))));
  }
  if (out.size() > allowed) {
    if (remaining < cap) {
      return std::unexpected(error(SpreadsheetFileErrorKind::TooLarge, "package expands to more than 1 GB"));
    }
    return std::unexpected(
        error(SpreadsheetFileErrorKind::TooLarge, shown + " expands to more than " + std::to_string(cap) + " bytes"));
  }
  // Data that runs past the declared size is damage, not content: a reader
  // must not take more than the header promised.
  if (out.size() > declared) {
    return std::unexpected(error(SpreadsheetFileErrorKind::InvalidZip,
                                 shown + ": data runs past the declared size of " + std::to_string(declared) +
                                     " bytes"));
  }
  impl_->expanded += out.size();
  return std::optional<std::string>(std::move(out));
}

std::expected<std::optional<SheetXmlElement>, SpreadsheetFileError> ZipPackage::read_xml_part(
    std::string_view name) {
  auto bytes = read_part(name, kMaxPartBytes);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (!*bytes) return std::optional<SheetXmlElement>();
  auto tree = parse_sheet_xml_tree(**bytes);
  if (!tree) {
    SpreadsheetFileError e = std::move(tree.error());
    if (e.kind == SpreadsheetFileErrorKind::InvalidXml) e.detail = std::string(name) + ": " + e.detail;
    return std::unexpected(std::move(e));
  }
  return std::optional<SheetXmlElement>(std::move(*tree));
}

std::expected<std::vector<RelationshipRecord>, SpreadsheetFileError> read_relationships_part(
    ZipPackage& package, std::string_view source) {
  const auto [folder, file] = split_part_name(source);
  std::string rels_name = folder.empty() ? std::string() : std::string(folder) + "/";
  rels_name += "_rels/";
  rels_name += file;
  rels_name += ".rels";

  std::vector<RelationshipRecord> out;
  auto bytes = package.read_part(rels_name, kMaxPartBytes);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (!*bytes) return out;
  const auto tree = parse_sheet_xml_tree(**bytes);
  if (!tree) return out;  // a malformed relationships part links nothing
  for (const SheetXmlElement& child : tree->children) {
    if (child.name != "Relationship") continue;
    if (auto r = read_relationship_element(folder, child)) out.push_back(std::move(*r));
  }
  return out;
}

const RelationshipRecord* find_relationship_by_kind(const std::vector<RelationshipRecord>& list,
                                                    std::string_view text) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const RelationshipRecord& r) { return r.kind == text; });
  return it == list.end() ? nullptr : &*it;
}

const RelationshipRecord* find_relationship_by_id(const std::vector<RelationshipRecord>& list,
                                                  std::string_view text) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const RelationshipRecord& r) { return r.id == text; });
  return it == list.end() ? nullptr : &*it;
}

}  // namespace tavix
