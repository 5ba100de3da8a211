// AutoSave: the switch, what keeps it off, and the file it may rewrite.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "word/ui/editor.h"

namespace tavix::word::ui {

// Why AutoSave can't be on for the document now, in the interface
// language; none when it can.
std::optional<std::string> autosave_blocker_text(const Editor& editor);
// Whether AutoSave keeps a file of this name whole.
bool autosave_keeps_format(std::string_view path);
// What the switch's hint and the options page say it does: it writes no
// file; the edits are kept in the recovery copy until the user saves.
inline constexpr std::string_view kAutoSaveKeeps =
    "Your changes are kept in a recovery copy until you save; the file itself is written only when you save it.";
// "file.autosave": the switch, refused while a blocker holds; none for other ids.
std::optional<CommandAnswer> autosave_command(Editor& editor, std::string_view id, const JsonValue& args);
// After a save, Save As or rename: the file AutoSave may rewrite follows.
void keep_autosave_target(Editor& editor, std::string_view id, const CommandAnswer& result,
                          const std::optional<std::string>& path_before);

}  // namespace tavix::word::ui
