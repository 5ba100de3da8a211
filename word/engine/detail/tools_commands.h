// The handlers of the tools family (word/engine/cmd/tools*.cpp, macros.cpp,
// building_blocks.cpp, select_similar.cpp) and the few routines they share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/engine/command.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word::tools_cmd {

// Macros and repeat
CommandResult edit_repeat(Session& s, const JsonValue& args);
CommandResult tools_record_macro(Session& s, const JsonValue& args);
CommandResult tools_macros(Session& s, const JsonValue& args);
// {"command": id, "params"?: any}: the step, or none without a text command.
std::optional<MacroStep> parse_macro_step(const JsonValue& value);
// At most this many steps of a macro run; the rest are counted, not run.
inline constexpr std::size_t kMacroStepLimit = 10000;

// Document tools of the File tab
CommandResult file_protect(Session& s, const JsonValue& args);
CommandResult file_versions(Session& s, const JsonValue& args);
CommandResult file_recover(Session& s, const JsonValue& args);
CommandResult file_new_from_template(Session& s, const JsonValue& args);
CommandResult file_save_template(Session& s, const JsonValue& args);
CommandResult file_autosave(Session& s, const JsonValue& args);
CommandResult file_compatibility(Session& s, const JsonValue& args);
CommandResult file_share(Session& s, const JsonValue& args);

// Insert commands
CommandResult insert_quick_parts(Session& s, const JsonValue& args);
CommandResult insert_auto_text(Session& s, const JsonValue& args);
CommandResult insert_doc_property(Session& s, const JsonValue& args);
CommandResult insert_signature_line(Session& s, const JsonValue& args);
CommandResult insert_object(Session& s, const JsonValue& args);
CommandResult insert_spreadsheet(Session& s, const JsonValue& args);
// Save, delete and insert of one gallery ("docParts" or "autoTxt"), then
// the listing {"parts", "document"}.
CommandResult building_block_command(Session& s, const JsonValue& args, std::string_view gallery);
// Records of fields split at a delimiter chosen from the first line (comma,
// semicolon or tab; comma when none is there); fields may be quoted with
// doubled quotes inside.
std::vector<std::vector<std::string>> parse_delimited_text(std::string_view text);
// With change tracking on, marks the content between the two positions
// (of one story) as inserted by the session's user: the runs, and the
// marks of the paragraphs the insertion ended.
std::expected<void, SessionError> mark_tracked_insertion(Session& s, const Pos& start, const Pos& end);

// Header, footer, table and list commands
CommandResult layout_link_to_previous(Session& s, const JsonValue& args);
CommandResult hf_next(Session& s, const JsonValue& args);
CommandResult hf_previous(Session& s, const JsonValue& args);
CommandResult hf_position(Session& s, const JsonValue& args);
CommandResult table_cell_margins(Session& s, const JsonValue& args);
CommandResult table_border_painter(Session& s, const JsonValue& args);
CommandResult para_set_numbering_value(Session& s, const JsonValue& args);
CommandResult para_define_bullet(Session& s, const JsonValue& args);
CommandResult para_define_number(Session& s, const JsonValue& args);
// The caret to the start of the next (+1) or previous (-1) header or
// footer part the sections reference, wrapping around.
CommandResult hf_navigate(Session& s, int step);
// The header and footer part ids the sections reference, in order of
// first reference (default, first and even header, then the footers).
std::vector<std::uint32_t> header_footer_cycle(const Document& doc);
// A start value: a whole or truncated non-negative number, at most
// 100,000; 1 for anything else.
std::uint32_t start_value(const JsonValue& value);

// Review, selection, design and view commands
CommandResult review_show_markup(Session& s, const JsonValue& args);
CommandResult review_editor(Session& s, const JsonValue& args);
CommandResult select_similar(Session& s, const JsonValue& args);
CommandResult select_extend(Session& s, const JsonValue& args);
CommandResult design_effects(Session& s, const JsonValue& args);
CommandResult view_immersive(Session& s, const JsonValue& args);
CommandResult view_vertical(Session& s, const JsonValue& args);
CommandResult view_side_to_side(Session& s, const JsonValue& args);

}  // namespace tavix::word::tools_cmd
