// The SQL Server connector: lists the tables and views of a source of kind
// SqlServer and runs one SQL text into an `ExtTable`, over our own TDS
// client (tds_client.h). Every operation opens its own connection and drops
// it at the end.
//
// The calls block the data-source job's thread; every wait on the network
// is bounded (15 seconds for the whole opening, then 300 seconds per read).
// The password is only ever sent inside TLS; no message holds it.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/doc/source.h"
#include "src/fonti/connectors.h"
#include "src/fonti/sqlserver_value.h"
#include "src/fonti/tds_client.h"
#include "src/fonti/tds_protocol.h"

namespace tavix::fonti {

inline constexpr std::chrono::seconds kSqlServerDeadline{15};

struct SqlServerSettings {
  std::string host;                     // "localhost" for an empty host, "." or "(local)"
  std::optional<std::string> instance;  // after the first backslash
  std::optional<uint16_t> port;         // none: the browser finds the instance's port
  std::optional<std::string> database;  // none: the login's default database
  std::string application_name = "Tavix";
  std::string user;      // trimmed
  std::string password;  // exactly as given
  bool trust_server_certificate = false;
  bool operator==(const SqlServerSettings&) const = default;
};

// The client settings of a source. A port written after a comma in the
// server name that is not a number is an error (it would otherwise send the
// login to the default port, perhaps another server).
std::expected<SqlServerSettings, std::string> sqlserver_config(const doc::Source& source, std::string_view password,
                                                               bool english);

// Why a session did not open: the connection's own text, and whether the
// server stayed silent past the deadline or refused the connection (the
// caller words its message for the user from these).
struct SqlServerConnectFailure {
  std::string text;
  bool timed_out = false;
  bool refused = false;
};

// Opens the TCP connection and the TDS session; the deadline is the caller's.
std::expected<std::unique_ptr<TdsConnection>, SqlServerConnectFailure> sqlserver_connect(
    const SqlServerSettings& settings, std::string_view server, TdsClock::time_point deadline);

// Opens a session within 15 seconds, with the messages the user sees for a
// silent or refusing server in the interface language.
std::expected<std::unique_ptr<TdsConnection>, std::string> sqlserver_connect_with_deadline(
    const doc::Source& source, std::string_view password, bool english);
// The same with another deadline (the tests).
std::expected<std::unique_ptr<TdsConnection>, std::string> sqlserver_connect_within(const doc::Source& source,
                                                                                    std::string_view password,
                                                                                    std::chrono::milliseconds limit,
                                                                                    bool english);

// The job's operations, sqlserver_list_tables ("schema.name" of every
// table and view, in the server's order) and sqlserver_run_query (the
// columns of the first result set and the rows of all of them, at most
// limit + 1 rows, `truncated` left false), are declared in connectors.h.

}  // namespace tavix::fonti
