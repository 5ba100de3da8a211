/*
 * Turns the bytes of a page into text and cuts that text into tokens. decode_html_bytes settles
 * the encoding, with sniff_charset_label reading the declared name from the first bytes.
 * next_html_token is then called repeatedly on one HtmlCursor, whose position is the state carried
 * between calls. Each call looks at the character under the cursor, moves past at least one
 * character and returns one token, leaving start tags to read_start_tag. Broken markup comes back
 * as text or as a partly filled tag, so callers need no error path.
 */
#include "word/formats/html/html_tokens.h"

#include <cstring>

#include "common/text/utf8.h"
#include "word/doc/text_filters.h"
#include "word/formats/html/char_refs.h"
#include "word/formats/text_decoding.h"

namespace tavix::formats {

namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_tag_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Stops at the first invalid sequence; empty input counts as valid. decode_html_bytes keeps
// undeclared bytes unchanged on the strength of this check.
bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto d = utf8::decode(bytes, i);
    if (!d.valid) return false;
    i += d.length;
  }
  return true;
}

// The Unicode white space character at `i`, its length; 0 when none.
std::size_t space_at(std::string_view s, std::size_t i) {
  const auto d = utf8::decode(s, i);
  return d.valid && word::is_white_space(d.code) ? d.length : 0;
}

// A tag or end-tag name from `pos`: ASCII letters, digits, ":" and "-",
// letters lower-cased.
std::string read_tag_name(std::string_view text, std::size_t& pos) {
  // When no name character is found, pos stays where it was and the name is empty, which is how
  // next_html_token tells a literal "</" from an end tag.
  std::string name;
  while (pos < text.size()) {
    const char c = text[pos];
    if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != ':' && c != '-') break;
    name += lower(c);
    ++pos;
  }
  return name;
}

HtmlToken text_token(std::string text) {
  HtmlToken t;
  t.kind = HtmlToken::Kind::Text;
  t.text = std::move(text);
  return t;
}

// Expects the cursor on a "<" followed by a letter, as next_html_token has checked, so the name is
// not empty. If the input ends inside the tag, the attributes read so far are still returned and
// the cursor goes to the end.
HtmlToken read_start_tag(HtmlCursor& c) {
  const std::string_view s = c.text;
  HtmlToken t;
  t.kind = HtmlToken::Kind::StartTag;
  std::size_t pos = c.pos + 1;
  t.name = read_tag_name(s, pos);
  while (pos < s.size()) {
    const char ch = s[pos];
    if (is_tag_space(ch)) {
      ++pos;
      continue;
    }
    // A slash closes the tag itself when ">" follows directly; elsewhere it only separates, so
    // <a/b> is tag "a" with attribute "b".
    if (ch == '/') {
      if (pos + 1 < s.size() && s[pos + 1] == '>') {
        t.self_closing = true;
        pos += 2;
        c.pos = pos;
        return t;
      }
      ++pos;
      continue;
    }
    if (ch == '>') {
      c.pos = pos + 1;
      return t;
    }
    if (ch == '=') {  // a stray "=": no name
      ++pos;
      continue;
    }
    // Spaces, "/", "=" and ">" were dealt with above, so this takes at least one character and the
    // outer loop cannot stall.
    std::string name;
    while (pos < s.size() && !is_tag_space(s[pos]) && s[pos] != '/' && s[pos] != '=' && s[pos] != '>') {
      name += lower(s[pos]);
      ++pos;
    }
    // Looks ahead for "=" without moving pos: in "b = c" the value goes to "b", while in "b c" the
    // name "b" gets an empty value and "c" is read as the next name.
    std::size_t after = pos;
    while (after < s.size() && is_tag_space(s[after])) ++after;
    std::string value;
    bool ends_tag = false;
    if (after < s.size() && s[after] == '=') {
      pos = after + 1;
      while (pos < s.size() && is_tag_space(s[pos])) ++pos;
      if (pos < s.size() && (s[pos] == '"' || s[pos] == '\'')) {
        const char quote = s[pos];
        const std::size_t close = s.find(quote, pos + 1);
        // Without a closing quote, the rest of the input becomes the value and the tag ends there.
        if (close == std::string_view::npos) {
          value = unescape_html_text(s.substr(pos + 1));
          pos = s.size();
          ends_tag = true;
        } else {
          value = unescape_html_text(s.substr(pos + 1, close - pos - 1));
          pos = close + 1;
        }
      } else {
        // An unquoted value stops at a space or ">", not at a slash: <a href=x/> gives "x/" and
        // leaves self_closing false.
        const std::size_t start = pos;
        while (pos < s.size() && !is_tag_space(s[pos]) && s[pos] != '>') ++pos;
        value = unescape_html_text(s.substr(start, pos - start));
      }
    }
    // Attributes beyond the limit are still parsed, so the end of the tag is found correctly, but
    // they are not stored.
    if (t.attributes.size() < kHtmlMaxAttributes) t.attributes.emplace_back(std::move(name), std::move(value));
    if (ends_tag) break;
  }
  c.pos = s.size();
  return t;
}

}  // namespace

// For <meta charset="utf-8"> the scan passes "charset", "=" and the opening quote, then stops at
// the closing quote with utf-8. In content="text/html; charset=utf-8" no quote follows the "=",
// and the attribute's own closing quote ends the label.
std::string sniff_charset_label(std::string_view head) {
  std::size_t at = head.find("charset");
  std::size_t keyword = 7;
  if (at == std::string_view::npos) {
    at = head.find("encoding");
    keyword = 8;
  }
  if (at == std::string_view::npos) return {};
  std::size_t i = at + keyword;
  while (i < head.size()) {
    const std::size_t n = space_at(head, i);
    if (n == 0) break;
    i += n;
  }
  if (i >= head.size() || head[i] != '=') return {};
  ++i;
  while (i < head.size()) {
    const std::size_t n = space_at(head, i);
    if (n == 0) break;
    i += n;
  }
  while (i < head.size() && (head[i] == '"' || head[i] == '\'')) ++i;
  const std::size_t start = i;
  while (i < head.size()) {
    const char ch = head[i];
    if (ch == '"' || ch == '\'' || ch == '/' || ch == ';' || ch == '>' || space_at(head, i) != 0) break;
    i += utf8::decode(head, i).length;
  }
  return std::string(word::trim_whitespace(head.substr(start, i - start)));
}

std::string decode_html_bytes(std::string_view bytes) {
  if (bytes.size() < 2 || bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
      bytes.starts_with("\xFE\xFF"))
    return decode_text_bytes(bytes);
  // Lossy decoding matters here because the cut at the sniff limit may fall inside a multi-byte
  // character. The copy serves the search alone; the full bytes are decoded below.
  std::string head = decode_utf8_lossy(bytes.substr(0, kHtmlCharsetSniffBytes));
  for (char& ch : head) ch = lower(ch);
  const std::string label = sniff_charset_label(head);
  if (!label.empty()) {
    // A label the decoder does not accept gives no result, and the choice falls through to the
    // UTF-8 check.
    if (auto decoded = decode_with_label(bytes, label)) return std::move(*decoded);
  }
  if (is_valid_utf8(bytes)) return std::string(bytes);
  return decode_text_bytes(bytes);
}

void skip_past_gt(HtmlCursor& cursor) {
  const std::size_t gt = cursor.text.find('>', cursor.pos);
  cursor.pos = gt == std::string_view::npos ? cursor.text.size() : gt + 1;
}

std::optional<HtmlToken> next_html_token(HtmlCursor& c) {
  const std::string_view s = c.text;
  if (c.pos >= s.size()) return std::nullopt;
  if (s[c.pos] != '<') {
    const std::size_t lt = s.find('<', c.pos);
    const std::size_t end = lt == std::string_view::npos ? s.size() : lt;
    HtmlToken t = text_token(unescape_html_text(s.substr(c.pos, end - c.pos)));
    c.pos = end;
    return t;
  }
  const std::size_t left = s.size() - c.pos;
  if (left >= 4 && s.substr(c.pos, 4) == "<!--") {
    // The search starts after the opening four characters, so the dashes of "<!--" cannot also
    // serve as the closing ones. An unclosed comment takes the rest of the input.
    const std::size_t close = s.find("-->", c.pos + 4);
    c.pos = close == std::string_view::npos ? s.size() : close + 3;
    // An empty text token, since nullopt would tell the caller that the input has ended.
    return text_token({});
  }
  // A lone "<" at the very end is text; this test must come before the character after it is read.
  if (left == 1) {
    ++c.pos;
    return text_token("<");
  }
  const char next = s[c.pos + 1];
  if (next == '!' || next == '?') {
    skip_past_gt(c);
    return text_token({});
  }
  if (next == '/') {
    std::size_t pos = c.pos + 2;
    std::string name = read_tag_name(s, pos);
    if (name.empty()) {
      c.pos += 2;
      return text_token("</");
    }
    c.pos = pos;
    skip_past_gt(c);
    HtmlToken t;
    t.kind = HtmlToken::Kind::EndTag;
    t.name = std::move(name);
    return t;
  }
  // In "a < b" the "<" becomes a text token of its own, and the next call continues with " b".
  if (!is_ascii_letter(next)) {
    ++c.pos;
    return text_token("<");
  }
  return read_start_tag(c);
}

}  // namespace tavix::formats
