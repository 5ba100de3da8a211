/*
 * Tests how a docx zip package is written, opened and queried, and how the tab-separated part
 * manifest is written and parsed. Archives come from write_package, from the zip fixtures or, for
 * an encrypted entry, from libzip itself, and Package::open turns them into parts looked up by
 * name. Trouble with a single entry ends as a line in PackageWarnings while the rest still opens,
 * whereas a crossed limit or data that is no zip fails the whole open. The relationship and
 * content-type tests skip the zip and hand their parts to Package through package_of. Error and
 * warning texts are compared in full or by prefix, so rewording one means changing its test.
 */
#include "word/docx/detail/package/manifest.h"
#include "word/docx/detail/package/picture_types.h"
#include "word/docx/package.h"

#include "common/package/tests/package_entries.h"
#include "common/package/tests/zip_fixture.h"
#include "common/text/tests/expect_results.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace tavix {
namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

// A failed open is recorded with its error text and an empty Package comes back, so the calling
// test runs on. ASSERT_TRUE cannot be used here because it returns without a value, which a
// function returning Package does not allow.
Package open_ok(const std::string& zip, PackageWarnings* warnings = nullptr, const PackageLimits& limits = {}) {
  auto p = Package::open(zip, warnings, limits);
  EXPECT_TRUE(p) << (p ? "" : p.error().text());
  return p ? std::move(*p) : Package{};
}

// Success is folded into the string "ok", so one comparison covers both outcomes and a mismatch
// prints the actual error.
std::string open_error(const std::string& zip, const PackageLimits& limits = {}) {
  auto p = Package::open(zip, nullptr, limits);
  return p ? "ok" : p.error().text();
}

using test::central_fields;

TEST(PackageWrite, StoresPicturesDeflatesTheRestDeterministically) {
  const Parts parts = {{"word/document.xml", "<w:document/>"}, {"word/media/image1.PNG", "png bytes"},
                       {"word/media/image1.bmp", "bmp"},       {"word/media/x.svg", "<svg/>"},
                       {"a.j", "short"},                       {"word/media/p.jpeg", "jpeg"}};
  const auto z = write_package(parts);
  ASSERT_TRUE(z);
  EXPECT_EQ(*z, *write_package(parts));
  const auto fields = central_fields(*z);
  ASSERT_EQ(fields.size(), 6u);
  // Zip method 8 is deflate and 0 is stored. Only image1.PNG and p.jpeg are stored, which shows
  // that the extension is matched without regard to case; bmp and svg are deflated although they
  // are pictures. "a.j" tries an extension shorter than those being looked for.
  const uint16_t methods[] = {8, 0, 8, 8, 8, 0};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(parts[i].first);
    EXPECT_EQ(fields[i].method, methods[i]);
    // 0x0021 is the DOS date 1 January 1980: year offset 0, month 1 shifted left by 5, plus day 1.
    // A fixed timestamp is needed for two writes of the same parts to be byte for byte equal.
    EXPECT_EQ(fields[i].date, 0x0021);
    EXPECT_EQ(fields[i].time, 0);
    // The upper 16 bits hold the Unix mode: a regular file with permissions 0644.
    EXPECT_EQ(fields[i].external, 0100644u << 16);
  }
  const Package p = open_ok(*z);
  ASSERT_EQ(p.parts().size(), parts.size());
  for (const auto& [name, bytes] : parts) EXPECT_EQ(*p.find_part(name), bytes);
  // With no parts the archive is just the end of central directory record, which takes 22 bytes.
  EXPECT_EQ(write_package({})->size(), 22u);
  // The writer refuses a repeated part name instead of letting one entry shadow the other.
  const auto twice = write_package({{"a", "1"}, {"a", "2"}});
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().kind, DocxErrorKind::InvalidZip);
}

TEST(PackageWrite, RelativeTargets) {
  // Targets are relative to the folder of the source part, so a source at the root, like
  // _rels.xml, leaves the target unchanged. "a:b" gets a leading "./" because a colon in the first
  // segment would make the reference read as a URI with the scheme "a".
  expect_calls<std::string, std::string, std::string>(relative_target, {
      {"word/document.xml", "word/media/image1.png", "media/image1.png"},
      {"word/document.xml", "customXml/item1.xml", "../customXml/item1.xml"},
      {"word/document.xml", "word/styles.xml", "styles.xml"},
      {"_rels.xml", "word/document.xml", "word/document.xml"},
      {"word/document.xml", "word/document.xml", "document.xml"},
      {"word/document.xml", "word/a:b", "./a:b"},
  });
}

// The media parts the writer names and a 2003 file's pictures take their
// content type from one table, whatever the extension's letter case.
TEST(PackageWrite, PictureContentTypesByName) {
  // The extension is what follows the last dot, as "a.b.jpeg" shows, and must match as a whole:
  // "a.pngx" falls back to the generic type. So do a name without a dot and one that ends in its
  // dot.
  expect_calls<std::string, std::string_view>(docx_detail::picture_content_type_of_name, {
      {"image1.png", "image/png"}, {"a.JPG", "image/jpeg"}, {"a.jpe", "image/jpeg"}, {"a.b.jpeg", "image/jpeg"},
      {"a.gif", "image/gif"}, {"a.bmp", "image/bmp"}, {"a.tif", "image/tiff"}, {"a.TIFF", "image/tiff"},
      {"a.svg", "image/svg+xml"}, {"a.emf", "image/x-emf"}, {"a.wmf", "image/x-wmf"}, {"a.ico", "image/x-icon"},
      {"a.webp", "image/webp"}, {"png", "application/octet-stream"}, {"a.", "application/octet-stream"},
      {"a.bin", "application/octet-stream"}, {"a.pngx", "application/octet-stream"},
  });
  // This function takes the bare extension, not a file name.
  EXPECT_EQ(docx_detail::picture_content_type("Jpeg"), "image/jpeg");
  EXPECT_EQ(docx_detail::picture_content_type("bin"), "application/octet-stream");
}

// Leading slashes are stripped from entry names. Folder entries, ending in either kind of slash,
// are dropped without a warning. Names that differ only in case stay separate parts.
TEST(PackageOpen, NamesFoldersAndDuplicates) {
  PackageWarnings warnings;
  const Package p = open_ok(test::make_zip({{"/word/document.xml", "d"}, {"//x", "x"}, {"folder/", ""},
                                            {"win\\", ""}, {"A.xml", "upper"}, {"a.xml", "lower"}}),
                            &warnings);
  EXPECT_TRUE(warnings.empty());
  std::vector<std::string> names;
  for (const auto& [k, v] : p.parts()) names.push_back(k);
  EXPECT_EQ(names, (std::vector<std::string>{"A.xml", "a.xml", "word/document.xml", "x"}));
  // Lookup prefers an exact match and falls back to one that ignores case. "a.XML" matches neither
  // stored name exactly and gets "A.xml", which sorts first; "/a.xml" loses its slash and then
  // matches the lower-case part exactly.
  EXPECT_EQ(*p.find_part("WORD/Document.XML"), "d");
  EXPECT_EQ(*p.find_part("a.XML"), "upper");
  EXPECT_EQ(*p.find_part("/a.xml"), "lower");
  EXPECT_EQ(p.find_part("missing"), nullptr);
}

TEST(PackageOpen, NamesThatAreNotUtf8WriteBack) {
  // Found by fuzzing: a name in an old code page was written flagged as
  // UTF-8, and the archive no longer opened.
  const std::string name = "word/\xe9t\xe9.xml";
  const Package p = open_ok(test::make_zip({{"x.xml", "x"}}));
  // A valid two-byte UTF-8 sequence next to a control byte and a trailing space; the name must
  // come back unchanged.
  const std::string control = "a\xd2\xb7\x03 ";
  const auto z = write_package({{name, "data"}, {"word/\xc3\xa9t\xc3\xa9.xml", "utf8"}, {control, "c"}});
  ASSERT_TRUE(z);
  const Package q = open_ok(*z);
  ASSERT_NE(q.find_part(name), nullptr);
  EXPECT_EQ(*q.find_part(name), "data");
  EXPECT_EQ(*q.find_part("word/\xc3\xa9t\xc3\xa9.xml"), "utf8");
  EXPECT_EQ(*q.find_part(control), "c");
}

TEST(PackageOpen, UnsafeNamesAreSkipped) {
  PackageWarnings warnings;
  const Package p = open_ok(test::make_zip({{"../evil.xml", "e"}, {"word/./x", "x"}, {"ok.xml", "o"}}), &warnings);
  EXPECT_EQ(p.parts().size(), 1u);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "docx: skipping zip entry 0 with an unsafe name");
}

// The limit is inclusive: 20000 entries open and one more is refused.
TEST(PackageOpen, EntryCountLimit) {
  EXPECT_EQ(open_error(test::empty_entries_zip(20000)), "ok");
  EXPECT_EQ(open_error(test::empty_entries_zip(20001)), "limit exceeded: 20001 zip entries");
  EXPECT_EQ(open_error("not a zip"), "not a valid zip package: Not a zip archive");
}

TEST(PackageOpen, PartAndTotalSizeLimits) {
  PackageLimits small;
  small.max_part = 10;
  small.max_total = 20;
  // Smaller than the 10-byte part that opens below, which shows that max_reserve does not restrict
  // how large a part may be.
  small.max_reserve = 4;
  EXPECT_EQ(open_error(test::make_zip({{"p", std::string(10, 'a')}}), small), "ok");
  EXPECT_EQ(open_error(test::make_zip({{"p", std::string(11, 'a')}}), small), "limit exceeded: part p declares 11 bytes");
  // A header that understates the size: the data itself is stopped.
  std::string lying = test::make_zip({{"p", std::string(11, 'a')}}, 9);
  // The header now declares 5 bytes, which passes the declared-size check, so only counting the
  // bytes as they are decompressed can stop the 11 real ones at 10.
  test::patch_declared_size(lying, 0, 5);
  EXPECT_EQ(open_error(lying, small), "limit exceeded: part p decompresses past the size limit");
  // The total: the part that crosses the line fails, an empty one never does.
  EXPECT_EQ(open_error(test::make_zip({{"a", std::string(10, 'a')}, {"b", std::string(10, 'b')}, {"c", ""}}), small),
            "ok");
  // a and b use 16 of the 20 bytes, leaving 4 for the 5 bytes of c. The part is within max_part,
  // so its declared size passes and the failure comes during decompression.
  EXPECT_EQ(open_error(test::make_zip({{"a", std::string(8, 'a')}, {"b", std::string(8, 'b')}, {"c", "12345"}}), small),
            "limit exceeded: part c decompresses past the size limit");
  // The real limits: a declared size one past 256 MiB fails before anything is read.
  std::string huge = test::make_zip({{"big", "tiny"}});
  test::patch_declared_size(huge, 0, (1u << 28) + 1);
  EXPECT_EQ(open_error(huge), "limit exceeded: part big declares 268435457 bytes");
  const PackageLimits defaults;
  EXPECT_EQ(defaults.max_part, 268435456u);
  EXPECT_EQ(defaults.max_total, 536870912u);
  EXPECT_EQ(defaults.max_reserve, 16777216u);
}

TEST(PackageOpen, CompressionBombStopsOneBytePastTheAllowance) {
  // 64 MiB of zeros deflate to a few dozen KiB; with an allowance of 1 MiB
  // the reader stops right after it.
  PackageLimits limits;
  limits.max_part = 1u << 20;
  limits.max_total = 1u << 21;
  std::string bomb = test::make_zip({{"bomb.xml", std::string(64u << 20, '\0')}}, 9);
  // Declaring 100 bytes gets the entry past the header check, so the limit on decompressed data
  // has to do the work.
  test::patch_declared_size(bomb, 0, 100);
  EXPECT_EQ(open_error(bomb, limits), "limit exceeded: part bomb.xml decompresses past the size limit");
}

TEST(PackageOpen, UnreadableEntriesAreSkippedWithAWarning) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
  // zip_open_from_source takes over one reference and zip_close releases it. The extra reference
  // keeps the buffer alive so that the finished archive can be read out below.
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &err);
  // libzip does not copy these buffers and reads them only in zip_close, so both strings must
  // outlive that call.
  const std::string secret = "secret", plain = "plain";
  zip_int64_t i = zip_file_add(archive, "locked.xml", zip_source_buffer(archive, secret.data(), secret.size(), 0), 0);
  // Package::open is given no password, which makes this entry unreadable to it.
  zip_file_set_encryption(archive, zip_uint64_t(i), ZIP_EM_AES_256, "pw");
  zip_file_add(archive, "open.xml", zip_source_buffer(archive, plain.data(), plain.size(), 0), 0);
  ASSERT_EQ(zip_close(archive), 0);
  zip_source_open(buffer);
  // Seeking to the end gives the archive's length, which sizes the string before the read from the
  // start.
  zip_source_seek(buffer, 0, SEEK_END);
  std::string z(std::size_t(zip_source_tell(buffer)), '\0');
  zip_source_seek(buffer, 0, SEEK_SET);
  zip_source_read(buffer, z.data(), z.size());
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&err);

  PackageWarnings warnings;
  const Package p = open_ok(z, &warnings);
  EXPECT_EQ(p.parts().size(), 1u);
  EXPECT_NE(p.find_part("open.xml"), nullptr);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("docx: skipping unreadable zip entry 0: ")) << warnings[0];

  // Damaged data: the entry goes, the package opens.
  std::string damaged = test::make_zip({{"a.xml", std::string(200, 'a')}, {"b.xml", "b"}}, 9);
  // The first occurrence of the name is in the entry's local header, which precedes the central
  // directory; adding 5 steps past the name towards the compressed data.
  const std::size_t data = damaged.find("a.xml") + 5;
  damaged[data + 2] = char(damaged[data + 2] ^ 0x55);
  // Emptied so that the count below covers the second open alone.
  warnings.clear();
  const Package q = open_ok(damaged, &warnings);
  EXPECT_EQ(q.find_part("a.xml"), nullptr);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("docx: zip entry a.xml unreadable: ")) << warnings[0];
}

// Builds a package straight from name and content pairs. The parameter is a copy, so the contents
// can be moved out of it; for a repeated name emplace keeps the first.
Package package_of(Parts parts) {
  Package::PartMap map;
  for (auto& [k, v] : parts) map.emplace(k, std::make_shared<const std::string>(std::move(v)));
  return Package(std::move(map));
}

TEST(PackageRelationships, ResolvesTargets) {
  const Package p = package_of(
      {{"_rels/.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>"},
       {"word/_rels/document.xml.rels",
        "<r:Relationships xmlns:r=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<r:Relationship Id=\"a\" Type=\"t\" Target=\"media/image1.png#frag\"/>"
        "<Relationship Id=\"b\" Type=\"t\" Target=\"../../x.xml\"/>"
        "<Relationship Id=\"c\" Type=\"t\" Target=\"./a//b.xml\"/>"
        "<Relationship Id=\"d\" Target=\"http://e.com/#x\" TargetMode=\"EXTERNAL\"/>"
        "<Relationship Id=\"e\" Type=\"t\"/>"
        "<Relationship Id=\"f\" Type=\"t\" Target=\"/word/styles.xml\"/></r:Relationships>"},
       {"bad/_rels/x.xml.rels", "<Relationships"}});
  // The empty name stands for the package itself, whose relationships are in _rels/.rels. Those of
  // word/document.xml are in word/_rels/document.xml.rels.
  const auto root = p.relationships("");
  ASSERT_EQ(root.size(), 1u);
  EXPECT_EQ(root[0].target, "word/document.xml");
  // The part uses the Strict form of the relationship type, which must match its Transitional
  // counterpart.
  EXPECT_TRUE(rel_type_matches(root[0].rel_type,
                               "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"));
  EXPECT_FALSE(rel_type_matches("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles",
                                "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"));
  const auto rels = p.relationships(root[0].target);
  // Six elements give five relationships, since "e" has no target and is dropped. Elements are
  // read with or without the namespace prefix.
  ASSERT_EQ(rels.size(), 5u);
  // Internal targets are resolved against word/: the fragment is cut off, ".." stops at the
  // package root, "." and empty segments vanish, and a leading slash starts at the root. The
  // external target is kept verbatim, fragment included, and its missing type is left empty.
  EXPECT_EQ(rels[0].target, "word/media/image1.png");
  EXPECT_EQ(rels[1].target, "x.xml");
  EXPECT_EQ(rels[2].target, "word/a/b.xml");
  EXPECT_EQ(rels[3], (Relationship{"d", "", "http://e.com/#x", true}));
  EXPECT_EQ(rels[4].target, "word/styles.xml");
  // Ids are case-sensitive, and the result points into rels, so it is valid only as long as that
  // vector is left alone.
  EXPECT_EQ(find_relationship_by_id(rels, "c"), &rels[2]);
  EXPECT_EQ(find_relationship_by_id(rels, "C"), nullptr);
  PackageWarnings warnings;
  EXPECT_TRUE(p.relationships("bad/x.xml", &warnings).empty());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("docx: ignoring unreadable relationships bad/_rels/x.xml.rels: malformed XML"));
  // A part without a relationships file is normal and gives an empty list, just as the malformed
  // file above does after its warning.
  EXPECT_TRUE(p.relationships("none.xml").empty());
}

TEST(PackageContentTypes, DefaultsAndOverrides) {
  const Package p = package_of({{"[Content_Types].xml",
                                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                 "<Default Extension=\"PNG\" ContentType=\"image/png\"/>"
                                 "<Default Extension=\"png\" ContentType=\"image/other\"/>"
                                 "<Default Extension=\"d/file\" ContentType=\"odd\"/>"
                                 "<Override PartName=\"/Word/Document.xml\" ContentType=\"main\"/></Types>"}});
  const ContentTypes ct = read_content_types(p);
  // Extensions and override names are compared without regard to case, and of two defaults for one
  // extension the first wins.
  EXPECT_EQ(ct.lookup("word/media/x.png"), "image/png");
  EXPECT_EQ(ct.lookup("word/document.xml"), "main");
  // The extension is everything after the last dot of the whole name, even across a slash, hence
  // "d/file".
  EXPECT_EQ(ct.lookup("word.d/file"), "odd");
  EXPECT_FALSE(ct.lookup("noext"));
  PackageWarnings warnings;
  EXPECT_TRUE(read_content_types(package_of({{"[Content_Types].xml", ""}}), &warnings).defaults.empty());
  EXPECT_EQ(warnings.size(), 1u);
  // The result has two layers: a missing part leaves the outer one empty, while malformed XML
  // fills the outer one and fails the inner.
  const auto missing = package_of({}).read_xml_part("x.xml");
  EXPECT_FALSE(missing);
  const auto broken = package_of({{"x.xml", "<a"}}).read_xml_part("x.xml");
  ASSERT_TRUE(broken);
  EXPECT_FALSE(*broken);
}

TEST(Manifest, WriteParseAndFingerprint) {
  PartManifest m;
  m["word/document.xml"] = {"application/xml", {{"rId1", "type", "word/styles.xml", false}}};
  const std::string text = write_part_manifest(m);
  EXPECT_EQ(text, "P\tword/document.xml\tapplication/xml\nR\tword/document.xml\trId1\ttype\tword/styles.xml\tI\n");
  EXPECT_EQ(parse_part_manifest(text), m);
  // Only part a survives: the line for b has too few fields and the line for c too many. The
  // second P line for a does not replace its type, and a carriage return before the newline does
  // not end up in the last field.
  std::string crlf = "P\ta\tt\r\nR\ta\tr1\tx\ty\tE\r\nP\ta\tother\nR\ta\tr1\tx\tz\tI\nP\tb\nP\tc\td\te\nR\ta\tr2\tx\ty\te";
  const PartManifest parsed = parse_part_manifest(crlf);
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed.at("a").content_type, "t");
  ASSERT_EQ(parsed.at("a").relationships.size(), 2u);
  EXPECT_TRUE(parsed.at("a").relationships[0].external);
  EXPECT_FALSE(parsed.at("a").relationships[1].external);
  // A part with an empty type gets no P line, and its R line alone does not create the part on
  // parsing, so it is lost in a round trip.
  PartManifest empty_type;
  empty_type["p"] = {"", {{"r", "t", "x", false}}};
  EXPECT_EQ(write_part_manifest(empty_type), "R\tp\tr\tt\tx\tI\n");
  EXPECT_TRUE(parse_part_manifest(write_part_manifest(empty_type)).empty());
  // One more than each cap: parsing keeps 4096 parts and 1024 relationships for a part, and
  // ignores the rest without failing.
  std::string many;
  for (int i = 0; i < 4097; ++i) many += "P\tp" + std::to_string(i) + "\tt\n";
  for (int i = 0; i < 1025; ++i) many += "R\tp0\tr" + std::to_string(i) + "\tt\tx\tI\n";
  const PartManifest big = parse_part_manifest(many);
  EXPECT_EQ(big.size(), 4096u);
  EXPECT_EQ(big.at("p0").relationships.size(), 1024u);
  // These are 64-bit FNV-1a hashes written as lower-case hex.
  EXPECT_EQ(text_fingerprint(""), "cbf29ce484222325");
  EXPECT_EQ(text_fingerprint("abc"), "e71fa2190541574b");
}

}  // namespace
}  // namespace tavix
