/*
 * Builds small zip archives in memory, opens them as a ZipPackage and checks name lookup, size
 * limits, damage reports, XML parts and relationships. Tests get their package from open_ok, and
 * read_error hands them the error of a read that has to fail. A package keeps a running count of
 * the bytes it has expanded, so the order of reads inside a test matters. The last two tests call
 * the path and relationship helpers directly, without an archive.
 */
#include "sheet/xlsx/package.h"

#include "common/package/tests/zip_fixture.h"
#include "common/text/tests/expect_results.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

using test::make_zip;
using test::ZipEntry;

ZipPackage open_ok(std::string bytes) {
  auto p = ZipPackage::open(std::move(bytes));
  // The fatal ASSERT macros need a function that returns void, so a failed open is recorded with
  // ADD_FAILURE.
  if (!p) ADD_FAILURE() << p.error().detail;
  return std::move(*p);
}

// Expects the read to fail and returns its error. If it succeeds, the expectation fails and a
// default error comes back, so error() is not called on a result that holds a value. An absent
// part counts as a success here, because read_part reports it without an error.
SpreadsheetFileError read_error(ZipPackage& p, std::string_view name, uint64_t limit = kMaxPartBytes) {
  auto r = p.read_part(name, limit);
  EXPECT_FALSE(r.has_value()) << name;
  return r ? SpreadsheetFileError{} : r.error();
}

TEST(ZipPackage, NamesAreLookedUpByTheirNormalForm) {
  // The first two names share the normal form xl/workbook.xml. The earlier entry wins, so the
  // spellings below all read "first".
  auto p = open_ok(make_zip({{"XL/Workbook.xml", "first"}, {"xl/workbook.xml", "second"}, {"a b.xml", "s"}}));
  for (std::string_view name : {"xl/workbook.xml", "XL/Workbook.xml", "/xl/workbook.xml", "xl\\workbook.xml",
                                "\\\\XL\\WORKBOOK.XML"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(p.contains(name));
    auto r = p.read_part(name);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(**r, "first");
  }
  EXPECT_TRUE(p.contains("a b.xml"));
  // An absent part is no error: the outer result holds a value and the optional inside it is
  // empty. Callers have to check both layers before dereferencing twice.
  const auto missing = p.read_part("xl/missing.xml");
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->has_value());
}

TEST(ZipPackage, HostileNamesStayInsideThePackage) {
  // A name that would climb out of a folder on disk is only a lookup key.
  auto p = open_ok(make_zip({{"../../etc/passwd", "x"}, {"/abs.xml", "a"}, {"dir\\file.xml", "b"}}));
  EXPECT_TRUE(p.contains("../../etc/passwd"));
  EXPECT_TRUE(p.contains("abs.xml"));
  EXPECT_TRUE(p.contains("dir/file.xml"));
  // Four steps up from a folder two levels deep: the surplus ".." segments are dropped at the
  // package root, which leaves etc/passwd.
  EXPECT_EQ(resolve_part_target("xl/worksheets", "../../../../etc/passwd"), "etc/passwd");
  EXPECT_EQ(resolve_part_target("xl", "..\\..\\x.xml"), "x.xml");
}

TEST(ZipPackage, NotAZip) {
  // The third input is just the four-byte signature of an end record, without the fields that
  // should follow it.
  for (std::string bytes : {std::string(), std::string("plain text, not an archive"), std::string("PK\x05\x06")}) {
    const auto p = ZipPackage::open(bytes);
    ASSERT_FALSE(p.has_value()) << bytes.size();
    EXPECT_EQ(p.error().kind, SpreadsheetFileErrorKind::InvalidZip);
    EXPECT_FALSE(p.error().detail.empty());
  }
  // Cut short: the end of the central directory is gone.
  std::string z = make_zip({{"a.xml", "<a/>"}});
  z.resize(z.size() - 10);
  EXPECT_FALSE(ZipPackage::open(z).has_value());
}

TEST(ZipPackage, EntryCountLimit) {
  // 200,000 entries is the highest count accepted. One more is refused at open, before a part is
  // read.
  EXPECT_TRUE(ZipPackage::open(test::empty_entries_zip(200'000)).has_value());
  const auto p = ZipPackage::open(test::empty_entries_zip(200'001));
  ASSERT_FALSE(p.has_value());
  EXPECT_EQ(p.error(), (SpreadsheetFileError{SpreadsheetFileErrorKind::TooLarge, "200001 zip entries"}));
}

TEST(ZipPackage, PartSizeLimits) {
  const std::string hundred(100, 'x');
  std::string z = make_zip({{"exact.xml", hundred},
                            {"over.xml", hundred + "y"},
                            {"lying.xml", std::string(300, 'z')},
                            {"huge.xml", "small"},
                            {"short.xml", std::string(50, 'q')}});
  // The second argument is the entry's position counted from 0, so 2 is lying.xml, 3 is huge.xml
  // and 4 is short.xml. Adding or moving entries above shifts these numbers.
  test::patch_declared_size(z, 2, 80);         // declares 80 and inflates to 300
  test::patch_declared_size(z, 3, 629145600);  // declares 600 MiB
  test::patch_declared_size(z, 4, 40);         // declares 40 and inflates to 50
  auto p = open_ok(z);

  // The limit is inclusive: 100 bytes pass a limit of 100.
  auto exact = p.read_part("exact.xml", 100);
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(**exact, hundred);
  EXPECT_EQ(p.expanded_bytes(), 100u);

  // This entry declares its true size, so the message can give the exact 101 bytes.
  EXPECT_EQ(read_error(p, "over.xml", 100),
            (SpreadsheetFileError{SpreadsheetFileErrorKind::TooLarge, "over.xml expands to 101 bytes"}));
  // The declared 80 bytes pass the cap, so the excess is met only while inflating, and the message
  // can say no more than "more than 100". The name is quoted as the caller spelled it, slash and
  // capital included.
  EXPECT_EQ(read_error(p, "/Lying.xml", 100),
            (SpreadsheetFileError{SpreadsheetFileErrorKind::TooLarge, "/Lying.xml expands to more than 100 bytes"}));
  // With the default limit the declared size alone is enough for a refusal, although the data is
  // five bytes long.
  EXPECT_EQ(read_error(p, "huge.xml"),
            (SpreadsheetFileError{SpreadsheetFileErrorKind::TooLarge, "huge.xml expands to 629145600 bytes"}));
  // Within the cap but past the declared size: damage, and nothing counted.
  const auto past = read_error(p, "short.xml");
  EXPECT_EQ(past.kind, SpreadsheetFileErrorKind::InvalidZip);
  EXPECT_TRUE(past.detail.starts_with("short.xml: ")) << past.detail;
  EXPECT_EQ(p.expanded_bytes(), 100u);
  // A failed read leaves the package usable.
  EXPECT_TRUE(p.read_part("exact.xml").has_value());
  // Reading the same part again is counted again: 100 + 100.
  EXPECT_EQ(p.expanded_bytes(), 200u);
}

TEST(ZipPackage, DamagedDataIsInvalidZip) {
  const std::string text(4000, 'a');
  std::string z = make_zip({{"a.xml", text}});
  // Spoil the stored checksum of the entry in both headers.
  for (std::size_t i = 0; i + 4 <= z.size(); ++i) {
    // The CRC-32 lies 16 bytes into a central directory header and 14 bytes into a local one. Both
    // copies get the same change, so they still agree with each other but no longer with the data.
    if (z.compare(i, 4, "PK\x01\x02") == 0) z[i + 16] ^= 0x55;
    if (z.compare(i, 4, "PK\x03\x04") == 0) z[i + 14] ^= 0x55;
  }
  // The archive still opens; the mismatch is reported when the part is read, and its bytes are not
  // added to the count.
  auto p = open_ok(z);
  const auto e = read_error(p, "a.xml");
  EXPECT_EQ(e.kind, SpreadsheetFileErrorKind::InvalidZip);
  EXPECT_TRUE(e.detail.starts_with("a.xml: ")) << e.detail;
  EXPECT_EQ(p.expanded_bytes(), 0u);
}

// The same archive with every central directory entry giving its local
// header offset in a 64-bit extra field, as writers of large archives do.
std::string with_zip64_offsets(const std::string& z) {
  // Zip numbers are little-endian. The cast to uint8_t keeps bytes from 0x80 upwards from being
  // sign-extended where char is signed.
  const auto u16 = [&](std::size_t at) { return uint32_t(uint8_t(z[at])) | uint32_t(uint8_t(z[at + 1])) << 8; };
  const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  // The end record comes last in the archive, so its signature is searched from the back. Its
  // field at offset 16 holds the start of the central directory.
  const std::size_t end = z.rfind("PK\x05\x06");
  const std::size_t start = u32(end + 16);
  std::string directory;
  for (std::size_t at = start; at < end;) {
    // A central directory header has 46 fixed bytes, then the name, extra field and comment, whose
    // lengths stand at 28, 30 and 32.
    const std::size_t name = u16(at + 28), extra = u16(at + 30), comment = u16(at + 32);
    std::string entry = z.substr(at, 46 + name + extra + comment);
    const uint32_t offset = u32(at + 42);
    // The value 0xFFFFFFFF tells a reader to take the offset from the 64-bit extra field instead.
    test::put_u32(entry, 42, 0xFFFFFFFF);
    // Header id 1 and data length 8, both little-endian. The explicit count of 4 is needed because
    // the literal contains zero bytes, at which the string constructor would otherwise stop.
    std::string field("\x01\x00\x08\x00", 4);
    // The old offset fits in 32 bits, so the upper four of the eight bytes are zero.
    for (int k = 0; k < 8; ++k) field.push_back(char(k < 4 ? (offset >> (8 * k)) & 0xFF : 0));
    // The field goes directly behind the name, ahead of existing extra data, and the extra length
    // at 30 has to grow by the same 12 bytes or the next header would be looked for in the wrong
    // place.
    entry.insert(46 + name, field);
    test::put_u16(entry, 30, uint16_t(extra + field.size()));
    directory += entry;
    at += 46 + name + extra + comment;
  }
  std::string out = z.substr(0, start) + directory + z.substr(end);
  // The end record has moved by the growth of the directory, so its position is counted from the
  // back. Its field at 12, the directory size, is updated; the directory's start is unchanged, so
  // the field at 16 stays valid.
  test::put_u32(out, out.size() - (z.size() - end) + 12, uint32_t(directory.size()));
  return out;
}

TEST(ZipPackage, LocalHeadersFoundThroughSixtyFourBitOffsets) {
  const std::string text(3000, 'x');
  std::string z = with_zip64_offsets(make_zip({{"a.xml", text}, {"b.xml", "<b/>"}}));
  {
    auto p = open_ok(z);
    auto a = p.read_part("a.xml");
    ASSERT_TRUE(a.has_value() && a->has_value());
    EXPECT_EQ(**a, text);
    auto b = p.read_part("b.xml");
    ASSERT_TRUE(b.has_value() && b->has_value());
    EXPECT_EQ(**b, "<b/>");
  }
  // Damage inside the deflated data of the first entry is found by our own
  // inflating, which only runs where the offsets were understood.
  const std::size_t data = 30 + (uint8_t(z[26]) | uint8_t(z[27]) << 8) + (uint8_t(z[28]) | uint8_t(z[29]) << 8);
  z[data] = char(z[data] ^ 0xFF);
  z[data + 1] = char(z[data + 1] ^ 0xFF);
  auto p = open_ok(z);
  const auto e = read_error(p, "a.xml");
  EXPECT_EQ(e.kind, SpreadsheetFileErrorKind::InvalidZip);
  // Flipped bits may break the deflate stream or merely yield wrong bytes that fail the checksum,
  // so both messages are accepted.
  EXPECT_TRUE(e.detail == "a.xml: Compressed data invalid" || e.detail == "a.xml: CRC error") << e.detail;
}

TEST(ZipPackage, PackageBudgetCountsEveryRead) {
  // 400 MiB of zeros inflates quickly and packs small; reading it a third
  // time passes 1 GiB.
  const std::string zeros(400u << 20, '\0');
  auto p = open_ok(make_zip({{"big.bin", zeros}}));
  for (int i = 0; i < 2; ++i) {
    auto r = p.read_part("big.bin");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((*r)->size(), zeros.size());
  }
  // Two reads make 800 MiB; the third would reach 1200 MiB against a budget of 1024. The refused
  // read is left out of the count checked below.
  EXPECT_EQ(read_error(p, "big.bin"),
            (SpreadsheetFileError{SpreadsheetFileErrorKind::TooLarge, "package expands to more than 1 GB"}));
  EXPECT_EQ(p.expanded_bytes(), 2 * zeros.size());
}

TEST(ZipPackage, XmlParts) {
  auto p = open_ok(make_zip({{"good.xml", "<a><b/></a>"}, {"bad.xml", "<a><!-- x"}}));
  auto good = p.read_xml_part("good.xml");
  ASSERT_TRUE(good.has_value() && good->has_value());
  EXPECT_EQ((*good)->children.size(), 1u);
  // The lookup finds bad.xml, while the error keeps the caller's spelling. The unfinished comment
  // starts right after the three bytes of <a>, hence byte 3.
  auto bad = p.read_xml_part("Bad.xml");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(),
            (SpreadsheetFileError{SpreadsheetFileErrorKind::InvalidXml, "Bad.xml: unterminated comment at byte 3"}));
  EXPECT_EQ(spreadsheet_file_error_message(bad.error()),
            "the file contains invalid XML: Bad.xml: unterminated comment at byte 3");
  auto none = p.read_xml_part("none.xml");
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
}

// Four elements yield records: rId1, rId2, rId3 and rId7. The fourth lacks an Id, rId5 lacks a
// Target and rId6 sits in an element of another name, so those are skipped.
constexpr std::string_view kRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Id="rId1" Type="http://x/relationships/worksheet" Target="worksheets/sheet1.xml"/>
  <Relationship Id="rId2" Type="http://x/relationships/hyperlink" Target="..\Book2.xlsx#Sheet1!A1" TargetMode="external"/>
  <Relationship Id="rId3" Target="/xl/styles.xml"/>
  <Relationship Type="image" Target="a.png"/>
  <Relationship Id="rId5" Type="image"/>
  <Other Id="rId6" Target="x"/>
  <Relationship Id="rId7" Type="styles" Target="../../../x.xml"/>
</Relationships>)";

TEST(ZipPackage, RelationshipsOfAPart) {
  auto p = open_ok(make_zip({{"xl/_rels/workbook.xml.rels", std::string(kRels)},
                             {"_rels/.rels", R"(<Relationships><Relationship Id="r" Type="a/officeDocument"
                               Target="xl/workbook.xml"/></Relationships>)"},
                             {"_rels/workbook.xml.rels", "<Relationships><broken"},
                             {"xl/worksheets/_rels/sheet1.xml.rels", "not xml at all <"}}));
  // The relationships of a part lie in the _rels folder beside it, under its file name plus .rels.
  // Internal targets are resolved against the source's folder, here xl, while the external one is
  // kept exactly as written.
  const auto list = read_relationships_part(p, "/xl/workbook.xml");
  ASSERT_TRUE(list.has_value());
  const std::vector<RelationshipRecord> expected = {
      {"rId1", "http://x/relationships/worksheet", "xl/worksheets/sheet1.xml", false},
      {"rId2", "http://x/relationships/hyperlink", "..\\Book2.xlsx#Sheet1!A1", true},
      {"rId3", "", "xl/styles.xml", false},
      {"rId7", "styles", "x.xml", false},
  };
  EXPECT_EQ(*list, expected);
  // The kind is what follows the last slash of the type.
  EXPECT_EQ((*list)[0].kind(), "worksheet");
  // rId3 points at the styles part but has no Type, and the search goes by kind, so rId7 is found.
  EXPECT_EQ(find_relationship_by_kind(*list, "styles"), &(*list)[3]);
  EXPECT_EQ(find_relationship_by_id(*list, "rId2"), &(*list)[1]);
  // Ids are compared with case, unlike part names.
  EXPECT_EQ(find_relationship_by_id(*list, "RID2"), nullptr);
  EXPECT_EQ(relationships_of_type(*list, "worksheet").size(), 1u);

  // An empty source stands for the package itself, whose relationships lie in _rels/.rels.
  const auto package = read_relationships_part(p, "");
  ASSERT_TRUE(package.has_value());
  ASSERT_EQ(package->size(), 1u);
  EXPECT_EQ((*package)[0].target, "xl/workbook.xml");
  // Malformed or missing relationships link nothing, without an error.
  for (std::string_view source : {"workbook.xml", "xl/worksheets/sheet1.xml", "xl/none.xml"}) {
    // The first source meets broken XML, the second has text that is not XML, and the third has no
    // relationships part.
    const auto empty = read_relationships_part(p, source);
    ASSERT_TRUE(empty.has_value()) << source;
    EXPECT_TRUE(empty->empty()) << source;
  }
}

TEST(PartPaths, NormalFormSplitAndTargets) {
  EXPECT_EQ(normalize_part_name("\\XL\\Media\\Image1.PNG"), "xl/media/image1.png");
  EXPECT_EQ(normalize_part_name("///a"), "a");
  EXPECT_EQ(normalize_part_name("//"), "");
  EXPECT_EQ(normalize_part_name("\xC3\x89.xml"), "\xC3\x89.xml");  // only ASCII letters change

  struct Split {
    std::string_view in, folder, file;
  };
  // The split is at the last slash: a leading slash is dropped, and a trailing one leaves the file
  // name empty.
  const Split splits[] = {{"xl/worksheets/sheet1.xml", "xl/worksheets", "sheet1.xml"},
                          {"/workbook.bin", "", "workbook.bin"},
                          {"a/b/", "a/b", ""}};
  for (const auto& s : splits) {
    const auto [folder, file] = split_part_name(s.in);
    EXPECT_EQ(folder, s.folder) << s.in;
    EXPECT_EQ(file, s.file) << s.in;
  }

  // A leading slash makes a target absolute, a fragment after "#" is cut off, and "." and empty
  // segments vanish. From xl/worksheets, "../drawings/drawing1.xml" first removes worksheets and
  // then adds its own segments. An empty target gives the folder itself.
  expect_calls<std::string_view, std::string_view, std::string_view>(resolve_part_target, {
      {"xl/worksheets", "../drawings/drawing1.xml", "xl/drawings/drawing1.xml"},
      {"xl/worksheets", "/xl/styles.xml", "xl/styles.xml"},
      {"xl/worksheets", "sheet2.xml#A1", "xl/worksheets/sheet2.xml"},
      {"xl/worksheets", "../../../x.xml", "x.xml"},
      {"xl/worksheets", "", "xl/worksheets"},
      {"xl", "./a//b/./c", "xl/a/b/c"},
      {"xl/drawings", "..\\media\\image1.png", "xl/media/image1.png"},
      {"", "", ""},
  });
}

TEST(PartPaths, RelationshipElement) {
  // The base folder is fixed at xl, so "../x.png" becomes x.png when internal and stays as it is
  // when external. The mode is recognised whatever its case.
  const auto rel = [](std::string_view xml) {
    return read_relationship_element("xl", *parse_sheet_xml_tree(xml));
  };
  const auto ext = rel(R"(<Relationship Id="a" Type="t/image" Target="../x.png" TargetMode="EXTERNAL"/>)");
  ASSERT_TRUE(ext);
  EXPECT_EQ(*ext, (RelationshipRecord{"a", "t/image", "../x.png", true}));
  EXPECT_EQ(ext->kind(), "image");
  const auto internal = rel(R"(<Relationship Id="b" Type="image" Target="../x.png" TargetMode="Internal"/>)");
  ASSERT_TRUE(internal);
  EXPECT_EQ(*internal, (RelationshipRecord{"b", "image", "x.png", false}));
  EXPECT_FALSE(rel(R"(<Relationship Type="image" Target="x"/>)"));
  EXPECT_FALSE(rel(R"(<Relationship Id="c" Type="image"/>)"));
}

}  // namespace
}  // namespace tavix
