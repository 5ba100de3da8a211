// The list number codes of WordprocessingML 2003 (w:nfc) and the format
// names they stand for, one table for the reader and the writer. Code 19
// reads as the full-width decimal too; 14 is the code written for it.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavix::docx_detail {

struct NumberFormatCode {
  std::string_view name;
  std::uint32_t code;
};

inline constexpr NumberFormatCode kNumberFormatCodes[] = {
    {"decimal", 0},
    {"upperRoman", 1},
    {"lowerRoman", 2},
    {"upperLetter", 3},
    {"lowerLetter", 4},
    {"ordinal", 5},
    {"cardinalText", 6},
    {"ordinalText", 7},
    {"chicago", 9},
    {"decimalFullWidth", 14},
    {"decimalHalfWidth", 15},
    {"decimalEnclosedCircle", 18},
    {"decimalFullWidth", 19},
    {"decimalZero", 22},
    {"bullet", 23},
    {"ganada", 24},
    {"chosung", 25},
    {"decimalEnclosedFullstop", 26},
    {"decimalEnclosedParen", 27},
    {"none", 255},
};

// The format of a code; "decimal" for a code the table lacks.
inline std::string_view number_format_of_code(std::uint64_t code) {
  for (const NumberFormatCode& r : kNumberFormatCodes)
    if (r.code == code) return r.name;
  return "decimal";
}

// The first code of a format; 0 (decimal) for a name the table lacks.
inline std::uint32_t number_format_code(std::string_view name) {
  for (const NumberFormatCode& r : kNumberFormatCodes)
    if (r.name == name) return r.code;
  return 0;
}

}  // namespace tavix::docx_detail
