// The RTF writer: a document as one RTF text (pure ASCII), through the
// flow model with its tracked changes kept.
//
// The body is written first into its own buffer, because the header's
// tables (fonts, colours, lists, revision authors) list what the body used;
// then the fixed header, the information group and the page setup are put
// before it. Paragraphs start from "\pard\plain" and every formatted run is
// a group of its own, so nothing leaks from one to the next. Never fails:
// what cannot be written (a picture that does not decode, a link with a
// refused scheme, a date that does not parse) is left out or written plain.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "word/doc/document.h"
#include "word/formats/flow_model.h"

namespace tavix::formats {

std::string write_rtf(const word::Document& document);

// Text as RTF: "\tab ", "\line ", "\page ", escaped braces and backslashes,
// "\~", "\-", "\_", other controls dropped, everything above U+007F as
// "\uN?" per UTF-16 unit.
std::string escape_rtf_text(std::string_view text);

// "YYYY-MM-DD" or "YYYY-MM-DD" + " " or "T" + "hh:mm" + anything, as the
// packed RTF date-time (weekday included); none for anything else or a date
// outside 1900..2411.
std::optional<std::int32_t> rtf_dttm(std::string_view date);

// The section text: "\sectd", the start, page size and margins in twips,
// columns, page numbering and the title-page flag, then LF.
std::string write_section_properties(const SectionProps& section);

// The state of one export.
struct RtfWriter {
  std::vector<std::string> fonts;
  std::vector<Rgb> colors;
  std::vector<std::array<std::uint8_t, 9>> lists;  // per level: 1 numbered, else bulleted
  // Per list and level: the number form (none: by level) and first number.
  std::vector<std::array<std::pair<std::optional<word::NumFormat>, std::uint32_t>, 9>> list_forms;
  std::vector<SectionProps> sections;
  std::size_t section_index = 0;
  std::optional<std::vector<std::string>> revision_authors;
  FlowFormat base_format;
  // The comments the marks name, by id; the written text of a note's own
  // mark, put at the start of the note's first paragraph.
  std::unordered_map<std::uint32_t, const FlowComment*> comments;
  std::string paragraph_prefix;
  // The alignment the document's styles give headings 1 to 6, the title,
  // quotations and code (indices 0 to 8): written where a paragraph of that
  // kind states none of its own.
  std::array<std::optional<Align>, 9> kind_align{};

  std::size_t font_index(std::string_view family);
  std::size_t color_index(Rgb color);

  void write_blocks(const FlowBlocks& blocks, bool in_cell, std::string_view terminator, std::string& body,
                    unsigned depth);
  void write_paragraph(const FlowParagraph& paragraph, bool in_cell, std::uint32_t list_number,
                       const std::optional<std::string>& label, std::string_view terminator, std::string& body);
  std::string paragraph_properties(const FlowParagraph& paragraph, bool in_cell);
  void write_border(std::string_view prefix, char side, const word::Border& border, std::string& out);
  std::string revision_mark(std::string_view author_keyword, std::string_view date_keyword,
                            const FlowRevision& revision);
  std::string revision_marks(const std::optional<FlowRevision>& inserted, const std::optional<FlowRevision>& deleted);

  // The header that goes before the body: tables, information, page setup.
  std::string header(const FlowDocument& flow, const SectionProps& final_section);

private:
  void write_text(const FlowText& text, std::string& body);
  void write_picture(const FlowPicture& picture, std::string& body);
  void write_picture_data(const FlowPicture& picture, std::string& body);
  void write_equation(const FlowMath& m, std::string& body);
  void write_table(const FlowTable& table, std::string& body);
  void write_note(const FlowNote& note, std::string& body);
  void write_comment_mark(const FlowCommentMark& mark, std::string& body);
};

}  // namespace tavix::formats
