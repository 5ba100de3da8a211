// Page setup of one section: page size, margins, columns, header and footer
// references, page and line numbering, the document grid and note settings.
// The paragraph that ends a section owns its record. Lengths are points.
#pragma once

#include "word/doc/number_format.h"
#include "word/doc/para_props.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tavix::word {

// Here and below, the names stand in the order of the enumerators. Keep both lists in step when
// adding a value.
enum class SectionStart : std::uint8_t { NextPage, Continuous, EvenPage, OddPage, NextColumn };
TAVIX_WORD_ENUM_NAMES(SectionStart, "nextPage", "continuous", "evenPage", "oddPage", "nextColumn");
enum class PageVAlign : std::uint8_t { Top, Center, Justify, Bottom };
TAVIX_WORD_ENUM_NAMES(PageVAlign, "top", "center", "justify", "bottom");
enum class TextDirection : std::uint8_t { Horizontal, Down, Up };
TAVIX_WORD_ENUM_NAMES(TextDirection, "horizontal", "down", "up");
// Returns a plain value, so a caller cannot tell an unknown name from a horizontal one. Several
// names share a direction, so the original spelling cannot be recovered from the result.
TextDirection text_direction_from_docx_name(std::string_view s);
enum class NotePos : std::uint8_t { PageBottom, BeneathText, SectEnd, DocEnd };
TAVIX_WORD_ENUM_NAMES(NotePos, "pageBottom", "beneathText", "sectEnd", "docEnd");
enum class NoteRestart : std::uint8_t { Continuous, EachSect, EachPage };
TAVIX_WORD_ENUM_NAMES(NoteRestart, "continuous", "eachSect", "eachPage");
enum class LineNumberRestart : std::uint8_t { Page, Section, Continuous };
TAVIX_WORD_ENUM_NAMES(LineNumberRestart, "page", "section", "continuous");
// Default counts as no grid in has_grid, and only LinesAndChars and SnapToChars yield a character
// pitch.
enum class DocGridType : std::uint8_t { Default, Lines, LinesAndChars, SnapToChars };
TAVIX_WORD_ENUM_NAMES(DocGridType, "default", "lines", "linesAndChars", "snapToChars");

// Holds the values as given. column_boxes limits count to 1..45 and ignores widths when its length
// differs from that limited count.
struct Columns {
  std::uint32_t count = 1;
  // The gap between equal columns; explicit widths bring their own gaps. A negative value is
  // treated as 0 when the boxes are computed.
  float space = 36;
  bool separator = false;
  std::vector<std::pair<float, float>> widths;  // (width, space after)
  friend bool operator==(const Columns&, const Columns&) = default;
};

// An unset entry is open to inherit_headers, while a set one is kept, so clearing an entry makes
// it inherit again.
struct HeaderSet {
  std::optional<std::uint32_t> default_;
  std::optional<std::uint32_t> first;
  std::optional<std::uint32_t> even;
  friend bool operator==(const HeaderSet&, const HeaderSet&) = default;
  // Unsets each entry whose part id is listed.
  void forget_parts(std::span<const std::uint32_t> ids);
};

struct LineNumbering {
  std::uint32_t count_by = 1;
  std::uint32_t start = 1;
  float distance = 0;
  LineNumberRestart restart = LineNumberRestart::Page;
  friend bool operator==(const LineNumbering&, const LineNumbering&) = default;
};

// line_pitch and char_space may hold any value. Use the methods, which clamp, when a length is
// needed for layout.
struct DocGrid {
  DocGridType type = DocGridType::Default;
  float line_pitch = 18;
  // Added to the base font size and may be negative: -4096 on base 12 gives a pitch of 11 points.
  std::int32_t char_space = 0;  // 1/4096 pt
  friend bool operator==(const DocGrid&, const DocGrid&) = default;

  float line_pitch_clamped() const;
  float char_pitch(float base_size) const;
  static std::int32_t char_space_for(float pitch, float base_size);
};

// The fields are optional so that a setting nobody gave stays distinct from one given explicitly.
struct NoteProps {
  std::optional<NotePos> pos;
  std::optional<NumFormat> num_fmt;
  std::optional<std::uint32_t> num_start;
  std::optional<NoteRestart> num_restart;
  friend bool operator==(const NoteProps&, const NoteProps&) = default;
  // Must test every field. A field added above but not here would let a record that sets only that
  // field pass as unset.
  bool is_unset() const { return !pos && !num_fmt && !num_start && !num_restart; }
};

// The default page is 8.5 by 11 inches with one-inch margins, at 72 points to the inch.
struct SectionProps {
  SectionStart start = SectionStart::NextPage;
  float page_w = 612;
  float page_h = 792;
  // The layout methods do not consult this flag; they take page_w and page_h as stored, so setting
  // it alone does not turn the page.
  bool landscape = false;
  float margin_top = 72;
  float margin_bottom = 72;
  float margin_left = 72;
  float margin_right = 72;
  float header = 36;
  float footer = 36;
  float gutter = 0;
  Columns columns;
  HeaderSet headers;
  HeaderSet footers;
  bool title_page = false;
  std::optional<std::uint32_t> page_num_start;
  NumFormat page_num_format = NumFormat::Decimal;
  bool page_num_set = false;
  std::optional<LineNumbering> line_numbers;
  PageVAlign valign = PageVAlign::Top;
  std::optional<bool> form_prot;
  std::optional<Borders> page_borders;
  bool rtl = false;
  TextDirection text_direction = TextDirection::Horizontal;
  bool text_direction_set = false;
  // Boxed because SectionProps is still incomplete here, and a record cannot contain itself by
  // value.
  Boxed<PropChange<SectionProps>> fmt_change;  // empty: unset
  // A grid of type Default is not the same as no grid: grid_lines_per_page and grid_chars_per_line
  // still use its line_pitch and char_space.
  std::optional<DocGrid> doc_grid;
  NoteProps footnote_pr;
  NoteProps endnote_pr;

  friend bool operator==(const SectionProps&, const SectionProps&) = default;

  // Text columns as (offset from the left margin, width).
  std::vector<std::pair<float, float>> column_boxes() const;
  bool has_grid() const;
  std::optional<float> grid_char_pitch(float base_size) const;
  std::uint32_t grid_chars_per_line(float base_size) const;
  std::uint32_t grid_lines_per_page() const;
  // Unset header/footer references take the other record's values.
  void inherit_headers(const SectionProps& other);
};

// The enum's own names double as the docx names in this lookup and the next, so renaming an entry
// in those name lists also changes which input is recognised.
inline std::optional<NotePos> note_pos_from_docx_name(std::string_view s) {
  return enum_from_name<NotePos>(s);
}
inline std::optional<NoteRestart> note_restart_from_docx_name(std::string_view s) {
  return enum_from_name<NoteRestart>(s);
}
inline std::optional<DocGridType> doc_grid_type_from_name(std::string_view s) {
  return enum_from_name<DocGridType>(s);
}

}  // namespace tavix::word
