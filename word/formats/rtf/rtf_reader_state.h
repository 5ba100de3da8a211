// The RTF reader's state for one read, shared by its three sources: the
// tokenizer and assembly (rtf_reader.cpp), the control words
// (rtf_control_words.cpp) and the paragraph, table and section builders
// (rtf_blocks.cpp). Nothing here outlives one `parse_rtf` call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "word/formats/flow_model.h"
#include "word/formats/rtf/rtf_reader.h"

namespace tavix::formats::rtf {

// The text of one equation read at most.
inline constexpr std::size_t kRtfMaxMathBytes = 1u << 20;

enum class Dest : std::uint8_t {
  Body,
  Skipped,
  FontTable,
  ColorTable,
  StyleSheet,
  InfoItem,
  ListTable,
  ListOverrideTable,
  FieldInstruction,
  Picture,
  BookmarkStart,
  LegacyList,
  RevisionTable,
  OldProperties,
  Math,
  // A shape's instructions ("shpinst"), one of its properties ("sp") and
  // that property's name ("sn") and value ("sv").
  Shape,
  ShapeProperty,
  ShapeName,
  ShapeValue,
};

// A shape being read: where its box stands (twips) and against what, how
// the text goes by it, the properties that place it, and the picture it
// holds ("pib").
struct RtfShape {
  std::size_t start = 0;
  std::int32_t left = 0, top = 0;
  std::int32_t bx = 2, by = 2;  // 0 margin, 1 page, 2 column (across) or paragraph (down)
  std::int32_t wrap = 2, wrap_side = 0;
  std::int32_t behind = 0;  // not 0: behind the text
  std::optional<std::int32_t> posh, posrelh, posv, posrelv;
  std::string name, value;  // of the property being read
  std::optional<FlowPicture> picture;
};

struct CapturedWord {
  std::string word;
  bool has_param = false;
  std::int32_t param = 0;
};

// A level of a list table entry: its kind (0 bullets, 1 numbers, 2 no
// label), number form and first number.
struct ListLevelDef {
  std::uint8_t kind = 1;
  word::NumFormat format = word::NumFormat::Decimal;
  std::uint32_t start = 1;
};

// A paragraph numbered the old way ("pn"): bullets or numbers, the level,
// the number form and the first number.
struct LegacyList {
  bool bullet = false;
  std::uint8_t level = 0;
  word::NumFormat format = word::NumFormat::Decimal;
  std::uint32_t start = 1;
};

// The state saved at "{" and restored at "}".
struct Group {
  std::optional<std::size_t> field_index;
  std::vector<CapturedWord> captured_words;
  FlowFormat format;
  std::optional<std::int32_t> old_author, old_date;
  std::optional<std::int32_t> list_override;
  std::optional<std::int32_t> space_before, space_after;
  std::optional<std::int32_t> left_indent, right_indent, first_indent;
  word::Borders borders;
  std::shared_ptr<const std::vector<CapturedWord>> old_char_props;
  std::int32_t change_author = 0, change_date = 0;
  std::shared_ptr<const FlowParagraph> old_para_props;
  std::int32_t para_change_author = 0, para_change_date = 0;
  std::uint8_t unicode_skip = 1;
  std::int32_t border_side = -1;
  std::optional<std::uint16_t> font_code_page;
  std::int32_t rev_author = 0, rev_author_del = 0, rev_date = 0, rev_date_del = 0;
  bool revised = false, deleted = false;
  std::int32_t style = 0;
  std::int32_t line_spacing = 0;
  std::optional<std::uint8_t> outline_level;
  Dest destination = Dest::Body;
  std::uint8_t sub_kind = 0;
  bool hidden = false;
  bool in_table = false;
  bool page_break_before = false;
  bool line_spacing_multiple = false;
  std::optional<Align> align;
  std::uint8_t list_level = 0;
  std::optional<LegacyList> legacy_list;
  bool auto_color = false;  // "cf" named the automatic colour
  std::uint8_t table_depth = 0;  // "itap"; 0: as "intbl" says
  bool nested_row = false;       // inside "nesttableprops": the row words are a nested table's
};

struct CellProps {
  std::optional<Rgb> shading;
  word::Borders borders;
  std::uint8_t vmerge = 0;  // 0 none, 1 first, 2 continued
  std::uint8_t hmerge = 0;
};

struct CellDef {
  std::optional<Rgb> shading;
  word::Borders borders;
  std::int32_t right = 0;  // twips
  std::uint8_t vmerge = 0;
  std::uint8_t hmerge = 0;
};

// A table being read: its finished rows, the row and the cell being read,
// and the row definition in force.
struct TableState {
  std::vector<FlowRow> rows;
  std::vector<std::vector<std::int32_t>> row_boundaries;
  FlowRow row_cells;
  FlowBlocks cell_blocks;
  std::vector<CellDef> cell_defs;
  CellProps cell_props;
  bool header_row = false;
};

// Tables nest at most this deep ("itap"); deeper paragraphs stay in the
// deepest table.
inline constexpr std::uint8_t kRtfMaxTableDepth = 8;

// What a header or footer must not share with the body.
struct BodyContent {
  FlowBlocks blocks;
  FlowParagraph paragraph;
  bool has_content = false;
  bool rule_pending = false;
  TableState table;                // the table of the text, depth 1
  std::vector<TableState> nested;  // the tables inside its cells, depth 2 on
};

struct StyleProps {
  std::optional<std::int32_t> based_on;
  std::optional<float> size;
  std::optional<std::int32_t> font;
  std::optional<bool> bold, italic;
};

// Page words of the document ("paperw") and of a section ("pgwsxn"); twips.
struct PageRecord {
  std::optional<std::int32_t> width, height, left, right, top, bottom, header, footer;
  bool landscape = false;
};

struct SectionRecord {
  PageRecord page;
  std::optional<std::int32_t> columns, column_gap, first_page;
  bool line_between = false, restart = false, title_page = false;
  std::uint8_t start = 0;
  std::uint8_t number_format = 0;
};

struct CreationTime {
  std::int32_t year = 0, month = 1, day = 1, hour = 0, minute = 0;
};

struct OuterBody {
  std::uint8_t kind = 0, variant = 0;
  std::size_t depth = 0;
  BodyContent saved;
};

// A footnote, endnote or annotation being read: the body it interrupts is
// kept aside, as for a header.
struct OpenNote {
  std::uint8_t kind = 0;  // 0 footnote, 1 endnote, 2 annotation (a comment)
  std::size_t depth = 0;
  BodyContent saved;
  std::string reference;  // an annotation's \atnref: the tag of its range
  std::optional<std::int32_t> date;
};

inline constexpr std::size_t kRtfMaxComments = 100'000;

struct Reader {
  Group group;
  std::vector<Group> stack;
  std::size_t excess_depth = 0;
  std::uint32_t skip_remaining = 0;

  BodyContent body;
  std::optional<OuterBody> outer;
  std::optional<OpenNote> note;
  // comments: the author and initials given before the next annotation,
  // the range tags seen so far with the ids they were given, the comments
  std::string annotation_author, annotation_initials;
  std::unordered_map<std::string, std::uint32_t> comment_ranges;
  std::vector<FlowComment> comments;
  std::uint32_t next_comment = 0;
  std::vector<RtfHeaderFooter> header_footers;
  std::vector<std::vector<RtfHeaderFooter>> section_header_footers;

  // font table
  std::int32_t font_number = 0;
  std::string font_name;
  std::optional<std::uint16_t> font_entry_code_page;
  std::unordered_map<std::int32_t, std::string> font_names;
  std::unordered_map<std::int32_t, std::uint16_t> font_code_pages;
  // colour table
  std::vector<std::optional<Rgb>> colors;
  std::uint8_t color_red = 0, color_green = 0, color_blue = 0;
  bool color_set = false;
  // style sheet
  std::int32_t style_number = 0;
  std::string style_name;
  StyleProps style_pending;
  std::unordered_map<std::int32_t, std::string> style_names;
  std::unordered_map<std::int32_t, StyleProps> style_props;
  // lists
  std::vector<ListLevelDef> list_levels;
  std::int32_t list_id = 0;
  std::unordered_map<std::int32_t, std::vector<ListLevelDef>> lists;
  // The counts of every list by override number ("ls"), and of the legacy
  // numbered paragraphs ("pn") since the last paragraph outside them.
  std::unordered_map<std::int32_t, std::array<std::uint32_t, 9>> list_counts;
  std::array<std::uint32_t, 9> legacy_counts{};
  // The kind of the last old numbered paragraph (bullets, the number form):
  // a paragraph of another kind starts the count again.
  std::optional<std::pair<bool, word::NumFormat>> legacy_kind;
  std::int32_t override_list_id = 0, override_number = 0;
  std::unordered_map<std::int32_t, std::int32_t> list_overrides;
  // information
  std::string info_text;
  bool info_open = false;
  std::size_t info_depth = 0;
  std::optional<CreationTime> creation_time;
  bool in_creation_time = false;
  std::size_t creation_depth = 0;
  std::string title, author, subject, keywords, description;
  // fields, pictures, bookmarks
  std::vector<std::string> field_instructions;
  std::optional<std::size_t> picture_start;
  std::vector<std::uint8_t> picture_bytes;
  bool hex_pending = false;
  std::uint8_t hex_high = 0;
  std::optional<float> picture_goal_width, picture_goal_height;
  float picture_scale_x = 0, picture_scale_y = 0;
  std::uint8_t picture_kind = 0;  // 0 other, 1 PNG, 2 JPEG
  std::size_t bookmark_start = 0;
  std::optional<std::string> bookmark_name;
  std::optional<RtfShape> shape;
  // The shape just read held its picture: its result (the same picture
  // for readers that do not read shapes) is skipped.
  bool skip_shape_result = false;
  // The math zone being read ("\\moMath", "\\moMathPara"): its depth, its
  // text, whether it is a display equation and whether it holds more than
  // runs (an equation laid out by another program's structure words).
  std::optional<std::size_t> math_start;
  std::string math_text;
  bool math_display = false;
  bool math_structured = false;
  // revisions
  std::vector<std::string> revision_authors;
  std::string revision_author_name;
  // document values
  std::optional<std::int32_t> default_font;
  // The languages the file states: `\deflang`, and the first `\lang` of a
  // language proofing knows.
  std::optional<std::string> default_language, first_language;
  std::uint16_t document_code_page = 0;
  PageRecord document_page;
  SectionRecord section;
  std::int32_t cell_border_side = -1;
  std::optional<std::uint16_t> pending_high_surrogate;

  std::size_t depth() const { return stack.size(); }
};

// --- rtf_reader.cpp
void push_destination_text(Reader& r, std::string_view text);
void push_char(Reader& r, char32_t c);
char32_t code_page_char(const Reader& r, std::uint8_t byte);
void end_font_entry(Reader& r);
void end_style_entry(Reader& r);
void end_revision_author(Reader& r);
FlowRevision make_revision(const Reader& r, std::int32_t author, std::int32_t date);
FlowFormat previous_format(Reader& r);

// --- rtf_control_words.cpp
void handle_control_word(Reader& r, std::string_view word, bool has_param, std::int32_t param, bool starred,
                         bool first_in_group);
bool is_formatting_word(std::string_view word);
bool is_character_formatting_word(std::string_view word);

// --- rtf_blocks.cpp
void flush_paragraph(Reader& r, bool in_cell);
FlowParagraph paragraph_from_group(const Reader& r, const Group& g);
// The table depth of the group's paragraph: 0 outside tables.
std::uint8_t paragraph_table_depth(const Group& g);
// The table the row words define: a nested one inside "nesttableprops".
TableState& defined_table(Reader& r);
void end_cell(Reader& r);
void end_row(Reader& r);
void end_nested_cell(Reader& r);
void end_nested_row(Reader& r);
void close_table(Reader& r);
void start_header_footer(Reader& r, std::uint8_t kind, std::uint8_t variant);
void end_header_footer(Reader& r);
void start_note(Reader& r, std::uint8_t kind);
void finish_note_text(Reader& r);
void end_note(Reader& r);
void end_annotation_item(Reader& r, std::uint8_t sub_kind, std::string text);
void end_paragraph_mark(Reader& r);
void end_section(Reader& r);
bool handle_section_word(Reader& r, std::string_view word, bool has_param, std::int32_t param);
SectionProps build_section_props(const Reader& r);

}  // namespace tavix::formats::rtf
