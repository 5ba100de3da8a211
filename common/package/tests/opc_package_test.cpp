/*
 * Exercises OpcPackage on small archives built in memory, through both ways in: open, which leaves
 * the parts to be read on request, and load, which expands them at once. The same lookups run
 * against both, so the two must agree on names, bytes and error kinds. Further cases cover the
 * limits and warnings of load, and a compressed part whose declared size is patched. The
 * relationship functions are checked on plain values, with no archive.
 */
#include "common/package/opc_package.h"

#include <gtest/gtest.h>

#include "common/package/tests/zip_fixture.h"

namespace tavix {
namespace {

// One archive read both ways: part by part and loaded whole give the same
// bytes, lookups and counts.
TEST(OpcPackage, ReadPartByPartOrLoadedWhole) {
  // The stored names mix case and use backslashes; the lookups below differ in case, slashes and a
  // leading slash, yet must find them.
  const std::string zip = test::make_zip({{"xl/Workbook.xml", "<w/>"}, {"word\\media\\a.png", "png"}});
  auto lazy = OpcPackage::open(zip);
  ASSERT_TRUE(lazy);
  auto loaded = OpcPackage::load(zip);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(lazy->parts().empty());
  EXPECT_EQ(loaded->parts().size(), 2u);
  EXPECT_EQ(loaded->expanded_bytes(), 7u);
  // Checked before the loop, because the reads there raise this count.
  EXPECT_EQ(lazy->expanded_bytes(), 0u);
  // Pointers, not copies: the reads must count on `lazy` itself for the check after the loop.
  for (OpcPackage* p : {&*lazy, &*loaded}) {
    EXPECT_TRUE(p->contains("/XL/workbook.xml"));
    EXPECT_TRUE(p->contains("word/media/a.png"));
    EXPECT_FALSE(p->contains("xl/missing.xml"));
    EXPECT_EQ(p->read_part("xl/workbook.xml").value(), "<w/>");
    EXPECT_EQ(p->read_part("word/media/A.png").value(), "png");
    // A missing part is a successful read holding nullopt, not an error.
    EXPECT_EQ(p->read_part("xl/missing.xml").value(), std::nullopt);
    // The cap of 3 is one below the 4 bytes of "<w/>".
    const auto capped = p->read_part("xl/workbook.xml", 3);
    ASSERT_FALSE(capped);
    EXPECT_EQ(capped.error().kind, PackageErrorKind::TooLarge);
  }
  // 4 bytes of "<w/>" plus 3 of "png"; the missing and the capped read add nothing.
  EXPECT_EQ(lazy->expanded_bytes(), 7u);
  // Compares addresses: both spellings must reach the same stored part.
  EXPECT_EQ(loaded->find_part("xl/workbook.xml"), loaded->find_part("XL/WORKBOOK.XML"));
  EXPECT_EQ(*loaded->find_part("word/media/a.png"), "png");
  EXPECT_EQ(OpcPackage::open("not a zip").error().kind, PackageErrorKind::InvalidZip);
  EXPECT_EQ(OpcPackage::load("not a zip").error().kind, PackageErrorKind::InvalidZip);
}

TEST(OpcPackage, LoadedWholeUnderItsLimits) {
  PackageLimits small;
  small.max_entries = 2;
  small.max_part = 10;
  small.max_total = 20;
  const auto fails = [&](const std::string& zip) {
    PackageWarnings warnings;
    auto p = OpcPackage::load(zip, &warnings, small);
    return p ? std::string("ok") : p.error().detail;
  };
  EXPECT_EQ(fails(test::make_zip({{"a", "1"}, {"b", "2"}})), "ok");
  EXPECT_EQ(fails(test::make_zip({{"a", "1"}, {"b", "2"}, {"c", "3"}})), "3 zip entries");
  EXPECT_EQ(fails(test::make_zip({{"a", std::string(11, 'a')}})), "part a declares 11 bytes");
  // The limits are inclusive: each part is exactly 10 bytes and the total exactly 20.
  EXPECT_EQ(fails(test::make_zip({{"a", std::string(10, 'a')}, {"b", std::string(10, 'b')}})), "ok");
  PackageWarnings warnings;
  // Default limits here. The entry that climbs out with ".." is dropped with a warning, and the
  // load still succeeds.
  auto p = OpcPackage::load(test::make_zip({{"../up.xml", "u"}, {"ok.xml", "o"}}), &warnings);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->parts().size(), 1u);
  EXPECT_EQ(warnings, (PackageWarnings{"skipping zip entry 0 with an unsafe name"}));
}

TEST(OpcPackage, RelationshipRecords) {
  struct Case {
    std::string_view folder;
    std::optional<std::string_view> id, type, target, mode;
    std::optional<PackageRelationship> out;
  };
  const std::string_view image = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
  // In order: "../" resolves against the folder (xl/drawings gives xl/media/a.png); a fragment is
  // cut and an absent type becomes ""; an external target, matched in any case, stays unresolved;
  // no id or no target gives no record.
  const Case cases[] = {
      {"xl/drawings", "rId1", image, "../media/a.png", {}, PackageRelationship{"rId1", std::string(image), "xl/media/a.png"}},
      {"", "rId1", {}, "word/document.xml#x", "Internal", PackageRelationship{"rId1", "", "word/document.xml"}},
      {"word", "e", "t", "../x.png", "EXTERNAL", PackageRelationship{"e", "t", "../x.png", true}},
      {"word", {}, "t", "a.xml", {}, std::nullopt},
      {"word", "n", "t", {}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(relationship_record(c.folder, c.id, c.type, c.target, c.mode), c.out) << c.target.value_or("-");
  }
  const std::vector<PackageRelationship> list{{"a", std::string(image), "x"}, {"b", "t/worksheet", "y"}};
  EXPECT_EQ(list[0].kind(), "image");
  // The kind is the type's text after its last slash, matched with case; the result points into
  // `list`.
  EXPECT_EQ(find_relationship_by_kind(list, "worksheet"), &list[1]);
  EXPECT_EQ(find_relationship_by_kind(list, "Worksheet"), nullptr);
  EXPECT_EQ(find_relationship_by_id(list, "a"), &list[0]);
  EXPECT_EQ(find_relationship_by_id(list, "c"), nullptr);
}

// A part that deflate could expand past what is set aside before its data
// arrives loads whole, whether it declares its size, less or more. Every
// case is loaded with a reservation between its size and what deflate
// could make of it.
TEST(OpcPackage, FarCompressedPartLoadsAsDeclared) {
  std::string text;
  // At most 12 bytes a round, so 240,000 in all, below the 1,048,576 reserved.
  for (int i = 0; i < 20'000; ++i) text += "<n>" + std::to_string(i * 7919 % 100'003) + "</n>";
  struct Case {
    int delta;  // declared size minus the real one
    std::string outcome;
  };
  const Case cases[] = {{0, "ok"}, {-1, "ok"}, {1, "ok"}, {-100, "ok"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    std::string zip = test::make_zip({{"a.xml", "<a/>"}, {"big.xml", text}}, 6);
    test::patch_declared_size(zip, 1, uint32_t(int64_t(text.size()) + c.delta));
    PackageLimits tight;
    tight.max_reserve = 1 << 20;
    PackageWarnings warnings;
    auto p = OpcPackage::load(zip, &warnings, tight);
    // Warnings are appended, so "ok" also means that none were given.
    std::string outcome = p ? "ok" : p.error().detail;
    for (const std::string& w : warnings) outcome += "; " + w;
    EXPECT_EQ(outcome, c.outcome);
    if (p && warnings.empty()) {
      EXPECT_EQ(*p->find_part("big.xml"), text);
      EXPECT_EQ(*p->find_part("a.xml"), "<a/>");
    }
  }
}

}  // namespace
}  // namespace tavix
