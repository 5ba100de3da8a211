/*
 * Packs small XLSB books in memory, imports them and compares the resulting workbook, notices or
 * error text. A Book describes a package; book_entries turns it into ZIP entries that a test can
 * alter, and make_zip or package produces the bytes that read_xlsb_workbook opens. Two inner
 * stages are also called directly, read_xlsb_workbook_part on a bare record stream and
 * parse_package_metadata on bare XML, so their limits can be reached without a package around
 * them. Most messages are compared word for word, so rewording one in the reader breaks these
 * tests.
 */
#include "sheet/xlsx/xlsb_package.h"

#include "sheet/xlsx/sniff.h"
#include "sheet/xlsx/xlsb/tests/xlsb_writer.h"
#include "sheet/xlsx/xlsb/xlsb_sheet.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

using namespace test::xlsb;
using K = SpreadsheetFileErrorKind;
using test::make_zip;
using test::ZipEntry;

// A sheet with the number 1 in its first cell. The low two bits of an RK value are flags and 6 is
// binary 110: bit 1 marks an integer, bit 0 (divide by 100) is clear, and 6 >> 2 gives 1.
const std::string kOneCell = worksheet(row_hdr(0) + cell(kRk, 0, u32(6)));

// Gives one string to compare for either outcome. The bracketed text is not an error message, so a
// file that opens by mistake fails the comparison and shows why.
std::string import_error(const std::string& bytes) {
  auto r = read_xlsb_workbook(bytes);
  if (r) return "(opened)";
  return spreadsheet_file_error_message(r.error());
}

// The entries of a book with one entry replaced or added.
std::string with_entry(const Book& b, const std::string& name, const std::string& data) {
  std::vector<ZipEntry> entries = book_entries(b);
  bool found = false;
  for (ZipEntry& e : entries) {
    if (e.name == name) {
      e.data = data;
      found = true;
    }
  }
  // Names are compared exactly, case included. A misspelt name is therefore added as an extra
  // entry and leaves the intended one as it was.
  if (!found) entries.push_back({name, data});
  return make_zip(entries);
}

std::string without_entry(const Book& b, const std::string& name) {
  std::vector<ZipEntry> entries = book_entries(b);
  std::erase_if(entries, [&](const ZipEntry& e) { return e.name == name; });
  return make_zip(entries);
}

TEST(XlsbPackage, ReadsAWorkbook) {
  // The kIsst cell holds index 1 into the shared strings, which is "uno". RK 0x3FF00001 has bit 0
  // set and bit 1 clear, so the other bits are the top of a double: 0x3FF00000 is 1.0, and divided
  // by 100 it gives 0.01. The formula cell carries its stored result 42 ahead of the formula
  // bytes, and that number is all that is kept of it.
  Book b = book_of({worksheet(row_hdr(0) + cell(kIsst, 0, u32(1)) + cell(kRk, 1, u32(0x3FF00001)) + row_hdr(4) +
                              cell(kFmlaNum, 2, f64(42) + formula_tail(3)),
                              merge(0, 1, 4, 5)),
                    kOneCell, kOneCell});
  b.sheets[0].name = "Dati";
  // State 1 is hidden and 2 very hidden. The second sheet keeps its default and is the one visible
  // sheet, which is why it is expected to be active although it is not the first.
  b.sheets[0].state = 1;
  b.sheets[2].state = 2;
  b.shared_strings = sst({"zero", "uno"});
  b.workbook_extra = rec(kWbProp, u32(1) + u32(0) + wstr("ThisWorkbook"));
  auto r = read_xlsb_workbook(package(b));
  ASSERT_TRUE(r) << spreadsheet_file_error_message(r.error());
  const Workbook& wb = r->workbook;
  ASSERT_EQ(wb.sheets.size(), 3u);
  EXPECT_EQ(wb.sheet_names(), (std::vector<std::string_view>{"Dati", "Sheet2", "Sheet3"}));
  EXPECT_EQ(wb.sheets[0]->visibility, SheetVisibility::Hidden);
  EXPECT_EQ(wb.sheets[1]->visibility, SheetVisibility::Visible);
  EXPECT_EQ(wb.sheets[2]->visibility, SheetVisibility::VeryHidden);
  EXPECT_EQ(wb.active_sheet, 1u);
  EXPECT_EQ(wb.date_system, DateSystem::D1904);
  const Sheet& s = *wb.sheets[0];
  EXPECT_EQ(s.cells.get(0, 0)->value.as_text(), "uno");
  EXPECT_DOUBLE_EQ(s.cells.get(0, 1)->value.as_number(), 0.01);
  EXPECT_EQ(s.cells.get(4, 2)->value.as_number(), 42);
  EXPECT_FALSE(s.cells.get(4, 2)->formula);
  // The merge record lists both rows before both columns, while from_corners takes the row and
  // column of each corner: merge(0, 1, 4, 5) becomes (0, 4) to (1, 5).
  EXPECT_EQ(s.merges, std::vector<RangeRef>{RangeRef::from_corners(0, 4, 1, 5)});
  EXPECT_EQ(wb.sheets[1]->cells.get(0, 0)->value.as_number(), 1);
  ASSERT_FALSE(r->notices.empty());
  EXPECT_EQ(r->notices[0], kXlsbImportNotice);
  EXPECT_TRUE(is_xlsb_package(package(b)));
}

TEST(XlsbPackage, ActiveSheetAndSkippedSheets) {
  // With no visible sheet to choose, index 0 is used, so active_sheet still names an existing
  // sheet.
  Book all_hidden = book_of({kOneCell, kOneCell});
  all_hidden.sheets[0].state = 1;
  all_hidden.sheets[1].state = 2;
  auto r = read_xlsb_workbook(package(all_hidden));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->workbook.active_sheet, 0u);
  EXPECT_EQ(r->workbook.date_system, DateSystem::D1900);

  // A module sheet (no relationship, very hidden) and a chart sheet are
  // skipped with their notices.
  Book b = book_of({kOneCell});
  // The empty relationship id is accepted here because the sheet is also very hidden. The same
  // empty id on a visible sheet gives the error "worksheet relationship is null" in
  // PackageFailures.
  b.sheets.push_back({"Module1", "", 2});
  b.sheets.push_back({"Chart1", "rIdC", 0});
  b.book_rels_extra = rel("rIdC", "chartsheet", "chartsheets/sheet1.bin");
  r = read_xlsb_workbook(package(b));
  ASSERT_TRUE(r) << spreadsheet_file_error_message(r.error());
  EXPECT_EQ(r->workbook.sheets.size(), 1u);
  EXPECT_EQ(r->notices, (Notices{std::string(kXlsbImportNotice), "XLSB module sheets were skipped.",
                                 "XLSB non-worksheet sheets were skipped."}));

  // When skipping leaves no worksheet at all, the import fails rather than return a workbook
  // without sheets.
  Book chart_only;
  chart_only.sheets.push_back({"Chart1", "rIdC", 0});
  chart_only.book_rels_extra = rel("rIdC", "chartsheet", "chartsheets/sheet1.bin");
  EXPECT_EQ(import_error(package(chart_only)), "the file is not a valid spreadsheet: XLSB: no supported worksheets");
}

TEST(XlsbPackage, StrictRelationshipTypesAndCaseOfNames) {
  Book b = book_of({kOneCell});
  b.book_rels_extra = "";
  std::vector<ZipEntry> entries = book_entries(b);
  for (ZipEntry& e : entries) {
    // The type uses the Strict namespace, and the target is absolute and in another letter case
    // than the ZIP entry xl/worksheets/sheet1.bin. It has to resolve to that entry all the same.
    if (e.name == "xl/_rels/workbook.bin.rels") {
      e.data = rels("<Relationship Id=\"rId1\" Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/"
                    "worksheet\" Target=\"/XL/Worksheets/Sheet1.BIN\"/>");
    }
    // The sheet gets its type from a default for the extension BIN, which must match .bin, and the
    // workbook from an override. That override names application/vnd.ms-excel.main, which has to
    // be accepted as a workbook type.
    if (e.name == "[Content_Types].xml") {
      e.data = content_types("<Default Extension=\"BIN\" ContentType=\"" + kSheetType +
                             "\"/><Override PartName=\"/xl/workbook.bin\" ContentType=\"application/vnd.ms-excel.main\"/>");
    }
  }
  auto r = read_xlsb_workbook(make_zip(entries));
  ASSERT_TRUE(r) << spreadsheet_file_error_message(r.error());
  EXPECT_EQ(r->workbook.sheets[0]->cells.len(), 1u);
}

TEST(XlsbPackage, PackageFailures) {
  const Book good = book_of({kOneCell});
  Book two_main = good;
  // Both relationships lead to the same existing part; having two is the error, not where they
  // point.
  two_main.root_rels = rels(rel("rId1", "officeDocument", "xl/workbook.bin") + rel("rId2", "officeDocument", "xl/workbook.bin"));
  Book external_main = good;
  external_main.root_rels =
      rels("<Relationship Id=\"rId1\" Type=\"" + kRelNs + "officeDocument\" Target=\"http://x/y.bin\" TargetMode=\"External\"/>");
  Book wrong_override = good;
  wrong_override.types_extra = "<Default Extension=\"bin\" ContentType=\"" + kWorkbookType + "\"/>";
  Book null_rel = good;
  null_rel.sheets[0].rel_id.clear();
  Book missing_rel = good;
  missing_rel.sheets[0].rel_id = "rId9";
  // The id resolves and the target is the real sheet part, so the relationship type is the one
  // thing left to refuse.
  Book unknown_kind = good;
  unknown_kind.sheets[0].rel_id = "rIdX";
  unknown_kind.book_rels_extra = "<Relationship Id=\"rIdX\" Type=\"urn:other\" Target=\"worksheets/sheet1.bin\"/>";
  Book external_sheet = good;
  external_sheet.sheets[0].rel_id = "rIdX";
  external_sheet.book_rels_extra =
      "<Relationship Id=\"rIdX\" Type=\"" + kRelNs + "worksheet\" Target=\"x.bin\" TargetMode=\"External\"/>";
  Book two_sst = good;
  two_sst.shared_strings = sst({"a"});
  two_sst.book_rels_extra = rel("rIdT", "sharedStrings", "sharedStrings.bin");
  // book_of names the sheets Sheet1 and Sheet2, so SHEET1 collides with the first once letter case
  // is ignored.
  Book same_names = book_of({kOneCell, kOneCell});
  same_names.sheets[1].name = "SHEET1";
  Book bad_name = good;
  bad_name.sheets[0].name = "a[b]";
  // The first sheet already uses rId1. Ids must be unique within the part, even between
  // relationships of different types.
  Book dup_id = good;
  dup_id.book_rels_extra = rel("rId1", "styles", "styles.bin");
  // No sheet refers to the added entry in this and the next two books, yet they must fail: a
  // relationship is checked whether or not it is used.
  Book no_id = good;
  no_id.book_rels_extra = "<Relationship Type=\"t\" Target=\"x\"/>";
  Book no_type = good;
  no_type.book_rels_extra = "<Relationship Id=\"rIdZ\" Target=\"x\"/>";
  Book no_target = good;
  no_target.book_rels_extra = "<Relationship Id=\"rIdZ\" Type=\"t\"/>";
  // Rows have to increase strictly, so a second row 3 is refused. Records are counted from 1 and
  // this row header is the fourth in the part, hence "record 4" in the message; type 0 is the row
  // header itself.
  Book damaged_sheet = book_of({worksheet(row_hdr(3) + row_hdr(3))});

  const std::string xlsx = make_zip(
      {{"[Content_Types].xml",
        content_types("<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                      "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>")},
       {"_rels/.rels", rels(rel("rId1", "officeDocument", "xl/workbook.xml"))},
       {"xl/workbook.xml", "<workbook/>"}});

  const std::string prefix = "the file is not a valid spreadsheet: XLSB: ";
  // An empty message means that the file must be refused but the wording is left open, as for
  // bytes that are not a ZIP.
  const struct {
    const char* what;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"not a zip", "hello", ""},
      {"no content types", without_entry(good, "[Content_Types].xml"), prefix + "missing content types"},
      {"no package relationships", without_entry(good, "_rels/.rels"), prefix + "missing relationships for "},
      {"no workbook relationships", without_entry(good, "xl/_rels/workbook.bin.rels"),
       prefix + "missing relationships for xl/workbook.bin"},
      {"two workbook relationships", package(two_main), prefix + "expected one workbook relationship"},
      {"external workbook", package(external_main), prefix + "external workbook relationship"},
      {"an XLSX package", xlsx, prefix + "wrong or missing content type for xl/workbook.xml"},
      {"override with the wrong type hides the default",
       with_entry(good, "[Content_Types].xml",
                  content_types("<Default Extension=\"bin\" ContentType=\"" + kWorkbookType +
                                "\"/><Override PartName=\"/xl/workbook.bin\" ContentType=\"text/plain\"/>")),
       prefix + "wrong or missing content type for xl/workbook.bin"},
      {"workbook part missing", without_entry(good, "xl/workbook.bin"), prefix + "missing part xl/workbook.bin"},
      {"worksheet part missing", without_entry(good, "xl/worksheets/sheet1.bin"),
       prefix + "missing part xl/worksheets/sheet1.bin"},
      {"worksheet relationship is null", package(null_rel), prefix + "worksheet relationship is null"},
      {"worksheet relationship is missing", package(missing_rel), prefix + "worksheet relationship is missing"},
      {"unknown sheet relationship type", package(unknown_kind), prefix + "unknown sheet relationship type"},
      {"external sheet", package(external_sheet), prefix + "external sheet relationship"},
      {"two shared-string parts", package(two_sst), prefix + "multiple shared-string relationships"},
      {"names equal but for case", package(same_names), prefix + "That name is already taken. Try a different one."},
      {"name with brackets", package(bad_name), ""},
      {"duplicate relationship id", package(dup_id), prefix + "duplicate relationship ID"},
      {"relationship without id", package(no_id), prefix + "relationship has no ID"},
      {"relationship without type", package(no_type), prefix + "relationship has no type"},
      {"relationship without target", package(no_target), prefix + "relationship has no target"},
      // A refused file's message names the record and the part.
      {"damaged worksheet", package(damaged_sheet),
       prefix + "row is out of bounds or unordered (record 4, type 0) in part xl/worksheets/sheet1.bin"},
      {"shared-string part of the wrong type",
       with_entry(book_of({kOneCell}), "xl/_rels/workbook.bin.rels",
                  rels(rel("rId1", "worksheet", "worksheets/sheet1.bin") + rel("rIdS", "sharedStrings", "s.bin"))),
       prefix + "wrong or missing content type for xl/s.bin"},
  };
  for (const auto& c : cases) {
    const std::string got = import_error(c.bytes);
    if (c.message.empty()) {
      EXPECT_NE(got, "(opened)") << c.what;
    } else {
      EXPECT_EQ(got, c.message) << c.what;
    }
  }
  // The quick check gives a plain false where the full import gives an error. The last input has a
  // ZIP signature and nothing usable behind it.
  EXPECT_FALSE(is_xlsb_package(package(two_main)));
  EXPECT_FALSE(is_xlsb_package(xlsx));
  EXPECT_FALSE(is_xlsb_package(std::string_view("PK\x03\x04junk")));
}

TEST(XlsbPackage, WorkbookPartRecords) {
  const auto read = [](const std::string& part) {
    Workbook wb;
    Notices warnings;
    return read_xlsb_workbook_part(part, wb, warnings);
  };
  const std::string begin = rec(kBeginBook);
  const std::string list = rec(kBeginBundleShs) + bundle_sh({"A", "rId1", 0}) + rec(kEndBundleShs);
  // Many of these parts stop at the faulty record, without closing records, so the expected error
  // must come from that record before a missing end can be reported. The range cases lie one step
  // outside: state 3, tab ids 0 and 65,536, and a name of 32 units where 31 is the limit.
  const struct {
    const char* what;
    std::string part;
    K kind;
    std::string detail;
  } cases[] = {
      {"empty", "", K::InvalidSpreadsheet, "XLSB: missing part begin record"},
      {"begin with a payload", rec(kBeginBook, "x"), K::InvalidSpreadsheet, "XLSB: missing part begin record"},
      {"no end", begin + list, K::InvalidSpreadsheet, "XLSB: missing workbook end record"},
      {"no sheet list", begin + rec(kEndBook), K::InvalidSpreadsheet, "XLSB: incomplete worksheet list"},
      {"sheet list left open", begin + rec(kBeginBundleShs) + rec(kEndBook), K::InvalidSpreadsheet,
       "XLSB: incomplete worksheet list"},
      {"two sheet lists", begin + list + rec(kBeginBundleShs), K::InvalidSpreadsheet, "XLSB: duplicate worksheet list"},
      {"sheet outside the list", begin + bundle_sh({"A", "rId1", 0}), K::InvalidSpreadsheet,
       "XLSB: worksheet outside the worksheet list"},
      {"list end outside", begin + rec(kEndBundleShs), K::InvalidSpreadsheet, "XLSB: unexpected worksheet list end"},
      {"visibility 3", begin + rec(kBeginBundleShs) + bundle_sh({"A", "rId1", 3}), K::InvalidSpreadsheet,
       "XLSB: invalid sheet visibility"},
      {"tab id 0", begin + rec(kBeginBundleShs) + bundle_sh({"A", "rId1", 0}, 0), K::InvalidSpreadsheet,
       "XLSB: invalid worksheet ID"},
      {"tab id 65536", begin + rec(kBeginBundleShs) + bundle_sh({"A", "rId1", 0}, 65'536), K::InvalidSpreadsheet,
       "XLSB: invalid worksheet ID"},
      {"name of 32 units", begin + rec(kBeginBundleShs) + bundle_sh({std::string(32, 'a'), "rId1", 0}), K::TooLarge,
       "XLSB string length exceeds its limit"},
      {"bytes after a sheet entry",
       begin + rec(kBeginBundleShs) + rec(kBundleSh, u32(0) + u32(1) + wstr("r") + wstr("A") + "x"),
       K::InvalidSpreadsheet, "XLSB: unexpected bytes after record payload"},
      {"record after the end", begin + list + rec(kEndBook) + rec(5), K::InvalidSpreadsheet,
       "XLSB: records after part end"},
  };
  for (const auto& c : cases) {
    auto r = read(c.part);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().kind, c.kind) << c.what;
    // Cuts off the record position that follows the text. If there is none, find gives npos and
    // substr keeps the whole string.
    EXPECT_EQ(r.error().detail.substr(0, r.error().detail.find(" (record ")), c.detail) << c.what;
  }

  std::string many = begin + rec(kBeginBundleShs);
  for (uint32_t i = 0; i < 1024; ++i) many += bundle_sh({"S" + std::to_string(i), "r", 0});
  auto ok = read(many + rec(kEndBundleShs) + rec(kEndBook));
  ASSERT_TRUE(ok) << ok.error().detail;
  EXPECT_EQ(ok->size(), 1024u);
  // The two begin records and 1024 sheets make 1026 records, so the sheet that breaks the limit is
  // number 1027. It is refused on arrival, so the list need not be closed.
  auto over = read(many + bundle_sh({"X", "r", 0}));
  ASSERT_FALSE(over);
  EXPECT_EQ(spreadsheet_file_error_message(over.error()), "the file is too large: XLSB exceeds 1024 sheets (record 1027, type 156)");

  // The last workbook properties win.
  Workbook wb;
  Notices warnings;
  // The first properties turn the 1904 date system on and the second, after the sheet list, turn
  // it off. A reader that kept the first, or merely collected set bits, would end at 1904.
  auto props = read_xlsb_workbook_part(begin + rec(kWbProp, u32(1) + u32(0) + wstr("")) + list +
                                           rec(kWbProp, u32(0) + u32(0) + wstr("")) + rec(kEndBook),
                                       wb, warnings);
  ASSERT_TRUE(props);
  EXPECT_EQ(wb.date_system, DateSystem::D1900);
  ASSERT_EQ(props->size(), 1u);
  EXPECT_EQ((*props)[0].rel_id, std::optional<std::string>("rId1"));
}

TEST(XlsbPackage, MetadataParser) {
  const std::string ns = std::string(kRelationshipsNamespace);
  const auto parse = [&](const std::string& xml) { return parse_package_metadata(xml, ns, "Relationships"); };

  // One element is to come out: the direct child of the root in the expected namespace. The
  // Relationship nested in it and the x:Relationship are passed over, as are the CDATA text and
  // the processing instruction. The prefixed x:Id is left out of the attributes, and the entity
  // and the character reference (65 is A) are decoded, giving a&bA.
  auto ok = parse("<?xml version=\"1.0\"?><!-- c --><r:Relationships xmlns:r=\"" + ns +
                  "\" xmlns:x=\"urn:x\"><r:Relationship Id=\"a&amp;b&#65;\" x:Id=\"no\" Type=\"t\">"
                  "<r:Relationship Id=\"deep\"/></r:Relationship><x:Relationship Id=\"other\"/>"
                  "<![CDATA[ignored]]><?pi x?></r:Relationships>\n");
  ASSERT_TRUE(ok) << ok.error().detail;
  ASSERT_EQ(ok->size(), 1u);
  EXPECT_EQ((*ok)[0].name, "Relationship");
  EXPECT_EQ((*ok)[0].attributes,
            (std::vector<std::pair<std::string, std::string>>{{"Id", "a&bA"}, {"Type", "t"}}));

  // The root plus 255 elements makes 256 levels, the deepest allowed. The failing case below adds
  // one more opening tag and no closing ones, so the error must come as level 257 opens.
  std::string deep = "<Relationships xmlns=\"" + ns + "\">";
  for (int i = 0; i < 255; ++i) deep += "<a>";
  std::string deep_end;
  for (int i = 0; i < 255; ++i) deep_end += "</a>";
  EXPECT_TRUE(parse(deep + deep_end + "</Relationships>"));

  const std::string prefix = "the file is not a valid spreadsheet: XLSB: ";
  const struct {
    const char* what;
    std::string xml;
    std::string message;  // empty: an invalid-XML error of expat's wording
  } cases[] = {
      {"wrong root", "<Types xmlns=\"" + std::string(kContentTypesNamespace) + "\"/>",
       prefix + "invalid package metadata root"},
      {"root without namespace", "<Relationships/>", prefix + "invalid package metadata root"},
      {"doctype", "<!DOCTYPE Relationships [<!ENTITY a \"b\">]><Relationships xmlns=\"" + ns + "\"/>",
       prefix + "DOCTYPE in package metadata is unsupported"},
      {"257 deep", deep + "<a>", prefix + "package metadata is nested too deeply"},
      {"second root", "<Relationships xmlns=\"" + ns + "\"/><Relationships xmlns=\"" + ns + "\"/>",
       prefix + "invalid package metadata root"},
      {"text after the root", "<Relationships xmlns=\"" + ns + "\"/>x", prefix + "text outside package metadata"},
      {"empty", "", prefix + "incomplete package metadata"},
      {"root left open", "<Relationships xmlns=\"" + ns + "\">", ""},
      {"undefined entity", "<Relationships xmlns=\"" + ns + "\" a=\"&nbsp;\"/>", ""},
      {"unbound prefix", "<Relationships xmlns=\"" + ns + "\"><Relationship q:Id=\"1\"/></Relationships>", ""},
  };
  for (const auto& c : cases) {
    auto r = parse(c.xml);
    ASSERT_FALSE(r) << c.what;
    if (c.message.empty()) {
      EXPECT_EQ(r.error().kind, K::InvalidXml) << c.what << ": " << r.error().detail;
    } else {
      EXPECT_EQ(spreadsheet_file_error_message(r.error()), c.message) << c.what;
    }
  }
}

// An XLSB file starts with the same ZIP bytes as an XLSX file, so the kind has to be found from
// what is inside the package.
TEST(XlsbPackage, SniffedAsXlsb) {
  const std::string bytes = package(book_of({kOneCell}));
  EXPECT_EQ(sniff_spreadsheet_kind(bytes), SpreadsheetFileKind::Xlsb);
}

}  // namespace
}  // namespace tavix
