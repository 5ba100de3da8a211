#include "sheet/xlsx/detail/dates.h"

#include "sheet/core/input.h"
#include "common/text/decimal.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavix {
namespace {

// A decimal integer with one optional leading "+", nothing else, within
// int64_t.
std::optional<int64_t> read_integer(std::string_view s) {
  const std::optional<uint64_t> v = ascii::parse_unsigned<uint64_t>(s);
  if (!v || *v > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
  return int64_t(*v);
}

std::optional<double> read_decimal(std::string_view s) { return parse_plain_number(s); }

// Cuts `s` at the first `sep`: what precedes it is returned, `s` keeps the
// rest; without `sep` everything is returned and `found` is false.
std::string_view cut(std::string_view& s, char sep, bool& found) {
  const size_t at = s.find(sep);
  found = at != std::string_view::npos;
  const std::string_view head = s.substr(0, found ? at : s.size());
  s = found ? s.substr(at + 1) : std::string_view{};
  return head;
}

std::optional<double> date_part(std::string_view s, bool date1904) {
  if (s.empty()) return 0.0;
  bool more = false;
  const std::string_view year = cut(s, '-', more);
  if (!more) return std::nullopt;
  const std::string_view month = cut(s, '-', more);
  if (!more) return std::nullopt;
  bool ignored = false;
  const std::string_view day = cut(s, '-', ignored);
  const auto y = read_integer(year), m = read_integer(month), d = read_integer(day);
  if (!y || !m || !d) return std::nullopt;
  if (*m < 1 || *m > 12 || *d < 1 || *d > 31) return std::nullopt;
  return date_to_serial(date1904, *y, *m, *d);
}

std::optional<double> time_part(std::string_view s) {
  bool found = false;
  s = cut(s, '+', found);
  bool first = false, second = false, ignored = false;
  const std::string_view hours = cut(s, ':', first);
  const std::string_view minutes = first ? cut(s, ':', second) : std::string_view("0");
  const std::string_view seconds = second ? cut(s, ':', ignored) : std::string_view("0");
  const auto h = read_decimal(hours), m = read_decimal(minutes), sec = read_decimal(seconds);
  if (!h || !m || !sec) return std::nullopt;
  if (*h < 0 || *h >= 24 || *m < 0 || *m >= 60 || *sec < 0 || *sec >= 61) return std::nullopt;
  return (*m * 60 + *h * 3600 + *sec) / 86400;
}

}  // namespace

std::optional<double> parse_stored_date_text(std::string_view text, bool date1904) {
  while (text.ends_with('Z')) text.remove_suffix(1);
  if (text.empty()) return 0.0;
  std::string_view date = text, time;
  bool has_time = false;
  if (const size_t t = text.find('T'); t != std::string_view::npos) {
    date = text.substr(0, t);
    time = text.substr(t + 1);
    has_time = true;
  } else if (text.find(':') != std::string_view::npos) {
    date = {};
    time = text;
    has_time = true;
  }
  const auto base = date_part(date, date1904);
  if (!base) return std::nullopt;
  if (!has_time) return *base;
  const auto fraction = time_part(time);
  if (!fraction) return std::nullopt;
  return *base + *fraction;
}

}  // namespace tavix
