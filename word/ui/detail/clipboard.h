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
#include <cstdint>
#include <expected>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/ui/detail/command_answer.h"

namespace tavix::word::ui {

constexpr std::size_t kMaxRichPasteBytes = 16777216;     // HTML or RTF text
constexpr std::size_t kMaxPictureBase64 = 100663296;     // 96 MiB of Base64 text
constexpr std::uint64_t kMaxPastedPictureBytes = 209715200;  // 200 MiB, a picture file pasted by path
constexpr std::uint64_t kMaxClipboardPictureSide = 16000;    // pixels
constexpr std::uint64_t kMaxClipboardPicturePixels = 50000000;

bool is_paste_command(std::string_view id);
// Fills the paste arguments; a finished answer when the paste was done
// another way (picture files), none to go on with the command.
std::optional<CommandAnswer> fill_paste_arguments(Editor& editor, std::string_view id, JsonValue& args);
// "the clipboard is empty" from a paste command becomes what the clipboard holds.
CommandAnswer explain_paste_failure(Editor& editor, std::string_view id, CommandAnswer result);
std::string clipboard_contents_message(Editor& editor);
// The message for a clipboard that offers only `formats` (its target or
// MIME names), none of which could be pasted.
std::string formats_message(const std::vector<std::string>& formats);
// The clipboard's picture as Base64, when it has one within 96 MiB of it.
std::optional<std::string> clipboard_picture_base64(Editor& editor);
// Inserts the clipboard's picture; none when it holds none.
std::optional<CommandAnswer> paste_clipboard_picture(Editor& editor);
// A copy or cut result's text (and HTML, RTF, a lone picture) onto the clipboard.
void place_copy_on_clipboard(Editor& editor, const JsonValue& result);

// Whether a path's file name ends in a picture extension (png, jpg, jpeg,
// gif, bmp, webp, wmf, emf, in any ASCII case); a name that begins with its
// only full stop has no extension.
bool is_picture_path(std::string_view path);
// Raw clipboard pixels (8-bit RGBA, rows from the top) as a PNG file, or
// why they can't be pasted: empty, larger than 16,000 pixels a side or
// 50,000,000 in all, or bytes that don't match the size.
std::expected<std::vector<std::uint8_t>, std::string> clipboard_picture_png(std::uint64_t width, std::uint64_t height,
                                                                            std::span<const std::uint8_t> pixels);

// Whether a pasted text names picture files only (at most 20, absolute or
// file:// paths with a picture extension).
bool is_picture_file_list(std::string_view text);
// The picture files such a list names, in order.
std::vector<std::string> picture_file_paths(std::string_view text);
// Inserts the pictures a file list names, in order, stopping at the first
// that fails or whose file is larger than 200 MB ("{path} is larger than
// 200 MB" in the status line); none when the text is no list.
std::optional<CommandAnswer> paste_picture_files(Editor& editor, std::string_view text);
// The mirror image of a bracket for right-to-left display, else the character.
char32_t mirror_bracket(char32_t c);

}  // namespace tavix::word::ui
