// The Word editor's subcommand of tavix-bench: doc-frame.
#pragma once

#include <string>
#include <vector>

namespace tavix::bench {

// tavix-bench doc-frame FILE N: the editor in the headless frame harness
// with FILE open at 100 %, the caret at the start of the middle page, N
// keystrokes each followed by one frame whose page pictures are up to date.
// {"ms", "frame_median_ms", "frame_p99_ms", "pages", "open_ms"}
int doc_frame_command(const std::vector<std::string>& args);

}  // namespace tavix::bench
