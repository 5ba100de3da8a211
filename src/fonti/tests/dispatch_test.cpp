/*
 * Checks how a described source becomes SQL, rows, a table list or a job result. The SQL texts are
 * compared without a database; the fetching, listing and job tests run on SQLite files that
 * SqliteFile builds from a script. The trailing bool picks the language of messages, false for
 * Italian and true for English, and errors are compared word for word, so rewording one means
 * changing it here too.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/fonti/connectors.h"
#include "src/fonti/tests/sqlite_fixture.h"

namespace tavix::fonti {
namespace {

using testing::SqliteFile;

Source with(SourceKind kind, std::string table, std::string query = {}) {
  Source s;
  s.kind = kind;
  s.table = std::move(table);
  s.query = std::move(query);
  return s;
}

// A source reading `table` of the SQLite file `db`.
Source sqlite_table(const SqliteFile& db, std::string table = {}) {
  Source s = with(SourceKind::Sqlite, std::move(table));
  s.file = db.path();
  return s;
}

// The row clause asks for one row beyond the limit, so 20 becomes 21 and 20000 becomes 20001; that
// spare row lets the fetch tell a cut table from one that just fits. A non-blank query wins over
// the table and gets no row clause.
TEST(SourceReadSql, QuotesByKindAndAddsTheRowClause) {
  struct Case {
    const char* name;
    Source source;
    std::size_t limit;
    std::string want;
  };
  // Semicolons go in one pass: "SELECT 1 ; ;" loses its last run and the space before it, and
  // keeps the earlier semicolon. SQL Server and Oracle names split into schema and table at the
  // first dot, while MySQL and SQLite quote the whole name. Just the dialect's own closing quote
  // is doubled, so "]" becomes "]]" for SQL Server and stays single for Oracle.
  const Case cases[] = {
      {"query with two semicolons", with(SourceKind::MySql, "t", " SELECT 1 ;; "), 20, "SELECT 1"},
      {"only the last run of semicolons", with(SourceKind::MySql, "t", "SELECT 1 ; ;"), 20, "SELECT 1 ;"},
      {"a lone semicolon is no query", with(SourceKind::Sqlite, "t", ";"), 20, "SELECT * FROM \"t\" LIMIT 21"},
      {"blank query, mysql table", with(SourceKind::MySql, "Ordini", "   "), 20, "SELECT * FROM `Ordini` LIMIT 21"},
      {"mysql backquote doubled", with(SourceKind::MySql, "a`b.c"), 20, "SELECT * FROM `a``b.c` LIMIT 21"},
      {"sqlserver split at first dot", with(SourceKind::SqlServer, "sales.2024.q1"), 20000,
       "SELECT TOP 20001 * FROM [sales].[2024.q1]"},
      {"sqlserver bracket doubled", with(SourceKind::SqlServer, "dbo.Order]s"), 20,
       "SELECT TOP 21 * FROM [dbo].[Order]]s]"},
      {"oracle", with(SourceKind::Oracle, "dbo.Order]s"), 20, "SELECT * FROM \"dbo\".\"Order]s\" WHERE ROWNUM <= 21"},
      {"sqlite no split, quote doubled", with(SourceKind::Sqlite, " a.b\"c "), 20,
       "SELECT * FROM \"a.b\"\"c\" LIMIT 21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto sql = source_read_sql(c.source, c.limit, false);
    ASSERT_TRUE(sql) << sql.error();
    EXPECT_EQ(*sql, c.want);
  }
  // A query of semicolons and spaces counts as empty, so with a blank table nothing is left to
  // read.
  auto none = source_read_sql(with(SourceKind::MySql, "  ", " ; "), 20, false);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "Scegli una tabella o scrivi una query.");
  EXPECT_EQ(source_read_sql(with(SourceKind::MySql, ""), 20, true).error(), "Choose a table or write a query.");
}

TEST(SourceDispatch, CutsRowsAndSetsTruncated) {
  // The recursive part counts from 1 to 21, giving t one row more than the preview limit and u
  // exactly the limit: the two sides of the boundary.
  SqliteFile db(
      "CREATE TABLE t(n); WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 21) "
      "INSERT INTO t SELECT n FROM c; CREATE TABLE u(n); INSERT INTO u SELECT n FROM t WHERE n <= 20;");
  Source s = sqlite_table(db, "t");
  auto cut = fetch_source_table(s, "", kPreviewRowLimit, false);
  ASSERT_TRUE(cut) << cut.error();
  EXPECT_EQ(cut->rows.size(), 20u);
  EXPECT_TRUE(cut->truncated);
  // The last row kept is 20, so the spare row 21 is dropped and not shown.
  EXPECT_EQ(cut->rows.back().at(0), ExtValue(int64_t(20)));
  s.table = "u";
  auto whole = fetch_source_table(s, "", kPreviewRowLimit, false);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->rows.size(), 20u);
  EXPECT_FALSE(whole->truncated);

  // The query takes precedence over table u. Had the first call created x, SQLite would reject the
  // repeat below with a different error.
  s.query = "CREATE TABLE x(a)";
  auto no_columns = fetch_source_table(s, "", kPreviewRowLimit, false);
  ASSERT_FALSE(no_columns);
  EXPECT_EQ(no_columns.error(), "La query non restituisce colonne: usa SELECT");
  EXPECT_EQ(fetch_source_table(s, "", 20, true).error(), "The query returns no columns: use SELECT");
}

// Order ignores ASCII case: byte order would put "B " before "b". The trailing space keeps "b" and
// "B " two distinct tables.
TEST(SourceDispatch, SortsTheTableListAndDropsExactDuplicates) {
  SqliteFile db("CREATE TABLE b(x); CREATE TABLE \"A\"(x); CREATE TABLE \"B \"(x); CREATE TABLE \"\u00c9t\u00e9\"(x);");
  Source s = sqlite_table(db);
  auto names = list_source_tables(s, "", false);
  ASSERT_TRUE(names) << names.error();
  EXPECT_EQ(*names, (std::vector<std::string>{"A", "b", "B ", "\u00c9t\u00e9"}));
}

// The platform refusal comes last: a missing connection text is reported first, then, for a fetch,
// a missing table, so each message names what the user can still fill in.
TEST(SourceDispatch, RefusesOdbcAndAccessAfterTheChecks) {
  Source odbc;
  odbc.kind = SourceKind::Odbc;
  EXPECT_EQ(list_source_tables(odbc, "", false).error(), "Scrivi il nome DSN o la stringa di connessione.");
  odbc.server = "DSN=x";
  EXPECT_EQ(list_source_tables(odbc, "", false).error(), "Le fonti ODBC si usano solo su Windows.");
  EXPECT_EQ(fetch_source_table(odbc, "", 20, false).error(), "Scegli una tabella o scrivi una query.");
  odbc.table = "t";
  EXPECT_EQ(fetch_source_table(odbc, "", 20, true).error(), "ODBC sources can only be used on Windows.");
}

TEST(SourceJob, SendsExactlyOneResultThenAsksForARedraw) {
  SqliteFile db("CREATE TABLE t(a); INSERT INTO t VALUES ('x');");
  Source s = sqlite_table(db, "t");
  struct Case {
    SourceJob job;
    std::size_t limit;
  };
  for (const Case& c : {Case{ListTablesJob{}, 0}, Case{PreviewJob{}, 20}, Case{ImportJob{}, 20000},
                        Case{RefreshJob{"Foglio1"}, 20000}}) {
    EXPECT_EQ(source_job_row_limit(c.job), c.limit);
    std::vector<SourceJobResult> sent;
    std::vector<std::string> order;
    // The body runs on the calling thread and is expected to have finished on return, since the
    // callbacks write to this iteration's locals by reference. The result must go out before the
    // redraw request, or the redraw could find nothing new to show.
    source_job_body(SourceJobRecord{c.job, s, "", false,
                                    [&](SourceJobResult r) {
                                      sent.push_back(std::move(r));
                                      order.push_back("send");
                                    },
                                    [&] { order.push_back("redraw"); }});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(order, (std::vector<std::string>{"send", "redraw"}));
    // Listing yields names, the other jobs a table; std::get throws if a SourceFailed arrived
    // instead.
    if (std::holds_alternative<ListTablesJob>(c.job)) {
      EXPECT_EQ(std::get<SourceTables>(sent[0]).names, (std::vector<std::string>{"t"}));
    } else {
      EXPECT_EQ(std::get<ExtTable>(sent[0]).rows, (std::vector<std::vector<ExtValue>>{{std::string("x")}}));
    }
  }
  // A failure comes back as a result value like any other. SQLite by default creates a missing
  // file on opening, so the absence has to be reported explicitly.
  s.file = db.path() + ".none";
  SourceJobResult failed = run_source_job(PreviewJob{}, s, "", false);
  EXPECT_EQ(std::get<SourceFailed>(failed).message, "Il file " + s.file + " non esiste.");
}

}  // namespace
}  // namespace tavix::fonti
