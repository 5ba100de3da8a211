// Which link targets a converter may write or follow as links: relative
// targets, and absolute ones with the schemes http, https and mailto only.
// A "javascript:" or "file:" link in an imported file, or a target that
// starts "//" (another host), stays plain text.
#pragma once

#include <string_view>

namespace tavix::formats {

// Characters up to U+0020 and U+007F removed and backslashes read as "/"
// first; empty or "//"-led results are refused.
bool is_safe_link_target(std::string_view target);

}  // namespace tavix::formats
