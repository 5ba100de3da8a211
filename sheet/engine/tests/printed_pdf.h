// What the print tests check of every PDF the print commands give.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "sheet/pdf/tests/pdf_check.h"

namespace tavix {

// The file is sound (a consistent cross-reference table; qpdf, where it is
// installed, accepts it); then its text as pdftotext reads it, none
// without the tool.
inline std::optional<std::string> sound_pdf_text(std::string_view pdf) {
  pdf_check::expect_consistent_xref(pdf);
  if (auto ok = pdf_check::qpdf_accepts(pdf)) {
    EXPECT_TRUE(*ok);
  }
  return pdf_check::pdftotext(pdf);
}

}  // namespace tavix
