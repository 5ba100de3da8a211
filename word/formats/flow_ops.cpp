/*
 * Holds the shared helpers that read style values and gather flow content for the converters. A
 * colour text goes through parse_css_color, which tries hex digits, then rgb() or rgba() by way of
 * css_rgb_components, then the name table. The gathering functions walk their lists front to back
 * and build new ones; table texts pass a nesting count down to flow_blocks_plain_text. No state is
 * kept between calls.
 */
#include "word/formats/flow_ops.h"

#include <charconv>
#include <cmath>
#include <string>

#include "word/doc/text_filters.h"
#include "word/formats/detail/decimal_float.h"
#include "common/text/ascii.h"

namespace tavix::formats {

namespace {

// Out of float range: the nearest representable value.
std::optional<float> parse_css_number(std::string_view s) { return parse_decimal_float(s, OutOfRange::nearest); }

struct NamedColour {
  std::string_view name;
  Rgb rgb;
};
// Names stand in lower case because parse_css_color lowers its input and then compares exactly; an
// entry with a capital would never match.
constexpr NamedColour kCssColours[] = {
    {"red", {0xFF, 0, 0}},        {"yellow", {0xFF, 0xFF, 0}},     {"black", {0, 0, 0}},
    {"silver", {0xC0, 0xC0, 0xC0}}, {"white", {0xFF, 0xFF, 0xFF}},  {"maroon", {0x80, 0, 0}},
    {"green", {0, 0x80, 0}},      {"purple", {0x80, 0, 0x80}},     {"olive", {0x80, 0x80, 0}},
    {"orange", {0xFF, 0xA5, 0}},  {"lime", {0, 0xFF, 0}},          {"magenta", {0xFF, 0, 0xFF}},
    {"blue", {0, 0, 0xFF}},       {"fuchsia", {0xFF, 0, 0xFF}},    {"cyan", {0, 0xFF, 0xFF}},
    {"navy", {0, 0, 0x80}},       {"aqua", {0, 0xFF, 0xFF}},       {"teal", {0, 0x80, 0x80}},
    {"gray", {0x80, 0x80, 0x80}}, {"grey", {0x80, 0x80, 0x80}},
};

}  // namespace

bool is_monospace_font(std::string_view name) {
  const std::string s = ascii::lowered(name);
  for (std::string_view part : {"courier", "mono", "consolas", "menlo", "code"}) {
    if (s.find(part) != std::string::npos) return true;
  }
  // "monaco" does not hold "mono", so it needs a test of its own; here the whole name must match.
  return s == "monaco";
}

// A piece that does not parse is skipped, not set to 0, so the result may hold fewer than three
// bytes and later channels move up. Callers must check the size: "1,x,3" gives {1, 3}.
std::vector<std::uint8_t> css_rgb_components(std::string_view text) {
  std::vector<std::uint8_t> out;
  std::size_t start = 0;
  for (int piece = 0; piece < 3; ++piece) {
    // After the last piece `start` is size + 1, which ends the loop; `start` equal to size still
    // passes, so a trailing comma gives an empty piece.
    if (start > text.size()) break;
    const std::size_t comma = text.find(',', start);
    std::string_view p = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
    p = word::trim_whitespace(p);
    float value = 0;
    if (!p.empty() && p.back() == '%') {
      const auto n = parse_css_number(word::trim_whitespace(p.substr(0, p.size() - 1)));
      if (!n) continue;
      value = std::fmin(std::fmax(*n, 0.0f), 100.0f) * 2.55f;
      // std::fmax and std::fmin drop a NaN in favour of the other operand, so it is put back for
      // the test below, which turns it into 0.
      if (std::isnan(*n)) value = *n;
    } else {
      const auto n = parse_css_number(p);
      if (!n) continue;
      value = std::isnan(*n) ? *n : std::fmin(std::fmax(*n, 0.0f), 255.0f);
    }
    if (std::isnan(value)) {
      out.push_back(0);
      continue;
    }
    const float rounded = std::round(value);  // halves away from zero
    out.push_back(rounded <= 0 ? 0 : (rounded >= 255 ? 255 : static_cast<std::uint8_t>(rounded)));
  }
  return out;
}

std::optional<Rgb> parse_css_color(std::string_view text) {
  const std::string s = ascii::lowered(word::trim_whitespace(text));
  if (s.starts_with('#')) {
    if (s.size() == 4 && static_cast<unsigned char>(s[1]) < 0x80 && static_cast<unsigned char>(s[2]) < 0x80 &&
        static_cast<unsigned char>(s[3]) < 0x80) {
      std::uint8_t v[3];
      for (int i = 0; i < 3; ++i) {
        const int d = word::hex_digit_value(s[1 + i]);
        if (d < 0) return std::nullopt;
        // Times 17 doubles the hex digit: "a" is 10, and 10 * 17 = 170 = 0xAA.
        v[i] = static_cast<std::uint8_t>(d * 17);
      }
      return Rgb{v[0], v[1], v[2]};
    }
    const std::string_view hex = std::string_view(s).substr(1);
    if (hex.size() != 6) return std::nullopt;
    for (char c : hex) {
      if (word::hex_digit_value(c) < 0) return std::nullopt;
    }
    return Rgb::parse_hex(hex);
  }
  std::string_view rest;
  if (s.starts_with("rgba(")) rest = std::string_view(s).substr(5);
  else if (s.starts_with("rgb(")) rest = std::string_view(s).substr(4);
  if (s.starts_with("rgb(") || s.starts_with("rgba(")) {
    while (rest.ends_with(')')) rest.remove_suffix(1);
    const auto c = css_rgb_components(rest);
    // A skipped piece leaves fewer than three bytes, so the whole colour is refused; a fourth
    // piece, the alpha, is not looked at.
    if (c.size() != 3) return std::nullopt;
    return Rgb{c[0], c[1], c[2]};
  }
  for (const NamedColour& n : kCssColours) {
    if (n.name == s) return n.rgb;
  }
  return std::nullopt;
}

// Skips leading blanks and takes the word up to a blank or backslash, so " page \* X" gives
// "PAGE". The answer is a view of a literal and does not depend on the instruction's lifetime.
std::string_view page_field_keyword(std::string_view instruction) {
  std::size_t i = 0;
  while (i < instruction.size() && (instruction[i] == ' ' || instruction[i] == '\t')) ++i;
  std::size_t end = i;
  while (end < instruction.size() && instruction[end] != ' ' && instruction[end] != '\t' && instruction[end] != '\\')
    ++end;
  const std::string_view word = instruction.substr(i, end - i);
  const auto same = [&](std::string_view k) {
    if (word.size() != k.size()) return false;
    for (std::size_t j = 0; j < k.size(); ++j) {
      const char c = word[j] >= 'a' && word[j] <= 'z' ? static_cast<char>(word[j] - 'a' + 'A') : word[j];
      if (c != k[j]) return false;
    }
    return true;
  };
  if (same("PAGE")) return "PAGE";
  if (same("NUMPAGES")) return "NUMPAGES";
  return {};
}

// The result refers either to `inlines` or to `storage`, so both must outlive its use, and they
// must not be the same list, since `storage` is cleared before the walk.
const FlowInlines& normalize_inlines(const FlowInlines& inlines, FlowInlines& storage) {
  bool any_math = false;
  for (const FlowInline& i : inlines) any_math |= std::holds_alternative<FlowMath>(i);
  if (!any_math) return inlines;
  storage.clear();
  const FlowFormat plain;
  for (const FlowInline& i : inlines) {
    // push_text merges equal formats: unformatted "a", an equation "x" and unformatted "b" become
    // one run "axb".
    if (const auto* t = std::get_if<FlowText>(&i)) FlowParagraph::push_text(storage, t->text, t->format);
    else if (const auto* m = std::get_if<FlowMath>(&i)) FlowParagraph::push_text(storage, m->linear, plain);
    else storage.push_back(i);
  }
  return storage;
}

FlowBlocks flatten_without_tables(std::vector<FlowBlocks> lists) {
  FlowBlocks out;
  for (FlowBlocks& list : lists) {
    for (FlowBlock& b : list) {
      if (!b.table()) out.push_back(std::move(b));
    }
  }
  return out;
}

FlowBlocks table_cell_blocks(const std::vector<FlowRow>& rows) {
  FlowBlocks out;
  for (const FlowRow& row : rows) {
    for (const FlowCell& cell : row) out.insert(out.end(), cell.blocks.begin(), cell.blocks.end());
  }
  return out;
}

std::vector<std::string> paragraph_block_texts(const FlowBlocks& blocks) {
  std::vector<std::string> out;
  for (const FlowBlock& b : blocks) {
    if (const FlowParagraph* p = b.paragraph()) out.push_back(FlowParagraph::plain_text(p->inlines));
  }
  return out;
}

std::vector<std::string> table_cell_texts(const std::vector<FlowRow>& rows, std::size_t nesting) {
  // The cells' blocks stand one table deeper than the rows' table, hence + 1; the depth limit of
  // the plain text is measured by this count.
  return table_cell_texts(rows, [nesting](const FlowCell& cell) { return flow_blocks_plain_text(cell.blocks, nesting + 1); });
}

std::vector<std::string> table_cell_texts(const std::vector<FlowRow>& rows,
                                          const std::function<std::string(const FlowCell&)>& cell_text) {
  std::vector<std::string> out;
  for (const FlowRow& row : rows) {
    for (const FlowCell& cell : row) out.push_back(cell_text(cell));
  }
  return out;
}

std::vector<std::int32_t> positive_values(const std::vector<std::vector<std::int32_t>>& lists) {
  std::vector<std::int32_t> out;
  for (const auto& list : lists) {
    for (std::int32_t v : list) {
      if (v > 0) out.push_back(v);
    }
  }
  return out;
}

// The entries hold bare pointers, so the inlines they point to must still be alive and must not
// have moved.
FlowInlines copy_referenced_inlines(std::span<const WriterEntry> entries) {
  FlowInlines out;
  for (const WriterEntry& e : entries) {
    if (e.inline_) out.push_back(*e.inline_);
  }
  return out;
}

}  // namespace tavix::formats
