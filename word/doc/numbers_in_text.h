// Numbers typed into document text (table cells that formulas sum, values
// in dialogs), read and written the way the document's language writes them:
// 1.234,5 in German, 1 234,5 in French, 1,234.5 in English, often with a
// currency or unit around them. An absent language tag behaves like a
// language with a decimal point.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavix::word {

// ',' or '.' for the tag ("de-CH", "pt_BR", "it", ...).
char decimal_separator_for_language(std::optional<std::string_view> tag);

// Without white space and currency signs at both ends, a trailing unit of
// one to three letters and a leading three-capital currency code.
std::string_view strip_number_affixes(std::string_view text);

// The number the text holds in the language, or none. Reads at most 400
// bytes of number; group separators must group by three.
std::optional<double> parse_localized_number(std::string_view text, std::optional<std::string_view> tag);

// A whole number in plain digits, anything else with two decimals, with the
// language's separator; not finite gives "0".
std::string format_localized_number(double value, std::optional<std::string_view> tag);

}  // namespace tavix::word
