/*
 * Sizes chart labels without font metrics: a character counts as 0.55 of the text size, and both
 * wrapping and shortening compare that estimate with the room available.
 */
#include "common/chart/detail/estimated_text.h"

#include <cmath>

#include "common/text/white_space.h"

namespace tavix {

std::size_t char_count(std::string_view text) {
  return utf8::count(text);
}

float estimated_text_width(std::string_view text, float size) { return float(char_count(text)) * size * 0.55f; }

std::vector<std::string> wrap_label_lines(std::string_view text, float width, float size) {
  std::vector<std::string> lines;
  std::string line;
  utf8::for_each_token(text, [&](std::string_view word) {
    if (line.empty()) {
      line = std::string(word);
    } else {
      std::string candidate = line;
      candidate += ' ';
      candidate += word;
      // The first word of a line is taken unmeasured, so a word wider than the label stays whole.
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

std::string ellipsize_label(std::string_view text, float width, float size) {
  const double per = double(size) * 0.55;
  double fit = per > 0 ? std::floor(double(width) / per) : 0.0;
  // Written so that NaN fails the test too and becomes 0.
  if (!(fit > 0)) fit = 0;
  const std::size_t m = fit > 1e9 ? std::size_t(1e9) : std::size_t(fit);
  if (char_count(text) <= m) return std::string(text);
  // One place goes to the ellipsis: width 30 at size 10 fits 5 characters, so a longer text keeps
  // 4.
  std::string out(m > 0 ? utf8::first_chars(text, m - 1) : std::string_view{});
  out += "\xE2\x80\xA6";
  return out;
}

}  // namespace tavix
