// The Oracle connector: lists the tables and views a user may read and runs
// one SQL text into an `ExtTable`, through the Oracle client library, which
// is loaded at run time (oracle_client.h). Without the library every
// operation ends with the hint to install Oracle Instant Client.
//
// The connector speaks to the client through the small interface below, so
// that its rules (connect text, credentials, the list queries and their
// fallback, the value conversion) do not depend on the library being there.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/doc/source.h"
#include "src/fonti/connectors.h"

namespace tavix::fonti {

inline constexpr std::string_view kOracleDriverName = "Tavix : 0.9.0";
inline constexpr int kOracleConnectTimeout = 15;

// The Oracle types a column can have, as the connector tells them apart.
enum class OracleType : uint8_t {
  Char, NChar, Raw, LongRaw, Blob, BFile, BinaryFloat, BinaryDouble, Float, Number, Date, Timestamp,
  TimestampTz, TimestampLtz, Boolean, Int64, Other
};

struct OracleColumn {
  std::string name;
  OracleType type = OracleType::Other;
  int16_t precision = 0;  // NUMBER: 0 when none was declared
  int8_t scale = 0;       // NUMBER: -127 when none was declared
};

struct OracleTimestamp {
  int32_t year = 0;
  int32_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// One fetched value, read by the client in every form that applies to it;
// a form the client could not read is absent.
struct OracleCell {
  bool null = false;
  std::optional<std::string> text;
  std::optional<int64_t> integer;
  std::optional<double> number;
  std::optional<OracleTimestamp> timestamp;
  std::optional<bool> boolean;
  std::optional<uint64_t> length;  // binary values
};

struct OracleError {
  std::string message;  // the client's own text, e.g. "ORA-01017: invalid username/password..."
};

class OracleStatement {
 public:
  virtual ~OracleStatement() = default;
  virtual const std::vector<OracleColumn>& columns() const = 0;
  // The next row, or nothing at the end.
  virtual std::expected<std::optional<std::vector<OracleCell>>, OracleError> fetch() = 0;
};

class OracleConnection {
 public:
  virtual ~OracleConnection() = default;
  virtual std::expected<std::unique_ptr<OracleStatement>, OracleError> execute(std::string_view sql) = 0;
};

struct OracleCredentials {
  std::string connect_text;
  std::string user;
  std::string password;
  bool external = false;  // the operating system's identity
};

class OracleClient {
 public:
  virtual ~OracleClient() = default;
  // Once per process; later calls find it done.
  virtual std::expected<void, OracleError> initialise(std::string_view driver_name) = 0;
  virtual std::expected<std::unique_ptr<OracleConnection>, OracleError> connect(const OracleCredentials& credentials) = 0;
};

// The client of this process (the library loaded at run time).
OracleClient& oracle_runtime_client();

// The connect text and credentials of a source.
OracleCredentials oracle_credentials(const doc::Source& source, std::string_view password);

// The client's error as the user reads it: the installation hint, in the
// interface language, when the library is missing; else the client's text.
std::string oracle_error_text(const OracleError& error, bool english);

std::expected<std::unique_ptr<OracleConnection>, std::string> oracle_connect(OracleClient& client,
                                                                             const doc::Source& source,
                                                                             std::string_view password, bool english);
std::expected<std::vector<std::string>, std::string> oracle_list_tables(OracleClient& client, const doc::Source& source,
                                                                        std::string_view password, bool english);
std::expected<ExtTable, std::string> oracle_fetch(OracleClient& client, const doc::Source& source,
                                                  std::string_view password, std::string_view sql, uint64_t limit,
                                                  bool english);

// The same with the process's client; the job's oracle_list_tables and
// oracle_fetch (connectors.h) use it too.
std::expected<std::unique_ptr<OracleConnection>, std::string> oracle_connect(const doc::Source& source,
                                                                             std::string_view password, bool english);

ExtValue oracle_cell_value(const OracleCell& cell, const OracleColumn& column);

}  // namespace tavix::fonti
