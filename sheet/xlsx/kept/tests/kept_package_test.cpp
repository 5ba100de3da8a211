// Kept parts end to end: the walk over small packages built here, then
// packages read, written and read again.
#include "kept_fixture.h"

#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/kept_parts.h"
#include "sheet/xlsx/kept/part_keeper.h"
#include "sheet/xlsx/xlsx_reader.h"
#include "sheet/xlsx/writers/package_writer.h"
#include "sheet/xlsx/tests/formula_language_fixture.h"
#include "sheet/xlsx/tests/xlsx_read_ok.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

namespace tavix {
namespace {

using test::content_types;
using test::kept_sheet_xml;
using test::KeptFixture;
using test::rel;
using test::rels_part;
using test::ZipEntry;

constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Builds a relationship as if read from a package, with the target already resolved to a part
// name. Every one has the id rIdTop, which matters where a test counts recorded relationships.
PackageRelationship top(std::string target, std::string kind = "customXml") {
  return PackageRelationship{"rIdTop", std::string(kRelNs) + "/" + kind, std::move(target), false};
}

// Holds the state one keep_related_parts call leaves for the next: budgets in the keeper, the kept
// parts and the visited names. Tests call keep() several times on one Walk to see what carries
// over. The keeper must stay declared after the context, because members are initialised in
// declaration order and it is built from the context.
struct Walk {
  XlsxReadContext context;
  PartKeeper keeper;
  KeptParts kept;
  PartNameSet visited;

  explicit Walk(const std::string& zip) : context(std::move(ZipPackage::open(zip).value())), keeper(new_part_keeper(context)) {}

  // Returns the walk's own result, so a test can compare the exact refusal text through
  // std::unexpected. The kept parts and visited names are not reset between calls.
  std::expected<void, std::string> keep(std::vector<PackageRelationship> relationships,
                                        std::span<const std::string_view> allowed = {}) {
    return keep_related_parts(keeper, context, kept, relationships, visited, allowed);
  }
};

// A chain p0 -> p1 -> ... -> p{last}.
std::vector<ZipEntry> chain(int last) {
  // Gives last + 1 parts. Each but the final one has a relationships part leading to the next, so
  // chain(2) yields p0, p1 and p2 with two relationships parts.
  std::vector<ZipEntry> entries{{"[Content_Types].xml", content_types()}};
  for (int i = 0; i <= last; ++i) {
    const std::string n = std::to_string(i);
    entries.push_back({"c/p" + n + ".xml", "<p" + n + "/>"});
    if (i < last)
      entries.push_back({"c/_rels/p" + n + ".xml.rels", rels_part(rel("rId1", "customXmlProps", "p" + std::to_string(i + 1) + ".xml"))});
  }
  return entries;
}

// The top part counts as depth 0: p16 lies 16 steps below p0 and is accepted, which makes 17
// parts, while p17 is one step too far.
TEST(KeptWalk, DepthLimit) {
  Walk deep16(test::make_zip(chain(16)));
  ASSERT_TRUE(deep16.keep({top("c/p0.xml")}));
  EXPECT_EQ(deep16.kept.parts.size(), 17u);
  EXPECT_EQ(deep16.kept.parts.back().name, "c/p16.xml");
  // Just the top-level relationship is recorded here; those inside the chain belong to their
  // parts.
  EXPECT_EQ(deep16.kept.relationships.size(), 1u);

  Walk deep17(test::make_zip(chain(17)));
  EXPECT_EQ(deep17.keep({top("c/p0.xml")}), std::unexpected(std::string("its relationships are nested too deeply")));
  // A failure undoes the whole call, including the parts that were within the limit. If their
  // names stayed in visited, a later call would take them as kept although no data is there.
  EXPECT_TRUE(deep17.kept.empty());
  EXPECT_TRUE(deep17.visited.empty());
}

// a.xml and b.xml refer to each other, and a.xml names b.xml a second time as /B.XML. Two kept
// parts show that the walk ends on a cycle and that names are compared without the leading slash
// and without regard to case.
TEST(KeptWalk, CyclesSharedPartsAndVisitedSets) {
  Walk walk(test::make_zip({{"[Content_Types].xml", content_types()},
                            {"a.xml", "<a/>"},
                            {"b.xml", "<b/>"},
                            {"_rels/a.xml.rels", rels_part(rel("r1", "x", "b.xml") + rel("r2", "x", "/B.XML"))},
                            {"_rels/b.xml.rels", rels_part(rel("r1", "x", "a.xml") + rel("r2", "x", "http://e/", true))}}));
  ASSERT_TRUE(walk.keep({top("a.xml"), top("b.xml")}));
  ASSERT_EQ(walk.kept.parts.size(), 2u);
  // parts[1] is b.xml. Its two relationships are the one back to a.xml and the external one,
  // neither of which led to another part.
  EXPECT_EQ(walk.kept.parts[1].relationships.size(), 2u);  // every relationship as read
  // A later call sharing the visited set keeps nothing again, and fails not.
  ASSERT_TRUE(walk.keep({top("b.xml")}));
  EXPECT_EQ(walk.kept.parts.size(), 2u);
  // An external top-level relationship: no part, but recorded.
  PackageRelationship external{"rIdX", std::string(kRelNs) + "/hyperlink", "http://example.com/", true};
  ASSERT_TRUE(walk.keep({external}));
  // The earlier relationships all carry the id rIdTop and count as one entry; rIdX is the second.
  EXPECT_EQ(walk.kept.relationships.size(), 2u);
}

// The Default entry says PNG and must match both .png and .PNG. The Override says /xl/Foo.bin and
// must match xl/foo.bin; no Default covers bin here, so the type can come from nowhere else.
TEST(KeptWalk, ContentTypes) {
  Walk walk(test::make_zip(
      {{"[Content_Types].xml",
        "<Types><Default Extension=\"PNG\" ContentType=\"image/png\"/><Override PartName=\"/xl/Foo.bin\" ContentType=\"t/foo\"/></Types>"},
       {"media/image1.png", "1"},
       {"media/IMAGE1.PNG", "2"},
       {"xl/foo.bin", "3"},
       {"xl/noext", "4"}}));
  EXPECT_EQ(walk.keeper.content_type("media/image1.png"), "image/png");
  EXPECT_EQ(walk.keeper.content_type("media/IMAGE1.PNG"), "image/png");
  EXPECT_EQ(walk.keeper.content_type("xl/foo.bin"), "t/foo");
  // Two different refusals: xl/noext exists but neither an extension nor an override gives it a
  // type, while xl/gone.png has a type through its extension but no part in the package.
  EXPECT_EQ(walk.keep({top("xl/noext")}), std::unexpected(std::string("xl/noext has no content type")));
  EXPECT_EQ(walk.keep({top("xl/gone.png")}), std::unexpected(std::string("xl/gone.png is missing")));
}

// Runs several refusals on one Walk, so the final check also shows that no failed call left
// anything behind for the next.
TEST(KeptWalk, Refusals) {
  std::string many;
  for (int i = 0; i < 10'001; ++i) many += rel("r" + std::to_string(i), "hyperlink", "http://e/", true);
  std::vector<ZipEntry> entries{{"[Content_Types].xml", content_types()},
                                {"a.xml", "<a/>"},
                                {"_rels/a.xml.rels", rels_part(many)},
                                {"q.xml", "<q/>"},
                                {"_rels/q.xml.rels", rels_part(rel("r1", "table", "t.xml"))},
                                {"big.bin", "tiny"}};
  std::string zip = test::make_zip(entries);
  // Index 5 is big.bin, counting from [Content_Types].xml as 0, so adding an entry before it means
  // changing this number. The part holds four bytes; its declared size, one over the limit, is
  // what gets it refused.
  test::patch_declared_size(zip, 5, uint32_t(kMaxKeptPartBytes + 1));
  Walk walk(zip);
  EXPECT_EQ(walk.keep({top("a.xml")}), std::unexpected(std::string("_rels/a.xml.rels: too many relationships")));
  EXPECT_EQ(walk.keep({top("q.xml", "queryTable")}), std::unexpected(std::string("it refers to table")));
  // x.xml is not in the package, yet the message names the kind. The kind is therefore checked
  // before the part is looked up.
  EXPECT_EQ(walk.keep({top("x.xml", "worksheet")}), std::unexpected(std::string("it refers to worksheet")));
  const auto big = walk.keep({top("big.bin")});
  ASSERT_FALSE(big);
  EXPECT_TRUE(big.error().starts_with("the file is too large: ")) << big.error();
  EXPECT_TRUE(walk.kept.empty());
}

// a.xml has 7 bytes, so 20 - 7 = 13 remain, and b.xml is longer than that. The call fails and
// keeps nothing, but the 7 bytes and the one part taken for a.xml are not given back.
TEST(KeptWalk, BudgetsStayTakenAfterAFailure) {
  Walk walk(test::make_zip({{"[Content_Types].xml", content_types()},
                            {"a.xml", "<aaaa/>"},
                            {"b.xml", "<bbbbbbbbbbbbbbbbbbbbb/>"},
                            {"c.xml", "<c/>"}}));
  walk.keeper.byte_budget = 20;
  walk.keeper.part_budget = 2;
  EXPECT_EQ(walk.keep({top("a.xml"), top("b.xml")}), std::unexpected(std::string("it is too large")));
  EXPECT_TRUE(walk.kept.empty());
  EXPECT_EQ(walk.keeper.byte_budget, 13u);
  EXPECT_EQ(walk.keeper.part_budget, 1u);
  // c.xml takes the last part of the budget. The next call then fails on the part count although
  // bytes are left, and a.xml has to be paid for again because the failed call did not leave it in
  // visited.
  ASSERT_TRUE(walk.keep({top("c.xml")}));
  EXPECT_EQ(walk.keeper.part_budget, 0u);
  EXPECT_EQ(walk.keep({top("a.xml")}), std::unexpected(std::string("it has too many parts")));
}

// The first package has proper content types, so its strict relationship type alone turns keeping
// off. The other two are not strict but have content types that are absent or damaged, and without
// types no part could be written back correctly.
TEST(KeptWalk, StrictOrUntypedPackagesKeepNothing) {
  Walk strict(test::make_zip({{"[Content_Types].xml", content_types()},
                              {"_rels/.rels", rels_part(rel("rId1", "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument", "xl/workbook.xml"))}}));
  EXPECT_TRUE(strict.keeper.strict);
  EXPECT_FALSE(strict.keeper.keep);
  Walk untyped(test::make_zip({{"a.xml", "<a/>"}}));
  EXPECT_FALSE(untyped.keeper.strict);
  EXPECT_FALSE(untyped.keeper.keep);
  Walk damaged(test::make_zip({{"[Content_Types].xml", "<Types><"}}));
  EXPECT_FALSE(damaged.keeper.keep);
}

// --- read, write, read

class KeptRoundTrip : public test::DefaultFormulaLanguage_<> {
 protected:
  static XlsxRead read(std::string bytes) { return test::read_xlsx_ok(std::move(bytes)); }
  // ASSERT macros need a function returning void, so a failed write is recorded with ADD_FAILURE
  // and gives an empty string.
  static std::string write(const Workbook& workbook) {
    auto bytes = write_xlsx_package(workbook, XlsxFlavour::PlainWorkbook);
    if (!bytes) {
      ADD_FAILURE() << spreadsheet_file_error_message(bytes.error());
      return {};
    }
    return std::move(*bytes);
  }
  // Problems come back as readable text instead of stopping the test, so a failed comparison
  // prints the cause. Tests also compare with the "(missing ...)" text to prove that a part is
  // absent.
  static std::string part(const std::string& zip, std::string_view name) {
    auto package = ZipPackage::open(zip);
    if (!package) return "(no package)";
    auto bytes = package->read_part(name);
    return bytes && *bytes ? std::move(**bytes) : "(missing " + std::string(name) + ")";
  }
  // Compares whole notices, not substrings, so any change of wording in the reader shows up here.
  static bool has_notice(const XlsxRead& r, std::string_view text) {
    return std::find(r.notices.begin(), r.notices.end(), text) != r.notices.end();
  }

 private:
};

// The lengths are given because both strings contain a zero byte, at which construction from a
// plain literal would stop. They count 10 and 16 bytes, the final zero of the second included, and
// must be changed along with the text.
const std::string kPrinter = std::string("\x00\x01printer\xff", 10);
const std::string kOle = std::string("\xd0\xcf\x11\xe0 OLE bytes \x00", 16);
const std::string kActiveX = "<ax:ocx xmlns:ax=\"http://schemas.microsoft.com/office/2006/activeX\"/>";

// A sheet with printer settings, an embedded object and a form control on
// its VML drawing (beside a note shape), a custom XML item with its
// properties, custom document properties, a chart sheet between the two
// worksheets, a link to another workbook, fileVersion and calcFeatures.
KeptFixture everything() {
  KeptFixture f;
  // The control sits inside AlternateContent, so the wrapper has to be kept whole. Its Requires
  // attribute names the x14 prefix, which is declared on the worksheet root and must travel with
  // the element.
  const std::string controls =
      "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
      "<mc:Choice Requires=\"x14\"><controls><control shapeId=\"1026\" r:id=\"rId4\" name=\"Button 1\"/></controls>"
      "</mc:Choice></mc:AlternateContent>";
  f.sheets.push_back({"A",
                      kept_sheet_xml("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
                                     "<pageSetup orientation=\"landscape\" r:id=\"rId1\"/><legacyDrawing r:id=\"rId2\"/>"
                                     "<oleObjects><oleObject progId=\"Package\" shapeId=\"1025\" r:id=\"rId3\"/></oleObjects>" +
                                         controls,
                                     " xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\""),
                      rel("rId1", "printerSettings", "../printerSettings/printerSettings1.bin") +
                          rel("rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml") +
                          rel("rId3", "oleObject", "../embeddings/oleObject1.bin") +
                          rel("rId4", "ctrlProp", "../ctrlProps/ctrlProp1.xml")});
  // B is plain and has no relationships. It is there because the chart's formula refers to it,
  // which ChartSheetsFollowTheSheetsTheyName relies on.
  f.sheets.push_back({"B", kept_sheet_xml(""), ""});
  f.types = content_types(
      "<Override PartName=\"/xl/chartsheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml\"/>"
      "<Override PartName=\"/xl/charts/chart1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.drawingml.chart+xml\"/>"
      "<Override PartName=\"/xl/externalLinks/externalLink1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml\"/>");
  f.workbook_rels = rel("rIdC", "chartsheet", "chartsheets/sheet1.xml") + rel("rIdX", "customXml", "../customXml/item1.xml") +
                    rel("rIdL", "externalLink", "externalLinks/externalLink1.xml");
  f.package_rels = rel("rIdP", "custom-properties", "docProps/custom.xml");
  // The attribute `other` is expected to be gone after saving, as is the feature without a name in
  // the extLst below.
  f.before_sheets = "<fileVersion appName=\"xl\" other=\"1\" rupBuild=\"9303\"/>";
  f.after_sheets =
      "<externalReferences><externalReference r:id=\"rIdL\"/></externalReferences>"
      "<extLst><ext uri=\"{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}\"><xcalcf:calcFeatures xmlns:xcalcf=\"urn:c\">"
      "<xcalcf:feature name=\"microsoft.com:RD\"/><xcalcf:feature/></xcalcf:calcFeatures></ext></extLst>";
  // Shape 1025 is the embedded object with its picture, 1026 the button and 1027 a note. Note
  // shapes are stripped on reading, so just the first two should survive. The idmap claims block
  // 1, whose shape ids start at 1 * 1024 + 1 = 1025.
  const std::string vml =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/>"
      "</o:shapelayout><v:shapetype id=\"_x0000_t201\"/>"
      "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t75\"><v:imagedata o:relid=\"rId1\"/><x:ClientData ObjectType=\"Pict\"/></v:shape>"
      "<v:shape id=\"_x0000_s1026\" type=\"#_x0000_t201\"><x:ClientData ObjectType=\"Button\"/></v:shape>"
      "<v:shape id=\"_x0000_s1027\" type=\"#_x0000_t202\"><x:ClientData ObjectType=\"Note\"><x:Row>0</x:Row></x:ClientData></v:shape>"
      "</xml>";
  // Several parts can be reached just through others: the image through the VML drawing, the chart
  // through the chart sheet's drawing, and the item properties through the custom XML item. Losing
  // a relationships part here would cut off everything behind it.
  f.entries = {
      {"xl/printerSettings/printerSettings1.bin", kPrinter},
      {"xl/drawings/vmlDrawing1.vml", vml},
      {"xl/drawings/_rels/vmlDrawing1.vml.rels", rels_part(rel("rId1", "image", "../media/image1.png"))},
      {"xl/media/image1.png", "PNGDATA"},
      {"xl/embeddings/oleObject1.bin", kOle},
      {"xl/ctrlProps/ctrlProp1.xml", "<formControlPr objectType=\"Button\"/>"},
      {"xl/chartsheets/sheet1.xml", "<chartsheet><drawing r:id=\"rId1\"/></chartsheet>"},
      {"xl/chartsheets/_rels/sheet1.xml.rels", rels_part(rel("rId1", "drawing", "../drawings/drawing1.xml"))},
      {"xl/drawings/drawing1.xml", "<wsDr/>"},
      {"xl/drawings/_rels/drawing1.xml.rels", rels_part(rel("rId1", "chart", "../charts/chart1.xml"))},
      {"xl/charts/chart1.xml", "<chartSpace><c:f xmlns:c=\"urn:c\">B!$A$1:$A$3</c:f></chartSpace>"},
      {"customXml/item1.xml", "<root>custom</root>"},
      {"customXml/_rels/item1.xml.rels", rels_part(rel("rId1", "customXmlProps", "itemProps1.xml"))},
      {"customXml/itemProps1.xml", "<ds:datastoreItem xmlns:ds=\"urn:ds\"/>"},
      {"docProps/custom.xml", "<Properties/>"},
      {"xl/externalLinks/externalLink1.xml", "<externalLink><externalBook r:id=\"rId1\"/></externalLink>"},
      {"xl/externalLinks/_rels/externalLink1.xml.rels", rels_part(rel("rId1", "externalLinkPath", "../b.xlsx", true))},
  };
  return f;
}

// The fixture's parts with the chart sheet between the two worksheets (the
// fixture itself lists extra sheet entries after its own).
std::string everything_zip() {
  const KeptFixture f = everything();
  std::vector<ZipEntry> out;
  out.push_back({"[Content_Types].xml", f.types});
  out.push_back({"_rels/.rels", rels_part(rel("rId1", "officeDocument", "xl/workbook.xml") + f.package_rels)});
  // Chart1 is hidden and stands in the middle, so a save that moved it to the end or lost its
  // state would be noticed.
  out.push_back({"xl/workbook.xml",
                 std::string("<workbook xmlns=\"") + test::kKeptMainNs + "\" xmlns:r=\"" + test::kKeptRelNs + "\">" +
                     f.before_sheets +
                     "<sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rIdW1\"/><sheet name=\"Chart1\" sheetId=\"2\" "
                     "state=\"hidden\" r:id=\"rIdC\"/><sheet name=\"B\" sheetId=\"3\" r:id=\"rIdW2\"/></sheets>" +
                     f.after_sheets + "</workbook>"});
  out.push_back({"xl/_rels/workbook.xml.rels",
                 rels_part(rel("rIdW1", "worksheet", "worksheets/sheet1.xml") + rel("rIdW2", "worksheet", "worksheets/sheet2.xml") +
                           f.workbook_rels)});
  for (std::size_t i = 0; i < f.sheets.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    out.push_back({"xl/worksheets/sheet" + n + ".xml", f.sheets[i].xml});
    if (!f.sheets[i].relationships.empty())
      out.push_back({"xl/worksheets/_rels/sheet" + n + ".xml.rels", rels_part(f.sheets[i].relationships)});
  }
  for (const ZipEntry& e : f.entries) out.push_back(e);
  return test::make_zip(out);
}

// Compares content types and data by position, so the order of parts counts. Names appear in
// failure messages but are not compared. The ASSERT checks leave this helper only; the calling
// test runs on.
void expect_same_kept(const KeptParts* a, const KeptParts* b) {
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (!a) return;
  ASSERT_EQ(a->parts.size(), b->parts.size());
  for (std::size_t i = 0; i < a->parts.size(); ++i) {
    EXPECT_EQ(a->parts[i].content_type, b->parts[i].content_type) << a->parts[i].name;
    EXPECT_EQ(*a->parts[i].data, *b->parts[i].data) << a->parts[i].name;
  }
  EXPECT_EQ(a->elements.size(), b->elements.size());
  EXPECT_EQ(a->chart_sheets.size(), b->chart_sheets.size());
  EXPECT_EQ(a->root_relationships.size(), b->root_relationships.size());
  EXPECT_EQ(bool(a->vml_drawing), bool(b->vml_drawing));
  if (a->vml_drawing && b->vml_drawing) {
    EXPECT_EQ(*a->vml_drawing->data, *b->vml_drawing->data);
  }
}

TEST_F(KeptRoundTrip, EverythingUnmodelledComesBack) {
  const XlsxRead first = read(everything_zip());
  // The workbook lists three sheets, but the chart sheet is not part of the model. It is held in
  // the workbook's kept parts with position 1, between A at 0 and B.
  ASSERT_EQ(first.workbook.sheets.size(), 2u);
  EXPECT_TRUE(has_notice(first, "links to external workbooks were kept; they are not followed or refreshed"));
  EXPECT_TRUE(has_notice(first, "sheet \"A\": embedded objects and form controls are not shown; they are kept for saving"));
  const auto& sheet_kept = first.workbook.sheets[0]->kept_parts;
  ASSERT_TRUE(sheet_kept);
  ASSERT_TRUE(sheet_kept->vml_drawing);
  EXPECT_EQ(sheet_kept->vml_drawing->data->find("ObjectType=\"Note\""), std::string::npos);
  const auto& book_kept = first.workbook.kept_parts;
  ASSERT_TRUE(book_kept);
  ASSERT_EQ(book_kept->chart_sheets.size(), 1u);
  EXPECT_EQ(book_kept->chart_sheets[0].position, 1u);

  const std::string saved = write(first.workbook);
  // Byte for byte where the package kept them, under their own names.
  EXPECT_EQ(part(saved, "xl/printerSettings/printerSettings1.bin"), kPrinter);
  EXPECT_EQ(part(saved, "xl/embeddings/oleObject1.bin"), kOle);
  EXPECT_EQ(part(saved, "customXml/item1.xml"), "<root>custom</root>");
  EXPECT_EQ(part(saved, "docProps/custom.xml"), "<Properties/>");
  const std::string book = part(saved, "xl/workbook.xml");
  // The attribute the fixture calls `other` is no longer there, while appName and rupBuild are.
  EXPECT_NE(book.find("<fileVersion appName=\"xl\" rupBuild=\"9303\"/>"), std::string::npos) << book;
  EXPECT_NE(book.find("<sheet name=\"A\" sheetId=\"1\" r:id=\"rId"), std::string::npos) << book;
  // Chart1 returns between A and B, still hidden. Its relationship id changes from rIdC to rId2,
  // so references in the workbook text have to be rewritten along with the relationships.
  EXPECT_NE(book.find("<sheet name=\"Chart1\" sheetId=\"2\" state=\"hidden\" r:id=\"rId2\"/><sheet name=\"B\" sheetId=\"3\""),
            std::string::npos)
      << book;
  EXPECT_NE(book.find("<externalReferences xmlns:r=\"" + std::string(kRelNs) + "\"><externalReference r:id=\"rId3\"/>"),
            std::string::npos)
      << book;
  // The feature without a name has been left out: the list closes directly after the named one.
  EXPECT_NE(book.find("<xcalcf:feature name=\"microsoft.com:RD\"/></xcalcf:calcFeatures></ext></extLst>"), std::string::npos);
  EXPECT_NE(part(saved, "_rels/.rels").find("Target=\"/docProps/custom.xml\""), std::string::npos);
  const std::string sheet = part(saved, "xl/worksheets/sheet1.xml");
  // The pattern stops after "rId" because the number is up to the writer.
  EXPECT_NE(sheet.find("<pageSetup orientation=\"landscape\" r:id=\"rId"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<legacyDrawing r:id=\"rId"), std::string::npos) << sheet;
  // The kept elements carry the declarations of the root they came from.
  EXPECT_NE(sheet.find("<oleObjects xmlns:r=\"" + std::string(kRelNs) + "\" xmlns:x14="), std::string::npos) << sheet;

  // Read again and saved again: the same kept content.
  const XlsxRead second = read(saved);
  ASSERT_EQ(second.workbook.sheets.size(), 2u);
  expect_same_kept(first.workbook.kept_parts.get(), second.workbook.kept_parts.get());
  expect_same_kept(first.workbook.sheets[0]->kept_parts.get(), second.workbook.sheets[0]->kept_parts.get());
  const std::string again = write(second.workbook);
  // The first save may differ from the source package, since ids are rewritten, but a second save
  // must reproduce the first one exactly. A difference here would mean that each round trip alters
  // the file further.
  EXPECT_EQ(part(again, "xl/workbook.xml"), book);
  EXPECT_EQ(part(again, "xl/worksheets/sheet1.xml"), sheet);
}

// A package made once with Python's zipfile (not by this writer): controls,
// an embedded object and a picture on a VML drawing whose shapes use blocks
// 1 and 2, a query table with its connections part, printer settings.
TEST_F(KeptRoundTrip, CommittedPackageKeepsItsControlsBesideNewNotes) {
  std::ifstream in(std::string(TAVIX_XLSX_FIXTURES) + "/../../kept/tests/fixtures/kept_everything.xlsx", std::ios::binary);
  ASSERT_TRUE(in);
  XlsxRead first = read(std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_EQ(first.workbook.sheets.size(), 2u);
  const auto& kept = first.workbook.sheets[0]->kept_parts;
  ASSERT_TRUE(kept);
  std::vector<std::string> names;
  for (const KeptElement& e : kept->elements) names.push_back(e.name);
  // pageSetup comes first because keep_sheet_objects adds it before the scanned elements; the
  // others follow in document order.
  EXPECT_EQ(names, (std::vector<std::string>{"pageSetup", "picture", "oleObjects", "controls"}));
  first.workbook.sheet_mut(0)->comments.emplace(CellRef{0, 0}, Comment{.author = "Ann", .text = "new"});
  const std::string saved = write(first.workbook);
  const std::string drawing = part(saved, "xl/drawings/vmlDrawing1.vml");
  // The kept shapes hold blocks 1 and 2, so the new note gets block 3 and the id 3 * 1024 + 1 =
  // 3073. Shape 2049, the first of block 2, must keep its id because the sheet's elements refer to
  // shapes by number.
  EXPECT_NE(drawing.find("data=\"1,2,3\""), std::string::npos) << drawing;
  EXPECT_NE(drawing.find("id=\"_x0000_s3073\""), std::string::npos) << drawing;
  EXPECT_NE(drawing.find("id=\"_x0000_s2049\""), std::string::npos) << drawing;
  EXPECT_EQ(part(saved, "xl/queryTables/queryTable1.xml"), "<queryTable name=\"q\" connectionId=\"1\"/>");
  EXPECT_EQ(part(saved, "xl/connections.xml"), "<connections/>");
  const std::string sheet = part(saved, "xl/worksheets/sheet1.xml");
  // Picture first, then oleObjects, then controls, after the one legacyDrawing.
  const std::size_t legacy = sheet.find("<legacyDrawing"), picture = sheet.find("<picture"),
                    objects = sheet.find("<oleObjects"), controls = sheet.find("<mc:AlternateContent");
  EXPECT_TRUE(legacy < picture && picture < objects && objects < controls) << sheet;

  const XlsxRead second = read(saved);
  ASSERT_EQ(second.workbook.sheets.size(), 2u);
  EXPECT_EQ(second.workbook.sheets[0]->comments.size(), 1u);
  expect_same_kept(first.workbook.kept_parts.get(), second.workbook.kept_parts.get());
}

// A sheet has one legacyDrawing, so a new note has to be written into the kept drawing instead of
// a second one.
TEST_F(KeptRoundTrip, NotesJoinTheKeptDrawing) {
  XlsxRead first = read(everything_zip());
  ASSERT_EQ(first.workbook.sheets.size(), 2u);
  first.workbook.sheet_mut(0)->comments.emplace(CellRef{2, 1}, Comment{.author = "Ann", .text = "check"});
  const std::string saved = write(first.workbook);
  const std::string sheet = part(saved, "xl/worksheets/sheet1.xml");
  // An equal first and last position means that the tag does not occur twice.
  EXPECT_EQ(sheet.find("<legacyDrawing"), sheet.rfind("<legacyDrawing")) << sheet;
  const std::string drawing = part(saved, "xl/drawings/vmlDrawing1.vml");
  EXPECT_NE(drawing.find("_x0000_s1026"), std::string::npos) << drawing;  // the kept button
  // Block 1 is taken by the kept shapes, so the note starts block 2 with 2 * 1024 + 1 = 2049, and
  // the idmap grows from "1" to "1,2".
  EXPECT_NE(drawing.find("id=\"_x0000_s2049\""), std::string::npos) << drawing;  // the note, next block
  EXPECT_NE(drawing.find("data=\"1,2\""), std::string::npos) << drawing;
  // The embedded object's picture still needs its relationship after the drawing has been merged
  // with the note.
  EXPECT_NE(part(saved, "xl/drawings/_rels/vmlDrawing1.vml.rels").find("image"), std::string::npos);

  const XlsxRead second = read(saved);
  ASSERT_EQ(second.workbook.sheets.size(), 2u);
  // The source has a note shape but no comments part, so the one comment is the note added above.
  // Its shape is stripped again on this read, which keeps notes from piling up with each save.
  EXPECT_EQ(second.workbook.sheets[0]->comments.size(), 1u);
  ASSERT_TRUE(second.workbook.sheets[0]->kept_parts);
  ASSERT_TRUE(second.workbook.sheets[0]->kept_parts->vml_drawing);
  EXPECT_EQ(second.workbook.sheets[0]->kept_parts->vml_drawing->data->find("ObjectType=\"Note\""), std::string::npos);
}

TEST_F(KeptRoundTrip, ChartSheetsFollowTheSheetsTheyName) {
  XlsxRead r = read(everything_zip());
  ASSERT_EQ(r.workbook.sheets.size(), 2u);
  // The chart reads sheet B: deleting B drops the chart sheet and the parts
  // only it needs.
  Workbook without_b = r.workbook;
  // B is the last worksheet in the model, so pop_back removes exactly the sheet named in the
  // chart's formula.
  without_b.sheets.pop_back();
  const std::string saved = write(without_b);
  EXPECT_EQ(part(saved, "xl/workbook.xml").find("Chart1"), std::string::npos);
  EXPECT_EQ(part(saved, "xl/charts/chart1.xml"), "(missing xl/charts/chart1.xml)");
  // The custom XML does not depend on B and has to stay, which shows that just the chart sheet's
  // own parts go.
  EXPECT_EQ(part(saved, "customXml/item1.xml"), "<root>custom</root>");
  // A worksheet named like the chart sheet (ASCII case ignored) takes its place.
  Workbook clash = r.workbook;
  clash.sheet_mut(0)->name = "CHART1";
  // The search includes the quotes and the exact case, so the worksheet now called CHART1 does not
  // match. Two sheets whose names differ just in case would clash in one workbook.
  EXPECT_EQ(part(write(clash), "xl/workbook.xml").find("\"Chart1\""), std::string::npos);
}

// The query table refers to a table, which is a refused kind. The control's part exists, but the
// sheet has no legacyDrawing, so its shape is missing. One of the two links has no relationship,
// and that drops both.
TEST_F(KeptRoundTrip, DroppedItemsLeaveNotices) {
  KeptFixture f;
  f.sheets.push_back({"S",
                      kept_sheet_xml("<controls><control r:id=\"rId2\"/></controls>"),
                      rel("rId1", "queryTable", "../queryTables/queryTable1.xml") + rel("rId2", "ctrlProp", "../ctrlProps/c.xml")});
  f.workbook_rels = rel("rIdL", "externalLink", "externalLinks/externalLink1.xml");
  f.after_sheets = "<externalReferences><externalReference r:id=\"rIdL\"/><externalReference r:id=\"rIdNone\"/></externalReferences>";
  f.entries = {{"xl/queryTables/queryTable1.xml", "<queryTable/>"},
               {"xl/queryTables/_rels/queryTable1.xml.rels", rels_part(rel("rId1", "table", "../tables/table1.xml"))},
               {"xl/ctrlProps/c.xml", "<formControlPr/>"},
               {"xl/externalLinks/externalLink1.xml", "<externalLink/>"}};
  const XlsxRead r = read(f.build());
  EXPECT_TRUE(has_notice(r, "sheet \"S\": queryTable was dropped: it refers to table"));
  EXPECT_TRUE(has_notice(r, "sheet \"S\": controls and embedded objects were dropped: the sheet has no VML drawing"));
  EXPECT_TRUE(has_notice(r, "links to external workbooks were dropped: a link has no part"));
  // With everything refused both pointers must be null, not sets that exist but are empty.
  EXPECT_FALSE(r.workbook.sheets[0]->kept_parts);
  EXPECT_FALSE(r.workbook.kept_parts);
}

// One fixture is read twice. Without content types nothing is kept and the chart sheet gets its
// own notice, but the package must not be reported as Strict.
TEST_F(KeptRoundTrip, StrictAndUntypedWorkbooks) {
  KeptFixture f;
  f.sheets.push_back({"S", kept_sheet_xml(""), ""});
  f.extra_sheets = "<sheet name=\"Chart1\" sheetId=\"2\" r:id=\"rIdC\"/>";
  f.workbook_rels = rel("rIdC", "chartsheet", "chartsheets/sheet1.xml") + rel("rIdX", "customXml", "../customXml/item1.xml");
  f.entries = {{"xl/chartsheets/sheet1.xml", "<chartsheet/>"}, {"customXml/item1.xml", "<x/>"}};
  f.with_types = false;
  const XlsxRead untyped = read(f.build());
  EXPECT_FALSE(untyped.workbook.kept_parts);
  EXPECT_TRUE(has_notice(untyped, "chart sheet \"Chart1\" was skipped and is not kept on save"));
  EXPECT_FALSE(std::any_of(untyped.notices.begin(), untyped.notices.end(),
                           [](const std::string& n) { return n.starts_with("unmodelled content of a Strict"); }));
  f.with_types = true;
  // One relationship with a Strict type is enough to treat the package as Strict, although its
  // officeDocument relationship is still transitional. Content types are back on, so they cannot
  // be the reason this time.
  f.package_rels = rel("rIdS", "http://purl.oclc.org/ooxml/officeDocument/relationships/extendedProperties", "docProps/app.xml");
  const XlsxRead strict = read(f.build());
  EXPECT_FALSE(strict.workbook.kept_parts);
  EXPECT_TRUE(has_notice(strict, "unmodelled content of a Strict Open XML workbook (custom XML, links, controls\u2026) is not kept on save"));
}

// One part more than the budget of 4,096. Each custom XML item is kept separately, so the first
// 4,096 stay and just item4097 is dropped, with a notice that names it.
TEST_F(KeptRoundTrip, PartBudgetAcrossTheWorkbook) {
  KeptFixture f;
  f.sheets.push_back({"S", kept_sheet_xml(""), ""});
  for (int i = 1; i <= 4'097; ++i) {
    const std::string n = std::to_string(i);
    f.workbook_rels += rel("rIdX" + n, "customXml", "../customXml/item" + n + ".xml");
    f.entries.push_back({"customXml/item" + n + ".xml", "<i/>"});
  }
  const XlsxRead r = read(f.build());
  ASSERT_TRUE(r.workbook.kept_parts);
  EXPECT_EQ(r.workbook.kept_parts->parts.size(), 4'096u);
  EXPECT_TRUE(has_notice(r, "customXml part customXml/item4097.xml was dropped: it has too many parts"));
}

// The colon makes the part's name unfit for writing. The data is saved under a generated name with
// the extension retained, and the sheet's relationship has to point to the new name or the printer
// settings would be lost on the next read.
TEST_F(KeptRoundTrip, HostileNamesGetGeneratedOnes) {
  KeptFixture f;
  f.sheets.push_back({"S", kept_sheet_xml("<pageSetup r:id=\"rId1\"/>"),
                      rel("rId1", "printerSettings", "../printerSettings/a:b.bin")});
  f.entries = {{"xl/printerSettings/a:b.bin", "P"}};
  const XlsxRead r = read(f.build());
  ASSERT_TRUE(r.workbook.sheets[0]->kept_parts);
  const std::string saved = write(r.workbook);
  EXPECT_EQ(part(saved, "xl/kept1.bin"), "P");
  EXPECT_NE(part(saved, "xl/worksheets/_rels/sheet1.xml.rels").find("Target=\"/xl/kept1.bin\""), std::string::npos);
}

}  // namespace
}  // namespace tavix
