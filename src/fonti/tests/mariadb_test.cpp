// The MySQL/MariaDB connector against a real server started for this test
// program (mariadb_server.h).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "src/fonti/connectors.h"
#include "src/fonti/tests/mariadb_server.h"

namespace tavix::fonti {
namespace {

using testing::mariadb_server;

constexpr const char* kPassword = "s3gr3to pw";

class MariaDb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto& server = mariadb_server();
    if (!server.running()) return;
    const std::string error = server.admin(
        "CREATE DATABASE negozio; USE negozio;"
        "CREATE USER 'tavix'@'127.0.0.1' IDENTIFIED BY 's3gr3to pw';"
        "GRANT ALL ON negozio.* TO 'tavix'@'127.0.0.1';"
        "CREATE USER 'solo_tls'@'127.0.0.1' IDENTIFIED BY 'altro' REQUIRE SSL;"
        "GRANT SELECT ON negozio.* TO 'solo_tls'@'127.0.0.1';"
        "CREATE TABLE negozio.ordini (id INT PRIMARY KEY, cliente VARCHAR(40), importo DECIMAL(10,2),"
        "  giorno DATE, quando DATETIME, foto VARBINARY(10), bandiera BIT(8), anno YEAR, nota TEXT,"
        "  grande BIGINT UNSIGNED, durata TIME, pagato BOOLEAN) CHARACTER SET utf8mb4;"
        "INSERT INTO negozio.ordini VALUES"
        "  (1, 'Rossi Srl', 12.50, '2024-05-06', '2024-05-06 08:30:00', x'010203', 5, 2024, 'caff\xc3\xa8',"
        "   18446744073709551615, '-25:05:09', TRUE),"
        "  (2, NULL, NULL, NULL, '2024-05-06 00:00:00', NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
        "CREATE TABLE negozio.numeri (n INT);"
        "INSERT INTO negozio.numeri SELECT seq FROM seq_1_to_50;"
        "CREATE VIEW negozio.Vista AS SELECT n FROM negozio.numeri WHERE n < 3;"
        "CREATE TABLE negozio.`we``ird; DROP TABLE numeri` (x INT); INSERT INTO negozio.`we``ird; DROP TABLE numeri` VALUES (7);");
    ASSERT_EQ(error, "");
  }

  void SetUp() override {
    auto& server = mariadb_server();
    if (!server.skip_reason().empty()) GTEST_SKIP() << server.skip_reason();
    ASSERT_TRUE(server.running()) << server.error();
    setenv("SSL_CERT_FILE", server.ca_file().c_str(), 1);
  }

  static Source source() {
    Source s;
    s.kind = SourceKind::MySql;
    s.server = " 127.0.0.1 ";
    s.port = mariadb_server().port();
    s.database = " negozio ";
    s.user = " tavix ";
    return s;
  }
  // The source of one table of the test database.
  static Source table_source(std::string table) {
    Source s = source();
    s.table = std::move(table);
    return s;
  }
};

TEST_F(MariaDb, ListsTablesAndViewsOverVerifiedTls) {
  auto names = list_source_tables(source(), kPassword, false);
  ASSERT_TRUE(names) << names.error();
  EXPECT_EQ(*names, (std::vector<std::string>{"numeri", "ordini", "Vista", "we`ird; DROP TABLE numeri"}));
  // The session is encrypted.
  auto cipher = mysql_fetch(source(), kPassword, "SHOW SESSION STATUS LIKE 'Ssl_cipher'", 20);
  ASSERT_TRUE(cipher) << cipher.error();
  ASSERT_EQ(cipher->rows.size(), 1u);
  EXPECT_NE(std::get<std::string>(cipher->rows[0].at(1)), "");
}

TEST_F(MariaDb, PreviewReadsTwentyRowsAndImportReadsAll) {
  Source s = table_source("numeri");
  auto preview = fetch_source_table(s, kPassword, kPreviewRowLimit, false);
  ASSERT_TRUE(preview) << preview.error();
  EXPECT_EQ(preview->rows.size(), 20u);
  EXPECT_TRUE(preview->truncated);
  auto raw = mysql_fetch(s, kPassword, "SELECT n FROM numeri ORDER BY n", 20);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->rows.size(), 21u);
  EXPECT_EQ(raw->rows.back().at(0), ExtValue(int64_t(21)));
  auto import = fetch_source_table(s, kPassword, kImportRowLimit, false);
  ASSERT_TRUE(import);
  EXPECT_EQ(import->rows.size(), 50u);
  EXPECT_FALSE(import->truncated);
}

TEST_F(MariaDb, ATableNameIsQuotedByTheServersRules) {
  Source s = table_source(" we`ird; DROP TABLE numeri ");
  auto table = fetch_source_table(s, kPassword, kImportRowLimit, false);
  ASSERT_TRUE(table) << table.error();
  EXPECT_EQ(table->rows, (std::vector<std::vector<ExtValue>>{{int64_t(7)}}));
  s.table = "numeri";
  auto still = fetch_source_table(s, kPassword, kImportRowLimit, false);
  ASSERT_TRUE(still) << still.error();
  EXPECT_EQ(still->rows.size(), 50u);
}

TEST_F(MariaDb, ImportConvertsServerTypes) {
  Source s = source();
  s.query = "SELECT * FROM ordini ORDER BY id;";
  auto table = fetch_source_table(s, kPassword, kImportRowLimit, false);
  ASSERT_TRUE(table) << table.error();
  EXPECT_EQ(table->columns, (std::vector<std::string>{"id", "cliente", "importo", "giorno", "quando", "foto", "bandiera",
                                                      "anno", "nota", "grande", "durata", "pagato"}));
  ASSERT_EQ(table->rows.size(), 2u);
  const std::vector<ExtValue> first = {int64_t(1),
                                       std::string("Rossi Srl"),
                                       12.5,
                                       ExtDate{2024, 5, 6},
                                       ExtDateTime{2024, 5, 6, 8, 30, 0},
                                       ExtBytes{3},
                                       int64_t(5),
                                       int64_t(2024),
                                       std::string("caff\u00e8"),
                                       std::string("18446744073709551615"),
                                       std::string("-25:05:09"),
                                       int64_t(1)};
  EXPECT_EQ(table->rows[0], first);
  const std::vector<ExtValue> second = {int64_t(2),       std::monostate{}, std::monostate{}, std::monostate{},
                                        ExtDate{2024, 5, 6}, std::monostate{}, std::monostate{}, std::monostate{},
                                        std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}};
  EXPECT_EQ(table->rows[1], second);
}

TEST_F(MariaDb, RefreshReadsTheCurrentRows) {
  Source s = table_source("Vista");
  auto before = fetch_source_table(s, kPassword, kImportRowLimit, false);
  ASSERT_TRUE(before) << before.error();
  EXPECT_EQ(before->rows.size(), 2u);
  ASSERT_EQ(mariadb_server().admin("INSERT INTO negozio.numeri VALUES (0)"), "");
  auto after = fetch_source_table(s, kPassword, kImportRowLimit, false);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->rows.size(), 3u);
  ASSERT_EQ(mariadb_server().admin("DELETE FROM negozio.numeri WHERE n = 0"), "");
}

TEST_F(MariaDb, ColumnsAndStatementsWithoutResults) {
  auto dup = mysql_fetch(source(), kPassword, "SELECT 1 AS id, 2 AS ID, 3 AS ''", 20);
  ASSERT_TRUE(dup) << dup.error();
  EXPECT_EQ(dup->columns, (std::vector<std::string>{"id", "ID_2", "Colonna3"}));
  Source s = source();
  s.query = "DO 1";
  EXPECT_EQ(fetch_source_table(s, kPassword, 20, false).error(), "La query non restituisce colonne: usa SELECT");
  // No database: a query still runs, a table list does not.
  Source nodb = source();
  nodb.database = "  ";
  auto one = mysql_fetch(nodb, kPassword, "SELECT 1", 20);
  ASSERT_TRUE(one) << one.error();
  EXPECT_EQ(list_source_tables(nodb, kPassword, false).error(), "Scrivi il nome del database.");
  auto syntax = mysql_fetch(source(), kPassword, "SELEC 1", 20);
  ASSERT_FALSE(syntax);
  EXPECT_NE(syntax.error().find("SQL syntax"), std::string::npos) << syntax.error();
}

TEST_F(MariaDb, WrongPasswordAndClosedPort) {
  auto denied = list_source_tables(source(), "sbagliata", false);
  ASSERT_FALSE(denied);
  EXPECT_NE(denied.error().find("Access denied"), std::string::npos) << denied.error();
  EXPECT_EQ(denied.error().find("sbagliata"), std::string::npos);
  // The unreachable server's error comes before the missing database.
  Source closed = source();
  closed.database.clear();
  closed.port = 1;
  auto refused = list_source_tables(closed, kPassword, false);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("127.0.0.1"), std::string::npos) << refused.error();
}

TEST_F(MariaDb, ServerGoneMidQuery) {
  auto pending = std::async(std::launch::async,
                            [] { return mysql_fetch(source(), kPassword, "SELECT n, SLEEP(30) FROM numeri", 20000); });
  // Cut the connection from the server's side while the query runs.
  std::string killed;
  for (int i = 0; i < 100 && killed.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string error = mariadb_server().admin(
        "BEGIN NOT ATOMIC DECLARE c BIGINT DEFAULT (SELECT id FROM information_schema.PROCESSLIST WHERE USER = 'tavix' "
        "AND INFO LIKE 'SELECT n, SLEEP%' LIMIT 1); IF c IS NOT NULL THEN KILL CONNECTION c; "
        "ELSE SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'not yet'; END IF; END");
    if (error.empty()) killed = "yes";
  }
  ASSERT_EQ(killed, "yes");
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  auto result = pending.get();
  ASSERT_FALSE(result) << "rows: " << result->rows.size();
  EXPECT_FALSE(result.error().empty());
}

TEST_F(MariaDb, TlsIsRequiredAndVerified) {
  // A user the server admits over TLS only.
  Source tls_only = source();
  tls_only.user = "solo_tls";
  auto ok = mysql_fetch(tls_only, "altro", "SELECT CURRENT_USER()", 20);
  ASSERT_TRUE(ok) << ok.error();

  // A certificate no trusted authority signed is refused.
  setenv("SSL_CERT_FILE", mariadb_server().other_ca_file().c_str(), 1);
  auto untrusted = mysql_fetch(source(), kPassword, "SELECT 1", 20);
  ASSERT_FALSE(untrusted);
  EXPECT_NE(untrusted.error().find("SSL"), std::string::npos) << untrusted.error();
  // ... unless the source trusts the server's own certificate.
  Source trusting = source();
  trusting.trust_server_certificate = true;
  auto trusted = mysql_fetch(trusting, kPassword, "SHOW SESSION STATUS LIKE 'Ssl_cipher'", 20);
  ASSERT_TRUE(trusted) << trusted.error();
  ASSERT_EQ(trusted->rows.size(), 1u);
  EXPECT_NE(std::get<std::string>(trusted->rows[0].at(1)), "");  // still encrypted

  // The right authority, but a host name the certificate does not name.
  setenv("SSL_CERT_FILE", mariadb_server().ca_file().c_str(), 1);
  Source by_name = source();
  by_name.server = "localhost";
  ASSERT_EQ(mariadb_server().admin("CREATE USER IF NOT EXISTS 'tavix'@'localhost' IDENTIFIED BY 's3gr3to pw'"), "");
  auto mismatch = mysql_fetch(by_name, kPassword, "SELECT 1", 20);
  ASSERT_FALSE(mismatch);
  EXPECT_NE(mismatch.error().find("SSL"), std::string::npos) << mismatch.error();
}

}  // namespace
}  // namespace tavix::fonti
