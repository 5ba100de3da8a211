// What the three sheet-table readers share: the row accumulator and its
// limits, the choice of the sheet, which number formats are dates or
// times, and how numbers, date serials and ISO dates become cell texts
// (integers without decimals, 15 significant digits, YYYY-MM-DD, HH:MM or
// HH:MM:SS, TRUE and FALSE).
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/ascii.h"
#include "word/formats/sheet_table/sheet_table.h"

namespace tavix::formats::sheets {

inline constexpr std::size_t kMaxTableRows = 100'000;
inline constexpr std::uint64_t kMaxTableCells = 2'000'000;
inline constexpr std::uint64_t kMaxTableTextBytes = 67'108'864;
inline constexpr std::size_t kMaxTableColumns = 1'000;
inline constexpr std::size_t kMaxCellChars = 32'767;
inline constexpr std::size_t kMaxSheets = 4'096;
inline constexpr std::size_t kMaxCellFormats = 65'536;
inline constexpr std::size_t kMaxSharedStrings = 2'000'000;

using TableRow = std::vector<std::string>;

struct SheetRows {
  std::vector<TableRow> rows;
  std::uint64_t cell_count = 0;
  std::uint64_t text_bytes = 0;
};

enum class DateKind : std::uint8_t { Date = 0, Time = 1, DateTime = 2 };
inline constexpr std::uint8_t kNoDateKind = 255;  // in byte tables indexed by cell format

using CustomFormats = std::map<std::uint32_t, std::optional<DateKind>>;

// Trailing empty texts dropped (an all-empty row is never stored), then up
// to `repeat` copies stored while they fit the limits; what does not fit
// is dropped silently.
void push_table_row(SheetRows& rows, TableRow row, std::uint64_t repeat);
std::expected<std::size_t, std::string> choose_sheet(const std::vector<std::string>& names,
                                                     const SheetSelector& selector);
std::optional<DateKind> classify_number_format(std::string_view code);
std::optional<DateKind> format_date_kind(std::uint32_t id, const CustomFormats& custom);
// One byte a cell format: its kind, kNoDateKind for none.
std::vector<std::uint8_t> date_kinds_for_formats(const std::vector<std::uint32_t>& ids, const CustomFormats& custom);
std::string format_number(double x);
std::optional<std::string> format_date_serial(bool date1904, DateKind kind, double serial);
std::optional<std::string> iso_date_text(std::string_view text);

// A cell text built from pieces, at most 32,767 characters; the count of
// characters travels with it so that each piece costs only its own length.
struct CellText {
  std::string text;
  std::size_t chars = 0;
};
void append_cell_text(CellText& cell, std::string_view piece);
// "hours:minutes", then ":seconds" when there are any, each in two digits
// at least.
void append_clock(std::string& out, std::uint64_t hours, std::uint64_t minutes, std::uint64_t seconds);

// Shared small rules: white space trimmed at both ends (ASCII), a decimal
// number of 64 bits (decimal or scientific notation, infinity and NaN words
// too). ASCII lower case is ascii::lowered.
constexpr std::string_view trim_space(std::string_view text) noexcept { return ascii::trim(text); }
std::optional<double> parse_double(std::string_view text);

}  // namespace tavix::formats::sheets
