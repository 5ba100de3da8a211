// A stand-alone Word sources file (root element b:Sources, as the sources
// manager saves it) read into the document's source records.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"

namespace tavix {

// At most 10,000 sources; an untagged source repeated in the file (same
// title and authors) is read once. The message of a file that is not
// well-formed XML or has another root element.
std::expected<std::vector<word::Source>, std::string> read_sources_file(std::string_view bytes);

}  // namespace tavix
