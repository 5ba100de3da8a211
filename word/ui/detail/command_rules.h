// Which commands may run, and what they need first: no document open, a
// document replaced, a dialog to collect the arguments.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "word/json/doc_json_value.h"

namespace tavix::word::ui {

// The ids that run while no document is open.
bool allowed_without_document(std::string_view id);
// Whether a command replaces the document (and so asks to save first).
bool replaces_document(std::string_view id, const JsonValue& args);
// The dialog a command needs before it can run, by the command's arguments.
std::optional<std::string> dialog_for_command(std::string_view id, const JsonValue& args);

}  // namespace tavix::word::ui
