// Delimited text read as the interface reads typed cells, with every choice
// the text-import window offers: any bytes give a one-sheet workbook or an
// error with a text, never a crash; the same bytes written in the engine's
// typed form give the same fields, and that text read back with tabs puts
// a field wherever the choice's reading put a cell.
//
// The first byte picks the choice: the low two bits the separator (detected,
// semicolon, comma, tab), the next bit the engine's way of numbers, the two
// after it the encoding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "sheet/xlsx/csv_import.h"
#include "src/app/interface_csv.h"
#include "sheet/formula/language.h"
#include "src/formula_it/formula_it.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  install_default_formula_language();
  static constexpr uint8_t kDelimiters[] = {0, ';', ',', '\t'};
  static constexpr TextEncoding kEncodings[] = {TextEncoding::Automatic, TextEncoding::Utf8,
                                                TextEncoding::Windows1252, TextEncoding::Automatic};
  TextImportChoice choice;
  choice.delimiter = kDelimiters[data[0] & 3];
  choice.italian = (data[0] & 4) == 0;
  choice.encoding = kEncodings[(data[0] >> 3) & 3];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  (void)default_text_import_choice("dati.csv", bytes, choice.italian);

  const auto read = import_chosen_text(bytes, choice);
  const auto text = chosen_text_engine_text(bytes, choice);
  fuzz::check(read.has_value() == text.has_value(), "the two readings disagree on an error");
  if (!read) {
    fuzz::check(!read.error().detail.empty(), "an error without a text");
    return 0;
  }
  fuzz::check(read->workbook.sheets.size() == 1, "not exactly one sheet");
  if (!read->warnings.empty()) return 0;  // a limit cut the text: the shapes may differ

  CsvOptions tabs;
  tabs.delimiter = '\t';
  tabs.quote = '"';
  tabs.parse_values = 0;
  const auto again = import_csv(*text, tabs);
  fuzz::check(again.has_value(), "the engine's text does not read", *text);
  const CellStore& first = read->workbook.sheets[0]->cells;
  const CellStore& second = again->workbook.sheets[0]->cells;
  const auto extent = first.extent();
  if (!extent) return 0;
  for (uint32_t row = extent->start.row; row <= extent->end.row; ++row)
    for (const auto [col, cell] : first.iter_row(row, 0, extent->end.col)) {
      (void)cell;
      fuzz::check(second.get(row, col).get() != nullptr, "a cell of the reading is missing from the engine's text", *text);
    }
  return 0;
}
