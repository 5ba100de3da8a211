#include "word/pdf/pdf_export.h"

#include <gtest/gtest.h>

namespace tavix::word::pdf {
namespace {

TEST(PdfExport, Placeholder) {
  const Document doc = Document::from_plain_text("Hello");
  const auto pdf = export_document_pdf(doc, {});
  ASSERT_TRUE(pdf) << pdf.error().display();
}

}  // namespace
}  // namespace tavix::word::pdf
