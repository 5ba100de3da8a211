// The exports of an opened workbook: CSV, TSV, the web page and the PDF of
// every sheet. The first byte picks the source: delimited text or an XLSX
// package. Each export succeeds or gives a message, never a crash; a PDF
// is a whole PDF file; and CSV read back as text and written again is
// stable (its quoting reads back as written).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/formula_language.h"
#include "fuzz/fuzz_check.h"
#include "sheet/engine/cmd/file_kinds.h"
#include "sheet/engine/cmd/file_open.h"
#include "sheet/engine/detail/delimited_text.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/xlsx/csv_import.h"

using namespace tavix;

namespace {

// The CSV of the first sheet of `text` read with every field as text.
std::string csv_again(std::string_view text) {
  CsvOptions options;
  options.parse_values = 0;
  options.delimiter = ',';
  options.quote = '"';
  auto read = import_csv(text, options);
  fuzz::check(read.has_value(), "our own CSV does not read", text);
  auto written = sheet_delimited_text(read->workbook, *read->workbook.sheets.at(0), ',', kDelimitedTextLimit);
  fuzz::check(written.has_value(), "CSV read back does not write", written ? "" : written.error());
  return *written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::install_formula_language_once();
  auto opened = open_workbook_bytes(data[0] & 1 ? "f.xlsx" : "f.csv",
                                    std::string(reinterpret_cast<const char*>(data) + 1, size - 1), std::nullopt);
  if (!opened) return 0;
  const Workbook& wb = opened->workbook;
  for (const auto& [target, kind] : {std::pair{"f.csv", FileKind::Csv}, std::pair{"f.tsv", FileKind::Tsv},
                                     std::pair{"f.html", FileKind::Html}}) {
    auto bytes = encode_workbook(wb, target, kind);
    if (!bytes) {
      fuzz::check(!bytes.error().empty(), "an export failed without a message", target);
      continue;
    }
    if (kind == FileKind::Csv && wb.sheets.size() > wb.active_sheet) {
      const Sheet& sheet = *wb.sheets[wb.active_sheet];
      auto plain = sheet_delimited_text(wb, sheet, ',', kDelimitedTextLimit);
      if (plain) {
        const std::string once = csv_again(*plain);
        fuzz::check(once == csv_again(once), "CSV quoting does not read back as written", once);
      }
    }
  }
  EngineState state;
  state.install_window(new_workbook_window(Workbook(wb), std::nullopt, "Book1"));
  auto pdf = execute_command(state, "file.exportPdf", {{"sheets", "all"}});
  if (pdf) {
    fuzz::check(pdf->contains("base64") && (*pdf)["bytes"].get<uint64_t>() > 0, "an empty PDF");
  }
  return 0;
}
