/*
 * Checks how ODS value text becomes cell values: dates and durations into day serials, plain
 * decimals into numbers, and whole cells into a value, a style and perhaps a warning. The date and
 * duration tables hold accepted forms beside near misses, where a refusal shows as an empty
 * optional. The cell tests pass a value type, raw value and shown text to finish_ods_cell, which
 * writes into the style table, format cache and warning list it is given. Those three belong to
 * the caller, so a test decides whether cells share them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "sheet/core/input.h"
#include "sheet/xlsx/ods/ods_values.h"

namespace tavix {
namespace {

// The optional is dereferenced unchecked, so this may be called only with dates that
// date_to_serial accepts. The refused rows below use nullopt instead.
double serial(int y, int m, int d) { return *date_to_serial(false, y, m, d); }

// Both none, or both a number within the tolerance.
void expect_near_or_none(std::optional<double> got, std::optional<double> want, double tolerance) {
  // A failed ASSERT leaves only this helper, so the calling loop still goes on to its next case.
  ASSERT_EQ(got.has_value(), want.has_value());
  if (got) {
    EXPECT_NEAR(*got, *want, tolerance);
  }
}

TEST(OdsDates, DatesAndDateTimes) {
  struct Case {
    std::string_view text;
    std::optional<double> serial;
    std::string_view format;
  };
  // The expected fraction is seconds over 86400: 12:30:15.5 is 43200 + 1800 + 15.5 = 45015.5
  // seconds. A time of midnight adds nothing to the serial but still selects the date-time format.
  // Serial 1 is the earliest day, so 1899-12-31 is refused. 1900 was no leap year but 2000 was.
  // Fields need their full two digits, seconds can't be left out, and a zone letter is refused.
  const Case cases[] = {
      {"2024-02-29", serial(2024, 2, 29), "yyyy-mm-dd"},
      {"1900-01-01", 1, "yyyy-mm-dd"},
      {"9999-12-31", serial(9999, 12, 31), "yyyy-mm-dd"},
      {"2024-01-01T12:30:15.5", serial(2024, 1, 1) + 45015.5 / 86400, "yyyy-mm-dd hh:mm:ss.000"},
      {"2024-01-01T00:00:00", serial(2024, 1, 1), "yyyy-mm-dd hh:mm:ss.000"},
      {"2024-01-01T23:59:59.999", serial(2024, 1, 1) + 86399.999 / 86400, "yyyy-mm-dd hh:mm:ss.000"},
      {"2023-02-29", std::nullopt, ""},
      {"1900-02-29", std::nullopt, ""},
      {"2000-02-29", serial(2000, 2, 29), "yyyy-mm-dd"},
      {"1899-12-31", std::nullopt, ""},
      {"2024-04-31", std::nullopt, ""},
      {"2024-13-01", std::nullopt, ""},
      {"2024-1-01", std::nullopt, ""},
      {"2024-01-01T10:00:00Z", std::nullopt, ""},
      {"2024-01-01T10:00", std::nullopt, ""},
      {"2024-01-01T24:00:00", std::nullopt, ""},
      {"2024-01-01T10:60:00", std::nullopt, ""},
      {"2024-01-01T10:00:60", std::nullopt, ""},
      {"2024-01-01T10:00:5", std::nullopt, ""},
      {"2024-01-01T10:00:05.", std::nullopt, ""},
      {"2024-01-01T10:00:00:00", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto d = parse_ods_date(c.text);
    // The tolerance of 1e-9 days is less than a tenth of a millisecond, so losing the .999 of a
    // second would be noticed.
    expect_near_or_none(d ? std::optional(d->serial) : std::nullopt, c.serial, 1e-9);
    // Refused texts have no format to compare, so the empty format in their rows is not used.
    if (d) {
      EXPECT_EQ(d->format, c.format);
    }
  }
}

TEST(OdsDurations, IsoDurations) {
  struct Case {
    std::string_view text;
    std::optional<double> days;
  };
  // Results are in days: PT36H is 36 / 24 = 1.5, and -PT1H30M is -5400 / 86400 = -0.0625. 2958465,
  // the serial of 9999-12-31, is the largest value accepted, and one day more is refused. Only
  // seconds may have a fraction, written with a point. The units must come in order, a minus may
  // stand only before the P, and a T needs at least one unit after it.
  const Case cases[] = {
      {"PT36H", 1.5},
      {"-PT1H30M", -0.0625},
      {"P2D", 2},
      {"P1DT12H", 1.5},
      {"PT12H30M15.5S", (12 * 3600 + 30 * 60 + 15.5) / 86400},
      {"PT90S", 90.0 / 86400},
      {"PT0S", 0},
      {"P2958465D", 2958465},
      {"P2958466D", std::nullopt},
      {"P", std::nullopt},
      {"PT", std::nullopt},
      {"P1DT", std::nullopt},
      {"T1H", std::nullopt},
      {"PT1.5H", std::nullopt},
      {"PT1H2", std::nullopt},
      {"PT1S1H", std::nullopt},
      {"PTH", std::nullopt},
      {"P-1D", std::nullopt},
      {"PT1,5S", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expect_near_or_none(parse_ods_duration(c.text), c.days, 1e-12);
  }
}

// A successful result compares equal to the number itself, and a refusal tests false. Digits are
// required on both sides of a point, and signs, exponents, spaces and words are refused. 15.25 is
// exact in binary, so plain equality is enough.
TEST(OdsDecimals, PlainDecimalsOnly) {
  EXPECT_EQ(is_plain_decimal("15"), 15);
  EXPECT_EQ(is_plain_decimal("15.25"), 15.25);
  for (std::string_view bad : {"", ".5", "5.", "-1", "+1", "1e3", "inf", "nan", " 1", "1.2.3"}) {
    EXPECT_FALSE(is_plain_decimal(bad)) << bad;
  }
}

struct CellCase {
  std::string_view name;
  // None stands for a cell without a value type, which is not the same as an unknown type: the
  // first is read from its text without a warning, the second warns.
  std::optional<std::string> type;
  std::optional<std::string> raw;
  std::string_view text;
  // Zero together with no raw value tells a formula that has no saved result from a string that is
  // just empty. The first gives the placeholder text, the second an empty text.
  uint32_t paragraphs;
  bool formula;
  Value expected;
  std::string_view format;  // empty: the default style
  // True expects exactly one warning, false expects none.
  bool warns;
};

TEST(OdsCellValues, EachValueTypeAndItsFallback) {
  using S = std::optional<std::string>;
  // A value that can't be used falls back to the shown text, then to the raw value, then to a
  // placeholder: NaN with the text "shown" gives "shown", inf without text gives "inf", and a
  // float with neither gives the unsupported placeholder. Type names and booleans are matched by
  // exact case, so "Float" and "TRUE" both warn. A void cell drops its text unless a formula
  // stands behind it.
  const CellCase cases[] = {
      {"no type, no text", {}, {}, "", 0, false, Value(), "", false},
      {"no type, text", {}, {}, "hello", 1, false, Value::text_from_str("hello"), "", false},
      {"no type, formula", {}, {}, "", 0, true, Value::text_from_str("[Unavailable ODS formula result]"), "", true},
      {"void", S("void"), {}, "x", 1, false, Value(), "", false},
      {"void formula", S("void"), {}, "shown", 1, true, Value::text_from_str("shown"), "", true},
      {"float", S("float"), S("-1.5"), "-1.5", 1, false, Value::number(-1.5), "", false},
      {"float exponent", S("float"), S("2E-3"), "", 0, false, Value::number(0.002), "", false},
      {"float plus", S("float"), S("+42"), "", 0, false, Value::number(42), "", false},
      {"currency", S("currency"), S("12.5"), "12,50 €", 1, false, Value::number(12.5), "", false},
      {"float NaN", S("float"), S("NaN"), "shown", 1, false, Value::text_from_str("shown"), "", true},
      {"float inf", S("float"), S("inf"), "", 0, false, Value::text_from_str("inf"), "", true},
      {"float missing", S("float"), {}, "", 0, false, Value::text_from_str("[Unsupported ODS value]"), "", true},
      {"percentage", S("percentage"), S("0.125"), "12.50%", 1, false, Value::number(0.125), "0.00%", false},
      {"date", S("date"), S("2024-02-29"), "", 0, false, Value::number(serial(2024, 2, 29)), "yyyy-mm-dd", false},
      {"date zone", S("date"), S("2024-01-01T10:00:00Z"), "01/01/24", 1, false, Value::text_from_str("01/01/24"), "",
       true},
      {"time", S("time"), S("PT36H"), "", 0, false, Value::number(1.5), "[h]:mm:ss.000", false},
      {"string value wins", S("string"), S("kept"), "shown", 1, false, Value::text_from_str("kept"), "", false},
      {"string paragraphs", S("string"), {}, "shown", 1, true, Value::text_from_str("shown"), "", false},
      {"string empty", S("string"), {}, "", 0, false, Value::text_from_str(""), "", false},
      {"string formula nothing", S("string"), {}, "", 0, true,
       Value::text_from_str("[Unavailable ODS formula result]"), "", true},
      {"boolean true", S("boolean"), S("true"), "", 0, false, Value::boolean(true), "", false},
      {"boolean 0", S("boolean"), S("0"), "", 0, false, Value::boolean(false), "", false},
      {"boolean TRUE", S("boolean"), S("TRUE"), "", 0, false, Value::text_from_str("TRUE"), "", true},
      {"error", S("error"), S("0"), "#DIV/0!", 1, true, Value::text_from_str("#DIV/0!"), "", true},
      // A formula's error result stored as 0 with exactly the error as its
      // text is that error.
      {"error as 0", S("float"), S("0"), "#NAME?", 1, true, Value::error(CellError::Name), "", false},
      {"error as 0, lower case", S("float"), S("0"), "#name?", 1, true, Value::number(0), "", false},
      {"error text, not 0", S("float"), S("1"), "#N/A", 1, true, Value::number(1), "", false},
      {"error text, no formula", S("float"), S("0"), "#N/A", 1, false, Value::number(0), "", false},
      {"other word", S("Float"), S("1"), "", 0, false, Value::text_from_str("1"), "", true},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each case, so a style or a warning left by one row can't change the counts of the
    // next.
    StyleTable styles;
    OdsFormatCache cache;
    Notices warnings;
    const OdsCellInput input{c.type, c.raw, c.text, c.paragraphs, c.formula};
    const OdsCellValue v = finish_ods_cell(input, styles, cache, warnings);
    // An empty Value carries nothing more to compare, so for those rows the kind is the whole
    // check.
    EXPECT_EQ(v.value.kind(), c.expected.kind());
    if (c.expected.is_text()) {
      EXPECT_EQ(v.value.as_text(), c.expected.as_text());
    }
    if (c.expected.kind() == ValueKind::Number) {
      EXPECT_NEAR(v.value.as_number(), c.expected.as_number(), 1e-9);
    }
    if (c.expected.kind() == ValueKind::Bool) {
      EXPECT_EQ(v.value.as_bool(), c.expected.as_bool());
    }
    if (c.expected.is_error()) {
      EXPECT_EQ(v.value.as_error(), c.expected.as_error());
    }
    // Style 0 is the default style. A refused date must keep it too, as a date format on the
    // fallback text would be wrong.
    if (c.format.empty()) {
      EXPECT_EQ(v.style, 0u);
    } else {
      ASSERT_NE(v.style, 0u);
      EXPECT_EQ(styles.get(v.style).num_fmt.view(), c.format);
    }
    EXPECT_EQ(warnings.size(), c.warns ? 1u : 0u);
    if (c.warns) {
      EXPECT_EQ(warnings[0], kOdsValueWarning);
    }
  }
}

TEST(OdsCellValues, FormatsAreInternedOnceAndTheWarningHeldOnce) {
  StyleTable styles;
  OdsFormatCache cache;
  Notices warnings;
  const std::optional<std::string> pct("percentage"), raw("0.5"), bad_type("float"), bad("x");
  const StyleId a = finish_ods_cell({pct, raw, "", 0, false}, styles, cache, warnings).style;
  const StyleId b = finish_ods_cell({pct, raw, "", 0, false}, styles, cache, warnings).style;
  EXPECT_EQ(a, b);
  // Two percentage cells need one format, so the cache holds one entry and both cells got the same
  // style id.
  EXPECT_EQ(cache.size(), 1u);
  // "x" is no number, so each of the three calls meets a bad value, yet the shared list keeps the
  // warning once. A large sheet of bad cells therefore can't flood the notices.
  for (int i = 0; i < 3; ++i) finish_ods_cell({bad_type, bad, "", 0, false}, styles, cache, warnings);
  EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
}  // namespace tavix
