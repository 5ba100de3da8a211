// The handlers of the layout family (page setup, sections, columns and
// breaks, hyphenation, line numbers, the document grid and text direction)
// and the small readers they share. The records are registered by
// register_layout_commands in word/engine/cmd/layout.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "word/engine/command.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word::layout_cmd {

// A JSON number that is finite and not negative, cut toward zero and
// saturated to 64 bits; none for anything else.
std::optional<std::uint64_t> arg_count(const JsonValue& args, std::string_view key);

// The position `p` has after the paragraph at `split` was split in two, the
// second half starting at `second`.
Pos position_after_split(const Pos& p, const Pos& split, const Pos& second);

// Inserts a section break at the start of the selection; the new section
// starts with `kind`. The selection keeps covering the same text.
std::expected<void, SessionError> insert_section_break(Session& s, SectionStart kind);

// The font size of Normal through its base styles, 1..1584; 10.5 without one.
float grid_base_size(const Document& doc);
// {"type", "linePitch", "charSpace", "charPitch", "linesPerPage", "charsPerLine"}.
JsonValue document_grid_value(const SectionProps& section, float base);
// The direction in force at the caret: a table cell's, a text box's, or the section's.
std::uint8_t caret_text_direction(const Session& s);

// The next line-start word of the main text at or after `from` that could be
// split so that its first part fits, with a hyphen, at the end of the line
// before: {"word", "pos", "points", "suggest"}, or {"done": true}.
CommandResult manual_hyphenation_from(Session& s, const Pos& from);

CommandResult size(Session& s, const JsonValue& args);
CommandResult margins(Session& s, const JsonValue& args);
CommandResult section_break(Session& s, const JsonValue& args);
CommandResult columns(Session& s, const JsonValue& args);
CommandResult line_numbers(Session& s, const JsonValue& args);
CommandResult hyphenation(Session& s, const JsonValue& args);
CommandResult manual_hyphenation(Session& s, const JsonValue& args);
CommandResult page_setup(Session& s, const JsonValue& args);
CommandResult orientation(Session& s, const JsonValue& args);
CommandResult vertical_align(Session& s, const JsonValue& args);
CommandResult section_rtl(Session& s, const JsonValue& args);
CommandResult text_direction(Session& s, const JsonValue& args);
CommandResult different_first_page(Session& s, const JsonValue& args);
CommandResult different_odd_even(Session& s, const JsonValue& args);
CommandResult page_number_format(Session& s, const JsonValue& args);
CommandResult document_grid(Session& s, const JsonValue& args);
CommandResult section_properties(Session& s, const JsonValue& args);

}  // namespace tavix::word::layout_cmd
