// The editor's side of the system clipboard, and two small text rules.
//
// The engine's paste commands take what to paste as arguments and never
// read the clipboard. Before a paste runs, the arguments the caller left out
// are filled from the window's clipboard (plain text; HTML and RTF where
// the window offers them, each used only when it is not blank and at most
// 16 MiB; a picture at most 96 MiB of Base64 text); a text that names
// picture files inserts those pictures instead. After a paste failed for
// want of content, the engine's terse message becomes one that says what
// the clipboard holds. After a copy or cut, the copied content goes onto
// the clipboard.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "word/ui/editor.h"

namespace tavix::word::ui {

constexpr std::size_t kMaxRichPasteBytes = 16777216;     // HTML or RTF text
constexpr std::size_t kMaxPictureBase64 = 100663296;     // 96 MiB of Base64 text

bool is_paste_command(std::string_view id);
// Fills the paste arguments; a finished answer when the paste was done
// another way (picture files), none to go on with the command.
std::optional<CommandAnswer> fill_paste_arguments(Editor& editor, std::string_view id, JsonValue& args);
// "the clipboard is empty" from a paste command becomes what the clipboard holds.
CommandAnswer explain_paste_failure(Editor& editor, std::string_view id, CommandAnswer result);
std::string clipboard_contents_message(Editor& editor);
// A copy or cut result's text (and HTML) onto the clipboard.
void place_copy_on_clipboard(Editor& editor, const JsonValue& result);

// Whether a pasted text names picture files only (at most 20, absolute or
// file:// paths with a picture extension).
bool is_picture_file_list(std::string_view text);
// The picture files such a list names, in order.
std::vector<std::string> picture_file_paths(std::string_view text);
// Inserts the pictures a file list names; none when the text is no list.
std::optional<CommandAnswer> paste_picture_files(Editor& editor, std::string_view text);
// The mirror image of a bracket for right-to-left display, else the character.
char32_t mirror_bracket(char32_t c);

}  // namespace tavix::word::ui
