// What the tools family keeps in the session beside the macros: the
// version history of File › Info (labelled copies of the document, kept
// for the session only and never written into the file).
#pragma once

#include <cstddef>
#include <string>

#include "word/doc/document.h"

namespace tavix::word {

struct DocumentVersion {
  std::string label;
  std::string date;  // UTC, "2026-01-05T09:03:07Z"
  Document document;
};

// The history keeps the newest 50 versions.
inline constexpr std::size_t kMaxVersions = 50;

}  // namespace tavix::word
