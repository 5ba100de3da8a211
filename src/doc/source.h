// Where a sheet's data came from: the external database a workbook block's
// view was filled from, kept with the document so the sheet can be
// refreshed after it is reopened. The record never holds a password: those
// live in the system key store under an account derived from the record.
#pragma once

#include <cstdint>
#include <array>
#include <string>
#include <string_view>

#include "common/json/enum_names.h"

namespace tavix::doc {

// The kinds of database, in stored order.
enum class SourceKind : uint8_t { SqlServer, MySql, Oracle, Access, Sqlite, Odbc };

// Plain data, copied into every job that reads the source. Texts are kept
// as typed; their users trim them.
struct Source {
  SourceKind kind = SourceKind::SqlServer;
  std::string server;  // name or address; a connect text (Oracle) or a DSN (ODBC)
  uint16_t port = 0;   // 0: the connector's default
  std::string database;
  std::string file;  // the database file (Access, SQLite)
  std::string user;
  bool windows_auth = false;
  bool trust_server_certificate = false;
  std::string table;
  std::string query;  // used instead of `table` when not blank

  bool operator==(const Source&) const = default;
};

}  // namespace tavix::doc

template <>
struct tavix::EnumNames<tavix::doc::SourceKind> {
  static constexpr std::array<std::string_view, 6> names = {"SqlServer", "MySql", "Oracle", "Access", "Sqlite", "Odbc"};
};
