#include "sheet/xlsx/ods/ods_reader.h"

#include <zip.h>

#include <memory>
#include <string>

#include "sheet/xlsx/ods/ods_content.h"
#include "sheet/xlsx/ods/ods_xml.h"
#include "sheet/xlsx/package.h"

namespace tavix {
namespace {

constexpr std::string_view kOdsMime = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view kManifestNs = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
constexpr std::size_t kMaxManifestDepth = 256;

struct ArchiveCloser {
  void operator()(zip_t* z) const noexcept { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const noexcept { zip_fclose(f); }
};

std::unexpected<SpreadsheetFileError> fail(SpreadsheetFileErrorKind kind, std::string detail) {
  return std::unexpected(SpreadsheetFileError{kind, std::move(detail)});
}

}  // namespace

// Attributes are never looked at: only the structure, and whether any part
// is encrypted.
std::expected<void, SpreadsheetFileError> check_ods_manifest(std::string_view manifest) {
  using Kind = SpreadsheetFileErrorKind;
  OdsXmlReader r(manifest);
  std::size_t depth = 0;
  bool root_seen = false;
  for (;;) {
    auto event = r.next();
    if (!event) return fail(Kind::InvalidXml, "ODS: " + event.error());
    switch (*event) {
      case OdsXmlEvent::Start:
      case OdsXmlEvent::Empty: {
        const bool manifest_ns = r.namespace_uri() == kManifestNs;
        if (manifest_ns && r.local_name() == "encryption-data") {
          return fail(Kind::InvalidSpreadsheet, "encrypted ODS files are not supported");
        }
        if (depth == 0) {
          if (root_seen || !manifest_ns || r.local_name() != "manifest") {
            return fail(Kind::InvalidXml, "ODS: expected one manifest:manifest root");
          }
          root_seen = true;
        }
        if (*event == OdsXmlEvent::Start && ++depth > kMaxManifestDepth) {
          return fail(Kind::InvalidXml, "ODS: manifest nested too deeply");
        }
        break;
      }
      case OdsXmlEvent::End:
        if (depth == 0) return fail(Kind::InvalidXml, "ODS: unexpected manifest closing element");
        --depth;
        break;
      case OdsXmlEvent::Doctype: return fail(Kind::InvalidXml, "ODS: DOCTYPE is not supported");
      case OdsXmlEvent::Eof:
        if (root_seen && depth == 0) return {};
        return fail(Kind::InvalidXml, "ODS: incomplete manifest");
      case OdsXmlEvent::Text:
      case OdsXmlEvent::CData:
      case OdsXmlEvent::CharRef:
      case OdsXmlEvent::EntityRef:
      case OdsXmlEvent::Ignored: break;
    }
  }
}

bool is_ods_package(std::string_view bytes) {
  if (bytes.empty()) return false;
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  zip_error_fini(&err);
  if (!source) return false;
  zip_error_init(&err);
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &err));
  zip_error_fini(&err);
  if (!archive) {
    zip_source_free(source);
    return false;
  }
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0 || static_cast<uint64_t>(count) > kMaxZipEntries) return false;
  // By its exact bytes: no case folding, no name normalisation.
  const zip_int64_t index = zip_name_locate(archive.get(), "mimetype", ZIP_FL_ENC_RAW);
  if (index < 0) return false;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
      st.size != kOdsMime.size()) {
    return false;
  }
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
  if (!file) return false;
  char buffer[48];
  std::size_t got = 0;
  while (got < kOdsMime.size() + 1) {
    const zip_int64_t n = zip_fread(file.get(), buffer + got, kOdsMime.size() + 1 - got);
    if (n < 0) return false;
    if (n == 0) break;
    got += std::size_t(n);
  }
  return std::string_view(buffer, got) == kOdsMime;
}

std::expected<ImportedWorkbook, SpreadsheetFileError> read_ods(std::string_view bytes) {
  auto package = ZipPackage::open(std::string(bytes));
  if (!package) return std::unexpected(std::move(package.error()));
  if (!is_ods_package(bytes)) {
    return fail(SpreadsheetFileErrorKind::InvalidSpreadsheet, "missing or invalid ODS mimetype");
  }
  {
    auto manifest = package->read_part("META-INF/manifest.xml", kMaxPartBytes);
    if (!manifest) return std::unexpected(std::move(manifest.error()));
    if (*manifest) {
      if (auto checked = check_ods_manifest(**manifest); !checked) return std::unexpected(std::move(checked.error()));
    }
  }
  auto content = package->read_part("content.xml", kMaxPartBytes);
  if (!content) return std::unexpected(std::move(content.error()));
  if (!*content) return fail(SpreadsheetFileErrorKind::InvalidSpreadsheet, "ODS content.xml is missing");

  OdsReaderState state;
  state.workbook.sheets.clear();
  push_notice(state.warnings, kOdsImportNotice);
  if (auto read = read_ods_content(state, **content); !read) return std::unexpected(std::move(read.error()));
  if (state.workbook.sheets.empty()) {
    return fail(SpreadsheetFileErrorKind::InvalidSpreadsheet, "ODS contains no worksheets");
  }
  state.workbook.active_sheet = 0;
  return ImportedWorkbook{std::move(state.workbook), std::move(state.warnings)};
}

}  // namespace tavix
