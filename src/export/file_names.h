// File names made from document text (a document or a page name).
#pragma once

#include <string>
#include <string_view>

namespace tavix::exports {

// Each of \ / : * ? " < > | becomes "-", and so does every control
// character (NUL included) that no file system or dialog shows; all other
// characters, non-ASCII ones too, stay. The result is never "", "." or "..",
// which would name no file or a folder: those become "-", "-" and "--".
std::string sanitize_file_name(std::string_view name);

}  // namespace tavix::exports
