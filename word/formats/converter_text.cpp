/*
 * Cuts, parses and cleans short texts for the format converters, and builds copied cell blocks and
 * list levels for them. Most of the splitting goes through cut, which keeps empty pieces, so each
 * caller decides whether to drop a piece, stop at it or keep its place. The colour readers send
 * each trimmed piece through parse_decimal_float and then to_byte, which does the final limiting
 * to a byte. Nothing is remembered between calls. Functions that return string_view pieces point
 * into the caller's text, which must outlive them.
 */
#include "word/formats/detail/converter_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/text/ascii.h"
#include "common/text/decimal.h"
#include "common/text/utf8.h"
#include "word/doc/text_filters.h"
#include "word/formats/flow_convert.h"
#include "word/formats/flow_ops.h"

namespace tavix::formats {

namespace {

// The pieces between separators, empty ones included.
std::vector<std::string_view> cut(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    // An empty separator would match at every start without moving forward, so it counts as not
    // found and the whole text is one piece. For the same reason an empty text gives one empty
    // piece, not none.
    const std::size_t at = separator.empty() ? std::string_view::npos : text.find(separator, start);
    if (at == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Clamped to 0..255, NaN as 0, the fraction dropped.
std::uint8_t to_byte(double v) {
  // Both limits are checked before the cast, because converting a double outside the range of the
  // byte type is undefined, and so is converting NaN.
  if (std::isnan(v) || v <= 0) return 0;
  if (v >= 255) return 255;
  return static_cast<std::uint8_t>(v);
}

}  // namespace

std::vector<std::string_view> split_trimmed_list(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  for (std::string_view piece : cut(text, std::string_view(&separator, 1))) {
    piece = word::trim_whitespace(piece);
    if (!piece.empty()) out.push_back(piece);
  }
  return out;
}

std::string join_with(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

std::vector<std::string> split_trim_nonempty(std::string_view text, char separator) {
  std::vector<std::string> out;
  // The pieces are copied here, so unlike those of split_trimmed_list they stay valid after the
  // text is gone.
  for (std::string_view piece : split_trimmed_list(text, separator)) out.emplace_back(piece);
  return out;
}

std::vector<std::string_view> trimmed_nonempty_texts(std::span<const std::string> texts) {
  std::vector<std::string_view> out;
  for (const std::string& t : texts) {
    const std::string_view piece = word::trim_whitespace(t);
    if (!piece.empty()) out.push_back(piece);
  }
  return out;
}

std::vector<std::uint32_t> split_unsigned_numbers(std::string_view text, char separator) {
  std::vector<std::uint32_t> out;
  for (std::string_view piece : cut(text, std::string_view(&separator, 1))) {
    const auto value = ascii::parse_unsigned<std::uint32_t>(piece);
    // Stopping instead of skipping keeps each number at its index: "10:x:30" gives only 10, not 10
    // and 30.
    if (!value) break;
    out.push_back(*value);
  }
  return out;
}

std::string markdown_expand_leading_tabs(std::string_view line) {
  if (line.empty() || (line[0] != ' ' && line[0] != '\t') || line.find('\t') == std::string_view::npos)
    return std::string(line);
  std::string out;
  std::size_t column = 0;
  std::size_t i = 0;
  for (; i < line.size() && (line[i] == ' ' || line[i] == '\t'); ++i) {
    // The column counts from the start of the line, so a tab's width depends on what stands before
    // it. In a line that starts with one space and a tab, the tab is met at column 1, goes to (1 /
    // 4 + 1) * 4 = 4 and adds three spaces; a tab at column 4 goes on to 8.
    const std::size_t next = line[i] == '\t' ? (column / 4 + 1) * 4 : column + 1;
    out.append(next - column, ' ');
    column = next;
  }
  // Tabs after the first other character are copied as they are.
  out.append(line.substr(i));
  return out;
}

std::vector<std::string> markdown_source_lines(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view line : cut(text, "\n")) {
    while (line.ends_with('\r')) line.remove_suffix(1);
    out.push_back(markdown_expand_leading_tabs(line));
  }
  return out;
}

std::vector<std::string> map_separated_pieces(std::string_view text, std::string_view separator,
                                              const std::function<std::string(std::string)>& piece) {
  std::vector<std::string> out;
  for (std::string_view p : cut(text, separator)) out.push_back(piece(std::string(p)));
  return out;
}

std::string replace_all_text(std::string_view text, std::string_view from, std::string_view to) {
  // An empty pattern matches everywhere with no length, so the loop below would never move past
  // it.
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t i = 0;
  while (true) {
    const std::size_t at = text.find(from, i);
    if (at == std::string_view::npos) break;
    out.append(text, i, at - i);
    out += to;
    // The search goes on in the source after the match, never in the inserted text, so replacing
    // "a" with "aa" ends.
    i = at + from.size();
  }
  out.append(text.substr(i));
  return out;
}

std::vector<std::string> latex_pdf_info_entries(std::span<const std::pair<std::string, std::string>> entries,
                                                const std::function<std::string(std::string_view)>& escape) {
  std::vector<std::string> out;
  for (const auto& [key, value] : entries) {
    const std::string_view v = word::trim_whitespace(value);
    if (v.empty()) continue;
    // Only the value goes through the escaper, and in its trimmed form; the key is written as
    // given.
    out.push_back(key + "={" + escape(v) + "}");
  }
  return out;
}

std::optional<float> parse_decimal_float(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  if (body.starts_with('+') || body.starts_with('-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  // These words are matched before the digit scan, which would refuse them for having no digit.
  if (ascii::iequal(body, "inf") || ascii::iequal(body, "infinity"))
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  if (ascii::iequal(body, "nan")) return std::numeric_limits<float>::quiet_NaN();
  // Digits with at most one point and at least one digit, then an exponent.
  std::size_t i = 0;
  std::size_t digits = 0;
  bool point = false;
  for (; i < body.size(); ++i) {
    if (is_digit(body[i])) ++digits;
    else if (body[i] == '.' && !point) point = true;
    else break;
  }
  // "5." and ".5" pass, while a lone point, an empty text or a second sign as in "+-5" ends here.
  if (digits == 0) return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < body.size() && (body[j] == '+' || body[j] == '-')) ++j;
    const std::size_t exp_start = j;
    while (j < body.size() && is_digit(body[j])) ++j;
    // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused as a whole
    // and not read as 1.
    if (j == exp_start) return std::nullopt;
    i = j;
  }
  if (i != body.size()) return std::nullopt;
  double value = 0;
  const auto r = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: infinity or zero, by the exponent.
    const std::size_t e = body.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (r.ec != std::errc() || r.ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  const float f = static_cast<float>(value);
  // The sign was taken off before parsing, since from_chars accepts no plus sign, and is put back
  // last; "-0" therefore gives negative zero.
  return negative ? -f : f;
}

std::vector<std::uint8_t> latex_unit_rgb_components(std::string_view text) {
  std::vector<std::uint8_t> out;
  for (std::string_view piece : cut(text, ",")) {
    const auto v = parse_decimal_float(word::trim_whitespace(piece));
    // An unreadable or infinite component is left out, not replaced by 0, so later components move
    // up and the list comes out shorter.
    if (!v || !std::isfinite(*v)) continue;
    const double unit = std::clamp(static_cast<double>(*v), 0.0, 1.0);
    // Rounding has to come before to_byte, which drops the fraction: 0.5 becomes 127.5, then 128,
    // where to_byte alone would give 127.
    out.push_back(to_byte(std::round(unit * 255.0)));
  }
  return out;
}

std::vector<std::uint8_t> latex_byte_rgb_components(std::string_view text) {
  std::vector<std::uint8_t> out;
  for (std::string_view piece : cut(text, ",")) {
    const auto v = parse_decimal_float(word::trim_whitespace(piece));
    if (!v) continue;
    // Infinity and NaN are kept here, unlike in the unit reader: "inf" gives 255 and "nan" gives
    // 0. A value such as 127.9 gives 127.
    out.push_back(to_byte(*v));
  }
  return out;
}

FlowBlocks clone_cell_blocks(const FlowCell& cell) {
  FlowBlocks out = clone_flow_blocks(cell.blocks);
  // Bold is set on the copies, so the source cell keeps its formats. Only paragraphs directly in
  // the cell and text runs directly in them are changed; other kinds of block or inline stay as
  // cloned.
  if (!cell.header) return out;
  for (FlowBlock& block : out) {
    if (FlowParagraph* p = block.paragraph()) {
      for (FlowInline& inl : p->inlines) {
        if (auto* t = std::get_if<FlowText>(&inl)) t->format.bold = true;
      }
    }
  }
  return out;
}

std::vector<word::Level> list_levels_from_templates(std::uint32_t first, std::uint32_t last,
                                                    std::span<const std::optional<bool>> ordered_by_level,
                                                    bool default_ordered, std::span<const word::Level> numbered,
                                                    std::span<const word::Level> bulleted,
                                                    std::span<const std::optional<std::uint32_t>> starts) {
  std::vector<word::Level> out;
  // With the end held to 9, a first index of 9 or more gives an empty list.
  last = std::min<std::uint32_t>(last, 9);
  for (std::uint32_t i = first; i < last; ++i) {
    const bool ordered =
        i < ordered_by_level.size() && ordered_by_level[i] ? *ordered_by_level[i] : default_ordered;
    const std::span<const word::Level> source = ordered ? numbered : bulleted;
    // Templates are taken by the level's own index, not by its distance from first: the range 2 to
    // 4 uses entries 2 and 3.
    word::Level level = i < source.size() ? source[i] : word::Level::default_decimal();
    if (ordered && i < starts.size() && starts[i]) level.start = *starts[i];
    out.push_back(std::move(level));
  }
  return out;
}

std::string leading_ascii_digits(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && is_digit(text[n])) ++n;
  return std::string(text.substr(0, n));
}

std::string clean_export_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto d = utf8::decode(text, i);
    const char32_t c = d.code;
    // Only a validly decoded character can be dropped. Malformed input is never dropped, whatever
    // code the decoder reports for it; it leaves a replacement character in the output instead.
    const bool drop = d.valid && (c == 0xFFFC || (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0C && c != 0x0E) ||
                                  (c >= 0x7F && c <= 0x9F));
    if (!drop) {
      if (d.valid) out.append(text, i, d.length);
      else utf8::append(out, utf8::kReplacement);
    }
    i += d.length;
  }
  return out;
}

std::string strip_object_replacement(std::string_view text) { return word::strip_object_markers(text); }

}  // namespace tavix::formats
