// Small syntax operations of the Markdown reader and writer: pipe-table
// rows and delimiter rows, emphasis runs, code-span closers, list markers
// and the texts the writer must not leave looking like block syntax.
// Pure and bounded: each walks its input once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/formats/flow_model.h"

namespace tavix::formats {

// One per table column: centre, right, or none (left is not told apart).
enum class ColumnAlignment : std::uint8_t { None, Center, Right };

// Start positions of backtick runs by run length, ascending.
using CodeSpanIndex = std::map<std::uint64_t, std::vector<std::uint64_t>>;

// The cells of a pipe-table row: one leading "|" and one trailing unescaped
// "|" dropped, cut at every "|" not after a backslash ("\|" keeps the "|"),
// each cell trimmed; a line without "|" is one cell.
std::vector<std::string> split_table_row(std::string_view line);
// The alignments of a delimiter row (":---:", "---:", "---"); none when the
// line is not one.
std::optional<std::vector<ColumnAlignment>> parse_delimiter_row(std::string_view line);
// Appends text with italic, bold and strike switched on by non-zero counts
// over the base format, merged into an equal last run.
void push_emphasized_text(FlowInlines& inlines, std::string_view text, const FlowFormat& base, std::uint32_t italic,
                          std::uint32_t bold, std::uint32_t strike);
// The first run of `length` backticks starting at or after `position`.
std::optional<std::uint64_t> find_code_span_closer(const CodeSpanIndex& index, std::uint64_t position,
                                                   std::uint64_t length);
bool list_item_can_interrupt_paragraph(std::string_view line, std::size_t marker_end, bool ordered,
                                       std::uint32_t start);
// True for ". x", ") x", "." and ")": the text after a line's leading digits
// would read as an ordered list marker.
bool is_ordered_marker_end(std::string_view rest);
bool has_non_dash(std::string_view text);
// Every backslash + line feed (a written hard break) replaced.
std::string replace_hard_breaks(std::string_view text, std::string_view replacement);
// Offset of the first white space or ">", none when there is none.
std::optional<std::size_t> unquoted_value_end(std::string_view text);

// The lines of a text holding something other than white space, without
// their LF or CR LF endings (a lone CR stays in its line).
std::vector<std::string_view> non_blank_lines(std::string_view text);

}  // namespace tavix::formats
