// The HTML reader: a page or a fragment into the flow model, and from there
// into a document. One forgiving pass over the tokens: a flat stack of open
// elements instead of a tree, paragraphs, lists and tables written as they
// complete; only MathML is gathered into small trees (html_math.h).
//
// Bounds, so that hostile input costs bounded work: at most 50,000,000
// tokens, 256 open elements, 8 open tables (deeper tables are plain
// blocks), 32,767 rows a table, column spans 1..63, row spans 1..1000 and
// 131,072 covered cells in all, 80,000 tokens and 64 open nodes a math
// element. Reading never fails: what is not understood is text or dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/formats/flow_model.h"
#include "word/formats/html/html_tokens.h"

namespace tavix::formats {

inline constexpr std::uint64_t kHtmlMaxTokens = 50'000'000;
inline constexpr std::size_t kHtmlMaxOpenElements = 256;
inline constexpr std::size_t kHtmlMaxOpenTables = 8;
inline constexpr std::size_t kHtmlMaxTableRows = word::TABLE_MAX_ROWS;

// Picture bytes for a source that is not a "data:" address (a file path,
// an address); the default answers nothing, and the picture falls back to
// its alternative text. The open of a file passes one that reads files
// beside it; paste and the import by extension pass the default.
struct PictureResolver {
  std::function<std::optional<PictureBytes>(std::string_view source)> resolve;
  std::optional<PictureBytes> operator()(std::string_view source) const {
    return resolve ? resolve(source) : std::nullopt;
  }
};

FlowDocument read_html_flow(std::string_view text, const PictureResolver& pictures = {});
word::Document read_html(std::string_view text, const PictureResolver& pictures, const SectionProps& section);
// Clipboard HTML, with the default page setup; pictures by path are not read.
word::Document read_html_paste(std::string_view text);

// Points from a CSS length ("12pt", "16px", "1.5em", "2cm", "50%",
// "large"; a bare number is pixels); none when the number is unreadable.
std::optional<float> parse_css_length(std::string_view text);
// The value of the first attribute of that name.
std::optional<std::string_view> html_attr(const HtmlAttributes& attributes, std::string_view name);

}  // namespace tavix::formats
