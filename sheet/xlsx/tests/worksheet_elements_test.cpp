/*
 * Checks how the worksheet walk recognises elements. Namespace prefixes and the name of the root
 * make no difference, but the case of a local name does. Each document gets its own fixture, and
 * the resulting sheets are compared.
 */
#include "sheet/xlsx/tests/worksheet_element_fixture.h"

namespace tavix {
namespace {

using test::range;
using test::WorksheetFixture;

TEST(WorksheetElements, PrefixedAndPlainWorksheetsReadAlike) {
  const char* prefixed = R"(<x:worksheet xmlns:x="http://purl.oclc.org/ooxml/spreadsheetml/main"
      xmlns:r="http://purl.oclc.org/ooxml/officeDocument/relationships">
    <x:dimension ref="A1:B2"/><x:sheetData><x:row r="1"/></x:sheetData>
    <x:mergeCells><x:mergeCell ref="A1:B2"/></x:mergeCells>
    <x:hyperlinks><x:hyperlink ref="C3" r:id="rId1"/></x:hyperlinks>
    <x:drawing r:id="rId2"/><x:legacyDrawing r:id="rId3"/><x:unknownThing/></x:worksheet>)";
  const char* plain = R"(<anyRoot><dimension ref="A1:B2"/><sheetData><row r="1"/></sheetData>
    <mergeCells><mergeCell ref="A1:B2"/></mergeCells><hyperlinks><hyperlink ref="C3" id="rId1"/></hyperlinks>
    <drawing id="rId2"/><legacyDrawing id="rId3"/><unknownThing/></anyRoot>)";
  Sheet sheets[2];
  int i = 0;
  for (const char* xml : {prefixed, plain}) {
    WorksheetFixture f;
    f.relationships = {{"rId1", "hyperlink", "https://example.com/", true}};
    ASSERT_TRUE(f.walk(xml));
    // The drawing ids rId2 and rId3 have no relationship, and one element is unknown; none of this
    // may leave a notice.
    EXPECT_TRUE(f.context.notices.empty());
    sheets[i++] = f.sheet;
  }
  EXPECT_EQ(sheets[0].merges, std::vector<RangeRef>{range("A1:B2")});
  EXPECT_EQ(sheets[0].merges, sheets[1].merges);
  EXPECT_EQ(sheets[0].hyperlinks, sheets[1].hyperlinks);
  EXPECT_EQ(sheets[0].hyperlinks.size(), 1u);
}

TEST(WorksheetElements, NamesAreMatchedExactly) {
  WorksheetFixture f;
  f.read(R"(<MergeCells><mergeCell ref="A1:B2"/></MergeCells><sheetviews><sheetView zoomScale="50"/></sheetviews>)");
  EXPECT_TRUE(f.sheet.merges.empty());
  // 100 is the zoom of a fresh sheet, so the 50 inside the wrongly cased element was never
  // applied.
  EXPECT_EQ(f.sheet.zoom, 100);
}

}  // namespace
}  // namespace tavix
