// The run functions of the paragraph family, shared between its files.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word::para_cmd {

// Tabs, borders, shading and Asian typography (cmd/paragraph_tabs.cpp).
CommandResult tabs(Session& s, const JsonValue& args);
CommandResult borders(Session& s, const JsonValue& args);
CommandResult shading(Session& s, const JsonValue& args);
CommandResult asian_typography(Session& s, const JsonValue& args);

// The list shortcuts (cmd/paragraph_lists.cpp).
CommandResult bullets(Session& s, const JsonValue& args);
CommandResult numbering(Session& s, const JsonValue& args);
CommandResult multilevel(Session& s, const JsonValue& args);
CommandResult list_level(Session& s, const JsonValue& args);
CommandResult restart_numbering(Session& s, const JsonValue& args);

// `sides` of a border command: the five named sides, each an object or
// absent, with the spaces given for top/bottom/between and left/right;
// "`sides` is an object" for anything but an object.
std::expected<Borders, SessionError> read_border_sides(const JsonValue& sides, float space_top_bottom,
                                                       float space_left_right);

// A tab stop list argument (`tabs`, `set`): none when missing or null.
std::expected<std::optional<std::vector<TabStop>>, SessionError> read_tab_stop_list(const JsonValue& args,
                                                                                    std::string_view key);

}  // namespace tavix::word::para_cmd
