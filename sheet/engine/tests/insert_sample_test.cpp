// The sales dashboard sample, whose script makes a table with a totals
// row, sparklines and two charts: the insert commands' work as the finished
// workbook shows it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sheet/engine/detail/sample.h"
#include "sheet/engine/queries.h"
#include "sheet/formula/language.h"
#include "sheet/model/json_workbook.h"

namespace tavix {
namespace {

TEST(InsertSample, SalesDashboardHasItsTableChartsAndSparklines) {
  install_default_formula_language();
  std::string warnings;
  const std::optional<Workbook> wb =
      build_sample("sales", [&](std::string_view, std::string_view message) { warnings += std::string(message); });
  ASSERT_TRUE(wb.has_value()) << warnings;
  const Sheet& sheet = *wb->sheet(0);
  auto shown = [&](std::string_view a1) {
    const CellRef c = *parse_cell_ref(a1);
    return cell_display_text(*wb, sheet, c.row, c.col);
  };
  ASSERT_EQ(sheet.tables.size(), 1u);
  const Table& table = sheet.tables[0];
  EXPECT_EQ(table.name, "Sales");
  EXPECT_EQ(table.range.to_a1(), "B4:I11");
  EXPECT_TRUE(table.totals_row);
  EXPECT_EQ(shown("B11"), "Total");
  EXPECT_EQ(sheet.input_text_at(10, 2), "=SUBTOTAL(109,Sales[Q1])");
  EXPECT_EQ(shown("C11"), "$304,820");
  EXPECT_EQ(sheet.input_text_at(10, 7), "=SUBTOTAL(101,Sales[Growth])");
  EXPECT_EQ(sheet.cell_at(10, 8), nullptr);  // Trend: no function, no label
  EXPECT_EQ(shown("C14"), "Online");
  ASSERT_EQ(sheet.sparklines.size(), 6u);
  EXPECT_EQ(sheet.sparklines[0].cell.to_a1(), "I5");
  EXPECT_EQ(sheet.sparklines[0].source, "C5:F5");
  EXPECT_TRUE(sheet.sparklines[0].markers);
  ASSERT_EQ(sheet.charts.size(), 2u);
  const Chart& revenue = sheet.charts[0];
  EXPECT_EQ(revenue.title, "Revenue by Region");
  EXPECT_EQ(revenue.anchor.cell.to_a1(), "K3");
  EXPECT_EQ(revenue.series.size(), 4u);
  EXPECT_EQ(revenue.series[0].name, "Sales!$C$4");
  EXPECT_EQ(revenue.series[0].categories, "Sales!$B$5:$B$10");
  EXPECT_EQ(sheet.charts[1].kind, ChartType::Pie);
  EXPECT_NE(revenue.id, sheet.charts[1].id);
  EXPECT_NE(revenue.id, table.id);

  // What the commands made is written and read back whole.
  auto text = write_workbook_json(*wb);
  ASSERT_TRUE(text.has_value()) << text.error();
  auto back = read_workbook_json(*text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->sheet(0)->tables, sheet.tables);
  EXPECT_EQ(back->sheet(0)->charts, sheet.charts);
  EXPECT_EQ(back->sheet(0)->sparklines, sheet.sparklines);
}

}  // namespace
}  // namespace tavix
