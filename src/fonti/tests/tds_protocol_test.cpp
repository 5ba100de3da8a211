/*
 * Tests the protocol layer without a network: values to cells, wire bytes to values, and the
 * messages for prelogin, login, packets and the instance browser. Bytes are written by hand or by
 * the packet builder and read back from memory through the same token and message readers that a
 * connection uses. Many cases are malformed on purpose and must end in an error or an empty
 * result.
 */
#include "src/fonti/tds_protocol.h"

#include <gtest/gtest.h>

#include <string>

#include "common/crypto/tests/freed_secret_watch.h"
#include "src/fonti/sqlserver.h"
#include "src/fonti/tests/tds_responder.h"

namespace tavix::fonti {
namespace {

using testing::Bytes;
using testing::concat;
namespace tok = testing::tok;

// Days from 0001-01-01.
constexpr int64_t k20240506 = 739011;

TEST(SqlServerValueTest, ServerValuesBecomeCellValues) {
  struct Case {
    const char* what;
    TdsValue in;
    ExtValue out;
  };
  // The first three groups are stored low byte first, so 33 22 11 00 reads as 00112233; the last
  // eight bytes keep their order.
  TdsGuid guid{{0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
  const TdsU128 ten_to_20 = static_cast<TdsU128>(10000000000ULL) * 10000000000ULL;
  // INT64_MIN is the edge of the integers: its magnitude is one above INT64_MAX and fits only with
  // the sign. 864000000000 units of 100 ns are exactly 24 hours, one past the last valid time, and
  // give null. Going west, 01:00 UTC less 120 minutes is 23:00 of the day before.
  const Case cases[] = {
      {"null", TdsNull{}, std::monostate{}},
      {"int", TdsInt{-42}, int64_t{-42}},
      {"float", TdsFloat{1.5}, 1.5},
      {"smallmoney 12.3456", TdsMoney{123456}, 12.3456},
      {"money negative", TdsMoney{-50000}, -5.0},
      {"decimal(10,0) 12345", TdsDecimal{false, 12345, 0}, int64_t{12345}},
      {"decimal(10,2) 123.45", TdsDecimal{false, 12345, 2}, 123.45},
      {"decimal(38,0) 10^20", TdsDecimal{false, ten_to_20, 0}, 1e20},
      {"decimal(19,0) -2^63", TdsDecimal{true, static_cast<TdsU128>(INT64_MAX) + 1, 0}, INT64_MIN},
      {"decimal negative", TdsDecimal{true, 125, 1}, -12.5},
      {"bit", TdsBit{true}, true},
      {"text", TdsText{"ciao"}, std::string("ciao")},
      {"xml", TdsXml{"<a/>"}, std::string("<a/>")},
      {"uniqueidentifier", guid, std::string("00112233-4455-6677-8899-aabbccddeeff")},
      {"varbinary of three bytes", TdsBinary{3}, ExtBytes{3}},
      {"date", TdsDate{k20240506}, ExtDate{2024, 5, 6}},
      {"date 0001-01-01", TdsDate{0}, ExtDate{1, 1, 1}},
      {"date past 9999", TdsDate{3652059}, std::monostate{}},
      {"datetime2 midnight", TdsDateTime2{k20240506, 0, 7}, ExtDate{2024, 5, 6}},
      {"datetime2 13:45:30.123", TdsDateTime2{k20240506, 495301230000, 7}, ExtDateTime{2024, 5, 6, 13, 45, 30}},
      {"datetime2 half a second", TdsDateTime2{k20240506, 5000000, 7}, ExtDateTime{2024, 5, 6, 0, 0, 0}},
      {"datetime2 past the day", TdsDateTime2{k20240506, 864000000000, 7}, std::monostate{}},
      {"datetimeoffset 23:30 at +02:00", TdsDateTimeOffset{k20240506, 21 * 36000000000ULL + 30 * 600000000ULL, 7, 120},
       ExtDateTime{2024, 5, 6, 23, 30, 0}},
      {"datetimeoffset crossing midnight", TdsDateTimeOffset{k20240506, 23 * 3600, 0, 60}, ExtDate{2024, 5, 7}},
      {"datetimeoffset west", TdsDateTimeOffset{k20240506, 3600, 0, -120}, ExtDateTime{2024, 5, 5, 23, 0, 0}},
      {"time 07:05:09.5", TdsTime{(7 * 3600 + 5 * 60 + 9) * 10 + 5, 1}, std::string("07:05:09")},
      {"datetime midnight", TdsLegacyDateTime{45416, 0}, ExtDate{2024, 5, 6}},
      {"datetime 1/300 s", TdsLegacyDateTime{45416, 1}, ExtDateTime{2024, 5, 6, 0, 0, 0}},
      {"datetime 12:00", TdsLegacyDateTime{45416, 12 * 3600 * 300}, ExtDateTime{2024, 5, 6, 12, 0, 0}},
      {"datetime 1753", TdsLegacyDateTime{-53690, 0}, ExtDate{1753, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sqlserver_value(c.in), c.out);
  }
}

// The value a one-column answer of `type` gives for `value`.
std::expected<TdsValue, std::string> parse_one(const Bytes& type, const Bytes& value) {
  auto packets = tds_packets(kTdsTabularResult,
                             concat({tok::metadata({{"c", type}}), tok::row({value}), tok::done(0x10, 1)}), 512);
  TdsMemorySource source(packets);
  TdsTokenReader reader(source);
  // Passes over the metadata and other events until a row comes. An error or the end of the
  // message also leaves the loop, so an answer without rows cannot keep it running.
  while (true) {
    auto event = reader.next();
    if (!event) return std::unexpected(event.error());
    if (auto* row = std::get_if<TdsRow>(&*event)) return row->values.at(0);
    if (std::holds_alternative<TdsEndOfMessage>(*event)) return std::unexpected(std::string("no row"));
  }
}

TEST(TdsTokenReaderTest, ValuesOfEachWireForm) {
  struct Case {
    const char* what;
    // The type as it stands in the column metadata, with its length and collation bytes, and then
    // the value as it stands in a row.
    Bytes type, value;
    TdsValue out;
  };
  // Chunks add up: 2 bytes and 3 bytes give a binary of 5. A smalldatetime sends days and minutes,
  // so 60 minutes become 60 * 60 * 300 ticks. In the numeric variant the length 9 covers the type,
  // the property count, precision and scale, the sign and four bytes of magnitude. The tinyint
  // 0xFF is 255, as that type has no sign.
  const Case cases[] = {
      {"int fixed", {0x38}, {0xFE, 0xFF, 0xFF, 0xFF}, TdsInt{-2}},
      {"tinyint", {0x30}, {0xFF}, TdsInt{255}},
      {"bigint", {0x7F}, {1, 0, 0, 0, 0, 0, 0, 0x80}, TdsInt{INT64_MIN + 1}},
      {"intn null", {0x26, 8}, {0}, TdsNull{}},
      {"real", {0x3B}, {0x00, 0x00, 0xC0, 0x3F}, TdsFloat{1.5}},
      {"money", {0x3C}, {0, 0, 0, 0, 0x10, 0x27, 0, 0}, TdsMoney{10000}},
      {"bitn", {0x68, 1}, {1, 1}, TdsBit{true}},
      {"varchar latin", {0xA7, 0x10, 0x00, 0x09, 0x04, 0xD0, 0x00, 0x34}, {2, 0, 'a', 0xE8}, TdsText{"a\xC3\xA8"}},
      {"varchar null", {0xA7, 0x10, 0x00, 0x09, 0x04, 0xD0, 0x00, 0x34}, {0xFF, 0xFF}, TdsNull{}},
      {"nvarchar", {0xE7, 0x10, 0x00, 0x09, 0x04, 0xD0, 0x00, 0x34}, {2, 0, 0xAC, 0x20}, TdsText{"\xE2\x82\xAC"}},
      {"nvarchar(max) null", {0xE7, 0xFF, 0xFF, 0x09, 0x04, 0xD0, 0x00, 0x34}, Bytes(8, 0xFF), TdsNull{}},
      {"varbinary(max) in chunks", {0xA5, 0xFF, 0xFF},
       {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 1, 2, 3, 0, 0, 0, 7, 7, 7, 0, 0, 0, 0},
       TdsBinary{5}},
      {"date", {0x28}, {3, 0xC3, 0x46, 0x0B}, TdsDate{k20240506}},
      {"time(7)", {0x29, 7}, {5, 1, 0, 0, 0, 0}, TdsTime{1, 7}},
      {"guid", {0x24, 16}, concat({Bytes{16}, Bytes(16, 0xAB)}), TdsGuid{{0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB}}},
      {"smalldatetime", {0x3A}, {0x68, 0xB1, 60, 0}, TdsLegacyDateTime{45416, 60 * 60 * 300}},
      {"ntext", {0x63, 0xFF, 0xFF, 0xFF, 0x7F, 0x09, 0x04, 0xD0, 0x00, 0x34, 0x00},
       concat({Bytes{16}, Bytes(16, 0), Bytes(8, 0), Bytes{2, 0, 0, 0, 'x', 0}}), TdsText{"x"}},
      {"sql_variant int", {0x62, 0x10, 0x1F, 0x00, 0x00}, {6, 0, 0, 0, 0x38, 0, 7, 0, 0, 0}, TdsInt{7}},
      {"sql_variant numeric", {0x62, 0x10, 0x1F, 0x00, 0x00}, {9, 0, 0, 0, 0x6C, 2, 5, 2, 1, 0x39, 0x30, 0, 0},
       TdsDecimal{false, 12345, 2}},
      {"sql_variant nvarchar", {0x62, 0x10, 0x1F, 0x00, 0x00},
       {11, 0, 0, 0, 0xE7, 7, 0x09, 0x04, 0xD0, 0x00, 0x34, 0x10, 0x00, 'o', 0}, TdsText{"o"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto v = parse_one(c.type, c.value);
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(*v, c.out);
  }
}

TEST(TdsTokenReaderTest, BadTextsAreErrors) {
  auto v = parse_one({0xE7, 0x10, 0x00, 0x09, 0x04, 0xD0, 0x00, 0x34}, {2, 0, 0x00, 0xD8});  // a lone surrogate
  ASSERT_FALSE(v);
  EXPECT_EQ(v.error(), "UTF-16 error");
  // Shift-JIS collation (Japanese locale) with a lead byte and no trail byte.
  v = parse_one({0xA7, 0x10, 0x00, 0x11, 0x04, 0xD0, 0x00, 0x00}, {1, 0, 0x82});
  ASSERT_FALSE(v);
  // Only the prefix is compared; the detail after it is left open.
  EXPECT_EQ(v.error().rfind("Encoding error: ", 0), 0u) << v.error();
}

TEST(TdsProtocolTest, PreloginAnswer) {
  struct Case {
    Bytes payload;
    std::optional<uint8_t> encryption;  // none: an error
  };
  // Each entry is an option, an offset and a length, both high byte first, and 0xFF ends the list.
  // In the first case the encryption byte lies at 0x11 = 17, the last of 18 bytes. An answer
  // without that option counts as "not supported". An entry that reaches past the end, a cut list
  // and an empty payload are errors.
  const Case cases[] = {
      {{0x00, 0x00, 0x0B, 0x00, 0x06, 0x01, 0x00, 0x11, 0x00, 0x01, 0xFF, 16, 0, 0, 0, 0, 0, 0x01}, kEncryptOn},
      {{0x00, 0x00, 0x06, 0x00, 0x06, 0xFF, 16, 0, 0, 0, 0, 0}, kEncryptNotSupported},
      {{0x01, 0x00, 0x06, 0x00, 0x01, 0xFF, 0x03}, kEncryptRequired},
      {{0x01, 0x00, 0x06, 0x00, 0x09, 0xFF, 0x03}, std::nullopt},  // past the end
      {{0x01, 0x00, 0x06}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = tds_parse_prelogin(c.payload);
    EXPECT_EQ(r.has_value(), c.encryption.has_value());
    if (r && c.encryption) {
      EXPECT_EQ(r->encryption, *c.encryption);
    }
  }
}

TEST(TdsProtocolTest, LoginRecordScramblesThePassword) {
  TdsLogin login{"pc", "mario", " pà55 ", "Tavix", "db", "vendite"};
  auto record = tds_login7(login);
  // The fixed part of the record takes 94 bytes, so the fields read below are certain to exist.
  ASSERT_GE(record.size(), 94u);
  // The total length is stored low byte first; two of its bytes are enough for a record this
  // small.
  EXPECT_EQ(record[0] | (record[1] << 8), static_cast<int>(record.size()));
  // Where the password starts and how long it is, counted in UTF-16 units and not in bytes.
  size_t offset = record[44] | (record[45] << 8), chars = record[46] | (record[47] << 8);
  ASSERT_EQ(chars, 6u);
  std::span<const uint8_t> scrambled(record.data() + offset, chars * 2);
  EXPECT_EQ(tds_unscramble_password(scrambled), " pà55 ");
  auto plain = utf16le_from_utf8(" pà55 ");
  // The plain form must not appear anywhere in the record, not just be absent from the password
  // field.
  EXPECT_FALSE(std::search(record.begin(), record.end(), plain.begin(), plain.end()) != record.end());
}

// The record and its packets are each built in one buffer: none freed on
// the way holds the password, scrambled or not.
TEST(TdsProtocolTest, NoCopyOfThePasswordIsFreedUnwiped) {
  const std::string password = "una-password-lunga-per-sql-server";
  // The 300 letters take 600 bytes in UTF-16, which forces the record into more than one packet of
  // 512.
  TdsLogin login{"pc", "mario", password, "Tavix", std::string(300, 's'), "vendite"};
  auto plain = utf16le_from_utf8(password);
  std::string scrambled;
  // Swaps the two halves of each byte and then applies 0xA5: 'u' is 0x75, becomes 0x57 and ends as
  // 0xF2.
  for (uint8_t b : plain) scrambled += static_cast<char>(((b << 4) | (b >> 4)) ^ 0xA5);
  for (const std::string& secret : {scrambled, std::string(plain.begin(), plain.end())}) {
    // Must exist before the record is built, or buffers freed during the building would go unseen.
    FreedSecretWatch watch(secret);
    auto record = tds_login7(login);
    auto packets = tds_packets(kTdsLogin7, record, 512);  // in pieces
    // Both results rightly hold the scrambled password, and clearing them falls to whoever asked
    // for them.
    std::fill(packets.begin(), packets.end(), uint8_t{0});
    std::fill(record.begin(), record.end(), uint8_t{0});
    EXPECT_EQ(watch.found(), 0u);
  }
  std::fill(plain.begin(), plain.end(), uint8_t{0});
}

TEST(TdsProtocolTest, PacketsCarryTheMessageInPieces) {
  Bytes payload(10000, 0x5A);
  auto packets = tds_packets(kTdsSqlBatch, payload, 4096);
  // A packet of 4096 carries 4088 bytes after its header, so 10000 splits into 4088, 4088 and
  // 1824: three packets.
  ASSERT_EQ(packets.size(), 10000u + 3 * kTdsHeaderSize);
  EXPECT_EQ(packets[1], 0x00);
  // The second byte of a header is the status. It is 1 only in the last packet, which starts at 2
  // * 4096.
  EXPECT_EQ(packets[2 * 4096 + 1], 0x01);
  TdsMemorySource source(packets);
  TdsMessageReader reader(source, kTdsSqlBatch);
  Bytes back(10000);
  ASSERT_TRUE(reader.read(back.data(), back.size()));
  EXPECT_EQ(back, payload);
  // All 10000 bytes were read, so nothing may be left: the headers did not count as content.
  EXPECT_TRUE(*reader.at_end());
}

TEST(TdsProtocolTest, BrowserAnswer) {
  // The reply begins with the byte 5 and a two-byte text length, low byte first.
  auto reply = [](std::string text) {
    Bytes b{0x05, static_cast<uint8_t>(text.size()), static_cast<uint8_t>(text.size() >> 8)};
    b.insert(b.end(), text.begin(), text.end());
    return b;
  };
  // Two instances, each closed by a double semicolon. The port must come from the entry with the
  // wanted name, not from the first "tcp" found.
  std::string two = "ServerName;S;InstanceName;MSSQLSERVER;IsClustered;No;Version;16;tcp;1433;;"
                    "ServerName;S;InstanceName;SQLEXPRESS;IsClustered;No;Version;16;tcp;50123;;";
  EXPECT_EQ(tds_browser_port(reply(two), "sqlexpress"), 50123);
  EXPECT_EQ(tds_browser_port(reply(two), "MSSQLSERVER"), 1433);
  EXPECT_FALSE(tds_browser_port(reply(two), "ALTRA"));
  // An instance reachable only through a named pipe has no port to give.
  EXPECT_FALSE(tds_browser_port(reply("ServerName;S;InstanceName;X;np;\\\\S\\pipe;;"), "X"));
  EXPECT_FALSE(tds_browser_port(reply("ServerName;S;InstanceName;X;tcp;99999;;"), "X"));
  EXPECT_FALSE(tds_browser_port(reply("ServerName;S;InstanceName;X;tcp;;;"), "X"));
  Bytes cut = reply(two);
  // The length still announces the full text while only 20 bytes are there.
  cut.resize(20);
  EXPECT_FALSE(tds_browser_port(cut, "SQLEXPRESS"));
  // Shorter than the three bytes that come before the text, so not even the length can be read.
  EXPECT_FALSE(tds_browser_port(Bytes{0x05}, "SQLEXPRESS"));
}

}  // namespace
}  // namespace tavix::fonti
