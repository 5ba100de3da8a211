// The Markdown reader: the common dialect (CommonMark's block constructs
// and inline syntax, with pipe tables, "~~" strikethrough and fenced code)
// into the flow model, and from there into a document. There are no link
// reference definitions, footnotes, HTML blocks or front matter: such text
// is read as paragraph text. Reading never fails.
//
// Bounds: containers (quotes and list items) nest 32 deep, deeper ones are
// one plain paragraph; list levels stop at 8; link and image texts nest 32
// deep; bracket matching and link destinations of one paragraph examine at
// most 8 bytes a text byte plus 8,192 in all; code spans are found through
// an index of backtick runs, so a line of a million backticks is one pass;
// a pipe table keeps its first 32,767 rows and 63 columns (as many as a
// document's table has), so short rows padded to a wide header stay bounded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/formats/flow_model.h"

namespace tavix::formats {

inline constexpr std::uint32_t kMarkdownMaxDepth = 32;
inline constexpr std::uint8_t kMarkdownMaxListLevel = 8;
inline constexpr std::size_t kMarkdownMaxColumns = word::TABLE_MAX_COLUMNS;
inline constexpr std::size_t kMarkdownMaxTableRows = word::TABLE_MAX_ROWS;

word::Document read_markdown(std::string_view text);
word::Document read_markdown_with_section(std::string_view text, const SectionProps& section);
// Never empty: an empty text gives one empty paragraph.
FlowDocument read_markdown_flow(std::string_view text);
FlowBlocks read_markdown_blocks(std::span<const std::string> lines, std::uint32_t depth, std::uint8_t list_level);

// One paragraph's, heading's or cell's text into runs, links, pictures
// (embedded "data:" images only) and bookmarks.
FlowInlines read_markdown_inlines(std::string_view text, const FlowFormat& base, std::uint32_t depth);

struct ListMarker {
  std::size_t width = 0;  // the marker characters only
  char marker = 0;        // "*", "+", "-", or "." / ")" after the number
  std::uint32_t start = 1;
  bool ordered = false;
};

// Line tests on a line's content (its leading spaces and tabs removed).
std::optional<std::pair<std::uint8_t, std::string>> parse_atx_heading(std::string_view content);
std::optional<std::pair<char, std::size_t>> parse_code_fence(std::string_view content);
std::optional<ListMarker> parse_list_marker(std::string_view content);
bool is_thematic_break_line(std::string_view content);
// Whether the line may end a paragraph or a lazy quote: a heading, a rule,
// a fence, a quote, or a list item that may interrupt a paragraph.
bool interrupts_paragraph(std::string_view line);
std::string join_paragraph_lines(std::span<const std::string> lines);

// The value of an attribute in the text of a tag ("a id=x"), names
// compared without ASCII case.
std::optional<std::string> html_attribute_value(std::string_view tag, std::string_view name);
// A backslash before ASCII punctuation dropped; every other one kept.
std::string unescape_backslashes(std::string_view text);

}  // namespace tavix::formats
