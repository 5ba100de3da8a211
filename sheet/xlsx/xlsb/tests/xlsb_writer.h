// A tiny writer of XLSB records and packages for the tests: record framing,
// the payload fields, the parts of a small workbook and its ZIP package.
#pragma once

#include "common/package/tests/zip_fixture.h"

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::test::xlsb {

// Builds the string by count, so a zero value gives one NUL byte and not an empty string.
inline std::string u8(uint8_t v) { return std::string(1, char(v)); }
// Low byte first, so 0x1234 becomes 34 12. The braced list of characters keeps zero bytes as
// content.
inline std::string u16(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
inline std::string u32(uint32_t v) {
  return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}
// Writes the raw bits with the low half first, so 2.5 (0x4004000000000000) ends in the bytes 04
// 40. Infinity and NaN pass through unchanged, which the damaged-cell tests rely on.
inline std::string f64(double d) {
  const auto bits = std::bit_cast<uint64_t>(d);
  return u32(uint32_t(bits)) + u32(uint32_t(bits >> 32));
}

// A record header and payload: the type in one or two bytes, the size in as
// few 7-bit groups as it needs.
inline std::string rec(uint16_t type, std::string_view payload = {}) {
  std::string out;
  if (type < 128) {
    out += char(type);
  } else {
    // The high bit of the first byte announces a second one. Type 176 gives B0 01 and type 300
    // gives AC 02. Types must stay below 16'384, or the second byte would get its high bit set as
    // well.
    out += char(0x80 | (type & 0x7F));
    out += char(type >> 7);
  }
  uint32_t size = uint32_t(payload.size());
  // Runs at least once, so an empty payload still gets a size byte of 0. A payload of 200 bytes is
  // written as C8 01: the low seven bits with the continuation bit, then the rest.
  do {
    uint8_t b = size & 0x7F;
    size >>= 7;
    if (size) b |= 0x80;
    out += char(b);
  } while (size);
  out += payload;
  return out;
}

// An `XLWideString` of UTF-16 code units.
inline std::string wstr_units(const std::u16string& units) {
  // The length counts UTF-16 units, not bytes or characters: a surrogate pair counts as 2 and
  // takes four bytes.
  std::string out = u32(uint32_t(units.size()));
  for (const char16_t c : units) out += u16(uint16_t(c));
  return out;
}
// An `XLWideString` of ASCII text.
inline std::string wstr(std::string_view ascii) {
  std::u16string units;
  // Going through `uint8_t` keeps a byte above 127 from being sign-extended where `char` is
  // signed.
  for (const char c : ascii) units.push_back(char16_t(uint8_t(c)));
  return wstr_units(units);
}
// A plain `RichStr`.
inline std::string rich(std::string_view ascii) { return u8(0) + wstr(ascii); }

// Record types.
enum : uint16_t {
  // The values below 128 are framed with a one-byte type and the others with two, so both forms of
  // `rec` are exercised by ordinary parts.
  kRowHdr = 0, kBlank = 1, kRk = 2, kError = 3, kBool = 4, kReal = 5, kSt = 6, kIsst = 7,
  kFmlaString = 8, kFmlaNum = 9, kFmlaBool = 10, kFmlaError = 11, kSstItem = 19,
  kFrtBegin = 35, kFrtEnd = 36, kAcBegin = 37, kAcEnd = 38, kRString = 62,
  kBeginSheet = 129, kEndSheet = 130, kBeginBook = 131, kEndBook = 132, kBeginBundleShs = 143,
  kEndBundleShs = 144, kBeginSheetData = 145, kEndSheetData = 146, kWbProp = 153, kBundleSh = 156,
  kBeginSst = 159, kEndSst = 160, kMergeCell = 176,
};

// The payload is 17 bytes plus 8 for each span: row, nine zero bytes, span count, spans. The count
// and the span bytes agree here, so 17 spans fail on their number and not on a short record.
inline std::string row_hdr(uint32_t row, uint32_t spans = 0) {
  return rec(kRowHdr, u32(row) + std::string(9, '\0') + u32(spans) + std::string(spans * 8, '\0'));
}
// Puts an 8-byte header before the value: the column and four zero bytes. `value` is a view with
// its own length, so binary fields containing zeros are kept whole.
inline std::string cell(uint16_t type, uint32_t col, std::string_view value) {
  return rec(type, u32(col) + u32(0) + std::string(value));
}
// A formula tail with `cce` token bytes and no extra data.
inline std::string formula_tail(uint32_t cce) { return u16(0) + u32(cce) + std::string(cce, '\x1E') + u32(0); }
// Takes both rows first and then both columns. Nothing is checked or swapped, so tests can write
// reversed or out-of-range merges.
inline std::string merge(uint32_t r1, uint32_t r2, uint32_t c1, uint32_t c2) {
  return rec(kMergeCell, u32(r1) + u32(r2) + u32(c1) + u32(c2));
}

// A worksheet part: the begin record, the sheet data around `data`, what
// follows it, the end record.
inline std::string worksheet(std::string_view data, std::string_view after = {}) {
  // The first record of `data` is record 3 of the part. With empty `data`, the first record of
  // `after` is record 4.
  return rec(kBeginSheet) + rec(kBeginSheetData) + std::string(data) + rec(kEndSheetData) + std::string(after) +
         rec(kEndSheet);
}

inline std::string sst(const std::vector<std::string>& texts) {
  // Writes the number of texts as both the total and the unique count, so the part is consistent.
  // Tests of wrong counts build the begin record by hand.
  std::string out = rec(kBeginSst, u32(uint32_t(texts.size())) + u32(uint32_t(texts.size())));
  for (const std::string& t : texts) out += rec(kSstItem, rich(t));
  return out + rec(kEndSst);
}

struct SheetSpec {
  std::string name;
  std::string rel_id;  // empty: no relationship id
  // Written as the first field of the sheet's bundle record; 0 is used for the sheets made by
  // `book_of`.
  uint32_t state = 0;
};

inline std::string bundle_sh(const SheetSpec& s, uint32_t tab_id = 1) {
  // A length of 0xFFFFFFFF marks a null string, which differs from a string of length 0. No
  // characters follow it.
  const std::string rel = s.rel_id.empty() ? u32(0xFFFFFFFF) : wstr(s.rel_id);
  return rec(kBundleSh, u32(s.state) + u32(tab_id) + rel + wstr(s.name));
}

inline std::string workbook_part(const std::vector<SheetSpec>& sheets, std::string_view extra = {}) {
  // `extra` lands before the sheet list, so it must consist of complete framed records.
  std::string out = rec(kBeginBook) + std::string(extra) + rec(kBeginBundleShs);
  // Tab ids run from 1 in list order, so they stay unique within the workbook.
  uint32_t tab = 1;
  for (const SheetSpec& s : sheets) out += bundle_sh(s, tab++);
  return out + rec(kEndBundleShs) + rec(kEndBook);
}

// `rel` appends the kind to this prefix, so it has to end with a slash.
inline const std::string kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline const std::string kWorkbookType = "application/vnd.ms-excel.sheet.binary.macroEnabled.main";
inline const std::string kSheetType = "application/vnd.ms-excel.worksheet";
inline const std::string kSstType = "application/vnd.ms-excel.sharedStrings";

// `body` is inserted as it stands, without escaping, so callers pass finished XML elements.
inline std::string content_types(std::string_view body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" +
         std::string(body) + "</Types>";
}
inline std::string rels(std::string_view body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         std::string(body) + "</Relationships>";
}
// The values go into quoted attributes unescaped and must not contain quotes, ampersands or angle
// brackets. `kind` is the last segment of the type, such as "worksheet".
inline std::string rel(std::string_view id, std::string_view kind, std::string_view target) {
  return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + kRelNs + std::string(kind) + "\" Target=\"" +
         std::string(target) + "\"/>";
}

// The parts of a workbook with worksheets sheet1.bin, sheet2.bin, ... one per
// worksheet body, each sheet named Sheet1, Sheet2, ...; optional shared strings.
struct Book {
  // What the workbook lists, held apart from `sheet_parts`, which decides the files and
  // relationships written. A test can change one without the other to make them disagree.
  std::vector<SheetSpec> sheets;
  std::vector<std::string> sheet_parts;  // xl/worksheets/sheet{n}.bin
  std::string workbook_extra;            // records after BrtBeginBook
  std::string shared_strings;            // empty: no shared-strings part
  std::string types_extra;
  std::string book_rels_extra;
  std::string root_rels;  // empty: the one workbook relationship
};

inline Book book_of(const std::vector<std::string>& sheet_bodies) {
  Book b;
  for (std::size_t i = 0; i < sheet_bodies.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    // The id must follow the same "rId" plus number pattern that `book_entries` gives to the part
    // at this index, since that is what links a listed sheet to its file.
    b.sheets.push_back({"Sheet" + n, "rId" + n, 0});
    b.sheet_parts.push_back(sheet_bodies[i]);
  }
  return b;
}

// Collects the content types and workbook relationships while adding the parts, and writes the XML
// entries last, when both lists are complete.
inline std::vector<ZipEntry> book_entries(const Book& b) {
  std::string types = "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Override PartName=\"/xl/workbook.bin\" ContentType=\"" + kWorkbookType + "\"/>";
  std::string book_rels;
  std::vector<ZipEntry> entries;
  for (std::size_t i = 0; i < b.sheet_parts.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    types += "<Override PartName=\"/xl/worksheets/sheet" + n + ".bin\" ContentType=\"" + kSheetType + "\"/>";
    // The target is relative to the folder of the workbook part, so it leaves out "xl/", unlike
    // the entry name and the content-type override.
    book_rels += rel("rId" + n, "worksheet", "worksheets/sheet" + n + ".bin");
    entries.push_back({"xl/worksheets/sheet" + n + ".bin", b.sheet_parts[i]});
  }
  if (!b.shared_strings.empty()) {
    types += "<Override PartName=\"/xl/sharedStrings.bin\" ContentType=\"" + kSstType + "\"/>";
    // The letter suffix keeps this id apart from the numbered worksheet ids.
    book_rels += rel("rIdS", "sharedStrings", "sharedStrings.bin");
    entries.push_back({"xl/sharedStrings.bin", b.shared_strings});
  }
  // The extra types follow the generated ones, so they add to those entries and do not replace
  // them.
  entries.push_back({"[Content_Types].xml", content_types(types + b.types_extra)});
  // A non-empty `root_rels` replaces the whole file and must be a complete document, while
  // `book_rels_extra` is wrapped together with the generated relationships.
  entries.push_back({"_rels/.rels", b.root_rels.empty() ? rels(rel("rId1", "officeDocument", "xl/workbook.bin"))
                                                        : b.root_rels});
  entries.push_back({"xl/workbook.bin", workbook_part(b.sheets, b.workbook_extra)});
  entries.push_back({"xl/_rels/workbook.bin.rels", rels(book_rels + b.book_rels_extra)});
  return entries;
}

inline std::string package(const Book& b) { return make_zip(book_entries(b)); }

}  // namespace tavix::test::xlsb
