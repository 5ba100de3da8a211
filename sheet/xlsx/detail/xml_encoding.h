// The encoding of an XML document as the tree builder decides it, for
// readers that look at a part's text without building its tree.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// The text of a document given in UTF-16 (a byte-order mark or the UTF-16
// shape of "<?"), as UTF-8; none for a document in any other encoding.
std::optional<std::string> utf16_document_as_utf8(std::string_view bytes);

}  // namespace tavix
