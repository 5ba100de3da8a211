/*
 * Fills brace placeholders in a pattern with arguments, taken in turn or by a one-digit index.
 * fill_values() scans the pattern once and appends each argument straight to the result, so braces
 * inside an argument are not expanded; number_text() writes the numeric ones.
 */
#include "src/fonti/text_fill.h"

namespace tavix::fonti::detail {

namespace {

std::string number_text(const FillArg& a, int base, size_t width) {
  char buffer[32];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, a.magnitude, base).ptr;
  std::string digits(buffer, end);
  // The width counts digits only and the sign comes on top: -5 at width 2 gives "-05".
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return (a.negative ? "-" : "") + digits;
}

}  // namespace

std::string fill_values(std::string_view pattern, const std::vector<FillArg>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    size_t close = pattern[i] == '{' ? pattern.find('}', i) : std::string_view::npos;
    if (close == std::string_view::npos) {
      out += pattern[i];
      continue;
    }
    std::string_view spec = pattern.substr(i + 1, close - i - 1);
    size_t index = next;
    if (!spec.empty() && spec[0] >= '0' && spec[0] <= '9') {
      index = static_cast<size_t>(spec[0] - '0');
      spec.remove_prefix(1);
    } else {
      // Only a placeholder without an index moves the counter: "{}{0}{}" takes arguments 0, 0 and
      // 1.
      ++next;
    }
    if (index >= args.size()) {
      // A placeholder with no argument stays in the text as written.
      out += pattern.substr(i, close - i + 1);
      i = close;
      continue;
    }
    const FillArg& a = args[index];
    if (!a.is_number) {
      out += a.text;
    } else if (spec == ":02") {
      out += number_text(a, 10, 2);
    } else if (spec == ":02x") {
      out += number_text(a, 16, 2);
    } else if (spec == ":#04x") {
      out += "0x" + number_text(a, 16, 2);
    } else {
      out += number_text(a, 10, 0);
    }
    i = close;
  }
  return out;
}

}  // namespace tavix::fonti::detail
