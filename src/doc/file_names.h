// File names made from document text: a document's or a page's name as the
// name of an exported file.
#pragma once

#include <string>
#include <string_view>

namespace tavix::doc {

// Each of \ / : * ? " < > | and each control character (NUL included)
// becomes "-"; every other character stays, non-ASCII ones too. The result
// is never "", "." or "..", which name no file of their own: those become
// as many hyphens (one for the empty name).
std::string sanitize_file_name(std::string_view name);

}  // namespace tavix::doc
