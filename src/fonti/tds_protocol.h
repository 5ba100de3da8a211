// The Tabular Data Stream protocol of SQL Server, without any I/O: the
// packet frame, the pre-login and login records the client sends, the SQL
// batch, the token stream of the server's answers with its typed values,
// and the SQL Server Browser's instance lookup over UDP.
//
// Everything here reads bytes that come from the network, so every length
// is checked against what is really there before it is used: a message is
// read packet by packet from a `TdsPacketSource`, memory grows only with
// the bytes actually received, a text value may not declare or grow beyond
// `kMaxTextValueBytes`, and all texts of one answer together may not pass
// `kMaxKeptBytes`. Binary values are skipped and only their length kept.
// Errors are the texts the user sees ("Protocol error: ...").
//
// Versions: the client speaks TDS 7.4 and understands the answers of
// servers from 7.1 on (the row counts of DONE tokens and the user type are
// read at their 7.2+ sizes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavix::fonti {

// Decimal digits up to 38 need 128 bits.
__extension__ typedef unsigned __int128 TdsU128;
__extension__ typedef __int128 TdsI128;

// Packet types.
inline constexpr uint8_t kTdsSqlBatch = 0x01;
inline constexpr uint8_t kTdsTabularResult = 0x04;
inline constexpr uint8_t kTdsLogin7 = 0x10;
inline constexpr uint8_t kTdsPrelogin = 0x12;

inline constexpr size_t kTdsHeaderSize = 8;
inline constexpr size_t kTdsPacketSize = 4096;  // what the client asks for and sends
inline constexpr size_t kMaxTextValueBytes = size_t{64} << 20;
inline constexpr size_t kMaxKeptBytes = size_t{1} << 30;
inline constexpr size_t kMaxColumns = 4096;  // SQL Server's own limit per SELECT

// Pre-login encryption values.
inline constexpr uint8_t kEncryptOff = 0x00;
inline constexpr uint8_t kEncryptOn = 0x01;
inline constexpr uint8_t kEncryptNotSupported = 0x02;
inline constexpr uint8_t kEncryptRequired = 0x03;

std::string tds_protocol_error(std::string_view what);

// One message cut into packets of at most `packet_size` bytes, the last
// one marked as the end of the message.
std::vector<uint8_t> tds_packets(uint8_t type, std::span<const uint8_t> payload, size_t packet_size = kTdsPacketSize);

struct TdsPacket {
  uint8_t type = 0;
  bool last = false;  // end of message
  std::vector<uint8_t> payload;
};

// Where the packets of a message come from (the connection, or a buffer).
class TdsPacketSource {
 public:
  virtual ~TdsPacketSource() = default;
  virtual std::expected<TdsPacket, std::string> next_packet() = 0;
};

// Reads a whole packet from `bytes` starting at `pos` (for sources kept in
// memory); checks the header. Moves `pos` past it.
std::expected<TdsPacket, std::string> tds_take_packet(std::span<const uint8_t> bytes, size_t& pos);
// Checks a packet header and gives the payload length.
std::expected<size_t, std::string> tds_header_payload_length(std::span<const uint8_t, kTdsHeaderSize> header);

// The packets of a message from a memory buffer, as the fuzz target and the
// tests feed them.
class TdsMemorySource : public TdsPacketSource {
 public:
  explicit TdsMemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::expected<TdsPacket, std::string> next_packet() override;

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

// The bytes of one message, across its packets.
class TdsMessageReader {
 public:
  TdsMessageReader(TdsPacketSource& source, uint8_t expected_type) : source_(source), type_(expected_type) {}
  std::expected<void, std::string> read(uint8_t* out, size_t n);
  std::expected<void, std::string> skip(uint64_t n);
  // True when every byte of the message has been read.
  std::expected<bool, std::string> at_end();

  template <class T>
  std::expected<T, std::string> le() {
    uint8_t b[sizeof(T)];
    if (auto r = read(b, sizeof(T)); !r) return std::unexpected(r.error());
    uint64_t v = 0;
    for (size_t i = sizeof(T); i-- > 0;) v = (v << 8) | b[i];
    return static_cast<T>(v);
  }

 private:
  std::expected<void, std::string> refill();
  TdsPacketSource& source_;
  uint8_t type_;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0;
  bool last_seen_ = false;
};

// --- Pre-login -------------------------------------------------------------

// The client's pre-login: version, encryption (`kEncryptOn`), no instance
// check, thread id, no MARS.
std::vector<uint8_t> tds_prelogin_request(uint8_t encryption);

struct TdsPreloginReply {
  uint8_t encryption = kEncryptNotSupported;
};
std::expected<TdsPreloginReply, std::string> tds_parse_prelogin(std::span<const uint8_t> payload);

// --- Login -------------------------------------------------------------------

struct TdsLogin {
  std::string host_name;    // the client machine
  std::string user;
  std::string password;
  std::string app_name;
  std::string server_name;  // as the user named it
  std::string database;     // empty: the login's default database
};

// The LOGIN7 record. The password is scrambled as the protocol wants; the
// buffer holds it, so the caller wipes it after sending.
std::vector<uint8_t> tds_login7(const TdsLogin& login);

// The password as the LOGIN7 record carries it, and back (the test server).
std::string tds_unscramble_password(std::span<const uint8_t> scrambled);

// --- SQL batch -----------------------------------------------------------------

std::vector<uint8_t> tds_sql_batch(std::string_view sql);

// --- Column types and values -----------------------------------------------------

// Data types of the column metadata.
namespace tds_type {
inline constexpr uint8_t Null = 0x1F, Int1 = 0x30, Bit = 0x32, Int2 = 0x34, Int4 = 0x38, DateTim4 = 0x3A,
                         Flt4 = 0x3B, Money = 0x3C, DateTime = 0x3D, Flt8 = 0x3E, Money4 = 0x7A, Int8 = 0x7F,
                         Guid = 0x24, IntN = 0x26, BitN = 0x68, DecimalN = 0x6A, NumericN = 0x6C, FltN = 0x6D,
                         MoneyN = 0x6E, DateTimN = 0x6F, DateN = 0x28, TimeN = 0x29, DateTime2N = 0x2A,
                         DateTimeOffsetN = 0x2B, Char = 0x2F, VarChar = 0x27, Binary = 0x2D, VarBinary = 0x25,
                         BigVarBinary = 0xA5, BigVarChar = 0xA7, BigBinary = 0xAD, BigChar = 0xAF,
                         NVarChar = 0xE7, NChar = 0xEF, Xml = 0xF1, Udt = 0xF0, Text = 0x23, NText = 0x63,
                         Image = 0x22, Variant = 0x62, Decimal = 0x37, Numeric = 0x3F;
}

struct TdsTypeInfo {
  uint8_t type = 0;
  uint32_t max_length = 0;  // of the length-prefixed types; 0xFFFF for the (max) types
  uint8_t precision = 0;
  uint8_t scale = 0;
  std::array<uint8_t, 5> collation{};
  bool operator==(const TdsTypeInfo&) const = default;
};

struct TdsColumn {
  std::string name;
  TdsTypeInfo type;
};

// One value as the server sent it, before it becomes a cell value.
struct TdsNull {
  bool operator==(const TdsNull&) const = default;
};
struct TdsInt {
  int64_t value = 0;
  bool operator==(const TdsInt&) const = default;
};
struct TdsFloat {
  double value = 0;
  bool operator==(const TdsFloat&) const = default;
};
struct TdsMoney {
  int64_t ten_thousandths = 0;
  bool operator==(const TdsMoney&) const = default;
};
struct TdsDecimal {
  bool negative = false;
  TdsU128 magnitude = 0;
  uint8_t scale = 0;
  bool operator==(const TdsDecimal&) const = default;
};
struct TdsBit {
  bool value = false;
  bool operator==(const TdsBit&) const = default;
};
struct TdsText {
  std::string utf8;
  bool operator==(const TdsText&) const = default;
};
struct TdsGuid {
  std::array<uint8_t, 16> bytes{};  // as sent: the first three groups little-endian
  bool operator==(const TdsGuid&) const = default;
};
struct TdsBinary {
  uint64_t length = 0;
  bool operator==(const TdsBinary&) const = default;
};
// Dates as days from 0001-01-01, times as units of 10^-scale seconds.
struct TdsDate {
  int64_t days = 0;
  bool operator==(const TdsDate&) const = default;
};
struct TdsTime {
  uint64_t units = 0;
  uint8_t scale = 7;
  bool operator==(const TdsTime&) const = default;
};
struct TdsDateTime2 {
  int64_t days = 0;
  uint64_t units = 0;
  uint8_t scale = 7;
  bool operator==(const TdsDateTime2&) const = default;
};
struct TdsDateTimeOffset {
  int64_t days = 0;  // universal time
  uint64_t units = 0;
  uint8_t scale = 7;
  int16_t offset_minutes = 0;
  bool operator==(const TdsDateTimeOffset&) const = default;
};
// datetime and smalldatetime: days from 1900-01-01 and 1/300 s.
struct TdsLegacyDateTime {
  int64_t days = 0;
  int64_t three_hundredths = 0;
  bool operator==(const TdsLegacyDateTime&) const = default;
};
struct TdsXml {
  std::string utf8;
  bool operator==(const TdsXml&) const = default;
};

using TdsValue = std::variant<TdsNull, TdsInt, TdsFloat, TdsMoney, TdsDecimal, TdsBit, TdsText, TdsGuid, TdsBinary,
                              TdsDate, TdsTime, TdsDateTime2, TdsDateTimeOffset, TdsLegacyDateTime, TdsXml>;

// --- Token stream ------------------------------------------------------------------

struct TdsServerError {
  uint32_t number = 0;
  uint8_t state = 0;
  uint8_t severity = 0;
  std::string message, server, procedure;
  uint32_t line = 0;
};
// "Token error: '...' on server ... executing ... on line ... (code: ..., state: ..., class: ...)"
std::string tds_token_error_text(const TdsServerError& error);

struct TdsLoginAck {};
struct TdsRouting {
  std::string host;
  uint16_t port = 0;
};
struct TdsPacketSizeChange {
  uint32_t size = 0;
};
struct TdsMetadata {
  std::vector<TdsColumn> columns;  // empty: the server said "no metadata"
};
struct TdsRow {
  std::vector<TdsValue> values;
};
struct TdsDone {
  uint16_t status = 0;  // 0x01 more results follow, 0x02 error
  uint64_t row_count = 0;
};
struct TdsEndOfMessage {};

using TdsEvent = std::variant<TdsLoginAck, TdsRouting, TdsPacketSizeChange, TdsMetadata, TdsRow, TdsDone,
                              TdsEndOfMessage>;

// Reads the server's answer to one request, token by token. An ERROR token
// ends the reading with its text; INFO and the tokens the connector does
// not use are skipped.
class TdsTokenReader {
 public:
  explicit TdsTokenReader(TdsPacketSource& source) : message_(source, kTdsTabularResult) {}
  std::expected<TdsEvent, std::string> next();

 private:
  std::expected<TdsMetadata, std::string> read_metadata();
  std::expected<TdsRow, std::string> read_row(bool null_bitmap);
  std::expected<TdsValue, std::string> read_value(const TdsTypeInfo& type);
  std::expected<std::string, std::string> read_text_bytes(uint64_t length, const TdsTypeInfo& type);
  std::expected<std::string, std::string> read_plp_text(const TdsTypeInfo& type);
  std::expected<uint64_t, std::string> skip_plp();
  std::expected<std::string, std::string> decode_text(std::string bytes, const TdsTypeInfo& type);
  std::expected<void, std::string> keep(uint64_t bytes);
  std::expected<void, std::string> room(uint64_t bytes) const;

  TdsMessageReader message_;
  std::vector<TdsColumn> columns_;
  bool have_metadata_ = false;
  size_t kept_ = 0;
};

// Reads a TYPE_INFO; exposed for the sql_variant values.
std::expected<TdsTypeInfo, std::string> tds_read_type_info(TdsMessageReader& in);

// --- SQL Server Browser -------------------------------------------------------------

// The request for one instance's details (CLNT_UCAST_INST).
std::vector<uint8_t> tds_browser_request(std::string_view instance);
// The TCP port of `instance` in the browser's answer (SVR_RESP); nothing
// when the answer does not name that instance with a TCP port.
std::expected<uint16_t, std::string> tds_browser_port(std::span<const uint8_t> reply, std::string_view instance);

// --- Text helpers ---------------------------------------------------------------------

std::vector<uint8_t> utf16le_from_utf8(std::string_view text);
std::expected<std::string, std::string> utf8_from_utf16le(std::span<const uint8_t> bytes);

}  // namespace tavix::fonti
