// The table of contents: a title paragraph of style "TOCHeading" holding a
// TOC field, followed by one entry paragraph ("TOC1" to "TOC9") per
// collected heading, with page numbers from two layouts (the second sees
// the entries of the first).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/command.h"
#include "word/engine/detail/fields.h"

namespace tavix::word {

class Session;

struct TocEntry {
  IndexPath path;
  std::string text;
  std::uint64_t offset = 0;  // leading form feeds of a heading; the TC field's marker
  std::uint8_t level = 0;    // 0-based
  friend bool operator==(const TocEntry&, const TocEntry&) = default;
};

// Custom tab stops of entry styles kept across a rebuild, one per style id.
using TocStyleTabs = std::vector<std::pair<std::string, std::vector<TabStop>>>;

// "1-3" -> (1, 3); each value 0 counts as 1 and above 9 as 9; none for a
// part that does not read.
std::optional<std::pair<std::uint8_t, std::uint8_t>> parse_level_range(std::string_view text);
// (title block, last entry block) of the TOC in paragraph form.
std::optional<std::pair<std::uint32_t, std::uint32_t>> find_toc_range(const BlockList& body);
// Whether an instruction is a TOC's (type TOC without `\c`).
bool is_toc_instruction(std::string_view instruction);
std::string toc_instruction_from_args(const JsonValue& args);
std::vector<TocEntry> collect_toc_entries(const Session& s, const FieldInstruction& instruction);
// The "_Toc" bookmark starting at `offset` and ending at the paragraph's end.
std::expected<std::string, SessionError> toc_bookmark_for(Session& s, const IndexPath& path, std::uint64_t offset);
// Rebuilds the entries; `leader` none keeps the current entries' leader.
std::expected<void, SessionError> build_toc(Session& s, std::optional<TabLeader> leader, const TocStyleTabs& tabs);
std::expected<void, SessionError> refresh_toc(Session& s);
TocStyleTabs collect_toc_style_tabs(const Session& s);
// A complex TOC field of the body becomes the paragraph form.
std::expected<void, SessionError> adopt_complex_toc(Session& s);
bool is_toc_complex_field(const Session& s, const FieldRange& field);

}  // namespace tavix::word
