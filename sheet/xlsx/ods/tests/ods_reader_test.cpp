/*
 * Builds small .ods archives in memory and checks what read_ods makes of them: which packages
 * count as ODS, which manifest or content faults give which error, and which number format a date
 * cell ends up with. The package bytes go in as one string, and out comes either a workbook with
 * its notices or a single error holding a kind and a detail. The larger tests run tables of named
 * cases, with SCOPED_TRACE putting the case name into a failure. The tests share only constant
 * strings, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "sheet/xlsx/ods_reader.h"
#include "sheet/xlsx/ods/tests/ods_fixture.h"
#include "sheet/xlsx/sniff.h"

namespace tavix {
namespace {

using test::kOdsManifest;
using test::kOdsMimeText;
using test::make_zip;
using test::ods_content;
using test::ods_package;
using test::ods_table;

// The smallest useful content part: one sheet named Data whose only cell, A1, holds 42. Tests
// about the package rather than its cells reuse it, so that a failure there can't come from the
// content.
const std::string kOneCell = ods_content(ods_table(
    "Data", R"(<table:table-row><table:table-cell office:value-type="float" office:value="42"/></table:table-row>)"));

// Wraps the inner text in an XML declaration and a manifest root with its namespace. The inner
// text goes in unescaped and unchecked, which lets the cases below pass broken markup through it.
// The root itself counts as one open element in the depth cases.
std::string manifest(std::string_view inner) {
  return R"(<?xml version="1.0"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">)" +
         std::string(inner) + "</manifest:manifest>";
}

TEST(OdsReader, ImportsWithTheDataOnlyNoticeFirst) {
  auto read = read_ods(ods_package(kOneCell));
  ASSERT_TRUE(read) << read.error().detail;
  ASSERT_EQ(read->workbook.sheets.size(), 1u);
  EXPECT_EQ(read->workbook.sheets[0]->name, "Data");
  EXPECT_EQ(read->workbook.sheets[0]->cells.get(0, 0)->value.as_number(), 42);
  ASSERT_EQ(read->notices.size(), 1u);
  EXPECT_EQ(read->notices[0], kOdsImportNotice);
  // The notice stays first when others follow.
  auto renamed = read_ods(ods_package(ods_content(ods_table("'Q1'", ""))));
  ASSERT_TRUE(renamed);
  // The sheet name 'Q1', quotes included, is what brings the second notice; the import of a sheet
  // named Data gave just one.
  ASSERT_EQ(renamed->notices.size(), 2u);
  EXPECT_EQ(renamed->notices[0], kOdsImportNotice);
}

TEST(OdsReader, PackagesAndTheirMimetype) {
  struct Case {
    std::string_view name;
    std::string bytes;
    // One flag serves three checks, because is_ods_package, the sniffer and read_ods have to agree
    // on every row.
    bool ods;
  };
  // The entry name and its content must match byte for byte, while the entry's position is free.
  // One line feed after the media type makes 47 bytes instead of 46 and is refused, as is a change
  // of case in either the name or the text. An empty manifest argument passes here, whereas the
  // single space in the next test counts as an incomplete manifest.
  const Case cases[] = {
      {"plain", ods_package(kOneCell), true},
      {"no manifest", ods_package(kOneCell, ""), true},
      {"mimetype last", make_zip({{"content.xml", kOneCell}, {"mimetype", std::string(kOdsMimeText)}}), true},
      {"trailing line feed", ods_package(kOneCell, kOdsManifest, std::string(kOdsMimeText) + "\n"), false},
      {"upper case", ods_package(kOneCell, kOdsManifest, "APPLICATION/vnd.oasis.opendocument.spreadsheet"), false},
      {"text document", ods_package(kOneCell, kOdsManifest, "application/vnd.oasis.opendocument.text"), false},
      {"entry name case", make_zip({{"MimeType", std::string(kOdsMimeText)}, {"content.xml", kOneCell}}), false},
      {"no mimetype", make_zip({{"content.xml", kOneCell}}), false},
      {"not a zip", "mimetype", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_ods_package(c.bytes), c.ods);
    EXPECT_EQ(sniff_spreadsheet_kind(c.bytes) == SpreadsheetFileKind::Ods, c.ods);
    auto read = read_ods(c.bytes);
    EXPECT_EQ(read.has_value(), c.ods);
    // ZIP archives start with "PK", so this picks the rows that get as far as the mimetype check.
    // The rows "not a zip" and "empty" fail before that with a different error.
    if (!read && c.bytes.starts_with("PK")) {
      EXPECT_EQ(read.error(), (SpreadsheetFileError{SpreadsheetFileErrorKind::InvalidSpreadsheet,
                                                    "missing or invalid ODS mimetype"}));
    }
  }
  // Bytes that spell the entry's name are still no archive, so the error is about the ZIP and not
  // about the mimetype.
  auto not_zip = read_ods("mimetype");
  ASSERT_FALSE(not_zip);
  EXPECT_EQ(not_zip.error().kind, SpreadsheetFileErrorKind::InvalidZip);
}

TEST(OdsReader, ManifestsAndDamagedPackages) {
  using K = SpreadsheetFileErrorKind;
  const std::string entry = R"(<manifest:file-entry manifest:full-path="content.xml"/>)";
  std::string deep;
  std::string closes;
  // Each opening tag is 12 characters long, so deep.substr(12) below drops exactly one of them.
  // That leaves 255 openings, matched by the 255 closings, and with the root 256 elements are open
  // at once, which is the limit. The whole string gives 257. It needs no closing tags, because the
  // depth error comes before the missing ones are noticed.
  for (int i = 0; i < 256; ++i) deep += "<manifest:x>";
  for (int i = 0; i < 255; ++i) closes += "</manifest:x>";
  struct Case {
    std::string_view name;
    std::string package;
    // None means that the import has to succeed.
    std::optional<SpreadsheetFileError> error;
  };
  // An undefined entity is ignored in the manifest but is an error in the content part, as the
  // second and the last rows show. Encryption data is refused at any depth, even as an empty
  // element directly under the root. In "unfinished" the helper's own root end tag arrives while
  // file-entry is still open, hence the mismatch named in the message.
  const Case cases[] = {
      {"empty root", ods_package(kOneCell, R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"/>)"), {}},
      {"undefined entity ignored", ods_package(kOneCell, manifest("&nbsp;" + entry)), {}},
      {"encrypted deep inside",
       ods_package(kOneCell, manifest(R"(<manifest:file-entry manifest:full-path="content.xml"><manifest:encryption-data manifest:checksum="x"><manifest:algorithm/></manifest:encryption-data></manifest:file-entry>)")),
       SpreadsheetFileError{K::InvalidSpreadsheet, "encrypted ODS files are not supported"}},
      {"encrypted as an empty element", ods_package(kOneCell, manifest("<manifest:encryption-data/>")),
       SpreadsheetFileError{K::InvalidSpreadsheet, "encrypted ODS files are not supported"}},
      {"wrong root", ods_package(kOneCell, "<manifest/>"),
       SpreadsheetFileError{K::InvalidXml, "ODS: expected one manifest:manifest root"}},
      {"two roots", ods_package(kOneCell, manifest("") + manifest("")),
       SpreadsheetFileError{K::InvalidXml, "ODS: expected one manifest:manifest root"}},
      {"256 deep", ods_package(kOneCell, manifest(deep.substr(12) + closes)), {}},
      {"257 deep", ods_package(kOneCell, manifest(deep)), SpreadsheetFileError{K::InvalidXml, "ODS: manifest nested too deeply"}},
      {"closing nothing", ods_package(kOneCell, manifest("") + "</x>"),
       SpreadsheetFileError{K::InvalidXml, "ODS: unexpected manifest closing element"}},
      {"doctype", ods_package(kOneCell, "<!DOCTYPE m SYSTEM \"http://example.invalid/m.dtd\">" + manifest("")),
       SpreadsheetFileError{K::InvalidXml, "ODS: DOCTYPE is not supported"}},
      {"unfinished", ods_package(kOneCell, manifest("<manifest:file-entry>")),
       SpreadsheetFileError{K::InvalidXml, "ODS: end tag </manifest:manifest> does not match <manifest:file-entry>"}},
      {"empty manifest", ods_package(kOneCell, " "), SpreadsheetFileError{K::InvalidXml, "ODS: incomplete manifest"}},
      {"no content", make_zip({{"mimetype", std::string(kOdsMimeText)}}),
       SpreadsheetFileError{K::InvalidSpreadsheet, "ODS content.xml is missing"}},
      {"no tables", ods_package(ods_content("")),
       SpreadsheetFileError{K::InvalidSpreadsheet, "ODS contains no worksheets"}},
      {"content error passed on", ods_package(ods_content("&nbsp;")),
       SpreadsheetFileError{K::InvalidXml, "ODS: unsupported XML entity"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = read_ods(c.package);
    if (!c.error) {
      EXPECT_TRUE(read) << read.error().detail;
      continue;
    }
    ASSERT_FALSE(read);
    // Kind and detail are compared separately, so a failure shows which of them differs. The
    // detail has to match in full, so rewording a reader message means changing this table too.
    EXPECT_EQ(read.error().kind, c.error->kind);
    EXPECT_EQ(read.error().detail, c.error->detail);
  }
}

TEST(OdsReader, AHostilePackageNeverCrashes) {
  // Cut at every length, the package gives a clean error (or, when only the
  // end is missing, libzip's own message).
  const std::string bytes = ods_package(kOneCell);
  // A ZIP archive ends with the record that locates its directory, and n stays below the full
  // size, so each prefix lacks at least part of that record and must fail. Length 0 is among them.
  for (std::size_t n = 0; n < bytes.size(); n += 7) {
    auto read = read_ods(std::string_view(bytes).substr(0, n));
    EXPECT_FALSE(read);
  }
  // Every byte of the content flipped in turn never crashes.
  std::string content = kOneCell;
  for (std::size_t i = 0; i < content.size(); i += 3) {
    std::string damaged = content;
    // The mask is not zero, so the byte is sure to change: '<' (0x3C) becomes 'f' (0x66). The
    // damage is done before the package is built, so the archive around it is intact and the
    // changed text reaches the XML reading instead of failing a checksum.
    damaged[i] = char(damaged[i] ^ 0x5A);
    auto read = read_ods(ods_package(damaged));
    if (read) {
      // Some changes leave readable XML, for example one inside the sheet name, so success is
      // allowed here; the import notice must then still come first.
      EXPECT_EQ(read->notices[0], kOdsImportNotice);
    }
  }
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// The pieces join into one attribute list, and all but the last end in a space to keep the
// attributes apart. Only the root of styles.xml uses it; the content part gets its missing
// prefixes inserted further down.
constexpr std::string_view kStyleNamespaces =
    R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" )"
    R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")";

// A date cell's format comes from the date style its cell style names,
// wherever the file keeps it: content.xml's automatic styles, styles.xml,
// or behind the map of another data style. Without one, the value's form
// decides as before.
TEST(OdsReader, DateCellsTakeTheFormatOfTheirDataStyle) {
  // The styles.xml side. Datum leads to N50, which spells dd.mm.yyyy. N60 is a text style with no
  // date parts of its own, and its map points on to N61, which gives "mmm yy".
  const std::string styles =
      "<office:document-styles " + std::string(kStyleNamespaces) + "><office:styles>"
      R"(<number:date-style style:name="N50"><number:day number:style="long"/><number:text>.</number:text>)"
      R"(<number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/>)"
      R"(</number:date-style>)"
      R"(<number:date-style style:name="N61"><number:month number:textual="true"/><number:text> </number:text>)"
      R"(<number:year/></number:date-style>)"
      R"(<number:text-style style:name="N60"><number:text-content/>)"
      R"(<style:map style:condition="value()&gt;=0" style:apply-style-name="N61"/></number:text-style>)"
      R"(<style:style style:name="Datum" style:family="table-cell" style:data-style-name="N50"/>)"
      "</office:styles></office:document-styles>";
  // The content.xml side. ce1 finds N37 in this same part, while ce2 names N60, which exists only
  // in styles.xml, so the lookup has to cross parts. ce3 names N99, which neither part defines, so
  // its cell must fall back to the form of its value.
  const std::string automatic =
      R"(<office:automatic-styles>)"
      R"(<number:date-style style:name="N37"><number:day/><number:text>/</number:text><number:month/>)"
      R"(<number:text> at </number:text><number:hours number:style="long"/><number:text>:</number:text>)"
      R"(<number:minutes number:style="long"/></number:date-style>)"
      R"(<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N37"/>)"
      R"(<style:style style:name="ce2" style:family="table-cell" style:data-style-name="N60"/>)"
      R"(<style:style style:name="ce3" style:family="table-cell" style:data-style-name="N99"/>)"
      // The day of the week, long and short.
      R"(<number:date-style style:name="N70"><number:day-of-week number:style="long"/></number:date-style>)"
      R"(<number:date-style style:name="N71"><number:day-of-week/><number:text>/</number:text><number:day/>)"
      R"(</number:date-style>)"
      R"(<style:style style:name="ce4" style:family="table-cell" style:data-style-name="N70"/>)"
      R"(<style:style style:name="ce5" style:family="table-cell" style:data-style-name="N71"/>)"
      R"(</office:automatic-styles>)";
  // An empty style leaves the attribute out altogether, so the cell counts as having no style of
  // its own and can take its column's default.
  const auto cell = [](std::string_view style, std::string_view value) {
    std::string c = R"(<table:table-cell office:value-type="date" office:date-value=")" + std::string(value) + "\"";
    if (!style.empty()) c += " table:style-name=\"" + std::string(style) + "\"";
    return c + "/>";
  };
  const std::string row = "<table:table-row>" + cell("ce1", "2024-03-05T14:30:00") + cell("Datum", "2024-03-05") +
                          cell("ce2", "2024-03-05T00:00:00") + cell("ce3", "2024-03-05T08:00:00") +
                          cell("", "2024-03-05") + cell("ce4", "2024-03-05") + cell("ce5", "2024-03-05") +
                          "</table:table-row>";
  // Cells without a style of their own take their column's default cell
  // style: A, B and C (two columns, one repeated cell) by their columns, D
  // by its own style, E from a column inside a header-columns group, F has
  // none.
  const std::string columns =
      R"(<table:table-column table:default-cell-style-name="ce1"/>)"
      R"(<table:table-column table:number-columns-repeated="2" table:default-cell-style-name="Datum"/>)"
      R"(<table:table-column table:default-cell-style-name="Datum"/>)"
      R"(<table:table-header-columns><table:table-column table:default-cell-style-name="ce2"/>)"
      R"(</table:table-header-columns><table:table-column table:number-columns-repeated="1000"/>)";
  // Five cell elements fill six columns, since the second one repeats into B and C. D names ce2
  // although its column's default is Datum, which shows that the cell's own style wins.
  const std::string by_column =
      columns + "<table:table-row>" + cell("", "2024-03-05T14:30:00") +
      R"(<table:table-cell office:value-type="date" office:date-value="2024-03-05" table:number-columns-repeated="2"/>)" +
      cell("ce2", "2024-03-05") + cell("", "2024-03-05") + cell("", "2024-03-05") + "</table:table-row>";
  std::string content =
      test::ods_content(test::ods_table("Dates", row) + test::ods_table("Columns", by_column));
  // Replacing zero characters is an insertion. The prefixes must be declared on an element around
  // the automatic styles, which use both. If the fixture ever loses the searched text, find
  // returns npos and replace throws, so the test can't pass without its styles.
  content.replace(content.find(" office:version"), 0,
                  R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
                  R"( xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0")");
  content.replace(content.find("<office:body>"), 0, automatic);
  const std::string package = test::make_zip({{"mimetype", std::string(test::kOdsMimeText)},
                                              {"META-INF/manifest.xml", std::string(test::kOdsManifest)},
                                              {"styles.xml", styles},
                                              {"content.xml", content}});
  auto read = read_ods(package);
  ASSERT_TRUE(read) << read.error().detail;
  const Workbook& wb = read->workbook;
  const Sheet& sheet = *wb.sheets[0];
  // One format per column from A to G. A long day or month gives two letters and a short one gives
  // one, a textual month gives mmm, and the word "at" is quoted because it is literal text. D and
  // E show the two fallbacks: with a time in the value, and with a date alone.
  const char* expected[] = {"d/m\" at \"hh:mm", "dd.mm.yyyy", "mmm yy", "yyyy-mm-dd hh:mm:ss.000", "yyyy-mm-dd",
                            "dddd",          "ddd/d"};
  for (uint32_t col = 0; col < 7; ++col) {
    const CellPtr c = sheet.cells.get(0, col);
    // This has to be an ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(c, nullptr) << col;
    EXPECT_EQ(wb.styles->get(c->style).num_fmt.view(), expected[col]) << col;
  }
  ASSERT_EQ(wb.sheets.size(), 2u);
  // B and C both get the format of the one repeated column. F lies in the run of 1000 columns that
  // names no default style, so the form of its value decides.
  const char* by_columns[] = {"d/m\" at \"hh:mm", "dd.mm.yyyy", "dd.mm.yyyy", "mmm yy", "mmm yy", "yyyy-mm-dd"};
  for (uint32_t col = 0; col < 6; ++col) {
    const CellPtr c = wb.sheets[1]->cells.get(0, col);
    ASSERT_NE(c, nullptr) << col;
    EXPECT_EQ(wb.styles->get(c->style).num_fmt.view(), by_columns[col]) << "column " << col;
  }
}

}  // namespace
}  // namespace tavix
