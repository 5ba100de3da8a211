#include "sheet/engine/detail/delimited_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "sheet/core/text.h"
#include "sheet/engine/queries.h"
#include "sheet/numfmt/interface.h"
#include "sheet/numfmt/render.h"

namespace tavix {

namespace {

constexpr uint64_t kMiB = 1ull << 20;

std::string too_large_message(std::string_view output, std::string_view amount, uint64_t limit) {
  std::string out = "the ";
  out += output;
  out += " would be ";
  out += amount;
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
  // A text that starts with U+FEFF is quoted too: at the start of the file
  // a reader takes it for the byte order mark and drops it.
  const bool quoted = text.find(delimiter) != std::string_view::npos ||
                      text.find_first_of("\"\n\r") != std::string_view::npos || text.starts_with("\xEF\xBB\xBF");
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

std::optional<std::string> delimited_text_size_refusal(uint64_t rows, uint64_t cols, uint64_t delimiter_bytes,
                                                       uint64_t limit, std::string_view what) {
  const uint64_t estimate = smallest_text_size(rows, cols, delimiter_bytes);
  if (estimate <= limit) return std::nullopt;
  return too_large_message(what,
                           "at least " + std::to_string(estimate / kMiB) + " MiB (" + std::to_string(rows) +
                               " rows by " + std::to_string(cols) + " columns)",
                           limit);
}

std::string delimited_text_overflow_message(uint64_t limit, uint32_t row, std::string_view what) {
  return too_large_message(
      what,
      "more than " + std::to_string(limit / kMiB) + " MiB (stopped at row " + std::to_string(uint64_t(row) + 1) + ")",
      limit);
}

void append_plain_number_text(std::string& out, double value) {
  // Fixed notation of the smallest subnormal needs 327 characters.
  std::array<char, 400> buf;
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
  out.append(buf.data(), r.ptr);
}

namespace {

// The text of one sheet, walked band by band over the stored cells: a
// position without a cell writes an empty field without any lookup, unless
// a dynamic-array result may spill there. Number formats are taken once per
// style.
class DelimitedWriter {
 public:
  DelimitedWriter(const Workbook& workbook, const Sheet& sheet, std::string delimiter, bool italian)
      : workbook_(workbook), sheet_(sheet), delim_(std::move(delimiter)), italian_(italian) {}

  std::expected<std::string, std::string> write(const RangeRef& used, uint64_t limit) {
    first_col_ = used.start.col;
    out_.reserve(smallest_text_size(used.rows(), used.cols(), delim_.size()));
    const bool spills = !sheet_.spills.empty();
    const BandList bands = sheet_.cells.bands();
    BandList::iterator band = bands.begin();
    std::size_t slot = 0;
    for (uint32_t row = used.start.row; row <= used.end.row; ++row) {
      const uint32_t number = row / detail::kBandRows;
      const uint32_t in_band = row % detail::kBandRows;
      while (band != bands.end() && band->number < number) {
        ++band;
        slot = 0;
      }
      const Band* cells = band != bands.end() && band->number == number ? band->band.get() : nullptr;
      uint32_t next_col = used.start.col;  // the first column not written yet
      if (cells != nullptr) {
        while (slot < cells->size() && cells->row_in_band(slot) < in_band) ++slot;
        for (; slot < cells->size() && cells->row_in_band(slot) == in_band; ++slot) {
          const uint32_t col = cells->col(slot);
          if (col < used.start.col || col > used.end.col) continue;
          for (; next_col < col; ++next_col) empty_position(row, next_col, spills);
          const CellPtr held = cells->cell(slot);
          const Cell& cell = *held;
          start_field(col);
          if (spills && cell.value.is_empty() && !cell.formula) {
            positional_field(row, col);
          } else {
            field(cell.value, cell.style);
          }
          next_col = col + 1;
        }
      }
      for (; next_col <= used.end.col; ++next_col) empty_position(row, next_col, spills);
      out_ += "\r\n";
      if (out_.size() > limit) return std::unexpected(delimited_text_overflow_message(limit, row));
    }
    return std::move(out_);
  }

 private:
  struct StyleFormat {
    Shared<ParsedFormat> format;
    bool general = false;
    std::string_view italian_code;  // the code as the Italian grid shows it (day-first short dates)
  };

  void start_field(uint32_t col) {
    if (col != first_col_) out_ += delim_;
  }

  void empty_position(uint32_t row, uint32_t col, bool spills) {
    start_field(col);
    if (spills) positional_field(row, col);
  }

  // What a spilled value shows, with the row's or column's style.
  void positional_field(uint32_t row, uint32_t col) {
    const Value value = sheet_.value_at(row, col);
    if (!value.is_empty()) field(value, sheet_.style_id_at(row, col));
  }

  const StyleFormat& format_of(StyleId id) {
    // An id past the table reads as style 0, as the style table gives it.
    if (id >= workbook_.styles->size()) id = kDefaultStyleId;
    if (id >= formats_.size()) formats_.resize(std::size_t{id} + 1);
    StyleFormat& f = formats_[id];
    if (!f.format) {
      const std::string_view code = workbook_.styles->get(id).num_fmt.view();
      f.general = equals_ascii_caseless(code, "General");
      f.format = parsed_number_format(code);
      f.italian_code = interface_date_code(code, true);
    }
    return f;
  }

  void field(const Value& value, StyleId style) {
    if (value.is_empty()) return;
    const StyleFormat& f = format_of(style);
    if (f.general && value.is_number() && std::isfinite(value.as_number())) {
      const size_t start = out_.size();
      append_plain_number_text(out_, value.as_number());
      if (italian_) std::replace(out_.begin() + static_cast<std::ptrdiff_t>(start), out_.end(), '.', ',');
      return;
    }
    if (italian_) {
      italian_field(value, f);
      return;
    }
    // The text the grid shows (cell_display_text): a repeat fill as one
    // blank at its place.
    const FormatInfo info = format_value_to(buffer_, value, *f.format, workbook_.date_system == DateSystem::D1904);
    std::string_view text = buffer_.view();
    if (info.fill && info.fill->position <= text.size() &&
        (info.fill->position == text.size() ||
         (static_cast<unsigned char>(text[info.fill->position]) & 0xC0) != 0x80)) {
      filled_.assign(text.substr(0, info.fill->position));
      filled_ += ' ';
      filled_.append(text.substr(info.fill->position));
      text = filled_;
    }
    append_field(out_, text, delim_);
  }

  // The text the Italian grid shows: decimal commas, "." thousands, dates
  // day first with Italian month names, VERO and FALSO, so that the
  // program's own Italian reading gives the cell back.
  void italian_field(const Value& value, const StyleFormat& f) {
    if (value.is_bool()) {
      append_field(out_, value.as_bool() ? "VERO" : "FALSO", delim_);
      return;
    }
    if (value.is_error()) {
      append_field(out_, error_literal(value.as_error()), delim_);
      return;
    }
    const bool date1904 = workbook_.date_system == DateSystem::D1904;
    std::expected<std::string, CellError> text =
        value.is_text() && !f.format->text_section ? std::expected<std::string, CellError>(std::string(value.as_text()))
                                                  : format_with_code(value, f.italian_code, date1904, TextConventions::Italian);
    if (!text) text = std::string(value.is_text() ? value.as_text() : error_literal(text.error()));
    append_field(out_, *text, delim_);
  }

  const Workbook& workbook_;
  const Sheet& sheet_;
  const std::string delim_;
  const bool italian_;
  uint32_t first_col_ = 0;
  std::string out_;
  std::vector<StyleFormat> formats_;
  FormatBuffer buffer_;
  std::string filled_;
};

}  // namespace

std::expected<std::string, std::string> sheet_delimited_text(const Workbook& workbook, const Sheet& sheet,
                                                             uint8_t delimiter, uint64_t limit,
                                                             TextConventions conventions) {
  const std::optional<RangeRef> used = sheet.used_range();
  if (!used) return std::string();

  std::string delim;
  const bool italian = conventions == TextConventions::Italian;
  const unsigned char d = delimiter == 0 ? (italian ? ';' : ',') : delimiter;
  if (d < 0x80) {
    delim.push_back(static_cast<char>(d));
  } else {
    delim.push_back(static_cast<char>(0xC0 | (d >> 6)));
    delim.push_back(static_cast<char>(0x80 | (d & 0x3F)));
  }
  if (std::optional<std::string> refused =
          delimited_text_size_refusal(used->rows(), used->cols(), delim.size(), limit)) {
    return std::unexpected(std::move(*refused));
  }
  DelimitedWriter writer(workbook, sheet, std::move(delim), italian);
  return writer.write(*used, limit);
}

}  // namespace tavix
