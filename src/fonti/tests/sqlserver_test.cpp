/*
 * Tests the SQL Server connector from two sides: how a source turns into connection settings, and
 * how whole conversations go against a TdsResponder listening on a local port. A typical test
 * fills the responder's Options, builds the responder from them, points a source at its port and
 * runs a query. It then checks the table or error that came back, and often what the responder
 * recorded of the login and the SQL. Answers are put together from token pieces, or given as raw
 * packets when the framing itself must be wrong. The error texts are part of what is tested, so
 * rewording one in the connector breaks tests here.
 */
#include "src/fonti/sqlserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "src/fonti/tests/tds_responder.h"

namespace tavix::fonti {
namespace {

using namespace testing;
using std::chrono::milliseconds;

// The port travels inside the server text, so 1500 gives "localhost,1500" and the separate port
// field keeps its default. Tests that need another host or the port field overwrite them
// afterwards.
doc::Source source_for(uint16_t port, std::string user = "app") {
  doc::Source s;
  s.kind = doc::SourceKind::SqlServer;
  s.server = "localhost," + std::to_string(port);
  s.user = std::move(user);
  return s;
}

class SqlServerTest : public ::testing::Test {
 protected:
  // Asks for the certificates before the test body opens anything. The TLS tests call the same
  // function again to read its file names.
  void SetUp() override {
    test_certificates();
  }

  // The error of a connection to `server` that must fail within `within`.
  static std::string connect_error(const TdsResponder& server, milliseconds within, bool english = false) {
    auto connection = sqlserver_connect_within(source_for(server.port()), "segreto", within, english);
    // EXPECT and not ASSERT, because the fatal form only compiles in a function that returns void.
    EXPECT_FALSE(connection) << "the connection succeeded";
    // An unexpected success returns empty text, since error() may not be read while a connection
    // is held. The caller's comparison then fails as well.
    return connection ? std::string() : connection.error();
  }
};

// --- Settings from the source ------------------------------------------------------

TEST(SqlServerConfigTest, ServerFieldGivesHostInstanceAndPort) {
  struct Case {
    std::string server;
    // 0 means that no port was filled in.
    uint16_t port_field;
    std::string host;
    // An empty name and no name are different results: "db1\" gives an empty instance, "db1" gives
    // none.
    std::optional<std::string> instance;
    std::optional<uint16_t> port;
  };
  // A port after the comma wins over the port field, so "db1,1500" with 1433 gives 1500. With
  // neither, the port is 1433, unless an instance is named: then it stays unset, to be looked up.
  // The backslash splits first, which is why "db1\SQLEXPRESS,1500" keeps ",1500" as part of the
  // instance name, while "db1,1500\SQLEXPRESS" yields both.
  const Case cases[] = {
      {"", 0, "localhost", std::nullopt, 1433},
      {".", 0, "localhost", std::nullopt, 1433},
      {"(LOCAL)", 0, "localhost", std::nullopt, 1433},
      {"(local)", 0, "localhost", std::nullopt, 1433},
      {"db1,1500", 1433, "db1", std::nullopt, 1500},
      {"db1, 1500 ", 0, "db1", std::nullopt, 1500},
      {"db1,+1500", 0, "db1", std::nullopt, 1500},
      {"db1", 1600, "db1", std::nullopt, 1600},
      {"db1\\SQLEXPRESS", 0, "db1", "SQLEXPRESS", std::nullopt},
      {"db1\\SQLEXPRESS", 1500, "db1", "SQLEXPRESS", 1500},
      {"db1,1500\\SQLEXPRESS", 0, "db1", "SQLEXPRESS", 1500},
      {"db1\\SQLEXPRESS,1500", 0, "db1", "SQLEXPRESS,1500", std::nullopt},
      {"db1\\", 0, "db1", "", std::nullopt},
      {"\\INST", 0, "localhost", "INST", std::nullopt},
      {"  db1  ", 0, "db1", std::nullopt, 1433},
  };
  for (const auto& c : cases) {
    // Adds the server text to a failure message, as all cases share the same assertions.
    SCOPED_TRACE(c.server);
    doc::Source s;
    s.server = c.server;
    s.port = c.port_field;
    s.user = "u";
    auto settings = sqlserver_config(s, "pw", false);
    // Fatal, because the lines below dereference the settings.
    ASSERT_TRUE(settings) << settings.error();
    EXPECT_EQ(settings->host, c.host);
    EXPECT_EQ(settings->instance, c.instance);
    EXPECT_EQ(settings->port, c.port);
  }
}

TEST(SqlServerConfigTest, PortAfterTheCommaThatIsNoNumberIsAnError) {
  // Each text fails in its own way: letters, nothing, a sign without digits, a number above 65535,
  // and a space between digits. Spaces around the number are accepted, as "db1, 1500 " shows in
  // the test above.
  for (std::string server : {"db1,abc", "db1,", "db1,+", "db1,70000", "db1,15 00"}) {
    SCOPED_TRACE(server);
    doc::Source s;
    s.server = server;
    // All but the first case also carry a usable port field. A bad port after the comma must still
    // be an error, and not fall back silently to 1433.
    s.port = server == "db1,abc" ? 0 : 1433;
    auto settings = sqlserver_config(s, "pw", false);
    ASSERT_FALSE(settings);
    EXPECT_NE(settings.error().find("non è un numero da 0 a 65535"), std::string::npos) << settings.error();
    // The last argument picks the language of the message: true for English, false for Italian.
    settings = sqlserver_config(s, "pw", true);
    ASSERT_FALSE(settings);
    EXPECT_NE(settings.error().find("is not a number from 0 to 65535"), std::string::npos) << settings.error();
  }
}

TEST(SqlServerConfigTest, UserDatabaseAndPassword) {
  doc::Source s;
  s.server = "db";
  s.user = "  mario ";
  // A field of blanks only must count as no database, not as a database named with spaces.
  s.database = "   ";
  s.trust_server_certificate = true;
  // The user name is trimmed but the password is not, since spaces at its ends may belong to it.
  auto settings = sqlserver_config(s, " pass word ", false);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->user, "mario");
  EXPECT_EQ(settings->password, " pass word ");
  EXPECT_EQ(settings->database, std::nullopt);
  EXPECT_EQ(settings->application_name, "Tavix");
  EXPECT_TRUE(settings->trust_server_certificate);
  s.database = " vendite ";
  // An empty password is accepted at this stage; refusing it is left to the server.
  EXPECT_EQ(sqlserver_config(s, "", false)->database, "vendite");
}

// --- Against the responder -----------------------------------------------------------

TEST_F(SqlServerTest, LoginCarriesTrimmedUserUntrimmedPasswordAndDatabase) {
  TdsResponder::Options o;
  // The responder expects the spaces too, so a connector that trimmed the password would already
  // fail at the login.
  o.password = " segreto ";
  TdsResponder server(o);
  auto s = source_for(server.port(), "  app ");
  s.database = " magazzino ";
  auto table = sqlserver_run_query(s, " segreto ", "SELECT 1", 20, false);
  ASSERT_TRUE(table) << table.error();
  auto login = server.last_login();
  EXPECT_EQ(login.user, "app");
  EXPECT_EQ(login.password, " segreto ");
  EXPECT_EQ(login.app_name, "Tavix");
  EXPECT_EQ(login.database, "magazzino");
  EXPECT_EQ(server.last_sql(), "SELECT 1");
  EXPECT_EQ(table->columns, std::vector<std::string>{"Colonna1"});
  ASSERT_EQ(table->rows.size(), 1u);
  // No answer was set, so this is the responder's default one: a single row with the integer 1.
  EXPECT_EQ(table->rows[0][0], ExtValue{int64_t{1}});
}

TEST_F(SqlServerTest, ListsTablesOfTheFirstResultSetSkippingNull) {
  TdsResponder::Options o;
  // The first set holds a name, a null (length 0xFFFF) and another name. Its DONE status 0x11 has
  // the more-results bit, so a second set follows, and 0x10 closes the answer.
  o.answer = [](const std::string&) {
    return concat({tok::metadata({{"", tok::nvarchar_type()}}), tok::row({tok::us_text("dbo.Clienti")}),
                   tok::row({Bytes{0xFF, 0xFF}}), tok::row({tok::us_text("vendite.Ordini")}), tok::done(0x11, 3),
                   tok::metadata({{"x", tok::nvarchar_type()}}), tok::row({tok::us_text("altro")}),
                   tok::done(0x10, 1)});
  };
  TdsResponder server(o);
  auto names = sqlserver_list_tables(source_for(server.port()), "segreto", false);
  ASSERT_TRUE(names) << names.error();
  // Neither the null row nor "altro" from the second set may appear in the list.
  EXPECT_EQ(*names, (std::vector<std::string>{"dbo.Clienti", "vendite.Ordini"}));
  EXPECT_EQ(server.last_sql(), "SELECT TABLE_SCHEMA + '.' + TABLE_NAME FROM INFORMATION_SCHEMA.TABLES");
}

// Row i holds the number i and the text "r" plus i, so a cell tells which row it came from. The
// two column names differ only in case, which makes the connector rename the second one to "ID_2".
Bytes numbered_rows(int count, bool second_set = false) {
  Bytes b = tok::metadata({{"id", tok::int_type()}, {"ID", tok::nvarchar_type()}});
  for (int i = 0; i < count; ++i) {
    auto r = tok::row({tok::int_value(i), tok::us_text("r" + std::to_string(i))});
    b.insert(b.end(), r.begin(), r.end());
  }
  // Status 0x10 says that the count is valid, and 0x11 adds that more results follow. With
  // second_set true the caller must append that further set, as this function does not write it.
  auto d = tok::done(second_set ? 0x11 : 0x10, static_cast<uint64_t>(count));
  b.insert(b.end(), d.begin(), d.end());
  return b;
}

TEST_F(SqlServerTest, ReadingStopsOneRowAfterTheLimit) {
  // With a limit of 100, both 1000 and 101 rows give 101, while 100 gives 100. With 0 rows the
  // columns must still be there.
  for (int count : {1000, 100, 101, 0}) {
    SCOPED_TRACE(count);
    TdsResponder::Options o;
    o.answer = [count](const std::string&) { return numbered_rows(count); };
    TdsResponder server(o);
    auto table = sqlserver_run_query(source_for(server.port()), "segreto", "SELECT * FROM t", 100, false);
    ASSERT_TRUE(table) << table.error();
    EXPECT_EQ(table->rows.size(), static_cast<size_t>(std::min(count, 101)));
    EXPECT_EQ(table->columns, (std::vector<std::string>{"id", "ID_2"}));
    // The flag stays false even when 101 rows came back. The extra row is only the sign that there
    // was more; fetch_source_table is what cuts the rows and sets the flag.
    EXPECT_FALSE(table->truncated);
    // back() on an empty vector is undefined, so the case of 0 rows skips this check.
    if (count > 0) {
      // With 101 rows the last text must be "r100", which shows that the first rows were kept, and
      // in order.
      EXPECT_EQ(table->rows.back()[1], ExtValue{"r" + std::to_string(table->rows.size() - 1)});
    }
  }
}

// The data-source job reaches this connector: its quoted SELECT goes to the
// server, the rows are cut to the limit, the list comes back sorted, and a
// wrong password comes back as the server words it.
TEST_F(SqlServerTest, TheJobReadsAndListsThroughTheConnector) {
  TdsResponder::Options o;
  o.answer = [](const std::string& sql) {
    // One responder serves both the listing and the reading, so the answer is chosen by the SQL it
    // receives.
    if (sql.find("INFORMATION_SCHEMA") != std::string::npos)
      return concat({tok::metadata({{"", tok::nvarchar_type()}}), tok::row({tok::us_text("vendite.Ordini")}),
                     tok::row({tok::us_text("dbo.Clienti")}), tok::done(0x10, 2)});
    return numbered_rows(1000);
  };
  TdsResponder server(o);
  auto s = source_for(server.port());
  s.table = "dbo.Order]s";
  auto table = fetch_source_table(s, "segreto", kPreviewRowLimit, false);
  ASSERT_TRUE(table) << table.error();
  // The dot separates schema and table, and each part gets its own brackets. The ] inside the name
  // is doubled, otherwise it would end the quoted name early.
  EXPECT_EQ(server.last_sql(), "SELECT TOP 21 * FROM [dbo].[Order]]s]");
  // The responder sends 1000 rows whatever TOP says, so this cut is made on the connector's side.
  EXPECT_EQ(table->rows.size(), kPreviewRowLimit);
  EXPECT_TRUE(table->truncated);
  auto names = list_source_tables(s, "segreto", false);
  ASSERT_TRUE(names) << names.error();
  // The responder sent vendite.Ordini first, so this order can only come from sorting.
  EXPECT_EQ(*names, (std::vector<std::string>{"dbo.Clienti", "vendite.Ordini"}));
  auto refused = run_source_job(PreviewJob{}, s, "sbagliata", false);
  // Checked before std::get, which throws when the variant holds another alternative.
  ASSERT_TRUE(std::holds_alternative<SourceFailed>(refused));
  EXPECT_NE(std::get<SourceFailed>(refused).message.find("Login failed"), std::string::npos)
      << std::get<SourceFailed>(refused).message;
}

TEST_F(SqlServerTest, TwoResultSetsGiveTheFirstColumnsAndAllRows) {
  TdsResponder::Options o;
  o.answer = [](const std::string&) {
    Bytes second = concat({tok::metadata({{"nome", tok::nvarchar_type()}}), tok::row({tok::us_text("b")}),
                           tok::done(0x10, 1)});
    // Passing true marks the first set as followed by another, which the reader needs in order to
    // go on to the second.
    return concat({numbered_rows(2, true), second});
  };
  TdsResponder server(o);
  auto table = sqlserver_run_query(source_for(server.port()), "segreto", "SELECT 1; SELECT 2", 20, false);
  ASSERT_TRUE(table) << table.error();
  EXPECT_EQ(table->columns, (std::vector<std::string>{"id", "ID_2"}));
  ASSERT_EQ(table->rows.size(), 3u);
  // A row of the second set keeps its own width: one cell, although the table has two columns.
  // Code that walks rows by the column count must allow for shorter ones.
  EXPECT_EQ(table->rows[2], std::vector<ExtValue>{ExtValue{std::string("b")}});
}

TEST_F(SqlServerTest, BatchWithoutResultSetGivesNoColumnsAndNoRows) {
  TdsResponder::Options o;
  // A lone DONE reporting 7 affected rows. The count must not turn into rows or a column.
  o.answer = [](const std::string&) { return tok::done(0x10, 7); };
  TdsResponder server(o);
  auto table = sqlserver_run_query(source_for(server.port()), "segreto", "UPDATE t SET a = 1", 20, false);
  ASSERT_TRUE(table) << table.error();
  EXPECT_TRUE(table->columns.empty());
  EXPECT_TRUE(table->rows.empty());
}

TEST_F(SqlServerTest, TypedColumnsBecomeCellValues) {
  TdsResponder::Options o;
  o.answer = [](const std::string&) {
    // The 17 is the length: one sign byte and 16 bytes of magnitude.
    Bytes decimal_value{17, 1};  // positive, 12345 at scale 2
    // The magnitude comes low byte first: 0x39 + 0x30 * 256 = 57 + 12288 = 12345. Zeros fill the
    // other 14 bytes.
    for (int i = 0; i < 16; ++i) decimal_value.push_back(i == 0 ? 0x39 : i == 1 ? 0x30 : 0);
    // 13:45:30 (49530 s at scale 0) on 2024-05-06 (739011 days from 0001-01-01)
    Bytes datetime2_value = {6, 0x7A, 0xC1, 0x00, 0xC3, 0x46, 0x0B};
    // A two-byte length, low byte first, and then the three bytes themselves.
    Bytes binary_value{3, 0, 1, 2, 3};
    // The flags mark the null columns. Only "n" is null, so it sends no bytes and the four values
    // belong to the other columns. The long text has an eight-byte total of 2, a chunk of 2 bytes
    // and a zero chunk length that ends it.
    return concat({tok::metadata({{"n", tok::int_type()},
                                  {"d", tok::decimal_type(10, 2)},
                                  {"t", tok::datetime2_type(0)},
                                  {"b", tok::varbinary_type()},
                                  {"s", tok::nvarchar_max_type()}}),
                   tok::nbc_row({true, false, false, false, false},
                                {decimal_value, datetime2_value, binary_value,
                                 Bytes{2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0xE8, 0x00, 0, 0, 0, 0}}),
                   tok::done(0x10, 1)});
  };
  TdsResponder server(o);
  auto table = sqlserver_run_query(source_for(server.port()), "segreto", "SELECT * FROM tipi", 20, false);
  ASSERT_TRUE(table) << table.error();
  ASSERT_EQ(table->rows.size(), 1u);
  const auto& r = table->rows[0];
  EXPECT_EQ(r[0], ExtValue{std::monostate{}});
  EXPECT_EQ(r[1], ExtValue{123.45});
  EXPECT_EQ(r[2], ExtValue{(ExtDateTime{2024, 5, 6, 13, 45, 30})});
  // The cell keeps only the number of bytes, not their content.
  EXPECT_EQ(r[3], ExtValue{ExtBytes{3}});
  // The UTF-16 unit 0x00E8 arrives as its two UTF-8 bytes.
  EXPECT_EQ(r[4], ExtValue{std::string("\xC3\xA8")});
}

TEST_F(SqlServerTest, ServerErrorsAreShownAsTheServerWordsThem) {
  TdsResponder::Options o;
  o.answer = [](const std::string&) {
    // The error token alone carries the text; the DONE that closes the batch has the error bit,
    // 0x02.
    return concat({tok::error(208, 1, 16, "Invalid object name 'nessuna'.", "SRV1", "", 1), tok::done(0x02, 0)});
  };
  TdsResponder server(o);
  auto table = sqlserver_run_query(source_for(server.port()), "segreto", "SELECT * FROM nessuna", 20, false);
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error(),
            "Token error: 'Invalid object name 'nessuna'.' on server SRV1 executing  on line 1 (code: 208, state: 1, "
            "class: 16)");
}

TEST_F(SqlServerTest, WrongPasswordIsRefusedAndNeverShown) {
  TdsResponder server({});
  auto table = sqlserver_run_query(source_for(server.port()), "Sbagliata!42", "SELECT 1", 20, false);
  ASSERT_FALSE(table);
  EXPECT_NE(table.error().find("Login failed for user 'app'."), std::string::npos) << table.error();
  EXPECT_NE(table.error().find("code: 18456"), std::string::npos);
  // Searches for a part of the password only, so that a message quoting just a piece of it fails
  // too.
  EXPECT_EQ(table.error().find("Sbagliata"), std::string::npos);
}

TEST_F(SqlServerTest, RedirectionIsReportedWithTheNewAddress) {
  TdsResponder::Options o;
  // The login is acknowledged and only then redirected. The connector does not follow the new
  // address: it ends with an error naming host and port.
  o.login_answer = [] { return concat({tok::login_ack(), tok::routing("altro.example", 11433), tok::done(0, 0)}); };
  TdsResponder server(o);
  auto table = sqlserver_run_query(source_for(server.port()), "segreto", "SELECT 1", 20, false);
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error(), "Server requested a connection to an alternative address: `altro.example:11433`");
}

// --- TLS -------------------------------------------------------------------------------

TEST_F(SqlServerTest, CertificateIsCheckedAgainstTheRootsAndTheHostName) {
  struct Case {
    const char* what;
    bool other_certificate;  // issued for other.example
    std::string host;
    bool trust;
    bool ok;
  };
  // The responder's usual certificate is valid for both the name and the address. The one for
  // other.example fails for localhost, and passes only when the source is set to trust the
  // server's certificate.
  const Case cases[] = {
      {"right name", false, "localhost", false, true},
      {"right address", false, "127.0.0.1", false, true},
      {"wrong name", true, "localhost", false, false},
      {"wrong name, trusted", true, "localhost", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TdsResponder::Options o;
    if (c.other_certificate) {
      // Certificate and key form a pair and must be replaced together, or the responder could not
      // complete a handshake.
      o.cert_file = test_certificates().other_cert;
      o.key_file = test_certificates().other_key;
    }
    TdsResponder server(o);
    auto s = source_for(server.port());
    // Replaces the "localhost" written by source_for, because the host typed in the source is the
    // name the certificate is checked against.
    s.server = c.host + "," + std::to_string(server.port());
    s.trust_server_certificate = c.trust;
    auto table = sqlserver_run_query(s, "segreto", "SELECT 1", 20, false);
    EXPECT_EQ(table.has_value(), c.ok) << (table ? "" : table.error());
    if (!c.ok) {
      // rfind with position 0 only matches at the start, so a result of 0 means "begins with". The
      // detail that follows the prefix is left open.
      EXPECT_EQ(table.error().rfind("Error forming TLS connection: ", 0), 0u) << table.error();
    }
  }
}

TEST_F(SqlServerTest, UnknownAuthorityIsRefused) {
  // A server whose certificate no trusted authority issued: its own, self-signed.
  std::string dir = test_certificates().dir;
  // Needs the openssl command; a result other than 0 stops the test here. The certificate names
  // localhost correctly, so the missing authority is the only reason left for a refusal. The files
  // go next to the shared certificates under names of their own.
  ASSERT_EQ(std::system(("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + dir +
                         "/self.key -out " + dir + "/self.pem -days 1 -subj /CN=localhost -addext "
                         "subjectAltName=DNS:localhost >/dev/null 2>&1")
                            .c_str()),
            0);
  TdsResponder::Options o;
  o.cert_file = dir + "/self.pem";
  o.key_file = dir + "/self.key";
  TdsResponder server(o);
  auto table = sqlserver_run_query(source_for(server.port()), "segreto", "SELECT 1", 20, false);
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error().rfind("Error forming TLS connection: ", 0), 0u) << table.error();
}

TEST_F(SqlServerTest, ServerThatCannotEncryptIsRefused) {
  // An answer of "off" is refused just like "not supported": the connector accepts no session
  // without encryption.
  for (uint8_t answer : {kEncryptNotSupported, kEncryptOff}) {
    TdsResponder::Options o;
    o.encryption = answer;
    TdsResponder server(o);
    auto table = sqlserver_run_query(source_for(server.port()), "segreto", "SELECT 1", 20, false);
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error().rfind("Error forming TLS connection: ", 0), 0u) << table.error();
    // An empty user shows that the refusal came before any login record was sent.
    EXPECT_TRUE(server.last_login().user.empty()) << "the login must not leave unencrypted";
  }
}

// --- Connection failures -------------------------------------------------------------------

TEST_F(SqlServerTest, SilentServerEndsAtTheDeadline) {
  TdsResponder::Options o;
  o.silent = true;
  TdsResponder server(o);
  // A steady clock, so that a change of the system time cannot disturb the measure.
  auto started = std::chrono::steady_clock::now();
  // The message gives whole seconds: 1000 ms reads as 1, and the 300 ms further down as 0.
  EXPECT_EQ(connect_error(server, milliseconds(1000)), "Il server non risponde (dopo 1 secondi).");
  // Far above the deadline of one second, so a slow machine passes while a wait without an end
  // does not.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(connect_error(server, milliseconds(300), true), "The server does not answer (after 0 seconds).");
}

TEST_F(SqlServerTest, StalledHandshakeEndsAtTheDeadline) {
  TdsResponder::Options o;
  // The deadline has to cover the TLS handshake as well, not just the opening of the connection.
  o.hang_in_handshake = true;
  TdsResponder server(o);
  EXPECT_EQ(connect_error(server, milliseconds(1000)), "Il server non risponde (dopo 1 secondi).");
}

TEST_F(SqlServerTest, RefusedConnectionGivesTheSystemTextAndTheHint) {
  auto table = sqlserver_run_query(source_for(closed_port()), "segreto", "SELECT 1", 20, false);
  ASSERT_FALSE(table);
  // The system's own text comes first, then a line break and the hint. Only the start is compared,
  // so the hint may go on.
  EXPECT_EQ(table.error().rfind("Connection refused\nIl server rifiuta la connessione: controlla nome e porta", 0), 0u)
      << table.error();
}

TEST_F(SqlServerTest, UnknownHostGivesTheLookupText) {
  doc::Source s = source_for(1433);
  // The .invalid domain is reserved and never resolves. The port given to source_for is lost with
  // the text replaced here.
  s.server = "nessuno.invalid";
  auto table = sqlserver_run_query(s, "segreto", "SELECT 1", 20, false);
  ASSERT_FALSE(table);
  // The lookup text differs between systems, so it is only required to exist and not to contain
  // the password.
  EXPECT_FALSE(table.error().empty());
  EXPECT_EQ(table.error().find("segreto"), std::string::npos);
}

TEST_F(SqlServerTest, NamedInstanceIsFoundThroughTheBrowser) {
  TdsResponder server({});
  BrowserResponder browser("SQLEXPRESS", server.port());
  doc::Source s = source_for(0);
  // Written in lower case while the browser knows "SQLEXPRESS": instance names match without
  // regard to case.
  s.server = "127.0.0.1\\sqlexpress";
  s.port = browser.port();  // the browser's port when one is given
  auto table = sqlserver_run_query(s, "segreto", "SELECT 1", 20, false);
  ASSERT_TRUE(table) << table.error();
  // The request is the byte 4, the name as typed and a closing zero: 1 + 10 + 1 = 12 bytes. The
  // length is given because a plain C string would end at that zero.
  EXPECT_EQ(browser.last_request(), std::string("\x04sqlexpress\0", 12));
  // The source never names this server's port, so the connection shows that the port came from the
  // browser's reply.
  EXPECT_EQ(server.connections(), 1);
}

TEST_F(SqlServerTest, UnknownInstanceAndSilentBrowser) {
  TdsResponder server({});
  // This browser knows only "ALTRA", so the lookup gets no port for SQLEXPRESS.
  BrowserResponder browser("ALTRA", server.port());
  doc::Source s = source_for(0);
  s.server = "127.0.0.1\\SQLEXPRESS";
  s.port = browser.port();
  auto table = sqlserver_run_query(s, "segreto", "SELECT 1", 20, false);
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error().rfind("Protocol error: ", 0), 0u) << table.error();

  s.port = closed_port();  // nothing answers on UDP there
  auto connection = sqlserver_connect_within(s, "segreto", milliseconds(1500), false);
  ASSERT_FALSE(connection);
  // The same deadline ends a lookup that gets no reply, and 1500 ms are shown as 1 second.
  EXPECT_EQ(connection.error(), "Il server non risponde (dopo 1 secondi).");
}

TEST_F(SqlServerTest, ReadsWaitAtMostTheReadTimeout) {
  TdsResponder::Options o;
  o.hang_after_batch = true;
  TdsResponder server(o);
  // The five seconds limit the connecting only; the reads that follow obey the timeout set on the
  // connection.
  auto connection = sqlserver_connect_within(source_for(server.port()), "segreto", milliseconds(5000), false);
  ASSERT_TRUE(connection) << connection.error();
  (*connection)->set_read_timeout(milliseconds(200));
  // The batch is sent by hand, because the timeout has to be set between connecting and reading.
  ASSERT_TRUE((*connection)->send_message(kTdsSqlBatch, tds_sql_batch("SELECT 1")));
  TdsTokenReader reader(**connection);
  auto event = reader.next();
  ASSERT_FALSE(event);
  // A timeout while reading is worded as an I/O error, unlike the message for a missed connection
  // deadline.
  EXPECT_EQ(event.error(), "An error occurred during the attempt of performing I/O: Connection timed out");
}

// --- Hostile answers ------------------------------------------------------------------------

TEST_F(SqlServerTest, HostileAnswersGiveAClearErrorAndNoRows) {
  // Builds the eight-byte packet header by hand, so that it can lie. The length is sent high byte
  // first and counts the header itself; status 1 marks the last packet of a message.
  auto header = [](uint8_t type, uint8_t status, uint16_t length) {
    return Bytes{type, status, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0, 0, 1, 0};
  };
  // After the row token 0xD1 both the total and the chunk length announce 0x80000000 bytes, and
  // none follow. The error must come from the announced size, before space for it is set aside.
  Bytes two_gb_text = concat({tok::metadata({{"s", tok::nvarchar_max_type()}}), Bytes{0xD1},
                              Bytes{0, 0, 0, 0x80, 0, 0, 0, 0}, Bytes{0, 0, 0, 0x80}});
  // Here the total is the marker for "length unknown", so only the chunk length, 0x7FFFFFFF, can
  // give the size away.
  Bytes two_gb_chunk = concat({tok::metadata({{"s", tok::nvarchar_max_type()}}), Bytes{0xD1},
                               Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Bytes{0xFF, 0xFF, 0xFF, 0x7F}});
  // Three columns but one value: the reader takes bytes of the DONE for the missing ones. What
  // fails next depends on those bytes, so the case fixes only the general prefix.
  Bytes lying_columns = concat({tok::metadata({{"a", tok::int_type()}, {"b", tok::int_type()}, {"c", tok::int_type()}}),
                                tok::row({tok::int_value(1)}), tok::done(0x10, 1)});
  // The count is 0xEA60, low byte first, and no column descriptions follow it.
  Bytes many_columns{0x81, 0x60, 0xEA};  // 60000 columns
  Bytes unknown_token{0x42, 0, 0};
  Bytes row_first = concat({tok::row({tok::int_value(1)}), tok::done(0x10, 1)});
  struct Case {
    const char* what;
    // The functions refer to the byte strings above, which must therefore outlive the responder
    // that calls them.
    std::function<Bytes()> raw;  // the bytes after the login, inside TLS
    std::string error_start;
  };
  // The header cases count the eight header bytes: a length of 3 is impossible, 9 leaves one byte
  // and 10 leaves two. Those two, 0x81 and 0x02, stop in the middle of a column count, in a packet
  // marked as the last.
  const Case cases[] = {
      {"a text value of 2 GB", [&] { return tds_packets(kTdsTabularResult, two_gb_text); }, "Protocol error: a value of 2147483648 bytes"},
      {"a chunk of 2 GB", [&] { return tds_packets(kTdsTabularResult, two_gb_chunk); }, "Protocol error: a value of 2147483647 bytes"},
      {"fewer values than columns", [&] { return tds_packets(kTdsTabularResult, lying_columns); }, "Protocol error: "},
      {"60000 columns", [&] { return tds_packets(kTdsTabularResult, many_columns); }, "Protocol error: a result of 60000 columns"},
      {"an unknown token", [&] { return tds_packets(kTdsTabularResult, unknown_token); }, "Protocol error: unknown token 0x42"},
      {"a row before the metadata", [&] { return tds_packets(kTdsTabularResult, row_first); }, "Protocol error: a row arrived"},
      {"a packet length below the header", [&] { return header(0x04, 1, 3); }, "Protocol error: packet length 3"},
      {"a packet of the wrong type", [&] { return concat({header(0x12, 1, 9), Bytes{0xFD}}); }, "Protocol error: packet of type 0x12"},
      {"a message that ends early", [&] { return concat({header(0x04, 1, 10), Bytes{0x81, 0x02}}); }, "Protocol error: the message ended"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TdsResponder::Options o;
    o.raw_answer = [&](const std::string&) { return c.raw(); };
    TdsResponder server(o);
    auto table = sqlserver_run_query(source_for(server.port()), "segreto", "SELECT *", 20, false);
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error().rfind(c.error_start, 0), 0u) << table.error();
  }
}

TEST_F(SqlServerTest, RowCountThatLiesIsIgnored) {
  TdsResponder::Options o;
  o.answer = [](const std::string&) {
    Bytes b = numbered_rows(2);
    // A DONE takes 13 bytes: the token, two of status, two of command and eight of count.
    b.resize(b.size() - 13);  // drop the true DONE
    auto lie = tok::done(0x10, 1000000000);
    b.insert(b.end(), lie.begin(), lie.end());
    return b;
  };
  TdsResponder server(o);
  auto table = sqlserver_run_query(source_for(server.port()), "segreto", "SELECT *", 20, false);
  ASSERT_TRUE(table) << table.error();
  // Rows are counted from the row tokens that arrive, never from the figure in the DONE.
  EXPECT_EQ(table->rows.size(), 2u);
}

TEST_F(SqlServerTest, ServerGoneMidAnswerGivesAnErrorAndNoRows) {
  TdsResponder::Options o;
  o.raw_answer = [](const std::string&) {
    // Cutting finished packets leaves headers that promise more than is sent.
    auto packets = tds_packets(kTdsTabularResult, numbered_rows(2000));
    packets.resize(packets.size() / 2);  // then the connection closes
    return packets;
  };
  TdsResponder server(o);
  // The limit lies far above the 2000 rows, so reading cannot stop by itself before it reaches the
  // cut.
  auto table = sqlserver_run_query(source_for(server.port()), "segreto", "SELECT *", 20000, false);
  // Rows that arrived before the cut are given up with the error, as a partial table would look
  // like a whole one.
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error().rfind("An error occurred during the attempt of performing I/O: ", 0), 0u) << table.error();
}

}  // namespace
}  // namespace tavix::fonti
