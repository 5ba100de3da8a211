// The first two stages of the HTML reader: the bytes of a file into text
// (a byte-order mark, else a charset or encoding declaration in the first
// 2,048 bytes, else UTF-8 or the guessing decoder), and the text into start
// tags, end tags and text, one token a call, character references decoded.
// The tokenizer is forgiving: every input gives tokens, nothing is an error,
// and what cannot be read as markup is text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::formats {

inline constexpr std::size_t kHtmlCharsetSniffBytes = 2048;
inline constexpr std::size_t kHtmlMaxAttributes = 64;

using HtmlAttributes = std::vector<std::pair<std::string, std::string>>;

struct HtmlToken {
  enum class Kind : unsigned char { StartTag, EndTag, Text };
  Kind kind = Kind::Text;
  std::string name;  // tags: ASCII lower case
  HtmlAttributes attributes;  // start tags: names lower-cased, values decoded
  bool self_closing = false;  // the start tag ended with "/>"
  std::string text;           // text: references decoded; comments and declarations give ""
};

// Where the tokenizer stands; the position only moves forward.
struct HtmlCursor {
  std::string_view text;
  std::size_t pos = 0;
  bool at_end() const { return pos >= text.size(); }
};

std::string decode_html_bytes(std::string_view bytes);
// The label a "charset" (else "encoding") declaration names in the sniffed
// text, which is already lower-cased; empty when there is none.
std::string sniff_charset_label(std::string_view head);

std::optional<HtmlToken> next_html_token(HtmlCursor& cursor);
// Just past the next ">" at or after the position, else the end.
void skip_past_gt(HtmlCursor& cursor);

}  // namespace tavix::formats
