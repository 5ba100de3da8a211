// A Word file's own PDF, as File ▸ Esporta ▸ PDF writes it: any bytes that
// open as a Word document (the input forms of fuzz/docx_input.h) have the
// fonts they carry registered and are exported, laid out and tagged, to a
// PDF; the export succeeds or finds no pages, and the file holds together
// (fuzz/pdf_file_check.h). Every other fourth input is written uncompressed
// so that its content streams are checked too.
#include <cstddef>
#include <cstdint>

#include "fuzz/docx_input.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/pdf_file_check.h"
#include "word/pdf/pdf_export.h"
#include "word/render/render.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto doc = fuzz::open_docx_input(data, size);
  if (!doc) return 0;
  word::render::register_document_fonts(*doc);
  word::pdf::PdfExportOptions options;
  options.tagged = true;
  options.compress = size % 4 != 0;
  options.file_name = "prova.docx";
  const auto pdf = word::pdf::export_document_pdf(*doc, options);
  if (!pdf) {
    fuzz::check(pdf.error().kind == word::pdf::PdfExportError::Kind::NoPages, "the export failed",
                pdf.error().display());
    return 0;
  }
  fuzz::check_pdf_file(*pdf, options.compress);
  return 0;
}
