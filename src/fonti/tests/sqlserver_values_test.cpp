/*
 * Checks how a single value read from the server becomes a cell value, one named case for each
 * data type and edge. Nothing is connected or parsed: the cases build the typed values directly
 * and hand them to sqlserver_value through a table of named calls. Values that are out of range
 * must come out as null and not as an error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/text/tests/expect_named_calls.h"
#include "src/fonti/sqlserver_value.h"

namespace tavix::fonti {
namespace {

// Days from 0001-01-01 to 2024-05-06 and from 1900-01-01.
constexpr int32_t kMay6From0001 = 739011;
// 693595 less than the constant above, because the older datetime type counts its days from 1900.
constexpr int32_t kMay6From1900 = 45416;

// Scale 7 counts units of 100 ns, so 5000000 is half a second.
TdsDateTime2 at(uint64_t hundred_ns) { return {kMay6From0001, hundred_ns, 7}; }
// The time is given in UTC; the minutes are the offset to be added for the local time.
TdsDateTimeOffset at_offset(uint64_t utc_hundred_ns, int16_t minutes) {
  return {kMay6From0001, utc_hundred_ns, 7, minutes};
}

TEST(SqlServerValues, ByDataType) {
  // As the server sends it: the first three groups little-endian.
  TdsGuid guid{{0xa3, 0xa2, 0xa1, 0xa0, 0xa5, 0xa4, 0xa7, 0xa6, 0xa8, 0xa9, 0xaa, 0xab, 0xac, 0xad, 0xae, 0xaf}};
  // Multiplied out because 10^20 does not fit in a 64-bit literal. For the same reason its cell
  // becomes a double, while 12345 at scale 0 stays an integer.
  const TdsU128 ten_to_20 = static_cast<TdsU128>(10000000000u) * 10000000000u;
  const auto f = [&](const auto& value) { return sqlserver_value(value); };
  // Fractions of a second are dropped, but midnight is judged before that: one tick after it still
  // gives a date with a time. Legacy ticks are 1/300 s, so 300 * 3600 is one hour and 300 * 86400,
  // a full day, is out of range. The offset can move the date: 23:00 UTC plus 120 minutes is 01:00
  // on the next day.
  expect_named_calls<TdsValue, ExtValue>(f, {
      {"null", TdsNull{}, std::monostate{}},
      {"int", TdsInt{-42}, int64_t(-42)},
      {"real", TdsFloat{double(1.5f)}, 1.5},
      {"float", TdsFloat{0.1}, 0.1},
      {"smallmoney", TdsMoney{123456}, 12.3456},
      {"decimal(10,0)", TdsDecimal{false, 12345, 0}, int64_t(12345)},
      {"decimal(10,2)", TdsDecimal{false, 12345, 2}, 123.45},
      {"negative decimal", TdsDecimal{true, 5, 1}, -0.5},
      {"decimal(38,0) 10^20", TdsDecimal{false, ten_to_20, 0}, 1e20},
      {"decimal of no possible scale", TdsDecimal{false, 5, 200}, std::monostate{}},
      {"bit", TdsBit{true}, true},
      {"nvarchar", TdsText{"caff\u00e8"}, std::string("caff\u00e8")},
      {"uniqueidentifier", guid, std::string("a0a1a2a3-a4a5-a6a7-a8a9-aaabacadaeaf")},
      {"xml", TdsXml{"<a/>"}, std::string("<a/>")},
      {"varbinary", TdsBinary{3}, ExtBytes{3}},
      {"date", TdsDate{kMay6From0001}, ExtDate{2024, 5, 6}},
      {"datetime2 midnight", at(0), ExtDate{2024, 5, 6}},
      {"datetime2 13:45:30.123", at(((13 * 3600 + 45 * 60 + 30) * 1000 + 123) * 10000ull),
       ExtDateTime{2024, 5, 6, 13, 45, 30}},
      {"datetime2 half a second", at(5000000), ExtDateTime{2024, 5, 6, 0, 0, 0}},
      {"datetime2 of no possible scale", TdsDateTime2{kMay6From0001, 1, 30}, std::monostate{}},
      {"datetimeoffset +02:00", at_offset((21 * 3600 + 30 * 60) * 10000000ull, 120),
       ExtDateTime{2024, 5, 6, 23, 30, 0}},
      {"datetimeoffset across midnight", at_offset((23 * 3600) * 10000000ull, 120), ExtDateTime{2024, 5, 7, 1, 0, 0}},
      {"datetime", TdsLegacyDateTime{kMay6From1900, 300 * 3600}, ExtDateTime{2024, 5, 6, 1, 0, 0}},
      {"datetime midnight", TdsLegacyDateTime{kMay6From1900, 0}, ExtDate{2024, 5, 6}},
      {"datetime a tick", TdsLegacyDateTime{kMay6From1900, 1}, ExtDateTime{2024, 5, 6, 0, 0, 0}},
      {"datetime before 1900", TdsLegacyDateTime{-1, 0}, ExtDate{1899, 12, 31}},
      {"datetime bad ticks", TdsLegacyDateTime{0, 300 * 86400}, std::monostate{}},
      // smalldatetime arrives from the reader in the datetime form: 90 minutes.
      {"smalldatetime", TdsLegacyDateTime{kMay6From1900, 90 * 60 * 300}, ExtDateTime{2024, 5, 6, 1, 30, 0}},
      {"time 07:05:09.5", TdsTime{(7 * 3600 + 5 * 60 + 9) * 10 + 5, 1}, std::string("07:05:09")},
      {"time bad scale", TdsTime{1, 9}, std::monostate{}},
      {"date past 9999", TdsDate{3652059}, std::monostate{}},
  });
}

}  // namespace
}  // namespace tavix::fonti
