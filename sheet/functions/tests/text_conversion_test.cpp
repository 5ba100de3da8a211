// Number and text conversion: the typed-number reading of VALUE and
// NUMBERVALUE, fixed-decimal texts, the Thai words of BAHTTEXT and the
// concise and strict texts of values and arrays.
#include <gtest/gtest.h>

#include <string>

#include "sheet/functions/detail/text_routines.h"
#include "sheet/functions/tests/date_test_support.h"
#include "sheet/functions/tests/text_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;
using texttest::str;

// Number, date, time, percent and currency texts are read alike. "1/2/2024" is month first: 2
// January 2024 is serial 45293, while 1 February would be 45323. A blank cell reads 0 but an empty
// text fails, and TRUE is refused although a plain number passes through.
TEST(TextConversion, Value) {
  run_cases({
      {"VALUE", {"1,234.5"}, 1234.5},
      {"VALUE", {"(12)"}, -12},
      {"VALUE", {"50%"}, 0.5},
      {"VALUE", {"$3"}, 3},
      {"VALUE", {" 7 "}, 7},
      {"VALUE", {"1e3"}, 1000},
      {"VALUE", {""}, VAL},
      {"VALUE", {"abc"}, VAL},
      {"VALUE", {cell(blank())}, 0},
      {"VALUE", {B(true)}, VAL},
      {"VALUE", {5}, 5},
      {"VALUE", {DIV0}, DIV0},
      {"VALUE", {"-0"}, 0},
      {"VALUE", {"1/2/2024"}, 45293},
      {"VALUE", {"12:00"}, 0.5},
  });
}

TEST(TextConversion, ValueReadsDatesInTheWorkbooksSystem) {
  // The 1904 date system counts from a day 1,462 days later than the 1900 one, so the same typed
  // date must give 45293 - 1462 = 43831. Both functions have to take the system from the context
  // for this to hold.
  datetest::WorkbookContext ctx(true);
  expect_same(call_in(ctx, "VALUE", {"1/2/2024"}), Value::number(45293 - 1462));
  expect_same(call_in(ctx, "NUMBERVALUE", {"1/2/2024"}), Value::number(45293 - 1462));
}

TEST(TextConversion, NumberValue) {
  // Each percent sign divides by 100 again, so "12%%" is 12 / 100 / 100 = 0.0012. White space
  // alone reads 0, but percent signs without a digit fail. A group separator after the decimal one
  // fails, as does using one character for both. With errors in two arguments the first is
  // returned.
  run_cases({
      {"NUMBERVALUE", {"1.234,5", ",", "."}, 1234.5},
      {"NUMBERVALUE", {"12%%"}, 0.0012, 1e-15},
      {"NUMBERVALUE", {"12%"}, 0.12},
      {"NUMBERVALUE", {""}, 0},
      {"NUMBERVALUE", {" \t "}, 0},
      {"NUMBERVALUE", {"%%"}, VAL},
      {"NUMBERVALUE", {"1.5.3"}, VAL},
      {"NUMBERVALUE", {"1", ".", "."}, VAL},
      {"NUMBERVALUE", {"1,5", ","}, VAL},  // the group separator stays ","
      {"NUMBERVALUE", {"1.000,5", ".", ","}, VAL},
      {"NUMBERVALUE", {"1 234\xC2\xA0" "567"}, 1234567},  // every white space goes
      {"NUMBERVALUE", {"3,5", ",;", "'"}, 3.5},  // only the first character counts
      {"NUMBERVALUE", {"1", ""}, VAL},
      {"NUMBERVALUE", {"1", blank()}, VAL},
      {"NUMBERVALUE", {"abc"}, VAL},
      {"NUMBERVALUE", {NA, REF}, NA},
      {"NUMBERVALUE", {"1", REF}, REF},
      {"NUMBERVALUE", {"2\xE2\x82\xAC" "5", "\xE2\x82\xAC", "."}, 2.5},  // a separator beyond ASCII
  });
}

TEST(TextConversion, FixedAndDollar) {
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The double nearest 2.675 lies just
  // below it, yet "2.68" is wanted, so rounding has to follow the decimal digits and not the
  // binary value. Negative decimals round left of the point, so 1234.567 at -2 is 1,200, and a
  // value that rounds to zero loses its minus sign.
  run_cases({
      {"FIXED", {1234.567}, "1,234.57"},
      {"FIXED", {1234.567, 1, B(true)}, "1234.6"},
      {"FIXED", {1234.567, -2}, "1,200"},
      {"FIXED", {-0.001}, "0.00"},
      {"FIXED", {2.5, 0}, "3"},
      {"FIXED", {-2.5, 0}, "-3"},
      {"FIXED", {1, 128}, VAL},
      {"FIXED", {1e300}, NUM},
      {"FIXED", {1234.5, blank()}, "1,235"},  // a blank decimals reads 0
      {"FIXED", {2.675, 2}, "2.68"},
      {"FIXED", {0.1, 20}, "0.10000000000000000000"},
      {"FIXED", {123456789, 2}, "123,456,789.00"},
      {"FIXED", {1e20, 0, B(true)}, "100000000000000000000"},
      {"FIXED", {1, -400}, "0"},
      {"FIXED", {1e300, 2, NA}, NUM},  // the rounding is checked before no_commas is read
      {"FIXED", {1, 2, NA}, NA},
      {"DOLLAR", {-1234.567}, "($1,234.57)"},
      {"DOLLAR", {1234.567, -2}, "$1,200"},
      {"DOLLAR", {0.5, 0}, "$1"},
      {"USDOLLAR", {12}, "$12.00"},
      {"DOLLAR", {1, 128}, VAL},
  });
}

TEST(TextConversion, BahtText) {
  // A final 1 is spelled differently after tens or hundreds (11, 21, 101) than after a bare
  // million (1000001). 1e12 repeats the word for million. A zero baht part is left out when there
  // are satang, as in 0.5, and -0.001 rounds to zero before the sign is spelled, so no minus word
  // appears.
  run_cases({
      {"BAHTTEXT", {0}, "ศูนย์บาทถ้วน"},
      {"BAHTTEXT", {11}, "สิบเอ็ดบาทถ้วน"},
      {"BAHTTEXT", {21}, "ยี่สิบเอ็ดบาทถ้วน"},
      {"BAHTTEXT", {101}, "หนึ่งร้อยเอ็ดบาทถ้วน"},
      {"BAHTTEXT", {1000001}, "หนึ่งล้านหนึ่งบาทถ้วน"},
      {"BAHTTEXT", {0.5}, "ห้าสิบสตางค์"},
      {"BAHTTEXT", {1.01}, "หนึ่งบาทหนึ่งสตางค์"},
      {"BAHTTEXT", {-2.25}, "ลบสองบาทยี่สิบห้าสตางค์"},
      {"BAHTTEXT", {-0.001}, "ศูนย์บาทถ้วน"},
      {"BAHTTEXT", {1e12}, "หนึ่งล้านล้านบาทถ้วน"},
      {"BAHTTEXT", {"x"}, VAL},
  });
}

TEST(TextConversion, ThaiRoutines) {
  using text::decimal_digit_values;
  // Leading zeros go, the point is skipped and later zeros stay: 00050.0 leaves 5, 0 and the 0
  // after the point.
  EXPECT_EQ(decimal_digit_values("00050.0"), (std::vector<uint8_t>{5, 0, 0}));
  // All zeros leave an empty list, which is the form the next check spells as zero.
  EXPECT_TRUE(decimal_digit_values("000").empty());
  EXPECT_EQ(text::thai_number_words({}), "ศูนย์");
  // Digits come most significant first, so {2, 1} is 21.
  EXPECT_EQ(text::thai_number_words({2, 1}), "ยี่สิบเอ็ด");
}

TEST(TextConversion, FormatFixed) {
  // The arguments are the decimals, the grouping flag and the number. Grouping starts at the
  // fourth digit, so 999 has no comma, and negative decimals print no point at all.
  EXPECT_EQ(text::format_fixed(2, true, -1234567.891), "1,234,567.89");
  EXPECT_EQ(text::format_fixed(0, true, 999), "999");
  EXPECT_EQ(text::format_fixed(-3, false, 5000), "5000");
  EXPECT_EQ(text::format_fixed(3, false, 0.5), "0.500");
}

TEST(TextConversion, ValueToText) {
  // Format 1 quotes a text and doubles the quotes inside it, but leaves errors, booleans and
  // blanks bare. A format of 0.9 is accepted, 2 is #VALUE! and 1e300 is #NUM!.
  run_cases({
      {"VALUETOTEXT", {"a\"b"}, "a\"b"},
      {"VALUETOTEXT", {"a\"b", 1}, "\"a\"\"b\""},
      {"VALUETOTEXT", {0.1}, "0.1"},
      {"VALUETOTEXT", {NA}, "#N/A"},
      {"VALUETOTEXT", {NA, 1}, "#N/A"},
      {"VALUETOTEXT", {B(true)}, "TRUE"},
      {"VALUETOTEXT", {blank(), 1}, ""},
      {"VALUETOTEXT", {1, 2}, VAL},
      {"VALUETOTEXT", {1, 1e300}, NUM},
      {"VALUETOTEXT", {1, 0.9}, "1"},
      {"VALUETOTEXT", {1, REF}, REF},
  });
}

TEST(TextConversion, ArrayToText) {
  const Value grid = arr({{1, "a"}, {B(true), NA}});
  // Format 0 joins all elements row by row with ", " and does not mark where a row ends. Format 1
  // adds braces, commas within a row and semicolons between rows, and puts even a single value in
  // braces. A blank keeps its place as an empty element in both.
  run_cases({
      {"ARRAYTOTEXT", {grid}, "1, a, TRUE, #N/A"},
      {"ARRAYTOTEXT", {grid, 1}, "{1,\"a\";TRUE,#N/A}"},
      {"ARRAYTOTEXT", {arr({{1, blank(), 2}})}, "1, , 2"},
      {"ARRAYTOTEXT", {arr({{1, blank(), 2}}), 1}, "{1,,2}"},
      {"ARRAYTOTEXT", {"x", 1}, "{\"x\"}"},
      {"ARRAYTOTEXT", {grid, 3}, VAL},
  });
  // A huge range stops at the byte budget instead of building its text.
  std::vector<Value> many(200000, Value::text_from_str("abcdef"));
  // The vector holds exactly 200,000 x 1 values, and six bytes each make 1.2 million bytes before
  // any separator.
  const Value big = Value::from_array(*Array::from_rows(200000, 1, std::move(many)));
  expect_same(call("ARRAYTOTEXT", {Lit(big, true)}), VAL);
  // The format lifts: one text per format.
  expect_same(call("ARRAYTOTEXT", {grid, arr({{0, 1}})}),
              arr({{"1, a, TRUE, #N/A", "{1,\"a\";TRUE,#N/A}"}}));
}

}  // namespace
}  // namespace tavix
