// The RTF reader: the bytes of an RTF file (or RTF clipboard text) into a
// word-processing document, through the flow model.
//
// `parse_rtf` reads the bytes once, left to right: groups with their saved
// state, control words and symbols, hex and Unicode escapes decoded through
// the code page of the current font, the document or Windows-1252; the font,
// colour, style, list, revision and information tables; fields (hyperlinks
// keep their target), pictures (PNG and JPEG), bookmarks, tables with their
// column grid, merged cells and borders, headers and footers per section,
// tracked insertions, deletions and format changes. What the flow cannot
// carry (the final page setup, headers and footers, the default font) comes
// back beside it; `read_rtf` builds the document and attaches it.
//
// Only input that does not begin with "{\rtf" is refused. Everything else is
// read through: unknown words are ignored, starred unknown groups skipped,
// and the limits below flatten, cut or drop what lies beyond them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/formats/flow_model.h"

namespace tavix::formats {

inline constexpr std::size_t kRtfMaxGroups = 512;
inline constexpr std::size_t kRtfMaxWordLetters = 32;
inline constexpr std::size_t kRtfMaxParamDigits = 10;
inline constexpr std::size_t kRtfMaxPictureBytes = 67'108'864;
inline constexpr std::size_t kRtfMaxFonts = 4096;
inline constexpr std::size_t kRtfMaxStyles = 4096;
inline constexpr std::size_t kRtfMaxColors = 4096;
inline constexpr std::size_t kRtfMaxRevisionAuthors = 10'000;
inline constexpr std::size_t kRtfMaxFieldSlots = 100'000;
inline constexpr std::size_t kRtfMaxRowCells = word::TABLE_MAX_COLUMNS;
inline constexpr std::size_t kRtfMaxTableRows = word::TABLE_MAX_ROWS;
inline constexpr std::size_t kRtfMaxHeaderFooters = 16;
inline constexpr std::size_t kRtfMaxSections = 9'999;

inline constexpr std::string_view kRtfNotRtf = "not an RTF document (it doesn't start with {\\rtf)";

struct RtfHeaderFooter {
  std::uint8_t kind = 0;     // 0 header, 1 footer
  std::uint8_t variant = 0;  // 0 default pages, 1 first page, 2 left pages
  FlowBlocks blocks;
};

struct RtfImport {
  FlowDocument document;
  SectionProps final_section;
  // One list per section, in document order.
  std::vector<std::vector<RtfHeaderFooter>> section_header_footers;
  // The `\deff` font, when it is in the font table and not monospace.
  std::optional<std::string> default_font_name;
  // The language the file states for its text (a BCP 47 tag), if any.
  std::optional<std::string> language;
};

std::expected<RtfImport, std::string> parse_rtf(std::string_view bytes);
std::expected<word::Document, std::string> read_rtf(std::string_view bytes);

// The target of a HYPERLINK field instruction ("url", "#location" or
// "url#location"); none for any other field or an empty target.
std::optional<std::string> parse_hyperlink_instruction(std::string_view instruction);

// A packed RTF date-time (minute, hour, day, month, year - 1900 in bits
// 0-5, 6-10, 11-15, 16-19, 20-28) as "YYYY-MM-DDThh:mm:00Z"; none for 0 or
// an impossible date.
std::optional<std::string> format_dttm(std::int32_t value);

}  // namespace tavix::formats
