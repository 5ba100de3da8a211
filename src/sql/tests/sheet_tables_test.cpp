/*
 * Sheets are turned into SQL tables by collect_sheet_tables, and the tests look at the names,
 * columns and rows that come out. The first row of a sheet's used area is either taken as a header
 * or kept as data, and that decision sets both the column names and the row count. Cell values are
 * checked in the table and through sql_value_of_cell, which must agree. A sheet with too large a
 * used area makes the whole collection fail, unless it is the excluded one.
 */
#include <gtest/gtest.h>

#include "src/sql/sql.h"
#include "src/sql/tests/sql_fixture.h"

namespace tavix::sql {
namespace {

using namespace testing;

// The result points into the given vector, so that vector must outlive it. A missing name records
// a failure without stopping the test, and the static empty table keeps the returned reference
// valid.
const SheetTable& only_table(const std::vector<SheetTable>& tables, std::string_view name) {
  for (const SheetTable& t : tables)
    if (t.name == name) return t;
  ADD_FAILURE() << "no table " << name;
  static const SheetTable none;
  return none;
}

TEST(SheetTables, HeaderDecisionAndColumnNames) {
  doc::CompositeDocument doc =
      document_with({"Clienti", "Anni", "Spazi", "Doppi", "Spostato", "Vuoto", "Riepilogo"});
  // The header cell left empty takes its column letter, B, and the blanks around "Totale" are cut.
  type_rows(doc, "Clienti", {{"Cliente", "", " Totale "}, {"Rossi", "x", "10"}});
  // A number in the first row makes it data, so the columns are named by letter and both rows are
  // kept.
  type_rows(doc, "Anni", {{"Anno", "2026"}, {"a", "1"}});
  // The leading apostrophe enters the blanks as text instead of leaving the cell empty.
  type_rows(doc, "Spazi", {{"'  ", "'   "}, {"1", "2"}});
  // Names clash without regard to case, and a clash adds the column letter. NOME becomes NOME_B,
  // which nome_b then clashes with in turn, giving nome_b_C.
  type_rows(doc, "Doppi", {{"Nome", "NOME", "nome_b"}, {"1", "2", "3"}});
  // The texts start at C5, and the letters used as names are those of the sheet, C and D, not
  // counted from the area's own first column.
  type_rows(doc, "Spostato", {{"1", "2"}}, 4, 2);
  type_rows(doc, "Riepilogo", {{"y"}});
  auto tables = collect_sheet_tables(doc, "riepilogo", false);
  ASSERT_TRUE(tables) << tables.error();
  std::vector<std::string> names;
  for (const SheetTable& t : *tables) names.push_back(t.name);
  // Workbook order; the empty sheet and the excluded one (exact case) left out.
  EXPECT_EQ(names, (std::vector<std::string>{"Clienti", "Anni", "Spazi", "Doppi", "Spostato", "Riepilogo"}));

  const SheetTable& clienti = only_table(*tables, "Clienti");
  EXPECT_EQ(clienti.columns, (std::vector<std::string>{"Cliente", "B", "Totale"}));
  ASSERT_EQ(clienti.rows.size(), 1u);
  EXPECT_EQ(clienti.rows[0], (std::vector<SqlValue>{std::string("Rossi"), std::string("x"), 10.0}));

  const SheetTable& anni = only_table(*tables, "Anni");
  EXPECT_EQ(anni.columns, (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(anni.rows.size(), 2u);
  EXPECT_EQ(anni.rows[0], (std::vector<SqlValue>{std::string("Anno"), 2026.0}));

  EXPECT_EQ(only_table(*tables, "Spazi").columns, (std::vector<std::string>{"A", "B"}));
  // A first row of blank texts is data, and its blank cells are NULLs: the
  // row is dropped.
  EXPECT_EQ(only_table(*tables, "Spazi").rows.size(), 1u);
  EXPECT_EQ(only_table(*tables, "Doppi").columns, (std::vector<std::string>{"Nome", "NOME_B", "nome_b_C"}));
  EXPECT_EQ(only_table(*tables, "Spostato").columns, (std::vector<std::string>{"C", "D"}));
}

TEST(SheetTables, CellValues) {
  doc::CompositeDocument doc = document_with({"Dati"});
  type_rows(doc, "Dati", {{"Cosa", "Valore"},
                          {"vero", "TRUE"},
                          {"falso", "FALSE"},
                          {"data", "1/7/2026"},
                          {"data corta", "1/7/2026"},
                          {"testo", "' con blank"},
                          {"", "#N/A"},
                          {"", "'  "}});
  // With a two-digit year the date does not become an ISO text; it stays a plain number.
  doc.run_on_range("Dati", "B5", "home.numberFormat", JsonValue{{"code", "dd/mm/yy"}});
  doc.run_on_range("Dati", "B4", "home.numberFormat", JsonValue{{"code", "dd/mm/yyyy"}});
  auto tables = collect_sheet_tables(doc, "", false);
  ASSERT_TRUE(tables);
  const SheetTable& t = only_table(*tables, "Dati");
  ASSERT_EQ(t.rows.size(), 5u);  // the rows of only an error and a blank text are not kept
  EXPECT_EQ(t.rows[0][1], SqlValue(int64_t(1)));
  EXPECT_EQ(t.rows[1][1], SqlValue(int64_t(0)));
  EXPECT_EQ(t.rows[2][1], SqlValue(std::string("2026-01-07")));
  EXPECT_TRUE(std::holds_alternative<double>(t.rows[3][1]));  // shown 07/01/26: a number
  EXPECT_EQ(t.rows[4][1], SqlValue(std::string(" con blank")));
  // The table holds, cell for cell, what the one-cell conversion gives.
  for (uint32_t r = 1; r <= 5; ++r) {
    for (uint32_t c = 0; c <= 1; ++c) {
      SCOPED_TRACE(::testing::Message() << "row " << r << " column " << c);
      // Sheet row 1 is table row 0, because the header takes sheet row 0 and the two dropped rows
      // come after these five.
      EXPECT_EQ(t.rows[r - 1][c], sql_value_of_cell(doc, "Dati", r, c));
    }
  }
  // This lookup finds the sheet in another case, and an unknown sheet gives the default value
  // rather than an error.
  EXPECT_EQ(sql_value_of_cell(doc, "dati", 3, 1), SqlValue(std::string("2026-01-07")));
  EXPECT_EQ(sql_value_of_cell(doc, "nessuno", 3, 1), SqlValue());
  EXPECT_EQ(quote_column_name("a\"b"), "\"a\"\"b\"");
}

TEST(SheetTables, RefusesAnAreaTooLargeToRead) {
  doc::CompositeDocument doc = document_with({"Dati", "Grande"});
  type_rows(doc, "Grande", {{"x"}});
  // One cell in the last row and column stretches the used area to 1048576 by 16384 cells, the
  // 17179869184 in the message.
  ASSERT_TRUE(doc.set_cell("Grande", 1048575, 16383, "1"));
  auto tables = collect_sheet_tables(doc, "", false);
  ASSERT_FALSE(tables);
  EXPECT_EQ(tables.error(),
            "Il foglio Grande è troppo grande per le query SQL: la sua area usata ha 17179869184 celle, se ne leggono al "
            "massimo 2000000.");
  // Not when that sheet is the excluded one.
  EXPECT_TRUE(collect_sheet_tables(doc, "Grande", true));
}

}  // namespace
}  // namespace tavix::sql
