// The flow model: the one intermediate document of the secondary converters
// (plain text, HTML, Markdown, RTF and the later ones). A reader parses its
// input into a `FlowDocument` and hands it to `document_from_flow`
// (flow_convert.h); a writer takes a `FlowDocument` from `flow_from_document`
// and walks it. No converter reads or writes `word::Document` itself, and no
// reader calls a writer.
//
// The model is a flat flow of blocks: paragraphs of inlines (formatted text,
// pictures, bookmarks, graphic placeholders, equations) and tables whose
// cells hold further blocks. Every record owns its members and copies deeply,
// with one exception: picture bytes are an immutable buffer shared through an
// atomic count (the document's media store hands its buffers in unchanged).
// A few records of the document model (`Borders`, `LineSpacing`,
// `SectionProps`, `Align`, `Rgb`) are reused as they are, so both
// conversions carry them across untranslated.
//
// Nothing here fails on well-formed records: spans, row spans and levels out
// of range are clamped where they are used (see each field).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "word/doc/char_props.h"
#include "word/doc/document.h"
#include "word/doc/number_format.h"
#include "word/doc/para_props.h"
#include "word/doc/section_props.h"

namespace tavix::formats {

using word::Align;
using word::Borders;
using word::LineSpacing;
using word::Rgb;
using word::SectionProps;

// Shared, immutable picture bytes (the document model's own media handle).
using PictureBytes = word::MediaBytes;

struct FlowRevision {
  std::string author;
  std::string date;
  std::optional<std::uint32_t> id;  // the document revision's index on export
  friend bool operator==(const FlowRevision&, const FlowRevision&) = default;
};

struct FlowFormat;
// An owned (revision, earlier format) pair; copies deeply.
struct FlowFormatChange;

struct FlowFormat {
  std::optional<std::string> link;
  // The instruction of the page field (PAGE, NUMPAGES) whose stored result
  // the text is: writers put the field back around it.
  std::optional<std::string> field;
  std::optional<std::string> font;
  std::optional<FlowRevision> insertion;
  std::optional<FlowRevision> deletion;
  std::optional<float> size;  // points
  std::unique_ptr<FlowFormatChange> format_change;
  std::optional<Rgb> color;
  std::optional<Rgb> background;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool code = false;
  bool superscript = false;
  bool subscript = false;
  bool small_caps = false;

  FlowFormat() = default;
  FlowFormat(const FlowFormat& o);
  FlowFormat(FlowFormat&&) noexcept = default;
  FlowFormat& operator=(const FlowFormat& o);
  FlowFormat& operator=(FlowFormat&&) noexcept = default;
  ~FlowFormat();
  // Every field equal; sizes as floats (a NaN size is never equal), the
  // format change compared recursively. Decides whether text runs merge.
  friend bool operator==(const FlowFormat& a, const FlowFormat& b);
};

struct FlowFormatChange {
  FlowRevision revision;
  FlowFormat earlier;
  friend bool operator==(const FlowFormatChange&, const FlowFormatChange&) = default;
};

struct FlowText {
  std::string text;
  FlowFormat format;
  friend bool operator==(const FlowText&, const FlowText&) = default;
};
struct FlowPicture {
  std::string format;  // file-type word: "png", "jpeg", ...
  std::string alt;
  PictureBytes data;   // shared, never copied
  float width = 0;     // points
  float height = 0;
  // A floating picture's place beside the text (anchored to its paragraph
  // or a character of it); none: the picture stands in the line.
  std::optional<word::Float> anchor;
  friend bool operator==(const FlowPicture& a, const FlowPicture& b) {
    const bool same_bytes = a.data == b.data || (a.data && b.data && *a.data == *b.data);
    return a.format == b.format && a.alt == b.alt && same_bytes && a.width == b.width && a.height == b.height &&
           a.anchor == b.anchor;
  }
};
struct FlowBookmark {
  std::string name;
  friend bool operator==(const FlowBookmark&, const FlowBookmark&) = default;
};
struct FlowGraphicText {
  std::string alt;
  friend bool operator==(const FlowGraphicText&, const FlowGraphicText&) = default;
};
struct FlowMath {
  std::string linear;
  bool display = false;
  friend bool operator==(const FlowMath&, const FlowMath&) = default;
};

struct FlowBlock;
using FlowBlocks = std::vector<FlowBlock>;

// A footnote or endnote at its reference mark, with the note's own text.
// The mark is numbered automatically; the text owns its blocks and copies
// deeply.
struct FlowNote {
  bool endnote = false;
  std::unique_ptr<FlowBlocks> blocks;  // never null once made by `make`

  static FlowNote make(bool endnote, FlowBlocks blocks);
  FlowNote() = default;
  FlowNote(const FlowNote& o);
  FlowNote(FlowNote&&) noexcept = default;
  FlowNote& operator=(const FlowNote& o);
  FlowNote& operator=(FlowNote&&) noexcept = default;
  ~FlowNote();
  const FlowBlocks& body() const;
  friend bool operator==(const FlowNote& a, const FlowNote& b);
};

// Where the range of comment `id` (an entry of `FlowDocument::comments`)
// starts or ends. A comment without a start marks a point at its end.
struct FlowCommentMark {
  std::uint32_t id = 0;
  bool end = false;
  friend bool operator==(const FlowCommentMark&, const FlowCommentMark&) = default;
};

using FlowInline =
    std::variant<FlowText, FlowPicture, FlowBookmark, FlowGraphicText, FlowMath, FlowNote, FlowCommentMark>;
using FlowInlines = std::vector<FlowInline>;

enum class FlowParagraphKind : std::uint8_t { Normal, Heading, Title, Quote, Code, Rule };

struct FlowList {
  std::uint32_t start = 1;
  std::uint8_t level = 0;  // above 8 counts as 8 where levels are counted
  bool ordered = false;
  // An ordered list's number form when the source states one (an HTML or
  // Markdown list counts 1, 2, 3 at every depth): decimal, lower or upper
  // letters, lower or upper roman. None: by level, decimal, letters, roman.
  std::optional<word::NumFormat> format;
  // The item counts from `start` again though it follows an item of its
  // level (a second list right after another); `start` is otherwise the
  // first number of the item's run of its level.
  bool restart = false;
  // The rest of the item before it, after a page break inside that item:
  // the same item, not counted again and shown without its marker.
  bool continued = false;
  friend bool operator==(const FlowList&, const FlowList&) = default;
};

struct FlowParagraph;
struct FlowParagraphChange;

struct FlowParagraph {
  FlowInlines inlines;
  std::optional<float> space_before;
  std::optional<float> space_after;
  std::optional<float> indent_left;
  std::optional<float> indent_right;
  std::optional<float> indent_first;
  std::optional<LineSpacing> line_spacing;
  std::optional<FlowList> list;
  std::optional<Borders> borders;
  std::optional<SectionProps> section;  // set when the paragraph ends a section
  std::optional<FlowRevision> mark_insert;
  std::optional<FlowRevision> mark_delete;
  std::unique_ptr<FlowParagraphChange> props_change;
  FlowParagraphKind kind = FlowParagraphKind::Normal;
  std::uint8_t heading_level = 0;  // kind Heading: 0 counts as 1, above 6 as 6
  bool page_break_before = false;
  bool keep_with_next = false;
  std::optional<Align> align;

  FlowParagraph() = default;
  FlowParagraph(const FlowParagraph& o);
  FlowParagraph(FlowParagraph&&) noexcept = default;
  FlowParagraph& operator=(const FlowParagraph& o);
  FlowParagraph& operator=(FlowParagraph&&) noexcept = default;
  ~FlowParagraph();
  friend bool operator==(const FlowParagraph& a, const FlowParagraph& b);

  // Appends text in `format`, merged into the last inline when that is a
  // text run of an equal format; an empty text changes nothing.
  static void push_text(FlowInlines& inlines, std::string_view text, const FlowFormat& format);
  // Removes the characters of `lead` from the start and of `trail` from the
  // end, across text inlines; a non-text inline ends the trimming there.
  static void trim_edges(FlowInlines& inlines, std::u32string_view lead, std::u32string_view trail);
  // The texts and the equations' linear texts, nothing between them.
  static std::string plain_text(const FlowInlines& inlines);
  // As plain_text, with runs in a known symbol font mapped to Unicode.
  static std::string symbol_mapped_text(const FlowInlines& inlines);
};

struct FlowParagraphChange {
  FlowRevision revision;
  FlowParagraph earlier;  // its inlines play no part
  friend bool operator==(const FlowParagraphChange&, const FlowParagraphChange&) = default;
};

struct FlowCell {
  FlowBlocks blocks;
  std::optional<Borders> borders;
  std::optional<Rgb> shading;
  std::uint32_t colspan = 1;  // 0 counts as 1, above 63 as 63
  std::uint32_t rowspan = 1;  // 0 counts as 1, above 1000 as 1000
  bool continuation = false;  // covered by a cell above that spans rows
  bool header = false;
  friend bool operator==(const FlowCell&, const FlowCell&) = default;
};

using FlowRow = std::vector<FlowCell>;

struct FlowTable {
  std::vector<FlowRow> rows;
  std::vector<float> widths;  // points; used only when it matches the grid
  bool no_borders = false;
  friend bool operator==(const FlowTable&, const FlowTable&) = default;

  // Turns row spans into explicit covered cells below the spanning cell.
  // At most 131,072 placeholders in all, none into a row of 64 cells.
  static void expand_row_spans(std::vector<FlowRow>& rows);
  // For rows whose covered cells stand one a column (ODF's covered cells):
  // a covered cell under a cell that spans rows and columns takes its
  // column span, and the covered cells beside it under the same cell go.
  static void join_covered_cells(std::vector<FlowRow>& rows);
};

struct FlowBlock {
  std::variant<FlowParagraph, FlowTable> value;
  FlowBlock() = default;
  FlowBlock(FlowParagraph p) : value(std::move(p)) {}  // NOLINT: a paragraph is a block
  FlowBlock(FlowTable t) : value(std::move(t)) {}      // NOLINT
  FlowParagraph* paragraph() { return std::get_if<FlowParagraph>(&value); }
  const FlowParagraph* paragraph() const { return std::get_if<FlowParagraph>(&value); }
  FlowTable* table() { return std::get_if<FlowTable>(&value); }
  const FlowTable* table() const { return std::get_if<FlowTable>(&value); }
  friend bool operator==(const FlowBlock&, const FlowBlock&) = default;
};

// A comment: its author, initials and date as the source gives them, the
// comment it answers, and its text.
struct FlowComment {
  std::uint32_t id = 0;
  std::string author;
  std::string initials;
  std::string date;
  std::optional<std::uint32_t> parent;  // the id of the comment it replies to
  FlowBlocks blocks;
  friend bool operator==(const FlowComment&, const FlowComment&) = default;
};

struct FlowDocument {
  FlowBlocks blocks;
  std::vector<FlowComment> comments;  // by id, as the marks name them
  std::string title;
  std::string author;  // the document's creator
  std::string subject;
  std::string keywords;
  std::string description;
  std::string created;
  friend bool operator==(const FlowDocument&, const FlowDocument&) = default;
};

inline constexpr std::uint32_t kFlowMaxColspan = word::TABLE_MAX_COLUMNS;
inline constexpr std::uint32_t kFlowMaxRowspan = 1000;
inline constexpr std::uint32_t kFlowMaxPlaceholders = 131072;
inline constexpr std::size_t kFlowMaxRowCells = 64;

inline std::uint32_t effective_colspan(std::uint32_t colspan) {
  return colspan == 0 ? 1 : (colspan > kFlowMaxColspan ? kFlowMaxColspan : colspan);
}

// Tables within tables that the plain text walks into; deeper ones give no
// text.
inline constexpr std::size_t kFlowMaxPlainTextNesting = 256;

// Paragraphs joined by "\n"; a table gives its cells' texts
// (`table_cell_texts`) joined by " ", row after row. `nesting`: the tables
// the blocks already stand in.
std::string flow_blocks_plain_text(const FlowBlocks& blocks, std::size_t nesting = 0);

// "code", "sourcecode", "plaintext", "codeblock" or anything holding
// "preformatted", after lower-casing ASCII and dropping " ", "-", "_".
bool is_code_style_name(std::string_view name);

// The numbering state that one walk's list labels share.
struct FlowListCounters {
  std::array<std::uint32_t, 9> counters{};
  std::array<bool, 9> ordered{};
};

// The label of the next item: "1.", "a.", "iv." by level mod 3 for ordered
// items, "•", "◦", "▪" for bullets; deeper levels restart.
std::string list_marker_text(FlowListCounters& counters, const FlowList& list);
// The number the next item shows, counted as list_marker_text counts it.
std::uint32_t next_list_number(FlowListCounters& counters, const FlowList& list);
// The number form of an ordered item: its own, else by level mod 3.
word::NumFormat list_number_format(const FlowList& list);

// For list items whose `start` holds the number the item shows (a reader or
// a document that counts its lists itself): gives every item the `start`
// and `restart` with which list_marker_text shows that number, one walk per
// block list (a table, a paragraph outside lists or a level-0 item of the
// other kind ends a walk, as the writers' list runs end). Cells are walks of
// their own.
void set_list_starts_from_numbers(FlowBlocks& blocks);

// The number form a list level states, none when it is the form by level
// (decimal, letters, roman) or not a form the flow keeps.
std::optional<word::NumFormat> flow_level_format(word::NumFormat format, std::uint8_t level);

// Width and height in pixels from a PNG, JPEG, GIF, WebP or BMP header;
// none for anything else or a damaged header. Decodes no pixels.
std::optional<std::pair<std::uint32_t, std::uint32_t>> picture_pixel_size(std::span<const std::uint8_t> bytes);

// The kind recognised from the leading bytes: "png", "jpeg", "gif", "webp",
// "bmp", or "" when none of them.
std::string_view picture_kind_word(std::span<const std::uint8_t> bytes);

}  // namespace tavix::formats
