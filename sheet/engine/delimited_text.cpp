#include "sheet/engine/delimited_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "sheet/core/text.h"
#include "sheet/engine/queries.h"

namespace tavix {

namespace {

constexpr uint64_t kMiB = 1ull << 20;

std::string too_large_message(std::string_view what, uint64_t limit) {
  std::string out = "the CSV would be ";
  out += what;
  out += ", over the limit of ";
  out += std::to_string(limit / kMiB);
  out += " MiB; export a smaller range";
  return out;
}

// rows * ((cols - 1) * d + 2), the largest 64-bit value when it overflows.
uint64_t smallest_text_size(uint64_t rows, uint64_t cols, uint64_t d) {
  uint64_t line = 0;
  uint64_t size = 0;
  if (__builtin_mul_overflow(cols - 1, d, &line) || __builtin_add_overflow(line, 2u, &line) ||
      __builtin_mul_overflow(rows, line, &size)) {
    return std::numeric_limits<uint64_t>::max();
  }
  return size;
}

void append_field(std::string& out, std::string_view text, std::string_view delimiter) {
  const bool quoted = text.find(delimiter) != std::string_view::npos ||
                      text.find_first_of("\"\n\r") != std::string_view::npos;
  if (!quoted) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

void append_plain_number_text(std::string& out, double value) {
  // Fixed notation of the smallest subnormal needs 327 characters.
  std::array<char, 400> buf;
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
  out.append(buf.data(), r.ptr);
}

std::expected<std::string, std::string> sheet_delimited_text(const Workbook& workbook, const Sheet& sheet,
                                                             uint8_t delimiter, uint64_t limit) {
  const std::optional<RangeRef> used = sheet.used_range();
  if (!used) return std::string();

  std::string delim;
  const unsigned char d = delimiter == 0 ? ',' : delimiter;
  if (d < 0x80) {
    delim.push_back(static_cast<char>(d));
  } else {
    delim.push_back(static_cast<char>(0xC0 | (d >> 6)));
    delim.push_back(static_cast<char>(0x80 | (d & 0x3F)));
  }

  const uint64_t rows = used->rows();
  const uint64_t cols = used->cols();
  const uint64_t estimate = smallest_text_size(rows, cols, delim.size());
  if (limit < estimate) {
    return std::unexpected(too_large_message("at least " + std::to_string(estimate / kMiB) + " MiB (" +
                                                 std::to_string(rows) + " rows by " + std::to_string(cols) +
                                                 " columns)",
                                             limit));
  }

  const StyleTable& styles = *workbook.styles;
  std::string out;
  out.reserve(estimate);
  for (uint32_t row = used->start.row; row <= used->end.row; ++row) {
    for (uint32_t col = used->start.col; col <= used->end.col; ++col) {
      if (col != used->start.col) out += delim;
      const Value value = sheet.value_at(row, col);
      if (value.kind() == ValueKind::Empty) continue;
      const Style& style = styles.get(sheet.style_id_at(row, col));
      const bool general = equals_ascii_caseless(style.num_fmt.view(), "General");
      if (general && value.is_number() && std::isfinite(value.as_number())) {
        append_plain_number_text(out, value.as_number());
      } else {
        append_field(out, cell_display_text(workbook, sheet, row, col), delim);
      }
    }
    out += "\r\n";
    if (out.size() > limit) {
      return std::unexpected(too_large_message(
          "more than " + std::to_string(limit / kMiB) + " MiB (stopped at row " + std::to_string(uint64_t(row) + 1) +
              ")",
          limit));
    }
  }
  return out;
}

}  // namespace tavix
