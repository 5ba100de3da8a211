// SQLite database files as data sources, opened read-only for each
// operation; and the statement helpers the SQL over the sheets shares.
#include <sqlite3.h>

#include <memory>
#include <string>

#include "sheet/core/text.h"
#include "common/text/utf8.h"
#include "src/fonti/connectors.h"

namespace tavix::fonti {

namespace {

struct DbCloser {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

std::string db_message(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Read-only, without the connection's own mutex (it never leaves the job's
// thread). A database file is outside input: its schema may not call
// functions with side effects, and it is never written.
std::expected<Db, std::string> sqlite_open(const std::string& path) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK) return std::unexpected(raw ? db_message(raw) : std::string(sqlite3_errstr(rc)));
  sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  return db;
}

}  // namespace

void SqliteStatementDeleter::operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }

std::expected<SqliteStatement, std::string> prepare_single_statement(sqlite3* db, std::string_view sql) {
  const char* tail = nullptr;
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &raw, &tail) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return std::unexpected(db_message(db));
  }
  SqliteStatement stmt(raw);
  // What follows the first statement: empty statements and comments are
  // skipped by the compiler; anything that compiles is a second statement.
  const char* end = sql.data() + sql.size();
  while (tail && tail < end) {
    sqlite3_stmt* next = nullptr;
    const char* next_tail = nullptr;
    if (sqlite3_prepare_v2(db, tail, int(end - tail), &next, &next_tail) != SQLITE_OK) {
      sqlite3_finalize(next);
      return std::unexpected(db_message(db));
    }
    if (next) {
      sqlite3_finalize(next);
      return std::unexpected(std::string(kMultipleStatements));
    }
    if (next_tail == tail) break;
    tail = next_tail;
  }
  return stmt;
}

std::vector<ExtValue> sqlite_row_values(sqlite3_stmt* row, int columns) {
  std::vector<ExtValue> out;
  out.reserve(std::size_t(std::max(columns, 0)));
  for (int c = 0; c < columns; ++c) {
    switch (sqlite3_column_type(row, c)) {
      case SQLITE_INTEGER: out.emplace_back(int64_t(sqlite3_column_int64(row, c))); break;
      case SQLITE_FLOAT: out.emplace_back(sqlite3_column_double(row, c)); break;
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, c));
        const std::string_view view(text ? text : "", std::size_t(sqlite3_column_bytes(row, c)));
        if (!text || !utf8::is_well_formed(view)) {
          out.emplace_back();
        } else {
          out.push_back(ext_value_from_text(view));
        }
        break;
      }
      case SQLITE_BLOB: out.emplace_back(ExtBytes{uint64_t(sqlite3_column_bytes(row, c))}); break;
      default: out.emplace_back(); break;
    }
  }
  return out;
}

TableList sqlite_list_tables(const Source& source) {
  auto db = sqlite_open(std::string(trim_unicode(source.file)));
  if (!db) return std::unexpected(db.error());
  auto stmt = prepare_single_statement(
      db->get(), "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite_%'");
  if (!stmt) return std::unexpected(stmt.error());
  std::vector<std::string> names;
  for (;;) {
    const int rc = sqlite3_step(stmt->get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return std::unexpected(db_message(db->get()));
    if (sqlite3_column_type(stmt->get(), 0) != SQLITE_TEXT) return std::unexpected(std::string("Invalid column type"));
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt->get(), 0));
    names.emplace_back(text ? text : "", std::size_t(sqlite3_column_bytes(stmt->get(), 0)));
  }
  return names;
}

TableRead sqlite_fetch(const Source& source, const std::string& sql, std::size_t limit) {
  auto db = sqlite_open(std::string(trim_unicode(source.file)));
  if (!db) return std::unexpected(db.error());
  auto prepared = prepare_single_statement(db->get(), sql);
  if (!prepared) return std::unexpected(prepared.error());
  ExtTable table;
  sqlite3_stmt* stmt = prepared->get();
  if (!stmt) return table;  // nothing but blanks or comments: no columns
  const int columns = sqlite3_column_count(stmt);
  std::vector<std::string> raw;
  for (int c = 0; c < columns; ++c) {
    const char* name = sqlite3_column_name(stmt, c);
    raw.emplace_back(name ? name : "");
  }
  table.columns = unique_column_names(raw);
  // A statement without result columns is refused by the job; it is never
  // run.
  if (columns == 0) return table;
  if (const int params = sqlite3_bind_parameter_count(stmt); params > 0)
    return std::unexpected(parameter_count_message(params));
  // limit + 1 rows at most: the job sees that more exist and cuts.
  while (table.rows.size() <= limit) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return std::unexpected(db_message(db->get()));
    table.rows.push_back(sqlite_row_values(stmt, columns));
  }
  return table;
}

}  // namespace tavix::fonti
