/*
 * Turns a source description into an Oracle session, runs the list query or the caller's SQL on
 * it, and converts the fetched cells into ExtValue. Each operation opens its own connection
 * through oracle_connect, which initialises the client before connecting, and drops it on return.
 * Client errors pass through oracle_error_text, so callers receive a plain string ready for
 * display. The overloads without a client argument forward to the same code with the process-wide
 * client.
 */
#include "src/fonti/oracle.h"

#include <cmath>
#include "src/fonti/text_fill.h"
#include <limits>

#include "sheet/core/text.h"

namespace tavix::fonti {

namespace {

// The user's own objects appear by bare name and those of others as owner.name, so that each name
// resolves in a later query. Recycle bin entries and the schemas Oracle maintains itself are left
// out.
constexpr std::string_view kListQuery =
    "SELECT CASE WHEN owner = USER THEN object_name ELSE owner || '.' || object_name END FROM all_objects "
    "WHERE object_type IN ('TABLE', 'VIEW') AND object_name NOT LIKE 'BIN$%' AND owner NOT IN "
    "(SELECT username FROM all_users WHERE oracle_maintained = 'Y')";
// Used when the first query fails, for example on a server whose all_users has no
// oracle_maintained column. It covers only the user's own tables and views.
constexpr std::string_view kOwnListQuery = "SELECT table_name FROM user_tables UNION ALL SELECT view_name FROM user_views";

std::unexpected<std::string> failed(const OracleError& e, bool english) {
  return std::unexpected(oracle_error_text(e, english));
}

// The fallback for a cell whose expected form is absent: its text if there is one, else an empty
// value.
ExtValue as_text(const OracleCell& cell) {
  if (cell.text) return *cell.text;
  return std::monostate{};
}

}  // namespace

OracleCredentials oracle_credentials(const doc::Source& source, std::string_view password) {
  OracleCredentials c;
  std::string_view database = trim_unicode(source.database);
  std::string_view server = trim_unicode(source.server);
  // With a database name, server, port and service go into a full descriptor, where port 0 means
  // 1521 and the same timeout limits both the connection and its transport. Without one, the
  // server field is the whole connect text, so it can hold an alias or a descriptor of its own.
  if (!database.empty()) {
    c.connect_text = fill(
        "(DESCRIPTION=(CONNECT_TIMEOUT={0})(TRANSPORT_CONNECT_TIMEOUT={0})(ADDRESS=(PROTOCOL=TCP)(HOST={1})(PORT={2}))"
        "(CONNECT_DATA=(SERVICE_NAME={3})))",
        kOracleConnectTimeout, server, source.port == 0 ? 1521 : source.port, database);
  } else {
    c.connect_text = std::string(server);
  }
  if (source.windows_auth) {
    c.external = true;
  } else {
    // The user name is trimmed but the password is taken as it stands, since blanks may belong to
    // it.
    c.user = std::string(trim_unicode(source.user));
    c.password = std::string(password);
  }
  return c;
}

std::string oracle_error_text(const OracleError& error, bool english) {
  // The match is on the code inside the message, so a client that reports a missing library must
  // keep "DPI-1047" in its text for the hint to appear.
  if (error.message.find("DPI-1047") != std::string::npos)
    return english ? "The 64-bit Oracle client is missing: install \u201cOracle Instant Client\u201d (Basic or Basic "
                     "Light) from the Oracle website and add its folder to PATH, or unpack it into C:\\oracle."
                   : "Manca il client Oracle a 64 bit: installa \u00abOracle Instant Client\u00bb (Basic o Basic Light) "
                     "dal sito Oracle e aggiungi la sua cartella al PATH, oppure scompattalo in C:\\oracle.";
  return error.message;
}

std::expected<std::unique_ptr<OracleConnection>, std::string> oracle_connect(OracleClient& client,
                                                                             const doc::Source& source,
                                                                             std::string_view password, bool english) {
  // This must precede connect: the runtime client has no environment or function pointers until it
  // succeeds.
  if (auto r = client.initialise(kOracleDriverName); !r) return failed(r.error(), english);
  auto credentials = oracle_credentials(source, password);
  auto connection = client.connect(credentials);
  // Overwrites this copy of the password before the result is examined, so it happens on failure
  // as well. The caller's own string is untouched.
  std::fill(credentials.password.begin(), credentials.password.end(), '\0');
  if (!connection) return failed(connection.error(), english);
  return std::move(*connection);
}

std::expected<std::vector<std::string>, std::string> oracle_list_tables(OracleClient& client, const doc::Source& source,
                                                                        std::string_view password, bool english) {
  auto connection = oracle_connect(client, source, password, english);
  if (!connection) return std::unexpected(connection.error());
  // The statement is declared after the connection and therefore destroyed before it, which
  // matters because it works with the connection's handles.
  auto statement = (*connection)->execute(kListQuery);
  if (!statement) {
    statement = (*connection)->execute(kOwnListQuery);
    // If both queries fail, the user sees the error of the second.
    if (!statement) return failed(statement.error(), english);
  }
  std::vector<std::string> names;
  while (true) {
    auto row = (*statement)->fetch();
    if (!row) return failed(row.error(), english);
    if (!*row) break;
    // A row without a usable name is skipped, while a name that is present but has no text form
    // ends the whole listing with an error.
    if ((*row)->empty() || (**row)[0].null) continue;
    if (!(**row)[0].text) return std::unexpected(std::string("DPI-1010: the name of a table cannot be read as text"));
    names.push_back(*(**row)[0].text);
  }
  return names;
}

std::expected<ExtTable, std::string> oracle_fetch(OracleClient& client, const doc::Source& source,
                                                  std::string_view password, std::string_view sql, uint64_t limit,
                                                  bool english) {
  auto connection = oracle_connect(client, source, password, english);
  if (!connection) return std::unexpected(connection.error());
  auto statement = (*connection)->execute(sql);
  if (!statement) return failed(statement.error(), english);
  // A reference into the statement, valid as long as the statement lives; the row loop below still
  // uses it.
  const auto& columns = (*statement)->columns();
  ExtTable table;
  std::vector<std::string> raw;
  for (const auto& c : columns) raw.push_back(c.name);
  // Result columns may share a name, as in a join, so the names are made distinct while their
  // order stays that of the cells.
  table.columns = unique_column_names(raw);
  while (true) {
    auto row = (*statement)->fetch();
    if (!row) return failed(row.error(), english);
    if (!*row) break;
    // Tested before the row is added, so the table can hold limit + 1 rows: with a limit of 2 it
    // stops at 3. A size above the limit thus tells that the result was longer.
    if (table.rows.size() > limit) break;
    std::vector<ExtValue> values;
    for (size_t i = 0; i < (*row)->size() && i < columns.size(); ++i) values.push_back(oracle_cell_value((**row)[i], columns[i]));
    table.rows.push_back(std::move(values));
  }
  return table;
}

std::expected<std::unique_ptr<OracleConnection>, std::string> oracle_connect(const doc::Source& source,
                                                                             std::string_view password, bool english) {
  return oracle_connect(oracle_runtime_client(), source, password, english);
}

TableList oracle_list_tables(const Source& source, const std::string& password, bool english) {
  return oracle_list_tables(oracle_runtime_client(), source, password, english);
}

TableRead oracle_fetch(const Source& source, const std::string& password, const std::string& sql, std::size_t limit,
                       bool english) {
  return oracle_fetch(oracle_runtime_client(), source, password, sql, limit, english);
}

// The column type chooses which form of the cell to use. A form that the client could not read
// falls back to text for numbers and dates, and to an empty value for binary and boolean columns.
ExtValue oracle_cell_value(const OracleCell& cell, const OracleColumn& column) {
  if (cell.null) return std::monostate{};
  switch (column.type) {
    case OracleType::Char:
    case OracleType::NChar: {
      if (!cell.text) return std::monostate{};
      // CHAR values arrive padded with blanks to the declared width, so the end is trimmed;
      // leading blanks belong to the value.
      return std::string(trim_unicode_end(*cell.text));
    }
    case OracleType::Raw:
    case OracleType::LongRaw:
    case OracleType::Blob:
    case OracleType::BFile:
      // Binary content is represented by its size alone.
      if (cell.length) return ExtBytes{*cell.length};
      return std::monostate{};
    case OracleType::BinaryFloat:
    case OracleType::BinaryDouble:
    case OracleType::Float:
      if (cell.number) return *cell.number;
      return as_text(cell);
    case OracleType::Number: {
      // Up to 18 digits fit int64_t, so these columns use the exact integer and avoid a double.
      // With a negative scale the value can have more digits than the precision; if it then does
      // not fit, the text is kept.
      if (column.scale <= 0 && column.scale != -127 && column.precision >= 1 && column.precision <= 18) {
        if (cell.integer) return *cell.integer;
        return as_text(cell);
      }
      if (!cell.number) return as_text(cell);
      double x = *cell.number;
      bool integral_scale = column.scale <= 0;  // -127 (no scale declared) counts as 0 or below
      // Below 9e15 a double holds every whole number exactly, so 42 becomes an integer while 2.5
      // and 1e20 stay doubles. A column declared with decimals, such as NUMBER(10,2), stays double
      // even for 5.
      if (integral_scale && std::fabs(x) < 9e15 && std::trunc(x) == x) {
        if (x >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
        if (x <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(x);
      }
      return x;
    }
    case OracleType::Date:
    case OracleType::Timestamp:
    case OracleType::TimestampTz:
    case OracleType::TimestampLtz: {
      if (!cell.timestamp) return as_text(cell);
      const auto& t = *cell.timestamp;
      // Oracle's DATE carries a time too, so midnight is taken to mean a plain date.
      if (t.hour == 0 && t.minute == 0 && t.second == 0) return ExtDate{t.year, t.month, t.day};
      return ExtDateTime{t.year, t.month, t.day, t.hour, t.minute, t.second};
    }
    case OracleType::Boolean:
      if (cell.boolean) return *cell.boolean;
      return std::monostate{};
    case OracleType::Int64:
      if (cell.integer) return *cell.integer;
      return std::monostate{};
    case OracleType::Other: return as_text(cell);
  }
  return std::monostate{};
}

}  // namespace tavix::fonti
