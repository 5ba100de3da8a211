// Handing a file or an address to the desktop's default program.
#pragma once

#include <string>

namespace tavix {

// Whether `target` may go to the opener: an absolute path, or an "http://",
// "https://" or "mailto:" address. Anything else (a relative path, a text
// starting with "-" that the opener would read as an option, another
// scheme) is refused.
bool openable_target(const std::string& target);

// Starts `xdg-open` with `target` as its only argument, without a shell,
// and does not wait for it. Refused targets and a failed start are ignored,
// as the callers report nothing.
void open_with_default_program(const std::string& target);

}  // namespace tavix
