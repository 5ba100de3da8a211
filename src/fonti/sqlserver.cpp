#include "src/fonti/sqlserver.h"

#include <unistd.h>

#include <cmath>
#include "src/fonti/text_fill.h"

#include "sheet/core/text.h"
#include "src/app/translate.h"

namespace tavix::fonti {

namespace {

bool english() { return ui_language() == FormulaLang::En; }

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (low(a[i]) != low(b[i])) return false;
  }
  return true;
}

// An unsigned 16-bit decimal number: an optional "+", digits only.
std::optional<uint16_t> parse_port(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint32_t>(c - '0');
    if (v > 65535) return std::nullopt;
  }
  return static_cast<uint16_t>(v);
}

std::string machine_name() {
  char buffer[256] = {};
  if (gethostname(buffer, sizeof buffer - 1) != 0) return {};
  return buffer;
}

// Days from 0001-01-01 to a civil date and back (proleptic Gregorian).
struct Civil {
  int64_t year;
  int month, day;
};
Civil civil_from_days(int64_t days_from_0001) {
  // Shift to days from 1970-01-01 and use the era algorithm.
  int64_t z = days_from_0001 - 719162 + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {y + (m <= 2), m, d};
}

constexpr int64_t kDays1900 = 693595;     // 1900-01-01 from 0001-01-01
constexpr int64_t kMaxDays = 3652058;     // 9999-12-31 from 0001-01-01

uint64_t pow10(uint8_t n) {
  uint64_t v = 1;
  while (n-- > 0) v *= 10;
  return v;
}

// A date and a time of day in whole seconds as a cell value: `Date` at
// exactly midnight (no fraction either), else `DateTime`.
ExtValue date_time_value(int64_t days, uint64_t units, uint8_t scale) {
  uint64_t per_second = pow10(scale);
  if (days < 0 || days > kMaxDays || units >= 86400 * per_second) return std::monostate{};
  Civil c = civil_from_days(days);
  if (units == 0) return ExtDate{static_cast<int32_t>(c.year), c.month, c.day};
  uint64_t seconds = units / per_second;
  return ExtDateTime{static_cast<int32_t>(c.year), c.month, c.day, static_cast<int32_t>(seconds / 3600),
                     static_cast<int32_t>(seconds / 60 % 60), static_cast<int32_t>(seconds % 60)};
}

std::string connect_failure(TdsConnection& connection, std::string error, std::chrono::milliseconds limit) {
  if (connection.timed_out()) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return english() ? fill("The server does not answer (after {} seconds).", seconds)
                     : fill("Il server non risponde (dopo {} secondi).", seconds);
  }
  if (connection.refused()) {
    return error + "\n" +
           (english()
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

std::expected<SqlServerSettings, std::string> sqlserver_config(const doc::Source& source, std::string_view password) {
  SqlServerSettings s;
  std::string_view server = trim_unicode(source.server);
  std::string_view host_part = server;
  if (size_t slash = server.find('\\'); slash != std::string_view::npos) {
    host_part = server.substr(0, slash);
    s.instance = std::string(server.substr(slash + 1));
  }
  std::string_view host = host_part;
  std::optional<uint16_t> parsed;
  if (size_t comma = host_part.find(','); comma != std::string_view::npos) {
    host = host_part.substr(0, comma);
    std::string_view text = trim_unicode(host_part.substr(comma + 1));
    parsed = parse_port(text);
    if (!parsed)
      return std::unexpected(
          english() ? fill("The port «{}» after the comma in the server name is not a number from 0 to 65535.",
                                  text)
                    : fill("La porta «{}» dopo la virgola nel nome del server non è un numero da 0 a 65535.",
                                  text));
  }
  s.host = host.empty() || host == "." || ascii_iequal(host, "(local)") ? std::string("localhost") : std::string(host);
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
  std::fill(login.password.begin(), login.password.end(), '\0');
  return opened;
}

}  // namespace

std::expected<std::unique_ptr<TdsConnection>, std::string> sqlserver_connect(const SqlServerSettings& settings,
                                                                             std::string_view server,
                                                                             TdsClock::time_point deadline) {
  auto connection = std::make_unique<TdsConnection>();
  if (auto opened = open_session(*connection, settings, server, deadline); !opened)
    return std::unexpected(opened.error());
  return connection;
}

std::expected<std::unique_ptr<TdsConnection>, std::string> sqlserver_connect_within(const doc::Source& source,
                                                                                    std::string_view password,
                                                                                    std::chrono::milliseconds limit) {
  auto deadline = TdsClock::now() + limit;
  auto settings = sqlserver_config(source, password);
  if (!settings) return std::unexpected(settings.error());
  auto connection = std::make_unique<TdsConnection>();
  auto opened = open_session(*connection, *settings, source.server, deadline);
  std::fill(settings->password.begin(), settings->password.end(), '\0');
  if (!opened) return std::unexpected(connect_failure(*connection, opened.error(), limit));
  return connection;
}

std::expected<std::unique_ptr<TdsConnection>, std::string> sqlserver_connect_with_deadline(
    const doc::Source& source, std::string_view password) {
  return sqlserver_connect_within(source, password, kSqlServerDeadline);
}

std::expected<std::vector<std::string>, std::string> sqlserver_list_tables(const doc::Source& source,
                                                                           std::string_view password) {
  auto connection = sqlserver_connect_with_deadline(source, password);
  if (!connection) return std::unexpected(connection.error());
  auto batch = tds_sql_batch("SELECT TABLE_SCHEMA + '.' + TABLE_NAME FROM INFORMATION_SCHEMA.TABLES");
  if (auto r = (*connection)->send_message(kTdsSqlBatch, batch); !r) return std::unexpected(r.error());
  TdsTokenReader reader(**connection);
  std::vector<std::string> names;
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
    if (auto* row = std::get_if<TdsRow>(&*event); row && in_first && !row->values.empty())
      if (auto* text = std::get_if<TdsText>(&row->values[0])) names.push_back(std::move(text->utf8));
  }
  return names;
}

std::expected<ExtTable, std::string> sqlserver_run_query(const doc::Source& source, std::string_view password,
                                                         std::string_view sql, uint64_t limit) {
  auto connection = sqlserver_connect_with_deadline(source, password);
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
      if (!have_columns && !meta->columns.empty()) {
        std::vector<std::string> raw;
        for (const auto& c : meta->columns) raw.push_back(c.name);
        table.columns = unique_column_names(raw);
        have_columns = true;
      }
      continue;
    }
    if (auto* row = std::get_if<TdsRow>(&*event)) {
      if (table.rows.size() > limit) break;  // one row past the limit is kept; the rest stays unread
      std::vector<ExtValue> values;
      values.reserve(row->values.size());
      for (const auto& v : row->values) values.push_back(sqlserver_value(v));
      table.rows.push_back(std::move(values));
    }
  }
  return table;
}

ExtValue sqlserver_value(const TdsValue& value) {
  return std::visit(
      [](const auto& v) -> ExtValue {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, TdsNull>) {
          return std::monostate{};
        } else if constexpr (std::is_same_v<T, TdsInt>) {
          return v.value;
        } else if constexpr (std::is_same_v<T, TdsFloat>) {
          return v.value;
        } else if constexpr (std::is_same_v<T, TdsMoney>) {
          return static_cast<double>(v.ten_thousandths) / 10000.0;
        } else if constexpr (std::is_same_v<T, TdsDecimal>) {
          constexpr TdsU128 kMax = static_cast<TdsU128>(INT64_MAX);
          if (v.scale == 0 && (v.magnitude <= kMax || (v.negative && v.magnitude == kMax + 1)))
            return v.negative ? static_cast<int64_t>(-static_cast<TdsI128>(v.magnitude))
                              : static_cast<int64_t>(v.magnitude);
          TdsU128 divisor = 1;
          for (uint8_t i = 0; i < v.scale; ++i) divisor *= 10;
          double whole = static_cast<double>(v.magnitude / divisor);
          double fraction = static_cast<double>(v.magnitude % divisor) / static_cast<double>(divisor);
          double x = whole + fraction;
          return v.negative ? -x : x;
        } else if constexpr (std::is_same_v<T, TdsBit>) {
          return v.value;
        } else if constexpr (std::is_same_v<T, TdsText> || std::is_same_v<T, TdsXml>) {
          return v.utf8;
        } else if constexpr (std::is_same_v<T, TdsGuid>) {
          const auto& b = v.bytes;
          static constexpr int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
          std::string out;
          for (int i = 0; i < 16; ++i) {
            if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
            out += fill("{:02x}", b[order[i]]);
          }
          return out;
        } else if constexpr (std::is_same_v<T, TdsBinary>) {
          return ExtBytes{v.length};
        } else if constexpr (std::is_same_v<T, TdsDate>) {
          if (v.days < 0 || v.days > kMaxDays) return std::monostate{};
          Civil c = civil_from_days(v.days);
          return ExtDate{static_cast<int32_t>(c.year), c.month, c.day};
        } else if constexpr (std::is_same_v<T, TdsTime>) {
          uint64_t per_second = pow10(v.scale);
          if (v.units >= 86400 * per_second) return std::monostate{};
          uint64_t s = v.units / per_second;
          return fill("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
        } else if constexpr (std::is_same_v<T, TdsDateTime2>) {
          return date_time_value(v.days, v.units, v.scale);
        } else if constexpr (std::is_same_v<T, TdsDateTimeOffset>) {
          // The clock time at the value's own offset.
          uint64_t per_day = 86400 * pow10(v.scale);
          if (v.units >= per_day || v.offset_minutes < -14 * 60 || v.offset_minutes > 14 * 60)
            return std::monostate{};
          TdsI128 total = static_cast<TdsI128>(v.days) * per_day + v.units +
                           static_cast<TdsI128>(v.offset_minutes) * 60 * pow10(v.scale);
          if (total < 0) return std::monostate{};
          return date_time_value(static_cast<int64_t>(total / per_day), static_cast<uint64_t>(total % per_day),
                                 v.scale);
        } else if constexpr (std::is_same_v<T, TdsLegacyDateTime>) {
          // 1/300 s: a fraction of a second makes it a date-time, shown in whole seconds.
          int64_t days = v.days + kDays1900;
          if (days < 0 || days > kMaxDays || v.three_hundredths < 0 || v.three_hundredths >= 86400LL * 300)
            return std::monostate{};
          Civil c = civil_from_days(days);
          if (v.three_hundredths == 0) return ExtDate{static_cast<int32_t>(c.year), c.month, c.day};
          int64_t s = v.three_hundredths / 300;
          return ExtDateTime{static_cast<int32_t>(c.year), c.month, c.day, static_cast<int32_t>(s / 3600),
                             static_cast<int32_t>(s / 60 % 60), static_cast<int32_t>(s % 60)};
        }
      },
      value);
}

}  // namespace tavix::fonti
