// Opening any bytes under any name: sniffing, then the reader the content and
// the extension choose. Either a workbook with at least one sheet or one
// message, never a crash; and sniffing the same bytes twice agrees.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "sheet/engine/cmd/file_open.h"
#include "sheet/formula/language.h"
#include "common/crypto/compound_file.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  install_default_formula_language();
  static constexpr std::array<std::string_view, 8> kNames{"f.csv", "f.xlsx", "f.tsv", "f.json",
                                                          "f.xls", "f.ods",  "f.dat", "f.xlsb"};
  const std::string_view name = kNames[data[0] % kNames.size()];
  std::string bytes;
  // The high bit asks for a compound file: the signature, then the rest as
  // its header and sectors, so the probe's paths are reached.
  if (data[0] & 0x80) bytes.assign(kCompoundSignature);
  bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
  const SpreadsheetFileKind kind = sniff_spreadsheet_kind(bytes);
  fuzz::check(kind == sniff_spreadsheet_kind(bytes), "sniffing is not stable", bytes);
  auto opened = open_workbook_bytes(name, std::move(bytes), std::nullopt);
  if (opened) {
    fuzz::check(!opened->workbook.sheets.empty(), "a workbook without sheets", name);
  } else {
    fuzz::check(!opened.error().empty(), "an empty message", name);
  }
  return 0;
}
