/*
 * Turns a data source into a SQL Server session, then lists its tables or runs one query over it.
 * Both operations follow the same path: the source is parsed into settings, a TDS connection is
 * opened and logged in against a deadline, a SQL batch is sent, and the reply is read token by
 * token until the end of the message. Each operation opens its own connection, so no session state
 * passes from one call to the next. Connection failures travel as a small record until the outer
 * layer words them in Italian or English, while later errors are returned as the connection or
 * reader gives them.
 */
#include "src/fonti/sqlserver.h"

#include <unistd.h>

#include "src/fonti/text_fill.h"

#include "sheet/core/text.h"

namespace tavix::fonti {

namespace {

// An unsigned 16-bit decimal number: an optional "+", digits only.
std::optional<uint16_t> parse_port(std::string_view text) {
  // One leading plus is accepted, so "+1433" gives 1433, while "+" alone is left empty and fails
  // below.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint32_t>(c - '0');
    // Testing after each digit keeps the sum from overflowing: before the test it is at most 65535
    // * 10 + 9 = 655359, however long the text is. "70000" is rejected at its fifth digit.
    if (v > 65535) return std::nullopt;
  }
  return static_cast<uint16_t>(v);
}

std::string machine_name() {
  // The buffer starts zeroed and its last byte is never offered to gethostname, so the result
  // stays terminated even if the name is cut.
  char buffer[256] = {};
  if (gethostname(buffer, sizeof buffer - 1) != 0) return {};
  return buffer;
}

std::string connect_failure(const SqlServerConnectFailure& failure, std::chrono::milliseconds limit, bool english) {
  const std::string& error = failure.text;
  // A timeout is tested first and replaces the connection's own text. The seconds are truncated,
  // so a limit of 1500 ms is shown as 1.
  if (failure.timed_out) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return english ? fill("The server does not answer (after {} seconds).", seconds)
                     : fill("Il server non risponde (dopo {} secondi).", seconds);
  }
  // Here the original error is kept and the advice is added on a new line.
  if (failure.refused) {
    return error + "\n" +
           (english
                ? "The server refuses the connection: check name and port, and that SQL Server accepts TCP/IP "
                  "connections (SQL Server Configuration Manager ▸ Protocols ▸ TCP/IP). For a named instance write "
                  "«server\\instance» with the SQL Server Browser service running, or its port."
                : "Il server rifiuta la connessione: controlla nome e porta, e che SQL Server accetti connessioni "
                  "TCP/IP (Gestione configurazione SQL Server ▸ Protocolli ▸ TCP/IP). Per un'istanza con nome scrivi "
                  "«server\\istanza» con il servizio SQL Server Browser attivo, oppure la sua porta.");
  }
  return error;
}

}  // namespace

std::expected<SqlServerSettings, std::string> sqlserver_config(const doc::Source& source, std::string_view password,
                                                               bool english) {
  SqlServerSettings s;
  std::string_view server = trim_unicode(source.server);
  std::string_view host_part = server;
  // The text after the backslash becomes the instance, and only the part before it is searched for
  // a port.
  if (size_t slash = server.find('\\'); slash != std::string_view::npos) {
    host_part = server.substr(0, slash);
    s.instance = std::string(server.substr(slash + 1));
  }
  std::string_view host = host_part;
  std::optional<uint16_t> parsed;
  if (size_t comma = host_part.find(','); comma != std::string_view::npos) {
    host = host_part.substr(0, comma);
    // Blanks around the port are dropped, so "db, 1500" gives port 1500. "db," leaves an empty
    // text and is reported as an error rather than falling back to a default.
    std::string_view text = trim_unicode(host_part.substr(comma + 1));
    parsed = parse_port(text);
    if (!parsed)
      return std::unexpected(
          english ? fill("The port «{}» after the comma in the server name is not a number from 0 to 65535.",
                                  text)
                    : fill("La porta «{}» dopo la virgola nel nome del server non è un numero da 0 a 65535.",
                                  text));
  }
  // An empty host means this machine, so "\SALES" becomes localhost with instance SALES.
  s.host = host.empty() || host == "." || equals_ascii_caseless(host, "(local)") ? std::string("localhost")
                                                                               : std::string(host);
  // A port written in the server name wins over the source's port field: "db,1500" with the field
  // at 1433 gives 1500. With neither, 1433 is used unless an instance was named; then the port
  // stays unset and the endpoint carries the instance without one.
  if (source.port != 0)
    s.port = parsed.value_or(source.port);
  else if (parsed)
    s.port = parsed;
  else if (!s.instance)
    s.port = 1433;
  std::string_view database = trim_unicode(source.database);
  if (!database.empty()) s.database = std::string(database);
  s.user = std::string(trim_unicode(source.user));
  s.password = std::string(password);
  s.trust_server_certificate = source.trust_server_certificate;
  return s;
}

namespace {

std::expected<void, std::string> open_session(TdsConnection& connection, const SqlServerSettings& settings,
                                              std::string_view server, TdsClock::time_point deadline) {
  TdsEndpoint endpoint;
  endpoint.host = settings.host;
  endpoint.port = settings.port;
  if (server.find('\\') != std::string_view::npos) endpoint.instance = settings.instance.value_or("");
  TdsLogin login;
  login.host_name = machine_name();
  login.user = settings.user;
  login.password = settings.password;
  login.app_name = settings.application_name;
  login.server_name = settings.host;
  login.database = settings.database.value_or("");
  auto opened = connection.open(endpoint, login, settings.trust_server_certificate, deadline);
  // This copy of the password is overwritten whether or not the login succeeded, before the result
  // is handed back.
  std::fill(login.password.begin(), login.password.end(), '\0');
  return opened;
}

}  // namespace

std::expected<std::unique_ptr<TdsConnection>, SqlServerConnectFailure> sqlserver_connect(
    const SqlServerSettings& settings, std::string_view server, TdsClock::time_point deadline) {
  auto connection = std::make_unique<TdsConnection>();
  if (auto opened = open_session(*connection, settings, server, deadline); !opened)
    return std::unexpected(SqlServerConnectFailure{opened.error(), connection->timed_out(), connection->refused()});
  return connection;
}

std::expected<std::unique_ptr<TdsConnection>, std::string> sqlserver_connect_within(const doc::Source& source,
                                                                                    std::string_view password,
                                                                                    std::chrono::milliseconds limit,
                                                                                    bool english) {
  // The clock starts before the settings are parsed, and the deadline is a fixed point in time, so
  // all steps of opening share one limit.
  auto deadline = TdsClock::now() + limit;
  auto settings = sqlserver_config(source, password, english);
  if (!settings) return std::unexpected(settings.error());
  auto connection = sqlserver_connect(*settings, source.server, deadline);
  // Cleared before the result is tested, so the failure path does not skip it.
  std::fill(settings->password.begin(), settings->password.end(), '\0');
  if (!connection) return std::unexpected(connect_failure(connection.error(), limit, english));
  return std::move(*connection);
}

std::expected<std::unique_ptr<TdsConnection>, std::string> sqlserver_connect_with_deadline(
    const doc::Source& source, std::string_view password, bool english) {
  return sqlserver_connect_within(source, password, kSqlServerDeadline, english);
}

TableList sqlserver_list_tables(const Source& source, const std::string& password, bool english) {
  auto connection = sqlserver_connect_with_deadline(source, password, english);
  if (!connection) return std::unexpected(connection.error());
  auto batch = tds_sql_batch("SELECT TABLE_SCHEMA + '.' + TABLE_NAME FROM INFORMATION_SCHEMA.TABLES");
  if (auto r = (*connection)->send_message(kTdsSqlBatch, batch); !r) return std::unexpected(r.error());
  TdsTokenReader reader(**connection);
  std::vector<std::string> names;
  // These flags restrict the names to the first result set: metadata opens it, the next done token
  // closes it, and later rows are ignored while the loop still reads to the end of the message.
  bool in_first = false, first_done = false;
  while (true) {
    auto event = reader.next();
    if (!event) return std::unexpected(event.error());
    if (std::holds_alternative<TdsEndOfMessage>(*event)) break;
    if (std::holds_alternative<TdsMetadata>(*event)) {
      if (!first_done) in_first = true;
      continue;
    }
    if (std::holds_alternative<TdsDone>(*event) && in_first) {
      in_first = false;
      first_done = true;
      continue;
    }
    // A row whose first value is not text is skipped. The name is moved out because the event is
    // discarded on the next turn.
    if (auto* row = std::get_if<TdsRow>(&*event); row && in_first && !row->values.empty())
      if (auto* text = std::get_if<TdsText>(&row->values[0])) names.push_back(std::move(text->utf8));
  }
  return names;
}

TableRead sqlserver_run_query(const Source& source, const std::string& password, const std::string& sql,
                              std::size_t limit, bool english) {
  auto connection = sqlserver_connect_with_deadline(source, password, english);
  if (!connection) return std::unexpected(connection.error());
  if (auto r = (*connection)->send_message(kTdsSqlBatch, tds_sql_batch(sql)); !r) return std::unexpected(r.error());
  TdsTokenReader reader(**connection);
  ExtTable table;
  bool have_columns = false;
  while (true) {
    auto event = reader.next();
    if (!event) return std::unexpected(event.error());
    if (std::holds_alternative<TdsEndOfMessage>(*event)) break;
    if (auto* meta = std::get_if<TdsMetadata>(&*event)) {
      // The first metadata that has columns names the table; metadata without columns is passed
      // over.
      if (!have_columns && !meta->columns.empty()) {
        std::vector<std::string> raw;
        for (const auto& c : meta->columns) raw.push_back(c.name);
        table.columns = unique_column_names(raw);
        have_columns = true;
      }
      continue;
    }
    if (auto* row = std::get_if<TdsRow>(&*event)) {
      // With a limit of 100, rows 1 to 101 are stored and the arrival of row 102 ends the loop.
      // The extra row lets the caller see that more exist. The connection is local, so leaving the
      // reply half read affects no later query.
      if (table.rows.size() > limit) break;  // one row past the limit is kept; the rest stays unread
      std::vector<ExtValue> values;
      values.reserve(row->values.size());
      for (const auto& v : row->values) values.push_back(sqlserver_value(v));
      table.rows.push_back(std::move(values));
    }
  }
  return table;
}

}  // namespace tavix::fonti
