// Dates, times and elapsed durations through DateTime sections, in both date
// systems.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "sheet/numfmt/render.h"

namespace tavix {
namespace {

struct Case {
  const char* code;
  double value;
  const char* text;  // "########" when the value cannot be shown
};

void expect_dates(bool date1904, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.code << "\" with " << c.value
                                    << (date1904 ? " (1904)" : ""));
    FormattedNumber r = format_number(*parse_number_format(c.code), c.value, date1904);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.overflow, std::string_view(c.text) == "########");
  }
}

TEST(RenderDateTime, CalendarParts) {
  expect_dates(false, {
      {"yyyy-mm-dd h:mm", 45306.5, "2024-01-15 12:00"},
      {"dddd, mmmm d", 45306, "Monday, January 15"},
      {"ddd d mmm yy", 45306, "Mon 15 Jan 24"},
      {"mmmmm", 45306, "J"},
      {"mmmmmm", 45306, "January"},
      {"dddddd", 45306, "Monday"},
      {"m/d/yyyy", 45306, "1/15/2024"},
      {"yyy e y", 45306, "2024 2024 24"},
      {"yy", 36526, "00"},  // 1 January 2000
      {"d-mmm-yyyy", 60, "29-Feb-1900"},
      {"d-mmm-yyyy", 61, "1-Mar-1900"},
      {"dddd", 61, "Thursday"},
      {"d-mmm-yyyy", 0, "0-Jan-1900"},
      {"d-mmm-yyyy", 2958465, "31-Dec-9999"},
      {"d-mmm-yyyy", 2958465.99999999, "########"},  // rounds into day 2958466
      {"d-mmm-yyyy", 2958466, "########"},
      {"yyyy", -1, "########"},  // one section: a negative date cannot be shown
      {"d;d", -3, "3"},          // a second section takes it as a positive number
  });
  expect_dates(true, {
      {"d-mmm-yyyy", 0, "1-Jan-1904"},
      {"dddd", 0, "Friday"},
      {"d-mmm-yyyy", 2957003, "31-Dec-9999"},
      {"d-mmm-yyyy", 2957004, "########"},
      {"[h]", 2957004, "########"},  // out of range even without a date
  });
}

TEST(RenderDateTime, ClockAndElapsedTime) {
  const double half_second = 0.5 / 86400;
  expect_dates(false, {
      {"h:mm AM/PM", 0.75, "6:00 PM"},
      {"h:mm A/P", 0.5, "12:00 P"},
      {"h:mm a/p", 0.25, "6:00 a"},
      {"h AM/PM", 0, "12 AM"},
      {"hh:mm AM/PM", 0.999, "11:58 PM"},
      {"[h]:mm", 1.5, "36:00"},
      {"h:mm", 1.5, "12:00"},
      {"[mm]:ss", 1.5 / 24, "90:00"},
      {"[ss]", 1.0 / 24, "3600"},
      {"[h]:mm:ss AM/PM", 1.75, "42:00:00 PM"},  // elapsed hours ignore the 12-hour clock
      {"hhh", 0.375, "009"},
      {"hh:mm:ss", 0.999999, "00:00:00"},  // rounds up to midnight
      {"d-mmm-yy hh:mm:ss", 0.999999, "1-Jan-00 00:00:00"},
      {"ss.00", half_second, "00.50"},
      {"ss", half_second, "01"},
      {"ss.0000", half_second, "00.5000"},
      {"hh:mm:ss.000", 0.5 + 0.123 / 86400, "12:00:00.123"},
      {"ss.0", 59.96 / 86400, "00.0"},  // 59.96 s to tenths carries into a minute
      {"mm:ss.0", 59.96 / 86400, "01:00.0"},
      {"[h]:mm", 2958465.5, "71003172:00"},
  });
}

TEST(RenderDateTime, LiteralsFillAndColour) {
  auto f = parse_number_format("[Magenta]\"on \"d*.mmm");
  FormattedNumber r = format_number(*f, 45306, false);
  EXPECT_EQ(r.text, "on 15Jan");
  ASSERT_TRUE(r.fill);
  EXPECT_EQ(r.fill->character(), ".");
  EXPECT_EQ(r.fill->position, 5u);
  EXPECT_EQ(r.color, (FormatColor{FormatColor::Kind::Magenta, 0}));

  FormatBuffer buf;
  EXPECT_FALSE(render_date_time(f->sections[0], -1, false, buf));
  EXPECT_FALSE(render_date_time(f->sections[0], std::numeric_limits<double>::quiet_NaN(), false, buf));
  EXPECT_TRUE(render_date_time(f->sections[0], 1, false, buf));
  EXPECT_EQ(buf.view(), "on 1Jan");
}

}  // namespace
}  // namespace tavix
