// Small text helpers shared by the invoice readers and writers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::ricevute::detail {

bool valid_utf8(std::string_view s);
// Invalid sequences become U+FFFD.
std::string utf8_lossy(std::string_view s);
// Unicode white space removed at both ends.
std::string_view trim_unicode(std::string_view s);
// The pieces between the bytes that are any of `separators`, empty pieces
// included: n separators give n + 1 pieces.
std::vector<std::string_view> split_any(std::string_view s, std::string_view separators);
std::string lower_unicode(std::string_view s);
std::string lower_ascii(std::string_view s);
std::string upper_ascii(std::string_view s);
bool ends_with_ci(std::string_view s, std::string_view suffix);
// A decimal number with "." for the point, optional sign and exponent; the
// whole text must be the number.
std::optional<double> parse_decimal(std::string_view s);
// The shortest text that reads back as the same number, without exponent.
std::string shortest_number(double v);
// Fixed point with two decimals, halves rounded away from zero.
std::string fixed2(double v);
// Days since 1970-01-01 as a proleptic Gregorian date.
void civil_from_days(int64_t days, int64_t& year, unsigned& month, unsigned& day);
// Italian or English template by the invoice texts' language, its "{}" filled in order.
std::string pick(std::string_view italian, std::string_view english, std::initializer_list<std::string_view> values);
// A fixed text in the interface language (the pair is kept here: the
// readers stand below the application's translation table).
std::string_view fixed_text(std::string_view italian, std::string_view english);

}  // namespace tavix::ricevute::detail
