#include "sheet/xlsx/ods_reader.h"

#include <string>

#include "sheet/xlsx/ods/ods_content.h"
#include "sheet/xlsx/ods/ods_xml.h"
#include "sheet/xlsx/package.h"

namespace tavix {
namespace {

constexpr std::string_view kOdsMime = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view kManifestNs = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
constexpr std::size_t kMaxManifestDepth = 256;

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
  auto archive = ZipReader::open_view(bytes);
  // By its exact bytes: no case folding, no name normalisation.
  return archive && archive->holds_exactly("mimetype", kOdsMime);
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
  // The common styles first: content.xml's automatic styles may name them.
  {
    auto styles = package->read_part("styles.xml", kMaxPartBytes);
    if (!styles) return std::unexpected(std::move(styles.error()));
    if (*styles) state.date_styles.read_part(**styles);
  }
  state.date_styles.read_part(**content);
  push_notice(state.warnings, kOdsImportNotice);
  if (auto read = read_ods_content(state, **content); !read) return std::unexpected(std::move(read.error()));
  if (state.workbook.sheets.empty()) {
    return fail(SpreadsheetFileErrorKind::InvalidSpreadsheet, "ODS contains no worksheets");
  }
  state.workbook.active_sheet = 0;
  return ImportedWorkbook{std::move(state.workbook), std::move(state.warnings)};
}

}  // namespace tavix
