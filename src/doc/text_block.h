// Text blocks: one paragraph of UTF-8 text with one character format per
// character, and the process-wide block identifiers.
//
// Invariant kept by every operation here: `formats` holds exactly one
// `CharFmt` per character of `text` once the block was made by `paragraph`
// or aligned by `fill_formats` (the operations keep an aligned block
// aligned). Positions are character indices, never byte offsets.
//
// A character is a Unicode scalar value. Text that enters through an
// operation is made well-formed first: each byte that starts no well-formed
// character becomes one U+FFFD. One replacement per byte keeps the character
// count that `utf8::count` gives, so formats stay aligned. The block's own
// text is repaired the same way before each edit, because a broken byte left
// in place could fuse with bytes brought next to it by a deletion or a join
// ("\xE2" + "\x82\xAC" is one character, not three) and silently shift every
// later format.
//
// The records are plain data with no tie to the spreadsheet engine, so the
// composite document can hold them in its block union and copy them into
// undo snapshots.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/utf8.h"
#include "common/json/enum_names.h"

namespace tavix::doc {

// A colour as the drawing code packs it; stored and compared only.
using Colour = uint32_t;

// The next block identifier: 1 for the first call in the process, then one
// more per call, from any thread. Never 0 and never repeated.
uint64_t next_block_id() noexcept;

// The format of one character; every field defaults to none or false.
struct CharFmt {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  std::optional<Colour> color;
  std::optional<Colour> highlight;
  std::optional<uint8_t> size;  // points
  std::optional<uint8_t> font;  // family number, read by the paragraph editor
  bool sup = false;
  bool sub = false;

  // The file writer merges runs of equal formats, so equality is field-wise.
  bool operator==(const CharFmt&) const = default;
};

enum class ParaStyle : uint8_t { Normal, Title, Heading1, Heading2, Heading3, Quote, Bullet, Numbered, NoSpacing };
enum class ParaAlign : uint8_t { Left, Center, Right, Justify };
enum class ParaBorder : uint8_t { None, Bottom, Top, TopBottom, Box };

}  // namespace tavix::doc

// The stored names, which the file and the exports spell.
namespace tavix {
template <>
struct EnumNames<doc::ParaStyle> {
  static constexpr std::array<std::string_view, 9> names = {
      "Normal", "Title", "Heading1", "Heading2", "Heading3", "Quote", "Bullet", "Numbered", "NoSpacing"};
};
template <>
struct EnumNames<doc::ParaAlign> {
  static constexpr std::array<std::string_view, 4> names = {"Left", "Center", "Right", "Justify"};
};
template <>
struct EnumNames<doc::ParaBorder> {
  static constexpr std::array<std::string_view, 5> names = {"None", "Bottom", "Top", "TopBottom", "Box"};
};
}  // namespace tavix

namespace tavix::doc {

std::string_view para_style_name(ParaStyle s) noexcept;
std::string_view para_align_name(ParaAlign a) noexcept;
std::string_view para_border_name(ParaBorder b) noexcept;

// The paragraph look as the file stores it in one record.
struct ParaFmt {
  std::optional<Colour> shade;
  float line = 1.0f;
  ParaBorder border = ParaBorder::None;

  bool operator==(const ParaFmt&) const = default;
};

// A change the font group applies to a span of characters.
struct CharFmtChange {
  enum class Kind : uint8_t {
    Bold, Italic, Underline, Strike, Color, Highlight, Size, StepSize, Font, Clear, Superscript, Subscript
  };
  Kind kind = Kind::Clear;
  std::optional<Colour> colour;  // Color, Highlight: none removes it
  uint8_t value = 0;             // Size, Font
  bool grow = false;             // StepSize

  static CharFmtChange bold() { return {Kind::Bold}; }
  static CharFmtChange italic() { return {Kind::Italic}; }
  static CharFmtChange underline() { return {Kind::Underline}; }
  static CharFmtChange strike() { return {Kind::Strike}; }
  static CharFmtChange color(std::optional<Colour> c) { return {Kind::Color, c}; }
  static CharFmtChange highlight(std::optional<Colour> c) { return {Kind::Highlight, c}; }
  static CharFmtChange size(uint8_t n) { return {Kind::Size, std::nullopt, n}; }
  static CharFmtChange step_size(bool grow_) { return {Kind::StepSize, std::nullopt, 0, grow_}; }
  static CharFmtChange font(uint8_t n) { return {Kind::Font, std::nullopt, n}; }
  static CharFmtChange clear() { return {Kind::Clear}; }
  static CharFmtChange superscript() { return {Kind::Superscript}; }
  static CharFmtChange subscript() { return {Kind::Subscript}; }
};

// What the caller knows about the span when it applies a change.
struct CharFmtState {
  // The toggled attribute is already set on every character of the span.
  bool already_set = false;
  // The size a character without its own size is drawn at (size step).
  float default_size = 11.0f;
};

// The standard size strictly above (grow) or below the given one, among
// 8 9 10 11 12 14 16 18 20 22 24 28 36 48 60 72; 72 past the top, 8 past
// the bottom. Sizes within 0.01 of a standard size count as that size.
float next_font_size(bool grow, float size) noexcept;

// The formats for positions [start, end) of a paragraph whose per-character
// list is `formats`: each position's own format while the list reaches it,
// past its end the list's last format, and the default format for an empty
// list. Text inserted or replaced in a paragraph takes its formats so.
std::vector<CharFmt> extend_char_formats(std::span<const CharFmt> formats, std::size_t start, std::size_t end);

// One paragraph.
struct TextBlock {
  std::string text;              // without a line end
  std::vector<CharFmt> formats;  // one per character of text
  std::optional<Colour> shade;
  float line = 1.0f;
  ParaBorder border = ParaBorder::None;
  // A block made any way other than by copying gets a fresh identifier;
  // copies (undo snapshots) keep it, so the block is the same block.
  uint64_t id = next_block_id();
  ParaAlign align = ParaAlign::Left;
  ParaStyle kind = ParaStyle::Normal;
  uint8_t indent = 0;

  // A new block: the text, one default format per character, default look.
  static TextBlock paragraph(std::string_view text);

  ParaFmt para_fmt() const { return {shade, line, border}; }
  void set_para_fmt(const ParaFmt& f);

  // Number of characters of text.
  std::size_t char_count() const noexcept;

  // Replaces the characters [start, end) with `inserted`; each new character
  // takes the format found at start (else the last one, else the default).
  // An index past the end means the end; an end before start means start.
  void replace_range(std::size_t start, std::size_t end, std::string_view inserted);

  // Appends text; each appended character gets a copy of `format`.
  void push_text(std::string_view appended, const CharFmt& format);

  // Appends another block's text and formats (joining two paragraphs).
  void append(TextBlock&& other);

  // Makes the format list exactly one per character (padding with the last
  // format, or the default) and returns the character count.
  std::size_t fill_formats();

  // Cuts the block at character `at` and returns the tail as a new block
  // with a new identifier and the same look; a tail of a heading, title or
  // no-spacing paragraph is Normal, one of a quote or list item keeps its kind.
  TextBlock split_off(std::size_t at);

  // Applies `change` to the formats [start, end) (capped at the list length).
  void apply_char_format(std::size_t start, std::size_t end, const CharFmtChange& change,
                         const CharFmtState& state);

  bool operator==(const TextBlock&) const = default;
};

// Calls `each(format, run)` for the runs of equal formats of the block's
// text, in order; characters past the format list have the default format.
// The exports write one run element per call.
template <class Each>
void for_each_format_run(const TextBlock& block, Each&& each) {
  static const CharFmt kPlain;
  const std::string_view s = block.text;
  auto format_at = [&](std::size_t i) -> const CharFmt& {
    return i < block.formats.size() ? block.formats[i] : kPlain;
  };
  std::size_t pos = 0;
  std::size_t index = 0;
  while (pos < s.size()) {
    const CharFmt& format = format_at(index);
    const std::size_t start = pos;
    do {
      pos += utf8::decode(s, pos).length;
      ++index;
    } while (pos < s.size() && format_at(index) == format);
    each(format, s.substr(start, pos - start));
  }
}

// The format list for `new_text` after a free edit of `old_text`: the
// common leading and trailing characters keep their old formats, the
// characters in between take `pending` when given, else the format before
// the edit (else the first old format, else the default).
std::vector<CharFmt> reconcile_formats(std::string_view old_text, std::string_view new_text,
                                       const std::vector<CharFmt>& old_formats,
                                       const std::optional<CharFmt>& pending);

// `s` with each byte that starts no well-formed character replaced by U+FFFD.
std::string make_well_formed(std::string_view s);

}  // namespace tavix::doc
