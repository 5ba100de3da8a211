// The connectors behind the dispatch of the data-source job, one pair of
// operations per kind that can be reached: list the tables and views
// (unsorted: the job sorts) and run one SQL text, returning at most
// limit + 1 rows with `truncated` false (the job cuts). Each opens its own
// connection or file for the one operation and closes it when it ends; the
// error texts are the clients' own, passed on as they come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "src/fonti/fonti.h"

struct st_mysql_field;  // MYSQL_FIELD of the client library

struct sqlite3;
struct sqlite3_stmt;

namespace tavix::fonti {

using TableList = std::expected<std::vector<std::string>, std::string>;
using TableRead = std::expected<ExtTable, std::string>;

// --- SQLite files, opened read-only (sqlite_source.cpp)
TableList sqlite_list_tables(const Source& source);
TableRead sqlite_fetch(const Source& source, const std::string& sql, std::size_t limit);
// The values of the current row of a stepped statement by storage class:
// NULL Empty, INTEGER Int, REAL Float, TEXT through ext_value_from_text,
// BLOB Bytes; an unreadable value (text that is not UTF-8) Empty.
std::vector<ExtValue> sqlite_row_values(sqlite3_stmt* row, int columns);

// --- MySQL and MariaDB (mysql_source.cpp, mysql_values.cpp)
TableList mysql_list_tables(const Source& source, const std::string& password, bool english);
TableRead mysql_fetch(const Source& source, const std::string& password, const std::string& sql, std::size_t limit);

// A value as a MySQL client delivers it: NULL, bytes (the text protocol),
// or one of the typed forms of the binary protocol.
struct MySqlDateTime {
  uint32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, microsecond = 0;
};
struct MySqlTime {
  bool negative = false;
  uint32_t days = 0, hours = 0, minutes = 0, seconds = 0, microseconds = 0;
};
struct MySqlBytes {
  std::string_view bytes;
};
using MySqlValue = std::variant<std::monostate, MySqlBytes, int64_t, uint64_t, float, double, MySqlDateTime, MySqlTime>;

// One value of a column with the protocol's type code and the binary flag
// (character set 63). Never fails.
ExtValue mysql_value(const MySqlValue& value, uint8_t type_code, bool binary);

// What a reader keeps of each column description of a MySQL result: the
// name as text (bytes that are no UTF-8 replaced), the protocol's type code,
// and whether the character set is number 63, the binary one.
struct MySqlColumnInfo {
  std::string name;
  uint8_t type = 0;
  bool binary = false;
  bool operator==(const MySqlColumnInfo&) const = default;
};
std::vector<MySqlColumnInfo> mysql_column_info(const st_mysql_field* fields, std::size_t count);

// --- SQL Server over our own TDS client (sqlserver.cpp, sqlserver.h; its
// values in sqlserver_value.h) and Oracle through the client library loaded
// at run time (oracle.cpp, oracle.h). Both take the interface language for
// their own messages (the time-out, the refused connection, the port, the
// client-library hint).
TableList sqlserver_list_tables(const Source& source, const std::string& password, bool english);
TableRead sqlserver_run_query(const Source& source, const std::string& password, const std::string& sql,
                              std::size_t limit, bool english);
TableList oracle_list_tables(const Source& source, const std::string& password, bool english);
TableRead oracle_fetch(const Source& source, const std::string& password, const std::string& sql, std::size_t limit,
                       bool english);

// --- shared by the SQL connectors

// "Wrong number of parameters passed to query. Got 0, needed {n}".
std::string parameter_count_message(int needed);
inline constexpr std::string_view kMultipleStatements = "Multiple statements provided";

// One prepared statement owned by its handle.
struct SqliteStatementDeleter {
  void operator()(sqlite3_stmt* stmt) const noexcept;
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteStatementDeleter>;

// Prepares exactly one statement of `sql`: the library's message when it
// does not compile; "Multiple statements provided" when the text after it
// holds another statement (one that does not compile gives its own
// message); blanks, semicolons and comments after it are fine. A text with
// no statement at all gives a null statement.
std::expected<SqliteStatement, std::string> prepare_single_statement(sqlite3* db, std::string_view sql);

// The text with every sequence that is not well-formed UTF-8 replaced by
// U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace tavix::fonti
