// A document that is one workbook file opened (XLSX, XLSM, ODS, CSV) saved
// back where it came from, in its format, as a Word file opened is: Ctrl+S
// writes the file, Save As opens in its folder offering its format first.
//
// A format that keeps less than the workbook (CSV: the active sheet's
// values alone) asks once per document before it writes; a format the
// engine only reads (ODS) goes to Save As, which offers XLSX first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "src/app/app.h"

namespace tavix {

// Whether a file of this ending (lower case, no dot) opened as a workbook
// is saved back to itself; and whether the engine writes it.
bool is_workbook_file_ending(std::string_view ending) noexcept;
bool workbook_ending_written(std::string_view ending) noexcept;

// The ending of `path`, lower case, without its dot.
std::string file_ending(const std::string& path);

// Ctrl+S on a document that is one workbook file (`is_workbook_file`):
// the workbook over its file by the export road (a temporary file renamed
// over it). Success clears `modified`, puts the path first among the recent
// files and says "Salvato in {path}"; a failure says "Salvataggio non
// riuscito: {e}". CSV first asks (`workbook_loss_question`) unless the
// user already agreed; ODS goes to Save As. False when nothing was saved.
bool save_workbook_file(Application& app);

// The formats a Save As of a workbook file of `ending` offers: its own
// first (XLSX in place of a format only read), the other workbook formats
// written, then the own document.
std::vector<filedialog::FileFilter> workbook_save_filters(std::string_view ending);

// Saves under the chosen `path`: a workbook ending makes the document that
// file (title, page name, next Ctrl+S), the own document's ending saves it
// as an own document, as `save_as` does.
bool save_workbook_file_as(Application& app, const std::string& path);

}  // namespace tavix
