// The conventions of the texts a user writes numbers and dates in.
//
// The engine keeps one form of its own for typed input and stored formulas:
// the decimal point, "," thousands separators, dates month first, English
// names (input.h). The Italian interface writes "1.234,56", "02/03/2027"
// and "2 marzo 2027". Two roads meet here, so that both read Italian texts
// by one rule: the interface turns what the user types, pastes or imports
// into the engine's form (engine_input_from_italian), and formulas read
// the numbers and dates inside texts (criteria, VALUE, DATEVALUE, a text in
// arithmetic) and write them into texts (TEXT, "&") by the conventions of
// the interface the workbook is computed in (formula_text_conventions).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/value.h"

namespace tavix {

enum class TextConventions : uint8_t { English, Italian };

// The conventions formulas compute texts with: the interface language's,
// English until the application says otherwise. One setting for the whole
// process (one window, one interface language); a recalculation reads it
// on any thread.
TextConventions formula_text_conventions() noexcept;
void set_formula_text_conventions(TextConventions conventions) noexcept;

// A text as an Italian user writes it, in the engine's typed form, or none
// when the text needs no change (the engine reads it the same way):
// - a day-first date, "2/3/2027", "02/03/27", "2-3-2027", "2/3", "2 marzo
//   2027", "2-mar-2027", an optional " h:mm[:ss]" after it, becomes
//   "3/2/2027"; a day-first shape with no such day and month ("2/13/2027",
//   "31/02/2027" is kept: the engine's own check refuses the day) becomes
//   the text "'2/13/2027", never a month-first date;
// - a number with the decimal comma and "." thousands in groups of three,
//   "1,5", "1.234", "1.234.567", "-1.234,56", "12,5%", "1,5E3", becomes
//   "1.5", "1,234", "1,234,567", "-1,234.56", "12.5%", "1.5E3";
// - the euro before or after it, "€ 1.234,56", "1.234,5 €", "-5 €", becomes
//   "1,234.56€", "1,234.5€", "-5€" (the engine reads a euro after the
//   number as a currency);
// - a number written with a decimal point that is no thousands separator
//   ("1.5", "1.23", "0.5%") is not an Italian number: the text "'1.5", so
//   that it is never read silently as a decimal.
std::optional<std::string> engine_input_from_italian(std::string_view text);

// The engine's month-first date text ("3/2/2027", "3/2/2027 10:30") as the
// Italian interface writes it: day first, two-digit day and month
// ("02/03/2027"). None for any other text.
std::optional<std::string> italian_date_from_engine(std::string_view text);

// A text read for a number or a date, in the engine's typed form under the
// conventions given: the text itself in English; in Italian the text
// trimmed through engine_input_from_italian, none when that reading makes
// it a text ("1.5", "31/02/2027") or it holds a comma the reading left
// alone ("1,234,567": no number with a decimal comma).
std::optional<std::string> text_engine_form(std::string_view text, TextConventions conventions);
// A text read as a number: the engine's reading of typed numbers
// (parse_number_text_with_system) of text_engine_form.
std::optional<double> parse_number_text_in(std::string_view text, bool date1904, TextConventions conventions);

// The same under the conventions formulas compute with.
std::optional<std::string> formula_text_engine_form(std::string_view text);
std::optional<double> parse_formula_number_text(std::string_view text, bool date1904);

// A number or a logical written into a text by a formula ("&", CONCAT,
// the text functions): the engine's General text and TRUE or FALSE, in
// Italian with the decimal comma and VERO or FALSO, so that ">"&B1 reads
// back as the criterion it shows. The value's own text for a text, its
// error for an error, "" for nothing.
std::expected<std::string, CellError> formula_plain_text(const Value& value);

// The Italian day and month names, as the sort, the fill handle, the date
// reader and the date formats use them: the days Monday first, their
// three-letter forms, the months, their three-letter forms.
std::span<const std::vector<std::string>> italian_day_month_names();
// 1..12; "" outside.
std::string_view italian_month_name(int month) noexcept;
// 0 = Sunday .. 6 = Saturday, as serial_to_datetime counts; "" outside.
std::string_view italian_weekday_name(int weekday) noexcept;

}  // namespace tavix
