// MySQL and MariaDB sources through MariaDB Connector/C, one connection per
// operation, on the job's thread.
//
// The connection is always TCP (a "localhost" server would otherwise go to
// the Unix socket), asks for TLS and verifies the server's certificate and
// host name against the system's trusted authorities (the file and folder
// OpenSSL names, SSL_CERT_FILE and SSL_CERT_DIR honoured) unless the
// source trusts the server's own certificate. The server may never ask for
// a local file (LOAD DATA LOCAL INFILE): whatever a query's reply says, no
// file of the user's leaves the machine.
#include <mysql.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "sheet/core/text.h"
#include "src/fonti/connectors.h"

namespace tavix::fonti {

std::vector<MySqlColumnInfo> mysql_column_info(const MYSQL_FIELD* fields, std::size_t count) {
  std::vector<MySqlColumnInfo> out;
  out.reserve(count);
  for (std::size_t c = 0; c < count; ++c)
    out.push_back({utf8_lossy(std::string_view(fields[c].name, fields[c].name_length)), uint8_t(fields[c].type),
                   fields[c].charsetnr == 63});
  return out;
}

namespace {

constexpr unsigned kConnectTimeoutSeconds = 15;
constexpr unsigned kReadTimeoutSeconds = 300;
constexpr uint16_t kDefaultPort = 3306;

struct ConnectionCloser {
  void operator()(MYSQL* mysql) const noexcept { mysql_close(mysql); }
};
using Connection = std::unique_ptr<MYSQL, ConnectionCloser>;

struct ResultFreer {
  void operator()(MYSQL_RES* res) const noexcept { mysql_free_result(res); }
};
using Result = std::unique_ptr<MYSQL_RES, ResultFreer>;

// The library's process-wide set-up is not safe to race: once, whichever
// job comes first.
void library_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

std::string env_or(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : (fallback ? fallback : "");
}

std::string lower_ascii(std::string_view text) { return ascii_lower(text); }

std::expected<Connection, std::string> connect_once(const Source& source, const std::string& password, bool tls) {
  library_init_once();
  Connection mysql(mysql_init(nullptr));
  if (!mysql) return std::unexpected(std::string("MySQL client: out of memory"));
  MYSQL* m = mysql.get();
  const unsigned connect_timeout = kConnectTimeoutSeconds;
  const unsigned read_timeout = kReadTimeoutSeconds;
  const unsigned protocol = MYSQL_PROTOCOL_TCP;
  const unsigned no_local_files = 0;
  mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &connect_timeout);
  mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &read_timeout);
  mysql_options(m, MYSQL_OPT_PROTOCOL, &protocol);
  mysql_options(m, MYSQL_OPT_LOCAL_INFILE, &no_local_files);
  mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  const std::string ca_file = env_or(X509_get_default_cert_file_env(), X509_get_default_cert_file());
  const std::string ca_dir = env_or(X509_get_default_cert_dir_env(), X509_get_default_cert_dir());
  if (tls) {
    const my_bool enforce = 1;
    const my_bool verify = source.trust_server_certificate ? 0 : 1;
    mysql_options(m, MYSQL_OPT_SSL_ENFORCE, &enforce);
    mysql_options(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
    if (!source.trust_server_certificate) {
      mysql_options(m, MYSQL_OPT_SSL_CA, ca_file.c_str());
      mysql_options(m, MYSQL_OPT_SSL_CAPATH, ca_dir.c_str());
    }
  }
  const std::string host(trim_unicode(source.server));
  const std::string user(trim_unicode(source.user));
  const std::string database(trim_unicode(source.database));
  const unsigned port = source.port == 0 ? kDefaultPort : source.port;
  if (!mysql_real_connect(m, host.c_str(), user.c_str(), password.c_str(),
                          database.empty() ? nullptr : database.c_str(), port, nullptr, 0))
    return std::unexpected(std::string(mysql_error(m)));
  return mysql;
}

std::expected<Connection, std::string> mysql_connect(const Source& source, const std::string& password) {
  auto first = connect_once(source, password, true);
  if (first) return first;
  // A server without TLS support is reached without TLS only when the
  // source trusts the server anyway: a refusal of TLS cannot be told from
  // an attacker's on the way, and without the flag the user asked for a
  // verified, encrypted session. (With verification off the client itself
  // already goes on unencrypted when the server offers no TLS; the second
  // attempt covers a client that refuses instead.)
  const std::string lower = lower_ascii(first.error());
  const bool no_tls_support = lower.find("support") != std::string::npos &&
                              (lower.find("tls") != std::string::npos || lower.find("ssl") != std::string::npos);
  if (no_tls_support && source.trust_server_certificate) return connect_once(source, password, false);
  return first;
}

std::string mysql_value_text(const char* bytes, unsigned long length) {
  if (!bytes) return {};
  return utf8_lossy(std::string_view(bytes, length));
}

}  // namespace

TableList mysql_list_tables(const Source& source, const std::string& password, bool english) {
  auto mysql = mysql_connect(source, password);
  if (!mysql) return std::unexpected(mysql.error());
  if (trim_unicode(source.database).empty())
    return std::unexpected(std::string(english ? "Enter the database name." : "Scrivi il nome del database."));
  MYSQL* m = mysql->get();
  static constexpr std::string_view kQuery =
      "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()";
  if (mysql_real_query(m, kQuery.data(), kQuery.size()) != 0) return std::unexpected(std::string(mysql_error(m)));
  Result result(mysql_use_result(m));
  if (!result) return std::unexpected(std::string(mysql_error(m)));
  std::vector<std::string> names;
  while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
    const unsigned long* lengths = mysql_fetch_lengths(result.get());
    names.push_back(mysql_value_text(row[0], lengths ? lengths[0] : 0));
  }
  if (mysql_errno(m) != 0) return std::unexpected(std::string(mysql_error(m)));
  return names;
}

TableRead mysql_fetch(const Source& source, const std::string& password, const std::string& sql, std::size_t limit) {
  auto mysql = mysql_connect(source, password);
  if (!mysql) return std::unexpected(mysql.error());
  MYSQL* m = mysql->get();
  if (mysql_real_query(m, sql.data(), sql.size()) != 0) return std::unexpected(std::string(mysql_error(m)));
  Result result(mysql_use_result(m));
  ExtTable table;
  if (!result) {
    // No result set (an UPDATE, a DDL statement): no columns.
    if (mysql_field_count(m) == 0) return table;
    return std::unexpected(std::string(mysql_error(m)));
  }
  const unsigned columns = mysql_num_fields(result.get());
  const std::vector<MySqlColumnInfo> info = mysql_column_info(mysql_fetch_fields(result.get()), columns);
  std::vector<std::string> raw;
  for (const MySqlColumnInfo& c : info) raw.push_back(c.name);
  table.columns = unique_column_names(raw);
  while (table.rows.size() <= limit) {
    MYSQL_ROW row = mysql_fetch_row(result.get());
    if (!row) {
      if (mysql_errno(m) != 0) return std::unexpected(std::string(mysql_error(m)));
      return table;
    }
    const unsigned long* lengths = mysql_fetch_lengths(result.get());
    std::vector<ExtValue> values;
    values.reserve(columns);
    for (unsigned c = 0; c < columns; ++c) {
      const MySqlValue v = row[c] ? MySqlValue(MySqlBytes{std::string_view(row[c], lengths[c])}) : MySqlValue();
      values.push_back(mysql_value(v, info[c].type, info[c].binary));
    }
    table.rows.push_back(std::move(values));
  }
  // More rows wait on the wire: the connection is cut rather than read to
  // its end, so a huge table costs no more than limit + 1 rows.
  mariadb_cancel(m);
  return table;
}

}  // namespace tavix::fonti
