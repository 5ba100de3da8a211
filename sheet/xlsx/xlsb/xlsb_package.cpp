/*
 * Opens an XLSB file held in memory and builds a workbook from it, or just reports whether the
 * package is one. The path runs through the package metadata: content types and root relationships
 * lead to the workbook part, whose records list the sheets, and the relationships of that part
 * lead to the shared strings and the worksheets. Both kinds of metadata go through one expat parse
 * that keeps only the direct children of the root. Shared strings are read before the sheets,
 * which take them as input, and one budget and one list of notices are passed through the whole
 * import. A failure ends the import with an error, while module, macro, chart and dialog sheets
 * are left out with a notice.
 */
#include "common/text/decimal.h"
#include "sheet/xlsx/xlsb_package.h"

#include "sheet/core/text.h"
#include "sheet/model/sheet_name.h"
#include "sheet/xlsx/sniff.h"
#include "sheet/xlsx/xlsb/xlsb_sheet.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_set>

namespace tavix {
namespace {

// Workbook part records.
constexpr uint16_t kBeginBook = 131;
constexpr uint16_t kEndBook = 132;
constexpr uint16_t kBeginBundleShs = 143;
constexpr uint16_t kEndBundleShs = 144;
constexpr uint16_t kWbProp = 153;
constexpr uint16_t kBundleSh = 156;

constexpr std::string_view kSharedStringsContentType = "application/vnd.ms-excel.sharedStrings";
constexpr std::string_view kWorksheetContentType = "application/vnd.ms-excel.worksheet";

// Tried in order against a relationship's type; what follows the matching prefix becomes its kind,
// such as "worksheet".
constexpr std::array<std::string_view, 3> kRelationshipPrefixes = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/",
    "http://schemas.microsoft.com/office/2006/relationships/",
};

// Counts the root as level 1, so an element at level 257 is refused.
constexpr std::size_t kMaxMetadataDepth = 256;
// Between a namespace and a local name in the names expat reports; no URI
// or name can hold it.
constexpr char kNamespaceSeparator = '\x1F';

// The state of one metadata parse, seen by the expat callbacks.
struct MetadataParse {
  XML_Parser parser = nullptr;
  // Both names are views of the caller's strings, which must outlive the parse.
  std::string_view ns;
  std::string_view root;
  // Elements open now; 0 means outside the root, and 2 in on_start means a direct child of it.
  std::size_t depth = 0;
  // Stays set once the root has closed, so that a second root is refused and an empty document can
  // be told apart.
  bool root_seen = false;
  std::vector<PackageMetadataElement> elements;
  std::optional<SpreadsheetFileError> error;

  // Keeps the first error, which is the cause of what follows. Expat may still make some callbacks
  // after it is stopped, so the handlers for elements and text check the error before doing
  // anything.
  void fail(SpreadsheetFileError e) {
    if (!error) error = std::move(e);
    XML_StopParser(parser, XML_FALSE);
  }
};

// (namespace, local name) of a name as expat reports it.
std::pair<std::string_view, std::string_view> split_expanded(const XML_Char* name) {
  const std::string_view n(name);
  const std::size_t sep = n.find(kNamespaceSeparator);
  // A name without a separator is in no namespace; the whole of it is the local name.
  if (sep == std::string_view::npos) return {{}, n};
  return {n.substr(0, sep), n.substr(sep + 1)};
}

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** atts) {
  auto& m = *static_cast<MetadataParse*>(data);
  if (m.error) return;
  const auto [ns, local] = split_expanded(name);
  if (m.depth == 0) {
    // The namespace must match as well as the local name, whatever prefix the document uses for
    // it.
    if (m.root_seen || ns != m.ns || local != m.root) {
      m.fail(xlsb_error("invalid package metadata root"));
      return;
    }
    m.root_seen = true;
  }
  // Counted before the filter below, since on_end lowers the depth for every element, kept or not.
  if (++m.depth > kMaxMetadataDepth) {
    m.fail(xlsb_error("package metadata is nested too deeply"));
    return;
  }
  // Deeper elements and children from other namespaces are passed over without an error.
  if (m.depth != 2 || ns != m.ns) return;
  PackageMetadataElement e;
  e.name = std::string(local);
  // Expat gives names and values in turn and ends the array with a null pointer. The strings last
  // only for the callback, so they are copied.
  for (const XML_Char** a = atts; *a; a += 2) {
    const std::string_view attr(a[0]);
    // Prefixed attributes come with their namespace; only plain ones count.
    if (attr.find(kNamespaceSeparator) != std::string_view::npos) continue;
    e.attributes.emplace_back(std::string(attr), std::string(a[1]));
  }
  m.elements.push_back(std::move(e));
}

void XMLCALL on_end(void* data, const XML_Char*) {
  auto& m = *static_cast<MetadataParse*>(data);
  if (m.error) return;
  if (m.depth == 0) {
    m.fail(xlsb_error("unexpected metadata end"));
    return;
  }
  --m.depth;
}

void XMLCALL on_text(void* data, const XML_Char* s, int len) {
  auto& m = *static_cast<MetadataParse*>(data);
  if (m.error || m.depth != 0) return;
  const std::string_view text(s, static_cast<std::size_t>(len));
  if (text.find_first_not_of(" \t\r\n") != std::string_view::npos) m.fail(xlsb_error("text outside package metadata"));
}

// Called before the declarations inside the DOCTYPE are read, so stopping here keeps a document
// from declaring its own entities.
void XMLCALL on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  static_cast<MetadataParse*>(data)->fail(xlsb_error("DOCTYPE in package metadata is unsupported"));
}

// expat's own description of a malformed document, with its position.
SpreadsheetFileError expat_error(XML_Parser parser) {
  std::string detail = XML_ErrorString(XML_GetErrorCode(parser));
  // Expat counts lines from 1 but columns from 0, hence the 1 added to the column alone.
  detail += " (line " + ascii::decimal_text(XML_GetCurrentLineNumber(parser)) + ", column " +
            ascii::decimal_text(XML_GetCurrentColumnNumber(parser) + 1) + ")";
  // Malformed XML has its own error kind; metadata that is well formed but wrong goes through
  // xlsb_error instead.
  return {SpreadsheetFileErrorKind::InvalidXml, std::move(detail)};
}

// Expects a state already checked to be below 3, as read_sheet_entry does, so the default case
// stands for 2.
SheetVisibility visibility_of(uint32_t state) {
  switch (state) {
    case 0: return SheetVisibility::Visible;
    case 1: return SheetVisibility::Hidden;
    default: return SheetVisibility::VeryHidden;
  }
}

// The reads follow the order of the fields in the record: visibility, sheet ID, relationship ID,
// name. Each one moves the payload forward, so none can be left out or moved, and finish() refuses
// leftover bytes.
XlsbResult<void> read_sheet_entry(std::string_view payload, std::vector<XlsbSheetEntry>& entries) {
  // Checked before decoding, so the entry after the last permitted one fails without being read.
  if (entries.size() >= kMaxXlsbSheets) return std::unexpected(xlsb_too_large("XLSB exceeds 1024 sheets"));
  XlsbPayload p(payload);
  XLSB_TRY(state, p.u32());
  if (*state >= 3) return std::unexpected(xlsb_error("invalid sheet visibility"));
  XLSB_TRY(tab, p.u32());
  // The ID is checked for its range only; the entry does not keep it, because sheets are found by
  // relationship ID.
  if (*tab < 1 || *tab > 65'535) return std::unexpected(xlsb_error("invalid worksheet ID"));
  // May be null, which is kept as an empty optional; read_xlsb_workbook decides what that means
  // from the visibility.
  XLSB_TRY(rel_id, read_wide_string(p, kMaxXlsbRelIdUnits, true));
  XLSB_TRY(name, read_wide_string(p, kMaxXlsbSheetNameUnits, false));
  XLSB_TRY(done, p.finish());
  // The name was read as not nullable, so its optional holds a string whenever the read succeeded.
  entries.push_back(XlsbSheetEntry{std::move(**name), std::move(*rel_id), visibility_of(*state)});
  return {};
}

// A part reader's result, its error naming the part.
template <typename T>
XlsbResult<T> in_part(XlsbResult<T> read, std::string_view part) {
  if (read) return read;
  SpreadsheetFileError error = std::move(read.error());
  // Goes after any place that at_record has added, as in "... (record 5, type 156) in part
  // xl/workbook.bin".
  error.detail += " in part ";
  error.detail += part;
  return std::unexpected(std::move(error));
}

}  // namespace

// Returns the first match. The view points into this element and is valid only as long as the
// attribute is unchanged.
std::optional<std::string_view> PackageMetadataElement::attr(std::string_view attr_name) const {
  for (const auto& [n, v] : attributes) {
    if (n == attr_name) return std::string_view(v);
  }
  return std::nullopt;
}

// Returns the root's direct children in document order, with their unprefixed attributes. The root
// must be the given name in the given namespace.
XlsbResult<std::vector<PackageMetadataElement>> parse_package_metadata(std::string_view bytes, std::string_view ns,
                                                                        std::string_view root) {
  XML_Parser parser = XML_ParserCreateNS(nullptr, kNamespaceSeparator);
  if (!parser) return std::unexpected(xlsb_error("out of memory reading package metadata"));
  MetadataParse m;
  m.parser = parser;
  m.ns = ns;
  m.root = root;
  XML_SetUserData(parser, &m);
  XML_SetElementHandler(parser, on_start, on_end);
  XML_SetCharacterDataHandler(parser, on_text);
  XML_SetStartDoctypeDeclHandler(parser, on_doctype);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

  bool failed = false;
  std::size_t at = 0;
  // Runs at least once, so that empty input also reaches expat and comes back as a document
  // without elements.
  do {
    // XML_Parse takes its length as an int, so the input goes in pieces of at most 16 MiB; 20 MiB
    // would go as 16 and then 4.
    const std::size_t piece = std::min<std::size_t>(bytes.size() - at, 1u << 24);
    // Expat has to be told which piece is the last, or it would take a document that is cut short
    // as still going on.
    const bool last = at + piece == bytes.size();
    if (XML_Parse(parser, bytes.data() + at, static_cast<int>(piece), last ? XML_TRUE : XML_FALSE) !=
        XML_STATUS_OK) {
      failed = true;
      break;
    }
    at += piece;
  } while (at < bytes.size());

  // An error set by a handler comes first: stopping the parser makes XML_Parse fail too, but
  // expat's own code then says only that the parse was aborted.
  std::optional<SpreadsheetFileError> error = std::move(m.error);
  if (!error && failed) {
    const XML_Error code = XML_GetErrorCode(parser);
    // Expat refuses content after the root by itself, so its code is turned into the messages that
    // the handlers use for the same faults.
    if (code == XML_ERROR_JUNK_AFTER_DOC_ELEMENT) {
      // Something after the root: a second element or stray text.
      const auto index = XML_GetCurrentByteIndex(parser);
      const bool element = index >= 0 && std::size_t(index) < bytes.size() && bytes[std::size_t(index)] == '<';
      error = xlsb_error(element ? "invalid package metadata root" : "text outside package metadata");
    } else if (code == XML_ERROR_NO_ELEMENTS && !m.root_seen) {
      error = xlsb_error("incomplete package metadata");
    } else {
      error = expat_error(parser);
    }
  }
  // Freed only now, since the error code, byte index and position above are all read from the
  // parser.
  XML_ParserFree(parser);
  if (error) return std::unexpected(std::move(*error));
  if (!m.root_seen || m.depth != 0) return std::unexpected(xlsb_error("incomplete package metadata"));
  // The list is a member of a local, not a local itself, so without the move it would be copied.
  return std::move(m.elements);
}

XlsbResult<std::vector<PackageMetadataElement>> read_content_types(ZipPackage& package) {
  XLSB_TRY(bytes, package.read_part("[Content_Types].xml", kMaxPackageMetadataBytes));
  // A part that is absent comes back as an empty optional rather than as a read error, so it needs
  // a check of its own.
  if (!*bytes) return std::unexpected(xlsb_error("missing content types"));
  return parse_package_metadata(**bytes, kContentTypesNamespace, "Types");
}

// An Override for the part decides alone: if its type is wrong, a fitting Default for the
// extension does not help. Defaults are looked at only when no Override names the part.
XlsbResult<void> check_content_type(const std::vector<PackageMetadataElement>& types, std::string_view part,
                                    std::string_view expected) {
  const PackageMetadataElement* found = nullptr;
  // Both sides are normalized, so the two spellings of a name need not be identical.
  const std::string wanted = normalize_part_name(part);
  for (const PackageMetadataElement& e : types) {
    if (e.name != "Override") continue;
    const auto name = e.attr("PartName");
    if (name && normalize_part_name(*name) == wanted) {
      found = &e;
      break;
    }
  }
  if (!found) {
    const std::size_t dot = part.find_last_of('.');
    // The extension is what follows the last dot, "bin" for "xl/workbook.bin"; a name without a
    // dot is compared whole.
    const std::string_view ext = dot == std::string_view::npos ? part : part.substr(dot + 1);
    for (const PackageMetadataElement& e : types) {
      if (e.name != "Default") continue;
      const auto given = e.attr("Extension");
      if (given && equals_ascii_caseless(*given, ext)) {
        found = &e;
        break;
      }
    }
  }
  if (found) {
    const auto type = found->attr("ContentType");
    // Where a workbook is expected, the macro-enabled workbook type is accepted too; other parts
    // need an exact match.
    if (type && (*type == expected ||
                 (expected == kXlsbWorkbookContentType && *type == kXlsbMacroWorkbookContentType))) {
      return {};
    }
  }
  return std::unexpected(xlsb_error("wrong or missing content type for " + std::string(part)));
}

// Reads the relationships of one part, or of the package itself when the source is empty. A
// missing relationships part is an error, as is a missing or repeated ID.
XlsbResult<std::vector<Relationship>> read_xlsb_relationships(ZipPackage& package, std::string_view source) {
  const auto [folder, file] = split_part_name(source);
  // With folder "xl" and file "workbook.bin" this builds "xl/_rels/workbook.bin.rels"; with both
  // empty it builds "_rels/.rels".
  std::string rels_name = folder.empty() ? std::string() : std::string(folder) + "/";
  rels_name += "_rels/";
  rels_name += file;
  rels_name += ".rels";
  XLSB_TRY(bytes, package.read_part(rels_name, kMaxPackageMetadataBytes));
  if (!*bytes) return std::unexpected(xlsb_error("missing relationships for " + std::string(source)));
  XLSB_TRY(elements, parse_package_metadata(**bytes, kRelationshipsNamespace, "Relationships"));

  std::vector<Relationship> out;
  // Holds views into the attributes of the parsed elements, which must stay unchanged while the
  // loop runs.
  std::unordered_set<std::string_view> ids;
  for (const PackageMetadataElement& e : *elements) {
    if (e.name != "Relationship") continue;
    const auto id = e.attr("Id");
    if (!id || id->empty()) return std::unexpected(xlsb_error("relationship has no ID"));
    if (!ids.insert(*id).second) return std::unexpected(xlsb_error("duplicate relationship ID"));
    const auto type = e.attr("Type");
    if (!type) return std::unexpected(xlsb_error("relationship has no type"));
    const auto target = e.attr("Target");
    if (!target) return std::unexpected(xlsb_error("relationship has no target"));
    Relationship r;
    r.id = std::string(*id);
    // A missing TargetMode compares unequal, so such a relationship is internal.
    r.external = e.attr("TargetMode") == std::optional<std::string_view>("External");
    // Stays in place when no known prefix matches. The marker keeps an unknown type from being
    // equal to a kind that callers look for.
    r.kind = "unsupported:" + std::string(*type);
    for (const std::string_view prefix : kRelationshipPrefixes) {
      if (type->starts_with(prefix)) {
        r.kind = std::string(type->substr(prefix.size()));
        break;
      }
    }
    // An external target is not a part of the package and is kept as written; the others are
    // resolved against the folder of the source part.
    r.target = r.external ? std::string(*target) : resolve_part_target(folder, *target);
    out.push_back(std::move(r));
  }
  return out;
}

XlsbResult<std::string> read_package_part(ZipPackage& package, std::string_view name) {
  XLSB_TRY(bytes, package.read_part(name, kMaxPartBytes));
  if (!*bytes) return std::unexpected(xlsb_error("missing part " + std::string(name)));
  return std::move(**bytes);
}

// Reads the workbook part from its begin record to its end record and returns the sheet entries in
// file order. Errors carry no position; read_xlsb_workbook_part adds it from the reader.
static XlsbResult<std::vector<XlsbSheetEntry>> read_workbook_records(XlsbRecordReader& reader, Workbook& workbook,
                                                              Notices& warnings) {
  XLSB_TRY(first, reader.next_record(warnings));
  if (!*first || (*first)->type != kBeginBook || !(*first)->payload.empty()) {
    return std::unexpected(xlsb_error("missing part begin record"));
  }
  std::vector<XlsbSheetEntry> entries;
  // Two flags are needed: list_open drops back when the list ends, while list_seen stays set so
  // that a second list is refused.
  bool list_seen = false;
  bool list_open = false;
  for (;;) {
    XLSB_TRY(record, reader.next_record(warnings));
    // The loop ends normally only at the end record, so running out of records means the part is
    // cut short.
    if (!*record) return std::unexpected(xlsb_error("missing workbook end record"));
    const XlsbRecord& r = **record;
    switch (r.type) {
      case kBeginBundleShs:
        if (list_seen) return std::unexpected(xlsb_error("duplicate worksheet list"));
        if (!r.payload.empty()) return std::unexpected(xlsb_error("unexpected bytes after record payload"));
        list_seen = list_open = true;
        break;
      case kBundleSh: {
        if (!list_open) return std::unexpected(xlsb_error("worksheet outside the worksheet list"));
        XLSB_TRY(read, read_sheet_entry(r.payload, entries));
        break;
      }
      case kEndBundleShs:
        if (!list_open) return std::unexpected(xlsb_error("unexpected worksheet list end"));
        if (!r.payload.empty()) return std::unexpected(xlsb_error("unexpected bytes after record payload"));
        list_open = false;
        break;
      case kWbProp: {
        XlsbPayload p(r.payload);
        XLSB_TRY(flags, p.u32());
        // The theme value and the code name are not used, but must be read to reach the end of the
        // payload and check it.
        XLSB_TRY(theme, p.u32());
        XLSB_TRY(code_name, read_wide_string(p, kMaxXlsbSheetNameUnits, false));
        XLSB_TRY(done, p.finish());
        // Only the lowest bit counts: flags of 3 give the 1904 system, flags of 2 the 1900 system.
        // Without this record the workbook keeps the date system it came with.
        workbook.date_system = (*flags & 1) ? DateSystem::D1904 : DateSystem::D1900;
        break;
      }
      case kEndBook: {
        if (!list_seen || list_open) return std::unexpected(xlsb_error("incomplete worksheet list"));
        // Also checks that the end record is empty and that nothing but skippable blocks comes
        // after it.
        XLSB_TRY(finished, reader.finish_part(r.payload.size(), warnings));
        return entries;
      }
      // Other record types are ignored, so workbook features this import does not use do not stop
      // it.
      default: break;
    }
  }
}

XlsbResult<std::vector<XlsbSheetEntry>> read_xlsb_workbook_part(std::string_view part, Workbook& workbook,
                                                                Notices& warnings) {
  // Lives outside the record loop so that it can still tell which record was read last when that
  // loop fails.
  XlsbRecordReader reader(part);
  auto read = read_workbook_records(reader, workbook, warnings);
  if (!read) return std::unexpected(at_record(std::move(read.error()), reader));
  return read;
}

// Answers false for every failure, without saying which. It asks for what read_xlsb_workbook
// checks first: one internal officeDocument relationship whose target has a workbook content type.
bool is_xlsb_package(ZipPackage& package) {
  auto types = read_content_types(package);
  if (!types) return false;
  auto rels = read_xlsb_relationships(package, "");
  if (!rels) return false;
  const Relationship* main = nullptr;
  for (const Relationship& r : *rels) {
    if (r.kind != "officeDocument") continue;
    if (main) return false;
    main = &r;
  }
  if (!main || main->external) return false;
  return check_content_type(*types, main->target, kXlsbWorkbookContentType).has_value();
}

bool is_xlsb_package(std::string_view bytes) {
  auto package = ZipPackage::open(std::string(bytes));
  return package && is_xlsb_package(*package);
}

std::expected<ImportedWorkbook, SpreadsheetFileError> read_xlsb_workbook(std::string bytes) {
  XLSB_TRY(package, ZipPackage::open(std::move(bytes)));
  XLSB_TRY(types, read_content_types(*package));
  XLSB_TRY(root_rels, read_xlsb_relationships(*package, ""));
  const Relationship* main = nullptr;
  std::size_t mains = 0;
  for (const Relationship& r : *root_rels) {
    if (r.kind != "officeDocument") continue;
    ++mains;
    main = &r;
  }
  if (mains != 1) return std::unexpected(xlsb_error("expected one workbook relationship"));
  if (main->external) return std::unexpected(xlsb_error("external workbook relationship"));
  const std::string workbook_part = main->target;
  XLSB_TRY(checked, check_content_type(*types, workbook_part, kXlsbWorkbookContentType));
  XLSB_TRY(book_bytes, read_package_part(*package, workbook_part));

  ImportedWorkbook out;
  Workbook& wb = out.workbook;
  // Leaves only sheets from the file in the result, which the check for an empty workbook further
  // down relies on.
  wb.sheets.clear();
  Notices& warnings = out.notices;
  push_notice(warnings, kXlsbImportNotice);

  XLSB_TRY(entries, in_part(read_xlsb_workbook_part(*book_bytes, wb, warnings), workbook_part));
  // The entries own their strings, so the part is no longer needed. Its memory is given up before
  // the other parts are loaded; clear() alone would keep the capacity.
  book_bytes->clear();
  book_bytes->shrink_to_fit();
  XLSB_TRY(book_rels, read_xlsb_relationships(*package, workbook_part));

  // One budget serves the shared strings and all worksheets, so it must not be created anew for
  // each sheet.
  XlsbImportBudget budget;
  std::vector<Value> shared;
  const Relationship* sst = nullptr;
  for (const Relationship& r : *book_rels) {
    if (r.kind != "sharedStrings") continue;
    if (sst) return std::unexpected(xlsb_error("multiple shared-string relationships"));
    sst = &r;
  }
  // Shared strings are optional; without them the sheets are read with an empty list.
  if (sst) {
    if (sst->external) return std::unexpected(xlsb_error("external shared-string relationship"));
    XLSB_TRY(sst_checked, check_content_type(*types, sst->target, kSharedStringsContentType));
    XLSB_TRY(sst_bytes, read_package_part(*package, sst->target));
    XLSB_TRY(items, in_part(read_xlsb_shared_strings(*sst_bytes, budget, warnings), sst->target));
    shared = std::move(*items);
  }

  for (const XlsbSheetEntry& entry : *entries) {
    if (!entry.rel_id) {
      // A missing relationship is accepted only on a very hidden entry, which is taken as a module
      // sheet; on any other entry it is an error.
      if (entry.visibility == SheetVisibility::VeryHidden) {
        push_notice(warnings, std::string_view("XLSB module sheets were skipped."));
        continue;
      }
      return std::unexpected(xlsb_error("worksheet relationship is null"));
    }
    // IDs were checked to be unique when the relationships were read, so the first match is the
    // only one.
    const auto rel = std::find_if(book_rels->begin(), book_rels->end(),
                                  [&](const Relationship& r) { return r.id == *entry.rel_id; });
    if (rel == book_rels->end()) return std::unexpected(xlsb_error("worksheet relationship is missing"));
    if (rel->external) return std::unexpected(xlsb_error("external sheet relationship"));
    // These kinds are known but not imported. They are skipped before the name check, so their
    // names do not block those of worksheets.
    if (rel->kind == "chartsheet" || rel->kind == "dialogsheet" || rel->kind == "xlMacrosheet" ||
        rel->kind == "xlIntlMacrosheet") {
      push_notice(warnings, std::string_view("XLSB non-worksheet sheets were skipped."));
      continue;
    }
    if (rel->kind != "worksheet") return std::unexpected(xlsb_error("unknown sheet relationship type"));
    XLSB_TRY(sheet_checked, check_content_type(*types, rel->target, kWorksheetContentType));
    // Collected again for each entry, so that the name is checked against every sheet added so
    // far.
    const std::vector<std::string_view> names = wb.sheet_names();
    if (const auto refused = validate_sheet_name(names, entry.name, false, 0)) {
      return std::unexpected(xlsb_error(*refused));
    }
    XLSB_TRY(sheet_bytes, read_package_part(*package, rel->target));
    XLSB_TRY(sheet, in_part(read_xlsb_worksheet(*sheet_bytes, entry.name, shared, budget, warnings), rel->target));
    sheet->make_mut().visibility = entry.visibility;
    wb.sheets.push_back(std::move(*sheet));
  }
  // Reached when the list was empty or every entry in it was skipped.
  if (wb.sheets.empty()) return std::unexpected(xlsb_error("no supported worksheets"));

  // Picks the first visible sheet, counting only the imported ones. If none is visible, the first
  // sheet stays active.
  wb.active_sheet = 0;
  for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
    if (wb.sheets[i]->visibility == SheetVisibility::Visible) {
      wb.active_sheet = i;
      break;
    }
  }
  return out;
}

}  // namespace tavix
