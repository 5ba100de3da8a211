/*
 * Rewrites number and date texts between the Italian form and the engine's form, which has a
 * decimal point and dates month first. Italian input is tried as a date, then as a number. Each
 * reader answers none for a text it leaves alone, and a result that starts with an apostrophe
 * marks a text that must not be read as a value. text_engine_form turns that mark into none, and
 * the engine's number parser reads what remains. The functions named for formulas take their
 * convention from one process-wide setting; the others work from their arguments alone.
 */
#include "sheet/core/conventions.h"

#include <algorithm>
#include <atomic>

#include "sheet/core/input.h"
#include "sheet/core/text.h"

namespace tavix {

namespace {

// Relaxed loads and stores are enough because no other data is published through this value. A
// change affects later calls only; nothing here recomputes texts already made.
std::atomic<TextConventions> g_conventions{TextConventions::English};


constexpr std::string_view kEuro = "\xE2\x82\xAC";

// A run of 1..4 ASCII digits at `i`, advancing `i`; none when there is none
// or it is longer.
std::optional<int> short_number(std::string_view s, size_t& i) noexcept {
  const size_t start = i;
  int value = 0;
  while (i < s.size() && is_ascii_digit(s[i]) && i - start < 4) value = value * 10 + (s[i++] - '0');
  // The loop stops after four digits, so a digit still waiting means a longer run: "12345" stops
  // before the 5 and gives none. `i` has moved even then, so callers give up on failure instead of
  // retrying from it.
  if (i == start || (i < s.size() && is_ascii_digit(s[i]))) return std::nullopt;
  return value;
}

// " h:mm" or " h:mm:ss" after a date: the whole rest of the text, or nothing.
bool is_time_tail(std::string_view rest) noexcept {
  if (rest.empty()) return true;
  if (rest.front() != ' ') return false;
  size_t i = 1;
  for (int field = 0; field < 3; ++field) {
    if (!short_number(rest, i)) return false;
    // The text may end after minutes or seconds but not after hours: " 10:30" ends at field 1 and
    // passes, " 10" ends at field 0 and fails. Ranges are not checked, so " 99:99" passes too.
    if (i == rest.size()) return field >= 1;
    if (rest[i] != ':' || field == 2) return false;
    ++i;
  }
  return false;
}

// The month of an Italian month name or its three-letter form, any ASCII case.
std::optional<int> italian_month(std::string_view word) {
  const std::string lower = ascii_lower(word);
  for (const std::vector<std::string>& list : italian_day_month_names()) {
    // Skipping by length matters for "mar", which is also the short form of martedì: found there
    // first, at index 1, it would give month 2 instead of 3.
    if (list.size() != 12) continue;  // the weekdays
    for (size_t m = 0; m < list.size(); ++m)
      if (lower == list[m]) return static_cast<int>(m + 1);
  }
  return std::nullopt;
}

// The three fields of a date written "a/b[/c]" or "a-b[-c]" (one separator
// throughout) with an optional time after it, and where the date ends.
struct NumericDate {
  // The fields carry no meaning yet: engine_date_from_italian takes `first` as the day,
  // italian_date_from_engine takes it as the month.
  int first = 0;
  int second = 0;
  // A view into the text that was parsed, so it must not outlive that text. Keeping the characters
  // lets "27" be written back as "27".
  std::optional<std::string_view> year;  // as written
  size_t end = 0;
};
std::optional<NumericDate> numeric_date(std::string_view s) noexcept {
  size_t i = 0;
  NumericDate d;
  std::optional<int> a = short_number(s, i);
  // `i` started at 0, so it is also the number of digits read: at most two, with a separator after
  // them.
  if (!a || i > 2 || i == s.size() || (s[i] != '/' && s[i] != '-')) return std::nullopt;
  const char sep = s[i++];
  const size_t b_start = i;
  std::optional<int> b = short_number(s, i);
  if (!b || i - b_start > 2) return std::nullopt;
  d.first = *a;
  d.second = *b;
  // A different second separator is not taken as the start of a year. In "2/3-2027" the date would
  // end after "2/3", and "-2027" then fails as a time.
  if (i < s.size() && s[i] == sep) {
    const size_t y_start = ++i;
    if (!short_number(s, i) || (i - y_start != 2 && i - y_start != 4)) return std::nullopt;
    d.year = s.substr(y_start, i - y_start);
  } else if (sep == '-') {
    return std::nullopt;  // "2-3" is a subtraction-looking text, not a date
  }
  d.end = i;
  if (!is_time_tail(s.substr(i))) return std::nullopt;
  return d;
}

// The last day of the month; a date typed without its year may be 29 February.
int month_days(int month, std::optional<std::string_view> year) noexcept {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be within 1..12, since it indexes the table. February has 29 there for
  // dates without a year; with a year the lines below decide.
  if (month != 2 || !year) return kDays[month - 1];
  int y = 0;
  for (const char c : *year) y = y * 10 + (c - '0');
  // The same window as widen_year in input.cpp: "29" is 2029, "30" is 1930. The two must agree, or
  // a 29 February could be judged by another year than the engine uses.
  if (year->size() == 2) y += y < 30 ? 2000 : 1900;
  // 1900 counts as leap because the 1900 date system has a 29 February 1900, serial 60.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 || y == 1900;
  return leap ? 29 : 28;
}

std::string two_digits(int v) {
  std::string out;
  if (v < 10) out += '0';
  out += std::to_string(v);
  return out;
}

std::optional<std::string> engine_date_from_italian(std::string_view s) {
  if (std::optional<NumericDate> d = numeric_date(s)) {
    // The month is tested before month_days is called, which indexes by it. "2/13/2027" fails on
    // month 13 and "31/02/2027" on a 28-day February. The apostrophe keeps the engine from reading
    // the first as 13 February.
    if (d->second < 1 || d->second > 12 || d->first < 1 || d->first > month_days(d->second, d->year))
      return "'" + std::string(s);
    // Day and month swap and lose leading zeros, and "/" replaces "-": "02-03-2027" becomes
    // "3/2/2027".
    std::string out = std::to_string(d->second) + "/" + std::to_string(d->first);
    if (d->year) out += "/" + std::string(*d->year);
    out.append(s.substr(d->end));
    return out;
  }
  // Day, month name, optional year: separated by spaces or by "-".
  size_t i = 0;
  // numeric_date kept its own cursor, so reading starts again at the front for the form with a
  // month name.
  std::optional<int> day = short_number(s, i);
  if (!day || i > 2 || i == s.size() || (s[i] != ' ' && s[i] != '-')) return std::nullopt;
  const char sep = s[i++];
  const size_t word_start = i;
  while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z'))) ++i;
  // The word may be empty, as in "2-3"; it then matches no month and the text is left alone.
  std::optional<int> month = italian_month(s.substr(word_start, i - word_start));
  if (!month || *day < 1 || *day > 31) return std::nullopt;
  std::string out = std::to_string(*month) + "/" + std::to_string(*day);
  if (i < s.size() && s[i] == sep) {
    const size_t y_start = ++i;
    if (!short_number(s, i) || (i - y_start != 2 && i - y_start != 4)) return std::nullopt;
    out += "/" + std::string(s.substr(y_start, i - y_start));
  }
  if (!is_time_tail(s.substr(i))) return std::nullopt;
  out.append(s.substr(i));
  return out;
}

// The digits of an Italian number: [digits] ("." groups of three)* ["," digits]
// [e [+-] digits] in the engine's form; `decimal_point` says whether the
// text used a "." that groups nothing ("1.5"): then it is no Italian number.
struct ItalianDigits {
  std::string engine;
  bool decimal_point = false;
};
std::optional<ItalianDigits> italian_digits(std::string_view s) {
  ItalianDigits out;
  size_t i = 0;
  while (i < s.size() && is_ascii_digit(s[i])) ++i;
  // The count of digits before the first point decides whether points can group: "1234.567" has
  // four, so its point is no thousands separator.
  const size_t lead = i;
  out.engine.append(s.substr(0, lead));
  // A broken group is remembered instead of refused at once, because a single one, as in "1.5",
  // needs the `decimal_point` answer at the end.
  bool grouped = true;
  int groups = 0;
  while (i < s.size() && s[i] == '.') {
    const size_t g = ++i;
    while (i < s.size() && is_ascii_digit(s[i])) ++i;
    if (i - g != 3 || lead == 0 || lead > 3) grouped = false;
    ++groups;
    // Groups keep a separator in the engine's form, so "1.234" becomes "1,234" and the engine
    // still gives it a thousands format.
    out.engine += ',';
    out.engine.append(s.substr(g, i - g));
  }
  bool fraction = false;
  if (i < s.size() && s[i] == ',') {
    const size_t f = ++i;
    while (i < s.size() && is_ascii_digit(s[i])) ++i;
    // A comma needs digits on at least one side: ",5" becomes ".5" and "5," becomes "5.", but ","
    // alone is no number.
    if (i == f && lead == 0) return std::nullopt;
    out.engine += '.';
    out.engine.append(s.substr(f, i - f));
    fraction = true;
  }
  if (lead == 0 && !fraction) {
    // ".5": a decimal point with no digits before it.
    if (groups == 0) return std::nullopt;
    grouped = false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    out.engine += s[i++];
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) out.engine += s[i++];
    const size_t e = i;
    while (i < s.size() && is_ascii_digit(s[i])) ++i;
    if (i == e) return std::nullopt;
    out.engine.append(s.substr(e, i - e));
  }
  if (i != s.size()) return std::nullopt;
  if (groups > 0 && !grouped) {
    // "1.5", "1.23": a point that is no thousands separator. "1.5,3" and
    // "1.2.3" are no number in either form.
    if (fraction || groups > 1) return std::nullopt;
    // `engine` holds "1,5" for "1.5" at this point, so callers must test this flag before using
    // it.
    out.decimal_point = true;
  }
  return out;
}

std::optional<std::string> engine_number_from_italian(std::string_view text) {
  std::string_view s = trim_unicode(text);
  if (s.empty()) return std::nullopt;
  std::string sign;
  if (s.front() == '-' || s.front() == '+') {
    sign = s.front();
    s = trim_unicode(s.substr(1));
  }
  bool euro = false;
  if (s.starts_with(kEuro)) {
    euro = true;
    s = trim_unicode(s.substr(kEuro.size()));
    // Accepts a minus after the euro, so "€ -5" becomes "-5€". With a sign already read, the
    // second one stays in place and the first-character test below refuses it.
    if (sign.empty() && !s.empty() && s.front() == '-') {
      sign = "-";
      s = trim_unicode(s.substr(1));
    }
  } else if (s.ends_with(kEuro)) {
    euro = true;
    s = trim_unicode(s.substr(0, s.size() - kEuro.size()));
  }
  bool percent = false;
  // Percent and euro do not combine: in "5% €" the "%" stays on the digits and italian_digits
  // refuses it.
  if (!euro && s.ends_with('%')) {
    percent = true;
    s = trim_unicode(s.substr(0, s.size() - 1));
  }
  if (s.empty() || !(is_ascii_digit(s.front()) || s.front() == ',' || s.front() == '.')) return std::nullopt;
  std::optional<ItalianDigits> digits = italian_digits(s);
  if (!digits) return std::nullopt;
  // The whole text as given follows the apostrophe, sign, spaces and symbols included.
  if (digits->decimal_point) return "'" + std::string(text);
  std::string out = sign;
  out += digits->engine;
  if (percent) out += '%';
  if (euro) out += kEuro;
  // An unchanged result is reported as none: "12" gives none, while "5 €" gives "5€".
  if (out == text) return std::nullopt;
  return out;
}

}  // namespace

TextConventions formula_text_conventions() noexcept { return g_conventions.load(std::memory_order_relaxed); }

void set_formula_text_conventions(TextConventions conventions) noexcept {
  g_conventions.store(conventions, std::memory_order_relaxed);
}

std::optional<std::string> engine_input_from_italian(std::string_view text) {
  // The date reader does not trim, so " 2/3/2027" is no date unless the caller trims first, as
  // text_engine_form does. A date refused with an apostrophe also returns here and does not reach
  // the number reader.
  if (std::optional<std::string> date = engine_date_from_italian(text)) return date;
  return engine_number_from_italian(text);
}

std::optional<std::string> italian_date_from_engine(std::string_view s) {
  std::optional<NumericDate> d = numeric_date(s);
  if (!d || d->first < 1 || d->first > 12 || d->second < 1 || d->second > 31) return std::nullopt;
  // numeric_date succeeds only with one of these separators present, so the search finds it.
  // "3-2-2027" therefore keeps its hyphens and becomes "02-03-2027".
  const char sep = s[s.find_first_of("/-")];
  std::string out = two_digits(d->second) + sep + two_digits(d->first);
  if (d->year) out += sep + std::string(*d->year);
  out.append(s.substr(d->end));
  return out;
}

std::optional<std::string> text_engine_form(std::string_view text, TextConventions conventions) {
  if (conventions != TextConventions::Italian) return std::string(text);
  const std::string_view trimmed = trim_unicode(text);
  if (std::optional<std::string> engine = engine_input_from_italian(trimmed)) {
    // The apostrophe means "keep as text" for a cell; a caller looking for a value gets none
    // instead.
    if (engine->starts_with('\'')) return std::nullopt;
    return engine;
  }
  // The comma is the decimal mark: a text the Italian reading left alone
  // with a comma in it is no number, whatever the engine's thousands
  // separator would make of it.
  if (trimmed.find(',') != std::string_view::npos) return std::nullopt;
  return std::string(trimmed);
}

std::optional<double> parse_number_text_in(std::string_view text, bool date1904, TextConventions conventions) {
  // English goes straight to the parser, which avoids the string copy text_engine_form would make.
  if (conventions != TextConventions::Italian) return parse_number_text_with_system(text, date1904);
  const std::optional<std::string> engine = text_engine_form(text, conventions);
  if (!engine) return std::nullopt;
  return parse_number_text_with_system(*engine, date1904);
}

std::optional<std::string> formula_text_engine_form(std::string_view text) {
  return text_engine_form(text, formula_text_conventions());
}

std::optional<double> parse_formula_number_text(std::string_view text, bool date1904) {
  return parse_number_text_in(text, date1904, formula_text_conventions());
}

std::expected<std::string, CellError> formula_plain_text(const Value& value) {
  std::expected<std::string, CellError> text = value.to_plain_text();
  if (!text || formula_text_conventions() != TextConventions::Italian) return text;
  // The kind of the value, not the look of its text, decides the rewrite: the number 1.5 becomes
  // "1,5", while a text "1.5" keeps its point.
  const Value& scalar = value.is_array() ? value.scalar_copy() : value;
  if (scalar.is_number()) std::replace(text->begin(), text->end(), '.', ',');
  if (scalar.is_bool()) *text = scalar.as_bool() ? "VERO" : "FALSO";
  return text;
}

std::span<const std::vector<std::string>> italian_day_month_names() {
  // Built once on first use and kept until the process ends, so the returned span stays valid.
  // Positions carry meaning: italian_month takes index + 1 as the month and tells month lists by
  // their length of 12.
  static const std::vector<std::vector<std::string>> lists = {
      {"lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato", "domenica"},
      {"lun", "mar", "mer", "gio", "ven", "sab", "dom"},
      {"gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto", "settembre", "ottobre",
       "novembre", "dicembre"},
      {"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"},
  };
  return lists;
}

std::string_view italian_month_name(int month) noexcept {
  static constexpr std::string_view kMonths[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                                 "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
  return month >= 1 && month <= 12 ? kMonths[month - 1] : std::string_view();
}

std::string_view italian_weekday_name(int weekday) noexcept {
  // Starts on Sunday, unlike the Monday-first lists above: "lunedì" is 1 here and index 0 there.
  static constexpr std::string_view kDays[] = {"domenica", "lunedì",  "martedì", "mercoledì",
                                               "giovedì",  "venerdì", "sabato"};
  return weekday >= 0 && weekday <= 6 ? kDays[weekday] : std::string_view();
}

}  // namespace tavix
