// A compact text of a section's tokens, so parser tests read as tables:
// literals in quotes, placeholders as written, date parts as a letter and a
// count ("M3" month, "m2" minute, "f3" fractional second, "[h]1" elapsed).
#pragma once

#include <string>

#include "sheet/numfmt/format.h"

namespace tavix::numfmt_test {

inline std::string dump_tokens(const FormatSection& s) {
  std::string out;
  for (const FormatToken& t : s.tokens) {
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case TokenKind::Literal: out += "'" + t.text + "'"; break;
      case TokenKind::Digit: out += t.digit; break;
      case TokenKind::DecimalPoint: out += '.'; break;
      case TokenKind::Comma: out += ','; break;
      case TokenKind::Percent: out += '%'; break;
      case TokenKind::Exponent: out += t.upper ? 'E' : 'e'; out += t.plus ? '+' : '-'; break;
      case TokenKind::Slash: out += '/'; break;
      case TokenKind::Denominator: out += "{" + t.text + "}"; break;
      case TokenKind::Fill: out += "*" + t.text; break;
      case TokenKind::TextAt: out += '@'; break;
      case TokenKind::General: out += "General"; break;
      case TokenKind::DatePart: {
        const char* name = "?";
        switch (t.part) {
          case DatePart::Year: name = "y"; break;
          case DatePart::Month: name = "M"; break;
          case DatePart::Minute: name = "m"; break;
          case DatePart::Day: name = "d"; break;
          case DatePart::Hour: name = "h"; break;
          case DatePart::Second: name = "s"; break;
          case DatePart::FractionalSecond: name = "f"; break;
          case DatePart::ElapsedHours: name = "[h]"; break;
          case DatePart::ElapsedMinutes: name = "[m]"; break;
          case DatePart::ElapsedSeconds: name = "[s]"; break;
          case DatePart::AmPm: out += "AM/PM"; continue;
          case DatePart::AmPmChars: out += "A/P:" + t.text; continue;
        }
        out += name + std::to_string(t.count);
        break;
      }
    }
  }
  return out;
}

}  // namespace tavix::numfmt_test
