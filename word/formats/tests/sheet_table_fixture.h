// Small spreadsheet files made in the tests: XLSX and ODS packages from
// their parts, and Excel 97-2003 workbooks from BIFF8 records inside a
// compound file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/crypto/compound_writer.h"
#include "common/package/zip_writer.h"

namespace tavix::formats::sheet_test {

using Parts = std::vector<std::pair<std::string, std::string>>;

// Entries keep the order of `parts`. A failed write gives an empty string, so the trouble shows up
// in the test that reads the file.
inline std::string zip_of(const Parts& parts) {
  std::vector<ZipWriteEntry> entries;
  for (const auto& [name, data] : parts) entries.push_back({.name = name, .bytes = data});
  auto zip = write_zip_archive(entries, ZipTimestamp{});
  return zip ? *zip : std::string();
}

inline constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The two lists run in parallel: entry i of the first needs a target i in the second. A type is
// given by its last segment, so "worksheet" becomes kRelNs + "/worksheet".
inline std::string relationships(const std::vector<std::pair<std::string, std::string>>& id_type_targets_flat,
                                 const std::vector<std::string>& targets) {
  std::string s = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (std::size_t i = 0; i < id_type_targets_flat.size(); ++i)
    s += "<Relationship Id=\"" + id_type_targets_flat[i].first + "\" Type=\"" + std::string(kRelNs) + "/" +
         id_type_targets_flat[i].second + "\" Target=\"" + targets[i] + "\"/>";
  return s + "</Relationships>";
}

inline std::string sheet_xml(std::string_view rows) {
  return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
         std::string(rows) + "</sheetData></worksheet>";
}

// A workbook of worksheets named in order, sheet i in xl/worksheets/sheet{i+1}.xml.
struct Xlsx {
  // Tests fill this struct by position, so the order of the fields matters.
  std::vector<std::pair<std::string, std::string>> sheets;  // name, worksheet xml
  std::string shared_strings;                               // the <sst> part, empty: none
  std::string styles;                                       // the <styleSheet> part, empty: none
  std::string workbook_pr;                                  // e.g. <workbookPr date1904="1"/>
  // False leaves out _rels/.rels, so the workbook has to be found by its path.
  bool package_rels = true;
  Parts extra;
};

// `rels` and `targets` must grow together, since relationships() pairs them by index. Sheet ids
// are numbered from rId1, and rIdS and rIdT can't clash with them. Targets are relative to xl/,
// the folder of the workbook, while part names give the whole path.
inline std::string xlsx_of(const Xlsx& x) {
  std::string book = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
                     std::string(kRelNs) + "\">" + x.workbook_pr + "<sheets>";
  std::vector<std::pair<std::string, std::string>> rels;
  std::vector<std::string> targets;
  Parts parts;
  for (std::size_t i = 0; i < x.sheets.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    book += "<sheet name=\"" + x.sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels.emplace_back("rId" + n, "worksheet");
    targets.push_back("worksheets/sheet" + n + ".xml");
    parts.emplace_back("xl/worksheets/sheet" + n + ".xml", x.sheets[i].second);
  }
  book += "</sheets></workbook>";
  if (!x.shared_strings.empty()) {
    rels.emplace_back("rIdS", "sharedStrings");
    targets.push_back("sharedStrings.xml");
    parts.emplace_back("xl/sharedStrings.xml", x.shared_strings);
  }
  if (!x.styles.empty()) {
    rels.emplace_back("rIdT", "styles");
    targets.push_back("styles.xml");
    parts.emplace_back("xl/styles.xml", x.styles);
  }
  parts.emplace_back("xl/workbook.xml", book);
  parts.emplace_back("xl/_rels/workbook.xml.rels", relationships(rels, targets));
  if (x.package_rels) parts.emplace_back("_rels/.rels", relationships({{"rId1", "officeDocument"}}, {"xl/workbook.xml"}));
  for (const auto& p : x.extra) parts.push_back(p);
  return zip_of(parts);
}

inline std::string ods_content(std::string_view tables) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>" +
         std::string(tables) + "</office:spreadsheet></office:body></office:document-content>";
}

// The mimetype entry goes first, as the OpenDocument package format asks. Without it a reader has
// content.xml to tell the kind by.
inline std::string ods_of(std::string_view tables, bool with_mimetype = true) {
  Parts parts;
  if (with_mimetype) parts.emplace_back("mimetype", "application/vnd.oasis.opendocument.spreadsheet");
  parts.emplace_back("content.xml", ods_content(tables));
  return zip_of(parts);
}

// --- BIFF8

inline void put16(std::string& s, std::uint32_t v) {
  // Low byte first, as BIFF stores numbers: 0x0600 becomes 00 06. Bits above the sixteenth are
  // dropped.
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
inline void put_double(std::string& s, double d) {
  // Going through an integer fixes the byte order whatever the machine's: 1.0 is
  // 0x3FF0000000000000 and ends in F0 3F.
  std::uint64_t bits = 0;
  static_assert(sizeof bits == sizeof d);
  __builtin_memcpy(&bits, &d, sizeof d);
  put32(s, static_cast<std::uint32_t>(bits));
  put32(s, static_cast<std::uint32_t>(bits >> 32));
}

// A record is its type, the length of its data and the data. The length has 16 bits, so data must
// stay below 65,536 bytes.
inline std::string record(std::uint16_t type, std::string_view data) {
  std::string s;
  put16(s, type);
  put16(s, static_cast<std::uint32_t>(data.size()));
  return s + std::string(data);
}

// The kind is 0x0005 for the workbook globals and 0x0010 for a worksheet. With its header the
// record takes 20 bytes.
inline std::string bof(std::uint16_t version = 0x0600, std::uint16_t kind = 0x0005) {
  std::string d;
  put16(d, version);
  put16(d, kind);
  d.append(12, '\0');
  return record(0x0809, d);
}
inline std::string eof() { return record(0x000A, ""); }

// A one-byte-character string: count (16 bits) and the option byte 0.
inline std::string biff_string(std::string_view text) {
  // With option 0 a character is one byte, so the byte length is the count: "ok" becomes 02 00 00
  // 6F 6B.
  std::string d;
  put16(d, static_cast<std::uint32_t>(text.size()));
  d += '\0';
  return d + std::string(text);
}

// These six bytes open a cell record. `xf` is the position of an XF record in the globals, counted
// from zero.
inline std::string cell_head(std::uint16_t row, std::uint16_t column, std::uint16_t xf = 0) {
  std::string d;
  put16(d, row);
  put16(d, column);
  put16(d, xf);
  return d;
}
inline std::string label(std::uint16_t row, std::uint16_t column, std::string_view text) {
  return record(0x0204, cell_head(row, column) + biff_string(text));
}
inline std::string number(std::uint16_t row, std::uint16_t column, double v, std::uint16_t xf = 0) {
  std::string d = cell_head(row, column, xf);
  put_double(d, v);
  return record(0x0203, d);
}
// A cell reaches `format` through this record's position: after xf_record(0), xf_record(14) is
// index 1.
inline std::string xf_record(std::uint16_t format) {
  std::string d;
  put16(d, 0);
  put16(d, format);
  d.append(16, '\0');
  return record(0x00E0, d);
}

// A workbook stream: globals (BOF, `globals`, one BOUNDSHEET a sheet name,
// EOF) then each sheet's BOF, records and EOF, the offsets filled in.
inline std::string workbook_stream(const std::string& globals,
                                   const std::vector<std::pair<std::string, std::string>>& sheets,
                                   std::uint8_t sheet_type = 0) {
  // The BOUNDSHEET entries hold offsets to sheets that come after them, so the size of the globals
  // is worked out first. With no extra globals and one sheet named "S" it is 20 + 4 + 13 = 37,
  // where the sheet's BOF starts.
  std::size_t size = bof().size() + globals.size() + eof().size();
  // Four header bytes and eight fixed ones stand before the name; this must match what the loop
  // below writes, or the offsets miss the BOFs.
  for (const auto& [name, body] : sheets) size += 4 + 8 + name.size();  // each BOUNDSHEET
  std::string sheet_bytes;
  std::vector<std::uint32_t> offsets;
  for (const auto& [name, body] : sheets) {
    offsets.push_back(static_cast<std::uint32_t>(size + sheet_bytes.size()));
    sheet_bytes += bof(0x0600, 0x0010) + body + eof();
  }
  std::string out = bof() + globals;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    std::string d;
    put32(d, offsets[i]);
    d += '\0';
    d += static_cast<char>(sheet_type);
    d += static_cast<char>(sheets[i].first.size());
    d += '\0';
    d += sheets[i].first;
    out += record(0x0085, d);
  }
  return out + eof() + sheet_bytes;
}

// The result of add_stream is dropped and a failed finish gives an empty string, so either failure
// surfaces when the test reads the file.
inline std::string compound_of(const std::vector<std::pair<std::string, std::string>>& streams) {
  CompoundFileWriter writer;
  for (const auto& [name, bytes] : streams) (void)writer.add_stream(name, bytes);
  auto file = writer.finish();
  return file ? *file : std::string();
}

inline std::string xls_of(const std::string& stream) { return compound_of({{"Workbook", stream}}); }

}  // namespace tavix::formats::sheet_test
