/*
 * Checks how a stored settings part is combined with a newly written one. scan_settings finds the
 * text span of each child of the root, settings_needs_keeping tells whether the stored part holds
 * something worth merging, and merge_settings joins the two texts or returns nothing when it
 * cannot. The name of a child decides whether the stored or the written one is used, or whether a
 * stored one is dropped. Results are compared as whole text, so the position of each child counts
 * as well.
 */
#include "word/docx/detail/write/settings_merge.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

// Declares all three prefixes that the merge asks about; tests pass another head to leave one out.
const std::string kHead =
    "<?xml version=\"1.0\"?>\n<w:settings xmlns:w=\"urn:w\" xmlns:m=\"urn:m\" xmlns:r=\"urn:r\">";
std::string settings(const std::string& body, const std::string& head = kHead) { return head + body + "</w:settings>"; }

TEST(SettingsMerge, ScanOutline) {
  // The comment is not counted as a child, so the outline has two entries. Each span is a start
  // offset and an end offset just past the closing tag.
  const std::string text = settings("<w:zoom w:percent=\"100\"/><!-- c --><w:compat><w:x/></w:compat>");
  const auto o = scan_settings(text);
  ASSERT_TRUE(o);
  ASSERT_EQ(o->children.size(), 2u);
  EXPECT_EQ(o->children[0].name, "w:zoom");
  EXPECT_EQ(text.substr(o->children[1].start, o->children[1].end - o->children[1].start), "<w:compat><w:x/></w:compat>");
  // A self-closing root has no place for children and gives no outline. Neither does an unclosed
  // or unmatched tag, a CDATA section or an open comment.
  EXPECT_FALSE(scan_settings("<w:settings xmlns:w=\"u\"/>"));
  EXPECT_FALSE(scan_settings(settings("<w:a>")));
  EXPECT_FALSE(scan_settings(settings("</w:a>")));
  EXPECT_FALSE(scan_settings(settings("<![CDATA[x]]>")));
  EXPECT_FALSE(scan_settings(settings("<!-- open")));
}

TEST(SettingsMerge, NeedsKeeping) {
  EXPECT_FALSE(settings_needs_keeping("<w:settings xmlns:w=\"u\"/>"));
  EXPECT_FALSE(settings_needs_keeping(settings("<w:zoom/><w:trackRevisions/><m:mathPr/>")));
  EXPECT_TRUE(settings_needs_keeping(settings("<w:zoom/><w:proofState/>")));
  // A w:compat that holds only the compatibility mode does not need keeping; one further child in
  // it changes that.
  EXPECT_FALSE(settings_needs_keeping(
      settings("<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"15\"/></w:compat>")));
  EXPECT_TRUE(settings_needs_keeping(
      settings("<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"15\"/><w:other/></w:compat>")));
  // The w:proofState alone would need keeping, but the byte 0xFF makes the text invalid UTF-8 and
  // the answer is no.
  EXPECT_FALSE(settings_needs_keeping(settings("<w:proofState/>\xff")));
}

TEST(SettingsMerge, MergesByClass) {
  struct Case {
    std::string stored, written, merged;
  };
  // In the first case the stored w:zoom stays, w:trackRevisions is replaced where it stands, and
  // the new w:defaultTabStop goes in after it because its rank, 38, is above 31. A stored
  // w:trackRevisions that is not written again is removed, as are w:mailMerge and
  // w:attachedTemplate. Repeated w:footnotePr elements collapse into the written one. Comments
  // between children are lost, but those inside a child survive.
  const Case cases[] = {
      {"<w:zoom a=\"s\"/><w:proofState/><w:trackRevisions a=\"s\"/>",
       "<w:zoom a=\"w\"/><w:defaultTabStop/><w:trackRevisions a=\"w\"/>",
       "<w:zoom a=\"s\"/><w:proofState/><w:trackRevisions a=\"w\"/><w:defaultTabStop/>"},
      {"<w:zoom/><ext:thing/><w:rsids/>", "<w:trackRevisions/>", "<w:zoom/><w:trackRevisions/><ext:thing/><w:rsids/>"},
      {"<w:trackRevisions/><w:proofState/>", "", "<w:proofState/>"},
      {"<w:mailMerge><w:dataSource r:id=\"rId1\"/></w:mailMerge><w:docVars/><w:attachedTemplate r:id=\"x\"/>", "",
       "<w:docVars/>"},
      {"<w:footnotePr a=\"1\"/><w:footnotePr a=\"2\"/>", "<w:footnotePr a=\"w\"/>", "<w:footnotePr a=\"w\"/>"},
      {"<m:mathPr a=\"s\"/>", "<m:mathPr a=\"w\"/>", "<m:mathPr a=\"s\"/>"},
      {"<w:zoom/>", "<m:mathPr a=\"w\"/>", "<w:zoom/><m:mathPr a=\"w\"/>"},
      {"<w:zoom/> <!-- between --> <w:docVars><!-- inside --></w:docVars>", "",
       "<w:zoom/><w:docVars><!-- inside --></w:docVars>"},
      {"<w:compat><w:a/> </w:compat>", "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"15\"/></w:compat>",
       "<w:compat><w:a/> <w:compatSetting w:name=\"compatibilityMode\" w:val=\"15\"/></w:compat>"},
      {"<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"12\"/><w:b/></w:compat>",
       "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"15\"/></w:compat>",
       "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"15\"/><w:b/></w:compat>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " | " + c.written);
    const auto merged = merge_settings(settings(c.stored), settings(c.written));
    ASSERT_TRUE(merged);
    EXPECT_EQ(*merged, settings(c.merged));
  }
  // A written m: child needs the stored part to declare m:.
  EXPECT_FALSE(merge_settings(settings("<w:zoom/>", "<w:settings xmlns:w=\"urn:w\">"), settings("<m:mathPr/>")));
  EXPECT_FALSE(merge_settings("<w:settings xmlns:w=\"u\"/>", settings("<w:zoom/>")));
  // So does a generated root that declares r: or m:, whatever its children use.
  EXPECT_FALSE(merge_settings(settings("<w:zoom/>", "<w:settings xmlns:w=\"urn:w\" xmlns:m=\"urn:m\">"),
                              settings("<w:trackRevisions/>")));
  EXPECT_FALSE(merge_settings(settings("<w:zoom/>", "<w:settings xmlns:w=\"urn:w\" xmlns:r=\"urn:r\">"),
                              settings("")));
  // An empty stored element has nothing to preserve, so the written one is returned whole.
  EXPECT_EQ(merge_compat("<w:compat />", "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"15\"/></w:compat>"),
            "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"15\"/></w:compat>");
  EXPECT_FALSE(merge_compat("<w:compat>", "<x w:name=\"compatibilityMode\"/>"));
  EXPECT_EQ(settings_rank("w:trackRevisions"), 31u);
  EXPECT_EQ(settings_rank("w:defaultTabStop"), 38u);
  // An unknown name ranks behind both known ones above, which is why the merge puts
  // w:trackRevisions before ext:thing.
  EXPECT_EQ(settings_rank("ext:thing"), 98u);
}

}  // namespace
}  // namespace tavix
