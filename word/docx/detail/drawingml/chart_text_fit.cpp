/*
 * Fits chart labels into a width without font data. Text size is estimated from the character
 * count alone, and both wrapping and shortening build on that same estimate.
 */
#include "word/docx/detail/drawingml/chart_text_fit.h"

#include <cmath>

#include "word/docx/detail/drawingml/draw_text.h"
#include "word/docx/detail/unicode.h"

namespace tavix {

std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); i += docx_detail::decode_utf8(text, i).len) ++n;
  return n;
}

// Ten characters at size 9 come to 49.5 points.
float estimated_text_width(std::string_view text, float size) { return float(char_count(text)) * size * 0.55f; }

// Breaks only between words, so a word wider than the width keeps a line to itself. Text without
// words gives one empty line, so the result is never empty.
std::vector<std::string> wrap_label_lines(std::string_view text, float width, float size) {
  std::vector<std::string> lines;
  std::string line;
  docx_detail::for_each_token(text, [&](std::string_view word) {
    if (line.empty()) {
      line = std::string(word);
    } else {
      std::string candidate = line;
      candidate += ' ';
      candidate += word;
      if (width >= estimated_text_width(candidate, size)) {
        line = std::move(candidate);
      } else {
        lines.push_back(std::move(line));
        line = std::string(word);
        // Lines after the third are dropped, so stop looking once it is done.
        if (lines.size() >= 3) return false;
      }
    }
    return true;
  });
  if (!line.empty() && lines.size() < 3) lines.push_back(std::move(line));
  if (lines.empty()) lines.emplace_back();
  return lines;
}

// At width 50 and size 10 nine characters fit, so a longer text keeps eight and the ellipsis.
std::string ellipsize_label(std::string_view text, float width, float size) {
  const double per = double(size) * 0.55;
  double fit = per > 0 ? std::floor(double(width) / per) : 0.0;
  // Also catches NaN; the cap below keeps the conversion to an integer defined.
  if (!(fit > 0)) fit = 0;
  const std::size_t m = fit > 1e9 ? std::size_t(1e9) : std::size_t(fit);
  if (char_count(text) <= m) return std::string(text);
  std::string out(m > 0 ? docx_detail::first_chars(text, m - 1) : std::string_view{});
  out += "\xE2\x80\xA6";
  return out;
}

namespace {

void collect(const XmlElement& element, std::string& out, std::size_t depth) {
  if (depth > kMaxXmlDepth) return;
  for (const XmlNode& node : element.children) {
    const XmlElement* c = node.element();
    if (!c) continue;
    if (c->name == "a:t") out += c->text();
    else collect(*c, out, depth + 1);
  }
}

}  // namespace

void collect_rich_text(const XmlElement& element, std::string& out) { collect(element, out, 0); }

}  // namespace tavix
