// Numbers of drawn charts as texts: a small interpreter of spreadsheet
// number-format codes ("c:formatCode"), with dates and times in the 1900
// and 1904 serial systems, without locale: "." for the decimal point, ","
// for groups, English month and day names. Every input gives a text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/chart/document_chart.h"

namespace tavix {

// The characters from `at` (just after an opening quote or bracket) up to
// the next `terminator` or the end, which `at` then passes.
std::string take_until_char(std::string_view text, std::size_t& at, char terminator);

// A format code read one character at a time, with one character of
// look-ahead.
class FormatCodeStream {
 public:
  explicit FormatCodeStream(std::string_view text) : text_(text) {}
  std::optional<char> peek() const { return at_ < text_.size() ? std::optional<char>(text_[at_]) : std::nullopt; }
  std::optional<char> next() { return at_ < text_.size() ? std::optional<char>(text_[at_++]) : std::nullopt; }
  std::size_t consumed() const { return at_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};
// The characters from the stream's next one up to the next `terminator`,
// which is consumed; the end of the stream ends the text too.
std::string take_until_char(FormatCodeStream& stream, char terminator);
// The sections of a code between unquoted, unescaped ';' (at least one).
std::vector<std::string_view> split_format_sections(std::string_view code);
// `step`: the spacing of neighbouring values the text must tell apart.
std::string format_number_code(std::string_view code, double value, double step);
std::string format_chart_value(std::string_view code, double value, bool date1904, double step);
// The "#" and "0" after the first "." of a number picture, 0..12.
int count_format_decimals(std::string_view picture);
std::optional<std::string> data_label_text(const ChartModelSeries& series, std::size_t index);

}  // namespace tavix
