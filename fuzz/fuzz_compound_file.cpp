// Compound files: any bytes open with one "damaged compound file" text or
// give a file whose streams read as their declared size or fail with a
// text; the probes never fail. A workbook stream found goes on into the
// .xls import.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.h"
#include "sheet/formula/language.h"
#include "common/crypto/compound_file.h"
#include "sheet/xlsx/xls_reader.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  install_default_formula_language();
  const std::span<const uint8_t> bytes(data, size);
  (void)has_encryption_streams(bytes);
  const bool xls = probe_xls(bytes);
  auto file = open_compound_file(bytes);
  if (!file) {
    fuzz::check(file.error().starts_with("damaged compound file: "), "unexpected error", file.error());
    fuzz::check(!xls, "probe_xls says yes to a file that does not open");
    return 0;
  }
  for (const DirEntry& e : file->directory) {
    if (e.type != uint8_t(CompoundEntryType::Stream)) continue;
    auto s = read_stream(*file, e.name);
    if (s && *s) fuzz::check((*s)->size() <= e.size, "stream longer than declared", e.name);
  }
  auto r = read_xls_workbook(bytes);
  if (r) fuzz::check(!r->notices.empty() && r->notices.front() == kXlsImportNotice, "import notice missing");
  return 0;
}
