/*
 * Runs the SQLite connector on real database files that SqliteFile makes from a script. Listing
 * and fetching are mostly called directly; one test goes through fetch_source_table, which writes
 * the SELECT itself from a table name. Each test makes its own files, so none depends on what
 * another left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "src/fonti/connectors.h"
#include "src/fonti/tests/sqlite_fixture.h"

namespace tavix::fonti {
namespace {

using testing::SqliteFile;

// The path is passed on as given, so a test can add blanks around it to check trimming.
Source sqlite_source(const std::string& path) {
  Source s;
  s.kind = SourceKind::Sqlite;
  s.file = path;
  return s;
}

// SqliteLog and sqlitexlog are ordinary tables, left out because their L and x fill the place of
// the pattern's \"_\".
TEST(SqliteSource, ListsTablesAndViewsButNotSystemLikeNames) {
  SqliteFile db(
      "CREATE TABLE Ordini(a); CREATE VIEW v AS SELECT 1; CREATE TABLE SqliteLog(x); CREATE TABLE sqlitexlog(x);"
      "CREATE TABLE clienti(id INTEGER PRIMARY KEY AUTOINCREMENT);");
  ASSERT_EQ(db.error(), "");
  auto names = sqlite_list_tables(sqlite_source("  " + db.path() + "  "));
  ASSERT_TRUE(names) << names.error();
  // sqlite_sequence (AUTOINCREMENT) and anything like "sqlite_" in any case
  // is left out; the pattern's "_" is any one character.
  std::sort(names->begin(), names->end());
  // Sorting goes by byte value, which puts the capital O before the small letters.
  EXPECT_EQ(*names, (std::vector<std::string>{"Ordini", "clienti", "v"}));

  // A database without tables is a success with an empty list, not an error.
  SqliteFile empty("");
  auto none = sqlite_list_tables(sqlite_source(empty.path()));
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->empty());
}

// Column v has no declared type, so SQLite keeps each value in the storage class it was inserted
// with. Text in year-month-day form becomes a date, without a time part at midnight, while
// \"01/03/2024\" stays text. In x'C328' the byte 28 cannot follow C3 in UTF-8, so that cell
// becomes null.
TEST(SqliteSource, ConvertsEachStorageClass) {
  SqliteFile db(
      "CREATE TABLE t(v);"
      "INSERT INTO t VALUES (NULL), (42), (2.5), ('testo'), ('2024-03-01 08:00:00'), ('2024-03-01 00:00'),"
      "('01/03/2024'), (zeroblob(1000)), (CAST(x'C328' AS TEXT));");
  ASSERT_EQ(db.error(), "");
  auto table = sqlite_fetch(sqlite_source(db.path()), "SELECT v FROM t", 100);
  ASSERT_TRUE(table) << table.error();
  std::vector<ExtValue> got;
  for (const auto& row : table->rows) got.push_back(row.at(0));
  const std::vector<ExtValue> want = {std::monostate{},
                                      int64_t(42),
                                      2.5,
                                      std::string("testo"),
                                      ExtDateTime{2024, 3, 1, 8, 0, 0},
                                      ExtDate{2024, 3, 1},
                                      std::string("01/03/2024"),
                                      ExtBytes{1000},
                                      std::monostate{}};  // not UTF-8: unreadable
  EXPECT_EQ(got, want);
  EXPECT_EQ(table->columns, (std::vector<std::string>{"v"}));
}

// The script fills in 1 to 50, and a limit of 20 returns 21 rows. The truncated flag stays false
// at this level, so the extra row is the only sign that there is more.
TEST(SqliteSource, ReadsAtMostOneRowPastTheLimit) {
  SqliteFile db("CREATE TABLE t(n); WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 50) "
                "INSERT INTO t SELECT n FROM c;");
  auto table = sqlite_fetch(sqlite_source(db.path()), "SELECT n FROM t", 20);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->rows.size(), 21u);
  EXPECT_FALSE(table->truncated);
}

TEST(SqliteSource, Failures) {
  SqliteFile db("CREATE TABLE t(a, b); INSERT INTO t VALUES (1, 2);");
  const Source s = sqlite_source(db.path());
  // Nothing is bound to the placeholder, so the statement is refused with the counts of given and
  // needed parameters.
  auto params = sqlite_fetch(s, "SELECT ?", 20);
  ASSERT_FALSE(params);
  EXPECT_EQ(params.error(), "Wrong number of parameters passed to query. Got 0, needed 1");
  auto syntax = sqlite_fetch(s, "SELEC 1", 20);
  ASSERT_FALSE(syntax);
  EXPECT_NE(syntax.error().find("syntax error"), std::string::npos) << syntax.error();
  auto missing = sqlite_fetch(s, "SELECT * FROM nessuna", 20);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("no such table"), std::string::npos) << missing.error();
  // A second statement is refused, but blanks, comments and stray semicolons after the first are
  // not one, as the trailing case below shows.
  auto two = sqlite_fetch(s, "SELECT 1; SELECT 2", 20);
  ASSERT_FALSE(two);
  EXPECT_EQ(two.error(), "Multiple statements provided");
  auto trailing = sqlite_fetch(s, "SELECT a FROM t; -- fine\n ;", 20);
  ASSERT_TRUE(trailing) << trailing.error();

  // A file that is not a database opens, then fails at its first statement.
  const std::string junk = db.path() + ".junk";
  std::ofstream(junk) << std::string(4096, 'j');
  auto bad = sqlite_fetch(sqlite_source(junk), "SELECT 1 FROM sqlite_master", 20);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("not a database"), std::string::npos) << bad.error();
  std::filesystem::remove(junk);
}

// The script doubles the quote inside the name, while s.table holds the plain name a.b\"c. The
// generated SELECT has to quote it as one identifier, or the dot would split it into schema and
// table.
TEST(SqliteSource, ReadsATableWhoseNameHoldsQuotesAndDots) {
  SqliteFile db("CREATE TABLE \"a.b\"\"c\" (x); INSERT INTO \"a.b\"\"c\" VALUES (3);");
  ASSERT_EQ(db.error(), "");
  Source s = sqlite_source(db.path());
  s.table = "a.b\"c";
  auto table = fetch_source_table(s, "", kImportRowLimit, false);
  ASSERT_TRUE(table) << table.error();
  EXPECT_EQ(table->rows, (std::vector<std::vector<ExtValue>>{{int64_t(3)}}));
}

// The file's time and size are noted after the setup connection has closed, then compared once
// both DELETE forms have been tried.
TEST(SqliteSource, NeverWritesTheFile) {
  SqliteFile db("CREATE TABLE t(a); INSERT INTO t VALUES (1);");
  const auto before = std::filesystem::last_write_time(db.path());
  const auto size = std::filesystem::file_size(db.path());
  // No result columns: the statement is never run.
  auto update = sqlite_fetch(sqlite_source(db.path()), "DELETE FROM t", 20);
  ASSERT_TRUE(update);
  EXPECT_TRUE(update->columns.empty());
  // A write with a result is refused by the read-only connection.
  auto returning = sqlite_fetch(sqlite_source(db.path()), "DELETE FROM t RETURNING a", 20);
  ASSERT_FALSE(returning);
  EXPECT_NE(returning.error().find("readonly"), std::string::npos) << returning.error();
  EXPECT_EQ(std::filesystem::last_write_time(db.path()), before);
  EXPECT_EQ(std::filesystem::file_size(db.path()), size);
  // Counting the rows shows that the content survived too, which an unchanged size alone would not
  // prove.
  auto rows = sqlite_fetch(sqlite_source(db.path()), "SELECT count(*) FROM t", 20);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->rows.at(0).at(0), ExtValue(int64_t(1)));
  // A missing file is not created.
  const std::string missing = db.path() + ".missing";
  EXPECT_FALSE(sqlite_fetch(sqlite_source(missing), "SELECT 1", 20));
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace tavix::fonti
