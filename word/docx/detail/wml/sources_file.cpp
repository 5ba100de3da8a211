// The sources file door over the bibliography part reader.
#include "word/docx/sources_file.h"

#include "word/docx/detail/wml/bibliography.h"

namespace tavix {

std::expected<std::vector<word::Source>, std::string> read_sources_file(std::string_view bytes) {
  auto read = parse_bibliography_part(bytes);
  if (!read) return std::unexpected(read.error().text());
  return std::move(read->sources);
}

}  // namespace tavix
