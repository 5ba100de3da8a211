// The JSON text of a Word document, for the targets that compare documents
// step by step; "<unwritable>" when it does not write.
#pragma once

#include <string>

#include "word/json/doc_json_records.h"

namespace tavix::fuzz {

inline std::string document_json_text(const word::Document& doc) {
  auto json = word::document_to_json(doc);
  return json ? *json : std::string("<unwritable>");
}

}  // namespace tavix::fuzz
