// Tracked changes: the markup display options, the recording of formatting
// changes after each command, their resolution (accept keeps the current
// properties, reject puts the former ones back), their descriptions, and
// the change list that the review commands walk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/command.h"
#include "word/engine/markup.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

class Session;

// The seventeen keys; colours as "RRGGBB", absent ones as "byAuthor"
// ("auto" for the changed lines).
JsonValue markup_options_to_json(const MarkupOptions& o);

// --- records without their revision marks

CharProps char_props_copy(const CharProps& p);       // without link, ins, del, fmtChange
ParaProps para_props_copy(const ParaProps& p);       // without numChange, fmtChange
SectionProps section_props_copy(const SectionProps& p);

// --- resolution of one record's formatting change

void resolve_char_format_change(CharProps& p, bool accept);     // reject keeps link, ins, del
void resolve_para_format_change(ParaProps& p, bool accept);     // drops numChange in any case
void resolve_section_format_change(SectionProps& p, bool accept);  // reject keeps headers, footers
void resolve_table_format_change(Table& t, bool accept);
void resolve_row_format_change(Row& r, bool accept);
void resolve_cell_format_change(Cell& c, bool accept);
// The table, row, cell and section-break changes of a block list.
void resolve_structure_format_changes(BlockList& blocks, bool accept, std::uint32_t depth);

// --- recording

// After a successful modifying command: records, on text whose content did
// not change, every change of character and paragraph formatting as a
// tracked formatting change (only while tracking and `trackFormatting` are on).
void record_format_revisions(Session& s, std::string_view command, const Document& before);
// One pair of matched paragraphs of a comparison, `neu` in the result.
void record_compared_format_changes(const Paragraph& old, Paragraph& neu, SharedVec<Revision>& revisions,
                                    std::string_view author, std::string_view date);

// --- descriptions

// The property changes {"prop", "value"} of a record's formatting change.
JsonValue describe_char_format_change(const CharProps& p);
JsonValue describe_para_format_change(const ParaProps& p);
JsonValue describe_section_format_change(const SectionProps& p);
JsonValue describe_table_format_change(const TableProps& p);
JsonValue describe_row_format_change(const RowProps& p);
JsonValue describe_cell_format_change(const CellProps& p);
std::string humanize_property_name(std::string_view key);
std::string property_change_label(const JsonValue& change);
// "Formatted: Bold, Size: 14", or "Formatted".
std::string format_change_description(const JsonValue& changes);

// --- the change list of the body

JsonValue tracked_change_entry(const Document& doc, const ChangeEntry& e);

// --- accepting and rejecting

std::expected<void, SessionError> accept_reject_paragraph(Session& s, StoryRef story, const IndexPath& path,
                                                          std::uint64_t from, std::uint64_t to, bool include_mark,
                                                          bool include_paragraph_changes, bool accept);
bool accept_reject_table_props(Document& doc, const IndexPath& path, bool accept);
std::expected<void, SessionError> accept_reject_all(Session& s, bool accept);
CommandResult accept_reject_selection(Session& s, bool accept);
// Selects the next (+1) or previous (-1) change, wrapping round.
JsonValue go_to_change(Session& s, int direction);

}  // namespace tavix::word
