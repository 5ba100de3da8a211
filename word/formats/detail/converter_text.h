// Small text and structure operations the converters share: cutting texts
// into trimmed pieces and numbers, Markdown source lines, the entries of a
// LaTeX document-information block, colour components, copies of table
// cells, list levels from templates and the cleaning of exported run text.
// All pure: they read their input and return new values, never fail, and
// leave out what they cannot use (the caller judges a list by its length).
//
// White space is the Unicode White_Space property; to trim is to remove it
// from both ends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/numbering.h"
#include "word/formats/flow_model.h"

namespace tavix::formats {

// The pieces between separators, each trimmed, empty ones left out.
std::vector<std::string_view> split_trimmed_list(std::string_view text, char separator);
std::vector<std::string> split_trim_nonempty(std::string_view text, char separator);
// The parts one after another, `separator` between each two.
std::string join_with(const std::vector<std::string>& parts, std::string_view separator);
// Each text trimmed; the empty ones left out.
std::vector<std::string_view> trimmed_nonempty_texts(std::span<const std::string> texts);
// Each piece, untrimmed, read as an unsigned 32-bit decimal with an optional
// "+", up to the first piece that is no such number: the numbers keep their
// places (the clock's minutes never become its hours).
std::vector<std::uint32_t> split_unsigned_numbers(std::string_view text, char separator);

// A line with its leading run of spaces and tabs rewritten, each tab
// advancing to the next multiple of four columns, when the line starts with
// a space or a tab and holds a tab; any other line unchanged.
std::string markdown_expand_leading_tabs(std::string_view line);
// The lines of a text cut at LF, every CR at a line's end removed, leading
// tabs expanded; a final LF gives a last empty line, an empty text one line.
std::vector<std::string> markdown_source_lines(std::string_view text);

// The text cut at `separator` (matched exactly, no overlaps), each piece
// handed to `piece` in order.
std::vector<std::string> map_separated_pieces(std::string_view text, std::string_view separator,
                                              const std::function<std::string(std::string)>& piece);

// Every occurrence of `from` (matched left to right, no overlaps) replaced.
std::string replace_all_text(std::string_view text, std::string_view from, std::string_view to);

// "key={escaped value}" for each pair whose trimmed value is not empty;
// `escape` is the LaTeX writer's text escaper.
std::vector<std::string> latex_pdf_info_entries(std::span<const std::pair<std::string, std::string>> entries,
                                                const std::function<std::string(std::string_view)>& escape);
// Colour components of the LaTeX "rgb" model (0..1 each, to 0..255 rounded
// half away from zero) and of the "RGB" model (0..255, fraction dropped).
std::vector<std::uint8_t> latex_unit_rgb_components(std::string_view text);
std::vector<std::uint8_t> latex_byte_rgb_components(std::string_view text);
// A decimal floating-point number as the converters read it (optional sign,
// digits with one optional point, optional exponent; inf, infinity and nan
// in any case); none for anything else, white space included.
std::optional<float> parse_decimal_float(std::string_view text);

// The cell's blocks copied; in a header cell every text run of a paragraph
// copy is bold.
FlowBlocks clone_cell_blocks(const FlowCell& cell);

// The list levels for the indices [first, last) (at most nine, 0-8): each
// from the numbered or the bulleted template by its level's kind (the
// default kind where none is recorded), the default decimal level where the
// template is short, a recorded start value replacing a numbered level's.
std::vector<word::Level> list_levels_from_templates(std::uint32_t first, std::uint32_t last,
                                                    std::span<const std::optional<bool>> ordered_by_level,
                                                    bool default_ordered, std::span<const word::Level> numbered,
                                                    std::span<const word::Level> bulleted,
                                                    std::span<const std::optional<std::uint32_t>> starts);

// The longest prefix of digits 0-9.
std::string leading_ascii_digits(std::string_view text);
// Tab, LF, FF and U+000E kept; every other control character, DEL, the C1
// controls and U+FFFC dropped.
std::string clean_export_text(std::string_view text);
// Every U+FFFC dropped.
std::string strip_object_replacement(std::string_view text);

}  // namespace tavix::formats
