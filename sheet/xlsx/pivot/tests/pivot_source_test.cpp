/*
 * Checks how the text of a pivot source becomes a range, a sheet index and the worksheetSource
 * element. One workbook holds sheets, tables and defined names picked for their edge cases, and
 * each text is resolved against it with sheet 0 as the default. A text that leads nowhere gives no
 * result. The element keeps the name of a table or defined name where the name can stand in the
 * file, and otherwise spells out the cells and the sheet.
 */
#include "sheet/xlsx/pivot/pivot_source.h"

#include <gtest/gtest.h>

#include "sheet/model/workbook.h"

namespace tavix {
namespace {

Table table_named(std::string name, RangeRef range, bool header, bool totals) {
  return Table{.name = std::move(name), .range = range, .header_row = header, .totals_row = totals};
}

Workbook source_workbook() {
  Workbook wb;
  wb.sheet_mut(0)->name = "Report";
  wb.sheets.push_back(Shared<Sheet>::make("Data"));
  wb.sheets.push_back(Shared<Sheet>::make("It's"));
  wb.sheets.push_back(Shared<Sheet>::make("Empty"));
  Sheet* data = wb.sheet_mut(1);
  data->put_value(0, 0, Value::text_from_str("Region"));
  // Together with the value in F200 this bounds the open ranges: A:C ends at row 200 and 3:5 ends
  // at column F.
  data->put_value(199, 5, Value::number(1));  // used range A1:F200
  // The totals row is left out of the source: rows 0 to 10 resolve to 0 to 9.
  data->tables.push_back(table_named("Sales", RangeRef::from_corners(0, 0, 10, 3), true, true));
  data->tables.push_back(table_named("Table 1", RangeRef::from_corners(20, 0, 25, 1), true, false));
  data->tables.push_back(table_named("AB12", RangeRef::from_corners(30, 0, 35, 1), true, false));
  data->tables.push_back(table_named("NoHeader", RangeRef::from_corners(40, 0, 45, 1), false, false));
  // A single row marked as both header and totals. Taking the totals row off would leave no rows,
  // so the range is expected unchanged.
  data->tables.push_back(table_named("OnlyTotals", RangeRef::from_corners(50, 0, 50, 1), true, true));
  auto& names = wb.names.mut();
  names.push_back(DefinedName{.name = "Src", .formula = "Data!$A$1:$D$50"});
  // Has the same formula as Src but belongs to sheet 0. Both resolve to the same cells, yet this
  // one is written as a reference and Src by its name.
  names.push_back(DefinedName{.name = "Local", .scope = 0, .formula = "Data!$A$1:$D$50"});
  // Chains of four and of five names, the last naming a range.
  for (int i = 1; i <= 4; ++i) {
    const std::string next = i < 4 ? "=Link_" + std::string(1, char('a' + i)) : "Data!A1:B2";
    names.push_back(DefinedName{.name = "Link_" + std::string(1, char('a' + i - 1)), .formula = next});
  }
  for (int i = 1; i <= 5; ++i) {
    // Deep_a passes through five names and is expected to fail, while Link_a passes through four
    // and resolves, so the pair marks the limit on both sides. These formulas have no equals sign,
    // unlike the links above, and both spellings have to be followed.
    const std::string next = i < 5 ? "Deep_" + std::string(1, char('a' + i)) : "Data!A1:B2";
    names.push_back(DefinedName{.name = "Deep_" + std::string(1, char('a' + i - 1)), .formula = next});
  }
  return wb;
}

TEST(PivotSourceResolution, SourcesAndTheirElements) {
  const Workbook wb = source_workbook();
  struct Case {
    std::string_view text;
    std::optional<RangeRef> range;
    std::size_t sheet;
    std::string_view xml;
  };
  // The second case shows that blanks, a leading equals sign and letter case do not matter, and
  // that the element takes the table's own spelling. "Table 1" and "AB12" are found as tables but
  // are no plain names, so they are written as references.
  const Case cases[] = {
      {"Sales", RangeRef::from_corners(0, 0, 9, 3), 1, R"(<worksheetSource name="Sales"/>)"},
      {" =sales ", RangeRef::from_corners(0, 0, 9, 3), 1, R"(<worksheetSource name="Sales"/>)"},
      {"Table 1", RangeRef::from_corners(20, 0, 25, 1), 1, R"(<worksheetSource ref="A21:B26" sheet="Data"/>)"},
      {"AB12", RangeRef::from_corners(30, 0, 35, 1), 1, R"(<worksheetSource ref="A31:B36" sheet="Data"/>)"},
      {"NoHeader", std::nullopt, 0, ""},
      {"OnlyTotals", RangeRef::from_corners(50, 0, 50, 1), 1, R"(<worksheetSource name="OnlyTotals"/>)"},
      {"=Data!A:C", RangeRef::from_corners(0, 0, 199, 2), 1, R"(<worksheetSource ref="A1:C200" sheet="Data"/>)"},
      {"Data!3:5", RangeRef::from_corners(2, 0, 4, 5), 1, R"(<worksheetSource ref="A3:F5" sheet="Data"/>)"},
      {"'It''s'!A1:B5", RangeRef::from_corners(0, 0, 4, 1), 2, R"(<worksheetSource ref="A1:B5" sheet="It's"/>)"},
      {"A1:D9", RangeRef::from_corners(0, 0, 8, 3), 0, R"(<worksheetSource ref="A1:D9" sheet="Report"/>)"},
      {"$B$2", RangeRef::from_corners(1, 1, 1, 1), 0, R"(<worksheetSource ref="B2" sheet="Report"/>)"},
      {"Src", RangeRef::from_corners(0, 0, 49, 3), 1, R"(<worksheetSource name="Src"/>)"},
      {"Local", RangeRef::from_corners(0, 0, 49, 3), 1, R"(<worksheetSource ref="A1:D50" sheet="Data"/>)"},
      {"Link_a", RangeRef::from_corners(0, 0, 1, 1), 1, R"(<worksheetSource name="Link_a"/>)"},
      {"Deep_a", std::nullopt, 0, ""},
      {"Link_d", RangeRef::from_corners(0, 0, 1, 1), 1, R"(<worksheetSource name="Link_d"/>)"},
      {"Missing!A1:B2", std::nullopt, 0, ""},
      {"Empty!A:A", std::nullopt, 0, ""},
      {"Unknown", std::nullopt, 0, ""},
      {"  = ", std::nullopt, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto source = resolve_pivot_source(wb, c.text, 0);
    ASSERT_EQ(source.has_value(), c.range.has_value());
    // The assertion has made both sides agree, so past this point the case holds a range.
    if (!source) continue;
    EXPECT_EQ(source->range, *c.range);
    EXPECT_EQ(source->sheet, c.sheet);
    EXPECT_EQ(source->source_xml, c.xml);
  }
}

TEST(PivotSourceResolution, SheetNamesAreEscaped) {
  Workbook wb;
  wb.sheet_mut(0)->name = "A&B \"Q\"";
  const auto source = resolve_pivot_source(wb, "A1:B2", 0);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->source_xml, R"(<worksheetSource ref="A1:B2" sheet="A&amp;B &quot;Q&quot;"/>)");
  EXPECT_FALSE(resolve_pivot_source(wb, "A1:B2", 7));  // no such default sheet
}

}  // namespace
}  // namespace tavix
