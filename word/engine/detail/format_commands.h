// The handlers of the character-format family, shared between the files of
// word/engine/cmd/ that hold them and the one registration list.
#pragma once

#include "word/engine/command.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word::format_cmd {

CommandResult underline(Session& s, const JsonValue& args);
CommandResult double_underline(Session& s, const JsonValue& args);
CommandResult word_underline(Session& s, const JsonValue& args);
CommandResult font(Session& s, const JsonValue& args);
CommandResult size(Session& s, const JsonValue& args);
CommandResult grow_font(Session& s, const JsonValue& args);
CommandResult shrink_font(Session& s, const JsonValue& args);
CommandResult grow_font1(Session& s, const JsonValue& args);
CommandResult shrink_font1(Session& s, const JsonValue& args);
CommandResult color(Session& s, const JsonValue& args);
CommandResult highlight(Session& s, const JsonValue& args);
CommandResult shading(Session& s, const JsonValue& args);
CommandResult change_case(Session& s, const JsonValue& args);
CommandResult clear(Session& s, const JsonValue& args);
CommandResult reset_char(Session& s, const JsonValue& args);
CommandResult spacing(Session& s, const JsonValue& args);
CommandResult scale(Session& s, const JsonValue& args);
CommandResult position(Session& s, const JsonValue& args);
CommandResult char_style(Session& s, const JsonValue& args);
CommandResult set(Session& s, const JsonValue& args);
CommandResult font_dialog(Session& s, const JsonValue& args);
CommandResult enclose(Session& s, const JsonValue& args);
CommandResult state(Session& s, const JsonValue& args);

// The size a grow (shrink) step gives from `current`.
float step_font_size(float current, bool grow);
// The highlight a colour text names, by the table's names in value order.
std::optional<Highlight> highlight_from_text(std::string_view text);
// The formatting report of the selection (also part of document.selection).
JsonValue formatting_state(const Session& s);

}  // namespace tavix::word::format_cmd
