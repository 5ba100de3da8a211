#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "src/fonti/connectors.h"

namespace tavix::fonti {
namespace {

// Days from 0001-01-01 to 2024-05-06 and from 1900-01-01.
constexpr int32_t kMay6From0001 = 739011;
constexpr int32_t kMay6From1900 = 45416;

SqlServerDateTime2 at(uint64_t hundred_ns) { return {{kMay6From0001}, {hundred_ns, 7}}; }

TEST(SqlServerValues, ByDataType) {
  SqlServerGuid guid;
  for (int i = 0; i < 16; ++i) guid.bytes[i] = uint8_t(0xa0 + i);
  __extension__ const unsigned __int128 ten_to_20 = __extension__(unsigned __int128)10000000000u * 10000000000u;
  struct Case {
    const char* name;
    SqlServerValue value;
    ExtValue want;
  };
  const Case cases[] = {
      {"null", std::monostate{}, std::monostate{}},
      {"int", int64_t(-42), int64_t(-42)},
      {"real", 1.5f, 1.5},
      {"float", 0.1, 0.1},
      {"smallmoney", SqlServerMoney{123456}, 12.3456},
      {"decimal(10,0)", SqlServerDecimal{false, 12345, 0}, int64_t(12345)},
      {"decimal(10,2)", SqlServerDecimal{false, 12345, 2}, 123.45},
      {"negative decimal", SqlServerDecimal{true, 5, 1}, -0.5},
      {"decimal(38,0) 10^20", SqlServerDecimal{false, ten_to_20, 0}, 1e20},
      {"bit", true, true},
      {"nvarchar", std::string("caff\u00e8"), std::string("caff\u00e8")},
      {"uniqueidentifier", guid, std::string("a0a1a2a3-a4a5-a6a7-a8a9-aaabacadaeaf")},
      {"xml", SqlServerXml{"<a/>"}, std::string("<a/>")},
      {"varbinary", SqlServerBinary{3}, ExtBytes{3}},
      {"date", SqlServerDate{kMay6From0001}, ExtDate{2024, 5, 6}},
      {"datetime2 midnight", at(0), ExtDate{2024, 5, 6}},
      {"datetime2 13:45:30.123", at(((13 * 3600 + 45 * 60 + 30) * 1000 + 123) * 10000ull),
       ExtDateTime{2024, 5, 6, 13, 45, 30}},
      {"datetime2 half a second", at(5000000), ExtDateTime{2024, 5, 6, 0, 0, 0}},
      {"datetimeoffset +02:00", SqlServerDateTimeOffset{at((21 * 3600 + 30 * 60) * 10000000ull), 120},
       ExtDateTime{2024, 5, 6, 23, 30, 0}},
      {"datetimeoffset across midnight", SqlServerDateTimeOffset{at((23 * 3600) * 10000000ull), 120},
       ExtDateTime{2024, 5, 7, 1, 0, 0}},
      {"datetime", SqlServerDateTime{kMay6From1900, 300 * 3600}, ExtDateTime{2024, 5, 6, 1, 0, 0}},
      {"datetime midnight", SqlServerDateTime{kMay6From1900, 0}, ExtDate{2024, 5, 6}},
      {"datetime a tick", SqlServerDateTime{kMay6From1900, 1}, ExtDateTime{2024, 5, 6, 0, 0, 0}},
      {"datetime before 1900", SqlServerDateTime{-1, 0}, ExtDate{1899, 12, 31}},
      {"datetime bad ticks", SqlServerDateTime{0, 300 * 86400}, std::monostate{}},
      {"smalldatetime", SqlServerSmallDateTime{uint16_t(kMay6From1900), 90}, ExtDateTime{2024, 5, 6, 1, 30, 0}},
      {"time 07:05:09.5", SqlServerTime{(7 * 3600 + 5 * 60 + 9) * 10 + 5, 1}, std::string("07:05:09")},
      {"time bad scale", SqlServerTime{1, 9}, std::monostate{}},
      {"date past 9999", SqlServerDate{3652059}, std::monostate{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sqlserver_value(c.value), c.want);
  }
}

}  // namespace
}  // namespace tavix::fonti
