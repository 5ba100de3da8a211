// The editor's own "ui." commands.
#pragma once

#include <optional>
#include <string_view>

#include "word/ui/editor.h"

namespace tavix::word::ui {

// The editor's own "ui." commands; none for an id that is not one of them.
std::optional<CommandAnswer> run_ui_command(Editor& editor, std::string_view id, const JsonValue& args);

}  // namespace tavix::word::ui
