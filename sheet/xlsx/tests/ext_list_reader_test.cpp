/*
 * Feeds worksheet XML with an extLst element through WorksheetFixture and checks what reaches the
 * fixture's sheet. Usable sparklines become entries of sheet.sparklines, while validations from
 * the extension are appended to the list that the ordinary dataValidations element fills. The last
 * test supplies extension content that has to be passed over without a trace. A new fixture per
 * case keeps results of one input from leaking into the next.
 */
#include "sheet/xlsx/detail/ext_list_reader.h"
#include "sheet/xlsx/detail/file_formula.h"
#include "sheet/xlsx/tests/worksheet_element_fixture.h"

namespace tavix {
namespace {

using test::cell;
using test::range;
using test::WorksheetFixture;

// Of the four sparklines built here, the first two are expected to survive: F1 with its formula
// trimmed, and F2 with an empty formula. The target F3:F4 spans two cells and the last entry has
// no target, so both are dropped.
std::string sparkline_group(std::string_view attrs) {
  return std::string("<x14:sparklineGroup ") + std::string(attrs) + R"(><x14:colorSeries rgb="FF376092"/>
      <x14:sparklines><x14:sparkline><xm:f> Sheet1!A1:E1 </xm:f><xm:sqref>F1</xm:sqref></x14:sparkline>
      <x14:sparkline><xm:sqref>F2</xm:sqref></x14:sparkline>
      <x14:sparkline><xm:f>Sheet1!A3:E3</xm:f><xm:sqref>F3:F4</xm:sqref></x14:sparkline>
      <x14:sparkline><xm:f>Sheet1!A4:E4</xm:f></x14:sparkline></x14:sparklines></x14:sparklineGroup>)";
}

TEST(ExtListReader, SparklineGroups) {
  struct Case {
    const char* attrs;
    SparklineKind kind;
    bool markers;
  };
  // The type is matched with case, so "Column" falls back to Line just as a missing type does.
  const Case cases[] = {
      {R"(type="column")", SparklineKind::Column, false},
      {R"(type="stacked" markers="1")", SparklineKind::WinLoss, true},
      {R"(type="Column")", SparklineKind::Line, false},
      {"", SparklineKind::Line, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    WorksheetFixture f;
    f.read(R"(<extLst><ext><x14:sparklineGroups>)" + sparkline_group(c.attrs) +
           "</x14:sparklineGroups></ext></extLst>");
    // The leading FF of FF376092 is not part of the expected colour.
    const Color color = Color::from_rgb(0x376092);
    EXPECT_EQ(f.sheet.sparklines, (std::vector<Sparkline>{{cell("F1"), "Sheet1!A1:E1", c.kind, color, c.markers},
                                                          {cell("F2"), "", c.kind, color, c.markers}}));
  }
}

TEST(ExtListReader, ValidationsJoinTheMainList) {
  WorksheetFixture f;
  // The second extension validation has no sqref and is dropped, which leaves two entries in
  // total.
  f.read(R"(<dataValidations><dataValidation sqref="A1" type="whole"><formula1>1</formula1></dataValidation></dataValidations>
            <extLst><ext uri="{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}"><x14:dataValidations>
              <x14:dataValidation type="list"><x14:formula1><xm:f>Lists!$A$1:$A$3</xm:f></x14:formula1>
                <xm:sqref>B1:B9</xm:sqref></x14:dataValidation>
              <x14:dataValidation type="list"/></x14:dataValidations></ext></extLst>)");
  ASSERT_EQ(f.sheet.validations.size(), 2u);
  EXPECT_EQ(f.sheet.validations[1].ranges, std::vector<RangeRef>{range("B1:B9")});
  EXPECT_EQ(f.sheet.validations[1].kind, ValidationKind::List);
  EXPECT_EQ(f.sheet.validations[1].f1, "=" + normalise_file_formula("Lists!$A$1:$A$3"));
}

TEST(ExtListReader, OtherExtensionsChangeNothing) {
  WorksheetFixture f;
  // The sparkline group itself is well formed; it is ignored because its parent is notExt rather
  // than ext.
  f.read(R"(<extLst><ext uri="{A8765BA9-456A-4dab-B4F3-ACF838C121DE}"><x14:slicerList><x14:slicer r:id="rId3"/>
            </x14:slicerList></ext><notExt><x14:sparklineGroups>)" + sparkline_group("") +
         R"(</x14:sparklineGroups></notExt></extLst>)");
  EXPECT_TRUE(f.sheet.sparklines.empty());
  EXPECT_TRUE(f.context.notices.empty());
}

}  // namespace
}  // namespace tavix
