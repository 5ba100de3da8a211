// tavix-bench doc-icons: whether each icon name the Word editor shows has a
// drawing of its own.
#pragma once

#include <string>
#include <vector>

namespace tavix::bench {

// One JSON line per icon name the editor's ribbon catalogue, toolbars,
// menus and panes use, {"name", "drawn": true when it has its own drawing,
// false when it falls back to a letter}, then {"names", "drawn",
// "fallback"} with the counts.
int doc_icons_command(const std::vector<std::string>& args);

}  // namespace tavix::bench
