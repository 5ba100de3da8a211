// The built-in file browser's window, drawn from `Editor::file_browser`: the
// folder bar with Up one level and Home folder, the listing (folders first),
// the file-name box, the filter, and Open or Save with Cancel.
//
// Keys: Up and Down move the highlighted row, Return opens a highlighted
// folder or chooses a file (a typed name wins when it is set), Backspace and
// typing edit the file name, Escape cancels. A chosen file is handed to
// what the browser was opened for (open, save as, picture, export, font);
// a cancelled browser leaves everything as it was. At most the first 5,000
// matching entries of a folder are listed; the window draws only the rows
// in view.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "word/ui/file_dialogs/file_browser.h"
#include "word/ui/detail/command_answer.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui {

// Opens the browser for a purpose ("save", "recipients", "picture", "font",
// anything else a document) in the folder of the document's file, else the
// home folder, else the current folder, else "/". A browser already open
// stays as it is.
void start_file_browser(Editor& editor, std::string_view purpose, bool no_system_dialog);
// The folder a browser starts in.
std::filesystem::path file_browser_start_folder(const Editor& editor);

void draw_file_browser(Ui& ui, Editor& editor, const Rect& screen);

// Closes the browser and hands `path` (none: cancelled) to its action.
void finish_file_browser(Editor& editor, const std::optional<std::filesystem::path>& path);

// Saves the document under a path a file dialog gave, unless the document
// was replaced since the dialog started at `generation` (then refused, with
// the refusal in the status line).
CommandAnswer save_as_chosen_path(Editor& editor, std::uint64_t generation, const std::string& path);

// Adds the font files a dialog gave. One path answers as "font.add" does;
// several (the first 2000 tried) show "Added {n} fonts" with the files that
// couldn't be read and answer {"added", "failed": [file names], "skipped"}.
CommandAnswer add_fonts_from_paths(Editor& editor, std::span<const std::string> paths);

// Loads a recipient list ({"path"} and what "mailings.recipients" takes).
// A workbook of several sheets opens "selectTable" to choose one; any other
// list shows "Recipients: {count}".
CommandAnswer load_recipients_from_file(Editor& editor, const JsonValue& args);

// Runs an export command on a path a file dialog gave and, unless it
// failed, shows "Exported {path}".
CommandAnswer export_to_chosen_path(Editor& editor, std::string_view command, const std::string& path);

}  // namespace tavix::word::ui
