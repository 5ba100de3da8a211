/*
 * Results are written with write_query_result into the sheet R of a fresh document and read back
 * through the fixture's text, value and format helpers. What is checked is how a column's format
 * follows from its values, how wide columns become, how large the sheet's view grows and what a
 * later, smaller result leaves behind. The last test calls result_cell_input directly, the step
 * that turns one value into the text a cell would be given, or into nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "src/sql/sql.h"
#include "src/sql/tests/sql_fixture.h"

namespace tavix::sql {
namespace {

using namespace testing;
using fonti::ExtValue;

float width_of(const doc::CompositeDocument& doc, uint32_t col) { return doc.find_sheet("R")->column_width(col); }

TEST(QueryResult, ValuesFormatsAndWidths) {
  doc::CompositeDocument doc = document_with({"R"});
  const std::string long_text(100, 'x');
  // Each column is a case of its own, read down the two rows: "interi" holds only integers,
  // "misti" an integer and 3.5, "misto" a date and a number. The second row has an eleventh value
  // with no header above it.
  write_query_result(doc, "R", {"t", "interi", "misti", "date", "ore", "id", "nan", "misto", "bool", "blob"},
                     {{std::string("00123"), int64_t(1), int64_t(1), fonti::ExtDate{2026, 1, 7},
                       fonti::ExtDateTime{2026, 1, 7, 10, 30, 0}, int64_t(5), std::numeric_limits<double>::quiet_NaN(),
                       fonti::ExtDate{2026, 1, 7}, true, fonti::ExtBytes{2048}},
                      {std::string(long_text), int64_t(2), 3.5, fonti::ExtDate{2026, 1, 8}, std::monostate{},
                       std::monostate{}, std::monostate{}, int64_t(3), false, std::monostate{}, std::string("extra")}});
  EXPECT_EQ(text_at(doc, "R", 0, 0), "t");
  EXPECT_EQ(text_at(doc, "R", 1, 0), "00123");
  EXPECT_EQ(value_at(doc, "R", 1, 1).as_number(), 1);
  EXPECT_EQ(format_at(doc, "R", 1, 0), "General");
  EXPECT_EQ(format_at(doc, "R", 2, 1), "#,##0");
  // One fractional value is enough to give the whole column decimals; the integer-only column
  // before it gets none.
  EXPECT_EQ(format_at(doc, "R", 2, 2), "#,##0.00");
  EXPECT_EQ(format_at(doc, "R", 1, 3), "dd/mm/yyyy");
  // 46029 is the day serial of 2026-01-07, and 10:30 adds 10.5 of 24 hours as a fraction of that
  // day.
  EXPECT_EQ(value_at(doc, "R", 1, 4).as_number(), 46029 + 10.5 / 24);
  EXPECT_EQ(format_at(doc, "R", 1, 4), "dd/mm/yyyy hh:mm");
  // NaN has no cell form, so the cell stays empty, and a column without a usable value keeps the
  // General format.
  EXPECT_TRUE(value_at(doc, "R", 1, 6).is_empty());
  EXPECT_EQ(format_at(doc, "R", 1, 6), "General");
  EXPECT_EQ(format_at(doc, "R", 2, 7), "dd/mm/yyyy");  // dates and numbers: the date format on all
  EXPECT_TRUE(value_at(doc, "R", 1, 8).is_bool());
  EXPECT_EQ(text_at(doc, "R", 1, 9), "[2048 byte]");
  EXPECT_TRUE(value_at(doc, "R", 2, 10).is_empty());  // beyond the header: not written
  EXPECT_EQ(width_of(doc, 0), 300);
  EXPECT_EQ(width_of(doc, 3), 93);
  EXPECT_EQ(width_of(doc, 4), 138);
  EXPECT_EQ(width_of(doc, 5), 56);
  const Sheet* s = doc.find_sheet("R");
  EXPECT_TRUE(doc.workbook().styles->get(s->style_id_at(0, 0)).font.bold);
  // The header and two data rows make 3, and the ten headers set the column count: the extra value
  // does not widen the view.
  EXPECT_EQ(doc.blocks[0].sheet()->sheets[0].rows, 3u);
  EXPECT_EQ(doc.blocks[0].sheet()->sheets[0].cols, 10u);
}

TEST(QueryResult, ViewSizesAndClearing) {
  doc::CompositeDocument doc = document_with({"R"});
  write_query_result(doc, "R", {"a", "b"}, {{int64_t(1), int64_t(2)}, {int64_t(3), int64_t(4)}, {int64_t(5), int64_t(6)}});
  EXPECT_EQ(doc.blocks[0].sheet()->sheets[0].rows, 4u);
  // A smaller second result leaves nothing of the first.
  write_query_result(doc, "R", {"c"}, {});
  EXPECT_EQ(text_at(doc, "R", 0, 0), "c");
  EXPECT_TRUE(value_at(doc, "R", 0, 1).is_empty());
  EXPECT_TRUE(value_at(doc, "R", 1, 0).is_empty());
  // A header alone would need one row, yet the view keeps two.
  EXPECT_EQ(doc.blocks[0].sheet()->sheets[0].rows, 2u);
  std::vector<std::string> many;
  std::vector<std::vector<ExtValue>> rows(100, std::vector<ExtValue>{int64_t(1)});
  for (int i = 0; i < 30; ++i) many.push_back("c" + std::to_string(i));
  write_query_result(doc, "R", many, rows);
  // The view stops at 60 rows and 26 columns, though 101 rows and 30 columns were asked for.
  EXPECT_EQ(doc.blocks[0].sheet()->sheets[0].rows, 60u);
  EXPECT_EQ(doc.blocks[0].sheet()->sheets[0].cols, 26u);
  // No columns: only cleared.
  write_query_result(doc, "R", {}, rows);
  EXPECT_FALSE(doc.find_sheet("R")->used_range());
}

TEST(QueryResult, TextsKeepTheirTrailingBlanks) {
  doc::CompositeDocument doc = document_with({"R"});
  write_query_result(doc, "R", {"nome "}, {{std::string("Rossi  ")}, {std::string("a\u00a0")}, {std::string(" b")}});
  EXPECT_EQ(text_at(doc, "R", 0, 0), "nome ");
  EXPECT_EQ(text_at(doc, "R", 1, 0), "Rossi  ");
  EXPECT_EQ(text_at(doc, "R", 2, 0), "a\u00a0");
  EXPECT_EQ(text_at(doc, "R", 3, 0), " b");
}

TEST(QueryResult, CellInputs) {
  EXPECT_EQ(result_cell_input(ExtValue(1234.5)), "1234.5");
  // Large numbers are written out in full digits, without an exponent.
  EXPECT_EQ(result_cell_input(ExtValue(1e21)), "1000000000000000000000");
  EXPECT_EQ(result_cell_input(ExtValue(int64_t(-7))), "-7");
  EXPECT_EQ(result_cell_input(ExtValue(std::numeric_limits<double>::infinity())), std::nullopt);
  // 30 February is not a day of the calendar, so there is no input for it.
  EXPECT_EQ(result_cell_input(ExtValue(fonti::ExtDate{2023, 2, 30})), std::nullopt);
  // The leading apostrophe keeps the text from being entered as a formula.
  EXPECT_EQ(result_cell_input(ExtValue(std::string("=1+1"))), "'=1+1");
}

}  // namespace
}  // namespace tavix::sql
