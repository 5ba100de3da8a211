// The status line's texts: the engine's notes and failures in the
// interface language, and the list of macros.
#pragma once

#include <string>
#include <string_view>

#include "word/json/doc_json_value.h"

namespace tavix::word::ui {

// A note or failure of the engine as the status line shows it, in the
// interface language (argument names are never shown).
std::string status_text(std::string_view engine_text);
// The status line's list of macros for the listing `tools.macros` answers.
std::string macro_list_text(const JsonValue& listing);

}  // namespace tavix::word::ui
