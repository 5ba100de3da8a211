// One sheet as delimited text (CSV with a chosen delimiter, or TSV): one
// line per row of the used range, one field per column, CR LF after every
// line, fields quoted where the delimiter, a quote or a line break would
// split them.
//
// The text is built whole in memory, so its size is bounded twice: an
// estimate of the smallest possible text (delimiters and line ends only) is
// refused before any field is formatted, which stops a sheet with one stray
// cell far away at once, and the length is checked again after every row.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "sheet/core/conventions.h"
#include "sheet/model/workbook.h"

namespace tavix {

// What the save and export commands allow: 512 MiB.
inline constexpr uint64_t kDelimitedTextLimit = 512ull << 20;

// The text of `sheet` (a sheet of `workbook`, whose styles and date system
// apply). `delimiter` is a character U+0000..U+00FF, 0 meaning a comma;
// from 0x80 on it is written as its two UTF-8 bytes. Numbers under the
// General format are written in full (the shortest text that reads back to
// the same number, without an exponent); every other cell as the grid
// shows it. A text exactly `limit` bytes long passes; a longer one fails
// with a message that says so. A sheet without cells gives "".
//
// In the Italian conventions the text is the Italian interface's own, read
// back the same by its CSV reading: 0 is a semicolon (the comma is the
// decimal mark), General numbers have the decimal comma, every other cell
// is written as the Italian grid shows it (day-first short dates, Italian
// month names, "." thousands), logicals are VERO and FALSO.
std::expected<std::string, std::string> sheet_delimited_text(const Workbook& workbook, const Sheet& sheet,
                                                             uint8_t delimiter, uint64_t limit,
                                                             TextConventions conventions = TextConventions::English);

// The size checks, shared with the other whole-in-memory exports of a
// sheet (`what` names the output in the message, "CSV" for tab-separated
// text too). The refusal before writing, when the smallest possible text
// of `rows` lines of `cols` fields (delimiters and line ends only) is over
// `limit`; none when it fits.
std::optional<std::string> delimited_text_size_refusal(uint64_t rows, uint64_t cols, uint64_t delimiter_bytes,
                                                       uint64_t limit, std::string_view what = "CSV");
// The failure once the text written up to the 0-based `row` is over `limit`.
std::string delimited_text_overflow_message(uint64_t limit, uint32_t row, std::string_view what = "CSV");

// A finite number as plain positional decimal text, the shortest that reads
// back to the same number: 0.1 -> "0.1", 1e21 -> "1" and 21 zeros,
// 1e-7 -> "0.0000001", -0 -> "-0".
void append_plain_number_text(std::string& out, double value);

}  // namespace tavix
