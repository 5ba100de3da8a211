// What a file's bytes hold, whatever its name says: ZIP packages (ODS,
// XLSB, XLSX), compound files (encrypted package, legacy workbook, other)
// and text; and the small routines of the compound-file probe.
#include "common/crypto/compound_file.h"
#include "common/text/tests/expect_named_calls.h"
#include "sheet/xlsx/sniff.h"

#include "compound_fixture.h"
#include "common/package/tests/zip_fixture.h"

#include <gtest/gtest.h>

#include <span>

namespace tavix {
namespace {

using test::make_compound;
using test::make_zip;
using K = SpreadsheetFileKind;

// The span borrows the string's storage, so the string must outlive it and must not be resized
// while the span is in use. The callers below pass named strings for that reason.
std::span<const uint8_t> as_bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Letters with exactly `controls` bytes replaced. The step 19 shares no factor with 4096 or 6000,
// the lengths used here, so no position repeats until all are taken: i = 0, 1, 2 hit 0, 19, 38,
// and i = 216 wraps in 4096 to 8. A length divisible by 19 would hit positions twice and give
// fewer replacements than asked for.
std::string text_with(std::size_t length, std::size_t controls, char control = '\x01') {
  std::string s(length, 'a');
  for (std::size_t i = 0; i < controls; ++i) s[i * 19 % length] = control;
  return s;
}

// Names xl/workbook.bin as the main part. The target has no leading slash while the override's
// PartName has one, and the two must still match for the XLSB rows. Those packages hold no
// workbook part at all, so the content type alone decides.
const std::string kRootRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.bin"/>)"
    R"(</Relationships>)";
// Both targets end in .bin and so would get the XLSB type from the extension default, yet the row
// using this expects Xlsx: with two main relationships neither is taken.
const std::string kTwoMainRels =
    R"(<Relationships><Relationship Id="rId1" Type="a/officeDocument" Target="xl/workbook.bin"/>)"
    R"(<Relationship Id="rId2" Type="a/officeDocument" Target="xl/other.bin"/></Relationships>)";
// The defaults come second as a parameter but are written before the overrides.
std::string content_types(std::string_view overrides, std::string_view defaults = "") {
  return "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" + std::string(defaults) +
         std::string(overrides) + "</Types>";
}
const std::string kXlsbType = "application/vnd.ms-excel.sheet.binary.macroEnabled.main";

TEST(Sniff, KindsByContent) {
  std::string text_zero = text_with(6000, 0);
  // One such byte among 6000 is far below the limit for control bytes, so this row fails as text
  // because of the zero itself.
  text_zero[100] = '\0';
  std::string late_zero = text_with(6000, 0);
  // Index 5000 lies beyond the first 4096 bytes, the part of the file that the text check judges.
  late_zero[5000] = '\0';
  std::string encrypted_damaged = make_compound({"EncryptionInfo", "EncryptedPackage"});
  encrypted_damaged.resize(700);  // the directory sector is cut off
  std::string looping = make_compound({"Workbook"});
  // The allocation table is the first sector, at byte 512, with four bytes per sector; offset 4 is
  // the entry of sector 1, the directory at byte 1024. Writing 1 there makes that sector its own
  // successor, so a reader that follows the chain without a bound would never finish.
  test::put_le32(looping, 512 + 4, 1);  // the directory chain points at itself
  const auto f = [&](const auto& bytes) { return sniff_spreadsheet_kind(bytes); };
  // 204 of 4096 bytes is 4.98 percent and 205 is 5.005 percent, so the two rows fix the limit from
  // both sides. Strings with zero bytes carry an explicit length, since conversion from a plain
  // literal would stop at the first zero. In the UTF-16BE row the literal is split because `a` is
  // a hex digit and would otherwise be read as part of the escape. A ZIP signature is enough for
  // Xlsx, even when the archive is damaged, which leaves the precise error to the import.
  expect_named_calls<std::string, K>(f, {
      {"empty", "", K::Unrecognised},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", K::Text},
      {"UTF-16LE mark", std::string("\xFF\xFE\x00\x00", 4), K::Text},
      {"UTF-16BE mark", std::string("\xFE\xFF\x00" "a", 4), K::Text},
      {"one letter", "a", K::Text},
      {"one control byte", "\x01", K::Unrecognised},
      {"204 control bytes in 4096", text_with(4096, 204), K::Text},
      {"205 control bytes in 4096", text_with(4096, 205), K::Unrecognised},
      {"tabs and line ends are not control bytes", text_with(4096, 4096, '\n'), K::Text},
      {"a zero byte in the first 4096", text_zero, K::Unrecognised},
      {"a zero byte past 4096", late_zero, K::Text},
      {"ODS package", make_zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}}), K::Ods},
      {"ODS text document", make_zip({{"mimetype", "application/vnd.oasis.opendocument.text"}}), K::Xlsx},
      {"XLSB by override",
       make_zip({{"[Content_Types].xml",
                  content_types("<Override PartName=\"/xl/workbook.bin\" ContentType=\"" + kXlsbType + "\"/>")},
                 {"_rels/.rels", kRootRels}}),
       K::Xlsb},
      {"XLSB by default of the extension",
       make_zip({{"[Content_Types].xml", content_types("", "<Default Extension=\"BIN\" ContentType=\"" + kXlsbType + "\"/>")},
                 {"_rels/.rels", kRootRels}}),
       K::Xlsb},
      {"two main relationships",
       make_zip({{"[Content_Types].xml", content_types("", "<Default Extension=\"bin\" ContentType=\"" + kXlsbType + "\"/>")},
                 {"_rels/.rels", kTwoMainRels}}),
       K::Xlsx},
      {"XLSX package", make_zip({{"xl/workbook.xml", "<workbook/>"}}), K::Xlsx},
      {"damaged ZIP", std::string("PK\x03\x04 not really a zip", 22), K::Xlsx},
      {"empty archive signature", std::string("PK\x05\x06", 4), K::Xlsx},
      {"legacy workbook", make_compound({"Workbook", "SummaryInformation"}), K::Xls},
      {"Excel 5 workbook", make_compound({"SummaryInformation", "Book"}), K::Xls},
      {"stream names ignore ASCII case", make_compound({"WORKBOOK"}), K::Xls},
      {"word document", make_compound({"WordDocument"}), K::CompoundFile},
      {"encrypted package", make_compound({"DataSpaces", "EncryptionInfo", "EncryptedPackage"}), K::EncryptedPackage},
      // Either stream is enough: the encrypted-package reader then names
      // what is missing ("rights-management", "no EncryptedPackage stream").
      {"only half of an encrypted package", make_compound({"EncryptionInfo"}), K::EncryptedPackage},
      {"only the package stream", make_compound({"EncryptedPackage"}), K::EncryptedPackage},
      // The directory holding the names is cut off.
      {"damaged compound file", encrypted_damaged, K::CompoundFile},
      // A workbook is one whose file opens and holds the stream.
      {"looping directory chain", looping, K::CompoundFile},
      {"compound signature alone", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), K::CompoundFile},
      // Bare BIFF streams of older versions go to the import, which refuses
      // them; an Excel 2003 XML spreadsheet is known and not read as text.
      {"BIFF2 worksheet", std::string("\x09\x00\x04\x00\x02\x00\x10\x00\x01\x02\x02\x00", 12), K::Xls},
      {"BIFF3 worksheet", std::string("\x09\x02\x06\x00\x00\x00\x10\x00\x00\x00", 10), K::Xls},
      {"BIFF4 worksheet", std::string("\x09\x04\x06\x00\x00\x00\x10\x00\x00\x00", 10), K::Xls},
      {"bare BIFF5 stream", std::string("\x09\x08\x08\x00\x00\x05\x05\x00\x00\x00\x00\x00", 12), K::Xls},
      {"BIFF4 type with another length", std::string("\x09\x04\x07\x00\x00\x00\x10\x00\x00\x00", 10),
       K::Unrecognised},
      {"Excel 2003 XML spreadsheet",
       "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n<Workbook "
       "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet/></Workbook>",
       K::SpreadsheetXml},
      {"Excel 2003 XML with a mark, namespace only",
       "\xEF\xBB\xBF <ss:Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"/>", K::SpreadsheetXml},
      {"other XML", "<?xml version=\"1.0\"?><root>urn:other</root>", K::Text},
      {"text naming the namespace", "see urn:schemas-microsoft-com:office:spreadsheet", K::Text},
  });
}

TEST(Sniff, StreamsInsideSubstoragesDoNotCount) {
  // A document that embeds a workbook holds a `Workbook` stream below a
  // storage, not under the root.
  std::string b = make_compound({"ObjectPool", "WordDocument"});
  // Directory entries are 128 bytes long and start at byte 1024, so this rewrites entry 1 as a
  // storage (type 1). Its sibling stays entry 2, WordDocument, and its child becomes entry 3.
  test::put_entry(b, 1024 + 128, "ObjectPool", 1, 2, 3);
  // Entry 3 is the last slot of the 512-byte directory sector, so the file need not grow. Type 2
  // is a stream, and 0xFFFFFFFF means no sibling or child.
  test::put_entry(b, 1024 + 384, "Workbook", 2, 0xFFFFFFFF, 0xFFFFFFFF);
  EXPECT_EQ(sniff_spreadsheet_kind(b), K::CompoundFile);
}

// The extension is compared without regard to case. A dot in a directory name does not start an
// extension, as in x.d/book, and an empty, absent or non-ASCII extension gives the plain workbook
// instead of an error.
TEST(Sniff, WorkbookFlavourFromExtension) {
  const std::pair<const char*, XlsxFlavour> cases[] = {
      {"Budget.XLSM", XlsxFlavour::MacroWorkbook}, {"t.xltx", XlsxFlavour::Template},
      {"dir/t.XlTm", XlsxFlavour::MacroTemplate},  {"book.xlsx", XlsxFlavour::PlainWorkbook},
      {"book", XlsxFlavour::PlainWorkbook},        {"x.d/book", XlsxFlavour::PlainWorkbook},
      {"b.\xFF", XlsxFlavour::PlainWorkbook},      {"b.", XlsxFlavour::PlainWorkbook},
  };
  for (const auto& [path, flavour] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(workbook_flavour_from_extension(path), flavour);
  }
}

// The detail is appended as it stands, so an empty one leaves the colon and the space at the end
// of the message.
TEST(Sniff, ErrorDisplay) {
  using E = SpreadsheetFileErrorKind;
  const std::pair<SpreadsheetFileError, const char*> cases[] = {
      {{E::InvalidZip, "x"}, "the file is not a valid zip package: x"},
      {{E::InvalidXml, ""}, "the file contains invalid XML: "},
      {{E::InvalidSpreadsheet, "y"}, "the file is not a valid spreadsheet: y"},
      {{E::TooLarge, "z"}, "the file is too large: z"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(spreadsheet_file_error_message(error), text);
}

TEST(CompoundLists, SectorWords) {
  // Filling with 0xFF makes each word 0xFFFFFFFF, the mark of a free slot, which the id list
  // leaves out.
  std::string difat(512, '\xFF');
  for (uint32_t i = 0; i < 3; ++i) test::put_le32(difat, 4 * i, 10 + i);
  EXPECT_EQ(difat_sector_ids(as_bytes(difat), 0, 127), (std::vector<uint32_t>{10, 11, 12}));
  // A 512-byte sector has 128 words: 127 ids, then the link at byte 508. The link must not be
  // taken for an id, so the count below stays at 3 although 5 would be a valid sector number.
  test::put_le32(difat, 4 * 127, 5);  // the link to the next DIFAT sector
  EXPECT_EQ(difat_sector_ids(as_bytes(difat), 0, 127).size(), 3u);
  // The raw word list filters nothing, so free slots and the link are all counted.
  EXPECT_EQ(sector_words(as_bytes(difat), 0, 128).size(), 128u);

  // Ten bytes hold two whole words; the two bytes left over are dropped, and the count of 3 is an
  // upper bound.
  const std::string ten(10, '\x01');
  EXPECT_EQ(sector_words(as_bytes(ten), 0, 3), (std::vector<uint32_t>{0x01010101, 0x01010101}));
  EXPECT_TRUE(sector_words(as_bytes(ten), 5, 3).empty());
}

TEST(CompoundLists, HeaderSlotsAndEntryNames) {
  std::string header(512, '\xFF');
  // The header's id slots start at byte 76. Sector 0 is a valid id and must not be mistaken for an
  // empty slot.
  test::put_le32(header, 76, 0);
  EXPECT_EQ(header_difat_ids(as_bytes(header), 0, 109), (std::vector<uint32_t>{0}));
  // 0xFFFFFFFA is left out while 0xFFFFFFF9, one below it, is kept. The slot that is left out does
  // not end the list, as the one after it is still read.
  test::put_le32(header, 80, 0xFFFFFFFA);
  test::put_le32(header, 84, 0xFFFFFFF9);
  EXPECT_EQ(header_difat_ids(as_bytes(header), 0, 109), (std::vector<uint32_t>{0, 0xFFFFFFF9}));
  // From byte 76 to the end at 100 there is room for (100 - 76) / 4 = 6 slots. All are zero and
  // count as ids, so a truncated header gives a shorter list and no read past its end.
  std::string short_header(100, '\0');
  EXPECT_EQ(header_difat_ids(as_bytes(short_header), 0, 109).size(), 6u);

  std::string entry(128, '\0');
  test::put_entry(entry, 0, "Workbook", 2, 0xFFFFFFFF, 0xFFFFFFFF);
  // The name takes 18 bytes in UTF-16, eight letters and the terminator; 18 / 2 - 1 = 8 units
  // leaves the terminator out.
  const std::vector<uint16_t> units = dir_entry_name_units(as_bytes(entry), 0, 18 / 2 - 1);
  EXPECT_EQ(std::u16string(units.begin(), units.end()), u"Workbook");
  // The start counts in units: 128 bytes are 64 units, so from unit 60 there are 4 left of the 80
  // asked for.
  EXPECT_EQ(dir_entry_name_units(as_bytes(entry), 60, 80).size(), 4u);
}

}  // namespace
}  // namespace tavix
