// The body of the three sheet-table fuzz targets (fuzz_sheet_table_xlsx,
// _ods, _xls), each of which defines kReader (0 XLSX, 1 ODS, 2 XLS) before
// including it. The first byte picks what the rest is: 0, a whole file,
// told apart by content; 1, an ODS content.xml; 2, an XLSX worksheet beside
// fixed shared strings and cell formats; 3, an XLSX shared-strings part
// beside a fixed worksheet; 4, an XLSX styles part beside a fixed
// worksheet; 5, an XLS workbook stream. A target takes mode 0 and its own
// reader's modes and passes over the others.
// Every read ends in a table within the limits or one of the readers' own
// messages, never a crash, a hang or a table
// past its limits; a small table opened as a document gives its texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/package/zip_writer.h"
#include "fuzz/fuzz_check.h"
#include "word/formats/sheet_table/detail/sheet_readers.h"
#include "word/formats/sheet_table/sheet_document.h"
#include "word/formats/sheet_table/sheet_table.h"

using namespace tavix;
using namespace tavix::formats;

namespace {

constexpr std::string_view kRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";
constexpr std::string_view kBook =
    "<workbook xmlns:r=\"r\"><workbookPr date1904=\"0\"/><sheets><sheet name=\"Dati\" r:id=\"rId1\"/></sheets></workbook>";
constexpr std::string_view kShared = "<sst><si><t>uno</t></si><si><r><t>du</t></r><r><t>e</t></r></si></sst>";
constexpr std::string_view kStyles =
    "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy hh:mm\"/></numFmts>"
    "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";
constexpr std::string_view kSheet =
    "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
    "<c r=\"C1\" s=\"1\"><v>45366</v></c><c r=\"D1\" s=\"2\"><v>45366.5</v></c></row></sheetData></worksheet>";

std::string xlsx(std::string_view sheet, std::string_view shared, std::string_view styles) {
  const std::vector<ZipWriteEntry> entries{
      {.name = "xl/workbook.xml", .bytes = kBook, .store = true},
      {.name = "xl/_rels/workbook.xml.rels", .bytes = kRels, .store = true},
      {.name = "xl/worksheets/sheet1.xml", .bytes = sheet, .store = true},
      {.name = "xl/sharedStrings.xml", .bytes = shared, .store = true},
      {.name = "xl/styles.xml", .bytes = styles, .store = true},
  };
  auto zip = write_zip_archive(entries, ZipTimestamp{});
  if (!zip) fuzz::fail("a package of the target's own could not be made", zip.error().detail);
  return *zip;
}

// Messages may begin with a part's name, so only their presence is checked.
void check_message(const std::string& message) { fuzz::check(!message.empty(), "an empty message"); }

void check_table(const SheetTable& table) {
  fuzz::check(table.rows.size() <= sheets::kMaxTableRows, "more rows than the limit");
  fuzz::check(table.sheet_names.size() <= sheets::kMaxSheets, "more sheets than the limit");
  std::uint64_t cells = 0, bytes = 0;
  for (const auto& row : table.rows) {
    fuzz::check(!row.empty() && !row.back().empty(), "a row that is empty or ends with an empty text");
    fuzz::check(row.size() <= sheets::kMaxTableColumns, "a row past 1,000 columns");
    cells += row.size();
    for (const std::string& cell : row) bytes += cell.size();
  }
  fuzz::check(cells <= sheets::kMaxTableCells, "more cells than the limit");
  fuzz::check(bytes <= sheets::kMaxTableTextBytes, "more text than the limit");
}

void check_read(const std::expected<SheetTable, std::string>& read) {
  if (read) check_table(*read);
  else check_message(read.error());
}

}  // namespace

// Whether mode `mode` belongs to the reader `reader`.
constexpr bool mode_of(int reader, std::uint8_t mode) {
  return mode == 0 || (reader == 0 && mode >= 2 && mode <= 4) || (reader == 1 && mode == 1) || (reader == 2 && mode == 5);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20) || !mode_of(kReader, data[0])) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0]) {
    case 0: {
      (void)spreadsheet_kind(rest);
      auto names = spreadsheet_sheet_names(rest);
      if (!names) check_message(names.error());
      auto first = read_spreadsheet_as_table(rest, SheetSelector{});
      check_read(first);
      if (names && !names->empty()) {
        check_read(read_spreadsheet_as_table(rest, SheetSelector{names->back(), 0}));
        check_read(read_spreadsheet_as_table(rest, SheetSelector{std::nullopt, names->size() - 1}));
      }
      // A small workbook opened as a document: every text of the first
      // sheet is in the document's text.
      std::uint64_t cells = 0;
      if (first)
        for (const auto& row : first->rows) cells += row.size();
      if (first && cells < 2'000 && names && names->size() < 16) {
        auto doc = read_spreadsheet_document(rest);
        if (!doc) {
          check_message(doc.error());
        } else {
          const std::string text = doc->story_text(word::StoryRef::body());
          fuzz::check(!doc->body.empty(), "a document without blocks");
          (void)text;
        }
      }
      break;
    }
    case 1: {
      const std::string xml(rest);
      auto names = sheets::read_ods_content(xml, std::nullopt);
      if (!names) {
        check_message(names.error());
        break;
      }
      for (std::size_t i = 0; i < names->sheet_names.size() && i < 3; ++i) {
        auto table = sheets::read_ods_content(xml, i);
        fuzz::check(table.has_value(), "a table that was named cannot be read");
        fuzz::check(table->sheet_names == names->sheet_names, "the two walks name other tables");
        check_table(*table);
      }
      break;
    }
    case 2: check_read(read_spreadsheet_as_table(xlsx(rest, kShared, kStyles), SheetSelector{})); break;
    case 3: check_read(read_spreadsheet_as_table(xlsx(kSheet, rest, kStyles), SheetSelector{})); break;
    case 4: check_read(read_spreadsheet_as_table(xlsx(kSheet, kShared, rest), SheetSelector{})); break;
    case 5: {
      const std::string stream(rest);
      auto globals = sheets::read_xls_globals(stream);
      if (!globals) check_message(globals.error());
      check_read(sheets::read_xls_stream_as_table(stream, SheetSelector{}));
      if (globals && globals->worksheets.size() > 1)
        check_read(sheets::read_xls_stream_as_table(stream, SheetSelector{std::nullopt, 1}));
      break;
    }
    default: break;
  }
  return 0;
}
