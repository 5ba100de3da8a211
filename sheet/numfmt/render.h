// Showing values through parsed number formats.
//
// format_value is what the grid and the charts call for every visible cell in
// every frame, so the renderers do no parsing and, with the *_to forms that
// write into a caller's FormatBuffer, no allocation for ordinary texts. The
// string-returning forms are conveniences built on them.
//
// All output uses "." as the decimal point and "," as the thousands
// separator and English month and weekday names; only format_with_code
// writes in the Italian conventions when asked to (the TEXT function of a
// workbook computed in the Italian interface, the dates the Italian grid
// shows).
//
// No function here fails or throws: a number no section can take gets the
// General text, a date that cannot be shown gets "########". Only
// format_with_code, the core of the TEXT worksheet function, reports errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "sheet/core/conventions.h"
#include "sheet/core/value.h"
#include "sheet/numfmt/format.h"

namespace tavix {

// Text output with inline room for the texts of ordinary cells; only longer
// texts (a long string through "@", a huge number with grouping) go to the
// heap. Reused across calls, it keeps its heap block.
class FormatBuffer {
public:
  static constexpr size_t kInlineCapacity = 256;

  FormatBuffer() noexcept = default;
  FormatBuffer(const FormatBuffer&) = delete;
  FormatBuffer& operator=(const FormatBuffer&) = delete;
  ~FormatBuffer();

  std::string_view view() const noexcept { return {data_, size_}; }
  size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  std::string str() const { return std::string(view()); }

  void clear() noexcept { size_ = 0; }
  void append(std::string_view s) {
    if (size_ + s.size() > capacity_) grow(size_ + s.size());
    if (!s.empty()) std::memcpy(data_ + size_, s.data(), s.size());
    size_ += s.size();
  }
  void append(size_t n, char c) {
    if (size_ + n > capacity_) grow(size_ + n);
    if (n) std::memset(data_ + size_, c, n);
    size_ += n;
  }
  void push_back(char c) {
    if (size_ == capacity_) grow(size_ + 1);
    data_[size_++] = c;
  }
  void insert_front(char c);

private:
  void grow(size_t need);  // to at least `need` bytes

  char* data_ = inline_;
  size_t size_ = 0;
  size_t capacity_ = kInlineCapacity;
  char inline_[kInlineCapacity];
};

// The fill character of a section and the byte position in the text where
// the caller repeats it to fill the cell's width. The renderer never repeats
// it itself.
struct FormatFill {
  char bytes[4] = {};  // one UTF-8 character
  uint8_t size = 0;
  uint32_t position = 0;

  std::string_view character() const noexcept { return {bytes, size}; }
  friend bool operator==(const FormatFill&, const FormatFill&) = default;
};

// Everything but the text, for the *_to forms.
struct FormatInfo {
  std::optional<FormatFill> fill;
  std::optional<FormatColor> color;
  bool numeric = false;   // a number went through the sections or the General text
  bool overflow = false;  // "########": a date or time that cannot be shown
};

struct FormattedValue {
  std::string text;
  std::optional<FormatFill> fill;
  std::optional<FormatColor> color;
  bool numeric = false;
};

struct FormattedNumber {
  std::string text;
  std::optional<FormatFill> fill;
  std::optional<FormatColor> color;
  bool numeric = false;
  bool overflow = false;
};

// Any value through a format. `date1904` is false for the 1900 date system.
// format_value_to never reports `overflow`.
FormatInfo format_value_to(FormatBuffer& out, const Value& v, const ParsedFormat& f,
                           bool date1904) noexcept;
FormattedValue format_value(const Value& v, const ParsedFormat& f, bool date1904) noexcept;

// A finite number through a format: section choice, sign, section rendering.
FormatInfo format_number_to(FormatBuffer& out, const ParsedFormat& f, double v,
                            bool date1904) noexcept;
FormattedNumber format_number(const ParsedFormat& f, double v, bool date1904) noexcept;

// The TEXT worksheet function: a value shown through a code. Fails with
// #VALUE! for a code of 256 characters or more, a date that cannot be shown
// and a nested array, with #NUM! for a non-finite number, and with the
// value's own error. With the Italian conventions the code keeps its own
// language (the "." of "#,##0.00" is the decimal mark, "d" the day) while
// the text written has the decimal comma, "." thousands and Italian month
// and day names ("1.234,50", "2 marzo 2027"), and a text value is read as
// an Italian number.
std::expected<std::string, CellError> format_with_code(const Value& v, std::string_view code, bool date1904,
                                                       TextConventions conventions = TextConventions::English) noexcept;

// Section renderers. Each replaces the content of `out` with its text and
// reports the first Fill it met. `all_zero` is true when every digit the
// section used is "0", so that the caller shows no minus sign.
struct SectionRender {
  std::optional<FormatFill> fill;
  bool all_zero = false;
};

// A section of kind Number and a non-negative number. Tokens past the 256th
// (which the parser never produces) are ignored.
SectionRender render_number_format(const FormatSection& s, double a, FormatBuffer& out) noexcept;
// Any section used for text: "@" inserts the text.
SectionRender render_text_section(const FormatSection& s, std::string_view text,
                                  FormatBuffer& out) noexcept;
// A section of kind General: "General" inserts the General text of a in
// `width` characters, or "#" repeated `width` times when it does not fit.
SectionRender render_general_section(const FormatSection& s, double a, uint32_t width,
                                     FormatBuffer& out) noexcept;
// A section of kind DateTime and a non-negative number; nothing when the
// number is no date the calendar can show.
std::optional<SectionRender> render_date_time(const FormatSection& s, double a, bool date1904,
                                              FormatBuffer& out) noexcept;

}  // namespace tavix
