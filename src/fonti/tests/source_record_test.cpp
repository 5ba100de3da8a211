/*
 * Covers what happens to a Source record around a connection: its validation messages, its
 * summary, its key-store account and its password. These meet in the account text, which is built
 * without the password of a connection string and tells stored passwords apart. Validation needs a
 * real file and folder, made in the temporary directory. The last test writes to the kernel key
 * ring and skips itself where there is none.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "src/fonti/fonti.h"

namespace tavix::fonti {
namespace {

namespace fs = std::filesystem;

// All other fields keep their defaults, so each test sets just what its case is about. The unset
// port is what prints as 0 in the account.
Source make(SourceKind kind) {
  Source s;
  s.kind = kind;
  return s;
}

TEST(ValidateSource, ChecksServerFileAndUserInOrder) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("fonti_validate_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "x.db";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // validation looks for it.
  std::ofstream(file) << "x";
  struct Case {
    const char* name;
    Source source;
    // No value means that the source is accepted.
    std::optional<std::string> italian;
    std::optional<std::string> english;
  };
  Source mysql_blank = make(SourceKind::MySql);
  mysql_blank.server = "  ";
  mysql_blank.user = "u";
  Source odbc_blank = make(SourceKind::Odbc);
  Source sqlite_folder = make(SourceKind::Sqlite);
  // A folder is reported as a missing file, and the message shows the path without the surrounding
  // blanks.
  sqlite_folder.file = " " + dir.string() + " ";
  Source sqlite_missing = make(SourceKind::Sqlite);
  sqlite_missing.file = (dir / "none.db").string();
  Source sqlite_empty = make(SourceKind::Sqlite);
  // Blanks and tabs alone count as no file chosen, which has its own message.
  sqlite_empty.file = " \t";
  Source sqlite_ok = make(SourceKind::Sqlite);
  sqlite_ok.file = file.string();
  // A blank user must not matter for SQLite, which has no logon.
  sqlite_ok.user = "   ";
  Source sqlserver_windows = make(SourceKind::SqlServer);
  sqlserver_windows.server = "db";
  sqlserver_windows.windows_auth = true;
  // Differs from the accepted source in this one flag, so the complaint about the user can come
  // only from it.
  Source sqlserver_no_user = sqlserver_windows;
  sqlserver_no_user.windows_auth = false;
  Source oracle_windows = make(SourceKind::Oracle);
  oracle_windows.server = "db";
  oracle_windows.windows_auth = true;
  Source mysql_windows = make(SourceKind::MySql);
  mysql_windows.server = "db";
  mysql_windows.windows_auth = true;  // no effect for MySQL
  // Neither user nor Windows logon is set: for ODBC the server text alone is enough.
  Source odbc_ok = make(SourceKind::Odbc);
  odbc_ok.server = "DSN=x";
  const Case cases[] = {
      {"mysql blank server", mysql_blank, "Scrivi il nome o l'indirizzo del server.", "Enter the server's name or address."},
      {"odbc blank server", odbc_blank, "Scrivi il nome DSN o la stringa di connessione.",
       "Enter the DSN name or the connection string."},
      {"sqlite folder", sqlite_folder, "Il file " + dir.string() + " non esiste.",
       "The file " + dir.string() + " does not exist."},
      {"sqlite missing", sqlite_missing, "Il file " + sqlite_missing.file + " non esiste.",
       "The file " + sqlite_missing.file + " does not exist."},
      {"sqlite no file", sqlite_empty, "Scegli il file del database.", "Choose the database file."},
      {"sqlite blank user", sqlite_ok, std::nullopt, std::nullopt},
      {"sqlserver windows auth", sqlserver_windows, std::nullopt, std::nullopt},
      {"sqlserver without user", sqlserver_no_user, "Scrivi il nome utente.", "Enter the user name."},
      {"oracle windows auth", oracle_windows, std::nullopt, std::nullopt},
      {"mysql ignores windows auth", mysql_windows, "Scrivi il nome utente.", "Enter the user name."},
      {"odbc needs no user", odbc_ok, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(validate_source(c.source, false), c.italian);
    EXPECT_EQ(validate_source(c.source, true), c.english);
  }
  fs::remove_all(dir);
}

// The account reads kind, server with port, database and user, divided by bars. The port is
// written even when unset, and the database is trimmed: \" ORCL \" gives \"Oracle|db:0|ORCL|app\".
TEST(SourceRecord, AccountAndSummary) {
  Source oracle = make(SourceKind::Oracle);
  oracle.server = "db";
  oracle.database = " ORCL ";
  oracle.user = "app";
  EXPECT_EQ(source_key_store_account(oracle), "Oracle|db:0|ORCL|app");

  Source sqlite = make(SourceKind::Sqlite);
  // For SQLite the file takes the place of server and port, and the two empty parts keep their
  // bars. The summary shows just the file name.
  sqlite.file = "/data/x.db";
  EXPECT_EQ(source_key_store_account(sqlite), "Sqlite|/data/x.db||");
  EXPECT_EQ(source_summary(sqlite, false), "SQLite \u00b7 x.db");
  sqlite.file = " /data/x.db";  // the account keeps the file as stored
  EXPECT_EQ(source_key_store_account(sqlite), "Sqlite| /data/x.db||");

  Source mysql = make(SourceKind::MySql);
  mysql.server = "h";
  mysql.port = 3307;
  mysql.database = "d";
  mysql.table = "t";
  EXPECT_EQ(source_summary(mysql, false), "MySQL / MariaDB \u00b7 h/d \u00b7 t");
  EXPECT_EQ(source_key_store_account(mysql), "MySql|h:3307|d|");
  // A query of blanks counts as none, so the table is still named. A real query takes the table's
  // place in the summary, as the word \"query\" and not as its SQL.
  mysql.query = "   ";
  EXPECT_EQ(source_summary(mysql, false), "MySQL / MariaDB \u00b7 h/d \u00b7 t");
  mysql.query = "SELECT 1";
  EXPECT_EQ(source_summary(mysql, false), "MySQL / MariaDB \u00b7 h/d \u00b7 query");
  // Empty parts take their separators with them, leaving the label and the server.
  mysql.database.clear();
  mysql.query.clear();
  mysql.table.clear();
  EXPECT_EQ(source_summary(mysql, false), "MySQL / MariaDB \u00b7 h");

  Source odbc = make(SourceKind::Odbc);
  EXPECT_EQ(source_summary(odbc, false), "Altra fonte ODBC");
  EXPECT_EQ(source_summary(odbc, true), "Other ODBC source");
}

// A connection string's password comes out whole, in any of the ways a
// driver reads it, and leaves the rest of the string as it was.
TEST(SourceRecord, AConnectionStringGivesUpItsPassword) {
  struct Case {
    const char* text;
    const char* rest;
    // No value means that no password key was found, while \"PWD=\" is found and gives an empty
    // password.
    std::optional<std::string> password;
  };
  // Braces quote a value: in {a;b=c}}d} the semicolon and equals sign are content and the doubled
  // brace stands for one, giving a;b=c}d. For the same reason a PWD inside a braced driver name is
  // not a key. When the key occurs twice, both entries are removed and the last one counts.
  const Case cases[] = {
      {"Magazzino", "Magazzino", std::nullopt},
      {"DSN=Magazzino;UID=app;PWD=Kanarino-7391!", "DSN=Magazzino;UID=app;", "Kanarino-7391!"},
      {"Driver={SQL};PWD=s3;Server=h", "Driver={SQL};Server=h", "s3"},
      {"pwd=Zq9;Database=d", "Database=d", "Zq9"},
      {"Server=h; Password = x y ;Database=d", "Server=h;Database=d", "x y"},
      {"PWD={a;b=c}}d};UID=u", "UID=u", "a;b=c}d"},
      {"PWD=first;PWD=second", "", "second"},
      {"PWD=", "", ""},
      // Not a password's key: left alone.
      {"PasswordHint=x;OldPWD=y", "PasswordHint=x;OldPWD=y", std::nullopt},
      {"Driver={a;PWD=b};UID=u", "Driver={a;PWD=b};UID=u", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    // Taken before the call, which shortens the text in place.
    const std::size_t length = text.size();
    EXPECT_EQ(take_connection_password(text), c.password);
    EXPECT_EQ(text, c.rest);
    // An empty password is left out, because searching for an empty string succeeds at position 0.
    if (c.password && !c.password->empty()) {
      // The view spans the original length, so it also covers the characters behind the new end of
      // the string.
      EXPECT_EQ(std::string_view(text.data(), length).find(*c.password), std::string_view::npos)
          << "the moved tail still holds it";
    }
    // The variant that only returns the cleaned string must agree with the one that edits in
    // place.
    EXPECT_EQ(without_connection_password(c.text), c.rest);
  }

  // The account and the summary are those of the string without it.
  Source odbc = make(SourceKind::Odbc);
  odbc.server = "DSN=Magazzino;UID=app;PWD=Kanarino-7391!";
  odbc.table = "Articoli";
  // Equal accounts mean that adding, changing or dropping the password in the string still leads
  // to the same stored entry.
  Source bare = odbc;
  bare.server = "DSN=Magazzino;UID=app;";
  EXPECT_EQ(source_key_store_account(odbc), source_key_store_account(bare));
  EXPECT_EQ(source_key_store_account(odbc).find("Kanarino"), std::string::npos);
  EXPECT_EQ(source_summary(odbc, false), "Altra fonte ODBC \u00b7 DSN=Magazzino;UID=app; \u00b7 Articoli");
}

TEST(SourceRecord, PasswordNeededByKind) {
  Source s = make(SourceKind::SqlServer);
  EXPECT_TRUE(source_needs_password(s));
  s.windows_auth = true;
  EXPECT_FALSE(source_needs_password(s));
  // windows_auth is still true here. MySQL ignores it and needs the password all the same.
  s.kind = SourceKind::MySql;
  EXPECT_TRUE(source_needs_password(s));
  s.kind = SourceKind::Sqlite;
  EXPECT_FALSE(source_needs_password(s));
}

// Follows one entry through its life: stored, replaced, read and removed.
TEST(KeyStore, StoresReplacesLoadsAndForgets) {
  Source s = make(SourceKind::MySql);
  // Process id and clock reading make the server name new for each run, so an entry left by an
  // earlier run cannot be mistaken for this one.
  s.server = "keystore-test-" + std::to_string(::getpid()) + "-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  s.user = "u";
  auto stored = store_source_password(s, " pw with blanks ");
  // Only the first store may fail without failing the test, since a machine or container may offer
  // no key ring. Once it has worked, later failures count.
  if (!stored) GTEST_SKIP() << "no kernel key ring here: " << stored.error();
  EXPECT_EQ(load_source_password(s), " pw with blanks ");
  ASSERT_TRUE(store_source_password(s, "second"));
  EXPECT_EQ(load_source_password(s), "second");
  EXPECT_TRUE(has_source_password(s));
  // Another account (another port) does not see it.
  Source other = s;
  other.port = 1;
  EXPECT_EQ(load_source_password(other), std::nullopt);
  EXPECT_FALSE(has_source_password(other));
  forget_source_password(s);
  EXPECT_EQ(load_source_password(s), std::nullopt);
  EXPECT_FALSE(has_source_password(s));
  forget_source_password(s);  // a missing entry is ignored
}

}  // namespace
}  // namespace tavix::fonti
