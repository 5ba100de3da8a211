/*
 * Tells what kind of spreadsheet file a run of bytes is, going from firm evidence to weak:
 * container signatures, a bare BIFF stream, Excel 2003 XML, a byte-order mark, and last the share
 * of control bytes. Once a container signature matches, that container's probes give the answer,
 * and the text tests are not reached. Two small entry points beside it pass bytes to the workbook
 * reader and map a path's extension to a save flavour.
 */
#include "sheet/xlsx/sniff.h"

#include "common/text/utf8.h"
#include "common/crypto/compound_file.h"
#include "sheet/core/text.h"
#include "sheet/xlsx/ods_reader.h"
#include "sheet/xlsx/xls_reader.h"

#include <algorithm>
#include <span>

namespace tavix {
namespace {

bool starts_with_bytes(std::string_view bytes, std::string_view prefix) { return bytes.starts_with(prefix); }

SpreadsheetFileKind zip_kind(std::string_view bytes) {
  auto package = ZipPackage::open_view(bytes);
  if (!package) return SpreadsheetFileKind::Xlsx;
  if (is_ods_package(bytes)) return SpreadsheetFileKind::Ods;
  if (is_xlsb_package(*package)) return SpreadsheetFileKind::Xlsb;
  return SpreadsheetFileKind::Xlsx;
}

SpreadsheetFileKind compound_kind(std::string_view bytes) {
  const std::span<const uint8_t> b(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // Asked first, so a file with encryption streams is reported as encrypted whatever else it
  // holds.
  if (has_encryption_streams(b)) return SpreadsheetFileKind::EncryptedPackage;
  if (probe_xls(b)) return SpreadsheetFileKind::Xls;
  return SpreadsheetFileKind::CompoundFile;
}

// XML (after a UTF-8 mark and white space) naming the Excel 2003 XML
// spreadsheet's namespace or its program id near the start.
bool is_spreadsheet_xml_2003(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || head[first] != '<') return false;
  return head.find("urn:schemas-microsoft-com:office:spreadsheet") != std::string_view::npos ||
         head.find("progid=\"Excel.Sheet\"") != std::string_view::npos;
}

}  // namespace

SpreadsheetFileKind sniff_spreadsheet_kind(std::string_view bytes) {
  if (bytes.empty()) return SpreadsheetFileKind::Unrecognised;
  using namespace std::string_view_literals;
  // A ZIP file can open with a local file header, with the end record if it is empty, or with the
  // marker of a split archive.
  if (bytes.size() >= 4 && (starts_with_bytes(bytes, "PK\x03\x04"sv) || starts_with_bytes(bytes, "PK\x05\x06"sv) ||
                            starts_with_bytes(bytes, "PK\x07\x08"sv))) {
    return zip_kind(bytes);
  }
  if (bytes.size() >= 8 && starts_with_bytes(bytes, kCompoundSignature)) return compound_kind(bytes);
  if (is_bare_legacy_biff(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))) {
    return SpreadsheetFileKind::Xls;
  }
  // Has to come before the byte-order-mark test, which would call an XML spreadsheet with a UTF-8
  // mark plain text.
  if (is_spreadsheet_xml_2003(bytes.substr(0, 4096))) return SpreadsheetFileKind::SpreadsheetXml;
  // UTF-16 text is full of zero bytes and would fail the test below, so the mark decides first.
  if (starts_with_bytes(bytes, "\xFF\xFE"sv) || starts_with_bytes(bytes, "\xFE\xFF"sv) ||
      starts_with_bytes(bytes, "\xEF\xBB\xBF"sv)) {
    return SpreadsheetFileKind::Text;
  }
  const std::string_view head = bytes.substr(0, 4096);
  std::size_t control = 0;
  bool zero = false;
  for (const char ch : head) {
    const auto c = static_cast<unsigned char>(ch);
    // 0x09 to 0x0D (tab, line ends, form feed) are not counted, nor are bytes from 0x80 up, so
    // text in older encodings passes.
    if (c <= 0x08 || (c >= 0x0E && c <= 0x1F) || c == 0x7F) ++control;
    zero = zero || c == 0;
  }
  // Of 4,096 bytes, 204 control bytes still pass (4,080) and 205 do not (4,100).
  if (control * 20 > head.size() || zero) return SpreadsheetFileKind::Unrecognised;
  return SpreadsheetFileKind::Text;
}

std::expected<XlsxRead, SpreadsheetFileError> read_xlsx(std::string bytes) {
  return read_xlsx_workbook(std::move(bytes));
}

XlsxFlavour workbook_flavour_from_extension(std::string_view path) {
  // The folders are cut off first, so that "a.xlsm/book" has no extension.
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return XlsxFlavour::PlainWorkbook;
  const std::string_view ext = name.substr(dot + 1);
  if (!utf8::is_well_formed(ext)) return XlsxFlavour::PlainWorkbook;
  const std::string lower = ascii_lower(ext);
  if (lower == "xlsm") return XlsxFlavour::MacroWorkbook;
  if (lower == "xltx") return XlsxFlavour::Template;
  if (lower == "xltm") return XlsxFlavour::MacroTemplate;
  return XlsxFlavour::PlainWorkbook;
}

}  // namespace tavix
