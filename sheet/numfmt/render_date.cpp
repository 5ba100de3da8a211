// Date, time and elapsed-duration sections.
//
// The time of day is rounded to the precision the section shows before it is
// split into hours, minutes and seconds, so 23:59:59.6 shown without decimals
// becomes midnight of the next day, never "23:59:60".
#include <algorithm>
#include <charconv>
#include <cmath>

#include "sheet/core/conventions.h"
#include "sheet/core/input.h"
#include "sheet/numfmt/digits_detail.h"
#include "sheet/numfmt/render.h"

namespace tavix {

namespace {

// Writes date, clock and elapsed-time tokens from a serial number, whose whole part counts days
// and whose fraction is the time of day. render_date_time goes over the tokens twice: first to
// learn whether a calendar date, a 12-hour clock or decimals of a second are wanted, then to write
// them. Between the passes the time is rounded once, and all parts are taken from that rounded
// value so that they agree with each other. Names and the decimal mark follow the thread's output
// marks in force during the call.
constexpr int64_t kMillisPerDay = 86400000;

constexpr std::string_view kMonthNames[] = {"January", "February", "March",     "April",
                                            "May",     "June",     "July",      "August",
                                            "September", "October", "November", "December"};
constexpr std::string_view kWeekdayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};

std::string_view month_name(int32_t m) noexcept {
  if (numfmt_detail::t_output_marks.italian_names) return italian_month_name(m);
  // Months count from 1 and weekdays from 0 for Sunday. A number out of range gives an empty view,
  // on which the later substr(0, n) is still valid.
  return m >= 1 && m <= 12 ? kMonthNames[m - 1] : std::string_view();
}
// Italian three-letter forms are the names' first letters too ("lun", "mag").
std::string_view weekday_name(int32_t w) noexcept {
  if (numfmt_detail::t_output_marks.italian_names) return italian_weekday_name(w);
  return w >= 0 && w <= 6 ? kWeekdayNames[w] : std::string_view();
}

// The number's digits with leading zeros up to `width`.
void put_padded(FormatBuffer& out, int64_t value, size_t width) {
  // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
  // room.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  size_t len = size_t(r.ptr - buf);
  if (len < width) out.append(width - len, '0');
  out.append({buf, len});
}

// A count of 0 or 1 means no padding; a count of 2 turns 7 into "07".
size_t pad_width(uint8_t count) noexcept { return count >= 2 ? std::min<size_t>(count, 20) : 1; }

}  // namespace

std::optional<SectionRender> render_date_time(const FormatSection& s, double a, bool date1904,
                                              FormatBuffer& out) noexcept {
  out.clear();
  const double limit = date1904 ? 2957004 : 2958466;
  // The limit itself is excluded: in the 1900 system 2958465.5 passes and 2958466 does not.
  if (!std::isfinite(a) || a < 0 || a >= limit) return std::nullopt;

  bool needs_date = false, twelve_hour = false;
  int max_decimals = 0;
  for (const FormatToken& t : s.tokens) {
    if (t.kind != TokenKind::DatePart) continue;
    switch (t.part) {
      case DatePart::Year: case DatePart::Month: case DatePart::Day: needs_date = true; break;
      // An AM/PM token changes the hours written before it as well, which is why the tokens are
      // scanned ahead of any output.
      case DatePart::AmPm: case DatePart::AmPmChars: twelve_hour = true; break;
      case DatePart::FractionalSecond: max_decimals = std::max<int>(max_decimals, t.count); break;
      default: break;
    }
  }
  // The rounding step in milliseconds; three or more decimals share the finest step.
  const int64_t granularity = max_decimals == 0   ? 1000
                              : max_decimals == 1 ? 100
                              : max_decimals == 2 ? 10
                                                  : 1;

  const double whole = std::floor(a);
  int64_t day = int64_t(whole);
  int64_t time =
      int64_t(std::round((a - whole) * double(kMillisPerDay) / double(granularity))) * granularity;
  // The carry must come before `total` and the date are computed. At 23:59:59.6 without decimals,
  // 86399.6 seconds round to 86400, time reaches 86400000, and the result is the next day at 0.
  if (time >= kMillisPerDay) {
    day += 1;
    time = 0;
  }
  // day < 2958466, so the total stays far inside 64 bits.
  const int64_t total = day * kMillisPerDay + time;

  SerialDateTime date;
  // Sections with only clock or elapsed parts skip the conversion and so cannot fail on it.
  if (needs_date) {
    auto dt = serial_to_datetime(date1904, double(day));
    if (!dt) return std::nullopt;
    date = *dt;
  }

  int64_t hours = time / 3600000;
  const int64_t minutes = time / 60000 % 60;
  const int64_t seconds = time / 1000 % 60;
  const int64_t millis = time % 1000;
  // Taken from time because hours is about to be reduced to 1 to 12, where 0 becomes 12 and 13
  // becomes 1.
  const bool afternoon = time >= 43200000;
  if (twelve_hour) {
    hours %= 12;
    if (hours == 0) hours = 12;
  }

  SectionRender r;
  for (const FormatToken& t : s.tokens) {
    switch (t.kind) {
      case TokenKind::Literal: out.append(t.text); continue;
      case TokenKind::Fill:
        if (!r.fill) r.fill = numfmt_detail::fill_of(t, out.size());
        continue;
      case TokenKind::DatePart: break;
      default: continue;
    }
    const size_t width = pad_width(t.count);
    switch (t.part) {
      case DatePart::Year:
        // The second modulo keeps the two digits non-negative for a negative year: -1 gives 99,
        // and 2027 gives 27.
        if (t.count <= 2) put_padded(out, ((date.year % 100) + 100) % 100, 2);
        else put_padded(out, date.year, 4);
        break;
      case DatePart::Month:
        if (t.count <= 2) put_padded(out, date.month, t.count);
        else if (t.count == 3) out.append(month_name(date.month).substr(0, 3));
        else if (t.count == 5) out.append(month_name(date.month).substr(0, 1));
        else out.append(month_name(date.month));
        break;
      case DatePart::Day:
        if (t.count <= 2) put_padded(out, date.day, t.count);
        else if (t.count == 3) out.append(weekday_name(date.weekday).substr(0, 3));
        else out.append(weekday_name(date.weekday));
        break;
      case DatePart::Hour: put_padded(out, hours, width); break;
      case DatePart::Minute: put_padded(out, minutes, width); break;
      case DatePart::Second: put_padded(out, seconds, width); break;
      // Elapsed parts count from serial 0 and include whole days: 1.5 gives 129600000 ms and so 36
      // hours. Plain hours would show 12.
      case DatePart::ElapsedHours: put_padded(out, total / 3600000, width); break;
      case DatePart::ElapsedMinutes: put_padded(out, total / 60000, width); break;
      case DatePart::ElapsedSeconds: put_padded(out, total / 1000, width); break;
      case DatePart::FractionalSecond: {
        char ms[3] = {char('0' + millis / 100), char('0' + millis / 10 % 10), char('0' + millis % 10)};
        out.push_back(numfmt_detail::t_output_marks.decimal);
        // Cutting the digits loses nothing, because time is already rounded to the decimals shown:
        // 0.46 s with one decimal has become 500 ms, hence "5". Places past the third are zeros.
        out.append({ms, std::min<size_t>(t.count, 3)});
        if (t.count > 3) out.append(size_t(t.count) - 3, '0');
        break;
      }
      case DatePart::AmPm: out.append(afternoon ? "PM" : "AM"); break;
      case DatePart::AmPmChars:
        // The first character marks the morning and the second the afternoon; a shorter text
        // writes nothing.
        if (t.text.size() >= 2) out.push_back(afternoon ? t.text[1] : t.text[0]);
        break;
    }
  }
  return r;
}

}  // namespace tavix
