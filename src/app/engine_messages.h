// The spreadsheet engine's messages as the user reads them. The engine
// speaks English and names what it met in its own terms (the formula
// parser writes a token as `Op("*")`, an opening repeats the file's name);
// the window shows every message in the interface language and in words a
// user knows. Messages the tables below do not know pass unchanged.
#pragma once

#include <string>
#include <string_view>

namespace tavix {

// A cell entry the engine refused ("There's a problem with this formula:
// unexpected Op(\"*\")"): the formula's problem with the offending piece as
// it was typed ("C'è un problema con questa formula: «*» non va qui.").
std::string cell_entry_error_text(std::string_view engine_error, bool english);

// A message of the engine's commands a button or an entry can meet ("The
// cell or chart you're trying to change is on a protected sheet."), in the
// interface language; one the table does not know passes unchanged.
std::string engine_message_text(std::string_view engine_text, bool english);

// Why a spreadsheet file did not open, without the file's name (the caller
// names the path once): "We can't open 'x.xlsx': the file is not a valid
// zip package: Not a zip archive" becomes "il file non è un pacchetto zip
// valido (non è un archivio zip)".
std::string open_failure_text(std::string_view engine_error, bool english);
// A reader's warning about a file it opened, in the interface language where
// it has a translation ("sheet "Dati" is damaged (...); kept 12 rows" says
// which sheet and how many rows stayed), else as the reader wrote it.
std::string open_warning_text(std::string_view warning, bool english);
// Whether a reader's warning says something of the file was lost (a damaged
// part, cells, sheets or objects dropped or skipped), as opposed to a note
// on what was kept ("no styles part", results stored in the file).
bool is_loss_warning(std::string_view warning);

}  // namespace tavix
