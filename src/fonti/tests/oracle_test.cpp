/*
 * Exercises the Oracle connector at three depths. The helpers for credentials and cell values are
 * called directly; listing and fetching run against FakeOracle, which implements the client
 * interface in memory; and the overloads without a client argument go through the real library
 * loader. The two tests that use the loader steer it with ORACLE_HOME, which each sets for the
 * whole process and leaves set.
 */
#include "src/fonti/oracle.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <map>

#include "common/text/tests/expect_named_calls.h"
#include "src/fonti/oracle_client.h"

namespace tavix::fonti {
namespace {

// A client that answers from tables kept in memory and records what it was asked.
struct FakeOracle : OracleClient {
  // The prepared answer to one SQL text. Execute copies it into the statement, so a later change
  // to the table does not reach a statement already handed out.
  struct Result {
    std::vector<OracleColumn> columns;
    std::vector<std::vector<OracleCell>> rows;
    std::optional<std::string> fetch_error_after;  // an error once the rows are read
  };
  // The transparent std::less<> lets execute look up its string_view without building a string
  // first.
  std::map<std::string, Result, std::less<>> results;  // by SQL text; a missing one fails
  // Left unset, the step succeeds; set, it fails with exactly this message.
  std::optional<std::string> init_error, connect_error;
  OracleCredentials credentials;
  // In call order, failed statements included, so a test can see which query was tried first.
  std::vector<std::string> executed;
  std::string driver;

  // Owns its copy of the result and its own read position, so running the same SQL again starts
  // from the first row.
  struct Statement : OracleStatement {
    Result result;
    size_t next = 0;
    const std::vector<OracleColumn>& columns() const override { return result.columns; }
    // Gives the rows one by one, then either the prepared error or nullopt as the end mark. With
    // 50 rows, calls 1 to 50 return rows and call 51 returns the error or the end. Further calls
    // repeat that last answer.
    std::expected<std::optional<std::vector<OracleCell>>, OracleError> fetch() override {
      if (next < result.rows.size()) return result.rows[next++];
      if (result.fetch_error_after) return std::unexpected(OracleError{*result.fetch_error_after});
      return std::nullopt;
    }
  };
  struct Connection : OracleConnection {
    // Not owned: the FakeOracle must outlive its connections, because execute writes to it.
    FakeOracle* owner;
    explicit Connection(FakeOracle* o) : owner(o) {}
    std::expected<std::unique_ptr<OracleStatement>, OracleError> execute(std::string_view sql) override {
      // Recorded before the lookup, so that a statement about to fail is listed too.
      owner->executed.emplace_back(sql);
      auto it = owner->results.find(sql);
      if (it == owner->results.end()) return std::unexpected(OracleError{"ORA-00942: table or view does not exist"});
      auto s = std::make_unique<Statement>();
      s->result = it->second;
      return s;
    }
  };
  std::expected<void, OracleError> initialise(std::string_view name) override {
    // Kept even when init_error is set, which lets a test check the driver name after a failed
    // start.
    driver = name;
    if (init_error) return std::unexpected(OracleError{*init_error});
    return {};
  }
  std::expected<std::unique_ptr<OracleConnection>, OracleError> connect(const OracleCredentials& c) override {
    // Stored before connect_error is looked at, so refused logons leave their credentials here as
    // well.
    credentials = c;
    if (connect_error) return std::unexpected(OracleError{*connect_error});
    return std::make_unique<Connection>(this);
  }
};

// Fills the text alone and leaves number and integer unset. On a NUMBER column this makes the cell
// one whose numeric value could not be read.
OracleCell text_cell(std::string t) {
  OracleCell c;
  c.text = std::move(t);
  return c;
}

// The blanks around server, database and user are there to show trimming, and the port stays unset
// so that the default of 1521 shows in the connect text.
doc::Source oracle_source() {
  doc::Source s;
  s.kind = doc::SourceKind::Oracle;
  s.server = " dbhost ";
  s.database = " ORCLPDB1 ";
  s.user = " app ";
  return s;
}

// Server, database and user are trimmed, but the password keeps its blanks, since they may be part
// of it.
TEST(OracleTest, ConnectTextAndCredentials) {
  auto c = oracle_credentials(oracle_source(), " pw ");
  EXPECT_EQ(c.connect_text,
            "(DESCRIPTION=(CONNECT_TIMEOUT=15)(TRANSPORT_CONNECT_TIMEOUT=15)(ADDRESS=(PROTOCOL=TCP)(HOST=dbhost)"
            "(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=ORCLPDB1)))");
  EXPECT_EQ(c.user, "app");
  EXPECT_EQ(c.password, " pw ");
  EXPECT_FALSE(c.external);

  auto s = oracle_source();
  s.port = 1522;
  EXPECT_NE(oracle_credentials(s, "").connect_text.find("(PORT=1522)"), std::string::npos);
  // With a blank database the trimmed server text is the whole connect text. The port set above is
  // not added to it: \"dbhost:1522/XE\" comes out as it went in.
  s.database = "  ";
  s.server = " dbhost:1522/XE ";
  EXPECT_EQ(oracle_credentials(s, "").connect_text, "dbhost:1522/XE");
  // External logon empties both user and password, although the source has a user and a password
  // is passed in.
  s.windows_auth = true;
  c = oracle_credentials(s, "segreto");
  EXPECT_TRUE(c.external);
  EXPECT_EQ(c.user, "");
  EXPECT_EQ(c.password, "");
}

// Listing and fetching both stop at loading and return the same hint, in the language chosen by
// the last argument.
TEST(OracleTest, MissingClientLibraryGivesTheInstallationHint) {
  // The real loader with no library anywhere it looks.
  setenv("ORACLE_HOME", "/nonexistent", 1);
  auto names = oracle_list_tables(oracle_source(), "pw", false);
  ASSERT_FALSE(names);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test, and
  // text after the hint does not matter.
  EXPECT_EQ(names.error().rfind("Manca il client Oracle a 64 bit: installa «Oracle Instant Client»", 0), 0u)
      << names.error();
  auto table = oracle_fetch(oracle_source(), "pw", "SELECT 1 FROM dual", 20, false);
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error(), names.error());
  EXPECT_EQ(oracle_library_names().front(), "/nonexistent/lib/libclntsh.so");
  auto english = oracle_list_tables(oracle_source(), "pw", true);
  ASSERT_FALSE(english);
  EXPECT_EQ(english.error().rfind("The 64-bit Oracle client is missing: install \u201cOracle Instant Client\u201d", 0), 0u)
      << english.error();


  // Through a client object, the DPI-1047 message of a failed start must turn into the very hint
  // the real loader gave above.
  FakeOracle fake;
  fake.init_error = "DPI-1047: Cannot locate a 64-bit Oracle Client library: \"libclntsh.so: cannot open\"";
  EXPECT_EQ(oracle_fetch(fake, oracle_source(), "pw", "SELECT 1", 20, false).error(), names.error());
  EXPECT_EQ(fake.driver, "Tavix : 0.9.0");
  // Cleared first, because otherwise the call would end at initialise and not get as far as
  // connect. The logon error then comes out word for word.
  fake.init_error.reset();
  fake.connect_error = "ORA-01017: invalid username/password; logon denied";
  EXPECT_EQ(oracle_fetch(fake, oracle_source(), "pw", "SELECT 1", 20, false).error(), *fake.connect_error);
}

// Only the query on the user's own objects has an answer, so the wider query tried first fails and
// the connector has to move on to the second.
TEST(OracleTest, ListFallsBackToTheUsersOwnObjects) {
  FakeOracle fake;
  const std::string own = "SELECT table_name FROM user_tables UNION ALL SELECT view_name FROM user_views";
  OracleCell null_cell;
  // A row without a name is skipped: three rows go in and two names come out.
  null_cell.null = true;
  fake.results[own] = {{{"TABLE_NAME", OracleType::Other}}, {{text_cell("CLIENTI")}, {null_cell}, {text_cell("V_ORDINI")}}};
  auto names = oracle_list_tables(fake, oracle_source(), "pw", false);
  ASSERT_TRUE(names) << names.error();
  EXPECT_EQ(*names, (std::vector<std::string>{"CLIENTI", "V_ORDINI"}));
  ASSERT_EQ(fake.executed.size(), 2u);
  EXPECT_EQ(fake.executed[0].rfind("SELECT CASE WHEN owner = USER THEN object_name ELSE owner || '.' || object_name END", 0), 0u);
  EXPECT_EQ(fake.executed[1], own);

  // With no answers left both queries fail, and the caller gets the database's message instead of
  // an empty list.
  fake.results.clear();
  names = oracle_list_tables(fake, oracle_source(), "pw", false);
  ASSERT_FALSE(names);
  EXPECT_EQ(names.error(), "ORA-00942: table or view does not exist");
}

// A limit of 20 on 50 rows returns 21: the row past the limit is kept. An error during reading
// discards the rows already fetched, so a caller does not get part of a table as if it were whole.
TEST(OracleTest, FetchStopsOneRowAfterTheLimitAndDropsRowsOnError) {
  FakeOracle fake;
  FakeOracle::Result r;
  // The two names differ only in case, which counts as a clash, so the second becomes \"id_2\".
  r.columns = {{"ID", OracleType::Number, 10, 0}, {"id", OracleType::Other}};
  for (int i = 0; i < 50; ++i) {
    OracleCell n;
    n.integer = i;
    r.rows.push_back({n, text_cell("x")});
  }
  fake.results["SELECT * FROM T"] = r;
  auto table = oracle_fetch(fake, oracle_source(), "pw", "SELECT * FROM T", 20, false);
  ASSERT_TRUE(table) << table.error();
  EXPECT_EQ(table->rows.size(), 21u);
  EXPECT_EQ(table->columns, (std::vector<std::string>{"ID", "id_2"}));

  // The map holds a copy of r, so the changed result has to be stored again.
  r.fetch_error_after = "ORA-03113: end-of-file on communication channel";
  fake.results["SELECT * FROM T"] = r;
  // The limit must exceed the 50 rows here. At 20 the fetch would stop after row 21 and not reach
  // the error.
  table = oracle_fetch(fake, oracle_source(), "pw", "SELECT * FROM T", 100, false);
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error(), *r.fetch_error_after);
}

// The result depends on the column type and on which members of the cell are filled. A number
// available only as text stays text, the padded CHAR loses its trailing blanks, and a cell with
// nothing readable becomes null.
TEST(OracleTest, ValuesByOracleType) {
  // Sets the double alone, so a whole result has to be derived from it: with scale -127, 3 becomes
  // int64_t 3, 3.5 stays a double, and so does 1e16 although it is whole.
  auto number = [](double x) {
    OracleCell c;
    c.number = x;
    return c;
  };
  // Fills both members. The expected int64_t results show that the integer is preferred over the
  // double.
  auto integer = [](int64_t x) {
    OracleCell c;
    c.integer = x;
    c.number = static_cast<double>(x);
    return c;
  };
  // The day is fixed, so only the time varies: 0:00:00 gives an ExtDate, while 10:30:00 gives an
  // ExtDateTime.
  auto stamp = [](int h, int m, int s) {
    OracleCell c;
    c.timestamp = OracleTimestamp{2024, 1, 31, h, m, s};
    return c;
  };
  OracleCell null_cell;
  null_cell.null = true;
  // Only the length is set; the converted value carries the size of the data and not its content.
  OracleCell blob;
  blob.length = 1000;
  // Nothing is filled in and the null mark is not set either, unlike null_cell, yet the result is
  // still null.
  OracleCell unreadable;
  OracleCell boolean;
  boolean.boolean = true;
  const auto f = [&](const auto& cell, const auto& column) { return oracle_cell_value(cell, column); };
  expect_named_calls<OracleCell, OracleColumn, ExtValue>(f, {
      {"null", null_cell, {"", OracleType::Number, 10, 0}, std::monostate{}},
      {"NUMBER(10,2) 12.50", number(12.5), {"", OracleType::Number, 10, 2}, 12.5},
      {"NUMBER(10) 42", integer(42), {"", OracleType::Number, 10, 0}, int64_t{42}},
      {"NUMBER 3", number(3), {"", OracleType::Number, 0, -127}, int64_t{3}},
      {"NUMBER 3.5", number(3.5), {"", OracleType::Number, 0, -127}, 3.5},
      {"NUMBER 1e16", number(1e16), {"", OracleType::Number, 0, -127}, 1e16},
      {"NUMBER(38) unreadable", text_cell("123456789012345678901234567890"), {"", OracleType::Number, 38, 0},
       std::string("123456789012345678901234567890")},
      {"NUMBER(5) unreadable", text_cell("99999"), {"", OracleType::Number, 5, 0}, std::string("99999")},
      {"CHAR(10) padded", text_cell("ab        "), {"", OracleType::Char}, std::string("ab")},
      {"VARCHAR2 date text", text_cell("2024-01-31"), {"", OracleType::Other}, std::string("2024-01-31")},
      {"VARCHAR2 unreadable", unreadable, {"", OracleType::Other}, std::monostate{}},
      {"BLOB", blob, {"", OracleType::Blob}, ExtBytes{1000}},
      {"RAW unreadable", unreadable, {"", OracleType::Raw}, std::monostate{}},
      {"BINARY_DOUBLE", number(0.25), {"", OracleType::BinaryDouble}, 0.25},
      {"FLOAT as text", text_cell("1.5"), {"", OracleType::Float}, std::string("1.5")},
      {"DATE midnight", stamp(0, 0, 0), {"", OracleType::Date}, ExtDate{2024, 1, 31}},
      {"DATE 10:30", stamp(10, 30, 0), {"", OracleType::Date}, ExtDateTime{2024, 1, 31, 10, 30, 0}},
      {"TIMESTAMP WITH TIME ZONE", stamp(23, 59, 59), {"", OracleType::TimestampTz}, ExtDateTime{2024, 1, 31, 23, 59, 59}},
      {"BOOLEAN", boolean, {"", OracleType::Boolean}, true},
      {"BOOLEAN unreadable", unreadable, {"", OracleType::Boolean}, std::monostate{}},
      {"64-bit integer", integer(-7), {"", OracleType::Int64}, int64_t{-7}},
  });
}

}  // namespace
}  // namespace tavix::fonti

namespace tavix::fonti {
namespace {

// The connector through the loaded library's calls, with a stand-in library.
TEST(OracleRuntimeTest, ConnectsAndFetchesThroughTheLoadedLibrary) {
  // The macro is a string literal, as its joining with the library path below shows. The variable
  // must be set before the fetch, which looks for the library there.
  setenv("ORACLE_HOME", TAVIX_FAKE_ORACLE_HOME, 1);
  auto table = oracle_fetch(oracle_source(), "segreto", "SELECT * FROM T", 20, false);
  ASSERT_TRUE(table) << table.error();
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so a non-null result
  // proves that the fetch above loaded it from this path and that it is still loaded.
  void* library = dlopen(TAVIX_FAKE_ORACLE_HOME "/lib/libclntsh.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  // Asks the library itself what it received, by key, so the checks see the values after they
  // crossed the C interface.
  auto recorded = reinterpret_cast<const char* (*)(const char*)>(dlsym(library, "fake_oci_record"));
  ASSERT_NE(recorded, nullptr);
  EXPECT_EQ(std::string(recorded("charset")), "873");
  EXPECT_EQ(std::string(recorded("driver")), "Tavix : 0.9.0");
  EXPECT_EQ(std::string(recorded("user")), "app");
  EXPECT_NE(std::string(recorded("connect")).find("(SERVICE_NAME=ORCLPDB1)"), std::string::npos);
  // The session fixes the dot as decimal sign, so numbers delivered as text do not depend on the
  // locale of the machine.
  EXPECT_NE(std::string(recorded("session")).find("NLS_NUMERIC_CHARACTERS = '.,'"), std::string::npos);

  EXPECT_EQ(table->columns, (std::vector<std::string>{"NUM", "ID", "D", "C", "B", "R", "F", "N"}));
  ASSERT_EQ(table->rows.size(), 2u);
  EXPECT_EQ(table->rows[0], (std::vector<ExtValue>{12.5, int64_t{42}, ExtDateTime{2024, 1, 31, 10, 30, 0},
                                                   std::string("ab"), ExtBytes{1000}, ExtBytes{3}, 0.25,
                                                   std::monostate{}}));
  // The second row holds the counterparts: a midnight DATE becomes an ExtDate, and nulls appear in
  // several columns. NUM gives the double 3.0 while N gives int64_t 3, so the column description
  // decides and not the value alone.
  EXPECT_EQ(table->rows[1], (std::vector<ExtValue>{3.0, int64_t{7}, ExtDate{2024, 2, 1}, std::string("x"),
                                                   std::monostate{}, std::monostate{}, std::monostate{}, int64_t{3}}));

  auto names = oracle_list_tables(oracle_source(), "segreto", false);
  ASSERT_TRUE(names) << names.error();
  EXPECT_EQ(*names, std::vector<std::string>{"CLIENTI"});

  // A refused logon and a failed statement both return the library's message unchanged.
  auto refused = oracle_fetch(oracle_source(), "sbagliata", "SELECT * FROM T", 20, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "ORA-01017: invalid username/password; logon denied");
  auto missing = oracle_fetch(oracle_source(), "segreto", "SELECT * FROM NESSUNA", 20, false);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "ORA-00942: table or view does not exist");

  // The data-source job reaches this connector with its quoted SELECT.
  auto job_source = oracle_source();
  job_source.table = "T";
  auto through_job = fetch_source_table(job_source, "segreto", kPreviewRowLimit, false);
  ASSERT_TRUE(through_job) << through_job.error();
  // Naming only the table must lead to the same rows as the SELECT written by hand above.
  EXPECT_EQ(through_job->rows, table->rows);
  EXPECT_FALSE(through_job->truncated);
  auto job_names = list_source_tables(job_source, "segreto", false);
  ASSERT_TRUE(job_names) << job_names.error();
  EXPECT_EQ(*job_names, std::vector<std::string>{"CLIENTI"});

  auto s = oracle_source();
  // A password is still passed in, but the library must record that none was given and that the
  // user is empty.
  s.windows_auth = true;
  ASSERT_TRUE(oracle_fetch(s, "segreto", "SELECT * FROM T", 20, false));
  EXPECT_EQ(std::string(recorded("credentials")), "2");
  EXPECT_EQ(std::string(recorded("password_given")), "no");
  EXPECT_EQ(std::string(recorded("user")), "");
  // Gives back only the reference taken by the dlopen in this test. The recorded pointer comes
  // from that handle, so it is not used after this.
  dlclose(library);
}

}  // namespace
}  // namespace tavix::fonti
