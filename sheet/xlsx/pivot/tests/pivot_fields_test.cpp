/*
 * Parses one hand-written list of cache fields, resolves fields by their position in it, and
 * checks the source column, the date grouping and the notices that come back.
 */
#include "sheet/xlsx/pivot/pivot_fields.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavix {
namespace {

TEST(PivotCacheFields, SourceColumnAndDateGrouping) {
  const auto tree = parse_sheet_xml_tree(
      R"(<cacheFields><cacheField name="Date"/><cacheField name="Total" formula="Price*2"/>)"
      R"(<cacheField name="Region" databaseField="0"/>)"
      R"(<cacheField name="Date2" databaseField="0"><fieldGroup base="0"><rangePr groupBy="months"/></fieldGroup></cacheField>)"
      R"(<cacheField name="Hours" databaseField="0"><fieldGroup base="0"><rangePr groupBy="hours"/></fieldGroup></cacheField>)"
      R"(<cacheField name="Years"><fieldGroup><rangePr groupBy="years"/></fieldGroup></cacheField>)"
      R"(<cacheField name="Loose" databaseField="false"><fieldGroup base="9"><rangePr groupBy="days"/></fieldGroup></cacheField>)"
      R"(<cacheField name="Price" formula="1"/></cacheFields>)");
  ASSERT_TRUE(tree.has_value());
  // The pointers lead into the parsed tree, which therefore has to outlive them.
  std::vector<const SheetXmlElement*> fields;
  for (const SheetXmlElement& f : tree->children) fields.push_back(&f);

  using Result = std::optional<std::pair<std::string, PivotDateGroup>>;
  struct Case {
    std::size_t position;
    Result result;
    std::vector<std::string> notices;
  };
  // A grouped field takes the name of its base, so Date2 at position 3 resolves to Date. Years has
  // no base and keeps its own name. An unknown grouping such as hours loses only the grouping,
  // whereas a calculated field, a field outside the database without a grouping, and a bad base
  // give no result.
  const std::vector<Case> cases{
      {0, std::pair{std::string("Date"), PivotDateGroup::None}, {}},
      {1, std::nullopt, {"calculated PivotTable fields are not supported"}},
      {2, std::nullopt, {"PivotTable field \"Region\" (grouped items) is not supported"}},
      {3, std::pair{std::string("Date"), PivotDateGroup::Months}, {}},
      {4, std::pair{std::string("Date"), PivotDateGroup::None},
       {"PivotTable grouping of \"Hours\" is not supported; the field is ungrouped"}},
      {5, std::pair{std::string("Years"), PivotDateGroup::Years}, {}},
      {6, std::nullopt, {}},  // grouped on a base that does not exist
      {8, std::nullopt, {}},  // past the fields
  };
  for (const Case& c : cases) {
    // Fresh notices for each case, since an earlier one could otherwise suppress a repeat.
    Notices notices;
    EXPECT_EQ(resolve_pivot_cache_field(notices, fields, c.position), c.result) << c.position;
    EXPECT_EQ(notices, c.notices) << c.position;
  }
  // A second calculated field adds no second notice.
  Notices notices;
  // Fields 1 and 7 are both calculated, and their notice names no field, so the second text would
  // be identical.
  resolve_pivot_cache_field(notices, fields, 1);
  resolve_pivot_cache_field(notices, fields, 7);
  EXPECT_EQ(notices.size(), 1u);
}

}  // namespace
}  // namespace tavix
