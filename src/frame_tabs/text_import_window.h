// The window "Importa testo" of File ▸ Apri of a CSV or TSV file and of
// Inserisci ▸ Da testo/CSV.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/app/app.h"
#include "src/app/interface_csv.h"

namespace tavix {

// The window "Importa testo" while app.text_import is set: the separator,
// the way numbers and dates are written, the encoding, a preview of the
// first rows as they will be read, and "Importa" (or "Apri") and "Annulla".
void text_import_window(Application& app);
// The window's "Importa" or "Apri": the file read with the choice made,
// into a new tab of the selected workbook or as a document of its own.
void confirm_text_import(Application& app);
// The rows of the window's preview: the first `rows` rows and `cols`
// columns of the text as the choice reads them, each cell as the grid would
// show it in the interface; the reader's warnings after them.
struct TextImportPreview {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> warnings;
  std::string error;
};
TextImportPreview text_import_preview(std::string_view bytes, const TextImportChoice& choice, bool italian_ui,
                                      uint32_t rows = 8, uint32_t cols = 8);

}  // namespace tavix
