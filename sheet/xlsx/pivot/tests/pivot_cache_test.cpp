/*
 * Sets up small workbooks with one pivot table each, has the cache built from them and compares
 * field names, records and XML with exact expected text. The usual path is pivot_book, then edits
 * through pivot(), then built; axes, filters and calculated fields must be in place before built
 * runs, because the cache is computed from the table as it stands at that moment. The writing
 * tests go through write_pivot_caches instead, which fills a package, the sheet's relationships
 * and a PivotWriteContext whose queued jobs write_pivot_cache_list later turns into the workbook's
 * list.
 */
#include "sheet/xlsx/pivot/pivot_cache.h"

#include <gtest/gtest.h>

#include "sheet/model/workbook.h"
#include "sheet/xlsx/writers/package_record.h"

namespace tavix {
namespace {

// A workbook whose sheet "Data" holds `rows` from A1 (a null entry is an
// empty cell) and whose sheet "Report" holds one pivot table over it.
struct PivotBook {
  Workbook wb;
  // Looked up afresh on each call, since adding another table to the sheet may move the ones
  // already there; a reference kept across such a push_back could dangle.
  PivotTable& pivot() { return wb.sheet_mut(0)->pivots.front(); }
};

// The report is sheet 0 and its data sheet 1, so a source has to carry the sheet name to reach the
// rows. The default range is longer than the rows the tests pass; the tests give an exact range
// where the extent matters.
PivotBook pivot_book(const std::vector<std::vector<Value>>& rows, std::string source = "Data!A1:C20") {
  PivotBook b;
  b.wb.sheet_mut(0)->name = "Report";
  b.wb.sheets.push_back(Shared<Sheet>::make("Data"));
  Sheet* data = b.wb.sheet_mut(1);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].is_empty()) data->put_value(uint32_t(r), uint32_t(c), rows[r][c]);
  PivotTable p;
  p.source = std::move(source);
  // Row and column count from 0, so the report starts at A3.
  p.anchor = CellRef{2, 0};
  b.wb.sheet_mut(0)->pivots.push_back(std::move(p));
  return b;
}

Value t(std::string_view s) { return Value::text_from_str(s); }
Value n(double d) { return Value::number(d); }
const Value kBlank;

// Reads only the first table of the first sheet. EXPECT is used because ASSERT returns void and
// cannot stand in a function with a result; after a failed build the caller gets an empty cache,
// so a test that indexes into the fields should first assert their number.
PivotCache built(const PivotBook& b) {
  auto cache = build_pivot_cache(b.wb, 0, b.wb.sheet(0)->pivots.front());
  EXPECT_TRUE(cache.has_value());
  return cache ? std::move(*cache) : PivotCache{};
}

std::vector<std::string> field_names(const PivotCache& cache) {
  std::vector<std::string> out;
  for (const CacheField& f : cache.fields) out.push_back(f.name);
  return out;
}

TEST(PivotCacheBuild, HeaderNames) {
  struct Case {
    std::vector<Value> header;
    std::vector<std::string> names;
  };
  // A blank header is named after its column number, and a header that is no text takes its
  // displayed form. Names are trimmed and compared without case, and a repeat keeps its own
  // spelling plus a number that is still free: in the last case X clashes with x, and X2 would
  // clash with x2, so it becomes X3. With x2 before x nothing clashes and both stay.
  const Case cases[] = {
      {{kBlank, kBlank, kBlank}, {"Column1", "Column2", "Column3"}},
      {{t("A"), t("a"), kBlank}, {"A", "a2", "Column3"}},
      {{t("Sales"), t("sales"), t("Sales")}, {"Sales", "sales2", "Sales3"}},
      {{n(2020), Value::boolean(true), Value::error(CellError::NA)}, {"2020", "TRUE", "#N/A"}},
      {{t("  Padded "), t("x2"), t("x")}, {"Padded", "x2", "x"}},
      {{t("x"), t("x2"), t("X")}, {"x", "x2", "X3"}},
  };
  for (const Case& c : cases) {
    // The row of numbers gives the source a data row, so that the header alone is what varies
    // between the cases.
    PivotBook b = pivot_book({c.header, {n(1), n(2), n(3)}}, "Data!A1:C2");
    EXPECT_EQ(field_names(built(b)), c.names);
  }
}

TEST(PivotCacheBuild, DataRowsItemsAndRecords) {
  PivotBook b = pivot_book({{t("Fruit"), t("Qty"), t("Price")},
                            {t("Apple"), n(3), n(1.5)},
                            {kBlank, kBlank, kBlank},
                            {t("apple"), n(4), n(2)},
                            {t("Pear"), kBlank, n(-0.0)}},
                           "Data!A1:C5");
  // Spelled in another case than the header "Qty", so this also checks that source columns are
  // found without regard to case.
  b.pivot().rows.push_back(PivotField{.source_col = "QTY"});
  b.pivot().values.push_back(PivotValue{.source_col = "price"});
  const PivotCache cache = built(b);
  EXPECT_EQ(cache.record_count, 3u);  // the blank row is no record
  ASSERT_EQ(cache.fields.size(), 3u);
  // Text lists its items always, one item for Apple/apple, first spelling kept.
  ASSERT_EQ(cache.fields[0].items.size(), 2u);
  EXPECT_EQ(cache.fields[0].items[0].as_text(), "Apple");
  EXPECT_TRUE(cache.fields[1].list_items);   // a row field
  EXPECT_FALSE(cache.fields[2].list_items);  // numbers used only as values
  // Only the row field has an entry; the value field adds none. Its entry is the position in the
  // cache's fields, and Qty is at 1.
  ASSERT_EQ(cache.axis_fields.size(), 1u);
  EXPECT_EQ(cache.axis_fields[0], std::optional<std::size_t>(1));
  ASSERT_TRUE(cache.records_xml);
  // An x is a position in the field's own item list, and Price, which lists no items, writes its
  // numbers in place. In the last record Pear is item 1, the blank quantity is item 2 after 3 and
  // 4, and negative zero is written as plain 0.
  EXPECT_EQ(*cache.records_xml,
            R"(<r><x v="0"/><x v="0"/><n v="1.5"/></r>)"
            R"(<r><x v="0"/><x v="1"/><n v="2"/></r>)"
            R"(<r><x v="1"/><x v="2"/><n v="0"/></r>)");

  const std::string xml = pivot_cache_definition_xml(cache, "rId1", false);
  // Qty counts three items because the blank is listed as an m element after 3 and 4, and both
  // numbers are whole, hence containsInteger. Price has no containsInteger because of its 1.5, and
  // only its range from 0 to 2 is written, with no count and no items.
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            R"(<pivotCacheDefinition xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
            R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="rId1" )"
            R"(recordCount="3" refreshOnLoad="1" refreshedBy="Tabellium" createdVersion="6" refreshedVersion="6" )"
            R"(minRefreshableVersion="3"><cacheSource type="worksheet"><worksheetSource ref="A1:C5" sheet="Data"/>)"
            R"(</cacheSource><cacheFields count="3"><cacheField name="Fruit" numFmtId="0"><sharedItems count="2">)"
            R"(<s v="Apple"/><s v="Pear"/></sharedItems></cacheField><cacheField name="Qty" numFmtId="0">)"
            R"(<sharedItems containsString="0" containsBlank="1" containsNumber="1" containsInteger="1" )"
            R"(minValue="3" maxValue="4" count="3"><n v="3"/><n v="4"/><m/></sharedItems></cacheField>)"
            R"(<cacheField name="Price" numFmtId="0"><sharedItems containsSemiMixedTypes="0" containsString="0" )"
            R"(containsNumber="1" minValue="0" maxValue="2"/></cacheField></cacheFields></pivotCacheDefinition>)");
}

TEST(PivotCacheBuild, MixedTypesAndLongText) {
  // The text is 256 characters because longText marks texts of more than 255.
  PivotBook b = pivot_book({{t("Mixed")},
                            {n(1)},
                            {t(std::string(256, 'x'))},
                            {Value::boolean(false)},
                            {Value::error(CellError::Div0)}},
                           "Data!A1:A5");
  const std::string xml = pivot_cache_definition_xml(built(b), "rId1", false);
  // The smallest and largest value are both 1 although FALSE is also in the column, so booleans
  // stay out of the number range. All four values differ in type and each is its own item, in
  // source order.
  EXPECT_NE(xml.find(R"(<sharedItems containsMixedTypes="1" containsNumber="1" containsInteger="1" minValue="1" )"
                     R"(maxValue="1" longText="1" count="4"><n v="1"/><s v=")" +
                     std::string(256, 'x') + R"("/><b v="0"/><e v="#DIV/0!"/></sharedItems>)"),
            std::string::npos)
      << xml;
}

TEST(PivotCacheBuild, DateGrouping) {
  // 43831 is 1 Jan 2020, 44197 is 1 Jan 2021.
  const std::vector<std::vector<Value>> rows{{t("Date"), t("Amount")}, {n(43831.5), n(1)}, {n(44197), n(2)}};
  {
    PivotBook b = pivot_book(rows, "Data!A1:B3");
    b.pivot().rows.push_back(PivotField{.source_col = "Date", .date_group = PivotDateGroup::Years});
    const PivotCache cache = built(b);
    ASSERT_EQ(cache.fields.size(), 2u);
    EXPECT_EQ(cache.fields[0].kind, CacheFieldKind::DateGroup);
    EXPECT_EQ(cache.axis_fields[0], std::optional<std::size_t>(0));
    // The range starts on the earliest date's day without its noon and ends on the day after the
    // latest date, 2 January 2021. The first and last items stand for dates outside that range, so
    // two years give four items.
    EXPECT_EQ(cache.fields[0].group_items, (std::vector<std::string>{"<1/1/2020", "2020", "2021", ">1/2/2021"}));
    const std::string xml = pivot_cache_definition_xml(cache, "rId1", false);
    // The shared items keep the exact times, here noon in minDate, while the grouping range below
    // uses whole days. Number format 14 is the built-in short date.
    EXPECT_NE(xml.find(R"(<cacheField name="Date" numFmtId="14"><sharedItems containsSemiMixedTypes="0" )"
                       R"(containsNonDate="0" containsDate="1" containsString="0" minDate="2020-01-01T12:00:00" )"
                       R"(maxDate="2021-01-01T00:00:00"/><fieldGroup base="0"><rangePr groupBy="years" )"
                       R"(startDate="2020-01-01T00:00:00" endDate="2021-01-02T00:00:00"/><groupItems count="4">)"
                       R"(<s v="&lt;1/1/2020"/><s v="2020"/><s v="2021"/><s v="&gt;1/2/2021"/></groupItems>)"
                       R"(</fieldGroup></cacheField>)"),
              std::string::npos)
        << xml;
    ASSERT_TRUE(cache.records_xml);
    // The first 39 characters end just after the first record's amount. The grouped field writes
    // its date in full, not as an item position.
    EXPECT_EQ(cache.records_xml->substr(0, 39), R"(<r><d v="2020-01-01T12:00:00"/><n v="1")");
  }
  {
    // Months and years: the field groups by months under an added "Years".
    PivotBook b = pivot_book(rows, "Data!A1:B3");
    // Both rows name the same column, once in lower case, so the two groupings must land on one
    // source field rather than on two.
    b.pivot().rows.push_back(PivotField{.source_col = "date", .date_group = PivotDateGroup::Years});
    b.pivot().rows.push_back(PivotField{.source_col = "Date", .date_group = PivotDateGroup::Months});
    // The spaces and the leading equals sign are dropped before the formula is written, which
    // leaves Amount*2 in the XML.
    b.pivot().calculated_fields.push_back(PivotCalcField{.name = "Years2x", .formula = " =Amount*2 "});
    const PivotCache cache = built(b);
    // Source columns come first, then the field added for the coarser grouping, then calculated
    // fields. The parent, base and axis positions below depend on this order.
    EXPECT_EQ(field_names(cache), (std::vector<std::string>{"Date", "Amount", "Years", "Years2x"}));
    EXPECT_EQ(cache.fields[0].kind, CacheFieldKind::DateGroupWithParent);
    EXPECT_EQ(cache.fields[0].parent, 2u);
    // The code is the one pivot_group_items takes: 1 is years, 2 quarters, 3 months and 4 days.
    EXPECT_EQ(cache.fields[0].group_by, 3);
    // Twelve months and the two items for dates outside the range.
    EXPECT_EQ(cache.fields[0].group_items.size(), 14u);
    EXPECT_EQ(cache.fields[2].kind, CacheFieldKind::DateGroup);
    EXPECT_EQ(cache.fields[2].base, 0u);
    EXPECT_FALSE(cache.fields[2].is_database);
    // The entries follow the order of the table's rows, not of the cache: the Years row maps to
    // the added field 2 and the Months row to the source field 0.
    EXPECT_EQ(cache.axis_fields, (std::vector<std::optional<std::size_t>>{2, 0}));
    const std::string xml = pivot_cache_definition_xml(cache, "rId1", false);
    EXPECT_NE(xml.find(R"(<fieldGroup par="2" base="0"><rangePr groupBy="months")"), std::string::npos);
    // The added field carries no shared items of its own, only a base that points back to the
    // dates in field 0. It is marked as no database field because the source has no such column.
    EXPECT_NE(xml.find(R"(<cacheField name="Years" numFmtId="14" databaseField="0"><fieldGroup base="0">)"),
              std::string::npos);
    EXPECT_NE(xml.find(R"(<cacheField name="Years2x" numFmtId="0" formula="Amount*2" databaseField="0">)"
                       R"(</cacheField>)"),
              std::string::npos);
  }
  {
    // A text among the dates: no grouping, the field maps to the plain field.
    std::vector<std::vector<Value>> with_text = rows;
    with_text.push_back({t("soon"), n(3)});
    PivotBook b = pivot_book(with_text, "Data!A1:B4");
    b.pivot().rows.push_back(PivotField{.source_col = "Date", .date_group = PivotDateGroup::Months});
    const PivotCache cache = built(b);
    EXPECT_EQ(cache.fields.size(), 2u);
    EXPECT_EQ(cache.fields[0].kind, CacheFieldKind::Plain);
    // Its items are listed because it still stands on the row axis, even though the grouping was
    // given up.
    EXPECT_TRUE(cache.fields[0].list_items);
    EXPECT_EQ(cache.axis_fields[0], std::optional<std::size_t>(0));
  }
  {
    // A negative serial is no date: not grouped.
    PivotBook b = pivot_book({{t("Date")}, {n(-5)}, {n(10)}}, "Data!A1:A3");
    // The 10 beside it would pass as a date, but a single value that does not is enough to leave
    // the whole column ungrouped.
    b.pivot().rows.push_back(PivotField{.source_col = "Date", .date_group = PivotDateGroup::Days});
    EXPECT_EQ(built(b).fields[0].kind, CacheFieldKind::Plain);
  }
}

TEST(PivotCacheBuild, GroupItems) {
  const auto days = pivot_group_items(4, 43831, 43832, false);
  // 366 days, 29 February included, and one item at each end for dates outside the range. Since
  // item 0 is the lower end, a day's position is its number in the year: 31 days of January plus
  // 29 make 60.
  ASSERT_EQ(days.size(), 368u);
  EXPECT_EQ(days[1], "1-Jan");
  EXPECT_EQ(days[60], "29-Feb");
  EXPECT_EQ(days[366], "31-Dec");
  // All four quarters are listed although the range covers only two days of January; the bounds
  // change just the two outer items.
  EXPECT_EQ(pivot_group_items(2, 43831, 43832, false),
            (std::vector<std::string>{"<1/1/2020", "Qtr1", "Qtr2", "Qtr3", "Qtr4", ">1/2/2020"}));
  // Bounds that are no dates fall back to General number text.
  EXPECT_EQ(pivot_group_items(1, -3, 1e9, false),
            (std::vector<std::string>{"<-3", "1900", ">1000000000"}));
}

TEST(PivotCacheBuild, CalculatedFieldsAndFilters) {
  PivotBook b = pivot_book({{t("Region"), t("Sales"), t("Units")}, {t("East"), n(1), n(7)}}, "Data!A1:C2");
  // Only Double survives. Sales is already the name of a source column, the third has a blank
  // name, and the last has nothing left once its equals sign and spaces are removed.
  b.pivot().calculated_fields = {{"Sales", "=Units*2"}, {"Double", "=Sales*2"}, {" ", "=1"}, {"Empty", " = "}};
  b.pivot().filters.push_back(PivotFilter{.source_col = "units"});
  const PivotCache cache = built(b);
  EXPECT_EQ(field_names(cache), (std::vector<std::string>{"Region", "Sales", "Units", "Double"}));
  EXPECT_EQ(cache.fields[3].formula, std::optional<std::string>("Sales*2"));
  EXPECT_TRUE(cache.fields[2].list_items);  // a page field lists its items
  // Being used in a formula does not make a numeric field list its items.
  EXPECT_FALSE(cache.fields[1].list_items);
}

TEST(PivotCacheBuild, RecordLimitAndSkips) {
  // The limit is on records times fields: 2,000,000 values fit, while 1,000,001 records of two
  // fields make 2,000,002 and do not.
  EXPECT_TRUE(pivot_records_fit(1'000'000, 2));
  EXPECT_FALSE(pivot_records_fit(1'000'001, 2));
  EXPECT_TRUE(pivot_records_fit(2'000'000, 1));
  EXPECT_FALSE(pivot_records_fit(UINT64_MAX / 2, 3));  // the product overflows

  // The builder is called directly in these two cases because built counts a refusal as a test
  // failure.
  PivotBook unknown = pivot_book({{t("A")}}, "Nowhere!A1:B2");
  EXPECT_EQ(build_pivot_cache(unknown.wb, 0, unknown.pivot()).error(), PivotSkip::UnknownSource);
  // The named range counts, not the filled cells: the sheet holds a single value, yet ten columns
  // of 1,000,001 rows are refused. This is a stricter outcome than a cache without records, which
  // LargeSourceWithoutRecords covers.
  PivotBook huge = pivot_book({{t("A")}}, "Data!A1:J1000001");
  EXPECT_EQ(build_pivot_cache(huge.wb, 0, huge.pivot()).error(), PivotSkip::SourceTooLarge);
}

TEST(PivotCacheBuild, WritesPartsAndNamesWhatItLeftOut) {
  PivotBook b = pivot_book({{t("Region"), t("Sales")}, {t("East"), n(1)}}, "Data!A1:B2");
  PivotTable lost;
  lost.name = "Lost";
  lost.source = "Gone!A1:B2";
  b.wb.sheet_mut(0)->pivots.push_back(lost);
  // A copy of the first table after the lost one, so that positions on the sheet and part numbers
  // drift apart.
  b.wb.sheet_mut(0)->pivots.push_back(b.pivot());

  PivotWriteContext context;
  XlsxPackage package;
  RelationshipList sheet_rels;
  Notices notices;
  write_pivot_caches(context, b.wb, 0, package, sheet_rels, &notices);
  EXPECT_EQ(notices, (Notices{"PivotTable \"Lost\" on sheet \"Report\" was saved as plain cells: its source "
                              "\"Gone!A1:B2\" cannot be found"}));
  std::vector<std::string> names;
  for (const auto& [name, bytes] : package.parts) names.push_back(name);
  // Both written tables have the same source, yet each gets a cache of its own. The table
  // definition parts are absent because only their relationships are written at this stage; the
  // definitions follow from the queued jobs.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels", "xl/pivotCache/pivotCacheRecords1.xml",
                       "xl/pivotCache/pivotCacheDefinition1.xml", "xl/pivotTables/_rels/pivotTable1.xml.rels",
                       "xl/pivotCache/_rels/pivotCacheDefinition2.xml.rels", "xl/pivotCache/pivotCacheRecords2.xml",
                       "xl/pivotCache/pivotCacheDefinition2.xml", "xl/pivotTables/_rels/pivotTable2.xml.rels"}));
  ASSERT_EQ(context.jobs.size(), 2u);
  // The job keeps the table's position among the sheet's tables, 2, while its part number counts
  // only the tables that were written, so the lost one leaves no gap in the file names.
  EXPECT_EQ(context.jobs[1].table, 2u);
  EXPECT_EQ(context.jobs[1].part, "xl/pivotTables/pivotTable2.xml");
  ASSERT_EQ(sheet_rels.size(), 2u);
  EXPECT_EQ(sheet_rels[1].target, "../pivotTables/pivotTable2.xml");
  EXPECT_EQ(package.parts[1].second,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            R"(<pivotCacheRecords xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
            R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" count="1">)"
            R"(<r><x v="0"/><n v="1"/></r></pivotCacheRecords>)");

  // Three relationships exist already, so the caches take rId4 and rId5, while cacheId counts from
  // 1 on its own.
  RelationshipList workbook_rels(3);
  EXPECT_EQ(write_pivot_cache_list(context, workbook_rels),
            R"(<pivotCaches><pivotCache cacheId="1" r:id="rId4"/><pivotCache cacheId="2" r:id="rId5"/></pivotCaches>)");
  // With no jobs the result is empty text rather than an empty pivotCaches element.
  EXPECT_EQ(write_pivot_cache_list(PivotWriteContext{}, workbook_rels), "");
}

TEST(PivotCacheBuild, LargeSourceWithoutRecords) {
  // 1,000,001 data rows and two columns: the cache is written without
  // records, and the pivot table part is still queued.
  PivotBook b = pivot_book({{t("Key"), t("Amount")}, {t("k"), n(0)}}, "Data!A1:B1000002");
  Sheet* data = b.wb.sheet_mut(1);
  // Rows count from 0, so these fill sheet rows 3 to 1,000,002; with row 2 from above that makes
  // 1,000,001 records. The key is blank in all of them, but a row with any value still counts as a
  // record.
  for (uint32_t r = 2; r <= 1'000'001; ++r) data->put_value(r, 1, n(r % 7));
  PivotWriteContext context;
  XlsxPackage package;
  RelationshipList sheet_rels;
  // Passing null for the notices is allowed.
  write_pivot_caches(context, b.wb, 0, package, sheet_rels, nullptr);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : package.parts) names.push_back(name);
  // With no records part the cache definition has nothing to point to, so its relationships part
  // is left out too.
  EXPECT_EQ(names, (std::vector<std::string>{"xl/pivotCache/pivotCacheDefinition1.xml",
                                             "xl/pivotTables/_rels/pivotTable1.xml.rels"}));
  // The match starts at the end of the namespace declaration, so it also proves that no r:id
  // stands before saveData.
  EXPECT_NE(package.parts[0].second.find(R"(relationships" saveData="0" refreshOnLoad="1")"), std::string::npos);
  ASSERT_EQ(context.jobs.size(), 1u);
  EXPECT_EQ(context.jobs[0].cache.record_count, 1'000'001u);
}

}  // namespace
}  // namespace tavix
