// The committed 300-page Word fixture, read once per benchmark program.
// Programs that include this define TAVIX_DOCX_FIXTURES and link word_docx.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "word/doc/document.h"
#include "word/docx/docx_reader.h"

namespace tavix_bench {

inline const tavix::word::Document& long_document() {
  static const tavix::word::Document doc = [] {
    std::ifstream in(std::string(TAVIX_DOCX_FIXTURES) + "/long-300-pages.docx", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto read = tavix::open_docx(bytes.str());
    if (!read) std::abort();
    return std::move(*read);
  }();
  return doc;
}

}  // namespace tavix_bench
