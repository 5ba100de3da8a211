// Paragraph text formatting: what the composite document's own paragraphs
// look like. A paragraph keeps one `CharFmt` per character and one style;
// these operations turn them into drawable runs, lay the runs out in rows
// with a caret position for every character, and tell the ribbon which
// format the selected characters share.
//
// Sizes are in pixels at the given zoom: points * 4/3 * zoom (96 per inch).
// Positions are character indices, as everywhere in the text blocks; the
// runs of a job cover byte ranges of its text.
//
// Pure functions with no toolkit: the glyph advances come from the caller
// (the toolkit's fonts when drawing, a fixed advance in tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/doc/text_block.h"
#include "src/paint/painter.h"

namespace tavix::text {

// 4/3 as the 32-bit float the pixel sizes are computed with.
inline constexpr float kPointsToPixels = 1.3333334f;

// The base look of a paragraph style; any style without its own row
// (NoSpacing) looks like Normal.
struct StyleLook {
  float size = 11;  // points
  doc::Colour colour = 0x1F242B;
  bool bold = false;
  bool italic = false;
};
StyleLook style_look(doc::ParaStyle style) noexcept;

enum class VAlign : uint8_t { Top, Centre, Bottom };

// The drawable format of one character.
struct TextFormat {
  paint::FontSpec font;  // size: the drawn size (smaller for super- and subscript)
  paint::Rgba colour;
  std::optional<paint::Rgba> background;
  float underline = 0;  // stroke widths; 0: none
  float strike = 0;
  float line_height = 0;  // the row height this character asks for
  VAlign valign = VAlign::Centre;
  friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

TextFormat char_text_format(doc::ParaStyle style, const doc::CharFmt& format, float line_spacing, float zoom);

struct TextRun {
  uint32_t start = 0;  // bytes of the job's text
  uint32_t end = 0;
  TextFormat format;
};

// A paragraph as runs of equal formats; an empty text has one empty run so
// an empty paragraph is as high as its font.
struct ParagraphJob {
  std::string text;
  std::vector<TextRun> runs;
  float wrap_width = 0;
  doc::ParaAlign align = doc::ParaAlign::Left;
};

ParagraphJob paragraph_text_job(std::string_view text, std::span<const doc::CharFmt> formats, doc::ParaStyle style,
                                float wrap_width, float line_spacing, doc::ParaAlign align, float zoom);

// The advances of `chars` drawn with `font`, written to `advances` (same length).
using GlyphAdvances = std::function<void(const paint::FontSpec& font, std::span<const char32_t> chars,
                                         std::span<float> advances)>;

// Half the font size per character: the advance of the recording painter.
void fixed_advances(const paint::FontSpec& font, std::span<const char32_t> chars, std::span<float> advances);

struct LaidRow {
  float top = 0;
  float height = 0;
  std::size_t first = 0;  // characters [first, end) sit on this row
  std::size_t end = 0;
};

// One character placed: its left edge, advance and row. The caret before
// character i stands at chars[i].x on its row; after the last character, at
// `end_x` on the last row.
struct LaidChar {
  float x = 0;
  float advance = 0;
  uint32_t row = 0;
  uint32_t byte = 0;  // where it starts in the text
  uint32_t run = 0;
};

struct ParagraphLayout {
  std::vector<LaidChar> chars;
  std::vector<LaidRow> rows;  // never empty
  float end_x = 0;
  float width = 0;  // the widest row
  float height = 0;
};

// Rows break after the last space that keeps a row within the wrap width; a
// word wider than the row is cut between characters. Justified rows other
// than the last widen their spaces.
ParagraphLayout layout_paragraph(const ParagraphJob& job, const GlyphAdvances& advances);

// The caret position (character index) nearest to the point, relative to the
// layout's top-left corner.
std::size_t caret_at(const ParagraphLayout& layout, float x, float y);
// The caret's row and left edge for caret position `pos`.
struct CaretPlace {
  uint32_t row = 0;
  float x = 0;
};
CaretPlace caret_place(const ParagraphLayout& layout, std::size_t pos);

// The format the characters start..end share (a caret: the character before
// it); none without formats or for an empty range.
std::optional<doc::CharFmt> common_char_format(std::span<const doc::CharFmt> formats, std::size_t start,
                                               std::size_t end);

// The list marker of a paragraph, advancing the page's list counters: "1.",
// "a.", "iv." by level for numbered items, "•", "◦", "▪" for bullets, and ""
// for any other paragraph (which empties the counters).
std::string list_marker(std::vector<uint64_t>& counters, doc::ParaStyle style, uint8_t level);

// n in lowercase Roman numerals ("" for 0).
std::string roman_lower(uint64_t n);

// Vertical space before and after a paragraph of the style, at the zoom,
// rounded to 1/32 pixel.
float space_before(doc::ParaStyle style, float zoom) noexcept;
float space_after(doc::ParaStyle style, float zoom) noexcept;
// Left indent of the paragraph's text.
float paragraph_indent(doc::ParaStyle style, uint8_t level, float zoom) noexcept;

}  // namespace tavix::text
