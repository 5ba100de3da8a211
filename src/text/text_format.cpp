/*
 * Paragraph text and its per-character formats become positioned characters and rows.
 * paragraph_text_job groups equal neighbouring formats into runs, with char_text_format resolving
 * each against the paragraph style; layout_paragraph then measures the runs, breaks rows and
 * places characters. caret_place and caret_at go between text positions and points in that layout,
 * so they need the layout of the current text. Apart from this path stand the shared format of a
 * selection, the spacing of styles and the list markers, whose counters the caller keeps from
 * paragraph to paragraph.
 */
#include "src/text/text_format.h"

#include <algorithm>
#include <cmath>

#include "common/text/utf8.h"
#include "src/fonts/face_font.h"

namespace tavix::text {

namespace {

// Multiples of 1/32 have an exact float form, so adding up ordinary spacings brings in no rounding
// error of its own.
float round_32nd(float v) noexcept { return std::round(v * 32.0f) / 32.0f; }

// The look table has eight rows, and a style numbered beyond them uses row 0. NoSpacing relies on
// this to get the normal look.
std::size_t style_row(doc::ParaStyle style) noexcept {
  const auto s = static_cast<std::size_t>(style);
  return s < 8 ? s : 0;
}

bool is_list(doc::ParaStyle s) noexcept { return s == doc::ParaStyle::Bullet || s == doc::ParaStyle::Numbered; }

}  // namespace

StyleLook style_look(doc::ParaStyle style) noexcept {
  // Rows stand in the numeric order of ParaStyle and hold size in points, colour, bold and italic.
  // Reordering the enum without this table would give styles each other's look.
  static constexpr StyleLook kLooks[8] = {
      {11, 0x1F242B, false, false}, {26, 0x171E2E, false, false}, {16, 0x2F5496, true, false},
      {13, 0x2F5496, true, false},  {12, 0x1F3763, true, false},  {11, 0x595959, false, true},
      {11, 0x1F242B, false, false}, {11, 0x1F242B, false, false},
  };
  return kLooks[style_row(style)];
}

TextFormat char_text_format(doc::ParaStyle style, const doc::CharFmt& format, float line_spacing, float zoom) {
  const StyleLook look = style_look(style);
  TextFormat out;
  const std::size_t family = format.font && *format.font < fonts::kFamilyCount ? *format.font : 0;
  // The style and the character are combined with "or", so a character format cannot switch off
  // the bold of a heading or the italic of a quote.
  const bool bold = look.bold || format.bold;
  const bool italic = look.italic || format.italic;
  const float s = (format.size ? static_cast<float>(*format.size) : look.size) * kPointsToPixels * zoom;
  const bool shifted = format.sup || format.sub;
  // With no face table (no fonts installed) the request itself is kept, so
  // the interface face can still be asked for bold and italic.
  out.font = fonts::face_font(fonts::ui_font_family(family, bold, italic), bold, italic, shifted ? 0.62f * s : s);
  out.colour = paint::opaque(format.color.value_or(look.colour));
  if (format.highlight) out.background = paint::opaque(*format.highlight);
  // The stroke follows the drawn size, so it is thinner on superscript, but not under one pixel: a
  // 9.09 pixel font would give 0.65 and gets 1.
  const float stroke = std::max(out.font.size / 14.0f, 1.0f);
  if (format.underline) out.underline = stroke;
  if (format.strike) out.strike = stroke;
  // NaN spacing (a damaged file) reads as single spacing.
  const float spacing = std::isnan(line_spacing) ? 1.0f : std::clamp(line_spacing, 0.8f, 4.0f);
  // The unreduced size is used here, so superscript and subscript keep the row as tall as the text
  // around them.
  out.line_height = s * 1.25f * spacing;
  // Superscript wins when both flags are set.
  out.valign = format.sup ? VAlign::Top : format.sub ? VAlign::Bottom : VAlign::Centre;
  return out;
}

// Formats are matched to characters by index, while the runs store byte offsets into the text, so
// the two counters below advance at different speeds. Surplus formats are ignored.
ParagraphJob paragraph_text_job(std::string_view text, std::span<const doc::CharFmt> formats, doc::ParaStyle style,
                                float wrap_width, float line_spacing, doc::ParaAlign align, float zoom) {
  ParagraphJob job;
  job.text = std::string(text);
  job.wrap_width = wrap_width;
  job.align = align;
  // This must stay a named local: the reference below and the run pointer may refer to it until
  // the function returns.
  const doc::CharFmt none{};
  const doc::CharFmt& last = formats.empty() ? none : formats.back();
  if (text.empty()) {
    // The zero-length run gives an empty paragraph a font and a line height to lay out with.
    job.runs.push_back({0, 0, char_text_format(style, last, line_spacing, zoom)});
    return job;
  }
  std::size_t pos = 0;
  std::size_t index = 0;
  const doc::CharFmt* current = nullptr;
  std::size_t run_start = 0;
  while (pos < text.size()) {
    const doc::CharFmt& f = index < formats.size() ? formats[index] : last;
    // Formats are compared by value, so equal neighbours join one run even though they are
    // separate elements.
    if (current == nullptr || !(f == *current)) {
      if (current != nullptr)
        job.runs.push_back({static_cast<uint32_t>(run_start), static_cast<uint32_t>(pos),
                            char_text_format(style, *current, line_spacing, zoom)});
      current = &f;
      run_start = pos;
    }
    // The loop relies on a decoded length of at least one byte to move on.
    pos += utf8::decode(text, pos).length;
    ++index;
  }
  // The loop closes a run only when the format changes, so the last one is closed here. The text
  // is not empty at this point, so a current format exists.
  job.runs.push_back({static_cast<uint32_t>(run_start), static_cast<uint32_t>(pos),
                      char_text_format(style, *current, line_spacing, zoom)});
  return job;
}

// Stands in for real font measuring with half the font size per character. It stops at the shorter
// of the two spans.
void fixed_advances(const paint::FontSpec& font, std::span<const char32_t> chars, std::span<float> advances) {
  for (std::size_t i = 0; i < chars.size() && i < advances.size(); ++i) advances[i] = font.size / 2;
}

// Works in three steps: measure the characters, choose the row ends, then place each row.
// Placement needs the finished row list, because justified text treats the last row differently.
ParagraphLayout layout_paragraph(const ParagraphJob& job, const GlyphAdvances& advances) {
  ParagraphLayout out;
  std::vector<char32_t> codes;
  std::vector<float> widths;
  codes.reserve(job.text.size());
  // Characters with their advances, run by run.
  for (uint32_t r = 0; r < job.runs.size(); ++r) {
    const TextRun& run = job.runs[r];
    const std::size_t first = out.chars.size();
    for (std::size_t pos = run.start; pos < run.end && pos < job.text.size();) {
      const utf8::Decoded d = utf8::decode(job.text, pos);
      codes.push_back(d.code);
      // This list and the code points grow together, so one index serves both in the steps below.
      // Position and row are zero until placement fills them in.
      out.chars.push_back({0, 0, 0, static_cast<uint32_t>(pos), r});
      pos += d.length;
    }
    // Widths start at zero, so with no measuring function the characters have no width and share
    // one row.
    widths.assign(out.chars.size() - first, 0.0f);
    if (!widths.empty() && advances)
      advances(run.format.font, std::span<const char32_t>(codes).subspan(first), widths);
    for (std::size_t i = 0; i < widths.size(); ++i) out.chars[first + i].advance = widths[i];
  }
  const std::size_t n = out.chars.size();
  // A width of zero or less means no wrapping, and the text stays on one row.
  const bool wrap = job.wrap_width > 0;
  // Break into rows.
  std::size_t start = 0;
  // The body runs once even with no characters, so a layout has at least one row. caret_place and
  // caret_at depend on that.
  do {
    float x = 0;
    std::size_t end = start;
    std::size_t last_space_end = 0;  // the row may end after this character
    while (end < n) {
      const float w = out.chars[end].advance;
      // A space does not cause a break and may hang past the edge. Requiring a character already
      // in the row keeps a very narrow width from producing empty rows without end.
      if (wrap && x + w > job.wrap_width && end > start && codes[end] != U' ') {
        // Goes back to just after the last space, if the row has one; otherwise the word is cut at
        // this character.
        if (last_space_end > start) end = last_space_end;
        break;
      }
      x += w;
      if (codes[end] == U' ') last_space_end = end + 1;
      ++end;
    }
    out.rows.push_back({0, 0, start, end});
    start = end;
  } while (start < n);
  // Row heights: the tallest line height among the row's characters (an
  // empty row takes the first run's).
  float top = 0;
  for (std::size_t r = 0; r < out.rows.size(); ++r) {
    LaidRow& row = out.rows[r];
    float h = 0;
    // An empty row occurs only when the paragraph has no characters.
    if (row.first == row.end) {
      h = job.runs.empty() ? 0 : job.runs.front().format.line_height;
    } else {
      for (std::size_t i = row.first; i < row.end; ++i)
        h = std::max(h, job.runs[out.chars[i].run].format.line_height);
    }
    row.top = top;
    row.height = h;
    top += h;
    // Horizontal placement.
    float used = 0;
    std::size_t spaces = 0;
    // Trailing spaces are left out of the used width, so right-aligned and centred text lines up
    // by its visible end.
    std::size_t trimmed_end = row.end;
    while (trimmed_end > row.first && codes[trimmed_end - 1] == U' ') --trimmed_end;
    for (std::size_t i = row.first; i < trimmed_end; ++i) {
      used += out.chars[i].advance;
      if (codes[i] == U' ') ++spaces;
    }
    float x = 0;
    float extra = 0;
    // Without wrapping there is no width to align in, so the room is zero and the alignments all
    // start at the left.
    const float room = wrap ? job.wrap_width - used : 0;
    const bool last_row = r + 1 == out.rows.size();
    switch (job.align) {
      case doc::ParaAlign::Center: x = std::max(0.0f, room / 2); break;
      case doc::ParaAlign::Right: x = std::max(0.0f, room); break;
      case doc::ParaAlign::Justify:
        // The spare width is shared among the inner spaces: 30 pixels over 3 spaces widens each by
        // 10. The last row and rows without an inner space stay at the left.
        if (!last_row && spaces > 0 && room > 0) extra = room / static_cast<float>(spaces);
        break;
      case doc::ParaAlign::Left: break;
    }
    for (std::size_t i = row.first; i < row.end; ++i) {
      out.chars[i].x = x;
      out.chars[i].row = static_cast<uint32_t>(r);
      x += out.chars[i].advance;
      if (i < trimmed_end && codes[i] == U' ') {
        // The space's own advance grows too, so caret_at finds the middle of the widened gap and
        // not of the original space.
        out.chars[i].advance += extra;
        x += extra;
      }
    }
    out.width = std::max(out.width, x);
    // Kept for the caret after the last character, which has no character of its own to take a
    // position from.
    if (last_row) out.end_x = x;
  }
  out.height = top;
  return out;
}

// The position counts characters, not bytes. Any position at or past the end gives the end of the
// last row.
CaretPlace caret_place(const ParagraphLayout& layout, std::size_t pos) {
  if (pos < layout.chars.size()) {
    const LaidChar& c = layout.chars[pos];
    // The caret between two rows belongs to the start of the later one.
    return {c.row, c.x};
  }
  return {static_cast<uint32_t>(layout.rows.size() - 1), layout.end_x};
}

std::size_t caret_at(const ParagraphLayout& layout, float x, float y) {
  // A point above the text falls in the first row and one below it in the last.
  std::size_t r = 0;
  while (r + 1 < layout.rows.size() && y >= layout.rows[r].top + layout.rows[r].height) ++r;
  const LaidRow& row = layout.rows[r];
  const bool last = r + 1 == layout.rows.size();
  for (std::size_t i = row.first; i < row.end; ++i) {
    const LaidChar& c = layout.chars[i];
    if (x < c.x + c.advance / 2) return i;
  }
  // Past the row's end: before the row's last character when the next row
  // continues the text, so the caret stays on this row.
  if (!last && row.end > row.first) return row.end - 1;
  return row.end;
}

std::optional<doc::CharFmt> common_char_format(std::span<const doc::CharFmt> formats, std::size_t start,
                                               std::size_t end) {
  const std::size_t n = formats.size();
  if (n == 0) return std::nullopt;
  // A bare caret takes the format of the character before it, or of the first character at
  // position 0. Positions past the end use the last one.
  if (start == end) return formats[std::min(start == 0 ? 0 : start - 1, n - 1)];
  // The ends may come in either order and are cut to the text, so a range wholly outside it is
  // empty and has no format.
  const std::size_t i = std::min(std::min(start, end), n);
  const std::size_t j = std::min(std::max(start, end), n);
  if (i >= j) return std::nullopt;
  doc::CharFmt out = formats[i];
  for (std::size_t k = i + 1; k < j; ++k) {
    const doc::CharFmt& f = formats[k];
    // A flag survives only if all the characters have it. An optional value is emptied at the
    // first difference and cannot come back, since a later set value differs from the empty one
    // too.
    out.bold = out.bold && f.bold;
    out.italic = out.italic && f.italic;
    out.underline = out.underline && f.underline;
    out.strike = out.strike && f.strike;
    out.sup = out.sup && f.sup;
    out.sub = out.sub && f.sub;
    if (out.color != f.color) out.color.reset();
    if (out.highlight != f.highlight) out.highlight.reset();
    if (out.size != f.size) out.size.reset();
    if (out.font != f.font) out.font.reset();
  }
  return out;
}

// Takes the largest value that still fits, over and over, and needs the table in falling order.
// The subtractive pairs are entries of their own: 1994 goes m, cm, xc, iv. Zero gives an empty
// text.
std::string roman_lower(uint64_t n) {
  static constexpr std::pair<uint64_t, std::string_view> kDigits[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::string out;
  // A counter past a few thousand would be a line of m's: a page never holds
  // that many items, but a bound keeps a damaged counter from eating memory.
  if (n > 100000) n = 100000;
  for (const auto& [value, digits] : kDigits)
    while (n >= value) {
      out += digits;
      n -= value;
    }
  return out;
}

// Call it once per paragraph, in document order, with the same counters, since a numbered call
// moves them on. Bullets leave the counters alone, so numbering goes on after them, while other
// styles clear them and the next list starts at 1.
std::string list_marker(std::vector<uint64_t>& counters, doc::ParaStyle style, uint8_t level) {
  if (style == doc::ParaStyle::Bullet) {
    static constexpr std::string_view kBullets[] = {"•", "◦", "▪"};
    return std::string(kBullets[level % 3]);
  }
  if (style != doc::ParaStyle::Numbered) {
    counters.clear();
    return {};
  }
  // Resizing drops the counters of deeper levels, so a sublist restarts under its next parent, and
  // opens skipped levels at 0. With counters 1, 2, 1, an item at level 0 leaves only the first and
  // makes it 2.
  counters.resize(static_cast<std::size_t>(level) + 1, 0);
  const uint64_t n = ++counters[level];
  std::string out;
  switch (level % 3) {
    case 0: out = std::to_string(n); break;
    // Only one letter is used: item 26 is z and item 27 is a again.
    case 1: out.push_back(static_cast<char>('a' + (n - 1) % 26)); break;
    default: out = roman_lower(n); break;
  }
  out.push_back('.');
  return out;
}

float space_before(doc::ParaStyle style, float zoom) noexcept {
  // Nine entries, unlike the eight looks: the last is the no-spacing style. Rounding comes after
  // the zoom, so the result lies on the 1/32 grid at any scale.
  static constexpr float kBefore[] = {0, 0, 14, 10, 8, 0, 0, 0, 0};
  const auto s = static_cast<std::size_t>(style);
  return round_32nd((s < 9 ? kBefore[s] : 0) * zoom);
}

float space_after(doc::ParaStyle style, float zoom) noexcept {
  // The no-spacing style is the normal look with no space after it.
  static constexpr float kAfter[] = {8, 10, 6, 4, 4, 8, 3, 3, 0};
  const auto s = static_cast<std::size_t>(style);
  return round_32nd((s < 9 ? kAfter[s] : 8) * zoom);
}

float paragraph_indent(doc::ParaStyle style, uint8_t level, float zoom) noexcept {
  // List and quote styles add their own offset to the level's 36. Unlike the spacings, the scaled
  // result is not rounded.
  float in = 36.0f * static_cast<float>(level);
  if (is_list(style)) in += 24;
  if (style == doc::ParaStyle::Quote) in += 16;
  return in * zoom;
}

}  // namespace tavix::text
