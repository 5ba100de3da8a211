// The date and time catalogue: 25 entries in their fixed order, the fifth of
// the registry's eleven catalogues.
//
// The order is part of the registry's contract (the formulas catalogue lists
// the entries in it). NOW and TODAY are the only volatile entries; the
// working-day functions take their holidays whole, so a range of holiday
// dates arrives as one array.
#include <vector>

#include "sheet/functions/detail/date_impl.h"
#include "sheet/functions/detail/catalogue_names.h"
#include "sheet/functions/registry.h"

namespace tavix {

namespace {

using namespace tavix::catalogue;
using namespace tavix::dates;

// The table describes the date and time functions to the registry, and date_catalogue copies its
// rows into a vector in table order. A row joins the text shown to users with the argument limits,
// the handler that evaluates the call, and marks that say argument by argument how arrays are
// treated. Most rows share the mark S; the four working-day functions need the two mark arrays
// here because their last argument must arrive as a whole array. Nothing here evaluates a date.
constexpr uint8_t kMarksTwoDatesHolidays[] = {1, 1, 0};
// The zero stands at the holidays' position, here the fourth, since the weekend argument comes
// before it. The array has as many marks as the function has arguments at most, so adding or
// moving an argument means changing the marks together with the limits in the row.
constexpr uint8_t kMarksIntlHolidays[] = {1, 1, 1, 0};

// A short alias that keeps the rows compact; all of them belong to this one category.
constexpr auto kDate = FunctionCategory::DateTime;

// The two numbers after the description are the least and most arguments, and their difference is
// the count of bracketed arguments in the syntax text: NETWORKDAYS.INTL has 2 and 4 for its
// optional weekend and holidays. The closing flag is true for volatile functions, whose result
// changes with the clock although no argument has changed. WORKDAY can share its marks with
// NETWORKDAYS because both take the holidays third. Insert or reorder rows with care, as their
// position is visible outside.
constexpr FunctionSpec kEntries[] = {
    {"DATE", S, "DATE(year, month, day)", "Builds a date serial number from a year, month and day.",
     3, 3, fn_date, kDate, false},
    {"TIME", S, "TIME(hour, minute, second)",
     "Builds a time (a fraction of a day) from hours, minutes and seconds.", 3, 3, fn_time, kDate,
     false},
    {"YEAR", S, "YEAR(serial_number)", "Returns the year of a date.", 1, 1, fn_year, kDate, false},
    {"MONTH", S, "MONTH(serial_number)", "Returns the month (1-12) of a date.", 1, 1, fn_month,
     kDate, false},
    {"DAY", S, "DAY(serial_number)", "Returns the day of the month (1-31) of a date.", 1, 1, fn_day,
     kDate, false},
    {"HOUR", S, "HOUR(serial_number)", "Returns the hour (0-23) of a time.", 1, 1, fn_hour, kDate,
     false},
    {"MINUTE", S, "MINUTE(serial_number)", "Returns the minute (0-59) of a time.", 1, 1, fn_minute,
     kDate, false},
    {"SECOND", S, "SECOND(serial_number)", "Returns the second (0-59) of a time.", 1, 1, fn_second,
     kDate, false},
    {"NOW", S, "NOW()", "Returns the current date and time.", 0, 0, fn_now, kDate, true},
    {"TODAY", S, "TODAY()", "Returns the current date.", 0, 0, fn_today, kDate, true},
    {"WEEKDAY", S, "WEEKDAY(serial_number, [return_type])",
     "Returns the day of the week of a date as a number.", 1, 2, fn_weekday, kDate, false},
    {"WEEKNUM", S, "WEEKNUM(serial_number, [return_type])",
     "Returns the week number of a date within its year.", 1, 2, fn_weeknum, kDate, false},
    {"ISOWEEKNUM", S, "ISOWEEKNUM(date)", "Returns the ISO 8601 week number of a date.", 1, 1,
     fn_isoweeknum, kDate, false},
    {"EDATE", S, "EDATE(start_date, months)",
     "Returns the date a number of months before or after a date.", 2, 2, fn_edate, kDate, false},
    {"EOMONTH", S, "EOMONTH(start_date, months)",
     "Returns the last day of the month a number of months before or after a date.", 2, 2,
     fn_eomonth, kDate, false},
    {"DATEDIF", S, "DATEDIF(start_date, end_date, unit)",
     "Counts whole years, months or days between two dates. unit: Y, M, D, MD, YM or YD.", 3, 3,
     fn_datedif, kDate, false},
    {"DATEVALUE", S, "DATEVALUE(date_text)",
     "Converts a date written as text to a date serial number.", 1, 1, fn_datevalue, kDate, false},
    {"TIMEVALUE", S, "TIMEVALUE(time_text)",
     "Converts a time written as text to a fraction of a day.", 1, 1, fn_timevalue, kDate, false},
    {"DAYS", S, "DAYS(end_date, start_date)", "Returns the number of days between two dates.", 2,
     2, fn_days, kDate, false},
    {"DAYS360", S, "DAYS360(start_date, end_date, [method])",
     "Counts the days between two dates on a 360-day year.", 2, 3, fn_days360, kDate, false},
    {"NETWORKDAYS", kMarksTwoDatesHolidays, "NETWORKDAYS(start_date, end_date, [holidays])",
     "Counts working days (Monday to Friday) between two dates, excluding holidays.", 2, 3,
     fn_networkdays, kDate, false},
    {"NETWORKDAYS.INTL", kMarksIntlHolidays,
     "NETWORKDAYS.INTL(start_date, end_date, [weekend], [holidays])",
     "Counts working days between two dates with a chosen weekend, excluding holidays.", 2, 4,
     fn_networkdays_intl, kDate, false},
    {"WORKDAY", kMarksTwoDatesHolidays, "WORKDAY(start_date, days, [holidays])",
     "Returns the date a number of working days before or after a date.", 2, 3, fn_workday, kDate,
     false},
    {"WORKDAY.INTL", kMarksIntlHolidays, "WORKDAY.INTL(start_date, days, [weekend], [holidays])",
     "Returns the date a number of working days away with a chosen weekend.", 2, 4,
     fn_workday_intl, kDate, false},
    {"YEARFRAC", S, "YEARFRAC(start_date, end_date, [basis])",
     "Returns the fraction of a year between two dates under a day-count basis.", 2, 3,
     fn_yearfrac, kDate, false},
};

}  // namespace

// The caller receives a vector of its own, so changing it leaves the constant table as it was.
std::vector<FunctionSpec> date_catalogue() {
  return std::vector<FunctionSpec>(std::begin(kEntries), std::end(kEntries));
}

}  // namespace tavix
