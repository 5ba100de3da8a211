// Plain text, written and read here: one line per paragraph and one per
// table row (cells joined by TAB), lines joined by CR LF, list items with
// their labels; read in any encoding the text decoding recognises, one
// paragraph per line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/formats/flow_model.h"

namespace tavix::formats {

std::string document_to_plain_text(const word::Document& document);
void collect_text_lines(const FlowBlocks& blocks, std::vector<std::string>& lines, FlowListCounters& counters,
                        unsigned depth);
word::Document document_from_text_bytes(std::string_view bytes);
word::Document document_from_text_bytes_with_section(std::string_view bytes, const SectionProps& section);

}  // namespace tavix::formats
