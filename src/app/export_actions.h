// Exporting and printing the open document.
//
// Export: kind -> save dialog with that kind's one filter and a proposed
// name -> the writer (the Word package of the document or of its active
// page, the web page, the PDF of a Word document, or the spreadsheet engine
// for the workbook formats) -> the file replaced in one step -> "Esportato
// in {path}" or "Esportazione non riuscita: {e}". A cancelled dialog does
// nothing; a failure leaves no file behind.
//
// A document that is one Word document (a Word file opened, shown in the
// Word pages view) exports "pdf" as that document's PDF, laid out as Word
// lays it out; any other document exports its sheets.
//
// Print: the web page of the document with a script that prints it once
// loaded -> "tavix-stampa.html" in a folder only this user can enter (the
// session's runtime folder, else a private folder in the temporary folder),
// written without following a link planted under that name -> handed to
// the desktop's default program, the browser.
//
// Neither changes the document, its path, its modified flag or the recent
// list.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "src/export/page_setup.h"
#include "src/filedialog/file_dialog.h"
#include "word/layout/pages.h"

namespace tavix {

class Application;

// The file name of the print page.
inline constexpr std::string_view kPrintFileName = "tavix-stampa.html";

// One row of the export table.
struct ExportKind {
  // Converted: a Word document written by the document door's converters.
  enum class Writer : uint8_t { Docx, DocxPage, Html, WordPdf, DocumentPdf, Workbook, Converted };
  Writer writer = Writer::Workbook;
  std::string_view filter_name;  // Italian; "CSV" is not translated
  std::string_view extension;
};

// The row of a kind text: "pdf", "docx", "docx-page", "html", "xlsx", and
// for a Word document "rtf", "md", "txt"; any other text is CSV. "pdf" of a
// Word document (`word_document`) is the Word document's PDF ("PDF del
// documento di Word"), else the whole composite document's ("PDF del
// documento").
ExportKind export_kind(std::string_view kind, bool word_document = false) noexcept;

// The file name FILENAME fields of the document's Word blocks show: the
// last component of the document's own path, else of the file it was read
// from (a Word file opened); empty for a document never saved.
std::string document_file_name(const Application& app);

// The words of revision and comment balloons in the interface language.
word::layout::BalloonLabels interface_balloon_labels();

// Why the export could not write `path`, in the interface language; the
// system's own text `detail` stands in only when no common cause is found.
std::string export_write_failure(const std::string& path, std::string_view detail);

// The base of the proposed name: the last component of the document's
// path with every ".tvdoc.json" and then every ".json" removed; "documento"
// for a document never saved.
std::string export_base_name(const std::optional<std::string>& file_path);

// The proposed file name: the base, for "docx-page" followed by " - " and
// the page name made fit for a file name, then "." and the extension.
std::string export_proposed_name(const std::optional<std::string>& file_path, std::string_view kind,
                                 std::string_view page_name);
// The same from a base name (the file's own name without its ending).
std::string export_proposed_name(std::string base, std::string_view kind, std::string_view page_name);

// Every "</body>" preceded by the script that prints the page once loaded.
std::string with_print_script(std::string_view html);

// Where the print page goes: $XDG_RUNTIME_DIR when it is an absolute path
// to a folder of this user's own that nobody else may enter; else the
// private folder in the temporary folder. None with the reason when
// neither can be used.
std::expected<std::string, std::string> print_folder(bool english);

// Writes the print page (replacing an earlier one) and returns its path.
std::expected<std::string, std::string> write_print_page(std::string_view html, bool english);

// The save dialog of an export: the kind's one filter, the proposed name.
std::optional<std::string> choose_export_path_with_dialog(const filedialog::FileFilter& filter,
                                                          std::string_view proposed_name);

}  // namespace tavix
