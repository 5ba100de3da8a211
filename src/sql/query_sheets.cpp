// Queries over the sheets in a private in-memory SQLite database.
#include <sqlite3.h>

#include <memory>
#include <utility>
#include <string>

#include "sheet/core/text.h"
#include "src/fonti/connectors.h"
#include "src/sql/detail/sheet_views.h"
#include "src/sql/sql.h"

namespace tavix::sql {

namespace {

// Closing a null handle does nothing in SQLite, so both empty and failed opens can go through
// here.
struct DbCloser {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

// Pragmas that only describe the tables, whatever their argument.
bool describing_pragma(std::string_view name) {
  static constexpr std::string_view kNames[] = {"table_info", "table_xinfo", "table_list", "index_list",
                                                "index_info", "index_xinfo", "foreign_key_list"};
  for (std::string_view n : kNames)
    if (equals_ascii_caseless(n, name)) return true;
  return false;
}

// The user's SQL may read and compute, and even change the private tables,
// but not reach files (ATTACH), load code or change the connection's
// settings (a pragma with a value).
int authorize(void*, int action, const char* arg1, const char* arg2, const char*, const char*) {
  switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH: return SQLITE_DENY;
    case SQLITE_PRAGMA: return arg2 == nullptr || (arg1 && describing_pragma(arg1)) ? SQLITE_OK : SQLITE_DENY;
    default: return SQLITE_OK;
  }
}

std::expected<Db, std::string> open_private_database() {
  sqlite3* raw = nullptr;
  // No mutex is needed because the connection stays on one thread.
  const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Owned before rc is looked at: a failed open can still return a handle, which carries the error
  // text and must be closed.
  Db db(raw);
  if (rc != SQLITE_OK) return std::unexpected(raw ? std::string(sqlite3_errmsg(raw)) : std::string(sqlite3_errstr(rc)));
  sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // The database lives for one run and is dropped on any failure, so it
  // keeps no journal to roll back with.
  sqlite3_exec(raw, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
  sqlite3_set_authorizer(raw, authorize, nullptr);
  return db;
}

std::string message(sqlite3* db) { return sqlite3_errmsg(db); }

std::expected<void, std::string> exec(sqlite3* db, const std::string& sql) {
  // The message belongs to the connection's latest call, so it is copied out at once.
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return std::unexpected(message(db));
  return {};
}

std::expected<void, std::string> fill_table(sqlite3* db, const SheetTable& table) {
  std::string columns;
  for (const std::string& c : table.columns) {
    if (!columns.empty()) columns += ", ";
    // No type is declared, so the column has no affinity and SQLite stores each value with the
    // type it was bound with.
    columns += quote_column_name(c);
  }
  const std::string name = quote_column_name(table.name);
  if (auto r = exec(db, "CREATE TABLE " + name + " (" + columns + ")"); !r) return r;
  // One transaction around all the inserts spares a commit per row.
  if (auto r = exec(db, "BEGIN DEFERRED"); !r) return r;
  // Any failure from here rolls the open transaction back.
  const auto fail = [&](std::string text) -> std::expected<void, std::string> {
    // The caller built the text before this call, so the rollback cannot replace the error being
    // reported.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return std::unexpected(std::move(text));
  };
  // Names cannot be bound and are quoted instead; the values become parameters. Three columns give
  // VALUES (?, ?, ?).
  std::string insert = "INSERT INTO " + name + " VALUES (";
  for (std::size_t i = 0; i < table.columns.size(); ++i) insert += i ? ", ?" : "?";
  insert += ")";
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, insert.c_str(), int(insert.size()), &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return fail(message(db));
  }
  fonti::SqliteStatement stmt(raw);
  for (const std::vector<SqlValue>& row : table.rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      // SQLite numbers parameters from 1.
      const int p = int(i + 1);
      if (const auto* n = std::get_if<int64_t>(&row[i])) {
        sqlite3_bind_int64(raw, p, *n);
      } else if (const auto* x = std::get_if<double>(&row[i])) {
        sqlite3_bind_double(raw, p, *x);
      } else if (const auto* s = std::get_if<std::string>(&row[i])) {
        // The table outlives the statement: no copy.
        sqlite3_bind_text64(raw, p, s->data(), s->size(), SQLITE_STATIC, SQLITE_UTF8);
      } else {
        // Needed because sqlite3_reset keeps the old bindings: without it a null cell would repeat
        // the value of the row above. For the same reason each row must be as wide as the column
        // list, as collect_sheet_tables makes it.
        sqlite3_bind_null(raw, p);
      }
    }
    if (sqlite3_step(raw) != SQLITE_DONE) return fail(message(db));
    sqlite3_reset(raw);
  }
  stmt.reset();
  if (auto r = exec(db, "COMMIT"); !r) return fail(r.error());
  return {};
}

// The first view so named, in the order of find_sheet_view.
template <typename Visit>
void for_each_view(doc::CompositeDocument& doc, Visit visit) {
  // Returns true as soon as visit does, which ends the whole search.
  const auto blocks_of = [&](std::vector<doc::DocBlock>& blocks) {
    for (doc::DocBlock& block : blocks)
      if (doc::WorkbookBlock* wb = block.sheet())
        for (doc::SheetView& view : wb->sheets)
          if (visit(view)) return true;
    return false;
  };
  // The blocks on show come first here, whereas for_each_sheet_view takes them at the active
  // page's place in the order.
  if (blocks_of(doc.blocks)) return;
  for (doc::Page& page : doc.pages)
    if (blocks_of(page.blocks)) return;
}

}  // namespace

// The pointer leads into the document's own vectors, so it must not be kept across a change that
// adds or removes pages, blocks or sheet views.
doc::SheetView* find_sheet_view(doc::CompositeDocument& doc, std::string_view name) {
  doc::SheetView* found = nullptr;
  for_each_view(doc, [&](doc::SheetView& view) {
    if (view.name != name) return false;
    found = &view;
    return true;
  });
  return found;
}

// The source is left with null, so its destructor closes nothing and each connection has one
// owner.
SheetDatabase::SheetDatabase(SheetDatabase&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

SheetDatabase& SheetDatabase::operator=(SheetDatabase&& other) noexcept {
  // Without this test a self-move would close the connection and then keep the dead handle.
  if (this != &other) {
    sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

SheetDatabase::~SheetDatabase() { sqlite3_close_v2(db_); }

std::expected<SheetDatabase, std::string> build_sheet_database(const std::vector<SheetTable>& tables) {
  auto db = open_private_database();
  if (!db) return std::unexpected(db.error());
  // The first table that fails ends the build, and the unique_ptr closes the half-filled database.
  for (const SheetTable& table : tables)
    if (auto r = fill_table(db->get(), table); !r) return std::unexpected(r.error());
  // release() hands the connection over, so that only the SheetDatabase closes it.
  return SheetDatabase(db->release());
}

std::expected<QueryRows, std::string> run_query(SheetDatabase& database, std::string_view sql, bool english) {
  sqlite3* db = database.db_;
  auto prepared = fonti::prepare_single_statement(db, sql);
  if (!prepared) return std::unexpected(prepared.error());
  sqlite3_stmt* stmt = prepared->get();
  // The column count is known before the first step, so an INSERT or CREATE is turned away without
  // having run. A null statement counts as having no columns.
  const int columns = stmt ? sqlite3_column_count(stmt) : 0;
  if (columns == 0)
    return std::unexpected(
        std::string(english ? "The query returns no columns: use SELECT" : "La query non restituisce colonne: usa SELECT"));
  // SQLite would silently treat unbound parameters as NULL, so they are refused.
  if (const int params = sqlite3_bind_parameter_count(stmt); params > 0)
    return std::unexpected(fonti::parameter_count_message(params));
  QueryRows out;
  for (int c = 0; c < columns; ++c) {
    // SQLite returns null for a name when it runs out of memory.
    const char* name = sqlite3_column_name(stmt, c);
    out.columns.emplace_back(name ? name : "");
  }
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    // An error midway discards the rows already read, so no partial result reaches the sheet.
    if (rc != SQLITE_ROW) return std::unexpected(message(db));
    // Tested only once another row has arrived: exactly 5,000 rows end with SQLITE_DONE and are
    // not truncated, while row 5,001 sets the flag and is dropped.
    if (out.rows.size() == kMaxQueryRows) {
      out.truncated = true;
      break;
    }
    out.rows.push_back(fonti::sqlite_row_values(stmt, columns));
  }
  return out;
}

std::expected<QueryRows, std::string> run_sheet_query(const std::vector<SheetTable>& tables, std::string_view sql,
                                                      bool english) {
  auto db = build_sheet_database(tables);
  if (!db) return std::unexpected(db.error());
  return run_query(*db, sql, english);
}

std::expected<QueryOutcome, std::string> query_sheets(doc::CompositeDocument& doc, std::string_view sheet,
                                                      std::string_view sql, bool english) {
  // Remembered before anything can fail: a failing query stays the sheet's.
  if (doc::SheetView* view = find_sheet_view(doc, sheet)) view->query = std::string(sql);
  // The sheet itself is left out, so a query never reads its own previous result, and SQL naming
  // that sheet finds no such table.
  auto tables = collect_sheet_tables(doc, sheet, english);
  if (!tables) return std::unexpected(tables.error());
  auto result = run_sheet_query(*tables, sql, english);
  if (!result) return std::unexpected(result.error());
  // Reached only with a complete result in hand; every earlier return leaves the cells alone.
  write_query_result(doc, sheet, result->columns, result->rows);
  return QueryOutcome{result->rows.size(), result->columns.size(), result->truncated};
}

std::vector<std::pair<std::string, std::string>> list_sheet_queries(const doc::CompositeDocument& doc) {
  std::vector<std::pair<std::string, std::string>> out;
  for_each_sheet_view(doc, [&](const doc::SheetView& view) {
    if (view.query) out.emplace_back(view.name, *view.query);
  });
  return out;
}

std::vector<std::pair<std::string, std::string>> refresh_all_queries(doc::CompositeDocument& doc, bool english) {
  std::vector<std::pair<std::string, std::string>> failures;
  // The list is a copy, so rewriting sheets does not disturb the loop. Order shows in the results:
  // a query reads what earlier ones have just written, but the old contents of sheets refreshed
  // after it.
  for (auto& [sheet, sql] : list_sheet_queries(doc)) {
    auto r = query_sheets(doc, sheet, sql, english);
    // A failure is noted and the remaining queries still run.
    if (!r) failures.emplace_back(sheet, std::move(r.error()));
  }
  return failures;
}

}  // namespace tavix::sql
