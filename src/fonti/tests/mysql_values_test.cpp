/*
 * Checks how MySQL results turn into the program's own cell values and column descriptions. The
 * first test hands mysql_value a raw value, a column type number and a binary flag, and compares
 * the ExtValue that comes back. The second fills MYSQL_FIELD structs by hand and reads them
 * through mysql_column_info. All input is written out here, so no server takes part.
 */
#include <gtest/gtest.h>
#include <mysql.h>

#include <string>
#include <vector>

#include "common/text/tests/expect_named_calls.h"
#include "src/fonti/connectors.h"

namespace tavix::fonti {
namespace {

// Marks the input as raw bytes, so a row can set it apart from typed values such as int64_t or
// MySqlTime. A plain literal ends at its first zero byte, which is why the rows holding one pass a
// string_view with an explicit length.
MySqlValue bytes(std::string_view b) { return MySqlBytes{b}; }

// Text that does not parse under its column type comes back as text, and all-zero dates become
// null. 18446744073709551615 does not fit int64_t: as bytes it stays text, as uint64_t it becomes
// a double. BIT bytes are read high byte first, so 01 00 gives 256. In the typed time, 1 day and 1
// hour add up to 25 hours, and the last field leaves no trace.
TEST(MySqlValues, ByValueKindAndColumnGroup) {
  const auto f = [&](const auto& value, const auto& type, const auto& binary) {
    return mysql_value(value, type, binary);
  };
  // The template list names the argument types in order and the result type last.
  expect_named_calls<MySqlValue, uint8_t, bool, ExtValue>(f, {
      {"null", std::monostate{}, 3, false, std::monostate{}},
      {"datetime at midnight", bytes("2024-05-06 00:00:00"), 12, false, ExtDate{2024, 5, 6}},
      {"datetime", bytes("2024-05-06 08:30:00"), 12, false, ExtDateTime{2024, 5, 6, 8, 30, 0}},
      {"zero datetime", bytes("0000-00-00 00:00:00"), 12, false, std::monostate{}},
      {"zero date", bytes("0000-00-00"), 10, false, std::monostate{}},
      {"timestamp with fraction", bytes("2024-05-06 08:30:00.250"), 7, false, ExtDateTime{2024, 5, 6, 8, 30, 0}},
      {"bigint unsigned as bytes", bytes("18446744073709551615"), 8, false, std::string("18446744073709551615")},
      {"bigint unsigned typed", uint64_t(18446744073709551615u), 8, false, 18446744073709551615.0},
      {"unsigned below 2^63", uint64_t(7), 8, false, int64_t(7)},
      {"decimal with a blank", bytes(" 12.50"), 246, false, 12.5},
      {"decimal exponent", bytes("-1.5e3"), 5, false, -1500.0},
      {"decimal plus sign", bytes("+2.5"), 0, false, 2.5},
      {"decimal two signs", bytes("+-2.5"), 0, false, std::string("+-2.5")},
      {"decimal not a number", bytes("abc"), 246, false, std::string("abc")},
      {"int with blanks", bytes(" 42 "), 3, false, int64_t(42)},
      {"int sign alone", bytes("-"), 3, false, std::string("-")},
      {"int overflow", bytes("99999999999999999999"), 8, false, std::string("99999999999999999999")},
      {"int empty", bytes(""), 3, false, std::string("")},
      {"year", bytes("2024"), 13, false, int64_t(2024)},
      {"bit 8", bytes("\x05"), 16, false, int64_t(5)},
      {"bit 16", bytes(std::string_view("\x01\x00", 2)), 16, false, int64_t(256)},
      {"bit empty", bytes(""), 16, false, int64_t(0)},
      {"varbinary", bytes("abc"), 253, true, ExtBytes{3}},
      {"blob", bytes(std::string_view("\0\1", 2)), 252, true, ExtBytes{2}},
      {"varchar bad utf-8", bytes("a\xff" "b"), 253, false, std::string("a\xef\xbf\xbd" "b")},
      {"json", bytes("{\"a\":1}"), 245, false, std::string("{\"a\":1}")},
      {"enum binary flag ignored", bytes("x"), 247, true, std::string("x")},
      {"time column as bytes", bytes("-25:05:09"), 11, false, std::string("-25:05:09")},
      {"typed time", MySqlTime{true, 1, 1, 5, 9, 500}, 11, false, std::string("-25:05:09")},
      {"typed time short", MySqlTime{false, 0, 7, 5, 9, 0}, 11, false, std::string("07:05:09")},
      {"typed datetime midnight", MySqlDateTime{2024, 5, 6, 0, 0, 0, 999}, 12, false, ExtDate{2024, 5, 6}},
      {"typed datetime zero", MySqlDateTime{}, 12, false, std::monostate{}},
      {"typed float", 1.5f, 4, false, 1.5},
      {"typed int", int64_t(-3), 3, false, int64_t(-3)},
  });
}

// The column descriptions as the reader keeps them: a name whose bytes are
// no UTF-8 comes out with the replacement character; character set 63 marks
// a binary column.
TEST(MySqlColumns, NameTypeAndTheBinaryCharacterSet) {
  char name_a[] = "Cliente";
  char name_b[] = "Dati\xff";
  MYSQL_FIELD fields[2] = {};
  fields[0].name = name_a;
  fields[0].name_length = 7;
  fields[0].type = MYSQL_TYPE_VAR_STRING;
  fields[0].charsetnr = 45;
  fields[1].name = name_b;
  // Five bytes: the four letters and the 0xff that is not UTF-8.
  fields[1].name_length = 5;
  fields[1].type = MYSQL_TYPE_BLOB;
  fields[1].charsetnr = 63;
  EXPECT_EQ(mysql_column_info(fields, 2),
            (std::vector<MySqlColumnInfo>{{"Cliente", uint8_t(MYSQL_TYPE_VAR_STRING), false},
                                          {"Dati\uFFFD", uint8_t(MYSQL_TYPE_BLOB), true}}));
  // A count of zero yields an empty list, even though the pointer is valid.
  EXPECT_TRUE(mysql_column_info(fields, 0).empty());
}

}  // namespace
}  // namespace tavix::fonti
