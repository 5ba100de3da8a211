/*
 * Checks how xlsx content that is carried from a loaded package into a saved one is cut out,
 * renumbered, renamed and joined again. The groups go from VML shape text, through relationship
 * ids and sheet elements in XML, to part names, chart sheet entries and links to other workbooks.
 * Inputs are short strings built in place, and many expectations compare whole output text, so a
 * change in spacing, quoting or attribute order shows up as a failure. Some tests depend on the
 * order of their calls, because a name registry, an element list or a sheet id counter carries
 * state from one call to the next.
 */
#include "sheet/xlsx/external_links.h"
#include "sheet/xlsx/kept/kept_relationships.h"
#include "sheet/xlsx/kept/kept_writer.h"
#include "sheet/xlsx/kept/kept_xml.h"
#include "sheet/xlsx/kept/sheet_items.h"
#include "sheet/xlsx/kept/vml_shapes.h"
#include "common/package/xml_text.h"
#include "common/text/tests/expect_each.h"
#include "common/text/tests/expect_results.h"

#include <gtest/gtest.h>

#include <array>

namespace tavix {
namespace {

constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The kind is the last segment of the type URI, so "image" becomes kRel followed by "/image".
PackageRelationship relationship(std::string id, std::string kind, std::string target, bool external = false) {
  return PackageRelationship{std::move(id), std::string(kRel) + "/" + kind, std::move(target), external};
}

// --- VML drawings

std::string vml(const std::string& shapes, const std::string& data = "1") {
  // The data list names the blocks of 1024 shape numbers in use; merging appends to it and inserts
  // new shapes before the closing tag.
  return "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\"><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"" +
         data + "\"/></o:shapelayout>" + shapes + "</xml>";
}

// A button is a shape that stripping must leave alone, but its number still counts when a free
// block is chosen.
std::string control_shape(int number) {
  return "<v:shape id=\"_x0000_s" + std::to_string(number) +
         "\" type=\"#_x0000_t201\"><x:ClientData ObjectType=\"Button\"/></v:shape>";
}

// The id is spelled exactly as the merge searches for it, double quotes included. The tag also
// begins with "<v:shape", so it checks that a shape type is not mistaken for a shape.
const std::string kNoteType = "<v:shapetype id=\"_x0000_t202\" o:spt=\"202\"><v:path/></v:shapetype>";
std::string note_shape(int number) {
  return "<v:shape id=\"_x0000_s" + std::to_string(number) +
         "\" type=\"#_x0000_t202\"><x:ClientData ObjectType=\"Note\"><x:Row>0</x:Row></x:ClientData></v:shape>";
}

// Three of the candidates count. "<v:shapetype" and "<v:shapes/>" go on with a letter after the
// marker, and the last shape has no closing tag, which ends the scan without an entry for it.
TEST(KeptVml, ShapesAreFoundByTheirMarkers) {
  const std::string text = "<v:shapetype id=\"t\"></v:shapetype><v:shape/><v:shape id=\"a\">x</v:shape>"
                           "<v:shape\tid=\"b\"/><v:shapes/><v:shape id=\"c\">";
  const auto shapes = find_vml_shapes(text);
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(text.substr(shapes[0].first, shapes[0].second - shapes[0].first), "<v:shape/>");
  EXPECT_EQ(text.substr(shapes[1].first, shapes[1].second - shapes[1].first), "<v:shape id=\"a\">x</v:shape>");
  EXPECT_EQ(text.substr(shapes[2].first, shapes[2].second - shapes[2].first), "<v:shape\tid=\"b\"/>");
}

TEST(KeptVml, NoteShapesAreStrippedAndEverythingElseStays) {
  // The note marker is matched as literal text with double quotes, so this single-quoted variant
  // stays in the output.
  const std::string other_quotes = "<v:shape id=\"_x0000_s1030\"><x:ClientData ObjectType='Note'/></v:shape>";
  const std::string text = vml(kNoteType + " " + note_shape(1025) + " " + control_shape(1026) + other_quotes);
  // The two spaces are those that stood on either side of the removed note; stripping does not
  // touch text between shapes.
  EXPECT_EQ(strip_note_shapes(text), vml(kNoteType + "  " + control_shape(1026) + other_quotes));
}

// The new block is the highest kept number divided by 1024, plus one, and notes count up from its
// start. With 2049 kept that is 2 + 1 = 3, so the first note gets 3 * 1024 + 1 = 3073. The block
// is appended to the data list without a look at what is there, hence "1,1" in the last case.
TEST(KeptVml, NotesMoveToTheFirstFreeBlock) {
  const std::string generated = vml(kNoteType + note_shape(1025) + note_shape(1026), "1");
  struct Case {
    std::string kept, expected_numbers, expected_data;
  };
  const Case cases[] = {
      // Shapes 1025 and 2049 use blocks 1 and 2: notes go to block 3.
      {vml(control_shape(1025) + control_shape(2049), "1,2"), "3073 3074", "1,2,3"},
      // The largest number decides, not the block that holds it.
      {vml(control_shape(2048), "1"), "3073 3074", "1,3"},
      // No shape number left: block 1.
      {vml(kNoteType, "1"), "1025 1026", "1,1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    const std::string merged = merge_note_shape_text(c.kept, generated);
    // Both expected numbers have four digits, so they sit at offsets 0 and 5. The closing quote in
    // the search stops a longer number from matching.
    EXPECT_NE(merged.find("_x0000_s" + c.expected_numbers.substr(0, 4) + "\""), std::string::npos) << merged;
    EXPECT_NE(merged.find("_x0000_s" + c.expected_numbers.substr(5) + "\""), std::string::npos) << merged;
    EXPECT_NE(merged.find("data=\"" + c.expected_data + "\""), std::string::npos) << merged;
    EXPECT_TRUE(merged.ends_with("</xml>"));
    // One note shape type, copied only when missing.
    std::size_t types = 0;
    for (std::size_t at = merged.find("id=\"_x0000_t202\""); at != std::string::npos;
         at = merged.find("id=\"_x0000_t202\"", at + 1))
      ++types;
    EXPECT_EQ(types, 1u);
  }
}

// Without a closing tag there is no place to insert, so the generated drawing replaces the kept
// text entirely. Otherwise text after the last closing tag must come through unchanged.
TEST(KeptVml, MergeFallbacks) {
  const std::string generated = vml(kNoteType + note_shape(1025));
  EXPECT_EQ(merge_note_shape_text("<xml>no end", generated), generated);
  const std::string merged = merge_note_shape_text(vml(control_shape(1025)) + "<!-- tail -->\n", generated);
  EXPECT_TRUE(merged.ends_with("</xml><!-- tail -->\n"));
  EXPECT_NE(merged.find(control_shape(1025)), std::string::npos);
}

// --- relationship ids inside kept XML

TEST(KeptXml, RelationshipIdsAreMappedUnderAnyBoundPrefix) {
  // Ids missing from this map have no new name. That makes rId5 below fail the whole rewrite,
  // while rId9 passes because it is never looked up as a reference.
  const RelationshipIdMap ids{{"rId3", "rId7"}, {"rId4", "rId8"}};
  const auto map = [&](std::string_view id) { return mapped_name(ids, id); };
  struct Case {
    std::string in;
    std::optional<std::string> out;
  };
  const std::string ns(kRel);
  // The first case also fixes how attributes are written back: always in double quotes, so a value
  // read from single quotes needs its inner double quote escaped.
  const Case cases[] = {
      {"<oleObjects xmlns:rel=\"" + ns + "\"><oleObject progId='a\"b' rel:id=\"rId3\"/></oleObjects>",
       "<oleObjects xmlns:rel=\"" + ns + "\"><oleObject progId=\"a&quot;b\" rel:id=\"rId7\"/></oleObjects>"},
      // An id without prefix, or under another namespace, is no reference.
      {"<a xmlns:o=\"urn:x\" id=\"rId9\" o:id=\"rId9\"/>", "<a xmlns:o=\"urn:x\" id=\"rId9\" o:id=\"rId9\"/>"},
      // A declaration on a deep element stays in force after it ends.
      {"<a><b xmlns:r=\"" + ns + "\"/><c r:id=\"rId4\">t&amp;<!--c--></c></a>",
       "<a><b xmlns:r=\"" + ns + "\"/><c r:id=\"rId8\">t&amp;<!--c--></c></a>"},
      {"<a xmlns:r=\"" + ns + "\" r:id=\"rId5\"/>", std::nullopt},  // no new id
      {"<a><b></a>", std::nullopt},
      {"<a x=1/>", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    // The whole text is compared: a rewrite either gives complete output or nothing, never a text
    // with some ids still old.
    EXPECT_EQ(rewrite_relationship_ids(c.in, map), c.out);
  }
}

// Elements may nest 256 deep, and one level more is refused. The input holds no ids, so depth
// alone decides the result.
TEST(KeptXml, NestingLimit) {
  const auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<a>";
    for (int i = 0; i < depth; ++i) s += "</a>";
    return s;
  };
  const auto same = [](std::string_view id) { return std::optional<std::string>(id); };
  EXPECT_TRUE(rewrite_relationship_ids(nested(256), same));
  EXPECT_FALSE(rewrite_relationship_ids(nested(257), same));
}

TEST(KeptXml, SheetElementsBecomeSelfContained) {
  // These stand for the prefixes declared on the worksheet root, which an element loses when it is
  // cut out of its sheet.
  const std::vector<std::pair<std::string, std::string>> declarations{
      {"r", std::string(kRel)}, {"mc", "urn:mc"}, {"x14", "urn:x14"}};
  std::vector<KeptElement> elements;
  keep_sheet_element(elements, "<controls xmlns:r=\"x\"><mc:AlternateContent/></controls>", "controls", declarations);
  ASSERT_EQ(elements.size(), 1u);
  // Missing declarations are inserted before the element's own attributes. Its own r binding wins
  // over the outer one, since declaring the same prefix twice would make the XML malformed.
  EXPECT_EQ(elements[0].text, "<controls xmlns:mc=\"urn:mc\" xmlns:x14=\"urn:x14\" xmlns:r=\"x\"><mc:AlternateContent/></controls>");
  // The first of each kind wins; other kinds are not kept.
  keep_sheet_element(elements, "<controls/>", "controls", declarations);
  keep_sheet_element(elements, "<hyperlinks/>", "hyperlinks", declarations);
  EXPECT_EQ(elements.size(), 1u);
  // An AlternateContent wrapper is kept whole under the kind of its choice.
  elements.clear();
  keep_sheet_element(elements, "<mc:AlternateContent><mc:Choice Requires=\"x14\"><oleObjects/></mc:Choice></mc:AlternateContent>",
                     "AlternateContent", declarations);
  ASSERT_EQ(elements.size(), 1u);
  // The kind comes from the element inside the choice, so a wrapped oleObjects is recorded like a
  // bare one.
  EXPECT_EQ(elements[0].name, "oleObjects");
  EXPECT_TRUE(elements[0].text.starts_with("<mc:AlternateContent xmlns:r="));
  // The list holds no picture at this point, so narrowing it to the background picture leaves
  // nothing.
  keep_background_picture(elements);
  EXPECT_TRUE(elements.empty());
}

TEST(KeptXml, SheetObjectsScan) {
  // The filler alone reaches the size limit, so the tags around it push the oleObjects element
  // over.
  std::string big(kMaxKeptElementBytes, ' ');
  const std::string controls = "<controls><control r:id=\"rId2\"/></controls>";
  const std::string sheet = "<worksheet xmlns:r=\"" + std::string(kRel) +
                            "\" xmlns:q='a\"b'><sheetData><row><c><v>1</v></c></row></sheetData>"
                            "<pageSetup r:id=\"rId&#49;\"/><legacyDrawing r:id=\"rId3\"/><picture r:id=\"rId4\"/>" +
                            controls + "<oleObjects>" + big + "</oleObjects></worksheet>";
  const SheetObjectScan scan = scan_sheet_objects(sheet);
  EXPECT_EQ(scan.state, SheetObjectScan::State::Read);
  ASSERT_EQ(scan.declarations.size(), 1u);  // the one holding a quote is not recorded
  // The id was written as "rId&#49;"; character 49 is the digit 1, so ids are compared after
  // references are decoded.
  EXPECT_EQ(scan.page_setup_id, "rId1");
  EXPECT_EQ(scan.legacy_drawing_id, "rId3");
  // The page setup and legacy drawing are reported through their ids and do not appear among the
  // elements, which follow sheet order.
  ASSERT_EQ(scan.elements.size(), 2u);  // oleObjects over 4 MiB are left out
  EXPECT_EQ(scan.elements[0].name, "picture");
  EXPECT_EQ(scan.elements[1].name, "controls");
  // Mismatched tags and bytes that are not valid UTF-8 are reported as a failed read, which a
  // caller can tell from a sheet without objects.
  EXPECT_EQ(scan_sheet_objects("<worksheet><sheetData></worksheet>").state, SheetObjectScan::State::Failed);
  EXPECT_EQ(scan_sheet_objects("<worksheet>\xff</worksheet>").state, SheetObjectScan::State::Failed);
}

// The number paired with each chart sheet says how many worksheets come before it, counting the
// true flags. C0 has none ahead and gets 0; C1 follows A and B and gets 2. The dialog sheet X is
// neither returned nor counted.
TEST(KeptXml, ChartSheetEntries) {
  auto tree = parse_sheet_xml_tree(
      "<workbook><sheets><sheet name=\"C0\" r:id=\"rC0\"/><sheet name=\"A\" r:id=\"rA\"/><sheet name=\"B\" r:id=\"rB\"/>"
      "<x/><sheet name=\"X\" r:id=\"rX\"/><sheet name=\"C1\" r:id=\"rC1\"/></sheets></workbook>");
  ASSERT_TRUE(tree);
  const std::vector<PackageRelationship> rels{relationship("rC0", "chartsheet", "a"), relationship("rX", "dialogsheet", "b"),
                                              relationship("rC1", "chartsheet", "c")};
  const auto found = find_chart_sheets(tree->children, rels, {false, true, true, false});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].first, 0u);
  EXPECT_EQ(found[0].second->attr_text("name"), "C0");
  EXPECT_EQ(found[1].first, 2u);
  EXPECT_EQ(found[1].second->attr_text("name"), "C1");
}

// --- relationship rules

TEST(KeptRelationships, ModelledKinds) {
  // The list names kinds to be exempted from the check, and its capital letter shows that case is
  // ignored there.
  const std::array<std::string_view, 1> worksheet{"Worksheet"};
  EXPECT_TRUE(refers_to_modelled_part({}, relationship("r", "worksheet", "x")));
  EXPECT_FALSE(refers_to_modelled_part(worksheet, relationship("r", "worksheet", "x")));
  // An external target lies outside the package, so it does not count as a modelled part even when
  // its kind is one.
  EXPECT_FALSE(refers_to_modelled_part({}, relationship("r", "worksheet", "x", true)));
  EXPECT_FALSE(refers_to_modelled_part({}, relationship("r", "printerSettings", "x")));
  const std::vector<PackageRelationship> rels{relationship("rId2", "externalLink", "a"), relationship("rId3", "image", "b")};
  const std::vector<std::string> ids{"rId2", "rId9"};
  // One unknown id, here rId9, fails the whole lookup instead of shortening the result.
  EXPECT_FALSE(resolve_relationship_ids(ids, rels));
  // Relationship ids are matched with case, unlike the kinds above.
  EXPECT_FALSE(resolve_relationship_ids(std::vector<std::string>{"rid2"}, rels));
  // Results follow the order of the ids asked for, not that of the relationship list.
  EXPECT_EQ(resolve_relationship_ids(std::vector<std::string>{"rId3", "rId2"}, rels)->at(0).id, "rId3");
  // External link lookup accepts a repeated id but refuses rId3, which exists and is an image.
  EXPECT_TRUE(resolve_external_link_ids(std::vector<std::string>{"rId2", "rId2"}, rels));
  EXPECT_FALSE(resolve_external_link_ids(std::vector<std::string>{"rId3"}, rels));
}

TEST(KeptRelationships, ReaddedInOrderSkippingUnwritten) {
  // Ids up to rId3 count as taken, so new ones start at rId4.
  RelationshipList list(3);
  // Keys are old part names in lower case, which is how "xl/A.bin" below is found. A part without
  // an entry was not written, and its relationship is dropped.
  const KeptNameMap names{{"xl/a.bin", "xl/a.bin"}, {"xl/c.bin", "xl/kept1.bin"}};
  const std::vector<PackageRelationship> kept{relationship("rId1", "oleObject", "xl/A.bin"),
                                              relationship("rId2", "oleObject", "xl/b.bin"),
                                              relationship("rId3", "oleObject", "xl/c.bin")};
  const RelationshipIdMap ids = readd_kept_relationships(list, kept, names);
  // The dropped rId2 uses up no number, so rId3 becomes rId5 and not rId6.
  EXPECT_EQ(ids, (RelationshipIdMap{{"rId1", "rId4"}, {"rId3", "rId5"}}));
  // Targets are written from the package root with a leading slash, so they do not depend on the
  // folder of the part that refers to them.
  EXPECT_EQ(list.back().target, "/xl/kept1.bin");
  // When no target survives, the part is still written, with an empty list.
  EXPECT_EQ(write_kept_relationships_part(std::vector<PackageRelationship>{relationship("rId1", "image", "xl/gone.png")}, names),
            std::string(kXmlPartHeader) +
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"></Relationships>");
}

// --- names of kept parts

TEST(KeptNames, KnownLocationsKeepHarmlessNames) {
  // One registry serves all the cases, and its numbers run on: the clash in the second case takes
  // _1, the next replacement is kept2, and so on up to kept9. Clashes are found without regard to
  // case, yet a name that is kept retains its spelling. A name that does not fit its folder's
  // pattern is replaced within that folder, while a harmful one moves to "xl/".
  KeptNameRegistry registry;
  // In order: each name taken counts in the next one's choice.
  expect_each([&](std::string_view old_name) { return unique_kept_part_name(registry, old_name); }, {
      {"xl/embeddings/oleObject1.bin", "xl/embeddings/oleObject1.bin"},
      {"xl/embeddings/OLEOBJECT1.BIN", "xl/embeddings/OLEOBJECT1_1.BIN"},
      {"Xl/Embeddings/Package2.bin", "Xl/Embeddings/Package2.bin"},
      {"xl/drawings/vmlDrawing1.vml", "xl/drawings/kept2.vml"},
      {"docProps/custom.xml", "docProps/custom.xml"},
      {"docProps/custom2.xml", "docProps/kept3.xml"},
      {"xl/media/image3", "xl/media/kept4"},
      // Harmful names are never reused, nor are their folders.
      {"xl/embeddings/a:b.bin", "xl/kept5.bin"},
      {"xl/embeddings/ole\x01.bin", "xl/kept6.bin"},
      {"customXml/../../x.xml", "xl/kept7.xml"},
      {"xl/embeddings/x.b\x7fn", "xl/kept8.bin"},
      {"customXml/_RELS/item1.xml.rels", "xl/kept9.rels"},
  });
}

// --- chart sheets on writing

TEST(KeptChartSheets, FormulaSheetNames) {
  // A doubled quote inside a quoted name stands for one quote. References with a bracketed book
  // part point to another workbook and yield no name. The formula is not fully parsed: a plus sign
  // does not separate references, so the text after the first one runs on into the second name.
  expect_results<std::string_view, std::vector<std::string>>(formula_sheet_names, {
      {"Sheet1!$B$2:$B$9", {"Sheet1"}},
      {"('Q1 ''24'!$A$1,Data!$A$2)", {"Q1 '24", "Data"}},
      {"[1]Sheet1!$A$1", {}},
      {"'[Book2.xlsx]Sheet1'!$A$1", {}},
      {"Sheet1!$A$1+Sheet2!$A$1", {"Sheet1", "$A$1+Sheet2"}},
      {"'open", {}},
  });
}

TEST(KeptChartSheets, EntriesAroundTheWorksheets) {
  // The last two fields are the number of worksheets that come before the entry and its
  // visibility: 0 visible, 1 hidden, 2 very hidden.
  const std::vector<KeptChartSheet> sheets{{"Chart&1", "rId1", 1, 0},
                                           {std::string(40, 'c'), "rId2", 1, 1},
                                           {"Late", "rId3", 5, 2}};
  // The counter is passed by reference and must be handed on between calls, or two sheets would
  // share a sheetId.
  uint32_t next = 2;
  // Position 1 selects the first two sheets. The name of 40 characters is cut to 31, the longest
  // sheet name Excel accepts.
  EXPECT_EQ(write_kept_chart_sheet_entries(sheets, 1, false, next),
            "<sheet name=\"Chart&amp;1\" sheetId=\"2\" r:id=\"rId1\"/><sheet name=\"" + std::string(31, 'c') +
                "\" sheetId=\"3\" state=\"hidden\" r:id=\"rId2\"/>");
  EXPECT_EQ(next, 4u);
  // After the last worksheet (two left in the model), every later one.
  EXPECT_EQ(write_kept_chart_sheet_entries(sheets, 2, true, next),
            "<sheet name=\"Late\" sheetId=\"4\" state=\"veryHidden\" r:id=\"rId3\"/>");
}

// --- links to other workbooks

TEST(KeptLinks, PathsAndSegments) {
  // Single dots and empty segments vanish, and each ".." removes the segment before it: b goes
  // first and d last, leaving a and c.
  const auto path = normalise_absolute_path("/a/./b/../c//d/..");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->segments, (std::vector<std::string>{"a", "c"}));
  EXPECT_FALSE(normalise_absolute_path("a/b"));
  // Non-ASCII letters and "~" stay as they are; a slash is encoded because it would otherwise
  // split the segment.
  EXPECT_EQ(percent_encode_segment("a b/*~é"), "a%20b%2F%2A~é");
}

// Targets are resolved as if the workbook file itself were a folder, so the first ".." only leaves
// the file. From /d/a.xlsx, "../b.xlsx" is /d/b.xlsx, and seen from /e/c.xlsx that is
// "../../d/b.xlsx". Absolute targets, whether URLs, drive paths or rooted paths, are left alone,
// as is one that climbs above the root.
TEST(KeptLinks, RelativeTargetsFollowTheSave) {
  struct Case {
    std::string source, target, destination;
    std::optional<std::string> expected;  // none: left alone
  };
  const Case cases[] = {
      {"/d/a.xlsx", "../b.xlsx", "/d/sub/c.xlsx", "../../b.xlsx"},
      {"/d/a.xlsx", "../b.xlsx", "/e/c.xlsx", "../../d/b.xlsx"},
      {"/d/a.xlsx", "file:///C:/x.xlsx", "/e/c.xlsx", std::nullopt},
      {"/d/a.xlsx", "C:\\x.xlsx", "/e/c.xlsx", std::nullopt},
      {"/d/a.xlsx", "\\x.xlsx", "/e/c.xlsx", std::nullopt},
      {"/d/a.xlsx", "../1:2.xlsx", "/d/s/c.xlsx", "../../1:2.xlsx"},
      {"/d/e/a.xlsx", "..\\..\\x.xlsx", "/f/c.xlsx", "../../d/x.xlsx"},
      {"/d/a.xlsx", "../My%20Book.xlsx", "/e/c.xlsx", "../../d/My%20Book.xlsx"},
      {"/déjà vu/a.xlsx", "../b.xlsx", "/e/c.xlsx", "../../déjà%20vu/b.xlsx"},
      {"/a.xlsx", "../../../x.xlsx", "/e/c.xlsx", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " " + c.target + " " + c.destination);
    KeptParts kept;
    // Of the three relationships the first alone may change. Its type uses the purl.oclc.org form
    // of the URI, so the kind must be recognised under that prefix too.
    KeptPart link{"xl/externalLinks/externalLink1.xml", "application/xml",
                  {PackageRelationship{"rId1", "http://purl.oclc.org/ooxml/officeDocument/relationships/externalLinkPath",
                                       c.target, true},
                   relationship("rId2", "externalLinkPath", c.target, false),
                   relationship("rId3", "hyperlink", c.target, true)},
                  std::make_shared<const std::string>("<externalLink/>")};
    kept.parts.push_back(link);
    Workbook wb;
    wb.kept_source = c.source;
    wb.kept_parts = std::make_shared<const KeptParts>(kept);
    const std::optional<Workbook> rebased = rebase_external_links(wb, c.destination);
    // An empty result means there is nothing to rebase, and the workbook passed in can be saved as
    // it is.
    ASSERT_EQ(rebased.has_value(), c.expected.has_value());
    // The workbook in memory is never changed.
    EXPECT_EQ(wb.kept_parts->parts[0].relationships[0].target, c.target);
    if (!rebased) continue;
    const auto& rels = rebased->kept_parts->parts[0].relationships;
    EXPECT_EQ(rels[0].target, *c.expected);
    EXPECT_EQ(rels[1].target, c.target);  // internal
    EXPECT_EQ(rels[2].target, c.target);  // another kind
  }
}

// Four reasons to leave links alone: the same path, a path that is the same once normalised, a
// destination that is not absolute, and a workbook without a known source.
TEST(KeptLinks, SavingToTheSamePlaceChangesNothing) {
  KeptParts kept;
  kept.parts.push_back(KeptPart{"xl/externalLinks/externalLink1.xml", "application/xml",
                                {relationship("rId1", "externalLinkPath", "../b.xlsx", true)}, nullptr});
  Workbook wb;
  wb.kept_source = "/d/a.xlsx";
  wb.kept_parts = std::make_shared<const KeptParts>(kept);
  EXPECT_FALSE(rebase_external_links(wb, "/d/a.xlsx"));
  EXPECT_FALSE(rebase_external_links(wb, "/d/x/../a.xlsx"));
  EXPECT_FALSE(rebase_external_links(wb, "relative/c.xlsx"));
  wb.kept_source.reset();
  EXPECT_FALSE(rebase_external_links(wb, "/e/c.xlsx"));
}

}  // namespace
}  // namespace tavix
