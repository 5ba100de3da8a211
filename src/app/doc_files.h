// The application's own document file and spreadsheet files, as the
// services the open and save actions reach: reading a path into a new
// document, and writing the document to its file.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "src/app/app.h"

namespace tavix {

// The own document file at `path` as a new document. A file that cannot be
// read gives the reason; a text that is no document gives "File non
// valido: {message}" (the prefix in the interface language).
std::expected<OpenedDocument, std::string> read_own_document_file(const std::string& path);

// A spreadsheet file the engine reads (by its ending) as a new document;
// the error is the engine's text.
std::expected<OpenedDocument, std::string> read_spreadsheet_file(const std::string& path);

// A word-processing file of any format the document door knows (by its
// content first) as a new document holding it as a Word block, shown as
// pages: the file is read once into the block's document. A file that
// cannot be read gives the reason; one that does not open says in the
// user's words what kind of document it is and why (damaged, a format not
// read yet, no document at all). A file protected by a password gives
// `word_password_request()` asking for it, or `word_password_wrong()` when
// the password given does not open it.
std::expected<OpenedDocument, OpenFailure> read_word_document_file(const std::string& path);
std::expected<OpenedDocument, OpenFailure> read_word_document_file_with_password(const std::string& path,
                                                                                 const std::string& password);
// A spreadsheet file read as a document (its sheets as tables, by the
// document door's sheet reader) into a Word block shown as pages; a file
// that does not read says why in the user's words.
std::expected<OpenedDocument, OpenFailure> read_sheets_as_document_file(const std::string& path);
std::string_view word_password_request();
std::string_view word_password_wrong();

// Ctrl+S with a file path: brings the active cell in, writes the document's
// text to a temporary file beside `file_path` and renames it over the old
// one, so a failed save leaves the old file whole. Success clears
// `modified`, puts the path first among the recent files and says "Salvato
// in {path}"; a failure says "Salvataggio non riuscito: {e}" and changes
// nothing else. False when nothing was saved.
bool save_document_file(Application& app);

// Ctrl+S on a Word file opened (`word_file_path`) whose document is still
// that file's Word block alone: writes the block as DOCX over the file, the
// same way (a temporary file renamed over it). A block never edited writes
// the file's own bytes. Success and failure as `save_document_file`.
bool save_word_file(Application& app);

// "Salva con nome" of a document that is one Word file: its Word block
// written in the Word format `path`'s ending names (DOCX, the file's own
// bytes while unedited; else the format's writer) over `path` the same
// way. The document then is that file: the title, the page strip and the
// next Ctrl+S name it. Success and failure as `save_document_file`.
bool save_word_file_as(Application& app, const std::string& path);

// The active page takes the name of the file at `path` (its stem), when
// that name can be a page's.
void name_page_after_file(Application& app, const std::string& path);

}  // namespace tavix
