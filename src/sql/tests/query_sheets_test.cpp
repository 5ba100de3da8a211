/*
 * SQL queries are run over the sheets of a document, with each headered sheet acting as a table,
 * and the result is read back from the target sheet. query_sheets does the whole round: it reads
 * the other sheets, runs the query, writes the result and remembers the query text for the target.
 * run_sheet_query is the middle step alone, and refresh_all_queries repeats the remembered queries
 * in view order. The cases fix which statements are refused, what a failure leaves in place and
 * where reading stops.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/sql/sql.h"
#include "src/sql/tests/sql_fixture.h"

namespace tavix::sql {
namespace {

using namespace testing;

// Every test starts from the same two sheets: Spese with a header and three rows, and an empty Q
// to receive results. One text holds quotes and an SQL statement, to show that cell contents are
// not run as SQL.
class QuerySheets : public ::testing::Test {
 protected:
  void SetUp() override {
    doc = document_with({"Spese", "Q"});
    type_rows(doc, "Spese", {{"Voce", "Importo", "Data"},
                             {"Affitto", "800", "1/5/2026"},
                             {"Luce", "60.5", "1/7/2026"},
                             {"x'); DROP TABLE \"Spese\"; --", "1", ""}});
    // The typed dates are read month first, so 1/5/2026 is 5 January; the format then shows them
    // day first, with a four-digit year.
    doc.run_on_range("Spese", "C2:C3", "home.numberFormat", JsonValue{{"code", "dd/mm/yyyy"}});
  }
  doc::CompositeDocument doc = document_with({});
};

TEST_F(QuerySheets, SelectsFromAHeaderedSheetAndRemembersTheQuery) {
  auto r = query_sheets(doc, "Q", "SELECT * FROM Spese ORDER BY Importo DESC", false);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (QueryOutcome{3, 3, false}));
  EXPECT_EQ(text_at(doc, "Q", 0, 0), "Voce");
  EXPECT_EQ(text_at(doc, "Q", 0, 2), "Data");
  EXPECT_EQ(text_at(doc, "Q", 1, 0), "Affitto");
  EXPECT_EQ(value_at(doc, "Q", 1, 1).as_number(), 800);
  // A cell's text with quotes stays a value.
  EXPECT_EQ(text_at(doc, "Q", 3, 0), "x'); DROP TABLE \"Spese\"; --");
  // Dates shown d/m/yyyy go to SQL as ISO texts and come back as dates.
  EXPECT_EQ(value_at(doc, "Q", 1, 2).as_number(), 46027);  // 2026-01-05
  EXPECT_EQ(format_at(doc, "Q", 1, 2), "dd/mm/yyyy");
  EXPECT_EQ(list_sheet_queries(doc),
            (std::vector<std::pair<std::string, std::string>>{{"Q", "SELECT * FROM Spese ORDER BY Importo DESC"}}));
}

TEST_F(QuerySheets, FailuresLeaveTheSheetAndKeepTheQuery) {
  // A good query comes first, so that Q holds "Affitto" in A2 for the failing ones to leave alone.
  ASSERT_TRUE(query_sheets(doc, "Q", "SELECT Voce FROM Spese", false));
  struct Case {
    const char* sql;
    std::string error;
  };
  const Case cases[] = {
      {"UPDATE Spese SET Importo = 0", "La query non restituisce colonne: usa SELECT"},
      {"SELECT * FROM Spese WHERE Importo > ?", "Wrong number of parameters passed to query. Got 0, needed 1"},
      {"SELECT 1; SELECT 2", "Multiple statements provided"},
      {"SELECT 1; SELEC 2", "near \"SELEC\": syntax error"},
      {"SELECT * FROM Q", "no such table: Q"},
      {"ATTACH DATABASE '/tmp/x.db' AS x", "not authorized"},
      {"PRAGMA writable_schema = 1", "not authorized"},
      {"SELECT load_extension('x')", "not authorized"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    auto r = query_sheets(doc, "Q", c.sql, false);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(text_at(doc, "Q", 1, 0), "Affitto");
    // The failed text replaces the remembered one even though the cells stay as they were.
    EXPECT_EQ(list_sheet_queries(doc).at(0).second, c.sql);
  }
  // The last argument chooses the language of the message.
  EXPECT_EQ(query_sheets(doc, "Q", "UPDATE Spese SET Importo = 0", true).error(),
            "The query returns no columns: use SELECT");
  // A trailing semicolon and blanks are fine; a reading pragma too.
  EXPECT_TRUE(query_sheets(doc, "Q", "SELECT 1 ;  ", false));
  EXPECT_TRUE(query_sheets(doc, "Q", "PRAGMA table_info(Spese)", false));
}

TEST_F(QuerySheets, QuotesAreDoubledInSheetAndColumnNames) {
  doc = document_with({"Q", "Dire \"ciao\""});
  type_rows(doc, "Dire \"ciao\"", {{"col \"a\""}, {"1"}});
  // Without the C++ escapes the names read "col ""a""" and "Dire ""ciao""": SQL doubles a quote
  // inside a quoted name.
  auto r = query_sheets(doc, "Q", "SELECT \"col \"\"a\"\"\" FROM \"Dire \"\"ciao\"\"\"", false);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(text_at(doc, "Q", 0, 0), "col \"a\"");
  EXPECT_EQ(value_at(doc, "Q", 1, 0).as_number(), 1);
}

TEST_F(QuerySheets, ReadsAtMostFiveThousandRows) {
  const char* rows5001 = "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 5001) SELECT n FROM c";
  // The query makes its own rows, so no sheet tables are needed. It yields 5001, one more than is
  // kept, which sets the truncated flag.
  auto cut = run_sheet_query({}, rows5001, false);
  ASSERT_TRUE(cut) << cut.error();
  EXPECT_EQ(cut->rows.size(), 5000u);
  EXPECT_TRUE(cut->truncated);
  auto whole = run_sheet_query(
      {}, "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 5000) SELECT n FROM c", false);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->rows.size(), 5000u);
  // Exactly 5000 rows is a whole result: the flag tells that more rows existed, not that the limit
  // was reached.
  EXPECT_FALSE(whole->truncated);
}

TEST_F(QuerySheets, RefreshAllRunsEveryQueryAndCollectsFailures) {
  // Views: Spese, R1, R2, Q.
  add_sheet(doc, "R1");
  add_sheet(doc, "R2");
  ASSERT_TRUE(query_sheets(doc, "Q", "SELECT count(*) AS n FROM Spese", false));
  ASSERT_TRUE(query_sheets(doc, "R1", "SELECT n FROM Q", false));  // reads the other query sheet
  // This query fails but is still remembered, so the refresh below runs it again and reports it.
  ASSERT_FALSE(query_sheets(doc, "R2", "SELECT * FROM Manca", false));
  // Row index 4 is directly under the header and three data rows, so the count goes from 3 to 4.
  type_rows(doc, "Spese", {{"Acqua", "20"}}, 4, 0);
  auto failures = refresh_all_queries(doc, false);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0], (std::pair<std::string, std::string>{"R2", "no such table: Manca"}));
  EXPECT_EQ(value_at(doc, "Q", 1, 0).as_number(), 4);
  // R1 comes before Q: it read Q before Q was run again.
  EXPECT_EQ(value_at(doc, "R1", 1, 0).as_number(), 3);
}

}  // namespace
}  // namespace tavix::sql
