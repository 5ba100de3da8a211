// Headers and footers: the pieces the session's header routines share with
// the header and footer commands of the insert family.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/command.h"

namespace tavix::word {

// The entry of a header set for a page variant (0 default, 1 first page,
// 2 even pages).
std::optional<std::uint32_t>& headers_variant_entry(HeaderSet& set, std::uint8_t variant);
// The blocks of a new header (or footer): one empty "Header" ("Footer") paragraph.
BlockList headers_one_paragraph(bool header);

// insert.header ... insert.removeFooter, in the insert table's order.
void register_insert_header_commands(std::vector<CommandSpec>& out);

}  // namespace tavix::word
